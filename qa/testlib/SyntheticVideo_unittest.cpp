#include "SyntheticVideo.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace
{
using testlib::SyntheticVideo;
using testlib::SyntheticVideoSpec;
using testlib::VideoFormat;

// What a plain detector would find: threshold halfway between floor and animal near the expected
// place, centroid of what is left. Empty when nothing is there.
std::optional<cv::Point2d> MeasureCentroid(const cv::Mat& frame, const SyntheticVideoSpec& spec,
                                           cv::Point2d near)
{
    const int half = static_cast<int>(spec.animal.bodyLength + spec.animal.tailLength);
    const cv::Rect box =
        cv::Rect(static_cast<int>(near.x) - half, static_cast<int>(near.y) - half, 2 * half, 2 * half) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    cv::Mat grey;
    cv::cvtColor(frame(box), grey, cv::COLOR_BGR2GRAY);
    const double floor = spec.floorColour[0];
    const double animal = spec.animal.colour[0];
    cv::Mat mask;
    cv::threshold(grey, mask, (floor + animal) / 2, 255,
                  animal < floor ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY);
    const cv::Moments m = cv::moments(mask, true);
    if (m.m00 < 20)
        return std::nullopt;
    return cv::Point2d(box.x + m.m10 / m.m00, box.y + m.m01 / m.m00);
}

double Distance(cv::Point2d a, cv::Point2d b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(SyntheticPaths, PassThroughTheirKeyPoints)
{
    const cv::Point2d a(100, 200), b(300, 200);
    struct Case
    {
        const char* name;
        testlib::Path path;
        int frame;
        cv::Point2d expected;
        bool visible;
    };
    const Case cases[] = {
        {"circle start", testlib::CirclePath({320, 240}, 100, 40), 0, {420, 240}, true},
        {"circle quarter turn is up on screen",
         testlib::CirclePath({320, 240}, 100, 40),
         10,
         {320, 140},
         true},
        {"circle wraps", testlib::CirclePath({320, 240}, 100, 40), 40, {420, 240}, true},
        {"line start", testlib::BackAndForthPath(a, b, 10), 0, a, true},
        {"line middle", testlib::BackAndForthPath(a, b, 10), 5, {200, 200}, true},
        {"line far end", testlib::BackAndForthPath(a, b, 10), 10, b, true},
        {"line coming back", testlib::BackAndForthPath(a, b, 10), 15, {200, 200}, true},
        {"line before the first frame", testlib::BackAndForthPath(a, b, 10), -1, {120, 200}, true},
        {"pause at far end, first", testlib::PausingPath(a, b, 10, 5), 10, b, true},
        {"pause at far end, last", testlib::PausingPath(a, b, 10, 5), 15, b, true},
        {"pause, leaving", testlib::PausingPath(a, b, 10, 5), 20, {200, 200}, true},
        {"pause at near end", testlib::PausingPath(a, b, 10, 5), 27, a, true},
        {"excursion going out", testlib::ExcursionPath(a, b, 10, 4), 5, {200, 200}, true},
        {"excursion hidden", testlib::ExcursionPath(a, b, 10, 4), 10, b, false},
        {"excursion last hidden", testlib::ExcursionPath(a, b, 10, 4), 13, b, false},
        {"excursion back", testlib::ExcursionPath(a, b, 10, 4), 14, b, true},
        {"hidden span", testlib::HideFrames(testlib::BackAndForthPath(a, b, 10), 3, 2), 4, {180, 200}, false},
        {"after hidden span",
         testlib::HideFrames(testlib::BackAndForthPath(a, b, 10), 3, 2),
         5,
         {200, 200},
         true},
        {"list holds its last point", testlib::ListPath({{a, true}, {b, false}}), 7, b, false},
    };
    for (const auto& c : cases)
    {
        const testlib::PathPoint p = c.path(c.frame);
        EXPECT_LT(Distance(p.centre, c.expected), 1e-9) << c.name << ": " << p.centre;
        EXPECT_EQ(p.visible, c.visible) << c.name;
    }
}

TEST(SyntheticVideo, RejectsSpecsItCannotDraw)
{
    struct Case
    {
        const char* name;
        void (*change)(SyntheticVideoSpec&);
    };
    const Case cases[] = {
        {"no width", [](SyntheticVideoSpec& s) { s.width = 0; }},
        {"no frames", [](SyntheticVideoSpec& s) { s.frameCount = 0; }},
        {"no rate", [](SyntheticVideoSpec& s) { s.fps = 0; }},
        {"beyond the mark's 16 bits", [](SyntheticVideoSpec& s) { s.frameCount = 65537; }},
        {"mark wider than the image", [](SyntheticVideoSpec& s) { s.width = 300; }},
        {"mark cells too small to survive a codec", [](SyntheticVideoSpec& s) { s.markCell = 4; }},
    };
    for (const auto& c : cases)
    {
        SyntheticVideoSpec spec;
        c.change(spec);
        EXPECT_THROW(SyntheticVideo{spec}, std::invalid_argument) << c.name;
    }
}

TEST(SyntheticVideo, TruthTimesAndHeadFollowTheMotion)
{
    SyntheticVideoSpec spec;
    spec.fps = 30;
    spec.frameCount = 60;
    spec.path = testlib::PausingPath({200, 250}, {440, 250}, 20, 10);
    const SyntheticVideo video(spec);
    const auto& truth = video.Truth();
    ASSERT_EQ(truth.size(), 60u);

    EXPECT_EQ(truth[45].frame, 45);
    EXPECT_DOUBLE_EQ(truth[45].timeMs, 1500.0);
    // Walking right: the head is to the right of the centre, on its line.
    EXPECT_GT(truth[5].head.x, truth[5].centre.x + spec.animal.bodyLength / 4);
    EXPECT_NEAR(truth[5].head.y, truth[5].centre.y, 1e-9);
    // Standing at the far end it keeps facing right; it turns on the last still frame.
    for (int f = 20; f < 30; ++f)
    {
        EXPECT_EQ(truth[f].centre, truth[20].centre) << f;
        EXPECT_EQ(truth[f].head, truth[20].head) << f;
    }
    EXPECT_EQ(truth[30].centre, truth[20].centre);
    EXPECT_LT(truth[30].head.x, truth[30].centre.x);
    EXPECT_LT(truth[35].head.x, truth[35].centre.x - spec.animal.bodyLength / 4);
}

TEST(SyntheticVideo, AboutTurnTakesFramesAtTheGivenRate)
{
    SyntheticVideoSpec spec;
    spec.frameCount = 30;
    spec.path = testlib::BackAndForthPath({200, 250}, {440, 250}, 10);
    spec.turnPerFrame = 45;
    const SyntheticVideo video(spec);
    auto facing = [&](int f)
    {
        const cv::Point2d d =
            video.Truth()[static_cast<size_t>(f)].head - video.Truth()[static_cast<size_t>(f)].centre;
        return std::atan2(d.y, d.x) * 180 / CV_PI;
    };
    // It reaches the far end at frame 10 facing right, then turns anticlockwise as seen (towards
    // negative angles, y grows downwards) while it already walks back.
    const double expected[] = {0, 0, -45, -90, -135, 180, 180};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(std::remainder(facing(9 + i) - expected[i], 360), 0, 1e-6) << "frame " << 9 + i;
    EXPECT_LT(video.Truth()[12].centre.x, video.Truth()[10].centre.x);
}

TEST(SyntheticVideo, TruthCsvHasOneLinePerFrame)
{
    testlib::TempDir dir;
    SyntheticVideoSpec spec;
    spec.frameCount = 12;
    spec.path = testlib::HideFrames(testlib::CirclePath({320, 250}, 100, 10), 7, 1);
    const SyntheticVideo video(spec);
    video.WriteTruthCsv(dir.File("truth.csv"));

    std::ifstream in(dir.File("truth.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frame,time_ms,x,y,head_x,head_y,visible");
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 12u);

    const auto& t = video.Truth()[7];
    std::istringstream fields(lines[7]);
    char comma;
    int frame, visible;
    double time, x, y, hx, hy;
    fields >> frame >> comma >> time >> comma >> x >> comma >> y >> comma >> hx >> comma >> hy >> comma >>
        visible;
    ASSERT_FALSE(fields.fail()) << lines[7];
    EXPECT_EQ(frame, 7);
    EXPECT_NEAR(time, 280, 1e-3);
    EXPECT_NEAR(x, t.centre.x, 5e-4);
    EXPECT_NEAR(y, t.centre.y, 5e-4);
    EXPECT_NEAR(hx, t.head.x, 5e-4);
    EXPECT_NEAR(hy, t.head.y, 5e-4);
    EXPECT_EQ(visible, 0);
}

TEST(FrameNumberMark, ReadsBackEveryBit)
{
    SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frameCount = 65536;
    spec.arena.shape = testlib::ArenaShape::None;
    spec.path = testlib::ListPath({{{160, 120}, true}});
    const SyntheticVideo video(spec);
    for (int index : {0, 1, 2, 255, 256, 21845, 43690, 65534, 65535})
        EXPECT_EQ(testlib::ReadFrameNumberMark(video.Frame(index)), index);
}

TEST(FrameNumberMark, UnreadableMarksGiveMinusOne)
{
    SyntheticVideoSpec spec;
    spec.frameCount = 10;
    const SyntheticVideo video(spec);
    const int cell = spec.markCell;
    struct Case
    {
        const char* name;
        void (*damage)(cv::Mat&, int cell);
    };
    const Case cases[] = {
        {"blank frame", [](cv::Mat& f, int) { f.setTo(cv::Scalar(200, 200, 200)); }},
        {"a bit greyed out",
         [](cv::Mat& f, int c) { f(cv::Rect(5 * c, 0, c, c)).setTo(cv::Scalar(128, 128, 128)); }},
        {"a bit flipped (parity)",
         [](cv::Mat& f, int c) { f(cv::Rect(17 * c, 0, c, c)).setTo(cv::Scalar(0, 0, 0)); }},
    };
    for (const auto& c : cases)
    {
        cv::Mat frame = video.Frame(9); // ...1001: the last bit square is white
        ASSERT_EQ(testlib::ReadFrameNumberMark(frame), 9);
        c.damage(frame, cell);
        EXPECT_EQ(testlib::ReadFrameNumberMark(frame), -1) << c.name;
    }
    EXPECT_EQ(testlib::ReadFrameNumberMark(cv::Mat()), -1);
    EXPECT_EQ(testlib::ReadFrameNumberMark(video.Frame(3)(cv::Rect(0, 0, 200, 40))), -1) << "cut off";
}

struct LookCase
{
    const char* name;
    SyntheticVideoSpec spec;
};

std::vector<LookCase> LookCases()
{
    std::vector<LookCase> cases;
    {
        SyntheticVideoSpec s;
        s.frameCount = 50;
        s.path = testlib::CirclePath(s.arena.centre, 110, 37);
        cases.push_back({"dark on light, circle arena", s});
    }
    {
        SyntheticVideoSpec s = SyntheticVideoSpec::LightOnDark();
        s.frameCount = 50;
        s.arena.shape = testlib::ArenaShape::Rectangle;
        s.animal.tailLength = 35;
        s.path = testlib::PausingPath({190.3, 200.7}, {450.6, 320.2}, 17, 6);
        cases.push_back({"light on dark, rectangle, tail", s});
    }
    {
        SyntheticVideoSpec s;
        s.frameCount = 50;
        s.noiseSigma = 8;
        s.noiseSeed = 42;
        s.animal.bodyLength = 24;
        s.animal.bodyWidth = 12;
        s.animal.headLength = 9;
        s.animal.headWidth = 7;
        s.path = testlib::ExcursionPath({320, 250}, {320, 120}, 13, 9);
        cases.push_back({"small and noisy, hides", s});
    }
    return cases;
}

TEST(SyntheticVideo, FramesInMemoryMatchTheTruth)
{
    for (const auto& c : LookCases())
    {
        const SyntheticVideo video(c.spec);
        for (int f = 0; f < video.FrameCount(); ++f)
        {
            const cv::Mat frame = video.Frame(f);
            ASSERT_EQ(frame.type(), CV_8UC3);
            ASSERT_EQ(frame.size(), cv::Size(c.spec.width, c.spec.height));
            const auto& truth = video.Truth()[f];
            EXPECT_EQ(testlib::ReadFrameNumberMark(frame), f) << c.name << " frame " << f;
            const auto centroid = MeasureCentroid(frame, c.spec, truth.centre);
            if (!truth.visible)
            {
                EXPECT_FALSE(centroid) << c.name << ": hidden animal drawn in frame " << f;
                continue;
            }
            ASSERT_TRUE(centroid) << c.name << ": no animal in frame " << f;
            EXPECT_LT(Distance(*centroid, truth.centre), 0.5)
                << c.name << " frame " << f << ": measured " << *centroid << ", truth " << truth.centre;
        }
        // Noise included, a frame made again is the same.
        EXPECT_EQ(cv::norm(video.Frame(7), video.Frame(7), cv::NORM_INF), 0) << c.name;
    }
}

TEST(SyntheticVideo, NoiseDependsOnSeedAndFrame)
{
    SyntheticVideoSpec spec;
    spec.frameCount = 3;
    spec.noiseSigma = 5;
    const SyntheticVideo one(spec);
    spec.noiseSeed = 2;
    const SyntheticVideo other(spec);
    // A corner of bare floor, the same in every clean frame.
    const cv::Rect corner(600, 440, 40, 40);
    auto differ = [&](const cv::Mat& a, const cv::Mat& b)
    { return cv::norm(a(corner), b(corner), cv::NORM_L1) > 0; };
    EXPECT_TRUE(differ(one.Frame(1), one.Frame(2))) << "frames";
    EXPECT_TRUE(differ(one.Frame(1), other.Frame(1))) << "seeds";
    EXPECT_NEAR(cv::mean(one.Frame(1)(corner))[0], 200, 1.5);
}

} // namespace

namespace testlib
{
void PrintTo(const VideoFormatInfo& info, std::ostream* os)
{
    *os << info.name;
}
} // namespace testlib

namespace
{
using testlib::SyntheticVideo;
using testlib::SyntheticVideoSpec;
using testlib::VideoFormat;

class WrittenVideo : public testing::TestWithParam<testlib::VideoFormatInfo>
{
};

std::string FormatName(const testing::TestParamInfo<testlib::VideoFormatInfo>& info)
{
    return testlib::TestNameOf(info.param);
}

TEST_P(WrittenVideo, ReopensWithEveryFrameMarkedSeekableAndInPlace)
{
    const testlib::VideoFormatInfo& format = GetParam();
    if (!testlib::CanWrite(format.format))
        GTEST_SKIP() << "the FFmpeg writer of this OpenCV build does not open " << format.name;

    SyntheticVideoSpec spec;
    // One second: VP9 and HEVC encode at 15 to 20 frames a second here.
    spec.frameCount = 25;
    spec.path = testlib::CirclePath(spec.arena.centre, 115.5, 23);
    const SyntheticVideo video(spec);
    testlib::TempDir dir;
    const auto path = dir.File(std::string("video") + format.extension);
    video.Write(path, format.format);

    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened()) << format.name;
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), 25) << format.name;
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_WIDTH), 640);
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_HEIGHT), 480);

    int read = 0;
    double worstMean = 0;
    cv::Mat frame;
    while (capture.read(frame))
    {
        ASSERT_EQ(testlib::ReadFrameNumberMark(frame), read) << format.name << ", frame read in order";
        const cv::Mat original = video.Frame(read);
        if (format.lossless)
        {
            EXPECT_EQ(cv::norm(frame, original, cv::NORM_INF), 0) << format.name << " frame " << read;
        }
        cv::Mat diff;
        cv::absdiff(frame, original, diff);
        worstMean = std::max(worstMean, cv::mean(diff.reshape(1))[0]);
        if (read % 6 == 4)
        {
            const auto& truth = video.Truth()[read];
            const auto centroid = MeasureCentroid(frame, spec, truth.centre);
            ASSERT_TRUE(centroid) << format.name << " frame " << read;
            EXPECT_LT(Distance(*centroid, truth.centre), 1.5)
                << format.name << " frame " << read << ": measured " << *centroid << ", truth "
                << truth.centre;
        }
        ++read;
    }
    EXPECT_EQ(read, 25) << format.name;
    // Grey levels shift by about 2.7 in the colour conversion alone, with every lossy codec alike.
    EXPECT_LT(worstMean, 4.0) << format.name << ": mean pixel difference";

    // Forwards, backwards, to the ends, and twice to the same place.
    for (int target : {0, 12, 24, 5, 19, 2, 23, 1, 16, 16, 8})
    {
        ASSERT_TRUE(capture.set(cv::CAP_PROP_POS_FRAMES, target)) << format.name;
        ASSERT_TRUE(capture.read(frame)) << format.name << ", after a seek to " << target;
        EXPECT_EQ(testlib::ReadFrameNumberMark(frame), target) << format.name << ", seek";
    }

    // The program names its own recordings .mvf whatever the container; reading probes the content.
    const auto mvf = testlib::CopyAsMvf(path);
    cv::VideoCapture copy(mvf.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(copy.isOpened()) << format.name << " as .mvf";
    EXPECT_EQ(copy.get(cv::CAP_PROP_FRAME_COUNT), 25) << format.name << " as .mvf";
    ASSERT_TRUE(copy.set(cv::CAP_PROP_POS_FRAMES, 21));
    ASSERT_TRUE(copy.read(frame));
    EXPECT_EQ(testlib::ReadFrameNumberMark(frame), 21) << format.name << " as .mvf";
}

INSTANTIATE_TEST_SUITE_P(Formats, WrittenVideo, testing::ValuesIn(testlib::AllVideoFormats()), FormatName);

TEST(SyntheticVideo, WritesAnMvfUnderItsRealContainer)
{
    testlib::TempDir dir;
    SyntheticVideoSpec spec;
    spec.frameCount = 8;
    const SyntheticVideo video(spec);
    const auto path = dir.File("Test_12.mvf");
    video.Write(path, VideoFormat::MjpgAvi);

    EXPECT_FALSE(std::filesystem::exists(dir.File("Test_12.mvf.avi")));
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    ASSERT_TRUE(capture.isOpened());
    EXPECT_EQ(capture.get(cv::CAP_PROP_FRAME_COUNT), 8);
    EXPECT_EQ(static_cast<int>(capture.get(cv::CAP_PROP_FOURCC)),
              cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
}

} // namespace
