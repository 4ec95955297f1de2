/*
 * Connects the results page with the ribbon, the main frame and the experiment through callbacks,
 * and reads the page's state back for the ribbon's rules. InstallResultsPage sets the callbacks;
 * they hold plain pointers to the frame and the page, so both must live as long as a callback can
 * run. GetResultsPage is the common way in, and when it returns null the other functions skip the
 * page's part.
 */
#include "app/ui/ResultsCommands.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "results/ui/DlgFilters.h"
#include "results/ui/DlgReport.h"
#include "results/ui/ViewResults.h"

CViewResults* GetResultsPage(const CMainFrame& frame)
{
    CChildView* view = frame.GetChildView();
    return view ? dynamic_cast<CViewResults*>(view->GetPageWindow(CChildView::PAGE_RESULTS)) : nullptr;
}

void InstallResultsPage(CMainFrame& frame)
{
    // The frame outlives the dialogs that ask for help.
    const auto help = [&frame](int topic) { frame.ShowHelpTopic(topic); };
    // Set before the page is looked for, so the dialogs have their help even when the results page
    // is a placeholder.
    CDlgReport::s_ShowHelp = help;
    CDlgFilters::s_ShowHelp = help;
    CViewResults* page = GetResultsPage(frame);
    if (!page)
        return;
    CMainFrame* f = &frame;
    // The ribbon is asked at each call, so the page never works with controls remembered from
    // installation.
    page->m_GetRibbon = [f]
    {
        CViewResults::tRibbon ribbon;
        if (CMainRibbon* r = f->GetRibbon())
        {
            ribbon.m_pProtocol = r->GetReportsProtocolCombo();
            ribbon.m_pReport = r->GetReportsReportCombo();
            ribbon.m_pFilter = r->GetReportsFilterCombo();
            ribbon.m_pFavorites = r->GetFavoritesGallery();
        }
        return ribbon;
    };
    page->m_AdaptRibbon = [f, page](bool pictures)
    {
        CMainRibbon* ribbon = f->GetRibbon();
        // Returning when the mode is unchanged spares a full rebuild of the ribbon.
        if (!ribbon || ribbon->IsResultsHeatmap() == pictures)
            return;
        // The mode has to be set before the rebuild that follows, which works from it.
        ribbon->SetResultsHeatmap(pictures);
        // The bar rebuilds its pages and keeps the combos; the gallery is filled again.
        ribbon->Retranslate(
            [f, page]
            {
                page->ApplyLanguage();
                f->Layout();
            });
    };
    page->m_IsShown = [f] { return f->GetPage() == CChildView::PAGE_RESULTS; };
    page->m_EditProtocol = [](int idProtocol)
    {
        if (CMorvenaApp* app = GetMorvenaApp())
            app->ProtocolCommands().Edit(idProtocol);
    };
    page->m_ShowTestPage = [f]
    {
        if (f->GetPage() != CChildView::PAGE_TEST)
            f->ShowPageCategory(CChildView::PAGE_TEST);
    };
    CAppState& state = frame.GetAppState();
    if (CExperiment* experiment = state.m_pExperiment)
    {
        experiment->m_Shell.m_SaveViewState[tExperimentShell::VIEW_RESULTS] = [page]
        { page->SaveResultDisplayState(); };
        // False tells the caller that the results page is not shown and nothing was refreshed.
        experiment->m_Shell.m_RefreshShownResults = [f, page]
        {
            if (f->GetPage() != CChildView::PAGE_RESULTS)
                return false;
            page->RefreshResults(true, true, false);
            return true;
        };
    }
}

void NotifyResultsExperimentOpened(const CMainFrame& frame)
{
    if (CViewResults* page = GetResultsPage(frame))
        page->OnExperimentOpened();
}

void FillResultsCommandState(const CMainFrame& frame, tCommandState& s)
{
    const CViewResults* page = GetResultsPage(frame);
    // These counts need only the experiment, so they are filled even without a page. The remaining
    // fields then keep the values the caller gave them.
    if (const CExperiment* experiment = frame.GetAppState().m_pExperiment)
    {
        s.protocolCount = static_cast<int>(experiment->Protocols().size());
        s.favouriteCount = static_cast<int>(experiment->m_Favorites.size());
    }
    if (!page)
        return;
    s.resultsMode = page->GetDisplayMode();
    s.resultsProtocolId = page->GetProtocolId();
    s.resultsReportId = page->GetReportId();
    s.reportResultType = page->GetReportType();
    s.reportComboUsable = page->IsReportComboUsable();
    s.filterComboUsable = page->IsFilterComboUsable();
    s.chosenFilterId = page->GetSelectedFilterId();
    s.chartType = page->GetChartType();
    const int type = page->GetReportType();
    // Type 13 and types 26 to 28 offer no chart: 25 gives true, 27 gives false, 29 gives true.
    s.canShowChart = type != 13 && !(type >= 26 && type <= 28);
    s.canExportResults = page->CanExport();
}
