/*
 * Checks MatCanvas by drawing on small OpenCV images and reading the pixels back. A canvas draws
 * straight into the image it wraps, so the tests set brush, pen, transform or clip first, draw,
 * and then look at the same cv::Mat. Upright rectangles, hatches and clips are compared pixel by
 * pixel, while ellipses and rotated boxes go through ExpectShape, which leaves a band around the
 * edge unchecked. Pixel centres lie on whole coordinates, so a rectangle from 10 to 30 fills
 * columns 10 to 29, which is the box from 9.5 to 29.5.
 */
#include "platform/MatCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

using platform::Canvas;
using platform::MatCanvas;
using platform::PixelRect;
using platform::RectD;

namespace
{

const cv::Vec3b kWhite(255, 255, 255);
const cv::Vec3b kRedBgr(0, 0, 255);
// The same red as kRedBgr: a Colour keeps red in the low byte, while an OpenCV pixel stores blue
// first.
constexpr platform::Colour kRed = 0x0000FF;

// Takes width before height, but cv::Mat wants rows first, hence the swap.
cv::Mat White(int width = 64, int height = 64)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(255));
}

// Sets a solid fill with a null pen, so that no outline widens the shape and its edge can be
// compared with the fill box alone.
void SolidOnly(Canvas& canvas, platform::Colour colour = kRed)
{
    canvas.SetSolidBrush(colour);
    canvas.SetPen(0, 1, platform::PS_NULL);
}

// Where `inside` says (a signed distance from the ideal outline, positive inside), pixels more than
// a pixel inside must be red and those more than a pixel outside untouched; the pixels on the
// anti-aliased edge may be anything.
void ExpectShape(const cv::Mat& image, const std::function<double(double, double)>& inside, const char* what)
{
    // Counts every bad pixel but prints only the first four, so a badly wrong shape doesn't flood
    // the log; the total is reported at the end.
    int wrong = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
        {
            // The distance function takes x first, whereas image.at takes the row first.
            const double d = inside(x, y);
            const auto pixel = image.at<cv::Vec3b>(y, x);
            if ((d > 1 && pixel != kRedBgr) || (d < -1 && pixel != kWhite))
                if (++wrong < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") distance " << d;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// Signed distance of a pixel centre from the edge of the box [l, r] x [t, b], positive inside.
double BoxDistance(double x, double y, const RectD& box)
{
    // The nearest side decides: for the box [19.5, 43.5] x [27.5, 35.5] the pixel (20, 30) gives
    // min(0.5, 23.5, 2.5, 5.5) = 0.5. Outside, at least one term is negative, so the minimum is
    // too.
    return std::min({x - box.left, box.right - x, y - box.top, box.bottom - y});
}

} // namespace

TEST(MatCanvas, RefusesImagesItCannotDrawInto)
{
    // One channel and floating-point channels are refused; four 8-bit channels are accepted as
    // well as three.
    EXPECT_THROW(MatCanvas(cv::Mat(4, 4, CV_8UC1)), std::invalid_argument);
    EXPECT_THROW(MatCanvas(cv::Mat(4, 4, CV_32FC3)), std::invalid_argument);
    EXPECT_NO_THROW(MatCanvas(cv::Mat(4, 4, CV_8UC4)));
}

TEST(MatCanvas, FilledRectangleCoversLeftToRightExclusive)
{
    // The second case is the first with its corners swapped and must fill the same pixels. The
    // third is a single pixel, the fourth the whole image, and the last runs off the left and
    // bottom, leaving columns 0 to 9 of rows 50 to 63.
    const RectD cases[] = {
        {10, 12, 30, 20}, {30, 20, 10, 12}, {5, 5, 6, 6}, {0, 0, 64, 64}, {-10, 50, 10, 70}};
    for (const auto& rect : cases)
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        SolidOnly(canvas);
        canvas.DrawRectangle(rect);
        // The expected area comes from the ordered corners, since a swapped rectangle would
        // otherwise contain no pixel.
        const RectD n = rect.Normalized();
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
            {
                const bool in = x >= n.left && x < n.right && y >= n.top && y < n.bottom;
                ASSERT_EQ(image.at<cv::Vec3b>(y, x), in ? kRedBgr : kWhite)
                    << "rect " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom
                    << " pixel " << x << "," << y;
            }
    }
}

TEST(MatCanvas, OutlineRunsThroughTheOutermostPixelsAndNullPenDrawsNone)
{
    struct Case
    {
        int style;
        bool outlined;
    };
    for (const Case c : {Case{platform::PS_SOLID, true}, Case{platform::PS_INSIDEFRAME, true},
                         Case{platform::PS_NULL, false}})
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        canvas.SetNullBrush();
        canvas.SetPen(kRed, 1, c.style);
        // Covers columns 10 to 29 and rows 10 to 19, so the outline must sit on row 10, row 19,
        // column 10 and column 29.
        canvas.DrawRectangle(10, 10, 30, 20);
        const cv::Vec3b edge = c.outlined ? kRedBgr : kWhite;
        EXPECT_EQ(image.at<cv::Vec3b>(10, 20), edge) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(19, 20), edge) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(15, 10), edge) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(15, 29), edge) << c.style;
        // Nothing inside and nothing beyond [l, r) x [t, b).
        EXPECT_EQ(image.at<cv::Vec3b>(15, 20), kWhite) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(9, 20), kWhite) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(20, 20), kWhite) << c.style;
        EXPECT_EQ(image.at<cv::Vec3b>(15, 30), kWhite) << c.style;
        // The outline has two rows of 20 pixels and two columns of 8 more, the corners being
        // counted once: 56 pixels. Red differs from white in blue and green only, and reshape(1)
        // counts channels separately, so 112 values change.
        EXPECT_EQ(cv::countNonZero(image.reshape(1) != 255), c.outlined ? 2 * (2 * 20 + 2 * 8) : 0)
            << c.style;
    }
}

TEST(MatCanvas, EllipseCoversItsIdealShape)
{
    const RectD cases[] = {{10, 10, 50, 40}, {3, 20, 61, 30}, {20, 5, 25, 60}};
    for (const auto& rect : cases)
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        SolidOnly(canvas);
        canvas.DrawEllipse(rect);
        // The - 1 moves the centre onto the pixel-centre grid: 10 to 50 covers pixels 10 to 49,
        // whose middle is 29.5, with a radius of 20.
        const double cx = (rect.left + rect.right - 1) / 2, cy = (rect.top + rect.bottom - 1) / 2;
        const double rx = (rect.right - rect.left) / 2, ry = (rect.bottom - rect.top) / 2;
        ExpectShape(
            image,
            [&](double x, double y)
            {
                // Radial distance from the outline, near enough for a one-pixel band.
                const double rho = std::hypot((x - cx) / rx, (y - cy) / ry);
                // Scaling by the shorter radius turns the ratio into pixels, positive inside: at
                // the centre of the first case it gives 15.
                return (1 - rho) * std::min(rx, ry);
            },
            "ellipse");
    }
}

TEST(MatCanvas, RotatedRectangleTurnsAboutTheGivenPoint)
{
    const RectD rect{20, 28, 44, 36}; // fills the box [19.5, 43.5] x [27.5, 35.5]
    const RectD box = Canvas::FillBox(rect);
    // The centre of the fill box, so the rectangle turns in place.
    const double cx = 31.5, cy = 31.5;
    for (const double degrees : {90.0, 45.0, -30.0, 180.0})
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        SolidOnly(canvas);
        canvas.Rotate(degrees, cx, cy);
        canvas.DrawRectangle(rect);
        const double t = degrees * std::numbers::pi / 180;
        ExpectShape(
            image,
            [&](double x, double y)
            {
                // Turn the pixel back into the rectangle's frame.
                const double dx = x - cx, dy = y - cy;
                // This is the inverse turn. With y pointing down and 90 degrees, a pixel 10 below
                // the centre maps to 10 right of it, which is where the bar lay before turning.
                return BoxDistance(cx + dx * std::cos(t) + dy * std::sin(t),
                                   cy - dx * std::sin(t) + dy * std::cos(t), box);
            },
            "rotated rectangle");
    }
    // Clockwise on screen: a quarter turn about its left end sends a horizontal bar downwards.
    cv::Mat image = White();
    MatCanvas canvas(image);
    SolidOnly(canvas);
    // The bar's box [9.5, 39.5] x [7.5, 12.5] becomes [7.5, 12.5] x [9.5, 39.5], so row 30 of
    // column 10 is red and column 30 of row 10 stays white.
    canvas.Rotate(90, 10, 10);
    canvas.DrawRectangle(10, 8, 40, 13);
    EXPECT_EQ(image.at<cv::Vec3b>(30, 10), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(10, 30), kWhite);
}

TEST(MatCanvas, TransformsStackAndApplyToLaterDrawing)
{
    cv::Mat image = White();
    MatCanvas canvas(image);
    SolidOnly(canvas);
    canvas.PushTransform();
    canvas.Translate(20, 0);
    // The later call acts on coordinates first: 4.5 * 2 + 20 = 29. Scaling after the translation
    // would give (4.5 + 20) * 2 = 49 instead.
    canvas.Scale(2, 1);
    canvas.DrawRectangle(5, 5, 10, 10); // box [4.5, 9.5] becomes [29, 39]
    canvas.PopTransform();
    canvas.DrawRectangle(5, 20, 10, 25);
    EXPECT_EQ(image.at<cv::Vec3b>(7, 30), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(7, 38), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(7, 27), kWhite);
    EXPECT_EQ(image.at<cv::Vec3b>(7, 40), kWhite);
    EXPECT_EQ(image.at<cv::Vec3b>(22, 5), kRedBgr);
    // Would be red if the translation alone had survived the pop, since the box would then start
    // at 24.5.
    EXPECT_EQ(image.at<cv::Vec3b>(22, 25), kWhite);
}

TEST(MatCanvas, ColourrefRedIsInTheLowByte)
{
    struct Case
    {
        platform::Colour colour;
        cv::Vec3b bgr;
    };
    const Case cases[] = {{0x0000FF, {0, 0, 255}},
                          {0x00FF00, {0, 255, 0}},
                          {0xFF0000, {255, 0, 0}},
                          {platform::MakeColour(0x12, 0x34, 0x56), {0x56, 0x34, 0x12}}};
    for (const auto& c : cases)
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        // Three pixels wide, so the sampled middle row is fully covered and shows the pure colour.
        canvas.SetPen(c.colour, 3);
        canvas.DrawLine(5, 20, 50, 20);
        EXPECT_EQ(image.at<cv::Vec3b>(20, 30), c.bgr) << std::hex << c.colour;

        // Starts fully transparent, so an opaque fill must also raise the fourth channel to 255.
        cv::Mat bgra(8, 8, CV_8UC4, cv::Scalar::all(0));
        MatCanvas onBgra(bgra);
        SolidOnly(onBgra, c.colour);
        onBgra.DrawRectangle(0, 0, 8, 8);
        const auto pixel = bgra.at<cv::Vec4b>(4, 4);
        EXPECT_EQ(cv::Vec3b(pixel[0], pixel[1], pixel[2]), c.bgr) << std::hex << c.colour;
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(MatCanvas, AlphaBlendsFillsStrokesAndText)
{
    cv::Mat image = White();
    MatCanvas canvas(image);
    canvas.SetAlpha(128);
    SolidOnly(canvas);
    canvas.DrawRectangle(0, 0, 20, 20);
    canvas.SetPen(kRed, 3);
    canvas.DrawLine(30, 40, 60, 40);
    // Red at alpha 128 over white keeps 127/255 of the white in blue and green, giving 127, and
    // leaves red at 255. The tolerance of 2 allows for rounding.
    const cv::Vec3b half(127, 127, 255);
    for (const cv::Point at : {cv::Point(10, 10), cv::Point(45, 40)})
    {
        const auto pixel = image.at<cv::Vec3b>(at);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], half[c], 2) << at;
    }
    // With alpha 0 even a shape covering the sampled centre must leave it white.
    canvas.SetAlpha(0);
    canvas.SetPen(0, 5);
    canvas.SetSolidBrush(0);
    canvas.DrawEllipse({0, 0, 64, 64});
    canvas.DrawText(0, 0, "invisible");
    EXPECT_EQ(image.at<cv::Vec3b>(32, 32), kWhite);

    // Over a transparent BGRA image the alpha is kept in the fourth channel.
    cv::Mat bgra(8, 8, CV_8UC4, cv::Scalar::all(0));
    MatCanvas onBgra(bgra);
    onBgra.SetAlpha(128);
    SolidOnly(onBgra);
    onBgra.DrawRectangle(0, 0, 8, 8);
    EXPECT_NEAR(bgra.at<cv::Vec4b>(4, 4)[3], 128, 1);
}

TEST(MatCanvas, HatchBrushPaintsItsLinesInsideTheShapeOnly)
{
    struct Case
    {
        int hatch;
        // Steps along which a hatch line continues.
        std::vector<cv::Point> along;
    };
    const Case cases[] = {
        {platform::HS_HORIZONTAL, {{1, 0}}},    {platform::HS_VERTICAL, {{0, 1}}},
        {platform::HS_FDIAGONAL, {{1, 1}}},     {platform::HS_BDIAGONAL, {{1, -1}}},
        {platform::HS_CROSS, {{1, 0}, {0, 1}}}, {platform::HS_DIAGCROSS, {{1, 1}, {1, -1}}}};
    const cv::Vec3b kBlack(0, 0, 0);
    for (const auto& c : cases)
    {
        cv::Mat image = White();
        MatCanvas canvas(image);
        canvas.SetHatchBrush(c.hatch, 0x000000);
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.DrawRectangle(10, 10, 50, 50);
        int hatched = 0, clear = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
            {
                const auto pixel = image.at<cv::Vec3b>(y, x);
                const bool inside = x >= 10 && x < 50 && y >= 10 && y < 50;
                if (!inside)
                {
                    ASSERT_EQ(pixel, kWhite) << c.hatch << " outside at " << x << "," << y;
                    continue;
                }
                // Hatch lines are not anti-aliased: a pixel is either brush colour or untouched.
                ASSERT_TRUE(pixel == kBlack || pixel == kWhite) << c.hatch << " at " << x << "," << y;
                if (pixel == kWhite)
                {
                    ++clear;
                    continue;
                }
                ++hatched;
                // A line pixel away from the edges has a line neighbour along one of the directions.
                if (x > 11 && x < 48 && y > 11 && y < 48)
                {
                    // The two-pixel margin keeps each neighbour inside the rectangle. For the
                    // crossed hatches one continuing direction is enough, as a pixel may belong to
                    // just one of the two lines.
                    bool continues = false;
                    for (const auto& step : c.along)
                        continues |= image.at<cv::Vec3b>(cv::Point(x, y) + step) == kBlack;
                    EXPECT_TRUE(continues) << c.hatch << " at " << x << "," << y;
                }
            }
        // Of 1600 pixels more than 160 must be hatched and more than 800 clear, which rules out
        // both an empty and a nearly solid fill.
        EXPECT_GT(hatched, 40 * 40 / 10) << c.hatch;
        EXPECT_GT(clear, 40 * 40 / 2) << c.hatch;
    }
}

TEST(MatCanvas, EvenOddFillLeavesTheInnerOutlineClear)
{
    cv::Mat image = White();
    MatCanvas canvas(image);
    SolidOnly(canvas);
    // With no clip set this is the whole image, so the outer ring encloses every pixel. Points
    // inside the ellipse are enclosed twice, and an even count stays unfilled.
    const RectD all = canvas.GetClipBox();
    canvas.DrawPolyPolygon({Canvas::RectangleRing(Canvas::FillBox(all)),
                            Canvas::EllipseRing(Canvas::FillBox({16, 16, 48, 48}), 64)});
    EXPECT_EQ(image.at<cv::Vec3b>(1, 1), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(63, 63), kRedBgr);
    // The circle has centre 31.5 and radius 16; (18, 18) is about 19.1 away, while column 18 of
    // row 32 is only about 13.5 away.
    EXPECT_EQ(image.at<cv::Vec3b>(18, 18), kRedBgr); // inside the square, outside the circle
    EXPECT_EQ(image.at<cv::Vec3b>(32, 32), kWhite);
    EXPECT_EQ(image.at<cv::Vec3b>(32, 18), kWhite);
}

TEST(MatCanvas, ClipRestrictsDrawingToDevicePixels)
{
    cv::Mat image = White();
    MatCanvas canvas(image);
    SolidOnly(canvas);
    canvas.Translate(5, 5); // the clip is not moved by the transform
    canvas.Clip({10, 10, 20, 30});
    canvas.Clip({0, 15, 64, 64}); // clips add up: [10, 20) x [15, 30)
    canvas.SetPen(kRed, 3);
    // Translated by 5 this spans 0 to 65, more than the image, so any limit on the red area comes
    // from the clip.
    canvas.DrawRectangle(-5, -5, 60, 60);
    canvas.SetTextColour(kRed);
    canvas.SetFont("Sans", 40);
    canvas.DrawText(0, 0, "clipped");
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
        {
            const bool in = x >= 10 && x < 20 && y >= 15 && y < 30;
            ASSERT_EQ(image.at<cv::Vec3b>(y, x), in ? kRedBgr : kWhite) << x << "," << y;
        }
    // The clip box is returned in the current drawing coordinates: device [10, 20) x [15, 30) less
    // the translation of 5.
    const RectD box = canvas.GetClipBox();
    EXPECT_DOUBLE_EQ(box.left, 5);
    EXPECT_DOUBLE_EQ(box.top, 10);
    EXPECT_DOUBLE_EQ(box.right, 15);
    EXPECT_DOUBLE_EQ(box.bottom, 25);
    canvas.ResetClip();
    canvas.ResetTransform();
    // Lies outside the old clip, so red here shows that the reset took effect.
    canvas.DrawRectangle(40, 40, 50, 50);
    EXPECT_EQ(image.at<cv::Vec3b>(45, 45), kRedBgr);
}

TEST(MatCanvas, PenStylesDrawTheirShareOfALine)
{
    struct Case
    {
        int style;
        double share;
    };
    const Case cases[] = {{platform::PS_SOLID, 1.0},        {platform::PS_DASH, 0.75},
                          {platform::PS_DOT, 0.5},          {platform::PS_DASHDOT, 0.5},
                          {platform::PS_DASHDOTDOT, 0.625}, {platform::PS_NULL, 0.0}};
    for (const auto& c : cases)
    {
        cv::Mat image = White(240, 8);
        MatCanvas canvas(image);
        canvas.SetPen(kRed, 1, c.style);
        canvas.DrawLine(0, 4, 239, 4);
        // Sums how far blue has dropped from white, so a partly covered pixel counts as a
        // fraction. The tolerance of 0.03 is about 7 pixels of 240, room for a pattern cut off at
        // the end.
        double ink = 0;
        for (int x = 0; x < image.cols; ++x)
            ink += (255 - image.at<cv::Vec3b>(4, x)[0]) / 255.0;
        EXPECT_NEAR(ink / 240, c.share, 0.03) << c.style;
        EXPECT_EQ(cv::countNonZero(image.rowRange(0, 3).reshape(1) != 255), 0) << c.style;
    }
}

TEST(MatCanvas, CurvedShapesStayInsideTheirRectangle)
{
    cv::Mat image = White();
    MatCanvas canvas(image);
    SolidOnly(canvas);
    // The last two numbers are the full width and height of the corner ellipse, so its radii are
    // 10 and 8. Pixel (46, 36) tells the difference: it is inside with those radii but would be
    // cut off with 20 and 16.
    canvas.DrawRoundedRectangle({10, 10, 50, 40}, 20, 16);
    EXPECT_EQ(image.at<cv::Vec3b>(10, 10), kWhite); // the corner is cut
    EXPECT_EQ(image.at<cv::Vec3b>(10, 30), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(25, 10), kRedBgr);
    EXPECT_EQ(image.at<cv::Vec3b>(39, 49), kWhite);
    EXPECT_EQ(image.at<cv::Vec3b>(36, 46), kRedBgr);

    // A quarter arc from the +x axis clockwise: the lower-right quarter of the circle.
    cv::Mat arc = White();
    MatCanvas arcCanvas(arc);
    arcCanvas.SetPen(kRed, 1);
    // The outline passes through pixels 10 to 50, so the circle has centre 30 and radius 20. The
    // arc ends at (50, 30) and (30, 50); the top and left must stay white.
    arcCanvas.DrawArc({10, 10, 51, 51}, 0, 90);
    EXPECT_EQ(arc.at<cv::Vec3b>(30, 50), kRedBgr);
    EXPECT_EQ(arc.at<cv::Vec3b>(50, 30), kRedBgr);
    EXPECT_EQ(arc.at<cv::Vec3b>(10, 30), kWhite);
    EXPECT_EQ(arc.at<cv::Vec3b>(30, 10), kWhite);
}

TEST(MatCanvas, TextDrawsInsideItsExtent)
{
    for (const bool bold : {false, true})
    {
        cv::Mat image = White(200, 60);
        MatCanvas canvas(image);
        canvas.SetFont("Sans", 20, bold);
        canvas.SetTextColour(kRed);
        const wxString text = wxString::FromUTF8("Zone 1 é");
        const platform::SizeD extent = canvas.GetTextExtent(text);
        EXPECT_NEAR(extent.height, 20, 2);
        EXPECT_GT(extent.width, extent.height * 2);
        canvas.DrawText(10, 15, text);
        int drawn = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
                if (image.at<cv::Vec3b>(y, x) != kWhite)
                {
                    ++drawn;
                    // One pixel of slack beyond the extent allows for anti-aliased edges.
                    EXPECT_TRUE(x >= 9 && x <= 10 + extent.width && y >= 14 && y <= 15 + extent.height)
                        << x << "," << y;
                }
        // Without a minimum, a canvas that drew no text would pass the bounds check.
        EXPECT_GT(drawn, 50);
        EXPECT_EQ(canvas.GetTextExtent("").width, 0);
    }
}

TEST(MatCanvas, APremultipliedLayerLaysOverOnlyWhereItIsNotTransparent)
{
    // 13 pixels a row, so that runs of transparent pixels end short of a group of four, with
    // something at the first and last pixel and right after a transparent run.
    cv::Mat layer(3, 13, CV_8UC4, cv::Scalar::all(0));
    layer.at<cv::Vec4b>(0, 0) = {0, 0, 255, 255};
    layer.at<cv::Vec4b>(0, 12) = {255, 0, 0, 255};
    layer.at<cv::Vec4b>(1, 4) = {0, 64, 0, 128};
    layer.at<cv::Vec4b>(1, 5) = {10, 20, 30, 40};
    layer.at<cv::Vec4b>(2, 9) = {0, 0, 0, 255};
    cv::Mat image(5, 20, CV_8UC3, cv::Scalar(100, 150, 200));
    // The canvas writes into image itself, so the expected values need a separate copy of the old
    // pixels.
    const cv::Mat before = image.clone();
    {
        MatCanvas canvas(image);
        // The target is 13 by 3 pixels like the layer, so nothing is scaled and layer pixel (0, 0)
        // lands on image pixel (3, 1).
        canvas.DrawPremultipliedImage(layer, {3, 1, 16, 4});
    }
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
        {
            cv::Vec3b expected = before.at<cv::Vec3b>(y, x);
            if (y >= 1 && y < 4 && x >= 3 && x < 16)
            {
                // Premultiplied over: the layer's colour plus what its alpha leaves of the image.
                const cv::Vec4b in = layer.at<cv::Vec4b>(y - 1, x - 3);
                // Adding 127 rounds to nearest. For the layer pixel {10, 20, 30, 40}, blue is 10 +
                // (100 * 215 + 127) / 255 = 10 + 84 = 94. A fully transparent pixel adds 0 and
                // keeps the old value exactly.
                for (int c = 0; c < 3; ++c)
                    expected[c] =
                        static_cast<uchar>(std::min(255, in[c] + (expected[c] * (255 - in[3]) + 127) / 255));
            }
            EXPECT_EQ(expected, image.at<cv::Vec3b>(y, x)) << x << ", " << y;
        }
}
