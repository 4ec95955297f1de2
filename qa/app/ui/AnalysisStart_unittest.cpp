/*
 * Runs a current test's analysis on a generated video and checks what reaches the live track, the
 * experiment's lists and the database, together with the refusals and the deletion of a stored
 * run. The fixture writes the protocol, arena, tests and video rows into a temporary file, opens
 * it and gives its own engine to the current test's view. A test then makes a record current,
 * starts the run and waits for the engine thread. Ending a run goes in a fixed order: the thread
 * is stopped, the summary copied, the run taken into the current test and the end stored. Message
 * boxes and posted messages are recorded in the fixture and cleared whenever a test is made
 * current, so expectations concern the steps after that.
 */
#include "app/ui/AnalysisEnd.h"
#include "app/ui/AnalysisStart.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/EngineRun.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "experiment/VideoRows.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace
{

// The video's length, its row in Videos and the expected sample counts all come from this number.
// At 40 ms a frame, 60 frames give the stored duration of 2400 ms.
constexpr int kFrames = 60;

// Test 4 on a lossless 60-frame synthetic video, its reference rebuilt from frame 0 with the
// animal's spot taken from frame 30; test 5 without a video.
class AnalysisStartTest : public testing::Test
{
protected:
    // The rows go into the file while no experiment has it open; opening comes last, so the model
    // is loaded with the tests, the video and its frame times already there.
    void SetUp() override
    {
        AppCore().m_Language.SetInterfaceLanguage(1033);
        const testlib::SyntheticVideo video(testlib::SmallSpec(25, kFrames));
        // The recipe's square reaches 30 pixels each way from the animal's centre in frame 0. A
        // centre at (100, 120) would give "0;30,70,90,130,150;".
        const cv::Point2d at = video.Truth()[0].centre;
        const wxString recipe = wxString::Format("0;30,%d,%d,%d,%d;", int(at.x) - 30, int(at.y) - 30,
                                                 int(at.x) + 30, int(at.y) + 30);
        const wxString path = wxString::FromUTF8((m_file.Dir().Path() / "run.avi").string());
        video.Write(std::string(path.utf8_str()), testlib::VideoFormat::Ffv1Avi);
        // The 1234 in this string is the number the storing test later expects as the analysis's
        // stamp, both in memory and in the row read back.
        const wxString params =
            "5|4|0|255|90|127|50|0|179|0|255|0|255|50|0|" + recipe + "|1234|1|0|0|10|30|0";
        const wxString tests = wxString::Format("insert into Tests(Id, Title, IdProtocol, Source, "
                                                "ParamsDetection) values (4, 'four', 1, 5, '%s'), "
                                                "(5, 'five', 1, -1, '%s')",
                                                params, params);
        const wxString videos = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'run', '%s', 1000, %d, %d, 320, 240)",
            path, kFrames, kFrames * 40);
        // The flow of a new protocol: tracking from the first frame.
        const wxString protocols = wxString::Format(
            "insert into Protocols(Id, Name, Width, Height, Diagram) values (1, 'open', 320, 240, '%s')",
            kDefaultFlow);
        wxString error;
        // The statements run against one file, and the error text is filled for the failure
        // message. The buffers made by utf8_str() last until the call has returned, so the list
        // may point into them.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {protocols.utf8_str(),
             // The arena's circle, clear of the frame mark.
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '80;60;240;220')",
             tests.utf8_str(), "insert into TestsPoints(Id) values (4), (5)", videos.utf8_str()},
            &error))
            << error;
        {
            // The frame times the file's measure gives, as adding the video stores them.
            CVideoFile measured;
            ASSERT_TRUE(measured.InitFromFile(path, false));
            SQLite::Database db;
            // The block ends the life of this connection and of the measured video before the
            // experiment opens the same file.
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            db.WriteBlob("update Videos set ListePoints=? where Id=5", BuildFrameTimesBlob(measured, nullptr),
                         {});
            ASSERT_EQ(SQLITE_OK, db.GetLastError());
        }
        // Messages meant for the frame are kept in m_posted as code and first parameter; the
        // second parameter is dropped because no test looks at it.
        m_experiment.m_Shell.m_PostMessage = [this](int m, std::intptr_t w, std::intptr_t) {
            m_posted.push_back({m, static_cast<int>(w)});
        };
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        // Opening the test's source and running the analysis need an engine; here it is the
        // fixture's own, with no window beside it. TearDown takes it away again.
        m_experiment.CurrentTest().View() = {&m_engine, nullptr};
        m_ui.Clear();
    }
    // The threads stop first, while the experiment they work for is still open, and the view lets
    // go of the engine before the close. Clearing the modified flag drops the test's changes
    // without a save question.
    void TearDown() override
    {
        m_engine.StopThreads();
        m_experiment.CurrentTest().View() = {};
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // Opening the source may itself report something, so posts and boxes are cleared last. A box
    // that a test wants to see must come after this call.
    void MakeCurrent(int id)
    {
        m_experiment.SetCurrentTest(id);
        m_experiment.OpenCurrentTestSource(true);
        m_posted.clear();
        m_ui.Clear();
    }
    // The counter restarts with each attempt, so m_started is 1 after a start that went through
    // and 0 after a refusal, whatever an earlier attempt did.
    bool Start()
    {
        m_started = 0;
        return StartCurrentTestAnalysis(m_experiment, m_engine, [this] { ++m_started; });
    }
    void WaitForTheRunsEnd()
    {
        // Waits in steps of 10 ms for at most a minute. Running out of time reports nothing here;
        // the caller's checks on the stored run or its samples show it.
        const auto start = std::chrono::steady_clock::now();
        while (!m_engine.IsThreadDone() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An earlier run's track in the test: n samples far from where the animal runs.
    void GiveAnEarlierTrack(int n)
    {
        CTestTrack& track = m_experiment.m_CurrentTest.m_Track;
        track.RemoveAll();
        for (int i = 0; i < n; ++i)
        {
            // Each sample sits at (1, 1), while the arena begins at (80, 60), so a leftover sample
            // cannot pass for one of the run's.
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 40;
            p.ImgX = p.ImgY = 1;
            track.AddPoint(p, true);
        }
    }
    // The thread's run to its end, then what the frame does with code 3.
    void FinishRun()
    {
        // The summary is a copy made once the threads have stopped, so it no longer changes while
        // the run is taken and stored. A failed ASSERT leaves this helper only; the calling test
        // goes on to its own checks.
        WaitForTheRunsEnd();
        m_engine.StopThreads();
        const tVideoRunSummary run = m_engine.GetRunSummary();
        TakeAnalysisRun(m_engine, m_experiment.m_CurrentTest);
        ASSERT_EQ(eAnalysisEnd::Stored, StoreEndedAnalysis(m_experiment, &run, false, {}));
    }
    std::vector<wxString> BoxTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed in reverse order: the experiment goes before the engine its view may
    // point to, and the temporary file goes last.
    testlib::TempExperiment m_file;
    testlib::UiRecorder m_ui;
    CVideoEngine m_engine;
    CExperiment m_experiment;
    std::vector<std::pair<int, int>> m_posted;
    int m_started = 0;
};

TEST_F(AnalysisStartTest, RunIsStoredAndReadBackFromTheFile)
{
    MakeCurrent(4);
    ASSERT_TRUE(Start());
    EXPECT_EQ(1, m_started);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(m_ui.Boxes().empty()) << BoxTexts().front();
    EXPECT_EQ(1234, m_experiment.m_CurrentTest.m_InfosAnalyse.m_nStamp);
    FinishRun();
    const CTestRecord& test = m_experiment.m_CurrentTest;
    EXPECT_TRUE(test.IsAnalysed());
    // Integer division makes this 60 * 99 / 100 = 59, so one frame may be left without a sample.
    EXPECT_GE(test.m_Track.GetPointCount(), kFrames * 99 / 100);
    EXPECT_EQ(0, test.m_InfosAnalyse.m_first[0]);
    EXPECT_EQ(kFrames - 1, test.m_InfosAnalyse.m_last[0]);
    EXPECT_TRUE(m_experiment.Tests().at(4)->IsAnalysed());

    // Read back on a connection of its own: the same samples.
    SQLite::Database db;
    // The stored run is looked for in the working copy, since nothing has been saved to the
    // experiment's own file at this point.
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(m_experiment.GetWorkingPath()));
    CTestRecord stored;
    // LoadTest is told which row to read by the record's id, so it is set before the call.
    stored.m_Id = 4;
    ASSERT_TRUE(LoadTest(db, m_experiment, stored, true));
    ASSERT_EQ(test.m_Track.GetPointCount(), stored.m_Track.GetPointCount());
    for (int i = 0; i < stored.m_Track.GetPointCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(test.m_Track.GetPointAt(i)->NumFrame, stored.m_Track.GetPointAt(i)->NumFrame);
        EXPECT_EQ(test.m_Track.GetPointAt(i)->ImgX, stored.m_Track.GetPointAt(i)->ImgX);
        EXPECT_EQ(test.m_Track.GetPointAt(i)->ImgY, stored.m_Track.GetPointAt(i)->ImgY);
    }
    EXPECT_DOUBLE_EQ(test.m_Distance, stored.m_Distance);
    EXPECT_EQ(1234, stored.m_InfosAnalyse.m_nStamp);
}

// The frames that bring the run's samples to the test may come late, the run already longer than
// the track an earlier analysis left in the test: none of that track may stay in front of them.
TEST_F(AnalysisStartTest, TheLiveTrackHoldsOnlyTheRunsSamplesWhenTheFirstComeLate)
{
    MakeCurrent(4);
    // Thirty old samples against a run of about sixty: the run is already the longer one when its
    // samples are first taken.
    GiveAnEarlierTrack(kFrames / 2);
    ASSERT_TRUE(Start());
    WaitForTheRunsEnd();
    const CTestTrack& track = m_experiment.m_CurrentTest.m_Track;
    // Taken after the thread is done and in a single call, so the count returned must be the whole
    // run. Had the 30 old samples been counted as already taken, it would be about 30.
    const int taken = TakeNewRunSamples(m_engine, m_experiment.m_CurrentTest);
    m_engine.StopThreads();
    const CTestTrack& run = m_engine.Snapshot().m_track;
    ASSERT_GE(run.GetPointCount(), kFrames * 99 / 100);
    EXPECT_EQ(taken, run.GetPointCount());
    ASSERT_EQ(track.GetPointCount(), run.GetPointCount());
    for (int i = 0; i < run.GetPointCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(track.GetPointAt(i)->NumFrame, run.GetPointAt(i)->NumFrame);
        EXPECT_EQ(track.GetPointAt(i)->ImgX, run.GetPointAt(i)->ImgX);
        EXPECT_EQ(track.GetPointAt(i)->ImgY, run.GetPointAt(i)->ImgY);
    }
}

TEST_F(AnalysisStartTest, RefusalsStartNothing)
{
    // Read-only: told, and the results are not marked.
    m_experiment.m_nResultsOutOfDate = 0;
    // The flag is set before the test is made current, whose last step clears the boxes, so the
    // one box expected comes from the start itself.
    m_experiment.Document().SetReadOnlyFlag(true);
    MakeCurrent(4);
    EXPECT_FALSE(Start());
    EXPECT_EQ(std::vector<wxString>{"Read only"}, BoxTexts());
    EXPECT_EQ(0, m_experiment.m_nResultsOutOfDate);
    m_experiment.Document().SetReadOnlyFlag(false);

    // No current test: silent, the results marked.
    m_experiment.SetCurrentTest(-1);
    m_ui.Clear();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(1, m_experiment.m_nResultsOutOfDate);

    // A library image never chosen: the parameters' check tells why and nothing is stamped.
    MakeCurrent(4);
    m_experiment.m_CurrentTest.m_ParamsDetection.m_nIdImgRef = -1;
    // Seven is a value no run here would write, so finding it again shows that the refused start
    // left the stamp alone.
    m_experiment.m_CurrentTest.m_InfosAnalyse.m_nStamp = 7;
    EXPECT_FALSE(Start());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("Unable to start the analysis")) << m_ui.Boxes()[0].text;
    EXPECT_EQ(7, m_experiment.m_CurrentTest.m_InfosAnalyse.m_nStamp);
    EXPECT_EQ(0, m_started);
    // Nothing started: the test keeps the track it had.
    GiveAnEarlierTrack(5);
    // The missing reference image still stands, so this start is refused as well, now with five
    // samples in the track to lose.
    EXPECT_FALSE(Start());
    EXPECT_EQ(5, m_experiment.m_CurrentTest.m_Track.GetPointCount());
    EXPECT_FALSE(m_engine.Run().IsAnalysing());
}

TEST_F(AnalysisStartTest, AutomaticReferenceThatFailsAsksWhetherToOpenTheSettings)
{
    for (const int answer : {IDYES, IDNO})
    {
        SCOPED_TRACE(answer);
        MakeCurrent(4);
        m_experiment.m_CurrentTest.m_ParamsDetection.m_nMode = DetectionMode::Automatic;
        m_experiment.m_CurrentTest.m_ParamsDetection.m_bAutoReference = true;
        // Without a ruler no blob can be measured against these limits: no floor is found.
        m_experiment.m_CurrentTest.m_ParamsDetection.m_nSizeFilter = 2;
        m_ui.QueueAnswer(answer);
        EXPECT_FALSE(Start());
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("Morvena could not create a reference image"));
        // Yes posts the message that leads to the settings, with 1 as its parameter; No must post
        // nothing. In both cases the run does not start.
        const std::vector<std::pair<int, int>> posted =
            answer == IDYES ? std::vector<std::pair<int, int>>{{kMsgNoReferenceImage, 1}}
                            : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(posted, m_posted);
        EXPECT_EQ(0, m_started);
    }
}

TEST_F(AnalysisStartTest, OnlyYesDeletesTheAnalysis)
{
    MakeCurrent(4);
    ASSERT_TRUE(Start());
    FinishRun();
    // OK is among the refusals on purpose: an answer counts as consent only when it is exactly
    // Yes.
    for (const int answer : {IDNO, IDCANCEL, IDOK})
    {
        SCOPED_TRACE(answer);
        EXPECT_FALSE(ConfirmDeleteAnalysis(m_experiment, [answer](const wxString&) { return answer; }));
        EXPECT_TRUE(m_experiment.m_CurrentTest.IsAnalysed());
    }
    wxString asked;
    EXPECT_TRUE(ConfirmDeleteAnalysis(m_experiment,
                                      [&asked](const wxString& text)
                                      {
                                          asked = text;
                                          return IDYES;
                                      }));
    EXPECT_TRUE(asked.StartsWith("Do you really want to delete"));
    EXPECT_FALSE(m_experiment.m_CurrentTest.IsAnalysed());
    // The record being worked on and the entry in the experiment's list are separate objects, and
    // both must lose the analysis.
    EXPECT_FALSE(m_experiment.Tests().at(4)->IsAnalysed());
}

} // namespace
