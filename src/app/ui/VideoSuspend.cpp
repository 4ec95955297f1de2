// The video of the page shown rests while a modal dialog is open.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "experiment/SourceView.h"
#include "video/VideoEngine.h"

#include <utility>

namespace
{

// The engine and picture of the page shown when it shows a video (the current test's or the video
// page's); none on the other pages.
tSourceView ShownVideo(CMorvenaApp& app)
{
    const CMainFrame* frame = app.GetMainFrame();
    const int page = frame ? frame->GetPage() : -1;
    if (page == CChildView::PAGE_TEST)
        return app.Experiment().CurrentTest().View();
    if (page == CChildView::PAGE_VIDEO)
        return app.Experiment().CurrentVideo().View();
    return {};
}

} // namespace

void CMorvenaApp::SuspendVideo()
{
    CVideoEngine* engine = ShownVideo(*this).m_pEngine;
    if (engine == nullptr || !engine->IsOpened())
        return;
    m_bVideoWasPlaying = engine->m_bRunning;
    engine->SetPositionText(nullptr, 0.0);
    engine->StopThreads();
}

void CMorvenaApp::ResumeVideo()
{
    const CMainFrame* frame = GetMainFrame();
    const tSourceView shown = ShownVideo(*this);
    if (shown.m_pEngine == nullptr)
        return;
    const bool wasPlaying = std::exchange(m_bVideoWasPlaying, false);
    if (!shown.m_pEngine->IsOpened())
    {
        // The dialog let the source go (a camera the editor took): it opens again.
        if (frame->GetPage() == CChildView::PAGE_TEST)
        {
            if (Experiment().m_CurrentTest.m_Id != -1)
                Experiment().OpenCurrentTestSource(true);
        }
        else if (Experiment().m_CurrentVideo.m_Id != -1)
            Experiment().OpenCurrentVideoSource();
        return;
    }
    if (wasPlaying)
        shown.m_pEngine->StartPlayback();
    else if (shown.m_pPicture != nullptr)
        shown.m_pPicture->InvalidateSource();
}
