/*
 * Computes the values of a result definition for the tests of one protocol, taking from
 * ReportsData what is cached there and storing what had to be computed. The open experiment is
 * first copied into a snapshot, so that later steps on other threads need only that copy and the
 * database. For each test the connection's thread reads plain rows, any thread can turn them into
 * a record and a result, and the connection's thread alone stores results and adds them to the
 * model. One transaction spans the whole run, and the snapshot must outlive it.
 */
#include "results/ReportData.h"

#include "db/SQLite.h"
#include "db/Transaction.h"
#include "detect/InfosAnalyse.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "protocol/Filter.h"
#include "protocol/RecBehavior.h"
#include "results/EvaluatorTestSource.h"
#include "results/ResultCompute.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{

// ReadTestRows reads these columns by name, so a column dropped here breaks it. The text ends in
// an open where clause that the caller completes.
constexpr const char* kTestColumns =
    "select "
    "Id,Title,Scale,AdjustArena,IdArena,Source,DateAnalyse,InfosAnalyse,Fields,IdAnimal,Comment,Status "
    "from Tests where ";

// Behaviour results over the whole video take the tests that have one, analysed or not.
bool TakesTestsWithVideo(const CResultProperties& definition)
{
    // Both conditions must hold: type 22 with period mode 5 qualifies, while type 22 with mode 0
    // still needs an analysed test.
    return definition.m_Type >= 20 && definition.m_Type <= 25 && definition.m_PeriodMode >= 4 &&
           definition.m_PeriodMode <= 7;
}

// Keeps at most one more row per report and test by looking for one before it chooses between
// update and insert. The blob fills the first placeholder of either statement, which is why Data
// leads the insert's columns.
void StoreRow(SQLite::Database& db, int idReport, int idTest, const std::vector<std::uint8_t>& blob)
{
    // An empty blob means there is no value to keep, so an older cached row goes too.
    if (blob.empty())
    {
        db.Execute("delete from ReportsData where IdReport=? and IdTest=?", {idReport, idTest});
        return;
    }
    SQLite::TablePtr existing =
        db.Query("select IdTest from ReportsData where IdReport=? and IdTest=?", {idReport, idTest});
    if (existing.MoveFirst())
        db.WriteBlob("update ReportsData set Data=? where IdReport=? and IdTest=?", blob, {idReport, idTest});
    else
        db.WriteBlob("insert into ReportsData (Data, IdReport, IdTest) values (?,?,?)", blob,
                     {idReport, idTest});
}

} // namespace

// Copies objects rather than pointers, so later edits of the experiment do not reach a running
// worker. The heat-map stamp and blur are not taken here: they stay 0 until the caller sets them.
CResultsSnapshot::CResultsSnapshot(const CExperiment& experiment)
    : m_Smoothing(experiment.m_Smoothing), m_DefaultAnimalSize(experiment.m_DefaultAnimalSize)
{
    for (const auto& protocol : experiment.Protocols())
        m_Protocols[protocol->m_Id] = std::make_unique<CProtocol>(*protocol);
    for (const auto& [id, video] : experiment.Videos())
    {
        auto copy = std::make_unique<CVideoFile>(*video);
        // The frame times are read from the file with each test's points.
        copy->m_FrameTimes = CFrameTimeTable();
        m_Videos[id] = std::move(copy);
    }
    for (const auto& animal : experiment.Animals())
    {
        auto copy = std::make_unique<CAnimal>();
        copy->CopyFrom(*animal, experiment.Fields());
        m_Animals[animal->m_Id] = std::move(copy);
    }
    for (const auto& field : experiment.Fields())
        m_Fields.push_back(std::make_unique<CField>(*field));
    for (const auto& [id, test] : experiment.Tests())
    {
        m_Tests[id] = *test;
        // Titles are formatted now because GetTitle needs the experiment, which the worker must
        // not touch.
        m_Titles[id] = test->GetTitle(experiment, false);
    }
}

CVideoFile* CResultsSnapshot::FindVideo(int idVideo) const
{
    auto it = m_Videos.find(idVideo);
    return it == m_Videos.end() ? nullptr : it->second.get();
}

CAnimal* CResultsSnapshot::FindAnimal(int idAnimal) const
{
    auto it = m_Animals.find(idAnimal);
    return it == m_Animals.end() ? nullptr : it->second.get();
}

// The snapshot keeps ownership, and all computing threads get the same object, so it must only be
// read through this pointer.
CProtocol* CResultsSnapshot::FindProtocol(int idProtocol) const
{
    auto it = m_Protocols.find(idProtocol);
    return it == m_Protocols.end() ? nullptr : it->second.get();
}

const CLstZones* CResultsSnapshot::FindProtocolZones(int idProtocol) const
{
    const CProtocol* protocol = FindProtocol(idProtocol);
    return protocol ? &protocol->m_Zones : nullptr;
}

bool CResultsSnapshot::ProtocolHasBehaviors(int idProtocol) const
{
    const CProtocol* protocol = FindProtocol(idProtocol);
    return protocol && !protocol->m_Behaviors.m_Items.empty();
}

const tFieldContent* CResultsSnapshot::FindAnimalFieldContent(int idAnimal, int idField) const
{
    auto it = m_Animals.find(idAnimal);
    return it == m_Animals.end() ? nullptr : it->second->FindFieldContent(idField);
}

const CInfosTest* CResultsSnapshot::FindTest(int idTest) const
{
    auto it = m_Tests.find(idTest);
    return it == m_Tests.end() ? nullptr : &it->second;
}

// Looks the title up by id alone; the other fields of the test passed in play no part. An unknown
// id gives an empty string.
wxString CResultsSnapshot::FormatTestTitle(const CInfosTest& test) const
{
    auto it = m_Titles.find(test.m_Id);
    return it == m_Titles.end() ? wxString() : it->second;
}

wxString CResultsSnapshot::GetTestTitle(int idTest) const
{
    auto it = m_Titles.find(idTest);
    return it == m_Titles.end() ? wxString() : it->second;
}

// The ids are cleared first, so a filter that cannot be loaded leaves an empty list along with the
// false result.
bool GetReportFilterTestIds(SQLite::Database& db, const CExperiment& experiment, int idFilter,
                            std::vector<int>& ids)
{
    ids.clear();
    CFilter filter;
    filter.m_Id = idFilter;
    if (!LoadFilter(db, filter))
        return false;
    CEvaluatorTestSource source(experiment);
    for (int id : ParseIdList(filter.GetFilteredTestIds(nullptr, true, source)))
    {
        // Negative ids are dropped: a list of 3, -1 and 8 leaves 3 and 8.
        if (id >= 0)
            ids.push_back(id);
    }
    return true;
}

// Does all the database reading for one test, so that the decoding can run on a thread without a
// connection. The order of the column names fixes the indexes FillTestRecord uses, from 0 for
// Title to 9 for Status.
tTestRows ReadTestRows(SQLite::Database& db, const SQLite::Table& row, bool withBehaviors)
{
    tTestRows rows;
    rows.m_Id = row.GetId();
    for (const char* column : {"Title", "AdjustArena", "IdArena", "Source", "DateAnalyse", "InfosAnalyse",
                               "Fields", "IdAnimal", "Comment", "Status"})
        rows.m_Columns.push_back(row.GetString(column));
    SQLite::TablePtr head = db.Query("select HeadDetection from TestsPoints where Id=?", {rows.m_Id});
    rows.m_bHeads = head.MoveFirst() && head->GetBool("HeadDetection");
    // Index 3 is Source. When it is empty the frame times are looked up under 0, the same number
    // FillTestRecord makes of an empty text.
    const wxString& source = rows.m_Columns[3];
    db.ReadBlob("select ListePoints from Videos where Id=?", rows.m_Times,
                {source.empty() ? 0 : row.GetInt("Source")});
    db.ReadBlob("select PointsAnalyse from TestsPoints where Id=?", rows.m_Points, {rows.m_Id});
    // Taken right after the points are read, since the next read on this connection replaces the
    // last error.
    rows.m_bPointsRead = db.GetLastError() == SQLITE_OK;
    if (withBehaviors)
    {
        db.ReadBlob("select Behaviors from TestsPoints where Id=?", rows.m_Behaviors, {rows.m_Id});
        // After a failed read nothing partial is left for LoadBehaviorsBlob to decode.
        if (db.GetLastError() != SQLITE_OK)
            rows.m_Behaviors.clear();
    }
    return rows;
}

void FillTestRecord(const CResultsSnapshot& snapshot, CTestRecord& record, const tTestRows& rows,
                    int idProtocol, bool full)
{
    auto column = [&rows](int index) -> const wxString&
    { return rows.m_Columns[static_cast<size_t>(index)]; };
    // Text that is not wholly a number counts as 0, so an empty column and a damaged one read
    // alike.
    auto number = [&column](int index)
    {
        long long value = 0;
        return column(index).ToLongLong(&value) ? value : 0;
    };
    record.Reset();
    record.m_Id = rows.m_Id;
    record.m_Title = column(0);
    record.SetProtocol(snapshot, idProtocol);
    if (full)
    {
        // No animal is -1 here, not the 0 that number would return for an empty text.
        record.m_IdAnimal = column(7).empty() ? -1 : static_cast<int>(number(7));
        record.m_Comment = column(8);
        record.ParseFields(snapshot, column(6));
        record.m_bExcluded = IsStoredExcluded(number(9));
    }
    record.SetArenaAdjustment(snapshot, column(1), static_cast<int>(number(2)));
    record.m_Source = static_cast<int>(number(3));
    record.m_DateAnalyse = number(4);
    ParseInfosAnalyse(record.m_InfosAnalyse, column(5));

    record.m_Track.RemoveAll();
    // The snapshot's smoothing applies to every test of a run, even if the experiment's settings
    // change meanwhile.
    record.m_Track.SetSmoothing(snapshot.GetTrackSmoothing());
    record.UpdateScale(snapshot, nullptr);
    if (rows.m_bPointsRead && !rows.m_Points.empty())
    {
        std::uint32_t lastMs = 0;
        int frameCount = 0;
        // A damaged track is measured as none rather than in part.
        if (!DecodePointsBlob(record.m_Track, rows.m_Points, rows.m_Times, lastMs, frameCount, rows.m_bHeads))
            record.m_Track.RemoveAll();
    }
    if (!rows.m_Behaviors.empty())
        LoadBehaviorsBlob(record.m_RecBehaviors, rows.m_Behaviors.data(), rows.m_Behaviors.size(), idProtocol,
                          nullptr);
}

// Reads no recorded behaviours, even when full is set, so the record has none to measure.
void LoadTestForComputation(SQLite::Database& db, const CResultsSnapshot& snapshot, CTestRecord& record,
                            const SQLite::Table& row, int idProtocol, bool full)
{
    FillTestRecord(snapshot, record, ReadTestRows(db, row, false), idProtocol, full);
}

std::unique_ptr<CResultTest> ComputeResultForTest(const tResultsModel& model, CTestRecord& record,
                                                  const CResultsSnapshot& snapshot,
                                                  const CTrackColumns* columns)
{
    // This changes the record's own protocol and zones, so two threads must never share a record.
    PrepareTestForResults(snapshot, record);
    // The computation keeps its run state in the definition: each test gets its own copy.
    CResultProperties definition = model.m_Definition;
    const tResultContext context =
        MakeResultContext(snapshot, record, snapshot.m_HeatmapStamp, snapshot.m_HeatmapBlur);
    tComputedResult computed;
    if (!ComputeResult(record, definition, context, computed, columns))
        return nullptr;
    std::unique_ptr<CResultTest> row;
    const int type = definition.m_Type;
    // Types 26 to 28 give an image instead of values, and only 26 carries the extra number with
    // it.
    if (type >= 26 && type <= 28)
        row = std::make_unique<CResultTest>(type == 26 ? computed.m_ImageExtra : 0, computed.m_Image);
    else
    {
        // As the cache will give it back, so that a cell reads the same before and after.
        std::vector<double> values(computed.m_Values.begin(),
                                   computed.m_Values.begin() +
                                       std::min<std::ptrdiff_t>(computed.m_Count, computed.m_Values.size()));
        for (double& value : values)
            value = static_cast<float>(value);
        row = std::make_unique<CResultTest>(std::move(values));
        row->m_Text = computed.m_Text;
    }
    row->m_Id = record.m_Id;
    row->m_Caption = snapshot.GetTestTitle(record.m_Id);
    // A test the snapshot has no title for falls back on the one stored in its row.
    if (row->m_Caption.empty())
        row->m_Caption = record.m_Title;
    return row;
}

bool ComputeReportData(SQLite::Database& db, tResultsModel& model, int idProtocol,
                       const std::vector<int>* filterIds, const CResultsSnapshot& snapshot,
                       const tWorkerProgress& progress, int threads)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    // A null list means no filter, whereas an empty one means that no test passes, so the run ends
    // like one that wrote nothing.
    if (filterIds && filterIds->empty())
        return ReportExperimentReadError(write);

    const CResultProperties& definition = model.m_Definition;
    wxString sql = kTestColumns;
    sql += TakesTestsWithVideo(definition) ? "Source>=0" : "DateAnalyse<>0";
    sql += " and Status=0 and IdProtocol=?";
    if (filterIds)
        sql += " and Id in " + SQLite::IdList(*filterIds);
    sql += " order by Id asc";
    SQLite::TablePtr tests = db.Query(sql, {idProtocol});
    const int total = tests ? tests->GetRowCount() : 0;
    const CProtocol* protocol = snapshot.FindProtocol(idProtocol);
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    if (threads < 1)
        threads = static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));

    // Tests flow through a window: this thread reads their rows ahead, the others decode and
    // compute each as soon as it is read, and this thread stores and appends them in id order, as
    // one thread alone would. No thread waits for a whole batch: a slow test holds back only the
    // storing of those after it.
    struct tItem
    {
        int m_Id = -1;
        wxString m_Title;
        // Null until the value is parsed or computed, and still null afterwards if the computation
        // gave nothing.
        std::unique_ptr<CResultTest> m_Row;
        // Set before the item is queued and read by the connection's thread only, so it needs no
        // lock.
        bool m_bComputed = false;
        // Guarded by the lock while m_bComputed.
        bool m_bDone = false;
        tTestRows m_Rows;
    };
    // Bounds how many tests' blobs are in memory at once: 8 threads read at most 32 tests ahead.
    const size_t window = static_cast<size_t>(threads) * 4;
    // Owns the items in id order. They are held by pointer so that their addresses stay valid for
    // toCompute and the helpers while the queue moves.
    std::deque<std::unique_ptr<tItem>> inFlight;
    std::deque<tItem*> toCompute;
    std::mutex lock;
    // Helpers wait on the first and only the connection's thread on the second, so one
    // notification is enough for either.
    std::condition_variable workArrived, workDone;
    bool quit = false;
    // Each thread's own test and the columns of its track, kept from test to test.
    struct tWorkspace
    {
        CTestRecord m_Record;
        CTrackColumns m_Columns;
    };
    // Runs without the lock: until m_bDone is set, the item belongs to the thread that took it
    // from the queue.
    const auto compute = [&](tItem& item, tWorkspace& work)
    {
        FillTestRecord(snapshot, work.m_Record, item.m_Rows, idProtocol, true);
        // Frees the blobs at once, as a finished item may wait long behind a slower one.
        item.m_Rows = tTestRows();
        // Part of the decoding: the computation then reads a third of the track's bytes.
        work.m_Columns.Build(work.m_Record.m_Track);
        item.m_Row = ComputeResultForTest(model, work.m_Record, snapshot, &work.m_Columns);
    };
    const auto help = [&]
    {
        tWorkspace work;
        std::unique_lock guard(lock);
        for (;;)
        {
            workArrived.wait(guard, [&] { return quit || !toCompute.empty(); });
            // The wait ends with an empty queue only when quit is set, so this is the helper's way
            // out.
            if (toCompute.empty())
                return;
            tItem* item = toCompute.front();
            toCompute.pop_front();
            guard.unlock();
            compute(*item, work);
            guard.lock();
            // Set under the lock, which also makes the row computed before it visible to the
            // thread that stores it.
            item->m_bDone = true;
            workDone.notify_one();
        }
    };
    // Holds one helper fewer than threads, as the connection's thread computes too: with 4 threads
    // the first uncached test starts 3 helpers and later ones start none.
    std::vector<std::thread> pool;
    const auto stopHelpers = [&]
    {
        {
            std::lock_guard guard(lock);
            quit = true;
            // Tests nobody has taken are abandoned, while a helper in the middle of one finishes
            // it before it is joined.
            toCompute.clear();
        }
        workArrived.notify_all();
        for (std::thread& thread : pool)
            thread.join();
    };
    tWorkspace work;
    bool wrote = false;
    int done = 0;
    // Tells whether the cursor stands on a test not yet read. It outlives each filling of the
    // window, so reading resumes where it stopped.
    bool row = tests.MoveFirst();
    for (;;)
    {
        // The connection is this thread's alone: the others only decode and compute.
        for (; row && inFlight.size() < window; row = tests->MoveNext())
        {
            auto item = std::make_unique<tItem>();
            item->m_Id = tests->GetId();
            item->m_Title = tests->GetString("Title");
            std::vector<std::uint8_t> blob;
            db.ReadBlob("select Data from ReportsData where IdReport=? and IdTest=?", blob,
                        {definition.m_Id, item->m_Id});
            if (IsCachedResultValue(blob, definition.m_Type))
                item->m_Row = ParseResultValue(item->m_Id, std::span<const std::uint8_t>(blob).subspan(4));
            // A cached blob that fails the check or does not parse counts as absent: the value is
            // computed again and replaces it.
            if (!item->m_Row)
            {
                item->m_bComputed = true;
                item->m_Rows = ReadTestRows(db, *tests, true);
                // A report read back from the cache whole starts no helpers.
                for (int t = static_cast<int>(pool.size()) + 1; t < threads; ++t)
                    pool.emplace_back(help);
                {
                    std::lock_guard guard(lock);
                    toCompute.push_back(item.get());
                }
                workArrived.notify_one();
            }
            inFlight.push_back(std::move(item));
        }
        // Nothing is in flight after a refill only when every row has been read and handled.
        if (inFlight.empty())
            break;
        tItem& item = *inFlight.front();
        if (item.m_bComputed)
        {
            std::unique_lock guard(lock);
            // Rather than wait, this thread computes the test it waits for when nobody has taken
            // it; others only without helpers, as its reading keeps the helpers fed.
            while (!item.m_bDone && !toCompute.empty() && (pool.empty() || toCompute.front() == &item))
            {
                tItem* next = toCompute.front();
                toCompute.pop_front();
                guard.unlock();
                compute(*next, work);
                guard.lock();
                next->m_bDone = true;
            }
            // Returns at once if the test is already done; otherwise a helper has it and will
            // notify.
            workDone.wait(guard, [&] { return item.m_bDone; });
        }
        // A test without a row is neither cached nor shown, but still counts in the progress.
        if (item.m_Row)
        {
            if (item.m_bComputed)
            {
                // Must come before the row is moved into the model below.
                StoreRow(db, definition.m_Id, item.m_Id,
                         SerializeResultValue(*item.m_Row, definition.m_Type));
                wrote = true;
            }
            else
            {
                // The cache holds no caption, so a row read from it gets one here; a computed row
                // already has its own.
                item.m_Row->m_Caption = snapshot.GetTestTitle(item.m_Id);
                if (item.m_Row->m_Caption.empty())
                    item.m_Row->m_Caption = item.m_Title;
            }
            BuildResultColumnList(model, protocol, std::move(item.m_Row));
        }
        inFlight.pop_front();
        // Cached and computed tests count alike: the 50th of 200 reports 25 percent.
        progress.Report(++done, total);
        // Checked after a test is stored, so a cancelled run keeps whole results and drops only
        // the tests still in the window.
        if (progress.IsCancelled())
            break;
    }
    // Needed after a cancellation as well: helpers may still hold items of inFlight, and
    // destroying a thread that was not joined ends the program.
    stopHelpers();
    // Cached values are what looking at the results leaves behind: they do not make the
    // experiment one to save.
    return wrote ? CommitExperimentWrite(write, false) : ReportExperimentReadError(write);
}
