/*
 * Checks the HTML built for a test's analysis and information panels, and the pane that shows both
 * in a real frame, against a temporary experiment file. SetUp fills that file by SQL and opens it.
 * Each case then selects a current test, fills a context or a set of hooks, and looks at the text,
 * links, buttons or visible groups that result. The builders and the pane work on the current test
 * of the one shared experiment, so a test has to be selected before its panel is built or rebuilt.
 */
#include "app/ui/PaneTest.h"
#include "app/ui/TestPanels.h"
#include "detect/ui/ViewDetection.h"

#include "../../controls/Screenshot.h"
#include "LangIds.h"
#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace
{

// Test 4 acquired on an existing file, 5 pending without video, 6 analysed with no sample, 7
// pending of a protocol with two behaviours and a title that holds markup.
class TestPanelsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wxString language;
        // Just the exact value 1036 switches the language; an absent variable or another value
        // gives 1033, the language in which the literal texts below are written.
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        const wxString path = wxString::FromUTF8((m_file.Dir().Path() / "open field.avi").string());
        // The temporary wxFile closes at the end of this statement, so the file is already on disk
        // and released when the row naming it is inserted.
        wxFile(path, wxFile::write).Write("a stand-in: only its presence counts here");
        const wxString video = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'open field', '%s', 1700000000, 9000, 360000, 640, 480)",
            path);
        wxString error;
        // The columns make the states: tests 4 and 6 have source 5, the id of the video row, and
        // of the two only 6 has a nonzero DateAnalyse; tests 5 and 7 have source -1. An ASSERT
        // that fails in SetUp makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, Width, Height) values (1, 'Open <b>field</b>', 640, 480)",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '93;20;523;450')",
             "insert into Tests(Id, Title, IdProtocol, Source, DateAnalyse) values (4, 'Mouse 4', 1, 5, 0), "
             "(5, 'Mouse 5', 1, -1, 0), (6, 'Mouse 6', 1, 5, 1700000000), (7, 'Mouse <7>', 1, -1, 0)",
             "insert into TestsPoints(Id) values (4), (5), (6), (7)", video.utf8_str()},
            &error))
            << error;
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
    }
    void TearDown() override
    {
        // A test that stops on an ASSERT while it holds the document read-only never reaches its
        // own reset, so the flag is cleared here as well.
        m_experiment.Document().SetReadOnlyFlag(false);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        // The language is held in the global AppCore, so it would otherwise carry over into the
        // tests that run next in this process.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
    // Selects the test, then builds its panel from the given state. The exclusion is written on
    // every call, so an excluded case leaves nothing behind for the next one. For example Panel(5,
    // false, false, true) is the pending test with no analysis, no open file and a camera.
    tTestPanelHtml Panel(int test, bool analysing = false, bool fileOpen = true, bool camera = false,
                         bool excluded = false)
    {
        m_experiment.SetCurrentTest(test);
        m_experiment.m_CurrentTest.m_bExcluded = excluded;
        tTestPanelContext c;
        c.m_pExperiment = &m_experiment;
        c.m_bAnalysing = analysing;
        c.m_bVideoFileOpen = fileOpen;
        c.m_bCameraOpen = camera;
        // These three link options are on for every call, so a link missing from a result was left
        // out because of the test or the other arguments, not because it was switched off here.
        c.m_links.m_bSelectVideo = true;
        c.m_links.m_bAddVideoFile = true;
        c.m_links.m_bRecording = true;
        return BuildTestPanelHtml(c);
    }

    // Members are destroyed in reverse order: the experiment goes first, then the file it was
    // opened on, and the recorder of message boxes last.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"panels.mvdb"};
    CExperiment m_experiment;
};

TEST_F(TestPanelsTest, PanelCasesLinksAndRibbonButtons)
{
    using Case = eTestPanelCase;
    // One expected panel. The panel is built while the table is being initialised, so all of them
    // exist before the first check, and the shared current test is by then the one of the last
    // row.
    struct Row
    {
        const char* name;
        tTestPanelHtml built;
        Case expected;
        std::vector<wxString> present;
        std::vector<wxString> absent;
        // Compared as a whole vector, so the order of the ids counts as well as their presence,
        // and an empty list requires that no button be offered.
        std::vector<int> buttons;
    };
    // Several rows differ from a neighbour by one argument. Closing the file takes link 3 away
    // from the acquired test but keeps its two buttons. Exclusion turns test 4 into the Excluded
    // case, while test 6, already analysed, stays Analysed and loses link 5 and its button.
    const std::vector<Row> rows = {
        {"acquired, file open",
         Panel(4),
         Case::Acquired,
         {"<b>Not yet analysed.</b>", "<a msg=\"3\"><bmp idres=361>"},
         {"msg=\"4\""},
         {ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE}},
        {"acquired, file not open",
         Panel(4, false, false),
         Case::Acquired,
         {"<b>Not yet analysed.</b>"},
         {"msg=\"3\""},
         {ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE}},
        {"analysing, waiting for the start",
         Panel(4, true),
         Case::Analysing,
         {"<b>Analysis in progress.</b><br><br>The analysis is waiting", "<a msg=\"4\"><bmp idres=362>"},
         {"msg=\"3\""},
         {ID_BT_RIBB_STOP_ANALYSE}},
        {"pending without camera",
         Panel(5),
         Case::Pending,
         {"This test has no video yet", "<a msg=\"15\">", "<a msg=\"16\">"},
         {"msg=\"8\"", "msg=\"9\"", "msg=\"3\""},
         {ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO}},
        {"pending with a camera",
         Panel(5, false, false, true),
         Case::Pending,
         {"to analyse live", "Click one of the following buttons", "<a msg=\"9\">", "<a msg=\"15\">",
          "<a msg=\"16\">", "<a msg=\"8\">"},
         {},
         {ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO, ID_BT_RIBB_RECORD_PROT, ID_BT_RIBB_RECORD_NOW,
          ID_BT_RIBB_ANALYSE}},
        {"analysed, nothing detected",
         Panel(6),
         Case::Analysed,
         {"<b>Animal not detected.</b>  <a msg=\"5\""},
         {"Duration"},
         {ID_BT_RIBB_DEL_ANALYSE}},
        {"analysed and excluded",
         Panel(6, false, true, false, true),
         Case::Analysed,
         {"<b>Animal not detected.</b>"},
         {"msg=\"5\""},
         {}},
        {"excluded before analysis", Panel(4, false, true, false, true), Case::Excluded, {}, {"<b>"}, {}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.expected, r.built.m_case);
        for (const wxString& text : r.present)
            EXPECT_TRUE(r.built.m_html.Contains(text)) << text << "\nin " << r.built.m_html;
        for (const wxString& text : r.absent)
            EXPECT_FALSE(r.built.m_html.Contains(text)) << text << "\nin " << r.built.m_html;
        EXPECT_EQ(r.buttons, r.built.m_stateButtons);
        // No row has tracked points, so the lower part stays off throughout; the next test adds a
        // track and expects it on.
        EXPECT_FALSE(r.built.m_bLowerPart);
    }
    // The order of case 6 with a camera: 372, link 9, links 15 and 16, then link 8.
    const wxString camera = Panel(5, false, false, true).m_html;
    // Find returns -1 for a missing text, which would also satisfy a less-than. The table's camera
    // row has already required all four links, so these two lines test the order alone.
    EXPECT_LT(camera.Find("msg=\"9\""), camera.Find("msg=\"15\""));
    EXPECT_LT(camera.Find("msg=\"16\""), camera.Find("msg=\"8\""));
}

TEST_F(TestPanelsTest, AnalysedTestWithItsSummaryDistanceAndSpeeds)
{
    m_experiment.SetCurrentTest(6);
    CTestRecord& test = m_experiment.m_CurrentTest;
    // The limits match the track added below: frames 0 to 249 at 40 ms each, so the last one is at
    // 249 * 40 = 9960 ms. The expected text gives 250 frames and 10 sec.
    test.m_InfosAnalyse.m_first = {0, 0, 0, -1};
    test.m_InfosAnalyse.m_last = {249, 9960, 0, -1};
    // A stamp that differs from that of the detection parameters is what should bring up the
    // warning expected at the start of the panel.
    test.m_InfosAnalyse.m_nStamp = test.m_ParamsDetection.m_nStamp + 1;
    // A straight run to the right, one pixel every 40 ms from x = 100 to x = 349 at constant
    // height, so that both the distance and the speed have something to show.
    for (int f = 0; f < 250; ++f)
    {
        tMyPoint p;
        p.NumFrame = f;
        p.MilliSec = f * 40;
        p.ImgX = 100 + f;
        p.ImgY = 100;
        test.m_Track.AddPoint(p, false);
    }
    // The path is recalculated once all the points are in and before the panel that shows distance
    // and speeds is built.
    test.m_Track.RecalcPath(0);
    tTestPanelContext c;
    c.m_pExperiment = &m_experiment;
    const tTestPanelHtml built = BuildTestPanelHtml(c);
    EXPECT_TRUE(built.m_bLowerPart);
    EXPECT_TRUE(built.m_html.StartsWith("<bmp idres=[357]> The detection parameters are different"))
        << built.m_html;
    EXPECT_TRUE(built.m_html.Contains("<b>Duration :</b> 10 sec, 250 frame(s)  <a msg=\"5\""))
        << built.m_html;
    EXPECT_TRUE(built.m_html.Contains("<br><br><b>Total distance :</b> ")) << built.m_html;
    EXPECT_TRUE(built.m_html.Contains("<br><br><b>Speed :</b> Average : ")) << built.m_html;
}

TEST_F(TestPanelsTest, InformationNamesTheTestProtocolArenaVideoAndMode)
{
    tTestInfosContext c;
    c.m_pExperiment = &m_experiment;
    m_experiment.SetCurrentTest(7);
    const wxString pending = BuildTestInfosHtml(c);
    // Each opening bracket in a user's text is doubled so that it is shown and not read as markup:
    // "Mouse <7>" becomes "Mouse <<7>". The closing bracket stays single.
    EXPECT_TRUE(pending.StartsWith("<b><font size=14pt>Mouse <<7>")) << pending;
    EXPECT_TRUE(pending.Contains(": Open <<b>field<</b>")) << pending;
    EXPECT_TRUE(pending.Contains(": Pending")) << pending;
    EXPECT_FALSE(pending.Contains("msg=\"6\"")) << "no video to remove";

    m_experiment.SetCurrentTest(4);
    const wxString acquired = BuildTestInfosHtml(c);
    EXPECT_TRUE(acquired.Contains(": Acquired")) << acquired;
    EXPECT_TRUE(acquired.Contains("<a msg=\"6\"")) << "the video may be removed before the analysis";
    // From the video row: 360000 ms is 360 seconds, hence 6 min 00 sec.
    EXPECT_TRUE(acquired.Contains("Duration : 6 min 00 sec , 9000 frame(s)")) << acquired;
    c.m_bBusy = true;
    EXPECT_FALSE(BuildTestInfosHtml(c).Contains("<a msg=\"6\"")) << "never while busy";
}

// The pane in a frame: both groups, a link refused while read-only, screenshots.
TEST_F(TestPanelsTest, PaneShowsBothGroupsAndRefusesLinksWhenReadOnly)
{
    CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(360, 640));
    int started = 0;
    tTestPaneHooks hooks;
    // The hook holds a reference to a local counter, so the frame and its pane have to be
    // destroyed before the test returns.
    hooks.m_startAnalysis = [&] { ++started; };
    auto* pane = new CPaneTest(frame, &m_experiment, hooks);
    frame->Show();
    pane->SetSize(frame->GetClientSize());
    m_experiment.SetCurrentTest(4);
    pane->Rebuild();
    // The condition never holds, so this pumps events for the whole 100 ms, which gives the window
    // time to lay itself out before positions are compared and the screenshot is taken.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(pane->GetInfos()->GetHtml()->GetLabel().Contains("Mouse 4"));
    EXPECT_TRUE(pane->GetAnalyse()->GetHtml()->GetLabel().Contains("Not yet analysed"))
        << "without an open file, no start link";
    EXPECT_GT(pane->GetAnalyse()->GetPosition().y, pane->GetInfos()->GetPosition().y);
    SaveScreenshot(frame, "test-pane-acquired");

    // The link is posted as a message, so nothing has happened when this call returns; the hook
    // runs while the next line pumps events.
    platform::PostAppMessage(pane->GetAnalyse(), WM_APP + 7, kTestLinkStartAnalysis);
    ASSERT_TRUE(testlib::PumpUntil([&] { return started == 1; }));

    m_experiment.Document().SetReadOnlyFlag(true);
    m_ui.Clear();
    // Called directly this time, so the refusal and its message box can be checked at once without
    // pumping.
    pane->GetAnalyse()->OnLink(kTestLinkStartAnalysis);
    EXPECT_EQ(1, started);
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), m_ui.Boxes()[0].text);
    m_experiment.Document().SetReadOnlyFlag(false);

    pane->CollapseGroup(CPaneTest::GROUP_INFOS, true);
    EXPECT_FALSE(pane->GetInfos()->IsShown());
    pane->CollapseGroup(CPaneTest::GROUP_INFOS, false);
    EXPECT_TRUE(pane->GetInfos()->IsShown());

    m_experiment.SetCurrentTest(5);
    pane->Rebuild();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    SaveScreenshot(frame, "test-pane-pending");
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
}

TEST_F(TestPanelsTest, TheWaitForTheStartLeavesThePanelOnceTrackingHasStarted)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(360, 640));
    // The hook hands out the address of this local engine, so it must outlive the pane, which
    // DestroyNow removes at the end.
    CVideoEngine engine;
    bool analysing = true;
    tTestPaneHooks hooks;
    // The waiting text can leave in two ways: the engine's run reports tracking, or this hook
    // turns false. The test changes one at a time and calls no Rebuild in between, so the pane has
    // to notice the change by itself while events are pumped.
    hooks.m_isAnalysing = [&] { return analysing; };
    hooks.m_engine = [&] { return &engine; };
    auto* pane = new CPaneTest(frame, &m_experiment, hooks);
    frame->Show();
    m_experiment.SetCurrentTest(4);
    // Built at the start of the analysis, before its thread has met the flow's start.
    pane->Rebuild();
    const auto text = [pane] { return pane->GetAnalyse()->GetHtml()->GetLabel(); };
    const wxString waiting = LangString(IDS_HTML_WAITING_FOR_START);
    EXPECT_TRUE(text().Contains(waiting));
    // Rules out a text that goes away merely because time passes: after 400 ms with nothing
    // changed it must still be there.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_TRUE(text().Contains(waiting)) << "nothing has started yet";

    engine.Run().SetTracking(true);
    EXPECT_TRUE(testlib::PumpUntil([&] { return !text().Contains(waiting); }, std::chrono::seconds(2)));
    EXPECT_TRUE(text().Contains(LangString(IDS_ANALYSIS_IN_PROGRESS_HTML)));

    // An analysis that ends before its start also leaves the text.
    engine.Run().SetTracking(false);
    // Brings the waiting text back. The ASSERT that follows matters, because without the text in
    // place the last wait would succeed immediately and prove nothing.
    pane->Rebuild();
    ASSERT_TRUE(text().Contains(waiting));
    analysing = false;
    EXPECT_TRUE(testlib::PumpUntil([&] { return !text().Contains(waiting); }, std::chrono::seconds(2)));
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
}

TEST_F(TestPanelsTest, DetectionSettingsTakeThePlaceOfTheAnalysisPanelUntilLeft)
{
    CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(420, 760));
    std::vector<int> editing;
    tTestPaneHooks hooks;
    // The detection view gets its experiment through the hooks, separately from the pointer given
    // to the pane's constructor.
    hooks.m_detection.m_pExperiment = &m_experiment;
    hooks.m_setEditState = [&](int state) { editing.push_back(state); };
    auto* pane = new CPaneTest(frame, &m_experiment, hooks);
    frame->Show();
    pane->SetSize(frame->GetClientSize());
    // No current test: nothing to set.
    pane->ShowDetectionSettings(true);
    EXPECT_FALSE(pane->IsDetectionShown());
    m_experiment.SetCurrentTest(4);
    pane->ShowDetectionSettings(true);
    ASSERT_TRUE(pane->IsDetectionShown());
    EXPECT_FALSE(pane->GetAnalyse()->IsShown());
    EXPECT_TRUE(m_experiment.m_CurrentTest.GetBackup(true).m_bPresent);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    SaveScreenshot(frame, "test-pane-detection");
    // Unchanged: Cancel leaves without a question.
    m_ui.Clear();
    EXPECT_TRUE(pane->GetDetectionView()->CheckUnsavedChanges(true));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_FALSE(pane->IsDetectionShown());
    EXPECT_TRUE(pane->GetAnalyse()->IsShown());
    // The whole sequence is compared: 1 on entering, 0 on leaving, and nothing from the first
    // request, which was refused for want of a current test.
    EXPECT_EQ((std::vector<int>{1, 0}), editing);
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
}

} // namespace
