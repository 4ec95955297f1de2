/*
 * Writes the results report to a workbook or a text file and, for an existing workbook, decides
 * between updating and replacing it. The command measures the new table first, then reads the old
 * file's stored cell, since the question put to the user compares the two. A fresh export and an
 * update end in the same table writer; an update first copies the old sheets into the new book.
 * The table description is shared by these steps: its column band must be final before the table
 * writer runs, which stores it in A2 for the next export.
 */
#include "reports/ResultsExport.h"

#include "reports/ExportFile.h"
#include "reports/ReportGridModel.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/ShownNumbers.h"
#include "experiment/Experiment.h"
#include "experiment/Favoris.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <algorithm>
#include <climits>

using platform::WorkbookFormat;
using platform::WorksheetWriter;

namespace
{

// Written to A2 by WriteTable and looked up by ReadWorkbookUpdateInfo, which relies on this order.
// Changing a text makes files exported earlier fail the key lookup, so that they can only be
// replaced.
const wxString kKeys[] = {"Morvena Version", "FirstRow", "Rows", "Cols", "ColsMax"};

// Counts the row itself and everything beneath it: a root with two groups of three tests each
// gives 1 + 2 * (1 + 3) = 9.
int CountRows(const CReportRow& row)
{
    int count = 1;
    for (const auto& child : row.m_Children)
        count += CountRows(*child);
    return count;
}

int ParseStored(const wxString& value)
{
    long long number = 0;
    if (value.empty())
        return 0;
    if (!value.ToLongLong(&number))
        return 0;
    // Held within int before the cast, so 3000000000 becomes INT_MAX instead of wrapping.
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

void WriteReportLines(WorksheetWriter& sheet, int& row, const tResultsReportLines& lines)
{
    const std::pair<int, const wxString*> items[] = {{IDS_PROTOCOL_LABEL, &lines.m_Protocol},
                                                     {IDS_REPORT_LABEL, &lines.m_Report},
                                                     {IDS_FILTER_LABEL, &lines.m_Filter},
                                                     {IDS_TYPE_LABEL, &lines.m_ColumnTitle},
                                                     {IDS_UNIT, &lines.m_Unit}};
    for (const auto& [label, value] : items)
    {
        sheet.WriteText(row, 0, LangString(label), 0);
        sheet.WriteText(row, 1, *value, 0);
        ++row;
    }
    // The note's row.
    ++row;
}

void WriteTable(const CExperiment& experiment, const CReportGridModel& grid, const tGridExport& state,
                const tResultsReportLines& lines, const tResultsTable& table, platform::WorkbookWriter& book,
                WorksheetWriter& sheet)
{
    int row = 0;
    experiment.WriteExportHeaderXls(&sheet, row);
    ++row;
    WriteReportLines(sheet, row, lines);
    // The table starts at its fixed row whatever the lines above used, so that the row stored in
    // A2 is the one written to.
    row = table.m_nFirstRow;
    ExportGridToWorkbook(grid, state, book, sheet, row);

    // The title rows in a band as wide as the program's columns.
    const int title = book.AddFormat(WorkbookFormat().Bold().Fill(0xF0F0F0));
    const int titleRows = GetExportHeaderRowCount(grid);
    // Runs over the band and not just the grid, as a kept band may be wider: 4 columns in a band
    // of 6 still get 6 shaded title cells.
    for (int r = table.m_nFirstRow; r < table.m_nFirstRow + titleRows; ++r)
        for (int c = 0; c < table.m_nColsMax; ++c)
            sheet.SetCellFormat(r, c, title);
    // A1 and B4 hold long texts (the program and the file) that would widen their columns.
    sheet.AutoFitColumns(0, table.m_nCols - 1, {{0, 0}, {3, 1}});
    if (table.m_nColsMax >= 1)
    {
        const int note =
            book.AddFormat(WorkbookFormat().Italic().Size(10).Aligned(WorkbookFormat::Align::Right));
        sheet.WriteText(table.m_nFirstRow - 1, table.m_nColsMax - 1,
                        FormatLang(IDS_MSG_MODIFY_FIRST_COLUMNS, table.m_nColsMax), note);
    }
    // One message line, then key=value lines, for example FirstRow=17, Rows=12, Cols=6, ColsMax=6.
    // The first row is zero-based. ReadWorkbookUpdateInfo splits on the same equals sign and line
    // break, so both sides must change together.
    const wxString stored = wxString::Format("%s\n%s=%d\n%s=%d\n%s=%d\n%s=%d\n%s=%d",
                                             LangString(IDS_MSG_USED_MORVENA_UPDATE_FILE), kKeys[0], 1,
                                             kKeys[1], table.m_nFirstRow, kKeys[2], table.m_nRows, kKeys[3],
                                             table.m_nCols, kKeys[4], table.m_nColsMax);
    // The number format ;;; has empty sections for every kind of value, so a spreadsheet program
    // shows nothing in the cell while its text stays readable to a later export.
    sheet.WriteText(1, 0, stored, book.AddFormat(WorkbookFormat().Number(";;;").Wrap()));
}

// What an export without the stored cell left below the new table, up to the first row that was
// already empty in the program's columns.
void BlankRowsBelow(WorksheetWriter& sheet, const tResultsTable& table)
{
    // Columns right of the table are left alone. The search ends after 1000 rows, or at the first
    // row with nothing in the table's columns, so cells below such a gap survive.
    const int first = table.m_nFirstRow + table.m_nRows;
    for (int r = first; r < first + 1000 && r < platform::kWorkbookMaxRows; ++r)
    {
        bool any = false;
        for (int c = 0; c < table.m_nCols; ++c)
        {
            const platform::WriterCell* cell = sheet.Find(r, c);
            if (cell != nullptr && (cell->type != platform::WriterCell::Type::Text || !cell->text.empty()) &&
                cell->type != platform::WriterCell::Type::Blank)
            {
                any = true;
                sheet.Clear(r, c);
            }
        }
        if (!any)
            break;
    }
}

} // namespace

tResultsTable ComputeResultsTable(const CReportGridModel& grid)
{
    tResultsTable table;
    table.m_nCols = GetExportGroupWidth(grid) + static_cast<int>(grid.m_DisplayedColumns.size());
    table.m_nColsMax = table.m_nCols;
    // The root is counted by CountRows but not written, hence the minus one: 9 counted rows make 8
    // written ones plus the titles. The maximum keeps an empty grid at zero.
    int rows = 0;
    for (const auto& root : grid.m_Roots)
        rows += CountRows(*root);
    // Every written row, collapsed groups included: an update must clear all of them.
    table.m_nRows = std::max(0, rows - 1) + GetExportHeaderRowCount(grid);
    return table;
}

bool ReadWorkbookUpdateInfo(const platform::WorkbookSheet& sheet, tWorkbookUpdateInfo& info)
{
    info = tWorkbookUpdateInfo();
    int last = -1;
    // Cells are keyed by row and column. The width is taken before any return because
    // BuildUpdateMessage needs it for an export without the stored cell too.
    for (const auto& [place, cell] : sheet.Cells())
        last = std::max(last, place.second);
    info.m_nLastColumn = last + 1;
    const wxString a1 = wxString::FromUTF8(sheet.Cell(0, 0).text).Lower();
    if (a1.Find("morvena") == wxNOT_FOUND)
        return false;
    const wxString a2 = wxString::FromUTF8(sheet.Cell(1, 0).text);
    if (a2.empty())
        return true;
    const tKeyValueText text{a2, "=", "\n"};
    bool missing = false;
    int values[5];
    for (int i = 0; i < 5; ++i)
    {
        wxString value;
        ExtractKeyValue(text, value, kKeys[i], missing);
        values[i] = ParseStored(value);
    }
    if (missing)
        return false;
    info.m_nVersion = values[0];
    // Stored values choose the range an update clears: never beyond the sheet.
    info.m_nFirstRow = std::min(values[1], platform::kWorkbookMaxRows - 1);
    // Rows are limited to those left from the first row on, so the sum of both, which an update
    // uses as its clearing limit, stays within the sheet and cannot overflow.
    const int firstRow = std::max(0, info.m_nFirstRow);
    info.m_nRows = std::clamp(values[2], 0, platform::kWorkbookMaxRows - firstRow);
    info.m_nCols = std::clamp(values[3], 0, platform::kWorkbookMaxColumns);
    info.m_nColsMax = std::clamp(values[4], 0, platform::kWorkbookMaxColumns);
    return true;
}

wxString BuildUpdateMessage(const tWorkbookUpdateInfo& stored, const tResultsTable& table)
{
    // A wider table inserts columns: 8 columns over a stored band of 6 announce 2 added ones.
    // Without a stored band (-1) nothing is inserted and the table is written over the cells
    // there.
    if (stored.m_nColsMax >= 0 && table.m_nCols > stored.m_nColsMax)
    {
        const int added = table.m_nCols - stored.m_nColsMax;
        return added != 1 ? FormatLang(IDS_MSG_UPDATE_INSERT_COLUMNS, stored.m_nColsMax, added)
                          : FormatLang(IDS_MSG_UPDATE_INSERT_COLUMN, stored.m_nColsMax);
    }
    // The replaced band is the wider of the two: 4 new columns over a stored 6 replace 6, as the
    // two left over are cleared as well.
    int n = table.m_nColsMax;
    if (stored.m_nColsMax > 0)
        n = std::max(n, stored.m_nColsMax);
    wxString message = FormatLang(IDS_MSG_UPDATE_REPLACE_COLUMNS, n);
    // Only an export without the stored cell gets this addition: with 6 columns written in a sheet
    // that uses 9, the kept part is named from column 7.
    if (stored.m_nColsMax < 0 && table.m_nCols < stored.m_nLastColumn)
        message << FormatLang(IDS_MSG_UPDATE_KEEP_FROM_COLUMN, GetExcelColumnName(n + 1));
    return message;
}

void WriteResultsWorkbook(const CExperiment& experiment, const CReportGridModel& grid,
                          const tGridExport& state, const tResultsReportLines& lines, tResultsTable& table,
                          platform::WorkbookWriter& book, WorksheetWriter& sheet)
{
    const CExportNumbers numbers;
    table.m_nColsMax = table.m_nCols;
    WriteTable(experiment, grid, state, lines, table, book, sheet);
}

void WriteUpdatedResultsWorkbook(const CExperiment& experiment, const CReportGridModel& grid,
                                 const tGridExport& state, const tResultsReportLines& lines,
                                 const platform::Workbook& old, const tWorkbookUpdateInfo& stored,
                                 tResultsTable& table, platform::WorkbookWriter& book)
{
    const CExportNumbers numbers;
    WorksheetWriter& sheet =
        book.AddSheet(old.sheets.empty() ? LangString(IDS_SHEET1) : wxString::FromUTF8(old.sheets[0].name));
    for (std::size_t i = 1; i < old.sheets.size(); ++i)
        book.AddSheet(wxString::FromUTF8(old.sheets[i].name)).CopyCells(old.sheets[i]);
    const platform::WorkbookSheet empty;
    const platform::WorkbookSheet& first = old.sheets.empty() ? empty : old.sheets[0];
    sheet.CopyCells(first);
    table.m_nColsMax = table.m_nCols;
    // Without stored bounds the old table cannot be cleared beforehand: the new one is written
    // over it and what remains below is blanked afterwards.
    if (stored.m_nFirstRow < 0)
    {
        WriteTable(experiment, grid, state, lines, table, book, sheet);
        BlankRowsBelow(sheet, table);
        return;
    }
    // Clears from the top of the sheet, the old header block included: first row 17 and 12 rows
    // clear rows 0 to 28. This comes before the inserts because the stored positions are those of
    // the old layout.
    const int clearRows = stored.m_nFirstRow + stored.m_nRows;
    for (const auto& [place, cell] : first.Cells())
        if (place.first < clearRows && place.second < stored.m_nColsMax)
            sheet.Clear(place.first, place.second);
    // Exactly the rows and columns the table gained, so the user's cells stay beside the same rows.
    if (table.m_nFirstRow > stored.m_nFirstRow)
        sheet.InsertRows(0, table.m_nFirstRow - stored.m_nFirstRow);
    // With a band of 6 and 8 new columns, two are inserted at index 6, moving the user's column 6
    // to 8. With 4 new columns and cells beyond the band, the band stays 6, so those cells keep
    // their place and the next update knows the width. With nothing beyond it, the band becomes 4.
    if (table.m_nCols > stored.m_nColsMax)
        sheet.InsertColumns(stored.m_nColsMax, table.m_nCols - stored.m_nColsMax);
    else if (table.m_nCols < stored.m_nColsMax && stored.m_nColsMax < stored.m_nLastColumn)
        table.m_nColsMax = stored.m_nColsMax;
    WriteTable(experiment, grid, state, lines, table, book, sheet);
}

wxString ExportResultsText(const CExperiment& experiment, const CReportGridModel& grid,
                           const tGridExport& state, const tResultsReportLines& lines, wxUniChar separator)
{
    const CExportNumbers numbers;
    wxString text;
    experiment.GetExportHeaderText(text);
    if (lines.m_Protocol.empty())
        text << wxString::Format("%s\n", LangString(IDS_PROTOCOL_LABEL));
    else
        text << wxString::Format("%s %s\n", LangString(IDS_PROTOCOL_LABEL), lines.m_Protocol);
    text << wxString::Format("%s %s\n", LangString(IDS_REPORT_LABEL), lines.m_Report);
    text << wxString::Format("%s %s\n", LangString(IDS_FILTER_LABEL), lines.m_Filter);
    text << wxString::Format("%s %s\n", LangString(IDS_TYPE_LABEL), lines.m_ColumnTitle);
    text << wxString::Format("%s %s\n\n", LangString(IDS_UNIT), lines.m_Unit);
    text << ExportGridToText(grid, state, separator);
    return text;
}

bool ExportResults(tResultsExportRequest& request, IExportHost& host)
{
    CExperiment& experiment = *request.m_pExperiment;
    const CReportGridModel& grid = *request.m_pGrid;
    wxString path;
    int filter = kExportFilterWorkbook;
    wxString folder = experiment.GetFolder();
    if (!ChooseExportFile(request.m_strExportPath, folder, path, filter))
        return false;
    const bool workbook = IsWorkbookFilter(filter);
    // No older workbook is written: its name becomes ".xlsx", as the filter says.
    if (workbook)
        path = platform::WorkbookPathForWriting(path);
    // Remembered before any question about an existing file is asked: a user who then cancels
    // still finds the new name next time, and the experiment counts as modified.
    if (path != request.m_strExportPath)
    {
        request.m_strExportPath = path;
        experiment.SetModified();
    }
    request.m_bUpdateFile = false;
    tResultsTable table = ComputeResultsTable(grid);
    const wxString name = wxFileName(path).GetFullName();

    platform::Workbook old;
    tWorkbookUpdateInfo stored;
    bool update = false;
    if (!workbook)
    {
        if (wxFileName::FileExists(path) &&
            platform::Ui().MessageBox(FormatLang(IDS_MSG_ALREADY_EXISTS_WANT_REPLACE, name),
                                      LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    else if (wxFileName::FileExists(path))
    {
        std::string reason;
        platform::WorkbookFailure failure = platform::WorkbookFailure::None;
        const bool read =
            host.ReadWorkbook(path.utf8_string(), old, &reason, {}, &failure) && !old.sheets.empty();
        // A cancelled read ends the command quietly; other failures lead to the replace question
        // below.
        if (failure == platform::WorkbookFailure::Cancelled)
            return false;
        if (!read || !ReadWorkbookUpdateInfo(old.sheets[0], stored))
        {
            // A file we cannot read or did not write: its name and a plain question, never an update.
            if (platform::Ui().MessageBox(FormatLang(IDS_MSG_ALREADY_EXISTS_REALLY_WANT, name),
                                          LangString(IDS_CONFIRMATION), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return false;
        }
        else
        {
            const int answer = host.AskUpdateOrReplace(
                FormatLang(IDS_MSG_EXPORT_UPDATE_QUESTION, name, BuildUpdateMessage(stored, table)));
            if (answer == IDCANCEL)
                return false;
            update = answer == IDYES;
        }
    }
    // Comes after the questions and before any output is built: nothing has been written yet when
    // the command gives up here.
    if (!WaitUntilReplaceable(path))
        return false;

    wxString error;
    if (!workbook)
    {
        const wxString text =
            ExportResultsText(experiment, grid, request.m_State, request.m_Lines, SeparatorOfFilter(filter));
        if (!platform::WriteTextExport(path, text, error))
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            return false;
        }
        return true;
    }
    // Replacing builds a book with the results sheet alone; the other sheets of the existing file
    // come along only in an update.
    platform::WorkbookWriter book;
    if (update)
    {
        request.m_bUpdateFile = true;
        WriteUpdatedResultsWorkbook(experiment, grid, request.m_State, request.m_Lines, old, stored, table,
                                    book);
    }
    else
        WriteResultsWorkbook(experiment, grid, request.m_State, request.m_Lines, table, book,
                             book.AddSheet(LangString(IDS_SHEET1)));
    if (!SaveExportWorkbook(book, path))
        return false;
    OfferToOpen(path, host);
    return true;
}
