/*
 * Carries out the current-test page's ribbon commands: two flip a display option of the open
 * experiment, two save the picture or the speed chart as an image. The commands look up the main
 * frame and the test view again when they run, because either may be absent. The two free
 * functions tie the chart's view settings to the experiment: one installs the callback that saves
 * them, the other loads them back.
 */
#include "app/ui/TestViewCommands.h"

#include "LangIds.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ViewSelectAffichage.h"
#include "app/ui/ViewTest.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"

namespace
{

CViewTest* TestView(CMainFrame& frame)
{
    return frame.GetChildView() ? frame.GetChildView()->GetTestView() : nullptr;
}

} // namespace

CTestViewCommands::CTestViewCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Host(host)
{
}

void CTestViewCommands::Toggle(int tDisplayOptions::*option)
{
    if (!m_Experiment.IsOpen())
        return;
    // The options are ints used as flags: 0 becomes 1, and any other value becomes 0.
    m_Experiment.m_DisplayOptions.*option = !(m_Experiment.m_DisplayOptions.*option);
    m_Experiment.SetModified();
    CMainFrame* frame = m_Host.GetMainFrame();
    // The option is already changed and marked as modified, so a missing frame costs only the
    // refresh.
    if (!frame)
        return;
    platform::PostAppMessage(frame, kMsgStatus, kStatusDisplayOption, 0);
    if (auto* pane = dynamic_cast<CViewSelectAffichage*>(frame->GetDisplayPane()))
        pane->FillTree();
}

void CTestViewCommands::ToggleTracking()
{
    Toggle(&tDisplayOptions::m_bShowTracking);
}

void CTestViewCommands::ToggleCurves()
{
    Toggle(&tDisplayOptions::m_bShowCurves);
}

void CTestViewCommands::ExportPicture()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    CViewTest* view = frame ? TestView(*frame) : nullptr;
    if (view && m_Experiment.IsOpen() && m_Experiment.m_CurrentTest.m_Id >= 0 && !m_State.IsBusy())
        RunPictCommand(*view->GetPicture(), kPictSnapshot);
}

void CTestViewCommands::ExportCurves()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    CViewTest* view = frame ? TestView(*frame) : nullptr;
    if (view && m_Experiment.IsOpen() && m_Experiment.m_CurrentTest.m_Id >= 0 && !m_State.IsBusy())
        view->GetSpeed()->SaveAsImage();
}

void InstallTestViewPage(CMainFrame& frame, CExperiment& experiment)
{
    CMainFrame* f = &frame;
    // Holds the frame rather than the view, which is looked up at each call; the frame must live
    // as long as the callback can be called.
    experiment.m_Shell.m_SaveViewState[tExperimentShell::VIEW_SPEED] = [f]
    {
        if (CViewTest* view = TestView(*f))
            view->GetSpeed()->SaveViewSettings();
    };
}

void NotifyTestViewExperimentOpened(CMainFrame& frame)
{
    if (CViewTest* view = TestView(frame))
    {
        view->GetSpeed()->ResetData(false);
        view->GetSpeed()->LoadViewSettings();
        view->UpdateLayoutMode();
    }
}
