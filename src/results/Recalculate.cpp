/*
 * Recomputes stored results of analysed tests from their tracks in two stages. The first works on
 * a database and a snapshot of the experiment, inside one transaction, and collects the new values
 * in a list. The second runs only after the commit and copies that list into the experiment's
 * tests in memory. A cancelled or failed first stage therefore leaves both the database and the
 * experiment as they were.
 */
#include "results/Recalculate.h"

#include "db/SQLite.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRecord.h"
#include "results/ReportData.h"

namespace
{

// Ends in "where " so that a condition can be appended directly. IdProtocol has to stay in the
// list, because the loop in Recalculate reads it by name.
constexpr const char* kTestColumns =
    "select "
    "Id,Title,Fields,Comment,IdAnimal,DateAnalyse,IdProtocol,Source,Status,Deleted,Scale,AdjustArena,IdArena "
    "from Tests where ";

int InactiveSeconds(const CResultsSnapshot& snapshot, CTestRecord& record)
{
    const CProtocol* protocol =
        record.m_IdProtocol >= 0 ? snapshot.FindProtocol(record.m_IdProtocol) : nullptr;
    // A test without a protocol, or with one the snapshot does not know, counts as 0 seconds
    // inactive; the callers store that 0 like any other result.
    if (!protocol)
        return 0;
    return record.m_Track.GetImmobileSeconds(static_cast<int>(protocol->GetInactivityDelayMs()));
}

// Blobs carry no version of the track they were computed from: the tests' cached values go.
void DropCachedResults(SQLite::Database& db, int idTest)
{
    db.Execute("delete from ReportsData where IdTest=?", {idTest});
}

// Runs one recalculation over the tests the query gives; measure fills what changed.
template <class Measure>
bool Recalculate(SQLite::Database& db, const CResultsSnapshot& snapshot, const wxString& where,
                 int idProtocol, const tWorkerProgress& progress, std::vector<tRecalculatedTest>& tests,
                 Measure&& measure)
{
    // Cleared at once and filled only after the commit, so on a false return the caller finds an
    // empty list and cannot apply values that were rolled back.
    tests.clear();
    SQLite::Transaction write(db);
    if (!write)
        return false;
    // The condition must hold one placeholder when idProtocol is 0 or more and none when it is
    // negative; the same text serves both the count and the select.
    const bool byProtocol = idProtocol >= 0;
    SQLite::TablePtr count = byProtocol ? db.Query("select COUNT(*) from Tests where " + where, {idProtocol})
                                        : db.Query("select COUNT(*) from Tests where " + where);
    const int total = count.MoveFirst() ? count->GetFirstInt() : 0;
    // Zero can mean that no test matches or that the count could not be read, so the return value
    // is left to the call here. It also keeps a total of 0 out of the progress reports.
    if (total == 0)
        return ReportExperimentReadError(write);

    const wxString sql = kTestColumns + where + " order by Id asc";
    SQLite::TablePtr rows = byProtocol ? db.Query(sql, {idProtocol}) : db.Query(sql);
    std::vector<tRecalculatedTest> done;
    CTestRecord record;
    for (bool row = rows.MoveFirst(); row; row = rows->MoveNext())
    {
        // Stopped half-way: the transaction rolls back and every test keeps its values.
        if (progress.IsCancelled())
            return false;
        LoadTestForComputation(db, snapshot, record, *rows, rows->GetInt("IdProtocol"), true);
        tRecalculatedTest result;
        // Set before measure runs, because the callers' updates bind it as the key of the row to
        // change.
        result.m_Id = record.m_Id;
        measure(record, result);
        // Deleted in the same transaction as the update, so cached values and the results they
        // belong to change together or not at all.
        DropCachedResults(db, record.m_Id);
        done.push_back(result);
        // Reported after the test is finished: the third of twelve reports 3 of 12, and the last
        // one 12 of 12.
        progress.Report(static_cast<int>(done.size()), total);
    }
    if (!CommitExperimentWrite(write))
        return false;
    tests = std::move(done);
    return true;
}

} // namespace

bool RecalculateAnalysedTests(SQLite::Database& db, const CResultsSnapshot& snapshot,
                              const tWorkerProgress& progress, std::vector<tRecalculatedTest>& tests)
{
    // With both smoothing settings at 0 the raw and the smoothed maximum speed are taken as equal,
    // which saves a second pass over the track.
    const bool smoothed = snapshot.m_Smoothing[0] != 0 || snapshot.m_Smoothing[1] != 0;
    return Recalculate(
        db, snapshot, "DateAnalyse<>0", -1, progress, tests,
        [&](CTestRecord& record, tRecalculatedTest& result)
        {
            CTestTrack& track = record.m_Track;
            // Has to precede the readings below, so that distance, speeds and accelerations come
            // from the recalculated path.
            track.RecalcPath(0);
            result.m_Distance = track.GetPointCount() < 2 ? 0.0 : track.GetTotalDistance();
            const int seconds = track.GetDuration(true);
            // A track of zero duration gets speed 0 instead of a division by zero. The distance is
            // a floating-point value, so 150 over 60 seconds gives 2.5, not 2.
            result.m_AverageSpeed = seconds > 0 ? result.m_Distance / seconds : 0.0;
            result.m_MaxSpeed = track.GetMaxSpeed(false);
            result.m_MaxRawSpeed = smoothed ? track.GetMaxSpeed(true) : result.m_MaxSpeed;
            track.GetAccelerationStats(result.m_AverageAccel, result.m_MaxAccel);
            result.m_Inactive = InactiveSeconds(snapshot, record);
            // Values are bound by position: their order must follow the column list, with the id
            // last for the where clause.
            db.Execute(
                "update Tests set Distance=?, AverageSpeed=?, MaxSpeed=?, MaxRawSpeed=?, AverageAccel=?, "
                "MaxAccel=?, Inactive=? where Id=?",
                {result.m_Distance, result.m_AverageSpeed, result.m_MaxSpeed, result.m_MaxRawSpeed,
                 result.m_AverageAccel, result.m_MaxAccel, result.m_Inactive, result.m_Id});
        });
}

bool RecalculateTestsInactivity(SQLite::Database& db, const CResultsSnapshot& snapshot, int idProtocol,
                                const tWorkerProgress& progress, std::vector<tRecalculatedTest>& tests)
{
    // A negative id tells Recalculate to bind nothing, which would leave the placeholder in the
    // condition below without a value.
    if (idProtocol < 0)
    {
        tests.clear();
        return false;
    }
    return Recalculate(
        db, snapshot, "IdProtocol=? AND DateAnalyse<>0", idProtocol, progress, tests,
        [&](CTestRecord& record, tRecalculatedTest& result)
        {
            // Tells ApplyRecalculatedTests to copy the inactivity alone; the other results were
            // not computed here and would overwrite good values.
            result.m_bInactivityOnly = true;
            result.m_Inactive = InactiveSeconds(snapshot, record);
            db.Execute("update Tests set Inactive=? where Id=?", {result.m_Inactive, result.m_Id});
        });
}

void ApplyRecalculatedTests(CExperiment& experiment, const std::vector<tRecalculatedTest>& tests)
{
    for (const tRecalculatedTest& result : tests)
    {
        auto it = experiment.Tests().find(result.m_Id);
        // The list may name a test the experiment does not hold; it is passed over and the rest
        // still apply.
        if (it == experiment.Tests().end())
            continue;
        CInfosTest& test = *it->second;
        test.m_Inactive = result.m_Inactive;
        if (result.m_bInactivityOnly)
            continue;
        test.m_Distance = result.m_Distance;
        test.m_AverageSpeed = result.m_AverageSpeed;
        test.m_MaxSpeed = result.m_MaxSpeed;
        test.m_MaxRawSpeed = result.m_MaxRawSpeed;
        test.m_AverageAccel = result.m_AverageAccel;
        test.m_MaxAccel = result.m_MaxAccel;
    }
    // An empty list changed nothing, so results already shown keep their state.
    if (!tests.empty())
        experiment.SetResultsOutOfDate();
}

bool RecomputeSmoothing(CExperiment& experiment, const tWorkRunner& run)
{
    const CResultsSnapshot snapshot(experiment);
    std::vector<tRecalculatedTest> tests;
    // The job captures the snapshot and the list by reference, so both must outlive it; the list
    // is read only once run has returned the job's outcome.
    const bool committed = run(
        [&snapshot, &tests](const tWorkerProgress& progress)
        {
            SQLite::Database db;
            return OpenExperimentDb(db, nullptr, false, false, false) &&
                   RecalculateAnalysedTests(db, snapshot, progress, tests);
        });
    if (!committed)
        return false;
    ApplyRecalculatedTests(experiment, tests);
    // The current test is a record of its own, which the update of the experiment's test list does
    // not reach, so it is loaded again from the database. If the database cannot be opened it
    // stays as it is, and the function still returns true because the new results are committed.
    if (experiment.m_CurrentTest.m_Id >= 0)
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            LoadTest(db, experiment, experiment.m_CurrentTest, true);
    }
    return true;
}

// Compares exactly, without tolerance: 2000 ms before and now at an equal scale gives false, while
// 2000 against 2500 gives true whatever the scale.
bool ProtocolNeedsRecalculation(std::uint32_t delayMsBefore, double scaleBefore, const CProtocol& protocol)
{
    const double scale = protocol.m_Zones.GetRulerScale();
    // A NaN on either side is unequal to everything, itself included.
    return protocol.GetInactivityDelayMs() != delayMsBefore || !(scale == scaleBefore);
}

bool RecalculateProtocol(CExperiment& experiment, int idProtocol, const tWorkRunner& run)
{
    const CResultsSnapshot snapshot(experiment);
    std::vector<tRecalculatedTest> tests;
    const bool committed = run(
        [&snapshot, &tests, idProtocol](const tWorkerProgress& progress)
        {
            SQLite::Database db;
            return OpenExperimentDb(db, nullptr, false, false, false) &&
                   RecalculateTestsInactivity(db, snapshot, idProtocol, progress, tests);
        });
    if (!committed)
        return false;
    ApplyRecalculatedTests(experiment, tests);
    // The results are marked out of date when the hook is not set or when it returns false. An
    // empty recalculation marks nothing in ApplyRecalculatedTests, so in that case this is the
    // only mark.
    if (!experiment.m_Shell.m_RefreshShownResults || !experiment.m_Shell.m_RefreshShownResults())
        experiment.SetResultsOutOfDate();
    // Comes last, so the panes are refreshed after the new values and the out-of-date mark are in
    // place.
    if (experiment.m_Shell.m_RefreshPanes)
        experiment.m_Shell.m_RefreshPanes();
    return true;
}
