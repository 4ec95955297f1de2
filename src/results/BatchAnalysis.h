#pragma once

// The batch analysis of acquired tests: a queue of tests analysed by several engines at once, each
// test on a worker thread with its own engine, record and connection, and one writer that commits
// each finished test. Headless: the caller supplies the progress, the cancel flag and what the
// user-interface thread does after each commit.

#include "animals/AnimalSize.h"
#include "experiment/InfosTest.h"
#include "video/FrameReadAhead.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CExperiment;
class CResultsSnapshot;
class CTestRecord;

// The tests of the experiment a batch may take: acquired (status with exclusion 1), in the map's
// order.
std::vector<int> FindBatchCandidates(const CExperiment& experiment);

struct tBatchJob
{
    // In the order they are analysed and reported.
    std::vector<int> m_Ids;
    // Percent; 0: one pass a test.
    int m_nTargetRate = 0;
    // 0: chosen from the cores and the measured CPU share of one analysis.
    int m_nEngines = 0;
    // The report, lines separated by "\r\n", in the order of m_Ids.
    wxString m_strReport;
    // Filled by the run: the engines used and one analysis' CPU use in cores (0 when not measured).
    int m_nEnginesUsed = 0;
    double m_dCpuShare = 0;
};

// Each call comes from a worker or the writer thread.
struct tBatchHost
{
    std::function<bool()> m_IsCancelled;
    // The whole report so far.
    std::function<void(const wxString& report)> m_SetLog;
    std::function<void(int percent)> m_SetProgress;
    // A test's analysis was committed: the experiment's summary may take it (on its own thread).
    std::function<void(const CInfosTest& summary)> m_Stored;
};

// What one analysed test leaves for the writer.
struct tBatchOutcome
{
    std::unique_ptr<CTestRecord> m_pRecord;
    // Exact percent of the frames tracked in the kept pass.
    double m_dBestRate = 0;
    bool m_bParamsChanged = false;
    // The test's lines of the report.
    wxString m_strReport;
    bool m_bCancelled = false;
};

// Rate of the tracked frames: 0 without frames or tracked samples, at most 100.
double BatchRate(int tracked, int frames);

// The whole queue, run on the calling thread (the progress dialog's worker): workers analyse,
// this thread writes. dbPath: the experiment's working file. Returns when every worker has ended.
void RunBatchQueue(const CResultsSnapshot& snapshot, const wxString& dbPath, const tAnimalSize& defaultSize,
                   tBatchJob& job, const tBatchHost& host);

// Engines for cores and one analysis' CPU use in cores (0: unknown, one engine a core).
int ChooseEngineCount(int cores, double cpuShare, int tests);

// The threads of each engine when that many share the cores.
struct tEngineThreads
{
    tReadThreads m_Read;
    // The head step on a thread of its own.
    bool m_bHeadThread = true;
};
// memory: the machine's, in bytes.
tEngineThreads ChooseEngineThreads(int cores, int engines, size_t memory);
// The machine's memory in bytes; 0 when unknown.
size_t PhysicalMemory();
