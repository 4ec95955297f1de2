#include "platform/WorkbookReader.h"

#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

#include <fstream>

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

void ExpectTheBook(const Workbook& book)
{
    ASSERT_EQ(book.sheets.size(), 2u);
    const platform::WorkbookSheet& data = book.sheets[0];
    EXPECT_EQ(data.name, "Data");
    EXPECT_EQ(book.sheets[1].name, "Deuxième");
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
    EXPECT_EQ(data.Cell(2, 3).number, 1.0);
    EXPECT_EQ(data.Cell(2, 4).type, Type::Empty) << "a formula never calculated has no value";
    EXPECT_TRUE(data.Cell(2, 4).formula) << "yet it is known as a formula";
    EXPECT_FALSE(data.Cell(2, 0).formula);
    EXPECT_EQ(data.Cell(2, 5).text, "mm² é & <b>");
    EXPECT_EQ(data.LastColumn(), 5);
    EXPECT_EQ(data.Cell(0, 0).type, Type::Empty);
    ASSERT_TRUE(book.sheets[1].Number(0, 1, value));
    EXPECT_EQ(value, 7);
}

TEST(WorkbookReader, ReadsOpenXmlBooksWithAbsoluteOrRelativePartNames)
{
    testlib::TempDir dir;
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
    const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(testlib::WriteWorkbookWithPython(dir.File("plain.zip"), R"(
import zipfile
zipfile.ZipFile(path, 'w').writestr('hello.txt', 'hello')
)"));

    struct Case
    {
        const char* name;
        std::string path;
    };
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
        book.sheets.resize(3);
        std::string reason;
        EXPECT_FALSE(platform::ReadWorkbook(c.path, book, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(book.sheets.empty());
    }
}

} // namespace
