/*
 * Tests a set of pixels kept as rectangles, from its building out of shapes to its set operations,
 * moves and queries. Expected results come from hand-written rows, from areas, or from slow
 * per-pixel rules that share no code with the region. ExpectMatches ties these together: it walks
 * a window pixel by pixel, compares Contains with the rule, derives the count and bounding box,
 * and ends in ExpectCanonical. That last check matters because many tests compare regions with ==,
 * which relies on equal pixel sets having one form. The random tests use fixed seeds, so a failing
 * round can be run again.
 */
#include "platform/PixelRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

namespace platform
{
// Found by argument-dependent lookup from the test macros.
static std::ostream& operator<<(std::ostream& os, const PixelRect& r)
{
    return os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
} // namespace platform

namespace
{

using platform::PixelPoint;
using platform::PixelRect;
using platform::PixelRegion;

// One run of pixels in row y, from x0 up to but not including x1. Splitting rectangles into rows
// lets a test state a shape without caring how its rows are grouped into bands.
struct RowSpan
{
    int y;
    int x0;
    int x1;
    bool operator==(const RowSpan&) const = default;
};

std::ostream& operator<<(std::ostream& os, const RowSpan& s)
{
    return os << "y" << s.y << " [" << s.x0 << "," << s.x1 << ")";
}

// The region's spans row by row, top to bottom and left to right.
std::vector<RowSpan> Rows(const PixelRegion& region)
{
    std::vector<RowSpan> rows;
    for (const PixelRect& r : region.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            rows.push_back({y, r.left, r.right});
    // The sort is needed because a rectangle several rows high adds its rows before its right
    // neighbour adds the same ones.
    std::sort(rows.begin(), rows.end(),
              [](const RowSpan& a, const RowSpan& b) { return std::tie(a.y, a.x0) < std::tie(b.y, b.x0); });
    return rows;
}

// The canonical form that equality relies on: spans sorted and apart, vertically touching bands different.
void ExpectCanonical(const PixelRegion& region)
{
    // The ASSERT macros return from this helper alone, so the calling test goes on after a failure
    // here.
    const auto rects = region.Rects();
    for (std::size_t i = 1; i < rects.size(); ++i)
    {
        const PixelRect& a = rects[i - 1];
        const PixelRect& b = rects[i];
        ASSERT_FALSE(a.IsEmpty());
        if (a.top == b.top)
        {
            ASSERT_EQ(a.bottom, b.bottom);
            // Strictly less, since spans that touch, such as [0,3) and [3,10), have to be merged
            // into one.
            ASSERT_LT(a.right, b.left) << "touching or unsorted spans " << a << " " << b;
        }
        else
        {
            // Bands may touch, so equality is allowed here; whether two touching bands should have
            // been one is checked below.
            ASSERT_LE(a.bottom, b.top) << "overlapping bands " << a << " " << b;
        }
    }
    // Parallel lists: spans[i] holds the x ranges of the band whose top and bottom are bands[i].
    std::vector<std::vector<std::pair<int, int>>> spans;
    std::vector<std::pair<int, int>> bands;
    for (const PixelRect& r : rects)
    {
        if (bands.empty() || bands.back().first != r.top)
        {
            bands.push_back({r.top, r.bottom});
            spans.emplace_back();
        }
        spans.back().push_back({r.left, r.right});
    }
    for (std::size_t i = 1; i < bands.size(); ++i)
    {
        // Bands with a gap between them may have equal spans. Touching ones may not: (0,0)-(10,4)
        // above (0,4)-(10,10) must be stored as (0,0)-(10,10).
        if (bands[i - 1].second == bands[i].first)
        {
            ASSERT_NE(spans[i - 1], spans[i]) << "unmerged bands at y " << bands[i].first;
        }
    }
}

// Per-pixel rules, written from the definitions in doubled coordinates (pixel centre (2x + 1, 2y + 1)).
bool InEllipse(const PixelRect& b, int x, int y)
{
    // X and Y are twice the distance from the ellipse's centre, and A and B twice the half axes,
    // so the factors of two cancel and integers are exact. For bounds (0,0)-(10,6), pixel (2,0)
    // has X = Y = -5 and 900 + 2500 <= 3600, so it is in; pixel (1,0) has X = -7 and 1764 + 2500
    // is too much.
    const std::int64_t X = 2 * x + 1 - (b.left + b.right), Y = 2 * y + 1 - (b.top + b.bottom);
    const std::int64_t A = b.right - b.left, B = b.bottom - b.top;
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom &&
           X * X * B * B + Y * Y * A * A <= A * A * B * B;
}

// Here w and h are the full width and height of the corner ellipse. They must be above zero and no
// larger than the rectangle: a larger one would give clamp a lower bound above its upper one.
// Callers limit them first.
bool InRoundRect(const PixelRect& r, int w, int h, int x, int y)
{
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return false;
    const std::int64_t px = 2 * x + 1, py = 2 * y + 1;
    // The nearest point of the inner rectangle spanned by the corner ellipses' centres. Along the
    // straight sides one of dx and dy is 0, so only corners are rounded. For (0,0)-(10,10) with
    // 4x4 corners, pixel (0,0) has cx = cy = 4 and dx = dy = -3, and 144 + 144 > 256 leaves it
    // out; pixel (1,0) gives 16 + 144 and is in.
    const std::int64_t cx = std::clamp<std::int64_t>(px, 2 * r.left + w, 2 * r.right - w);
    const std::int64_t cy = std::clamp<std::int64_t>(py, 2 * r.top + h, 2 * r.bottom - h);
    const std::int64_t dx = px - cx, dy = py - cy, W = w, H = h;
    return dx * dx * H * H + dy * dy * W * W <= W * W * H * H;
}

// Even-odd rule: the pixel is inside when an odd number of edges cross its row at or left of its
// centre.
bool InPolygon(const std::vector<PixelPoint>& pts, int x, int y)
{
    const std::int64_t px = 2 * x + 1, py = 2 * y + 1;
    bool in = false;
    for (std::size_t i = 0; i < pts.size(); ++i)
    {
        // The remainder joins the last point to the first, closing the outline.
        PixelPoint a = pts[i], b = pts[(i + 1) % pts.size()];
        if (a.y > b.y)
            std::swap(a, b);
        // py is odd and the doubled vertex heights are even, so a centre is never level with a
        // vertex and no crossing is counted twice at a corner. Horizontal edges drop out here as
        // well.
        if (!(2 * a.y < py && py < 2 * b.y))
            continue;
        // The edge's crossing lies at or left of the centre.
        if ((2 * a.x - px) * (2 * b.y - 2 * a.y) + (py - 2 * a.y) * (2 * b.x - 2 * a.x) <= 0)
            in = !in;
    }
    return in;
}

using PixelTest = std::function<bool(int, int)>;

// Every pixel of the window agrees with the rule, and the count and box follow from it.
void ExpectMatches(const PixelRegion& region, const PixelTest& rule, const PixelRect& window)
{
    // The window must enclose the whole region: pixels outside it are not counted, so PixelCount
    // would then differ. A margin around the shape also shows stray pixels.
    std::int64_t count = 0;
    // Starts inside out, so the first pixel found sets all four sides. With no pixel found it is
    // not used, and an empty region must report PixelRect{}.
    PixelRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
        {
            const bool expected = rule(x, y);
            ASSERT_EQ(region.Contains(x, y), expected) << "pixel " << x << "," << y;
            if (expected)
            {
                ++count;
                // The added 1 keeps right and bottom exclusive, as in the region's own rectangles.
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    EXPECT_EQ(region.PixelCount(), count);
    EXPECT_EQ(region.BoundingBox(), count ? box : PixelRect{});
    ExpectCanonical(region);
}

// Columns 2 to 6 and rows 3 to 8 belong to the rectangle, 5 x 6 = 30 pixels. Corners swapped on
// one axis or on both give the same region.
TEST(PixelRegionShapes, RectangleExcludesRightAndBottom)
{
    const PixelRegion r = PixelRegion::FromRect({2, 3, 7, 9});
    const struct
    {
        int x, y;
        bool in;
    } cases[] = {{2, 3, true},  {6, 3, true},  {2, 8, true},  {6, 8, true},  {7, 3, false}, {2, 9, false},
                 {7, 9, false}, {1, 3, false}, {2, 2, false}, {6, 9, false}, {7, 8, false}};
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(r.PixelCount(), 30);
    EXPECT_EQ(r.BoundingBox(), (PixelRect{2, 3, 7, 9}));
    EXPECT_EQ(r.Rects(), std::vector<PixelRect>{(PixelRect{2, 3, 7, 9})});
    EXPECT_EQ(PixelRegion::FromRect({7, 9, 2, 3}), r) << "inverted rectangles are normalised";
    EXPECT_EQ(PixelRegion::FromRect({7, 3, 2, 9}), r);
}

TEST(PixelRegionShapes, DegenerateShapesAreEmpty)
{
    const std::vector<PixelPoint> two{{0, 0}, {10, 10}};
    // The long closing edge crosses each row at the same place as one of the two short ones, so
    // the crossings pair up and nothing is filled.
    const std::vector<PixelPoint> collinear{{0, 0}, {5, 5}, {10, 10}};
    // Four horizontal edges, which cross no row of pixel centres.
    const std::vector<PixelPoint> flat{{0, 4}, {9, 4}, {3, 4}, {1, 4}};
    const struct
    {
        const char* name;
        PixelRegion region;
    } cases[] = {
        {"rect of zero width", PixelRegion::FromRect({5, 0, 5, 10})},
        {"rect of zero height", PixelRegion::FromRect({0, 5, 10, 5})},
        {"ellipse of zero height", PixelRegion::FromEllipse({0, 5, 10, 5})},
        {"ellipse of zero width", PixelRegion::FromEllipse({3, 0, 3, 10})},
        {"round rect of zero width", PixelRegion::FromRoundRect({3, 0, 3, 10}, 4, 4)},
        {"no points", PixelRegion::FromPolygon({})},
        {"two points", PixelRegion::FromPolygon(two)},
        {"collinear points", PixelRegion::FromPolygon(collinear)},
        {"flat polygon", PixelRegion::FromPolygon(flat)},
        {"default", PixelRegion()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.region.IsEmpty());
        // However it came to be empty, the region must equal a default one, with no leftover
        // rectangles or box.
        EXPECT_EQ(c.region, PixelRegion());
        EXPECT_EQ(c.region.PixelCount(), 0);
        EXPECT_EQ(c.region.BoundingBox(), PixelRect{});
        EXPECT_TRUE(c.region.Rects().empty());
        EXPECT_FALSE(c.region.Contains(5, 5));
        EXPECT_FALSE(c.region.IntersectsRect({-100, -100, 100, 100}));
    }
}

TEST(PixelRegionShapes, CoordinatesBeyondTheLimitAreClamped)
{
    // Coordinates are cut to the square from -L to L, whose right and bottom are exclusive too: L
    // - 1 is the last column, and L is outside.
    const int L = PixelRegion::kCoordinateLimit;
    const PixelRegion all = PixelRegion::FromRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(all.BoundingBox(), (PixelRect{-L, -L, L, L}));
    // Widened to 64 bits before multiplying, so the expected count is not worked out in int.
    EXPECT_EQ(all.PixelCount(), std::int64_t(2 * std::int64_t(L)) * (2 * std::int64_t(L)));
    EXPECT_TRUE(all.Contains(L - 1, -L));
    EXPECT_FALSE(all.Contains(L, 0));
    EXPECT_FALSE(all.Contains(1e12, 0.0));
    // No overflow in the exact arithmetic of the curved and slanted builders.
    const PixelRegion e = PixelRegion::FromEllipse({INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_TRUE(e.Contains(0, 0));
    EXPECT_FALSE(e.Contains(-L, -L));
    // The right angle is at the top left and the long side runs from top right to bottom left, so
    // the first pixel of the square is in and the last one is out.
    const std::vector<PixelPoint> huge{{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    const PixelRegion t = PixelRegion::FromPolygon(huge);
    EXPECT_TRUE(t.Contains(-L, -L));
    EXPECT_FALSE(t.Contains(L - 1, L - 1));
}

TEST(PixelRegionShapes, EllipseRows)
{
    // Rows worked out by hand, independent of InEllipse. The cases cover even and odd sizes,
    // negative coordinates and an ellipse one pixel wide, which keeps its full height.
    const struct
    {
        PixelRect bounds;
        std::vector<RowSpan> rows;
    } cases[] = {
        {{0, 0, 10, 6}, {{0, 2, 8}, {1, 1, 9}, {2, 0, 10}, {3, 0, 10}, {4, 1, 9}, {5, 2, 8}}},
        {{0, 0, 5, 5}, {{0, 1, 4}, {1, 0, 5}, {2, 0, 5}, {3, 0, 5}, {4, 1, 4}}},
        {{3, -2, 10, 1}, {{-2, 4, 9}, {-1, 3, 10}, {0, 4, 9}}},
        {{0, 0, 10, 10},
         {{0, 3, 7},
          {1, 1, 9},
          {2, 1, 9},
          {3, 0, 10},
          {4, 0, 10},
          {5, 0, 10},
          {6, 0, 10},
          {7, 1, 9},
          {8, 1, 9},
          {9, 3, 7}}},
        {{4, 4, 5, 7}, {{4, 4, 5}, {5, 4, 5}, {6, 4, 5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bounds);
        const PixelRegion e = PixelRegion::FromEllipse(c.bounds);
        EXPECT_EQ(Rows(e), c.rows);
        ExpectCanonical(e);
        const PixelRect& b = c.bounds;
        // The same bounds with both corners swapped must build the same ellipse.
        EXPECT_EQ(PixelRegion::FromEllipse({b.right, b.bottom, b.left, b.top}), e);
    }
}

// Corners of 4x4 take one pixel off each end of the first and last row; the 8x6 corners of the
// second case take two and then one.
TEST(PixelRegionShapes, RoundRectRows)
{
    const struct
    {
        PixelRect rect;
        int w, h;
        std::vector<RowSpan> rows;
    } cases[] = {
        {{0, 0, 10, 10},
         4,
         4,
         {{0, 1, 9},
          {1, 0, 10},
          {2, 0, 10},
          {3, 0, 10},
          {4, 0, 10},
          {5, 0, 10},
          {6, 0, 10},
          {7, 0, 10},
          {8, 0, 10},
          {9, 1, 9}}},
        {{0, 0, 12, 8},
         8,
         6,
         {{0, 2, 10}, {1, 1, 11}, {2, 0, 12}, {3, 0, 12}, {4, 0, 12}, {5, 0, 12}, {6, 1, 11}, {7, 2, 10}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect << " corners " << c.w << "x" << c.h);
        EXPECT_EQ(Rows(PixelRegion::FromRoundRect(c.rect, c.w, c.h)), c.rows);
    }

    // 20 wide and 12 high, the sizes to which the corner arguments below are limited.
    const PixelRect r{-3, 2, 17, 14};
    EXPECT_EQ(PixelRegion::FromRoundRect(r, 100, 100), PixelRegion::FromEllipse(r))
        << "corners limited to the size";
    EXPECT_EQ(PixelRegion::FromRoundRect(r, 20, 12), PixelRegion::FromEllipse(r));
    // Each axis is limited by itself: 100 becomes 20 while 6 stays.
    EXPECT_EQ(PixelRegion::FromRoundRect(r, 100, 6), PixelRegion::FromRoundRect(r, 20, 6));
    // A corner size of zero or less on either axis gives square corners, whatever the other axis
    // says.
    EXPECT_EQ(PixelRegion::FromRoundRect(r, 0, 6), PixelRegion::FromRect(r));
    EXPECT_EQ(PixelRegion::FromRoundRect(r, 6, -1), PixelRegion::FromRect(r));
    EXPECT_EQ(PixelRegion::FromRoundRect({17, 14, -3, 2}, 6, 4), PixelRegion::FromRoundRect(r, 6, 4));
}

// Two triangles that split a square must neither overlap nor leave a gap, though the centres of
// eight pixels lie exactly on their common edge.
TEST(PixelRegionShapes, TrianglesSharingAnEdgeTile)
{
    // Pixel centres on the shared diagonal belong to the triangle whose fill starts there.
    const std::vector<PixelPoint> lower{{0, 0}, {8, 0}, {0, 8}};
    const std::vector<PixelPoint> upper{{8, 0}, {8, 8}, {0, 8}};
    const PixelRegion a = PixelRegion::FromPolygon(lower);
    const PixelRegion b = PixelRegion::FromPolygon(upper);
    std::vector<RowSpan> rowsA, rowsB;
    for (int y = 0; y < 8; ++y)
    {
        // Row y of the lower triangle ends at 7 - y, where the upper one begins. In row 7 nothing
        // is left of the lower one, and an empty span would match no row of the region. The
        // lengths 7 down to 1 add up to 28.
        if (7 - y > 0)
            rowsA.push_back({y, 0, 7 - y});
        rowsB.push_back({y, 7 - y, 8});
    }
    EXPECT_EQ(Rows(a), rowsA);
    EXPECT_EQ(Rows(b), rowsB);
    EXPECT_EQ(a.PixelCount(), 28);
    EXPECT_TRUE(a.Intersect(b).IsEmpty());
    EXPECT_EQ(a.Union(b), PixelRegion::FromRect({0, 0, 8, 8}));

    const std::vector<PixelPoint> reversed{{0, 8}, {8, 0}, {0, 0}};
    EXPECT_EQ(PixelRegion::FromPolygon(reversed), a) << "orientation does not matter";
    const std::vector<PixelPoint> square{{2, 1}, {6, 1}, {6, 5}, {2, 5}};
    EXPECT_EQ(PixelRegion::FromPolygon(square), PixelRegion::FromRect({2, 1, 6, 5}))
        << "a polygon's vertices bound it on pixel edges";
}

TEST(PixelRegionShapes, SelfIntersectingPolygonsFillEvenOdd)
{
    // The points are listed in drawing order, skipping a corner each time, so the outline crosses
    // itself and winds twice around the middle. Even-odd filling leaves that part empty.
    const std::vector<PixelPoint> star{{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}};
    const PixelRegion s = PixelRegion::FromPolygon(star);
    EXPECT_FALSE(s.Contains(50, 50)) << "the pentagon in the middle is a hole";
    EXPECT_FALSE(s.Contains(50, 45));
    EXPECT_TRUE(s.Contains(50, 15));
    EXPECT_TRUE(s.Contains(80, 39));
    EXPECT_TRUE(s.Contains(28, 78));
    ExpectMatches(s, [&](int x, int y) { return InPolygon(star, x, y); }, {0, 0, 100, 100});

    // A doubled outline cancels itself out.
    const std::vector<PixelPoint> twice{{0, 0}, {10, 0}, {10, 10}, {0, 10},
                                        {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Each edge occurs twice, so each row is crossed an even number of times at each place.
    EXPECT_TRUE(PixelRegion::FromPolygon(twice).IsEmpty());
}

TEST(PixelRegionShapes, MatchPerPixelRulesOnRandomShapes)
{
    // The seed fixes the generator's numbers, but how a distribution maps them to a range is up to
    // the standard library, so the shapes may differ between platforms.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> coord(-20, 40);
    // Reaches below zero and above many of the rectangles' sizes, so corners that are refused and
    // corners that are limited both come up.
    std::uniform_int_distribution<int> corner(-2, 30);
    const PixelRect window{-25, -25, 45, 45};
    for (int i = 0; i < 150; ++i)
    {
        SCOPED_TRACE(i);
        const PixelRect r = PixelRect{coord(rng), coord(rng), coord(rng), coord(rng)}.Normalized();
        ExpectMatches(
            PixelRegion::FromEllipse(r), [&](int x, int y) { return InEllipse(r, x, y); }, window);
        const int w = corner(rng), h = corner(rng);
        // Repeats the limit that FromRoundRect applies to its arguments, since InRoundRect needs
        // sizes that fit. The region itself gets the raw w and h below.
        const int cw = std::min(w, r.right - r.left), ch = std::min(h, r.bottom - r.top);
        const PixelTest roundRule = [&](int x, int y)
        {
            // No corner on one axis means a plain rectangle. This also covers a rectangle of no
            // width or height, where the test holds for no pixel.
            if (cw <= 0 || ch <= 0)
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            return InRoundRect(r, cw, ch, x, y);
        };
        ExpectMatches(PixelRegion::FromRoundRect(r, w, h), roundRule, window);
        // Three to nine random points, so the outline may cross itself.
        std::vector<PixelPoint> pts(3 + i % 7);
        for (PixelPoint& p : pts)
            p = {coord(rng), coord(rng)};
        ExpectMatches(
            PixelRegion::FromPolygon(pts), [&](int x, int y) { return InPolygon(pts, x, y); }, window);
    }
}

TEST(PixelRegionShapes, LargeEllipsesCountTheirArea)
{
    const PixelRect cases[] = {
        {0, 0, 2000, 2000}, {-700, 300, 1299, 1501}, {0, 0, 4000, 500}, {10, 10, 611, 2411}, {5, 7, 106, 88}};
    for (const PixelRect& r : cases)
    {
        // Too large for a per-pixel check in good time, so the count is compared with pi/4 times
        // width times height, within half a percent. For 2000 x 2000 that is about 3141593 pixels,
        // give or take 15708.
        const double area = std::numbers::pi / 4 * (r.right - r.left) * (r.bottom - r.top);
        const PixelRegion e = PixelRegion::FromEllipse(r);
        EXPECT_NEAR(double(e.PixelCount()), area, area * 0.005) << r;
        EXPECT_EQ(e.BoundingBox(), r) << r;
    }
    const PixelRect r{0, 0, 1500, 900};
    // The four corners together lose what a 400 x 300 rectangle has beyond the ellipse inside it,
    // about 25752 pixels of the 1350000.
    const double roundArea = 1500.0 * 900 - (1 - std::numbers::pi / 4) * 400 * 300;
    EXPECT_NEAR(double(PixelRegion::FromRoundRect(r, 400, 300).PixelCount()), roundArea, roundArea * 0.005);
}

// Draws from the caller's generator, so adding or removing a draw changes all shapes after it. The
// rectangle is not normalised and may be inverted or empty, which the builders must accept.
// Coordinates stay within -5 to 35, and the callers' windows rely on that.
PixelRegion RandomShape(std::mt19937& rng)
{
    std::uniform_int_distribution<int> coord(-5, 35);
    const PixelRect r{coord(rng), coord(rng), coord(rng), coord(rng)};
    switch (rng() % 4)
    {
    case 0:
        return PixelRegion::FromRect(r);
    case 1:
        return PixelRegion::FromEllipse(r);
    case 2:
        return PixelRegion::FromRoundRect(r, int(rng() % 20), int(rng() % 20));
    default:
    {
        std::vector<PixelPoint> pts(3 + rng() % 6);
        for (PixelPoint& p : pts)
            p = {coord(rng), coord(rng)};
        return PixelRegion::FromPolygon(pts);
    }
    }
}

TEST(PixelRegionOps, MatchPerPixelSets)
{
    std::mt19937 rng(77);
    const PixelRect window{-10, -10, 40, 40};
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        PixelRegion a = RandomShape(rng);
        PixelRegion b = RandomShape(rng);
        if (i % 3 == 0)
            a = a.Union(RandomShape(rng)); // several spans per row
        // Subtracting makes holes and notches that the single shapes lack.
        if (i % 5 == 0)
            b = b.Subtract(RandomShape(rng));
        const struct
        {
            const char* name;
            PixelRegion result;
            // Tells from membership in a and in b whether the pixel belongs to the result.
            std::function<bool(bool, bool)> rule;
        } ops[] = {
            {"union", a.Union(b), [](bool p, bool q) { return p || q; }},
            {"intersection", a.Intersect(b), [](bool p, bool q) { return p && q; }},
            {"difference", a.Subtract(b), [](bool p, bool q) { return p && !q; }},
            {"xor", a.Xor(b), [](bool p, bool q) { return p != q; }},
        };
        for (const auto& op : ops)
        {
            SCOPED_TRACE(op.name);
            // The expected value comes from Contains on the operands, so this test builds on the
            // shape tests above, which check Contains against independent rules.
            ExpectMatches(
                op.result, [&](int x, int y) { return op.rule(a.Contains(x, y), b.Contains(x, y)); }, window);
        }
        EXPECT_EQ(a.Union(b), b.Union(a));
        // These identities hold as exact equality only if different routes to the same pixels end
        // in the same rectangles.
        EXPECT_EQ(a.Xor(b), a.Union(b).Subtract(a.Intersect(b)));
        EXPECT_EQ(a.Subtract(b).Union(a.Intersect(b)), a);
    }
}

TEST(PixelRegionOps, BandsFollowTheShapeAndTouchingPiecesMerge)
{
    const PixelRegion whole = PixelRegion::FromRect({0, 0, 10, 10});
    // Stacked pieces with equal spans become one band, and pieces side by side become one span;
    // the size of 1 further down shows that nothing stays split.
    EXPECT_EQ(PixelRegion::FromRect({0, 0, 10, 4}).Union(PixelRegion::FromRect({0, 4, 10, 10})), whole);
    EXPECT_EQ(PixelRegion::FromRect({0, 0, 3, 10}).Union(PixelRegion::FromRect({3, 0, 10, 10})), whole);
    EXPECT_EQ(whole.Rects().size(), 1u);

    const PixelRegion ring = whole.Subtract(PixelRegion::FromRect({3, 3, 7, 7}));
    // The hole cuts the middle band into two rectangles, listed left to right between the full
    // bands above and below. 100 - 16 leaves 84 pixels.
    const std::vector<PixelRect> bands{{0, 0, 10, 3}, {0, 3, 3, 7}, {7, 3, 10, 7}, {0, 7, 10, 10}};
    EXPECT_EQ(ring.Rects(), bands);
    EXPECT_EQ(ring.PixelCount(), 84);
    EXPECT_EQ(ring.BoundingBox(), (PixelRect{0, 0, 10, 10}));
    EXPECT_EQ(ring.Union(PixelRegion::FromRect({3, 3, 7, 7})), whole);

    const PixelRegion apart =
        PixelRegion::FromRect({2, 3, 5, 4}).Union(PixelRegion::FromEllipse({10, -4, 20, 2}));
    // The box covers both pieces and the space between them: left and bottom come from the
    // rectangle, top and right from the ellipse.
    EXPECT_EQ(apart.BoundingBox(), (PixelRect{2, -4, 20, 4}));
    // They share the edge x = 5 but no pixel, as the first one ends before column 5.
    EXPECT_TRUE(PixelRegion::FromRect({0, 0, 5, 5}).Intersect(PixelRegion::FromRect({5, 0, 9, 5})).IsEmpty());
    EXPECT_EQ(whole.Subtract(PixelRegion()), whole);
    EXPECT_EQ(PixelRegion().Union(whole), whole);
    EXPECT_TRUE(whole.Xor(whole).IsEmpty());
}

// Moving a finished region must give the same as building it from moved coordinates, holes
// included.
TEST(PixelRegionOps, OffsetMovesEveryPixel)
{
    const std::vector<PixelPoint> pts{{3, 1}, {20, 7}, {9, 15}, {1, 9}, {14, 2}};
    std::vector<PixelPoint> moved = pts;
    for (PixelPoint& p : moved)
        p = {p.x - 13, p.y + 7};
    EXPECT_EQ(PixelRegion::FromPolygon(pts).Offset(-13, 7), PixelRegion::FromPolygon(moved));
    EXPECT_EQ(PixelRegion::FromEllipse({0, 0, 11, 7}).Offset(5, -3),
              PixelRegion::FromEllipse({5, -3, 16, 4}));
    const PixelRegion ring =
        PixelRegion::FromRect({0, 0, 10, 10}).Subtract(PixelRegion::FromEllipse({2, 2, 8, 8})).Offset(1, 1);
    EXPECT_EQ(ring, PixelRegion::FromRect({1, 1, 11, 11}).Subtract(PixelRegion::FromEllipse({3, 3, 9, 9})));

    const int L = PixelRegion::kCoordinateLimit;
    // The move would end at L + 6, so four of the ten columns remain, L - 4 to L - 1.
    const PixelRegion cut = PixelRegion::FromRect({0, 0, 10, 10}).Offset(L - 4, 0);
    EXPECT_EQ(cut, PixelRegion::FromRect({L - 4, 0, L, 10}))
        << "what leaves the coordinate square is cut off";
    // The largest negative move must end in an empty region rather than wrap around.
    EXPECT_TRUE(PixelRegion::FromRect({0, 0, 10, 10}).Offset(0, INT_MIN).IsEmpty());
}

// A point belongs to the pixel found by rounding down, not towards zero: -0.0001 lies in column -1
// and is out, while -0.0 counts as 0. NaN, infinities and values no int can hold are in no pixel.
TEST(PixelRegion, DoublePointsFallInTheirPixel)
{
    const PixelRegion r = PixelRegion::FromRect({0, 0, 10, 10});
    const struct
    {
        double x, y;
        bool in;
    } cases[] = {
        {0.0, 0.0, true},       {9.999, 9.999, true},    {10.0, 5.0, false},  {5.0, 10.0, false},
        {-0.0001, 5.0, false},  {-0.0, 5.0, true},       {5.5, 9.5, true},    {std::nan(""), 5.0, false},
        {5.0, INFINITY, false}, {-INFINITY, 5.0, false}, {1e300, 0.0, false}, {-1e300, 0.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.in) << c.x << "," << c.y;
    // Row 0 of this ellipse covers columns 1 to 3 and row 1 starts at column 0, so (0.9, 0.9) is
    // out while (1.0, 0.0) and (-0.0, 1.2) are in.
    const PixelRegion e = PixelRegion::FromEllipse({0, 0, 5, 5});
    EXPECT_FALSE(e.Contains(0.9, 0.9)) << "pixel (0, 0) is outside";
    EXPECT_TRUE(e.Contains(1.0, 0.0));
    EXPECT_TRUE(e.Contains(-0.0, 1.2));
}

TEST(PixelRegion, RectangleTests)
{
    // A ring with a hole of (3, 3)-(7, 7) beside a separate block.
    const PixelRegion region = PixelRegion::FromRect({0, 0, 10, 10})
                                   .Subtract(PixelRegion::FromRect({3, 3, 7, 7}))
                                   .Union(PixelRegion::FromRect({20, 0, 25, 10}));
    const struct
    {
        PixelRect rect;
        // meets asks for at least one shared pixel, holds for every pixel of the rectangle.
        // (1,1)-(3,9) is held although it runs through three bands, (9,9)-(21,10) touches both
        // pieces but not the gap, an empty rectangle gives false twice, and the inverted
        // (3,7)-(0,0) counts as (0,0)-(3,7).
        bool meets, holds;
    } cases[] = {
        {{0, 0, 10, 3}, true, true},     {{1, 1, 3, 9}, true, true},     {{3, 3, 7, 7}, false, false},
        {{4, 4, 5, 5}, false, false},    {{2, 2, 4, 4}, true, false},    {{0, 0, 10, 10}, true, false},
        {{10, 0, 20, 10}, false, false}, {{9, 9, 21, 10}, true, false},  {{0, 10, 30, 20}, false, false},
        {{20, 0, 25, 10}, true, true},   {{24, 9, 26, 11}, true, false}, {{5, 5, 5, 9}, false, false},
        {{3, 7, 0, 0}, true, true},      {{-5, -5, 0, 0}, false, false}, {{6, 2, 8, 8}, true, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(region.IntersectsRect(c.rect), c.meets) << c.rect;
        EXPECT_EQ(region.ContainsRect(c.rect), c.holds) << c.rect;
    }

    std::mt19937 rng(5);
    // Reaches a little beyond the shapes' range, so some rectangles stick out of the region or
    // miss it.
    std::uniform_int_distribution<int> coord(-8, 38);
    for (int i = 0; i < 300; ++i)
    {
        const PixelRegion shape = RandomShape(rng).Xor(RandomShape(rng));
        const PixelRect r = PixelRect{coord(rng), coord(rng), coord(rng), coord(rng)}.Normalized();
        int in = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                in += shape.Contains(x, y);
        const int all = (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(shape.IntersectsRect(r), in > 0) << i << " " << r;
        // An empty rectangle has in and all both 0, so the test for all > 0 is what makes the
        // expected answer false.
        EXPECT_EQ(shape.ContainsRect(r), all > 0 && in == all) << i << " " << r;
    }
}

} // namespace
