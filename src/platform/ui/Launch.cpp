/*
 * Checks the target first, then hands it to the desktop through the toolkit and returns the
 * toolkit's answer. A UserLanguageForChildren object is alive across each launch, so it must be
 * declared before the call.
 */
#include "platform/ui/Launch.h"

#include "platform/Languages.h"

#include <wx/filename.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

namespace platform
{

bool OpenWithDefaultProgram(const wxString& path)
{
    if (!wxFileName::Exists(path))
        return false;
    const UserLanguageForChildren userLanguage;
    return wxLaunchDefaultApplication(path);
}

bool OpenUrl(const wxString& url)
{
    const wxString lower = url.Lower();
    if (!lower.StartsWith("http://") && !lower.StartsWith("https://") && !lower.StartsWith("mailto:"))
        return false;
    const UserLanguageForChildren userLanguage;
    return wxLaunchDefaultBrowser(url);
}

bool OpenLocalPage(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return false;
    const UserLanguageForChildren userLanguage;
    return wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxFileName(path)));
}

} // namespace platform
