#pragma once

// The frame number and time of every frame of a source's open file, written as text or as a
// workbook for the user's own analyses.

#include "video/VideoSource.h"

#include <wx/string.h>

#include <utility>
#include <vector>

// The frame-time table, else a scan of the file (frames past the last time stamp are left out).
// The source stays as it was.
std::vector<std::pair<int, int>> GetFrameTimeRows(CVideoSource& source);
// One "%d%c%d\n" line a frame; false (told with text 505) when the file cannot be written.
bool ExportFrameTimesText(CVideoSource& source, const wxString& path, wxChar separator);
// Frame and time as numbers in columns 0 and 1 of a sheet; false when it cannot be saved.
bool ExportFrameTimesXls(CVideoSource& source, const wxString& path);
