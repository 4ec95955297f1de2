#include "HtmlFixture.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

using platform::MakeColour;

// Characters 6 wide and lines 13 high in the body font of the recording canvas; cells pad by 2.
TEST(HtmlTable, ColumnsTakeTheirWidestCellAndShareWhatIsLeft)
{
    HtmlFixture f;
    const wxString markup = "<table><tr><td>aa</td><td>b</td></tr><tr><td>a</td><td>bbb</td></tr></table>";
    f.Measure(markup);
    ASSERT_EQ(1u, f.drawer.GetTables().size());
    EXPECT_EQ((std::vector<int>{16, 22}), f.drawer.GetTables()[0].width);
    EXPECT_EQ((std::vector<int>{17, 17}), f.drawer.GetTables()[0].height);
    // One pixel between the columns and between the rows, plus the one of the returned size.
    EXPECT_EQ(16 + 22 + 1 + 1, f.size.width);
    EXPECT_EQ(17 + 17 + 1 + 1, f.size.height);

    // Ten more pixels: the first column takes half, the second the rest.
    RecordingCanvas canvas;
    f.drawer.DrawPrepared(canvas, 0, 0, 49, 100);
    EXPECT_EQ((std::vector<int>{21, 27}), f.drawer.GetTables()[0].width);
    EXPECT_EQ(2, canvas.Find("aa")->x);
    EXPECT_EQ(21 + 1 + 2, canvas.Find("bbb")->x);
    EXPECT_EQ(17 + 1 + 2, canvas.Find("bbb")->y);
}

TEST(HtmlTable, FixedColumnsKeepTheirWidthAndFixedTablesAlign)
{
    HtmlFixture f;
    f.Measure("<table><tr><td width=100>a</td><td>b</td></tr></table>");
    RecordingCanvas canvas;
    f.drawer.DrawPrepared(canvas, 0, 0, 200, 100);
    EXPECT_EQ((std::vector<int>{104, 200 - 104 - 1}), f.drawer.GetTables()[0].width);

    HtmlFixture centred;
    centred.Measure("<table align=center><tr><td width=20>a</td></tr></table>");
    RecordingCanvas c;
    centred.drawer.DrawPrepared(c, 0, 0, 124, 100);
    // The cell inherits the centring: "a" is centred in its 20 pixels too.
    EXPECT_EQ((124 - 24) / 2 + 2 + (20 - 6) / 2, c.Find("a")->x);
}

TEST(HtmlTable, SpansSpreadWhatTheirColumnsAndRowsLack)
{
    HtmlFixture f;
    // The spanning cell is 7 + 9 x 6 + 4 = 65 wide over two columns of 10: 45 more, the odd pixel
    // to the second.
    f.Measure("<table><tr><td>a</td><td>b</td></tr><tr><td colspan=2><b>c</b>ccccccccc</td></tr></table>");
    EXPECT_EQ((std::vector<int>{32, 33}), f.drawer.GetTables()[0].width);

    // Three lines over two rows of 17: 9 more, the odd pixel to the first; "y" skips the covered
    // place.
    HtmlFixture rows;
    rows.Render("<table><tr><td rowspan=2>a<br>b<br>c</td><td>x</td></tr><tr><td>y</td></tr></table>");
    EXPECT_EQ((std::vector<int>{22, 21}), rows.drawer.GetTables()[0].height);
    EXPECT_EQ(10 + 1 + 2, rows.canvas.Find("y")->x);
    EXPECT_EQ(22 + 1 + 2, rows.canvas.Find("y")->y);

    // A row span past the last row is clipped to the grid.
    HtmlFixture clipped;
    clipped.Render("<table><tr><td rowspan=5>a</td></tr><tr><td>b</td></tr></table>");
    EXPECT_EQ(2, clipped.drawer.GetTables()[0].cells[0][0].nRowSpan);
    EXPECT_EQ(nullptr, clipped.canvas.Find("b"));
}

TEST(HtmlTable, BordersBackgroundsAndVerticalAlignment)
{
    HtmlFixture f;
    const RecordingCanvas& c = f.Render("<table border=1 bordercolor=red><tr><td>a</td></tr></table>");
    int red = 0;
    for (const auto& fill : c.fills)
        red += fill.colour == MakeColour(255, 0, 0);
    // Four edges around the table and four around its cell.
    EXPECT_EQ(8, red);

    HtmlFixture gradient;
    const RecordingCanvas& g = gradient.Render("<table><tr><td width=\"2000\" bgeffect=\"hgradient\" "
                                               "bgcolor=\"#d2d2d2\" bgendcolor=\"#ffffff\">x</td>"
                                               "</tr></table>");
    ASSERT_EQ(64u, g.fills.size());
    EXPECT_EQ(MakeColour(0xd2, 0xd2, 0xd2), g.fills.front().colour);
    const int last = (255 * 63 + 0xd2) / 64;
    EXPECT_EQ(MakeColour(last, last, last), g.fills.back().colour);
    EXPECT_NEAR(2004, gradient.size.width, 2);

    HtmlFixture middle;
    const RecordingCanvas& m = middle.Render(
        "<table><tr><td>a<br>b<br>c</td><td valign=middle>x</td><td valign=center>y</td></tr></table>");
    EXPECT_EQ(2 + 13, m.Find("x")->y);
    EXPECT_EQ(2, m.Find("y")->y);
}

TEST(HtmlTable, NestedAndMalformedTablesStayBounded)
{
    HtmlFixture nested;
    nested.Render("<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>z");
    ASSERT_EQ(2u, nested.drawer.GetTables().size());
    EXPECT_EQ(1u, nested.drawer.GetTables()[1].width.size());
    EXPECT_EQ("abz", nested.canvas.AllText());

    // No closing tag: the table runs to the end of the text.
    HtmlFixture unclosed;
    EXPECT_EQ("ab", unclosed.Render("<table><tr><td>a</td><td>b").AllText());

    HtmlFixture huge;
    huge.Render("<table><tr><td colspan=1000000>a</td></tr><tr><td rowspan=1000000>b</td></tr></table>");
    EXPECT_LE(huge.drawer.GetTables()[0].width.size(), size_t(CPPHtmlDrawer::kMaxSpan));

    wxString deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<table><tr><td>";
    deep += "x";
    HtmlFixture many;
    many.Render(deep);
    EXPECT_EQ(size_t(CPPHtmlDrawer::kMaxTableDepth), many.drawer.GetTables().size());
}
