/*
 * Checks how the UML container ties lines to nodes and how a single segment behaves. A line is a
 * chain of segments that refer by name to each other and, at the ends, to nodes, so the tests look
 * up nodes through any segment of a chain. They then remove, move, hide or damage parts and
 * compare which objects remain and where the segments lie. Further tests derive the preceding ids
 * of a flow from its lines and cover a segment's axis, hit areas and styles.
 */
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLEntityStartStop.h"
#include "diagram/UMLLineSegment.h"

#include "../testlib/WxPrint.h"
#include "DiagramTestTexts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

// Loads the default flow anew for each test. It has the nodes 3, 10 and 38. Segments 77, 87 and 89
// form the line from 3 to 10; segments 196 and 198 form the one from 10 to 38.
class DefaultFlow : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_container.LoadDiagramText(kDefaultFlow), 0); }

    CUMLEntity* Named(const char* name) const { return m_container.FindObjectByName(name); }
    // Gives null for an unknown name and for a node, as the cast fails for both.
    CUMLLineSegment* Segment(const char* name) const { return dynamic_cast<CUMLLineSegment*>(Named(name)); }
    // Names in z-order, so comparing them also checks that the remaining objects kept their order.
    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (int i = 0; i < m_container.GetSize(); ++i)
            names.push_back(m_container.GetAt(i)->GetName());
        return names;
    }

    CUMLEntityContainer m_container;
};

TEST_F(DefaultFlow, LinesResolveToTheirNodes)
{
    EXPECT_EQ(m_container.GetSize(), 8);
    // Segment 87 lies in the middle and touches neither node; both are found by walking along the
    // chain.
    EXPECT_EQ(m_container.GetStartNode(Segment("87")), Named("3"));
    EXPECT_EQ(m_container.GetEndNode(Segment("87")), Named("10"));
    EXPECT_EQ(m_container.GetStartNode(Segment("198")), Named("10"));
    EXPECT_EQ(m_container.GetEndNode(Segment("196")), Named("38"));
    EXPECT_EQ(m_container.GetFirstSegment(Segment("89")), Segment("77"));
    EXPECT_EQ(m_container.GetLastSegment(Segment("77")), Segment("89"));
    // Node 10 has its corner at (192, 40), and the line joins its left side 96 below the top,
    // hence 136. Node 38 is not at the end of segment 89, which gives (-1, -1).
    EXPECT_EQ(m_container.GetAttachPoint(Named("10"), Segment("89")), (platform::PixelPoint{192, 136}));
    EXPECT_EQ(m_container.GetAttachPoint(Named("38"), Segment("89")), (platform::PixelPoint{-1, -1}));
}

TEST_F(DefaultFlow, RemovalTakesAttachedLines)
{
    struct Case
    {
        const char* removed;
        std::vector<wxString> left;
    };
    // Removing node 10 takes both lines with it. Removing one segment takes its whole line but
    // leaves the nodes.
    const Case cases[] = {
        {"10", {"3", "38"}},
        {"87", {"3", "10", "38", "196", "198"}},
        {"38", {"3", "10", "77", "87", "89"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removed);
        // Loaded again because the case before removed objects.
        ASSERT_EQ(m_container.LoadDiagramText(kDefaultFlow), 0);
        m_container.Remove(Named(c.removed));
        EXPECT_EQ(Names(), c.left);
        EXPECT_TRUE(m_container.IsModified());
    }
    ASSERT_EQ(m_container.LoadDiagramText(kDefaultFlow), 0);
    m_container.SelectAll();
    m_container.RemoveAllSelected();
    // The terminal, node 3, stays even when it is selected with the rest.
    EXPECT_EQ(Names(), std::vector<wxString>{"3"});
}

TEST_F(DefaultFlow, DanglingLinesGo)
{
    // No object is named 404. Segment 196 still hangs on node 10, but it goes too, since its line
    // no longer ends at a node.
    Segment("198")->SetEndLink(LINK_END, "404");
    m_container.RemoveDanglingSegments();
    EXPECT_EQ(Names(), (std::vector<wxString>{"3", "10", "38", "77", "87", "89"}));
}

TEST_F(DefaultFlow, MovingANodeKeepsItsLinesAttached)
{
    Named("10")->MoveRect(0, 8);
    m_container.AdjustLinkedSegments(Named("10"), nullptr);
    // Left side at offset 96 from the new top; the bottom side stays 96 from the left.
    EXPECT_EQ(Segment("89")->GetBottom(), 40 + 8 + 96);
    // Segment 89 is horizontal, so both ends take the new height, 144, and not just the one at the
    // node.
    EXPECT_EQ(Segment("89")->GetTop(), 40 + 8 + 96);
    EXPECT_EQ(Segment("196")->GetTop(), 232 + 8);
    EXPECT_EQ(Segment("196")->GetLeft(), 288);
    EXPECT_EQ(m_container.GetStartNode(Segment("87")), Named("3"));
}

TEST_F(DefaultFlow, PackageFilterHidesOtherPackages)
{
    // "all" shows objects of any package. With another package chosen, an index still counts
    // hidden objects but yields the placeholder, while searching by name yields null.
    m_container.SetPackage("all");
    EXPECT_EQ(m_container.GetAt(1), Named("10"));
    m_container.SetPackage("other");
    EXPECT_EQ(m_container.GetAt(1), m_container.GetPlaceholder());
    EXPECT_EQ(m_container.FindObjectByName("10"), nullptr);
    m_container.SelectAll();
    EXPECT_EQ(m_container.CountSelected(), 0);
    // Removing by the index of a hidden object must do nothing; all eight stay.
    m_container.RemoveAt(1);
    EXPECT_EQ(m_container.GetSize(), 8);
}

TEST(UMLEntityContainerFlow, PrecedingIdsComeFromTheLines)
{
    // start -> event 1 -> action 2 -> event 3: the event after the action follows event 1.
    CUMLEntityContainer container;
    auto* start = static_cast<CUMLEntityStartStop*>(container.Add(std::make_unique<CUMLEntityStartStop>()));
    auto* first = static_cast<CUMLEntityEvent*>(container.Add(std::make_unique<CUMLEntityEvent>()));
    auto* action = static_cast<CUMLEntityAction*>(container.Add(std::make_unique<CUMLEntityAction>()));
    auto* third = static_cast<CUMLEntityEvent*>(container.Add(std::make_unique<CUMLEntityEvent>()));
    first->SetFlowId(1);
    action->SetFlowId(2);
    third->SetFlowId(3);
    // A stale value, to show that filling replaces ids that are already set.
    third->SetPrecedingId(99);
    // Joins two nodes by a line of one segment, from the right side of the first to the left side
    // of the second.
    const auto link = [&container](CUMLEntity* from, CUMLEntity* to)
    {
        auto segment = std::make_unique<CUMLLineSegment>();
        segment->SetEndLink(LINK_START, from->GetName());
        segment->SetEndSide(LINK_START, LINK_RIGHT);
        segment->SetEndLink(LINK_END, to->GetName());
        segment->SetEndSide(LINK_END, LINK_LEFT);
        container.Add(std::move(segment));
    };
    link(start, first);
    link(first, action);
    link(action, third);
    container.FillPrecedingIds();
    // The start has no flow id to pass on, so the first event gets -1.
    EXPECT_EQ(first->GetPrecedingId(), -1);
    EXPECT_EQ(action->GetPrecedingId(), 1);
    // The line comes from action 2, but an event takes the event before that action, so the result
    // is 1 and not 2.
    EXPECT_EQ(third->GetPrecedingId(), 1);
}

TEST(UMLEntityContainerFlow, DefaultFlowKeepsItsTextWhenIdsAreFilled)
{
    CUMLEntityContainer container;
    container.LoadDiagramText(kDefaultFlow);
    container.FillPrecedingIds();
    // The loaded ids already agree with the lines, so filling them in must not alter the text.
    EXPECT_EQ(container.GetDiagramText(), kDefaultFlow);
    EXPECT_EQ(container.GetNextFlowId(), 3);
}

TEST(UMLEntityContainerDamage, RingsOfSegmentsEnd)
{
    // Segments naming each other in a ring, one naming itself, and one chained to an empty name.
    CUMLEntityContainer container;
    // Segments a and b name each other at both ends, and s names itself. A walk along such a chain
    // has to stop by itself; otherwise the calls below would not return.
    container.LoadDiagramText("uml_event:0,0,128,64,,n,0,;"
                              "uml_line:0,0,10,0,,a,0,,,b,b,16,16,0,Arial,0,,,0,0,,;"
                              "uml_line:10,0,20,0,,b,0,,,a,a,32,32,0,Arial,0,,,0,0,,;"
                              "uml_line:0,0,0,10,,s,0,,,s,s,16,32,0,Arial,0,,,0,0,,;"
                              "uml_line:0,0,0,10,,,0,,,,n,16,1,0,Arial,0,,,0,0,,;");
    ASSERT_EQ(container.GetSize(), 5);
    for (int i = 1; i < container.GetSize(); ++i)
    {
        auto* segment = dynamic_cast<CUMLLineSegment*>(container.GetAt(i));
        EXPECT_EQ(container.GetStartNode(segment), nullptr);
        segment->SetLineStyle(STYLE_ARROWHEAD | STYLE_DASHED);
        container.AdjustLinkedSegments(segment, nullptr);
    }
    container.AdjustLinkedSegments(container.FindObjectByName("n"), nullptr);
    container.RemoveDanglingSegments();
    // No line here has a node at its start, so all four go and the event remains.
    EXPECT_EQ(container.GetSize(), 1);
}

TEST(UMLLineSegment, KeepsToItsAxis)
{
    struct Case
    {
        platform::PixelRect from;
        platform::PixelRect to;
        platform::PixelRect expected;
    };
    // A horizontal segment whose top stays at 100 ignores the new bottom of 140. When both edges
    // change, to 120 and 140, it moves to the bottom one, 140. Vertical segments do the same with
    // left and right.
    const Case cases[] = {
        {{0, 100, 50, 100}, {0, 100, 50, 140}, {0, 100, 50, 100}},
        {{0, 100, 50, 100}, {0, 120, 50, 140}, {0, 140, 50, 140}},
        {{10, 0, 10, 50}, {10, 0, 30, 60}, {10, 0, 10, 60}},
        {{10, 0, 10, 50}, {20, 0, 30, 60}, {30, 0, 30, 60}},
        // Without length it takes the rectangle as it is, unnormalised.
        {{5, 5, 5, 5}, {40, 30, 10, 20}, {40, 30, 10, 20}},
    };
    for (const Case& c : cases)
    {
        CUMLLineSegment segment;
        // Set edge by edge, because SetRect already applies the rule being tested.
        segment.SetLeft(c.from.left), segment.SetTop(c.from.top);
        segment.SetRight(c.from.right), segment.SetBottom(c.from.bottom);
        segment.SetRect(c.to);
        EXPECT_EQ(segment.GetRect(), c.expected);
    }
}

TEST(UMLLineSegment, HitsAndSides)
{
    CUMLLineSegment segment;
    segment.SetRect(0, 0, 4, 0);
    // At this length the point is close to both ends; the nearer one, the end, is reported.
    EXPECT_EQ(segment.HitTest({3, 0}), DEHT_BOTTOMRIGHT);
    segment.SetRect(0, 50, 100, 50);
    // One pixel beside the line still hits it, three pixels do not.
    EXPECT_EQ(segment.HitTest({50, 51}), DEHT_BODY);
    EXPECT_EQ(segment.HitTest({50, 53}), DEHT_NONE);
    platform::PixelRect band{40, 40, 60, 60};
    // The band holds neither end of the segment; crossing it is enough.
    EXPECT_TRUE(segment.IntersectsRect(band));
    EXPECT_EQ(segment.GetLinkSideAt({100, 50}), LINK_END);

    CUMLEntityEvent node;
    node.SetRect(0, 0, 200, 100);
    // A corner belongs to two sides, and right is chosen over top. One pixel outside the bottom
    // edge still counts as that side, while the middle gives 0.
    EXPECT_EQ(node.GetLinkSideAt({200, 0}), LINK_RIGHT);
    EXPECT_EQ(node.GetLinkSideAt({100, 101}), LINK_BOTTOM);
    EXPECT_EQ(node.GetLinkSideAt({100, 50}), 0);
}

TEST_F(DefaultFlow, LineStylesGoToTheirSegments)
{
    // Set on the middle segment, but spread over the line: the dashes go to each segment, the
    // filled arrowhead to the first, 77, and the other arrowhead to the last, 89.
    Segment("87")->SetLineStyle(STYLE_ARROWHEAD | STYLE_DASHED | STYLE_FILLED_ARROWHEAD);
    EXPECT_EQ(Segment("77")->GetStyle(), STYLE_DASHED | STYLE_FILLED_ARROWHEAD);
    EXPECT_EQ(Segment("87")->GetStyle(), STYLE_DASHED);
    EXPECT_EQ(Segment("89")->GetStyle(), STYLE_DASHED | STYLE_ARROWHEAD);
    Segment("77")->SetLineStyle(STYLE_INVISIBLE);
    for (const char* name : {"77", "87", "89"})
        EXPECT_EQ(Segment(name)->GetStyle(), STYLE_INVISIBLE) << name;
    // The second line is not part of the chain and keeps its own style.
    EXPECT_EQ(Segment("198")->GetStyle(), STYLE_ARROWHEAD);
}

} // namespace
