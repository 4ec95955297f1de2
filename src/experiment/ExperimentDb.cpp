/*
 * Creates, recognises and opens the SQLite file of an experiment, and ends the transactions run on
 * it. A caller brings its own database object to OpenExperimentDb, which takes the path from its
 * argument or from the installed host, makes the file if asked and tests it by its content. The
 * work then runs in a transaction that is handed to CommitExperimentWrite or
 * ReportExperimentReadError, where a failure is told to the user. The functions return a plain
 * bool, and the reason, where there is one, stays in the database object as its last error. The
 * host pointer is the one piece of changing state shared here, and it must be installed before a
 * null path can work.
 */
#include "experiment/ExperimentDb.h"

#include "core/AppCore.h"
#include "experiment/TableColumns.h"
#include "platform/OwnFile.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <sqlite3.h>
#include <wx/filename.h>

#include <atomic>
#include <cstring>

// Adjacent literals join into one string, so the commas alone separate the statements: a lost
// comma would merge two tables into one. The bound of 16 is repeated in the header and must grow
// with the list. Were it larger than the list, the creation loop would pass null pointers to
// Execute.
const std::array<const char*, 16> kExperimentSchema = {
    "create table Choices(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', IdField integer "
    "default "
    "-1, Ordre integer default 0, IdZone integer default -1)",
    "create table Fields(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', IdProtocol integer "
    "default -1, IdZone integer default -1, Unit text default '', Ordre integer default 0, Category integer "
    "default 0, Type integer default 0)",
    "create table Animals(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', MinSize integer, "
    "MaxSize integer, Notes text default '', Fields text default '', Status integer default 0, Deleted "
    "integer default 0, AnimalSize text default '', DefaultArena text default '')",
    "create table Tests(Id integer PRIMARY KEY AUTOINCREMENT, Title text default '', Fields text default '', "
    "Comment text default '', IdAnimal integer, ForecastDateAcq integer default 0, DateAcq integer default "
    "0, DateAnalyse integer default 0, IdProtocol integer default -1, ParamsDetection text default '', "
    "Source integer default -1, Status integer default 0, Deleted integer default 0, Scale real default 0, "
    "InfosAnalyse text default '', AdjustArena text default '', Duration integer default 0, Distance real "
    "default 0, AverageSpeed real default 0, MaxSpeed real default 0, AverageAccel real default 0, MaxAccel "
    "real default 0, MaxRawSpeed real default 0, Inactive integer default 0, Color integer default -1, "
    "IdArena integer default -1)",
    "create table TestsPoints(Id integer PRIMARY KEY, HeadDetection integer default 0, PointsAnalyse blob, "
    "Behaviors blob)",
    "create table Protocols(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Notes text default "
    "'', Width integer default 0, Height integer default 0, RulerLength integer, RulerUnit integer, Source "
    "default '', Webcam integer default 0, MaxFps integer default -1, Crop text default '', Diagram text "
    "default '', MaxDuration integer default -1, MaxTypeDuration integer default 1, DelayRecordNoA integer "
    "default 0, TypeDelayRecordNoA integer default 1, FormatRecordNoA integer default -1, DurationRecordNoA "
    "integer default 0, TypeDurationRecordNoA integer default 1, Img blob, DefaultResult integer default "
    "-1, SecArenas text default '', HeadDetection integer default 0, Animals text default '', "
    "InactivityDelay integer default 0, InactivityUnit integer default 0, Params text default '', "
    "NameTestAuto text default '', Behaviors text default '', ScreenShot blob, MaxIdZone integer default -1)",
    "create table Zones(Id integer, IdProtocol integer, Name text default '', bArena integer default 0, "
    "bPoly "
    "integer default 0, TypeRect integer default 0, Points text default '', LineColor integer default "
    "16610052, LineWidth integer default 2, BkgColor integer default 16777215, BkgStyle integer default 0, "
    "BkgHatch integer default 3, BkgOutside integer default 0, Ordre integer default 0, DetectInZone "
    "integer default 0, PercentEntry integer default 70, PercentExit integer default 50, "
    "CountEntryIfInZoneAtStart integer default 0, HiddenZone text default '', bMovable integer default 0)",
    "create table ImgRef(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Gray integer, Width "
    "integer default 0, Height integer default 0, Img blob)",
    "create table Results(Id integer PRIMARY KEY AUTOINCREMENT, IdProtocol integer, Name text default '', "
    "Config text default '', Filter text default '', GroupBy text default '', Collapsed text default '', "
    "Checked text default '', Columns text default '', SldCurve integer default 50, ShowCurve integer "
    "default 1, Chart text default '', File integer default '')",
    "create table Colors(Ref text, Color integer, IdResult integer default -1)",
    "create table Filters(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Type integer default "
    "0, "
    "List text default '', Formule text default '', Logic text default '', IdProtocol integer default -1, "
    "GroupBy text default '', Collapsed text default '')",
    "create table Favorites(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', IdProtocol integer, "
    "IdReport integer, IdFilter integer, GroupBy text default '', OrderTests integer default -1, Collapsed "
    "text default '', Checked text default '', Columns text default '', SldCurve integer default 50, "
    "TypeView integer default 1, Chart text default '', File integer default '', bUpdateFile integer default "
    "0)",
    "create table Videos(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', Notes text default '', "
    "File text default '', IdProtocol integer default -1, Status integer default 0, DateAcq integer, "
    "NbFrames integer, Duration integer, Width integer default 0, Height integer default 0, ListePoints "
    "blob, Infos text default '')",
    "create table MovableZones(Id integer PRIMARY KEY AUTOINCREMENT, Name text default '', IdProtocol "
    "integer, IdZone integer, X integer default 0, Y integer default 0, Adjusted_X integer default 0, "
    "Adjusted_Y integer default 0, Adjusted_Angle integer default 0)",
    "create table ReportsData(IdReport integer, IdTest integer, Data blob, UNIQUE(IdReport, IdTest))",
    "create table Infos(Name text, Value text)",
};

namespace
{

// Atomic because workers read it while the user-interface thread may change it. That covers the
// pointer and not the life of the object behind it, so the host has to outlive the work that uses
// it. Each function loads it once into a local, so that its null test and its calls concern the
// same host.
std::atomic<CExperimentFileHost*> g_host{nullptr};

// Files older than version 8 have no FileType row.
constexpr int kFirstVersionWithFileType = 8;

void MarkExperimentModified()
{
    CExperimentFileHost* host = g_host.load();
    // A file can be created by explicit path with no experiment open, and then there is nothing to
    // mark.
    if (!host || host->IsReadOnly())
        return;
    host->SetModified();
    // With a working copy the title shows that the experiment file itself is not saved yet.
    if (AppCore().m_Settings.UseTempFile)
        platform::Ui().RefreshMainTitle();
}

// Text 239 or 523 with the code and message; the message is taken before any rollback changes it.
void ShowDbError(int textId, int code, const wxString& message)
{
    platform::Ui().MessageBox(FormatLang(textId, code, message), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
}

// Builds the whole file in one transaction, so that a failure part way leaves no partial schema
// behind. On success the database stays open for the caller, and on failure it is closed with the
// error kept.
bool CreateExperimentFile(SQLite::Database& db, const wxString& path, bool noFollow)
{
    if ((noFollow ? db.OpenNoFollow(path) : db.Open(path)) != SQLITE_OK)
    {
        db.Close();
        return false;
    }
    // The transaction begins in its constructor, and the test below tells whether that worked.
    // Without it each statement would commit by itself.
    SQLite::Transaction create(db);
    if (!create)
    {
        db.Close();
        return false;
    }
    // Results are not tested one by one. The single look at the last error before the commit
    // stands for all the statements, which relies on the database holding an error until then.
    for (const char* statement : kExperimentSchema)
        db.Execute(statement);
    // The version comes from the constant, giving the row ('VersionDB','24'), so a new file needs
    // no conversion when it is opened.
    db.Execute(wxString::Format("insert into Infos(Name, Value) values ('VersionDB','%d')",
                                kExperimentSchemaVersion));
    // IsExperimentFile demands this row from version 8 on. A new file without it would be refused
    // at its next opening.
    db.Execute("insert into Infos(Name, Value) values ('FileType','Morvena')");
    db.Execute("insert into Infos(Name, Value) values ('Title','')");
    db.Execute("insert into Infos(Name, Value) values ('Notes','')");
    db.Execute("insert into Infos(Name, Value) values ('Smooth','')");
    // The default animal size: version 0, flag 1, class 6, the scaled bounds of 10 and 70, then
    // 10 and 70 themselves.
    db.Execute(wxString::Format("insert into Infos(Name, Value) values ('Animals','%s')",
                                wxString::Format("%d|%d|%d|%d|%d|%d|%d", 0, 1, 6, 5, 50, 10, 70)));
    // The commit is tried only when no error is held, and a failed commit takes the same way out
    // as a failed statement.
    if (db.GetLastError() != SQLITE_OK || !create.Commit())
    {
        // The rollback needs the connection and so comes before the close. Both run inside
        // KeepErrorAcross so that the caller still finds the error that stopped the creation.
        db.KeepErrorAcross(
            [&]
            {
                create.Rollback();
                db.Close();
            });
        return false;
    }
    MarkExperimentModified();
    return true;
}

// Judges by content, not by name. Version 24 must have the right FileType row, while version 7, or
// a file with no version row (version stays 0), passes if it has a Protocols table. A version
// above the current one is accepted too, so whoever opens the file must compare versions itself.
bool IsExperimentFile(SQLite::Database& db)
{
    int version = 0;
    {
        SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
        if (t.MoveFirst())
            version = t->GetFirstInt();
    }
    if (version >= kFirstVersionWithFileType)
    {
        SQLite::TablePtr t = db.Query("select Value from Infos where name='FileType'");
        wxString type;
        // The order matters: the row must exist before its column is read, and the text is
        // compared only after a successful read.
        return t.MoveFirst() && SQLite::ReadColumns(*t, InfoValueColumns(), type, db) && type == "Morvena";
    }
    SQLite::TablePtr t = db.Query("PRAGMA table_info('Protocols')");
    return t.MoveFirst() && db.GetLastError() == SQLITE_OK;
}

} // namespace

// Reading the old pointer and storing the new one is a single atomic step, so the returned host is
// exactly the one replaced.
CExperimentFileHost* SetExperimentFileHost(CExperimentFileHost* host)
{
    return g_host.exchange(host);
}

CExperimentFileHost* GetExperimentFileHost()
{
    return g_host.load();
}

// Settles the path first, then whether the file may be touched, and only then opens it. A false
// return does not always come with an error code: an empty path, or a missing file without create,
// returns before the database is used.
bool OpenExperimentDb(SQLite::Database& db, const wxString* path, bool readOnly, bool checkVersion,
                      bool create)
{
    wxString file;
    // The working copy is ours only while it is a regular file of our own: never reached
    // through a link planted under its name.
    bool noFollow = false;
    if (path)
        file = *path;
    else if (CExperimentFileHost* host = g_host.load())
    {
        // This call can block. CExperimentDocument::GetWorkingPath waits for a background copy to
        // finish, and returns an empty path if that copy failed, which ends the opening below.
        file = host->GetWorkingPath();
        // With the experiment "a.mvdb" and its copy "a.mvdb~" the paths differ and links are
        // refused. When both are the same file, or the caller gave a path, links are followed,
        // since users may open an experiment through a link of their own.
        noFollow = file != host->GetExperimentPath();
    }
    if (file.empty())
        return false;

    if (noFollow)
    {
        const platform::tFoundFile found = platform::LookAtFile(file);
        // SQLite would roll a planted journal into the copy.
        if (!platform::IsMissingOrOwnFile(found) ||
            !platform::IsMissingOrOwnFile(platform::LookAtFile(file + "-journal")))
        {
            // The refusal is decided here without asking SQLite, so the code is set by hand for
            // the caller to find.
            db.Close();
            db.SetError(SQLITE_CANTOPEN, wxString());
            return false;
        }
        if (found.kind == platform::FoundFile::Missing)
            return create && CreateExperimentFile(db, file, true);
    }
    else if (!wxFileName::FileExists(file))
    {
        if (!create)
            return false;
        // A created file is open for writing even if readOnly was asked, and skips the check below
        // because the rows just written satisfy it.
        return CreateExperimentFile(db, file, false);
    }

    // The look at the file above and this opening are two separate moments. Opening without
    // following links again refuses a link put there in between.
    const int rc = noFollow ? (readOnly ? db.OpenReadOnlyNoFollow(file) : db.OpenNoFollow(file))
                            : (readOnly ? db.OpenReadOnly(file) : db.Open(file));
    if (rc != SQLITE_OK)
    {
        // The failed open kept its code as the last error.
        db.Close();
        return false;
    }
    if (!checkVersion)
        return true;
    if (IsExperimentFile(db))
        return true;
    // CExperimentDocument::ReportOpenFailure chooses its message by this code, so a foreign file
    // is told apart from one that could not be opened.
    db.Close();
    db.SetError(SQLITE_NOTADB, wxString());
    return false;
}

bool CommitExperimentWrite(SQLite::Transaction& write, bool marksModified)
{
    SQLite::Database& db = write.GetDatabase();
    CExperimentFileHost* host = g_host.load();
    // Tested here as well as at opening, because an experiment can become read-only later:
    // CExperimentDocument does so when its background copy turns out damaged. The caller gets
    // false with no message and perhaps no error code.
    if (host && host->IsReadOnly())
    {
        write.Rollback();
        return false;
    }
    // Catches statements that failed earlier, so callers may run several writes and leave the
    // checking to this function. Committing here would store only the part that worked.
    if (db.GetLastError() != SQLITE_OK)
    {
        ShowDbError(IDS_MSG_DB_WRITE_ERROR, db.GetLastError(), db.GetErrorMessage());
        write.Rollback();
        return false;
    }
    if (!write.Commit())
    {
        ShowDbError(IDS_MSG_DB_WRITE_ERROR, db.GetLastError(), db.GetErrorMessage());
        // The failed commit is what the caller must see, not the rollback's outcome.
        db.KeepErrorAcross([&write] { write.Rollback(); });
        return false;
    }
    // Reached only after a successful commit, so a failed write does not make the experiment look
    // changed.
    if (marksModified)
        MarkExperimentModified();
    return true;
}

// Nothing was written, so a rollback is enough to end the transaction. With no error held, the
// result is that of the rollback itself.
bool ReportExperimentReadError(SQLite::Transaction& read)
{
    SQLite::Database& db = read.GetDatabase();
    const int code = db.GetLastError();
    if (code == SQLITE_OK)
        return read.Rollback();
    ShowDbError(IDS_MSG_DB_READ_ERROR, code, db.GetErrorMessage());
    // A successful rollback must not turn the failed read into a success.
    db.KeepErrorAcross([&read] { read.Rollback(); });
    return false;
}

// The meaning of m_nCode depends on the kind: an SQLite code for Database, an errno value for
// System. Kind::None gives an empty text.
wxString DescribeCopyError(const tDatabaseCopyError& error)
{
    using Kind = tDatabaseCopyError::Kind;
    switch (error.m_Kind)
    {
    case Kind::None:
        break;
    case Kind::SourceMissing:
        return FormatLang(IDS_MSG_FILE_DOES_NOT_EXIST, error.m_Path);
    case Kind::Cancelled:
        return FormatLang(IDS_MSG_COPY_CANCELLED, error.m_Path);
    case Kind::Database:
        return FormatLang(IDS_MSG_COPY_DATABASE_ERROR, error.m_Path, error.m_nCode, error.m_Detail);
    case Kind::System:
        return FormatLang(IDS_MSG_COPY_SYSTEM_ERROR, error.m_Path,
                          wxString::FromUTF8(std::strerror(error.m_nCode)));
    case Kind::Truncated:
        return FormatLang(IDS_MSG_COPY_TRUNCATED, error.m_Path);
    }
    return wxString();
}

bool DbTableExists(SQLite::Database& db, int idTest)
{
    if (!db.IsOpen())
        return false;
    // The name is bound as a value: test 12 looks for "Test_12". The comparison is exact, upper
    // and lower case included.
    SQLite::TablePtr t = db.Query("SELECT name FROM sqlite_master WHERE type='table' and name=?",
                                  {wxString::Format("Test_%d", idTest)});
    return t.MoveFirst();
}

// An unknown table yields no rows and so gives false. As a held error gives false too, a caller
// that means to add the column should look at the last error first.
bool DbColumnExists(SQLite::Database& db, const wxString& table, const wxString& column)
{
    if (!db.IsOpen() || db.GetLastError() != SQLITE_OK)
        return false;
    // The table-valued form of PRAGMA table_info takes the table name as a parameter.
    SQLite::TablePtr t = db.Query("select name from pragma_table_info(?)", {table});
    // Both sides are lowered because SQLite ignores case in column names: "MaxIdZone" and
    // "maxidzone" are the same column, and adding the second would fail.
    const wxString wanted = column.Lower();
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        if (t->GetString("name").Lower() == wanted)
            return true;
    }
    return false;
}
