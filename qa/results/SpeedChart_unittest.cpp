/*
 * Draws a speed chart into an in-memory image and checks it through the chart's own fields, such
 * as stays, gaps and scroll positions, and through the colour of single pixels. The usual path is
 * to fill the track, set the duration and analysis state in the input, call Draw, then ask XOfTime
 * where a time lies and read the pixel there. The chart keeps its stays and gaps from one drawing
 * to the next, so several tests draw repeatedly to tell an extended list from a rebuilt one. A
 * test that swaps in a track of equal length, or changes what a zone answers, first calls
 * ResetData or FreeZoneSegments.
 */
#include "results/SpeedChart.h"

#include "ResultsTestUtil.h"
#include "experiment/DisplayOptions.h"
#include "platform/MatCanvas.h"
#include "protocol/Behavior.h"
#include "protocol/RecBehavior.h"
#include "testlib/FakeExperiment.h"
#include "zones/DrawBoolean.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <optional>

namespace
{

using resultstest::AddRuler;
using resultstest::AddZone;

// Size of both the image and the area given to the chart, so the plot ends at x = 800 and rows are
// counted up from y = 400.
constexpr int kW = 800;
constexpr int kH = 400;
// Pixels are compared for exact equality, so these two colours must differ from the white and grey
// backgrounds.
constexpr platform::Colour kActivity = platform::MakeColour(0, 160, 0);
constexpr platform::Colour kSpeedPen = platform::MakeColour(0, 0, 255);

// A test on a 1 mm per pixel layer, one chart over it; only what a case turns on is drawn.
struct ChartFixture : ::testing::Test
{
    ChartFixture()
    {
        AddRuler(test.m_Protocol.m_Zones);
        // The single curves and rows are switched off, so a test turns on just what it looks for
        // and nothing else can paint over the pixel it reads.
        options.m_bShowCurves = 1;
        options.m_bShowSpeedCurve = 0;
        options.m_bShowRawSpeedCurve = 0;
        options.m_bShowZonesCurve = 0;
        options.m_bShowActivity = 0;
        options.m_bShowDetection = 0;
        options.m_bShowBehaviorsCurves = 0;
        options.m_nActivityColor = static_cast<int>(kActivity);
        options.m_nDetectionColor = static_cast<int>(platform::MakeColour(255, 200, 0));
        options.m_Styles[tDisplayOptions::kSpeedCurve] = {0, 1, static_cast<int>(kSpeedPen)};
        // The input points at the fixture's own members, so later changes to test or options reach
        // the next Draw without setting it again.
        in.m_pTest = &test;
        in.m_pOptions = &options;
    }

    // Samples every stepMs moving stepPx to the right, from frame 0.
    void Line(int n, int stepMs, int stepPx)
    {
        // SetLine empties the track first, so Line may be called several times in one test. At 1
        // mm per pixel, stepPx is also the step in mm.
        resultstest::SetLine(test, n, stepMs, 10, stepPx, 200);
        // The analysed period ends at the last sample, not one step later: 100 samples every 100
        // ms end at 9900 ms.
        test.m_InfosAnalyse.m_first = {0, 0, 0, -1};
        test.m_InfosAnalyse.m_last = {n - 1, (n - 1) * stepMs, 0, -1};
        test.m_DateAnalyse = 1;
    }

    // Each call starts from a black image but uses the same chart object, so what the chart
    // gathered in earlier drawings is still there.
    cv::Mat Draw()
    {
        cv::Mat image(kH, kW, CV_8UC3, cv::Scalar(0, 0, 0));
        platform::MatCanvas canvas(image);
        chart.Draw(canvas, kW, kH, in);
        return image;
    }

    // A sample as a run adds it: the smoothing comes later, so its position is given here.
    void Add(int frame, int x, int y)
    {
        tMyPoint p;
        p.NumFrame = frame;
        // 40 ms per frame, so a jump in the frame number is a jump in time too: frame 4 is at 160
        // ms.
        p.MilliSec = frame * 40;
        p.ImgX = x;
        p.ImgY = y;
        p.RealX = x;
        p.RealY = y;
        test.m_Track.AddPoint(p, false);
    }

    // OpenCV indexes by row, then column, and the pixel holds blue, green, red, so both orders are
    // turned round here.
    static platform::Colour At(const cv::Mat& image, int x, int y)
    {
        const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
        return platform::MakeColour(p[2], p[1], p[0]);
    }

    CTestRecord test;
    tDisplayOptions options;
    tSpeedChartInput in;
    CSpeedChart chart;
};

TEST_F(ChartFixture, WhileAnalysingTheTimeAxisShowsSixtySecondsWithTheFrame42SecondsFromTheLeft)
{
    struct Case
    {
        // engine is the time the analysis has reached; left and right are the times expected at
        // the plot's left edge and at the image's right edge.
        const char* what;
        std::uint32_t duration, engine, left, right;
    };
    // With 120 s reached to 90 s, the left edge is 90000 - 42000 = 48000 ms and the right one 60 s
    // later, 108000. At 20 s the same sum gives -22000, so the axis stays at 0.
    const Case cases[] = {
        {"a 60 s video fills the plot", 60000, 30000, 0, 60000},
        {"a shorter one too", 40000, 30000, 0, 40000},
        {"120 s at 90 s", 120000, 90000, 48000, 108000},
        {"120 s at 20 s stays at 0", 120000, 20000, 0, 60000},
    };
    for (const Case& c : cases)
    {
        // For the 90 s case this gives 2250 samples, the last at 89960 ms, so 2 s before and 2 s
        // after the engine time fall clearly on either side of it.
        Line(c.engine / 40, 40, 1);
        // Line marks the test as analysed, so this has to be undone after the call, not before.
        test.m_DateAnalyse = 0;
        in.m_bAnalysing = true;
        in.m_nDurationMs = c.duration;
        in.m_nEngineMs = c.engine;
        const cv::Mat image = Draw();
        EXPECT_NEAR(chart.XOfTime(c.left), chart.m_nPlotLeft, 1) << c.what;
        EXPECT_NEAR(chart.XOfTime(c.right), kW, 1) << c.what;
        // The analysed period (to the last sample) is white, the rest of the plot grey; no strip.
        const int y = kH - 5;
        const int analysed = chart.XOfTime(c.engine - 2000);
        EXPECT_EQ(At(image, analysed, y), 0xFFFFFFu) << c.what;
        if (c.right > c.engine + 2000)
        {
            EXPECT_EQ(At(image, chart.XOfTime(c.engine + 2000), y), platform::MakeColour(240, 240, 240))
                << c.what;
        }
        // A hidden strip or button shows as a rectangle of zero width, which is what the checks on
        // m_Rects look for.
        EXPECT_EQ(chart.m_Rects[5].right, chart.m_Rects[5].left) << c.what << ": no time strip";
    }
}

TEST_F(ChartFixture, TheSpeedAxisReaches105PercentOfTheLargestSpeedAndTheCurveSitsOnIt)
{
    options.m_bShowSpeedCurve = 1;
    Line(100, 100, 7); // 7 mm every 100 ms: 70 mm/s, off the grid's lines
    in.m_nDurationMs = 10000;
    const cv::Mat image = Draw();
    // 105 percent of 70 mm/s is 73.5.
    EXPECT_NEAR(chart.m_dAxisMax, 73.5, 1e-6);
    EXPECT_EQ(chart.m_nSpeedPos, 0);
    EXPECT_EQ(chart.m_Rects[4].right, chart.m_Rects[4].left) << "automatic zoom hides the speed strip";
    const int bottom = chart.m_nCurveBottom;
    // Image rows grow downwards, so the height is taken off the bottom: 70 / 73.5 puts the curve
    // at about 95 percent of the curve height. The cast drops the fraction, hence the row above
    // and the row below are accepted too.
    const int y = bottom - static_cast<int>(chart.m_nCurveHeight * 70.0 / 73.5);
    const int x = chart.XOfTime(5300); // between two time ticks
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy)
        found = found || At(image, x, y + dy) == kSpeedPen;
    EXPECT_TRUE(found) << "the curve at 70 mm/s, at 1/1.05 of the curve height";
    EXPECT_NE(At(image, x, bottom - chart.m_nCurveHeight + 2), kSpeedPen) << "nothing at the axis top";

    // A track that stands still: the axis is at least 1.05 mm/s.
    Line(20, 100, 0);
    Draw();
    // The largest speed is 0 here, yet the axis is built as if it were 1 mm/s, which keeps its
    // range above zero.
    EXPECT_NEAR(chart.m_dAxisMax, 1.05, 1e-9);
}

TEST_F(ChartFixture, TrailingSamplesWithoutAPositionAddNoCurvePoint)
{
    options.m_bShowSpeedCurve = 1;
    Line(10, 100, 5);
    // This comes after Line because the scale change in there derives the positions. Samples 7 to
    // 9 lose theirs, leaving 0 to 6, hence seven curve points.
    for (int i = 7; i < 10; ++i)
        test.m_Track.GetPointAt(i)->RealX = -1;
    in.m_nDurationMs = 1000;
    Draw();
    EXPECT_EQ(chart.m_nPointCount, 7);
}

TEST_F(ChartFixture, TheLastActivityRunsToTheLastSample)
{
    options.m_bShowActivity = 1;
    Line(11, 1000, 5); // moving all the time, 0 to 10 s
    in.m_nDurationMs = 20000;
    const cv::Mat image = Draw();
    // A row inside the activity band, 13 px above the bottom edge.
    const int band = kH - 25 + 12;
    EXPECT_EQ(At(image, chart.XOfTime(500), band), kActivity);
    // The last interval runs from 9 s to 10 s and no sample follows it, so an activity closed only
    // by a later sample would be missing here.
    EXPECT_EQ(At(image, chart.XOfTime(9500), band), kActivity) << "between t(n - 2) and t(n - 1)";
    EXPECT_NE(At(image, chart.XOfTime(10000) + 2, band), kActivity);
    EXPECT_NE(At(image, chart.XOfTime(15000), band), kActivity);
}

TEST_F(ChartFixture, AHiddenZoneCrossedOverMissingFramesStartsAStayOneFrameAfterTheEarlierSample)
{
    CDrawRect* zone = AddZone(test.m_Protocol.m_Zones, CRect{100, 100, 200, 200}, 3);
    // At 1 mm per pixel, 5 cm reach 50 px out from the zone. The last sample before the gap, at x
    // = 80, is 20 px from the left side and so within reach.
    zone->m_HiddenDistance = 5; // cm: 50 px
    zone->m_LogPen.LineColor = platform::MakeColour(200, 0, 200);
    options.m_bShowZonesCurve = 1;
    options.m_bShowDetection = 1;
    in.m_nDurationMs = 1000;
    struct Case
    {
        const char* what;
        int frame;
        int ms;
        int start;
    };
    // Outside at frames 9 and 10, near the zone's left side; then inside at the case's frame. One
    // missing frame is enough, as for the results and for the detection gaps.
    const Case cases[] = {
        {"3 missing frames", 14, 570, 400 + 170 / 4},
        {"1 missing frame", 12, 490, 400 + 90 / 2},
        {"none missing: entered at the sample", 11, 440, 440},
    };
    for (const Case& c : cases)
    {
        // The end of the loop body turns this off, so each case has to turn it on again.
        zone->m_bHidden = true;
        resultstest::SetTrack(test, {{9, 360, 60, 150},
                                     {10, 400, 80, 150},
                                     {c.frame, c.ms, 150, 150},
                                     {c.frame + 1, c.ms + 40, 150, 150},
                                     {c.frame + 2, c.ms + 80, 60, 150},
                                     {c.frame + 3, c.ms + 120, 60, 150}});
        test.m_InfosAnalyse.m_first = {9, 360, 0, -1};
        test.m_InfosAnalyse.m_last = {c.frame + 3, c.ms + 120, 0, -1};
        test.m_DateAnalyse = 1;
        // Each case's track has six samples, so its length does not tell the chart that the data
        // changed.
        chart.ResetData();
        const cv::Mat image = Draw();
        ASSERT_EQ(chart.m_Zones.size(), 1u);
        const auto& stays = chart.m_Zones[0].m_Stays;
        ASSERT_EQ(stays.size(), 1u) << c.what;
        EXPECT_EQ(stays[0].m_Start, std::uint32_t(c.start)) << c.what << ": t(i - 1) + dt / df";
        // The stay ends at the first sample outside again, two frames after the entry, not at the
        // last one inside.
        EXPECT_EQ(stays[0].m_End, std::uint32_t(c.ms + 80)) << c.what;
        EXPECT_TRUE(chart.m_Gaps.empty()) << c.what << ": the hidden zone explains the missing frames";
        // The zone has the only row, so it is the bottom one and half a row height up is its
        // middle.
        const int row = kH - chart.m_nRowHeight / 2;
        EXPECT_EQ(At(image, chart.XOfTime(std::uint32_t(c.ms + 20)), row), platform::MakeColour(200, 0, 200))
            << c.what;
        // 300 ms lies before the first sample, at 360 ms.
        EXPECT_NE(At(image, chart.XOfTime(300), row), platform::MakeColour(200, 0, 200)) << c.what;
        if (c.frame == 11)
            continue;

        // The same gap away from any hidden zone is a detection gap; the stay starts inside.
        zone->m_bHidden = false;
        // The track is unchanged but the zone's answer is not, so the stays worked out for the
        // hidden zone must be dropped before drawing.
        chart.FreeZoneSegments();
        Draw();
        ASSERT_EQ(chart.m_Gaps.size(), 1u) << c.what;
        // A gap spans from the last sample before the missing frames to the first one after them,
        // here 400 to 570 ms in the first case.
        EXPECT_EQ(chart.m_Gaps[0].m_Start, 400u) << c.what;
        EXPECT_EQ(chart.m_Gaps[0].m_End, std::uint32_t(c.ms)) << c.what;
        ASSERT_EQ(chart.m_Zones[0].m_Stays.size(), 1u) << c.what;
        EXPECT_EQ(chart.m_Zones[0].m_Stays[0].m_Start, std::uint32_t(c.ms))
            << c.what << ": entered at the first sample inside";
    }
}

TEST_F(ChartFixture, AStayOpenAtTheLastSampleIsContinuedByTheNextUpdate)
{
    AddZone(test.m_Protocol.m_Zones, CRect{100, 100, 200, 200}, 3);
    options.m_bShowZonesCurve = 1;
    in.m_bAnalysing = true;
    in.m_nDurationMs = 10000;
    resultstest::SetTrack(test, {{0, 0, 50, 150}, {1, 40, 150, 150}, {2, 80, 150, 150}});
    Draw();
    ASSERT_EQ(chart.m_Zones[0].m_Stays.size(), 1u);
    EXPECT_EQ(chart.m_Zones[0].m_Stays[0].m_End, 80u) << "closed for now at the last sample";
    // The first three samples are repeated and two are added, as in a growing run. The stay's end
    // moves from 80 to 160 ms, the first sample outside.
    resultstest::SetTrack(
        test, {{0, 0, 50, 150}, {1, 40, 150, 150}, {2, 80, 150, 150}, {3, 120, 150, 150}, {4, 160, 50, 150}});
    Draw();
    ASSERT_EQ(chart.m_Zones[0].m_Stays.size(), 1u);
    EXPECT_EQ(chart.m_Zones[0].m_Stays[0].m_Start, 40u);
    EXPECT_EQ(chart.m_Zones[0].m_Stays[0].m_End, 160u);
}

TEST_F(ChartFixture, AStayStartsAtTheFirstSampleAndOneLeftAtTheLastSampleStaysClosed)
{
    AddZone(test.m_Protocol.m_Zones, CRect{100, 100, 200, 200}, 3);
    options.m_bShowZonesCurve = 1;
    in.m_bAnalysing = true;
    in.m_nDurationMs = 10000;
    // Inside from the first sample; out at the last one.
    resultstest::SetTrack(test, {{0, 0, 150, 150}, {1, 40, 150, 150}, {2, 80, 50, 150}});
    Draw();
    // This reference is used again after the next Draw, which therefore has to extend the row in
    // place.
    const auto& stays = chart.m_Zones[0].m_Stays;
    ASSERT_EQ(stays.size(), 1u);
    EXPECT_EQ(stays[0].m_Start, 0u) << "the first sample is tested too";
    EXPECT_EQ(stays[0].m_End, 80u);
    // The run goes on outside, then comes back in: the closed stay is not taken up again.
    Add(3, 50, 150);
    Add(4, 150, 150);
    Draw();
    // Sample 3, at 120 ms, is outside and sample 4, at 160 ms, inside. Taking up the closed stay
    // again would leave one stay ending at 160 instead of two.
    ASSERT_EQ(stays.size(), 2u);
    EXPECT_EQ(stays[0].m_End, 80u) << "left at the sample that was the last one";
    EXPECT_EQ(stays[1].m_Start, 160u);
}

// The member each test chose, as the experiment's fields would give it.
class ChosenMember : public CChoiceZoneSource
{
public:
    std::optional<int> FindChosenZoneId(const CTestRecord&, int choiceZoneId) const override
    {
        // Just zone 40 gets an answer, so asking with another id leaves the row without a member.
        return choiceZoneId == 40 ? m_chosen : std::nullopt;
    }
    std::optional<int> m_chosen;
};

TEST_F(ChartFixture, AChoiceZonesRowTakesTheColourOfTheMemberTheTestChose)
{
    constexpr platform::Colour kPen3 = platform::MakeColour(200, 0, 0);
    constexpr platform::Colour kBrush30 = platform::MakeColour(0, 150, 0);
    constexpr platform::Colour kBrush40 = platform::MakeColour(0, 0, 180);
    CLstZones& layer = test.m_Protocol.m_Zones;
    CDrawRect* square = AddZone(layer, CRect{100, 100, 200, 200}, 3);
    square->m_LogPen.LineColor = kPen3;
    // This zone and zone 30 are kept off the chart, so zone 40 has the only row and the pixel read
    // below belongs to it.
    square->m_bShow2 = false;
    const auto addCombined = [&layer](int id, const wxString& points, platform::Colour brush)
    {
        auto* zone = new CDrawBoolean(CRect{});
        zone->SetId(id);
        layer.AddZone(std::unique_ptr<CDrawObj>(zone));
        zone->SetFromPointsText(points, layer.GetWidth(), layer.GetHeight());
        zone->m_LogBrush.BkgColor = brush;
        // A pen colour unlike those expected, so painting a combined zone with its pen instead of
        // its brush fails the check.
        zone->m_LogPen.LineColor = platform::MakeColour(1, 2, 3);
        return zone;
    };
    addCombined(30, "0;0;1;3;", kBrush30)->m_bShow2 = false;
    addCombined(40, "0;2;2;3;30;", kBrush40);
    options.m_bShowZonesCurve = 1;
    in.m_nDurationMs = 1000;
    resultstest::SetTrack(test, {{0, 0, 150, 150}, {1, 400, 150, 150}, {2, 800, 150, 150}});
    test.m_InfosAnalyse.m_first = {0, 0, 0, -1};
    test.m_InfosAnalyse.m_last = {2, 800, 0, -1};
    test.m_DateAnalyse = 1;
    ChosenMember choices;
    // The call hands back the source in place before, which is put back at the end because choices
    // lives only as long as this test.
    const CChoiceZoneSource* previous = SetChoiceZoneSource(&choices);

    struct Case
    {
        std::optional<int> chosen;
        platform::Colour colour;
    };
    // A plain member shows its pen, a combined one its brush, never the choice zone's own colour.
    for (const Case& c : {Case{3, kPen3}, Case{30, kBrush30}})
    {
        choices.m_chosen = c.chosen;
        // The choice changes while the track does not, so the stays found for the previous member
        // have to be dropped.
        chart.FreeZoneSegments();
        const cv::Mat image = Draw();
        ASSERT_EQ(chart.m_Zones.size(), 1u) << "only the choice zone has a row";
        ASSERT_EQ(chart.m_Zones[0].m_Stays.size(), 1u) << *c.chosen;
        EXPECT_EQ(At(image, chart.XOfTime(400), kH - chart.m_nRowHeight / 2), c.colour) << *c.chosen;
    }
    // Without a choice the zone answers neither inside nor outside: its row stays empty.
    choices.m_chosen.reset();
    chart.FreeZoneSegments();
    const cv::Mat image = Draw();
    EXPECT_TRUE(chart.m_Zones.empty() || chart.m_Zones[0].m_Stays.empty());
    EXPECT_NE(At(image, chart.XOfTime(400), kH - chart.m_nRowHeight / 2), kBrush40);
    SetChoiceZoneSource(previous);
}

TEST_F(ChartFixture, DetectionGapsCoverTheAnalysedPeriodOutsideTheSamples)
{
    options.m_bShowDetection = 1;
    in.m_nDurationMs = 10000;
    test.m_InfosAnalyse.m_first = {0, 1000, 0, -1};
    test.m_InfosAnalyse.m_last = {200, 8000, 0, -1};
    test.m_DateAnalyse = 1;
    Draw();
    ASSERT_EQ(chart.m_Gaps.size(), 1u) << "no sample: the whole analysed period";
    EXPECT_EQ(chart.m_Gaps[0].m_Start, 1000u);
    EXPECT_EQ(chart.m_Gaps[0].m_End, 8000u);

    // The frame numbers are consecutive, so no gap lies between these samples. The single gap of
    // the first drawing must be replaced by 1000 to 2000 and 2080 to 8000, not kept beside them.
    resultstest::SetTrack(test, {{50, 2000, 10, 10}, {51, 2040, 11, 10}, {52, 2080, 12, 10}});
    test.m_InfosAnalyse.m_first = {0, 1000, 0, -1};
    test.m_InfosAnalyse.m_last = {200, 8000, 0, -1};
    Draw();
    ASSERT_EQ(chart.m_Gaps.size(), 2u);
    EXPECT_EQ(chart.m_Gaps[0].m_Start, 1000u);
    EXPECT_EQ(chart.m_Gaps[0].m_End, 2000u);
    EXPECT_EQ(chart.m_Gaps[1].m_Start, 2080u);
    EXPECT_EQ(chart.m_Gaps[1].m_End, 8000u);
    Draw();
    EXPECT_EQ(chart.m_Gaps.size(), 2u) << "a second drawing adds nothing";
}

TEST_F(ChartFixture, DetectionGapsGrowWithTheNewSamplesAndTheTrailingGapMovesWithTheLastOne)
{
    options.m_bShowDetection = 1;
    in.m_nDurationMs = 10000;
    in.m_bAnalysing = true;
    test.m_InfosAnalyse.m_first = {0, 0, 0, -1};
    test.m_InfosAnalyse.m_last = {200, 8000, 0, -1};
    const auto add = [this](int frame) { Add(frame, 10 + frame, 10); };
    for (int frame : {0, 4, 5})
        add(frame);
    Draw();
    // Frames 1 to 3 are missing, giving 0 to 160 ms. While the analysis runs, no gap up to the
    // analysed end at 8000 ms is added.
    ASSERT_EQ(chart.m_Gaps.size(), 1u);
    EXPECT_EQ(chart.m_Gaps[0].m_End, 160u);
    // Only the samples added since are examined: a change to one seen before goes unnoticed, as
    // it would if the list were not started over at each drawing.
    test.m_Track.GetPointAt(1)->NumFrame = 1;
    add(6);
    add(9);
    Draw();
    ASSERT_EQ(chart.m_Gaps.size(), 2u) << "extended, not started over";
    // Rebuilt with the changed number, the list would begin with the gap between frames 1 and 5,
    // ending at 200 ms. An end at 160 shows that the earlier samples were not examined again.
    EXPECT_EQ(chart.m_Gaps[0].m_End, 160u);
    EXPECT_EQ(chart.m_Gaps[1].m_Start, 240u);
    EXPECT_EQ(chart.m_Gaps[1].m_End, 360u);

    // The run ended: one gap to the analysed end, however many drawings follow.
    in.m_bAnalysing = false;
    test.m_DateAnalyse = 1;
    Draw();
    Draw();
    ASSERT_EQ(chart.m_Gaps.size(), 3u);
    EXPECT_EQ(chart.m_Gaps[2].m_Start, 360u);
    EXPECT_EQ(chart.m_Gaps[2].m_End, 8000u);
    // More samples: the trailing gap starts at the new last one.
    add(10);
    Draw();
    // Frame 10 follows frame 9 directly, so no new gap appears: the trailing one moves its start
    // from 360 to 400 ms and the count stays at three.
    ASSERT_EQ(chart.m_Gaps.size(), 3u);
    EXPECT_EQ(chart.m_Gaps[2].m_Start, 400u);
    EXPECT_EQ(chart.m_Gaps[0].m_End, 160u) << "still not started over";
    // A shorter track starts over.
    test.m_Track.RemoveAll();
    for (int frame : {0, 1})
        add(frame);
    Draw();
    // Two samples replace six. They are consecutive, so only the trailing gap from 40 ms is left.
    ASSERT_EQ(chart.m_Gaps.size(), 1u);
    EXPECT_EQ(chart.m_Gaps[0].m_Start, 40u);
}

TEST_F(ChartFixture, OneSampleHasItsGapsBeforeAndAfter)
{
    options.m_bShowDetection = 1;
    in.m_nDurationMs = 10000;
    resultstest::SetTrack(test, {{50, 2000, 10, 10}});
    test.m_InfosAnalyse.m_first = {0, 1000, 0, -1};
    test.m_InfosAnalyse.m_last = {200, 8000, 0, -1};
    test.m_DateAnalyse = 1;
    Draw();
    ASSERT_EQ(chart.m_Gaps.size(), 2u);
    EXPECT_EQ(chart.m_Gaps[0].m_Start, 1000u);
    EXPECT_EQ(chart.m_Gaps[0].m_End, 2000u);
    // A sample takes up no time, so the second gap starts at the very time the first one ends.
    EXPECT_EQ(chart.m_Gaps[1].m_Start, 2000u);
}

TEST_F(ChartFixture, APressIsAClickUntilTheMouseLeavesItsThreeByThreeSquare)
{
    Line(100, 100, 1);
    in.m_nDurationMs = 10000;
    Draw();
    const int x = chart.XOfTime(5000);
    // The last argument, 2, goes with a drag on the plot itself.
    chart.BeginDrag(x, 200, 2);
    EXPECT_FALSE(chart.DragTo(x + 1, 201, kW));
    EXPECT_FALSE(chart.HasMoved()) << "1 px in x and y is still a click";
    EXPECT_TRUE(chart.DragTo(x + 2, 200, kW));
    EXPECT_TRUE(chart.HasMoved());
    chart.EndDrag();

    std::uint32_t ms = 0;
    ASSERT_TRUE(chart.TimeOfClick(x, 200, ms));
    // XOfTime gives a whole pixel and one pixel covers 1 / m_dScaleX ms, so the time read back can
    // be off by that much plus rounding. At full width the drag has nothing to scroll, so x still
    // stands for 5 s.
    EXPECT_NEAR(double(ms), 5000.0, 1 / chart.m_dScaleX + 1);
    EXPECT_FALSE(chart.TimeOfClick(x, CSpeedChart::kStripHeight - 1, ms)) << "on the time strip";
    // The plot's left edge is time 0, which is not taken as a click.
    EXPECT_FALSE(chart.TimeOfClick(chart.m_nPlotLeft, 200, ms)) << "before 1 ms";
}

TEST_F(ChartFixture, TimeZoomKeepsTheMiddleAndNeverScrollsBeforeZeroOrPastTheEnd)
{
    Line(100, 100, 1);
    in.m_nDurationMs = 10000;
    Draw();
    EXPECT_EQ(chart.m_Rects[2].right, chart.m_Rects[2].left) << "no time - button at full width";
    ASSERT_TRUE(chart.TimeZoomIn(kW, false));
    Draw();
    EXPECT_NEAR(chart.XOfTime(5000), chart.m_nPlotLeft + (kW - chart.m_nPlotLeft) / 2, 2)
        << "the middle stays";
    EXPECT_GT(chart.m_Rects[2].right, chart.m_Rects[2].left) << "the time - button shows once zoomed";
    // Dragging the plot far to the right reaches time 0 and stops there.
    chart.BeginDrag(400, 200, 2);
    chart.DragTo(2000, 200, kW);
    EXPECT_EQ(chart.m_nTimePos, 0);
    chart.DragTo(-5000, 200, kW);
    // The position is asked without a new Draw, so DragTo itself has to move the axis.
    EXPECT_EQ(chart.XOfTime(10000), kW) << "the end of the video on the right edge";
    chart.EndDrag();
    EXPECT_FALSE(chart.TimeZoomIn(kW, true)) << "refused while analysing";
    EXPECT_TRUE(chart.TimeFullScreen(false));
    Draw();
    EXPECT_EQ(chart.m_nTimePos, 0);
}

TEST_F(ChartFixture, BehavioursShowTheirOccurrencesAndAHeldKeyBlinksToTheCursor)
{
    testlib::FakeExperiment experiment;
    CProtocol& protocol = experiment.AddProtocol(1);
    auto behavior = std::make_unique<CBehavior>();
    behavior->m_Id = 4;
    behavior->m_IdProtocol = 1;
    behavior->m_Name = "Rearing";
    behavior->m_Key = 'R';
    behavior->m_Type = 1;
    behavior->m_Color = static_cast<int>(platform::MakeColour(200, 0, 0));
    behavior->m_Visible = 1;
    protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
    test.m_IdProtocol = 1;
    in.m_pExperiment = &experiment;
    options.m_bShowBehaviorsCurves = 1;
    // The list carries the same protocol id, behaviour id and key as the definition above, which
    // ties its occurrences to that behaviour's colour.
    auto list = std::make_unique<CListRecBehavior>(1, 4, 'R', 1);
    list->InsertOccurrence({500, 1500});
    bool added = false;
    list->OnKey('R', false, 4000, added); // held from 4 s
    test.m_RecBehaviors.m_Lists.push_back(std::move(list));
    test.m_RecBehaviors.m_IdProtocol = 1;
    Line(100, 100, 1);
    in.m_nDurationMs = 10000;
    const cv::Mat image = Draw();
    const int row = kH - chart.m_nRowHeight / 2;
    const platform::Colour red = platform::MakeColour(200, 0, 0);
    EXPECT_EQ(At(image, chart.XOfTime(700), row), red) << "the recorded occurrence";
    // The key held from 4 s has no end yet, so the plain drawing leaves it out; DrawBlinking adds
    // it on top.
    EXPECT_NE(At(image, chart.XOfTime(5300), row), red);

    const auto blink = [&](std::uint64_t tick)
    {
        // Each call works on a fresh copy, so the colour read comes from this tick and not from an
        // earlier one.
        cv::Mat screen = image.clone();
        platform::MatCanvas canvas(screen);
        const bool drawn = chart.DrawBlinking(canvas, kW, tick);
        return std::make_pair(drawn, At(screen, chart.XOfTime(5300), row));
    };
    chart.m_nCursorMs = 3000;
    EXPECT_FALSE(blink(0).first) << "held after the cursor: nothing blinks";
    // At 6000 ms the held part runs from 4000 to 6000, so the pixel read at 5300 lies inside it.
    chart.m_nCursorMs = 6000;
    EXPECT_EQ(blink(0), std::make_pair(true, red)) << "from 4 s to the cursor, in its colour";
    EXPECT_EQ(blink(700), std::make_pair(true, platform::Colour(0xFFFFFF))) << "then white";
}

TEST(SpeedChart, ViewSettingsTakeTheZoomValueAndUnknownValuesGiveAutomatic)
{
    struct Case
    {
        int stored, index;
    };
    // The first number is the stored zoom value, the second its place in kSpeedZooms. 33 is not in
    // the table and falls back to index 0, automatic.
    const Case cases[] = {{50, 4}, {-1, 0}, {5, 1}, {10000, 11}, {33, 0}};
    for (const Case& c : cases)
    {
        CSpeedChart chart;
        chart.SetViewSettings({c.stored, 7, 2, 30});
        EXPECT_EQ(chart.m_nSpeedZoom, c.index) << c.stored;
        const std::array<int, 4> back = chart.GetViewSettings();
        EXPECT_EQ(back[0], CSpeedChart::kSpeedZooms[std::size_t(c.index)]);
        EXPECT_EQ(back[2], 2);
        EXPECT_EQ(back[3], 30);
    }
    CSpeedChart chart;
    // This holds when the step is refused and also when it is accepted but lands on an index other
    // than 0.
    EXPECT_FALSE(chart.ChangeSpeedZoom(-1) && chart.m_nSpeedZoom == 0) << "buttons keep 1..11";
    chart.SetSpeedZoomIndex(11);
    // Index 11 is the last zoom, the one 10000 maps to above, so a further step is refused.
    EXPECT_FALSE(chart.ChangeSpeedZoom(+1));
}

TEST(SpeedChart, MinimumHeightCountsTheRowsTheOptionsShow)
{
    CTestRecord test;
    AddZone(test.m_Protocol.m_Zones, CRect{0, 0, 10, 10}, 1);
    // This zone is switched off for the chart and the next one is an arena, so of the three zones
    // only the first counts towards the height.
    AddZone(test.m_Protocol.m_Zones, CRect{0, 0, 10, 10}, 2)->m_bShow2 = 0;
    AddZone(test.m_Protocol.m_Zones, CRect{0, 0, 10, 10}, 5, true);
    tDisplayOptions options;
    tSpeedChartInput in;
    in.m_pTest = &test;
    in.m_pOptions = &options;
    CSpeedChart chart;
    options.m_bShowActivity = 1;
    options.m_bShowSpeedCurve = 1;
    options.m_bShowZonesCurve = 1;
    // 184 px in total; a second zone row would make it larger.
    EXPECT_EQ(chart.GetMinimumHeight(in), 64 + 100 + 20)
        << "one zone shown in the chart; the arena has no row";
    options.m_bShowActivity = 0;
    options.m_bShowSpeedCurve = 0;
    options.m_bShowRawSpeedCurve = 0;
    options.m_bShowZonesCurve = 0;
    // With these rows off, a fixed minimum of 39 px is left.
    EXPECT_EQ(chart.GetMinimumHeight(in), 39);
}

} // namespace
