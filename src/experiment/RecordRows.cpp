/*
 * Moves single records between the experiment database and their structs: tests with their track,
 * reference pictures, filters, and user fields with their choices. For tests, filters and fields,
 * column lists give both the SQL names and the values read or bound, so the two stay in step.
 * LoadTest opens its own read transaction, LoadImgRef and SaveImgRef open one when asked, and the
 * rest run inside whatever the caller has open. Failures are mostly passed on through the
 * database's last error. An id of -1 means a record without a row yet, and saving replaces it with
 * the new row id.
 */
#include "experiment/RecordRows.h"

#include "animals/Field.h"
#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TableColumns.h"
#include "experiment/TestRecord.h"
#include "platform/UiServices.h"
#include "protocol/Filter.h"

#include "LangIds.h"

#include <opencv2/imgcodecs.hpp>
#include <sqlite3.h>

#include <array>
#include <optional>

namespace
{

// A damaged blob is reported like a failed read, with the reader's reason.
void ShowDamagedBlob(const wxString& reason)
{
    // SQLITE_CORRUPT is supplied by hand because the query itself succeeded; the bytes it returned
    // are what could not be decoded.
    platform::Ui().MessageBox(FormatLang(IDS_MSG_DB_READ_ERROR, SQLITE_CORRUPT, reason),
                              LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

// The protocol a filter belongs to, which its own columns leave out.
const std::array<SQLite::Column<CFilter>, 1> kFilterOwnerColumns{{
    SQLite::IntColumn<&CFilter::m_IdProtocol>("IdProtocol"),
}};

// A picture id of 0 or -1 names no stored row, so such a test is loaded without a query on ImgRef.
bool UsesStoredReference(const CParamsDetection& params)
{
    return params.UsesImageReference() && params.m_nIdImgRef > 0;
}

} // namespace

// The caller sets test.m_Id. The row comes first, because the behaviours need its protocol and the
// track needs its source; then the reference picture, and messages last. False means no such row,
// a failed read or a damaged blob, and the test may then be partly filled.
bool LoadTest(SQLite::Database& db, const CInfosTestContext& experiment, CTestRecord& test, bool withPoints)
{
    // A read takes no write lock: another connection's write in progress (a batch's writer) must
    // neither refuse nor hold up the reading of a test.
    SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
    if (!read)
        return false;
    bool found = false;
    wxString damage;
    // The same list builds the select and reads the row below, so a column added to it is both
    // queried and read.
    const auto record = TestRecordColumns();
    SQLite::TablePtr t = db.Query(SelectTestsWith(SQLite::ColumnNames(record)) + "where Id=?", {test.m_Id});
    if (t.MoveFirst())
    {
        found = true;
        test.m_Id = t->GetId();
        tTestRow row{test, experiment};
        // The arena adjustment is read last, against the protocol and arena read before it.
        ReadSelectedTest(*t, test, db);
        SQLite::ReadColumns(*t, record, row, db);

        // An empty blob is a test without recorded behaviours, not damage. A failed read is left
        // to the report at the end.
        std::vector<std::uint8_t> behaviors;
        db.ReadBlob("select Behaviors from TestsPoints where Id=?", behaviors, {test.m_Id});
        if (db.GetLastError() == SQLITE_OK && !behaviors.empty())
        {
            wxString reason;
            if (!LoadBehaviorsBlob(test.m_RecBehaviors, behaviors.data(), behaviors.size(), test.m_IdProtocol,
                                   &reason))
                damage =
                    reason.empty() ? wxString::Format("damaged behaviours of test %d", test.m_Id) : reason;
        }

        if (withPoints)
        {
            // Emptied before anything can fail, so a record loaded a second time does not keep its
            // earlier points when the blobs are missing.
            test.m_Track.RemoveAll();
            test.m_Track.SetSmoothing(experiment.GetTrackSmoothing());
            test.UpdateScale(experiment, nullptr);
            const auto headColumns = TrackHeadColumns();
            SQLite::TablePtr head = db.Query(
                "select " + SQLite::ColumnNames(headColumns) + " from TestsPoints where Id=?", {test.m_Id});
            bool heads = false;
            if (head.MoveFirst())
                SQLite::ReadColumns(*head, headColumns, heads, db);
            // A track is stored in two halves: the times with the video, the positions with the
            // test. A negative source has no video, hence no times, and the track stays empty. One
            // half without the other also leaves it empty, without a damage message.
            if (test.m_Source >= 0)
            {
                std::vector<std::uint8_t> times;
                std::vector<std::uint8_t> points;
                db.ReadBlob("select ListePoints from Videos where Id=?", times, {test.m_Source});
                db.ReadBlob("select PointsAnalyse from TestsPoints where Id=?", points, {test.m_Id});
                if (db.GetLastError() == SQLITE_OK && !times.empty() && !points.empty())
                {
                    std::uint32_t lastMs = 0;
                    int frameCount = 0;
                    if (!DecodePointsBlob(test.m_Track, points, times, lastMs, frameCount, heads))
                    {
                        // Half a track would pass for the analysis.
                        test.m_Track.RemoveAll();
                        // One message is kept, so a damaged track replaces a reason already noted
                        // for the behaviours.
                        damage = wxString::Format("damaged track of test %d", test.m_Id);
                    }
                }
            }
        }

        // Passes false because the read transaction is already open. The result is not used: a
        // picture that does not decode leaves m_imgRef empty without failing the test.
        if (UsesStoredReference(test.m_ParamsDetection))
            LoadImgRef(db, test.m_ParamsDetection.m_imgRef, test.m_ParamsDetection.m_nIdImgRef, false);
    }
    // Called whether or not a row was found, so a failed query is reported instead of passing for
    // a missing test.
    const bool ok = ReportExperimentReadError(read);
    if (!damage.empty())
    {
        ShowDamagedBlob(damage);
        return false;
    }
    return found && ok;
}

bool LoadLastTest(SQLite::Database& db, const CInfosTestContext& experiment, CTestRecord& test)
{
    if (!db.IsOpen())
        return false;
    // The highest id counts as the last test. Selecting * keeps the query valid on a file that
    // lacks some column, where naming that column would fail the whole statement.
    SQLite::TablePtr t = db.Query("select * from Tests order by Id desc limit 1");
    if (!t.MoveFirst())
        return false;
    if (!SQLite::ReadColumns(*t, TestColumns(), static_cast<CInfosTest&>(test), db))
        return false;
    // A column missing from an older file reads as an empty text, and is told.
    tTestRow row{test, experiment};
    // The result is not checked: the test's own columns above are required, these are not.
    SQLite::ReadEveryColumn(*t, TestTemplateColumns(), row, db);
    return true;
}

// The caller's image is assigned only after a successful decode; on false it is unchanged, and
// LoadImgRef is what empties it.
bool ReadImgRefImage(SQLite::Database& db, int idImage, cv::Mat& image)
{
    const auto greyColumns = ImageGreyColumns();
    SQLite::TablePtr t =
        db.Query("select " + SQLite::ColumnNames(greyColumns) + " from ImgRef where Id=?", {idImage});
    // The flag SaveImgRef stored picks the decoding mode, so a one-channel picture comes back with
    // one channel instead of being expanded to three.
    bool gray = false;
    if (!t.MoveFirst() || !SQLite::ReadColumns(*t, greyColumns, gray, db))
        return false;
    std::vector<std::uint8_t> bytes;
    db.ReadBlob("select Img from ImgRef where Id=?", bytes, {idImage});
    if (db.GetLastError() != SQLITE_OK || bytes.empty())
        return false;
    // Bad bytes can show up as an empty matrix or as an exception, and both end as false.
    try
    {
        cv::Mat decoded = cv::imdecode(bytes, gray ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR);
        if (decoded.empty())
            return false;
        image = decoded;
        return true;
    }
    catch (const cv::Exception&)
    {
        return false;
    }
}

// Pass ownTransaction false when a transaction is already open on this database, as LoadTest does.
bool LoadImgRef(SQLite::Database& db, cv::Mat& image, int idImage, bool ownTransaction)
{
    if (!db.IsOpen())
        return false;
    std::optional<SQLite::Transaction> read;
    if (ownTransaction && !read.emplace(db))
        return false;
    const bool decoded = ReadImgRefImage(db, idImage, image);
    // Otherwise the caller would keep an earlier picture and take it for the one of idImage.
    if (!decoded)
        image.release();
    // The report stands first in the condition so that it runs even when decoding failed.
    if (read)
        return ReportExperimentReadError(*read) && decoded;
    return decoded;
}

// Updates the row of idImage, or inserts one when the id is -1 or its row is gone, and gives back
// the id used. With its own transaction, idImage changes only after the commit. Without one it
// changes at once, so a caller that rolls back must restore it.
bool SaveImgRef(SQLite::Database& db, int& idImage, const cv::Mat& image, const wxString& name,
                bool ownTransaction)
{
    if (!db.IsOpen())
        return false;
    std::optional<SQLite::Transaction> write;
    if (ownTransaction && !write.emplace(db))
        return false;
    // Encoded before any statement runs, so a failure here leaves the stored row as it was. JPEG
    // is lossy: the pixels read back can differ slightly from those passed.
    std::vector<std::uint8_t> jpeg;
    bool encoded = false;
    try
    {
        encoded = !image.empty() && cv::imencode(".jpg", image, jpeg);
    }
    catch (const cv::Exception&)
    {
        encoded = false;
    }
    // An image that cannot be stored must not leave a row without image behind.
    if (!encoded)
        return false;
    const int gray = image.channels() == 1 ? 1 : 0;
    int id = idImage;
    SQLite::TablePtr existing;
    if (id != -1)
        existing = db.Query("select Name from ImgRef where Id=?", {id});
    // With id -1 no query ran, and a stale id finds no row; both go to the insert. For example, id
    // 7 whose row was deleted may come back as 12.
    if (existing.MoveFirst())
        db.Execute("update ImgRef set Name=?, Gray=?, Width=?, Height=?, Img=NULL where Id=?",
                   {name, gray, image.cols, image.rows, id});
    else
    {
        db.Execute("insert into ImgRef (Name, Gray, Width, Height) Values (?, ?, ?, ?)",
                   {name, gray, image.cols, image.rows});
        if (db.GetLastError() == SQLITE_OK)
            id = static_cast<int>(db.GetLastInsertRowId());
    }
    db.WriteBlob("update ImgRef set Img=? where Id=?", jpeg, {id});
    if (write)
    {
        if (!CommitExperimentWrite(*write))
            return false;
        idImage = id;
        return true;
    }
    idImage = id;
    return db.GetLastError() == SQLITE_OK;
}

// The caller sets filter.m_Id. False when the file has no such row or a column fails to read; in
// the latter case the filter may be partly filled.
bool LoadFilter(SQLite::Database& db, CFilter& filter)
{
    if (!db.IsOpen())
        return false;
    const auto columns = FilterColumns();
    const std::span<const SQLite::Column<CFilter>> owner = kFilterOwnerColumns;
    SQLite::TablePtr t = db.Query("select Id, " + SQLite::ColumnNames(columns) + ", " +
                                      SQLite::ColumnNames(owner) + " from Filters where Id=?",
                                  {filter.m_Id});
    return t.MoveFirst() && SQLite::ReadColumns(*t, columns, filter, db) &&
           SQLite::ReadColumns(*t, owner, filter, db);
}

// Appends to field.m_Choices, so the caller passes a field without choices. The sort on Ordre
// makes the position in the vector match the order SaveField writes back.
void LoadFieldChoices(SQLite::Database& db, CField& field)
{
    SQLite::TablePtr t = db.Query("SELECT * FROM Choices where IdField=? order by Ordre asc", {field.m_Id});
    // Only a zone choice outside the animals' category ties its choices to a protocol. Such a
    // field of protocol 4 gives them 4; the same field among the animals' gives -1.
    const int idProtocol =
        field.m_Type == kFieldZoneChoice && field.m_Category != kFieldOfAnimals ? field.m_IdProtocol : -1;
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = t->GetId();
        SQLite::ReadColumns(*t, ChoiceColumns(), *choice, db);
        choice->m_IdProtocol = idProtocol;
        field.m_Choices.push_back(std::move(choice));
    }
}

namespace
{

void InsertField(SQLite::Database& db, const CField& field, bool withId)
{
    const auto columns = FieldColumns();
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, field);
    wxString names = SQLite::ColumnNames(columns);
    // Name and value are added together, last in both lists, because the marks are counted from
    // the values. Ordre follows them as a literal 0 and takes no mark.
    if (withId)
    {
        names << ", Id";
        values.emplace_back(field.m_Id);
    }
    db.Execute("insert into Fields (" + names + ", Ordre) values (" + SQLite::ColumnMarks(values.size()) +
                   ", 0)",
               values);
}

} // namespace

// Writes the field, then its choices, in several statements without a transaction of its own.
// asNew inserts even when the id exists: a negative id gets a new row id, any other is inserted as
// it is. Choices of a new field get fresh ids, and idMap receives the old and new id of each one
// reached.
void SaveField(SQLite::Database& db, CInfosTestContext& experiment, CField& field, bool asNew,
               std::vector<tIdLink>* idMap)
{
    experiment.SetResultsOutOfDate();
    SQLite::TablePtr existing = db.Query("select Id from Fields where Id=?", {field.m_Id});
    const bool exists = existing.MoveFirst();
    bool insertedWithoutId = false;
    if (!asNew && exists)
        db.Execute("update Fields set " + SQLite::ColumnSets(FieldColumns()) + " where Id=?",
                   SQLite::ColumnValues(FieldColumns(), field, {field.m_Id}));
    else
    {
        insertedWithoutId = field.m_Id < 0;
        InsertField(db, field, !insertedWithoutId);
    }
    // Stops before the choices, which would otherwise be attached to a field that was not written.
    if (db.GetLastError() != SQLITE_OK)
        return;
    if (insertedWithoutId)
        field.m_Id = static_cast<int>(db.GetLastInsertRowId());

    // Other types have no choices, so rows left from when the field was a choice are removed.
    if (field.m_Type != kFieldChoice && field.m_Type != kFieldZoneChoice)
    {
        db.Execute("delete from Choices where IdField=?", {field.m_Id});
        return;
    }
    if (!asNew)
    {
        if (field.m_Choices.empty())
        {
            db.Execute("delete from Choices where IdField=?", {field.m_Id});
            return;
        }
        // Built from the ids in memory, never from a stored text.
        std::vector<int> kept;
        // Collects the ids to keep; stored rows outside the list were dropped by the user. With
        // rows 4, 5 and 6 stored and 4, 6 and -1 in memory, row 5 is deleted and the -1 is
        // inserted below.
        for (const auto& choice : field.m_Choices)
            if (choice->m_Id >= 0)
                kept.push_back(choice->m_Id);
        if (kept.empty())
            db.Execute("delete from Choices where IdField=?", {field.m_Id});
        else
            db.Execute("delete from Choices where IdField=? and Id NOT in " + SQLite::IdList(kept),
                       {field.m_Id});
    }
    for (size_t i = 0; i < field.m_Choices.size(); ++i)
    {
        tChoices& choice = *field.m_Choices[i];
        const int order = static_cast<int>(i);
        // Taken before the id is reset, since the link in idMap needs it.
        int oldId = choice.m_Id;
        if (asNew)
            choice.m_Id = -1;
        // A choice whose row is gone is written again under its id, which values refer to; an id
        // that another field's choice holds is never written over.
        int owner = -1;
        // owner stays -1 when nothing is looked up, becomes -2 when the row is gone, and otherwise
        // holds the field owning the row. For field 3 and choice 8: owner 3 updates the row, -2
        // inserts it again as 8, and 5 resets the id so that a new row is made.
        if (!asNew && choice.m_Id != -1)
        {
            SQLite::TablePtr row = db.Query("select IdField from Choices where Id=?", {choice.m_Id});
            owner = row.MoveFirst() ? row->GetFirstInt() : -2;
            if (owner != -2 && owner != field.m_Id)
                choice.m_Id = -1;
        }
        const auto columns = ChoiceColumns();
        if (!asNew && choice.m_Id != -1 && owner == field.m_Id)
            db.Execute("update Choices set " + SQLite::ColumnSets(columns) + ", Ordre=? where Id=?",
                       SQLite::ColumnValues(columns, choice, {order, choice.m_Id}));
        else if (!asNew && choice.m_Id != -1)
            db.Execute("insert into Choices(" + SQLite::ColumnNames(columns) +
                           ", IdField, Ordre, Id) values (" + SQLite::ColumnMarks(columns.size() + 3) + ")",
                       SQLite::ColumnValues(columns, choice, {field.m_Id, order, choice.m_Id}));
        else
            db.Execute("insert into Choices(" + SQLite::ColumnNames(columns) + ", IdField, Ordre) values (" +
                           SQLite::ColumnMarks(columns.size() + 2) + ")",
                       SQLite::ColumnValues(columns, choice, {field.m_Id, order}));
        // Only a choice inserted without an id is still -1 here. The id must be read before the
        // next insert replaces it.
        if (db.GetLastError() == SQLITE_OK && choice.m_Id == -1)
            choice.m_Id = static_cast<int>(db.GetLastInsertRowId());
        // After a failed insert the new id in this pair is still -1, so the links count only when
        // the last error is SQLITE_OK.
        if (asNew && idMap)
            idMap->push_back({oldId, choice.m_Id});
    }
}

// Copies the fields bound to idSource, with their choices, to idTarget and appends them to fields.
// The two ids must differ, or the rows inserted here could match the query being walked. A field
// that cannot be read ends the copy, and those already appended stay in the list.
void CopyProtocolFields(SQLite::Database& db, CInfosTestContext& experiment,
                        std::vector<std::unique_ptr<CField>>& fields, int idSource, int idTarget)
{
    SQLite::TablePtr t = db.Query("SELECT * FROM Fields Where IdProtocol=?", {idSource});
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        auto field = std::make_unique<CField>();
        field->m_Id = t->GetId();
        if (!SQLite::ReadColumns(*t, FieldColumns(), *field, db))
            return;
        field->m_Name = FormatLang(IDS_NAME_COPY_FMT, field->m_Name);
        field->m_IdProtocol = idTarget;
        // The choices are looked up by the field's id, so they are loaded before that id is reset
        // to -1 for the insert.
        if (field->m_Type == kFieldChoice || field->m_Type == kFieldZoneChoice)
            LoadFieldChoices(db, *field);
        field->m_Id = -1;
        SaveField(db, experiment, *field, true, nullptr);
        fields.push_back(std::move(field));
    }
}

// References to the picture are not touched: a test still holding this id loads with an empty
// reference picture.
int DeleteImgRef(SQLite::Database& db, int idImage)
{
    return db.Execute("delete from ImgRef where Id=?", {idImage});
}

int RenameImgRef(SQLite::Database& db, int idImage, const wxString& name)
{
    // The name is the user's: it travels as a value, never inside the statement.
    return db.Execute("update ImgRef set Name=? where Id=?", {name, idImage});
}

// Both deletes run even if the first fails, and the first failing code is returned. The caller's
// transaction is what makes them succeed or fail together.
int DeleteFieldRows(SQLite::Database& db, int idField)
{
    const int rc = db.Execute("delete from Fields where Id=?", {idField});
    const int choices = db.Execute("delete from Choices where IdField=?", {idField});
    return rc != SQLITE_OK ? rc : choices;
}
