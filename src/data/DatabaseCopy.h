#pragma once

#include <wx/string.h>

// Copies an SQLite file without ever leaving the target half-written: the copy goes to a
// temporary file beside the target, is synced and then renamed over it. A failure leaves the
// target as it was and removes the temporary file; error receives the reason.
bool CopyDatabaseFile(const wxString& from, const wxString& to, wxString& error);
