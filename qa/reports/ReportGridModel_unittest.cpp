/*
 * Checks the tree behind the report grid: how tests are grouped, ordered, checked, collapsed and
 * turned into cell texts. A typical case adds tests to the fixture's experiment, sets a grouping,
 * builds the tree and compares a one-line dump in which brackets enclose a row's children.
 * Grouping and mode are set before the build, while sorting, checks and collapses act on the rows
 * already built. In results mode the grid also works with a results model, where group rows find
 * their averages by index, and with a chart that holds a series for checked rows on display.
 */
#include "reports/ReportGridModel.h"

#include "GridFixture.h"

#include "reports/ChartView.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// A results model of protocol 3 with group averages and one value a test.
void FillSpeedModel(tResultsModel& model, std::initializer_list<std::pair<int, double>> values)
{
    model.m_IdProtocol = 3;
    model.m_Definition.m_Type = kResultSpeedByRange;
    model.m_Definition.m_ShowGroupAverages = true;
    // One column, so each row below carries a vector of exactly one value.
    model.m_Columns.resize(1);
    for (auto [id, value] : values)
    {
        auto row = std::make_unique<CResultTest>(std::vector<double>{value});
        row->m_Id = id;
        // The model owns its rows from here on; the id set above is what ties a row to its test.
        model.m_Rows.push_back(std::move(row));
    }
}

// Every case runs on the same four tests, three in protocol 3 (Open field) and one in protocol 4
// (Maze). In a grouping text, p;3 opens the levels of protocol 3; among them -2 is the protocol
// itself, -1 the animal and a positive number a field. In the last case protocol 3 loses its only
// level below the protocol, so its tests hang directly under Open field, while Maze keeps its
// animal level.
TEST_F(GridFixture, TreesOfTestsMode)
{
    struct Case
    {
        const char* name;
        const char* groupBy;
        int order;
        std::array<bool, 4> status;
        const char* tree;
        int count;
    };
    const Case cases[] = {
        {"protocols by name, no levels",
         "",
         -1,
         {true, true, true, true},
         "Animals/Tests[Maze[t4 Ada],Open field[t1 Rex,t2 Ada,t3 Zoe]]",
         4},
        {"animal field then Animals: no-value row first, choices in choice order, animals by name",
         "v;1|p;3|-2;1|12;1|-1;1|p;4|-2;1|-1;1|",
         -1,
         {true, true, true, true},
         "Animals/Tests[Maze[Ada[t4 Ada]],Open field[<Undefined>[Zoe[t3 Zoe]],female[Ada[t2 "
         "Ada]],male[Rex[t1 "
         "Rex]]]]",
         4},
        {"excluded tests hidden",
         "",
         -1,
         {true, true, true, false},
         "Animals/Tests[Maze[t4 Ada],Open field[t1 Rex,t3 Zoe]]",
         3},
        {"a level naming a deleted field drops out",
         "v;1|p;3|-2;1|99;1|p;4|-2;1|-1;1|",
         -1,
         {true, true, true, true},
         "Animals/Tests[Maze[Ada[t4 Ada]],Open field[t1 Rex,t2 Ada,t3 Zoe]]",
         4},
    };
    AddTest(1, "t1 Rex", 3, 1);
    // This is the one excluded test. It disappears only in the case whose fourth status flag is
    // false, which brings the count from 4 down to 3.
    AddTest(2, "t2 Ada", 3, 2).m_bExcluded = true;
    AddTest(3, "t3 Zoe", 3, 3);
    AddTest(4, "t4 Ada", 4, 2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Grid.m_ShowStatus = c.status;
        m_Grid.SetGroupBy(c.groupBy, c.order);
        // A test row's text is its title with the animal's name: the titles here already hold it.
        EXPECT_EQ(c.tree, Build());
        EXPECT_EQ(c.count, m_nCount);
    }
}

// A test whose animal is missing must not vanish from a tree grouped by animal. Both kinds, no
// animal at all and an id that no longer exists, end up in the same <Undefined> group.
TEST_F(GridFixture, TestsWithoutAnAnimalStayInTheGroupedTrees)
{
    struct Case
    {
        const char* name;
        const char* groupBy;
        const char* tree;
    };
    // Test 5 has no animal, test 6 names one that is gone.
    const Case cases[] = {
        {"Animals: the undefined animal first, whatever its text sorts as", "v;1|p;3|-2;1|-1;1|",
         "Animals/Tests[Open field[<Undefined>[t5,t6],1st[t7 1st],Rex[t1 Rex]]]"},
        {"animal field then Animals: under the field's no-value row only", "v;1|p;3|-2;1|12;1|-1;1|",
         "Animals/Tests[Open field[<Undefined>[<Undefined>[t5,t6],1st[t7 1st]],male[Rex[t1 Rex]]]]"},
        {"a test field then Animals", "v;1|p;3|-2;1|15;1|-1;1|",
         "Animals/Tests[Open field[<Undefined>[<Undefined>[t5,t6],1st[t7 1st],Rex[t1 Rex]]]]"},
    };
    // The name is chosen for its sorting: the character 1 comes before <, so a plain comparison of
    // texts would put this animal ahead of <Undefined>. It also has no value for field 12, which
    // places it under that field's no-value row.
    AddAnimal(7, "1st", -1);
    AddTest(1, "t1 Rex", 3, 1);
    AddTest(5, "t5", 3, -1);
    AddTest(6, "t6", 3, 99);
    AddTest(7, "t7 1st", 3, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Grid.SetGroupBy(c.groupBy, -1);
        EXPECT_EQ(c.tree, Build());
        EXPECT_EQ(4, m_nCount);
    }

    // The results tree keeps them too, in a group of their own with its result row.
    for (int id : {1, 5})
        Analyse(*m_Exp.Tests().at(id));
    tResultsModel model;
    // Only tests 1 and 5 are analysed and have a value, so tests 6 and 7 do not appear in the
    // results tree.
    FillSpeedModel(model, {{1, 10}, {5, 30}});
    m_Grid.m_bResultsMode = true;
    m_Grid.m_pResults = &model;
    m_Grid.SetGroupBy("v;1|p;3|-2;1|12;1|-1;1|", kOrderByName);
    EXPECT_EQ("Animals/Tests[<Undefined>[<Undefined>[t5]],male[Rex[t1 Rex]]]", Build(3));
    EXPECT_EQ(2, m_nCount);
    // The first child of the root is the field's no-value row, and the first child of that is the
    // undefined animal.
    const CReportRow* none = m_Grid.m_Roots.front()->m_Children[0]->m_Children[0].get();
    // The index has to be checked before the cast below, since a negative one would turn into a
    // huge unsigned number.
    ASSERT_GE(none->m_Value.m_nResultRow, 0);
    const CResultTest& group = *model.m_GroupRows.at(std::size_t(none->m_Value.m_nResultRow));
    EXPECT_EQ(ResultRowKind::AnimalGroup, group.m_Kind);
    EXPECT_EQ("<Undefined>", group.m_Caption);
    // The group holds test 5 alone, so its average is that test's own value.
    EXPECT_DOUBLE_EQ(30, group.m_Values[0]);
}

TEST_F(GridFixture, EmptyExperimentAndTheGeneralGrouping)
{
    EXPECT_EQ("Animals/Tests", Build());
    EXPECT_EQ(0, m_nCount);

    AddTest(1, "t1 Rex", 3, 1);
    AddTest(2, "t2 Ada", 3, 2);
    m_Exp.m_strGroupBy = "-1;1";
    // With this text the grid takes its levels from the experiment. They are read at each build:
    // the second Build below follows the changed m_strGroupBy without another SetGroupBy.
    m_Grid.SetGroupBy("Wks", -1);
    EXPECT_EQ("Animals/Tests[Ada[t2 Ada],Rex[t1 Rex]]", Build(3));
    // The experiment's grouping changes; the grid's own text does not.
    m_Exp.m_strGroupBy = "";
    EXPECT_EQ("Animals/Tests[t1 Rex,t2 Ada]", Build(3));
}

// Lists of ids are enclosed in commas so that a whole id can be matched. Excluding 11 must leave
// test 1 in place, although the digit 1 occurs in the list's text.
TEST_F(GridFixture, IncludeAndExcludeListsMatchWholeIds)
{
    AddTest(1, "a", 3, 1);
    AddTest(11, "b", 3, 1);
    AddTest(21, "c", 3, 1);
    EXPECT_EQ("Animals/Tests[a,b]", Build(3, ",1,11,"));
    EXPECT_EQ("Animals/Tests[a,c]", Build(3, "", ",11,"));
}

TEST_F(GridFixture, OrderOfTestsInsideGroups)
{
    CInfosTest& late = AddTest(1, "a late", 3, 1);
    CInfosTest& undated = AddTest(2, "b undated", 3, 1);
    CInfosTest& early = AddTest(3, "c early", 3, 1);
    CInfosTest& planned = AddTest(4, "d planned", 3, 1);
    SetVideo(late, 1800000000);
    SetVideo(early, 1600000000);
    // This test has no video, so its planned date stands in for the acquisition date. 1700000000
    // lies between the two videos and puts test 4 second.
    planned.m_ForecastDateAcq = 1700000000;
    SetFieldContentChoice(late.m_Fields, kDose, kLow, kFieldChoice);
    SetFieldContentChoice(early.m_Fields, kDose, kHigh, kFieldChoice);
    SetFieldContentChoice(undated.m_Fields, kDose, kHigh, kFieldChoice);
    (void)planned;

    // Changing the order takes effect with the next build, which is why each SetGroupBy here is
    // followed by one.
    m_Grid.SetGroupBy("", kOrderByDate);
    Build(3);
    EXPECT_EQ((std::vector<int>{3, 4, 1, 2}), TestOrder()) << "undated last";
    m_Grid.SetGroupBy("", kDose);
    Build(3);
    // The choice order is low then high, whatever the ids; equal choices by name, no value last.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), TestOrder());
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), TestOrder());
}

TEST_F(GridFixture, SortByColumns)
{
    CInfosTest& a = AddTest(1, "a", 3, 1);
    CInfosTest& b = AddTest(2, "b", 3, 1);
    CInfosTest& c = AddTest(3, "c", 3, 1);
    CInfosTest& d = AddTest(4, "d", 3, 1);
    a.SetFieldNumber(kWeight, 30);
    c.SetFieldNumber(kWeight, 10);
    d.SetFieldNumber(kWeight, 10);
    SetVideo(a, 1800000000);
    // A video with date 0 differs from no video at all, which is the state of test 3. The
    // acquisition column puts the first ahead of the dated tests and the second behind them.
    SetVideo(b, 0);
    SetVideo(d, 1600000000);
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);

    struct Step
    {
        int column;
        std::vector<int> order;
        const char* why;
    };
    // The steps share one grid and depend on their sequence: sorting the same column again
    // reverses it, while a different column starts ascending. Columns from 100 on stand for
    // fields, 100 plus the field's id. Reversal turns the whole order round, ties and missing
    // values included: 3, 4, 1, 2 becomes 2, 1, 4, 3.
    const Step steps[] = {
        {100 + kWeight, {3, 4, 1, 2}, "no value last, equal numbers by title"},
        {100 + kWeight, {2, 1, 4, 3}, "a second click reverses: no value first"},
        {2, {2, 4, 1, 3}, "acquisition: a video without a date first, no video last"},
        {1, {1, 2, 3, 4}, "by id"},
        {1, {4, 3, 2, 1}, "by id, reversed"},
        {100 + 99, {1, 2, 3, 4}, "a missing field sorts the name column"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.why);
        ASSERT_TRUE(m_Grid.SortByColumn(s.column));
        EXPECT_EQ(s.order, TestOrder());
    }
    m_Grid.m_bResultsMode = true;
    // Outside the tests mode the call refuses a column that it accepted above.
    EXPECT_FALSE(m_Grid.SortByColumn(1));
}

// Each animal has a single test here, so any change in the dump comes from the order of the groups
// and not from the tests inside them.
TEST_F(GridFixture, GroupDirectionFollowsOnlyTheFirstColumn)
{
    AddTest(1, "x", 3, 1);
    AddTest(2, "y", 3, 2);
    AddTest(3, "z", 3, 3);
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    m_Grid.m_DisplayedColumns = {0, 1};
    EXPECT_EQ("Animals/Tests[Ada[y],Rex[x],Zoe[z]]", Build(3));
    m_Grid.SortByColumn(1);
    m_Grid.SortByColumn(1);
    // The dump reads the existing tree without a new build, since sorting rearranges the rows in
    // place. Two sorts by the id column leave the animals ascending.
    EXPECT_EQ("Animals/Tests[Ada[y],Rex[x],Zoe[z]]", Dump(*m_Grid.m_Roots.front()));
    m_Grid.SortByColumn(0);
    m_Grid.SortByColumn(0);
    // The second sort by column 0 is the descending one, and this time the animals turn round with
    // it.
    EXPECT_EQ("Animals/Tests[Zoe[z],Rex[x],Ada[y]]", Dump(*m_Grid.m_Roots.front()));
}

TEST_F(GridFixture, ChoiceGroupsFollowTheChoiceOrderNotTheirTexts)
{
    AddTest(1, "x", 3, 1);
    AddTest(2, "y", 3, 2);
    // A grouping text without v and p parts is a plain list of levels, here field 12 alone.
    m_Grid.SetGroupBy("12;1", kOrderByName);
    // "female" is listed first although its id is larger.
    EXPECT_EQ("Animals/Tests[female[y],male[x]]", Build(3));
}

TEST_F(GridFixture, CellTexts)
{
    CAppSettings& settings = AppCore().m_Settings;
    const tUnitSettings kept = settings.m_Units;
    // With these two settings the distance 12345 is shown divided by 1000 and without decimals, as
    // 12. The previous units are put back at the end because the settings outlive this test.
    settings.m_Units.nDistTotUnit = 2;
    settings.m_Units.nDistTotPrecision = 0;
    CInfosTest& t = AddTest(1, "walk", 3, 1);
    t.m_Distance = 12345;
    t.m_Duration = 90;
    t.m_Inactive = 30;
    // That makes 302 characters. The full text loses the line break and keeps 300; the display
    // text is cut to 255, which is 252 letters and three dots.
    t.m_Comment = wxString('n', 300) + "\r\n";
    CInfosTest& still = AddTest(2, "still", 3, 1);
    still.m_Duration = 90;
    still.m_Inactive = 30;
    Build(3);
    const CReportRow* walk = FindTestRow(1);
    const CReportRow* idle = FindTestRow(2);
    ASSERT_TRUE(walk && idle);

    EXPECT_EQ("12", m_Grid.GetCellText(walk, 7, true));
    EXPECT_EQ("Rex", m_Grid.GetCellText(walk, 4, true));
    EXPECT_EQ("Open field", m_Grid.GetCellText(walk, 5, true));
    const wxString notes = m_Grid.GetCellText(walk, 28, true);
    EXPECT_EQ(255u, notes.length());
    EXPECT_TRUE(notes.EndsWith("n...")) << "the line breaks go before the cut";
    EXPECT_EQ(300u, m_Grid.GetCellText(walk, 28, false).length());
    // No distance: no distance, activity or inactivity ratio; duration and inactive time stay.
    for (int column : {7, 29, 30, 32})
        EXPECT_EQ("", m_Grid.GetCellText(idle, column, true)) << column;
    for (int column : {6, 31})
        EXPECT_NE("", m_Grid.GetCellText(idle, column, true)) << column;
    settings.m_Units = kept;
}

TEST_F(GridFixture, TrackedRatioRoundsOnce)
{
    CInfosTest& t = AddTest(1, "t", 3, 1);
    Analyse(t);
    t.m_InfosAnalyse.m_first[0] = 0;
    // 123 points over the span from 0 to 999 read as 12.3, a percentage with one decimal. The gap
    // of 1500 ms is shown in seconds with three decimals.
    t.m_InfosAnalyse.m_last[0] = 999;
    t.m_InfosAnalyse.m_nPoints = 123;
    t.m_InfosAnalyse.m_nMaxGapMs = 1500;
    Build(3);
    EXPECT_EQ("12.3", m_Grid.GetCellText(FindTestRow(1), 35, true));
    EXPECT_EQ("1.500", m_Grid.GetCellText(FindTestRow(1), 36, true));
}

TEST_F(GridFixture, DeletedTestKeepsAnEmptyRow)
{
    AddTest(1, "gone", 3, 1);
    Build(3);
    CReportRow* row = FindTestRow(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(kGridIconPending, m_Grid.GetItemImage(row));
    // The tree is not rebuilt after the removal, so the row outlives its test and the grid must
    // answer for it with no icon and empty texts.
    m_Exp.Tests().Remove(1);
    EXPECT_EQ(-1, m_Grid.GetItemImage(row));
    for (int column : {0, 1, 4, 28})
        EXPECT_EQ("", m_Grid.GetCellText(row, column, true));
}

TEST_F(GridFixture, ChecksOfPlainLists)
{
    AddTest(1, "a", 3, 1);
    AddTest(5, "b", 3, 1);
    AddTest(6, "c", 3, 1);
    AddTest(7, "d", 3, 2);
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    Build(3);
    bool any = false;
    bool none = false;
    // A null row stands for the whole tree. A row's check is 0 for off, 1 for on and 2 when only
    // some of the tests below it are checked; the groups get theirs from their tests.
    m_Grid.CheckTestsInList(nullptr, ",5,7,", any, none);
    const CReportRow* root = m_Grid.m_Roots.front().get();
    ASSERT_EQ(2u, root->m_Children.size());
    EXPECT_EQ(1, root->m_Children[0]->m_nCheck) << "Ada: all her tests";
    EXPECT_EQ(2, root->m_Children[1]->m_nCheck) << "Rex: one of three";
    EXPECT_EQ(2, root->m_nCheck);
    EXPECT_EQ(",7,5,", m_Grid.GetCheckedTestIds()) << "in display order";
}

TEST_F(GridFixture, DisplayedRowsFollowCollapsedRows)
{
    AddTest(1, "a", 3, 1);
    AddTest(2, "b", 3, 2);
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    Build(3);
    // The rows are the root, Ada, b, Rex and a. Collapsing Ada hides only b, so Rex moves up from
    // row 3 to row 2.
    ASSERT_EQ(5u, m_Grid.m_DisplayedRows.size());
    CReportRow* ada = m_Grid.GetRowItem(1);
    ada->m_bCollapsed = true;
    // Setting the flag directly does not touch the list of displayed rows; it has to be refilled
    // before row numbers are used again.
    m_Grid.RefillRows();
    EXPECT_EQ(4u, m_Grid.m_DisplayedRows.size());
    EXPECT_EQ(2, m_Grid.GetRowOfItem(m_Grid.GetRowItem(2)));
    EXPECT_EQ(-1, m_Grid.GetRowOfItem(ada->m_Children.front().get()));
    EXPECT_EQ(nullptr, m_Grid.GetRowItem(4));
    EXPECT_EQ(kGridIconAnimal, m_Grid.GetItemImage(ada));
}

// Results mode: groups sum their tests, empty groups and their result rows go, the rest average.
TEST_F(GridFixture, ResultsTreeDropsEmptyGroupsAndAverages)
{
    // Tests 1 and 2 go to Ada, test 3 to Rex. Test 4 below is Ada's too, but it is not analysed
    // and has no value, so it neither shows nor counts.
    for (int id : {1, 2, 3})
        Analyse(AddTest(id, "t", 3, id == 3 ? 1 : 2));
    AddTest(4, "pending", 3, 2);
    tResultsModel model;
    FillSpeedModel(model, {{1, 10}, {2, 30}, {3, 7}});
    m_Grid.m_bResultsMode = true;
    m_Grid.m_pResults = &model;
    m_Grid.SetGroupBy("v;1|p;3|-2;1|12;1|-1;1|", kOrderByName);
    EXPECT_EQ("Animals/Tests[female[Ada[t,t]],male[Rex[t]]]", Build(3));
    EXPECT_EQ(3, m_nCount);
    // The no-value group, Zoe, and the animals of the wrong sex went with their result rows.
    ASSERT_EQ(4u, model.m_GroupRows.size());
    const CReportRow* female = m_Grid.m_Roots.front()->m_Children[0].get();
    const CReportRow* male = m_Grid.m_Roots.front()->m_Children[1].get();
    // A row keeps an index into the model's group rows. Dropping the empty groups must leave these
    // indexes pointing at the right averages, such as (10 + 30) / 2 = 20 for Ada.
    auto average = [&](const CReportRow* row)
    { return model.m_GroupRows.at(row->m_Value.m_nResultRow)->m_Values[0]; };
    EXPECT_DOUBLE_EQ(20, average(female));
    EXPECT_DOUBLE_EQ(20, average(female->m_Children[0].get()));
    EXPECT_DOUBLE_EQ(7, average(male));
    // Columns from 1000 on are the columns of the results model. The root has no average, so its
    // cell stays empty.
    EXPECT_EQ("20.00", m_Grid.GetCellText(female, 1000, true));
    EXPECT_EQ("", m_Grid.GetCellText(m_Grid.m_Roots.front().get(), 1000, true));
    model.m_Definition.m_ShowGroupAverages = false;
    EXPECT_EQ("", m_Grid.GetCellText(female, 1000, true));
}

TEST(CompareUtf16, OrdersByCodeUnits)
{
    // U+FF21 is one unit above the surrogates; U+1F600 starts with 0xD83D.
    const wxString wide = wxString::FromUTF8("\xF0\x9F\x98\x80");
    // By code point the order would be the opposite, since 0x1F600 is larger than 0xFF21. By code
    // unit 0xD83D is compared with 0xFF21 and comes first.
    const wxString fullA = wxString::FromUTF8("\xEF\xBC\xA1");
    EXPECT_LT(CompareUtf16(wide, fullA), 0);
    EXPECT_GT(CompareUtf16("b", "a"), 0);
    EXPECT_LT(CompareUtf16("B", "a"), 0) << "case-sensitive";
    EXPECT_LT(CompareUtf16("a", "ab"), 0);
    EXPECT_EQ(0, CompareUtf16("ab", "ab"));
}

} // namespace

namespace
{

TEST_F(GridFixture, ChecksPropagateToDescendantsAndAncestors)
{
    AddTest(1, "a", 3, 1);
    AddTest(2, "b", 3, 1);
    AddTest(3, "c", 3, 2);
    AddTest(4, "d", 4, 2);
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    // Without this flag a toggle is not meant to reach other rows, so it has to be set before the
    // first one.
    m_Grid.m_bPropagateChecks = true;
    Build();
    // Root, Maze, Ada, d, Open field, Ada, c, Rex, a, b.
    CReportRow* openField = m_Grid.GetRowItem(4);
    ASSERT_EQ(RowKind::Protocol, openField->m_Value.m_Kind);
    EXPECT_FALSE(m_Grid.ToggleCheck(openField)) << "no chart outside results mode";
    for (int id : {1, 2, 3})
        EXPECT_EQ(1, FindTestRow(id)->m_nCheck) << id;
    EXPECT_EQ(0, FindTestRow(4)->m_nCheck);
    // Test 4 in the other protocol is still unchecked, which leaves the root partly checked.
    EXPECT_EQ(2, m_Grid.m_Roots.front()->m_nCheck);
    // Unchecking b makes Rex and Open field partial, while Ada's group beside it remains fully
    // checked.
    m_Grid.ToggleCheck(FindTestRow(2));
    CReportRow* rex = FindTestRow(2)->m_pParent;
    EXPECT_EQ(2, rex->m_nCheck);
    EXPECT_EQ(2, openField->m_nCheck);
    EXPECT_EQ(1, FindTestRow(3)->m_pParent->m_nCheck);
    EXPECT_EQ(",3,1,", m_Grid.GetCheckedTestIds());
}

TEST_F(GridFixture, PathTextIndentsEachLevel)
{
    AddTest(1, "a", 3, 1);
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    Build();
    // Root, Open field, Rex, a.
    EXPECT_EQ("Open field", m_Grid.GetItemPathText(1));
    // The root is left out, and each level below the protocol adds two spaces. A row number past
    // the end gives an empty text.
    EXPECT_EQ("Open field\r\n  Rex\r\n    a", m_Grid.GetItemPathText(3));
    EXPECT_EQ("", m_Grid.GetItemPathText(9));
}

// Results mode: checks, collapses and expands keep the chart's series in step.
TEST_F(GridFixture, ChartSeriesFollowChecksAndCollapses)
{
    for (int id : {1, 2})
        Analyse(AddTest(id, "t", 3, 1));
    tResultsModel model;
    model.m_IdProtocol = 3;
    model.m_Columns.resize(1);
    for (int id : {1, 2})
    {
        auto row = std::make_unique<CResultTest>(std::vector<double>{double(id)});
        row->m_Id = id;
        model.m_Rows.push_back(std::move(row));
    }
    CChartView chart;
    model.m_pChart = &chart;
    const wxString nowhere = "/nonexistent/folder/none.mvdb";
    // The grid stores the address of this text, not a copy, so the variable has to live as long as
    // the grid uses it.
    m_Grid.m_pStorePath = &nowhere;
    m_Grid.m_bResultsMode = true;
    m_Grid.m_pResults = &model;
    m_Grid.SetGroupBy("-1;1", kOrderByName);
    Build(3);
    CReportRow* rex = m_Grid.GetRowItem(1);
    ASSERT_EQ(RowKind::Animal, rex->m_Value.m_Kind);

    EXPECT_TRUE(m_Grid.ToggleCheck(FindTestRow(1)));
    EXPECT_TRUE(m_Exp.IsModified());
    EXPECT_EQ(1u, chart.m_Series.size());
    EXPECT_TRUE(chart.m_bLiveUpdate);
    m_Grid.ToggleCheck(FindTestRow(2));
    // The animal's own check adds a third series to those of its two tests.
    m_Grid.ToggleCheck(rex);
    EXPECT_EQ(3u, chart.m_Series.size()) << "two tests and their animal";

    // The call refreshes the displayed rows itself. Only the root and Rex remain, and of the three
    // series only the animal's.
    EXPECT_TRUE(m_Grid.CollapseRow(rex));
    EXPECT_EQ(1u, chart.m_Series.size()) << "the tests' series go with their rows";
    EXPECT_EQ(2u, m_Grid.m_DisplayedRows.size());
    EXPECT_TRUE(m_Grid.ExpandRow(rex));
    // The tests kept their checks while hidden, so their series return without another toggle.
    EXPECT_EQ(3u, chart.m_Series.size());
    EXPECT_EQ(4u, m_Grid.m_DisplayedRows.size());
    m_Grid.ToggleCheck(FindTestRow(1));
    EXPECT_EQ(2u, chart.m_Series.size());
    EXPECT_TRUE(chart.m_bLiveUpdate) << "never cleared";
}

} // namespace
