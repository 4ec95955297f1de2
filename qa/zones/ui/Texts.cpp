#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "zones/DrawTools.h"

#include <gtest/gtest.h>

#include <wx/utils.h>

namespace
{
// The windows show the texts of the built language databases and the built pictures; English
// unless MORVENA_SHOT_LANGUAGE names another language id (the screenshots in French).
class Texts : public testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        long language = 1033;
        wxString wanted;
        if (wxGetEnv("MORVENA_SHOT_LANGUAGE", &wanted))
            wanted.ToLong(&language);
        AppCore().m_Language.SetInterfaceLanguage(static_cast<int>(language));
        // The pictures write areas with their unit.
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        RegisterStandardDrawTools();
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
};

const testing::Environment* const kTexts = testing::AddGlobalTestEnvironment(new Texts);
} // namespace
