#include "app/ui/AppPictHost.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"
#include "video/ui/PictHost.h"
#include "video/ui/ViewCmdBar.h"
#include "video/ui/ViewVideo.h"

#include "SecondApp.h"

#include <gtest/gtest.h>

#include <LangIds.h>
#include <wx/bmpbuttn.h>

namespace
{

// The command bars learn from the application which engine they drive and what the current test
// and video allow.
TEST(AppPictHost, TheBarsHostKnowsTheEnginesAndTheCurrentTest)
{
    wxAppConsole* running = wxApp::GetInstance();
    testlib::UiRecorder ui;
    auto app = std::make_unique<CMorvenaApp>();
    wxApp::SetInstance(running);
    auto* frame = new CMainFrame(*app);
    ASSERT_TRUE(frame->Create());
    app->SetTopWindow(frame);
    InstallAppPictHost(*app);

    ICmdBarHost* host = CViewCmdBar::GetHost();
    ASSERT_NE(host, nullptr);
    CViewVideo* page = frame->GetChildView()->GetVideoPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(host->IsVideoPageEngine(&page->GetEngine()));
    EXPECT_FALSE(host->IsAppEngine(&page->GetEngine()));
    EXPECT_FALSE(host->IsVideoPageEngine(nullptr));
    EXPECT_FALSE(host->IsCurrentTestUsable()) << "no experiment open";
    app->m_nRecordingState = 1;
    EXPECT_TRUE(host->IsRecording());
    app->m_nRecordingState = 0;
    app->Experiment().m_CurrentVideo.m_Status = 1;
    EXPECT_EQ(host->GetCurrentVideoStatus(), 1);

    // A language change reaches the video page's bar.
    wxWindow* next = page->GetBar()->GetButton(CViewCmdBar::IDC_NEXT);
    AppCore().m_Language.SetInterfaceLanguage(1036);
    frame->ApplyLanguage(false);
    EXPECT_EQ(next->GetToolTipText(), LangString(IDS_GOTO_NEXT_FRAME));
    EXPECT_EQ(next->GetToolTipText(), "Aller à l'image suivante");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    frame->ApplyLanguage(false);
    EXPECT_EQ(next->GetToolTipText(), "Go to next frame");

    RemoveAppPictHost();
    EXPECT_EQ(CViewCmdBar::GetHost(), nullptr);
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
    app.reset();
    wxApp::SetInstance(running);
}

// An application object that goes without running its exit takes its hosts with it: the pictures
// of the next one's main frame, made before that one installs its own, asked the freed object for
// its main frame. Another application object's end leaves them to the one that installed them.
TEST(AppPictHost, GoesWithTheApplicationThatInstalledIt)
{
    testlib::UiRecorder ui;
    ASSERT_EQ(PictHost().GetMainWindow(), nullptr);
    const IPictHost* none = &PictHost();
    {
        CSecondApp second;
        ASSERT_TRUE(second.IsCreated());
        second.App().InstallMainFrame(second.Frame());
        ASSERT_NE(&PictHost(), none);
        {
            wxAppConsole* running = wxApp::GetInstance();
            auto other = std::make_unique<CMorvenaApp>();
            wxApp::SetInstance(running);
            other.reset();
            wxApp::SetInstance(running);
        }
        ASSERT_NE(&PictHost(), none);
        EXPECT_EQ(PictHost().GetMainWindow(), &second.Frame());
        EXPECT_NE(CViewCmdBar::GetHost(), nullptr);
    }
    // Asking a host left behind would reach freed memory: only where it points is compared.
    EXPECT_EQ(&PictHost(), none);
    EXPECT_EQ(CViewCmdBar::GetHost(), nullptr);
}

} // namespace
