/*
 * Fixes how CPPHtmlDrawer reads its markup language, from entities, tags and style rules to the
 * text runs it draws. Some tests render through HtmlFixture and compare the recorded runs; others
 * call the scanner and the style functions directly, without a canvas. The last two tie the drawer
 * to EscapeHtmlText and ToPlainText: escaped text has to be drawn, and turned back into plain
 * text, exactly as it was typed.
 */
#include "HtmlFixture.h"
#include "core/HtmlEscape.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <functional>

using platform::MakeColour;

namespace
{

constexpr platform::Colour kRed = MakeColour(255, 0, 0);

// What one drawn piece of text looks like.
struct Look
{
    wxString text;
    int weight = 400;
    bool italic = false;
    platform::Colour colour = 0;
    int size = 13; // the body rule's 10pt at 96 pixels per inch
};

struct LanguageCase
{
    const char* markup;
    std::vector<Look> drawn;
};

} // namespace

TEST(HtmlLanguage, TagsEntitiesAndNotationsGiveTheDrawnRuns)
{
    // One <b> gives weight 800 and a nested one 900, while <i> toggles, so the inner "b" is
    // upright. 0x0000FF is red because the number holds red in its lowest byte, unlike #rrggbb.
    // #f00 and Red are not understood and leave the text black. 16pt is 16 * 96 / 72 = 21.3, cut
    // to 21, and +2 gives 10 rather than something larger than the body's 13.
    const LanguageCase cases[] = {
        // Entities are replaced before tags are read, textually and in order.
        {"&lt;b&gt;x", {{"<b>x"}}},
        {"&amp;lt;", {{"<"}}},
        {"a &copy; b", {{wxString::FromUTF8("a \xC2\xA9 b")}}},
        // "<<" is a literal "<", as is a last "<"; a "<" without ">" is dropped.
        {"a<<b", {{"a<b"}}},
        {"a<", {{"a<"}}},
        {"a<b", {{"ab"}}},
        // Only lower-case tags; unknown ones vanish with their attributes.
        {"<B>x</B>", {{"x"}}},
        {"<p>x</p>", {{"x"}}},
        {"<b><b>x</b></b>", {{"x", 900}}},
        {"<i>a<i>b</i>c</i>", {{"a", 400, true}, {"b", 400, false}, {"c", 400, true}}},
        {"<b>a</i>b</b>", {{"a", 800}, {"b", 800}}},
        {"<font color=#ff0000>x</font>", {{"x", 400, false, kRed}}},
        {"<font color=0x0000FF>x</font>", {{"x", 400, false, kRed}}},
        {"<font color=#f00>x</font>", {{"x"}}},
        {"<font color=Red>x</font>", {{"x"}}},
        {"<font color=red>x</font>", {{"x", 400, false, kRed}}},
        {"<font size=3>x</font>", {{"x", 400, false, 0, 12}}},
        {"<font size=10>x</font>", {{"x", 400, false, 0, 10}}},
        {"<font size=+2>x</font>", {{"x", 400, false, 0, 10}}},
        {"<font size=16pt>x</font>", {{"x", 400, false, 0, 21}}},
        {"<i><font style=\"b-i\">x</font></i>", {{"x", 700, false}}},
        // The tag ends at the first ">", even inside quotes.
        {"<font color=\"#ff0000>\">x", {{"\">x", 400, false, kRed}}},
        {"<h1>x</h1>y", {{"x", 700, false, 0, 18}, {"y"}}},
        {"<span class=cpp-comment>x</span>", {{"x", 400, true, MakeColour(0, 128, 0)}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.markup);
        HtmlFixture f;
        const RecordingCanvas& canvas = f.Render(c.markup);
        // The count is asserted first because the loop indexes both lists; it also catches text
        // split into more runs than expected.
        ASSERT_EQ(c.drawn.size(), canvas.texts.size()) << canvas.AllText();
        for (size_t i = 0; i < c.drawn.size(); ++i)
        {
            const auto& want = c.drawn[i];
            const auto& got = canvas.texts[i];
            EXPECT_EQ(want.text, got.text);
            EXPECT_EQ(want.weight, got.font.weight);
            EXPECT_EQ(want.italic, got.font.italic);
            EXPECT_EQ(want.colour, got.colour);
            EXPECT_EQ(want.size, got.font.pixelHeight);
        }
    }
}

TEST(HtmlLanguage, BackgroundOfFontAndBreakCounts)
{
    HtmlFixture f;
    RecordingCanvas& c = f.Render("<font bkgnd=yellow>x</font><font bkgnd=transparent>y</font>");
    // Two runs but one fill: a transparent background is not painted.
    ASSERT_EQ(1u, c.fills.size());
    EXPECT_EQ(MakeColour(255, 255, 0), c.fills[0].colour);
    EXPECT_EQ(0, c.fills[0].box.left);

    // <br=3> breaks three lines, <br 3> one.
    HtmlFixture three, one;
    const double y3 = three.Render("a<br=3>b").Find("b")->y;
    const double y1 = one.Render("a<br 3>b").Find("b")->y;
    EXPECT_EQ(3 * y1, y3);
    // Without this, the equality above would also hold if neither break moved the text, as 3 * 0 =
    // 0.
    EXPECT_GT(y1, 0);
}

TEST(HtmlLanguage, StyleSheetRulesAndDeclarations)
{
    CPPHtmlDrawer drawer;
    // The given sheet replaces the built-in rules, so "body" is gone afterwards. Rule names are
    // found in either case.
    drawer.SetCssStyles("h1 {color:#0000ff}");
    EXPECT_EQ(nullptr, drawer.GetCssStyle("body"));
    ASSERT_NE(nullptr, drawer.GetCssStyle("H1"));
    tHtmlStyle style;
    drawer.ApplyCssStyle(*drawer.GetCssStyle("h1"), style);
    EXPECT_EQ(MakeColour(0, 0, 255), style.crText);
    // The new h1 rule sets just a colour, so weight 400 and size 16 are the defaults of tHtmlStyle
    // and not the 700 and 18 of the built-in heading.
    EXPECT_EQ(400, style.nWeight);
    EXPECT_EQ(16, style.nSize);

    // The value keeps its trailing blank, which is then no colour name.
    tHtmlStyle kept;
    drawer.ApplyCssStyle("color: blue ;", kept);
    EXPECT_EQ(0u, kept.crText);
    drawer.ApplyCssStyle("color: blue;", kept);
    EXPECT_EQ(MakeColour(0, 0, 255), kept.crText);
    // Declarations are lower-cased: face names arrive so.
    drawer.ApplyCssStyle("FONT-FAMILY:\"DejaVu Sans\"; Border-Style:dotted", kept);
    EXPECT_EQ("dejavu sans", kept.strFace);
    EXPECT_EQ(3, kept.nBorderStyle);
    // No width was declared: a border style alone brings a width of 1.
    EXPECT_EQ(1, kept.nBorderWidth);
}

TEST(HtmlLanguage, NotationsOfSizesColoursAndWords)
{
    CPPHtmlDrawer drawer;
    struct Size
    {
        const char* value;
        int fallback;
        bool font;
        int expected;
    };
    // The fallback answers an empty value and is the base of a percentage: 50% of 13 is 6.5,
    // rounded up to 7. Units are cut instead: 1cm is 96 / 2.54 = 37.8, giving 37. A minus sign is
    // dropped, 0x and a leading 0 mean hexadecimal and octal, and huge numbers stop at 1000000000.
    // With font set, 7 is a size step worth 36 pixels, while 8 is already taken as pixels.
    for (const Size& s : {Size{"", 7, false, 7}, Size{"50%", 13, false, 7}, Size{"-4px", 0, false, 4},
                          Size{"1in", 0, false, 96}, Size{"1cm", 0, false, 37}, Size{"9pt", 0, false, 12},
                          Size{"0x10", 0, false, 16}, Size{"010", 0, false, 8}, Size{"7", 0, true, 36},
                          Size{"8", 0, true, 8}, Size{"99999999999999", 0, false, 1000000000}})
        EXPECT_EQ(s.expected, drawer.GetStyleSize(s.value, s.fallback, s.font)) << s.value;
    EXPECT_EQ(MakeColour(0x12, 0x34, 0x56), drawer.GetStyleColor("#123456", 1));
    // The second argument comes back when the colour cannot be read, here for the digit "g" and
    // for a name not in the list.
    EXPECT_EQ(1u, drawer.GetStyleColor("#12345g", 1));
    EXPECT_EQ(MakeColour(143, 188, 139), drawer.GetStyleColor("darkseagreen", 1));
    EXPECT_EQ(1u, drawer.GetStyleColor("grey", 1));
    EXPECT_EQ(900, CPPHtmlDrawer::GetStyleFontWeight("bolder"));
    EXPECT_EQ(1, CPPHtmlDrawer::GetStyleVAlign("vcenter", 3));
    // "center" is no vertical alignment here, so the fallback 3 is returned; "vcenter" is the word
    // for it.
    EXPECT_EQ(3, CPPHtmlDrawer::GetStyleVAlign("center", 3));
    EXPECT_EQ(6, CPPHtmlDrawer::GetStyleBorderStyle("double", 0));
    EXPECT_EQ(14, CPPHtmlDrawer::GetStyleBkEffect("hardbump", -1, drawer));

    drawer.SetEnabled(false);
    drawer.SetDisabledColor(MakeColour(1, 2, 3));
    EXPECT_EQ(MakeColour(1, 2, 3), drawer.GetColorByName("red", 0));
}

TEST(HtmlLanguage, ScannerSplitsRunsTagsAndAttributes)
{
    wxString tag;
    bool found = false;
    size_t pos = 0;
    const wxString text = "ab<<c<font size = 3 color='#ff0000' face=\"A B\" x>d";
    // Returns the text before the next tag, puts the tag's inside into tag and moves pos past it,
    // so the second call further down continues at "d". The "<<" counts as text and does not start
    // a tag.
    EXPECT_EQ("ab<c", CPPHtmlDrawer::SearchNextTag(text, pos, tag, found));
    ASSERT_TRUE(found);
    // Cuts tag down to its name in place and returns the rest, which GetNextParameter then reads
    // piece by piece.
    const wxString attributes = CPPHtmlDrawer::SplitTag(tag);
    EXPECT_EQ("font", tag);
    std::vector<std::pair<wxString, wxString>> read;
    size_t at = 0;
    wxString name;
    for (;;)
    {
        const wxString value = CPPHtmlDrawer::GetNextParameter(attributes, at, name);
        // An empty name marks the end, not an empty value: the attribute x has no value and must
        // still be collected.
        if (name.empty())
            break;
        read.emplace_back(name, value);
    }
    const std::vector<std::pair<wxString, wxString>> expected = {
        {"size", "3"}, {"color", "#ff0000"}, {"face", "A B"}, {"x", ""}};
    EXPECT_EQ(expected, read);
    EXPECT_EQ("d", CPPHtmlDrawer::SearchNextTag(text, pos, tag, found));
    EXPECT_FALSE(found);
}

TEST(HtmlLanguage, DisabledDrawerDrawsEveryColourDisabled)
{
    HtmlFixture f;
    f.drawer.SetEnabled(false);
    f.drawer.SetDisabledColor(MakeColour(9, 9, 9));
    const RecordingCanvas& c = f.Render("a<font color=red>b</font><a href=\"https://x\">c</a><h2>d</h2>");
    // Four runs from four sources of colour: the body, an explicit font colour, a link and a
    // heading.
    ASSERT_EQ(4u, c.texts.size());
    for (const auto& t : c.texts)
        EXPECT_EQ(MakeColour(9, 9, 9), t.colour) << t.text;
}

// A name typed by a user shows exactly as typed, changes no link and loads nothing.
TEST(HtmlLanguage, EscapedUserTextShowsLiterally)
{
    // Each name holds something the markup would otherwise act on: tags, entities, or a quote that
    // would close the attribute and start another.
    const wxString names[] = {"<a href=\"https://x\">x</a>",
                              "&lt;b&gt;",
                              "x\" msg=\"5",
                              "&quot; href=&quot;file:/etc",
                              "<table><tr><td>x",
                              "a&amp;b <b>",
                              "<bmp idres=312>",
                              "&<>"};
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        HtmlFixture f;
        // The name stands in two attributes and in two stretches of text, as quotes matter in the
        // one place and "<" and "&" in both.
        const wxString markup = "<a msg=\"7\" tttitle=\"" + EscapeHtmlAttribute(name) + "\" ttdescr=\"" +
                                EscapeHtmlAttribute(name) + "\">" + EscapeHtmlText(name) + "</a> " +
                                EscapeHtmlText(name);
        const RecordingCanvas& c = f.Render(markup);
        EXPECT_EQ(name + " " + name, c.AllText());
        EXPECT_TRUE(f.resources.requests.empty());
        EXPECT_TRUE(c.images.empty());
        // A link may be split into several areas, and each must still point to "7" as link 0. The
        // loop passes when there are none, hence the check after it before the first area is used.
        for (const auto& link : f.drawer.GetLinkAreas())
        {
            EXPECT_EQ(2, link.nTypeLink);
            EXPECT_EQ("7", link.sHyperlink);
            EXPECT_EQ(0, link.nIndexLink);
        }
        ASSERT_FALSE(f.drawer.GetLinkAreas().empty());
        // Equal length means that no part of the name was cut off at a quote or left in its
        // escaped form.
        EXPECT_EQ(name.length(), f.drawer.GetLinkAreas()[0].sTooltipTitle.length());
    }
}

TEST(HtmlLanguage, PlainTextIsWhatAReaderSees)
{
    // A line break gives as many newlines as its =n says, and <br 3> gives one. A cell ends in a
    // tab and a row in a newline, so the last cell of a row leaves "\t\n". Pictures add nothing,
    // whereas <string> is replaced by the text of its resource.
    const struct
    {
        const char* markup;
        const char* plain;
    } cases[] = {
        {"Keep <b>both</b> <font color=#ff0000>copies</font>?", "Keep both copies?"},
        {"one<br>two<br=2>three<br 3>four\nfive", "one\ntwo\n\nthree\nfour\nfive"},
        {"a<t>b\tc<t=2>d", "a\tb\tc\t\td"},
        // Entities in their order: "&amp;lt;" becomes "&lt;", then "<".
        {"a <<b> &lt;i&gt; &amp;lt; &<>amp; <> <unknown x=1>end", "a <b> <i> < &amp;  end"},
        {"<table><tr><td>x</td><td>y</td></tr><tr><td>z</td></tr></table>after", "x\ty\t\nz\t\nafter"},
        {"<a href=\"https://x\">site</a> <bmp idres=312><string idres=5>.", "site Five."},
        {"unclosed <b", "unclosed b"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.markup);
        HtmlFixture f;
        f.resources.strings[5] = "Five";
        EXPECT_EQ(wxString::FromUTF8(c.plain), f.drawer.ToPlainText(wxString::FromUTF8(c.markup)));
    }
    // A typed text comes back as typed, and reads as it is drawn.
    for (const wxString name :
         {"<a href=\"https://x\">x</a>", "&lt;b&gt;", "x\" msg=\"5", "a&amp;b <b>", "&<>"})
    {
        SCOPED_TRACE(name);
        HtmlFixture f;
        const wxString markup = EscapeHtmlText(name);
        EXPECT_EQ(name, f.drawer.ToPlainText(markup));
        // The same escaped markup goes through both paths, so plain text and drawing cannot drift
        // apart unnoticed.
        EXPECT_EQ(name, f.Render(markup).AllText());
    }
}
