/*
 * Puts the availability guard and the message box around the functions that start, stop and erase
 * the current test's analysis. One button serves both ways: the analysis flag in the shared state
 * decides whether it starts or stops. That flag is raised from a callback during the start, and
 * the ribbon is refreshed with it.
 */
#include "app/ui/AnalysisCommands.h"

#include "app/ui/AnalysisStart.h"
#include "app/ui/AppState.h"
#include "app/ui/MainFrame.h"
#include "controls/MsgBox.h"
#include "experiment/Experiment.h"

namespace
{

// The remembered answer of the delete question.
constexpr int kMsgIdDeleteAnalysis = 5;

} // namespace

CAnalysisCommands::CAnalysisCommands(CAppState& state, CExperiment& experiment, CVideoEngine& engine,
                                     ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Engine(engine), m_Host(host)
{
}

void CAnalysisCommands::Analyse()
{
    if (m_State.m_nAnalysisState)
        Stop();
    else
        Start();
}

void CAnalysisCommands::Start()
{
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    StartCurrentTestAnalysis(m_Experiment, m_Engine,
                             [this]
                             {
                                 // Raised before the engine starts, so the ribbon refresh that
                                 // follows already sees an analysis running.
                                 m_State.m_nAnalysisState = 1;
                                 if (CMainFrame* frame = m_Host.GetMainFrame())
                                     frame->UpdateRibbonCategories();
                             });
}

void CAnalysisCommands::Stop()
{
    // Only asks the engine to end its run; the analysis flag stays raised here.
    StopCurrentTestAnalysis(m_Engine);
}

bool CAnalysisCommands::Delete()
{
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return false;
    const bool deleted =
        ConfirmDeleteAnalysis(m_Experiment,
                              [this](const wxString& text)
                              {
                                  return ShowMsgBox(m_Host.GetMainFrame(), kMsgIdDeleteAnalysis, 3, text,
                                                    "Morvena", MB_YESNO | MB_ICONQUESTION);
                              });
    // A refused or failed delete leaves the current source as it is.
    if (deleted)
        m_Experiment.OpenCurrentTestSource(true);
    return deleted;
}
