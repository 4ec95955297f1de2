#pragma once

// The results page's export: a workbook with the experiment's header block, five lines about the
// report and the results grid, carrying a hidden cell by which a later export updates the same
// file; or a text file. The spreadsheet library cannot edit a file, so an update reads every sheet
// and writes the book anew: the program's columns are rewritten, the user's cells are kept as
// values (a formula keeps its last value; formatting and charts are lost) and move by exactly the
// columns and rows the table gained. User-interface thread.

#include "reports/GridExport.h"

#include "platform/WorkbookReader.h"
#include "platform/WorkbookWriter.h"

#include <wx/string.h>

class CExperiment;
class CReportGridModel;

// Rows of the experiment's header block, the empty row and the five report lines with the note.
inline constexpr int kResultsFirstRow = 17;

// What the stored cell of an earlier export says; -1 where it says nothing.
struct tWorkbookUpdateInfo
{
    int m_nVersion = -1;
    int m_nFirstRow = -1;
    int m_nRows = -1;
    int m_nCols = -1;
    int m_nColsMax = -1;
    // Columns the sheet uses: one past its last used column; 0 for an empty sheet.
    int m_nLastColumn = 0;
};

// The table a new export writes.
struct tResultsTable
{
    int m_nFirstRow = kResultsFirstRow;
    // Grouping columns and grid columns.
    int m_nCols = 0;
    // Columns the program owns; more than m_nCols when an update keeps a wider band.
    int m_nColsMax = 0;
    // Every row written below the root (collapsed groups included) and the title rows.
    int m_nRows = 0;
};

// The lines about the report.
struct tResultsReportLines
{
    // Empty when the protocol is not found: its line then holds the label alone.
    wxString m_Protocol;
    wxString m_Report;
    // Text 102 when there is no filter.
    wxString m_Filter;
    wxString m_ColumnTitle;
    wxString m_Unit;
};

tResultsTable ComputeResultsTable(const CReportGridModel& grid);

// False when the sheet is not one of the program's exports (A1 does not name it) or its A2 holds
// some but not all of the five keys: replace it, never update it. True with every value -1 for an
// export without the stored cell (A2 empty). Stored values are held within the sheet's limits.
bool ReadWorkbookUpdateInfo(const platform::WorkbookSheet& sheet, tWorkbookUpdateInfo& info);

// The explanation in the update question: which columns are replaced and which move.
wxString BuildUpdateMessage(const tWorkbookUpdateInfo& stored, const tResultsTable& table);

// A new export into an empty sheet: header block, report lines, grid, formats, the stored cell.
void WriteResultsWorkbook(const CExperiment& experiment, const CReportGridModel& grid,
                          const tGridExport& state, const tResultsReportLines& lines, tResultsTable& table,
                          platform::WorkbookWriter& book, platform::WorksheetWriter& sheet);

// An update of the book read from the file: every sheet of old comes into book as values; on the
// first, the old table is cleared and the user's cells moved as the new table needs, then the new
// table is written. table.m_nColsMax may grow to keep the stored band.
void WriteUpdatedResultsWorkbook(const CExperiment& experiment, const CReportGridModel& grid,
                                 const tGridExport& state, const tResultsReportLines& lines,
                                 const platform::Workbook& old, const tWorkbookUpdateInfo& stored,
                                 tResultsTable& table, platform::WorkbookWriter& book);

wxString ExportResultsText(const CExperiment& experiment, const CReportGridModel& grid,
                           const tGridExport& state, const tResultsReportLines& lines, wxUniChar separator);

class IExportHost;

// What the results page hands to its export command.
struct tResultsExportRequest
{
    CExperiment* m_pExperiment = nullptr;
    const CReportGridModel* m_pGrid = nullptr;
    tGridExport m_State;
    tResultsReportLines m_Lines;
    // The page's export file: the dialog's initial name, then the file written.
    wxString m_strExportPath;
    // Set when the user chose to update the file.
    bool m_bUpdateFile = false;
};

// The command: file choice, the questions on an existing file, the writing, the offer to open it.
// True when a file was written.
bool ExportResults(tResultsExportRequest& request, IExportHost& host);
