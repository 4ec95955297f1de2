/*
 * Makes experiment databases in the form of older schema versions by working backwards.
 * MakeOldExperimentFile creates the current schema, undoes the upgrade steps above the wanted
 * version, newest first, then swaps in an older Tests table where undoing columns is not enough,
 * and finally adds the Infos rows for that version. The order matters, because the undo steps
 * still alter tables that the swap replaces. A failing statement throws, so a test does not go on
 * with a half-made file.
 */
#include "testlib/OldExperiment.h"

#include "db/SQLite.h"
#include "experiment/ExperimentDb.h"

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace testlib
{

namespace
{

// What each step of the upgrade adds, undone from the current schema newest first.
struct tStepAdds
{
    // The step is undone for versions below this number: a file of version 18 keeps what step 18
    // added, one of version 17 loses it.
    int threshold;
    std::vector<const char*> columns; // "Table.Column"
    std::vector<const char*> tables;
};

// Must stay in descending order of threshold, since the loop that undoes the steps stops at the
// first one the version already has. The order also lets columns go before their table:
// Results.File (11) and Results.Chart (7) are dropped before Results itself (3), and the other way
// round the column drops would fail.
const std::vector<tStepAdds> kSteps = {
    {24, {"Videos.Infos"}, {}},
    {23, {"Protocols.MaxIdZone"}, {}},
    {22,
     {"Fields.IdZone", "Choices.IdZone", "Protocols.Behaviors", "Protocols.NameTestAuto",
      "TestsPoints.Behaviors"},
     {}},
    {19, {}, {"ReportsData"}},
    {18, {"Zones.bMovable", "Fields.IdProtocol"}, {"MovableZones"}},
    {16, {"Zones.HiddenZone"}, {}},
    {15, {"Protocols.Params", "Protocols.ScreenShot"}, {}},
    {13, {}, {"Videos"}},
    {12, {}, {"Favorites"}},
    {11, {"Protocols.InactivityDelay", "Protocols.InactivityUnit", "Results.File"}, {}},
    {10, {"Protocols.HeadDetection", "Protocols.Animals", "Animals.AnimalSize", "Animals.DefaultArena"}, {}},
    {9,
     {"Zones.DetectInZone", "Zones.PercentEntry", "Zones.PercentExit", "Zones.CountEntryIfInZoneAtStart",
      "TestsPoints.HeadDetection"},
     {}},
    {8, {"Filters.Formule", "Protocols.SecArenas"}, {}},
    {7, {"Results.Chart"}, {}},
    {4, {}, {"Filters"}},
    {3, {"Protocols.Img", "Protocols.DefaultResult"}, {"Results", "Colors"}},
    {2, {}, {"ImgRef"}},
};

// Puts the statement and the database's message into the exception, so that a schema change which
// breaks one of the steps shows which one.
void Exec(SQLite::Database& db, const wxString& sql)
{
    if (db.Execute(sql) != SQLITE_OK)
        throw std::runtime_error("old experiment fixture: " + sql.utf8_string() + ": " +
                                 db.GetErrorMessage().utf8_string());
}

// Tests and TestsPoints as the rebuild at version 6 made them, with what later steps add up to
// the version.
void MakeRebuiltTests(SQLite::Database& db, int version)
{
    // The current tables go first because the statements below create others under the same names.
    Exec(db, "drop table Tests");
    Exec(db, "drop table TestsPoints");
    Exec(db,
         "create table Tests(Id integer PRIMARY KEY AUTOINCREMENT, Title text default '', Fields text "
         "default '', Comment text default '', IdAnimal integer, ForecastDateAcq integer default 0, DateAcq "
         "integer default 0, DateAnalyse integer default 0, IdProtocol integer default -1, ParamsDetection "
         "text default '', Source text default '', ImgWidth integer default 0, ImgHeight integer default 0, "
         "Status integer default 0, Deleted integer default 0, Scale real default 0, InfosAnalyse text "
         "default '', AdjustArena text default '', Duration integer default 0, Distance real default 0, "
         "AverageSpeed real default 0, MaxSpeed real default 0, AverageAccel real default 0, MaxAccel real "
         "default 0, MaxRawSpeed real default 0, Inactive integer default 0, Color integer default -1)");
    Exec(db, "create table TestsPoints(Id integer PRIMARY KEY, ListePoints blob, PointsAnalyse blob)");
    // The columns pile up with the version: 7 gets none of these three, 9 gets IdArena and
    // HeadDetection, 12 gets them all.
    if (version >= 8)
        Exec(db, "alter table Tests add column IdArena integer default -1");
    if (version >= 9)
        Exec(db, "alter table TestsPoints add column HeadDetection integer default 0");
    if (version >= 10)
        Exec(db, "alter table Tests add column VideoFileVersion integer default 0");
}

// Tests before the rebuild: the source a path, the picture size and the track blobs in the row.
void MakeFirstTests(SQLite::Database& db, int version)
{
    Exec(db, "drop table Tests");
    // Not created again: in these versions the points are the ListePoints blob of the Tests row.
    Exec(db, "drop table TestsPoints");
    wxString sql =
        "create table Tests(Id integer PRIMARY KEY AUTOINCREMENT, Title text default '', Fields text "
        "default '', Comment text default '', IdAnimal integer, DateAcq integer default 0, DateAnalyse "
        "integer default 0, IdProtocol integer default -1, ParamsDetection text default '', Source "
        "text default '', ImgWidth integer default 0, ImgHeight integer default 0, Status integer "
        "default 0, End integer default 0, Deleted integer default 0, Scale real default 0, Duration "
        "integer default 0, Distance real default 0, AverageSpeed real default 0, MaxSpeed real "
        "default 0, ListePoints blob)";
    Exec(db, sql);
    if (version >= 1)
    {
        Exec(db, "alter table Tests add column PointsAnalyse blob");
        Exec(db, "alter table Tests add column InfosAcq integer default 0");
    }
    if (version >= 2)
        Exec(db, "alter table Tests add column AdjustArena text default ''");
    if (version >= 3)
    {
        Exec(db, "alter table Tests add column InfosAnalyse text default ''");
        Exec(db, "alter table Tests add column Color integer default -1");
    }
    // The last addition before the rebuild, so versions 4 and 5 get the same table and differ only
    // in their VersionDB value.
    if (version >= 4)
    {
        Exec(db, "alter table Tests add column ForecastAcq integer default 0");
        Exec(db, "alter table Tests add column AverageAccel real default 0");
        Exec(db, "alter table Tests add column MaxAccel real default 0");
    }
}

} // namespace

void MakeOldExperimentFile(SQLite::Database& db, const wxString& path, int version)
{
    if (db.Open(path) != SQLITE_OK)
        throw std::runtime_error("old experiment fixture: cannot create " + path.utf8_string());
    for (const char* statement : kExperimentSchema)
        Exec(db, statement);
    for (const tStepAdds& step : kSteps)
    {
        // For version 12 the steps 24 down to 13 are undone and the loop ends at 12. A version of
        // 24 or more undoes nothing.
        if (step.threshold <= version)
            break;
        for (const char* column : step.columns)
        {
            // "Videos.Infos" becomes "alter table Videos drop column Infos".
            const wxString text(column);
            Exec(db, "alter table " + text.BeforeFirst('.') + " drop column " + text.AfterFirst('.'));
        }
        for (const char* table : step.tables)
            Exec(db, wxString("drop table ") + table);
    }
    // Only after the loop: step 22 drops TestsPoints.Behaviors, a column the replacement tables do
    // not have, so replacing them earlier would make that drop fail. From 13 on, the current
    // tables less the undone columns are used as they are.
    if (version < 6)
        MakeFirstTests(db, version);
    else if (version < 13)
        MakeRebuiltTests(db, version);
    // The rows add up with the version: 5 gets only VersionDB, 8 gets FileType too, and 10 gets
    // all three.
    if (version >= 8)
        Exec(db, "insert into Infos(Name, Value) values ('FileType','Morvena')");
    if (version >= 10)
        Exec(db, "insert into Infos(Name, Value) values ('Animals','0|1|6|5|50|10|70')");
    if (version > 0)
        Exec(db, wxString::Format("insert into Infos(Name, Value) values ('VersionDB','%d')", version));
}

void CreateOldPointTable(SQLite::Database& db, int idTest)
{
    // The test's id is part of the table name: 7 gives Test_7.
    Exec(db, wxString::Format(
                 "create table Test_%d(NumFrame integer, MilliSec integer, ImgX integer, ImgY "
                 "integer, BlobLeft integer, BlobTop integer, BlobRight integer, BlobBottom integer, "
                 "Contour text)",
                 idTest));
}

std::set<wxString> ColumnsOf(SQLite::Database& db, const wxString& table)
{
    std::set<wxString> columns;
    SQLite::TablePtr t = db.Query("PRAGMA table_info('" + table + "')");
    // MoveFirst already stands on the first row, so that row is read before the first MoveNext.
    if (t.MoveFirst())
        do
            columns.insert(t->GetString("name"));
        while (t->MoveNext());
    return columns;
}

} // namespace testlib
