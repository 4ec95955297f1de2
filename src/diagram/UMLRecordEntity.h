#pragma once

#include "diagram/UMLEntity.h"

#include <utility>
#include <vector>

// The "|" fields of a record text that are not empty, as (start, length) in the text.
std::vector<std::pair<size_t, size_t>> RecordFieldSpans(const wxString& text);
// A record text fit to be the last field of an element: no "," and no ";".
bool IsStorableRecordText(const wxString& text);

// A node of the flow that holds its record (an event or an action) as the stored "|" text, so
// that a record that is not changed is written back as it was read.
class CUMLRecordEntity : public CUMLEntity
{
public:
    bool FromString(const wxString& element) override;
    wxString GetString() const override;

    wxString GetRecordText() const { return m_record; }
    // Refused, keeping the record, for a text that would break the diagram text.
    bool SetRecordText(const wxString& text);

    // The node's own id is the record's field 1; the preceding node's id stands at a field of
    // each kind's own.
    int GetFlowId() const override { return ReadField(kIdField); }
    void SetFlowId(int id) override { WriteField(kIdField, id); }
    int GetPrecedingId() const override { return ReadField(m_precedingField); }
    void SetPrecedingId(int id) override { WriteField(m_precedingField, id); }

protected:
    explicit CUMLRecordEntity(size_t precedingField) : m_precedingField(precedingField) {}

    // The whole number at a field of the record, -1 where the record's reader gives none.
    virtual int ReadField(size_t index) const = 0;
    // The field set to the value; the record is written out as its reader would read it.
    virtual void WriteField(size_t index, int value) = 0;
    // The field at span (start, length) of the record set to the value; the text stays as it is
    // when the field already reads so.
    void ReplaceField(std::pair<size_t, size_t> span, int value);

    static constexpr size_t kIdField = 1;
    wxString m_record;

private:
    size_t m_precedingField;
};
