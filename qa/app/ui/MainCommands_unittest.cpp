/*
 * Tests the rules that enable and check the main frame's commands, and the handlers that apply
 * them to a window. The rule tests fill a tCommandState by hand and ask RuleEnables or RuleChecks,
 * which need no window. The event tests put a CMainCommands on a frame and send it wx events; it
 * gets the state from a callback, and its handlers last only as long as the object, so it is
 * destroyed before the frame.
 */
#include "LangIds.h"
#include "app/ui/MainCommands.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <wx/frame.h>

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

namespace
{
// The default state stands for a program with no experiment open.
tCommandState NoExperiment()
{
    return tCommandState{};
}
// An idle experiment with an acquired test whose video is open. Tests start from it and change
// only the fields they are about, so a new condition in a rule may need its field set here.
tCommandState WithExperiment()
{
    tCommandState s;
    s.available = true;
    s.protocolCount = 1;
    s.animalCount = 1;
    s.videoCount = 2;
    s.hasCurrentTest = true;
    s.hasCurrentVideo = true;
    s.testStatus = TestStatus::Acquired;
    s.testSourceAvailable = true;
    s.engineSourceOpen = true;
    s.showTracking = true;
    s.page = 4;
    return s;
}
// Differs from WithExperiment only in analysing, so any change in a command's answer comes from
// the running analysis.
tCommandState Busy()
{
    tCommandState s = WithExperiment();
    s.analysing = true;
    return s;
}

// A frame that counts close requests and keeps itself open.
class CloseCounter : public wxFrame
{
public:
    CloseCounter() : wxFrame(nullptr, wxID_ANY, "commands")
    {
        // The handler does not skip the event, so the default wx handler, which would destroy the
        // frame, is not reached and the frame can be sent further commands.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) { ++m_nCloses, e.Veto(); });
    }
    int m_nCloses = 0;
};
} // namespace

TEST(MainCommands, EnablingRulesByState)
{
    struct Case
    {
        int id;
        // The expected answer in the states of NoExperiment, WithExperiment and Busy, in that
        // order.
        bool none, experiment, busy;
    };
    const Case cases[] = {
        {ID_BT_RIBB_FILE_SAVE, false, true, true},
        {ID_FILE_CLOSE_EXPERIMENT, false, true, false},
        {ID_APP_EXIT, true, true, false},
        {ID_BT_RIBB_EXP_RENAME, false, true, false},
        {ID_BT_RIBB_EXP_ADD_ANIMAL, false, true, false},
        {ID_BT_RIBB_EXP_ADD_TEST, false, true, false},
        {ID_BT_RIBB_ADD_VIDEO, true, true, false},
        {ID_BT_RIBB_VIDEO_NEXT, false, true, false},
        {ID_BT_RIBB_TEST_EDIT, false, true, false},
        // Stays on during an analysis so that pressing it stops the run.
        {ID_BT_RIBB_ANALYSE, false, true, true},
        {ID_BT_RIBB_TEST_EXPORT, false, true, false},
        {ID_CB_RIBB_ZOOM, false, true, true},
        {ID_BT_RIBB_STOP_REC, false, false, false},
        {ID_CHK_RIBB_TEST_SHOW_INFOS_PANEL, false, true, true},
        // The settings' smoothing measures the tests again: nothing may run meanwhile.
        {ID_BT_RIBB_EXP_OPT, false, true, false},
        // Leaving the working copy saves the experiment.
        {ID_BT_RIBB_OPTIONS, true, true, false},
        {ID_OPTIONS, true, true, false},
        {ID_RESET_WINDOW_LAYOUT, true, true, true},
        {ID_APP_ABOUT, true, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CMainCommands::RuleEnables(c.id, NoExperiment()), c.none) << c.id;
        EXPECT_EQ(CMainCommands::RuleEnables(c.id, WithExperiment()), c.experiment) << c.id;
        EXPECT_EQ(CMainCommands::RuleEnables(c.id, Busy()), c.busy) << c.id;
    }
}

// One state is carried through the whole test and changed step by step, so the order of the blocks
// matters.
TEST(MainCommands, RulesOfTheRecordingAndResultsStates)
{
    tCommandState s = WithExperiment();
    s.recording = true;
    EXPECT_TRUE(CMainCommands::RuleEnables(ID_BT_RIBB_STOP_REC, s));
    // Once the written file is closed the video is dated: stopping again makes no sense.
    s.currentVideoRecorded = true;
    EXPECT_FALSE(CMainCommands::RuleEnables(ID_BT_RIBB_STOP_REC, s));
    EXPECT_FALSE(CMainCommands::RuleEnables(ID_BT_RIBB_RECORD_NOW, s));

    struct Mode
    {
        int mode;
        bool gridChecked, chartChecked, groups, chartTypes, heatmap;
    };
    // In mode 1 both the grid and the chart are checked, and grouping and chart types are on. In
    // mode 3 neither is checked and saving the heatmap comes on.
    const Mode modes[] = {{0, true, false, true, false, false},
                          {1, true, true, true, true, false},
                          {2, false, true, false, true, false},
                          {3, false, false, true, false, true}};
    for (const Mode& m : modes)
    {
        s.resultsMode = m.mode;
        EXPECT_EQ(CMainCommands::RuleChecks(ID_CHK_RIBB_REPORTS_SHOW_GRID, s), m.gridChecked) << m.mode;
        EXPECT_EQ(CMainCommands::RuleChecks(ID_CHK_RIBB_REPORTS_SHOW_CHART, s), m.chartChecked) << m.mode;
        EXPECT_EQ(CMainCommands::RuleEnables(ID_BT_RIBB_REPORTS_GROUP_BY, s), m.groups) << m.mode;
        EXPECT_EQ(CMainCommands::RuleEnables(ID_CHK_RIBB_REPORTS_CHART_BARS, s), m.chartTypes) << m.mode;
        EXPECT_EQ(CMainCommands::RuleEnables(ID_BT_RIBB_REPORTS_SAVE_HEATMAP, s), m.heatmap) << m.mode;
    }
    // For these result types the chart command must be off. The mode is still 3, as the loop above
    // left it.
    for (int type : {13, 26, 28})
    {
        s.reportResultType = type;
        EXPECT_FALSE(CMainCommands::RuleEnables(ID_CHK_RIBB_REPORTS_SHOW_CHART, s)) << type;
    }
    // The two sets of test filters are apart.
    s.workspaceShown = true;
    s.testsFilters[1] = false;
    EXPECT_TRUE(CMainCommands::RuleChecks(ID_CHK_RIBB_WORKSPACE_ALL_TESTS, s));
    EXPECT_FALSE(CMainCommands::RuleChecks(ID_CHK_RIBB_TESTS_ALL, s));
    // With the workspace hidden its box reads unchecked, although its own filter has not been
    // changed.
    s.workspaceShown = false;
    EXPECT_FALSE(CMainCommands::RuleChecks(ID_CHK_RIBB_WORKSPACE_ALL_TESTS, s));
}

TEST(MainCommands, UpdateHandlersKeepCommandsWithoutTargetOff)
{
    struct Case
    {
        int id;
        bool none, experiment, busy;
    };
    // What the frame shows: only the commands whose code exists can come on.
    const Case cases[] = {
        {ID_APP_EXIT, true, true, false},
        {ID_BT_RIBB_FILE_OPEN, true, true, false},
        {ID_BT_RIBB_FILE_SAVE, false, true, true},
        {ID_BT_RIBB_EXP_RENAME, false, true, false},
        {ID_BT_RIBB_FILE_CHECK, false, true, false},
        {ID_BT_RIBB_TEST_EDIT, false, true, false},
        {ID_BT_RIBB_FILE_IMPORT, false, true, false},
        {ID_BT_RIBB_EXP_OPT, false, true, false},
    };
    // The callback captures this variable by reference, so assigning to it is enough to change
    // what the next event sees.
    tCommandState state;
    auto* frame = new CloseCounter();
    {
        CMainCommands commands(*frame, [&] { return state; });
        for (const Case& c : cases)
        {
            const bool expected[] = {c.none, c.experiment, c.busy};
            const tCommandState states[] = {NoExperiment(), WithExperiment(), Busy()};
            for (int k = 0; k < 3; ++k)
            {
                state = states[k];
                wxUpdateUIEvent event(c.id);
                event.SetEventObject(frame);
                // A true result means that some handler took the event.
                ASSERT_TRUE(frame->ProcessWindowEvent(event)) << c.id;
                // Shows that the handler really set the enabled state. Without this, a default of
                // false would pass for a rule that says off.
                EXPECT_TRUE(event.GetSetEnabled());
                EXPECT_EQ(event.GetEnabled(), expected[k]) << c.id << " state " << k;
                EXPECT_EQ(commands.IsEnabled(c.id), expected[k]) << c.id << " state " << k;
            }
        }
        // Exit closes the window through its close handler, unless busy.
        state = NoExperiment();
        wxCommandEvent exit(wxEVT_MENU, ID_APP_EXIT);
        frame->ProcessWindowEvent(exit);
        EXPECT_EQ(frame->m_nCloses, 1);
        state = Busy();
        // The same event is sent again while busy and the count stays at 1: the handler itself
        // refuses a disabled command, whatever the menu or ribbon shows.
        frame->ProcessWindowEvent(exit);
        EXPECT_EQ(frame->m_nCloses, 1);
    }
    // Unbound with the command map: the frame no longer answers.
    wxUpdateUIEvent after(ID_APP_EXIT);
    // The command map ended with the block above, and it must have taken its handlers with it,
    // since they would refer to a destroyed object.
    EXPECT_FALSE(frame->ProcessWindowEvent(after));
    testlib::DestroyNow(frame);
}

TEST(MainCommands, RecordingCommandsNeedACameraAndFollowTheRecording)
{
    struct Case
    {
        const char* name;
        // Changes a fresh WithExperiment state into the one the case is named after.
        std::function<void(tCommandState&)> set;
        // The expected answers for the three groups of commands below. At most one group is on in
        // any case.
        bool record, stop, keep;
    };
    const Case cases[] = {
        {"no camera", [](tCommandState&) {}, false, false, false},
        {"a camera", [](tCommandState& s) { s.pageCameraOpen = true; }, true, false, false},
        {"a camera, read-only",
         [](tCommandState& s)
         {
             s.pageCameraOpen = true;
             s.readOnly = true;
         },
         false, false, false},
        {"recording",
         [](tCommandState& s)
         {
             s.pageCameraOpen = true;
             s.recording = true;
         },
         false, true, false},
        {"finished, to keep",
         [](tCommandState& s)
         {
             s.pageCameraOpen = true;
             s.recording = true;
             // The recording flag is still set here. It is the recorded video that turns stopping
             // off, and the pending recording that turns saving and cancelling on.
             s.currentVideoRecorded = true;
             s.recordingPending = true;
         },
         false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tCommandState s = WithExperiment();
        s.hasCurrentTest = true;
        c.set(s);
        // The commands of a group must answer alike, so a rule changed for one has to be changed
        // for the others.
        for (const int id : {ID_BT_RIBB_RECORD_NOW, ID_BT_RIBB_RECORD_PROT, ID_BT_RIBB_RECORD_VIDEO,
                             ID_BT_RIBB_REC_VIDEO_PROT})
            EXPECT_EQ(c.record, CMainCommands::RuleEnables(id, s)) << id;
        for (const int id : {ID_BT_RIBB_STOP_REC, ID_BT_RIBB_STOP_REC_VIDEO})
            EXPECT_EQ(c.stop, CMainCommands::RuleEnables(id, s)) << id;
        for (const int id : {ID_BT_RIBB_SAVE_REC, ID_BT_RIBB_CANCEL_REC, ID_BT_RIBB_SAVE_REC_VIDEO,
                             ID_BT_RIBB_CANCEL_REC_VIDEO})
            EXPECT_EQ(c.keep, CMainCommands::RuleEnables(id, s)) << id;
    }
}

TEST(MainCommands, AnalyseNeedsAnOpenVideoOrTheCameraOfAPendingTest)
{
    struct Case
    {
        const char* name;
        TestStatus status;
        bool sourceAvailable, sourceOpen, cameraOpen, readOnly;
        bool enabled;
    };
    // The fourth and the last case differ only in the status: with the same open camera a pending
    // test can be analysed and an analysed one cannot. The fourth and fifth differ only in being
    // read-only.
    const Case cases[] = {
        {"acquired, its video open", TestStatus::Acquired, true, true, false, false, true},
        {"acquired, its video missing", TestStatus::Acquired, false, false, false, false, false},
        {"pending, no camera", TestStatus::Pending, false, false, false, false, false},
        // Analysed live: the camera's video is recorded with the track.
        {"pending, its camera open", TestStatus::Pending, true, true, true, false, true},
        {"pending, its camera open, read-only", TestStatus::Pending, true, true, true, true, false},
        {"analysed, its camera open", TestStatus::Analysed, true, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tCommandState s = WithExperiment();
        s.hasCurrentTest = true;
        s.testStatus = c.status;
        s.testSourceAvailable = c.sourceAvailable;
        s.engineSourceOpen = c.sourceOpen;
        s.testCameraOpen = c.cameraOpen;
        s.readOnly = c.readOnly;
        EXPECT_EQ(c.enabled, CMainCommands::RuleEnables(ID_BT_RIBB_ANALYSE, s));
    }
}

TEST(MainCommands, EveryCommandWithoutTargetIsListed)
{
    const auto lines = CMainCommands::CommandsNotYetAvailable();
    for (const tCommand& r : CMainCommands::Commands())
    {
        // The name is matched together with the space and bracket after it, so a name that is
        // merely the beginning of another does not count as listed.
        const bool listed =
            std::any_of(lines.begin(), lines.end(),
                        [&](const wxString& l) { return l.StartsWith(wxString(r.name) + " ("); });
        // Checked both ways: a waiting command must be listed, and one that waits for nothing must
        // not be.
        EXPECT_EQ(listed, r.waitsFor != nullptr) << r.name;
    }
    // One rule per command.
    for (const tCommand& r : CMainCommands::Commands())
        EXPECT_EQ(CMainCommands::Find(r.id), &r) << r.name;
}

// A frame without the command classes (a window test's) still reaches its own handlers; Exit stays
// the map's own.
TEST(MainCommands, ACommandWhoseAreaIsAbsentGoesOnToTheFramesOtherHandlers)
{
    auto* frame = new CloseCounter();
    std::vector<int> reached;
    // The frame's own handlers are bound before the command map is made. wx tries the latest
    // binding first, so the map sees each event first and has to pass it on.
    for (const tCommand& c : CMainCommands::Commands())
        if (c.handler)
            frame->Bind(
                wxEVT_MENU, [&reached](wxCommandEvent& e) { reached.push_back(e.GetId()); }, c.id);
    {
        CMainCommands commands(*frame, [] { return tCommandState{}; });
        // An empty set of areas leaves the table's handlers with no object to call.
        commands.SetAreas(tCommandAreas{});
        std::vector<int> sent;
        for (const tCommand& c : CMainCommands::Commands())
            if (c.handler)
            {
                sent.push_back(c.id);
                wxCommandEvent event(wxEVT_MENU, c.id);
                frame->ProcessWindowEvent(event);
            }
        // Without this check an empty table would make the comparison below pass with nothing
        // tested.
        EXPECT_FALSE(sent.empty());
        // The lists must match in order and length, so an event that is lost or delivered twice
        // fails the test.
        EXPECT_EQ(reached, sent);
        wxCommandEvent exit(wxEVT_MENU, ID_APP_EXIT);
        frame->ProcessWindowEvent(exit);
        // Exit still works with no areas set: the map closes the frame itself, and CloseCounter
        // counts the request.
        EXPECT_EQ(frame->m_nCloses, 1);
    }
    // The frame is destroyed after the map and while the reached list, which its handlers refer
    // to, still exists.
    testlib::DestroyNow(frame);
}
