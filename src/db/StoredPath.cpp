/*
 * Swaps a folder prefix for the stored marker and back as plain text: with folder "/data/exp/",
 * "/data/exp/a/v.avi" becomes "..\a\v.avi", and resolving puts the current folder in front again.
 * The folder test parses both paths instead, taking relative ones from the working directory.
 */
#include "db/StoredPath.h"

#include <wx/filefn.h>
#include <wx/filename.h>

namespace
{
constexpr const char kMarker[] = "..\\";
// Must equal the length of kMarker: two dots and one backslash.
constexpr size_t kMarkerLength = 3;
} // namespace

wxString MakeStoredPath(const wxString& path, const wxString& folder)
{
    if (path.empty() || folder.empty() || path.length() < folder.length())
        return path;
    if (path.Left(folder.length()).CmpNoCase(folder) != 0)
        return path;
    wxString rest = path.Mid(folder.length());
    rest.Replace(wxString(wxFILE_SEP_PATH), "\\");
    return wxString(kMarker) + rest;
}

wxString ResolveStoredPath(const wxString& stored, const wxString& folder)
{
    if (!stored.StartsWith(kMarker))
        return stored;
    wxString rest = stored.Mid(kMarkerLength);
    rest.Replace("\\", wxString(wxFILE_SEP_PATH));
    return folder + rest;
}

bool IsPathInFolder(const wxString& path, const wxString& folder)
{
    if (path.empty() || folder.empty())
        return false;
    wxFileName file(path);
    wxFileName dir = wxFileName::DirName(folder);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    // GetDirs leaves out the file's last component but keeps the folder's, so "/data/exp" is not
    // inside "/data/exp", while "/data/exp/" is.
    const wxArrayString inner = dir.GetDirs();
    const wxArrayString outer = file.GetDirs();
    if (outer.size() < inner.size() || file.GetVolume().CmpNoCase(dir.GetVolume()) != 0)
        return false;
    for (size_t i = 0; i < inner.size(); ++i)
        if (outer[i].CmpNoCase(inner[i]) != 0)
            return false;
    return true;
}
