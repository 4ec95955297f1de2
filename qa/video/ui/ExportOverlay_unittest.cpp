/*
 * Checks what the overlay draws on exported frames: zones, traces, markers, zone fills and
 * behaviour pins. The fixture starts with every layer switched off except the video. A test
 * switches on what it needs, adds samples and zones, and then calls Compose, which builds a new
 * overlay from the present state, draws on a plain grey frame and returns it for its pixels to be
 * read. The last test sends the overlay through the engine's export and compares the written file
 * with its source.
 */
#include "video/ui/ExportOverlay.h"

#include "BehaviourProtocol.h"

#include "experiment/Experiment.h"
#include "protocol/Behavior.h"
#include "protocol/RecBehavior.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <cstdlib>

namespace
{

// The background Compose starts from; a pixel still equal to it has not been drawn on.
const cv::Vec3b kGrey(128, 128, 128);

// Pixels are in OpenCV's blue, green, red order, so index 2 is red. The wide limits leave room for
// smoothed edges and for the codec.
bool IsRed(const cv::Vec3b& p)
{
    return p[2] > 180 && p[1] < 90 && p[0] < 90;
}

bool IsGreen(const cv::Vec3b& p)
{
    return p[1] > 180 && p[2] < 90 && p[0] < 90;
}

// Any pixel within two of (x, y) passes.
template <class Test> bool Near(const cv::Mat& image, int x, int y, Test test)
{
    // The point must lie at least two pixels inside the image, because at() does not check its
    // range in release builds.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (test(image.at<cv::Vec3b>(y + dy, x + dx)))
                return true;
    return false;
}

// A 320 x 240 test with everything off but what a case turns on: red traces, green markers.
struct ExportOverlayTest : testing::Test
{
    ExportOverlayTest()
    {
        test.m_Id = 1;
        test.m_IdProtocol = 5;
        tDisplayOptions& o = experiment.m_DisplayOptions;
        o.m_bShowVideo = 1;
        o.m_bShowArena = 0;
        o.m_bShowCenterTrace = 0;
        o.m_bShowCenterTmpTrace = 0;
        o.m_bShowHeadTrace = 0;
        o.m_bShowHeadTmpTrace = 0;
        o.m_bShowCenter = 0;
        o.m_bShowHead = 0;
        o.m_bShowBlobs = 0;
        o.m_bShowAnimal = 0;
        o.m_bShowZoneFill = 0;
        o.m_bShowBehaviorsTracking = 0;
        // Colours are COLORREF, so 0x0000FF is red. The centre marker alone is then made green,
        // which lets a test tell it from a trace running through the same pixel.
        for (auto& style : o.m_Styles)
            style = {0, 2, 0x0000FF};
        o.m_Styles[tDisplayOptions::kCenter] = {0, 3, 0x00FF00};
        test.m_Protocol.m_Zones.m_Width = 320;
        test.m_Protocol.m_Zones.m_Height = 240;
    }

    // Samples are 40 ms apart. A coordinate of -1 means there is no such position, and by default
    // a sample has no head.
    void AddSample(int frame, int x, int y, int headX = -1, int headY = -1)
    {
        tMyPoint p;
        p.NumFrame = frame;
        p.MilliSec = frame * 40;
        p.ImgX = x;
        p.ImgY = y;
        p.HeadX = headX;
        p.HeadY = headY;
        test.m_Track.AddPoint(p, false);
    }

    // The zone layer takes ownership. The returned pointer lets a test go on changing the zone
    // while the fixture lives.
    CDrawRect* AddZone(const CRect& r, int id, COLORREF colour)
    {
        auto zone = std::make_unique<CDrawRect>(r);
        zone->m_nShape = ZoneKind::Rectangle;
        zone->SetId(id);
        zone->SetName(wxString::Format("Z%d", id));
        zone->m_LogPen.LineColor = colour;
        return test.m_Protocol.m_Zones.AddZone(std::move(zone));
    }

    // A new overlay each time, so options, samples and flags changed between two calls take
    // effect. The tests pass the same number as frame index and as running number.
    cv::Mat Compose(int index, int counter)
    {
        CExportOverlay overlay(experiment, test, {320, 240});
        cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(128, 128, 128));
        overlay.Compose(frame, index, counter);
        return frame;
    }

    CExperiment experiment;
    // An alias into the experiment, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    CTestRecord& test = experiment.m_CurrentTest;
};

TEST_F(ExportOverlayTest, TracesKeepDistinctCentresAndEveryHead)
{
    experiment.m_DisplayOptions.m_bShowCenterTrace = 1;
    experiment.m_DisplayOptions.m_bShowHeadTrace = 1;
    // Samples 0 and 1 repeat the same positions: the centre trace keeps the point once, the head
    // trace keeps both. Sample 2 has no head and sample 3 no centre, and each is left out of that
    // one trace only.
    AddSample(0, 10, 10, 11, 11);
    AddSample(1, 10, 10, 11, 11);
    AddSample(2, 12, 10, -1, -1);
    AddSample(3, -1, -1, 14, 10);
    const CExportOverlay overlay(experiment, test, {320, 240});
    EXPECT_EQ((std::vector<cv::Point>{{10, 10}, {12, 10}}), overlay.GetCentreTrace());
    EXPECT_EQ((std::vector<cv::Point>{{11, 11}, {11, 11}, {14, 10}}), overlay.GetHeadTrace());
}

TEST_F(ExportOverlayTest, TheTemporaryTraceIsAWindowOfThirtyAroundTheRunningNumber)
{
    experiment.m_DisplayOptions.m_bShowCenterTmpTrace = 1;
    // The points are 7 pixels apart on one row, so a probe 4 pixels beyond an end of the line
    // falls in the gap before the next point.
    for (int k = 0; k < 40; ++k)
        AddSample(k, 10 + 7 * k, 100);
    struct Case
    {
        int counter;
        int firstPoint, lastPoint; // drawn from the first to the last point
    } cases[] = {{1000, 25, 38}, {20, 5, 34}, {0, 0, 14}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.counter);
        const cv::Mat frame = Compose(c.counter, c.counter);
        const auto red = [&](int point) { return IsRed(frame.at<cv::Vec3b>(100, 10 + 7 * point)); };
        EXPECT_TRUE(red(c.firstPoint));
        EXPECT_TRUE(red(c.lastPoint));
        // Looking before the line only tells something when there are earlier points that were
        // left out.
        if (c.firstPoint > 0)
        {
            EXPECT_FALSE(IsRed(frame.at<cv::Vec3b>(100, 10 + 7 * c.firstPoint - 4)));
        }
        EXPECT_FALSE(IsRed(frame.at<cv::Vec3b>(100, 10 + 7 * c.lastPoint + 4)));
    }
}

TEST_F(ExportOverlayTest, ZonesTurnWithTheArenaWhileTracesAndMarkersStayUpright)
{
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowArena = 1;
    o.m_bShowCenterTrace = 1;
    o.m_bShowCenter = 1;
    CDrawRect* arena = AddZone({20, 20, 300, 220}, 1, 0xFF0000);
    arena->SetArena(true);
    CAdjustArena& adjust = test.m_EffectiveAdjust;
    adjust.SetZoneLayer(&test.m_Protocol.m_Zones);
    // The arena is fitted to its own rectangle, so its size and place stay and the angle is the
    // only change.
    adjust.ComputeAdjustScale({20, 20, 300, 220});
    adjust.SetAngle(15);
    for (int k = 0; k < 20; ++k)
        AddSample(k, 60 + 10 * k, 60);
    const cv::Mat frame = Compose(5, 5);
    // The middle of the arena's top edge, (160, 20), turned 15 degrees about (160, 120).
    const double t = 15 * 3.1415926 / 180;
    // With sin 15 = 0.259 and cos 15 = 0.966 this gives 160 + 25.9 and 120 - 96.6, that is (185,
    // 23).
    const int x = static_cast<int>(160 - (20 - 120) * std::sin(t));
    const int y = static_cast<int>(120 + (20 - 120) * std::cos(t));
    EXPECT_TRUE(Near(frame, x, y, [](const cv::Vec3b& p) { return p[0] > 180 && p[2] < 90; }));
    // The corner of the unturned arena: a blue pixel here would mean the zone was drawn without
    // its angle.
    EXPECT_EQ(kGrey, frame.at<cv::Vec3b>(20, 20));
    // The trace runs along y = 60 unturned, the marker sits on the sample of frame 5.
    EXPECT_TRUE(IsRed(frame.at<cv::Vec3b>(60, 75)));
    // 235 lies between the samples at 230 and 240, so it is the line that is met and not a point.
    // at() takes the row first.
    EXPECT_TRUE(IsRed(frame.at<cv::Vec3b>(60, 235)));
    // Sample 5 is at 60 + 10 x 5 = 110. Green on the red trace also shows that the marker is drawn
    // after it.
    EXPECT_TRUE(IsGreen(frame.at<cv::Vec3b>(60, 110)));
}

TEST_F(ExportOverlayTest, WithoutVideoOrSampleOnlyTheLayersShow)
{
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowVideo = 0;
    o.m_bShowCenterTrace = 1;
    o.m_bShowCenter = 1;
    for (int k = 0; k < 10; ++k)
        AddSample(k, 50 + 10 * k, 120);
    const cv::Mat onSample = Compose(3, 3);
    // Without the video the grey frame is blacked out before the layers are drawn.
    EXPECT_EQ(cv::Vec3b(0, 0, 0), onSample.at<cv::Vec3b>(200, 200));
    EXPECT_TRUE(IsRed(onSample.at<cv::Vec3b>(120, 55)));
    EXPECT_TRUE(IsGreen(onSample.at<cv::Vec3b>(120, 80)));
    // Frame 50 has no sample: the trace, but no marker anywhere.
    const cv::Mat noSample = Compose(50, 50);
    cv::Mat green;
    // Searches the whole picture, since a wrong marker could turn up anywhere.
    cv::inRange(noSample, cv::Scalar(0, 180, 0), cv::Scalar(90, 255, 90), green);
    EXPECT_EQ(0, cv::countNonZero(green));
    EXPECT_TRUE(IsRed(noSample.at<cv::Vec3b>(120, 55)));
}

TEST_F(ExportOverlayTest, AZoneIsFilledWhileItHoldsTheAnimalAndUndecidedSamplesLookBack)
{
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowZoneFill = 1;
    o.m_nZoneFillColor = 0x00FF00;
    // At 0 the fill hides the grey completely, so the pixel can be tested for green.
    o.m_nZoneFillTransparency = 0;
    // The outline is red, so it cannot be taken for the fill.
    CDrawRect* zone = AddZone({100, 100, 200, 200}, 2, 0x0000FF);
    // Decided by the head: a sample without one is undecided.
    zone->m_DetectInZone = 1;
    for (int k = 0; k < 5; ++k)
        AddSample(k, 150, 150, 150, 150);
    AddSample(5, 150, 150);
    AddSample(6, 20, 20, 20, 20);
    AddSample(7, 150, 150);
    struct Case
    {
        int frame;
        bool filled;
    } cases[] = {{0, true}, {5, true}, {6, false}, {7, false}, {30, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frame);
        const cv::Mat frame = Compose(c.frame, c.frame);
        EXPECT_EQ(c.filled, IsGreen(frame.at<cv::Vec3b>(150, 150)));
        EXPECT_EQ(kGrey, frame.at<cv::Vec3b>(50, 50));
    }
}

TEST_F(ExportOverlayTest, BehaviourPinsOnlyForAnAnalysedTestNotExcluded)
{
    experiment.m_DisplayOptions.m_bShowBehaviorsTracking = 1;
    experiment.Protocols().Add(MakeProtocolScoringOneBehaviour());
    for (int k = 0; k < 100; ++k)
        AddSample(k, 60 + 2 * k, 200);
    auto list = std::make_unique<CListRecBehavior>(5, 9, 'A', 0);
    // The occurrence starts at 2000 ms, which is frame 2000 / 40 = 50, where the track is at x =
    // 60 + 2 x 50 = 160.
    list->InsertOccurrence({2000, 2500});
    test.m_RecBehaviors.m_Lists.push_back(std::move(list));
    // A 20-pixel pin at the sample of 2 s, (160, 200), on every frame.
    const auto pin = [](const cv::Mat& frame)
    {
        // The pin stands on the sample with its top at 200 - 20 = 180; row 188 is well inside its
        // head.
        const cv::Vec3b p = frame.at<cv::Vec3b>(200 - 20 + 8, 160);
        return p[2] > 200 && p[0] < 60;
    };
    EXPECT_FALSE(pin(Compose(10, 10)));
    // Any date other than 0 makes the test an analysed one.
    test.m_DateAnalyse = 1;
    EXPECT_TRUE(pin(Compose(10, 10)));
    // Frames 10 and 90 are at 400 and 3600 ms, before and after the occurrence, and both show the
    // pin.
    EXPECT_TRUE(pin(Compose(90, 90)));
    test.m_bExcluded = true;
    EXPECT_FALSE(pin(Compose(10, 10)));
}

// The real video with a track going round the arena: the file read back has the range's frames with
// the trace drawn on the track's pixels and the video elsewhere.
TEST_F(ExportOverlayTest, TheRealVideoIsExportedWithItsTrackDrawnIn)
{
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (video.empty() || !std::filesystem::exists(video))
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowCenterTrace = 1;
    o.m_bShowCenter = 1;
    // A circle of radius 150 about (308, 235). 399 / 60 = 6.65 radians is a little more than a
    // full turn, so the trace closes.
    for (int k = 0; k < 400; ++k)
        AddSample(k, static_cast<int>(308 + 150 * std::cos(k / 60.0)),
                  static_cast<int>(235 + 150 * std::sin(k / 60.0)));
    CVideoEngine engine;
    const wxString path = wxString::FromUTF8(video.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&path));
    // The overlay needs the size of the frames it will draw on, so the engine must have opened the
    // video by now.
    CExportOverlay overlay(experiment, test, {engine.Source().GetWidth(), engine.Source().GetHeight()});
    testlib::TempDir dir;
    const auto out = dir.File("tracked.mp4");
    tExportVideoSettings settings;
    settings.nStartFrame = 100;
    settings.nEndFrame = 130;
    const tExportResult result = engine.ExportTrackedVideo(wxString::FromUTF8(out.string()),
                                                           kExportFourccH264, settings, 0, overlay, nullptr);
    ASSERT_EQ(ExportOutcome::Written, result.outcome) << result.reason;

    cv::VideoCapture written(out.string(), cv::CAP_FFMPEG);
    cv::VideoCapture source(video.string(), cv::CAP_FFMPEG);
    // Puts the source on the first exported frame; from then on both files are read in step, so b
    // is the original of a.
    source.set(cv::CAP_PROP_POS_FRAMES, 100);
    int frames = 0;
    cv::Mat a, b;
    while (written.read(a))
    {
        ASSERT_TRUE(source.read(b));
        const int k = 100 + frames;
        // The trace's start (frame 0, at angle 0) and the marker on frame k.
        EXPECT_TRUE(Near(a, 458, 235, IsRed)) << k;
        // The same formula and the same truncation as for the samples, so the expected pixel is
        // exactly the sample's.
        const int mx = static_cast<int>(308 + 150 * std::cos(k / 60.0));
        const int my = static_cast<int>(235 + 150 * std::sin(k / 60.0));
        EXPECT_TRUE(Near(a, mx, my, IsGreen)) << k;
        // Away from the overlays the frame is the video's, up to the codec.
        cv::Mat diff;
        // This corner is far outside the circle, so nothing is drawn there and only the lossy
        // coding can change it. That is what the mean of 6 allows for.
        cv::absdiff(a(cv::Rect(20, 20, 60, 60)), b(cv::Rect(20, 20, 60, 60)), diff);
        EXPECT_LT(cv::mean(diff)[1], 6.0) << k;
        // Saves one frame to look at, source frame 115, but only if the environment names a folder
        // for it.
        if (const char* shots = std::getenv("MORVENA_SHOT_DIR"); shots && frames == 15)
            cv::imwrite((std::filesystem::path(shots) / "exported-frame.png").string(), a);
        ++frames;
    }
    // Both ends of the range are exported: 130 - 100 + 1 = 31.
    EXPECT_EQ(31, frames);
}

} // namespace
