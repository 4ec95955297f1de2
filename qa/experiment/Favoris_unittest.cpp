/*
 * Tests favourites at three levels: the record and the sorted list in memory, the lookup of a
 * value in key and value text, and the rows in the experiment file. The row tests save through one
 * connection and read back through StoredRow, which opens its own and so sees what was really
 * committed. An id of -1 marks a favourite that has no row yet; saving gives it one, and later
 * saves and deletes go by that id.
 */
#include "experiment/Favoris.h"

#include "experiment/ExperimentDb.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <set>
#include <utility>

namespace
{

// The default protocol and report are both 1, so a test that does not care about them still gets a
// favourite bound to something.
CFavoris Favorite(int id, const wxString& name, int idProtocol = 1, int idReport = 1)
{
    CFavoris f;
    f.m_Id = id;
    f.m_Name = name;
    f.m_IdProtocol = idProtocol;
    f.m_IdReport = idReport;
    return f;
}

std::vector<int> Ids(const CFavorisArray& favorites)
{
    std::vector<int> ids;
    for (const auto& f : favorites)
        ids.push_back(f->m_Id);
    return ids;
}

TEST(Favoris, ResetGivesNoIdsAndAHalfSplit)
{
    // The ids, name, view type, file and flag get other values before Reset, so the checks below
    // can't pass just because a new record already holds the defaults.
    CFavoris f = Favorite(4, "x");
    f.m_TypeView = 3;
    f.m_bUpdateFile = true;
    f.m_File = "..\\a.xlsx";
    f.Reset();
    EXPECT_EQ(-1, f.m_Id);
    EXPECT_EQ(-1, f.m_IdProtocol);
    EXPECT_EQ(-1, f.m_IdReport);
    EXPECT_EQ(-1, f.m_IdFilter);
    EXPECT_EQ(-1, f.m_OrderTests);
    EXPECT_EQ(50, f.m_SldCurve);
    EXPECT_EQ(0, f.m_TypeView);
    EXPECT_TRUE(f.m_Name.empty());
    EXPECT_TRUE(f.m_File.empty());
    EXPECT_FALSE(f.m_bUpdateFile);
}

TEST(Favoris, SetKeepsIdOrderAndReplacesTheSameId)
{
    CFavorisArray list;
    SetFavorite(list, Favorite(5, "five"));
    SetFavorite(list, Favorite(2, "two"));
    SetFavorite(list, Favorite(9, "nine"));
    SetFavorite(list, Favorite(2, "two again"));
    // Ids went in as 5, 2, 9 and 2 again: the list sorts them, and the second 2 takes the place of
    // the first instead of adding a fourth entry.
    EXPECT_EQ((std::vector<int>{2, 5, 9}), Ids(list));
    EXPECT_EQ("two again", list[0]->m_Name);

    // The list holds copies: the caller's record may go.
    {
        CFavoris f = Favorite(7, "seven");
        SetFavorite(list, f);
    }
    EXPECT_EQ((std::vector<int>{2, 5, 7, 9}), Ids(list));
    ASSERT_NE(nullptr, FindFavorite(list, 7));
    EXPECT_EQ("seven", FindFavorite(list, 7)->m_Name);
    EXPECT_EQ(nullptr, FindFavorite(list, 3));

    EXPECT_TRUE(DeleteFavorite(list, 5));
    // The second call finds nothing to delete and says so by returning false; the list stays as it
    // was.
    EXPECT_FALSE(DeleteFavorite(list, 5));
    EXPECT_EQ((std::vector<int>{2, 7, 9}), Ids(list));
    DeleteFavorites(list);
    EXPECT_TRUE(list.empty());
}

TEST(Favoris, PurgeDropsFavoritesWhoseProtocolOrReportIsGone)
{
    // Protocol 1 holds reports 10 and 11; protocol 2 holds none.
    const std::set<std::pair<int, int>> defined = {{1, 10}, {1, 11}};
    CFavorisArray list;
    // Favourites 1 and 5 name a defined pair. 2 asks for report 12, 3 for protocol 3 and 6 for a
    // report under protocol 2, none of which is in the set; 4 has no protocol at all.
    SetFavorite(list, Favorite(1, "kept", 1, 10));
    SetFavorite(list, Favorite(2, "report gone", 1, 12));
    SetFavorite(list, Favorite(3, "protocol gone", 3, 10));
    SetFavorite(list, Favorite(4, "no protocol", -1, 10));
    SetFavorite(list, Favorite(5, "kept too", 1, 11));
    SetFavorite(list, Favorite(6, "empty protocol", 2, 10));
    // Even an answer of yes does not keep a favourite without a protocol.
    PurgeOrphanFavorites(list, [&](int p, int r) { return defined.count({p, r}) > 0 || p == -1; });
    EXPECT_EQ((std::vector<int>{1, 5}), Ids(list));
}

TEST(Favoris, ExtractKeyValue)
{
    // The text ends right after "C=" with no closing separator, which makes C the case of a value
    // that runs to the end of the text.
    const tKeyValueText text{"A=1\nAB=2\nC=", "=", "\n"};
    struct Case
    {
        const char* key;
        const char* value;
        bool missing;
    } cases[] = {
        {"AB", "2", false},
        {"A", "1", false},
        // Only found inside another key.
        {"B", "", true},
        {"D", "", true},
        // At the very end with nothing after it: empty, yet present.
        {"C", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        bool missing = false;
        // A stale value shows that a missing key empties the output instead of leaving what the
        // caller had there.
        wxString value = "stale";
        EXPECT_EQ(c.value, ExtractKeyValue(text, value, c.key, missing));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.missing, missing);
    }
    // The flag is only ever set, so one test after several keys tells whether any was missing.
    bool missing = true;
    wxString value;
    ExtractKeyValue(text, value, "A", missing);
    EXPECT_TRUE(missing);
}

// The row as the file holds it, read without the favourite's own reader.
wxString StoredRow(const wxString& path, int id)
{
    SQLite::Database db;
    db.OpenReadOnly(path);
    // The column order here fixes the order of the parts in the strings the tests expect.
    SQLite::TablePtr t =
        db.Query("select Name, IdProtocol, IdReport, IdFilter, GroupBy, OrderTests, Collapsed, "
                 "Checked, Columns, SldCurve, TypeView, Chart, File, bUpdateFile from Favorites "
                 "where Id=?",
                 {id});
    if (!t.MoveFirst())
        return "<none>";
    wxString row;
    // A bar follows every cell, the last one too. Bars inside a value are not escaped, so a Chart
    // of "1|2" looks like two cells and the expected text has to spell it that way.
    for (int col = 0; col < t->GetColCount(); ++col)
        row += t->GetCell(0, col) + "|";
    return row;
}

TEST(FavorisRows, SaveInsertsThenUpdatesAndDeletesBind)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &file.Path(), false, true, false));

    // The id of -1 makes the first save an insert, which then writes the new row's id back into
    // the record.
    CFavoris f = Favorite(-1, "Rat's view", 3, 12);
    f.m_IdFilter = 4;
    // This text must reach the file as a bound parameter. Pasted into the statement, its quote
    // would end the literal and the rest would run as SQL; the quote in the name above tests the
    // same.
    f.m_GroupBy = "p1'); drop table Favorites; --";
    f.m_OrderTests = 2;
    f.m_Collapsed = "a1";
    f.m_Checked = "7";
    f.m_Columns = "c";
    f.m_SldCurve = 30;
    f.m_TypeView = 2;
    f.m_Chart = "1|2";
    f.m_File = "..\\book.xlsx";
    f.m_bUpdateFile = true;
    ASSERT_TRUE(SaveFavorite(db, f));
    ASSERT_GT(f.m_Id, 0);
    EXPECT_EQ("Rat's view|3|12|4|p1'); drop table Favorites; --|2|a1|7|c|30|2|1|2|..\\book.xlsx|1|",
              StoredRow(file.Path(), f.m_Id));

    // The record now carries an id, so the next save has to update that row. Had it inserted
    // again, the id would change and the old row would keep its first name.
    const int id = f.m_Id;
    f.m_Name = "renamed";
    f.m_bUpdateFile = false;
    ASSERT_TRUE(SaveFavorite(db, f));
    EXPECT_EQ(id, f.m_Id);
    EXPECT_TRUE(StoredRow(file.Path(), id).StartsWith("renamed|3|12|"));
    EXPECT_TRUE(StoredRow(file.Path(), id).EndsWith("|0|"));

    CFavoris other = Favorite(-1, "other", 5, 13);
    ASSERT_TRUE(SaveFavorite(db, other));
    CFavoris third = Favorite(-1, "third", 5, 14);
    ASSERT_TRUE(SaveFavorite(db, third));
    {
        SQLite::Transaction write(db);
        // Report 13 belongs to the second favourite alone. The third shares its protocol 5 but has
        // report 14, so it outlives this step and goes with the deletion by protocol below.
        DeleteReportFavoriteRows(db, 13);
        DeleteFavoriteRow(db, id);
        // The commit has to come before the checks, because StoredRow reads through another
        // connection and would still see the rows.
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    EXPECT_EQ("<none>", StoredRow(file.Path(), id));
    EXPECT_EQ("<none>", StoredRow(file.Path(), other.m_Id));
    EXPECT_NE("<none>", StoredRow(file.Path(), third.m_Id));
    {
        SQLite::Transaction write(db);
        DeleteProtocolFavoriteRows(db, 5);
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    EXPECT_EQ("<none>", StoredRow(file.Path(), third.m_Id));
    EXPECT_TRUE(ui.Boxes().empty());
}

TEST(FavorisRows, FailedSaveLeavesTheFavoriteNew)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &file.Path(), false, true, false));
    // Without the table the insert must fail. The id then has to stay -1, or a later save would
    // try to update a row that was never written.
    ASSERT_EQ(SQLITE_OK, db.Execute("drop table Favorites"));
    CFavoris f = Favorite(-1, "lost");
    EXPECT_FALSE(SaveFavorite(db, f));
    EXPECT_EQ(-1, f.m_Id);
    EXPECT_EQ(1u, ui.Boxes().size());

    // A database that was never opened makes the save fail in the same way, again with the id
    // untouched.
    SQLite::Database closed;
    EXPECT_FALSE(SaveFavorite(closed, f));
    EXPECT_EQ(-1, f.m_Id);
}

} // namespace
