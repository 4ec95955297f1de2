/*
 * Keeps one table of the main window's commands and connects it to the frame. Each row joins an id
 * to its texts, a rule that enables it, a rule that checks it and, for some, a handler on one of
 * the command areas. On an update event the state provider built in BindMainCommands takes a fresh
 * snapshot of the application, and the rules are judged on that snapshot alone. On a menu event
 * the row's handler runs on its area, or the event is skipped so that another handler can take it.
 * The frame must outlive the object that holds the bindings.
 */
#include "app/ui/MainCommands.h"

#include "LangIds.h"
#include "animals/ui/AnimalListCtrl.h"
#include "animals/ui/ViewAnimals.h"
#include "app/ui/AnalysisCommands.h"
#include "app/ui/AnimalCommands.h"
#include "app/ui/BatchCommands.h"
#include "app/ui/ChildView.h"
#include "app/ui/DetectionCommands.h"
#include "app/ui/FileCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsCommands.h"
#include "app/ui/ProtocolCommands.h"
#include "app/ui/RecordCommands.h"
#include "app/ui/ResultsCommands.h"
#include "app/ui/TestCommands.h"
#include "app/ui/TestViewCommands.h"
#include "app/ui/VideoCommands.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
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

// Lets an "all tests" box be checked only while the four status filters are all on; turning one
// off clears it.
bool All(const std::array<bool, 4>& f)
{
    return f[0] && f[1] && f[2] && f[3];
}

// These rules are objects at namespace scope that MakeCommands copies into the rows. The table
// must therefore not be asked for during the static initialisation of another source file, when
// they may not be constructed yet.
const Rule available = [](const S& s) { return s.available; };
const Rule notBusy = [](const S& s) { return !s.Busy(); };
const Rule availableIdle = [](const S& s) { return s.available && !s.Busy(); };
// Saving needs changes to save, and nothing running that writes them meanwhile.
const Rule canSave = [](const S& s) { return s.available && !s.readOnly && s.modified && !s.Busy(); };
// An animal can be added only once the experiment has a protocol.
const Rule canAddAnimal = [](const S& s) { return s.available && s.protocolCount > 0 && !s.Busy(); };
// Needs no test of `available`: the state provider reports 0 animals and 0 protocols when there is
// no experiment, so the counts already cover it.
const Rule canAddTest = [](const S& s) { return s.animalCount > 0 && s.protocolCount > 0 && !s.Busy(); };
const Rule workspaceShown = [](const S& s) { return s.workspaceShown; };
const Rule oneVideo = [](const S& s) { return s.selectedVideos == 1; };
const Rule someVideos = [](const S& s) { return s.selectedVideos >= 1; };
// Stepping needs a second video to go to. With one video in the experiment both Previous and Next
// stay off.
const Rule videoStep = [](const S& s) { return s.hasCurrentVideo && !s.Busy() && s.videoCount >= 2; };
const Rule oneTest = [](const S& s) { return s.selectedTests == 1; };
const Rule testsGroupBy = [](const S& s) { return s.testsGroupBy; };
const Rule testIdle = [](const S& s) { return s.hasCurrentTest && !s.Busy(); };
const Rule trackingExport = [](const S& s)
{ return s.showTracking && s.hasCurrentTest && !s.Busy() && s.engineSourceOpen; };
// Does not ask for an idle program, so the zoom stays usable while a test is being recorded or
// analysed.
const Rule zoom = [](const S& s) { return s.hasCurrentTest && s.showTracking; };
// Only -1 means no choice here, so another negative id still passes. The filter rule below and the
// command that edits the results protocol are stricter and want an id of at least 0.
const Rule resultsProtocol = [](const S& s) { return s.resultsProtocolId != -1; };
const Rule resultsReport = [](const S& s) { return s.resultsReportId != -1; };
const Rule chosenFilter = [](const S& s) { return s.chosenFilterId >= 0; };
// The modes follow from the rows below: the grid box is checked in modes 0 and 1 and the chart box
// in modes 1 and 2, so mode 1 has both. Mode 3 is the one in which the heat map can be saved.
const Rule groupModes = [](const S& s)
{ return s.resultsMode == 0 || s.resultsMode == 1 || s.resultsMode == 3; };
// Also serves as the check rule of the chart box, so the box and the chart commands agree on when
// a chart is shown.
const Rule chartModes = [](const S& s) { return s.resultsMode == 1 || s.resultsMode == 2; };
const Rule favourites = [](const S& s) { return s.favouriteCount > 0; };
// A camera of the page shown records into a file the experiment must be able to keep.
const Rule canRecord = [](const S& s) { return s.available && !s.readOnly && !s.Busy() && s.pageCameraOpen; };
// Builds on canRecord so that the two cannot drift apart; the test page's buttons add the need for
// a current test.
const Rule canRecordTest = [](const S& s) { return canRecord(s) && s.hasCurrentTest; };
// Once the written file is closed the video is dated: stopping again makes no sense.
const Rule recordingUnderWay = [](const S& s) { return s.recording && !s.currentVideoRecorded; };
// Takes over where recordingUnderWay ends: the recording state must stay non-zero after the stop
// until the video is kept or discarded, or neither command could be pressed.
const Rule recordingToKeep = [](const S& s) { return s.recording && s.recordingPending; };

// Index 0 is pending, 1 acquired, 2 analysed and 3 excluded; a larger index would read past the
// array. The index is captured by value because the rule outlives this call. A hidden workspace
// shows the filter as unchecked even when it is on.
Rule WorkspaceFilter(int i)
{
    return [i](const S& s) { return s.workspaceFilters[i] && s.workspaceShown; };
}
// Same index order as WorkspaceFilter, for the tests list, whose filters do not depend on a panel
// being shown.
Rule TestsFilter(int i)
{
    return [i](const S& s) { return s.testsFilters[i]; };
}
// The rows use 0 for curves, 1 for bars and 2 for stacked bars. One value is compared, so at most
// one of the three is checked.
Rule ChartType(int t)
{
    return [t](const S& s) { return s.chartType == t; };
}

// The handler that runs run on its area.
template <class Area, class Run> std::function<bool(const tCommandAreas&)> OnArea(Run run)
{
    // The area is looked up when the command runs, not when the table is built, so the one shared
    // table can serve whatever areas are passed to it.
    return [run](const tCommandAreas& areas)
    {
        // The lookup is by type, which compiles only if this pointer type occurs exactly once in
        // tCommandAreas.
        Area* area = std::get<Area*>(areas);
        if (area)
            run(*area);
        // False tells OnCommand that the area is not there, and it then skips the event.
        return area != nullptr;
    };
}

// Covers methods without arguments. One that takes an argument, such as
// EditExperimentSettings(false), needs OnArea with a lambda of its own.
template <class Area> std::function<bool(const tCommandAreas&)> On(void (Area::*method)())
{
    return OnArea<Area>([method](Area& area) { (area.*method)(); });
}

// Fills the first two fields of a row from one word: CMD(ID_FILE_NEW) gives the number and the
// text "ID_FILE_NEW". The text is what CommandsNotYetAvailable prints.
#define CMD(id) id, #id

// Builds the rows by position, so a value left out or swapped shifts the meaning of those after
// it. After the id and name come two string ids (-1 for none), a picture name, what the command
// waits for, the enabling rule, the checking rule and the handler. Both rules may be null: without
// the first the command is enabled, without the second it has no check mark.
std::vector<tCommand> MakeCommands()
{
    // Each id should appear in one row: Find returns the first match, while the constructor would
    // bind a repeated id twice. The same action may still have several ids, as New has for the
    // menu and the ribbon. A row without a handler gets its enabled and checked state here, and
    // its menu event is left to others.
    return {
        // The experiment file, the program and its windows.
        {CMD(ID_BT_RIBB_FILE_SAVE), IDS_SAVE, IDS_TIP_FILE_SAVE, "save", nullptr, available, nullptr,
         On(&CFileCommands::Save)},
        {CMD(ID_FILE_SAVE), -1, -1, nullptr, nullptr, canSave, nullptr},
        {CMD(ID_BT_RIBB_FILE_CLOSE), IDS_CLOSE, IDS_TIP_FILE_CLOSE, "close", nullptr, available, nullptr,
         On(&CFileCommands::Close)},
        {CMD(ID_BT_RIBB_FILE_CLEAN), IDS_CLEAN_UP, IDS_TIP_CLEAN_UP, "clean", nullptr, available, nullptr,
         On(&CFileCommands::Clean)},
        {CMD(ID_BT_RIBB_FILE_CHECK), IDS_CHECK, IDS_TIP_CHECK_EXPERIMENT, "check", nullptr, availableIdle,
         nullptr, On(&CFileCommands::Check)},
        {CMD(ID_FILE_BACKUP), -1, -1, nullptr, kExperiment, available, nullptr},
        {CMD(ID_FILE_CLOSE_EXPERIMENT), -1, -1, nullptr, nullptr, availableIdle, nullptr,
         On(&CFileCommands::Close)},
        {CMD(ID_APP_EXIT), IDS_EXIT, IDS_TIP_APP_EXIT, "exit", nullptr, notBusy, nullptr},
        {CMD(ID_FILE_NEW), -1, -1, nullptr, nullptr, notBusy, nullptr, On(&CFileCommands::New)},
        {CMD(ID_FILE_OPEN), -1, -1, nullptr, nullptr, notBusy, nullptr, On(&CFileCommands::Open)},
        {CMD(ID_BT_RIBB_FILE_NEW), IDS_NEW_EXPERIMENT, IDS_TIP_FILE_NEW, "new", nullptr, notBusy, nullptr,
         On(&CFileCommands::New)},
        {CMD(ID_BT_RIBB_FILE_OPEN), IDS_OPEN, IDS_TIP_FILE_OPEN, "open", nullptr, notBusy, nullptr,
         On(&CFileCommands::Open)},
        {CMD(ID_BT_RIBB_TESTS_BATCH), IDS_BATCH_ANALYSIS, -1, "batch", nullptr, availableIdle, nullptr,
         On(&CBatchCommands::Run)},
        // A change of working copy saves the experiment, which nothing running may be writing.
        {CMD(ID_OPTIONS), -1, -1, nullptr, nullptr, notBusy, nullptr, On(&COptionsCommands::Options)},
        {CMD(ID_BT_RIBB_OPTIONS), -1, -1, nullptr, nullptr, notBusy, nullptr, On(&COptionsCommands::Options)},
        {CMD(ID_RESET_WINDOW_LAYOUT), -1, -1, nullptr, nullptr, nullptr, nullptr,
         On(&COptionsCommands::ResetWindowLayout)},
        {CMD(ID_APP_ABOUT), -1, -1, nullptr, nullptr, nullptr, nullptr, On(&COptionsCommands::About)},
        {CMD(ID_BT_RIBB_ABOUT), -1, -1, nullptr, nullptr, nullptr, nullptr, On(&COptionsCommands::About)},

        // View toggles of the frame.
        {CMD(ID_VIEW_WORKSPACE), -1, -1, nullptr, nullptr, nullptr, workspaceShown},
        {CMD(ID_VIEW_TEST_INFO), -1, -1, nullptr, nullptr, [](const S& s) { return s.page == 4; },
         [](const S& s) { return s.showPaneTestInfo; }},
        {CMD(ID_VIEW_DISPLAY), -1, -1, nullptr, nullptr, [](const S& s) { return s.page == 4; },
         [](const S& s) { return s.showPaneDisplayTest; }},

        // Experiment.
        // A recording writes into the side folder that a rename moves.
        {CMD(ID_BT_RIBB_EXP_RENAME), IDS_RENAME, IDS_TIP_RENAME_EXPERIMENT, "edit", nullptr,
         [](const S& s) { return s.available && !s.readOnly && !s.Busy(); }, nullptr,
         On(&CFileCommands::Rename)},
        // The import writes into the experiment.
        {CMD(ID_BT_RIBB_FILE_IMPORT), IDS_IMPORT, IDS_TIP_IMPORT_EXPERIMENT, "import", nullptr,
         [](const S& s) { return s.available && !s.readOnly && !s.Busy(); }, nullptr,
         On(&CFileCommands::Import)},
        // Its smoothing measures every analysed test again: nothing may run meanwhile.
        {CMD(ID_BT_RIBB_EXP_OPT), IDS_RIBBON_OPTIONS, IDS_TIP_EDIT_EXPERIMENT, "options", nullptr,
         availableIdle, nullptr,
         OnArea<COptionsCommands>([](COptionsCommands& c) { c.EditExperimentSettings(false); })},
        {CMD(ID_BT_RIBB_IMG_REF), IDS_REFERENCE_IMAGES, -1, "image", nullptr, available, nullptr,
         On(&CDetectionCommands::ReferenceImages)},
        {CMD(ID_BT_RIBB_USERFIELDS), IDS_USER_DEFINED_FIELDS, -1, "fields", nullptr, availableIdle, nullptr,
         On(&CAnimalCommands::ManageFields)},
        {CMD(ID_BT_RIBB_MANAGE_FIELDS), IDS_MANAGE_FIELDS, -1, "fields", nullptr, availableIdle, nullptr,
         On(&CAnimalCommands::ManageFields)},
        {CMD(ID_BT_RIBB_EXP_ADD_PROTOCOLE), IDS_ADD_A_PROTOCOL, IDS_PROMPT_NEW_PROTOCOL, "protocol", nullptr,
         availableIdle, nullptr, On(&CProtocolCommands::New)},
        // The workspace's menus send their own command.
        {CMD(ID_NEW_PROTOCOL), -1, -1, nullptr, nullptr, availableIdle, nullptr, On(&CProtocolCommands::New)},
        {CMD(ID_BT_RIBB_EXP_ADD_ANIMAL), IDS_ADD_AN_ANIMAL, IDS_PROMPT_NEW_ANIMAL, "animal-add", nullptr,
         canAddAnimal, nullptr, On(&CAnimalCommands::New)},
        {CMD(ID_BT_RIBB_IMPORT_ANIMALS), IDS_IMPORT_ANIMALS, IDS_TIP_IMPORT_ANIMALS, "people", nullptr,
         canAddAnimal, nullptr, On(&CAnimalCommands::Import)},
        {CMD(ID_BT_RIBB_EXP_ADD_TEST), IDS_ADD_A_TEST, IDS_PROMPT_NEW_TEST, "test-add", nullptr, canAddTest,
         nullptr},
        {CMD(ID_BT_RIBB_EXP_ADD_MULTIPLE), IDS_ADD_SEVERAL_TESTS, IDS_TIP_SEVERAL_TESTS, "tests-add", nullptr,
         canAddTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_ADD_MULTIPLE), IDS_SEVERAL_TESTS, IDS_TIP_SEVERAL_TESTS, "tests-add", nullptr,
         canAddTest, nullptr, On(&CTestCommands::CreateSeveral)},

        // Workspace panel.
        {CMD(ID_CHK_RIBB_SHOW_WORKSPACE), IDS_SHOW, IDS_TIP_SHOW_WORKSPACE, "workspace", nullptr, nullptr,
         workspaceShown},
        {CMD(ID_CHK_RIBB_WORKSPACE_ALL_TESTS), IDS_RIBBON_ALL_TESTS, IDS_TIP_ALL_TESTS, "all-tests", nullptr,
         workspaceShown, [](const S& s) { return All(s.workspaceFilters) && s.workspaceShown; }},
        {CMD(ID_CHK_RIBB_WORKSPACE_PENDING), -1, IDS_TIP_PENDING_TESTS, "pending", nullptr, workspaceShown,
         WorkspaceFilter(0)},
        {CMD(ID_CHK_RIBB_WORKSPACE_ACQUIRED), -1, IDS_TIP_ACQUIRED_TESTS, "video", nullptr, workspaceShown,
         WorkspaceFilter(1)},
        {CMD(ID_CHK_RIBB_WORKSPACE_ANALYSED), -1, IDS_TIP_ANALYSED_TESTS, "analysed", nullptr, workspaceShown,
         WorkspaceFilter(2)},
        {CMD(ID_CHK_RIBB_WORKSPACE_EXCLUDED), -1, IDS_TIP_EXCLUDED_TESTS, "exclude", nullptr, workspaceShown,
         WorkspaceFilter(3)},
        {CMD(ID_CHK_RIBB_WORKSPACE_EXPAND), IDS_EXPAND_ALL, -1, "add", nullptr, workspaceShown, nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_COLLAPSE_ALL), IDS_COLLAPSE_ALL, -1, "remove", nullptr, workspaceShown,
         nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS), IDS_COLLAPSE_TESTS, -1, "up", nullptr, workspaceShown,
         nullptr},
        {CMD(ID_CHK_RIBB_WORKSPACE_GROUP_BY), IDS_GROUP_BY, -1, "group-by", nullptr, workspaceShown, nullptr},

        // Videos and video.
        {CMD(ID_BT_RIBB_ADD_VIDEO), IDS_ADD_VIDEO_FILE, -1, "video", nullptr, notBusy, nullptr,
         On(&CVideoCommands::AddFile), IDS_ADD_VIDEO_FILE_SHORT},
        {CMD(ID_BT_RIBB_ADD_VIDEO_REP), IDS_ADD_VIDEO_FOLDER, -1, "folder", nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_ADD_VIDEO_REC), IDS_RECORD_A_VIDEO, -1, "record", nullptr,
         [](const S& s) { return !s.Busy() && s.cameraProtocol; }, nullptr},
        {CMD(ID_BT_RIBB_EDIT_VIDEO), IDS_EDIT, -1, "edit", nullptr, oneVideo, nullptr},
        {CMD(ID_BT_RIBB_DELETE_VIDEO), IDS_DELETE, -1, "delete", nullptr, someVideos, nullptr},
        {CMD(ID_BT_RIBB_SHOW_VIDEO), IDS_SHOW_SELECTED, -1, "show", nullptr, someVideos, nullptr},
        {CMD(ID_BT_RIBB_VIDEOS_COLUMNS), IDS_COLUMNS, -1, "columns", nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_VIDEOS_EXPORT), IDS_EXPORT, -1, "spreadsheet", nullptr,
         [](const S& s) { return s.videoListItems > 0; }, nullptr},
        {CMD(ID_BT_RIBB_VIDEO_EDIT), IDS_EDIT, -1, "edit", nullptr,
         [](const S& s) { return s.hasCurrentVideo && !s.Busy(); }, nullptr,
         On(&CVideoCommands::EditCurrent)},
        {CMD(ID_BT_RIBB_RECORD_VIDEO), IDS_RECORD_NOW, -1, "record", nullptr, canRecord, nullptr,
         On(&CRecordingCommands::StartNow)},
        {CMD(ID_BT_RIBB_RECORD_NOW), IDS_RECORD_NOW, -1, "record", nullptr, canRecordTest, nullptr,
         On(&CRecordingCommands::StartNow)},
        {CMD(ID_BT_RIBB_REC_VIDEO_PROT), IDS_RECORD_ACCORDING_TO_THE_PROTOCOL, -1, "camera", nullptr,
         canRecord, nullptr, On(&CRecordingCommands::StartByProtocol)},
        {CMD(ID_BT_RIBB_RECORD_PROT), IDS_RECORD_ACCORDING_TO_THE_PROTOCOL, -1, "camera", nullptr,
         canRecordTest, nullptr, On(&CRecordingCommands::StartByProtocol)},
        {CMD(ID_BT_RIBB_STOP_REC_VIDEO), IDS_STOP_RECORDING, -1, "stop", nullptr, recordingUnderWay, nullptr,
         On(&CRecordingCommands::Stop)},
        {CMD(ID_BT_RIBB_SAVE_REC_VIDEO), -1, -1, nullptr, nullptr, recordingToKeep, nullptr,
         On(&CRecordingCommands::Keep)},
        {CMD(ID_BT_RIBB_CANCEL_REC_VIDEO), -1, -1, nullptr, nullptr, recordingToKeep, nullptr,
         On(&CRecordingCommands::Discard)},
        {CMD(ID_BT_RIBB_VIDEO_PREVIOUS), IDS_PREVIOUS_VIDEO, -1, "previous", nullptr, videoStep, nullptr,
         On(&CVideoCommands::Previous)},
        {CMD(ID_BT_RIBB_VIDEO_NEXT), IDS_NEXT_VIDEO, -1, "next", nullptr, videoStep, nullptr,
         On(&CVideoCommands::Next)},

        // Animals.
        {CMD(ID_BT_RIBB_ANIMALS_NEW_ANIMAL), IDS_NEW, IDS_PROMPT_NEW_ANIMAL, "animal-add", nullptr,
         canAddAnimal, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_EDIT_ANIMAL), IDS_EDIT, -1, "edit", nullptr,
         [](const S& s) { return s.selectedAnimals == 1; }, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_DELETE_ANIMAL), IDS_DELETE, -1, "delete", nullptr,
         [](const S& s) { return s.selectedAnimals >= 1; }, nullptr},
        {CMD(ID_BT_RIBB_ADD_USERFIELD), IDS_NEW, -1, "add", nullptr, availableIdle, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_COLS), IDS_COLUMNS, -1, "columns", nullptr, available, nullptr},
        {CMD(ID_BT_RIBB_ANIMALS_EXPORT), IDS_EXPORT, IDS_TIP_EXPORT_LIST, "spreadsheet", nullptr,
         [](const S& s) { return s.available && s.animalCount > 0; }, nullptr},

        // Tests list.
        {CMD(ID_BT_RIBB_TESTS_ADD_TEST), IDS_NEW, IDS_PROMPT_NEW_TEST, "test-add", nullptr, canAddTest,
         nullptr},
        {CMD(ID_BT_RIBB_TESTS_EDIT_TEST), IDS_EDIT, -1, "edit", nullptr, oneTest, nullptr},
        {CMD(ID_BT_RIBB_TESTS_SHOW_TEST), IDS_SHOW_SELECTED, IDS_TIP_SHOW_TEST, "show", nullptr, oneTest,
         nullptr},
        {CMD(ID_BT_RIBB_TESTS_DELETE_TEST), IDS_DELETE, -1, "delete", nullptr,
         [](const S& s) { return s.selectedTests >= 1; }, nullptr},
        {CMD(ID_BT_RIBB_TESTS_PLANIF), IDS_SCHEDULE, IDS_TIP_SCHEDULE_TESTS, "schedule", nullptr,
         [](const S& s) { return s.testsSchedulable; }, nullptr},
        {CMD(ID_BT_RIBB_TESTS_EXCLUDE), IDS_EXCLUDE, IDS_TIP_EXCLUDE_TESTS, "exclude", nullptr,
         [](const S& s) { return s.testsExcludable; }, nullptr},
        {CMD(ID_CHK_RIBB_TESTS_ALL), IDS_RIBBON_ALL_TESTS, IDS_TIP_ALL_TESTS, "all-tests", nullptr, nullptr,
         [](const S& s) { return All(s.testsFilters); }},
        {CMD(ID_CHK_RIBB_TESTS_PENDING), -1, IDS_TIP_PENDING_TESTS, "pending", nullptr, nullptr,
         TestsFilter(0)},
        {CMD(ID_CHK_RIBB_TESTS_ACQUIRED), -1, IDS_TIP_ACQUIRED_TESTS, "video", nullptr, nullptr,
         TestsFilter(1)},
        {CMD(ID_CHK_RIBB_TESTS_ANALYSED), -1, IDS_TIP_ANALYSED_TESTS, "analysed", nullptr, nullptr,
         TestsFilter(2)},
        {CMD(ID_CHK_RIBB_TESTS_EXCLUDED), -1, IDS_TIP_EXCLUDED_TESTS, "exclude", nullptr, nullptr,
         TestsFilter(3)},
        {CMD(ID_BT_RIBB_TESTS_EXPAND), IDS_EXPAND_ALL, -1, "add", nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLLAPSE_ALL), IDS_COLLAPSE_ALL, -1, "remove", nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLLAPSE_TESTS), IDS_COLLAPSE_TESTS, -1, "up", nullptr, testsGroupBy, nullptr},
        {CMD(ID_BT_RIBB_TESTS_GROUP_BY), IDS_GROUP_BY, -1, "group-by", nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_TESTS_COLUMNS), IDS_COLUMNS, IDS_TIP_CHOOSE_COLUMNS, "columns", nullptr, nullptr,
         nullptr},
        {CMD(ID_BT_RIBB_TESTS_EXPORT), IDS_EXPORT, IDS_TIP_EXPORT_LIST, "spreadsheet", nullptr, nullptr,
         nullptr},
        {CMD(ID_BT_RIBB_TESTS_ADD_USERFIELD), IDS_NEW, -1, "add", nullptr, available, nullptr},

        // Current test.
        {CMD(ID_BT_RIBB_TEST_EDIT), IDS_EDIT, -1, "edit", nullptr, testIdle, nullptr,
         On(&CTestCommands::EditCurrent)},
        {CMD(ID_BT_RIBB_ADJUST), IDS_RIBBON_ADJUST_ARENA, -1, "arena", nullptr,
         [](const S& s)
         {
             // The arena can be adjusted only before the analysis, whereas the detection settings
             // in the next row are refused just for an excluded test. A protocol without an arena
             // object has nothing to adjust.
             return s.hasCurrentTest && !s.Busy() && s.testStatus != TestStatus::Analysed &&
                    s.testStatus != TestStatus::Excluded && s.protocolHasArena;
         },
         nullptr, On(&CDetectionCommands::AdjustArena)},
        {CMD(ID_BT_RIBB_DETECT), IDS_RIBBON_DETECTION, -1, "detect", nullptr,
         [](const S& s) { return s.hasCurrentTest && !s.Busy() && s.testStatus != TestStatus::Excluded; },
         nullptr, On(&CDetectionCommands::Settings)},
        // Pressed again while scoring, it leaves the mode.
        {CMD(ID_BT_RIBB_BEHAVIOR), IDS_BEHAVIOURS, IDS_TIP_SCORE_BEHAVIOURS, "keyboard", nullptr,
         [](const S& s) { return s.hasCurrentTest && (!s.Busy() || s.editing) && s.protocolHasBehaviour; },
         nullptr},
        // Enabled while its own analysis runs (the test is not dated yet): pressing it then stops.
        {CMD(ID_BT_RIBB_ANALYSE), IDS_ANALYSE, -1, "play", nullptr,
         [](const S& s)
         {
             // A pending test is analysed live on its camera, which records its video meanwhile.
             const bool live = s.testStatus == TestStatus::Pending && s.testCameraOpen && !s.readOnly;
             // Busy() is left out on purpose, as it would turn the button off during its own
             // analysis; only scoring blocks it. An acquired test needs its video both available
             // and open in the engine. A pending one needs an open camera and a writable
             // experiment. An analysed or excluded test matches neither branch.
             return s.hasCurrentTest && !s.editing &&
                    ((s.testStatus == TestStatus::Acquired && s.testSourceAvailable && s.engineSourceOpen) ||
                     live);
         },
         nullptr, On(&CAnalysisCommands::Analyse)},
        {CMD(ID_BT_RIBB_STOP_ANALYSE), IDS_STOP_ANALYSIS, -1, "stop", nullptr,
         [](const S& s) { return s.analysing; }, nullptr, On(&CAnalysisCommands::Stop)},
        {CMD(ID_BT_RIBB_DEL_ANALYSE), IDS_DELETE_ANALYSIS, -1, "clean", nullptr,
         [](const S& s) { return testIdle(s) && s.testStatus == TestStatus::Analysed; }, nullptr,
         OnArea<CAnalysisCommands>([](CAnalysisCommands& c) { c.Delete(); })},
        {CMD(ID_BT_RIBB_STOP_REC), IDS_STOP_RECORDING, -1, "stop", nullptr, recordingUnderWay, nullptr,
         On(&CRecordingCommands::Stop)},
        {CMD(ID_BT_RIBB_SAVE_REC), -1, -1, "save", nullptr, recordingToKeep, nullptr,
         On(&CRecordingCommands::Keep)},
        {CMD(ID_BT_RIBB_CANCEL_REC), -1, -1, "close", nullptr, recordingToKeep, nullptr,
         On(&CRecordingCommands::Discard)},
        {CMD(ID_BT_RIBB_DEL_SRC), IDS_REMOVE_VIDEO, IDS_TIP_REMOVE_TEST_VIDEO, "delete", nullptr, testIdle,
         nullptr, On(&CTestCommands::RemoveSource)},
        {CMD(ID_BT_RIBB_TEST_ADD_LIST), IDS_CHOOSE_A_VIDEO, -1, "video", nullptr, testIdle, nullptr,
         OnArea<CVideoCommands>([](CVideoCommands& c) { c.SelectForCurrentTest(); })},
        {CMD(ID_BT_RIBB_TEST_SHOW_TRACKING), IDS_SHOW, -1, "track", nullptr, available,
         [](const S& s) { return s.showTracking; }, On(&CTestViewCommands::ToggleTracking)},
        {CMD(ID_BT_RIBB_TEST_SHOW_CURVES), IDS_SHOW, -1, "curves", nullptr, available,
         [](const S& s) { return s.showCurves; }, On(&CTestViewCommands::ToggleCurves)},
        {CMD(ID_BT_RIBB_TEST_EXPORT), IDS_SAVE_IMAGE, IDS_SAVE_AS_BITMAP, "image", nullptr, trackingExport,
         nullptr, On(&CTestViewCommands::ExportPicture)},
        {CMD(ID_BT_RIBB_TEST_EXPORT_VIDEO), IDS_VIDEO, IDS_TIP_EXPORT_TEST_VIDEO, "video", nullptr,
         trackingExport, nullptr, On(&CTestCommands::ExportVideo)},
        {CMD(ID_BT_RIBB_TEST_EXPORT_CURVES), IDS_SAVE_AS_BITMAP, -1, "image", nullptr,
         [](const S& s)
         { return s.showCurves && s.hasCurrentTest && s.testStatus == TestStatus::Analysed && !s.Busy(); },
         nullptr, On(&CTestViewCommands::ExportCurves)},
        {CMD(ID_BT_RIBB_ZOOM_OUT), -1, -1, "remove", nullptr, zoom, nullptr},
        {CMD(ID_BT_RIBB_ZOOM_IN), -1, -1, "add", nullptr, zoom, nullptr},
        {CMD(ID_CB_RIBB_ZOOM), -1, -1, nullptr, nullptr, zoom, nullptr},
        {CMD(ID_CHK_RIBB_TEST_SHOW_DISPLAY), IDS_DISPLAY_OPTIONS, IDS_TIP_SHOW_DISPLAY_PANE, "display",
         nullptr, nullptr, [](const S& s) { return s.displayPaneShown; }},
        {CMD(ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL), IDS_PANE_INFORMATION, IDS_TIP_SHOW_TEST_PANE, "information",
         nullptr, [](const S& s) { return s.page == 4; }, [](const S& s) { return s.showPaneTestInfo; }},

        // Results.
        {CMD(ID_CB_RIBB_REPORTS_PROTOCOL), -1, -1, nullptr, nullptr,
         [](const S& s) { return s.protocolCount > 0; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_PROTOCOL), IDS_EDIT, -1, "edit", nullptr,
         [](const S& s) { return s.resultsProtocolId >= 0 && s.available && !s.Busy(); }, nullptr},
        {CMD(ID_CB_RIBB_REPORTS_REPORT), -1, -1, nullptr, nullptr,
         [](const S& s) { return s.reportComboUsable; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_REPORT), IDS_NEW, -1, "new", nullptr, resultsProtocol, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COPY_REPORT), IDS_COPY, -1, "copy", nullptr, resultsReport, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_REPORT), IDS_EDIT, -1, "edit", nullptr, resultsReport, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_DELETE_REPORT), IDS_DELETE, -1, "delete", nullptr, resultsReport, nullptr},
        {CMD(ID_CB_RIBB_REPORTS_FILTER), -1, -1, nullptr, nullptr,
         [](const S& s) { return s.filterComboUsable; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_FILTER), IDS_NEW, -1, "new", nullptr, resultsProtocol, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COPY_FILTER), IDS_COPY, -1, "copy", nullptr, chosenFilter, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_FILTER), IDS_EDIT, -1, "edit", nullptr, chosenFilter, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_DELETE_FILTER), IDS_DELETE, -1, "delete", nullptr, chosenFilter, nullptr},
        {CMD(ID_CHK_RIBB_REPORTS_SHOW_GRID), IDS_SHOW, -1, "spreadsheet", nullptr, nullptr,
         [](const S& s) { return s.resultsMode == 0 || s.resultsMode == 1; }},
        {CMD(ID_CHK_RIBB_REPORTS_SHOW_CHART), IDS_SHOW, -1, "chart", nullptr,
         [](const S& s)
         { return !(s.reportResultType == 13 || (s.reportResultType >= 26 && s.reportResultType <= 28)); },
         chartModes},
        {CMD(ID_BT_RIBB_REPORTS_EXPORT_GRID), IDS_EXPORT, -1, "spreadsheet", nullptr,
         [](const S& s) { return s.canExportResults; }, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EXPAND), IDS_EXPAND_ALL, -1, "add", nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COLLAPSE_ALL), IDS_COLLAPSE_ALL, -1, "remove", nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_COLLAPSE_TESTS), IDS_COLLAPSE_TESTS, -1, "up", nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_GROUP_BY), IDS_GROUP_BY, -1, "group-by", nullptr, groupModes, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_SAVE_CHART), IDS_SAVE_AS_BITMAP, -1, "image", nullptr, chartModes, nullptr},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_CURVES), IDS_CHART_CURVES, -1, "chart-curves", nullptr, chartModes,
         ChartType(0)},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_BARS), IDS_CHART_BARS, -1, "chart-bars", nullptr, chartModes,
         ChartType(1)},
        {CMD(ID_CHK_RIBB_REPORTS_CHART_STACKED), IDS_CHART_STACKED, -1, "chart-stacked", nullptr, chartModes,
         ChartType(2)},
        {CMD(ID_BT_RIBB_REPORTS_SAVE_HEATMAP), IDS_SAVE_HEAT_MAP, -1, "heat-map", nullptr,
         [](const S& s) { return s.resultsMode == 3; }, nullptr},
        {CMD(ID_GAL_RIBB_FAVORITES), IDS_SELECT, -1, nullptr, nullptr, favourites, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_NEW_FAVORITE), IDS_NEW, -1, "favourite", nullptr, nullptr, nullptr},
        {CMD(ID_BT_RIBB_REPORTS_EDIT_FAVORITE), IDS_DELETE, -1, "delete", nullptr, favourites, nullptr},
    };
}

#undef CMD
} // namespace

const std::vector<tCommand>& CMainCommands::Commands()
{
    // Built at the first call and not changed afterwards, so the pointers that Find hands out stay
    // valid until the program ends.
    static const std::vector<tCommand> commands = MakeCommands();
    return commands;
}

const tCommand* CMainCommands::Find(int id)
{
    // A plain walk through the table, which is short enough for a search at each update event. An
    // unknown id gives null, which callers must test.
    for (const tCommand& r : Commands())
        if (r.id == id)
            return &r;
    return nullptr;
}

bool CMainCommands::RuleEnables(int id, const tCommandState& state)
{
    const tCommand* r = Find(id);
    // An unknown id is disabled, while a known row without a rule is enabled. What a row waits for
    // is ignored here: ID_FILE_BACKUP passes with an experiment open, yet IsEnabled reports it as
    // off.
    return r && (!r->enabled || r->enabled(state));
}

bool CMainCommands::RuleChecks(int id, const tCommandState& state)
{
    const tCommand* r = Find(id);
    // Both an unknown id and a row without a checking rule count as unchecked.
    return r && r->checked && r->checked(state);
}

std::vector<wxString> CMainCommands::CommandsNotYetAvailable()
{
    std::vector<wxString> lines;
    // Gives one line for each row that waits for something, in table order, for example
    // ID_FILE_BACKUP with its number in brackets, then "the experiment object".
    for (const tCommand& r : Commands())
        if (r.waitsFor)
            lines.push_back(wxString::Format("%s (%d): %s", r.name, r.id, r.waitsFor));
    return lines;
}

// The provider is moved into the member before the loop binds anything, so it is in place when the
// first event arrives.
CMainCommands::CMainCommands(wxFrame& frame, StateProvider state) : m_Frame(frame), m_State(std::move(state))
{
    for (const tCommand& r : Commands())
    {
        // Bound for each row, with or without a handler, because the table decides the look of
        // commands that are carried out elsewhere too.
        m_Frame.Bind(wxEVT_UPDATE_UI, &CMainCommands::OnUpdate, this, r.id);
        // Rows without a handler are not bound, so their menu events reach whoever else handles
        // them. Exit is the exception: its row has no handler because it acts on the frame, not on
        // an area, and OnCommand treats it apart.
        if (r.handler || r.id == ID_APP_EXIT)
            m_Frame.Bind(wxEVT_MENU, &CMainCommands::OnCommand, this, r.id);
    }
}

CMainCommands::~CMainCommands()
{
    // Must mirror the constructor: the same ids under the same condition, or the frame would keep
    // a binding to an object that is gone. The frame itself must still exist here.
    for (const tCommand& r : Commands())
    {
        m_Frame.Unbind(wxEVT_UPDATE_UI, &CMainCommands::OnUpdate, this, r.id);
        if (r.handler || r.id == ID_APP_EXIT)
            m_Frame.Unbind(wxEVT_MENU, &CMainCommands::OnCommand, this, r.id);
    }
}

bool CMainCommands::IsEnabled(int id) const
{
    // The snapshot is taken only for a known command that waits for nothing, as the tests before
    // it cut the expression short.
    const tCommand* r = Find(id);
    // A command whose target is missing stays off rather than doing nothing when pressed.
    return r && !r->waitsFor && RuleEnables(id, m_State());
}

bool CMainCommands::IsChecked(int id) const
{
    // What a row waits for plays no part, so a command can be shown as checked while it is
    // disabled.
    return RuleChecks(id, m_State());
}

void CMainCommands::OnUpdate(wxUpdateUIEvent& event)
{
    const tCommand* r = Find(event.GetId());
    if (!r)
    {
        // Leaves an id outside the table to other update handlers.
        event.Skip();
        return;
    }
    // One snapshot serves both rules, so the enabled and the checked state cannot disagree. It is
    // taken again for each update event, and these come often, so the provider has to stay quick
    // and change nothing.
    const tCommandState state = m_State();
    // The same condition as IsEnabled, worked out on the row already found to save a second search
    // and a second snapshot.
    event.Enable(!r->waitsFor && (!r->enabled || r->enabled(state)));
    // Check is called only for a row with a checking rule, so a plain item is not turned into one
    // with a check mark.
    if (r->checked)
        event.Check(r->checked(state));
}

void CMainCommands::OnCommand(wxCommandEvent& event)
{
    // Tested before the table lookup, because the row of Exit has no handler and would otherwise
    // end in the skip below.
    if (event.GetId() == ID_APP_EXIT)
    {
        OnExit();
        return;
    }
    // The enabling rule is not asked again here, so a method that depends on a condition tests it
    // itself, as CFileCommands::Rename does. The event is skipped when there is no row, no handler
    // or no area to run on.
    const tCommand* command = Find(event.GetId());
    if (!command || !command->handler || !command->handler(m_Areas))
        event.Skip();
}

// Close is called without force, which lets the frame's close handler veto it, for instance when
// the user cancels the question about saving.
void CMainCommands::OnExit()
{
    // As the window's own close box: the frame refuses while busy and asks about the experiment.
    if (!m_State().Busy())
        m_Frame.Close();
}

// The caller owns the result and must keep it as long as the commands are to work: destroying it
// removes the bindings. It has to go before the frame does.
std::unique_ptr<CMainCommands> BindMainCommands(CMainFrame& frame)
{
    // The provider below keeps this pointer and uses it at each update, long after this function
    // has returned.
    CMainFrame* f = &frame;
    // Reads everything afresh at each call and stores nothing between calls, so the commands
    // follow the application without being told of changes.
    auto state = [f]()
    {
        // Fields whose source is missing are left as they are, so tCommandState must give them
        // defaults that keep their commands off. The camera flag is even read before it is first
        // written, in the loop over the protocols.
        tCommandState s;
        const CAppState& app = f->GetAppState();
        s.available = app.IsExperimentAvailable();
        s.readOnly = app.IsExperimentReadOnly();
        // The experiment pointer can be null, so each use in this function tests it first.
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
            // The date is 0 until the recorded file is closed. That is what separates a recording
            // that can be stopped from one that waits to be kept or discarded.
            s.currentVideoRecorded = video.m_DateAcq != 0;
            // The status is a set of flags, so only the pending bit is looked at and other bits
            // may be set beside it.
            s.recordingPending = (video.m_Status & CVideoFile::kPendingRecording) != 0;
        }
        // Only these two pages are asked for an engine. On another page, or when the page has no
        // engine, the camera counts as closed and the recording commands stay off.
        if (s.page == 4 || s.page == 7)
            if (const CVideoEngine* engine = f->PageEngine(s.page))
                s.pageCameraOpen = engine->IsCameraOpened();
        s.videoCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->Videos().size()) : 0;
        // Either the child view or its videos page may be absent. The selection and item counts
        // then keep their defaults, which leaves edit, delete and export off.
        if (const CViewLstVideos* videos = f->GetChildView() ? f->GetChildView()->GetVideosPage() : nullptr)
        {
            s.selectedVideos = static_cast<int>(videos->GetList()->GetSelectedItems().size());
            s.videoListItems = static_cast<int>(videos->GetList()->GetItemCount());
        }
        // One protocol with a webcam is enough: the flag keeps its value once true, so no, yes, no
        // across three protocols ends as yes.
        if (app.m_pExperiment)
            for (const auto& p : app.m_pExperiment->Protocols())
                s.cameraProtocol = s.cameraProtocol || p->m_Zones.m_bWebcam;
        // Without an experiment this and the animal count are 0, and canAddTest relies on that.
        s.protocolCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->Protocols().size()) : 0;
        s.animalCount = app.m_pExperiment ? static_cast<int>(app.m_pExperiment->Animals().size()) : 0;
        // The page is fetched as a general window, so the cast gives null both when it does not
        // exist and when it is of another type. The selection then stays at its default.
        if (CChildView* view = f->GetChildView())
            if (auto* animals = dynamic_cast<CViewAnimals*>(view->GetPageWindow(CChildView::PAGE_ANIMALS)))
                s.selectedAnimals = animals->GetList()->GetSelectedCount();
        // Asks the frame what is visible now. The test pane flags further down come from the saved
        // settings instead, so a setting can be on while its pane is not on screen.
        s.workspaceShown = f->IsPaneVisible(f->GetWorkspacePane());
        s.displayPaneShown = f->IsPaneVisible(f->GetDisplayPane());
        s.showPaneTestInfo = AppCore().m_Settings.ShowPaneTestInfo;
        if (const CExperiment* experiment = app.m_pExperiment)
        {
            // The display options are compared with 0, so a non-zero value of either counts as
            // shown.
            s.showTracking = experiment->m_DisplayOptions.m_bShowTracking != 0;
            s.showCurves = experiment->m_DisplayOptions.m_bShowCurves != 0;
        }
        // The experiment's current test record is read only when there is a current test;
        // otherwise the status and the source flags keep their defaults.
        if (const CExperiment* experiment = app.m_pExperiment; experiment && s.hasCurrentTest)
        {
            const CTestRecord& test = experiment->m_CurrentTest;
            s.testStatus = test.GetStatus(*experiment, true);
            s.testSourceAvailable = test.IsSourceAvailable(*experiment);
            // The engine belongs to the view of the current test and may be null, in which case
            // neither a file nor a camera counts as open.
            const CVideoEngine* engine = experiment->CurrentTest().View().m_pEngine;
            // Kept apart from the camera flag below because the analysis rule needs to know which
            // it has: an acquired test wants an open source, a pending one an open camera.
            s.engineSourceOpen = engine && engine->IsOpened();
            s.testCameraOpen = engine && engine->IsCameraOpened();
            // The lookup can fail, so the two flags below test the pointer; a test without a found
            // protocol offers neither arena nor behaviours.
            const CProtocol* protocol = experiment->FindProtocol(test.m_IdProtocol);
            s.protocolHasArena = protocol && protocol->m_Zones.FindArenaObject() != nullptr;
            s.protocolHasBehaviour = protocol && !protocol->m_Behaviors.m_Items.empty();
        }
        s.showPaneDisplayTest = AppCore().m_Settings.ShowPaneDisplayTest;
        // The results and tests rules read fields that this function does not set itself, such as
        // resultsMode and selectedTests, so they depend on these two calls. Both receive the
        // snapshot with the fields above already filled in.
        FillResultsCommandState(*f, s);
        FillTestsCommandState(*f, s);
        return s;
    };
    // The constructor binds at once, so the commands are live when this returns.
    return std::make_unique<CMainCommands>(frame, state);
}
