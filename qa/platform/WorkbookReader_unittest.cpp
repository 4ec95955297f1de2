/*
 * Writes workbooks of several origins to disk, reads them back and compares sheets, cells and
 * failure reasons. Whole books come from short Python scripts, while packages built piece by piece
 * supply the cell forms, the long sheet and the oversized ones. Rows and columns are counted from
 * zero in the checks, so the cell A1 is (0, 0). Failing reads must always leave an empty book
 * behind, and the tests fill or reuse their inputs to make a leftover visible.
 */
#include "platform/WorkbookReader.h"

#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

namespace
{

using platform::Workbook;
using platform::WorkbookCell;
using Type = platform::WorkbookCell::Type;

// Rows 2 and 3 of sheet "Data" hold a header, numbers, a boolean, an uncalculated formula and
// texts with accents and markup characters; a second sheet follows.
const char* const kOpenpyxlBook = R"(
import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append([])
ws.append(['frame', 'x', 'y'])
ws.append([12, 2.5, -7, True, '=A3+1', 'mm² é & <b>'])
wb.create_sheet('Deuxième')['B1'] = 7
wb.save(path)
)";

// The same book as other writers make it: parts compressed, relationship targets relative, the
// header texts in a shared string table while the last text stays inline.
const char* const kRepackedBook = R"(
import io, re, zipfile, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append([])
ws.append(['frame', 'x', 'y'])
ws.append([12, 2.5, -7, True, '=A3+1', 'mm² é & <b>'])
wb.create_sheet('Deuxième')['B1'] = 7
buffer = io.BytesIO()
wb.save(buffer)
source = zipfile.ZipFile(buffer)
out = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
shared = []
def share(m):
    shared.append(m.group(1))
    return b't="s"><v>%d</v>' % (len(shared) - 1)
for name in source.namelist():
    data = source.read(name)
    if name == 'xl/worksheets/sheet1.xml':
        data = re.sub(rb't="inlineStr"><is><t>(frame|x|y)</t></is>', share, data)
    if name == 'xl/_rels/workbook.xml.rels':
        data = data.replace(b'Target="/xl/', b'Target="')
        data = data.replace(b'</Relationships>', b'<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')
    if name == '[Content_Types].xml':
        data = data.replace(b'</Types>', b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    out.writestr(name, data)
out.writestr('xl/sharedStrings.xml', b'<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">' + b''.join(b'<si><t>%s</t></si>' % s for s in shared) + b'</sst>')
out.close()
)";

// Holds the expectations that both Open XML scripts must meet, so the two scripts have to be
// changed together with it. A failed ASSERT leaves this function alone and not the calling test,
// whose loop goes on to its next book.
void ExpectTheBook(const Workbook& book)
{
    ASSERT_EQ(book.sheets.size(), 2u);
    const platform::WorkbookSheet& data = book.sheets[0];
    EXPECT_EQ(data.name, "Data");
    EXPECT_EQ(book.sheets[1].name, "Deuxième");
    // The script first appends an empty row, which holds no cells. The used rows are therefore the
    // second and third of the sheet, numbers 1 and 2 here.
    EXPECT_EQ(data.FirstRow(), 1);
    EXPECT_EQ(data.LastRow(), 2);
    EXPECT_EQ(data.Cell(1, 0).type, Type::Text);
    EXPECT_EQ(data.Cell(1, 0).text, "frame");
    EXPECT_EQ(data.Cell(1, 2).text, "y");
    double value = 0;
    EXPECT_FALSE(data.Number(1, 1, value)) << "a text is not a number";
    ASSERT_TRUE(data.Number(2, 0, value));
    EXPECT_EQ(value, 12);
    ASSERT_TRUE(data.Number(2, 1, value));
    EXPECT_EQ(value, 2.5);
    ASSERT_TRUE(data.Number(2, 2, value));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(data.Cell(2, 3).type, Type::Boolean);
    // A boolean also has a number, 1.0 for true.
    EXPECT_EQ(data.Cell(2, 3).number, 1.0);
    // openpyxl stores the formula without a result, as it does not calculate. Type and formula
    // flag are thus independent, and code that looks at the type alone would take this cell for a
    // blank one.
    EXPECT_EQ(data.Cell(2, 4).type, Type::Empty) << "a formula never calculated has no value";
    EXPECT_TRUE(data.Cell(2, 4).formula) << "yet it is known as a formula";
    EXPECT_FALSE(data.Cell(2, 0).formula);
    EXPECT_EQ(data.Cell(2, 5).text, "mm² é & <b>");
    EXPECT_EQ(data.LastColumn(), 5);
    // Asking for a cell that was never stored gives an Empty one, so callers need no check of the
    // bounds first.
    EXPECT_EQ(data.Cell(0, 0).type, Type::Empty);
    ASSERT_TRUE(book.sheets[1].Number(0, 1, value));
    EXPECT_EQ(value, 7);
}

TEST(WorkbookReader, ReadsOpenXmlBooksWithAbsoluteOrRelativePartNames)
{
    testlib::TempDir dir;
    // Both scripts write to a variable named path, which they do not define themselves. It has to
    // be provided when the script is run.
    for (auto [name, script] :
         {std::pair{"openpyxl.xlsx", kOpenpyxlBook}, std::pair{"repacked.xlsx", kRepackedBook}})
    {
        SCOPED_TRACE(name);
        const auto path = dir.File(name);
        ASSERT_TRUE(testlib::WriteWorkbookWithPython(path, script));
        Workbook book;
        std::string reason;
        ASSERT_TRUE(platform::ReadWorkbook(path.string(), book, &reason)) << reason;
        ExpectTheBook(book);
    }
}

TEST(WorkbookReader, ReadsBinaryBooks)
{
    testlib::TempDir dir;
    const auto path = dir.File("old.xls");
    // xlwt counts rows and columns from zero as the reader does, so the indexes in the script are
    // those of the checks. Columns 3 and 4 of row 2 stay unwritten, and the text in column 5 must
    // not slide into the gap.
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(path, R"(
import xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Data')
for c, v in enumerate(['frame', 'x', 'y']):
    ws.write(1, c, v)
for c, v in enumerate([12, 2.5, -7]):
    ws.write(2, c, v)
ws.write(2, 5, 'mm² é & <b>')
wb.add_sheet('Deuxième').write(0, 1, 7)
wb.save(path)
)"));
    Workbook book;
    std::string reason;
    ASSERT_TRUE(platform::ReadWorkbook(path.string(), book, &reason)) << reason;
    ASSERT_EQ(book.sheets.size(), 2u);
    const auto& data = book.sheets[0];
    EXPECT_EQ(data.name, "Data");
    EXPECT_EQ(book.sheets[1].name, "Deuxième");
    EXPECT_EQ(data.FirstRow(), 1);
    EXPECT_EQ(data.LastRow(), 2);
    EXPECT_EQ(data.Cell(1, 1).text, "x");
    double value = 0;
    ASSERT_TRUE(data.Number(2, 1, value));
    EXPECT_EQ(value, 2.5);
    ASSERT_TRUE(data.Number(2, 2, value));
    EXPECT_EQ(value, -7);
    EXPECT_EQ(data.Cell(2, 5).text, "mm² é & <b>");
    EXPECT_EQ(data.LastColumn(), 5);
    ASSERT_TRUE(book.sheets[1].Number(0, 1, value));
    EXPECT_EQ(value, 7);
}

TEST(WorkbookReader, UnreadableFilesGiveAReasonAndAnEmptyBook)
{
    testlib::TempDir dir;
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(dir.File("whole.xlsx"), kOpenpyxlBook));
    std::ifstream whole(dir.File("whole.xlsx"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // This archive is sound as a zip, so the refusal has to come from the workbook parts it lacks.
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(dir.File("plain.zip"), R"(
import zipfile
zipfile.ZipFile(path, 'w').writestr('hello.txt', 'hello')
)"));

    struct Case
    {
        const char* name;
        std::string path;
    };
    // The bad inputs fail at different depths: no file to open, no content, no archive, an archive
    // cut short, and a right start followed by filler. A zip keeps its directory at the end, so
    // half of one has lost it.
    const Case cases[] = {
        {"missing", dir.File("missing.xlsx").string()},
        {"a folder", dir.Path().string()},
        {"empty", dir.Write("empty.xlsx", "").string()},
        {"text", dir.Write("text.xlsx", "frame;x;y\n1;2;3\n").string()},
        {"cut in half", dir.Write("half.xlsx", bytes.substr(0, bytes.size() / 2)).string()},
        {"a zip that is no workbook", dir.File("plain.zip").string()},
        {"a binary header and nothing else",
         dir.Write("bad.xls", std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + std::string(600, 'x'))
             .string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Workbook book;
        // Three sheets are put in beforehand, as if the book had been used before. An early
        // failure that returned without clearing it would leave them there.
        book.sheets.resize(3);
        std::string reason;
        EXPECT_FALSE(platform::ReadWorkbook(c.path, book, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(book.sheets.empty());
    }
}

// Cells as writers other than ours put them: texts inline, with references, in rich runs, with
// phonetic guides, in CDATA, with the escapes of Open XML; references left out; prefixed names.
TEST(WorkbookReader, ReadsEveryFormOfCellText)
{
    // One cell form: the rows as XML, the place to look at and what should be found there. The
    // number counts for numeric and boolean cells alone, and the others carry a 0 that is not
    // compared.
    struct Case
    {
        const char* name;
        const char* xml;
        int row, col;
        Type type;
        std::string text;
        double number;
    };
    // Column letters count in base 26 from A = 1: AB is 1 * 26 + 2 = 28, index 27. A cell without
    // a reference takes the place after the previous one, and an empty cell uses up a place too,
    // which puts 4.5 at (1, 1). A row without a number follows the last: after row 7 comes row 8,
    // index 7. Texts holding a NUL are built with an explicit length, as they would otherwise end
    // at it.
    const Case cases[] = {
        {"inline text with references",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a &amp; b &lt;&#233;&#x263A;&gt;</t></is></c></row>)",
         0, 0, Type::Text, "a & b <é☺>", 0},
        {"inline rich runs are joined",
         R"(<row r="1"><c r="B1" t="inlineStr"><is><r><t>mm</t></r><r><rPr/><t xml:space="preserve">² x</t></r></is></c></row>)",
         0, 1, Type::Text, "mm² x", 0},
        {"a phonetic guide is no text",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>ab</t><rPh sb="0" eb="1"><t>zz</t></rPh></is></c></row>)",
         0, 0, Type::Text, "ab", 0},
        {"shared text", R"(<row r="3"><c r="C3" t="s"><v>1</v></c></row>)", 2, 2, Type::Text, "second & last",
         0},
        {"a shared index past the table", R"(<row r="3"><c r="C3" t="s"><v>9</v></c></row>)", 2, 2,
         Type::Empty, "", 0},
        {"text in CDATA",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t><![CDATA[<b>&amp;]]></t></is></c></row>)", 0, 0,
         Type::Text, "<b>&amp;", 0},
        {"Open XML escapes, NUL kept",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_x0000_b_x000D_</t></is></c></row>)", 0, 0, Type::Text,
         std::string("a\0b\r", 4), 0},
        {"a NUL reference kept", R"(<row r="1"><c r="A1" t="str"><v>x&#0;y</v></c></row>)", 0, 0, Type::Text,
         std::string("x\0y", 3), 0},
        {"references left out count on",
         R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c/><c><v>4.5</v></c></row>)", 1, 1, Type::Number,
         "", 4.5},
        {"a row without reference follows the last",
         R"(<row r="7"><c r="A7"><v>1</v></c></row><row><c r="B8"><v>3</v></c></row>)", 7, 1, Type::Number,
         "", 3},
        {"prefixed names", R"(<x:row r="2"><x:c r="AB2" t="b"><x:v>1</x:v></x:c></x:row>)", 1, 27,
         Type::Boolean, "", 1},
        {"single quotes and spaces", "<row r = '2' ><c r='B2' t = 'n' ><v> -1.5e3 </v></c></row>", 1, 1,
         Type::Number, "", -1500},
        {"an error is no value", R"(<row r="1"><c r="A1" t="e"><v>#DIV/0!</v></c></row>)", 0, 0, Type::Empty,
         "", 0},
        {"a date", R"(<row r="1"><c r="A1" t="d"><v>2024-03-05T10:20:30</v></c></row>)", 0, 0, Type::Text,
         "2024-03-05 10:20:30", 0},
        {"comments and instructions between",
         R"(<!-- a > b --><row r="1"><?x y?><c r="A1"><v>8</v></c></row>)", 0, 0, Type::Number, "", 8},
    };
    testlib::TempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto path = dir.File("cells.xlsx");
        std::string data = c.xml;
        // Prefixed rows need an enclosing element that declares the prefix, and the other cases
        // are passed on bare. The test looks for x: anywhere in the XML, so a new case with those
        // characters in its text would be wrapped as well.
        if (data.find("x:") != std::string::npos)
            data = "<x:sheetData xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                   data + "</x:sheetData>";
        // The shared table has two entries, so index 1 is the second one and index 9 lies past the
        // end. Its texts are given as XML, which is why the ampersand is escaped here and plain in
        // the expected text.
        ASSERT_TRUE(testlib::WriteXlsxPackage(
            path, testlib::OneSheetBook(testlib::Once(data), {"first", "second &amp; last"})));
        Workbook book;
        std::string reason;
        ASSERT_TRUE(platform::ReadWorkbook(path.string(), book, &reason)) << reason;
        // The next line takes a reference into the first sheet, so the test has to stop here if
        // there is none.
        ASSERT_EQ(book.sheets.size(), 1u);
        const WorkbookCell& cell = book.sheets[0].Cell(c.row, c.col);
        EXPECT_EQ(cell.type, c.type);
        EXPECT_EQ(cell.text, c.text);
        if (c.type == Type::Number || c.type == Type::Boolean)
        {
            // Equality without a tolerance is fine for these values, as 3, 4.5, 8 and -1500 have
            // exact binary forms.
            EXPECT_EQ(cell.number, c.number);
        }
    }
}

// A sheet of rows written in pieces that cut tags, references and texts anywhere.
std::function<bool(std::string&)> Rows(int rows, int cuts)
{
    // The position is held through shared pointers because std::function copies its target. Copies
    // then continue one common stream, which also means that a second pass needs a new call of
    // Rows.
    auto row = std::make_shared<int>(0);
    auto pending = std::make_shared<std::string>();
    return [=](std::string& chunk)
    {
        // Whole rows are added until one piece can be filled. With pieces of 1 byte that is a row
        // whenever the buffer has run empty, with 4096 many rows at a time.
        while (static_cast<int>(pending->size()) < cuts && *row < rows)
        {
            // The first row has a single text cell. Later rows hold their own number in column A
            // and a text without reference that must land in column B.
            ++*row;
            *pending += "<row r=\"" + std::to_string(*row) + "\">";
            *pending += *row == 1 ? "<c r=\"A1\" t=\"inlineStr\"><is><t>name &amp; co</t></is></c>"
                                  : "<c r=\"A" + std::to_string(*row) + "\"><v>" + std::to_string(*row) +
                                        "</v></c><c t=\"inlineStr\"><is><t>r&#233;" + std::to_string(*row) +
                                        "</t></is></c>";
            *pending += "</row>";
        }
        chunk = pending->substr(0, std::min<std::size_t>(cuts, pending->size()));
        pending->erase(0, chunk.size());
        // False comes together with the last piece and not after it, so the caller has to use the
        // chunk before it looks at the result.
        return *row < rows || !pending->empty();
    };
}

TEST(WorkbookReader, StreamsASheetWhateverItsPieces)
{
    testlib::TempDir dir;
    const auto path = dir.File("rows.xlsx");
    // Pieces of 1 byte cut inside every tag and reference, 7 shifts the cuts from row to row, and
    // 4096 lets many rows arrive together.
    for (int cuts : {1, 7, 4096})
    {
        SCOPED_TRACE(cuts);
        ASSERT_TRUE(testlib::WriteXlsxPackage(path, testlib::OneSheetBook(Rows(3000, cuts))));
        Workbook book;
        std::vector<double> seen;
        platform::WorkbookReadOptions options;
        // Returning true lets the reading go on. The reported shares are kept to check that they
        // never fall and do not pass 1.
        options.progress = [&](double done)
        {
            seen.push_back(done);
            return true;
        };
        std::string reason;
        ASSERT_TRUE(platform::ReadWorkbook(path.string(), book, &reason, options)) << reason;
        const auto& sheet = book.sheets.at(0);
        EXPECT_EQ(sheet.Cell(0, 0).text, "name & co");
        EXPECT_EQ(sheet.LastRow(), 2999);
        EXPECT_EQ(sheet.Cell(2999, 1).text, "ré3000");
        double value = 0;
        // Index 1499 is row 1500, and the cell holds its row number. A lost or doubled row in the
        // first half would shift this value.
        ASSERT_TRUE(sheet.Number(1499, 0, value));
        EXPECT_EQ(value, 1500);
        // One cell in the first row and two in each of the other 2999 make 5999.
        EXPECT_EQ(sheet.Cells().size(), 1u + 2u * 2999u);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_LE(seen.back(), 1.0);
    }
    // A caller that takes fewer rows stops the reading at its limit.
    platform::WorkbookReadOptions few;
    // The file is the one left by the last pass of the loop, with 3000 rows against a limit of
    // 100. The reason is passed as null here, so a caller may leave it out and rely on the failure
    // code.
    few.maxRows = 100;
    Workbook book;
    platform::WorkbookFailure failure = platform::WorkbookFailure::None;
    EXPECT_FALSE(platform::ReadWorkbook(path.string(), book, nullptr, few, &failure));
    EXPECT_EQ(failure, platform::WorkbookFailure::TooManyRows);
    EXPECT_TRUE(book.sheets.empty());
}

// A deflate bomb is refused on what it declares, and one that lies about its size as soon as it
// inflates past what it declared; a cancelled read stops. Nothing of the sheet is kept.
TEST(WorkbookReader, RefusesBombsAndStopsWhenCancelled)
{
    testlib::TempDir dir;
    // Yields the given number of bytes in pieces of at most 65536, all of them spaces, which
    // compress to very little. The count left sits behind a shared pointer so that copies of the
    // function draw on the same one.
    auto zeros = [](std::int64_t bytes)
    {
        auto left = std::make_shared<std::int64_t>(bytes);
        return [left](std::string& chunk)
        {
            const std::int64_t n = std::min<std::int64_t>(*left, 1 << 16);
            chunk.assign(static_cast<std::size_t>(n), ' ');
            *left -= n;
            return *left > 0;
        };
    };
    struct Case
    {
        const char* name;
        std::int64_t declared;
        platform::WorkbookFailure failure;
        bool cancel;
    };
    // The second case declares 1000 bytes and so passes the check of the limit. It must fail once
    // more than that comes out, and as Unreadable, not as TooLarge.
    const Case cases[] = {
        {"declares more than the limit", -1, platform::WorkbookFailure::TooLarge, false},
        {"declares less than it holds", 1000, platform::WorkbookFailure::Unreadable, false},
        {"cancelled", -1, platform::WorkbookFailure::Cancelled, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto parts = testlib::OneSheetBook(zeros(8 << 20));
        // The size goes to the last part of the package, so the case depends on the sheet being
        // placed there.
        parts.back().declaredSize = c.declared;
        const auto path = dir.File("bomb.xlsx");
        ASSERT_TRUE(testlib::WriteXlsxPackage(path, parts));
        platform::WorkbookReadOptions options;
        // The limit of 4194304 bytes is half of the 8388608 written. The cancelled case keeps the
        // default limit, so that the size is not what stops it. The shift binds tighter than the
        // conditional and needs no parentheses.
        options.maxInflatedBytes = c.cancel ? options.maxInflatedBytes : 4 << 20;
        int calls = 0;
        // The first call gives 1 < 2 and lets the reading go on, the second gives 2 < 2 and
        // cancels it.
        if (c.cancel)
            options.progress = [&](double) { return ++calls < 2; };
        Workbook book;
        std::string reason;
        platform::WorkbookFailure failure = platform::WorkbookFailure::None;
        EXPECT_FALSE(platform::ReadWorkbook(path.string(), book, &reason, options, &failure));
        EXPECT_EQ(failure, c.failure) << reason;
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(book.sheets.empty());
        if (c.cancel)
        {
            // Exactly two calls show that progress is not asked again once it has said no.
            EXPECT_EQ(calls, 2);
        }
    }
}

} // namespace
