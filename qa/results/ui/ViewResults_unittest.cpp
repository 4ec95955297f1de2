/*
 * Exercises the results page in a real window over a small SQLite experiment made afresh for each
 * test. The fixture writes the rows, opens the experiment, builds the combos, ribbon and page, and
 * replaces the page's hooks for dialogs, computation and ribbon with its own. A test stores a step
 * for the dialog it expects, acts through the page or a ribbon command, then compares grid texts,
 * combos and the rows of the working copy. Message boxes and file names go through the recorder,
 * whose answers have to be queued before the action that asks for them. The window must be
 * destroyed before the experiment, because its grid draws from it.
 */
#include "results/ui/DlgFavoris.h"
#include "results/ui/DlgFilters.h"
#include "results/ui/DlgReport.h"
#include "results/ui/ViewReportType.h"
#include "results/ui/ViewResults.h"

#include "LangIds.h"
#include "controls/MyRibbonBar.h"
#include "controls/PPHtmlStatic.h"
#include "controls/SplitterControl.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ZoneRows.h"
#include "platform/AppMessage.h"
#include "platform/ui/MenuIds.h"
#include "protocol/ResultProperties.h"
#include "reports/ExportFile.h"
#include "reports/ui/FavoritesGallery.h"
#include "reports/ui/MyChart.h"
#include "reports/ui/ReportGridCtrl.h"
#include "reports/ui/ViewReportHeatmap.h"
#include "results/ReportData.h"
#include "results/ResultTypes.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WalkingTrack.h"
#include "testlib/Workbooks.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Ids of the rows BuildFile() puts in Results. The SQL and the checks also write some of them as
// plain numbers (the favourite's report 1, "Results where Id=2"), so a change here has to be
// carried there. kMazeSpeed must stay the greatest, as a copied report is recognised by an id
// above it.
constexpr int kSpeed = 1;
constexpr int kPicture = 2;
constexpr int kHead = 3;
constexpr int kMarkup = 4;
constexpr int kMazeSpeed = 5;
// Ids in Filters, a table numbered apart from Results: kOddTests and kSpeed are both 1 without
// clashing.
constexpr int kOddTests = 1;
constexpr int kHostileFilter = 2;

// Builds a cached value as it lies in ReportsData.Data: twelve bytes with the type in byte 4,
// which must fit one byte, and the float copied into bytes 8 to 11 in the machine's own byte
// order. NumberBlob(0, 42.5f) is shown by the grid as "42.50".
Bytes NumberBlob(int type, float value)
{
    Bytes blob = {0x11, 0x27, 0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0};
    std::memcpy(blob.data() + 8, &value, 4);
    return blob;
}

// Gives the text stored in Results.Config. Only the type varies; with period mode and speed unit
// at 0, a walk of 100 mm in one second reads "100.00", the figure the grid checks count on.
wxString Config(int type)
{
    CResultProperties definition;
    definition.m_Type = type;
    definition.m_PeriodMode = 0;
    definition.m_SpeedUnit = 0;
    return definition.ToText();
}

void Pump(int ms = 50)
{
    // The condition looks at the clock alone, so an empty event queue does not end the wait early;
    // messages posted later within the time are still handled. The steady clock keeps a change of
    // the system time out of it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    testlib::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
}

// An experiment of two protocols. "Open field" (1, 400 x 400 px at 1 mm a pixel, no head
// detection) has tests 1 to 3 analysed, walking 100, 200 and 300 mm in one second, and test 4
// not analysed; "Maze" (2) has test 5. Reports of several types, a filter of the odd tests, a
// filter whose list is an injection, and two favourites (the second's report is gone).
// A click of the dialog's button of that id.
void PressButton(wxDialog& dialog, int id)
{
    // FindWindow also searches nested children, so the button may sit in a panel of the dialog. An
    // id that is not there makes the call do nothing.
    wxWindow* button = dialog.FindWindow(id);
    if (button == nullptr)
        return;
    // The event is handled before the call returns and, being a command event, climbs from the
    // button to the dialog's handlers. The source is set by hand because a made-up event has none.
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Googletest makes a new object of this class for each test, so the counters, steps and recorded
// boxes start empty every time. SetUp() and TearDown() pair Open() with Close(); a test may also
// call the pair itself to reopen the file.
class ResultsPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // The language is chosen before the page exists, since its labels and the combos' texts
        // are compared in English (1033).
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        BuildFile();
        Open();
    }
    void TearDown() override
    {
        Close();
        // Tests that switch to French (1036) do not switch back themselves. The language belongs
        // to AppCore(), not to the fixture, so it would carry over to the next test.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // Writes the rows directly with SQL before any CExperiment opens the file. The figures are
    // chosen so that each expected grid value can be worked out by hand.
    void BuildFile()
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
        db.Execute("insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Ada')");
        // The scale comes from a ruler length of 100 here and the ruler zone below, drawn from x =
        // 0 to x = 100: 100 mm over 100 px, or 1 mm a pixel.
        db.Execute("insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) values "
                   "(1, 'Open field', 400, 400, 100, 1), (2, 'Maze', 400, 400, 100, 1)");
        // Each protocol needs zones of its own. The ids come from the protocol's, 10 and 11 for
        // the first and 20 and 21 for the second, so they do not collide.
        for (int protocol : {1, 2})
        {
            CDrawRect arena(CRect{0, 0, 400, 400});
            arena.SetId(protocol * 10);
            arena.SetName("Arena");
            arena.SetArena(true);
            CDrawRect ruler(CRect{0, 0, 100, 0});
            ruler.SetId(protocol * 10 + 1);
            ruler.SetTypeRect(ZoneKind::Ruler);
            ruler.SetRuler(true);
            ASSERT_EQ(SQLITE_OK, InsertZoneRow(db, protocol, arena));
            ASSERT_EQ(SQLITE_OK, InsertZoneRow(db, protocol, ruler));
        }
        // One number serves as the id of the video, the test and its points. Even ids go to animal
        // 2 (Ada), odd ones to animal 1 (Rex), and id 5 alone belongs to protocol 2.
        for (int id = 1; id <= 5; ++id)
        {
            CTestTrack track;
            // The walk's size grows with the id. Test 2 gets 20, and its 11 frames make 10 steps:
            // 10 x 20 px = 200 mm in one second, shown as "200.00".
            testlib::AddWalk(track, 10 * id);
            // WriteBlob binds the blob as the first parameter and the list after it. That is why
            // ListePoints takes ?1 although it is the last column, while the id is ?2 and the
            // protocol ?3.
            db.WriteBlob(
                "insert into Videos (Id, Name, IdProtocol, NbFrames, Duration, Width, Height, ListePoints) "
                "values (?2, 'v', ?3, 11, 1, 400, 400, ?1)",
                EncodeFrameTimesBlob(11, 1000), {id, id == 5 ? 2 : 1});
            // A DateAnalyse of 0 is what marks test 4 as not analysed. It still receives points
            // below like the others, so the date alone keeps it out of the results.
            db.Execute(
                "insert into Tests (Id, Title, IdAnimal, IdProtocol, Source, Status, DateAnalyse) values "
                "(?, ?, ?, ?, ?, 0, ?)",
                {id, wxString::Format("test %d", id), id % 2 == 0 ? 2 : 1, id == 5 ? 2 : 1, id,
                 id == 4 ? 0 : 1700000000});
            db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id) values (?, ?)",
                         EncodePointsBlob(track, false), {id});
        }
        // Id, name, result type and protocol. The head report asks for something protocol 1 does
        // not detect, and the fourth name holds markup to check how the header shows it.
        const std::tuple<int, const char*, int, int> reports[] = {
            {kSpeed, "Speed", kResultAverageSpeed, 1},
            {kPicture, "Tracks", kResultTrackImage, 1},
            {kHead, "Head", kResultMinHeadDistance, 1},
            {kMarkup, "<b>x</b>", kResultAverageSpeed, 1},
            {kMazeSpeed, "Maze speed", kResultAverageSpeed, 2}};
        for (const auto& [id, name, type, protocol] : reports)
            db.Execute("insert into Results (Id, Name, Config, IdProtocol) values (?, ?, ?, ?)",
                       {id, wxString::FromUTF8(name), Config(type), protocol});
        // Makes the page open protocol 1 on the speed report. Protocol 2 gets no default and falls
        // to the one report it has.
        db.Execute("update Protocols set DefaultResult=? where Id=1", {kSpeed});
        // A list filter keeps its test ids between commas, with one at each end as well. The
        // second list would match every test if it were pasted into a query as it stands; the
        // header test expects it to match none.
        db.Execute("insert into Filters (Id, Name, Type, List, Formule, Logic, IdProtocol) values "
                   "(1, 'Odd', 1, ',1,3,', '', '', 1), (2, 'Hostile', 1, '1) OR 1=1 --', '', '', 1)");
        // GroupBy joins the grouping key and its order with a question mark: 'Wks?-1' is read back
        // as "Wks" and -1. SldCurve is the split in percent, so 40 becomes a ratio of 0.4, and
        // TypeView 0 is the grid alone. Report 99 does not exist, which makes the second favourite
        // an orphan; filter -1 means no filter.
        db.Execute(
            "insert into Favorites (Id, Name, IdProtocol, IdReport, IdFilter, GroupBy, OrderTests, SldCurve, "
            "TypeView) values (1, 'Fast', 1, 1, 1, 'Wks?-1', -1, 40, 0), (2, 'Gone', 1, 99, -1, '', -1, 50, "
            "0)");
        ASSERT_EQ(SQLITE_OK, db.GetLastError()) << db.GetErrorMessage();
    }

    // Builds the experiment and the window from m_file. It can be called again after Close(), and
    // then sees what was saved to the file, not what stayed in the working copy.
    void Open()
    {
        m_Exp = std::make_unique<CExperiment>();
        ASSERT_TRUE(m_Exp->Open(m_file.Path(), false));
        // The database helpers below read GetWorkingPath(), so the working copy has to be complete
        // before a test looks into it.
        ASSERT_TRUE(m_Exp->FinishWorkingCopy());
        m_Frame = new wxFrame(nullptr, wxID_ANY, "results", wxDefaultPosition, wxSize(1000, 640));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* combos = new wxBoxSizer(wxHORIZONTAL);
        // The loop goes over the addresses of the members, so each new combo lands in its own
        // field; the order also sets their place from left to right.
        for (CMyRibbonComboBox** combo : {&m_Protocols, &m_Reports, &m_Filters})
        {
            *combo = new CMyRibbonComboBox(m_Frame, wxID_ANY, wxSize(200, -1), wxCB_READONLY);
            combos->Add(*combo);
        }
        sizer->Add(combos);
        m_Bar =
            new wxRibbonBar(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxRIBBON_BAR_DEFAULT_STYLE);
        MakeGallery();
        sizer->Add(m_Bar, 0, wxEXPAND);
        m_Page = new CViewResults(m_Frame, wxID_ANY, *m_Exp);
        sizer->Add(m_Page, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        // The members are read at each call instead of being copied once. After MakeGallery() has
        // replaced the gallery, the page therefore gets the new pointer the next time it asks.
        m_Page->m_GetRibbon = [this]
        {
            CViewResults::tRibbon ribbon;
            ribbon.m_pProtocol = m_Protocols;
            ribbon.m_pReport = m_Reports;
            ribbon.m_pFilter = m_Filters;
            ribbon.m_pFavorites = m_Gallery;
            return ribbon;
        };
        m_Page->m_IsShown = [] { return true; };
        // Keeps the flag of every call, so a test can check how often the ribbon was switched as
        // well as its last state.
        m_Page->m_AdaptRibbon = [this](bool pictures) { m_RibbonPictures.push_back(pictures); };
        // Runs the computation on the calling thread, so its result is ready when the page's call
        // returns and no waiting is needed. m_nRuns tells a computation from a mere redraw, and
        // m_bCancel is read each time the work asks whether it was cancelled.
        m_Page->m_RunWorker = [this](const std::function<bool(const tWorkerProgress&)>& work)
        {
            ++m_nRuns;
            tWorkerProgress progress;
            progress.m_IsCancelled = [this] { return m_bCancel; };
            return work(progress);
        };
        // The dialog is shown without a modal loop and pumped once, so its controls are laid out
        // when the step touches them. The step returns the closing code; without a step the answer
        // is Cancel.
        m_Page->m_RunFavoriteDialog = [this](CDlgFavoris& dialog)
        {
            dialog.Show();
            Pump();
            return m_FavoriteStep ? m_FavoriteStep(dialog) : static_cast<int>(IDCANCEL);
        };
        m_Page->m_RunFiltersDialog = [this](CDlgFilters& dialog)
        {
            dialog.Show();
            Pump();
            if (!m_FilterStep)
                return static_cast<int>(IDCANCEL);
            m_FilterStep(dialog);
            // This stands for OK: the dialog checks and stores its fields, and a refusal is handed
            // to the page as Cancel. A step that has already seen a refusal must put the fields
            // right if the filter is to be kept.
            return dialog.TransferDataFromWindow() ? static_cast<int>(IDOK) : static_cast<int>(IDCANCEL);
        };
        // The report dialog runs modally and closes through its own OK or Cancel button: the page
        // must read the code the dialog itself gives.
        m_Page->m_RunReportDialog = [this](CDlgReport& dialog)
        {
            // ShowModal() below blocks, so the step is queued first and runs inside the modal
            // loop. The reference to the dialog stays valid, since ShowModal() returns only once
            // the dialog has been closed.
            dialog.CallAfter(
                [this, &dialog]
                {
                    if (m_ReportStep)
                        m_ReportStep(dialog);
                    // Having a step means the user confirms; without one the dialog is cancelled.
                    PressButton(dialog, m_ReportStep ? IDOK : IDCANCEL);
                    // A refused OK leaves the dialog open, as the user would see it.
                    if (dialog.IsModal())
                        PressButton(dialog, IDCANCEL);
                });
            return dialog.ShowModal();
        };
        // The frame is shown and laid out before the page loads, so the page has its real size
        // when the experiment arrives; the splitter check later depends on the width.
        m_Frame->Show();
        m_Frame->Layout();
        Pump();
        m_Page->OnExperimentOpened();
        m_Page->SyncWithRibbon(false);
        Pump();
    }

    // The ribbon's favourites panel, made anew as a language change makes it.
    void MakeGallery()
    {
        // Clearing the pages deletes the panel and the gallery in them, so the old m_Gallery
        // pointer is dead until it is set again below. After a later call, the page must fetch the
        // new gallery through m_GetRibbon before using it.
        m_Bar->ClearPages();
        auto* page = new wxRibbonPage(m_Bar, wxID_ANY, "Reports");
        auto* panel = new wxRibbonPanel(page, wxID_ANY, "Favourites");
        m_Gallery = new wxRibbonGallery(panel, wxID_ANY);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_Gallery, 1, wxEXPAND);
        panel->SetSizer(row);
        // A ribbon has to be realized after pages or panels are added, or they are not laid out.
        m_Bar->Realize();
    }

    // Sends a ribbon command straight to the page's handler, then pumps so that what the handler
    // posts is done before the test goes on.
    void Command(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_Page->ProcessWindowEvent(command);
        Pump();
    }

    void Close()
    {
        // Lets TearDown() run after Open() stopped before making the frame. When a test closes and
        // reopens, this closes the second window.
        if (!m_Frame)
            return;
        // The display state is stored while both the page and the experiment are still there. The
        // document is then marked unmodified, so it closes with no changes pending.
        m_Page->SaveResultDisplayState();
        m_Exp->Document().SetModifiedFlag(false);
        m_Exp->Close(true);
        // Before the experiment its grid draws from.
        testlib::DestroyNow(m_Frame);
        // The page, combos and gallery were children of the frame and went with it. Only m_Frame
        // is reset, and it is what tells whether a window exists; the other pointers are invalid
        // until Open() sets them.
        m_Frame = nullptr;
        // Events still queued are handled while the experiment exists, for at most 200 ms; only
        // then is it released.
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        m_Exp.reset();
    }

    // What the grid shows of its test rows in its first two columns, in display order; the
    // tests are grouped by animal (Ada: 2 and 4, Rex: 1, 3 and 5).
    std::vector<wxString> Rows() const
    {
        std::vector<wxString> rows;
        // Only texts starting with "test " are taken, which leaves out the root and the animals:
        // the six items of the first test give three strings. Tests under a collapsed group are
        // not among the grid's items, so the list is then empty.
        CReportGridCtrl* grid = m_Page->GetGrid();
        for (long i = 0; i < grid->GetItemCount(); ++i)
            if (grid->GetItemText(i, 0).StartsWith("test "))
                rows.push_back(grid->GetItemText(i, 0) + "=" + grid->GetItemText(i, 1));
        return rows;
    }

    int CachedRows(int report)
    {
        // Reads through a connection of its own, so the count is what is stored in the working
        // copy and not what the page holds in memory. A count query yields a row even for an empty
        // table, so -1 means that the query failed.
        SQLite::Database db;
        EXPECT_EQ(SQLITE_OK, db.Open(m_Exp->GetWorkingPath()));
        SQLite::TablePtr t = db.Query("select count(*) from ReportsData where IdReport=?", {report});
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    // Changes the working copy behind the experiment's back: objects already loaded, such as
    // m_Favorites, do not learn of it.
    void Execute(const wxString& sql, SQLite::Params params = {})
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(m_Exp->GetWorkingPath()));
        ASSERT_EQ(SQLITE_OK, db.Execute(sql, params)) << db.GetErrorMessage();
    }

    wxString Column(const wxString& sql)
    {
        SQLite::Database db;
        EXPECT_EQ(SQLITE_OK, db.Open(m_Exp->GetWorkingPath()));
        SQLite::TablePtr t = db.Query(sql);
        return t.MoveFirst() ? t->GetCell(0, 0) : wxString("<none>");
    }

    // The page selects by position in its combo, so the id is looked up in the items' data first.
    // An id that is not listed leaves the selection as it was, and the test's next check shows it.
    void SelectReport(int id)
    {
        const auto& items = m_Page->GetReportItems().m_Items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].m_Data == id)
                m_Page->SelectReportItem(static_cast<int>(i));
        Pump();
    }
    // Works like SelectReport(); the id -1 selects the entry for no filter.
    void SelectFilter(int id)
    {
        const auto& items = m_Page->GetFilterItems().m_Items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].m_Data == id)
                m_Page->SelectFilterItem(static_cast<int>(i));
        Pump();
    }
    // Changes the reports and filters on offer too, so ids have to be looked up again after it.
    void SelectProtocol(int id)
    {
        const auto& items = m_Page->GetProtocolItems().m_Items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].m_Data == id)
                m_Page->SelectProtocolItem(static_cast<int>(i));
        Pump();
    }

    // Members are destroyed in reverse order: the experiment goes before the temporary file it was
    // opened from, and the recorder goes last.
    testlib::UiRecorder m_Ui;
    testlib::TempExperiment m_file{"results.mvdb"};
    std::unique_ptr<CExperiment> m_Exp;
    wxFrame* m_Frame = nullptr;
    CViewResults* m_Page = nullptr;
    CMyRibbonComboBox* m_Protocols = nullptr;
    CMyRibbonComboBox* m_Reports = nullptr;
    CMyRibbonComboBox* m_Filters = nullptr;
    wxRibbonBar* m_Bar = nullptr;
    wxRibbonGallery* m_Gallery = nullptr;
    // One entry for each call of m_AdaptRibbon, true when pictures are shown. A test clears it
    // before the switches it wants to count.
    std::vector<bool> m_RibbonPictures;
    // Opening the page already computes, so tests compare with a count taken beforehand, not with
    // zero.
    int m_nRuns = 0;
    bool m_bCancel = false;
    // What the user does in the filters dialog before OK.
    std::function<void(CDlgFilters&)> m_FilterStep;
    // What the user does in the report dialog before OK.
    std::function<void(CDlgReport&)> m_ReportStep;
    // What the user does in the favourite dialog; its result is the dialog's.
    std::function<int(CDlgFavoris&)> m_FavoriteStep;
};

// The dialog's OK through its shown button.
int PressFavoriteButton(CDlgFavoris& dialog)
{
    CViewFavAction* action = dialog.GetActionPage();
    // The same page serves adding, replacing and deleting, and shows the button that fits;
    // deletion also goes through the modify button, under another label. A refused action leaves
    // the dialog on screen, so IDCANCEL here means that it is still open.
    if (action->GetAddButton()->IsShown())
        action->OnAdd();
    else
        action->OnModify();
    return dialog.IsShown() ? IDCANCEL : IDOK;
}

TEST_F(ResultsPage, ShowsEveryAnalysedTestAndTheRibbonCombosFollow)
{
    EXPECT_EQ(1, m_Page->GetProtocolId());
    EXPECT_EQ(kSpeed, m_Page->GetReportId());
    ASSERT_EQ(2u, m_Protocols->GetCount());
    EXPECT_EQ("Open field", m_Protocols->GetStringSelection());
    EXPECT_EQ("Speed", m_Reports->GetStringSelection());
    EXPECT_EQ(4u, m_Reports->GetCount());
    EXPECT_EQ("No filter ( all tests )", m_Filters->GetStringSelection());
    // The analysed tests under their animals; test 4 has no analysis.
    EXPECT_EQ((std::vector<wxString>{"test 2=200.00", "test 1=100.00", "test 3=300.00"}), Rows());
    // The root, two animals and three analysed tests make six items.
    EXPECT_EQ(6, m_Page->GetGrid()->GetItemCount());
    EXPECT_FALSE(m_Page->IsMessageShown());
    EXPECT_TRUE(m_Page->CanExport());
    EXPECT_EQ(0, m_Exp->m_nResultsOutOfDate);

    // Protocol 2 has no default report and one test, number 5, which walks 500 mm.
    SelectProtocol(2);
    EXPECT_EQ("Maze speed", m_Reports->GetStringSelection());
    EXPECT_EQ((std::vector<wxString>{"test 5=500.00"}), Rows());
}

TEST_F(ResultsPage, CachedValuesAreUsedAndRecomputeMendsThem)
{
    // Opening the page has already stored one value for each analysed test of the report.
    ASSERT_EQ(3, CachedRows(kSpeed));
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_Exp->GetWorkingPath()));
    // Test 2 gets a value it cannot have, 42.5 instead of 200, and test 3 loses its row. The
    // refresh that follows can then show which values were read and which were computed.
    db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=2", NumberBlob(0, 42.5f),
                 {kSpeed});
    db.Execute("delete from ReportsData where IdReport=? and IdTest=3", {kSpeed});
    db.Close();
    m_Page->OnRefreshButton(false);
    // The wrong cached value shows: it was read, not computed; the missing one is computed.
    EXPECT_EQ((std::vector<wxString>{"test 2=42.50", "test 1=100.00", "test 3=300.00"}), Rows());
    // Drops the stored values and computes all three tests again, which removes the planted 42.5
    // and fills the cache.
    m_Page->DiscardCachedResults();
    EXPECT_EQ((std::vector<wxString>{"test 2=200.00", "test 1=100.00", "test 3=300.00"}), Rows());
    EXPECT_EQ(3, CachedRows(kSpeed));
}

TEST_F(ResultsPage, WithoutAutomaticRefreshAFilterWaitsForTheLink)
{
    ASSERT_TRUE(m_Exp->SetRefreshResultAuto(false));
    // Taken after opening, so that only what the filter change causes is counted.
    const int runs = m_nRuns;
    SelectFilter(kOddTests);
    EXPECT_TRUE(m_Page->IsMessageShown());
    EXPECT_TRUE(m_Page->GetMessagePanel()->IsShown());
    EXPECT_FALSE(m_Page->GetGrid()->IsShown());
    EXPECT_EQ(runs, m_nRuns) << "nothing computed";
    EXPECT_TRUE(m_Page->GetMessagePanel()->GetLabel().Contains("msg=13"));
    EXPECT_TRUE(m_Page->GetMessagePanel()->GetLabel().Contains("msg=23"));
    EXPECT_FALSE(m_Page->CanExport());

    // The link does by hand what the automatic refresh would have done, with exactly one
    // computation.
    m_Page->OnMessageLink(CViewResults::kLinkRefresh);
    EXPECT_EQ(runs + 1, m_nRuns);
    EXPECT_FALSE(m_Page->IsMessageShown());
    EXPECT_EQ((std::vector<wxString>{"test 1=100.00", "test 3=300.00"}), Rows());
    // Regrouping computes nothing and needs no message.
    m_Page->CollapseAllGroups();
    EXPECT_FALSE(m_Page->IsMessageShown());
    EXPECT_EQ(runs + 1, m_nRuns);
    EXPECT_TRUE(Rows().empty());
    // The filter leaves tests 1 and 3, both Rex's. Expanded, that is root, animal and two tests,
    // four items; collapsed, only the root and the animal stay.
    EXPECT_EQ(2, m_Page->GetGrid()->GetItemCount()) << "the root and its collapsed animal";
    m_Page->ExpandAllGroups();
    EXPECT_EQ(4, m_Page->GetGrid()->GetItemCount());
    SaveScreenshot(m_Frame, "results-grid-chart-en");
}

TEST_F(ResultsPage, CancelLeavesAnIncompleteGridAndAFailureStaysPending)
{
    // Set before the cache is dropped: with the values still stored there would be nothing to
    // compute, and so nothing to cancel.
    m_bCancel = true;
    m_Page->DiscardCachedResults();
    EXPECT_TRUE(m_Page->IsIncomplete());
    EXPECT_EQ(0, m_Page->GetGrid()->GetItemCount());
    // The test during which the user cancelled was computed and kept.
    const int cached = CachedRows(kSpeed);
    EXPECT_GE(cached, 1);
    m_bCancel = false;
    // The plain refresh finishes what the cancelled run left, so all three tests are back.
    m_Page->OnRefreshButton(false);
    EXPECT_FALSE(m_Page->IsIncomplete());
    EXPECT_EQ(3u, Rows().size());

    // Another connection holds the file: the computation cannot begin.
    SQLite::Database lock;
    ASSERT_EQ(SQLITE_OK, lock.Open(m_Exp->GetWorkingPath()));
    ASSERT_EQ(SQLITE_OK, lock.Execute("begin exclusive"));
    // Forgets earlier boxes, so the search below can find only what this refresh reports.
    m_Ui.Clear();
    m_Page->OnRefreshButton(false);
    // The lock is released before the checks, because the page has to read and write the file
    // again further down.
    lock.Execute("rollback");
    bool told = false;
    for (const auto& box : m_Ui.Boxes())
        told = told || box.text.StartsWith("The results could not be computed");
    EXPECT_TRUE(told);
    EXPECT_EQ(1, m_Exp->m_nResultsOutOfDate) << "the refresh stays pending";
    EXPECT_TRUE(m_Page->IsIncomplete());
    // The pending count makes this call try the computation again. It succeeds now that the file
    // is free, and the count returns to 0.
    m_Page->SyncWithRibbon(false);
    EXPECT_EQ(0, m_Exp->m_nResultsOutOfDate);
    EXPECT_EQ(3u, Rows().size());
}

TEST_F(ResultsPage, DisplayStateIsStoredAndReadBackAfterReopening)
{
    SelectFilter(kOddTests);
    m_Page->GetChart()->GetView().SetSettingsText("0|1|1|0|1|0");
    m_Page->GetChart()->RunCommand(CMyChart::ID_BARS);
    // The splitter dropped at 55.7 % of the width.
    const int width = m_Page->GetGrid()->GetParent()->GetClientSize().x;
    // The splitter is 6 px wide and the ratio refers to its middle, so half of it is taken off. In
    // a width of 1000, 557 - 3 = 554 is its left edge and 557 its centre.
    m_Page->GetSplitter()->SetSize(static_cast<int>(width * 0.557) - 3, 0, 6, 100);
    // Posted, not sent: the page moves its panes when the message comes out of the queue, so the
    // ratio can be read only after the pump. The tolerance in the check below covers rounding to
    // whole pixels.
    platform::PostAppMessage(m_Page->GetGrid()->GetParent(), 0x8000 + 109, 0, 0);
    Pump(100);
    EXPECT_NEAR(0.557, m_Page->GetSplitRatio(), 0.002);
    const wxString chart = m_Page->GetChart()->GetView().GetSettingsText();
    m_Page->SaveResultDisplayState();
    EXPECT_EQ("Wks?-1", Column("select GroupBy from Results where Id=1"));
    // The ratio is stored in whole percent and cut, not rounded: 0.557 becomes 55. After reopening
    // it is therefore exactly 0.55, no longer the ratio of the drop.
    EXPECT_EQ("55", Column("select SldCurve from Results where Id=1"));
    EXPECT_EQ("1", Column("select ShowCurve from Results where Id=1"));
    EXPECT_EQ("1", Column("select Filter from Results where Id=1"));
    EXPECT_EQ(chart, Column("select Chart from Results where Id=1"));

    m_Exp->Document().SetModifiedFlag(true);
    // The state was written to the working copy only. Open() starts from m_file again, so without
    // this save the reopened page would show the old state.
    ASSERT_TRUE(m_Exp->Save(false));
    Close();
    Open();
    EXPECT_EQ(kSpeed, m_Page->GetReportId());
    EXPECT_EQ(kOddTests, m_Page->GetFilterId());
    EXPECT_EQ("Odd", m_Filters->GetStringSelection());
    EXPECT_EQ("Wks", m_Page->GetGroupBy());
    EXPECT_EQ(-1, m_Page->GetGroupOrder());
    EXPECT_DOUBLE_EQ(0.55, m_Page->GetSplitRatio());
    EXPECT_EQ(kChartBars, m_Page->GetChartType());
    EXPECT_EQ((std::vector<wxString>{"test 1=100.00", "test 3=300.00"}), Rows());
}

TEST_F(ResultsPage, HeaderFiltersAndReportsThatCannotShowValues)
{
    // In the header's markup a doubled "<" stands for a single one. The name "<b>x</b>" must
    // therefore appear in the label as "<<b>x<</b>"; undoubled, it would turn the x bold.
    SelectReport(kMarkup);
    EXPECT_TRUE(m_Page->GetHeader()->GetLabel().Contains("<<b>x<</b> : "))
        << "the name is shown as typed, never as markup";

    SelectReport(kSpeed);
    SelectFilter(kHostileFilter);
    EXPECT_TRUE(Rows().empty()) << "an injected list selects nothing";

    SelectReport(kHead);
    EXPECT_TRUE(m_Page->IsUnavailable());
    EXPECT_TRUE(m_Page->GetMessagePanel()->IsShown());
    EXPECT_TRUE(m_Page->GetMessagePanel()->GetLabel().Contains("head detection"));

    // Cleared here so that the two selections that follow leave exactly two entries, true for the
    // pictures and false for the return to the grid.
    m_RibbonPictures.clear();
    SelectReport(kPicture);
    EXPECT_EQ(CViewResults::MODE_PICTURES, m_Page->GetDisplayMode());
    EXPECT_TRUE(m_Page->GetPictures()->IsShown());
    EXPECT_FALSE(m_Page->CanExport());
    SelectReport(kSpeed);
    EXPECT_NE(CViewResults::MODE_PICTURES, m_Page->GetDisplayMode());
    EXPECT_EQ((std::vector<bool>{true, false}), m_RibbonPictures);
}

TEST_F(ResultsPage, DeletingReportsFiltersAndFavourites)
{
    // The orphan favourite asks before going.
    m_Ui.QueueAnswer(IDNO);
    // Index 1 is "Gone", whose report does not exist. Choosing it asks a question instead of
    // applying a view, and No keeps it in the list.
    m_Page->OnFavoriteSelected(1);
    EXPECT_EQ(2u, m_Exp->m_Favorites.size());
    m_Ui.QueueAnswer(IDYES);
    // The step is needed only after Yes: the page then opens the favourite dialog, and it is this
    // dialog that deletes.
    m_FavoriteStep = [](CDlgFavoris& dialog)
    {
        // The dialog opens on the favourite in question.
        EXPECT_EQ("Gone", dialog.GetActionPage()->GetNameEdit()->GetValue());
        return PressFavoriteButton(dialog);
    };
    m_Page->OnFavoriteSelected(1);
    ASSERT_EQ(1u, m_Exp->m_Favorites.size());
    EXPECT_EQ("<none>", Column("select Id from Favorites where Id=2"));

    SelectProtocol(2);
    ASSERT_EQ(1, CachedRows(kMazeSpeed));
    // Inserted in the database alone, for report 5, which is kMazeSpeed. Deleting the report must
    // therefore remove its favourites from the table, not just from the list in memory.
    Execute("insert into Favorites (Id, Name, IdProtocol, IdReport) values (3, 'Maze', 2, 5)");
    m_Ui.QueueAnswer(IDYES);
    m_Page->OnDeleteReport();
    // The maze protocol had a single report. With it gone the id is -1, and the combo holds one
    // placeholder entry that cannot be used.
    EXPECT_EQ(-1, m_Page->GetReportId());
    ASSERT_EQ(1u, m_Reports->GetCount());
    EXPECT_EQ("No report", m_Reports->GetString(0));
    EXPECT_FALSE(m_Page->IsReportComboUsable());
    EXPECT_EQ("<none>", Column("select Id from Favorites where Id=3"));
    EXPECT_EQ(0, CachedRows(kMazeSpeed));
    EXPECT_FALSE(m_Page->CanExport());
    EXPECT_TRUE(m_Page->GetHeader()->GetLabel().Contains("No report"));

    SelectProtocol(1);
    SelectFilter(kOddTests);
    m_Ui.QueueAnswer(IDYES);
    m_Page->OnDeleteFilter();
    // The filter now at its place in the combo is shown.
    EXPECT_EQ(kHostileFilter, m_Page->GetFilterId());
    EXPECT_EQ("Hostile", m_Filters->GetStringSelection());
    EXPECT_EQ("<none>", Column("select Id from Filters where Id=1"));
    EXPECT_TRUE(Rows().empty());

    // A read-only experiment refuses and keeps everything.
    m_Exp->Document().SetReadOnlyFlag(true);
    m_Ui.Clear();
    m_Page->OnDeleteReport();
    ASSERT_EQ(1u, m_Ui.Boxes().size());
    EXPECT_EQ("Read only", m_Ui.Boxes()[0].text);
    EXPECT_EQ(kSpeed, m_Page->GetReportId());
    // Put back before TearDown(), which stores the page's display state in the experiment.
    m_Exp->Document().SetReadOnlyFlag(false);
}

TEST_F(ResultsPage, FavouriteAppliesItsViewAndModesToggle)
{
    // The first favourite holds filter 1, the grid alone and a split of 40, and each of these is
    // checked on the page.
    m_Page->OnFavoriteSelected(0);
    EXPECT_EQ(kOddTests, m_Page->GetFilterId());
    EXPECT_EQ(CViewResults::MODE_GRID, m_Page->GetDisplayMode());
    EXPECT_DOUBLE_EQ(0.4, m_Page->GetSplitRatio());
    EXPECT_EQ("Wks", m_Page->GetGroupBy());
    EXPECT_EQ((std::vector<wxString>{"test 1=100.00", "test 3=300.00"}), Rows());
    // A flag rather than a pointer to the member: GCC 12's sanitizer build reads the fixture as null
    // in such a call and the program stops there.
    struct Step
    {
        bool chart;
        int mode;
    };
    // Mode 0 is the grid alone, 1 both and 2 the chart alone. One pane has to stay visible: hiding
    // the grid when it is alone (the third step, from 0) brings the chart in its place and gives
    // 2, and hiding the chart when it is alone (the last, from 2) gives 0.
    const Step steps[] = {{true, 1}, {true, 0}, {false, 2}, {false, 1}, {false, 2}, {true, 0}};
    for (const Step& step : steps)
    {
        if (step.chart)
            m_Page->ToggleChart();
        else
            m_Page->ToggleGrid();
        EXPECT_EQ(step.mode, m_Page->GetDisplayMode());
        EXPECT_EQ(step.mode != 2, m_Page->GetGrid()->IsShown());
        EXPECT_EQ(step.mode != 0, m_Page->GetChart()->IsShown());
    }
    EXPECT_TRUE(m_Exp->IsModified());
}

TEST_F(ResultsPage, NewFavouriteKeepsThePageStateUnderTheNameGiven)
{
    SelectFilter(kOddTests);
    // Fixes the state to be kept: the grid alone, over the odd tests. The name proposed below is
    // built from the report and the filter.
    m_Page->SetDisplayMode(CViewResults::MODE_GRID, false);
    m_FavoriteStep = [this](CDlgFavoris& dialog)
    {
        CViewFavAction* action = dialog.GetActionPage();
        EXPECT_EQ("Add a favourite", action->GetCombo()->GetStringSelection());
        EXPECT_EQ("Speed ( Odd )", action->GetNameEdit()->GetValue());
        EXPECT_TRUE(action->GetAddButton()->IsShown());
        EXPECT_FALSE(action->GetModifyButton()->IsShown());
        EXPECT_EQ("Open field", dialog.GetInfosPage()->GetProtocolText()->GetLabel());
        EXPECT_EQ("Odd", dialog.GetInfosPage()->GetFilterText()->GetLabel());
        // An empty name keeps the dialog open, the name to be typed.
        action->GetNameEdit()->ChangeValue("  ");
        EXPECT_EQ(IDCANCEL, PressFavoriteButton(dialog));
        EXPECT_EQ("Please enter a name.", m_Ui.Boxes().back().text);
        action->GetNameEdit()->ChangeValue("Odd ones");
        // Ticks the option that ends up as bUpdateFile = 1 in the favourite's row.
        dialog.GetInfosPage()->GetUpdateButton()->SetValue(true);
        SaveScreenshot(&dialog, "favourite-add-en");
        return PressFavoriteButton(dialog);
    };
    m_Page->OnNewFavorite();
    ASSERT_EQ(3u, m_Exp->m_Favorites.size());
    const CFavoris& added = *m_Exp->m_Favorites.back();
    EXPECT_EQ("Odd ones", added.m_Name);
    // Ids 1 and 2 are taken by the favourites of BuildFile(), so a newly stored one must be
    // greater.
    EXPECT_GT(added.m_Id, 2);
    EXPECT_EQ("Wks?-1", Column(wxString::Format("select GroupBy from Favorites where Id=%d", added.m_Id)));
    EXPECT_EQ("-1", Column(wxString::Format("select OrderTests from Favorites where Id=%d", added.m_Id)));
    EXPECT_EQ("1", Column(wxString::Format("select IdFilter from Favorites where Id=%d", added.m_Id)));
    EXPECT_EQ("1", Column(wxString::Format("select bUpdateFile from Favorites where Id=%d", added.m_Id)));
    // The splitter was not moved in this test, so the middle position, 0.5, is stored as 50.
    EXPECT_EQ("50", Column(wxString::Format("select SldCurve from Favorites where Id=%d", added.m_Id)));

    // Choosing an existing favourite offers to replace it under its own name.
    m_FavoriteStep = [](CDlgFavoris& dialog)
    {
        CViewFavAction* action = dialog.GetActionPage();
        // Entry 0 is the one for adding, so favourites start at 1 and this is "Fast". Setting a
        // selection from code sends no event in wxWidgets, hence the direct call of the handler.
        action->GetCombo()->SetSelection(1);
        action->OnSelChange();
        EXPECT_EQ("Fast", action->GetNameEdit()->GetValue());
        EXPECT_TRUE(action->GetModifyButton()->IsShown());
        return PressFavoriteButton(dialog);
    };
    m_Page->OnNewFavorite();
    ASSERT_EQ(3u, m_Exp->m_Favorites.size());
    EXPECT_EQ("0", Column("select TypeView from Favorites where Id=1"));
    EXPECT_EQ("1", Column("select IdFilter from Favorites where Id=1"));

    // Deleting: another favourite chosen in the dialog than the one given goes, alone.
    m_FavoriteStep = [](CDlgFavoris& dialog)
    {
        CViewFavAction* action = dialog.GetActionPage();
        EXPECT_FALSE(action->GetNameEdit()->IsEditable());
        EXPECT_EQ("Delete", action->GetModifyButton()->GetLabel());
        // The delete form has no entry for adding, so positions start with the first favourite:
        // Fast is 0, Gone 1 and Odd ones 2.
        action->GetCombo()->SetSelection(2);
        action->OnSelChange();
        EXPECT_EQ("Odd ones", action->GetNameEdit()->GetValue());
        SaveScreenshot(&dialog, "favourite-delete-en");
        return PressFavoriteButton(dialog);
    };
    // The page is given Fast (index 0), while the step picks another in the dialog. The choice
    // made in the dialog wins, so ids 1 and 2 remain.
    m_Page->OnDeleteFavorite(0);
    ASSERT_EQ(2u, m_Exp->m_Favorites.size());
    EXPECT_EQ(1, m_Exp->m_Favorites[0]->m_Id);
    EXPECT_EQ(2, m_Exp->m_Favorites[1]->m_Id);
}

TEST_F(ResultsPage, FiltersMadeCopiedAndEdited)
{
    // A list filter OK'd on the formula page becomes a formula filter and keeps its list.
    SelectFilter(kOddTests);
    m_FilterStep = [](CDlgFilters& dialog)
    {
        EXPECT_EQ(CDlgFilters::PAGE_TREE, dialog.GetPage());
        EXPECT_EQ(",1,3,", dialog.GetTreePage()->GetCheckedTestIds());
        // The page in front at OK decides the filter's type: the formula page stores type 0. The
        // list of the tree page is written as well, so the ids are not lost.
        dialog.GetFormulaPage()->GetFormulaEdit()->ChangeValue("1");
        dialog.SelectPage(CDlgFilters::PAGE_FORMULA);
    };
    m_Page->OnEditFilter();
    EXPECT_EQ("0", Column("select Type from Filters where Id=1"));
    EXPECT_EQ(",1,3,", Column("select List from Filters where Id=1"));
    EXPECT_EQ(3u, Rows().size()) << "the formula 1 passes every test";

    // A new filter may not take the name of another; both conditions empty pass no test.
    m_FilterStep = [this](CDlgFilters& dialog)
    {
        dialog.GetNameEdit()->ChangeValue("Odd");
        // The step calls the transfer itself to see the refusal. The runner calls it once more
        // when the step is over, by then with a free name.
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        EXPECT_EQ("A filter named 'Odd' already exists. Please choose another name.",
                  m_Ui.Boxes().back().text);
        dialog.GetNameEdit()->ChangeValue("Nobody");
        dialog.SelectPage(CDlgFilters::PAGE_SIMPLE);
        dialog.GetSimplePage()->Analyse();
        EXPECT_EQ(1, dialog.GetSimplePage()->GetGrid()->GetItemCount()) << "only the root";
        EXPECT_EQ("List of selected tests ( 0 test ) :", dialog.GetSimplePage()->GetCount()->GetLabel());
    };
    m_Page->OnNewFilter(false);
    EXPECT_EQ("Nobody", m_Filters->GetStringSelection());
    EXPECT_TRUE(Rows().empty());

    // Or over two animals of the first condition's list passes both.
    m_FilterStep = [](CDlgFilters& dialog)
    {
        CViewFilterSimple* page = dialog.GetSimplePage();
        page->First().m_pField->SetSelection(1);
        page->OnFieldChanged(page->First());
        // ASSERT_EQ leaves the function by a plain return, so it can stand in this step, which
        // returns nothing, but not in a favourite step, which returns a code.
        ASSERT_EQ(2u, page->First().m_pValues->GetCount());
        page->First().m_pValues->Check(0);
        page->First().m_pValues->Check(1);
        page->GetLogic()->SetSelection(1);
        page->Analyse();
        // The dialog counts the tests of the protocol whether analysed or not, so test 4 is
        // included. The grid shows analysed tests only, which is why three rows are expected
        // afterwards.
        EXPECT_EQ("List of selected tests ( 4 tests ) :", page->GetCount()->GetLabel());
        dialog.GetNameEdit()->ChangeValue("Everyone");
    };
    m_Page->OnNewFilter(true);
    EXPECT_EQ("Everyone", m_Filters->GetStringSelection());
    EXPECT_EQ(3u, Rows().size());
    EXPECT_EQ("2", Column("select Type from Filters where Name='Everyone'"));

    // Editing is refused on a read-only experiment and stays open.
    m_Exp->Document().SetReadOnlyFlag(true);
    m_FilterStep = [this](CDlgFilters& dialog)
    {
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        EXPECT_EQ("Read only", m_Ui.Boxes().back().text);
    };
    // The refused transfer comes back to the page as Cancel, so the filter stays as it was.
    m_Page->OnEditFilter();
    m_Exp->Document().SetReadOnlyFlag(false);
}

TEST_F(ResultsPage, NewCopiedAndEditedReports)
{
    // A copy keeps the grouping and the filter of the report it was made from.
    SelectFilter(kOddTests);
    m_Page->CollapseTestGroups();
    m_ReportStep = [](CDlgReport& dialog)
    {
        EXPECT_EQ("", dialog.GetNameEdit()->GetValue()) << "a copy starts without a name";
        // SetValue sends the same text event as typing does, whereas ChangeValue sends none; the
        // dialog is thus told of the new name.
        dialog.GetNameEdit()->SetValue("Speed again");
    };
    m_Page->OnNewReport(true);
    const int copy = m_Page->GetReportId();
    // Ids up to kMazeSpeed are taken by BuildFile(), so a greater one proves that a new row was
    // stored and selected.
    EXPECT_GT(copy, kMazeSpeed);
    EXPECT_EQ("Speed again", m_Reports->GetStringSelection());
    EXPECT_EQ(kOddTests, m_Page->GetFilterId());
    EXPECT_TRUE(Rows().empty()) << "its groups of tests stay collapsed";
    m_Page->ExpandAllGroups();
    EXPECT_EQ((std::vector<wxString>{"test 1=100.00", "test 3=300.00"}), Rows());

    // A new report starts with the default view.
    m_ReportStep = [](CDlgReport& dialog)
    {
        dialog.GetTypePage()->SelectType(kResultTrackImage);
        dialog.GetNameEdit()->SetValue("Paths");
    };
    m_Page->OnNewReport(false);
    EXPECT_EQ("Paths", m_Reports->GetStringSelection());
    EXPECT_EQ(CViewResults::MODE_PICTURES, m_Page->GetDisplayMode());
    // The page was on a copy that had taken over its filter and view, yet the new report starts
    // with the default grouping and an even split.
    EXPECT_EQ("Wks", m_Page->GetGroupBy());
    EXPECT_DOUBLE_EQ(0.5, m_Page->GetSplitRatio());

    // A rename keeps the cached values, a change of what is computed drops them.
    SelectReport(kSpeed);
    // The report now shows the two odd tests, but the three values stored at opening, before a
    // filter was chosen, are still there.
    ASSERT_EQ(3, CachedRows(kSpeed));
    const int runs = m_nRuns;
    m_ReportStep = [](CDlgReport& dialog) { dialog.GetNameEdit()->SetValue("Mean speed"); };
    m_Page->OnEditReport();
    EXPECT_EQ("Mean speed", m_Reports->GetStringSelection());
    EXPECT_TRUE(m_Page->GetHeader()->GetLabel().Contains("Mean speed"));
    EXPECT_EQ(runs, m_nRuns) << "nothing computed";
    EXPECT_EQ(3, CachedRows(kSpeed));
    m_ReportStep = [](CDlgReport& dialog)
    {
        dialog.GetTypePage()->SelectType(kResultMaxDistance);
        dialog.GetNameEdit()->SetValue("Farthest");
    };
    m_Page->OnEditReport();
    EXPECT_EQ(runs + 1, m_nRuns);
    EXPECT_EQ(kResultMaxDistance, m_Page->GetReportType());
    // The new type makes the three old values useless. Only the tests passing the filter, 1 and 3,
    // are computed anew, so two rows are stored.
    EXPECT_EQ(2, CachedRows(kSpeed)) << "computed again for the tests of its filter, and stored";
    // The protocol in memory holds the edited definition too.
    bool found = false;
    for (const auto& result : m_Exp->FindProtocol(1)->m_Results)
        if (result->m_Id == kSpeed)
            found = result->m_Type == kResultMaxDistance && result->m_Name == "Farthest";
    EXPECT_TRUE(found);
}

TEST_F(ResultsPage, TheShownReportIsExportedAsAWorkbookOrATextAndItsFileRemembered)
{
    SelectFilter(kOddTests);
    m_Page->SetDisplayMode(CViewResults::MODE_GRID, false);
    {
        // The menu is owned by the caller; the block frees it before the export starts.
        std::unique_ptr<wxMenu> menu(m_Page->CreateGridMenu());
        EXPECT_TRUE(menu->IsEnabled(platform::ToMenuId(CViewResults::ID_EXPORT)));
    }
    const std::filesystem::path book = m_file.Dir().File("speed.xlsx");
    // The file name and the answer are queued first, because the command returns only after its
    // dialogs are over.
    m_Ui.QueueSavePath(wxString::FromUTF8(book.string()), kExportFilterWorkbook);
    m_Ui.QueueAnswer(IDNO);
    Command(ID_BT_RIBB_REPORTS_EXPORT_GRID);
    ASSERT_TRUE(std::filesystem::exists(book));
    // The report's lines, then each test's row: test 1 walks 100 mm in a second, test 3 300 mm.
    const std::string read = testlib::RunPythonOnFile(book, R"(
import openpyxl
ws = openpyxl.load_workbook(path).active
print('|'.join(str(ws.cell(row=r, column=2).value) for r in range(12, 15)))
for row in ws.iter_rows(min_row=18, values_only=True):
    cells = [c for c in row if c is not None]
    if cells and str(cells[0]).startswith('test'):
        print(cells[0], float(round(cells[1], 2)))
)");
    // The script prints rows 12 to 14 of the second column, joined by bars, then the first two
    // filled cells of each test row from row 18 on. Empty cells are skipped, so the check does not
    // depend on the column where the table starts.
    EXPECT_EQ("Open field|Speed|Odd\ntest 1 100.0\ntest 3 300.0\n", read);
    m_Page->SaveResultDisplayState();
    EXPECT_EQ("..\\speed.xlsx", Column("select File from Results where Id=1"))
        << "kept beside the experiment";

    // The text form; the workbook's name is the dialog's first name.
    const std::filesystem::path text = m_file.Dir().File("speed.csv");
    m_Ui.QueueSavePath(wxString::FromUTF8(text.string()), kExportFilterSemicolon);
    m_Ui.QueueAnswer(IDNO);
    m_Page->ExportResults();
    ASSERT_FALSE(m_Ui.SaveRequests().empty());
    // The dialog proposes the file last used for this report, even though the format chosen now is
    // another.
    EXPECT_EQ("speed.xlsx", m_Ui.SaveRequests().back().defaultFile);
    // The "utf-8-sig" codec drops a byte order mark if there is one, and Python's text mode turns
    // line ends into "\n", so the expected lines match whichever line ends the file has.
    const std::string written =
        testlib::RunPythonOnFile(text, "print(open(path, encoding='utf-8-sig').read())");
    EXPECT_NE(std::string::npos, written.find("Protocol : Open field\nReport : Speed\nFilter : Odd\n"))
        << written;

    // Nothing to export while the page waits for its refresh.
    ASSERT_TRUE(m_Exp->SetRefreshResultAuto(false));
    SelectFilter(-1);
    ASSERT_TRUE(m_Page->IsMessageShown());
    // Requests of the two exports above are still recorded, so the check is that their number does
    // not grow.
    const std::size_t asked = m_Ui.SaveRequests().size();
    Command(ID_BT_RIBB_REPORTS_EXPORT_GRID);
    EXPECT_EQ(asked, m_Ui.SaveRequests().size());
    std::unique_ptr<wxMenu> menu(m_Page->CreateGridMenu());
    EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(CViewResults::ID_EXPORT)));
}

TEST_F(ResultsPage, APictureReportIsSavedAsAPageWithItsImagesOnlyInThePictureMode)
{
    const std::filesystem::path page = m_file.Dir().File("tracks.html");
    m_Ui.QueueSavePath(wxString::FromUTF8(page.string()), 0);
    // The command does nothing while the grid is shown. The queued path is not used up and serves
    // the second command below.
    Command(ID_BT_RIBB_REPORTS_SAVE_HEATMAP);
    EXPECT_TRUE(m_Ui.SaveRequests().empty()) << "no picture report shown";

    SelectReport(kPicture);
    ASSERT_EQ(CViewResults::MODE_PICTURES, m_Page->GetDisplayMode());
    Command(ID_BT_RIBB_REPORTS_SAVE_HEATMAP);
    ASSERT_TRUE(std::filesystem::exists(page));
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One picture for each analysed test; test 4 is not.
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "tracks_files/morvena_img" + std::to_string(i) + ".png";
        EXPECT_EQ(i < 3, std::filesystem::exists(m_file.Dir().File(name))) << name;
        EXPECT_EQ(i < 3, html.find("<img src=\"" + name + "\"") != std::string::npos) << name;
    }
    m_Page->SaveResultDisplayState();
    EXPECT_EQ("..\\tracks.html", Column("select File from Results where Id=2"));
}

TEST_F(ResultsPage, EditProtocolOpensThePageProtocolAndTheCombosFollowItsName)
{
    std::vector<int> edited;
    // Stands in for the protocol editor: it notes the id asked for and renames the protocol in
    // memory, as an edit would. The combos must then be filled again from the protocols.
    m_Page->m_EditProtocol = [&](int id)
    {
        edited.push_back(id);
        m_Exp->FindProtocol(id)->m_Name = "Renamed";
    };
    Command(ID_BT_RIBB_REPORTS_EDIT_PROTOCOL);
    SelectProtocol(2);
    Command(ID_BT_RIBB_REPORTS_EDIT_PROTOCOL);
    EXPECT_EQ((std::vector<int>{1, 2}), edited);
    ASSERT_EQ(2u, m_Protocols->GetCount());
    EXPECT_EQ("Renamed", m_Protocols->GetString(0));
    EXPECT_EQ("Renamed", m_Protocols->GetStringSelection());
}

TEST_F(ResultsPage, TheGalleryRowsFollowTheFavouritesAndApplyThem)
{
    ASSERT_NE(nullptr, m_Page->GetGallery());
    EXPECT_EQ(2u, m_Gallery->GetCount());
    EXPECT_EQ("Protocol : Open field, Report : Speed, Filter : Odd",
              m_Page->GetGallery()->GetFavoriteTexts(0).m_Description);
    EXPECT_EQ("", m_Page->GetGallery()->GetFavoriteTexts(1).m_Description) << "its report is gone";

    // Selecting an item from code raises no event, so the gallery's command is sent separately;
    // the page then reads which item is selected.
    m_Gallery->SetSelection(m_Gallery->GetItem(0));
    Command(ID_GAL_RIBB_FAVORITES);
    EXPECT_EQ(kOddTests, m_Page->GetFilterId());
    EXPECT_EQ(CViewResults::MODE_GRID, m_Page->GetDisplayMode());

    m_FavoriteStep = [](CDlgFavoris& dialog)
    {
        dialog.GetActionPage()->GetNameEdit()->ChangeValue("Odd ones");
        return PressFavoriteButton(dialog);
    };
    Command(ID_BT_RIBB_REPORTS_NEW_FAVORITE);
    ASSERT_EQ(3u, m_Gallery->GetCount());
    EXPECT_EQ(2, m_Page->GetGallery()->GetSelection()) << "the new one";

    // A favourite added behind the gallery's back: the rows are counted again as the pointer comes.
    m_Exp->m_Favorites.pop_back();
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    m_Gallery->ProcessWindowEvent(enter);
    EXPECT_EQ(2u, m_Gallery->GetCount());

    // A language change makes the ribbon's gallery anew: the rows are made over the new one.
    AppCore().m_Language.SetInterfaceLanguage(1036);
    // This destroys the gallery the page has been using. ApplyLanguage() has to follow before
    // anything else touches it, as it makes the page take the new one and fill it.
    MakeGallery();
    m_Page->ApplyLanguage();
    EXPECT_EQ(2u, m_Gallery->GetCount());
    EXPECT_EQ("Protocole : Open field, Rapport : Speed, Filtre : Odd",
              m_Page->GetGallery()->GetFavoriteTexts(0).m_Description);
}

TEST_F(ResultsPage, ScreenshotsInBothLanguages)
{
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The page does not follow a change of language by itself; this call renews its texts.
        m_Page->ApplyLanguage();
        const wxString suffix = language == 1036 ? "fr" : "en";
        m_Page->SetDisplayMode(CViewResults::MODE_GRID_CHART, true);
        Pump(100);
        SaveScreenshot(m_Frame, "results-grid-chart-" + suffix);
        m_Page->SetDisplayMode(CViewResults::MODE_CHART, true);
        Pump(100);
        SaveScreenshot(m_Frame, "results-chart-" + suffix);
        m_Page->SetDisplayMode(CViewResults::MODE_GRID, true);
        Pump(100);
        SaveScreenshot(m_Frame, "results-grid-" + suffix);
        // Without automatic refresh the filter change brings up the message panel, which is the
        // state the picture needs.
        ASSERT_TRUE(m_Exp->SetRefreshResultAuto(false));
        SelectFilter(kOddTests);
        Pump(100);
        SaveScreenshot(m_Frame, "results-message-" + suffix);
        m_Page->OnMessageLink(CViewResults::kLinkRefresh);
        SelectReport(kHead);
        Pump(100);
        SaveScreenshot(m_Frame, "results-unavailable-" + suffix);
        // The report and the filter are put back while the refresh is still manual; automatic
        // refresh is on again before the picture report is chosen, and the next language starts
        // from there.
        SelectReport(kSpeed);
        SelectFilter(-1);
        ASSERT_TRUE(m_Exp->SetRefreshResultAuto(true));
        SelectReport(kPicture);
        Pump(100);
        SaveScreenshot(m_Frame, "results-pictures-" + suffix);
        SelectReport(kSpeed);
        // The step refers to variables of this round by reference, so it is valid only until the
        // round ends. The next round sets it anew before opening a dialog.
        m_ReportStep = [&](CDlgReport& dialog)
        {
            SaveScreenshot(&dialog, "report-dialog-" + suffix);
            dialog.GetNameEdit()->ChangeValue(wxString());
        };
        m_Page->OnEditReport();
        m_Page->OnRefreshButton(false);
        EXPECT_EQ(language == 1036 ? "Aucun filtre ( tous les tests )" : "No filter ( all tests )",
                  m_Filters->GetString(0));
        for (int page : {0, 1, 2})
        {
            m_FilterStep = [&](CDlgFilters& dialog)
            {
                dialog.SelectPage(page);
                SaveScreenshot(&dialog, wxString::Format("filters-%d-%s", page, suffix));
                dialog.GetNameEdit()->ChangeValue(wxString());
            };
            m_Page->OnNewFilter(false);
        }
        for (int mode : {0, 1})
        {
            // Returning Cancel leaves the favourites as they are, so both languages show the same
            // list and index 0 still exists for the delete form.
            m_FavoriteStep = [&](CDlgFavoris& dialog)
            {
                SaveScreenshot(&dialog, wxString::Format("favourite-%s-%s", mode ? "delete" : "add", suffix));
                return static_cast<int>(IDCANCEL);
            };
            if (mode)
                m_Page->OnDeleteFavorite(0);
            else
                m_Page->OnNewFavorite();
        }
    }
}

} // namespace
