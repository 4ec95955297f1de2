#pragma once

// A small drawing surface in place of a GDI device context. Scene code draws through it so that
// the same drawing lands on screen (GcCanvas, over wxGraphicsContext) and in images made on worker
// threads (MatCanvas, over cv::Mat).
//
// Coordinates are doubles and name pixels as GDI's do: (x, y) is the centre of pixel (x, y), x to
// the right, y downwards. Lines run through pixel centres, so a one-pixel line at y = 5 lights row 5.
// Shapes given by a rectangle (l, t, r, b) follow GDI's Rectangle: the filled shape covers pixels
// l to r - 1 and t to b - 1, that is [l, r) x [t, b), and a pen's centre line runs through the
// centres of the outermost pixels, so a one-pixel outline stays inside [l, r) x [t, b) as well.
// An unordered rectangle is normalised first.
//
// Colours are COLORREF values, 0x00BBGGRR: red in the low byte. Pen and hatch styles take GDI's
// values, which are stored in experiment files.
//
// A canvas belongs to one thread at a time; MatCanvas may be used on any thread.

#include "platform/PixelRect.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

namespace platform
{

using Colour = std::uint32_t;

constexpr Colour MakeColour(int red, int green, int blue)
{
    return static_cast<Colour>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int ColourRed(Colour c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int ColourGreen(Colour c)
{
    return static_cast<int>(c >> 8 & 0xFF);
}
constexpr int ColourBlue(Colour c)
{
    return static_cast<int>(c >> 16 & 0xFF);
}

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
// Solid; on rectangles, rounded rectangles and ellipses the whole stroke stays inside the shape.
constexpr int PS_INSIDEFRAME = 6;

constexpr int HS_HORIZONTAL = 0; // -----
constexpr int HS_VERTICAL = 1;   // |||||
constexpr int HS_FDIAGONAL = 2;  // \\\\\ (down from left to right)
constexpr int HS_BDIAGONAL = 3;  // ///// (up from left to right)
constexpr int HS_CROSS = 4;      // +++++
constexpr int HS_DIAGCROSS = 5;  // xxxxx

struct PointD
{
    double x = 0;
    double y = 0;
};

struct SizeD
{
    double width = 0;
    double height = 0;
};

struct RectD
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    RectD Normalized() const
    {
        return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    }
};

// x' = a x + c y + tx, y' = b x + d y + ty (the layout of GDI's XFORM and cairo's matrix).
struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    PointD Apply(PointD p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // This transform applied after `inner`.
    Affine After(const Affine& inner) const
    {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    Affine Inverse() const
    {
        const double det = a * d - b * c;
        if (det == 0)
            return {};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    // The factor by which lengths grow on average (pen widths, curve steps).
    double LengthScale() const { return std::sqrt(std::abs(a * d - b * c)); }
};

struct CanvasPen
{
    Colour colour = 0;
    double width = 1;
    int style = PS_SOLID;
};

struct CanvasBrush
{
    enum class Kind
    {
        None,
        Solid,
        Hatch
    };
    Kind kind = Kind::None;
    Colour colour = 0;
    int hatch = HS_HORIZONTAL;
};

struct CanvasFont
{
    wxString face;
    double pixelHeight = 13;
    bool bold = false;
    bool italic = false;
    // 100 to 900 as CSS and GDI weigh fonts; bold is weight 600 and above.
    int weight = 400;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const CanvasFont&) const = default;
};

// Of the current font, in pixels: the part above the baseline, the part below it, and their sum.
struct FontMetrics
{
    double ascent = 0;
    double descent = 0;
    double height = 0;
};

// Whether device pixel (x, y) is drawn by a hatch: GDI's 8x8 patterns anchored at the device origin.
inline bool HatchPixel(int style, int x, int y)
{
    const bool horizontal = (y & 7) == 0;
    const bool vertical = (x & 7) == 0;
    const bool forward = ((x - y) & 7) == 0;
    const bool backward = ((x + y) & 7) == 0;
    switch (style)
    {
    case HS_HORIZONTAL:
        return horizontal;
    case HS_VERTICAL:
        return vertical;
    case HS_FDIAGONAL:
        return forward;
    case HS_BDIAGONAL:
        return backward;
    case HS_CROSS:
        return horizontal || vertical;
    default:
        return forward || backward;
    }
}

class Canvas
{
public:
    using Ring = std::vector<PointD>;

    virtual ~Canvas() = default;

    // Width in pixels, scaled by the transform; below 1 means 1. PS_NULL draws no outline.
    void SetPen(Colour colour, double width = 1, int style = PS_SOLID) { m_pen = {colour, width, style}; }
    void SetSolidBrush(Colour colour) { m_brush = {CanvasBrush::Kind::Solid, colour, 0}; }
    // Hatch lines in the colour; the pixels between them keep what was there (transparent
    // background mode).
    void SetHatchBrush(int hatchStyle, Colour colour)
    {
        m_brush = {CanvasBrush::Kind::Hatch, colour, hatchStyle};
    }
    void SetNullBrush() { m_brush = {}; }
    // Opacity of everything drawn from now on: 255 opaque, 0 invisible.
    void SetAlpha(int alpha) { m_alpha = std::clamp(alpha, 0, 255); }
    // pixelHeight is the height of a line of text (ascent plus descent).
    void SetFont(const wxString& face, double pixelHeight, bool bold = false, bool italic = false)
    {
        m_font = {face, pixelHeight, bold, italic, bold ? 700 : 400};
    }
    void SetFont(const CanvasFont& font)
    {
        m_font = font;
        m_font.weight = std::clamp(m_font.weight, 100, 900);
        m_font.bold = m_font.weight >= 600;
    }
    void SetTextColour(Colour colour) { m_textColour = colour; }

    const CanvasPen& GetPen() const { return m_pen; }
    const CanvasBrush& GetBrush() const { return m_brush; }
    int GetAlpha() const { return m_alpha; }
    const CanvasFont& GetFont() const { return m_font; }
    Colour GetTextColour() const { return m_textColour; }

    // Both end pixels are drawn (GDI's LineTo leaves out the last one).
    void DrawLine(double x0, double y0, double x1, double y1) { DrawPolyline({{x0, y0}, {x1, y1}}); }
    void DrawPolyline(const Ring& points)
    {
        if (HasPen() && !points.empty())
            StrokeRing(points, false);
    }
    // Filled with the brush by the even-odd rule, through the vertices' pixel centres, then outlined.
    void DrawPolygon(const Ring& points) { DrawPolyPolygon({points}); }
    // Several outlines filled together by the even-odd rule: a rectangle with a shape inside
    // fills only what lies between them.
    void DrawPolyPolygon(const std::vector<Ring>& rings)
    {
        if (HasBrush())
            FillRings(rings);
        if (HasPen())
            for (const auto& ring : rings)
                if (!ring.empty())
                    StrokeRing(ring, true);
    }
    void DrawRectangle(const RectD& rect)
    {
        DrawBoxShape(rect, [](const RectD& box) { return RectangleRing(box); });
    }
    void DrawRectangle(double l, double t, double r, double b) { DrawRectangle(RectD{l, t, r, b}); }
    // cornerWidth and cornerHeight: the size of the ellipse that rounds the corners, as GDI's RoundRect.
    void DrawRoundedRectangle(const RectD& rect, double cornerWidth, double cornerHeight)
    {
        DrawBoxShape(rect, [&](const RectD& box)
                     { return RoundedRectangleRing(box, cornerWidth, cornerHeight, StepsFor(box)); });
    }
    // The ellipse inscribed in the rectangle.
    void DrawEllipse(const RectD& rect)
    {
        DrawBoxShape(rect, [&](const RectD& box) { return EllipseRing(box, StepsFor(box)); });
    }
    // Part of the outline of the ellipse inscribed in the rectangle: from startDegrees over
    // sweepDegrees, angles from the +x axis turning clockwise on screen (towards +y). Pen only.
    void DrawArc(const RectD& rect, double startDegrees, double sweepDegrees)
    {
        if (!HasPen())
            return;
        const RectD box = Inset(FillBox(rect.Normalized()), 0.5);
        const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        const double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
        const int steps =
            std::max(2, static_cast<int>(StepsFor(box) * std::min(std::abs(sweepDegrees), 360.0) / 360.0));
        Ring points;
        for (int i = 0; i <= steps; ++i)
        {
            const double t = (startDegrees + sweepDegrees * i / steps) * std::numbers::pi / 180;
            points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
        StrokeRing(points, false);
    }
    // (x, y) is the top-left pixel of the text's box, as TextOut with TA_TOP | TA_LEFT; transparent
    // background. Underline and strike-out are drawn here, so both canvases place them alike.
    void DrawText(double x, double y, const wxString& text)
    {
        if (text.empty())
            return;
        PaintText(x, y, text);
        if (!m_font.underline && !m_font.strikeOut)
            return;
        const FontMetrics metrics = GetFontMetrics();
        const double width = GetTextExtent(text).width;
        const double thickness = std::max(1.0, std::floor(metrics.height / 14));
        const CanvasPen pen = m_pen;
        const CanvasBrush brush = m_brush;
        SetPen(m_textColour, 1, PS_NULL);
        SetSolidBrush(m_textColour);
        const auto bar = [&](double top)
        {
            const double t = std::floor(top);
            DrawRectangle(std::floor(x), t, std::floor(x + width), t + thickness);
        };
        if (m_font.underline)
            bar(y + metrics.ascent + std::max(1.0, metrics.descent / 3));
        if (m_font.strikeOut)
            bar(y + metrics.ascent * 2 / 3);
        m_pen = pen;
        m_brush = brush;
    }
    // Width and height of the text's box in the current font, before the transform.
    virtual SizeD GetTextExtent(const wxString& text) = 0;
    virtual FontMetrics GetFontMetrics() = 0;

    // Draws an 8-bit BGRA image scaled to the rectangle's pixels [l, r) x [t, b), composited over
    // what is there by its alpha and the canvas alpha. At its own size and an integer offset the
    // pixels land unchanged.
    void DrawImage(const cv::Mat& bgra, const RectD& rect)
    {
        const RectD box = rect.Normalized();
        if (bgra.empty() || bgra.type() != CV_8UC4 || box.right <= box.left || box.bottom <= box.top)
            return;
        PaintImage(bgra, box);
    }

    // As DrawImage, for an image whose colours are already multiplied by its alpha: what this
    // canvas draws on a BGRA image that started transparent.
    void DrawPremultipliedImage(const cv::Mat& bgra, const RectD& rect)
    {
        const RectD box = rect.Normalized();
        if (bgra.empty() || bgra.type() != CV_8UC4 || box.right <= box.left || box.bottom <= box.top)
            return;
        PaintPremultipliedImage(bgra, box);
    }

    // Draws an 8-bit BGR or grey image, opaque, over the rectangle's pixels [l, r) x [t, b). Each
    // device pixel takes the image pixel under its centre, without smoothing, so an enlarged frame
    // keeps square pixels. The canvas alpha is not applied.
    void DrawOpaqueImage(const cv::Mat& image, const RectD& rect)
    {
        const RectD box = rect.Normalized();
        if (image.empty() || (image.type() != CV_8UC3 && image.type() != CV_8UC1) || box.right <= box.left ||
            box.bottom <= box.top)
            return;
        PaintOpaqueImage(image, box);
    }

    // Transforms map drawing coordinates to pixels; each call applies after what was set before it,
    // to the coordinates given from then on.
    void PushTransform() { m_transformStack.push_back(m_transform); }
    void PopTransform()
    {
        if (m_transformStack.empty())
            return;
        m_transform = m_transformStack.back();
        m_transformStack.pop_back();
        TransformChanged();
    }
    void Translate(double dx, double dy) { Concat({1, 0, 0, 1, dx, dy}); }
    // Positive angles turn clockwise on screen (from +x towards +y), as GDI's world transform with
    // M11 = cos, M12 = sin, M21 = -sin, M22 = cos.
    void Rotate(double degrees, double cx, double cy)
    {
        const double t = degrees * std::numbers::pi / 180, cs = std::cos(t), sn = std::sin(t);
        Concat({cs, sn, -sn, cs, cx - cs * cx + sn * cy, cy - sn * cx - cs * cy});
    }
    void Scale(double sx, double sy) { Concat({sx, 0, 0, sy, 0, 0}); }
    // Any affine map, applied as the calls above are (a turn computed in single precision, a zoom).
    void Transform(const Affine& inner) { Concat(inner); }
    void ResetTransform()
    {
        m_transform = {};
        TransformChanged();
    }
    const Affine& GetTransform() const { return m_transform; }

    // Restricts drawing to device pixels [l, r) x [t, b), whatever the transform; clips add up.
    void Clip(const PixelRect& rect)
    {
        PixelRect next = rect;
        if (m_clip)
            next = {std::max(next.left, m_clip->left), std::max(next.top, m_clip->top),
                    std::min(next.right, m_clip->right), std::min(next.bottom, m_clip->bottom)};
        m_clip = next;
        ClipChanged();
    }
    void ResetClip()
    {
        m_clip.reset();
        ClipChanged();
    }
    // What may be drawn: the clip, or the whole surface; in device pixels.
    PixelRect GetDeviceClip() const
    {
        const PixelRect all = GetDeviceBounds();
        if (!m_clip)
            return all;
        return {std::max(all.left, m_clip->left), std::max(all.top, m_clip->top),
                std::min(all.right, m_clip->right), std::min(all.bottom, m_clip->bottom)};
    }
    // GDI's GetClipBox: the drawable pixels in drawing coordinates (their bounds under a turn), in
    // the rectangle convention, so DrawRectangle(GetClipBox()) covers them.
    RectD GetClipBox() const
    {
        const PixelRect clip = GetDeviceClip();
        const Affine back = m_transform.Inverse();
        const PointD corners[] = {{clip.left - 0.5, clip.top - 0.5},
                                  {clip.right - 0.5, clip.top - 0.5},
                                  {clip.right - 0.5, clip.bottom - 0.5},
                                  {clip.left - 0.5, clip.bottom - 0.5}};
        RectD box{1e300, 1e300, -1e300, -1e300};
        for (const auto& corner : corners)
        {
            const PointD p = back.Apply(corner);
            box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                   std::max(box.bottom, p.y)};
        }
        return {box.left + 0.5, box.top + 0.5, box.right + 0.5, box.bottom + 0.5};
    }
    virtual PixelRect GetDeviceBounds() const = 0;

    // The area a shape of the rectangle fills: its edges lie half a pixel outside the centres of
    // the outermost pixels. The rings below take such a box, for DrawPolyPolygon.
    static RectD FillBox(const RectD& r)
    {
        return {r.left - 0.5, r.top - 0.5, r.right - 0.5, r.bottom - 0.5};
    }
    static RectD Inset(const RectD& r, double by)
    {
        return {r.left + by, r.top + by, r.right - by, r.bottom - by};
    }
    static Ring RectangleRing(const RectD& box)
    {
        return {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    }
    static Ring EllipseRing(const RectD& box, int steps)
    {
        const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        const double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
        Ring ring;
        for (int i = 0; i < steps; ++i)
        {
            const double t = 2 * std::numbers::pi * i / steps;
            ring.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
        }
        return ring;
    }
    static Ring RoundedRectangleRing(const RectD& box, double cornerWidth, double cornerHeight, int steps)
    {
        const double rx = std::clamp(cornerWidth / 2, 0.0, (box.right - box.left) / 2);
        const double ry = std::clamp(cornerHeight / 2, 0.0, (box.bottom - box.top) / 2);
        if (rx <= 0 || ry <= 0)
            return RectangleRing(box);
        const int quarter = std::max(2, steps / 4);
        // Corner centres clockwise from the top-right, each with its quarter turn.
        const PointD centres[] = {{box.right - rx, box.top + ry},
                                  {box.right - rx, box.bottom - ry},
                                  {box.left + rx, box.bottom - ry},
                                  {box.left + rx, box.top + ry}};
        Ring ring;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= quarter; ++i)
            {
                const double t = (-90.0 + 90.0 * k + 90.0 * i / quarter) * std::numbers::pi / 180;
                ring.push_back({centres[k].x + rx * std::cos(t), centres[k].y + ry * std::sin(t)});
            }
        return ring;
    }
    // Enough vertices for a curve around the box to look smooth at the current scale.
    int StepsFor(const RectD& box) const
    {
        const double perimeter = std::numbers::pi *
                                 (std::abs(box.right - box.left) + std::abs(box.bottom - box.top)) *
                                 m_transform.LengthScale();
        return std::clamp(static_cast<int>(perimeter / 2), 16, 2048);
    }

protected:
    // In drawing coordinates; the implementation applies the transform, clip and alpha.
    virtual void FillRings(const std::vector<Ring>& rings) = 0;
    virtual void StrokeRing(const Ring& points, bool closed) = 0;
    virtual void PaintText(double x, double y, const wxString& text) = 0;
    virtual void PaintImage(const cv::Mat& bgra, const RectD& box) = 0;
    // A canvas without a copy of its own divides the colours by the alpha first.
    virtual void PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box)
    {
        cv::Mat straight = bgra.clone();
        for (int y = 0; y < straight.rows; ++y)
            for (auto *p = straight.ptr<cv::Vec4b>(y), *end = p + straight.cols; p != end; ++p)
                if ((*p)[3] != 0 && (*p)[3] != 255)
                    for (int c = 0; c < 3; ++c)
                        (*p)[c] =
                            static_cast<std::uint8_t>(std::min(255, ((*p)[c] * 255 + (*p)[3] / 2) / (*p)[3]));
        PaintImage(straight, box);
    }
    // A canvas without a copy of its own draws the image as an opaque BGRA one.
    virtual void PaintOpaqueImage(const cv::Mat& image, const RectD& box)
    {
        cv::Mat bgra(image.size(), CV_8UC4, cv::Scalar::all(255));
        const int fromTo[] = {0, 0, image.channels() == 1 ? 0 : 1, 1, image.channels() == 1 ? 0 : 2, 2};
        cv::mixChannels(&image, 1, &bgra, 1, fromTo, 3);
        const int alpha = m_alpha;
        m_alpha = 255;
        PaintImage(bgra, box);
        m_alpha = alpha;
    }
    virtual void TransformChanged() = 0;
    virtual void ClipChanged() = 0;

    const std::optional<PixelRect>& GetClip() const { return m_clip; }
    bool HasPen() const { return m_pen.style != PS_NULL; }
    bool HasBrush() const { return m_brush.kind != CanvasBrush::Kind::None; }

private:
    // It keeps drawings with their state and draws them again on another canvas.
    friend class RecordingCanvas;

    void Concat(const Affine& inner)
    {
        m_transform = m_transform.After(inner);
        TransformChanged();
    }
    template <typename MakeRing> void DrawBoxShape(const RectD& rect, MakeRing makeRing)
    {
        const RectD box = FillBox(rect.Normalized());
        if (HasBrush())
            FillRings({makeRing(box)});
        if (!HasPen())
            return;
        const double inset = m_pen.style == PS_INSIDEFRAME ? std::max(1.0, m_pen.width) / 2 : 0.5;
        // A box too thin for its outline is all outline.
        const RectD path = Inset(box, inset);
        StrokeRing(
            makeRing({path.left, path.top, std::max(path.left, path.right), std::max(path.top, path.bottom)}),
            true);
    }

    CanvasPen m_pen;
    CanvasBrush m_brush;
    int m_alpha = 255;
    CanvasFont m_font;
    Colour m_textColour = 0;
    Affine m_transform;
    std::vector<Affine> m_transformStack;
    std::optional<PixelRect> m_clip;
};

} // namespace platform
