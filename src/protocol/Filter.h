#pragma once

// Result filters of a protocol (rows of Filters): which tests a result is computed for.
// User-interface thread, except the copies a results worker gets with its protocol.

#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// Id lists are ",5,7,9,": each id written ",%d", closed with ","; empty for no id.
wxString FormatIdList(const std::vector<int>& ids);
// The whole numbers of an id list, in order; any other field is dropped, so a list rebuilt from
// them is safe to put into SQL.
std::vector<int> ParseIdList(const wxString& list);
// The id written ",%d," occurs in the list.
bool IdListContains(const wxString& list, int id);
// The list of no test.
inline const wxString kNoTestIdList = ",-999,";

// One test as a filter sees it.
struct tFilterTest
{
    int m_Id = -1;
    int m_IdProtocol = -1;
    int m_IdAnimal = -1;
};

// A user-field value of a test: its type (0 text, 1 number, 2 or 3 choice) and, for a choice,
// the choice id.
struct tFilterFieldValue
{
    int m_Type = 0;
    int m_IdChoice = -1;
};

// What a filter reads of the experiment: its tests in the order of its test map, its user fields,
// each test's values and the formula compiler. The experiment implements it over its own records,
// so the filter needs neither the experiment nor the results library.
class CFilterTestSource
{
public:
    virtual ~CFilterTestSource() = default;

    virtual std::size_t GetTestCount() const = 0;
    virtual tFilterTest GetTest(std::size_t index) const = 0;
    // The type of the experiment's field with that id; none when it has no such field.
    virtual std::optional<int> GetFieldType(int idField) const = 0;
    // The test's own value of a test field of its protocol, or its animal's value of an animal field.
    virtual std::optional<tFilterFieldValue> FindFieldContent(std::size_t test, int idField) const = 0;
    // False when the formula is refused; flag goes to the compiler as it is.
    virtual bool CompileFormula(const wxString& formula, bool flag) = 0;
    // After a successful compile: the formula holds for that test.
    virtual bool EvaluateFormula(std::size_t test) = 0;
};

class CFilter
{
public:
    CFilter() { Reset(); }

    void Reset();
    bool operator==(const CFilter& other) const = default;

    // The Logic column: the two conditions, version 1.
    wxString FormatLogic() const;
    // An empty or damaged text leaves both conditions unset.
    void ParseLogic(const wxString& text);

    // The id list of the tests of this filter's protocol that pass; formula, when given, replaces
    // Formule for a formula filter.
    wxString GetFilteredTestIds(const wxString* formula, bool flag, CFilterTestSource& tests) const;

    int m_Id;
    wxString m_Name;
    // 0 formula, 1 list of tests, 2 conditions on user fields.
    int m_Type;
    // Type 1: the tests chosen by hand, an id list.
    wxString m_List;
    wxString m_Formule;
    // -2 no condition, -1 the test's animal, else a user field.
    int m_IdField1;
    // Id lists of animals or choices.
    wxString m_Values1;
    int m_IdField2;
    wxString m_Values2;
    // Both conditions must hold, else either.
    bool m_BothConditions;
    int m_IdProtocol;
};

// Owns its filters.
using CFilterArray = std::vector<std::unique_ptr<CFilter>>;

void DeleteAllFilters(CFilterArray& filters);
// The destination's filters are replaced by copies of the source's, in order.
void CopyFilters(CFilterArray& destination, const CFilterArray& source);
// 0 when empty.
int GetMaxFilterIdOfArray(const CFilterArray& filters);
// The first filter with that id; false when none.
bool DeleteFilterById(CFilterArray& filters, int id);
// A filter with the same id takes the fields of filter; otherwise a copy is appended.
void AddFilterCopy(CFilterArray& filters, const CFilter& filter);
