// The editor's geometry, commands and menus, driven by events; the pointer tests are apart.

#include "DiagramTestTexts.h"
#include "EditorFixture.h"
#include "Screenshot.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/DiagramMenu.h"

#include <wx/menu.h>

namespace
{

// Records the straight lines drawn, to count the grid.
class LineCanvas : public platform::Canvas
{
public:
    // Endpoints in the order they were drawn; the grid test relies on that order when it takes the
    // last vertical line seen.
    std::vector<std::pair<platform::PointD, platform::PointD>> lines;

    // A fixed width per character and a fixed height keep the result independent of the fonts on
    // the machine.
    platform::SizeD GetTextExtent(const wxString& text) override { return {7.0 * text.length(), 12}; }
    platform::FontMetrics GetFontMetrics() override { return {10, 2, 12}; }
    // Far larger than the papers drawn on this canvas, so a drawing limited to the device bounds
    // still loses no line.
    platform::PixelRect GetDeviceBounds() const override { return {0, 0, 4000, 4000}; }

protected:
    void FillRings(const std::vector<Ring>&) override {}
    void StrokeRing(const Ring& points, bool closed) override
    {
        // A grid line arrives as an open stroke of two points. Closed outlines and longer
        // polylines are left out, so they cannot disturb the counts.
        if (!closed && points.size() == 2)
            lines.emplace_back(points[0], points[1]);
    }
    void PaintText(double, double, const wxString&) override {}
    void PaintImage(const cv::Mat&, const platform::RectD&) override {}
    void TransformChanged() override {}
    void ClipChanged() override {}
};

// One paper, client and zoom combination with the scroll bars it must give. A paper side of 0
// stands for "as large as the client", and a range of 0 means there is no bar in that direction.
struct tGeometryCase
{
    tDiagramSize paper;
    wxSize client;
    double zoom;
    // When set, the virtual width is compared with the client width instead of the paper's, which
    // is 0 in those cases.
    bool paperWidthFollowsClient;
    bool paperHeightFollowsClient;
    // Expected ranges in zoomed pixels, not in paper units: a paper 500 wide at zoom 2 has the
    // range 1000.
    int hRange;
    int vRange;
};

class EditorGeometry : public EditorFixture, public testing::WithParamInterface<tGeometryCase>
{
};

// The virtual size stays in paper units whatever the zoom, while the bars work in zoomed pixels.
// Both are checked against the same editor, so a zoom applied to the wrong one shows up.
TEST_P(EditorGeometry, VirtualSizeAndBarsFollowPaperClientAndZoom)
{
    const tGeometryCase& c = GetParam();
    auto* editor = MakeBaseEditor(c.client, c.paper);
    editor->SetZoom(c.zoom);
    Pump();
    // Read back after the zoom has taken effect rather than taken from the case, because a scroll
    // bar that appears can make the client area smaller than the size asked for.
    const wxSize client = editor->GetClientSize();
    const tDiagramSize virt = editor->GetVirtualSize();
    EXPECT_EQ(virt.cx, c.paperWidthFollowsClient ? client.x : c.paper.cx);
    EXPECT_EQ(virt.cy, c.paperHeightFollowsClient ? client.y : c.paper.cy);
    EXPECT_EQ(editor->GetScrollRangeOf(wxHORIZONTAL), c.hRange);
    EXPECT_EQ(editor->GetScrollRangeOf(wxVERTICAL), c.vRange);
    // With a bar the page is the visible client length; without one, range and page must both be
    // 0.
    EXPECT_EQ(editor->GetScrollPageOf(wxHORIZONTAL), c.hRange != 0 ? client.x : 0);
    EXPECT_EQ(editor->GetScrollPageOf(wxVERTICAL), c.vRange != 0 ? client.y : 0);
}

// The last two cases differ only in zoom. At 2.0 the 500 x 400 paper becomes 1000 x 800 and
// exceeds the 600 x 600 client both ways, so both bars appear; at 1.0 it fits and both ranges drop
// to 0. In the second case only the width has a paper size, so only the horizontal bar exists.
INSTANTIATE_TEST_SUITE_P(Cases, EditorGeometry,
                         testing::Values(tGeometryCase{{0, 0}, {640, 480}, 1.0, true, true, 0, 0},
                                         tGeometryCase{{1000, 0}, {640, 480}, 1.0, false, true, 1000, 0},
                                         tGeometryCase{{500, 400}, {600, 600}, 2.0, false, false, 1000, 800},
                                         tGeometryCase{{500, 400}, {600, 600}, 1.0, false, false, 0, 0}));

// The calls build on each other: each scroll starts where the one before it ended, so reordering
// them changes the expected positions.
TEST_F(EditorFixture, ScrollBarEventsMoveWithinTheRange)
{
    auto* editor = MakeBaseEditor({400, 300}, {1000, 300});
    const int page = editor->GetScrollPageOf(wxHORIZONTAL);
    // The largest position is the range less one page, as the page itself must still fit. With a
    // page of 400 that is 600.
    const int last = 1000 - page;
    const auto scroll = [&](wxEventType type, int position = 0)
    {
        // Handed straight to the handler, so no real scroll bar has to be operated. The position
        // matters for the thumb events; the line, page and end events use the default 0.
        wxScrollWinEvent event(type, position, wxHORIZONTAL);
        editor->OnHScroll(event);
        return editor->GetHScroll();
    };
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_LINEUP), 0);
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_LINEDOWN), 1);
    // Starts from the 1 left by the line step. The sum stays below the last position, so this
    // checks the plain page step; the later page down from the end checks the clamping.
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_PAGEDOWN), 1 + page);
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_THUMBTRACK, 250), 250);
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_BOTTOM), last);
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_PAGEDOWN), last);
    EXPECT_EQ(scroll(wxEVT_SCROLLWIN_TOP), 0);
    // Paper points follow the scroll position.
    scroll(wxEVT_SCROLLWIN_THUMBTRACK, 100);
    // At zoom 1 the scroll offset is simply added: 10 + 100 = 110. The vertical position is still
    // 0, so y stays 20.
    EXPECT_EQ(editor->ScreenToVirtual({10, 20}), (platform::PixelPoint{110, 20}));
    // Setting the position directly is clamped as well, not only the events.
    editor->SetHScroll(-5);
    EXPECT_EQ(editor->GetHScroll(), 0);
}

TEST_F(EditorFixture, ZoomKeepsBetweenAPositiveMinimumAndTheMaximum)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 300});
    for (const auto& [asked, expected] : std::vector<std::pair<double, double>>{
             {20, 10}, {-1, CDiagramEditor::kMinimumZoom}, {0, CDiagramEditor::kMinimumZoom}, {2.5, 2.5}})
    {
        editor->SetZoom(asked);
        EXPECT_DOUBLE_EQ(editor->GetZoom(), expected) << asked;
    }
    // A minimum of 0 would make every paper point a division by zero.
    editor->SetZoomMin(0);
    // A negative zoom after asking for a minimum of 0 is the hardest case: the result must still
    // be positive, since screen points are divided by it.
    editor->SetZoom(-5);
    EXPECT_GT(editor->GetZoom(), 0);
    EXPECT_NO_THROW(editor->ScreenToVirtual({10, 10}));
}

// The expected counts come from a grid step of 8. Vertical lines at 0, 8, ... 96 make 96 / 8 + 1 =
// 13, and horizontal ones at 0, 8, ... 48 make 48 / 8 + 1 = 7. A loop that skipped the line at
// zero would give 12 and 6.
TEST_F(EditorFixture, GridDrawsEveryLineFromZeroToTheLastColumnInclusive)
{
    auto* editor = MakeBaseEditor({400, 300}, {100, 50});
    LineCanvas canvas;
    editor->DrawGrid(canvas, {0, 0, 101, 51}, 1.0);
    int vertical = 0, horizontal = 0;
    double lastX = -1;
    for (const auto& [from, to] : canvas.lines)
    {
        // Equal x at both ends means a vertical line; any other line is counted as horizontal, so
        // a stray slanted one would also break the count.
        if (from.x == to.x)
        {
            ++vertical;
            lastX = from.x;
        }
        else
            ++horizontal;
    }
    EXPECT_EQ(vertical, 13);
    EXPECT_EQ(lastX, 96);
    EXPECT_EQ(horizontal, 7);
}

TEST_F(EditorFixture, WheelScrollsOnePixelPerNotchAndKeepsHalfNotches)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 2000});
    // The accumulator belongs to the class, not to one editor, so a part of a notch left by an
    // earlier test would shift the positions expected here.
    CDiagramEditor::ResetWheelAccumulator();
    // Away from both ends of the range, so that no step below is cut off by clamping.
    editor->SetVScroll(100);
    const auto wheel = [&](int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        // One notch is a rotation of 120, the same as the delta. A negative rotation scrolls down.
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        editor->OnMouseWheel(event);
    };
    for (int i = 0; i < 3; ++i)
        wheel(-120);
    EXPECT_EQ(editor->GetVScroll(), 103);
    // Half a notch is kept but moves nothing. The second half completes the notch: 103 goes to 102
    // and the accumulator returns to 0.
    wheel(60);
    EXPECT_EQ(editor->GetVScroll(), 103);
    wheel(60);
    EXPECT_EQ(editor->GetVScroll(), 102);
    EXPECT_EQ(CDiagramEditor::GetWheelAccumulator(), 0);
    // In zoom mode the wheel zooms, toward the user zooming in.
    editor->SetWheelMode(1);
    wheel(-120);
    EXPECT_DOUBLE_EQ(editor->GetZoom(), 1.01);
}

// The flag is set by hand first, as the diagram is empty, so the final check proves that saving
// clears it.
TEST_F(EditorFixture, SaveOfAnEmptyDiagramIsThePaperAloneAndUnmodified)
{
    auto* editor = MakeBaseEditor({400, 300}, {800, 600});
    editor->GetDiagramEntityContainer()->SetModified(true);
    std::vector<wxString> lines;
    editor->Save(lines);
    EXPECT_EQ(lines, std::vector<wxString>{"paper:800,600;"});
    EXPECT_FALSE(editor->GetDiagramEntityContainer()->IsModified());
}

// The reference is b, the selected object later in the container: a moves and b stays. Left takes
// a's x to 100 with its 40 x 20 size kept; Bottom puts its bottom at 100, so its top at 80; Size
// keeps the top left corner and takes b's 60 x 40. The unselected c must not move.
TEST_F(EditorFixture, AlignmentFollowsTheTopMostSelectedObject)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 300});
    CDiagramEntityContainer* objs = editor->GetDiagramEntityContainer();
    CDiagramEntity* a = AddBox(*objs, 10, 10, 50, 30);
    CDiagramEntity* b = AddBox(*objs, 100, 60, 160, 100);
    CDiagramEntity* c = AddBox(*objs, 200, 5, 220, 25);
    a->Select(true);
    b->Select(true);
    editor->AlignSelected(CDiagramEditor::eAlign::Left);
    EXPECT_EQ(a->GetRect(), (platform::PixelRect{100, 10, 140, 30}));
    EXPECT_EQ(b->GetRect(), (platform::PixelRect{100, 60, 160, 100}));
    EXPECT_EQ(c->GetRect(), (platform::PixelRect{200, 5, 220, 25}));
    editor->AlignSelected(CDiagramEditor::eAlign::Bottom);
    EXPECT_EQ(a->GetRect(), (platform::PixelRect{100, 80, 140, 100}));
    editor->AlignSelected(CDiagramEditor::eAlign::Size);
    EXPECT_EQ(a->GetRect(), (platform::PixelRect{100, 80, 160, 120}));
    // One selected object: nothing to align with.
    b->Select(false);
    editor->AlignSelected(CDiagramEditor::eAlign::Right);
    EXPECT_EQ(a->GetRect(), (platform::PixelRect{100, 80, 160, 120}));
    // Each alignment was one undo step.
    objs->Undo();
    // This is the rectangle before the Size step. Had the Right alignment with a single object
    // recorded a step, the undo would have left 100, 80, 160, 120. The object is fetched from the
    // container again, so the check does not rely on the old pointer outliving the undo.
    EXPECT_EQ(objs->GetAt(0)->GetRect(), (platform::PixelRect{100, 80, 140, 100}));
}

TEST_F(EditorFixture, ChangesArePostedToTheParent)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 300});
    AddBox(*editor->GetDiagramEntityContainer(), 10, 10, 50, 30)->Select(true);
    // Emptied after the setup, so that only the deletion's own messages are compared: exactly one,
    // however the object was added and selected.
    posted.clear();
    editor->DeleteAllSelected();
    Pump();
    EXPECT_EQ(posted, std::vector<int>{kMsgDiagramChanged});
    EXPECT_EQ(editor->GetDiagramEntityContainer()->GetSize(), 0);
}

// ---- Menus ----

struct tMenuState
{
    // 0 selects nothing, 1 the first box, 2 both boxes.
    int selected;
    bool pasteFilled;
    // Pairs of command and expected state. Commands that are not listed are not checked in that
    // case.
    std::vector<std::pair<int, bool>> enabled;
};

TEST_F(EditorFixture, BackgroundMenuEnablesBySelectionAndPasteBuffer)
{
    auto* editor = MakeBaseEditor({400, 300}, {400, 300});
    CDiagramEntityContainer* objs = editor->GetDiagramEntityContainer();
    CDiagramEntity* a = AddBox(*objs, 10, 10, 50, 30);
    CDiagramEntity* b = AddBox(*objs, 60, 10, 90, 30);
    // One menu object serves all the cases, so items enabled for one case must be switched off
    // again for the next.
    CDiagramMenu menu;
    // Cut and copy need a selection, paste needs a filled buffer whatever the selection, and group
    // and ungroup go from disabled to enabled between one and two selected objects.
    const std::vector<tMenuState> cases{
        {0, false, {{ID_DIAGRAM_CUT, false}, {ID_DIAGRAM_PASTE, false}, {ID_DIAGRAM_GROUP, false}}},
        {1,
         false,
         {{ID_DIAGRAM_CUT, true},
          {ID_DIAGRAM_COPY, true},
          {ID_DIAGRAM_PASTE, false},
          {ID_DIAGRAM_PASTE_POSITION, false},
          {ID_DIAGRAM_GROUP, false},
          {ID_DIAGRAM_UNGROUP, false}}},
        {2, false, {{ID_DIAGRAM_GROUP, true}, {ID_DIAGRAM_UNGROUP, true}}},
        {0, true, {{ID_DIAGRAM_PASTE, true}, {ID_DIAGRAM_PASTE_POSITION, true}, {ID_DIAGRAM_COPY, false}}}};
    for (const tMenuState& c : cases)
    {
        // The paste buffer outlives a case, so it is emptied before each one. Copying a directly
        // fills it without needing a selection.
        objs->ClearPaste();
        if (c.pasteFilled)
            objs->Copy(a);
        a->Select(c.selected >= 1);
        b->Select(c.selected >= 2);
        wxMenu* popup = menu.GetPopupMenu(*editor);
        for (const auto& [command, enabled] : c.enabled)
            EXPECT_EQ(popup->IsEnabled(MenuItemOfCommand(command)), enabled)
                << c.selected << " selected, command " << command;
    }
}

// The language is switched between two requests for the popup from the same menu object, so labels
// fixed when the menu was first made would fail the second check. English is set again at the end
// of that part, as the language is held by the application core and not by this editor.
TEST_F(EditorFixture, UmlMenuHasNoPasteToPositionAndIsTranslated)
{
    auto* editor = MakeUmlEditor({400, 300}, {400, 300});
    CUMLMenu menu;
    AppCore().m_Language.SetInterfaceLanguage(1036);
    wxMenu* popup = menu.GetPopupMenu(*editor);
    EXPECT_EQ(popup->FindItem(MenuItemOfCommand(ID_DIAGRAM_PASTE_POSITION)), nullptr);
    EXPECT_EQ(popup->GetLabelText(MenuItemOfCommand(ID_DIAGRAM_CUT)), "Couper");
    EXPECT_EQ(popup->GetLabelText(MenuItemOfCommand(ID_DIAGRAM_UNGROUP)), "Dissocier");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    popup = menu.GetPopupMenu(*editor);
    EXPECT_EQ(popup->GetLabelText(MenuItemOfCommand(ID_DIAGRAM_CUT)), "Cut");
    EXPECT_FALSE(popup->IsEnabled(MenuItemOfCommand(ID_DIAGRAM_PASTE)));

    // Lines and terminals open the z-order menu, other nodes the full one.
    CUMLLineSegment line;
    CUMLEntityEvent event;
    EXPECT_EQ(ObjectMenuId(line), kMenuObjectOrder);
    EXPECT_EQ(ObjectMenuId(event), kMenuObject);
    const std::unique_ptr<wxMenu> order = CreateObjectMenu(kMenuObjectOrder);
    EXPECT_EQ(order->FindItem(CMD_PROPERTIES), nullptr);
    EXPECT_EQ(order->GetLabelText(CMD_FRONT), "To front");
}

// ---- Object commands ----

TEST_F(EditorFixture, UmlEditorStartsWithItsOwnSettingsAndAnUndoableContainer)
{
    auto* editor = MakeUmlEditor({400, 300}, {400, 300});
    EXPECT_EQ(editor->GetBackgroundColor(), 0xE6FAFAu);
    EXPECT_TRUE(editor->GetSnapToGrid());
    EXPECT_FALSE(editor->IsGridVisible());
    EXPECT_EQ(editor->GetRestraints(), 2);
    EXPECT_EQ(editor->GetMarginColor(), 0x808080u);
    ASSERT_NE(editor->GetUMLContainer(), nullptr);
    EXPECT_EQ(editor->GetUMLContainer()->GetUndoDepth(), 10);
}

// Deleting the node alone leaves 2 of the 8 objects, so the objects attached to it must go too. A
// single undo has to restore all of them, which means that the removal of node and lines is one
// step.
TEST_F(EditorFixture, RemovingANodeThroughTheEditorTakesItsLinesAndUndoBringsThemBack)
{
    auto* editor = MakeUmlEditor({700, 500}, {800, 600});
    CUMLEntityContainer* objs = editor->GetUMLContainer();
    objs->LoadDiagramText(kDefaultFlow);
    ASSERT_EQ(objs->GetSize(), 8);
    objs->FindObjectByName("10")->Select(true);
    editor->DeleteAllSelected();
    EXPECT_EQ(objs->GetSize(), 2);
    editor->Undo();
    ASSERT_EQ(objs->GetSize(), 8);
    auto* line = dynamic_cast<CUMLLineSegment*>(objs->FindObjectByName("87"));
    ASSERT_NE(line, nullptr);
    // Not only the line is back but also its link: the end node must be the very object now found
    // under that name, not a leftover of the deleted one.
    EXPECT_EQ(objs->GetEndNode(line), objs->FindObjectByName("10"));
}

} // namespace

namespace
{
// Mostly produces pictures for the eye; what is asserted is that the text loads and that the
// horizontal range follows the zoom.
TEST_F(EditorFixture, DefaultFlowScreenshot)
{
    auto* editor = MakeUmlEditor({820, 460}, {1600, 900});
    CUMLEntityContainer* objs = editor->GetUMLContainer();
    ASSERT_EQ(objs->LoadDiagramText(kDefaultFlow), 0);
    editor->ShowMargin(true);
    objs->FindObjectByName("10")->Select(true);
    editor->Refresh();
    Pump(200);
    SaveScreenshot(editor, "default-flow");
    // Zoomed in, the same drawing is larger and the bars follow.
    editor->SetZoom(1.5);
    Pump(200);
    // The paper width times the zoom: 1600 x 1.5 = 2400.
    EXPECT_EQ(editor->GetScrollRangeOf(wxHORIZONTAL), 2400);
    SaveScreenshot(editor, "default-flow-zoom");
}
} // namespace

namespace
{
// Starts each test with two unselected boxes: index 0 is the bottom one at 10, 10 and index 1 the
// top one at 100, 100. The tests below use these positions and sizes as fixed numbers.
struct KeyEditor : EditorFixture
{
    CDiagramEditor* editor = nullptr;
    CDiagramEntityContainer* objs = nullptr;

    void SetUp() override
    {
        // Must come first, since the editor is made with what the base fixture sets up.
        EditorFixture::SetUp();
        editor = MakeBaseEditor({400, 300}, {400, 300});
        objs = editor->GetDiagramEntityContainer();
        AddBox(*objs, 10, 10, 50, 30);
        AddBox(*objs, 100, 100, 140, 130);
    }
    // Calls the key handler directly, so the result does not depend on the window having the
    // focus.
    void Key(int code, bool shift = false, bool ctrl = false)
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.m_shiftDown = shift;
        event.m_controlDown = ctrl;
        editor->OnKeyDown(event);
    }
};

TEST_F(KeyEditor, KeysEditTheSelectionOneUndoStepEach)
{
    objs->GetAt(0)->Select(true);
    Key(WXK_INSERT);
    ASSERT_EQ(objs->GetSize(), 3);
    EXPECT_FALSE(objs->GetAt(0)->IsSelected());
    EXPECT_TRUE(objs->GetAt(2)->IsSelected());
    // The duplicate is shifted by 10 in both directions, put on top, and selected in place of the
    // original, so the following keys act on the copy.
    EXPECT_EQ(objs->GetAt(2)->GetRect(), (platform::PixelRect{20, 20, 60, 40}));
    // The duplicate goes to the bottom, the original over it.
    Key(WXK_PAGEDOWN, false, true);
    EXPECT_EQ(objs->GetAt(0)->GetRect(), (platform::PixelRect{20, 20, 60, 40}));
    Key(WXK_PAGEUP);
    EXPECT_EQ(objs->GetAt(1)->GetRect(), (platform::PixelRect{20, 20, 60, 40}));
    Key(WXK_DELETE);
    EXPECT_EQ(objs->GetSize(), 2);
    Key('Z', false, true);
    EXPECT_EQ(objs->GetSize(), 3);
    Key('Y', false, true);
    EXPECT_EQ(objs->GetSize(), 2);
    // The first undo brings the deleted copy back, giving 3 objects. The second returns to the
    // state before the duplicate, giving 2, so the two z-order moves in between have taken no undo
    // step.
    Key('Z', false, true);
    Key('Z', false, true);
    EXPECT_EQ(objs->GetSize(), 2);
    Key('A', false, true);
    EXPECT_EQ(editor->GetSelectCount(), 2);
}

// Each dragged edge stops where the object would pass its smallest or largest size.
TEST_F(KeyEditor, ResizingHoldsTheObjectWithinItsLimits)
{
    CDiagramEntity* box = objs->GetAt(1);
    box->Select(true);
    box->SetMinimumSize({20, 10});
    box->SetMaximumSize({60, 50});
    struct Case
    {
        int handle;
        int x, y;
        platform::PixelRect rect;
    } cases[] = {
        {DEHT_BOTTOMRIGHT, 300, 300, {100, 100, 160, 150}}, {DEHT_TOPLEFT, 150, 145, {140, 140, 160, 150}},
        {DEHT_TOPLEFT, 0, 0, {100, 100, 160, 150}},         {DEHT_BOTTOMRIGHT, 0, 0, {100, 100, 120, 110}},
        {DEHT_RIGHTMIDDLE, 130, 0, {100, 100, 130, 110}},
    };
    for (const Case& c : cases)
    {
        // Enters the resizing mode directly, so no press on a handle is needed before the move.
        editor->SetInteractMode(MODE_RESIZING, c.handle);
        wxMouseEvent move(wxEVT_MOTION);
        move.m_x = c.x;
        move.m_y = c.y;
        // The button has to be down for the move to count as a drag.
        move.m_leftDown = true;
        editor->OnMouseMove(move);
        EXPECT_EQ(box->GetRect(), c.rect) << c.handle << " to " << c.x << "," << c.y;
    }
}

TEST_F(KeyEditor, EscapeCancelsAnInsertionAndNoKeyActsWithoutTheInterface)
{
    editor->StartDrawingObject(std::make_unique<CDiagramEntity>());
    ASSERT_EQ(editor->GetInteractMode(), MODE_DRAWING);
    Key(WXK_ESCAPE);
    EXPECT_EQ(editor->GetInteractMode(), MODE_NONE);
    // Escape ends the insertion completely, unlike the right press below, which leaves the drawing
    // object in place.
    EXPECT_FALSE(editor->IsDrawing());

    // A right press cancels an armed insertion too, keeping its template.
    editor->StartDrawingObject(std::make_unique<CDiagramEntity>());
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.m_x = 300;
    press.m_y = 250;
    editor->OnRButtonDown(press);
    EXPECT_EQ(editor->GetInteractMode(), MODE_NONE);
    EXPECT_NE(editor->GetDrawingObject(), nullptr);

    Key(WXK_NUMPAD_ADD);
    EXPECT_DOUBLE_EQ(editor->GetZoom(), 1.01);
    objs->GetAt(1)->Select(true);
    // Every key group but deletion stays on, so the box surviving shows that this one bit blocks
    // the key.
    editor->SetKeyboardInterface(KEY_ALL & ~KEY_DELETE);
    Key(WXK_DELETE);
    EXPECT_EQ(objs->GetSize(), 2);
    // With no group enabled neither the move nor the zoom key may act: the box stays at 100, 100
    // and the zoom at the 1.01 set earlier.
    editor->SetKeyboardInterface(0);
    Key(WXK_RIGHT);
    Key(WXK_NUMPAD_SUBTRACT);
    EXPECT_EQ(objs->GetAt(1)->GetRect(), (platform::PixelRect{100, 100, 140, 130}));
    EXPECT_DOUBLE_EQ(editor->GetZoom(), 1.01);
}

TEST_F(KeyEditor, ArrowsMoveBySnapStepInsideTheRestraint)
{
    objs->GetAt(1)->Select(true);
    editor->SetSnapToGrid(true);
    Key(WXK_RIGHT);
    // Both coordinates land on multiples of 8, so y goes from 100 to 104 although the key moves
    // sideways only. The size of 40 x 30 is kept.
    EXPECT_EQ(objs->GetAt(1)->GetRect(), (platform::PixelRect{112, 104, 152, 134}));
    editor->SetSnapToGrid(false);
    editor->SetRestraints(1);
    // More presses than the 166 units between the bottom at 134 and the paper's edge at 300, so
    // the restraint has to stop the box.
    for (int i = 0; i < 300; ++i)
        Key(WXK_DOWN);
    EXPECT_EQ(objs->GetAt(1)->GetRect().bottom, 300);
}

TEST_F(KeyEditor, ObjectCommandsGoToTheBottomMostSelectedObject)
{
    objs->GetAt(0)->Select(true);
    objs->GetAt(1)->Select(true);
    // Cleared so that the checks below show which command sets it: copying must not, duplicating
    // must.
    objs->SetModified(false);
    editor->OnObjectCommand(CMD_COPY);
    EXPECT_FALSE(objs->IsModified());
    // Two objects are selected but one is copied. The duplicate's position, 10 off the first box,
    // shows that the bottom one was taken.
    EXPECT_EQ(objs->ObjectsInPaste(), 1);
    editor->OnObjectCommand(CMD_DUPLICATE);
    ASSERT_EQ(objs->GetSize(), 3);
    EXPECT_EQ(objs->GetAt(2)->GetRect(), (platform::PixelRect{20, 20, 60, 40}));
    EXPECT_TRUE(objs->IsModified());
    int attached = 0;
    editor->SetPropertyDialogAttacher([&](CDiagramEntity&) { ++attached; });
    editor->OnObjectCommand(CMD_PROPERTIES);
    // Compared with the count read afterwards instead of a fixed number, because duplicating may
    // have changed the selection.
    EXPECT_EQ(attached, editor->GetSelectCount());
}
} // namespace

namespace
{
// A picture of labels, line styles and hops together. It checks that the diagram loads and the
// link is found, but compares no pixels.
TEST_F(EditorFixture, LinesScreenshot)
{
    auto* editor = MakeUmlEditor({820, 460}, {1600, 900});
    CUMLEntityContainer* objs = editor->GetUMLContainer();
    ASSERT_EQ(objs->LoadDiagramText(kDefaultFlow), 0);
    auto* line = dynamic_cast<CUMLLineSegment*>(objs->FindObjectByName("198"));
    ASSERT_NE(line, nullptr);
    line->SetTitle("then");
    line->m_startLabel = "1";
    line->m_endLabel = "n";
    line->m_secondaryEndLabel = "each";
    line->AddLineStyle(STYLE_FILLED_ARROWHEAD);
    auto* first = dynamic_cast<CUMLLineSegment*>(objs->FindObjectByName("196"));
    first->m_startLabel = "out";
    // A free line over the first link, and one under the second, for the hops.
    auto crossing = std::make_unique<CUMLLineSegment>();
    crossing->SetRect(160, 64, 160, 200);
    crossing->AddLineStyle(STYLE_DASHED);
    objs->Add(std::move(crossing));
    auto under = std::make_unique<CUMLLineSegment>();
    under->SetRect(200, 300, 420, 300);
    under->SetLineStyle(STYLE_FILLED_DIAMOND);
    objs->Add(std::move(under));
    auto cross2 = std::make_unique<CUMLLineSegment>();
    // Crosses the line just added at 380, 300. Being added later, this one draws the hop, so
    // swapping the two additions would change the picture.
    cross2->SetRect(380, 280, 380, 420);
    cross2->SetLineStyle(STYLE_CIRCLECROSS);
    objs->Add(std::move(cross2));
    editor->Refresh();
    Pump(200);
    SaveScreenshot(editor, "lines");
}
} // namespace
