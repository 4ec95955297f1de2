/*
 * Draws with CPPDrawManager on small images and compares single pixels with values worked out by
 * hand. MatCanvas wraps the test's image, so what is drawn can be read back from that image.
 * OpenCV pixels are in the order blue, green, red, with alpha last where there is one, while
 * MakeColour takes red, green, blue; expected pixels therefore look reversed.
 */
#include "controls/html/DrawManager.h"
#include "platform/MatCanvas.h"

#include <gtest/gtest.h>

using platform::MakeColour;

namespace
{

cv::Mat White(int width, int height)
{
    // cv::Mat takes rows before columns, so White(64, 2) is 64 wide and 2 high.
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
}

} // namespace

TEST(DrawManager, GradientHas64BandsAndStopsShortOfTheEnd)
{
    cv::Mat image = White(64, 2);
    platform::MatCanvas canvas(image);
    CPPDrawManager manager;
    manager.FillGradient(canvas, 0, 0, 64, 2, 0, MakeColour(255, 255, 255), true);
    // At 64 pixels wide each band is one column. Band k has the value 255 * k / 64 in integer
    // division: 3 for k = 1 and 16065 / 64 = 251 for k = 63, so the end value 255 is not reached.
    for (int k = 0; k < 64; ++k)
        ASSERT_EQ(cv::Vec3b::all(uchar(255 * k / 64)), image.at<cv::Vec3b>(1, k)) << k;
    EXPECT_EQ(251, image.at<cv::Vec3b>(0, 63)[0]);
}

TEST(DrawManager, StyledLinesAreAsThickAsTheirWidth)
{
    struct Case
    {
        int style, width;
        std::vector<int> rowsDrawn; // of rows 8 to 12, the line given at y = 10
    };
    for (const Case& c : {Case{PEN_DOT, 2, {10, 11}}, Case{PEN_SOLID, 2, {9, 10}}, Case{PEN_SOLID, 1, {10}},
                          Case{PEN_DASH, 1, {10}}, Case{PEN_NULL, 3, {}}})
    {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width);
        cv::Mat image = White(60, 20);
        platform::MatCanvas canvas(image);
        CPPDrawManager manager;
        manager.DrawLine(canvas, 0, 10, 60, 10, 0, c.style, c.width);
        std::vector<int> rows;
        for (int y = 8; y <= 12; ++y)
        {
            int dark = 0;
            for (int x = 0; x < 60; ++x)
                dark += image.at<cv::Vec3b>(y, x)[0] < 128;
            if (dark > 0)
                rows.push_back(y);
            // Dots and dashes leave gaps; solid lines none.
            if (dark > 0)
            {
                EXPECT_EQ(c.style == PEN_SOLID, dark == 60) << y;
            }
        }
        EXPECT_EQ(c.rowsDrawn, rows);
    }
    cv::Mat image = White(10, 10);
    platform::MatCanvas canvas(image);
    CPPDrawManager().DrawRectangle(canvas, 1, 1, 8, 8, 0, 0, PEN_SOLID, 0);
    // countNonZero accepts one channel only, so reshape(1) lays the three channels side by side.
    // White gives 255 - 255 = 0 everywhere, which means that a solid pen of width 0 left no mark.
    EXPECT_EQ(0, cv::countNonZero(255 - image.reshape(1)));
}

TEST(DrawManager, MaskColourAndAlphaDecideWhatShows)
{
    const platform::Colour magenta = MakeColour(255, 0, 255);
    // All alpha bytes 0: opaque except the mask colour.
    cv::Mat masked(1, 2, CV_8UC4);
    masked.at<cv::Vec4b>(0, 0) = {255, 0, 255, 0};
    masked.at<cv::Vec4b>(0, 1) = {0, 0, 200, 0};
    // Any alpha byte set: blended by alpha, the mask colour ignored.
    cv::Mat alpha(1, 2, CV_8UC4);
    alpha.at<cv::Vec4b>(0, 0) = {0, 0, 0, 128};
    alpha.at<cv::Vec4b>(0, 1) = {255, 0, 255, 0};

    cv::Mat image = White(2, 2);
    platform::MatCanvas canvas(image);
    CPPDrawManager manager;
    // The masked bitmap goes to row 0 and the one with alpha to row 1, so neither touches the
    // other's pixels.
    manager.DrawBitmap(canvas, 0, 0, 2, 1, masked, true, magenta, 0, false, 0, 0, 0, 0, 0);
    manager.DrawBitmap(canvas, 0, 1, 2, 1, alpha, true, magenta, 0, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(cv::Vec3b(255, 255, 255), image.at<cv::Vec3b>(0, 0));
    EXPECT_EQ(cv::Vec3b(0, 0, 200), image.at<cv::Vec3b>(0, 1));
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127; the tolerance of 1
    // allows for rounding.
    EXPECT_NEAR(127, image.at<cv::Vec3b>(1, 0)[0], 1);
    EXPECT_EQ(cv::Vec3b(255, 255, 255), image.at<cv::Vec3b>(1, 1));

    // Disabled: the flat colour; inverted: its complement.
    const cv::Mat flat = manager.CreateImageEffect(masked, 2, 1, IMAGE_EFFECT_MONOCHROME, true, magenta,
                                                   MakeColour(10, 20, 30));
    EXPECT_EQ(cv::Vec4b(30, 20, 10, 255), flat.at<cv::Vec4b>(0, 1));
    EXPECT_EQ(0, flat.at<cv::Vec4b>(0, 0)[3]);
    const cv::Mat inverted = manager.CreateImageEffect(
        masked, 2, 1, IMAGE_EFFECT_MONOCHROME | IMAGE_EFFECT_INVERT, true, magenta, MakeColour(10, 20, 30));
    // The flat colour (30, 20, 10) in pixel order becomes 255 - 30 = 225, 255 - 20 = 235 and 255 -
    // 10 = 245; alpha is not inverted.
    EXPECT_EQ(cv::Vec4b(225, 235, 245, 255), inverted.at<cv::Vec4b>(0, 1));
}

TEST(DrawManager, TexturesFollowTheSeedAndSurviveDegenerateSizes)
{
    CPPDrawManager a, b;
    const platform::Colour begin = MakeColour(255, 0, 0), middle = MakeColour(0, 255, 0),
                           end = MakeColour(0, 0, 255);
    for (int effect = 7; effect <= 15; ++effect)
    {
        SCOPED_TRACE(effect);
        const cv::Mat first = a.FillTexture(40, 30, effect, 10, 0, begin, middle, end);
        const cv::Mat again = b.FillTexture(40, 30, effect, 10, 0, begin, middle, end);
        ASSERT_EQ(first.size(), cv::Size(40, 30));
        // Both managers still have their initial seed. In each round a makes three more calls than
        // b, yet the next effect must match again, so a texture may depend on seed and arguments
        // but not on earlier calls.
        EXPECT_EQ(0, cv::norm(first, again, cv::NORM_INF));
        // One pixel high or very wide: no division by zero.
        EXPECT_FALSE(a.FillTexture(5, 1, effect, 3, 0, begin, middle, end).empty());
        EXPECT_FALSE(a.FillTexture(40000, 2, effect, 3, 0, begin, middle, end).empty());
        EXPECT_TRUE(a.FillTexture(0, 5, effect, 3, 0, begin, middle, end).empty());
    }
    b.SetSeed(7);
    EXPECT_GT(cv::norm(a.FillTexture(40, 30, 7, 10, 0, begin, middle, end),
                       b.FillTexture(40, 30, 7, 10, 0, begin, middle, end), cv::NORM_INF),
              0);
    // Granularity 0: a horizontal shade from the end colour at the bottom to the begin colour.
    const cv::Mat shade = a.FillTexture(4, 64, 9, 0, 0, begin, middle, end);
    // The end colour blue is (255, 0, 0, 255) in pixel order. Row 0 need only come close to the
    // begin colour, so its red channel is checked for more than 200.
    EXPECT_EQ(cv::Vec4b(255, 0, 0, 255), shade.at<cv::Vec4b>(63, 0));
    EXPECT_GT(shade.at<cv::Vec4b>(0, 0)[2], 200);
}

TEST(DrawManager, StripFramesAndShadows)
{
    cv::Mat strip(15, 64, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    cv::Mat image = White(20, 20);
    platform::MatCanvas canvas(image);
    CPPDrawManager manager;
    // The strip holds 64 / 16 = 4 frames, 0 to 3. Frame 4 would begin at x = 64, just past the
    // strip, and draws nothing; this is checked before frame 3 blackens the same image.
    manager.DrawStripFrame(canvas, 0, 0, 16, 15, strip, 4, 16, 15, false, 0, 0, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(0, cv::countNonZero(255 - image.reshape(1)));
    manager.DrawStripFrame(canvas, 0, 0, 16, 15, strip, 3, 16, 15, false, 0, 0, false, 0, 0, 0, 0, 0);
    EXPECT_EQ(cv::Vec3b(0, 0, 0), image.at<cv::Vec3b>(14, 15));

    // A hard shadow darkens to the flat colour's share where the image shows, beside it.
    cv::Mat white = White(20, 20);
    platform::MatCanvas shadowCanvas(white);
    const cv::Mat square(4, 4, CV_8UC4, cv::Scalar(0, 0, 255, 255));
    manager.DrawBitmap(shadowCanvas, 2, 2, 4, 4, square, false, 0, IMAGE_EFFECT_SHADOW, true, 4, 4, 7, 7,
                       MakeColour(128, 128, 128));
    // The image covers 2 to 5 on both axes and stays pure red. (9, 9) lies clear of it and takes
    // the shadow's grey; (12, 12) lies beyond the shadow and stays white.
    EXPECT_EQ(cv::Vec3b(0, 0, 255), white.at<cv::Vec3b>(2, 2));
    EXPECT_NEAR(128, white.at<cv::Vec3b>(9, 9)[0], 1);
    EXPECT_EQ(cv::Vec3b(255, 255, 255), white.at<cv::Vec3b>(12, 12));
}
