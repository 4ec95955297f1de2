#pragma once

// Exports of the report grid: its whole tree (collapsed groups included) into a workbook sheet with
// typed cells and number formats, or as lines of text. The caller writes its own lines above and
// saves; the tests list and the results page call these. User-interface thread; the grid's
// experiment and results model must not change during a call.

#include "platform/WorkbookWriter.h"

#include <wx/string.h>

#include <vector>

class CReportGridModel;

struct tGridExport
{
    // The grid's displayed columns' header titles, in display order (a results title may hold a
    // line feed between its period and its zone).
    std::vector<wxString> m_Titles;
};

// The largest number of grouping levels over the protocols of the grid's grouping.
int GetExportGroupWidth(const CReportGridModel& grid);
// Rows the title of a workbook export takes: one or two title rows, and the group-names row.
int GetExportHeaderRowCount(const CReportGridModel& grid);
// From row on; row is left on the first row after the export. The formats are made in book.
void ExportGridToWorkbook(const CReportGridModel& grid, const tGridExport& state,
                          platform::WorkbookWriter& book, platform::WorksheetWriter& sheet, int& row);
// The title line(s), the root's title, then one line per row; every cell is followed by the
// separator and quoted when it holds the separator, a quote or a line break.
wxString ExportGridToText(const CReportGridModel& grid, const tGridExport& state, wxUniChar separator);
