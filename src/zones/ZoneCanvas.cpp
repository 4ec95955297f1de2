/*
 * Turns a zone's stored style into canvas state and fills pixel regions with it. A caller first
 * picks the brush and pen with SelectZoneBrush and SelectZonePen, then fills a region or what lies
 * outside it; both fills use whatever brush the canvas holds at that moment. FillOutsideRegion
 * works through FillZoneRegion, which puts the pen back when done. DrawHighlightRect stands apart:
 * it sets its own colours and leaves its frame pen and a null brush on the canvas.
 */
#include "zones/ZoneCanvas.h"

#include <cmath>
#include <vector>

void SelectZoneBrush(platform::Canvas& canvas, const CDrawObj& zone)
{
    if (!zone.m_bBrush)
    {
        canvas.SetNullBrush();
        return;
    }
    switch (zone.m_LogBrush.BkgStyle)
    {
    case kBrushSolid:
        canvas.SetSolidBrush(zone.m_LogBrush.BkgColor);
        break;
    case kBrushHatched:
        canvas.SetHatchBrush(static_cast<int>(zone.m_LogBrush.BkgHatch), zone.m_LogBrush.BkgColor);
        break;
    default:
        canvas.SetNullBrush();
        break;
    }
}

void SelectZonePen(platform::Canvas& canvas, const CDrawObj& zone)
{
    if (!zone.m_bPen)
    {
        canvas.SetPen(0, 1, platform::PS_NULL);
        return;
    }
    // Styles beyond GDI's basic ones (user styles) are stored by other versions: drawn solid.
    const int style =
        zone.m_LogPen.LineStyle <= 6 ? static_cast<int>(zone.m_LogPen.LineStyle) : platform::PS_SOLID;
    canvas.SetPen(zone.m_LogPen.LineColor, zone.m_LogPen.Width.x, style);
}

void FillZoneRegion(platform::Canvas& canvas, const platform::PixelRegion& region)
{
    // One fill for every band: scaled down, bands filled apart would share edge pixels, each
    // half covered, and the rows beside a shape would show as streaks.
    std::vector<platform::Canvas::Ring> rings;
    for (const auto& r : region.Rects())
    {
        // Vertices are pixel centres: a band's pixels [l, r) run from l - 0.5 to r - 0.5.
        const double l = r.left - 0.5, t = r.top - 0.5, right = r.right - 0.5, b = r.bottom - 0.5;
        // Columns [10, 13) give the edges 9.5 and 12.5, which take in the centres 10, 11 and 12
        // and stop short of 13.
        rings.push_back({{l, t}, {right, t}, {right, b}, {l, b}});
    }
    if (rings.empty())
        return;
    // An outline would widen each band by its pen, so it is off for the fill. An empty region has
    // returned before the pen is touched.
    const platform::CanvasPen pen = canvas.GetPen();
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.DrawPolyPolygon(rings);
    canvas.SetPen(pen.colour, pen.width, pen.style);
}

void FillOutsideRegion(platform::Canvas& canvas, const platform::PixelRegion& region)
{
    const platform::RectD box = canvas.GetClipBox();
    // Rounded outwards so that a partly visible pixel at the edge is filled too: a box from 0.4 to
    // 99.2 becomes 0 to 100.
    const platform::PixelRegion all = platform::PixelRegion::FromRect(
        {static_cast<int>(std::floor(box.left)), static_cast<int>(std::floor(box.top)),
         static_cast<int>(std::ceil(box.right)), static_cast<int>(std::ceil(box.bottom))});
    FillZoneRegion(canvas, all.Subtract(region));
}

void DrawHighlightRect(platform::Canvas& canvas, const CRect& rect, int look)
{
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    auto fill = [&](COLORREF colour, int top, int bottom)
    {
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.SetSolidBrush(colour);
        canvas.DrawRectangle(l, top, r, bottom);
    };
    COLORREF frame = 0;
    switch (look)
    {
    case 213:
    {
        // Vertical gradient, one row at a time.
        const int rows = std::max(1, b - t);
        for (int y = t; y < b; ++y)
        {
            // With 11 rows, the sixth has f = 5 / 10 = 0.5 and green 229 - 15 = 214. A single row
            // takes 0, which avoids a division by zero.
            const double f = rows > 1 ? double(y - t) / (rows - 1) : 0.0;
            auto mix = [f](int a, int z) { return static_cast<int>(std::lround(a + (z - a) * f)); };
            fill(RGB(mix(248, 249), mix(229, 199), mix(211, 98)), y, y + 1);
        }
        frame = RGB(44, 71, 92);
        break;
    }
    case 214:
        fill(RGB(178, 216, 244), t, b);
        frame = RGB(0, 120, 215);
        break;
    case 218:
        fill(RGB(198, 207, 224), t, b);
        fill(RGB(210, 220, 236), t, (t + b) / 2);
        frame = RGB(143, 153, 181);
        break;
    default:
        fill(RGB(255, 211, 80), t, b);
        fill(RGB(255, 239, 175), t, (t + b) / 2);
        frame = RGB(213, 197, 145);
        break;
    }
    canvas.SetNullBrush();
    canvas.SetPen(frame, 1, platform::PS_SOLID);
    // The rectangle leaves out its right and bottom edges, so the frame runs on r - 1 and b - 1 to
    // stay inside it.
    canvas.DrawPolyline({{double(l), double(t)},
                         {double(r - 1), double(t)},
                         {double(r - 1), double(b - 1)},
                         {double(l), double(b - 1)},
                         {double(l), double(t)}});
}
