#pragma once

// The batch analysis and the tests' schedule from the ribbon.

#include "app/ui/CommandHost.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class CExperiment;
class CMainFrame;
class wxWindow;
struct CAppState;
struct tBatchHost;
struct tBatchJob;

struct tBatchUi
{
    // The test choice: false on Cancel (or no test left); fills the job's ids and target.
    std::function<bool(tBatchJob& job)> m_ChooseTests;
    // Runs the work under the progress window, its progress members filled by that window;
    // without it the work runs here, uncancelled and unreported.
    std::function<void(const std::function<void(tBatchHost& host)>& work)> m_RunQueue;
    std::function<void(const wxString& report)> m_ShowReport;
    // Text 1050.
    std::function<void(const wxString& text)> m_Inform;
    // Tests became analysed while the batch goes on: the views that show their state follow.
    std::function<void()> m_TestsStored;
};

// Candidates, choice, read-only refusal, no current test, the queue, the summaries of every
// committed test on this thread, the report. False when nothing ran.
bool RunBatchAnalysis(CExperiment& experiment, tBatchJob& job, const tBatchUi& ui);

// The user's interface of the batch over parent: the test choice, the progress window, the report.
tBatchUi MakeBatchUi(wxWindow* parent, CExperiment& experiment);

// The batch analysis from the ribbon. User-interface thread only.
class CBatchCommands
{
public:
    // All must outlive this.
    CBatchCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host);
    CBatchCommands(const CBatchCommands&) = delete;
    CBatchCommands& operator=(const CBatchCommands&) = delete;

    // The tests chosen, analysed one after the other, and the report.
    void Run();

private:
    const CAppState& m_State;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
};

// The tests list asks its schedule date here.
void InstallScheduleChoice(CMainFrame& frame);
