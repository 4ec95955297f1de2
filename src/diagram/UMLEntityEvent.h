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

    int GetPrecedingId() const override;
    void SetPrecedingId(int id) override;
    int GetFlowId() const override;
    void SetFlowId(int id) override;
    bool IsFlowEvent() const override { return true; }

    // Not owned; names the zones of zone events.
    CProtocol* GetProtocol() const { return m_protocol; }
    void SetProtocol(CProtocol* protocol) { m_protocol = protocol; }

private:
    // The definition values (version first), or none when the record's reader would reset it.
    bool ReadDefinition(std::vector<std::pair<size_t, size_t>>& spans) const;
    void SetDefinitionValue(size_t index, int value);

    CProtocol* m_protocol = nullptr;
};
