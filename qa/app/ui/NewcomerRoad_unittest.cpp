// The main window as a newcomer meets it: the ribbon's own buttons clicked with the pointer, the
// panes and pages read back after each step.
#include "app/ui/ChildView.h"
#include "app/ui/DlgRenameExperiment.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneTest.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/ResultsCommands.h"
#include "app/ui/TestPanels.h"
#include "app/ui/ViewVideoInfos.h"
#include "controls/BigHeaderCtrl.h"
#include "controls/MyEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "detect/InfosAnalyse.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewExperiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "platform/AppMessage.h"
#include "protocol/ResultProperties.h"
#include "reports/ui/MyChart.h"
#include "reports/ui/ReportGridCtrl.h"
#include "results/ResultTypes.h"
#include "results/ui/DlgReport.h"
#include "results/ui/ViewReportType.h"
#include "results/ui/ViewResults.h"

#include "LangIds.h"

#include "../../controls/Screenshot.h"

#include "controls/DialogDriver.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "SecondApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>

namespace
{

// Drives the application's real main window with simulated pointer clicks and checks what pages,
// panes and ribbon show afterwards. The class here loads the interface texts and resources once,
// before the first test. Each test then gets its own window and experiment file from the fixture:
// it fills the file by SQL, opens it, acts through the ribbon or the frame, and pumps events until
// the result can be read. The interface language is process-wide state, so the fixture puts
// English back after each test. Screenshots are saved along the way.
class Texts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest owns
// the object and deletes it, so it must not be deleted here.
const auto* const kTexts = ::testing::AddGlobalTestEnvironment(new Texts);

// The condition is never true, so the pump runs for its full time. Unlike a sleep, this lets
// pending paints, layouts and posted messages be handled while the test waits.
void Wait(int ms)
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(ms));
}

// The program's main window over a second application object, with the ribbon's file commands
// bound as the program binds them.
struct ProgramWindow : ::testing::Test
{
    // The application and frame pointers are borrowed from the second application object and stay
    // valid only as long as it lives. Whether the window was created is only recorded here,
    // because a fatal assertion cannot be used in a constructor; the tests assert it first.
    ProgramWindow() : app(&second.App()), frame(&second.Frame()), created(second.IsCreated())
    {
        frame->SetCommandAreas(app->CommandAreas());
        // The fixed, wide size gives the ribbon room for its panels, since ClickRibbon fails on a
        // folded one.
        frame->SetSize(wxRect(0, 0, 1280, 960));
        Wait(100);
    }
    // Runs even when a test stopped early while in French, so the next test starts in English. The
    // frame is still alive here, because members are destroyed after this body.
    ~ProgramWindow() override { UseLanguage(1033); }

    void UseLanguage(int language)
    {
        // The language is switched first, so that the frame reads its texts from the new one when
        // it applies it.
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        frame->ApplyLanguage(false);
    }
    // The SQL rows must be written to the file before this call. The assertions return only from
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void OpenExperiment()
    {
        ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
        ASSERT_TRUE(app->Experiment().FinishWorkingCopy());
    }

    // The reports experiment open on the results page, its numbers report shown.
    void ShowReportsPage(CViewResults*& page);

    // A click of the pointer in the middle of the ribbon's button of that command.
    void ClickRibbon(int command, int category)
    {
        // The category has to be active and laid out before the button bar is looked up, as the
        // button's rectangle and visibility depend on that layout.
        CMainRibbon* ribbon = frame->GetRibbon();
        ASSERT_NE(nullptr, ribbon);
        ASSERT_TRUE(ribbon->ActivateCategory(category));
        Wait(100);
        wxRibbonButtonBar* bar = ribbon->FindButtonBar(command, category);
        ASSERT_NE(nullptr, bar);
        // The rectangle is in the bar's own coordinates and is converted to screen coordinates for
        // the pointer. A button at (10, 4) of 40 by 60 is clicked at (30, 34) within the bar.
        const wxRect rect = bar->GetItemRect(command);
        ASSERT_FALSE(rect.IsEmpty());
        ASSERT_TRUE(bar->IsShownOnScreen()) << "the button's panel is folded";
        wxUIActionSimulator sim;
        sim.MouseMove(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        // Gives the bar time to see the pointer arrive before the button is pressed. After the
        // click, callers pump events themselves until its effect shows.
        Wait(80);
        sim.MouseClick();
    }

    // Declaration order matters: the file exists before the second application is built and
    // outlives it, and that application must be initialised before the two pointers taken from it.
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"road.mvdb"};
    CSecondApp second;
    CMorvenaApp* app;
    CMainFrame* frame;
    bool created;
};

// One protocol with its arena, one test and a numbers report shown by default.
void BuildReportsExperiment(const wxString& path)
{
    CResultProperties report;
    report.m_Type = kResultDistanceInZone;
    // The protocol's DefaultResult of 1 is the Id of the result inserted below, which points back
    // to protocol 1. That link is what makes the report show by default. The formatted texts go
    // between SQL quotes unescaped, so they must hold no apostrophe.
    const wxString protocol =
        wxString::Format("insert into Protocols(Id, Name, Width, Height, Diagram, DefaultResult) values "
                         "(1, 'Open field', 640, 480, '%s', 1)",
                         kDefaultFlow);
    const wxString result =
        wxString::Format("insert into Results (Id, Name, Config, IdProtocol) values (1, 'Distance', '%s', 1)",
                         report.ToText());
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(
        path,
        {protocol.utf8_str(),
         "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
         "(1, 1, 'arena', 1, 2, '93;20;523;450')",
         result.utf8_str(), "insert into Animals(Id, Name) values (1, 'Mouse')",
         "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (1, 'Mouse 1', 1, 1)"},
        &error))
        << error;
}

void ProgramWindow::ShowReportsPage(CViewResults*& page)
{
    // The page comes back through the parameter because fatal assertions need a function returning
    // void. It stays null if a step before the lookup fails.
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(BuildReportsExperiment(file.Path()));
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    frame->ShowPageCategory(CChildView::PAGE_RESULTS);
    page = GetResultsPage(*frame);
    ASSERT_NE(nullptr, page);
    // Opening the page does not guarantee that the report is loaded yet, so events are pumped
    // until report 1 is the one shown.
    testlib::PumpUntil([page] { return page->GetReportId() == 1; });
}

// Reports > New, a report of another kind than the one shown, OK: the ribbon takes the panels of
// the new kind once its own button is done with the click, and the program goes on.
TEST_F(ProgramWindow, NewReportOfTheOtherKindThroughTheRibbonsButton)
{
    CViewResults* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowReportsPage(page));
    ASSERT_EQ(kResultDistanceInZone, page->GetReportType());

    struct Case
    {
        int type;
        const char* name;
        bool pictures;
    };
    // The sequence goes from numbers to pictures, back to numbers, to pictures, and then from one
    // picture kind to another. Heat map comes twice under different names, so a repeated kind must
    // still make a new report. With the one already in the file, these four give the five reports
    // counted after the loop.
    const Case cases[] = {{kResultHeatmap, "Where it stays", true},
                          {kResultEntries, "Entries", false},
                          {kResultTrackImage, "Its path", true},
                          {kResultHeatmap, "Heat again", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The driver is set up before the click because it has to be waiting when the dialog
        // opens. It captures the case by reference, which is fine as both live until the end of
        // this pass.
        DialogDriver answer([] { return FindShown<CDlgReport>() != nullptr; },
                            [&c]
                            {
                                CDlgReport* dialog = FindShown<CDlgReport>();
                                dialog->GetTypePage()->SelectType(c.type);
                                dialog->GetNameEdit()->ChangeValue(c.name);
                                Click(dialog->GetButton(IDOK));
                            });
        ASSERT_NO_FATAL_FAILURE(ClickRibbon(ID_BT_RIBB_REPORTS_NEW_REPORT, CMainRibbon::CAT_RESULTS));
        ASSERT_TRUE(testlib::PumpUntil([&answer] { return answer.Ran(); }));
        // The result of this wait is not checked: on a timeout the comparison below fails and
        // prints the actual kind.
        testlib::PumpUntil([page, &c] { return page->GetReportType() == c.type; });
        Wait(300);
        EXPECT_EQ(c.type, page->GetReportType());
        // Comparing the two booleans checks both directions: picture kinds must switch to picture
        // mode and number kinds must leave it.
        EXPECT_EQ(c.pictures, page->GetDisplayMode() == CViewResults::MODE_PICTURES);
        CMainRibbon* ribbon = frame->GetRibbon();
        EXPECT_EQ(c.pictures, ribbon->IsResultsHeatmap());
        // The rebuilt bar offers what the kind shown needs, and its combos name the new report.
        EXPECT_EQ(c.pictures, ribbon->HasElement(ID_BT_RIBB_REPORTS_SAVE_HEATMAP, CMainRibbon::CAT_RESULTS));
        EXPECT_EQ(c.name, ribbon->GetReportsReportCombo()->GetStringSelection());
        EXPECT_TRUE(ribbon->HasElement(ID_BT_RIBB_REPORTS_NEW_REPORT, CMainRibbon::CAT_RESULTS));
    }
    SaveScreenshot(frame, "road-new-report-en");
    // Each report was stored once.
    EXPECT_EQ(5u, app->Experiment().FindProtocol(1)->m_Results.size());
    // The heat map's panel, in French too.
    UseLanguage(1036);
    Wait(300);
    SaveScreenshot(frame, "road-new-report-fr");
}

// The results chart with no test ticked says what would fill it.
TEST_F(ProgramWindow, TheEmptyResultsChartSaysToTickTests)
{
    CViewResults* page = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowReportsPage(page));
    // The button is clicked only when the chart is hidden, since a click on a show/hide check
    // could otherwise hide it.
    if (!page->GetChart()->IsShownOnScreen())
    {
        ASSERT_NO_FATAL_FAILURE(ClickRibbon(ID_CHK_RIBB_REPORTS_SHOW_CHART, CMainRibbon::CAT_RESULTS));
    }
    testlib::PumpUntil([page] { return page->GetChart()->IsShownOnScreen(); });
    Wait(300);
    ASSERT_TRUE(page->GetChart()->IsShownOnScreen());
    // The experiment does hold a test, but none is ticked, so there must be no series and the hint
    // must be set.
    EXPECT_TRUE(page->GetChart()->GetView().m_Series.empty());
    EXPECT_EQ(LangString(IDS_CHART_TICK_TESTS), page->GetChart()->GetEmptyHint());
    SaveScreenshot(frame, "road-empty-chart-en");
    UseLanguage(1036);
    Wait(300);
    // LangString now returns the French text, so this passes only if the hint followed the
    // language change.
    EXPECT_EQ(LangString(IDS_CHART_TICK_TESTS), page->GetChart()->GetEmptyHint());
    SaveScreenshot(frame, "road-empty-chart-fr");
}

// An analysed test whose run the user stopped, and a test never analysed; the first one's video.
void BuildStoppedRunExperiment(const wxString& path)
{
    // The last value of 906 is one below the NbFrames of 907 in the video row further down; keep
    // the two in step when changing either.
    tInfosAnalyse infos;
    infos.m_first[0] = 0;
    infos.m_first[1] = 0;
    infos.m_last[0] = 906;
    infos.m_last[1] = 30000;
    infos.m_last[2] = 3;
    const wxString protocol = wxString::Format(
        "insert into Protocols(Id, Name, Width, Height, Diagram) values (1, 'Open field', 640, 480, '%s')",
        kDefaultFlow);
    // Test 1 has Source 1, the Id of the video inserted below, and carries the analysis infos.
    // Test 2 has Source -1, no analysis date and empty infos. Its long title is measured again,
    // word for word, by the test of the list's columns.
    const wxString tests =
        wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, DateAnalyse, "
                         "InfosAnalyse, Duration) values "
                         "(1, 'Mouse 1', 1, 1, 1, 1767000000, '%s', 30), (2, 'Mouse 2 of the second cohort, "
                         "left cage', 1, 1, -1, 0, '', 0)",
                         FormatInfosAnalyse(infos));
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(
        path,
        {protocol.utf8_str(),
         "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
         "(1, 1, 'arena', 1, 2, '93;20;523;450')",
         "insert into Animals(Id, Name) values (1, 'Mouse')", tests.utf8_str(),
         "insert into TestsPoints(Id) values (1), (2)",
         "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
         "(1, 'mouse 1', 'mouse 1.avi', 1000, 907, 30240, 640, 480)"},
        &error))
        << error;
}

// The id is a Windows language identifier, 1033 for US English and 1036 for French. The short text
// ends the screenshot names and labels failures.
struct Language
{
    int id;
    const char* shot;
};
const Language kLanguages[] = {{1033, "en"}, {1036, "fr"}};

// The current-test pane with no test says what to do; a stopped run shows as the analysis it is
// and says how it ended, in both languages.
TEST_F(ProgramWindow, TheTestPaneSaysWhenThereIsNoTestAndHowAStoppedRunEnded)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(BuildStoppedRunExperiment(file.Path()));
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    // A null result here means either no pane or a pane of another class; both stop the test.
    auto* pane = dynamic_cast<CPaneTest*>(frame->GetTestPane());
    ASSERT_NE(nullptr, pane);
    for (const Language& language : kLanguages)
    {
        SCOPED_TRACE(language.shot);
        UseLanguage(language.id);
        // Needed on the second pass, as the first one leaves test 1 current.
        app->Experiment().SetCurrentTest(-1);
        frame->ShowPageCategory(CChildView::PAGE_TEST);
        frame->RefreshTestPanels();
        Wait(200);
        EXPECT_TRUE(pane->GetNoTestText()->IsShown());
        // The label may be wrapped with line breaks to fit the pane, so they are turned back into
        // spaces and the trailing space is trimmed before comparing with the unwrapped text.
        wxString shown = pane->GetNoTestText()->GetLabel();
        shown.Replace("\n", " ");
        EXPECT_EQ(LangString(IDS_PANE_NO_CURRENT_TEST), shown.Trim());
        EXPECT_FALSE(pane->GetInfos()->IsShown());
        EXPECT_FALSE(pane->GetAnalyse()->IsShown());
        SaveScreenshot(frame, wxString("road-no-current-test-") + language.shot);

        app->TestCommands().Show(1);
        frame->RefreshTestPanels();
        Wait(300);
        EXPECT_FALSE(pane->GetNoTestText()->IsShown());
        EXPECT_TRUE(pane->GetInfos()->IsShown());
        const wxString html = pane->GetInfos()->GetHtml()->GetLabel();
        EXPECT_EQ(TestStatus::Analysed, app->Experiment().m_CurrentTest.GetStatus(app->Experiment(), true))
            << "the stored state stays analysed";
        // Trim(false) strips the left side and Trim() the right, so the expected text has exactly
        // one space between the status and how the run ended.
        wxString stopped = LangString(IDS_END_ABORTED_BY_USER);
        stopped.Trim(false).Trim();
        EXPECT_TRUE(html.Contains(wxString::Format(": %s %s", LangString(IDS_STATUS_COMPLETED), stopped)))
            << html;
        SaveScreenshot(frame, wxString("road-stopped-run-") + language.shot);
    }
}

// The tests list's columns show their whole titles in either language, and a width the user
// gives is kept.
TEST_F(ProgramWindow, TheTestsListsColumnsShowTheirTitlesInBothLanguages)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(BuildStoppedRunExperiment(file.Path()));
    for (const Language& language : kLanguages)
    {
        SCOPED_TRACE(language.shot);
        // The language is set before the experiment is opened and the page shown, so each pass
        // checks the list in its own language. The file is built only once and reopened each time.
        UseLanguage(language.id);
        ASSERT_NO_FATAL_FAILURE(OpenExperiment());
        frame->ShowPageCategory(CChildView::PAGE_TESTS);
        auto* page =
            dynamic_cast<CViewLstTests*>(frame->GetChildView()->GetPageWindow(CChildView::PAGE_TESTS));
        ASSERT_NE(nullptr, page);
        CReportGridCtrl* grid = page->GetGrid();
        Wait(200);
        // Widths are measured with the header's own font, since another font would give other text
        // extents.
        wxClientDC dc(grid->GetHeader());
        dc.SetFont(grid->GetHeader()->GetFont());
        ASSERT_GT(grid->GetColumnCount(), 3);
        // The status column is found by its translated title rather than by a fixed position; -1
        // left after the loop means it was not found and fails the test.
        int status = -1;
        for (int column = 0; column < grid->GetColumnCount(); ++column)
        {
            const wxString title = grid->GetColumnTitle(column);
            // A title can span several lines, so only its widest line counts. If that is 70 pixels
            // wide, the column must be at least 78. The null escape character turns off escaping
            // in wxSplit.
            int widest = 0;
            for (const wxString& line : wxSplit(title, '\n', '\0'))
                widest = std::max(widest, dc.GetTextExtent(line).x);
            EXPECT_GE(grid->GetColumnWidth(column), widest + 8) << title;
            if (title == LangString(IDS_STATUS_OF_THE_TEST))
                status = column;
        }
        // The titles' column shows the long title whole, beside its tree's indentation.
        {
            wxClientDC rows(grid->GetBody());
            rows.SetFont(grid->GetFont());
            EXPECT_GE(grid->GetColumnWidth(0),
                      rows.GetTextExtent("Mouse 2 of the second cohort, left cage").x + 40);
        }
        SaveScreenshot(frame, wxString("road-tests-list-") + language.shot);
        // The user narrows the status column by its header: the width stays when the columns
        // are built again.
        ASSERT_GE(status, 0);
        // No real drag takes place, so the test both sets the width and sends the event that ends
        // a header resize. The event is what marks the width as the user's choice before the
        // columns are rebuilt.
        wxHeaderCtrlEvent resized(wxEVT_HEADER_END_RESIZE, grid->GetHeader()->GetId());
        resized.SetColumn(status);
        resized.SetWidth(60);
        resized.SetEventObject(grid->GetHeader());
        grid->SetColumnWidth(status, 60);
        grid->ProcessWindowEvent(resized);
        grid->RebuildColumns();
        EXPECT_EQ(60, grid->GetColumnWidth(status));
        // The next pass opens the same file, so this one is closed here, with its modified flag
        // cleared first.
        app->Experiment().Document().SetModifiedFlag(false);
        app->Experiment().Close(true);
    }
}

// A user's rename: the experiment page's header names the new file.
TEST_F(ProgramWindow, RenameThroughTheRibbonRenamesTheExperimentPagesHeader)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(BuildStoppedRunExperiment(file.Path()));
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    frame->ShowPageCategory(CChildView::PAGE_EXPERIMENT);
    auto* page =
        dynamic_cast<CViewExperiment*>(frame->GetChildView()->GetPageWindow(CChildView::PAGE_EXPERIMENT));
    ASSERT_NE(nullptr, page);
    Wait(100);
    // Makes sure the header shows the old name, taken from road.mvdb, so that the checks after the
    // rename prove a change.
    ASSERT_TRUE(page->GetHeaderText().Contains("road"));
    // As with the report dialog, the driver must be waiting before the click opens the dialog.
    DialogDriver answer([] { return FindShown<CDlgRenameExperiment>() != nullptr; },
                        []
                        {
                            CDlgRenameExperiment* dialog = FindShown<CDlgRenameExperiment>();
                            dialog->GetEdit()->ChangeValue("open field");
                            Click(dialog->GetButton(IDOK));
                        });
    ASSERT_NO_FATAL_FAILURE(ClickRibbon(ID_BT_RIBB_EXP_RENAME, CMainRibbon::CAT_EXPERIMENT));
    ASSERT_TRUE(testlib::PumpUntil([&answer] { return answer.Ran(); }));
    Wait(300);
    // The name was typed without an extension, so the rename has to add .mvdb itself.
    EXPECT_TRUE(app->Experiment().GetExperimentPath().EndsWith("open field.mvdb"));
    const wxString header = page->GetHeaderText();
    // The search is case-sensitive, so the protocol's name "Open field" cannot satisfy it by
    // accident.
    EXPECT_TRUE(header.Contains("open field")) << header;
    EXPECT_TRUE(header.Contains(app->Experiment().GetExperimentPath())) << header;
    EXPECT_FALSE(header.Contains("road.mvdb")) << header;
}

// The current-video panel's link beside a test makes it current and shows it; the home category
// shows no empty band of panels.
TEST_F(ProgramWindow, TheVideoPanelsTestLinkShowsThatTestAndHomeHasNoEmptyBand)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(BuildStoppedRunExperiment(file.Path()));
    CMainRibbon* ribbon = frame->GetRibbon();
    ASSERT_TRUE(ribbon->ActivateCategory(CMainRibbon::CAT_HOME));
    Wait(100);
    EXPECT_FALSE(ribbon->GetBar()->ArePanelsShown());
    // Taken before an experiment is opened, while no panels are shown, to serve as the baseline
    // for the taller ribbon below.
    const int homeHeight = ribbon->GetBar()->GetSize().y;
    SaveScreenshot(frame, "road-home-en");
    ASSERT_NO_FATAL_FAILURE(OpenExperiment());
    // Video 1 is the Source of test 1, so the panel's first link, index 0, must lead to that test.
    app->Experiment().SetCurrentVideo(1, -1, false, -1);
    frame->ShowPageCategory(CChildView::PAGE_VIDEO);
    Wait(200);
    EXPECT_TRUE(ribbon->GetBar()->ArePanelsShown());
    EXPECT_GT(ribbon->GetBar()->GetSize().y, homeHeight + 20);
    auto* pane = dynamic_cast<CPaneVideo*>(frame->GetVideoPane());
    ASSERT_NE(nullptr, pane);
    const wxString html = pane->GetInfos()->GetHtml()->GetLabel();
    // Confirms that the page really holds the link before its code is sent, so the message below
    // stands for a click the user could make.
    ASSERT_TRUE(html.Contains(wxString::Format("msg=\"%d\"", CViewVideoInfos::TestLinkCode(0)))) << html;
    // What a click on the link sends the panel.
    platform::PostAppMessage(pane->GetInfos(), WM_APP + 7, CViewVideoInfos::TestLinkCode(0), 0);
    // The message is posted, not handled at once, so events are pumped until the test page comes
    // up.
    testlib::PumpUntil([this] { return frame->GetPage() == CChildView::PAGE_TEST; });
    EXPECT_EQ(1, app->Experiment().m_CurrentTest.m_Id);
    EXPECT_EQ(CChildView::PAGE_TEST, frame->GetPage());
    EXPECT_EQ(CMainRibbon::CAT_TEST, ribbon->GetActiveCategory());
}

} // namespace
