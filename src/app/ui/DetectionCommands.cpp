// The detection and arena commands: the detection settings or the arena adjustment of the current
// test in its pane, and the library of reference images.

#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneTest.h"
#include "core/AppCore.h"
#include "detect/ui/DetectionDialogs.h"

#include "LangIds.h"

void CMorvenaApp::BindTestPaneCommand(CMainFrame& frame, int id, std::function<void(CPaneTest&)> action)
{
    CMainFrame* main = &frame;
    frame.Bind(
        wxEVT_MENU,
        [this, main, action = std::move(action)](wxCommandEvent&)
        {
            if (!IsExperimentAvailable() || IsBusy())
                return;
            if (auto* pane = dynamic_cast<CPaneTest*>(main->GetTestPane()))
                action(*pane);
        },
        id);
}

void CMorvenaApp::BindDetectionCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    BindTestPaneCommand(frame, ID_BT_RIBB_DETECT, [](CPaneTest& pane) { pane.ShowDetectionSettings(true); });
    frame.Bind(
        wxEVT_MENU,
        [this, main](wxCommandEvent&)
        {
            if (!IsExperimentAvailable() || IsBusy())
                return;
            // The arena is adjusted in the pane: it shows first.
            if (!AppCore().m_Settings.ShowPaneTestInfo)
                main->OnToggleTestInfoPane();
            if (auto* pane = dynamic_cast<CPaneTest*>(main->GetTestPane()))
                pane->ShowArenaAdjust(true);
        },
        ID_BT_RIBB_ADJUST);
    frame.Bind(
        wxEVT_MENU,
        [this, main](wxCommandEvent&)
        {
            if (!IsExperimentAvailable())
                return;
            CDlgImgRef library(main, &m_Experiment, false, false, -1);
            library.m_cleanUp = [this] { m_pFileCommands->Clean(); };
            library.ShowModal();
        },
        ID_BT_RIBB_IMG_REF);
}
