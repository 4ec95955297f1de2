#pragma once

#include "platform/WorkbookReader.h"

#include <wx/string.h>

class wxWindow;

// A workbook read on a worker under the progress window, the bar following the file read, with
// Cancel: a large sheet takes seconds, and the window stays alive meanwhile. User-interface thread.
platform::WorkbookReadFn ReadWorkbookUnderProgress(wxWindow* parent, const wxString& caption);
