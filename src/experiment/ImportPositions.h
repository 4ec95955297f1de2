#pragma once

// Positions of the current test read from a workbook: the first sheet, one row per sample,
// column A the frame number, B and C the position in image pixels. User-interface thread.

#include "platform/WorkbookReader.h"

#include <wx/string.h>

#include <functional>

class CExperiment;

// The current test's track becomes the rows of the sheet, its analysis starts at the first row
// and ends at the last, and the test is stored. Nothing changes unless every row from the sheet's
// first to its last holds three numbers (a non-negative frame): an unreadable file, an empty
// sheet or a bad row is told with the file's name; a read-only experiment is refused; a failed
// write puts the old track back. frameToMs gives a frame's time; read reads the file, and a read
// the user cancels imports nothing, silently. True when the track was stored.
bool ImportTrackPositions(CExperiment& experiment, const wxString& path,
                          const std::function<int(int)>& frameToMs,
                          const platform::WorkbookReadFn& read = platform::ReadWorkbook);
