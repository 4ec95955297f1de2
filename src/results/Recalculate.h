#pragma once

// The recalculations of analysed tests after a change of what their summaries are measured with
// (smoothing, a protocol's inactivity threshold). A worker with its own connection writes the
// summary columns and drops the tests' cached results in one transaction; the caller puts the
// new summaries into the experiment on the user-interface thread once the write is committed.

#include <cstdint>
#include <functional>
#include <vector>

class CExperiment;
class CResultsSnapshot;
struct tWorkerProgress;
namespace SQLite
{
class Database;
}

// The summary columns of one recalculated test.
struct tRecalculatedTest
{
    int m_Id = -1;
    double m_Distance = 0;
    double m_AverageSpeed = 0;
    double m_MaxSpeed = 0;
    double m_MaxRawSpeed = 0;
    double m_AverageAccel = 0;
    double m_MaxAccel = 0;
    int m_Inactive = 0;
    // Only the inactivity was recalculated.
    bool m_bInactivityOnly = false;
};

// Every analysed test, its track smoothed again with the snapshot's settings. True when committed;
// tests is filled only then.
bool RecalculateAnalysedTests(SQLite::Database& db, const CResultsSnapshot& snapshot,
                              const tWorkerProgress& progress, std::vector<tRecalculatedTest>& tests);
// The immobility of every analysed test of one protocol, with its threshold.
bool RecalculateTestsInactivity(SQLite::Database& db, const CResultsSnapshot& snapshot, int idProtocol,
                                const tWorkerProgress& progress, std::vector<tRecalculatedTest>& tests);
// User-interface thread, after a committed run: the summaries take the values and the results
// are out of date.
void ApplyRecalculatedTests(CExperiment& experiment, const std::vector<tRecalculatedTest>& tests);

// Runs the work, in the program on a worker under a progress window; its result is the work's.
using tWorkRunner = std::function<bool(const std::function<bool(const tWorkerProgress&)>& work)>;
// The experiment's new smoothing applied to every analysed test: measured again on a connection
// of the work's own, then, once committed, the summaries taken and the current test read again
// with its points. False when nothing was committed.
bool RecomputeSmoothing(CExperiment& experiment, const tWorkRunner& run);

class CProtocol;
// The inactivity delay in milliseconds or the ruler scale a protocol had before an edit no longer
// holds; a scale that is not a number never compares equal.
bool ProtocolNeedsRecalculation(std::uint32_t delayMsBefore, double scaleBefore, const CProtocol& protocol);
// The immobility of every analysed test of the protocol measured again on a connection of the
// work's own, then, once committed, the summaries taken and the results refreshed where they show
// (marked out of date otherwise). False when nothing was committed.
bool RecalculateProtocol(CExperiment& experiment, int idProtocol, const tWorkRunner& run);
