#include "reports/ExportFile.h"

#include "core/AppCore.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/filename.h>

int ExportFilterOfPath(const wxString& path)
{
    const wxString end = path.Right(4).Lower();
    if (end == ".xls")
        return kExportFilterOldWorkbook;
    if (end == ".txt")
        return kExportFilterTab;
    if (end == ".csv")
        return kExportFilterSemicolon;
    return kExportFilterWorkbook;
}

bool ChooseExportFile(const wxString& initial, const wxString& folder, wxString& path, int& filter)
{
    platform::FileDialogRequest request;
    request.wildcard = LangString(IDS_FILTER_EXPORT_FILES);
    request.wildcard.Replace("||", wxString());
    if (!initial.empty())
    {
        const wxFileName name(initial);
        request.defaultDir = name.GetPath();
        request.defaultFile = name.GetFullName();
    }
    else
        request.defaultDir = folder;
    request.filterIndex = ExportFilterOfPath(initial);
    // The export asks itself what to do with a file that exists.
    request.overwritePrompt = false;
    filter = request.filterIndex;
    return platform::Ui().FileSaveWithFilter(request, path, filter) && !path.empty();
}

bool WaitUntilReplaceable(const wxString& path)
{
    while (wxFileName::FileExists(path) && !wxFileName::IsFileWritable(path))
    {
        if (platform::Ui().MessageBox(FormatLang(IDS_MSG_LOCKED_ANOTHER_PROGRAM_CLOSE, path),
                                      LangString(IDS_ERROR), MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return false;
    }
    return true;
}

void OfferToOpen(const wxString& path, IExportHost& host)
{
    if (platform::Ui().ShowMsgBox(6, 0, FormatLang(IDS_WOULD_YOU_LIKE_TO_OPEN, path),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!host.OpenDocument(path))
        platform::Ui().MessageBox(FormatLang(IDS_MSG_UNABLE_OPEN_CHECK_MICROSOFT, path),
                                  LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}
