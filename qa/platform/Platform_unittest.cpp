/*
 * Checks four small platform services: language lookup and the user's default, moving to the
 * trash, the version text, and messages posted from a worker thread to an event handler. The tests
 * stand alone and can run in any order, as they set up what they need themselves. Where the
 * machine decides the outcome, as with the trash, a test may skip instead of failing.
 */
#include "platform/AppMessage.h"
#include "platform/Languages.h"
#include "platform/Shell.h"
#include "platform/Version.h"
#include "testlib/TempDir.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

TEST(Languages, TableAndUserDefault)
{
    ASSERT_NE(platform::FindLanguage(1036), nullptr);
    EXPECT_STREQ(platform::FindLanguage(1036)->abbreviation, "FRA");
    EXPECT_STREQ(platform::FindLanguage(1033)->abbreviation, "ENU");
    EXPECT_EQ(platform::FindLanguage(1031), nullptr);
    // The language before the underscore decides, so fr_BE gives 1036 just as fr_FR does. German
    // and C are not supported and give 0.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"fr_FR.UTF-8", 1036}, {"fr_BE", 1036}, {"en_GB.UTF-8", 1033}, {"de_DE", 0}, {"C", 0}};
    // These two stay fixed for the whole loop, so LC_ALL is the one locale variable that differs
    // between cases.
    testlib::ScopedEnv messages("LC_MESSAGES", "");
    testlib::ScopedEnv lang("LANG", "");
    for (const auto& [value, id] : cases)
    {
        testlib::ScopedEnv all("LC_ALL", value);
        EXPECT_EQ(platform::UserDefaultLanguage(), id) << value;
    }
}

TEST(Shell, TrashRemovesAFolderOnADisk)
{
    testlib::TempDir dir;
    // A trash kept by the freedesktop convention lies under this folder, which puts the victim in
    // the temporary folder and not among the user's own deleted files.
    testlib::ScopedEnv data("XDG_DATA_HOME", (dir.Path() / "share").string());
    const auto victim = dir.Path() / "old_files";
    std::filesystem::create_directories(victim);
    std::ofstream(victim / "a.txt") << "a";
    wxString error;
    if (!platform::MoveToTrash(wxString::FromUTF8(victim.string()), error))
        GTEST_SKIP() << "no usable trash here: " << error.utf8_string();
    EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST(Shell, TrashReportsAMissingFile)
{
    wxString error;
    EXPECT_FALSE(platform::MoveToTrash("/nonexistent/morvena/file", error));
    EXPECT_FALSE(error.empty());
}

TEST(Version, MatchesTheBuild)
{
    const auto v = platform::GetProgramVersion();
    EXPECT_EQ(platform::GetProgramVersionText(), wxString::Format("%d.%d.%d", v.major, v.minor, v.patch));
}

TEST(AppMessage, PostedFromAThreadArrivesByValue)
{
    wxEvtHandler handler;
    std::vector<platform::AppMessage> received;
    handler.Bind(platform::EVT_APP_MESSAGE,
                 [&](wxThreadEvent& e) { received.push_back(platform::GetAppMessage(e)); });
    std::thread worker(
        [&]
        {
            wxString text = wxString::FromUTF8("souris n°3");
            platform::PostAppMessage(&handler, WM_APP + 4, 3, -1, text);
            // The first message must still carry the text it was posted with, so a shared string
            // would show up here.
            text = "changed after posting";
            platform::PostAppMessage(&handler, WM_APP + 2, 16, 42);
            platform::PostAppMessage(nullptr, WM_APP + 2, 0, 0);
        });
    // Joining first means the posts are finished before dispatch starts, and the handler then
    // fills the vector on this thread without a lock.
    worker.join();
    // Each call dispatches one queued event.
    for (int i = 0; i < 10 && received.size() < 2; ++i)
        handler.ProcessPendingEvents();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, 0x8004);
    EXPECT_EQ(received[0].wParam, 3);
    EXPECT_EQ(received[0].lParam, -1);
    EXPECT_EQ(received[0].text, wxString::FromUTF8("souris n°3"));
    EXPECT_EQ(received[1].message, 0x8002);
    EXPECT_EQ(received[1].lParam, 42);
}

} // namespace
