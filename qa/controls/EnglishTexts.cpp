#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{
// The dialogs show the texts of the built English language database and the built pictures.
class EnglishTexts : public testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    }
};

const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);
} // namespace
