/*
 * Carries out three commands on behalf of the menu layer: two act on the current test's pane, one
 * opens the library of reference images. The frame is asked of the host at the moment of use,
 * since it can be null. Settings relies on IdleTestPane for its checks, while AdjustArena makes
 * the same checks itself because it needs the frame to bring the pane up first.
 */
#include "app/ui/DetectionCommands.h"
#include "app/ui/AppState.h"
#include "app/ui/FileCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PaneTest.h"
#include "core/AppCore.h"
#include "detect/ui/DetectionDialogs.h"

#include "LangIds.h"

CDetectionCommands::CDetectionCommands(const CAppState& state, CTestViewContext& experiment,
                                       CFileCommands& fileCommands, ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_FileCommands(fileCommands), m_Host(host)
{
}

CPaneTest* CDetectionCommands::IdleTestPane() const
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame || !m_State.IsExperimentAvailable() || m_State.IsBusy())
        return nullptr;
    return dynamic_cast<CPaneTest*>(frame->GetTestPane());
}

void CDetectionCommands::Settings()
{
    if (CPaneTest* pane = IdleTestPane())
        pane->ShowDetectionSettings(true);
}

void CDetectionCommands::AdjustArena()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame || !m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    // A toggle would hide a pane already shown, so it runs only while the setting says hidden; the
    // pane is looked up after it.
    if (!AppCore().m_Settings.ShowPaneTestInfo)
        frame->OnToggleTestInfoPane();
    if (auto* pane = dynamic_cast<CPaneTest*>(frame->GetTestPane()))
        pane->ShowArenaAdjust(true);
}

void CDetectionCommands::ReferenceImages()
{
    if (!m_State.IsExperimentAvailable())
        return;
    CDlgImgRef library(m_Host.GetMainFrame(), &m_Experiment, false, false, -1);
    library.m_cleanUp = [this] { m_FileCommands.Clean(); };
    library.ShowModal();
}
