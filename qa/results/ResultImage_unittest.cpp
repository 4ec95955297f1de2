#include "results/ResultImage.h"

#include "ResultsTestUtil.h"
#include "results/ColorScheme.h"
#include "results/ResultTypes.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using namespace resultstest;

namespace
{

TEST(ResultImage, StorageSizes)
{
    struct Case
    {
        int w, h;
        cv::Size expected;
    };
    const Case cases[] = {
        {100, 500, {80, 400}},  {200, 300, {200, 300}}, {640, 480, {266, 200}},
        {1000, 100, {400, 40}}, {50, 50, {200, 200}},   {200, 1000, {80, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetResultImageStorageSize(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST(ResultImage, PictureRectangleComesFromTheArenaOrTheFrame)
{
    tResultContext frame;
    frame.m_FrameWidth = 640;
    frame.m_FrameHeight = 480;
    struct Case
    {
        const char* what;
        bool arena;
        CRect position;
        tResultContext context;
        bool ok;
        CRect expected;
    };
    const Case cases[] = {
        {"the arena", true, {10, 20, 110, 70}, frame, true, {10, 20, 110, 70}},
        {"an arena drawn backwards", true, {110, 70, 10, 20}, frame, true, {10, 20, 110, 70}},
        {"an arena beyond the frame", true, {-10, -5, 900, 600}, frame, true, {0, 0, 640, 480}},
        {"no arena: the frame", false, {}, frame, true, {0, 0, 640, 480}},
        {"no arena and no frame", false, {}, tResultContext(), false, {}},
    };
    for (const Case& c : cases)
    {
        CTestRecord test;
        if (c.arena)
            AddZone(test.m_Protocol.m_Zones, c.position, 1, true);
        CRect rect;
        EXPECT_EQ(GetResultPictureRect(test, c.context, rect), c.ok) << c.what;
        if (c.ok)
        {
            EXPECT_EQ(rect, c.expected) << c.what;
        }
    }

    // Turned a quarter about its centre, the 100 x 50 arena stands 50 x 100 (the bounds keep a pixel
    // of margin on each side).
    CTestRecord turned;
    AddZone(turned.m_Protocol.m_Zones, {100, 100, 200, 150}, 1, true);
    turned.m_EffectiveAdjust.SetAngle(90);
    CRect rect;
    ASSERT_TRUE(GetResultPictureRect(turned, frame, rect));
    EXPECT_NEAR(rect.left, 125, 2);
    EXPECT_NEAR(rect.top, 75, 2);
    EXPECT_NEAR(rect.right, 175, 2);
    EXPECT_NEAR(rect.bottom, 175, 2);
}

// An elliptic arena over [0, 200] x [0, 100], so its corners are outside; the line test's run.
struct tPictureTest : tArenaTest
{
    tPictureTest()
    {
        auto* arena = static_cast<CDrawRect*>(test.m_Protocol.m_Zones.FindArenaObject());
        arena->m_nShape = ZoneKind::Ellipse;
        arena->InvalidateRegion();
        SetLine(test, 11, 100, 0, 10, 50);
    }
};

TEST(ResultImage, TrackPictureHasThreeLevels)
{
    tPictureTest f;
    CResultProperties d = Definition(kResultTrackImage, "");
    cv::Mat picture;
    ASSERT_TRUE(ComputeTrackImage(f.test, d, f.context, false, picture));
    // 200 x 100 doubles to 400 x 200; the run along y = 50 lies on row 100 from x = 0 to 200.
    ASSERT_EQ(picture.size(), cv::Size(400, 200));
    EXPECT_EQ(picture.at<std::uint8_t>(100, 100), 0);
    EXPECT_EQ(picture.at<std::uint8_t>(100, 199), 0);
    EXPECT_EQ(picture.at<std::uint8_t>(100, 300), 100) << "the floor where the animal never went";
    EXPECT_EQ(picture.at<std::uint8_t>(0, 0), 255) << "outside the elliptic arena";
    std::set<int> levels;
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            levels.insert(picture.at<std::uint8_t>(y, x));
    EXPECT_EQ(levels, (std::set<int>{0, 100, 255}));

    // Without head positions the head picture is the floor alone.
    ASSERT_TRUE(ComputeTrackImage(f.test, d, f.context, true, picture));
    EXPECT_EQ(picture.at<std::uint8_t>(100, 100), 100);
}

// The picture is every step drawn as a line of its own: rests, gaps in detection and jumps, on an
// arena stored at its own size.
TEST(ResultImage, TrackPictureIsTheUnionOfItsStepLines)
{
    CTestRecord test;
    CLstZones& layer = test.m_Protocol.m_Zones;
    layer.m_Width = 640;
    layer.m_Height = 480;
    AddZone(layer, {0, 0, 200, 300}, 1, true);
    AddRuler(layer);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(-3, 3), chance(0, 99), anyX(0, 199), anyY(0, 299);
    int x = 100, y = 150;
    for (int i = 0; i < 3000; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 40;
        const int roll = chance(random);
        if (roll < 5)
        {
            x = anyX(random);
            y = anyY(random);
        }
        else if (roll >= 40)
        {
            x = std::clamp(x + step(random), 0, 199);
            y = std::clamp(y + step(random), 0, 299);
        }
        // Below 40 the animal rests; one sample in 25 is lost.
        if (i % 25 != 7)
        {
            p.ImgX = x;
            p.ImgY = y;
        }
        test.m_Track.AddPoint(p, true);
    }
    tResultContext context;
    CResultProperties d = Definition(kResultTrackImage, "");
    cv::Mat picture;
    ASSERT_TRUE(ComputeTrackImage(test, d, context, false, picture));
    ASSERT_EQ(picture.size(), cv::Size(200, 300));

    cv::Mat expected(300, 200, CV_8UC1, cv::Scalar(100));
    const tMyPoint* previous = nullptr;
    for (int i = 0; i < test.m_Track.GetPointCount(); ++i)
    {
        const tMyPoint* p = test.m_Track.GetPointAt(i);
        if (p->ImgX < 0)
            continue;
        if (previous)
            cv::line(expected, {previous->ImgX, previous->ImgY}, {p->ImgX, p->ImgY}, cv::Scalar(0), 2,
                     cv::LINE_8);
        previous = p;
    }
    // The arena covers the picture: nothing is outside it.
    EXPECT_EQ(cv::countNonZero(picture == 255), 0);
    EXPECT_EQ(cv::countNonZero(picture != expected), 0);
}

TEST(ResultImage, StoredHeatMapIsGreyInsideAndWhiteOutside)
{
    tPictureTest f;
    CResultProperties d = Definition(kResultHeatmap, "");
    cv::Mat picture;
    int maximum = 0;
    ASSERT_TRUE(ComputeHeatmapImage(f.test, d, f.context, picture, maximum));
    // No contour: a stamp of one cell, 100 ms on each sample but the last.
    EXPECT_EQ(maximum, 100);
    ASSERT_EQ(picture.size(), cv::Size(400, 200));
    EXPECT_EQ(picture.at<std::uint8_t>(100, 20), 254) << "sample at x = 10";
    EXPECT_EQ(picture.at<std::uint8_t>(100, 30), 0) << "between samples";
    EXPECT_EQ(picture.at<std::uint8_t>(100, 200), 0) << "the last sample stays no time";
    EXPECT_EQ(picture.at<std::uint8_t>(0, 0), 255);

    // A start event that never fires: nothing counts.
    d.m_PeriodMode = 1;
    d.m_StartEvent.m_Type = EventTrigger::Never;
    ASSERT_TRUE(ComputeHeatmapImage(f.test, d, f.context, picture, maximum));
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(picture.at<std::uint8_t>(100, 20), 0);
    CResultProperties track = Definition(kResultTrackImage, "");
    track.m_PeriodMode = 1;
    track.m_StartEvent.m_Type = EventTrigger::Never;
    ASSERT_TRUE(ComputeTrackImage(f.test, track, f.context, false, picture));
    EXPECT_EQ(picture.at<std::uint8_t>(100, 100), 100);

    CTestRecord empty;
    EXPECT_FALSE(ComputeHeatmapImage(empty, d, f.context, picture, maximum));
    EXPECT_TRUE(picture.empty());
}

TEST(ResultImage, StampRadiusSettings)
{
    // One stamp at (100, 50) of the 200 x 100 rectangle: its centre row is 2r + 1 cells wide.
    struct Case
    {
        int setting;
        int radius;
    };
    const Case cases[] = {{25, 4}, {5, 5}, {60, 5}, {10, 10}, {50, 2}};
    for (const Case& c : cases)
    {
        tArenaTest f;
        SetTrack(f.test, {{0, 0, 100, 50}, {1, 1000, 100, 50}});
        CRect rect{0, 0, 200, 100};
        cv::Mat picture;
        double maximum = 0;
        ASSERT_TRUE(BuildTestHeatmapImage(f.test.m_Track, nullptr, rect, nullptr, {}, picture, maximum, 1,
                                          c.setting, 0, false, false));
        EXPECT_NEAR(maximum, 1.0, 1e-6);
        const tColorTable& scheme = GetColorScheme(1);
        const cv::Vec3b low((scheme[0] >> 16) & 0xFF, (scheme[0] >> 8) & 0xFF, scheme[0] & 0xFF);
        int width = 0;
        for (int x = 0; x < picture.cols; ++x)
            width += picture.at<cv::Vec3b>(50, x) != low;
        EXPECT_EQ(width, 2 * c.radius + 1) << "setting " << c.setting;
    }
}

TEST(ResultImage, DisplayHeatMapWithLegend)
{
    tPictureTest f;
    const CDrawObj* arena = f.test.m_Protocol.m_Zones.FindArenaObject();
    CRect rect;
    cv::Mat picture;
    double maximum = 0;
    ASSERT_TRUE(BuildTestHeatmapImage(f.test.m_Track, arena, rect, nullptr, {640, 480}, picture, maximum, 0,
                                      0, 0, false, false));
    EXPECT_EQ(picture.size(), cv::Size(200, 100)) << "without legend: the map alone";
    EXPECT_EQ(rect, (CRect{0, 0, 1600, 800})) << "shown 8 times larger";
    EXPECT_NEAR(maximum, 0.1, 1e-6);

    ASSERT_TRUE(BuildTestHeatmapImage(f.test.m_Track, arena, rect, nullptr, {640, 480}, picture, maximum, 3,
                                      0, 0, true, false));
    // Bar 48 px high, margins 16 px: the map starts 80 px down.
    ASSERT_EQ(picture.size(), cv::Size(1600, 880));
    const tColorTable& scheme = GetColorScheme(3);
    const auto bgr = [](std::uint32_t c) { return cv::Vec3b((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
    EXPECT_EQ(picture.at<cv::Vec3b>(17, 0), bgr(scheme[0]));
    EXPECT_EQ(picture.at<cv::Vec3b>(17, 1599), bgr(scheme[254]));
    EXPECT_EQ(picture.at<cv::Vec3b>(5, 800), cv::Vec3b(255, 255, 255)) << "margin above the bar";
    EXPECT_EQ(picture.at<cv::Vec3b>(80, 0), cv::Vec3b(255, 255, 255)) << "outside the arena";

    // A sliver of an arena is not blown up 701 times.
    tArenaTest thin;
    SetTrack(thin.test, {{0, 0, 10, 0}, {1, 100, 20, 0}});
    CDrawRect sliver(CRect{0, 0, 300, 1});
    sliver.SetArena(true);
    ASSERT_TRUE(BuildTestHeatmapImage(thin.test.m_Track, &sliver, rect, nullptr, {640, 480}, picture, maximum,
                                      0, 0, 0, true, false));
    EXPECT_LE(rect.Width(), 4096);
    EXPECT_LE(picture.cols, 4096);
    EXPECT_LE(picture.rows, 4096);
}

// The panel's map of a large arena is made on a grid of the panel's bounded side. The rule: an
// arena within the bound gets the map it always had, bit for bit; a larger one gets the full map as
// shrunk to that grid, each cell's colour within a few levels of the full map's pixels it covers
// (the mean of them), the same white outside the arena, and the same largest time within 2 %.
TEST(ResultImage, APanelMapOnABoundedGridIsTheFullMapShrunk)
{
    CDrawRect arena(CRect{100, 80, 2100, 1680});
    arena.SetTypeRect(ZoneKind::Ellipse);
    arena.SetArena(true);
    CTestTrack track;
    for (int i = 0; i < 600; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 40;
        // Wandering for 400 samples, then resting on one spot.
        const int at = std::min(i, 400);
        p.ImgX = 1100 + static_cast<int>(700 * std::sin(at * 0.031));
        p.ImgY = 880 + static_cast<int>(550 * std::sin(at * 0.047 + 1));
        track.AddPoint(p, true);
    }
    const cv::Size frame(2200, 1760);
    for (const int blur : {0, 10})
    {
        const auto build = [&](int maxSide, double& maximum)
        {
            CRect rect;
            cv::Mat map;
            EXPECT_TRUE(BuildTestHeatmapImage(track, &arena, rect, nullptr, frame, map, maximum, 1, 20, blur,
                                              false, false, maxSide));
            return map;
        };
        double fullMaximum = 0, sameMaximum = 0, smallMaximum = 0;
        const cv::Mat full = build(0, fullMaximum);
        ASSERT_EQ(full.size(), cv::Size(2000, 1600));
        const cv::Mat same = build(2000, sameMaximum);
        EXPECT_EQ(cv::norm(same, full, cv::NORM_INF), 0) << "within the bound, blur " << blur;
        EXPECT_EQ(sameMaximum, fullMaximum);

        const cv::Mat small = build(500, smallMaximum);
        ASSERT_EQ(small.size(), cv::Size(500, 400));
        EXPECT_NEAR(smallMaximum, fullMaximum, 0.02 * fullMaximum) << "blur " << blur;
        cv::Mat shrunk;
        cv::resize(full, shrunk, small.size(), 0, 0, cv::INTER_AREA);
        cv::Mat difference;
        cv::absdiff(small, shrunk, difference);
        const cv::Scalar mean = cv::mean(difference);
        int far = 0;
        for (int y = 0; y < difference.rows; ++y)
            for (int x = 0; x < difference.cols; ++x)
            {
                const cv::Vec3b d = difference.at<cv::Vec3b>(y, x);
                far += std::max({d[0], d[1], d[2]}) > 40;
            }
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(mean[c], 3.0) << "channel " << c << ", blur " << blur;
        // The arena's edge, where a cell straddles it, may differ by more.
        EXPECT_LE(far, static_cast<int>(0.01 * small.total())) << "blur " << blur;
        EXPECT_EQ(small.at<cv::Vec3b>(2, 2), cv::Vec3b(255, 255, 255)) << "outside the arena";
    }
}

} // namespace
