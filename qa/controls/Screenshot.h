#pragma once

#include <wx/image.h>
#include <wx/string.h>

class wxWindow;

// The folder the pictures go to: the one MORVENA_SHOT_DIR names, or a temporary one of the test
// program's own, removed at its end.
wxString ShotDir();
// Saves what a shown window draws as <name>.png in ShotDir() and checks the picture: written, of
// the window's client size, and not of one colour when the test has the display to itself
// (MORVENA_DISPLAY_ALONE; beside other tests it only says so). Returns it, for the caller's checks.
wxImage SaveScreenshot(wxWindow* window, const wxString& name);
// Saves the whole screen as <name>.png in the same folder, with the same checks at the screen's
// size: for pop-ups, which are windows of their own.
wxImage SaveScreenScreenshot(const wxString& name);
