// Layout of a plain part of the text: runs, tags, lines and links.

#include "controls/html/HtmlDrawer.h"

#include <algorithm>
#include <cmath>

using platform::SizeD;

namespace
{

// The numbers are what GetTagIndex returns for a tag, with 0 left for one it does not know.
// kTagLeft to kTagJustify must stay consecutive and in this order, because the alignment is
// computed as the distance from kTagLeft.
constexpr int kTagBold = 1, kTagItalic = 2, kTagUnderline = 3, kTagStrike = 4, kTagFont = 5, kTagHr = 6,
              kTagBr = 7, kTagTab = 8, kTagLeft = 9, kTagCenter = 10, kTagRight = 11, kTagJustify = 12,
              kTagBaseline = 13, kTagTop = 14, kTagVCenter = 15, kTagBottom = 16, kTagBmp = 17, kTagIcon = 18,
              kTagIlst = 19, kTagString = 20, kTagSheet = 21, kTagSpan = 22, kTagLink = 23;

} // namespace

// Gives the text a string tag stands for. When both attributes are present the last non-empty one
// decides, and an id of 0 or an absent m_pResources gives an empty string.
wxString CPPHtmlDrawer::StringOfTag(const wxString& attributes)
{
    int id = 0;
    ForEachParameter(attributes,
                     [&](const wxString& name, const wxString& value)
                     {
                         if ((name == wxS("idres") || name == wxS("iddll")) && !value.empty())
                             id = GetStyleSize(value, id, false);
                     });
    return id != 0 && m_pResources ? m_pResources->LoadString(id) : wxString();
}

// Walks the prepared markup with the same helpers as DrawHtmlText, but keeps only the text and the
// tags that stand for characters. Style tags vanish, since nothing here touches m_defStyle or its
// stack.
wxString CPPHtmlDrawer::ToPlainText(const wxString& markup)
{
    const wxString text = PrepareText(markup);
    wxString plain;
    size_t pos = 0;
    while (pos < text.length())
    {
        wxString tag;
        bool found = false;
        // SearchNextTag moves pos on and hands back the text before the tag. Without a further
        // tag, that text is the tail, so it is appended before the loop is left.
        plain += SearchNextTag(text, pos, tag, found);
        if (!found)
            break;
        const wxString attributes = SplitTag(tag);
        wxString styleName;
        bool closing = false;
        const int index = GetTagIndex(tag, styleName, closing);
        int count = 1;
        // Mid(1) skips the first character of the attributes, so "=3" is read as 3. The clamp
        // bounds how many characters one tag can add; a count of 0 drops a line break, while a tab
        // still yields one character.
        if ((index == kTagBr || index == kTagTab) && !attributes.empty())
            count = std::clamp(GetStyleSize(attributes.Mid(1), 1, false), 0, kMaxCount);
        if (index == kTagBr)
            plain += wxString('\n', count);
        else if (index == kTagTab)
            plain += wxString('\t', std::max(1, count));
        else if (index == kTagString)
            plain += StringOfTag(attributes);
        // A table's row ends its line, its cells stand apart.
        else if (index == 0 && tag == wxS("/tr"))
            plain += '\n';
        else if (index == 0 && tag == wxS("/td"))
            plain += '\t';
    }
    return plain;
}

// Saves a copy of the current style under the given name and leaves that style in force. The name
// matters because StoreRestoreStyle compares it when a tag closes.
void CPPHtmlDrawer::PushStyle(const wxString& name)
{
    m_defStyle.strName = name;
    m_arrStack.push_back(m_defStyle);
}

// Takes back the newest saved style whatever its name, unlike StoreRestoreStyle, and refreshes the
// context so that later output uses it. An empty stack leaves everything as it was.
void CPPHtmlDrawer::PopStyle()
{
    if (m_arrStack.empty())
        return;
    m_defStyle = m_arrStack.back();
    m_arrStack.pop_back();
    UpdateContext();
}

// The caller first puts the tag's name into m_defStyle.strName. Opening pushes the style under
// that name, before the tag's effect is applied. Closing restores only if the top entry has the
// same name, so in "<b><i></b>" the closing b finds i on top and changes nothing. False tells the
// caller to ignore the tag.
bool CPPHtmlDrawer::StoreRestoreStyle(bool closing)
{
    if (!closing)
    {
        // The depth limit keeps deeply nested markup from growing the stack without bound. A
        // refused tag must not get its effect either, as there would be no saved style to return
        // to.
        if (static_cast<int>(m_arrStack.size()) >= kMaxStyleDepth)
            return false;
        m_arrStack.push_back(m_defStyle);
        return true;
    }
    bool done = false;
    if (!m_arrStack.empty() && m_arrStack.back().strName == m_defStyle.strName)
    {
        m_defStyle = m_arrStack.back();
        m_arrStack.pop_back();
        done = true;
    }
    // The name served only for the comparison and is cleared on success and on failure, so that it
    // does not linger in the current style.
    m_defStyle.strName.clear();
    return done;
}

// Calls ApplyCssStyle even when no rule is found, passing an empty one, whereas the sheet and span
// cases below skip the call.
void CPPHtmlDrawer::ApplyTagCssStyle(const wxString& tag, tHtmlStyle& style)
{
    const wxString* rule = GetCssStyle(tag.Lower());
    ApplyCssStyle(rule ? *rule : wxString(), style);
}

// Changes m_defStyle only. The caller must have saved the old style with StoreRestoreStyle before,
// and must call UpdateContext afterwards for the change to reach measuring and drawing.
void CPPHtmlDrawer::ApplyTagEffect(int tag, const wxString& attributes)
{
    tHtmlStyle& style = m_defStyle;
    switch (tag)
    {
    case kTagBold:
        // Bold is relative to the current weight: 400 becomes 800, and 700 stops at 900.
        style.nWeight = std::min(style.nWeight * 2, 900);
        break;
    case kTagItalic:
        // This toggles rather than sets, so italic inside italic turns upright again. Underline
        // and strikeout work the same way.
        style.nItalic = !style.nItalic;
        break;
    case kTagUnderline:
        style.nUnderline = !style.nUnderline;
        break;
    case kTagStrike:
        style.nStrikeOut = !style.nStrikeOut;
        break;
    case kTagFont:
    {
        ForEachParameter(attributes,
                         [&](const wxString& name, const wxString& value)
                         {
                             if (value.empty())
                                 return;
                             if (name == wxS("face"))
                                 style.strFace = value;
                             else if (name == wxS("size"))
                                 style.nSize = GetStyleSize(value, style.nSize, true);
                             else if (name == wxS("color"))
                                 style.crText = TextColour(value, style.crText);
                             else if (name == wxS("weight"))
                                 style.nWeight = GetStyleFontWeight(value);
                             else if (name == wxS("bkgnd"))
                             {
                                 // Mode 1 leaves the background unpainted and mode 2 fills it. A
                                 // disabled control takes mode 1 for each colour, so its text gets
                                 // no coloured background.
                                 if (!m_bIsEnable || value == wxS("transparent"))
                                     style.nBkMode = 1;
                                 else
                                 {
                                     style.nBkMode = 2;
                                     style.crBkgnd = GetStyleColor(value, style.crBkgnd);
                                 }
                             }
                             else if (name == wxS("style"))
                             {
                                 // A sign applies to the next known letter only, after which the
                                 // state goes back to on. "-bi" therefore sets weight 400 and
                                 // turns italic on. Signs and unknown letters use continue to skip
                                 // that reset, so in "-xb" the minus still reaches b.
                                 bool on = true;
                                 for (const wxUniChar c : value)
                                 {
                                     switch (c.GetValue())
                                     {
                                     case '-':
                                         on = false;
                                         continue;
                                     case '+':
                                         on = true;
                                         continue;
                                     case 'b':
                                         style.nWeight = on ? 700 : 400;
                                         break;
                                     case 'i':
                                         style.nItalic = on;
                                         break;
                                     case 'u':
                                         style.nUnderline = on;
                                         break;
                                     case 's':
                                         style.nStrikeOut = on;
                                         break;
                                     case 'o':
                                         style.nOverline = on;
                                         break;
                                     default:
                                         continue;
                                     }
                                     on = true;
                                 }
                             }
                         });
        break;
    }
    case kTagLeft:
    case kTagCenter:
    case kTagRight:
    case kTagJustify:
        // Gives 0 for left, 1 for centre, 2 for right and 3 for justify; DrawHtmlText tests for 3
        // when it spreads blanks.
        style.nHorzAlign = tag - kTagLeft;
        break;
    case kTagBaseline:
        style.nVertAlign = 3;
        break;
    case kTagTop:
        style.nVertAlign = 0;
        break;
    case kTagVCenter:
        style.nVertAlign = 1;
        break;
    case kTagBottom:
        style.nVertAlign = 2;
        break;
    case kTagSheet:
        // strName holds the name of the tag being opened, set by the caller, so the rule is looked
        // up by element name. The enclosing body gets its style this way too.
        if (const wxString* rule = GetCssStyle(style.strName))
            ApplyCssStyle(*rule, style);
        break;
    case kTagSpan:
    {
        ForEachParameter(attributes,
                         [&](const wxString& name, const wxString& value)
                         {
                             // The whole value is looked up as one selector: class "note" finds
                             // the rule ".note".
                             if (name == wxS("class") && !value.empty())
                                 if (const wxString* rule = GetCssStyle("." + value))
                                     ApplyCssStyle(*rule, style);
                         });
        break;
    }
    case kTagLink:
    {
        // The link fields are cleared first so that a link opened inside another does not inherit
        // its target or tooltip. With both href and msg given, the later non-empty one sets type
        // and target.
        style.nTypeLink = 2;
        style.strLink.clear();
        style.strTooltipDescr.clear();
        style.strTooltipTitle.clear();
        style.nTooltipIcon = 0;
        ForEachParameter(attributes,
                         [&](const wxString& name, const wxString& value)
                         {
                             if (value.empty())
                                 return;
                             if (name == wxS("href"))
                             {
                                 style.nTypeLink = 1;
                                 style.strLink = value;
                             }
                             else if (name == wxS("msg"))
                             {
                                 style.nTypeLink = 2;
                                 style.strLink = value;
                             }
                             else if (name == wxS("ttdescr"))
                                 style.strTooltipDescr = value;
                             else if (name == wxS("tttitle"))
                                 style.strTooltipTitle = value;
                             else if (name == wxS("tticon"))
                             {
                                 long icon = 0;
                                 // The value is clamped while still a long, so the narrowing to
                                 // int cannot change it. Text that is not a number gives 0.
                                 style.nTooltipIcon = value.ToLong(&icon)
                                                          ? static_cast<int>(std::clamp(icon, -1000L, 1000L))
                                                          : 0;
                             }
                         });
        // Links are numbered in the order they open, and the hovered one is recognised by that
        // number alone. The increment must come before the comparison.
        ++m_nCurrentIndexLink;
        ApplyTagCssStyle(m_nCurrentIndexLink == m_nHoverIndexLink ? "a:hover" : "a:link", style);
        break;
    }
    default:
        break;
    }
}

// Lays out one part, either measuring or drawing as m_bIsMeasuring says. Measuring gathers widths,
// blanks and percentages per line in m_hline; drawing uses such line data to align and justify.
// Both modes must advance m_x and break lines alike, or the drawn pieces would not match the
// measured lines. The part's extent is returned in size, and bottom is not used.
void CPPHtmlDrawer::DrawHtmlText(SizeD& size, const wxString& text, int left, int top, int right, int bottom)
{
    (void)bottom;
    size = {0, 0};
    m_crImageShadow = m_bIsEnable ? m_crShadow : m_crDisabled;
    // The part is read as if enclosed in <body> ... </body>, without writing them into the text,
    // where they would end an unclosed tag.
    const wxString& body = text;
    // These members describe the part being laid out and are put back at the end, so a caller in
    // the middle of its own layout can go on. An early return added below would skip that and
    // leave m_pPartSize pointing at this caller's size.
    const int savedLeft = m_nLeft, savedTop = m_nTop, savedRight = m_nRight, savedWidth = m_nLineWidth;
    const int savedX = m_x, savedY = m_y, savedStart = m_nLineStartX;
    SizeD* const savedSize = m_pPartSize;
    m_nLeft = left;
    m_nTop = top;
    m_nRight = right;
    m_nLineWidth = right - left;
    m_pPartSize = &size;
    const int firstLine = m_nNumCurrLine;
    m_y = top;
    m_x = InitNewLine(left);
    // Kept so that the end of the method can tell whether anything was put on the last line.
    m_nLineStartX = m_x;
    const int W = m_nLineWidth;
    // Opens the implied body: the name is set, the caller's style is saved under it, and the
    // sheet's rule for body is applied.
    m_defStyle.strName = "body";
    if (StoreRestoreStyle(false))
    {
        ApplyTagEffect(kTagSheet, {});
        UpdateContext();
    }

    size_t pos = 0;
    while (pos < body.length())
    {
        wxString tag;
        bool found = false;
        wxString run = SearchNextTag(body, pos, tag, found);
        if (!run.empty())
        {
            run = Transform(run);
            while (!run.empty())
            {
                const int textHeight = static_cast<int>(m_tm.height);
                const int y = VerticalAlignText(m_y, textHeight);
                // What is left of the line to the right of the pen. Wrapping needs both a maximum
                // width and a line width other than 0; otherwise the run stays in one piece.
                int room = m_nLeft + W - m_x;
                wxString piece;
                int width = 0;
                const bool wrapping = m_nMaxWidth != 0 && W != 0;
                // A run far too wide for the room is not measured whole: the wrapping then
                // measures one line's prefixes at a time.
                const double far = room * 1.2 + 8;
                const bool tooLong = wrapping && ApproxWidth(run, run.length(), far) > far;
                // With a room of 100 the estimate must exceed 128 to count as too long. The width
                // is then set to 101, which is not a measurement but just enough to take the
                // wrapping branch.
                const int wholeWidth = tooLong ? room + 1 : static_cast<int>(Extent(run).width);
                if (wrapping && wholeWidth > room)
                {
                    // The call must take the returned piece off run, since this loop ends only
                    // when run is empty. The piece's width is read from room after the call.
                    piece = GetLineOfText(run, W, room);
                    width = room;
                }
                else
                {
                    piece = run;
                    run.clear();
                    width = wholeWidth;
                }
                if (m_bIsMeasuring)
                {
                    m_hline.nHorzAlign = m_defStyle.nHorzAlign;
                    m_hline.nSpaceChars += CountBlanks(piece);
                }
                else if (width != 0)
                {
                    // A remaining width equal to this piece's means it is the last on the line.
                    // Its trailing blanks are cut so that they neither take up width nor share in
                    // the justification: with width 50 and 46 after trimming, 4 is taken off both
                    // totals.
                    if (m_nRemainWidth == width && !piece.empty() && piece.Last() == ' ')
                    {
                        wxString trimmed = piece;
                        trimmed.Trim(true);
                        const int removed = width - static_cast<int>(Extent(trimmed).width);
                        m_nRemainBlanks = CountBlanks(trimmed);
                        m_nRemainWidth -= removed;
                        piece = trimmed;
                        width -= removed;
                    }
                    const int blanks = CountBlanks(piece);
                    int extra = 0;
                    // Only wrapped lines are justified, so the last line of a paragraph keeps its
                    // natural spacing. Each piece gets a share by its blanks: with 12 pixels free
                    // and 4 blanks left, a piece with 3 gets 9, and the next, with 1, gets the
                    // remaining 3. The final piece thus absorbs the rounding.
                    if (m_hline.nHorzAlign == 3 && m_hline.bWrappedLine && m_nRemainBlanks > 0)
                    {
                        const int spread = std::max(0, m_nLeft + (m_nRight - m_nLeft) - m_x - m_nRemainWidth);
                        extra = static_cast<int>(static_cast<long long>(spread) * blanks / m_nRemainBlanks);
                    }
                    // The remainder counts natural widths, so it is reduced before extra is added.
                    // The link area and the pen then use the widened value.
                    m_nRemainWidth -= width;
                    width += extra;
                    StoreHyperLink(m_x, y, m_x + width, y + textHeight);
                    OutputPiece(piece, m_x, y, width, extra);
                    m_nRemainBlanks -= blanks;
                }
                m_x += width;
                if (!run.empty())
                {
                    // Text left over means the line broke for lack of room. The flag has to be set
                    // before NewLine, which finishes the line it belongs to.
                    m_hline.bWrappedLine = 1;
                    NewLine(m_x, m_y, 1, size);
                }
            }
        }
        if (!found)
            break;
        wxString attributes = SplitTag(tag);
        wxString styleName;
        bool closing = false;
        const int index = GetTagIndex(tag, styleName, closing);
        // An unknown tag is dropped, but the text around it is still laid out.
        if (index == 0)
            continue;
        // Tags with a style name come in pairs. The name goes into m_defStyle first because
        // StoreRestoreStyle saves or compares it; if that refuses, neither the effect nor the
        // context update takes place.
        if (!styleName.empty())
        {
            m_defStyle.strName = styleName;
            if (!StoreRestoreStyle(closing))
                continue;
            if (!closing)
                ApplyTagEffect(index, attributes);
            UpdateContext();
            continue;
        }
        switch (index)
        {
        case kTagHr:
        {
            // The hr rule is applied to a copy, so it does not affect the text after the line.
            tHtmlStyle rule = m_defStyle;
            if (const wxString* sheet = GetCssStyle("hr"))
                ApplyCssStyle(*sheet, rule);
            int width = 100, thickness = 1, lineStyle = PEN_SOLID;
            bool percent = true;
            Colour colour = rule.crText;
            ForEachParameter(
                attributes,
                [&](const wxString& name, const wxString& value)
                {
                    if (value.empty())
                        return;
                    if (name == wxS("width"))
                    {
                        percent = value.EndsWith("%");
                        width = percent ? std::clamp(GetStyleSize(value.BeforeLast('%'), 0, false), 0, 100000)
                                        : std::clamp(GetStyleSize(value, 0, false), 0, 100000);
                    }
                    else if (name == wxS("size"))
                        thickness = std::clamp(GetStyleSize(value, thickness, false), 0, 1000);
                    else if (name == wxS("color"))
                        colour = TextColour(value, colour);
                    else if (name == wxS("style"))
                        lineStyle = GetStyleSize(value, lineStyle, false);
                });
            if (m_bIsMeasuring)
            {
                // A percentage cannot be resolved before the part's width is known. It is summed
                // up for the line, with 1 pixel standing in for the rule, and converted at the end
                // of the method.
                int occupied = width;
                if (percent)
                {
                    m_hline.nAddPercentWidth += width;
                    occupied = 1;
                }
                m_hline.nHeightLine = std::max(m_hline.nHeightLine, thickness + 8);
                m_hline.nHorzAlign = m_defStyle.nHorzAlign;
                m_x += occupied;
            }
            else
            {
                // Adding 50 before the division rounds to the nearest pixel: 50 percent of 201
                // gives 101.
                const int drawn = percent ? ((m_nRight - m_nLeft) * width + 50) / 100 : width;
                const int y = m_y + m_hline.nHeightLine / 2;
                m_drawManager.DrawLine(*m_pCanvas, m_x, y, m_x + drawn, y, colour, lineStyle, thickness);
                m_x += drawn;
            }
            break;
        }
        case kTagBr:
        case kTagTab:
        {
            int count = 1;
            if (!attributes.empty())
                count = std::clamp(GetStyleSize(attributes.Mid(1), 1, false), 0, kMaxCount);
            if (index == kTagBr)
            {
                // An explicit break ends the paragraph, so the line is marked as not wrapped and
                // will not be stretched when justified.
                m_hline.bWrappedLine = 0;
                NewLine(m_x, m_y, count, size);
            }
            else
            {
                const int T = m_nTabSize;
                const int d = m_x - m_nLeft;
                count = std::max(1, count);
                // Stops are counted from the left edge of the part. With a tab size of 8 and 2
                // tabs, an offset of 10 goes to 16 and then 24, while an offset of 16, already on
                // a stop, goes to 32.
                if (d % T == 0)
                    m_x += T * count;
                else
                    m_x = m_nLeft + (d / T + 1) * T + T * (count - 1);
            }
            break;
        }
        case kTagString:
        {
            const wxString str = StringOfTag(attributes);
            if (str.empty())
                break;
            // The resource string is placed whole: it is not wrapped, and its blanks are not
            // counted for justification. Its width still has to leave m_nRemainWidth, which the
            // pieces after it rely on.
            const SizeD extent = Extent(str);
            const int y = VerticalAlignText(m_y, static_cast<int>(extent.height));
            if (m_bIsMeasuring)
                m_hline.nHorzAlign = m_defStyle.nHorzAlign;
            else
            {
                StoreHyperLink(m_x, y, m_x + static_cast<int>(extent.width),
                               y + static_cast<int>(extent.height));
                OutputPiece(str, m_x, y, static_cast<int>(extent.width), 0);
                m_nRemainWidth -= static_cast<int>(extent.width);
            }
            m_x += static_cast<int>(extent.width);
            break;
        }
        case kTagBmp:
        case kTagIcon:
        case kTagIlst:
            DrawImageTag(index, attributes);
            break;
        default:
            break;
        }
    }
    // Closes the implied body under the name it was opened with, which StoreRestoreStyle compares
    // with the top of the stack.
    m_defStyle.strName = "body";
    if (StoreRestoreStyle(true))
        UpdateContext();
    // After a trailing break the pen is still at the line's start, so no further empty line is
    // added. Otherwise the last line is finished as not wrapped, which keeps it from being
    // stretched.
    if (m_x != m_nLineStartX)
    {
        m_hline.bWrappedLine = 0;
        NewLine(m_x, m_y, 1, size);
    }
    // The line started last is no line of this part until something is put on it.
    if (m_bIsMeasuring && static_cast<int>(m_arrHtmlLine.size()) > m_nNumCurrLine)
        m_arrHtmlLine.resize(std::max(0, m_nNumCurrLine));
    // Must follow the final NewLine and come before m_y is restored, as the height is the distance
    // m_y has moved.
    size.height = m_y - top;
    if (m_bIsMeasuring)
    {
        const int partWidth = static_cast<int>(size.width);
        for (int i = firstLine; i < m_nNumCurrLine && i < static_cast<int>(m_arrHtmlLine.size()); ++i)
        {
            tHtmlLine& line = m_arrHtmlLine[i];
            // Now that the width is known, percentages become pixels: a part 200 wide with a 50
            // percent rule adds 100 to that line. partWidth is taken before the loop, so a line
            // that widens the part does not alter the base for the lines after it.
            if (line.nAddPercentWidth)
            {
                line.nWidthLine += (partWidth * line.nAddPercentWidth + 50) / 100;
                size.width = std::max<double>(size.width, line.nWidthLine);
            }
        }
    }
    m_nLeft = savedLeft;
    m_nTop = savedTop;
    m_nRight = savedRight;
    m_nLineWidth = savedWidth;
    m_x = savedX;
    m_y = savedY;
    m_nLineStartX = savedStart;
    m_pPartSize = savedSize;
}
