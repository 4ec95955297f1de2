/*
 * Drives a picture control with made-up mouse, key and menu events and checks what its modes do to
 * zones, selection, arena angle, tip and cursor. Events go straight into the picture's event
 * handler; recording tools, registered under a shape, note what the picture passes on, and
 * messages for the parent are gathered in a list. The current draw shape, a setting outside the
 * fixture, decides which tool is called, so the fixture puts it back to select when it starts and
 * when it ends. Posted messages arrive only when the pending events run, so tests flush them
 * before reading the list.
 */
#include "PictTestUtil.h"

#include "Screenshot.h"
#include "video/EngineMessages.h"

#include "controls/MyToolTipCtrl.h"
#include "controls/html/HtmlResources.h"
#include "experiment/Experiment.h"
#include "platform/ui/MenuIds.h"
#include "video/VideoEngine.h"
#include "video/ui/PictCursors.h"
#include "zones/AdjustArena.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include <algorithm>
#include <chrono>

namespace
{

// A tool that records what the picture hands it.
class CRecordingTool : public CDrawTool
{
public:
    // One entry per handler call, in order of arrival, so a test can compare the letters alone or
    // look up the exact point of one call.
    struct Call
    {
        char what; // d down, u up, m move, c double click
        CPoint point;
        unsigned flags;
    };

    // Registering here and unregistering in the destructor ties the registration to the object's
    // life, so a tool local to one test leaves no dangling pointer behind.
    explicit CRecordingTool(int shape) : CDrawTool(shape) { RegisterDrawTool(this); }
    ~CRecordingTool() override { UnregisterDrawTool(this); }

    void OnLButtonDown(CToolPicture&, unsigned flags, CPoint p) override { calls.push_back({'d', p, flags}); }
    void OnLButtonDblClk(CToolPicture&, unsigned flags, CPoint p) override
    {
        calls.push_back({'c', p, flags});
    }
    void OnLButtonUp(CToolPicture&, unsigned flags, CPoint p) override { calls.push_back({'u', p, flags}); }
    void OnMouseMove(CToolPicture&, unsigned flags, CPoint p) override { calls.push_back({'m', p, flags}); }
    void OnCancel() override
    {
        ++cancels;
        // What the zones held when the tool was told to let go.
        zonesAtCancel = layer ? layer->GetZoneCount() : -1;
    }

    // Joins the letters in call order: press, two moves, release and double click give "dmmuc".
    std::string Trace() const
    {
        std::string s;
        for (const Call& c : calls)
            s += c.what;
        return s;
    }

    std::vector<Call> calls;
    int cancels = 0;
    // -1 means never cancelled, or cancelled without a layer; an empty layer would give 0.
    int zonesAtCancel = -1;
    // Borrowed, not owned. The fixture sets it for the select tool only.
    const CLstZones* layer = nullptr;
};

// Image, client area and zone layer share one size, so the tests can use the same numbers for
// mouse points and zone positions.
struct PictEdit : PictFixture
{
    PictEdit() : PictFixture({400, 300}, false)
    {
        SetCurrentDrawShape(kShapeSelect);
        const cv::Mat image = Frame(400, 300);
        picture->SetImage(&image, 0, true);
        picture->m_pZones = &zones;
        zones.m_Width = 400;
        zones.m_Height = 300;
        // Lets the select tool count the zones at the moment it is cancelled, which shows whether
        // a deletion had already begun.
        select.layer = &zones;
    }
    ~PictEdit() override { SetCurrentDrawShape(kShapeSelect); }

    // The layer takes ownership; the returned pointer is borrowed and dies with the zone. The name
    // follows from the id, so id 1 gives "Z1", which the duplication test relies on.
    CDrawRect* AddRect(const CRect& r, int id)
    {
        auto zone = std::make_unique<CDrawRect>(r);
        zone->SetId(id);
        zone->SetName(wxString::Format("Z%d", id));
        return zones.AddZone(std::move(zone));
    }

    // ProcessEvent runs the handlers before it returns, so direct effects can be checked right
    // after the call. The flag left is the button state during the event: true on a move makes it
    // a drag, and a release leaves it false.
    void Mouse(wxEventType type, wxPoint p, bool left = false, bool shift = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.m_leftDown = left;
        event.m_shiftDown = shift;
        event.SetEventObject(picture);
        picture->GetEventHandler()->ProcessEvent(event);
    }

    // Picks the kMsgZoneAdded messages as (wParam, lParam) pairs in order of arrival. The whole
    // list is then emptied, other messages included, so the next call reports only what came
    // since.
    std::vector<std::pair<std::intptr_t, std::intptr_t>> ParentMessages()
    {
        std::vector<std::pair<std::intptr_t, std::intptr_t>> out;
        for (const auto& m : notified)
            if (m.message == kMsgZoneAdded)
                out.emplace_back(m.wParam, m.lParam);
        notified.clear();
        return out;
    }

    // A bare event handler stands in for the parent window. Call this before the action under
    // test, or its messages are not recorded.
    void ListenToParent()
    {
        picture->SetNotifyWindow(&parent);
        parent.Bind(platform::EVT_APP_MESSAGE,
                    [this](wxThreadEvent& event) { notified.push_back(platform::GetAppMessage(event)); });
    }

    CLstZones zones;
    // Declared after zones, so this tool, which points to the layer, is destroyed before it.
    CRecordingTool select{kShapeSelect};
    CRecordingTool rect{kShapeRectangle};
    wxEvtHandler parent;
    std::vector<platform::AppMessage> notified;
};

// Six events leave five records, because the second move to (55, 61) is swallowed before it
// reaches the tool.
TEST_F(PictEdit, MouseMessagesReachTheToolOfTheCurrentShape)
{
    ListenToParent();
    picture->SetMode(kPictZones, nullptr, false);
    SetCurrentDrawShape(kShapeRectangle);
    Mouse(wxEVT_LEFT_DOWN, {50, 60}, true);
    Mouse(wxEVT_MOTION, {55, 61}, true);
    Mouse(wxEVT_MOTION, {55, 61}, true); // the same point again: nothing
    // Outside on both axes: 900 becomes 399 and -4 becomes 0. It is the third record, index 2, as
    // the repeated move left none.
    Mouse(wxEVT_MOTION, {900, -4}, true);
    Mouse(wxEVT_LEFT_UP, {60, 70});
    Mouse(wxEVT_LEFT_DCLICK, {60, 70});
    EXPECT_EQ(rect.Trace(), "dmmuc");
    EXPECT_EQ(select.Trace(), "");
    // Moves reach the tool clamped to the client area.
    EXPECT_EQ(rect.calls[2].point, (CPoint{399, 0}));
    // Without this flush, posted messages would still be waiting and the list would come up short.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(ParentMessages(),
              (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{1, 0}, {1, 0}, {2, 0}}));

    // Arena adjustment always starts with the select tool.
    rect.calls.clear();
    picture->SetMode(kPictArenaOther, nullptr, false);
    // The rectangle is chosen on purpose after the mode change: the press itself has to switch
    // back to select before it is handed on, so the select tool gets the "d" and the rectangle
    // tool nothing.
    SetCurrentDrawShape(kShapeRectangle);
    Mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
    EXPECT_EQ(select.Trace(), "d");
    EXPECT_EQ(rect.Trace(), "");

    // A plain picture hands the tools nothing.
    select.calls.clear();
    picture->SetMode(kPictDisplay, nullptr, false);
    Mouse(wxEVT_LEFT_DOWN, {10, 10}, true);
    Mouse(wxEVT_LEFT_UP, {10, 10});
    EXPECT_EQ(select.Trace(), "");
}

// A press within five pixels of the border, inside or outside, picks the select tool; anywhere
// else it picks the rectangle tool. For the left edge at 100 the band runs from 95 to 105, so 94
// and 106 fall outside it. At the corner (200, 150), the point (205, 155) is still in and (206,
// 155) is out.
TEST_F(PictEdit, TheRectangleModeChoosesTheToolByTheBorderBand)
{
    picture->SetMode(kPictDrawRect, nullptr, false);
    picture->GetDrawnObj()->m_Position = CRect{100, 100, 200, 150};
    struct Case
    {
        wxPoint point;
        int shape;
    };
    // The fitted 400 x 300 image maps client pixels to image pixels one to one.
    const Case cases[] = {{{94, 120}, kShapeRectangle},  {{95, 120}, kShapeSelect},
                          {{105, 120}, kShapeSelect},    {{106, 120}, kShapeRectangle},
                          {{150, 125}, kShapeRectangle}, {{150, 146}, kShapeSelect},
                          {{205, 155}, kShapeSelect},    {{206, 155}, kShapeRectangle}};
    for (const Case& c : cases)
    {
        // The shape is read while the button is down, since the press makes the choice. The
        // recording tools change nothing, so the rectangle stays as set through all the cases.
        Mouse(wxEVT_LEFT_DOWN, c.point, true);
        EXPECT_EQ(GetCurrentDrawShape(), c.shape) << c.point.x << "," << c.point.y;
        Mouse(wxEVT_LEFT_UP, c.point);
    }
}

TEST_F(PictEdit, ARectangleUnderFivePixelsBothWaysIsDropped)
{
    picture->SetMode(kPictDrawRect, nullptr, false);
    // Five pixels in one direction are enough: 5 x 1 and 1 x 5 stay, 3 x 3 goes, and so does the
    // same square with its corners swapped.
    for (const auto& [drawn, kept] :
         {std::pair{CRect{10, 10, 13, 13}, false}, std::pair{CRect{10, 10, 15, 11}, true},
          std::pair{CRect{10, 10, 11, 15}, true}, std::pair{CRect{13, 13, 10, 10}, false}})
    {
        picture->GetDrawnObj()->m_Position = drawn;
        // The point lies far from the border of these rectangles, so the press picks the rectangle
        // tool, which here only records. The release then judges the size exactly as it was set.
        Mouse(wxEVT_LEFT_DOWN, {300, 250}, true);
        Mouse(wxEVT_LEFT_UP, {300, 250});
        CRect out;
        EXPECT_EQ(picture->GetDrawnRect(&out), kept) << drawn.right;
    }
}

// Arrow keys move the selection by one pixel; with Shift they shift a rectangle's right or bottom
// edge instead. The result tells whether the key is one the picture handles, not whether anything
// changed, so a refused resize still returns true.
TEST_F(PictEdit, KeysMoveOrResizeEachKindAsItCan)
{
    ListenToParent();
    picture->SetMode(kPictZones, nullptr, false);
    // 399 is the last column of the 400 pixel wide image, so this zone has no room to grow to the
    // right. The next one is a single pixel wide, from 10 to 11, and cannot shrink.
    CDrawRect* atEdge = AddRect({300, 10, 399, 50}, 1);
    CDrawRect* small = AddRect({10, 10, 11, 40}, 2);
    auto poly = std::make_unique<CDrawPoly>(CRect{});
    poly->AddVertex({20, 20}, nullptr);
    poly->AddVertex({40, 20}, nullptr);
    poly->AddVertex({30, 35}, nullptr);
    CDrawPoly* polygon = zones.AddZone(std::move(poly));
    auto combined = std::make_unique<CDrawBoolean>(CRect{});
    CDrawBoolean* both = zones.AddZone(std::move(combined));
    both->SetMembers({1, 2}, CDrawBoolean::kUnion);
    const auto position = [](const CDrawObj* zone)
    {
        CRect r;
        zone->GetPosition(r);
        return r;
    };

    // Shift+Right at the last column: nothing; Right alone moves past the image.
    picture->Select(atEdge, false);
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_RIGHT, true));
    EXPECT_EQ(position(atEdge), (CRect{300, 10, 399, 50}));
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_RIGHT, false));
    EXPECT_EQ(position(atEdge), (CRect{301, 10, 400, 50}));

    // Never thinner than a pixel.
    picture->Select(small, false);
    // The right edge would go from 11 to 10 and leave no width, so nothing happens. The height has
    // room: Shift+Up takes the bottom from 40 to 39.
    picture->MoveSelectionByKey(WXK_LEFT, true);
    EXPECT_EQ(position(small), (CRect{10, 10, 11, 40}));
    picture->MoveSelectionByKey(WXK_UP, true);
    EXPECT_EQ(position(small), (CRect{10, 10, 11, 39}));

    // A polygon and a rectangle with Shift: the polygon moves, the rectangle grows; the combined
    // zone is left alone.
    picture->Select(polygon, false);
    picture->Select(small, true);
    picture->Select(both, true);
    // A copy taken before the key press, to compare the moved vertices with.
    const std::vector<CPoint> before = polygon->GetVertices();
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_DOWN, true));
    EXPECT_EQ(position(small), (CRect{10, 10, 11, 40}));
    // Stops the test here if the counts differ, as the loop below indexes both lists.
    ASSERT_EQ(polygon->GetVertices().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(polygon->GetVertices()[i], (CPoint{before[i].x, before[i].y + 1}));

    EXPECT_FALSE(picture->MoveSelectionByKey(WXK_HOME, false));
    wxTheApp->ProcessPendingEvents();
    const auto messages = ParentMessages();
    // Five arrow presses came before, and two of them left their zone as it was. The last message
    // carries lParam 1, where the mouse test saw 0.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages.back(), (std::pair<std::intptr_t, std::intptr_t>{1, 1}));

    // In the display of movable zones the keys change nothing.
    picture->SetMode(kPictMovableDisplay, nullptr, false);
    picture->Select(small, false);
    picture->MoveSelectionByKey(WXK_RIGHT, false);
    EXPECT_EQ(position(small), (CRect{10, 10, 11, 40}));
}

// With nothing selected the arrows scroll instead: by 1 alone and by 100 with Shift. The second
// Shift+Up starts at 0 and stays there, yet the key still counts as handled.
TEST_F(PictEdit, AnEmptySelectionScrollsWithTheArrows)
{
    const cv::Mat big = Frame(1600, 1200);
    // An image larger than the client area, shown at a higher zoom step, leaves room to scroll
    // both ways.
    picture->SetImage(&big, 0, true);
    picture->SetZoomStep(4);
    picture->SetMode(kPictZones, nullptr, false);
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_RIGHT, false));
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 1);
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_DOWN, true));
    EXPECT_EQ(picture->GetScrollPosition(wxVERTICAL), 100);
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_UP, true));
    EXPECT_TRUE(picture->MoveSelectionByKey(WXK_UP, true));
    EXPECT_EQ(picture->GetScrollPosition(wxVERTICAL), 0);
}

// The tool is cancelled while both zones still exist, which is why it counted 2. Cancelled later,
// a tool that held on to a zone could be left with a pointer to a deleted one.
TEST_F(PictEdit, DeleteCancelsTheToolFirstAndKeepsTheRuler)
{
    ListenToParent();
    picture->SetMode(kPictZones, nullptr, false);
    CDrawRect* zone = AddRect({10, 10, 50, 50}, 1);
    CDrawRect* ruler = AddRect({0, 100, 100, 100}, 2);
    // The flag alone protects this zone: it is selected like the other, but stays in the layer and
    // in the selection.
    ruler->SetRuler(true);
    picture->Select(zone, false);
    picture->Select(ruler, true);
    picture->DeleteSelection();
    EXPECT_EQ(select.cancels, 1);
    EXPECT_EQ(select.zonesAtCancel, 2);
    ASSERT_EQ(zones.GetZoneCount(), 1);
    // The pointer zone is dead from here on; only ruler may still be used.
    EXPECT_EQ(zones.GetZone(0), ruler);
    EXPECT_EQ(picture->GetSelection(), std::vector<CDrawObj*>{ruler});
    EXPECT_TRUE(zones.m_bModified);
    // Sent, not posted: the parent knows before the call returns.
    EXPECT_EQ(ParentMessages(), (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{2, 0}}));

    // The menu's command does the same.
    CDrawRect* other = AddRect({60, 60, 90, 90}, 3);
    picture->Select(other, false);
    wxCommandEvent command(wxEVT_MENU, platform::ToMenuId(CMyPict::kIdDelete));
    picture->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(zones.GetZoneCount(), 1);
}

// Three zones are selected and two are copied, as the arena is skipped: 3 + 2 = 5. The copies are
// appended, so they sit at indexes 3 and 4, moved by 10 both ways: (10, 10, 50, 50) becomes (20,
// 20, 60, 60).
TEST_F(PictEdit, DuplicateCopiesEachZoneWithItsNameAndSelectsTheLast)
{
    ListenToParent();
    picture->SetMode(kPictZones, nullptr, false);
    CDrawRect* a = AddRect({10, 10, 50, 50}, 1);
    CDrawRect* b = AddRect({100, 10, 150, 50}, 2);
    CDrawRect* arena = AddRect({0, 0, 399, 299}, 3);
    // Selected between the two plain zones, so skipping it must not stop the copying of the one
    // after it.
    arena->SetArena(true);
    picture->Select(a, false);
    picture->Select(arena, true);
    picture->Select(b, true);
    picture->DuplicateSelection(10);
    ASSERT_EQ(zones.GetZoneCount(), 5);
    const CDrawObj* copyA = zones.GetZone(3);
    const CDrawObj* copyB = zones.GetZone(4);
    EXPECT_EQ(copyA->m_Name, "Z1 - copy");
    EXPECT_EQ(copyB->m_Name, "Z2 - copy");
    EXPECT_EQ(copyA->m_Position, (CRect{20, 20, 60, 60}));
    // The ids in use go up to 3, so a copy must get a higher one and must not share it with the
    // other copy.
    EXPECT_GT(copyB->GetId(), 3);
    EXPECT_NE(copyA->GetId(), copyB->GetId());
    // The cast only matches the element type of the selection; nothing is changed through it.
    EXPECT_EQ(picture->GetSelection(), std::vector<CDrawObj*>{const_cast<CDrawObj*>(copyB)});
    wxTheApp->ProcessPendingEvents();
    // One message covers both copies.
    EXPECT_EQ(ParentMessages(), (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{0, 0}}));
}

TEST_F(PictEdit, TheZoneListsSelectedRowsBecomeTheSelection)
{
    CDrawRect* zoneA = AddRect({10, 10, 20, 20}, 1);
    CDrawRect* zoneB = AddRect({30, 10, 40, 20}, 2);
    CDrawRect* zoneC = AddRect({50, 10, 60, 20}, 3);
    // Made with new and never deleted here: the frame is its parent window and destroys it.
    auto* list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(200, 100), wxLC_REPORT);
    list->InsertColumn(0, "zone");
    for (CDrawRect* zone : {zoneA, zoneB, zoneC})
    {
        const long item = list->InsertItem(list->GetItemCount(), zone->m_Name);
        // The row carries the zone's address, and SelectListItems finds the zones through it. The
        // list does not own them.
        list->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(zone));
    }
    // The last row is selected before the first, yet the expected selection is in row order.
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The highlight and the old selection are set to a zone whose row is not selected, so the
    // checks below show that both are replaced and not merely added to.
    picture->m_pHighlightObj = zoneB;
    picture->Select(zoneB, false);
    picture->SelectListItems(*list);
    EXPECT_EQ(picture->GetSelection(), (std::vector<CDrawObj*>{zoneA, zoneC}));
    EXPECT_EQ(picture->m_pHighlightObj, nullptr);
}

TEST_F(PictEdit, CancellingAPolygonTellsTheParent)
{
    ListenToParent();
    // Registered for this test only; the fixture has no tool for the polygon shape.
    CRecordingTool polygon(kShapePolygon);
    picture->SetMode(kPictZones, nullptr, false);
    SetCurrentDrawShape(kShapePolygon);
    picture->CancelCurrentTool();
    EXPECT_EQ(polygon.cancels, 1);
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
    // The current shape is select by now, so this second cancel must add no message: a single {3,
    // 0} is expected for both calls.
    picture->CancelCurrentTool();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(ParentMessages(), (std::vector<std::pair<std::intptr_t, std::intptr_t>>{{3, 0}}));
}

// The arena turned by dragging in the main picture of the current test.
struct PictRotate : PictEdit
{
    // Overrides nothing, so the interface's own default bodies run; the rotation tests do not look
    // at its callbacks.
    class CCompanion : public IPictCompanion
    {
    };

    // The press comes last, as it needs the arena, its adjuster, the mode and the selection in
    // place. It lands at angle zero, the point from which the drags are measured.
    PictRotate()
    {
        experiment.m_CurrentTest.m_Id = 1;
        host.m_pExperiment = &experiment;
        picture->m_nOwnerKind = 0;
        arena = AddRect({100, 50, 300, 250}, 1);
        arena->SetArena(true);
        adjust.SetZoneLayer(&zones);
        // Takes the same rectangle as the arena. A test that replaces the arena has to call it
        // again.
        adjust.ComputeAdjustScale({100, 50, 300, 250});
        picture->m_pAdjustArena = &adjust;
        picture->SetMode(kPictArenaAdjust, &companion, false);
        picture->Select(arena, false);
        // The press sets the centre of the turn: the arena's centre, (200, 150).
        Mouse(wxEVT_LEFT_DOWN, {300, 150}, true);
    }

    // The point at this angle from the centre, on a circle of radius 100.
    static wxPoint At(double degrees)
    {
        // Screen y grows downwards, so positive angles go clockwise. At(0) is (300, 150), the
        // point of the press.
        const double t = degrees * 3.14159265358979 / 180;
        // Rounding to whole pixels makes angles approximate: at radius 100 one pixel is about 0.57
        // degree.
        return {static_cast<int>(std::lround(200 + 100 * std::cos(t))),
                static_cast<int>(std::lround(150 + 100 * std::sin(t)))};
    }

    CExperiment experiment;
    CAdjustArena adjust;
    CCompanion companion;
    CDrawRect* arena = nullptr;
};

TEST_F(PictRotate, SmallStepsAddUpAndTheAngleStopsAtFortyFive)
{
    ASSERT_TRUE(picture->IsArenaAdjustMode());
    // Steps of 0.6 degree: the first changes nothing, the second turns by one.
    picture->RotateArenaByDrag(At(0.6));
    EXPECT_EQ(adjust.GetAngle(), 0);
    // Rounded, this point is (300, 152), about 1.15 degrees from the start. One whole degree goes
    // to the arena and about 0.15 is kept for the next move, hence the wide tolerance around 0.2.
    // Without the kept rest, slow drags would never turn the arena.
    picture->RotateArenaByDrag(At(1.2));
    EXPECT_EQ(adjust.GetAngle(), 1);
    EXPECT_NEAR(picture->m_dRotateRest, 0.2, 0.1);

    // Set directly to start next to the limit. The drag adds about five degrees, and 44 + 5 is cut
    // to 45; further dragging leaves it there. The negative side is checked in the same way from
    // -44.
    adjust.SetAngle(44);
    picture->RotateArenaByDrag(At(6.2));
    EXPECT_EQ(adjust.GetAngle(), 45);
    picture->RotateArenaByDrag(At(20));
    EXPECT_EQ(adjust.GetAngle(), 45);
    adjust.SetAngle(-44);
    picture->RotateArenaByDrag(At(-20));
    EXPECT_EQ(adjust.GetAngle(), -45);
}

TEST_F(PictRotate, ATurnThatLeavesTheImageIsRefused)
{
    // The arena fills the image's height: turned, its corners leave it.
    arena->SetPosition({0, 0, 399, 299});
    // The constructor worked out the scale for the smaller arena, so it is redone. The centre
    // taken at the press still serves, as the new middle is within a pixel of it.
    adjust.ComputeAdjustScale({0, 0, 399, 299});
    picture->RotateArenaByDrag(At(10));
    // The turn is refused as a whole, not cut down to the largest angle that would fit.
    EXPECT_EQ(adjust.GetAngle(), 0);
}

// Dragging the arena of another picture: the zones follow at every move, the detection runs once
// at the release.
TEST_F(PictEdit, AnArenaDragDetectsOnceOnRelease)
{
    class CCompanion : public IPictCompanion
    {
    public:
        // The flag is true for moves during the drag and false for the release, so the two are
        // counted apart.
        void OnPictArenaChanged(CMyPict&, bool drag) override { (drag ? drags : releases)++; }
        int drags = 0, releases = 0;
    } companion;
    CVideoEngine engine;
    // Gives the engine an image directly, so the detection has something to work on without a
    // video being opened.
    engine.Source().Frame() = Frame(400, 300);
    wxEvtHandler view;
    int frames = 0;
    // A new-frame message is taken as the sign that a detection ran.
    view.Bind(platform::EVT_APP_MESSAGE,
              [&](wxThreadEvent& event)
              {
                  if (platform::GetAppMessage(event).message == kMsgNewFrame)
                      ++frames;
              });
    CEngineMessagePoster viewMessages(&view);
    engine.SetViewListener(&viewMessages);
    picture->SetEngine(&engine);

    CDrawRect* arena = AddRect({100, 50, 300, 250}, 1);
    arena->SetArena(true);
    CAdjustArena adjust;
    adjust.SetZoneLayer(&zones);
    adjust.ComputeAdjustScale({100, 50, 300, 250});
    picture->m_pAdjustArena = &adjust;
    picture->SetMode(kPictArenaOther, &companion, false);
    picture->Select(arena, false);

    Mouse(wxEVT_LEFT_DOWN, {150, 100}, true);
    for (int i = 1; i <= 4; ++i)
    {
        // What the select tool does while dragging: the arena moves.
        arena->m_Position.OffsetRect(5, 0);
        // Each step uses a new point, since a move to the same point is swallowed. After four
        // steps of 5 the arena has gone from 100 to 120 on the left and from 300 to 320 on the
        // right.
        Mouse(wxEVT_MOTION, {150 + 5 * i, 100}, true);
    }
    // Flushed first, so that zero frames means none was posted, not that one is still waiting.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(frames, 0);
    // The adjuster already has the moved rectangle before the button is released.
    EXPECT_EQ(adjust.GetCurrentRect(), (CRect{120, 50, 320, 250}));
    Mouse(wxEVT_LEFT_UP, {170, 100});
    // The frame may come a little after the release, so wait up to half a second. The flush that
    // follows lets a second frame show up before the count is compared with one.
    testlib::PumpUntil([&] { return frames > 0; }, std::chrono::milliseconds(500));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(engine.IsProcessOnChange());
    EXPECT_EQ(companion.drags, 4);
    EXPECT_EQ(companion.releases, 1);
    // viewMessages is destroyed before engine, being declared after it, so the engine must let go
    // of it first.
    engine.SetViewListener(nullptr);
}

} // namespace

namespace
{

// The point's image coordinates follow the mouse while no button is held, in the tool modes.
TEST_F(PictEdit, TheTipShowsTheImagePointWhileNoButtonIsHeld)
{
    // A reference to the picture's own tip, so the later checks see its current state.
    const CMyToolTipCtrl& tip = picture->GetTip();
    picture->SetMode(kPictZones, nullptr, false);
    Mouse(wxEVT_MOTION, {37, 45});
    EXPECT_TRUE(tip.IsActive());
    EXPECT_EQ(tip.GetTitle(), "");
    EXPECT_EQ(tip.GetDescription(), "37 * 45");
    // The tip is active at once but becomes visible only later, so events are pumped until it
    // appears. Hiding is checked below without any waiting.
    EXPECT_TRUE(testlib::PumpUntil([&] { return tip.IsShown(); }, std::chrono::seconds(2)));
    SaveScreenScreenshot("picture-point-tip");
    Mouse(wxEVT_MOTION, {120, 7});
    EXPECT_EQ(tip.GetDescription(), "120 * 7");

    Mouse(wxEVT_MOTION, {130, 9}, true);
    EXPECT_FALSE(tip.IsActive()) << "hidden while dragging";
    EXPECT_FALSE(tip.IsShown());
    Mouse(wxEVT_MOTION, {131, 9});
    EXPECT_TRUE(tip.IsActive());
    Mouse(wxEVT_LEAVE_WINDOW, {131, 9});
    EXPECT_FALSE(tip.IsActive()) << "hidden when the mouse leaves";

    // A plain picture has no tip; a mode change or a lost image hides it.
    picture->SetMode(kPictDisplay, nullptr, false);
    Mouse(wxEVT_MOTION, {40, 40});
    EXPECT_FALSE(tip.IsActive());
    picture->SetMode(kPictDrawRect, nullptr, false);
    Mouse(wxEVT_MOTION, {41, 40});
    EXPECT_EQ(tip.GetDescription(), "41 * 40");
    // Both modes show the tip, so it is the change itself that hides it, until the next move.
    picture->SetMode(kPictZones, nullptr, false);
    EXPECT_FALSE(tip.IsActive());
    // Brings the tip back first; otherwise the check after the image is removed would pass on a
    // tip that was already hidden.
    Mouse(wxEVT_MOTION, {42, 40});
    picture->SetImage(nullptr, -1, false);
    EXPECT_FALSE(tip.IsActive());
}

TEST_F(PictEdit, EachModeShowsItsCursorAndAnalysingTheDefault)
{
    // The three answers of ModeCursor: null leaves the cursor to the tools, a valid cursor is the
    // pick cursor, and an invalid one means the platform's default.
    enum class Want
    {
        Default,
        Pick,
        Tools
    };
    struct Case
    {
        int mode;
        bool analysing;
        Want want;
    };
    // Analysis wins over the mode: picking a point and editing zones both fall back to the default
    // while it runs.
    const Case cases[] = {
        {kPictDisplay, false, Want::Default},      {kPictPickPoint, false, Want::Pick},
        {kPictPickPoint, true, Want::Default},     {kPictZones, false, Want::Tools},
        {kPictArenaAdjust, false, Want::Tools},    {kPictDrawRect, false, Want::Tools},
        {kPictArenaOther, false, Want::Tools},     {kPictMovableZones, false, Want::Tools},
        {kPictMovableDisplay, false, Want::Tools}, {kPictZones, true, Want::Default},
        {kPictVideoUses, false, Want::Default},    {kPictTestAnalysis, false, Want::Default},
    };
    for (const Case& c : cases)
    {
        // Set before the mode, as the cursor is read right after the mode change.
        host.m_bAnalysing = c.analysing;
        picture->SetMode(c.mode, nullptr, false);
        const wxCursor* cursor = picture->ModeCursor();
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.analysing ? " analysing" : ""));
        switch (c.want)
        {
        case Want::Tools:
            // The window's actual cursor is not checked here, because in these modes it is up to
            // the tool.
            EXPECT_EQ(cursor, nullptr);
            break;
        case Want::Pick:
            ASSERT_NE(cursor, nullptr);
            EXPECT_TRUE(cursor->IsSameAs(PictCursor(kCursorPickPoint)));
            EXPECT_TRUE(picture->GetCursor().IsSameAs(PictCursor(kCursorPickPoint)));
            break;
        case Want::Default:
            ASSERT_NE(cursor, nullptr);
            EXPECT_FALSE(cursor->IsOk());
            EXPECT_FALSE(picture->GetCursor().IsOk());
            break;
        }
    }
    host.m_bAnalysing = false;
}

TEST_F(PictEdit, ToolsGetThePicturesOwnCursors)
{
    picture->SetMode(kPictArenaAdjust, nullptr, false);
    picture->SetToolCursor(ToolCursor::Rotate);
    EXPECT_TRUE(picture->GetCursor().IsSameAs(PictCursor(kCursorRotate)));
    picture->SetToolCursor(ToolCursor::InsertVertex);
    EXPECT_TRUE(picture->GetCursor().IsSameAs(PictCursor(kCursorInsertVertex)));
    picture->SetZoneCursor(kZoneCursorDeleteVertex);
    EXPECT_TRUE(picture->GetCursor().IsSameAs(PictCursor(kCursorDeleteVertex)));
    // A vertex that Control would not delete shows the hand, not a resize arrow.
    picture->SetZoneCursor(kZoneCursorVertex);
    EXPECT_TRUE(picture->GetCursor().IsOk());
    EXPECT_FALSE(picture->GetCursor().IsSameAs(PictCursor(kCursorDeleteVertex)));
    // While analysing, requests by tools and by zones are both answered with the default cursor,
    // even for pictures that were accepted just before.
    host.m_bAnalysing = true;
    picture->SetToolCursor(ToolCursor::Rotate);
    EXPECT_FALSE(picture->GetCursor().IsOk());
    picture->SetZoneCursor(kZoneCursorDeleteVertex);
    EXPECT_FALSE(picture->GetCursor().IsOk());
    host.m_bAnalysing = false;
}

// A hot spot off the drawn shape would pick or insert beside where the user points.
TEST(PictCursors, EachPictureIsThereAndItsHotSpotOnIt)
{
    for (const int id : {kCursorPickPoint, kCursorRotate, kCursorInsertVertex, kCursorDeleteVertex})
    {
        const wxImage picture = PictCursorImage(id);
        ASSERT_TRUE(picture.IsOk()) << id;
        // The size and the alpha channel are asserted first because the loop below reads alpha
        // values at coordinates up to 31.
        ASSERT_EQ(picture.GetSize(), wxSize(32, 32)) << id;
        ASSERT_TRUE(picture.HasAlpha()) << id;
        const wxPoint hot(picture.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X),
                          picture.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y));
        // Holds the highest alpha in the 3 x 3 pixels around the hot spot, so a spot one pixel
        // beside a thin line still passes. Clamping keeps the reads inside the image: for a hot
        // spot at x = 0 the columns are 0, 0 and 1.
        int opaque = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int x = std::clamp(hot.x + dx, 0, 31), y = std::clamp(hot.y + dy, 0, 31);
                opaque = std::max(opaque, int(picture.GetAlpha(x, y)));
            }
        // More than half of the full alpha of 255, so a faint edge pixel does not count as drawn.
        EXPECT_GT(opaque, 128) << id << " at " << hot.x << "," << hot.y;
        EXPECT_TRUE(PictCursor(id).IsOk()) << id;
    }
    // An id without a picture gives an invalid image, which callers can test with IsOk.
    EXPECT_FALSE(PictCursorImage(1).IsOk());
}

} // namespace
