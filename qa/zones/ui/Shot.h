#pragma once

#include "controls/Screenshot.h"
#include "testlib/GuiPump.h"

#include <wx/window.h>

#include <chrono>

// A screenshot once the display has taken the window's last size and paint.
inline void Shot(wxWindow* window, const wxString& name)
{
    window->Refresh();
    window->Update();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    testlib::PumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, std::chrono::seconds(1));
    SaveScreenshot(window, name);
}
