#pragma once

#include <wx/string.h>

// Shows a help page in the browser, or tells the user why it cannot: no page (empty path, or a
// file that is not there) or no browser. User-interface thread.
void ShowHelpPage(const wxString& path);
