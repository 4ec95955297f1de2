/*
 * Exercises SQLite::Transaction as a scope guard on a database file: an insert lasts if Commit
 * succeeds and is undone by Rollback or by leaving the scope. The fixture gives each test one open
 * connection and an empty table. Further connections act as a competing writer or reader, which
 * brings out SQLITE_BUSY at the begin or at the commit. Several checks read the connection's last
 * error after the guard has gone, because its clean-up must not replace it.
 */
#include "db/Transaction.h"

#include "db/SQLite.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace
{

class TransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.FileW("t.db");
        ASSERT_EQ(SQLITE_OK, m_db.Open(m_path));
        ASSERT_EQ(SQLITE_OK, m_db.Execute("create table T(Name text)"));
    }

    // Counted on a connection of its own, so only committed rows count.
    int CommittedRows()
    {
        SQLite::Database other;
        // -1 matches no expected count, so a failed open or query cannot pass for zero rows.
        if (other.OpenReadOnly(m_path) != SQLITE_OK)
            return -1;
        SQLite::TablePtr t = other.Query("select count(*) from T");
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    // Members are destroyed in reverse order, so m_db goes before the directory that holds its
    // file.
    testlib::TempDir m_dir;
    wxString m_path;
    SQLite::Database m_db;
};

TEST_F(TransactionTest, OnlyACommitKeepsTheRows)
{
    struct Case
    {
        const char* name;
        std::function<void(SQLite::Transaction&)> end;
        // Rows committed so far: the cases run one after the other on one file.
        int rows;
    };
    const Case cases[] = {
        {"left without an end", [](SQLite::Transaction&) {}, 0},
        {"rolled back", [](SQLite::Transaction& t) { EXPECT_TRUE(t.Rollback()); }, 0},
        {"committed", [](SQLite::Transaction& t) { EXPECT_TRUE(t.Commit()); }, 1},
        // A second end finds nothing to end and undoes nothing.
        {"committed, then rolled back",
         [](SQLite::Transaction& t)
         {
             EXPECT_TRUE(t.Commit());
             EXPECT_FALSE(t.Rollback());
         },
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The inner scope runs the destructor before the checks below; the first case has
            // nothing else to end its transaction.
            SQLite::Transaction t(m_db);
            ASSERT_TRUE(t);
            ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T values ('a')"));
            c.end(t);
        }
        // SQLite reports autocommit as nonzero outside a transaction, so this shows that none was
        // left open.
        EXPECT_NE(0, sqlite3_get_autocommit(m_db.GetHandle()));
        EXPECT_EQ(c.rows, CommittedRows());
    }
}

TEST_F(TransactionTest, RollbackOnLeavingKeepsTheErrorThatMadeTheCallerLeave)
{
    {
        SQLite::Transaction t(m_db);
        ASSERT_TRUE(t);
        m_db.Execute("insert into T values ('a')");
        m_db.Execute("insert into Missing values (1)");
        ASSERT_EQ(SQLITE_ERROR, m_db.GetLastError());
    }
    // A rollback that succeeds would by itself set SQLite's error state to OK, hiding the failed
    // insert from the caller.
    EXPECT_EQ(SQLITE_ERROR, m_db.GetLastError());
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("Missing")) << m_db.GetErrorMessage();
    EXPECT_EQ(0, CommittedRows());
}

TEST_F(TransactionTest, WhatCouldNotBeginEndsNothing)
{
    // Another connection holds the write lock for longer than the retries last.
    SQLite::Database holder;
    ASSERT_EQ(SQLITE_OK, holder.Open(m_path));
    ASSERT_TRUE(holder.BeginTransaction());
    ASSERT_EQ(SQLITE_OK, holder.Execute("insert into T values ('held')"));
    {
        SQLite::Transaction t(m_db);
        EXPECT_FALSE(t);
        EXPECT_EQ(SQLITE_BUSY, m_db.GetLastError());
        EXPECT_FALSE(t.Commit());
        EXPECT_FALSE(t.Rollback());
    }
    EXPECT_EQ(SQLITE_BUSY, m_db.GetLastError());
    EXPECT_TRUE(holder.CommitTransaction());
    EXPECT_EQ(1, CommittedRows());

    // A closed connection is left alone, its last error included.
    SQLite::Database closed;
    closed.SetError(SQLITE_CANTOPEN, wxString());
    {
        SQLite::Transaction t(closed);
        EXPECT_FALSE(t);
    }
    EXPECT_EQ(SQLITE_CANTOPEN, closed.GetLastError());
}

TEST_F(TransactionTest, ADeferredReadHoldsOffCommitsUntilItEnds)
{
    SQLite::Database reader;
    ASSERT_EQ(SQLITE_OK, reader.OpenReadOnly(m_path));
    SQLite::Transaction read(reader, SQLite::TransactionKind::Deferred);
    ASSERT_TRUE(read);
    // A deferred transaction takes no lock until it first reads, so without this query the commit
    // below would meet no reader.
    ASSERT_TRUE(reader.Query("select count(*) from T").MoveFirst());
    SQLite::Transaction write(m_db);
    ASSERT_TRUE(write);
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T values ('a')"));
    // The commit needs the file exclusively and the reader's shared lock prevents that. The
    // failure must leave the transaction open with its row, or the second Commit would have
    // nothing to write.
    EXPECT_FALSE(write.Commit());
    EXPECT_EQ(SQLITE_BUSY, m_db.GetLastError());
    EXPECT_TRUE(read.Rollback());
    EXPECT_TRUE(write.Commit());
    EXPECT_EQ(1, CommittedRows());
}

} // namespace
