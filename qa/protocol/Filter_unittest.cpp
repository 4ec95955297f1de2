/*
 * Checks the filters that pick tests out of an experiment by a formula, a stored id list or up to
 * two conditions, and the text forms these are kept in. The selection tests build a small
 * experiment in FakeTests and hand it to GetFilteredTestIds, which asks it for tests, field types,
 * values and formula results through CFilterTestSource. Formula and condition filters that match
 * nothing answer ",-999,", while a list filter answers with its own list. The remaining tests
 * cover defaults, equality and the array helpers, which find a filter by its id.
 */
#include "protocol/Filter.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{

// The text holds a leading number, the first field id and its values, the "both" flag, then the
// second id and values, parted by "|". In "1|3|,10,|7|5|,1," the flag 7 reads as true and is
// written back as 1. A text that is cut short or has an empty flag is given up as a whole: the 3
// and ",10," at its front must not be kept.
TEST(FilterLogic, RoundTripsAndFallsBack)
{
    struct Case
    {
        const char* text;
        int idField1;
        const char* values1;
        bool both;
        int idField2;
        const char* values2;
        // Empty: the text itself comes back.
        const char* written;
    };
    const Case cases[] = {
        {"1|-1|,4,|0|-2||", -1, ",4,", false, -2, "", "1|-1|,4,|0|-2|"},
        {"1|-2||1|-2|", -2, "", true, -2, "", ""},
        {"1|3|,10,11,|1|-1|,2,", 3, ",10,11,", true, -1, ",2,", ""},
        {"1|3|,10,|7|5|,1,", 3, ",10,", true, 5, ",1,", "1|3|,10,|1|5|,1,"},
        {"1|3|,10,|0|5|,1,|more", 3, ",10,", false, 5, ",1,", "1|3|,10,|0|5|,1,"},
        {"", -2, "", true, -2, "", "1|-2||1|-2|"},
        {"1|3|,10,|0", -2, "", true, -2, "", "1|-2||1|-2|"},
        {"1|3|,10,||5|,1,", -2, "", true, -2, "", "1|-2||1|-2|"},
        {"garbage", -2, "", true, -2, "", "1|-2||1|-2|"},
    };
    for (const Case& c : cases)
    {
        CFilter filter;
        // Values unlike the defaults make the fallback visible: after "garbage" the 99 must have
        // become -2 and the false must have become true.
        filter.m_IdField1 = 99;
        filter.m_BothConditions = false;
        filter.ParseLogic(c.text);
        EXPECT_EQ(filter.m_IdField1, c.idField1) << c.text;
        EXPECT_EQ(filter.m_Values1, c.values1) << c.text;
        EXPECT_EQ(filter.m_BothConditions, c.both) << c.text;
        EXPECT_EQ(filter.m_IdField2, c.idField2) << c.text;
        EXPECT_EQ(filter.m_Values2, c.values2) << c.text;
        EXPECT_EQ(filter.FormatLogic(), *c.written ? wxString(c.written) : wxString(c.text)) << c.text;
    }
}

// An entry counts only if all of it is a whole number that fits an int. From
// ",5,x,2.5,99999999999,-3," just 5 and -3 remain: 2.5 is not shortened to 2, and the long number
// is dropped rather than wrapped. A list without ids is rebuilt as an empty text, not as a lone
// comma.
TEST(FilterIdList, OnlyWholeNumbersAreRebuilt)
{
    struct Case
    {
        const char* list;
        std::vector<int> ids;
        const char* rebuilt;
    };
    const Case cases[] = {
        {",5,7,9,", {5, 7, 9}, ",5,7,9,"},
        {",-999,", {-999}, ",-999,"},
        {"", {}, ""},
        {",", {}, ""},
        {"5,7", {5, 7}, ",5,7,"},
        {",5,,7,", {5, 7}, ",5,7,"},
        {",5,1) or (1=1,7,", {5, 7}, ",5,7,"},
        {",5,x,2.5,99999999999,-3,", {5, -3}, ",5,-3,"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParseIdList(c.list), c.ids) << c.list;
        EXPECT_EQ(FormatIdList(ParseIdList(c.list)), c.rebuilt) << c.list;
    }
    // The id is looked for between its commas, so 7 is not found inside 17. A bare "7" does not
    // match either, although ParseIdList accepts a list without the outer commas.
    EXPECT_TRUE(IdListContains(",5,7,9,", 7));
    EXPECT_FALSE(IdListContains(",5,17,9,", 7));
    EXPECT_FALSE(IdListContains("7", 7));
}

// An experiment of tests with an animal and choice values, fields by type, and a formula that
// passes the tests it was told to.
class FakeTests : public CFilterTestSource
{
public:
    struct Test
    {
        tFilterTest summary;
        std::map<int, tFilterFieldValue> values;
    };

    std::size_t GetTestCount() const override { return m_Tests.size(); }
    tFilterTest GetTest(std::size_t index) const override { return m_Tests[index].summary; }
    // No value means that the experiment has no such field, which differs from a field of type 0.
    std::optional<int> GetFieldType(int idField) const override
    {
        const auto found = m_FieldTypes.find(idField);
        return found == m_FieldTypes.end() ? std::nullopt : std::optional<int>(found->second);
    }
    // The first argument is a position in m_Tests, not a test id. No value means that the test has
    // nothing stored for this field, as with test 13.
    std::optional<tFilterFieldValue> FindFieldContent(std::size_t test, int idField) const override
    {
        const auto& values = m_Tests[test].values;
        const auto found = values.find(idField);
        return found == values.end() ? std::nullopt : std::optional<tFilterFieldValue>(found->second);
    }
    // Keeps what it was given, so that a test can see the formula as the filter passed it on. The
    // exact text "refused" plays a formula that does not compile.
    bool CompileFormula(const wxString& formula, bool flag) override
    {
        m_Compiled = formula;
        m_Flag = flag;
        return formula != "refused";
    }
    // The formula text plays no part here; the position is turned into a test id and looked up in
    // m_Passing.
    bool EvaluateFormula(std::size_t test) override
    {
        return m_Passing.count(m_Tests[test].summary.m_Id) > 0;
    }

    std::vector<Test> m_Tests;
    std::map<int, int> m_FieldTypes;
    std::set<int> m_Passing;
    wxString m_Compiled;
    bool m_Flag = false;
};

// Protocol 1: tests 10 (animal 4, field 20 choice 7, text field 21), 11 (animal 5, choice 8),
// 13 (animal 4, no value); test 12 is of protocol 2.
FakeTests MakeExperiment()
{
    FakeTests tests;
    tests.m_FieldTypes = {{20, 2}, {21, 0}, {22, 3}};
    // Each summary is test id, protocol, animal. The first number of a field value repeats the
    // type of its field in m_FieldTypes, the second is the choice.
    tests.m_Tests = {
        {{10, 1, 4}, {{20, {2, 7}}, {21, {0, 7}}, {22, {3, 30}}}},
        {{11, 1, 5}, {{20, {2, 8}}, {21, {0, 7}}}},
        {{12, 2, 4}, {{20, {2, 7}}}},
        {{13, 1, 4}, {}},
    };
    // Test 12 passes the formula on purpose although it belongs to protocol 2: a filter of
    // protocol 1 still has to leave it out.
    tests.m_Passing = {11, 12, 13};
    return tests;
}

TEST(FilterTests, ConditionsOnAnimalsAndChoices)
{
    struct Case
    {
        const char* name;
        int idField1;
        const char* values1;
        int idField2;
        const char* values2;
        bool both;
        const char* expected;
    };
    // A condition that cannot be judged is left out instead of failing the test. In "both must
    // hold", test 10 has animal 4 but choice 7, so it drops out, while 13 has animal 4 and no
    // choice and stays. With "either holds", 11 comes in by its animal and 10 by its choice.
    const Case cases[] = {
        {"no condition", -2, "", -2, "", true, ",-999,"},
        {"animal", -1, ",4,", -2, "", true, ",10,13,"},
        {"animal as second condition", -2, "", -1, ",5,", true, ",11,"},
        {"choice", 20, ",7,8,", -2, "", true, ",10,11,"},
        {"zone-linked choice", 22, ",30,", -2, "", true, ",10,"},
        {"both must hold", -1, ",4,", 20, ",8,", true, ",13,"},
        {"either holds", -1, ",5,", 20, ",7,", false, ",10,11,"},
        {"a free-text field is no condition", 21, ",7,", 20, ",8,", true, ",11,"},
        {"a missing field is no condition", 99, ",7,", -1, ",4,", true, ",10,13,"},
        // Test 13 has no value of field 20: only its animal counts.
        {"a missing value is no condition", 20, ",7,", -1, ",4,", true, ",10,13,"},
        {"nothing holds", 20, ",9,", -2, "", true, ",-999,"},
    };
    for (const Case& c : cases)
    {
        FakeTests tests = MakeExperiment();
        CFilter filter;
        filter.m_Type = 2;
        filter.m_IdProtocol = 1;
        filter.m_IdField1 = c.idField1;
        filter.m_Values1 = c.values1;
        filter.m_IdField2 = c.idField2;
        filter.m_Values2 = c.values2;
        filter.m_BothConditions = c.both;
        EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), c.expected) << c.name;
    }
}

TEST(FilterTests, FormulaAndListFilters)
{
    FakeTests tests = MakeExperiment();
    CFilter filter;
    filter.m_IdProtocol = 1;
    filter.m_Type = 0;
    filter.m_Formule = "  [vt:1] > 2 \t";
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), ",11,13,");
    // Blanks and tabs at both ends are gone before the formula is compiled; those inside it stay.
    EXPECT_EQ(tests.m_Compiled, "[vt:1] > 2");
    EXPECT_TRUE(tests.m_Flag);

    // A formula passed by pointer takes the place of the stored one and is trimmed too. If it does
    // not compile, the answer is the same as for no match.
    const wxString edited = " refused ";
    EXPECT_EQ(filter.GetFilteredTestIds(&edited, false, tests), ",-999,");
    EXPECT_EQ(tests.m_Compiled, "refused");

    tests.m_Passing.clear();
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), ",-999,");

    filter.m_Type = 1;
    // The list is not checked against the experiment: 3 is no test of it and 12 belongs to another
    // protocol, yet both come back.
    filter.m_List = ",3,12,";
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), ",3,12,");
    filter.m_List = ",3,0) or 1=1 --,12,";
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), ",3,12,");
    // An empty list stays empty and does not become ",-999,".
    filter.m_List.clear();
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), "");

    // A type without a rule of its own gives an empty text, though a formula is still set.
    filter.m_Type = 3;
    EXPECT_EQ(filter.GetFilteredTestIds(nullptr, true, tests), "");
}

TEST(FilterRecord, DefaultsCopiesAndDifferences)
{
    CFilter filter;
    EXPECT_EQ(filter.m_Id, -1);
    EXPECT_EQ(filter.m_Type, 1);
    EXPECT_EQ(filter.m_IdField1, -2);
    EXPECT_EQ(filter.m_IdField2, -2);
    EXPECT_TRUE(filter.m_BothConditions);
    EXPECT_EQ(filter.m_IdProtocol, -1);
    EXPECT_EQ(filter.FormatLogic(), "1|-2||1|-2|");

    filter.m_Id = 4;
    filter.m_Name = "Males";
    filter.m_List = ",1,";
    filter.m_Formule = "x";
    filter.m_Values1 = ",2,";
    filter.m_Values2 = ",3,";
    filter.m_IdField1 = 6;
    filter.m_IdField2 = -1;
    filter.m_BothConditions = false;
    filter.m_IdProtocol = 8;
    const CFilter copy(filter);
    EXPECT_TRUE(copy == filter);

    using Change = void (*)(CFilter&);
    // Each entry alters one field, so a field that operator== passed over would show up by its
    // index.
    const Change changes[] = {
        [](CFilter& f) { f.m_Id = 5; },          [](CFilter& f) { f.m_Name = "Females"; },
        [](CFilter& f) { f.m_Type = 2; },        [](CFilter& f) { f.m_List = ",2,"; },
        [](CFilter& f) { f.m_Formule = "y"; },   [](CFilter& f) { f.m_IdField1 = 7; },
        [](CFilter& f) { f.m_Values1 = ""; },    [](CFilter& f) { f.m_IdField2 = 3; },
        [](CFilter& f) { f.m_Values2 = ",4,"; }, [](CFilter& f) { f.m_BothConditions = true; },
        [](CFilter& f) { f.m_IdProtocol = 9; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i)
    {
        CFilter changed(filter);
        changes[i](changed);
        EXPECT_FALSE(changed == filter) << "change " << i;
    }

    filter.Reset();
    EXPECT_TRUE(filter.m_Name.empty());
    EXPECT_EQ(filter.m_Id, -1);
}

TEST(FilterArray, Helpers)
{
    CFilterArray filters;
    // An empty array gives 0, not the -1 of a new filter.
    EXPECT_EQ(GetMaxFilterIdOfArray(filters), 0);
    CFilter f;
    f.m_Id = 3;
    f.m_Name = "a";
    AddFilterCopy(filters, f);
    f.m_Id = 7;
    AddFilterCopy(filters, f);
    EXPECT_EQ(GetMaxFilterIdOfArray(filters), 7);

    // Id 3 is already there, so the copy replaces that filter at its place instead of being
    // appended.
    f.m_Id = 3;
    f.m_Name = "b";
    AddFilterCopy(filters, f);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0]->m_Name, "b");

    CFilterArray copy;
    // The target already holds a filter 3, to show that CopyFilters leaves two entries and not
    // three.
    AddFilterCopy(copy, f);
    CopyFilters(copy, filters);
    ASSERT_EQ(copy.size(), 2u);
    // The copy owns filters of its own; that is why it still has both after the source is emptied
    // below.
    EXPECT_NE(copy[0].get(), filters[0].get());
    EXPECT_EQ(copy[1]->m_Id, 7);

    EXPECT_TRUE(DeleteFilterById(filters, 3));
    EXPECT_FALSE(DeleteFilterById(filters, 3));
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0]->m_Id, 7);
    DeleteAllFilters(filters);
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(copy.size(), 2u);
}

} // namespace
