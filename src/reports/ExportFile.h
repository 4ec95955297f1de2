#pragma once

// The steps every list or table export shares: the save dialog with the four export types, the
// wait while a file cannot be replaced, and the offer to open what was written. Questions go
// through the UI services; opening a file through the host, which the window layer provides.

#include "platform/WorkbookReader.h"

#include <wx/string.h>

#include <functional>

// The filters of text 278, counted from 0.
inline constexpr int kExportFilterWorkbook = 0;
inline constexpr int kExportFilterOldWorkbook = 1;
inline constexpr int kExportFilterTab = 2;
inline constexpr int kExportFilterSemicolon = 3;

// What the exports need of the window layer.
class IExportHost
{
public:
    virtual ~IExportHost() = default;
    // The results export's question (text 864 with Help, Cancel, Replace and Update): IDYES to
    // update, IDNO to replace, IDCANCEL.
    virtual int AskUpdateOrReplace(const wxString& text) = 0;
    // Opens the file with the program the desktop gives its type; false when none would.
    virtual bool OpenDocument(const wxString& path) = 0;
    // Reads a workbook that an export is to update; the window layer reads it under the progress
    // window, whose Cancel ends the read as WorkbookFailure::Cancelled.
    virtual bool ReadWorkbook(const std::string& path, platform::Workbook& book, std::string* reason,
                              const platform::WorkbookReadOptions& options,
                              platform::WorkbookFailure* failure)
    {
        return platform::ReadWorkbook(path, book, reason, options, failure);
    }
};

// The filter a name's extension preselects: ".xls" the older workbook, ".txt" tab, ".csv" ";",
// anything else the workbook.
int ExportFilterOfPath(const wxString& path);
inline bool IsWorkbookFilter(int filter)
{
    return filter == kExportFilterWorkbook || filter == kExportFilterOldWorkbook;
}
inline wxUniChar SeparatorOfFilter(int filter)
{
    return filter == kExportFilterSemicolon ? wxUniChar(';') : wxUniChar('\t');
}

namespace platform
{
struct FileDialogRequest;
class WorkbookWriter;
} // namespace platform

// The dialog's filters from a language text ("a|*.a|b|*.b||"), and its first name: initial when
// given, else the folder.
void PrepareSaveDialog(platform::FileDialogRequest& request, int filtersText, const wxString& initial,
                       const wxString& folder);

// Text 505 when the export could not be written.
void TellExportNotWritten();
// Saves the book; text 505 when it cannot. A book without sheets gets an empty one.
bool SaveExportWorkbook(platform::WorkbookWriter& book, const wxString& path);

// The save dialog (text 278, "xlsx" by default): initial the name it starts from (empty: folder).
// False when the user cancelled; filter receives the type chosen.
bool ChooseExportFile(const wxString& initial, const wxString& folder, wxString& path, int& filter);

// While the file exists and may not be replaced, text 279 with Retry and Cancel. False on Cancel.
// The file is not deleted: the new one replaces it whole once written.
bool WaitUntilReplaceable(const wxString& path);

// A list's export from its command: the file choice in folder, the wait while the file cannot be
// replaced, then text (given the separator) or the workbook written, and the offer to open the
// workbook. writeBook may refuse (false: nothing written). True when a file was written.
bool RunListExport(const wxString& folder, const std::function<wxString(wxUniChar separator)>& text,
                   const std::function<bool(platform::WorkbookWriter& book)>& writeBook, IExportHost& host);

// Text 459 (the answer may be remembered, message 6); Yes opens the file, and text 460 says so when
// no program would.
void OfferToOpen(const wxString& path, IExportHost& host);
