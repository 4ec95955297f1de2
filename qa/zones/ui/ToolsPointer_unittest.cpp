// Driven through the display's pointer: run alone (the program is serial).

#include "PictTestUtil.h"
#include "controls/MyToolTipCtrl.h"
#include "core/AppCore.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"
#include "zones/DrawTools.h"

#include "LangIds.h"

#include <wx/uiaction.h>

namespace
{

// Registers the drawing tools once before the first test, since the tests below pick tools by
// shape number. The test framework takes over the object and deletes it.
class StandardTools : public testing::Environment
{
public:
    void SetUp() override { RegisterStandardDrawTools(); }
};
testing::Environment* const kStandardTools = testing::AddGlobalTestEnvironment(new StandardTools);

// The zone editor's picture of a 640 x 480 image, at 100 %: a client point is its image point.
struct ToolsPointer : PictFixture
{
    // Sets the picture up for editing zones and waits until it is really on screen, as simulated
    // input goes to whatever the display shows at that point. Messages the picture posts to its
    // parent are kept by their wParam in posted.
    explicit ToolsPointer(wxSize size = {640, 480}) : PictFixture(size, false)
    {
        SetCurrentDrawShape(kShapeSelect);
        frame->Raise();
        const cv::Mat image = Frame(size.x, size.y);
        picture->SetImage(&image, 0, true);
        picture->SetZoomStep(4);
        zones.m_Width = size.x;
        zones.m_Height = size.y;
        picture->m_pZones = &zones;
        picture->SetMode(kPictZones, nullptr, false);
        picture->SetNotifyWindow(&parent);
        parent.Bind(platform::EVT_APP_MESSAGE, [this](wxThreadEvent& event)
                    { posted.push_back(static_cast<int>(platform::GetAppMessage(event).wParam)); });
        testlib::PumpUntil([&] { return picture->IsShownOnScreen(); });
        Settle();
    }
    void TearDown() override
    {
        // A tool left in the middle of a drawing is ended while the picture and the zones still
        // exist. The current shape is not part of the fixture, so it is put back for the next
        // test.
        picture->CancelCurrentTool();
        SetCurrentDrawShape(kShapeSelect);
        PictFixture::TearDown();
    }

    // Simulated input comes back through the display with a delay, so a single yield could find
    // nothing to handle yet. Ten rounds with 10 ms between them give it about 100 ms.
    void Settle()
    {
        for (int i = 0; i < 10; ++i)
        {
            wxYield();
            wxMilliSleep(10);
        }
    }
    // The simulator takes screen coordinates, while the tests are written in image points.
    wxPoint At(int x, int y) const { return picture->ClientToScreen(wxPoint(x, y)); }
    void MoveTo(int x, int y)
    {
        sim.MouseMove(At(x, y));
        Settle();
    }
    void Click(int x, int y)
    {
        MoveTo(x, y);
        sim.MouseClick();
        Settle();
    }
    void Drag(wxPoint from, wxPoint to)
    {
        MoveTo(from.x, from.y);
        sim.MouseDown();
        Settle();
        // The stop halfway gives the tool a move on the way as well as one at the end: from (120,
        // 110) to (220, 180) it passes (170, 145).
        MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        MoveTo(to.x, to.y);
        sim.MouseUp();
        Settle();
    }
    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (const auto& zone : zones.GetZones())
            names.push_back(zone->GetDisplayName());
        return names;
    }

    CLstZones zones;
    wxEvtHandler parent;
    std::vector<int> posted;
    wxUIActionSimulator sim;
};

TEST_F(ToolsPointer, AClickMakesNoZoneAndADragMakesNamedRectangles)
{
    SetCurrentDrawShape(kShapeRectangle);
    Click(100, 100);
    EXPECT_EQ(zones.GetZoneCount(), 0);
    // Away from the click: a second press there would be its double click.
    Drag({120, 110}, {220, 180});
    Drag({300, 200}, {400, 300});
    const wxString rectangle = LangString(IDS_RECTANGLE);
    // The second zone gets a number because the plain name is already taken.
    EXPECT_EQ(Names(), (std::vector<wxString>{rectangle, rectangle + " 1"}));
    ASSERT_EQ(zones.GetZoneCount(), 2);
    EXPECT_EQ(zones.GetZone(0)->m_Position, (CRect{120, 110, 220, 180}));
    // The picture tells its parent of every release.
    EXPECT_GE(std::count(posted.begin(), posted.end(), kPictEditDone), 3);
}

// A drag of a pixel or two is a slip of the hand: nothing is drawn, and the coordinates shown
// while hovering do not stay behind on the picture.
TEST_F(ToolsPointer, ADragShorterThanTheToolsMinimumMakesNothingAndTakesTheTipAway)
{
    struct Case
    {
        const char* what;
        int shape;
        wxPoint from;
        wxPoint to;
        bool kept;
    } cases[] = {
        {"press and release on the spot", kShapeRectangle, {100, 100}, {100, 100}, false},
        {"rectangle of 1 x 1", kShapeRectangle, {160, 130}, {161, 131}, false},
        {"rectangle of 200 x 2", kShapeRectangle, {100, 200}, {300, 202}, false},
        {"ellipse of 2 x 120", kShapeEllipse, {400, 100}, {402, 220}, false},
        {"rectangle of 3 x 3", kShapeRectangle, {100, 300}, {103, 303}, true},
        {"line of 2 pixels", kShapeLine, {200, 400}, {202, 401}, false},
        {"flat line of 80 pixels", kShapeLine, {300, 400}, {380, 400}, true},
    };
    // For a rectangle both sides count: 200 x 2 is dropped and 3 x 3 is kept. A line goes by its
    // length, so 80 pixels with no height at all are kept. The cases lie apart from each other, so
    // that no press falls on the spot of the one before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = zones.GetZoneCount();
        SetCurrentDrawShape(c.shape);
        // The pointer first goes 20 pixels aside, so that reaching the starting point is a real
        // move that brings up the coordinates.
        MoveTo(c.from.x + 20, c.from.y + 20);
        MoveTo(c.from.x, c.from.y);
        ASSERT_TRUE(picture->GetTip().IsActive()) << "the hover shows the coordinates";
        if (c.from == c.to)
        {
            // Pressed and released by hand, with no move in between, which Drag would add.
            sim.MouseDown();
            Settle();
            sim.MouseUp();
            Settle();
        }
        else
            Drag(c.from, c.to);
        EXPECT_EQ(zones.GetZoneCount(), before + (c.kept ? 1 : 0));
        EXPECT_FALSE(picture->GetTip().IsActive());
        picture->ClearSelection();
    }
}

TEST_F(ToolsPointer, TwoClicksAndADoubleClickGiveATriangleAndAskForItsProperties)
{
    SetCurrentDrawShape(kShapePolygon);
    Click(100, 100);
    Click(300, 120);
    MoveTo(200, 300);
    sim.MouseDblClick();
    Settle();
    ASSERT_EQ(zones.GetZoneCount(), 1);
    ASSERT_TRUE(zones.GetZone(0)->IsPolygon());
    const auto* poly = static_cast<const CDrawPoly*>(zones.GetZone(0));
    // The double click both adds the third corner at (200, 300) and closes the polygon, so no
    // corner appears twice.
    EXPECT_EQ(poly->GetVertices(), (std::vector<CPoint>{{100, 100}, {300, 120}, {200, 300}}));
    // This message is posted once although the polygon is complete and stored, so a receiver must
    // not take it to mean that the zone is gone.
    EXPECT_EQ(std::count(posted.begin(), posted.end(), kPictPolygonCancelled), 1);
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
}

TEST_F(ToolsPointer, ControlOnAnEdgeInsertsAVertexThatFollowsTheMouse)
{
    auto poly = std::make_unique<CDrawPoly>(CRect{});
    poly->SetId(1);
    poly->m_Points = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    poly->RecalcBounds(nullptr);
    CDrawPoly* held = zones.AddZone(std::move(poly));
    picture->Select(held, false);
    // The point lies on the top edge, between (100, 100) and (300, 100), so the new vertex belongs
    // second in the list.
    MoveTo(200, 100);
    // Control is held from before the press until after the release.
    sim.KeyDown(WXK_CONTROL);
    sim.MouseDown();
    Settle();
    MoveTo(200, 60);
    sim.MouseUp();
    sim.KeyUp(WXK_CONTROL);
    Settle();
    EXPECT_EQ(held->GetVertices(),
              (std::vector<CPoint>{{100, 100}, {200, 60}, {300, 100}, {300, 300}, {100, 300}}));

    // Control on a vertex takes it away again, down to three.
    MoveTo(200, 60);
    sim.KeyDown(WXK_CONTROL);
    sim.MouseClick();
    Settle();
    MoveTo(300, 300);
    sim.MouseClick();
    Settle();
    MoveTo(100, 300);
    sim.MouseClick();
    sim.KeyUp(WXK_CONTROL);
    Settle();
    // The first two clicks take the five vertices down to three; the last one, on (100, 300),
    // changes nothing.
    EXPECT_EQ(held->GetVertexCount(), 3);
}

TEST_F(ToolsPointer, OverlappingZonesCycleUnderRepeatedClicks)
{
    for (int id = 1; id <= 2; ++id)
    {
        // The rectangles span x 120 to 270 and 140 to 290, so a click at (200, 200) hits both.
        auto zone = std::make_unique<CDrawRect>(CRect{100 + id * 20, 100, 250 + id * 20, 250});
        zone->SetId(id);
        zones.AddZone(std::move(zone));
    }
    std::vector<int> chosen;
    for (int i = 0; i < 3; ++i)
    {
        // Slower than a double click, which the toolkit would give instead of the second press.
        wxMilliSleep(700);
        Click(200, 200);
        ASSERT_EQ(picture->GetSelection().size(), 1u);
        chosen.push_back(picture->GetSelection().front()->GetId());
    }
    // Each click on the same spot passes the selection on to the other zone, and the third comes
    // back to the first.
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 1}));
}

struct SmallToolsPointer : ToolsPointer
{
    // The size goes to the image and the layer alike, so both are 320 x 240 here.
    SmallToolsPointer() : ToolsPointer({320, 240}) {}
};

TEST_F(SmallToolsPointer, ASmallImageGivesThinOutlines)
{
    SetCurrentDrawShape(kShapeRectangle);
    Drag({20, 20}, {120, 100});
    ASSERT_EQ(zones.GetZoneCount(), 1);
    EXPECT_EQ(zones.GetZone(0)->m_LogPen.Width.x, 1);
}

} // namespace
