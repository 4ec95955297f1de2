#include "Screenshot.h"

#include "testlib/GuiPump.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>

void SaveScreenshot(wxWindow* window, const wxString& name)
{
    wxString dir;
    if (!wxGetEnv("MORVENA_SHOT_DIR", &dir) || dir.empty() || window == nullptr)
        return;
    window->Raise();
    window->Update();
    // Let the toolkit paint every child before the copy.
    const auto start = std::chrono::steady_clock::now();
    testlib::PumpUntil([&]
                       { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxClientDC source(window);
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    wxInitAllImageHandlers();
    bitmap.ConvertToImage().SaveFile(wxFileName(dir, name + ".png").GetFullPath(), wxBITMAP_TYPE_PNG);
}

void SaveScreenScreenshot(const wxString& name)
{
    wxString dir;
    if (!wxGetEnv("MORVENA_SHOT_DIR", &dir) || dir.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    testlib::PumpUntil([&]
                       { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
    // The toolkit's screen DC copies nothing on GTK 3: ImageMagick reads the display instead.
    const wxString file = wxFileName(dir, name + ".png").GetFullPath();
    const wxScopedCharBuffer path = file.utf8_str();
    const char* const argv[] = {"import", "-window", "root", path.data(), nullptr};
    wxExecute(const_cast<char**>(argv), wxEXEC_SYNC | wxEXEC_NOEVENTS);
}
