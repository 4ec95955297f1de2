#pragma once

#include "diagram/UMLRecordEntity.h"

#include <utility>

class CProtocol;

// An event of the flow. It holds its event record as the stored text ("|" form, the event's
// own reader gives the record) and reads the id and the preceding id from it; a record that is
// not changed is written back as it was read.
class CUMLEntityEvent : public CUMLRecordEntity
{
public:
    // The text of a new event record: id -1, type 1, armed at start.
    static const wxString kDefaultRecord;

    CUMLEntityEvent();
    void Init();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    bool Differs(const CDiagramEntity& other) const override;

    bool IsFlowEvent() const override { return true; }

    // Not owned; names the zones of zone events.
    CProtocol* GetProtocol() const { return m_protocol; }
    void SetProtocol(CProtocol* protocol) { m_protocol = protocol; }

protected:
    // Fields of the definition only: a record its reader would reset gives -1, and is replaced
    // by the new record with the one value.
    int ReadField(size_t index) const override;
    void WriteField(size_t index, int value) override;

private:
    // The definition values (version first), or none when the record's reader would reset it.
    bool ReadDefinition(std::vector<std::pair<size_t, size_t>>& spans) const;

    CProtocol* m_protocol = nullptr;
};
