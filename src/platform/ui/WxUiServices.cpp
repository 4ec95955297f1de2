/*
 * Shows message boxes and file dialogs for callers on any thread: each request passes a lambda to
 * RunOnUiThread, which writes its result into the waiting caller's variables. Open and save
 * dialogs share one remembered folder, updated from each chosen path and used as a start for later
 * requests that name none. A save loops through dialog, extension correction and replace question
 * until a path is accepted or the user cancels.
 */
#include "platform/ui/WxUiServices.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/thread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace platform
{

void RunOnUiThread(const std::function<void()>& fn)
{
    // Waiting here on the main thread would deadlock, since that thread's event loop has to run
    // the queued call. Without an application object there is no queue, so fn runs on the calling
    // thread.
    if (wxIsMainThread() || !wxTheApp)
    {
        fn();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    wxTheApp->CallAfter(
        [&]
        {
            fn();
            // Notifying under the lock keeps the waiter from returning, and so destroying the
            // mutex and condition variable on its stack, before notify_one is done with them.
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_one();
        });
    std::unique_lock lock(mutex);
    // The flag covers a call that finished before the wait began, as well as spurious wake-ups.
    done.wait(lock, [&] { return finished; });
}

WxUiServices::WxUiServices(wxWindow* parent) : m_parent(parent) {}

int WxUiServices::MessageBox(const wxString& text, const wxString& caption, unsigned style)
{
    if (!m_messageBox)
    {
        std::fprintf(stderr, "[%s] %s\n", caption.utf8_string().c_str(), text.utf8_string().c_str());
        return DismissAnswer(style);
    }
    int answer = DismissAnswer(style);
    RunOnUiThread([&] { answer = m_messageBox(m_parent, text, caption, style); });
    return answer;
}

int WxUiServices::ShowMsgBox(int msgId, int kind, const wxString& text, const wxString& caption,
                             unsigned style, int helpId)
{
    // Falls back to the plain box, which drops msgId, kind and helpId, and from there to standard
    // error if that box is unset too.
    if (!m_msgBox)
        return MessageBox(text, caption, style);
    int answer = DismissAnswer(style);
    RunOnUiThread([&] { answer = m_msgBox(m_parent, msgId, kind, text, caption, style, helpId); });
    return answer;
}

wxString WxUiServices::FileDialogTitle(const FileDialogRequest& request, bool bSave) const
{
    if (!request.title.empty() || !m_fileTitles)
        return request.title;
    return m_fileTitles(bSave);
}

wxString FileDialogStartFolder(const FileDialogRequest& request, const wxString& lastFolder,
                               const wxString& fallback)
{
    // The request's folder is returned without testing that it exists; only the two candidates
    // below are tested. An empty result here leaves the folder to the one within defaultFile.
    if (!request.defaultDir.empty() || !wxFileName(request.defaultFile).GetPath().empty())
        return request.defaultDir;
    for (const wxString& folder : {lastFolder, fallback})
        if (!folder.empty() && wxFileName::DirExists(folder))
            return folder;
    return wxStandardPaths::Get().GetDocumentsDir();
}

namespace
{
// The plain extensions ("*.xlsx" gives "xlsx") of each type of a wildcard, in order.
std::vector<std::vector<wxString>> ExtensionsOfTypes(const wxString& wildcard)
{
    std::vector<std::vector<wxString>> types;
    // Descriptions and patterns alternate, so patterns sit at the odd indices. The '\0' turns off
    // escaping, which would otherwise treat a backslash specially.
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    for (size_t i = 1; i < parts.size(); i += 2)
    {
        std::vector<wxString> extensions;
        for (wxString pattern : wxSplit(parts[i], ';', '\0'))
        {
            wxString extension;
            if (pattern.Trim(false).Trim(true).StartsWith("*.", &extension) && !extension.empty() &&
                extension.find_first_of("*?") == wxString::npos)
                extensions.push_back(extension);
        }
        // A type without a plain extension still adds an empty list, so that positions match the
        // dialog's filter index: "Text|*.txt|All|*.*" gives {txt} and {}.
        types.push_back(extensions);
    }
    return types;
}

bool HasExtension(const std::vector<wxString>& extensions, const wxString& extension)
{
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const wxString& e) { return e.CmpNoCase(extension) == 0; });
}
} // namespace

wxString WithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex)
{
    const std::vector<std::vector<wxString>> types = ExtensionsOfTypes(wildcard);
    if (filterIndex < 0 || filterIndex >= static_cast<int>(types.size()) || types[filterIndex].empty())
        return path;
    const std::vector<wxString>& chosen = types[filterIndex];
    wxFileName name(path);
    const wxString extension = name.GetExt();
    // The extension is joined to the path as text, so the rest of what was typed stays as it is.
    if (extension.empty() || name.GetName().empty())
        return path + "." + chosen.front();
    if (HasExtension(chosen, extension))
        return path;
    // Only an extension known to the wildcard is replaced. With xlsx and txt listed and txt
    // chosen, "results.xlsx" becomes "results.txt", but "run1.5" becomes "run1.5.txt", because "5"
    // is taken as part of the name.
    if (std::any_of(types.begin(), types.end(),
                    [&](const auto& type) { return HasExtension(type, extension); }))
    {
        name.SetExt(chosen.front());
        return name.GetFullPath();
    }
    return path + "." + chosen.front();
}

wxString WxUiServices::StartFolder(const FileDialogRequest& request) const
{
    return FileDialogStartFolder(request, m_lastFolder, m_defaultFolder ? m_defaultFolder() : wxString());
}

void WxUiServices::RememberFolder(const wxString& path)
{
    // A bare file name has no folder and leaves the remembered one alone.
    const wxString folder = wxFileName(path).GetPath();
    if (!folder.empty())
        m_lastFolder = folder;
}

bool WxUiServices::FileOpen(const FileDialogRequest& request, std::vector<wxString>& paths)
{
    bool ok = false;
    RunOnUiThread(
        [&]
        {
            long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
            if (request.multiple)
                style |= wxFD_MULTIPLE;
            wxFileDialog dialog(m_parent, FileDialogTitle(request, false), StartFolder(request),
                                request.defaultFile, request.wildcard, style);
            dialog.SetFilterIndex(request.filterIndex);
            if (dialog.ShowModal() != wxID_OK)
                return;
            wxArrayString chosen;
            if (request.multiple)
                dialog.GetPaths(chosen);
            else
                chosen.Add(dialog.GetPath());
            // A cancelled dialog returns before this, so the caller's paths keep their old
            // contents.
            paths.assign(chosen.begin(), chosen.end());
            ok = !paths.empty();
            if (ok)
                RememberFolder(paths.front());
        });
    return ok;
}

bool WxUiServices::FileSave(const FileDialogRequest& request, wxString& path)
{
    // The chosen filter ends in this local copy; callers that need it use FileSaveWithFilter.
    int filterIndex = request.filterIndex;
    return FileSaveWithFilter(request, path, filterIndex);
}

bool WxUiServices::FileSaveWithFilter(const FileDialogRequest& request, wxString& path, int& filterIndex)
{
    bool ok = false;
    RunOnUiThread(
        [&]
        {
            long style = wxFD_SAVE;
            if (request.overwritePrompt)
                style |= wxFD_OVERWRITE_PROMPT;
            // A copy, because a refused name is written back into it for the next round while the
            // request stays const.
            FileDialogRequest shown = request;
            for (;;)
            {
                wxFileDialog dialog(m_parent, FileDialogTitle(shown, true), StartFolder(shown),
                                    shown.defaultFile, shown.wildcard, style);
                dialog.SetFilterIndex(shown.filterIndex);
                if (dialog.ShowModal() != wxID_OK)
                    return;
                const wxString typed = dialog.GetPath();
                filterIndex = dialog.GetFilterIndex();
                // path and filterIndex are written on each round, so after a false return they may
                // hold a name that was not accepted; the return value decides.
                path = WithFilterExtension(typed, shown.wildcard, filterIndex);
                RememberFolder(path);
                // The toolkit asked about the name as typed, not about the one written.
                if (path == typed || !request.overwritePrompt || !wxFileName::FileExists(path) ||
                    (m_replaceQuestion && m_replaceQuestion(path)))
                    break;
                // The dialog opens again on the corrected name. If "data" became "data.txt" and
                // was refused, "data.txt" is now offered; accepting it makes path equal typed, and
                // the toolkit's own overwrite prompt has then covered it.
                const wxFileName again(path);
                shown.defaultDir = again.GetPath();
                shown.defaultFile = again.GetFullName();
                shown.filterIndex = filterIndex;
            }
            ok = true;
        });
    return ok;
}

void WxUiServices::RefreshMainTitle()
{
    RunOnUiThread(
        [&]
        {
            // Tested inside the lambda, so the refresher is read on the same thread that calls it.
            if (m_titleRefresher)
                m_titleRefresher();
        });
}

} // namespace platform
