#include "video/FrameReadAhead.h"

#include "FailingReader.h"

#include "DecodedClip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

constexpr int kFrames = 24;

testlib::SyntheticVideoSpec ClipSpec()
{
    testlib::SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frameCount = kFrames;
    spec.arena.centre = {160, 130};
    spec.arena.radius = 90;
    spec.animal.bodyLength = 30;
    spec.animal.bodyWidth = 15;
    spec.path = testlib::CirclePath(spec.arena.centre, 45, 12);
    return spec;
}

const tDecodedClip& Clip()
{
    static const tDecodedClip clip(ClipSpec());
    return clip;
}

TEST(FrameReadAhead, HandsOutTheFramesInOrderAndKnowsHowFarItRead)
{
    ASSERT_EQ(static_cast<int>(Clip().frames.size()), kFrames);
    struct Case
    {
        const char* name;
        int start;
        int maxFrames;
        int take;
        // Milliseconds the consumer spends on each frame: slower and faster than the decoder.
        int workMs;
    };
    const Case cases[] = {
        {"whole file, fast consumer", 0, 1000, 1000, 0},
        {"whole file, slow consumer", 0, 1000, 1000, 3},
        {"limited to 5", 0, 5, 1000, 0},
        {"one frame", 7, 1, 1000, 0},
        {"none", 0, 0, 1000, 0},
        {"stopped after 3 of many", 2, 1000, 3, 0},
        {"stopped after 3, slow decoder catches up", 0, 1000, 3, 20},
    };
    // Each case through VideoCapture alone, then with FFmpeg's reader taking over, then through
    // VideoCapture converting each frame only when it is taken.
    for (const int way : {0, 1, 2})
        for (const Case& c : cases)
        {
            const bool fast = way == 1;
            const bool onTake = way == 2;
            const std::string name = std::string(c.name) + (fast     ? ", FFmpeg's reader"
                                                            : onTake ? ", converted on take"
                                                                     : "");
            platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
            reader.set(cv::CAP_PROP_POS_FRAMES, c.start);
            CFrameReadAhead ahead;
            ahead.SetConvertOnTake(onTake);
            if (fast)
                ahead.Start(reader, c.maxFrames, Clip().path.string(), c.start);
            else
                ahead.Start(reader, c.maxFrames);
            cv::Mat frame;
            int taken = 0;
            while (taken < c.take && ahead.Next(frame))
            {
                ASSERT_LT(c.start + taken, kFrames) << name;
                EXPECT_TRUE(SameFrame(frame, Clip().frames[static_cast<size_t>(c.start + taken)]))
                    << name << ": frame " << c.start + taken;
                ++taken;
                std::this_thread::sleep_for(std::chrono::milliseconds(c.workMs));
            }
            const int expected = std::min({c.take, std::max(c.maxFrames, 0), kFrames - c.start});
            EXPECT_EQ(taken, expected) << name;
            const int ahead_ = ahead.Stop();
            if (!fast)
            {
                EXPECT_GE(ahead_, 0) << name;
            }
            // Converted on take, only the frame decoded next waits, unconverted.
            EXPECT_LE(ahead_, onTake ? 1 : CFrameReadAhead::kAhead + 1) << name;
            if (fast && c.take > 100 && c.maxFrames > 100)
            {
                EXPECT_TRUE(ahead.UsedFastReader()) << name;
            }
            // The reader stands after the frames it read, handed out or not: before the last frame
            // handed out once FFmpeg's reader took over.
            EXPECT_EQ(static_cast<int>(reader.get(cv::CAP_PROP_POS_FRAMES)), c.start + taken + ahead_)
                << name;
            EXPECT_FALSE(ahead.Next(frame)) << name << ": nothing after Stop";
        }
}

TEST(FrameReadAhead, StaysWithVideoCaptureWhenTheOtherReaderDisagrees)
{
    // Another file of the same size at the path: its frames never match, so every frame is the
    // capture's own.
    const auto other = Clip().dir.File("other.mkv");
    testlib::SyntheticVideo(testlib::SmallSpec(25, kFrames)).Write(other, testlib::VideoFormat::Ffv1Mkv);
    for (const int start : {0, 5})
    {
        platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
        reader.set(cv::CAP_PROP_POS_FRAMES, start);
        CFrameReadAhead ahead;
        ahead.Start(reader, kFrames, other.string(), start);
        cv::Mat frame;
        int taken = 0;
        while (ahead.Next(frame))
        {
            ASSERT_LT(start + taken, kFrames);
            EXPECT_TRUE(SameFrame(frame, Clip().frames[static_cast<size_t>(start + taken)]))
                << "frame " << start + taken;
            ++taken;
        }
        EXPECT_EQ(taken, kFrames - start);
        EXPECT_EQ(ahead.Stop(), 0);
        EXPECT_FALSE(ahead.UsedFastReader());
    }
}

TEST(FrameReadAhead, GoesBackToVideoCaptureWhereFfmpegsReaderFailsOrEndsThere)
{
    struct Case
    {
        const char* name;
        int start;
        int failAt;
        // Whether the way back reaches the frame.
        bool back;
        int frames;
    };
    const Case cases[] = {
        {"way back", 0, 9, true, kFrames},
        {"way back, started later", 4, 12, true, kFrames - 4},
        {"no way back", 0, 9, false, 9},
    };
    for (const Case& c : cases)
    {
        platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
        reader.set(cv::CAP_PROP_POS_FRAMES, c.start);
        int asked = -1;
        const auto readAt = [&](int index, cv::Mat& frame)
        {
            asked = index;
            if (!c.back)
                return false;
            reader.set(cv::CAP_PROP_POS_FRAMES, index);
            return reader.read(frame);
        };
        const int failAt = c.failAt;
        CFrameReadAhead ahead;
        ahead.Start(reader, 1000, Clip().path.string(), c.start, readAt,
                    [failAt] { return std::make_unique<FailingReader>(failAt); });
        cv::Mat frame;
        int taken = 0;
        while (ahead.Next(frame))
        {
            ASSERT_LT(c.start + taken, kFrames) << c.name;
            EXPECT_TRUE(SameFrame(frame, Clip().frames[static_cast<size_t>(c.start + taken)]))
                << c.name << ": frame " << c.start + taken;
            ++taken;
        }
        const int left = ahead.Stop();
        EXPECT_EQ(taken, c.frames) << c.name;
        EXPECT_TRUE(ahead.UsedFastReader()) << c.name;
        EXPECT_EQ(asked, c.start + c.failAt) << c.name;
        EXPECT_EQ(ahead.GetFastFailedAt(), c.start + c.failAt) << c.name;
        EXPECT_FALSE(ahead.GetFastError().empty()) << c.name;
        // Only a failure nobody could mend is the run's error.
        EXPECT_EQ(ahead.GetLastError().empty(), c.back) << c.name;
        if (c.back)
        {
            EXPECT_EQ(static_cast<int>(reader.get(cv::CAP_PROP_POS_FRAMES)), c.start + taken + left)
                << c.name;
        }
    }
}

TEST(FrameReadAhead, NeverWritesIntoABufferTheConsumerStillShares)
{
    platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
    CFrameReadAhead ahead;
    ahead.Start(reader, kFrames);
    cv::Mat frame;
    std::vector<cv::Mat> kept;
    while (ahead.Next(frame))
        // Shared: the buffer goes back to the decoder while this view still shows it.
        kept.push_back(frame);
    ahead.Stop();
    ASSERT_EQ(static_cast<int>(kept.size()), kFrames);
    for (int i = 0; i < kFrames; ++i)
        EXPECT_TRUE(SameFrame(kept[static_cast<size_t>(i)], Clip().frames[static_cast<size_t>(i)]))
            << "frame " << i;
}

TEST(FrameReadAhead, StopsAWaitingDecoderAndStartsAgain)
{
    platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
    CFrameReadAhead ahead;
    cv::Mat frame;
    for (int round = 0; round < 20; ++round)
    {
        reader.set(cv::CAP_PROP_POS_FRAMES, 0);
        // Converting on take, it waits with the next frame decoded for the consumer to ask.
        ahead.SetConvertOnTake(round % 4 >= 2);
        ahead.Start(reader, kFrames);
        // The decoder fills its queue and waits for room.
        if (round % 2 == 1)
            std::this_thread::sleep_for(5ms);
        ASSERT_TRUE(ahead.Next(frame));
        EXPECT_TRUE(SameFrame(frame, Clip().frames[0])) << "round " << round;
        const int left = ahead.Stop();
        EXPECT_EQ(static_cast<int>(reader.get(cv::CAP_PROP_POS_FRAMES)), 1 + left) << "round " << round;
    }
}

// Every frame handed out, each numbered from Start's first on, past the frames lost before it.
struct tNumbered
{
    int frames = 0;
    int lost = 0;
    int last = -1;
};

tNumbered TakeNumbered(CFrameReadAhead& ahead, const std::function<void(const cv::Mat&, int)>& check)
{
    tNumbered r;
    cv::Mat frame;
    int lost = 0;
    while (ahead.Next(frame, &lost))
    {
        r.last += 1 + lost;
        r.lost += lost;
        ++r.frames;
        check(frame, r.last);
    }
    return r;
}

// Numbered by their stamps, frames a damaged stretch lost leave their numbers out, and a frame
// whose own stamp is damaged (the frame after it does not go on from it) is left out, not trusted.
TEST(FrameReadAhead, TellsAGapFromADamagedStamp)
{
    struct Case
    {
        const char* name;
        int skipFrom;
        int skip;
        int lieAt;
        int lie;
        // Frames handed out, and the numbers left out before them (a frame left out is one).
        int frames;
        int lost;
    };
    // The reader takes over on its third frame.
    const Case cases[] = {
        {"a stretch lost", 8, 5, -1, 0, kFrames - 5, 5},
        {"a stamp far ahead", -1, 0, 10, 1000, kFrames - 1, 1},
        {"a stamp two ahead", -1, 0, 10, 2, kFrames - 1, 1},
        {"a stamp behind", -1, 0, 10, -3, kFrames - 1, 1},
        {"a stretch lost, then a stamp ahead", 8, 5, 13, 40, kFrames - 6, 6},
        // Nothing comes after the last frame to tell: its number is past the last asked for.
        {"the last stamp ahead", -1, 0, kFrames - 1, 3, kFrames - 1, 0},
    };
    for (const Case& c : cases)
    {
        platform::CFileCapture reader(Clip().path.string(), cv::CAP_FFMPEG);
        CFrameReadAhead ahead;
        ahead.Start(
            reader, kFrames, Clip().path.string(), 0, {},
            [&c] { return std::make_unique<StampingReader>(c.skipFrom, c.skip, c.lieAt, c.lie); }, true);
        const tNumbered taken =
            TakeNumbered(ahead,
                         [&c](const cv::Mat& frame, int number)
                         {
                             ASSERT_LT(number, kFrames) << c.name;
                             EXPECT_TRUE(SameFrame(frame, Clip().frames[static_cast<size_t>(number)]))
                                 << c.name << ": frame " << number;
                         });
        ahead.Stop();
        EXPECT_TRUE(ahead.UsedFastReader()) << c.name;
        EXPECT_EQ(taken.frames, c.frames) << c.name;
        EXPECT_EQ(taken.lost, c.lost) << c.name;
    }
}

// Numbered by their stamps, the frames after a damaged stretch keep the numbers drawn on them, and
// none past the last asked for is handed out.
TEST(FrameReadAhead, NumbersFramesByTheirStampsAcrossADamagedStretch)
{
    constexpr int kLong = 200;
    if (!testlib::CanWrite(testlib::VideoFormat::H264Mp4))
        GTEST_SKIP() << "no H.264 writer";
    testlib::TempDir dir;
    const auto path = dir.File("damaged.mp4");
    testlib::SyntheticVideo(testlib::SmallSpec(25, kLong)).Write(path, testlib::VideoFormat::H264Mp4);
    testlib::DamageMiddle(path, 2048);
    for (const int most : {kLong, 170})
    {
        platform::CFileCapture reader(path.string(), cv::CAP_FFMPEG);
        CFrameReadAhead ahead;
        ahead.Start(reader, most, path.string(), 0, {}, {}, true);
        int checked = 0;
        const tNumbered taken = TakeNumbered(ahead,
                                             [&](const cv::Mat& frame, int number)
                                             {
                                                 const int mark = testlib::ReadFrameNumberMark(frame);
                                                 // Frames decoded from a damaged reference may show
                                                 // another frame's mark, or none.
                                                 if (mark >= 0 && (mark < kLong / 2 || mark >= kLong * 3 / 4))
                                                 {
                                                     EXPECT_EQ(mark, number) << "at most " << most;
                                                     ++checked;
                                                 }
                                             });
        const int left = ahead.Stop();
        EXPECT_TRUE(ahead.UsedFastReader());
        EXPECT_GT(taken.lost, 0) << "nothing lost: the test shows nothing";
        EXPECT_EQ(taken.last, most - 1);
        EXPECT_GE(checked, most - kLong / 2 - 20) << "at most " << most;
        // VideoCapture stands where it was left, behind the frames FFmpeg's reader gave.
        EXPECT_EQ(static_cast<int>(reader.get(cv::CAP_PROP_POS_FRAMES)), taken.last + 1 + left);
    }
}

} // namespace
