#include "db/DatabaseCopy.h"

#include "db/SQLite.h"
#include "experiment/SettingsRows.h"
#include "testlib/TempExperiment.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/filename.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{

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
    return GetInfoString(db, "Title");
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
    testlib::TempExperiment source("a.mvdb");
    SetTitle(source.Path(), "committed");
    // A writer that has not committed changes nothing in the copy.
    SQLite::Database writer;
    ASSERT_EQ(SQLITE_OK, writer.Open(source.Path()));
    ASSERT_EQ(SQLITE_OK, writer.Execute("BEGIN"));
    ASSERT_EQ(SQLITE_OK, writer.Execute("update Infos set Value='pending' where Name='Title'"));

    const wxString target = source.Dir().FileW("b.mvdb");
    wxString error;
    ASSERT_TRUE(CopyDatabaseFile(source.Path(), target, error)) << error;
    writer.Execute("ROLLBACK");
    EXPECT_EQ("committed", Title(target));
    EXPECT_EQ(2u, FileCount(source.Dir()));

    // A WAL database keeps committed pages outside its main file: they reach the copy too.
    testlib::TempExperiment wal("w.mvdb");
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(wal.Path()));
        SQLite::TablePtr mode = db.Query("PRAGMA journal_mode=WAL");
        ASSERT_TRUE(mode.MoveFirst());
        ASSERT_EQ("wal", mode->GetString("journal_mode"));
        ASSERT_EQ(SQLITE_OK, db.Execute("PRAGMA wal_autocheckpoint=0"));
        ASSERT_EQ(SQLITE_OK, db.Execute("update Infos set Value='in the log' where Name='Title'"));
        const wxString walTarget = wal.Dir().FileW("copy.mvdb");
        ASSERT_TRUE(CopyDatabaseFile(wal.Path(), walTarget, error)) << error;
        EXPECT_EQ("in the log", Title(walTarget));
    }
}

TEST(DatabaseCopy, BackgroundCopyIsAwaitedByEveryThreadAndCancelLeavesTheTarget)
{
    testlib::TempExperiment source("a.mvdb");
    SetTitle(source.Path(), "new");
    testlib::TempExperiment target("b.mvdb");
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
        wxString error;
        EXPECT_FALSE(copy.Wait(&error));
        EXPECT_FALSE(error.empty());
    }
    writer.Execute("ROLLBACK");
    EXPECT_EQ("new", Title(target.Path()));
    EXPECT_EQ(1u, FileCount(target.Dir()));
}

} // namespace
