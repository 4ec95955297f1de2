#pragma once

// The entry points of the export commands for the pages that own them: the results page's export
// (ribbon 33064, grid menu 32852) and the current-test pane's behaviour exports (33153 Export,
// 33155 Export all). User-interface thread.

#include "reports/ExportFile.h"
#include "reports/ResultsExport.h"

#include <vector>

class CExperiment;
class CTestRecord;
class wxWindow;

// The window side of the exports: the update question in the program's message box, and opening
// a file with the desktop's program.
class CExportHost : public IExportHost
{
public:
    explicit CExportHost(wxWindow* parent) : m_pParent(parent) {}
    int AskUpdateOrReplace(const wxString& text) override;
    bool OpenDocument(const wxString& path) override;
    bool ReadWorkbook(const std::string& path, platform::Workbook& book, std::string* reason,
                      const platform::WorkbookReadOptions& options,
                      platform::WorkbookFailure* failure) override;

private:
    wxWindow* m_pParent;
};

// The help topic the update question's Help button opens.
inline constexpr int kHelpTopicExportUpdate = 490;

bool RunResultsExport(wxWindow* parent, tResultsExportRequest& request);
// ids: the pane's combo items to export, the selected one or all in combo order.
bool RunBehaviorExport(wxWindow* parent, const CExperiment& experiment, const CTestRecord* test,
                       const std::vector<int>& ids);
