/*
 * Checks how a click on a frame turns into detection limits. The tests draw small synthetic
 * frames, fill a CParamsDetection with known start values, call PickDetectionParams and compare
 * the fields afterwards with numbers worked out by hand. The mode stored in the parameters decides
 * what is derived: a grey range, colour limits, a single colour, or a range of differences from
 * the reference image. A click or image that cannot be used must leave the parameters as they
 * were.
 */
#include "detect/PickParams.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <array>

namespace
{

using platform::PixelPoint;
using platform::PixelRect;

// Grey discs on a grey background, as a BGR frame.
struct Disc
{
    cv::Point centre;
    int radius;
    int grey;
};

// Discs are drawn in list order, so a later one covers an earlier one where they overlap. The
// frame is 320 wide and 240 high, since cv::Mat takes the rows first.
cv::Mat Frame(int background, std::initializer_list<Disc> discs)
{
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar::all(background));
    for (const Disc& d : discs)
        cv::circle(frame, d.centre, d.radius, cv::Scalar::all(d.grey), cv::FILLED);
    return frame;
}

// The start range 40..60 shares neither its minimum nor its maximum with a result expected below,
// so a pick that writes nothing cannot pass by accident.
CParamsDetection Params(DetectionMode mode)
{
    CParamsDetection p;
    p.m_nMode = mode;
    p.m_nGrayMin = 40;
    p.m_nGrayMax = 60;
    return p;
}

// Gathers the integer limits into one array so that a single comparison shows whether a call
// changed one of them. The mode and the reference image are not part of it.
std::array<int, 10> Fields(const CParamsDetection& p)
{
    return {p.m_nGrayMin, p.m_nGrayMax, p.m_nHue,    p.m_nSaturation, p.m_nHueMin,
            p.m_nHueMax,  p.m_nSatMin,  p.m_nSatMax, p.m_nValMin,     p.m_nValMax};
}

TEST(PickDetectionParams, GreyRangeWidensWhileTheAnimalStaysOneRegion)
{
    // Grey 100 with the margin of 10 gives 90..110, the range from which the widening starts.
    const Disc animal{{80, 120}, 25, 100};
    struct Case
    {
        const char* name;
        cv::Mat frame;
        PixelPoint click;
        PixelRect arena;
        int min, max;
    };
    // The upper end stops one below the grey that would add a second region: a disc of 150 gives
    // 149. In the speck case the range also takes in the background of 30, which touches the
    // animal and so adds no region. An arena is left, top, right, bottom: {-50, -50, 160, 400}
    // still reaches x = 160 and holds the disc at 130, while the one at 240 stays out. The empty
    // arena sets no limit.
    const Case cases[] = {
        {"dark animal: 0..20, a neighbour of 21 stops the widening",
         Frame(128, {{{80, 120}, 25, 5}, {{240, 120}, 25, 21}}),
         {80, 120},
         {},
         0,
         20},
        {"bright animal: 235..255, a neighbour of 234 stops the widening",
         Frame(128, {{{80, 120}, 25, 250}, {{240, 120}, 25, 234}}),
         {80, 120},
         {},
         235,
         255},
        {"widened up to the grey below the second disc, down to 0",
         Frame(200, {animal, {{240, 120}, 25, 150}}),
         {80, 120},
         {},
         0,
         149},
        {"two discs of one grey: the range stays at +-10",
         Frame(200, {animal, {{240, 120}, 25, 100}}),
         {80, 120},
         {},
         90,
         110},
        {"a bright speck the opening removes does not count",
         Frame(30, {animal, {{240, 120}, 25, 150}, {{160, 40}, 1, 120}}),
         {80, 120},
         {},
         0,
         149},
        {"a disc outside the arena does not count",
         Frame(200, {animal, {{130, 120}, 15, 150}, {{240, 120}, 25, 120}}),
         {80, 120},
         {0, 0, 160, 240},
         0,
         149},
        {"an arena reaching past the frame is cut to it",
         Frame(200, {animal, {{130, 120}, 15, 150}, {{240, 120}, 25, 120}}),
         {80, 120},
         {-50, -50, 160, 400},
         0,
         149},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsDetection p = Params(DetectionMode::Grey);
        PickDetectionParams(p, c.frame, c.click, c.arena);
        EXPECT_EQ(p.m_nGrayMin, c.min);
        EXPECT_EQ(p.m_nGrayMax, c.max);
    }
}

TEST(PickDetectionParams, GreyMeanIsTruncatedOverThePixelsInsideTheFrame)
{
    // A corner click: only the 3 x 3 pixels inside count, (8 x 30 + 200) / 9 = 48.9 gives 48.
    cv::Mat frame(100, 100, CV_8UC3, cv::Scalar::all(30));
    // This pixel is the far corner of the 3 x 3 block, so it counts only if the window reaches two
    // pixels from the click. Rounding the mean to 49 would give 39..59 instead of 38..58. Neither
    // 30 nor 200 lies in the range, so there is no region to widen.
    frame.at<cv::Vec3b>(2, 2) = cv::Vec3b(200, 200, 200);
    CParamsDetection p = Params(DetectionMode::Grey);
    PickDetectionParams(p, frame, {0, 0}, {});
    EXPECT_EQ(p.m_nGrayMin, 38);
    EXPECT_EQ(p.m_nGrayMax, 58);
}

// A BGR pixel whose hue and saturation are exactly h and s.
cv::Vec3b PixelOf(int h, int s)
{
    // Converting to 8-bit BGR and back rounds, so a hue and saturation may not survive at a given
    // value. The search goes down from the brightest value until both come back unchanged.
    for (int v = 255; v > 0; --v)
    {
        cv::Mat hsv(1, 1, CV_8UC3, cv::Scalar(h, s, v)), bgr, back;
        cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR);
        cv::cvtColor(bgr, back, cv::COLOR_BGR2HSV);
        if (back.at<cv::Vec3b>(0, 0)[0] == h && back.at<cv::Vec3b>(0, 0)[1] == s)
            return bgr.at<cv::Vec3b>(0, 0);
    }
    // ADD_FAILURE records the failure without returning, which a function with a result needs; the
    // caller then goes on with a black pixel.
    ADD_FAILURE() << "no pixel of hue " << h << " and saturation " << s;
    return {};
}

TEST(PickDetectionParams, ColourModesTakeTheClickedPixel)
{
    struct Case
    {
        int hue, sat;
        int hueMin, hueMax, satMin, satMax;
    };
    // The margins are 20 for hue and 50 for saturation. Hue is a circle of 180 steps, so 170 + 20
    // = 190 becomes 10 and the minimum ends up above the maximum; saturation is cut to 0..255
    // instead.
    const Case cases[] = {
        {170, 30, 150, 10, 0, 80},    // the hue range wraps past 179
        {10, 240, 170, 30, 190, 255}, // wraps below 0; saturation capped
        {90, 128, 70, 110, 78, 178},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hue " << c.hue << " saturation " << c.sat);
        cv::Mat frame(50, 60, CV_8UC3, cv::Scalar(0, 0, 0));
        // Only this pixel is coloured, at row 20 and column 30 for the click {30, 20}. Averaging
        // in the black neighbours or swapping x and y would give other numbers.
        frame.at<cv::Vec3b>(20, 30) = PixelOf(c.hue, c.sat);

        CParamsDetection full = Params(DetectionMode::FullColour);
        // The value limits get unusual numbers beforehand to show that a full colour pick leaves
        // them alone.
        full.m_nValMin = 7;
        full.m_nValMax = 77;
        PickDetectionParams(full, frame, {30, 20}, {});
        EXPECT_EQ(full.m_nHueMin, c.hueMin);
        EXPECT_EQ(full.m_nHueMax, c.hueMax);
        EXPECT_EQ(full.m_nSatMin, c.satMin);
        EXPECT_EQ(full.m_nSatMax, c.satMax);
        EXPECT_EQ(full.m_nValMin, 7);
        EXPECT_EQ(full.m_nValMax, 77);

        CParamsDetection simple = Params(DetectionMode::SimplifiedColour);
        PickDetectionParams(simple, frame, {30, 20}, {});
        EXPECT_EQ(simple.m_nHue, c.hue);
        EXPECT_EQ(simple.m_nSaturation, c.sat);
    }
}

TEST(PickDetectionParams, DifferenceModeCentresOnTheMeanDifference)
{
    cv::Mat reference(60, 80, CV_8UC1, cv::Scalar(30));
    struct Case
    {
        int frameGrey, min, max;
    };
    // The difference is absolute: 130 and 0 against 30 give 100 and 30, hence 90..110 and 20..40.
    // A difference of 5 would start at -5 and is cut to 0..15.
    for (const Case& c : {Case{130, 90, 110}, Case{35, 0, 15}, Case{0, 20, 40}})
    {
        SCOPED_TRACE(c.frameGrey);
        CParamsDetection p = Params(DetectionMode::Difference);
        p.m_imgRef = reference.clone();
        PickDetectionParams(p, cv::Mat(60, 80, CV_8UC3, cv::Scalar::all(c.frameGrey)), {40, 30}, {});
        EXPECT_EQ(p.m_nGrayMin, c.min);
        EXPECT_EQ(p.m_nGrayMax, c.max);
    }
    CParamsDetection wide = Params(DetectionMode::Difference);
    wide.m_imgRef = cv::Mat(60, 80, CV_8UC1, cv::Scalar(0));
    PickDetectionParams(wide, cv::Mat(60, 80, CV_8UC3, cv::Scalar::all(250)), {40, 30}, {});
    EXPECT_EQ(wide.m_nGrayMin, 240);
    EXPECT_EQ(wide.m_nGrayMax, 255);
}

TEST(PickDetectionParams, UnusableClicksAndImagesChangeNothing)
{
    const cv::Mat frame = Frame(200, {{{80, 120}, 25, 100}});
    struct Case
    {
        const char* name;
        DetectionMode mode;
        cv::Mat frame;
        PixelPoint click;
        cv::Mat reference;
    };
    // Clicks at x = 320 and y = 240 are the first positions past the frame, so they check the
    // exact bounds. The advanced difference case has a colour reference of the frame's size, so it
    // is the mode that keeps the pick from happening.
    const Case cases[] = {
        {"automatic mode", DetectionMode::Automatic, frame, {80, 120}, {}},
        {"advanced difference mode",
         DetectionMode::AdvancedDifference,
         frame,
         {80, 120},
         cv::Mat(240, 320, CV_8UC3, cv::Scalar::all(9))},
        {"grey, left of the frame", DetectionMode::Grey, frame, {-1, 120}, {}},
        {"grey, below the frame", DetectionMode::Grey, frame, {80, 240}, {}},
        {"simplified colour, right of the frame", DetectionMode::SimplifiedColour, frame, {320, 0}, {}},
        {"full colour, above the frame", DetectionMode::FullColour, frame, {5, -3}, {}},
        {"colour on a one-channel frame",
         DetectionMode::FullColour,
         cv::Mat(240, 320, CV_8UC1, cv::Scalar(9)),
         {5, 5},
         {}},
        {"grey on a four-channel frame",
         DetectionMode::Grey,
         cv::Mat(240, 320, CV_8UC4, cv::Scalar::all(9)),
         {5, 5},
         {}},
        {"grey on an empty frame", DetectionMode::Grey, cv::Mat(), {0, 0}, {}},
        {"difference without reference", DetectionMode::Difference, frame, {80, 120}, {}},
        {"difference with a smaller reference",
         DetectionMode::Difference,
         frame,
         {80, 120},
         cv::Mat(120, 160, CV_8UC1, cv::Scalar(1))},
        {"difference with a colour reference",
         DetectionMode::Difference,
         frame,
         {80, 120},
         cv::Mat(240, 320, CV_8UC3, cv::Scalar(1))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsDetection p = Params(c.mode);
        p.m_imgRef = c.reference;
        const auto before = Fields(p);
        PickDetectionParams(p, c.frame, c.click, {});
        EXPECT_EQ(Fields(p), before);
    }
}

} // namespace
