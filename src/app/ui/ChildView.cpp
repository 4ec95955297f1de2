#include "app/ui/ChildView.h"

#include "animals/ui/ViewAnimals.h"
#include "app/ui/ViewHome.h"

#include "app/ui/AppState.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/PlaceholderPage.h"
#include "app/ui/ViewTest.h"
#include "app/ui/ViewVideoInfos.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/EngineRun.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewExperiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "experiment/ui/ViewLstVideos.h"
#include "platform/AppMessage.h"
#include "results/ui/ViewResults.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"
#include "video/ui/VideoListCtrl.h"
#include "video/ui/ViewCmdBar.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"

#include <algorithm>
#include <utility>

CChildView::CChildView(CMainFrame* frame, CAppState& state)
    : CEngineMessagePoster(this), m_pFrame(frame), m_State(state)
{
}

CChildView::~CChildView()
{
    // Before the pages go, so the engine never reaches a destroyed picture.
    m_runFrameTimer.Stop();
    if (m_bRunDisplay)
        wxUpdateUIEvent::SetUpdateInterval(m_nUpdateUiBefore);
    AttachEngine(nullptr, nullptr);
}

void CChildView::AttachEngine(CVideoEngine* engine, CMyPict* picture)
{
    if (m_pEngine != nullptr && m_pEngine != engine)
    {
        // A frame held back is the old engine's: it goes unshown, and that engine may post again.
        m_runFrameTimer.Stop();
        m_bRunFramePending = false;
        m_nPendingSamples = 0;
        m_pEngine->SetFrameShown(true);
        m_pEngine->SetViewListener(nullptr);
        m_pEngine->SetPicture(nullptr);
    }
    m_pEngine = engine;
    m_pPicture = picture;
    if (m_pEngine != nullptr)
    {
        m_pEngine->SetViewListener(this);
        m_pEngine->SetPicture(picture);
    }
    if (CViewTest* view = GetTestView(); view && (picture == nullptr || picture == m_pTestPicture))
        view->SetEngine(engine);
}

bool CChildView::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_THEME | wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN))
        return false;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    CreatePages();
    // The application's engine is attached here once it exists: its picture is the current-test
    // page's, its main window the frame, its notification window this view.
    Bind(wxEVT_SIZE, &CChildView::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CChildView::OnSetFocus, this);
    Bind(platform::EVT_APP_MESSAGE, &CChildView::OnAppMessage, this);
    m_runFrameTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { FlushRunFrame(); }, m_runFrameTimer.GetId());
    Bind(wxEVT_MENU, &CChildView::OnZoomCommand, this, ID_BT_RIBB_ZOOM_OUT);
    Bind(wxEVT_MENU, &CChildView::OnZoomCommand, this, ID_BT_RIBB_ZOOM_IN);
    Bind(wxEVT_COMBOBOX, &CChildView::OnZoomCommand, this, ID_CB_RIBB_ZOOM);
    return true;
}

void CChildView::CreatePages()
{
    // The pages whose own windows do not exist yet show the placeholder page. Order of creation:
    // current test, video, experiment, videos list, animals, tests list, results, home.
    const wxSize initial(10, 10);
    const std::pair<int, wxWindowID> order[] = {{PAGE_TEST, IDC_VIEW_TEST},  {PAGE_VIDEO, IDC_VIEW_VIDEO},
                                                {PAGE_EXPERIMENT, wxID_ANY}, {PAGE_VIDEOS, wxID_ANY},
                                                {PAGE_ANIMALS, wxID_ANY},    {PAGE_TESTS, wxID_ANY},
                                                {PAGE_RESULTS, wxID_ANY},    {PAGE_HOME, wxID_ANY}};
    for (const auto& [page, id] : order)
    {
        if (page == PAGE_HOME)
        {
            auto* home = new CViewHome(this, id, m_State, m_pFrame);
            home->SetSize(initial);
            home->Hide();
            m_pPages[page] = home;
            continue;
        }
        wxWindow* window = nullptr;
        if (page == PAGE_TEST)
        {
            tSpeedViewHooks hooks;
            hooks.m_experiment = [this] { return m_State.m_pExperiment; };
            hooks.m_engine = [this] { return m_pEngine; };
            hooks.m_isAnalysing = [this] { return m_State.m_nAnalysisState != 0; };
            hooks.m_isRecording = [this] { return m_State.m_nRecordingState != 0; };
            hooks.m_showPointRow = [this](int index, bool select)
            {
                if (m_pFrame)
                    m_pFrame->ShowPointRow(index, select);
            };
            auto* view = new CViewTest(this, id, std::move(hooks));
            view->SetExperiment(m_State.m_pExperiment);
            m_pTestPicture = view->GetPicture();
            window = view;
        }
        else if (page == PAGE_VIDEO)
        {
            auto* video = new CViewVideo(this, id);
            video->SetEngineOwner(m_pFrame);
            window = video;
        }
        else if (page == PAGE_RESULTS && m_State.m_pExperiment)
            window = new CViewResults(this, id, *m_State.m_pExperiment);
        else if (page == PAGE_VIDEOS && m_State.m_pExperiment)
        {
            auto* videos = new CViewLstVideos(this, id, *m_State.m_pExperiment);
            CMainFrame* frame = m_pFrame;
            videos->m_ShowVideoPage = [frame] { frame->ShowPageCategory(PAGE_VIDEO); };
            window = videos;
        }
        else if (page == PAGE_ANIMALS && m_State.m_pExperiment)
            window = new CViewAnimals(this, id, *m_State.m_pExperiment);
        else if (page == PAGE_TESTS && m_State.m_pExperiment)
            window = new CViewLstTests(this, id, *m_State.m_pExperiment);
        else if (page == PAGE_EXPERIMENT && m_State.m_pExperiment)
            window = new CViewExperiment(this, id, *m_State.m_pExperiment);
        else
            window = new CViewDummy(this, id);
        window->SetSize(initial);
        if (page != PAGE_TEST && page != PAGE_VIDEO)
            window->Hide();
        m_pPages[page] = window;
    }
}

CViewTest* CChildView::GetTestView() const
{
    return dynamic_cast<CViewTest*>(m_pPages[PAGE_TEST]);
}

CViewVideo* CChildView::GetVideoPage() const
{
    return dynamic_cast<CViewVideo*>(m_pPages[PAGE_VIDEO]);
}

CViewLstVideos* CChildView::GetVideosPage() const
{
    return dynamic_cast<CViewLstVideos*>(m_pPages[PAGE_VIDEOS]);
}

CViewHome* CChildView::GetHomePage() const
{
    return dynamic_cast<CViewHome*>(m_pPages[PAGE_HOME]);
}

wxWindow* CChildView::GetPageWindow(int page) const
{
    return page >= 0 && page < PAGE_COUNT ? m_pPages[page] : nullptr;
}

bool CChildView::RouteCommand(wxEvent& event)
{
    wxWindow* page = GetPageWindow(m_nPage);
    if (page && page->GetEventHandler()->ProcessEventLocally(event))
        return true;
    return GetEventHandler()->ProcessEventLocally(event);
}

void CChildView::ShowPage(int page, bool bReopenSource)
{
    if (!GetHandle())
        return;
    m_bSwitching = true;
    StopVideoOfPage(m_nPage);
    m_nPage = page;
    if (page >= 0 && page < PAGE_COUNT)
    {
        SetPanesForPage(page);
        Freeze();
        for (int other = 0; other < PAGE_COUNT; ++other)
        {
            if (other != page && m_pPages[other])
                m_pPages[other]->Hide();
        }
        RefreshPage(page, bReopenSource);
        if (wxWindow* window = m_pPages[page])
        {
            window->SetSize(GetClientSize());
            window->Show();
        }
        Thaw();
    }
    if (m_pFrame && m_pFrame->GetWorkspacePane())
        m_pFrame->UpdateWorkspacePanel(m_pFrame->IsPaneVisible(m_pFrame->GetWorkspacePane()));
    m_bSwitching = false;
}

void CChildView::SetPanesForPage(int page)
{
    if (!m_pFrame)
        return;
    const CAppSettings& settings = AppCore().m_Settings;
    // The workspace pane follows its setting on every page but home; a pane to hide is hidden
    // only when it shows; on the current-test page a clear setting leaves its pane as it is.
    bool workspace = false;
    int showTest = 0; // -1 hide, 0 leave, 1 show
    int showDisplay = -1;
    int showVideo = -1;
    switch (page)
    {
    case PAGE_EXPERIMENT:
        workspace = settings.ShowWorkspaceExperiment;
        showTest = -1;
        break;
    case PAGE_ANIMALS:
        workspace = settings.ShowWorkspaceAnimals;
        showTest = -1;
        break;
    case PAGE_TESTS:
        workspace = settings.ShowWorkspaceTests;
        showTest = -1;
        break;
    case PAGE_TEST:
        workspace = settings.ShowWorkspaceTest;
        showTest = settings.ShowPaneTestInfo ? 1 : 0;
        showDisplay = settings.ShowPaneDisplayTest ? 1 : 0;
        break;
    case PAGE_RESULTS:
        workspace = settings.ShowWorkspaceReports;
        showTest = -1;
        break;
    case PAGE_VIDEOS:
        workspace = settings.ShowWorkspaceVideos;
        showTest = -1;
        break;
    case PAGE_VIDEO:
        workspace = settings.ShowWorkspaceVideo;
        showTest = -1;
        showVideo = 1;
        break;
    default:
        showTest = -1;
        break;
    }
    auto apply = [this](CMyDockablePane* pane, int how)
    {
        if (!pane || how == 0)
            return;
        if (how > 0)
            pane->ShowPane(true, false, true);
        else if (m_pFrame->IsPaneVisible(pane))
            pane->ShowPane(false, false, false);
    };
    if (CMyDockablePane* pane = m_pFrame->GetWorkspacePane())
        pane->ShowPane(workspace, false, workspace);
    apply(m_pFrame->GetTestPane(), showTest);
    apply(m_pFrame->GetDisplayPane(), showDisplay);
    apply(m_pFrame->GetVideoPane(), showVideo);
}

void CChildView::StopVideoOfPage(int page)
{
    // A run in progress keeps its source: only an idle page lets go of its camera or playback.
    if ((page != PAGE_TEST && page != PAGE_VIDEO) || m_State.m_nAnalysisState != 0 ||
        m_State.m_nRecordingState != 0)
        return;
    CViewVideo* videoPage = page == PAGE_VIDEO ? GetVideoPage() : nullptr;
    CVideoEngine* engine = videoPage ? &videoPage->GetEngine() : page == PAGE_TEST ? m_pEngine : nullptr;
    if (!engine)
        return;
    if (engine->IsCameraOpened())
    {
        engine->CloseSource(true);
        // A camera video that was never recorded is only the camera's live view: it starts again
        // empty, and the current video's source follows it.
        CExperiment* experiment = m_State.m_pExperiment;
        if (experiment && experiment->IsOpen())
        {
            CVideoFile& video = experiment->m_CurrentVideo;
            if (video.m_Id == -1 && (video.m_Status & CVideoFile::kRecorded) && video.m_DateAcq == 0)
            {
                video.Reset(0);
                experiment->OpenCurrentVideoSource();
            }
        }
        return;
    }
    engine->SetPositionText(nullptr, 0.0);
    engine->StopThreads();
}

void CChildView::RefreshPage(int page, bool bReopenSource)
{
    switch (page)
    {
    case PAGE_HOME:
        if (CViewHome* home = GetHomePage())
            home->BuildHtml();
        break;
    case PAGE_VIDEOS:
        if (CViewLstVideos* videos = GetVideosPage())
            videos->GetList()->FillList(false, -1);
        break;
    case PAGE_ANIMALS:
        if (auto* animals = dynamic_cast<CViewAnimals*>(m_pPages[page]))
            animals->FillAnimals(true, -1);
        break;
    case PAGE_TEST:
        // The current test's source: again when asked, or when the engine shows another file (a
        // camera protocol's pending test opens its camera here).
        if (CExperiment* experiment = m_State.m_pExperiment;
            experiment && experiment->IsOpen() && experiment->m_CurrentTest.m_Id >= 0)
            experiment->OpenCurrentTestSource(bReopenSource);
        if (m_pFrame)
            m_pFrame->RefreshTestPanels();
        break;
    case PAGE_RESULTS:
        if (auto* results = dynamic_cast<CViewResults*>(m_pPages[page]))
            results->SyncWithRibbon(false);
        break;
    case PAGE_TESTS:
        if (auto* list = dynamic_cast<CViewLstTests*>(m_pPages[page]))
            list->RefreshList(false, false);
        break;
    case PAGE_EXPERIMENT:
        if (auto* summary = dynamic_cast<CViewExperiment*>(m_pPages[page]))
            summary->BuildSummaryHtml();
        break;
    case PAGE_VIDEO:
        if (m_pFrame)
            if (auto* pane = dynamic_cast<CPaneVideo*>(m_pFrame->GetVideoPane()))
                pane->GetInfos()->BuildVideoInfosHtml();
        if (CViewVideo* video = GetVideoPage())
            video->GetPicture()->Refresh(true);
        break;
    default:
        break;
    }
}

void CChildView::LayoutPages()
{
    if (!m_pPages[PAGE_HOME])
        return;
    const wxRect client(wxPoint(0, 0), GetClientSize());
    const int order[] = {PAGE_TEST,   PAGE_HOME,  PAGE_EXPERIMENT, PAGE_ANIMALS,
                         PAGE_VIDEOS, PAGE_VIDEO, PAGE_TESTS,      PAGE_RESULTS};
    Freeze();
    for (int page : order)
    {
        wxWindow* window = m_pPages[page];
        if (!window)
            continue;
        window->SetSize(client);
        const bool current = page == m_nPage && !m_bSwitching;
        if (current)
        {
            window->Show();
            window->Refresh();
        }
        else
            window->Hide();
    }
    Thaw();
    if (!m_bSwitching)
        Refresh(false);
}

void CChildView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutPages();
}

void CChildView::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    if (wxWindow* window = GetPageWindow(m_nPage))
        window->SetFocus();
}

void CChildView::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    switch (message.message)
    {
    case kMsgNewFrame:
        OnNewFrame(message.wParam, message.lParam);
        break;
    case kMsgCameraLost:
        OnCameraLost();
        break;
    default:
        event.Skip();
        break;
    }
}

void CChildView::OnNewFrame(std::intptr_t bSamplesAdded, std::intptr_t runFrame)
{
    if (runFrame < 1)
    {
        ShowNewFrame(bSamplesAdded, runFrame);
        return;
    }
    if (!m_bRunDisplay && m_State.m_nAnalysisState != 0)
    {
        // Every frame shown is followed by the toolkit's idle time, which asks every window for
        // its command states: during the run, a few times a second is enough.
        m_bRunDisplay = true;
        m_nUpdateUiBefore = wxUpdateUIEvent::GetUpdateInterval();
        if (m_nUpdateUiBefore >= 0 && m_nUpdateUiBefore < kRunUpdateUiMs)
            wxUpdateUIEvent::SetUpdateInterval(kRunUpdateUiMs);
    }
    // The snapshot holds the latest frame and the track every sample since: one showing later
    // draws all the frames reported meanwhile.
    m_nPendingSamples |= bSamplesAdded;
    m_bRunFramePending = true;
    const auto since = std::chrono::steady_clock::now() - m_lastRunFrame;
    const int waitMs = kRunFrameIntervalMs -
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    if (waitMs <= 0)
        FlushRunFrame();
    else if (!m_runFrameTimer.IsRunning())
        m_runFrameTimer.StartOnce(waitMs);
}

void CChildView::FlushRunFrame()
{
    m_runFrameTimer.Stop();
    if (std::exchange(m_bRunDisplay, false))
        wxUpdateUIEvent::SetUpdateInterval(m_nUpdateUiBefore);
    if (!m_bRunFramePending)
        return;
    m_bRunFramePending = false;
    m_lastRunFrame = std::chrono::steady_clock::now();
    ++m_nRunFramesShown;
    ShowNewFrame(std::exchange(m_nPendingSamples, 0), 1);
}

void CChildView::ShowNewFrame(std::intptr_t bSamplesAdded, std::intptr_t runFrame)
{
    // The position text for the command bar (and the analysis panel while recording) and the
    // engine's run counters are taken under the same lock here once those windows exist; the
    // speed chart moves on the frames not repainted at once.
    if (m_pEngine == nullptr)
        return;
    CExperiment* experiment = m_State.m_pExperiment;
    std::uint32_t ms = 0;
    wxString position;
    double fps = -1.0;
    int fpsLevel = 0;
    {
        // Only while copying: the engine's threads wait on this lock to store.
        CRecursiveLockGuard hold(m_pEngine->Snapshot().m_lock, INFINITE);
        // The run's samples join the current test's track as they come, so the chart draws them.
        if (bSamplesAdded != 0 && experiment != nullptr && experiment->m_CurrentTest.m_Id >= 0)
            TakeNewRunSamples(*m_pEngine, experiment->m_CurrentTest);
        // A run's thread moves the engine's frame without this lock: its time is the snapshot's.
        ms = runFrame >= 1 ? static_cast<std::uint32_t>(std::max(0, m_pEngine->Snapshot().m_nTimeMs))
                           : static_cast<std::uint32_t>(std::max(0, m_pEngine->Source().FrameToMs(-1)));
        if (m_pPicture != nullptr)
        {
            m_pPicture->ShowBufferedFrame(m_pEngine->Snapshot());
            position = m_pEngine->Snapshot().m_strText;
            fps = m_pEngine->Snapshot().m_dFps;
            fpsLevel = m_pEngine->Snapshot().m_nFpsLevel;
        }
    }
    if (m_pPicture != nullptr)
    {
        // The bar lays out its text: not while the engine waits for the lock.
        if (auto* bar = dynamic_cast<CViewCmdBar*>(m_pEngine->GetBarListener()))
            bar->SetPositionText(&position, fps, fpsLevel, true);
        m_pPicture->Refresh(true);
        // A run's frames are painted at once, or a fast analysis would show none of them.
        if (runFrame >= 1)
            m_pPicture->Update();
    }
    m_pEngine->SetFrameShown(true);
    if (CViewTest* view = GetTestView(); view && m_pPicture == m_pTestPicture)
        view->GetSpeed()->SetCurrentTime(ms);
}

void CChildView::OnZoomCommand(wxCommandEvent& event)
{
    if (m_pTestPicture == nullptr)
        return;
    if (event.GetId() == ID_BT_RIBB_ZOOM_IN)
        m_pTestPicture->Zoom(true);
    else if (event.GetId() == ID_BT_RIBB_ZOOM_OUT)
        m_pTestPicture->Zoom(false);
    else
        // The combo lists the fit entry before the fourteen steps.
        m_pTestPicture->SetZoomStep(event.GetInt() - 1);
}

void CChildView::OnCameraLost()
{
    // The camera stopped giving frames: it is opened again, or the picture says why it cannot be.
    if (m_pEngine)
        m_pEngine->CloseSource(true);
    if (CMorvenaApp* app = GetMorvenaApp();
        app && app->Experiment().IsOpen() && app->Experiment().m_CurrentTest.m_Id >= 0)
        app->Experiment().OpenCurrentTestSource(true);
}
