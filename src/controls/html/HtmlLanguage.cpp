// The language of the HTML subset: its tables, the style sheet, the value notations and the
// scanner.

#include "controls/html/HtmlDrawer.h"

#include <algorithm>
#include <cstdlib>

using platform::MakeColour;

namespace
{

// Holds the vocabulary of the markup and reads it. For text, PrepareText resolves entities and
// line breaks, SearchNextTag cuts the result into runs and tags, SplitTag parts a tag name from
// its attributes, GetTagIndex turns the name into a number and GetNextParameter walks the
// attributes. For styles, SetCssStyles splits a sheet into m_mapStyles, GetCssStyle finds the
// declarations of a selector and ApplyCssStyle writes them into a tHtmlStyle. Most value readers
// take the present value as a fallback, so input they do not know changes nothing. Colour names
// are answered from a table that FillColorTable must have filled.
bool IsNameStart(wxUniChar c)
{
    const auto v = c.GetValue();
    return v == '.' || (v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

bool IsDigit(wxUniChar c)
{
    return c.GetValue() >= '0' && c.GetValue() <= '9';
}

// The decimal integer at the start of the text (after an optional sign), saturated.
long long LeadingInteger(const wxString& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capping at every digit keeps the product far below the range of long long, however many
    // digits follow. Reading stops at the first other character, so "12pt" gives 12 and "1.5"
    // gives 1.
    for (; i < text.length() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i].GetValue() - '0'), 1000000000LL);
    return negative ? -value : value;
}

// An unsigned integer in C notation (0x hexadecimal, leading 0 octal, else decimal), saturated.
unsigned long long CNumber(const wxString& text)
{
    const std::string digits(text.utf8_str());
    // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would be
    // taken for a new one without this.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 0);
    return errno == ERANGE ? 0xFFFFFFFFULL : value;
}

// The limit of one thousand million fits an int, so the cast cannot overflow.
int Saturate(long long value)
{
    return static_cast<int>(std::clamp(value, -1000000000LL, 1000000000LL));
}

// The index is both the position in the table of ClassicSystemColour and the argument handed to an
// installed source, so the three must agree. Two names may share an index, as "buttonface" and
// "threedface" do.
const struct
{
    const char* name;
    int index;
} kSystemColourNames[] = {
    {"scrollbar", 0},
    {"background", 1},
    {"activecaption", 2},
    {"inactivecaption", 3},
    {"menu", 4},
    {"window", 5},
    {"windowframe", 6},
    {"menutext", 7},
    {"windowtext", 8},
    {"captiontext", 9},
    {"activeborder", 10},
    {"inactiveborder", 11},
    {"appworkspace", 12},
    {"highlight", 13},
    {"highlighttext", 14},
    {"buttonface", 15},
    {"threedface", 15},
    {"buttonshadow", 16},
    {"threedshadow", 16},
    {"graytext", 17},
    {"buttontext", 18},
    {"inactivecaptiontext", 19},
    {"buttonhighlight", 20},
    {"threedhighlight", 20},
    {"threeddarkshadow", 21},
    {"threedlightshadow", 22},
    {"infotext", 23},
    {"infobackground", 24},
};

// The classic defaults, where no toolkit tells better.
Colour ClassicSystemColour(int index)
{
    // The position is the colour index, so entries must not be reordered: index 13, "highlight",
    // is 0, 120, 215.
    static const Colour table[] = {
        MakeColour(200, 200, 200), MakeColour(0, 0, 0),       MakeColour(153, 180, 209),
        MakeColour(191, 205, 219), MakeColour(240, 240, 240), MakeColour(255, 255, 255),
        MakeColour(100, 100, 100), MakeColour(0, 0, 0),       MakeColour(0, 0, 0),
        MakeColour(0, 0, 0),       MakeColour(180, 180, 180), MakeColour(244, 247, 252),
        MakeColour(171, 171, 171), MakeColour(0, 120, 215),   MakeColour(255, 255, 255),
        MakeColour(240, 240, 240), MakeColour(160, 160, 160), MakeColour(109, 109, 109),
        MakeColour(0, 0, 0),       MakeColour(0, 0, 0),       MakeColour(255, 255, 255),
        MakeColour(105, 105, 105), MakeColour(227, 227, 227), MakeColour(0, 0, 0),
        MakeColour(255, 255, 225),
    };
    return index >= 0 && index < int(std::size(table)) ? table[index] : 0;
}

// One source serves the whole program. As a local static it is built on first use and does not
// depend on the order in which other globals are initialised.
std::function<Colour(int)>& SystemColourSource()
{
    static std::function<Colour(int)> source;
    return source;
}

} // namespace

// Colour tables already filled keep their old values, because FillColorTable stores the colours
// and not the source. An empty function brings back the classic colours.
void CPPHtmlDrawer::SetSystemColourSource(std::function<Colour(int)> source)
{
    SystemColourSource() = std::move(source);
}

Colour CPPHtmlDrawer::SystemColour(int index)
{
    if (const auto& source = SystemColourSource())
        return source(index);
    return ClassicSystemColour(index);
}

// Adding a name again replaces its number and style.
void CPPHtmlDrawer::AddTag(const wxString& name, int number, const wxString& styleName)
{
    m_mapTags[name] = {number, styleName};
}

// Tags with the same number are handled alike, such as "b" apart from "strike" but "s" together
// with it. The last argument is the style name that GetTagIndex passes on; an empty one means that
// the tag brings no style of its own.
void CPPHtmlDrawer::FillTagTable()
{
    AddTag("b", 1, "bold");
    AddTag("i", 2, "italic");
    AddTag("em", 2, "italic");
    AddTag("u", 3, "underline");
    AddTag("s", 4, "strikeout");
    AddTag("strike", 4, "strikeout");
    AddTag("font", 5, "font");
    AddTag("hr", 6, "");
    AddTag("br", 7, "");
    AddTag("t", 8, "");
    AddTag("left", 9, "left");
    AddTag("center", 10, "center");
    AddTag("right", 11, "right");
    AddTag("justify", 12, "justify");
    AddTag("baseline", 13, "baseline");
    AddTag("top", 14, "top");
    AddTag("vcenter", 15, "vcenter");
    AddTag("middle", 15, "vcenter");
    AddTag("bottom", 16, "bottom");
    // 17 and 18 must stay equal to kTagBmp and kTagIcon in HtmlImage.cpp; DrawImageTag treats
    // other numbers as a strip of frames.
    AddTag("bmp", 17, "");
    AddTag("icon", 18, "");
    AddTag("ilst", 19, "");
    AddTag("string", 20, "");
    // These share one number and differ only in the style they name, so their look comes entirely
    // from the style.
    for (const char* name :
         {"body", "h1", "h2", "h3", "h4", "h5", "h6", "code", "pre", "big", "small", "sub", "sup"})
        AddTag(name, 21, name);
    AddTag("span", 22, "span");
    AddTag("a", 23, "link");
}

// Returns 0 for an unknown tag, with an empty style name. A leading slash is cut off before the
// lookup, so "/b" gives the number of "b" with closing set; closing is set for unknown tags too.
int CPPHtmlDrawer::GetTagIndex(const wxString& name, wxString& styleName, bool& closing) const
{
    styleName.clear();
    closing = name.StartsWith("/");
    const auto found = m_mapTags.find(closing ? name.Mid(1) : name);
    if (found == m_mapTags.end())
        return 0;
    styleName = found->second.style;
    return found->second.number;
}

// "&lt;" becomes a doubled "<" because the scanner reads that pair as one literal character; a
// single one would open a tag. So "a &lt; b" turns into "a << b" here and is shown as "a < b". A
// ">" outside a tag is plain text and needs no doubling.
void CPPHtmlDrawer::FillEntityTable()
{
    // In the order they are replaced.
    m_mapEntities = {
        {"&amp;", "&"},
        {"&bull;", wxString(wxUniChar(0x2022))},
        {"&copy;", wxString(wxUniChar(0x00A9))},
        {"&euro;", wxString(wxUniChar(0x20AC))},
        {"&gt;", ">"},
        {"&iquest;", wxString(wxUniChar(0x00BF))},
        {"&lt;", "<<"},
        {"&nbsp;", " "},
        {"&para;", wxString(wxUniChar(0x00B6))},
        {"&pound;", wxString(wxUniChar(0x00A3))},
        {"&quot;", "\""},
        {"&reg;", wxString(wxUniChar(0x00AE))},
        {"&trade;", wxString(wxUniChar(0x2122))},
    };
}

void CPPHtmlDrawer::AddColorName(const wxString& name, Colour colour)
{
    m_mapColors[name] = colour;
}

void CPPHtmlDrawer::FillColorTable()
{
    static const std::pair<const char*, Colour> kNamed[] = {
        {"aqua", MakeColour(0, 255, 255)},
        {"black", MakeColour(0, 0, 0)},
        {"blue", MakeColour(0, 0, 255)},
        {"brown", MakeColour(165, 42, 42)},
        {"cyan", MakeColour(0, 255, 255)},
        {"gold", MakeColour(255, 215, 0)},
        {"gray", MakeColour(128, 128, 128)},
        {"green", MakeColour(0, 128, 0)},
        {"magenta", MakeColour(255, 0, 255)},
        {"maroon", MakeColour(128, 0, 0)},
        {"navy", MakeColour(0, 0, 128)},
        {"olive", MakeColour(128, 128, 0)},
        {"orange", MakeColour(255, 165, 0)},
        {"pink", MakeColour(255, 192, 203)},
        {"purple", MakeColour(128, 0, 128)},
        {"red", MakeColour(255, 0, 0)},
        {"silver", MakeColour(192, 192, 192)},
        {"snow", MakeColour(255, 250, 250)},
        {"violet", MakeColour(238, 130, 238)},
        {"white", MakeColour(255, 255, 255)},
        {"yellow", MakeColour(255, 255, 0)},
        {"aliceblue", MakeColour(240, 248, 255)},
        {"antiquewhite", MakeColour(250, 235, 215)},
        {"aquamarine", MakeColour(127, 255, 212)},
        {"azure", MakeColour(240, 255, 255)},
        {"beige", MakeColour(245, 245, 220)},
        {"bisque", MakeColour(255, 228, 196)},
        {"blanchedalmond", MakeColour(255, 235, 205)},
        {"blueviolet", MakeColour(138, 43, 226)},
        {"burlywood", MakeColour(222, 184, 135)},
        {"cadetblue", MakeColour(95, 158, 160)},
        {"chartreuse", MakeColour(127, 255, 0)},
        {"chocolate", MakeColour(210, 105, 30)},
        {"coral", MakeColour(255, 127, 80)},
        {"cornflowerblue", MakeColour(100, 149, 237)},
        {"cornsilk", MakeColour(255, 248, 220)},
        {"crimson", MakeColour(220, 20, 60)},
        {"darkblue", MakeColour(0, 0, 139)},
        {"darkcyan", MakeColour(0, 139, 139)},
        {"darkgoldenrod", MakeColour(184, 134, 11)},
        {"darkgray", MakeColour(169, 169, 169)},
        {"darkgreen", MakeColour(0, 100, 0)},
        {"darkkhaki", MakeColour(189, 183, 107)},
        {"darkmagenta", MakeColour(139, 0, 139)},
        {"darkolivegreen", MakeColour(85, 107, 47)},
        {"darkorange", MakeColour(255, 140, 0)},
        {"darkorchid", MakeColour(153, 50, 204)},
        {"darkred", MakeColour(139, 0, 0)},
        {"darksalmon", MakeColour(233, 150, 122)},
        {"darkseagreen", MakeColour(143, 188, 139)},
        {"darkslateblue", MakeColour(72, 61, 139)},
        {"darkslategray", MakeColour(47, 79, 79)},
        {"darkturquoise", MakeColour(0, 206, 209)},
        {"darkviolet", MakeColour(148, 0, 211)},
        {"deeppink", MakeColour(255, 20, 147)},
        {"deepskyblue", MakeColour(0, 191, 255)},
        {"dimgray", MakeColour(105, 105, 105)},
        {"dodgerblue", MakeColour(30, 144, 255)},
        {"firebrick", MakeColour(178, 34, 34)},
        {"floralwhite", MakeColour(255, 250, 240)},
        {"forestgreen", MakeColour(34, 139, 34)},
        {"fuchsia", MakeColour(255, 0, 255)},
        {"gainsboro", MakeColour(220, 220, 220)},
        {"ghostwhite", MakeColour(248, 248, 255)},
        {"goldenrod", MakeColour(218, 165, 32)},
        {"greenyellow", MakeColour(173, 255, 47)},
        {"honeydew", MakeColour(240, 255, 240)},
        {"hotpink", MakeColour(255, 105, 180)},
        {"indianred", MakeColour(205, 92, 92)},
        {"indigo", MakeColour(75, 0, 130)},
        {"ivory", MakeColour(255, 255, 240)},
        {"khaki", MakeColour(240, 230, 140)},
        {"lavender", MakeColour(230, 230, 250)},
        {"lavenderblush", MakeColour(255, 240, 245)},
        {"lawngreen", MakeColour(124, 252, 0)},
        {"lemonchiffon", MakeColour(255, 250, 205)},
        {"lightblue", MakeColour(173, 216, 230)},
        {"lightcoral", MakeColour(240, 128, 128)},
        {"lightcyan", MakeColour(224, 255, 255)},
        {"lightgoldenrodyellow", MakeColour(250, 250, 210)},
        {"lightgreen", MakeColour(144, 238, 144)},
        {"lightgrey", MakeColour(211, 211, 211)},
        {"lightpink", MakeColour(255, 182, 193)},
        {"lightsalmon", MakeColour(255, 160, 122)},
        {"lightseagreen", MakeColour(32, 178, 170)},
        {"lightskyblue", MakeColour(135, 206, 250)},
        {"lightslategray", MakeColour(119, 136, 153)},
        {"lightsteelblue", MakeColour(176, 196, 222)},
        {"lightyellow", MakeColour(255, 255, 224)},
        {"lime", MakeColour(0, 255, 0)},
        {"limegreen", MakeColour(50, 205, 50)},
        {"linen", MakeColour(250, 240, 230)},
        {"mediumaquamarine", MakeColour(102, 205, 170)},
        {"mediumblue", MakeColour(0, 0, 205)},
        {"mediumorchid", MakeColour(186, 85, 211)},
        {"mediumpurple", MakeColour(147, 112, 219)},
        {"mediumseagreen", MakeColour(60, 179, 113)},
        {"mediumslateblue", MakeColour(123, 104, 238)},
        {"mediumspringgreen", MakeColour(0, 250, 154)},
        {"mediumturquoise", MakeColour(72, 209, 204)},
        {"mediumvioletred", MakeColour(199, 21, 133)},
        {"midnightblue", MakeColour(25, 25, 112)},
        {"mintcream", MakeColour(245, 255, 250)},
        {"mistyrose", MakeColour(255, 228, 225)},
        {"moccasin", MakeColour(255, 228, 181)},
        {"navajowhite", MakeColour(255, 222, 173)},
        {"oldlace", MakeColour(253, 245, 230)},
        {"olivedrab", MakeColour(107, 142, 35)},
        {"orangered", MakeColour(255, 69, 0)},
        {"orchid", MakeColour(218, 112, 214)},
        {"palegoldenrod", MakeColour(238, 232, 170)},
        {"palegreen", MakeColour(152, 251, 152)},
        {"paleturquoise", MakeColour(175, 238, 238)},
        {"palevioletred", MakeColour(219, 112, 147)},
        {"papayawhip", MakeColour(255, 239, 213)},
        {"peachpuff", MakeColour(255, 218, 185)},
        {"peru", MakeColour(205, 133, 63)},
        {"plum", MakeColour(221, 160, 221)},
        {"powderblue", MakeColour(176, 224, 230)},
        {"rosybrown", MakeColour(188, 143, 143)},
        {"royalblue", MakeColour(65, 105, 225)},
        {"saddlebrown", MakeColour(139, 69, 19)},
        {"salmon", MakeColour(250, 128, 114)},
        {"sandybrown", MakeColour(244, 164, 96)},
        {"seagreen", MakeColour(46, 139, 87)},
        {"seashell", MakeColour(255, 245, 238)},
        {"sienna", MakeColour(160, 82, 45)},
        {"skyblue", MakeColour(135, 206, 235)},
        {"slateblue", MakeColour(106, 90, 205)},
        {"slategray", MakeColour(112, 128, 144)},
        {"springgreen", MakeColour(0, 255, 127)},
        {"steelblue", MakeColour(70, 130, 180)},
        {"tan", MakeColour(210, 180, 140)},
        {"teal", MakeColour(0, 128, 128)},
        {"thistle", MakeColour(216, 191, 216)},
        {"tomato", MakeColour(255, 99, 71)},
        {"turquoise", MakeColour(64, 224, 208)},
        {"wheat", MakeColour(245, 222, 179)},
        {"whitesmoke", MakeColour(245, 245, 245)},
        {"yellowgreen", MakeColour(154, 205, 50)},
    };
    for (const auto& [name, colour] : kNamed)
        AddColorName(name, colour);
    // The system colours are copied as they are now; a later change shows up only when the table
    // is filled again.
    for (const auto& entry : kSystemColourNames)
        AddColorName(entry.name, SystemColour(entry.index));
}

// A disabled drawer answers every name, known or not, with the disabled colour.
Colour CPPHtmlDrawer::GetColorByName(const wxString& name, Colour fallback) const
{
    if (!m_bIsEnable)
        return m_crDisabled;
    const auto found = m_mapColors.find(name);
    return found == m_mapColors.end() ? fallback : found->second;
}

// Joins the built-in rules into one text and sends it through SetCssStyles, so they obey the same
// syntax as any other sheet and replace the one loaded before.
void CPPHtmlDrawer::SetDefaultCssStyles()
{
    static const char* const kRules[] = {
        "body {font-size: 10pt; color:black; font-family:Verdana}",
        "p {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}",
        "h1 {font-size: 14pt; color:black; font-family:Verdana; font-weight:bold}",
        "h2 {font-size: 13pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
        "h3 {font-size: 12pt; color:#ff9900; font-family:Arial; font-weight:bold}",
        "h4 {font-size: 10pt; color:black; font-family:Verdana; font-weight:bold}",
        "h5 {font-size: 9pt; color:#ff9900; font-family:Verdana; font-weight:bold}",
        "h6 {font-size: 65%; color:#626262; font-family:Verdana; font-weight:normal}",
        "pre {font-size: 9pt; font-family:\"Courier\"; background-color:#fbedbb}",
        "code {color:#990000; font-family:Arial}",
        "a:link {text-decoration:none; color:blue}",
        "a:hover {text-decoration:underline; color:blue}",
        "sub {font-size:65%; vertical-align:bottom}",
        "sup {font-size:65%; vertical-align:top}",
        "big {font-size:125%}",
        "small {font-size:75%}",
        ".cpp-comment {color:green; font-style:italic}",
    };
    wxString text;
    for (const char* rule : kRules)
        text << rule << "\r\n";
    SetCssStyles(text);
}

// Replaces the whole sheet. Parsing stops quietly at the first rule without a complete pair of
// braces, and the rules before it stay in force.
void CPPHtmlDrawer::SetCssStyles(const wxString& text)
{
    m_mapStyles.clear();
    m_strCssText = text;
    size_t pos = 0;
    const size_t length = text.length();
    for (;;)
    {
        while (pos < length && !IsNameStart(text[pos]))
            ++pos;
        if (pos >= length)
            return;
        // The selector ends at the first space or brace: "a:link {color:blue}" is stored under
        // "a:link". Anything between that space and the brace is skipped.
        const size_t selectorEnd = text.find_first_of(" {", pos);
        if (selectorEnd == wxString::npos)
            return;
        const wxString selector = text.Mid(pos, selectorEnd - pos);
        const size_t open = text.find('{', selectorEnd);
        if (open == wxString::npos)
            return;
        const size_t close = text.find('}', open + 1);
        if (close == wxString::npos)
            return;
        // An empty block is not stored, so GetCssStyle reports no style for it unless another rule
        // has the same selector. A repeated selector replaces the earlier declarations as a whole;
        // they are not merged.
        if (close > open + 1)
            SetCssStyle(selector, text.Mid(open + 1, close - open - 1));
        pos = close + 1;
    }
}

// Returns null when the selector has no rule. The pointer leads into m_mapStyles, so it must not
// be kept across SetCssStyles, which clears the map.
const wxString* CPPHtmlDrawer::GetCssStyle(const wxString& selector) const
{
    const auto found = m_mapStyles.find(selector.Lower());
    return found == m_mapStyles.end() ? nullptr : &found->second;
}

// Selectors are stored in lower case, matching the lookup in GetCssStyle.
void CPPHtmlDrawer::SetCssStyle(const wxString& selector, const wxString& declarations)
{
    m_mapStyles[selector.Lower()] = declarations;
}

// Numeric and "#" colours do not go through GetColorByName, so the disabled state has to be
// checked here as well.
Colour CPPHtmlDrawer::TextColour(const wxString& value, Colour fallback) const
{
    return m_bIsEnable ? GetStyleColor(value, fallback) : m_crDisabled;
}

// Applies the declarations from left to right on top of what the style already holds, so a later
// one wins and a relative size builds on an earlier one. Properties that are not listed below are
// read and ignored.
void CPPHtmlDrawer::ApplyCssStyle(const wxString& declarations, tHtmlStyle& style)
{
    // Lower case makes property names and keywords match in any spelling; font names are lowered
    // with them.
    const wxString text = declarations.Lower();
    const size_t length = text.length();
    size_t pos = 0;
    for (;;)
    {
        while (pos < length && !IsNameStart(text[pos]))
            ++pos;
        if (pos >= length)
            return;
        const size_t nameEnd = std::min(text.find_first_of(" :", pos), length);
        const wxString property = text.Mid(pos, nameEnd - pos);
        pos = nameEnd;
        while (pos < length && text[pos] == ' ')
            ++pos;
        // A property without a colon keeps this empty value. Each branch then decides what it
        // means: "font-style" goes back to normal, while "font-family" and "font-size" keep what
        // they have.
        wxString value;
        if (pos < length && text[pos] == ':')
        {
            ++pos;
            while (pos < length && (text[pos] == ' ' || text[pos] == ';'))
                ++pos;
            // Quotes allow a semicolon inside the value. Of a list such as "courier new", arial
            // only the quoted name is used: the scan goes on behind the quote, reads arial as a
            // property name and ignores it. A quote that is not closed ends the parsing with an
            // empty value.
            if (pos < length && text[pos] == '"')
            {
                const size_t close = text.find('"', pos + 1);
                if (close == wxString::npos)
                    pos = length;
                else
                {
                    value = text.Mid(pos + 1, close - pos - 1);
                    pos = close + 1;
                }
            }
            else
            {
                const size_t end = std::min(text.find(';', pos), length);
                value = text.Mid(pos, end - pos);
                pos = end;
            }
        }

        if (property == wxS("font-size"))
            style.nSize = GetStyleSize(value, style.nSize, true);
        else if (property == wxS("font-family"))
        {
            if (!value.empty())
                style.strFace = value;
        }
        else if (property == wxS("font-style"))
        {
            if (value.empty() || value == wxS("normal"))
                style.nItalic = 0;
            else if (value == wxS("italic") || value == wxS("oblique"))
                style.nItalic = 1;
        }
        else if (property == wxS("font-weight"))
            style.nWeight = GetStyleFontWeight(value);
        else if (property == wxS("text-align"))
            style.nHorzAlign = GetStyleHAlign(value, style.nHorzAlign);
        else if (property == wxS("text-transform"))
        {
            if (value.empty() || value == wxS("none"))
                style.nTextTransform = 0;
            else if (value == wxS("uppercase"))
                style.nTextTransform = 1;
            else if (value == wxS("lowercase"))
                style.nTextTransform = 2;
            else if (value == wxS("capitalize"))
                style.nTextTransform = 3;
        }
        else if (property == wxS("color"))
            style.crText = TextColour(value, style.crText);
        else if (property == wxS("background-color"))
        {
            // Mode 1 draws no background. A disabled drawer uses it too, so a coloured background
            // does not end up behind the disabled text colour.
            if (!m_bIsEnable || value.empty() || value == wxS("transparent"))
                style.nBkMode = 1;
            else
            {
                style.nBkMode = 2;
                style.crBkgnd = GetStyleColor(value, style.crBkgnd);
            }
        }
        else if (property == wxS("text-decoration"))
            GetStyleTextDecoration(value, style);
        else if (property == wxS("vertical-align"))
            style.nVertAlign = GetStyleVAlign(value, style.nVertAlign);
        else if (property == wxS("border-color"))
            style.crBorderLight = style.crBorderDark = TextColour(value, style.crBorderLight);
        else if (property == wxS("border-width") || property == wxS("size"))
        {
            // The keywords are relative to the present width: from 4, "thin" gives 3 and "thick"
            // gives (500 + 50) / 100 = 5, while "medium" keeps it.
            int width = style.nBorderWidth;
            if (value == wxS("thin"))
                width = width * 75 / 100;
            else if (value == wxS("thick"))
                width = (width * 125 + 50) / 100;
            else if (value != wxS("medium"))
                width = GetStyleSize(value, width, false);
            style.SetBorderWidth(width);
        }
        else if (property == wxS("border-style"))
            style.SetBorderStyle(GetStyleBorderStyle(value, style.nBorderStyle));
        else if (property == wxS("margin"))
            style.nMargin = GetStyleSize(value, style.nMargin, false);
        else if (property == wxS("padding"))
            style.nPadding = GetStyleSize(value, style.nPadding, false);
    }
}

// Accepts "#rrggbb", a number in C notation or a name. An empty or malformed value gives the
// fallback, and so does an unknown name while the drawer is enabled.
Colour CPPHtmlDrawer::GetStyleColor(const wxString& value, Colour fallback) const
{
    if (value.empty())
        return fallback;
    if (value[0] == '#')
    {
        // Exactly six digits are needed; the short form "#f90" gives the fallback.
        if (value.length() != 7)
            return fallback;
        unsigned components[3];
        for (int k = 0; k < 3; ++k)
        {
            unsigned v = 0;
            for (int d = 0; d < 2; ++d)
            {
                // Component k has its digits at 1 + 2k and 2 + 2k, so "#ff9900" is read as ff, 99
                // and 00, which makes 255, 153, 0.
                const wxUniChar c = value[1 + 2 * k + d];
                const int digit =
                    wxIsxdigit(c) ? (IsDigit(c) ? c.GetValue() - '0' : (wxTolower(c) - 'a' + 10)) : -1;
                if (digit < 0)
                    return fallback;
                v = v * 16 + digit;
            }
            components[k] = v;
        }
        return MakeColour(components[0], components[1], components[2]);
    }
    // The number is taken as a finished Colour value, cut to 24 bits, and not as red, green and
    // blue in the order of the "#" form.
    if (IsDigit(value[0]))
        return static_cast<Colour>(CNumber(value) & 0xFFFFFF);
    return GetColorByName(value, fallback);
}

// Converts a size into pixels, with the fallback in a second role as the base for percentages.
// Fractions are not read: "1.5em" counts as 1em. The result is kept within the limits of Saturate.
int CPPHtmlDrawer::GetStyleSize(const wxString& value, int fallback, bool fontSize)
{
    if (value.empty())
        return fallback;
    if (value.EndsWith("%"))
    {
        const long long percent = LeadingInteger(value);
        // Rounds halves away from zero: 65 percent of 10 is (1300 + 100) / 200 = 7, and -65
        // percent gives -7.
        return Saturate((static_cast<long long>(fallback) * percent * 2 + (percent >= 0 ? 100 : -100)) / 200);
    }
    wxString text = value;
    // For sizes other than percentages the sign is dropped: "-3px" gives 3.
    if (text[0] == '+' || text[0] == '-')
        text.Remove(0, 1);
    const long long n = LeadingInteger(text);
    // The last two characters are taken for the unit. For a bare "12" they are the digits, which
    // match no unit, so it ends up with the plain numbers below.
    const wxString unit = text.length() >= 2 ? text.Right(2) : wxString();
    const long long dpi = m_nLogPixelsY;
    if (unit == wxS("px"))
        return Saturate(n);
    // Without a canvas nothing can be measured, so the font size of the default style stands in,
    // halved for "ex".
    if (unit == wxS("ex"))
        return Saturate(n * (m_pCanvas ? static_cast<long long>(Extent("x").height) : m_defStyle.nSize / 2));
    if (unit == wxS("em"))
        return Saturate(n * (m_pCanvas ? std::lround(m_tm.height) : m_defStyle.nSize));
    if (unit == wxS("in"))
        return Saturate(n * dpi);
    // The physical units go through the dots per inch and drop the fraction. At 96 dpi, 1cm is 96
    // / 2.54 = 37, 12pt is 16 and 1pc is 16.
    if (unit == wxS("cm"))
        return Saturate(static_cast<long long>(n * dpi / 2.54));
    if (unit == wxS("mm"))
        return Saturate(static_cast<long long>(n * dpi / 25.4));
    if (unit == wxS("pt"))
        return Saturate(n * dpi / 72);
    if (unit == wxS("pc"))
        return Saturate(n * dpi / 6);
    // A plain number is read again in C notation, so "0x10" gives 16.
    const unsigned long long number = CNumber(text);
    // For fonts a bare 1 to 7 is a step of the HTML size scale: "3" gives 12, whereas "3px" gives
    // 3 and "8" gives 8. Other properties, such as a margin, take such numbers literally.
    if (fontSize && number >= 1 && number <= 7)
    {
        static const int kHtmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
        return kHtmlSizes[number - 1];
    }
    return Saturate(static_cast<long long>(std::min(number, 1000000000ULL)));
}

// There is no fallback here: a word that is not listed has no leading digits and gives 0.
int CPPHtmlDrawer::GetStyleFontWeight(const wxString& value)
{
    if (value.empty() || value == wxS("normal"))
        return 400;
    if (value == wxS("bold"))
        return 700;
    if (value == wxS("bolder"))
        return 900;
    if (value == wxS("lighter"))
        return 100;
    return Saturate(LeadingInteger(value));
}

namespace
{

struct tKeyword
{
    const char* word;
    int value;
};

// An empty value is the first keyword's; an unknown one leaves the fallback.
template <std::size_t N> int KeywordValue(const wxString& value, const tKeyword (&words)[N], int fallback)
{
    if (value.empty())
        return words[0].value;
    for (const tKeyword& k : words)
        if (value == k.word)
            return k.value;
    return fallback;
}

} // namespace

int CPPHtmlDrawer::GetStyleHAlign(const wxString& value, int fallback)
{
    // Order matters in the first place only: "left" is what an empty value means.
    static const tKeyword kWords[] = {{"left", 0}, {"center", 1}, {"right", 2}};
    return KeywordValue(value, kWords, fallback);
}

int CPPHtmlDrawer::GetStyleVAlign(const wxString& value, int fallback)
{
    // "baseline" stands first to be the meaning of an empty value, although its number is 3.
    static const tKeyword kWords[] = {
        {"baseline", 3}, {"middle", 1}, {"vcenter", 1}, {"top", 0}, {"bottom", 2}};
    return KeywordValue(value, kWords, fallback);
}

int CPPHtmlDrawer::GetStyleBorderStyle(const wxString& value, int fallback)
{
    static const tKeyword kWords[] = {{"none", 0}, {"solid", 1}, {"dashed", 2}, {"dotted", 3}, {"double", 6}};
    return KeywordValue(value, kWords, fallback);
}

int CPPHtmlDrawer::GetStyleBkEffect(const wxString& value, int fallback, CPPHtmlDrawer& drawer)
{
    // The position in the list is the number of the effect, so new words belong at the end:
    // "solid" is 0 and "vgradient" is 2.
    static const char* const kWords[] = {"solid",      "hgradient",  "vgradient",  "hcgradient",
                                         "vcgradient", "3hgradient", "3vgradient", "noise",
                                         "diagshade",  "hshade",     "vshade",     "hbump",
                                         "vbump",      "softbump",   "hardbump",   "metal"};
    if (value == wxS("transparent"))
        return -1;
    for (int k = 0; k < int(std::size(kWords)); ++k)
        if (value == kWords[k])
            return k;
    // Other values are read as a number, so "4" selects the same effect as "vcgradient"; an empty
    // value keeps the fallback.
    return drawer.GetStyleSize(value, fallback, false);
}

void CPPHtmlDrawer::GetStyleTextDecoration(const wxString& value, tHtmlStyle& style)
{
    // An empty value counts as "none", which clears the three flags.
    const wxString text = value.empty() ? wxString("none") : value;
    size_t pos = 0;
    while (pos < text.length())
    {
        while (pos < text.length() && !IsNameStart(text[pos]))
            ++pos;
        if (pos >= text.length())
            break;
        const size_t end = std::min(text.find_first_of(" ,", pos), text.length());
        const wxString word = text.Mid(pos, end - pos);
        pos = end;
        // Words take effect in their order and add to what the style already has: "underline
        // line-through" sets both flags, and "none underline" leaves just the underline.
        if (word == wxS("none"))
            style.nUnderline = style.nStrikeOut = style.nOverline = 0;
        else if (word == wxS("underline"))
            style.nUnderline = 1;
        else if (word == wxS("line-through"))
            style.nStrikeOut = 1;
        else if (word == wxS("overline"))
            style.nOverline = 1;
    }
}

// Prepares raw text for the scanner and must run before SearchNextTag, which knows neither
// entities nor line breaks.
wxString CPPHtmlDrawer::PrepareText(const wxString& text) const
{
    wxString prepared = text;
    for (const auto& [entity, replacement] : m_mapEntities)
        if (prepared.find(entity) != wxString::npos)
            prepared.Replace(entity, replacement);
    // Carriage returns go first, so "\r\n" ends up as one line break and not two.
    prepared.Replace("\r", "");
    if (m_bIsMultiline)
    {
        // Breaks and tabs become tags, so that the layout handles them like those written in the
        // markup. A single-line drawer drops them without putting a space in their place.
        prepared.Replace("\n", "<br>");
        prepared.Replace("\t", "<t>");
    }
    else
    {
        prepared.Replace("\n", "");
        prepared.Replace("\t", "");
    }
    return prepared;
}

// Returns the plain text up to the next tag and leaves pos behind that tag. For "a << b<br>c" it
// returns "a < b" with tag "br" and pos at "c". Two adjacent tags give an empty run, so the caller
// has to look at found and pos, not at the text, to know whether the end is reached.
wxString CPPHtmlDrawer::SearchNextTag(const wxString& text, size_t& pos, wxString& tag, bool& found)
{
    wxString run;
    tag.clear();
    found = false;
    const size_t length = text.length();
    while (pos < length)
    {
        const size_t open = text.find('<', pos);
        if (open == wxString::npos)
        {
            run += text.Mid(pos);
            pos = length;
            break;
        }
        run += text.Mid(pos, open - pos);
        // A doubled "<", or one at the very end, is a literal character; the scan goes on behind
        // it and the run keeps growing.
        if (open + 1 >= length || text[open + 1] == '<')
        {
            run += '<';
            pos = std::min(length, open + 2);
            continue;
        }
        const size_t close = text.find('>', open + 1);
        // A "<" that is not closed is dropped and the text behind it stays: "a <b" gives "a b".
        if (close == wxString::npos)
        {
            pos = open + 1;
            continue;
        }
        tag = text.Mid(open + 1, close - open - 1);
        pos = close + 1;
        found = true;
        break;
    }
    return run;
}

// Shortens tag to its name and returns the rest: "font color=red" becomes "font" and "color=red".
// An equals sign also ends the name and stays in the rest, where GetNextParameter skips it.
wxString CPPHtmlDrawer::SplitTag(wxString& tag)
{
    const size_t end = tag.find_first_of(" =");
    if (end == wxString::npos)
        return {};
    wxString attributes = tag.Mid(end);
    tag.Truncate(end);
    attributes.Trim(false);
    return attributes;
}

// Reads one attribute and moves pos behind it. An empty name marks the end; an empty value does
// not, as an attribute may stand without one. For "size=3 color='dark red'" successive calls give
// size with 3, color with dark red, then an empty name.
wxString CPPHtmlDrawer::GetNextParameter(const wxString& attributes, size_t& pos, wxString& name)
{
    name.clear();
    const size_t length = attributes.length();
    while (pos < length && !IsNameStart(attributes[pos]))
        ++pos;
    if (pos >= length)
        return {};
    const size_t nameEnd = std::min(attributes.find_first_of(" =", pos), length);
    name = attributes.Mid(pos, nameEnd - pos);
    pos = nameEnd;
    while (pos < length && attributes[pos] == ' ')
        ++pos;
    // Without an equals sign the name stands alone. pos already points at the next attribute,
    // which the next call will read.
    if (pos >= length || attributes[pos] != '=')
        return {};
    while (pos < length && (attributes[pos] == ' ' || attributes[pos] == '='))
        ++pos;
    if (pos >= length)
        return {};
    const wxUniChar quote = attributes[pos];
    if (quote == '"' || quote == '\'')
    {
        // Only the same kind of quote closes the value, so the other kind may appear inside it. If
        // the quote is not closed, the rest of the text is the value.
        const size_t close = attributes.find(quote, pos + 1);
        const size_t end = close == wxString::npos ? length : close;
        const wxString value = attributes.Mid(pos + 1, end - pos - 1);
        pos = std::min(length, end + 1);
        return value;
    }
    const size_t end = std::min(attributes.find(' ', pos), length);
    const wxString value = attributes.Mid(pos, end - pos);
    pos = end;
    return value;
}

// Moves pos to the "<" of the next tag that starts with the name, or to the end of the text if
// there is none. Only the beginning is compared, so "b" also stops at "<br>".
bool CPPHtmlDrawer::SearchTag(const wxString& text, size_t& pos, const wxString& name)
{
    const wxString pattern = "<" + name;
    size_t at = pos;
    for (;;)
    {
        at = text.find(pattern, at);
        if (at == wxString::npos)
        {
            pos = text.length();
            return false;
        }
        // The second "<" of a doubled pair belongs to a literal character, as in SearchNextTag, so
        // "<<b" is text and the search goes on one character further.
        if (at > 0 && text[at - 1] == '<')
        {
            ++at;
            continue;
        }
        pos = at;
        return true;
    }
}
