/*
 * Checks that one list of columns can drive both the SQL text and the transfer of values between a
 * struct and a database row. The names, marks, sets and values built from the list share its
 * order, so they can be joined into one statement, while reading finds cells by name. Each test
 * gets a fresh table from the fixture.
 */
#include "db/RowColumns.h"

#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>

namespace
{

// The coordinates start at -1, a value the tests do not store there, so a member that was not read
// shows up.
struct tPlace
{
    wxString m_Name;
    int m_X = -1;
    int m_Y = -1;
};

const std::array<SQLite::Column<tPlace>, 3> kPlaceColumns{{
    SQLite::TextColumn<&tPlace::m_Name>("Name"),
    SQLite::IntColumn<&tPlace::m_X>("X"),
    SQLite::IntColumn<&tPlace::m_Y>("Y"),
}};

class RowColumnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // X and Y are declared without a type, so SQLite keeps a bound value in the type it was
        // given.
        ASSERT_EQ(SQLITE_OK, m_db.Open(m_dir.FileW("rows.db")));
        ASSERT_EQ(SQLITE_OK,
                  m_db.ExecuteScript("create table Places(Id integer primary key, Name text, X, Y)"));
    }

    // Members are destroyed in reverse order, so the database goes before the folder that holds
    // its file.
    testlib::TempDir m_dir;
    SQLite::Database m_db;
};

TEST_F(RowColumnsTest, StatementsBuiltFromTheColumnsWriteAndReadEveryMember)
{
    const std::span<const SQLite::Column<tPlace>> columns = kPlaceColumns;
    EXPECT_EQ("Name, X, Y", SQLite::ColumnNames(columns));
    tPlace place{"l'entrée", 12, -3};
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into Places (" + SQLite::ColumnNames(columns) + ") values (" +
                                          SQLite::ColumnMarks(columns.size()) + ")",
                                      SQLite::ColumnValues(columns, place)));
    const long long id = m_db.GetLastInsertRowId();
    // Every member changes, so an update that missed one would leave an old value for the checks
    // below to find.
    place = {"sortie", 7, 8};
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, place);
    // The id belongs to the last mark, in the where clause, so it must come after the column
    // values.
    values.emplace_back(id);
    ASSERT_EQ(SQLITE_OK,
              m_db.Execute("update Places set " + SQLite::ColumnSets(columns) + " where Id=?", values));

    // The cells as stored, read without the columns.
    SQLite::TablePtr raw = m_db.Query("select Name, typeof(X), X, Y from Places");
    ASSERT_TRUE(raw.MoveFirst());
    EXPECT_EQ(1, raw->GetRowCount());
    EXPECT_EQ("sortie", raw->GetCell(0, 0));
    EXPECT_EQ("integer", raw->GetCell(0, 1));
    EXPECT_EQ("7", raw->GetCell(0, 2));
    EXPECT_EQ("8", raw->GetCell(0, 3));

    tPlace read;
    // Here Id comes first in the result, so reading by position would put it into the name.
    SQLite::TablePtr row = m_db.Query("select * from Places");
    ASSERT_TRUE(row.MoveFirst());
    ASSERT_TRUE(SQLite::ReadColumns(*row, columns, read));
    EXPECT_EQ("sortie", read.m_Name);
    EXPECT_EQ(7, read.m_X);
    EXPECT_EQ(8, read.m_Y);
}

TEST_F(RowColumnsTest, AColumnTheResultLacksIsAnErrorNotAZero)
{
    m_db.Execute("insert into Places (Name, X, Y) values ('a', 1, 2)");
    // The label in the result is what counts: in the last case Y is selected but called Why, and
    // so it is missing.
    const struct
    {
        const char* select;
        const char* missing;
    } cases[] = {
        {"select Name, Y from Places", "X"},
        {"select X, Y from Places", "Name"},
        {"select Name, X, Y as Why from Places", "Y"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.select);
        SQLite::TablePtr row = m_db.Query(c.select);
        ASSERT_TRUE(row.MoveFirst());
        tPlace place;
        wxString missing;
        // The array is turned into a span by hand because template deduction does not look through
        // that conversion.
        EXPECT_FALSE(SQLite::ReadColumns(*row, std::span<const SQLite::Column<tPlace>>(kPlaceColumns), place,
                                         &missing));
        EXPECT_EQ(c.missing, missing);
    }
    // Names are matched without regard to case, as every reader of the file does.
    SQLite::TablePtr row = m_db.Query("select name, x, y from Places");
    ASSERT_TRUE(row.MoveFirst());
    tPlace place;
    EXPECT_TRUE(SQLite::ReadColumns(*row, std::span<const SQLite::Column<tPlace>>(kPlaceColumns), place));
    EXPECT_EQ(2, place.m_Y);
}

} // namespace
