/*
 * Turns the grid's saved view positions into text and back, one record at a time.
 */
#include "reports/ReportMemo.h"

namespace
{

// Text that is not wholly a number, such as "12x", counts as 0.
int IntOf(const wxString& text)
{
    long value = 0;
    return text.ToLong(&value) ? static_cast<int>(value) : 0;
}

} // namespace

bool CMemoPosition::ParseItem(const wxString& text, std::size_t& pos, tForecastItem& item)
{
    if (pos >= text.length())
        return false;
    const std::size_t end = text.find('|', pos);
    if (end == wxString::npos)
        return false;
    const wxString record = text.Mid(pos, end - pos);
    // Moved before the fields are checked, so a malformed record is passed over although the
    // result is false.
    pos = end + 1;
    std::array<int, 3> fields{};
    std::size_t start = 0;
    for (int& field : fields)
    {
        const std::size_t semicolon = record.find(';', start);
        if (semicolon == wxString::npos)
            return false;
        field = IntOf(record.Mid(start, semicolon - start));
        start = semicolon + 1;
    }
    item.m_nKind = fields[0];
    item.m_nId = fields[1];
    item.m_nId2 = fields[2];
    item.m_nOffset = IntOf(record.Mid(start));
    return true;
}

wxString CMemoPosition::FormatPositions() const
{
    wxString text;
    auto add = [&text](const tForecastItem& item)
    { text += wxString::Format("%d;%d;%d;%d|", item.m_nKind, item.m_nId, item.m_nId2, item.m_nOffset); };
    // All three anchors are written, unset ones as "0;-1;-1;0|", so the selected rows begin at the
    // fourth record.
    for (const tForecastItem& anchor : m_Anchors)
        add(anchor);
    for (const tForecastItem& selected : m_Selected)
        add(selected);
    return text;
}
