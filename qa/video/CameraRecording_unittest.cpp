/*
 * Exercises the engine with a synthetic camera: opening it, recording to a video file with a side
 * file of frame times, and analysing live while recording. The engine works on threads of its own,
 * so the tests poll its counters and caption or wait for messages in a log. A plain recording goes
 * through a fixed order: open the camera, set the request, wait for frames, drop the request or
 * let the timing or flow end it, wait for the status message, then take the recording and keep or
 * discard it. The last tests cover the size cache in the settings store and the camera names used
 * as its sections.
 */
#include "video/VideoEngine.h"

#include "FolderListing.h"
#include "SyntheticCamera.h"

#include "MessageLog.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "platform/Settings.h"
#include "testlib/EngineRun.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Counts by decoding to the end, so it checks what is really in the file and not a header's
// figure. A file that cannot be opened counts 0.
int CountFrames(const wxString& path)
{
    cv::VideoCapture reader(std::string(path.utf8_str()), cv::CAP_FFMPEG);
    int n = 0;
    cv::Mat frame;
    while (reader.read(frame))
        ++n;
    return n;
}

wxString SnapshotText(CVideoEngine& engine)
{
    // The caption is written by another thread. The returned copy is made before the guard lets
    // go, so the caller needs no lock.
    CRecursiveLockGuard hold(engine.Snapshot().m_lock, INFINITE);
    return engine.Snapshot().m_strText;
}

// Waits until the condition holds, at most 20 s.
template <class F> bool WaitUntil(F condition)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

struct CameraFixture : testing::Test
{
    CameraFixture()
    {
        engine.Camera().SetProvider(&cameras);
        engine.SetOwnerListener(&log);
        engine.SetViewListener(&log);
        // File names are appended directly to the folder, hence the closing slash.
        engine.Recorder().SetFolder(wxString::FromUTF8(dir.Path().string()) + "/");
    }
    ~CameraFixture() override
    {
        // The source is closed first, so that the engine's threads have ended before the listeners
        // are taken away.
        engine.CloseSource(true);
        engine.SetOwnerListener(nullptr);
        engine.SetViewListener(nullptr);
    }
    bool Open(int rate = 25) { return engine.OpenCamera("Bench Camera 0", rate, 320, 240); }

    // The engine holds pointers to the cameras and the log and writes into the folder. Being
    // declared last, it is destroyed first.
    testlib::TempDir dir;
    CSyntheticCameras cameras{1};
    MessageLog log;
    CVideoEngine engine;
};

TEST(CameraDevices, WithoutACameraNothingIsOpenedOrGuessed)
{
    CSyntheticCameras none(0);
    CVideoEngine engine;
    engine.Camera().SetProvider(&none);
    EXPECT_TRUE(engine.Camera().List().empty());
    EXPECT_FALSE(engine.OpenCamera("Bench Camera 0", 25, 320, 240));
    EXPECT_EQ(kCameraNotFound, engine.Source().GetOpenError());
    // No device was even created, so a name that is not listed is refused without a try.
    EXPECT_EQ(0, none.creates.load());
    EXPECT_FALSE(engine.IsCameraOpened());
    EXPECT_FALSE(engine.m_bRunning);
}

TEST_F(CameraFixture, OpenSettingsSizesAndRates)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(engine.IsCameraOpened());
    EXPECT_EQ(kStateCameraOpen, engine.ComputeSourceState() & kStateCameraOpen);
    // The same camera, size and rate: not opened again.
    ASSERT_TRUE(Open());
    EXPECT_EQ(1, cameras.creates.load());
    // A size the camera does not give: refused, and the camera let go.
    EXPECT_FALSE(engine.OpenCamera("Bench Camera 0", 25, 640, 480));
    EXPECT_EQ(kCameraRefusedSize, engine.Source().GetOpenError());
    EXPECT_FALSE(engine.IsCameraOpened());

    // One frame a second keeps one of five; four keeps every frame.
    struct Case
    {
        int rate;
        double ratio;
    } cases[] = {{1, 5.0}, {4, 1.0}};
    int ended = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        engine.Recorder().SetUntimed(true);
        ASSERT_TRUE(Open(c.rate));
        engine.Recorder().SetRequested(true);
        // Twelve kept frames make the ratio meaningful: at a rate of 1 that takes about 60 reads,
        // at a rate of 4 about 12.
        ASSERT_TRUE(WaitUntil([&] { return engine.Recorder().GetFramesWritten() >= 12; }));
        const int reads = cameras.state.reads;
        engine.Recorder().SetRequested(false);
        // The log keeps counting over the whole test, so each round waits for one message more.
        // The last argument is the message's value: 0 for a recording ready to be taken, 1 where
        // no file is kept.
        ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, ++ended, 0));
        tRecording recording;
        ASSERT_TRUE(engine.Recorder().Take(recording));
        const double ratio = static_cast<double>(reads) / recording.GetFrameCount();
        // The reads were noted before the stop, and frames may still be written after it. The
        // margin of 35 % therefore allows 3.25 to 6.75 reads a frame in the first case and 0.65 to
        // 1.35 in the second.
        EXPECT_NEAR(c.ratio, ratio, c.ratio * 0.35);
        engine.DiscardRecording(recording);
        cameras.state.reads = 0;
    }
}

TEST_F(CameraFixture, AnUnpluggedCameraGivesOneMarkerAndResumesWhenBack)
{
    ASSERT_TRUE(Open());
    // The camera must be delivering before it is unplugged, otherwise the loss would not be one of
    // a live view.
    ASSERT_TRUE(WaitUntil([&] { return SnapshotText(engine) != wxString() || cameras.state.reads > 5; }));
    cameras.state.plugged = false;
    // At about 200 ms a try, 900 ms hold some four of them, and the loss must still be reported
    // once. The three opens asked for below leave room for a slow machine.
    std::this_thread::sleep_for(900ms);
    EXPECT_EQ(1, log.Count(kMsgCameraLost));
    const int opens = cameras.state.opens;
    EXPECT_GE(opens, 3) << "tried again about every 200 ms";
    const int before = log.Count(kMsgNewFrame);
    cameras.state.plugged = true;
    // Frames come again without another call to open the camera: the running engine picks it up by
    // itself.
    ASSERT_TRUE(WaitUntil([&] { return log.Count(kMsgNewFrame) > before + 5; }));
    EXPECT_EQ(1, log.Count(kMsgCameraLost));
    EXPECT_TRUE(engine.m_bRunning);
}

TEST_F(CameraFixture, RecordNowStopKeepAndDiscard)
{
    tRecordTiming timing;
    // Ten minutes, far longer than the test runs, so it is the dropped request that ends this
    // recording.
    timing.m_nDurationMs = 10 * 60 * 1000;
    engine.Recorder().SetTiming(timing);
    ASSERT_TRUE(Open());
    engine.Recorder().SetUntimed(true);
    engine.Recorder().SetRequested(true);
    ASSERT_TRUE(WaitUntil([&] { return engine.Recorder().GetFramesWritten() >= 20; }));
    // Record now ignores the protocol's duration: the caption is the elapsed time alone.
    EXPECT_EQ(wxString::npos, SnapshotText(engine).find('/'));
    engine.Recorder().SetRequested(false);
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    tRecording recording;
    ASSERT_TRUE(engine.Recorder().Take(recording));
    // The refused second call must leave its argument alone, because the first call's recording is
    // used from here on.
    EXPECT_FALSE(engine.Recorder().Take(recording)) << "taken once";
    const int frames = recording.GetFrameCount();
    EXPECT_GE(frames, 20);
    // Times are milliseconds from the first written frame. They must rise strictly, so no two
    // frames share a time.
    for (int i = 1; i < frames; ++i)
        EXPECT_GT(recording.m_times[i], recording.m_times[i - 1]) << i;
    EXPECT_EQ(0, recording.m_times[0]);
    EXPECT_EQ(320, recording.m_nWidth);
    // The side file holds the same times.
    std::ifstream side(std::string(recording.m_strTimesPath.utf8_str()));
    int lines = 0;
    // One whole number a line, in frame order.
    for (std::string line; std::getline(side, line);)
        EXPECT_EQ(recording.m_times[lines++], std::stoi(line));
    EXPECT_EQ(frames, lines);

    // Keeping never replaces a file: a destination that exists leaves everything as it was.
    const wxString folder = engine.Recorder().GetFolder();
    std::ofstream(dir.File("Video_3.mvf")) << "theirs";
    wxString reason;
    // Moving works on a copy, so that recording still names the old path for the check that the
    // file has stayed there.
    tRecording kept = recording;
    EXPECT_FALSE(MoveRecordingTo(kept, folder + "Video_3.mvf", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(wxFileExists(recording.m_strPath));
    ASSERT_TRUE(MoveRecordingTo(kept, folder + "Video_4.mvf", reason)) << reason;
    EXPECT_EQ(frames, CountFrames(folder + "Video_4.mvf"));
    // The side file is gone too: after the move, the video is all that is left of the recording.
    EXPECT_EQ((std::vector<std::string>{"Video_3.mvf", "Video_4.mvf"}), Listing(dir.Path()));

    // Another recording, discarded: nothing of it is left. The source is opened again after a
    // recording, as the main window does.
    engine.CloseSource(true);
    ASSERT_TRUE(Open());
    engine.Recorder().SetRequested(true);
    ASSERT_TRUE(WaitUntil([&] { return engine.Recorder().GetFramesWritten() >= 5; }));
    engine.Recorder().SetRequested(false);
    // The second message with value 0 in this test. Discarding then posts the first one with value
    // 1.
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 2, 0));
    tRecording second;
    ASSERT_TRUE(engine.Recorder().Take(second));
    EXPECT_TRUE(engine.DiscardRecording(second));
    EXPECT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Video_3.mvf", "Video_4.mvf"}), Listing(dir.Path()));
}

// The first half stops during the countdown, the second lets the delay of 1000 ms and the duration
// of 600 ms run out. Both use the same timing, and nobody drops the request in the second half.
TEST_F(CameraFixture, TheProtocolsDelayCountsDownAndAStopThenLeavesNoFile)
{
    tRecordTiming timing;
    timing.m_nDelayMs = 1000;
    timing.m_nDurationMs = 600;
    engine.Recorder().SetTiming(timing);
    ASSERT_TRUE(Open());
    engine.Recorder().SetUntimed(false);
    engine.Recorder().SetRequested(true);
    ASSERT_TRUE(WaitUntil([&] { return SnapshotText(engine).StartsWith("Start recording in"); }));
    // Stopped in the countdown: code 5 with 1, and no file.
    engine.Recorder().SetUntimed(true);
    engine.Recorder().SetRequested(false);
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 1));
    tRecording none;
    EXPECT_FALSE(engine.Recorder().Take(none));
    EXPECT_TRUE(Listing(dir.Path()).empty());

    // Let run: after the delay the writer opens, times start there, and the duration ends it.
    ASSERT_TRUE(Open(30));
    engine.Recorder().SetUntimed(false);
    engine.Recorder().SetRequested(true);
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    // Delay and duration make 1600 ms. The last frame may fall a little before the end, and the
    // clock is read just after the request, so 100 ms are given away.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 1500ms);
    tRecording recording;
    ASSERT_TRUE(engine.Recorder().Take(recording));
    EXPECT_EQ(0, recording.m_times[0]);
    EXPECT_LE(recording.GetDuration(), 600u);
    // At 30 frames a second, frames are about 33 ms apart, so the lower limit of 450 forgives some
    // four late or missing frames.
    EXPECT_GE(recording.GetDuration(), 450u);
    EXPECT_EQ(recording.GetFrameCount(), CountFrames(recording.m_strPath));
    DeleteRecordingFiles(recording);
}

TEST_F(CameraFixture, TwoEnginesRecordAtOnceIntoFilesOfTheirOwn)
{
    // The second engine has a camera and a log of its own, declared before it so that they outlive
    // it. The folder alone is shared, which puts the choice of file names to the test.
    CSyntheticCameras others(1);
    MessageLog otherLog;
    CVideoEngine other;
    other.Camera().SetProvider(&others);
    other.SetOwnerListener(&otherLog);
    other.Recorder().SetFolder(engine.Recorder().GetFolder());
    ASSERT_TRUE(Open());
    ASSERT_TRUE(other.OpenCamera("Bench Camera 0", 25, 320, 240));
    engine.Recorder().SetRequested(true);
    other.Recorder().SetRequested(true);
    ASSERT_TRUE(WaitUntil(
        [&]
        { return engine.Recorder().GetFramesWritten() >= 10 && other.Recorder().GetFramesWritten() >= 10; }));
    engine.Recorder().SetRequested(false);
    other.Recorder().SetRequested(false);
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    ASSERT_TRUE(otherLog.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    tRecording a, b;
    ASSERT_TRUE(engine.Recorder().Take(a));
    ASSERT_TRUE(other.Recorder().Take(b));
    EXPECT_NE(a.m_strPath, b.m_strPath);
    EXPECT_EQ(a.GetFrameCount(), CountFrames(a.m_strPath));
    EXPECT_EQ(b.GetFrameCount(), CountFrames(b.m_strPath));
    engine.DiscardRecording(a);
    other.DiscardRecording(b);
    other.SetOwnerListener(nullptr);
    // Each engine removed its own files, and together that leaves the shared folder empty.
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

// A flow that gives its commands at set times of its own clock.
class CScriptedFlow : public IFlowRunner
{
public:
    struct tStep
    {
        std::uint32_t ms;
        int kind;
    };
    explicit CScriptedFlow(std::vector<tStep> script) : m_script(std::move(script)) {}
    void InitForRun() override { m_next = 0; }
    bool OnSample(const tMyPoint&, std::uint32_t ms, CFlowCommands& commands) override
    {
        while (m_next < m_script.size() && ms >= m_script[m_next].ms)
            commands.push_back({m_script[m_next++].kind, 1});
        return !commands.empty();
    }

private:
    std::vector<tStep> m_script;
    size_t m_next = 0;
};

TEST_F(CameraFixture, RecordingByTheProtocolsFlowStartsAndStopsWhereTheFlowSays)
{
    struct Case
    {
        const char* name;
        std::vector<CScriptedFlow::tStep> script;
        bool file;
    };
    const Case cases[] = {
        {"started at 0.4 s, stopped at 1 s",
         {{0, kFlowStartTracking}, {400, kFlowStartRecording}, {1000, kFlowStopRecording}},
         true},
        {"stopped before it started", {{400, kFlowStopRecording}, {500, kFlowStartRecording}}, false},
    };
    int kept = 0;
    int withoutFile = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A recording ends its thread; the source opens again for the next, as the main window does.
        engine.CloseSource(true);
        ASSERT_TRUE(Open(30));
        // The engine takes over the flow, so each case hands in a fresh one.
        engine.Run().SetFlow(std::make_unique<CScriptedFlow>(c.script));
        // The delay and duration give way to the flow.
        engine.Recorder().SetTiming({5000, 100, 30, true});
        engine.Recorder().SetUntimed(false);
        engine.Recorder().SetRequested(true);
        // Until the flow says start, the caption shows that the recording waits for it.
        ASSERT_TRUE(WaitUntil(
            [&] { return SnapshotText(engine) == LangString(IDS_WAITING_FOR_PROTOCOL_RECORDING); }));
        if (!c.file)
        {
            ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, ++withoutFile, 1));
            tRecording none;
            EXPECT_FALSE(engine.Recorder().Take(none));
            EXPECT_TRUE(Listing(dir.Path()).empty());
            continue;
        }
        ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, ++kept, 0));
        // The first script asks for tracking at 0 ms, yet a plain recording does not start it.
        EXPECT_FALSE(engine.Run().IsTracking()) << "no analysis runs";
        tRecording recording;
        ASSERT_TRUE(engine.Recorder().Take(recording));
        EXPECT_EQ(0, recording.m_times[0]);
        // From the start to the stop of the flow, the stopping frame included.
        EXPECT_GE(recording.GetDuration(), 560u);
        EXPECT_LE(recording.GetDuration(), 700u);
        EXPECT_EQ(recording.GetFrameCount(), CountFrames(recording.m_strPath));
        engine.DiscardRecording(recording);
    }
    engine.Run().SetFlow(nullptr);
}

// The synthetic camera's dark animal found by grey range inside its round arena.
void DetectTheCamerasAnimal(CVideoEngine& engine, const testlib::SyntheticVideoSpec& spec)
{
    CLstZones layer;
    testlib::AddArenaZone(layer, spec.width, spec.height,
                          testlib::CircleBox(spec.arena.centre, spec.arena.radius), true);
    testlib::SetEngineDetection(engine, layer, testlib::DarkAnimalParams());
}

TEST_F(CameraFixture, ALiveAnalysisTracksTheFramesItRecordsAndEndsWithTheRecording)
{
    // This video is not written anywhere. It supplies the arena for the detection and the true
    // centre of the animal in each frame the camera shows.
    const testlib::SyntheticVideo video(testlib::CompactSpec(320, 240, 1000));
    enum class eEnd
    {
        Flow,
        User,
        Unplugged
    };
    struct Case
    {
        const char* name;
        std::vector<CScriptedFlow::tStep> script;
        eEnd end;
    };
    const Case cases[] = {
        {"the flow stops the recording at 1 s",
         {{300, kFlowStartTracking}, {1000, kFlowStopRecording}},
         eEnd::Flow},
        {"the user stops it", {{300, kFlowStartTracking}}, eEnd::User},
        {"the camera is unplugged", {{300, kFlowStartTracking}}, eEnd::Unplugged},
    };
    int ended = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts with the camera plugged in, whatever the one before did to it.
        cameras.state.plugged = true;
        engine.CloseSource(true);
        ASSERT_TRUE(Open(25));
        DetectTheCamerasAnimal(engine, video.Spec());
        engine.Recorder().SetTiming({-1, -1, 25, false});
        engine.Run().SetFlow(std::make_unique<CScriptedFlow>(c.script));
        // Frames of the live view come first; the analysis records from its own first frame.
        ASSERT_TRUE(WaitUntil([&] { return cameras.state.reads.load() > 5; }));
        // Noted before the analysis starts, so that a recording message posted during it would
        // show as a difference.
        const int recordingStates = log.Count(kMsgStatus, kStatusRecording);
        ASSERT_TRUE(engine.StartAnalysis());
        // Each round adds one such message, and ended still holds the number of rounds finished
        // before.
        EXPECT_EQ(1, log.Count(kMsgStatus, kStatusTestChanged, 1) - ended);
        if (c.end != eEnd::Flow)
        {
            // Eighty frames at 25 a second are 3.2 s, long after tracking began at 300 ms, so the
            // track has samples before the end is forced.
            ASSERT_TRUE(WaitUntil([&] { return engine.Recorder().GetFramesWritten() >= 80; }));
            if (c.end == eEnd::User)
            {
                engine.Run().SetStoppedByUser(true);
                engine.StopThreads();
            }
            else
                cameras.state.plugged = false;
        }
        ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusAnalysisEnded, ++ended));
        // The message says that the analysis is over, but the recording is taken after its thread
        // has ended too.
        ASSERT_TRUE(WaitUntil([&] { return !engine.IsRecordThreadAlive(); }));
        EXPECT_EQ(recordingStates, log.Count(kMsgStatus, kStatusRecording))
            << "an analysis keeps its recording itself";
        EXPECT_FALSE(engine.Run().IsAnalysing());

        tRecording recording;
        ASSERT_TRUE(engine.Recorder().Take(recording));
        const int frames = recording.GetFrameCount();
        EXPECT_EQ(0, recording.m_times[0]);
        if (c.end == eEnd::Flow)
        {
            // The frame the flow stops on is the last: the first at 1 s or later. A loaded
            // machine may deliver it late, so no bound on how late.
            ASSERT_GE(frames, 2);
            EXPECT_GE(recording.GetDuration(), 1000u);
            EXPECT_LT(recording.m_times[frames - 2], 1000);
        }
        const tVideoRunSummary run = engine.GetRunSummary();
        EXPECT_EQ(kTimeBaseOwn, run.m_nTimeBase);
        // Frames are numbered from 0, so the last of 26 is 25.
        EXPECT_EQ(frames - 1, run.m_nLastFrame);

        // Every sample is a frame of the recording at its time, and the animal where that frame
        // (known by the mark the camera draws) shows it.
        cv::VideoCapture reader(std::string(recording.m_strPath.utf8_str()), cv::CAP_FFMPEG);
        std::vector<cv::Mat> written;
        for (cv::Mat frame; reader.read(frame);)
            written.push_back(frame.clone());
        ASSERT_EQ(frames, static_cast<int>(written.size()));
        // The samples are read through pointers into the shared track, so the lock is held to the
        // end of the round and not just for one call.
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        const CTestTrack& track = engine.Snapshot().m_track;
        // Tracked from 0.3 s on.
        ASSERT_GT(track.GetPointCount(), frames / 3);
        for (int i = 0; i < track.GetPointCount(); ++i)
        {
            const tMyPoint& p = *track.GetPointAt(i);
            ASSERT_GE(p.NumFrame, 0);
            ASSERT_LT(p.NumFrame, frames);
            EXPECT_EQ(recording.m_times[p.NumFrame], p.MilliSec) << i;
            EXPECT_GE(p.MilliSec, 300) << "tracked from the flow's start";
            // The mark carries the camera's own frame number. It differs from the number in the
            // recording, because frames of the live view were shown before the first one was
            // recorded.
            const int shown = testlib::ReadFrameNumberMark(written[p.NumFrame]);
            ASSERT_GE(shown, 0) << p.NumFrame;
            const cv::Point2d truth = video.Truth()[shown].centre;
            EXPECT_NEAR(truth.x, p.ImgX, 3) << p.NumFrame;
            EXPECT_NEAR(truth.y, p.ImgY, 3) << p.NumFrame;
        }
        EXPECT_EQ(1, engine.Snapshot().m_first[2]) << "started by the flow";
        // The first entry is the frame where tracking began, not frame 0 of the recording, whereas
        // the last one is the final recorded frame.
        EXPECT_EQ(track.GetPointAt(0)->NumFrame, engine.Snapshot().m_first[0]);
        EXPECT_EQ(frames - 1, engine.Snapshot().m_last[0]);
        engine.DiscardRecording(recording);
    }
    engine.Run().SetFlow(nullptr);
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

TEST_F(CameraFixture, SizesAreProbedOnceThenReadFromTheCache)
{
    cameras.state.accepted = {{640, 480}, {1280, 720}};
    platform::SettingsStore& store = platform::SettingsStore::Get();
    const wxString section = "Webcams/" + EscapeCameraName("Bench Camera 0");
    // The store is shared by the whole process, so earlier entries have to go before the first
    // call can show a probe.
    store.DeleteSection("Webcams");
    // Its own 320 x 240 and the two it takes, as positions among the standard sizes.
    const std::vector<int> sizes{0, 1, 5};
    EXPECT_EQ(sizes, engine.GetCameraSizes("Bench Camera 0", 0, false));
    // Probing opens the camera, so a count of opens that stands still proves that the answer came
    // from the cache.
    int opens = cameras.state.opens;
    EXPECT_EQ(sizes, engine.GetCameraSizes("Bench Camera 0", 0, false));
    EXPECT_EQ(opens, cameras.state.opens.load()) << "from the cache";

    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    // Each round spoils the cache that the round before rewrote, and must end with the three sizes
    // stored again.
    const Case cases[] = {
        {"asked to probe", [] {}},
        {"a cache of another version", [&] { store.WriteInt(section, "Version", 0); }},
        {"sizes that are not standard",
         [&]
         {
             store.WriteInt(section, "Number", 1);
             store.WriteInt(section, "0_Width", 333);
             store.WriteInt(section, "0_Height", 222);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.spoil();
        opens = cameras.state.opens;
        // The first case alone asks for a probe. In the other two the call must find for itself
        // that the cache cannot be used.
        EXPECT_EQ(sizes, engine.GetCameraSizes("Bench Camera 0", 0, std::string(c.name) == "asked to probe"));
        EXPECT_GT(cameras.state.opens.load(), opens) << "probed again";
        EXPECT_EQ(3, store.ReadInt(section, "Number", 0));
        // Entries are numbered from 0, so 2_Width belongs to the third size, 1280 x 720.
        EXPECT_EQ(1280, store.ReadInt(section, "2_Width", 0));
    }
    // A camera no longer listed cannot be probed: what was found of it stays.
    opens = cameras.state.opens;
    // With a position of -1 there is no camera to open: the answer is empty even though a probe is
    // asked for, and the stored sizes are not overwritten.
    EXPECT_TRUE(engine.GetCameraSizes("Bench Camera 0", -1, true).empty());
    EXPECT_EQ(opens, cameras.state.opens.load());
    EXPECT_EQ(3, store.ReadInt(section, "Number", 0));
    EXPECT_EQ((std::vector<wxString>{"Bench Camera 0"}), engine.Camera().CachedNames());
}

TEST_F(CameraFixture, EveryCameraNameKeepsToASectionOfItsOwn)
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    store.DeleteSection("Webcams");
    // A value outside the camera sections, in the very place that the first name would reach if
    // its dots and slashes were kept.
    store.WriteInt("Config/View", "Kept", 7);
    const std::vector<wxString> names{
        "../../Config/View", "USB/Cam 2", wxString::FromUTF8("Caméra ü"), "a.b", "%41", "A"};
    for (const wxString& name : names)
    {
        SCOPED_TRACE(name);
        const wxString escaped = EscapeCameraName(name);
        EXPECT_EQ(wxString::npos, escaped.find_first_of("/.\\"));
        EXPECT_EQ(name, UnescapeCameraName(escaped));
        // The position 0 lets the one synthetic camera answer for every name, so that each gets a
        // section.
        engine.GetCameraSizes(name, 0, true);
    }
    std::vector<wxString> cached = engine.Camera().CachedNames();
    std::vector<wxString> expected = names;
    // The order of the cached names is not part of the test, so both lists are sorted before they
    // are compared.
    std::sort(cached.begin(), cached.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, cached);
    EXPECT_EQ((std::vector<wxString>{"Kept"}), store.ListValues("Config/View"));
    // The store outlives this test, so the sections made here are removed again.
    store.DeleteSection("Webcams");
}

} // namespace
