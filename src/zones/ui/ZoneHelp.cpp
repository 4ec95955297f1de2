/*
 * Turns a topic number into a help page path, provided the language first yields a non-empty
 * index.
 */
#include "zones/ui/ZoneHelp.h"

#include "controls/HelpPage.h"
#include "core/AppCore.h"

void OpenZoneHelpTopic(int topic)
{
    wxString index;
    if (!AppCore().m_Language.GetHelpFilePath(index) || index.empty())
    {
        ShowHelpPage(wxString());
        return;
    }
    ShowHelpPage(CAppLanguage::GetHelpTopicPath(index, topic));
}
