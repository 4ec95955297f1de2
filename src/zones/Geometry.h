#pragma once

// Integer picture geometry shared by the zones and the code that places them, and the free helpers
// that turn points and rectangles and measure distances. Picture pixels, x to the right, y downwards;
// angles in degrees, a positive angle turning clockwise on screen.

#include <opencv2/core/types.hpp>

#include <algorithm>
#include <span>
#include <vector>

// The pi every zone turn uses; stored geometry was computed with it, so it must not become more exact.
inline constexpr double kZonePi = 3.1415926;

// Stored coordinates beyond this are damage: clamping them where they are read keeps every later
// sum and turn inside the int range.
inline constexpr int kZoneCoordinateLimit = 1 << 20;
inline int ClampZoneCoordinate(int v)
{
    return v < -kZoneCoordinateLimit  ? -kZoneCoordinateLimit
           : v > kZoneCoordinateLimit ? kZoneCoordinateLimit
                                      : v;
}

struct CPoint
{
    int x = 0;
    int y = 0;

    bool operator==(const CPoint&) const = default;
};

// Left, top, right, bottom as given: not normalised unless asked.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    CRect Normalized() const
    {
        CRect r = *this;
        r.NormalizeRect();
        return r;
    }
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Empty when the two do not overlap; both taken as [left, right) x [top, bottom).
    static CRect Intersection(const CRect& a, const CRect& b)
    {
        CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
        if (r.IsRectEmpty())
            return {};
        return r;
    }

    bool operator==(const CRect&) const = default;
};

// The oriented rectangle of an animal's contour: direction from the fitted ellipse, extent and centre
// from the contour's own points.
cv::RotatedRect FitContourOrientedRect(const std::vector<cv::Point>& contour);

// Turned about c, each coordinate truncated toward zero; angle 0 returns the point as it is.
CPoint RotatePointAbout(CPoint point, double angle, CPoint c);

// Bounds of the four turned corners grown by one pixel on every side; angle 0 returns the rectangle.
CRect RotateRectBounds(const CRect& rect, double angle, CPoint c);
// The rectangle whose edges pass through the outermost of the points; at least one point.
CRect PointsBounds(std::span<const CPoint> points);

double DistancePointToSegment(int x1, int y1, int x2, int y2, int px, int py);

// Distance from p to the outline of the ellipse inscribed in rect (normalised in place), inside or out.
double DistancePointToEllipse(CRect& rect, CPoint p);

// Distance from p to the outline of the rounded rectangle over the normalised rect whose corners are
// cut by quarter ellipses of cornerWidth x cornerHeight (full axes); inside or out.
double DistancePointToRoundRect(const CRect& rect, int cornerWidth, int cornerHeight, CPoint p);
