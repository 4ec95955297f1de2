/*
 * Moves video records, their frame-time blobs and the saved zone positions between memory and the
 * experiment database. Inserts write the row first with ListePoints NULL and fill the blob in a
 * second statement, because the blob is addressed by row id. SaveVideo also reconciles the Source
 * column of Tests with the record's links, and touches the in-memory experiment's links and
 * analyses only once the commit has succeeded. The functions ending in Rows, and those changing
 * MovableZones, open no transaction themselves and rely on the caller's.
 */
#include "experiment/VideoRows.h"

#include "db/FrameTimeTable.h"
#include "db/RowColumns.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/InfosTest.h"
#include "experiment/RecordRows.h"
#include "experiment/TableColumns.h"
#include "experiment/VideoFile.h"
#include "protocol/Filter.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>

namespace
{

// The statement must select the row id. A failed query and one without rows both give an empty
// list, so callers tell them apart by the database's last error.
std::vector<int> SelectIds(SQLite::Database& db, const wxString& sql, SQLite::Params params)
{
    std::vector<int> ids;
    SQLite::TablePtr t = db.Query(sql, params);
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        ids.push_back(t->GetId());
    return ids;
}

// A saved position's columns of MovableZones; the zone and its protocol key the rows.
const std::array<SQLite::Column<tMemoPosObjMovable>, 6> kMovableZoneColumns{{
    SQLite::TextColumn<&tMemoPosObjMovable::m_Name>("Name"),
    SQLite::IntColumn<&tMemoPosObjMovable::m_X>("X"),
    SQLite::IntColumn<&tMemoPosObjMovable::m_Y>("Y"),
    SQLite::IntColumn<&tMemoPosObjMovable::m_AdjustedX>("Adjusted_X"),
    SQLite::IntColumn<&tMemoPosObjMovable::m_AdjustedY>("Adjusted_Y"),
    SQLite::IntColumn<&tMemoPosObjMovable::m_AdjustedAngle>("Adjusted_Angle"),
}};

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Shared by SaveVideo and InsertVideoRows, which is why the File text is a parameter: the first
// passes a path made relative to the experiment, the second the stored text unchanged. ListePoints
// starts as NULL and the caller fills it with the returned id. Gives -1 when the statement fails.
int InsertRow(SQLite::Database& db, const CVideoFile& video, const wxString& file)
{
    const auto columns = VideoColumns();
    // The order of the values must follow the statement: the shared columns, then File, then
    // Infos. ListePoints has a literal NULL and takes no value.
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, video);
    values.emplace_back(file);
    values.emplace_back(video.FormatInfos());
    db.Execute("insert into Videos (" + SQLite::ColumnNames(columns) +
                   ", File, ListePoints, Infos) Values (" + SQLite::ColumnMarks(columns.size()) +
                   ",?,NULL,?)",
               values);
    return db.GetLastError() == SQLITE_OK ? static_cast<int>(db.GetLastInsertRowId()) : -1;
}

} // namespace

std::vector<std::uint8_t> BuildFrameTimesBlob(const CVideoFile& video, const CFrameTimeTable* times)
{
    // A given table wins even if the record counts 0 frames. Without one, a record of 1500 frames
    // gets the short form, which holds just that count and the duration.
    if (times != nullptr)
        return times->EncodeBlob();
    if (video.m_NbFrames == 0)
        return {};
    return CFrameTimeTable::EncodeShortBlob(static_cast<std::uint32_t>(video.m_NbFrames),
                                            static_cast<std::uint32_t>(video.m_Duration));
}

// The work runs in a fixed order: store the row, sort the tests into those to reset and those to
// link, reset, link, write the blob of a new row, delete behaviour results, ask beforeCommit,
// commit, then update the model. A test moving from another video is in both lists, so linking
// must follow resetting in the database and again in the model.
bool SaveVideo(SQLite::Database& db, CExperiment& experiment, CVideoFile& video, const CFrameTimeTable* times,
               const std::function<bool(int id)>& beforeCommit)
{
    if (!db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    if (!write)
        return CommitExperimentWrite(write);
    experiment.SetResultsOutOfDate();

    const wxString file = experiment.GetRelativePath(video.FormatFileColumn());
    int id = video.m_Id;
    // The row decides between update and insert, not the value of the id. A record whose id has no
    // row is inserted and gets a new id after the commit.
    const bool exists = db.Query("select Id from Videos where Id=?", {video.m_Id}).MoveFirst();
    if (exists)
    {
        // An update leaves ListePoints and Infos as they are stored; both are written only with a
        // new row.
        std::vector<SQLite::Param> values = SQLite::ColumnValues(VideoColumns(), video);
        values.emplace_back(file);
        values.emplace_back(video.m_Id);
        db.Execute("update Videos set " + SQLite::ColumnSets(VideoColumns()) + ", File=? where Id=?", values);
    }
    else
        id = InsertRow(db, video, file);

    // From here on linked shrinks to the tests whose Source must be written, and reset collects
    // those whose analysis goes. Say the record links 4, 7 and 9, while the file gives this video
    // to 4 and 5, another video to 7 and none to 9. Then reset becomes 7 and 5, and linked becomes
    // 7 and 9; test 4 is left untouched.
    std::vector<int> linked = ParseIdList(video.GetTestIdList(-1, -2));
    std::vector<int> reset;
    bool resetDone = false;
    // A failed insert leaves id at -1, which is also the Source of a test without a video. Going
    // on would select all such tests as held by this video.
    if (db.GetLastError() == SQLITE_OK)
    {
        // Linked tests the file holds with another video move to this one.
        if (!linked.empty())
            reset = SelectIds(
                db, "Select Id From Tests where Source<>? and Source<>-1 and Id In " + SQLite::IdList(linked),
                {id});
        // Tests the file holds with this video that the record no longer links are released; those
        // it still links need nothing.
        for (const int held : SelectIds(db, "Select Id From Tests where Source=?", {id}))
        {
            if (!Contains(linked, held))
                reset.push_back(held);
            else
                std::erase(linked, held);
        }
        if (!reset.empty())
        {
            const wxString in = SQLite::IdList(reset);
            // Source goes to -1 for the whole list, including tests about to be linked here; the
            // next update of Source gives those their new video.
            db.Execute("update Tests set Source=-1, DateAnalyse=0, InfosAnalyse='', Duration=0, Distance=0, "
                       "AverageSpeed=0, MaxSpeed=0, MaxRawSpeed=0, AverageAccel=0, MaxAccel=0, Inactive=0 "
                       "where Id in " +
                       in);
            // The change count belongs to the latest statement, so it is read after each update,
            // before the next one replaces it.
            resetDone = db.GetChanges() > 0;
            db.Execute("update TestsPoints set PointsAnalyse=NULL, Behaviors=NULL where Id in " + in);
            resetDone = resetDone || db.GetChanges() > 0;
        }
        if (!linked.empty())
            db.Execute("update Tests set Source=? where Id in " + SQLite::IdList(linked), {id});
        if (!exists)
        {
            // The blob is built for new rows only, so times has no effect when an existing video
            // is saved.
            const std::vector<std::uint8_t> blob = BuildFrameTimesBlob(video, times);
            if (!blob.empty())
                db.WriteBlob("update Videos set ListePoints=? where Id=?", blob, {id});
        }
    }
    if (!reset.empty() && db.IsOpen())
    {
        // Behaviour results were computed from the tracks that are gone.
        const wxString in = SQLite::IdList(reset);
        // The result ids come from each protocol in turn, and a protocol whose list is empty is
        // skipped. Other report data of the same tests stays.
        for (const auto& protocol : experiment.Protocols())
        {
            const wxString results = protocol->GetResultIdListSql();
            if (!results.empty())
                db.Execute("delete from ReportsData where IdTest IN " + in + " AND IdReport IN " + results);
        }
        experiment.SetResultsOutOfDate();
    }
    // The callback runs inside the open transaction, so it can still add its own statements under
    // the same commit. It receives id because video.m_Id of a new video is not set yet.
    if (beforeCommit && db.GetLastError() == SQLITE_OK && !beforeCommit(id))
    {
        write.Rollback();
        return false;
    }
    if (!CommitExperimentWrite(write))
        return false;

    // The record and the tests change only below this point, so the returns above leave the
    // caller's id and the test links as they were.
    video.m_Id = id;
    if (resetDone)
    {
        experiment.SetResultsOutOfDate();
        for (const int idTest : reset)
        {
            experiment.ClearTestAnalysis(idTest);
            // The current test is held as an object of its own beside the experiment's tests, so
            // its analysis and behaviours have to be cleared separately.
            if (idTest == experiment.m_CurrentTest.m_Id)
            {
                experiment.ResetCurrentTestAnalysis(false);
                ClearRecBehaviors(experiment.m_CurrentTest.m_RecBehaviors);
            }
            experiment.SetTestSource(idTest, -1);
        }
    }
    // Runs after the loop that sets sources to -1; the other way round, a test moved here from
    // another video would end without one.
    for (const int idTest : linked)
        experiment.SetTestSource(idTest, video.m_Id);
    return true;
}

// A column that cannot be read ends the loop with that last position only partly filled, so the
// result must be checked before positions is used.
bool LoadMovableZones(SQLite::Database& db, int idProtocol, int idZone,
                      std::vector<tMemoPosObjMovable>& positions)
{
    positions.clear();
    if (!db.IsOpen())
        return false;
    SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
    const std::span<const SQLite::Column<tMemoPosObjMovable>> columns = kMovableZoneColumns;
    SQLite::TablePtr t = db.Query("Select Id, " + SQLite::ColumnNames(columns) +
                                      " From MovableZones WHERE IdProtocol=? AND IdZone=? order by Name ASC",
                                  {idProtocol, idZone});
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        tMemoPosObjMovable& position = positions.emplace_back();
        position.m_Id = t->GetId();
        if (!SQLite::ReadColumns(*t, columns, position, db))
            break;
    }
    return ReportExperimentReadError(read);
}

int InsertMovableZone(SQLite::Database& db, int idProtocol, int idZone, const tMemoPosObjMovable& position)
{
    const std::span<const SQLite::Column<tMemoPosObjMovable>> columns = kMovableZoneColumns;
    // The name is the user's: it travels as a value, never inside the statement.
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, position);
    // The two keys are appended in the order the statement names them, after the shared columns.
    values.emplace_back(idProtocol);
    values.emplace_back(idZone);
    return db.Execute("insert into MovableZones (" + SQLite::ColumnNames(columns) +
                          ", IdProtocol, IdZone) Values (" + SQLite::ColumnMarks(columns.size()) + ",?,?)",
                      values);
}

int DeleteMovableZone(SQLite::Database& db, int idPosition)
{
    return db.Execute("delete from MovableZones where Id=?", {idPosition});
}

// video.m_Id is the input and must be set before the call. A missing row returns false with blob
// empty, before any other field of the record is touched.
bool LoadVideo(SQLite::Database& db, CVideoFile& video, std::vector<std::uint8_t>& blob)
{
    blob.clear();
    if (!db.IsOpen())
        return false;
    const auto columns = VideoColumns();
    const auto file = VideoFileColumns();
    SQLite::TablePtr t = db.Query("select Id, " + SQLite::ColumnNames(columns) + ", " +
                                      SQLite::ColumnNames(file) + " from Videos Where Id=?",
                                  {video.m_Id});
    if (!t.MoveFirst())
        return false;
    video.m_Id = t->GetId();
    if (!SQLite::ReadColumns(*t, columns, video, db) || !SQLite::ReadColumns(*t, file, video, db))
        return false;
    db.ReadBlob("select ListePoints from Videos where Id=?", blob, {video.m_Id});
    return db.GetLastError() == SQLITE_OK;
}

// Uses m_File as the File text without making it relative again, since LoadVideo left it in stored
// form. When the blob fails after the row was inserted, the result is -1 and the caller's rollback
// has to remove the row.
int InsertVideoRows(SQLite::Database& db, const CVideoFile& video, const std::vector<std::uint8_t>& blob)
{
    const int id = InsertRow(db, video, video.m_File);
    if (db.GetLastError() == SQLITE_OK && !blob.empty())
        db.WriteBlob("update Videos set ListePoints=? where Id=?", blob, {id});
    return db.GetLastError() == SQLITE_OK ? id : -1;
}

bool InsertVideo(SQLite::Database& db, CVideoFile& video, const std::vector<std::uint8_t>& blob)
{
    if (!db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    if (!write)
        return CommitExperimentWrite(write);
    const int id = InsertVideoRows(db, video, blob);
    if (!CommitExperimentWrite(write))
        return false;
    // The id is replaced only after the commit, so a failed copy still names the row it was read
    // from.
    video.m_Id = id;
    return true;
}

bool LoadVideoFrameTimes(SQLite::Database& db, int idVideo, CFrameTimeTable& times)
{
    times.Free();
    if (!db.IsOpen())
        return false;
    std::vector<std::uint8_t> blob;
    if (db.ReadBlob("select ListePoints from Videos where Id=?", blob, {idVideo}) != SQLITE_OK)
        return false;
    // A blob that does not decode to a table is no read error: the table is emptied and the result
    // stays true. Callers must test the table itself to know whether there are frame times.
    if (!DecodeFrameTimesBlob(blob, times))
        times.Free();
    return true;
}

bool InsertVideoRow(SQLite::Database& db, CExperiment& experiment, CVideoFile& video,
                    const CFrameTimeTable* times, bool debugPictMenu)
{
    if (!debugPictMenu || !db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    if (!write)
        return CommitExperimentWrite(write);
    // Names Id explicitly, unlike the shared insert, so the row takes the chosen id instead of one
    // assigned by SQLite. Values follow the column list by position, with ListePoints as a literal
    // NULL.
    db.Execute(
        "insert into Videos (Id,Name,Notes,File,IdProtocol,Status,DateAcq,NbFrames,Duration,Width,Height,"
        "ListePoints,Infos)Values (?,?,?,?,?,?,?,?,?,?,?,NULL,?)",
        {video.m_Id, video.m_Name, video.m_Notes, experiment.GetRelativePath(video.FormatFileColumn()),
         video.m_IdProtocol, int(video.m_Status), static_cast<long long>(video.m_DateAcq), video.m_NbFrames,
         video.m_Duration, video.m_Width, video.m_Height, video.FormatInfos()});
    if (db.GetLastError() == SQLITE_OK)
    {
        const std::vector<std::uint8_t> blob = BuildFrameTimesBlob(video, times);
        if (!blob.empty())
            db.WriteBlob("update Videos set ListePoints=? where Id=?", blob, {video.m_Id});
    }
    return CommitExperimentWrite(write);
}

bool LoadTestsBySource(SQLite::Database& db, int idVideo, CInfosTest& test, bool debugPictMenu)
{
    if (!debugPictMenu || !db.IsOpen())
        return false;
    SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
    if (!read)
        return false;
    const auto use = TestSourceUseColumns();
    // The statement sets no order, so with several tests on one video the one read is whichever
    // SQLite returns first.
    SQLite::TablePtr t = db.Query(SelectTestsWith(SQLite::ColumnNames(use)) + "where Source=?", {idVideo});
    const bool found = t.MoveFirst();
    if (found)
    {
        test.m_Id = t->GetId();
        ReadSelectedTest(*t, test, db);
        SQLite::ReadColumns(*t, use, test, db);
    }
    // The read is closed and its errors reported even when no test was found; the result then
    // needs both a row and a clean read.
    const bool ok = ReportExperimentReadError(read);
    return found && ok;
}
