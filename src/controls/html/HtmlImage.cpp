// Images of the HTML subset: bitmaps, icons, frames of a strip and text buttons.

#include "controls/html/HtmlDrawer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

using platform::SizeD;

namespace
{

// Turns an image tag and its attributes into a box on the current line. AnalyseImageParams fills a
// tHtmlImage from the attributes, then DrawImageTag chooses button, bitmap, icon or strip frame,
// works out its size and asks PlaceImage for a position. The same code serves the measuring and
// the drawing pass: both place the box and advance m_x by its width, but pixels and link
// rectangles are produced only while drawing. An early return for a missing source or picture
// takes no room in either pass, which keeps the two layouts alike.
constexpr int kTagBmp = 17, kTagIcon = 18;
// The size icons have when the markup gives them in percent.
constexpr int kSystemIconSize = 32;

// Scales in integers and rounds halves up: 50 percent of 33 is (33 * 50 * 2 + 100) / 200 = 17. The
// long long product keeps large sizes from overflowing int.
int Percent(int natural, int percent)
{
    return static_cast<int>((static_cast<long long>(natural) * percent * 2 + 100) / 200);
}

} // namespace

void CPPHtmlDrawer::AnalyseImageParams(const wxString& attributes, tHtmlImage& image)
{
    // Letters combine in any order, so "gs" gives grey plus shadow, and unknown letters are
    // ignored. With both shadow offsets at zero, "s" sets nothing, so no shadow pass or shadow
    // space is asked for.
    const auto letters = [this](const wxString& value)
    {
        int effects = 0;
        for (const wxUniChar c : value)
            switch (c.GetValue())
            {
            case 'g':
                effects |= IMAGE_EFFECT_GRAYEN;
                break;
            case 'd':
                effects |= IMAGE_EFFECT_DARKEN;
                break;
            case 'l':
                effects |= IMAGE_EFFECT_LIGHTEN;
                break;
            case 's':
                if (m_nShadowXOffset != 0 || m_nShadowYOffset != 0)
                    effects |= m_bShadowSoft ? IMAGE_EFFECT_SOFTSHADOW : IMAGE_EFFECT_SHADOW;
                break;
            default:
                break;
            }
        return effects;
    };
    // Pointers to members let one loop serve the plain numeric attributes; a new one needs just a
    // row here.
    static const std::pair<const char*, int tHtmlImage::*> kNumbers[] = {
        {"index", &tHtmlImage::nIndexImageList},
        {"idres", &tHtmlImage::nIdRes},
        {"iddll", &tHtmlImage::nIdDll},
        {"handle", &tHtmlImage::nHandle},
        {"cx", &tHtmlImage::cx},
        {"cy", &tHtmlImage::cy},
        {"speed", &tHtmlImage::nSpeed},
    };
    ForEachParameter(attributes,
                     [&](const wxString& name, const wxString& value)
                     {
                         for (const auto& [key, member] : kNumbers)
                             if (name == key)
                             {
                                 // The present value is the fallback, so an empty attribute leaves
                                 // it as it was. The clamp stops negative results, which a
                                 // negative percentage can give.
                                 image.*member =
                                     std::clamp(GetStyleSize(value, image.*member, false), 0, 100000);
                                 return;
                             }
                         if (name == wxS("width") || name == wxS("height"))
                         {
                             const bool percent = value.EndsWith("%");
                             const bool horizontal = name == wxS("width");
                             int& size = horizontal ? image.nWidth : image.nHeight;
                             // With 100 as the base, GetStyleSize returns the percentage itself:
                             // "50%" stores 50 and sets the percent flag. It becomes pixels later,
                             // when the natural size of the picture is known.
                             size = std::clamp(GetStyleSize(value, percent ? 100 : size, false), 0, 10000);
                             if (!value.empty())
                                 (horizontal ? image.bPercentWidth : image.bPercentHeight) = percent;
                             // Buttons have no natural size to scale, so percentages do not reach
                             // their minimum size.
                             if (!percent)
                                 (horizontal ? image.nButtonWidth : image.nButtonHeight) = size;
                         }
                         else if (name == wxS("file"))
                         {
                             if (!value.empty())
                                 image.strSrcFile = value;
                         }
                         else if (name == wxS("srcdll"))
                         {
                             if (!value.empty())
                                 image.strPathDll = value;
                         }
                         else if (name == wxS("button"))
                         {
                             // The caption shares strSrcFile with the file name, so of "file" and
                             // "button" the later non-empty one wins.
                             image.bIsButton = 1;
                             if (!value.empty())
                                 image.strSrcFile = value;
                         }
                         else if (name == wxS("mask"))
                         {
                             image.bUseMask = 1;
                             image.crMask = GetStyleColor(value, image.crMask);
                         }
                         else if (name == wxS("style"))
                             image.nStyles = image.nHotStyles = letters(value);
                         else if (name == wxS("hotstyle"))
                             image.nHotStyles = letters(value);
                     });
}

// Reserves room for a box and returns the y at which to draw it. A line wrap can happen in here,
// so callers read m_x after the call and add the box width themselves.
int CPPHtmlDrawer::PlaceImage(int boxWidth, int boxHeight, int alignHeight)
{
    (void)boxHeight;
    // Room left on the line: with m_nLeft 0, a line width of 200 and m_x at 180 it is 20, so a box
    // 34 wide goes to a new line. Without a maximum or line width there is no wrapping.
    const int room = m_nLeft + m_nLineWidth - m_x;
    if (m_nMaxWidth != 0 && m_nLineWidth != 0 && room < boxWidth)
    {
        m_hline.bWrappedLine = 1;
        NewLine(m_x, m_y, 1, *m_pPartSize);
    }
    m_nRemainWidth -= boxWidth;
    if (m_bIsMeasuring)
        m_hline.nHorzAlign = m_defStyle.nHorzAlign;
    return VerticalAlignImage(m_y, alignHeight);
}

void CPPHtmlDrawer::DrawImageTag(int tag, const wxString& attributes)
{
    tHtmlImage image;
    AnalyseImageParams(attributes, image);
    // Modules and handles are never loaded: only resource ids and files inside the allowed folders.
    const bool hasSource =
        image.nIdRes != 0 || image.nIdDll != 0 || image.nHandle != 0 || !image.strSrcFile.empty();
    // Hot means that a link is open and it is the one under the mouse.
    const bool hot = m_defStyle.nTypeLink != 0 && m_nCurrentIndexLink == m_nHoverIndexLink;
    // Both style sets count, so a shadow that appears only on hover has its space reserved from
    // the start and the text does not shift.
    const bool shadowSpace = ((image.nStyles | image.nHotStyles) & IMAGE_EFFECT_SHADOWS) != 0;
    int effects = hot ? image.nHotStyles : image.nStyles;
    Colour flat = m_crImageShadow;
    if (!m_bIsEnable)
    {
        // A disabled image keeps its shadow bits and swaps the other effects for one flat colour.
        effects = (effects & IMAGE_EFFECT_SHADOWS) | IMAGE_EFFECT_MONOCHROME;
        flat = m_crDisabled;
    }
    // A resource id goes before a file name. An empty matrix means that there is nothing to draw,
    // which is also the result when only a module or handle was given.
    const auto load = [&]() -> cv::Mat
    {
        if (!m_pResources)
            return {};
        if (image.nIdRes != 0)
            return m_pResources->LoadBitmap(image.nIdRes);
        if (!image.strSrcFile.empty())
            return m_pResources->LoadFile(image.strSrcFile);
        return {};
    };
    // The box is the picture plus the shadow offsets: 32 x 32 with offsets 3 and 2 gives 35 x 34.
    // An empty picture gets no shadow space.
    const auto boxOf = [&](int width, int height)
    {
        const bool shadow = shadowSpace && width != 0 && height != 0;
        return std::pair<int, int>(width + (shadow ? m_nShadowXOffset : 0),
                                   height + (shadow ? m_nShadowYOffset : 0));
    };

    if (tag == kTagBmp)
    {
        if (!hasSource)
            return;
        if (image.bIsButton)
        {
            const wxString caption = image.strSrcFile;
            const auto lines = SplitButtonCaption(caption);
            int width = 0, height = 0;
            if (lines.size() == 1)
            {
                // The text height serves as padding: a caption of 60 x 16 makes a button of 76 x
                // 32. A blank stands in for an empty caption so that there is a height to build
                // on.
                const SizeD extent = Extent(caption.empty() ? wxString(" ") : caption);
                width = static_cast<int>(extent.width + extent.height);
                height = static_cast<int>(2 * extent.height);
            }
            else
            {
                // Lines are spaced at 1.2 times their height, cut to whole pixels. Two lines of 50
                // x 16 and 40 x 16 give a width of 50 + 16 = 66 and a height of 19 + 19 + 16 = 54.
                int widest = 0, sum = 0, last = 0;
                for (const auto& line : lines)
                {
                    const SizeD extent = Extent(line.empty() ? wxString(" ") : line);
                    widest = std::max(widest, static_cast<int>(extent.width));
                    sum += static_cast<int>(extent.height * 1.2);
                    last = static_cast<int>(extent.height);
                }
                width = widest + last;
                height = sum + last;
            }
            // The size from the markup is a minimum; a longer caption still widens the button.
            width = std::max(width, image.nButtonWidth);
            height = std::max(height, image.nButtonHeight);
            const auto [boxWidth, boxHeight] = boxOf(width, height);
            const int y = PlaceImage(boxWidth, boxHeight, height);
            if (!m_bIsMeasuring)
            {
                StoreHyperLink(m_x, y, m_x + boxWidth, y + boxHeight);
                // The caption is drawn without the underline of the surrounding link.
                // UpdateContext has to follow each change of m_defStyle for the drawing to see it.
                const int underline = m_defStyle.nUnderline;
                m_defStyle.nUnderline = 0;
                UpdateContext();
                m_drawManager.DrawTextButton(*m_pCanvas, m_x, y, width, height, caption, hot, m_crButtonFace);
                // The rest of an underlined link keeps its underline.
                m_defStyle.nUnderline = underline;
                UpdateContext();
            }
            m_x += boxWidth;
            return;
        }
        const cv::Mat bitmap = load();
        if (bitmap.empty())
            return;
        int width = image.bPercentWidth ? Percent(bitmap.cols, image.nWidth) : image.nWidth;
        int height = image.bPercentHeight ? Percent(bitmap.rows, image.nHeight) : image.nHeight;
        // Each side falls back to the natural size by itself, so giving one side does not scale
        // the other.
        if (width < 1)
            width = bitmap.cols;
        if (height < 1)
            height = bitmap.rows;
        const auto [boxWidth, boxHeight] = boxOf(width, height);
        const int y = PlaceImage(boxWidth, boxHeight, height);
        if (!m_bIsMeasuring)
        {
            StoreHyperLink(m_x, y, m_x + boxWidth, y + boxHeight);
            m_drawManager.DrawBitmap(*m_pCanvas, m_x, y, width, height, bitmap, image.bUseMask, image.crMask,
                                     effects, shadowSpace, m_nShadowXOffset, m_nShadowYOffset,
                                     m_nShadowWidthBlur, m_nShadowHeightBlur, flat);
        }
        m_x += boxWidth;
        return;
    }

    if (tag == kTagIcon)
    {
        if (!hasSource || !m_pResources)
            return;
        const int requestedWidth =
            image.bPercentWidth ? Percent(kSystemIconSize, image.nWidth) : image.nWidth;
        const int requestedHeight =
            image.bPercentHeight ? Percent(kSystemIconSize, image.nHeight) : image.nHeight;
        // Unlike a bitmap, an icon does not fall back to a natural size: a side below 1 leaves the
        // icon out.
        if (requestedWidth < 1 || requestedHeight < 1)
            return;
        cv::Mat icon;
        if (image.nIdRes != 0)
            icon = m_pResources->LoadIcon(image.nIdRes, requestedWidth, requestedHeight);
        else if (!image.strSrcFile.empty())
        {
            icon = m_pResources->LoadFile(image.strSrcFile);
            // The clone keeps the source apart from the destination, which are the same matrix
            // here. INTER_AREA averages pixels, which suits shrinking.
            if (!icon.empty() && (icon.cols != requestedWidth || icon.rows != requestedHeight))
                cv::resize(icon.clone(), icon, {requestedWidth, requestedHeight}, 0, 0, cv::INTER_AREA);
        }
        if (icon.empty())
            return;
        // The box follows the icon that was delivered, whose size may differ from the requested
        // one.
        const int width = icon.cols, height = icon.rows;
        const auto [boxWidth, boxHeight] = boxOf(width, height);
        const int y = PlaceImage(boxWidth, boxHeight, height);
        if (!m_bIsMeasuring)
        {
            StoreHyperLink(m_x, y, m_x + boxWidth, y + boxHeight);
            m_drawManager.DrawIcon(*m_pCanvas, m_x, y, width, height, icon, effects, shadowSpace,
                                   m_nShadowXOffset, m_nShadowYOffset, m_nShadowWidthBlur,
                                   m_nShadowHeightBlur, flat);
        }
        m_x += boxWidth;
        return;
    }

    // A strip of equal frames; without a source the frame would come from an image list, which no
    // drawer of the program has.
    if (!hasSource)
        return;
    const cv::Mat strip = load();
    if (strip.empty())
        return;
    // One given side makes square frames; with none, the shorter side of the strip does: 128 x 16
    // is read as eight frames of 16 x 16.
    int frameWidth = 0, frameHeight = 0;
    if (image.cx > 0)
    {
        frameWidth = image.cx;
        frameHeight = image.cy > 0 ? image.cy : image.cx;
    }
    else if (image.cy > 0)
        frameWidth = frameHeight = image.cy;
    else
        frameWidth = frameHeight = std::min(strip.cols, strip.rows);
    // The frame sides are at least 1 here, as the strip is not empty. A partial frame at the edge
    // is not counted: 100 pixels hold 6 frames of 16.
    const int columns = strip.cols / frameWidth, rows = strip.rows / frameHeight;
    const int count = columns * rows;
    int frame = image.nIndexImageList;
    // Measuring appends one entry for each animated strip and drawing takes them in the same
    // order. The counter moves before it is used, so it must be -1 when a drawing pass starts.
    // This stands before the range check so that a strip without a usable frame still keeps both
    // passes in step.
    if (image.nSpeed != 0)
    {
        if (m_bIsMeasuring)
            m_arrAni.push_back({frame, count, 0, image.nSpeed});
        else if (++m_nCurIndexAni < static_cast<int>(m_arrAni.size()))
            frame = m_arrAni[m_nCurIndexAni].nIndex;
    }
    if (columns == 0 || rows == 0 || frame >= count)
        return;
    int width = image.bPercentWidth ? Percent(frameWidth, image.nWidth) : image.nWidth;
    int height = image.bPercentHeight ? Percent(frameHeight, image.nHeight) : image.nHeight;
    if (width < 1)
        width = frameWidth;
    if (height < 1)
        height = frameHeight;
    const auto [boxWidth, boxHeight] = boxOf(width, height);
    // The aligned height includes the shadow space here, while the other kinds align by the
    // picture alone.
    const int y = PlaceImage(boxWidth, boxHeight, boxHeight);
    if (!m_bIsMeasuring)
    {
        StoreHyperLink(m_x, y, m_x + boxWidth, y + boxHeight);
        m_drawManager.DrawStripFrame(*m_pCanvas, m_x, y, width, height, strip, frame, frameWidth, frameHeight,
                                     image.bUseMask, image.crMask, effects, shadowSpace, m_nShadowXOffset,
                                     m_nShadowYOffset, m_nShadowWidthBlur, m_nShadowHeightBlur, flat);
    }
    m_x += boxWidth;
}
