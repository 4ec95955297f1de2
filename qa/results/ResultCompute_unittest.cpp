#include "results/ResultCompute.h"

#include "ResultsTestUtil.h"
#include "protocol/Behavior.h"
#include "protocol/RecBehavior.h"
#include "results/ResultTypes.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

using namespace resultstest;

namespace
{

// 11 samples 100 ms apart moving 10 px each along y = 50, from x = 0 to x = 100, at 1 mm per px:
// 100 mm in 1 s. Zone A (x >= 50) is entered at the sample of 500 ms.
struct tLineTest : tArenaTest
{
    tLineTest() { SetLine(test, 11, 100, 0, 10, 50); }
};

void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " value " << i;
}

TEST(ResultCompute, HandComputedValuesOfAStraightRun)
{
    struct Case
    {
        const char* what;
        int type;
        const char* selection;
        int measure;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"average speed in the arena, mm/s", kResultAverageSpeed, ",1,", 0, {100}},
        {"distance in A, mm", kResultDistanceInZone, ",2,", 0, {50}},
        {"time in A, s", kResultTimeInZone, ",2,", 0, {0.5}},
        {"time in A with a measure", kResultTimeInZoneMeasure, ",2,", 0, {0.5}},
        {"entries of A", kResultEntries, ",2,", 0, {1}},
        {"exits of A", kResultExits, ",2,", 0, {0}},
        {"latency to enter A, s", kResultEntryLatency, ",2,", 0, {0.5}},
        {"latency to be in A, s", kResultPresenceLatency, ",2,", 0, {0.5}},
        {"visits of A", kResultVisits, ",2,", 0, {1}},
        {"longest visit of A, s", kResultLongestVisit, ",2,", 0, {0.5}},
        {"shortest visit of A, s", kResultShortestVisit, ",2,", 0, {0.5}},
        {"mean visit of A, s", kResultMeanVisit, ",2,", 0, {0.5}},
        {"least distance to A, mm", kResultMinDistance, ",2,", 0, {0}},
        {"greatest distance to A, mm", kResultMaxDistance, ",2,", 0, {50}},
        {"distance outside A, mm", kResultDistanceInZone, ",-2,", 0, {50}},
        {"time outside A, s", kResultTimeInZone, ",-2,", 0, {0.5}},
        {"time in A as a share of the test, %",
         kResultTimeInZoneMeasure,
         ",2,",
         kMeasurePercentOfTotal,
         {50}},
        {"time in A and outside it as shares of both, %",
         kResultTimeInZoneMeasure,
         ",2,-2,",
         kMeasurePercentOfSelected,
         {50, 50}},
        {"distance in A as a share of the run, %",
         kResultDistanceInZone,
         ",2,",
         kMeasurePercentOfTotal,
         {50}},
        {"activity in the arena, s", kResultActivity, ",1,", 0, {1}},
        {"inactivity in the arena, s", kResultInactivity, ",1,", 0, {0}},
        {"activity in A as a share of the time in A, %",
         kResultActivity,
         ",2,",
         kMeasurePercentOfSelected,
         {100}},
        // Arena, then A inside, then A outside: the layer's order, inside zones first.
        {"every zone, inside then outside", kResultDistanceInZone, "", 0, {100, 50, 50}},
    };
    for (const Case& c : cases)
    {
        tLineTest f;
        CResultProperties d = Definition(c.type, c.selection, c.measure);
        ExpectValues(f.Compute(d), c.expected, c.what);
    }
}

TEST(ResultCompute, SurfaceMeasuresUseTheZoneAndTheArenaAreas)
{
    // A covers 151 x 101 px of the arena's 201 x 101 (both edges included), at 1 mm per px.
    const double zone = 151.0 * 101.0;
    const double arena = 201.0 * 101.0;
    struct Case
    {
        const char* what;
        int type;
        const char* selection;
        int measure;
        double expected;
    };
    const Case cases[] = {
        {"time in A per mm²", kResultTimeInZoneMeasure, ",2,", kMeasurePerSurface, 0.5 / zone},
        {"distance in A per mm²", kResultDistanceInZone, ",2,", kMeasurePerSurface, 50 / zone},
        {"time outside A per mm² of the rest of the arena", kResultTimeInZoneMeasure, ",-2,",
         kMeasurePerSurface, 0.5 / (arena - zone)},
        {"time in A weighted by its share of the arena", kResultTimeInZoneMeasure, ",2,",
         kMeasureSurfaceWeighted, 0.5 * zone / arena},
    };
    for (const Case& c : cases)
    {
        tLineTest f;
        CResultProperties d = Definition(c.type, c.selection, c.measure);
        const auto values = f.Compute(d);
        ASSERT_EQ(values.size(), 1u) << c.what;
        EXPECT_NEAR(values[0], c.expected, 1e-12) << c.what;
    }
}

TEST(ResultCompute, StepsAreCutInProportionAtPeriodBounds)
{
    struct Case
    {
        const char* what;
        int type;
        const char* selection;
        std::int64_t start, end;
        double expected;
        int measure = 0;
    };
    const Case cases[] = {
        {"arena distance in [250, 750)", kResultDistanceInZone, ",1,", 250, 750, 50},
        {"A distance in [250, 750)", kResultDistanceInZone, ",2,", 250, 750, 25},
        {"A time in [250, 750)", kResultTimeInZone, ",2,", 250, 750, 0.25},
        {"arena speed in [250, 750)", kResultAverageSpeed, ",1,", 250, 750, 100},
        {"share of [250, 750) in A", kResultTimeInZoneMeasure, ",2,", 250, 750, 50, kMeasurePercentOfTotal},
        // The period starts at x = 45, out of A; the animal is in A from the next sample on.
        {"A time from 450 ms", kResultTimeInZone, ",2,", 450, 1500, 0.5},
        {"A entries from 450 ms", kResultEntries, ",2,", 450, 1500, 1},
        // A period that begins inside A opens a visit without an entry.
        {"A visits from 650 ms", kResultVisits, ",2,", 650, 1500, 1},
        {"A entries from 650 ms", kResultEntries, ",2,", 650, 1500, 0},
        {"A time from 650 ms", kResultTimeInZone, ",2,", 650, 1500, 0.35},
        {"a period after the track", kResultTimeInZone, ",2,", 2000, 3000, 0},
    };
    for (const Case& c : cases)
    {
        tLineTest f;
        CResultProperties d = Definition(c.type, c.selection, c.measure, 3);
        AddPeriod(d.m_Periods, PeriodMs(c.start, c.end));
        const auto values = f.Compute(d);
        ASSERT_EQ(values.size(), 1u) << c.what;
        EXPECT_NEAR(values[0], c.expected, 1e-9) << c.what;
    }
}

TEST(ResultCompute, APeriodBegunJustAfterAnExitOpensNoVisit)
{
    // From x = 110 back by 10 px every 150 ms: the animal is in A (x >= 50) at 900 ms and out at
    // 1050 ms; at 1000 ms, where the second second begins, it stands at x = 43, out of A.
    tArenaTest f;
    SetLine(f.test, 11, 150, 110, -10, 50);
    struct Case
    {
        const char* what;
        int type;
        double expected;
    };
    const Case cases[] = {
        {"visits", kResultVisits, 0},
        {"entries", kResultEntries, 0},
        // The cut step is credited as the animal stood at the period's start, not at the sample
        // before it.
        {"time", kResultTimeInZone, 0},
        {"mean visit", kResultMeanVisit, 0},
    };
    for (const bool masks : {true, false})
        for (const int mode : {2, 3})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(testing::Message()
                             << c.what << (masks ? " by masks" : " zone by zone") << " mode " << mode);
                UseMaskWalk(masks);
                CResultProperties d = Definition(c.type, ",2,", 0, mode);
                if (mode == 2)
                {
                    d.m_SegmentLength = 1;
                    d.m_SegmentUnit = 2;
                }
                else
                    AddPeriod(d.m_Periods, PeriodMs(1000, 2000));
                const auto values = f.Compute(d);
                ASSERT_FALSE(values.empty());
                EXPECT_NEAR(values.back(), c.expected, 1e-9);
                if (mode == 2 && c.type == kResultVisits)
                {
                    EXPECT_EQ(values.front(), 1);
                }
                d.m_Type = kResultZoneSequence;
                wxString text;
                f.Compute(d, nullptr, &text);
                EXPECT_EQ(text, mode == 2 ? "0:2;" : "");
            }
    UseMaskWalk(true);
}

TEST(ResultCompute, TimeSegmentsSplitTheTrack)
{
    // 21 samples over 2 s, 5 px a step: 50 mm in each second; A is entered at exactly 1 s.
    tArenaTest f;
    SetLine(f.test, 21, 100, 0, 5, 50);
    CResultProperties d = Definition(kResultDistanceInZone, ",1,2,", 0, 2);
    d.m_SegmentLength = 1;
    d.m_SegmentUnit = 2;
    ExpectValues(f.Compute(d), {50, 0, 50, 50}, "distances per second, arena and A");

    d.m_Type = kResultZoneSequence;
    d.m_Selection = ",2,";
    int count = 0;
    wxString text;
    f.Compute(d, &count, &text);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(text, "0:2;1:2;");

    // A unit only a legacy text can hold: the whole test is one period.
    d.m_Type = kResultDistanceInZone;
    d.m_Selection = ",1,";
    d.m_SegmentUnit = 7;
    ExpectValues(f.Compute(d), {100}, "unknown segment unit");
}

TEST(ResultCompute, EverySegmentMeasuresDistancesFromPlacesMetBefore)
{
    // 20 samples 100 ms apart going to and fro between x = 150 (in A, 50 mm from its edges) and
    // x = 10 (40 mm from A): each 1 s segment meets both places again. Values: A and outside A
    // in each segment.
    tArenaTest f;
    f.test.m_Track.RemoveAll();
    for (int i = 0; i < 20; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 100;
        p.ImgX = i % 2 == 0 ? 150 : 10;
        p.ImgY = 50;
        p.HeadX = p.ImgX;
        p.HeadY = 50;
        f.test.m_Track.AddPoint(p, true);
    }
    f.test.m_Track.SetScale(0.0);
    f.test.m_Track.SetScale(f.test.m_Protocol.m_Zones.GetRulerScale());
    const struct
    {
        int type;
        std::vector<double> expected;
    } cases[] = {{kResultMinDistance, {0, 0, 0, 0}},
                 {kResultMaxDistance, {40, 50, 40, 50}},
                 {kResultMinHeadDistance, {0, 0, 0, 0}},
                 {kResultMaxHeadDistance, {40, 50, 40, 50}}};
    for (const auto& c : cases)
    {
        CResultProperties d = Definition(c.type, ",2,-2,", 0, 2);
        d.m_SegmentLength = 1;
        d.m_SegmentUnit = 2;
        ExpectValues(f.Compute(d), c.expected, "type " + std::to_string(c.type));
    }
}

TEST(ResultCompute, ZoneSequenceListsEntriesByPeriod)
{
    // Starts in zone 3, later enters zone 5.
    tArenaTest f;
    AddZone(f.test.m_Protocol.m_Zones, {0, 0, 30, 100}, 3);
    AddZone(f.test.m_Protocol.m_Zones, {70, 0, 100, 100}, 5);
    SetLine(f.test, 11, 100, 0, 10, 50);
    CResultProperties d = Definition(kResultZoneSequence, ",3,5,");
    int count = 0;
    wxString text;
    f.Compute(d, &count, &text);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, "0:3;0:5;");

    d.m_Selection = ",-3,";
    f.Compute(d, &count, &text);
    EXPECT_EQ(text, "0:-3;");
}

TEST(ResultCompute, StartInZoneRules)
{
    // The track starts inside A, leaves it and comes back.
    struct Case
    {
        int type;
        bool ignoreStart;
        double expected;
    };
    const Case cases[] = {
        {kResultEntries, false, 2},        {kResultEntries, true, 1},
        {kResultEntryLatency, false, 0},   {kResultEntryLatency, true, 0.3},
        {kResultVisits, false, 2},         {kResultPresenceLatency, false, 0},
        {kResultExits, false, 1},          {kResultShortestVisit, false, 0.1},
        {kResultLongestVisit, false, 0.2}, {kResultMeanVisit, false, 0.15},
    };
    for (const Case& c : cases)
    {
        tArenaTest f;
        SetTrack(f.test,
                 {{0, 0, 60, 50}, {1, 100, 70, 50}, {2, 200, 40, 50}, {3, 300, 60, 50}, {4, 400, 70, 50}});
        CResultProperties d = Definition(c.type, ",2,");
        d.m_IgnoreStartInZone = c.ignoreStart;
        const auto values = f.Compute(d);
        ASSERT_EQ(values.size(), 1u) << c.type;
        EXPECT_NEAR(values[0], c.expected, 1e-9) << "type " << c.type << " ignore " << c.ignoreStart;
    }
}

TEST(ResultCompute, UndecidedPresenceNeitherEntersNorLeaves)
{
    // A is tested on the head; the head is lost for one sample while in A.
    tArenaTest f;
    f.test.m_Protocol.m_Zones.FindObjectById(2)->m_DetectInZone = 1;
    SetTrack(f.test,
             {{0, 0, 10, 50, 10, 50}, {1, 100, 20, 50, 60, 50}, {2, 200, 30, 50}, {3, 300, 40, 50, 70, 50}});
    CResultProperties entries = Definition(kResultEntries, ",2,");
    ExpectValues(f.Compute(entries), {1}, "entries");
    CResultProperties time = Definition(kResultTimeInZone, ",2,");
    ExpectValues(f.Compute(time), {0.2}, "time in A");
}

TEST(ResultCompute, NothingToMeasureGivesNoValueOrMinusOne)
{
    tLineTest f;
    CResultProperties none = Definition(kResultTimeInZone, ",42,");
    int count = -1;
    EXPECT_TRUE(f.Compute(none, &count).empty());
    EXPECT_EQ(count, 0) << "no selected zone";

    // Zone 3 is never entered: latencies and minimum distances stay without value.
    AddZone(f.test.m_Protocol.m_Zones, {150, 0, 200, 20}, 3);
    for (const int type : {kResultEntryLatency, kResultPresenceLatency})
    {
        CResultProperties d = Definition(type, ",3,");
        ExpectValues(f.Compute(d), {-1}, "never entered");
    }
    CResultProperties mean = Definition(kResultMeanVisit, ",3,");
    ExpectValues(f.Compute(mean), {0}, "no visit: a mean of 0");

    tArenaTest empty;
    CResultProperties d = Definition(kResultTimeInZone, ",1,");
    EXPECT_TRUE(empty.Compute(d, &count).empty());
    EXPECT_EQ(count, 0) << "no sample";
}

// Samples 100 ms apart along y = 50; -1 is a sample where the animal was not detected.
void SetXs(CTestRecord& test, std::initializer_list<int> xs)
{
    test.m_Track.RemoveAll();
    int i = 0;
    for (const int x : xs)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 100;
        p.ImgX = x;
        p.ImgY = x < 0 ? -1 : 50;
        test.m_Track.AddPoint(p, true);
        ++i;
    }
    test.m_Track.SetScale(0.0);
    test.m_Track.SetScale(test.m_Protocol.m_Zones.GetRulerScale());
}

// A step starts at the sample before, detected or not: the time of undetected samples belongs to
// no zone, and a step from an undetected sample covers no distance. Values: arena, then A (x >= 50).
TEST(ResultCompute, UndetectedSamplesGiveTheirTimeToNoZoneAndNoDistance)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> xs;
        double trackDistance;
        std::vector<std::pair<int, std::vector<double>>> values;
    };
    const Case cases[] = {
        // Steps of 100 ms: 0-100 (10 mm), the one to 400 from the undetected 300 (no distance),
        // 400-500 (10 mm). Half the test's 500 ms is 250.
        {"lost inside A",
         {60, 70, -1, -1, 80, 90},
         20,
         {{kResultTimeInZone, {0.3, 0.3}},
          {kResultDistanceInZone, {20, 20}},
          {kResultAverageSpeed, {20 / 0.3, 20 / 0.3}},
          {kResultLongestVisit, {0.3, 0.3}},
          {kResultShortestVisit, {0.3, 0.3}},
          {kResultMeanVisit, {0.3, 0.3}},
          {kResultEntries, {1, 1}},
          {kResultExits, {0, 0}},
          {kResultVisits, {1, 1}},
          {kResultEntryLatency, {0, 0}}}},
        // Lost out of A, found in it: the step after the gap enters A and counts for the arena.
        {"lost across the border of A",
         {20, 30, -1, -1, 60, 70},
         20,
         {{kResultTimeInZone, {0.3, 0.1}},
          {kResultDistanceInZone, {20, 10}},
          {kResultAverageSpeed, {20 / 0.3, 100}},
          {kResultEntries, {1, 1}},
          {kResultVisits, {1, 1}},
          // A latency is the time elapsed until the entry, the gap's included.
          {kResultEntryLatency, {0, 0.4}},
          {kResultPresenceLatency, {0, 0.4}},
          {kResultMinDistance, {0, 0}},
          {kResultMaxDistance, {0, 30}}}},
        // The test runs from the first sample: 400 ms, of which two steps are walked.
        {"lost at the start",
         {-1, -1, 60, 70, 80},
         20,
         {{kResultTimeInZone, {0.2, 0.2}},
          {kResultDistanceInZone, {20, 20}},
          {kResultEntries, {1, 1}},
          {kResultEntryLatency, {0, 0}},
          {kResultShortestVisit, {0.2, 0.2}}}},
        // Found out of A after a lost start, entering it on the last sample, 500 ms in.
        {"lost at the start, out of A",
         {-1, -1, 20, 30, 40, 50},
         30,
         {{kResultTimeInZone, {0.3, 0}},
          {kResultEntryLatency, {0, 0.5}},
          {kResultPresenceLatency, {0, 0.5}}}},
        // The last detected sample ends the track's last step: the visit under way is closed.
        {"lost at the end",
         {60, 70, 80, -1, -1},
         20,
         {{kResultTimeInZone, {0.2, 0.2}},
          {kResultDistanceInZone, {20, 20}},
          {kResultShortestVisit, {0.2, 0.2}},
          {kResultMeanVisit, {0.2, 0.2}}}},
    };
    for (const bool masks : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (masks ? " by masks" : " zone by zone"));
            UseMaskWalk(masks);
            tArenaTest f;
            SetXs(f.test, c.xs);
            EXPECT_NEAR(f.test.m_Track.GetTotalDistance(), c.trackDistance, 1e-9);
            double maxSpeed = f.test.m_Track.GetMaxSpeed(true);
            EXPECT_NEAR(maxSpeed, 100, 1e-9) << "no step crosses the gap";
            for (const auto& [type, expected] : c.values)
            {
                CResultProperties d = Definition(type, ",1,2,");
                ExpectValues(f.Compute(d), expected, wxString::Format("type %d", type).ToStdString());
            }
            // The share of the test's time: the time of the gap is nobody's.
            CResultProperties share = Definition(kResultTimeInZoneMeasure, ",1,", kMeasurePercentOfTotal);
            const double length = (static_cast<double>(c.xs.size()) - 1) * 100;
            const double arenaMs = c.values.begin()->second[0] * 1000;
            ExpectValues(f.Compute(share), {arenaMs * 100 / length}, "share of the arena");
        }
    UseMaskWalk(true);
}

// Segments of 1 s over 1.5 s; the animal, in A throughout, is lost from 800 to 1100 ms. Neither
// segment is credited the gap; the second begins at the step after it, a visit under way.
TEST(ResultCompute, AGapAcrossASegmentBorderBelongsToNeitherSegment)
{
    const struct
    {
        int type;
        int measure;
        std::vector<double> expected;
    } cases[] = {
        {kResultTimeInZone, 0, {0.7, 0.4}},
        // The second segment holds the test's last 500 ms: its share is of them.
        {kResultTimeInZoneMeasure, kMeasurePercentOfTotal, {70, 80}},
        {kResultDistanceInZone, 0, {7, 3}},
        {kResultVisits, 0, {1, 1}},
        {kResultEntries, 0, {1, 0}},
        {kResultLongestVisit, 0, {0.7, 0.4}},
        {kResultShortestVisit, 0, {0.7, 0.4}},
    };
    for (const bool masks : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (masks ? " by masks" : " zone by zone"));
            UseMaskWalk(masks);
            tArenaTest f;
            SetXs(f.test, {60, 61, 62, 63, 64, 65, 66, 67, -1, -1, -1, -1, 72, 73, 74, 75});
            CResultProperties d = Definition(c.type, ",2,", c.measure, 2);
            d.m_SegmentLength = 1;
            d.m_SegmentUnit = 2;
            ExpectValues(f.Compute(d), c.expected, "segments");
        }
    UseMaskWalk(true);
}

// 17 samples over 1.6 s in segments of 1 s: the second segment holds the test's last 600 ms, and a
// share of it is a share of those.
TEST(ResultCompute, APartialLastSegmentSharesTheTimeItHolds)
{
    tArenaTest f;
    SetLine(f.test, 17, 100, 60, 1, 50);
    for (const auto& [type, measure] : {std::pair{kResultTimeInZoneMeasure, kMeasurePercentOfTotal},
                                        {kResultActivity, kMeasurePercentOfTotal}})
    {
        CResultProperties d = Definition(type, ",2,", measure, 2);
        d.m_SegmentLength = 1;
        d.m_SegmentUnit = 2;
        ExpectValues(f.Compute(d), {100, 100}, wxString::Format("type %d", type).ToStdString());
    }
}

// The line enters A (x >= 50) at the sample of 500 ms. A period beginning on that sample counts
// the entry, with a latency of 0; one beginning 50 ms before counts it after 50 ms; one beginning
// 50 ms after finds the animal already in A: a visit, no entry.
TEST(ResultCompute, APeriodBeginningOnAnEntrySampleCountsTheEntry)
{
    const struct
    {
        std::int64_t start;
        double entries, latency, presence, visits, time;
    } cases[] = {
        {500, 1, 0, 0, 1, 0.5},
        {450, 1, 0.05, 0.05, 1, 0.5},
        {550, 0, -1, 0.05, 1, 0.45},
    };
    for (const bool masks : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "from " << c.start << (masks ? " by masks" : " zone by zone"));
            UseMaskWalk(masks);
            tLineTest f;
            for (const auto& [type, expected] : {std::pair{kResultEntries, c.entries},
                                                 {kResultEntryLatency, c.latency},
                                                 {kResultPresenceLatency, c.presence},
                                                 {kResultVisits, c.visits},
                                                 {kResultTimeInZone, c.time}})
            {
                CResultProperties d = Definition(type, ",2,", 0, 3);
                AddPeriod(d.m_Periods, PeriodMs(c.start, 1500));
                ExpectValues(f.Compute(d), {expected}, wxString::Format("type %d", type).ToStdString());
            }
        }
    // Time segments: A is entered on the sample of exactly 1 s, where the second segment begins.
    for (const bool masks : {true, false})
    {
        UseMaskWalk(masks);
        tArenaTest f;
        SetLine(f.test, 21, 100, 0, 5, 50);
        CResultProperties d = Definition(kResultEntries, ",1,2,", 0, 2);
        d.m_SegmentLength = 1;
        d.m_SegmentUnit = 2;
        // The first segment's last step ends on the entry too.
        ExpectValues(f.Compute(d), {1, 1, 0, 1}, "entries per second, arena and A");
        d.m_Type = kResultEntryLatency;
        ExpectValues(f.Compute(d), {0, 1, -1, 0}, "latencies per second, arena and A");
    }
    UseMaskWalk(true);
}

TEST(ResultCompute, HiddenZoneBridgesAVanishingAtItsBorder)
{
    // The animal walks up to H's left border, is lost for frames 3 to 9 and reappears there:
    // hidden in H for the 7 missing frames of 40 ms, and credited with the gap less one frame.
    for (const bool hidden : {true, false})
    {
        tArenaTest f;
        CDrawRect* h = AddZone(f.test.m_Protocol.m_Zones, {100, 0, 150, 100}, 3);
        h->m_bHidden = hidden;
        h->m_HiddenDistance = 5;
        h->m_HiddenUnit = 1;
        SetTrack(f.test, {{0, 0, 80, 50},
                          {1, 40, 90, 50},
                          {2, 80, 98, 50},
                          {10, 400, 98, 50},
                          {11, 440, 90, 50},
                          {12, 480, 80, 50}});
        CResultProperties entries = Definition(kResultEntries, ",3,");
        ExpectValues(f.Compute(entries), {hidden ? 1.0 : 0.0}, hidden ? "hidden entries" : "plain entries");
        CResultProperties time = Definition(kResultTimeInZone, ",3,");
        // 320 ms less the frame of the reappearance, then the step out of it.
        ExpectValues(f.Compute(time), {hidden ? 0.32 : 0.0}, hidden ? "hidden time" : "plain time");
        // Distances leave hiding places out altogether.
        CResultProperties far = Definition(kResultMaxDistance, ",3,");
        ExpectValues(f.Compute(far), hidden ? std::vector<double>{} : std::vector<double>{20},
                     "distance to H");
    }
}

TEST(ResultCompute, ImmobilityFollowsTheProtocolDelay)
{
    // Still for 70 s, one sample a second, then moving for 10 s.
    struct Case
    {
        int unit;
        int delay;
        double inactive;
        double active;
    };
    const Case cases[] = {
        {2, 1, 70, 10}, {2, 2, 0, 80}, {1, 30, 70, 10}, {0, 70001, 0, 80}, {0, 70000, 70, 10}};
    for (const Case& c : cases)
    {
        tArenaTest f;
        f.test.m_Protocol.m_InactivityUnit = c.unit;
        f.test.m_Protocol.m_InactivityDelay = c.delay;
        f.test.m_Track.RemoveAll();
        for (int i = 0; i <= 80; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 1000;
            p.ImgX = i <= 70 ? 10 : 10 + (i - 70) * 5;
            p.ImgY = 50;
            f.test.m_Track.AddPoint(p, true);
        }
        f.test.m_Track.SetScale(1.0);
        CResultProperties inactivity = Definition(kResultInactivity, ",1,");
        ExpectValues(f.Compute(inactivity), {c.inactive}, "inactivity, unit " + std::to_string(c.unit));
        CResultProperties activity = Definition(kResultActivity, ",1,");
        ExpectValues(f.Compute(activity), {c.active}, "activity, unit " + std::to_string(c.unit));
    }
}

TEST(ResultCompute, SpeedRangesShareTheTestTime)
{
    // One second at 50 mm/s, then one at 150 mm/s.
    struct Case
    {
        const char* what;
        double step, low, high;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"up to the largest speed", 100, 0, 0, {50, 50}}, {"fixed ranges", 50, 0, 200, {0, 50, 0, 50, 0}},
        {"from a lower bound", 100, 100, 0, {50}},        {"no step", 0, 0, 0, {}},
        {"maximum under the minimum", 10, 100, 50, {}},
    };
    for (const Case& c : cases)
    {
        tArenaTest f;
        f.test.m_Track.RemoveAll();
        for (int i = 0; i <= 20; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 100;
            p.ImgX = i <= 10 ? i * 5 : 50 + (i - 10) * 15;
            p.ImgY = 50;
            f.test.m_Track.AddPoint(p, true);
        }
        f.test.m_Track.SetScale(1.0);
        CResultProperties d = Definition(kResultSpeedByRange, ",1,", 0, 2);
        d.m_SegmentLength = 1;
        d.m_SegmentUnit = 2;
        d.m_RangeStep = c.step;
        d.m_RangeMin = c.low;
        d.m_RangeMax = c.high;
        int count = -1;
        ExpectValues(f.Compute(d, &count), c.expected, c.what);
        EXPECT_EQ(count, static_cast<int>(c.expected.size())) << c.what;
    }

    tArenaTest f;
    SetLine(f.test, 11, 100, 0, 10, 50);
    CResultProperties listed = Definition(kResultSpeedByRange, ",1,", 0, 2);
    listed.m_SegmentLength = 1;
    listed.m_SegmentUnit = 2;
    listed.m_UniformRanges = false;
    listed.m_Ranges = {{"slow", 0, 100}, {"fast", 100, 1000}};
    ExpectValues(f.Compute(listed), {0, 100}, "listed ranges: 100 mm/s is fast");
    listed.m_PeriodMode = 0;
    listed.m_SegmentLength = 0;
    ExpectValues(f.Compute(listed), {0, 100}, "one averaging period: the whole test");
}

// Behaviour 7 shown during [200, 500] and [700, 900] ms of a 1 s test.
struct tBehaviorTest : tLineTest
{
    tBehaviorTest()
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = 7;
        test.m_Protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
        auto list = std::make_unique<CListRecBehavior>(-1, 7, 'a', 0);
        list->InsertOccurrence({200, 500});
        list->InsertOccurrence({700, 900});
        test.m_RecBehaviors.m_Lists.push_back(std::move(list));
        test.m_DateAnalyse = 1;
        context.m_VideoMs = 2000;
    }
};

TEST(ResultCompute, BehaviourOccurrences)
{
    struct Case
    {
        int mode;
        std::int64_t start, end;
        std::vector<double> expected; // types 20 to 25
    };
    const Case cases[] = {
        {0, 0, 0, {0.3, 0.2, 0.25, 0.5, 0.2, 2}},
        // The video's 2 s.
        {4, 0, 0, {0.3, 0.2, 0.25, 0.5, 0.2, 2}},
        // Already under way at the period start: latency 0, the overlap only.
        {3, 400, 1000, {0.2, 0.1, 0.15, 0.3, 0, 2}},
        {3, 950, 1000, {0, 0, 0, 0, -1, 0}},
        {3, 600, 600, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        for (int type = kResultLongestBehavior; type <= kResultBehaviorCount; ++type)
        {
            tBehaviorTest f;
            CResultProperties d = Definition(type, ",7,", 0, c.mode);
            if (c.mode == 3)
                AddPeriod(d.m_Periods, PeriodMs(c.start, c.end));
            const auto values = f.Compute(d);
            ASSERT_EQ(values.size(), 1u) << "type " << type << " mode " << c.mode;
            EXPECT_NEAR(values[0], c.expected[type - kResultLongestBehavior], 1e-9)
                << "type " << type << " mode " << c.mode << " period " << c.start;
        }

    tBehaviorTest f;
    CResultProperties share = Definition(kResultBehaviorDuration, ",7,", kMeasurePercentOfTotal);
    ExpectValues(f.Compute(share), {50}, "share of the test");
    CResultProperties unknown = Definition(kResultBehaviorCount, ",8,");
    int count = -1;
    EXPECT_TRUE(f.Compute(unknown, &count).empty());
    EXPECT_EQ(count, 0);
}

// The period opens at once and closes when the animal first enters A, at 500 ms.
void UntilEnteringA(CResultProperties& d)
{
    d.m_StartEvent.m_Type = EventTrigger::AtOnce;
    d.m_EndEvent.m_Type = EventTrigger::ZoneEntries;
    d.m_EndEvent.m_IdZone = 2;
    d.m_EndEvent.m_Count = 1;
}

TEST(ResultCompute, EventPeriodRunsFromTheStartSampleToTheEndSample)
{
    struct Case
    {
        const char* what;
        int type;
        const char* selection;
        int measure;
        double expected;
    };
    const Case cases[] = {
        // The step that reaches A ends the period and counts in it.
        {"arena distance", kResultDistanceInZone, ",1,", 0, 50},
        {"arena time as a share of the period", kResultTimeInZoneMeasure, ",1,", kMeasurePercentOfTotal, 100},
        {"the last visit closes with the period", kResultShortestVisit, ",1,", 0, 0.5},
        {"A is entered as the period ends", kResultEntries, ",2,", 0, 1},
        {"no time in A", kResultTimeInZone, ",2,", 0, 0},
    };
    for (const Case& c : cases)
    {
        tLineTest f;
        CResultProperties d = Definition(c.type, c.selection, c.measure, 1);
        UntilEnteringA(d);
        ExpectValues(f.Compute(d), {c.expected}, c.what);
    }

    // An end that never comes: the period runs to the last sample.
    tLineTest f;
    CResultProperties open = Definition(kResultTimeInZoneMeasure, ",2,", kMeasurePercentOfTotal, 1);
    open.m_StartEvent.m_Type = EventTrigger::AtOnce;
    open.m_EndEvent.m_Type = EventTrigger::Never;
    ExpectValues(f.Compute(open), {50}, "open period");
    // A start that never comes: an empty period.
    CResultProperties never = Definition(kResultDistanceInZone, ",1,", 0, 1);
    never.m_StartEvent.m_Type = EventTrigger::Never;
    ExpectValues(f.Compute(never), {0}, "never started");
}

TEST(ResultCompute, BehaviourPeriodModes)
{
    struct Case
    {
        const char* what;
        int mode;
        std::vector<double> totals; // type 23, s, per period
    };
    const Case cases[] = {
        {"events on the track", 1, {0.3}},
        {"segments of the track", 2, {0.5}},
        {"from the events' times over the video", 5, {0.5}},
        {"segments of the video", 6, {0.5, 0}},
        {"listed periods of the video", 7, {0.2}},
        // A number that is no mode, as a damaged definition may hold: no periods, no values.
        {"no mode", 8, {}},
        {"a negative mode", -1, {}},
    };
    for (const Case& c : cases)
    {
        tBehaviorTest f;
        CResultProperties d = Definition(kResultBehaviorDuration, ",7,", 0, c.mode);
        d.m_SegmentLength = 1;
        d.m_SegmentUnit = 2;
        if (c.mode == 1)
            UntilEnteringA(d);
        if (c.mode == 5)
        {
            // From the start of the video, for 1 s.
            d.m_StartEvent.m_Type = EventTrigger::AtOnce;
            d.m_EndEvent.m_Type = EventTrigger::AfterDuration;
            d.m_EndEvent.m_Duration = 1;
            d.m_EndEvent.m_DurationUnit = 2;
        }
        if (c.mode == 7)
            AddPeriod(d.m_Periods, PeriodMs(400, 800));
        ExpectValues(f.Compute(d), c.totals, c.what);
    }
}

TEST(ResultCompute, ImageTypesComeThroughTheOneEntryPoint)
{
    tLineTest f;
    for (const int type : {kResultHeatmap, kResultTrackImage})
    {
        CResultProperties d = Definition(type, "");
        tComputedResult out;
        ASSERT_TRUE(ComputeResult(f.test, d, f.context, out)) << type;
        EXPECT_FALSE(out.m_Image.empty()) << type;
        EXPECT_TRUE(out.m_Values.empty()) << type;
    }
    CResultProperties d = Definition(kResultDistanceInZone, ",2,");
    tComputedResult out;
    ASSERT_TRUE(ComputeResult(f.test, d, f.context, out));
    EXPECT_EQ(out.m_Count, 1);
    ExpectValues(out.m_Values, {50}, "numbers");
}

} // namespace

TEST(ResultCompute, ColumnsOfAnotherTrackOrOfAnEarlierStateAreNotRead)
{
    // 16 samples: A is entered at 500 ms and the track ends at 1500 ms, 1 s in A.
    struct Case
    {
        const char* what;
        int samplesBefore;
        bool otherTrack;
    };
    const Case cases[] = {
        {"built for the track as it is", 16, false},
        {"built before the track grew", 11, false},
        {"built for another track of as many samples", 16, true},
    };
    for (const Case& c : cases)
    {
        tLineTest f;
        tLineTest other;
        // The other track enters A only at 1000 ms.
        SetLine(other.test, 16, 100, 0, 5, 50);
        SetLine(f.test, c.samplesBefore, 100, 0, 10, 50);
        CTrackColumns columns;
        columns.Build(c.otherTrack ? other.test.m_Track : f.test.m_Track);
        SetLine(f.test, 16, 100, 0, 10, 50);
        for (const int type : {kResultTimeInZone, kResultMaxDistance})
        {
            CResultProperties d = Definition(type, ",2,");
            std::vector<double> values;
            wxString text;
            ASSERT_EQ(ComputeTestResult(f.test, d, f.context, values, text, &columns), 1) << c.what;
            EXPECT_NEAR(values[0], type == kResultTimeInZone ? 1.0 : 50.0, 1e-6)
                << c.what << ", type " << type;
        }
    }
}

TEST(ResultCompute, TheWalkByMasksGivesTheBitsOfTheZoneByZoneWalk)
{
    // Six zones over each other, two tested at the head, and a track that starts late, loses
    // samples and heads, stays still for a while and wanders through every zone.
    CTestRecord test;
    CLstZones& layer = test.m_Protocol.m_Zones;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddZone(layer, {20, 20, 620, 460}, 1, true);
    AddZone(layer, {40, 40, 200, 200}, 2);
    AddZone(layer, {300, 60, 500, 260}, 3)->m_nShape = ZoneKind::Ellipse;
    CDrawRect* head = AddZone(layer, {100, 250, 300, 440}, 4);
    head->m_nShape = ZoneKind::RoundRect;
    head->m_DetectInZone = 1;
    AddZone(layer, {150, 150, 350, 350}, 5);
    // Its corner lies 5 px from where the animal stands still.
    AddZone(layer, {450, 380, 600, 450}, 6)->m_DetectInZone = 1;
    AddRuler(layer);
    test.m_Protocol.m_InactivityUnit = 2;
    test.m_Protocol.m_InactivityDelay = 1;
    test.m_Track.RemoveAll();
    for (int i = 0; i < 3000; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 40;
        // Standing still, its times step back once, as an edited track's may.
        p.MilliSec -= i >= 1300 ? 8000 : 0;
        const double a = std::min(i, 1000) * 0.02 + std::max(i - 1400, 0) * 0.02;
        if (i >= 50 && i % 37 != 0)
        {
            p.ImgX = 320 + static_cast<int>(260 * std::cos(a) + 30 * std::sin(a * 7));
            p.ImgY = 240 + static_cast<int>(180 * std::sin(a * 1.3) + 20 * std::cos(a * 5));
            // Standing still, it turns its head round, in and out of zone 6.
            const double turn = i > 1000 && i < 1400 ? i * 0.05 : a;
            if (i % 11 != 0)
            {
                p.HeadX = p.ImgX + static_cast<int>(12 * -std::sin(turn));
                p.HeadY = p.ImgY + static_cast<int>(12 * std::cos(turn));
            }
        }
        test.m_Track.AddPoint(p, true);
    }
    test.m_Track.SetScale(0.0);
    test.m_Track.SetScale(layer.GetRulerScale());
    test.m_InfosAnalyse.m_first[0] = 60;

    const auto setPeriods = [](CResultProperties& d, int choice)
    {
        if (choice == 1)
        {
            d.m_PeriodMode = 2;
            d.m_SegmentLength = 10;
            d.m_SegmentUnit = 2;
        }
        else if (choice == 2)
        {
            d.m_PeriodMode = 3;
            d.m_Periods.m_Items = {PeriodMs(5000, 30000), PeriodMs(20000, 60000), PeriodMs(100000, 200000)};
        }
    };
    const wxString selections[] = {"", ",3,-2,-4,6,", ",1,"};
    CTrackColumns columns;
    columns.Build(test.m_Track);
    columns.BuildZones(test);
    int nonZero = 0;
    for (int type = 0; type <= kResultMaxHeadDistance; ++type)
        for (int choice = 0; choice < 3; ++choice)
            for (const wxString& selection : selections)
            {
                SCOPED_TRACE(testing::Message() << "type " << type << ", periods " << choice << ", zones \""
                                                << selection << "\"");
                std::vector<double> values[2];
                wxString texts[2];
                int counts[2] = {0, 0};
                for (const bool masks : {true, false})
                {
                    UseMaskWalk(masks);
                    CResultProperties d = Definition(type, selection);
                    d.m_RangeStep = 20;
                    setPeriods(d, choice);
                    counts[masks] = ComputeTestResult(test, d, tResultContext(), values[masks], texts[masks]);
                }
                UseMaskWalk(true);
                // The walk by masks again, reading the zones from the columns.
                CResultProperties d = Definition(type, selection);
                d.m_RangeStep = 20;
                setPeriods(d, choice);
                std::vector<double> shared;
                wxString sharedText;
                EXPECT_EQ(ComputeTestResult(test, d, tResultContext(), shared, sharedText, &columns),
                          counts[0]);
                EXPECT_EQ(sharedText, texts[0]);
                ASSERT_EQ(shared.size(), values[0].size());
                for (std::size_t i = 0; i < shared.size(); ++i)
                {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(shared[i]),
                              std::bit_cast<std::uint64_t>(values[0][i]))
                        << "value " << i << " from the columns' zones: " << shared[i] << " and "
                        << values[0][i];
                }
                EXPECT_EQ(counts[0], counts[1]);
                EXPECT_EQ(texts[0], texts[1]);
                ASSERT_EQ(values[0].size(), values[1].size());
                for (std::size_t i = 0; i < values[0].size(); ++i)
                {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(values[0][i]),
                              std::bit_cast<std::uint64_t>(values[1][i]))
                        << "value " << i << ": " << values[0][i] << " and " << values[1][i];
                    nonZero += values[1][i] > 0;
                }
            }
    // The walks had something to agree on.
    EXPECT_GT(nonZero, 300);
}

namespace
{

// Zones of every shape over a 200 x 200 frame: a rectangle, an ellipse, a rounded rectangle tested
// at the head, a polygon, the union of the first two, and two that the columns do not hold (one
// tested by the share of its area the outline covers, one a choice of zones).
struct tShapesTest
{
    tShapesTest()
    {
        CLstZones& layer = test.m_Protocol.m_Zones;
        layer.m_Width = 200;
        layer.m_Height = 200;
        AddZone(layer, {10, 10, 190, 190}, 1, true);
        AddZone(layer, {50, 50, 100, 100}, 2);
        AddZone(layer, {60, 20, 140, 80}, 3)->m_nShape = ZoneKind::Ellipse;
        CDrawRect* head = AddZone(layer, {20, 110, 90, 180}, 4);
        head->m_nShape = ZoneKind::RoundRect;
        head->m_DetectInZone = 1;
        auto* poly = new CDrawPoly(CRect{});
        for (const CPoint p : {CPoint{100, 100}, CPoint{180, 100}, CPoint{140, 170}})
            poly->AddVertex(p, nullptr);
        poly->SetId(5);
        layer.AddZone(std::unique_ptr<CDrawObj>(poly));
        auto* both = new CDrawBoolean(CRect{});
        both->SetId(6);
        layer.AddZone(std::unique_ptr<CDrawObj>(both));
        both->SetFromPointsText("0;0;2;2;3;", layer.GetWidth(), layer.GetHeight());
        AddZone(layer, {120, 120, 170, 160}, 7)->m_DetectInZone = 2;
        auto* choice = new CDrawBoolean(CRect{});
        choice->SetId(8);
        layer.AddZone(std::unique_ptr<CDrawObj>(choice));
        choice->SetFromPointsText("0;2;2;2;5;", layer.GetWidth(), layer.GetHeight());
        AddRuler(layer);

        // Every corner and edge of the shapes, the pixels either side of them, then a sweep of the
        // frame; some samples undetected, some without a head, some standing still.
        std::vector<CPoint> points;
        for (const int x : {9,  10,  11,  19,  20,  21,  49,  50,  51,  60,  75,
                            99, 100, 101, 139, 140, 141, 179, 180, 181, 190, 191})
            for (const int y : {9,  10,  11,  19,  20,  21,  49,  50,  51,  79,  80,  81,
                                99, 100, 101, 109, 110, 111, 169, 170, 171, 179, 180, 181})
                points.push_back({x, y});
        for (int y = 0; y < 200; y += 7)
            for (int x = 0; x < 200; x += 5)
                points.push_back({x, y});
        test.m_Track.RemoveAll();
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            const int k = static_cast<int>(i);
            tMyPoint p;
            p.NumFrame = k;
            p.MilliSec = k * 40;
            if (k % 13 != 5)
            {
                p.ImgX = points[i].x;
                p.ImgY = points[k % 17 == 3 ? i - 1 : i].y;
                if (k % 11 != 7)
                {
                    // The head a few pixels off, so that it crosses edges the centre does not.
                    p.HeadX = points[(i * 7) % points.size()].x;
                    p.HeadY = points[(i * 7) % points.size()].y;
                }
                p.Contour = {{p.ImgX - 3, p.ImgY - 3}, {p.ImgX + 3, p.ImgY - 3}, {p.ImgX + 3, p.ImgY + 3}};
            }
            test.m_Track.AddPoint(p, true);
        }
        test.m_Track.SetScale(0.0);
        test.m_Track.SetScale(layer.GetRulerScale());
    }

    CTestRecord test;
};

} // namespace

TEST(ResultCompute, TheColumnsZoneBitsAreEachZonesOwnAnswer)
{
    struct Case
    {
        const char* what;
        int angle;
    };
    for (const Case& c : {Case{"as drawn", 0}, Case{"in a turned arena", 25}})
    {
        SCOPED_TRACE(c.what);
        tShapesTest f;
        f.test.m_EffectiveAdjust.SetAngle(c.angle);
        CTrackColumns columns;
        columns.Build(f.test.m_Track);
        columns.BuildZones(f.test);
        ASSERT_TRUE(columns.HoldsZonesOf(f.test));
        const CLstZones& layer = f.test.m_Protocol.m_Zones;
        const CTrackSamples& samples = f.test.m_Track.GetSamples();
        ASSERT_EQ(columns.ZoneBits().size(), static_cast<std::size_t>(samples.size()));
        int held = 0, inside = 0, undecided = 0;
        for (const auto& zone : layer.GetZones())
        {
            const int bit = columns.ZoneBit(zone.get());
            const int id = zone->GetId();
            if (id == 7 || id == 8)
            {
                EXPECT_EQ(bit, -1) << "zone " << id << " reads the outline or another zone";
                continue;
            }
            ASSERT_GE(bit, 0) << "zone " << id;
            ++held;
            for (int i = 0; i < samples.size(); ++i)
            {
                const tMyPoint& p = samples[i];
                const CTrackColumns::tZoneBits bits = columns.ZoneBits()[static_cast<std::size_t>(i)];
                int expected = 2;
                if (p.ImgX >= 0)
                    expected = zone->LocateAnimal(p.ImgX, p.ImgY, p.HeadX, p.HeadY, p.Contour,
                                                  &f.test.m_EffectiveAdjust, &f.test);
                const int answer = !(bits.m_Answered >> bit & 1) ? 2 : bits.m_Region >> bit & 1 ? 0 : 1;
                EXPECT_EQ(answer, expected) << "zone " << id << ", sample " << i << " at " << p.ImgX << ", "
                                            << p.ImgY << ", head " << p.HeadX << ", " << p.HeadY;
                inside += expected == 0;
                undecided += expected == 2;
            }
        }
        EXPECT_EQ(held, 7);
        // The track met every kind of answer.
        EXPECT_GT(inside, 500);
        EXPECT_GT(undecided, 100);
    }
}

TEST(ResultCompute, ZoneBitsOfEarlierZonesAreNotRead)
{
    // Each edit after the bits were built changes the time in the zones: the computation must see
    // the zones as they are.
    struct Case
    {
        const char* what;
        void (*edit)(CTestRecord&);
    };
    const Case cases[] = {
        {"a zone moved",
         [](CTestRecord& t) {
             t.m_Protocol.m_Zones.FindObjectById(2)->SetPosition({40, 40, 120, 90});
         }},
        {"a zone tested at the head instead",
         [](CTestRecord& t) { t.m_Protocol.m_Zones.FindObjectById(3)->m_DetectInZone = 1; }},
        {"the arena turned", [](CTestRecord& t) { t.m_EffectiveAdjust.SetAngle(40); }},
        {"the columns built again for the track", [](CTestRecord&) {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tShapesTest f;
        CTrackColumns columns;
        columns.Build(f.test.m_Track);
        columns.BuildZones(f.test);
        CResultProperties d = Definition(kResultTimeInZone, ",2,3,-5,6,");
        std::vector<double> before, after, fresh;
        wxString text;
        ComputeTestResult(f.test, d, tResultContext(), before, text, &columns);
        c.edit(f.test);
        const bool rebuilt = c.edit == cases[3].edit;
        if (rebuilt)
            columns.Build(f.test.m_Track);
        ComputeTestResult(f.test, d, tResultContext(), after, text, &columns);
        ComputeTestResult(f.test, d, tResultContext(), fresh, text);
        ASSERT_EQ(after.size(), fresh.size());
        for (std::size_t i = 0; i < fresh.size(); ++i)
        {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(after[i]), std::bit_cast<std::uint64_t>(fresh[i]))
                << "value " << i;
        }
        if (!rebuilt)
        {
            EXPECT_NE(after, before);
        }
        else
        {
            EXPECT_FALSE(columns.HoldsZonesOf(f.test)) << "building the columns drops their zone bits";
        }
    }
}
