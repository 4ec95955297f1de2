#pragma once

#include <wx/bitmap.h>

class wxWindow;

// A check box as the desktop's theme draws it, on the window's background: the state images of
// trees whose items are ticked.
wxBitmap CheckBoxBitmap(wxWindow* window, bool checked);
