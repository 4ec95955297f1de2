/*
 * Selects the tests of one protocol that a result is computed for, and converts the texts a filter
 * is stored as. GetFilteredTestIds either returns the numbers of a hand-made list or walks the
 * test source in its order, keeping the tests that satisfy a formula or up to two conditions. Ids
 * travel as comma-closed text, so membership is a plain substring search. Filter arrays own their
 * records, and copying one array to another makes new objects.
 */
#include "protocol/Filter.h"

#include "core/StringTokenizer.h"
#include "protocol/RecordArrays.h"

#include <algorithm>
#include <climits>

namespace
{
constexpr int kLogicVersion = 1;
constexpr int kNoCondition = -2;
constexpr int kAnimalCondition = -1;

// A whole number and nothing else; int range.
bool ParseWholeNumber(const wxString& field, int& value)
{
    long v = 0;
    // long can be wider than int, so the range is tested before the cast. On failure value keeps
    // what it held.
    if (field.empty() || !field.ToLong(&v) || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Whether one condition exists for the test, and whether it holds.
struct tCondition
{
    // A condition that does not exist is left out of the combination instead of counting as false.
    bool m_Exists = false;
    bool m_Holds = false;
};

// An empty result means the condition does not exist for this test: none was set, the field is
// unknown or not a choice, or the test has no choice value for it. Such a test can still pass on
// the other condition.
tCondition EvaluateCondition(int idField, const wxString& values, const tFilterTest& test, std::size_t index,
                             const CFilterTestSource& tests)
{
    if (idField == kNoCondition)
        return {};
    if (idField == kAnimalCondition)
        return {true, IdListContains(values, test.m_IdAnimal)};
    const std::optional<int> fieldType = tests.GetFieldType(idField);
    if (!fieldType || (*fieldType != 2 && *fieldType != 3))
        return {};
    const std::optional<tFilterFieldValue> value = tests.FindFieldContent(index, idField);
    if (!value || (value->m_Type != 2 && value->m_Type != 3))
        return {};
    return {true, IdListContains(values, value->m_IdChoice)};
}
} // namespace

wxString FormatIdList(const std::vector<int>& ids)
{
    if (ids.empty())
        return wxString();
    wxString text;
    for (int id : ids)
        text += wxString::Format(",%d", id);
    // The closing comma lets the last id be found like the others: 5 and 7 give ",5" and ",7",
    // then ",5,7,".
    return text + ",";
}

std::vector<int> ParseIdList(const wxString& list)
{
    std::vector<int> ids;
    CStringTokenizer tok(list, ",");
    while (tok.HasMore())
    {
        int id = 0;
        // Empty fields fail here too, so the outer commas add nothing: ",5,x,7," yields 5 and 7.
        if (ParseWholeNumber(tok.NextString(), id))
            ids.push_back(id);
    }
    return ids;
}

bool IdListContains(const wxString& list, int id)
{
    // The commas on both sides keep 5 from matching inside ",15,7,". A list lacking its outer
    // commas would miss its first or last id.
    return list.Contains(wxString::Format(",%d,", id));
}

void CFilter::Reset()
{
    m_Id = -1;
    m_Name.clear();
    m_Type = 1;
    m_List.clear();
    m_Formule.clear();
    m_IdField1 = kNoCondition;
    m_Values1.clear();
    m_IdField2 = kNoCondition;
    m_Values2.clear();
    m_BothConditions = true;
    m_IdProtocol = -1;
}

wxString CFilter::FormatLogic() const
{
    // Texts are joined rather than formatted: "%s" would cut them at a stray NUL.
    return wxString::Format("%d|%d|", kLogicVersion, m_IdField1) + m_Values1 +
           wxString::Format("|%d|%d|", m_BothConditions ? 1 : 0, m_IdField2) + m_Values2;
}

void CFilter::ParseLogic(const wxString& text)
{
    // Both conditions are unset first, so either early return below leaves them that way. The
    // other fields of the filter are not touched.
    m_IdField1 = kNoCondition;
    m_Values1.clear();
    m_IdField2 = kNoCondition;
    m_Values2.clear();
    m_BothConditions = true;
    if (text.empty())
        return;
    CStringTokenizer tok(text, "|");
    bool end = false;
    // The version is read only to step past it.
    tok.NextInt(end);
    const int idField1 = tok.NextInt(end);
    const wxString values1 = tok.NextString();
    const bool both = tok.NextBool(end);
    const int idField2 = tok.NextInt(end);
    const wxString values2 = tok.NextString();
    // The fields wait in locals until here, so a text that ends too soon cannot leave half a
    // condition behind.
    if (end)
        return;
    m_IdField1 = idField1;
    m_Values1 = values1;
    m_BothConditions = both;
    m_IdField2 = idField2;
    m_Values2 = values2;
}

wxString CFilter::GetFilteredTestIds(const wxString* formula, bool flag, CFilterTestSource& tests) const
{
    // A hand-made list may come damaged from the file: only its numbers go on toward SQL.
    if (m_Type == 1)
        return FormatIdList(ParseIdList(m_List));
    // An unknown type gives an empty text, not kNoTestIdList.
    if (m_Type != 0 && m_Type != 2)
        return wxString();

    bool compiled = false;
    if (m_Type == 0)
    {
        wxString text = formula != nullptr ? *formula : m_Formule;
        text.Trim(true).Trim(false);
        // Compiled once before the loop; a refused formula makes every test fail without being
        // evaluated.
        compiled = tests.CompileFormula(text, flag);
    }

    std::vector<int> passed;
    const std::size_t count = tests.GetTestCount();
    for (std::size_t i = 0; i < count; ++i)
    {
        const tFilterTest test = tests.GetTest(i);
        if (test.m_IdProtocol != m_IdProtocol)
            continue;
        bool passes = false;
        if (m_Type == 0)
            passes = compiled && tests.EvaluateFormula(i);
        else
        {
            const tCondition first = EvaluateCondition(m_IdField1, m_Values1, test, i, tests);
            const tCondition second = EvaluateCondition(m_IdField2, m_Values2, test, i, tests);
            // With one condition holding and the other not, the test passes only when
            // m_BothConditions is false. If just one exists it decides alone, and if neither
            // exists the test does not pass.
            if (first.m_Exists && second.m_Exists)
                passes = m_BothConditions ? first.m_Holds && second.m_Holds : first.m_Holds || second.m_Holds;
            else if (first.m_Exists)
                passes = first.m_Holds;
            else if (second.m_Exists)
                passes = second.m_Holds;
        }
        if (passes)
            passed.push_back(test.m_Id);
    }
    return passed.empty() ? kNoTestIdList : FormatIdList(passed);
}

void DeleteAllFilters(CFilterArray& filters)
{
    filters.clear();
}

void CopyFilters(CFilterArray& destination, const CFilterArray& source)
{
    // Without this check, clear() would destroy the source before it is copied.
    if (&destination == &source)
        return;
    destination.clear();
    for (const auto& filter : source)
        destination.push_back(std::make_unique<CFilter>(*filter));
}

int GetMaxFilterIdOfArray(const CFilterArray& filters)
{
    if (filters.empty())
        return 0;
    // Starts from a real id rather than 0, so an array holding only the id -1 gives -1.
    int highest = filters.front()->m_Id;
    for (const auto& filter : filters)
        highest = std::max(highest, filter->m_Id);
    return highest;
}

bool DeleteFilterById(CFilterArray& filters, int id)
{
    return RemoveById(filters, id);
}

void AddFilterCopy(CFilterArray& filters, const CFilter& filter)
{
    ReplaceOrAddById(filters, filter);
}
