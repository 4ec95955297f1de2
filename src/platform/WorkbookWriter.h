#pragma once

// Writing .xlsx workbooks. Use:
//
//     platform::WorkbookWriter book;
//     const int bold = book.AddFormat(platform::WorkbookFormat().Bold());
//     const int time = book.AddFormat(platform::WorkbookFormat().Number("[h]:mm:ss"));
//     platform::WorksheetWriter& sheet = book.AddSheet(name);   // made safe and unique
//     sheet.WriteText(0, 0, "Test", bold);           // CExportSheet's two-argument forms: no format
//     sheet.WriteNumber(1, 0, seconds / 86400.0, time);
//     sheet.AutoFitColumns(0, 5);
//     wxString error;
//     if (!book.Save(platform::WorkbookPathForWriting(path), error)) ...   // tell the user
//
// Cells are kept in memory until Save, so they may be rewritten, reformatted, cleared or moved
// (rows and columns inserted) in any order. Save writes a temporary file beside the target and
// renames it over the target only once the library has written it whole: a failed save leaves the
// old file as it was. Rows and columns count from 0; writes outside the sheet limits are refused.
// No .xls is written: WorkbookPathForWriting turns a ".xls" name into ".xlsx". Read workbooks with
// platform::ReadWorkbook (WorkbookReader.h); CopyCells puts what it read into a sheet.

#include "platform/ExportSheet.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

class WorkbookSheet;

// A cell's look. Equal looks share one format of the workbook.
struct WorkbookFormat
{
    enum class Align
    {
        Default,
        Left,
        Centre,
        Right
    };
    // A built-in number format of the spreadsheet (10 percent with two decimals, 14 date), or 0.
    int builtInNumFormat = 0;
    // A custom number format ("[h]:mm:ss"); wins over the built-in one.
    std::string numFormat;
    bool bold = false;
    bool italic = false;
    // Points; 0 for the default (11).
    double fontSize = 0;
    // Solid fill, 0xRRGGBB.
    std::optional<std::uint32_t> fill;
    bool wrap = false;
    Align align = Align::Default;

    bool operator==(const WorkbookFormat&) const = default;

    // Chained: WorkbookFormat().Bold().Fill(0xF0F0F0).
    WorkbookFormat& BuiltIn(int index)
    {
        builtInNumFormat = index;
        return *this;
    }
    WorkbookFormat& Number(std::string format)
    {
        numFormat = std::move(format);
        return *this;
    }
    WorkbookFormat& Bold(bool on = true)
    {
        bold = on;
        return *this;
    }
    WorkbookFormat& Italic(bool on = true)
    {
        italic = on;
        return *this;
    }
    WorkbookFormat& Size(double points)
    {
        fontSize = points;
        return *this;
    }
    WorkbookFormat& Fill(std::uint32_t rgb)
    {
        fill = rgb;
        return *this;
    }
    WorkbookFormat& Wrap(bool on = true)
    {
        wrap = on;
        return *this;
    }
    WorkbookFormat& Aligned(Align to)
    {
        align = to;
        return *this;
    }
};

inline constexpr int kWorkbookMaxRows = 1048576;
inline constexpr int kWorkbookMaxColumns = 16384;
// Longest text a cell holds, in characters; longer texts are cut.
inline constexpr int kWorkbookMaxText = 32767;

struct WriterCell
{
    enum class Type
    {
        Blank,
        Text,
        Number,
        Boolean
    };
    Type type = Type::Blank;
    wxString text;
    double number = 0.0;
    // 0 for none, else an index from WorkbookWriter::AddFormat.
    int format = 0;
};

class WorksheetWriter : public CExportSheet
{
public:
    explicit WorksheetWriter(wxString name) : m_name(std::move(name)) {}

    const wxString& Name() const { return m_name; }

    void WriteText(int row, int column, const wxString& text) override { WriteText(row, column, text, 0); }
    void WriteNumber(int row, int column, double value) override { WriteNumber(row, column, value, 0); }
    // False when the cell lies outside the sheet. A number that is not finite becomes a blank.
    bool WriteText(int row, int column, const wxString& text, int format);
    bool WriteNumber(int row, int column, double value, int format);
    bool WriteBoolean(int row, int column, bool value, int format = 0);
    bool WriteBlank(int row, int column, int format = 0);
    // The cell keeps its value and takes the format; an absent cell becomes a formatted blank.
    void SetCellFormat(int row, int column, int format);
    void Clear(int row, int column);
    const WriterCell* Find(int row, int column) const;
    const std::map<std::pair<int, int>, WriterCell>& Cells() const { return m_cells; }
    // -1 on an empty sheet.
    int LastRow() const;
    int LastColumn() const;

    // Characters of the default font, capped at 255.
    void SetColumnWidth(int column, double width);
    std::optional<double> ColumnWidth(int column) const;
    const std::map<int, double>& ColumnWidths() const { return m_widths; }
    // Widths of the columns first..last from the texts written in them (the longest line of a text,
    // a number as its format shows it); the cells listed in ignored do not count. A column without a
    // counted cell keeps its width.
    void AutoFitColumns(int first, int last, const std::vector<std::pair<int, int>>& ignored = {});

    // Cells and widths at and after the place move by count; what would leave the sheet is dropped.
    void InsertRows(int at, int count);
    void InsertColumns(int at, int count);

    // Values of a sheet read from a workbook (texts, numbers, booleans), without their formats.
    void CopyCells(const WorkbookSheet& source);

    // Used by WorkbookWriter to size texts by their format's look.
    void SetFormats(const std::vector<WorkbookFormat>* formats) { m_formats = formats; }

private:
    bool Put(int row, int column, WriterCell cell);
    double TextWidth(const WriterCell& cell) const;

    wxString m_name;
    std::map<std::pair<int, int>, WriterCell> m_cells;
    std::map<int, double> m_widths;
    const std::vector<WorkbookFormat>* m_formats = nullptr;
};

class WorkbookWriter
{
public:
    WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // The index to give cells; the same look gives the same index. 0 is the default look.
    int AddFormat(const WorkbookFormat& format);
    const WorkbookFormat& Format(int index) const;
    // A new sheet under a valid name unique in the book (see SafeSheetName).
    WorksheetWriter& AddSheet(const wxString& wanted);
    std::size_t SheetCount() const { return m_sheets.size(); }
    WorksheetWriter& Sheet(std::size_t index) { return *m_sheets.at(index); }

    // A book without sheets gets one empty sheet named fallbackSheet. False with the reason (the
    // system's or the library's words) when the file cannot be written; the target is then as it was.
    bool Save(const wxString& path, wxString& error, const wxString& fallbackSheet = "Sheet1");

private:
    std::vector<WorkbookFormat> m_formats;
    std::vector<std::unique_ptr<WorksheetWriter>> m_sheets;
};

// A sheet name the spreadsheet accepts: characters []:*?/\ and control characters become "_",
// leading and trailing apostrophes go, at most 31 characters, never "History" nor empty (then
// fallback); unique among taken without regard to case, by a " (2)", " (3)" ... suffix.
wxString SafeSheetName(const wxString& wanted, const std::vector<wxString>& taken,
                       const wxString& fallback = "Sheet");

// The name to write a workbook under: ".xls" (any case) becomes ".xlsx", others are kept.
wxString WorkbookPathForWriting(const wxString& path);

// The spreadsheet's serial day number (1900 date system) of a date and time.
double WorkbookDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int millisecond = 0);
// Of seconds since 1970 seen in the local time zone; 0 for a stamp the calendar cannot show.
double WorkbookLocalDate(std::int64_t seconds);

} // namespace platform
