#include "app/ui/AppPictHost.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"
#include "video/ui/ViewCmdBar.h"
#include "video/ui/ViewVideo.h"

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
    app->m_Experiment.m_CurrentVideo.m_Status = 1;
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

} // namespace
