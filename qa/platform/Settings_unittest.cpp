/*
 * Checks that settings written to a file come back unchanged, and that user prompts are answered
 * even when nobody is there to click. The store tests write through one store and read through a
 * second one on the same file, so what they see has been on disk and not just in memory. The
 * prompt test goes through the process-wide Ui() and swaps in a recorder for the length of a
 * scope.
 */
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace
{

TEST(SettingsStore, ValuesSurviveAReopen)
{
    testlib::TempDir dir;
    const wxString path = dir.FileW("sub/folder/settings.ini");
    {
        // The scope ends the first store before the second opens the file.
        platform::SettingsStore store(path);
        EXPECT_TRUE(store.WriteInt("Config/View", "Path Color", 0xFF0000));
        EXPECT_TRUE(store.WriteInt("", "LanguageId", 1036));
        // The dollar name, the percent sign and the accent would each be damaged by variable
        // expansion, by use as a format string or by a wrong encoding.
        EXPECT_TRUE(
            store.WriteString("Recents", "File1", wxString::FromUTF8("/data/Expérience $HOME %s.mvdb")));
        // The zero byte and the two high bytes show that binary data is not cut at a NUL or
        // changed as text.
        EXPECT_TRUE(store.WriteBinary("Dialog/Animals", "Position", {0, 1, 0xFE, 0xFF}));
        EXPECT_TRUE(store.WriteInt("Config/Misc", "Negative", -7));
    }
    platform::SettingsStore store(path);
    EXPECT_EQ(store.ReadInt("Config/View", "Path Color", 0), 0xFF0000);
    EXPECT_EQ(store.ReadInt("", "LanguageId", 0), 1036);
    EXPECT_EQ(store.ReadInt("Config/Misc", "Negative", 0), -7);
    EXPECT_EQ(store.ReadString("Recents", "File1", ""), wxString::FromUTF8("/data/Expérience $HOME %s.mvdb"))
        << "values are never expanded";
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(store.ReadBinary("Dialog/Animals", "Position", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 1, 0xFE, 0xFF}));
    EXPECT_EQ(store.ReadInt("Config/View", "Missing", 42), 42);
    // The listed name is relative to its parent: Animals, not Dialog/Animals.
    EXPECT_EQ(store.ListSections("Dialog"), (std::vector<wxString>{"Animals"}));

    // Deleting the parent takes its nested sections along and leaves the others.
    EXPECT_TRUE(store.DeleteSection("Dialog"));
    EXPECT_FALSE(store.HasValue("Dialog/Animals", "Position"));
    EXPECT_TRUE(store.HasValue("Recents", "File1"));
}

TEST(SettingsStore, AReplacedSectionHoldsTheNewValuesAloneAfterAReopen)
{
    testlib::TempDir dir;
    const wxString path = dir.FileW("settings.ini");
    {
        platform::SettingsStore store(path);
        // Number is overwritten from 3 to 1, while 2_Width and the nested section Old are absent
        // from the new values and must vanish.
        store.WriteInt("Webcams/Cam", "Number", 3);
        store.WriteInt("Webcams/Cam", "2_Width", 1920);
        store.WriteInt("Webcams/Cam/Old", "Kept", 1);
        store.WriteInt("Webcams/Other", "Number", 1);
        EXPECT_TRUE(store.ReplaceSection("Webcams/Cam", {{"0_Width", 640}, {"Number", 1}}));
    }
    platform::SettingsStore store(path);
    EXPECT_EQ(store.ListValues("Webcams/Cam"), (std::vector<wxString>{"0_Width", "Number"}));
    EXPECT_TRUE(store.ListSections("Webcams/Cam").empty());
    EXPECT_EQ(store.ReadInt("Webcams/Cam", "Number", 0), 1);
    EXPECT_EQ(store.ReadInt("Webcams/Other", "Number", 0), 1) << "a neighbour stays";
    // A section that was not there is made.
    EXPECT_TRUE(store.ReplaceSection("Webcams/New", {{"Version", 1}}));
    EXPECT_EQ(store.ReadInt("Webcams/New", "Version", 0), 1);
}

TEST(SettingsStore, DamagedValuesReadAsDefaults)
{
    testlib::TempDir dir;
    // The damage differs: a word where a number belongs, characters that are no hex digits, and an
    // odd count of digits that cannot be split into whole bytes.
    dir.Write("settings.ini",
              "[Config/View]\nPath Width=wide\n[Dialog/X]\nPosition=zz12\n[Dialog/Y]\nPosition=123\n");
    platform::SettingsStore store(dir.FileW("settings.ini"));
    EXPECT_EQ(store.ReadInt("Config/View", "Path Width", 2), 2);
    // The vector starts with a 9 so that the last check can show that a failed read leaves the
    // caller's data alone.
    std::vector<std::uint8_t> bytes{9};
    EXPECT_FALSE(store.ReadBinary("Dialog/X", "Position", bytes));
    EXPECT_FALSE(store.ReadBinary("Dialog/Y", "Position", bytes));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>{9});
}

TEST(SettingsStore, ProcessStoreFollowsTheConfigFolder)
{
    testlib::TempDir dir;
    testlib::ScopedEnv env("MORVENA_CONFIG_DIR", dir.Path().string());
    EXPECT_EQ(platform::SettingsStore::DefaultFilePath(), dir.FileW("settings.ini"));
    // The process store may already be open on another file, so it is dropped after the folder is
    // set and before Get opens it again.
    platform::SettingsStore::Reset();
    platform::SettingsStore::Get().WriteInt("Misc", "Value", 5);
    // The process store is still open here, so the write itself must have created the file.
    EXPECT_TRUE(std::filesystem::exists(dir.File("settings.ini")));
}

TEST(SettingsStore, ConcurrentWritersLoseNothing)
{
    testlib::TempDir dir;
    // Four threads share this one store and write 50 values each to a section of their own, 200 in
    // all. A write that saved a stale copy of the file would lose some of them.
    platform::SettingsStore store(dir.FileW("settings.ini"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 50; ++i)
                    store.WriteInt(wxString::Format("T%d", t), wxString::Format("V%d", i), i);
            });
    for (auto& th : threads)
        th.join();
    platform::SettingsStore reread(dir.FileW("settings.ini"));
    // The default of -1 is never written, so a lost value cannot pass for a stored one.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(reread.ReadInt(wxString::Format("T%d", t), wxString::Format("V%d", i), -1), i);
}

TEST(UiServices, FallbackDismissesAndRecorderAnswers)
{
    // Without a recorder the box gives the most cautious answer its buttons offer: Cancel where
    // there is one, otherwise No, and OK when that is the sole button. The icon bits in the style
    // must not change the choice.
    const std::pair<unsigned, int> dismissed[] = {{MB_OK | MB_ICONERROR, IDOK},
                                                  {MB_YESNO, IDNO},
                                                  {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
                                                  {MB_OKCANCEL, IDCANCEL},
                                                  {MB_RETRYCANCEL, IDCANCEL}};
    for (const auto& [style, answer] : dismissed)
        EXPECT_EQ(platform::Ui().MessageBox("text", "caption", style), answer) << style;
    std::vector<wxString> paths;
    EXPECT_FALSE(platform::Ui().FileOpen({}, paths));

    {
        testlib::UiRecorder recorder;
        // One answer is queued for two boxes. The first takes Yes, and the second finds the queue
        // empty and gets No, as from the fallback.
        recorder.QueueAnswer(IDYES);
        recorder.QueueOpenPath("/data/a.mvdb");
        EXPECT_EQ(platform::Ui().MessageBox("Save?", "Confirmation", MB_YESNOCANCEL), IDYES);
        EXPECT_EQ(platform::Ui().MessageBox("Again?", "Confirmation", MB_YESNO), IDNO);
        EXPECT_TRUE(platform::Ui().FileOpen({"Open", "", "", "*.mvdb", 0, false, true}, paths));
        EXPECT_EQ(paths, std::vector<wxString>{"/data/a.mvdb"});
        platform::Ui().RefreshMainTitle();
        ASSERT_EQ(recorder.Boxes().size(), 2u);
        EXPECT_EQ(recorder.Boxes()[0].text, "Save?");
        EXPECT_EQ(recorder.Boxes()[1].style, MB_YESNO);
        EXPECT_EQ(recorder.TitleRefreshes(), 1);
    }
    EXPECT_EQ(platform::Ui().MessageBox("after", "caption", MB_YESNO), IDNO)
        << "the recorder is removed with it";
}

} // namespace
