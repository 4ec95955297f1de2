/*
 * Checks a video page inside a real top-level window, fed by a generated 30-frame clip. The
 * fixture builds the window and writes the clip; two of the tests then open it through the page's
 * own engine. Seeks and posted messages take effect through the event loop, so the tests pump it
 * until the page has reacted before they look at results. Callbacks set on the page record what it
 * reports. They capture locals of the test, so the source is closed before those go out of scope.
 */
#include "video/ui/ViewVideo.h"

#include "Screenshot.h"
#include "core/AppMessages.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewCmdBar.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace
{

class VideoPage : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "video page", wxDefaultPosition, wxSize(700, 560));
        m_page = new CViewVideo(m_frame, wxID_ANY);
        m_frame->Show();
        m_page->SetSize(m_frame->GetClientSize());
        testlib::SyntheticVideoSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.frameCount = 30;
        spec.arena.centre = {160, 140};
        spec.arena.radius = 80;
        // A circle of radius 40 about the arena's centre stays well inside its radius of 80.
        spec.path = testlib::CirclePath({160, 140}, 40, 30);
        m_path = m_dir.File("page.avi");
        testlib::SyntheticVideo(spec).Write(m_path, testlib::VideoFormat::MjpgAvi);
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        // The condition is never true, so this pumps events for the full 50 ms and lets late ones
        // be handled while the fixture still exists.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    testlib::TempDir m_dir;
    std::filesystem::path m_path;
    // The frame is the page's wx parent and deletes it, so TearDown destroys only the frame.
    wxFrame* m_frame = nullptr;
    CViewVideo* m_page = nullptr;
};

TEST_F(VideoPage, TheBarSpansTheTopAndThePictureTheRest)
{
    const wxSize client = m_page->GetClientSize();
    const wxRect bar = m_page->GetBar()->GetRect();
    const wxRect picture = m_page->GetPicture()->GetRect();
    EXPECT_EQ(bar.GetTopLeft(), wxPoint(0, 0));
    EXPECT_EQ(bar.width, client.x);
    EXPECT_EQ(picture.y, bar.height);
    EXPECT_EQ(picture.GetBottom(), client.y - 1);
    // The page's own engine drives the bar and reports to the page.
    EXPECT_EQ(m_page->GetEngine().GetBarListener(), m_page->GetBar());
    EXPECT_EQ(m_page->GetEngine().GetViewListener(), m_page);
    EXPECT_TRUE(m_page->GetEngine().Run().UsesVideoProtocol());
}

TEST_F(VideoPage, NewFramesReachThePictureAndTheRecordingStatusThePanel)
{
    CVideoEngine& engine = m_page->GetEngine();
    const wxString file = wxString::FromUTF8(m_path.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    bool recording = true;
    std::vector<wxString> statuses;
    int rebuilds = 0;
    m_page->m_isRecording = [&] { return recording; };
    m_page->m_setRecordStatus = [&](const wxString* text)
    {
        const wxString value = text ? *text : wxString();
        // The answer says whether the text is new. The first call counts as a change; later only a
        // text unlike the last one does, as when the position text gives way to an empty one at
        // frame 13.
        const bool changed = statuses.empty() || statuses.back() != value;
        statuses.push_back(value);
        return changed;
    };
    m_page->m_rebuildInfos = [&] { ++rebuilds; };
    ASSERT_EQ(kSeekDone, engine.GotoFrame(12));
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_page->GetPicture()->m_nFrame == 12; }));
    EXPECT_EQ(testlib::ReadFrameNumberMark(m_page->GetPicture()->m_image), 12);
    ASSERT_FALSE(statuses.empty());
    EXPECT_FALSE(statuses.back().empty()) << "while recording the panel gets the position text";
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(m_page->GetBar()->GetPositionText(), statuses.back());
    SaveScreenshot(m_frame, "video-page");

    recording = false;
    ASSERT_EQ(kSeekDone, engine.GotoFrame(13));
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_page->GetPicture()->m_nFrame == 13; }));
    EXPECT_TRUE(statuses.back().empty());
    EXPECT_EQ(rebuilds, 2);
    engine.CloseSource(true);
}

TEST_F(VideoPage, ALostCameraClosesTheSourceAndOpensTheCurrentVideoAgain)
{
    CVideoEngine& engine = m_page->GetEngine();
    const wxString file = wxString::FromUTF8(m_path.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    // Starts as true so that the check below passes only if the callback ran and found the source
    // closed.
    bool wasOpenWhenReopened = true;
    int reopened = 0;
    m_page->m_reopenSource = [&]
    {
        wasOpenWhenReopened = engine.IsOpened();
        ++reopened;
        engine.OpenVideoFile(&file);
    };
    platform::PostAppMessage(m_page, kMsgCameraLost);
    ASSERT_TRUE(testlib::PumpUntil([&] { return reopened == 1; }));
    EXPECT_FALSE(wasOpenWhenReopened);
    EXPECT_TRUE(engine.IsOpened());
    engine.CloseSource(true);
}

} // namespace
