/*
 * Starts and ends the application and links the experiment, its two video engines, the command
 * objects and the main frame. The constructor builds the command objects and installs callbacks on
 * the experiment before a window exists, so those callbacks look the frame up when they run.
 * OnInit then takes the single-instance lock, loads language, settings and texts, creates the
 * frame and opens a file. Requests from second starts go into a queue that is worked off while no
 * dialog, file operation or load is in progress. OnExit stops the helpers and cuts the links
 * between experiment, engine and windows.
 */
#include "app/ui/MorvenaApp.h"

#include "app/ui/AppPictHost.h"
#include "app/ui/FrameTimesWorker.h"
#include "app/ui/ResultsCommands.h"
#include "app/ui/TestViewCommands.h"
#include "experiment/Experiment.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewVideo.h"

#include "app/RecentFiles.h"
#include "app/SavedLayout.h"
#include "app/UpdateCheckThread.h"
#include "app/ui/BatchCommands.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/UpgradeProgress.h"
#include "app/ui/ViewHome.h"
#include "app/ui/ViewSelectAffichage.h"
#include "app/ui/ViewWorkspace.h"
#include "controls/AboutDlg.h"
#include "controls/MsgBox.h"
#include "controls/Translate.h"
#include "controls/UPDialog.h"
#include "core/AppMessages.h"
#include "core/DebugFile.h"
#include "experiment/ChoiceZones.h"
#include "experiment/ExperimentUpgrade.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoFile.h"
#include "experiment/ui/ViewLstVideos.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "platform/Version.h"
#include "platform/ui/Launch.h"
#include "platform/ui/WxUiServices.h"
#include "results/Recalculate.h"
#include "results/ReportData.h"
#include "zones/DrawTools.h"

#include "LangIds.h"

#include <wx/cmdline.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgout.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <algorithm>
#include <clocale>
#include <iterator>
#include <vector>

namespace
{
// One name for the lock and the socket, so that two builds of the program find each other.
const wxString kInstanceName = "MORVENA-F95E567D-22C0-4761-AF35-97A1D55B1ACD";
// A second start tries to reach the running program this often, 100 ms apart (it may hold the
// lock but not listen yet), then waits this long for its answer, which its server gives at once.
constexpr int kInstanceConnectTries = 10;
// With ten tries, a second start spends about one second trying to connect, on top of the time the
// attempts themselves take.
constexpr int kInstanceRetryMs = 100;
constexpr int kInstanceAnswerMs = 5000;
// Start-up waits for the splash to close, so a longer time here also delays the main window and
// the opening of a file.
constexpr int kSplashMs = 3000;
} // namespace

// Counts the modal dialogs on screen (message boxes included); when the last one closes, the
// requests of second starts that waited meanwhile are run.
class CMorvenaApp::CModalDialogCounter final : public wxModalDialogHook
{
public:
    explicit CModalDialogCounter(CMorvenaApp& app) : m_app(app) { Register(); }
    ~CModalDialogCounter() override { Unregister(); }
    int Count() const { return static_cast<int>(m_open.size()); }
    // The modal dialog shown last, which takes the input; null when none is.
    wxDialog* Top() const { return m_open.empty() ? nullptr : m_open.back(); }

protected:
    // Returning wxID_NONE lets the dialog open as usual; any other value would be taken as its
    // result and the dialog would not be shown.
    int Enter(wxDialog* dialog) override
    {
        m_open.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        // The search runs from the back because the dialog that closes is normally the last one
        // opened. A reverse iterator's base() points one place behind its element, hence the
        // std::next: with three dialogs and a match at index 1, it.base() is index 2 and
        // std::next(it).base() is index 1, the one to erase. A dialog that is not in the list is
        // ignored.
        if (const auto it = std::find(m_open.rbegin(), m_open.rend(), dialog); it != m_open.rend())
            m_open.erase(std::next(it).base());
        // Put off to the event loop because ShowModal has not yet returned here: the code that
        // asked must first act on the answer, before another experiment may be opened.
        if (m_open.empty())
            m_app.CallAfter([this] { m_app.RunInstanceRequests(); });
    }

private:
    CMorvenaApp& m_app;
    // In order of opening, the topmost last. The dialogs are not owned.
    std::vector<wxDialog*> m_open;
};

// Position i holds the id of the common text with index i, and LoadCommonTexts copies by that
// index, so the order must match the TXT_ constants. An id missing at the end would still compile
// and leave a 0 in the last place.
const std::array<int, CMorvenaApp::TXT_COMMON_COUNT> CMorvenaApp::kCommonTextIds = {IDS_READY,
                                                                                    IDS_ERROR,
                                                                                    IDS_CONFIRMATION,
                                                                                    IDS_YES,
                                                                                    IDS_NO,
                                                                                    IDS_ARENA,
                                                                                    IDS_RULER_LINE,
                                                                                    IDS_ANALYSIS_IN_PROGRESS,
                                                                                    IDS_TITLE_UNIT_FMT,
                                                                                    IDS_WINDOW_TITLE_FMT,
                                                                                    IDS_NO_TEST_SELECTED,
                                                                                    IDS_PERIOD,
                                                                                    IDS_RANGE,
                                                                                    IDS_ZONES,
                                                                                    IDS_UNDEFINED_PLACEHOLDER,
                                                                                    IDS_NO_VIDEO,
                                                                                    IDS_NO_CHOICE,
                                                                                    1306,
                                                                                    IDS_VIDEO_USE_TIP_FMT};

// Null while there is no application object or when the running one is of another class, so
// callers have to check.
CMorvenaApp* GetMorvenaApp()
{
    return dynamic_cast<CMorvenaApp*>(wxTheApp);
}

// The order of creation matters: the detection commands take the file commands by reference, and
// the test commands take the protocol and options commands, so those must exist first. No frame
// exists yet; whatever needs one must ask GetMainFrame at the time of use.
CMorvenaApp::CMorvenaApp()
    : m_Settings(AppCore().m_Settings), m_Language(AppCore().m_Language), m_LangDb(AppCore().m_LangDb),
      m_pOwnedExperiment(std::make_unique<CExperiment>())
{
    m_pExperiment = &Experiment();
    // Both are replaceable functions rather than direct calls; the home page checks that m_openUrl
    // is set before it uses it.
    m_openUrl = platform::OpenUrl;
    m_showFolder = platform::OpenWithDefaultProgram;
    m_pModalCounter = std::make_unique<CModalDialogCounter>(*this);
    m_pFileCommands = std::make_unique<CFileCommands>(*this, Experiment(), m_Engine, *this);
    m_pVideoCommands = std::make_unique<CVideoCommands>(*this, Experiment(), m_Engine, *this);
    m_pOptionsCommands = std::make_unique<COptionsCommands>(m_Settings, Experiment(), *this);
    m_pAnimalCommands = std::make_unique<CAnimalCommands>(Experiment(), *this);
    m_pProtocolCommands = std::make_unique<CProtocolCommands>(*this, Experiment(), *this);
    m_pDetectionCommands = std::make_unique<CDetectionCommands>(*this, Experiment(), *m_pFileCommands, *this);
    m_pAnalysisCommands = std::make_unique<CAnalysisCommands>(*this, Experiment(), m_Engine, *this);
    m_pRecordingCommands = std::make_unique<CRecordingCommands>(*this, Experiment(), *this);
    m_pTestCommands = std::make_unique<CTestCommands>(*this, Experiment(), *this, *m_pProtocolCommands,
                                                      *m_pOptionsCommands);
    m_pTestViewCommands = std::make_unique<CTestViewCommands>(*this, Experiment(), *this);
    m_pBatchCommands = std::make_unique<CBatchCommands>(*this, Experiment(), *this);
    InstallExperimentShell();
    // The runner captures this object and is registered outside it, so the destructor has to
    // withdraw it. The frame is looked up when a scan starts, not now.
    SetVideoScanRunner([this](CVideoFile& video) { RunFrameTimesScan(GetMainFrame(), video); });
    m_pChoiceZones = std::make_unique<CExperimentChoiceZones>(Experiment());
    SetChoiceZoneSource(m_pChoiceZones.get());
}

CMorvenaApp::~CMorvenaApp()
{
    // Both registrations lead back into this object, so they are withdrawn before the members they
    // use are destroyed.
    SetChoiceZoneSource(nullptr);
    SetVideoScanRunner(nullptr);
    // An application object that never ran its exit (a second one beside the running one).
    RemoveAppPictHost(*this);
}

void CMorvenaApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    // Optional, so a start without a file is valid. The base call before it keeps the toolkit's
    // standard options.
    parser.AddParam("experiment.mvdb", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool CMorvenaApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    // The base class refuses when the program should not go on, as after a request for the usage
    // text; its answer is passed on.
    if (!wxApp::OnCmdLineParsed(parser))
        return false;
    if (parser.GetParamCount() > 0)
    {
        // Made absolute at once, because the path may be handed to a program already running in
        // another folder. Started in /data with "study.mvdb", it becomes /data/study.mvdb, which
        // means the same file there.
        wxFileName file(parser.GetParam(0));
        file.MakeAbsolute();
        m_strCommandLineFile = file.GetFullPath();
    }
    return true;
}

void CMorvenaApp::AttachSourceViews(CMainFrame& frame)
{
    // The current-test page shows the application's engine, the video page its own; the
    // experiment drives both pictures until they go with the frame.
    CChildView* view = frame.GetChildView();
    if (!view)
        return;
    if (CMyPict* picture = view->GetTestPicture())
    {
        view->AttachEngine(&m_Engine);
        Experiment().CurrentTest().View().m_pPicture = picture;
        // Destroy events of child windows travel up to their parents, so the handler compares the
        // event's object before it clears the pointer. Only the picture is cleared: the engine of
        // the current test belongs to the application and outlives the page. Skip lets other
        // handlers see the event.
        picture->Bind(wxEVT_DESTROY,
                      [this, picture](wxWindowDestroyEvent& event)
                      {
                          if (event.GetEventObject() == picture)
                              Experiment().CurrentTest().View().m_pPicture = nullptr;
                          event.Skip();
                      });
    }
    if (CViewVideo* page = view->GetVideoPage())
    {
        Experiment().CurrentVideo().View().m_pEngine = &page->GetEngine();
        Experiment().CurrentVideo().View().m_pPicture = page->GetPicture();
        // The end of a recording on the video page comes to the frame as on the current test's.
        page->GetEngine().SetOwnerListener(&frame);
        // Here the whole view is reset, engine included, because this engine comes from the page
        // and must not be used once the page is gone.
        page->Bind(wxEVT_DESTROY,
                   [this, page](wxWindowDestroyEvent& event)
                   {
                       if (event.GetEventObject() == page)
                           Experiment().CurrentVideo().View() = {};
                       event.Skip();
                   });
    }
}

// Called once the frame's window exists and the recent files are loaded, since the home page is
// built in here.
void CMorvenaApp::InstallMainFrame(CMainFrame& frame)
{
    // Comes first because GetMainFrame finds the frame through the top window; the callbacks of
    // the experiment shell do nothing useful before this.
    SetTopWindow(&frame);
    InstallAppPictHost(*this);
    // Bound after the frame's own handler, so it runs first.
    frame.Bind(wxEVT_CLOSE_WINDOW, &CMorvenaApp::OnMainFrameClose, this);
    // The frame receives plain pointers; the command objects stay owned by the application.
    frame.SetCommandAreas(CommandAreas());
    InstallHomePage(frame);
    m_pProtocolCommands->InstallPages(frame);
    m_pAnimalCommands->InstallPages(frame);
    m_pTestCommands->InstallPages(frame);
    InstallScheduleChoice(frame);
    InstallTestViewPage(frame, Experiment());
    m_Engine.SetOwnerListener(&frame);
    m_Engine.LoadCaptionText();
    AttachSourceViews(frame);
}

// The order of the steps carries the start: command line, single instance, language, settings,
// texts, frame, user-interface services, splash, and last the experiment file. Returning false
// ends the program, and the toolkit then does not call OnExit, so a step that fails has to clean
// up after itself.
bool CMorvenaApp::OnInit()
{
    // The base call parses the command line and so fills m_strCommandLineFile, which
    // TakeSingleInstance needs for its request.
    if (!wxApp::OnInit())
        return false;
    wxInitAllImageHandlers();
    // The toolkit has set the user's locale; numbers in files and texts keep a decimal point.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");

    platform::SettingsStore& store = platform::SettingsStore::Get();
    // Asked before the language, the layout or any window is touched, so a start that only hands
    // its file over leaves no trace in the settings.
    if (!TakeSingleInstance())
        return false;

    ApplyLayoutRequests(store);
    if (m_Language.SelectLanguage(store))
        ::ResetSavedLayout(store, false);
    m_Language.ApplyLocale();
    FindHelpFile();

    ReadDebugFile();
    // Unit texts, common texts and the frame's captions depend on the language, so they follow its
    // selection.
    m_Settings.LoadAppSettings(store);
    m_Settings.LoadUnitTexts(m_LangDb);
    LoadCommonTexts();
    LoadRecentFiles();
    // Before any picture exists.
    RegisterStandardDrawTools();

    CMainFrame* frame = CreateMainFrame();
    if (!frame)
        return false;
    InstallMainFrame(*frame);
    auto services = std::make_unique<platform::WxUiServices>(frame);
    services->SetTitleRefresher([this] { UpdateTitle(); });
    services->SetFileDialogTitles([](bool bSave) { return LangString(bSave ? IDS_SAVE : IDS_OPEN); });
    services->SetDefaultFolder([this]
                               { return DefaultDialogFolder(Experiment().GetFolder(), m_arRecentFiles); });
    services->SetReplaceQuestion(
        [](const wxString& path)
        {
            return platform::Ui().MessageBox(FormatLang(IDS_MSG_ALREADY_EXISTS_WANT_REPLACE, path),
                                             LangString(IDS_CONFIRMATION),
                                             MB_YESNO | MB_ICONWARNING) == IDYES;
        });
    InstallMessageBoxes(*services);
    // From here on platform::Ui() can ask questions over the main frame. The object is completed
    // before it is moved in, and AskUpdateCheck below relies on it.
    platform::SetUiServices(std::move(services));
    {
        // The braces end the busy cursor before the update question and the opening of a file,
        // which may wait for the user.
        wxBusyCursor wait;
        ShowSplash();

        // A file from the command line wins if it exists. Otherwise the newest entry of the recent
        // files is taken, provided StartUp is not 0: with no argument, StartUp 1 and the list {a,
        // b}, the program opens a. With StartUp 0 a missing file stays in the variable and is
        // dropped by the existence check before the opening.
        wxString file = m_strCommandLineFile;
        if ((file.empty() || !wxFileName::FileExists(file)) && m_Settings.StartUp != 0 &&
            !m_arRecentFiles.empty())
            file = m_arRecentFiles.front();
        m_strCommandLineFile = file;

        // The main loop does not run yet: a loop of our own lets the splash's timer tick. The
        // splash clears m_pSplash when its time is over.
        if (m_pSplash)
        {
            wxEventLoop loop;
            wxEventLoopActivator activate(&loop);
            // Ends when the splash's closing callback sets m_pSplash to null. The inner loop tests
            // the pointer as well, so no further event is handled here once the splash is gone;
            // the short sleep keeps the wait from using a whole processor core.
            while (m_pSplash)
            {
                while (m_pSplash && loop.Pending())
                    loop.Dispatch();
                wxMilliSleep(10);
            }
        }
    }

    frame->Show();
    frame->Update();
    UpdateTitle();
    AskUpdateCheck();

    // Opened after the frame is visible, so that questions and progress windows have a parent on
    // screen.
    if (!m_strCommandLineFile.empty() && wxFileName::FileExists(m_strCommandLineFile))
        OpenExperimentFile(m_strCommandLineFile, false);
    // Covers both a start without a file and an opening that failed.
    if (!IsExperimentOpen())
        ShowPageCategory(0);
    return true;
}

int CMorvenaApp::OnExit()
{
    // The frame's close has normally closed the experiment. Still open here, there is no window
    // left to ask from: unchanged it closes; changed, its working copy stays for the next open
    // to offer.
    if (Experiment().IsOpen() && !Experiment().IsModified())
        Experiment().Close(true);
    // Threads end by their flag and are joined; nothing is killed.
    StopUpdateCheckThread();
    // The server is stopped before the lock is released further down, so a new start that gets the
    // lock does not meet this program's server still answering.
    m_InstanceServer.Stop();
    // The experiment's pointers to engines and pictures are dropped before the engine closes its
    // source.
    Experiment().CurrentTest().View() = {};
    Experiment().CurrentVideo().View() = {};
    m_Engine.CloseSource(true);
    m_Engine.SetOwnerListener(nullptr);
    m_pInstanceChecker.reset();
    platform::SetUiServices(nullptr);
    RemoveAppPictHost();
    return wxApp::OnExit();
}

// True means that this program goes on, false that another one is running and this start must end.
// Whenever the guard itself cannot be set up, the answer is true: a missing lock must not keep the
// user from working.
bool CMorvenaApp::TakeSingleInstance()
{
    wxString error;
    const wxString folder = InstanceFolder(error);
    if (folder.empty())
    {
        // Without a private folder the program still runs, only unguarded.
        wxMessageOutputStderr().Printf("morvena: no single-instance guard: %s\n", error);
        return true;
    }
    m_pInstanceChecker = std::make_unique<wxSingleInstanceChecker>();
    // The lock file lies in the same private folder as the socket, so programs that share the lock
    // also look for each other at the same socket path.
    if (!m_pInstanceChecker->Create(kInstanceName + ".lock", folder))
    {
        m_pInstanceChecker.reset();
        return true;
    }
    const wxString socketPath = wxFileName(folder, kInstanceName + ".sock").GetFullPath();
    if (m_pInstanceChecker->IsAnotherRunning())
    {
        // Without a file the request stays as constructed; the receiver brings its window to the
        // front for any request and opens a file only for the kind Open.
        tInstanceRequest request;
        if (!m_strCommandLineFile.empty())
        {
            request.kind = tInstanceRequest::Open;
            request.path = m_strCommandLineFile;
        }
        // This start ends whether or not the answer comes, since the other program holds the lock.
        // With ten tries 100 ms apart and five seconds for the answer, the user waits about six
        // seconds at worst, plus the time of the attempts.
        if (HandOverToRunningInstance(socketPath, request, kInstanceConnectTries, kInstanceRetryMs,
                                      kInstanceAnswerMs) != tSendResult::Accepted)
            wxMessageOutputStderr().Printf("morvena: the running program did not confirm the request\n");
        // Given back here by hand, because OnExit does not run after OnInit has failed.
        m_pInstanceChecker.reset();
        return false;
    }
    // A server that cannot start is reported but does not stop the program. It keeps the lock, so
    // later starts still end, without being able to pass on their file.
    if (!m_InstanceServer.Start(
            socketPath, [this](const tInstanceRequest& request) { OnInstanceRequestReceived(request); },
            error))
        wxMessageOutputStderr().Printf("morvena: %s\n", error);
    return true;
}

void CMorvenaApp::OnInstanceRequestReceived(const tInstanceRequest& request)
{
    // CallAfter moves the work to the main event loop, whatever context the server calls from. The
    // request is captured by value because the reference may not outlive the call. Modal loops
    // also run such calls, so the window comes forward even while a question is open.
    CallAfter(
        [this, request]
        {
            // Whatever waits, the user sees at once that the start was heard.
            BringToFront();
            m_InstanceRequests.push_back(request);
            RunInstanceRequests();
        });
}

// Each of the three conditions covers a time in which the experiment may be about to change: a
// counted file operation, a modal dialog awaiting an answer, and a load that is still reading.
bool CMorvenaApp::IsInteractionInProgress() const
{
    return m_nFileOperations > 0 || (m_pModalCounter && m_pModalCounter->Count() > 0) ||
           Experiment().IsLoading();
}

void CMorvenaApp::RunInstanceRequests()
{
    // A request acted on inside a question's loop would open another file under the question,
    // and the answer would apply to the wrong experiment: each waits until nothing is asked.
    if (m_bRunningInstanceRequests || IsInteractionInProgress())
        return;
    // Opening a file can show dialogs whose closing calls this method again from the event loop.
    // The flag turns such nested calls away, so requests run one after the other in the order they
    // came.
    m_bRunningInstanceRequests = true;
    // The state is tested again before each request, since handling one may leave something open.
    // What remains in the queue is tried again when the last dialog closes or the last file
    // operation ends.
    while (!m_InstanceRequests.empty() && !IsInteractionInProgress())
    {
        // Copied and removed before it is run: the handler may process events that append to the
        // queue, and a request must not be found there a second time.
        const tInstanceRequest request = m_InstanceRequests.front();
        m_InstanceRequests.pop_front();
        OnInstanceRequest(request);
    }
    m_bRunningInstanceRequests = false;
}

void CMorvenaApp::BringToFront()
{
    // The top window may be missing or of another kind during start and exit; then only an open
    // dialog is raised.
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(GetTopWindow()))
    {
        if (frame->IsIconized())
            frame->Iconize(false);
        if (!frame->IsShown())
            frame->Show();
        frame->Raise();
    }
    // Above its parent, or the user would face a window that takes no input.
    if (wxDialog* modal = m_pModalCounter ? m_pModalCounter->Top() : nullptr)
        modal->Raise();
}

void CMorvenaApp::OnInstanceRequest(const tInstanceRequest& request)
{
    BringToFront();
    if (request.kind == tInstanceRequest::Open)
        OpenExperimentFile(request.path, false);
}

void CMorvenaApp::BeginFileOperation()
{
    // A count instead of a flag, because operations can nest.
    ++m_nFileOperations;
}

void CMorvenaApp::EndFileOperation()
{
    // With one operation inside another the count goes 1, 2, 1, 0, and only the last step wakes
    // the waiting requests. They run from the event loop, after the caller has finished with its
    // result.
    if (--m_nFileOperations == 0)
        CallAfter([this] { RunInstanceRequests(); });
}

// True only when an experiment was newly opened. False covers a refused file and also a path that
// is already open, so false does not mean that no experiment is open. A path equal to the open one
// with bNewFile set goes through the normal opening.
bool CMorvenaApp::OpenExperimentFile(const wxString& path, bool bNewFile)
{
    // Lives to the end of the function, so that requests of second starts wait through the
    // questions asked on the way.
    const CFileOperation operation(*this);
    m_strRequestedExperiment = path;
    // Logged, so that the hand-over from a second start can be followed.
    wxMessageOutputStderr().Printf("morvena: experiment to open: %s\n", path);
    // The open experiment is only brought forward.
    if (!bNewFile && Experiment().IsOpen() && path == Experiment().GetExperimentPath())
    {
        ShowPageCategory(CChildView::PAGE_EXPERIMENT);
        return false;
    }
    if (!Experiment().Open(path, bNewFile))
    {
        // The title is refreshed even on failure, because the attempt may already have closed the
        // previous experiment.
        UpdateTitle();
        // A file refused before anything was closed leaves the open experiment where it was.
        if (!Experiment().IsOpen())
            ShowPageCategory(CChildView::PAGE_HOME);
        return false;
    }
    AddRecentFile(path);
    UpdateTitle();
    // The saved page layout and the list columns are read once the experiment is open and before
    // its page is shown.
    m_pAnimalCommands->LoadPageLayout();
    ExperimentOpened();
    if (CMainFrame* frame = GetMainFrame())
    {
        NotifyResultsExperimentOpened(*frame);
        NotifyTestViewExperimentOpened(*frame);
    }
    if (CMainFrame* frame = GetMainFrame(); frame && frame->GetChildView())
        if (CViewLstVideos* videos = frame->GetChildView()->GetVideosPage())
            videos->LoadColumns();
    ShowPageCategory(CChildView::PAGE_EXPERIMENT);
    RefreshHomePage();
    m_pRecordingCommands->OfferLeftRecordings();
    // The settings dialog comes last, when the pages already show the new experiment, and only if
    // the user's options ask for it.
    if (bNewFile && m_Settings.ShowParamsOnNewExperiment)
        m_pOptionsCommands->EditExperimentSettings(true);
    return true;
}

// Gives the home page functions instead of access to the application. They capture this object and
// read its state when called, so a list changed later needs no new installation. The page is built
// after the services are set, because its content comes from them.
void CMorvenaApp::InstallHomePage(CMainFrame& frame)
{
    CViewHome* home = frame.GetChildView() ? frame.GetChildView()->GetHomePage() : nullptr;
    if (!home)
        return;
    tHomeServices services;
    services.m_RecentFiles = [this] { return m_arRecentFiles; };
    services.m_OpenExperiment = [this](const wxString& path) { OpenExperimentFile(path, false); };
    services.m_ForgetRecentFile = [this](const wxString& path)
    {
        // Compares with case, unlike the experiment shell's callback of the same name, and saves
        // the list without rebuilding the page.
        std::erase_if(m_arRecentFiles, [&](const wxString& file) { return file == path; });
        SaveRecentFiles();
    };
    services.m_OpenWebSite = [this]
    {
        if (m_openUrl)
            m_openUrl(tUpdateSite::FromSettings(platform::SettingsStore::Get()).strHome);
    };
    services.m_CheckForUpdates = [this] { CheckForUpdates(); };
    home->SetServices(std::move(services));
    home->BuildHtml();
}

// Does nothing while there is no frame or home page, so the recent files may change before the
// window exists.
void CMorvenaApp::RefreshHomePage()
{
    CMainFrame* frame = GetMainFrame();
    if (CViewHome* home = frame && frame->GetChildView() ? frame->GetChildView()->GetHomePage() : nullptr)
        home->BuildHtml();
}

// Fills the set of callbacks through which the experiment reaches the windows without knowing
// them. It runs in the constructor, hence each callback that needs the frame fetches it when
// called, and those that use a view check it for null.
void CMorvenaApp::InstallExperimentShell()
{
    tExperimentShell& shell = Experiment().m_Shell;
    Experiment().CurrentTest().View().m_pEngine = &m_Engine;
    shell.m_PostMessage = [this](int message, std::intptr_t wParam, std::intptr_t lParam)
    { platform::PostAppMessage(GetMainFrame(), message, wParam, lParam); };
    shell.m_SendMessage = [this](int message, std::intptr_t wParam, std::intptr_t lParam)
    { platform::SendAppMessage(GetMainFrame(), message, wParam, lParam); };
    // The toolkit counts these calls, so they may nest, but each true needs its false or the wait
    // cursor stays.
    shell.m_WaitCursor = [](bool wait)
    {
        if (wait)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    };
    // The video page's engine may be null: it is set when the page is attached and cleared when
    // the page is destroyed.
    shell.m_CloseVideoSources = [this]
    {
        m_Engine.CloseSource(true);
        if (CVideoEngine* video = Experiment().CurrentVideo().View().m_pEngine)
            video->CloseSource(true);
    };
    shell.m_DeleteTempVideoFile = [this] { Experiment().DeleteTempVideoFile(); };
    // Closes just the engine that plays the given file, so the other picture is left alone. The
    // test for an empty path keeps it from matching an engine without a file.
    shell.m_ReleaseVideoFile = [this](const wxString& path)
    {
        for (CVideoEngine* engine : {&m_Engine, Experiment().CurrentVideo().View().m_pEngine})
            if (engine && !path.empty() && engine->Source().GetFile() == path)
                engine->CloseSource(true);
    };
    shell.m_ShowHome = [this] { ShowPageCategory(CChildView::PAGE_HOME); };
    shell.m_ShowExperiment = [this] { ShowPageCategory(CChildView::PAGE_EXPERIMENT); };
    shell.m_UpdateCategories = [this] { UpdateExperimentCategories(); };
    // Only paints: input during the load would reach an experiment half read.
    shell.m_PumpMessages = []
    {
        // Outside an event loop, as in early start-up, there is nothing to paint with and the call
        // has no effect.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI);
    };
    shell.m_ForgetRecentFile = [this](const wxString& path)
    {
        const size_t before = m_arRecentFiles.size();
        // Case is ignored here, so "/Data/A.mvdb" also removes "/data/a.mvdb". The settings and
        // the home page are touched only when the size shows that something was removed.
        std::erase_if(m_arRecentFiles, [&](const wxString& file) { return file.IsSameAs(path, false); });
        if (m_arRecentFiles.size() != before)
        {
            SaveRecentFiles();
            RefreshHomePage();
        }
    };
    // The progress window is local to the callback and goes away with it, whether the upgrade
    // succeeds or fails.
    shell.m_UpgradeDb = [this](SQLite::Database& db)
    {
        CUpgradeProgressWindow progress(GetMainFrame());
        return UpgradeExperimentDb(db, Experiment(), &progress);
    };
    shell.m_RenameRecentFile = [this](const wxString& from, const wxString& to)
    {
        for (wxString& file : m_arRecentFiles)
            if (file.IsSameAs(from, false))
                file = to;
        SaveRecentFiles();
        RefreshHomePage();
    };
    // The inner function lends the recalculation this application's progress dialog, with
    // cancelling allowed; its result tells whether the work was committed.
    shell.m_RecomputeSmoothing = [this]
    {
        return RecomputeSmoothing(Experiment(),
                                  [this](const std::function<bool(const tWorkerProgress&)>& work)
                                  { return RunCalculation(work, true); });
    };
    shell.m_ViewsExist = [this] { return GetMainFrame() != nullptr; };
    shell.m_PostStatus = [this](int code, std::intptr_t param)
    { platform::PostAppMessage(GetMainFrame(), kMsgStatus, code, param); };
    // The later callbacks capture this small function by copy, since the local variable ends with
    // this method while they live on in the shell.
    const auto workspace = [this]() -> CViewWorkspace*
    {
        CMainFrame* frame = GetMainFrame();
        return frame ? frame->GetWorkspace() : nullptr;
    };
    shell.m_ShowLoading = [workspace]
    {
        if (CViewWorkspace* pane = workspace())
            pane->FillTree(false);
    };
    shell.m_RefreshPanes = [this] { platform::PostAppMessage(GetMainFrame(), kMsgRefreshPanes, 0, 0); };
    shell.m_CurrentTestChanged = [this, workspace]
    {
        if (CViewWorkspace* pane = workspace())
            pane->UpdateCurrentTestItem(true);
        // The display tree names the new test's zones and behaviours.
        if (CMainFrame* frame = GetMainFrame())
            if (auto* display = dynamic_cast<CViewSelectAffichage*>(frame->GetDisplayPane()))
                display->FillTree();
    };
    // The tree keeps its items: a save that fails leaves the experiment open, and the refresh that
    // follows a close empties it.
    shell.m_SaveViewState[tExperimentShell::VIEW_VIDEOS_COLUMNS] = [this]
    {
        CMainFrame* frame = GetMainFrame();
        if (CViewLstVideos* videos =
                frame && frame->GetChildView() ? frame->GetChildView()->GetVideosPage() : nullptr)
            videos->SaveColumns();
    };
    shell.m_SaveViewState[tExperimentShell::VIEW_WORKSPACE_TREE] = [workspace]
    {
        if (CViewWorkspace* pane = workspace())
            pane->SaveTreeState();
    };
    shell.m_ReadHistoryString = [this](const wxString& name) { return ReadHistoryString(name); };
    shell.m_WriteHistoryString = [this](const wxString& name, const wxString& value)
    { WriteHistoryString(name, value); };
    // Put off to the event loop, so that the working copy is finished on the main thread after the
    // code that reported it has returned.
    shell.m_WorkingCopyDone = [this]
    {
        CallAfter(
            [this]
            {
                if (!Experiment().FinishWorkingCopy(false))
                    UpdateTitle();
            });
    };
}

// Runs before the frame's own close handler. Skip passes the event on to that handler; Veto
// without Skip stops it here and the window stays.
void CMorvenaApp::OnMainFrameClose(wxCloseEvent& event)
{
    // A busy frame refuses the close itself, before anything is asked.
    if (event.CanVeto() && IsBusy())
    {
        event.Skip();
        return;
    }
    // Keeps requests of second starts waiting while the user is asked about unsaved changes.
    const CFileOperation operation(*this);
    // False means the experiment is still open, and the window then stays too. When the close
    // cannot be refused, as at the end of a session, it goes on regardless.
    if (!Experiment().Close(true) && event.CanVeto())
    {
        event.Veto();
        return;
    }
    event.Skip();
}

// Tries the language saved in the settings first, then the candidates in the order of the array,
// and stops at the first with a help file. A language that occurs twice is simply tried again. If
// none has a file, m_strHelpFile keeps its value and the last candidate remains set as help
// language.
void CMorvenaApp::FindHelpFile()
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    m_Language.SetHelpLanguage(static_cast<std::uint16_t>(store.ReadInt(wxString(), "HelpLanguageId", 0)));
    wxString path;
    bool found = m_Language.GetHelpFilePath(path);
    const std::uint16_t candidates[] = {m_Language.GetInterfaceLanguage(), 1033,
                                        m_Language.GetBuiltInLanguage(), 1036};
    for (std::uint16_t language : candidates)
    {
        if (found)
            break;
        m_Language.SetHelpLanguage(language);
        found = m_Language.GetHelpFilePath(path);
    }
    if (found)
        m_strHelpFile = path;
}

void CMorvenaApp::ShowSplash()
{
    GetVersionText(true);
    // The splash deletes itself when its time is over.
    auto* splash = new CDlgAbout;
    splash->SetDuration(kSplashMs);
    splash->SetOnClosed([this] { m_pSplash = nullptr; });
    // A splash whose window was not made cannot delete itself when its time is over, so it is
    // deleted here. m_pSplash then stays null and OnInit skips its waiting loop.
    if (!splash->Create(GetTopWindow()))
    {
        delete splash;
        return;
    }
    splash->Show();
    m_pSplash = splash;
}

// Null on failure, with nothing left behind. On success the window belongs to the toolkit and is
// destroyed with its close, not deleted by the caller.
CMainFrame* CMorvenaApp::CreateMainFrame()
{
    auto* frame = new CMainFrame(*this);
    if (!frame->Create())
    {
        // A frame whose window was never made cannot destroy itself.
        if (frame->GetHandle())
            frame->Destroy();
        else
            delete frame;
        return nullptr;
    }
    return frame;
}

// The values are matched to the members of tCommandAreas by position, so both orders must be
// changed together.
tCommandAreas CMorvenaApp::CommandAreas()
{
    return {m_pFileCommands.get(),     m_pVideoCommands.get(),     m_pOptionsCommands.get(),
            m_pAnimalCommands.get(),   m_pProtocolCommands.get(),  m_pDetectionCommands.get(),
            m_pAnalysisCommands.get(), m_pRecordingCommands.get(), m_pTestCommands.get(),
            m_pTestViewCommands.get(), m_pBatchCommands.get()};
}

// Null until a CMainFrame is the top window, and again when the frame is gone; callers check the
// result.
CMainFrame* CMorvenaApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

void CMorvenaApp::ShowPageCategory(int page)
{
    if (CMainFrame* frame = GetMainFrame())
        frame->ShowPageCategory(page);
}

void CMorvenaApp::UpdateExperimentCategories()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->UpdateExperimentCategories();
}

// The setting has three states: below 0 the user has not been asked, 0 means no, above 0 yes. It
// is tested again after the question, so the answer just given also decides about this start.
void CMorvenaApp::AskUpdateCheck()
{
    if (m_Settings.CheckForUpdatesAtStartup < 0)
    {
        const int answer = platform::Ui().MessageBox(LangString(IDS_ASK_UPDATE_CHECK), "Morvena",
                                                     MB_YESNO | MB_ICONQUESTION);
        m_Settings.SetUpdateCheck(platform::SettingsStore::Get(), answer == IDYES, 0);
    }
    if (m_Settings.CheckForUpdatesAtStartup > 0)
        StartUpdateCheckThread();
}

void CMorvenaApp::LoadCommonTexts()
{
    for (int i = 0; i < TXT_COMMON_COUNT; ++i)
        m_CommonTexts[i] = LangString(kCommonTextIds[i]);
    m_CommonTexts[TXT_UNDEFINED] = "<" + m_CommonTexts[TXT_UNDEFINED] + ">";
    m_CommonTexts[TXT_NO_CHOICE] = "<" + m_CommonTexts[TXT_NO_CHOICE] + ">";
    LoadTestStatusTexts();
}

// The star marks unsaved changes and needs all three: a writable experiment, the temporary-file
// setting and a modification. A modified experiment with the setting on gives the title with "*";
// the same one read-only gives the title with the read-only note and no star. With an empty path
// the program's name stands alone, followed by the note if there is one.
wxString CMorvenaApp::FormatTitle(const wxString& path, bool bReadOnly, bool bModified, bool bUseTempFile)
{
    wxString note;
    if (bReadOnly)
        note = wxString::Format(" ( %s )", LangString(IDS_READ_ONLY));
    if (path.empty())
        return "Morvena " + note;
    wxString title = FormatLang(IDS_WINDOW_TITLE_FMT, path);
    if (!bReadOnly && bUseTempFile && bModified)
        title += "*";
    return title + note;
}

void CMorvenaApp::UpdateTitle()
{
    wxWindow* frame = GetTopWindow();
    if (!frame)
        return;
    const CHistoryStore::tExperiment experiment = CurrentExperiment();
    frame->SetLabel(FormatTitle(experiment.path, experiment.bReadOnly, Experiment().IsModified(),
                                m_Settings.UseTempFile));
}

void CMorvenaApp::LoadRecentFiles()
{
    ::LoadRecentFiles(platform::SettingsStore::Get(), m_arRecentFiles);
}

void CMorvenaApp::SaveRecentFiles()
{
    ::SaveRecentFiles(platform::SettingsStore::Get(), m_arRecentFiles);
}

// The list is changed first, then saved, then shown, so that the settings and the home page both
// have the new entry.
void CMorvenaApp::AddRecentFile(const wxString& path)
{
    ::AddRecentFile(m_arRecentFiles, path);
    SaveRecentFiles();
    RefreshHomePage();
}

// A snapshot made anew for each call. The history methods below pass it on, so an entry concerns
// the experiment that is open at that moment.
CHistoryStore::tExperiment CMorvenaApp::CurrentExperiment() const
{
    return {Experiment().GetExperimentPath(), Experiment().IsLoading(), Experiment().IsReadOnly()};
}

void CMorvenaApp::WriteHistoryString(const wxString& name, const wxString& value)
{
    CHistoryStore(platform::SettingsStore::Get()).WriteHistoryString(CurrentExperiment(), name, value);
}

void CMorvenaApp::WriteHistoryStrings(const std::vector<wxString>& names, const std::vector<wxString>& values)
{
    CHistoryStore(platform::SettingsStore::Get()).WriteHistoryStrings(CurrentExperiment(), names, values);
}

wxString CMorvenaApp::ReadHistoryString(const wxString& name)
{
    return CHistoryStore(platform::SettingsStore::Get()).ReadHistoryString(CurrentExperiment(), name);
}

void CMorvenaApp::ReadHistoryStrings(const std::vector<wxString>& names, std::vector<wxString>& values)
{
    CHistoryStore(platform::SettingsStore::Get()).ReadHistoryStrings(CurrentExperiment(), names, values);
}

wxString CMorvenaApp::GetVersionText(bool bWithName)
{
    const platform::ProgramVersion version = platform::GetProgramVersion();
    return bWithName ? FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch)
                     : FormatLang(IDS_VERSION, version.major, version.minor, version.patch);
}

void CMorvenaApp::ReadDebugFile()
{
    const tDebugFlags flags = ::ReadDebugFile(DebugFilePath());
    m_bDebugVideoInfos = flags.bDebugVideoInfos;
    m_bDebugPictMenu = flags.bDebugPictMenu;
}

// The leading :: selects the free function. Without it the name would find this member, which
// takes other arguments; the same holds for the other forwarding methods here.
void CMorvenaApp::ResetSavedLayout(bool bAllKeys)
{
    ::ResetSavedLayout(platform::SettingsStore::Get(), bAllKeys);
}

void CMorvenaApp::TranslateDialog(wxWindow* window, int dialogId)
{
    ::TranslateDialog(AppCore().m_LangDb, window, dialogId);
}

void CMorvenaApp::TranslateMenu(wxMenu* menu, int menuId)
{
    ::TranslateMenu(AppCore().m_LangDb, menu, menuId);
}

// Runs the work behind a modal progress dialog and returns what the work itself reported, not how
// the dialog was closed: work committed just before a late cancel still counts as done. If the
// work does not run, the result is false.
bool CMorvenaApp::RunCalculation(const std::function<bool(const tWorkerProgress&)>& work, bool bAllowCancel)
{
    bool committed = false;
    CUPDialog dialog(
        GetMainFrame(),
        [&work, &committed](tUPWorkerData* data)
        {
            data->SetText(LangString(IDS_CALCULATION_PROGRESS));
            tWorkerProgress progress;
            // Both functions hold the dialog's data pointer, so the work must not keep them after
            // it returns. Cancelling merely changes what m_IsCancelled answers; the work has to
            // ask and stop by itself.
            progress.m_SetProgress = [data](int percent) { data->SetProgress(percent); };
            progress.m_IsCancelled = [data] { return data->IsCancelled(); };
            committed = work(progress);
            return committed;
        },
        nullptr, LangString(IDS_CALCULATION), bAllowCancel);
    // The work refers to local variables of this method, which stay alive because DoModal blocks
    // until the dialog is over.
    dialog.DoModal();
    return committed;
}
