#include "app/ui/MainCommands.h"

#include "LangIds.h"
#include "animals/ui/AnimalListCtrl.h"
#include "animals/ui/ViewAnimals.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ResultsCommands.h"
#include "app/ui/TestCommands.h"
#include "core/AppCore.h"
#include "experiment/ui/ViewLstVideos.h"
#include "protocol/Protocol.h"
#include "video/VideoEngine.h"
#include "video/ui/VideoListCtrl.h"

#include <wx/frame.h>

namespace
{
using S = tCommandState;
using Rule = std::function<bool(const S&)>;

// What commands wait for while the code they forward to does not exist.
constexpr const char* kExperiment = "the experiment object";
constexpr const char* kExperimentPage = "the experiment page";

bool All(const std::array<bool, 4>& f)
{
    return f[0] && f[1] && f[2] && f[3];
}

const Rule available = [](const S& s) { return s.available; };
const Rule notBusy = [](const S& s) { return !s.Busy(); };
const Rule availableIdle = [](const S& s) { return s.available && !s.Busy(); };
// Saving needs changes to save, and nothing running that writes them meanwhile.
const Rule canSave = [](const S& s) { return s.available && !s.readOnly && s.modified && !s.Busy(); };
const Rule canAddAnimal = [](const S& s) { return s.available && s.protocolCount > 0 && !s.Busy(); };
const Rule canAddTest = [](const S& s) { return s.animalCount > 0 && s.protocolCount > 0 && !s.Busy(); };
const Rule workspaceShown = [](const S& s) { return s.workspaceShown; };
const Rule oneVideo = [](const S& s) { return s.selectedVideos == 1; };
const Rule someVideos = [](const S& s) { return s.selectedVideos >= 1; };
const Rule videoStep = [](const S& s) { return s.hasCurrentVideo && !s.Busy() && s.videoCount >= 2; };
const Rule oneTest = [](const S& s) { return s.selectedTests == 1; };
const Rule testsGroupBy = [](const S& s) { return s.testsGroupBy; };
const Rule testIdle = [](const S& s) { return s.hasCurrentTest && !s.Busy(); };
const Rule trackingExport = [](const S& s)
{ return s.showTracking && s.hasCurrentTest && !s.Busy() && s.engineSourceOpen; };
const Rule zoom = [](const S& s) { return s.hasCurrentTest && s.showTracking; };
const Rule resultsProtocol = [](const S& s) { return s.resultsProtocolId != -1; };
const Rule resultsReport = [](const S& s) { return s.resultsReportId != -1; };
const Rule chosenFilter = [](const S& s) { return s.chosenFilterId >= 0; };
const Rule groupModes = [](const S& s)
{ return s.resultsMode == 0 || s.resultsMode == 1 || s.resultsMode == 3; };
const Rule chartModes = [](const S& s) { return s.resultsMode == 1 || s.resultsMode == 2; };
const Rule favourites = [](const S& s) { return s.favouriteCount > 0; };
// A camera of the page shown records into a file the experiment must be able to keep.
const Rule canRecord = [](const S& s) { return s.available && !s.readOnly && !s.Busy() && s.pageCameraOpen; };
const Rule canRecordTest = [](const S& s) { return canRecord(s) && s.hasCurrentTest; };
// Once the written file is closed the video is dated: stopping again makes no sense.
const Rule recordingUnderWay = [](const S& s) { return s.recording && !s.currentVideoRecorded; };
const Rule recordingToKeep = [](const S& s) { return s.recording && s.recordingPending; };

Rule WorkspaceFilter(int i)
{
    return [i](const S& s) { return s.workspaceFilters[i] && s.workspaceShown; };
}
Rule TestsFilter(int i)
{
    return [i](const S& s) { return s.testsFilters[i]; };
}
Rule ChartType(int t)
{
    return [t](const S& s) { return s.chartType == t; };
}

#define CMD(id) id, #id

std::vector<tCommandRule> MakeRules()
{
    return {
        // Handled by the application object; the frame only enables them.
        {CMD(ID_BT_RIBB_FILE_SAVE), nullptr, available, nullptr},
        {CMD(ID_FILE_SAVE), nullptr, canSave, nullptr},
        {CMD(ID_BT_RIBB_FILE_CLOSE), nullptr, available, nullptr},
        {CMD(ID_BT_RIBB_FILE_CLEAN), nullptr, available, nullptr},
        {CMD(ID_BT_RIBB_FILE_CHECK), nullptr, availableIdle, nullptr},
        {CMD(ID_FILE_BACKUP), kExperiment, available, nullptr},
        {CMD(ID_FILE_CLOSE_EXPERIMENT), nullptr, availableIdle, nullptr},
        {CMD(ID_APP_EXIT), nullptr, notBusy, nullptr},
        {CMD(ID_FILE_NEW), nullptr, notBusy, nullptr},
        {CMD(ID_FILE_OPEN), nullptr, notBusy, nullptr},
        {CMD(ID_BT_RIBB_FILE_NEW), nullptr, notBusy, nullptr},
        {CMD(ID_BT_RIBB_FILE_OPEN), nullptr, notBusy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_BATCH), nullptr, availableIdle, nullptr},
        // A change of working copy saves the experiment, which nothing running may be writing.
        {CMD(ID_OPTIONS), nullptr, notBusy, nullptr},
        {CMD(ID_BT_RIBB_OPTIONS), nullptr, notBusy, nullptr},
        {CMD(ID_RESET_WINDOW_LAYOUT), nullptr, nullptr, nullptr},
        {CMD(ID_APP_ABOUT), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_ABOUT), nullptr, nullptr, nullptr},

        // View toggles of the frame.
        {CMD(ID_VIEW_WORKSPACE), nullptr, nullptr, workspaceShown},
        {CMD(ID_VIEW_TEST_INFO), nullptr, [](const S& s) { return s.page == 4; },
         [](const S& s) { return s.showPaneTestInfo; }},
        {CMD(ID_VIEW_DISPLAY), nullptr, [](const S& s) { return s.page == 4; },
         [](const S& s) { return s.showPaneDisplayTest; }},

        // Experiment.
        // A recording writes into the side folder that a rename moves.
        {CMD(ID_BT_RIBB_EXP_RENAME), nullptr,
         [](const S& s) { return s.available && !s.readOnly && !s.Busy(); }, nullptr},
        // The import writes into the experiment.
        {CMD(ID_BT_RIBB_FILE_IMPORT), nullptr,
         [](const S& s) { return s.available && !s.readOnly && !s.Busy(); }, nullptr},
        // Its smoothing measures every analysed test again: nothing may run meanwhile.
        {CMD(ID_BT_RIBB_EXP_OPT), nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_IMG_REF), nullptr, available, nullptr},
        {CMD(ID_BT_RIBB_USERFIELDS), nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_MANAGE_FIELDS), nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_EXP_ADD_PROTOCOLE), nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_EXP_ADD_ANIMAL), nullptr, canAddAnimal, nullptr},
        {CMD(ID_BT_RIBB_IMPORT_ANIMALS), nullptr, canAddAnimal, nullptr},
        {CMD(ID_BT_RIBB_EXP_ADD_TEST), nullptr, canAddTest, nullptr},
        {CMD(ID_BT_RIBB_EXP_ADD_MULTIPLE), nullptr, canAddTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_ADD_MULTIPLE), nullptr, canAddTest, nullptr},

        // Workspace panel.
        {CMD(ID_CHK_RIBB_SHOW_WORKSPACE), nullptr, nullptr, workspaceShown},
        {CMD(ID_CHK_RIBB_WORKSPACE_ALL_TESTS), nullptr, workspaceShown,
         [](const S& s) { return All(s.workspaceFilters) && s.workspaceShown; }},
        {CMD(ID_CHK_RIBB_WORKSPACE_PENDING), nullptr, workspaceShown, WorkspaceFilter(0)},
        {CMD(ID_CHK_RIBB_WORKSPACE_ACQUIRED), nullptr, workspaceShown, WorkspaceFilter(1)},
        {CMD(ID_CHK_RIBB_WORKSPACE_ANALYSED), nullptr, workspaceShown, WorkspaceFilter(2)},
        {CMD(ID_CHK_RIBB_WORKSPACE_EXCLUDED), nullptr, workspaceShown, WorkspaceFilter(3)},
        {CMD(ID_CHK_RIBB_WORKSPACE_EXPAND), nullptr, workspaceShown, nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL), nullptr, workspaceShown, nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS), nullptr, workspaceShown, nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_GROUP_BY), nullptr, workspaceShown, nullptr},

        // Videos and video.
        {CMD(ID_BT_RIBB_ADD_VIDEO), nullptr, notBusy, nullptr},
        {CMD(ID_BT_RIBB_ADD_VIDEO_REP), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_ADD_VIDEO_REC), nullptr, [](const S& s) { return !s.Busy() && s.cameraProtocol; },
         nullptr},
        {CMD(ID_BT_RIBB_EDIT_VIDEO), nullptr, oneVideo, nullptr},
        {CMD(ID_BT_RIBB_DELETE_VIDEO), nullptr, someVideos, nullptr},
        {CMD(ID_BT_RIBB_SHOW_VIDEO), nullptr, someVideos, nullptr},
        {CMD(ID_BT_RIBB_VIDEOS_COLUMNS), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_VIDEOS_EXPORT), nullptr, [](const S& s) { return s.videoListItems > 0; }, nullptr},
        {CMD(ID_BT_RIBB_VIDEO_EDIT), nullptr, [](const S& s) { return s.hasCurrentVideo && !s.Busy(); },
         nullptr},
        {CMD(ID_BT_RIBB_RECORD_VIDEO), nullptr, canRecord, nullptr},
        {CMD(ID_BT_RIBB_RECORD_NOW), nullptr, canRecordTest, nullptr},
        {CMD(ID_BT_RIBB_REC_VIDEO_PROT), nullptr, canRecord, nullptr},
        {CMD(ID_BT_RIBB_RECORD_PROT), nullptr, canRecordTest, nullptr},
        {CMD(ID_BT_RIBB_STOP_REC_VIDEO), nullptr, recordingUnderWay, nullptr},
        {CMD(ID_BT_RIBB_SAVE_REC_VIDEO), nullptr, recordingToKeep, nullptr},
        {CMD(ID_BT_RIBB_CANCEL_REC_VIDEO), nullptr, recordingToKeep, nullptr},
        {CMD(ID_BT_RIBB_VIDEO_PREVIOUS), nullptr, videoStep, nullptr},
        {CMD(ID_BT_RIBB_VIDEO_NEXT), nullptr, videoStep, nullptr},

        // Animals.
        {CMD(ID_BT_RIBB_ANIMALS_NEW_ANIMAL), nullptr, canAddAnimal, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_EDIT_ANIMAL), nullptr, [](const S& s) { return s.selectedAnimals == 1; },
         nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_DELETE_ANIMAL), nullptr, [](const S& s) { return s.selectedAnimals >= 1; },
         nullptr},
        {CMD(ID_BT_RIBB_ADD_USERFIELD), nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_COLS), nullptr, available, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_EXPORT), nullptr, [](const S& s) { return s.available && s.animalCount > 0; },
         nullptr},

        // Tests list.
        {CMD(ID_BT_RIBB_TESTS_ADD_TEST), nullptr, canAddTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_EDIT_TEST), nullptr, oneTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_SHOW_TEST), nullptr, oneTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_DELETE_TEST), nullptr, [](const S& s) { return s.selectedTests >= 1; },
         nullptr},
        {CMD(ID_BT_RIBB_TESTS_PLANIF), nullptr, [](const S& s) { return s.testsSchedulable; }, nullptr},
        {CMD(ID_BT_RIBB_TESTS_EXCLUDE), nullptr, [](const S& s) { return s.testsExcludable; }, nullptr},
        {CMD(ID_CHK_RIBB_TESTS_ALL), nullptr, nullptr, [](const S& s) { return All(s.testsFilters); }},
        {CMD(ID_CHK_RIBB_TESTS_PENDING), nullptr, nullptr, TestsFilter(0)},
        {CMD(ID_CHK_RIBB_TESTS_ACQUIRED), nullptr, nullptr, TestsFilter(1)},
        {CMD(ID_CHK_RIBB_TESTS_ANALYSED), nullptr, nullptr, TestsFilter(2)},
        {CMD(ID_CHK_RIBB_TESTS_EXCLUDED), nullptr, nullptr, TestsFilter(3)},
        {CMD(ID_BT_RIBB_TESTS_EXPAND), nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLLAPSE_ALL), nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLLAPSE_TESTS), nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_GROUP_BY), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLUMNS), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_TESTS_EXPORT), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_TESTS_ADD_USERFIELD), nullptr, available, nullptr},

        // Current test.
        {CMD(ID_BT_RIBB_TEST_EDIT), nullptr, testIdle, nullptr},
        {CMD(ID_BT_RIBB_ADJUST), nullptr,
         [](const S& s) {
             return s.hasCurrentTest && !s.Busy() && s.testStatus != 2 && s.testStatus != 3 &&
                    s.protocolHasArena;
         },
         nullptr},
        {CMD(ID_BT_RIBB_DETECT), nullptr,
         [](const S& s) { return s.hasCurrentTest && !s.Busy() && s.testStatus != 3; }, nullptr},
        // Pressed again while scoring, it leaves the mode.
        {CMD(ID_BT_RIBB_BEHAVIOR), nullptr,
         [](const S& s) { return s.hasCurrentTest && (!s.Busy() || s.editing) && s.protocolHasBehaviour; },
         nullptr},
        // Enabled while its own analysis runs (the test is not dated yet): pressing it then stops.
        {CMD(ID_BT_RIBB_ANALYSE), nullptr,
         [](const S& s)
         {
             // A pending test is analysed live on its camera, which records its video meanwhile.
             const bool live = s.testStatus == 0 && s.testCameraOpen && !s.readOnly;
             return s.hasCurrentTest && !s.editing &&
                    ((s.testStatus == 1 && s.testSourceAvailable && s.engineSourceOpen) || live);
         },
         nullptr},
        {CMD(ID_BT_RIBB_STOP_ANALYSE), nullptr, [](const S& s) { return s.analysing; }, nullptr},
        {CMD(ID_BT_RIBB_DEL_ANALYSE), nullptr, [](const S& s) { return testIdle(s) && s.testStatus == 2; },
         nullptr},
        {CMD(ID_BT_RIBB_STOP_REC), nullptr, recordingUnderWay, nullptr},
        {CMD(ID_BT_RIBB_SAVE_REC), nullptr, recordingToKeep, nullptr},
        {CMD(ID_BT_RIBB_CANCEL_REC), nullptr, recordingToKeep, nullptr},
        {CMD(ID_BT_RIBB_DEL_SRC), nullptr, testIdle, nullptr},
        {CMD(ID_BT_RIBB_TEST_ADD_LIST), nullptr, testIdle, nullptr},
        {CMD(ID_BT_RIBB_TEST_SHOW_TRACKING), nullptr, available, [](const S& s) { return s.showTracking; }},
        {CMD(ID_BT_RIBB_TEST_SHOW_CURVES), nullptr, available, [](const S& s) { return s.showCurves; }},
        {CMD(ID_BT_RIBB_TEST_EXPORT), nullptr, trackingExport, nullptr},
        {CMD(ID_BT_RIBB_TEST_EXPORT_VIDEO), nullptr, trackingExport, nullptr},
        {CMD(ID_BT_RIBB_TEST_EXPORT_CURVES), nullptr,
         [](const S& s) { return s.showCurves && s.hasCurrentTest && s.testStatus == 2 && !s.Busy(); },
         nullptr},
        {CMD(ID_BT_RIBB_ZOOM_OUT), nullptr, zoom, nullptr},
        {CMD(ID_BT_RIBB_ZOOM_IN), nullptr, zoom, nullptr},
        {CMD(ID_CB_RIBB_ZOOM), nullptr, zoom, nullptr},
        {CMD(ID_CHK_RIBB_TEST_SHOW_DISPLAY), nullptr, nullptr, [](const S& s) { return s.displayPaneShown; }},
        {CMD(ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL), nullptr, [](const S& s) { return s.page == 4; },
         [](const S& s) { return s.showPaneTestInfo; }},

        // Results.
        {CMD(ID_CB_RIBB_REPORTS_PROTOCOL), nullptr, [](const S& s) { return s.protocolCount > 0; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_PROTOCOL), nullptr,
         [](const S& s) { return s.resultsProtocolId >= 0 && s.available && !s.Busy(); }, nullptr},
        {CMD(ID_CB_RIBB_REPORTS_REPORT), nullptr, [](const S& s) { return s.reportComboUsable; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_REPORT), nullptr, resultsProtocol, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COPY_REPORT), nullptr, resultsReport, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_REPORT), nullptr, resultsReport, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_DELETE_REPORT), nullptr, resultsReport, nullptr},
        {CMD(ID_CB_RIBB_REPORTS_FILTER), nullptr, [](const S& s) { return s.filterComboUsable; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_FILTER), nullptr, resultsProtocol, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COPY_FILTER), nullptr, chosenFilter, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_FILTER), nullptr, chosenFilter, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_DELETE_FILTER), nullptr, chosenFilter, nullptr},
        {CMD(ID_CHK_RIBB_REPORTS_SHOW_GRID), nullptr, nullptr,
         [](const S& s) { return s.resultsMode == 0 || s.resultsMode == 1; }},
        {CMD(ID_CHK_RIBB_REPORTS_SHOW_CHART), nullptr,
         [](const S& s)
         { return !(s.reportResultType == 13 || (s.reportResultType >= 26 && s.reportResultType <= 28)); },
         chartModes},
        {CMD(ID_BT_RIBB_REPORTS_EXPORT_GRID), nullptr, [](const S& s) { return s.canExportResults; },
         nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EXPAND), nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COLLAPSE_ALL), nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COLLAPSE_TESTS), nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_GROUP_BY), nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_SAVE_CHART), nullptr, chartModes, nullptr},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_CURVES), nullptr, chartModes, ChartType(0)},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_BARS), nullptr, chartModes, ChartType(1)},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_STACKED), nullptr, chartModes, ChartType(2)},
        {CMD(ID_BT_RIBB_REPORTS_SAVE_HEATMAP), nullptr, [](const S& s) { return s.resultsMode == 3; },
         nullptr},
        {CMD(ID_GAL_RIBB_FAVORITES), nullptr, favourites, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_FAVORITE), nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_FAVORITE), nullptr, favourites, nullptr},
    };
}

#undef CMD
} // namespace

const std::vector<tCommandRule>& CMainCommands::Rules()
{
    static const std::vector<tCommandRule> rules = MakeRules();
    return rules;
}

const tCommandRule* CMainCommands::FindRule(int id)
{
    for (const tCommandRule& r : Rules())
        if (r.id == id)
            return &r;
    return nullptr;
}

bool CMainCommands::RuleEnables(int id, const tCommandState& state)
{
    const tCommandRule* r = FindRule(id);
    return r && (!r->enabled || r->enabled(state));
}

bool CMainCommands::RuleChecks(int id, const tCommandState& state)
{
    const tCommandRule* r = FindRule(id);
    return r && r->checked && r->checked(state);
}

std::vector<wxString> CMainCommands::CommandsNotYetAvailable()
{
    std::vector<wxString> lines;
    for (const tCommandRule& r : Rules())
        if (r.waitsFor)
            lines.push_back(wxString::Format("%s (%d): %s", r.name, r.id, r.waitsFor));
    return lines;
}

CMainCommands::CMainCommands(wxFrame& frame, StateProvider state) : m_Frame(frame), m_State(std::move(state))
{
    for (const tCommandRule& r : Rules())
        m_Frame.Bind(wxEVT_UPDATE_UI, &CMainCommands::OnUpdate, this, r.id);
    m_Frame.Bind(wxEVT_MENU, &CMainCommands::OnCommand, this, ID_APP_EXIT);
}

CMainCommands::~CMainCommands()
{
    for (const tCommandRule& r : Rules())
        m_Frame.Unbind(wxEVT_UPDATE_UI, &CMainCommands::OnUpdate, this, r.id);
    m_Frame.Unbind(wxEVT_MENU, &CMainCommands::OnCommand, this, ID_APP_EXIT);
}

bool CMainCommands::IsEnabled(int id) const
{
    const tCommandRule* r = FindRule(id);
    // A command whose target is missing stays off rather than doing nothing when pressed.
    return r && !r->waitsFor && RuleEnables(id, m_State());
}

bool CMainCommands::IsChecked(int id) const
{
    return RuleChecks(id, m_State());
}

void CMainCommands::OnUpdate(wxUpdateUIEvent& event)
{
    const tCommandRule* r = FindRule(event.GetId());
    if (!r)
    {
        event.Skip();
        return;
    }
    const tCommandState state = m_State();
    event.Enable(!r->waitsFor && (!r->enabled || r->enabled(state)));
    if (r->checked)
        event.Check(r->checked(state));
}

void CMainCommands::OnCommand(wxCommandEvent& event)
{
    if (event.GetId() == ID_APP_EXIT)
        OnExit();
    else
        event.Skip();
}

void CMainCommands::OnExit()
{
    // As the window's own close box: the frame refuses while busy and asks about the experiment.
    if (!m_State().Busy())
        m_Frame.Close();
}

std::unique_ptr<CMainCommands> BindMainCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    auto state = [f]()
    {
        tCommandState s;
        const CAppState& app = f->GetAppState();
        s.available = app.IsExperimentAvailable();
        s.readOnly = app.IsExperimentReadOnly();
        s.modified = app.m_pExperiment && app.m_pExperiment->IsModified();
        s.analysing = app.m_nAnalysisState != 0;
        s.recording = app.m_nRecordingState != 0;
        s.editing = app.m_nEditState != 0;
        s.page = f->GetPage();
        s.hasCurrentTest = app.HasCurrentTest();
        s.hasCurrentVideo = app.HasCurrentVideo();
        if (app.m_pExperiment)
        {
            const CVideoFile& video = app.m_pExperiment->m_CurrentVideo;
            s.currentVideoRecorded = video.m_DateAcq != 0;
            s.recordingPending = (video.m_Status & CVideoFile::kPendingRecording) != 0;
        }
        if (s.page == 4 || s.page == 7)
            if (const CVideoEngine* engine = f->PageEngine(s.page))
                s.pageCameraOpen = engine->IsCameraOpened();
        s.videoCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->m_Videos.size()) : 0;
        if (const CViewLstVideos* videos = f->GetChildView() ? f->GetChildView()->GetVideosPage() : nullptr)
        {
            s.selectedVideos = static_cast<int>(videos->GetList()->GetSelectedItems().size());
            s.videoListItems = static_cast<int>(videos->GetList()->GetItemCount());
        }
        if (app.m_pExperiment)
            for (const auto& p : app.m_pExperiment->m_Protocols)
                s.cameraProtocol = s.cameraProtocol || p->m_Zones.m_bWebcam;
        s.protocolCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->m_Protocols.size()) : 0;
        s.animalCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->m_Animals.size()) : 0;
        if (CChildView* view = f->GetChildView())
            if (auto* animals = dynamic_cast<CViewAnimals*>(view->GetPageWindow(CChildView::PAGE_ANIMALS)))
                s.selectedAnimals = animals->GetList()->GetSelectedCount();
        s.workspaceShown = f->IsPaneVisible(f->GetWorkspacePane());
        s.displayPaneShown = f->IsPaneVisible(f->GetDisplayPane());
        s.showPaneTestInfo = AppCore().m_Settings.ShowPaneTestInfo;
        if (const CExperiment* experiment = app.m_pExperiment)
        {
            s.showTracking = experiment->m_DisplayOptions.m_bShowTracking != 0;
            s.showCurves = experiment->m_DisplayOptions.m_bShowCurves != 0;
        }
        if (const CExperiment* experiment = app.m_pExperiment; experiment && s.hasCurrentTest)
        {
            const CTestRecord& test = experiment->m_CurrentTest;
            s.testStatus = test.GetStatus(*experiment, true);
            s.testSourceAvailable = test.IsSourceAvailable(*experiment);
            const CVideoEngine* engine = experiment->m_TestView.m_pEngine;
            s.engineSourceOpen = engine && engine->IsOpened();
            s.testCameraOpen = engine && engine->IsCameraOpened();
            const CProtocol* protocol = experiment->FindProtocol(test.m_IdProtocol);
            s.protocolHasArena = protocol && protocol->m_Zones.FindArenaObject() != nullptr;
            s.protocolHasBehaviour = protocol && !protocol->m_Behaviors.m_Items.empty();
        }
        s.showPaneDisplayTest = AppCore().m_Settings.ShowPaneDisplayTest;
        FillResultsCommandState(*f, s);
        FillTestsCommandState(*f, s);
        return s;
    };
    return std::make_unique<CMainCommands>(frame, state);
}
