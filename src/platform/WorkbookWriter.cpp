/*
 * Builds a spreadsheet in memory and writes it out as an .xlsx file through libxlsxwriter. Cells
 * gather in a map per sheet, keyed by row then column, and name their look by an index into one
 * format table that the workbook shares with its sheets. Nothing reaches the library or the disk
 * until Save, which turns the table and the cells into library calls on a temporary file and
 * renames it over the target as its last step. Calls that change cells, widths or formats must
 * therefore come before Save, and column fitting should follow the writing of the cells it
 * measures.
 */
#include "platform/WorkbookWriter.h"

#include "platform/OwnFile.h"

#include "platform/WorkbookReader.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// The gate for cell positions: Put and SetCellFormat refuse what fails here, so the narrowing
// casts to the library's row and column types in Save only see places within the sheet limits.
bool Inside(int row, int column)
{
    return row >= 0 && row < kWorkbookMaxRows && column >= 0 && column < kWorkbookMaxColumns;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so a leap day falls at the end of it and needs no special
    // case; January and February belong to the year before.
    y -= m <= 2;
    // Eras are blocks of 400 years, each 146097 days long. Subtracting 399 first makes the
    // division round down for negative years, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, 0 for 1 March. For 1 January the month term is 10, giving (1530
    // + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 to 1970-01-01. That date has era 4, yoe 369 and doe 135080, so
    // 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Characters of the longest line.
int LongestLine(const wxString& text)
{
    int longest = 0;
    int current = 0;
    for (wxUniChar c : text)
    {
        if (c == '\n')
        {
            longest = std::max(longest, current);
            current = 0;
        }
        else if (c != '\r')
            ++current;
    }
    // The last line has no newline to close it, so it is compared here.
    return std::max(longest, current);
}

// A number as the spreadsheet shows it under the format, near enough to size its column.
int NumberWidth(double value, const WorkbookFormat* format)
{
    char text[64];
    // This format shows nothing, so the value asks for no room and AutoFitColumns passes over it.
    if (format != nullptr && format->numFormat == ";;;")
        return 0;
    // Any format text with an h counts as a time. The value is in days and hours run on past 24:
    // 1.5 gives 129600 seconds, "36:00:00", 8 characters. A format with .000 adds 4 for the point
    // and three digits, and a negative value adds 1 for its sign.
    if (format != nullptr && !format->numFormat.empty() && format->numFormat.find('h') != std::string::npos)
    {
        const double seconds = std::fabs(value) * 86400.0;
        const long long whole = static_cast<long long>(seconds);
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
        const int extra = format->numFormat.find(".000") != std::string::npos ? 4 : 0;
        return static_cast<int>(std::strlen(text)) + extra + (value < 0 ? 1 : 0);
    }
    if (format != nullptr && format->numFormat.empty() && format->builtInNumFormat == 10)
    {
        // The percent form multiplies by 100: 0.1234 becomes "12.34%", 6 characters.
        std::snprintf(text, sizeof text, "%.2f%%", value * 100.0);
        return static_cast<int>(std::strlen(text));
    }
    if (format != nullptr && format->numFormat.empty() && format->builtInNumFormat == 14)
        return 10;
    // Ten significant digits at most, so a long binary fraction such as 0.1 + 0.2 does not widen
    // the column.
    std::snprintf(text, sizeof text, "%.10g", value);
    return static_cast<int>(std::strlen(text));
}

// Creates the library's counterpart of one table entry. The workbook owns the result and frees it
// on closing. Null when it cannot be created, in which case Save writes the cells that use it
// without a format.
lxw_format* MakeFormat(lxw_workbook* book, const WorkbookFormat& look)
{
    lxw_format* format = workbook_add_format(book);
    if (format == nullptr)
        return nullptr;
    // A format text wins over the built-in index; with neither, the library's default number
    // format stays.
    if (!look.numFormat.empty())
        format_set_num_format(format, look.numFormat.c_str());
    else if (look.builtInNumFormat > 0 && look.builtInNumFormat < 256)
        format_set_num_format_index(format, static_cast<uint8_t>(look.builtInNumFormat));
    if (look.bold)
        format_set_bold(format);
    if (look.italic)
        format_set_italic(format);
    if (look.fontSize > 0)
        format_set_font_size(format, look.fontSize);
    if (look.fill)
    {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, static_cast<lxw_color_t>(*look.fill & 0xFFFFFF));
    }
    if (look.wrap)
        format_set_text_wrap(format);
    switch (look.align)
    {
    case WorkbookFormat::Align::Left:
        format_set_align(format, LXW_ALIGN_LEFT);
        break;
    case WorkbookFormat::Align::Centre:
        format_set_align(format, LXW_ALIGN_CENTER);
        break;
    case WorkbookFormat::Align::Right:
        format_set_align(format, LXW_ALIGN_RIGHT);
        break;
    case WorkbookFormat::Align::Default:
        break;
    }
    return format;
}

// The library's text is a static string in UTF-8, so there is nothing to free.
wxString LibraryError(lxw_error code)
{
    return wxString::FromUTF8(lxw_strerror(code));
}

// Removes the temporary file unless released.
class TempFile
{
public:
    // Takes over a file that already exists. Every early return in Save after this point then
    // removes it through the destructor.
    explicit TempFile(std::string name) : m_name(std::move(name)) {}
    ~TempFile()
    {
        if (!m_name.empty())
            unlink(m_name.c_str());
    }
    const std::string& Name() const { return m_name; }
    // An empty name is the mark for nothing to remove.
    void Release() { m_name.clear(); }

private:
    std::string m_name;
};

} // namespace

// Replaces whatever the place held, format included. False leaves the sheet unchanged.
bool WorksheetWriter::Put(int row, int column, WriterCell cell)
{
    if (!Inside(row, column))
        return false;
    m_cells[{row, column}] = std::move(cell);
    return true;
}

// Text past kWorkbookMaxText is cut without notice and the result is still true; false only means
// a place outside the sheet.
bool WorksheetWriter::WriteText(int row, int column, const wxString& text, int format)
{
    WriterCell cell;
    cell.type = WriterCell::Type::Text;
    cell.text = text.length() > size_t(kWorkbookMaxText) ? text.Left(kWorkbookMaxText) : text;
    cell.format = format;
    return Put(row, column, std::move(cell));
}

bool WorksheetWriter::WriteNumber(int row, int column, double value, int format)
{
    // The file format has no number for NaN or infinity. The cell becomes a blank that keeps its
    // format, so borders of a styled table stay unbroken.
    if (!std::isfinite(value))
        return WriteBlank(row, column, format);
    WriterCell cell;
    cell.type = WriterCell::Type::Number;
    cell.number = value;
    cell.format = format;
    return Put(row, column, std::move(cell));
}

bool WorksheetWriter::WriteBoolean(int row, int column, bool value, int format)
{
    WriterCell cell;
    cell.type = WriterCell::Type::Boolean;
    cell.number = value ? 1.0 : 0.0;
    cell.format = format;
    return Put(row, column, std::move(cell));
}

// The type is left as WriterCell sets it by default. Save writes a blank only when it has a
// format, since otherwise there is nothing to store.
bool WorksheetWriter::WriteBlank(int row, int column, int format)
{
    WriterCell cell;
    cell.format = format;
    return Put(row, column, std::move(cell));
}

// Keeps the value of an existing cell. Where there is none a cell is created to carry the format,
// so LastRow and LastColumn can grow.
void WorksheetWriter::SetCellFormat(int row, int column, int format)
{
    if (!Inside(row, column))
        return;
    m_cells[{row, column}].format = format;
}

void WorksheetWriter::Clear(int row, int column)
{
    m_cells.erase({row, column});
}

// The pointer leads into the map: it survives writes to other cells, but not Clear of its own cell
// or an insertion of rows or columns, which rebuilds the map.
const WriterCell* WorksheetWriter::Find(int row, int column) const
{
    auto it = m_cells.find({row, column});
    return it == m_cells.end() ? nullptr : &it->second;
}

int WorksheetWriter::LastRow() const
{
    // Keys sort by row first, so the last key has the greatest row. The greatest column can sit in
    // any row, which is why LastColumn scans all cells.
    return m_cells.empty() ? -1 : m_cells.rbegin()->first.first;
}

int WorksheetWriter::LastColumn() const
{
    int last = -1;
    for (const auto& [place, cell] : m_cells)
        last = std::max(last, place.second);
    return last;
}

void WorksheetWriter::SetColumnWidth(int column, double width)
{
    if (column >= 0 && column < kWorkbookMaxColumns)
        m_widths[column] = std::clamp(width, 0.0, 255.0);
}

// Without a value no width was set, and Save leaves the column at the library's default.
std::optional<double> WorksheetWriter::ColumnWidth(int column) const
{
    auto it = m_widths.find(column);
    if (it == m_widths.end())
        return std::nullopt;
    return it->second;
}

// Estimates the width in characters of the default font. Text of 20 characters, bold at size 22,
// gives 20 * 1.1 * 22 / 11 = 44. Format 0, an index out of range or a missing table all count as
// no format.
double WorksheetWriter::TextWidth(const WriterCell& cell) const
{
    const WorkbookFormat* look = nullptr;
    if (m_formats != nullptr && cell.format > 0 && size_t(cell.format) < m_formats->size())
        look = &(*m_formats)[size_t(cell.format)];
    int characters = 0;
    switch (cell.type)
    {
    case WriterCell::Type::Text:
        characters = LongestLine(cell.text);
        break;
    case WriterCell::Type::Number:
        characters = NumberWidth(cell.number, look);
        break;
    case WriterCell::Type::Boolean:
        // The lengths of TRUE and FALSE.
        characters = cell.number != 0 ? 4 : 5;
        break;
    case WriterCell::Type::Blank:
        return 0;
    }
    double width = characters;
    if (look != nullptr && look->bold)
        width *= 1.1;
    if (look != nullptr && look->fontSize > 0)
        width *= look->fontSize / 11.0;
    return width;
}

// Covers first to last inclusive and replaces any earlier width of a column it can measure;
// columns without visible content keep theirs. Places in ignored are left out, so a long title
// need not stretch its column.
void WorksheetWriter::AutoFitColumns(int first, int last, const std::vector<std::pair<int, int>>& ignored)
{
    std::map<int, double> widest;
    for (const auto& [place, cell] : m_cells)
    {
        if (place.second < first || place.second > last)
            continue;
        if (std::find(ignored.begin(), ignored.end(), place) != ignored.end())
            continue;
        const double width = TextWidth(cell);
        if (width <= 0)
            continue;
        // A new entry starts at 0, so the first cell sets it.
        double& column = widest[place.second];
        column = std::max(column, width);
    }
    // A little room beside the text, as the spreadsheet's own fit leaves.
    for (const auto& [column, width] : widest)
        SetColumnWidth(column, width + 1.0);
}

// Rows from at on move down and those pushed past the sheet limit are dropped. With at 2 and count
// 3, row 1 stays, row 2 becomes 5, and rows 2 to 4 are left empty.
void WorksheetWriter::InsertRows(int at, int count)
{
    if (count <= 0)
        return;
    std::map<std::pair<int, int>, WriterCell> moved;
    for (auto& [place, cell] : m_cells)
    {
        // Added in 64 bits, so a huge count cannot overflow before the limit is tested.
        const long long row = place.first >= at ? static_cast<long long>(place.first) + count : place.first;
        if (row < kWorkbookMaxRows)
            moved.emplace(std::make_pair(static_cast<int>(row), place.second), std::move(cell));
    }
    m_cells.swap(moved);
}

void WorksheetWriter::InsertColumns(int at, int count)
{
    if (count <= 0)
        return;
    std::map<std::pair<int, int>, WriterCell> moved;
    for (auto& [place, cell] : m_cells)
    {
        const long long column =
            place.second >= at ? static_cast<long long>(place.second) + count : place.second;
        if (column < kWorkbookMaxColumns)
            moved.emplace(std::make_pair(place.first, static_cast<int>(column)), std::move(cell));
    }
    m_cells.swap(moved);
    // Widths travel with their columns; the inserted ones have none.
    std::map<int, double> widths;
    for (const auto& [column, width] : m_widths)
    {
        const long long to = column >= at ? static_cast<long long>(column) + count : column;
        if (to < kWorkbookMaxColumns)
            widths[static_cast<int>(to)] = width;
    }
    m_widths.swap(widths);
}

// Copies values without formats, on top of what the sheet already holds. Empty source cells erase
// nothing, and places outside the limits are skipped by Put.
void WorksheetWriter::CopyCells(const WorkbookSheet& source)
{
    for (const auto& [place, cell] : source.Cells())
    {
        switch (cell.type)
        {
        case WorkbookCell::Type::Text:
            WriteText(place.first, place.second, wxString::FromUTF8(cell.text), 0);
            break;
        case WorkbookCell::Type::Number:
            WriteNumber(place.first, place.second, cell.number, 0);
            break;
        case WorkbookCell::Type::Boolean:
            WriteBoolean(place.first, place.second, cell.number != 0);
            break;
        case WorkbookCell::Type::Empty:
            break;
        }
    }
}

// Entry 0 is the plain look. AddFormat hands out 0 for an equal format, Format falls back to it,
// and Save never creates it in the library.
WorkbookWriter::WorkbookWriter() : m_formats(1) {}

// Equal formats share one index, so callers may ask again for each cell without growing the table.
int WorkbookWriter::AddFormat(const WorkbookFormat& format)
{
    auto it = std::find(m_formats.begin(), m_formats.end(), format);
    if (it != m_formats.end())
        return static_cast<int>(it - m_formats.begin());
    m_formats.push_back(format);
    return static_cast<int>(m_formats.size() - 1);
}

const WorkbookFormat& WorkbookWriter::Format(int index) const
{
    return index > 0 && size_t(index) < m_formats.size() ? m_formats[size_t(index)] : m_formats[0];
}

WorksheetWriter& WorkbookWriter::AddSheet(const wxString& wanted)
{
    std::vector<wxString> taken;
    for (const auto& sheet : m_sheets)
        taken.push_back(sheet->Name());
    // Sheets are held by pointer, so a returned reference stays valid when more are added.
    m_sheets.push_back(std::make_unique<WorksheetWriter>(SafeSheetName(wanted, taken)));
    // The sheet gets the address of the table itself, not of its entries, so it also sees formats
    // added later.
    m_sheets.back()->SetFormats(&m_formats);
    return *m_sheets.back();
}

// False with a reason in error when any step fails; a file already at the path is then left as it
// was. An empty workbook gets one sheet named from fallbackSheet, which stays in the writer
// afterwards.
bool WorkbookWriter::Save(const wxString& path, wxString& error, const wxString& fallbackSheet)
{
    if (m_sheets.empty())
        AddSheet(fallbackSheet);
    const std::string target = path.utf8_string();
    int fd = -1;
    // Lying beside the target, the temporary is on the same file system, which rename needs.
    const wxString name = CreateTemporaryBeside(path, fd);
    if (fd < 0)
    {
        error = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // Only the name is needed from here on, as the library opens the file itself.
    close(fd);
    TempFile temp(name.utf8_string());

    lxw_workbook* book = workbook_new(temp.Name().c_str());
    if (book == nullptr)
    {
        error = LibraryError(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    // Runs parallel to m_formats, so a cell's index serves for both; entry 0 stays null, which the
    // library takes as no format.
    std::vector<lxw_format*> formats(m_formats.size(), nullptr);
    bool ok = true;
    lxw_error failure = LXW_NO_ERROR;
    // Keeps the first failure only, as later ones may just follow from it.
    auto check = [&](lxw_error code)
    {
        if (code != LXW_NO_ERROR && ok)
        {
            ok = false;
            failure = code;
        }
    };
    for (size_t i = 1; i < m_formats.size(); ++i)
        formats[i] = MakeFormat(book, m_formats[i]);
    for (const auto& sheet : m_sheets)
    {
        lxw_worksheet* out = workbook_add_worksheet(book, sheet->Name().utf8_string().c_str());
        if (out == nullptr)
        {
            check(LXW_ERROR_SHEETNAME_ALREADY_USED);
            break;
        }
        for (const auto& [column, width] : sheet->ColumnWidths())
            check(worksheet_set_column(out, lxw_col_t(column), lxw_col_t(column), width, nullptr));
        for (const auto& [place, cell] : sheet->Cells())
        {
            const lxw_row_t row = lxw_row_t(place.first);
            const lxw_col_t column = lxw_col_t(place.second);
            lxw_format* format = cell.format > 0 && size_t(cell.format) < formats.size()
                                     ? formats[size_t(cell.format)]
                                     : nullptr;
            switch (cell.type)
            {
            case WriterCell::Type::Text:
                if (cell.text.empty())
                {
                    if (format != nullptr)
                        check(worksheet_write_blank(out, row, column, format));
                }
                else
                    check(worksheet_write_string(out, row, column, cell.text.utf8_string().c_str(), format));
                break;
            case WriterCell::Type::Number:
                check(worksheet_write_number(out, row, column, cell.number, format));
                break;
            case WriterCell::Type::Boolean:
                check(worksheet_write_boolean(out, row, column, cell.number != 0 ? 1 : 0, format));
                break;
            case WriterCell::Type::Blank:
                if (format != nullptr)
                    check(worksheet_write_blank(out, row, column, format));
                break;
            }
        }
    }
    // The library writes the file only here: its answer is the only sign the file is whole.
    const lxw_error closed = workbook_close(book);
    // Tested only after closing, because closing is also what frees the book. An earlier failure
    // is reported ahead of the one from closing, being the likelier cause.
    if (!ok)
    {
        error = LibraryError(failure);
        return false;
    }
    if (closed != LXW_NO_ERROR)
    {
        error = LibraryError(closed);
        return false;
    }
    const int written = open(temp.Name().c_str(), O_RDONLY);
    if (written < 0)
    {
        error = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // The temporary is private; a workbook gets the permissions of any new file.
    fchmod(written, NewFileMode());
    // Flushed before the rename, so that a crash cannot leave the target name on a file whose data
    // never reached the disk.
    const bool synced = fsync(written) == 0;
    // Saved at once, since close may overwrite errno.
    const int syncError = errno;
    close(written);
    if (!synced)
    {
        error = wxString::FromUTF8(std::strerror(syncError));
        return false;
    }
    // Replaces the target in one step: other programs see the old file or the new one, never a
    // part.
    if (rename(temp.Name().c_str(), target.c_str()) != 0)
    {
        error = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // The temporary name no longer exists, so the destructor must not try to remove it.
    temp.Release();
    return true;
}

// Makes a name the spreadsheet accepts: forbidden characters become underscores, length is
// limited, apostrophes are stripped from both ends, and names in taken are avoided. If nothing
// remains of the wanted name, the fallback is used, then "Sheet".
wxString SafeSheetName(const wxString& wanted, const std::vector<wxString>& taken, const wxString& fallback)
{
    constexpr size_t maxLength = LXW_SHEETNAME_MAX;
    auto clean = [](const wxString& text)
    {
        wxString name;
        for (wxUniChar c : text)
        {
            const bool bad = c < 0x20 || c == 0x7F || wxString("[]:*?/\\").Find(c) != wxNOT_FOUND;
            name += bad ? wxUniChar('_') : c;
        }
        auto trim = [](wxString& s)
        {
            while (!s.empty() && s[0] == '\'')
                s.erase(0, 1);
            while (!s.empty() && s.Last() == '\'')
                s.RemoveLast();
        };
        trim(name);
        if (name.length() > maxLength)
            name.Truncate(maxLength);
        // Cutting can leave an apostrophe at the new end, hence the second pass.
        trim(name);
        return name;
    };
    wxString base = clean(wanted);
    if (base.empty())
        base = clean(fallback);
    if (base.empty())
        base = "Sheet";
    // Excel reserves this name in any letter case, so "History" becomes "History_".
    if (base.Lower() == "history")
        base += "_";
    // Compared without regard to case, as Excel treats "Data" and "data" as the same sheet.
    auto used = [&taken](const wxString& name)
    {
        const wxString lower = name.Lower();
        return std::any_of(taken.begin(), taken.end(),
                           [&lower](const wxString& t) { return t.Lower() == lower; });
    };
    if (!used(base))
        return base;
    for (int n = 2;; ++n)
    {
        const wxString number = wxString::Format(" (%d)", n);
        // The stem gives way to the number so the whole stays within the limit: with 31 characters
        // allowed, " (2)" leaves 27 for it. The loop ends because taken is finite and each number
        // gives a new name.
        wxString stem = base.Left(maxLength - number.length());
        while (!stem.empty() && stem.Last() == '\'')
            stem.RemoveLast();
        const wxString name = stem + number;
        if (!used(name))
            return name;
    }
}

// The writer produces only Open XML, so "report.xls" becomes "report.xlsx". Other endings, or
// none, are left alone.
wxString WorkbookPathForWriting(const wxString& path)
{
    if (path.length() >= 4 && path.Right(4).Lower() == ".xls")
        return path + "x";
    return path;
}

// The whole part counts days and the fraction is the time of day: noon on 1970-01-01 is 25569.5.
// Months and days count from 1.
double WorkbookDate(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // Serial 0 is 1899-12-30 for every date after February 1900, the spreadsheet's own leap-year slip
    // included.
    const std::int64_t days =
        DaysFromCivil(year, unsigned(month), unsigned(day)) - DaysFromCivil(1899, 12, 30);
    return static_cast<double>(days) +
           (hour * 3600.0 + minute * 60.0 + second + millisecond / 1000.0) / 86400.0;
}

// Takes seconds since 1970 and gives the wall-clock time in the process's time zone, as a serial
// carries no zone. The result is 0 when the time cannot be converted.
double WorkbookLocalDate(std::int64_t seconds)
{
    const std::time_t stamp = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&stamp, &local) == nullptr)
        return 0.0;
    // tm counts years from 1900 and months from 0, while WorkbookDate wants both as written.
    return WorkbookDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

} // namespace platform
