// Recording from a camera through the application: the current-video panel's states, record now,
// stop, the recording kept as a video of the experiment (or dropped), with a camera of the tests'
// own, since this machine has none; and the panels when no camera is there at all.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneTest.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/ViewVideoInfos.h"
#include "controls/PositionDialog.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/ModelFixture.h"
#include "experiment/ui/DlgVideo.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/SyntheticCamera.h"
#include "video/VideoEngine.h"
#include "video/ui/ViewVideo.h"

#include "LangIds.h"
#include "Screenshot.h"
#include "SecondApp.h"

#include "testlib/ChildProcess.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>
#include <optional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace
{

// Interface language 1036 gives "fr" and any other gives "en", so that the same picture taken in
// two languages goes to two file names.
wxString ShotSuffix()
{
    return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en";
}

// A window of its own for a panel, to look at it alone; destroyed with the main frame.
wxWindow* PanelHolder(CMainFrame& frame, const wxSize& size)
{
    auto* holder = new wxFrame(&frame, wxID_ANY, "panel", wxPoint(0, 0), size);
    holder->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    holder->Show();
    return holder;
}

// The panel's two hooks ask the application at each call, so a rebuild sees the recording state
// and the engine as they are then. They hold the application by reference, which must therefore
// outlive the panel. Starting, keeping and discarding are not wired here: a caller that follows
// those links sets the hooks itself.
CViewVideoInfos* MakeVideoInfos(CMorvenaApp& app, CMainFrame& frame)
{
    wxWindow* holder = PanelHolder(frame, wxSize(420, 520));
    auto* infos = new CViewVideoInfos(holder, wxID_ANY, &app.Experiment());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(infos, 1, wxEXPAND);
    holder->SetSizer(sizer);
    holder->Layout();
    infos->m_isRecording = [&app] { return app.m_nRecordingState != 0; };
    infos->m_engineOfPage = [&app] { return app.RecordingCommands().Engine(); };
    return infos;
}

// Has to run before the application under test is made. wxGetEnv leaves the string alone when the
// variable is not set, so the default 1033 stands; a value other than "1036", such as "1031",
// gives 1033 too.
void UseShotLanguage()
{
    wxString language = "1033";
    wxGetEnv("MORVENA_SHOT_LANGUAGE", &language);
    AppCore().m_Language.SetInterfaceLanguage(language == "1036" ? 1036 : 1033);
}

// A protocol that records from the first camera, 320 x 240 at 25 frames a second.
class RecordRoad : public testing::Test
{
protected:
    // The order matters: the language first, then the rows, written through a connection that
    // closes with its block before the application opens the file, and the cameras and panel hooks
    // last, once there is an application to give them to.
    void SetUp() override
    {
        UseShotLanguage();
        {
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            // A new protocol's flow (tracking from the first frame), and the camera's round arena.
            ASSERT_EQ(SQLITE_OK, db.Execute(wxString::Format("insert into Protocols(Id, Name, Width, Height, "
                                                             "Diagram) values (3, 'Cage', 320, 240, '%s')",
                                                             kDefaultFlow)));
            ASSERT_EQ(SQLITE_OK,
                      db.Execute("insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) "
                                 "values (1, 3, 'arena', 1, 2, '70;40;250;220')"));
            ASSERT_EQ(SQLITE_OK, db.Execute("insert into Animals(Id, Name) values (1, 'M1')"));
            // The camera's dark animal found by grey level.
            ASSERT_EQ(SQLITE_OK,
                      db.Execute("insert into Tests(Id, Title, IdAnimal, IdProtocol, IdArena, Source, "
                                 "ParamsDetection) values (12, 'Day 1', 1, 3, -1, -1, "
                                 "'5|1|0|100|90|127|50|0|179|0|255|0|255|50|-1||1234|1|0|0|10|30|0')"));
            ASSERT_EQ(SQLITE_OK, db.Execute("insert into TestsPoints(Id) values (12)"));
        }
        // Made once the language is chosen, so that its ribbon and panes speak it too.
        m_second.emplace();
        ASSERT_TRUE(m_second->IsCreated());
        m_app = &m_second->App();
        m_frame = &m_second->Frame();
        m_frame->SetSize(1200, 800);
        m_app->AttachSourceViews(*m_frame);
        ASSERT_TRUE(m_app->OpenExperimentFile(m_file.Path(), false));
        CProtocol* protocol = m_app->Experiment().FindProtocol(3);
        ASSERT_NE(protocol, nullptr);
        // The camera is given to the loaded protocol in memory, so this has to follow the opening;
        // the row inserted above has a name, a size and a diagram but no source.
        protocol->m_Zones.SetSource(true, "Bench Camera 0", wxString());
        protocol->m_Zones.m_Width = 320;
        protocol->m_Zones.m_Height = 240;
        protocol->m_Zones.m_MaxFps = 25;
        // The test page records with the application's engine and the video page with its own, so
        // both get the synthetic cameras. They keep a pointer to m_cameras, which TearDown takes
        // back.
        for (CVideoEngine* engine : {&m_app->Engine(), &VideoPage().GetEngine()})
            engine->Camera().SetProvider(&m_cameras);
        // The panels as the frame makes them in the program, where the application is the
        // toolkit's.
        m_infos = MakeVideoInfos(*m_app, *m_frame);
        // These three hooks lead to the same recording commands as the ribbon, so a link followed
        // in the panel and a ribbon button change the same state.
        m_infos->m_startRecording = [this](bool byProtocol) { m_app->RecordingCommands().Start(byProtocol); };
        m_infos->m_keepRecording = [this] { m_app->RecordingCommands().Keep(); };
        m_infos->m_discardRecording = [this] { m_app->RecordingCommands().Discard(); };
    }
    // Googletest calls this even when SetUp stopped at a fatal assertion, and m_app is still null
    // if the second application was not created. The sources are closed before the provider is
    // taken away, as an open camera came from it. The listener is cleared because the live
    // analysis test sets the frame there.
    void TearDown() override
    {
        if (!m_app)
            return;
        for (CVideoEngine* engine : {&m_app->Engine(), &VideoPage().GetEngine()})
        {
            engine->CloseSource(true);
            engine->Camera().SetProvider(nullptr);
            engine->SetOwnerListener(nullptr);
        }
    }

    CViewVideo& VideoPage() { return *m_frame->GetChildView()->GetVideoPage(); }
    // The engine's end of the recording, as the frame passes it on.
    void WaitForTheEnd(CVideoEngine& engine)
    {
        // Events are pumped for up to 20 seconds while the record thread finishes. The tests that
        // call this set no owner listener on the engine, so the end code 0 is handed to the
        // commands by hand; if the wait fails, it is not handed on.
        ASSERT_TRUE(
            testlib::PumpUntil([&] { return !engine.IsRecordThreadAlive(); }, std::chrono::seconds(20)));
        m_app->RecordingCommands().OnRecordingState(0);
    }
    // The member hides the free function of the same name, hence the leading colons. It reads the
    // working copy, so changes show without a save. Each row comes back as one string with its
    // cells joined by a bar, as in "1|1|3".
    std::vector<wxString> Rows(const char* sql) { return ::Rows(m_app->Experiment().GetWorkingPath(), sql); }
    // The video page shown on a new video of protocol 3, whose camera its engine opens.
    CVideoEngine& ShowVideoPageCamera()
    {
        // Video -1 is one not stored yet, here tied to protocol 3. The checks are not fatal
        // because a fatal assertion cannot stand in a function that returns a value; callers test
        // HasFailure() before they use the engine.
        CExperiment& e = m_app->Experiment();
        m_frame->ShowPageCategory(CChildView::PAGE_VIDEO);
        EXPECT_EQ(CChildView::PAGE_VIDEO, m_frame->GetPage());
        e.SetCurrentVideo(-1, 3, false, -1);
        e.OpenCurrentVideoSource();
        CVideoEngine& engine = VideoPage().GetEngine();
        EXPECT_TRUE(engine.IsCameraOpened());
        return engine;
    }
    // Test 12 current on the test page with its camera open, and a test pane of its own.
    CPaneTest* ShowTestTwelve()
    {
        // Needs the protocol's camera source and the provider from SetUp. As with the video page,
        // its checks are not fatal, so callers test HasFailure() next.
        CExperiment& e = m_app->Experiment();
        m_frame->ShowPageCategory(CChildView::PAGE_TEST);
        e.SetCurrentTest(12);
        e.OpenCurrentTestSource(true);
        m_frame->ShowPageCategory(CChildView::PAGE_TEST);
        EXPECT_EQ(CChildView::PAGE_TEST, m_frame->GetPage());
        EXPECT_TRUE(m_app->Engine().IsCameraOpened());
        // The state hooks read the application's counters when called, so each later Rebuild shows
        // the recording or analysis state of that moment.
        tTestPaneHooks hooks;
        hooks.m_isRecording = [this] { return m_app->m_nRecordingState != 0; };
        hooks.m_isAnalysing = [this] { return m_app->m_nAnalysisState != 0; };
        hooks.m_engine = [this] { return &m_app->Engine(); };
        hooks.m_startRecording = [this](bool byProtocol) { m_app->RecordingCommands().Start(byProtocol); };
        hooks.m_keepRecording = [this] { m_app->RecordingCommands().Keep(); };
        hooks.m_discardRecording = [this] { m_app->RecordingCommands().Discard(); };
        m_testHolder = PanelHolder(*m_frame, wxSize(420, 640));
        auto* pane = new CPaneTest(m_testHolder, &e, hooks);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(pane, 1, wxEXPAND);
        m_testHolder->SetSizer(sizer);
        m_testHolder->Layout();
        // Built last, with the test current and its camera open, so that the first content already
        // speaks of a camera test.
        pane->Rebuild();
        return pane;
    }

    // Members are destroyed in reverse order, so the second application goes first, while the
    // cameras, the experiment file and the recorder of message boxes still exist. Moving m_second
    // above them would break that.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"cameras.mvdb"};
    CSyntheticCameras m_cameras{1};
    // Optional so that SetUp can choose the language and fill the file before the application is
    // constructed. The raw pointers below refer to it and to windows under its main frame, and own
    // nothing.
    std::optional<CSecondApp> m_second;
    CMorvenaApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
    CViewVideoInfos* m_infos = nullptr;
    wxWindow* m_testHolder = nullptr;
};

TEST_F(RecordRoad, OnTheVideoPageARecordingIsMadeAndKeptAsAVideoOfTheExperiment)
{
    CExperiment& e = m_app->Experiment();
    CVideoEngine& engine = ShowVideoPageCamera();
    ASSERT_FALSE(HasFailure());
    // GetBuilt speaks of the last build, so the panel is built anew before each state is checked.
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(eVideoInfosState::ReadyToRecord, m_infos->GetBuilt().state);
    // The condition is never true, so this pumps events for the whole 300 ms and lets the windows
    // draw before the screenshot.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SaveScreenshot(m_frame, "record-ready-" + ShotSuffix());
    SaveScreenshot(m_infos->GetParent(), "record-ready-panel-" + ShotSuffix());

    // In this panel link 8 starts a recording, link 10 stops it and link 17 keeps it. The wait
    // that follows asks for 25 frames, one second at the protocol's rate.
    m_infos->OnLink(8);
    EXPECT_EQ(1, m_app->m_nRecordingState);
    ASSERT_TRUE(testlib::PumpUntil([&] { return engine.Recorder().GetFramesWritten() >= 25; },
                                   std::chrono::seconds(20)));
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(eVideoInfosState::Recording, m_infos->GetBuilt().state);
    SaveScreenshot(m_infos->GetParent(), "record-recording-panel-" + ShotSuffix());
    m_infos->OnLink(10);
    WaitForTheEnd(engine);
    m_infos->BuildVideoInfosHtml();
    const CVideoFile& pending = e.m_CurrentVideo;
    ASSERT_EQ(CVideoFile::kPendingRecording, pending.m_Status);
    // Copied now, because pending refers to the current video itself, which the keep below
    // changes; the count is compared with the stored row and with the reopened file.
    const int frames = pending.m_NbFrames;
    EXPECT_GE(frames, 25);
    EXPECT_EQ(0, pending.m_nTimeBase);
    EXPECT_EQ(eVideoInfosState::KeepOrDiscard, m_infos->GetBuilt().state);
    // The recording is shown from its file until it is kept.
    EXPECT_EQ(e.CurrentVideo().PendingRecording().m_strPath, engine.Source().GetFile());
    SaveScreenshot(m_infos->GetParent(), "record-keep-or-discard-panel-" + ShotSuffix());

    // Keep: the video's properties are asked, then the row and the file are stored together.
    wxTheApp->CallAfter(
        []
        {
            // Queued before link 17 is followed, since the properties dialog waits in its own
            // event loop and the lines after the link run only once it is closed. That loop runs
            // this, which finds the dialog among the top-level windows and accepts it. Without it
            // the test would hang there.
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<CDlgVideo*>(window))
                {
                    SaveScreenshot(dialog, "record-video-properties-" + ShotSuffix());
                    dialog->Accept();
                }
        });
    m_infos->OnLink(17);
    // Code 1 is what follows a keep or a discard, where code 0 followed the end of the recording.
    // It is passed by hand, as no listener is set, and brings the recording state back to 0.
    m_app->RecordingCommands().OnRecordingState(1);
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(eVideoInfosState::Described, m_infos->GetBuilt().state);
    EXPECT_EQ(0, m_app->m_nRecordingState);
    // With 30 frames recorded, the only row must read "1|1|30": video 1, status 1 and the count
    // seen before the keep.
    ASSERT_EQ((std::vector<wxString>{wxString::Format("1|1|%d", frames)}),
              Rows("select Id, Status, NbFrames from Videos"));
    const wxString kept = e.GetFilesFolder() + "Video_1.mvf";
    EXPECT_TRUE(wxFileName::FileExists(kept));
    EXPECT_TRUE(e.CurrentVideo().PendingRecording().IsEmpty());
    EXPECT_EQ(1, e.m_CurrentVideo.m_Id);
    EXPECT_NE(e.FindVideo(1), nullptr);
    // Only the kept video is left in the side folder.
    wxArrayString files;
    wxDir::GetAllFiles(e.GetFilesFolder(), &files);
    // One file means that neither the temporary recording nor a separate file of times stays
    // behind.
    EXPECT_EQ(1u, files.size());
    // It reads as the stored video, its own times from the recorder.
    EXPECT_EQ(kept, engine.Source().GetFile());
    EXPECT_EQ(frames, engine.Source().GetFrameCount());
}

// The video page's ribbon buttons, as the frame's menu events reach the recording commands.
TEST_F(RecordRoad, TheRibbonsRecordStopAndDropButtonsRunARecordingOnTheVideoPage)
{
    CExperiment& e = m_app->Experiment();
    // The command areas are set before any event is sent, since the frame hands the ribbon's ids
    // on to them.
    m_frame->SetCommandAreas(m_app->CommandAreas());
    CVideoEngine& engine = ShowVideoPageCamera();
    ASSERT_FALSE(HasFailure());
    const auto send = [this](int id)
    {
        // ProcessWindowEvent handles the event before it returns, so the effect of a button can be
        // checked on the next line without pumping.
        wxCommandEvent command(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(command);
    };
    send(ID_BT_RIBB_RECORD_VIDEO);
    EXPECT_EQ(1, m_app->m_nRecordingState);
    // The ribbon's button records at once and until stopped, so the recorder is untimed; a start
    // by the protocol, in the next test, is not.
    EXPECT_TRUE(engine.Recorder().IsUntimed());
    ASSERT_TRUE(testlib::PumpUntil([&] { return engine.Recorder().GetFramesWritten() >= 10; },
                                   std::chrono::seconds(20)));
    send(ID_BT_RIBB_STOP_REC_VIDEO);
    // Stopping only withdraws the request. The record thread ends on its own a little later, which
    // is why the wait follows.
    EXPECT_FALSE(engine.Recorder().IsRequested());
    WaitForTheEnd(engine);
    ASSERT_EQ(CVideoFile::kPendingRecording, e.m_CurrentVideo.m_Status);
    // A copy, because the pending recording is gone after the drop while its path is still needed
    // to see that the file was deleted.
    const tRecording recording = e.CurrentVideo().PendingRecording();
    ASSERT_TRUE(wxFileName::FileExists(recording.m_strPath));
    send(ID_BT_RIBB_CANCEL_REC_VIDEO);
    m_app->RecordingCommands().OnRecordingState(1);
    EXPECT_FALSE(wxFileName::FileExists(recording.m_strPath));
    EXPECT_TRUE(Rows("select Id from Videos").empty());
    EXPECT_EQ(0, m_app->m_nRecordingState);
}

TEST_F(RecordRoad, OnTheTestPageARecordingIsBoundToTheTestAndADropLeavesNothing)
{
    CExperiment& e = m_app->Experiment();
    CPaneTest* pane = ShowTestTwelve();
    ASSERT_FALSE(HasFailure());
    CVideoEngine& engine = m_app->Engine();
    wxWindow* holder = m_testHolder;
    EXPECT_NE(wxString::npos, pane->GetAnalyse()->GetBuilt().m_html.find("msg=\"8\""));
    SaveScreenshot(holder, "record-test-ready-panel-" + ShotSuffix());

    // By the protocol: its two-second delay counts down first.
    CProtocol& own = e.m_CurrentTest.m_Protocol;
    own.m_DelayRecordNoA = 1;
    own.m_TypeDelayRecordNoA = 2;
    // Value 1 with type 2 makes a recording of one second, which the checks on m_Duration below
    // bear out. The settings go to the current test's protocol, so they have to follow
    // ShowTestTwelve.
    own.m_DurationRecordNoA = 1;
    own.m_TypeDurationRecordNoA = 2;
    m_app->RecordingCommands().Start(true);
    // The recording's video exists in memory before it has a row: id -1, the test's protocol 3,
    // and test 12 in its list of uses, where the ids stand between commas.
    EXPECT_EQ(-1, e.m_CurrentVideo.m_Id);
    EXPECT_EQ(3, e.m_CurrentVideo.m_IdProtocol);
    EXPECT_EQ(",12,", e.m_CurrentVideo.GetTestIdList(-1, -2));
    EXPECT_FALSE(engine.Recorder().IsUntimed());
    WaitForTheEnd(engine);
    ASSERT_EQ(CVideoFile::kPendingRecording, e.m_CurrentVideo.m_Status);
    EXPECT_LE(e.m_CurrentVideo.m_Duration, 1000);
    // At 25 frames a second a frame lasts 40 ms, so the lower bound of 800 ms allows for five
    // missing frame intervals, while the upper bound shows that the protocol's duration ended the
    // recording.
    EXPECT_GE(e.m_CurrentVideo.m_Duration, 800);
    pane->Rebuild();
    EXPECT_TRUE(pane->GetAnalyse()->GetSaveButton()->IsShown());
    SaveScreenshot(holder, "record-test-finished-panel-" + ShotSuffix());
    const tRecording recording = e.CurrentVideo().PendingRecording();
    // False is the drop and true would be the keep. Both the video and its file of times have to
    // disappear, and no row may be written.
    pane->GetAnalyse()->OnRecordingButton(false);
    m_app->RecordingCommands().OnRecordingState(1);
    EXPECT_FALSE(wxFileName::FileExists(recording.m_strPath));
    EXPECT_FALSE(wxFileName::FileExists(recording.m_strTimesPath));
    EXPECT_TRUE(Rows("select Id from Videos").empty());
    EXPECT_EQ(0, m_app->m_nRecordingState);
    // The camera is there again for another recording.
    EXPECT_TRUE(engine.IsCameraOpened());
}

TEST_F(RecordRoad, AnalyseOnAPendingCameraTestTracksLiveAndKeepsTheRecordingAsItsVideo)
{
    CExperiment& e = m_app->Experiment();
    CPaneTest* pane = ShowTestTwelve();
    ASSERT_FALSE(HasFailure());
    CVideoEngine& engine = m_app->Engine();
    EXPECT_NE(wxString::npos, pane->GetAnalyse()->GetBuilt().m_html.find("msg=\"3\""));
    SaveScreenshot(m_testHolder, "analyse-live-ready-panel-" + ShotSuffix());

    // The frame hears the engine's codes, as in the program.
    engine.SetOwnerListener(m_frame);
    // The arena placed on the live picture, turned a little.
    e.m_CurrentTest.m_StoredAdjust.SetAngle(10);
    // The run ends by itself at the protocol's maximum duration.
    e.m_CurrentTest.m_Protocol.m_MaxDuration = 2;
    e.m_CurrentTest.m_Protocol.m_MaxTypeDuration = 2;
    // One command starts both the tracking and the recording. No stop, keep or properties dialog
    // follows in this test: the duration set above ends the run.
    m_app->AnalysisCommands().Start();
    ASSERT_EQ(1, m_app->m_nAnalysisState);
    // Before any event is handled: the end is stored on this thread, and a loaded machine may
    // bring the whole 2 s run to it in one pump.
    pane->Rebuild();
    EXPECT_EQ(eTestPanelCase::Analysing, pane->GetAnalyse()->GetBuilt().m_case);
    ASSERT_TRUE(testlib::PumpUntil([&] { return engine.Recorder().GetFramesWritten() >= 5; },
                                   std::chrono::seconds(20)));
    SaveScreenshot(m_frame, "analyse-live-running-" + ShotSuffix());
    // With the frame listening, the codes of the end arrive as events during this pumping, and the
    // state falls to 0 once the end is handled. The values streamed on failure tell which part was
    // still running.
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_app->m_nAnalysisState == 0; }, std::chrono::seconds(20)))
        << engine.Run().IsAnalysing() << engine.IsRecordThreadAlive() << " "
        << engine.Recorder().GetFramesWritten() << " " << e.m_CurrentTest.m_Protocol.m_MaxDuration;

    // The recording is the test's video, stored with the track in the file.
    const std::vector<wxString> videos = Rows("select Id, Status, IdProtocol from Videos");
    ASSERT_EQ((std::vector<wxString>{"1|1|3"}), videos);
    const int frames = wxAtoi(Rows("select NbFrames from Videos").front());
    // Two seconds at 25 frames a second make about 50 frames; asking for 40 leaves room for a slow
    // start.
    EXPECT_GE(frames, 40);
    // The test was inserted with source -1; it now carries 1, the id of the video made from its
    // own recording.
    EXPECT_EQ((std::vector<wxString>{"1"}), Rows("select Source from Tests where Id=12"));
    EXPECT_NE((std::vector<wxString>{"0"}), Rows("select DateAnalyse from Tests where Id=12"));
    const wxString kept = e.GetFilesFolder() + "Video_1.mvf";
    wxArrayString files;
    wxDir::GetAllFiles(e.GetFilesFolder(), &files);
    // Compares the whole list with a list of one path, so both an extra file and a wrong name
    // fail.
    EXPECT_EQ((wxArrayString(1, &kept)), files);
    EXPECT_EQ(0, m_app->m_nRecordingState) << "nothing is left to keep";
    EXPECT_TRUE(e.CurrentVideo().PendingRecording().IsEmpty());
    // The test now reads its recording, the arena placed as it was on the live picture.
    EXPECT_EQ(kept, engine.Source().GetFile());
    EXPECT_EQ(10, e.m_CurrentTest.m_StoredAdjust.GetAngle());
    EXPECT_EQ(frames, engine.Source().GetFrameCount());

    // Read back from the file: every sample lies on a frame of the video, at that frame's time.
    std::vector<tMyPoint> live;
    for (int i = 0; i < e.m_CurrentTest.m_Track.GetPointCount(); ++i)
        live.push_back(*e.m_CurrentTest.m_Track.GetPointAt(i));
    // More than half of the frames must have given a sample: with 50 frames, at least 26. The
    // points were copied by value because the track they come from is replaced when the test is
    // loaded again.
    ASSERT_GT(static_cast<int>(live.size()), frames / 2);
    // Leaving test 12 for no test makes the next call load it again instead of finding it already
    // current.
    e.SetCurrentTest(-1);
    e.SetCurrentTest(12);
    const CTestRecord& test = e.m_CurrentTest;
    EXPECT_TRUE(test.IsAnalysed());
    EXPECT_EQ(1, test.m_Source);
    ASSERT_EQ(static_cast<int>(live.size()), test.m_Track.GetPointCount());
    const CVideoFile* video = e.FindVideo(1);
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(frames, video->m_FrameTimes.GetCount());
    for (size_t i = 0; i < live.size(); ++i)
    {
        const tMyPoint& p = *test.m_Track.GetPointAt(static_cast<int>(i));
        EXPECT_EQ(live[i].NumFrame, p.NumFrame) << i;
        EXPECT_EQ(live[i].ImgX, p.ImgX) << i;
        // Fatal, because the frame number is used as an index on the next line. Frames count from
        // 0, so with 50 of them the last valid number is 49, and the count of times was checked to
        // equal the count of frames.
        ASSERT_LT(p.NumFrame, frames);
        EXPECT_EQ(video->m_FrameTimes[p.NumFrame], p.MilliSec) << i;
    }
    e.OpenCurrentTestSource(true);
    pane->Rebuild();
    EXPECT_EQ(eTestPanelCase::Analysed, pane->GetAnalyse()->GetBuilt().m_case);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SaveScreenshot(m_testHolder, "analyse-live-done-panel-" + ShotSuffix());
}

// The protocol names a camera but the provider has none. Opening must fail without trying another
// device, the panel must name the missing one, and a start must change nothing.
TEST(RecordRoadWithoutCamera, NoDeviceOpensNothingSaysSoAndLeavesTheCommandsOff)
{
    UseShotLanguage();
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"no camera.mvdb"};
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(file.Path()));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Protocols(Id, Name) values (3, 'Cage')"));
    }
    CSecondApp second;
    CMorvenaApp& app = second.App();
    CMainFrame& frame = second.Frame();
    frame.SetSize(1200, 800);
    app.AttachSourceViews(frame);
    ASSERT_TRUE(app.OpenExperimentFile(file.Path(), false));
    app.Experiment().FindProtocol(3)->m_Zones.SetSource(true, "Bench Camera 0", wxString());
    CSyntheticCameras none(0);
    CVideoEngine& engine = frame.GetChildView()->GetVideoPage()->GetEngine();
    // Set before the page is shown and the source opened, so that no real device of the machine is
    // looked for.
    engine.Camera().SetProvider(&none);
    frame.ShowPageCategory(CChildView::PAGE_VIDEO);
    app.Experiment().SetCurrentVideo(-1, 3, false, -1);
    app.Experiment().OpenCurrentVideoSource();
    EXPECT_FALSE(engine.IsCameraOpened());
    // The provider counts the cameras it is asked to create; zero shows that the missing name was
    // not replaced by a first device.
    EXPECT_EQ(0, none.creates.load()) << "no index guessed";
    CViewVideoInfos* infos = MakeVideoInfos(app, frame);
    infos->BuildVideoInfosHtml();
    EXPECT_EQ(eVideoInfosState::CameraFailure, infos->GetBuilt().state);
    EXPECT_NE(wxString::npos, infos->GetBuilt().html.find("Bench Camera 0"));
    // Called on the commands directly, since the panel made here has no start hook and, in its
    // failure state, is not expected to start anything.
    app.RecordingCommands().Start(false);
    EXPECT_EQ(0, app.m_nRecordingState) << "nothing to record";
    EXPECT_FALSE(engine.Recorder().IsRequested());
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SaveScreenshot(&frame, "record-no-camera-" + ShotSuffix());
    SaveScreenshot(infos->GetParent(), "record-no-camera-panel-" + ShotSuffix());
    // The provider was declared after the second application and is destroyed before it, so the
    // engine must let go of the pointer first.
    engine.Camera().SetProvider(nullptr);
}

// Each case builds the folder a killed run would leave, opens the experiment with one answer
// queued, and compares the row and the files that remain. The file, recorder and application are
// made anew in each round, so nothing passes from one case to the other.
TEST(LeftRecording, ARecordingAKilledRunLeftIsOfferedAtTheOpeningKeptOrDropped)
{
    UseShotLanguage();
    struct Case
    {
        const char* name;
        int answer;
        bool kept;
    };
    const Case cases[] = {{"kept", IDYES, true}, {"dropped", IDNO, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testlib::UiRecorder ui;
        testlib::TempExperiment file{"left.mvdb"};
        // The side folder is named after the experiment without its extension: "left.mvdb" has
        // "left_files/" next to it.
        const wxString side = file.Path().BeforeLast('.') + "_files/";
        ASSERT_TRUE(wxFileName::Mkdir(side, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        // The name carries the id of a process that has already ended, so the recording cannot be
        // taken for one that is still being written.
        const wxString left =
            side + wxString::Format("Video_tmp-%d-0.avi", static_cast<int>(testlib::EndedProcessId()));
        {
            // The block ends the writer's life, which completes the video file before the
            // application opens it.
            const testlib::SyntheticVideo video(testlib::CompactSpec(320, 240, 10));
            cv::VideoWriter writer(std::string(left.utf8_str()), cv::CAP_FFMPEG, kRecordFourccMpeg4, 25.0,
                                   cv::Size(320, 240), true);
            for (int i = 0; i < 10; ++i)
                writer.write(video.Frame(i));
        }
        {
            // One time in milliseconds per line, 0, 40 and so on up to 360, matching the 25 frames
            // a second of the video. The block closes the file before it is read.
            wxFile times(left + ".times", wxFile::write);
            for (int i = 0; i < 10; ++i)
                times.Write(wxString::Format("%d\n", i * 40));
        }
        // Queued before the opening, because the question is asked while OpenExperimentFile runs.
        ui.QueueAnswer(c.answer);
        CSecondApp second;
        ASSERT_TRUE(second.App().OpenExperimentFile(file.Path(), false));
        ASSERT_FALSE(ui.Boxes().empty());
        // The question has to mention the 10 frames found in the recording.
        EXPECT_NE(wxString::npos, ui.Boxes().front().text.find("10"));
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(second.App().Experiment().GetWorkingPath()));
        SQLite::TablePtr t = db.Query("select count(*), max(NbFrames), max(Duration) from Videos");
        ASSERT_TRUE(t.MoveFirst());
        // The duration is the time of the last frame, 9 x 40 = 360, not 10 x 40. When dropped
        // there is no row: the count is 0 and each maximum is null, read as an empty cell, which
        // gives "0||".
        EXPECT_EQ(c.kept ? "1|10|360" : "0||",
                  t->GetCell(0, 0) + "|" + t->GetCell(0, 1) + "|" + t->GetCell(0, 2));
        wxArrayString files;
        wxDir::GetAllFiles(side, &files);
        // A kept recording leaves the video alone, without its file of times; a dropped one leaves
        // the folder empty.
        EXPECT_EQ(c.kept ? 1u : 0u, files.size());
        if (c.kept)
        {
            EXPECT_EQ(side + "Video_1.mvf", files[0]);
        }
    }
}

} // namespace
