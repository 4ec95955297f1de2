#include "Screenshot.h"

#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{

// Let the toolkit paint every child before the copy.
void LetItPaint()
{
    const auto start = std::chrono::steady_clock::now();
    testlib::PumpUntil([&]
                       { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300); });
}

void InitImageHandlers()
{
    static const bool done = []
    {
        wxInitAllImageHandlers();
        return true;
    }();
    static_cast<void>(done);
}

bool OfOneColour(const wxImage& image)
{
    const unsigned char* data = image.GetData();
    const size_t bytes = size_t(image.GetWidth()) * image.GetHeight() * 3;
    for (size_t i = 3; i < bytes; ++i)
        if (data[i] != data[i % 3])
            return false;
    return true;
}

// Reads the file back: what was written is what is checked.
wxImage CheckedShot(const wxString& file, const wxSize& size)
{
    wxImage image;
    EXPECT_TRUE(wxFileExists(file) && image.LoadFile(file, wxBITMAP_TYPE_PNG)) << file << " was not written";
    if (!image.IsOk())
        return image;
    EXPECT_EQ(size, image.GetSize()) << file;
    // Beside other tests, another window may cover this one whatever it does; alone on the
    // display, a picture of one colour is the window's own.
    if (OfOneColour(image))
    {
        if (wxGetEnv("MORVENA_DISPLAY_ALONE", nullptr))
            ADD_FAILURE() << file << " is blank";
        else
            std::fprintf(stderr, "%s is blank: covered by another test's window, or empty\n",
                         file.utf8_string().c_str());
    }
    return image;
}

} // namespace

wxString ShotDir()
{
    wxString dir;
    if (wxGetEnv("MORVENA_SHOT_DIR", &dir) && !dir.empty())
        return dir;
    static const auto temporary = std::make_unique<testlib::TempDir>();
    return wxString::FromUTF8(temporary->Path().string());
}

wxImage SaveScreenshot(wxWindow* window, const wxString& name)
{
    if (window == nullptr)
    {
        ADD_FAILURE() << "no window for " << name;
        return {};
    }
    EXPECT_TRUE(window->IsShownOnScreen()) << name;
    const wxSize size = window->GetClientSize();
    EXPECT_GT(size.x, 0) << name;
    EXPECT_GT(size.y, 0) << name;
    if (size.x <= 0 || size.y <= 0)
        return {};
    // The copy comes from the display, which the tests running beside share: a window of theirs
    // raised over this one at that moment is tried again, this one raised anew.
    wxImage copy;
    for (int attempt = 0; attempt < 10 && (!copy.IsOk() || OfOneColour(copy)); ++attempt)
    {
        // Raising presents the window, which takes the focus from whatever holds it inside (an
        // in-place edit ends on losing it): a window with the focus is on top already.
        const wxWindow* focus = wxWindow::FindFocus();
        if (focus == nullptr ||
            wxGetTopLevelParent(const_cast<wxWindow*>(focus)) != wxGetTopLevelParent(window))
            window->Raise();
        window->Update();
        LetItPaint();
        wxBitmap bitmap(size);
        {
            wxClientDC source(window);
            wxMemoryDC target(bitmap);
            target.Blit(0, 0, size.x, size.y, &source, 0, 0);
        }
        copy = bitmap.ConvertToImage();
    }
    InitImageHandlers();
    const wxString file = wxFileName(ShotDir(), name + ".png").GetFullPath();
    copy.SaveFile(file, wxBITMAP_TYPE_PNG);
    return CheckedShot(file, size);
}

wxImage SaveScreenScreenshot(const wxString& name)
{
    LetItPaint();
    // The toolkit's screen DC copies nothing on GTK 3: ImageMagick reads the display instead.
    const wxString file = wxFileName(ShotDir(), name + ".png").GetFullPath();
    const wxScopedCharBuffer path = file.utf8_str();
    const char* const argv[] = {"import", "-window", "root", path.data(), nullptr};
    EXPECT_EQ(0, wxExecute(const_cast<char**>(argv), wxEXEC_SYNC | wxEXEC_NOEVENTS))
        << "ImageMagick's import (scripts/install-deps installs it) did not read the display";
    InitImageHandlers();
    return CheckedShot(file, wxDisplay(0u).GetGeometry().GetSize());
}
