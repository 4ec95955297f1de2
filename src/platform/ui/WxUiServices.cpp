#include "platform/ui/WxUiServices.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/thread.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace platform
{

void RunOnUiThread(const std::function<void()>& fn)
{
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
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_one();
        });
    std::unique_lock lock(mutex);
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

bool WxUiServices::FileOpen(const FileDialogRequest& request, std::vector<wxString>& paths)
{
    bool ok = false;
    RunOnUiThread(
        [&]
        {
            long style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
            if (request.multiple)
                style |= wxFD_MULTIPLE;
            wxFileDialog dialog(m_parent, FileDialogTitle(request, false), request.defaultDir,
                                request.defaultFile, request.wildcard, style);
            dialog.SetFilterIndex(request.filterIndex);
            if (dialog.ShowModal() != wxID_OK)
                return;
            wxArrayString chosen;
            if (request.multiple)
                dialog.GetPaths(chosen);
            else
                chosen.Add(dialog.GetPath());
            paths.assign(chosen.begin(), chosen.end());
            ok = !paths.empty();
        });
    return ok;
}

bool WxUiServices::FileSave(const FileDialogRequest& request, wxString& path)
{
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
            wxFileDialog dialog(m_parent, FileDialogTitle(request, true), request.defaultDir,
                                request.defaultFile, request.wildcard, style);
            dialog.SetFilterIndex(request.filterIndex);
            if (dialog.ShowModal() != wxID_OK)
                return;
            path = dialog.GetPath();
            filterIndex = dialog.GetFilterIndex();
            ok = true;
        });
    return ok;
}

void WxUiServices::RefreshMainTitle()
{
    RunOnUiThread(
        [&]
        {
            if (m_titleRefresher)
                m_titleRefresher();
        });
}

} // namespace platform
