/*
 * Checks how zone coordinates stored for one arena rectangle are mapped to another and back. A
 * CAdjustArena holds a reference and a current rectangle, the scales between them, an angle and a
 * list of moved zones; the tests fill it from rectangles, from a layer's arena zone or from stored
 * text. ApplyToZones writes the mapped geometry into a test's copy of the layer, while the
 * protocol's layer supplies the original positions. ScaleRectToSize, checked last, rescales a
 * rectangle from one width and height to another.
 */
#include "zones/AdjustArena.h"

#include "LayerTestUtil.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// 440 wide and 380 high, so a current arena of 880 by 760 gives scales of 2 and one of 220 by 190
// gives 0.5.
const CRect kReference{100, 50, 540, 430};

TEST(AdjustArena, MapsRectanglesToTheCurrentArenaAndPointsBack)
{
    struct Case
    {
        const char* name;
        CRect current;
        double scaleX, scaleY;
        CRect zone;
        CRect expected;
    } cases[] = {
        {"moved", {110, 60, 550, 440}, 1.0, 1.0, {200, 100, 300, 200}, {210, 110, 310, 210}},
        {"doubled", {100, 50, 980, 810}, 2.0, 2.0, {200, 100, 300, 200}, {300, 150, 500, 350}},
        {"halved and moved", {0, 0, 220, 190}, 0.5, 0.5, {200, 100, 300, 200}, {50, 25, 100, 75}},
        {"same as the reference", kReference, 1.0, 1.0, {200, 100, 300, 200}, {200, 100, 300, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAdjustArena adjust;
        CRect reference = kReference;
        adjust.ComputeAdjustScaleFromRects(reference, c.current);
        EXPECT_DOUBLE_EQ(adjust.GetScaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(adjust.GetScaleY(), c.scaleY);
        CRect r = c.zone;
        // An edge maps to current origin + (edge - reference origin) * scale: in the doubled case
        // left is 100 + (200 - 100) * 2 = 300 and top is 50 + (100 - 50) * 2 = 150.
        adjust.AdjustRect(r);
        EXPECT_EQ(r, c.expected);
        // Back to the origin: the mapped corner returns to where the protocol has it.
        EXPECT_EQ(adjust.UnadjustPoint({r.left, r.top}), (CPoint{c.zone.left, c.zone.top}));
    }
}

TEST(AdjustArena, ReferenceComesFromTheArenaZoneAndAnEmptyCurrentResets)
{
    CLstZones layer;
    AddRect(layer, {20, 30, 220, 130}, 1, true);
    CAdjustArena adjust;
    adjust.SetZoneLayer(&layer);
    adjust.SetAngle(10);
    adjust.ComputeAdjustScale({20, 30, 420, 230});
    EXPECT_EQ(adjust.GetReferenceRect(), (CRect{20, 30, 220, 130}));
    EXPECT_DOUBLE_EQ(adjust.GetScaleX(), 2.0);
    EXPECT_EQ(adjust.GetAngle(), 10);
    EXPECT_TRUE(adjust.IsResized());

    // An empty current rectangle drops the reference and the angle as well, although the layer
    // still has its arena zone.
    adjust.ComputeAdjustScale({});
    EXPECT_EQ(adjust.GetAngle(), 0);
    EXPECT_TRUE(adjust.GetReferenceRect().IsRectEmpty());
    EXPECT_FALSE(adjust.IsAdjusted());

    // Without an arena zone there is no reference to scale against.
    CAdjustArena alone;
    alone.ComputeAdjustScale({0, 0, 100, 100});
    EXPECT_TRUE(alone.GetCurrentRect().IsRectEmpty());
    EXPECT_DOUBLE_EQ(alone.GetScaleX(), 1.0);
}

TEST(AdjustArena, ReadsTheStoredTextAndFallsBackOnDamage)
{
    const CRect empty{};
    // The text is a leading number, four reference edges, four current edges, an angle and one
    // piece per moved zone. With a leading 0 the angle may be missing, with 1 the zone pieces are
    // not kept, and with 2 a missing angle makes the read fail. Angles are cut to -45..45, so 90
    // reads as 45. An empty current rectangle takes the reference's values. A failed read leaves
    // the defaults, even when only the last piece is damaged.
    struct Case
    {
        const char* text;
        bool ok;
        CRect reference, current;
        int angle;
        size_t entries;
        double scaleX;
    } cases[] = {
        {"", true, empty, empty, 0, 0, 1.0},
        {"2|0|0|0|0|0|0|0|0|0|", true, empty, empty, 0, 0, 1.0},
        {"2|100|50|540|430|100|50|540|430|90|", true, kReference, kReference, 45, 0, 1.0},
        {"2|100|50|540|430|100|50|540|430|-60|", true, kReference, kReference, -45, 0, 1.0},
        {"1|100|50|540|430|110|60|550|440|5|7;1;1;2;2;0|", true, kReference, {110, 60, 550, 440}, 5, 0, 1.0},
        {"0|100|50|540|430|100|50|980|810|", true, kReference, {100, 50, 980, 810}, 0, 0, 2.0},
        {"2|100|50|540|430|100|50|980|810|0|3;120;80;130;90;0|4;1;1;5;5;0|",
         true,
         kReference,
         {100, 50, 980, 810},
         0,
         2,
         2.0},
        // Empty pieces are skipped, so a doubled separator changes nothing.
        {"2||100|50|540|430||100|50|980|810|0||", true, kReference, {100, 50, 980, 810}, 0, 0, 2.0},
        {"2|0|0|0|0|0|0|0|0|30|", true, empty, empty, 30, 0, 1.0},
        {"2|100|50|540|430|0|0|0|0|30|", true, kReference, kReference, 30, 0, 1.0},
        {"2|100|50|540|430|110|60|550|440|5|3;120;80;130|", false, empty, empty, 0, 0, 1.0},
        {"2|100|50|540|430|110|60|550|440|", false, empty, empty, 0, 0, 1.0},
        {"2|100|50|540", false, empty, empty, 0, 0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CAdjustArena adjust;
        // Whatever was there before must not survive the read.
        adjust.FromText("2|1|1|9|9|2|2|20|20|7|1;1;1;3;3;0|");
        EXPECT_EQ(adjust.FromText(c.text), c.ok);
        EXPECT_EQ(adjust.GetReferenceRect(), c.reference);
        EXPECT_EQ(adjust.GetCurrentRect(), c.current);
        EXPECT_EQ(adjust.GetAngle(), c.angle);
        EXPECT_EQ(adjust.GetObjectAdjusts().size(), c.entries);
        EXPECT_DOUBLE_EQ(adjust.GetScaleX(), c.scaleX);
    }
}

TEST(AdjustArena, ExtremeStoredValuesDoNotOverflow)
{
    CAdjustArena adjust;
    // The reference width is 2147483647 - (-2147483648) = 4294967295, too large for a 32-bit int,
    // and signed overflow is undefined in C++. The mapped values themselves are not compared.
    ASSERT_TRUE(adjust.FromText("2|-2147483648|0|2147483647|10|0|0|2147483647|2147483647|0|"));
    CRect r{-2147483647, 0, 2147483647, 5};
    adjust.AdjustRect(r);
    adjust.UnadjustPoint({2147483647, -2147483647});
    EXPECT_TRUE(adjust.IsResized());
}

TEST(AdjustArena, TextRoundTripKeepsOnlyEntriesOfZonesOfTheLayer)
{
    CAdjustArena never;
    EXPECT_EQ(never.ToText(), "2|0|0|0|0|0|0|0|0|0|");

    // Two moved zones, 3 and 9. Without a layer there is nothing to check the ids against, so both
    // survive the round trip; the layer built below has only zone 3.
    const wxString text = "2|100|50|540|430|110|60|550|440|-12|3;120;80;130;90;0|9;1;2;3;4;0|";
    CAdjustArena free;
    ASSERT_TRUE(free.FromText(text));
    EXPECT_EQ(free.ToText(), text);

    CLstZones layer;
    AddRect(layer, {120, 80, 150, 110}, 3, false, true);
    CAdjustArena bound;
    bound.SetZoneLayer(&layer);
    ASSERT_TRUE(bound.FromText(text));
    ASSERT_EQ(bound.GetObjectAdjusts().size(), 1u);
    EXPECT_EQ(bound.GetObjectAdjusts()[0].m_nIdZone, 3);
    EXPECT_EQ(bound.ToText(), "2|100|50|540|430|110|60|550|440|-12|3;120;80;130;90;0|");

    // Entries read without a layer are still left out when written with one.
    free.SetZoneLayer(&layer);
    EXPECT_EQ(free.ToText(), "2|100|50|540|430|110|60|550|440|-12|3;120;80;130;90;0|");
}

TEST(AdjustArena, TurnsPointsAboutTheCurrentCentre)
{
    CAdjustArena adjust;
    ASSERT_TRUE(adjust.FromText("2|50|50|150|150|50|50|150|150|45|"));
    EXPECT_EQ(adjust.GetCenter(), (CPoint{100, 100}));
    // Text angles stop at 45; a drag may set more.
    adjust.SetAngle(90);
    struct Case
    {
        bool inverse;
        double x, y;
    } cases[] = {{false, 100, 150}, {true, 100, 50}};
    for (const Case& c : cases)
    {
        // Relative to the centre (100, 100) the point is (50, 0). A quarter turn makes it (0, 50),
        // which is (100, 150), and the inverse turn (0, -50), which is (100, 50).
        double x = 150, y = 100;
        adjust.RotatePoint(x, y, c.inverse);
        EXPECT_NEAR(x, c.x, 1e-5);
        EXPECT_NEAR(y, c.y, 1e-5);
    }
    int ix = 150, iy = 100;
    adjust.UnrotatePoint(ix, iy);
    EXPECT_EQ(ix, 100);
    EXPECT_EQ(iy, 50);

    adjust.SetAngle(0);
    double x = 150, y = 100;
    adjust.RotatePoint(x, y, false);
    // Compared exactly, without the tolerance used above: an angle of 0 must leave the coordinate
    // as it was.
    EXPECT_EQ(x, 150);
}

// A protocol layer with an arena, a fixed zone and a movable one, a test's copy of it, and an
// adjustment of scale 2. The adjustment keeps a pointer to protocol, so protocol is declared
// before it and outlives it.
struct ApplyFixture
{
    ApplyFixture()
    {
        AddRect(protocol, kReference, 1, true);
        AddRect(protocol, {200, 100, 300, 200}, 2);
        AddRect(protocol, {120, 80, 150, 110}, 3, false, true);
        test.CopyFrom(protocol);
        // ApplyToZones leaves a layer without this flag untouched.
        test.m_bAdjustable = true;
        adjust.SetZoneLayer(&protocol);
        CRect reference = kReference;
        adjust.ComputeAdjustScaleFromRects(reference, {100, 50, 980, 810});
    }
    CRect Position(const CLstZones& layer, int id) const { return PositionOf(*layer.FindObjectById(id)); }
    CLstZones protocol;
    CLstZones test;
    CAdjustArena adjust;
};

TEST(AdjustArena, AppliesToATestsCopyOfTheLayer)
{
    ApplyFixture f;
    f.adjust.SetMovableZonePos(3, {300, 200}); // current coordinates: (200, 125) in the protocol
    ASSERT_EQ(f.adjust.CountMovableZones(), 1);
    f.adjust.ApplyToZones(f.test, true);
    EXPECT_TRUE(f.test.m_bAdjusted);
    EXPECT_EQ(f.Position(f.test, 1), (CRect{100, 50, 980, 810}));
    EXPECT_EQ(f.Position(f.test, 2), (CRect{300, 150, 500, 350}));
    EXPECT_EQ(f.Position(f.test, 3), (CRect{300, 200, 360, 260}));
    // The protocol's own geometry never moves.
    EXPECT_EQ(f.Position(f.protocol, 2), (CRect{200, 100, 300, 200}));

    // With false the moved position is ignored, and zone 3 lands at 100 + (120 - 100) * 2 = 140
    // and 50 + (80 - 50) * 2 = 110. This is worked out from the protocol, so a second call does
    // not scale the copy twice.
    f.adjust.ApplyToZones(f.test, false);
    EXPECT_EQ(f.Position(f.test, 3), (CRect{140, 110, 200, 170}));
}

TEST(AdjustArena, LeavesALayerThatIsNotATestsCopyAlone)
{
    struct Case
    {
        const char* name;
        bool adjustable;
        bool extraZone;
    } cases[] = {{"not adjustable", false, false}, {"another zone count", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ApplyFixture f;
        f.test.m_bAdjustable = c.adjustable;
        if (c.extraZone)
            AddRect(f.test, {0, 0, 5, 5}, 9);
        // The copy also needs as many zones as the protocol's layer; the extra one makes it 4
        // against 3.
        f.adjust.ApplyToZones(f.test, true);
        EXPECT_FALSE(f.test.m_bAdjusted);
        EXPECT_EQ(f.Position(f.test, 2), (CRect{200, 100, 300, 200}));
    }
}

TEST(AdjustArena, AMovableZoneMovedBackLeavesNoEntry)
{
    ApplyFixture f;
    // In the protocol's coordinates this is 100 + 300 / 2 = 250 and 50 + 250 / 2 = 175.
    f.adjust.SetMovableZonePos(3, {400, 300});
    ASSERT_EQ(f.adjust.GetObjectAdjusts().size(), 1u);
    const tObjectAdjust& e = f.adjust.GetObjectAdjusts()[0];
    EXPECT_EQ((CPoint{e.m_nProtocolX, e.m_nProtocolY}), (CPoint{120, 80}));
    EXPECT_EQ((CPoint{e.m_nNewX, e.m_nNewY}), (CPoint{250, 175}));

    f.adjust.SetMovableZonePos(3, {140, 110}); // (120, 80) in the protocol
    EXPECT_TRUE(f.adjust.GetObjectAdjusts().empty());
    // A "move" to where the protocol has it is no entry at all.
    f.adjust.SetMovableZonePos(3, {140, 110});
    EXPECT_TRUE(f.adjust.GetObjectAdjusts().empty());

    CAdjustArena copy;
    f.adjust.SetMovableZonePos(3, {400, 300});
    copy.CopyObjectAdjusts(f.adjust);
    EXPECT_EQ(copy.GetObjectAdjusts(), f.adjust.GetObjectAdjusts());
    EXPECT_TRUE(copy.GetCurrentRect().IsRectEmpty());
}

TEST(ScaleRectToSize, RoundsEachChangedAxis)
{
    // Each axis is scaled by new size / old size, so -3 * 320 / 640 = -1.5 becomes -2. An old
    // width of 0 gives no scale, and then the vertical edges are left alone too, although the
    // height goes from 480 to 960.
    struct Case
    {
        CRect in;
        int oldW, oldH, newW, newH;
        CRect expected;
    } cases[] = {
        {{10, 10, 101, 51}, 640, 480, 1280, 960, {20, 20, 202, 102}},
        {{3, 3, 5, 5}, 640, 480, 320, 480, {2, 3, 3, 5}}, // 1.5 and 2.5 round away from zero
        {{10, 10, 20, 20}, 640, 480, 640, 480, {10, 10, 20, 20}},
        {{10, 10, 20, 20}, 0, 480, 1280, 960, {10, 10, 20, 20}},
        {{-3, 10, 20, 20}, 640, 480, 320, 240, {-2, 5, 10, 10}},
    };
    for (const Case& c : cases)
    {
        CRect r = c.in;
        ScaleRectToSize(r, c.oldW, c.oldH, c.newW, c.newH);
        EXPECT_EQ(r, c.expected) << testing::PrintToString(c.in);
    }
}

} // namespace
