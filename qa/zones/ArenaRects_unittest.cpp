/*
 * Checks two lists that tell which record lies under a point, one of arenas and one of labelled
 * areas. Both remember the last point and the record found there: the same point keeps its answer,
 * and a new point starts the search after that record, so small mouse moves step through
 * overlapping ones. The results therefore depend on the order of the calls. The second list also
 * shifts a new label down until it meets no other.
 */
#include "zones/ArenaRects.h"

#include "LayerTestUtil.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

TEST(LstArenas, OneRecordPerArenaOfAProtocol)
{
    CLstZones bare;
    bare.m_Width = 640;
    bare.m_Height = 480;
    CLstZones withArenas;
    withArenas.m_Width = 640;
    withArenas.m_Height = 480;
    AddRect(withArenas, {10, 10, 100, 100}, 1, true);
    withArenas.m_SecondaryArenas = {{"B", {200, 10, 300, 110}}, {"C", {400, 200, 500, 300}}};

    CLstArenas arenas;
    arenas.AddArenaOfTest(7, bare);
    arenas.AddArenaOfTest(8, withArenas);
    const auto& list = arenas.GetArenas();
    ASSERT_EQ(list.size(), 4u);
    // The main arena of a protocol has the index -1 and its secondary arenas count from 0, so the
    // two layers give 1 + 3 records.
    const std::pair<int, int> ids[] = {{7, -1}, {8, -1}, {8, 0}, {8, 1}};
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i].m_nIdProtocol, ids[i].first);
        EXPECT_EQ(list[i].m_nArena, ids[i].second);
        EXPECT_TRUE(list[i].m_Rect.IsRectEmpty());
        EXPECT_EQ(list[i].m_pArena->m_LogBrush.BkgStyle, kBrushHollow);
    }
    // A layer without an arena zone gets its whole 640 by 480 frame as arena.
    EXPECT_EQ(PositionOf(*list[0].m_pArena), (CRect{0, 0, 640, 480}));
    EXPECT_EQ(PositionOf(*list[2].m_pArena), (CRect{200, 10, 300, 110}));
    EXPECT_TRUE(list[3].m_pArena->ContainsPoint(450, 250, nullptr));
    EXPECT_FALSE(list[3].m_pArena->ContainsPoint(50, 50, nullptr));
    // The records' zones are separate objects and are not added to the layer.
    EXPECT_EQ(withArenas.GetZoneCount(), 1);
}

struct OverlapFixture
{
    OverlapFixture()
    {
        for (int id = 1; id <= 3; ++id)
        {
            layers[id - 1].m_Width = 640;
            layers[id - 1].m_Height = 480;
            // The squares run from 10, 20 and 30 to 210, 220 and 230, so (100, 100) lies in all
            // three and (15, 15) in the first only.
            AddRect(layers[id - 1], {10 * id, 10 * id, 200 + 10 * id, 200 + 10 * id}, 1, true);
            arenas.AddArenaOfTest(id, layers[id - 1]);
        }
    }
    CLstZones layers[3];
    CLstArenas arenas;
};

TEST(LstArenas, RepeatedClicksCycleThroughOverlappingArenas)
{
    OverlapFixture f;
    struct Click
    {
        CPoint point;
        bool hit;
        int protocol;
    } clicks[] = {
        {{100, 100}, true, 1},  {{101, 100}, true, 2}, {{102, 100}, true, 3},
        {{103, 100}, true, 1},  {{103, 100}, true, 1}, // the same point keeps the hit
        {{15, 15}, true, 1},                           // only the first holds it
        {{600, 400}, false, 0}, {{100, 101}, true, 1}, // after a miss the search starts at the first
    };
    // (15, 15) comes after a hit on 1, so the search finds nothing in 2 and 3 and wraps round to
    // 1. Had the miss at (600, 400) not cleared the start, (100, 101) would give 2.
    for (const Click& c : clicks)
    {
        SCOPED_TRACE(testing::PrintToString(c.point));
        int protocol = 0, arena = 0;
        EXPECT_EQ(f.arenas.HitTest(c.point, protocol, arena), c.hit);
        if (c.hit)
        {
            EXPECT_EQ(protocol, c.protocol);
            EXPECT_EQ(arena, -1);
        }
    }
}

TEST(LstArenas, HitTestOfOneArenaOnlyMatchesItsIds)
{
    OverlapFixture f;
    // Only records with the given ids count: HitTest on a fresh list would find protocol 1 here.
    // Asking twice checks that the same point repeats the answer.
    EXPECT_TRUE(f.arenas.HitTestArena(2, -1, {100, 100}));
    EXPECT_TRUE(f.arenas.HitTestArena(2, -1, {100, 100}));
    EXPECT_FALSE(f.arenas.HitTestArena(2, 0, {101, 100}));
    EXPECT_FALSE(f.arenas.HitTestArena(2, 0, {101, 100}));
    EXPECT_FALSE(f.arenas.HitTestArena(2, -1, {15, 15}));
    EXPECT_TRUE(f.arenas.HitTestArena(3, -1, {205, 205}));

    f.arenas.RemoveAll();
    int protocol = 0, arena = 0;
    EXPECT_FALSE(f.arenas.HitTest({50, 50}, protocol, arena));
    EXPECT_FALSE(f.arenas.HitTestArena(1, -1, {51, 50}));
}

// A paint empties the lists and places the records again: the mouse resting on a label
// must still find it.
TEST(LstArenas, TheSamePointFindsTheRecordsPlacedAgain)
{
    OverlapFixture f;
    int protocol = 0, arena = 0;
    ASSERT_TRUE(f.arenas.HitTest({15, 15}, protocol, arena));
    f.arenas.RemoveAll();
    f.arenas.AddArenaOfTest(1, f.layers[0]);
    EXPECT_TRUE(f.arenas.HitTest({15, 15}, protocol, arena));
    EXPECT_EQ(protocol, 1);
    // A point not used before, so HitTestArena itself has to find it again after the refill.
    ASSERT_TRUE(f.arenas.HitTestArena(1, -1, {16, 15}));
    f.arenas.RemoveAll();
    f.arenas.AddArenaOfTest(1, f.layers[0]);
    EXPECT_TRUE(f.arenas.HitTestArena(1, -1, {16, 15}));
}

tVideoUsing Use(int id, CRect area, CRect label)
{
    tVideoUsing u;
    u.m_nId1 = id;
    // Ten times the first id, so a hit that mixed the ids of two records would show.
    u.m_nId2 = id * 10;
    u.m_Area = area;
    u.m_LabelRect = label;
    u.m_Label = wxString::Format("test %d", id);
    return u;
}

TEST(LstVideoUse, NewLabelsGoBelowTheLabelsTheyMeet)
{
    CLstVideoUse uses;
    uses.PlaceRectWithoutOverlap(Use(1, {}, {0, 20, 50, 30}));
    uses.PlaceRectWithoutOverlap(Use(2, {}, {0, 0, 50, 10}));
    uses.PlaceRectWithoutOverlap(Use(3, {}, {100, 0, 150, 10}));
    // It first meets label 2 and moves to 11, one below that label's bottom of 10. At 11..21 it
    // meets label 1 and moves to 31. Label 1 was placed before label 2, so a single pass in that
    // order would miss it.
    uses.PlaceRectWithoutOverlap(Use(4, {}, {20, 5, 70, 15}));
    const auto& list = uses.GetUses();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].m_LabelRect, (CRect{0, 20, 50, 30}));
    EXPECT_EQ(list[2].m_LabelRect, (CRect{100, 0, 150, 10}));
    // Moved below label 2, where it meets label 1, and below that one: its height kept.
    EXPECT_EQ(list[3].m_LabelRect, (CRect{20, 31, 70, 41}));
    EXPECT_EQ(list[3].m_Label, "test 4");
}

TEST(LstVideoUse, TheSamePointFindsTheRecordsPlacedAgain)
{
    CLstVideoUse uses;
    uses.PlaceRectWithoutOverlap(Use(1, {0, 0, 100, 100}, {0, 0, 10, 10}));
    int id1 = 0, id2 = 0;
    ASSERT_TRUE(uses.HitTest({5, 5}, id1, id2));
    uses.RemoveAll();
    uses.PlaceRectWithoutOverlap(Use(1, {0, 0, 100, 100}, {0, 0, 10, 10}));
    EXPECT_TRUE(uses.HitTest({5, 5}, id1, id2));
    EXPECT_EQ(id1, 1);
}

TEST(LstVideoUse, HitTestExcludesRightAndBottomEdgesAndCycles)
{
    CLstVideoUse uses;
    uses.PlaceRectWithoutOverlap(Use(1, {0, 0, 100, 100}, {0, 0, 10, 10}));
    uses.PlaceRectWithoutOverlap(Use(2, {50, 50, 150, 150}, {200, 0, 210, 10}));
    // The area decides, not the label: (99, 99) lies in both areas and in no label. (100, 20) is
    // on the first area's right edge and above the second, so it misses, while (0, 0) counts as
    // inside.
    struct Click
    {
        CPoint point;
        bool hit;
        int id;
    } clicks[] = {
        {{99, 99}, true, 1},   {{98, 99}, true, 2}, {{97, 99}, true, 1},   {{100, 20}, false, 0},
        {{20, 100}, false, 0}, {{0, 0}, true, 1},   {{149, 149}, true, 2},
    };
    for (const Click& c : clicks)
    {
        SCOPED_TRACE(testing::PrintToString(c.point));
        int id1 = 0, id2 = 0;
        EXPECT_EQ(uses.HitTest(c.point, id1, id2), c.hit);
        if (c.hit)
        {
            EXPECT_EQ(id1, c.id);
            EXPECT_EQ(id2, c.id * 10);
        }
    }
    uses.RemoveAll();
    int id1 = 0, id2 = 0;
    EXPECT_FALSE(uses.HitTest({10, 10}, id1, id2));
}

} // namespace
