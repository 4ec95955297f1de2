/*
 * Renders small pieces of markup on a recording canvas and compares the measured size, the drawn
 * texts, the rules and the link areas with exact numbers. Measuring lays the text out for a
 * maximum width, and drawing takes that prepared layout to the canvas and stores the link areas,
 * so a test that only measures must draw before it looks at either. The hover tests then feed
 * points to the drawer and follow the cursor, the tooltip and the notices. The last test needs no
 * layout: it checks which link targets reach the opener and which count as command numbers.
 */
#include "HtmlFixture.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

// The body text is 13 pixels high on the recording canvas: characters 6 wide, ascent 9.
namespace
{
// Holds for the regular font only: 13 / 2 gives 6, and a bold character is one wider, 7.
constexpr int kChar = 6;
constexpr int kLine = 13;

struct Placed
{
    wxString text;
    double x, y;
};

// Drops font and colour and keeps the drawing order, so a case fails when the same pieces are
// drawn in another order.
std::vector<Placed> Texts(const RecordingCanvas& canvas)
{
    std::vector<Placed> placed;
    for (const auto& t : canvas.texts)
        placed.push_back({t.text, t.x, t.y});
    return placed;
}

// Must stay in the namespace of Placed: std::vector's comparison finds it there by
// argument-dependent lookup. Exact comparison of doubles works because the expected places are
// whole pixels.
bool operator==(const Placed& a, const Placed& b)
{
    return a.text == b.text && a.x == b.x && a.y == b.y;
}

// GoogleTest finds this by its name and signature; without it a failed case would show Placed as
// raw bytes.
void PrintTo(const Placed& p, std::ostream* os)
{
    *os << "\"" << p.text.utf8_string() << "\" at (" << p.x << ", " << p.y << ")";
}

struct LayoutCase
{
    const char* name;
    const char* markup;
    // 0 sets no limit, so nothing wraps.
    int maxWidth;
    int drawWidth; // -1: the measured width
    // The measured size, which is one pixel more than the text takes each way; markup that yields
    // no text measures 1 by 1.
    int width, height;
    std::vector<Placed> drawn;
};

} // namespace

TEST(HtmlLayout, LinesWrapAlignAndShareTheirBaseline)
{
    // In the justified case "a b c" takes 30 of 40 pixels and " d" would make it 42, so the line
    // breaks there. The 10 spare pixels go to two gaps, 5 each: "b" moves from 12 to 17 and "c"
    // from 24 to 34. With two fonts the ascents are 18 and 9, so "b" starts 9 lower. Tabs go to
    // multiples of 32: after the 5 pixels of the small "a", "x" still lands on 32, not 37. In
    // "aa-bbbb" a further "b" would fit in 25, yet the break falls at the hyphen.
    const LayoutCase cases[] = {
        {"two words, room for one",
         "aaa bbbb",
         30,
         -1,
         4 * kChar + 1,
         2 * kLine + 1,
         {{"aaa", 0, 0}, {"bbbb", 0, kLine}}},
        {"a long word is cut by characters",
         "abcdefghij",
         25,
         -1,
         4 * kChar + 1,
         3 * kLine + 1,
         {{"abcd", 0, 0}, {"efgh", 0, kLine}, {"ij", 0, 2 * kLine}}},
        {"after something, the word moves whole first",
         "<b>x</b>abcdefghij",
         25,
         -1,
         4 * kChar + 1,
         4 * kLine + 1,
         {{"x", 0, 0}, {"abcd", 0, kLine}, {"efgh", 0, 2 * kLine}, {"ij", 0, 3 * kLine}}},
        {"the hyphen stays on the first line",
         "aa-bbbb",
         25,
         -1,
         4 * kChar + 1,
         2 * kLine + 1,
         {{"aa-", 0, 0}, {"bbbb", 0, kLine}}},
        {"justified wrapped lines fill the width, the last keeps its spacing",
         "<justify>a b c d e f g h</justify>",
         40,
         40,
         5 * kChar + 1,
         3 * kLine + 1,
         {{"a", 0, 0},
          {"b", 17, 0},
          {"c", 34, 0},
          {"d", 0, kLine},
          {"e", 17, kLine},
          {"f", 34, kLine},
          {"g h", 0, 2 * kLine}}},
        {"centred in the output", "<center>x<br></center>", 0, 100, kChar + 1, kLine + 1, {{"x", 47, 0}}},
        {"two fonts share a baseline",
         "<font size=24>A</font>b",
         0,
         -1,
         12 + kChar + 1,
         24 + 1,
         {{"A", 0, 0}, {"b", 12, 9}}},
        {"a tab from the left edge", "<t>x", 0, -1, 32 + kChar + 1, kLine + 1, {{"x", 32, 0}}},
        {"a tab from left + 5",
         "<font size=10>a</font><t>x",
         0,
         -1,
         32 + kChar + 1,
         kLine + 1,
         {{"a", 0, 2}, {"x", 32, 0}}},
        {"two tabs", "y<t=2>x", 0, -1, 64 + kChar + 1, kLine + 1, {{"y", 0, 0}, {"x", 64, 0}}},
        {"no maximum width, no wrapping",
         "aaa bbb ccc",
         0,
         -1,
         11 * kChar + 1,
         kLine + 1,
         {{"aaa bbb ccc", 0, 0}}},
        {"upper case transform",
         "<span class=up>ab cd</span>",
         0,
         -1,
         5 * kChar + 1,
         kLine + 1,
         {{"AB CD", 0, 0}}},
        {"only unknown tags", "<zz><yy a=1>", 0, -1, 1, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that no layout or canvas content passes from one to the
        // next.
        HtmlFixture f;
        // Needed by the upper case row alone; the other rows name no class.
        f.drawer.SetCssStyle(".up", "text-transform:uppercase");
        const RecordingCanvas& canvas = f.Render(c.markup, c.maxWidth, c.drawWidth);
        EXPECT_EQ(c.width, f.size.width);
        EXPECT_EQ(c.height, f.size.height);
        EXPECT_EQ(c.drawn, Texts(canvas));
    }
}

TEST(HtmlLayout, RulesTakeTheirShareOfTheWidth)
{
    HtmlFixture f;
    // The rule's line counts 1 pixel plus half the part; the text line is wider.
    const RecordingCanvas& c = f.Render("wide text line<br><hr width=50% size=2 style=3>", 0, 200);
    EXPECT_EQ(14 * kChar + 1, f.size.width);
    // Its row is at least thickness + 8 high.
    EXPECT_EQ(kLine + 10 + 1, f.size.height);
    // Dotted and 2 thick: two one-pixel dotted lines, half the output wide.
    EXPECT_EQ(2, c.strokes);
    // Without a style the rule is one filled box instead of strokes, and 50% of the 200 pixel
    // output makes it end at 100.
    HtmlFixture solid;
    const RecordingCanvas& s = solid.Render("x<br><hr width=50% size=3 color=#00ff00>", 0, 200);
    ASSERT_EQ(1u, s.fills.size());
    EXPECT_EQ(platform::MakeColour(0, 255, 0), s.fills[0].colour);
    EXPECT_EQ(0, s.fills[0].box.left);
    EXPECT_EQ(100, s.fills[0].box.right);
    EXPECT_EQ(3, s.fills[0].box.bottom - s.fills[0].box.top);
}

TEST(HtmlLayout, DrawingNarrowerThanMeasuredStartsExtraLinesAtTheLeft)
{
    HtmlFixture f;
    f.Measure("aaa bbb ccc", 200);
    RecordingCanvas canvas;
    // The text was measured as one line of 66 pixels. In 20 pixels one word of 18 fits but two
    // with their space, 42, do not, so drawing has to break the prepared line twice.
    f.drawer.DrawPrepared(canvas, 0, 0, 20, 100);
    ASSERT_EQ(3u, canvas.texts.size());
    EXPECT_EQ(0, canvas.texts[1].x);
    EXPECT_EQ(0, canvas.texts[2].x);
    EXPECT_EQ(2 * kLine, canvas.texts[2].y);
}

TEST(HtmlLayout, LinksAreNumberedAcrossTablesAndStoredByDrawingPasses)
{
    HtmlFixture f;
    // The attributes come unquoted, in double quotes and in single quotes, and all three forms
    // must be read alike.
    f.Render("<a msg=1>a</a><table><tr><td><a href=\"https://x\">b</a></td></tr></table><a msg=\"3\" "
             "tttitle=T ttdescr='D' tticon=2>c d</a><a>e</a>");
    const auto& links = f.drawer.GetLinkAreas();
    ASSERT_EQ(4u, links.size());
    // Link number, type and target. The number runs on through the table cell; href gives type 1,
    // msg gives type 2, and a link with neither is still counted, as type 2 with an empty target.
    const std::vector<std::tuple<int, int, wxString>> expected = {
        {0, 2, "1"}, {1, 1, "https://x"}, {2, 2, "3"}, {3, 2, ""}};
    for (size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(expected[i], std::make_tuple(links[i].nIndexLink, links[i].nTypeLink, links[i].sHyperlink))
            << i;
    EXPECT_EQ("T", links[2].sTooltipTitle);
    EXPECT_EQ("D", links[2].sTooltipDescr);
    EXPECT_EQ(2, links[2].nTooltipIcon);
    // The piece of "c d" spans its text.
    EXPECT_EQ(3 * kChar, links[2].right - links[2].left);
    // Measuring again empties them; another drawing pass stores them again.
    f.Measure(f.drawer.GetPreparedText());
    EXPECT_TRUE(f.drawer.GetLinkAreas().empty());
    // Repaints without a new layout store each area once, not once more a paint.
    for (int paint = 0; paint < 3; ++paint)
        f.drawer.DrawPrepared(f.canvas, 0, 0, static_cast<int>(f.size.width),
                              static_cast<int>(f.size.height));
    EXPECT_EQ(4u, f.drawer.GetLinkAreas().size());
}

TEST(HtmlLayout, HoverFollowsLinksAndNotifiesOnChangesOnly)
{
    HtmlFixture f;
    std::vector<int> notices;
    f.drawer.SetHoverNotify([&](int link) { notices.push_back(link); });
    // Link 0 in two pieces (a tag between them), link 1 with target -1, link 2 with no target.
    f.Render("<a msg=5 ttdescr=tip>aa<b>bb</b></a> <a msg=-1>cc</a> <a>dd</a>");
    const auto& links = f.drawer.GetLinkAreas();
    // Four areas for three links: 0 and 1 are the two pieces of link 0, area 2 is link 1 and area
    // 3 is link 2.
    ASSERT_EQ(4u, links.size());
    CPPHtmlDrawer::eCursor cursor{};
    EXPECT_TRUE(f.drawer.OnSetCursor(links[0].left, links[0].top, cursor));
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Hand, cursor);
    EXPECT_EQ("tip", f.drawer.GetTooltipDescr());
    // The right and bottom edges belong to the area, and the other piece is the same link.
    EXPECT_TRUE(f.drawer.OnSetCursor(links[0].right, links[0].bottom, cursor));
    // One pixel inside, because edges are inclusive and the right edge of "aa" is also the left
    // edge of "bb".
    EXPECT_TRUE(f.drawer.OnSetCursor(links[1].left + 1, links[1].top + 1, cursor));
    EXPECT_TRUE(f.drawer.OnSetCursor(links[2].left, links[2].top, cursor));
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Arrow, cursor);
    // A link without a target leaves the cursor alone and returns false, as a point outside does,
    // but it still counts as hovered and sends its notice.
    EXPECT_FALSE(f.drawer.OnSetCursor(links[3].left, links[3].top, cursor));
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Unchanged, cursor);
    EXPECT_FALSE(f.drawer.OnSetCursor(1000, 1000, cursor));
    EXPECT_FALSE(f.drawer.OnSetCursor(1001, 1000, cursor));
    // Seven calls give four notices: three points on link 0 make one, and the two misses make a
    // single -2.
    EXPECT_EQ((std::vector<int>{0, 1, 2, -2}), notices);
    EXPECT_TRUE(f.drawer.GetTooltipDescr().empty());

    // The hovered link is drawn with the hover rule: underlined.
    f.drawer.OnSetCursor(links[2].left, links[2].top, cursor);
    // The hovered link is remembered by number, so it survives laying out the same text again.
    const RecordingCanvas& hovered = f.Render(f.drawer.GetPreparedText());
    EXPECT_TRUE(hovered.Find("cc")->font.underline);
    EXPECT_FALSE(hovered.Find("aa")->font.underline);

    // Overlapping areas: the first drawn wins.
    tHyperLink a, b;
    a.right = b.right = a.bottom = b.bottom = 10;
    EXPECT_TRUE(a.Contains(10, 10));
    EXPECT_FALSE(a.Contains(11, 10));
}

TEST(HtmlLayout, OnlyAllowedLinksOpenAndOnlyNumbersAreCommands)
{
    CPPHtmlDrawer drawer;
    std::vector<wxString> opened;
    // Records instead of launching anything, so the list shows exactly which targets got through.
    drawer.SetUrlOpener(
        [&](const wxString& url)
        {
            opened.push_back(url);
            return true;
        });
    for (const char* target :
         {"javascript:alert(1)", "file:///etc/passwd", "../x", "/usr/bin/xterm", "run.sh", " https://x", ""})
        EXPECT_FALSE(drawer.OpenLink(target)) << target;
    EXPECT_TRUE(drawer.OpenLink("https://example.org/a?b=1"));
    EXPECT_TRUE(drawer.OpenLink("mailto:lab@example.org"));
    // The refused targets must not have reached the opener at all, not merely have returned false.
    EXPECT_EQ((std::vector<wxString>{"https://example.org/a?b=1", "mailto:lab@example.org"}), opened);

    // An optional minus and decimal digits within the 32-bit range: 2147483647 is the last one
    // accepted, and 2147483648 is refused rather than wrapped.
    for (const char* number : {"3", "-1", "0", "2147483647", "-2147483648"})
        EXPECT_TRUE(CPPHtmlDrawer::IsCommandNumber(number)) << number;
    for (const char* other : {"3x", "", "-", " 3", "3 ", "+3", "0x10", "2147483648", "1e3"})
        EXPECT_FALSE(CPPHtmlDrawer::IsCommandNumber(other)) << other;
}
