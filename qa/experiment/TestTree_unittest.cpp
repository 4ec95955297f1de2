/*
 * Checks how an experiment's tests are laid out as a tree, and how the view state of that tree is
 * turned into text and back. The base fixture opens a temporary experiment and fills its model in
 * memory; a test then sets grouping levels, fills a CTestTree and compares its dump as one string.
 * A dump line holds the item's text, its image number in brackets, its data, and a + when it is
 * expanded. The derived fixture puts a CWorkspaceTree over the same experiment, where one fill
 * hands its state to the next.
 */
#include "experiment/TestTree.h"

#include "experiment/Experiment.h"
#include "experiment/SettingsRows.h"
#include "experiment/TestTreeFill.h"
#include "experiment/TestTreeState.h"
#include "experiment/TestTreeWorkspace.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

// An opened experiment file whose model the tests build in memory: protocols, animals, fields
// with their choices, videos and tests.
class TestTreeTest : public testing::Test
{
protected:
    // The hooks go in once the file is open. They keep the history in m_history, so a test can
    // seed, inspect or clear what the experiment remembers.
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // An absent entry answers "_" rather than an empty text. The saved-state test relies on
        // this: with the map empty, reading falls through to the value in the file.
        m_experiment.m_Shell.m_ReadHistoryString = [this](const wxString& name)
        {
            auto it = m_history.find(name);
            return it == m_history.end() ? wxString("_") : it->second;
        };
        m_experiment.m_Shell.m_WriteHistoryString = [this](const wxString& name, const wxString& value)
        { m_history[name] = value; };
    }

    // The modified flag is cleared before closing, since the tests change the model without saving
    // it. One test has already closed the experiment itself by the time this runs, so Close must
    // bear a second call.
    void TearDown() override
    {
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }

    void AddProtocol(int id, const wxString& name)
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = id;
        protocol->m_Name = name;
        m_experiment.Protocols().Add(std::move(protocol));
    }

    // The pointer is moved into the list, so the result is taken from the back of it; this counts
    // on Add appending. The default protocol of -1 means none was given.
    CAnimal& AddAnimal(int id, const wxString& name, int idDefaultProtocol = -1)
    {
        auto animal = std::make_unique<CAnimal>();
        animal->m_Id = id;
        animal->m_Name = name;
        animal->m_IdDefaultProtocol = idDefaultProtocol;
        m_experiment.Animals().Add(std::move(animal));
        return *m_experiment.Animals().back();
    }

    // Choices in list order.
    CField& AddField(int id, int category, int type,
                     std::initializer_list<std::pair<int, const char*>> choices, int idProtocol = -1)
    {
        // Fields are named after their ids, so field 20 is "F20". The list order of the choices is
        // kept as passed, which matters to the sort test, where choice 31 stands before choice 30.
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Name = wxString::Format("F%d", id);
        field->m_Category = category;
        field->m_Type = type;
        field->m_IdProtocol = idProtocol;
        for (const auto& [idChoice, name] : choices)
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = idChoice;
            choice->m_Name = name;
            field->m_Choices.push_back(std::move(choice));
        }
        m_experiment.Fields().Add(std::move(field));
        return *m_experiment.Fields().back();
    }

    void SetAnimalChoice(int idAnimal, int idField, int idChoice)
    {
        m_experiment.FindAnimal(idAnimal)->SetFieldChoice(idField, idChoice);
    }

    // How far a test has come. The model has no such field: AddTest turns the value into a video,
    // an analysis date or an exclusion flag, and the fill works the image and the filter out of
    // those.
    enum State
    {
        Pending,
        Acquired,
        Analysed,
        Excluded
    };

    // Returns a reference into the model so that callers can go on to set field values or dates.
    // The images in the dumps follow the state: 2 for pending, 4 for acquired, 5 for analysed and
    // 9 for excluded.
    CInfosTest& AddTest(int id, const wxString& title, int idProtocol, int idAnimal, State state = Pending)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        test->m_Title = title;
        test->m_IdProtocol = idProtocol;
        test->m_IdAnimal = idAnimal;
        // The video's id and date both derive from the test's id, so acquired tests do not share a
        // video: test 13 gets video 1013 dated 1700000013.
        if (state == Acquired)
            test->m_Source = AddVideo(1000 + id, 1700000000 + id);
        if (state == Analysed)
            test->m_DateAnalyse = 1700000000;
        test->m_bExcluded = state == Excluded;
        // Bound before the move, because the pointer is empty afterwards while the object it
        // pointed to stays where it is.
        CInfosTest& added = *test;
        m_experiment.Tests().Put(id, std::move(test));
        return added;
    }

    // Hands the id back so that the call can be assigned straight to a test's m_Source.
    int AddVideo(int id, std::int64_t dateAcq)
    {
        auto video = std::make_unique<CVideoFile>();
        video->m_Id = id;
        video->m_DateAcq = dateAcq;
        video->m_File = "/nowhere/video.avi";
        m_experiment.Videos().Put(id, std::move(video));
        return id;
    }

    // Replaces the levels, outermost first. A level is a field id, or -1 for the animals
    // themselves. The entry's protocol of -1 makes it serve protocols without a list of their own,
    // as the workspace tests show for both Maze and Arena.
    void GroupBy(const std::vector<int>& levels)
    {
        // Drops the previous entry first, so that a loop over cases does not pile up several lists
        // for protocol -1.
        FreeProtocolIntLists(m_experiment.m_GroupByLists);
        auto entry = std::make_unique<CTabStructProt>();
        entry->m_IdProtocol = -1;
        entry->m_Items = levels;
        m_experiment.m_GroupByLists.push_back(std::move(entry));
    }

    // Fills a fresh tree, so no state passes from one call to the next. The collapsed text lists
    // node paths between bars, and the show flags say which test states are let in; index 2 stands
    // for analysed tests, as the first-fill test below shows.
    wxString FillDump(const wxString& collapsed = wxString(),
                      std::array<bool, 4> show = {true, true, true, true})
    {
        CTestTree tree;
        const ITestTree::Item root = tree.AddRoot("Tests", kTreeImgTestsGroup);
        // Kept aside because the dump alone does not show the count: it covers the tests put in
        // the tree, not the protocol, animal or choice nodes.
        m_inserted = FillTestTree(m_experiment, tree, root, collapsed, show);
        return tree.Dump();
    }

    testlib::UiRecorder m_ui;
    // Declared before the experiment, so it is destroyed after it. The name matters too: the
    // workspace root shows "mice".
    testlib::TempExperiment m_file{"mice.mvdb"};
    CExperiment m_experiment;
    std::map<wxString, wxString> m_history;
    int m_inserted = 0;
};

// Protocols are sorted by name, not by id or list order. Within Maze the sort ignores case, as
// "T-c" comes after "t-b"; a case-sensitive order would put it first. Open field has no tests and
// so no +, but keeps its node.
TEST_F(TestTreeTest, ProtocolsWithoutLevelsHoldTheirTestsAndStayWhenEmpty)
{
    AddProtocol(3, "Maze");
    AddProtocol(4, "Arena");
    AddProtocol(5, "Open field");
    AddAnimal(1, "M1");
    AddTest(10, "t-b", 3, 1, Analysed);
    AddTest(11, "t-a", 3, 1, Excluded);
    AddTest(12, "T-c", 3, 1);
    AddTest(13, "x", 4, 1, Acquired);

    EXPECT_EQ("Tests [7] 0\n"
              "  Arena [8] 4 +\n"
              "    x [4] 13\n"
              "  Maze [8] 3 +\n"
              "    t-a [9] 11\n"
              "    t-b [5] 10\n"
              "    T-c [2] 12\n"
              "  Open field [8] 5\n",
              FillDump());
    EXPECT_EQ(4, m_inserted);
}

// The animal field's choices follow the choice list, C3H before B6, while animals follow their
// names, so M1 with id 2 comes before M2 with id 1. Test 12 has no value for field 21 and goes
// under <Undefined>, whose data is the bare field id 21 instead of 21:30.
TEST_F(TestTreeTest, LevelsGroupByAnimalFieldsAnimalsAndTestFields)
{
    AddProtocol(3, "Maze");
    AddField(20, kFieldOfAnimals, kFieldChoice, {{7, "C3H"}, {8, "B6"}});
    AddField(21, kFieldOfTests, kFieldChoice, {{30, "day 1"}, {31, "day 2"}});
    AddAnimal(1, "M2", 3);
    AddAnimal(2, "M1", 3);
    // No test and its default arena elsewhere: left out.
    AddAnimal(3, "M3", 9);
    AddAnimal(4, "M4", 3);
    SetAnimalChoice(1, 20, 7);
    SetAnimalChoice(2, 20, 7);
    SetAnimalChoice(3, 20, 8);
    SetAnimalChoice(4, 20, 8);
    // Test 10 belongs to M2 and gets day 2, test 11 belongs to M1 and gets day 1, so the order of
    // the animals and that of the days pull opposite ways.
    SetFieldContentChoice(AddTest(10, "a", 3, 1).m_Fields, 21, 31, kFieldChoice);
    SetFieldContentChoice(AddTest(11, "b", 3, 2).m_Fields, 21, 30, kFieldChoice);
    AddTest(12, "c", 3, 2);

    struct Case
    {
        std::vector<int> levels;
        const char* collapsed;
        const char* dump;
    } cases[] = {
        // An animal without tests still shows under its choice; a test-field choice without
        // tests goes.
        {{20, -1, 21},
         "",
         "Tests [7] 0\n"
         "  Maze [8] 3 +\n"
         "    C3H [7] 20:7 +\n"
         "      M1 [1] 2 +\n"
         "        <Undefined> [7] 21 +\n"
         "          c [2] 12\n"
         "        day 1 [7] 21:30 +\n"
         "          b [2] 11\n"
         "      M2 [1] 1 +\n"
         "        day 2 [7] 21:31 +\n"
         "          a [2] 10\n"
         "    B6 [7] 20:8 +\n"
         "      M4 [1] 4\n"},
        // Paths name the nodes from the top of the group; the missing choice is u65535.
        {{-1, 21},
         "|p3a2u65535|p3a1|",
         "Tests [7] 0\n"
         "  Maze [8] 3 +\n"
         "    M1 [1] 2 +\n"
         "      <Undefined> [7] 21\n"
         "        c [2] 12\n"
         "      day 1 [7] 21:30 +\n"
         "        b [2] 11\n"
         "    M2 [1] 1\n"
         "      day 2 [7] 21:31 +\n"
         "        a [2] 10\n"
         "    M4 [1] 4\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.collapsed);
        GroupBy(c.levels);
        EXPECT_EQ(c.dump, FillDump(c.collapsed));
        // Still three in the second case: tests under a collapsed node are inserted all the same.
        // M4, an animal without tests, adds nothing to the count.
        EXPECT_EQ(3, m_inserted);
    }
}

// The animal is named "1st" on purpose of the order: a digit sorts before "<", so ordering by name
// alone would put it above <Undefined>. An animal id of -1 and an id that matches no animal end in
// the same node, whose data is -1.
TEST_F(TestTreeTest, TestsWithoutAnAnimalComeFirstUnderTheUndefinedAnimal)
{
    AddProtocol(3, "Maze");
    AddField(20, kFieldOfAnimals, kFieldChoice, {{7, "C3H"}});
    AddAnimal(1, "1st", 3);
    SetAnimalChoice(1, 20, 7);
    AddTest(10, "a", 3, 1);
    AddTest(11, "b", 3, -1);
    // Its animal is gone.
    AddTest(12, "c", 3, 99);
    struct Case
    {
        std::vector<int> levels;
        const char* dump;
    } cases[] = {
        {{-1},
         "Tests [7] 0\n"
         "  Maze [8] 3 +\n"
         "    <Undefined> [1] -1 +\n"
         "      b [2] 11\n"
         "      c [2] 12\n"
         "    1st [1] 1 +\n"
         "      a [2] 10\n"},
        // Under an animal field's no-value choice only.
        {{20, -1},
         "Tests [7] 0\n"
         "  Maze [8] 3 +\n"
         "    <Undefined> [7] 20 +\n"
         "      <Undefined> [1] -1 +\n"
         "        b [2] 11\n"
         "        c [2] 12\n"
         "    C3H [7] 20:7 +\n"
         "      1st [1] 1 +\n"
         "        a [2] 10\n"},
    };
    for (const Case& c : cases)
    {
        GroupBy(c.levels);
        EXPECT_EQ(c.dump, FillDump());
        EXPECT_EQ(3, m_inserted);
    }
}

// The flags let the analysed test b through and keep out the pending a and the excluded c. Day 1
// held only a, so its node goes as well, while day 2 stays for b although it lost c.
TEST_F(TestTreeTest, StateFilterRemovesTestsAndTheChoicesThatEmpty)
{
    AddProtocol(3, "Maze");
    AddField(21, kFieldOfTests, kFieldChoice, {{30, "day 1"}, {31, "day 2"}});
    AddAnimal(1, "M1");
    SetFieldContentChoice(AddTest(10, "a", 3, 1, Pending).m_Fields, 21, 30, kFieldChoice);
    SetFieldContentChoice(AddTest(11, "b", 3, 1, Analysed).m_Fields, 21, 31, kFieldChoice);
    SetFieldContentChoice(AddTest(12, "c", 3, 1, Excluded).m_Fields, 21, 31, kFieldChoice);
    GroupBy({21});

    EXPECT_EQ("Tests [7] 0\n"
              "  Maze [8] 3 +\n"
              "    day 2 [7] 21:31 +\n"
              "      b [5] 11\n",
              FillDump({}, {false, true, true, false}));
    EXPECT_EQ(1, m_inserted);
}

// Field 22 is numeric and has no choices to group by, and field 99 does not exist. Either way the
// test hangs directly from the protocol, even when both levels are useless.
TEST_F(TestTreeTest, LevelsThatCannotGroupAreSkippedWithoutANode)
{
    AddProtocol(3, "Maze");
    AddField(22, kFieldOfAnimals, kFieldNumeric, {});
    AddAnimal(1, "M1");
    AddTest(10, "a", 3, 1);
    for (const std::vector<int>& levels : {std::vector<int>{22}, std::vector<int>{22, 99}})
    {
        GroupBy(levels);
        EXPECT_EQ("Tests [7] 0\n"
                  "  Maze [8] 3 +\n"
                  "    a [2] 10\n",
                  FillDump());
    }
}

// Ids beyond 16 bits must survive in the node data, in the collapsed paths and in the saved
// positions. The arithmetic behind the figures: 40000 x 65536 is 2621440000, above the largest
// 32-bit signed value, and 70000 - 65536 is 4464.
TEST_F(TestTreeTest, LargeFieldAndChoiceIdsKeepTheirNodesApart)
{
    AddProtocol(3, "Maze");
    // Packed as field x 65536 + choice, field 40000 would turn negative and choice 70000 would
    // land on choice 4464.
    AddField(40000, kFieldOfTests, kFieldChoice, {{4464, "low"}, {70000, "high"}});
    AddAnimal(1, "M1");
    SetFieldContentChoice(AddTest(10, "a", 3, 1).m_Fields, 40000, 70000, kFieldChoice);
    SetFieldContentChoice(AddTest(11, "b", 3, 1).m_Fields, 40000, 4464, kFieldChoice);
    GroupBy({40000});

    // Only the path of choice 4464 is given as collapsed. If 70000 were cut to 16 bits, the same
    // path would match "high" and its + would be missing.
    EXPECT_EQ("Tests [7] 0\n"
              "  Maze [8] 3 +\n"
              "    low [7] 40000:4464\n"
              "      b [2] 11\n"
              "    high [7] 40000:70000 +\n"
              "      a [2] 10\n",
              FillDump("|p3u4464|"));

    CTestTree tree;
    CWorkspaceTree workspace(tree, m_experiment);
    workspace.Fill(false, {});
    // Grouping has a single level, so the parent of a test is its choice node.
    const ITestTree::Item high = tree.GetItemParent(workspace.FindTestItem(10));
    const tTreePosition position = workspace.GetItemPosition(high);
    EXPECT_EQ(kItemChoice, position.m_Kind);
    EXPECT_EQ(40000, position.m_Id);
    EXPECT_EQ(70000, position.m_SubId);
    EXPECT_EQ(high, workspace.FindItemByPosition(position));
    // Through the stored text as well.
    tWorkspaceTreeState state;
    state.m_FirstVisible = position;
    EXPECT_EQ(high, workspace.FindItemByPosition(ParseTreeState(FormatTreeState(state)).m_FirstVisible));
}

// The choices are listed as 31 then 30, so a sort by choice id and a sort by list position give
// different results. Test 13, titled "A", has neither a value nor a date and shows where such
// tests end up in each order.
TEST_F(TestTreeTest, SortFieldOrdersTests)
{
    AddProtocol(3, "Maze");
    AddField(21, kFieldOfTests, kFieldChoice, {{31, "second"}, {30, "first"}});
    AddField(23, kFieldOfAnimals, kFieldChoice, {{40, "x"}});
    AddAnimal(1, "M1");
    SetFieldContentChoice(AddTest(10, "b", 3, 1).m_Fields, 21, 30, kFieldChoice);
    SetFieldContentChoice(AddTest(11, "a", 3, 1).m_Fields, 21, 31, kFieldChoice);
    AddTest(12, "c", 3, 1).m_ForecastDateAcq = 1600000000;
    AddTest(13, "A", 3, 1);
    SetFieldContentChoice(AddTest(14, "d", 3, 1).m_Fields, 21, 30, kFieldChoice);
    // Its video's date wins over its planned one.
    CInfosTest& dated = AddTest(15, "e", 3, 1);
    // The planned date is the earliest of all. If it were used, e would come before c, which is
    // planned for 1600000000; with the video's 1650000000 it comes after.
    dated.m_ForecastDateAcq = 1500000000;
    dated.m_Source = AddVideo(5, 1650000000);

    // Joins the titles of the first protocol's children. No levels are set in this test, so those
    // children are the tests themselves.
    const auto order = [this]
    {
        wxString titles;
        CTestTree tree;
        FillTestTree(m_experiment, tree, tree.AddRoot("Tests", kTreeImgTestsGroup), {},
                     {true, true, true, true});
        const ITestTree::Item protocol = tree.GetFirstChild(tree.GetRootItem());
        for (ITestTree::Item t = tree.GetFirstChild(protocol); t; t = tree.GetNextSibling(t))
            titles += tree.GetItemText(t) + " ";
        return titles;
    };
    // An order field of 0 or more is a field id; the negative values pick the built-in orders.
    // With field 21, a holds "second" and leads because that choice is listed first; b and d share
    // "first" and fall back to their titles.
    struct Case
    {
        int orderField;
        const char* titles;
    } cases[] = {
        // The choice list's order; tests without a value last, by title.
        {21, "a b d A c e "},
        // Undated tests after every dated one, by title.
        {-2, "c e A a b d "},
        // The tree's own order of texts.
        {-1, "A a b c d e "},
        // An animal field sorts by title.
        {23, "A a b c d e "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.orderField);
        m_experiment.m_nOrderField = c.orderField;
        EXPECT_EQ(c.titles, order());
    }
    m_experiment.m_nOrderField = 21;
    // An id without a test compares as smaller, and swapping the arguments flips the sign. A sort
    // needs both answers to agree, or its order would be undefined.
    EXPECT_EQ(-1, CompareTestsById(m_experiment, 99, 10));
    EXPECT_EQ(1, CompareTestsById(m_experiment, 10, 99));
}

// Unlike the titles in the tree, this order heeds case: "B" (6) comes before "a" (7). The two
// animals called "b" keep their list order, 5 before 8, which takes a stable sort. Asking for
// protocol 3 drops animal 6, whose default protocol is 4.
TEST_F(TestTreeTest, AnimalsInNameOrderKeepEqualNamesInListOrder)
{
    AddAnimal(5, "b", 3);
    AddAnimal(6, "B", 4);
    AddAnimal(7, "a", 3);
    AddAnimal(8, "b", 3);
    const auto ids = [this](int idProtocol)
    {
        std::vector<int> out;
        for (const CAnimal* animal : GetAnimalsInNameOrder(m_experiment, idProtocol))
            out.push_back(animal->m_Id);
        return out;
    };
    EXPECT_EQ((std::vector<int>{6, 7, 5, 8}), ids(-1));
    EXPECT_EQ((std::vector<int>{7, 5, 8}), ids(3));
}

// A text holds the version, the show flags, the group flags, the first visible position, the
// selected one, the collapsed paths and then the ancestors of both positions, each list led by its
// count. The versions differ in which of these are there, so the same place in two texts can mean
// different things.
TEST(TestTreeState, ReadsEveryVersionAndFallsBackOnShortTexts)
{
    struct Case
    {
        const char* text;
        std::array<bool, 4> show;
        // The text stores these the other way round, 1 for collapsed. In the first case 0;0;1;0
        // reads as root, protocols and tests expanded and animals collapsed.
        std::array<bool, 4> expanded; // root, protocols, animals, tests
        int firstKind, firstId, firstSub;
        const char* collapsed;
        // Ancestors of the first visible item only. In the second case the tail 2;3;0;1;9 gives it
        // two, 3 and 0, and then one, 9, to the selection.
        std::vector<int> ancestors;
    } cases[] = {
        {"4;1;1;0;1;0;0;1;0;3;-1;-1;0;6;12;-1;0;|p3|;0;0",
         {true, true, false, true},
         {true, true, false, true},
         3,
         -1,
         -1,
         "|p3|",
         {}},
        {"4;1;1;1;1;1;1;0;1;7;21;30;0;0;-1;-1;0;|p3|p3u30|;2;3;0;1;9",
         {true, true, true, true},
         {false, false, true, false},
         7,
         21,
         30,
         "|p3|p3u30|",
         {3, 0}},
        // Before version 4 there is no animals field: the group stays collapsed.
        {"3;1;0;1;1;0;1;0;10;5;-1;0;0;-1;-1;0;;0;0",
         {true, false, true, true},
         {true, false, false, true},
         10,
         5,
         -1,
         "",
         {}},
        // Before version 3 no ancestors follow.
        {"2;1;1;1;0;1;0;0;4;3;-1;0;4;3;-1;0;|p3|",
         {true, true, true, false},
         {false, true, false, true},
         4,
         3,
         -1,
         "|p3|",
         {}},
        // Version 0 has no show flags.
        {"0;1;0;1;9;-1;-1;0;0;-1;-1;0;",
         {true, true, true, true},
         {false, true, false, false},
         9,
         -1,
         -1,
         "",
         {}},
        // Short texts: the default expansion, the show flags as read (an empty one reads false).
        {"4;0;1;1;0", {false, true, true, false}, {true, true, false, true}, 0, -1, -1, "", {}},
        {"4;1;;0;0;1", {true, false, true, true}, {true, true, false, true}, 0, -1, -1, "", {}},
        {"4;1;1;1;1;0;0;0;0;6;12;-1", {true, true, true, true}, {true, true, false, true}, 0, -1, -1, "", {}},
        // A missing or negative ancestor count is malformed.
        {"4;1;1;1;1;1;1;1;1;6;12;-1;0;0;-1;-1;0;|p3|",
         {true, true, true, true},
         {true, true, false, true},
         0,
         -1,
         -1,
         "",
         {}},
        {"4;1;1;1;1;1;1;1;1;6;12;-1;0;0;-1;-1;0;|p3|;-1;0",
         {true, true, true, true},
         {true, true, false, true},
         0,
         -1,
         -1,
         "",
         {}},
        {"4;1;1;1;1;1;1;1;1;6;12;-1;0;0;-1;-1;0;|p3|;3;1;2",
         {true, true, true, true},
         {true, true, false, true},
         0,
         -1,
         -1,
         "",
         {}},
        {"", {true, true, true, true}, {true, true, false, true}, 0, -1, -1, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A text that breaks off later loses what was already read after the show flags.
        // "4;1;1;1;1;0;0;0;0;6;12;-1" marks all four groups as expanded and names a first visible
        // item, yet the result has the animals collapsed and no item.
        const tWorkspaceTreeState state = ParseTreeState(c.text);
        EXPECT_EQ(c.show, state.m_Show);
        EXPECT_EQ(c.expanded, (std::array<bool, 4>{state.m_bRootExpanded, state.m_bProtocolsExpanded,
                                                   state.m_bAnimalsExpanded, state.m_bTestsExpanded}));
        EXPECT_EQ(c.firstKind, state.m_FirstVisible.m_Kind);
        EXPECT_EQ(c.firstId, state.m_FirstVisible.m_Id);
        EXPECT_EQ(c.firstSub, state.m_FirstVisible.m_SubId);
        EXPECT_EQ(c.ancestors, state.m_FirstVisible.m_Ancestors);
        EXPECT_EQ(c.collapsed, state.m_strCollapsed);
        // The selection is never restored.
        EXPECT_EQ(kItemNone, state.m_Selected.m_Kind);
    }
}

// Guards the stored layout itself, since texts saved earlier must stay readable; a round trip
// alone would not notice a field moved in both the writer and the reader.
TEST(TestTreeState, WritesVersionFourFieldByField)
{
    tWorkspaceTreeState state;
    state.m_Show = {false, true, false, true};
    state.m_bRootExpanded = true;
    state.m_bProtocolsExpanded = false;
    state.m_bAnimalsExpanded = true;
    state.m_bTestsExpanded = false;
    // Written as 7;21;65535;0, with the ancestors left to the end of the text as 3;3;0;0: the
    // count, then the ids.
    state.m_FirstVisible = {kItemChoice, 21, 65535, {3, 0, 0}};
    state.m_Selected = {kItemTestAnimal, 4, -1, {70000, 3}};
    state.m_strCollapsed = "|p3|p3a4|";
    const wxString text = FormatTreeState(state);
    // The group flags come out inverted: expanded, collapsed, expanded, collapsed is written
    // 0;1;0;1. The selection is written in full, 5;4;-1 with ancestors 70000 and 3, although
    // reading ignores it.
    EXPECT_EQ("4;0;1;0;1;0;1;0;1;7;21;65535;0;5;4;-1;0;|p3|p3a4|;3;3;0;0;2;70000;3", text);

    const tWorkspaceTreeState read = ParseTreeState(text);
    EXPECT_EQ(state.m_Show, read.m_Show);
    EXPECT_TRUE(read.m_bRootExpanded);
    EXPECT_FALSE(read.m_bProtocolsExpanded);
    EXPECT_TRUE(read.m_bAnimalsExpanded);
    EXPECT_FALSE(read.m_bTestsExpanded);
    EXPECT_EQ(kItemChoice, read.m_FirstVisible.m_Kind);
    EXPECT_EQ(21, read.m_FirstVisible.m_Id);
    EXPECT_EQ(65535, read.m_FirstVisible.m_SubId);
    EXPECT_EQ((std::vector<int>{3, 0, 0}), read.m_FirstVisible.m_Ancestors);
    EXPECT_EQ("|p3|p3a4|", read.m_strCollapsed);
    EXPECT_EQ(kItemNone, read.m_Selected.m_Kind);
}

// Adds a small model grouped by animal and then by day. Maze holds M1 with day 2 and test 11, and
// M2 with day 1 and test 10; Arena holds M1 with test 12, which has no day. M1 therefore has a
// node in both protocols.
class WorkspaceTreeTest : public TestTreeTest
{
protected:
    // The base must run first, as the model can only be added to an opened experiment.
    void SetUp() override
    {
        TestTreeTest::SetUp();
        AddProtocol(3, "Maze");
        AddProtocol(4, "Arena");
        AddField(21, kFieldOfTests, kFieldChoice, {{30, "day 1"}, {31, "day 2"}});
        AddAnimal(1, "M2");
        AddAnimal(2, "M1");
        SetFieldContentChoice(AddTest(10, "a", 3, 1, Analysed).m_Fields, 21, 30, kFieldChoice);
        SetFieldContentChoice(AddTest(11, "b", 3, 2).m_Fields, 21, 31, kFieldChoice);
        AddTest(12, "c", 4, 2, Excluded);
        GroupBy({-1, 21});
    }

    // Looks the item up afresh by test id. Tests use this after a fill instead of keeping handles
    // from the tree as it was before.
    ITestTree::Item TestItem(int id) const { return m_workspace.FindTestItem(id); }

    CTestTree m_tree;
    // Must follow m_tree, which it is built on; members are initialised in the order they are
    // declared.
    CWorkspaceTree m_workspace{m_tree, m_experiment};
};

// The third show flag is 0, which hides the analysed test 10 and with it M2 under Maze. The path
// p3 collapses Maze in the tests group only. Under Protocols the list order holds, Maze before
// Arena, while the tests group sorts by name.
TEST_F(WorkspaceTreeTest, FirstFillAppliesTheSavedState)
{
    const wxString saved = "4;1;1;0;1;0;0;1;0;3;-1;-1;0;6;12;-1;0;|p3|;0;0";
    m_workspace.Fill(false, [&] { return saved; });
    EXPECT_EQ("mice [0] 0 + *\n"
              "  Protocols [6] 0 +\n"
              "    Maze [8] 3\n"
              "    Arena [8] 4\n"
              "  Animals [6] 0\n"
              "    M1 [1] 2\n"
              "    M2 [1] 1\n"
              "  Tests [7] 0 +\n"
              "    Arena [8] 4 +\n"
              "      M1 [1] 2 +\n"
              "        <Undefined> [7] 21 +\n"
              "          c [9] 12\n"
              "    Maze [8] 3\n"
              "      M1 [1] 2 +\n"
              "        day 2 [7] 21:31 +\n"
              "          b [2] 11\n",
              m_tree.Dump());
    // The saved first visible item is 3;-1;-1, the tests group.
    EXPECT_EQ(m_workspace.GetTestsGroup(), m_tree.GetFirstVisibleItem());
    // The saved selection (test 12) is not restored.
    EXPECT_EQ(m_tree.GetRootItem(), m_tree.GetSelection());
}

// A position has to lead back to the same node after a refill. Protocols, tests and the fixed
// groups are found by kind and id alone; animal and choice nodes can occur several times and carry
// their ancestors too.
TEST_F(WorkspaceTreeTest, KindsAndPositionsOfEveryItem)
{
    m_workspace.Fill(false, {});
    // Climbs from test 11 through its choice and animal to the protocol, the reverse of the levels
    // {-1, 21}.
    const ITestTree::Item day2 = m_tree.GetItemParent(TestItem(11));
    const ITestTree::Item testAnimal = m_tree.GetItemParent(day2);
    const ITestTree::Item testProtocol = m_tree.GetItemParent(testAnimal);
    // Ancestors run from the parent up to the root, with 0 for the tests group and the root: the
    // day 2 node has {2, 3, 0, 0} for animal 2, protocol 3 and those two. A protocol inside the
    // tests group has the kind kItemProtocol but a position of kItemTestProtocol, which tells it
    // from its namesake under Protocols.
    struct Case
    {
        ITestTree::Item item;
        int kind;
        tTreePosition position;
    } cases[] = {
        {m_tree.GetRootItem(), kItemRoot, {kItemRoot, -1, -1, {}}},
        {m_workspace.GetProtocolsGroup(), kItemProtocolsGroup, {kItemProtocolsGroup, -1, -1, {}}},
        {m_tree.GetFirstChild(m_workspace.GetProtocolsGroup()), kItemProtocol, {kItemProtocol, 3, -1, {}}},
        {m_workspace.GetAnimalsGroup(), kItemAnimalsGroup, {kItemAnimalsGroup, -1, -1, {}}},
        {m_tree.GetFirstChild(m_workspace.GetAnimalsGroup()), kItemAnimal, {kItemAnimal, 2, -1, {}}},
        {m_workspace.GetTestsGroup(), kItemTestsGroup, {kItemTestsGroup, -1, -1, {}}},
        {testProtocol, kItemProtocol, {kItemTestProtocol, 3, -1, {}}},
        {testAnimal, kItemTestAnimal, {kItemTestAnimal, 2, -1, {3, 0, 0}}},
        {day2, kItemChoice, {kItemChoice, 21, 31, {2, 3, 0, 0}}},
        {TestItem(11), kItemTest, {kItemTest, 11, -1, {}}},
        {0, kItemNone, {kItemNone, -1, -1, {}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.kind, m_workspace.GetItemKind(c.item));
        const tTreePosition position = m_workspace.GetItemPosition(c.item);
        EXPECT_EQ(c.position.m_Kind, position.m_Kind);
        EXPECT_EQ(c.position.m_Id, position.m_Id);
        EXPECT_EQ(c.position.m_SubId, position.m_SubId);
        EXPECT_EQ(c.position.m_Ancestors, position.m_Ancestors);
        // The empty item has a position too, but there is no node to find for it.
        if (c.item)
        {
            EXPECT_EQ(c.item, m_workspace.FindItemByPosition(position));
        }
    }
    // An animal node under another protocol is not the one of those ancestors.
    tTreePosition elsewhere = m_workspace.GetItemPosition(testAnimal);
    // Protocol 4 also has a node for animal 2, through test 12, so only the ancestors can tell the
    // two apart.
    elsewhere.m_Ancestors[0] = 4;
    EXPECT_NE(testAnimal, m_workspace.FindItemByPosition(elsewhere));
    // A place gone is not found.
    EXPECT_EQ(0u, m_workspace.FindItemByPosition({kItemTest, 99, -1, {}}));
}

// An ordinary refill carries the user's view over to the new nodes. A regroup drops the collapsed
// paths, which name nodes of the old levels, but leaves the Protocols group as it was.
TEST_F(WorkspaceTreeTest, RefillKeepsTheLiveStateAndRegroupExpandsEverything)
{
    m_workspace.Fill(false, {});
    const ITestTree::Item maze =
        m_tree.GetItemParent(m_tree.GetItemParent(m_tree.GetItemParent(TestItem(11))));
    const ITestTree::Item m2 = m_tree.GetItemParent(m_tree.GetItemParent(TestItem(10)));
    m_tree.Expand(m2, false);
    m_tree.Expand(m_workspace.GetProtocolsGroup(), false);
    m_tree.SelectItem(TestItem(10));
    m_tree.SetFirstVisibleItem(maze);
    // In the captured text 0;1;1;0 says that Protocols and Animals are collapsed; the latter was
    // never expanded here. Next come 8;3 for Maze within the tests group, 6;10 for the selected
    // test and the path of M2.
    EXPECT_EQ("4;1;1;1;1;0;1;1;0;8;3;-1;0;6;10;-1;0;|p3a1|;0;0", m_workspace.CaptureStateText());

    // A new test: the refill keeps the collapsed node, the scroll place and the selection.
    AddTest(13, "d", 3, 1);
    m_workspace.Fill(false, {});
    EXPECT_FALSE(m_tree.IsExpanded(m_tree.GetItemParent(m_tree.GetItemParent(TestItem(10)))));
    EXPECT_FALSE(m_tree.IsExpanded(m_workspace.GetProtocolsGroup()));
    EXPECT_EQ(TestItem(10), m_tree.GetSelection());
    EXPECT_EQ(kItemTestProtocol, m_workspace.GetItemPosition(m_tree.GetFirstVisibleItem()).m_Kind);

    // A regroup: the test scrolled to is replaced by the tests group, every node comes back.
    m_tree.SetFirstVisibleItem(TestItem(13));
    m_workspace.Fill(true, {});
    EXPECT_TRUE(m_tree.IsExpanded(m_tree.GetItemParent(m_tree.GetItemParent(TestItem(10)))));
    EXPECT_FALSE(m_tree.IsExpanded(m_workspace.GetProtocolsGroup()));
    EXPECT_EQ(m_workspace.GetTestsGroup(), m_tree.GetFirstVisibleItem());
    // The selected test 10 still exists, but a regroup puts the selection back on the root.
    EXPECT_EQ(m_tree.GetRootItem(), m_tree.GetSelection());
}

// Marking has to undo the previous mark as well: moving from test 10 to 12 must give 10 its plain
// image and weight back. The marked image depends on the test's state, here the analysed one plus
// 8 and a separate one for excluded tests.
TEST_F(WorkspaceTreeTest, CurrentTestIsBoldWithItsMarkedImage)
{
    m_workspace.Fill(false, {});
    m_experiment.m_CurrentTest.m_Id = 10;
    m_workspace.UpdateCurrentTestItem(true);
    EXPECT_TRUE(m_tree.IsBold(TestItem(10)));
    EXPECT_EQ(kTreeImgAnalysed + 8, m_tree.GetItemImage(TestItem(10)));
    // Passing true also brings the item into view.
    EXPECT_EQ(TestItem(10), m_tree.GetLastEnsuredVisible());

    m_experiment.m_CurrentTest.m_Id = 12;
    m_workspace.UpdateCurrentTestItem(false);
    EXPECT_FALSE(m_tree.IsBold(TestItem(10)));
    EXPECT_EQ(kTreeImgAnalysed, m_tree.GetItemImage(TestItem(10)));
    EXPECT_TRUE(m_tree.IsBold(TestItem(12)));
    EXPECT_EQ(kTreeImgCurrentExcluded, m_tree.GetItemImage(TestItem(12)));

    // A refill marks it again.
    m_workspace.Fill(false, {});
    EXPECT_TRUE(m_tree.IsBold(TestItem(12)));
    EXPECT_EQ(TestItem(12), m_workspace.GetCurrentTestItem());

    // An id of -1 leaves no current test, so the last mark is only taken off.
    m_experiment.m_CurrentTest.m_Id = -1;
    m_workspace.UpdateCurrentTestItem(false);
    EXPECT_FALSE(m_tree.IsBold(TestItem(12)));
    EXPECT_EQ(kTreeImgExcluded, m_tree.GetItemImage(TestItem(12)));
}

// CollapseTests is not a weaker CollapseAll: it opens the upper nodes again and closes just the
// innermost level, the one that holds the tests. That is why M1 and M2 are expanded after it, but
// not the days.
TEST_F(WorkspaceTreeTest, ExpandAndCollapseCommandsOverTheTestsGroup)
{
    m_workspace.Fill(false, {});
    const auto expandedTexts = [this]
    {
        wxString texts;
        // Goes down into collapsed nodes too, so an expanded node under a collapsed one would
        // still be listed. It is a std::function because the lambda calls itself by name.
        std::function<void(ITestTree::Item)> walk = [&](ITestTree::Item node)
        {
            for (ITestTree::Item c = m_tree.GetFirstChild(node); c; c = m_tree.GetNextSibling(c))
            {
                if (m_tree.IsExpanded(c))
                    texts += m_tree.GetItemText(c) + ",";
                walk(c);
            }
        };
        walk(m_workspace.GetTestsGroup());
        return texts;
    };
    EXPECT_TRUE(m_workspace.HasGroupingLevels());
    m_workspace.CollapseAll();
    EXPECT_EQ("", expandedTexts());
    m_workspace.CollapseTests();
    EXPECT_EQ("Arena,M1,Maze,M1,M2,", expandedTexts());
    m_workspace.ExpandAll();
    EXPECT_EQ("Arena,M1,<Undefined>,Maze,M1,day 2,M2,day 1,", expandedTexts());
    // The levels are read from the experiment and not from the tree, so the answer changes without
    // a refill.
    FreeProtocolIntLists(m_experiment.m_GroupByLists);
    EXPECT_FALSE(m_workspace.HasGroupingLevels());
}

// While loading, the root names the file being opened; after closing it says there is none.
// Neither case leaves a tests group, so its item is 0.
TEST_F(WorkspaceTreeTest, WithoutALoadedExperimentOnlyTheLoneRootShows)
{
    m_experiment.Document().SetLoadingFlag(true);
    m_workspace.Fill(false, {});
    EXPECT_EQ("Opening 'mice'... [0] 0 *\n", m_tree.Dump());
    m_experiment.Document().SetLoadingFlag(false);
    m_experiment.Document().SetModifiedFlag(false);
    m_experiment.Close(true);
    m_workspace.Fill(false, {});
    EXPECT_EQ("No experiment [0] 0 *\n", m_tree.Dump());
    EXPECT_EQ(0u, m_workspace.GetTestsGroup());
}

// Reading prefers the history, except in a new experiment. Writing goes to the history and, only
// when the experiment is already modified, to the file as well. Clearing the map between steps
// shows which of the two holds a text.
TEST_F(TestTreeTest, SavedStateTextComesFromTheHistoryBeforeTheFile)
{
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, kTreeStateName, "from file"));
    }
    EXPECT_EQ("from file", ReadTreeStateText(m_experiment));
    m_history[kTreeStateName] = "from history";
    EXPECT_EQ("from history", ReadTreeStateText(m_experiment));
    // A new experiment has no history of its own yet.
    m_experiment.Document().SetNewFlag(true);
    EXPECT_EQ("from file", ReadTreeStateText(m_experiment));
    m_experiment.Document().SetNewFlag(false);

    // An unmodified working copy is not written for a view state; the history always is.
    m_experiment.Document().SetModifiedFlag(false);
    WriteTreeStateText(m_experiment, "second");
    EXPECT_EQ("second", m_history[kTreeStateName]);
    m_history.clear();
    // "second" went to the history alone, so with that cleared the file still gives its old text.
    EXPECT_EQ("from file", ReadTreeStateText(m_experiment));
    m_experiment.Document().SetModifiedFlag(true);
    WriteTreeStateText(m_experiment, "third");
    m_history.clear();
    EXPECT_EQ("third", ReadTreeStateText(m_experiment));
}

} // namespace
