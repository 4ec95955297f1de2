#pragma once

#include "app/ui/CommandAreas.h"
#include "experiment/TestStatus.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class wxCommandEvent;
class wxFrame;
class wxUpdateUIEvent;
class CMainFrame;

// What the enabling rules of the main window's commands read. Filled by the frame from the
// application's state; what has no owner yet keeps its default (nothing open, nothing chosen).
struct tCommandState
{
    // An experiment is open and has finished loading.
    bool available = false;
    bool readOnly = false;
    bool modified = false;
    bool analysing = false;
    bool recording = false;
    bool editing = false;
    // The child view's page (0 home ... 7 video), -1 when none.
    int page = -1;

    bool hasCurrentTest = false;
    bool hasCurrentVideo = false;
    int protocolCount = 0;
    int animalCount = 0;
    int videoCount = 0;
    int favouriteCount = 0;
    // At least one protocol records from a camera.
    bool cameraProtocol = false;

    bool workspaceShown = false;
    bool displayPaneShown = false;
    // The settings "ShowPaneTestInfo" and "ShowPaneDisplayTest".
    bool showPaneTestInfo = false;
    bool showPaneDisplayTest = false;
    // Show pending, acquired, analysed, excluded tests: the workspace tree's and the tests list's.
    std::array<bool, 4> workspaceFilters{true, true, true, true};
    std::array<bool, 4> testsFilters{true, true, true, true};

    // Selections in the lists.
    int selectedVideos = 0;
    int videoListItems = 0;
    int selectedAnimals = 0;
    int selectedTests = 0;
    bool testsSchedulable = false;
    bool testsExcludable = false;
    bool testsGroupBy = false;

    // None without a current test.
    std::optional<TestStatus> testStatus;
    bool testSourceAvailable = false;
    bool protocolHasArena = false;
    bool protocolHasBehaviour = false;
    // The application engine has an open source.
    bool engineSourceOpen = false;
    // The current test's engine has a camera open.
    bool testCameraOpen = false;
    // The current video already has its recording date (the written file was closed).
    bool currentVideoRecorded = false;
    // The current video is a finished recording to keep or discard.
    bool recordingPending = false;
    // The engine of the page shown (4 or 7) has a camera open.
    bool pageCameraOpen = false;
    // Display options of the experiment.
    bool showTracking = false;
    bool showCurves = false;

    // The results page: display mode 0 spreadsheet, 1 spreadsheet and chart, 2 chart, 3 heat map.
    int resultsMode = 0;
    int resultsProtocolId = -1;
    int resultsReportId = -1;
    int reportResultType = -1;
    // The report and filter combos hold something else than one item of data -1.
    bool reportComboUsable = false;
    bool filterComboUsable = false;
    int chosenFilterId = -1;
    int chartType = 0;
    bool canShowChart = false;
    bool canExportResults = false;

    bool Busy() const { return analysing || recording || editing; }
};

// One command of the main window, declared once: the ribbon takes its texts and picture from here,
// the update handlers its rules. A command with a check rule is a toggle button on the ribbon.
struct tCommand
{
    int id;
    const char* name;
    // Text ids of the ribbon's label and tooltip (its description follows in the language
    // database); -1 for none.
    int label;
    int tip;
    // The picture's name (see RibbonPictures.h); null for none.
    const char* picture;
    // What the command waits for while the code it forwards to does not exist yet (the update
    // handler then keeps it disabled); null when its target is there.
    const char* waitsFor;
    std::function<bool(const tCommandState&)> enabled; // null: always enabled
    std::function<bool(const tCommandState&)> checked; // null: never checked
    // Runs the command in its area; false when that area is absent. Null: handled elsewhere.
    std::function<bool(const tCommandAreas&)> handler = {};
    // The label where a panel has little room; -1: the label.
    int shortLabel = -1;
};

// The main frame's command map: the declared handlers and the update handlers bound on the frame
// for every declared command. Lives as long as the frame and unbinds itself when
// destroyed. User-interface thread only.
class CMainCommands
{
public:
    using StateProvider = std::function<tCommandState()>;

    // state: read on every update and before every handler.
    CMainCommands(wxFrame& frame, StateProvider state);
    ~CMainCommands();
    CMainCommands(const CMainCommands&) = delete;
    CMainCommands& operator=(const CMainCommands&) = delete;

    // Every command of the main window, each once.
    static const std::vector<tCommand>& Commands();
    // Null for a command that is not one of the main window's.
    static const tCommand* Find(int id);
    // The rule alone, as if every target existed.
    static bool RuleEnables(int id, const tCommandState& state);
    static bool RuleChecks(int id, const tCommandState& state);
    // What the update handler shows: the rule, and only when the target exists.
    bool IsEnabled(int id) const;
    bool IsChecked(int id) const;
    // Where the declared handlers run; until then (and for an area left null) the commands go on to
    // the frame's other handlers.
    void SetAreas(const tCommandAreas& areas) { m_Areas = areas; }
    // One line per command that waits for its target: "NAME (id): what it waits for".
    static std::vector<wxString> CommandsNotYetAvailable();

private:
    void OnUpdate(wxUpdateUIEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnExit();

    wxFrame& m_Frame;
    StateProvider m_State;
    tCommandAreas m_Areas;
};

// The command map of the main frame, with its state taken from the application and the frame.
std::unique_ptr<CMainCommands> BindMainCommands(CMainFrame& frame);
