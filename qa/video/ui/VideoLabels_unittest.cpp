/*
 * Checks how titles of tests are sized, shortened, placed over a video frame and explained in a
 * tooltip. Drawing computes the label rectangles and leaves them in the picture's m_videoUses, and
 * hovering looks them up there, so a draw or a paint has to come before any hover. The pure text
 * functions are tested without a window; the rest uses an open experiment reached through an
 * installed host.
 */
#include "video/ui/VideoLabels.h"

#include "Screenshot.h"
#include "controls/MyToolTipCtrl.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/MatCanvas.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/ui/MyPict.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace
{

TEST(VideoLabels, FontKeepsItsScreenSizeAtEveryZoom)
{
    struct Case
    {
        int height;
        double zoom;
        int expected;
    };
    // The height is divided by the zoom, since the picture scales the label again: 17 at zoom 1
    // becomes 34 at 0.5 and 8, rounded down, at 2. The result does not fall below 2, and a zoom of
    // 0 counts as 1.
    for (const Case& c :
         {Case{13, 1.0, 17}, Case{13, 0.5, 34}, Case{13, 2.0, 8}, Case{1, 10.0, 2}, Case{13, 0, 17}})
        EXPECT_EQ(CVideoLabels::FontHeight(c.height, c.zoom), c.expected) << c.height << " at " << c.zoom;
}

TEST(VideoLabels, LongTitlesAreShortenedAtTheirEnd)
{
    // A fixed ten units per character makes the widths countable: "Mouse 12" is exactly 80 and
    // fits, while the 14 characters of the next title need 140 and keep five letters plus the
    // dots, again 80.
    auto tenEach = [](const wxString& t) { return static_cast<int>(t.length()) * 10; };
    EXPECT_EQ(CVideoLabels::Ellipsize("Mouse 12", 80, tenEach), "Mouse 12");
    EXPECT_EQ(CVideoLabels::Ellipsize("Mouse 12 day 3", 80, tenEach), "Mouse...");
    // The dots alone measure 30 and exceed the 20 allowed, but they are the shortest result.
    EXPECT_EQ(CVideoLabels::Ellipsize("Mouse", 20, tenEach), "...");
}

// Hands the open experiment to the picture in both of its roles. The pointer is null until the
// fixture sets it.
class LabelsHost : public IPictHost
{
public:
    CExperiment* GetExperiment() override { return experiment; }
    CTestViewContext* GetTestView() override { return experiment; }
    bool IsAnalysing() const override { return false; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return false; }
    wxWindow* GetMainWindow() const override { return nullptr; }
    CVideoEngine* GetEngine() override { return nullptr; }
    CExperiment* experiment = nullptr;
};

class VideoLabelsDrawn : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_host.experiment = &m_experiment;
        // Installed before the picture is created and removed only after its frame is destroyed,
        // so the picture has a host for its whole life.
        SetPictHost(&m_host);
        // Two protocols of the video's size whose arenas overlap, one test in each.
        for (int id : {1, 2})
        {
            auto protocol = std::make_unique<CProtocol>();
            protocol->m_Id = id;
            protocol->m_Name = wxString::Format("Protocol %d", id);
            protocol->m_Zones.SetImageSize(320, 240, false, false);
            // The arenas share the area from (40, 30) to (220, 200), so labels placed without
            // regard to each other could collide.
            auto arena =
                std::make_unique<CDrawRect>(id == 1 ? CRect{20, 20, 220, 200} : CRect{40, 30, 240, 210});
            arena->m_bArena = true;
            protocol->m_Zones.AppendZone(std::move(arena));
            protocol->m_Zones.m_MainArenaName = wxString::Format("Arena %d", id);
            m_experiment.Protocols().Add(std::move(protocol));
            auto test = std::make_unique<CInfosTest>();
            test->m_Id = 10 + id;
            test->m_IdProtocol = id;
            test->m_Title = id == 1 ? "Mouse 1" : "A title far too long to fit in the arena of its test";
            m_experiment.Tests().Put(10 + id, std::move(test));
            // Links protocol, arena and test: protocol 1 with test 11, protocol 2 with test 12.
            // The -1 goes with the main arena named above.
            m_experiment.m_CurrentVideo.m_Uses.push_back({id, -1, 10 + id});
        }
        m_experiment.m_CurrentVideo.m_Width = 320;
        m_experiment.m_CurrentVideo.m_Height = 240;
        m_frame = new wxFrame(nullptr, wxID_ANY, "labels", wxDefaultPosition, wxSize(400, 320));
        m_picture = new CMyPict(m_frame, wxID_ANY);
        m_picture->SetSize(m_frame->GetClientSize());
        m_picture->SetMode(kPictVideoUses, nullptr, true);
        m_picture->SetLabels(&m_labels);
        cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(90, 90, 90));
        m_picture->SetImage(&frame, 0, true);
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        // Lets events left over from the destruction run while the host and the experiment still
        // exist.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        SetPictHost(nullptr);
        // Cleared because the set-up itself has added protocols and tests, which are not to be
        // kept.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // Draws on a fresh grey image without needing a paint event. The label positions stay in the
    // picture after the call, which is what the tests read.
    cv::Mat Draw()
    {
        cv::Mat image(240, 320, CV_8UC3, cv::Scalar(90, 90, 90));
        platform::MatCanvas canvas(image);
        m_labels.DrawLabels(*m_picture, canvas, CRect{0, 0, 320, 240});
        return image;
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"labels.mvdb"};
    CExperiment m_experiment;
    LabelsHost m_host;
    CVideoLabels m_labels;
    wxFrame* m_frame = nullptr;
    CMyPict* m_picture = nullptr;
};

TEST_F(VideoLabelsDrawn, LabelsOfOverlappingArenasDoNotOverlap)
{
    const cv::Mat image = Draw();
    const auto& uses = m_picture->m_videoUses.GetUses();
    ASSERT_EQ(uses.size(), 2u);
    const CRect a = uses[0].m_LabelRect;
    const CRect b = uses[1].m_LabelRect;
    // Two rectangles overlap only if all four comparisons hold, so labels that merely touch at an
    // edge pass.
    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom);
    EXPECT_EQ(uses[0].m_Label, "Mouse 1");
    EXPECT_TRUE(uses[1].m_Label.EndsWith("...")) << uses[1].m_Label;
    // The second arena is 240 - 40 = 200 wide, and its label may not exceed that.
    EXPECT_LE(uses[1].m_LabelRect.Width(), 200);
    // The boxes lighten the frame under them.
    const cv::Vec3b inside = image.at<cv::Vec3b>(a.top + 1, a.left + 1);
    // The background is 90 in each channel, so a higher value shows the box was blended in. The
    // pixel is read as row, then column.
    EXPECT_GT(inside[0], 90);
    m_frame->Show();
    m_picture->Refresh();
    SaveScreenshot(m_frame, "video-labels");

    // The option is read at drawing time, so the next Draw both leaves the frame alone and empties
    // the list of uses, including the labels placed before.
    m_experiment.m_DisplayOptions.m_bShowLabels = 0;
    const cv::Mat off = Draw();
    EXPECT_TRUE(m_picture->m_videoUses.GetUses().empty());
    // countNonZero takes a single channel, so the mask is reshaped to one; a count of 0 means no
    // channel of any pixel has changed.
    EXPECT_EQ(cv::countNonZero(cv::Mat(off != cv::Scalar(90, 90, 90)).reshape(1)), 0);
}

TEST_F(VideoLabelsDrawn, TheTooltipNamesProtocolArenaAndTests)
{
    // Needed for its side effect: without it there is no label rectangle to hover.
    Draw();
    const CRect label = m_picture->m_videoUses.GetUses()[0].m_LabelRect;
    // Hover points are in image coordinates. Two pixels in from the corner is inside the label.
    m_labels.OnLabelsHover(*m_picture, {label.left + 2, label.top + 2});
    EXPECT_NE(m_labels.GetTip().Find("Protocol 1"), wxNOT_FOUND) << m_labels.GetTip();
    EXPECT_NE(m_labels.GetTip().Find("Mouse 1"), wxNOT_FOUND) << m_labels.GetTip();
    // The protocol and arena are the tip's title, the tests' titles its description.
    const CMyToolTipCtrl& tip = m_picture->GetTip();
    EXPECT_TRUE(tip.IsActive());
    EXPECT_TRUE(tip.GetTitle().StartsWith("Protocol : Protocol 1\n")) << tip.GetTitle();
    EXPECT_EQ(tip.GetTitle().Find("Mouse 1"), wxNOT_FOUND) << tip.GetTitle();
    EXPECT_NE(tip.GetDescription().Find("Mouse 1"), wxNOT_FOUND) << tip.GetDescription();
    // This point lies right of and below both arenas, where no label is expected, so the tip must
    // be cleared and deactivated.
    m_labels.OnLabelsHover(*m_picture, {310, 230});
    EXPECT_TRUE(m_labels.GetTip().empty());
    EXPECT_FALSE(tip.IsActive());
}

// The rich tip as the user sees it, over the shown picture, in both languages.
TEST_F(VideoLabelsDrawn, TheTipScreenshotsInBothLanguages)
{
    m_frame->Show();
    const CMyToolTipCtrl& tip = m_picture->GetTip();
    // English comes last, which leaves the application-wide language in English for tests that run
    // afterwards.
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // Takes down the tip of the previous language, so that the wait for IsShown below is
        // answered by the new one.
        m_picture->HideTip();
        m_picture->Refresh();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        // The window's paint placed the labels: hover the first one where it was drawn.
        ASSERT_FALSE(m_picture->m_videoUses.GetUses().empty());
        const CRect label = m_picture->m_videoUses.GetUses()[0].m_LabelRect;
        // The last mouse position is in client coordinates, unlike the hover point, hence the
        // conversion.
        m_picture->m_ptLastMouse = m_picture->ImageToClient({label.left + 2, label.top + 2});
        m_labels.OnLabelsHover(*m_picture, {label.left + 2, label.top + 2});
        // The tip appears only after events have run, so the test waits for it, two seconds at
        // most.
        EXPECT_TRUE(testlib::PumpUntil([&] { return tip.IsShown(); }, std::chrono::seconds(2)));
        EXPECT_TRUE(tip.GetTitle().StartsWith(language == 1036 ? "Protocole : " : "Protocol : "))
            << tip.GetTitle();
        SaveScreenScreenshot(language == 1036 ? "video-labels-tip-fr" : "video-labels-tip-en");
    }
    m_picture->HideTip();
}

} // namespace
