#pragma once

// The export of the current test's points list: the experiment's and the test's header blocks,
// the list's titles, then one row a list row in the displayed columns, as numbers in a workbook
// or as the list's texts in a text file. User-interface thread.

#include "experiment/TestPoints.h"
#include "platform/WorkbookWriter.h"

#include <wx/string.h>

#include <vector>

class CExperiment;
class IExportHost;

struct tPointsExport
{
    std::vector<tPointColumn> m_Columns;
    // One a column, in the same order.
    std::vector<wxString> m_Titles;
};

void WritePointsWorkbook(const CExperiment& experiment, const tPointsExport& list,
                         platform::WorkbookWriter& book);
wxString PointsExportText(const CExperiment& experiment, const tPointsExport& list, wxUniChar separator);

// The command: file choice, the wait while the file cannot be replaced, the writing, the offer to
// open the workbook. True when a file was written.
bool ExportTestPoints(const CExperiment& experiment, const tPointsExport& list, IExportHost& host);
