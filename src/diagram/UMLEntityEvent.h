#pragma once

#include "diagram/UMLEntity.h"

#include <utility>

class CProtocol;

// The "|" fields of a record text that are not empty, as (start, length) in the text.
std::vector<std::pair<size_t, size_t>> RecordFieldSpans(const wxString& text);
// A record text fit to be the last field of an element: no "," and no ";".
bool IsStorableRecordText(const wxString& text);

// An event of the flow. It holds its event record as the stored text ("|" form, the event's
// own reader gives the record) and reads the id and the preceding id from it; a record that is
// not changed is written back as it was read.
class CUMLEntityEvent : public CUMLEntity
{
public:
    // The text of a new event record: id -1, type 1, armed at start.
    static const wxString kDefaultRecord;

    CUMLEntityEvent();
    void Init();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString GetString() const override;

    int GetPrecedingId() const override;
    void SetPrecedingId(int id) override;
    int GetFlowId() const override;
    void SetFlowId(int id) override;
    bool IsFlowEvent() const override { return true; }

    wxString GetRecordText() const { return m_record; }
    // Refused, keeping the record, for a text that would break the diagram text.
    bool SetRecordText(const wxString& text);

    // Not owned; names the zones of zone events.
    CProtocol* GetProtocol() const { return m_protocol; }
    void SetProtocol(CProtocol* protocol) { m_protocol = protocol; }

private:
    // The definition values (version first), or none when the record's reader would reset it.
    bool ReadDefinition(std::vector<std::pair<size_t, size_t>>& spans) const;
    void SetDefinitionValue(size_t index, int value);

    wxString m_record = kDefaultRecord;
    CProtocol* m_protocol = nullptr;
};
