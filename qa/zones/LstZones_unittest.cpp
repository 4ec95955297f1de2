/*
 * Checks CLstZones, which owns the zones of a picture, together with its undo history: ids and
 * names, copying and comparing, ruler calibration, rescaling, the text forms that are stored, and
 * drawing. The tests build a layer in memory, change it and read it back through its public fields
 * and methods. Small helpers take the place of the window: MessageSink collects notifications,
 * FakeSelection holds selected ids and NotingZone logs drawing calls. The current drawing shape is
 * global and affects both naming and drawing, so tests set it through ShapeScope, which puts it
 * back.
 */
#include "zones/LstZones.h"

#include "LayerTestUtil.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "platform/AppMessage.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/DrawPoly.h"
#include "zones/DrawShape.h"
#include "zones/ZoneCanvas.h" // the canvases, as the zones see them

#include <gtest/gtest.h>
#include <wx/event.h>

#include <functional>
#include <opencv2/core/mat.hpp>
#include <set>
#include <string>
#include <vector>

namespace
{

// Default names and the main arena's name are interface texts.
class EnglishTexts : public testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};
testing::Environment* const kEnglishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);

// A layer of 640 x 480 with an arena, two zones and a ruler.
struct LayerFixture
{
    LayerFixture()
    {
        layer.m_Width = 640;
        layer.m_Height = 480;
        // Each id is one above the index, so GetZone(1) is the zone with id 2. The tests use both
        // ways to reach a zone.
        AddRect(layer, {0, 0, 639, 479}, 1, true);
        AddRect(layer, {100, 100, 200, 200}, 2);
        AddRect(layer, {300, 100, 400, 200}, 3);
        CDrawRect* ruler = AddRect(layer, {10, 470, 320, 470}, 4);
        ruler->SetTypeRect(ZoneKind::Ruler);
        // Adding zones marks the layer as modified. The flag is cleared so that a test sees only
        // its own changes.
        layer.m_bModified = false;
    }
    CLstZones layer;
};

// Goes back to kShapeSelect and not to the shape that was set before, so an inner scope would lose
// the shape of an outer one.
struct ShapeScope
{
    explicit ShapeScope(int shape) { SetCurrentDrawShape(shape); }
    ~ShapeScope() { SetCurrentDrawShape(kShapeSelect); }
};

TEST(LstZones, NewIdsFollowTheHighestKnownId)
{
    struct Case
    {
        std::vector<int> ids;
        int maxIdZone;
        int first, second;
    } cases[] = {
        {{3, 7, 5}, 0, 8, 9},
        {{3, 7, 5}, -1, 8, 9},
        {{3, 7, 5}, 12, 13, 14},
        {{}, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        CLstZones layer;
        for (int id : c.ids)
            AddRect(layer, {0, 0, 10, 10}, id);
        // Set after the zones are added, so that the value under test is the one that counts. The
        // next id is one above the higher of this value and the ids in the layer: with 3, 7, 5 a
        // value of 12 gives 13, while 0 or -1 gives 8.
        layer.m_MaxIdZone = c.maxIdZone;
        EXPECT_EQ(layer.GetNewZoneId(), c.first);
        // No zone was added in between, so the first call alone has used up its id.
        EXPECT_EQ(layer.GetNewZoneId(), c.second);
    }
}

TEST(LstZones, AddedZonesGetIdsAndNamesByTheDrawingShape)
{
    CLstZones layer;
    AddRect(layer, {0, 0, 5, 5}, 5); // a zone with its own id keeps it and its name
    {
        ShapeScope shape(kShapeRectangle);
        for (int i = 0; i < 3; ++i)
            layer.AddZone(std::make_unique<CDrawRect>(CRect{0, 0, 10, 10}));
    }
    {
        ShapeScope shape(kShapeEllipse);
        // The object is a CDrawRect like the others. The name "Circle" comes from the current
        // drawing shape, not from the class.
        layer.AddZone(std::make_unique<CDrawRect>(CRect{0, 0, 10, 10}));
    }
    // Each kind of name counts by itself: the first zone has the bare name, the following ones 1
    // and 2. The ids go on from 5, the highest one present.
    const wxString names[] = {"Z5", "Rectangle", "Rectangle 1", "Rectangle 2", "Circle"};
    const int ids[] = {5, 6, 7, 8, 9};
    ASSERT_EQ(layer.GetZoneCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(layer.GetZone(i)->GetDisplayName(), names[i]);
        EXPECT_EQ(layer.GetZone(i)->GetId(), ids[i]);
        EXPECT_EQ(layer.GetZone(i)->m_pOwner, &layer);
    }
    EXPECT_TRUE(layer.m_bModified);
    // The argument is an id and not an index: 7 is the zone at index 2. Id 0 gives the arena's
    // name, and an unknown id gives an empty text.
    EXPECT_EQ(layer.GetZoneName(0), "Arena");
    EXPECT_EQ(layer.GetZoneName(7), "Rectangle 1");
    EXPECT_EQ(layer.GetZoneName(42), "");
}

// A page that collects the messages posted to it.
class MessageSink : public wxEvtHandler
{
public:
    MessageSink()
    {
        Bind(platform::EVT_APP_MESSAGE,
             [this](wxThreadEvent& e) { received.push_back(platform::GetAppMessage(e)); });
    }
    // Posted events wait in the handler's queue, and no event loop runs in these tests. The
    // received list is therefore meaningful only after a call to this.
    void Pump()
    {
        // Processing with nothing queued is an assertion of the toolkit.
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
    }
    std::vector<platform::AppMessage> received;
};

TEST(LstZones, CopiesCloneTheZonesButNeverTheWindowOrTheHistory)
{
    LayerFixture f;
    MessageSink page;
    f.layer.m_pNotifyWnd = &page;
    f.layer.m_History.m_bEnabled = true;
    // The history is switched on and holds a state, so there is something the copy must not take
    // over.
    f.layer.m_History.PushState(f.layer, nullptr);
    f.layer.m_bAdjustable = true;
    f.layer.m_bAdjusted = true;
    f.layer.m_MainArenaName = "Cage A";
    f.layer.m_SecondaryArenas = {{"Cage B", {200, 10, 300, 110}}};
    f.layer.m_MaxFps = 25;

    CLstZones copy;
    copy.CopyFrom(f.layer);
    EXPECT_EQ(copy.m_pNotifyWnd, nullptr);
    EXPECT_FALSE(copy.m_History.m_bEnabled);
    EXPECT_TRUE(copy.m_History.m_Items.empty());
    // Of the two similar flags only m_bAdjusted is copied.
    EXPECT_FALSE(copy.m_bAdjustable);
    EXPECT_TRUE(copy.m_bAdjusted);
    // Starts as the opposite of the expected answer, so a comparison that never writes it fails.
    bool affects = true;
    EXPECT_FALSE(copy.IsDifferent(f.layer, affects));
    EXPECT_FALSE(affects);
    ASSERT_EQ(copy.GetZoneCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // The zones must be separate objects that belong to the copy, or editing or destroying one
        // layer would reach into the other.
        EXPECT_NE(copy.GetZone(i), f.layer.GetZone(i));
        EXPECT_EQ(copy.GetZone(i)->m_pOwner, &copy);
        EXPECT_EQ(copy.GetZone(i)->m_Name, f.layer.GetZone(i)->m_Name);
    }

    // Zones added to the copy (a test's, a worker's) are never announced to the original's page.
    copy.AddZone(std::make_unique<CDrawRect>(CRect{1, 1, 5, 5}));
    page.Pump();
    EXPECT_TRUE(page.received.empty());
    // The same change on the original does send a message. This proves that the sink works, so the
    // empty list above means something.
    f.layer.AddZone(std::make_unique<CDrawRect>(CRect{1, 1, 5, 5}));
    page.Pump();
    ASSERT_EQ(page.received.size(), 1u);
    EXPECT_EQ(page.received[0].message, kMsgZoneAdded);
    EXPECT_EQ(page.received[0].wParam, 0);
}

TEST(LstZones, ComparisonReportsEveryDifferenceAndWhetherItAffectsAnalysis)
{
    struct Case
    {
        const char* name;
        std::function<void(CLstZones&)> edit;
        bool different;
        bool affects;
    } cases[] = {
        {"identical", [](CLstZones&) {}, false, false},
        {"pen colour", [](CLstZones& l) { l.GetZone(1)->SetLineColor(RGB(1, 2, 3)); }, true, false},
        {"name", [](CLstZones& l) { l.GetZone(2)->SetName("other"); }, true, false},
        {"moved",
         [](CLstZones& l) {
             l.GetZone(2)->SetPosition({301, 100, 401, 200});
         },
         true, true},
        {"style of one zone, move of the next",
         [](CLstZones& l)
         {
             // The first difference found is only a matter of style. A comparison that stopped
             // there would miss the move of the next zone, which does affect analysis.
             l.GetZone(1)->SetLineColor(RGB(1, 2, 3));
             l.GetZone(2)->SetPosition({301, 100, 401, 200});
         },
         true, true},
        {"arena colour", [](CLstZones& l) { l.GetZone(0)->SetLineColor(RGB(1, 2, 3)); }, true, false},
        {"arena resized",
         [](CLstZones& l) {
             l.GetZone(0)->SetPosition({0, 0, 600, 479});
         },
         true, true},
        {"ruler moved",
         [](CLstZones& l) {
             l.GetZone(3)->SetPosition({10, 460, 320, 460});
         },
         true, true},
        {"one zone more",
         [](CLstZones& l) {
             AddRect(l, {0, 0, 5, 5}, 9);
         },
         true, true},
        {"frame rate", [](CLstZones& l) { l.m_MaxFps = -1; }, true, true},
        {"secondary arena",
         [](CLstZones& l) {
             l.m_SecondaryArenas.push_back({"B", {0, 0, 9, 9}});
         },
         true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerFixture a;
        CLstZones b;
        b.CopyFrom(a.layer);
        c.edit(b);
        bool affects = !c.affects;
        EXPECT_EQ(a.layer.IsDifferent(b, affects), c.different);
        EXPECT_EQ(affects, c.affects);
        // Compared from the other side too, because a zone that exists in only one of the layers
        // has to be noticed whichever layer is asked.
        EXPECT_EQ(b.IsDifferent(a.layer, affects), c.different);
        EXPECT_EQ(affects, c.affects);
    }
}

TEST(LstZones, RulerScaleComesFromTheRulerZone)
{
    struct Case
    {
        const char* name;
        CRect ruler;
        int length, unit;
        double expected;
    } cases[] = {
        {"centimetres", {10, 470, 320, 470}, 31, 0, 1.0}, {"millimetres", {10, 470, 320, 470}, 31, 1, 0.1},
        {"slanted", {0, 0, 30, 40}, 10, 0, 2.0},          {"no length yet", {10, 470, 320, 470}, 0, 1, 0.0},
        {"a point", {10, 470, 10, 470}, 31, 1, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LayerFixture f;
        f.layer.GetZone(3)->SetPosition(c.ruler);
        // The expected scale is millimetres per pixel, with unit 0 for centimetres and 1 for
        // millimetres. 31 cm over 310 pixels gives 310 / 310 = 1.0, and 31 mm gives 0.1. The
        // slanted ruler is 50 pixels long, so 10 cm gives 100 / 50 = 2.0. Without a length, or
        // with both ends on one point, the scale is 0 rather than a division by zero.
        f.layer.SetRuler(c.length, c.unit);
        EXPECT_DOUBLE_EQ(f.layer.GetRulerScale(), c.expected);
        // This is the horizontal extent only. For the slanted ruler it is 30, although the scale
        // uses the full length of 50.
        EXPECT_EQ(f.layer.m_RulerPixelWidth, c.ruler.right - c.ruler.left);
    }

    CLstZones none;
    // Without a ruler zone there is nothing to calibrate, so the length is not even stored.
    none.SetRuler(31, 0);
    EXPECT_EQ(none.m_RulerLength, 0);
    EXPECT_EQ(none.GetRulerScale(), 0.0);

    // After the picture is rescaled the calibration follows the ruler, not the sizes noted with it.
    LayerFixture f;
    f.layer.SetRuler(31, 0);
    ASSERT_TRUE(f.layer.SetImageSize(1280, 960, false, true));
    // The ruler has grown from 310 to 620 pixels for the same 31 cm, so each pixel now stands for
    // half as much.
    EXPECT_DOUBLE_EQ(f.layer.GetRulerScale(), 0.5);
}

TEST(LstZones, PictureSizeRescalesZonesAndArenasKeepingProportions)
{
    struct Case
    {
        int width, height;
        bool rescale;
        bool result;
        CRect zone;
        CRect secondary;
    } cases[] = {
        {1280, 960, true, true, {200, 200, 400, 400}, {400, 20, 600, 220}},
        {1280, 720, true, true, {150, 150, 300, 300}, {300, 15, 450, 165}},
        {320, 480, true, true, {50, 50, 100, 100}, {100, 5, 150, 55}},
        {640, 480, true, false, {100, 100, 200, 200}, {200, 10, 300, 110}},
        {1280, 960, false, false, {100, 100, 200, 200}, {200, 10, 300, 110}},
    };
    // One factor serves both directions, the smaller of the two ratios, so shapes are not
    // distorted. From 640 x 480 to 1280 x 720 the ratios are 2 and 1.5; 1.5 wins and {100, 100,
    // 200, 200} becomes {150, 150, 300, 300}.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        LayerFixture f;
        f.layer.m_SecondaryArenas = {{"B", {200, 10, 300, 110}}};
        // The result tells whether zones were rescaled. It is false when the size stays the same
        // or rescaling is not asked for, but the new size is stored in either case.
        EXPECT_EQ(f.layer.SetImageSize(c.width, c.height, false, c.rescale), c.result);
        EXPECT_EQ(f.layer.m_Width, c.width);
        EXPECT_EQ(PositionOf(*f.layer.FindObjectById(2)), c.zone);
        EXPECT_EQ(f.layer.m_SecondaryArenas[0].m_Rect, c.secondary);
    }

    // From no size at all nothing is rescaled.
    CLstZones fresh;
    AddRect(fresh, {10, 10, 20, 20}, 1);
    // The old size is 0 x 0, which gives no ratio to scale by.
    EXPECT_FALSE(fresh.SetImageSize(640, 480, false, true));
    EXPECT_EQ(PositionOf(*fresh.GetZone(0)), (CRect{10, 10, 20, 20}));
}

TEST(LstZones, PictureSizeCreatesTheMissingRuler)
{
    CLstZones layer;
    AddRect(layer, {10, 10, 20, 20}, 4);
    layer.m_bModified = false;
    layer.SetImageSize(640, 480, true, false);
    const CDrawObj* ruler = layer.FindRulerObject();
    ASSERT_NE(ruler, nullptr);
    // The ruler starts 10 pixels from the left and lies 10 above the bottom, and here it ends at
    // half the width.
    EXPECT_EQ(PositionOf(*ruler), (CRect{10, 470, 320, 470}));
    EXPECT_EQ(ruler->GetTypeRect(), ZoneKind::Ruler);
    EXPECT_EQ(ruler->GetId(), 5);
    EXPECT_EQ(ruler->m_LogPen.LineColor, RGB(253, 71, 0));
    EXPECT_EQ(ruler->m_pOwner, &layer);
    // The layer adds this ruler by itself, so it must not look like an edit.
    EXPECT_FALSE(layer.m_bModified);
    EXPECT_EQ(layer.m_RulerPixelWidth, 310);
    // The pixel width is known at once, but the scale stays 0 until SetRuler supplies a real
    // length.
    EXPECT_EQ(layer.GetRulerScale(), 0.0);

    // The second call finds the ruler that is already there, so no third zone appears.
    layer.SetImageSize(640, 480, true, false);
    EXPECT_EQ(layer.GetZoneCount(), 2);
}

TEST(LstZones, SecondaryArenasRoundTrip)
{
    // The lists cover no arena, one arena, and several with an empty name, a name beyond ASCII and
    // a negative coordinate.
    const std::vector<std::vector<tSecondaryArena>> lists = {
        {},
        {{"Cage B", {200, 10, 300, 110}}},
        {{"", {0, 0, 0, 0}}, {wxString::FromUTF8("Arène 2"), {-5, 3, 95, 40}}, {"C", {1, 2, 3, 4}}},
    };
    for (const auto& list : lists)
    {
        CLstZones layer;
        layer.m_MainArenaName = "Main arena";
        layer.m_SecondaryArenas = list;
        const wxString text = layer.FormatSecondaryArenas();
        CLstZones read;
        read.ParseSecondaryArenas(text);
        EXPECT_EQ(read.m_MainArenaName, "Main arena") << text;
        EXPECT_EQ(read.m_SecondaryArenas, list) << text;
    }
    CLstZones layer;
    layer.m_MainArenaName = "Main arena";
    layer.m_SecondaryArenas = {{"Cage B", {200, 10, 300, 110}}};
    // After the leading 2 come the main arena's name, the number of secondary arenas and then one
    // part for each. An arena is stored as left, top, width and height, so the right edge 300 is
    // written as 100.
    EXPECT_EQ(layer.FormatSecondaryArenas(), "2|Main arena|1|Cage B;200;10;100;100");
}

TEST(LstZones, DamagedSecondaryArenasFallBack)
{
    // The fallback is an interface text, which is why the language is fixed before the tests.
    const wxString defaultName = "Main arena";
    struct Case
    {
        const char* text;
        wxString mainName;
        std::vector<tSecondaryArena> arenas;
    } cases[] = {
        {"", defaultName, {}},
        {"1|2|A;0;0;10;10|B;5;5;10;10", defaultName, {{"A", {0, 0, 10, 10}}, {"B", {5, 5, 15, 15}}}},
        {"2|Arena X|2|A;0;0;10;10|B;5;5", "Arena X", {}},
        {"2|Arena X|3|A;0;0;10;10", "Arena X", {}},
        {"2|Arena X", "Arena X", {}},
        {"2||0", "", {}},
        {"|Arena X|1|A;0;0;10;10", defaultName, {}},
        {"2|Arena X|-4|A;0;0;10;10", "Arena X", {}},
        // A count nobody checked: must cost one failed read, not an allocation.
        {"2|Arena X|2147483647|A;0;0;10;10", "Arena X", {}},
        {"2|Arena X|1|A;0;0;10;10|B;5;5;10;10", "Arena X", {{"A", {0, 0, 10, 10}}}},
    };
    // A text that starts with 1 has no main name: the count follows at once and the default name
    // is used. With 2 the name is kept even if the arenas are damaged, and it may be empty. One
    // bad arena, or fewer than the count promises, drops the whole list, while parts beyond the
    // count are ignored.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CLstZones layer;
        // An old entry is put in first, so a parse that gives up early without clearing the list
        // would be noticed.
        layer.m_SecondaryArenas = {{"old", {1, 1, 2, 2}}};
        layer.ParseSecondaryArenas(c.text);
        EXPECT_EQ(layer.m_MainArenaName, c.mainName);
        EXPECT_EQ(layer.m_SecondaryArenas, c.arenas);
    }
}

TEST(LstZones, ArenaRectanglesAndNamesByIndex)
{
    LayerFixture f;
    f.layer.m_MainArenaName = "Main";
    f.layer.m_SecondaryArenas = {{"B", {300, 110, 200, 10}}};
    // The rectangle was stored with its corners swapped, and the caller gets it normalised.
    EXPECT_EQ(f.layer.GetArenaRect(0), (CRect{200, 10, 300, 110}));
    EXPECT_EQ(f.layer.GetArenaRect(-1), (CRect{0, 0, 639, 479}));
    // Index -1 means the main arena. An index past the end also gives the main arena's rectangle,
    // but its name is empty, so the name is what tells the two apart.
    EXPECT_EQ(f.layer.GetArenaRect(1), (CRect{0, 0, 639, 479}));
    EXPECT_EQ(f.layer.GetArenaName(-1), "Main");
    EXPECT_EQ(f.layer.GetArenaName(0), "B");
    EXPECT_EQ(f.layer.GetArenaName(1), "");
    EXPECT_EQ(f.layer.GetSecondaryArenaName(-1), "");

    CLstZones bare;
    bare.m_Width = 320;
    bare.m_Height = 240;
    // Without an arena zone the whole picture serves as the main arena.
    EXPECT_EQ(bare.GetArenaRect(-1), (CRect{0, 0, 320, 240}));
}

TEST(LstZones, ZonesFromIdLists)
{
    LayerFixture f;
    // Zone 5 becomes a line and zone 6 a hidden zone. Lines and rulers are left out even if the
    // list names them, as ",4,5," shows, while hidden zones depend on the flag.
    CDrawRect* line = AddRect(f.layer, {0, 0, 50, 50}, 5);
    line->SetTypeRect(ZoneKind::Line);
    AddRect(f.layer, {0, 0, 5, 5}, 6)->m_bHidden = true;
    struct Case
    {
        const char* list;
        bool negated, withArena, withHidden;
        std::vector<int> ids;
    } cases[] = {
        {"", false, false, false, {2, 3}},     {"", false, true, true, {1, 2, 3, 6}},
        {",3,1,", false, true, false, {1, 3}}, {",3,", false, false, false, {3}},
        {",-2,-1,", true, true, false, {2}},   {",2,", true, false, false, {}},
        {",4,5,", false, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        std::vector<CDrawObj*> out;
        // An empty list stands for every ordinary zone. The result follows the order of the layer
        // and not that of the list, so ",3,1," gives 1 and then 3. With negated set, a positive
        // entry such as ",2," matches nothing.
        f.layer.GetZonesFromIdList(out, c.list, c.negated, c.withArena, c.withHidden);
        std::vector<int> ids;
        for (const CDrawObj* z : out)
            ids.push_back(z->GetId());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(LstZones, DisplayFlagsTextRoundTrip)
{
    LayerFixture f;
    EXPECT_EQ(f.layer.GetDisplayFlagsText(), "");
    f.layer.SetZoneDisplayFlag(2, 0, true);
    f.layer.SetZoneDisplayFlag(3, 0, true);
    f.layer.SetZoneDisplayFlag(3, 0, false);
    // No zone has id 99, so this call must leave no trace in the text.
    f.layer.SetZoneDisplayFlag(99, 0, true);
    // Zone 2 was only switched on and stands in the first half alone. Zone 3 was switched on and
    // off again and stands in both.
    EXPECT_EQ(f.layer.GetDisplayFlagsText(), "2,3;3");

    LayerFixture other;
    other.layer.SetDisplayFlagsFromText("2,3;3");
    EXPECT_EQ(other.layer.GetDisplayFlagsText(), "2,3;3");
    // The text replaces the earlier flags instead of adding to them, and an empty one clears them
    // all.
    other.layer.SetDisplayFlagsFromText(";1");
    EXPECT_EQ(other.layer.GetDisplayFlagsText(), ";1");
    other.layer.SetDisplayFlagsFromText("");
    EXPECT_EQ(other.layer.GetDisplayFlagsText(), "");
}

TEST(LstZones, SourcePathsInsideTheExperimentFolderAreStoredRelative)
{
    const wxString sep(wxFILE_SEP_PATH);
    const wxString folder = "/data/Exp/";
    struct Case
    {
        bool camera;
        wxString stored;
        wxString folder;
        wxString inMemory;
        wxString saved;
    } cases[] = {
        {false, "..\\A_files\\trial1.avi", folder, "/data/Exp/A_files" + sep + "trial1.avi",
         "..\\A_files\\trial1.avi"},
        {false, "/DATA/exp/A_files/t.avi", folder, "/DATA/exp/A_files/t.avi", "..\\A_files\\t.avi"},
        {false, "/elsewhere/t.avi", folder, "/elsewhere/t.avi", "/elsewhere/t.avi"},
        {false, "", folder, "", ""},
        {true, "..\\Camera", folder, "..\\Camera", "..\\Camera"},
        // No experiment open: nothing to be relative to.
        {false, "/data/Exp/t.avi", "", "/data/Exp/t.avi", "/data/Exp/t.avi"},
    };
    // In memory a path is absolute. When saved, the experiment folder at its start is replaced by
    // "..\", with backslashes on any platform. The folder is matched without regard to case, so
    // "/DATA/exp/" counts as "/data/Exp/". A camera source is not a path and passes through
    // unchanged.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CLstZones layer;
        layer.SetSource(c.camera, c.stored, c.folder);
        EXPECT_EQ(layer.m_bWebcam, c.camera);
        EXPECT_EQ(layer.m_Source, c.inMemory);
        EXPECT_EQ(layer.GetSourceForSave(true, c.folder), c.saved);
        // Without the request for a relative path the source is given back just as it is held in
        // memory.
        EXPECT_EQ(layer.GetSourceForSave(false, c.folder), c.inMemory);
    }
}

// The picture's selection, by zone id.
class FakeSelection : public CZoneSelection
{
public:
    bool IsSelected(const CDrawObj* zone) const override { return m_ids.count(zone->GetId()) != 0; }
    void ClearSelection() override { m_ids.clear(); }
    void Select(CDrawObj* zone, bool add) override
    {
        if (!add)
            m_ids.clear();
        m_ids.insert(zone->GetId());
    }
    // Holds ids and not pointers, so no entry can dangle when a zone object is replaced, and tests
    // can compare it with a plain set.
    std::set<int> m_ids;
};

// A rectangle that notes what the layer asks it to draw.
class NotingZone : public CDrawRect
{
public:
    NotingZone(int id, std::string& log) : CDrawRect(CRect{0, 0, 10, 10}), m_log(log) { SetId(id); }
    // Drawing adds the id, and the tracker adds "t" and its state. "1t13t1" thus reads as zone 1,
    // its tracker in state 1, zone 3, its tracker in state 1.
    void Draw(platform::Canvas&, const CTestRecord*) override { m_log += std::to_string(GetId()); }
    void DrawTracker(platform::Canvas&, int state, double) override { m_log += "t" + std::to_string(state); }
    std::string& m_log;
};

TEST(LstZones, DrawingFollowsThePictureModeAndSelection)
{
    // Zones 1 shown, 2 hidden, 3 the ruler; zones 1 and 3 selected.
    struct Case
    {
        int mode;
        bool all;
        int shape;
        const char* drawn;
    } cases[] = {
        {1, false, kShapeSelect, "1t13t1"}, {1, true, kShapeSelect, "1t123t1"},
        {1, false, kShapeRectangle, "13"},  {3, false, kShapeSelect, "1t33t3"},
        {0, false, kShapeRectangle, "1"},   {0, true, kShapeRectangle, "12"},
        {7, true, kShapeSelect, "1t13t1"},  {8, false, kShapeSelect, "13"},
        {8, false, kShapeRectangle, ""},
    };
    // The zones keep a reference to this text. It is declared before the layer so that it outlives
    // them.
    std::string log;
    CLstZones layer;
    for (int id = 1; id <= 3; ++id)
        layer.AppendZone(std::make_unique<NotingZone>(id, log));
    layer.GetZone(1)->m_bShow = 0;
    layer.GetZone(2)->SetRuler(true);
    FakeSelection selection;
    selection.Select(layer.GetZone(0), true);
    selection.Select(layer.GetZone(2), true);
    platform::MatCanvas canvas(cv::Mat(20, 20, CV_8UC3));
    // The tracker state follows the mode: 1 in modes 1 and 7, 3 in mode 3. The rectangle cases and
    // mode 8 have no trackers. Asking for all zones brings in the hidden zone 2, but not in mode
    // 7. Mode 0 leaves out the ruler, and mode 8 draws nothing once a drawing shape is chosen.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shape " << c.shape << " all " << c.all);
        log.clear();
        ShapeScope shape(c.shape);
        layer.Draw(canvas, &selection, c.mode, c.all, 1.0, nullptr);
        EXPECT_EQ(log, c.drawn);
    }
    log.clear();
    // Without a selection the zones are drawn but no trackers, although the select shape is
    // current.
    layer.Draw(canvas, nullptr, 1, false, 1.0, nullptr);
    EXPECT_EQ(log, "13");
}

struct HistoryFixture : LayerFixture
{
    HistoryFixture() { layer.m_History.m_bEnabled = true; }
    // One state per call: zone 2 moved to x.
    bool PushAt(int x)
    {
        // The width stays 100 and only x varies, so ZoneX can later tell which state was restored.
        layer.GetZone(1)->SetPosition({x, 100, x + 100, 200});
        return layer.m_History.PushState(layer, &selection);
    }
    int ZoneX() const { return PositionOf(*layer.FindObjectById(2)).left; }
    // The tests do what undo and redo come down to: they set m_nCurrent themselves and then
    // restore that state. The index must lie within m_Items.
    void RestoreCurrent()
    {
        CZoneHistory& h = layer.m_History;
        h.RestoreItem(*h.m_Items[static_cast<size_t>(h.m_nCurrent)], layer, &selection);
    }
    FakeSelection selection;
};

TEST(ZoneHistory, KeepsTheLastTwentyStates)
{
    HistoryFixture f;
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(f.PushAt(i));
    CZoneHistory& h = f.layer.m_History;
    // The 25 states have x from 0 to 24. The list holds 20, so 5 to 24 remain and the current
    // index stops at 19.
    ASSERT_EQ(h.m_Items.size(), 20u);
    EXPECT_EQ(h.m_nCurrent, 19);
    // The oldest five went; undo reaches state 5 at most.
    h.m_nCurrent = 0;
    f.RestoreCurrent();
    EXPECT_EQ(f.ZoneX(), 5);
    h.m_nCurrent = 19;
    f.RestoreCurrent();
    EXPECT_EQ(f.ZoneX(), 24);
}

TEST(ZoneHistory, UndoRedoAndPushingAfterAnUndo)
{
    HistoryFixture f;
    CZoneHistory& h = f.layer.m_History;
    // Zone 2 already stands at 100 in the fixture, so the first state is the untouched layer with
    // nothing selected.
    ASSERT_TRUE(f.PushAt(100));
    f.selection.Select(f.layer.FindObjectById(3), false);
    ASSERT_TRUE(f.PushAt(110));
    // The highest id is part of a state as well. Going back to the first one must bring it to 0
    // again.
    f.layer.m_MaxIdZone = 40;
    ASSERT_TRUE(f.PushAt(120));
    // Nothing changed: no state.
    EXPECT_FALSE(h.PushState(f.layer, &f.selection));
    ASSERT_EQ(h.m_Items.size(), 3u);

    h.m_nCurrent = 0; // undo twice
    f.RestoreCurrent();
    EXPECT_EQ(f.ZoneX(), 100);
    EXPECT_TRUE(f.selection.m_ids.empty());
    EXPECT_EQ(f.layer.m_MaxIdZone, 0);
    EXPECT_EQ(f.layer.GetZoneCount(), 4);
    EXPECT_EQ(f.layer.GetZone(0)->m_pOwner, &f.layer);
    // The layer must find its arena among the restored zones, not through a pointer to a zone from
    // before.
    EXPECT_EQ(f.layer.FindArenaObject(), f.layer.GetZone(0));

    h.m_nCurrent = 1; // redo
    f.RestoreCurrent();
    EXPECT_EQ(f.ZoneX(), 110);
    EXPECT_EQ(f.selection.m_ids, (std::set<int>{3}));

    // A new state after an undo drops the states that could have been redone.
    ASSERT_TRUE(f.PushAt(130));
    ASSERT_EQ(h.m_Items.size(), 3u);
    EXPECT_EQ(h.m_nCurrent, 2);
    h.m_nCurrent = 1;
    f.RestoreCurrent();
    EXPECT_EQ(f.ZoneX(), 110);

    // Only the selection changed: a state.
    f.selection.ClearSelection();
    // The restored state had zone 3 selected. Clearing the selection alone is enough to make the
    // new state differ from it.
    EXPECT_TRUE(h.PushState(f.layer, &f.selection));

    h.m_bEnabled = false;
    // A history that is switched off records nothing, even though the zone has moved.
    EXPECT_FALSE(f.PushAt(140));
}

TEST(LstZones, ARectangleBecomesThePolygonOfItsCornersInItsPlace)
{
    LayerFixture f;
    CDrawObj* zone = f.layer.FindObjectById(3);
    // Stored upside down: the corners come from the normalised rectangle.
    zone->m_Position = {400, 200, 300, 100};
    zone->m_LogPen.LineColor = 0x123456;
    f.layer.m_bModified = false;
    ASSERT_TRUE(f.layer.ConvertRectToPolygon(zone));
    // The list now holds a new object at the same index, and the caller's pointer has to follow
    // it. The checks and the cast below rely on that.
    ASSERT_EQ(f.layer.GetZone(2), zone);
    ASSERT_TRUE(zone->IsPolygon());
    const auto* poly = static_cast<const CDrawPoly*>(zone);
    // The polygon's right and bottom corners lie one pixel beyond the rectangle's edges: 400
    // becomes 401 and 200 becomes 201.
    EXPECT_EQ(poly->GetVertices(), (std::vector<CPoint>{{300, 100}, {401, 100}, {401, 201}, {300, 201}}));
    EXPECT_EQ(zone->GetId(), 3);
    EXPECT_EQ(zone->GetDisplayName(), "Z3");
    EXPECT_EQ(zone->m_LogPen.LineColor, 0x123456u);
    EXPECT_EQ(zone->m_pOwner, &f.layer);
    EXPECT_EQ(zone->m_Position, (CRect{300, 100, 401, 201}));
    EXPECT_EQ(f.layer.GetZoneCount(), 4);
    EXPECT_TRUE(f.layer.m_bModified);

    // Not a plain rectangle of the list: nothing changes.
    CDrawObj* ruler = f.layer.FindRulerObject();
    EXPECT_FALSE(f.layer.ConvertRectToPolygon(ruler));
    EXPECT_EQ(ruler, f.layer.FindRulerObject());
    // The zone is a polygon by now, so a second conversion is refused.
    EXPECT_FALSE(f.layer.ConvertRectToPolygon(zone));
    // This rectangle lives on the stack and belongs to no layer, so the conversion has to refuse
    // it and leave the pointer as it was.
    CDrawRect outside({0, 0, 10, 10});
    CDrawObj* stranger = &outside;
    EXPECT_FALSE(f.layer.ConvertRectToPolygon(stranger));
    EXPECT_EQ(stranger, &outside);
}

} // namespace
