/*
 * Checks how an experiment's SQLite file is created, accepted or refused on opening, written in
 * transactions and read back. Some tests hand OpenExperimentDb an explicit path, while those on
 * the write fixture mostly pass a null path and reach the file through the registered fake host.
 * Writes run inside a transaction that ends in CommitExperimentWrite, and the tests then look at
 * the stored rows, the host's modified count and the recorded message boxes. Where the stored form
 * itself matters, the file is read by the separate sqlite3 program, which must therefore be
 * installed.
 */
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "experiment/TableColumns.h"

#include "FakeExperimentHost.h"
#include "animals/Animal.h"
#include "core/AppCore.h"
#include "protocol/Filter.h"
#include "testlib/OldExperiment.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace
{

// What the sqlite3 program prints for a query, one row a line.
std::string Sqlite3Cli(const wxString& path, const std::string& sql)
{
    // The shell sees the path in single quotes and the SQL in double quotes. A query may thus hold
    // single-quoted SQL strings, but no double quote, dollar sign or backtick, and the path no
    // single quote.
    const std::string command = "sqlite3 -separator '|' '" + path.utf8_string() + "' \"" + sql + "\"";
    // The pointer closes the pipe through pclose on leaving. It skips the deleter when popen gave
    // null, and the loop below then leaves the result empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        out += buffer.data();
    // Only standard output is collected and the exit status is not looked at, so a failing query
    // shows up as text that differs from the expected one.
    return out;
}

// An ASSERT in a helper leaves the helper only. The calling test goes on after a failure here,
// though it is marked as failed.
void MakeDatabase(const wxString& path, const char* script)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_EQ(SQLITE_OK, db.ExecuteScript(script));
}

TEST(ExperimentDbTest, NewFileHoldsTheSchemaAndTheSixInfosRows)
{
    testlib::TempExperiment experiment;

    // SQLite keeps each statement as written but for its first two words.
    std::string expected;
    // Twelve characters are cut from each schema statement and replaced by the upper-case words
    // that SQLite stores. Case and spacing in the rest must match exactly, so each statement has
    // to start with "create table" with a single space between the words.
    for (const char* statement : kExperimentSchema)
        expected += "CREATE TABLE" + std::string(statement).substr(std::string("create table").size()) + "\n";
    // Ordering by rowid gives the order of creation, so the order of the schema's statements is
    // checked too. SQLite's internal tables, such as the one that keeps autoincrement sequences,
    // are left out by the name filter.
    EXPECT_EQ(expected, Sqlite3Cli(experiment.Path(), "select sql from sqlite_master where type='table' and "
                                                      "name not like 'sqlite_%' order by rowid"));
    // The bars inside the Animals line belong to its value; only the first one is the separator
    // between the two columns.
    EXPECT_EQ("VersionDB|24\nFileType|Morvena\nTitle|\nNotes|\nSmooth|\nAnimals|0|1|6|5|50|10|70\n",
              Sqlite3Cli(experiment.Path(), "select Name, Value from Infos order by rowid"));
    // The program prints the number 24 and the text '24' alike, so the storage type needs a query
    // of its own.
    EXPECT_EQ("text\n",
              Sqlite3Cli(experiment.Path(), "select typeof(Value) from Infos where Name='VersionDB'"));
    // Old readers rely on these declarations exactly as they are.
    EXPECT_EQ("|''\n",
              Sqlite3Cli(experiment.Path(),
                         "select type, dflt_value from pragma_table_info('Protocols') where name='Source'"));
    // The default is reported as SQL text, so an empty string appears as two quotes. The type goes
    // through upper() because only its word matters here, not the case in which the schema writes
    // it.
    EXPECT_EQ("INTEGER|''\n",
              Sqlite3Cli(experiment.Path(), "select upper(type), dflt_value from "
                                            "pragma_table_info('Favorites') where name='File'"));
}

// Each case builds one file, which is opened with the check and then without it. The checked
// opening decides by content: a file that SQLite reads without trouble is still refused when its
// Infos rows or tables do not fit.
TEST(ExperimentDbTest, AcceptanceOfExistingFiles)
{
    testlib::TempDir dir;
    testlib::TempExperiment good;
    struct Case
    {
        const char* name;
        // Creates the file at a path that does not exist yet.
        std::function<void(const wxString&)> make;
        bool accepted;
    };
    // The empty database creates and drops a table because SQLite writes nothing to a new file
    // until something changes. The file then has a valid header but no Infos table.
    const std::vector<Case> cases = {
        {"experiment",
         [&](const wxString& p) { std::filesystem::copy_file(good.Path().utf8_string(), p.utf8_string()); },
         true},
        {"file type in lower case",
         [](const wxString& p)
         {
             // The version is right and only the case of the file type differs, so this fails if
             // the comparison ever ignores case.
             MakeDatabase(
                 p, "create table Infos(Name text, Value text); insert into Infos values('VersionDB','24');"
                    "insert into Infos values('FileType','morvena');");
         },
         false},
        {"version 5 with protocols",
         [](const wxString& p)
         {
             // Version 5 is accepted without a FileType row as long as a Protocols table exists.
             // The next case is the same but for that table, and is refused.
             MakeDatabase(
                 p, "create table Infos(Name text, Value text); insert into Infos values('VersionDB','5');"
                    "create table Protocols(Id integer);");
         },
         true},
        {"version 5 without protocols",
         [](const wxString& p) {
             MakeDatabase(
                 p, "create table Infos(Name text, Value text); insert into Infos values('VersionDB','5');");
         },
         false},
        {"empty database", [](const wxString& p) { MakeDatabase(p, "create table X(a); drop table X;"); },
         false},
        {"text file", [](const wxString& p) { std::ofstream(p.utf8_string()) << "VersionDB 24 Morvena\n"; },
         false},
        {"truncated experiment",
         [&](const wxString& p)
         {
             // The first 1500 bytes still include SQLite's 100-byte header, so a check of the
             // header alone would let this file through.
             std::filesystem::copy_file(good.Path().utf8_string(), p.utf8_string());
             std::filesystem::resize_file(p.utf8_string(), 1500);
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case needs a fresh name, case0.mvdb to case6.mvdb, since copying onto an existing
        // file or creating Infos twice would fail.
        const wxString path = dir.FileW(wxString::Format("case%d.mvdb", n++));
        c.make(path);
        SQLite::Database db;
        EXPECT_EQ(c.accepted, OpenExperimentDb(db, &path, false, true, false));
        EXPECT_EQ(c.accepted, db.IsOpen());
        if (!c.accepted)
        {
            // All refusals give the same code, even for a proper database that merely is no
            // experiment.
            EXPECT_EQ(SQLITE_NOTADB, db.GetLastError());
        }

        // Without the check any existing file opens, even a foreign one.
        SQLite::Database unchecked;
        // This holds for the text file as well: SQLite reads the header at the first access, not
        // at opening.
        EXPECT_TRUE(OpenExperimentDb(unchecked, &path, true, false, false));
    }
}

TEST(ExperimentDbTest, MissingFileWithoutCreateMakesNothing)
{
    testlib::TempDir dir;
    const wxString path = dir.FileW("none.mvdb");
    SQLite::Database db;
    // The 7 is a marker. A missing file must leave the last error untouched, unlike a file refused
    // for its content, which sets SQLITE_NOTADB.
    db.SetError(7, wxString());
    EXPECT_FALSE(OpenExperimentDb(db, &path, false, true, false));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(7, db.GetLastError());
    EXPECT_FALSE(std::filesystem::exists(path.utf8_string()));

    // No path and no open experiment.
    EXPECT_FALSE(OpenExperimentDb(db, nullptr, false, false, true));
}

// Gives each test a new experiment file, a host that points to it and a recorder for message
// boxes. The experiment must be declared before the host, whose initializer reads its path.
class ExperimentWriteTest : public ::testing::Test
{
protected:
    testlib::TempExperiment m_experiment;
    FakeExperimentHost m_host{m_experiment.Path(), m_experiment.Path()};
    testlib::UiRecorder m_ui;

    // Counts through a connection of its own, so it sees committed rows only. It gives -1 if the
    // query returns no row, which keeps a failed read apart from an empty table.
    int CountFilters()
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        SQLite::TablePtr t = db.Query("select count(*) from Filters");
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }
};

// The first insert succeeds by itself and the second fails. Neither result is looked at, as the
// failure has to come out at the commit, which must then undo the first insert too.
TEST_F(ExperimentWriteTest, FailingStatementRollsTheWholeWriteBack)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    SQLite::Transaction write(db);
    ASSERT_TRUE(write);
    db.Execute("insert into Filters(Name) values (?)", {"kept only with the rest"});
    db.Execute("insert into NoSuchTable values (1)");
    EXPECT_FALSE(CommitExperimentWrite(write));

    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.StartsWith("An error occurred while writing the experiment file."));
    EXPECT_TRUE(boxes[0].text.EndsWith("Error : 1 ( no such table: NoSuchTable )")) << boxes[0].text;
    // The mask keeps only the icon bits, so the box's buttons do not affect the comparison.
    EXPECT_EQ(MB_ICONWARNING, boxes[0].style & MB_ICONMASK);
    EXPECT_EQ(0, CountFilters());
    EXPECT_EQ(0, m_host.m_nModified);
}

TEST_F(ExperimentWriteTest, CommitMarksTheExperimentModified)
{
    AppCore().m_Settings.UseTempFile = true;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    SQLite::Transaction write(db);
    ASSERT_TRUE(write);
    db.Execute("insert into Filters(Name) values (?)", {"one"});
    EXPECT_TRUE(CommitExperimentWrite(write));
    EXPECT_EQ(1, m_host.m_nModified);
    EXPECT_EQ(1, m_ui.TitleRefreshes());
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(1, CountFilters());
}

// Opening the file and starting the transaction still succeed on a read-only experiment. The
// refusal comes at the commit, as a plain false without a box.
TEST_F(ExperimentWriteTest, ReadOnlyExperimentRollsBackInSilence)
{
    m_host.m_bReadOnly = true;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    SQLite::Transaction write(db);
    ASSERT_TRUE(write);
    db.Execute("insert into Filters(Name) values (?)", {"one"});
    EXPECT_FALSE(CommitExperimentWrite(write));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(0, m_host.m_nModified);
    EXPECT_EQ(0, CountFilters());
}

TEST_F(ExperimentWriteTest, LockHeldElsewhereFailsTheWriteAndKeepsTheStoredRow)
{
    CFilter filter;
    filter.m_Name = "stored";
    filter.m_IdProtocol = 3;
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        ASSERT_TRUE(SaveFilter(db, filter));
    }
    // Saving a new filter writes the row's id back into the object, and the later save relies on
    // it.
    const int id = filter.m_Id;
    ASSERT_GT(id, 0);

    // A second connection holds the lock while the save runs. The save has to give up within the
    // 600 ms before the release; if it waited longer it would get the lock and succeed.
    SQLite::Database holder;
    ASSERT_EQ(SQLITE_OK, holder.Open(m_experiment.Path()));
    ASSERT_TRUE(holder.BeginTransaction());
    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            holder.RollbackTransaction();
        });

    // The copy keeps the id, so this save aims at the row already stored and not at a new one.
    CFilter changed = filter;
    changed.m_Name = "changed";
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        EXPECT_FALSE(SaveFilter(db, changed));
        EXPECT_EQ(SQLITE_BUSY, db.GetLastError());
    }
    // Waiting here makes sure the holder has rolled back before the file is read again.
    release.join();

    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, true, false));
    SQLite::TablePtr t = db.Query("select Id, Name from Filters");
    ASSERT_EQ(1, t->GetRowCount());
    EXPECT_EQ(id, t->GetId());
    EXPECT_EQ("stored", t->GetString("Name"));
    EXPECT_EQ("ok\n", Sqlite3Cli(m_experiment.Path(), "pragma integrity_check"));
}

// The values contain quotes and SQL, which would break or extend the statement if they were pasted
// into it. The second save uses the id set by the first, so there is still one row afterwards.
TEST_F(ExperimentWriteTest, SaveFilterInsertsThenUpdatesWithQuotesBound)
{
    CFilter filter;
    filter.m_Name = "O'Brien's ' or 1=1 --";
    filter.m_Formule = "a' ; drop table Tests; --";
    filter.m_Type = 1;
    filter.m_List = ",1,2,";
    filter.m_IdProtocol = 4;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    ASSERT_TRUE(SaveFilter(db, filter));
    filter.m_Name = "renamed";
    ASSERT_TRUE(SaveFilter(db, filter));

    SQLite::TablePtr t = db.Query("select * from Filters");
    ASSERT_EQ(1, t->GetRowCount());
    EXPECT_EQ("renamed", t->GetString("Name"));
    EXPECT_EQ(filter.m_Formule, t->GetString("Formule"));
    EXPECT_EQ(filter.FormatLogic(), t->GetString("Logic"));
    EXPECT_EQ(4, t->GetInt("IdProtocol"));
    // The Tests table is still there, so the "drop table" in the formula was stored as text.
    EXPECT_TRUE(DbColumnExists(db, "Tests", "title"));
}

TEST_F(ExperimentWriteTest, DescribedColumnsAreThoseTheFileHolds)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    // Generic because the lists may differ in type; it needs only elements with an m_Name.
    auto names = [](auto columns)
    {
        std::vector<wxString> out;
        for (const auto& column : columns)
            out.emplace_back(column.m_Name);
        return out;
    };
    // A table appears once for each list that describes a part of it. A new list is checked only
    // when it is added here.
    const std::pair<const char*, std::vector<wxString>> described[] = {
        {"Filters", names(FilterColumns())},
        {"Videos", names(VideoColumns())},
        {"Tests", names(TestAnalysisColumns())},
        {"Tests", names(TestColumns())},
        {"Tests", names(TestRecordColumns())},
        {"Tests", names(TestTemplateColumns())},
        {"Tests", names(TestSummaryColumns())},
        {"Tests", names(TestSourceUseColumns())},
        {"Tests", names(TestParamsColumns())},
        {"Animals", names(AnimalColumns())},
        {"Zones", names(ZoneColumns())},
        {"Results", names(ResultColumns())},
        {"Results", names(ResultDisplayColumns())},
        {"Fields", names(FieldColumns())},
        {"Choices", names(ChoiceColumns())},
        {"Protocols", names(ProtocolColumns())},
        {"Favorites", names(FavoriteColumns())},
    };
    for (const auto& [table, columns] : described)
    {
        // The lookup is case-sensitive and goes one way: a stored column that no list describes is
        // not reported.
        const std::set<wxString> stored = testlib::ColumnsOf(db, table);
        for (const wxString& column : columns)
            EXPECT_TRUE(stored.count(column)) << table << "." << column;
    }
}

TEST_F(ExperimentWriteTest, ReadErrorIsReportedOnce)
{
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    {
        // This block ends the first transaction before the next one starts, as SQLite does not
        // nest them on one connection.
        SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
        ASSERT_TRUE(read);
        db.Query("select * from Filters");
        EXPECT_TRUE(ReportExperimentReadError(read));
        EXPECT_TRUE(m_ui.Boxes().empty());
    }

    SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
    ASSERT_TRUE(read);
    // The query's result is ignored on purpose: the error stays with the connection until the
    // report picks it up.
    db.Query("select NoColumn from Filters");
    EXPECT_FALSE(ReportExperimentReadError(read));
    EXPECT_EQ(SQLITE_ERROR, db.GetLastError());
    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.StartsWith("An error occurred while reading the experiment file."));
    EXPECT_TRUE(boxes[0].text.EndsWith("Error : 1 ( no such column: NoColumn )")) << boxes[0].text;
}

TEST(ExperimentDbTest, TableAndColumnTests)
{
    testlib::TempDir dir;
    const wxString path = dir.FileW("old.mvdb");
    // The column is declared as "infos" and asked for as "Infos" below, which shows that case does
    // not matter in column names.
    MakeDatabase(path, "create table Test_12(Frame integer); create table Videos(Id integer, infos text);");
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &path, false, false, false));
    EXPECT_TRUE(DbTableExists(db, 12));
    EXPECT_FALSE(DbTableExists(db, 13));
    EXPECT_TRUE(DbColumnExists(db, "Videos", "Infos"));
    EXPECT_FALSE(DbColumnExists(db, "Videos", "Info"));
    // The quote in the table name must not end a string in the statement. The check after it finds
    // Videos intact.
    EXPECT_FALSE(DbColumnExists(db, "Videos'); drop table Videos; --", "Id"));
    EXPECT_TRUE(DbColumnExists(db, "Videos", "Id"));

    // With an error already pending, or with the database closed, the answer is false even for a
    // column that exists. False therefore does not prove that a column is missing.
    db.SetError(SQLITE_ERROR, wxString());
    EXPECT_FALSE(DbColumnExists(db, "Videos", "Infos"));
    db.Close();
    EXPECT_FALSE(DbTableExists(db, 12));
    EXPECT_FALSE(DbColumnExists(db, "Videos", "Infos"));
}

TEST(ExperimentDbTest, NextRowIdFollowsTheTablesSequence)
{
    testlib::TempExperiment experiment;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &experiment.Path(), false, true, false));
    EXPECT_EQ(1, ReadNextRowId(db, "Fields"));
    // The explicit id 41 raises the table's sequence to 41, and deleting the row does not lower
    // it, so the next id is 42 and not 1.
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Fields(Id, Name) values (41, 'a')"));
    ASSERT_EQ(SQLITE_OK, db.Execute("delete from Fields"));
    // A deleted row's id is not given again.
    EXPECT_EQ(42, ReadNextRowId(db, "Fields"));
    EXPECT_EQ(1, ReadNextRowId(db, "Choices"));
    // The name is a value, never a part of the statement.
    EXPECT_EQ(1, ReadNextRowId(db, "x' or name = 'Fields"));
    EXPECT_EQ(SQLITE_OK, db.GetLastError());
}

TEST(ExperimentDbTest, LoadAnimalReadsTheRowAndHandsBackItsFields)
{
    testlib::TempExperiment experiment;
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, &experiment.Path(), false, true, false));
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Animals(Name, Notes, Fields, AnimalSize, MinSize, MaxSize) "
                                    "values (?, ?, ?, '', 5, 50)",
                                    {"Rat 'A'", "calm", "3;0;Male|"}));
    CAnimal animal;
    // LoadAnimal finds the row by the id the caller has put into the object.
    animal.m_Id = static_cast<int>(db.GetLastInsertRowId());
    wxString fields;
    ASSERT_TRUE(LoadAnimal(db, animal, fields));
    EXPECT_EQ("Rat 'A'", animal.m_Name);
    EXPECT_EQ("calm", animal.m_Notes);
    // The field list comes back as the raw stored text, apart from the animal itself.
    EXPECT_EQ("3;0;Male|", fields);

    CAnimal missing;
    missing.m_Id = 999;
    EXPECT_FALSE(LoadAnimal(db, missing, fields));
}

} // namespace
