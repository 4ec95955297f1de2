/*
 * Writes workbooks and text exports into temporary folders and checks them through other code: a
 * Python script using openpyxl, Python's csv module or platform::ReadWorkbook. A workbook test
 * adds formats and sheets, writes cells by zero-based row and column, calls Save and compares what
 * a reader finds in the file; a few ask the sheet in memory as well or instead. SafeSheetName, the
 * path and date helpers and QuoteTextField are checked against tables or single values. The
 * closing tests deal with temporaries: a child process exports in a loop until it is killed, and
 * the next Save in the parent has to clear what it left.
 */
#include "platform/WorkbookWriter.h"

#include "platform/TextExport.h"
#include "platform/WorkbookReader.h"

#include "platform/AtomicFile.h"
#include "platform/OwnFile.h"
#include "testlib/ChildProcess.h"
#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace
{

using platform::SafeSheetName;
using platform::WorkbookFormat;
using platform::WorkbookWriter;
using platform::WorksheetWriter;

// Prints one line per cell of every sheet: sheet, coordinate, Python type, value as openpyxl reads
// it, number format, bold, italic, fill colour, wrap, horizontal alignment; then column widths.
const char* const kDumpBook = R"(
import openpyxl
wb = openpyxl.load_workbook(path)
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill.fgColor.rgb if c.fill.fill_type == 'solid' else '-'
            print('%s|%s|%s|%s|%s|%d|%d|%s|%d|%s' % (ws.title, c.coordinate, type(c.value).__name__,
                  c.value, c.number_format, c.font.b, c.font.i, fill, bool(c.alignment.wrap_text),
                  c.alignment.horizontal))
    for key, dim in sorted(ws.column_dimensions.items()):
        if dim.width:
            print('%s|width|%s|%.2f' % (ws.title, key, dim.width))
)";

// The script finds the file under the name path, and its printed output comes back as one string.
// It skips cells that have neither value nor style, so a missing line means an empty, plain cell.
std::string Dump(const std::filesystem::path& path)
{
    return testlib::RunPythonOnFile(path, kDumpBook);
}

// Compares whole lines, where std::string::find would also accept the wanted text as part of a
// longer line. A cell text with a line break is printed over two lines, so it can never match
// here.
bool HasLine(const std::string& dump, const std::string& line)
{
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

TEST(WorkbookWriter, CellsAndFormatsAsAnotherReaderSeesThem)
{
    testlib::TempDir dir;
    WorkbookWriter book;
    // Formats are added before the cells, because a write takes the index that AddFormat returns.
    // openpyxl shows the built-in numbers by their patterns: 10 comes back as 0.00% and 14 as
    // mm-dd-yy.
    const int percent = book.AddFormat(WorkbookFormat().BuiltIn(10));
    const int date = book.AddFormat(WorkbookFormat().BuiltIn(14));
    const int time = book.AddFormat(WorkbookFormat().Number("[h]:mm:ss"));
    const int timeMs = book.AddFormat(WorkbookFormat().Number("[h]:mm:ss.000"));
    const int group = book.AddFormat(WorkbookFormat().Bold().Italic());
    const int header = book.AddFormat(WorkbookFormat().Bold().Fill(0xF0F0F0));
    const int note = book.AddFormat(WorkbookFormat().Italic().Aligned(WorkbookFormat::Align::Right));
    // Three semicolons leave every section of the number format empty, so a spreadsheet displays
    // nothing while the value stays in the file; A4 below is still read back with its text.
    const int hidden = book.AddFormat(WorkbookFormat().Number(";;;").Wrap());
    EXPECT_EQ(book.AddFormat(WorkbookFormat().Number("[h]:mm:ss")), time) << "an equal look is one format";

    WorksheetWriter& sheet = book.AddSheet("Résultats");
    // The characters <, & and the double quote have a meaning in the XML inside the file, so this
    // text only comes back unchanged if they are escaped on writing.
    sheet.WriteText(0, 0, wxString::FromUTF8("Mâle <b> & \"x\""));
    sheet.WriteNumber(0, 1, 0.0);
    sheet.WriteNumber(0, 2, -2.5);
    sheet.WriteNumber(1, 0, 0.125, percent);
    sheet.WriteNumber(1, 1, platform::WorkbookDate(2026, 12, 27, 13, 5, 0), date);
    // Times are fractions of a day: 3725 seconds are 1 h 2 min 5 s, read back as 1:02:05. The next
    // line does the same with 61.234 seconds, which must keep the milliseconds.
    sheet.WriteNumber(1, 2, 3725 / 86400.0, time);
    sheet.WriteNumber(1, 3, 61.234 / 86400.0, timeMs);
    sheet.WriteText(2, 0, "Group", group);
    sheet.WriteText(2, 1, "Head", header);
    sheet.WriteText(2, 2, "Note", note);
    sheet.WriteText(3, 0, "meta\nline", hidden);
    sheet.WriteBoolean(3, 1, true);
    sheet.WriteBlank(3, 2, header);
    sheet.WriteNumber(3, 3, std::nan(""));
    // Rows count from zero, so kWorkbookMaxRows is the first row past the end. A write outside the
    // sheet, here also at column -1, returns false.
    EXPECT_FALSE(sheet.WriteText(platform::kWorkbookMaxRows, 0, "out", 0));
    EXPECT_FALSE(sheet.WriteText(0, -1, "out", 0));
    // Column 4 counted from zero is E, the letter looked for at the end of the test.
    sheet.SetColumnWidth(4, 20);

    wxString error;
    const std::filesystem::path path = dir.File("book.xlsx");
    ASSERT_TRUE(book.Save(path.string(), error)) << error;
    const std::string dump = Dump(path);
    ASSERT_FALSE(dump.empty());
    const char* const expected[] = {
        "Résultats|A1|str|Mâle <b> & \"x\"|General|0|0|-|0|None",
        "Résultats|B1|int|0|General|0|0|-|0|None",
        "Résultats|C1|float|-2.5|General|0|0|-|0|None",
        "Résultats|A2|float|0.125|0.00%|0|0|-|0|None",
        "Résultats|B2|datetime|2026-12-27 13:05:00|mm-dd-yy|0|0|-|0|None",
        "Résultats|C2|timedelta|1:02:05|[h]:mm:ss|0|0|-|0|None",
        "Résultats|D2|timedelta|0:01:01.234000|[h]:mm:ss.000|0|0|-|0|None",
        "Résultats|A3|str|Group|General|1|1|-|0|None",
        "Résultats|B3|str|Head|General|1|0|FFF0F0F0|0|None",
        "Résultats|C3|str|Note|General|0|1|-|0|right",
        "Résultats|A4|str|meta\nline|;;;|0|0|-|1|None",
    };
    // A plain search, not HasLine, because the text of A4 contains a line break and its expected
    // entry therefore spans two lines of the dump.
    for (const char* line : expected)
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\nin\n" << dump;
    EXPECT_TRUE(HasLine(dump, "Résultats|B4|bool|True|General|0|0|-|0|None")) << dump;
    // A blank cell has no value, but its style makes the script print it, which is how the bold
    // font and the fill can be checked.
    EXPECT_TRUE(HasLine(dump, "Résultats|C4|NoneType|None|General|1|0|FFF0F0F0|0|None")) << dump;
    EXPECT_EQ(dump.find("Résultats|D4"), std::string::npos) << "a number that is not finite is no cell";
    // Only the whole part of the width is compared, so 20.00 and 20.71 would both pass.
    EXPECT_NE(dump.find("Résultats|width|E|20."), std::string::npos) << dump;
}

// The fitted width is the longest line of a column in characters plus one: "abcdef" gives 6 + 1 =
// 7, "first line" gives 10 + 1 = 11 and the displayed 1:02:05 gives 7 + 1 = 8. Without the list of
// ignored cells, the texts of 80 and 90 characters would set the widths of the first two columns.
TEST(WorkbookWriter, AutoFitIgnoresTheListedCells)
{
    testlib::TempDir dir;
    WorkbookWriter book;
    const int time = book.AddFormat(WorkbookFormat().Number("[h]:mm:ss"));
    WorksheetWriter& sheet = book.AddSheet("S");
    sheet.WriteText(0, 0, wxString('x', 80));
    sheet.WriteText(1, 0, "abcdef");
    sheet.WriteText(3, 1, wxString('y', 90));
    sheet.WriteText(4, 1, "first line\nab");
    sheet.WriteNumber(0, 2, 3725 / 86400.0, time);
    sheet.WriteText(0, 3, "beyond the fitted columns, keeps its width");
    // Fits columns 0 to 2, both included; the pairs are row and column of the cells to leave out.
    // Column 3 lies outside the range, so its long text must not give it a width.
    sheet.AutoFitColumns(0, 2, {{0, 0}, {3, 1}});

    // ColumnWidth returns an empty optional for a column without a width; value_or(0) turns that
    // into an ordinary failed comparison.
    EXPECT_EQ(sheet.ColumnWidth(0).value_or(0), 7.0) << "six characters and room";
    EXPECT_EQ(sheet.ColumnWidth(1).value_or(0), 11.0) << "the longest line of the text";
    EXPECT_EQ(sheet.ColumnWidth(2).value_or(0), 8.0) << "1:02:05 as the time format shows it";
    EXPECT_FALSE(sheet.ColumnWidth(3));
    ASSERT_NE(sheet.Find(0, 0), nullptr) << "ignored cells keep their texts";
    EXPECT_EQ(sheet.Find(0, 0)->text.length(), 80u);

    wxString error;
    ASSERT_TRUE(book.Save(dir.File("fit.xlsx").string(), error)) << error;
    const std::string dump = Dump(dir.File("fit.xlsx"));
    EXPECT_NE(dump.find("S|width|A|7."), std::string::npos) << dump;
    EXPECT_NE(dump.find("S|width|B|11."), std::string::npos) << dump;
}

// Inserting shifts whatever lies at or after the given position. The cell at row 5, column 3 moves
// by two columns and three rows to row 8, column 5, the width of column 3 moves along to column 5,
// and the cell at row 0, column 0 lies before both positions and stays.
TEST(WorkbookWriter, InsertedRowsAndColumnsMoveCellsAndWidths)
{
    WorkbookWriter book;
    WorksheetWriter& sheet = book.AddSheet("S");
    sheet.WriteText(0, 0, "a");
    sheet.WriteText(5, 3, "user");
    // The last valid row: three inserted rows push it beyond the limit, so it has to vanish and
    // LastRow reports 8, the row of the moved text.
    sheet.WriteNumber(platform::kWorkbookMaxRows - 1, 0, 1);
    sheet.SetColumnWidth(3, 30);
    sheet.InsertColumns(2, 2);
    sheet.InsertRows(1, 3);
    ASSERT_NE(sheet.Find(0, 0), nullptr);
    ASSERT_NE(sheet.Find(8, 5), nullptr);
    EXPECT_EQ(sheet.Find(8, 5)->text, "user");
    EXPECT_EQ(sheet.ColumnWidth(5).value_or(0), 30.0);
    EXPECT_FALSE(sheet.ColumnWidth(3));
    EXPECT_EQ(sheet.LastRow(), 8) << "a row pushed past the sheet's end is dropped";
    EXPECT_EQ(sheet.LastColumn(), 5);
}

// The cells make a full round trip: Python writes them, ReadWorkbook loads them, CopyCells puts
// them into a new book and Python reads that one. False has to stay a boolean and 4.5 a number;
// neither may turn into text.
TEST(WorkbookWriter, CopiedCellsOfAReadBookKeepTheirTypes)
{
    testlib::TempDir dir;
    const std::filesystem::path source = dir.File("user.xlsx");
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(source, R"(
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'texte é'
ws['B2'] = 4.5
ws['C3'] = False
wb.save(path)
)"));
    platform::Workbook read;
    ASSERT_TRUE(platform::ReadWorkbook(source.string(), read));
    WorkbookWriter book;
    // The sheet name from the reader is UTF-8 in a std::string and must be converted. openpyxl
    // calls its first sheet "Sheet", hence the prefix of the expected lines.
    WorksheetWriter& sheet = book.AddSheet(wxString::FromUTF8(read.sheets[0].name));
    sheet.CopyCells(read.sheets[0]);
    wxString error;
    ASSERT_TRUE(book.Save(dir.File("copy.xlsx").string(), error)) << error;
    const std::string dump = Dump(dir.File("copy.xlsx"));
    EXPECT_TRUE(HasLine(dump, "Sheet|A1|str|texte é|General|0|0|-|0|None")) << dump;
    EXPECT_TRUE(HasLine(dump, "Sheet|B2|float|4.5|General|0|0|-|0|None")) << dump;
    EXPECT_TRUE(HasLine(dump, "Sheet|C3|bool|False|General|0|0|-|0|None")) << dump;
}

TEST(WorkbookWriter, AFailedSaveLeavesTheTargetAndNoTemporaryFile)
{
    testlib::TempDir dir;
    WorkbookWriter book;
    book.AddSheet("S").WriteText(0, 0, "x");
    wxString error;
    // Save does not create the folder "missing"; it returns false and fills in the error text.
    EXPECT_FALSE(book.Save((dir.Path() / "missing" / "a.xlsx").string(), error));
    EXPECT_FALSE(error.empty());

    // A folder in the target's place: the rename fails after the library wrote the whole file.
    std::filesystem::create_directory(dir.File("taken.xlsx"));
    // Cleared so that the check after the second Save cannot pass on the message of the first one.
    error.clear();
    EXPECT_FALSE(book.Save(dir.File("taken.xlsx").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.xlsx")));
    // Counted before old.xlsx is written: up to here no save has succeeded and the test has made
    // only a folder, so any regular file would be a leftover of a failed Save.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0) << "the temporary file is removed";

    // A good save replaces an older file whole.
    dir.Write("old.xlsx", "not a workbook");
    // The same book is saved for the third time, so the two failures must not have harmed the
    // cells it holds in memory.
    ASSERT_TRUE(book.Save(dir.File("old.xlsx").string(), error)) << error;
    platform::Workbook read;
    ASSERT_TRUE(platform::ReadWorkbook(dir.File("old.xlsx").string(), read));
    EXPECT_EQ(read.sheets.at(0).Cell(0, 0).text, "x");
}

TEST(WorkbookWriter, ABookWithoutSheetsIsSavedWithAnEmptyOne)
{
    testlib::TempDir dir;
    WorkbookWriter book;
    wxString error;
    // A workbook file needs at least one sheet. The third argument names the one that Save
    // supplies when the book has none.
    ASSERT_TRUE(book.Save(dir.File("empty.xlsx").string(), error, "Feuil1")) << error;
    platform::Workbook read;
    ASSERT_TRUE(platform::ReadWorkbook(dir.File("empty.xlsx").string(), read));
    ASSERT_EQ(read.sheets.size(), 1u);
    EXPECT_EQ(read.sheets[0].name, "Feuil1");
}

// SafeSheetName replaces forbidden characters with underscores, strips quotes at the ends, falls
// back to "Sheet" for an empty result and cuts to 31 characters. If the result is taken, it adds a
// number and shortens the stem to make room.
TEST(WorkbookWriter, SheetNamesAreValidAndUnique)
{
    // The last entry already has the full 31 characters, so a longer run of z collides with it
    // only after cutting: the stem shrinks to 27 and " (2)" brings it back to 31. "data" collides
    // with "Data" because case does not count.
    const std::vector<wxString> taken = {"Data", "Behaviour (2)", wxString('z', 31)};
    const struct
    {
        wxString wanted;
        wxString expected;
    } cases[] = {
        {"a/b:c", "a_b_c"},
        {"[x]*?\\", "_x____"},
        {"'quoted'", "quoted"},
        {"", "Sheet"},
        {"''", "Sheet"},
        {"History", "History_"},
        {"data", "data (2)"},
        {"Behaviour (2)", "Behaviour (2) (2)"},
        {wxString('z', 40), wxString('z', 27) + " (2)"},
        {wxString('w', 40), wxString('w', 31)},
        {wxString::FromUTF8("Élan\tvital"), wxString::FromUTF8("Élan_vital")},
    };
    for (const auto& c : cases)
    {
        const wxString name = SafeSheetName(c.wanted, taken);
        EXPECT_EQ(name, c.expected) << c.wanted;
        EXPECT_LE(name.length(), 31u);
    }

    // The library accepts every name it is given, also when many share a long stem.
    testlib::TempDir dir;
    WorkbookWriter book;
    // All twelve names become equal once cut to 31 characters, so AddSheet has to number them
    // itself.
    for (int i = 0; i < 12; ++i)
        book.AddSheet(wxString('q', 35));
    wxString error;
    ASSERT_TRUE(book.Save(dir.File("names.xlsx").string(), error)) << error;
    platform::Workbook read;
    ASSERT_TRUE(platform::ReadWorkbook(dir.File("names.xlsx").string(), read));
    ASSERT_EQ(read.sheets.size(), 12u);
    // The two-digit suffix " (12)" takes five characters, which leaves 26 for the stem: 26 + 5 =
    // 31.
    EXPECT_EQ(read.sheets[11].name, std::string(26, 'q') + " (12)");
}

// WorkbookPathForWriting appends an x to a path ending in .xls, whatever its case, and leaves
// other paths alone; "xls" without a dot is a plain name, not an extension.
TEST(WorkbookWriter, PathsAndDates)
{
    const struct
    {
        wxString path;
        wxString expected;
    } paths[] = {
        {"/a/r.xls", "/a/r.xlsx"},
        {"/a/r.XLS", "/a/r.XLSx"},
        {"/a/r.xlsx", "/a/r.xlsx"},
        {"/a/r.txt", "/a/r.txt"},
        {"xls", "xls"},
    };
    for (const auto& c : paths)
        EXPECT_EQ(platform::WorkbookPathForWriting(c.path), c.expected) << c.path;

    // The day numbers of spreadsheets count a 29 February 1900 that never existed, so 1 March is
    // 31 + 29 + 1 = 61.
    EXPECT_EQ(platform::WorkbookDate(1900, 3, 1), 61.0);
    EXPECT_EQ(platform::WorkbookDate(2000, 1, 1), 36526.0);
    // Noon adds half a day and 500 milliseconds add 0.5 / 86400. The sum is not exact in binary,
    // so it is compared with a tolerance, unlike the whole days above.
    EXPECT_DOUBLE_EQ(platform::WorkbookDate(2000, 1, 1, 12, 0, 0, 500), 36526.5 + 0.5 / 86400);
}

// A field is quoted when it holds the separator in use, a quote, a line feed or a carriage return,
// and quotes inside it are doubled. The same "a;b" therefore stays bare when a tab separates the
// fields.
TEST(TextExport, FieldsAreQuotedOnlyWhenTheyMustAndTheFileStartsWithAMark)
{
    const struct
    {
        wxString field;
        char separator;
        wxString expected;
    } cases[] = {
        {"plain", ';', "plain"},
        {"a;b", ';', "\"a;b\""},
        {"a;b", '\t', "a;b"},
        {"tab\there", '\t', "\"tab\there\""},
        {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
        {"two\nlines", '\t', "\"two\nlines\""},
        {"cr\r", ';', "\"cr\r\""},
        {"", ';', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::QuoteTextField(c.field, c.separator), c.expected) << c.field;

    testlib::TempDir dir;
    wxString error;
    // The semicolon after the quoted field starts a second, empty one, so Python sees two fields
    // and joins them to "Mâle;x|". The semicolon inside the quotes must not split the first.
    const wxString text = platform::QuoteTextField(wxString::FromUTF8("Mâle;x"), ';') + ";\n";
    ASSERT_TRUE(platform::WriteTextExport(dir.File("out.csv").string(), text, error)) << error;
    const std::string read = testlib::RunPythonOnFile(dir.File("out.csv"), R"(
import csv
with open(path, encoding='utf-8-sig', newline='') as f:
    for row in csv.reader(f, delimiter=';'):
        print('|'.join(row))
)");
    EXPECT_EQ(read, "Mâle;x|\n");
}

// Environment variables through which the parent tells the child the export folder and the number
// of the descriptor to report on.
constexpr const char* kKilledFolderVar = "MORVENA_KILLED_EXPORT_FOLDER";
constexpr const char* kKilledFdVar = "MORVENA_KILLED_EXPORT_FD";

// The names in the folder that are not the exports themselves.
std::vector<std::string> Temporaries(const std::filesystem::path& folder)
{
    // The directory iterator promises no order, so comparing the result with a fixed list is only
    // reliable while at most one name is expected.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string()[0] == '.')
            names.push_back(entry.path().filename().string());
    return names;
}

// Run only as the child of KilledExportsLeaveNoTemporaries: writes a workbook and a text export
// over and over until it is killed.
TEST(KilledExportChild, DISABLED_ExportForEver)
{
    const char* folder = std::getenv(kKilledFolderVar);
    const char* fdText = std::getenv(kKilledFdVar);
    // Without both variables the test ends here, so enabling disabled tests by hand does not start
    // the endless loop.
    ASSERT_TRUE(folder && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));
    WorkbookWriter book;
    WorksheetWriter& sheet = book.AddSheet("Data");
    // Writes 20000 rows of 5 columns, 100000 numbers, so that each Save takes a while and a kill
    // has a fair chance of landing inside it.
    for (int row = 0; row < 20000; ++row)
        for (int column = 0; column < 5; ++column)
            sheet.WriteNumber(row, column, row * 5 + column, 0);
    const std::string text(4 << 20, 'x');
    // The byte has to equal the one the parent passes to KillChildrenAtRandom. It is sent only
    // once the book and the text are ready, just before the exports begin.
    const char ready = 'W';
    ASSERT_EQ(1, ::write(fd, &ready, 1));
    const wxString base = wxString::FromUTF8(folder) + "/";
    // There is no way out of this loop but the kill, and the results of the two exports are not
    // looked at.
    for (wxString error;;)
    {
        book.Save(base + "book.xlsx", error);
        platform::WriteFileAtomically(
            base + "table.txt", {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error);
    }
}

// Exports killed in the middle leave their temporaries, named after their process; the next
// export into that folder removes them, and never those of a process that still runs.
TEST(WorkbookWriter, KilledExportsLeaveNoTemporaries)
{
    testlib::TempDir dir;
    const std::string folder = dir.Path().string();
    // Starts the disabled test as a child and kills it, once per round. The result is compared
    // with the number of rounds asked for, and a new seed gives a new choice of moments.
    auto kill = [&](int rounds, unsigned seed)
    {
        return testlib::KillChildrenAtRandom("KilledExportChild.DISABLED_ExportForEver",
                                             {{kKilledFolderVar, folder}}, kKilledFdVar, 'W', rounds, 400000,
                                             seed);
    };
    ASSERT_EQ(20, kill(20, 44));
    // Each child's first export removes what the one before left, so only the last kill's
    // temporaries can remain; a last kill between two writes (more likely on a loaded machine)
    // is followed by more kills until one lands inside a write.
    for (unsigned seed = 45; Temporaries(dir.Path()).empty() && seed < 85; ++seed)
        ASSERT_EQ(1, kill(1, seed));
    // The names are copied now, because the Save below deletes the files and the closing message
    // still needs their number.
    const std::vector<std::string> left = Temporaries(dir.Path());
    EXPECT_FALSE(left.empty()) << "no kill landed inside a write: the test shows nothing";
    // A temporary of this process, running, stays.
    int fd = -1;
    const wxString ours =
        platform::CreateTemporaryBeside(wxString::FromUTF8(dir.File("mine.xlsx").string()), fd);
    // Closing the descriptor leaves the file on disk. What must protect it from the next export is
    // the id of this running process in its name, not an open handle.
    ASSERT_GE(fd, 0);
    ::close(fd);

    WorkbookWriter book;
    book.AddSheet("Data").WriteNumber(0, 0, 1, 0);
    wxString error;
    ASSERT_TRUE(book.Save(wxString::FromUTF8(dir.File("book.xlsx").string()), error)) << error;
    // The exact list proves three things at once: the leftovers of the killed child are gone, the
    // temporary of this process is still there, and Save has left none of its own.
    EXPECT_EQ(Temporaries(dir.Path()),
              std::vector<std::string>{wxFileName(ours).GetFullName().utf8_string()});
    std::printf("%zu temporaries left by the last kill, removed by the next export\n", left.size());
}

// Only what an ended process of ours left under our names goes; look-alikes stay.
TEST(WorkbookWriter, OnlyTemporariesOfEndedProcessesAreRemoved)
{
    testlib::TempDir dir;
    const std::string dead = std::to_string(testlib::EndedProcessId());
    const std::string alive = std::to_string(::getpid());
    struct Case
    {
        std::string name;
        bool removed;
    };
    // A name goes only if it starts with a dot, has the marker with the id of an ended process and
    // then exactly six characters, perhaps with an extension after them. The others each break one
    // condition: a running process, no leading dot, four or seven characters, no marker; the last
    // one fits the pattern but is a symbolic link.
    const Case cases[] = {
        {".book.xlsx.morvena-" + dead + ".Ab12Cd", true},
        {".clip.mp4.morvena-" + dead + ".x1Y2z3.mp4", true},
        {".report_files.morvena-" + dead + ".QwErTy", true},
        {".book.xlsx.morvena-" + alive + ".Ab12Cd", false},
        {"book.xlsx.morvena-" + dead + ".Ab12Cd", false},
        {".book.xlsx.morvena-" + dead + ".Ab12", false},
        {".book.xlsx.morvena-" + dead + ".Ab12Cd7", false},
        {".2024.12.report", false},
        {".book.xlsx." + dead + ".Ab12Cd", false},
        {".link.xlsx.morvena-" + dead + ".Ab12Cd", false},
    };
    for (const Case& c : cases)
    {
        if (c.name.rfind(".report_files", 0) == 0)
        {
            // This leftover is a folder with a file in it, so removing it has to include its
            // contents.
            std::filesystem::create_directory(dir.File(c.name));
            dir.Write(c.name + "/morvena_img0.png", "picture");
        }
        else if (c.name.rfind(".link", 0) == 0)
            std::filesystem::create_symlink(dir.File("outside"), dir.File(c.name));
        else
            dir.Write(c.name, "x");
    }
    // Written after the link that points to it but before the clean-up, so the link has a real
    // target by then.
    dir.Write("outside", "keep");
    platform::RemoveLeftTemporaries(wxString::FromUTF8(dir.Path().string()));
    // symlink_status looks at the link itself; exists on the plain path would follow it and report
    // on the target instead.
    for (const Case& c : cases)
        EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(dir.File(c.name))), c.removed)
            << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir.File("outside")));
}

} // namespace
