#pragma once

#include "platform/UiServices.h"

#include <functional>

class wxWindow;

namespace platform
{

// The toolkit's UI services. Requests from other threads run on the user-interface thread
// while the caller waits, so a worker must never be joined by the UI thread while it asks.
// The boxes are the program's own, handed in by the layer that builds them; until then a box
// is written to standard error and answered as if dismissed.
class WxUiServices final : public UiServices
{
public:
    using MessageBoxFn =
        std::function<int(wxWindow* parent, const wxString& text, const wxString& caption, unsigned style)>;
    using MsgBoxFn = std::function<int(wxWindow* parent, int msgId, int kind, const wxString& text,
                                       const wxString& caption, unsigned style, int helpId)>;

    // parent: the window dialogs are centred on (may change with SetParent); titleRefresher: what
    // refreshing the main title does (set by the main frame).
    explicit WxUiServices(wxWindow* parent = nullptr);

    void SetParent(wxWindow* parent) { m_parent = parent; }
    void SetTitleRefresher(std::function<void()> refresher) { m_titleRefresher = std::move(refresher); }

    // The title of a file dialog asked without one, in the interface's language: the toolkit's
    // dialogs have none of their own.
    void SetFileDialogTitles(std::function<wxString(bool bSave)> titles) { m_fileTitles = std::move(titles); }

    // Where a file dialog asked without a folder starts when no file was chosen yet in this run
    // (the open experiment's folder; empty for none).
    void SetDefaultFolder(std::function<wxString()> folder) { m_defaultFolder = std::move(folder); }

    // Asked when the extension a save dialog adds names a file that exists: true replaces it,
    // false shows the dialog again. Unset: the dialog is shown again.
    void SetReplaceQuestion(std::function<bool(const wxString& path)> question)
    {
        m_replaceQuestion = std::move(question);
    }

    void SetMessageBoxes(MessageBoxFn messageBox, MsgBoxFn msgBox)
    {
        m_messageBox = std::move(messageBox);
        m_msgBox = std::move(msgBox);
    }

    int MessageBox(const wxString& text, const wxString& caption, unsigned style) override;
    int ShowMsgBox(int msgId, int kind, const wxString& text, const wxString& caption, unsigned style,
                   int helpId) override;
    bool FileOpen(const FileDialogRequest& request, std::vector<wxString>& paths) override;
    bool FileSave(const FileDialogRequest& request, wxString& path) override;
    bool FileSaveWithFilter(const FileDialogRequest& request, wxString& path, int& filterIndex) override;
    void RefreshMainTitle() override;

private:
    wxString FileDialogTitle(const FileDialogRequest& request, bool bSave) const;
    wxString StartFolder(const FileDialogRequest& request) const;
    void RememberFolder(const wxString& path);

    wxWindow* m_parent;
    std::function<wxString(bool bSave)> m_fileTitles;
    std::function<void()> m_titleRefresher;
    std::function<wxString()> m_defaultFolder;
    std::function<bool(const wxString& path)> m_replaceQuestion;
    wxString m_lastFolder;
    MessageBoxFn m_messageBox;
    MsgBoxFn m_msgBox;
};

// The folder a file dialog starts in: the request's own, none when its file name holds a folder,
// else the folder of the last file chosen, else the fallback, else the user's documents folder.
// Folders that no longer exist are passed over. Without it the toolkit starts in the working folder.
wxString FileDialogStartFolder(const FileDialogRequest& request, const wxString& lastFolder,
                               const wxString& fallback);

// The path a save dialog's answer is written to: the toolkit keeps the name as typed, so a name
// without an extension gets the chosen type's, and one with another listed type's extension has
// it replaced (a text export typed "results.xlsx" would be text under a workbook's name). Types
// without a plain extension ("*", "*.*") leave the name alone.
wxString WithFilterExtension(const wxString& path, const wxString& wildcard, int filterIndex);

// Runs fn on the user-interface thread and waits for it; runs it at once when called there.
void RunOnUiThread(const std::function<void()>& fn);

} // namespace platform
