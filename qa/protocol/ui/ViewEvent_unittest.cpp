/*
 * Drives the flow page of the protocol editor, and the dialogs of its event and action nodes,
 * through their real controls with nobody at the screen. The FlowPage tests open an editor, call
 * the page's handlers directly and compare the diagram's text, the next node id and what
 * SaveToProtocol writes into the dialog's protocol. The EventDialog tests need no editor: the
 * settings travel as a text record inside a diagram node, the dialog reads it in SetValues and
 * writes it back in Accept, and the test parses the record again to see the result.
 */
#include "protocol/ui/ViewEvent.h"

#include "PagesFixture.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/UMLEditor.h"
#include "platform/ui/MenuIds.h"
#include "protocol/ui/DlgEvent.h"
#include "zones/DrawRect.h"

#include "LangIds.h"
#include "testlib/GuiPump.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace
{

class FlowPage : public EditorPages
{
protected:
    // The page is shown before it is fetched, so the tests work on it as a user would find it. The
    // reference is for use only while the dialog lives.
    CViewEvent& PageOf(CDlgProtocol& dialog)
    {
        dialog.ShowPage(CDlgProtocol::kPageFlow);
        return *dynamic_cast<CViewEvent*>(dialog.GetPage(CDlgProtocol::kPageFlow));
    }
    // Looks the event up by id, so the tests don't depend on the order of m_Events. The result
    // still belongs to the protocol and is null when no event has that id.
    static const CMyEvent* FindEvent(const CProtocol& protocol, int id)
    {
        for (const auto& event : protocol.m_Events)
            if (event->m_Id == id)
                return event.get();
        return nullptr;
    }
};

TEST_F(FlowPage, PresetsLoadAsTheyAreWrittenAndNumberTheNextNodes)
{
    auto dialog = OpenEditor(StoreProtocol("Maze"));
    CViewEvent& page = PageOf(*dialog);
    const std::unique_ptr<wxMenu> menu = page.MakePresetMenu();
    // The menu offers the three presets, in the interface language.
    ASSERT_EQ(3u, menu->GetMenuItemCount());
    EXPECT_EQ(nullptr, menu->FindItem(platform::ToMenuId(33147)));
    // A preset and the id the next node must get once it is loaded. The third preset contains
    // event 6, so numbering goes on at 7.
    struct Case
    {
        int item;
        int nextId;
    };
    // The order of the cases matters: the last preset stays loaded, and the rest of the test works
    // on it.
    for (const Case& c :
         {Case{CViewEvent::ID_PRESET_IMMEDIATE, 3}, Case{CViewEvent::ID_PRESET_AFTER_CONDITION, 3},
          Case{CViewEvent::ID_PRESET_CONDITION_AND_DELAY, 7}})
    {
        SCOPED_TRACE(c.item);
        EXPECT_NE(nullptr, menu->FindItem(platform::ToMenuId(c.item)));
        page.LoadPreset(c.item);
        // The text is rebuilt from the diagram, so equality shows that loading a preset and
        // writing it out again loses nothing.
        EXPECT_EQ(CViewEvent::PresetText(c.item), page.GetContainer()->GetDiagramText());
        EXPECT_EQ(c.nextId, page.GetNextNodeId());
    }
    // An empty text keeps the drawing.
    page.RebuildFromText(wxString());
    // A lone separator holds no node either and must be treated like the empty text. Had one of
    // the two calls cleared the drawing, the comparison below would fail.
    page.RebuildFromText(";");
    EXPECT_EQ(CViewEvent::PresetText(CViewEvent::ID_PRESET_CONDITION_AND_DELAY),
              page.GetContainer()->GetDiagramText());

    // Saved, the second event follows the first, and each action hangs on its event.
    CProtocol& protocol = dialog->GetProtocol();
    page.SaveToProtocol(protocol);
    ASSERT_EQ(2u, protocol.m_Events.size());
    ASSERT_NE(nullptr, FindEvent(protocol, 6));
    // -1 marks an event with no predecessor. Event 6 names event 1 instead, which is how the chain
    // of the diagram is kept in the protocol.
    EXPECT_EQ(-1, FindEvent(protocol, 1)->m_IdPrevious);
    EXPECT_EQ(1, FindEvent(protocol, 6)->m_IdPrevious);
    ASSERT_EQ(2u, protocol.m_Actions.size());
    EXPECT_EQ(1, protocol.m_Actions[0]->m_IdEvent);
    EXPECT_EQ(6, protocol.m_Actions[1]->m_IdEvent);
}

TEST_F(FlowPage, MaximumDurationIsMinusOneWhenUnchecked)
{
    // The lambda fills in the protocol before it is stored. The unit is kept as the index of the
    // choice's entry, so 2 must come back as selection 2.
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     protocol.m_MaxDuration = 20;
                                     protocol.m_MaxTypeDuration = 2;
                                 });
    auto dialog = OpenEditor(id);
    CViewEvent& page = PageOf(*dialog);
    EXPECT_TRUE(page.GetMaxCheck()->GetValue());
    EXPECT_EQ("20", page.GetMaxEdit()->GetValue());
    EXPECT_EQ(2, page.GetMaxUnit()->GetSelection());
    EXPECT_TRUE(page.GetMaxEdit()->IsShown());

    // SetValue sends no event in wxWidgets, so the handler is called by hand to hide the edit and
    // its unit.
    page.GetMaxCheck()->SetValue(false);
    page.OnMaxDurationCheck();
    EXPECT_FALSE(page.GetMaxEdit()->IsShown());
    EXPECT_FALSE(page.GetMaxUnit()->IsShown());
    CProtocol& protocol = dialog->GetProtocol();
    page.SaveToProtocol(protocol);
    // The test never empties the hidden edit: the -1 comes from the check box, not from the text.
    EXPECT_EQ(-1, protocol.m_MaxDuration);
    // The answer has to be queued before the transfer, which asks its question while it runs.
    // Afterwards the stored protocol is looked up again by id, apart from the dialog's own one.
    m_ui.QueueAnswer(IDOK);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    EXPECT_EQ(-1, m_experiment.FindProtocol(id)->m_MaxDuration);
}

TEST_F(FlowPage, ToolsActAsOneGroupAndASecondActionStopsTracking)
{
    auto dialog = OpenEditor(-1);
    CViewEvent& page = PageOf(*dialog);
    // A new protocol starts from the default flow: its action starts tracking.
    EXPECT_EQ(CDlgProtocol::DefaultFlowText(), page.GetContainer()->GetDiagramText());
    EXPECT_EQ(CViewEvent::IDC_SELECT, page.GetCheckedTool());
    // Read before a tool is used, because each new action or event takes an id: the action gets
    // next and the event next + 1, though neither has been dropped on the diagram yet.
    const int next = page.GetNextNodeId();
    page.OnAddAction();
    EXPECT_EQ(CViewEvent::IDC_ADD_ACTION, page.GetCheckedTool());
    // The drawing object is the node waiting to be placed. Its record is parsed to see which kind
    // the page chose for it.
    const auto* placed = dynamic_cast<const CUMLEntityAction*>(page.GetEditor()->GetDrawingObject());
    ASSERT_NE(nullptr, placed);
    CAction action;
    action.ParseParams(placed->GetRecordText());
    EXPECT_EQ(1, action.m_Kind);
    EXPECT_EQ(next, action.m_Id);
    page.OnAddEvent();
    EXPECT_EQ(CViewEvent::IDC_ADD_EVENT, page.GetCheckedTool());
    const auto* event = dynamic_cast<const CUMLEntityEvent*>(page.GetEditor()->GetDrawingObject());
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(next + 1, event->GetFlowId());
    page.OnAddLink();
    EXPECT_EQ(CViewEvent::IDC_ADD_LINK, page.GetCheckedTool());
    EXPECT_NE(nullptr, dynamic_cast<const CUMLLineSegment*>(page.GetEditor()->GetDrawingObject()));
    page.OnSelectTool();
    EXPECT_EQ(CViewEvent::IDC_SELECT, page.GetCheckedTool());
    // Going back to selection also drops the object that was waiting to be placed.
    EXPECT_EQ(nullptr, page.GetEditor()->GetDrawingObject());
}

// The event dialog on a node of a protocol whose arena is zone 1 and whose only other zone is 5.
class EventDialog : public EditorPages
{
protected:
    // The base set-up runs first. The node is given the address of the protocol, from which the
    // dialog takes its zones.
    void SetUp() override
    {
        EditorPages::SetUp();
        auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 600, 400});
        arena->SetId(1);
        arena->SetArena(true);
        m_protocol.m_Zones.AppendZone(std::move(arena));
        auto zone = std::make_unique<CDrawRect>(CRect{10, 10, 100, 100});
        zone->SetId(5);
        zone->SetName("Corner");
        m_protocol.m_Zones.AppendZone(std::move(zone));
        m_frame = new wxFrame(nullptr, wxID_ANY, "flow");
        m_frame->Show();
        m_node.SetProtocol(&m_protocol);
    }
    // The dialog goes before the frame it was shown on: a wxWidgets parent destroys its child
    // windows, and the unique_ptr would then delete a dead object. The base is torn down last.
    void TearDown() override
    {
        m_dialog.reset();
        testlib::DestroyNow(m_frame);
        EditorPages::TearDown();
    }
    // Puts the event into the node as text, then shows a new dialog on that node and fills its
    // controls. Each call destroys the dialog of the call before, so an earlier reference must not
    // be used again.
    CDlgEvent& Open(const CMyEvent& event)
    {
        m_node.SetRecordText(event.ToText("|"));
        m_dialog = std::make_unique<CDlgEvent>();
        m_dialog->SetEntity(&m_node);
        m_dialog->Show(m_frame, CDlgEvent::IDD);
        m_dialog->SetValues();
        return *m_dialog;
    }
    // Parses the node's current record with the same separator Open used. It shows the dialog's
    // input only after Accept; before that it is still the text Open wrote.
    CMyEvent Stored() const
    {
        CMyEvent event;
        event.FromText(m_node.GetRecordText(), "|");
        return event;
    }

    // Declared before the node that is given its address, so it is destroyed after it.
    CProtocol m_protocol;
    CUMLEntityEvent m_node;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<CDlgEvent> m_dialog;
};

TEST_F(EventDialog, EachTriggerShowsItsOwnControls)
{
    struct Case
    {
        int type;
        bool zone, time, count, entry, exit;
    };
    // One row for each trigger. Duration and count are never shown together: 6 and 8 count, 2 to 5
    // and 7 take a time, and 1 takes nothing.
    const Case cases[] = {
        {1, false, false, false, false, false}, {2, false, true, false, false, false},
        {3, false, true, false, false, false},  {4, false, true, false, false, false},
        {5, true, true, false, false, false},   {6, true, false, true, true, false},
        {7, true, true, false, false, false},   {8, true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CMyEvent event;
        event.m_Id = 3;
        event.m_Type = static_cast<EventTrigger>(c.type);
        event.m_IdZone = 5;
        CDlgEvent& dialog = Open(event);
        EXPECT_EQ(c.zone, dialog.GetZone()->IsShown());
        EXPECT_EQ(c.time, dialog.GetDuration()->IsShown());
        EXPECT_EQ(c.time, dialog.GetUnit()->IsShown());
        EXPECT_EQ(c.count, dialog.GetCount()->IsShown());
        EXPECT_EQ(c.entry, dialog.GetEntryAtStart()->IsShown());
        EXPECT_EQ(c.exit, dialog.GetExitAtStart()->IsShown());
    }
}

TEST_F(EventDialog, OkWritesTheEventBackAndADeletedZoneBecomesTheArena)
{
    CMyEvent event;
    event.m_Id = 3;
    event.m_Type = EventTrigger::ZoneEntries;
    // The protocol has no zone 9, so the dialog has to fall back on the arena, whose id is 1.
    event.m_IdZone = 9;
    event.m_Count = 4;
    event.m_IdPrevious = 2;
    // The flag is the opposite of the check box: true leaves the box empty, and ticking it must
    // store false.
    event.m_NoEntryAtStart = true;
    CDlgEvent& dialog = Open(event);
    EXPECT_EQ("4", dialog.GetCount()->GetValue());
    EXPECT_FALSE(dialog.GetEntryAtStart()->GetValue());
    dialog.GetEntryAtStart()->SetValue(true);
    dialog.Accept();
    const CMyEvent stored = Stored();
    EXPECT_EQ(3, stored.m_Id);
    EXPECT_EQ(EventTrigger::ZoneEntries, stored.m_Type);
    EXPECT_EQ(1, stored.m_IdZone);
    EXPECT_EQ(4, stored.m_Count);
    EXPECT_EQ(2, stored.m_IdPrevious);
    EXPECT_FALSE(stored.m_NoEntryAtStart);
    EXPECT_FALSE(dialog.IsShown());

    // Counts are held to 1..99 999, durations to 1000 hours in their unit.
    event.m_Type = EventTrigger::AfterDuration;
    event.m_IdZone = 5;
    // The node's record is overwritten from the local event, so nothing accepted above carries
    // over into this half.
    CDlgEvent& again = Open(event);
    EXPECT_EQ(1, again.GetCount()->m_nMin);
    EXPECT_EQ(99999, again.GetCount()->m_nMax);
    // 1000 hours are 3,600,000 seconds in unit 2 and plain 1000 in unit 0. SetSelection sends no
    // event, so the handler that moves the limit is called by hand.
    again.GetUnit()->SetSelection(2);
    again.OnUnitChanged();
    EXPECT_EQ(3600000, again.GetDuration()->m_nMax);
    again.GetUnit()->SetSelection(0);
    again.OnUnitChanged();
    EXPECT_EQ(1000, again.GetDuration()->m_nMax);
    again.GetDuration()->SetIntValue(12);
    again.Accept();
    EXPECT_EQ(12, Stored().m_Duration);
    EXPECT_EQ(0, Stored().m_DurationUnit);
    // Zone 5 exists, so its id comes back unchanged, unlike the 9 above.
    EXPECT_EQ(5, Stored().m_IdZone);
}

TEST_F(EventDialog, AnActionKeepsItsStoredRecordingFlag)
{
    CUMLEntityAction node;
    // As the checks below show, the 4 is the action's id and the 2 is its event's.
    node.SetRecordText("0|4|0|1|877677894|2|-1|1|");
    CDlgAction dialog;
    dialog.SetEntity(&node);
    dialog.Show(m_frame, CDlgAction::IDD);
    dialog.SetValues();
    EXPECT_FALSE(dialog.GetRecord()->IsShown());
    EXPECT_TRUE(dialog.GetFormat()->IsShown());
    dialog.GetKind()->SetSelection(1);
    dialog.UpdateControls();
    EXPECT_FALSE(dialog.GetFormat()->IsShown());
    dialog.Accept();
    CAction stored;
    stored.ParseParams(node.GetRecordText());
    EXPECT_EQ(4, stored.m_Id);
    EXPECT_EQ(1, stored.m_Kind);
    // The recording box stayed hidden, so the flag can only have come from the old record. Accept
    // has to change the kind without losing it.
    EXPECT_TRUE(stored.m_Record);
    EXPECT_EQ(2, stored.m_IdEvent);
}

} // namespace
