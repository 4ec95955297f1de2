#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "core/AppMessages.h"
#include "detect/ParamsDetection.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "platform/ui/GcCanvas.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <memory>

namespace
{

// 160 x 120, BGR: four quadrants of known colours and a dark animal in the bottom right one.
cv::Mat KnownFrame()
{
    cv::Mat frame(120, 160, CV_8UC3);
    frame(cv::Rect(0, 0, 80, 60)).setTo(cv::Scalar(255, 0, 0));
    frame(cv::Rect(80, 0, 80, 60)).setTo(cv::Scalar(0, 255, 0));
    frame(cv::Rect(0, 60, 80, 60)).setTo(cv::Scalar(0, 0, 255));
    frame(cv::Rect(80, 60, 80, 60)).setTo(cv::Scalar(200, 200, 200));
    cv::rectangle(frame, {120, 90}, {139, 99}, cv::Scalar(20, 20, 20), cv::FILLED);
    return frame;
}

struct ChildViewFrameTest : testing::Test
{
    ChildViewFrameTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "View", wxDefaultPosition, wxSize(600, 400));
        view = new CChildView(nullptr, state);
        EXPECT_TRUE(view->Create(frame, wxID_ANY));
        // A picture wider than the frame's shape: the frame is centred between margins.
        picture = new CMyPict(frame, wxID_ANY, wxPoint(0, 0), kClient);
        picture->SetClientSize(kClient);
        view->AttachEngine(&engine, picture);
        frame->Show();
    }
    ~ChildViewFrameTest() override
    {
        // The view lets go of the engine as it goes, so the engine never posts to a dead window.
        testlib::DestroyNow(frame);
        testlib::PumpUntil([&] { return engine.GetViewListener() == nullptr; });
        EXPECT_EQ(engine.GetViewListener(), nullptr);
        EXPECT_EQ(engine.GetPicture(), nullptr);
    }

    // What the picture paints, as RGB.
    wxImage Painted()
    {
        wxBitmap bitmap(kClient);
        wxMemoryDC dc(bitmap);
        {
            platform::GcCanvas canvas(dc);
            picture->PaintClient(canvas, kClient);
        }
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    static wxColour At(const wxImage& image, int x, int y)
    {
        return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
    }

    const wxSize kClient{400, 200};
    CAppState state;
    CVideoEngine engine;
    wxFrame* frame = nullptr;
    CChildView* view = nullptr;
    CMyPict* picture = nullptr;
};

TEST_F(ChildViewFrameTest, NewFrameMessageShowsTheSnapshotsFrame)
{
    const cv::Mat known = KnownFrame();
    CBlobArray none;
    tMyPoint sample;
    sample.NumFrame = 17;
    engine.Snapshot().Store(known, cv::Mat::zeros(known.size(), CV_8UC1), none, sample, 0, false, "", -1.0, 0,
                            nullptr);
    engine.SetFrameShown(false);
    platform::PostAppMessage(view, kMsgNewFrame, 0, 0);
    ASSERT_TRUE(testlib::PumpUntil([&] { return picture->m_nFrame == 17; }));
    EXPECT_TRUE(engine.IsFrameShown());
    ASSERT_EQ(picture->m_image.size(), known.size());
    EXPECT_EQ(cv::norm(picture->m_image, known, cv::NORM_INF), 0.0);

    // Fitted: 120 rows to 200 pixels, 160 columns to 266, centred between two margins of 67.
    EXPECT_NEAR(picture->GetFitZoomFor(kClient), 200.0 / 120, 1e-12);
    const wxImage shown = Painted();
    struct Case
    {
        int x, y;
        wxColour colour;
    };
    const Case cases[] = {
        {10, 100, wxColour(100, 100, 100)},  {390, 100, wxColour(100, 100, 100)},
        {67, 0, wxColour(0, 0, 255)},        {100, 50, wxColour(0, 0, 255)},
        {300, 50, wxColour(0, 255, 0)},      {100, 150, wxColour(255, 0, 0)},
        {332, 199, wxColour(200, 200, 200)}, {66, 100, wxColour(100, 100, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(shown, c.x, c.y), c.colour) << c.x << ", " << c.y;

    // The snapshot emptied: the picture shows nothing but its background.
    engine.Snapshot().Reset();
    platform::PostAppMessage(view, kMsgNewFrame, 0, 0);
    ASSERT_TRUE(testlib::PumpUntil([&] { return picture->m_nFrame == -1; }));
    EXPECT_TRUE(picture->m_image.empty());
    EXPECT_EQ(At(Painted(), 200, 100), wxColour(100, 100, 100));
}

// The whole road: a change of the settings runs the pass on the frame shown, the engine posts the
// new frame, and the picture shows it with the animal's mask and blob.
TEST_F(ChildViewFrameTest, SettingsChangeReachesThePicture)
{
    engine.Source().Frame() = KnownFrame();
    engine.Source().SetCurrentFrame(3);
    CParamsDetection grey;
    grey.m_nMode = DetectionMode::Grey;
    // Below every quadrant once they are read as grey, above the animal.
    grey.m_nGrayMax = 25;
    grey.m_nSizeFilter = 0;
    engine.SetDetectionParams(&grey, tAnimalArea());
    ASSERT_TRUE(testlib::PumpUntil([&] { return picture->m_nFrame == 3; }));
    EXPECT_EQ(cv::norm(picture->m_image, KnownFrame(), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::countNonZero(picture->m_mask), 20 * 10);
    ASSERT_EQ(picture->m_blobs.size(), 1u);
    EXPECT_TRUE(picture->m_blobs[0].Selected);
}

// A run's frames bring its new samples into the current test's track, which the chart draws;
// frames that add none leave the track alone.
TEST_F(ChildViewFrameTest, ARunsFramesBringItsSamplesToTheCurrentTest)
{
    CExperiment experiment;
    experiment.m_CurrentTest.m_Id = 3;
    state.m_pExperiment = &experiment;
    const cv::Mat known = KnownFrame();
    const CBlobArray none;
    const auto store = [&](int from, int to)
    {
        for (int f = from; f < to; ++f)
        {
            tMyPoint sample;
            sample.NumFrame = f;
            sample.MilliSec = f * 40;
            sample.ImgX = 10 + f;
            sample.ImgY = 20;
            engine.Snapshot().Store(known, cv::Mat::zeros(known.size(), CV_8UC1), none, sample, 0, true, "",
                                    -1.0, 0, nullptr);
        }
    };
    const CTestTrack& track = experiment.m_CurrentTest.m_Track;
    struct Step
    {
        int from, to;
        std::intptr_t samplesAdded;
        int expected;
    };
    for (const Step& step : {Step{0, 5, 1, 5}, Step{5, 12, 1, 12}, Step{12, 15, 0, 12}, Step{15, 16, 1, 16}})
    {
        store(step.from, step.to);
        engine.SetFrameShown(false);
        platform::PostAppMessage(view, kMsgNewFrame, step.samplesAdded, 1);
        ASSERT_TRUE(testlib::PumpUntil([&] { return engine.IsFrameShown(); }));
        ASSERT_EQ(track.GetPointCount(), step.expected) << step.to;
        EXPECT_EQ(track.GetPointAt(step.expected - 1)->NumFrame, step.expected - 1);
    }
    // Without a current test nothing is taken.
    experiment.m_CurrentTest.m_Id = -1;
    store(16, 20);
    engine.SetFrameShown(false);
    platform::PostAppMessage(view, kMsgNewFrame, 1, 1);
    ASSERT_TRUE(testlib::PumpUntil([&] { return engine.IsFrameShown(); }));
    EXPECT_EQ(track.GetPointCount(), 16);
    state.m_pExperiment = nullptr;
}

// An engine that reports frames faster than a screen shows them is not paced by the painting: the
// frames reported meanwhile are shown as one, from the latest frame, with every sample since.
TEST_F(ChildViewFrameTest, RunFramesFasterThanTheDisplayAreShownTogether)
{
    CExperiment experiment;
    experiment.m_CurrentTest.m_Id = 3;
    state.m_pExperiment = &experiment;
    const cv::Mat known = KnownFrame();
    const CBlobArray none;
    constexpr int kReports = 30;
    const int shownBefore = view->GetRunFramesShown();
    state.m_nAnalysisState = 1;
    const long updateUiBefore = wxUpdateUIEvent::GetUpdateInterval();
    for (int f = 0; f < kReports; ++f)
    {
        tMyPoint sample;
        sample.NumFrame = f;
        sample.MilliSec = f * 40;
        sample.ImgX = 10 + f;
        sample.ImgY = 20;
        engine.Snapshot().Store(known, cv::Mat::zeros(known.size(), CV_8UC1), none, sample, 0, true, "", -1.0,
                                0, nullptr);
        // The last report adds no sample of its own: those of the reports before it still come, up
        // to the snapshot's latest.
        platform::PostAppMessage(view, kMsgNewFrame, f < kReports - 1 ? 1 : 0, 1);
    }
    ASSERT_TRUE(testlib::PumpUntil([&] { return picture->m_nFrame == kReports - 1; }));
    ASSERT_TRUE(testlib::PumpUntil([&] { return engine.IsFrameShown(); }));
    EXPECT_LT(view->GetRunFramesShown() - shownBefore, kReports / 2);
    // Nor by the command states asked after every frame shown.
    EXPECT_EQ(wxUpdateUIEvent::GetUpdateInterval(), CChildView::kRunUpdateUiMs);
    const CTestTrack& track = experiment.m_CurrentTest.m_Track;
    ASSERT_EQ(track.GetPointCount(), kReports);
    EXPECT_EQ(track.GetPointAt(kReports - 1)->NumFrame, kReports - 1);

    // A frame held back is shown when the run's end comes, before the end is handled.
    tMyPoint last;
    last.NumFrame = kReports;
    last.MilliSec = kReports * 40;
    last.ImgX = 50;
    last.ImgY = 20;
    engine.Snapshot().Store(known, cv::Mat::zeros(known.size(), CV_8UC1), none, last, 0, true, "", -1.0, 0,
                            nullptr);
    engine.SetFrameShown(false);
    platform::PostAppMessage(view, kMsgNewFrame, 1, 1);
    platform::PostAppMessage(view, kMsgNewFrame, 1, 1);
    testlib::PumpUntil([] { return !wxTheApp->Pending(); });
    view->FlushRunFrame();
    EXPECT_EQ(picture->m_nFrame, kReports);
    EXPECT_TRUE(engine.IsFrameShown());
    EXPECT_EQ(track.GetPointCount(), kReports + 1);
    EXPECT_EQ(wxUpdateUIEvent::GetUpdateInterval(), updateUiBefore)
        << "the run's end asks at every idle time again";
    state.m_nAnalysisState = 0;
    state.m_pExperiment = nullptr;
}

} // namespace
