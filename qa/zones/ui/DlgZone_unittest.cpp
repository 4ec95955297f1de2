/*
 * Checks the properties dialog of a zone: its name, arena flag, fill, border, entry rules and
 * hidden margin. The fixture builds a protocol with an arena, two zones and a ruler, and Open
 * shows the dialog on one of them. The tests set controls, send the events a user would cause, and
 * call TransferDataFromWindow; then they check both the returned result and what reached the zone,
 * the layer or the protocol. Message boxes go to the recorder ui, and an answer has to be queued
 * before the call that asks for it.
 */
#include "zones/ui/DlgZone.h"

#include "LayerTestUtil.h"
#include "Shot.h"
#include "controls/MyEdit.h"
#include "controls/StyleCombos.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawShape.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// SetValue alone sends no event, and the dialog's reactions to a tick hang on that event. It
// carries the box's id and the box itself, as one from a real click does.
void Tick(wxCheckBox* box, bool ticked)
{
    box->SetValue(ticked);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}

// A protocol of 640 x 480 whose ruler gives 1 mm a pixel, with an arena and two zones.
struct ZoneDialog : testing::Test
{
    void SetUp() override
    {
        protocol.m_HeadDetection = false;
        layer.m_Width = 640;
        layer.m_Height = 480;
        arena = AddRect(layer, {0, 0, 639, 479}, 1, true);
        first = AddRect(layer, {100, 100, 200, 200}, 2);
        second = AddRect(layer, {210, 100, 300, 200}, 3);
        ruler = AddRect(layer, {10, 470, 320, 470}, 4);
        ruler->SetTypeRect(ZoneKind::Ruler);
        // The ruler runs from x 10 to x 320, which is 310 pixels, so a length of 310 mm makes one
        // pixel 1 mm.
        layer.SetRuler(310, 1);
    }
    std::unique_ptr<CDlgZone> Open(CDrawObj* zone, bool isNew = false)
    {
        auto dlg = std::make_unique<CDlgZone>(nullptr, &protocol, &layer, zone, isNew);
        dlg->Show();
        return dlg;
    }

    CProtocol protocol;
    // This refers to the protocol's own zones, so the two pointers Open hands to the dialog lead
    // to the same layer. It has to stay declared after protocol.
    CLstZones& layer = protocol.m_Zones;
    CDrawRect* arena = nullptr;
    CDrawRect* first = nullptr;
    CDrawRect* second = nullptr;
    CDrawRect* ruler = nullptr;
    testlib::UiRecorder ui;
};

TEST_F(ZoneDialog, TheArenaBoxNamesANewZoneAndHatchesIt)
{
    SetCurrentDrawShape(kShapeRectangle);
    // The rectangle shape is current only while the zone is made. The check of the display name
    // below pins the default name that unticking the arena box must bring back later.
    CDrawRect* zone = AddRect(layer, {50, 50, 90, 90}, 0);
    SetCurrentDrawShape(kShapeSelect);
    ASSERT_EQ(zone->GetDisplayName(), LangString(IDS_RECTANGLE));
    auto dlg = Open(zone, true);
    EXPECT_TRUE(dlg->IsWide());
    const int wide = dlg->GetSize().x;
    // What the display makes of the new size, as the user sees it once the click is handled.
    const auto settled = [&dlg]
    {
        // The condition never becomes true, so events are pumped for the whole 300 ms and late
        // size changes from the display are taken in before the width is read.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
        return dlg->GetSize().x;
    };
    ASSERT_EQ(settled(), wide);
    Tick(dlg->GetArenaBox(), true);
    EXPECT_LT(settled(), wide - 200) << "no blank right half";
    EXPECT_EQ(dlg->GetNameEdit()->GetValue(), LangString(IDS_ARENA));
    EXPECT_EQ(dlg->GetFillTypeList()->GetSelection(), 2);
    EXPECT_FALSE(dlg->IsWide());
    Shot(dlg.get(), "zone-new-arena");
    // Unticking undoes all three effects of the tick: the name, the fill and the narrow form.
    Tick(dlg->GetArenaBox(), false);
    EXPECT_EQ(dlg->GetNameEdit()->GetValue(), LangString(IDS_RECTANGLE));
    EXPECT_EQ(dlg->GetFillTypeList()->GetSelection(), 0);
    EXPECT_TRUE(dlg->IsWide());
    EXPECT_EQ(settled(), wide);

    // Ticked again and stored: the old arena gives its flag away.
    Tick(dlg->GetArenaBox(), true);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(zone->IsArena());
    EXPECT_FALSE(arena->IsArena());
    EXPECT_EQ(zone->m_Name, LangString(IDS_ARENA));
    // Fill item 2, which the tick selected, reaches the zone as a hatched brush.
    EXPECT_EQ(zone->m_LogBrush.BkgStyle, kBrushHatched);
    EXPECT_EQ(zone->m_LogBrush.BkgHatch, 3u);
}

TEST_F(ZoneDialog, ExitPercentagesAboveTheEntryAreRefusedOrLowered)
{
    struct Case
    {
        int entryItem, mode;
        bool accepted;
        int storedExit;
    };
    // An exit of 60 is above the entry of 40 in both cases. Entry item 1 refuses it and the zone
    // keeps its 50; item 0 accepts and lowers the exit to 40. The item is not the stored mode:
    // item 1 stands for mode 2, and item 2, used in the next test, for mode 1.
    for (const Case c : {Case{1, 2, false, 50}, Case{0, 0, true, 40}})
    {
        // Set anew in each round, so that an unchanged 50 can be told from the typed 60 and the
        // lowered 40.
        first->m_PercentExit = 50;
        auto dlg = Open(first);
        dlg->GetEntryList()->SetSelection(c.entryItem);
        dlg->GetPercentEntry()->SetIntValue(40);
        dlg->GetPercentExit()->SetIntValue(60);
        EXPECT_EQ(dlg->TransferDataFromWindow(), c.accepted) << c.mode;
        EXPECT_EQ(first->m_PercentExit, c.storedExit) << c.mode;
        if (!c.accepted)
        {
            ASSERT_EQ(ui.Boxes().size(), 1u);
            EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_VALUE_ENTERED_EXIT_PERCENTAGE));
        }
        else
        {
            EXPECT_EQ(first->m_DetectInZone, c.mode);
        }
        ui.Clear();
    }
}

TEST_F(ZoneDialog, TheHeadModeAsksToSwitchHeadDetectionOn)
{
    auto dlg = Open(first);
    dlg->GetEntryList()->SetSelection(2);
    // The question comes up inside TransferDataFromWindow. Cancel must leave both the zone and the
    // protocol as they were, while OK changes the two together.
    ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(first->m_DetectInZone, 0);
    EXPECT_FALSE(protocol.m_HeadDetection);
    ui.QueueAnswer(IDOK);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(first->m_DetectInZone, 1);
    EXPECT_TRUE(protocol.m_HeadDetection);
    EXPECT_EQ(ui.Boxes().size(), 2u);
}

TEST_F(ZoneDialog, AZoneInUseCannotBeHidden)
{
    auto event = std::make_unique<CMyEvent>();
    event->m_Type = EventTrigger::ZoneEntries;
    event->m_IdZone = 2;
    protocol.m_Events.push_back(std::move(event));
    SetCurrentDrawShape(kShapeSelect);
    auto combined = std::make_unique<CDrawBoolean>(CRect{});
    combined->SetId(9);
    CDrawBoolean* held = layer.AddZone(std::move(combined));
    // A negative member means the outside of that zone, so zone 3 is in use here just as zone 2
    // is.
    ASSERT_TRUE(held->SetMembers({2, -3}, CDrawBoolean::kUnion));

    auto dlg = Open(first);
    Tick(dlg->GetHiddenBox(), true);
    // The tick is taken back as soon as it is made, without waiting for a transfer. Zone 2 is held
    // by the event and by the combined zone, hence the text for several reasons with one line for
    // each.
    EXPECT_FALSE(dlg->GetHiddenBox()->GetValue());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_CANNOT_HIDE_MANY) +
                                      LangString(IDS_HIDDEN_USED_BY_EVENT) + "\n" +
                                      LangString(IDS_HIDDEN_USED_BY_COMBINED) + "\n");
    // The outside of the other zone is a member too: one reason.
    auto other = Open(second);
    Tick(other->GetHiddenBox(), true);
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[1].text,
              LangString(IDS_MSG_CANNOT_HIDE_ONE) + LangString(IDS_HIDDEN_USED_BY_COMBINED) + "\n");
}

TEST_F(ZoneDialog, HiddenZonesWhoseMarginsMeetShowTheWarningAndAreRefused)
{
    // 10 pixels apart at 1 mm a pixel: margins of 9 and 8 pixels.
    second->m_bHidden = true;
    second->m_HiddenDistance = 7;
    second->m_HiddenUnit = 1;
    auto dlg = Open(first);
    Tick(dlg->GetHiddenBox(), true);
    dlg->GetUnitList()->SetSelection(1);
    dlg->GetDistanceEdit()->SetIntValue(8);
    // The margin is the distance plus one pixel, so 8 gives 9 and the other zone's 7 gives 8.
    // Together they need 17 pixels, but only 10 lie between x 200 and x 210.
    EXPECT_TRUE(dlg->HiddenZonesOverlap());
    EXPECT_TRUE(dlg->GetOverlapWarning()->IsShown());
    Shot(dlg.get(), "zone-hidden-overlap");
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    // A refused transfer leaves the zone as it was, although the box is still ticked in the
    // dialog.
    EXPECT_FALSE(first->m_bHidden);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_HIDDEN_ZONE_OVERLAP));

    // A distance of 0 leaves a margin of 1 pixel, and a gap.
    dlg->GetUnitList()->SetSelection(0);
    dlg->GetDistanceEdit()->SetIntValue(0);
    // The margins are now 1 and 8 pixels, 9 in all, which fits into the 10 between the zones.
    EXPECT_FALSE(dlg->HiddenZonesOverlap());
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(first->m_bHidden);
    EXPECT_EQ(first->m_HiddenDistance, 0);
    EXPECT_EQ(first->m_HiddenUnit, 0);
}

TEST_F(ZoneDialog, TheRulerShowsItsNameAndBorderOnly)
{
    auto dlg = Open(ruler);
    EXPECT_FALSE(dlg->GetNameEdit()->IsEditable());
    EXPECT_FALSE(dlg->GetArenaBox()->IsShown());
    EXPECT_FALSE(dlg->GetFillTypeList()->IsShown());
    EXPECT_FALSE(dlg->IsWide());
    EXPECT_TRUE(dlg->GetWidthSpin()->IsShown());
    Shot(dlg.get(), "zone-ruler");
    dlg->GetWidthSpin()->SetValue(4);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    // The border width can be changed on a ruler, and storing it must not cost the zone its ruler
    // flag.
    EXPECT_EQ(ruler->m_LogPen.Width.x, 4);
    EXPECT_TRUE(ruler->IsRuler());
}

// The dialog's Help with its page there but no program to start a browser with.
TEST_F(ZoneDialog, HelpWithoutABrowserSaysSo)
{
    AppCore().m_Language.SetHelpLanguage(1033);
    wxString index;
    ASSERT_TRUE(AppCore().m_Language.GetHelpFilePath(index) && !index.empty()) << "the built help pages";
    testlib::TempDir empty;
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* browser = std::getenv("BROWSER");
    const std::string savedBrowser = browser ? browser : "";
    // With an empty folder as the whole search path and BROWSER unset, no program can be found by
    // name.
    setenv("PATH", empty.Path().c_str(), 1);
    unsetenv("BROWSER");
    auto dlg = Open(first);
    wxCommandEvent help(wxEVT_BUTTON, IDHELP);
    dlg->FindWindow(IDHELP)->ProcessWindowEvent(help);
    // The environment belongs to the whole process, so it is put back before the first ASSERT
    // below, which would leave the test on failure and pass a broken PATH on to later tests.
    setenv("PATH", path.c_str(), 1);
    if (browser)
        setenv("BROWSER", savedBrowser.c_str(), 1);
    ASSERT_EQ(1u, ui.Boxes().size());
    // The text is a format with the page filled in, so only the part before its first placeholder
    // can be compared as it stands.
    EXPECT_TRUE(ui.Boxes().front().text.StartsWith(LangString(IDS_MSG_HELP_NO_BROWSER).BeforeFirst('%')))
        << ui.Boxes().front().text;
    EXPECT_TRUE(ui.Boxes().front().text.EndsWith(".html")) << "the page it would show";
}

TEST_F(ZoneDialog, AnEmptyNameIsRefused)
{
    auto dlg = Open(first);
    Shot(dlg.get(), "zone-properties");
    dlg->GetNameEdit()->SetValue(wxString());
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    // The empty name is refused before anything is stored, so the old one stays.
    EXPECT_EQ(first->m_Name, "Z2");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_PLEASE_ENTER_A_NAME));
}

} // namespace
