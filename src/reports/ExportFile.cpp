/*
 * Takes a list export from the choice of a file to the offer to open the result. RunListExport
 * drives the sequence: ask for a name and type, settle the final path, wait until that path can be
 * replaced, then write separated text or a workbook. The content comes from two callbacks, of
 * which at most one runs, according to the chosen filter. A cancelled dialog or wait ends the
 * sequence before anything is written.
 */
#include "reports/ExportFile.h"

#include "core/AppCore.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"

#include "LangIds.h"

#include <wx/filename.h>

int ExportFilterOfPath(const wxString& path)
{
    // Four characters are compared, so "a.xlsx" yields "xlsx", matches no case and falls through
    // to the workbook filter, as an empty path does.
    const wxString end = path.Right(4).Lower();
    if (end == ".xls")
        return kExportFilterOldWorkbook;
    if (end == ".txt")
        return kExportFilterTab;
    if (end == ".csv")
        return kExportFilterSemicolon;
    return kExportFilterWorkbook;
}

void PrepareSaveDialog(platform::FileDialogRequest& request, int filtersText, const wxString& initial,
                       const wxString& folder)
{
    request.wildcard = LangString(filtersText);
    // The language text ends in "||", but the wildcard takes plain pairs without a terminator:
    // "a|*.a||" becomes "a|*.a".
    request.wildcard.Replace("||", wxString());
    if (!initial.empty())
    {
        const wxFileName name(initial);
        request.defaultDir = name.GetPath();
        request.defaultFile = name.GetFullName();
    }
    else
        request.defaultDir = folder;
}

void TellExportNotWritten()
{
    platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
}

bool SaveExportWorkbook(platform::WorkbookWriter& book, const wxString& path)
{
    wxString error;
    if (book.Save(path, error, LangString(IDS_SHEET1)))
        return true;
    TellExportNotWritten();
    return false;
}

bool ChooseExportFile(const wxString& initial, const wxString& folder, wxString& path, int& filter)
{
    platform::FileDialogRequest request;
    PrepareSaveDialog(request, IDS_FILTER_EXPORT_FILES, initial, folder);
    request.filterIndex = ExportFilterOfPath(initial);
    // The export asks itself what to do with a file that exists.
    request.overwritePrompt = false;
    filter = request.filterIndex;
    // An accepted dialog that gives an empty path counts as cancelled.
    return platform::Ui().FileSaveWithFilter(request, path, filter) && !path.empty();
}

bool WaitUntilReplaceable(const wxString& path)
{
    // Both conditions are tested afresh after each Retry, so a file that is missing, or has gone
    // meanwhile, ends the wait.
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

bool RunListExport(const wxString& folder, const std::function<wxString(wxUniChar separator)>& text,
                   const std::function<bool(platform::WorkbookWriter& book)>& writeBook, IExportHost& host)
{
    wxString path;
    int filter = kExportFilterWorkbook;
    if (!ChooseExportFile(wxString(), folder, path, filter))
        return false;
    // The workbook path is settled before the wait, so the lock test looks at the same name that
    // is saved later.
    const bool workbook = IsWorkbookFilter(filter);
    if (workbook)
        path = platform::WorkbookPathForWriting(path);
    if (!WaitUntilReplaceable(path))
        return false;
    if (!workbook)
    {
        wxString error;
        // The text is built only after the wait has succeeded. A text export ends here, without
        // the offer to open it.
        if (platform::WriteTextExport(path, text(SeparatorOfFilter(filter)), error))
            return true;
        TellExportNotWritten();
        return false;
    }
    platform::WorkbookWriter book;
    if (!writeBook(book))
        return false;
    // A failed save is told, not silent: the user would otherwise look for a file that is not there.
    if (!SaveExportWorkbook(book, path))
        return false;
    OfferToOpen(path, host);
    return true;
}
