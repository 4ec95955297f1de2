#pragma once

#include <wx/string.h>

class wxWindow;

// Saves what a shown window draws as <name>.png in the folder named by MORVENA_SHOT_DIR; does
// nothing without it. For looking at the windows, not for checking them.
void SaveScreenshot(wxWindow* window, const wxString& name);
// Saves the whole screen as <name>.png in the same folder: for pop-ups, which are windows of
// their own. Nothing without MORVENA_SHOT_DIR.
void SaveScreenScreenshot(const wxString& name);
