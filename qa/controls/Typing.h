#pragma once

#include <wx/string.h>

class wxTextCtrl;

// Types into an edit through the display, one key at a time, each waited for; the edit gets the
// focus first. Keys the edit refuses are waited for only briefly. For test programs that run
// alone (SERIAL), since the display's focus is shared.
void TypeKeys(wxTextCtrl* edit, const wxString& keys);
// One special key (WXK_BACK, WXK_HOME, ...).
void TypeKey(wxTextCtrl* edit, int key);
