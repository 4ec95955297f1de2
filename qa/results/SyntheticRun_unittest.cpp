// A recorded test from the video up: the synthetic animal is tracked by the real engine and its
// numbers are checked against the path it was drawn on.

#include "ResultsTestUtil.h"
#include "results/ResultTypes.h"
#include "testlib/EngineRun.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/FlowRunner.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace resultstest;

namespace
{

TEST(SyntheticRun, NumbersOfATrackedVideoMatchTheDrawnPath)
{
    // Half a turn of radius 60 px in 50 frames at 25 fps, then still for 25 frames.
    testlib::SyntheticVideoSpec spec = testlib::WideCircleSpec(75);
    spec.path = [circle = spec.path](int frame) { return circle(std::min(frame, 50)); };
    const testlib::SyntheticVideo video(spec);
    testlib::TempDir dir;
    const auto path = dir.File("run.avi");
    video.Write(path, testlib::VideoFormat::MjpgAvi);

    CVideoEngine engine;
    ASSERT_TRUE(testlib::OpenInEngine(engine, path));
    CLstZones detectLayer;
    testlib::AddArenaZone(detectLayer, spec.width, spec.height, {60, 25, 260, 225}, false);
    testlib::SetEngineDetection(engine, detectLayer, testlib::DarkAnimalParams(), 0.5);
    CDefaultFlowRunner flow;
    testlib::AnalyseFromStart(engine, flow, {"synthetic", false});
    const std::vector<tMyPoint> samples = testlib::RunSamples(engine);

    // The test: 0.5 mm per pixel, zone 2 is the right half of the arena (x >= 160).
    tArenaTest f;
    CLstZones& layer = f.test.m_Protocol.m_Zones;
    layer.DeleteAllZones();
    layer.m_Width = spec.width;
    layer.m_Height = spec.height;
    AddZone(layer, {60, 25, 260, 225}, 1, true);
    AddZone(layer, {160, 25, 260, 225}, 2);
    AddRuler(layer);
    layer.m_RulerLength = 50;
    ASSERT_EQ(samples.size(), 75u);
    f.test.m_Track.RemoveAll();
    for (const tMyPoint& sample : samples)
        f.test.m_Track.AddPoint(sample, true);
    f.test.m_Track.SetScale(0.0);
    f.test.m_Track.SetScale(layer.GetRulerScale());
    ASSERT_DOUBLE_EQ(layer.GetRulerScale(), 0.5);

    // The truth: the drawn centres, stepped frame by frame.
    const auto& truth = video.Truth();
    double distance = 0;
    double rightMs = 0;
    for (std::size_t i = 1; i < truth.size(); ++i)
    {
        distance +=
            std::hypot(truth[i].centre.x - truth[i - 1].centre.x, truth[i].centre.y - truth[i - 1].centre.y);
        if (truth[i - 1].centre.x >= 160 && truth[i].centre.x >= 160)
            rightMs += truth[i].timeMs - truth[i - 1].timeMs;
    }
    distance *= 0.5;
    ASSERT_NEAR(distance, std::numbers::pi * 60 * 0.5, 1.0) << "half a turn of 30 mm radius";

    CResultProperties arena = Definition(kResultDistanceInZone, ",1,");
    const auto total = f.Compute(arena);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_NEAR(total[0], distance, distance * 0.03) << "travelled, mm";

    CResultProperties speed = Definition(kResultAverageSpeed, ",1,");
    const auto mean = f.Compute(speed);
    ASSERT_EQ(mean.size(), 1u);
    EXPECT_NEAR(mean[0], distance / 2.96, distance / 2.96 * 0.03) << "mm/s over the 74 steps";

    // The animal starts on the right (angle 0), crosses to the left a quarter turn later.
    CResultProperties right = Definition(kResultTimeInZone, ",2,");
    const auto inRight = f.Compute(right);
    ASSERT_EQ(inRight.size(), 1u);
    EXPECT_NEAR(inRight[0], rightMs / 1000.0, 0.081) << "within two frames";

    CResultProperties inactive = Definition(kResultInactivity, ",1,");
    f.test.m_Protocol.m_InactivityUnit = 0;
    f.test.m_Protocol.m_InactivityDelay = 500;
    const auto still = f.Compute(inactive);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_NEAR(still[0], 0.96, 0.081) << "the 24 steps of the last second";
}

} // namespace
