#include "platform/MatCanvas.h"

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace platform
{

namespace
{

// Supersampling factor per axis and the fixed-point bits of the points given to OpenCV.
constexpr int kSamples = 4;
constexpr int kShift = 8;

using DeviceRing = std::vector<cv::Point2d>;

// Lengths in pen widths, on then off; GDI's cosmetic patterns.
std::vector<double> DashPattern(int style)
{
    switch (style)
    {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Cuts the polyline into its dashes; the pattern runs on across vertices.
std::vector<DeviceRing> SplitDashes(const DeviceRing& points, const std::vector<double>& pattern)
{
    std::vector<DeviceRing> dashes;
    size_t index = 0;
    double left = pattern[0];
    bool on = true;
    DeviceRing current{points.front()};
    for (size_t i = 1; i < points.size(); ++i)
    {
        cv::Point2d from = points[i - 1];
        const cv::Point2d to = points[i];
        double length = cv::norm(to - from);
        while (length > left)
        {
            const cv::Point2d cut = from + (to - from) * (left / length);
            if (on)
            {
                current.push_back(cut);
                dashes.push_back(current);
            }
            current = {cut};
            length -= left;
            from = cut;
            on = !on;
            index = (index + 1) % pattern.size();
            left = pattern[index];
        }
        left -= length;
        if (on)
            current.push_back(to);
    }
    if (on && current.size() > 1)
        dashes.push_back(current);
    return dashes;
}

// Supersampled coordinates of a device point inside the area, in OpenCV's fixed point. OpenCV fills
// the samples from the rounded left edge to the rounded right edge both included (and rows likewise);
// with points half a sample to the right and down, dropping the last sample of every span (Coverage)
// leaves exactly the samples whose centres lie inside.
cv::Point ToSamples(const cv::Point2d& p, const cv::Rect& area)
{
    const double scale = kSamples * double(1 << kShift);
    return {cvRound((p.x - area.x + 0.5) * scale), cvRound((p.y - area.y + 0.5) * scale)};
}

std::vector<cv::Point> ToSamples(const DeviceRing& ring, const cv::Rect& area)
{
    std::vector<cv::Point> result;
    for (const auto& p : ring)
        result.push_back(ToSamples(p, area));
    return result;
}

// A disc as a polygon, for round caps and joins.
DeviceRing Disc(const cv::Point2d& centre, double radius)
{
    const int steps = std::clamp(static_cast<int>(radius * 8), 8, 64);
    DeviceRing ring;
    for (int i = 0; i < steps; ++i)
    {
        const double t = 2 * std::numbers::pi * i / steps;
        ring.push_back(centre + radius * cv::Point2d(std::cos(t), std::sin(t)));
    }
    return ring;
}

cv::Mat Samples(const cv::Rect& area)
{
    return cv::Mat::zeros(area.height * kSamples, area.width * kSamples, CV_8U);
}

// Adds the polygons, filled together by the even-odd rule, to the samples. OpenCV fills each span
// from its rounded left end to its rounded right end both included (rows likewise): with points
// half a sample right and down (ToSamples), dropping the last sample of every span and column
// leaves exactly the samples whose centres lie inside.
void FillSamples(cv::Mat& samples, const std::vector<std::vector<cv::Point>>& polygons)
{
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& polygon : polygons)
        for (const auto& p : polygon)
        {
            minX = std::min(minX, p.x >> kShift);
            minY = std::min(minY, p.y >> kShift);
            maxX = std::max(maxX, p.x >> kShift);
            maxY = std::max(maxY, p.y >> kShift);
        }
    // A margin around the samples keeps the last samples of a shape that goes on past them.
    const cv::Rect box = cv::Rect(cv::Point(minX - 1, minY - 1), cv::Point(maxX + 2, maxY + 2)) &
                         cv::Rect(-2, -2, samples.cols + 4, samples.rows + 4);
    const cv::Rect target = box & cv::Rect(0, 0, samples.cols, samples.rows);
    if (target.empty())
        return;
    cv::Mat local = cv::Mat::zeros(box.height + 1, box.width + 1, CV_8U);
    cv::fillPoly(local, polygons, cv::Scalar(255), cv::LINE_8, kShift, -box.tl() * (1 << kShift));
    const cv::Rect kept = target - box.tl();
    cv::Mat inside;
    cv::bitwise_and(local(kept), local(kept + cv::Point(1, 0)), inside);
    cv::bitwise_and(inside, local(kept + cv::Point(0, 1)), inside);
    cv::Mat out = samples(target);
    cv::bitwise_or(out, inside, out);
}

// Samples to pixel coverage (0-255).
cv::Mat Coverage(const cv::Mat& samples, const cv::Rect& area)
{
    cv::Mat coverage;
    cv::resize(samples, coverage, area.size(), 0, 0, cv::INTER_AREA);
    return coverage;
}

// The pinned face: DejaVu Sans, so every machine measures and draws the same, with the accents and
// signs ("mm²") the interface texts hold. Its ascent and descent in ems.
constexpr double kFaceAscent = 0.928;
constexpr double kFaceDescent = 0.236;
const char* const kFaceFiles[4] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"};

// The faces of this thread (a face may not be shared between threads); null when its file is missing.
cv::freetype::FreeType2* FaceFor(bool bold, bool italic)
{
    struct tFaces
    {
        std::array<cv::Ptr<cv::freetype::FreeType2>, 4> faces;
        std::array<bool, 4> tried{};
    };
    thread_local tFaces cache;
    const int index = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (!cache.tried[index])
    {
        cache.tried[index] = true;
        try
        {
            cv::Ptr<cv::freetype::FreeType2> face = cv::freetype::createFreeType2();
            face->loadFontData(kFaceFiles[index], 0);
            cache.faces[index] = face;
        }
        catch (const cv::Exception&)
        {
            cache.faces[index].reset();
        }
    }
    return cache.faces[index].get();
}

std::string Printable(const wxString& text)
{
    std::string result;
    for (const auto ch : text)
    {
        const auto code = static_cast<wxUniChar>(ch).GetValue();
        result += code >= 32 && code < 127 ? static_cast<char>(code) : '?';
    }
    return result;
}

} // namespace

MatCanvas::MatCanvas(cv::Mat image) : m_image(std::move(image))
{
    if (m_image.type() != CV_8UC3 && m_image.type() != CV_8UC4)
        throw std::invalid_argument("MatCanvas needs an 8-bit BGR or BGRA image");
}

cv::Rect MatCanvas::AreaOf(const std::vector<DeviceRing>& rings, double margin) const
{
    const PixelRect clip = GetDeviceClip();
    if (clip.IsEmpty())
        return {};
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const auto& ring : rings)
        for (const auto& p : ring)
        {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return {};
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    const double left = std::max<double>(clip.left, std::floor(minX - margin));
    const double top = std::max<double>(clip.top, std::floor(minY - margin));
    const double right = std::min<double>(clip.right, std::ceil(maxX + margin) + 1);
    const double bottom = std::min<double>(clip.bottom, std::ceil(maxY + margin) + 1);
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

void MatCanvas::FillRings(const std::vector<Ring>& rings)
{
    std::vector<DeviceRing> device;
    for (const auto& ring : rings)
        if (ring.size() >= 3)
        {
            auto& out = device.emplace_back();
            for (const auto& p : ring)
            {
                const PointD q = GetTransform().Apply(p);
                out.push_back({q.x, q.y});
            }
        }
    const cv::Rect area = AreaOf(device, 1);
    if (device.empty() || area.empty())
        return;
    cv::Mat samples = Samples(area);
    std::vector<std::vector<cv::Point>> polygons;
    for (const auto& ring : device)
        polygons.push_back(ToSamples(ring, area));
    FillSamples(samples, polygons);
    cv::Mat coverage = Coverage(samples, area);
    const CanvasBrush& brush = GetBrush();
    if (brush.kind == CanvasBrush::Kind::Hatch)
        for (int y = 0; y < area.height; ++y)
        {
            auto* row = coverage.ptr<std::uint8_t>(y);
            for (int x = 0; x < area.width; ++x)
                if (!HatchPixel(brush.hatch, area.x + x, area.y + y))
                    row[x] = 0;
        }
    Composite(coverage, area, brush.colour);
}

void MatCanvas::StrokeRing(const Ring& points, bool closed)
{
    DeviceRing device;
    for (const auto& p : points)
    {
        const PointD q = GetTransform().Apply(p);
        device.push_back({q.x, q.y});
    }
    if (closed && device.size() > 1)
        device.push_back(device.front());
    const double width = std::max(1.0, GetPen().width * GetTransform().LengthScale());
    const auto pattern = DashPattern(GetPen().style);
    std::vector<DeviceRing> pieces{device};
    if (!pattern.empty() && device.size() > 1)
    {
        std::vector<double> scaled;
        for (double length : pattern)
            scaled.push_back(length * width);
        pieces = SplitDashes(device, scaled);
    }
    const cv::Rect area = AreaOf({device}, width * 2 + 2);
    if (area.empty() || pieces.empty())
        return;
    cv::Mat samples = Samples(area);
    const auto fill = [&](const DeviceRing& polygon) { FillSamples(samples, {ToSamples(polygon, area)}); };
    const double half = width / 2;
    // Solid lines end square and dashes end flat, as GDI draws its thin pens; joins are mitred, so
    // the corners of a rectangle are square.
    const bool caps = pattern.empty() && !closed;
    const bool ring = closed && pattern.empty();
    for (const auto& piece : pieces)
    {
        std::vector<cv::Point2d> normals; // one per segment, to the left of its direction
        for (size_t i = 1; i < piece.size(); ++i)
        {
            const cv::Point2d along = piece[i] - piece[i - 1];
            const double length = cv::norm(along);
            const cv::Point2d unit = length > 0 ? along / length : cv::Point2d(1, 0);
            const cv::Point2d across(-unit.y * half, unit.x * half);
            normals.push_back(across);
            const cv::Point2d start = piece[i - 1] - (caps && i == 1 ? unit * half : cv::Point2d());
            const cv::Point2d end = piece[i] + (caps && i + 1 == piece.size() ? unit * half : cv::Point2d());
            fill({start + across, end + across, end - across, start - across});
        }
        if (piece.size() == 1 && caps)
            fill(Disc(piece[0], half));
        const size_t joins = normals.size();
        for (size_t j = 0; j < joins; ++j)
        {
            // The join after segment j; a ring also joins its last segment to its first.
            if (j + 1 == joins && !ring)
                break;
            const cv::Point2d vertex = piece[j + 1];
            const cv::Point2d n1 = normals[j], n2 = normals[(j + 1) % joins];
            const cv::Point2d sum = n1 + n2;
            const double sumLength = cv::norm(sum);
            for (const double side : {1.0, -1.0})
            {
                // Mitre while it is at most 4 half-widths long, else bevel.
                if (sumLength > half / 2)
                    fill({vertex, vertex + side * n1,
                          vertex + side * sum * (2 * half * half / (sumLength * sumLength)),
                          vertex + side * n2});
                else
                    fill({vertex, vertex + side * n1, vertex + side * n2});
            }
        }
    }
    Composite(Coverage(samples, area), area, GetPen().colour);
}

MatCanvas::TextMetrics MatCanvas::MeasureText(const wxString& text) const
{
    const CanvasFont& font = GetFont();
    const double height = std::max(1.0, font.pixelHeight);
    TextMetrics m{};
    if (cv::freetype::FreeType2* face = FaceFor(font.bold, font.italic))
    {
        m.face = face;
        m.em = std::max(1, cvRound(height / (kFaceAscent + kFaceDescent)));
        m.ascent = cvRound(m.em * kFaceAscent);
        m.height = std::max(cvRound(height), m.ascent + cvRound(m.em * kFaceDescent));
        m.thickness = 1;
        int baseline = 0;
        m.width = text.empty() ? 0 : face->getTextSize(text.utf8_string(), m.em, -1, &baseline).width;
        return m;
    }
    const std::string ascii = Printable(text);
    const int hershey = cv::FONT_HERSHEY_SIMPLEX | (font.italic ? cv::FONT_ITALIC : 0);
    int baseline = 0;
    const cv::Size unit = cv::getTextSize("Hg", hershey, 1.0, 1, &baseline);
    m.scale = height / (unit.height + baseline);
    m.thickness = std::max(font.bold ? 2 : 1, cvRound(height / (font.bold ? 9.0 : 18.0)));
    const cv::Size reference = cv::getTextSize("Hg", hershey, m.scale, m.thickness, &baseline);
    m.ascent = reference.height;
    m.height = std::max(cvRound(height), reference.height + baseline);
    m.width = ascii.empty() ? 0 : cv::getTextSize(ascii, hershey, m.scale, m.thickness, &baseline).width;
    return m;
}

FontMetrics MatCanvas::GetFontMetrics()
{
    const TextMetrics m = MeasureText(wxString());
    return {double(m.ascent), double(m.height - m.ascent), double(m.height)};
}

void MatCanvas::PaintImage(const cv::Mat& bgra, const RectD& box)
{
    const int alpha = GetAlpha();
    if (alpha == 0)
        return;
    const Affine& t = GetTransform();
    // The image's pixel (u, v) covers [u, u + 1) x [v, v + 1) of the box scaled to the image, in
    // corner coordinates: pixel centres are half a pixel in.
    const double sx = (box.right - box.left) / bgra.cols, sy = (box.bottom - box.top) / bgra.rows;
    const double ox = box.left - 0.5, oy = box.top - 0.5;
    DeviceRing corners;
    for (const auto& c : {cv::Point2d(0, 0), cv::Point2d(bgra.cols, 0), cv::Point2d(bgra.cols, bgra.rows),
                          cv::Point2d(0, bgra.rows)})
    {
        const PointD p = t.Apply({ox + c.x * sx, oy + c.y * sy});
        corners.push_back({p.x, p.y});
    }
    const cv::Rect area = AreaOf({corners}, 1);
    if (area.empty())
        return;
    // Image corner coordinates to area pixel corners; warpAffine maps pixel centres, so shift by half.
    const double a = t.a * sx, b = t.b * sx, c = t.c * sy, d = t.d * sy;
    const double tx = t.a * ox + t.c * oy + t.tx + 0.5 - area.x;
    const double ty = t.b * ox + t.d * oy + t.ty + 0.5 - area.y;
    const cv::Matx23d toArea(a, c, tx + (a + c) / 2 - 0.5, b, d, ty + (b + d) / 2 - 0.5);
    cv::Mat premultiplied;
    bgra.convertTo(premultiplied, CV_32FC4);
    std::vector<cv::Mat> planes;
    cv::split(premultiplied, planes);
    for (int k = 0; k < 3; ++k)
        planes[k] = planes[k].mul(planes[3], 1.0 / 255);
    cv::merge(planes, premultiplied);
    const bool exact = b == 0 && c == 0 && a == 1 && d == 1;
    const int interpolation =
        exact ? cv::INTER_NEAREST : (a < 1 || d < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    cv::Mat warped;
    if (interpolation == cv::INTER_AREA && b == 0 && c == 0)
    {
        // Shrinking: average whole source pixels, then place.
        cv::Mat resized;
        const int w = std::max(1, cvRound(bgra.cols * a)), h = std::max(1, cvRound(bgra.rows * d));
        cv::resize(premultiplied, resized, {w, h}, 0, 0, cv::INTER_AREA);
        cv::warpAffine(resized, warped, cv::Matx23d(1, 0, std::round(tx), 0, 1, std::round(ty)), area.size(),
                       cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    }
    else
        cv::warpAffine(premultiplied, warped, toArea, area.size(), interpolation, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
    const int channels = m_image.channels();
    for (int y = 0; y < area.height; ++y)
    {
        const auto* source = warped.ptr<cv::Vec4f>(y);
        auto* pixel = m_image.ptr<std::uint8_t>(area.y + y) + area.x * channels;
        for (int x = 0; x < area.width; ++x, pixel += channels)
        {
            const float w = source[x][3] * alpha / 255.0f;
            if (w <= 0)
                continue;
            const float keep = 1 - w / 255;
            for (int k = 0; k < 3; ++k)
                pixel[k] = cv::saturate_cast<std::uint8_t>(pixel[k] * keep + source[x][k] * alpha / 255.0f);
            if (channels == 4)
                pixel[3] = cv::saturate_cast<std::uint8_t>(w + pixel[3] * keep);
        }
    }
}

void MatCanvas::PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box)
{
    const Affine& t = GetTransform();
    // At its own size on whole pixels: blended directly (a layer of the whole image each frame).
    const double x0 = t.a * box.left + t.tx, y0 = t.d * box.top + t.ty;
    const bool whole = t.a == 1 && t.d == 1 && t.b == 0 && t.c == 0 && box.right - box.left == bgra.cols &&
                       box.bottom - box.top == bgra.rows && x0 == std::floor(x0) && y0 == std::floor(y0);
    if (!whole)
    {
        Canvas::PaintPremultipliedImage(bgra, box);
        return;
    }
    const int alpha = GetAlpha();
    const cv::Rect area =
        cv::Rect(static_cast<int>(x0), static_cast<int>(y0), bgra.cols, bgra.rows) &
        cv::Rect(GetDeviceClip().left, GetDeviceClip().top, GetDeviceClip().right - GetDeviceClip().left,
                 GetDeviceClip().bottom - GetDeviceClip().top);
    if (area.empty() || alpha == 0)
        return;
    const int channels = m_image.channels();
    for (int y = area.y; y < area.y + area.height; ++y)
    {
        const auto* in = bgra.ptr<cv::Vec4b>(y - static_cast<int>(y0)) + (area.x - static_cast<int>(x0));
        auto* pixel = m_image.ptr<std::uint8_t>(y) + area.x * channels;
        for (int x = 0; x < area.width; ++x, pixel += channels)
        {
            // A layer of thin lines is mostly transparent, and a transparent premultiplied pixel is
            // all zero: four of them are passed over at once.
            if ((x & 3) == 0 && x + 4 <= area.width)
            {
                std::uint64_t word[2];
                std::memcpy(word, &in[x], sizeof(word));
                if ((word[0] | word[1]) == 0)
                {
                    x += 3;
                    pixel += 3 * channels;
                    continue;
                }
            }
            const int a = in[x][3] * alpha / 255;
            if (a == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(
                    std::min(255, (in[x][c] * alpha + 127) / 255 + (pixel[c] * (255 - a) + 127) / 255));
            if (channels == 4)
                pixel[3] = static_cast<std::uint8_t>(a + (pixel[3] * (255 - a) + 127) / 255);
        }
    }
}

void MatCanvas::PaintOpaqueImage(const cv::Mat& image, const RectD& box)
{
    const Affine& t = GetTransform();
    const double sx = (box.right - box.left) / image.cols, sy = (box.bottom - box.top) / image.rows;
    const double ox = box.left - 0.5, oy = box.top - 0.5;
    DeviceRing corners;
    for (const auto& c : {cv::Point2d(0, 0), cv::Point2d(image.cols, 0), cv::Point2d(image.cols, image.rows),
                          cv::Point2d(0, image.rows)})
    {
        const PointD p = t.Apply({ox + c.x * sx, oy + c.y * sy});
        corners.push_back({p.x, p.y});
    }
    const cv::Rect area = AreaOf({corners}, 1);
    if (area.empty())
        return;
    cv::Mat source = image;
    const int channels = m_image.channels();
    if (image.channels() != channels)
    {
        const int code = image.channels() == 1 ? (channels == 3 ? cv::COLOR_GRAY2BGR : cv::COLOR_GRAY2BGRA)
                                               : cv::COLOR_BGR2BGRA;
        cv::cvtColor(image, source, code);
    }
    // Image corner coordinates to the area's pixel centres: the forward map of a pixel's corner
    // (u, v) is t(o + (u, v) s) + 0.5 in device corners.
    const double a = t.a * sx, b = t.b * sx, c = t.c * sy, d = t.d * sy;
    const double tx = t.a * ox + t.c * oy + t.tx + 0.5 - area.x;
    const double ty = t.b * ox + t.d * oy + t.ty + 0.5 - area.y;
    // warpAffine maps source centres (u + 0.5) to destination centres (x + 0.5).
    const cv::Matx23d toArea(a, c, tx + (a + c) / 2 - 0.5, b, d, ty + (b + d) / 2 - 0.5);
    cv::Mat target = m_image(area);
    cv::Mat keepAlpha;
    if (channels == 4)
        cv::extractChannel(target, keepAlpha, 3);
    cv::warpAffine(source, target, toArea, area.size(), cv::INTER_NEAREST, cv::BORDER_TRANSPARENT);
    if (channels == 4)
    {
        // Covered pixels become opaque.
        cv::Mat covered(source.size(), CV_8U, cv::Scalar(255)), mask;
        cv::warpAffine(covered, mask, toArea, area.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       cv::Scalar(0));
        keepAlpha.setTo(255, mask);
        cv::insertChannel(keepAlpha, target, 3);
    }
}

SizeD MatCanvas::GetTextExtent(const wxString& text)
{
    if (text.empty())
        return {0, 0};
    const TextMetrics m = MeasureText(text);
    return {double(m.width), double(m.height)};
}

void MatCanvas::PaintText(double x, double y, const wxString& text)
{
    const TextMetrics m = MeasureText(text);
    const int pad = m.thickness + 2;
    cv::Mat upright;
    if (m.face != nullptr)
    {
        // The face draws in colour only: white on black, one channel kept as coverage.
        cv::Mat colour = cv::Mat::zeros(m.height + 2 * pad, m.width + 2 * pad, CV_8UC3);
        m.face->putText(colour, text.utf8_string(), {pad, pad + m.ascent}, m.em, cv::Scalar::all(255), -1,
                        cv::LINE_AA, true);
        cv::extractChannel(colour, upright, 0);
    }
    else
    {
        upright = cv::Mat::zeros(m.height + 2 * pad, m.width + 2 * pad, CV_8U);
        const int hershey = cv::FONT_HERSHEY_SIMPLEX | (GetFont().italic ? cv::FONT_ITALIC : 0);
        cv::putText(upright, Printable(text), {pad, pad + m.ascent}, hershey, m.scale, cv::Scalar(255),
                    m.thickness, cv::LINE_AA);
    }

    // Pixel (u, v) of the upright text is the point (x - pad + u, y - pad + v) of the drawing.
    const Affine& t = GetTransform();
    const double ox = x - pad, oy = y - pad;
    DeviceRing corners;
    for (const auto& c : {cv::Point2d(0, 0), cv::Point2d(upright.cols, 0),
                          cv::Point2d(upright.cols, upright.rows), cv::Point2d(0, upright.rows)})
    {
        const PointD p = t.Apply({ox + c.x, oy + c.y});
        corners.push_back({p.x, p.y});
    }
    const cv::Rect area = AreaOf({corners}, 1);
    if (area.empty())
        return;
    const cv::Matx23d toArea(t.a, t.c, t.a * ox + t.c * oy + t.tx - area.x, t.b, t.d,
                             t.b * ox + t.d * oy + t.ty - area.y);
    cv::Mat coverage;
    cv::warpAffine(upright, coverage, toArea, area.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    Composite(coverage, area, GetTextColour());
}

void MatCanvas::Composite(const cv::Mat& coverage, const cv::Rect& area, Colour colour)
{
    const int alpha = GetAlpha();
    if (alpha == 0)
        return;
    const int source[3] = {ColourBlue(colour), ColourGreen(colour), ColourRed(colour)};
    const int channels = m_image.channels();
    for (int y = 0; y < area.height; ++y)
    {
        const auto* weights = coverage.ptr<std::uint8_t>(y);
        auto* pixel = m_image.ptr<std::uint8_t>(area.y + y) + area.x * channels;
        for (int x = 0; x < area.width; ++x, pixel += channels)
        {
            const int w = (weights[x] * alpha + 127) / 255;
            if (w == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>((pixel[c] * (255 - w) + source[c] * w + 127) / 255);
            if (channels == 4)
                pixel[3] = static_cast<std::uint8_t>(w + (pixel[3] * (255 - w) + 127) / 255);
        }
    }
}

} // namespace platform
