/*
 * Checks a polygon zone by its vertices and bounds: reading and writing its text, editing,
 * presence, distance, moving, resizing, turning and copying. Tests build zones with Poly, which
 * adds points one at a time, so the bounds follow from the vertices. Tables of cases then compare
 * whole vertex lists, because order matters: a vertex's handle is its place in the list, counted
 * from 1. FakePicture supplies the size, zoom and mode to calls that clamp to the picture or
 * behave differently by mode.
 */
#include "zones/DrawPoly.h"

#include "LayerTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class FakePicture : public CZonePicture
{
public:
    int GetMode() const override { return m_mode; }
    int GetImageWidth() const override { return 640; }
    int GetImageHeight() const override { return 480; }
    double GetZoomFactor() const override { return 1.0; }
    double GetAdjustAngle() const override { return 0; }
    void Repaint() override {}

    // Mode 1 lets MoveTo only shift a polygon; the arena test sets 3, in which MoveTo also scales
    // it.
    int m_mode = 1;
};

using Points = std::vector<CPoint>;

// Starts from an empty rectangle and relies on AddVertex to grow the bounds and to drop a point
// that repeats the one before it, so a zone can end up with fewer vertices than points passed.
std::unique_ptr<CDrawPoly> Poly(const Points& points)
{
    auto zone = std::make_unique<CDrawPoly>(CRect{});
    for (const CPoint& p : points)
        zone->AddVertex(p, nullptr);
    return zone;
}

const Points kTriangle{{10, 10}, {50, 10}, {30, 40}};
const Points kSquare{{10, 10}, {50, 10}, {50, 50}, {10, 50}};

// Orders by x, then y, so that corners can be compared without fixing which vertex an inflated
// outline starts with or which way round it runs.
Points Sorted(Points points)
{
    std::sort(points.begin(), points.end(),
              [](CPoint a, CPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return points;
}

TEST(DrawPoly, PointsTextReadsDamagedTextsAsItCan)
{
    struct Case
    {
        const char* text;
        CRect position;
        Points vertices;
    };
    const CRect before{1, 2, 3, 4};
    // Empty fields between bars are skipped, while a missing or unreadable coordinate counts as 0:
    // ";7" gives (0, 7) and "x;y" gives (0, 0). Bounds are taken field by field, so "7;8|"
    // replaces left and top and keeps the old 3 and 4.
    const Case cases[] = {
        {"10;10;50;40|3|10;10|50;10|30;40|", {10, 10, 50, 40}, kTriangle},
        {"10;10;50;40||3||10;10|50;10|30;40", {10, 10, 50, 40}, kTriangle},
        // Fields beyond the count are not vertices.
        {"10;10;50;40|2|10;10|50;10|30;40|", {10, 10, 50, 40}, {{10, 10}, {50, 10}}},
        // A vertex field short of its count leaves that vertex at the origin.
        {"10;10;50;40|3|10;10|50;10|", {10, 10, 50, 40}, {{10, 10}, {50, 10}, {0, 0}}},
        {"0;0;9;9|3|;7|8|x;y|", {0, 0, 9, 9}, {{0, 7}, {8, 0}, {0, 0}}},
        // A count no text of this length could carry keeps what is there and allocates nothing for it.
        {"10;10;50;40|2147483647|10;10|50;10|30;40|", {10, 10, 50, 40}, kTriangle},
        {"10;10;50;40|-3|10;10|50;10|30;40|", {10, 10, 50, 40}, {}},
        {"10;10;50;40|", {10, 10, 50, 40}, {}},
        {"7;8|", {7, 8, 3, 4}, {}},
        {"", before, {}},
        {"||||", before, {}},
    };
    for (const auto& c : cases)
    {
        // The zone starts as a square so that leftover vertices would show: even an empty text
        // must clear them. The position is set after Poly, since adding vertices computes the
        // bounds anew.
        auto zone = Poly(kSquare);
        zone->m_Position = before;
        zone->SetFromPointsText(c.text, 640, 480);
        EXPECT_EQ(zone->m_Position, c.position) << c.text;
        EXPECT_EQ(zone->m_Points, c.vertices) << c.text;
    }
}

TEST(DrawPoly, PointsTextRoundTrips)
{
    // The third shape reaches beyond the 640 by 480 picture, so the round trip also proves that
    // reading does not clamp vertices.
    const Points shapes[] = {kTriangle, kSquare, {{-5, 3}, {700, -20}, {12, 900}, {0, 0}, {1, 1}}};
    for (const auto& shape : shapes)
    {
        const auto zone = Poly(shape);
        auto back = CDrawPoly::CreateObject();
        back->SetFromPointsText(zone->GetPointsText(), 640, 480);
        bool affects = false;
        // The text carries bounds and vertices but no pen, so the pen is copied by hand to leave
        // only the geometry to compare.
        back->m_LogPen = zone->m_LogPen;
        EXPECT_FALSE(back->IsDifferent(affects, *zone)) << zone->GetPointsText();
    }
    EXPECT_EQ(Poly(kTriangle)->GetPointsText(), "10;10;50;40|3|10;10|50;10|30;40|");
}

TEST(DrawPoly, VertexEditingKeepsThreeVerticesAndTheBounds)
{
    auto zone = Poly({{0, 0}, {10, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(zone->m_Points, (Points{{0, 0}, {10, 0}, {10, 10}})) << "a repeated point is one vertex";
    EXPECT_EQ(zone->m_Position, (CRect{0, 0, 10, 10}));

    struct Insert
    {
        int index;
        int result;
    };
    // With three vertices the valid positions are 1 to 3. The new vertex goes behind the given one
    // and its own handle, one higher, is returned; -1 means refused and nothing changed.
    for (const Insert& c : {Insert{0, -1}, Insert{4, -1}, Insert{-1, -1}})
    {
        EXPECT_EQ(zone->InsertVertex(c.index, {99, 99}, nullptr), c.result) << c.index;
        EXPECT_EQ(zone->GetVertexCount(), 3);
    }
    EXPECT_EQ(zone->InsertVertex(1, {5, -4}, nullptr), 2);
    EXPECT_EQ(zone->m_Points, (Points{{0, 0}, {5, -4}, {10, 0}, {10, 10}}));
    EXPECT_EQ(zone->m_Position, (CRect{0, -4, 10, 10}));
    EXPECT_EQ(zone->InsertVertex(4, {-2, 10}, nullptr), 5) << "the count appends";
    EXPECT_EQ(zone->m_Position, (CRect{-2, -4, 10, 10}));

    // Handles shift after a deletion: removing 2 takes (5, -4) out, so (-2, 10), inserted as
    // handle 5, is now 4. The bounds must shrink back each time, not just grow.
    zone->DeleteVertex(2, nullptr);
    zone->DeleteVertex(4, nullptr);
    EXPECT_EQ(zone->m_Points, (Points{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(zone->m_Position, (CRect{0, 0, 10, 10}));
    // Handle 1 exists but its removal would leave two vertices; 0 and 4 are no handles of a
    // triangle.
    for (int handle : {1, 0, 4})
        zone->DeleteVertex(handle, nullptr);
    EXPECT_EQ(zone->GetVertexCount(), 3) << "a triangle keeps its vertices";

    // Dragging a vertex stays inside the picture; handles beyond the vertices are ignored.
    FakePicture picture;
    // The target is clamped to the last pixel, so (700, -5) becomes (639, 0). That puts the three
    // vertices on one row, and the bounds may then have no height.
    zone->MoveHandleTo(3, {700, -5}, &picture);
    zone->MoveHandleTo(9, {1, 1}, &picture);
    EXPECT_EQ(zone->m_Points, (Points{{0, 0}, {10, 0}, {639, 0}}));
    EXPECT_EQ(zone->m_Position, (CRect{0, 0, 639, 0}));
}

// LocateAnimal answers 0 for inside, 1 for outside and 2 for undecided. The point (10, 30) lies
// within the triangle's bounds but left of its slanted side, so a test of the bounds alone would
// fail here.
TEST(DrawPoly, PresenceFollowsTheEvenOddFill)
{
    // A five-pointed star drawn in one stroke: its middle is covered twice, so it is outside.
    auto star = Poly({{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}});
    auto triangle = Poly(kTriangle);
    struct Case
    {
        CDrawObj* zone;
        CPoint centre;
        int expected;
    };
    const Case cases[] = {
        {star.get(), {50, 20}, 0},     {star.get(), {50, 50}, 1},     {star.get(), {5, 5}, 1},
        {triangle.get(), {30, 20}, 0}, {triangle.get(), {30, 41}, 1}, {triangle.get(), {10, 30}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zone->LocateAnimal(c.centre.x, c.centre.y, -1, -1, {}, nullptr, nullptr), c.expected)
            << c.centre.x << "," << c.centre.y;

    // In mode 1 the head decides and the centre is ignored: the second call has its centre outside
    // at (0, 0), yet the head at (30, 20) makes it inside.
    triangle->m_DetectInZone = 1;
    EXPECT_EQ(triangle->LocateAnimal(30, 20, -1, -1, {}, nullptr, nullptr), 2) << "no head: undecided";
    EXPECT_EQ(triangle->LocateAnimal(0, 0, 30, 20, {}, nullptr, nullptr), 0);

    // Share of a 20 by 10 contour inside a 20-pixel square, by where the contour lies.
    auto square = Poly({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    square->m_DetectInZone = 2;
    struct Share
    {
        int left;
        int expected;
    };
    // Starting at 0 the contour is wholly inside; at 10 about half of it is, which is undecided;
    // at 15 about a quarter is left, which counts as outside, as does no overlap at 40.
    for (const Share& c : {Share{0, 0}, Share{10, 2}, Share{15, 1}, Share{40, 1}})
    {
        std::vector<cv::Point> contour{{c.left, 5}, {c.left + 20, 5}, {c.left + 20, 15}, {c.left, 15}};
        EXPECT_EQ(square->LocateAnimal(0, 0, 0, 0, contour, nullptr, nullptr), c.expected) << c.left;
    }
    // 20 times 20: the right and bottom outline add no further column or row, which would give
    // 441.
    EXPECT_EQ(square->GetArea(), 400);
}

TEST(DrawPoly, DistanceToTheOutline)
{
    auto zone = Poly(kSquare);
    struct Case
    {
        CPoint point;
        int zeroInside;
        double expected;
    };
    // With zeroInside 1 an inner point gives 0 and an outer one its distance: (55, 54) is 5 and 4
    // away from the corner (50, 50), so the root of 41. With 0 the roles swap: an inner point is
    // measured to the nearest side and an outer one gives 0.
    const Case cases[] = {
        {{30, 7}, 1, 3.0}, {{55, 54}, 1, 6.4031242374328485}, {{30, 20}, 1, 0.0}, {{30, 20}, 0, 10.0},
        {{30, 7}, 0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(zone->GetDistance(c.point, nullptr, nullptr, c.zeroInside), c.expected)
            << c.point.x << "," << c.point.y << " " << c.zeroInside;
}

TEST(DrawPoly, ArenaAdjustmentScalesFromTheSavedVertices)
{
    FakePicture picture;
    auto zone = Poly(kTriangle);
    // The top-left corner already matches, so nothing moves although the right and bottom differ.
    // The next call shifts each vertex by (10, 20) and again ignores the requested size.
    zone->MoveTo({10, 10, 99, 99}, &picture);
    EXPECT_EQ(zone->m_Points, kTriangle) << "outside the adjustment only moves change a polygon";
    zone->MoveTo({20, 30, 99, 99}, &picture);
    EXPECT_EQ(zone->m_Points, (Points{{20, 30}, {60, 30}, {40, 60}}));
    EXPECT_EQ(zone->m_Position, (CRect{20, 30, 60, 60}));

    zone = Poly(kTriangle);
    picture.m_mode = 3;
    // Width goes from 40 to 80 and height from 30 to 60, so the tip (30, 40) lands on 10 + 20 * 2
    // = 50 and 10 + 30 * 2 = 70.
    zone->MoveTo({10, 10, 90, 70}, &picture);
    EXPECT_EQ(zone->m_Points, (Points{{10, 10}, {90, 10}, {50, 70}}));
    // Odd sizes and back: the original comes back exactly, with no rounding carried over.
    for (const CRect& r : {CRect{10, 10, 33, 27}, CRect{10, 10, 47, 19}, CRect{10, 10, 50, 40}})
        zone->MoveTo(r, &picture);
    EXPECT_EQ(zone->m_Points, kTriangle);
    zone->MoveTo({600, 10, 700, 40}, &picture);
    EXPECT_EQ(zone->m_Points, kTriangle) << "a place beyond the picture is refused";

    // The adjustment maps the protocol's polygon, not the copy's current vertices.
    const auto source = Poly(kTriangle);
    auto copy = Poly({{0, 0}, {1, 0}, {1, 1}});
    // The source's tip is 20 right of and 30 below its corner, so it goes to 100 + 20 * 2 = 140
    // and 80 + 30 * 1 = 110. The copy's own earlier vertices end up in m_SavedPoints.
    copy->AdjustGeometry(source.get(), {100, 80, 180, 110}, 2.0, 1.0);
    EXPECT_EQ(copy->m_Points, (Points{{100, 80}, {180, 80}, {140, 110}}));
    EXPECT_EQ(copy->m_SavedPoints, (Points{{0, 0}, {1, 0}, {1, 1}}));
}

TEST(DrawPoly, GrowingShrinkingAndMargins)
{
    struct Case
    {
        Points shape;
        bool grow;
        int pixels;
        bool accepted;
        CRect bounds;
    };
    // Each side moves by the given pixels, so shrinking a 40-pixel square by 25 would turn it
    // inside out and is refused. CanInflate must agree with Inflate, and a refusal must leave the
    // bounds as they were.
    const Case cases[] = {
        {kSquare, true, 5, true, {5, 5, 55, 55}},
        {kSquare, false, 5, true, {15, 15, 45, 45}},
        {kSquare, false, 25, false, {10, 10, 50, 50}},
        {kTriangle, true, 5, false, {10, 10, 50, 40}},
    };
    for (const auto& c : cases)
    {
        auto zone = Poly(c.shape);
        EXPECT_EQ(zone->CanInflate(c.grow, c.pixels), c.accepted);
        EXPECT_EQ(zone->Inflate(c.grow, c.pixels), c.accepted);
        EXPECT_EQ(zone->m_Position, c.bounds);
        if (c.accepted)
        {
            EXPECT_EQ(Sorted(zone->m_Points), (Points{{c.bounds.left, c.bounds.top},
                                                      {c.bounds.left, c.bounds.bottom},
                                                      {c.bounds.right, c.bounds.top},
                                                      {c.bounds.right, c.bounds.bottom}}))
                << "miter joins keep four corners";
        }
    }

    // The hiding-place margin has round corners.
    auto zone = Poly(kSquare);
    // The margin reaches 10 pixels out from the square. The point (1, 1) is 9 off in both
    // directions from the corner (10, 10), about 12.7 in all, so a square-cornered margin would
    // wrongly take it in.
    zone->BuildMarginRegion(10);
    ASSERT_TRUE(zone->m_MarginRegion);
    EXPECT_TRUE(zone->m_MarginRegion->Contains(30, 1));
    EXPECT_TRUE(zone->m_MarginRegion->Contains(59, 30));
    EXPECT_FALSE(zone->m_MarginRegion->Contains(1, 1));
    EXPECT_FALSE(zone->m_MarginRegion->Contains(30, 61));
    zone->BuildMarginRegion(0);
    EXPECT_EQ(*zone->m_MarginRegion, platform::PixelRegion::FromRect({10, 10, 50, 50}));
}

TEST(DrawPoly, TurnsMirrorsAndCopies)
{
    auto zone = Poly({{0, 0}, {10, 0}, {0, 10}});
    // Mirroring maps x to left + right - x, here 10 - x, and keeps the order of the vertices. The
    // turned points below are fixed to the exact integers the turn yields, so another rounding or
    // order of floating-point steps fails here.
    EXPECT_TRUE(zone->Mirror(true));
    EXPECT_EQ(zone->m_Points, (Points{{10, 0}, {0, 0}, {10, 10}}));
    EXPECT_TRUE(zone->Rotate(90));
    EXPECT_EQ(zone->m_Points, (Points{{10, 9}, {9, 0}, {0, 10}}));
    EXPECT_EQ(zone->m_Position, (CRect{0, 0, 10, 10}));

    zone->SetId(4);
    zone->m_DetectInZone = 2;
    std::unique_ptr<CDrawObj> copy(zone->Clone());
    bool affects = false;
    EXPECT_FALSE(copy->IsDifferent(affects, *zone));
    // Moving one vertex of the copy by a pixel must count as a change that affects the analysis;
    // it also shows that the copy does not share its vertices with the original.
    static_cast<CDrawPoly&>(*copy).m_Points[1].x += 1;
    EXPECT_TRUE(copy->IsDifferent(affects, *zone));
    EXPECT_TRUE(affects);
    // A rectangle with the very same bounds still differs, because the kind of zone is compared
    // too.
    CDrawRect rect(zone->m_Position);
    EXPECT_TRUE(zone->IsDifferent(affects, rect));
    EXPECT_TRUE(affects);
}

TEST(DrawPoly, EdgeUnderThePoint)
{
    auto zone = Poly(kSquare);
    FakePicture picture;
    struct Case
    {
        CPoint point;
        int expected;
    };
    // Edge n runs from vertex n to the next, and the last one, 4, closes the square back to vertex
    // 1. A point 2 pixels off a side still hits it, 4 pixels off does not, and 0 means no edge.
    for (const Case& c : {Case{{30, 12}, 1}, Case{{49, 30}, 2}, Case{{30, 51}, 3}, Case{{8, 30}, 4},
                          Case{{30, 30}, 0}, Case{{30, 14}, 0}})
        EXPECT_EQ(zone->HitTestEdge(c.point, &picture), c.expected) << c.point.x << "," << c.point.y;
}

} // namespace
