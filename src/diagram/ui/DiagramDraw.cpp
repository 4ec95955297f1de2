/*
 * Draws diagram objects in device pixels, with their texts, line ends and selection handles.
 * DrawEntityZoomed stores the zoom on the object, scales its rectangle and passes both to
 * DrawEntity, which tries line segments, class-diagram shapes and flow nodes in turn and falls
 * back on a plain titled rectangle. The zoom must be on the object before DrawEntity runs, because
 * the routines read it back to size fonts and margins. Texts go through DrawTextInBox, which uses
 * the font and text colour already set on the canvas. Pens and brushes stay changed afterwards, so
 * a routine sets what it needs first.
 */
#include "diagram/ui/DiagramDraw.h"

#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/ClassDiagramDraw.h"
#include "protocol/Action.h"
#include "protocol/MyEvent.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <algorithm>
#include <cmath>

using platform::Canvas;
using platform::PixelRect;
using platform::RectD;

namespace
{
constexpr platform::Colour kBlack = 0x000000;
constexpr platform::Colour kWhite = 0xFFFFFF;
// Pictures of the flow's nodes in the resource folder.
constexpr int kBmpStartStop = 397;
constexpr int kBmpEvent = 457;
constexpr int kBmpAction = 458;

// The box in device pixels, whatever the canvas's transform.
PixelRect DeviceBox(const Canvas& canvas, const RectD& box)
{
    // Both corners are mapped and then sorted, since a transform may swap them. Rounding goes
    // outward so that partly covered pixels stay inside: 10.3 to 20.2 becomes 10 to 21.
    const platform::PointD a = canvas.GetTransform().Apply({box.left, box.top});
    const platform::PointD b = canvas.GetTransform().Apply({box.right, box.bottom});
    return {static_cast<int>(std::floor(std::min(a.x, b.x))),
            static_cast<int>(std::floor(std::min(a.y, b.y))), static_cast<int>(std::ceil(std::max(a.x, b.x))),
            static_cast<int>(std::ceil(std::max(a.y, b.y)))};
}

// Cuts one square picture out of a strip of pictures lying side by side and draws it at its own
// pixel size, whatever the zoom.
void DrawImageAt(Canvas& canvas, int id, int index, int size, double x, double y)
{
    const cv::Mat strip = CResourceFolder::Default().LoadBitmap(id);
    // A strip that is absent or too small draws nothing; cutting outside the matrix would make
    // OpenCV throw. Picture 1 at size 48 needs at least 96 columns.
    if (strip.empty() || strip.rows < size || strip.cols < (index + 1) * size)
        return;
    canvas.DrawImage(strip(cv::Rect(index * size, 0, size, size)), {x, y, x + size, y + size});
}

// Draws a flow node in one of two layouts: a start or stop node shows a centred picture with a
// caption and ends there; an event or action has a small picture and heading above a white panel
// holding its description.
void DrawNode(Canvas& canvas, CUMLEntity& node, const PixelRect& rect)
{
    const double zoom = node.GetZoom();
    const int m = ZoomLength(node.GetMarkerSize().cx, zoom);
    const int h = m / 2;
    const RectD r{static_cast<double>(rect.left) + m, static_cast<double>(rect.top) + h,
                  static_cast<double>(rect.right) - m, static_cast<double>(rect.bottom) - h};
    const int lineHeight = ZoomLength(14, zoom);
    const double fontHeight = ZoomLength(12, zoom);

    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(node.GetBkColor());
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
    canvas.SetTextColour(kBlack);

    if (auto* terminal = dynamic_cast<CUMLEntityStartStop*>(&node))
    {
        // Centred in whole pixels: an inner width of 101 leaves 53, so the picture starts 26 to
        // the right. When the node is narrower than the picture the offset turns negative and the
        // picture sticks out evenly.
        DrawImageAt(canvas, kBmpStartStop, terminal->IsStart() ? 0 : 1, 48,
                    r.left + std::trunc((r.right - r.left - 48) / 2), r.top);
        canvas.SetFont(DiagramFontFace(), fontHeight, true);
        // The caption starts 53 pixels down: 48 for the picture and a gap of 5.
        DrawTextInBox(canvas, {r.left, r.top + 53, r.right, r.top + 53 + lineHeight},
                      LangString(terminal->IsStart() ? IDS_START : IDS_STOP), DIAGRAM_TEXT_CENTER);
        return;
    }

    const bool isEvent = node.IsFlowEvent();
    wxString description;
    if (auto* event = dynamic_cast<CUMLEntityEvent*>(&node))
    {
        CMyEvent record;
        // The node keeps its record as text; it is parsed at each drawing, so the description
        // follows the text as it stands.
        record.FromText(event->GetRecordText(), "|");
        const CProtocol* protocol = event->GetProtocol();
        // Without a protocol there are no zones to hand over, and the description is asked for
        // with a null pointer.
        description = record.GetDescription(protocol != nullptr ? &protocol->GetEventZones() : nullptr);
    }
    else if (auto* action = dynamic_cast<CUMLEntityAction*>(&node))
    {
        CAction record;
        record.ParseParams(action->GetRecordText());
        description = record.GetDescription();
    }
    // A node that matched neither record type still gets its heading and panel; the description is
    // then empty and the panel stays blank.
    DrawImageAt(canvas, isEvent ? kBmpEvent : kBmpAction, 0, 16, r.left, r.top + 2);
    canvas.SetFont(DiagramFontFace(), fontHeight, true);
    DrawTextInBox(canvas, {r.left + 20, r.top, r.right, r.top + lineHeight},
                  LangString(isEvent ? IDS_EVENT : IDS_ACTION), DIAGRAM_TEXT_LEFT);
    RectD text{r.left, r.top + lineHeight + m, r.right, static_cast<double>(rect.bottom) - 2 * h};
    // No outline: the null pen leaves the white panel as a bare fill inside the node's own border.
    canvas.SetPen(kBlack, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kWhite);
    canvas.DrawRectangle(text);
    text = {text.left + m, text.top + m, text.right - m, text.bottom - m};
    canvas.SetFont(DiagramFontFace(), fontHeight, false);
    DrawTextInBox(canvas, text, description, DIAGRAM_TEXT_WORDBREAK);
}

// Unit vector from p toward q; a segment without length is taken as coming from the left.
platform::PointD Toward(platform::PointD p, platform::PointD q)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double length = std::hypot(dx, dy);
    // Dividing by a zero length would give no usable direction, so a fixed one is returned.
    if (length == 0)
        return {-1, 0};
    // For p (0, 0) and q (30, 40) the length is 50 and the result is (0.6, 0.8).
    return {dx / length, dy / length};
}

// Draws a triangle with its point at tip and its base length pixels further along back, which must
// be a unit vector leading from the tip into the line. With tip (100, 50), back (-1, 0), length 16
// and half width 4, the base corners are (84, 46) and (84, 54). An unfilled head is painted white,
// so it hides the line beneath it.
void DrawArrowhead(Canvas& canvas, platform::PointD tip, platform::PointD back, double length,
                   double halfWidth, bool filled)
{
    const platform::PointD n{-back.y, back.x};
    const platform::PointD base{tip.x + back.x * length, tip.y + back.y * length};
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(filled ? kBlack : kWhite);
    canvas.DrawPolygon({tip,
                        {base.x + n.x * halfWidth, base.y + n.y * halfWidth},
                        {base.x - n.x * halfWidth, base.y - n.y * halfWidth}});
}

// Places the title and the four end labels of a segment. The rectangle's left and top are the
// start point and its right and bottom the end point, so either pair may run backwards.
// DrawSegment must have selected the font, because label widths are measured here.
void DrawSegmentTexts(Canvas& canvas, const CUMLLineSegment& segment, const PixelRect& rect, int hm,
                      int lineHeight)
{
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (segment.IsHorizontal())
    {
        // When the line runs to the left its start is on the right, so the start and end labels
        // swap their alignment.
        const bool toRight = r >= l;
        const double x0 = std::min(l, r), x1 = std::max(l, r);
        const int startAlign = toRight ? DIAGRAM_TEXT_LEFT : DIAGRAM_TEXT_RIGHT;
        const int endAlign = toRight ? DIAGRAM_TEXT_RIGHT : DIAGRAM_TEXT_LEFT;
        // Labels of both ends share one box per side of the line and are told apart by alignment
        // alone.
        const RectD above{x0 + hm, t - lineHeight - hm, x1 - hm, t - hm};
        const RectD below{x0 + hm, b + hm, x1 - hm, b + lineHeight + hm};
        DrawTextInBox(canvas, RectD{x0, t - lineHeight - hm, x1, t}, segment.GetTitle(), DIAGRAM_TEXT_CENTER);
        DrawTextInBox(canvas, above, segment.m_startLabel, startAlign);
        DrawTextInBox(canvas, below, segment.m_secondaryStartLabel, startAlign);
        DrawTextInBox(canvas, above, segment.m_endLabel, endAlign);
        DrawTextInBox(canvas, below, segment.m_secondaryEndLabel, endAlign);
        return;
    }
    const double y0 = std::min(t, b), y1 = std::max(t, b);
    const wxString& title = segment.GetTitle();
    if (!title.empty())
    {
        // The title's box is cut to the measured width, so the text stands to the left of the line
        // and is centred along its height.
        const double width = canvas.GetTextExtent(PrintableDiagramText(title)).width;
        DrawTextInBox(canvas, {r - 2 * hm - width, y0, r - hm, y1}, title,
                      DIAGRAM_TEXT_RIGHT | DIAGRAM_TEXT_VCENTER);
    }
    // A line drawn upward has its start at the bottom, so the label rows are laid out from the
    // other side of each end point.
    const bool down = b >= t;
    // Next to the start point and to the end point, along the line.
    const auto nearStart = [&](double x0, double x1) {
        return down ? RectD{x0, t, x1, t + lineHeight} : RectD{x0, t - lineHeight, x1, t};
    };
    const auto nearEnd = [&](double x0, double x1) {
        return down ? RectD{x0, b - lineHeight, x1, b} : RectD{x0, b, x1, b + lineHeight};
    };
    // These boxes are just wide enough for their text plus gaps. On a vertical line at x 100, with
    // hm 4 and text 30 wide, the main label's box is 62 to 96 and its text 66 to 96; the secondary
    // label's box is 104 to 138 and its text 108 to 138.
    const auto left = [&](const wxString& text)
    { return l - canvas.GetTextExtent(PrintableDiagramText(text)).width - 2 * hm; };
    const auto right = [&](const wxString& text)
    { return r + canvas.GetTextExtent(PrintableDiagramText(text)).width + 2 * hm; };
    DrawTextInBox(canvas, nearStart(left(segment.m_startLabel), r - hm), segment.m_startLabel,
                  DIAGRAM_TEXT_RIGHT);
    DrawTextInBox(canvas, nearEnd(left(segment.m_endLabel), r - hm), segment.m_endLabel, DIAGRAM_TEXT_RIGHT);
    DrawTextInBox(canvas, nearStart(l + hm, right(segment.m_secondaryStartLabel)),
                  segment.m_secondaryStartLabel, DIAGRAM_TEXT_RIGHT);
    DrawTextInBox(canvas, nearEnd(l + hm, right(segment.m_secondaryEndLabel)), segment.m_secondaryEndLabel,
                  DIAGRAM_TEXT_RIGHT);
}

// Draws the line first, then the texts, then the end decorations, which are filled and so must
// come last to cover the end of the line.
void DrawSegment(Canvas& canvas, CUMLLineSegment& segment, const PixelRect& rect)
{
    const double zoom = segment.GetZoom();
    const int style = segment.GetStyle();
    const platform::PointD start{static_cast<double>(rect.left), static_cast<double>(rect.top)};
    const platform::PointD end{static_cast<double>(rect.right), static_cast<double>(rect.bottom)};
    // The style hides just the line itself; texts and decorations are still drawn.
    if ((style & STYLE_INVISIBLE) == 0)
    {
        if ((style & STYLE_DASHED) != 0)
            canvas.SetPen(kBlack, 1, platform::PS_DOT);
        else
            canvas.SetPen(kBlack, 2);
        canvas.DrawLine(start.x, start.y, end.x, end.y);
    }
    const int hm = TruncateToInt(segment.GetMarkerSize().cx * zoom * 0.5 + 0.5);
    const int lineHeight = ZoomLength(14, zoom);
    canvas.SetFont(DiagramFontFace(), ZoomLength(12, zoom), false);
    canvas.SetTextColour(kBlack);
    DrawSegmentTexts(canvas, segment, rect, hm, lineHeight);

    // Half the marker height sets the size of the decorations: a height of 8 gives, at zoom 1,
    // heads and diamonds 16 long and 4 to each side.
    const double h = segment.GetMarkerSize().cy / 2.0;
    const int endSide = segment.GetEndSide(LINK_END);
    const int startSide = segment.GetEndSide(LINK_START);
    // A decoration goes to the attached end when only the other end is on a node.
    const bool endAtStart = !IsNodeSide(endSide) && IsNodeSide(startSide);
    const bool startAtEnd = !IsNodeSide(startSide) && IsNodeSide(endSide);
    const platform::PointD endPoint = endAtStart ? start : end;
    // Points from the decorated end back into the line, also when the decoration has been moved to
    // the start.
    const platform::PointD endBack = Toward(endPoint, endAtStart ? end : start);
    const double along = ZoomLength(4 * h, zoom);
    const double across = ZoomLength(h, zoom);
    if ((style & STYLE_FILLED_DIAMOND) != 0)
    {
        // The normal to the line, used to set the diamond's two side corners off from its middle.
        const platform::PointD n{-endBack.y, endBack.x};
        const platform::PointD mid{endPoint.x + endBack.x * along / 2, endPoint.y + endBack.y * along / 2};
        canvas.SetPen(kBlack);
        canvas.SetSolidBrush(kBlack);
        canvas.DrawPolygon({endPoint,
                            {mid.x + n.x * across, mid.y + n.y * across},
                            {endPoint.x + endBack.x * along, endPoint.y + endBack.y * along},
                            {mid.x - n.x * across, mid.y - n.y * across}});
    }
    if ((style & STYLE_CIRCLECROSS) != 0)
    {
        const double radius = ZoomLength(16, zoom) / 2.0;
        // The centre lies one radius back, so the circle touches the end point from the line's
        // side.
        const platform::PointD c{endPoint.x + endBack.x * radius, endPoint.y + endBack.y * radius};
        canvas.SetPen(kBlack);
        canvas.SetSolidBrush(kWhite);
        canvas.DrawEllipse({c.x - radius, c.y - radius, c.x + radius, c.y + radius});
        canvas.DrawLine(c.x - radius, c.y, c.x + radius - 1, c.y);
        canvas.DrawLine(c.x, c.y - radius, c.x, c.y + radius - 1);
    }
    if ((style & STYLE_ARROWHEAD) != 0)
        DrawArrowhead(canvas, endPoint, endBack, along, across, false);
    if ((style & STYLE_FILLED_ARROWHEAD) != 0)
    {
        // Unlike the other decorations, the filled arrowhead belongs to the start and moves to the
        // end when only the end is on a node.
        const platform::PointD point = startAtEnd ? end : start;
        DrawArrowhead(canvas, point, Toward(point, startAtEnd ? start : end), along, across, true);
    }
    canvas.SetSolidBrush(kWhite);
}
} // namespace

int ZoomLength(double value, double zoom)
{
    // For lengths of zero and up this rounds to the nearest pixel, halves upward: 14 at zoom 1.25
    // is 17.5 and gives 18.
    return TruncateToInt(value * zoom + 0.5);
}

// Draws text in one of two ways. With word breaking, the text is wrapped to the box and clipped to
// it; otherwise it becomes a single line that may run past the box's edges. The font must be set
// beforehand, as it decides wrapping, line height and alignment.
void DrawTextInBox(Canvas& canvas, const RectD& box, const wxString& stored, int flags)
{
    if (stored.empty())
        return;
    // Callers that measure a text to size its box apply the same conversion, so their widths match
    // what is drawn.
    const wxString text = PrintableDiagramText(stored);
    const RectD b = box.Normalized();
    const double lineHeight = canvas.GetFontMetrics().height;
    std::vector<wxString> lines;
    if ((flags & DIAGRAM_TEXT_WORDBREAK) != 0)
        lines = WrapTextLines(canvas, text, b.right - b.left);
    else
    {
        wxString line = text;
        // A CR LF pair turns into one space, not two: the CR is dropped and the LF replaced.
        line.Replace("\r", wxString());
        line.Replace("\n", " ");
        lines.push_back(line);
    }
    double y = b.top;
    if ((flags & DIAGRAM_TEXT_VCENTER) != 0 && lines.size() == 1)
        y = b.top + std::trunc((b.bottom - b.top - lineHeight) / 2);
    // ResetClip drops the whole clip and not just the part added here, so the earlier one is kept
    // and set again at the end.
    const PixelRect before = canvas.GetDeviceClip();
    const bool clip = (flags & DIAGRAM_TEXT_WORDBREAK) != 0;
    if (clip)
        canvas.Clip(DeviceBox(canvas, b));
    for (const wxString& line : lines)
    {
        const double width = canvas.GetTextExtent(line).width;
        double x = b.left;
        // Centre is tested before right and wins if both flags are set; left has the value 0 and
        // is what remains.
        if ((flags & DIAGRAM_TEXT_CENTER) != 0)
            x = b.left + std::trunc((b.right - b.left - width) / 2);
        else if ((flags & DIAGRAM_TEXT_RIGHT) != 0)
            x = b.right - width;
        canvas.DrawText(x, y, line);
        y += lineHeight;
        // Tested after drawing, so the first line is drawn even in a very low box, and a last line
        // that fits only in part is still shown, cut by the clip.
        if (y >= b.bottom && clip)
            break;
    }
    if (clip)
    {
        canvas.ResetClip();
        canvas.Clip(before);
    }
}

void DrawEntityZoomed(Canvas& canvas, CDiagramEntity& object, double zoom)
{
    object.SetZoom(zoom);
    // Each edge is scaled by itself instead of adding a scaled width to the left, so objects that
    // touch on the paper share the same pixel edge. The order of the edges is kept, which a
    // segment needs for its direction.
    const PixelRect rect{ZoomLength(object.GetLeft(), zoom), ZoomLength(object.GetTop(), zoom),
                         ZoomLength(object.GetRight(), zoom), ZoomLength(object.GetBottom(), zoom)};
    DrawEntity(canvas, object, rect);
    if (object.IsSelected())
        DrawEntityMarkers(canvas, object, rect);
}

// The order of the tests matters: the more specific kinds come first, and the plain rectangle at
// the end takes whatever none of them claimed.
void DrawEntity(Canvas& canvas, CDiagramEntity& object, const PixelRect& rect)
{
    if (auto* segment = dynamic_cast<CUMLLineSegment*>(&object))
    {
        DrawSegment(canvas, *segment, rect);
        return;
    }
    if (DrawClassDiagramObject(canvas, object, rect))
        return;
    auto* uml = dynamic_cast<CUMLEntity*>(&object);
    if (uml != nullptr &&
        (uml->IsFlowEvent() || uml->IsFlowAction() || dynamic_cast<CUMLEntityStartStop*>(uml)))
    {
        DrawNode(canvas, *uml, rect);
        return;
    }
    // An object that is not a CUMLEntity has no colour or title to ask for and becomes an empty
    // white box.
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(uml != nullptr ? uml->GetBkColor() : kWhite);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
    if (uml != nullptr && !uml->GetTitle().empty())
    {
        canvas.SetFont(DiagramFontFace(), ZoomLength(12, uml->GetZoom()), false);
        canvas.SetTextColour(kBlack);
        DrawTextInBox(canvas,
                      {static_cast<double>(rect.left), static_cast<double>(rect.top),
                       static_cast<double>(rect.right), static_cast<double>(rect.bottom)},
                      uml->GetTitle(), DIAGRAM_TEXT_CENTER | DIAGRAM_TEXT_WORDBREAK);
    }
}

void DrawMarkerSquare(Canvas& canvas, const PixelRect& square)
{
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(kBlack);
    canvas.DrawRectangle(square.left, square.top, square.right, square.bottom);
}

// Shows as many handles as the object can be dragged by: two for a segment, four for an object
// that asks for corners only, eight for the rest.
void DrawEntityMarkers(Canvas& canvas, const CDiagramEntity& object, const PixelRect& rect)
{
    if (dynamic_cast<const CUMLLineSegment*>(&object) != nullptr)
    {
        // For a segment these two handles are its start and end points, since its rectangle runs
        // from one to the other.
        DrawMarkerSquare(canvas, object.GetMarkerRect(DEHT_TOPLEFT, rect));
        DrawMarkerSquare(canvas, object.GetMarkerRect(DEHT_BOTTOMRIGHT, rect));
        return;
    }
    if (DrawsCornerMarkersOnly(object))
    {
        for (int handle : {DEHT_TOPLEFT, DEHT_TOPRIGHT, DEHT_BOTTOMLEFT, DEHT_BOTTOMRIGHT})
            DrawMarkerSquare(canvas, object.GetMarkerRect(handle, rect));
        return;
    }
    for (int handle : {DEHT_TOPLEFT, DEHT_TOPMIDDLE, DEHT_TOPRIGHT, DEHT_BOTTOMLEFT, DEHT_BOTTOMMIDDLE,
                       DEHT_BOTTOMRIGHT, DEHT_RIGHTMIDDLE, DEHT_LEFTMIDDLE})
        DrawMarkerSquare(canvas, object.GetMarkerRect(handle, rect));
}
