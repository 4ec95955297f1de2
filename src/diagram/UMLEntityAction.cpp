/*
 * Keeps the record of a flow action as text and reads or changes single numbers inside it by
 * position. While the record is long enough, a write replaces just one field and leaves the other
 * characters alone; a shorter record is rebuilt to eight fields from the defaults.
 */
#include "diagram/UMLEntityAction.h"

#include "diagram/UMLEntityEvent.h"

#include <array>

const wxString CUMLEntityAction::kDefaultRecord = "0|-1|0|0|877677894|-1|-1|1|";

namespace
{
// Leading 0, id, kind, record flag, codec, triggering event, two parameters.
constexpr size_t kFlagField = 3;
constexpr size_t kPrecedingField = 5;
// Has to agree with kDefaultRecord field by field, since WriteField fills up short records from
// here.
constexpr std::array<int, 8> kDefaults{0, -1, 0, 0, 877677894, -1, -1, 1};
} // namespace

CUMLEntityAction::CUMLEntityAction() : CUMLRecordEntity(kPrecedingField)
{
    m_record = kDefaultRecord;
    Init();
}

void CUMLEntityAction::Init()
{
    SetType("uml_action");
    SetSizeLimits({128, 64}, {-1, -1});
    SetBkColor(0x199AFE);
    SetTitle(wxString());
    SetPropertyDialog(GetPropertyDialog(), 398);
}

std::unique_ptr<CDiagramEntity> CUMLEntityAction::Clone() const
{
    // The inherited Copy leaves the record text out, so it is handed over separately.
    return CloneAs(*this, [this](CUMLEntityAction& clone) { clone.m_record = m_record; });
}

bool CUMLEntityAction::Differs(const CDiagramEntity& other) const
{
    return DiffersAs(*this, other,
                     [this](const CUMLEntityAction& node) { return node.m_record == m_record; });
}

int CUMLEntityAction::ReadField(size_t index) const
{
    const auto spans = RecordFieldSpans(m_record);
    // A missing field reads as -1, the value that also stands for no id.
    if (index >= spans.size())
        return -1;
    return ParseDiagramInt(m_record.substr(spans[index].first, spans[index].second));
}

void CUMLEntityAction::WriteField(size_t index, int value)
{
    auto spans = RecordFieldSpans(m_record);
    // With "0|5|", writing 9 to field 5 gives "0|5|0|0|877677894|9|-1|1|".
    if (spans.size() <= index)
    {
        // Written out whole, as the record's writer would after reading what there is.
        wxString text;
        for (size_t i = 0; i < kDefaults.size(); ++i)
        {
            int field = i < spans.size() ? ParseDiagramInt(m_record.substr(spans[i].first, spans[i].second))
                                         : kDefaults[i];
            if (i == 0)
                field = 0;
            // The flag is normalised: any text other than exactly "0" becomes 1.
            if (i == kFlagField && i < spans.size())
                field = m_record.substr(spans[i].first, spans[i].second) == "0" ? 0 : 1;
            text += wxString::Format("%d|", i == index ? value : field);
        }
        m_record = text;
        return;
    }
    ReplaceField(spans[index], value);
}
