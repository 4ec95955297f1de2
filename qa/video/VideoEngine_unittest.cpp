/*
 * Drives the video engine over generated clips and checks that opening, seeking, stepping, timing
 * and closing agree with what was written. Generated frames carry their number in the picture, so
 * the tests compare the engine's frame counter with a number read back from the pixels. Clips go
 * to a temporary folder, are opened with OpenVideoFile and moved through with GotoFrame, NextFrame
 * and PreviousFrame. Further tests cover the time base chosen on opening, damaged files, the state
 * messages posted to a listener and a real recording decoded independently.
 */
#include "video/VideoEngine.h"

#include "core/AppMessages.h"
#include "platform/AppMessage.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/EngineMessages.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace
{

using testlib::VideoFormat;

constexpr int kFrames = 80;

using testlib::SmallSpec;

wxString W(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Reads the number drawn in the frame now held, which shows what was really decoded;
// GetCurrentFrame alone could be right over a wrong picture.
int Mark(const CVideoEngine& engine)
{
    return testlib::ReadFrameNumberMark(engine.Source().Frame());
}

// An empty frame counts as not black, so a test expecting the black picture fails when there is no
// picture. countNonZero takes a single channel, hence the grey copy.
bool IsBlack(const cv::Mat& frame)
{
    if (frame.empty())
        return false;
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(grey) == 0;
}

// Seeks from wherever the previous one left the reader: far jumps both ways, short steps forward
// (read on without repositioning), one step back, the same frame again.
std::vector<int> SeekTargets(int frames)
{
    // A rewind from afar, then short steps on from it.
    std::vector<int> targets = {
        0, 7,          18, 18, 17, frames - 1, 3, frames / 2, frames / 2 + 10, frames / 2 + 21,
        1, frames - 2, 0,  1,  4,  frames / 2, 0, frames - 1};
    // The fixed seed repeats the same targets in each run with a given standard library. Both
    // bounds are inclusive, so frames - 1 can come up and frames cannot.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> any(0, frames - 1);
    for (int i = 0; i < 12; ++i)
        targets.push_back(any(rng));
    // The list needs frames / 2 + 21 to lie inside the video: 61 of 80, or 71 of 100. A count of
    // 40 would give target 41, GotoFrame would stop at the last frame and ExpectSeeksLand would
    // fail.
    return targets;
}

// Checks the result code, the counter and the picture after each seek. The order of targets
// matters, since a seek starts where the one before it ended. A failed ASSERT leaves this helper
// but not the test that called it.
void ExpectSeeksLand(CVideoEngine& engine, const std::vector<int>& targets)
{
    for (int target : targets)
    {
        ASSERT_EQ(kSeekDone, engine.GotoFrame(target)) << "frame " << target;
        EXPECT_EQ(target, engine.Source().GetCurrentFrame());
        EXPECT_EQ(target, Mark(engine)) << "frame " << target;
    }
}

class EngineSeekTest : public testing::TestWithParam<testlib::VideoFormatInfo>
{
};

TEST_P(EngineSeekTest, EverySeekLandsOnItsFrame)
{
    const testlib::VideoFormatInfo& info = GetParam();
    if (!testlib::CanWrite(info.format))
        GTEST_SKIP() << info.name << " cannot be written here";
    testlib::TempDir dir;
    const auto path = dir.File(std::string("seek") + info.extension);
    testlib::SyntheticVideo(SmallSpec(25, kFrames)).Write(path, info.format);

    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    EXPECT_EQ(kReaderFfmpeg, engine.Source().GetReaderApi());
    EXPECT_EQ(kTimeBaseFixedRate, engine.Source().GetTimeBase());
    EXPECT_EQ(kFrames, engine.Source().GetFrameCount());
    EXPECT_EQ(0, engine.Source().GetCurrentFrame());
    EXPECT_EQ(0, Mark(engine));

    ExpectSeeksLand(engine, SeekTargets(kFrames));

    ASSERT_EQ(kSeekDone, engine.GotoFrame(0));
    engine.NextFrame();
    EXPECT_EQ(1, Mark(engine));
    ASSERT_EQ(kSeekDone, engine.GotoFrame(50));
    engine.NextFrame();
    EXPECT_EQ(51, Mark(engine));
    engine.PreviousFrame();
    EXPECT_EQ(50, Mark(engine));
    engine.PreviousFrame();
    EXPECT_EQ(49, engine.Source().GetCurrentFrame());
    EXPECT_EQ(49, Mark(engine));

    // Before the first frame: black, and the next frame is the first.
    EXPECT_EQ(kSeekDone, engine.GotoFrame(-1));
    EXPECT_EQ(-1, engine.Source().GetCurrentFrame());
    EXPECT_TRUE(IsBlack(engine.Source().Frame()));
    engine.NextFrame();
    EXPECT_EQ(0, engine.Source().GetCurrentFrame());
    EXPECT_EQ(0, Mark(engine));
    // On a fixed-rate file a step back from frame 0 stays on 0 and still reports kSeekDone; the
    // variable-rate test below expects -1 and a black frame instead.
    EXPECT_EQ(kSeekDone, engine.PreviousFrame());
    EXPECT_EQ(0, engine.Source().GetCurrentFrame());

    // Beyond the end: the last frame, and nothing after it.
    EXPECT_EQ(kSeekDone, engine.GotoFrame(kFrames + 40));
    // Frame 80 + 40 = 120 is cut to 79. The step after it also returns kSeekDone, so the result
    // code does not tell a caller that the end was reached.
    EXPECT_EQ(kFrames - 1, engine.Source().GetCurrentFrame());
    EXPECT_EQ(kFrames - 1, Mark(engine));
    EXPECT_EQ(kSeekDone, engine.NextFrame());
    EXPECT_EQ(kFrames - 1, Mark(engine));

    // The program's own recordings keep their real container under the .mvf name.
    const auto mvf = testlib::CopyAsMvf(path);
    const wxString own = W(mvf);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&own));
    EXPECT_EQ(kTimeBaseOwn, engine.Source().GetTimeBase());
    EXPECT_EQ(kFrames, engine.Source().GetFrameCount());
    ExpectSeeksLand(engine, {kFrames - 1, 5, 60, 66, 2});
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineSeekTest, testing::ValuesIn(testlib::AllVideoFormats()),
                         [](const testing::TestParamInfo<testlib::VideoFormatInfo>& param)
                         { return testlib::TestNameOf(param.param); });

TEST(EngineOpen, TimeBaseAndRateOfEachKindOfFile)
{
    struct Case
    {
        const char* what;
        double fps;
        int frames;
        const char* name;
        int result;
        int timeBase;
        double engineFps;
    };
    // The rates show where rounding applies: 24.99 and 29.97, just below a whole number, become 25
    // and 30, while 25.04, just above one, stays. In the last row the open fails and just the
    // result is compared, so its -1 and 0.0 are fillers.
    const Case cases[] = {
        {"constant rate", 25, 40, "a.avi", kOpenDone, kTimeBaseFixedRate, 25.0},
        {"29.97 rounds up", 29.97, 40, "b.avi", kOpenDone, kTimeBaseFixedRate, 30.0},
        {"24.99 rounds up", 24.99, 40, "c.avi", kOpenDone, kTimeBaseFixedRate, 25.0},
        {"25.04 is kept", 25.04, 40, "d.avi", kOpenDone, kTimeBaseFixedRate, 25.04},
        {"own file in capitals: no test, no rounding", 29.97, 40, "e.MVF", kOpenDone, kTimeBaseOwn, 29.97},
        {"too few frames to judge", 25, 8, "f.avi", kOpenDone, kTimeBaseFrameTimes, 25.0},
        {"rate of 200 or more", 250, 40, "g.avi", kOpenFailed, -1, 0.0},
    };
    testlib::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto path = dir.File(c.name);
        // The content is an MJPG AVI whatever the name says, so the extension alone sets e.MVF
        // apart from b.avi.
        testlib::SyntheticVideo(SmallSpec(c.fps, c.frames)).Write(path, VideoFormat::MjpgAvi);
        CVideoEngine engine;
        const wxString file = W(path);
        ASSERT_EQ(c.result, engine.OpenVideoFile(&file));
        if (c.result != kOpenDone)
        {
            EXPECT_FALSE(engine.IsOpened());
            EXPECT_TRUE(engine.Source().GetFile().empty());
            continue;
        }
        EXPECT_EQ(c.timeBase, engine.Source().GetTimeBase());
        EXPECT_NEAR(c.engineFps, engine.Source().GetFps(), 1e-9);
        EXPECT_EQ(c.frames, engine.Source().GetFrameCount());
        EXPECT_EQ(file, engine.Source().GetFile());
    }
}

TEST(EngineOpen, FrameToMsByRateOrTable)
{
    testlib::TempDir dir;
    const auto path = dir.File("t.avi");
    testlib::SyntheticVideo(SmallSpec(29.97, 40)).Write(path, VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));

    // The rate as the engine holds it (rounded to 30).
    EXPECT_EQ(0, engine.Source().FrameToMs(0));
    EXPECT_EQ(1000, engine.Source().FrameToMs(30));
    // At 30 frames a second, frame 39 is at 39 x 1000 / 30 = 1300 ms. Frame 40 is past the last of
    // the 40 frames and gives 0, as does -5.
    EXPECT_EQ(1300, engine.Source().FrameToMs(39));
    EXPECT_EQ(0, engine.Source().FrameToMs(40));
    EXPECT_EQ(0, engine.Source().FrameToMs(-5));
    engine.GotoFrame(3);
    // -1 asks for the current frame, here 3 x 1000 / 30 = 100.
    EXPECT_EQ(100, engine.Source().FrameToMs(-1));
    // A table shorter than the file: the rate serves the frames past its end.
    engine.Source().Times().Assign({0, 50, 90});
    // Frame 2 takes 90 from the table, where the rate would give about 67; frame 3 has no entry,
    // so 3 x 1000 / 30 = 100 applies.
    EXPECT_EQ(90, engine.Source().FrameToMs(2));
    EXPECT_EQ(100, engine.Source().FrameToMs(3));
    engine.GotoFrame(-1);
    EXPECT_EQ(0, engine.Source().FrameToMs(-1));
}

// The caller hands the frame times stored with the video; a recording's serve only its own file.
TEST(EngineOpen, HandedFrameTimesAndTheRunSummary)
{
    testlib::TempDir dir;
    const auto path = dir.File("r.avi");
    testlib::SyntheticVideo(SmallSpec(25, 40)).Write(path, VideoFormat::MjpgAvi);
    const wxString file = W(path);
    // The table runs at 50 ms a frame against the clip's 40, so the time of frame 10 tells which
    // one was used: 500 from the table, 400 from the rate.
    CFrameTimeTable times;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(times.Add(i * 50));
    struct Case
    {
        const char* name;
        int id;
        bool tempRecording;
        int ms10;
        int timeBase;
    };
    const Case cases[] = {
        {"stored video", 4, false, 500, kTimeBaseFixedRate},
        {"recording opened as the temporary file", -1, true, 500, kTimeBaseOwn},
        {"recording's times on another file", -1, false, 400, kTimeBaseFixedRate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVideoEngine engine;
        // The temporary path must be set before the open, because a match with it decides whether
        // times handed over under id -1 are taken.
        if (c.tempRecording)
            engine.Source().SetTempVideoPath(file);
        const tVideoOpenInfo video{c.id, &times};
        ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file, &video));
        EXPECT_EQ(c.ms10, engine.Source().FrameToMs(10));

        const tVideoRunSummary run = engine.GetRunSummary();
        EXPECT_EQ(run.m_nReaderApi, kReaderFfmpeg);
        EXPECT_EQ(run.m_nTimeBase, c.timeBase);
        EXPECT_EQ(run.m_nFirstFrame, 0);
        EXPECT_EQ(run.m_nLastFrame, 39);
        EXPECT_FALSE(run.m_bStoppedByUser);
    }
}

TEST(EngineOpen, ConstantRateFileWithTableSeeksToItsLastFrames)
{
    // The reader's times read 0 on the last frames of MP4 files; a table must not send seeks there.
    if (!testlib::CanWrite(VideoFormat::H264Mp4))
        GTEST_SKIP() << "H.264 cannot be written here";
    testlib::TempDir dir;
    const auto path = dir.File("h.mp4");
    testlib::SyntheticVideo(SmallSpec(25, 60)).Write(path, VideoFormat::H264Mp4);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    // The table agrees with the file's 25 frames a second, 59 x 40 = 2360 ms for the last frame,
    // so a wrong landing cannot be blamed on its values.
    std::vector<std::int32_t> times;
    for (int i = 0; i < 60; ++i)
        times.push_back(i * 40);
    engine.Source().Times().Assign(times);
    ExpectSeeksLand(engine, {59, 50, 58, 10, 55});
}

// Supplies a Matroska file with uneven frame spacing. A skip in SetUp also skips the test body, so
// the body does not run without the file. m_dir holds the folder for as long as the test runs.
class VariableRateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File("vfr.mkv");
        if (!testlib::WriteVariableRateMatroska(m_path))
            GTEST_SKIP() << "no ffmpeg";
    }

    testlib::TempDir m_dir;
    std::filesystem::path m_path;
};

TEST_F(VariableRateTest, PerFrameTimesFindEveryFrame)
{
    CVideoEngine engine;
    const wxString file = W(m_path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    EXPECT_EQ(kTimeBaseFrameTimes, engine.Source().GetTimeBase());

    // The container claims fewer frames than it holds; the scan counts them.
    engine.Source().BuildFrameTimestamps(nullptr, &engine.Source().Times());
    ASSERT_EQ(100, engine.Source().Times().GetCount());
    EXPECT_EQ(100, engine.Source().GetFrameCount());
    // No single rate fits these times: 50 frames take 2000 ms, 40 on average, yet frame 1 is at 55
    // and frame 51 comes 20 after frame 50.
    EXPECT_EQ(55, engine.Source().Times()[1]);
    EXPECT_EQ(2000, engine.Source().Times()[50]);
    EXPECT_EQ(2020, engine.Source().FrameToMs(51));
    // The scan leaves the engine on the frame it stood on.
    EXPECT_EQ(0, engine.Source().GetCurrentFrame());
    EXPECT_EQ(0, Mark(engine));

    ExpectSeeksLand(engine, SeekTargets(100));
    ExpectSeeksLand(engine, {99, 75, 80, 60, 95, 51});

    // Starting from -1 makes the first NextFrame deliver frame 0, so 100 steps end on 99 and the
    // loop back starts at 98.
    ASSERT_EQ(kSeekDone, engine.GotoFrame(-1));
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(kSeekDone, engine.NextFrame());
        ASSERT_EQ(i, Mark(engine));
    }
    for (int i = 98; i >= 95; --i)
    {
        ASSERT_EQ(kSeekDone, engine.PreviousFrame());
        EXPECT_EQ(i, Mark(engine));
    }
    // At the first frame, a step back rewinds.
    engine.GotoFrame(0);
    engine.PreviousFrame();
    EXPECT_EQ(-1, engine.Source().GetCurrentFrame());
    EXPECT_TRUE(IsBlack(engine.Source().Frame()));
}

TEST(EngineOpen, StillImageIsASourceOnlyWhenImagesAreAllowed)
{
    testlib::TempDir dir;
    const auto png = dir.File("still.png");
    const cv::Mat image = testlib::SyntheticVideo(SmallSpec(25, 5)).Frame(3);
    ASSERT_TRUE(cv::imwrite(png.string(), image));
    CVideoEngine engine;
    const wxString file = W(png);
    // The third argument admits images. The open succeeds and fills the frame and its size, yet
    // IsOpened stays false and a seek answers kSeekClosed, as for a closed video.
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file, nullptr, true));
    EXPECT_FALSE(engine.IsOpened());
    EXPECT_EQ(320, engine.Source().GetWidth());
    EXPECT_EQ(240, engine.Source().GetHeight());
    EXPECT_EQ(3, Mark(engine));
    EXPECT_EQ(kSeekClosed, engine.GotoFrame(1));

    // Content that cannot be decoded gives 1 and an empty frame, so the picture loaded before does
    // not remain.
    EXPECT_EQ(1, engine.Source().OpenImageFile(W(dir.Write("no.png", "not an image"))));
    EXPECT_TRUE(engine.Source().Frame().empty());
}

TEST(EngineOpen, DamagedFilesFailCleanly)
{
    testlib::TempDir dir;
    const auto avi = dir.File("whole.avi");
    const auto mp4 = dir.File("whole.mp4");
    testlib::SyntheticVideo(SmallSpec(25, 60)).Write(avi, VideoFormat::MjpgAvi);
    testlib::SyntheticVideo(SmallSpec(25, 60)).Write(mp4, VideoFormat::Mp4vMp4);
    // Writes the first half of a file's bytes under a new name. Binary mode keeps the bytes
    // unchanged, and the extra parentheses stop the string's line from being read as a function
    // declaration.
    const auto truncate = [&](const std::filesystem::path& from, const std::string& name)
    {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return dir.Write(name, bytes.substr(0, bytes.size() / 2));
    };
    std::string garbage(20000, '\0');
    std::mt19937 rng(3);
    for (char& c : garbage)
        c = static_cast<char>(rng());

    struct Case
    {
        const char* what;
        std::filesystem::path path;
        int result;
    };
    const Case cases[] = {
        {"missing", dir.File("none.avi"), kOpenNoFile},
        {"empty", dir.Write("empty.avi", ""), kOpenFailed},
        {"garbage", dir.Write("garbage.avi", garbage), kOpenFailed},
        {"garbage under the own name", dir.Write("garbage.mvf", garbage), kOpenFailed},
        {"MP4 cut in half", truncate(mp4, "half.mp4"), kOpenFailed},
    };
    // One engine serves the whole table, so a failed open must also leave it fit for the next.
    CVideoEngine engine;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString file = W(c.path);
        EXPECT_EQ(c.result, engine.OpenVideoFile(&file));
        EXPECT_FALSE(engine.IsOpened());
        EXPECT_TRUE(engine.Source().GetFile().empty());
        EXPECT_EQ(kSeekClosed, engine.GotoFrame(3));
    }
    EXPECT_EQ(kOpenNoFile, engine.OpenVideoFile(nullptr));

    // An AVI cut in half keeps the frames before the cut; the count is what can be read.
    const auto half = truncate(avi, "half.avi");
    // A plain OpenCV reader counts the frames by decoding to the end, a reference that rests
    // neither on the header's count nor on the engine.
    cv::VideoCapture reader(half.string(), cv::CAP_FFMPEG);
    int readable = 0;
    for (cv::Mat frame; reader.read(frame);)
        ++readable;
    ASSERT_GT(readable, 5);
    const wxString file = W(half);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    EXPECT_EQ(readable, engine.Source().GetFrameCount());
    ASSERT_EQ(kSeekDone, engine.GotoFrame(1000));
    EXPECT_EQ(readable - 1, Mark(engine));
}

// Serves as the listener and keeps the messages posted to it. QueueEvent counts what arrives, Take
// dispatches that number, and the handler bound in the constructor appends each message to
// m_messages. The count is a plain int, so posting and taking must happen on one thread.
class StateRecorder : public wxEvtHandler, public CEngineMessagePoster
{
public:
    StateRecorder() : CEngineMessagePoster(this)
    {
        Bind(platform::EVT_APP_MESSAGE,
             [this](wxThreadEvent& event) { m_messages.push_back(platform::GetAppMessage(event)); });
    }
    // Hands over the collected messages and leaves the list empty, so a later call returns just
    // what came in since.
    std::vector<platform::AppMessage> Take()
    {
        // Each call dispatches one queued event, and a call with none queued asserts.
        for (; m_nQueued > 0; --m_nQueued)
            ProcessPendingEvents();
        return std::exchange(m_messages, {});
    }
    // Picks the mask, held in lParam, out of source state messages with wParam 1. It goes through
    // Take and so discards the other messages; a test that needs those too must call Take itself.
    std::vector<std::intptr_t> States()
    {
        std::vector<std::intptr_t> states;
        for (const auto& m : Take())
            if (m.message == kMsgSourceState && m.wParam == 1)
                states.push_back(m.lParam);
        return states;
    }

    void QueueEvent(wxEvent* event) override
    {
        ++m_nQueued;
        wxEvtHandler::QueueEvent(event);
    }

    std::vector<platform::AppMessage> m_messages;
    int m_nQueued = 0;
};

TEST(EngineState, PostsTheStateMaskOnlyWhenItChanges)
{
    testlib::TempDir dir;
    const auto path = dir.File("s.avi");
    testlib::SyntheticVideo(SmallSpec(25, 30)).Write(path, VideoFormat::MjpgAvi);
    // Declared before the engine, so it is destroyed after it and the engine's listener pointer
    // stays valid.
    StateRecorder bar;
    CVideoEngine engine;
    engine.SetBarListener(&bar);
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    auto states = bar.States();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(kStateFileOpen | kStateAtFirst, states.back());

    engine.GotoFrame(10);
    engine.PostSourceState();
    engine.GotoFrame(11);
    engine.PostSourceState();
    // Leaving frame 0 drops kStateAtFirst and posts once. Frame 11 and the two explicit calls give
    // the same mask and add nothing.
    EXPECT_EQ(std::vector<std::intptr_t>{kStateFileOpen}, bar.States());

    engine.GotoFrame(29);
    EXPECT_EQ(std::vector<std::intptr_t>{kStateFileOpen | kStateAtLast}, bar.States());
    // The single entry expected below, with both flags in it, means that the setters post nothing
    // themselves; PostSourceState does.
    engine.Run().SetAnalysing(true);
    engine.Recorder().SetRequested(true);
    engine.PostSourceState();
    EXPECT_EQ(
        std::vector<std::intptr_t>{kStateFileOpen | kStateAtLast | kStateAnalysing | kStateRecordRequested},
        bar.States());
    engine.Run().SetAnalysing(false);
    engine.Recorder().SetRequested(false);

    // Closing clears the position text and reports a closed source.
    engine.CloseSource(true);
    // Take is used instead of States, which would drop the text message with wParam 0.
    const auto messages = bar.Take();
    bool textCleared = false;
    std::intptr_t lastState = -1;
    for (const auto& m : messages)
    {
        if (m.message == kMsgSourceState && m.wParam == 0 && m.lParam == 1 && m.text.empty())
            textCleared = true;
        if (m.message == kMsgSourceState && m.wParam == 1)
            lastState = m.lParam;
    }
    EXPECT_TRUE(textCleared);
    // After closing, the position is -1, which still counts as being at the first frame, while the
    // file bit is gone.
    EXPECT_EQ(kStateAtFirst, lastState);
    EXPECT_TRUE(engine.Source().Frame().empty());
    EXPECT_EQ(-1, engine.Source().GetCurrentFrame());
}

TEST(EngineState, CloseKeepingTheDisplayKeepsTheFrame)
{
    testlib::TempDir dir;
    const auto path = dir.File("k.avi");
    testlib::SyntheticVideo(SmallSpec(25, 20)).Write(path, VideoFormat::MjpgAvi);
    CVideoEngine engine;
    const wxString file = W(path);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    engine.GotoFrame(4);
    // false keeps the last picture and its number for display, where true in the test above
    // cleared both; the file is closed either way and seeks are refused.
    engine.CloseSource(false);
    EXPECT_FALSE(engine.IsOpened());
    EXPECT_EQ(4, Mark(engine));
    EXPECT_EQ(4, engine.Source().GetCurrentFrame());
    EXPECT_EQ(kSeekClosed, engine.GotoFrame(5));
}

// A real recording from outside the project: seeks give the very pixels of a sequential decode.
TEST(EngineRealVideo, SeeksMatchSequentialDecoding)
{
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (video.empty())
        GTEST_SKIP() << "no open-field-mouse.mp4 in the shared data";

    CVideoEngine engine;
    const wxString file = W(video);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    EXPECT_EQ(10000, engine.Source().GetFrameCount());
    EXPECT_EQ(kTimeBaseFixedRate, engine.Source().GetTimeBase());
    EXPECT_DOUBLE_EQ(30.0, engine.Source().GetFps());
    EXPECT_EQ(640, engine.Source().GetWidth());
    EXPECT_EQ(480, engine.Source().GetHeight());

    const std::vector<int> targets = {611, 0, 300, 301, 299, 1, 480, 612, 250, 17};
    const int span = 620;
    // The decoded frames stay in memory together: 620 x 640 x 480 x 3 bytes is about 571 MB. span
    // must exceed the largest target, 612.
    std::vector<cv::Mat> decoded(span);
    cv::VideoCapture reader(video.string(), cv::CAP_FFMPEG);
    for (int i = 0; i < span; ++i)
        ASSERT_TRUE(reader.read(decoded[i])) << i;
    for (int target : targets)
    {
        ASSERT_EQ(kSeekDone, engine.GotoFrame(target));
        ASSERT_EQ(target, engine.Source().GetCurrentFrame());
        // Sizes are compared first because cv::norm throws on matrices of different size. NORM_INF
        // is the largest single difference, so 0 means identical pixels.
        ASSERT_EQ(decoded[target].size(), engine.Source().Frame().size());
        EXPECT_EQ(0.0, cv::norm(decoded[target], engine.Source().Frame(), cv::NORM_INF))
            << "frame " << target;
    }
    ASSERT_EQ(kSeekDone, engine.GotoFrame(20000));
    EXPECT_EQ(9999, engine.Source().GetCurrentFrame());
    EXPECT_FALSE(IsBlack(engine.Source().Frame()));
}

} // namespace
