/*
 * Checks undo by snapshots, copying and pasting, and z-order moves in the diagram containers. The
 * undo tests take a snapshot before a change, then step back and forward and compare positions or
 * the diagram's text. The clipboard tests share a fixture that loads the default flow of eight
 * objects, so pasted or duplicated objects are found from index 8 on.
 */
#include "diagram/DiagramEntityContainer.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"

#include "../testlib/WxPrint.h"
#include "DiagramTestTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

// Undo must behave the same in the plain container and in the one that keeps links.
template <class Container> class DiagramUndo : public testing::Test
{
};
using Containers = testing::Types<CDiagramEntityContainer, CUMLEntityContainer>;
TYPED_TEST_SUITE(DiagramUndo, Containers);

TYPED_TEST(DiagramUndo, DepthTable)
{
    struct Case
    {
        // A depth of 0 keeps no step; -1 sets no limit, so four moves keep four steps.
        int depth;
        int kept;
        // With depth 3 the snapshots held 0, 10, 20 and 30 and the one at 0 was dropped, so
        // undoing ends at 10. With depth 0 nothing can be undone and the object stays at 40.
        double leftAfterUndoingAll;
    };
    // Four moves of 10 from 0; the oldest steps go beyond the depth.
    const Case cases[] = {{0, 0, 40}, {3, 3, 10}, {-1, 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        TypeParam container;
        container.SetUndoDepth(c.depth);
        CDiagramEntity* object = container.Add(std::make_unique<CUMLEntityEvent>());
        for (int i = 0; i < 4; ++i)
        {
            container.Snapshot();
            // Fetched again after the snapshot, so the move goes to the object the container holds
            // now, whatever Snapshot did with the old pointer.
            object = container.GetAt(0);
            object->MoveRect(10, 0);
        }
        EXPECT_EQ(container.GetUndoCount(), c.kept);
        // Six calls are more than the four steps there can be; the surplus ones must change
        // nothing.
        for (int i = 0; i < 6; ++i)
            container.Undo();
        EXPECT_EQ(container.GetAt(0)->GetLeft(), c.leftAfterUndoingAll);
        // The surplus redos must do nothing either, and the last position, 40, comes back for each
        // depth.
        for (int i = 0; i < 6; ++i)
            container.Redo();
        EXPECT_EQ(container.GetAt(0)->GetLeft(), 40);
    }
}

TYPED_TEST(DiagramUndo, NewChangeClearsRedo)
{
    TypeParam container;
    container.SetUndoDepth(10);
    container.Add(std::make_unique<CUMLEntityEvent>());
    container.Snapshot();
    container.GetAt(0)->MoveRect(10, 0);
    container.Undo();
    ASSERT_TRUE(container.IsRedoPossible());
    // The snapshot alone has to drop the redo steps, before any change follows it. Otherwise the
    // Redo below would bring back the move to 10.
    container.Snapshot();
    EXPECT_FALSE(container.IsRedoPossible());
    container.Redo();
    EXPECT_EQ(container.GetAt(0)->GetLeft(), 0);
}

// The UML container stores no step when the diagram equals the last one stored. Depth 2 makes this
// visible: the loaded state and the moved state fill it, so a third step would push out the loaded
// state and two undos could not get back to the default text.
TEST(UMLUndo, UnchangedDiagramTakesNoStep)
{
    CUMLEntityContainer container;
    container.SetUndoDepth(2);
    container.LoadDiagramText(kDefaultFlow);
    container.Snapshot();
    container.GetAt(1)->MoveRect(8, 0);
    container.Snapshot();
    ASSERT_EQ(container.GetUndoCount(), 2);
    // At the depth already: the repeated snapshot gives up no older step.
    container.Snapshot();
    EXPECT_EQ(container.GetUndoCount(), 2);
    container.Undo();
    container.Undo();
    EXPECT_EQ(container.GetDiagramText(), kDefaultFlow);
}

// Segments refer to their nodes by name. If undo restored objects under new names, the links would
// lead nowhere, so text, size and resolved nodes are all compared.
TEST(UMLUndo, UndoKeepsNamesSoLinksResolve)
{
    CUMLEntityContainer container;
    container.SetUndoDepth(10);
    container.LoadDiagramText(kDefaultFlow);
    // The virtual size is part of a step: 800 by 600 is set before the snapshot, 900 by 700 after
    // it, and undo and redo must swap the two.
    container.SetVirtualSize({800, 600});
    container.Snapshot();
    CUMLEntity* event = container.FindObjectByName("10");
    event->MoveRect(40, 16);
    // Has to follow the move, as it brings the ends of the attached lines to the node's new place.
    container.AdjustLinkedSegments(event, nullptr);
    container.SetVirtualSize({900, 700});
    const wxString moved = container.GetDiagramText();
    ASSERT_NE(moved, kDefaultFlow);

    container.Undo();
    EXPECT_EQ(container.GetDiagramText(), kDefaultFlow);
    EXPECT_EQ(container.GetVirtualSize(), (tDiagramSize{800, 600}));
    // Looked up after the undo, so that it is the restored segment. It touches node 38; node 10 is
    // reached through segment 196 of the same line.
    auto* segment = dynamic_cast<CUMLLineSegment*>(container.FindObjectByName("198"));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(container.GetStartNode(segment), container.FindObjectByName("10"));
    EXPECT_EQ(container.GetEndNode(segment), container.FindObjectByName("38"));

    container.Redo();
    EXPECT_EQ(container.GetDiagramText(), moved);
    EXPECT_EQ(container.GetVirtualSize(), (tDiagramSize{900, 700}));
}

class FlowClipboard : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_container.LoadDiagramText(kDefaultFlow), 0); }

    // Equal names fall together in the set, so its size matches the number of objects only when
    // the names are distinct.
    std::set<wxString> Names() const
    {
        std::set<wxString> names;
        for (int i = 0; i < m_container.GetSize(); ++i)
            names.insert(m_container.GetAt(i)->GetName());
        return names;
    }
    // A multiset keeps repeated ids, so an id given twice shows up in the comparison. Objects with
    // -1 have no flow id and are left out.
    std::multiset<int> FlowIds() const
    {
        std::multiset<int> ids;
        for (int i = 0; i < m_container.GetSize(); ++i)
            if (auto* node = dynamic_cast<CUMLEntity*>(m_container.GetAt(i)); node->GetFlowId() != -1)
                ids.insert(node->GetFlowId());
        return ids;
    }

    CUMLEntityContainer m_container;
};

TEST_F(FlowClipboard, PastedNodesGetNewNamesAndIds)
{
    CDiagramEntity* event = m_container.FindObjectByName("10");
    CDiagramEntity* action = m_container.FindObjectByName("38");
    event->Select(true);
    action->Select(true);
    m_container.CopyAllSelected();
    m_container.UnselectAll();
    // Both pastes come from one copy. The loaded ids are 1 and 2, the first paste takes 3 and 4,
    // the second 5 and 6, which leaves 7 as the next.
    m_container.Paste();
    m_container.Paste();

    ASSERT_EQ(m_container.GetSize(), 12);
    EXPECT_EQ(Names().size(), 12u);
    EXPECT_EQ(FlowIds(), (std::multiset<int>{1, 2, 3, 4, 5, 6}));
    // Each paste adds the event and then the action, so 8 and 10 are the two event copies. Both
    // lie 10 from the original: a second paste does not shift further.
    for (int i : {8, 10})
    {
        CDiagramEntity* pasted = m_container.GetAt(i);
        EXPECT_TRUE(pasted->IsSelected());
        EXPECT_EQ(pasted->GetLeft(), event->GetLeft() + 10);
        EXPECT_EQ(pasted->GetTop(), event->GetTop() + 10);
    }
    // The originals keep their records.
    wxString originals;
    // The records of the first eight objects, joined in order, must give the loaded text again.
    for (int i = 0; i < 8; ++i)
        originals += m_container.GetAt(i)->GetString();
    EXPECT_EQ(originals, kDefaultFlow);
    EXPECT_EQ(static_cast<CUMLEntityEvent*>(event)->GetRecordText(), "0|1|1|-1|0|1|0|-1|0|");
    EXPECT_EQ(m_container.GetNextFlowId(), 7);
}

TEST_F(FlowClipboard, DuplicateAndCutPaste)
{
    CDiagramEntity* action = m_container.FindObjectByName("38");
    action->Select(true);
    m_container.SendCommandToObjects(CMD_DUPLICATE, true, nullptr, nullptr, true);
    ASSERT_EQ(m_container.GetSize(), 9);
    auto* copy = dynamic_cast<CUMLEntityAction*>(m_container.GetAt(8));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetFlowId(), 3);
    EXPECT_NE(copy->GetName(), "38");
    // The action's left edge is 472, and a duplicate is shifted by 10.
    EXPECT_EQ(copy->GetLeft(), 482);
    EXPECT_FALSE(action->IsSelected());

    // A pasted node is a new node of the flow, even when its original is gone.
    m_container.UnselectAll();
    copy->Select(true);
    m_container.CopyAllSelected();
    // Copied first, then removed: the clipboard must hold the node before it leaves the container,
    // and the pointer is not used afterwards.
    m_container.Remove(copy);
    m_container.Paste();
    // Ids 1 and 2 are left after the removal, yet the pasted node gets 4: the 3 of the removed
    // copy is not given out again.
    EXPECT_EQ(dynamic_cast<CUMLEntity*>(m_container.GetAt(8))->GetFlowId(), 4);
}

TEST_F(FlowClipboard, GroupsStayGroupsWithNewNumbers)
{
    for (const char* name : {"10", "38"})
        m_container.FindObjectByName(name)->SetGroup(4);
    for (const char* name : {"10", "38", "3"})
        m_container.FindObjectByName(name)->Select(true);
    m_container.CopyAllSelected();
    m_container.Paste();
    // Pasted in z-order: the terminal, then the two members.
    const int group = m_container.GetAt(9)->GetGroup();
    // The copies share one new group. Keeping 4 would tie them to the originals, while the
    // ungrouped terminal must stay at 0.
    EXPECT_NE(group, 0);
    EXPECT_NE(group, 4);
    EXPECT_EQ(m_container.GetAt(10)->GetGroup(), group);
    EXPECT_EQ(m_container.GetAt(8)->GetGroup(), 0);
}

TEST_F(FlowClipboard, PasteAtPutsTheBoxCornerOnThePoint)
{
    m_container.FindObjectByName("10")->Select(true);
    m_container.FindObjectByName("38")->Select(true);
    m_container.CopyAllSelected();
    // The corner of the box around both nodes goes to the point. The event moves from (192, 40) to
    // (500, 300), and the same shift of (308, 260) takes the action from (472, 256) to (780, 516).
    m_container.PasteAt({500, 300});
    ASSERT_EQ(m_container.GetSize(), 10);
    EXPECT_EQ(m_container.GetAt(8)->GetRect(), (platform::PixelRect{500, 300, 700, 492}));
    EXPECT_EQ(m_container.GetAt(9)->GetRect(), (platform::PixelRect{780, 516, 956, 668}));
    EXPECT_EQ(FlowIds(), (std::multiset<int>{1, 2, 3, 4}));
}

TEST(DiagramZOrder, MovesStayInsideTheList)
{
    CDiagramEntityContainer container;
    CDiagramEntity* bottom = container.Add(std::make_unique<CDiagramEntity>());
    CDiagramEntity* top = container.Add(std::make_unique<CDiagramEntity>());
    // Index 0 is the bottom. Moving the top object up or the bottom one down must leave the order
    // alone.
    container.MoveUp(top);
    container.MoveDown(bottom);
    EXPECT_EQ(container.GetAt(0), bottom);
    container.BringToFront(bottom);
    EXPECT_EQ(container.GetAt(1), bottom);
    container.SendToBack(bottom);
    EXPECT_EQ(container.GetAt(0), bottom);
    // Index 2 is one past the end; an index outside the list gives null on either side.
    EXPECT_EQ(container.GetAt(2), nullptr);
    EXPECT_EQ(container.GetAt(-1), nullptr);
}

} // namespace
