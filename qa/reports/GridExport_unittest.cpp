/*
 * Tests the path from a grid to a file on disk, in three layers that build on each other. The
 * first writes a grid's cells into a sheet or a text, the second wraps them in a results workbook
 * that can later be updated in place, and the third runs the whole export command with its
 * dialogs. Each layer has a fixture derived from the one before, so the grid, the model and the
 * temporary folder are shared. Workbook cells are mostly checked through openpyxl rather than the
 * program's own reader, so that a mistake made alike in writing and reading would still show.
 */
#include "reports/GridExport.h"

#include "GridFixture.h"

#include "core/AppCore.h"
#include "platform/WorkbookWriter.h"
#include "reports/ChartView.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace
{

using platform::WriterCell;

// Binary mode keeps the byte-order mark and the line ends as written. A file that is missing or
// empty gives an empty string.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every cell of the first sheet as openpyxl reads it back: "A1=value|format|bold|italic", a line
// feed in a value as "\n".
const char* const kReadCells = R"(
import openpyxl
ws = openpyxl.load_workbook(path).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        value = str(c.value).replace('\n', '\\n')
        print('%s=%s|%s|%d|%d' % (c.coordinate, value, c.number_format, c.font.b, c.font.i))
)";

// Holds a results model and the titles for a grid over the same tests. A results test calls
// MakeResults, then SetGroupBy and Build, and only then Export, which writes what the grid holds.
class GridExportFixture : public GridFixture
{
protected:
    // Tests 1 (Rex) and 2 (Ada) of "Open field", analysed, with the values of a time-in-zone report.
    void MakeResults(const std::vector<std::vector<double>>& values)
    {
        m_Model.m_IdProtocol = 3;
        m_Model.m_Definition.m_Type = kResultTimeInZone;
        m_Model.m_Definition.m_Measure = kMeasurePlain;
        m_Model.m_Definition.m_TimeFormat = 0;
        m_Model.m_Definition.m_PeriodMode = 0;
        m_Model.m_Definition.m_ShowGroupAverages = true;
        // The first row sets the number of columns, so values must not be empty and its rows must
        // have equal length.
        m_Model.m_Columns.resize(values.front().size());
        for (int id = 1; id <= int(values.size()); ++id)
        {
            // Ids count from 1 and the values from 0. The animal's id is the test's id, so
            // grouping by animal gives each test a group of its own; each row after the first is
            // titled t2.
            Analyse(AddTest(id, id == 1 ? "t1" : "t2", 3, id));
            auto row = std::make_unique<CResultTest>(values[std::size_t(id - 1)]);
            row->m_Id = id;
            m_Model.m_Rows.push_back(std::move(row));
        }
        m_Grid.m_bResultsMode = true;
        m_Grid.m_pResults = &m_Model;
        // Displayed columns and titles run in parallel: id 0 is the test's own column, with an
        // empty title in whose place the export writes Zones, and 1000 + c is value column c.
        m_Grid.m_DisplayedColumns = {0};
        m_State.m_Titles = {""};
        for (std::size_t c = 0; c < values.front().size(); ++c)
        {
            m_Grid.m_DisplayedColumns.push_back(1000 + int(c));
            m_State.m_Titles.push_back(wxString::Format("Z%d", int(c) + 1));
        }
    }

    // Writes from row first, saves, and reads the cells back with openpyxl.
    std::map<std::string, std::string> Export(int first, int* end = nullptr)
    {
        platform::WorkbookWriter book;
        platform::WorksheetWriter& sheet = book.AddSheet("R");
        // The row is zero-based and passed by reference: starting at 4 puts the title in row 5,
        // and with two tests it comes back as 7, the next free row.
        int row = first;
        ExportGridToWorkbook(m_Grid, m_State, book, sheet, row);
        if (end)
            *end = row;
        wxString error;
        const auto path = m_Dir.File("grid.xlsx");
        EXPECT_TRUE(book.Save(path.string(), error)) << error;
        std::map<std::string, std::string> cells;
        std::istringstream in(testlib::RunPythonOnFile(path, kReadCells));
        for (std::string line; std::getline(in, line);)
        {
            // Split at the first equals sign, since a coordinate has none but a value may.
            const auto eq = line.find('=');
            cells[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return cells;
    }

    tResultsModel m_Model;
    tGridExport m_State;
    testlib::TempDir m_Dir;
};

TEST_F(GridExportFixture, ResultsWithoutGroupingPutTheFirstTestUnderTheTitle)
{
    MakeResults({{3725, -1}, {0, 12.5}});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    EXPECT_EQ(GetExportHeaderRowCount(m_Grid), 1);
    int end = 0;
    const auto cells = Export(4, &end);
    EXPECT_EQ(end, 7) << "the title and two tests";
    EXPECT_EQ(cells.at("A5"), "Zones|General|0|0");
    EXPECT_EQ(cells.at("B5"), "Z1|General|0|0");
    EXPECT_EQ(cells.at("A6"), "t1|General|0|0");
    EXPECT_EQ(cells.at("B6"), "1:02:05|[h]:mm:ss|0|0") << "3725 s as a duration";
    EXPECT_EQ(cells.count("C6"), 0u) << "no value is an empty cell";
    EXPECT_EQ(cells.at("B7"), "0:00:00|[h]:mm:ss|0|0") << "0 is a value";
    EXPECT_EQ(cells.at("C7"), "0:00:12.500000|[h]:mm:ss|0|0");
}

// Another spreadsheet program opens the workbook: its sheet shows a duration as 1:02:05 and no
// value as nothing. The sheet is saved as text "as shown", in a profile of its own (no setting or
// running instance of the user's takes part) and in the C locale, whatever the machine's is.
TEST_F(GridExportFixture, AnotherSpreadsheetProgramShowsTheDurationsAndBlanks)
{
    // scripts/install-deps installs it: the test runs wherever make test does.
    ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0) << "soffice is not installed";
    // 12.25 s: one program rounds the seconds shown, another cuts them; both show 12.
    MakeResults({{3725, -1, 0}, {90061, 12.25, 0.25}});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    Export(0);
    const std::string dir = m_Dir.Path().string();
    // Changing into the folder makes grid.csv land beside the workbook, and the time limit keeps a
    // hanging program from blocking the run. In the filter options 44 and 34 are the character
    // codes of the comma and the double quote.
    const std::string command = "cd '" + dir +
                                "' && LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= timeout 300 soffice "
                                "-env:UserInstallation=file://" +
                                dir +
                                "/profile --headless --convert-to 'csv:Text - txt - csv "
                                "(StarCalc):44,34,76,1,,0,false,true,true' grid.xlsx >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(m_Dir.File("grid.csv"));
    std::stringstream csv;
    csv << in.rdbuf();
    // 90061 s is 25 h 1 min 1 s: the [h] format does not wrap at a day. The -1 becomes the empty
    // field between two commas.
    EXPECT_EQ(csv.str(), "Zones,Z1,Z2,Z3\nt1,1:02:05,,0:00:00\nt2,25:01:01,0:00:12,0:00:00\n")
        << "a day and more counts on in hours";
}

// Whether a type's values are durations is one trait: the grid's text, the chart's axis and the
// workbook's number format all follow it, for every type and measure.
TEST(ResultKinds, TheGridTheChartAndTheExportTakeTheSameTypesForDurations)
{
    for (int type = 0; type < kResultTypeCount; ++type)
        for (int measure = 0; measure <= 4; ++measure)
        {
            CResultProperties d;
            d.m_Type = type;
            d.m_Measure = measure;
            d.m_TimeFormat = 0;
            // 3725 with time format 0 must read 01:02:05 exactly when the type is a duration, so
            // comparing in both directions catches a type that one of the three treats
            // differently.
            const bool duration = IsDurationValue(d);
            EXPECT_EQ(duration, FormatResultValue(d, 3725, false) == "01:02:05") << type << " " << measure;
            EXPECT_EQ(duration, GetChartValueKind(d) == ChartValue::Duration) << type << " " << measure;
        }
    // The behaviours' durations and latency are durations too, as the grid shows them.
    for (const int type : {kResultLongestBehavior, kResultShortestBehavior, kResultMeanBehavior,
                           kResultBehaviorDuration, kResultBehaviorLatency, kResultEntryLatency})
    {
        CResultProperties d;
        d.m_Type = type;
        EXPECT_TRUE(IsDurationValue(d)) << type;
    }
}

TEST_F(GridExportFixture, DurationsAreWrittenAsDurationsAndTheRestAsNumbers)
{
    // Each case writes the value 90, which is 0:01:30 as a duration. A percentage makes it a plain
    // number; a measure per surface keeps it a duration. Time formats 1 and 4 add the
    // milliseconds.
    const struct
    {
        int type, measure, timeFormat;
        const char* cell;
    } cases[] = {
        {kResultTimeInZone, kMeasurePlain, 0, "0:01:30|[h]:mm:ss"},
        {kResultTimeInZone, kMeasurePlain, 1, "0:01:30|[h]:mm:ss.000"},
        {kResultTimeInZoneMeasure, kMeasurePercentOfTotal, 0, "90|General"},
        {kResultTimeInZoneMeasure, kMeasurePerSurface, 4, "0:01:30|[h]:mm:ss.000"},
        {kResultEntryLatency, kMeasurePlain, 0, "0:01:30|[h]:mm:ss"},
        {kResultBehaviorDuration, kMeasurePlain, 0, "0:01:30|[h]:mm:ss"},
        {kResultBehaviorLatency, kMeasurePlain, 1, "0:01:30|[h]:mm:ss.000"},
        {kResultActivity, kMeasurePercentOfSelected, 0, "90|General"},
        {kResultEntries, kMeasurePlain, 0, "90|General"},
        {kResultDistanceInZone, kMeasurePlain, 0, "90|General"},
    };
    MakeResults({{90}, {90}});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    for (const auto& c : cases)
    {
        // The grid is built once: the export reads the definition at each call, so changing it
        // between exports is enough.
        m_Model.m_Definition.m_Type = c.type;
        m_Model.m_Definition.m_Measure = c.measure;
        m_Model.m_Definition.m_TimeFormat = c.timeFormat;
        m_Model.m_Definition.m_DistanceUnit = 0;
        const auto cells = Export(0);
        EXPECT_EQ(cells.at("B2"), std::string(c.cell) + "|0|0") << c.type << " " << c.measure;
    }
}

TEST_F(GridExportFixture, GroupedResultsCarryTheGroupNamesRowAndCollapsedGroups)
{
    MakeResults({{10}, {30}});
    m_Grid.SetGroupBy("v;1|p;3|-2;1|-1;1|", kOrderByName);
    Build(3);
    // Collapsed in the grid, written whole.
    m_Grid.CollapseRow(m_Grid.m_Roots.front()->m_Children.front().get());
    // One column is set aside for the animal level, so tests stand in B and values begin in C. The
    // second title row names the levels.
    ASSERT_EQ(GetExportGroupWidth(m_Grid), 1);
    EXPECT_EQ(GetExportHeaderRowCount(m_Grid), 2);
    int end = 0;
    // Rows come out as two titles, Ada, t2, Rex, t1, so the end is 6. The groups are in name
    // order, not test order, and each average is over one test: 30 for Ada.
    const auto cells = Export(0, &end);
    EXPECT_EQ(cells.at("A1"), "Zones|General|0|0");
    EXPECT_EQ(cells.at("C1"), "Z1|General|0|0") << "after the group band";
    EXPECT_EQ(cells.at("A2"), "Animal|General|0|0");
    EXPECT_EQ(cells.at("B2"), "Test|General|0|0");
    EXPECT_EQ(cells.at("A3"), "Ada|General|1|1") << "group rows in the report font";
    EXPECT_EQ(cells.at("C3"), "0:00:30|[h]:mm:ss|1|1") << "the group's average";
    EXPECT_EQ(cells.at("B4"), "t2|General|0|0");
    EXPECT_EQ(cells.at("C4"), "0:00:30|[h]:mm:ss|0|0");
    EXPECT_EQ(cells.at("A5"), "Rex|General|1|1");
    EXPECT_EQ(cells.at("B6"), "t1|General|0|0");
    EXPECT_EQ(end, 6);
}

TEST_F(GridExportFixture, GroupFontsFollowTheThirdReportFontFlag)
{
    // The first flag gives bold and the second italic, but both count only while the third is set:
    // true, true, false writes a plain group name.
    const struct
    {
        std::array<bool, 3> flags;
        const char* look;
    } cases[] = {
        {{true, true, true}, "|1|1"},
        {{true, false, true}, "|1|0"},
        {{false, true, true}, "|0|1"},
        {{true, true, false}, "|0|0"},
    };
    MakeResults({{10}, {30}});
    m_Grid.SetGroupBy("v;1|p;3|-2;1|-1;1|", kOrderByName);
    Build(3);
    for (const auto& c : cases)
    {
        m_Exp.m_ReportsFont = c.flags;
        const auto cells = Export(0);
        EXPECT_EQ(cells.at("A3"), std::string("Ada|General") + c.look);
    }
}

TEST_F(GridExportFixture, TwoLineTitlesAreSplitOverTheTitleRows)
{
    MakeResults({{1, 2}, {3, 4}});
    m_Model.m_Definition.m_PeriodMode = 1;
    // The line feed divides the period from the zone; the part before it goes to the first title
    // row and the part after it to the second.
    m_State.m_Titles = {"", "0-5 min\nZ1", "5-10 min\nZ1"};
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    EXPECT_EQ(GetExportHeaderRowCount(m_Grid), 2);
    const auto cells = Export(0);
    EXPECT_EQ(cells.at("A1"), "Period|General|0|0");
    EXPECT_EQ(cells.at("A2"), "Zones|General|0|0");
    EXPECT_EQ(cells.at("B1"), "0-5 min|General|0|0");
    EXPECT_EQ(cells.at("B2"), "Z1|General|0|0");
    EXPECT_EQ(cells.at("C1"), "5-10 min|General|0|0");
    EXPECT_EQ(cells.at("A3"), "t1|General|0|0");

    const wxString text = ExportGridToText(m_Grid, m_State, ';');
    EXPECT_TRUE(text.StartsWith("Period;0-5 min;5-10 min;\nZones;Z1;Z1;\nAnimals/Tests\nt1;")) << text;
}

// The tests list: a protocol header row over each protocol, the band as wide as the widest
// grouping, typed cells of the built-in columns.
TEST_F(GridExportFixture, TestsListRowsUnderTheirProtocolHeaders)
{
    CInfosTest& a = AddTest(1, "a", 3, 1);
    a.m_Duration = 3725;
    a.m_Distance = 12345;
    // The time stamp is noon UTC, so the local date is the same in nearly every time zone. The
    // check below compares the date alone and leaves out the hour.
    SetVideo(a, 1767268800);
    CInfosTest& d = AddTest(4, "d", 4, 2);
    // Separator, quote and line feed together: each would break a text field that is not quoted or
    // cleaned up.
    d.m_Comment = "note; with \"quotes\"\nand a line";
    m_Grid.SetGroupBy("v;1|p;3|-2;1|-1;1|", kOrderByName);
    m_Grid.m_DisplayedColumns = {0, 6, 7, 2, 28};
    m_State.m_Titles = {"Title", "Duration", "Distance", "Date", "Comment"};
    // The unit is a setting shared by the whole process, so it is kept and put back, but only
    // after the text export, which still needs it. With unit 2 the distance 12345 becomes 12.345
    // m.
    const int unit = AppCore().m_Settings.m_Units.nDistTotUnit;
    AppCore().m_Settings.m_Units.nDistTotUnit = 2;
    Build();
    int end = 0;
    // Starting at row 2, each protocol takes a title row, its own row and then its groups and
    // tests: Maze fills rows 3 to 5, row 6 is empty and Open field ends at row 10.
    const auto cells = Export(2, &end);
    // Maze first: no levels, so its band is empty up to the widest (Open field's Animals level).
    EXPECT_EQ(cells.at("A3"), "Protocol|General|1|0");
    EXPECT_EQ(cells.count("B3"), 0u);
    EXPECT_EQ(cells.at("C3"), "Test|General|1|0");
    EXPECT_EQ(cells.at("D3"), "Duration|General|1|0") << "a time cell's format says its unit";
    EXPECT_EQ(cells.at("E3"), "Distance ( m )|General|1|0") << "a bare number's title carries its unit";
    EXPECT_EQ(cells.at("A4"), "Maze|General|1|1");
    EXPECT_EQ(cells.at("C5"), "d|General|0|0");
    EXPECT_EQ(cells.at("G5"), "note; with \"quotes\"\\nand a line|General|0|0");
    // One empty row, then Open field.
    EXPECT_EQ(cells.count("A6"), 0u);
    EXPECT_EQ(cells.at("A7"), "Protocol|General|1|0");
    EXPECT_EQ(cells.at("B7"), "Animal|General|1|0");
    EXPECT_EQ(cells.at("A8"), "Open field|General|1|1");
    EXPECT_EQ(cells.at("B9"), "Rex|General|1|1");
    EXPECT_EQ(cells.at("C10"), "a|General|0|0");
    EXPECT_EQ(cells.at("D10"), "1:02:05|[h]:mm:ss|0|0");
    EXPECT_EQ(cells.at("E10"), "12.345|General|0|0") << "metres";
    EXPECT_EQ(cells.at("F10").substr(0, 11), "2026-01-01 ") << "a date cell";
    EXPECT_EQ(cells.count("F5"), 0u) << "no video, no date";
    EXPECT_EQ(end, 10);

    // Text: a separator after every cell, the fields that need it quoted, no tree levels.
    const wxString text = ExportGridToText(m_Grid, m_State, ';');
    AppCore().m_Settings.m_Units.nDistTotUnit = unit;
    std::vector<wxString> lines;
    wxString rest = text;
    while (!rest.empty())
    {
        // Quoted fields may hold a line feed: split only outside quotes.
        bool quoted = false;
        std::size_t i = 0;
        for (; i < rest.length(); ++i)
        {
            // A doubled quote inside a field toggles twice and leaves the state as it was.
            if (rest[i] == '"')
                quoted = !quoted;
            else if (rest[i] == '\n' && !quoted)
                break;
        }
        lines.push_back(rest.Left(i));
        // Steps over the line feed; after the last line this is past the end and gives an empty
        // string, which ends the loop.
        rest = rest.Mid(i + 1);
    }
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Title;Duration;Distance ( m );Date;Comment;");
    EXPECT_EQ(lines[1], "Animals/Tests") << "the root's title has no separator";
    EXPECT_EQ(lines[2], "Maze;;;;;");
    EXPECT_TRUE(lines[3].StartsWith("d;")) << lines[3];
    // The grid's cell texts hold no line breaks.
    EXPECT_TRUE(lines[3].EndsWith(";\"note; with \"\"quotes\"\"and a line\";")) << lines[3];
}

} // namespace

#include "reports/ResultsExport.h"

#include "platform/WorkbookReader.h"

namespace
{

// Adds the report lines, the computed table and one results.xlsx on disk. A test fills the grid
// with Table, writes the file with SaveNew, may edit it as a user would, and then calls Update,
// with another Table before it when the results are to change.
class ResultsExportFixture : public GridExportFixture
{
protected:
    void SetUp() override
    {
        GridExportFixture::SetUp();
        m_Exp.SetTitle("Rats");
        m_Lines = {"Open field", "Time in zones", "None", "Time in the zone", "s"};
    }

    // A new results table of the values, ungrouped.
    void Table(const std::vector<std::vector<double>>& values)
    {
        // MakeResults appends rows and numbers its tests from 1 again, so the old ones must go
        // first, or a second call would mix both tables. The table is computed last because it is
        // taken from the built grid.
        m_Grid.DeleteAllRows();
        m_Model.m_Rows.clear();
        m_Exp.Tests().Clear();
        MakeResults(values);
        m_Grid.SetGroupBy("", kOrderByName);
        Build(3);
        m_Table = ComputeResultsTable(m_Grid);
    }

    std::filesystem::path SaveNew()
    {
        platform::WorkbookWriter book;
        WriteResultsWorkbook(m_Exp, m_Grid, m_State, m_Lines, m_Table, book, book.AddSheet("Sheet1"));
        wxString error;
        EXPECT_TRUE(book.Save(m_Path.string(), error)) << error;
        return m_Path;
    }

    // Reads the file, checks it is recognised, and writes the update over it.
    tWorkbookUpdateInfo Update()
    {
        // The old workbook is read into memory before anything is saved, because the update goes
        // to the same path. The info returned is what the file held before this update, not what
        // it holds now.
        platform::Workbook old;
        EXPECT_TRUE(platform::ReadWorkbook(m_Path.string(), old));
        tWorkbookUpdateInfo stored;
        EXPECT_TRUE(ReadWorkbookUpdateInfo(old.sheets.at(0), stored));
        platform::WorkbookWriter book;
        WriteUpdatedResultsWorkbook(m_Exp, m_Grid, m_State, m_Lines, old, stored, m_Table, book);
        wxString error;
        EXPECT_TRUE(book.Save(m_Path.string(), error)) << error;
        return stored;
    }

    std::map<std::string, std::string> Cells() const
    {
        std::map<std::string, std::string> cells;
        std::istringstream in(testlib::RunPythonOnFile(m_Path, kReadCells));
        for (std::string line; std::getline(in, line);)
        {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                cells[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return cells;
    }

    // The printed ok proves that the script reached its end. A failed ASSERT leaves only this
    // method; the calling test goes on.
    void EditWithPython(const std::string& edit) const
    {
        ASSERT_FALSE(testlib::RunPythonOnFile(m_Path, "import openpyxl\nwb = openpyxl.load_workbook(path)\n"
                                                      "ws = wb.worksheets[0]\n" +
                                                          edit + "\nwb.save(path)\nprint('ok')")
                         .empty());
    }

    tResultsReportLines m_Lines;
    tResultsTable m_Table;
    std::filesystem::path m_Path = m_Dir.File("results.xlsx");
};

TEST_F(ResultsExportFixture, ANewWorkbookHoldsTheHeaderTheReportLinesAndTheTable)
{
    Table({{3725, -1}, {0, 12.5}});
    // Three columns are the test and two zones; three rows are the title and two tests.
    EXPECT_EQ(m_Table.m_nCols, 3);
    EXPECT_EQ(m_Table.m_nRows, 3);
    SaveNew();
    const auto cells = Cells();
    EXPECT_EQ(cells.at("A1").substr(0, 18), "Created by Morvena");
    // FirstRow is zero-based, so 17 is row 18, where the title stands. The number format ;;; has
    // an empty section for each kind of value, which hides the text in a spreadsheet but leaves it
    // readable for the next update.
    EXPECT_EQ(cells.at("A2"),
              "Used by Morvena to update the file. Do not modify this cell.\\nMorvena Version=1\\n"
              "FirstRow=17\\nRows=3\\nCols=3\\nColsMax=3|;;;|0|0");
    EXPECT_EQ(cells.at("A12"), "Protocol :|General|0|0");
    EXPECT_EQ(cells.at("B12"), "Open field|General|0|0");
    EXPECT_EQ(cells.at("B14"), "None|General|0|0");
    EXPECT_EQ(cells.at("A16"), "Unit :|General|0|0");
    EXPECT_EQ(cells.at("C17"), "Do not modify the first 3 columns|General|0|1");
    EXPECT_EQ(cells.at("A18"), "Zones|General|1|0") << "the title band is bold";
    EXPECT_EQ(cells.at("C18"), "Z2|General|1|0");
    EXPECT_EQ(cells.at("A19"), "t1|General|0|0");
    EXPECT_EQ(cells.at("B19"), "1:02:05|[h]:mm:ss|0|0");

    // Widths: A1 and B4 (the file) do not count, and keep their texts.
    const std::string widths = testlib::RunPythonOnFile(m_Path, R"(
import openpyxl
ws = openpyxl.load_workbook(path).worksheets[0]
print(ws['A18'].fill.fgColor.rgb, ws['C17'].alignment.horizontal, ws['C17'].font.sz)
print('%.2f %.2f' % (ws.column_dimensions['A'].width, ws.column_dimensions['B'].width))
)");
    // The width is the number of characters plus 1.71: 26 give 27.71 and 16 give 17.71.
    EXPECT_EQ(widths, "FFF0F0F0 right 10.0\n27.71 17.71\n") << "the longest counted texts: 'Number of tests "
                                                               "analysed :', 'Time in the zone'";
}

TEST_F(ResultsExportFixture, AnUpdateKeepsTheUserColumnBesideTheSameRows)
{
    Table({{10, 20, 30}, {40, 50, 60}});
    SaveNew();
    // The results fill A to D. Column E stays empty and F is the user's, beside the same rows; A40
    // lies well below the table.
    EditWithPython("ws['F18'] = 'mine'\nws['F19'] = 'u1'\nws['F20'] = 'u2'\nws['A40'] = 'far below'");

    const tWorkbookUpdateInfo stored = Update();
    // These describe the file as it was after the edit: the program's own columns are still 4,
    // while the last used column is 6, the user's F.
    EXPECT_EQ(stored.m_nFirstRow, 17);
    EXPECT_EQ(stored.m_nRows, 3);
    EXPECT_EQ(stored.m_nColsMax, 4);
    EXPECT_EQ(stored.m_nLastColumn, 6);
    auto cells = Cells();
    EXPECT_EQ(cells.at("F19"), "u1|General|0|0");
    EXPECT_EQ(cells.at("A19"), "t1|General|0|0");
    EXPECT_EQ(cells.at("A40"), "far below|General|0|0") << "outside the table: kept";

    // Two columns more: they are inserted, the user's column moves by exactly two.
    Table({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    platform::Workbook old;
    ASSERT_TRUE(platform::ReadWorkbook(m_Path.string(), old));
    tWorkbookUpdateInfo again;
    ASSERT_TRUE(ReadWorkbookUpdateInfo(old.sheets[0], again));
    // Six columns against the stored four: two are inserted after D, so E becomes G and F becomes
    // H.
    EXPECT_EQ(
        BuildUpdateMessage(again, m_Table),
        "The first 4 columns will be replaced by the new results and 2 columns inserted after them: the "
        "columns to their right move to make room.");
    Update();
    cells = Cells();
    EXPECT_EQ(cells.at("F19"), "0:00:05|[h]:mm:ss|0|0") << "the program's new column";
    EXPECT_EQ(cells.at("H18"), "mine|General|0|0");
    EXPECT_EQ(cells.at("H19"), "u1|General|0|0");
    EXPECT_EQ(cells.at("H20"), "u2|General|0|0");
    EXPECT_NE(cells.at("A2").find("ColsMax=6"), std::string::npos);
}

TEST_F(ResultsExportFixture, StoredCellsDecideBetweenUpdateAndReplace)
{
    // An A1 that names the program, in capitals or not, is enough to be recognised when A2 is
    // missing; once A2 exists it needs all five keys. A first row of -1 means that no position is
    // known. Numbers too large for a sheet are cut: 1000000000 becomes 1048575, the last
    // zero-based row.
    const struct
    {
        const char* name;
        const char* a1;
        const char* a2;
        bool recognised;
        int firstRow;
    } cases[] = {
        {"not the program's", "Made by hand", "", false, -1},
        {"four keys of five", "Created by Morvena", "x\nMorvena Version=1\nFirstRow=17\nRows=3\nCols=3",
         false, -1},
        {"no stored cell", "Created by Morvena, version 1", "", true, -1},
        {"all five", "created by MORVENA", "x\nMorvena Version=1\nFirstRow=17\nRows=3\nCols=3\nColsMax=3",
         true, 17},
        {"a first row beyond the sheet", "Morvena",
         "x\nMorvena Version=1\nFirstRow=1000000000\nRows=1000000000\nCols=99999\nColsMax=-4", true, 1048575},
    };
    for (const auto& c : cases)
    {
        platform::WorkbookSheet sheet;
        platform::WorkbookCell a1;
        a1.type = platform::WorkbookCell::Type::Text;
        a1.text = c.a1;
        sheet.Set(0, 0, a1);
        // An empty text means no A2 cell at all, which is a different case from a cell that lacks
        // a key.
        if (*c.a2)
        {
            platform::WorkbookCell a2 = a1;
            a2.text = c.a2;
            sheet.Set(1, 0, a2);
        }
        tWorkbookUpdateInfo info;
        EXPECT_EQ(ReadWorkbookUpdateInfo(sheet, info), c.recognised) << c.name;
        EXPECT_EQ(info.m_nFirstRow, c.firstRow) << c.name;
        // Even with such numbers the table must end inside the sheet, or a loop over its rows and
        // columns would run past it.
        if (info.m_nFirstRow >= 0)
        {
            EXPECT_LE(info.m_nFirstRow + info.m_nRows, platform::kWorkbookMaxRows) << c.name;
            EXPECT_LE(info.m_nColsMax, platform::kWorkbookMaxColumns) << c.name;
            EXPECT_GE(info.m_nColsMax, 0) << c.name;
        }
    }
}

// An export of the program without the stored cell: written over without clearing, the rows left
// below the new table blanked in its columns.
TEST_F(ResultsExportFixture, AWorkbookWithoutTheStoredCellIsWrittenOverAndItsLeftoverRowsBlanked)
{
    // The new table takes rows 18 to 20 in columns A and B, while the old rows go down to 25: 21
    // to 25 are blanked, 26 is empty and ends that, and so 27 stays. F20 is to the right of the
    // table and is not touched.
    Table({{1}, {2}});
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(m_Path, R"(
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'Created by Morvena, version 0.9'
for r in range(18, 26):
    ws.cell(row=r, column=1, value='old %d' % r)
ws['A27'] = 'after a gap'
ws['F20'] = 'user'
wb.save(path)
)"));
    platform::Workbook old;
    ASSERT_TRUE(platform::ReadWorkbook(m_Path.string(), old));
    tWorkbookUpdateInfo stored;
    ASSERT_TRUE(ReadWorkbookUpdateInfo(old.sheets[0], stored));
    // -1 says that the file stores no column count, so the message speaks only of replacing A and
    // B and keeping the rest.
    EXPECT_EQ(stored.m_nColsMax, -1);
    EXPECT_EQ(
        BuildUpdateMessage(stored, m_Table),
        "The first 2 columns will be replaced by the new results; the columns to their right are kept.\n"
        "The cells from column C on stay as they are.");
    Update();
    const auto cells = Cells();
    EXPECT_EQ(cells.at("A19"), "t1|General|0|0");
    EXPECT_EQ(cells.at("A20"), "t2|General|0|0");
    for (const char* gone : {"A21", "A22", "A25"})
        EXPECT_EQ(cells.count(gone), 0u) << gone;
    EXPECT_EQ(cells.at("A27"), "after a gap|General|0|0") << "blanking stops at the first empty row";
    EXPECT_EQ(cells.at("F20"), "user|General|0|0");
}

TEST_F(ResultsExportFixture, TheTextFormHasTheHeaderTheReportLinesAndTheGrid)
{
    Table({{1}, {2}});
    // Holds the separator and quotes, so the field must come out quoted with each inner quote
    // doubled.
    m_Exp.Tests().at(1)->m_Title = wxString::FromUTF8("Mâle; \"A\"");
    m_Lines.m_Protocol.clear();
    const wxString text = ExportResultsText(m_Exp, m_Grid, m_State, m_Lines, ';');
    EXPECT_NE(
        text.Find("\nProtocol :\nReport : Time in zones\nFilter : None\nType : Time in the zone\nUnit : s\n\n"
                  "Zones;Z1;\nAnimals/Tests\n"),
        wxNOT_FOUND)
        << text;
    EXPECT_NE(text.Find(wxString::FromUTF8("\"Mâle; \"\"A\"\"\";")), wxNOT_FOUND) << text;
}

} // namespace

#include "reports/ExportFile.h"

#include "testlib/UiRecorder.h"

namespace
{

// Stands in for the user and the desktop: it records each question and each opened path and gives
// the answers set in its fields. Reading goes to the base class unless a cancel is wanted.
class FakeHost : public IExportHost
{
public:
    int AskUpdateOrReplace(const wxString& text) override
    {
        m_Questions.push_back(text);
        return m_nAnswer;
    }
    bool OpenDocument(const wxString& path) override
    {
        m_Opened.push_back(path);
        return m_bOpens;
    }
    // As the user's Cancel in the reading's progress window.
    bool ReadWorkbook(const std::string& path, platform::Workbook& book, std::string* reason,
                      const platform::WorkbookReadOptions& options,
                      platform::WorkbookFailure* failure) override
    {
        // A cancel is told by the failure kind, not by the reason text, and failure must not be
        // null in that case.
        if (!m_bCancelsRead)
            return IExportHost::ReadWorkbook(path, book, reason, options, failure);
        *failure = platform::WorkbookFailure::Cancelled;
        return false;
    }
    int m_nAnswer = IDYES;
    bool m_bCancelsRead = false;
    bool m_bOpens = true;
    std::vector<wxString> m_Questions;
    std::vector<wxString> m_Opened;
};

// Runs the whole command, from the save dialog to the question about opening the file. Paths and
// answers are queued in the recorder before the call, because the export asks for them while it
// runs.
class ResultsCommandFixture : public ResultsExportFixture
{
protected:
    // The experiment and grid are passed by pointer, the titles and report lines by copy, so a
    // later Table changes what the first two show but not the copies.
    tResultsExportRequest Request()
    {
        tResultsExportRequest request;
        request.m_pExperiment = &m_Exp;
        request.m_pGrid = &m_Grid;
        request.m_State = m_State;
        request.m_Lines = m_Lines;
        return request;
    }
    // The export to the fixture's file, the open question answered.
    bool ExportToTheFile(tResultsExportRequest& request, int openAnswer)
    {
        m_Ui.QueueSavePath(wxString::FromUTF8(m_Path.string()), kExportFilterWorkbook);
        if (openAnswer != 0)
            m_Ui.QueueAnswer(openAnswer);
        return ExportResults(request, m_Host);
    }
    std::string FileBytes() const
    {
        std::ifstream in(m_Path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    testlib::UiRecorder m_Ui;
    FakeHost m_Host;
};

TEST_F(ResultsCommandFixture, ASecondExportAsksAndUpdates)
{
    Table({{1}, {2}});
    tResultsExportRequest request = Request();
    const wxString path = wxString::FromUTF8(m_Path.string());
    ASSERT_TRUE(ExportToTheFile(request, IDNO));
    EXPECT_TRUE(m_Host.m_Questions.empty()) << "a new file asks nothing";
    EXPECT_EQ(request.m_strExportPath, path);
    ASSERT_EQ(m_Ui.Boxes().size(), 1u);
    EXPECT_EQ(m_Ui.Boxes()[0].text, "Would you like to open '" + path + "'?");
    EXPECT_TRUE(m_Host.m_Opened.empty()) << "answered No";

    // Column D lies beyond the table's two columns, so the update must keep it.
    EditWithPython("ws['D19'] = 'kept'");
    m_Ui.Clear();
    // The same request is used again: the first export left its path in it, which the save dialog
    // then offers as the file name.
    ASSERT_TRUE(ExportToTheFile(request, IDYES));
    ASSERT_EQ(m_Host.m_Questions.size(), 1u);
    EXPECT_TRUE(m_Host.m_Questions[0].StartsWith("[results.xlsx] was made by an earlier export of Morvena."))
        << m_Host.m_Questions[0];
    EXPECT_NE(m_Host.m_Questions[0].Find("formatting, the charts"), wxNOT_FOUND) << "what an update loses";
    EXPECT_TRUE(request.m_bUpdateFile);
    EXPECT_EQ(Cells().at("D19"), "kept|General|0|0");
    ASSERT_EQ(m_Host.m_Opened.size(), 1u);
    EXPECT_EQ(m_Ui.SaveRequests().back().defaultFile, "results.xlsx") << "the stored path is the first name";
}

// Cancelling the read of the earlier workbook cancels the export: no question, the file as it was.
TEST_F(ResultsCommandFixture, ACancelledReadOfTheEarlierWorkbookWritesNothing)
{
    Table({{1}, {2}});
    tResultsExportRequest request = Request();
    ASSERT_TRUE(ExportToTheFile(request, IDNO));
    const std::string before = FileBytes();

    // A third test makes sure that a write would change the bytes.
    Table({{1}, {2}, {3}});
    m_Ui.Clear();
    m_Host.m_bCancelsRead = true;
    EXPECT_FALSE(ExportToTheFile(request, 0));
    EXPECT_TRUE(m_Host.m_Questions.empty());
    // The text is streamed only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(m_Ui.Boxes().empty()) << m_Ui.Boxes().front().text;
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ResultsCommandFixture, FilesThatAreNotOursAreOnlyReplacedAfterAsking)
{
    Table({{1}, {2}});
    // The name ends like a workbook but the content is not one, so the host's update question is
    // not used; the plain replace question comes instead.
    m_Dir.Write("junk.xlsx", "this is not a workbook");
    const wxString junk = wxString::FromUTF8(m_Dir.File("junk.xlsx").string());
    tResultsExportRequest request = Request();
    m_Ui.QueueSavePath(junk, kExportFilterWorkbook);
    m_Ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(ExportResults(request, m_Host));
    ASSERT_EQ(m_Ui.Boxes().size(), 1u);
    EXPECT_EQ(m_Ui.Boxes()[0].text, "[junk.xlsx] already exists.\nDo you really want to replace it?");
    EXPECT_EQ(ReadAll(m_Dir.File("junk.xlsx")), "this is not a workbook") << "cancel leaves the file";
    EXPECT_TRUE(m_Host.m_Questions.empty());

    m_Ui.Clear();
    m_Ui.QueueSavePath(junk, kExportFilterWorkbook);
    m_Ui.QueueAnswer(IDOK);
    EXPECT_TRUE(ExportResults(request, m_Host));
    platform::Workbook book;
    EXPECT_TRUE(platform::ReadWorkbook(m_Dir.File("junk.xlsx").string(), book));
}

TEST_F(ResultsCommandFixture, TheFilterDecidesTheKindOfFile)
{
    Table({{1}, {2}});
    m_Exp.Tests().at(1)->m_Title = wxString::FromUTF8("Mâle");
    // The chosen filter decides the content, not the extension: a.txt gets semicolons and b.csv
    // gets tabs. An old workbook name has an x appended and keeps the case of its letters, so
    // d.XLS becomes d.XLSx. A null firstCells marks a workbook.
    const struct
    {
        const char* name;
        int filter;
        const char* written;
        const char* firstCells;
    } cases[] = {
        {"a.txt", kExportFilterSemicolon, "a.txt", "Zones;Z1;"},
        {"b.csv", kExportFilterTab, "b.csv", "Zones\tZ1\t"},
        {"c.xls", kExportFilterOldWorkbook, "c.xlsx", nullptr},
        {"d.XLS", kExportFilterWorkbook, "d.XLSx", nullptr},
    };
    for (const auto& c : cases)
    {
        tResultsExportRequest request = Request();
        m_Ui.Clear();
        m_Ui.QueueSavePath(wxString::FromUTF8(m_Dir.File(c.name).string()), c.filter);
        m_Ui.QueueAnswer(IDNO);
        ASSERT_TRUE(ExportResults(request, m_Host)) << c.name;
        const auto written = m_Dir.File(c.written);
        ASSERT_TRUE(std::filesystem::exists(written)) << c.name;
        EXPECT_EQ(request.m_strExportPath, wxString::FromUTF8(written.string()));
        if (c.firstCells == nullptr)
        {
            platform::Workbook book;
            EXPECT_TRUE(platform::ReadWorkbook(written.string(), book)) << c.name;
            continue;
        }
        const std::string text = ReadAll(written);
        // Spreadsheet programs use the mark to recognise UTF-8; without it the accent in Mâle
        // could be misread.
        EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "a byte-order mark";
        EXPECT_NE(text.find(c.firstCells), std::string::npos) << c.name;
        EXPECT_NE(text.find("Mâle"), std::string::npos) << c.name;
    }
    // Python reads the accents back through the mark.
    const std::string read = testlib::RunPythonOnFile(m_Dir.File("a.txt"), R"(
import csv
rows = list(csv.reader(open(path, encoding='utf-8-sig', newline=''), delimiter=';'))
print([r[0] for r in rows if r and r[0].startswith('M')][0])
)");
    EXPECT_EQ(read, "Mâle\n");
}

} // namespace
