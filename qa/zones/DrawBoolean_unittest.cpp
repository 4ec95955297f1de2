#include "zones/DrawBoolean.h"

#include "LayerTestUtil.h"
#include "data/SQLite.h"
#include "platform/MatCanvas.h"
#include "testlib/TempDir.h"
#include "zones/DrawPoly.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// The table as a new experiment file creates it.
const char* const kCreateZones =
    "create table Zones(Id integer, IdProtocol integer, Name text default '', bArena integer default 0, "
    "bPoly integer default 0, TypeRect integer default 0, Points text default '', LineColor integer default "
    "16610052, LineWidth integer default 2, BkgColor integer default 16777215, BkgStyle integer default 0, "
    "BkgHatch integer default 3, BkgOutside integer default 0, Ordre integer default 0, DetectInZone integer "
    "default 0, PercentEntry integer default 70, PercentExit integer default 50, CountEntryIfInZoneAtStart "
    "integer default 0, HiddenZone text default '', bMovable integer default 0)";

CDrawBoolean* AddCombined(CLstZones& layer, int id, const wxString& points)
{
    auto* zone = new CDrawBoolean(CRect{});
    zone->SetId(id);
    layer.AddZone(zone);
    zone->SetFromPointsText(points, layer.GetWidth(), layer.GetHeight());
    return zone;
}

// A 100 by 100 arena (id 1) with the squares 3 (10..29), 5 (20..39), 7 (60..69, movable), a polygon
// square 8 (50..59 by 0..9), and 30, the union of 3 and 5. Sizes count pixels, edges included.
class CombinedZones : public testing::Test
{
protected:
    void SetUp() override
    {
        m_layer.m_Width = 100;
        m_layer.m_Height = 100;
        AddRect(m_layer, {0, 0, 99, 99}, 1, true);
        AddRect(m_layer, {10, 10, 29, 29}, 3);
        AddRect(m_layer, {20, 20, 39, 39}, 5);
        AddRect(m_layer, {60, 60, 69, 69}, 7, false, true);
        auto* poly = new CDrawPoly(CRect{});
        for (const CPoint p : {CPoint{50, 0}, CPoint{60, 0}, CPoint{60, 10}, CPoint{50, 10}})
            poly->AddVertex(p, nullptr);
        poly->SetId(8);
        m_layer.AddZone(poly);
        m_union = AddCombined(m_layer, 30, "0;0;2;3;5;");
    }

    CLstZones m_layer;
    CDrawBoolean* m_union = nullptr;
};

TEST_F(CombinedZones, PixelCountsOfTheOperations)
{
    struct Case
    {
        const char* points;
        int area;
    };
    const Case cases[] = {
        {"0;0;2;3;5;", 700},        {"0;1;2;3;5;", 100},           {"0;1;2;3;-5;", 300},
        {"0;0;1;-3;", 10000 - 400}, {"0;1;2;-3;-5;", 10000 - 700}, {"0;1;2;3;7;", 0},
        {"0;0;3;3;7;8;", 600},      {"0;1;2;30;-5;", 300},         {"0;0;2;3;99;", 400},
        {"0;0;3;3;5;", 0},          {"0;0;2147483647;3;5;", 0},    {"garbage", 0},
        {"0;2;2;3;5;", 0},
    };
    for (const auto& c : cases)
    {
        CDrawBoolean zone(CRect{});
        zone.m_pOwner = &m_layer;
        zone.SetId(40);
        zone.SetFromPointsText(c.points, 100, 100);
        EXPECT_EQ(zone.GetArea(), c.area) << c.points;
        zone.RebuildRegion();
        EXPECT_EQ(zone.m_Region.PixelCount(), c.area) << c.points;
        CRect box;
        zone.GetPosition(box);
        const auto b = zone.m_Region.BoundingBox();
        EXPECT_EQ(box, (CRect{b.left, b.top, b.right, b.bottom})) << c.points;
    }
}

TEST_F(CombinedZones, PresenceOfTheAnimal)
{
    CDrawBoolean* meet = AddCombined(m_layer, 31, "0;1;2;3;5;");
    CDrawBoolean* minus = AddCombined(m_layer, 32, "0;1;2;3;-5;");
    CDrawBoolean* outside = AddCombined(m_layer, 33, "0;0;1;-3;");
    struct Case
    {
        CDrawObj* zone;
        CPoint centre;
        int expected;
    };
    const Case cases[] = {
        {m_union, {15, 15}, 0}, {m_union, {35, 35}, 0}, {m_union, {50, 50}, 1},  {meet, {25, 25}, 0},
        {meet, {15, 15}, 1},    {minus, {15, 15}, 0},   {minus, {25, 25}, 1},    {outside, {50, 50}, 0},
        {outside, {99, 99}, 0}, {outside, {15, 15}, 1}, {outside, {100, 50}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zone->LocateAnimal(c.centre.x, c.centre.y, -1, -1, {}, nullptr, nullptr), c.expected)
            << c.zone->GetPointsText() << " at " << c.centre.x << "," << c.centre.y;

    // Share of a 10 by 10 contour inside the intersection (20..29): all, half (undecided), a fifth.
    meet->m_DetectInZone = 2;
    struct Share
    {
        int left;
        int expected;
    };
    for (const Share& c : {Share{20, 0}, Share{25, 2}, Share{28, 1}, Share{45, 1}})
    {
        std::vector<cv::Point> contour{{c.left, 20}, {c.left + 10, 20}, {c.left + 10, 30}, {c.left, 30}};
        EXPECT_EQ(meet->LocateAnimal(0, 0, 0, 0, contour, nullptr, nullptr), c.expected) << c.left;
    }

    CDrawBoolean empty(CRect{});
    empty.m_pOwner = &m_layer;
    EXPECT_EQ(empty.LocateAnimal(15, 15, 15, 15, {}, nullptr, nullptr), 2) << "no members: undecided";
    std::unique_ptr<CDrawObj> loose(m_union->Clone(nullptr));
    loose->m_pOwner = nullptr;
    EXPECT_EQ(loose->LocateAnimal(15, 15, 15, 15, {}, nullptr, nullptr), 2) << "no layer: undecided";
}

TEST_F(CombinedZones, DistanceToTheCombinedOutline)
{
    CDrawBoolean* minus = AddCombined(m_layer, 31, "0;0;2;3;-5;");
    CDrawBoolean* meet = AddCombined(m_layer, 32, "0;1;2;3;5;");
    struct Case
    {
        CDrawObj* zone;
        CPoint point;
        int zeroInside;
        double expected;
    };
    const Case cases[] = {
        {m_union, {45, 30}, 1, 6.0},
        {m_union, {15, 15}, 1, 0.0},
        // Inside the union through zone 3 alone: to the union's outline, not to zone 5's.
        {m_union, {22, 12}, 0, 2.0},
        // Inside zone 5, so outside "3 or not 5": its outline is zone 5's, 4 pixels away.
        {minus, {35, 35}, 1, 4.0},
        {meet, {35, 25}, 1, 6.0},
        {meet, {25, 25}, 0, 4.0},
        {meet, {25, 25}, 1, 0.0},
        {meet, {35, 25}, 0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.zone->GetDistance(c.point, nullptr, nullptr, c.zeroInside), c.expected)
            << c.zone->GetPointsText() << " at " << c.point.x << "," << c.point.y << " " << c.zeroInside;
}

TEST_F(CombinedZones, MembersThatLeadBackAreRefused)
{
    CDrawBoolean* outer = AddCombined(m_layer, 34, "0;0;1;30;");
    EXPECT_FALSE(m_union->SetMembers({3, 34}, CDrawBoolean::kUnion));
    EXPECT_FALSE(m_union->SetMembers({-30}, CDrawBoolean::kIntersection));
    EXPECT_EQ(m_union->GetPointsText(), "0;0;2;3;5;") << "a refusal changes nothing";
    // The dialog's copy carries the layer and the id, not the pointer.
    std::unique_ptr<CDrawObj> copy(m_union->Clone(nullptr));
    EXPECT_FALSE(static_cast<CDrawBoolean&>(*copy).SetMembers({34}, CDrawBoolean::kUnion));
    EXPECT_TRUE(m_union->SetMembers({3, 7}, CDrawBoolean::kIntersection));
    EXPECT_EQ(m_union->GetPointsText(), "0;1;2;3;7;");
    EXPECT_FALSE(outer->ContainsItself());
}

TEST_F(CombinedZones, DependenciesFollowEveryMember)
{
    CDrawBoolean* outsideMovable = AddCombined(m_layer, 31, "0;1;2;3;-7;");
    CDrawBoolean* nested = AddCombined(m_layer, 32, "0;0;1;30;");
    EXPECT_FALSE(m_union->HoldsMovable());
    EXPECT_TRUE(outsideMovable->HoldsMovable()) << "the outside of a movable zone moves with it";
    EXPECT_FALSE(outsideMovable->IsMovable());
    outsideMovable->SetMovable(true);
    EXPECT_FALSE(outsideMovable->IsMovable());

    struct Case
    {
        CDrawObj* zone;
        int id;
        bool expected;
    };
    const Case cases[] = {
        {nested, 30, true},  {nested, 3, true},         {nested, 7, false},
        {nested, 32, false}, {outsideMovable, 7, true}, {m_union, 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zone->UsesZone(&m_layer, c.id), c.expected) << c.zone->GetPointsText() << " " << c.id;
}

TEST_F(CombinedZones, ComparisonIgnoresMemberOrderAndOutline)
{
    std::unique_ptr<CDrawObj> other(m_union->Clone(nullptr));
    auto& b = static_cast<CDrawBoolean&>(*other);
    bool affects = true;
    b.m_Members = {5, 3};
    b.m_LogPen.LineColor ^= 0xFF;
    b.m_PercentEntry = 10;
    EXPECT_FALSE(m_union->IsDifferent(affects, b));
    EXPECT_FALSE(affects);
    b.m_Members = {3, 6};
    EXPECT_TRUE(m_union->IsDifferent(affects, b));
    EXPECT_TRUE(affects);
    b.m_Members = {3, 5};
    b.m_LogBrush.BkgColor ^= 0xFF;
    EXPECT_TRUE(m_union->IsDifferent(affects, b));
    EXPECT_FALSE(affects);
    CDrawRect rect(CRect{});
    EXPECT_TRUE(m_union->IsDifferent(affects, rect));
    EXPECT_TRUE(affects);
}

TEST_F(CombinedZones, DrawingFillsTheCombinedRegion)
{
    CDrawBoolean* minus = AddCombined(m_layer, 31, "0;1;2;3;-5;");
    minus->m_LogBrush = {kBrushSolid, RGB(255, 0, 0), 0};
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(255));
    platform::MatCanvas canvas(image);
    minus->Draw(canvas, nullptr);
    minus->RebuildRegion();
    int wrong = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x)
            wrong += (image.at<cv::Vec3b>(y, x) == cv::Vec3b(0, 0, 255)) != minus->m_Region.Contains(x, y);
    EXPECT_EQ(wrong, 0);
}

// A test's list field picks one member; the fake stands for the experiment's fields.
class FakeChoices : public CChoiceZoneSource
{
public:
    std::optional<int> FindChosenZoneId(const CTestRecord& test, int choiceZoneId) const override
    {
        if (&test != m_test || choiceZoneId != m_choiceId)
            return std::nullopt;
        return m_chosen;
    }

    const CTestRecord* m_test = nullptr;
    int m_choiceId = 0;
    std::optional<int> m_chosen;
};

TEST_F(CombinedZones, ChoiceStandsForTheTestsMember)
{
    CDrawBoolean* choice = AddCombined(m_layer, 40, "0;2;3;3;5;7;");
    const int storage[2] = {};
    const auto* test = reinterpret_cast<const CTestRecord*>(&storage[0]);
    const auto* otherTest = reinterpret_cast<const CTestRecord*>(&storage[1]);
    FakeChoices choices;
    choices.m_test = test;
    choices.m_choiceId = 40;
    choices.m_chosen = 7;
    const CChoiceZoneSource* previous = SetChoiceZoneSource(&choices);

    EXPECT_TRUE(choice->IsChoiceZone());
    EXPECT_EQ(choice->ResolveChoiceZone(test), m_layer.FindObjectById(7));
    EXPECT_EQ(choice->LocateAnimal(65, 65, -1, -1, {}, nullptr, test), 0);
    EXPECT_EQ(choice->LocateAnimal(15, 15, -1, -1, {}, nullptr, test), 1);
    EXPECT_DOUBLE_EQ(choice->GetDistance({75, 65}, nullptr, test, 1), 6.0);
    EXPECT_EQ(choice->GetArea(), 0);
    for (const CTestRecord* none : {static_cast<const CTestRecord*>(nullptr), otherTest})
    {
        EXPECT_EQ(choice->ResolveChoiceZone(none), nullptr);
        EXPECT_EQ(choice->LocateAnimal(65, 65, -1, -1, {}, nullptr, none), 2);
        EXPECT_DOUBLE_EQ(choice->GetDistance({75, 65}, nullptr, none, 1), 0.0);
    }

    // A choice that names itself is undecided, not endless.
    choices.m_chosen = 40;
    EXPECT_EQ(choice->LocateAnimal(65, 65, -1, -1, {}, nullptr, test), 2);
    EXPECT_DOUBLE_EQ(choice->GetDistance({75, 65}, nullptr, test, 1), 0.0);
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(255));
    platform::MatCanvas canvas(image);
    choice->Draw(canvas, test);
    choice->FillArea(canvas, RGB(0, 0, 0), false, {}, test);
    SetChoiceZoneSource(previous);
}

class ZoneShapeRows : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_db.Open(m_dir.FileW("experiment.mvdb")), 0);
        ASSERT_EQ(m_db.Execute(kCreateZones), 0);
        m_layer.m_Width = 100;
        m_layer.m_Height = 100;
    }

    void ReadIntoLayer()
    {
        for (auto& zone : ReadZoneRows(m_db, 1, &m_layer, 100, 100))
            m_layer.AppendZone(std::move(zone));
    }

    testlib::TempDir m_dir;
    SQLite::Database m_db;
    CLstZones m_layer;
};

TEST_F(ZoneShapeRows, BothKindsAreWrittenAndReadBack)
{
    CDrawPoly poly(CRect{});
    for (const CPoint p : {CPoint{10, 10}, CPoint{50, 10}, CPoint{30, 40}})
        poly.AddVertex(p, nullptr);
    poly.SetId(2);
    poly.SetName("Nest");
    poly.m_DetectInZone = 2;
    poly.m_bHidden = true;
    CDrawBoolean combined(CRect{});
    combined.SetId(9);
    combined.SetName("Open part");
    combined.m_Members = {2, -4};
    combined.m_nOperation = CDrawBoolean::kIntersection;
    ASSERT_EQ(WriteZoneRows(m_db, 1, {&poly, &combined}), 0);

    SQLite::TablePtr rows = m_db.Query("select bPoly, TypeRect, Points from Zones order by Id");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ(rows->GetInt("bPoly"), 1);
    EXPECT_EQ(rows->GetInt("TypeRect"), kZonePolygon);
    EXPECT_EQ(rows->GetString("Points"), "10;10;50;40|3|10;10|50;10|30;40|");
    ASSERT_TRUE(rows->MoveNext());
    EXPECT_EQ(rows->GetInt("bPoly"), 0);
    EXPECT_EQ(rows->GetInt("TypeRect"), kZoneCombined);
    EXPECT_EQ(rows->GetString("Points"), "0;1;2;2;-4;");

    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 2);
    const CDrawObj* expected[] = {&poly, &combined};
    for (int i = 0; i < 2; ++i)
    {
        CDrawObj* back = m_layer.GetZone(i);
        EXPECT_EQ(back->m_pOwner, &m_layer);
        back->m_LogPen.Width.y = expected[i]->m_LogPen.Width.y;
        bool affects = false;
        EXPECT_FALSE(back->IsDifferent(affects, *expected[i])) << i;
    }
    EXPECT_TRUE(m_layer.GetZone(0)->IsPolygon());
    EXPECT_TRUE(m_layer.GetZone(1)->IsCombined());
    EXPECT_EQ(m_layer.GetZone(1)->m_bPen, 0);
}

TEST_F(ZoneShapeRows, KindsComeFromTheirColumns)
{
    ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,bPoly,TypeRect,Points,LineWidth) values "
                           "(1,1,1,0,'10;10;50;40||3||10;10|50;10|30;40',4), (2,1,0,5,'0;0;1;1;',4), "
                           "(3,1,0,0,'1;2;3;4',4)"),
              0);
    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 3);
    const auto* poly = dynamic_cast<const CDrawPoly*>(m_layer.GetZone(0));
    ASSERT_TRUE(poly) << "bPoly wins over TypeRect";
    EXPECT_EQ(poly->m_Points, (std::vector<CPoint>{{10, 10}, {50, 10}, {30, 40}}));
    EXPECT_EQ(poly->m_LogPen.Width, (CPoint{4, 4}));
    const auto* combined = dynamic_cast<const CDrawBoolean*>(m_layer.GetZone(1));
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->m_bPen, 0) << "a combined zone keeps its outline off";
    EXPECT_EQ(combined->GetMembers(), std::vector<int>{1});
    EXPECT_TRUE(dynamic_cast<const CDrawRect*>(m_layer.GetZone(2)));
}

// A damaged file in which combined zones hold each other must read and answer without recursing.
TEST_F(ZoneShapeRows, CyclesReadFromRowsContainNothing)
{
    ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,TypeRect,Points,DetectInZone) values "
                           "(3,1,0,'10;10;29;29',0), (20,1,5,'0;0;2;3;21;',0), (21,1,5,'0;0;1;20;',2), "
                           "(22,1,5,'0;1;2;22;3;',0), (23,1,5,'0;0;1;21;',0), (24,1,5,'0;0;1;3;',0)"),
              0);
    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 6);
    for (int id : {20, 21, 22, 23})
    {
        auto* zone = static_cast<CDrawBoolean*>(m_layer.FindObjectById(id));
        ASSERT_TRUE(zone) << id;
        EXPECT_EQ(zone->ContainsItself(), id != 23) << id;
        EXPECT_EQ(zone->GetArea(), 0) << id;
        EXPECT_FALSE(zone->ContainsPoint(15, 15, nullptr)) << id;
        std::vector<cv::Point> contour{{12, 12}, {20, 12}, {20, 20}, {12, 20}};
        EXPECT_EQ(zone->LocateAnimal(15, 15, 15, 15, contour, nullptr, nullptr), 1) << id;
        EXPECT_DOUBLE_EQ(zone->GetDistance({50, 50}, nullptr, nullptr, 1), 0.0) << id;
        EXPECT_FALSE(zone->HoldsMovable()) << id;
        EXPECT_FALSE(zone->UsesZone(&m_layer, 99)) << id;
        cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(255));
        platform::MatCanvas canvas(image);
        zone->Draw(canvas, nullptr);
        zone->FillArea(canvas, RGB(0, 0, 0), true, {}, nullptr);
    }
    EXPECT_TRUE(m_layer.FindObjectById(20)->UsesZone(&m_layer, 3));
    EXPECT_EQ(m_layer.FindObjectById(24)->GetArea(), 400) << "its neighbours read as usual";
}

} // namespace
