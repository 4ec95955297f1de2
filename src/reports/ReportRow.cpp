/*
 * Gives the grid's rows their keys and texts, keeps the links of the row tree, and orders texts.
 * Apart from plain text rows, a row's text is looked up in the experiment whenever it is asked
 * for, so a renamed record shows its new name. A parent owns its children, while the child's
 * pointer back is only a link.
 */
#include "reports/ReportRow.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "experiment/Experiment.h"
#include "experiment/TestNameTemplate.h"
#include "protocol/Protocol.h"

#include <algorithm>

void tRowValue::SetChoice(const CField* field, int idChoice)
{
    Clear();
    m_Kind = RowKind::Choice;
    m_nId = field ? field->m_Id : -1;
    m_nChoice = idChoice;
}

// The icon and the result row keep their values.
void tRowValue::Clear()
{
    m_strText.clear();
    m_nId = -1;
    m_nChoice = -1;
    m_Kind = RowKind::None;
}

// The prefix keeps kinds apart where ids coincide: test 12 gives "12", animal 12 gives "a12". A
// choice's key leaves out its field.
wxString tRowValue::GetKey() const
{
    switch (m_Kind)
    {
    case RowKind::Test:
        return wxString::Format("%d", m_nId);
    case RowKind::Animal:
        return wxString::Format("a%d", m_nId);
    case RowKind::Choice:
        return wxString::Format("u%d", m_nChoice);
    case RowKind::Protocol:
        return wxString::Format("p%d", m_nId);
    default:
        return wxString();
    }
}

wxString tRowValue::GetText(const CExperiment& experiment) const
{
    switch (m_Kind)
    {
    case RowKind::Text:
        return m_strText;
    case RowKind::Test:
        if (const CInfosTest* test = experiment.FindTest(m_nId))
            return test->m_Title.empty() ? experiment.FormatTestTitle(*test) : test->m_Title;
        return wxString();
    case RowKind::Animal:
        if (const CAnimal* animal = GetAnimal(experiment))
            return animal->m_Name;
        // The row of the tests without an animal.
        return m_nId < 0 ? GetUndefinedPlaceholder() : wxString();
    case RowKind::Choice:
        if (const CField* field = experiment.FindField(m_nId))
            return field->GetChoiceText(m_nChoice, true, MakeZoneNameLookup(experiment));
        return wxString();
    case RowKind::Protocol:
        if (const CProtocol* protocol = GetProtocol(experiment))
            return protocol->m_Name;
        return wxString();
    default:
        return wxString();
    }
}

CAnimal* tRowValue::GetAnimal(const CExperiment& experiment) const
{
    // The id field is shared by several kinds, so without the kind check a row for test 12 would
    // find animal 12.
    return m_Kind == RowKind::Animal && m_nId >= 0 ? experiment.FindAnimal(m_nId) : nullptr;
}

CProtocol* tRowValue::GetProtocol(const CExperiment& experiment) const
{
    return m_Kind == RowKind::Protocol && m_nId >= 0 ? experiment.FindProtocol(m_nId) : nullptr;
}

// Takes ownership; the child must not be null. Only its own level is set, so rows already below it
// keep theirs. A position past the end appends.
CReportRow* CReportRow::InsertChild(std::size_t position, std::unique_ptr<CReportRow> child)
{
    child->m_pParent = this;
    child->m_nLevel = m_nLevel + 1;
    position = std::min(position, m_Children.size());
    return m_Children.insert(m_Children.begin() + static_cast<std::ptrdiff_t>(position), std::move(child))
        ->get();
}

// Destroys the child with all rows below it, so pointers to them are invalid afterwards.
void CReportRow::RemoveChild(const CReportRow* child)
{
    std::erase_if(m_Children, [child](const std::unique_ptr<CReportRow>& c) { return c.get() == child; });
}

namespace
{

// The first UTF-16 unit of a code point decides the order between the planes.
unsigned Utf16Lead(wxUniChar::value_type c)
{
    return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c;
}

} // namespace

int CompareUtf16(const wxString& a, const wxString& b)
{
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib)
    {
        const wxUniChar::value_type ca = (*ia).GetValue();
        const wxUniChar::value_type cb = (*ib).GetValue();
        if (ca == cb)
            continue;
        // U+1F600 has the lead 0xD83D and so comes before U+FF01, though its code point is higher.
        const unsigned la = Utf16Lead(ca);
        const unsigned lb = Utf16Lead(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
        // Same high surrogate: the low surrogates order as the code points do.
        return ca < cb ? -1 : 1;
    }
    // One text is the start of the other, or they are equal: the shorter comes first, "ab" before
    // "abc".
    if (ia == a.end())
        return ib == b.end() ? 0 : -1;
    return 1;
}
