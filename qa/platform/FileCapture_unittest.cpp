#include "platform/FileCapture.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

constexpr int kFrames = 60;

bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// A tiny budget sends a small video to the own reader, which must then read as VideoCapture does.
class FileCaptureTest : public testing::TestWithParam<testlib::VideoFormat>
{
protected:
    void SetUp() override
    {
        if (!testlib::CanWrite(GetParam()))
            GTEST_SKIP() << "cannot be written here";
        m_path = m_dir.File(std::string("frames") + testlib::FormatInfo(GetParam()).extension).string();
        testlib::SyntheticVideo(testlib::SmallSpec(25, kFrames)).Write(m_path, GetParam());
        m_own.SetDecoderBytes(1);
        ASSERT_TRUE(m_own.open(m_path, cv::CAP_FFMPEG));
        ASSERT_TRUE(m_own.IsOwnReader());
        ASSERT_TRUE(m_capture.open(m_path, cv::CAP_FFMPEG));
        ASSERT_TRUE(m_plain.open(m_path, cv::CAP_FFMPEG));
        ASSERT_FALSE(m_plain.IsOwnReader());
    }

    testlib::TempDir m_dir;
    std::string m_path;
    platform::CFileCapture m_own;
    platform::CFileCapture m_plain;
    cv::VideoCapture m_capture;
};

TEST_P(FileCaptureTest, ReadsAndSeeksAsVideoCaptureDoes)
{
    for (const int property : {cv::CAP_PROP_FPS, cv::CAP_PROP_FRAME_COUNT, cv::CAP_PROP_FRAME_WIDTH,
                               cv::CAP_PROP_FRAME_HEIGHT, cv::CAP_PROP_POS_FRAMES})
        EXPECT_EQ(m_capture.get(property), m_own.get(property)) << property;

    // Every frame in order: the same bytes, position and time (the last frames, whose time
    // VideoCapture loses in some containers, aside). Read whole, grabbed and retrieved (twice, the
    // second time into another image), or grabbed alone, which must not shift the frames after it.
    cv::Mat mine, theirs, again;
    for (int i = 0; i < kFrames; ++i)
    {
        SCOPED_TRACE(i);
        if (i % 3 == 2)
        {
            ASSERT_TRUE(m_capture.grab());
            ASSERT_TRUE(m_own.grab());
        }
        else
        {
            ASSERT_TRUE(m_capture.read(theirs));
            ASSERT_TRUE(i % 3 == 0 ? m_own.read(mine) : (m_own.grab() && m_own.retrieve(mine)));
            EXPECT_TRUE(SameBytes(theirs, mine));
        }
        if (i % 3 == 1)
        {
            ASSERT_TRUE(m_own.retrieve(again));
            EXPECT_NE(again.data, mine.data);
            EXPECT_TRUE(SameBytes(theirs, again));
        }
        EXPECT_EQ(m_capture.get(cv::CAP_PROP_POS_FRAMES), m_own.get(cv::CAP_PROP_POS_FRAMES));
        if (i < kFrames - 16)
        {
            EXPECT_NEAR(m_capture.get(cv::CAP_PROP_POS_MSEC), m_own.get(cv::CAP_PROP_POS_MSEC), 1.0);
        }
    }
    EXPECT_FALSE(m_own.read(mine));
    EXPECT_TRUE(mine.empty());

    // Sought by frame, backwards and forwards, and past the end.
    for (const int target : {40, 3, 0, 59, 17})
    {
        SCOPED_TRACE(target);
        ASSERT_TRUE(m_capture.set(cv::CAP_PROP_POS_FRAMES, target));
        ASSERT_TRUE(m_own.set(cv::CAP_PROP_POS_FRAMES, target));
        EXPECT_EQ(target, m_own.get(cv::CAP_PROP_POS_FRAMES));
        ASSERT_TRUE(m_capture.read(theirs));
        ASSERT_TRUE(m_own.read(mine));
        EXPECT_TRUE(SameBytes(theirs, mine));
        EXPECT_EQ(target + 1, m_own.get(cv::CAP_PROP_POS_FRAMES));
    }
    EXPECT_FALSE(m_own.set(cv::CAP_PROP_POS_FRAMES, kFrames + 5));
    EXPECT_FALSE(m_own.grab());
    EXPECT_FALSE(m_own.retrieve(mine));
    EXPECT_TRUE(mine.empty());
    ASSERT_TRUE(m_own.set(cv::CAP_PROP_POS_FRAMES, 1));
    EXPECT_TRUE(m_own.grab());
    // The frame the seek landed on, converted only now.
    ASSERT_TRUE(m_capture.set(cv::CAP_PROP_POS_FRAMES, 1));
    ASSERT_TRUE(m_capture.read(theirs));
    ASSERT_TRUE(m_own.retrieve(mine));
    EXPECT_TRUE(SameBytes(theirs, mine));
}

INSTANTIATE_TEST_SUITE_P(Formats, FileCaptureTest,
                         testing::Values(testlib::VideoFormat::H264Mp4, testlib::VideoFormat::MjpgAvi,
                                         testlib::VideoFormat::Ffv1Mkv));

// A move left for later runs once, before the first call that reads, seeks or asks where the reader
// stands, which then finds the reader where the move left it; questions about the stream do not run
// it, a later move replaces it, and closing the file drops it. Through VideoCapture and the own reader.
TEST_P(FileCaptureTest, AMoveLeftForLaterRunsBeforeTheReaderIsUsed)
{
    using tCapture = platform::CFileCapture;
    const struct
    {
        const char* name;
        // Uses the capture after the move to frame 30, which leaves frame 29 grabbed, into frame.
        std::function<bool(tCapture&, cv::Mat&)> use;
        int mark;
    } uses[] = {
        {"read", [](tCapture& c, cv::Mat& f) { return c.read(f); }, 30},
        {"grab", [](tCapture& c, cv::Mat& f) { return c.grab() && c.retrieve(f); }, 30},
        {"retrieve", [](tCapture& c, cv::Mat& f) { return c.retrieve(f); }, 29},
        {"position",
         [](tCapture& c, cv::Mat& f) { return c.get(cv::CAP_PROP_POS_FRAMES) == 30 && c.read(f); }, 30},
        {"time", [](tCapture& c, cv::Mat& f) { return c.get(cv::CAP_PROP_POS_MSEC) > 0 && c.read(f); }, 30},
        {"seek", [](tCapture& c, cv::Mat& f) { return c.set(cv::CAP_PROP_POS_FRAMES, 10) && c.read(f); }, 10},
    };
    for (platform::CFileCapture* capture : {&m_own, &m_plain})
    {
        for (const auto& u : uses)
        {
            SCOPED_TRACE(std::string(u.name) + (capture == &m_own ? ", own reader" : ", VideoCapture"));
            ASSERT_TRUE(capture->set(cv::CAP_PROP_POS_FRAMES, 0));
            int runs = 0;
            capture->Later(
                [&]
                {
                    ++runs;
                    // The move itself reads through the capture.
                    capture->set(cv::CAP_PROP_POS_FRAMES, 29);
                    capture->grab();
                });
            for (const int property : {cv::CAP_PROP_FPS, cv::CAP_PROP_FRAME_COUNT, cv::CAP_PROP_FRAME_WIDTH,
                                       cv::CAP_PROP_FRAME_HEIGHT, cv::CAP_PROP_FOURCC})
                capture->get(property);
            EXPECT_EQ(0, runs);
            EXPECT_TRUE(capture->HasLater());
            cv::Mat frame;
            ASSERT_TRUE(u.use(*capture, frame));
            EXPECT_EQ(u.mark, testlib::ReadFrameNumberMark(frame));
            EXPECT_EQ(1, runs);
            EXPECT_FALSE(capture->HasLater());
        }
        // Only the last move given runs.
        int first = 0, second = 0;
        capture->Later([&] { ++first; });
        capture->Later([&] { ++second; });
        capture->grab();
        EXPECT_EQ(0, first);
        EXPECT_EQ(1, second);
        // Closed, and opened again: nothing of the file before runs.
        int dropped = 0;
        capture->Later([&] { ++dropped; });
        capture->release();
        ASSERT_TRUE(capture->open(m_path, cv::CAP_FFMPEG));
        cv::Mat f;
        ASSERT_TRUE(capture->read(f));
        EXPECT_EQ(0, testlib::ReadFrameNumberMark(f));
        EXPECT_EQ(0, dropped);
    }
}

// Only frames whose pictures would hold more than the budget on a thread a core leave VideoCapture,
// and they get as many decoder threads as the budget leaves, one at least.
TEST(FileCapture, DecoderThreadsFollowTheFrameSize)
{
    const struct
    {
        int width, height;
        unsigned cores;
        int threads;
    } cases[] = {{640, 480, 16, 0},   {1920, 1080, 64, 0}, {2560, 1440, 15, 0}, {3840, 2160, 15, 8},
                 {3840, 2160, 64, 8}, {3840, 2160, 4, 0},  {8192, 8192, 15, 1}, {8192, 8192, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.threads, platform::CFileCapture::OwnDecoderThreads(c.width, c.height, c.cores))
            << c.width << "x" << c.height << " on " << c.cores;
}

} // namespace
