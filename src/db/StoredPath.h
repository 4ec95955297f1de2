#pragma once

// Paths stored in an experiment file: a file inside the experiment's folder is kept as the
// "..\" marker followed by the rest of its path with backslashes, so that the experiment and its
// files move together between machines and systems. The marker stands for the folder itself,
// not for its parent.

#include <wx/string.h>

// folder ends with a separator; an empty folder (no experiment) leaves the path as it is. The
// folder is compared without regard to case.
wxString MakeStoredPath(const wxString& path, const wxString& folder);
// The marker is replaced by the folder and the backslashes of the rest become this system's
// separator; any other text is returned unchanged.
wxString ResolveStoredPath(const wxString& stored, const wxString& folder);

// The path lies in the folder or below it, compared component by component without regard to
// case: "/data/exp2/v.avi" is not inside "/data/exp". "." and ".." are resolved first.
bool IsPathInFolder(const wxString& path, const wxString& folder);
