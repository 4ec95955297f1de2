#include "core/AppCore.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{
// Titles, units and placeholders are the texts of the built language databases.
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
