/*
 * Keeps an event's settings as one "|"-separated text and changes single values in place, leaving
 * the rest as it was read. Reads and writes both go through ReadDefinition, which locates the
 * values and refuses a record too short for its version.
 */
#include "diagram/UMLEntityEvent.h"

const wxString CUMLEntityEvent::kDefaultRecord = "2|-1|1|-1|0|1|1|-1|0|1|";

namespace
{
// Counted from zero with the version as field 0, so it is the last -1 of the default record.
constexpr size_t kPrecedingField = 7;
} // namespace

CUMLEntityEvent::CUMLEntityEvent() : CUMLRecordEntity(kPrecedingField)
{
    m_record = kDefaultRecord;
    Init();
}

void CUMLEntityEvent::Init()
{
    SetType("uml_event");
    SetSizeLimits({128, 64}, {-1, -1});
    SetBkColor(0xFFCFB7);
    SetTitle(wxString());
    // The dialog window is attached by the editor's page; only its template is known here.
    SetPropertyDialog(GetPropertyDialog(), 396);
}

std::unique_ptr<CDiagramEntity> CUMLEntityEvent::Clone() const
{
    return CloneAs(*this,
                   [this](CUMLEntityEvent& clone)
                   {
                       clone.m_protocol = m_protocol;
                       clone.m_record = m_record;
                   });
}

bool CUMLEntityEvent::Differs(const CDiagramEntity& other) const
{
    return DiffersAs(*this, other,
                     [this](const CUMLEntityEvent& node)
                     { return node.m_protocol == m_protocol && node.m_record == m_record; });
}

bool CUMLEntityEvent::ReadDefinition(std::vector<std::pair<size_t, size_t>>& spans) const
{
    spans = RecordFieldSpans(m_record);
    if (spans.size() < 8)
        return false;
    const int version = ParseDiagramInt(m_record.substr(spans[0].first, spans[0].second));
    // Version 0 needs 8 fields, version 1 needs 9, later ones 10; the default record starts with 2
    // and holds 10 values.
    const size_t needed = 8 + (version >= 1 ? 1 : 0) + (version >= 2 ? 1 : 0);
    return spans.size() >= needed;
}

int CUMLEntityEvent::ReadField(size_t index) const
{
    std::vector<std::pair<size_t, size_t>> spans;
    if (!ReadDefinition(spans))
        return -1;
    // Indexes 0 to 7 exist in every accepted record; 8 and 9 depend on the version.
    return ParseDiagramInt(m_record.substr(spans[index].first, spans[index].second));
}

void CUMLEntityEvent::WriteField(size_t index, int value)
{
    std::vector<std::pair<size_t, size_t>> spans;
    // A record its reader would reset is the new record with this one value.
    if (!ReadDefinition(spans))
    {
        m_record = kDefaultRecord;
        // Spans are positions in the text, so they must be found again once the record is
        // replaced.
        spans = RecordFieldSpans(m_record);
    }
    ReplaceField(spans[index], value);
}
