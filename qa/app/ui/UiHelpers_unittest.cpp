/*
 * Runs the interface helpers against real wxWidgets objects: queued calls for the message pump,
 * memory device contexts over small bitmaps for drawing and tinting, and measured text for the
 * shortening. The image tests share one path: a bitmap or matrix is filled with known numbers, the
 * helper is called, and the result is compared with values worked out separately here. Drawing
 * goes through a device context that is closed before its bitmap is read back. The tests for
 * refused input start from a target with known contents, so an unwanted change shows.
 */
#include "app/ui/UiHelpers.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <cmath>
#include <memory>
#include <ostream>

namespace
{

// ---------------------------------------------------------------------------------------------
// Pumping messages

TEST(PumpMessages, DispatchesWhatIsQueued)
{
    // Both queued calls capture these locals by reference, so they have to run before the test
    // returns; the count of 2 after the pump confirms that they did.
    int ran = 0;
    bool pumpingInside = false;
    wxTheApp->CallAfter(
        [&]
        {
            ++ran;
            pumpingInside = IsPumpingMessages();
        });
    wxTheApp->CallAfter([&] { ++ran; });
    EXPECT_FALSE(IsPumpingMessages());
    PumpMessages();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(pumpingInside);
    EXPECT_FALSE(IsPumpingMessages());
}

TEST(PumpMessages, RefusesToCloseWindowsWhilePumping)
{
    // The weak reference turns null when the frame is destroyed, so the check after the pump fails
    // cleanly instead of using a dead pointer.
    wxWeakRef<wxFrame> frame(new wxFrame(nullptr, wxID_ANY, "Busy"));
    // A close handler may ask questions or tear down what the long operation still uses.
    int closeHandled = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW,
                [&](wxCloseEvent& e)
                {
                    ++closeHandled;
                    // Skipping lets the default close handling go on and destroy the frame.
                    // Without it the last Close() would be counted, but the frame would not be
                    // queued for deletion.
                    e.Skip();
                });
    // Starts as true, so a false can come only from the queued Close() having run and been
    // refused.
    bool closed = true;
    wxTheApp->CallAfter([&] { closed = frame->Close(); });
    PumpMessages();
    ASSERT_TRUE(frame);
    EXPECT_FALSE(closed);
    EXPECT_EQ(closeHandled, 0);
    // Destroying a top-level window puts it in this list and deletes it later. A frame can
    // therefore still exist and already be doomed, which the weak reference alone would not show.
    EXPECT_FALSE(wxPendingDelete.Member(frame.get()));

    // Once the long operation is over the window closes as usual.
    EXPECT_TRUE(frame->Close());
    EXPECT_EQ(closeHandled, 1);
    EXPECT_TRUE(wxPendingDelete.Member(frame.get()));
}

TEST(PumpMessages, NestedCallReturnsAtOnce)
{
    bool innerQueuedRan = false;
    // Starts as true, so the test also fails if the outer call never ran and never stored its
    // result.
    bool ranDuringNestedCall = true;
    wxTheApp->CallAfter(
        [&]
        {
            // Queued while the outer pump is running. The nested PumpMessages() must return
            // without dispatching it, so the flag is still false on the next line but one.
            wxTheApp->CallAfter([&] { innerQueuedRan = true; });
            PumpMessages();
            ranDuringNestedCall = innerQueuedRan;
        });
    PumpMessages();
    EXPECT_FALSE(ranDuringNestedCall);
    // Whether the first outer pump already ran the inner call is left open; after this second one
    // it must have run.
    PumpMessages();
    EXPECT_TRUE(innerQueuedRan);
}

// ---------------------------------------------------------------------------------------------
// Images and device contexts

const wxColour kBackground(10, 20, 30);

// Returns a 24-bit bitmap of a single colour, the known starting point for the drawing and tinting
// tests.
wxBitmap FilledBitmap(int width, int height, const wxColour& colour)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    // The bitmap is taken out of the context before it is returned, because a bitmap can be
    // selected into only one device context at a time and the callers select it into their own.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Widths that are not a multiple of 4 pad the rows of a device-independent bitmap.
cv::Mat TestImage(int type, int width)
{
    cv::Mat image(2, width, type);
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
        {
            // The largest value is at y = 1, x = 4: 40 + 52 + 1 = 93. Then v + 100 is 193 and 250
            // - v is 157, so nothing overflows a byte. All pixels of an image differ, so swapped
            // rows, columns or channels are noticed.
            const int v = 40 * y + 13 * x + 1;
            if (type == CV_8UC1)
                image.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>(v);
            else
                image.at<cv::Vec3b>(y, x) =
                    cv::Vec3b(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v + 100),
                              static_cast<std::uint8_t>(250 - v));
        }
    return image;
}

// Gives the colour a matrix pixel should have on screen. Grey is repeated in the three channels;
// colour is turned from BGR to RGB, so the first test pixel (1, 101, 249) becomes red 249, green
// 101, blue 1.
wxColour Expected(const cv::Mat& image, int x, int y)
{
    if (image.type() == CV_8UC1)
    {
        const int g = image.at<std::uint8_t>(y, x);
        return wxColour(g, g, g);
    }
    const cv::Vec3b bgr = image.at<cv::Vec3b>(y, x);
    return wxColour(bgr[2], bgr[1], bgr[0]);
}

TEST(DrawMatToDC, DrawsGreyAndColourImagesPixelForPixel)
{
    struct Case
    {
        const char* what;
        int type;
        int width;
    };
    // Rows of 3 and 5 grey bytes pad to 4 and 8, and 3 colour pixels take 9 bytes padded to 12.
    // Four colour pixels fill 12 bytes exactly, the case without padding.
    const Case cases[] = {{"grey, 3 wide", CV_8UC1, 3},
                          {"colour, 3 wide", CV_8UC3, 3},
                          {"grey, 5 wide", CV_8UC1, 5},
                          {"colour, 4 wide", CV_8UC3, 4}};
    // The two offsets differ, so exchanging them is noticed. The widest image ends before column 7
    // of 10 and row 3 of 5, which leaves background on all four sides to reveal drawing outside
    // the image.
    const int left = 2;
    const int top = 1;
    for (const auto& c : cases)
    {
        const cv::Mat image = TestImage(c.type, c.width);
        wxBitmap bitmap = FilledBitmap(10, 5, kBackground);
        {
            // The inner block ends the context's life, and with it the selection of the bitmap,
            // before the bitmap is converted.
            wxMemoryDC dc(bitmap);
            EXPECT_TRUE(DrawMatToDC(dc, &image, left, top)) << c.what;
        }
        const wxImage drawn = bitmap.ConvertToImage();
        for (int y = 0; y < drawn.GetHeight(); ++y)
            for (int x = 0; x < drawn.GetWidth(); ++x)
            {
                // The ends are exclusive: an image 3 wide at left = 2 covers columns 2 to 4, and
                // its two rows are 1 and 2.
                const bool inside = x >= left && x < left + image.cols && y >= top && y < top + image.rows;
                const wxColour want = inside ? Expected(image, x - left, y - top) : kBackground;
                EXPECT_EQ(PixelAt(drawn, x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(DrawMatToDC, RefusesOtherImagesAndDrawsNothing)
{
    const cv::Mat empty;
    const cv::Mat deep(2, 3, CV_16UC1, cv::Scalar(1000));
    const cv::Mat withAlpha(2, 3, CV_8UC4, cv::Scalar(1, 2, 3, 255));
    const cv::Mat floats(2, 3, CV_32FC1, cv::Scalar(0.5));
    // One image for each reason to refuse: no matrix, no pixels, 16-bit depth, four channels,
    // floating point.
    const cv::Mat* images[] = {nullptr, &empty, &deep, &withAlpha, &floats};
    for (const cv::Mat* image : images)
    {
        // The bitmap is larger than the 3 by 2 images, so a wrongly drawn one would fit. The
        // pixels read afterwards, (0, 0) and (2, 1), are its first and last.
        wxBitmap bitmap = FilledBitmap(4, 3, kBackground);
        {
            wxMemoryDC dc(bitmap);
            EXPECT_FALSE(DrawMatToDC(dc, image, 0, 0)) << (image ? image->type() : -1);
        }
        const wxImage after = bitmap.ConvertToImage();
        EXPECT_EQ(PixelAt(after, 0, 0), kBackground);
        EXPECT_EQ(PixelAt(after, 2, 1), kBackground);
    }
}

TEST(DCBitmapToMat, GivesOpaqueBgraOfTheSelectedBitmap)
{
    wxImage source(3, 2);
    source.SetRGB(0, 0, 255, 0, 0);
    source.SetRGB(1, 0, 0, 255, 0);
    source.SetRGB(2, 0, 0, 0, 255);
    source.SetRGB(0, 1, 1, 2, 3);
    source.SetRGB(1, 1, 250, 128, 7);
    source.SetRGB(2, 1, 0, 0, 0);
    // A 24-bit bitmap carries no alpha, so the 255 expected in the fourth channel has to be
    // supplied by the conversion.
    wxBitmap bitmap(source, 24);
    wxMemoryDC dc(bitmap);
    cv::Mat image(7, 9, CV_8UC1, cv::Scalar(99)); // old contents are replaced
    DCBitmapToMat(dc, image);
    ASSERT_EQ(image.type(), CV_8UC4);
    ASSERT_EQ(image.size(), cv::Size(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.at<cv::Vec4b>(y, x),
                      cv::Vec4b(source.GetBlue(x, y), source.GetGreen(x, y), source.GetRed(x, y), 255))
                << x << "," << y;
}

TEST(DCBitmapToMat, TransparentBitmapComesBackOpaque)
{
    wxImage source(2, 1);
    source.SetRGB(0, 0, 10, 20, 30);
    source.SetRGB(1, 0, 40, 50, 60);
    source.InitAlpha();
    source.SetAlpha(0, 0, 255);
    // The second pixel is fully transparent. Only its alpha is compared below, since a bitmap with
    // premultiplied alpha need not keep the colour of such a pixel.
    source.SetAlpha(1, 0, 0);
    wxBitmap bitmap(source, 32);
    wxMemoryDC dc(bitmap);
    cv::Mat image;
    DCBitmapToMat(dc, image);
    ASSERT_EQ(image.type(), CV_8UC4);
    ASSERT_EQ(image.size(), cv::Size(2, 1));
    EXPECT_EQ(image.at<cv::Vec4b>(0, 0), cv::Vec4b(30, 20, 10, 255));
    EXPECT_EQ(image.at<cv::Vec4b>(0, 1)[3], 255);
}

TEST(DCBitmapToMat, NoBitmapGivesAnEmptyImage)
{
    wxMemoryDC dc;
    // Starts with pixels, so an empty result must come from the call.
    cv::Mat image(2, 2, CV_8UC4);
    DCBitmapToMat(dc, image);
    EXPECT_TRUE(image.empty());
}

// Moves a channel towards the tint by alpha / 255, rounded to the nearest. With alpha 128, 200
// towards 0 gives 99.6, so 100, and 40 towards 255 gives 147.9, so 148. Alpha 255 gives the tint
// itself.
int Blend(int value, int tint, int alpha)
{
    return static_cast<int>(std::lround(value + (tint - value) * alpha / 255.0));
}

// Allows one step of difference per channel, because drawing through device contexts may round
// differently from Blend(). The matrix version is compared exactly instead.
void ExpectNear(const wxColour& got, const wxColour& want, const std::string& where)
{
    EXPECT_NEAR(got.Red(), want.Red(), 1) << where;
    EXPECT_NEAR(got.Green(), want.Green(), 1) << where;
    EXPECT_NEAR(got.Blue(), want.Blue(), 1) << where;
}

// The mask's white pixels: inside and outside the rectangle, so that the rectangle limits the
// tint as much as the mask does.
bool MaskWhite(int x, int y)
{
    return (x + y) % 2 == 0;
}

TEST(AlphaFillMasked, TintsTheMaskedPartOfTheRectangleOnly)
{
    const wxColour base(200, 100, 40);
    // Covers columns 1 to 3 and rows 1 to 2. Pixel (1, 1) is tinted, (2, 1) is inside but black in
    // the mask, and (0, 0) is white in the mask but outside.
    const wxRect rect(1, 1, 3, 2);
    for (int alpha : {80, 100, 128, 255})
    {
        wxBitmap dest = FilledBitmap(6, 4, base);
        wxBitmap mask = FilledBitmap(6, 4, *wxBLACK);
        {
            wxMemoryDC m(mask);
            // DrawPoint() uses the pen's colour, so the pen has to be white before the
            // checkerboard is drawn.
            m.SetPen(*wxWHITE_PEN);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x)
                    if (MaskWhite(x, y))
                        m.DrawPoint(x, y);
        }
        {
            wxMemoryDC d(dest);
            wxMemoryDC m(mask);
            AlphaFillMasked(d, m, rect.x, rect.y, rect.width, rect.height, RGB(0, 0, 255), alpha);
        }
        const wxImage after = dest.ConvertToImage();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const std::string where =
                    "alpha " + std::to_string(alpha) + " at " + std::to_string(x) + "," + std::to_string(y);
                if (rect.Contains(x, y) && MaskWhite(x, y))
                {
                    ExpectNear(PixelAt(after, x, y),
                               wxColour(Blend(200, 0, alpha), Blend(100, 0, alpha), Blend(40, 255, alpha)),
                               where);
                }
                else
                {
                    // Compared exactly: a pixel that is not tinted must not move even by one step.
                    EXPECT_EQ(PixelAt(after, x, y), base) << where;
                }
            }
    }
}

TEST(AlphaFillMaskedMat, TintsInsideTheMaskAndLeavesTheRestAndAlpha)
{
    const cv::Vec3b base(40, 100, 200); // BGR
    // COLORREF keeps red in its lowest byte while the matrix stores blue first, so this tint must
    // raise channel 2 and lower the other two.
    const COLORREF tint = RGB(255, 0, 0);
    const int alpha = 128;
    struct Case
    {
        const char* what;
        int type;
        cv::Rect rect;
    };
    // On an image 6 wide and 4 high, the third rectangle loses its column 6. Of the fourth only
    // pixels (0, 0) and (1, 0) remain, and they take mask pixels (1, 1) and (2, 1), so the first
    // is tinted and the second is not.
    const Case cases[] = {{"BGR", CV_8UC3, {1, 1, 3, 2}},
                          {"BGRA", CV_8UC4, {1, 1, 3, 2}},
                          {"rectangle over the edge", CV_8UC3, {4, 2, 3, 2}},
                          {"rectangle above and left of the image", CV_8UC4, {-1, -1, 3, 2}}};
    for (const auto& c : cases)
    {
        // The alpha of 77 equals neither the fill's 128 nor 0 or 255, so a fill that writes the
        // fourth channel is noticed.
        cv::Mat dest = c.type == CV_8UC3 ? cv::Mat(4, 6, CV_8UC3, cv::Scalar(base[0], base[1], base[2]))
                                         : cv::Mat(4, 6, CV_8UC4, cv::Scalar(base[0], base[1], base[2], 77));
        // The mask has the rectangle's size, not the image's. Its pixel (0, 0) belongs to the
        // rectangle's corner even when that corner lies off the image.
        cv::Mat mask(c.rect.height, c.rect.width, CV_8UC1);
        for (int y = 0; y < mask.rows; ++y)
            for (int x = 0; x < mask.cols; ++x)
                mask.at<std::uint8_t>(y, x) = MaskWhite(x, y) ? 255 : 0;
        AlphaFillMaskedMat(dest, mask, c.rect, tint, alpha);
        for (int y = 0; y < dest.rows; ++y)
            for (int x = 0; x < dest.cols; ++x)
            {
                const bool tinted = c.rect.contains({x, y}) && MaskWhite(x - c.rect.x, y - c.rect.y);
                const cv::Vec3b want = tinted ? cv::Vec3b(Blend(base[0], 0, alpha), Blend(base[1], 0, alpha),
                                                          Blend(base[2], 255, alpha))
                                              : base;
                // Plain byte steps serve three and four channels alike, where at<>() would need a
                // different type for each.
                const auto* px = dest.ptr<std::uint8_t>(y) + x * dest.channels();
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(px[ch], want[ch]) << c.what << " at " << x << "," << y << " channel " << ch;
                if (dest.channels() == 4)
                {
                    EXPECT_EQ(px[3], 77) << c.what << " at " << x << "," << y;
                }
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Shortening texts

class EllipsizeTextTest : public testing::Test
{
protected:
    // The bitmap is declared before the context, so it is built first and destroyed last, and the
    // context never outlives what it has selected.
    EllipsizeTextTest() : m_bitmap(10, 10, 24), m_dc(m_bitmap)
    {
        m_dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)));
    }

    int Width(const wxString& text) { return m_dc.GetTextExtent(text).x; }

    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    const wxString m_text = "The quick brown fox jumps over the lazy dog";
};

TEST_F(EllipsizeTextTest, TextThatFitsOrModeZeroIsUnchanged)
{
    // A limit equal to the text's own width counts as fitting, whatever the mode. Mode 0 leaves
    // the text alone even at a width of 1.
    const int width = Width(m_text);
    for (int mode : {0, 1, 2, 3})
        EXPECT_EQ(EllipsizeText(m_dc, m_text, width, mode), m_text) << mode;
    EXPECT_EQ(EllipsizeText(m_dc, m_text, 1, 0), m_text);
    EXPECT_EQ(EllipsizeText(m_dc, "", 0, 2), "");
}

TEST_F(EllipsizeTextTest, KeepsAsMuchOfTheStartOrEndAsFits)
{
    const int maxWidth = Width(m_text) / 2;
    for (int mode : {1, 2})
    {
        const wxString result = EllipsizeText(m_dc, m_text, maxWidth, mode);
        EXPECT_LE(Width(result), maxWidth) << mode;
        // The 3 is the length of the dots. The type is unsigned, so a result shorter than that
        // wraps to a huge number, which the check against the text's length catches.
        const size_t kept = result.length() - 3;
        ASSERT_GT(kept, 0u) << result;
        ASSERT_LT(kept, m_text.length()) << result;
        // One more character of the text would not have fitted.
        if (mode == 2)
        {
            EXPECT_EQ(result, m_text.Left(kept) + "...");
            EXPECT_GT(Width(m_text.Left(kept + 1) + "..."), maxWidth);
        }
        else
        {
            EXPECT_EQ(result, "..." + m_text.Right(kept));
            EXPECT_GT(Width("..." + m_text.Right(kept + 1)), maxWidth);
        }
    }
}

// The dots are the least that is returned, even though they are wider than the limit of 1 and
// longer than "ab".
TEST_F(EllipsizeTextTest, TooNarrowGivesTheShortestForm)
{
    const wxString longText(m_text + m_text + m_text);
    for (int mode : {1, 2})
    {
        EXPECT_EQ(EllipsizeText(m_dc, longText, 1, mode), "...") << mode;
        EXPECT_EQ(EllipsizeText(m_dc, "ab", 1, mode), "...") << mode;
    }
}

TEST_F(EllipsizeTextTest, PathIsShortenedInItsMiddle)
{
    const wxString path = "/home/someone/experiments/2024/spring/open field/day three/video 12.avi";
    const int maxWidth = Width(path) / 2;
    // Mode 3 keeps both ends of the path. Only the width, the dots and the two ends are checked;
    // where the cut falls is left open.
    const wxString result = EllipsizeText(m_dc, path, maxWidth, 3);
    EXPECT_LE(Width(result), maxWidth) << result;
    EXPECT_NE(result.Find("..."), wxNOT_FOUND) << result;
    EXPECT_TRUE(result.StartsWith("/")) << result;
    EXPECT_TRUE(result.EndsWith("avi")) << result;
}

} // namespace
