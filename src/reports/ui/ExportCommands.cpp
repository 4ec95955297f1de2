/*
 * Gives the exports their window side: CExportHost asks, opens and reads on behalf of the export
 * code, and the two Run functions create one for the length of a single export and return that
 * export's result.
 */
#include "reports/ui/ExportCommands.h"

#include "reports/BehaviorExport.h"

#include "controls/DlgMyMsgBox.h"
#include "controls/WorkbookProgress.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "platform/UiServices.h"
#include "platform/ui/Launch.h"

#include "LangIds.h"

#include <wx/utils.h>

int CExportHost::AskUpdateOrReplace(const wxString& text)
{
    CDlgMyMsgBox box(m_pParent);
    // The message names a file: shown as it is, never read as markup.
    wxString markup = EscapeHtmlText(text);
    // Comes after the escaping, which would otherwise turn the line break tags into visible text.
    markup.Replace("\n", "<br>");
    box.SetMessage(markup, LangString(IDS_CONFIRMATION), 32);
    // Right to left: the update, focused, stands rightmost.
    box.m_Buttons[0] = {IDYES, LangString(IDS_UPDATE_THE_FILE), 0};
    // The array index is the button's position: the help and default button numbers below refer to
    // it.
    box.m_Buttons[1] = {IDNO, LangString(IDS_REPLACE_THE_FILE), 0};
    box.m_Buttons[2] = {IDCANCEL, LangString(IDS_CANCEL), 0};
    box.m_Buttons[3] = {kHelpTopicExportUpdate, LangString(IDS_HELP_BUTTON), 0};
    box.m_nHelpButton = 3;
    box.m_nDefaultButton = 0;
    const int answer = box.ShowModal();
    // Any answer other than update or replace counts as a cancel.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

bool CExportHost::OpenDocument(const wxString& path)
{
    return platform::OpenWithDefaultProgram(path);
}

bool CExportHost::ReadWorkbook(const std::string& path, platform::Workbook& book, std::string* reason,
                               const platform::WorkbookReadOptions& options,
                               platform::WorkbookFailure* failure)
{
    // The first call yields a reader bound to the parent window and the caption; the second runs
    // it.
    return ReadWorkbookUnderProgress(m_pParent, LangString(IDS_EXPORT))(path, book, reason, options, failure);
}

bool RunResultsExport(wxWindow* parent, tResultsExportRequest& request)
{
    CExportHost host(parent);
    // The busy cursor lasts until the function returns.
    wxBusyCursor wait;
    return ExportResults(request, host);
}

bool RunBehaviorExport(wxWindow* parent, const CExperiment& experiment, const CTestRecord* test,
                       const std::vector<int>& ids)
{
    CExportHost host(parent);
    return ExportBehaviors(experiment, test, ids, host);
}
