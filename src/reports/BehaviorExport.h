#pragma once

// Exports of the behaviours scored in a test: per behaviour its occurrences (number, start, end,
// duration), after the experiment's and the test's header blocks; a workbook sheet per behaviour
// or one text file. The current-test pane's Export and Export all commands call ExportBehaviors
// with the ids of its combo's items (the selected one, or all in combo order).
// User-interface thread.

#include "platform/WorkbookWriter.h"

#include <wx/string.h>

#include <vector>

class CExperiment;
class CTestRecord;
class IExportHost;

// Sheets named after the behaviours (made valid and unique). False, and no sheet, without a test
// or when its protocol is missing.
bool WriteBehaviorWorkbook(const CExperiment& experiment, const CTestRecord* test,
                           const std::vector<int>& ids, platform::WorkbookWriter& book);

// Each cell followed by the separator, times as "00:01:01 234". Only the experiment's lines without
// a test or its protocol.
wxString BehaviorExportText(const CExperiment& experiment, const CTestRecord* test,
                            const std::vector<int>& ids, wxUniChar separator);

// The command: file choice, the wait while the file cannot be replaced, the writing, the offer to
// open the workbook. True when a file was written.
bool ExportBehaviors(const CExperiment& experiment, const CTestRecord* test, const std::vector<int>& ids,
                     IExportHost& host);
