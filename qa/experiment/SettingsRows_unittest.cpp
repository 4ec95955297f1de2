/*
 * Checks the functions that keep an experiment's settings in its database: named info values,
 * report definitions with their display state, the combo lists of reports and filters, and node
 * colours. A test writes through one function and reads back through its counterpart or through
 * plain SQL, so that the stored text is checked as well as the round trip. The fixture shares one
 * open database, a host that counts modifications and a recorder of message boxes. The recorder
 * separates the two kinds of failure: SQL errors must produce a box, while closed databases and
 * absent rows must stay silent.
 */
#include "experiment/SettingsRows.h"

#include "FakeExperimentHost.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
#include "protocol/ResultProperties.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

namespace
{

// The members depend on their order: the host is built from the path of m_experiment, and
// destruction runs backwards, so m_db closes before the temporary experiment goes away.
class SettingsRowsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on a database
    // that did not open.
    void SetUp() override { ASSERT_TRUE(OpenExperimentDb(m_db, nullptr, false, false, false)); }

    // Returns the first cell of the first row as a number, or -1 without a row. A count(*) query
    // gives one row even when nothing matches, so for those 0 means no match and -1 means that the
    // query itself failed.
    int Count(const wxString& sql, SQLite::Params params = {})
    {
        SQLite::TablePtr t = m_db.Query(sql, params);
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    // A report row with the display state the results page would have written.
    int InsertResult(int type, const wxString& groupBy, const wxString& filter, int showCurve,
                     const wxString& file = wxString(), const wxString& config = wxString())
    {
        // The parameters are bound in the order of the question marks: Config, Filter, GroupBy,
        // ShowCurve, File. The other cells are fixed, and LoadResultReadsTheDisplayState expects
        // exactly these values back. An empty config argument is replaced by the text of a
        // definition of the given type.
        CResultProperties definition;
        definition.m_Type = type;
        m_db.Execute("insert into Results (IdProtocol, Name, Config, Filter, GroupBy, Collapsed, Checked, "
                     "SldCurve, ShowCurve, Chart, File) values (4, 'Distance', ?, ?, ?, 'c', 'k', 35, ?, "
                     "'chart', ?)",
                     {config.empty() ? definition.ToText() : config, filter, groupBy, showCurve, file});
        // A non-fatal check, because the fatal ones can be used in functions returning void only.
        EXPECT_EQ(SQLITE_OK, m_db.GetLastError());
        // The row id is that of the latest insert on this connection, so it has to be read before
        // another insert runs.
        return static_cast<int>(m_db.GetLastInsertRowId());
    }

    // The results page's state with something in every part.
    static tResultDisplayState PageState()
    {
        tResultDisplayState state;
        state.m_GroupBy = "Sexe";
        state.m_GroupMode = 2;
        state.m_Collapsed = "1|3|";
        state.m_Checked = "l'essai";
        state.m_SldCurve = 62;
        state.m_ShowCurve = 2;
        state.m_Chart = "chart text";
        return state;
    }

    testlib::TempExperiment m_experiment;
    FakeExperimentHost m_host{m_experiment.Path(), m_experiment.Path()};
    testlib::UiRecorder m_ui;
    SQLite::Database m_db;
};

// Writes each name twice: the first call creates the row and the second has to replace its value,
// so a count above 1 would mean that it added a row instead.
TEST_F(SettingsRowsTest, InfoValuesRoundTripAndKeepOneRowPerName)
{
    const struct
    {
        const char* name;
        wxString value;
    } cases[] = {
        {"Plain", "12.5|3|"},
        {"Quote", "l'animal d'essai"},
        {"Accents", wxString::FromUTF8("Souris gestantes – été ÄÖÜ ß 日本")},
        {"Empty", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetInfoValue(m_db, c.name, "first"));
        ASSERT_TRUE(SetInfoValue(m_db, c.name, c.value));
        // Preset so that the case with an empty value can tell an empty text that was read from a
        // variable that was left alone.
        wxString read = "untouched";
        EXPECT_TRUE(GetInfoValue(m_db, c.name, read));
        EXPECT_EQ(c.value, read);
        EXPECT_EQ(c.value, GetInfoString(m_db, c.name));
        EXPECT_EQ(1, Count("select count(*) from Infos where Name=?", {wxString(c.name)}));
    }
    EXPECT_TRUE(m_ui.Boxes().empty());
    // Four cases with two successful writes each: the host is told once per write.
    EXPECT_EQ(8, m_host.m_nModified);
}

// A name without a row is no error: the functions report it by their result, leave the caller's
// value and show no box. This lets callers fill in defaults before they read.
TEST_F(SettingsRowsTest, MissingNamesLeaveTheirValues)
{
    wxString value = "kept";
    EXPECT_FALSE(GetInfoValue(m_db, "NoSuchName", value));
    EXPECT_EQ("kept", value);
    EXPECT_EQ("", GetInfoString(m_db, "NoSuchName"));

    // Three names but two values: the pairing ends with the shorter list, and C gets no row.
    ASSERT_TRUE(SetInfoValues(m_db, {"A", "B", "C"}, {"1", "2"}));
    EXPECT_EQ(0, Count("select count(*) from Infos where Name='C'"));

    // An array of another size is rebuilt to one empty text per name before the reads.
    std::vector<wxString> values = {"stale"};
    // The result counts the names that have a row. The values follow the order of the request, so
    // B's "2" comes last although B was written before C was even tried.
    EXPECT_EQ(2, GetInfoValues(m_db, {"A", "C", "B"}, values));
    EXPECT_EQ((std::vector<wxString>{"1", "", "2"}), values);

    // An array of the right size keeps the value of a name without a row.
    values = {"x", "default", "y"};
    // Same names and same count as before, but now the array already has three entries: "x" and
    // "y" are overwritten, while "default" stays for C.
    EXPECT_EQ(2, GetInfoValues(m_db, {"A", "C", "B"}, values));
    EXPECT_EQ((std::vector<wxString>{"1", "default", "2"}), values);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// The trigger lets the first pair in and refuses the second, so the failure comes when part of the
// work is already done. The pairs of one call stand or fall together.
TEST_F(SettingsRowsTest, FailingWriteRollsBackEveryPairAndTellsTheUser)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("create trigger refuse before insert on Infos when new.Name='Refused' "
                                      "begin select raise(abort, 'refused'); end"));
    EXPECT_FALSE(SetInfoValues(m_db, {"Written first", "Refused"}, {"1", "2"}));

    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.StartsWith("An error occurred while writing the experiment file."))
        << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.Contains("refused")) << boxes[0].text;
    // The host must not hear of a modification when nothing was kept.
    EXPECT_EQ(0, m_host.m_nModified);

    // Asks through a second connection, which sees committed rows only. On m_db itself a row still
    // waiting in an open transaction would be visible too.
    SQLite::Database other;
    ASSERT_TRUE(OpenExperimentDb(other, nullptr, true, false, false));
    SQLite::TablePtr t = other.Query("select count(*) from Infos where Name='Written first'");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(0, t->GetFirstInt());
}

// Contrasts two ways for a read to fail. A missing table is an SQL error and shows one box with
// SQLite's own message; a database that was never opened gives the neutral result of each function
// without a box.
TEST_F(SettingsRowsTest, ReadErrorsAndClosedDatabases)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("drop table Infos"));
    wxString value = "kept";
    EXPECT_FALSE(GetInfoValue(m_db, "Name", value));
    EXPECT_EQ("kept", value);
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("An error occurred while reading the experiment file."));
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("no such table: Infos")) << m_ui.Boxes()[0].text;

    // Empties the recorder so that the last check counts just the calls on the closed database.
    m_ui.Clear();
    SQLite::Database closed;
    std::vector<wxString> values;
    EXPECT_EQ(0, GetInfoValues(closed, {"A"}, values));
    // The array is sized to the names before the database is tried, so a caller may index it even
    // when nothing was read.
    EXPECT_EQ(1u, values.size());
    EXPECT_FALSE(SetInfoValue(closed, "A", "1"));
    EXPECT_EQ("", GetInfoString(closed, "A"));
    EXPECT_FALSE(SaveColor(closed, "ref", 1));
    CNodeColorArray colors;
    EXPECT_FALSE(LoadColors(closed, colors));
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// Follows one report through insert, update without and update with removal of its cached values.
// The insert fills in m_Id, and that id turns the following calls into updates of the same row.
TEST_F(SettingsRowsTest, SaveResultInsertsThenUpdatesAndDropsCachedValuesOnRequest)
{
    CResultProperties definition;
    definition.m_Type = 3;
    definition.m_Name = wxString::FromUTF8("Durée d'entrée – zone Ä");
    ASSERT_TRUE(SaveResult(m_db, definition, 4, true));
    ASSERT_GT(definition.m_Id, 0);
    EXPECT_EQ(1, Count("select count(*) from Results where Id=? and IdProtocol=4", {definition.m_Id}));

    int idTest = 0;
    // Two cached rows belong to the report and the third to another id, which shows later that the
    // removal is limited to the report.
    for (int report : {definition.m_Id, definition.m_Id, definition.m_Id + 100})
        m_db.Execute("insert into ReportsData (IdReport, IdTest) values (?, ?)", {report, ++idTest});
    ASSERT_EQ(SQLITE_OK, m_db.GetLastError());

    int marked = 0;
    const auto mark = [&] { ++marked; };
    definition.m_Name = "Renamed";
    // Protocol 99 is passed on purpose: the row was inserted under protocol 4 and has to stay
    // there. With the flag off, the cached rows stay and the callback is not run.
    ASSERT_TRUE(SaveResult(m_db, definition, 99, false, mark));
    EXPECT_EQ(2, Count("select count(*) from ReportsData where IdReport=?", {definition.m_Id}));
    EXPECT_EQ(0, marked);

    // With the flag on, the report's two cached rows go, the foreign one stays, and the callback
    // runs once.
    ASSERT_TRUE(SaveResult(m_db, definition, 99, true, mark));
    EXPECT_EQ(0, Count("select count(*) from ReportsData where IdReport=?", {definition.m_Id}));
    EXPECT_EQ(1, Count("select count(*) from ReportsData"));
    EXPECT_EQ(1, marked);
    // An update keeps the row's protocol.
    EXPECT_EQ(1, Count("select count(*) from Results where Name='Renamed' and IdProtocol=4"));

    CResultProperties read;
    read.m_Id = definition.m_Id;
    // The value -5 is neither a result expected here nor the -1 that stands for no filter, so an
    // output that was not written is noticed.
    int idProtocol = -5, idFilter = -5;
    tResultDisplayState state;
    ASSERT_TRUE(LoadResult(m_db, read, idProtocol, idFilter, state, {}));
    EXPECT_EQ("Renamed", read.m_Name);
    EXPECT_EQ(3, read.m_Type);
    EXPECT_EQ(4, idProtocol);
    EXPECT_EQ(-1, idFilter);
}

// The id must remain -1 after a refused insert. Otherwise the next save would take the definition
// for a stored one and update a row that does not exist.
TEST_F(SettingsRowsTest, SaveResultThatFailsKeepsTheDefinitionNew)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("create trigger refuse before insert on Results "
                                      "begin select raise(abort, 'refused'); end"));
    CResultProperties definition;
    EXPECT_FALSE(SaveResult(m_db, definition, 4, false));
    EXPECT_EQ(-1, definition.m_Id);
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("An error occurred while writing the experiment file."));
}

// Runs the stored texts of a report's row through LoadResult. The cases cover the split of the
// grouping, the filter id, the path of the workbook and the report types that override stored
// cells.
TEST_F(SettingsRowsTest, LoadResultReadsTheDisplayState)
{
    const wxString folder = wxFileName(m_experiment.Path()).GetPathWithSep();
    const struct
    {
        const char* name;
        int type;
        wxString groupBy, filter;
        int showCurve;
        wxString file;
        wxString grouping;
        int mode, filterId, expectedShowCurve;
        wxString chart, absolute;
    } cases[] = {
        {"word and mode", 3, "Sexe?2", "7", 1, "", "Sexe", 2, 7, 1, "chart", ""},
        {"word alone", 3, "Sexe", "", 2, "/data/book.xlsx", "Sexe", -1, -1, 2, "chart", "/data/book.xlsx"},
        {"empty grouping", 3, "", "-1", 1, "", "", -1, -1, 1, "chart", ""},
        {"two question marks", 3, "a?3?x", "", 1, "", "a", 3, -1, 1, "chart", ""},
        {"mode of a letter", 3, "a?x", "", 1, "", "a", 0, -1, 1, "chart", ""},
        {"relative workbook", 3, "", "", 1, "..\\exports\\book.xlsx", "", -1, -1, 1, "chart",
         folder + "exports" + wxFILE_SEP_PATH + "book.xlsx"},
        {"text values", 13, "", "", 2, "", "", -1, -1, 0, "", ""},
        {"image", 27, "", "", 1, "", "", -1, -1, 3, "chart", ""},
    };
    // Two types do not take ShowCurve as it is stored: type 13 turns the stored 2 into 0 and also
    // drops the chart text, and type 27 turns the stored 1 into 3. A relative workbook path with
    // backslashes comes back absolute, with the platform's separators, under the experiment's
    // folder.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CResultProperties definition;
        definition.m_Id = InsertResult(c.type, c.groupBy, c.filter, c.showCurve, c.file);
        int idProtocol = -5, idFilter = -5;
        tResultDisplayState state;
        ASSERT_TRUE(LoadResult(m_db, definition, idProtocol, idFilter, state, {}));
        EXPECT_EQ(c.type, definition.m_Type);
        EXPECT_EQ("Distance", definition.m_Name);
        EXPECT_EQ(4, idProtocol);
        EXPECT_EQ(c.filterId, idFilter);
        EXPECT_EQ(c.grouping, state.m_GroupBy);
        EXPECT_EQ(c.mode, state.m_GroupMode);
        EXPECT_EQ("c", state.m_Collapsed);
        EXPECT_EQ("k", state.m_Checked);
        EXPECT_EQ(35, state.m_SldCurve);
        EXPECT_EQ(c.expectedShowCurve, state.m_ShowCurve);
        EXPECT_EQ(c.chart, state.m_Chart);
        EXPECT_EQ(c.absolute, state.m_File);
    }
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// Writes the state of one of two reports and reads it back, which also makes that report the
// default of protocol 4. The second report has different cells, so an update without its row
// condition would be caught.
TEST_F(SettingsRowsTest, WrittenDisplayStateIsReadBackAndNamesTheDefaultReport)
{
    m_db.Execute("insert into Protocols (Id, Name) values (4, 'p')");
    const int report = InsertResult(3, "", "", 1);
    const int other = InsertResult(3, "Wks?1", "2", 2);
    const tResultDisplayState written = PageState();
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        // The writer returns an SQLite code and leaves the transaction to its caller, so the
        // change lasts only if Commit follows.
        EXPECT_EQ(SQLITE_OK, WriteResultDisplayState(m_db, report, 4, written, 7, "..\\exports\\book.xlsx"));
        ASSERT_TRUE(write.Commit());
    }
    // The texts as older versions store and parse them.
    SQLite::TablePtr row = m_db.Query("select GroupBy, Filter, File from Results where Id=?", {report});
    ASSERT_TRUE(row.MoveFirst());
    EXPECT_EQ("Sexe?2", row->GetCell(0, 0));
    EXPECT_EQ("7", row->GetCell(0, 1));
    EXPECT_EQ("..\\exports\\book.xlsx", row->GetCell(0, 2));

    CResultProperties definition;
    definition.m_Id = report;
    int idProtocol = -5, idFilter = -5;
    tResultDisplayState read;
    ASSERT_TRUE(LoadResult(m_db, definition, idProtocol, idFilter, read, {}));
    EXPECT_EQ(7, idFilter);
    EXPECT_EQ("Sexe", read.m_GroupBy);
    EXPECT_EQ(2, read.m_GroupMode);
    EXPECT_EQ("1|3|", read.m_Collapsed);
    EXPECT_EQ("l'essai", read.m_Checked);
    EXPECT_EQ(62, read.m_SldCurve);
    EXPECT_EQ(2, read.m_ShowCurve);
    EXPECT_EQ("chart text", read.m_Chart);
    // The other report's state is left alone.
    EXPECT_EQ(1,
              Count("select count(*) from Results where Id=? and GroupBy='Wks?1' and Filter='2'", {other}));

    // Three answers are told apart: the report's id, 0 for a protocol without a default, and -1
    // when the database cannot be asked.
    EXPECT_EQ(report, ReadDefaultResult(m_db, 4));
    EXPECT_EQ(0, ReadDefaultResult(m_db, 99));
    SQLite::Database closed;
    EXPECT_EQ(-1, ReadDefaultResult(closed, 4));
}

// Every cell of a report's row as its two writers leave it, read back with plain SQL.
TEST_F(SettingsRowsTest, ReportCellsAreStoredAsTheyStand)
{
    m_db.Execute("insert into Protocols (Id, Name) values (4, 'p')");
    CResultProperties definition;
    definition.m_Type = 3;
    definition.m_Name = wxString::FromUTF8("Durée « A »");
    // The first writer creates the row with protocol, name and Config; the second fills in the
    // display state of the same row.
    ASSERT_TRUE(SaveResult(m_db, definition, 4, false));
    const tResultDisplayState state = PageState();
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        EXPECT_EQ(SQLITE_OK, WriteResultDisplayState(m_db, definition.m_Id, 4, state, 6, "book.xlsx"));
        ASSERT_TRUE(write.Commit());
    }
    SQLite::TablePtr t = m_db.Query("select IdProtocol, Name, Config, Filter, GroupBy, Collapsed, Checked, "
                                    "SldCurve, ShowCurve, Chart, File from Results where Id=?",
                                    {definition.m_Id});
    ASSERT_TRUE(t.MoveFirst());
    // The entries stand in the order of the selected columns, as the loop pairs them by index. A
    // column added to the query needs an entry here, or the loop reads past the end.
    const std::vector<wxString> stored{
        "4", definition.m_Name, definition.ToText(), "6", "Sexe?2", "1|3|", "l'essai", "62",
        "2", "chart text",      "book.xlsx"};
    for (int col = 0; col < t->GetColCount(); ++col)
        EXPECT_EQ(t->GetCell(0, col), stored[static_cast<size_t>(col)]) << t->GetColName(col);
    // Makes sure that the Config comparison above did not match two empty texts.
    EXPECT_FALSE(definition.ToText().empty());

    // The definition's update writes its two cells in place and leaves the page's state.
    definition.m_Name = "B";
    definition.m_Type = 4;
    // Protocol 9 is passed, yet the row must still say 4. The count puts all conditions into one
    // query, so 1 means that the new definition and the old display state stand side by side in
    // the row.
    ASSERT_TRUE(SaveResult(m_db, definition, 9, false));
    EXPECT_EQ(1, Count("select count(*) from Results where Id=? and Name='B' and Config=? and IdProtocol=4 "
                       "and GroupBy='Sexe?2' and Filter='6'",
                       {definition.m_Id, definition.ToText()}));
}

// A Results table of a file before version 7 has no Chart: the read fails and says so, rather than
// give a state of empty texts.
TEST_F(SettingsRowsTest, ReportRowLackingADescribedColumnIsAReadError)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("drop table Results"));
    ASSERT_EQ(SQLITE_OK,
              m_db.Execute("create table Results(Id integer PRIMARY KEY AUTOINCREMENT, IdProtocol "
                           "integer, Name text, Config text, Filter text, GroupBy text, Collapsed "
                           "text, Checked text, Columns text, SldCurve integer, ShowCurve integer)"));
    // Config gets a valid definition, so that the missing column is what makes the load fail.
    CResultProperties written;
    written.m_Type = 3;
    ASSERT_EQ(SQLITE_OK,
              m_db.Execute("insert into Results (IdProtocol, Name, Config, GroupBy) values (4, 'r', "
                           "?, 'Sexe?1')",
                           {written.ToText()}));
    CResultProperties definition;
    definition.m_Id = static_cast<int>(m_db.GetLastInsertRowId());
    int idProtocol = -5, idFilter = -5;
    tResultDisplayState state;
    EXPECT_FALSE(LoadResult(m_db, definition, idProtocol, idFilter, state, {}));
    // Name and type are filled in although the call fails, so a caller has to go by the result and
    // not by whether the definition has content.
    EXPECT_EQ("r", definition.m_Name);
    EXPECT_EQ(3, definition.m_Type);
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("Chart")) << m_ui.Boxes()[0].text;
}

// Sets up two reports with the same dependent rows and deletes one, then clears just the cached
// values of the other.
TEST_F(SettingsRowsTest, DeletedReportTakesItsFavouritesAndCachedValuesOnly)
{
    const int gone = InsertResult(3, "", "", 1);
    const int kept = InsertResult(3, "", "", 1);
    for (const int id : {gone, kept})
    {
        m_db.Execute("insert into Favorites (Name, IdProtocol, IdReport) values ('f', 4, ?)", {id});
        m_db.Execute("insert into ReportsData (IdReport, IdTest) values (?, 1), (?, 2)", {id, id});
    }
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        EXPECT_EQ(SQLITE_OK, DeleteResultRows(m_db, gone));
        ASSERT_TRUE(write.Commit());
    }
    // Each entry is the middle of a query: with the text before it and "=?" after it, the first
    // becomes "select count(*) from Results where Id=?".
    for (const char* table : {"Results where Id", "Favorites where IdReport", "ReportsData where IdReport"})
    {
        SCOPED_TRACE(table);
        EXPECT_EQ(0, Count(wxString("select count(*) from ") + table + "=?", {gone}));
        EXPECT_LT(0, Count(wxString("select count(*) from ") + table + "=?", {kept}));
    }
    {
        SQLite::Transaction write(m_db);
        EXPECT_EQ(SQLITE_OK, DeleteResultCache(m_db, kept));
        ASSERT_TRUE(write.Commit());
    }
    // The deletion took two cached rows and the cache removal the other two, so the table is empty
    // while the kept report's own row remains.
    EXPECT_EQ(0, Count("select count(*) from ReportsData"));
    EXPECT_EQ(1, Count("select count(*) from Results where Id=?", {kept}));
}

// A Config that cannot be parsed does not fail the load: the type becomes -1 and the name still
// comes from its own column, so the report can be listed. A missing row does fail it, without a
// box.
TEST_F(SettingsRowsTest, LoadResultOfDamagedOrMissingRows)
{
    CResultProperties definition;
    definition.m_Id = InsertResult(3, "", "", 0, "", "5|not a definition");
    int idProtocol = -5, idFilter = -5;
    tResultDisplayState state;
    EXPECT_TRUE(LoadResult(m_db, definition, idProtocol, idFilter, state, {}));
    EXPECT_EQ(-1, definition.m_Type);
    EXPECT_EQ("Distance", definition.m_Name);

    CResultProperties missing;
    missing.m_Id = 999;
    // Set again because the first load wrote the protocol into it; the check below then shows that
    // a missing row leaves it alone.
    idProtocol = -5;
    EXPECT_FALSE(LoadResult(m_db, missing, idProtocol, idFilter, state, {}));
    EXPECT_EQ(-5, idProtocol);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(SettingsRowsTest, ResultsAndFiltersCombos)
{
    // Id 8 is inserted ahead of id 3, so the expected lists also show that "First" comes before
    // "Second" whatever the order of insertion.
    m_db.Execute("insert into Results (Id, IdProtocol, Name) values (8, 1, 'Second'), (3, 1, 'First'), "
                 "(5, 2, 'Other protocol')");
    m_db.Execute("insert into Filters (Id, IdProtocol, Name) values (6, 1, 'Mâles'), (9, 2, 'Other')");
    ASSERT_EQ(SQLITE_OK, m_db.GetLastError());

    const struct
    {
        const char* name;
        bool filters;
        int protocol, selectedIn;
        std::vector<wxString> texts;
        int selectedIndex, selectedOut;
    } cases[] = {
        {"report found", false, 1, 8, {"First", "Second"}, 1, 8},
        {"report gone", false, 1, 5, {"First", "Second"}, -1, -1},
        {"no reports", false, 7, 3, {"No report"}, -1, -1},
        {"filter found", true, 1, 6, {"No filter ( all tests )", wxString::FromUTF8("Mâles")}, 1, 6},
        {"filter of another protocol",
         true,
         1,
         9,
         {"No filter ( all tests )", wxString::FromUTF8("Mâles")},
         0,
         -1},
        {"no filters", true, 7, -1, {"No filter ( all tests )"}, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        tComboList combo;
        // The old item has to disappear, or it would stand at the front of the texts compared
        // below.
        combo.m_Items = {{"stale", 77}};
        int selected = c.selectedIn;
        if (c.filters)
            FillFiltersCombo(m_db, combo, c.protocol, selected);
        else
            FillResultsCombo(m_db, combo, c.protocol, selected);
        std::vector<wxString> texts;
        for (const tComboItem& item : combo.m_Items)
            texts.push_back(item.m_Text);
        EXPECT_EQ(c.texts, texts);
        EXPECT_EQ(c.selectedIndex, combo.m_nSelected);
        EXPECT_EQ(c.selectedOut, selected);
    }

    // A closed database leaves the combo as it was.
    SQLite::Database closed;
    tComboList combo;
    combo.m_Items = {{"stale", 77}};
    int selected = 77;
    FillResultsCombo(closed, combo, 1, selected);
    FillFiltersCombo(closed, combo, 1, selected);
    ASSERT_EQ(1u, combo.m_Items.size());
    EXPECT_EQ(77, selected);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// Saving a colour for a known reference updates its row in place: three references and four saves
// leave three rows, and the changed one keeps its place in the middle.
TEST_F(SettingsRowsTest, ColorsAreSavedUpdatedAndReloadedInRowOrder)
{
    const wxString refs[] = {"T|12|Sexe", "l'animal", wxString::FromUTF8("Groupe é – Ä")};
    for (const wxString& ref : refs)
        ASSERT_TRUE(SaveColor(m_db, ref, RGB(1, 2, 3)));
    ASSERT_TRUE(SaveColor(m_db, refs[1], RGB(250, 128, 7)));
    EXPECT_EQ(3, Count("select count(*) from Colors"));

    CNodeColorArray colors;
    // An entry from before, which the load must replace: with it left in, the array would have
    // four.
    colors.push_back(std::make_unique<tNodeColor>());
    ASSERT_TRUE(LoadColors(m_db, colors));
    ASSERT_EQ(3u, colors.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(refs[i], colors[i]->m_Ref);
    EXPECT_EQ(RGB(1, 2, 3), colors[0]->m_Color);
    EXPECT_EQ(RGB(250, 128, 7), colors[1]->m_Color);
    // The row is known to exist from the load above, so this -1 is read from IdResult and is not
    // Count's answer for no row.
    EXPECT_EQ(-1, Count("select IdResult from Colors where Ref=?", {refs[0]}));

    // The cells as plain SQL reads them: the reference as given, the colour as its number.
    SQLite::TablePtr t = m_db.Query("select Ref, Color from Colors order by rowid");
    // Fatal on a wrong count, since the loop below reads three rows without asking again.
    ASSERT_EQ(3, t->GetRowCount());
    // The number has red in the lowest byte: RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121, and
    // RGB(250, 128, 7) is 250 + 32768 + 458752 = 491770.
    const wxString cells[3][2] = {{refs[0], "197121"}, {refs[1], "491770"}, {refs[2], "197121"}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            EXPECT_EQ(cells[row][col], t->GetCell(row, col)) << row << "," << col;
}

// A table of an older shape that lacks a described column: the read says which, instead of
// giving every row the colour 0.
TEST_F(SettingsRowsTest, ColorsLackingTheirColourColumnAreAReadError)
{
    ASSERT_EQ(SQLITE_OK, m_db.Execute("drop table Colors"));
    // The column is called Colour where the read asks for Color, so SQLite refuses the query. The
    // row holds 255, which a reader that passed over the error would lose.
    ASSERT_EQ(SQLITE_OK, m_db.Execute("create table Colors(Ref text, Colour integer)"));
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into Colors values ('T|1', 255)"));
    CNodeColorArray colors;
    EXPECT_FALSE(LoadColors(m_db, colors));
    EXPECT_TRUE(colors.empty());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("no such column: Color")) << m_ui.Boxes()[0].text;
}

} // namespace
