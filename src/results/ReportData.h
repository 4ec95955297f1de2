#pragma once

// The report-data cache: the values of a result definition for the tests of its protocol, read
// from ReportsData when a valid blob is there, else computed from the test's rows and stored.
// Runs on a worker with its own connection, over a snapshot of the open experiment taken on
// the user-interface thread; the worker reads nothing else of the experiment.

#include "detect/TestTrack.h"
#include "experiment/InfosTest.h"
#include "results/ResultValues.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CAnimal;
class CExperiment;
class CProtocol;
class CTrackColumns;
class CTestRecord;
class CVideoFile;
namespace SQLite
{
class Database;
class Table;
} // namespace SQLite

// How a worker reports and learns that it should stop; either may be empty.
struct tWorkerProgress
{
    std::function<void(int percent)> m_SetProgress;
    std::function<bool()> m_IsCancelled;

    void Report(int done, int total) const
    {
        if (m_SetProgress && total > 0)
            m_SetProgress(done * 100 / total);
    }
    bool IsCancelled() const { return m_IsCancelled && m_IsCancelled(); }
};

// Copies of what a worker needs of the open experiment, made on the user-interface thread.
class CResultsSnapshot : public CInfosTestContext
{
public:
    explicit CResultsSnapshot(const CExperiment& experiment);

    CVideoFile* FindVideo(int idVideo) const override;
    CAnimal* FindAnimal(int idAnimal) const override;
    CProtocol* FindProtocol(int idProtocol) const override;
    const CLstZones* FindProtocolZones(int idProtocol) const override;
    bool ProtocolHasBehaviors(int idProtocol) const override;
    bool IsProtocolCameraConnected(int) const override { return false; }
    const CFieldArray& GetFields() const override { return m_Fields; }
    const tFieldContent* FindAnimalFieldContent(int idAnimal, int idField) const override;
    const CInfosTest* FindTest(int idTest) const override;
    bool IsCurrentTest(const CInfosTest&) const override { return false; }
    // The title the experiment gave the test when the snapshot was taken.
    wxString FormatTestTitle(const CInfosTest& test) const override;
    const CVideoFile* GetRecordingVideo(const CInfosTest&) const override { return nullptr; }
    tAnimalSize GetDefaultAnimalSize() const override { return m_DefaultAnimalSize; }
    tTrackSmoothing GetTrackSmoothing() const override
    {
        return {m_Smoothing[0], m_Smoothing[1], m_Smoothing[2]};
    }
    // A worker changes nothing of the experiment: its caller does, after the commit.
    void SetResultsOutOfDate() override {}
    void OnTestSourceChanged(const CInfosTest&) override {}

    // A test's title without its animal.
    wxString GetTestTitle(int idTest) const;

    // Method, minimal distance moved, its unit.
    std::array<int, 3> m_Smoothing{};
    // The experiment's heat-map stamp and blur.
    int m_HeatmapStamp = 0;
    int m_HeatmapBlur = 0;
    tAnimalSize m_DefaultAnimalSize;

private:
    std::map<int, std::unique_ptr<CProtocol>> m_Protocols;
    std::map<int, std::unique_ptr<CVideoFile>> m_Videos;
    std::map<int, std::unique_ptr<CAnimal>> m_Animals;
    CFieldArray m_Fields;
    std::map<int, CInfosTest> m_Tests;
    std::map<int, wxString> m_Titles;
};

// The ids of the tests that pass a filter, found on the user-interface thread so that only
// integers reach the worker's SQL. False when the filter cannot be read.
bool GetReportFilterTestIds(SQLite::Database& db, const CExperiment& experiment, int idFilter,
                            std::vector<int>& ids);

// What the computation of one test reads from the file: the columns of its Tests row, its
// points, its video's frame times and its recorded behaviours.
struct tTestRows
{
    int m_Id = -1;
    // Title, AdjustArena, IdArena, Source, DateAnalyse, InfosAnalyse, Fields, IdAnimal, Comment,
    // Status.
    std::vector<wxString> m_Columns;
    bool m_bHeads = false;
    bool m_bPointsRead = false;
    std::vector<std::uint8_t> m_Times;
    std::vector<std::uint8_t> m_Points;
    std::vector<std::uint8_t> m_Behaviors;
};

// The current row of a tests query and the test's blobs; the connection's thread.
tTestRows ReadTestRows(SQLite::Database& db, const SQLite::Table& row, bool withBehaviors);
// The test record from its rows, on any thread. full: also the animal, comment, fields and
// exclusion. The record is reset first, so nothing of the previous test stays.
void FillTestRecord(const CResultsSnapshot& snapshot, CTestRecord& record, const tTestRows& rows,
                    int idProtocol, bool full);
// Both in one.
void LoadTestForComputation(SQLite::Database& db, const CResultsSnapshot& snapshot, CTestRecord& record,
                            const SQLite::Table& row, int idProtocol, bool full);

// The row of one test, computed and narrowed as the cache stores it; null when nothing could
// be computed. Any thread: it reads the snapshot only. Columns: of the record's track, if built.
std::unique_ptr<CResultTest> ComputeResultForTest(const tResultsModel& model, CTestRecord& record,
                                                  const CResultsSnapshot& snapshot,
                                                  const CTrackColumns* columns = nullptr);

// The values of the model's definition for every test of the protocol (those of filterIds only
// when given). Valid cached rows are read, the others computed on threads (0: one a core, at
// most 8) and stored by this one. A cancelled run keeps and commits what it wrote. True when the
// run ended without a database error.
bool ComputeReportData(SQLite::Database& db, tResultsModel& model, int idProtocol,
                       const std::vector<int>* filterIds, const CResultsSnapshot& snapshot,
                       const tWorkerProgress& progress, int threads = 0);
