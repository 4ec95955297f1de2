/*
 * Wraps platform::ReadWorkbook in a CUPDialog run. The worker thread fills the caller's book and
 * leaves its outcome in locals, which the calling thread looks at only after DoModal has returned
 * and the worker has ended; that order lets both share them without a lock.
 */
#include "controls/WorkbookProgress.h"

#include "controls/UPDialog.h"
#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/filename.h>

platform::WorkbookReadFn ReadWorkbookUnderProgress(wxWindow* parent, const wxString& caption)
{
    return [parent, caption](const std::string& path, platform::Workbook& book, std::string* reason,
                             const platform::WorkbookReadOptions& options, platform::WorkbookFailure* failure)
    {
        platform::WorkbookFailure ended = platform::WorkbookFailure::None;
        std::string why;
        bool read = false;
        CUPDialog progress(
            parent,
            [&](tUPWorkerData* data)
            {
                data->SetText(
                    FormatLang(IDS_IMPORT_READING, wxFileName(wxString::FromUTF8(path)).GetFullName()));
                platform::WorkbookReadOptions chained = options;
                chained.progress = [&, data](double done)
                {
                    data->SetProgress(static_cast<int>(done * 100));
                    // The caller's callback is asked first, even after a cancel, and either of the
                    // two can stop the read.
                    const bool goOn = !options.progress || options.progress(done);
                    return goOn && !data->IsCancelled();
                };
                // The worker reports success even for a failed read, since the real outcome
                // travels through read, why and ended.
                read = platform::ReadWorkbook(path, book, &why, chained, &ended);
                return true;
            },
            nullptr, caption, true, false);
        // A cancel that came after the last report still cancels: the user asked not to go on.
        if (progress.DoModal() == UPD_CANCELLED && read)
        {
            book = {};
            read = false;
            ended = platform::WorkbookFailure::Cancelled;
        }
        if (reason)
            *reason = why;
        if (failure)
            *failure = ended;
        return read;
    };
}
