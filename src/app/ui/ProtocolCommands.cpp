/*
 * Opens the protocol editor on a new or an existing protocol. Both commands refuse while the
 * application is busy or has no experiment, let go of the camera, and hold the video suspended as
 * long as the dialog lives. Edit also compares the values from before and after, recalculates the
 * results when needed, and then sets the current test again.
 */
#include "app/ui/ProtocolCommands.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ViewWorkspace.h"
#include "experiment/Experiment.h"
#include "protocol/ui/DlgProtocol.h"
#include "results/Recalculate.h"

#include "LangIds.h"

#include <cmath>

namespace
{

// The editor opens the camera itself: a camera held by the page's engine is let go first.
void ReleaseCamera(CExperiment& experiment, int page)
{
    CVideoEngine* engine = nullptr;
    if (page == CChildView::PAGE_TEST)
        engine = experiment.CurrentTest().View().m_pEngine;
    else if (page == CChildView::PAGE_VIDEO)
        engine = experiment.CurrentVideo().View().m_pEngine;
    // An engine without an open camera keeps its source.
    if (engine && engine->Camera().GetIndex() >= 0 && engine->IsCameraOpened())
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

CProtocolCommands::CProtocolCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Host(host)
{
}

void CProtocolCommands::New()
{
    // Without a main frame the page counts as -1, which matches no page, so no camera is released.
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    ReleaseCamera(m_Experiment, frame ? frame->GetPage() : -1);
    m_Host.SuspendVideo();
    {
        // The inner block destroys the editor before ResumeVideo, so it no longer holds anything
        // when the video goes on.
        CDlgProtocol dialog(frame, m_Experiment, -1);
        dialog.m_onHelp = HelpOf(frame);
        dialog.ShowModal();
    }
    m_Host.ResumeVideo();
}

void CProtocolCommands::InstallPages(CMainFrame& frame)
{
    if (CViewWorkspace* workspace = frame.GetWorkspace())
    {
        // Both callbacks keep this object's address, so it must live as long as the workspace can
        // call them.
        workspace->m_NewProtocol = [this] { New(); };
        workspace->m_EditProtocol = [this](int id) { Edit(id); };
    }
}

void CProtocolCommands::Edit(int idProtocol)
{
    CProtocol* protocol = m_Experiment.FindProtocol(idProtocol);
    if (idProtocol < 0 || protocol == nullptr || !m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    CMainFrame* frame = m_Host.GetMainFrame();
    ReleaseCamera(m_Experiment, frame ? frame->GetPage() : -1);
    // Copied before the dialog, because the editor may change the protocol and the old values
    // would be lost.
    const std::uint32_t delay = protocol->GetInactivityDelayMs();
    const double scale = protocol->m_Zones.GetRulerScale();
    bool saved = false;
    m_Host.SuspendVideo();
    {
        CDlgProtocol dialog(frame, m_Experiment, idProtocol);
        dialog.m_onHelp = HelpOf(frame);
        saved = dialog.ShowModal() == IDOK;
    }
    m_Host.ResumeVideo();
    // Looked up again, since the earlier pointer may not survive the dialog; null skips the
    // recalculation.
    protocol = m_Experiment.FindProtocol(idProtocol);
    if (saved && protocol && ProtocolNeedsRecalculation(delay, scale, *protocol))
        RecalculateProtocol(m_Experiment, idProtocol,
                            [this](const std::function<bool(const tWorkerProgress&)>& work)
                            { return m_Host.RunCalculation(work, false); });
    // Done after a cancelled dialog too, and after the recalculation, so that the test page takes
    // up the results just computed.
    if (frame && frame->GetPage() == CChildView::PAGE_TEST &&
        m_Experiment.m_CurrentTest.m_IdProtocol == idProtocol)
        m_Experiment.SetCurrentTest(m_Experiment.m_CurrentTest.m_Id);
}
