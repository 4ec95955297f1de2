#pragma once

// The two texts of the current-test pane, in the HTML subset, apart from their windows: the test's
// information (title, state, protocol, arena, movable zones, video, detection mode) and the
// analysis panel that follows the state of the test and of the program, with the ribbon buttons
// that fit the same state. User-interface thread.

#include <wx/string.h>

#include <vector>

class CTestViewContext;
class CVideoFile;

// Link codes of the two panels.
enum : int
{
    kTestLinkEditTest = 0,
    kTestLinkDetection = 1,
    kTestLinkStartAnalysis = 3,
    kTestLinkStopAnalysis = 4,
    kTestLinkDeleteAnalysis = 5,
    kTestLinkRemoveSource = 6,
    kTestLinkRetryCamera = 7,
    kTestLinkRecordNow = 8,
    kTestLinkRecordProtocol = 9,
    kTestLinkStopRecording = 10,
    kTestLinkResetArena = 11,
    kTestLinkAdjustArena = 12,
    kTestLinkSelectVideo = 15,
    kTestLinkAddVideoFile = 16,
    kTestLinkEditVideo = 19,
    kTestLinkAdjustZones = 21,
    kTestLinkPurgeZones = 22,
    kTestLinkScoreBehaviours = 25,
    kTestLinkShowPoints = 26,
    kTestLinkShowHeatmap = 27,
    kTestLinkClearBehaviours = 28,
};

// The windows and dialogs some links open; a link whose target is missing is not offered.
struct tTestLinkTargets
{
    bool m_bEditTest = false;
    bool m_bDetection = false;
    bool m_bAdjustArena = false;
    bool m_bAdjustZones = false;
    bool m_bEditVideo = false;
    bool m_bSelectVideo = false;
    bool m_bAddVideoFile = false;
    bool m_bRecording = false;
    bool m_bScoreBehaviours = false;
    bool m_bHeatmap = false;
};

struct tTestInfosContext
{
    const CTestViewContext* m_pExperiment = nullptr;
    // An analysis, a recording or a test edit runs.
    bool m_bBusy = false;
    tTestLinkTargets m_links;
};

wxString BuildTestInfosHtml(const tTestInfosContext& context);

struct tTestPanelContext
{
    CTestViewContext* m_pExperiment = nullptr;
    bool m_bAnalysing = false;
    bool m_bRecording = false;
    // The protocol's start condition was met in the running analysis.
    bool m_bTrackingStarted = false;
    bool m_bVideoFileOpen = false;
    bool m_bCameraOpen = false;
    bool m_bDebugVideoInfos = false;
    // 0 points list, 1 or 2 heat map.
    int m_nDisplayMode = 0;
    // Shown under "Recording in progress".
    wxString m_strRecordNote;
    tTestLinkTargets m_links;
};

// The cases of the panel, in the order they are tried.
enum class eTestPanelCase
{
    NoTest,
    Excluded,
    Analysing,
    Recording,
    RecordingFinished,
    Acquired,
    Pending,
    Analysed,
};

struct tTestPanelHtml
{
    wxString m_html;
    eTestPanelCase m_case = eTestPanelCase::NoTest;
    // The lower part: the points list or the heat map, only for an analysed test with frames.
    bool m_bLowerPart = false;
    // The Save and Cancel buttons of a finished recording.
    bool m_bRecordingButtons = false;
    // The ribbon's state buttons that fit, ID_BT_RIBB_BEHAVIOR among them when scoring is offered.
    std::vector<int> m_stateButtons;
};

tTestPanelHtml BuildTestPanelHtml(const tTestPanelContext& context);
