/*
 * Keeps the one set of user-interface services in force: Ui gives the installed object or the
 * headless fallback, and SetUiServices exchanges it under the same mutex.
 */
#include "platform/UiServices.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform
{

namespace
{
class HeadlessUiServices final : public UiServices
{
public:
    int MessageBox(const wxString& text, const wxString& caption, unsigned style) override
    {
        std::fprintf(stderr, "[%s] %s\n", caption.utf8_string().c_str(), text.utf8_string().c_str());
        return DismissAnswer(style);
    }
    bool FileOpen(const FileDialogRequest&, std::vector<wxString>&) override { return false; }
    bool FileSave(const FileDialogRequest&, wxString&) override { return false; }
    void RefreshMainTitle() override {}
};

std::mutex g_mutex;
HeadlessUiServices g_headless;
std::unique_ptr<UiServices> g_installed;
} // namespace

int DismissAnswer(unsigned style)
{
    // The mask drops the icon and default-button bits: MB_YESNO with MB_ICONQUESTION is 0x24, and
    // 0x24 & 0xF is 4, which answers IDNO.
    switch (style & MB_TYPEMASK)
    {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

UiServices& Ui()
{
    // The lock covers the choice only; the object must stay alive while a caller uses the
    // reference.
    std::lock_guard lock(g_mutex);
    if (g_installed)
        return *g_installed;
    return g_headless;
}

std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services)
{
    std::lock_guard lock(g_mutex);
    std::swap(g_installed, services);
    return services;
}

} // namespace platform
