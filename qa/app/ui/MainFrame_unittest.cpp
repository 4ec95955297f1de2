/*
 * Builds a main window on a CAppState that the test owns and checks how pages, ribbon categories,
 * docked panes, closing, commands, help topics and zoom keys depend on each other. A global
 * environment selects English before the tests run, and the fixture turns the pane settings on and
 * creates the window anew for each of its tests. A test then changes the state or the application
 * settings, calls the frame, view or ribbon directly or sends it a message, and reads the visible
 * result. Posted messages take effect only once the event loop is pumped. The pane settings are
 * shared by the whole process, so the fixture restores them at the end.
 */
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/PlaceholderPage.h"
#include "app/ui/ShortcutKeys.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"

#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <functional>

namespace
{

// Loads the English texts once, before the first test, because several tests compare captions and
// prompts with LangString results and those need a language in place.
class EnglishTexts : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The location comes first, so that the language chosen next is looked up among the
        // databases in the binaries' folder. 1033 is the Windows language id of US English.
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};
// Registration has to happen before the test run starts, which the initialiser of a namespace
// constant ensures. GoogleTest owns the environment object and deletes it, so it must not be
// deleted here.
const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

// Replaces the frame's warning sound with a counter, so a test can tell a refusal with a beep from
// a silent one.
class CountingFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    int m_nBeeps = 0;

protected:
    void Beep() override { ++m_nBeeps; }
};

// Writes the two pane flags and the seven workspace flags in the settings held by AppCore. They
// outlive a test, so a flag left clear would change which panes the next test sees.
void SetAllPaneSettings(bool value)
{
    CAppSettings& s = AppCore().m_Settings;
    s.ShowPaneTestInfo = s.ShowPaneDisplayTest = value;
    s.ShowWorkspaceExperiment = s.ShowWorkspaceAnimals = s.ShowWorkspaceVideos = s.ShowWorkspaceVideo = value;
    s.ShowWorkspaceTests = s.ShowWorkspaceTest = s.ShowWorkspaceReports = value;
}

// Owns the state and the window of one test. The window is made on a reference to state, so it has
// to be destroyed while state still exists, which the destructor body does before the members go.
struct MainFrameFixture : ::testing::Test
{
    // A constructor cannot use the ASSERT macros, which return from the function, so the result of
    // Create is kept in created and the tests assert it themselves.
    MainFrameFixture()
    {
        SetAllPaneSettings(true);
        frame = new CountingFrame(state);
        created = frame->Create();
        frame->Show();
    }
    ~MainFrameFixture() override
    {
        // After an accepted Close the frame already waits in wxPendingDelete for the toolkit to
        // delete it. Destroying it here as well would delete it twice.
        if (!wxPendingDelete.Member(frame))
            testlib::DestroyNow(frame);
        // Lets events still queued by the test run out now, for at most 200 ms, instead of during
        // the next test.
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        SetAllPaneSettings(true);
    }
    // Only the path is set and no file is opened. The ribbon is not told, so tests that need the
    // experiment's categories call UpdateExperimentCategories afterwards.
    void OpenExperiment() { state.m_strExperimentPath = "/tmp/experiment.mvdb"; }
    CChildView& View() { return *frame->GetChildView(); }
    CMainRibbon& Ribbon() { return *frame->GetRibbon(); }

    // The order of the fields matters: Panes() and the expected values in the tables fill them by
    // position as workspace, test, display, video.
    struct tPanes
    {
        bool workspace, test, display, video;
    };
    tPanes Panes()
    {
        return {frame->IsPaneVisible(frame->GetWorkspacePane()), frame->IsPaneVisible(frame->GetTestPane()),
                frame->IsPaneVisible(frame->GetDisplayPane()), frame->IsPaneVisible(frame->GetVideoPane())};
    }
    // Collects the indexes of the visible page windows in ascending order. Comparing the result
    // with a vector of one element proves both that this page is shown and that the seven others
    // are hidden.
    std::vector<int> ShownPages()
    {
        std::vector<int> shown;
        for (int page = 0; page < CChildView::PAGE_COUNT; ++page)
        {
            if (View().GetPageWindow(page)->IsShown())
                shown.push_back(page);
        }
        return shown;
    }

    CAppState state;
    CountingFrame* frame;
    bool created = false;
};

// The fixture has turned the pane settings on, yet the four panes are hidden at the start: the
// home page shows none of them, whatever the settings say.
TEST_F(MainFrameFixture, StartsOnTheHomePageWithItsPanesAndHiddenPanes)
{
    ASSERT_TRUE(created);
    ASSERT_NE(frame->GetRibbon(), nullptr);
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
    EXPECT_EQ(ShownPages(), std::vector<int>{CChildView::PAGE_HOME});
    EXPECT_EQ(frame->FindPane(ID_PANE_WORKSPACE), frame->GetWorkspacePane());
    EXPECT_EQ(frame->FindPane(ID_PANE_DISPLAY), frame->GetDisplayPane());
    EXPECT_EQ(frame->FindPane(ID_PANE_TEST), frame->GetTestPane());
    EXPECT_EQ(frame->FindPane(ID_PANE_VIDEO), frame->GetVideoPane());
    // An id that belongs to no pane gives null, so callers of FindPane have to test the result.
    EXPECT_EQ(frame->FindPane(4711), nullptr);
    EXPECT_EQ(frame->GetPaneManager().GetPane(frame->GetWorkspacePane()).caption, LangString(IDS_EXPERIMENT));
    EXPECT_EQ(frame->GetPaneManager().GetPane(frame->GetTestPane()).caption,
              LangString(IDS_PANE_INFORMATION));
    const wxAuiPaneInfo& video = frame->GetPaneManager().GetPane(frame->GetVideoPane());
    EXPECT_FALSE(video.IsFloatable());
    EXPECT_FALSE(video.HasCloseButton());
    const tPanes panes = Panes();
    EXPECT_FALSE(panes.workspace || panes.test || panes.display || panes.video);
    EXPECT_EQ(View().GetPageWindow(CChildView::PAGE_TEST)->GetId(), IDC_VIEW_TEST);
    EXPECT_EQ(View().GetPageWindow(CChildView::PAGE_VIDEO)->GetId(), IDC_VIEW_VIDEO);
}

// Each page's workspace setting is cleared alone, so a page that read another page's setting
// would show the workspace.
TEST_F(MainFrameFixture, EachPageShowsThePanesOfItsSettings)
{
    using Setting = bool CAppSettings::*;
    // One switch from page before to page page. The starting page is part of the case because a
    // pane can keep the visibility the previous page gave it. A null cleared leaves the settings
    // all on.
    struct Case
    {
        int before;
        int page;
        Setting cleared;
        tPanes expected;
    };
    // The last four rows show the difference: from page 7, where the test pane is hidden, page 4
    // with ShowPaneTestInfo clear leaves it hidden, but from page 4 itself the same clear flag
    // leaves it visible. A clear workspace flag, by contrast, hides the workspace, as in the row
    // from 7 to 4 with ShowWorkspaceTest.
    const Case cases[] = {
        {7, 0, nullptr, {false, false, false, false}},
        {0, 1, nullptr, {true, false, false, false}},
        {7, 1, &CAppSettings::ShowWorkspaceExperiment, {false, false, false, false}},
        {7, 2, &CAppSettings::ShowWorkspaceAnimals, {false, false, false, false}},
        {0, 2, nullptr, {true, false, false, false}},
        {7, 3, &CAppSettings::ShowWorkspaceTests, {false, false, false, false}},
        {0, 3, nullptr, {true, false, false, false}},
        {0, 4, nullptr, {true, true, true, false}},
        {7, 4, &CAppSettings::ShowWorkspaceTest, {false, true, true, false}},
        {4, 5, &CAppSettings::ShowWorkspaceReports, {false, false, false, false}},
        {0, 5, nullptr, {true, false, false, false}},
        {4, 6, &CAppSettings::ShowWorkspaceVideos, {false, false, false, false}},
        {0, 6, nullptr, {true, false, false, false}},
        {4, 7, nullptr, {true, false, false, true}},
        {0, 7, &CAppSettings::ShowWorkspaceVideo, {false, false, false, true}},
        // A clear pane setting of the current-test page leaves its pane as it was.
        {4, 4, &CAppSettings::ShowPaneTestInfo, {true, true, true, false}},
        {7, 4, &CAppSettings::ShowPaneTestInfo, {true, false, true, false}},
        {4, 4, &CAppSettings::ShowPaneDisplayTest, {true, true, true, false}},
        {0, 4, &CAppSettings::ShowPaneDisplayTest, {true, true, false, false}},
    };
    ASSERT_TRUE(created);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.before << " then " << c.page);
        // The settings are full again for the first switch and one is cleared only after it, so
        // the starting panes are those of the starting page and the clear flag acts on the second
        // switch alone.
        SetAllPaneSettings(true);
        View().ShowPage(c.before, false);
        if (c.cleared)
            AppCore().m_Settings.*c.cleared = false;
        View().ShowPage(c.page, false);
        const tPanes panes = Panes();
        EXPECT_EQ(panes.workspace, c.expected.workspace);
        EXPECT_EQ(panes.test, c.expected.test);
        EXPECT_EQ(panes.display, c.expected.display);
        EXPECT_EQ(panes.video, c.expected.video);
        EXPECT_EQ(View().GetPage(), c.page);
        EXPECT_EQ(ShownPages(), std::vector<int>{c.page});
        // The switching flag must be down again when ShowPage returns, also when the page asked
        // for was already the current one.
        EXPECT_FALSE(View().IsSwitching());
    }
}

// The pages run from 0 to 7, so 8 is the first value past the end. The video page is the starting
// point because it has visible panes that a wrong switch would alter.
TEST_F(MainFrameFixture, PageOutsideTheEightChangesNoPageAndNoPane)
{
    ASSERT_TRUE(created);
    View().ShowPage(CChildView::PAGE_VIDEO, false);
    const tPanes before = Panes();
    View().ShowPage(8, false);
    const tPanes after = Panes();
    EXPECT_EQ(after.workspace, before.workspace);
    EXPECT_EQ(after.test, before.test);
    EXPECT_EQ(after.display, before.display);
    EXPECT_EQ(after.video, before.video);
    EXPECT_EQ(ShownPages(), std::vector<int>{CChildView::PAGE_VIDEO});
}

// Showing or sizing the wrong windows in the resize handler would bring hidden pages back on top
// of the current one, so both the list of shown pages and the size of the current page are
// checked.
TEST_F(MainFrameFixture, ResizeKeepsOnlyTheCurrentPageFillingTheView)
{
    ASSERT_TRUE(created);
    View().ShowPage(CChildView::PAGE_TESTS, false);
    frame->SetSize(wxSize(1300, 900));
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(300));
    EXPECT_EQ(ShownPages(), std::vector<int>{CChildView::PAGE_TESTS});
    EXPECT_EQ(View().GetPageWindow(CChildView::PAGE_TESTS)->GetSize(), View().GetClientSize());
}

// Category -> page, and the page's category back.
TEST_F(MainFrameFixture, CategoriesAndPagesMapBothWays)
{
    struct Case
    {
        int category;
        int page;
    };
    // Category and page numbers do not run in parallel: categories 3 and 4 are pages 6 and 7,
    // while categories 5 to 8 are pages 2 to 5. Code that derived one from the other by
    // subtracting a constant would fail here.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 6}, {4, 7}, {5, 2}, {6, 3}, {7, 4}, {8, 5}};
    ASSERT_TRUE(created);
    OpenExperiment();
    frame->UpdateExperimentCategories();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "category " << c.category);
        EXPECT_EQ(CMainRibbon::PageOfCategory(c.category), c.page);
        EXPECT_EQ(CMainRibbon::CategoryOfPage(c.page), c.category);
        // Starts from another page than the expected one, so a handler that does nothing cannot
        // pass: page 3 when page 0 is expected, page 0 otherwise.
        View().ShowPage(c.page == 0 ? 3 : 0, false);
        frame->OnRibbonCategoryChanged(c.category);
        EXPECT_EQ(frame->GetPage(), c.page);

        View().ShowPage(c.page == 0 ? 3 : 0, false);
        // Moves the ribbon away as well, since ShowPageCategory has to bring both the page and the
        // active category into line.
        Ribbon().ActivateCategory(c.page == 0 ? CMainRibbon::CAT_TESTS : CMainRibbon::CAT_HOME);
        frame->ShowPageCategory(c.page);
        EXPECT_EQ(frame->GetPage(), c.page);
        EXPECT_EQ(Ribbon().GetActiveCategory(), c.category);
    }
    // The last row of the table left the frame on page 5, which is why 5 is the page expected to
    // stay.
    frame->OnRibbonCategoryChanged(CMainRibbon::CAT_APP_MENU);
    EXPECT_EQ(frame->GetPage(), 5) << "the application menu shows no page";
}

// Without an experiment path, a chosen category must not only keep the home page but also put the
// ribbon back on the home tab, so that tab and page agree. The loop includes category 0, the
// application menu.
TEST_F(MainFrameFixture, WithoutAnExperimentEveryCategoryLeadsHome)
{
    ASSERT_TRUE(created);
    for (int category = 0; category < CMainRibbon::CAT_COUNT; ++category)
    {
        SCOPED_TRACE(testing::Message() << "category " << category);
        frame->OnRibbonCategoryChanged(category);
        EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
        EXPECT_EQ(Ribbon().GetActiveCategory(), CMainRibbon::CAT_HOME);
    }
    // A loading experiment is not available yet.
    OpenExperiment();
    // The path alone is not enough: with the loading flag up, choosing the tests category still
    // leads home.
    state.m_bExperimentLoading = true;
    frame->OnRibbonCategoryChanged(CMainRibbon::CAT_TESTS);
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
}

TEST_F(MainFrameFixture, WhileBusyOnlyTheCategoryOfThePageInUseShowsUntilTheRunEnds)
{
    // One kind of run: the page it uses, the CAppState counter that marks it as active, the status
    // code that ends it, and the one category that stays visible meanwhile. Code 3 ends an
    // analysis and code 5 ends a recording.
    struct Case
    {
        int page;
        int CAppState::*run;
        int statusCode;
        int shown;
    };
    const Case cases[] = {{CChildView::PAGE_TEST, &CAppState::m_nAnalysisState, 3, CMainRibbon::CAT_TEST},
                          {CChildView::PAGE_VIDEO, &CAppState::m_nRecordingState, 5, CMainRibbon::CAT_VIDEO}};
    ASSERT_TRUE(created);
    OpenExperiment();
    frame->UpdateExperimentCategories();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page);
        frame->ShowPageCategory(c.page);
        state.*c.run = 1;
        frame->UpdateRibbonCategories();
        // Starts at 1 because the application menu, category 0, is not one of the tabs a run
        // hides.
        for (int category = 1; category < CMainRibbon::CAT_COUNT; ++category)
            EXPECT_EQ(Ribbon().IsCategoryShown(category), category == c.shown) << "category " << category;

        // The run's end reaches the frame as a posted status code.
        platform::PostAppMessage(frame, kMsgStatus, c.statusCode, 1);
        // The message is only queued, so the loop has to run before the frame's handler can set
        // the counter back to 0. The same handling must bring the hidden categories back, with no
        // call to UpdateRibbonCategories from the test.
        EXPECT_TRUE(testlib::PumpUntil([&] { return state.*c.run == 0; }));
        for (int category = 1; category < CMainRibbon::CAT_COUNT; ++category)
            EXPECT_TRUE(Ribbon().IsCategoryShown(category)) << "category " << category;
    }
}

TEST_F(MainFrameFixture, ZoomStepMessageSelectsTheZoomComboItem)
{
    ASSERT_TRUE(created);
    wxComboBox* zoom = Ribbon().GetZoomCombo();
    ASSERT_NE(zoom, nullptr);
    // The picture control's zoom steps follow the fit entry.
    while (zoom->GetCount() < 4)
        zoom->Append(wxString::Format("step %u", zoom->GetCount()));
    // The value sent is used directly as the index in the combo, where entry 0 is the fit entry.
    // The combo was filled to at least four entries above, so index 2 exists.
    platform::PostAppMessage(frame, kMsgZoomStep, 2, 0);
    EXPECT_TRUE(testlib::PumpUntil([&] { return zoom->GetSelection() == 2; }));
    // A step the combo does not have changes nothing.
    frame->OnZoomStep(static_cast<std::intptr_t>(zoom->GetCount()));
    // The step passed was the number of entries, which is one past the last valid index, so the
    // earlier choice has to remain.
    EXPECT_EQ(zoom->GetSelection(), 2);
}

TEST_F(MainFrameFixture, NeverSmallerThanTheMinimumSize)
{
    ASSERT_TRUE(created);
    EXPECT_EQ(frame->GetMinSize(), wxSize(1000, 750));
    // Asks for less than the minimum in both directions and then lets pending events run, so that
    // the size read back is the settled one.
    frame->SetSize(wxSize(500, 400));
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(300));
    EXPECT_GE(frame->GetSize().x, 1000);
    EXPECT_GE(frame->GetSize().y, 750);
}

TEST_F(MainFrameFixture, ClosingIsRefusedWhileRecordingAnalysingOrEditing)
{
    // The state counter that blocks closing and the number of beeps expected with the refusal.
    // Recording and analysing beep once, editing refuses silently.
    struct Case
    {
        const char* name;
        int CAppState::*run;
        int beeps;
    };
    const Case cases[] = {{"recording", &CAppState::m_nRecordingState, 1},
                          {"analysing", &CAppState::m_nAnalysisState, 1},
                          {"editing", &CAppState::m_nEditState, 0}};
    ASSERT_TRUE(created);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        frame->m_nBeeps = 0;
        state.*c.run = 1;
        EXPECT_FALSE(frame->Close(false));
        // Closing an accepted frame puts it in wxPendingDelete, so its absence from that list
        // shows that the refusal left the window alive and not just that Close returned false.
        EXPECT_FALSE(wxPendingDelete.Member(frame));
        EXPECT_EQ(frame->m_nBeeps, c.beeps);
        // Cleared so that the next row is refused for its own reason, and so that the final Close
        // meets no running work.
        state.*c.run = 0;
    }
    EXPECT_TRUE(frame->Close(false));
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    EXPECT_EQ(frame->m_nBeeps, 0);
}

// Child view and page first, then the frame, then the application object.
TEST_F(MainFrameFixture, CommandsGoToThePageThenTheFrameThenTheApplication)
{
    constexpr int kCommand = 31999;
    ASSERT_TRUE(created);
    View().ShowPage(CChildView::PAGE_ANIMALS, false);
    std::vector<wxString> calls;
    // Records the name of the handler that got the command. The handlers do not call Skip, so the
    // first one found ends the search and each send should record exactly one name.
    auto bind = [&](wxEvtHandler* handler, const wxString& name)
    {
        auto fn = [&calls, name](wxCommandEvent&) { calls.push_back(name); };
        handler->Bind(wxEVT_MENU, fn, kCommand);
        return fn;
    };
    auto send = [&]
    {
        calls.clear();
        wxCommandEvent event(wxEVT_MENU, kCommand);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
        return calls;
    };
    wxWindow* shown = View().GetPageWindow(CChildView::PAGE_ANIMALS);
    wxWindow* hidden = View().GetPageWindow(CChildView::PAGE_RESULTS);
    // The handlers are added from the outermost receiver inwards. Each addition on the route must
    // take the command over from the one before, which shows the order without having to let a
    // command pass on.
    auto app = bind(wxTheApp, "app");
    EXPECT_EQ(send(), std::vector<wxString>{"app"});
    auto onFrame = bind(frame, "frame");
    EXPECT_EQ(send(), std::vector<wxString>{"frame"});
    // Bound before the view's handler, yet the next send must answer "view": a page that is not
    // shown gets no commands.
    auto onHidden = bind(hidden, "hidden page");
    auto onView = bind(&View(), "view");
    EXPECT_EQ(send(), std::vector<wxString>{"view"});
    auto onPage = bind(shown, "page");
    EXPECT_EQ(send(), std::vector<wxString>{"page"});
    // The application object outlives this test, while its handler holds a reference to the local
    // vector calls. The other handlers belong to windows that go with the frame.
    wxTheApp->Unbind(wxEVT_MENU, app, kCommand);
}

TEST_F(MainFrameFixture, CurrentTestCommandNeedsACurrentTest)
{
    ASSERT_TRUE(created);
    OpenExperiment();
    auto send = [&]
    {
        wxCommandEvent event(wxEVT_MENU, ID_MODE_TEST);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    // First sent with no current test: the command is disabled, and running it anyway must leave
    // the home page in place.
    send();
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_HOME);
    EXPECT_FALSE(frame->IsModeCommandEnabled(ID_MODE_TEST));
    state.m_nCurrentTestId = 3;
    EXPECT_TRUE(frame->IsModeCommandEnabled(ID_MODE_TEST));
    send();
    EXPECT_EQ(frame->GetPage(), CChildView::PAGE_TEST);
    state.m_nRecordingState = 1;
    // A running recording disables even the command for the home page, although that one needs no
    // current test.
    EXPECT_FALSE(frame->IsModeCommandEnabled(ID_MODE_HOME));
    state.m_nRecordingState = 0;
}

TEST_F(MainFrameFixture, HelpTopicOfADialogElseOfThePage)
{
    struct Case
    {
        int page;
        std::uintptr_t data;
        int command;
        int topic;
    };
    const std::uintptr_t dialog = CMainFrame::kDialogHelpBase;
    const int help = CMainFrame::HH_HELP_CONTEXT;
    // Data above kDialogHelpBase carries a dialog's number, and 0 names no dialog, so the page
    // decides. Two dialogs may share a topic, as 342 and 523 both give 1032. For page 8 the answer
    // is 10, not the 530 of page 7 shown just before. The last row gives 0 because its command is
    // not HH_HELP_CONTEXT, although its data names a dialog.
    const Case cases[] = {
        {3, dialog + 342, help, 1032},
        {3, dialog + 523, help, 1032},
        {0, dialog + 1473, help, 480},
        {0, dialog + 999, help, 120},
        {5, 0, help, 210},
        {6, 0, help, 520},
        {4, 0, help, 160},
        {7, 0, help, 530},
        {8, 0, help, 10},
        {3, dialog + 342, 1, 0},
    };
    ASSERT_TRUE(created);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " data " << c.data);
        View().ShowPage(c.page, false);
        EXPECT_EQ(frame->GetHelpTopic(c.data, c.command), c.topic);
    }
}

TEST(MainFrameLook, StoredLookIsBroughtIntoRangeAndWrittenBack)
{
    // Values 210 and 212 become 214, both 213 and 218 stay as they are, and values below 210 or
    // above 218 fall back to 215. The pairs sit on both sides of these limits.
    const std::pair<int, int> cases[] = {{0, 215},   {209, 215}, {210, 214}, {212, 214},
                                         {213, 213}, {218, 218}, {219, 215}, {-5, 215}};
    for (const auto& [stored, look] : cases)
        EXPECT_EQ(CMainFrame::NormaliseAppLook(stored), look) << stored;

    platform::SettingsStore& store = platform::SettingsStore::Get();
    // Stored before the frame is constructed, because GetAppLook is checked ahead of Create: the
    // constructor reads the value, and 211 comes out as 214.
    store.WriteInt("Workspace", "ApplicationLook", 211);
    CAppState state;
    auto* frame = new CMainFrame(state);
    EXPECT_EQ(frame->GetAppLook(), 214);
    ASSERT_TRUE(frame->Create());
    frame->OnApplicationLook(217);
    EXPECT_EQ(store.ReadInt("Workspace", "ApplicationLook", 0), 217);
    testlib::DestroyNow(frame);
}

TEST(MainFrameStatus, PromptIsTheFirstLineAndEmptyForLooks)
{
    // With id 0 the given text is used whole, including its second line. The cut at the line feed
    // applies to texts looked up by id.
    EXPECT_EQ(CMainFrame::StatusPrompt(0, "as given\nsecond"), "as given\nsecond");
    EXPECT_EQ(CMainFrame::StatusPrompt(214, ""), "");
    EXPECT_EQ(CMainFrame::StatusPrompt(57345, ""), LangString(IDS_READY));
    // A text with a description after its line feed shows the first line only.
    const wxString twoLines = LangString(IDS_MSG_ERROR_OCCURED_UNABLE_RECORD);
    // A text without a line feed would come back unchanged from BeforeFirst, and the next check
    // would then prove nothing about the cut.
    ASSERT_NE(twoLines.Find('\n'), wxNOT_FOUND);
    EXPECT_EQ(CMainFrame::StatusPrompt(IDS_MSG_ERROR_OCCURED_UNABLE_RECORD, ""), twoLines.BeforeFirst('\n'));
    EXPECT_EQ(CMainFrame::StatusPrompt(4, ""), LangString(IDS_READY)) << "no text: the idle prompt";
}

TEST(PlaceholderPage, VersionSitsAtTheBottomRightAfterEachResize)
{
    auto* host = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(600, 400));
    auto* page = new CViewDummy(host);
    host->Show();
    // The second size is wider but lower than the first, so the label has to move right and up,
    // and a position computed only once would fail.
    for (const wxSize size : {wxSize(500, 300), wxSize(800, 200)})
    {
        page->SetSize(size);
        const wxRect text = page->GetVersionText()->GetRect();
        // GetRight and GetBottom give the last pixel inside the rectangle, so 1 is added to get
        // the edge: a label at x 10 with width 5 has GetRight 14 and its edge at 15.
        EXPECT_EQ(text.GetRight() + 1, page->GetClientSize().x - CViewDummy::kRightMargin);
        EXPECT_EQ(text.GetBottom() + 1, page->GetClientSize().y);
    }
    EXPECT_TRUE(page->GetVersionText()->GetLabel().Contains("Morvena"));
    testlib::DestroyNow(host);
}

} // namespace

TEST_F(MainFrameFixture, PlusAndMinusZoomThePictureOfTheVideoPagesOnly)
{
    ASSERT_TRUE(created);
    CMyPict* test = View().GetTestPicture();
    ASSERT_NE(test, nullptr);
    ASSERT_NE(View().GetVideoPage(), nullptr);
    CMyPict* video = View().GetVideoPage()->GetPicture();
    // A null zoomed means that the key is not handled on that page and neither picture may change.
    // step is the change expected for the picture that is named.
    const struct
    {
        int page;
        int key;
        CMyPict* zoomed;
        int step;
    } cases[] = {
        {CChildView::PAGE_TEST, VK_ADD, test, +1},
        {CChildView::PAGE_TEST, VK_SUBTRACT, test, -1},
        {CChildView::PAGE_VIDEO, VK_ADD, video, +1},
        {CChildView::PAGE_TESTS, VK_ADD, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        View().ShowPage(c.page, false);
        // Both pictures start from 5 in each row, so a key that reached the wrong one shows. With
        // the plus key on the test page, the test picture must go to 6 while the video picture
        // stays at 5.
        test->SetZoomStep(5);
        video->SetZoomStep(5);
        EXPECT_EQ(c.zoomed != nullptr, frame->ProcessShortcutKey(c.key, false, false));
        EXPECT_EQ(test->GetZoomStep(), c.zoomed == test ? 5 + c.step : 5);
        EXPECT_EQ(video->GetZoomStep(), c.zoomed == video ? 5 + c.step : 5);
    }
}
