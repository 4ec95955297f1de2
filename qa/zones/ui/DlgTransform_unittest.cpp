/*
 * Checks a dialog that asks how a zone is to be enlarged, shrunk, turned or mirrored, and that
 * refuses what the zone cannot take. The tests open it on a zone with a ruler scale, set its
 * controls and call TransferDataFromWindow, whose result tells whether the input was accepted.
 * Messages and questions land in the recorder ui, which also gives the queued answers. The dialog
 * takes its first values from the shared TransformSettings and leaves its last choices there, so
 * the fixture resets them before and after each test.
 */
#include "zones/ui/DlgTransform.h"

#include "LayerTestUtil.h"
#include "Shot.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawPoly.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/stattext.h>

#include <memory>

namespace
{

struct Transform : testing::Test
{
    void SetUp() override { TransformSettings().Reset(); }
    void TearDown() override { TransformSettings().Reset(); }

    std::unique_ptr<CDlgTransform> Open(CDrawObj* zone, double scale)
    {
        auto dlg = std::make_unique<CDlgTransform>(nullptr, zone, scale);
        dlg->Show();
        return dlg;
    }
    // Finds the operation by the number kept as client data of the list items, because the list
    // differs between zones: a polygon has five items, a rectangle three. SetSelection sends no
    // event, so ShowOperationControls is called by hand to show the fields of the new operation.
    // An operation that is not in the list leaves the selection as it was.
    void Choose(CDlgTransform& dlg, int operation)
    {
        wxChoice* list = dlg.GetOperationList();
        for (unsigned i = 0; i < list->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(list->GetClientData(i)) == operation)
                list->SetSelection(static_cast<int>(i));
        dlg.ShowOperationControls();
    }

    CLstZones layer;
    testlib::UiRecorder ui;
};

CDrawRect* MakeRect(CLstZones& layer, ZoneKind kind, const CRect& r = {100, 100, 120, 130})
{
    // The id is the zone count plus one, so zones added one after another get 1, 2, 3.
    CDrawRect* zone = AddRect(layer, r, layer.GetZoneCount() + 1);
    zone->SetTypeRect(kind);
    return zone;
}

TEST_F(Transform, DistancesInMillimetresAndCentimetresBecomePixels)
{
    struct Case
    {
        int unit, typed, pixels;
    };
    CDrawRect* zone = MakeRect(layer, ZoneKind::Rectangle);
    // At 0.5 mm a pixel, 3 mm are 3 / 0.5 = 6 pixels and 1 cm is 10 / 0.5 = 20. Unit 0 is pixels
    // and leaves the 7 as typed.
    for (const Case c : {Case{0, 7, 7}, Case{1, 3, 6}, Case{2, 1, 20}})
    {
        auto dlg = Open(zone, 0.5);
        dlg->GetUnitList()->SetSelection(c.unit);
        dlg->GetDistanceEdit()->SetIntValue(c.typed);
        ASSERT_TRUE(dlg->TransferDataFromWindow()) << c.unit;
        EXPECT_EQ(dlg->m_nPixels, c.pixels) << c.unit;
    }
    // The last choices come back at the next opening.
    auto dlg = Open(zone, 0.5);
    EXPECT_EQ(dlg->GetUnitList()->GetSelection(), 2);
    EXPECT_EQ(dlg->GetDistanceEdit()->GetIntValue(), 1);
    EXPECT_EQ(dlg->GetResolutionText()->GetLabel(), FormatLang(IDS_RESOLUTION, wxString("0.50")));
}

TEST_F(Transform, WithoutRulerOnlyPixelsAreOfferedAndTheResetUnitIsRefused)
{
    CDrawRect* zone = MakeRect(layer, ZoneKind::Rectangle);
    auto dlg = Open(zone, 0);
    EXPECT_EQ(dlg->GetUnitList()->GetCount(), 1u);
    // The reset unit is not the one item offered here, so nothing is selected and the transfer
    // fails until a unit is chosen. The reset distance of 10 then counts as 10 pixels.
    EXPECT_EQ(dlg->GetUnitList()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(dlg->GetResolutionText()->IsShown());
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_VALUE_ABOVE_ZERO));
    dlg->GetUnitList()->SetSelection(0);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->m_nPixels, 10);
}

TEST_F(Transform, TurnsThatAZoneCannotTakeAreRefusedOrAsked)
{
    CDrawRect* ellipse = MakeRect(layer, ZoneKind::Ellipse);
    {
        auto dlg = Open(ellipse, 0);
        Choose(*dlg, tTransformSettings::kTurn);
        EXPECT_EQ(dlg->GetAngleEdit()->GetIntValue(), 90);
        // An ellipse is offered the quarter turn alone: the angle is shown but locked at 90.
        EXPECT_FALSE(dlg->GetAngleEdit()->IsEnabled());
        EXPECT_TRUE(dlg->GetAngleEdit()->IsShown());
        EXPECT_FALSE(dlg->GetDistanceEdit()->IsShown());
        EXPECT_TRUE(dlg->TransferDataFromWindow());
    }
    CDrawRect* rounded = MakeRect(layer, ZoneKind::RoundRect);
    {
        auto dlg = Open(rounded, 0);
        Choose(*dlg, tTransformSettings::kTurn);
        dlg->GetAngleEdit()->SetIntValue(45);
        EXPECT_FALSE(dlg->TransferDataFromWindow());
        // Nothing was cleared since the ellipse, so a count of one also shows that its turn went
        // through without a message.
        ASSERT_EQ(ui.Boxes().size(), 1u);
        EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_ZONE_CANNOT_TURN));
    }
    ui.Clear();
    CDrawRect* rect = MakeRect(layer, ZoneKind::Rectangle);
    {
        auto dlg = Open(rect, 0);
        Choose(*dlg, tTransformSettings::kTurn);
        dlg->GetAngleEdit()->SetIntValue(30);
        // A plain rectangle may turn by 30 degrees, but only as a polygon, so the dialog asks. No
        // fails the transfer and leaves the dialog usable, which lets the second call be answered
        // with Yes.
        ui.QueueAnswer(IDNO);
        EXPECT_FALSE(dlg->TransferDataFromWindow());
        ui.QueueAnswer(IDYES);
        EXPECT_TRUE(dlg->TransferDataFromWindow());
        ASSERT_EQ(ui.Boxes().size(), 2u);
        EXPECT_EQ(ui.Boxes()[1].text, LangString(IDS_MSG_RECT_BECOMES_POLYGON));
        Shot(dlg.get(), "transform-turn");
    }
}

TEST_F(Transform, ShrinkingBelowTwiceTheDistanceIsRefused)
{
    CDrawRect* zone = MakeRect(layer, ZoneKind::Rectangle, {0, 0, 20, 30});
    auto dlg = Open(zone, 0.5);
    Choose(*dlg, tTransformSettings::kShrink);
    dlg->GetUnitList()->SetSelection(0);
    // The shorter side is 20: taking 10 from both ends uses up 2 * 10 = 20 and is refused, while 9
    // takes 18 and leaves 2.
    dlg->GetDistanceEdit()->SetIntValue(10);
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_ZONE_TOO_SMALL_TO_SHRINK));
    Shot(dlg.get(), "transform-shrink");
    dlg->GetDistanceEdit()->SetIntValue(9);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
}

TEST_F(Transform, OnlyPolygonsAreMirrored)
{
    auto poly = std::make_unique<CDrawPoly>(CRect{});
    poly->m_Points = {{0, 0}, {10, 0}, {5, 10}};
    // The points were written straight into m_Points, so the bounds are worked out afterwards; the
    // constructor was given an empty rectangle.
    poly->RecalcBounds(nullptr);
    auto dlg = Open(poly.get(), 0);
    EXPECT_EQ(dlg->GetOperationList()->GetCount(), 5u);
    CDrawRect* rect = MakeRect(layer, ZoneKind::Rectangle);
    auto other = Open(rect, 0);
    EXPECT_EQ(other->GetOperationList()->GetCount(), 3u);
    CDrawRect* line = MakeRect(layer, ZoneKind::Line);
    // The temporary dialog lives until the end of this statement, so the reference passed to
    // Choose stays valid throughout the call.
    Choose(*Open(line, 0), tTransformSettings::kEnlarge);
    auto lineDlg = Open(line, 0);
    lineDlg->GetUnitList()->SetSelection(0);
    EXPECT_FALSE(lineDlg->TransferDataFromWindow());
}

TEST(RulerScale, TheDecimalsFollowTheSize)
{
    // Two decimals are used down to 0.1, four down to 0.01 and six for the smaller value below;
    // both limits belong to the shorter form.
    EXPECT_EQ(FormatRulerScale(0.5), "0.50");
    EXPECT_EQ(FormatRulerScale(0.1), "0.10");
    EXPECT_EQ(FormatRulerScale(0.05), "0.0500");
    EXPECT_EQ(FormatRulerScale(0.01), "0.0100");
    EXPECT_EQ(FormatRulerScale(0.001234), "0.001234");
}

} // namespace
