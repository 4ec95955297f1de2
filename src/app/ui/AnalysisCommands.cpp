#include "app/ui/AnalysisStart.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "controls/MsgBox.h"
#include "core/AppCore.h"

#include "LangIds.h"

namespace
{

// The remembered answer of the delete question.
constexpr int kMsgIdDeleteAnalysis = 5;

} // namespace

void CMorvenaApp::StartTestAnalysis()
{
    if (!IsExperimentAvailable() || IsBusy())
        return;
    StartCurrentTestAnalysis(m_Experiment, m_Engine,
                             [this]
                             {
                                 m_nAnalysisState = 1;
                                 if (CMainFrame* frame = GetMainFrame())
                                     frame->UpdateRibbonCategories();
                             });
}

void CMorvenaApp::StopTestAnalysis()
{
    StopCurrentTestAnalysis(m_Engine);
}

bool CMorvenaApp::DeleteTestAnalysis()
{
    if (!IsExperimentAvailable() || IsBusy())
        return false;
    const bool deleted =
        ConfirmDeleteAnalysis(m_Experiment,
                              [this](const wxString& text) {
                                  return ShowMsgBox(GetMainFrame(), kMsgIdDeleteAnalysis, 3, text, "Morvena",
                                                    MB_YESNO | MB_ICONQUESTION);
                              });
    if (deleted)
        m_Experiment.OpenCurrentTestSource(true);
    return deleted;
}

void CMorvenaApp::BindAnalysisCommands(CMainFrame& frame)
{
    frame.Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&)
        {
            // While the analysis runs the same button stops it.
            if (m_nAnalysisState)
                StopTestAnalysis();
            else
                StartTestAnalysis();
        },
        ID_BT_RIBB_ANALYSE);
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { StopTestAnalysis(); }, ID_BT_RIBB_STOP_ANALYSE);
    frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { DeleteTestAnalysis(); }, ID_BT_RIBB_DEL_ANALYSE);
}
