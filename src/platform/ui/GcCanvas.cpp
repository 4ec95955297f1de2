#include "platform/ui/GcCanvas.h"

#include <wx/dcclient.h>

#include <cairo.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform
{

namespace
{

// Lengths in pen widths, as MatCanvas draws them; the pen keeps a pointer to them.
const wxDash g_dash[] = {18, 6};
const wxDash g_dot[] = {3, 3};
const wxDash g_dashDot[] = {9, 6, 3, 6};
const wxDash g_dashDotDot[] = {9, 3, 3, 3, 3, 3};

// GDI's hatches are 8 x 8 pixel patterns of one-pixel lines from the device origin, whatever the
// transform; the toolkit's hatch brushes are blurred lines of another period that turn with it.
wxBrush HatchBrush(int style, const wxColour& colour)
{
    wxImage tile(8, 8);
    tile.SetAlpha();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            tile.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            tile.SetAlpha(x, y, HatchPixel(style, x, y) ? colour.Alpha() : 0);
        }
    return wxBrush(wxBitmap(tile, 32));
}

wxGraphicsPath MakePath(wxGraphicsContext& gc, const std::vector<Canvas::Ring>& rings, bool closed)
{
    wxGraphicsPath path = gc.CreatePath();
    for (const auto& ring : rings)
    {
        if (ring.empty())
            continue;
        path.MoveToPoint(ring.front().x, ring.front().y);
        for (size_t i = 1; i < ring.size(); ++i)
            path.AddLineToPoint(ring[i].x, ring[i].y);
        if (ring.size() == 1)
            path.AddLineToPoint(ring.front().x, ring.front().y);
        if (closed)
            path.CloseSubpath();
    }
    return path;
}

} // namespace

GcCanvas::GcCanvas(wxWindowDC& dc)
    : GcCanvas(std::unique_ptr<wxGraphicsContext>(wxGraphicsContext::Create(dc)))
{
}

GcCanvas::GcCanvas(wxMemoryDC& dc)
    : GcCanvas(std::unique_ptr<wxGraphicsContext>(wxGraphicsContext::Create(dc)))
{
}

GcCanvas::GcCanvas(std::unique_ptr<wxGraphicsContext> context) : m_context(std::move(context))
{
    m_context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    // The context would shift thin lines by half a pixel, as a wxDC draws them; our coordinates
    // already name pixel centres.
    m_context->DisableOffset();
    m_context->SetInterpolationQuality(wxINTERPOLATION_GOOD);
    TransformChanged();
}

PixelRect GcCanvas::GetDeviceBounds() const
{
    wxDouble width = 0, height = 0;
    m_context->GetSize(&width, &height);
    return {0, 0, static_cast<int>(width), static_cast<int>(height)};
}

wxColour GcCanvas::ToColour(Colour colour) const
{
    return wxColour(ColourRed(colour), ColourGreen(colour), ColourBlue(colour), GetAlpha());
}

void GcCanvas::TransformChanged()
{
    // The context's integer coordinates are pixel corners; ours are pixel centres.
    const Affine& t = GetTransform();
    m_context->SetTransform(m_context->CreateMatrix(t.a, t.b, t.c, t.d, t.tx + 0.5, t.ty + 0.5));
}

void GcCanvas::ClipChanged()
{
    m_context->ResetClip();
    if (const auto& clip = GetClip())
    {
        m_context->SetTransform(m_context->CreateMatrix());
        m_context->Clip(clip->left, clip->top, std::max(0, clip->right - clip->left),
                        std::max(0, clip->bottom - clip->top));
        TransformChanged();
    }
}

void GcCanvas::FillRings(const std::vector<Ring>& rings)
{
    const CanvasBrush& brush = GetBrush();
    if (brush.kind != CanvasBrush::Kind::Hatch)
    {
        m_context->SetBrush(wxBrush(ToColour(brush.colour)));
        m_context->FillPath(MakePath(*m_context, rings, true), wxODDEVEN_RULE);
        return;
    }
    // The pattern is laid in the coordinates in force when filling: fill in device pixels.
    std::vector<Ring> device;
    for (const auto& ring : rings)
    {
        auto& out = device.emplace_back();
        for (const auto& p : ring)
        {
            const PointD q = GetTransform().Apply(p);
            out.push_back({q.x + 0.5, q.y + 0.5});
        }
    }
    m_context->SetTransform(m_context->CreateMatrix());
    m_context->SetBrush(HatchBrush(brush.hatch, ToColour(brush.colour)));
    m_context->FillPath(MakePath(*m_context, device, true), wxODDEVEN_RULE);
    TransformChanged();
}

void GcCanvas::StrokeRing(const Ring& points, bool closed)
{
    const CanvasPen& pen = GetPen();
    wxGraphicsPenInfo info(ToColour(pen.colour), std::max(1.0, pen.width));
    // Round joins cost cairo a circle each: a curve of many short steps (an ellipse, a track) turns
    // so little at each vertex that a bevel looks the same.
    info.Join(points.size() > 16 ? wxJOIN_BEVEL : wxJOIN_ROUND).Cap(wxCAP_ROUND);
    const auto dashed = [&](int count, const wxDash* dashes)
    { info.Style(wxPENSTYLE_USER_DASH).Dashes(count, dashes).Cap(wxCAP_BUTT); };
    switch (pen.style)
    {
    case PS_DASH:
        dashed(2, g_dash);
        break;
    case PS_DOT:
        dashed(2, g_dot);
        break;
    case PS_DASHDOT:
        dashed(4, g_dashDot);
        break;
    case PS_DASHDOTDOT:
        dashed(6, g_dashDotDot);
        break;
    default:
        break;
    }
    m_context->SetPen(m_context->CreatePen(info));
    auto* cairo = static_cast<cairo_t*>(m_context->GetNativeContext());
    if (cairo && points.size() > 16)
        cairo_set_antialias(cairo, CAIRO_ANTIALIAS_FAST);
    m_context->StrokePath(MakePath(*m_context, {points}, closed));
    if (cairo && points.size() > 16)
        cairo_set_antialias(cairo, CAIRO_ANTIALIAS_DEFAULT);
}

void GcCanvas::SelectFont(Colour textColour)
{
    const CanvasFont& font = GetFont();
    // The alpha belongs to the colour the font is made with.
    const Colour colour = (textColour & 0xFFFFFF) | static_cast<Colour>(GetAlpha()) << 24;
    if (m_nSelected >= 0 && m_fonts[m_nSelected].colour == colour && m_fonts[m_nSelected].font == font)
        return;
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].colour == colour && m_fonts[i].font == font)
        {
            m_nSelected = static_cast<int>(i);
            m_context->SetFont(m_fonts[i].made);
            m_selectedColour = textColour;
            return;
        }
    wxFont made(wxSize(0, std::max(1, static_cast<int>(std::lround(font.pixelHeight)))), wxFONTFAMILY_SWISS,
                font.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                font.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, font.face);
    // Bold callers keep the toolkit's bold; others get the exact weight.
    if (font.weight != 400 && font.weight != 700)
        made.SetNumericWeight(font.weight);
    if (m_fonts.size() >= 32)
        m_fonts.erase(m_fonts.begin());
    m_fonts.push_back({font, colour, m_context->CreateFont(made, ToColour(textColour))});
    m_nSelected = static_cast<int>(m_fonts.size()) - 1;
    m_context->SetFont(m_fonts.back().made);
    m_selectedColour = textColour;
}

SizeD GcCanvas::GetTextExtent(const wxString& text)
{
    if (text.empty())
        return {0, 0};
    SelectFont(m_selectedColour.value_or(GetTextColour()));
    wxDouble width = 0, height = 0;
    m_context->GetTextExtent(text, &width, &height);
    return {width, height};
}

FontMetrics GcCanvas::GetFontMetrics()
{
    SelectFont(m_selectedColour.value_or(GetTextColour()));
    wxDouble width = 0, height = 0, descent = 0, leading = 0;
    m_context->GetTextExtent("Hg", &width, &height, &descent, &leading);
    return {height - descent, descent, height};
}

void GcCanvas::PaintText(double x, double y, const wxString& text)
{
    SelectFont(GetTextColour());
    m_context->DrawText(text, x - 0.5, y - 0.5);
}

void GcCanvas::PaintImage(const cv::Mat& bgra, const RectD& box)
{
    auto* cairo = static_cast<cairo_t*>(m_context->GetNativeContext());
    if (cairo == nullptr)
    {
        PaintImageThroughToolkit(bgra, box);
        return;
    }
    // Cairo's 32-bit pixels carry premultiplied colours: blue, green, red, alpha in memory here.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bgra.cols);
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * bgra.rows);
    for (int y = 0; y < bgra.rows; ++y)
    {
        const auto* in = bgra.ptr<cv::Vec4b>(y);
        unsigned char* out = pixels.data() + static_cast<size_t>(stride) * y;
        for (int x = 0; x < bgra.cols; ++x, out += 4)
        {
            const unsigned a = in[x][3];
            if (a == 0)
                continue;
            out[0] = static_cast<unsigned char>((in[x][0] * a + 127) / 255);
            out[1] = static_cast<unsigned char>((in[x][1] * a + 127) / 255);
            out[2] = static_cast<unsigned char>((in[x][2] * a + 127) / 255);
            out[3] = static_cast<unsigned char>(a);
        }
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, bgra.cols, bgra.rows, stride);
    PaintSurface(surface, bgra.cols, bgra.rows, box);
    cairo_surface_destroy(surface);
}

void GcCanvas::PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box)
{
    auto* cairo = static_cast<cairo_t*>(m_context->GetNativeContext());
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bgra.cols);
    if (cairo == nullptr || !bgra.isContinuous() || static_cast<int>(bgra.step) != stride)
    {
        Canvas::PaintPremultipliedImage(bgra, box);
        return;
    }
    // Already in cairo's layout: painted from the image's own pixels.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(bgra.data), CAIRO_FORMAT_ARGB32, bgra.cols, bgra.rows, stride);
    PaintSurface(surface, bgra.cols, bgra.rows, box);
    cairo_surface_destroy(surface);
}

void GcCanvas::PaintSurface(void* surfaceHandle, int width, int height, const RectD& box)
{
    auto* cairo = static_cast<cairo_t*>(m_context->GetNativeContext());
    auto* surface = static_cast<cairo_surface_t*>(surfaceHandle);
    const bool exact = box.right - box.left == width && box.bottom - box.top == height;
    cairo_save(cairo);
    cairo_translate(cairo, box.left - 0.5, box.top - 0.5);
    cairo_scale(cairo, (box.right - box.left) / width, (box.bottom - box.top) / height);
    cairo_set_source_surface(cairo, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cairo), exact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_rectangle(cairo, 0, 0, width, height);
    cairo_clip(cairo);
    cairo_paint_with_alpha(cairo, GetAlpha() / 255.0);
    cairo_restore(cairo);
}

void GcCanvas::PaintImageThroughToolkit(const cv::Mat& bgra, const RectD& box)
{
    wxImage image(bgra.cols, bgra.rows);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < bgra.rows; ++y)
    {
        const auto* row = bgra.ptr<cv::Vec4b>(y);
        for (int x = 0; x < bgra.cols; ++x, rgb += 3, ++alpha)
        {
            rgb[0] = row[x][2];
            rgb[1] = row[x][1];
            rgb[2] = row[x][0];
            *alpha = static_cast<unsigned char>(row[x][3] * GetAlpha() / 255);
        }
    }
    const bool exact = box.right - box.left == bgra.cols && box.bottom - box.top == bgra.rows;
    m_context->SetInterpolationQuality(exact ? wxINTERPOLATION_NONE : wxINTERPOLATION_GOOD);
    m_context->DrawBitmap(m_context->CreateBitmapFromImage(image), box.left - 0.5, box.top - 0.5,
                          box.right - box.left, box.bottom - box.top);
    m_context->SetInterpolationQuality(wxINTERPOLATION_GOOD);
}

size_t GcCanvas::s_nImageBandBytes = size_t{1} << 20;

size_t GcCanvas::SetImageBandBytes(size_t bytes)
{
    return std::exchange(s_nImageBandBytes, std::max<size_t>(bytes, 1));
}

void GcCanvas::PaintOpaqueImage(const cv::Mat& image, const RectD& box)
{
    // The toolkit's bitmaps are smoothed when enlarged whatever quality is asked for: the image
    // goes to cairo directly with its nearest-pixel filter.
    auto* cairo = static_cast<cairo_t*>(m_context->GetNativeContext());
    if (cairo == nullptr)
    {
        Canvas::PaintOpaqueImage(image, box);
        return;
    }
    if (image.empty())
        return;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, image.cols);
    // Cairo's 24-bit pixels are 32-bit words of x, red, green, blue: blue first in memory here.
    // A frame a paint: the words are kept from one to the next (UI thread only), since a fresh
    // buffer costs its page faults and its clearing more than the conversion itself. A large
    // image goes in bands of rows through that buffer: an 8K frame's words would be 268 MB.
    static std::vector<unsigned char> pixels;
    const size_t rowBytes = static_cast<size_t>(stride);
    // An image up to sixteen bands goes whole. Cairo hands each band to the display through shared
    // memory of several times its size, kept for the bands after: small bands keep that small too
    // (3 x 128 MB for an 8K frame in bands of 16 MiB).
    const size_t imageBytes = rowBytes * static_cast<size_t>(image.rows);
    const int bandRows =
        imageBytes > s_nImageBandBytes * 16
            ? static_cast<int>(std::min<size_t>(std::max<size_t>(s_nImageBandBytes / rowBytes, 1),
                                                static_cast<size_t>(image.rows)))
            : image.rows;
    cairo_save(cairo);
    cairo_translate(cairo, box.left - 0.5, box.top - 0.5);
    cairo_scale(cairo, (box.right - box.left) / image.cols, (box.bottom - box.top) / image.rows);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cairo, &toDevice);
    // Each band paints the device rows whose centres fall in its rows: a turned or mirrored
    // transform has no such rows, and goes whole.
    const bool banded = bandRows < image.rows && toDevice.xy == 0 && toDevice.yx == 0 && toDevice.yy > 0;
    const int step = banded ? bandRows : image.rows;
    // Rows either side of a band's own: sampling never reaches past them, so the pad at a band's
    // edge is never seen.
    const int margin = banded ? 2 : 0;
    const size_t size = rowBytes * static_cast<size_t>(std::min(image.rows, step + 2 * margin));
    if (pixels.size() < size)
        pixels.resize(size);
    // The first device row whose centre maps at or below that image row.
    const auto deviceRow = [&](int row) { return std::ceil(row * toDevice.yy + toDevice.y0 - 0.5); };
    // Bands the clip hides are not converted.
    double clipTop = 0, clipBottom = 0, unused = 0;
    cairo_clip_extents(cairo, &unused, &clipTop, &unused, &clipBottom);
    // Within cairo's coordinates, beyond any window.
    constexpr double kFar = 4e6;
    for (int top = 0; top < image.rows; top += step)
    {
        const int bottom = std::min(image.rows, top + step);
        if (banded && (bottom + margin < clipTop || top - margin > clipBottom))
            continue;
        const int first = std::max(0, top - margin);
        const int last = std::min(image.rows, bottom + margin);
        cv::Mat words(last - first, image.cols, CV_8UC4, pixels.data(), rowBytes);
        cv::cvtColor(image.rowRange(first, last), words,
                     image.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_RGB24,
                                                                       image.cols, last - first, stride);
        cairo_save(cairo);
        if (banded)
        {
            // Whole device rows: the clip's edges blend nothing.
            const double from = top == 0 ? -kFar : deviceRow(top);
            const double to = bottom == image.rows ? kFar : deviceRow(bottom);
            cairo_identity_matrix(cairo);
            cairo_rectangle(cairo, -kFar, from, 2 * kFar, to - from);
            cairo_clip(cairo);
            cairo_set_matrix(cairo, &toDevice);
        }
        cairo_set_source_surface(cairo, surface, 0, first);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
        cairo_pattern_set_extend(cairo_get_source(cairo), CAIRO_EXTEND_PAD);
        cairo_rectangle(cairo, 0, 0, image.cols, image.rows);
        cairo_fill(cairo);
        cairo_restore(cairo);
        cairo_surface_destroy(surface);
    }
    cairo_restore(cairo);
}

cv::Mat GcCanvas::RenderLayer(const RecordingCanvas& recording)
{
    const PixelRect bounds = GetDeviceBounds();
    const int width = std::max(0, bounds.right), height = std::max(0, bounds.bottom);
    if (width == 0 || height == 0)
        return {};
    // Cairo's 32-bit pixels are premultiplied blue, green, red, alpha in memory here, as the layer
    // is then composited.
    cv::Mat layer(height, width, CV_8UC4, cv::Scalar::all(0));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(layer.data, CAIRO_FORMAT_ARGB32, width,
                                                                   height, static_cast<int>(layer.step));
    cairo_t* cairo = cairo_create(surface);
    // Texts on the layer are rendered as they would be on this canvas's own surface.
    if (auto* own = static_cast<cairo_t*>(m_context->GetNativeContext()))
    {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_target(own), options);
        cairo_font_options_t* set = cairo_font_options_create();
        cairo_get_font_options(own, set);
        cairo_font_options_merge(options, set);
        cairo_set_font_options(cairo, options);
        cairo_font_options_destroy(set);
        cairo_font_options_destroy(options);
    }
    {
        GcCanvas canvas(std::unique_ptr<wxGraphicsContext>(
            wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo)));
        recording.Replay(canvas);
    }
    cairo_destroy(cairo);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return layer;
}

} // namespace platform
