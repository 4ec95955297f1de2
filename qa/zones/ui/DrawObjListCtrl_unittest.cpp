/*
 * Checks a list control that shows one row for each zone, with its position, size and area. The
 * rows are given pointers to zones of the fixture's layer, and the scale comes from m_nRulerLength
 * divided by the pixel length of the ruler among the rows. A change to that length reaches the
 * cells through UpdateAllRows.
 */
#include "zones/ui/DrawObjListCtrl.h"

#include "LayerTestUtil.h"
#include "Shot.h"
#include "core/AppCore.h"
#include "zones/DrawBoolean.h"

#include "LangIds.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace
{

struct ZoneList : testing::Test
{
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "zones", wxDefaultPosition, wxSize(500, 300));
        list = new CDrawObjListCtrl(frame, wxID_ANY);
        list->InsertZoneColumns("mm²");
        frame->Show();
        layer.m_Width = 640;
        layer.m_Height = 480;
        // 400 pixels: a rectangle of 20 by 20 pixels, both edges included.
        zone = AddRect(layer, {10, 10, 29, 29}, 2);
        ruler = AddRect(layer, {100, 400, 200, 400}, 4);
        ruler->SetTypeRect(ZoneKind::Ruler);
    }
    // The list is a child of the frame and goes with it. This happens before the layer member is
    // destroyed, so the rows do not outlive their zones.
    void TearDown() override { testlib::DestroyNow(frame); }

    wxFrame* frame = nullptr;
    CDrawObjListCtrl* list = nullptr;
    CLstZones layer;
    CDrawRect* zone = nullptr;
    CDrawRect* ruler = nullptr;
};

TEST_F(ZoneList, TheRulerLengthGivesTheScaleAndTheAreas)
{
    list->AppendZoneRow(LangString(IDS_ARENA), nullptr);
    list->AppendZoneRow("Zone", zone);
    list->AppendZoneRow("Ruler", ruler);
    ASSERT_EQ(zone->GetArea(), 400);

    EXPECT_EQ(list->GetRulerScale(false), 0);
    list->m_nRulerLength = 50;
    // The ruler spans x 100 to 200, so 50 over 100 pixels gives 0.5 a pixel. With true the scale
    // is squared for areas, and the 400 pixels of the zone become 400 * 0.25 = 100.
    EXPECT_DOUBLE_EQ(list->GetRulerScale(false), 0.5);
    EXPECT_DOUBLE_EQ(list->GetRulerScale(true), 0.25);
    list->UpdateAllRows();
    EXPECT_EQ(list->GetCellText(1, CDrawObjListCtrl::kColArea),
              AppCore().m_Settings.FormatArea(100.0, false));
    EXPECT_EQ(list->GetCellText(1, CDrawObjListCtrl::kColPosition), "10 * 10");
    EXPECT_EQ(list->GetCellText(1, CDrawObjListCtrl::kColDimension), "20 * 20");
    EXPECT_EQ(list->GetCellText(2, CDrawObjListCtrl::kColArea), "");
    // Row 0 was added without a zone, so it has no position to show.
    EXPECT_EQ(list->GetCellText(0, CDrawObjListCtrl::kColPosition), LangString(IDS_UNDEFINED));
    Shot(frame, "zone-list");

    list->m_nRulerLength = 0;
    list->UpdateAllRows();
    EXPECT_EQ(list->GetRulerScale(false), 0);
    EXPECT_EQ(list->GetCellText(1, CDrawObjListCtrl::kColArea), "");
}

TEST_F(ZoneList, TheRulerIsFoundByItsFlagWhereverItsRowIs)
{
    list->AppendZoneRow("Ruler", ruler);
    list->AppendZoneRow("Zone", zone);
    list->m_nRulerLength = 50;
    EXPECT_DOUBLE_EQ(list->GetRulerScale(false), 0.5);
    // A ruler of no length gives no scale.
    ruler->m_Position = {100, 400, 100, 400};
    // Start and end now coincide; the result is 0 and not a division by a length of zero.
    EXPECT_EQ(list->GetRulerScale(false), 0);
}

TEST_F(ZoneList, AnExclusiveChoiceShowsOnlyItsName)
{
    auto choice = std::make_unique<CDrawBoolean>(CRect{});
    choice->SetId(9);
    CDrawBoolean* held = layer.AddZone(std::move(choice));
    // One member is enough for a choice; zone 2 comes from the fixture.
    ASSERT_TRUE(held->SetMembers({2}, CDrawBoolean::kChoice));
    list->m_nRulerLength = 50;
    const long row = list->AppendZoneRow("Choice", held);
    for (int column = CDrawObjListCtrl::kColSample; column <= CDrawObjListCtrl::kColArea; ++column)
        EXPECT_EQ(list->GetCellText(row, column), "") << column;
    // Stripped on both sides, so that a cell of mere blanks does not pass for a name.
    EXPECT_NE(list->GetCellText(row, CDrawObjListCtrl::kColName).Strip(wxString::both), "");
}

} // namespace
