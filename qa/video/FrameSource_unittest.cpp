#include "video/FrameSource.h"

#include "video/VideoEngine.h"

#include "DecodedClip.h"
#include "FailingReader.h"

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;
using testlib::VideoFormat;

constexpr int kFrames = 60;

wxString W(const std::filesystem::path& path)
{
    return wxString::FromUTF8(path.string());
}

// The engine open on a file lends its reader and its exact seek, from afar as an analysis' way back
// seeks, to a frame source.
struct tOpenFile
{
    explicit tOpenFile(const std::filesystem::path& path)
    {
        engine.SetProcessOnChange(false);
        const wxString file = W(path);
        opened = engine.OpenVideoFile(&file) == kOpenDone;
        engine.GotoFrame(-1);
        this->path = path.string();
    }
    tFrameSourceFile File(bool fast = true)
    {
        tFrameSourceFile file;
        file.m_pCapture = &engine.Source().Capture();
        if (fast)
            file.m_strPath = path;
        file.m_bByStamps = fast && engine.Source().GetTimeBase() == kTimeBaseFixedRate;
        file.m_readAt = [this](int index, cv::Mat& frame)
        {
            engine.GotoFrame(-1);
            if (engine.GotoFrame(index) != kSeekDone || engine.Source().GetCurrentFrame() != index)
                return false;
            frame = engine.Source().Frame();
            return true;
        };
        return file;
    }
    CVideoEngine engine;
    std::string path;
    bool opened = false;
};

// The numbers drawn on the frames handed out, at most most of them.
std::vector<int> TakeMarks(CFrameSource& source, int most = 1 << 20)
{
    std::vector<int> marks;
    cv::Mat frame;
    while (static_cast<int>(marks.size()) < most && source.Next(frame))
        marks.push_back(testlib::ReadFrameNumberMark(frame));
    return marks;
}

std::vector<int> Range(int first, int count)
{
    std::vector<int> r;
    for (int i = first; i < first + count; ++i)
        r.push_back(i);
    return r;
}

class FrameSourceSeekTest : public testing::TestWithParam<testlib::VideoFormatInfo>
{
};

// Every seek, far both ways, short, again and at the ends, starts the frames on that very frame, with
// VideoCapture alone and with FFmpeg's reader, which takes over after its first frames.
TEST_P(FrameSourceSeekTest, FramesComeInOrderFromTheFrameSought)
{
    const testlib::VideoFormatInfo& info = GetParam();
    if (!testlib::CanWrite(info.format))
        GTEST_SKIP() << info.name << " cannot be written here";
    testlib::TempDir dir;
    const auto path = dir.File(std::string("seek") + info.extension);
    testlib::SyntheticVideo(testlib::SmallSpec(25, kFrames)).Write(path, info.format);
    std::vector<std::filesystem::path> files = {path, testlib::CopyAsMvf(path)};
    for (const auto& video : files)
        for (const bool fast : {false, true})
        {
            const std::string name = video.filename().string() + (fast ? ", FFmpeg's reader" : "");
            tOpenFile open(video);
            ASSERT_TRUE(open.opened) << name;
            CFrameSource source;
            ASSERT_TRUE(source.Open(open.File(fast), 0, tReadThreads{}));
            struct Step
            {
                int seek;
                int take;
            };
            // -1: on from the frame after the last one taken.
            const Step steps[] = {{0, 8},  {40, 12},          {7, 5}, {-1, 6},           {18, 1},
                                  {19, 1}, {kFrames - 3, 10}, {3, 4}, {kFrames / 2, 15}, {kFrames, 5}};
            int at = 0;
            for (const Step& s : steps)
            {
                if (s.seek >= 0)
                    at = s.seek;
                ASSERT_TRUE(source.Seek(at)) << name << ": seek " << at;
                source.Start(s.take + 100);
                const std::vector<int> marks = TakeMarks(source, s.take);
                source.Stop();
                const int expected = std::min(s.take, kFrames - at);
                EXPECT_EQ(marks, Range(at, expected)) << name << ": from " << at;
                // Two frames that change from the one before prove FFmpeg's reader.
                if (s.take >= 4 && expected >= 4)
                {
                    EXPECT_EQ(source.UsedFastReader(), fast) << name << ": from " << at;
                }
                at += expected;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameSourceSeekTest, testing::ValuesIn(testlib::AllVideoFormats()),
                         [](const testing::TestParamInfo<testlib::VideoFormatInfo>& param)
                         { return testlib::TestNameOf(param.param); });

// A short lossless clip both readers decode to the same bytes.
const tDecodedClip& Clip()
{
    static const tDecodedClip clip(testlib::SmallSpec(25, kFrames));
    return clip;
}

// The owner keeps frames it took (the snapshot keeps the last ones shown) while it stops the source,
// which may be waiting for room, checking its readers or reading on; the frames it holds stay as they
// were, and the source starts again where it is put.
TEST(FrameSource, StopsAndJoinsWhileTheOwnerHoldsFrames)
{
    ASSERT_EQ(static_cast<int>(Clip().frames.size()), kFrames);
    tOpenFile open(Clip().path);
    ASSERT_TRUE(open.opened);
    CFrameSource source;
    ASSERT_TRUE(source.Open(open.File(), 0, tReadThreads{}));
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> start(0, kFrames - 1);
    std::uniform_int_distribution<int> take(0, 12);
    std::uniform_int_distribution<int> pause(0, 3);
    for (int round = 0; round < 60; ++round)
    {
        const int first = start(rng);
        ASSERT_TRUE(source.Seek(first)) << "round " << round;
        source.Start(kFrames);
        std::vector<cv::Mat> held;
        cv::Mat frame;
        const int want = take(rng);
        while (static_cast<int>(held.size()) < want && source.Next(frame))
            // The same buffer as the source's: it must not be written into again.
            held.push_back(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
        source.Stop();
        EXPECT_FALSE(source.Next(frame)) << "round " << round << ": a frame after the stop";
        const int expected = std::min(want, kFrames - first);
        ASSERT_EQ(static_cast<int>(held.size()), expected) << "round " << round;
        for (int i = 0; i < expected; ++i)
            EXPECT_TRUE(
                SameFrame(held[static_cast<size_t>(i)], Clip().frames[static_cast<size_t>(first + i)]))
                << "round " << round << ": frame " << first + i;
    }
}

// At the end of the file and at the count asked, the frames end and keep ending; Stop tells how far
// VideoCapture stands from the frame after the last one handed out, and a Start goes on from there.
TEST(FrameSource, EndsAtTheFilesEndAndAtTheCountAsked)
{
    struct Case
    {
        const char* name;
        int first;
        int count;
        int frames;
    };
    const Case cases[] = {
        {"to the end", 0, 1000, kFrames},
        {"from the last frame", kFrames - 1, 1000, 1},
        {"from past the last frame", kFrames, 1000, 0},
        {"a count within the file", 10, 7, 7},
        {"a count of nothing", 10, 0, 0},
    };
    for (const bool fast : {false, true})
        for (const Case& c : cases)
        {
            const std::string name = std::string(c.name) + (fast ? ", FFmpeg's reader" : "");
            tOpenFile open(Clip().path);
            CFrameSource source;
            ASSERT_TRUE(source.Open(open.File(fast), 0, tReadThreads{}));
            ASSERT_TRUE(source.Seek(c.first)) << name;
            source.Start(c.count);
            EXPECT_EQ(TakeMarks(source), Range(c.first, c.frames)) << name;
            cv::Mat frame;
            EXPECT_FALSE(source.Next(frame)) << name << ": a frame after the end";
            const int ahead = source.Stop();
            EXPECT_TRUE(source.GetLastError().empty()) << name << ": " << source.GetLastError();
            const int at = c.first + c.frames + ahead;
            EXPECT_GE(at, 0) << name;
            source.Start(1000);
            EXPECT_EQ(TakeMarks(source), Range(at, kFrames - at)) << name << ": started again";
        }
}

// A file that breaks ends the frames, with the reason, and never leaves the owner waiting.
TEST(FrameSource, ABrokenFileEndsWithItsReason)
{
    // Cut halfway: both readers give the frames before the cut, then the end.
    const auto cut = Clip().dir.File("cut.mkv");
    std::filesystem::copy_file(Clip().path, cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    for (const bool fast : {false, true})
    {
        platform::CFileCapture capture(cut.string(), cv::CAP_FFMPEG);
        ASSERT_TRUE(capture.isOpened());
        tFrameSourceFile file;
        file.m_pCapture = &capture;
        if (fast)
            file.m_strPath = cut.string();
        CFrameSource source;
        ASSERT_TRUE(source.Open(std::move(file), 0, tReadThreads{}));
        source.Start(1000);
        const std::vector<int> marks = TakeMarks(source);
        source.Stop();
        EXPECT_GT(marks.size(), 5U) << "fast " << fast;
        EXPECT_LT(marks.size(), static_cast<size_t>(kFrames)) << "fast " << fast;
        EXPECT_EQ(marks, Range(0, static_cast<int>(marks.size()))) << "fast " << fast;
    }

    // FFmpeg's reader fails where nothing can take over: the frames before it, then its error.
    {
        platform::CFileCapture capture(Clip().path.string(), cv::CAP_FFMPEG);
        tFrameSourceFile file;
        file.m_pCapture = &capture;
        file.m_strPath = Clip().path.string();
        file.m_make = [] { return std::make_unique<FailingReader>(9); };
        CFrameSource source;
        ASSERT_TRUE(source.Open(std::move(file), 0, tReadThreads{}));
        source.Start(1000);
        EXPECT_EQ(TakeMarks(source), Range(0, 9));
        source.Stop();
        EXPECT_TRUE(source.UsedFastReader());
        EXPECT_TRUE(source.GetLastError().Contains("decode")) << source.GetLastError();
    }

    // A reader that is not open, a seek past the file: refused with a reason, and nothing to wait for.
    {
        platform::CFileCapture closed;
        tFrameSourceFile file;
        file.m_pCapture = &closed;
        CFrameSource source;
        EXPECT_FALSE(source.Open(std::move(file), 0, tReadThreads{}));
        EXPECT_FALSE(source.GetLastError().empty());
        EXPECT_FALSE(source.Seek(3));
        source.Start(10);
        cv::Mat frame;
        EXPECT_FALSE(source.Next(frame));
        EXPECT_FALSE(source.GetLastError().empty());
    }
    {
        tOpenFile open(Clip().path);
        CFrameSource source;
        ASSERT_TRUE(source.Open(open.File(), 0, tReadThreads{}));
        EXPECT_FALSE(source.Seek(kFrames + 5));
        EXPECT_FALSE(source.GetLastError().empty());
        source.Start(10);
        cv::Mat frame;
        EXPECT_FALSE(source.Next(frame)) << "a frame from nowhere";
        // A seek that lands puts it right again.
        ASSERT_TRUE(source.Seek(4));
        source.Start(2);
        EXPECT_EQ(TakeMarks(source), Range(4, 2));
    }
}

} // namespace
