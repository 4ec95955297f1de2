#include "detect/TestTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

struct tS
{
    int frame;
    int ms;
    int x;
    int y;
    int hx = -1;
    int hy = -1;
};

tMyPoint Sample(const tS& s)
{
    tMyPoint p;
    p.NumFrame = s.frame;
    p.MilliSec = s.ms;
    p.ImgX = s.x;
    p.ImgY = s.y;
    p.HeadX = s.hx;
    p.HeadY = s.hy;
    p.BlobLeft = s.x - 3;
    p.BlobTop = s.y - 3;
    p.BlobRight = s.x + 3;
    p.BlobBottom = s.y + 3;
    return p;
}

// A whole track, as the decoder leaves it.
void Fill(CTestTrack& track, const std::vector<tS>& samples)
{
    track.RemoveAll();
    for (const tS& s : samples)
        track.AddPoint(Sample(s), true);
    track.RecalcPath(track.GetPointCount() - 11);
}

// Frames 0.., 40 ms apart, x = x0 + dx * frame, y constant.
std::vector<tS> Line(int count, int x0, int dx, int y = 50)
{
    std::vector<tS> out;
    for (int f = 0; f < count; ++f)
        out.push_back({f, 40 * f, x0 + dx * f, y});
    return out;
}

TEST(TestTrack, DerivationLagsTenSamplesUntilTheTrackIsCompleted)
{
    CTestTrack track;
    track.SetScale(0.5);
    const auto line = Line(12, 10, 2);
    for (int i = 0; i < 11; ++i)
        track.AddPoint(Sample(line[i]), true);
    EXPECT_DOUBLE_EQ(track.GetPointAt(0)->RealX, 5.0);
    EXPECT_EQ(track.GetPointAt(0)->Distance, 0.0);
    for (int i = 1; i < 11; ++i)
        EXPECT_LT(track.GetPointAt(i)->RealX, 0) << i;

    track.AddPoint(Sample(line[11]), true);
    EXPECT_DOUBLE_EQ(track.GetPointAt(1)->RealX, 6.0);
    EXPECT_DOUBLE_EQ(track.GetPointAt(1)->Distance, 1.0);
    EXPECT_DOUBLE_EQ(track.GetPointAt(1)->RawDistance, 1.0);
    EXPECT_LT(track.GetPointAt(2)->RealX, 0);
    EXPECT_EQ(track.GetTrackedPointCount(), 2);

    track.RecalcPath(track.GetPointCount() - 11);
    EXPECT_EQ(track.GetTrackedPointCount(), 12);
    EXPECT_DOUBLE_EQ(track.GetTotalDistance(), 11.0);
    EXPECT_DOUBLE_EQ(track.GetPointAt(11)->RawDistance, 11.0);
}

TEST(TestTrack, StepDistanceRawAndSmoothed)
{
    struct Case
    {
        int method;
        int minMove;
        bool raw;
        double expected;
    } cases[] = {
        {0, 0, false, 5.0},
        {0, 0, true, 5.0},
        // A raw step ignores the filter: the pixels moved, times the scale.
        {0, 20, true, 5.0},
        {0, 20, false, 0.0},
        {3, 0, true, 5.0},
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        track.SetScale(0.5);
        track.SetSmoothing({c.method, c.minMove, 0});
        Fill(track, {{0, 0, 100, 100}, {1, 40, 106, 108}});
        EXPECT_DOUBLE_EQ(track.GetStepDistance(1, c.raw), c.expected) << c.method << " " << c.minMove;
        EXPECT_EQ(track.GetStepDistance(0, c.raw), 0.0);
        EXPECT_EQ(track.GetStepDistance(2, c.raw), 0.0);
    }
}

// An undetected sample (-1, -1) has no position: the steps to and from it cover nothing, at the
// start, inside and at the end of a track; the steps between detected samples keep their 5 mm.
TEST(TestTrack, UndetectedSamplesAddNoDistance)
{
    for (const bool raw : {false, true})
    {
        CTestTrack track;
        track.SetScale(0.5);
        track.SetSmoothing({0, raw ? 1 : 0, 0});
        Fill(track, {{0, 0, -1, -1},
                     {1, 40, 100, 100},
                     {2, 80, 106, 108},
                     {3, 120, -1, -1},
                     {4, 160, -1, -1},
                     {5, 200, 112, 116},
                     {6, 240, -1, -1}});
        const double steps[] = {0, 0, 5, 0, 0, 0, 0};
        for (int i = 1; i < 7; ++i)
            EXPECT_DOUBLE_EQ(track.GetStepDistance(i, raw), steps[i]) << raw << " " << i;
        EXPECT_DOUBLE_EQ(track.GetTotalDistance(), 5.0) << raw;
        EXPECT_DOUBLE_EQ(track.GetPointAt(6)->RawDistance, 5.0) << raw;
        EXPECT_DOUBLE_EQ(track.GetMaxSpeed(raw), 5.0 * 1000 / 40) << raw;
    }
}

TEST(TestTrack, SpeedsAndAccelerations)
{
    CTestTrack track;
    track.SetScale(1.0);
    // Steps of 4 px in 40 ms (100 mm/s), then a step at the same time, then 8 px in 40 ms.
    Fill(track, {{0, 0, 0, 0}, {1, 40, 4, 0}, {2, 40, 8, 0}, {3, 80, 16, 0}});
    EXPECT_DOUBLE_EQ(track.GetSpeedAt(1, false), 100.0);
    EXPECT_EQ(track.GetSpeedAt(2, false), -1.0);
    EXPECT_EQ(track.GetSpeedAt(2, true), -1.0);
    EXPECT_DOUBLE_EQ(track.GetSpeedAt(3, false), 200.0);
    EXPECT_DOUBLE_EQ(track.GetMaxSpeed(false), 200.0);
    double smoothed = 0, raw = 0;
    track.GetMaxSpeeds(smoothed, raw, 0);
    EXPECT_DOUBLE_EQ(smoothed, 200.0);
    EXPECT_DOUBLE_EQ(raw, 200.0);
    track.GetMaxSpeeds(smoothed, raw, 4);
    EXPECT_EQ(smoothed, 0.0);

    // k = 1: the time does not increase, a = 0; k = 2: |200 - (-1)| / 40.
    double average = 0, maximum = 0;
    track.GetAccelerationStats(average, maximum);
    EXPECT_DOUBLE_EQ(maximum, 201.0 / 40);
    EXPECT_DOUBLE_EQ(average, 201.0 / 40 / 2);

    Fill(track, {{0, 0, 0, 0}, {1, 40, 4, 0}});
    track.GetAccelerationStats(average, maximum);
    EXPECT_EQ(average, 0.0);
    EXPECT_EQ(maximum, 0.0);

    // Equal times only: every speed is -1 and the maximum stays at its start.
    Fill(track, {{0, 10, 0, 0}, {1, 10, 4, 0}});
    EXPECT_EQ(track.GetMaxSpeed(false), 0.0);
}

TEST(TestTrack, FindByFrameWalksFromEachTracksOwnCursor)
{
    CTestTrack empty;
    EXPECT_EQ(empty.FindIndexByFrame(3), -1);
    EXPECT_EQ(empty.FindPointByFrame(3), nullptr);

    CTestTrack a, b;
    std::vector<tS> frames;
    for (int f = 10; f <= 20; ++f)
        frames.push_back({f, f * 40, f, f});
    Fill(a, frames);
    // Frame 15 missing in b.
    frames.erase(frames.begin() + 5);
    Fill(b, frames);

    struct Case
    {
        const CTestTrack* track;
        int frame;
        int index;
    } cases[] = {
        {&a, 25, -1}, {&a, 15, 5}, {&b, 20, 9}, {&a, 10, 0}, {&b, 15, -1}, {&a, 9, -1},  {&a, 20, 10},
        {&b, 16, 5},  {&b, 10, 0}, {&a, 11, 1}, {&a, 12, 2}, {&b, 14, 4},  {&b, 21, -1}, {&a, 14, 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.track->FindIndexByFrame(c.frame), c.index) << c.frame;
        const tMyPoint* p = c.track->FindPointByFrame(c.frame);
        if (c.index < 0)
        {
            EXPECT_EQ(p, nullptr) << c.frame;
        }
        else
        {
            EXPECT_EQ(p, c.track->GetPointAt(c.index)) << c.frame;
        }
    }
}

TEST(TestTrack, FindPointNearTime)
{
    CTestTrack sorted, unsorted;
    Fill(sorted, {{0, 0, 1, 1}, {1, 40, 2, 2}});
    Fill(unsorted, {{0, 0, 1, 1}, {1, 40, 2, 2}, {2, 30, 3, 3}});
    struct Case
    {
        const CTestTrack* track;
        std::uint32_t ms;
        int index;
    } cases[] = {
        {&sorted, 0, 0},   {&sorted, 19, 0},   {&sorted, 20, 1},    {&sorted, 40, 1},
        {&sorted, 41, -1}, {&unsorted, 35, 1}, {&unsorted, 41, -1},
    };
    for (const Case& c : cases)
    {
        int index = 7;
        const tMyPoint* p = c.track->FindPointNearTime(c.ms, index);
        EXPECT_EQ(index, c.index) << c.ms;
        EXPECT_EQ(p, c.track->GetPointAt(c.index)) << c.ms;
    }
    CTestTrack empty;
    int index = 7;
    EXPECT_EQ(empty.FindPointNearTime(0, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST(TestTrack, InterpolatedPositions)
{
    CTestTrack track;
    Fill(track,
         {{0, 0, 10, 10, 20, 20}, {1, 40, 13, 4, -1, -1}, {2, 80, 20, 30, 30, 40}, {3, 120, 0, 0, 50, 60}});
    struct Case
    {
        int index;
        bool forward;
        double fraction;
        bool head;
        int x, y;
    } cases[] = {
        {0, true, 0.5, false, 12, 8}, // 10 + (int)(1.5 + .5), 10 + (int)(-3 + .5)
        {1, false, 0.5, false, 12, 7},  {3, true, 0.5, false, 0, 0},  // no neighbour
        {0, false, 0.5, false, 10, 10}, {2, true, 0.5, true, 40, 50}, // both heads
        {0, true, 0.5, true, 20, 20},                                 // the neighbour has none
        {1, true, 0.5, true, 30, 40},                                 // the sample has none: the neighbour's
        {1, false, 0.5, true, 20, 20},  {3, true, 0.5, true, 50, 60},
        {4, true, 0.5, false, -1, -1},  {-1, true, 0.5, true, -1, -1},
    };
    for (const Case& c : cases)
    {
        int x = 0, y = 0;
        track.GetInterpolatedPosition(c.index, c.forward, c.fraction, c.head, x, y);
        EXPECT_EQ(x, c.x) << c.index << c.forward << c.head;
        EXPECT_EQ(y, c.y) << c.index << c.forward << c.head;
    }
}

TEST(TestTrack, DurationAndCounts)
{
    struct Case
    {
        int first, last;
        bool seconds;
        int expected;
    } cases[] = {
        {0, 1499, true, 1},     {0, 1500, true, 2}, {100, 1599, false, 1499},
        {500, 500, true, 0},    {-1, -1, true, 0}, // no times at all
        {0, -1, true, 4294967},                    // the largest unsigned time
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        Fill(track, {{0, c.first, 1, 1}, {1, c.last, 2, 2}});
        EXPECT_EQ(track.GetDuration(c.seconds), c.expected) << c.first << " " << c.last;
    }
    CTestTrack track;
    EXPECT_EQ(track.GetDuration(true), 0);
    EXPECT_EQ(track.GetFrameSpan(), 0);
    Fill(track, {{5, 0, 1, 1, 2, 2}, {9, 40, 2, 2}, {12, 80, 3, 3, 0, 0}});
    EXPECT_EQ(track.GetFrameSpan(), 8);
    EXPECT_EQ(track.CountDetectedPoints(), 2);
    track.GetPointAt(2)->RealX = -1;
    EXPECT_EQ(track.GetPointCount(), 3);
    EXPECT_EQ(track.GetPointCount(true), 2);
}

TEST(TestTrack, Immobility)
{
    CTestTrack track;
    // Samples 1..3 share one position: their run lasts 200 ms.
    Fill(track, {{0, 0, 0, 0}, {1, 100, 5, 5}, {2, 200, 5, 5}, {3, 300, 5, 5}, {4, 400, 9, 9}});
    struct Case
    {
        int minimum;
        int index;
        bool immobile;
    } cases[] = {
        {200, 0, true}, {200, 2, true}, {201, 2, false}, {200, 3, true}, {0, 1, false},
        {0, 4, false},  {0, 2, true},   {0, 5, false},   {0, -3, true},
    };
    for (const Case& c : cases)
    {
        track.m_nMinImmobileMs = c.minimum;
        EXPECT_EQ(track.IsImmobileAt(c.index), c.immobile) << c.minimum << " at " << c.index;
    }
    track.m_nMinImmobileMs = 0;
    EXPECT_TRUE(track.IsImmobileAt(3));
    EXPECT_EQ(track.m_Run.m_nStart, 2);
    EXPECT_EQ(track.m_Run.m_nEnd, 3);
    EXPECT_EQ(track.m_Run.m_nMs, 200);
    // A run too short at the last sample may last long enough once the track grows.
    Fill(track, {{0, 0, 0, 0}, {1, 100, 5, 5}, {2, 200, 5, 5}});
    track.m_nMinImmobileMs = 200;
    EXPECT_FALSE(track.IsImmobileAt(2));
    track.AddPoint(Sample({3, 300, 5, 5}), true);
    EXPECT_TRUE(track.IsImmobileAt(2));

    EXPECT_EQ(track.GetImmobileSeconds(200), 0);
    // 1999 ms of immobility: whole seconds, truncated.
    Fill(track, {{0, 0, 5, 5}, {1, 1000, 5, 5}, {2, 1999, 5, 5}, {3, 2500, 8, 8}});
    EXPECT_EQ(track.GetImmobileSeconds(0), 1);
    EXPECT_EQ(track.GetImmobileSeconds(2000), 0);
    // A minimum move keeps jitter below it immobile.
    track.SetSmoothing({0, 4, 0});
    EXPECT_EQ(track.GetImmobileSeconds(0), 2);
}

TEST(TestTrack, LongestDetectionGap)
{
    const auto infos = [](int startMs, int endMs)
    {
        tInfosAnalyse i;
        i.m_first[1] = startMs;
        i.m_last[1] = endMs;
        return i;
    };
    struct Case
    {
        const char* name;
        std::vector<tS> samples;
        tInfosAnalyse infos;
        int expected;
    } cases[] = {
        {"heads throughout: the ends", {{0, 700, 1, 1, 1, 1}, {1, 740, 1, 1, 1, 1}}, infos(100, 1000), 600},
        {"heads throughout, long tail", {{0, 200, 1, 1, 1, 1}, {1, 240, 1, 1, 1, 1}}, infos(100, 1000), 760},
        {"a missing frame",
         {{0, 100, 1, 1, 1, 1}, {1, 140, 1, 1, 1, 1}, {9, 1000, 1, 1, 1, 1}},
         infos(100, 1000),
         860},
        {"samples without a head",
         {{0, 100, 1, 1, 1, 1}, {1, 140, 1, 1}, {2, 180, 1, 1}, {3, 220, 1, 1, 1, 1}},
         infos(100, 220),
         120},
        {"never a head: the analysed span", {{0, 100, 1, 1}, {1, 140, 1, 1}}, infos(50, 950), 900},
        {"end before start", {{0, 100, 1, 1}}, infos(950, 50), 0},
        {"no samples", {}, infos(50, 950), 900},
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        Fill(track, c.samples);
        EXPECT_EQ(track.GetLongestDetectionGap(&c.infos), c.expected) << c.name;
    }
    CTestTrack track;
    Fill(track, {{0, 300, 1, 1, 1, 1}});
    EXPECT_EQ(track.GetLongestDetectionGap(nullptr), 300);
}

TEST(TestTrack, CopiesDeriveInTheirScale)
{
    CTestTrack source;
    source.SetScale(2.0);
    Fill(source, Line(15, 0, 3));

    CTestTrack destination;
    destination.SetScale(0.5);
    source.CopyTo(destination);
    EXPECT_EQ(destination.GetScale(), 2.0);
    ASSERT_EQ(destination.GetPointCount(), 15);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_DOUBLE_EQ(destination.GetPointAt(i)->RealX, source.GetPointAt(i)->RealX) << i;
        EXPECT_DOUBLE_EQ(destination.GetPointAt(i)->Distance, source.GetPointAt(i)->Distance) << i;
    }
    EXPECT_EQ(destination.m_strGapKey, "Dummy");

    // Copy derives in the scale it had, then takes the source's.
    CTestTrack copy;
    copy.SetScale(1.0);
    copy.Copy(source);
    EXPECT_EQ(copy.GetScale(), 2.0);
    EXPECT_DOUBLE_EQ(copy.GetPointAt(2)->RealX, 6.0);
    EXPECT_DOUBLE_EQ(copy.GetPointAt(14)->RealX, source.GetPointAt(14)->RealX);
}

TEST(TestTrack, ScaleAndSmoothingChangesRecomputeTheTrack)
{
    CTestTrack track;
    track.SetScale(1.0);
    // Jitter of 1 px around x = 10, then a move.
    Fill(track, {{0, 0, 10, 10}, {1, 40, 11, 10}, {2, 80, 10, 11}, {3, 120, 20, 10}});
    EXPECT_DOUBLE_EQ(track.GetTotalDistance(), 1 + std::sqrt(2.0) + std::sqrt(101.0));
    // A 2 mm minimum at 1 mm/px filters the jitter.
    track.SetSmoothing({0, 2, 1});
    EXPECT_DOUBLE_EQ(track.GetTotalDistance(), 10.0);
    // At 0.1 mm/px the same 1 px jitter and the 10 px move are both below 2 mm.
    track.SetScale(0.1);
    EXPECT_DOUBLE_EQ(track.GetTotalDistance(), 0.0);
    EXPECT_EQ(track.GetPointAt(3)->FiltX, 10);
    EXPECT_DOUBLE_EQ(track.GetPointAt(3)->RawDistance, (1 + std::sqrt(2.0) + std::sqrt(101.0)) * 0.1);
}

TEST(TrackSmoothing, MinimumMove)
{
    struct Case
    {
        int minMove;
        int unit;
        double scale;
        int dx, dy;
        bool small;
    } cases[] = {
        {3, 0, 1.0, 2, 5, false}, // both axes must be small
        {3, 0, 1.0, 2, -2, true},  {3, 0, 1.0, 3, 0, false}, {0, 0, 1.0, 1, 1, false},
        {3, 1, 0.5, 5, 5, true},   {3, 1, 0.5, 6, 0, false}, {3, 2, 0.5, 59, 59, true},
        {3, 2, 0.5, 60, 0, false}, {3, 7, 0.5, 1, 1, false}, {-2, 0, 1.0, 1, 1, false},
    };
    for (const Case& c : cases)
    {
        CTestTrack track;
        track.SetScale(c.scale);
        track.SetSmoothing({0, c.minMove, c.unit});
        tMyPoint previous = Sample({0, 0, 100, 100});
        previous.FiltX = 90; // the filtered position is the reference, not the raw one
        previous.FiltY = 90;
        tMyPoint p = Sample({1, 40, 90 + c.dx, 90 + c.dy});
        track.FilterSmallMove(p, &previous);
        EXPECT_EQ(p.FiltX, c.small ? 90 : p.ImgX) << c.minMove << " " << c.unit << " " << c.dx;
        EXPECT_EQ(p.FiltY, c.small ? 90 : p.ImgY) << c.minMove << " " << c.unit << " " << c.dy;
        track.FilterSmallMove(p, nullptr);
        EXPECT_EQ(p.FiltX, p.ImgX);
    }
}

TEST(TrackSmoothing, WeightedAverages)
{
    // Fewer than 5 samples: nothing to weigh.
    for (int method : {3, 4})
    {
        CTestTrack track;
        track.SetScale(0.5);
        track.SetSmoothing({method, 0, 0});
        Fill(track, {{0, 0, 10, 10}, {1, 40, 30, 0}, {2, 80, 10, 90}, {3, 120, 70, 10}});
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(track.GetPointAt(i)->RealX, track.GetPointAt(i)->ImgX * 0.5) << method << i;
    }
    // Savitzky-Golay keeps a straight, evenly sampled path on its line.
    CTestTrack line;
    line.SetScale(0.5);
    line.SetSmoothing({4, 0, 0});
    Fill(line, Line(30, 3, 7, 40));
    for (int i = 0; i < 30; ++i)
    {
        EXPECT_DOUBLE_EQ(line.GetPointAt(i)->RealX, (3 + 7 * i) * 0.5) << i;
        EXPECT_DOUBLE_EQ(line.GetPointAt(i)->RealY, 20.0) << i;
    }
    // 1-2-3-2-1 on a peak.
    line.SetSmoothing({3, 0, 0});
    Fill(line, {{0, 0, 0, 0}, {1, 40, 0, 0}, {2, 80, 90, 0}, {3, 120, 0, 0}, {4, 160, 0, 0}});
    EXPECT_DOUBLE_EQ(line.GetPointAt(2)->RealX, 90 * 3 / 9.0 * 0.5);
}

TEST(TrackSmoothing, WeightedAverageInterpolatesMissingFrames)
{
    CTestTrack track;
    track.SetScale(1.0);
    track.SetSmoothing({3, 0, 0});
    // Frame 3 is missing: at it x = 20 + (60 - 20) / 2 and y = 100 + (-41) / 2 = 80 (toward zero); at
    // frame 4 the sample itself, never the one at frame 5.
    Fill(track, {{0, 0, 0, 100},
                 {1, 40, 10, 100},
                 {2, 80, 20, 100},
                 {4, 160, 60, 59},
                 {5, 200, 1000, 0},
                 {6, 240, 0, 0}});
    EXPECT_DOUBLE_EQ(track.GetPointAt(2)->RealX, (0 + 2 * 10 + 3 * 20 + 2 * 40 + 60) / 9.0);
    EXPECT_DOUBLE_EQ(track.GetPointAt(2)->RealY, (100 + 2 * 100 + 3 * 100 + 2 * 80 + 59) / 9.0);

    // Three frames back: at f - 1 p + (q - p) / 3, at f - 2 p + 2 (q - p) / 3.
    Fill(track, {{0, 0, 0, 0}, {1, 40, 0, 0}, {4, 160, 10, 0}, {5, 200, 10, 0}, {6, 240, 10, 0}});
    EXPECT_DOUBLE_EQ(track.GetPointAt(2)->RealX, (4 + 2 * 7 + 3 * 10 + 2 * 10 + 10) / 9.0);

    // A repeated frame (damaged track) takes the neighbour instead of dividing by zero.
    Fill(track, {{0, 0, 0, 0}, {2, 80, 9, 0}, {2, 80, 9, 0}, {3, 120, 9, 0}, {4, 160, 9, 0}});
    EXPECT_TRUE(std::isfinite(track.GetPointAt(2)->RealX));
}

// A number no version writes, from a damaged file, applies no method: the positions stay unset.
TEST(TrackSmoothing, AMethodNoVersionWritesSmoothsNothing)
{
    for (int method : {-1, 5, 9})
    {
        CTestTrack track;
        track.SetScale(0.5);
        track.SetSmoothing({method, 0, 0});
        Fill(track, Line(12, 10, 5));
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(track.GetPointAt(i)->RealX, -1.0) << method << " " << i;
    }
}

TEST(TrackSmoothing, LocalRegression)
{
    // A straight path at even times is fitted exactly, at the ends too.
    for (int method : {1, 2})
    {
        CTestTrack track;
        track.SetScale(0.5);
        track.SetSmoothing({method, 0, 0});
        Fill(track, Line(40, 10, 5, 60));
        for (int i = 0; i < 40; ++i)
        {
            EXPECT_NEAR(track.GetPointAt(i)->RealX, (10 + 5 * i) * 0.5, 1e-9) << method << " " << i;
            EXPECT_NEAR(track.GetPointAt(i)->RealY, 30.0, 1e-9) << method << " " << i;
        }
    }
    // Over 10: a window of 9 samples 40 ms apart, tricube weights; a lone peak of 100 at the centre
    // gives 100 / S.
    CTestTrack track;
    track.SetScale(1.0);
    track.SetSmoothing({1, 0, 0});
    auto samples = Line(21, 0, 0, 0);
    samples[10].x = 100;
    Fill(track, samples);
    const auto cube = [](double v) { return v * v * v; };
    const double s = 1 + 2 * (cube(1 - cube(0.25)) + cube(1 - cube(0.5)) + cube(1 - cube(0.75)));
    EXPECT_NEAR(track.GetPointAt(10)->RealX, 100 / s, 1e-9);

    // Over 4 at even times the window shrinks to the sample and its two neighbours, which lie at
    // the bandwidth and weigh nothing: the peak stays. At uneven times (every sample from 11 on
    // 20 ms later) the window is samples 8 to 11 at -80, -40, 0 and +60 ms, bandwidth 80 ms: the
    // weights are 0, (1 - 1/8)^3, 1 and (1 - 27/64)^3, and the line fitted through the peak lowers it.
    const struct
    {
        int shiftFrom;
        double expected;
    } four[] = {{21, 100}, {11, -1}};
    const double a = cube(1 - cube(0.5)), b = cube(1 - cube(0.75));
    const double stt = 1600 * a + 3600 * b, st = -40 * a + 60 * b;
    const double uneven = 100 * stt / (stt * (a + 1 + b) - st * st);
    for (const auto& c : four)
    {
        auto peak = Line(21, 0, 0, 0);
        peak[10].x = 100;
        for (int i = c.shiftFrom; i < 21; ++i)
            peak[std::size_t(i)].ms += 20;
        track.SetSmoothing({2, 0, 0});
        Fill(track, peak);
        EXPECT_NEAR(track.GetPointAt(10)->RealX, c.expected < 0 ? uneven : c.expected, 1e-9) << c.shiftFrom;
    }
    EXPECT_LT(uneven, 90);

    // All window times equal (a video without times): the filtered position.
    auto untimed = Line(12, 0, 3);
    for (tS& t : untimed)
        t.ms = -1;
    Fill(track, untimed);
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(track.GetPointAt(i)->RealX, 3.0 * i) << i;
    // One sample has no line to fit but keeps its position.
    Fill(track, {{0, 0, 7, 8}});
    EXPECT_DOUBLE_EQ(track.GetPointAt(0)->RealX, 7.0);
}

TEST(TrackSmoothing, GapStatistics)
{
    CTestTrack track;
    // Frames 2..4 and 8 missing; the last sample is never tested for a gap before it.
    Fill(track, {{0, 2000, 10, 10},
                 {1, 2040, 12, 10},
                 {5, 2200, 100, 100},
                 {6, 2240, 102, 100},
                 {8, 3000, 300, 10},
                 {10, 3080, 0, 0}});
    tGapContext context;
    context.m_nStartMs = 0;
    context.m_nEndMs = 3580;
    int calls = 0;
    // A hiding place near the bottom-right: only the jump to (100, 100) passes it.
    context.m_hidingPlaces.push_back({"7|1|5|0", [&calls](cv::Point a, cv::Point b)
                                      {
                                          ++calls;
                                          return a.x < 50 && b.x >= 100 && b.y >= 100;
                                      }});
    context.m_strAdjustText = "adjust";
    context.m_dRulerScale = 0.25;

    wxString key;
    std::vector<const tHidingPlace*> hidden;
    track.GetZonesKey(key, &context, &hidden);
    EXPECT_EQ(key, "6|7|1|5|0|adjust|0.250000|");
    ASSERT_EQ(hidden.size(), 1u);

    track.UpdateGapStatistics(&context);
    EXPECT_EQ(track.m_strGapKey, key);
    // The start gap 2000 ms is the longest; 760 ms unexplained before frame 8, 500 ms at the end.
    EXPECT_EQ(track.m_nMaxGapMs, 2000);
    EXPECT_EQ(track.m_nMaxGapInZoneMs, 2000);
    EXPECT_EQ(track.m_nGapLostFrames, 6 + 3);
    EXPECT_EQ(calls, 2);

    // Same key: nothing recomputed.
    track.UpdateGapStatistics(&context);
    EXPECT_EQ(calls, 2);

    context.m_nStartMs = 2000;
    context.m_strAdjustText = "moved";
    track.UpdateGapStatistics(&context);
    EXPECT_EQ(track.m_nMaxGapMs, 760);
    EXPECT_EQ(track.m_nMaxGapInZoneMs, 760);

    // Without a test: only the samples, and the key is the count alone.
    track.UpdateGapStatistics(nullptr);
    EXPECT_EQ(track.m_strGapKey, "6|");
    EXPECT_EQ(track.m_nGapLostFrames, 6);

    CTestTrack empty;
    context.m_nStartMs = 1000;
    empty.UpdateGapStatistics(&context);
    EXPECT_EQ(empty.m_nMaxGapMs, 2580);
    EXPECT_EQ(empty.m_nMaxGapInZoneMs, 2580);
}

TEST(TrackSmoothing, AnalysisStartingBeforeTheFirstSample)
{
    CTestTrack track;
    Fill(track, Line(20, 0, 1));
    for (int i = 0; i < 20; ++i)
        track.GetPointAt(i)->MilliSec += 2000;
    tGapContext context;
    context.m_nStartMs = 0;
    context.m_nEndMs = 2000 + 19 * 40 + 1000;
    track.UpdateGapStatistics(&context);
    EXPECT_GE(track.m_nMaxGapMs, 2000);
}

} // namespace
