#include "platform/ui/WxUiServices.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <condition_variable>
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
    int answer = DismissAnswer(style);
    RunOnUiThread(
        [&]
        {
            long wxStyle = 0;
            switch (style & MB_TYPEMASK)
            {
            case MB_OKCANCEL:
                wxStyle = wxOK | wxCANCEL;
                break;
            case MB_YESNOCANCEL:
                wxStyle = wxYES_NO | wxCANCEL;
                break;
            case MB_YESNO:
                wxStyle = wxYES_NO;
                break;
            case MB_RETRYCANCEL:
                wxStyle = wxOK | wxCANCEL;
                break;
            default:
                wxStyle = wxOK;
                break;
            }
            switch (style & MB_ICONMASK)
            {
            case MB_ICONERROR:
                wxStyle |= wxICON_ERROR;
                break;
            case MB_ICONQUESTION:
                wxStyle |= wxICON_QUESTION;
                break;
            case MB_ICONWARNING:
                wxStyle |= wxICON_WARNING;
                break;
            case MB_ICONINFORMATION:
                wxStyle |= wxICON_INFORMATION;
                break;
            default:
                break;
            }
            if ((style & MB_DEFMASK) == MB_DEFBUTTON2 && (wxStyle & wxYES_NO))
                wxStyle |= wxNO_DEFAULT;
            wxMessageDialog dialog(m_parent, text, caption, wxStyle);
            if ((style & MB_TYPEMASK) == MB_RETRYCANCEL)
                dialog.SetOKCancelLabels(_("&Retry"), _("Cancel"));
            switch (dialog.ShowModal())
            {
            case wxID_OK:
                answer = (style & MB_TYPEMASK) == MB_RETRYCANCEL ? IDRETRY : IDOK;
                break;
            case wxID_YES:
                answer = IDYES;
                break;
            case wxID_NO:
                answer = IDNO;
                break;
            default:
                answer = DismissAnswer(style);
                break;
            }
        });
    return answer;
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
            wxFileDialog dialog(m_parent, request.title, request.defaultDir, request.defaultFile,
                                request.wildcard, style);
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
    bool ok = false;
    RunOnUiThread(
        [&]
        {
            long style = wxFD_SAVE;
            if (request.overwritePrompt)
                style |= wxFD_OVERWRITE_PROMPT;
            wxFileDialog dialog(m_parent, request.title, request.defaultDir, request.defaultFile,
                                request.wildcard, style);
            dialog.SetFilterIndex(request.filterIndex);
            if (dialog.ShowModal() != wxID_OK)
                return;
            path = dialog.GetPath();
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
