/*
 * Draws the command bar's pictures with vector calls, so no image resources are loaded.
 * DrawBarGlyph makes a fully transparent wxImage, paints one glyph on it through a
 * wxGraphicsContext and returns it as a bitmap. Triangle strokes and fills with the pen and brush
 * in force, while Magnifier and Camera set their own and leave them changed. Whatever is drawn
 * after those two therefore has to choose its colours again. Later shapes cover earlier ones, so
 * the order of calls within a glyph matters.
 */
#include "video/ui/BarGlyphs.h"

#include <wx/graphics.h>
#include <wx/image.h>

#include <memory>

namespace
{

// The edge lies at x0 and the tip at x1, so the order of the two sets the direction: x0 = 6, x1 =
// 17 points right, x0 = 18, x1 = 9 points left.
void Triangle(wxGraphicsContext& gc, double x0, double y0, double x1, double yMid, double y1)
{
    wxGraphicsPath path = gc.CreatePath();
    path.MoveToPoint(x0, y0);
    path.AddLineToPoint(x1, yMid);
    path.AddLineToPoint(x0, y1);
    path.CloseSubpath();
    gc.FillPath(path);
    gc.StrokePath(path);
}

void Magnifier(wxGraphicsContext& gc, int sign)
{
    gc.SetPen(wxPen(wxColour(60, 60, 60), 2));
    gc.SetBrush(wxBrush(wxColour(220, 235, 250)));
    gc.DrawEllipse(4, 2, 12, 12);
    gc.SetPen(wxPen(wxColour(60, 60, 60), 3));
    gc.StrokeLine(14.5, 12.5, 20, 18);
    gc.SetPen(wxPen(wxColour(30, 30, 30), 2));
    // Both signs need the horizontal stroke: alone it is the minus, and the vertical one below
    // turns it into a plus. They cross at (10, 8), the centre of the lens; 0 leaves the lens
    // empty.
    if (sign != 0)
        gc.StrokeLine(7, 8, 13, 8);
    if (sign > 0)
        gc.StrokeLine(10, 5, 10, 11);
}

void Camera(wxGraphicsContext& gc)
{
    gc.SetPen(wxPen(wxColour(40, 40, 40), 1));
    gc.SetBrush(wxBrush(wxColour(80, 90, 105)));
    gc.DrawRoundedRectangle(2, 6, 16, 11, 2);
    gc.DrawRectangle(6, 4, 6, 3);
    gc.SetBrush(wxBrush(wxColour(190, 210, 230)));
    gc.DrawEllipse(6.5, 8, 7, 7);
}

} // namespace

wxBitmap DrawBarGlyph(BarGlyph glyph, bool withArrow)
{
    const bool icon = glyph == BarGlyph::NoEntry || glyph == BarGlyph::Warning || glyph == BarGlyph::Tick;
    const int w = icon ? 16 : 24;
    const int h = icon ? 16 : 20;
    wxImage image(w, h);
    image.InitAlpha();
    // InitAlpha starts an image without a mask as opaque, so each pixel is cleared here; otherwise
    // the glyph would sit on a black rectangle.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetAlpha(x, y, 0);
    {
        // The context copies its pixels back to the image when it is destroyed. The enclosing
        // block ends its life before the bitmap is made from the image.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const wxColour dark(50, 60, 75);
        const wxColour green(46, 158, 68);
        // Defaults for the glyphs that set no colours of their own, such as Pause and Next.
        gc->SetPen(wxPen(dark, 1));
        gc->SetBrush(wxBrush(dark));
        switch (glyph)
        {
        case BarGlyph::Play:
            gc->SetBrush(wxBrush(green));
            gc->SetPen(wxPen(wxColour(29, 109, 46), 1));
            Triangle(*gc, 6, 3, 17, 10, 17);
            break;
        case BarGlyph::Pause:
            gc->DrawRectangle(7, 3, 4, 14);
            gc->DrawRectangle(14, 3, 4, 14);
            break;
        case BarGlyph::First:
            gc->DrawRectangle(5, 4, 3, 12);
            Triangle(*gc, 18, 4, 9, 10, 16);
            break;
        case BarGlyph::Previous:
            Triangle(*gc, 12, 4, 4, 10, 16);
            Triangle(*gc, 20, 4, 12, 10, 16);
            break;
        case BarGlyph::Next:
            Triangle(*gc, 4, 4, 12, 10, 16);
            Triangle(*gc, 12, 4, 20, 10, 16);
            break;
        case BarGlyph::Last:
            Triangle(*gc, 6, 4, 15, 10, 16);
            gc->DrawRectangle(16, 4, 3, 12);
            break;
        case BarGlyph::ZoomOut:
            Magnifier(*gc, -1);
            break;
        case BarGlyph::ZoomFit:
            Magnifier(*gc, 0);
            break;
        case BarGlyph::ZoomIn:
            Magnifier(*gc, 1);
            break;
        case BarGlyph::RecordNow:
            Camera(*gc);
            break;
        case BarGlyph::RecordProtocol:
            Camera(*gc);
            gc->SetPen(wxPen(wxColour(40, 40, 40), 1));
            gc->SetBrush(wxBrush(*wxWHITE));
            // Painted after the camera to cover its upper right corner: the body reaches x = 18,
            // the sheet starts at 15.
            gc->DrawRectangle(15, 1, 8, 7);
            gc->SetBrush(wxBrush(wxColour(74, 111, 165)));
            gc->DrawRectangle(15, 1, 8, 2);
            break;
        case BarGlyph::StopRecord:
            Camera(*gc);
            gc->SetPen(wxPen(wxColour(144, 16, 16), 1));
            gc->SetBrush(wxBrush(wxColour(224, 32, 32)));
            gc->DrawEllipse(15, 1, 8, 8);
            break;
        case BarGlyph::NoEntry:
            gc->SetPen(wxPen(wxColour(140, 20, 20), 1));
            gc->SetBrush(wxBrush(wxColour(215, 40, 40)));
            gc->DrawEllipse(0.5, 0.5, 15, 15);
            gc->SetBrush(wxBrush(*wxWHITE));
            // Without an outline the bar stays exactly 3 high, from 6.5 to 9.5, centred on the
            // disc's middle at 8.
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->DrawRectangle(3, 6.5, 10, 3);
            break;
        case BarGlyph::Warning:
            gc->SetPen(wxPen(wxColour(160, 90, 0), 1));
            gc->SetBrush(wxBrush(wxColour(245, 150, 20)));
            Triangle(*gc, 8, 1, 15, 14.5, 1);
            gc->SetPen(wxPen(*wxWHITE, 2));
            gc->StrokeLine(8, 5, 8, 10);
            gc->StrokeLine(8, 12, 8, 13);
            break;
        case BarGlyph::Tick:
            gc->SetPen(wxPen(wxColour(30, 140, 50), 3));
            gc->StrokeLine(2, 8, 6, 13);
            gc->StrokeLine(6, 13, 14, 3);
            break;
        }
        // The arrow spans x 19 to 24, which lies outside a 16-pixel icon, so icons ignore the
        // flag.
        if (withArrow && !icon)
        {
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(wxColour(70, 70, 70)));
            wxGraphicsPath path = gc->CreatePath();
            path.MoveToPoint(19, 15);
            path.AddLineToPoint(24, 15);
            path.AddLineToPoint(21.5, 18);
            path.CloseSubpath();
            gc->FillPath(path);
        }
    }
    return wxBitmap(image);
}
