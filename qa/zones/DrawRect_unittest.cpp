/*
 * Checks the zones held in one rectangle (rectangle, rounded rectangle, ellipse, line and ruler)
 * from their text form to their pixels, and the name and highlight helpers beside them. Zone
 * builds a shape from a raw position without sorting its corners, since for lines and rulers left,
 * top, right, bottom are start and end. Most tests run a table, building a fresh zone per row
 * where the call changes it. Geometry is checked as numbers first, then masks and drawings are
 * compared pixel by pixel with the region. Presence answers are 0 inside, 1 outside and 2
 * undecided.
 */
#include "zones/DrawRect.h"
#include "zones/ZoneCanvas.h"

#include "zones/AdjustArena.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

// Zoom can be changed between calls, so one zone can be hit-tested at several magnifications.
class FakePicture : public CZonePicture
{
public:
    int GetMode() const override { return m_mode; }
    int GetImageWidth() const override { return 640; }
    int GetImageHeight() const override { return 480; }
    double GetZoomFactor() const override { return m_zoom; }
    double GetAdjustAngle() const override { return 0; }
    void Repaint() override { ++m_repaints; }

    int m_mode = 1;
    double m_zoom = 1.0;
    int m_repaints = 0;
};

// The shape is set after construction, and the position is stored as given, so right may be
// smaller than left.
std::unique_ptr<CDrawRect> Zone(ZoneKind shape, CRect position)
{
    auto zone = std::make_unique<CDrawRect>(position);
    zone->SetTypeRect(shape);
    return zone;
}

TEST(DrawRect, PointsTextRoundTripsForEveryShape)
{
    for (const ZoneKind shape :
         {ZoneKind::Rectangle, ZoneKind::RoundRect, ZoneKind::Ellipse, ZoneKind::Line, ZoneKind::Ruler})
    {
        // A line drawn leftwards and upwards keeps its direction through the text.
        const auto zone = Zone(shape, {120, 90, 30, 40});
        const wxString text = zone->GetPointsText();
        EXPECT_EQ(text, "120;90;30;40");
        // The text holds four numbers and no shape, so the reader must be given its shape
        // beforehand. Its position starts empty, so a match can only come from the text.
        auto back = Zone(shape, {});
        back->SetFromPointsText(text, 640, 480);
        EXPECT_EQ(back->m_Position, zone->m_Position) << StoredZoneKind(shape);
    }
}

TEST(DrawRect, PointsTextDefaultsRecoveryAndDamage)
{
    struct Case
    {
        const char* text;
        ZoneKind shape;
        bool arena;
        CRect expected;
    };
    const CRect unchanged{1, 2, 3, 4};
    // Four zeros stand for a zone never placed and give a default by shape and arena flag; the
    // ruler's is 10 pixels above the bottom, from 10 to half the width. A zone wholly outside is
    // shifted in with its size kept: 700 to 750 becomes 589 to 639. One that is partly visible,
    // like -5 to 20, stays. An empty last field reads as 0, unlike an empty one further forward.
    const Case cases[] = {
        {"0;0;0;0", ZoneKind::Ruler, false, {10, 470, 320, 470}},
        {"0;0;0;0", ZoneKind::Rectangle, true, {0, 0, 639, 479}},
        {"0;0;0;0", ZoneKind::Line, false, {0, 0, 10, 0}},
        {"0;0;0;0", ZoneKind::Rectangle, false, {0, 0, 10, 10}},
        {"-50;10;-20;40", ZoneKind::Rectangle, false, {0, 10, 30, 40}},
        {"700;10;750;40", ZoneKind::Rectangle, false, {589, 10, 639, 40}},
        {"-5;10;20;40", ZoneKind::Rectangle, false, {-5, 10, 20, 40}},
        {"10;-60;20;-30", ZoneKind::Ellipse, false, {10, 0, 20, 30}},
        {"-20;5;-50;9", ZoneKind::Line, false, {30, 5, 0, 9}}, // leftwards line: its nearer end comes to 0
        {"1;2;3;", ZoneKind::Rectangle, false, {1, 2, 3, 0}},
        {"1;2;3;4;99", ZoneKind::Rectangle, false, {1, 2, 3, 4}},
        // A coordinate no picture has is clamped where it is read.
        {"99999999999;2;3;4", ZoneKind::Rectangle, false, {kZoneCoordinateLimit, 2, 3, 4}},
        // Damaged: too few fields or an empty one leaves the zone where it was.
        {"5;6;7", ZoneKind::Rectangle, false, unchanged},
        {"", ZoneKind::Rectangle, false, unchanged},
        {";;;", ZoneKind::Rectangle, false, unchanged},
        {"1;;3;4", ZoneKind::Rectangle, false, unchanged},
    };
    for (const auto& c : cases)
    {
        auto zone = Zone(c.shape, unchanged);
        // The flag must be set before the text is read, since it decides which default the zeros
        // turn into.
        zone->SetArena(c.arena);
        zone->SetFromPointsText(c.text, 640, 480);
        EXPECT_EQ(zone->m_Position, c.expected) << c.text << " shape " << StoredZoneKind(c.shape);
    }
}

TEST(DrawRect, AreasOfTheShapes)
{
    struct Case
    {
        ZoneKind shape;
        int expected;
    };
    // Both edges count, so 0 to 9 is 10 pixels and the box has 100. The ellipse is 78.5 rounded
    // up. Corners of 4 by 4 are full widths, so the radius is 2 and the loss (4 - pi) * 4, about
    // 3.4, leaving 97.
    const Case cases[] = {
        {ZoneKind::Rectangle, 100}, {ZoneKind::Ellipse, 79}, {ZoneKind::RoundRect, 97}, {ZoneKind::Line, 0}};
    for (const auto& c : cases)
    {
        auto zone = Zone(c.shape, {0, 0, 9, 9});
        zone->m_RoundCorners = {4, 4};
        EXPECT_EQ(zone->GetArea(), c.expected) << StoredZoneKind(c.shape);
    }
}

// The frozen rule: a pixel is inside when its centre lies inside the ideal shape over [l, r + 1).
TEST(DrawRect, BoundaryPixelsFollowTheCentreRule)
{
    const CRect box{10, 20, 29, 31}; // 20 by 12 pixels, both edges included
    const double l = 10, t = 20, r = 30, b = 32;
    // Computes the ideal shape independently of the zone. The pixel (20, 20) has its centre at
    // (20.5, 20.5): 0.0025 + 0.84 is below 1, so it is inside, while the box corner (10, 20) gives
    // about 1.74 and is outside.
    auto ellipseIn = [&](double x, double y)
    {
        const double cx = (l + r) / 2, cy = (t + b) / 2, a = (r - l) / 2, bb = (b - t) / 2;
        return std::pow((x - cx) / a, 2) + std::pow((y - cy) / bb, 2) <= 1;
    };
    auto roundIn = [&](double x, double y)
    {
        const double rx = 4, ry = 3; // corners 8 by 6
        if (x < l || x > r || y < t || y > b)
            return false;
        // Clamping finds the nearest point of the inner box between the corner centres. Along the
        // straight parts one difference is 0, so only near a corner do both terms count and round
        // it off.
        const double cx = std::clamp(x, l + rx, r - rx), cy = std::clamp(y, t + ry, b - ry);
        return std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2) <= 1;
    };
    for (const ZoneKind shape : {ZoneKind::Ellipse, ZoneKind::RoundRect})
    {
        auto zone = Zone(shape, box);
        zone->m_RoundCorners = {8, 6};
        int inside = 0;
        // The scan goes 5 pixels beyond the box on each side, so pixels wrongly taken in outside
        // it are found too.
        for (int y = 15; y < 37; ++y)
            for (int x = 5; x < 35; ++x)
            {
                const bool expected =
                    shape == ZoneKind::Ellipse ? ellipseIn(x + 0.5, y + 0.5) : roundIn(x + 0.5, y + 0.5);
                EXPECT_EQ(zone->ContainsPoint(x, y, nullptr), expected)
                    << StoredZoneKind(shape) << " at " << x << "," << y;
                inside += expected;
            }
        // Guards against passing on an empty shape; the ellipse alone covers about 188 pixels.
        EXPECT_GT(inside, 150);
    }
    // The plain rectangle includes both edges.
    auto rect = Zone(ZoneKind::Rectangle, box);
    EXPECT_TRUE(rect->ContainsPoint(29, 31, nullptr));
    EXPECT_FALSE(rect->ContainsPoint(30, 31, nullptr));
    // A line has no inside: even its own starting point is not contained.
    EXPECT_FALSE(Zone(ZoneKind::Line, box)->ContainsPoint(10, 20, nullptr));
}

TEST(DrawRect, HandleHitsByZoom)
{
    struct Case
    {
        double zoom;
        CPoint point;
        int expected;
    };
    // Handle 5 sits at (100, 100).
    const Case cases[] = {
        {1.0, {97, 97}, 5},   {1.0, {103, 103}, 5}, {1.0, {104, 100}, 0}, {2.0, {102, 98}, 5},
        {2.5, {103, 100}, 0}, {3.0, {101, 101}, 5}, {3.0, {102, 100}, 0},
    };
    auto zone = Zone(ZoneKind::Rectangle, {20, 20, 100, 100});
    FakePicture picture;
    for (const auto& c : cases)
    {
        picture.m_zoom = c.zoom;
        EXPECT_EQ(zone->HitTest(c.point, &picture, true), c.expected) << c.zoom << " " << c.point.x;
    }
    // Unselected: the stored rectangle, right and bottom excluded.
    EXPECT_EQ(zone->HitTest({20, 20}, &picture, false), 1);
    EXPECT_EQ(zone->HitTest({100, 50}, &picture, false), 0);
    auto line = Zone(ZoneKind::Line, {10, 10, 50, 60});
    // A line numbers its handles by its ends, so the far end is 2, not the number of a box corner.
    EXPECT_EQ(line->HitTest({50, 60}, &picture, true), 2);
}

TEST(DrawRect, MovingAndDraggingStayInThePicture)
{
    FakePicture picture;
    struct MoveCase
    {
        CRect to;
        CRect expected;
    };
    // The whole zone is shifted, not cut: 620 to 670 is 30 too far right and becomes 590 to 640.
    // The limit here is the picture's width and height themselves, not the last pixel as for
    // defaults read from text.
    const MoveCase moves[] = {
        {{-10, 5, 40, 45}, {0, 5, 50, 45}},
        {{620, 450, 670, 490}, {590, 440, 640, 480}},
        {{40, 5, -10, 45}, {50, 5, 0, 45}}, // a leftwards line keeps its length
    };
    for (const auto& m : moves)
    {
        auto zone = Zone(ZoneKind::Rectangle, {0, 0, 50, 40});
        zone->MoveTo(m.to, &picture);
        EXPECT_EQ(zone->m_Position, m.expected);
    }

    struct DragCase
    {
        int handle;
        CPoint to;
        CRect expected;
    };
    // A corner cannot cross its opposite: dragged to (5, 5), the bottom-right stops one pixel from
    // the top-left. The top-left dragged to (-20, 60) is held at 0 by the picture and at 49 by the
    // bottom edge. A side handle uses one coordinate only, so the 0 in (900, 0) is ignored.
    const DragCase drags[] = {
        {5, {5, 5}, {10, 10, 11, 11}},
        {1, {-20, 60}, {0, 49, 50, 50}},
        {4, {900, 0}, {10, 10, 640, 50}},
    };
    for (const auto& d : drags)
    {
        auto zone = Zone(ZoneKind::Rectangle, {10, 10, 50, 50});
        zone->MoveHandleTo(d.handle, d.to, &picture);
        EXPECT_EQ(zone->m_Position, d.expected) << d.handle;
    }

    // The rounded-corner handle sets the corner size only.
    struct CornerCase
    {
        CPoint to;
        CPoint corners;
    };
    // The corner size is twice the distance from the handle to the bottom-right corner: (90, 50)
    // gives 2 * 10 both ways. From (10, 10) it would be 180 by 100, which is limited to the zone's
    // 100 by 60.
    for (const CornerCase& c : {CornerCase{{90, 50}, {20, 20}}, CornerCase{{10, 10}, {100, 60}}})
    {
        auto zone = Zone(ZoneKind::RoundRect, {0, 0, 100, 60});
        zone->MoveHandleTo(kRoundCornersHandle, c.to, &picture);
        EXPECT_EQ(zone->m_RoundCorners, c.corners);
        EXPECT_EQ(zone->m_Position, (CRect{0, 0, 100, 60}));
    }
}

// Each handle of the box sits at its corner or edge, drags that corner or edge only and shows its
// cursor; a number that is no handle of the box acts as the top-left corner.
TEST(DrawRect, EachBoxHandleDragsItsOwnCornerOrEdge)
{
    FakePicture picture;
    struct Case
    {
        int handle;
        CPoint at;
        ZoneCursor cursor;
        CRect dragged;
    };
    const Case cases[] = {
        {HandleNumber(BoxHandle::TopLeft), {10, 10}, ZoneCursor::SizeNWSE, {30, 20, 50, 50}},
        {HandleNumber(BoxHandle::Top), {30, 10}, ZoneCursor::SizeNS, {10, 20, 50, 50}},
        {HandleNumber(BoxHandle::TopRight), {50, 10}, ZoneCursor::SizeNESW, {10, 20, 30, 50}},
        {HandleNumber(BoxHandle::Right), {50, 30}, ZoneCursor::SizeWE, {10, 10, 30, 50}},
        {HandleNumber(BoxHandle::BottomRight), {50, 50}, ZoneCursor::SizeNWSE, {10, 10, 30, 20}},
        {HandleNumber(BoxHandle::Bottom), {30, 50}, ZoneCursor::SizeNS, {10, 10, 50, 20}},
        {HandleNumber(BoxHandle::BottomLeft), {10, 50}, ZoneCursor::SizeNESW, {30, 10, 50, 20}},
        {HandleNumber(BoxHandle::Left), {10, 30}, ZoneCursor::SizeWE, {30, 10, 50, 50}},
        {0, {10, 10}, ZoneCursor::SizeNWSE, {30, 20, 50, 50}},
        {12, {10, 10}, ZoneCursor::SizeNWSE, {30, 20, 50, 50}},
    };
    for (const auto& c : cases)
    {
        auto zone = Zone(ZoneKind::Rectangle, {10, 10, 50, 50});
        EXPECT_EQ(zone->GetHandle(c.handle, true), c.at) << c.handle;
        EXPECT_EQ(zone->GetHandleCursor(c.handle, 0, true), c.cursor) << c.handle;
        // One target inside the box serves for each handle, so neither the picture's limits nor
        // the minimum size interferes, and the result shows which of the two coordinates the
        // handle took.
        zone->MoveHandleTo(c.handle, {30, 20}, &picture);
        EXPECT_EQ(zone->m_Position, c.dragged) << c.handle;
    }
}

TEST(DrawRect, PresenceByCentreHeadAndPercentage)
{
    // The contour covers columns 0 to 99 and rows 0 to 9 of its mask; the zone takes the first p columns.
    const std::vector<cv::Point> contour{{0, 0}, {100, 0}, {100, 10}, {0, 10}};
    struct Case
    {
        int percentInside;
        int expected;
    };
    // From 80 percent the answer is inside, 50 to 70 is undecided and 40 is outside. Moving a
    // limit changes the results of recorded presence, so the cases stand on both sides of each.
    const Case cases[] = {{80, 0}, {70, 2}, {60, 2}, {50, 2}, {40, 1}};
    for (const auto& c : cases)
    {
        // Rows -50 to 50 take in the full height of the contour, so only the column count sets the
        // share.
        auto zone = Zone(ZoneKind::Rectangle, {0, -50, c.percentInside, 50});
        zone->m_DetectInZone = 2;
        EXPECT_EQ(zone->LocateAnimal(0, 0, -1, -1, contour, nullptr, nullptr), c.expected) << c.percentInside;
    }

    auto zone = Zone(ZoneKind::Ellipse, {0, 0, 100, 100});
    zone->m_DetectInZone = 2;
    // Mode 2 needs a contour: an empty one has no share inside and counts as outside, not as
    // undecided.
    EXPECT_EQ(zone->LocateAnimal(0, 0, 0, 0, {}, nullptr, nullptr), 1);
    EXPECT_EQ(zone->LocateAnimal(0, 0, 0, 0, {{200, 200}, {220, 200}, {220, 220}}, nullptr, nullptr), 1);
    EXPECT_EQ(zone->LocateAnimal(0, 0, 0, 0, {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, nullptr, nullptr), 0);
    auto line = Zone(ZoneKind::Line, {0, 0, 100, 100});
    line->m_DetectInZone = 2;
    // The contour crosses the line, but a line covers no area, so the share is still nothing.
    EXPECT_EQ(line->LocateAnimal(0, 0, 0, 0, {{40, 40}, {60, 40}, {60, 60}}, nullptr, nullptr), 1);

    struct HeadCase
    {
        CPoint centre;
        CPoint head;
        int detect;
        int expected;
    };
    // In mode 1 one negative head coordinate is enough to call the head missing, and the answer is
    // then 2 even with the centre inside. Mode 0 looks at the centre alone, and an unknown mode
    // such as 7 is undecided.
    const HeadCase heads[] = {
        {{50, 50}, {-1, -1}, 1, 2},   {{500, 500}, {-1, 5}, 1, 2}, {{500, 500}, {50, 50}, 1, 0},
        {{50, 50}, {500, 500}, 1, 1}, {{50, 50}, {-1, -1}, 0, 0},  {{150, 50}, {50, 50}, 0, 1},
        {{50, 50}, {50, 50}, 7, 2},
    };
    for (const auto& h : heads)
    {
        zone->m_DetectInZone = h.detect;
        EXPECT_EQ(zone->LocateAnimal(h.centre.x, h.centre.y, h.head.x, h.head.y, {}, nullptr, nullptr),
                  h.expected)
            << h.detect << " head " << h.head.x;
    }
}

TEST(DrawRect, TurnedArenaTurnsThePointBack)
{
    CAdjustArena adjust;
    CRect reference{0, 0, 200, 200};
    // Equal rectangles give a scale of 1, so only the angle set next acts on the point. Without
    // the adjustment the same point is tested where it is and misses the zone.
    adjust.ComputeAdjustScaleFromRects(reference, {0, 0, 200, 200});
    adjust.SetAngle(90);
    // About (100, 100): the point (150, 100) turned back lands on (100, 50).
    auto zone = Zone(ZoneKind::Rectangle, {90, 40, 110, 60});
    EXPECT_TRUE(zone->ContainsPoint(150, 100, &adjust));
    EXPECT_FALSE(zone->ContainsPoint(150, 100, nullptr));
}

TEST(DrawRect, QuarterTurnsKeepSizeAndLinesKeepDirection)
{
    auto rect = Zone(ZoneKind::Rectangle, {0, 0, 40, 10});
    ASSERT_TRUE(rect->Rotate(90));
    // The turn is about the centre (20, 5): 40 by 10 becomes 10 by 40, from 15 to 25 and from -15
    // to 25. Rotate does not clamp to the picture, which lets the three turns back restore the
    // start exactly.
    EXPECT_EQ(rect->m_Position, (CRect{15, -15, 25, 25}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rect->Rotate(-90));
    EXPECT_EQ(rect->m_Position, (CRect{0, 0, 40, 10}));
    EXPECT_TRUE(rect->Rotate(180));
    // CanRotate accepts 45 degrees for a rectangle but reports that the result is a polygon;
    // Rotate itself refuses, as four edges cannot hold a slanted box.
    EXPECT_FALSE(rect->Rotate(45));

    auto ellipse = Zone(ZoneKind::Ellipse, {0, 0, 40, 10});
    EXPECT_FALSE(ellipse->Rotate(45));
    ASSERT_TRUE(ellipse->Rotate(270));
    EXPECT_EQ(ellipse->m_Position.Width(), 10);
    EXPECT_EQ(ellipse->m_Position.Height(), 40);

    // A ruler from (10, 100) to (70, 100) turned a quarter clockwise points down, 60 pixels long.
    auto ruler = Zone(ZoneKind::Ruler, {10, 100, 70, 100});
    ASSERT_TRUE(ruler->Rotate(90));
    EXPECT_EQ(ruler->m_Position, (CRect{40, 70, 40, 130}));
    auto line = Zone(ZoneKind::Line, {70, 100, 10, 100});
    ASSERT_TRUE(line->Rotate(30));
    const CRect& p = line->m_Position;
    // The ends are rounded to whole pixels, so after 30 degrees the length may be off by up to a
    // pixel.
    EXPECT_NEAR(std::hypot(p.right - p.left, p.bottom - p.top), 60, 1.0);
    EXPECT_LT(p.right, p.left); // still pointing leftwards
    EXPECT_LT(p.bottom, p.top); // turned clockwise from leftwards: upwards
}

TEST(DrawRect, DistancesFromTheOutline)
{
    struct Case
    {
        ZoneKind shape;
        CPoint point;
        int zeroInside;
        double expected;
    };
    // Corners of 20 mean a radius of 10 about (10, 10), so from (-10, -10) the distance is that to
    // the corner's centre less 10. The ellipse is a circle of radius 50 here: (50, 20) is 30 from
    // the centre, hence 20 from the outline.
    const Case cases[] = {
        {ZoneKind::Rectangle, {50, 20}, 1, 0},
        {ZoneKind::Rectangle, {50, 20}, 0, 20},
        {ZoneKind::Rectangle, {130, 50}, 1, 30},
        {ZoneKind::RoundRect, {50, 20}, 0, 20},
        {ZoneKind::RoundRect, {-10, -10}, 1, std::hypot(20.0, 20.0) - 10},
        {ZoneKind::Ellipse, {50, 20}, 0, 20},
        {ZoneKind::Ellipse, {50, -10}, 1, 10},
        // The rising line from (0, 100) to (100, 0), not the other diagonal of its bounds.
        {ZoneKind::Line, {0, 0}, 1, std::hypot(50.0, 50.0)},
    };
    for (const auto& c : cases)
    {
        auto zone = Zone(c.shape, c.shape == ZoneKind::Line ? CRect{0, 100, 100, 0} : CRect{0, 0, 100, 100});
        zone->m_RoundCorners = {20, 20};
        EXPECT_NEAR(zone->GetDistance(c.point, nullptr, nullptr, c.zeroInside), c.expected, 0.05)
            << StoredZoneKind(c.shape) << " " << c.point.x << "," << c.point.y;
    }
    auto line = Zone(ZoneKind::Line, {0, 100, 100, 0});
    EXPECT_NEAR(line->GetDistance({50, 50}, nullptr, nullptr, 1), 0, 1e-9);

    // Hiding place of 2 cm at 0.5 mm per pixel: 40 pixels from the outline and no further.
    auto hide = Zone(ZoneKind::Rectangle, {100, 100, 200, 200});
    // Both points would qualify by distance, yet the answer is no until the zone is marked hidden.
    EXPECT_FALSE(hide->IsHiddenAcross({60, 150}, {150, 150}, nullptr, nullptr, 0.5));
    hide->m_bHidden = true;
    hide->m_HiddenDistance = 2;
    EXPECT_TRUE(hide->IsHiddenAcross({60, 150}, {240, 150}, nullptr, nullptr, 0.5));
    // At 59 the point is 41 pixels away. One point too far is enough to fail, although the other
    // lies inside the zone.
    EXPECT_FALSE(hide->IsHiddenAcross({59, 150}, {150, 150}, nullptr, nullptr, 0.5));
    hide->m_HiddenUnit = 1; // 2 mm
    EXPECT_FALSE(hide->IsHiddenAcross({60, 150}, {150, 150}, nullptr, nullptr, 0.5));
}

TEST(DrawRect, InflateRotateQueriesAndScale)
{
    auto rect = Zone(ZoneKind::Rectangle, {0, 0, 20, 20});
    // Shrinking takes the amount off each side: 10 would leave nothing of 20 pixels and is
    // refused, 9 leaves 2.
    EXPECT_FALSE(rect->Inflate(false, 10));
    EXPECT_TRUE(rect->Inflate(false, 9));
    EXPECT_EQ(rect->m_Position, (CRect{9, 9, 11, 11}));
    EXPECT_FALSE(Zone(ZoneKind::Line, {0, 0, 20, 20})->CanInflate(true, 1));

    struct RotateCase
    {
        ZoneKind shape;
        int angle;
        bool can;
        bool becomesPolygon;
    };
    const RotateCase rotations[] = {
        {ZoneKind::Rectangle, 45, true, true},   {ZoneKind::Rectangle, -90, true, false},
        {ZoneKind::RoundRect, 45, false, false}, {ZoneKind::Ellipse, 90, true, false},
        {ZoneKind::Ruler, 17, true, false},
    };
    for (const auto& r : rotations)
    {
        // Preset to true so that the rows expecting false prove that CanRotate writes the flag,
        // even when it refuses the turn.
        bool polygon = true;
        EXPECT_EQ(Zone(r.shape, {0, 0, 10, 10})->CanRotate(r.angle, polygon, true), r.can)
            << StoredZoneKind(r.shape);
        EXPECT_EQ(polygon, r.becomesPolygon);
    }

    auto round = Zone(ZoneKind::RoundRect, {-10, 10, 30, 41});
    round->m_RoundCorners = {16, 16};
    // Scaling is about the origin (0, 0), so the position moves along with the size: -10 * 1.5 =
    // -15, and 41 * 0.5 = 20.5 is stored as 20. The corner size scales by the same factors, 16 to
    // 24 and 8.
    round->Scale(1.5, 0.5, 0, 0);
    EXPECT_EQ(round->m_Position, (CRect{-15, 5, 45, 20}));
    EXPECT_EQ(round->m_RoundCorners, (CPoint{24, 8}));
    round->m_bHidden = true;
    round->SetId(7);
    // The text starts with the id and contains the scaled position, so a change of either gives
    // another key.
    EXPECT_EQ(round->GetKeyText(), "7,1,-15,5,45,20,0|1|5|0");
}

TEST(DrawRect, CopiesAndComparisons)
{
    auto zone = Zone(ZoneKind::RoundRect, {1, 2, 3, 4});
    zone->SetName("Nest");
    zone->SetId(4);
    zone->m_DetectInZone = 2;
    zone->m_bHidden = true;
    std::unique_ptr<CDrawObj> copy(zone->Clone());
    // Starts as true, so the check below also proves that IsDifferent clears the flag when nothing
    // differs.
    bool affects = true;
    EXPECT_FALSE(copy->IsDifferent(affects, *zone));
    EXPECT_FALSE(affects);
    EXPECT_EQ(copy->GetDisplayName(), "Nest");

    struct Change
    {
        const char* what;
        void (*apply)(CDrawRect&);
        bool affectsAnalysis;
    };
    // A difference in look or name is reported but must not affect the analysis; one in geometry
    // or presence settings must.
    const Change changes[] = {
        {"colour", [](CDrawRect& z) { z.SetLineColor(z.m_LogPen.LineColor ^ 1); }, false},
        {"name", [](CDrawRect& z) { z.SetName("Other"); }, false},
        {"exit", [](CDrawRect& z) { z.m_PercentExit = 40; }, true},
        {"corners",
         [](CDrawRect& z) {
             z.m_RoundCorners = {2, 2};
         },
         true},
        {"shape", [](CDrawRect& z) { z.SetTypeRect(ZoneKind::Ellipse); }, true},
    };
    for (const auto& c : changes)
    {
        CDrawRect other(CRect{});
        other.CopyFrom(*zone);
        c.apply(other);
        EXPECT_TRUE(other.IsDifferent(affects, *zone)) << c.what;
        EXPECT_EQ(affects, c.affectsAnalysis) << c.what;
    }

    auto arena = Zone(ZoneKind::Rectangle, {});
    arena->SetArena(true);
    arena->SetMovable(true);
    // Being the arena outweighs the movable flag, even when the flag is set afterwards.
    EXPECT_FALSE(arena->IsMovable());
}

// A turned arena turns the rounded rectangle's mask exactly as the rectangle's.
TEST(DrawRect, MasksFollowTheArenaAngle)
{
    // The masks are created without initial values, so DrawMask has to write the background as
    // well as the zone, or the comparisons below would read leftovers.
    cv::Mat plain(200, 200, CV_8UC1), rounded(200, 200, CV_8UC1), flat(200, 200, CV_8UC1);
    auto rect = Zone(ZoneKind::Rectangle, {60, 80, 140, 120});
    auto round = Zone(ZoneKind::RoundRect, {60, 80, 140, 120});
    rect->DrawMask(plain, 30, {100, 100}, false);
    round->DrawMask(rounded, 30, {100, 100}, false);
    round->DrawMask(flat, 0, {100, 100}, false);
    EXPECT_EQ(cv::countNonZero(plain != rounded), 0);
    // Makes sure the angle has an effect at all; two masks that both ignored it would also be
    // equal.
    EXPECT_GT(cv::countNonZero(flat != rounded), 500);
    // Access is by row, then column: row 80, column 60 is the zone's top-left pixel, and row 121
    // lies just below its included bottom edge of 120.
    EXPECT_EQ(flat.at<uchar>(80, 60), 255);
    EXPECT_EQ(flat.at<uchar>(121, 60), 0);

    // An ellipse zone away from the arena's centre moves with the turn.
    cv::Mat ellipseMask(200, 200, CV_8UC1);
    auto ellipse = Zone(ZoneKind::Ellipse, {140, 90, 160, 110});
    // A quarter turn about (100, 100) carries the centre from (150, 100) to (100, 150). With the
    // last argument true the mask is inverted: the zone is 0 and its surroundings, among them its
    // former place, are 255.
    ellipse->DrawMask(ellipseMask, 90, {100, 100}, true);
    EXPECT_EQ(ellipseMask.at<uchar>(150, 100), 0);
    EXPECT_EQ(ellipseMask.at<uchar>(100, 150), 255);
}

// What the canvas paints on an image is what the region counts, but for the anti-aliased edge.
TEST(DrawRect, DrawingCoversTheRegionPixels)
{
    for (const ZoneKind shape : {ZoneKind::Rectangle, ZoneKind::RoundRect, ZoneKind::Ellipse})
    {
        auto zone = Zone(shape, {10, 12, 49, 37});
        zone->m_RoundCorners = {14, 10};
        // Without the pen only the filling is painted, so no outline colour spills over the pixels
        // compared.
        zone->m_bPen = 0;
        zone->m_LogBrush.BkgStyle = kBrushSolid;
        zone->m_LogBrush.BkgColor = RGB(255, 0, 0);
        cv::Mat image(50, 60, CV_8UC3, cv::Scalar::all(255));
        platform::MatCanvas canvas(image);
        zone->Draw(canvas, nullptr);
        // The region must be built before m_Region is read; drawing is not relied on to do it.
        zone->RebuildRegion();
        const platform::PixelRegion& region = zone->m_Region;
        int wrong = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
            {
                // A pixel is skipped when one of its eight neighbours is on the other side of the
                // region's border. What remains must be pure: full red inside, untouched white
                // outside.
                const bool in = region.Contains(x, y);
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        edge |= region.Contains(x + dx, y + dy) != in;
                if (edge)
                    continue;
                // The image stores blue first, so RGB(255, 0, 0) is read back as (0, 0, 255).
                const bool red = image.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 255);
                const bool white = image.at<cv::Vec3b>(y, x) == cv::Vec3b(255, 255, 255);
                wrong += in ? !red : !white;
            }
        EXPECT_EQ(wrong, 0) << StoredZoneKind(shape);
    }
}

TEST(DrawRect, RulerTicksOnTheNegativeSide)
{
    auto ruler = Zone(ZoneKind::Ruler, {10, 100, 75, 100});
    ruler->m_LogPen = {0, {1, 1}, RGB(0, 0, 0)};
    cv::Mat image(120, 100, CV_8UC3, cv::Scalar::all(255));
    platform::MatCanvas canvas(image);
    ruler->Draw(canvas, nullptr);
    // Takes x before y but reads row first. The threshold at half brightness accepts a tick
    // softened by anti-aliasing.
    auto dark = [&](int x, int y) { return image.at<cv::Vec3b>(y, x)[0] < 128; };
    // Ticks come every 20 pixels from the start at 10 and stand above the line only: row 97 is
    // dark, row 103 is not.
    for (int x : {30, 50, 70})
    {
        EXPECT_TRUE(dark(x, 97)) << x;
        EXPECT_FALSE(dark(x, 103)) << x;
    }
    EXPECT_FALSE(dark(40, 97));
    EXPECT_FALSE(dark(90, 97)); // no tick at 80: the ruler is 65 long
}

TEST(ZoneNames, SeparatorsOfRecordTextsAreRefused)
{
    EXPECT_TRUE(IsValidZoneName("Open arm (north)"));
    EXPECT_FALSE(IsValidZoneName("a|b"));
    EXPECT_FALSE(IsValidZoneName("a;b"));
    // Each separator is replaced by an underscore, so the name keeps its length.
    EXPECT_EQ(MakeValidZoneName("a|b;c"), "a_b_c");
}

} // namespace

// Draws the highlight on black and samples column 20 just inside the frame, on the frame and just
// below it. The rectangle's right and bottom are excluded: row 24, column 34 is the last frame
// pixel and row 25 must stay black.
TEST(ZoneCanvas, HighlightedEntryByLook)
{
    struct Case
    {
        int look;
        cv::Vec3b top, bottom, frame; // BGR
    };
    const Case cases[] = {
        {214, {244, 216, 178}, {244, 216, 178}, {215, 120, 0}},
        {218, {236, 220, 210}, {224, 207, 198}, {181, 153, 143}},
        {100, {175, 239, 255}, {80, 211, 255}, {145, 197, 213}},
        {213, {211, 229, 248}, {98, 199, 249}, {92, 71, 44}},
    };
    for (const auto& c : cases)
    {
        cv::Mat image(30, 40, CV_8UC3, cv::Scalar::all(0));
        platform::MatCanvas canvas(image);
        DrawHighlightRect(canvas, {5, 5, 35, 25}, c.look);
        // Look 213 is compared with the literal colours of rows 6 and 23, so editing its top or
        // bottom in the table changes nothing here; its frame does come from the table.
        EXPECT_EQ(image.at<cv::Vec3b>(6, 20), c.look == 213 ? cv::Vec3b(205, 227, 248) : c.top) << c.look;
        EXPECT_EQ(image.at<cv::Vec3b>(23, 20), c.look == 213 ? cv::Vec3b(104, 201, 249) : c.bottom) << c.look;
        EXPECT_EQ(image.at<cv::Vec3b>(5, 20), c.frame) << c.look;
        EXPECT_EQ(image.at<cv::Vec3b>(24, 34), c.frame) << c.look;
        EXPECT_EQ(image.at<cv::Vec3b>(25, 20), cv::Vec3b(0, 0, 0)) << c.look;
    }
}
