/*
 * Checks the colour tables, the drawn colour bar and the approximate duration texts. The tables
 * are read entry by entry as packed colours and held against fixed anchors, a limit on the step
 * between neighbours and the fallback for scheme numbers out of range. The bar is drawn into a
 * small OpenCV image whose background colour shows which pixels were left alone.
 */
#include "results/ColorScheme.h"

#include "platform/MatCanvas.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdlib>
#include <string>

namespace
{

struct tRgb
{
    int r, g, b;
};

// Red sits in the low byte, then green, then blue, so the first anchor, 11/11/187, is stored as
// 0xFFBB0B0B with the opaque alpha on top.
tRgb Rgb(std::uint32_t c)
{
    return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)};
}

TEST(ColorScheme, SchemesPassThroughTheirAnchorsInSmallSteps)
{
    struct Anchor
    {
        int scheme, index;
        tRgb rgb;
    };
    const Anchor anchors[] = {
        {0, 0, {11, 11, 187}},   {0, 128, {254, 247, 0}}, {0, 254, {255, 50, 0}},  {1, 32, {0, 191, 255}},
        {1, 254, {255, 0, 0}},   {2, 0, {6, 3, 132}},     {2, 160, {226, 192, 0}}, {3, 96, {11, 252, 253}},
        {3, 254, {106, 20, 30}}, {4, 224, {230, 122, 0}}, {4, 254, {179, 2, 2}},
    };
    for (const Anchor& a : anchors)
    {
        const tRgb c = Rgb(GetColorScheme(a.scheme)[a.index]);
        EXPECT_EQ(c.r, a.rgb.r) << a.scheme << "/" << a.index;
        EXPECT_EQ(c.g, a.rgb.g) << a.scheme << "/" << a.index;
        EXPECT_EQ(c.b, a.rgb.b) << a.scheme << "/" << a.index;
    }
    for (int s = 0; s < kColorSchemeCount; ++s)
    {
        const tColorTable& t = GetColorScheme(s);
        for (int i = 0; i < kColorSchemeSize; ++i)
        {
            EXPECT_EQ(t[i] >> 24, 0xFFu) << "opaque";
            if (i == 0)
                continue;
            const tRgb a = Rgb(t[i - 1]), b = Rgb(t[i]);
            // A limit of 32 per channel catches a jump between two anchors that the anchor list
            // alone would miss.
            EXPECT_LE(std::abs(a.r - b.r), 32) << s << "/" << i;
            EXPECT_LE(std::abs(a.g - b.g), 32) << s << "/" << i;
            EXPECT_LE(std::abs(a.b - b.b), 32) << s << "/" << i;
        }
    }
    // Comparing addresses shows that a number out of range yields the very table of scheme 0, not
    // an equal copy.
    EXPECT_EQ(&GetColorScheme(7), &GetColorScheme(0));
    EXPECT_EQ(&GetColorScheme(-1), &GetColorScheme(0));
    EXPECT_EQ(Rgb(GetGreyRamp()[100]).g, 100);
}

TEST(ColorScheme, BarShowsEveryEntryOnceAcross255Columns)
{
    cv::Mat image(3, 257, CV_8UC3, cv::Scalar(1, 2, 3));
    platform::MatCanvas canvas(image);
    // The right and bottom edges are exclusive: columns 1 to 255 and rows 0 and 1 are painted, so
    // entry x lands in column x + 1.
    DrawColorSchemeBar(2, canvas, {1, 0, 256, 2});
    const tColorTable& t = GetColorScheme(2);
    for (int x = 0; x < 255; ++x)
    {
        const tRgb c = Rgb(t[x]);
        const cv::Vec3b px = image.at<cv::Vec3b>(1, x + 1);
        // OpenCV keeps the pixel as blue, green, red, hence the swapped order.
        EXPECT_EQ(px, cv::Vec3b(c.b, c.g, c.r)) << "column " << x;
        EXPECT_EQ(image.at<cv::Vec3b>(2, x + 1), cv::Vec3b(1, 2, 3)) << "below the bar";
    }
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3)) << "left of the bar";
    EXPECT_EQ(image.at<cv::Vec3b>(0, 256), cv::Vec3b(1, 2, 3)) << "right of the bar";

    // One pixel wide: the first colour, no division by zero.
    DrawColorSchemeBar(9, canvas, {0, 2, 1, 3});
    const tRgb low = Rgb(GetColorScheme(0)[0]);
    EXPECT_EQ(image.at<cv::Vec3b>(2, 0), cv::Vec3b(low.b, low.g, low.r));
}

TEST(ColorScheme, ApproximateDurations)
{
    struct Case
    {
        double seconds;
        bool secondsOnly;
        const char* expected;
    };
    // Seconds are rounded before they are split, so 59.6 becomes 60 and reads 1 min 0 s. 3725 is
    // 3600 + 2 * 60 + 5, and hours run on past 24.
    const Case cases[] = {
        {0, false, "0 s"},
        {-5, false, "0 s"},
        {0.4, false, "< 1 s"},
        {0.5, false, "~ 1 s"},
        {59.4, false, "~ 59 s"},
        {59.6, false, "~ 1 min 0 s"},
        {3599.4, false, "~ 59 min 59 s"},
        {3725, false, "~ 1 h 2 min 5 s"},
        {3725, true, "~ 3725 s"},
        {90061, false, "~ 25 h 1 min 1 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDurationApprox(c.seconds, c.secondsOnly).ToStdString(), c.expected) << c.seconds;
}

} // namespace
