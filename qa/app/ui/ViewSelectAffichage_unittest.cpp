/*
 * Drives the tree of display options as a user would and checks the three things it has to keep in
 * step: the check marks and branches on screen, the flags and styles stored in the experiment, and
 * the status posted so that the picture is redrawn. A test builds the current test's protocol, has
 * the pane fill its tree from it, then clicks, edits a style through a modal dialog, or opens the
 * menu. Statuses arrive through the event queue, so they are counted only after pumping. The last
 * test docks the pane in a frame without an experiment and measures its width.
 */
#include "app/ui/ViewSelectAffichage.h"

#include "../../controls/Screenshot.h"
#include "controls/DialogDriver.h"
#include "controls/FillChoices.h"
#include "controls/MyColorButton.h"
#include "controls/StyleCombos.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ColorTreeCtrl.h"
#include "platform/Settings.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Behavior.h"
#include "protocol/ui/DlgBehavior.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawRect.h"
#include "zones/ui/DlgDisplay.h"

#include <gtest/gtest.h>

#include <LangIds.h>

#include <wx/aui/framemanager.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include <vector>

namespace
{

using Pane = CViewSelectAffichage;

// Counts the display-option statuses the pane posts.
class StatusCounter : public wxEvtHandler
{
public:
    StatusCounter()
    {
        Bind(platform::EVT_APP_MESSAGE,
             [this](wxThreadEvent& e)
             {
                 const auto m = platform::GetAppMessage(e);
                 // Other messages to this handler are ignored, so the count stands for display
                 // changes alone.
                 if (m.message == kMsgStatus && m.wParam == kStatusDisplayOption)
                     ++count;
             });
    }
    // Posted events are delivered only by the event loop. The condition never holds, so the pump
    // runs its full 30 milliseconds. The count is never reset, so callers compare it with a
    // running total or an earlier value.
    int Pumped()
    {
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        return count;
    }
    int count = 0;
};

// Gives each test an experiment of its own and a pane in a shown frame. The tree is not filled
// here: a test calls MakeCurrentTest() first and FillTree() after it.
class DisplayTree : public testing::Test
{
protected:
    void SetUp() override
    {
        wxString language;
        if (wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036")
            AppCore().m_Language.SetInterfaceLanguage(1036);
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_frame = new wxFrame(nullptr, wxID_ANY, "display", wxDefaultPosition, wxSize(320, 560));
        // The pane works on this experiment and posts its messages to the counter, so both have to
        // outlive it.
        m_pane = new Pane(m_frame, wxID_ANY, &m_experiment, &m_status);
        m_frame->Show();
        // The clicks below need items with real positions, so the pane is given its size at once.
        m_pane->SetSize(m_frame->GetClientSize());
    }
    void TearDown() override
    {
        // The pane goes before the experiment it points to is closed, and the pump lets events
        // still in the queue run out in between.
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        // Clears the mark for unsaved changes, so that closing has none to deal with.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        // The language is shared by the whole program, so the tests that follow get English back.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // A current test of a protocol with an arena, a ruler, two zones (one a line) and, as asked,
    // head detection and behaviours.
    void MakeCurrentTest(bool head, int behaviours)
    {
        // Head detection is set on the protocol in the experiment's list, while zones and
        // behaviours go into the current test's own copy. Tests call this repeatedly, and the tree
        // shows the change only after the next FillTree().
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 3;
        protocol->m_HeadDetection = head;
        // Without clearing, a second call would leave two protocols with the number 3.
        m_experiment.Protocols().Clear();
        m_experiment.Protocols().Add(std::move(protocol));
        CTestRecord& test = m_experiment.m_CurrentTest;
        test.m_Id = 8;
        test.m_IdProtocol = 3;
        CLstZones& zones = test.m_Protocol.m_Zones;
        zones.DeleteAllZones();
        struct Z
        {
            int id;
            const char* name;
            bool arena, ruler;
            ZoneKind shape;
        };
        // The arena comes third on purpose for the order checks: a tree that lists it first must
        // have moved it there. The ruler and the line are the zones some branches leave out.
        for (const Z& z :
             {Z{1, "Ruler", false, true, ZoneKind::Ruler}, Z{2, "Corner", false, false, ZoneKind::Rectangle},
              Z{3, "Field", true, false, ZoneKind::Ellipse}, Z{4, "Border", false, false, ZoneKind::Line}})
        {
            auto zone = std::make_unique<CDrawRect>(CRect{0, 0, 10, 10});
            zone->SetId(z.id);
            zone->m_Name = z.name;
            zone->m_bArena = z.arena;
            zone->m_bRuler = z.ruler;
            zone->m_nShape = z.shape;
            zones.AppendZone(std::move(zone));
        }
        DeleteAllBehaviors(test.m_Protocol.m_Behaviors);
        for (int i = 0; i < behaviours; ++i)
        {
            auto b = std::make_unique<CBehavior>();
            // Names count from 1, so "Behaviour 2" is the item at index 1.
            b->m_Name = wxString::Format("Behaviour %d", i + 1);
            test.m_Protocol.m_Behaviors.m_Items.push_back(std::move(b));
        }
    }

    // Reads the texts one level below the parent, in display order. They are trimmed because
    // labels can end in blanks, as the 13 after "Video" show.
    std::vector<wxString> Children(const wxTreeItemId& parent)
    {
        std::vector<wxString> texts;
        CColorTreeCtrl* tree = m_pane->GetTree();
        wxTreeItemIdValue cookie;
        for (auto c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(c).Trim());
        return texts;
    }
    // Gives the item numbers of the direct children in display order, the same numbers as the
    // pane's constants, so that the order can be checked whatever the language.
    std::vector<int> Kinds(const wxTreeItemId& parent)
    {
        std::vector<int> kinds;
        CColorTreeCtrl* tree = m_pane->GetTree();
        wxTreeItemIdValue cookie;
        for (auto c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            kinds.push_back(tree->GetItemNumber(c));
        return kinds;
    }
    // A click on an item's check box, or on its text.
    void ClickItem(const wxTreeItemId& item, bool onCheckBox)
    {
        CColorTreeCtrl* tree = m_pane->GetTree();
        // An item scrolled out of view has no bounding rectangle, so it is brought into view
        // first.
        tree->EnsureVisible(item);
        wxRect text;
        ASSERT_TRUE(tree->GetBoundingRect(item, text, true));
        // The check box lies left of the text: 9 pixels before its edge hits the box, 8 pixels
        // after it hits the label.
        const wxPoint at = onCheckBox ? wxPoint(text.GetLeft() - 9, text.GetTop() + text.GetHeight() / 2)
                                      : wxPoint(text.GetLeft() + 8, text.GetTop() + text.GetHeight() / 2);
        int flags = 0;
        // Confirms that the point lies on the intended item and part before anything is clicked. A
        // changed layout then fails here and not as a flag that mysteriously did not change.
        ASSERT_EQ(tree->HitTest(at, flags), item);
        ASSERT_EQ((flags & wxTREE_HITTEST_ONITEMSTATEICON) != 0, onCheckBox) << flags;
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(at);
        down.SetEventObject(tree);
        // Handed straight to the tree's handler, so the flags have changed when this helper
        // returns. The posted status still needs a pump.
        tree->GetEventHandler()->ProcessEvent(down);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(at);
        up.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(up);
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"display.mvdb"};
    CExperiment m_experiment;
    StatusCounter m_status;
    wxFrame* m_frame = nullptr;
    Pane* m_pane = nullptr;
};

TEST_F(DisplayTree, FixedItemsInTheirOrderWithHeadAndBehavioursReinsertedInPlace)
{
    MakeCurrentTest(false, 0);
    m_pane->FillTree();
    const wxTreeItemId tracking = m_pane->GetItem(Pane::kTracking);
    // The plain order. With the head, item 14 goes in after 6, and 16 and 15 after 2; with
    // behaviours, item 19 follows those. The other items keep their order.
    EXPECT_EQ(Kinds(tracking), (std::vector<int>{6, 3, 2, 1, 18, 4, 5, 0}));
    EXPECT_EQ(Kinds(m_pane->GetItem(Pane::kCurves)), (std::vector<int>{7, 8, 10, 9, 13}));

    MakeCurrentTest(true, 3);
    m_pane->FillTree();
    // The root's id was taken before the second fill, so filling again must keep the root item and
    // change only what is below it.
    EXPECT_EQ(Kinds(tracking), (std::vector<int>{6, 14, 3, 2, 16, 15, 19, 1, 18, 4, 5, 0}));
    EXPECT_EQ(Kinds(m_pane->GetItem(Pane::kCurves)), (std::vector<int>{7, 8, 10, 9, 13, 17}));
    EXPECT_EQ(Children(m_pane->GetItem(Pane::kBehaviorsTracking)),
              (std::vector<wxString>{"Behaviour 1", "Behaviour 2", "Behaviour 3"}));
    EXPECT_EQ(Children(m_pane->GetItem(Pane::kBehaviorsCurves)).size(), 3u);
    // The arena first, then the zones that are neither ruler nor arena; the curves skip lines.
    EXPECT_EQ(Children(m_pane->GetItem(Pane::kArena)), (std::vector<wxString>{"Field", "Corner", "Border"}));
    EXPECT_EQ(Children(m_pane->GetItem(Pane::kZonesCurve)), (std::vector<wxString>{"Field", "Corner"}));
    EXPECT_EQ(m_pane->GetTree()->GetItemText(m_pane->GetItem(Pane::kHeadTrace)).Trim(),
              wxString::Format("%s ( %s )", LangString(IDS_TRACE), LangString(IDS_HEAD)));
    SaveScreenshot(m_frame, "display-tree");

    // Head detection off and no behaviours: the items go; back on: they return at the same places.
    MakeCurrentTest(false, 0);
    m_pane->FillTree();
    EXPECT_EQ(Kinds(tracking), (std::vector<int>{6, 3, 2, 1, 18, 4, 5, 0}));
    // An item that is not in the tree gives an invalid id.
    EXPECT_FALSE(m_pane->GetItem(Pane::kHead).IsOk());
    MakeCurrentTest(true, 0);
    m_pane->FillTree();
    EXPECT_EQ(Kinds(tracking), (std::vector<int>{6, 14, 3, 2, 16, 15, 1, 18, 4, 5, 0}));
    MakeCurrentTest(false, 1);
    m_pane->FillTree();
    EXPECT_EQ(Kinds(tracking), (std::vector<int>{6, 3, 2, 19, 1, 18, 4, 5, 0}));
}

// Choosing another test replaces the current test's protocol copy, and the page switch that
// follows paints the tree before it is filled again: its items must not reach the old zones.
TEST_F(DisplayTree, ItemsOfTheTestBeforeNameNothingOnceItsProtocolCopyIsGone)
{
    MakeCurrentTest(true, 2);
    m_pane->FillTree();
    CColorTreeCtrl* tree = m_pane->GetTree();
    // The ids are collected while the protocol copy still exists, and used again once it is gone.
    std::vector<wxTreeItemId> named;
    for (int kind : {Pane::kArena, Pane::kZonesCurve, Pane::kBehaviorsCurves, Pane::kBehaviorsTracking})
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId parent = m_pane->GetItem(kind);
        for (auto c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            named.push_back(c);
    }
    // Three zones under the arena, two under the curves because the line is skipped, and two
    // behaviours in each of two branches: nine items.
    ASSERT_EQ(named.size(), 3u + 2u + 2u + 2u);
    for (const wxTreeItemId& item : named)
        EXPECT_TRUE(tree->GetItemZone(item) || tree->GetItemBehavior(item)) << tree->GetItemText(item);

    CTestRecord& test = m_experiment.m_CurrentTest;
    // The tree is deliberately not filled again after this, which leaves its items referring to
    // zones and behaviours that are gone.
    test.m_Id = 9;
    test.m_Protocol.m_Zones.DeleteAllZones();
    DeleteAllBehaviors(test.m_Protocol.m_Behaviors);
    for (const wxTreeItemId& item : named)
    {
        // The lookup has to give null here, not the address of a deleted object.
        EXPECT_EQ(tree->GetItemZone(item), nullptr) << tree->GetItemText(item);
        EXPECT_EQ(tree->GetItemBehavior(item), nullptr) << tree->GetItemText(item);
    }
    // Opening all branches and calling Update() forces the painting at once, so the stale items
    // are drawn inside this test.
    tree->ExpandAll();
    tree->Refresh();
    tree->Update();
    // A click on a check box of such an item changes nothing either.
    ClickItem(named.front(), true);
    EXPECT_EQ(m_status.Pumped(), 0);
}

TEST_F(DisplayTree, ChecksFollowTheFlagsAndAPartTurnsItsGroupOn)
{
    MakeCurrentTest(true, 1);
    tDisplayOptions& o = m_experiment.m_DisplayOptions;
    // The flags are set before the fill, since that is when the tree takes its check marks from
    // them.
    o.m_bShowTracking = 0;
    o.m_bShowCurves = 0;
    o.m_bShowCenterTrace = 0;
    m_pane->FillTree();
    EXPECT_FALSE(m_pane->IsChecked(m_pane->GetItem(Pane::kTracking)));
    EXPECT_TRUE(m_pane->IsChecked(m_pane->GetItem(Pane::kCenter)));

    // Pairs an item and its flag with the group above it and that group's flag. All four flags
    // start at 0, or are switched on by the click being tested.
    struct Case
    {
        int kind;
        int* flag;
        int group;
        int* groupFlag;
    };
    const Case cases[] = {
        {Pane::kCenterTrace, &o.m_bShowCenterTrace, Pane::kTracking, &o.m_bShowTracking},
        {Pane::kRawSpeedCurve, &o.m_bShowRawSpeedCurve, Pane::kCurves, &o.m_bShowCurves},
    };
    int posted = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        ClickItem(m_pane->GetItem(c.kind), true);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_EQ(*c.groupFlag, 1);
        EXPECT_TRUE(m_pane->IsChecked(m_pane->GetItem(c.kind)));
        EXPECT_TRUE(m_pane->IsChecked(m_pane->GetItem(c.group)));
        // One click posts one status, although it changes two flags.
        EXPECT_EQ(m_status.Pumped(), ++posted);
    }
    // Detection changes only its own flag; a root off leaves its children's checks.
    o.m_bShowCurves = 0;
    // The flag was changed behind the tree's back, so it is filled again to show the curves as off
    // before the click.
    m_pane->FillTree();
    ClickItem(m_pane->GetItem(Pane::kDetection), true);
    EXPECT_EQ(o.m_bShowDetection, 1);
    EXPECT_EQ(o.m_bShowCurves, 0);
    // The first case had switched tracking on, so this click switches it off. The check of the
    // trace below it stays, ready for when the group comes back.
    ClickItem(m_pane->GetItem(Pane::kTracking), true);
    EXPECT_EQ(o.m_bShowTracking, 0);
    EXPECT_TRUE(m_pane->IsChecked(m_pane->GetItem(Pane::kCenterTrace)));
    // One status for detection and one for tracking.
    EXPECT_EQ(m_status.Pumped(), posted + 2);

    // A click on the text toggles nothing and posts nothing.
    ClickItem(m_pane->GetItem(Pane::kBlobs), false);
    EXPECT_EQ(o.m_bShowBlobs, 1);
    EXPECT_EQ(m_status.Pumped(), posted + 2);

    // Zones reach both copies of the protocol; behaviours their own flags.
    CColorTreeCtrl* tree = m_pane->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId field = tree->GetFirstChild(m_pane->GetItem(Pane::kArena), cookie);
    ClickItem(field, true);
    // Zone 3 is the arena "Field". Its entry under the arena changes m_bShow and its entry under
    // the curves changes m_bShow2, so one click must leave the other flag alone.
    EXPECT_EQ(m_experiment.m_CurrentTest.m_Protocol.m_Zones.FindObjectById(3)->m_bShow, 0);
    EXPECT_EQ(m_experiment.m_CurrentTest.m_Protocol.m_Zones.FindObjectById(3)->m_bShow2, 1);
    const wxTreeItemId curveField = tree->GetFirstChild(m_pane->GetItem(Pane::kZonesCurve), cookie);
    ClickItem(curveField, true);
    EXPECT_EQ(m_experiment.m_CurrentTest.m_Protocol.m_Zones.FindObjectById(3)->m_bShow2, 0);
    CBehavior& behaviour = *m_experiment.m_CurrentTest.m_Protocol.m_Behaviors.m_Items[0];
    // Set to 1 and shown by a new fill, so the click has something to switch off.
    behaviour.m_ShowPositions = 1;
    m_pane->FillTree();
    ClickItem(tree->GetFirstChild(m_pane->GetItem(Pane::kBehaviorsTracking), cookie), true);
    EXPECT_EQ(behaviour.m_ShowPositions, 0);
    // Five in all since the loop: detection, tracking, the zone's two entries and the behaviour.
    // The click on a text adds none.
    EXPECT_EQ(m_status.Pumped(), posted + 5);
}

TEST_F(DisplayTree, ExpansionFlagsFollowTheTreeAndOpenIt)
{
    MakeCurrentTest(false, 2);
    auto& branches = m_experiment.m_DisplayOptions.m_Branches;
    // Set before the fill, to show that a stored 0 leaves its branch closed while the others open.
    branches[tDisplayOptions::kBranchCurves] = 0;
    m_pane->FillTree();
    CColorTreeCtrl* tree = m_pane->GetTree();
    EXPECT_TRUE(tree->IsExpanded(m_pane->GetItem(Pane::kTracking)));
    EXPECT_FALSE(tree->IsExpanded(m_pane->GetItem(Pane::kCurves)));
    EXPECT_TRUE(tree->IsExpanded(m_pane->GetItem(Pane::kArena)));

    // From here on the direction is reversed: opening and closing branches in the tree must write
    // the flags.
    tree->Collapse(m_pane->GetItem(Pane::kArena));
    tree->Expand(m_pane->GetItem(Pane::kCurves));
    tree->Collapse(m_pane->GetItem(Pane::kBehaviorsTracking));
    EXPECT_EQ(branches[tDisplayOptions::kBranchArena], 0);
    EXPECT_EQ(branches[tDisplayOptions::kBranchCurves], 1);
    EXPECT_EQ(branches[tDisplayOptions::kBranchBehaviorsTracking], 0);
    EXPECT_EQ(branches[tDisplayOptions::kBranchTracking], 1);

    // A double click on a fixed item neither opens nor closes it; on a zone the tree's own applies.
    const wxTreeItemId tracking = m_pane->GetItem(Pane::kTracking);
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, tracking);
    // True means that the pane consumed the event, so the tree's own reaction is held back. For
    // the zone below, false means that it was passed on.
    EXPECT_TRUE(tree->GetEventHandler()->ProcessEvent(activate));
    wxTreeItemIdValue cookie;
    wxTreeEvent onZone(wxEVT_TREE_ITEM_ACTIVATED, tree,
                       tree->GetFirstChild(m_pane->GetItem(Pane::kArena), cookie));
    EXPECT_FALSE(tree->GetEventHandler()->ProcessEvent(onZone));
}

TEST_F(DisplayTree, LanguageChangeRenamesFixedItemsOnly)
{
    MakeCurrentTest(true, 1);
    m_pane->FillTree();
    CColorTreeCtrl* tree = m_pane->GetTree();
    // The labels are spoiled first, so the right texts can come only from TranslateItems().
    for (int kind : {Pane::kVideo, Pane::kHeadTempTrace})
        tree->SetItemText(m_pane->GetItem(kind), "stale");
    wxTreeItemIdValue cookie;
    const wxTreeItemId zone = tree->GetFirstChild(m_pane->GetItem(Pane::kArena), cookie);
    m_pane->TranslateItems();
    // The blanks after the name belong to the label, so this comparison does not trim it.
    EXPECT_EQ(tree->GetItemText(m_pane->GetItem(Pane::kVideo)), "Video" + wxString(' ', 13));
    EXPECT_EQ(tree->GetItemText(m_pane->GetItem(Pane::kHeadTempTrace)).Trim(), "Temporary trace ( Head )");
    EXPECT_EQ(tree->GetItemText(zone), "Field");
}

TEST_F(DisplayTree, ClosingClearsTheSetting)
{
    // Switched on first, so that the change to false is seen. The stored value is then read with a
    // default of 1, which makes a setting that was not written fail.
    AppCore().m_Settings.ShowPaneDisplayTest = true;
    m_pane->OnPressCloseButton();
    EXPECT_FALSE(AppCore().m_Settings.ShowPaneDisplayTest);
    EXPECT_EQ(platform::SettingsStore::Get().ReadInt("Config/Generalities", "ShowPaneDisplayTest", 1), 0);
}

TEST_F(DisplayTree, AStyleEditedInTheDisplayDialogIsStoredAndRedrawn)
{
    using D = tDisplayOptions;
    MakeCurrentTest(true, 0);
    m_pane->FillTree();
    tDisplayOptions& options = m_experiment.m_DisplayOptions;
    // The starting values differ from what the edits choose, so an edit that is not stored cannot
    // pass by chance. The three numbers are the style, the width and the colour.
    options.m_Styles[D::kCenterTrace] = {0, 1, 0x0000FF};
    options.m_Styles[D::kHead] = {0, 2, 0x00FF00};
    options.m_nDetectionColor = 0x123456;
    options.m_nZoneFillColor = 0x640000;
    options.m_nZoneFillTransparency = 179;
    // Goes up when the video is suspended and down when it is resumed. It must be 1 while a dialog
    // is open and 0 afterwards, so a missing or doubled call shows.
    int rests = 0;
    m_pane->m_suspendVideo = [&rests] { ++rests; };
    m_pane->m_resumeVideo = [&rests] { --rests; };
    // An edit works on the open dialog and "stored" looks at the options afterwards. The form is
    // the variant of the dialog that the item must open.
    struct Case
    {
        const char* what;
        int kind;
        int form;
        std::function<void(CDlgDisplay&)> edit;
        std::function<bool()> stored;
    };
    // List positions count from 0, so selecting 4 gives the size 5. Where only the width or size
    // is edited, the colour has to stay as it was.
    const Case cases[] = {
        {"a trace: 3 wide", Pane::kCenterTrace, CDlgDisplay::kKindLine,
         [](CDlgDisplay& d) { d.GetStyleList()->SetSelection(CDlgDisplay::StyleItem(0, 3)); },
         [&] {
             return options.m_Styles[D::kCenterTrace] == tStyle{0, 3, 0x0000FF};
         }},
        {"the head: size 5", Pane::kHead, CDlgDisplay::kKindSize,
         [](CDlgDisplay& d) { d.GetSizeList()->SetSelection(4); },
         [&]
         { return options.m_Styles[D::kHead].nWidth == 5 && options.m_Styles[D::kHead].nColor == 0x00FF00; }},
        {"detection: another colour", Pane::kDetection, CDlgDisplay::kKindColor,
         [](CDlgDisplay& d) { d.GetColorButton()->SetColor(0x00AA00); },
         [&] { return options.m_nDetectionColor == 0x00AA00; }},
        {"occupancy: each zone's colour, more opaque", Pane::kZoneOccupancy, CDlgDisplay::kKindZoneColor,
         [](CDlgDisplay& d)
         {
             // Ticking the box replaces the fill colour by -1, which stands for the colour of each
             // zone.
             SetTicked(d.GetZoneColorBox(), true);
             d.GetSlider()->SetValue(100);
         },
         [&] { return options.m_nZoneFillColor == -1 && options.m_nZoneFillTransparency == 100; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = m_status.Pumped();
        int form = -1;
        wxString caption;
        // Armed before the style is edited, because EditItemStyle() does not return until the
        // modal dialog is closed, and this driver is what closes it.
        DialogDriver ok([] { return FindShown<CDlgDisplay>() != nullptr; },
                        [&]
                        {
                            CDlgDisplay* dialog = FindShown<CDlgDisplay>();
                            form = dialog->m_nKind;
                            caption = dialog->GetTitle();
                            EXPECT_EQ(1, rests) << "the video rests while the dialog is open";
                            c.edit(*dialog);
                            dialog->Accept();
                        });
        EXPECT_TRUE(m_pane->EditItemStyle(c.kind));
        EXPECT_TRUE(ok.Ran());
        EXPECT_EQ(c.form, form);
        EXPECT_TRUE(caption.StartsWith(m_pane->GetTree()->GetItemText(m_pane->GetItem(c.kind)).Trim()));
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(0, rests);
        EXPECT_GT(m_status.Pumped(), before) << "the picture is told to redraw";
    }

    // Cancel keeps the style; an item without a style opens nothing.
    const tDisplayOptions kept = options;
    DialogDriver cancel([] { return FindShown<CDlgDisplay>() != nullptr; },
                        [] { FindShown<CDlgDisplay>()->EndModal(wxID_CANCEL); });
    EXPECT_FALSE(m_pane->EditItemStyle(Pane::kBlobs));
    EXPECT_TRUE(cancel.Ran());
    EXPECT_TRUE(kept.m_Styles == options.m_Styles);
    // False here as well, but for another reason: no dialog opens at all. No driver waits for one,
    // so a dialog that did open would stay up.
    EXPECT_FALSE(m_pane->EditItemStyle(Pane::kVideo));
    EXPECT_EQ(0, rests);
}

TEST_F(DisplayTree, TheContextMenuListsTheItemsWithAStyleUnderTheirGroup)
{
    MakeCurrentTest(true, 1);
    m_pane->FillTree();
    const std::unique_ptr<wxMenu> menu = m_pane->MakeStyleMenu();
    ASSERT_EQ(2u, menu->GetMenuItemCount());
    // Turns a submenu into item numbers by undoing the two steps that made its ids: the mapping to
    // menu ids and the base of 33192. Behaviours count from 33222, so the first one appears as 30,
    // and a fixed item numbered 30 or more would collide with it.
    const auto kinds = [](const wxMenu* sub)
    {
        std::vector<int> found;
        for (const wxMenuItem* item : sub->GetMenuItems())
            found.push_back(platform::FromMenuId(item->GetId()) - 33192);
        return found;
    };
    // In the tree's order; the video, the arena and the zones have no style, the tracked behaviour
    // has its positions (33222).
    EXPECT_EQ((std::vector<int>{Pane::kCenter, Pane::kHead, Pane::kCenterTempTrace, Pane::kCenterTrace,
                                Pane::kHeadTempTrace, Pane::kHeadTrace, 33222 - 33192, Pane::kZoneOccupancy,
                                Pane::kBlobs, Pane::kAnimal}),
              kinds(menu->FindItemByPosition(0)->GetSubMenu()));
    EXPECT_EQ((std::vector<int>{Pane::kSpeedCurve, Pane::kRawSpeedCurve, Pane::kActivity, Pane::kDetection}),
              kinds(menu->FindItemByPosition(1)->GetSubMenu()));
    EXPECT_EQ(LangString(IDS_TRACKING), menu->FindItemByPosition(0)->GetItemLabelText());
    const wxMenuItem* blobs = menu->FindItem(platform::ToMenuId(33192 + Pane::kBlobs));
    ASSERT_NE(nullptr, blobs);
    EXPECT_EQ(wxString(m_pane->GetTree()->GetItemText(m_pane->GetItem(Pane::kBlobs))).Trim(),
              blobs->GetItemLabelText());

    // Its command opens the item's style.
    DialogDriver ok([] { return FindShown<CDlgDisplay>() != nullptr; },
                    []
                    {
                        CDlgDisplay* dialog = FindShown<CDlgDisplay>();
                        dialog->GetColorButton()->SetColor(0x0000AA);
                        dialog->Accept();
                    });
    // The whole edit runs inside this call, so the colour can be checked right after it.
    EXPECT_TRUE(m_pane->OnStyleCommand(33192 + Pane::kDetection));
    EXPECT_EQ(0x0000AA, m_experiment.m_DisplayOptions.m_nDetectionColor);
    EXPECT_FALSE(m_pane->OnStyleCommand(33192 + Pane::kVideo));
}

TEST_F(DisplayTree, ABehavioursPositionsAreEditedFromItsTrackingEntry)
{
    MakeCurrentTest(false, 2);
    m_pane->FillTree();
    int rests = 0;
    m_pane->m_suspendVideo = [&rests] { ++rests; };
    m_pane->m_resumeVideo = [&rests] { --rests; };
    const auto& behaviours = m_experiment.m_CurrentTest.m_Protocol.m_Behaviors.m_Items;
    const std::unique_ptr<wxMenu> menu = m_pane->MakeStyleMenu();
    // Behaviours are counted from 0 in the command, so 33222 + 1 is "Behaviour 2".
    const wxMenuItem* second = menu->FindItem(platform::ToMenuId(33222 + 1));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, "Behaviour 2"), second->GetItemLabelText());

    // The menu's entry edits its own behaviour, the other is left.
    int chosen = -1;
    wxString caption;
    DialogDriver ok([] { return FindShown<CDlgDisplayBehaviorPos>() != nullptr; },
                    [&]
                    {
                        CDlgDisplayBehaviorPos* dialog = FindShown<CDlgDisplayBehaviorPos>();
                        caption = dialog->GetTitle();
                        EXPECT_EQ(1, rests) << "the video rests while the dialog is open";
                        dialog->GetSizeCombo()->SetSelection(2);
                        // The size belonging to the chosen entry is read from the list itself, so
                        // the test does not depend on which sizes the list offers.
                        chosen = GetSelectedData(dialog->GetSizeCombo(), -1);
                        dialog->Accept();
                    });
    const int before = m_status.Pumped();
    // Remembered to show that editing the second behaviour, and later cancelling the first, both
    // leave this one alone.
    const int other = behaviours[0]->m_MarkerSize;
    EXPECT_TRUE(m_pane->OnStyleCommand(33222 + 1));
    EXPECT_TRUE(ok.Ran());
    EXPECT_EQ(FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, "Behaviour 2"), caption);
    EXPECT_EQ(chosen, behaviours[1]->m_MarkerSize);
    EXPECT_EQ(other, behaviours[0]->m_MarkerSize);
    EXPECT_EQ(0, rests);
    EXPECT_GT(m_status.Pumped(), before) << "the picture is told to redraw";

    // A double click on the first one opens it too; Cancel keeps it; past the last nothing opens.
    CColorTreeCtrl* tree = m_pane->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = tree->GetFirstChild(m_pane->GetItem(Pane::kBehaviorsTracking), cookie);
    wxString cancelled;
    DialogDriver cancel([] { return FindShown<CDlgDisplayBehaviorPos>() != nullptr; },
                        [&]
                        {
                            CDlgDisplayBehaviorPos* dialog = FindShown<CDlgDisplayBehaviorPos>();
                            cancelled = dialog->GetTitle();
                            // Another size is selected before cancelling, so an unchanged marker
                            // size proves that the choice was dropped.
                            dialog->GetSizeCombo()->SetSelection(4);
                            dialog->EndModal(wxID_CANCEL);
                        });
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, tree, first);
    // The dialog opens and closes inside this call. True means that the pane handled the double
    // click itself.
    EXPECT_TRUE(tree->GetEventHandler()->ProcessEvent(activate));
    EXPECT_TRUE(cancel.Ran());
    EXPECT_EQ(FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, "Behaviour 1"), cancelled);
    EXPECT_EQ(other, behaviours[0]->m_MarkerSize);
    // With two behaviours, index 2 is the first one past the end.
    EXPECT_FALSE(m_pane->OnStyleCommand(33222 + 2));
    EXPECT_EQ(0, rests);
}

// Docked at the frame's usual 300 pixels, the French tree's longest item and its sample must show.
TEST(DisplayColumn, TheDockedColumnWidensToTheLongestFrenchItem)
{
    AppCore().m_Language.SetInterfaceLanguage(1036);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "column", wxDefaultPosition, wxSize(1000, 600));
    auto* manager = new wxAuiManager(frame);
    // The pane is built without an experiment and without a receiver for its messages; the fixed
    // items are there all the same.
    auto* pane = new Pane(frame, wxID_ANY, nullptr, nullptr);
    CColorTreeCtrl* tree = pane->GetTree();
    tree->ExpandAll();
    manager->AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
    manager->AddPane(pane, wxAuiPaneInfo().Left().BestSize(300, 300));
    manager->Update();
    frame->Show();
    // Fitting the column to its texts happens after docking, so the labels are set again here with
    // the pane already in its place.
    pane->TranslateItems();
    tree->Refresh();
    const wxTreeItemId raw = pane->GetItem(Pane::kRawSpeedCurve);
    // Gives the x position where the item's sample ends, to be compared with the tree's inner
    // width. An item without a visible rectangle gives 100000, which no window reaches, so the
    // wait goes on and the check fails.
    const auto visibleEnd = [&]
    {
        wxRect rect;
        if (!tree->GetBoundingRect(raw, rect, true))
            return 100000;
        wxClientDC dc(tree);
        dc.SetFont(tree->GetFont());
        // The label, then the sample: 10 pixels on, 19 wide.
        return rect.x + dc.GetTextExtent("Courbe de vitesse ( données brutes )").x + 29;
    };
    // The widening may need several rounds of events, so up to 2 seconds are allowed. The result
    // is not used, because the check below repeats the comparison and reports both numbers.
    testlib::PumpUntil([&] { return visibleEnd() <= tree->GetClientSize().x; }, std::chrono::seconds(2));
    EXPECT_EQ(tree->GetItemText(raw).Trim(), wxString::FromUTF8("Courbe de vitesse ( données brutes )"));
    EXPECT_LE(visibleEnd(), tree->GetClientSize().x);
    SaveScreenshot(frame, "display-column-fr");
    // The manager is detached from the frame and deleted while the frame still exists; the frame
    // then takes the pane with it.
    manager->UnInit();
    delete manager;
    testlib::DestroyNow(frame);
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
