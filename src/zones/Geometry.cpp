/*
 * Fits an oriented box to a contour, turns points and rectangles about a centre, and measures how
 * far a point lies from a segment, an ellipse or a rounded rectangle. Nothing is kept between
 * calls. The bounds of a turned rectangle come from its four turned corners. Both curved outlines
 * fold the point into a first quadrant and share one iterative nearest-point search, while an
 * ellipse without area is measured as a segment.
 */
#include "zones/Geometry.h"

#include <opencv2/imgproc.hpp>

#include <cfloat>
#include <cmath>

// The direction comes from the fitted ellipse, size and centre from the points: they are turned
// about their mean by 90 degrees minus the ellipse's angle, measured along both axes, and the
// middle of those extents is turned back.
cv::RotatedRect FitContourOrientedRect(const std::vector<cv::Point>& contour)
{
    if (contour.empty())
        return cv::RotatedRect();
    // fitEllipse needs at least five points; smaller contours get the minimum-area rectangle,
    // without the padding used below.
    if (contour.size() < 5)
        return cv::minAreaRect(contour);

    const cv::RotatedRect ellipse = cv::fitEllipse(contour);
    double sumX = 0, sumY = 0;
    for (const auto& p : contour)
    {
        sumX += p.x;
        sumY += p.y;
    }
    const float cx = static_cast<float>(sumX / contour.size());
    const float cy = static_cast<float>(sumY / contour.size());

    const float theta = (90.0f - ellipse.angle) * static_cast<float>(kZonePi) / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    float umin = FLT_MAX, umax = -FLT_MAX, vmin = FLT_MAX, vmax = -FLT_MAX;
    for (const auto& p : contour)
    {
        const float dx = p.x - cx, dy = p.y - cy;
        const float u = c * dx - s * dy;
        const float v = s * dx + c * dy;
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    const float mu = (umin + umax) / 2, mv = (vmin + vmax) / 2;
    const float cb = std::cos(-theta), sb = std::sin(-theta);
    cv::RotatedRect result;
    result.center = {cb * mu - sb * mv + cx, sb * mu + cb * mv + cy};
    result.angle = ellipse.angle;

    const float du = umax - umin, dv = vmax - vmin;
    const float larger = std::max(du, dv), smaller = std::min(du, dv);
    // Extents of 60 and 20 become 62 and 22; a larger extent of 40 or less adds one pixel instead
    // of two. The ellipse decides which side is the long one, so that the size matches the angle
    // taken from it.
    const float pad = larger > 40 ? 2.0f : 1.0f;
    if (ellipse.size.width > ellipse.size.height)
        result.size = {larger + pad, smaller + pad};
    else
        result.size = {smaller + pad, larger + pad};
    return result;
}

// (110, 100) turned 45 degrees about (100, 100) comes to 107.07 in both coordinates and returns
// (107, 107). The centre is added before the cast, so truncation acts on the final coordinate, not
// on the offset.
CPoint RotatePointAbout(CPoint point, double angle, CPoint c)
{
    if (angle == 0)
        return point;
    const double theta = angle / 180 * kZonePi;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double dx = point.x - c.x, dy = point.y - c.y;
    return {static_cast<int>(dx * cs - dy * sn + c.x), static_cast<int>(dy * cs + dx * sn + c.y)};
}

CRect RotateRectBounds(const CRect& rect, double angle, CPoint c)
{
    if (angle == 0)
        return rect;
    const CPoint corners[] = {RotatePointAbout({rect.left, rect.top}, angle, c),
                              RotatePointAbout({rect.right, rect.top}, angle, c),
                              RotatePointAbout({rect.right, rect.bottom}, angle, c),
                              RotatePointAbout({rect.left, rect.bottom}, angle, c)};
    CRect r = PointsBounds(corners);
    // Truncation can pull a turned corner in by just under a pixel; the extra pixel keeps the
    // bounds around the unrounded corners.
    r.InflateRect(1, 1);
    return r;
}

CRect PointsBounds(std::span<const CPoint> points)
{
    CRect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const CPoint& p : points)
    {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

double DistancePointToSegment(int x1, int y1, int x2, int y2, int px, int py)
{
    // 64-bit products: picture coordinates squared overflow an int for far points.
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    if (dx == 0 && dy == 0)
        return std::hypot(static_cast<double>(px - x1), static_cast<double>(py - y1));
    const long long dot = (static_cast<long long>(px) - x1) * dx + (static_cast<long long>(py) - y1) * dy;
    // t is the place of the projection along the segment, clamped to its ends: from (0, 0) to (10,
    // 0), the point (13, 4) gives 130 / 100 = 1.3, which becomes 1, and the distance is 5.
    double t = static_cast<double>(dot) / static_cast<double>(dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

namespace
{

// Nearest point of the ellipse with semi-axes a, b (both > 0) to (x, y) in the first quadrant, by three
// steps of the evolute method.
void NearestOnEllipseQuadrant(double a, double b, double x, double y, double& ox, double& oy)
{
    double tx = 0.707, ty = 0.707;
    for (int i = 0; i < 3; ++i)
    {
        // (ex, ey) is the centre of curvature at the current guess. The direction from it to the
        // target, stretched to the radius of curvature r, gives the next guess. With a = b = 5
        // that centre is the origin, so (6, 8) lands on (3, 4) in the first pass.
        const double ex = (a * a - b * b) * tx * tx * tx / a;
        const double ey = (b * b - a * a) * ty * ty * ty / b;
        const double rx = a * tx - ex, ry = b * ty - ey;
        const double qx = x - ex, qy = y - ey;
        const double r = std::hypot(rx, ry), q = std::hypot(qx, qy);
        if (q > 0)
        {
            tx = std::clamp((qx * r / q + ex) / a, 0.0, 1.0);
            ty = std::clamp((qy * r / q + ey) / b, 0.0, 1.0);
        }
        // tx and ty act as cosine and sine; unit length keeps the point on the ellipse.
        const double len = std::hypot(tx, ty);
        if (len > 0)
        {
            tx /= len;
            ty /= len;
        }
    }
    ox = a * tx;
    oy = b * ty;
}

} // namespace

double DistancePointToEllipse(CRect& rect, CPoint p)
{
    rect.NormalizeRect();
    const double a = (rect.right - rect.left) / 2.0, b = (rect.bottom - rect.top) / 2.0;
    // A flat ellipse is the segment it collapses to; the method would divide by the zero axis.
    if (a <= 0 || b <= 0)
        return DistancePointToSegment(rect.left, rect.top, rect.right, rect.bottom, p.x, p.y);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    const double x = std::abs(p.x - cx), y = std::abs(p.y - cy);
    double ox = 0, oy = 0;
    NearestOnEllipseQuadrant(a, b, x, y, ox, oy);
    return std::hypot(x - ox, y - oy);
}

double DistancePointToRoundRect(const CRect& rect, int cornerWidth, int cornerHeight, CPoint p)
{
    const CRect r = rect.Normalized();
    // Radii stop at half the side: a corner width of 30 on a rectangle 20 wide gives 10 instead of
    // 15, so the arcs can meet but not overlap.
    const double rx = std::clamp(cornerWidth / 2.0, 0.0, r.Width() / 2.0);
    const double ry = std::clamp(cornerHeight / 2.0, 0.0, r.Height() / 2.0);
    const double px = p.x, py = p.y;

    auto segment = [&](double x1, double y1, double x2, double y2)
    {
        const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / len2, 0.0, 1.0) : 0.0;
        return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
    };
    double best = std::min({segment(r.left + rx, r.top, r.right - rx, r.top),
                            segment(r.right, r.top + ry, r.right, r.bottom - ry),
                            segment(r.left + rx, r.bottom, r.right - rx, r.bottom),
                            segment(r.left, r.top + ry, r.left, r.bottom - ry)});
    if (rx <= 0 || ry <= 0)
        return best;

    // Each corner arc; a point off the arc's own quadrant is nearest one of its ends, which the
    // straight sides already reach.
    struct Corner
    {
        double cx, cy;
        int sx, sy;
    };
    const Corner corners[] = {{r.left + rx, r.top + ry, -1, -1},
                              {r.right - rx, r.top + ry, 1, -1},
                              {r.right - rx, r.bottom - ry, 1, 1},
                              {r.left + rx, r.bottom - ry, -1, 1}};
    for (const auto& c : corners)
    {
        // The signs make outward positive at each corner, which lets one first-quadrant search
        // serve all four.
        const double dx = (px - c.cx) * c.sx, dy = (py - c.cy) * c.sy;
        if (dx < 0 || dy < 0)
            continue;
        double ox = 0, oy = 0;
        NearestOnEllipseQuadrant(rx, ry, dx, dy, ox, oy);
        best = std::min(best, std::hypot(dx - ox, dy - oy));
    }
    return best;
}
