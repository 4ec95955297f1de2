#pragma once

// The export of the current test's video with its overlays: the export dialog, the file, and the
// work under the progress window on an engine of its own, so that what the program shows is not
// touched. User-interface thread.

#include "video/VideoExport.h"

#include <wx/string.h>

class CTestViewContext;
class wxWindow;

// What the command keeps from one export to the next.
struct tExportVideoState
{
    wxString m_strPath;
    int m_nFourcc = kExportFourccH264;
    tExportVideoSettings m_options;
};

// The proposed file: the title without the characters a file name cannot hold, with ".mp4".
wxString ExportVideoFileName(const wxString& title);

// Nothing without a current test. Tells the user of a failure with its reason; a cancelled or
// successful export ends silently.
void ExportTestVideo(wxWindow* parent, CTestViewContext& experiment, tExportVideoState& state);
// The same with the state the program keeps for its one export command.
void ExportTestVideo(wxWindow* parent, CTestViewContext& experiment);
