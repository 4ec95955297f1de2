#pragma once

#include "platform/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform
{

// A set of pixels, kept as bands of rows that share the same sorted, disjoint [x0, x1) spans. The form is
// canonical (no empty band, touching spans merged, neighbouring bands with equal spans merged), so two
// regions are equal exactly when they hold the same pixels. Operations cost O(bands + spans).
//
// Every shape is built in the coordinate square [-kCoordinateLimit, kCoordinateLimit]: input coordinates
// beyond it are clamped to it. That is far beyond any picture; it bounds the rows a garbage coordinate can
// cost and keeps the exact integer arithmetic of the builders from overflowing.
//
// Rasterisation:
// - Rectangles: inverted rectangles are normalised; an empty one gives an empty region.
// - Ellipse: the ideal ellipse inscribed in the normalised rectangle (centre ((l + r) / 2, (t + b) / 2),
//   semi-axes (r - l) / 2 and (b - t) / 2); a pixel is in when its centre lies inside or on it. With
//   integer bounds no pixel centre can lie exactly on such an ellipse, so "on" never decides a pixel.
// - Rounded rectangle: the normalised rectangle with each corner cut by a quarter of an ellipse of
//   cornerWidth x cornerHeight (full axes, as the corner ellipse is given to the drawing of a rounded
//   rectangle) touching the two sides; a pixel is in when its centre lies inside or on that shape. Corner
//   sizes are limited to the rectangle's width and height (so the largest corners give the ellipse);
//   a corner size of 0 or less gives the plain rectangle.
// - Polygon: the closed outline through the points (the last joined to the first), filled even-odd at
//   pixel centres: a pixel is in when an odd number of edge crossings of its row's centre line lie at or
//   left of its centre. So a centre exactly on an edge is in where the fill starts and out where it ends,
//   and polygons that share an edge tile without overlap or gap. Fewer than 3 points give an empty region.
class PixelRegion
{
public:
    static constexpr int kCoordinateLimit = 1 << 20;

    PixelRegion() = default; // empty

    static PixelRegion FromRect(const PixelRect& rect);
    static PixelRegion FromEllipse(const PixelRect& bounds);
    static PixelRegion FromRoundRect(const PixelRect& rect, int cornerWidth, int cornerHeight);
    static PixelRegion FromPolygon(std::span<const PixelPoint> points);

    [[nodiscard]] PixelRegion Union(const PixelRegion& other) const;
    [[nodiscard]] PixelRegion Intersect(const PixelRegion& other) const;
    // The pixels of this region that are not in other.
    [[nodiscard]] PixelRegion Subtract(const PixelRegion& other) const;
    [[nodiscard]] PixelRegion Xor(const PixelRegion& other) const;
    // The region moved by (dx, dy); what would leave the coordinate square is cut off.
    [[nodiscard]] PixelRegion Offset(int dx, int dy) const;

    bool Contains(int x, int y) const;
    // The point lies in pixel (floor(x), floor(y)). NaN lies nowhere.
    bool Contains(double x, double y) const;
    // Whether the region holds at least one pixel of the normalised rectangle; an empty rectangle meets
    // nothing.
    bool IntersectsRect(const PixelRect& rect) const;
    // Whether the region holds every pixel of the normalised rectangle; false for an empty rectangle.
    bool ContainsRect(const PixelRect& rect) const;

    // The smallest rectangle holding the region; (0, 0, 0, 0) when it is empty.
    PixelRect BoundingBox() const;
    // The region as disjoint rectangles, one per span of each band: bands top to bottom, spans left to
    // right.
    std::vector<PixelRect> Rects() const;
    std::int64_t PixelCount() const;
    bool IsEmpty() const { return m_bands.empty(); }

    bool operator==(const PixelRegion&) const = default;

private:
    struct Band
    {
        int top;
        int bottom;
        std::size_t first; // index of its first span boundary in m_xs

        bool operator==(const Band&) const = default;
    };
    class Builder;
    enum class Op
    {
        Union,
        Intersect,
        Subtract,
        Xor
    };

    // The span boundaries of band i: x0, x1, x0, x1, ... in increasing order.
    std::span<const int> BandXs(std::size_t i) const;
    // The first band whose bottom lies below row y.
    std::size_t FirstBandBelow(int y) const;
    PixelRegion Combine(const PixelRegion& other, Op op) const;

    std::vector<Band> m_bands;
    std::vector<int> m_xs;
};

} // namespace platform
