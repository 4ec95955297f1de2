#include "platform/FfmpegReader.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

constexpr int kFrames = 80;

bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class FfmpegReaderTest : public testing::TestWithParam<testlib::VideoFormatInfo>
{
protected:
    void SetUp() override
    {
        const testlib::VideoFormatInfo& info = GetParam();
        if (!testlib::CanWrite(info.format))
            GTEST_SKIP() << info.name << " cannot be written here";
        m_path = m_dir.File(std::string("frames") + info.extension).string();
        testlib::SyntheticVideo(testlib::SmallSpec(25, kFrames)).Write(m_path, info.format);
    }

    testlib::TempDir m_dir;
    std::string m_path;
};

// The analysis takes these frames in place of VideoCapture's: a single different byte would change
// a track.
TEST_P(FfmpegReaderTest, FramesAreVideoCapturesByteForByte)
{
    // Conversion slices and decoder threads: alone, and as a batch of several analyses shares them.
    for (const auto& [threads, decoder] :
         {std::pair{1, 0}, std::pair{4, 0}, std::pair{1, 1}, std::pair{2, 3}})
    {
        SCOPED_TRACE(testing::Message() << threads << " conversion, " << decoder << " decoder threads");
        cv::VideoCapture capture(m_path, cv::CAP_FFMPEG);
        ASSERT_TRUE(capture.isOpened());
        platform::CFfmpegReader reader;
        ASSERT_TRUE(reader.Open(m_path, threads, decoder)) << reader.GetLastError();
        cv::Mat expected;
        cv::Mat frame;
        int count = 0;
        while (capture.read(expected))
        {
            ASSERT_TRUE(reader.Read(frame)) << "frame " << count << ": " << reader.GetLastError();
            ASSERT_TRUE(SameBytes(expected, frame)) << "frame " << count << ", " << threads << " threads";
            // The analysis numbers frames by this: an undamaged file has no gap and no repeat.
            ASSERT_EQ(count, reader.GetIndex()) << threads << " threads";
            ++count;
        }
        EXPECT_EQ(kFrames, count);
        EXPECT_FALSE(reader.Read(frame)) << "a frame VideoCapture does not give";
    }
}

TEST_P(FfmpegReaderTest, SeekToIndexLandsOnThatFrameOrSaysNo)
{
    platform::CFfmpegReader reader;
    ASSERT_TRUE(reader.Open(m_path, 2)) << reader.GetLastError();
    cv::Mat frame;
    int landed = 0;
    for (int target : {50, 0, 1, 23, kFrames - 1, 24, 49})
    {
        if (!reader.SeekToIndex(target))
            continue;
        ++landed;
        ASSERT_TRUE(reader.Read(frame)) << "frame " << target;
        EXPECT_EQ(target, testlib::ReadFrameNumberMark(frame)) << "sought " << target;
        EXPECT_EQ(target, reader.GetIndex()) << "sought " << target;
        if (target + 1 < kFrames)
        {
            ASSERT_TRUE(reader.Read(frame));
            EXPECT_EQ(target + 1, testlib::ReadFrameNumberMark(frame)) << "after " << target;
            EXPECT_EQ(target + 1, reader.GetIndex()) << "after " << target;
        }
    }
    EXPECT_FALSE(reader.SeekToIndex(kFrames + 5));
    RecordProperty("landed", landed);
}

INSTANTIATE_TEST_SUITE_P(Formats, FfmpegReaderTest, testing::ValuesIn(testlib::AllVideoFormats()),
                         [](const testing::TestParamInfo<testlib::VideoFormatInfo>& param)
                         { return testlib::TestNameOf(param.param); });

TEST(FfmpegReader, ADamagedOrMissingFileIsRefusedWithItsReason)
{
    testlib::TempDir dir;
    platform::CFfmpegReader reader;
    EXPECT_FALSE(reader.Open(dir.File("none.mp4").string(), 2));
    EXPECT_FALSE(reader.GetLastError().empty());
    EXPECT_FALSE(reader.Open(dir.Write("junk.mp4", std::string(4096, 'x')).string(), 2));
    EXPECT_FALSE(reader.IsOpened());
    cv::Mat frame;
    EXPECT_FALSE(reader.Read(frame));
}

// Frames are converted ahead into images the reader keeps going round: one the caller still holds
// must never be written again, while one it hands back is.
TEST(FfmpegReader, FramesTheCallerKeepsAreNeverWrittenAgain)
{
    if (!testlib::CanWrite(testlib::VideoFormat::H264Mp4))
        GTEST_SKIP() << "no H.264 writer";
    testlib::TempDir dir;
    const auto path = dir.File("kept.mp4");
    testlib::SyntheticVideo(testlib::SmallSpec(25, kFrames)).Write(path, testlib::VideoFormat::H264Mp4);
    for (int threads : {1, 2, 4})
    {
        SCOPED_TRACE(testing::Message() << threads << " conversion threads");
        platform::CFfmpegReader reader;
        ASSERT_TRUE(reader.Open(path.string(), threads)) << reader.GetLastError();
        std::vector<cv::Mat> kept;
        cv::Mat frame;
        std::set<const uchar*> buffers;
        while (reader.Read(frame))
        {
            buffers.insert(frame.data);
            // Every other frame stays with the caller; the rest go back to the reader.
            if (reader.GetIndex() % 2 == 0)
                kept.push_back(frame);
        }
        ASSERT_EQ(kFrames / 2, static_cast<int>(kept.size()));
        for (int i = 0; i < static_cast<int>(kept.size()); ++i)
            EXPECT_EQ(2 * i, testlib::ReadFrameNumberMark(kept[static_cast<size_t>(i)]))
                << "kept frame " << i;
        // Frames handed back are written again rather than new images made for every frame.
        EXPECT_LT(buffers.size(), kept.size() + 12u);
    }
}

// A damaged stretch of H.264 loses frames, and the decoder shows nothing of it but the gap in
// time stamps: the frames after it must keep their own numbers, not the count of frames given.
TEST(FfmpegReader, FramesAfterADamagedStretchKeepTheirNumbers)
{
    if (!testlib::CanWrite(testlib::VideoFormat::H264Mp4))
        GTEST_SKIP() << "no H.264 writer";
    constexpr int kLong = 200;
    testlib::TempDir dir;
    const auto path = dir.File("damaged.mp4");
    testlib::SyntheticVideo(testlib::SmallSpec(25, kLong)).Write(path, testlib::VideoFormat::H264Mp4);
    testlib::DamageMiddle(path, 2048);
    platform::CFfmpegReader reader;
    ASSERT_TRUE(reader.Open(path.string(), 2)) << reader.GetLastError();
    cv::Mat frame;
    int given = 0;
    int checked = 0;
    int last = -1;
    while (reader.Read(frame))
    {
        ++given;
        const int mark = testlib::ReadFrameNumberMark(frame);
        // Frames decoded from a damaged reference may show another frame's mark, or none.
        if (mark >= 0 && (mark < kLong / 2 || mark >= kLong * 3 / 4))
        {
            EXPECT_EQ(mark, reader.GetIndex()) << "frame " << given;
            ++checked;
        }
        last = reader.GetIndex();
    }
    EXPECT_LT(given, kLong) << "the damage lost no frame: the test shows nothing";
    EXPECT_GE(checked, kLong * 3 / 4 - 20);
    EXPECT_EQ(kLong - 1, last);
}

} // namespace
