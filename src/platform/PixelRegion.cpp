/*
 * Builds sets of pixels from rectangles, ellipses, rounded rectangles and polygons, combines them,
 * and answers questions about them. A set is stored as bands of rows in increasing y, each owning
 * a run of one shared list of x boundaries that alternately enter and leave a span. Shapes,
 * combinations and shifts pass their rows from top to bottom to Builder, which joins touching
 * bands with equal boundaries. The point and rectangle tests find their first band by binary
 * search, so they depend on that order. Coordinates are clamped on the way in, which bounds the
 * arithmetic that follows.
 */
#include "platform/PixelRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform
{

namespace
{

// Products of doubled coordinates reach 2^84 in the ellipse formulas.
__extension__ typedef __int128 Wide;

constexpr std::int64_t kLimit = PixelRegion::kCoordinateLimit;

// Takes 64 bits so that callers can add two ints first and bring the sum into range afterwards.
int Clamp(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, -kLimit, kLimit));
}

// C++ division rounds towards zero, which would shift shapes at negative coordinates: -7 / 2 gives
// -3 with a remainder, and the correction makes it -4. The divisor must not be 0.
std::int64_t FloorDiv(std::int64_t num, std::int64_t den)
{
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    std::int64_t q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}

// CeilDiv(7, 2) is -FloorDiv(-7, 2) = 4.
std::int64_t CeilDiv(std::int64_t num, std::int64_t den)
{
    return -FloorDiv(-num, den);
}

// The floating-point root can be slightly off for large values, so the two loops move it to the
// exact floor of the root. The argument must not be negative.
std::int64_t ISqrt(std::int64_t v)
{
    auto r = static_cast<std::int64_t>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The largest m >= 0 with m^2 * b^2 <= a^2 * (b^2 - d^2), for 0 <= d < b: the half-extent, in doubled
// coordinates, of a row of an ellipse of doubled semi-axes a and b whose centre line is d away from the
// centre (doubled).
std::int64_t EllipseHalfSpan(std::int64_t a, std::int64_t b, std::int64_t d)
{
    // With a = b = 4 and d = 3 this is 16 * (16 - 9) = 112; divided by 16 it is 7, whose root
    // rounds down to 2. Dropping the fraction before the root loses nothing, because m^2 is an
    // integer.
    const Wide rhs = Wide(a) * a * (Wide(b) * b - Wide(d) * d);
    return ISqrt(static_cast<std::int64_t>(rhs / (Wide(b) * b)));
}

// Normalising first keeps left <= right and top <= bottom through the clamp, though a rectangle
// wholly outside the range ends up empty.
PixelRect ClampRect(const PixelRect& r)
{
    const PixelRect n = r.Normalized();
    return {Clamp(n.left), Clamp(n.top), Clamp(n.right), Clamp(n.bottom)};
}

} // namespace

// Collects bands in increasing y and keeps the canonical form as they arrive.
class PixelRegion::Builder
{
public:
    // Bands must arrive from top to bottom without overlap, and xs must be strictly increasing
    // with an even count; neither is checked. The span must not point into the region being built,
    // since the insertion may move that storage.
    void AddBand(int top, int bottom, std::span<const int> xs)
    {
        if (top >= bottom || xs.empty())
            return;
        auto& bands = m_region.m_bands;
        auto& all = m_region.m_xs;
        if (!bands.empty() && bands.back().bottom == top)
        {
            // The last band's run reaches to the end of the list, so no end index is needed to
            // compare it with the new one.
            const auto first = all.begin() + static_cast<std::ptrdiff_t>(bands.back().first);
            if (std::equal(first, all.end(), xs.begin(), xs.end()))
            {
                bands.back().bottom = bottom;
                return;
            }
        }
        // The list's size is taken before the insertion, because that is where this band's run
        // will begin.
        bands.push_back({top, bottom, all.size()});
        all.insert(all.end(), xs.begin(), xs.end());
    }

    // One span per row; an empty span (x1 <= x0) leaves the row out.
    void AddRowSpan(int y, std::int64_t x0, std::int64_t x1)
    {
        if (x1 <= x0)
            return;
        const int xs[2] = {static_cast<int>(x0), static_cast<int>(x1)};
        AddBand(y, y + 1, xs);
    }

    PixelRegion Take() { return std::move(m_region); }

private:
    PixelRegion m_region;
};

// A run ends where the next band's begins, or at the end of the list for the last band. The
// returned span refers to the region's own storage and is valid only while that is unchanged.
std::span<const int> PixelRegion::BandXs(std::size_t i) const
{
    const std::size_t end = i + 1 < m_bands.size() ? m_bands[i + 1].first : m_xs.size();
    return std::span<const int>(m_xs).subspan(m_bands[i].first, end - m_bands[i].first);
}

// For bands of rows 0-1 and 5-6, y = 1 gives 0, y = 2 gives 1 although that band starts lower, and
// y = 7 gives 2, the band count. Callers must therefore check both the index and the band's top.
std::size_t PixelRegion::FirstBandBelow(int y) const
{
    const auto it =
        std::partition_point(m_bands.begin(), m_bands.end(), [y](const Band& b) { return b.bottom <= y; });
    return static_cast<std::size_t>(it - m_bands.begin());
}

PixelRegion PixelRegion::FromRect(const PixelRect& rect)
{
    const PixelRect r = ClampRect(rect);
    Builder b;
    const int xs[2] = {r.left, r.right};
    // AddBand rejects an empty height but not an empty width, which would store a span without
    // pixels.
    if (r.left < r.right)
        b.AddBand(r.top, r.bottom, xs);
    return b.Take();
}

PixelRegion PixelRegion::FromEllipse(const PixelRect& bounds)
{
    const PixelRect r = ClampRect(bounds);
    // Corners as large as the whole rectangle make the four corner ellipses coincide in one.
    return FromRoundRect(r, r.right - r.left, r.bottom - r.top);
}

PixelRegion PixelRegion::FromRoundRect(const PixelRect& rect, int cornerWidth, int cornerHeight)
{
    const PixelRect r = ClampRect(rect);
    if (r.IsEmpty())
        return {};
    // The corner sizes are full widths and heights of the ellipses, not radii. Capping them to the
    // rectangle keeps leftCentre <= rightCentre and topCentre <= bottomCentre.
    const std::int64_t w = std::min<std::int64_t>(cornerWidth, std::int64_t(r.right) - r.left);
    const std::int64_t h = std::min<std::int64_t>(cornerHeight, std::int64_t(r.bottom) - r.top);
    if (w <= 0 || h <= 0)
        return FromRect(r);
    // Doubled coordinates make every pixel centre and corner-ellipse centre an integer: the centre of
    // pixel x is 2x + 1, the corner ellipses' centres lie at 2l + w, 2r - w, 2t + h and 2b - h.
    const std::int64_t leftCentre = 2 * std::int64_t(r.left) + w;
    const std::int64_t rightCentre = 2 * std::int64_t(r.right) - w;
    const std::int64_t topCentre = 2 * std::int64_t(r.top) + h;
    const std::int64_t bottomCentre = 2 * std::int64_t(r.bottom) - h;
    Builder b;
    for (int y = r.top; y < r.bottom; ++y)
    {
        const std::int64_t py = 2 * std::int64_t(y) + 1;
        // Rows between the two centre lines have distance 0 and run the full width. Elsewhere dy
        // is at most h - 1, as EllipseHalfSpan requires.
        const std::int64_t dy = py < topCentre ? topCentre - py : (py > bottomCentre ? py - bottomCentre : 0);
        if (dy == 0)
        {
            b.AddRowSpan(y, r.left, r.right);
            continue;
        }
        // For an 8 x 8 rectangle at the origin with corners of 4, row 0 has dy = 3 and m = 2; the
        // centres are 4 and 12, so x0 = 1, x1 = 7 and one pixel is cut at each end.
        const std::int64_t m = EllipseHalfSpan(w, h, dy);
        // Pixel centres 2x + 1 from leftCentre - m to rightCentre + m.
        const std::int64_t x0 = std::max<std::int64_t>(r.left, CeilDiv(leftCentre - m - 1, 2));
        const std::int64_t x1 = std::min<std::int64_t>(r.right, FloorDiv(rightCentre + m - 1, 2) + 1);
        b.AddRowSpan(y, x0, x1);
    }
    return b.Take();
}

// Fills by the even-odd rule: a scan down the rows keeps the list of edges crossing the current
// one and fills between alternate crossings. The last point is joined to the first, so the outline
// need not repeat it.
PixelRegion PixelRegion::FromPolygon(std::span<const PixelPoint> points)
{
    if (points.size() < 3)
        return {};
    struct Edge
    {
        std::int64_t x0, y0, x1, y1; // y0 < y1
    };
    std::vector<Edge> edges;
    edges.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const PixelPoint& p = points[i];
        const PixelPoint& q = points[(i + 1) % points.size()];
        Edge e{Clamp(p.x), Clamp(p.y), Clamp(q.x), Clamp(q.y)};
        if (e.y0 == e.y1)
            continue; // a pixel centre line never meets a horizontal edge
        if (e.y0 > e.y1)
        {
            std::swap(e.x0, e.x1);
            std::swap(e.y0, e.y1);
        }
        edges.push_back(e);
    }
    if (edges.empty())
        return {};
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::int64_t yEnd = edges.front().y1;
    for (const Edge& e : edges)
        yEnd = std::max(yEnd, e.y1);

    Builder b;
    std::vector<const Edge*> active;
    std::vector<int> ks;
    std::vector<int> xs;
    std::size_t next = 0;
    // Row y's centre line y + 0.5 never passes through a vertex, so an edge crosses it exactly when
    // y0 <= y < y1.
    for (std::int64_t y = edges.front().y0; y < yEnd; ++y)
    {
        // Ended edges leave before new ones enter, so where one edge ends and the next begins at
        // the same y only one is counted.
        std::erase_if(active, [y](const Edge* e) { return e->y1 <= y; });
        while (next < edges.size() && edges[next].y0 == y)
            active.push_back(&edges[next++]);
        if (active.empty())
        {
            if (next < edges.size())
                y = edges[next].y0 - 1;
            continue;
        }
        ks.clear();
        for (const Edge* e : active)
        {
            // The crossing is at xc = x0 + (y + 0.5 - y0)(x1 - x0) / (y1 - y0); the first pixel whose
            // centre lies at or right of it is ceil(xc - 0.5).
            const std::int64_t num = (2 * (y - e->y0) + 1) * (e->x1 - e->x0);
            const std::int64_t den = 2 * (e->y1 - e->y0);
            // For the edge from (0, 0) to (3, 2), row 0 crosses at 0.75: num = 3 and den = 4 give
            // ceil(2 / 8) = 1, the first pixel with its centre beyond. Row 1 crosses at 2.25 and
            // gives 2.
            ks.push_back(static_cast<int>(e->x0 + CeilDiv(2 * num - den, 2 * den)));
        }
        std::sort(ks.begin(), ks.end());
        xs.clear();
        // A closed outline crosses a centre line an even number of times, so the sorted crossings
        // pair up. Equal ones enclose no pixel centre, and touching spans are joined to keep
        // boundaries strictly increasing: 1, 4, 4, 6 becomes 1, 6.
        for (std::size_t i = 0; i + 1 < ks.size(); i += 2)
        {
            if (ks[i] == ks[i + 1])
                continue;
            if (!xs.empty() && xs.back() == ks[i])
                xs.back() = ks[i + 1];
            else
            {
                xs.push_back(ks[i]);
                xs.push_back(ks[i + 1]);
            }
        }
        b.AddBand(static_cast<int>(y), static_cast<int>(y + 1), xs);
    }
    return b.Take();
}

// Cuts the rows into strips at each top and bottom of either region, so that inside a strip both
// have fixed boundaries and one pass over x settles it. Rows 0-3 and 2-5 give strips 0-1, 2-3 and
// 4-5; Builder rejoins those that come out equal.
PixelRegion PixelRegion::Combine(const PixelRegion& other, Op op) const
{
    const auto keep = [op](bool a, bool b)
    {
        switch (op)
        {
        case Op::Union:
            return a || b;
        case Op::Intersect:
            return a && b;
        case Op::Subtract:
            return a && !b;
        case Op::Xor:
            return a != b;
        }
        return false;
    };
    const std::span<const int> none;
    std::vector<int> out;
    const auto combineSpans = [&](std::span<const int> a, std::span<const int> b)
    {
        // Walk both boundary lists in x order; inside a list, an odd count of passed boundaries means in.
        out.clear();
        std::size_t i = 0, j = 0;
        bool state = false;
        while (i < a.size() || j < b.size())
        {
            const int x = std::min(i < a.size() ? a[i] : std::numeric_limits<int>::max(),
                                   j < b.size() ? b[j] : std::numeric_limits<int>::max());
            if (i < a.size() && a[i] == x)
                ++i;
            if (j < b.size() && b[j] == x)
                ++j;
            // A boundary is written only where the result changes. Subtracting {3, 8} from {1, 5}
            // turns on at 1 and off at 3, giving {1, 3}; their union gives {1, 8}. Both lists
            // advance on an equal x, so touching spans leave no double boundary.
            const bool now = keep(i % 2 == 1, j % 2 == 1);
            if (now != state)
            {
                out.push_back(x);
                state = now;
            }
        }
    };

    Builder result;
    const auto& A = m_bands;
    const auto& B = other.m_bands;
    std::size_t i = 0, j = 0;
    if (A.empty() && B.empty())
        return {};
    int y = std::min(A.empty() ? std::numeric_limits<int>::max() : A.front().top,
                     B.empty() ? std::numeric_limits<int>::max() : B.front().top);
    while (i < A.size() || j < B.size())
    {
        const bool inA = i < A.size() && A[i].top <= y;
        const bool inB = j < B.size() && B[j].top <= y;
        // The next y where either region starts or ends a band. It lies beyond y, so the loop
        // moves on with each turn.
        int next = std::numeric_limits<int>::max();
        if (i < A.size())
            next = std::min(next, inA ? A[i].bottom : A[i].top);
        if (j < B.size())
            next = std::min(next, inB ? B[j].bottom : B[j].top);
        // Strips outside both regions are skipped, which is right because keep(false, false) is
        // false for all four operations.
        if (inA || inB)
        {
            combineSpans(inA ? BandXs(i) : none, inB ? other.BandXs(j) : none);
            result.AddBand(y, next, out);
        }
        y = next;
        if (inA && A[i].bottom == y)
            ++i;
        if (inB && B[j].bottom == y)
            ++j;
    }
    return result.Take();
}

PixelRegion PixelRegion::Union(const PixelRegion& other) const
{
    return Combine(other, Op::Union);
}

PixelRegion PixelRegion::Intersect(const PixelRegion& other) const
{
    return Combine(other, Op::Intersect);
}

PixelRegion PixelRegion::Subtract(const PixelRegion& other) const
{
    return Combine(other, Op::Subtract);
}

PixelRegion PixelRegion::Xor(const PixelRegion& other) const
{
    return Combine(other, Op::Xor);
}

// Rebuilt through Builder instead of shifted in place, because clamping at the limit can squeeze
// spans or whole bands to nothing, and these must not be stored.
PixelRegion PixelRegion::Offset(int dx, int dy) const
{
    Builder b;
    std::vector<int> xs;
    for (std::size_t i = 0; i < m_bands.size(); ++i)
    {
        xs.clear();
        const auto band = BandXs(i);
        for (std::size_t k = 0; k < band.size(); k += 2)
        {
            const int x0 = Clamp(std::int64_t(band[k]) + dx);
            const int x1 = Clamp(std::int64_t(band[k + 1]) + dx);
            if (x0 < x1)
            {
                xs.push_back(x0);
                xs.push_back(x1);
            }
        }
        b.AddBand(Clamp(std::int64_t(m_bands[i].top) + dy), Clamp(std::int64_t(m_bands[i].bottom) + dy), xs);
    }
    return b.Take();
}

bool PixelRegion::Contains(int x, int y) const
{
    const std::size_t i = FirstBandBelow(y);
    if (i == m_bands.size() || m_bands[i].top > y)
        return false;
    const auto xs = BandXs(i);
    // x is in a span when an odd number of boundaries lie at or left of it.
    return (std::upper_bound(xs.begin(), xs.end(), x) - xs.begin()) % 2 == 1;
}

bool PixelRegion::Contains(double x, double y) const
{
    const double limit = kCoordinateLimit;
    // Written as a negated range test so that NaN also fails it. It also keeps the conversions to
    // int below in range.
    if (!(x >= -limit && x < limit && y >= -limit && y < limit))
        return false;
    // floor, not a plain cast: -0.5 lies in pixel -1, and a cast would give 0.
    return Contains(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

bool PixelRegion::IntersectsRect(const PixelRect& rect) const
{
    const PixelRect r = rect.Normalized();
    if (r.IsEmpty())
        return false;
    for (std::size_t i = FirstBandBelow(r.top); i < m_bands.size() && m_bands[i].top < r.bottom; ++i)
    {
        const auto xs = BandXs(i);
        // The first span ending right of r.left.
        const auto k = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), r.left) - xs.begin());
        // An odd k means r.left is inside the span that starts at k - 1; an even k means the next
        // span starts at k. With {2, 5, 8, 10}, left 3 gives start 0 and left 5 gives start 2.
        const std::size_t start = k % 2 == 1 ? k - 1 : k;
        if (start < xs.size() && xs[start] < r.right)
            return true;
    }
    return false;
}

bool PixelRegion::ContainsRect(const PixelRect& rect) const
{
    const PixelRect r = rect.Normalized();
    if (r.IsEmpty())
        return false;
    // Rows of the rectangle above this one are known to be covered. A band starting below it
    // leaves a gap, which settles the answer.
    int covered = r.top;
    for (std::size_t i = FirstBandBelow(r.top); i < m_bands.size(); ++i)
    {
        if (m_bands[i].top > covered)
            return false;
        const auto xs = BandXs(i);
        const auto k = static_cast<std::size_t>(std::upper_bound(xs.begin(), xs.end(), r.left) - xs.begin());
        // An odd k makes xs[k] the right end of the span holding r.left. Stored spans never touch,
        // so this single span must reach r.right.
        if (k % 2 == 0 || xs[k] < r.right)
            return false;
        covered = m_bands[i].bottom;
        if (covered >= r.bottom)
            return true;
    }
    return false;
}

PixelRect PixelRegion::BoundingBox() const
{
    if (m_bands.empty())
        return {};
    // Band order gives top and bottom directly; left and right need every band, though only the
    // first and last boundary of each.
    PixelRect box{std::numeric_limits<int>::max(), m_bands.front().top, std::numeric_limits<int>::min(),
                  m_bands.back().bottom};
    for (std::size_t i = 0; i < m_bands.size(); ++i)
    {
        const auto xs = BandXs(i);
        box.left = std::min(box.left, xs.front());
        box.right = std::max(box.right, xs.back());
    }
    return box;
}

// One rectangle per span of each band, from top to bottom and left to right, without overlap.
// Spans in neighbouring bands are not joined, even when their sides line up.
std::vector<PixelRect> PixelRegion::Rects() const
{
    std::vector<PixelRect> rects;
    rects.reserve(m_xs.size() / 2);
    for (std::size_t i = 0; i < m_bands.size(); ++i)
    {
        const auto xs = BandXs(i);
        for (std::size_t k = 0; k < xs.size(); k += 2)
            rects.push_back({xs[k], m_bands[i].top, xs[k + 1], m_bands[i].bottom});
    }
    return rects;
}

std::int64_t PixelRegion::PixelCount() const
{
    std::int64_t count = 0;
    for (std::size_t i = 0; i < m_bands.size(); ++i)
    {
        const auto xs = BandXs(i);
        // The spans' widths are summed once and multiplied by the band's height, in 64 bits since
        // an area can exceed an int.
        std::int64_t width = 0;
        for (std::size_t k = 0; k < xs.size(); k += 2)
            width += std::int64_t(xs[k + 1]) - xs[k];
        count += width * (std::int64_t(m_bands[i].bottom) - m_bands[i].top);
    }
    return count;
}

} // namespace platform
