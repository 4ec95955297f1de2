/*
 * Closes an analysis run on the current test. The test's summary is refreshed first; then, in the
 * edit state, the user keeps the new analysis or gets the backup back, and otherwise the points
 * are written in one transaction, tried again as long as the user agrees. The entry in the
 * experiment's test list is a separate copy and is updated last, after the keep or the commit.
 */
#include "app/ui/AnalysisEnd.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/HtmlEscape.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRepository.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"

namespace
{

// The flow state of the last sample when the user stopped the pass.
constexpr int kEndStoppedByUser = 3;

// The test and the length of an analysis, until the test's full analysis summary exists.
wxString AnalysisSummary(const CTestViewContext& experiment, const CTestRecord& test,
                         const tInfosAnalyse& infos)
{
    const int first = infos.m_first[0];
    const int last = infos.m_last[0];
    // Both ends count: first 10 and last 19 give 10 frames. A negative first, or a last before the
    // first, gives 0 and so a length of 0 ms.
    const int frames = first >= 0 && last >= first ? last - first + 1 : 0;
    // Subtracted as unsigned 32-bit values so that a wrapped time still gives the true length:
    // 4294967290 to 4 is 10 ms.
    const std::uint32_t ms = frames > 0 ? static_cast<std::uint32_t>(infos.m_last[1]) -
                                              static_cast<std::uint32_t>(infos.m_first[1])
                                        : 0;
    return EscapeHtmlText(test.GetTitle(experiment, true)) + "<br>" +
           FormatLang(IDS_ANALYSIS_DURATION_FMT, FormatMsTime(ms), wxString(), frames);
}

} // namespace

wxString FormatAnalysisEndQuestion(const CTestViewContext& experiment)
{
    const CTestRecord& test = experiment.CurrentTestRecord();
    const wxString current = AnalysisSummary(experiment, test, test.m_InfosAnalyse);
    const tAnalysisBackup& previous = test.GetBackup(false);
    // A backup without an analysis date has nothing to compare, so the question then shows the new
    // analysis alone.
    if (previous.m_bPresent && previous.m_DateAnalyse != 0)
        return FormatLang(IDS_MSG_ANALYSIS_ENDED_KEEP, current,
                          AnalysisSummary(experiment, test, previous.m_InfosAnalyse));
    return FormatLang(IDS_MSG_ANALYSIS_ENDED, current);
}

eAnalysisEnd StoreEndedAnalysis(CTestViewContext& experiment, const tVideoRunSummary* run, bool bEditState,
                                const tAnalysisEndUi& ui)
{
    CTestRecord& test = experiment.CurrentTestRecord();
    test.UpdateAnalysisSummary(experiment, run, true);
    // The iterator is held across the questions below, so the entry must stay in the container
    // until this function returns. A test that is not listed is skipped.
    const auto summary = experiment.Tests().find(test.m_Id);
    const auto showInLists = [&]
    {
        if (summary != experiment.Tests().end())
            summary->second->CopyAnalysisFrom(test);
    };
    if (bEditState)
    {
        // Without a callback the new analysis is kept.
        if (ui.m_AskKeep && !ui.m_AskKeep(FormatAnalysisEndQuestion(experiment)))
        {
            test.RestoreAnalysisBackup(false);
            // The parameters are read from the backup, so this has to come before the backup is
            // discarded.
            test.m_ParamsDetection = test.GetBackup(false).m_Params;
            test.DiscardAnalysisBackup(false);
            return eAnalysisEnd::Restored;
        }
        showInLists();
        return eAnalysisEnd::Kept;
    }
    for (;;)
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, true, false))
        {
            // A transaction that did not begin tests false and falls through to the retry
            // question, just as a failed open does.
            SQLite::Transaction write(db);
            if (write)
            {
                SaveTestPoints(db, experiment, test);
                // A failed commit ends the loop without a retry question, and the list entry keeps
                // its former state.
                if (!CommitExperimentWrite(write))
                    return eAnalysisEnd::NotStored;
                showInLists();
                return eAnalysisEnd::Stored;
            }
        }
        // The database object of this attempt still exists here, so the error text is its own.
        const wxString message =
            FormatLang(IDS_MSG_ANALYSIS_NOT_STORED, db.GetLastError(), db.GetErrorMessage());
        if (!ui.m_AskRetry || !ui.m_AskRetry(message))
            return eAnalysisEnd::NotStored;
    }
}

bool IsAnalysisStoppedByUser(const CTestViewContext& experiment)
{
    return experiment.CurrentTestRecord().m_InfosAnalyse.m_last[2] == kEndStoppedByUser;
}
