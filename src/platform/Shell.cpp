/*
 * Tells where the user's data and the running executable live, from the environment and wxWidgets,
 * and moves files to the trash through GIO.
 */
#include "platform/Shell.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <gio/gio.h>

#include <cstdlib>

namespace platform
{

wxString UserDataRoot()
{
    // A variable that is set but empty counts as unset, and the home folder decides.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return wxString::FromUTF8(xdg);
    wxString home = wxGetHomeDir();
    if (home.empty())
        return wxString();
    return home + "/.local/share";
}

wxString ExecutableDir()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

wxString ExecutableBaseName()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName();
}

bool MoveToTrash(const wxString& path, wxString& error)
{
    GFile* file = g_file_new_for_path(path.utf8_string().c_str());
    GError* gerror = nullptr;
    const bool ok = g_file_trash(file, nullptr, &gerror);
    if (!ok)
    {
        error = gerror ? wxString::FromUTF8(gerror->message) : wxString("unknown error");
        if (gerror)
            g_error_free(gerror);
    }
    // The GFile is owned here, so its reference is released after success and failure alike.
    g_object_unref(file);
    return ok;
}

} // namespace platform
