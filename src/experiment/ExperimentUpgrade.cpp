/*
 * Brings an experiment's SQLite file from an older schema version up to the current one, in a
 * transaction that is committed whole or rolled back. The stored version number decides where to
 * enter a ladder of thresholds that run in ascending order, so a later step can rely on tables and
 * columns left by an earlier one. The steps share one piece of state, the database's last error:
 * once it is set, the helpers issue no further statement and the failure is reported at the end.
 * The larger steps pack per-test point tables into blobs, rebuild the test table with recomputed
 * figures, and move the video sources into a table of their own. The new version number is written
 * last, and a file newer than this schema is refused.
 */
#include "experiment/ExperimentUpgrade.h"

#include "animals/AnimalSize.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "db/Transaction.h"
#include "detect/InfosAnalyse.h"
#include "detect/ParamsDetection.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ProtocolRows.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "platform/UiServices.h"
#include "protocol/Action.h"
#include "protocol/MyEvent.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <sqlite3.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

namespace
{

// The statements of the steps stop at the first failure: what follows would run on a schema
// the failed statement did not make, and the whole transaction is rolled back anyway.
int Run(SQLite::Database& db, const wxString& sql, SQLite::Params params = {})
{
    // An error left over from before the steps would turn each of them into a no-op, which is why
    // UpgradeExperimentDb clears it before RunSteps.
    if (db.GetLastError() != SQLITE_OK)
        return db.GetLastError();
    return db.Execute(sql, params);
}

// With an error pending this gives an empty pointer instead of a table. Callers therefore ask the
// pointer first, with t.MoveFirst() or a test of t, and use t-> only once that has answered true.
SQLite::TablePtr Select(SQLite::Database& db, const wxString& sql, SQLite::Params params = {})
{
    if (db.GetLastError() != SQLITE_OK)
        return SQLite::TablePtr();
    return db.Query(sql, params);
}

// An empty result stands for a read skipped because of a pending error as well as for a blob
// without bytes. A caller that must tell them apart looks at GetLastError too.
std::vector<std::uint8_t> ReadBytes(SQLite::Database& db, const wxString& sql, int id)
{
    std::vector<std::uint8_t> data;
    if (db.GetLastError() == SQLITE_OK)
        db.ReadBlob(sql, data, {id});
    return data;
}

// Empty data writes nothing and the column keeps what it held. The rows filled this way are
// inserted with NULL first, so a test without points ends with NULL.
void StoreBytes(SQLite::Database& db, const wxString& sql, const std::vector<std::uint8_t>& data, int id)
{
    if (db.GetLastError() == SQLITE_OK && !data.empty())
        db.WriteBlob(sql, data, {id});
}

// Takes the ids out as plain numbers, so that the caller can count them for the progress range
// before it changes any table. A failed query gives no ids.
std::vector<int> SelectIds(SQLite::Database& db, const wxString& sql)
{
    std::vector<int> ids;
    SQLite::TablePtr t = Select(db, sql);
    if (t.MoveFirst())
        do
            ids.push_back(t->GetId());
        while (t->MoveNext());
    return ids;
}

// The tables that a step adds whole are made by the statements of a new file, so that an
// upgraded file and a new one hold the same.
const char* SchemaStatement(const char* prefix)
{
    // The first statement that starts with the prefix wins, and case counts, so a prefix must be
    // spelled as in the schema and be long enough to fit one table. Without a match the result is
    // an empty text, not an error.
    for (const char* statement : kExperimentSchema)
        if (wxString(statement).StartsWith(prefix))
            return statement;
    return "";
}

bool HasColumnNamedExactly(SQLite::Database& db, const wxString& table, const wxString& column)
{
    SQLite::TablePtr t = Select(db, "PRAGMA table_info('" + table + "')");
    if (t.MoveFirst())
        do
            if (t->GetString("name") == column)
                return true;
        while (t->MoveNext());
    return false;
}

// The default size of threshold 10: one distinct pair of legacy bounds classifies it.
wxString DefaultAnimalSizeFromAnimals(SQLite::Database& db)
{
    tAnimalSize size;
    SetAnimalSizeRange(size, 10, 70);
    size.m_Flag = 1;
    size.m_Class = 6;
    SQLite::TablePtr t = Select(db, "select distinct MinSize, MaxSize from Animals");
    // With no animal, or with two different pairs such as 10/70 and 20/90, the row count is not 1
    // and the default set above stays. The pointer is tested first because GetRowCount is reached
    // through it.
    if (t && t->GetRowCount() == 1 && t.MoveFirst())
        ClassifyAnimalSize(size, t->GetInt("MinSize"), t->GetInt("MaxSize"));
    return FormatAnimalSize(size);
}

// Threshold 18 repairs the default size that still holds the old marker class -2.
void RepairDefaultAnimalSize(SQLite::Database& db)
{
    // Any other stored value is left alone, so a default size that no longer holds the marker is
    // not overwritten.
    SQLite::TablePtr info = Select(db, "select Value from Infos where Name='Animals'");
    if (!info.MoveFirst() || !info->GetString("Value").StartsWith("0|1|-2|"))
        return;
    // Start values that the first animal replaces. If smallest is still INT_MAX after the loop,
    // there was no animal and the plain 10 to 70 default is written.
    int smallest = INT_MAX, largest = INT_MIN;
    SQLite::TablePtr t = Select(db, "Select MinSize, MaxSize, AnimalSize from Animals");
    if (t.MoveFirst())
        do
        {
            tAnimalSize animal;
            ParseAnimalSize(animal, t->GetString("AnimalSize"), t->GetInt("MinSize"), t->GetInt("MaxSize"));
            smallest = std::min(smallest, animal.m_Min);
            largest = std::max(largest, animal.m_Max);
        } while (t->MoveNext());
    tAnimalSize size;
    SetAnimalSizeRange(size, 10, 70);
    size.m_Flag = 1;
    size.m_Class = 6;
    if (smallest != INT_MAX && (smallest < 10 || largest > 70))
    {
        // Reached when some animal falls outside 10 to 70. Sizes 40 to 200 get class 7 and nothing
        // more; sizes 20 to 100 also get class 7, but as 20 is below 30 the range becomes 20 to
        // 100.
        SetAnimalSizeClass(size, 7);
        if (smallest < 30 || largest > 360)
            SetAnimalSizeRange(size, smallest, largest);
    }
    // Set again after the class and range calls, so that the stored text carries flag 1 whatever
    // those calls do to it.
    size.m_Flag = 1;
    Run(db, "Update Infos set Value=? where Name='Animals'", {FormatAnimalSize(size)});
}

wxString DefaultResultConfig()
{
    CResultProperties result;
    result.m_Type = 0;
    // Speed by periods of one minute.
    result.m_PeriodMode = 2;
    result.m_SegmentLength = 1;
    result.m_SegmentUnit = 1;
    return result.ToText();
}

// The experiment seen by the test records of the rebuild, with the protocols of the file being
// upgraded: the experiment's own lists are not loaded yet.
class CUpgradeContext : public CInfosTestContext
{
public:
    explicit CUpgradeContext(const CExperiment& experiment) : m_experiment(experiment) {}

    // Reads a protocol once and keeps it for the later tests that use it. The result is never
    // null: an id without a row gives a protocol in its reset state and is noted as missing, which
    // IsMissing and FindProtocol then report. The pointer stays valid as long as this context.
    CProtocol* Load(SQLite::Database& db, int idProtocol)
    {
        auto& slot = m_protocols[idProtocol];
        if (!slot)
        {
            slot = std::make_unique<CProtocol>();
            slot->Reset();
            SQLite::TablePtr row = Select(db, "select * from Protocols where Id=?", {idProtocol});
            if (row.MoveFirst())
            {
                slot->m_Id = idProtocol;
                // Tables not yet in their current form may refuse some of the reads: the rebuild
                // needs only the ruler and the inactivity delay, and a read changes nothing.
                LoadProtocol(db, *slot, *row);
                // No earlier error is lost here, since Select queries only when none is pending.
                // Without the clearing, a refused optional read would stop the rest of the
                // upgrade.
                db.ClearLastError();
            }
            else
                m_missing.push_back(idProtocol);
        }
        return slot.get();
    }
    bool IsMissing(int idProtocol) const
    {
        return std::find(m_missing.begin(), m_missing.end(), idProtocol) != m_missing.end();
    }

    // The answers that follow are neutral ones: only protocols, their zones, the smoothing and the
    // fields have a real source during the rebuild.
    CVideoFile* FindVideo(int) const override { return nullptr; }
    CAnimal* FindAnimal(int) const override { return nullptr; }
    // Finds only what Load has already read, so Load must come before any call that looks a
    // protocol up through this context. A missing protocol gives null here although Load returned
    // an object for it.
    CProtocol* FindProtocol(int idProtocol) const override
    {
        const auto it = m_protocols.find(idProtocol);
        return it == m_protocols.end() || IsMissing(idProtocol) ? nullptr : it->second.get();
    }
    const CLstZones* FindProtocolZones(int idProtocol) const override
    {
        const CProtocol* protocol = FindProtocol(idProtocol);
        return protocol ? &protocol->m_Zones : nullptr;
    }
    bool ProtocolHasBehaviors(int) const override { return false; }
    tTrackSmoothing GetTrackSmoothing() const override { return m_experiment.GetTrackSmoothing(); }
    bool IsProtocolCameraConnected(int) const override { return false; }
    const CFieldArray& GetFields() const override { return m_experiment.GetFields(); }
    const tFieldContent* FindAnimalFieldContent(int, int) const override { return nullptr; }
    const CInfosTest* FindTest(int) const override { return nullptr; }
    bool IsCurrentTest(const CInfosTest&) const override { return false; }
    wxString FormatTestTitle(const CInfosTest& test) const override { return test.m_Title; }
    const CVideoFile* GetRecordingVideo(const CInfosTest&) const override { return nullptr; }
    void SetResultsOutOfDate() override {}
    void OnTestSourceChanged(const CInfosTest&) override {}

private:
    const CExperiment& m_experiment;
    std::map<int, std::unique_ptr<CProtocol>> m_protocols;
    std::vector<int> m_missing;
};

void RunSteps(SQLite::Database& db, CExperiment& experiment, int version, CUpgradeProgress* progress)
{
    // Each block tests the version the file came with, which does not advance on the way: a file
    // at 9 skips the blocks up to threshold 9, enters at 10 and goes on through the later ones. A
    // block must not use a column that only a later block adds.
    if (version < 1)
    {
        Run(db, "alter table Tests add column PointsAnalyse blob");
        Run(db, "alter table Tests add column InfosAcq integer default 0");
        std::vector<int> tests;
        // A test without a point table of its own is left out, both from the conversion and from
        // the progress range.
        for (const int id : SelectIds(db, "select Id from Tests"))
            if (DbTableExists(db, id))
                tests.push_back(id);
        if (progress && !tests.empty())
            progress->SetRange(static_cast<int>(tests.size()));
        for (const int id : tests)
        {
            UpgradePointTablesToBlobs(db, id);
            if (progress)
            {
                progress->Step();
                progress->Pump();
            }
        }
    }
    if (version < 2)
    {
        Run(db, "alter table Tests add column AdjustArena text default ''");
        Run(db, SchemaStatement("create table ImgRef"));
    }
    if (version < 3)
    {
        Run(db, "alter table Tests add column InfosAnalyse text default ''");
        Run(db, "alter table Protocols add column Img blob");
        Run(db, "alter table Protocols add column DefaultResult integer default -1");
        Run(db, "alter table Tests add column Color integer default -1");
        // Spelled out in the form this threshold needs, not taken from the schema: Chart and File
        // are added at thresholds 7 and 11, and SQLite refuses to add a column that already
        // exists.
        Run(db,
            "create table Results(Id integer PRIMARY KEY AUTOINCREMENT, IdProtocol integer, Name text "
            "default '', Config text default '', Filter text default '', GroupBy text default '', "
            "Collapsed text default '', Checked text default '', Columns text default '', SldCurve integer "
            "default 50, ShowCurve integer default 1)");
        Run(db, SchemaStatement("create table Colors"));
        Run(db, "insert into Results(Name,IdProtocol,Config) Values (?,1,?)",
            {LangString(IDS_SPEED_BY_TIME_PERIOD), DefaultResultConfig()});
    }
    if (version < 4)
    {
        Run(db, "alter table Tests add column ForecastAcq integer default 0");
        Run(db, "alter table Tests add column AverageAccel real default 0");
        Run(db, "alter table Tests add column MaxAccel real default 0");
        // Formule is absent on purpose, as threshold 8 adds it.
        Run(db,
            "create table Filters(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Type integer "
            "default 0, List text default '', Logic text default '', IdProtocol integer default -1, GroupBy "
            "text default '', Collapsed text default '')");
    }
    if (version < 6)
    {
        // Done before the rebuild, which loads protocols from this table and so reads the
        // renumbered diagrams. The rebuild in turn needs the columns of the thresholds above:
        // AdjustArena, InfosAnalyse, Color and the two accelerations.
        UpgradeDiagramIds(db);
        RebuildTestsTable(db, experiment, progress);
    }
    // The error is checked first because a failed look-up also answers "no such column". The
    // remapping below hangs on the same test since it must not run twice: a row taken from 3 to 2
    // would go on to 1 in a second pass.
    if (version < 7 && db.GetLastError() == SQLITE_OK && !HasColumnNamedExactly(db, "Results", "Chart"))
    {
        Run(db, "alter table Results add column Chart text default ''");
        // In this order: rows moved from 2 to 1, and from 3 and 4 to 2, are past their statement.
        Run(db, "update Results set Chart='0|0|1|0|1|0' where ShowCurve=0");
        Run(db, "update Results set Chart='0|0|1|0|1|0' where ShowCurve=1");
        // A row at 3 is still untouched here and becomes 2 in the next statement. Were that one
        // run first, the same row would be caught here as well and end at 1 with the wrong Chart.
        Run(db, "update Results set Chart='0|1|1|0|1|0', ShowCurve=1 where ShowCurve=2");
        Run(db, "update Results set Chart='0|0|1|0|1|0', ShowCurve=2 where ShowCurve=3");
        Run(db, "update Results set Chart='0|1|1|0|1|0', ShowCurve=2 where ShowCurve=4");
    }
    if (version < 8)
    {
        Run(db, "insert into Infos(Name, Value) values ('FileType','Morvena')");
        Run(db, "alter table Filters add column Formule text default ''");
        Run(db, "alter table Protocols add column SecArenas text default ''");
        // Added after the rebuild of threshold 6, whose new Tests table does not have it; the same
        // holds for VideoFileVersion at threshold 10.
        Run(db, "alter table Tests add column IdArena integer default -1");
    }
    if (version < 9)
    {
        Run(db, "alter table Zones add column DetectInZone integer default 0");
        Run(db, "alter table Zones add column PercentEntry integer default 70");
        Run(db, "alter table Zones add column PercentExit integer default 50");
        Run(db, "alter table Zones add column CountEntryIfInZoneAtStart integer default 0");
        // TestsPoints comes from the rebuild of threshold 6, which makes it even for a file
        // without tests.
        Run(db, "alter table TestsPoints add column HeadDetection integer default 0");
    }
    if (version < 10)
    {
        Run(db, "alter table Tests add column VideoFileVersion integer default 0");
        Run(db, "alter table Protocols add column HeadDetection integer default 0");
        Run(db, "alter table Protocols add column Animals text default ''");
        Run(db, "alter table Animals add column AnimalSize text default ''");
        Run(db, "alter table Animals add column DefaultArena text default ''");
        // The value is computed before Run can look at the error, so the check is made out here.
        // It reads the legacy MinSize and MaxSize, as AnimalSize has only just been added and is
        // empty.
        if (db.GetLastError() == SQLITE_OK)
            Run(db, "insert into Infos(Name, Value) values ('Animals',?)",
                {DefaultAnimalSizeFromAnimals(db)});
    }
    if (version < 11)
    {
        Run(db, "alter table Protocols add column InactivityDelay integer default 0");
        Run(db, "alter table Protocols add column InactivityUnit integer default 1");
        Run(db, "alter table Results add column File integer default ''");
    }
    if (version < 12)
        Run(db, SchemaStatement("create table Favorites"));
    if (version < 13)
    {
        // Made without Infos, which threshold 24 adds. The conversion below fills the table and
        // depends on VideoFileVersion from threshold 10 and TestsPoints from threshold 6.
        Run(db,
            "create table Videos(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Notes text "
            "default '', File text default '', IdProtocol integer default -1, Status integer default 0, "
            "DateAcq integer, NbFrames integer, Duration integer, Width integer default 0, Height integer "
            "default 0, ListePoints blob)");
        UpgradeVideosFromTests(db, experiment);
    }
    if (version < 15)
    {
        Run(db, "alter table Protocols add column Params text default ''");
        Run(db, "alter table Protocols add column ScreenShot blob");
    }
    if (version < 16)
        Run(db, "alter table Zones add column HiddenZone text default ''");
    if (version < 18)
    {
        Run(db, "alter table Zones add column bMovable integer default 0");
        Run(db, "alter table Fields add column IdProtocol integer default -1");
        Run(db, SchemaStatement("create table MovableZones"));
        // Needs the AnimalSize column and the 'Animals' row of Infos, both of which exist from
        // threshold 10 on.
        if (db.GetLastError() == SQLITE_OK)
            RepairDefaultAnimalSize(db);
    }
    if (version < 19)
        Run(db, SchemaStatement("create table ReportsData"));
    if (version < 22)
    {
        Run(db, "alter table Fields add column IdZone integer default -1");
        Run(db, "alter table Choices add column IdZone integer default -1");
        Run(db, "alter table Protocols add column Behaviors text default ''");
        Run(db, "alter table Protocols add column NameTestAuto text default ''");
        // The name was one setting for the whole file and is now a column of each protocol. The
        // update has no where clause, so all protocols start with the old common name; an empty
        // one leaves the column default.
        SQLite::TablePtr name = Select(db, "select Value from Infos where name='NameTestAuto'");
        if (name.MoveFirst() && !name->GetString("Value").empty())
            Run(db, "UPDATE Protocols SET NameTestAuto=?", {name->GetString("Value")});
        Run(db, "alter table TestsPoints add column Behaviors BLOB");
    }
    if (version < 23)
        Run(db, "alter table Protocols add column MaxIdZone integer default -1");
    // The column is added only where it is absent, since a second "add column" would fail and roll
    // the whole upgrade back.
    if (version < 24 && db.GetLastError() == SQLITE_OK && !DbColumnExists(db, "Videos", "Infos"))
        Run(db, "alter table Videos add column Infos text default ''");
}

// Takes the code and text as arguments because the caller saves them before its rollback and calls
// this after it.
void ReportStepFailure(int code, const wxString& message)
{
    platform::Ui().MessageBox(FormatLang(IDS_MSG_DB_WRITE_ERROR, code, message), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
}

} // namespace

// Packs the table Test_<id>, one row per frame, into the PointsAnalyse blob of that test's row and
// drops the table. The column must already exist. A failure is put into the database's last error,
// which stops the steps that follow.
void UpgradePointTablesToBlobs(SQLite::Database& db, int idTest)
{
    if (db.GetLastError() != SQLITE_OK)
        return;
    const wxString table = wxString::Format("Test_%d", idTest);
    // A row a frame: read straight from the statement, each column found once by its name,
    // rather than as a table of texts looked up by name row after row.
    const std::string sql = ("select * from " + table + " order by NumFrame asc").utf8_string();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.GetHandle(), sql.c_str(), -1, &raw, nullptr);
    // Finalizes the statement on each way out, the early returns included. After a failed prepare
    // the pointer is null, which sqlite3_finalize accepts.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK)
    {
        db.SetError(rc, wxString::FromUTF8(sqlite3_errmsg(db.GetHandle())));
        return;
    }
    // Serves as index into both kNames and index, so the order here and the order of the names
    // below must stay the same.
    enum Column
    {
        NUM_FRAME,
        MILLI_SEC,
        IMG_X,
        IMG_Y,
        BLOB_LEFT,
        BLOB_TOP,
        BLOB_RIGHT,
        BLOB_BOTTOM,
        CONTOUR,
        COLUMN_COUNT
    };
    static const char* const kNames[COLUMN_COUNT] = {
        "NumFrame", "MilliSec", "ImgX", "ImgY", "BlobLeft", "BlobTop", "BlobRight", "BlobBottom", "Contour"};
    int index[COLUMN_COUNT];
    std::fill(std::begin(index), std::end(index), -1);
    // Names are matched without regard to case and the first match is kept. With "select *" a
    // table that lacks one of these columns still reads: its entry stays -1.
    for (int i = 0; i < sqlite3_column_count(raw); ++i)
        for (int c = 0; c < COLUMN_COUNT; ++c)
            if (index[c] < 0 && sqlite3_stricmp(sqlite3_column_name(raw, i), kNames[c]) == 0)
                index[c] = i;
    // Missing values count as 0.
    auto value = [&](Column c) { return index[c] < 0 ? 0 : sqlite3_column_int(raw, index[c]); };
    CTestTrack track;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    {
        tMyPoint sample;
        sample.Reset();
        sample.NumFrame = value(NUM_FRAME);
        sample.MilliSec = value(MILLI_SEC);
        sample.ImgX = value(IMG_X);
        sample.ImgY = value(IMG_Y);
        sample.BlobLeft = value(BLOB_LEFT);
        sample.BlobTop = value(BLOB_TOP);
        sample.BlobRight = value(BLOB_RIGHT);
        sample.BlobBottom = value(BLOB_BOTTOM);
        // The text belongs to SQLite and is valid only until the next sqlite3_step, so it is
        // parsed within the same turn. It is null when the column is absent or holds NULL.
        const unsigned char* contour =
            index[CONTOUR] < 0 ? nullptr : sqlite3_column_text(raw, index[CONTOUR]);
        ParseContourPoints(sample, reinterpret_cast<const char*>(contour));
        track.AddPoint(sample, true);
    }
    // The loop ends on anything but a row. Only SQLITE_DONE means that all frames were read; any
    // other code would leave a shortened track, so the table is kept and the error recorded.
    if (rc != SQLITE_DONE)
    {
        db.SetError(rc, wxString::FromUTF8(sqlite3_errmsg(db.GetHandle())));
        return;
    }
    const std::vector<std::uint8_t> blob = EncodePointsBlobFixed(track);
    if (!blob.empty())
        db.WriteBlob("update Tests set PointsAnalyse=? where Id=?", blob, {idTest});
    // The reading statement is not finalized yet, but having been stepped to SQLITE_DONE it is no
    // longer active and does not block the drop. A test whose blob came out empty loses its table
    // as well.
    Run(db, "Drop table if exists " + table);
}

// Gives the actions of a diagram new ids above the highest event id, so that no action shares an
// id with an event or with another action. With events 3 and 7, two actions become 8 and 9 in
// their order of appearance; without events they start at 1.
wxString RenumberDiagramActions(const wxString& diagram)
{
    std::vector<wxString> items;
    // wxTOKEN_STRTOK skips empty items, and a ";" is put after each item on the way back: "a;;b"
    // comes out as "a;b;".
    for (wxStringTokenizer tok(diagram, ";", wxTOKEN_STRTOK); tok.HasMoreTokens();)
        items.push_back(tok.GetNextToken());
    int largest = 0;
    for (const wxString& item : items)
    {
        // The parameters are what follows the last comma. An item without a comma has none and is
        // passed over here, and copied as it is in the second loop.
        const size_t comma = item.rfind(',');
        if (!item.StartsWith("uml_event") || comma == wxString::npos)
            continue;
        CMyEvent event;
        event.FromText(item.Mid(comma + 1), "|");
        largest = std::max(largest, event.m_Id);
    }
    wxString text;
    // Needs the highest id of the whole diagram, hence two passes: an event may stand after the
    // actions.
    int next = largest + 1;
    for (const wxString& item : items)
    {
        const size_t comma = item.rfind(',');
        if (item.StartsWith("uml_action") && comma != wxString::npos)
        {
            CAction action;
            action.ParseParams(item.Mid(comma + 1));
            action.m_Id = next++;
            // The part up to and including the last comma is kept to the letter; only the
            // parameters are written anew.
            text += item.Left(comma + 1) + action.FormatParams();
        }
        else
            text += item;
        text += ";";
    }
    return text;
}

void UpgradeDiagramIds(SQLite::Database& db)
{
    SQLite::TablePtr t = Select(db, "select Id,Diagram from Protocols");
    if (!t.MoveFirst())
        return;
    do
        Run(db, "update Protocols set Diagram=? where Id=?",
            {RenumberDiagramActions(t->GetString("Diagram")), t->GetId()});
    while (t->MoveNext());
}

// Moves the tests into a table of a new form, with their point blobs set apart in TestsPoints. The
// old table is renamed, copied row by row under the same ids and dropped. Duration, scale, highest
// raw speed and inactive time are computed from the decoded track, while distance, speeds and
// accelerations are copied.
void RebuildTestsTable(SQLite::Database& db, const CExperiment& experiment, CUpgradeProgress* progress)
{
    SQLite::TablePtr count = Select(db, "select COUNT(*) from Tests");
    if (!count.MoveFirst())
        return;
    const int tests = count->GetFirstInt();
    // Rebuilt even without a test, so that every later step finds the tables it alters.
    if (progress && tests > 0)
        progress->SetRange(tests);
    Run(db, "alter table Tests rename to TestsOld");
    // Holds the columns as of this threshold. Adding IdArena or VideoFileVersion here would make
    // the later "add column" statements fail. InfosAcq, ForecastAcq and End of the old table are
    // not carried over.
    Run(db,
        "create table Tests(Id integer PRIMARY KEY AUTOINCREMENT, Title text default '', Fields text default "
        "'', Comment text default '', IdAnimal integer, ForecastDateAcq integer default 0, DateAcq integer "
        "default 0, DateAnalyse integer default 0, IdProtocol integer default -1, ParamsDetection text "
        "default '', Source text default '', ImgWidth integer default 0, ImgHeight integer default 0, Status "
        "integer default 0, Deleted integer default 0, Scale real default 0, InfosAnalyse text default '', "
        "AdjustArena text default '', Duration integer default 0, Distance real default 0, AverageSpeed real "
        "default 0, MaxSpeed real default 0, AverageAccel real default 0, MaxAccel real default 0, "
        "MaxRawSpeed real default 0, Inactive integer default 0, Color integer default -1)");
    Run(db, "create table TestsPoints(Id integer PRIMARY KEY, ListePoints blob, PointsAnalyse blob)");

    CUpgradeContext context(experiment);
    const tTrackSmoothing smoothing = experiment.GetTrackSmoothing();
    // True as soon as either smoothing value is non-zero: 0 and 3 give true, 0 and 0 give false.
    const bool rawSpeed = experiment.m_Smoothing[0] != 0 || experiment.m_Smoothing[1] != 0;
    // The two blobs are left out of this list and read per test further down, so the result does
    // not hold the points of all tests at once.
    SQLite::TablePtr rows = Select(
        db, "select Id, Title, Fields, Comment, IdAnimal, DateAcq, DateAnalyse, IdProtocol, "
            "ParamsDetection, Source, ImgWidth, ImgHeight, Status, End, Deleted, Scale, InfosAnalyse, "
            "AdjustArena, Duration, Distance, AverageSpeed , MaxSpeed, AverageAccel, MaxAccel, Color from "
            "TestsOld order by Id asc");
    if (rows.MoveFirst())
        do
        {
            // Leaves at the first failure rather than decoding the remaining tracks for inserts
            // that Run would skip. The drop after the loop is skipped in the same way, as the
            // error is still pending.
            if (db.GetLastError() != SQLITE_OK)
                break;
            const int id = rows->GetId();
            CTestRecord test;
            test.m_Id = id;
            test.m_IdAnimal = rows->GetInt("IdAnimal");
            ParseInfosAnalyseOld(test.m_InfosAnalyse, rows->GetString("InfosAnalyse"));
            const int idProtocol = rows->GetInt("IdProtocol");
            // Must precede SetProtocol and UpdateScale, which are handed the context and can find
            // only protocols already loaded.
            CProtocol* protocol = context.Load(db, idProtocol);
            test.SetProtocol(context, idProtocol);
            ParseParamsDetection(test.m_ParamsDetection, rows->GetString("ParamsDetection"));
            test.SetArenaAdjustment(context, rows->GetString("AdjustArena"), test.m_IdArena);
            test.UpdateScale(context, context.FindProtocol(idProtocol));
            test.m_Track.SetSmoothing(smoothing);

            const std::vector<std::uint8_t> points =
                ReadBytes(db, "select ListePoints from TestsOld where Id=?", id);
            const std::vector<std::uint8_t> analysed =
                ReadBytes(db, "select PointsAnalyse from TestsOld where Id=?", id);
            // Decoding serves the computed figures only. The blobs themselves are stored below
            // byte for byte as they were read, and a test without ListePoints gets its figures
            // from an empty track.
            if (db.GetLastError() == SQLITE_OK && !points.empty())
            {
                std::uint32_t lastMs = 0;
                int frames = 0;
                DecodePointsBlob(test.m_Track, analysed, points, lastMs, frames, false);
            }

            const int duration = test.GetAnalysisDuration(true, false);
            const double maxRawSpeed = test.m_Track.GetMaxSpeed(rawSpeed);
            // A missing protocol has no inactivity delay of its own, so the time is written as 0
            // instead of being computed with the reset values of the stand-by object.
            const int inactive =
                context.IsMissing(idProtocol)
                    ? 0
                    : test.m_Track.GetImmobileSeconds(static_cast<int>(protocol->GetInactivityDelayMs()));

            // ForecastDateAcq, Status and Deleted are literal zeros among the placeholders, so the
            // value list skips them: 5 values, a 0, 7 values, two zeros, then 12 values. A new
            // column has to be put at the same place in both lists. The Id is given explicitly
            // because other tables refer to it.
            Run(db,
                "Insert into Tests (Id, Title, Fields, Comment, IdAnimal, ForecastDateAcq, DateAcq, "
                "DateAnalyse, "
                "IdProtocol, ParamsDetection, Source, ImgWidth, ImgHeight, Status, Deleted, Scale, "
                "InfosAnalyse, "
                "AdjustArena, Duration, Distance, AverageSpeed , MaxSpeed, AverageAccel, MaxAccel, "
                "MaxRawSpeed, "
                "Inactive, Color) values (?,?,?,?,?,0,?,?,?,?,?,?,?,0,0,?,?,?,?,?,?,?,?,?,?,?,?)",
                {id,
                 rows->GetString("Title"),
                 rows->GetString("Fields"),
                 rows->GetString("Comment"),
                 test.m_IdAnimal,
                 static_cast<long long>(rows->GetInt64("DateAcq")),
                 static_cast<long long>(rows->GetInt64("DateAnalyse")),
                 idProtocol,
                 FormatParamsDetection(test.m_ParamsDetection),
                 rows->GetString("Source"),
                 rows->GetInt("ImgWidth"),
                 rows->GetInt("ImgHeight"),
                 test.m_Track.GetScale(),
                 FormatInfosAnalyse(test.m_InfosAnalyse),
                 rows->GetString("AdjustArena"),
                 duration,
                 rows->GetDouble("Distance"),
                 rows->GetDouble("AverageSpeed"),
                 rows->GetDouble("MaxSpeed"),
                 rows->GetDouble("AverageAccel"),
                 rows->GetDouble("MaxAccel"),
                 maxRawSpeed,
                 inactive,
                 rows->GetInt("Color")});
            // The row has to exist before the blobs, which are written by updates on its Id.
            Run(db, "insert into TestsPoints(Id, ListePoints, PointsAnalyse) values (?, NULL, NULL)", {id});
            StoreBytes(db, "update TestsPoints set ListePoints=? where Id=?", points, id);
            StoreBytes(db, "update TestsPoints set PointsAnalyse=? where Id=?", analysed, id);
            if (progress)
            {
                progress->Step();
                progress->Pump();
            }
        } while (rows->MoveNext());
    Run(db, "Drop table TestsOld");
}

// Gives each test a video row under the test's own id, or lets it share an earlier one with the
// same file. Afterwards Tests.Source holds a video id instead of a path, and the frame times have
// moved from TestsPoints to Videos. Going in id order makes the lowest test id the owner of a
// shared video.
void UpgradeVideosFromTests(SQLite::Database& db, const CExperiment& experiment)
{
    const wxString folder = experiment.GetFilesFolder();
    SQLite::TablePtr rows =
        Select(db, "select Id, Source, VideoFileVersion, DateAcq from Tests order by Id asc");
    if (!rows.MoveFirst())
        return;
    do
    {
        if (db.GetLastError() != SQLITE_OK)
            break;
        const int id = rows->GetId();
        const wxString source = rows->GetString("Source");
        const int fileVersion = rows->GetInt("VideoFileVersion");
        CVideoFile video;
        video.Reset(0);
        std::uint16_t status = CVideoFile::kTestVideo;
        if (source.empty())
            status |= CVideoFile::kRecorded;
        else
        {
            // For test 12 the name looked for is Test_12_2.mvf at file version 2 and Test_12.mvf
            // at version 0.
            const wxString stored = fileVersion > 0
                                        ? wxString::Format("%sTest_%d_%d.%s", folder, id, fileVersion, "mvf")
                                        : wxString::Format("%sTest_%d.%s", folder, id, "mvf");
            if (wxFileName::FileExists(stored))
                status |= CVideoFile::kStoredCopy;
        }
        // Only a test that points to an outside file can share a video. If tests 4 and 9 both name
        // the same file, test 4 creates video 4, and test 9 gets Source 4 and gives up its own
        // frame times.
        if ((status & (CVideoFile::kRecorded | CVideoFile::kStoredCopy)) == 0)
        {
            SQLite::TablePtr same = Select(db, "select Id from Videos where File=? and Id<>?",
                                           {experiment.GetRelativePath(source), id});
            if (same.MoveFirst())
            {
                Run(db, "Update Tests set Source=? where Id=?", {same->GetId(), id});
                Run(db, "Update TestsPoints set ListePoints=NULL where Id=?", {id});
                // In a do-while loop, continue goes to the condition, so MoveNext still runs and
                // the next test follows.
                continue;
            }
        }
        // Both stay 0 for a recorded test, which has no source to open, and for a file that cannot
        // be opened; neither stops the upgrade.
        int width = 0, height = 0;
        if ((status & CVideoFile::kRecorded) == 0)
        {
            CVideoEngine engine;
            const wxString path = experiment.GetAbsolutePath(source);
            if (engine.OpenVideoFile(&path) == kOpenDone)
            {
                width = engine.Source().GetWidth();
                height = engine.Source().GetHeight();
            }
            engine.CloseSource(true);
        }
        const std::vector<std::uint8_t> times =
            ReadBytes(db, "select ListePoints from TestsPoints where Id=?", id);
        int frames = 0;
        std::uint32_t lastMs = 0;
        if (!times.empty())
        {
            // The scratch track is thrown away: the decoding is done for the number of frames and
            // the last time in milliseconds, which becomes the Duration. Both remain 0 without
            // stored times.
            CTestTrack scratch;
            DecodePointsBlob(scratch, {}, times, lastMs, frames, false);
        }
        // Status and file are set before GetDisplayName is called in the insert below, so that the
        // name is formed from a filled object.
        video.m_Status = status;
        video.m_File = experiment.GetRelativePath(source);
        // A recorded test has no path to store, so a version above 0 is kept in its place: version
        // 2 gives "[[2]]".
        if (source.empty() && fileVersion > 0)
            video.m_File = wxString::Format("[[%d]]", fileVersion);
        Run(db,
            "Insert into Videos (Id, Name, Notes, File, IdProtocol, Status, DateAcq, NbFrames, Duration, "
            "Width, "
            "Height, ListePoints) Values (?, ?, '', ?, -1, ?, ?, ?, ?, ?, ?, NULL)",
            {id, video.GetDisplayName(), video.m_File, static_cast<int>(status),
             static_cast<long long>(rows->GetInt64("DateAcq")), frames, static_cast<long long>(lastMs), width,
             height});
        // The times are copied to the video before the statement below clears them in TestsPoints.
        StoreBytes(db, "update Videos set ListePoints=? where Id=?", times, id);
        // Uses the id twice: the video was inserted under the id of its test.
        Run(db, "Update Tests set Source=? where Id=?", {id, id});
        Run(db, "Update TestsPoints set ListePoints=NULL where Id=?", {id});
    } while (rows->MoveNext());
}

// Returns true when the file is at the current version on return, be it untouched or upgraded, and
// false when it must not be opened. On failure the user has been told, except where the database
// is not open or no transaction could be started.
bool UpgradeExperimentDb(SQLite::Database& db, CExperiment& experiment, CUpgradeProgress* progress)
{
    if (!db.IsOpen())
        return false;
    SQLite::Transaction transaction(db);
    if (!transaction)
        return false;
    // A file without a 'VersionDB' row counts as version 0 and goes through all thresholds. hasRow
    // then decides whether the new number is inserted or updated.
    int version = 0;
    bool hasRow = false;
    {
        SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
        if (t.MoveFirst())
        {
            hasRow = true;
            version = t->GetInt("Value");
        }
    }
    if (version == kExperimentSchemaVersion)
        return true;
    if (version > kExperimentSchemaVersion)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_EXPERIENCE_WAS_CREATED_NEWER), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // Set before the steps and put back to -1 if they fail.
    experiment.Document().SetVersionBeforeUpgrade(version);
    // Drops any error left by the look-up of the version; Run and Select would otherwise refuse
    // all that follows.
    db.ClearLastError();
    // The steps rewrite most of the file in one transaction: with the default page cache its
    // pages would be written out and read back many times before the commit.
    db.Execute("PRAGMA cache_size=-32768");
    {
        // The rebuild's speeds follow the smoothing the file stores.
        SQLite::TablePtr t = db.Query("select Value from Infos where Name='Smooth'");
        // Has to come before RunSteps, since the rebuild takes the smoothing from the experiment.
        // Without a stored row an empty text is parsed.
        experiment.ParseSmoothing(t.MoveFirst() ? t->GetString("Value") : wxString());
    }
    RunSteps(db, experiment, version, progress);
    // Written in the same transaction as the steps and skipped after an error, so the file cannot
    // carry the new number with only part of the changes.
    if (hasRow)
        Run(db, "update Infos set Value=? where Name='VersionDB'", {kExperimentSchemaVersion});
    else
        Run(db, "insert into Infos(Name, Value) values ('VersionDB',?)", {kExperimentSchemaVersion});

    if (db.GetLastError() == SQLITE_OK && progress)
        progress->SetText(LangString(IDS_FINALIZATION_PLEASE_WAIT), true);
    // The commit is tried only when no step failed. A failed commit takes the same way out as a
    // failed step.
    if (db.GetLastError() != SQLITE_OK || !transaction.Commit())
    {
        // Loaded at its old version the file would be read and written wrongly: the opening stops.
        const int code = db.GetLastError();
        // Code and text are taken before the rollback, so that it cannot replace them.
        const wxString message = db.GetErrorMessage();
        transaction.Rollback();
        if (progress)
            progress->Close();
        experiment.Document().SetVersionBeforeUpgrade(-1);
        ReportStepFailure(code, message);
        return false;
    }
    if (progress)
        progress->SetText(LangString(IDS_CLEANING_UP_PLEASE_WAIT), true);
    // Below version 13 the steps drop tables and move blobs, which leaves free pages in the file;
    // later ones mainly add columns. SQLite does not allow VACUUM inside a transaction, so it
    // follows the commit. Its result is not checked, as the upgrade is already stored.
    if (version < 13)
        db.Execute("VACUUM");
    if (progress)
        progress->Close();
    return true;
}
