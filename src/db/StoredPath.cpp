#include "db/StoredPath.h"

#include <wx/filefn.h>

namespace
{
constexpr const char kMarker[] = "..\\";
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
