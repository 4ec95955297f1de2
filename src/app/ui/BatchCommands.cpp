/*
 * Analyses a chosen set of tests in one go and brings the results back into the experiment.
 * RunBatchAnalysis holds the sequence and reaches the user only through the callbacks of tBatchUi,
 * which MakeBatchUi fills with dialogs and CBatchCommands::Run puts to use. The queue works from a
 * snapshot and puts finished summaries in a locked vector; the calling thread empties it into the
 * experiment, during the run through posted calls and once more at the end.
 */
#include "app/ui/BatchCommands.h"

#include "LangIds.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/DlgBatch.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PaneRefresh.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "results/BatchAnalysis.h"
#include "results/ReportData.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <memory>
#include <mutex>

namespace
{

// The progress window's controls: status, log, progress bar, Cancel.
constexpr int kStatusId = 1533;
constexpr int kLogId = 1510;
constexpr int kProgressId = 1082;
constexpr int kCancelId = 2;

} // namespace

bool RunBatchAnalysis(CExperiment& experiment, tBatchJob& job, const tBatchUi& ui)
{
    job.m_Ids = FindBatchCandidates(experiment);
    if (job.m_Ids.empty())
    {
        if (ui.m_Inform)
            ui.m_Inform(LangString(IDS_MSG_NO_TEST_TO_ANALYSE));
        return false;
    }
    // The chooser is required: without one the batch ends as if cancelled, while the other
    // callbacks may be empty.
    if (!ui.m_ChooseTests || !ui.m_ChooseTests(job))
        return false;
    if (experiment.IsReadOnly(true))
        return false;
    experiment.SetCurrentTest(-1);

    CResultsSnapshot snapshot(experiment);
    const wxString path = experiment.GetWorkingPath();
    const tAnimalSize size = experiment.m_DefaultAnimalSize;
    // Committed summaries wait here for this thread; the worker never touches the experiment.
    std::mutex mutex;
    std::vector<CInfosTest> stored;
    const auto apply = [&]
    {
        std::vector<CInfosTest> taken;
        {
            std::lock_guard lock(mutex);
            // Swapping keeps the lock short: the worker can store its next summary while these are
            // copied into the experiment.
            taken.swap(stored);
        }
        for (const CInfosTest& summary : taken)
        {
            const auto it = experiment.Tests().find(summary.m_Id);
            // A summary whose test has left the experiment is dropped.
            if (it != experiment.Tests().end())
                it->second->CopyAnalysisFrom(summary);
        }
        // One call may take what several announced: with three summaries waiting and three calls
        // posted, the first takes all three and the other two stop here, without another refresh.
        if (taken.empty())
            return;
        experiment.SetResultsOutOfDate();
        if (ui.m_TestsStored)
            ui.m_TestsStored();
    };
    // Posted calls can outlive this function, so they share ownership of the flag and can still
    // read it after the locals are gone.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    const auto work = [&](tBatchHost& host)
    {
        host.m_Stored = [&, alive](const CInfosTest& summary)
        {
            {
                std::lock_guard lock(mutex);
                stored.push_back(summary);
            }
            if (wxTheApp)
                wxTheApp->CallAfter(
                    [alive, &apply]
                    {
                        // Tested first, because apply refers to locals that no longer exist once
                        // the flag is false.
                        if (*alive)
                            apply();
                    });
        };
        RunBatchQueue(snapshot, path, size, job, host);
    };
    // m_RunQueue must return only when the work has ended, since the work refers to locals of this
    // function.
    if (ui.m_RunQueue)
        ui.m_RunQueue(work);
    else
    {
        tBatchHost host;
        work(host);
    }
    // Takes the summaries whose posted calls have not run yet, as when the queue ran on this
    // thread and no event was handled meanwhile.
    apply();
    *alive = false;
    job.m_Ids.clear();
    if (ui.m_ShowReport)
        ui.m_ShowReport(job.m_strReport);
    return true;
}

tBatchUi MakeBatchUi(wxWindow* parent, CExperiment& experiment)
{
    tBatchUi ui;
    ui.m_Inform = [](const wxString& text)
    { platform::Ui().MessageBox(text, LangString(IDS_INFORMATION), MB_OK | MB_ICONINFORMATION); };
    ui.m_ChooseTests = [parent, &experiment](tBatchJob& job)
    {
        CDlgBatch dialog(parent, experiment, job.m_Ids);
        if (dialog.ShowModal() != IDOK)
            return false;
        job.m_nTargetRate = dialog.m_nTargetRate;
        return true;
    };
    ui.m_RunQueue = [parent](const std::function<void(tBatchHost & host)>& work)
    {
        wxBusyCursor wait;
        CUPDialog progress(
            parent,
            [&work](tUPWorkerData* data)
            {
                // The status line names the work; the log follows each test.
                data->SetText(LangString(IDS_BATCH_TITLE));
                // Only the progress members are filled here; the work itself sets m_Stored before
                // it starts the queue.
                tBatchHost host;
                host.m_IsCancelled = [data] { return data->IsCancelled(); };
                host.m_SetLog = [data](const wxString& log) { data->SetLog(log); };
                host.m_SetProgress = [data](int percent) { data->SetProgress(percent); };
                work(host);
                return true;
            },
            nullptr, LangString(IDS_BATCH_TITLE), true, false);
        progress.SetDialogTemplate(IDD_UPDIALOG_LOG, kStatusId, kLogId, kProgressId, kCancelId);
        progress.DoModal();
    };
    ui.m_TestsStored = [parent] { platform::PostAppMessage(parent, kMsgRefreshPanes, kRefreshTests, 0); };
    ui.m_ShowReport = [parent](const wxString& report)
    {
        CDlgTaskQueueReport dialog(parent, report);
        dialog.ShowModal();
        platform::PostAppMessage(parent, kMsgRefreshPanes, 0, 0);
    };
    return ui;
}

CBatchCommands::CBatchCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Host(host)
{
}

void CBatchCommands::Run()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame || !m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    tBatchUi ui = MakeBatchUi(frame, m_Experiment);
    tBatchJob job;
    RunBatchAnalysis(m_Experiment, job, ui);
}

void InstallScheduleChoice(CMainFrame& frame)
{
    const CChildView* view = frame.GetChildView();
    // Nothing is installed when the tests page is absent or is a placeholder, so the pages must
    // exist before this call.
    if (auto* list =
            view ? dynamic_cast<CViewLstTests*>(view->GetPageWindow(CChildView::PAGE_TESTS)) : nullptr)
        list->m_Hooks.m_ChooseScheduleDate = [&frame](std::int64_t& date)
        {
            CDlgSchedule dialog(&frame);
            // On Cancel the caller's date stays as it was.
            if (dialog.ShowModal() != IDOK)
                return false;
            date = dialog.m_Date;
            return true;
        };
}
