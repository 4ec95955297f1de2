#include "video/VideoEngine.h"

#include "FailingReader.h"
#include "MessageLog.h"

#include "core/AppMessages.h"
#include "detect/ParamsDetection.h"
#include "platform/AppMessage.h"
#include "platform/FfmpegReader.h"
#include "testlib/EngineRun.h"
#include "testlib/RealVideo.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using testlib::VideoFormat;
using namespace std::chrono_literals;

wxString W(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

class Progress : public IAnalysisProgress
{
public:
    bool HasWindow() const override { return true; }
    bool IsCancelled() const override { return m_bCancel; }
    void SetText(const wxString& text) override
    {
        long percent = -1;
        text.BeforeLast('%').Trim().AfterLast(' ').ToLong(&percent);
        m_percents.push_back(static_cast<int>(percent));
        EXPECT_TRUE(text.Contains("mouse 1")) << text;
    }
    bool m_bCancel = false;
    std::vector<int> m_percents;
};

// The default flow, optionally stopping with an argument at a given frame, and a hook per sample.
class TestFlow : public IFlowRunner
{
public:
    TestFlow(bool start, std::uint32_t maxMs, int stopFrame, int stopArg)
        : m_default(maxMs), m_bStart(start), m_nStopFrame(stopFrame), m_nStopArg(stopArg)
    {
    }
    void InitForRun() override { m_default.InitForRun(); }
    bool OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands) override
    {
        if (m_onSample)
            m_onSample(sample);
        if (sample.NumFrame == m_nStopFrame)
        {
            commands.push_back({kFlowStopTracking, m_nStopArg});
            return true;
        }
        return m_bStart && m_default.OnSample(sample, ms, commands);
    }
    std::function<void(const tMyPoint&)> m_onSample;

private:
    CDefaultFlowRunner m_default;
    bool m_bStart;
    int m_nStopFrame;
    int m_nStopArg;
};

testlib::SyntheticVideoSpec Spec(int width, int height, double fps, int frames)
{
    testlib::SyntheticVideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.fps = fps;
    spec.frameCount = frames;
    const double r = std::min(width, height) * 0.4;
    spec.arena.centre = {width / 2.0, height / 2.0 + 10};
    spec.arena.radius = r;
    spec.path = testlib::CirclePath(spec.arena.centre, r / 2, 90);
    return spec;
}

// A dark animal found by grey range inside the arena's rectangle, head on.
void SetGreyDetection(CVideoEngine& engine, const testlib::SyntheticVideoSpec& spec)
{
    CLstZones layer;
    testlib::AddArenaZone(layer, spec.width, spec.height,
                          testlib::CircleBox(spec.arena.centre, spec.arena.radius), true);
    testlib::SetEngineDetection(engine, layer, testlib::DarkAnimalParams(), 0.5, true);
}

struct tRunResult
{
    std::vector<tMyPoint> track;
    tSampleMark first = kNoSampleMark;
    tSampleMark last = kNoSampleMark;
    int curFrame = -1;
};

tRunResult TakeRun(CVideoEngine& engine)
{
    tRunResult r;
    r.track = testlib::RunSamples(engine);
    CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
    r.first = engine.Snapshot().m_first;
    r.last = engine.Snapshot().m_last;
    r.curFrame = engine.Source().GetCurrentFrame();
    return r;
}

tRunResult RunSync(CVideoEngine& engine, IFlowRunner& flow, bool head = true, Progress* progress = nullptr)
{
    Progress own;
    testlib::AnalyseFromStart(engine, flow, {"mouse 1", head}, progress != nullptr ? progress : &own);
    return TakeRun(engine);
}

tRunResult RunThreaded(CVideoEngine& engine, std::unique_ptr<IFlowRunner> flow, MessageLog& log)
{
    const int before = log.Count(kMsgStatus, kStatusAnalysisEnded);
    engine.Run().SetFlow(std::move(flow));
    engine.SetOwnerListener(&log);
    EXPECT_TRUE(engine.StartAnalysis());
    EXPECT_TRUE(log.WaitFor(kMsgStatus, kStatusAnalysisEnded, before + 1));
    engine.StopThreads();
    EXPECT_EQ(log.Count(kMsgStatus, kStatusAnalysisEnded), before + 1);
    EXPECT_FALSE(engine.m_bRunning);
    EXPECT_FALSE(engine.Run().IsAnalysing());
    engine.SetOwnerListener(nullptr);
    return TakeRun(engine);
}

// The first samples of b are those of a, field by field.
void ExpectSameSamples(const tRunResult& a, const tRunResult& b, size_t count, const std::string& name)
{
    ASSERT_LE(count, a.track.size()) << name;
    ASSERT_LE(count, b.track.size()) << name;
    for (size_t i = 0; i < count; ++i)
    {
        const tMyPoint& p = a.track[i];
        const tMyPoint& q = b.track[i];
        ASSERT_TRUE(p.NumFrame == q.NumFrame && p.MilliSec == q.MilliSec && p.ImgX == q.ImgX &&
                    p.ImgY == q.ImgY && p.HeadX == q.HeadX && p.HeadY == q.HeadY &&
                    p.BlobLeft == q.BlobLeft && p.BlobBottom == q.BlobBottom && p.Contour == q.Contour)
            << name << ": sample " << i << " frame " << p.NumFrame << " / " << q.NumFrame << " ms "
            << p.MilliSec << " / " << q.MilliSec << " centre " << p.ImgX << "," << p.ImgY << " / " << q.ImgX
            << "," << q.ImgY << " head " << p.HeadX << "," << p.HeadY << " / " << q.HeadX << "," << q.HeadY
            << " outline " << p.Contour.size() << " / " << q.Contour.size();
    }
}

void ExpectSameRuns(const tRunResult& a, const tRunResult& b, const std::string& name)
{
    EXPECT_EQ(a.first, b.first) << name;
    EXPECT_EQ(a.last, b.last) << name;
    EXPECT_EQ(a.curFrame, b.curFrame) << name;
    ASSERT_EQ(a.track.size(), b.track.size()) << name;
    ExpectSameSamples(a, b, a.track.size(), name);
}

// The video written in that format into dir and opened by the engine with grey detection; false when
// this FFmpeg does not write the format.
bool OpenWritten(CVideoEngine& engine, const testlib::TempDir& dir, VideoFormat format,
                 const testlib::SyntheticVideo& video)
{
    const auto& info = testlib::FormatInfo(format);
    if (!testlib::CanWrite(format))
        return false;
    const auto path = dir.File(std::string("clip") + info.extension);
    video.Write(path, format);
    const wxString file = W(path);
    EXPECT_EQ(kOpenDone, engine.OpenVideoFile(&file)) << info.name;
    SetGreyDetection(engine, video.Spec());
    return true;
}

TEST(AnalysisTest, FollowsTheTruthThroughTheEngineInEveryFormat)
{
    const VideoFormat formats[] = {VideoFormat::MjpgAvi, VideoFormat::H264Mp4, VideoFormat::Ffv1Mkv};
    for (const VideoFormat format : formats)
    {
        const auto& info = testlib::FormatInfo(format);
        testlib::TempDir dir;
        const testlib::SyntheticVideo video(Spec(640, 480, 25, 300));
        CVideoEngine engine;
        if (!OpenWritten(engine, dir, format, video))
            continue;
        TestFlow flow(true, 0, -1, 0);
        const tRunResult r = RunSync(engine, flow);

        EXPECT_EQ(r.curFrame, 299) << info.name;
        int within = 0;
        for (const tMyPoint& p : r.track)
        {
            ASSERT_GE(p.NumFrame, 0);
            ASSERT_LT(p.NumFrame, 300);
            const auto& truth = video.Truth()[static_cast<size_t>(p.NumFrame)];
            EXPECT_EQ(p.MilliSec, static_cast<int>(std::lround(truth.timeMs))) << info.name;
            if (std::hypot(p.ImgX - truth.centre.x, p.ImgY - truth.centre.y) <= 1.0)
                ++within;
        }
        EXPECT_GE(within, 0.99 * 300) << info.name << ": " << within << " of 300";
    }
}

TEST(AnalysisTest, ThreadedAndSynchronousRunsGiveTheSameTrack)
{
    testlib::TempDir dir;
    const auto path = dir.File("same.mp4");
    const testlib::SyntheticVideo video(Spec(320, 240, 25, 150));
    video.Write(path, VideoFormat::H264Mp4);

    struct Case
    {
        const char* name;
        bool start;
        std::uint32_t maxMs;
        int stopFrame;
        int stopArg;
        // Expected: last frame reached, size of the track, last tracked sample's frame, flow state
        // and action id.
        int curFrame;
        size_t samples;
        int lastTracked;
        int lastState;
        int lastArg;
    };
    const Case cases[] = {
        {"to the end", true, 0, -1, 0, 149, 150, 149, 0, -1},
        // 2000 ms are passed at frame 51 (2040 ms): that frame is tracked with the reason, and the
        // run ends there.
        {"maximum duration", true, 2000, -1, 0, 51, 52, 51, 2, -1},
        // A stop of the flow ends tracking, not the run.
        {"stop action of the flow", true, 0, 30, 7, 149, 31, 30, 1, 7},
        {"never tracks", false, 0, -1, 0, 149, 0, -1, -1, -1},
    };
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    SetGreyDetection(engine, video.Spec());
    MessageLog log;
    for (const Case& c : cases)
    {
        const auto expectLastFrameShown = [&](const char* run)
        {
            // The frame last analysed is both the one shown and the engine's current frame.
            EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Source().Frame()), c.curFrame) << c.name << run;
            CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
            EXPECT_EQ(engine.Snapshot().m_nFrame, c.curFrame) << c.name << run;
            EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Snapshot().m_source), c.curFrame) << c.name << run;
        };
        // Every step of every frame on the analysis thread, its pixels included, and the frames
        // converted on the reading thread alone: what the runs with the head step on a thread of
        // its own and their work shared out over threads must give, down to the frame they end on.
        const tReadThreads shared = engine.Run().Reading().m_readThreads;
        engine.Run().Reading().m_bPipelinedHead = false;
        engine.Run().Reading().m_readThreads.m_nConversion = 1;
        TestFlow singleFlow(c.start, c.maxMs, c.stopFrame, c.stopArg);
        const tRunResult single = RunSync(engine, singleFlow);
        expectLastFrameShown(", single-threaded");
        engine.Run().Reading().m_bPipelinedHead = true;
        engine.Run().Reading().m_readThreads = shared;
        // Frames taken for large ones: no head thread asked for is started, and every buffer the
        // snapshot gives back is freed, so the reader decodes into a new one each frame; through
        // VideoCapture alone, each frame is converted only when the analysis takes it.
        const size_t large = engine.Run().Reading().m_nLargeFrameBytes;
        engine.Run().Reading().m_nLargeFrameBytes = 0;
        for (const bool fast : {true, false})
        {
            engine.Run().Reading().m_bFastFrameReader = fast;
            TestFlow largeFlow(c.start, c.maxMs, c.stopFrame, c.stopArg);
            const tRunResult asLarge = RunSync(engine, largeFlow);
            expectLastFrameShown(fast ? ", as large frames" : ", as large frames converted on take");
            ExpectSameRuns(single, asLarge, c.name);
        }
        engine.Run().Reading().m_bFastFrameReader = true;
        engine.Run().Reading().m_nLargeFrameBytes = large;
        TestFlow syncFlow(c.start, c.maxMs, c.stopFrame, c.stopArg);
        const tRunResult sync = RunSync(engine, syncFlow);
        expectLastFrameShown(", synchronous");
        ExpectSameRuns(single, sync, c.name);
        const tRunResult threaded =
            RunThreaded(engine, std::make_unique<TestFlow>(c.start, c.maxMs, c.stopFrame, c.stopArg), log);
        expectLastFrameShown(", threaded");
        ExpectSameRuns(single, threaded, c.name);
        size_t heads = 0;
        for (const tMyPoint& p : single.track)
            heads += p.HeadX >= 0 && !p.Contour.empty() ? 1 : 0;
        EXPECT_GE(heads, c.samples * 9 / 10) << c.name;
        EXPECT_EQ(sync.curFrame, c.curFrame) << c.name;
        EXPECT_EQ(sync.track.size(), c.samples) << c.name;
        EXPECT_EQ(sync.last[2], c.lastState < 0 ? 0 : c.lastState) << c.name;
        EXPECT_EQ(sync.last[3], c.lastArg) << c.name;
        if (c.samples > 0)
        {
            EXPECT_EQ(sync.first, (tSampleMark{0, 0, 1, -1})) << c.name;
            EXPECT_EQ(sync.last[0], c.lastTracked) << c.name;
            EXPECT_EQ(sync.track.back().NumFrame, c.lastTracked) << c.name;
        }
        else
        {
            EXPECT_EQ(sync.first, kNoSampleMark) << c.name;
        }
        // The reader stands after the last frame reached whatever the read-ahead decoded: a short
        // step lands on the right frame.
        engine.NextFrame();
        if (c.curFrame < 149)
        {
            EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Source().Frame()), c.curFrame + 1) << c.name;
        }
    }
}

// After a run to the end, the file kept open and rewound shows what opening it again shows: the
// first frame, found again, its detection and the reader's state, in a constant-rate file and in
// one sought through its frame-time table.
TEST(AnalysisTest, RewindAfterARunShowsWhatOpeningAgainShows)
{
    for (const VideoFormat format : {VideoFormat::H264Mp4, VideoFormat::MjpgAvi})
    {
        const auto& info = testlib::FormatInfo(format);
        if (!testlib::CanWrite(format))
            continue;
        for (const bool own : {false, true})
        {
            const std::string name = std::string(info.name) + (own ? " as own recording" : "");
            testlib::TempDir dir;
            const testlib::SyntheticVideo video(Spec(320, 240, 25, 60));
            auto path = dir.File(std::string("rewind") + info.extension);
            video.Write(path, format);
            if (own)
                path = testlib::CopyAsMvf(path);
            const wxString file = W(path);
            CVideoEngine run, fresh;
            ASSERT_EQ(kOpenDone, run.OpenVideoFile(&file)) << name;
            SetGreyDetection(run, video.Spec());
            MessageLog log;
            RunThreaded(run, std::make_unique<TestFlow>(true, 0, -1, 0), log);
            ASSERT_EQ(59, run.Source().GetCurrentFrame()) << name;
            ASSERT_EQ(kSeekDone, run.RewindFile()) << name;

            SetGreyDetection(fresh, video.Spec());
            ASSERT_EQ(kOpenDone, fresh.OpenVideoFile(&file)) << name;
            EXPECT_EQ(0, run.Source().GetCurrentFrame()) << name;
            EXPECT_EQ(0, testlib::ReadFrameNumberMark(run.Source().Frame())) << name;
            EXPECT_EQ(0, cv::norm(run.Source().Frame(), fresh.Source().Frame(), cv::NORM_INF)) << name;
            EXPECT_EQ(fresh.ComputeSourceState(), run.ComputeSourceState()) << name;
            EXPECT_EQ(fresh.Source().GetFrameCount(), run.Source().GetFrameCount()) << name;
            EXPECT_EQ(fresh.Source().GetTimeBase(), run.Source().GetTimeBase()) << name;
            CRecursiveLockGuard a(run.Snapshot().m_lock, INFINITE), b(fresh.Snapshot().m_lock, INFINITE);
            EXPECT_EQ(0, run.Snapshot().m_nFrame) << name;
            EXPECT_EQ(0, cv::norm(run.Snapshot().m_source, fresh.Snapshot().m_source, cv::NORM_INF)) << name;
            EXPECT_EQ(fresh.Snapshot().m_strText, run.Snapshot().m_strText) << name;
            EXPECT_EQ(0, cv::norm(run.Snapshot().m_processed, fresh.Snapshot().m_processed, cv::NORM_INF))
                << name;
            EXPECT_EQ(fresh.Snapshot().m_blobs.size(), run.Snapshot().m_blobs.size()) << name;
            // And the file reads on from there as the fresh one does.
            for (int i = 1; i <= 3; ++i)
            {
                run.NextFrame();
                EXPECT_EQ(i, testlib::ReadFrameNumberMark(run.Source().Frame())) << name;
            }
        }
    }
}

// A large frame is shared with the snapshot instead of copied. What a holder of the shown frame
// (the window's picture) sees must stay as it was while the engine moves on, and the source and the
// snapshot must both give the frame moved to.
TEST(AnalysisTest, ALargeFrameSharedWithTheSnapshotStaysAsShown)
{
    testlib::TempDir dir;
    const testlib::SyntheticVideo video(Spec(320, 240, 25, 30));
    const auto path = dir.File("shared.avi");
    video.Write(path, VideoFormat::MjpgAvi);
    const wxString file = W(path);
    const auto goTo = [](int frame) { return [frame](CVideoEngine& e) { e.GotoFrame(frame); }; };
    const auto run = [](CVideoEngine& e)
    {
        MessageLog log;
        RunThreaded(e, std::make_unique<TestFlow>(true, 0, -1, 0), log);
    };
    struct tCase
    {
        const char* name;
        std::function<void(CVideoEngine&)> before;
        std::function<void(CVideoEngine&)> move;
        int frame;
        // The source holds the snapshot's frame itself (a run's end seeks the reader again).
        bool shared;
    };
    const tCase cases[] = {
        {"a seek", goTo(4), goTo(9), 9, true},
        {"the next frame", goTo(4), [](CVideoEngine& e) { e.NextFrame(); }, 5, true},
        {"the previous frame", goTo(4), [](CVideoEngine& e) { e.PreviousFrame(); }, 3, true},
        {"frames read on", goTo(4), [](CVideoEngine& e) { e.Source().ReadFrames(2, false); }, 6, true},
        {"a rewind", goTo(4), [](CVideoEngine& e) { e.RewindFile(); }, 0, true},
        {"a seek after a run", run, goTo(2), 2, false},
        // Its start shows the black frame before the first.
        {"a run", goTo(4), run, 29, true},
    };
    for (const tCase& c : cases)
    {
        CVideoEngine engine;
        engine.Run().Reading().m_nLargeFrameBytes = 0;
        ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file)) << c.name;
        SetGreyDetection(engine, video.Spec());
        c.before(engine);
        cv::Mat shown, copy;
        {
            CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
            if (c.shared)
            {
                EXPECT_EQ(engine.Snapshot().m_source.data, engine.Source().Frame().data) << c.name;
            }
            shown = engine.Snapshot().m_source;
            copy = shown.clone();
        }
        const int shownFrame = testlib::ReadFrameNumberMark(shown);
        c.move(engine);
        EXPECT_EQ(0, cv::norm(shown, copy, cv::NORM_INF)) << c.name;
        EXPECT_EQ(shownFrame, testlib::ReadFrameNumberMark(shown)) << c.name;
        EXPECT_EQ(c.frame, testlib::ReadFrameNumberMark(engine.Source().Frame())) << c.name;
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        EXPECT_EQ(c.frame, testlib::ReadFrameNumberMark(engine.Snapshot().m_source)) << c.name;
    }
}

TEST(AnalysisTest, FfmpegsReaderGivesVideoCapturesTracks)
{
    // B-frames in AVI shift every time stamp; VP9 and FFV1 decode through other paths.
    const VideoFormat formats[] = {VideoFormat::H264Mp4, VideoFormat::H264Avi, VideoFormat::MjpgAvi,
                                   VideoFormat::Ffv1Mkv, VideoFormat::Vp9Webm};
    for (const VideoFormat format : formats)
    {
        const auto& info = testlib::FormatInfo(format);
        testlib::TempDir dir;
        const testlib::SyntheticVideo video(Spec(320, 240, 25, 120));
        CVideoEngine engine;
        if (!OpenWritten(engine, dir, format, video))
            continue;
        tRunResult runs[2];
        for (const bool fast : {false, true})
        {
            engine.Run().Reading().m_bFastFrameReader = fast;
            TestFlow flow(true, 0, -1, 0);
            runs[fast ? 1 : 0] = RunSync(engine, flow);
            EXPECT_EQ(engine.Run().UsedFastReader(), fast) << info.name;
        }
        ExpectSameRuns(runs[0], runs[1], info.name);
        EXPECT_EQ(runs[1].track.size(), 120u) << info.name;
    }
}

// Frames too large for VideoCapture's decoder within memory are measured and analysed through
// FFmpeg's reader alone: the same frame count, size and track as through VideoCapture. The budget
// is made small so that a small video stands for a large one.
TEST(AnalysisTest, FramesTooLargeForVideoCapturesDecoderGiveItsTracksThroughTheOwnReader)
{
    for (const VideoFormat format : {VideoFormat::H264Mp4, VideoFormat::MjpgAvi})
    {
        const auto& info = testlib::FormatInfo(format);
        testlib::TempDir dir;
        const testlib::SyntheticVideo video(Spec(320, 240, 25, 120));
        tRunResult runs[2];
        int lastFrames[2] = {};
        for (const bool own : {false, true})
        {
            CVideoEngine engine;
            if (own)
                engine.Source().Capture().SetDecoderBytes(1);
            if (!OpenWritten(engine, dir, format, video))
                break;
            EXPECT_EQ(own, engine.Source().Capture().IsOwnReader()) << info.name;
            EXPECT_EQ(320, engine.Source().GetWidth()) << info.name;
            lastFrames[own] = engine.Source().GetLastFrame();
            TestFlow flow(true, 0, -1, 0);
            runs[own] = RunSync(engine, flow);
        }
        EXPECT_EQ(lastFrames[0], lastFrames[1]) << info.name;
        ExpectSameRuns(runs[0], runs[1], info.name);
        EXPECT_EQ(runs[1].track.size(), 120u) << info.name;
    }
}

// A variable rate's stamps move by uneven steps: its frames are counted one by one, not numbered
// by the stamps, whichever reader gives them.
TEST(AnalysisTest, FfmpegsReaderGivesVideoCapturesTracksAtAVariableRate)
{
    testlib::TempDir dir;
    const auto path = dir.File("vfr.mkv");
    if (!testlib::WriteVariableRateMatroska(path))
        GTEST_SKIP() << "no ffmpeg";
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    ASSERT_EQ(kTimeBaseFrameTimes, engine.Source().GetTimeBase());
    engine.Source().BuildFrameTimestamps(nullptr, &engine.Source().Times());
    ASSERT_EQ(100, engine.Source().Times().GetCount());
    SetGreyDetection(engine, testlib::SmallSpec(25, 100));
    tRunResult runs[2];
    for (const bool fast : {false, true})
    {
        engine.Run().Reading().m_bFastFrameReader = fast;
        TestFlow flow(true, 0, -1, 0);
        runs[fast ? 1 : 0] = RunSync(engine, flow);
        EXPECT_EQ(engine.Run().UsedFastReader(), fast);
    }
    ExpectSameRuns(runs[0], runs[1], "variable rate");
    ASSERT_EQ(runs[1].track.size(), 100u);
    EXPECT_EQ(runs[1].track[51].MilliSec, 2020);
}

// A damaged stretch of H.264 in Matroska: VideoCapture stops there when it reads on, yet finds
// frames after it when it seeks; FFmpeg's reader goes on past it with fewer frames than the file's.
// Counting those would shift every later time by the frames lost. The frames after the damage show
// stale pictures until a key frame, so their numbers are those FFmpeg's reader gives them by their
// stamps (checked against the drawn marks in its own tests).
TEST(AnalysisTest, FramesAfterADamagedStretchKeepTheirOwnNumberAndTime)
{
    constexpr int kFrames = 200;
    if (!testlib::CanWrite(VideoFormat::H264Mkv))
        GTEST_SKIP() << "no H.264 writer";
    testlib::TempDir dir;
    const testlib::SyntheticVideo video(Spec(320, 240, 25, kFrames));
    const auto path = dir.File("damaged.mkv");
    video.Write(path, VideoFormat::H264Mkv);
    testlib::DamageMiddle(path, 2048);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    ASSERT_EQ(kTimeBaseFixedRate, engine.Source().GetTimeBase());
    std::vector<int> expected;
    {
        platform::CFfmpegReader reader;
        ASSERT_TRUE(reader.Open(path.string(), 1));
        cv::Mat frame;
        while (reader.Read(frame) && reader.GetIndex() <= engine.Source().GetLastFrame())
            if (expected.empty() || reader.GetIndex() > expected.back())
                expected.push_back(reader.GetIndex());
    }
    ASSERT_LT(expected.size(), static_cast<size_t>(engine.Source().GetLastFrame() + 1))
        << "nothing lost: the test shows nothing";
    SetGreyDetection(engine, video.Spec());
    TestFlow flow(true, 0, -1, 0);
    const tRunResult sync = RunSync(engine, flow);
    ASSERT_TRUE(engine.Run().UsedFastReader());
    MessageLog log;
    ExpectSameRuns(sync, RunThreaded(engine, std::make_unique<TestFlow>(true, 0, -1, 0), log), "threaded");
    ASSERT_EQ(sync.track.size(), expected.size());
    int before = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const tMyPoint& p = sync.track[i];
        ASSERT_EQ(p.NumFrame, expected[i]) << "sample " << i;
        const auto& truth = video.Truth()[static_cast<size_t>(p.NumFrame)];
        ASSERT_EQ(p.MilliSec, static_cast<int>(std::lround(truth.timeMs))) << "frame " << p.NumFrame;
        if (p.NumFrame == static_cast<int>(i) &&
            std::hypot(p.ImgX - truth.centre.x, p.ImgY - truth.centre.y) <= 1.0)
            ++before;
    }
    // Up to the damage the frames are the file's own.
    EXPECT_GE(before, kFrames / 3);
}

// An intact file whose stamps skip frames a camera dropped: each frame read through FFmpeg's reader
// keeps the number its stamp gives, which is where the animal drawn in it stands.
TEST(AnalysisTest, FramesAfterDroppedOnesKeepTheNumberTheirStampGives)
{
    constexpr int kFrames = 120;
    testlib::TempDir dir;
    const testlib::SyntheticVideo video(Spec(320, 240, 25, kFrames));
    const auto source = dir.File("whole.avi");
    video.Write(source, VideoFormat::MjpgAvi);
    const auto path = dir.File("dropped.mkv");
    const std::string command = "ffmpeg -v error -y -i '" + source.string() +
                                "' -vf \"select='not(between(n,50,54))'\" -fps_mode passthrough -c:v mjpeg "
                                "-q:v 2 '" +
                                path.string() + "'";
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0 || std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no ffmpeg";
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    ASSERT_EQ(kTimeBaseFixedRate, engine.Source().GetTimeBase());
    SetGreyDetection(engine, video.Spec());
    TestFlow flow(true, 0, -1, 0);
    const tRunResult run = RunSync(engine, flow);
    ASSERT_TRUE(engine.Run().UsedFastReader());
    ASSERT_EQ(run.track.size(), static_cast<size_t>(kFrames - 5));
    for (const tMyPoint& p : run.track)
    {
        ASSERT_LT(p.NumFrame, kFrames);
        EXPECT_TRUE(p.NumFrame < 50 || p.NumFrame > 54) << "frame " << p.NumFrame << " was dropped";
        const auto& truth = video.Truth()[static_cast<size_t>(p.NumFrame)];
        EXPECT_LE(std::hypot(p.ImgX - truth.centre.x, p.ImgY - truth.centre.y), 1.0)
            << "frame " << p.NumFrame;
    }
}

TEST(AnalysisTest, AFailureOfFfmpegsReaderHandsTheRunToVideoCaptureAtThatFrame)
{
    // Inter frames make the seek back decode from a key frame; MJPG seeks straight to the frame.
    const VideoFormat formats[] = {VideoFormat::H264Mp4, VideoFormat::MjpgAvi};
    // The reader takes over on its third frame; the last is frame 119.
    const int failures[] = {10, 57, 119};
    for (const VideoFormat format : formats)
    {
        const auto& info = testlib::FormatInfo(format);
        testlib::TempDir dir;
        const testlib::SyntheticVideo video(Spec(320, 240, 25, 120));
        CVideoEngine engine;
        if (!OpenWritten(engine, dir, format, video))
            continue;
        engine.Run().Reading().m_bFastFrameReader = false;
        TestFlow plainFlow(true, 0, -1, 0);
        const tRunResult plain = RunSync(engine, plainFlow);
        ASSERT_EQ(plain.track.size(), 120u) << info.name;
        engine.Run().Reading().m_bFastFrameReader = true;
        MessageLog log;
        for (const int failAt : failures)
        {
            const std::string name = std::string(info.name) + ", failing at " + std::to_string(failAt);
            engine.Run().Reading().m_makeFastReader = [failAt]
            { return std::make_unique<FailingReader>(failAt); };
            engine.Source().ClearLastError();
            TestFlow flow(true, 0, -1, 0);
            ExpectSameRuns(plain, RunSync(engine, flow), name + ", synchronous");
            EXPECT_TRUE(engine.Run().UsedFastReader()) << name;
            EXPECT_TRUE(engine.Source().GetLastError().empty())
                << name << ": " << engine.Source().GetLastError();
            ExpectSameRuns(plain, RunThreaded(engine, std::make_unique<TestFlow>(true, 0, -1, 0), log),
                           name + ", threaded");
            // The reader stands right after the last frame, as the short seeks expect.
            engine.GotoFrame(100);
            EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Source().Frame()), 100) << name;
            engine.NextFrame();
            EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Source().Frame()), 101) << name;
        }
        engine.Run().Reading().m_makeFastReader = {};
    }
}

TEST(AnalysisTest, RepeatedTimeStampsSkipOnlyWithFrameTimes)
{
    testlib::TempDir dir;
    const auto path = dir.File("times.avi");
    testlib::SyntheticVideo(Spec(320, 240, 25, 40)).Write(path, VideoFormat::MjpgAvi);
    struct Case
    {
        int timeBase;
        int curFrame;
        bool hasFrame10;
        int lastSampleFrame;
    };
    const Case cases[] = {{kTimeBaseFrameTimes, 39, false, 39}, {kTimeBaseFixedRate, 10, false, 9}};
    for (const Case& c : cases)
    {
        CVideoEngine engine;
        const wxString file = W(path);
        ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
        SetGreyDetection(engine, Spec(320, 240, 25, 40));
        CFrameTimeTable built;
        engine.Source().BuildFrameTimestamps(nullptr, &built);
        ASSERT_EQ(built.GetCount(), 40);
        engine.Source().Times().Free();
        for (int i = 0; i < built.GetCount(); ++i)
            engine.Source().Times().Add(i == 10 ? built[9] : built[i]);
        engine.Source().SetTimeBase(c.timeBase);
        TestFlow flow(true, 0, -1, 0);
        const tRunResult r = RunSync(engine, flow);
        EXPECT_EQ(r.curFrame, c.curFrame) << c.timeBase;
        ASSERT_FALSE(r.track.empty());
        EXPECT_EQ(r.track.back().NumFrame, c.lastSampleFrame) << c.timeBase;
        bool has10 = false;
        for (const auto& p : r.track)
            has10 = has10 || p.NumFrame == 10;
        EXPECT_EQ(has10, c.hasFrame10) << c.timeBase;
    }
}

TEST(AnalysisTest, SynchronousProgressAndCancel)
{
    testlib::TempDir dir;
    const auto path = dir.File("progress.avi");
    testlib::SyntheticVideo(Spec(320, 240, 25, 60)).Write(path, VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    SetGreyDetection(engine, Spec(320, 240, 25, 60));

    Progress whole;
    TestFlow flow(true, 0, -1, 0);
    const tRunResult all = RunSync(engine, flow, true, &whole);
    EXPECT_EQ(all.track.size(), 60u);
    ASSERT_GE(whole.m_percents.size(), 3u);
    EXPECT_EQ(whole.m_percents.front(), 0);
    EXPECT_EQ(whole.m_percents.back(), 100);
    for (size_t i = 1; i < whole.m_percents.size(); ++i)
        EXPECT_GT(whole.m_percents[i], whole.m_percents[i - 1]);

    // Cancel while frame 20 is analysed: that frame is kept, the next is never read.
    Progress cancelled;
    TestFlow stopping(true, 0, -1, 0);
    stopping.m_onSample = [&](const tMyPoint& p)
    {
        if (p.NumFrame == 20)
            cancelled.m_bCancel = true;
    };
    const tRunResult part = RunSync(engine, stopping, true, &cancelled);
    ASSERT_EQ(part.track.size(), 21u);
    EXPECT_EQ(part.track.back().NumFrame, 20);
    EXPECT_EQ(part.curFrame, 20);
    engine.NextFrame();
    EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Source().Frame()), 21);

    // Cancelled before its first frame, once the read-ahead has decoded some: the reader goes back
    // to the start, so the next run's first frame is the file's first.
    class SlowCancel : public Progress
    {
    public:
        bool IsCancelled() const override
        {
            std::this_thread::sleep_for(50ms);
            return true;
        }
    };
    SlowCancel early;
    TestFlow never(true, 0, -1, 0);
    EXPECT_TRUE(RunSync(engine, never, true, &early).track.empty());
    EXPECT_EQ(engine.Source().GetCurrentFrame(), -1);
    TestFlow again(true, 0, -1, 0);
    const tRunResult after = RunSync(engine, again);
    ExpectSameRuns(all, after, "after a run cancelled at once");

    // A closed reader: nothing happens.
    CVideoEngine closed;
    TestFlow none(true, 0, -1, 0);
    Progress untouched;
    closed.AnalyseVideoSync({"mouse 1", false}, none, untouched);
    EXPECT_TRUE(untouched.m_percents.empty());
    EXPECT_FALSE(closed.Run().IsAnalysing());
}

TEST(AnalysisTest, ThousandStartsAndStopsNeitherHangNorLoseTheEnd)
{
    testlib::TempDir dir;
    const auto path = dir.File("cycles.avi");
    testlib::SyntheticVideo(Spec(320, 240, 25, 12)).Write(path, VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    SetGreyDetection(engine, Spec(320, 240, 25, 12));
    // Every stopped analysis holds the first samples of the whole one, nothing out of order or lost
    // between the segmenting and the head step.
    CDefaultFlowRunner wholeFlow;
    const tRunResult whole = RunSync(engine, wholeFlow);
    ASSERT_EQ(whole.track.size(), 12u);
    MessageLog log;
    engine.SetOwnerListener(&log);
    engine.SetViewListener(&log);
    int analyses = 0;
    for (int i = 0; i < 1000; ++i)
    {
        if (i % 2 == 0)
        {
            engine.Run().SetFlow(std::make_unique<CDefaultFlowRunner>());
            engine.StartAnalysis();
            ++analyses;
        }
        else
            engine.StartPlaybackAtSpeed(1 + i % 5, i % 3 == 0);
        // Now at once, now after a few frames, now after the end.
        if (i % 3 == 1)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        engine.StopThreads();
        ASSERT_FALSE(engine.m_bRunning) << i;
        ASSERT_FALSE(engine.Run().IsAnalysing()) << i;
        ASSERT_EQ(log.Count(kMsgStatus, kStatusAnalysisEnded), analyses) << i;
        if (i % 2 == 0)
        {
            const tRunResult part = TakeRun(engine);
            ExpectSameSamples(whole, part, part.track.size(), "cycle " + std::to_string(i));
            if (!part.track.empty())
            {
                ASSERT_EQ(part.curFrame, part.track.back().NumFrame) << i;
            }
        }
    }
    engine.StopThreads();
    EXPECT_EQ(log.Count(kMsgStatus, kStatusTestChanged), analyses);
    // An engine without a file still ends its analysis with the message.
    CVideoEngine closed;
    closed.SetOwnerListener(&log);
    closed.StartAnalysis();
    closed.StopThreads();
    EXPECT_EQ(log.Count(kMsgStatus, kStatusAnalysisEnded), analyses + 1);
    EXPECT_FALSE(closed.Run().IsAnalysing());
    engine.SetOwnerListener(nullptr);
    engine.SetViewListener(nullptr);
}

TEST(PlaybackTest, SpeedTable)
{
    struct Case
    {
        int speed;
        bool faster;
        double fps;
        int grab;
        double factor;
        int slower;
    };
    const Case cases[] = {
        {10, true, 10, 4, 0.4, 1},  {5, true, 30, 5, 1.0, 1},  {2, true, 10, 1, 0.5, 1},
        {20, true, 30, 20, 1.0, 1}, {2, false, 30, 1, 1.0, 2}, {1, true, 30, 1, 1.0, 1},
        {0, false, 30, 1, 1.0, 1},
    };
    for (const Case& c : cases)
    {
        const tPlaybackSpeed s = DerivePlaybackSpeed(c.speed, c.faster, c.fps);
        EXPECT_EQ(s.m_nGrab, c.grab) << c.speed << " " << c.faster << " " << c.fps;
        EXPECT_DOUBLE_EQ(s.m_dIntervalFactor, c.factor) << c.speed << " " << c.faster << " " << c.fps;
        EXPECT_EQ(s.m_nSlower, c.slower) << c.speed << " " << c.faster << " " << c.fps;
    }
}

TEST(PlaybackTest, PlaysToTheLastFrameAtItsPace)
{
    testlib::TempDir dir;
    const auto path = dir.File("play.avi");
    testlib::SyntheticVideo(Spec(320, 240, 50, 20)).Write(path, VideoFormat::MjpgAvi);
    struct Case
    {
        int speed;
        bool faster;
        int shown;
        double minMs;
    };
    // From frame 0: 19 frames at 20 ms; 2 faster at 50 frames/s grabs 2 a pass, the last pass 1;
    // 2 slower waits 40 ms a frame.
    const Case cases[] = {
        {1, true, 19, 18 * 20 * 0.9}, {2, true, 10, 9 * 20 * 0.9}, {2, false, 19, 18 * 40 * 0.9}};
    for (const Case& c : cases)
    {
        CVideoEngine engine;
        const wxString file = W(path);
        ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
        SetGreyDetection(engine, Spec(320, 240, 50, 20));
        MessageLog view;
        engine.SetViewListener(&view);
        const auto start = std::chrono::steady_clock::now();
        engine.StartPlaybackAtSpeed(c.speed, c.faster);
        while (!engine.IsThreadDone())
            std::this_thread::sleep_for(1ms);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        engine.StopThreads();
        EXPECT_EQ(view.Count(kMsgNewFrame), c.shown) << c.speed << c.faster;
        EXPECT_EQ(engine.Source().GetCurrentFrame(), 19);
        EXPECT_GE(ms, c.minMs) << c.speed << c.faster;
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        EXPECT_EQ(engine.Snapshot().m_nFrame, 19);
        EXPECT_EQ(engine.Snapshot().m_track.GetPointCount(), 0);
        EXPECT_EQ(testlib::ReadFrameNumberMark(engine.Snapshot().m_source), 19);
        engine.SetViewListener(nullptr);
    }
}

TEST(ProcessFrameTest, DetectsTheFrameShownOrShowsItsStoredSample)
{
    testlib::TempDir dir;
    const auto path = dir.File("shown.avi");
    const testlib::SyntheticVideo video(Spec(320, 240, 25, 20));
    video.Write(path, VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    MessageLog view;
    engine.SetViewListener(&view);
    SetGreyDetection(engine, video.Spec());

    ASSERT_EQ(kSeekDone, engine.GotoFrame(5));
    EXPECT_EQ(view.Count(kMsgNewFrame), 1);
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        EXPECT_EQ(engine.Snapshot().m_nFrame, 5);
        EXPECT_EQ(engine.Snapshot().m_nTimeMs, 200);
        EXPECT_GT(cv::countNonZero(engine.Snapshot().m_processed), 0);
        ASSERT_FALSE(engine.Snapshot().m_blobs.empty());
        const auto& truth = video.Truth()[5];
        bool near = false;
        for (const auto& b : engine.Snapshot().m_blobs)
            near = near || (b.Selected && std::hypot(b.X - truth.centre.x, b.Y - truth.centre.y) <= 1.5);
        EXPECT_TRUE(near);
    }
    // An analysed test shows its stored outline and box, and nothing where it has no sample.
    tMyPoint stored;
    stored.NumFrame = 8;
    stored.MilliSec = 320;
    stored.ImgX = 100;
    stored.ImgY = 100;
    stored.BlobLeft = 90;
    stored.BlobTop = 95;
    stored.BlobRight = 110;
    stored.BlobBottom = 105;
    stored.Contour = {{90, 95}, {110, 95}, {110, 105}, {90, 105}};
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        engine.Snapshot().m_track.AddPoint(stored, false);
    }
    engine.Display().m_bShowStoredTrack = true;
    engine.GotoFrame(8);
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        ASSERT_EQ(engine.Snapshot().m_blobs.size(), 1u);
        const tMyBlob& b = engine.Snapshot().m_blobs[0];
        EXPECT_TRUE(b.Selected);
        EXPECT_EQ(b.Left, 90);
        EXPECT_EQ(b.Bottom, 105);
        EXPECT_EQ(b.X, 100);
        EXPECT_EQ(cv::countNonZero(engine.Snapshot().m_processed), 21 * 11);
    }
    engine.GotoFrame(9);
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        EXPECT_TRUE(engine.Snapshot().m_blobs.empty());
        EXPECT_EQ(cv::countNonZero(engine.Snapshot().m_processed), 0);
    }
    engine.SetViewListener(nullptr);
}

// The per-pixel maximum of frames spread over the file: the light floor without the dark animal.
cv::Mat FloorReference(const std::string& path, int frames)
{
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    const int count = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    cv::Mat reference, frame;
    for (int i = 0; i < frames; ++i)
    {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(i) * (count - 1) / frames);
        if (!capture.read(frame))
            continue;
        if (reference.empty())
            reference = frame.clone();
        else
            reference = cv::max(reference, frame);
    }
    return reference;
}

std::filesystem::path OpenFieldVideo()
{
    return testlib::SharedDataFile("open-field-mouse.mp4");
}

TEST(AnalysisTest, FindsTheMouseOfTheOpenField)
{
    const std::filesystem::path path = OpenFieldVideo();
    if (path.empty())
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    CParamsDetection params;
    params.m_nMode = DetectionMode::Difference;
    params.m_nThreshold = 50;
    params.m_bAutoThreshold = false;
    params.m_nSizeFilter = 0;
    CLstZones layer;
    testlib::OpenFieldZones(layer, false);
    testlib::SetEngineDetection(engine, layer, params, 0.25);
    {
        CRecursiveLockGuard guard(engine.GetLock(), INFINITE);
        engine.Detection().m_imgRef = FloorReference(path.string(), 25);
    }
    // One second past 1000 frames at 30 frames/s stops the run.
    CDefaultFlowRunner flow(33300);
    const tRunResult r = RunSync(engine, flow, false);
    EXPECT_EQ(r.last[2], 2);
    const int frames = r.curFrame + 1;
    EXPECT_GE(frames, 1000);
    EXPECT_GE(static_cast<double>(r.track.size()), 0.99 * frames) << r.track.size() << " of " << frames;
    for (const tMyPoint& p : r.track)
        EXPECT_LE(std::hypot(p.ImgX - 308, p.ImgY - 235), 215) << p.NumFrame;
}

// Mode 0 with the reference the automatic set-up makes from the video itself, over the whole file.
TEST(AnalysisTest, AutomaticSetUpFindsTheFloorAndTheMouseOfTheOpenField)
{
    const std::filesystem::path path = OpenFieldVideo();
    if (path.empty())
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    CVideoEngine engine;
    engine.SetProcessOnChange(false);
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    CLstZones layer;
    testlib::OpenFieldZones(layer, true);
    const CParamsDetection params = testlib::AutomaticParams(2, 40);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    settings.SetFromParams(&params, tAnimalArea());
    ASSERT_NEAR(1.05, settings.m_dScale, 1e-12);

    const auto start = std::chrono::steady_clock::now();
    cv::Mat reference;
    ASSERT_TRUE(engine.AutoDetectSetup(reference, &settings, &layer));
    const auto setUp = std::chrono::steady_clock::now() - start;
    std::printf("automatic set-up: %.2f s\n", std::chrono::duration<double>(setUp).count());
    const CRect& a = settings.m_rcArena;
    const cv::Rect arena(a.left, a.top, a.Width(), a.Height());
    ASSERT_EQ(arena.size(), reference.size());
    const cv::Mat empty = testlib::MedianGreyBackground(path.string(), 50);
    cv::Mat difference;
    cv::absdiff(reference, empty(arena), difference);
    EXPECT_LT(cv::mean(difference, settings.m_mskArena)[0], 3.0);

    {
        CRecursiveLockGuard guard(engine.GetLock(), INFINITE);
        engine.Detection() = settings;
        engine.Detection().m_nMode = DetectionMode::Automatic;
        engine.Detection().m_bAutoReference = true;
        engine.Detection().m_imgRef = reference;
    }
    CDefaultFlowRunner flow;
    const tRunResult r = RunSync(engine, flow, false);
    const int frames = r.curFrame + 1;
    EXPECT_GE(frames, 9990);
    EXPECT_GE(static_cast<double>(r.track.size()), 0.99 * frames) << r.track.size() << " of " << frames;
}

} // namespace
