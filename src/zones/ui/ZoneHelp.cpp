#include "zones/ui/ZoneHelp.h"

#include "core/AppCore.h"

#include <wx/filename.h>
#include <wx/utils.h>

void OpenZoneHelpTopic(int topic)
{
    wxString index;
    if (!AppCore().m_Language.GetHelpFilePath(index) || index.empty())
        return;
    const wxFileName page(wxFileName(index).GetPath(), wxString::Format("%d.html", topic));
    const wxString path = page.FileExists() ? page.GetFullPath() : index;
    wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxFileName(path)));
}
