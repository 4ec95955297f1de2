#include "app/ui/TestViewCommands.h"

#include "LangIds.h"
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

void BindTestViewCommands(CMainFrame& frame, CExperiment& experiment)
{
    CMainFrame* f = &frame;
    CExperiment* e = &experiment;
    const auto toggle = [f, e](int tDisplayOptions::*option)
    {
        if (!e->IsOpen())
            return;
        e->m_DisplayOptions.*option = !(e->m_DisplayOptions.*option);
        e->SetModified();
        platform::PostAppMessage(f, kMsgStatus, kStatusDisplayOption, 0);
        if (auto* pane = dynamic_cast<CViewSelectAffichage*>(f->GetDisplayPane()))
            pane->FillTree();
    };
    frame.Bind(
        wxEVT_MENU, [toggle](wxCommandEvent&) { toggle(&tDisplayOptions::m_bShowTracking); },
        ID_BT_RIBB_TEST_SHOW_TRACKING);
    frame.Bind(
        wxEVT_MENU, [toggle](wxCommandEvent&) { toggle(&tDisplayOptions::m_bShowCurves); },
        ID_BT_RIBB_TEST_SHOW_CURVES);
    frame.Bind(
        wxEVT_MENU,
        [f, e](wxCommandEvent&)
        {
            CViewTest* view = TestView(*f);
            if (view && e->IsOpen() && e->m_CurrentTest.m_Id >= 0 && !f->IsBusy())
                RunPictCommand(*view->GetPicture(), kPictSnapshot);
        },
        ID_BT_RIBB_TEST_EXPORT);
    frame.Bind(
        wxEVT_MENU,
        [f, e](wxCommandEvent&)
        {
            CViewTest* view = TestView(*f);
            if (view && e->IsOpen() && e->m_CurrentTest.m_Id >= 0 && !f->IsBusy())
                view->GetSpeed()->SaveAsImage();
        },
        ID_BT_RIBB_TEST_EXPORT_CURVES);
    e->m_Shell.m_SaveViewState[tExperimentShell::VIEW_SPEED] = [f]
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
