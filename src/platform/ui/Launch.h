#pragma once

#include <wx/string.h>

namespace platform
{

// Opens a file or folder with the desktop's default program; the path is passed as one
// argument, never through a shell.
bool OpenWithDefaultProgram(const wxString& path);
// Opens an http, https or mailto address in the desktop's browser or mail program; any other
// scheme is refused.
bool OpenUrl(const wxString& url);
// Opens a page of the program's own (a help page) in the desktop's browser; false when the file is
// missing or no browser could be started.
bool OpenLocalPage(const wxString& path);

} // namespace platform
