/*
 * These tests check the entries and the preselected position of the lists that offer zones and
 * arenas. A fixture fills one CLstZones with an arena, a ruler and three ordinary zones, and each
 * test asks a list function for its choices. Of() reduces the answer to pairs of text and id, so
 * that contents and order are compared in one step.
 */
#include "protocol/ZoneChoices.h"

#include "core/AppCore.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <gtest/gtest.h>

namespace
{

using Entries = std::vector<std::pair<wxString, int>>;

Entries Of(const tChoiceList& list)
{
    Entries entries;
    for (const tChoiceEntry& entry : list.m_Entries)
        entries.push_back({entry.m_Text, entry.m_Data});
    return entries;
}

// An arena (1), a ruler (2), zones A (3, movable) and B (4), a hiding place H (5, movable).
class ZoneLists : public testing::Test
{
protected:
    void SetUp() override
    {
        Add("Arena", 1).SetArena(true);
        Add("Ruler", 2).SetRuler(true);
        Add("A", 3).SetMovable(true);
        Add("B", 4);
        CDrawObj& hidden = Add("H", 5);
        hidden.m_bHidden = true;
        hidden.SetMovable(true);
    }
    CDrawObj& Add(const char* name, int id)
    {
        auto zone = std::make_unique<CDrawRect>(CRect{0, 0, 10, 10});
        zone->SetId(id);
        zone->SetName(name);
        // The layer owns the zone from here on; the returned reference lets SetUp go on setting
        // its flags.
        return *m_zones.AddZone(std::move(zone));
    }
    CLstZones m_zones;
};

TEST_F(ZoneLists, OrdinaryZonesWithTheArenaOnlyWhenItIsTheOneToSelect)
{
    struct Case
    {
        int selectId;
        int currentId;
        Entries entries;
        int selection;
    };
    const wxString arena = m_zones.FindArenaObject()->GetDisplayName();
    // In the third case the id to select, 1, wins over the current id 4, which would have given
    // position 2. Id 9 matches no zone, so the selection falls back to 0.
    const Case cases[] = {
        {-1, -1, {{"A", 3}, {"B", 4}}, 0},
        {-1, 4, {{"A", 3}, {"B", 4}}, 1},
        {1, 4, {{arena, 1}, {"A", 3}, {"B", 4}}, 0},
        {9, -1, {{"A", 3}, {"B", 4}}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.selectId << "/" << c.currentId);
        const tChoiceList list = GetZoneChoices(m_zones, c.selectId, c.currentId);
        EXPECT_EQ(c.entries, Of(list));
        EXPECT_EQ(c.selection, list.m_Selection);
    }
    CLstZones empty;
    EXPECT_EQ(-1, GetZoneChoices(empty, -1, -1).m_Selection);
}

TEST_F(ZoneLists, ArenasAndMovableZones)
{
    m_zones.m_MainArenaName = "Main";
    m_zones.m_SecondaryArenas = {{"Cage B", CRect{0, 0, 5, 5}}, {"Cage C", CRect{5, 5, 9, 9}}};
    const tChoiceList arenas = GetArenaChoices(m_zones, 1);
    EXPECT_EQ((Entries{{"Main", -1}, {"Cage B", 0}, {"Cage C", 1}}), Of(arenas));
    // The main arena takes position 0 with data -1, so secondary arena 1 stands at position 2.
    // Index 7 has no arena and gives position 0.
    EXPECT_EQ(2, arenas.m_Selection);
    EXPECT_EQ(0, GetArenaChoices(m_zones, 7).m_Selection);

    // Zone 5 has an entry in the adjustment text: it reads as moved. "|3;" is not "|35;".
    const tChoiceList movable = GetMovableZoneChoices(m_zones, " 1|0|0|0|0|0|1|5;10;12;| ");
    // B is left out because it is not movable, while the hidden H is listed.
    EXPECT_EQ((Entries{{"A", 3}, {wxString::Format("H ( %s )", LangString(IDS_ZONE_MOVED_SUFFIX)), 5}}),
              Of(movable));
    EXPECT_EQ(0, movable.m_Selection);
    EXPECT_EQ((Entries{{"A", 3}, {"H", 5}}), Of(GetMovableZoneChoices(m_zones, "|35;")));
}

} // namespace
