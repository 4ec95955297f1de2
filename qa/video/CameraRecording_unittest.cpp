#include "video/VideoEngine.h"

#include "FolderListing.h"
#include "SyntheticCamera.h"

#include "MessageLog.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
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
    CRecursiveLockGuard hold(engine.m_snapshot.m_lock, INFINITE);
    return engine.m_snapshot.m_strText;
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
        engine.m_pCameras = &cameras;
        engine.m_pNotifyWnd = &log;
        engine.m_pView = &log;
        engine.m_strRecordFolder = wxString::FromUTF8(dir.Path().string()) + "/";
    }
    ~CameraFixture() override
    {
        engine.CloseSource(true);
        engine.m_pNotifyWnd = nullptr;
        engine.m_pView = nullptr;
    }
    bool Open(int rate = 25) { return engine.OpenCamera("Bench Camera 0", rate, 320, 240); }

    testlib::TempDir dir;
    CSyntheticCameras cameras{1};
    MessageLog log;
    CVideoEngine engine;
};

TEST(CameraDevices, WithoutACameraNothingIsOpenedOrGuessed)
{
    CSyntheticCameras none(0);
    CVideoEngine engine;
    engine.m_pCameras = &none;
    EXPECT_TRUE(engine.ListCameras().empty());
    EXPECT_FALSE(engine.OpenCamera("Bench Camera 0", 25, 320, 240));
    EXPECT_EQ(kCameraNotFound, engine.m_nOpenError);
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
    EXPECT_EQ(kCameraRefusedSize, engine.m_nOpenError);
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
        engine.m_bRecordUntimed = true;
        ASSERT_TRUE(Open(c.rate));
        engine.m_bRecordRequested = true;
        ASSERT_TRUE(WaitUntil([&] { return engine.GetRecordedFrameCount() >= 12; }));
        const int reads = cameras.state.reads;
        engine.m_bRecordRequested = false;
        ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, ++ended, 0));
        tRecording recording;
        ASSERT_TRUE(engine.TakeRecording(recording));
        const double ratio = static_cast<double>(reads) / recording.GetFrameCount();
        EXPECT_NEAR(c.ratio, ratio, c.ratio * 0.35);
        engine.DiscardRecording(recording);
        cameras.state.reads = 0;
    }
}

TEST_F(CameraFixture, AnUnpluggedCameraGivesOneMarkerAndResumesWhenBack)
{
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitUntil([&] { return SnapshotText(engine) != wxString() || cameras.state.reads > 5; }));
    cameras.state.plugged = false;
    std::this_thread::sleep_for(900ms);
    EXPECT_EQ(1, log.Count(kMsgWriterFailed));
    const int opens = cameras.state.opens;
    EXPECT_GE(opens, 3) << "tried again about every 200 ms";
    const int before = log.Count(kMsgNewFrame);
    cameras.state.plugged = true;
    ASSERT_TRUE(WaitUntil([&] { return log.Count(kMsgNewFrame) > before + 5; }));
    EXPECT_EQ(1, log.Count(kMsgWriterFailed));
    EXPECT_TRUE(engine.m_bRunning);
}

TEST_F(CameraFixture, RecordNowStopKeepAndDiscard)
{
    engine.m_recordTiming.m_nDurationMs = 10 * 60 * 1000;
    ASSERT_TRUE(Open());
    engine.m_bRecordUntimed = true;
    engine.m_bRecordRequested = true;
    ASSERT_TRUE(WaitUntil([&] { return engine.GetRecordedFrameCount() >= 20; }));
    // Record now ignores the protocol's duration: the caption is the elapsed time alone.
    EXPECT_EQ(wxString::npos, SnapshotText(engine).find('/'));
    engine.m_bRecordRequested = false;
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    tRecording recording;
    ASSERT_TRUE(engine.TakeRecording(recording));
    EXPECT_FALSE(engine.TakeRecording(recording)) << "taken once";
    const int frames = recording.GetFrameCount();
    EXPECT_GE(frames, 20);
    for (int i = 1; i < frames; ++i)
        EXPECT_GT(recording.m_times[i], recording.m_times[i - 1]) << i;
    EXPECT_EQ(0, recording.m_times[0]);
    EXPECT_EQ(320, recording.m_nWidth);
    // The side file holds the same times.
    std::ifstream side(std::string(recording.m_strTimesPath.utf8_str()));
    int lines = 0;
    for (std::string line; std::getline(side, line);)
        EXPECT_EQ(recording.m_times[lines++], std::stoi(line));
    EXPECT_EQ(frames, lines);

    // Keeping never replaces a file: a destination that exists leaves everything as it was.
    const wxString folder = engine.m_strRecordFolder;
    std::ofstream(dir.File("Video_3.mvf")) << "theirs";
    wxString reason;
    tRecording kept = recording;
    EXPECT_FALSE(MoveRecordingTo(kept, folder + "Video_3.mvf", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(wxFileExists(recording.m_strPath));
    ASSERT_TRUE(MoveRecordingTo(kept, folder + "Video_4.mvf", reason)) << reason;
    EXPECT_EQ(frames, CountFrames(folder + "Video_4.mvf"));
    EXPECT_EQ((std::vector<std::string>{"Video_3.mvf", "Video_4.mvf"}), Listing(dir.Path()));

    // Another recording, discarded: nothing of it is left. The source is opened again after a
    // recording, as the main window does.
    engine.CloseSource(true);
    ASSERT_TRUE(Open());
    engine.m_bRecordRequested = true;
    ASSERT_TRUE(WaitUntil([&] { return engine.GetRecordedFrameCount() >= 5; }));
    engine.m_bRecordRequested = false;
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 2, 0));
    tRecording second;
    ASSERT_TRUE(engine.TakeRecording(second));
    EXPECT_TRUE(engine.DiscardRecording(second));
    EXPECT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"Video_3.mvf", "Video_4.mvf"}), Listing(dir.Path()));
}

TEST_F(CameraFixture, TheProtocolsDelayCountsDownAndAStopThenLeavesNoFile)
{
    engine.m_recordTiming.m_nDelayMs = 1000;
    engine.m_recordTiming.m_nDurationMs = 600;
    ASSERT_TRUE(Open());
    engine.m_bRecordUntimed = false;
    engine.m_bRecordRequested = true;
    ASSERT_TRUE(WaitUntil([&] { return SnapshotText(engine).StartsWith("Start recording in"); }));
    // Stopped in the countdown: code 5 with 1, and no file.
    engine.m_bRecordUntimed = true;
    engine.m_bRecordRequested = false;
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 1));
    tRecording none;
    EXPECT_FALSE(engine.TakeRecording(none));
    EXPECT_TRUE(Listing(dir.Path()).empty());

    // Let run: after the delay the writer opens, times start there, and the duration ends it.
    ASSERT_TRUE(Open(30));
    engine.m_bRecordUntimed = false;
    engine.m_bRecordRequested = true;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 1500ms);
    tRecording recording;
    ASSERT_TRUE(engine.TakeRecording(recording));
    EXPECT_EQ(0, recording.m_times[0]);
    EXPECT_LE(recording.GetDuration(), 600u);
    EXPECT_GE(recording.GetDuration(), 450u);
    EXPECT_EQ(recording.GetFrameCount(), CountFrames(recording.m_strPath));
    DeleteRecordingFiles(recording);
}

TEST_F(CameraFixture, TwoEnginesRecordAtOnceIntoFilesOfTheirOwn)
{
    CSyntheticCameras others(1);
    MessageLog otherLog;
    CVideoEngine other;
    other.m_pCameras = &others;
    other.m_pNotifyWnd = &otherLog;
    other.m_strRecordFolder = engine.m_strRecordFolder;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(other.OpenCamera("Bench Camera 0", 25, 320, 240));
    engine.m_bRecordRequested = true;
    other.m_bRecordRequested = true;
    ASSERT_TRUE(WaitUntil(
        [&] { return engine.GetRecordedFrameCount() >= 10 && other.GetRecordedFrameCount() >= 10; }));
    engine.m_bRecordRequested = false;
    other.m_bRecordRequested = false;
    ASSERT_TRUE(log.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    ASSERT_TRUE(otherLog.WaitFor(kMsgStatus, kStatusRecording, 1, 0));
    tRecording a, b;
    ASSERT_TRUE(engine.TakeRecording(a));
    ASSERT_TRUE(other.TakeRecording(b));
    EXPECT_NE(a.m_strPath, b.m_strPath);
    EXPECT_EQ(a.GetFrameCount(), CountFrames(a.m_strPath));
    EXPECT_EQ(b.GetFrameCount(), CountFrames(b.m_strPath));
    engine.DiscardRecording(a);
    other.DiscardRecording(b);
    other.m_pNotifyWnd = nullptr;
    EXPECT_TRUE(Listing(dir.Path()).empty());
}

} // namespace
