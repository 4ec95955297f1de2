/*
 * Keeps a flow node's record as one "|" separated text, reads and writes it as the last field of
 * the element, and offers the field spans for changing a single number in place.
 */
#include "diagram/UMLRecordEntity.h"

std::vector<std::pair<size_t, size_t>> RecordFieldSpans(const wxString& text)
{
    std::vector<std::pair<size_t, size_t>> spans;
    size_t start = 0;
    // Empty fields are skipped: "a||bc" gives (0, 1) and (3, 2), so a span's index counts the
    // filled fields.
    while (start <= text.length())
    {
        size_t end = text.find('|', start);
        if (end == wxString::npos)
            end = text.length();
        if (end > start)
            spans.emplace_back(start, end - start);
        start = end + 1;
    }
    return spans;
}

bool IsStorableRecordText(const wxString& text)
{
    return text.find(',') == wxString::npos && text.find(';') == wxString::npos;
}

bool CUMLRecordEntity::FromString(const wxString& element)
{
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    // White space around the record means nothing to its reader, and would not survive as the
    // element's last field.
    wxString record = SplitString(rest, ',')[0];
    record.Trim(true).Trim(false);
    // An empty record leaves the present one in place.
    if (!record.empty())
        SetRecordText(record);
    UpdateSizeLimits();
    return true;
}

wxString CUMLRecordEntity::GetString() const
{
    return FormatCommonFields() + "," + m_record + ";";
}

void CUMLRecordEntity::ReplaceField(std::pair<size_t, size_t> span, int value)
{
    const wxString text = wxString::Format("%d", value);
    // A replacement of another length shifts the later fields, so spans taken earlier no longer
    // fit.
    if (m_record.substr(span.first, span.second) != text)
        m_record.replace(span.first, span.second, text);
}

bool CUMLRecordEntity::SetRecordText(const wxString& text)
{
    if (!IsStorableRecordText(text))
        return false;
    m_record = text;
    return true;
}
