#include "db/DatabaseCopy.h"

#include "db/SQLite.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <wx/file.h>
#include <wx/filename.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// A database file alone in its folder, with the one row the copies are told apart by.
class TempDatabase
{
public:
    explicit TempDatabase(const wxString& name) : m_path(m_dir.FileW(name))
    {
        SQLite::Database db;
        if (db.Open(m_path) != SQLITE_OK ||
            db.Execute("create table Infos (Name text, Value text)") != SQLITE_OK ||
            db.Execute("insert into Infos values ('Title', '')") != SQLITE_OK)
            throw std::runtime_error("cannot create the database " + m_path.utf8_string());
    }

    const wxString& Path() const { return m_path; }
    const testlib::TempDir& Dir() const { return m_dir; }

private:
    testlib::TempDir m_dir;
    wxString m_path;
};

void SetTitle(const wxString& path, const wxString& title)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_EQ(SQLITE_OK, db.Execute("update Infos set Value=? where Name='Title'", {title}));
}

wxString Title(const wxString& path)
{
    SQLite::Database db;
    if (db.OpenReadOnly(path) != SQLITE_OK)
        return "<unreadable>";
    SQLite::TablePtr t = db.Query("select Value from Infos where Name='Title'");
    return t.MoveFirst() ? t->GetString("Value") : wxString("<no title>");
}

std::size_t FileCount(const testlib::TempDir& dir)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

TEST(DatabaseCopy, CopiesWhatIsCommittedAndLeavesNoTemporaryFile)
{
    TempDatabase source("a.mvdb");
    SetTitle(source.Path(), "committed");
    // A writer that has not committed changes nothing in the copy.
    SQLite::Database writer;
    ASSERT_EQ(SQLITE_OK, writer.Open(source.Path()));
    ASSERT_EQ(SQLITE_OK, writer.Execute("BEGIN"));
    ASSERT_EQ(SQLITE_OK, writer.Execute("update Infos set Value='pending' where Name='Title'"));

    const wxString target = source.Dir().FileW("b.mvdb");
    tDatabaseCopyError error;
    ASSERT_TRUE(CopyDatabaseFile(source.Path(), target, error)) << error.m_Detail;
    writer.Execute("ROLLBACK");
    EXPECT_EQ("committed", Title(target));
    EXPECT_EQ(2u, FileCount(source.Dir()));

    // A new file is not left as private as its temporary name: colleagues sharing the folder read it
    // as they read any file the user makes.
    const mode_t mask = ::umask(027);
    const wxString fresh = source.Dir().FileW("fresh.mvdb");
    ASSERT_TRUE(CopyDatabaseFile(source.Path(), fresh, error)) << error.m_Detail;
    ::umask(mask);
    struct stat made = {};
    ASSERT_EQ(0, ::stat(fresh.utf8_str(), &made));
    EXPECT_EQ(0640u, made.st_mode & 07777);

    // A WAL database keeps committed pages outside its main file: they reach the copy too.
    TempDatabase wal("w.mvdb");
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(wal.Path()));
        SQLite::TablePtr mode = db.Query("PRAGMA journal_mode=WAL");
        ASSERT_TRUE(mode.MoveFirst());
        ASSERT_EQ("wal", mode->GetString("journal_mode"));
        ASSERT_EQ(SQLITE_OK, db.Execute("PRAGMA wal_autocheckpoint=0"));
        ASSERT_EQ(SQLITE_OK, db.Execute("update Infos set Value='in the log' where Name='Title'"));
        const wxString walTarget = wal.Dir().FileW("copy.mvdb");
        ASSERT_TRUE(CopyDatabaseFile(wal.Path(), walTarget, error)) << error.m_Detail;
        EXPECT_EQ("in the log", Title(walTarget));
    }
}

TEST(DatabaseCopy, BackgroundCopyIsAwaitedByEveryThreadAndCancelLeavesTheTarget)
{
    TempDatabase source("a.mvdb");
    SetTitle(source.Path(), "new");
    TempDatabase target("b.mvdb");
    SetTitle(target.Path(), "old");

    {
        std::atomic<int> finished{0};
        CBackgroundDatabaseCopy copy(source.Path(), target.Path(), [&] { ++finished; });
        std::vector<std::thread> waiters;
        std::atomic<int> copied{0};
        for (int i = 0; i < 4; ++i)
            waiters.emplace_back([&] { copied += copy.Wait() ? 1 : 0; });
        for (std::thread& t : waiters)
            t.join();
        EXPECT_EQ(4, copied.load());
        EXPECT_TRUE(copy.IsFinished());
        copy.Cancel(); // after the end: nothing to undo
        EXPECT_EQ(1, finished.load());
    }
    EXPECT_EQ("new", Title(target.Path()));

    // While a writer holds the source the copy cannot start; cancelling it then leaves the
    // target as it was.
    SetTitle(source.Path(), "newer");
    SQLite::Database writer;
    ASSERT_EQ(SQLITE_OK, writer.Open(source.Path()));
    ASSERT_EQ(SQLITE_OK, writer.Execute("BEGIN EXCLUSIVE"));
    {
        CBackgroundDatabaseCopy copy(source.Path(), target.Path());
        copy.Cancel();
        tDatabaseCopyError error;
        EXPECT_FALSE(copy.Wait(&error));
        EXPECT_NE(tDatabaseCopyError::Kind::None, error.m_Kind);
    }
    writer.Execute("ROLLBACK");
    EXPECT_EQ("new", Title(target.Path()));
    EXPECT_EQ(1u, FileCount(target.Dir()));
}

// A writer killed in the middle of a transaction leaves its journal beside the file; the copy
// that replaces the file must not have that old journal played back into it when it is opened.
TEST(DatabaseCopy, JournalLeftBesideTheTargetIsNotPlayedBackIntoTheCopy)
{
    testlib::TempDir dir;
    const wxString target = dir.FileW("target.db");
    const wxString source = dir.FileW("source.db");
    std::string journal;
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(target));
        ASSERT_EQ(SQLITE_OK, db.Execute("create table Old(v blob)"));
        ASSERT_EQ(SQLITE_OK,
                  db.Execute("with recursive n(i) as (select 1 union all select i + 1 from n where "
                             "i < 200) insert into Old select randomblob(1000) from n"));
        // A cache too small for the change: pages spill into the file before the commit, so the
        // journal is complete on disk, as a large killed transaction leaves it.
        ASSERT_EQ(SQLITE_OK, db.Execute("pragma cache_size=5"));
        ASSERT_EQ(SQLITE_OK, db.Execute("begin immediate"));
        ASSERT_EQ(SQLITE_OK, db.Execute("update Old set v=randomblob(1000)"));
        std::ifstream in((target + "-journal").utf8_string(), std::ios::binary);
        journal.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(SQLITE_OK, db.Execute("rollback"));
    }
    ASSERT_FALSE(journal.empty());
    std::ofstream((target + "-journal").utf8_string(), std::ios::binary) << journal;
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(source));
        ASSERT_EQ(SQLITE_OK, db.Execute("create table Fresh(v text)"));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Fresh values ('kept')"));
    }

    tDatabaseCopyError error;
    ASSERT_TRUE(CopyDatabaseFile(source, target, error)) << error.m_Path;
    EXPECT_FALSE(wxFileName::FileExists(target + "-journal"));
    SQLite::Database copy;
    ASSERT_EQ(SQLITE_OK, copy.Open(target));
    SQLite::TablePtr check = copy.Query("pragma integrity_check");
    ASSERT_TRUE(check.MoveFirst());
    EXPECT_EQ("ok", check->GetCell(0, 0));
    SQLite::TablePtr rows = copy.Query("select v from Fresh");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ("kept", rows->GetCell(0, 0));
}

TEST(DatabaseCopy, FailuresSayWhatFailedAndWhere)
{
    TempDatabase source("a.mvdb");
    const wxString garbage = source.Dir().FileW("garbage.mvdb");
    {
        wxFile file(garbage, wxFile::write);
        ASSERT_TRUE(file.Write(std::string(4096, 'x').c_str(), 4096));
    }
    const wxString missing = source.Dir().FileW("none.mvdb");
    const wxString noFolder = source.Dir().FileW("no/such/folder");
    const std::atomic<bool> cancelled{true};
    using Kind = tDatabaseCopyError::Kind;
    struct Case
    {
        const char* name;
        wxString from;
        wxString to;
        const std::atomic<bool>* cancel;
        Kind kind;
        wxString path;
        int code;
    };
    const Case cases[] = {
        {"missing source", missing, source.Dir().FileW("b.mvdb"), nullptr, Kind::SourceMissing, missing, 0},
        {"not a database", garbage, source.Dir().FileW("b.mvdb"), nullptr, Kind::Database, garbage,
         SQLITE_NOTADB},
        {"no target folder", source.Path(), noFolder + "/b.mvdb", nullptr, Kind::System, noFolder, ENOENT},
        {"cancelled", source.Path(), source.Dir().FileW("b.mvdb"), &cancelled, Kind::Cancelled, source.Path(),
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tDatabaseCopyError error;
        EXPECT_FALSE(CopyDatabaseFile(c.from, c.to, error, c.cancel));
        EXPECT_EQ(c.kind, error.m_Kind);
        EXPECT_EQ(c.path, error.m_Path);
        EXPECT_EQ(c.code, error.m_nCode);
        EXPECT_FALSE(wxFileName::FileExists(c.to));
    }
    // Nothing but the two files made above is left in the folder.
    EXPECT_EQ(2u, FileCount(source.Dir()));
}

} // namespace
