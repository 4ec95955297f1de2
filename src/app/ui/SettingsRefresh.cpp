// The refreshes of the main frame after a change of settings or of the user fields.
#include "animals/ui/ViewAnimals.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PointsList.h"
#include "app/ui/ViewWorkspace.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolIntLists.h"
#include "experiment/ui/ViewExperiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "reports/ui/ReportGridCtrl.h"

// Each view is reached through a cast that gives null for a placeholder page or an absent pane, so
// this can run while parts of the window do not exist.
void CMainFrame::RefreshAfterSettingsChange()
{
    if (auto* tests = m_pChildView
                          ? dynamic_cast<CViewLstTests*>(m_pChildView->GetPageWindow(CChildView::PAGE_TESTS))
                          : nullptr)
        if (CReportGridCtrl* grid = tests->GetGrid())
        {
            grid->RebuildColumns();
            grid->Refresh();
        }
    if (auto* test = dynamic_cast<CPaneTest*>(m_pTestPane))
    {
        test->GetInfos()->BuildTestInfosHtml();
        test->GetAnalyse()->GetPoints()->RefreshHeader();
        test->GetAnalyse()->BuildTestPanelHtml();
    }
}

// The flags work independently: bReparse rebuilds the group-by lists from their text, bRefill
// updates the views. The lists come first, so the views are not refilled while they still reflect
// the old fields.
void CMainFrame::UpdateUserFieldViews(bool bReparse, bool bRefill)
{
    CExperiment* experiment = Experiment();
    if (bReparse && experiment)
    {
        // The same container is filled again by the parser, so the old lists are released first.
        FreeProtocolIntLists(experiment->m_GroupByLists);
        ParseProtocolIntLists(experiment->m_GroupByLists, experiment->m_strGroupBy, experiment->Fields(),
                              experiment->Protocols());
    }
    if (!bRefill)
        return;
    if (m_pWorkspace)
        m_pWorkspace->FillTree(false);
    if (auto* page = m_pChildView ? dynamic_cast<CViewExperiment*>(
                                        m_pChildView->GetPageWindow(CChildView::PAGE_EXPERIMENT))
                                  : nullptr)
        page->BuildSummaryHtml();
    if (auto* animals =
            m_pChildView ? dynamic_cast<CViewAnimals*>(m_pChildView->GetPageWindow(CChildView::PAGE_ANIMALS))
                         : nullptr)
        animals->FillAnimals(true, -1);
    if (auto* tests = m_pChildView
                          ? dynamic_cast<CViewLstTests*>(m_pChildView->GetPageWindow(CChildView::PAGE_TESTS))
                          : nullptr)
        tests->UpdateFieldColumns();
    // Reached only with bRefill; a reparse alone does not mark the results as out of date.
    if (experiment)
        experiment->SetResultsOutOfDate();
}

void CMainFrame::ResetPaneLayout()
{
    // Detaching takes a window out of the manager without destroying it, so DockPanes can add the
    // same panes, with their content, afresh. The casts give the braced list one common type,
    // which the loop needs.
    for (wxWindow* pane : {static_cast<wxWindow*>(m_pWorkspacePane), static_cast<wxWindow*>(m_pDisplayPane),
                           static_cast<wxWindow*>(m_pTestPane), static_cast<wxWindow*>(m_pVideoPane)})
        if (pane)
            m_PaneManager.DetachPane(pane);
    // Which of them show is the page's choice, made again by the caller.
    DockPanes();
    Refresh(true);
}
