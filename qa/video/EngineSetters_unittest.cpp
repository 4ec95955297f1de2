/*
 * Checks how the engine's setters change its settings, its snapshot and what it tells its
 * listeners, on one drawn frame instead of a played video. A fixture puts the frame into the
 * engine's source and attaches a fake picture and a view that counts new-frame messages. The tests
 * then call a setter and read three places: the settings, the mask and blobs of the snapshot under
 * its lock, and the counters of the fakes. Whether a setter redraws shows in the message count, so
 * most tests follow that number from call to call. The last test uses threads to show which lock a
 * setter waits for.
 */
#include "video/VideoEngine.h"

#include "core/AppMessages.h"
#include "detect/ParamsDetection.h"
#include "platform/AppMessage.h"
#include "video/EngineMessages.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{

// Remembers the last blob-area switch and counts the repaint requests, so that the tests need no
// window.
class FakePicture : public IEnginePicture
{
public:
    void SetShowBlobArea(bool show) override { m_bShowBlobArea = show; }
    void InvalidatePicture() override { ++m_nInvalidated; }

    // Starts as true, so that the false expected after the first settings proves that the engine
    // made the call.
    bool m_bShowBlobArea = true;
    int m_nInvalidated = 0;
};

// Counts the new-frame messages queued for the view.
class FrameCounter : public wxEvtHandler, public CEngineMessagePoster
{
public:
    FrameCounter() : CEngineMessagePoster(this) {}
    // Counts at once instead of queueing, so the tests need no event loop and can read the counter
    // as soon as a setter returns.
    void QueueEvent(wxEvent* event) override
    {
        if (const auto* e = dynamic_cast<wxThreadEvent*>(event))
            if (platform::GetAppMessage(*e).message == kMsgNewFrame)
                ++m_nFrames;
        // QueueEvent takes ownership of the event, so every event is deleted here, including those
        // that are not counted.
        delete event;
    }
    int m_nFrames = 0;
};

// A dark 40 x 20 animal at (200, 150) on a light floor.
cv::Mat AnimalFrame()
{
    cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(200, 200, 200));
    // OpenCV includes both corners: columns 200 to 239 and rows 150 to 169 give 40 x 20 = 800
    // pixels, the mask size the tests expect.
    cv::rectangle(frame, {200, 150}, {239, 169}, cv::Scalar(20, 20, 20), cv::FILLED);
    return frame;
}

// The animal's grey of 20 lies within 0 to 100 and the floor's 200 outside, so just the animal is
// detected. With sizeFilter 2 the range 1 to 30 set here counts; with 1 the animal's area passed
// to the engine replaces it.
CParamsDetection GreyParams(int sizeFilter = 0)
{
    CParamsDetection p;
    p.m_nMode = DetectionMode::Grey;
    p.m_nGrayMin = 0;
    p.m_nGrayMax = 100;
    p.m_nSizeFilter = sizeFilter;
    p.m_nSizeMin = 1;
    p.m_nSizeMax = 30;
    return p;
}

// Gives each test a fresh engine that already shows frame 0, with no thread running.
struct EngineFixture : testing::Test
{
    EngineFixture()
    {
        engine.Source().Frame() = AnimalFrame();
        engine.Source().SetCurrentFrame(0);
        engine.SetPicture(&picture);
        engine.SetViewListener(&view);
    }
    ~EngineFixture() override
    {
        engine.SetPicture(nullptr);
        engine.SetViewListener(nullptr);
    }

    // Tells a snapshot that never got a mask (-1) from a mask in which nothing was found (0).
    int ShownMaskPixels()
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        return engine.Snapshot().m_processed.empty() ? -1 : cv::countNonZero(engine.Snapshot().m_processed);
    }
    size_t ShownBlobs()
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        return engine.Snapshot().m_blobs.size();
    }

    FakePicture picture;
    FrameCounter view;
    // Declared after the picture and the view, so it is destroyed before them and they outlive it.
    CVideoEngine engine;
    tAnimalArea size;
};

TEST_F(EngineFixture, ParamsRedrawTheFrameShownAndTellThePicture)
{
    const CParamsDetection grey = GreyParams();
    engine.SetDetectionParams(&grey, size);
    EXPECT_EQ(engine.Detection().m_nMode, DetectionMode::Grey);
    EXPECT_EQ(ShownMaskPixels(), 40 * 20);
    EXPECT_EQ(ShownBlobs(), 1u);
    EXPECT_EQ(view.m_nFrames, 1);
    EXPECT_FALSE(picture.m_bShowBlobArea);
    EXPECT_EQ(picture.m_nInvalidated, 1);

    // Without re-running the settings change, the frame shown does not.
    engine.SetProcessOnChange(false);
    // A grey limit of 10 is below the animal's 20, so a new detection would empty the mask. The
    // 800 pixels still there prove that none was run.
    CParamsDetection blind = GreyParams();
    blind.m_nGrayMax = 10;
    engine.SetDetectionParams(&blind, size);
    EXPECT_EQ(engine.Detection().m_nGrayMax, 10);
    EXPECT_EQ(ShownMaskPixels(), 40 * 20);
    EXPECT_EQ(view.m_nFrames, 1);
    engine.SetProcessOnChange(true);

    // An explicit size range shows the blob areas.
    const CParamsDetection ranged = GreyParams(2);
    engine.SetDetectionParams(&ranged, size);
    EXPECT_TRUE(picture.m_bShowBlobArea);
    EXPECT_DOUBLE_EQ(engine.Detection().m_dSizeMax, 30.0);
    EXPECT_EQ(view.m_nFrames, 2);

    // Null: no detection at all.
    engine.SetDetectionParams(nullptr, size);
    EXPECT_EQ(engine.Detection().m_nMode, DetectionMode::None);
    EXPECT_FALSE(picture.m_bShowBlobArea);
    // Without detection the frame is still processed: the mask exists and is blank, so this gives
    // 0 and not -1.
    EXPECT_EQ(ShownMaskPixels(), 0);
    EXPECT_EQ(ShownBlobs(), 0u);
    EXPECT_EQ(view.m_nFrames, 3);
    // The picture is told on all four calls, but just three of them redrew: the one made with
    // SetProcessOnChange(false) sent no frame message.
    EXPECT_EQ(picture.m_nInvalidated, 4);
}

TEST_F(EngineFixture, NothingIsRedrawnWhileAThreadRunsOrWithoutAFrame)
{
    const CParamsDetection grey = GreyParams();
    // Set by hand, the flag stands for a running thread. The settings must still be taken over,
    // but the redraw is left out.
    engine.m_bRunning = true;
    engine.SetDetectionParams(&grey, size);
    engine.m_bRunning = false;
    EXPECT_EQ(engine.Detection().m_nMode, DetectionMode::Grey);
    EXPECT_EQ(view.m_nFrames, 0);

    engine.Source().Frame().release();
    engine.SetDetectionParams(&grey, size);
    EXPECT_EQ(view.m_nFrames, 0);
    // Neither call processed a frame, so the snapshot never received a mask.
    EXPECT_EQ(ShownMaskPixels(), -1);
}

TEST_F(EngineFixture, TestDetectionGivesParametersAnimalAreaAndHeadSwitch)
{
    // Both numbers differ from the 1 and 30 of GreyParams, so the minimum size found in the
    // settings tells which source it came from.
    const tAnimalArea animal{4.0, 9.0};
    struct Case
    {
        const char* name;
        bool withParams;
        int sizeFilter;
        bool askHead;
        DetectionMode mode;
        bool head;
        double sizeMin;
        bool blobArea;
    };
    const Case cases[] = {
        {"animal's area, head asked", true, 1, true, DetectionMode::Grey, true, 4.0, false},
        {"own range, no head", true, 2, false, DetectionMode::Grey, false, 1.0, true},
        {"no parameters: reset although the head is asked", false, 2, true, DetectionMode::None, false, -1.0,
         false},
    };
    // The cases share one engine, so the last one starts from the grey settings of the case before
    // it and shows that null parameters really reset them.
    for (const Case& c : cases)
    {
        const CParamsDetection params = GreyParams(c.sizeFilter);
        engine.SetTestDetection({c.withParams ? &params : nullptr, animal, c.askHead});
        EXPECT_EQ(engine.Detection().m_nMode, c.mode) << c.name;
        EXPECT_EQ(engine.Detection().m_bDetectHead, c.head) << c.name;
        EXPECT_DOUBLE_EQ(engine.Detection().m_dSizeMin, c.sizeMin) << c.name;
        EXPECT_EQ(picture.m_bShowBlobArea, c.blobArea) << c.name;
    }
    EXPECT_EQ(view.m_nFrames, 3);
}

TEST_F(EngineFixture, ReferenceImageIsACopyAndRedrawsNothing)
{
    cv::Mat reference(240, 320, CV_8UC1, cv::Scalar(200));
    engine.SetReferenceImage(reference);
    // Copying a cv::Mat shares its pixels. Had the engine kept such a shared view, this would zero
    // its reference too and the count below would be 0 instead of 76800.
    reference.setTo(0);
    ASSERT_EQ(engine.Detection().m_imgRef.size(), reference.size());
    EXPECT_EQ(cv::countNonZero(engine.Detection().m_imgRef), 320 * 240);
    EXPECT_EQ(view.m_nFrames, 0);
}

TEST_F(EngineFixture, ArenaLimitsTheSearchAndGivesTheTrackItsScale)
{
    const CParamsDetection grey = GreyParams();
    engine.SetDetectionParams(&grey, size);
    // The animal must be found without an arena first; otherwise the 0 blobs below would prove
    // nothing about the arena.
    ASSERT_EQ(ShownBlobs(), 1u);

    // An arena on the left half, away from the animal; a ruler of 50 mm over 100 pixels.
    CLstZones zones;
    zones.m_Width = 320;
    zones.m_Height = 240;
    auto* ruler = new CDrawRect(CRect{0, 230, 100, 230});
    ruler->SetId(1);
    ruler->SetRuler(true);
    // The list takes ownership here, so the zone is set up through the raw pointer beforehand and
    // not touched afterwards.
    zones.AddZone(std::unique_ptr<CDrawObj>(ruler));
    zones.SetRuler(50, 1);
    // The arena ends at x = 150 and the animal begins at x = 200, so they do not overlap.
    auto* arena = new CDrawRect(CRect{10, 10, 150, 230});
    arena->SetId(2);
    arena->SetArena(true);
    zones.AddZone(std::unique_ptr<CDrawObj>(arena));

    engine.SetArena(&zones, nullptr);
    EXPECT_EQ(engine.Detection().m_rcArena, (CRect{10, 10, 150, 230}));
    EXPECT_EQ(engine.Detection().m_nMode, DetectionMode::Grey);
    EXPECT_DOUBLE_EQ(engine.Snapshot().m_track.GetScale(), zones.GetRulerScale());
    // Two scales of 0 would also be equal, so the comparison above needs this check.
    EXPECT_GT(zones.GetRulerScale(), 0);
    EXPECT_EQ(ShownBlobs(), 0u);
    EXPECT_EQ(view.m_nFrames, 2);

    // No zone list: no protocol, so nothing is detected any more.
    engine.SetArena(nullptr, nullptr);
    EXPECT_EQ(engine.Detection().m_nMode, DetectionMode::None);
    EXPECT_TRUE(engine.Detection().m_rcArena.IsRectEmpty());
    EXPECT_EQ(view.m_nFrames, 3);
}

TEST_F(EngineFixture, TrackDataIsCopiedOrEmptied)
{
    CTestTrack track;
    for (int f = 0; f < 3; ++f)
    {
        tMyPoint p;
        p.NumFrame = f;
        p.MilliSec = f * 40;
        p.ImgX = 10 + f;
        p.ImgY = 20;
        track.AddPoint(p, false);
    }
    engine.Snapshot().m_first = {0, 0, 1, -1};
    engine.Snapshot().m_last = {2, 80, 2, -1};
    engine.SetTrackData(&track);
    EXPECT_EQ(engine.Snapshot().m_track.GetPointCount(), 3);
    tMyPoint found;
    ASSERT_TRUE(engine.Snapshot().GetTrackPoint(2, found));
    EXPECT_EQ(found.ImgX, 12);
    // Emptying the source afterwards shows that the engine holds points of its own.
    track.RemoveAll();
    EXPECT_EQ(engine.Snapshot().m_track.GetPointCount(), 3);
    // Handing over a track leaves the sample marks alone; only the null track below resets them.
    EXPECT_EQ(engine.Snapshot().m_first[0], 0);
    EXPECT_EQ(view.m_nFrames, 0);

    engine.SetTrackData(nullptr);
    EXPECT_EQ(engine.Snapshot().m_track.GetPointCount(), 0);
    EXPECT_EQ(engine.Snapshot().m_first, kNoSampleMark);
    EXPECT_EQ(engine.Snapshot().m_last, kNoSampleMark);
}

// A detecting thread holds the engine lock: a setter waits for it, so the thread never reads
// half-changed settings. Likewise a reader of the snapshot holds off SetTrackData.
TEST_F(EngineFixture, SettersWaitForTheLockHolders)
{
    struct Case
    {
        const char* name;
        // The lock this setter has to wait for: the engine's for the settings, the snapshot's for
        // the track.
        CRecursiveLock& lock;
        std::function<void()> set;
    };
    const CParamsDetection grey = GreyParams();
    const cv::Mat reference(240, 320, CV_8UC1, cv::Scalar(1));
    const Case cases[] = {
        {"parameters", engine.GetLock(), [&] { engine.SetDetectionParams(&grey, size); }},
        {"reference", engine.GetLock(), [&] { engine.SetReferenceImage(reference); }},
        {"arena", engine.GetLock(), [&] { engine.SetArena(nullptr, nullptr); }},
        {"track", engine.Snapshot().m_lock, [&] { engine.SetTrackData(nullptr); }},
    };
    for (const Case& c : cases)
    {
        std::atomic<bool> held{false}, release{false}, done{false};
        std::thread holder(
            [&]
            {
                CRecursiveLockGuard guard(c.lock, INFINITE);
                held = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        // The setter may start only once the lock is held, or it could get there first and finish.
        while (!held)
            std::this_thread::yield();
        std::thread setter(
            [&]
            {
                c.set();
                done = true;
            });
        // Time enough for a setter that does not wait to finish and be caught. A slow machine
        // cannot make the check below fail wrongly, as the lock is still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Not an ASSERT: returning here with unjoined threads would end the whole program.
        EXPECT_FALSE(done) << c.name;
        // The release must come before the joins, since both threads wait for it, the setter
        // through the lock.
        release = true;
        holder.join();
        setter.join();
        EXPECT_TRUE(done) << c.name;
    }
}

} // namespace
