/*
 * Draws with GcCanvas on small white bitmaps and compares the pixels with shapes computed in the
 * tests. Drawn makes the round trip: its constructor runs a drawing function on a bitmap and keeps
 * the result as an image, which the tests then query pixel by pixel. Shapes along the pixel grid
 * are compared exactly, while the ellipse and the rotated rectangles go through ExpectShape, which
 * leaves out the blended pixels near the outline. The image test compares painting in bands with
 * painting in one piece.
 */
#include "platform/ui/GcCanvas.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cmath>
#include <functional>
#include <numbers>

using platform::Canvas;
using platform::GcCanvas;
using platform::RectD;

namespace
{

constexpr platform::Colour kRed = 0x0000FF;

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
const Rgb kWhite{255, 255, 255};
const Rgb kRedRgb{255, 0, 0};

// Draws on a white bitmap and reads it back.
class Drawn
{
public:
    explicit Drawn(const std::function<void(Canvas&)>& draw, int width = 64, int height = 64)
    {
        wxBitmap bitmap(width, height, 24);
        {
            // The inner block matters: at its end the canvas is destroyed first and the device
            // context second, so the drawing is finished and the bitmap released before it is
            // converted to an image.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            GcCanvas canvas(dc);
            // Called at once and not stored, so the drawing functions may capture local variables
            // of the test by reference.
            draw(canvas);
        }
        m_image = bitmap.ConvertToImage();
    }
    Rgb At(int x, int y) const
    {
        return {m_image.GetRed(x, y), m_image.GetGreen(x, y), m_image.GetBlue(x, y)};
    }
    int Width() const { return m_image.GetWidth(); }
    int Height() const { return m_image.GetHeight(); }

private:
    wxImage m_image;
};

// The null pen keeps an outline from adding pixels, so only the filled area is measured.
void SolidOnly(Canvas& canvas, platform::Colour colour = kRed)
{
    canvas.SetSolidBrush(colour);
    canvas.SetPen(0, 1, platform::PS_NULL);
}

// Pixels more than a pixel inside the ideal outline (positive distance) red, more than a pixel
// outside untouched.
void ExpectShape(const Drawn& drawn, const std::function<double(double, double)>& inside, const char* what)
{
    int wrong = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
        {
            const double d = inside(x, y);
            // Distances from -1 to 1 are not judged, since anti-aliasing may give those pixels any
            // mix of red and white.
            if ((d > 1 && drawn.At(x, y) != kRedRgb) || (d < -1 && drawn.At(x, y) != kWhite))
                if (++wrong < 5)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") distance " << d;
        }
    // Only the first four wrong pixels are reported one by one; this check covers the rest by
    // their count.
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace

TEST(GcCanvas, FilledRectangleCoversLeftToRightExclusive)
{
    // The second rectangle is the first with its corners swapped and must fill the same area; the
    // third is a single pixel.
    for (const RectD rect : {RectD{10, 12, 30, 20}, RectD{30, 20, 10, 12}, RectD{5, 5, 6, 6}})
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                SolidOnly(canvas);
                canvas.DrawRectangle(rect);
            });
        const RectD n = rect.Normalized();
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x)
            {
                // Right and bottom are exclusive: the first rectangle fills columns 10 to 29 and
                // rows 12 to 19.
                const bool in = x >= n.left && x < n.right && y >= n.top && y < n.bottom;
                ASSERT_EQ(drawn.At(x, y), in ? kRedRgb : kWhite) << x << "," << y;
            }
    }
}

TEST(GcCanvas, OutlineRunsThroughTheOutermostPixelsAndNullPenDrawsNone)
{
    for (const int style : {platform::PS_SOLID, platform::PS_NULL})
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                canvas.SetNullBrush();
                canvas.SetPen(kRed, 1, style);
                canvas.DrawRectangle(10, 10, 30, 20);
            });
        // The outline stays inside the exclusive edges: for 10, 10, 30, 20 it lies on columns 10
        // and 29 and rows 10 and 19. The white checks cover the middle and the neighbours just
        // outside.
        const Rgb edge = style == platform::PS_NULL ? kWhite : kRedRgb;
        EXPECT_EQ(drawn.At(20, 10), edge);
        EXPECT_EQ(drawn.At(20, 19), edge);
        EXPECT_EQ(drawn.At(10, 15), edge);
        EXPECT_EQ(drawn.At(29, 15), edge);
        EXPECT_EQ(drawn.At(20, 15), kWhite);
        EXPECT_EQ(drawn.At(20, 9), kWhite);
        EXPECT_EQ(drawn.At(20, 20), kWhite);
        EXPECT_EQ(drawn.At(30, 15), kWhite);
    }
}

TEST(GcCanvas, EllipseCoversItsIdealShape)
{
    const RectD rect{10, 10, 50, 40};
    const Drawn drawn(
        [&](Canvas& canvas)
        {
            SolidOnly(canvas);
            canvas.DrawEllipse(rect);
        });
    // Measured in pixel indices: the box covers columns 10 to 49 and rows 10 to 39, so the centre
    // is (10 + 49) / 2 = 29.5 and (10 + 39) / 2 = 24.5.
    const double cx = 29.5, cy = 24.5, rx = 20, ry = 15;
    // The value is 1 at the centre and 0 on the outline, times the smaller radius. Along the wide
    // axis this understates the distance, so the band left unjudged there is 20 / 15, about 1.3
    // pixels, on each side.
    ExpectShape(
        drawn, [&](double x, double y) { return (1 - std::hypot((x - cx) / rx, (y - cy) / ry)) * ry; },
        "ellipse");
}

TEST(GcCanvas, RotatedRectangleTurnsAboutTheGivenPoint)
{
    const RectD box = Canvas::FillBox({20, 28, 44, 36});
    // The middle of columns 20 to 43 and of rows 28 to 35, both 31.5, so the box turns about its
    // own centre.
    const double cx = 31.5, cy = 31.5;
    for (const double degrees : {90.0, 45.0})
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                SolidOnly(canvas);
                canvas.Rotate(degrees, cx, cy);
                canvas.DrawRectangle(20, 28, 44, 36);
            });
        const double t = degrees * std::numbers::pi / 180;
        ExpectShape(
            drawn,
            [&](double x, double y)
            {
                // Turns the pixel back by the same angle and measures it against the unrotated
                // box. The smallest of the four edge distances is positive inside and negative as
                // soon as one edge is crossed.
                const double dx = x - cx, dy = y - cy;
                const double u = cx + dx * std::cos(t) + dy * std::sin(t),
                             v = cy - dx * std::sin(t) + dy * std::cos(t);
                return std::min({u - box.left, box.right - u, v - box.top, box.bottom - v});
            },
            "rotated rectangle");
    }
    // Fixes the direction of rotation. The bar extends to the right of the point (10, 10), and a
    // positive quarter turn makes it point down: what was at (30, 10) lands on (10, 30).
    const Drawn quarter(
        [](Canvas& canvas)
        {
            SolidOnly(canvas);
            canvas.Rotate(90, 10, 10);
            canvas.DrawRectangle(10, 8, 40, 13);
        });
    EXPECT_EQ(quarter.At(10, 30), kRedRgb);
    EXPECT_EQ(quarter.At(30, 10), kWhite);
}

TEST(GcCanvas, ColourrefRedIsInTheLowByteAndAlphaBlends)
{
    struct Case
    {
        platform::Colour colour;
        Rgb rgb;
    };
    for (const Case c :
         {Case{0x0000FF, {255, 0, 0}}, Case{0x00FF00, {0, 255, 0}}, Case{0xFF0000, {0, 0, 255}},
          Case{platform::MakeColour(0x12, 0x34, 0x56), {0x12, 0x34, 0x56}}})
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                // With a width of 3 the pixel on the line's own row is fully covered, so the
                // colour can be compared exactly.
                canvas.SetPen(c.colour, 3);
                canvas.DrawLine(5, 20, 50, 20);
            });
        EXPECT_EQ(drawn.At(30, 20), c.rgb) << std::hex << c.colour;
    }
    const Drawn half(
        [](Canvas& canvas)
        {
            // The alpha is set before brush and pen, and the two points checked below show that it
            // affects the fill as well as the line.
            canvas.SetAlpha(128);
            SolidOnly(canvas);
            canvas.DrawRectangle(0, 0, 20, 20);
            canvas.SetPen(kRed, 3);
            canvas.DrawLine(30, 40, 60, 40);
        });
    for (const auto& at : {wxPoint(10, 10), wxPoint(45, 40)})
    {
        const Rgb pixel = half.At(at.x, at.y);
        EXPECT_EQ(pixel.r, 255);
        // Red over white at 128 of 255 leaves 255 * (1 - 128 / 255) = 127 of green and blue, while
        // the red channel is 255 in both colours.
        EXPECT_NEAR(pixel.g, 127, 2);
        EXPECT_NEAR(pixel.b, 127, 2);
    }
}

TEST(GcCanvas, HatchBrushPaintsItsLinesInsideTheShapeOnly)
{
    struct Case
    {
        int hatch;
        // Steps from a hatched pixel to the next one on the same line; y grows downwards, so (1,
        // -1) rises to the right. For the crossed patterns it is enough that one of the two
        // directions continues.
        std::vector<wxPoint> along;
    };
    const Case cases[] = {
        {platform::HS_HORIZONTAL, {{1, 0}}},    {platform::HS_VERTICAL, {{0, 1}}},
        {platform::HS_FDIAGONAL, {{1, 1}}},     {platform::HS_BDIAGONAL, {{1, -1}}},
        {platform::HS_CROSS, {{1, 0}, {0, 1}}}, {platform::HS_DIAGCROSS, {{1, 1}, {1, -1}}}};
    for (const auto& c : cases)
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                canvas.SetHatchBrush(c.hatch, 0x000000);
                canvas.SetPen(0, 1, platform::PS_NULL);
                canvas.DrawRectangle(10, 10, 50, 50);
            });
        int hatched = 0, clear = 0;
        for (int y = 0; y < drawn.Height(); ++y)
            for (int x = 0; x < drawn.Width(); ++x)
            {
                const bool inside = x >= 10 && x < 50 && y >= 10 && y < 50;
                const Rgb pixel = drawn.At(x, y);
                if (!inside)
                {
                    ASSERT_EQ(pixel, kWhite) << c.hatch << " outside at " << x << "," << y;
                    continue;
                }
                if (pixel == kWhite)
                {
                    ++clear;
                    continue;
                }
                // Black lines on white make one channel enough. Half-dark pixels count neither as
                // line nor as background.
                if (pixel.r > 64) // anti-aliased part of a line
                    continue;
                ++hatched;
                // Keeps away from the border, where a line ends and its next pixel may lie outside
                // the shape.
                if (x > 11 && x < 48 && y > 11 && y < 48)
                {
                    bool continues = false;
                    // The neighbour only needs some ink, since the line may pass through it
                    // partly.
                    for (const auto& step : c.along)
                        continues |= drawn.At(x + step.x, y + step.y).r < 192;
                    EXPECT_TRUE(continues) << c.hatch << " at " << x << "," << y;
                }
            }
        // Of the 1600 pixels in the square more than 80 must be dark and more than 533 untouched,
        // so neither an empty nor a solid fill passes.
        EXPECT_GT(hatched, 40 * 40 / 20) << c.hatch;
        EXPECT_GT(clear, 40 * 40 / 3) << c.hatch;
    }
}

TEST(GcCanvas, ClipRestrictsDrawingToDevicePixels)
{
    const Drawn drawn(
        [](Canvas& canvas)
        {
            SolidOnly(canvas);
            // The translation moves shapes but not clips: the expected area still starts at column
            // 10. The second clip cuts the first, raising its top from 10 to 15.
            canvas.Translate(5, 5);
            canvas.Clip({10, 10, 20, 30});
            canvas.Clip({0, 15, 64, 64});
            canvas.DrawRectangle(-5, -5, 60, 60);
            // Clip and translation are both undone, otherwise the last rectangle would be cut away
            // or shifted.
            canvas.ResetClip();
            canvas.ResetTransform();
            canvas.DrawRectangle(40, 40, 50, 50);
        });
    // Stops at row 40, where the rectangle drawn after the reset begins.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < drawn.Width(); ++x)
        {
            const bool in = x >= 10 && x < 20 && y >= 15 && y < 30;
            ASSERT_EQ(drawn.At(x, y), in ? kRedRgb : kWhite) << x << "," << y;
        }
    EXPECT_EQ(drawn.At(45, 45), kRedRgb);
}

TEST(GcCanvas, PenStylesDrawTheirShareOfALine)
{
    struct Case
    {
        int style;
        double share;
    };
    // The share is the inked part of the line: a dashed one should colour about 0.75 * 240 = 180
    // pixels.
    const Case cases[] = {{platform::PS_SOLID, 1.0},
                          {platform::PS_DASH, 0.75},
                          {platform::PS_DOT, 0.5},
                          {platform::PS_DASHDOTDOT, 0.625},
                          {platform::PS_NULL, 0.0}};
    for (const auto& c : cases)
    {
        const Drawn drawn(
            [&](Canvas& canvas)
            {
                canvas.SetPen(kRed, 1, c.style);
                canvas.DrawLine(0, 4, 239, 4);
            },
            240, 8);
        double ink = 0;
        // Red on white lowers green from 255 to 0, so each pixel adds its coverage from 0 to 1 and
        // blended pixels count in part. The tolerance of 0.03 is about 7 pixels, room for a
        // pattern cut off at the end.
        for (int x = 0; x < drawn.Width(); ++x)
            ink += (255 - drawn.At(x, 4).g) / 255.0;
        EXPECT_NEAR(ink / 240, c.share, 0.03) << c.style;
    }
}

TEST(GcCanvas, TextDrawsInsideItsExtent)
{
    platform::SizeD extent;
    const wxString text = wxString::FromUTF8("Zone 1 é");
    const Drawn drawn(
        [&](Canvas& canvas)
        {
            canvas.SetFont("Sans", 20, true);
            canvas.SetTextColour(kRed);
            // Measured with the font already set and on the canvas that draws the text, so the
            // extent belongs to this very drawing.
            extent = canvas.GetTextExtent(text);
            canvas.DrawText(10, 15, text);
        },
        200, 60);
    EXPECT_NEAR(extent.height, 20, 6);
    EXPECT_GT(extent.width, extent.height * 2);
    int drawn_pixels = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            if (drawn.At(x, y) != kWhite)
            {
                ++drawn_pixels;
                // Allows one pixel around the measured box for anti-aliased edges.
                EXPECT_TRUE(x >= 9 && x <= 11 + extent.width && y >= 14 && y <= 16 + extent.height)
                    << x << "," << y;
            }
    // Without this check, a canvas that draws no text at all would pass the loop above.
    EXPECT_GT(drawn_pixels, 50);
}

// A large image is painted in bands of rows: each window pixel must take the image pixel the whole
// paint gives it, shrunk as a frame in the window, enlarged past the edges, one to one, under a clip
// that cuts bands, from a colour and a grey image. Only a pixel whose centre falls exactly between
// two image rows or columns may take the other one: cairo rounds such a tie by the extents it
// paints, a whole image's too.
TEST(GcCanvas, AnOpaqueImageInBandsPaintsWhatTheWholeOneDoes)
{
    cv::Mat colour(97, 61, CV_8UC3);
    for (int y = 0; y < colour.rows; ++y)
        for (int x = 0; x < colour.cols; ++x)
            colour.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 4), static_cast<uchar>(y * 2),
                                                   static_cast<uchar>((x * 7 + y * 13) % 256));
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    struct Case
    {
        const char* what;
        RectD box;
        bool clip;
    };
    const Case cases[] = {
        {"shrunk", {3.3, 2.7, 3.3 + 61 * 0.37, 2.7 + 97 * 0.41}, false},
        {"shrunk without ties", {3.3, 2.7, 3.3 + 61 * 0.3717, 2.7 + 97 * 0.4123}, false},
        {"enlarged", {-5.5, -7.25, -5.5 + 61 * 2.3, -7.25 + 97 * 1.7}, false},
        {"one to one", {0, 0, 61, 97}, false},
        {"clipped", {1.5, 0.5, 1.5 + 61 * 0.9, 0.5 + 97 * 1.13}, true},
    };
    // Tells whether an image coordinate falls on a border between two pixels, up to rounding
    // errors. In the enlarged case, window column 17 maps to (17.5 + 5.5) / 2.3 = 10, exactly
    // between image columns 9 and 10.
    const auto tie = [](double v) { return std::abs(v - std::round(v)) < 1e-9; };
    for (const cv::Mat* image : {&colour, &grey})
        for (const Case& c : cases)
        {
            const auto paint = [&](size_t bandBytes)
            {
                // The band size belongs to the class, not to one canvas, so the previous value is
                // kept and put back below; otherwise it would affect later drawings.
                const size_t before = GcCanvas::SetImageBandBytes(bandBytes);
                const Drawn drawn(
                    [&](Canvas& canvas)
                    {
                        if (c.clip)
                            canvas.Clip({7, 13, 50, 71});
                        canvas.DrawOpaqueImage(*image, c.box);
                    },
                    150, 170);
                GcCanvas::SetImageBandBytes(before);
                return drawn;
            };
            // The reference: the image needs 97 * 244 = 23668 bytes, far below this limit, so it
            // is painted in one piece.
            const Drawn whole = paint(size_t{1} << 30);
            const double sx = (c.box.right - c.box.left) / image->cols;
            const double sy = (c.box.bottom - c.box.top) / image->rows;
            // Cairo's rows of 61 pixels are 244 bytes: bands of 1, 3 and 5 rows (the image is 97
            // rows, more than sixteen bands of each).
            for (const size_t band : {size_t{244}, size_t{3 * 244}, size_t{5 * 244 + 100}})
            {
                // The largest size, 5 * 244 + 100 = 1320 bytes, has space for five rows and part
                // of a sixth, and only whole rows count.
                const Drawn banded = paint(band);
                // The counter stands last in the condition below, so ties are never counted, and
                // only the first three differences are reported singly.
                int wrong = 0;
                for (int y = 0; y < whole.Height(); ++y)
                    for (int x = 0; x < whole.Width(); ++x)
                        if (banded.At(x, y) != whole.At(x, y) && !tie((x + 0.5 - c.box.left) / sx) &&
                            !tie((y + 0.5 - c.box.top) / sy) && ++wrong < 4)
                            ADD_FAILURE()
                                << c.what << ", band " << band << ": pixel (" << x << ", " << y << ")";
                EXPECT_EQ(wrong, 0) << c.what << ", " << image->channels() << " channels, band " << band;
            }
        }
}
