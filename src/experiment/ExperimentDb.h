#pragma once

// The experiment file: its schema (version 24), its creation, the test by which a file is taken
// for an experiment file, and the ends of every write and run of reads. Every operation on the
// file opens its own SQLite::Database with OpenExperimentDb for its own length.

#include "db/DatabaseCopy.h"
#include "db/SQLite.h"
#include "db/Transaction.h"

#include <wx/string.h>

#include <array>

inline constexpr int kExperimentSchemaVersion = 24;

// The CREATE statements of a new file, in the order they run. SQLite keeps them as written,
// declared types and defaults included, and readers of old files rely on that.
extern const std::array<const char*, 16> kExperimentSchema;

// What the file functions need of the open experiment. The experiment object installs itself
// when an experiment opens and removes itself when it closes (user-interface thread); workers
// call these while the experiment stays open, so implementations must be thread-safe.
class CExperimentFileHost
{
public:
    virtual ~CExperimentFileHost() = default;
    // The experiment file itself.
    virtual wxString GetExperimentPath() const = 0;
    // The file every read and write goes to: the working copy, or the experiment file.
    virtual wxString GetWorkingPath() const = 0;
    // A read-only experiment commits nothing.
    virtual bool IsReadOnly() const = 0;
    virtual void SetModified() = 0;
    // The temporary recording of the page that records, where a video not stored yet lies.
    virtual wxString GetTempRecordingPath() const { return wxString(); }
};

// Returns the previous host; null removes it. Not owned.
CExperimentFileHost* SetExperimentFileHost(CExperimentFileHost* host);
CExperimentFileHost* GetExperimentFileHost();

// A null path is the open experiment's working file (false when none is open). readOnly opens
// an existing file read-only; checkVersion refuses a file that is not an experiment file (last
// error SQLITE_NOTADB, database closed); create makes a new schema-24 file when none exists at
// the path. True when the database is open on an acceptable file.
bool OpenExperimentDb(SQLite::Database& db, const wxString* path, bool readOnly, bool checkVersion,
                      bool create);

// Ends a write transaction: commit and mark the experiment modified, or tell the user (text 239)
// and roll back. A read-only experiment rolls back in silence. A transaction that could not
// begin is told as a failed write. A write of derived rows only (the report-data cache), which
// the user did not make and loses nothing when left unsaved, passes marksModified false.
bool CommitExperimentWrite(SQLite::Transaction& write, bool marksModified = true);

// Ends a run of reads: text 523 when the database holds an error, then a rollback. True when
// no error is left.
bool ReportExperimentReadError(SQLite::Transaction& read);

// The reason of a failed copy of the experiment file, as told to the user.
wxString DescribeCopyError(const tDatabaseCopyError& error);

// The per-test point table "Test_%d" of an old file exists.
bool DbTableExists(SQLite::Database& db, int idTest);

// The table has the column, names compared without regard to case. False when the database is
// closed or already holds an error.
bool DbColumnExists(SQLite::Database& db, const wxString& table, const wxString& column);
