/*
 * Turns the current test's points into a workbook or into separated text. Both builders keep one
 * order: the experiment's header, the test's header, the titles, then a line per point row.
 * ExportTestPoints hands them to RunListExport as callbacks, so a builder's work is done only when
 * that function calls it. A current test with a negative id has no header block and no rows, and
 * the titles still come out.
 */
#include "reports/PointsExport.h"

#include "reports/ExportFile.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/ShownNumbers.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"
#include "platform/TextExport.h"

#include <algorithm>

void WritePointsWorkbook(const CExperiment& experiment, const tPointsExport& list,
                         platform::WorkbookWriter& book)
{
    const CExportNumbers numbers;
    platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
    const CTestRecord& test = experiment.m_CurrentTest;
    int row = 0;
    row = experiment.WriteExportHeaderXls(&sheet, row) + 1;
    // The titles' place depends on the test's block: it takes two rows when there is a test and
    // none otherwise.
    if (test.m_Id >= 0)
    {
        test.WriteExportHeaderXls(experiment, sheet, row);
        row += 2;
    }
    for (std::size_t c = 0; c < list.m_Titles.size(); ++c)
    {
        // The list shows the time as a clock; the workbook holds its milliseconds.
        const bool time = c < list.m_Columns.size() && list.m_Columns[c].m_nId == ColumnId(PointColumn::Time);
        sheet.WriteText(
            row, static_cast<int>(c),
            time ? FormatLang(IDS_TITLE_UNIT_FMT, list.m_Titles[c], LangString(IDS_UNIT_MILLISECOND_SYMBOL))
                 : list.m_Titles[c],
            0);
    }
    ++row;
    const int rows = test.m_Id >= 0 ? CountPointRows(test) : 0;
    // A point without a value leaves its cell empty. The column number comes from c, so the values
    // after it stay under their own titles.
    for (int i = 0; i < rows; ++i)
        for (std::size_t c = 0; c < list.m_Columns.size(); ++c)
            if (const std::optional<double> value = PointCellValue(experiment, test, i, list.m_Columns[c]))
                sheet.WriteNumber(row + i, static_cast<int>(c), *value, 0);
    // The program's line and the test's title would make their columns far too wide.
    const int last = std::max(0, sheet.LastColumn());
    sheet.AutoFitColumns(0, last, {{0, 0}, {3, 1}});
    // Two is added to each fitted width as a margin; a column for which the sheet gives no width
    // is left as it is.
    for (int c = 0; c <= last; ++c)
        if (std::optional<double> width = sheet.ColumnWidth(c))
            sheet.SetColumnWidth(c, *width + 2);
}

wxString PointsExportText(const CExperiment& experiment, const tPointsExport& list, wxUniChar separator)
{
    const CExportNumbers numbers;
    wxString text;
    experiment.GetExportHeaderText(text);
    const CTestRecord& test = experiment.m_CurrentTest;
    if (test.m_Id >= 0)
        test.WriteExportHeaderText(experiment, text);
    // The separator follows each field, the last one too: the titles A and B with ";" give "A;B;".
    // The rows below are written in the same way, so titles and cells line up.
    for (const wxString& title : list.m_Titles)
        text << platform::QuoteTextField(title, separator) << separator;
    text << "\n";
    const int rows = test.m_Id >= 0 ? CountPointRows(test) : 0;
    for (int i = 0; i < rows; ++i)
    {
        for (const tPointColumn& column : list.m_Columns)
            text << platform::QuoteTextField(PointCellText(experiment, test, i, column), separator)
                 << separator;
        text << "\n";
    }
    return text;
}

bool ExportTestPoints(const CExperiment& experiment, const tPointsExport& list, IExportHost& host)
{
    return RunListExport(
        experiment.GetFolder(),
        [&](wxUniChar separator) { return PointsExportText(experiment, list, separator); },
        [&](platform::WorkbookWriter& book)
        {
            WritePointsWorkbook(experiment, list, book);
            return true;
        },
        host);
}
