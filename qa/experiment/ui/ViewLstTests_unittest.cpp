/*
 * Drives the tests list page in a real frame over a small experiment file and checks both what the
 * page shows and what it leaves in the database. The fixture fills the file with SQL, opens it,
 * and replaces the shell's history and message calls with members that the tests can read. A test
 * then usually calls Load, picks rows with Select, runs a page command, and compares the recorded
 * message boxes, the tests in memory and the rows that Stored reads back. Answers and save paths
 * must be queued before the command that asks for them. List refreshes after a status toggle are
 * waited for by pumping events.
 */
#include "experiment/ui/ViewLstTests.h"

#include "ExperimentFileTest.h"

#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"
#include "platform/WorkbookReader.h"
#include "platform/ui/MenuIds.h"
#include "reports/ui/ReportGridCtrl.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/file.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <chrono>
#include <map>

using namespace std::chrono_literals;

namespace
{

// One protocol, two animals and four tests: 10 pending, 11 analysed, 12 excluded, 13 pending;
// a list field 7 of the tests; cached results of tests 11 and 12.
class TestsListPage : public testing::Test
{
protected:
    // The order matters: the rows go into the file before Open reads it, and the shell hooks are
    // in place before the page is built on the experiment. Tests 10 and 13 have neither an
    // analysis date nor a status, 11 has the date and 12 has status 1, which gives the pending,
    // analysed and excluded cases. Clearing m_ui last keeps boxes recorded during setup out of the
    // tests' counts.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        RunSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name) values (3, 'Maze')",
             "insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Tom')",
             "insert into Fields(Id, Name, Category, Type) values (7, 'Dose', 1, 2)",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (10, 'Rex day 1', 1, 3)",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse) values (11, 'Rex day 2', 1, 3, "
             "1700000000)",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, Status) values (12, 'Tom day 1', 2, 3, 1)",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (13, 'Tom day 2', 2, 3)",
             "insert into ReportsData(IdReport, IdTest) values (1, 11), (1, 12), (2, 11)"});
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // A name that was never written reads as "_", the value the page takes as "nothing in the
        // history". An empty string stored by a test is therefore a different case from no entry.
        m_experiment.m_Shell.m_ReadHistoryString = [this](const wxString& name)
        {
            const auto it = m_history.find(name);
            return it == m_history.end() ? wxString("_") : it->second;
        };
        m_experiment.m_Shell.m_WriteHistoryString = [this](const wxString& name, const wxString& value)
        { m_history[name] = value; };
        m_experiment.m_Shell.m_SendMessage = [this](int message, std::intptr_t w, std::intptr_t l) {
            m_messages.push_back({message, w, l});
        };
        m_frame = new wxFrame(nullptr, wxID_ANY, "tests", wxDefaultPosition, wxSize(900, 400));
        m_page = new CViewLstTests(m_frame, wxID_ANY, m_experiment);
        m_frame->Show();
        m_ui.Clear();
    }
    // The frame goes first, because its page works on m_experiment until it is destroyed. The
    // modified flag is dropped before closing, so edits made by a test don't count as unsaved
    // work. The language is global and is put back to 1033 for the tests that follow.
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        // The condition never holds, so this just runs the event loop for 10 ms and lets pending
        // events be handled while the experiment is still open.
        testlib::PumpUntil([] { return false; }, 10ms);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // State first, rows second: the status flags decide which rows the refresh puts in the grid.
    void Load()
    {
        m_page->LoadListState();
        m_page->RefreshList(false, true);
    }
    // Selects the rows of these tests only.
    void Select(std::initializer_list<int> ids)
    {
        CReportGridCtrl* grid = m_page->GetGrid();
        const CReportGridModel& model = grid->GetModel();
        for (long item = 0; item < grid->GetItemCount(); ++item)
        {
            // Group rows have no test and give null here; they are deselected like the rows of
            // tests that weren't asked for. An empty id list therefore clears the whole selection.
            const CInfosTest* test = model.GetRowTest(model.GetRowItem(int(item)));
            const bool selected = test && std::find(ids.begin(), ids.end(), test->m_Id) != ids.end();
            grid->SetItemState(item, selected ? CReportList::STATE_SELECTED : 0, CReportList::STATE_SELECTED);
        }
    }
    // Reads through a connection of its own, so it sees what has been committed to the working
    // copy and not what the page holds in memory. The query must name its column v. Values are
    // joined with a ";" after each one, so two rows 11 and 13 give "11;13;" and no rows give an
    // empty string. A failed open gives "?", which matches no expected text.
    wxString Stored(const char* sql)
    {
        SQLite::Database db;
        if (db.OpenReadOnly(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return "?";
        SQLite::TablePtr rows = db.Query(sql);
        wxString text;
        for (bool row = rows.MoveFirst(); row; row = rows->MoveNext())
            text << rows->GetString("v") << ";";
        return text;
    }
    // The name and value are pasted between quotes into the statement, so neither may contain an
    // apostrophe.
    void SetInfo(const char* name, const char* value)
    {
        RunSql(m_experiment.GetWorkingPath(),
               {wxString::Format("insert into Infos(Name, Value) values ('%s', '%s')", name, value)
                    .utf8_str()
                    .data()});
    }

    struct tMessage
    {
        int message;
        std::intptr_t w, l;
    };
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"tests.mvdb"};
    // Declared after m_file and so destroyed before it, while the temporary experiment still
    // exists.
    CExperiment m_experiment;
    std::map<wxString, wxString> m_history;
    std::vector<tMessage> m_messages;
    // The frame owns the page as its child window: destroying the frame destroys m_page too, so
    // the page is never deleted separately.
    wxFrame* m_frame = nullptr;
    CViewLstTests* m_page = nullptr;
};

// The table fixes how damaged or short values are read. Two fields ("1;0") are ignored altogether,
// while three ("0;1;0") are applied and the fourth flag stays on. A field that isn't a number, the
// "x" of "x;0;1;", leaves its flag on. Orders -2 and 7 are accepted; -5, 9 and "abc" become -1.
TEST_F(TestsListPage, StoredStatusFlagsAndOrderAreReadByTheirRules)
{
    struct Case
    {
        const char* view;
        const char* order;
        std::array<bool, 4> flags;
        int expectedOrder;
    };
    const Case cases[] = {
        {"", "", {true, true, true, true}, -1},
        {"1;0", "-2", {true, true, true, true}, -2},
        {"0;1;0", "-5", {false, true, false, true}, -1},
        {"1;1;1;0", "7", {true, true, true, false}, 7},
        {"0;0;0;0", "9", {false, false, false, false}, -1},
        {"x;0;1;", "abc", {true, false, true, true}, -1},
    };
    for (const Case& c : cases)
    {
        m_history["ViewListeTests"] = c.view;
        m_history["OrderListeTests"] = c.order;
        // Fields that are skipped leave a flag on, so the flags start from all on in each case;
        // otherwise a false left by the case before could pass for a result. The order isn't
        // reset: the case with 9 follows the one that set 7 and still expects -1, which shows that
        // a bad value replaces the old order.
        m_page->GetGrid()->GetModel().m_ShowStatus = {true, true, true, true};
        m_page->LoadListState();
        EXPECT_EQ(m_page->GetStatusFlags(), c.flags) << c.view;
        EXPECT_EQ(m_page->GetOrder(), c.expectedOrder) << c.order;
        // Neither the history nor Infos holds a grouping here, so this is the value the page falls
        // back to.
        EXPECT_EQ(m_page->GetGroupBy(), "Wks");
    }
}

// Infos holds "1;1;1;0" throughout and only the history and the new flag change. With "_" the
// Infos value is used, with "0;1;1;1" the history is used, and with the new flag set the same
// history value is passed over and Infos applies again.
TEST_F(TestsListPage, HistoryWinsOverInfosUnlessItIsAnUnderscoreOrTheExperimentIsNew)
{
    SetInfo("ViewListeTests", "1;1;1;0");
    SetInfo("GroupByListeTests", "p3:1");
    m_history["ViewListeTests"] = "_";
    m_page->LoadListState();
    EXPECT_EQ(m_page->GetStatusFlags(), (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(m_page->GetGroupBy(), "p3:1");

    m_history["ViewListeTests"] = "0;1;1;1";
    m_page->LoadListState();
    EXPECT_EQ(m_page->GetStatusFlags(), (std::array<bool, 4>{false, true, true, true}));

    m_experiment.Document().SetNewFlag(true);
    m_page->LoadListState();
    EXPECT_EQ(m_page->GetStatusFlags(), (std::array<bool, 4>{true, true, true, false}))
        << "a just-created experiment keeps its Infos";
    m_experiment.Document().SetNewFlag(false);
}

// Saving has two targets with different conditions: the history takes the state both times, Infos
// only while the experiment is modified. That is why SetModified comes before the first save.
TEST_F(TestsListPage, SavedStateIsWrittenToInfosAndHistoryAndReadBack)
{
    Load();
    m_page->ToggleStatus(3);
    // The toggle takes effect through the event loop. Waiting for rows as well as for the flag
    // means the columns are saved and compared with a filled grid.
    testlib::PumpUntil(
        [this] { return !m_page->GetStatusFlags()[3] && m_page->GetGrid()->GetItemCount() > 0; }, 1s);
    m_experiment.SetModified();
    m_page->SaveListState();
    EXPECT_EQ(Stored("select Value as v from Infos where Name='ViewListeTests'"), "1;1;1;0;");
    EXPECT_EQ(m_history["ViewListeTests"], "1;1;1;0");
    EXPECT_EQ(Stored("select Value as v from Infos where Name='ColumnsListeTests'"),
              ColumnArrayToText(m_page->GetGrid()->GetColumns()) + ";");
    EXPECT_TRUE(Stored("select Value as v from Infos where Name='ColumnsListeTests'").StartsWith("1:0:0:"));
    EXPECT_EQ(Stored("select count(*) as v from Infos where Name='GroupByListeTests'"), "0;")
        << "the grouping is written only by its command";

    // Unchanged while a temporary copy is edited: Infos is left alone, the history still takes it.
    m_experiment.Document().SetModifiedFlag(false);
    m_page->ToggleStatus(0);
    testlib::PumpUntil([this] { return !m_page->GetStatusFlags()[0]; }, 1s);
    m_page->SaveListState();
    // Infos still has the value of the first save, while the history has flag 0 off as well:
    // "1;1;1;0" against "0;1;1;0".
    EXPECT_EQ(Stored("select Value as v from Infos where Name='ViewListeTests'"), "1;1;1;0;");
    EXPECT_EQ(m_history["ViewListeTests"], "0;1;1;0");
}

TEST_F(TestsListPage, TheStatusFlagsFilterTheRows)
{
    Load();
    // Counts rows that carry a test, not grid items, because the group rows would otherwise be
    // included and change with the grouping.
    const auto testRows = [this]
    {
        int count = 0;
        const CReportGridModel& model = m_page->GetGrid()->GetModel();
        for (long item = 0; item < m_page->GetGrid()->GetItemCount(); ++item)
            count += model.GetRowTest(model.GetRowItem(int(item))) != nullptr;
        return count;
    };
    EXPECT_EQ(testRows(), 4);
    m_page->ToggleStatus(0);
    // The wait gives up after a second without failing the test; the comparison after it is what
    // decides. Hiding status 0 takes away tests 10 and 13 and leaves 11 and 12.
    testlib::PumpUntil([&] { return testRows() == 2; }, 1s);
    EXPECT_EQ(testRows(), 2) << "the two pending tests hidden";
    m_page->RunCommand(CViewLstTests::ID_MENU_ALL_TESTS);
    testlib::PumpUntil([&] { return testRows() == 4; }, 1s);
    EXPECT_EQ(testRows(), 4);
}

// Each deletion must show exactly one box, whatever the number of tests. The texts are compared
// with English words, which relies on the language chosen in SetUp.
TEST_F(TestsListPage, OneTestIsDeletedWithTheExperimentsQuestionAndSeveralAskOnceWithTheCount)
{
    Load();
    Select({10});
    m_ui.QueueAnswer(IDYES);
    m_page->DeleteSelectedTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_FALSE(m_ui.Boxes()[0].text.Contains("selected")) << "not the question of several tests";
    EXPECT_EQ(m_experiment.Tests().count(10), 0u);
    m_ui.Clear();

    // The grid is refreshed before rows are selected again, so that the selection is made on rows
    // that match the tests left after the first deletion.
    m_page->RefreshList(true, false);
    Select({11, 13});
    m_ui.QueueAnswer(IDNO);
    m_page->DeleteSelectedTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("2")) << m_ui.Boxes()[0].text;
    EXPECT_EQ(m_experiment.Tests().count(11), 1u) << "No keeps them";
    // There is no new Select here: answering No must leave both the tests and their selection as
    // they were, or this second call would have nothing to delete.
    m_ui.QueueAnswer(IDYES);
    m_page->DeleteSelectedTests();
    EXPECT_EQ(m_experiment.Tests().count(11), 0u);
    EXPECT_EQ(m_experiment.Tests().count(13), 0u);
    EXPECT_EQ(Stored("select Id as v from Tests order by Id"), "12;");
}

TEST_F(TestsListPage, SchedulingTakesOnlyPendingTestsAndChangesMemoryAfterTheCommit)
{
    Load();
    std::int64_t offered = 1800000000;
    int asked = 0;
    // The hook stands in for the date dialog. It captures offered by reference, so changing that
    // variable later changes the date given, and asked shows whether the dialog would have opened
    // at all.
    m_page->m_Hooks.m_ChooseScheduleDate = [&](std::int64_t& date)
    {
        ++asked;
        date = offered;
        return true;
    };
    // An analysed test alone can't be scheduled: the user is told so before any date is asked for,
    // and no row is touched.
    Select({11});
    EXPECT_FALSE(m_page->HasSchedulableSelection());
    m_page->ScheduleSelectedTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(592));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Stored("select ForecastDateAcq as v from Tests order by Id"), "0;0;0;0;");

    // A mixed selection is accepted as long as it holds a pending test. The date goes to 10 and 13
    // only; 11 and 12 keep 0 both in the file and in memory.
    Select({10, 11, 12, 13});
    EXPECT_TRUE(m_page->HasSchedulableSelection());
    m_page->ScheduleSelectedTests();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Stored("select ForecastDateAcq as v from Tests order by Id"), "1800000000;0;0;1800000000;");
    EXPECT_EQ(m_experiment.Tests().at(13)->m_ForecastDateAcq, 1800000000);
    EXPECT_EQ(m_experiment.Tests().at(11)->m_ForecastDateAcq, 0);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_EQ(m_messages.back().w, 4);

    // A write that fails leaves the tests in memory as they were.
    offered = 1900000000;
    {
        // The open transaction on this second connection is what makes the page's write fail. Test
        // 13 must then still have 1800000000 in memory and not the 1900000000 just offered, so
        // memory and file go on agreeing.
        SQLite::Database holder;
        ASSERT_EQ(SQLITE_OK, holder.Open(m_experiment.GetWorkingPath()));
        ASSERT_TRUE(holder.BeginTransaction());
        m_page->ScheduleSelectedTests();
        holder.RollbackTransaction();
    }
    EXPECT_EQ(m_experiment.Tests().at(13)->m_ForecastDateAcq, 1800000000);
}

// Test 11 starts with two cached rows, for reports 1 and 2, and both must go when it is excluded.
// Test 12 is already excluded, so its row staying in ReportsData shows that it was not processed a
// second time.
TEST_F(TestsListPage, ExcludingLeavesExcludedTestsOutAndDropsTheCachedResults)
{
    Load();
    Select({12});
    EXPECT_FALSE(m_page->HasExcludableSelection());
    m_page->ExcludeSelectedTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(608));

    Select({11, 12});
    // Set to zero first so that the 1 checked below can only come from this exclusion.
    m_experiment.m_nResultsOutOfDate = 0;
    m_page->ExcludeSelectedTests();
    EXPECT_EQ(Stored("select Status as v from Tests order by Id"), "0;1;1;0;");
    EXPECT_EQ(Stored("select IdTest as v from ReportsData order by IdTest"), "12;")
        << "the analysed test's results go; the excluded one was left out of the statement";
    EXPECT_TRUE(m_experiment.Tests().at(11)->IsExcluded());
    EXPECT_EQ(m_experiment.m_nResultsOutOfDate, 1);
}

TEST_F(TestsListPage, TheListMenuOffersWhatTheSelectionAllows)
{
    m_page->m_Hooks.m_ChooseScheduleDate = [](std::int64_t&) { return false; };
    Load();
    // Builds a new menu on each call, since the entries depend on the selection at that moment.
    // Separators and submenus are left out, and the ids are turned back from the toolkit's
    // numbering into the page's own so they can be compared as text.
    const auto items = [this]
    {
        std::unique_ptr<wxMenu> menu = m_page->BuildListMenu();
        wxString ids;
        for (const wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && !item->IsSubMenu())
                ids << platform::FromMenuId(item->GetId()) << ",";
        return ids;
    };
    Select({});
    EXPECT_EQ(items(), "32823,32835,32837,32838,32896,32852,") << "grouped by animal: expand and collapse";
    Select({12});
    EXPECT_EQ(items(), "32823,32835,32837,32838,32896,32824,33132,32852,")
        << "an excluded test: no exclude, no schedule";
    // Compared with one selected test, 32824 disappears for two, while 32815 and 32900 appear
    // because the selection now holds tests that aren't excluded.
    Select({10, 11});
    EXPECT_EQ(items(), "32823,32835,32837,32838,32896,33132,32815,32900,32852,");

    // The status submenu: "All tests" checked while excluded tests alone are hidden.
    m_page->GetGrid()->GetModel().m_ShowStatus = {true, true, true, false};
    std::unique_ptr<wxMenu> menu = m_page->BuildListMenu();
    // The status submenu has to be the first entry of the menu. It belongs to menu, so the pointer
    // is valid only as long as that object lives.
    wxMenu* statuses = menu->GetMenuItems().front()->GetSubMenu();
    ASSERT_NE(statuses, nullptr);
    EXPECT_TRUE(statuses->IsChecked(platform::ToMenuId(CViewLstTests::ID_MENU_ALL_TESTS)));
    EXPECT_FALSE(statuses->IsChecked(platform::ToMenuId(CViewLstTests::ID_MENU_EXCLUDED)));
}

TEST_F(TestsListPage, TheListExportsToAWorkbookThatReadsBackAndAnOldNameBecomesXlsx)
{
    Load();
    const wxString folder = wxString::FromUTF8(m_file.Dir().Path().string());
    m_ui.QueueSavePath(folder + "/list.XLS", 1);
    // The export asks a question once the workbook is written; No ends the command there. The
    // question must name the file actually written, not the name that was typed.
    m_ui.QueueAnswer(IDNO);
    m_page->RunCommand(CViewLstTests::ID_MENU_EXPORT);
    EXPECT_FALSE(wxFileExists(folder + "/list.XLS"));
    // The extension keeps its case and gains the "x".
    const wxString written = folder + "/list.XLSx";
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(459, written));

    platform::Workbook book;
    std::string reason;
    ASSERT_TRUE(platform::ReadWorkbook(written.utf8_string(), book, &reason)) << reason;
    ASSERT_EQ(book.sheets.size(), 1u);
    const platform::WorkbookSheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, LangString(866).utf8_string());
    // Every test once, each on its own row below the header block.
    std::map<std::string, int> rows;
    for (const auto& [place, cell] : sheet.Cells())
        if (cell.text.find(" day ") != std::string::npos)
            rows[cell.text] = place.first;
    EXPECT_EQ(rows.size(), 4u);
    for (const auto& [title, row] : rows)
        EXPECT_GE(row, 11) << title;
    EXPECT_NE(rows["Rex day 1"], rows["Rex day 2"]);
}

TEST_F(TestsListPage, TheListExportsToTextWithTheChosenSeparatorOrSaysItCouldNot)
{
    Load();
    const wxString folder = wxString::FromUTF8(m_file.Dir().Path().string());
    // The last argument is the chosen file type, and with 3 the separator is ";". A successful
    // text export shows no box.
    m_ui.QueueSavePath(folder + "/list.csv", 3);
    m_page->ExportTests();
    EXPECT_TRUE(m_ui.Boxes().empty());
    wxFile file(folder + "/list.csv");
    wxString text;
    ASSERT_TRUE(file.ReadAll(&text, wxConvUTF8));
    // The header's lines, then the grid's, each cell followed by its separator.
    EXPECT_TRUE(text.Contains(m_experiment.GetExperimentPath())) << text;
    for (const char* title : {"Rex day 1;", "Rex day 2;", "Tom day 1;", "Tom day 2;"})
        EXPECT_TRUE(text.Contains(title)) << title;
    EXPECT_FALSE(text.Contains("\t"));

    // The folder "missing" is never created, so the file can't be opened for writing. The text and
    // workbook exports must both report this with the same message.
    m_ui.QueueSavePath(folder + "/missing/list.txt", 2);
    m_page->ExportTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(505));
    m_ui.Clear();
    m_ui.QueueSavePath(folder + "/missing/list.xlsx", 0);
    m_page->ExportTests();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(505));
}

// Makes pictures for a person to look at and checks nothing itself. English comes last, so the
// loop ends in the language the fixture started with.
TEST_F(TestsListPage, ScreenshotsInBothLanguages)
{
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The page was built in English, so its texts are translated again before the list is
        // filled.
        m_page->TranslateTexts();
        Load();
        Select({11});
        m_frame->SetSize(wxSize(1000, 300));
        // Runs the event loop for the full 100 ms so that the resized frame is laid out and
        // painted before it is captured.
        testlib::PumpUntil([] { return false; }, 100ms);
        SaveScreenshot(m_frame, language == 1036 ? "tests-list-fr" : "tests-list-en");
    }
}

} // namespace
