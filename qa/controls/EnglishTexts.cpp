#include "core/AppCore.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{
// The dialogs show the texts of the built English language database.
class EnglishTexts : public testing::Environment
{
public:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);
} // namespace
