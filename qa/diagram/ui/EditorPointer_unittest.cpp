// Driven through the display's pointer and keyboard: run alone (the program is serial).

#include "EditorFixture.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"

#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>

namespace
{

// Drives one editor with simulated input. Coordinates are client pixels, which equal diagram units
// at zoom 1 while nothing is scrolled. Use has to run before the other methods, since At asks the
// editor for its screen position.
struct EditorPointer : EditorFixture
{
    wxUIActionSimulator sim;
    CDiagramEditor* editor = nullptr;

    void Use(CDiagramEditor* made)
    {
        editor = made;
        // Simulated keys go to whichever window has the focus, so the frame is brought up and the
        // editor focused before any input.
        frame->Raise();
        editor->SetFocus();
        Settle();
    }
    void Settle()
    {
        // Simulated input comes back through the display some time after the call, so one yield
        // could miss it. Eight rounds give the events at least 80 ms to arrive and be handled.
        for (int i = 0; i < 8; ++i)
        {
            wxYield();
            wxMilliSleep(10);
        }
    }
    wxPoint At(int x, int y) const { return editor->ClientToScreen(wxPoint(x, y)); }
    void MoveTo(int x, int y)
    {
        sim.MouseMove(At(x, y));
        Settle();
    }
    // A second press soon near the first would be a double click, which the toolkit gives
    // instead of a press.
    void Press(int x, int y)
    {
        const auto now = std::chrono::steady_clock::now();
        if (std::abs(x - lastPress.x) <= 8 && std::abs(y - lastPress.y) <= 8 &&
            now - lastPressTime < std::chrono::milliseconds(700))
            wxMilliSleep(700);
        MoveTo(x, y);
        sim.MouseDown();
        lastPress = {x, y};
        lastPressTime = std::chrono::steady_clock::now();
        Settle();
    }
    // Far outside the client area, so the first press never counts as near an earlier one and does
    // not wait.
    wxPoint lastPress{-100, -100};
    std::chrono::steady_clock::time_point lastPressTime;
    void Release(int x, int y)
    {
        MoveTo(x, y);
        sim.MouseUp();
        Settle();
    }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    void Drag(wxPoint from, wxPoint to)
    {
        Press(from.x, from.y);
        // The stop halfway gives the editor a move with the button held before the final one. A
        // drag from (100, 100) to (290, 190) passes through (195, 145).
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        Release(to.x, to.y);
    }
};

TEST_F(EditorPointer, AClickWithinThreeUnitsOfAnObjectSelectsIt)
{
    // The box's left edge is at 100 and its right at 200, so x 98 and x 202 miss by 2 and still
    // select, while x 90 misses by 10 and clears the selection.
    Use(MakeBaseEditor({600, 400}, {600, 400}));
    CDiagramEntity* box = AddBox(*editor->GetDiagramEntityContainer(), 100, 100, 200, 160);
    // Clear of the handles, which a press would grab.
    for (const auto& [x, selected] : std::vector<std::pair<int, bool>>{{98, true}, {90, false}, {202, true}})
    {
        Click(x, 112);
        EXPECT_EQ(box->IsSelected(), selected) << "click at x " << x;
    }
    // Ctrl toggles a selected object off without moving it.
    Click(150, 130);
    ASSERT_TRUE(box->IsSelected());
    // Ctrl stays down for the whole drag, so the editor sees a toggle followed by movement. The
    // box has to end unselected and exactly where it was.
    sim.KeyDown(WXK_CONTROL);
    Drag({150, 130}, {250, 200});
    sim.KeyUp(WXK_CONTROL);
    Settle();
    EXPECT_FALSE(box->IsSelected());
    EXPECT_EQ(box->GetRect(), (platform::PixelRect{100, 100, 200, 160}));
    // The same Ctrl click on the now unselected box turns it on again.
    sim.KeyDown(WXK_CONTROL);
    Click(150, 130);
    sim.KeyUp(WXK_CONTROL);
    Settle();
    EXPECT_TRUE(box->IsSelected());
}

TEST_F(EditorPointer, RestraintToTheMarginsStopsMovesAndRefusesInsertionsOutside)
{
    Use(MakeBaseEditor({600, 400}, {400, 300}));
    editor->SetRestraints(2);
    CDiagramEntityContainer* objs = editor->GetDiagramEntityContainer();
    CDiagramEntity* box = AddBox(*objs, 100, 100, 200, 160);
    Drag({150, 130}, {560, 130});
    // The drag asks for 410 units, which would put the right edge at 610. It stops at 392, 8 short
    // of the 400 wide paper, and the left edge stops at 292, so the width of 100 is kept.
    EXPECT_EQ(box->GetRect().right, 392);
    EXPECT_EQ(box->GetRect().left, 292);
    // One drag, one undo step.
    objs->Undo();
    // The box is looked up again in the container, so the check does not rely on the old pointer
    // surviving the undo.
    EXPECT_EQ(objs->GetAt(0)->GetRect().left, 100);

    editor->StartDrawingObject(std::make_unique<CDiagramEntity>());
    Click(100, 290);
    // The refused click adds nothing and also ends the drawing mode, which is why
    // StartDrawingObject is called again for the insertion that succeeds.
    EXPECT_EQ(objs->GetSize(), 1);
    EXPECT_EQ(editor->GetInteractMode(), MODE_NONE);
    editor->StartDrawingObject(std::make_unique<CDiagramEntity>());
    Drag({40, 40}, {80, 70});
    ASSERT_EQ(objs->GetSize(), 2);
    EXPECT_EQ(objs->GetAt(1)->GetRect(), (platform::PixelRect{40, 40, 80, 70}));
}

TEST_F(EditorPointer, ResizingStopsAtTheObjectsMinimumSize)
{
    Use(MakeBaseEditor({600, 400}, {600, 400}));
    CDiagramEntityContainer* objs = editor->GetDiagramEntityContainer();
    auto node = std::make_unique<CUMLEntityEvent>();
    node->SetRect(100, 100, 300, 200);
    CDiagramEntity* event = objs->Add(std::move(node));
    // The node is selected first so that the next press, on its top left corner, takes hold of a
    // handle.
    Click(200, 150);
    ASSERT_TRUE(event->IsSelected());
    Drag({100, 100}, {290, 190});
    // The corner is dragged to (290, 190), which would leave 10 by 10. The opposite corner stays
    // at (300, 200) and the dragged one stops at (172, 136), leaving 128 by 64.
    EXPECT_EQ(event->GetRect(), (platform::PixelRect{172, 136, 300, 200}));
}

TEST_F(EditorPointer, ShiftArrowAtZoomTwoWidensByOneUnit)
{
    Use(MakeBaseEditor({600, 400}, {300, 200}));
    CDiagramEntity* box = AddBox(*editor->GetDiagramEntityContainer(), 20, 20, 60, 50);
    editor->SetZoom(2.0);
    // At zoom 2 this client point is (40, 35) in diagram units, the middle of the box.
    Click(80, 70);
    ASSERT_TRUE(box->IsSelected());
    // Shift with an arrow moves the right edge by one diagram unit, 60 to 61, although that is two
    // pixels on screen. The plain arrow below moves the whole box, top and bottom alike.
    sim.Char(WXK_RIGHT, wxMOD_SHIFT);
    Settle();
    EXPECT_EQ(box->GetRect(), (platform::PixelRect{20, 20, 61, 50}));
    sim.Char(WXK_DOWN);
    Settle();
    EXPECT_EQ(box->GetRect(), (platform::PixelRect{20, 21, 61, 51}));
}

TEST_F(EditorPointer, MiddleButtonPansTowardThePointerUntilAKey)
{
    // The paper is far larger than the 400 by 300 window, so there is room to scroll both ways.
    Use(MakeBaseEditor({400, 300}, {2000, 2000}));
    MoveTo(200, 150);
    sim.MouseClick(wxMOUSE_BTN_MIDDLE);
    Settle();
    ASSERT_TRUE(editor->IsPanning());
    // The pointer goes 96 pixels to the right at the same height, so the view may scroll sideways
    // but not vertically.
    MoveTo(296, 150);
    // Six pixels a tick, every 10 ms, however late the ticks come on a busy machine.
    EXPECT_TRUE(testlib::PumpUntil([&] { return editor->GetHScroll() >= 12; }, std::chrono::seconds(5)));
    // The number of ticks is unknown, but each one scrolls six pixels, so the offset has to be a
    // multiple of six.
    EXPECT_EQ(editor->GetHScroll() % 6, 0);
    EXPECT_EQ(editor->GetVScroll(), 0);
    sim.Char(WXK_SHIFT);
    Settle();
    EXPECT_FALSE(editor->IsPanning());
    // The wait of 100 ms would cover about ten ticks. An unchanged offset shows that the timer no
    // longer scrolls.
    const int stopped = editor->GetHScroll();
    wxMilliSleep(100);
    Settle();
    EXPECT_EQ(editor->GetHScroll(), stopped);
    // A paper that fits the window does not pan.
    editor->GetDiagramEntityContainer()->SetVirtualSize({100, 100});
    editor->SetZoom(1.0);
    sim.MouseClick(wxMOUSE_BTN_MIDDLE);
    Settle();
    EXPECT_FALSE(editor->IsPanning());
}

TEST_F(EditorPointer, ThePaperResizesByItsHandleButNotBelowItsObjects)
{
    Use(MakeBaseEditor({600, 450}, {400, 300}));
    editor->AllowPaperResize(true);
    editor->SetRestraints(1);
    CDiagramEntityContainer* objs = editor->GetDiagramEntityContainer();
    AddBox(*objs, 100, 100, 250, 200);
    // The press lands 2 units inside the paper's corner. The new size is the release point itself,
    // 500 by 360, not the old size plus the distance moved, which would be 502 by 362.
    Drag({398, 298}, {500, 360});
    EXPECT_EQ(editor->GetVirtualSize(), (tDiagramSize{500, 360}));
    EXPECT_TRUE(objs->IsModified());
    Click(10, 10);
    // The release at (120, 120) would cut through the box, whose far corner is (250, 200), so the
    // paper stops there. The undo below takes back just this second resize.
    Drag({497, 358}, {120, 120});
    EXPECT_EQ(editor->GetVirtualSize(), (tDiagramSize{250, 200}));
    objs->Undo();
    EXPECT_EQ(editor->GetVirtualSize(), (tDiagramSize{500, 360}));
}

TEST_F(EditorPointer, ADoubleClickOpensTheSelectedObjectsProperties)
{
    Use(MakeUmlEditor({600, 400}, {600, 400}));
    CUMLEntityContainer* objs = static_cast<CUMLEditor*>(editor)->GetUMLContainer();
    auto node = std::make_unique<CUMLEntityEvent>();
    node->SetRect(96, 96, 296, 200);
    CDiagramEntity* event = objs->Add(std::move(node));
    std::vector<CDiagramEntity*> asked;
    editor->SetPropertyDialogAttacher([&](CDiagramEntity& object) { asked.push_back(&object); });
    MoveTo(200, 150);
    // Sent as one simulated double click, because Press would wait to keep two presses apart. The
    // attacher must be asked once, for this node, and the node must not shift under the two
    // clicks.
    sim.MouseDblClick();
    Settle();
    EXPECT_TRUE(event->IsSelected());
    EXPECT_EQ(asked, std::vector<CDiagramEntity*>{event});
    EXPECT_EQ(event->GetRect(), (platform::PixelRect{96, 96, 296, 200}));
}

// Two nodes on the grid for links: A at (40, 40)-(168, 104), B at (296, 200)-(424, 264).
struct LinkPointer : EditorPointer
{
    CUMLEntityContainer* objs = nullptr;
    CUMLEntity* a = nullptr;
    CUMLEntity* b = nullptr;

    // The base SetUp has to come first, since it makes the panel the editor is created in. Use
    // then makes this editor the target before any test sends input.
    void SetUp() override
    {
        EditorPointer::SetUp();
        auto* uml = MakeUmlEditor({700, 500}, {700, 500});
        Use(uml);
        objs = uml->GetUMLContainer();
        a = AddNode(40, 40, 168, 104);
        b = AddNode(296, 200, 424, 264);
    }
    CUMLEntity* AddNode(double l, double t, double r, double bottom)
    {
        auto node = std::make_unique<CUMLEntityEvent>();
        node->SetRect(l, t, r, bottom);
        return static_cast<CUMLEntity*>(objs->Add(std::move(node)));
    }
    // Lists the line segments in container order as borrowed pointers. Call it again after a step
    // that adds or removes lines, since the returned list does not follow the container.
    std::vector<CUMLLineSegment*> Segments() const
    {
        std::vector<CUMLLineSegment*> found;
        for (int i = 0; i < objs->GetSize(); ++i)
            if (auto* segment = dynamic_cast<CUMLLineSegment*>(objs->GetAt(i)))
                found.push_back(segment);
        return found;
    }
    CUMLEditor* Uml() const { return static_cast<CUMLEditor*>(editor); }
    // From A's right side, 13 units below its top, out into empty space: one bend.
    void StartLinkWithBend()
    {
        // The drag leaves the link unfinished with two segments: the one laid from A to x 240 and
        // the one that follows the pointer from there.
        editor->StartDrawingObject(std::make_unique<CUMLLineSegment>());
        Drag({168, 53}, {240, 53});
    }
};

TEST_F(LinkPointer, ALinkThroughABendEndsOnAFittingSideWithAnArrow)
{
    StartLinkWithBend();
    ASSERT_TRUE(Uml()->IsDrawingLink());
    ASSERT_EQ(Segments().size(), 2u);
    // Directly below the bend and level with the middle of B, but still in empty space. The cursor
    // number here differs from the one over B's left side further down, where the link may end.
    MoveTo(240, 232);
    EXPECT_EQ(Uml()->GetCursorInUse(), 136);
    // A click in empty space adds another corner and keeps the link going; the click on B's side
    // at x 296 ends it.
    Click(240, 232);
    EXPECT_TRUE(Uml()->IsDrawingLink());
    MoveTo(296, 232);
    EXPECT_EQ(Uml()->GetCursorInUse(), 137);
    Click(296, 232);
    EXPECT_FALSE(Uml()->IsDrawingLink());

    const std::vector<CUMLLineSegment*> segments = Segments();
    ASSERT_EQ(segments.size(), 3u);
    CUMLLineSegment* first = objs->GetFirstSegment(segments[0]);
    CUMLLineSegment* last = objs->GetLastSegment(segments[0]);
    EXPECT_EQ(objs->GetStartNode(first), a);
    EXPECT_EQ(objs->GetEndNode(first), b);
    EXPECT_EQ(first->GetEndSide(LINK_START), LINK_RIGHT);
    // The drag began 13 units below A's top at 40. The offset is moved to 16, a multiple of 8, so
    // the line runs at y 56.
    EXPECT_EQ(first->m_offsetStart, 16);
    EXPECT_EQ(first->GetRect().top, 56);
    EXPECT_EQ(last->GetEndSide(LINK_END), LINK_LEFT);
    // 232 less B's top at 200; already a multiple of 8, so it stays.
    EXPECT_EQ(last->m_offsetEnd, 32);
    // The arrow belongs to the segment that reaches B; the first segment stays plain.
    EXPECT_EQ(last->GetStyle(), STYLE_ARROWHEAD);
    EXPECT_EQ(first->GetStyle(), 0);
    for (CUMLLineSegment* segment : segments)
        EXPECT_TRUE(segment->GetLeft() == segment->GetRight() || segment->GetTop() == segment->GetBottom());

    // The line follows its node.
    Drag({360, 250}, {360, 290});
    // B's top goes from 200 to 240. The link's end keeps its offset of 32 from that top, which
    // puts it at 272.
    EXPECT_EQ(b->GetRect().top, 240);
    EXPECT_EQ(last->GetRect().bottom, 272);
}

TEST_F(LinkPointer, ARightClickRemovesTheUnfinishedLine)
{
    StartLinkWithBend();
    ASSERT_EQ(Segments().size(), 2u);
    MoveTo(240, 150);
    // The right button drops the whole link, including the segment already laid down, and the two
    // nodes are what remains.
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    Settle();
    EXPECT_TRUE(Segments().empty());
    EXPECT_FALSE(Uml()->IsDrawingLink());
    EXPECT_EQ(objs->GetSize(), 2);
}

TEST_F(LinkPointer, UndoWhileDrawingALineEndsTheLineSafely)
{
    StartLinkWithBend();
    MoveTo(240, 150);
    // Undo has to arrive while the last segment is still following the pointer; otherwise the test
    // would cover an ordinary undo.
    ASSERT_EQ(editor->GetInteractMode(), MODE_RESIZING);
    sim.Char('z', wxMOD_CONTROL);
    Settle();
    EXPECT_FALSE(Uml()->IsDrawingLink());
    EXPECT_EQ(editor->GetInteractMode(), MODE_NONE);
    // Further movement and a click in empty space must neither revive the ended line nor add a new
    // one.
    MoveTo(260, 180);
    Click(600, 450);
    EXPECT_TRUE(Segments().empty());
    EXPECT_EQ(objs->GetSize(), 2);
}

TEST_F(LinkPointer, ANodeIsDrawnOutOnTheGridAtLeastAtItsMinimumSize)
{
    auto node = std::make_unique<CUMLEntityEvent>();
    node->SetRect(0, 0, 0, 0);
    editor->StartDrawingObject(std::move(node));
    // Clears the messages from setting up, so that what is found later comes from drawing the
    // node.
    posted.clear();
    Drag({461, 299}, {500, 330});
    ASSERT_EQ(objs->GetSize(), 3);
    // The drag spans 39 by 31, less than the minimum. The start (461, 299) goes to the grid point
    // (464, 296), and adding 128 by 64 gives (592, 360).
    EXPECT_EQ(objs->GetAt(2)->GetRect(), (platform::PixelRect{464, 296, 592, 360}));
    EXPECT_EQ(editor->GetInteractMode(), MODE_NONE);
    EXPECT_FALSE(editor->IsDrawing());
    // Posted messages reach the panel through the event loop, so it has to run before the check.
    Pump();
    EXPECT_FALSE(posted.empty());
    // Drawn out beyond the minimum, its corner lands on the grid.
    editor->StartDrawingObject(std::make_unique<CUMLEntityEvent>());
    Drag({40, 300}, {250, 443});
    ASSERT_EQ(objs->GetSize(), 4);
    // Each coordinate goes to the nearest multiple of 8: 250 becomes 248 and 443 becomes 440. The
    // 300 lies midway between 296 and 304 and goes to 304.
    EXPECT_EQ(objs->GetAt(3)->GetRect(), (platform::PixelRect{40, 304, 248, 440}));
}

TEST_F(LinkPointer, ALinkStartedOutsideEveryObjectIsNotDrawn)
{
    editor->StartDrawingObject(std::make_unique<CUMLLineSegment>());
    // Both ends lie in the gap between A, which ends at x 168, and B, which starts at x 296.
    Drag({240, 150}, {300, 150});
    EXPECT_TRUE(Segments().empty());
    EXPECT_FALSE(Uml()->IsDrawingLink());
}

TEST_F(LinkPointer, ASplitSelectionDoesNotMove)
{
    editor->StartDrawingObject(std::make_unique<CUMLLineSegment>());
    // Straight from A's bottom down to B's top would not fit; go from A's right to B's left.
    Drag({168, 72}, {232, 72});
    MoveTo(232, 232);
    Click(232, 232);
    MoveTo(296, 232);
    Click(296, 232);
    ASSERT_FALSE(Uml()->IsDrawingLink());
    ASSERT_EQ(Segments().size(), 3u);
    const platform::PixelRect before = a->GetRect();
    // Selects A, then adds the link's first segment, which runs at y 72 from A's side at x 168 to
    // the bend at x 232. The selection holds a node and one part of a three-part line.
    Click(100, 70);
    sim.KeyDown(WXK_CONTROL);
    Click(200, 72);
    sim.KeyUp(WXK_CONTROL);
    Settle();
    ASSERT_EQ(objs->CountSelected(), 2);
    ASSERT_TRUE(Uml()->IsSplitSelection());
    // The drag would move A down by 80; with a split selection it has to stay put.
    Drag({100, 70}, {100, 150});
    EXPECT_EQ(a->GetRect(), before);
}

} // namespace
