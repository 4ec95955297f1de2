/*
 * Reads and writes the rows of tests, animals, fields and reference images through column lists
 * that map members to columns. Values are bound by position, so each statement must name its
 * columns in the order in which its values are appended, with the row id last in updates. The
 * larger saves open their own transaction and finish with CommitExperimentWrite, while
 * SaveTestPoints, WriteAnimalRow and the short updates at the end open none. Ids of new rows reach
 * the caller's objects only after the commit, and changes that affect results also delete the
 * test's ReportsData rows.
 */
#include "experiment/TestRows.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "detect/InfosAnalyse.h"
#include "detect/TrackBlob.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TableColumns.h"
#include "experiment/TestRecord.h"

#include <sqlite3.h>

#include <array>
#include <chrono>

namespace
{

// The sql must hold a single parameter mark, which takes the id.
bool RowExists(SQLite::Database& db, const char* sql, int id)
{
    SQLite::TablePtr t = db.Query(sql, {id});
    return t.MoveFirst();
}

// "(?,?,?)" for the ids, bound one by one.
wxString Placeholders(std::size_t count)
{
    // No ids give "()", which SQLite accepts after IN as a list that matches no row.
    wxString text = "(";
    for (std::size_t i = 0; i < count; ++i)
        text << (i ? ",?" : "?");
    return text << ")";
}

std::vector<SQLite::Param> IdParams(const std::vector<int>& ids)
{
    std::vector<SQLite::Param> params;
    params.reserve(ids.size());
    for (const int id : ids)
        params.emplace_back(id);
    return params;
}

// A library image's name; its id keys the row, its uses are counted from the tests.
const std::array<SQLite::Column<tTypeImgRef>, 1> kImageNameColumns{{
    SQLite::TextColumn<&tTypeImgRef::m_Name>("Name"),
}};

// Milliseconds of the steady clock, which never runs backwards but is no time of day: the value
// can't be turned into a date.
std::int64_t TickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Updates when the id has a row and inserts otherwise, so a test carrying an id whose row is gone
// gets a new row and a new id. Summary and record columns are written by one statement, with their
// values joined in that same order.
bool SaveTest(SQLite::Database& db, CInfosTestContext& experiment, CTestRecord& test, bool deleteReports,
              CTestSummaryMap* summaries)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    const bool exists = test.m_Id != -1 && RowExists(db, "select Id from Tests where Id=?", test.m_Id);
    const auto summary = TestColumns();
    const auto record = TestRecordColumns();
    const tTestRow row{test, experiment};
    std::vector<SQLite::Param> values = SQLite::ColumnValues(summary, static_cast<const CInfosTest&>(test));
    for (SQLite::Param& value : SQLite::ColumnValues(record, row))
        values.push_back(std::move(value));
    int id = test.m_Id;
    if (exists)
    {
        // The id belongs to the closing "where Id=?", so it has to be appended after all the
        // column values. This update also sets Deleted to 0, so saving a row marked as deleted
        // brings it back.
        values.emplace_back(id);
        db.Execute("update Tests set " + SQLite::ColumnSets(summary) + ", " + SQLite::ColumnSets(record) +
                       ", Deleted=0 where Id=?",
                   values);
    }
    else
    {
        db.Execute("Insert into Tests (" + SQLite::ColumnNames(summary) + ", " + SQLite::ColumnNames(record) +
                       ") values (" + SQLite::ColumnMarks(values.size()) + ")",
                   values);
        // The new row id must be read before the ReportsData delete, because another statement
        // could follow and the delete below already uses this id. After a failed insert, id keeps
        // the test's old value.
        if (db.GetLastError() == SQLITE_OK)
            id = static_cast<int>(db.GetLastInsertRowId());
    }
    if (deleteReports)
    {
        db.Execute("delete from ReportsData where IdTest=?", {id});
        experiment.SetResultsOutOfDate();
    }
    if (!CommitExperimentWrite(write))
        return false;
    // The id of a rolled-back row would be taken again by the next insert.
    test.m_Id = id;
    if (summaries)
    {
        // An existing summary is assigned in place, not replaced, so pointers to that object stay
        // valid. Only the CInfosTest part of the test is copied; the track and the rest of the
        // record stay out of the map.
        std::unique_ptr<CInfosTest>& summary = (*summaries)[id];
        if (summary)
            *summary = test;
        else
            summary = std::make_unique<CInfosTest>(static_cast<const CInfosTest&>(test));
    }
    return true;
}

// Writes the points row first and the blob afterwards, because the blob goes in through an update
// that needs an existing row. Nothing is returned: the caller learns of a failure when it ends its
// transaction, as SaveParamsDetection does.
void SaveTestPoints(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord& test)
{
    experiment.SetResultsOutOfDate();
    const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol);
    const int heads = protocol && protocol->m_HeadDetection ? 1 : 0;
    const std::vector<std::uint8_t> blob = EncodePointsBlob(test.m_Track, heads != 0);
    // The row is shared with SaveTestBehaviors, so it is updated and not replaced: replacing it
    // would lose the Behaviors column.
    if (RowExists(db, "select Id from TestsPoints where Id=?", test.m_Id))
        db.Execute("update TestsPoints set HeadDetection=? where Id=?", {heads, test.m_Id});
    else
        db.Execute("insert into TestsPoints (Id, HeadDetection, PointsAnalyse) values (?, ?, NULL)",
                   {test.m_Id, heads});
    if (!blob.empty())
        db.WriteBlob("update TestsPoints set PointsAnalyse=? where Id=?", blob, {test.m_Id});
    else
        db.Execute("update TestsPoints set PointsAnalyse=NULL where Id=?", {test.m_Id});
    {
        const auto analysis = TestAnalysisColumns();
        // DateAnalyse and Scale come first, then the analysis columns, then the id, matching the
        // marks in the statement below.
        std::vector<SQLite::Param> values{test.m_DateAnalyse, test.m_Track.GetScale()};
        for (SQLite::Param& value : SQLite::ColumnValues(analysis, static_cast<const CInfosTest&>(test)))
            values.push_back(std::move(value));
        values.emplace_back(test.m_Id);
        db.Execute("update Tests set DateAnalyse=?, Scale=?, " + SQLite::ColumnSets(analysis) + " where Id=?",
                   values);
    }
    if (db.IsOpen())
    {
        db.Execute("delete from ReportsData where IdTest=?", {test.m_Id});
        experiment.SetResultsOutOfDate();
    }
}

bool UpgradeAnalysisReader(SQLite::Database& db, int idTest, bool analysed, tInfosAnalyse& infos,
                           tInfosAnalyse* summary, const tVideoRunSummary& run)
{
    // Each condition must hold before anything changes: the test is analysed, both readers are
    // FFmpeg, the run does not use its own time base and the record still has version 0. A record
    // with another version is left as it is.
    if (!analysed || run.m_nReaderApi != kReaderFfmpeg || run.m_nTimeBase == kTimeBaseOwn ||
        infos.m_nReaderApi != kReaderFfmpeg || infos.m_nVersion != 0)
        return false;
    NoteVideoReader(infos, run);
    // When summary points to infos itself, the reader has been noted already and is not noted
    // twice.
    if (summary != nullptr && summary != &infos)
        NoteVideoReader(*summary, run);
    // The records in memory are updated before this point, so the text written to the row already
    // contains the run's reader. The chain stops at the first failure, and the commit is reached
    // only if the update returned 0, SQLite's code for success.
    SQLite::Transaction write(db);
    return write &&
           db.Execute("update Tests set InfosAnalyse=? where Id=?", {FormatInfosAnalyse(infos), idTest}) ==
               0 &&
           CommitExperimentWrite(write);
}

// Stores the behaviours and drops just the cached results that the test's protocol lists, unlike
// SaveTestPoints, which drops all of the test's results.
bool SaveTestBehaviors(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord& test)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    experiment.SetResultsOutOfDate();
    const std::vector<std::uint8_t> blob = SaveBehaviorsBlob(test.m_RecBehaviors);
    // The row may not exist yet when behaviours are recorded before any points are saved. Without
    // it, the updates below would match nothing and report no error.
    if (!RowExists(db, "select Id from TestsPoints where Id=?", test.m_Id))
        db.Execute("insert into TestsPoints (Id, Behaviors) values (?, NULL)", {test.m_Id});
    if (!blob.empty())
        db.WriteBlob("update TestsPoints set Behaviors=? where Id=?", blob, {test.m_Id});
    else
        db.Execute("update TestsPoints set Behaviors=NULL where Id=?", {test.m_Id});
    if (const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol))
    {
        // Made of the protocol's result ids in memory, never of a stored text.
        const wxString results = protocol->GetResultIdListSql();
        // With no result ids there is no list to put after IN, and the statement would not parse.
        if (!results.empty())
        {
            db.Execute("delete from ReportsData where IdTest=? AND IdReport IN " + results, {test.m_Id});
            experiment.SetResultsOutOfDate();
        }
    }
    return CommitExperimentWrite(write);
}

bool TestHasBehaviors(SQLite::Database& db, int idTest)
{
    SQLite::Transaction read(db);
    if (!read)
        return false;
    // LENGTH of NULL is NULL, so a row that holds points but no behaviours does not count.
    const bool has =
        RowExists(db, "select Id from TestsPoints where Id=? AND LENGTH(Behaviors) IS NOT NULL", idTest);
    // The error check stands first so that it runs even when no row was found. A failed read gives
    // false.
    return ReportExperimentReadError(read) && has;
}

// Stamp, image, parameters and points share one transaction, and the order matters: the stamp and
// the image id must be in params before its columns are written to the row.
bool SaveParamsDetection(SQLite::Database& db, CInfosTestContext& experiment, CParamsDetection& params,
                         const CTestRecord& test, bool storeImage, const wxString& imageName,
                         bool storePoints)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    // Parameters saved together with the points take the stamp of that analysis, so the two carry
    // the same value. Saved alone, they get a fresh one from the clock.
    params.m_nStamp = storePoints ? test.m_InfosAnalyse.m_nStamp : TickCount();
    if (storeImage && db.GetLastError() == SQLITE_OK)
    {
        // SaveImgRef works on a copy of the id, so params keeps its old image id if the store
        // fails.
        int id = params.m_nIdImgRef;
        if (!SaveImgRef(db, id, params.m_imgRef, imageName, false))
        {
            // Parameters naming an image that was not stored would load without it.
            return false;
        }
        params.m_nIdImgRef = id;
    }
    db.Execute("update Tests set " + SQLite::ColumnSets(TestParamsColumns()) + " where Id=?",
               SQLite::ColumnValues(TestParamsColumns(), params, {test.m_Id}));
    // Points are skipped once a statement has failed; the commit call below then ends the
    // transaction.
    if (storePoints && db.GetLastError() == SQLITE_OK)
        SaveTestPoints(db, experiment, test);
    return CommitExperimentWrite(write);
}

bool LoadParamsDetection(SQLite::Database& db, CParamsDetection& params, int idAnimal, int idTest)
{
    SQLite::Transaction read(db);
    if (!read)
        return false;
    const wxString select = "Select " + SQLite::ColumnNames(TestParamsColumns()) + " from Tests where ";
    // Tests with equal dates are decided by the higher id. SQLite puts NULL last in descending
    // order, so a test without an analysis date is chosen only if the animal has no dated one.
    SQLite::TablePtr t =
        idTest == -1 ? db.Query(select + "IdAnimal=? order by DateAnalyse desc, Id desc limit 1", {idAnimal})
                     : db.Query(select + "Id=?", {idTest});
    // Without a matching row params keeps the values it came with, and the function still returns
    // true unless the read failed.
    if (t.MoveFirst())
        SQLite::ReadColumns(*t, TestParamsColumns(), params, db);
    // The column holds JPEG images: they are decoded, never taken as raw pixels.
    if (params.m_nIdImgRef >= 0)
        ReadImgRefImage(db, params.m_nIdImgRef, params.m_imgRef);
    return ReportExperimentReadError(read);
}

// The count takes in every row of the animal, whatever its Status or Deleted value. When the read
// transaction can't be opened the result is 0, not -1.
int CountAnimalTests(SQLite::Database& db, int idAnimal)
{
    if (!db.IsOpen())
        return -1;
    SQLite::Transaction read(db);
    if (!read)
        return 0;
    SQLite::TablePtr t = db.Query("Select COUNT(*) from Tests where IdAnimal=?", {idAnimal});
    const int count = t.MoveFirst() ? t->GetFirstInt() : 0;
    ReportExperimentReadError(read);
    return count;
}

// Works in two passes: the images are appended first, then each test's parameters are read and
// matched against them.
void LoadImgRefList(SQLite::Database& db, std::vector<tTypeImgRef>& images, bool colourOnly)
{
    SQLite::Transaction read(db);
    if (!read)
        return;
    SQLite::TablePtr t = colourOnly ? db.Query("select Id, Name from ImgRef where Gray=0 order by Name asc")
                                    : db.Query("select Id, Name from ImgRef order by Name asc");
    const std::span<const SQLite::Column<tTypeImgRef>> columns = kImageNameColumns;
    // The vector may already hold entries from the caller. Only those from first to end are
    // matched, so earlier ones keep their counts and id lists.
    const size_t first = images.size();
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        SQLite::ReadColumns(*t, columns, images.emplace_back(tTypeImgRef{t->GetId(), {}, 0, {}}), db);
    const size_t end = images.size();

    SQLite::TablePtr tests =
        db.Query("select Id, " + SQLite::ColumnNames(TestParamsColumns()) + " from Tests order by Id asc");
    for (bool row = tests.MoveFirst(); row; row = tests->MoveNext())
    {
        // A new object for each row keeps values of the previous test from carrying over.
        CParamsDetection params;
        SQLite::ReadColumns(*tests, TestParamsColumns(), params, db);
        if (!params.UsesImageReference())
            continue;
        // A test whose image is not among those appended, for instance a grey one when colourOnly
        // is set, matches nothing and is not counted.
        for (size_t i = first; i < end; ++i)
        {
            tTypeImgRef& image = images[i];
            if (image.m_Id != params.m_nIdImgRef)
                continue;
            ++image.m_nTests;
            const int idTest = tests->GetId();
            // The first id brings its own leading comma: test 12 gives ",12," and test 15 then
            // makes it ",12,15,". Each id so stands between two commas, and a search for ",12,"
            // does not hit 112.
            image.m_TestIds += wxString::Format(image.m_TestIds.empty() ? ",%d," : "%d,", idTest);
            break;
        }
    }
    ReportExperimentReadError(read);
}

bool SaveAdjustArena(SQLite::Database& db, CInfosTestContext& experiment, const CTestRecord* test)
{
    if (!test)
        return false;
    SQLite::Transaction write(db);
    // A lock held elsewhere is said, not taken for a silent refusal.
    if (!write)
        return CommitExperimentWrite(write);
    // A test without row would count as saved while nothing was written.
    if (!RowExists(db, "select Id from Tests where Id=?", test->m_Id))
        return false;
    db.Execute("update Tests set AdjustArena=?, IdArena=? where Id=?",
               {test->m_StoredAdjust.ToText(), test->m_IdArena, test->m_Id});
    if (db.IsOpen())
    {
        db.Execute("delete from ReportsData where IdTest=?", {test->m_Id});
        experiment.SetResultsOutOfDate();
    }
    return CommitExperimentWrite(write);
}

// The four values after the mapped columns must stay in the order MinSize, MaxSize, Fields,
// Status, as both statements name them. Deleted is written as a literal 0 and has no bound value,
// which is why the insert adds ",0)" after the marks.
bool WriteAnimalRow(SQLite::Database& db, const CAnimal& animal, const wxString& fields,
                    const tAnimalSize& experimentSize, int& id)
{
    const tAnimalSize& size = animal.GetEffectiveSize(experimentSize);
    const int minSize = static_cast<int>(size.m_ScaledMin);
    const int maxSize = static_cast<int>(size.m_ScaledMax);
    const auto columns = AnimalColumns();
    std::vector<SQLite::Param> values =
        SQLite::ColumnValues(columns, animal, {minSize, maxSize, fields, animal.m_Status});
    // id starts as the animal's own and changes only after a successful insert. The animal itself
    // is const here; SaveAnimal copies the id into it.
    id = animal.m_Id;
    if (animal.m_Id >= 0 && RowExists(db, "select Id from Animals where Id=?", animal.m_Id))
    {
        values.emplace_back(animal.m_Id);
        db.Execute("update Animals set " + SQLite::ColumnSets(columns) +
                       ", MinSize=?, MaxSize=?, Fields=?, Status=?, Deleted=0 where Id=?",
                   values);
    }
    else
    {
        db.Execute("Insert into Animals (" + SQLite::ColumnNames(columns) +
                       ", MinSize, MaxSize, Fields, Status, Deleted) values (" +
                       SQLite::ColumnMarks(values.size()) + ",0)",
                   values);
        if (db.GetLastError() == SQLITE_OK)
            id = static_cast<int>(db.GetLastInsertRowId());
    }
    return db.GetLastError() == SQLITE_OK;
}

bool SaveAnimal(SQLite::Database& db, CInfosTestContext& experiment, CAnimal& animal, const wxString& fields,
                const tAnimalSize& experimentSize)
{
    if (!db.IsOpen())
        return false;
    experiment.SetResultsOutOfDate();
    SQLite::Transaction write(db);
    // Ending the unopened transaction through CommitExperimentWrite lets a lock be reported, as in
    // SaveAdjustArena.
    if (!write)
        return CommitExperimentWrite(write);
    int id = animal.m_Id;
    WriteAnimalRow(db, animal, fields, experimentSize, id);
    if (!CommitExperimentWrite(write))
        return false;
    // Set after the commit, so an animal whose save failed is not left with the id of a row that
    // does not exist.
    animal.m_Id = id;
    return true;
}

// The old choices are removed before the query, so a field that is not found ends up without any.
// Choices are read only for the two choice types, and the last check covers that second read too.
bool LoadField(SQLite::Database& db, CField& field)
{
    if (!db.IsOpen())
        return false;
    field.RemoveAllChoices();
    SQLite::TablePtr t = db.Query("SELECT * FROM Fields where Id=?", {field.m_Id});
    if (!t.MoveFirst())
        return false;
    if (!SQLite::ReadColumns(*t, FieldColumns(), field, db))
        return false;
    if (field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice)
        LoadFieldChoices(db, field);
    return db.GetLastError() == SQLITE_OK;
}

long long PeekNewTestId(SQLite::Database& db)
{
    long long probe = -1;
    SQLite::Transaction transaction(db);
    if (transaction && db.Execute("insert into Tests (Title) values ('')") == SQLITE_OK)
        probe = db.GetLastInsertRowId();
    // The probe row must never stay, so the rollback runs on success and failure alike, after the
    // row id has been read.
    transaction.Rollback();
    return probe;
}

int ScheduleTests(SQLite::Database& db, const std::vector<int>& ids, std::int64_t date)
{
    // The date fills the first mark and the ids those inside IN, so it must lead the list.
    std::vector<SQLite::Param> params{SQLite::Param(static_cast<long long>(date))};
    for (const int id : ids)
        params.emplace_back(id);
    return db.Execute("update Tests set ForecastDateAcq=? where Id in " + Placeholders(ids.size()), params);
}

int ExcludeTests(SQLite::Database& db, const std::vector<int>& ids)
{
    const std::vector<SQLite::Param> params = IdParams(ids);
    const wxString in = Placeholders(ids.size());
    const int rc = db.Execute("update Tests set Status=1 where Id in " + in, params);
    const int reports = db.Execute("delete from ReportsData where IdTest in " + in, params);
    // Both statements run in any case. The code of the update wins if it failed; otherwise the
    // result of the delete is returned, so 0 means that both succeeded.
    return rc != SQLITE_OK ? rc : reports;
}

int SaveTestColor(SQLite::Database& db, int idTest, std::uint32_t colour)
{
    // Widening to 64 bits keeps large colours positive: 0xFFFFFFFF is stored as 4294967295, not as
    // -1.
    return db.Execute("update Tests set Color=? where Id=?", {static_cast<long long>(colour), idTest});
}
