// The protocol commands of the application: a new protocol and the edit of one, from the ribbon
// and from the workspace pane.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ViewWorkspace.h"
#include "protocol/ui/DlgProtocol.h"
#include "results/Recalculate.h"

#include "LangIds.h"

#include <cmath>

void CMorvenaApp::BindProtocolCommands(CMainFrame& frame)
{
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { NewProtocol(); }, ID_BT_RIBB_EXP_ADD_PROTOCOLE);
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { NewProtocol(); }, ID_NEW_PROTOCOL);
    if (CViewWorkspace* workspace = frame.GetWorkspace())
    {
        workspace->m_NewProtocol = [this] { NewProtocol(); };
        workspace->m_EditProtocol = [this](int id) { EditProtocol(id); };
    }
}

namespace
{

// The editor opens the camera itself: a camera held by the page's engine is let go first.
void ReleaseCamera(CExperiment& experiment, int page)
{
    CVideoEngine* engine = nullptr;
    if (page == CChildView::PAGE_TEST)
        engine = experiment.m_TestView.m_pEngine;
    else if (page == CChildView::PAGE_VIDEO)
        engine = experiment.m_VideoView.m_pEngine;
    if (engine && engine->m_nCameraIndex >= 0 && engine->IsCameraOpened())
        engine->CloseSource(false);
}

// The editor's Help opens its page's topic over the main window.
std::function<void(int)> HelpOf(CMainFrame* frame)
{
    return [frame](int topic)
    {
        if (frame)
            frame->ShowHelpTopic(topic);
    };
}

} // namespace

void CMorvenaApp::NewProtocol()
{
    CMainFrame* frame = GetMainFrame();
    if (!IsExperimentAvailable() || IsBusy())
        return;
    ReleaseCamera(m_Experiment, frame ? frame->GetPage() : -1);
    SuspendVideo();
    {
        CDlgProtocol dialog(frame, m_Experiment, -1);
        dialog.m_onHelp = HelpOf(frame);
        dialog.ShowModal();
    }
    ResumeVideo();
}

void CMorvenaApp::EditProtocol(int idProtocol)
{
    CProtocol* protocol = m_Experiment.FindProtocol(idProtocol);
    if (idProtocol < 0 || protocol == nullptr || !IsExperimentAvailable() || IsBusy())
        return;
    CMainFrame* frame = GetMainFrame();
    ReleaseCamera(m_Experiment, frame ? frame->GetPage() : -1);
    const std::uint32_t delay = protocol->GetInactivityDelayMs();
    const double scale = protocol->m_Zones.GetRulerScale();
    bool saved = false;
    SuspendVideo();
    {
        CDlgProtocol dialog(frame, m_Experiment, idProtocol);
        dialog.m_onHelp = HelpOf(frame);
        saved = dialog.ShowModal() == IDOK;
    }
    ResumeVideo();
    protocol = m_Experiment.FindProtocol(idProtocol);
    if (saved && protocol && ProtocolNeedsRecalculation(delay, scale, *protocol))
        RecalculateProtocol(m_Experiment, idProtocol,
                            [this](const std::function<bool(const tWorkerProgress&)>& work)
                            { return RunCalculation(work); });
    if (frame && frame->GetPage() == CChildView::PAGE_TEST &&
        m_Experiment.m_CurrentTest.m_IdProtocol == idProtocol)
        m_Experiment.SetCurrentTest(m_Experiment.m_CurrentTest.m_Id);
}
