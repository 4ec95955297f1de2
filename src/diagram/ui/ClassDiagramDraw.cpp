// Drawing of the class-diagram objects.
#include "diagram/ui/ClassDiagramDraw.h"

#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/ui/DiagramDraw.h"

#include <algorithm>

using platform::Canvas;
using platform::PixelRect;
using platform::RectD;

namespace
{
constexpr platform::Colour kBlack = 0x000000;
constexpr platform::Colour kWhite = 0xFFFFFF;

// Bold follows from the weight: at 600 or more the bold flag is set too, so the 700 used for
// titles is bold and the 400 used for members is not.
void SelectFont(Canvas& canvas, double height, int weight, bool italic = false, bool underline = false)
{
    platform::CanvasFont font;
    font.face = DiagramFontFace();
    font.pixelHeight = height;
    font.weight = weight;
    font.bold = weight >= 600;
    font.italic = italic;
    font.underline = underline;
    canvas.SetFont(font);
}

// Follows the UML convention: an abstract member is set in italics and a static one underlined; a
// member that is both gets both.
void SelectMemberFont(Canvas& canvas, double height, int flags)
{
    SelectFont(canvas, height, 400, (flags & MEMBER_ABSTRACT) != 0, (flags & MEMBER_STATIC) != 0);
}

RectD Box(double l, double t, double r, double b)
{
    return {l, t, r, b};
}

// Lays the class out from top to bottom: header (stereotype, title, properties), a line, the
// attributes, a line, the operations. A running y marks the next free row, so a row added in one
// part pushes down what follows. Sizes come from the zoom stored on the object, which has to match
// the scale of rect.
void DrawClassBox(Canvas& canvas, const CUMLEntityClass& box, const PixelRect& rect)
{
    const double zoom = box.GetZoom();
    const int m = ZoomLength(box.GetMarkerSize().cx, zoom);
    // Integer half of the margin, used as the smaller inset: a margin of 7 gives 3.
    const int h = m / 2;
    const int lh = ZoomLength(14, zoom);
    const double fontHeight = ZoomLength(12, zoom);
    const unsigned flags = box.GetDisplayOptions();
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(box.GetBkColor());
    canvas.DrawRoundedRectangle(Box(rect.left, rect.top, rect.right, rect.bottom), 20, 20);
    canvas.SetTextColour(kBlack);

    RectD text = Box(rect.left + m, rect.top + h, rect.right - m, rect.bottom - h);
    // Counts the header's text rows, because the dividing line below is placed from this number
    // and not from where the text ended. The title takes one row, the stereotype adds one, the
    // properties add one each.
    int rows = 1;
    if (!box.GetStereotype().empty())
    {
        SelectFont(canvas, fontHeight, 400);
        DrawTextInBox(canvas, Box(text.left, text.top, text.right, text.top + lh),
                      wxString::FromUTF8("\xC2\xAB ") + box.GetStereotype() + wxString::FromUTF8(" \xC2\xBB"),
                      DIAGRAM_TEXT_CENTER);
        rows = 2;
        text.top += lh;
    }
    // The name of an abstract class is set in italics, as abstract members are.
    SelectFont(canvas, fontHeight, 700, box.IsAbstract());
    DrawTextInBox(canvas, Box(text.left, text.top, text.right, text.top + lh), box.GetTitle(),
                  DIAGRAM_TEXT_CENTER);
    wxString properties = box.Properties().GetString(2);
    if (!properties.empty())
    {
        // One property per line. The line breaks take effect only with DIAGRAM_TEXT_WORDBREAK,
        // since DrawTextInBox otherwise folds them into spaces.
        properties.Replace(", ", "\r\n");
        // Space is reserved by the number of properties, not by the lines the text wraps to. A
        // property too long for the width therefore uses up a neighbour's row, and what passes the
        // reserved height is clipped.
        const int count = box.Properties().GetSize();
        SelectFont(canvas, fontHeight, 400);
        text.top += lh;
        DrawTextInBox(canvas, Box(text.left, text.top, text.right, text.top + count * lh), properties,
                      DIAGRAM_TEXT_CENTER | DIAGRAM_TEXT_WORDBREAK);
        rows += count;
    }
    // At zoom 1 a row is 14 pixels, so a class with a stereotype and three properties has 5 rows
    // and its line lies 70 pixels plus the margin below the top.
    double y = rect.top + m + rows * lh;
    canvas.DrawLine(rect.left, y, rect.right, y);

    const bool noMarkers = (flags & DISPLAY_NO_MARKERS) != 0;
    const CAttributeContainer& attributes = box.Attributes();
    if ((flags & DISPLAY_NO_ATTRIBUTES) == 0)
        for (int i = 0; i < attributes.GetSize(); ++i)
        {
            const CAttribute& attribute = *attributes.GetAt(i);
            if (!box.IsAttributeShown(attribute))
                continue;
            SelectMemberFont(canvas, fontHeight, attribute.m_flags);
            DrawTextInBox(canvas, Box(rect.left + h, y, rect.right - h, y + lh),
                          attribute.GetDisplayString(noMarkers), DIAGRAM_TEXT_LEFT);
            y += lh;
        }
    // The last member drawn may have left an italic or underlined font behind, so the plain one is
    // selected again for the dots.
    SelectFont(canvas, fontHeight, 400);
    // One row of dots stands for the attributes left out, however many they are. It takes a row of
    // its own, so y moves on and the operations start lower.
    if (attributes.GetSize() != box.GetVisibleAttributeCount())
    {
        DrawTextInBox(canvas, Box(rect.left + h, y, rect.right - h, y + lh), "...", DIAGRAM_TEXT_LEFT);
        y += lh;
    }
    // A class without attributes keeps one blank row, so that the two dividing lines do not close
    // up on each other.
    if (attributes.GetSize() == 0)
        y += lh;
    y += h;
    canvas.DrawLine(rect.left, y, rect.right, y);
    y += h;

    const COperationContainer& operations = box.Operations();
    if ((flags & DISPLAY_NO_OPERATIONS) == 0)
        for (int i = 0; i < operations.GetSize(); ++i)
        {
            const COperation& operation = *operations.GetAt(i);
            if (!box.IsOperationShown(operation))
                continue;
            SelectMemberFont(canvas, fontHeight, operation.m_flags);
            DrawTextInBox(
                canvas, Box(rect.left + h, y, rect.right - h, y + lh),
                operation.GetDisplayString(noMarkers, (flags & DISPLAY_NO_OPERATION_ATTRIBUTE_NAMES) != 0),
                DIAGRAM_TEXT_LEFT);
            y += lh;
        }
    SelectFont(canvas, fontHeight, 400);
    // The same mark for operations left out. Nothing is drawn below it, so y need not move on.
    if (operations.GetSize() != box.GetVisibleOperationCount())
        DrawTextInBox(canvas, Box(rect.left + h, y, rect.right - h, y + lh), "...", DIAGRAM_TEXT_LEFT);
    // Leaves the white brush behind, as the other shapes here do when they have filled with an
    // object's own colour.
    canvas.SetSolidBrush(kWhite);
}

// Draws the dotted parameter box over the upper right corner of a class. It reaches one margin
// past the right edge and half a margin down into the class; the rest stands above the object's
// rectangle. Without a parameter type nothing is drawn.
void DrawTemplateParameter(Canvas& canvas, const CUMLEntityClassTemplate& box, const PixelRect& rect)
{
    if (box.GetParameterType().empty())
        return;
    const double zoom = box.GetZoom();
    const int m = ZoomLength(box.GetMarkerSize().cx, zoom);
    // Has to come before the width is measured, since GetTextExtent works with the font selected
    // on the canvas.
    SelectFont(canvas, ZoomLength(10, zoom), 400);
    // The box is at least half as wide as the class and grows with longer text. With a class 100
    // wide, a margin of 8 and text 30 wide, w is 50 and the box is 66 wide, from 58 left of the
    // class's right edge to 8 beyond it.
    const double w =
        std::max<double>((rect.right - rect.left) / 2,
                         canvas.GetTextExtent(PrintableDiagramText(box.GetParameterType())).width);
    RectD b;
    b.right = rect.right + m;
    b.left = b.right - 2 * m - w;
    b.bottom = rect.top + m / 2;
    b.top = b.bottom - ZoomLength(12, zoom) - m;
    canvas.SetPen(kBlack, 1, platform::PS_DOT);
    canvas.SetSolidBrush(kWhite);
    canvas.DrawRectangle(b);
    DrawTextInBox(canvas, Box(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1), box.GetParameterType(),
                  DIAGRAM_TEXT_CENTER | DIAGRAM_TEXT_VCENTER);
    // Back to a solid pen, so that the dots do not carry over into what is drawn next.
    canvas.SetPen(kBlack);
}

// Draws an ellipse filling the rectangle, with the name in one row above it. The name lies outside
// the object's rectangle and may be wider than it.
void DrawInterface(Canvas& canvas, const CUMLEntityInterface& object, const PixelRect& rect)
{
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(object.GetBkColor());
    canvas.DrawEllipse(Box(rect.left, rect.top, rect.right, rect.bottom));
    // Put back before the early return, so both ways out leave a white brush.
    canvas.SetSolidBrush(kWhite);
    if (object.GetTitle().empty())
        return;
    const double zoom = object.GetZoom();
    const int m = ZoomLength(object.GetMarkerSize().cx, zoom);
    SelectFont(canvas, ZoomLength(12, zoom), 700);
    canvas.SetTextColour(kBlack);
    RectD box = Box(rect.left, rect.top - ZoomLength(14, zoom), rect.right, rect.top);
    // How much the name and a margin on each side exceed the ellipse's width. The row is widened
    // by half of this to the left and right, which keeps the name centred. Ellipse 24, margin 8,
    // name 60: the excess is 52, so 26 are added on each side.
    const double excess =
        canvas.GetTextExtent(PrintableDiagramText(object.GetTitle())).width + 2 * m - (box.right - box.left);
    if (excess > 0)
    {
        const double half = static_cast<int>(excess) / 2;
        box.left -= half;
        box.right += half;
    }
    DrawTextInBox(canvas, box, object.GetTitle(), DIAGRAM_TEXT_CENTER);
}

void DrawLabel(Canvas& canvas, const CUMLEntityLabel& label, const PixelRect& rect)
{
    if (label.GetTitle().empty())
        return;
    // The stored size is held between 1 and 500 before scaling, so a zero or negative value still
    // gives a usable font.
    const double height = ZoomLength(std::clamp(label.m_pointSize, 1, 500), label.GetZoom());
    SelectFont(canvas, height, label.m_bold != 0 ? 700 : 400, label.m_italic != 0, label.m_underline != 0);
    // A label paints no background: the object's background colour serves as the colour of its
    // text.
    canvas.SetTextColour(label.GetBkColor());
    DrawTextInBox(canvas, Box(rect.left, rect.top, rect.right, rect.bottom), label.GetTitle(),
                  DIAGRAM_TEXT_WORDBREAK);
}

void DrawNote(Canvas& canvas, const CUMLEntityNote& note, const PixelRect& rect)
{
    const double zoom = note.GetZoom();
    const int m = ZoomLength(note.GetMarkerSize().cx, zoom);
    const double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(note.GetBkColor());
    // The outline leaves out the upper right corner, one margin wide and high; the polyline after
    // it draws the two inner edges of the folded corner.
    canvas.DrawPolygon({{l, t}, {r - m, t}, {r, t + m}, {r, b}, {l, b}});
    canvas.DrawPolyline({{r - m, t}, {r - m, t + m}, {r, t + m}});
    canvas.SetSolidBrush(kWhite);
    if (note.GetTitle().empty())
        return;
    SelectFont(canvas, ZoomLength(12, zoom), 400);
    canvas.SetTextColour(kBlack);
    // The top inset adds two integer halves and one pixel, which puts the text below the fold: a
    // margin of 8 gives 9, one pixel under the fold's edge.
    DrawTextInBox(canvas, Box(l + m / 2, t + m / 2 + m / 2 + 1, r - m / 2, b - m / 2), note.GetTitle(),
                  DIAGRAM_TEXT_WORDBREAK);
}

void DrawPackage(Canvas& canvas, const CUMLEntityPackage& package, const PixelRect& rect)
{
    const double zoom = package.GetZoom();
    const int m = ZoomLength(package.GetMarkerSize().cx, zoom);
    // The tab runs from one margin to nine margins from the left, but ends one margin before the
    // right edge when the package is too narrow. With a margin of 8, a package 200 wide has its
    // tab from 8 to 72, and one 60 wide from 8 to 52.
    const double tabRight = rect.left + 9 * m > rect.right ? rect.right - m : rect.left + 9 * m;
    canvas.SetPen(kBlack);
    canvas.SetSolidBrush(package.GetBkColor());
    canvas.DrawRectangle(Box(rect.left + m, rect.top, tabRight, rect.top + 2 * m));
    // The body starts one pixel above the tab's lower edge, so the two overlap instead of leaving
    // a gap. It is drawn second and covers the tab there.
    canvas.DrawRectangle(Box(rect.left, rect.top + 2 * m - 1, rect.right, rect.bottom));
    canvas.SetSolidBrush(kWhite);
    if (package.GetTitle().empty())
        return;
    SelectFont(canvas, ZoomLength(12, zoom), 700);
    canvas.SetTextColour(kBlack);
    DrawTextInBox(canvas, Box(rect.left, rect.top + 3 * m - 1, rect.right, rect.bottom), package.GetTitle(),
                  DIAGRAM_TEXT_CENTER);
}
} // namespace

// Picks the drawing routine by the object's run-time type. The result false lets DrawEntity go on
// to its other kinds of object.
bool DrawClassDiagramObject(Canvas& canvas, const CDiagramEntity& object, const PixelRect& rect)
{
    if (const auto* box = dynamic_cast<const CUMLEntityClass*>(&object))
    {
        DrawClassBox(canvas, *box, rect);
        // A template is drawn as a class first, and its parameter box then goes on top of the
        // class's corner.
        if (const auto* templ = dynamic_cast<const CUMLEntityClassTemplate*>(box))
            DrawTemplateParameter(canvas, *templ, rect);
        return true;
    }
    if (const auto* interface = dynamic_cast<const CUMLEntityInterface*>(&object))
        DrawInterface(canvas, *interface, rect);
    else if (const auto* label = dynamic_cast<const CUMLEntityLabel*>(&object))
        DrawLabel(canvas, *label, rect);
    else if (const auto* note = dynamic_cast<const CUMLEntityNote*>(&object))
        DrawNote(canvas, *note, rect);
    else if (const auto* package = dynamic_cast<const CUMLEntityPackage*>(&object))
        DrawPackage(canvas, *package, rect);
    else
        return false;
    return true;
}

bool DrawsCornerMarkersOnly(const CDiagramEntity& object)
{
    return dynamic_cast<const CUMLEntityInterface*>(&object) != nullptr;
}
