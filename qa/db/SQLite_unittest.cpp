/*
 * Exercises the SQLite wrapper against real database files: queries, cell conversions, bound
 * values, blobs, transactions, opening modes and lock waits. A query returns an owned table of
 * texts with a current row, and getters fall back to defaults where there is no row or column.
 * Failures are kept as a last error that later successes do not clear, so tests call
 * ClearLastError or BeginTransaction before they expect a clean state. The lock tests use several
 * connections to one file, some on their own thread, with promises to fix the order.
 */
#include "db/SQLite.h"

#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <future>
#include <numeric>
#include <thread>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Value has no declared type, so SQLite applies no conversion and stores what was bound. Data is
// not null, so an empty blob that was bound as null would be refused.
class SQLiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.FileW("test.db");
        ASSERT_EQ(SQLITE_OK, m_db.Open(m_path));
        ASSERT_EQ(SQLITE_OK,
                  m_db.ExecuteScript("create table T(Id integer primary key, Name text, Value);"
                                     "create table B(Id integer primary key, Data blob not null);"));
    }

    // The text is put straight after "from", so a caller may add a where clause to the table name.
    // The result is -1 when the query gives no row, which no real count can be.
    int Count(const wxString& table)
    {
        SQLite::TablePtr t = m_db.Query("select count(*) from " + table);
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    bool TableExists(const wxString& name)
    {
        SQLite::TablePtr t = m_db.Query("select 1 from sqlite_master where type='table' and name=?", {name});
        return t.MoveFirst();
    }

    // The database is declared after the folder and so is destroyed first, before the folder that
    // holds its file.
    testlib::TempDir m_dir;
    wxString m_path;
    SQLite::Database m_db;
};

// An empty result is not an error: the table exists, its current row is -1, and the last error
// stays SQLITE_OK. Getters then give their defaults, which is -1 for the id but 0 for the first
// integer.
TEST_F(SQLiteTest, EmptyResultHasNoCurrentRow)
{
    SQLite::TablePtr t = m_db.Query("select Id, Name from T");
    ASSERT_TRUE(t);
    EXPECT_EQ(0, t->GetRowCount());
    EXPECT_EQ(-1, t->m_nCurrentRow);
    EXPECT_FALSE(t.MoveFirst());
    EXPECT_FALSE(t->MoveNext());
    EXPECT_EQ(nullptr, t->GetValue("Id"));
    EXPECT_EQ(-1, t->GetId());
    EXPECT_EQ(0, t->GetFirstInt());
    EXPECT_FALSE(t->GetBool("Id"));
    EXPECT_EQ(SQLITE_OK, m_db.GetLastError());

    // MoveFirst on the pointer itself also covers a null table, so callers can test a query in one
    // call.
    EXPECT_FALSE(SQLite::TablePtr().MoveFirst());
}

TEST_F(SQLiteTest, RowsComeInOrderAndStepping)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(SQLITE_OK,
                  m_db.Execute("insert into T(Id, Name) values(?, ?)", {i * 10, wxString::Format("n%d", i)}));
    SQLite::TablePtr t = m_db.Query("select Id, Name from T order by Id");
    ASSERT_EQ(3, t->GetRowCount());
    ASSERT_EQ(2, t->GetColCount());
    EXPECT_EQ("Id", t->GetColName(0));
    // The first row is current as soon as the query returns, before any call to MoveFirst.
    EXPECT_EQ(0, t->m_nCurrentRow);
    wxString seen;
    for (bool ok = t->MoveFirst(); ok; ok = t->MoveNext())
        seen += wxString::Format("%d=%s;", t->GetId(), t->GetString("name"));
    EXPECT_EQ("10=n1;20=n2;30=n3;", seen);
    // Stepping off the last row sets the current row back to -1 rather than leaving it at the row
    // count.
    EXPECT_EQ(-1, t->m_nCurrentRow);

    // A caller that steps the row past the end reads nothing rather than past the buffer.
    t->m_nCurrentRow = 3;
    EXPECT_EQ(nullptr, t->GetValue("Id"));
    EXPECT_EQ(0, t->GetFirstInt());

    // Release hands the table over to the caller, who must delete it, and leaves the pointer
    // empty.
    std::unique_ptr<SQLite::Table> taken(t.Release());
    EXPECT_FALSE(t);
    EXPECT_EQ(3, taken->GetRowCount());
}

// A failed query on an open database still returns a table, with no rows and no columns, so the
// caller learns of the failure from the last error and not from a null pointer.
TEST_F(SQLiteTest, MissingTableLastErrorRules)
{
    SQLite::TablePtr t = m_db.Query("select * from Missing");
    ASSERT_TRUE(t);
    EXPECT_EQ(0, t->GetRowCount());
    EXPECT_EQ(0, t->GetColCount());
    EXPECT_FALSE(t.MoveFirst());
    EXPECT_EQ(SQLITE_ERROR, m_db.GetLastError());
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("Missing"));

    // Success does not clear an earlier failure, so a run of writes is tested once.
    EXPECT_EQ(SQLITE_OK, m_db.Execute("insert into T(Name) values('a')"));
    EXPECT_EQ(SQLITE_ERROR, m_db.GetLastError());
    EXPECT_EQ(SQLITE_OK, m_db.ExecuteScript("insert into T(Name) values('b');"));
    EXPECT_EQ(SQLITE_ERROR, m_db.GetLastError());

    // Starting a transaction is what resets the last error, so a check before the commit covers
    // just the writes made since.
    EXPECT_TRUE(m_db.BeginTransaction());
    EXPECT_EQ(SQLITE_OK, m_db.GetLastError());
    EXPECT_TRUE(m_db.CommitTransaction());
}

TEST_F(SQLiteTest, RunOfWritesRollsBackOnAnyFailure)
{
    // The middle write fails while those around it succeed. The last error still shows the failure
    // after the third, and the rollback removes both good rows, so the count is 0.
    ASSERT_TRUE(m_db.BeginTransaction());
    m_db.Execute("insert into T(Name) values('kept?')");
    m_db.Execute("insert into Missing values(1)");
    m_db.Execute("insert into T(Name) values('after')");
    ASSERT_EQ(SQLITE_ERROR, m_db.GetLastError());
    // The message told to the user is the failing statement's, not that of the one after it.
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("Missing")) << m_db.GetErrorMessage().utf8_string();
    EXPECT_TRUE(m_db.RollbackTransaction());
    EXPECT_EQ(0, Count("T"));

    ASSERT_TRUE(m_db.BeginTransaction());
    m_db.Execute("insert into T(Name) values('one')");
    m_db.Execute("insert into T(Name) values('two')");
    ASSERT_EQ(SQLITE_OK, m_db.GetLastError());
    EXPECT_TRUE(m_db.CommitTransaction());

    // A second connection sees committed data only, so its count of 2 shows that the commit
    // reached the file.
    SQLite::Database other;
    ASSERT_EQ(SQLITE_OK, other.Open(m_path));
    SQLite::TablePtr t = other.Query("select count(*) from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(2, t->GetFirstInt());

    // Without an open transaction, commit fails and says so.
    EXPECT_FALSE(m_db.CommitTransaction());
    EXPECT_EQ(SQLITE_ERROR, m_db.GetLastError());
}

// Each value is stored and read back through every getter. A cell is false only when its text is
// empty or exactly "0", so "00" and "false" are true. Numbers are read from the start of the text,
// and " 7 apples" gives 7.
TEST_F(SQLiteTest, CellTextsAndConversions)
{
    struct Case
    {
        SQLite::Param value;
        const char* text;
        bool asBool;
        int asInt;
        double asDouble;
    };
    // Integers outside the range of int are clamped, not wrapped: 9999999999 reads as INT_MAX and
    // its negative as INT_MIN, while the double keeps the full value. A fraction is cut off, so
    // 1.5 reads as 1.
    const Case cases[] = {
        {nullptr, "", false, 0, 0.0},
        {"", "", false, 0, 0.0},
        {"0", "0", false, 0, 0.0},
        {"00", "00", true, 0, 0.0},
        {"false", "false", true, 0, 0.0},
        {-1, "-1", true, -1, -1.0},
        {42, "42", true, 42, 42.0},
        {1.5, "1.5", true, 1, 1.5},
        {2.0, "2.0", true, 2, 2.0},
        {" 7 apples", " 7 apples", true, 7, 7.0},
        {9999999999LL, "9999999999", true, INT_MAX, 9999999999.0},
        {-9999999999LL, "-9999999999", true, INT_MIN, -9999999999.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(SQLITE_OK, m_db.Execute("delete from T"));
        ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Id, Name, Value) values(1, 'x', ?)", {c.value}));
        // The same value is selected twice, the second time under the label Id, so that GetId is
        // tested on it too.
        SQLite::TablePtr t = m_db.Query("select Value, Value as Id from T");
        ASSERT_TRUE(t.MoveFirst());
        // A null cell gives a pointer to an empty text. A null pointer is kept for a missing
        // column or row.
        ASSERT_NE(nullptr, t->GetValue("Value"));
        EXPECT_EQ(wxString::FromUTF8(c.text), *t->GetValue("Value"));
        EXPECT_EQ(c.asBool, t->GetBool("Value"));
        EXPECT_EQ(c.asInt, t->GetInt("Value"));
        EXPECT_EQ(c.asInt, t->GetFirstInt());
        EXPECT_DOUBLE_EQ(c.asDouble, t->GetDouble("Value"));
        // An empty cell is no id and gives -1, whereas a text without a number, such as "false",
        // gives 0 as in GetInt.
        EXPECT_EQ(*c.text ? c.asInt : -1, t->GetId());
    }

    // 2 to the power 40 is 1099511627776, far beyond int, so only the 64-bit getter can return it
    // whole.
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Id, Value) values(2, ?)", {std::int64_t(1) << 40}));
    SQLite::TablePtr t = m_db.Query("select Value from T where Id=2");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(std::int64_t(1) << 40, t->GetInt64("Value"));
    EXPECT_FALSE(t->GetBool("NoSuchColumn"));
    EXPECT_EQ(0, t->GetInt("NoSuchColumn"));
    EXPECT_EQ("", t->GetString("NoSuchColumn"));
}

TEST_F(SQLiteTest, ColumnNamesIgnoreCaseAndFirstMatchWins)
{
    // Two labels differ only in case. Any spelling finds the leftmost one, so the 6 in the second
    // column cannot be reached by name.
    SQLite::TablePtr t = m_db.Query("select 5 as Value, 6 as value, 7 as ID");
    ASSERT_TRUE(t.MoveFirst());
    for (const char* name : {"Value", "value", "VALUE", "vAlUe"})
    {
        ASSERT_NE(nullptr, t->GetValue(name)) << name;
        EXPECT_EQ("5", *t->GetValue(name)) << name;
    }
    EXPECT_EQ(7, t->GetId());
    // The whole label has to match: a leading part of it or an empty name finds nothing.
    EXPECT_EQ(nullptr, t->GetValue("Valu"));
    EXPECT_EQ(nullptr, t->GetValue(""));
}

TEST_F(SQLiteTest, NonAsciiTextsRoundTrip)
{
    const char* const texts[] = {
        "Émilie Müller-Größ, café", "Ελληνικό ποντίκι", "実験動物 マウス 小鼠", "rat 🐀 mouse 🐭", "a\tb\nc",
    };
    for (const char* utf8 : texts)
    {
        SCOPED_TRACE(utf8);
        const wxString text = wxString::FromUTF8(utf8);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Name) values(?)", {text}));
        const std::int64_t id = m_db.GetLastInsertRowId();
        // The text is also used as the search value, so binding has to encode it the same way in
        // the insert and in the where clause.
        SQLite::TablePtr t = m_db.Query("select Name, length(Name) as Len, Id from T where Name=?", {text});
        ASSERT_TRUE(t.MoveFirst());
        EXPECT_EQ(text, t->GetString("Name"));
        EXPECT_EQ(id, t->GetId());
        // SQLite counts characters: stored as UTF-8, not as UTF-16 halves or bytes.
        EXPECT_EQ(static_cast<int>(text.length()), t->GetInt("Len"));
    }

    // Bytes that are not UTF-8 (a file written elsewhere) keep the readable rest.
    SQLite::TablePtr bad = m_db.Query("select cast(x'41ff42c3a9' as text) as v");
    ASSERT_TRUE(bad.MoveFirst());
    // The byte 0xFF becomes the replacement character U+FFFD, while A, B and the two-byte é
    // survive. The literal is split because a hex escape takes in every hex digit after it, and
    // the B would otherwise become part of \xBD.
    EXPECT_EQ(wxString::FromUTF8("A\xEF\xBF\xBD"
                                 "B\xC3\xA9"),
              bad->GetString("v"));
    EXPECT_TRUE(SQLite::Utf8ToWide(nullptr).empty());

    // Names as column labels take the same path.
    SQLite::TablePtr t = m_db.Query(wxString::FromUTF8("select 1 as \"Größe\""));
    ASSERT_TRUE(t.MoveFirst());
    // Only the G differs in case. The letters outside ASCII are the same in both spellings.
    EXPECT_EQ(1, t->GetInt(wxString::FromUTF8("größe")));
}

TEST_F(SQLiteTest, NonAsciiFileName)
{
    const wxString name = wxString::FromUTF8("Expérience ζ 実験.db");
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_dir.FileW(name)));
    ASSERT_EQ(SQLITE_OK, db.Execute("create table X(a)"));
    db.Close();
    // The file is looked up through its UTF-8 name, so a name garbled on the way into SQLite would
    // not be found.
    EXPECT_TRUE(std::filesystem::exists(m_dir.File(name.utf8_string())));
}

TEST_F(SQLiteTest, BoundValuesAreStoredAsGiven)
{
    // The text would close a literal and start a second statement if it were pasted into the SQL.
    // As a bound value it is only data.
    const wxString hostile = "x'); drop table T; --";
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Name) values(?)", {hostile}));
    EXPECT_TRUE(TableExists("T"));
    SQLite::TablePtr t = m_db.Query("select Name from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(hostile, t->GetString("Name"));
    EXPECT_EQ(1, t->GetRowCount());

    // The quoting helper gives the same text back through a literal.
    t = m_db.Query("select " + SQLite::Quote(hostile) + " as v");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(hostile, t->GetString("v"));
    EXPECT_TRUE(TableExists("T"));
}

// Empty statements and comments around the single statement are accepted, before it as well as
// after. Other text after it makes the call fail before the first statement has run.
TEST_F(SQLiteTest, OnlyOneStatementPerCall)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Name) values('a')"));
    struct Case
    {
        const char* sql;
        bool accepted;
    };
    const Case cases[] = {
        {"select 1", true},
        {"select 1;", true},
        {"  select 1 ;  \n ", true},
        {"select 1; -- trailing comment", true},
        {"select 1; /* block */ ;", true},
        {"; select 1", true},
        {"select 1; drop table T", false},
        {"select 1; select 2", false},
        {"select 1; insert into T(Name) values('b')", false},
        {"select 1; garbage here", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sql);
        // The error of a refused case would otherwise last into the next one and hide its result.
        m_db.ClearLastError();
        SQLite::TablePtr t = m_db.Query(c.sql);
        ASSERT_TRUE(t);
        EXPECT_EQ(c.accepted, t.MoveFirst());
        EXPECT_EQ(c.accepted ? SQLITE_OK : SQLITE_ERROR, m_db.GetLastError());
        if (c.accepted)
        {
            EXPECT_EQ(1, t->GetFirstInt());
        }
        else
        {
            EXPECT_FALSE(m_db.GetErrorMessage().empty());
        }

        m_db.ClearLastError();
        wxString exec = c.sql;
        // Value starts as null, and null + 1 is null, so coalesce is needed for the counter to
        // move from 0.
        exec.Replace("select 1", "update T set Value = coalesce(Value, 0) + 1");
        EXPECT_EQ(c.accepted ? SQLITE_OK : SQLITE_ERROR, m_db.Execute(exec));
        EXPECT_EQ(c.accepted ? SQLITE_OK : SQLITE_ERROR, m_db.GetLastError());
    }
    // Nothing of a refused text ran: the table, its one row and the accepted updates only.
    EXPECT_TRUE(TableExists("T"));
    SQLite::TablePtr t = m_db.Query("select count(*), max(Value) from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(1, t->GetFirstInt());
    // Six of the ten texts are accepted and each adds 1. A higher number would mean that the first
    // half of a refused text had run.
    EXPECT_EQ(6, t->GetInt("max(Value)"));
}

// SQLite itself treats an unbound parameter as null, so a forgotten value would be written without
// notice. Here too few and too many values both give SQLITE_RANGE, and the count of 0 shows that
// none of the refused inserts ran.
TEST_F(SQLiteTest, ParameterCountMustMatch)
{
    m_db.ClearLastError();
    EXPECT_EQ(SQLITE_RANGE, m_db.Execute("insert into T(Name, Value) values(?, ?)", {"only one"}));
    EXPECT_EQ(SQLITE_RANGE, m_db.GetLastError());
    EXPECT_EQ(SQLITE_RANGE, m_db.Execute("insert into T(Name) values(?)", {"a", "b"}));
    EXPECT_EQ(SQLITE_RANGE, m_db.Execute("insert into T(Name) values('a')", {"extra"}));
    SQLite::TablePtr t = m_db.Query("select * from T where Id=?");
    EXPECT_FALSE(t.MoveFirst());
    EXPECT_EQ(SQLITE_RANGE, m_db.GetLastError());
    EXPECT_EQ(0, Count("T"));

    // A numbered parameter used twice counts once.
    EXPECT_EQ(SQLITE_OK, m_db.Execute("insert into T(Name, Value) values(?1, ?1)", {"twice"}));
    EXPECT_EQ(1, Count("T where Name = Value"));
}

TEST_F(SQLiteTest, BlobsRoundTrip)
{
    Bytes big(300000);
    // The 8-bit counter wraps after 255, so the large blob holds every byte value many times over,
    // zeros included.
    std::iota(big.begin(), big.end(), std::uint8_t(0));
    const Bytes cases[] = {{}, {0}, {0, 0, 0}, {1, 0, 255, 0x27, 0x3B}, big};
    int id = 0;
    for (const Bytes& blob : cases)
    {
        SCOPED_TRACE(blob.size());
        ++id;
        // WriteBlob binds the blob to the first parameter and the other values to those after it,
        // which is why Data is listed before Id.
        ASSERT_EQ(SQLITE_OK, m_db.WriteBlob("insert into B(Data, Id) values(?, ?)", blob, {id}));
        // Old bytes are left in the buffer on purpose: for the empty blob they would remain if the
        // read did not clear it.
        Bytes read = {9, 9, 9};
        ASSERT_EQ(SQLITE_OK, m_db.ReadBlob("select Data from B where Id=?", read, {id}));
        EXPECT_EQ(blob, read);
        SQLite::TablePtr t =
            m_db.Query("select typeof(Data) as Type, length(Data) as Len from B where Id=?", {id});
        ASSERT_TRUE(t.MoveFirst());
        // The type tells an empty blob from null, which a length of 0 alone read as an integer
        // would not.
        EXPECT_EQ("blob", t->GetString("Type"));
        EXPECT_EQ(static_cast<int>(blob.size()), t->GetInt("Len"));

        // An update through the blob parameter, with the other parameters after it.
        const Bytes changed(blob.size() + 1, 7);
        ASSERT_EQ(SQLITE_OK, m_db.WriteBlob("update B set Data=? where Id=?", changed, {id}));
        EXPECT_EQ(1, m_db.GetChanges());
        ASSERT_EQ(SQLITE_OK, m_db.ReadBlob("select Data from B where Id=?", read, {id}));
        EXPECT_EQ(changed, read);
    }

    // A blob bound among ordinary parameters.
    ASSERT_EQ(SQLITE_OK,
              m_db.Execute("insert into B(Id, Data) values(?, ?)", {100, std::span<const std::uint8_t>()}));
    Bytes read = {1};
    ASSERT_EQ(SQLITE_OK, m_db.ReadBlob("select Data from B where Id=100", read));
    EXPECT_TRUE(read.empty());

    read = {1, 2};
    // No matching row is a success with an empty result, so a caller cannot tell it from a stored
    // empty blob by the return code.
    EXPECT_EQ(SQLITE_OK, m_db.ReadBlob("select Data from B where Id=?", read, {-5}));
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(SQLITE_OK, m_db.GetLastError());
}

// Each case must both return its code and leave it as the last error. The row with Id 1 is written
// first because the duplicate key case needs it.
TEST_F(SQLiteTest, BlobFailuresAreReported)
{
    const Bytes blob = {1, 2, 3};
    ASSERT_EQ(SQLITE_OK, m_db.WriteBlob("insert into B(Data, Id) values(?, ?)", blob, {1}));
    struct Case
    {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    const Case cases[] = {
        {"duplicate key", [&] { return m_db.WriteBlob("insert into B(Data, Id) values(?, ?)", blob, {1}); },
         SQLITE_CONSTRAINT},
        {"parameter missing", [&] { return m_db.WriteBlob("insert into B(Data, Id) values(?, ?)", blob); },
         SQLITE_RANGE},
        {"missing table", [&] { return m_db.WriteBlob("insert into Missing values(?)", blob); },
         SQLITE_ERROR},
        {"no statement", [&] { return m_db.WriteBlob("  ", blob); }, SQLITE_MISUSE},
        {"second statement", [&] { return m_db.WriteBlob("update B set Data=?; drop table B", blob); },
         SQLITE_ERROR},
        {"read missing table",
         [&]
         {
             Bytes out = {1};
             const int rc = m_db.ReadBlob("select Data from Missing", out);
             // The -1 matches no expected code, so the case also fails when the output still holds
             // its old byte.
             return out.empty() ? rc : -1;
         },
         SQLITE_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_db.ClearLastError();
        EXPECT_EQ(c.expected, c.run());
        EXPECT_EQ(c.expected, m_db.GetLastError());
    }
    Bytes read;
    ASSERT_EQ(SQLITE_OK, m_db.ReadBlob("select Data from B where Id=1", read));
    EXPECT_EQ(blob, read);
    // The drop that followed the update in one text must not have run.
    EXPECT_TRUE(TableExists("B"));
}

// A database that was never opened and one that was closed must behave alike. The error is cleared
// before each operation, so each has to report the failure itself.
TEST(SQLiteClosed, EveryOperationFailsWithError1)
{
    testlib::TempDir dir;
    SQLite::Database opened;
    ASSERT_EQ(SQLITE_OK, opened.Open(dir.FileW("x.db")));
    opened.Close();
    SQLite::Database never;

    for (SQLite::Database* db : {&never, &opened})
    {
        EXPECT_FALSE(db->IsOpen());
        EXPECT_TRUE(db->GetErrorMessage().empty());
        const Bytes blob = {1};
        Bytes out = {1};
        // The lambdas capture the current database by reference, so the list is built anew for
        // each of the two. On a closed database Query returns a null pointer, not the empty table
        // that a failed statement gives on an open one.
        const std::pair<const char*, std::function<bool()>> ops[] = {
            {"Query", [&] { return !db->Query("select 1"); }},
            {"Execute", [&] { return db->Execute("select 1") == SQLITE_ERROR; }},
            {"ExecuteScript", [&] { return db->ExecuteScript("select 1;") == SQLITE_ERROR; }},
            {"ReadBlob", [&] { return db->ReadBlob("select x'01'", out) == SQLITE_ERROR && out.empty(); }},
            {"WriteBlob", [&] { return db->WriteBlob("select ?", blob) == SQLITE_ERROR; }},
            {"BeginTransaction", [&] { return !db->BeginTransaction(); }},
            {"CommitTransaction", [&] { return !db->CommitTransaction(); }},
            {"RollbackTransaction", [&] { return !db->RollbackTransaction(); }},
        };
        for (const auto& [name, op] : ops)
        {
            SCOPED_TRACE(name);
            db->ClearLastError();
            EXPECT_TRUE(op());
            EXPECT_EQ(SQLITE_ERROR, db->GetLastError());
        }
        EXPECT_EQ(0, db->GetChanges());
        EXPECT_EQ(0, db->GetLastInsertRowId());
    }
}

TEST(SQLiteOpen, ReadOnlyDoesNotCreateAndRefusesWrites)
{
    testlib::TempDir dir;
    const wxString missing = dir.FileW("missing.db");
    SQLite::Database db;
    EXPECT_EQ(SQLITE_CANTOPEN, db.OpenReadOnly(missing));
    EXPECT_EQ(SQLITE_CANTOPEN, db.GetLastError());
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.GetErrorMessage().empty());
    // A read-only open must leave no new file behind when the path does not exist.
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.db")));

    const wxString path = dir.FileW("ro.db");
    {
        // The inner scope ends this connection before the same file is opened read-only.
        SQLite::Database rw;
        ASSERT_EQ(SQLITE_OK, rw.Open(path));
        EXPECT_FALSE(rw.IsReadOnly());
        ASSERT_EQ(SQLITE_OK, rw.Execute("create table T(a)"));
        ASSERT_EQ(SQLITE_OK, rw.Execute("insert into T values(1)"));
    }
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(path));
    EXPECT_TRUE(db.IsReadOnly());
    SQLite::TablePtr t = db.Query("select a from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(1, t->GetFirstInt());
    // The open itself succeeds, and the refusal comes with the first write, from Execute and
    // WriteBlob alike.
    EXPECT_EQ(SQLITE_READONLY, db.Execute("insert into T values(2)"));
    EXPECT_EQ(SQLITE_READONLY, db.GetLastError());
    const Bytes blob = {1};
    EXPECT_EQ(SQLITE_READONLY, db.WriteBlob("insert into T values(?)", blob));

    // Opening again switches mode and clears the flag.
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    EXPECT_FALSE(db.IsReadOnly());
    EXPECT_EQ(SQLITE_OK, db.Execute("insert into T values(2)"));
}

TEST(SQLiteOpen, FailuresLeaveNoHandle)
{
    testlib::TempDir dir;
    SQLite::Database db;
    // A folder cannot be opened as a database file.
    EXPECT_NE(SQLITE_OK, db.Open(wxString::FromUTF8(dir.Path().string())));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.GetErrorMessage().empty());
    // After a failed open the object acts as closed, so the statement gives SQLITE_ERROR and not
    // the code of the open.
    EXPECT_EQ(SQLITE_ERROR, db.Execute("select 1"));

    // Not a database: the open succeeds, the first read tells.
    const auto junk = dir.Write("junk.db", std::string(4096, 'j'));
    ASSERT_EQ(SQLITE_OK, db.Open(wxString::FromUTF8(junk.string())));
    SQLite::TablePtr t = db.Query("select * from sqlite_master");
    // The handle is open here, so even this failure returns a table, and the reason is in the last
    // error.
    ASSERT_TRUE(t);
    EXPECT_FALSE(t.MoveFirst());
    EXPECT_EQ(SQLITE_NOTADB, db.GetLastError());
}

// The result includes the enclosing quotes. Two quotes become four inside and six in all, while a
// double quote has no meaning within the literal and stays single.
TEST(SQLiteQuote, DoublesQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "''"}, {"abc", "'abc'"}, {"O'Brien", "'O''Brien'"}, {"''", "''''''"}, {"a\"b", "'a\"b'"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, SQLite::Quote(in)) << in;
}

// An empty list gives an empty text and not "()", so the caller has to skip the query, as the loop
// does. Repeated ids are written as given but do not repeat rows: INT_MIN, 2, 2 selects two.
TEST_F(SQLiteTest, IdListsSelectExactlyTheirIds)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into T(Id) values (-2147483648), (-1), (1), (2), (3), (40)"));
    struct Case
    {
        std::vector<int> ids;
        const char* text;
        int rows;
    };
    const Case cases[] = {
        {{}, "", 0},
        {{40}, "(40)", 1},
        {{3, 1, -1}, "(3,1,-1)", 3},
        {{INT_MIN, 2, 2}, "(-2147483648,2,2)", 2},
    };
    for (const Case& c : cases)
    {
        const wxString list = SQLite::IdList(c.ids);
        EXPECT_EQ(c.text, list);
        if (list.empty())
            continue;
        SQLite::TablePtr t = m_db.Query("select count(*) from T where Id in " + list);
        ASSERT_TRUE(t.MoveFirst()) << list;
        EXPECT_EQ(c.rows, t->GetFirstInt()) << list;
    }
}

// A callback for sqlite3_trace_v2: the second argument is the context pointer given at
// registration, here the counter. It runs as a statement starts, so retries of the same statement
// are counted as well.
int CountStatements(unsigned, void* counter, void*, void*)
{
    ++*static_cast<int*>(counter);
    return 0;
}

// The connection that creates the table is local to SetUp, so each test opens its own connections
// and decides who holds a lock.
class SQLiteBusyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.FileW("busy.db");
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(m_path));
        ASSERT_EQ(SQLITE_OK, db.Execute("create table T(a)"));
    }

    testlib::TempDir m_dir;
    wxString m_path;
};

TEST_F(SQLiteBusyTest, BeginGivesUpWhileAnotherConnectionHoldsTheLock)
{
    SQLite::Database holder;
    ASSERT_EQ(SQLITE_OK, holder.Open(m_path));
    // By default a transaction takes the write lock at once, even before anything is written,
    // which is enough to block the other connection.
    ASSERT_TRUE(holder.BeginTransaction());

    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_path));
    int attempts = 0;
    sqlite3_trace_v2(db.GetHandle(), SQLITE_TRACE_STMT, CountStatements, &attempts);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.BeginTransaction());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(SQLITE_BUSY, db.GetLastError());
    EXPECT_EQ(11, attempts);
    // Eleven attempts have ten pauses between them, so this lower bound asks for 45 ms a pause on
    // average. It shows that the retries wait and do not spin.
    EXPECT_GE(elapsed, std::chrono::milliseconds(450));

    // Once the lock is gone the same connection can write.
    ASSERT_TRUE(holder.RollbackTransaction());
    // The failed attempts must leave no half-open transaction behind, or this begin would fail.
    EXPECT_TRUE(db.BeginTransaction());
    EXPECT_EQ(SQLITE_OK, db.GetLastError());
    EXPECT_TRUE(db.CommitTransaction());
}

TEST_F(SQLiteBusyTest, CommitWaitsForAReaderToLetGo)
{
    SQLite::Database writer;
    ASSERT_EQ(SQLITE_OK, writer.Open(m_path));
    ASSERT_TRUE(writer.BeginTransaction());
    // The writer may change rows while others read, but with a rollback journal the commit needs
    // every shared lock to be gone.
    ASSERT_EQ(SQLITE_OK, writer.Execute("insert into T values(1)"));

    // A reader inside a transaction holds its shared lock until it ends.
    std::promise<void> reading;
    std::thread reader(
        [&]
        {
            SQLite::Database db;
            const bool ok =
                db.Open(m_path) == SQLITE_OK && db.BeginTransaction(SQLite::TransactionKind::Deferred);
            SQLite::TablePtr t = db.Query("select count(*) from T");
            (void)t.MoveFirst();
            // Signalled only after the select, when the lock is held, and also when opening
            // failed, so that the main thread does not wait forever.
            reading.set_value();
            if (!ok)
                return;
            // Much shorter than the time that a blocked connection spends on retries, so the
            // commit should succeed on a later attempt.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            db.CommitTransaction();
        });
    reading.get_future().wait();
    const bool committed = writer.CommitTransaction();
    // The thread is joined before the result is checked, since leaving the test with a joinable
    // thread would end the whole program.
    reader.join();
    EXPECT_TRUE(committed) << writer.GetLastError();
    SQLite::Database check;
    ASSERT_EQ(SQLITE_OK, check.Open(m_path));
    SQLite::TablePtr t = check.Query("select count(*) from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(1, t->GetFirstInt());
}

TEST_F(SQLiteBusyTest, BeginWaitsForAShortLock)
{
    std::promise<void> locked;
    std::thread holder(
        [&]
        {
            SQLite::Database db;
            // No sync on commit: under a loaded disk an fsync alone can outlast the waiter's retries.
            const bool ok = db.Open(m_path) == SQLITE_OK &&
                            db.Execute("pragma synchronous=off") == SQLITE_OK && db.BeginTransaction() &&
                            db.Execute("insert into T values(1)") == SQLITE_OK;
            // Sent with the lock held and the row not yet committed, so the begin on the main
            // thread starts against a busy file.
            locked.set_value();
            if (!ok)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            db.CommitTransaction();
        });
    locked.get_future().wait();

    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_path));
    // Puts an old error in place, so the check after the begin shows that a success reached
    // through retries clears it, along with the busy codes on the way.
    db.SetError(SQLITE_ERROR, wxString());
    const bool began = db.BeginTransaction();
    holder.join();
    ASSERT_TRUE(began);
    EXPECT_EQ(SQLITE_OK, db.GetLastError());
    // The holder's write is visible inside our transaction.
    SQLite::TablePtr t = db.Query("select count(*) from T");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(1, t->GetFirstInt());
    EXPECT_TRUE(db.CommitTransaction());
}

} // namespace
