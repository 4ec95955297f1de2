/*
 * Renders image markup through HtmlFixture and checks the recorded pictures, the link areas and
 * the resource requests. Render measures the markup first and then draws it, so sizes from both
 * steps must agree. In many snippets a trailing "x" serves as a ruler: its horizontal position is
 * the width the picture took up. The last test also reads real files through CResourceFolder.
 */
#include "HtmlFixture.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>

TEST(HtmlImage, BitmapsSizeAndLinkTheirBox)
{
    struct Case
    {
        const char* markup;
        int width, height; // drawn
        int boxWidth, boxHeight;
    };
    // The bitmap is 20 by 10. A percentage applies to its own axis, so width=50% alone gives 10 by
    // 10, and width=0 keeps the natural 20. The shadow adds 4 each way to the box, 24 by 14, but
    // not to the picture.
    const Case cases[] = {
        {"<a msg=\"3\"><bmp idres=5></a>x", 20, 10, 20, 10},
        {"<a msg=\"3\"><bmp idres=5 width=50% height=50%></a>x", 10, 5, 10, 5},
        {"<a msg=\"3\"><bmp idres=5 width=50%></a>x", 10, 10, 10, 10},
        {"<a msg=\"3\"><bmp idres=5 width=0 height=7></a>x", 20, 7, 20, 7},
        // A shadow takes its offsets of room.
        {"<a msg=\"3\"><bmp idres=5 style=s></a>x", 20, 10, 24, 14},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.markup);
        HtmlFixture f;
        f.resources.AddBitmap(5, 20, 10);
        const RecordingCanvas& canvas = f.Render(c.markup);
        ASSERT_EQ(1u, f.drawer.GetLinkAreas().size());
        const tHyperLink& link = f.drawer.GetLinkAreas()[0];
        EXPECT_EQ(c.boxWidth, link.right - link.left);
        EXPECT_EQ(c.boxHeight, link.bottom - link.top);
        ASSERT_FALSE(canvas.images.empty());
        // The last image is the one measured, so that a shadow recorded before it would not be
        // mistaken for the picture.
        const auto& picture = canvas.images.back();
        EXPECT_EQ(c.width, picture.box.right - picture.box.left);
        EXPECT_EQ(c.height, picture.box.bottom - picture.box.top);
        EXPECT_EQ(c.boxWidth, canvas.Find("x")->x);
    }
}

TEST(HtmlImage, IconsAndStripFrames)
{
    HtmlFixture f;
    // The entry just makes the id known; FakeResources builds the icon in the size asked for.
    f.resources.icons[7] = cv::Mat();
    const RecordingCanvas& icon = f.Render("<icon idres=7 width=32 height=32>x");
    EXPECT_EQ(32, icon.Find("x")->x);
    EXPECT_EQ("icon 7 32x32", f.resources.requests.back());

    struct Case
    {
        int width, height;
        const char* attributes;
        bool drawn;
        cv::Point frameOrigin;
    };
    // Frames count along a row and then down: with 64 / 16 = 4 per row, index 5 is column 1 of row
    // 1, at (16, 15), and index 8 is the first past two rows. Without cx and cy, index 2 starts at
    // x = 32, so frames are 16 wide. With cy left out on a strip 15 high, nothing is drawn.
    const Case cases[] = {
        {64, 30, "cx=16 cy=15 index=5", true, {16, 15}},
        {64, 30, "cx=16 cy=15 index=8", false, {}},
        {48, 16, "index=2", true, {32, 0}},
        {48, 16, "index=3", false, {}},
        {64, 15, "cx=16 index=3", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        HtmlFixture s;
        // Each pixel tells where it lies in the strip.
        cv::Mat strip(c.height, c.width, CV_8UC4);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                strip.at<cv::Vec4b>(y, x) = {uchar(x), uchar(y), 0, 255};
        s.resources.bitmaps[9] = strip;
        const RecordingCanvas& canvas = s.Render(wxString::Format("<ilst idres=9 %s>x", c.attributes));
        ASSERT_EQ(c.drawn, !canvas.images.empty());
        if (!c.drawn)
        {
            // A frame that is not drawn takes no width either.
            EXPECT_EQ(0, canvas.Find("x")->x);
            continue;
        }
        const cv::Vec4b corner = canvas.images[0].image.at<cv::Vec4b>(0, 0);
        EXPECT_EQ(c.frameOrigin, cv::Point(corner[0], corner[1]));
    }
}

TEST(HtmlImage, HoverDisabledAndButtons)
{
    HtmlFixture f;
    f.resources.AddBitmap(5, 4, 4, {100, 100, 100, 255});
    f.Render("<a msg=1><bmp idres=5 hotstyle=l></a>");
    EXPECT_EQ(100, f.canvas.images[0].image.at<cv::Vec4b>(0, 0)[0]);
    CPPHtmlDrawer::eCursor cursor{};
    // The pointer can be over the link only after a first render has placed it. Rendering the
    // prepared text again then shows the hover style, which lightens 100 to 125.
    f.drawer.OnSetCursor(1, 1, cursor);
    f.Render(f.drawer.GetPreparedText());
    EXPECT_EQ(125, f.canvas.images[0].image.at<cv::Vec4b>(0, 0)[0]);

    f.drawer.SetEnabled(false);
    f.drawer.SetDisabledColor(platform::MakeColour(1, 2, 3));
    f.Render(f.drawer.GetPreparedText());
    EXPECT_EQ(cv::Vec4b(3, 2, 1, 255), f.canvas.images[0].image.at<cv::Vec4b>(0, 0));

    // A two-line button: widest line + last line's height by the lines' heights x 1.2 + the last.
    HtmlFixture b;
    const RecordingCanvas& button = b.Render("<a msg=2><u><bmp button=\"One[nl]Three\">z</u></a>");
    // The button and the "z" after it each have a link area although they share one link; the
    // button's comes first.
    ASSERT_EQ(1u, b.drawer.GetLinkAreas().size() - 1);
    const tHyperLink& area = b.drawer.GetLinkAreas()[0];
    // "Three" is the widest line: 5 characters of 6 pixels plus 13 make 43. Each line takes 13 x
    // 1.2 = 15.6, cut to 15, so the height is 2 * 15 + 13 = 43.
    EXPECT_EQ(5 * 6 + 13, area.right - area.left);
    EXPECT_EQ(2 * 15 + 13, area.bottom - area.top);
    EXPECT_NE(nullptr, button.Find("One"));
    EXPECT_FALSE(button.Find("One")->font.underline);
    // The rest of the underlined link keeps its underline.
    EXPECT_TRUE(button.Find("z")->font.underline);
}

TEST(HtmlImage, OnlyResourceIdsAndAllowedFilesAreRead)
{
    HtmlFixture f;
    // None of these attributes names a resource id of the program, so no request may reach the
    // resources at all.
    f.Render("<bmp iddll=5 srcdll=libc.so.6><bmp handle=1234><icon iddll=3><ilst handle=9>");
    EXPECT_TRUE(f.resources.requests.empty());

    testlib::TempDir temp;
    const std::filesystem::path root = temp.Path();
    std::filesystem::create_directories(root / "res" / "bitmaps");
    std::filesystem::create_directories(root / "outside");
    const cv::Mat pixel(2, 2, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::imwrite((root / "res" / "bitmaps" / "312.png").string(), pixel);
    cv::imwrite((root / "outside" / "x.png").string(), pixel);
    std::filesystem::create_symlink(root / "outside" / "x.png", root / "res" / "link.png");
    CResourceFolder folder(wxString((root / "res").string()));
    EXPECT_FALSE(folder.LoadBitmap(312).empty());
    EXPECT_TRUE(folder.LoadBitmap(0).empty());
    EXPECT_FALSE(folder.LoadFile(wxString((root / "res" / "bitmaps" / "312.png").string())).empty());
    // The third path begins with the folder's own path and the link lies inside the folder, but
    // both lead to outside/x.png. That file is a readable image, so an empty result means the path
    // was refused and not that decoding failed. A comparison of path text alone would let both
    // through.
    for (const wxString& path : {wxString("/etc/passwd"), wxString("../../x"),
                                 wxString((root / "res" / ".." / "outside" / "x.png").string()),
                                 wxString((root / "res" / "link.png").string())})
        EXPECT_TRUE(folder.LoadFile(path).empty()) << path;
    // An image without alpha draws through its mask colour: its alpha bytes are 0.
    EXPECT_EQ(0, folder.LoadBitmap(312).at<cv::Vec4b>(0, 0)[3]);
}
