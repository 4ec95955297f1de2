/*
 * Drives the zone drawing tools with scripted mouse events and checks the zones, selection,
 * cursor, capture and posted values that result. CFakePicture takes the place of the picture
 * window: its Down, Move and Up pass an event to the tool that FindDrawTool returns, and the tool
 * calls back through the three picture interfaces, which write to public fields the tests read.
 * The current shape and the polygon tool are shared by the whole process, so the fixture resets
 * both around each test. The tools have to be registered before the first event, which the global
 * environment does ahead of the tests.
 */
#include "zones/DrawTools.h"

#include "LayerTestUtil.h"
#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/DrawPoly.h"
#include "zones/DrawShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// A picture without window: client and image coordinates are the same, the selection is a list.
class CFakePicture : public CZonePicture, public CZoneSelection, public CToolPicture
{
public:
    CFakePicture(int width, int height) : m_nWidth(width), m_nHeight(height)
    {
        // The layer gets the image size too, so a tool sees the same borders whether it asks the
        // picture or the layer.
        layer.m_Width = width;
        layer.m_Height = height;
    }

    // CZonePicture
    int GetMode() const override { return mode; }
    int GetImageWidth() const override { return m_nWidth; }
    int GetImageHeight() const override { return m_nHeight; }
    double GetZoomFactor() const override { return 1.0; }
    double GetAdjustAngle() const override { return 0; }
    void Repaint() override {}

    // CZoneSelection
    bool IsSelected(const CDrawObj* zone) const override
    {
        return std::find(selection.begin(), selection.end(), zone) != selection.end();
    }
    void ClearSelection() override { selection.clear(); }
    // Without add the old selection goes first, so a null zone without add simply clears it. A
    // zone is entered once at most, and the order of selecting is kept, which lets tests compare
    // the whole list.
    void Select(CDrawObj* zone, bool add) override
    {
        if (!add)
            selection.clear();
        if (zone != nullptr && !IsSelected(zone))
            selection.push_back(zone);
    }

    // CToolPicture
    CZonePicture& GetZonePicture() override { return *this; }
    CZoneSelection& GetZoneSelection() override { return *this; }
    const std::vector<CDrawObj*>& GetSelectedZones() const override { return selection; }
    // The interface method is const but hands out a layer that the tools change, hence the cast.
    // The pictures in these tests are not const objects, so writing through the pointer is well
    // defined.
    CLstZones* GetToolZones() const override { return const_cast<CLstZones*>(&layer); }
    CDrawObj* GetDrawnZone() const override { return nullptr; }
    CPoint ClientToToolImage(CPoint client) const override { return client; }
    bool CanModifySelection() const override { return true; }
    bool IsArenaAdjustMode() const override { return false; }
    void RotateArenaByDrag(CPoint) override {}
    void ClearDrawnRect() override {}
    void CaptureToolMouse() override { captured = true; }
    void ReleaseToolMouse() override { captured = false; }
    bool HasToolCapture() const override { return captured; }
    void SetToolCursor(ToolCursor cursor) override { toolCursor = cursor; }
    void SetZoneCursor(ZoneCursor) override {}
    void SetRubberBand(const CRect& band) override { rubberBand = band; }
    void PostToParent(int wParam) override { posted.push_back(wParam); }

    // What the picture does with a press, moves and a release.
    void Down(CPoint p, unsigned flags = 0) { Tool().OnLButtonDown(*this, flags, p); }
    void Move(CPoint p, unsigned flags = 0) { Tool().OnMouseMove(*this, flags, p); }
    void Up(CPoint p, unsigned flags = 0) { Tool().OnLButtonUp(*this, flags, p); }
    void DoubleClick(CPoint p) { Tool().OnLButtonDblClk(*this, 0, p); }
    // There is no move between press and release. Tests where a vertex has to follow the mouse
    // first call Move themselves.
    void Click(CPoint p, unsigned flags = 0)
    {
        Down(p, flags);
        Up(p, flags);
    }
    void Drag(CPoint from, CPoint to, unsigned flags = 0)
    {
        Down(from, flags);
        // The stop halfway turns one drag into two moves, so a tool that applied the full offset
        // at each of them would end in the wrong place. From {350, 150} to {360, 170} the moves go
        // to {355, 160} and then {360, 170}.
        Move({(from.x + to.x) / 2, (from.y + to.y) / 2}, flags);
        Move(to, flags);
        Up(to, flags);
    }
    // Looked up again for each event, because a gesture can change the current shape: the double
    // click that ends a polygon goes back to kShapeSelect, and the next event belongs to another
    // tool.
    CDrawTool& Tool()
    {
        CDrawTool* tool = FindDrawTool();
        EXPECT_NE(tool, nullptr);
        return *tool;
    }

    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (const auto& zone : layer.GetZones())
            names.push_back(zone->GetDisplayName());
        return names;
    }

    int mode = 1;
    CLstZones layer;
    std::vector<CDrawObj*> selection;
    bool captured = false;
    ToolCursor toolCursor = ToolCursor::Arrow;
    CRect rubberBand;
    // The values the tools posted, in order. Tests compare the whole list, so an extra message
    // fails as well as a missing one.
    std::vector<int> posted;

private:
    int m_nWidth;
    int m_nHeight;
};

class EnglishTexts : public testing::Environment
{
public:
    // Runs once before the first test. The expected default names, such as "Rectangle 1", are
    // interface texts, so the language must be fixed by then.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        RegisterStandardDrawTools();
    }
};
// GoogleTest takes ownership of the environment and deletes it. Registering it while this variable
// is initialised happens before main runs the tests, so no main is needed here.
testing::Environment* const kEnglishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);

struct DrawingTools : testing::Test
{
    void SetUp() override { SetCurrentDrawShape(kShapeSelect); }
    // A failed ASSERT can leave a gesture open, so cancelling cannot be left to the tests. The
    // current tool must be found before the shape is reset, since the lookup depends on it, and
    // the polygon tool is cancelled by name because the shape may already have moved on.
    void TearDown() override
    {
        if (CDrawTool* tool = FindDrawTool())
            tool->OnCancel();
        ThePolyTool().OnCancel();
        SetCurrentDrawShape(kShapeSelect);
    }
};

// Gives the first polygon of the layer, or null if there is none, so callers check it before use.
// The layer keeps ownership. The cast relies on IsPolygon being true for CDrawPoly objects only.
CDrawPoly* PolygonOf(CFakePicture& picture)
{
    for (const auto& zone : picture.layer.GetZones())
        if (zone->IsPolygon())
            return static_cast<CDrawPoly*>(zone.get());
    return nullptr;
}

CDrawPoly* AddPolygon(CLstZones& layer, const std::vector<CPoint>& points, int id)
{
    auto poly = std::make_unique<CDrawPoly>(CRect{});
    poly->SetId(id);
    poly->SetName(wxString::Format("P%d", id));
    poly->m_Points = points;
    // The points were written straight into the member and the constructor got an empty rectangle,
    // so the bounds have to be worked out here before anything uses the position.
    poly->RecalcBounds(nullptr);
    // The local pointer is empty after the move, so the caller gets the one AddZone returns. The
    // layer owns the polygon from here on.
    return layer.AddZone(std::move(poly));
}

TEST_F(DrawingTools, TheListHoldsOneToolPerShapeInOrder)
{
    std::vector<int> shapes;
    for (CDrawTool* tool : DrawTools())
        shapes.push_back(tool->GetShape());
    EXPECT_EQ(shapes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    // The environment has registered the tools already; a second call must leave seven, not
    // fourteen.
    RegisterStandardDrawTools();
    EXPECT_EQ(DrawTools().size(), 7u);
}

TEST_F(DrawingTools, RectangleToolDrawsNamedZonesAndAClickLeavesNone)
{
    CFakePicture picture(640, 480);
    SetCurrentDrawShape(kShapeRectangle);

    // The press creates a zone and the release takes it away again because it has no size. The
    // layer ends up empty but still counts as modified.
    picture.Click({100, 100});
    EXPECT_EQ(picture.layer.GetZoneCount(), 0);
    EXPECT_TRUE(picture.layer.m_bModified);
    EXPECT_TRUE(picture.selection.empty());
    EXPECT_FALSE(picture.captured);

    picture.Drag({100, 100}, {200, 150});
    // The drag stretches by the bottom-right handle, which stops at the top-left corner: a zone
    // without width is no zone.
    picture.Drag({300, 300}, {250, 350});
    EXPECT_EQ(picture.layer.GetZoneCount(), 1);
    picture.Drag({300, 300}, {340, 350});
    ASSERT_EQ(picture.layer.GetZoneCount(), 2);
    // The first zone takes the bare name and the next one gets number 1. The two zones that were
    // dropped on the way leave no gap in the numbering.
    EXPECT_EQ(picture.Names(), (std::vector<wxString>{"Rectangle", "Rectangle 1"}));
    EXPECT_EQ(picture.layer.GetZone(0)->m_Position, (CRect{100, 100, 200, 150}));
    EXPECT_EQ(picture.layer.GetZone(1)->m_Position, (CRect{300, 300, 340, 350}));
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{picture.layer.GetZone(1)}));
    // The shape stays for the next drag.
    EXPECT_EQ(GetCurrentDrawShape(), kShapeRectangle);
}

TEST_F(DrawingTools, APressOffTheImageMakesNothingAndDeletesNothing)
{
    CFakePicture picture(640, 480);
    CDrawRect* kept = AddRect(picture.layer, {10, 10, 50, 50}, 1);
    // With a zone selected beforehand, a tool that took the selection for the zone it had just
    // made would resize or delete this one. Both presses miss the image, which spans x from 0 to
    // 640: one is at 700, the other at -5.
    picture.selection = {kept};
    SetCurrentDrawShape(kShapeRectangle);

    picture.Drag({700, 100}, {750, 200});
    picture.Click({-5, 20});
    ASSERT_EQ(picture.layer.GetZoneCount(), 1);
    EXPECT_EQ(picture.layer.GetZone(0), kept);
    EXPECT_EQ(kept->m_Position, (CRect{10, 10, 50, 50}));
}

TEST_F(DrawingTools, NewZonesOnSmallImagesGetAThinOutline)
{
    struct Case
    {
        int width, height, shape, pen;
    };
    // Both sides count together. 320 x 240 gives a pen of 1 and 640 x 480 gives 2, but 639 x 700
    // also gives 2, so a width just under 640 is not enough for the thin outline.
    for (const Case c : {Case{320, 240, kShapeRectangle, 1}, Case{320, 240, kShapePolygon, 1},
                         Case{640, 480, kShapeRectangle, 2}, Case{639, 700, kShapeEllipse, 2}})
    {
        CFakePicture picture(c.width, c.height);
        SetCurrentDrawShape(c.shape);
        picture.Down({10, 10});
        ASSERT_EQ(picture.layer.GetZoneCount(), 1);
        EXPECT_EQ(picture.layer.GetZone(0)->m_LogPen.Width.x, c.pen) << c.width << " x " << c.height;
        // The button is still down, so the zone is unfinished when its pen is checked. The gesture
        // has to end here because the tools outlive the picture, whose layer owns the zone.
        picture.Tool().OnCancel();
        ThePolyTool().OnCancel();
    }
}

TEST_F(DrawingTools, TwoClicksAndADoubleClickGiveATriangle)
{
    CFakePicture picture(640, 480);
    SetCurrentDrawShape(kShapePolygon);
    picture.Click({100, 100});
    // Between clicks the last vertex follows the mouse, so the move takes it to the place that the
    // next click fixes.
    picture.Move({200, 100});
    picture.Click({200, 100});
    picture.Move({150, 200});
    // The double click's first press adds a vertex, which the double click drops.
    picture.Click({150, 200});
    picture.DoubleClick({150, 200});

    CDrawPoly* poly = PolygonOf(picture);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetVertices(), (std::vector<CPoint>{{100, 100}, {200, 100}, {150, 200}}));
    EXPECT_EQ(poly->GetDisplayName(), "Polygon");
    EXPECT_EQ(poly->m_Position, (CRect{100, 100, 200, 200}));
    EXPECT_EQ(picture.posted, (std::vector<int>{3}));
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
    // The tool has to let go of the finished polygon: the layer owns it and can delete it while
    // the tool lives on.
    EXPECT_EQ(ThePolyTool().GetPolygon(), nullptr);
    EXPECT_FALSE(picture.captured);
}

TEST_F(DrawingTools, APolygonClosedOnItsFirstVertexKeepsItsVertices)
{
    CFakePicture picture(640, 480);
    SetCurrentDrawShape(kShapePolygon);
    for (CPoint p : {CPoint{10, 10}, CPoint{100, 10}, CPoint{100, 100}})
    {
        picture.Move(p);
        picture.Click(p);
    }
    picture.Move({10, 10});
    // The fourth click hits the place where the outline began. It ends the drawing and is not
    // stored, so three vertices remain and not four with a repeated one.
    picture.Click({10, 10});
    CDrawPoly* poly = PolygonOf(picture);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetVertices(), (std::vector<CPoint>{{10, 10}, {100, 10}, {100, 100}}));
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
    // Closing on the first vertex posts nothing, unlike the double click, which posts 3.
    EXPECT_TRUE(picture.posted.empty());
}

TEST_F(DrawingTools, APolygonOfFewerThanThreeVerticesDoesNotStay)
{
    enum Ending
    {
        Close,
        DoubleClick,
        Cancel
    };
    // Each ending comes after two fixed vertices, one short of a polygon. For the double click,
    // the click at {100, 10} counts as its first press. The zone has to leave the layer, the
    // selection and the tool together, since the last two hold plain pointers to it.
    for (Ending ending : {Close, DoubleClick, Cancel})
    {
        CFakePicture picture(640, 480);
        SetCurrentDrawShape(kShapePolygon);
        picture.Click({10, 10});
        picture.Move({100, 10});
        picture.Click({100, 10});
        if (ending == Close)
        {
            picture.Move({10, 10});
            picture.Click({10, 10});
        }
        else if (ending == DoubleClick)
            picture.DoubleClick({100, 10});
        else
            picture.Tool().OnCancel();
        EXPECT_EQ(picture.layer.GetZoneCount(), 0) << ending;
        EXPECT_TRUE(picture.selection.empty()) << ending;
        EXPECT_EQ(ThePolyTool().GetPolygon(), nullptr);
    }
}

TEST_F(DrawingTools, ACancelledPolygonStaysWithoutItsFollowingVertex)
{
    CFakePicture picture(640, 480);
    SetCurrentDrawShape(kShapePolygon);
    for (CPoint p : {CPoint{10, 10}, CPoint{100, 10}, CPoint{100, 100}})
    {
        picture.Move(p);
        picture.Click(p);
    }
    // This vertex is moved to {50, 120} but never clicked, so cancelling drops it. The three
    // clicked ones are enough for the polygon to stay.
    picture.Move({50, 120});
    picture.Tool().OnCancel();
    CDrawPoly* poly = PolygonOf(picture);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetVertices(), (std::vector<CPoint>{{10, 10}, {100, 10}, {100, 100}}));
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
}

TEST_F(DrawingTools, ClicksOnOverlappingZonesStepThroughThem)
{
    CFakePicture picture(640, 480);
    CDrawRect* first = AddRect(picture.layer, {100, 100, 200, 200}, 1);
    CDrawRect* second = AddRect(picture.layer, {150, 150, 250, 250}, 2);
    CDrawRect* third = AddRect(picture.layer, {160, 160, 300, 300}, 3);

    // {170, 170} lies in all three rectangles. Each click goes on to the zone after the selected
    // one in layer order, and the fourth wraps round to the first.
    picture.Click({170, 170});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{first}));
    picture.Click({170, 170});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{second}));
    picture.Click({170, 170});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{third}));
    picture.Click({170, 170});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{first}));
    // Nothing under the point: the selection goes.
    picture.Click({500, 50});
    EXPECT_TRUE(picture.selection.empty());
}

TEST_F(DrawingTools, ShiftAddsZonesAndTheArenaLast)
{
    CFakePicture picture(640, 480);
    CDrawRect* arena = AddRect(picture.layer, {0, 0, 639, 479}, 1, true);
    CDrawRect* zone = AddRect(picture.layer, {100, 100, 200, 200}, 2);
    CDrawRect* other = AddRect(picture.layer, {300, 100, 400, 200}, 3);

    // The arena also contains {150, 150} and comes first in the layer, yet a plain click prefers
    // the ordinary zone.
    picture.Click({150, 150});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{zone}));
    picture.Click({350, 150}, kToolShift);
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{zone, other}));
    // Over the zone and the arena: the arena comes only when nothing else is left.
    picture.Click({150, 150}, kToolShift);
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{zone, other, arena}));

    picture.selection.clear();
    // Only the arena contains {50, 400}, so here a plain click does select it.
    picture.Click({50, 400});
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{arena}));
}

TEST_F(DrawingTools, ADragOnAnotherZoneMovesTheSelection)
{
    CFakePicture picture(640, 480);
    CDrawRect* selected = AddRect(picture.layer, {100, 100, 200, 200}, 1);
    CDrawRect* other = AddRect(picture.layer, {300, 100, 400, 200}, 2);
    picture.selection = {selected};

    // The press lands on a zone that is not selected, but the drag still moves the selected one,
    // by 10 and 20. Neither the zone under the mouse nor the selection changes.
    picture.Drag({350, 150}, {360, 170});
    EXPECT_EQ(selected->m_Position, (CRect{110, 120, 210, 220}));
    EXPECT_EQ(other->m_Position, (CRect{300, 100, 400, 200}));
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{selected}));
}

TEST_F(DrawingTools, TheRubberBandAddsTheZonesItTouches)
{
    CFakePicture picture(640, 480);
    CDrawRect* a = AddRect(picture.layer, {100, 100, 150, 150}, 1);
    AddRect(picture.layer, {400, 400, 450, 450}, 2);
    CDrawRect* c = AddRect(picture.layer, {200, 50, 250, 90}, 3);

    // No zone contains {90, 40}, so the drag starts on empty ground and opens the band.
    picture.Down({90, 40});
    picture.Move({160, 90});
    EXPECT_EQ(picture.rubberBand, (CRect{90, 40, 160, 90}));
    picture.Move({210, 120});
    picture.Up({210, 120});
    EXPECT_EQ(picture.rubberBand, CRect{});
    // The final band from {90, 40} to {210, 120} covers only part of both zones: a down to y 120
    // and c across to x 210. Touching is enough, and the zone at 400 stays out.
    EXPECT_EQ(picture.selection, (std::vector<CDrawObj*>{a, c}));
}

TEST_F(DrawingTools, ControlOnAVertexDeletesItDownToThree)
{
    struct Case
    {
        std::vector<CPoint> points;
        size_t after;
    };
    const std::vector<CPoint> triangle{{100, 100}, {200, 100}, {150, 200}};
    const std::vector<CPoint> square{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    for (const Case& c : {Case{triangle, 3}, Case{square, 3}})
    {
        CFakePicture picture(640, 480);
        CDrawPoly* poly = AddPolygon(picture.layer, c.points, 1);
        picture.selection = {poly};
        picture.Click({200, 100}, kToolControl);
        // Both cases end at three for different reasons: the triangle is already at the minimum
        // and refuses, while the square loses the vertex that was clicked.
        EXPECT_EQ(poly->m_Points.size(), c.after);
        if (c.points.size() == 4)
        {
            EXPECT_EQ(std::count(poly->m_Points.begin(), poly->m_Points.end(), CPoint{200, 100}), 0);
        }
    }
}

TEST_F(DrawingTools, ControlOnAnEdgeInsertsAVertexThatFollowsTheMouse)
{
    CFakePicture picture(640, 480);
    CDrawPoly* poly = AddPolygon(picture.layer, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 1);
    picture.selection = {poly};
    // {150, 100} is the middle of the top edge, so the new vertex goes between the first and
    // second points. It takes the last mouse position, {160, 50}.
    picture.Down({150, 100}, kToolControl);
    picture.Move({150, 60}, kToolControl);
    picture.Move({160, 50}, kToolControl);
    picture.Up({160, 50}, kToolControl);
    EXPECT_EQ(poly->GetVertices(),
              (std::vector<CPoint>{{100, 100}, {160, 50}, {200, 100}, {200, 200}, {100, 200}}));
    // The top was 100 before, so this shows that the bounds are brought up to date along with the
    // vertices.
    EXPECT_EQ(poly->m_Position.top, 50);
}

TEST_F(DrawingTools, DraggingAHandleResizesAndTheCursorFollowsIt)
{
    CFakePicture picture(640, 480);
    CDrawRect* zone = AddRect(picture.layer, {100, 100, 200, 200}, 1);
    picture.selection = {zone};
    // {200, 200} is the bottom-right handle, so only right and bottom change, by 60 and 30. A
    // press inside the zone would move it as a whole.
    picture.Drag({200, 200}, {260, 230});
    EXPECT_EQ(zone->m_Position, (CRect{100, 100, 260, 230}));
    // Hover: over the zone the four-way cursor, off it the arrow.
    picture.Move({150, 150});
    EXPECT_EQ(picture.toolCursor, ToolCursor::Move);
    picture.Move({500, 400});
    EXPECT_EQ(picture.toolCursor, ToolCursor::Arrow);
}

} // namespace
