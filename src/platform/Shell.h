#pragma once

#include <wx/string.h>

namespace platform
{

// The user's folder for application data that follows the user ($XDG_DATA_HOME, else
// ~/.local/share); empty when there is no home folder.
wxString UserDataRoot();
// The folder of the running executable, without a trailing separator.
wxString ExecutableDir();
// The executable's file name without folder and extension.
wxString ExecutableBaseName();
// Moves a file or folder to the desktop trash. On failure the reason is in error (the trash
// does not work on every file system, tmpfs among them).
bool MoveToTrash(const wxString& path, wxString& error);

} // namespace platform
