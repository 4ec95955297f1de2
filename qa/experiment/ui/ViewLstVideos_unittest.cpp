/*
 * Drives the videos list page over the experiment set up by the VideoDialogs fixture and checks
 * its selection, deletion, columns, menu, folder import and exports. Videos are mostly stored
 * straight into the experiment, after which FillList must run before the list shows them. Results
 * are then read from the list, the recorded message boxes, the database and the exported files.
 * For the deletion test, a process-wide SQLite hook also logs the statements that are run. Dialogs
 * and the scan runner are replaced through the page's hooks, so nothing waits for a user.
 */
#include "experiment/ui/ViewLstVideos.h"

#include "controls/BigHeaderCtrl.h"
#include "controls/Screenshot.h"
#include "experiment/SettingsRows.h"
#include "platform/ui/MenuIds.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/Workbooks.h"
#include "video/ui/VideoDialogsFixture.h"
#include "video/ui/VideoListCtrl.h"

#include "LangIds.h"
#include "testlib/GuiPump.h"

#include <sqlite3.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace
{

// Every statement any connection prepares, as written (parameters unexpanded).
std::mutex g_logMutex;
// Shared by every traced connection and guarded by g_logMutex. It isn't emptied by the fixture, so
// a test clears it before the part it wants to measure.
std::vector<std::string> g_statements;
// SQLite calls this when a statement starts to run and passes the SQL text as the last argument,
// with "?" still in place of the values. A statement prepared once and run for two ids is
// therefore logged twice. The lock is needed because connections may be used from several threads.
int Trace(unsigned, void*, void*, void* text)
{
    std::lock_guard lock(g_logMutex);
    g_statements.emplace_back(static_cast<const char*>(text));
    return 0;
}
// Has the signature of an SQLite extension entry point, so that it can be run for each connection
// as it opens. Anything other than SQLITE_OK would make that open fail.
int InstallTrace(sqlite3* db, char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, nullptr);
    return SQLITE_OK;
}

class VideosPage : public VideoDialogs
{
protected:
    // The base class comes first because the page is built on its experiment.
    void SetUp() override
    {
        VideoDialogs::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "videos", wxDefaultPosition, wxSize(1100, 420));
        m_page = new CViewLstVideos(m_frame, wxID_ANY, m_experiment);
        m_list = m_page->GetList();
        m_frame->Show();
        m_page->SetSize(m_frame->GetClientSize());
    }
    // The reverse of SetUp: the frame and its page go while the experiment they use still exists.
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        VideoDialogs::TearDown();
    }
    // Deselects the rows that aren't asked for, so the selection is exactly the given ids that are
    // in the list; an empty list clears it.
    void Select(std::initializer_list<int> ids)
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
        {
            const bool on = std::find(ids.begin(), ids.end(), m_list->GetRowVideoId(row)) != ids.end();
            m_list->SetItemState(row, on ? CReportList::STATE_SELECTED : 0, CReportList::STATE_SELECTED);
        }
    }
    // The ids in the order shown, so comparing them checks the sorting as well as the content.
    std::vector<int> Rows() const
    {
        std::vector<int> ids;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            ids.push_back(m_list->GetRowVideoId(row));
        return ids;
    }

    wxFrame* m_frame = nullptr;
    CViewLstVideos* m_page = nullptr;
    CVideoListCtrl* m_list = nullptr;
};

// An id as second argument selects that video, while -1 keeps the selection there was. Of the two
// selected videos, the one removed from the experiment drops out and the other stays selected
// after the refill.
TEST_F(VideosPage, FillListSelectsTheAskedVideoOrKeepsTheSelection)
{
    std::vector<int> ids;
    for (const char* name : {"a", "b", "c"})
        ids.push_back(StoreVideo(name, wxString("/data/") + name + ".avi")->m_Id);
    m_list->FillList(true, -1);
    ASSERT_EQ(Rows(), ids);
    m_list->FillList(false, ids[1]);
    EXPECT_EQ(m_list->GetSelectedVideoIds(), std::vector<int>{ids[1]});
    Select({ids[0], ids[2]});
    m_experiment.Videos().Remove(ids[2]);
    m_list->FillList(false, -1);
    EXPECT_EQ(m_list->GetSelectedVideoIds(), std::vector<int>{ids[0]});
}

// A video is used when it has an entry in its uses, here one for test 7. Alone it is refused and
// nothing changes; among others it is kept, the other two are deleted and a single box says so.
TEST_F(VideosPage, DeletingThreeWithOneUsedDeletesTwoByBoundIds)
{
    const int a = StoreVideo("a", "/data/a.avi")->m_Id;
    const int used = StoreVideo("used", "/data/used.avi", {{5, -1, 7}})->m_Id;
    const int c = StoreVideo("c", "/data/c.avi")->m_Id;
    m_list->FillList(true, -1);

    // One used video alone is refused.
    Select({used});
    m_page->DeleteSelectedVideos();
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_VIDEO_USED));
    EXPECT_EQ(m_list->GetItemCount(), 3);

    m_ui.Clear();
    // Applies to connections opened from now on in the whole process, not to those already open.
    // It is therefore cancelled right after the deletion, with the same function pointer, or later
    // tests would be traced as well.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallTrace));
    g_statements.clear();
    Select({a, used, c});
    m_page->DeleteSelectedVideos();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(InstallTrace));
    EXPECT_EQ(Rows(), std::vector<int>{used});
    EXPECT_EQ(m_experiment.Videos().size(), 1u);
    EXPECT_EQ(StoredCount(), 1);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_VIDEOS_USED_KEPT));
    int bound = 0;
    for (const std::string& s : g_statements)
    {
        // No statement may put the ids in a list. Instead the same statement with a bound id has
        // to run once for each deleted video, so the count for two videos is 2.
        EXPECT_EQ(s.find(" IN "), std::string::npos) << s;
        bound += s == "delete from Videos where Id=?";
    }
    EXPECT_EQ(bound, 2);
}

TEST_F(VideosPage, HidingTheSortColumnUnsortsHidingAnotherKeepsTheSort)
{
    StoreVideo("b", "/data/b.avi");
    StoreVideo("a", "/data/a.avi");
    // The second field is the sort column and the third the direction, 1 for ascending. Video "b"
    // is stored first, so "a" in the top row shows that the sort by name was applied.
    const wxString layout = "0|0|1|";
    m_list->LoadColumnsConfig(&layout);
    m_list->FillList(true, -1);
    EXPECT_EQ(m_list->GetColumnTitle(0), LangString(IDS_NAME));
    EXPECT_EQ(m_list->GetDrawnText(0, 0), "a");

    m_page->ApplyColumnChoice(",1,3,6,");
    CVideoListModel& model = m_list->m_Model;
    EXPECT_EQ(model.m_nSortColumn, CVideoListModel::COL_NAME);
    for (const int id : {2, 4, 5})
        EXPECT_EQ(model.m_columns[id].m_bVisible, 0) << id;
    // Name, source, date, then the arena columns: 1 + 1 + 1 + 3 + 1 + 1.
    EXPECT_EQ(m_list->GetColumnCount(), 3 + 5);

    // The sort is moved to the date, which the next choice hides. A list can't stay sorted by a
    // hidden column, so the sort column becomes -1 and the direction returns to ascending. The
    // name isn't in the choice but stays, hence two columns for ",1,".
    model.m_nSortColumn = CVideoListModel::COL_DATE;
    m_page->ApplyColumnChoice(",1,");
    EXPECT_EQ(model.m_nSortColumn, -1);
    EXPECT_TRUE(model.m_bSortAscending);
    EXPECT_EQ(m_list->GetColumnCount(), 2);
}

// Infos holds a descending sort by date and the history first holds nothing ("_"), then an
// ascending sort by name. Which sort column comes out tells which source was read.
TEST_F(VideosPage, TheHistoryWinsUnlessUnsetAndReadOnlyWritesNothing)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    ASSERT_TRUE(SetInfoValue(db, CViewLstVideos::kColumnsKey, "0|3|0|"));
    db.Close();
    wxString history = "_";
    std::vector<wxString> written;
    // Both hooks capture locals by reference, so the test can change history between two loads and
    // count the writes.
    m_experiment.m_Shell.m_ReadHistoryString = [&](const wxString&) { return history; };
    m_experiment.m_Shell.m_WriteHistoryString = [&](const wxString&, const wxString& v)
    { written.push_back(v); };

    m_page->LoadColumns();
    EXPECT_EQ(m_list->m_Model.m_nSortColumn, CVideoListModel::COL_DATE);
    EXPECT_FALSE(m_list->m_Model.m_bSortAscending);
    history = "0|0|1|";
    m_page->LoadColumns();
    EXPECT_EQ(m_list->m_Model.m_nSortColumn, CVideoListModel::COL_NAME);

    m_experiment.Document().SetReadOnlyFlag(true);
    // The experiment is marked modified so that only the read-only flag can hold back the save.
    // Clearing that flag alone then lets the same call write to the history and to Infos.
    m_experiment.Document().SetModifiedFlag(true);
    m_page->SaveColumns();
    EXPECT_TRUE(written.empty());
    m_experiment.Document().SetReadOnlyFlag(false);
    m_page->SaveColumns();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], m_list->FormatColumnsConfig());
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    EXPECT_EQ(GetInfoString(db, CViewLstVideos::kColumnsKey), m_list->FormatColumnsConfig());
}

TEST_F(VideosPage, TheMenuFollowsTheSelection)
{
    StoreVideo("a", "/data/a.avi");
    StoreVideo("b", "/data/b.avi");
    m_list->FillList(true, -1);
    // The menu is rebuilt for each question because its state is fixed when it is built. Editing
    // needs exactly one selected video, deleting at least one.
    const auto enabled = [&](int id)
    {
        std::unique_ptr<wxMenu> menu(m_page->BuildContextMenu());
        return menu->IsEnabled(platform::ToMenuId(id));
    };
    Select({});
    EXPECT_FALSE(enabled(CViewLstVideos::ID_MENU_EDIT));
    EXPECT_FALSE(enabled(CViewLstVideos::ID_MENU_DELETE));
    Select({m_list->GetRowVideoId(0)});
    EXPECT_TRUE(enabled(CViewLstVideos::ID_MENU_EDIT));
    EXPECT_TRUE(enabled(CViewLstVideos::ID_MENU_DELETE));
    Select({m_list->GetRowVideoId(0), m_list->GetRowVideoId(1)});
    EXPECT_FALSE(enabled(CViewLstVideos::ID_MENU_EDIT));
    EXPECT_TRUE(enabled(CViewLstVideos::ID_MENU_DELETE));
    std::unique_ptr<wxMenu> menu(m_page->BuildContextMenu());
    // GetLabelText gives the label without its shortcut mark, so the plain word can be compared.
    EXPECT_EQ(menu->GetLabelText(platform::ToMenuId(CViewLstVideos::ID_MENU_DELETE)), "Delete");
}

// The folder has two videos, one of them with an upper-case extension and one in a subfolder, a
// text file, and a link. The copy has the same content as the first video but another path, and it
// counts as a video of its own: two are added. The text file and the link are listed with the
// reason they were skipped.
TEST_F(VideosPage, ImportAddsTheNewVideosOnceAndListsTheRest)
{
    namespace fs = std::filesystem;
    const fs::path root = m_file.Dir().Path() / "clips";
    fs::create_directories(root / "sub");
    testlib::SyntheticVideo(testlib::SmallSpec(25, 20)).Write(root / "a.AVI", testlib::VideoFormat::MjpgAvi);
    fs::copy_file(root / "a.AVI", root / "sub" / "b.avi");
    std::ofstream(root / "c.txt") << "text";
    // The link points back to the folder that holds "sub", so a scan that followed it would go
    // round in circles.
    fs::create_directory_symlink("..", root / "sub" / "up");
    int runs = 0;
    // Runs the scan directly in the test's own thread, never asks it to stop and ignores its
    // progress. The counter shows whether a scan was started at all.
    m_page->m_RunScan = [&](const wxString& caption, const CViewLstVideos::ScanWork& work)
    {
        ++runs;
        EXPECT_EQ(caption, LangString(IDS_SCAN_TITLE));
        std::atomic<bool> stop{false};
        work(stop, [](const wxString&) {});
    };
    const wxString folder = wxString::FromUTF8(root.string());
    m_page->ImportFolder(folder, true);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    const wxString report = m_ui.Boxes()[0].text;
    EXPECT_TRUE(report.StartsWith(FormatLang(IDS_SCAN_VIDEOS_ADDED_FMT, 2))) << report;
    EXPECT_NE(report.Find("c.txt : " + LangString(IDS_SCAN_SKIP_NOT_VIDEO)), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find("up : " + LangString(IDS_SCAN_SKIP_LINK)), wxNOT_FOUND) << report;
    EXPECT_EQ(StoredCount(), 2);
    EXPECT_EQ(m_list->GetItemCount(), 2);

    // Every file known: nothing added.
    m_ui.Clear();
    m_page->ImportFolder(folder, true);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(LangString(IDS_SCAN_NONE_ADDED)));
    EXPECT_EQ(StoredCount(), 2);

    // A folder beside the experiment's, whose name only begins like it, is outside: No stops.
    const fs::path beside = m_file.Dir().Path().string() + "2";
    fs::create_directories(beside);
    m_ui.Clear();
    m_ui.QueueAnswer(IDNO);
    m_page->ImportFolder(wxString::FromUTF8(beside.string()), true);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER));
    // Still the two earlier scans: the refused folder was never scanned.
    EXPECT_EQ(runs, 2);
    // This folder lies next to the temporary one and not inside it, so it has to be removed here.
    fs::remove_all(beside);

    // Read-only: said before the picker opens.
    m_ui.Clear();
    bool picked = false;
    // The assignment is also the return value: if the picker were opened, it would set picked and
    // report a choice.
    m_page->m_PickFolder = [&](const wxString&, wxString&, bool&) { return picked = true; };
    m_experiment.Document().SetReadOnlyFlag(true);
    m_page->ImportVideosFromFolder();
    EXPECT_FALSE(picked);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_READ_ONLY));
}

TEST_F(VideosPage, ALongNameIsCutAndArenaCellsWarn)
{
    // Two tests on one arena: only a damaged file or an import gives that.
    StoreVideo("A name much longer than its narrow column", "/data/a.avi")->m_Uses = {{5, -1, 7}, {5, -1, 8}};
    StoreVideo("Mouse 7 day 2", "/data/b.avi")->m_Uses = {{5, 0, 7}};
    const wxString layout = "0|0|1|0;1;80|";
    m_list->LoadColumnsConfig(&layout);
    m_list->SetColumnWidth(0, 60);
    m_list->FillList(true, -1);
    const wxString cut = m_list->GetDrawnText(0, 0);
    EXPECT_TRUE(cut.EndsWith("...")) << cut;
    // Three characters are the dots, so at least one letter of the name must remain in front of
    // them.
    EXPECT_GE(cut.length(), 4u);
    // The column is looked up by the first two numbers of a use, 5 and -1, which together name the
    // arena. The first video has tests 7 and 8 there, and that is what the cell's tip has to warn
    // about.
    const int main = m_list->FindColumn(CVideoListModel::ArenaKey(5, -1));
    ASSERT_GE(main, 0);
    m_list->UpdateCellTip(0, main);
    EXPECT_EQ(m_list->GetTipText(), LangString(IDS_MSG_SEVERAL_TESTS_FOR_ARENA));
    // A roomier layout for the picture only; nothing is checked after this point.
    const wxString shown = "0|0|1|0;1;150|1;1;230|3;1;150|5;0;300|6;1;130|";
    m_list->LoadColumnsConfig(&shown);
    m_frame->SetSize(wxSize(1270, 300));
    m_page->SetSize(m_frame->GetClientSize());
    m_list->FillList(true, -1);
    SaveScreenshot(m_frame, "videos-page");
}

} // namespace

namespace
{

// The values are chosen to be hard to write: 3725000 ms is 3725 s, or 1:02:05; the notes contain
// the separator, quotes and a line break; and an acquisition date of 0 must give an empty cell.
// The layout switches off columns 1 and 6, which leaves the five columns read below.
TEST_F(VideosPage, ExportsReadBackWithDurationsDatesAndNotesAsWritten)
{
    CVideoFile* v = StoreVideo("Mouse 7", "/data/a.avi");
    v->m_Duration = 3725000;
    v->m_Notes = "first; \"line\"\nsecond";
    CVideoFile* undated = StoreVideo("Undated", "/data/b.avi");
    undated->m_DateAcq = 0;
    const wxString layout = "0|0|1|1;0;300|6;0;250|";
    m_list->LoadColumnsConfig(&layout);
    m_list->FillList(true, -1);

    // The name is given with the old extension and the workbook must be found under "videos.xlsx".
    const auto book = m_file.Dir().File("videos.xls");
    m_ui.QueueAnswer(IDNO);
    ASSERT_TRUE(m_page->ExportVideoList(wxString::FromUTF8(book.string())));
    const auto written = m_file.Dir().File("videos.xlsx");
    // Another library reads the workbook, so the check doesn't depend on the program's own reader.
    // The first 12 rows are passed over, and the number format printed is that of the fourth cell,
    // the duration, whose [h] lets the hours run past 24.
    const std::string cells = testlib::RunPythonOnFile(
        written,
        "import openpyxl\n"
        "ws = openpyxl.load_workbook(path).active\n"
        "rows = [r for r in ws.iter_rows(min_row=13)]\n"
        "for r in rows:\n"
        "    print('|'.join('' if c.value is None else str(c.value) for c in r), r[3].number_format)\n");
    // Name, date, size, duration, notes.
    EXPECT_NE(cells.find("Mouse 7|"), std::string::npos) << cells;
    EXPECT_NE(cells.find("|1:02:05|"), std::string::npos) << cells;
    EXPECT_NE(cells.find("[h]:mm:ss"), std::string::npos) << cells;
    EXPECT_NE(cells.find("Undated||320 * 240|"), std::string::npos) << cells;
    EXPECT_TRUE(std::filesystem::exists(written));

    const auto text = m_file.Dir().File("videos.csv");
    ASSERT_TRUE(m_page->ExportVideoText(wxString::FromUTF8(text.string()), ';'));
    std::ifstream in(text);
    std::string line, found;
    int lines = 0;
    while (std::getline(in, line))
    {
        ++lines;
        if (line.find("Mouse 7") != std::string::npos)
            found = line;
    }
    // The field is quoted because it contains the separator, its inner quotes are doubled, and the
    // line break is left out so that "second" follows directly. Keeping the break would split the
    // record, and a reader that goes line by line would find only part of it.
    EXPECT_NE(found.find("\"first; \"\"line\"\"second\";"), std::string::npos) << found;
    EXPECT_GT(lines, 3);
}

} // namespace
