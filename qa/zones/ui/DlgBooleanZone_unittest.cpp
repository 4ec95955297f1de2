/*
 * Drives the dialog that builds a combined zone from other zones, calling its methods directly
 * instead of clicking. The fixture fills a protocol's zone list and one choice field, and Open
 * puts the dialog over both. Rows are found by signed member id: the id stands for the inside of a
 * zone, its negative for the outside. The dialog edits the layer while it is open, so the tests
 * look at the zones as well as at the rows. Messages are read back from the UiRecorder.
 */
#include "zones/ui/DlgBooleanZone.h"

#include "LayerTestUtil.h"
#include "Shot.h"
#include "controls/StyleCombos.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawShape.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>

#include <memory>

namespace
{

// A protocol of 640 x 480: arena 1, zones 2, 3, 4, 5, a line 6, a hidden zone 7, a ruler 8.
struct BooleanZone : testing::Test
{
    void SetUp() override
    {
        protocol.m_Id = 3;
        layer.m_Width = 640;
        layer.m_Height = 480;
        AddRect(layer, {0, 0, 639, 479}, 1, true);
        // Zone 2 spans x 200 to 280 and zone 5 spans 500 to 580, so the four never overlap.
        for (int id = 2; id <= 5; ++id)
            AddRect(layer, {id * 100, 100, id * 100 + 80, 200}, id);
        AddRect(layer, {10, 300, 200, 300}, 6)->SetTypeRect(ZoneKind::Line);
        AddRect(layer, {10, 350, 60, 400}, 7)->m_bHidden = true;
        AddRect(layer, {10, 470, 320, 470}, 8)->SetTypeRect(ZoneKind::Ruler);
        auto field = std::make_unique<CField>();
        field->m_Id = 12;
        field->m_Name = "Side";
        field->m_Type = kFieldChoice;
        field->m_Category = kFieldOfTests;
        // Four choices, as many as the plain zones 2 to 5, so a choice zone of all four matches
        // the field.
        for (int i = 0; i < 4; ++i)
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = 40 + i;
            choice->m_Name = wxString::Format("C%d", i);
            field->m_Choices.push_back(std::move(choice));
        }
        fields.push_back(std::move(field));
        layer.m_bModified = false;
    }
    std::unique_ptr<CDlgBooleanZone> Open(int id)
    {
        auto dlg = std::make_unique<CDlgBooleanZone>(nullptr, layer, protocol, fields, "Maze", id, nullptr);
        dlg->Show();
        return dlg;
    }
    static std::vector<wxString> Rows(const CDlgBooleanZone& dlg)
    {
        std::vector<wxString> rows;
        for (long row = 0; row < dlg.GetList()->GetItemCount(); ++row)
            rows.push_back(dlg.GetList()->GetItemText(row));
        return rows;
    }
    // Finds the row by signed id, so 4 and -4 are different rows. Gives -1 for a member that is
    // not listed.
    static long RowOf(const CDlgBooleanZone& dlg, int member)
    {
        const auto& members = dlg.GetRowMembers();
        const auto it = std::find(members.begin(), members.end(), member);
        return it == members.end() ? -1 : static_cast<long>(it - members.begin());
    }
    // The layer owns the zone; the returned pointer holds only while the zone stays in it. The
    // modified flag is cleared again, so a later change of it comes from the dialog.
    CDrawBoolean* AddCombined(int id, const std::vector<int>& members, int operation)
    {
        auto zone = std::make_unique<CDrawBoolean>(CRect{});
        zone->SetId(id);
        zone->SetName(wxString::Format("B%d", id));
        CDrawBoolean* held = layer.AddZone(std::move(zone));
        EXPECT_TRUE(held->SetMembers(members, operation));
        layer.m_bModified = false;
        return held;
    }

    CProtocol protocol;
    // Refers into protocol, which must therefore be declared first.
    CLstZones& layer = protocol.m_Zones;
    CFieldArray fields;
    // Collects boxes for the whole test; a test that counts them after an earlier message has to
    // call Clear first.
    testlib::UiRecorder ui;
};

TEST_F(BooleanZone, OnlyZonesWithAnInsideThatCloseNoLoopAreCandidates)
{
    AddCombined(9, {2, 3}, CDrawBoolean::kChoice);
    CDrawBoolean* edited = AddCombined(10, {4, 5}, CDrawBoolean::kUnion);
    // Made of the edited zone through another: never a member of it.
    AddCombined(11, {10, 2}, CDrawBoolean::kUnion);
    AddCombined(12, {3, 4}, CDrawBoolean::kIntersection);
    auto dlg = Open(edited->GetId());
    // Besides 11, the choice zone 9, the edited zone 10, the arena, the line, the hidden zone and
    // the ruler are left out. Zone 12 stays, since its members 3 and 4 do not lead back to 10. All
    // insides come first, then the outsides in the same order, so -2 is at row 5.
    EXPECT_EQ(dlg->GetRowMembers(), (std::vector<int>{2, 3, 4, 5, 12, -2, -3, -4, -5, -12}));
    EXPECT_EQ(Rows(*dlg)[0], FormatLang(IDS_ZONE_IN_FMT, wxString("Z2")));
    EXPECT_EQ(Rows(*dlg)[5], FormatLang(IDS_ZONE_OUT_FMT, wxString("Z2")));
    EXPECT_TRUE(dlg->GetList()->IsItemChecked(RowOf(*dlg, 4)));
    EXPECT_FALSE(dlg->GetList()->IsItemChecked(RowOf(*dlg, -4)));
    // Index 2 is the one the choice tests pass to SetOperation. It is disabled here, where zone 11
    // already has the edited zone as a member.
    EXPECT_FALSE(dlg->GetRadio(2)->IsEnabled());
    Shot(dlg.get(), "combined-union");
}

TEST_F(BooleanZone, AUnionNeedsTwoMembersAndTakesOutsides)
{
    auto dlg = Open(-1);
    CDrawBoolean* zone = dlg->GetZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(dlg->IsNew());
    // Opening with id -1 adds the new zone at once: the eight of the fixture and this one.
    EXPECT_EQ(layer.GetZoneCount(), 9);
    // A combined zone gets no default name: the user gives one.
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(ui.Boxes().back().text, LangString(IDS_PLEASE_ENTER_A_NAME));
    dlg->GetNameEdit()->SetValue("Two sides");
    ui.Clear();
    dlg->SetRowChecked(RowOf(*dlg, 2), true);
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_COMBINED_NEEDS_TWO));
    // The outside of zone 3 counts as the second member, and its sign is kept in the stored list.
    dlg->SetRowChecked(RowOf(*dlg, -3), true);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(zone->GetMembers(), (std::vector<int>{2, -3}));
    EXPECT_EQ(zone->GetOperation(), CDrawBoolean::kUnion);
    EXPECT_EQ(zone->m_Name, "Two sides");
}

TEST_F(BooleanZone, AChoiceListsEachZoneOnceAndEmptiesTheMembers)
{
    auto dlg = Open(-1);
    dlg->SetRowChecked(RowOf(*dlg, 2), true);
    dlg->SetRowChecked(RowOf(*dlg, -4), true);
    dlg->SetOperation(2);
    // Switching to a choice drops both ticks, and the list is rebuilt without outsides.
    EXPECT_TRUE(dlg->GetZone()->GetMembers().empty());
    EXPECT_EQ(dlg->GetRowMembers(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(Rows(*dlg)[0], "Z2");
    EXPECT_TRUE(dlg->GetFieldList()->IsShown());
    EXPECT_FALSE(dlg->GetFillTypeList()->IsShown());
    // The fixture has one field, so the list holds one more entry; the field itself is entry 1, as
    // the next test selects it.
    EXPECT_EQ(dlg->GetFieldList()->GetCount(), 2u);
}

TEST_F(BooleanZone, AChoiceLinkedToAFieldNeedsOneZonePerChoice)
{
    auto dlg = Open(-1);
    int conversions = 0;
    // Takes the place of the real conversion and counts its calls; returning true lets OK go on.
    dlg->m_RunConvertField = [&](CField& field)
    {
        ++conversions;
        EXPECT_EQ(field.m_Id, 12);
        return true;
    };
    dlg->GetNameEdit()->SetValue("Side zone");
    dlg->SetOperation(2);
    dlg->SelectField(1);
    for (int id : {2, 3, 4})
        dlg->SetRowChecked(RowOf(*dlg, id), true);
    // Three zones are ticked against four choices. OK must be refused before the conversion runs,
    // hence the count of 0 below.
    EXPECT_TRUE(dlg->IsWarningShown());
    Shot(dlg.get(), "combined-choice-mismatch");
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_CHOICE_COUNT_MISMATCH));
    EXPECT_EQ(conversions, 0);
    dlg->SetRowChecked(RowOf(*dlg, 5), true);
    EXPECT_FALSE(dlg->IsWarningShown());
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(conversions, 1);
}

TEST_F(BooleanZone, CancelPutsTheLayerBack)
{
    CDrawBoolean* edited = AddCombined(10, {4, 5}, CDrawBoolean::kUnion);
    edited->m_LogBrush.BkgStyle = kBrushHollow;
    {
        auto dlg = Open(10);
        dlg->GetFillTypeList()->SetSelection(1);
        // SetSelection sends no event, so the handler is called by hand.
        dlg->OnFillChosen();
        // The fill is already in the layer's zone before OK, which gives Cancel something to undo.
        EXPECT_EQ(edited->m_LogBrush.BkgStyle, kBrushSolid);
        dlg->SetRowChecked(RowOf(*dlg, 4), false);
        dlg->OnEscape();
    }
    // The pointer is read after the dialog is gone, so Cancel has to restore this same object and
    // not replace it.
    EXPECT_EQ(edited->m_LogBrush.BkgStyle, kBrushHollow);
    EXPECT_EQ(edited->GetMembers(), (std::vector<int>{4, 5}));

    const int before = layer.GetZoneCount();
    {
        auto dlg = Open(-1);
        EXPECT_EQ(layer.GetZoneCount(), before + 1);
        dlg->OnEscape();
        EXPECT_EQ(dlg->GetZone(), nullptr);
    }
    EXPECT_EQ(layer.GetZoneCount(), before);
    // AddCombined left the flag false: cancelling brings the zones back but the flag stays set.
    EXPECT_TRUE(layer.m_bModified);
}

} // namespace
