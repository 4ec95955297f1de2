// The video of the page shown rests while a modal dialog is open, and comes back as it was.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"

#include "SecondApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace
{

TEST(VideoSuspend, TheShownPagesVideoStopsAndPlaysAgainOnlyWhenItPlayed)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"rest.mvdb"};
    const auto video = file.Dir().Path() / "cage.avi";
    testlib::SyntheticVideo(testlib::CompactSpec(320, 240, 60)).Write(video, testlib::VideoFormat::MjpgAvi);
    CSecondApp second;
    ASSERT_TRUE(second.IsCreated());
    CMorvenaApp* app = &second.App();
    CMainFrame* frame = &second.Frame();
    app->AttachSourceViews(*frame);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CVideoEngine& engine = app->Engine();
    tSourceSettings source;
    source.m_strSource = wxString::FromUTF8(video.string());
    ASSERT_TRUE(engine.OpenSource(source));

    // The last field says whether suspending is expected to leave the video at rest; a video that
    // was paused counts as resting too.
    struct Case
    {
        const char* what;
        int page;
        bool playing;
        bool stopped;
    };
    const Case cases[] = {
        {"the current test playing", CChildView::PAGE_TEST, true, true},
        {"the current test paused", CChildView::PAGE_TEST, false, true},
        {"another page", CChildView::PAGE_EXPERIMENT, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->ShowPageCategory(c.page);
        ASSERT_EQ(c.page, frame->GetPage());
        // Stops what the case before left playing, so the state comes from this case alone.
        engine.StopThreads();
        if (c.playing)
            engine.StartPlayback();
        const auto running = [&engine] { return engine.m_bRunning.load(); };
        // Playback starts on its own thread, so up to 3 seconds are allowed. For the paused case
        // the wait is 0: one look, which must find nothing running.
        ASSERT_EQ(c.playing, testlib::PumpUntil(running, std::chrono::seconds(c.playing ? 3 : 0)));
        app->SuspendVideo();
        // Only the third case still runs here: it plays on a page whose video is not suspended.
        EXPECT_EQ(c.playing && !c.stopped, engine.m_bRunning.load());
        // Suspending stops the threads but leaves the source open, so that resuming can carry on
        // with it.
        EXPECT_TRUE(engine.IsOpened());
        app->ResumeVideo();
        // The paused video must stay paused after resuming, and the playing ones must be running.
        EXPECT_EQ(c.playing, testlib::PumpUntil(running, std::chrono::seconds(c.playing ? 3 : 0)));
        EXPECT_FALSE(app->IsVideoSuspended()) << "nothing is left for the next dialog";
    }
    // The threads stop before the source they read from is closed.
    engine.StopThreads();
    engine.CloseSource(false);
}

} // namespace
