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

protected:
    wxString m_record;
};
