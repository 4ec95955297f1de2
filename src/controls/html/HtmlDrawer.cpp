/*
 * Turns prepared markup into measured line records and then into pixels, and answers which link
 * lies under the mouse. PrepareOutput runs DrawHtml once with m_bIsMeasuring set, which fills
 * m_arrHtmlLine with each line's width, height, descent and alignment. DrawPrepared runs the same
 * walk again and reads those records back by line number, so it relies on an earlier PrepareOutput
 * and on both passes breaking lines alike. The current style drives the selected font, whose key
 * also indexes the cached measurements. Link areas are collected during a pass and serve the hover
 * and cursor queries afterwards.
 */
#include "controls/html/HtmlDrawer.h"

#include <algorithm>
#include <cmath>
#include <string>

using platform::SizeD;

namespace
{

constexpr char kBlank = ' ';

} // namespace

// The disabled and button face colours are read once here, so a system colour that changes later
// reaches an existing drawer only through its setters. The resource folder is shared, not owned.
CPPHtmlDrawer::CPPHtmlDrawer()
{
    FillTagTable();
    FillEntityTable();
    FillColorTable();
    SetDefaultCssStyles();
    m_crDisabled = SystemColour(16);
    m_crButtonFace = SystemColour(15);
    // Percent to a grey level, rounded by the 50: a darkness of 50 gives (12750 + 50) / 100 = 128,
    // the 0x808080 the member starts with.
    const int shade = (255 * m_nShadowDarkness + 50) / 100;
    m_crShadow = platform::MakeColour(shade, shade, shade);
    m_pResources = &CResourceFolder::Default();
}

CPPHtmlDrawer::~CPPHtmlDrawer() = default;

// Returns a position in m_arrLinks, not a link's nIndexLink; where areas overlap, the one stored
// first wins. The areas are those of the latest pass, in that pass's coordinates.
int CPPHtmlDrawer::FindLinkArea(int x, int y) const
{
    for (size_t i = 0; i < m_arrLinks.size(); ++i)
        if (m_arrLinks[i].Contains(x, y))
            return static_cast<int>(i);
    return -1;
}

// The hover state changes, and the owner is notified, only when the link index differs from the
// remembered one, so moving between two areas of the same link stays silent. The value -2 stands
// for no link.
bool CPPHtmlDrawer::OnSetCursor(int x, int y, eCursor& cursor)
{
    cursor = eCursor::Unchanged;
    const int index = FindLinkArea(x, y);
    if (index < 0)
    {
        if (m_nHoverIndexLink != -2)
        {
            m_nHoverIndexLink = -2;
            m_strTooltipDescr.clear();
            m_strTooltipTitle.clear();
            m_nTooltipIcon = 0;
            if (m_hoverNotify)
                m_hoverNotify(-2);
        }
        return false;
    }
    const tHyperLink& link = m_arrLinks[index];
    if (link.nIndexLink != m_nHoverIndexLink)
    {
        m_nHoverIndexLink = link.nIndexLink;
        // The tooltip is copied before the notification, so a handler that asks for it gets the
        // new link's texts. The copy also outlives m_arrLinks, which each pass rebuilds.
        m_strTooltipDescr = link.sTooltipDescr;
        m_strTooltipTitle = link.sTooltipTitle;
        m_nTooltipIcon = link.nTooltipIcon;
        if (m_hoverNotify)
            m_hoverNotify(m_nHoverIndexLink);
    }
    // A link without a target still gets its hover notice and tooltip, but leaves the cursor
    // alone. The target "-1" claims the cursor and shows the plain arrow.
    if (link.sHyperlink.empty())
        return false;
    cursor = link.sHyperlink == wxS("-1") ? eCursor::Arrow : eCursor::Hand;
    return true;
}

bool CPPHtmlDrawer::IsAllowedUrl(const wxString& target)
{
    const wxString lower = target.Lower();
    return lower.StartsWith("http://") || lower.StartsWith("https://") || lower.StartsWith("mailto:");
}

bool CPPHtmlDrawer::IsCommandNumber(const wxString& target)
{
    // A lone "-" or an empty target fails here because no digit is left. Eleven characters are
    // enough for the longest int, "-2147483648".
    size_t i = target.StartsWith("-") ? 1 : 0;
    if (i >= target.length() || target.length() > 11)
        return false;
    for (; i < target.length(); ++i)
        if (target[i].GetValue() < '0' || target[i].GetValue() > '9')
            return false;
    // The digit count alone does not settle the range: "2147483648" has ten digits but is one
    // above INT32_MAX, so it is parsed in a wider type and compared.
    long long value = 0;
    return target.ToLongLong(&value) && value >= INT32_MIN && value <= INT32_MAX;
}

// False means either that the scheme was refused or no opener is set, or that the opener itself
// reported failure.
bool CPPHtmlDrawer::OpenLink(const wxString& target) const
{
    if (!IsAllowedUrl(target) || !m_urlOpener)
        return false;
    return m_urlOpener(target);
}

void CPPHtmlDrawer::SetDefaultStyle(tHtmlStyle& style) const
{
    style = tHtmlStyle();
}

// Measures with the font last chosen by SelectFont, whose key is part of the cache key. A style
// change that skips SelectFont would therefore return sizes of the previous font.
SizeD CPPHtmlDrawer::Extent(const wxString& text)
{
    if (text.empty() || !m_pCanvas)
        return {0, 0};
    // Both passes measure the same pieces: each is measured once per preparation.
    const wxString key = m_strFontKey + '\t' + text;
    const auto found = m_extents.find(key);
    if (found != m_extents.end())
        return found->second;
    const SizeD size = m_pCanvas->GetTextExtent(text);
    // Rounded up so that a piece never gets less room than it needs. The small subtraction keeps
    // floating-point noise from costing a pixel: 12.0000001 becomes 12, not 13.
    const SizeD rounded{std::ceil(size.width - 1e-6), std::ceil(size.height - 1e-6)};
    if (m_extents.size() > 20000)
        m_extents.clear();
    m_extents[key] = rounded;
    return rounded;
}

// Adds up single-character widths cached per font, so long texts need few canvas measurements. The
// sum stops just after passing limit, so a result above limit means only "too wide".
double CPPHtmlDrawer::ApproxWidth(const wxString& text, size_t count, double limit)
{
    auto& widths = m_charWidths[m_strFontKey];
    double width = 0;
    count = std::min(count, text.length());
    for (size_t i = 0; i < count; ++i)
    {
        const wxUniChar c = text[i];
        auto found = widths.find(c.GetValue());
        if (found == widths.end())
            found = widths.emplace(c.GetValue(), m_pCanvas ? m_pCanvas->GetTextExtent(wxString(c)).width : 0)
                        .first;
        width += found->second;
        if (width > limit)
            break;
    }
    return width;
}

// Brings canvas, metrics and cache key in line with m_defStyle; it needs m_pCanvas to be set.
void CPPHtmlDrawer::SelectFont()
{
    m_font.face = m_defStyle.strFace.Left(31);
    // The sign of the size is dropped, so -16 and 16 select the same font, and 0 becomes 1 pixel.
    m_font.pixelHeight = std::clamp(std::abs(m_defStyle.nSize), 1, kMaxFontSize);
    m_font.weight = std::clamp(m_defStyle.nWeight, 100, 900);
    m_font.bold = m_font.weight >= 600;
    m_font.italic = m_defStyle.nItalic != 0;
    m_font.underline = m_defStyle.nUnderline != 0;
    m_font.strikeOut = m_defStyle.nStrikeOut != 0;
    m_pCanvas->SetFont(m_font);
    m_pCanvas->SetTextColour(m_defStyle.crText);
    // Metrics cost a measurement: kept per font for the canvas they were read on.
    if (m_pMetricsCanvas != m_pCanvas)
    {
        m_metrics.clear();
        m_extents.clear();
        m_charWidths.clear();
        m_pMetricsCanvas = m_pCanvas;
    }
    // Built without a format: a text selects its fonts again at every piece.
    wxString key = m_font.face;
    key += L'|';
    key += std::to_wstring(m_font.pixelHeight);
    key += L'|';
    key += std::to_wstring(m_font.weight);
    key += m_font.italic ? L"|i" : L"|n";
    // Underline, strike-out and colour are not in the key, so texts that differ only in these
    // share their measurements.
    m_strFontKey = key;
    const auto found = m_metrics.find(key);
    if (found != m_metrics.end())
    {
        m_tm = found->second;
        return;
    }
    m_tm = m_pCanvas->GetFontMetrics();
    // Ascent and height are rounded and the descent is taken as their difference, so the two parts
    // always add up to the height: 12.4 and 15.6 become 12 and 16, with a descent of 4.
    m_tm.ascent = std::round(m_tm.ascent);
    m_tm.height = std::max(1.0, std::round(m_tm.height));
    m_tm.descent = m_tm.height - m_tm.ascent;
    if (m_metrics.size() > 256)
        m_metrics.clear();
    m_metrics[key] = m_tm;
}

void CPPHtmlDrawer::UpdateContext()
{
    SelectFont();
}

// The measuring pass, laid out from (0, 0) with the maximum width as right edge. It keeps the
// prepared text and the line records for DrawPrepared. Empty text returns early with size 0 by 0.
void CPPHtmlDrawer::PrepareOutput(Canvas& canvas, const wxString& text, SizeD& size)
{
    m_strErrorLog.clear();
    m_pCanvas = &canvas;
    m_csHtmlText = PrepareText(text);
    // Extents last for one preparation, while metrics and character widths stay for as long as the
    // canvas is the same.
    m_extents.clear();
    size = {0, 0};
    if (m_csHtmlText.empty())
        return;
    m_bIsMeasuring = true;
    m_arrTables.clear();
    DrawHtml(size, 0, 0, m_nMaxWidth, 0);
    m_bIsMeasuring = false;
    // Nothing visible: measured 1 by 1, and drawn as nothing.
    if (size.width == 0 && size.height == 0)
        m_csHtmlText.clear();
    // A maximum width of 0 leaves the width uncapped. Otherwise 120 measured against a maximum of
    // 100 gives 101, the extra pixel being added after the cap.
    size.width = (m_nMaxWidth == 0 ? size.width : std::min<double>(size.width, m_nMaxWidth)) + 1;
    size.height += 1;
}

void CPPHtmlDrawer::DrawPrepared(Canvas& canvas, int left, int top, int right, int bottom)
{
    if (m_csHtmlText.empty())
        return;
    m_pCanvas = &canvas;
    m_bIsMeasuring = false;
    SizeD size;
    DrawHtml(size, left, top, right, bottom);
}

// One complete pass, measuring or drawing. All pass state is reset first, so nothing left open by
// the previous text, such as an unclosed style or link, leaks into this one.
void CPPHtmlDrawer::DrawHtml(SizeD& size, int left, int top, int right, int bottom)
{
    // Link areas are taken where the text is drawn: every pass makes them anew, or each repaint
    // would add the same areas again.
    m_arrLinks.clear();
    if (m_bIsMeasuring)
    {
        // Cleared only when measuring, because the drawing pass reads these records.
        m_arrHtmlLine.clear();
        m_arrAni.clear();
    }
    // Both passes count lines from 0, which is what pairs a drawn line with its measured record.
    m_nNumCurrLine = 0;
    m_nCurTable = -1;
    m_nCurrentIndexLink = -1;
    m_nCurIndexAni = -1;
    m_nTableDepth = 0;
    m_arrStack.clear();
    SetDefaultStyle(m_defStyle);
    if (const wxString* body = GetCssStyle("body"))
        ApplyCssStyle(*body, m_defStyle);
    // SelectFont changes the canvas at each style, so the caller's font and text colour are kept
    // here and put back at the end.
    const platform::CanvasFont savedFont = m_pCanvas->GetFont();
    const Colour savedText = m_pCanvas->GetTextColour();
    SelectFont();
    size = {0, 0};
    DrawParts(size, m_csHtmlText, left, top, right, bottom);
    m_pCanvas->SetFont(savedFont);
    m_pCanvas->SetTextColour(savedText);
    m_arrStack.clear();
}

// Returns the position of the matching closing tag's "<", or the text length. Nested tables raise
// the depth, so for a table inside a table the first closing tag only brings it from 2 back to 1.
size_t CPPHtmlDrawer::FindTableEnd(const wxString& text, size_t start)
{
    // start: the opening table tag. A missing closing tag runs the table to the end of the text.
    int depth = 1;
    size_t pos = start + 1;
    const size_t length = text.length();
    while (pos < length)
    {
        const size_t at = text.find('<', pos);
        if (at == wxString::npos)
            break;
        // The second "<" of a doubled one does not open a tag, so a table name after it must not
        // change the depth.
        if (at > 0 && text[at - 1] == '<')
        {
            pos = at + 1;
            continue;
        }
        if (text.compare(at + 1, 6, "/table") == 0)
        {
            if (--depth == 0)
                return at;
        }
        else if (text.compare(at + 1, 5, "table") == 0)
            ++depth;
        pos = at + 1;
    }
    return length;
}

void CPPHtmlDrawer::DrawParts(SizeD& size, const wxString& text, int left, int top, int right, int bottom)
{
    size_t pos = 0;
    const size_t length = text.length();
    while (pos < length)
    {
        size_t tablePos = pos;
        const bool hasTable = SearchTag(text, tablePos, "table");
        SizeD part{0, 0};
        if (tablePos > pos)
        {
            DrawHtmlText(part, text.Mid(pos, tablePos - pos), left, top, right, bottom);
            size.width = std::max(size.width, part.width);
            size.height += part.height;
            // Only drawing moves the top down; while measuring, the parts' heights are just added
            // up in size.
            if (!m_bIsMeasuring)
                top += static_cast<int>(part.height);
        }
        if (!hasTable)
            break;
        const size_t end = FindTableEnd(text, tablePos);
        part = {0, 0};
        DrawHtmlTable(part, text.Mid(tablePos, end - tablePos), left, top, right, bottom);
        size.width = std::max(size.width, part.width);
        size.height += part.height;
        if (!m_bIsMeasuring)
            top += static_cast<int>(part.height);
        // The scan resumes at the closing tag itself, which the next text part then receives. The
        // end lies at least one character past tablePos, so the loop advances every time.
        pos = end;
    }
}

// The working copy of the line, not its entry in m_arrHtmlLine; changes reach the record only when
// NewLine stores it while measuring.
tHtmlLine& CPPHtmlDrawer::CurrentLine()
{
    return m_hline;
}

// Starts a line and returns its first x. Measuring pushes an empty record that NewLine fills in
// later; drawing loads the record and can now align it, since the line's full width is known.
int CPPHtmlDrawer::InitNewLine(int x)
{
    if (m_bIsMeasuring)
    {
        m_hline = tHtmlLine();
        m_hline.nHorzAlign = m_defStyle.nHorzAlign;
        m_arrHtmlLine.push_back(m_hline);
        m_nRemainWidth = 0;
        m_nRemainBlanks = 0;
        m_nLineExtra = 0;
        return x;
    }
    // A caller drawing into a narrower rectangle than measured reaches lines that were never
    // recorded: they start at the left edge, unjustified.
    if (m_nNumCurrLine >= 0 && m_nNumCurrLine < static_cast<int>(m_arrHtmlLine.size()))
        m_hline = m_arrHtmlLine[m_nNumCurrLine];
    else
    {
        m_hline = tHtmlLine();
        m_hline.nHeightLine = static_cast<int>(m_tm.height);
        m_hline.nDescentLine = static_cast<int>(m_tm.descent);
    }
    const int available = m_nRight - m_nLeft;
    // Percentage widths are resolved against the real rectangle only when drawing: 50 percent of
    // 400 available pixels adds (20000 + 50) / 100 = 200.
    if (m_hline.nAddPercentWidth)
        m_hline.nWidthLine += (available * m_hline.nAddPercentWidth + 50) / 100;
    m_nRemainWidth = m_hline.nWidthLine;
    m_nRemainBlanks = m_hline.nSpaceChars;
    // Only a justified line marked as wrapped has pixels to spread; others keep their natural
    // spacing.
    m_nLineExtra = m_hline.nHorzAlign == 3 && m_hline.bWrappedLine ? available - m_hline.nWidthLine : 0;
    switch (m_hline.nHorzAlign)
    {
    case 1:
        // Half of the free space goes to the left: a line of 200 in 400 pixels starts 100 further
        // right.
        return x + (available - m_hline.nWidthLine) / 2;
    case 2:
        return x + available - m_hline.nWidthLine;
    default:
        return x;
    }
}

// Finishes the current line and opens the next. The record must be stored and y moved before
// InitNewLine, which replaces m_hline.
void CPPHtmlDrawer::NewLine(int& x, int& y, int count, SizeD& size)
{
    if (m_bIsMeasuring)
    {
        if (m_hline.nHeightLine == 0)
            m_hline.nHeightLine = static_cast<int>(m_tm.height);
        size.width = std::max<double>(size.width, x - m_nLeft);
        m_hline.nWidthLine = x - m_nLeft;
        // Until here nHeightLine holds only the part above the baseline. From now on the record
        // has the full height, as the drawing pass expects: 12 above and 4 below make 16.
        m_hline.nHeightLine += m_hline.nDescentLine;
        if (m_nNumCurrLine >= 0 && m_nNumCurrLine < static_cast<int>(m_arrHtmlLine.size()))
            m_arrHtmlLine[m_nNumCurrLine] = m_hline;
    }
    ++m_nNumCurrLine;
    y += m_hline.nHeightLine * std::clamp(count, 1, kMaxCount);
    x = InitNewLine(m_nLeft);
    m_nLineStartX = x;
}

// While measuring it only enlarges the line; the real top is known in the drawing pass, when the
// tallest item has been recorded.
int CPPHtmlDrawer::VerticalAlignText(int y, int height)
{
    const int ascent = static_cast<int>(m_tm.ascent);
    if (m_bIsMeasuring)
    {
        m_hline.nDescentLine = std::max(m_hline.nDescentLine, height - ascent);
        m_hline.nHeightLine = std::max(m_hline.nHeightLine, ascent);
        return y;
    }
    switch (m_defStyle.nVertAlign)
    {
    case 0:
        return y;
    case 1:
        return y + (m_hline.nHeightLine - static_cast<int>(m_tm.height)) / 2;
    case 2:
        return y + m_hline.nHeightLine - ascent;
    default:
        return y + m_hline.nHeightLine - ascent - m_hline.nDescentLine;
    }
}

int CPPHtmlDrawer::VerticalAlignImage(int y, int height)
{
    if (m_bIsMeasuring)
    {
        m_hline.nHeightLine = std::max(m_hline.nHeightLine, height);
        return y;
    }
    switch (m_defStyle.nVertAlign)
    {
    case 0:
        return y;
    case 1:
        return y + (m_hline.nHeightLine - height) / 2;
    case 2:
        return y + m_hline.nHeightLine - height;
    default:
        // The image's bottom edge rests on the text baseline: 30 high on a line of 34 with descent
        // 4, it starts at 0.
        return y + m_hline.nHeightLine - m_hline.nDescentLine - height;
    }
}

// Does nothing outside a link. Areas stored under the same current index count as one link for
// hovering.
void CPPHtmlDrawer::StoreHyperLink(int left, int top, int right, int bottom)
{
    if (m_defStyle.nTypeLink == 0)
        return;
    tHyperLink link;
    link.left = left;
    link.top = top;
    link.right = right;
    link.bottom = bottom;
    link.nTypeLink = m_defStyle.nTypeLink;
    link.nIndexLink = m_nCurrentIndexLink;
    link.sHyperlink = m_defStyle.strLink;
    link.sTooltipDescr = m_defStyle.strTooltipDescr;
    link.sTooltipTitle = m_defStyle.strTooltipTitle;
    link.nTooltipIcon = m_defStyle.nTooltipIcon;
    m_arrLinks.push_back(link);
}

int CPPHtmlDrawer::CountBlanks(const wxString& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), kBlank));
}

// Cuts the next piece off the front of text: text keeps the rest and room becomes the piece's
// width. Text that would fit whole is still cut at its last break, so this suits text known to be
// too wide. With room for "one two", "one two six" yields "one two" and leaves "six".
wxString CPPHtmlDrawer::GetLineOfText(wxString& text, int lineWidth, int& room)
{
    static const wxString kBreaks = " -.,!:;)}]?";
    const size_t length = text.length();
    // The last break whose preceding text fits: found on the sum of the characters' widths, then
    // settled by measuring, so that only a few prefixes are measured for a line.
    std::vector<size_t> breaks;
    int candidate = -1;
    double sum = 0;
    size_t summed = 0;
    for (size_t at = text.find_first_of(kBreaks); at != wxString::npos;
         at = text.find_first_of(kBreaks, at + 1))
    {
        sum += ApproxWidth(text.Mid(summed, at - summed), at - summed);
        summed = at;
        breaks.push_back(at);
        if (sum <= room)
            candidate = static_cast<int>(breaks.size()) - 1;
        // The sum is an estimate, so breaks somewhat beyond the room are collected too: for a room
        // of 100 the search goes on until the sum passes 128.
        if (sum > room * 1.2 + 8 || at + 1 >= length)
            break;
    }
    // Exact measuring corrects the estimate in both directions: back while the prefix is too wide,
    // then forward while the next one still fits.
    while (candidate >= 0 && Extent(text.Left(breaks[candidate])).width > room)
        --candidate;
    while (candidate + 1 < static_cast<int>(breaks.size()) &&
           Extent(text.Left(breaks[candidate + 1])).width <= room)
        ++candidate;
    const size_t cut = candidate >= 0 ? breaks[candidate] : wxString::npos;
    wxString piece;
    if (cut != wxString::npos && cut > 0)
    {
        piece = text.Left(cut + 1);
        piece.Trim(true);
        text = text.Mid(cut + 1);
        text.Trim(false);
        room = static_cast<int>(Extent(piece).width);
        return piece;
    }
    if (room >= lineWidth || m_x == m_nLineStartX)
    {
        // Nothing on the line yet: cut by characters, at least one.
        size_t count = 1;
        // Binary search for the longest prefix that fits. With 8 characters of which 5 fit, it
        // tries 4, 6 and 5. Count starts at 1, so even a character wider than the room is taken
        // and the text shrinks.
        size_t low = 1, high = length;
        while (low <= high)
        {
            const size_t mid = (low + high) / 2;
            if (Extent(text.Left(mid)).width <= room)
            {
                count = mid;
                low = mid + 1;
            }
            else
                high = mid - 1;
        }
        piece = text.Left(count);
        text = text.Mid(count);
        room = static_cast<int>(Extent(piece).width);
        return piece;
    }
    // An empty piece with room 0 says that nothing more fits behind what the line already holds;
    // text is unchanged.
    room = 0;
    return {};
}

wxString CPPHtmlDrawer::Transform(const wxString& text) const
{
    switch (m_defStyle.nTextTransform)
    {
    case 1:
        return text.Upper();
    case 2:
        return text.Lower();
    case 3:
    {
        // Lower-cased first, so "NEW yORK" becomes "New York". Only a to z are raised, at the
        // start of the text or after a blank.
        wxString result = text.Lower();
        for (size_t i = 0; i < result.length(); ++i)
            if ((i == 0 || result[i - 1] == kBlank) && result[i].GetValue() >= 'a' &&
                result[i].GetValue() <= 'z')
                result[i] = wxUniChar(result[i].GetValue() - 'a' + 'A');
        return result;
    }
    default:
        return text;
    }
}

// Draws one piece at its final place; extra is the number of pixels to spread over its blanks.
void CPPHtmlDrawer::OutputPiece(const wxString& piece, int x, int y, int width, int extra)
{
    const int height = static_cast<int>(m_tm.height);
    if (m_defStyle.nBkMode == 2)
        m_drawManager.FillSolid(*m_pCanvas, x, y, x + width, y + height, m_defStyle.crBkgnd);
    const int blanks = CountBlanks(piece);
    if (extra <= 0 || blanks == 0)
        m_pCanvas->DrawText(x, y, piece);
    else
    {
        // Justified: the extra pixels go to the blanks, the first ones taking the remainder.
        int position = x, blank = 0;
        size_t start = 0;
        for (size_t i = 0; i <= piece.length(); ++i)
        {
            if (i < piece.length() && piece[i] != kBlank)
                continue;
            const wxString word = piece.Mid(start, i - start);
            m_pCanvas->DrawText(position, y, word);
            if (i == piece.length())
                break;
            // The advance is a difference of prefix widths, blank included, rather than the word's
            // own rounded-up width, so rounding does not add up along the line.
            position += static_cast<int>(Extent(piece.Left(i + 1)).width - Extent(piece.Left(start)).width);
            // With 7 extra pixels and 3 blanks, each gets 2 and the first one more: 3, 2, 2.
            position += extra / blanks + (blank < extra % blanks ? 1 : 0);
            ++blank;
            start = i + 1;
        }
    }
    // The canvas font carries underline and strike-out but no overline, so it is drawn as a filled
    // strip, 2 pixels thick from weight 700.
    if (m_defStyle.nOverline)
        m_drawManager.FillSolid(*m_pCanvas, x, y, x + width, y + (m_defStyle.nWeight >= 700 ? 2 : 1),
                                m_defStyle.crText);
}
