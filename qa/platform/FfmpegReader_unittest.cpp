#include "platform/FfmpegReader.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <algorithm>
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
    // Conversion threads, decoder threads and stretches decoded at once (H.264 and HEVC): alone, and
    // as a batch of several analyses shares the cores. A stretch's frames held at most: one whole
    // key-frame interval of the small videos, and fewer than that. Pictures in memory of their own
    // (large frames' way) with one decoder thread and with several.
    struct tCase
    {
        int threads, decoder, stretches;
        size_t bytes;
        bool ownPictures;
    };
    for (const auto& [threads, decoder, stretches, bytes, ownPictures] :
         {tCase{1, 0, 0, 0, false}, tCase{4, 0, 0, 0, false}, tCase{1, 1, 0, 0, false},
          tCase{2, 3, 0, 0, false}, tCase{2, 1, 3, 64u << 20, false}, tCase{1, 1, 2, 0, false},
          tCase{1, 1, 0, 0, true}, tCase{2, 3, 0, 0, true}})
    {
        SCOPED_TRACE(testing::Message()
                     << threads << " conversion, " << decoder << " decoder threads, " << stretches
                     << " stretches" << (ownPictures ? ", own pictures" : ""));
        cv::VideoCapture capture(m_path, cv::CAP_FFMPEG);
        ASSERT_TRUE(capture.isOpened());
        platform::CFfmpegReader reader;
        if (ownPictures)
            reader.SetOwnPictureBytes(0);
        ASSERT_TRUE(reader.Open(m_path, threads, decoder, stretches, bytes)) << reader.GetLastError();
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

// Decoded in stretches between IDR frames at once, each on a decoder of its own, the frames must be
// one decoder's, in its order and numbered alike: with B-frames and several references, units after
// their lengths or after start codes, stretches decoded ahead in full or held back by the memory
// allowed, stretches too long for it (the rest of the stream on frame threads), and key frames
// that are no IDR, where nothing may be cut.
TEST(FfmpegReader, StretchesDecodedAtOnceGiveOneDecodersFrames)
{
    constexpr int kLong = 120;
    const std::string idr24 = "-c:v libx264 -g 24 -bf 3 -refs 4 -pix_fmt yuv420p";
    struct tCase
    {
        const char* file;
        std::string arguments;
        // Stretches begun with room for whole stretches, and with the least.
        int roomy, least;
    };
    const tCase cases[] = {
        {"idr.mp4", idr24, kLong / 24, 1},
        {"idr.ts", idr24, kLong / 24, 1},
        {"idr.mkv", "-c:v libx265 -x265-params keyint=24:open-gop=0:log-level=error -pix_fmt yuv420p",
         kLong / 24, 1},
        // Three short stretches, then one too long for the least: one more, on frame threads.
        {"forced.mp4",
         "-c:v libx264 -g 1000 -x264-params scenecut=0 -bf 3 -pix_fmt yuv420p -force_key_frames "
         "'expr:eq(n,0)+eq(n,12)+eq(n,24)+eq(n,36)+eq(n,100)'",
         5, 5},
        {"open.mp4", "-c:v libx264 -x264-params keyint=24:open-gop=1 -bf 3 -pix_fmt yuv420p", 1, 1},
    };
    testlib::TempDir dir;
    for (const tCase& test : cases)
    {
        const std::string path = dir.File(test.file).string();
        if (!testlib::WriteEncoded(path, kLong, test.arguments))
        {
            ADD_FAILURE() << "ffmpeg could not write " << test.file << " with " << test.arguments;
            continue;
        }
        // 0 bytes: the least a stretch keeps, under a key-frame interval here.
        for (size_t bytes : {size_t(64) << 20, size_t(0)})
        {
            SCOPED_TRACE(testing::Message()
                         << test.file << ", " << test.arguments << ", " << bytes << " bytes");
            cv::VideoCapture capture(path, cv::CAP_FFMPEG);
            ASSERT_TRUE(capture.isOpened());
            platform::CFfmpegReader reader;
            ASSERT_TRUE(reader.Open(path, 2, 3, 3, bytes)) << reader.GetLastError();
            // As the read-ahead does: where a just-opened reader stands, even in MPEG-TS, whose
            // seeks to its start fail.
            ASSERT_TRUE(reader.SeekToIndex(0)) << reader.GetLastError();
            cv::Mat expected;
            cv::Mat frame;
            int count = 0;
            while (capture.read(expected))
            {
                ASSERT_TRUE(reader.Read(frame)) << "frame " << count << ": " << reader.GetLastError();
                ASSERT_TRUE(SameBytes(expected, frame)) << "frame " << count;
                ASSERT_EQ(count, reader.GetIndex());
                ++count;
            }
            EXPECT_EQ(kLong, count);
            EXPECT_FALSE(reader.Read(frame));
            EXPECT_EQ(bytes > 0 ? test.roomy : test.least, reader.GetStretchesStarted());
            // Sought into a stretch, onto its first frame and onto the last, the stretches start
            // again from there: they land where one decoder lands (a seek in MPEG-TS may say no).
            platform::CFfmpegReader one;
            ASSERT_TRUE(one.Open(path, 2, 1)) << one.GetLastError();
            for (int target : {70, 5, 48, kLong - 1, 0})
            {
                const bool landed = one.SeekToIndex(target);
                ASSERT_EQ(landed, reader.SeekToIndex(target)) << target << ": " << reader.GetLastError();
                for (int at = target; landed && at < std::min(kLong, target + 30); ++at)
                {
                    ASSERT_TRUE(one.Read(expected));
                    ASSERT_TRUE(reader.Read(frame)) << "after seeking " << target;
                    ASSERT_TRUE(SameBytes(expected, frame)) << "after seeking " << target;
                    ASSERT_EQ(at, testlib::ReadFrameNumberMark(frame)) << "after seeking " << target;
                    ASSERT_EQ(at, reader.GetIndex()) << "after seeking " << target;
                }
            }
        }
    }
}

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
    // One decoder, and the stretches' decoders.
    for (int stretches : {0, 3})
    {
        SCOPED_TRACE(testing::Message() << stretches << " stretches");
        platform::CFfmpegReader reader;
        ASSERT_TRUE(reader.Open(path.string(), 2, 0, stretches)) << reader.GetLastError();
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
}

} // namespace
