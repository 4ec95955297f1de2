#pragma once

#include <wx/string.h>

class wxTopLevelWindow;

// Keeps a window's placement under "Dialog/<name>/Position" in the settings.
void SaveWindowPlacement(wxTopLevelWindow* window, const wxString& name);
// Applies the kept placement: never smaller than the window was created, and only when both
// corners lie on a connected display. A missing or damaged value leaves the window as created.
// True when the kept placement was applied.
bool RestoreWindowPlacement(wxTopLevelWindow* window, const wxString& name);
