// A recorded test from the video up: the synthetic animal is tracked by the real engine and its
// numbers are checked against the path it was drawn on.

#include "ResultsTestUtil.h"
#include "detect/ParamsDetection.h"
#include "results/ResultTypes.h"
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

class QuietProgress : public IAnalysisProgress
{
public:
    bool HasWindow() const override { return false; }
    bool IsCancelled() const override { return false; }
    void SetText(const wxString&) override {}
};

TEST(SyntheticRun, NumbersOfATrackedVideoMatchTheDrawnPath)
{
    // Half a turn of radius 60 px in 50 frames at 25 fps, then still for 25 frames.
    testlib::SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.fps = 25;
    spec.frameCount = 75;
    spec.arena.centre = {160, 125};
    spec.arena.radius = 100;
    const testlib::Path circle = testlib::CirclePath(spec.arena.centre, 60, 100);
    spec.path = [circle](int frame) { return circle(std::min(frame, 50)); };
    const testlib::SyntheticVideo video(spec);
    testlib::TempDir dir;
    const auto path = dir.File("run.avi");
    video.Write(path, testlib::VideoFormat::MjpgAvi);

    CVideoEngine engine;
    const wxString file = wxString::FromUTF8(path.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    CLstZones detectLayer;
    detectLayer.m_Width = spec.width;
    detectLayer.m_Height = spec.height;
    AddZone(detectLayer, {60, 25, 260, 225}, 1, true);
    CParamsDetection params;
    params.m_nMode = 1;
    params.m_nGrayMin = 0;
    params.m_nGrayMax = 100;
    params.m_nSizeFilter = 0;
    {
        CRecursiveLockGuard guard(engine.m_lock, INFINITE);
        engine.m_detect.SetArena(&detectLayer, nullptr);
        engine.m_detect.SetFromParams(&params, tAnimalArea());
        engine.m_detect.m_dScale = 0.5;
    }
    engine.m_snapshot.Reset();
    engine.ResetTrackingState();
    CDefaultFlowRunner flow;
    QuietProgress progress;
    engine.AnalyseVideoSync({"synthetic", false}, flow, progress);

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
    {
        CRecursiveLockGuard guard(engine.m_snapshot.m_lock, INFINITE);
        ASSERT_EQ(engine.m_snapshot.m_track.GetPointCount(), 75);
        f.test.m_Track.RemoveAll();
        for (int i = 0; i < engine.m_snapshot.m_track.GetPointCount(); ++i)
            f.test.m_Track.AddPoint(*engine.m_snapshot.m_track.GetPointAt(i), true);
    }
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
