/*
 * Checks that a help page exists, opens it and reports either failure in a message box.
 */
#include "controls/HelpPage.h"

#include "controls/MsgBox.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "platform/ui/Launch.h"

#include "LangIds.h"

#include <wx/filename.h>

void ShowHelpPage(const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_HELP_NOT_FOUND), LangString(IDS_HELP),
                                  MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The page exists by now, so a failure here is reported with its path for the user to open.
    if (!platform::OpenLocalPage(path))
        platform::Ui().MessageBox(FormatLang(IDS_MSG_HELP_NO_BROWSER, path), LangString(IDS_HELP),
                                  MB_OK | MB_ICONINFORMATION);
}
