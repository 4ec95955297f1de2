/*
 * Builds the main window and keeps its ribbon, child view and four docked panes in step with the
 * application state it shares through m_State. A page change comes in as a mode command, a ribbon
 * tab or a call of ShowPageCategory and ends in the child view's ShowPage. Work done elsewhere
 * reports by posted messages, which OnAppMessage hands to RefreshPanes, OnStatusCode or a smaller
 * handler. Keys are caught by an event filter ahead of the focused window and run against the
 * player of the page shown. Create must succeed before the frame is used, and its order matters:
 * ribbon, child view, panes, command handlers, key filter.
 */
#include "app/ui/MainFrame.h"

#include "animals/ui/ViewAnimals.h"
#include "app/ui/ResultsCommands.h"
#include "app/ui/ViewHome.h"
#include "experiment/Experiment.h"
#include "results/ui/ViewResults.h"

#include "app/ui/AnalysisEnd.h"
#include "app/ui/AnalysisStart.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneRefresh.h"
#include "app/ui/PaneTest.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/PointsList.h"
#include "app/ui/ShortcutKeys.h"
#include "app/ui/TestCommands.h"
#include "app/ui/ViewSelectAffichage.h"
#include "app/ui/ViewTest.h"
#include "app/ui/ViewTestBehavior.h"
#include "app/ui/ViewVideoInfos.h"
#include "app/ui/ViewWorkspace.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/HelpPage.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "detect/ui/ViewDetection.h"
#include "experiment/RecordingKeep.h"
#include "experiment/ui/ViewLstTests.h"
#include "experiment/ui/ViewLstVideos.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/VideoListCtrl.h"
#include "video/ui/ViewCmdBar.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>

namespace
{
// The look is read under this section and name in the constructor and written back under the same
// pair by OnApplicationLook, so a change here loses the look stored by earlier runs.
const wxString kLookSection = "Workspace";
const wxString kLookValue = "ApplicationLook";

// Stands for "nothing to describe": StatusPrompt answers this id with the ready text and does not
// look it up as a command's prompt.
constexpr int kIdleMessage = IDS_READY;
// Look numbers serve both as command ids and as the stored setting, so NormaliseAppLook and
// StatusPrompt test the same range, both ends included.
constexpr int kFirstLookCommand = 210;
constexpr int kLastLookCommand = 218;

struct tModeCommand
{
    // Used in both directions: Create binds a menu and an update handler for each command, and
    // PageOfModeCommand turns the command into its page.
    int command;
    int page;
};
// A row added here gets its handlers and its page without further code, but the array's size has
// to grow with it. IsModeCommandEnabled then lets the new command through whenever an experiment
// is available and the frame is not busy.
constexpr std::array<tModeCommand, 6> kModeCommands = {{{ID_MODE_HOME, CChildView::PAGE_HOME},
                                                        {ID_MODE_EXPERIMENT, CChildView::PAGE_EXPERIMENT},
                                                        {ID_MODE_ANIMALS, CChildView::PAGE_ANIMALS},
                                                        {ID_MODE_TESTS, CChildView::PAGE_TESTS},
                                                        {ID_MODE_REPORTS, CChildView::PAGE_RESULTS},
                                                        {ID_MODE_TEST, CChildView::PAGE_TEST}}};

// Help topics of the dialogs that have their own, by dialog template.
struct tDialogTopic
{
    // The bare template number. GetHelpTopic adds kDialogHelpBase before it compares, so the base
    // must not be included in the table.
    int dialog;
    int topic;
};
// Searched before the page is looked at, so a dialog with a topic of its own gets it whatever page
// lies behind. Help data of kDialogHelpBase + 324, for example, gives topic 420. A dialog without
// a row falls through to the page's topic.
constexpr std::array<tDialogTopic, 15> kDialogTopics = {{
    {324, 420},  // field
    {342, 1032}, // zone
    {523, 1032}, // combined zone
    {348, 360},  // animal
    {383, 330},  // record view
    {406, 440},  // grouping
    {432, 250},  // experiment smoothing options
    {499, 410},  // fields
    {513, 90},   // experiment animal options
    {535, 500},  // check
    {536, 510},  // video export
    {542, 550},  // video
    {543, 570},  // video choice
    {549, 560},  // video use by drag and drop
    {1473, 480}, // experiment report options
}};

// Topics of the pages, by page; 4 and 7 also depend on the panel shown.
constexpr std::array<int, CChildView::PAGE_COUNT> kPageTopics = {120, 130, 140, 150, 160, 210, 520, 530};
// Used when the page number lies outside kPageTopics, which keeps the array from being read beyond
// its ends.
constexpr int kOtherPageTopic = 10;
// This topic and the two after it replace topic 160 of the test page while the matching panel of
// the test pane is shown.
constexpr int kDetectionTopic = 200;
constexpr int kArenaAdjustTopic = 190;
constexpr int kZonesAdjustTopic = 670;
// Replaces topic 530 of the video page while the video pane shows its selection panel.
constexpr int kVideoUsesTopic = 960;

// The ribbon's looks: the flat art for the dock-bar styles, the gradient art tinted after the
// style for the ribbon styles.
struct tRibbonLook
{
    // Chooses the art class in ApplyRibbonArt: true takes wxRibbonAUIArtProvider, false
    // wxRibbonMSWArtProvider. The three colours are passed to either one in the same order.
    bool bFlat;
    wxColour primary;
    wxColour secondary;
    wxColour tertiary;
};

// Gives a usable colour set for any number, since unknown values share the case of 215. Looks 210
// to 212 have one grey scheme in common.
tRibbonLook RibbonLookOf(int look)
{
    // The secondary colour of the gradient styles; the flat styles each bring their own.
    const wxColour highlight(255, 223, 114);
    switch (look)
    {
    case 210:
    case 211:
    case 212:
        return {true, wxColour(238, 238, 238), wxColour(182, 189, 210), wxColour(0, 0, 0)};
    case 213:
        return {true, wxColour(196, 218, 250), wxColour(255, 213, 140), wxColour(0, 0, 0)};
    case 214:
        return {true, wxColour(240, 240, 234), wxColour(193, 210, 238), wxColour(0, 0, 0)};
    case 216:
        return {false, wxColour(128, 128, 128), highlight, wxColour(0, 0, 0)};
    case 217:
        return {false, wxColour(208, 212, 217), highlight, wxColour(0, 0, 0)};
    case 218:
        return {false, wxColour(157, 174, 211), highlight, wxColour(0, 0, 0)};
    default:
        // 215 and any other value: the blue style.
        return {false, wxColour(194, 216, 241), highlight, wxColour(0, 0, 0)};
    }
}

const wxString kGeneralities = "Config/Generalities";

// Writes only the settings store, as 1 or 0. The copy in AppCore().m_Settings, which the running
// program reads, has to be changed by the caller, as the pane toggles do.
void WriteGeneralSetting(const wxString& name, bool value)
{
    platform::SettingsStore::Get().WriteInt(kGeneralities, name, value ? 1 : 0);
}

// Source state bits of the engine, as its command bar shows them.
constexpr std::int64_t kSourceFileOpen = 1;
// The bits combine, so test them one by one and never compare the whole state. A file standing on
// its first frame gives 1 + 2 = 3: the first-frame button is visible but not enabled. An open
// camera adds 32, which hides the button.
constexpr std::int64_t kSourceAtFirst = 2;
constexpr std::int64_t kSourceAtLast = 4;
constexpr std::int64_t kSourceCamera = 32;

// True only when the box ends with 6, the number given to the Yes button. Whatever else ShowModal
// returns counts as no, so a question that is not answered never agrees to anything.
bool AskYesNo(const wxString& message)
{
    // The application object may be absent, in which case the box simply has no parent.
    CDlgMyMsgBox box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    box.SetMessage(message, LangString(IDS_CONFIRMATION), 32);
    box.m_Buttons[0] = {7, LangString(IDS_NO), 0};
    box.m_Buttons[1] = {6, LangString(IDS_YES), 0};
    box.m_nDefaultButton = 1;
    return box.ShowModal() == 6;
}

// True means try again; every other result of the box gives up.
bool AskRetry(const wxString& message)
{
    return platform::Ui().MessageBox(message, LangString(IDS_ERROR), MB_RETRYCANCEL | MB_ICONWARNING) ==
           IDRETRY;
}

// Climbs from the object through its parents. The ancestor itself counts as inside, while a null
// object or one that is not a window gives false, because the cast yields null and the loop does
// not start.
bool IsInside(const wxObject* object, const wxWindow* ancestor)
{
    for (auto* window = dynamic_cast<wxWindow*>(const_cast<wxObject*>(object)); window;
         window = window->GetParent())
    {
        if (window == ancestor)
            return true;
    }
    return false;
}

// A pane hook that reaches a command area of the running application; a test's frame has none,
// and does nothing.
template <auto Area, auto Method, typename... Args> auto AreaHook()
{
    // Area is the application's getter for a command area and Method the member to run on it. The
    // application is looked up at each call, not when the hook is made. Argument types must be
    // spelled out where the method takes any: the hook for starting a recording names bool, the
    // others take nothing.
    return [](Args... args)
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            ((app->*Area)().*Method)(args...);
    };
}
} // namespace

// Takes the keys of the frame's windows before they reach them, as the frame's shortcuts must.
class CMainFrame::CShortcutFilter : public wxEventFilter
{
public:
    // Registration is for the whole application, not for one window, so the filter must be removed
    // before the frame it refers to goes. The frame's destructor resets it first for this reason.
    explicit CShortcutFilter(CMainFrame& frame) : m_frame(frame) { wxEvtHandler::AddFilter(this); }
    ~CShortcutFilter() override { wxEvtHandler::RemoveFilter(this); }
    CShortcutFilter(const CShortcutFilter&) = delete;
    CShortcutFilter& operator=(const CShortcutFilter&) = delete;

    // wxWidgets calls this for every event of the application, so the cheap test of the type comes
    // first. Event_Skip lets the event go its normal way; Event_Processed ends it here, and the
    // focused window does not see the key.
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP)
            return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        // Keys typed in a dialog or another top-level window are left alone; only windows whose
        // top-level parent is this frame give shortcuts.
        if (!window || wxGetTopLevelParent(window) != &m_frame)
            return Event_Skip;
        // The cast holds only because the type was tested above: both accepted types are sent as
        // wxKeyEvent.
        const auto& key = static_cast<const wxKeyEvent&>(event);
        const int code = VirtualKeyOf(key);
        // A code of 0 means that the key has no virtual key to match. MayTakeShortcut then has its
        // say for the window that has the focus, so that it can keep keys it needs itself.
        if (code == 0 || !MayTakeShortcut(key, window))
            return Event_Skip;
        // Releases are passed on as well as presses, since behaviour scoring works with both.
        return m_frame.ProcessShortcutKey(code, type == wxEVT_KEY_UP, key.ShiftDown()) ? Event_Processed
                                                                                       : Event_Skip;
    }

private:
    CMainFrame& m_frame;
};

// The player of the page shown: its engine and the buttons of its command bar.
class CMainFrame::CShortcutTarget : public IShortcutTarget
{
public:
    // The source state is read once, here, so a target describes the player at one moment. Build a
    // new one for each key, as ProcessShortcutKey does, and do not keep it. Without an engine the
    // state is 0, which makes the file buttons hidden and disabled.
    explicit CShortcutTarget(CMainFrame& frame)
        : m_frame(frame), m_engine(frame.PageEngine(frame.GetPage())),
          m_source(m_engine ? m_engine->ComputeSourceState() : 0),
          m_bar(m_engine ? dynamic_cast<CViewCmdBar*>(m_engine->GetBarListener()) : nullptr),
          m_buttons(m_bar ? m_bar->GetButtons() : tCmdBarButtons())
    {
    }

    int GetPage() const override { return m_frame.GetPage(); }
    bool IsAnalysing() const override { return m_frame.m_State.m_nAnalysisState != 0; }
    bool IsRecording() const override { return m_frame.m_State.m_nRecordingState != 0; }
    // Answers false when the page has no picture, so that the key can be put to another use.
    bool MoveSelectionByKey(int key, bool shift) override
    {
        CMyPict* picture = m_frame.PagePicture(m_frame.GetPage());
        return picture && picture->MoveSelectionByKey(key, shift);
    }
    void Zoom(bool in) override
    {
        if (CMyPict* picture = m_frame.PagePicture(m_frame.GetPage()))
            picture->Zoom(in);
    }
    bool IsFirstFrameVisible() const override
    {
        // Needs an open file that is not a camera: state 1 passes, 33 (1 + 32) does not. The
        // enabled tests for the first and last frame build on this one.
        return (m_source & kSourceFileOpen) != 0 && (m_source & kSourceCamera) == 0;
    }
    bool IsFirstFrameEnabled() const override
    {
        return IsFirstFrameVisible() && (m_source & kSourceAtFirst) == 0;
    }
    // Read from the engine at the call and not from the state stored at construction, so it also
    // follows a start or stop made through this same target.
    bool IsPauseVisible() const override { return m_engine && m_engine->m_bRunning; }
    bool IsLastFrameEnabled() const override
    {
        return IsFirstFrameVisible() && (m_source & kSourceAtLast) == 0;
    }
    // This and the three playback methods after it use the engine without a test, so they may be
    // called only when the page has one. The queries above answer false without an engine and so
    // serve as the guard.
    void StopPlayback() override
    {
        const wxString none;
        m_engine->SetPositionText(&none, 0.0);
        m_engine->StopThreads();
    }
    void StartPlayback() override { m_engine->StartPlayback(); }
    void NextFrame() override { m_engine->NextFrame(); }
    void PreviousFrame() override { m_engine->PreviousFrame(); }
    // Without an engine both arguments keep the values they came with, so the caller must set them
    // beforehand.
    void GetSpeed(int& value, bool& multiply) const override
    {
        if (m_engine)
        {
            value = m_engine->GetSpeed();
            multiply = m_engine->IsFaster();
        }
    }
    void SetSpeed(int value, bool multiply) override
    {
        if (m_engine)
        {
            m_engine->SetSpeed(value, multiply);
        }
    }
    // Behaviour scoring is a mode of the current-test page's picture, set by the current-test pane.
    bool IsScoringBehaviors() const override
    {
        // The picture is asked for afresh because it always belongs to the test page, whatever
        // page this target was built for.
        const CMyPict* picture = m_frame.GetChildView() ? m_frame.GetChildView()->GetTestPicture() : nullptr;
        return picture && picture->GetMode() == kPictBehaviorScoring;
    }
    bool ProcessBehaviorKey(int key, bool keyUp) override { return m_frame.ProcessBehaviorKey(key, keyUp); }

private:
    // Members are initialised in the order declared here, and later ones read earlier ones:
    // m_engine needs m_frame, m_source and m_bar need m_engine, and m_buttons needs m_bar. Moving
    // a line would read a member before it has its value.
    CMainFrame& m_frame;
    CVideoEngine* m_engine;
    std::int64_t m_source;
    // The engine's command bar, when one shows it; else its buttons follow the source state.
    CViewCmdBar* m_bar;
    tCmdBarButtons m_buttons;
};

// Only remembers the state and reads the stored look; no window exists until Create is called. The
// state is held by reference and must outlive the frame.
CMainFrame::CMainFrame(CAppState& state) : CEngineMessagePoster(this), m_State(state)
{
    m_nAppLook =
        NormaliseAppLook(platform::SettingsStore::Get().ReadInt(kLookSection, kLookValue, kDefaultAppLook));
}

CMainFrame::~CMainFrame()
{
    // The filter goes before anything else, so that no key can reach a frame that is being taken
    // apart.
    m_pShortcutFilter.reset();
    // The command map unbinds itself from the frame; it goes first, while the frame is whole.
    m_pCommands.reset();
    // The pane manager must let go of the dock host while that window still exists; the child
    // windows are deleted later, by the base class.
    m_PaneManager.UnInit();
}

// Second step of construction. On false the frame may be partly built and is not fit for use. A
// ribbon that cannot be built is no failure: the window then works without one, which is why the
// rest of the code tests m_pRibbon.
bool CMainFrame::Create()
{
    if (!wxFrame::Create(nullptr, wxID_ANY, "Morvena", wxDefaultPosition, wxSize(1200, 850)))
        return false;
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    // Comes before any text is fetched, so that the ribbon, captions and prompts are made in the
    // right language. The argument is true because there are no windows to retranslate yet.
    ApplyLanguage(true);
    CreateStatusBar(1);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pRibbon = std::make_unique<CMainRibbon>(this, AppCore().m_LangDb);
    if (m_pRibbon->Build() && m_pRibbon->GetBar())
    {
        m_pRibbon->ShowSaveCommand(AppCore().m_Settings.UseTempFile);
        sizer->Add(m_pRibbon->GetBar(), 0, wxEXPAND);
    }
    else
        m_pRibbon.reset();

    // The pane manager works inside this window and not in the frame, so panes dock below the
    // ribbon and can never be placed above or beside it. The sizer gives it all the remaining
    // height.
    m_pDockHost = new wxWindow(this, wxID_ANY);
    sizer->Add(m_pDockHost, 1, wxEXPAND);
    SetSizer(sizer);
    // Needs the ribbon, which it paints. It also stores the look again, so a stored 211, which the
    // constructor turned into 214, is replaced in the settings by 214.
    OnApplicationLook(m_nAppLook);

    m_pChildView = new CChildView(this, m_State);
    if (!m_pChildView->Create(m_pDockHost, wxID_ANY))
        return false;
    // The child view is already there and takes the centre; CreatePanes then relies on it to wire
    // the video page to the video pane.
    m_PaneManager.SetManagedWindow(m_pDockHost);
    m_PaneManager.AddPane(m_pChildView, wxAuiPaneInfo().Name("view").CenterPane().PaneBorder(false));
    if (!CreatePanes())
        return false;
    DockPanes();
    // The close buttons of the display and workspace panes also clear the settings that show them.
    m_PaneManager.Bind(wxEVT_AUI_PANE_CLOSE,
                       [this](wxAuiManagerEvent& event)
                       {
                           auto* display = dynamic_cast<CViewSelectAffichage*>(m_pDisplayPane);
                           if (display && event.GetPane() && event.GetPane()->window == display)
                           {
                               // Vetoed so that the manager does not close the pane itself; the
                               // pane's own method deals with the press instead.
                               event.Veto();
                               display->OnPressCloseButton();
                               return;
                           }
                           event.Skip();
                           if (event.GetPane() && event.GetPane()->window == m_pTestPane)
                           {
                               // Both copies are cleared: the setting in memory, which the toggle
                               // command flips, and the stored one. Otherwise the next toggle
                               // would start from the wrong value and hide a pane that is already
                               // hidden.
                               AppCore().m_Settings.ShowPaneTestInfo = false;
                               WriteGeneralSetting("ShowPaneTestInfo", false);
                           }
                           if (m_pWorkspace && event.GetPane() && event.GetPane()->window == m_pWorkspace)
                           {
                               // The page goes along because the workspace's visibility is stored
                               // per page. The ribbon is told at once, as OnShowWorkspace does
                               // when the pane is hidden by command.
                               m_pWorkspace->OnPressCloseButton(GetPage());
                               UpdateWorkspacePanel(false);
                           }
                       });

    Bind(platform::EVT_APP_MESSAGE, &CMainFrame::OnAppMessage, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_SET_FOCUS, &CMainFrame::OnSetFocus, this);
    Bind(wxEVT_MENU_HIGHLIGHT, &CMainFrame::OnMenuHighlight, this);
    Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, &CMainFrame::OnRibbonPageChanged, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnHelp(); }, wxID_HELP);
    for (const tModeCommand& mode : kModeCommands)
    {
        Bind(wxEVT_MENU, &CMainFrame::OnModeMenu, this, mode.command);
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMode, this, mode.command);
    }
    // wxWidgets tries the handler bound last first. The pane commands are bound after the command
    // map, so where both bind the same id the pane's handler runs and, as it does not skip the
    // event, ends it.
    m_pCommands = BindMainCommands(*this);
    BindPaneCommands();
    InstallResultsPage(*this);
    // Created late because a key may arrive as soon as the filter exists, and it is answered from
    // the child view and its panes.
    m_pShortcutFilter = std::make_unique<CShortcutFilter>(*this);
    // On the child view, not the frame: the panes' edits keep Delete and Control+V.
    const wxAcceleratorEntry accelerators[] = {
        {wxACCEL_CTRL, 'P', ID_EDIT_COPY},          {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
        {wxACCEL_CTRL, 'X', ID_EDIT_CUT},           {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
        {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE}, {wxACCEL_CTRL, 'E', ID_EDIT_UNDO},
        {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},      {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
        {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},      {wxACCEL_NORMAL, WXK_DELETE, ID_ERASE_SELECTION}};
    m_pChildView->SetAcceleratorTable(
        wxAcceleratorTable(static_cast<int>(std::size(accelerators)), accelerators));

    SetMessageString(kIdleMessage);
    // No experiment is open at the start, so this hides the categories that need one before the
    // home page is brought up.
    UpdateExperimentCategories();
    // The bar starts on its first tab, the application menu: the home page comes up with its
    // category.
    ShowPageCategory(CChildView::PAGE_HOME);
    Layout();
    return true;
}

// Creates the four panes and hands them hooks, the lambdas through which they reach the frame. The
// hooks read the frame's members when called, so they follow later changes, but they hold a bare
// this: the panes may not outlive the frame. False when a pane has no native window.
bool CMainFrame::CreatePanes()
{
    // Placeholders with their captions until the panes' own windows exist. The toolkit refuses
    // window ids above 32767: the tasks panes are known by FindPane only.
    m_pWorkspace = new CViewWorkspace(m_pDockHost, ID_PANE_WORKSPACE, m_State);
    m_pWorkspace->m_ShowPage = [this](int page) { ShowPageCategory(page); };
    m_pWorkspace->m_GetPage = [this] { return GetPage(); };
    m_pWorkspace->m_GetAppLook = [this] { return m_nAppLook; };
    m_pWorkspace->m_AskEditingPanels = [this] { return AskEditingPanels(); };
    // The same window under two types: this pointer for the code that treats all panes alike,
    // m_pWorkspace for the tree's own methods.
    m_pWorkspacePane = m_pWorkspace;
    CMorvenaApp* app = GetMorvenaApp();
    auto* display = new CViewSelectAffichage(m_pDockHost, ID_PANE_DISPLAY, Experiment(), this);
    display->m_isBusy = [this] { return m_State.m_nAnalysisState != 0 || m_State.m_nRecordingState != 0; };
    // Without a running application these hooks stay unset.
    if (app)
    {
        display->m_suspendVideo = [app] { app->SuspendVideo(); };
        display->m_resumeVideo = [app] { app->ResumeVideo(); };
    }
    m_pDisplayPane = display;
    m_pTestPane = new CPaneTest(m_pDockHost, Experiment(), MakeTestPaneHooks());
    auto* video = new CPaneVideo(m_pDockHost, Experiment());
    video->GetInfos()->m_isRecording = [this] { return m_State.m_nRecordingState != 0; };
    video->GetInfos()->m_isPaneTask = [this] { return m_State.m_nEditState != 0; };
    video->m_setEditState = [this](int state) { SetEditState(state); };
    // Null on every page but the test and video pages, so callers must expect no picture.
    video->m_pictureOfPage = [this]() -> CMyPict*
    {
        if (!m_pChildView)
            return nullptr;
        if (m_pChildView->GetPage() == CChildView::PAGE_VIDEO && m_pChildView->GetVideoPage())
            return m_pChildView->GetVideoPage()->GetPicture();
        return m_pChildView->GetPage() == CChildView::PAGE_TEST ? m_pChildView->GetTestPicture() : nullptr;
    };
    // The engine of the page shown: the video page's own on page 7, the application's on page 4.
    video->GetInfos()->m_engineOfPage = [this]() -> CVideoEngine*
    {
        if (!m_pChildView)
            return nullptr;
        if (m_pChildView->GetPage() == CChildView::PAGE_VIDEO && m_pChildView->GetVideoPage())
            return &m_pChildView->GetVideoPage()->GetEngine();
        return m_pChildView->GetPage() == CChildView::PAGE_TEST ? m_pChildView->GetEngine() : nullptr;
    };
    if (app)
    {
        CViewVideoInfos* infos = video->GetInfos();
        // The hooks keep this address, so the application's recording commands must live as long
        // as the pane does.
        CRecordingCommands* recording = &app->RecordingCommands();
        infos->m_startRecording = [recording](bool byProtocol) { recording->Start(byProtocol); };
        infos->m_keepRecording = [recording] { recording->Keep(); };
        infos->m_discardRecording = [recording] { recording->Discard(); };
    }
    // Ties the video page and its information panel to each other: the page sends its recording
    // status and asks for rebuilds, and the panel asks the page to repaint. Each holds a plain
    // pointer to the other, so neither may be replaced alone.
    if (CViewVideo* page = m_pChildView ? m_pChildView->GetVideoPage() : nullptr)
    {
        CViewVideoInfos* infos = video->GetInfos();
        page->m_isRecording = [this] { return m_State.m_nRecordingState != 0; };
        page->m_setRecordStatus = [infos](const wxString* text) { return infos->SetRecordStatus(text); };
        page->m_rebuildInfos = [infos] { infos->BuildVideoInfosHtml(); };
        infos->m_invalidatePicture = [page] { page->GetPicture()->Refresh(); };
        page->m_reopenSource = [this]
        {
            if (CExperiment* experiment = Experiment(); experiment && experiment->IsOpen())
                experiment->OpenCurrentVideoSource();
        };
    }
    video->GetInfos()->m_showTestPage = [this]
    {
        // Going to the page already shown would only run ShowPage again, so the hook leaves it
        // alone.
        if (GetPage() != CChildView::PAGE_TEST)
            ShowPageCategory(CChildView::PAGE_TEST);
    };
    m_pVideoPane = video;
    for (CMyDockablePane* pane :
         {m_pWorkspacePane, m_pDisplayPane, static_cast<CMyDockablePane*>(m_pTestPane),
          static_cast<CMyDockablePane*>(m_pVideoPane)})
    {
        if (!pane->GetHandle())
            return false;
    }
    return true;
}

// Puts the workspace and display panes in one column on the left and the test and video panes on
// the right. The names identify the panes in the manager's layout and are not shown; the captions
// are, and ApplyLanguage renews them.
void CMainFrame::DockPanes()
{
    const wxSize side(300, 300);
    const wxSize tasks(400, 400);
    // Docked under the workspace pane, in the same column.
    m_PaneManager.AddPane(m_pWorkspacePane, wxAuiPaneInfo()
                                                .Name("workspace")
                                                .Caption(LangString(IDS_EXPERIMENT))
                                                .Left()
                                                .Row(0)
                                                .Position(0)
                                                .BestSize(side)
                                                .FloatingSize(side)
                                                .MaximizeButton(false));
    m_PaneManager.AddPane(m_pDisplayPane, wxAuiPaneInfo()
                                              .Name("display")
                                              .Caption(LangString(IDS_DISPLAY_OPTIONS))
                                              .Left()
                                              .Row(0)
                                              .Position(1)
                                              .BestSize(side)
                                              .FloatingSize(side));
    // The minimum width equals the best width, 400, so the pane can be widened but not squeezed;
    // -1 leaves the height free.
    m_PaneManager.AddPane(m_pTestPane, wxAuiPaneInfo()
                                           .Name("test")
                                           .Caption(LangString(IDS_PANE_INFORMATION))
                                           .Right()
                                           .LeftDockable(true)
                                           .RightDockable(true)
                                           .TopDockable(false)
                                           .BottomDockable(false)
                                           .BestSize(tasks)
                                           .MinSize(wxSize(tasks.x, -1))
                                           .FloatingSize(wxSize(400, 600)));
    // The current-video pane neither floats nor closes.
    m_PaneManager.AddPane(m_pVideoPane, wxAuiPaneInfo()
                                            .Name("video")
                                            .Caption(LangString(IDS_PANE_INFORMATION))
                                            .Right()
                                            .LeftDockable(true)
                                            .RightDockable(true)
                                            .TopDockable(false)
                                            .BottomDockable(false)
                                            .BestSize(tasks)
                                            .MinSize(wxSize(tasks.x, -1))
                                            .Floatable(false)
                                            .CloseButton(false));
    // AddPane only records what is wanted. The layout takes effect here, once for all panes
    // together.
    m_PaneManager.Update();
}

// Null for an id that is not one of the four panes.
CMyDockablePane* CMainFrame::FindPane(int paneId) const
{
    switch (paneId)
    {
    case ID_PANE_WORKSPACE:
        return m_pWorkspacePane;
    case ID_PANE_DISPLAY:
        return m_pDisplayPane;
    case ID_PANE_TEST:
        return m_pTestPane;
    case ID_PANE_VIDEO:
        return m_pVideoPane;
    default:
        return nullptr;
    }
}

// Asks the pane manager, which decides what is docked or floating. A pane it does not manage gives
// a record that is not valid, and the window's own flag answers instead. The casts are needed
// because GetPane is not const.
bool CMainFrame::IsPaneVisible(const CMyDockablePane* pane) const
{
    if (!pane)
        return false;
    const wxAuiPaneInfo& info =
        const_cast<CMyAuiManager&>(m_PaneManager).GetPane(const_cast<CMyDockablePane*>(pane));
    return info.IsOk() ? info.IsShown() : pane->IsShown();
}

// Home until the child view exists, so that update handlers and help can ask at any time. Code
// that finds another page here may therefore take the child view as present.
int CMainFrame::GetPage() const
{
    return m_pChildView ? m_pChildView->GetPage() : CChildView::PAGE_HOME;
}

// Offers the shown page each command before the frame's own handlers see it, so a page can take
// over a ribbon command. Returning true ends the event. The IsInside test keeps a command that
// started in the child view from being offered to it twice.
bool CMainFrame::TryBefore(wxEvent& event)
{
    // Commands from inside the child view have been offered to it on their way up already.
    if (m_pChildView && event.IsCommandEvent() && !IsInside(event.GetEventObject(), m_pChildView) &&
        m_pChildView->RouteCommand(event))
        return true;
    return wxFrame::TryBefore(event);
}

// -1 for any other command, which OnModeCommand takes as nothing to do.
int CMainFrame::PageOfModeCommand(int commandId)
{
    for (const tModeCommand& mode : kModeCommands)
    {
        if (mode.command == commandId)
            return mode.page;
    }
    return -1;
}

void CMainFrame::OnModeCommand(int commandId)
{
    const int page = PageOfModeCommand(commandId);
    if (page < 0 || !m_pChildView)
        return;
    if (page != CChildView::PAGE_TEST)
    {
        m_pChildView->ShowPage(page, false);
        return;
    }
    // The update handler disables the command without a current test, but the command can still be
    // called from code, so it is tested again here.
    if (!m_State.HasCurrentTest())
        return;
    m_pChildView->ShowPage(CChildView::PAGE_TEST, true);
    // Posted and not called, so that the test panels are rebuilt from the event loop once the page
    // change is complete.
    platform::PostAppMessage(this, kMsgStatus, kStatusTestInfo, 0);
}

// The order of the tests is the rule: a busy frame blocks every mode, home included; home needs
// nothing more; the others need an available experiment, and the test page a current test as well.
bool CMainFrame::IsModeCommandEnabled(int commandId) const
{
    if (IsBusy())
        return false;
    if (commandId == ID_MODE_HOME)
        return true;
    if (!IsExperimentAvailable())
        return false;
    return commandId != ID_MODE_TEST || m_State.HasCurrentTest();
}

void CMainFrame::OnModeMenu(wxCommandEvent& event)
{
    OnModeCommand(event.GetId());
}

void CMainFrame::OnUpdateMode(wxUpdateUIEvent& event)
{
    event.Enable(IsModeCommandEnabled(event.GetId()));
    event.Check(PageOfModeCommand(event.GetId()) == GetPage());
}

// Follows a ribbon tab to its page, or puts the tab back when the page may not change. By the time
// this runs the ribbon has already switched, so each refusal must activate the old category again,
// or tab and page would disagree.
void CMainFrame::OnRibbonCategoryChanged(int category)
{
    if (!m_pChildView)
        return;
    if (!IsExperimentAvailable() && category != CMainRibbon::CAT_HOME)
    {
        // Does not lead back into this method, because a category activated from code sends no
        // notification.
        if (m_pRibbon)
            m_pRibbon->ActivateCategory(CMainRibbon::CAT_HOME);
        return;
    }
    // Negative for a category that has no page of its own; the page shown then stays under the new
    // tab.
    const int page = CMainRibbon::PageOfCategory(category);
    if (page < 0)
        return;
    // Another page leaves the detection settings, or stays on the test when the user keeps them open.
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane);
        page != CChildView::PAGE_TEST && pane && !pane->EndEditing(false))
    {
        // The user chose to keep the panel open, so the tab returns to the test page, where that
        // panel belongs.
        if (m_pRibbon)
            m_pRibbon->ActivateCategory(CMainRibbon::CategoryOfPage(CChildView::PAGE_TEST));
        return;
    }
    m_pChildView->ShowPage(page, page == CChildView::PAGE_TEST);
}

void CMainFrame::OnRibbonPageChanged(wxRibbonBarEvent& event)
{
    // Lets other handlers of the ribbon's page change run as well.
    event.Skip();
    if (m_pRibbon)
        OnRibbonCategoryChanged(m_pRibbon->GetCategory(event.GetPage()));
}

// Shows a page together with its ribbon category. It goes through the category when that exists
// and is not active yet, and shows the page directly otherwise. A number out of range, such as -1,
// means home. The page may still be refused by OnRibbonCategoryChanged, so a caller who needs to
// know must ask GetPage afterwards.
void CMainFrame::ShowPageCategory(int page)
{
    if (page < 0 || page >= CChildView::PAGE_COUNT)
        page = CChildView::PAGE_HOME;
    const int category = CMainRibbon::CategoryOfPage(page);
    if (m_pRibbon && m_pRibbon->GetPage(category) && m_pRibbon->GetActiveCategory() != category)
    {
        // The category may be hidden, so it is made visible before it is activated.
        m_pRibbon->ShowCategory(category, true);
        // Activating a category from the code sends no change notification: do what it would.
        if (m_pRibbon->ActivateCategory(category))
        {
            // The page is shown by this call; the return keeps the direct call below from showing
            // it a second time.
            OnRibbonCategoryChanged(category);
            return;
        }
    }
    if (m_pChildView)
        m_pChildView->ShowPage(page, false);
}

void CMainFrame::UpdateExperimentCategories()
{
    if (m_pRibbon)
        m_pRibbon->ShowExperimentCategories(IsExperimentAvailable());
    Layout();
}

// To be called after each change of the analysis, recording or edit state, as SetEditState and
// OnAnalysisEnded do. The ribbon is not told of these states in any other way.
void CMainFrame::UpdateRibbonCategories()
{
    if (m_pRibbon)
        m_pRibbon->UpdateRibbonCategories(!IsBusy(), GetPage());
}

void CMainFrame::SetCommandAreas(const tCommandAreas& areas)
{
    if (m_pCommands)
        m_pCommands->SetAreas(areas);
}

void CMainFrame::UpdateWorkspacePanel(bool bWorkspaceShown)
{
    if (m_pRibbon)
        m_pRibbon->UpdateWorkspacePanel(bWorkspaceShown);
}

// The locale and the common texts come first, because everything after them fetches its text in
// the language now set. With bTextsOnly the work ends there, as Create needs before it has
// windows. Otherwise each part that holds translated text is asked to renew it.
void CMainFrame::ApplyLanguage(bool bTextsOnly)
{
    AppCore().m_Language.ApplyLocale();
    if (CMorvenaApp* app = GetMorvenaApp())
        app->LoadCommonTexts();
    if (bTextsOnly)
        return;
    if (m_pRibbon)
        m_pRibbon->Retranslate();
    SetMessageString(kIdleMessage);
    if (CViewHome* home = m_pChildView ? m_pChildView->GetHomePage() : nullptr)
        home->Retranslate();
    // The other pages retranslate here once they exist (experiment, lists, results, command bar).
    const std::pair<CMyDockablePane*, int> captions[] = {{m_pDisplayPane, IDS_DISPLAY_OPTIONS},
                                                         {m_pTestPane, IDS_PANE_INFORMATION},
                                                         {m_pVideoPane, IDS_PANE_INFORMATION},
                                                         {m_pWorkspacePane, IDS_EXPERIMENT}};
    if (auto* display = dynamic_cast<CViewSelectAffichage*>(m_pDisplayPane))
        display->TranslateItems();
    if (auto* test = dynamic_cast<CPaneTest*>(m_pTestPane))
        test->ApplyLanguage();
    if (auto* video = dynamic_cast<CPaneVideo*>(m_pVideoPane))
        video->ApplyLanguage();
    if (CViewVideo* page = m_pChildView ? m_pChildView->GetVideoPage() : nullptr)
    {
        page->GetBar()->ApplyLanguage();
        page->GetEngine().LoadCaptionText();
    }
    for (const auto& [pane, text] : captions)
    {
        wxAuiPaneInfo& info = m_PaneManager.GetPane(pane);
        // A pane not created yet has no valid record in the manager and is passed over.
        if (pane && info.IsOk())
            info.Caption(LangString(text));
    }
    if (m_pWorkspace)
        m_pWorkspace->RetranslateGroups();
    if (CViewResults* results = GetResultsPage(*this))
        results->ApplyLanguage();
    // The new captions are shown only after this update.
    if (m_pDockHost)
        m_PaneManager.Update();
    Layout();
}

// Makes a stored number usable: 211 becomes 214, 217 stays 217, and 300 or a negative number
// becomes 215, the style that RibbonLookOf also falls back on.
int CMainFrame::NormaliseAppLook(int look)
{
    if (look < kFirstLookCommand || look > kLastLookCommand)
        return 215;
    if (look <= 212)
        return 214;
    return look;
}

// Applies a look at once and stores it for the next start. Create uses it for the first painting
// too, so it must cope with the panes not being there yet.
void CMainFrame::OnApplicationLook(int look)
{
    // The wait cursor lasts until the method returns.
    wxBusyCursor wait;
    m_nAppLook = look;
    ApplyRibbonArt(look);
    Refresh(true);
    Update();
    if (m_pWorkspacePane && IsPaneVisible(m_pWorkspacePane))
        m_pWorkspacePane->Refresh();
    platform::SettingsStore::Get().WriteInt(kLookSection, kLookValue, look);
}

void CMainFrame::ApplyRibbonArt(int look)
{
    wxRibbonBar* bar = m_pRibbon ? m_pRibbon->GetBar() : nullptr;
    if (!bar)
        return;
    const tRibbonLook ribbonLook = RibbonLookOf(look);
    wxRibbonArtProvider* art = nullptr;
    if (ribbonLook.bFlat)
        art = new wxRibbonAUIArtProvider;
    else
        art = new wxRibbonMSWArtProvider;
    art->SetColourScheme(ribbonLook.primary, ribbonLook.secondary, ribbonLook.tertiary);
    // The bar owns its art provider.
    bar->SetArtProvider(art);
    // New art can change the sizes of the ribbon's parts, so the bar is laid out again before it
    // is repainted.
    bar->Realize();
    bar->Refresh();
}

// Chooses the status bar's text. Id 0 passes the caller's own text through, a look command shows
// nothing, and any id without a text gives the ready prompt. Only the first line is used: "Save
// the file\nSave" shows as "Save the file", and a text without a line break is kept whole.
wxString CMainFrame::StatusPrompt(int id, const wxString& text)
{
    if (id == 0)
        return text;
    if (id >= kFirstLookCommand && id <= kLastLookCommand)
        return wxString();
    wxString prompt = id == kIdleMessage ? wxString() : LangString(id);
    if (prompt.empty())
    {
        CMorvenaApp* app = GetMorvenaApp();
        prompt = app ? app->GetCommonText(CMorvenaApp::TXT_READY) : LangString(kIdleMessage);
    }
    return prompt.BeforeFirst('\n');
}

void CMainFrame::SetMessageString(int id, const wxString& text)
{
    if (GetStatusBar())
        SetStatusText(StatusPrompt(id, text));
}

void CMainFrame::OnMenuHighlight(wxMenuEvent& event)
{
    const int id = event.GetMenuId();
    // Leaving an item or resting on a separator gives no command id, so the ready text comes back
    // in place of the last item's prompt.
    SetMessageString(id == wxID_NONE || id == wxID_SEPARATOR ? kIdleMessage : id);
}

// Goes from the particular to the general: the dialog's topic, then that of an open editing panel,
// then the page's. On the test page with the detection settings open the result is 200, with no
// panel open 160. Commands other than HH_HELP_CONTEXT give 0.
int CMainFrame::GetHelpTopic(std::uintptr_t data, int command) const
{
    if (command != HH_HELP_CONTEXT)
        return 0;
    for (const tDialogTopic& entry : kDialogTopics)
    {
        if (data == kDialogHelpBase + static_cast<std::uintptr_t>(entry.dialog))
            return entry.topic;
    }
    const int page = GetPage();
    if (page < 0 || page >= CChildView::PAGE_COUNT)
        return kOtherPageTopic;
    // The editing panels of the panes have topics of their own.
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane); pane && page == CChildView::PAGE_TEST)
    {
        // The first panel found to be shown decides, so the order of these tests is their
        // precedence.
        if (pane->IsDetectionShown())
            return kDetectionTopic;
        if (pane->IsArenaAdjustShown())
            return kArenaAdjustTopic;
        if (pane->IsZonesAdjustShown())
            return kZonesAdjustTopic;
    }
    if (page == CChildView::PAGE_VIDEO)
        if (auto* video = dynamic_cast<CPaneVideo*>(m_pVideoPane); video && video->IsSelectionShown())
            return kVideoUsesTopic;
    return kPageTopics[page];
}

void CMainFrame::HtmlHelp(std::uintptr_t data, int command)
{
    ShowHelpTopic(GetHelpTopic(data, command));
}

void CMainFrame::ShowHelpTopic(int topic)
{
    CMorvenaApp* app = GetMorvenaApp();
    const wxString index = app ? app->GetHelpFile() : wxString();
    // Without an application or a help file the page is asked for with an empty path, and no topic
    // path is built.
    ShowHelpPage(index.empty() ? wxString() : CAppLanguage::GetHelpTopicPath(index, topic));
}

void CMainFrame::OnHelp()
{
    // Data 0 matches no dialog row, so the F1 command always gets the topic of the page or its
    // panel.
    HtmlHelp(0, HH_HELP_CONTEXT);
}

void CMainFrame::OnAppMessage(wxThreadEvent& event)
{
    // A message posted before the frame was destroyed may come while it waits for its deletion:
    // what it would refresh may be gone already.
    if (IsBeingDeleted() || wxPendingDelete.Member(this))
        return;
    const platform::AppMessage message = platform::GetAppMessage(event);
    switch (message.message)
    {
    case kMsgRefreshPanes:
        RefreshPanes(message.wParam, message.lParam);
        break;
    case kMsgStatus:
        OnStatusCode(message.wParam, message.lParam);
        break;
    case kMsgZoomStep:
        OnZoomStep(message.wParam);
        break;
    case kMsgUpdateCheckResult:
        OnUpdateCheckResult(message.wParam);
        break;
    case kMsgNoReferenceImage:
        OnNoReferenceImage();
        break;
    default:
        // Messages not handled here stay available to other handlers bound for them.
        event.Skip();
        break;
    }
}

namespace
{
CViewAnimals* AnimalsPageOf(CChildView* view)
{
    return view ? dynamic_cast<CViewAnimals*>(view->GetPageWindow(CChildView::PAGE_ANIMALS)) : nullptr;
}
} // namespace

// Brings the panes and lists up to date after a change. The mask is turned into blocks, which run
// in the order PaneRefreshBlocks gives; mask 0 asks for a full refresh. The id is the animal or
// video concerned and matters only in those two blocks. Lists whose page is not shown are mostly
// left alone.
long CMainFrame::RefreshPanes(std::intptr_t mask, std::intptr_t id)
{
    CExperiment* experiment = Experiment();
    // Several blocks refill the tree; once is enough for one message.
    bool treeFilled = false;
    const auto fillTree = [&]
    {
        if (!treeFilled && m_pWorkspace)
            m_pWorkspace->FillTree(false);
        treeFilled = true;
    };
    bool videosFilled = false;
    // Like fillTree, works at most once for a message, and only while the page with the videos
    // list is shown.
    const auto fillVideos = [&]
    {
        CViewLstVideos* videos = m_pChildView ? m_pChildView->GetVideosPage() : nullptr;
        if (videos && !videosFilled && GetPage() == CChildView::PAGE_VIDEOS)
            videos->GetList()->FillList(false, -1);
        videosFilled = true;
    };
    const int page = GetPage();
    CViewResults* results = GetResultsPage(*this);
    CViewLstTests* tests =
        m_pChildView ? dynamic_cast<CViewLstTests*>(m_pChildView->GetPageWindow(CChildView::PAGE_TESTS))
                     : nullptr;
    const auto refreshResults = [&]
    {
        // Passes on whether the results are out of date, so that the page can tell stale figures
        // from current ones.
        if (results && page == CChildView::PAGE_RESULTS && experiment)
            results->RefreshResults(true, experiment->m_nResultsOutOfDate != 0, false);
    };
    const auto refreshTestPanels = [&]
    {
        if (page == CChildView::PAGE_TEST)
            RefreshTestPanels();
    };
    for (const ePaneRefresh block : PaneRefreshBlocks(mask))
    {
        switch (block)
        {
        case ePaneRefresh::Regroup:
            if (experiment)
            {
                // The lists are freed and parsed again from the grouping text, since the fields
                // and protocols they were built from may have changed. The pages regroup only
                // after this, because they rely on the new lists.
                FreeProtocolIntLists(experiment->m_GroupByLists);
                ParseProtocolIntLists(experiment->m_GroupByLists, experiment->m_strGroupBy,
                                      experiment->Fields(), experiment->Protocols());
            }
            if (tests)
                tests->ReapplyGrouping();
            if (results)
                results->ReapplyGrouping();
            break;
        case ePaneRefresh::Protocols:
            if (results && page == CChildView::PAGE_RESULTS)
                results->SyncWithRibbon(true);
            fillVideos();
            // The child view needs no test: GetPage can answer with the video page only when there
            // is one.
            if (page == CChildView::PAGE_VIDEO && m_pChildView->GetVideoPage())
                m_pChildView->GetVideoPage()->GetPicture()->Refresh(true);
            break;
        case ePaneRefresh::Animals:
            if (CViewAnimals* animals = AnimalsPageOf(m_pChildView))
                animals->FillAnimals(false, static_cast<int>(id));
            refreshResults();
            refreshTestPanels();
            break;
        case ePaneRefresh::Tests:
            // A full refresh has the Animals block refresh these already.
            if (mask != 0)
            {
                refreshResults();
                refreshTestPanels();
            }
            fillVideos();
            break;
        case ePaneRefresh::Fields:
            fillTree();
            if (CViewAnimals* animals = AnimalsPageOf(m_pChildView))
                animals->FillAnimals(true, -1);
            // A changed field can alter the results computed from it, so they are marked here;
            // refreshResults reads that mark on a later refresh.
            if (experiment)
                experiment->SetResultsOutOfDate();
            break;
        case ePaneRefresh::Trees:
            fillTree();
            if (auto* display = dynamic_cast<CViewSelectAffichage*>(m_pDisplayPane))
                display->FillTree();
            break;
        case ePaneRefresh::TestsAndVideos:
            fillTree();
            fillVideos();
            break;
        case ePaneRefresh::Video:
        {
            fillTree();
            fillVideos();
            // The video page's panel follows its video; a full refresh rebuilds it in any case.
            const CVideoFile* video =
                experiment && id > 0 ? experiment->FindVideo(static_cast<int>(id)) : nullptr;
            // A video found implies an experiment, so the tests below may use experiment wherever
            // video is not null.
            const bool current = video && experiment->m_CurrentVideo.m_Id == video->m_Id;
            // With video 7 changed, the panel is rebuilt if 7 is the current video, and also for
            // any id in a full refresh. On the test page the panels follow only when the current
            // test takes its source from video 7.
            if (page == CChildView::PAGE_VIDEO && (current || mask == 0))
            {
                if (auto* pane = dynamic_cast<CPaneVideo*>(m_pVideoPane))
                    pane->GetInfos()->BuildVideoInfosHtml();
            }
            else if (page == CChildView::PAGE_TEST && video && experiment->m_CurrentTest.m_Id >= 0 &&
                     experiment->m_CurrentTest.m_Source == video->m_Id)
                RefreshTestPanels();
            break;
        }
        case ePaneRefresh::WorkspaceGrouping:
            // Only the lists that take their groups from the workspace.
            if (tests && page == CChildView::PAGE_TESTS && tests->GetGroupBy() == "Wks")
            {
                tests->ReapplyGrouping();
                tests->RefreshList(true, false);
            }
            if (results && page == CChildView::PAGE_RESULTS && results->GetGroupBy() == "Wks")
            {
                results->ReapplyGrouping();
                results->RefreshResults(false, false, false);
            }
            break;
        }
    }
    // Runs for every message after all the blocks, with the mask unchanged, so the tests pages
    // judge for themselves what concerns them.
    RefreshTestsPages(*this, mask);
    return 0;
}

// Handles the codes posted with kMsgStatus. What param means depends on the code, and most codes
// ignore it. Unknown codes do nothing.
long CMainFrame::OnStatusCode(std::intptr_t code, std::intptr_t param)
{
    switch (code)
    {
    case kStatusTestChanged:
        if (m_pWorkspace)
            m_pWorkspace->FillTree(false);
        // The current-test page's layout refreshes here once it exists.
        if (CExperiment* experiment = Experiment(); experiment && experiment->IsOpen())
            experiment->OpenCurrentTestSource(param != 0);
        // Comes after the source has been opened, so that the panels describe the new test's
        // source and not the one before it.
        RefreshTestPanels();
        break;
    case kStatusAnalysisEnded:
        OnAnalysisEnded();
        break;
    case kStatusRecording:
        // With an application its recording commands look after the state. Without one the frame
        // ends the recording itself, and only for a param other than 0.
        if (CMorvenaApp* app = GetMorvenaApp())
            app->RecordingCommands().OnRecordingState(param);
        else if (param != 0 && m_State.m_nRecordingState)
        {
            m_State.m_nRecordingState = 0;
            UpdateRibbonCategories();
        }
        break;
    case kStatusRecordFailed:
        if (CMorvenaApp* app = GetMorvenaApp())
            app->RecordingCommands().OnRecordingFailed();
        break;
    case kStatusPlayPause:
    case kStatusPointsEdited:
    case kStatusTestInfo:
        RefreshTestPanels();
        break;
    case kStatusDisplayOption:
        if (CViewTest* view = m_pChildView ? m_pChildView->GetTestView() : nullptr)
            view->RefreshLayout(true, true);
        break;
    case kStatusVideoOpened:
        if (auto* pane = dynamic_cast<CPaneVideo*>(m_pVideoPane))
            pane->GetInfos()->BuildVideoInfosHtml();
        break;
    default:
        break;
    }
    return 0;
}

// Finishes a run in a fixed order: take the results from the engine, store them or drop them, end
// the analysing state, restore the source, then refresh what shows the test. The results must be
// taken first, because closing the source comes later and the panels at the end read what was
// stored.
void CMainFrame::OnAnalysisEnded()
{
    if (m_pChildView)
        m_pChildView->FlushRunFrame();
    CExperiment* experiment = Experiment();
    CVideoEngine* engine = PageEngine(CChildView::PAGE_TEST);
    // A negative id means that no test is current; the run is then neither taken nor stored, but
    // the state is still ended.
    const bool hasTest = experiment && experiment->m_CurrentTest.m_Id >= 0;
    const bool cameraRun = engine && engine->Run().IsCameraAnalysis();
    if (hasTest)
    {
        tAnalysisEndUi ui;
        // The frame's own callbacks, when set, answer in place of the message boxes, so the method
        // can run without a user.
        ui.m_AskKeep = m_AskKeepAnalysis ? m_AskKeepAnalysis : AskYesNo;
        ui.m_AskRetry = m_AskRetryStore ? m_AskRetryStore : AskRetry;
        const tVideoRunSummary run = engine ? engine->GetRunSummary() : tVideoRunSummary();
        if (engine)
            TakeAnalysisRun(*engine, experiment->m_CurrentTest);
        bool store = true;
        if (cameraRun)
        {
            // The track's frames are the recording's: stored only once the recording is the
            // test's video.
            wxString reason;
            // Only Kept lets the track be stored. Any other outcome clears the analysis, because
            // its frame numbers would refer to a video the test does not have. Failed also tells
            // the user why.
            const eRunRecording recording = KeepAnalysisRecording(*experiment, *engine, reason);
            store = recording == eRunRecording::Kept;
            if (!store)
                experiment->m_CurrentTest.ClearAnalysis();
            if (recording == eRunRecording::Failed)
            {
                platform::Ui().MessageBox(reason, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
                // It waits, as any finished recording, for the user to keep or drop it.
                m_State.m_nRecordingState = 1;
            }
        }
        if (store)
            StoreEndedAnalysis(*experiment, engine ? &run : nullptr, m_State.m_nEditState != 0, ui);
    }
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane); pane && pane->IsDetectionShown())
        pane->GetDetectionView()->EnableControls();
    // Ended only after the questions above have been answered. While one of them is open the frame
    // still counts as analysing, and OnClose refuses to close it.
    if (m_State.m_nAnalysisState)
    {
        m_State.m_nAnalysisState = 0;
        UpdateRibbonCategories();
    }
    if (engine && experiment)
    {
        // A camera run's source is now its recording.
        const bool stopped = hasTest && !cameraRun && IsAnalysisStoppedByUser(*experiment);
        engine->SetTrackData(hasTest ? &experiment->m_CurrentTest.m_Track : nullptr);
        // The file analysed stays shown from its first frame: opened again only when another
        // source takes its place.
        const bool rewound = !stopped && !cameraRun && hasTest && experiment->CurrentTest().RewindSource();
        // Three endings: a run on a file stopped by the user leaves the source as it is; a run on
        // a file that ended by itself is rewound if possible; a camera run, or a file that could
        // not be rewound, is closed and the test's source opened again. For a camera both flags
        // are false, so the recording replaces the camera here.
        if (!stopped && !rewound)
        {
            engine->CloseSource(false);
            engine->PostSourceState();
            experiment->OpenCurrentTestSource(true);
        }
        else
            engine->PostSourceState();
    }
    if (m_pWorkspace)
        m_pWorkspace->FillTree(false);
    RefreshTestPanels();
    if (CViewTest* view = m_pChildView ? m_pChildView->GetTestView() : nullptr)
        view->RefreshLayout(true, true);
}

// The engine that plays on a page, or null where nothing plays. Only the test and video pages have
// one, so callers must test the result.
CVideoEngine* CMainFrame::PageEngine(int page) const
{
    // A function set on the frame replaces the whole lookup, also when it answers null.
    if (m_PageEngine)
        return m_PageEngine(page);
    if (!m_pChildView)
        return nullptr;
    if (page == CChildView::PAGE_VIDEO)
        return m_pChildView->GetVideoPage() ? &m_pChildView->GetVideoPage()->GetEngine() : nullptr;
    return page == CChildView::PAGE_TEST ? m_pChildView->GetEngine() : nullptr;
}

CMyPict* CMainFrame::PagePicture(int page) const
{
    if (!m_pChildView)
        return nullptr;
    if (page == CChildView::PAGE_VIDEO)
        return m_pChildView->GetVideoPage() ? m_pChildView->GetVideoPage()->GetPicture() : nullptr;
    return page == CChildView::PAGE_TEST ? m_pChildView->GetTestPicture() : nullptr;
}

bool CMainFrame::ProcessShortcutKey(int key, bool keyUp, bool shift)
{
    CShortcutTarget target(*this);
    // The leading colons are needed: without them the name would mean this method, which hides the
    // free function and takes other arguments.
    return ::ProcessShortcutKey(target, key, keyUp, shift);
}

// Gives a key to behaviour scoring and returns whether it was taken. That is a different answer
// from changed, which says that the scoring itself was altered and decides whether the summary and
// the picture are renewed.
bool CMainFrame::ProcessBehaviorKey(int key, bool keyUp)
{
    CExperiment* experiment = Experiment();
    if (!experiment || GetPage() != CChildView::PAGE_TEST)
        return false;
    CVideoEngine* engine = PageEngine(CChildView::PAGE_TEST);
    // The scoring time is that of the engine's current frame, or 0 without an engine. Negative
    // times are raised to 0 before the cast below, since -1 would otherwise become 4294967295 ms.
    const int ms = engine ? engine->Source().FrameToMs(-1) : 0;
    bool changed = false;
    int idBehavior = -1;
    CShortcutTarget target(*this);
    const bool taken = ScoreBehaviorKey(*experiment, key, keyUp, target.IsScoringBehaviors(),
                                        static_cast<std::uint32_t>(std::max(ms, 0)), changed, idBehavior);
    if (changed)
        if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane))
        {
            pane->GetBehavior()->BuildSummaryHtml();
            pane->GetBehavior()->SelectBehavior(idBehavior);
            if (CMyPict* picture = m_pChildView ? m_pChildView->GetTestPicture() : nullptr)
                picture->Refresh();
        }
    return taken;
}

void CMainFrame::BindPaneCommands()
{
    // Binds a method without arguments to a command. The handler is captured by value because the
    // binding lives on after this function has returned.
    const auto on = [this](int id, void (CMainFrame::*handler)())
    {
        Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
    };
    on(ID_VIEW_TEST_INFO, &CMainFrame::OnToggleTestInfoPane);
    on(ID_BT_RIBB_BEHAVIOR, &CMainFrame::ToggleBehaviorScoring);
    on(ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL, &CMainFrame::OnToggleTestInfoPane);
    on(ID_VIEW_DISPLAY, &CMainFrame::OnToggleDisplayPane);
    on(ID_CHK_RIBB_TEST_SHOW_DISPLAY, &CMainFrame::OnToggleDisplayPane);
    on(ID_CHK_RIBB_SHOW_WORKSPACE, &CMainFrame::OnShowWorkspace);
    on(ID_VIEW_WORKSPACE, &CMainFrame::OnToggleWorkspace);
    // Binds an action on the workspace tree that does nothing while the pane is hidden. The test
    // is made at each command, not when binding.
    const auto workspace = [this](int id, std::function<void(CViewWorkspace&)> action)
    {
        Bind(
            wxEVT_MENU,
            [this, action](wxCommandEvent&)
            {
                if (m_pWorkspace && IsPaneVisible(m_pWorkspace))
                    action(*m_pWorkspace);
            },
            id);
    };
    workspace(ID_CHK_RIBB_WORKSPACE_ALL_TESTS,
              [](CViewWorkspace& w) {
                  w.SetShowFlags({true, true, true, true});
              });
    // The order must match the flags of the tree: pending, acquired, analysed, excluded. The index
    // in this array is used directly as the index of the flag.
    const int filters[] = {ID_CHK_RIBB_WORKSPACE_PENDING, ID_CHK_RIBB_WORKSPACE_ACQUIRED,
                           ID_CHK_RIBB_WORKSPACE_ANALYSED, ID_CHK_RIBB_WORKSPACE_EXCLUDED};
    for (size_t i = 0; i < std::size(filters); ++i)
        workspace(filters[i],
                  [i](CViewWorkspace& w)
                  {
                      // Reads the flags afresh and flips one of the four. With all shown, the
                      // command for analysed tests (index 2) gives true, true, false, true.
                      std::array<bool, 4> show = w.GetShowFlags();
                      show[i] = !show[i];
                      w.SetShowFlags(show);
                  });
    workspace(ID_CHK_RIBB_WORKSPACE_EXPAND, [](CViewWorkspace& w) { w.ExpandAll(); });
    workspace(ID_CHK_RIBB_WORKSPACE_GROUP_BY, [](CViewWorkspace& w) { w.GroupBy(); });
    workspace(ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL, [](CViewWorkspace& w) { w.CollapseAll(); });
    workspace(ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS, [](CViewWorkspace& w) { w.CollapseTests(); });
}

void CMainFrame::OnToggleTestInfoPane()
{
    // A reference, so the next line changes the setting itself; the store is written right after
    // to keep the two equal.
    bool& show = AppCore().m_Settings.ShowPaneTestInfo;
    show = !show;
    WriteGeneralSetting("ShowPaneTestInfo", show);
    // Elsewhere the setting waits for the page; the panel's information is rebuilt here once it
    // exists.
    if (GetPage() == CChildView::PAGE_TEST && m_pTestPane)
        m_pTestPane->ShowPane(show, false, show);
}

void CMainFrame::OnToggleDisplayPane()
{
    bool& show = AppCore().m_Settings.ShowPaneDisplayTest;
    show = !show;
    WriteGeneralSetting("ShowPaneDisplayTest", show);
    // On other pages only the setting changes, and the pane is left as it is.
    if (GetPage() == CChildView::PAGE_TEST && m_pDisplayPane)
        m_pDisplayPane->ShowPane(show, false, show);
}

void CMainFrame::OnShowWorkspace()
{
    if (!m_pWorkspacePane)
        return;
    // The new state is taken from what is on screen and not from a setting, so the command always
    // reverses what the user sees. It is then stored for the current page and shown on the ribbon.
    const bool show = !IsPaneVisible(m_pWorkspacePane);
    CViewWorkspace::StoreWorkspaceSetting(GetPage(), show);
    UpdateWorkspacePanel(show);
    m_pWorkspacePane->ShowPane(show, false, true);
}

// Only shows or hides the pane: unlike OnShowWorkspace it leaves the page's stored setting and the
// ribbon panel alone.
void CMainFrame::OnToggleWorkspace()
{
    if (m_pWorkspacePane)
        m_pWorkspacePane->ShowPane(!IsPaneVisible(m_pWorkspacePane), false, true);
}

long CMainFrame::OnZoomStep(std::intptr_t comboIndex)
{
    wxComboBox* combo = m_pRibbon ? m_pRibbon->GetZoomCombo() : nullptr;
    // An index outside the list, such as -1, leaves the combo as it is. Selecting from code sends
    // no command event in wxWidgets, so the zoom is not applied a second time.
    if (combo && comboIndex >= 0 && comboIndex < static_cast<std::intptr_t>(combo->GetCount()))
        combo->SetSelection(static_cast<int>(comboIndex));
    return 0;
}

long CMainFrame::OnUpdateCheckResult(std::intptr_t result)
{
    if (m_updateCheckHandler)
        m_updateCheckHandler(static_cast<int>(result));
    return 0;
}

long CMainFrame::OnNoReferenceImage()
{
    // Opens the detection settings on the test pane, the panel this message calls for when there
    // is no reference image.
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane))
        pane->ShowDetectionSettings(true);
    return 0;
}

void CMainFrame::Beep()
{
    wxBell();
}

// Asks in turn whether closing may go on, and stops at the first refusal. A running recording or
// analysis refuses without a question, only with a beep. When the event cannot be vetoed, as at
// the end of a session, nothing is asked and the frame goes.
void CMainFrame::OnClose(wxCloseEvent& event)
{
    const bool canVeto = event.CanVeto();
    if (canVeto && (m_State.m_nRecordingState || m_State.m_nAnalysisState))
    {
        Beep();
        event.Veto();
        return;
    }
    if (canVeto && m_State.m_nEditState && !SavePendingEdits())
    {
        event.Veto();
        return;
    }
    StopPlayers();
    if (canVeto && !CloseExperiment())
    {
        event.Veto();
        return;
    }
    // A frame is not deleted at once but put on wxWidgets' list of pending deletions. Messages can
    // still arrive until then, which is what the test in OnAppMessage is for.
    Destroy();
}

// Judges by the edit state left behind and not by what the panes return. A pane whose editing goes
// on leaves the state set, and OnClose then vetoes.
bool CMainFrame::SavePendingEdits()
{
    // The pane being edited asks whether to save here (behaviour scoring joins the detection
    // settings and the adjustments once it asks). Closing goes on only when the edit state has
    // ended.
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane))
        pane->EndEditing(true);
    if (auto* video = dynamic_cast<CPaneVideo*>(m_pVideoPane);
        video && video->IsSelectionShown() && m_State.m_nEditState != 0)
        video->GetUseTest()->SaveIfModified(true);
    return m_State.m_nEditState == 0;
}

// Used by the workspace before it leaves what is being edited. It stops at the first panel of the
// test pane that refuses, so the later ones are not asked; the final answer again needs an edit
// state of 0.
bool CMainFrame::AskEditingPanels()
{
    if (auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane))
    {
        if (!pane->EndEditing(false))
            return false;
        if (pane->IsScoring() && !pane->GetBehavior()->SaveIfModified(false))
            return false;
    }
    if (auto* video = dynamic_cast<CPaneVideo*>(m_pVideoPane); video && video->IsSelectionShown())
        video->GetUseTest()->SaveIfModified(false);
    return m_State.m_nEditState == 0;
}

// The one place where this frame's panes change the edit state, so the ribbon follows each change.
// Setting the same value again does nothing.
void CMainFrame::SetEditState(int state)
{
    if (m_State.m_nEditState == state)
        return;
    m_State.m_nEditState = state;
    UpdateRibbonCategories();
}

void CMainFrame::StopPlayers()
{
    // The application's engine and the video page's stop their playback here once they exist.
}

bool CMainFrame::CloseExperiment()
{
    // The experiment object closes here, asking whether to save; false when the user cancels.
    return true;
}

void CMainFrame::OnSetFocus(wxFocusEvent& event)
{
    // The toolkit must still see focus events for its own handling.
    event.Skip();
    // The accelerator table belongs to the child view, so its keys work only when the focus is
    // there or on one of its children.
    if (m_pChildView)
        m_pChildView->SetFocus();
}

// Collects what the test pane may ask of the frame and the application. Most hooks look things up
// when called. The detection part is different: it receives the experiment's address now, so that
// object must stay the same for as long as the pane lives.
tTestPaneHooks CMainFrame::MakeTestPaneHooks()
{
    tTestPaneHooks hooks;
    hooks.m_isAnalysing = [this] { return m_State.m_nAnalysisState != 0; };
    hooks.m_isRecording = [this] { return m_State.m_nRecordingState != 0; };
    hooks.m_isBusy = [this] { return IsBusy(); };
    hooks.m_engine = [this] { return PageEngine(CChildView::PAGE_TEST); };
    hooks.m_startAnalysis = AreaHook<&CMorvenaApp::AnalysisCommands, &CAnalysisCommands::Start>();
    hooks.m_stopAnalysis = AreaHook<&CMorvenaApp::AnalysisCommands, &CAnalysisCommands::Stop>();
    hooks.m_deleteAnalysis = AreaHook<&CMorvenaApp::AnalysisCommands, &CAnalysisCommands::Delete>();
    hooks.m_startRecording = AreaHook<&CMorvenaApp::RecordingCommands, &CRecordingCommands::Start, bool>();
    hooks.m_stopRecording = AreaHook<&CMorvenaApp::RecordingCommands, &CRecordingCommands::Stop>();
    hooks.m_keepRecording = AreaHook<&CMorvenaApp::RecordingCommands, &CRecordingCommands::Keep>();
    hooks.m_discardRecording = AreaHook<&CMorvenaApp::RecordingCommands, &CRecordingCommands::Discard>();
    hooks.m_setStateButtons = [this](const std::vector<int>& commands)
    {
        // The ribbon is changed only while the test page is shown; a request made on another page
        // is dropped.
        if (m_pRibbon && GetPage() == CChildView::PAGE_TEST)
            m_pRibbon->SetTestStateButtons(commands);
    };
    hooks.m_setEditState = [this](int state) { SetEditState(state); };
    hooks.m_setPictureMode = [this](int mode)
    {
        if (CMyPict* picture = m_pChildView ? m_pChildView->GetTestPicture() : nullptr)
        {
            picture->SetMode(mode, nullptr, true);
            picture->Refresh();
        }
    };
    hooks.m_repaintPicture = [this]
    {
        if (CMyPict* picture = m_pChildView ? m_pChildView->GetTestPicture() : nullptr)
            picture->Refresh();
    };
    // Returns false and leaves ms untouched when the page shown has no engine, so a caller must
    // check the result before using the time.
    hooks.m_currentMs = [this](std::uint32_t& ms)
    {
        const int page = GetPage();
        CVideoEngine* engine =
            page == CChildView::PAGE_TEST || page == CChildView::PAGE_VIDEO ? PageEngine(page) : nullptr;
        if (!engine)
            return false;
        ms = static_cast<std::uint32_t>(std::max(0, engine->Source().FrameToMs(-1)));
        return true;
    };
    hooks.m_scoreBehaviours = [this] { ToggleBehaviorScoring(); };
    hooks.m_behavioursCleared = [this]
    {
        RefreshTestPanels();
        if (CViewTest* view = m_pChildView ? m_pChildView->GetTestView() : nullptr)
            view->RefreshLayout(true, false);
    };
    hooks.m_editTest = AreaHook<&CMorvenaApp::TestCommands, &CTestCommands::EditCurrent>();
    hooks.m_selectVideo = []
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            app->VideoCommands().SelectForCurrentTest();
    };
    hooks.m_addVideoFile = []
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            app->VideoCommands().AddFileToCurrentTest();
    };
    hooks.m_editVideo = [](int idVideo)
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            app->VideoCommands().EditVideo(idVideo);
    };
    hooks.m_detection.m_pExperiment = Experiment();
    if (CExperiment* experiment = Experiment())
        hooks.m_detection.m_prepareCameraRecording = [experiment](CVideoEngine& engine)
        { PrepareCameraRecording(*experiment, engine, true); };
    // Copies the hook, so m_engine must have been assigned by this point; an empty one would be
    // copied just as well. The same holds for m_picture below.
    hooks.m_detection.m_engine = hooks.m_engine;
    hooks.m_picture = [this] { return PagePicture(CChildView::PAGE_TEST); };
    hooks.m_detection.m_picture = hooks.m_picture;
    hooks.m_detection.m_analysisStarted = [this]
    {
        // Opens the analysing state that OnAnalysisEnded closes. In between OnClose refuses to
        // close the window.
        m_State.m_nAnalysisState = 1;
        UpdateRibbonCategories();
    };
    hooks.m_detection.m_editAnimal = [](CAnimal& animal)
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            app->AnimalCommands().Edit(animal);
    };
    hooks.m_detection.m_help = [this](int topic) { ShowHelpTopic(topic); };
    hooks.m_detection.m_mainWindow = [this] { return static_cast<wxWindow*>(this); };
    return hooks;
}

// Asks first whether scoring is on, so that it can be ended even when the frame is busy. Starting
// it is what needs an idle frame.
void CMainFrame::ToggleBehaviorScoring()
{
    auto* pane = dynamic_cast<CPaneTest*>(m_pTestPane);
    if (!pane)
        return;
    if (pane->IsScoring())
        pane->GetBehavior()->SaveIfModified(true);
    else if (!IsBusy())
        pane->ShowBehaviorScoring(true);
}

// The common refresh after any change to the current test. It renews the test pane and then the
// chart, and may be called before either exists.
void CMainFrame::RefreshTestPanels()
{
    if (auto* test = dynamic_cast<CPaneTest*>(m_pTestPane))
        test->Rebuild();
    // The chart draws from its cache: a changed or erased track must be drawn again.
    if (CViewTest* view = m_pChildView ? m_pChildView->GetTestView() : nullptr)
        view->RefreshLayout(false, false);
}

// Does nothing when there is no test pane; the index is handed to the points list as it is.
void CMainFrame::ShowPointRow(int index, bool select)
{
    if (auto* test = dynamic_cast<CPaneTest*>(m_pTestPane))
        test->GetAnalyse()->GetPoints()->SelectPointRow(index, select);
}
