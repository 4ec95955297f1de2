#include "experiment/EngineRun.h"

#include "experiment/TestRecord.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

namespace
{

// A run stored into the engine's snapshot as its thread stores it: one sample per frame, every
// fifth undetected, zigzagging so that the smoothing moves the positions.
struct RunFixture : ::testing::Test
{
    RunFixture()
    {
        tTrackSmoothing smoothing;
        smoothing.m_nMethod = 3;
        CTestTrack settings;
        settings.SetSmoothing(smoothing);
        settings.SetScale(0.5);
        engine.SetTrackData(&settings);
        engine.Snapshot().Reset();
    }

    void StoreFrames(int from, int to)
    {
        const cv::Mat frame = cv::Mat::zeros(8, 8, CV_8UC3);
        const CBlobArray none;
        for (int f = from; f < to; ++f)
        {
            tMyPoint sample;
            sample.NumFrame = f;
            sample.MilliSec = f * 40;
            if (f % 5 != 4)
            {
                sample.ImgX = 100 + 3 * f;
                sample.ImgY = 200 + (f % 2 == 0 ? 4 : -4);
            }
            engine.Snapshot().Store(frame, frame, none, sample, 0, true, "", -1.0, 0, nullptr);
        }
    }

    CVideoEngine engine;
    CTestRecord test;
};

TEST_F(RunFixture, SamplesTakenAsTheyComeMakeTheTrackTheEndOfTheRunStores)
{
    int taken = 0;
    for (int from = 0; from < 60; from += 7)
    {
        StoreFrames(from, std::min(60, from + 7));
        taken += TakeNewRunSamples(engine, test);
        EXPECT_EQ(test.m_Track.GetPointCount(), engine.Snapshot().m_track.GetPointCount()) << from;
        EXPECT_EQ(TakeNewRunSamples(engine, test), 0) << "nothing new, nothing added";
    }
    EXPECT_EQ(taken, 48);
    EXPECT_EQ(test.m_Track.GetSmoothing().m_nMethod, 3) << "the run's smoothing";
    EXPECT_DOUBLE_EQ(test.m_Track.GetScale(), 0.5);

    // The test's track has its protocol's scale, the one the run's is in.
    CTestRecord ended;
    ended.m_Track.SetScale(0.5);
    TakeAnalysisRun(engine, ended);
    ASSERT_EQ(test.m_Track.GetPointCount(), ended.m_Track.GetPointCount());
    for (int i = 0; i < ended.m_Track.GetPointCount(); ++i)
    {
        const tMyPoint& live = *test.m_Track.GetPointAt(i);
        const tMyPoint& end = *ended.m_Track.GetPointAt(i);
        EXPECT_EQ(live.NumFrame, end.NumFrame) << i;
        EXPECT_EQ(live.MilliSec, end.MilliSec) << i;
        EXPECT_EQ(live.ImgX, end.ImgX) << i;
        EXPECT_EQ(live.FiltY, end.FiltY) << i;
        EXPECT_DOUBLE_EQ(live.RealX, end.RealX) << i;
        EXPECT_DOUBLE_EQ(live.RealY, end.RealY) << i;
        EXPECT_DOUBLE_EQ(live.Distance, end.Distance) << i;
        EXPECT_DOUBLE_EQ(live.RawDistance, end.RawDistance) << i;
    }
    // Smoothed: the zigzag's 8 px swing shrinks, and the path is shorter than the raw one.
    const tMyPoint& middle = *test.m_Track.GetPointAt(20);
    EXPECT_LT(std::abs(middle.RealY - 100.0), 2.0);
    EXPECT_LT(middle.Distance, middle.RawDistance);
}

TEST_F(RunFixture, ATrackLongerThanTheRunIsAnEarlierRunsAndGoes)
{
    StoreFrames(0, 40);
    TakeNewRunSamples(engine, test);
    ASSERT_EQ(test.m_Track.GetPointCount(), 32);
    // The next run starts afresh in the engine.
    engine.Snapshot().Reset();
    StoreFrames(100, 105);
    EXPECT_EQ(TakeNewRunSamples(engine, test), 4);
    ASSERT_EQ(test.m_Track.GetPointCount(), 4);
    EXPECT_EQ(test.m_Track.GetPointAt(0)->NumFrame, 100);
}

} // namespace
