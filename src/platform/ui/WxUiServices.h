#pragma once

#include "platform/UiServices.h"

#include <functional>

class wxWindow;

namespace platform
{

// The toolkit's UI services. Requests from other threads run on the user-interface thread
// while the caller waits, so a worker must never be joined by the UI thread while it asks.
class WxUiServices final : public UiServices
{
public:
    // parent: the window dialogs are centred on (may change with SetParent); titleRefresher: what
    // refreshing the main title does (set by the main frame).
    explicit WxUiServices(wxWindow* parent = nullptr);

    void SetParent(wxWindow* parent) { m_parent = parent; }
    void SetTitleRefresher(std::function<void()> refresher) { m_titleRefresher = std::move(refresher); }

    int MessageBox(const wxString& text, const wxString& caption, unsigned style) override;
    bool FileOpen(const FileDialogRequest& request, std::vector<wxString>& paths) override;
    bool FileSave(const FileDialogRequest& request, wxString& path) override;
    void RefreshMainTitle() override;

private:
    wxWindow* m_parent;
    std::function<void()> m_titleRefresher;
};

// Runs fn on the user-interface thread and waits for it; runs it at once when called there.
void RunOnUiThread(const std::function<void()>& fn);

} // namespace platform
