/*
 * Checks zones combined from other zones of a layer by union, intersection or choice. Members come
 * from text or SetMembers and are looked up by id in the owner layer; a negative id means the part
 * of the arena outside that zone. The fixture's small squares let pixel counts and distances be
 * worked out by hand. A choice zone instead asks a global source which member a given test uses,
 * so its test installs a source and puts the old one back.
 */
#include "zones/DrawBoolean.h"

#include "LayerTestUtil.h"
#include "platform/MatCanvas.h"
#include "zones/DrawPoly.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// Hands the zone to the layer, which owns it; the returned pointer is only good while the zone
// stays there. The zone is added before its text is read, since the member ids refer to zones of
// that layer.
CDrawBoolean* AddCombined(CLstZones& layer, int id, const wxString& points)
{
    auto* zone = new CDrawBoolean(CRect{});
    zone->SetId(id);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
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
        // The polygon does not count its right and bottom edges, so corners at 50 and 60 give 10
        // by 10 pixels, like a rectangle from 60 to 69.
        for (const CPoint p : {CPoint{50, 0}, CPoint{60, 0}, CPoint{60, 10}, CPoint{50, 10}})
            poly->AddVertex(p, nullptr);
        poly->SetId(8);
        m_layer.AddZone(std::unique_ptr<CDrawObj>(poly));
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
    // The text is 0, the operation (0 union, 1 intersection, 2 choice), the member count and the
    // ids. Zones 3 and 5 have 400 pixels each and share 100, so the union is 400 + 400 - 100 = 700
    // and 3 without 5 is 300. The missing zone 99 is skipped, while a count that does not match
    // the ids leaves the zone empty. A choice has no area of its own.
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
    // 0 means inside and 1 outside. The outside of zone 3 ends at the arena's edge, which is why
    // (99, 99) is in it and (100, 50) is not.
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
    std::unique_ptr<CDrawObj> loose(m_union->Clone());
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
    // The last argument picks the side that reads 0: with 1 a point inside does, with 0 a point
    // outside. From (45, 30) the nearest pixel of the union is at x 39, hence 6; from (25, 25) the
    // intersection 20..29 ends 4 pixels away.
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
    // Zone 34 already contains 30, so making it a member of 30 would send anything that follows
    // the members round in a loop. Naming itself, even as its outside, is the same loop.
    EXPECT_FALSE(m_union->SetMembers({3, 34}, CDrawBoolean::kUnion));
    EXPECT_FALSE(m_union->SetMembers({-30}, CDrawBoolean::kIntersection));
    EXPECT_EQ(m_union->GetPointsText(), "0;0;2;3;5;") << "a refusal changes nothing";
    // The dialog's copy carries the layer and the id, not the pointer.
    std::unique_ptr<CDrawObj> copy(m_union->Clone());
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
    // The position of a combined zone comes from its members, so asking for it to be movable has
    // no effect.
    outsideMovable->SetMovable(true);
    EXPECT_FALSE(outsideMovable->IsMovable());

    // nested names only zone 30, but 30 uses 3, so the search goes through the members' own
    // members. A zone does not count as using itself.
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
    std::unique_ptr<CDrawObj> other(m_union->Clone());
    auto& b = static_cast<CDrawBoolean&>(*other);
    // Starts as true so that the first call has to write it. Changed members set it, while a
    // changed fill colour is a difference that leaves it false.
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
    // Counts mismatches both ways: red outside the region and any other colour inside it, so an
    // outline of another colour over the edge pixels would show too. OpenCV orders the channels
    // blue, green, red, which makes RGB(255, 0, 0) read as (0, 0, 255).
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
    // Answers for one test and one choice zone only; no value means no choice, which the zone
    // reports as undecided.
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
    // The two pointers serve only as identities: they point at plain ints, not records, so they
    // may be compared but not read through.
    const int storage[2] = {};
    const auto* test = reinterpret_cast<const CTestRecord*>(&storage[0]);
    const auto* otherTest = reinterpret_cast<const CTestRecord*>(&storage[1]);
    FakeChoices choices;
    choices.m_test = test;
    choices.m_choiceId = 40;
    choices.m_chosen = 7;
    // The source is global and choices is a local, so the previous one must be put back at the
    // end. The checks up to there are EXPECTs, which carry on after a failure and so still reach
    // that line.
    const CChoiceZoneSource* previous = SetChoiceZoneSource(&choices);

    EXPECT_TRUE(choice->IsChoiceZone());
    EXPECT_EQ(choice->ResolveChoiceZone(test), m_layer.FindObjectById(7));
    EXPECT_EQ(choice->LocateAnimal(65, 65, -1, -1, {}, nullptr, test), 0);
    EXPECT_EQ(choice->LocateAnimal(15, 15, -1, -1, {}, nullptr, test), 1);
    // Measured from zone 7 alone, whose right edge is at 69: 75 - 69 = 6.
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
    // The pixels are not compared: drawing and filling a zone that chooses itself just have to
    // return.
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(255));
    platform::MatCanvas canvas(image);
    choice->Draw(canvas, test);
    choice->FillArea(canvas, RGB(0, 0, 0), false, {}, test);
    SetChoiceZoneSource(previous);
}

} // namespace
