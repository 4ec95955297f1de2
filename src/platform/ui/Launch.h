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

} // namespace platform
