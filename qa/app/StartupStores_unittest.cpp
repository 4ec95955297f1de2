/*
 * Tests what the program keeps between runs: values per experiment, recent files, debug flags and
 * the saved window layout. Most tests share StoreTest, which opens a settings file in a temporary
 * folder and can reopen it to prove that values reached the disk. The history tests follow the
 * "Order" text, which lists slots from least to most recently used and so decides which experiment
 * loses its slot.
 */
#include "app/HistoryStore.h"
#include "app/RecentFiles.h"
#include "app/SavedLayout.h"
#include "core/DebugFile.h"
#include "platform/Settings.h"

#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class StoreTest : public ::testing::Test
{
protected:
    StoreTest() : m_store(std::make_unique<platform::SettingsStore>(m_dir.FileW("settings.ini"))) {}

    // Reopens the file, so that what the tests read back went through the disk.
    void Reopen() { m_store = std::make_unique<platform::SettingsStore>(m_dir.FileW("settings.ini")); }

    // m_dir has to come before m_store, whose initializer asks it for the file name.
    testlib::TempDir m_dir;
    std::unique_ptr<platform::SettingsStore> m_store;
};

using HistoryStoreTest = StoreTest;

CHistoryStore::tExperiment Experiment(int n)
{
    return {wxString::Format("/data/exp%d.mvdb", n), false, false};
}

TEST_F(HistoryStoreTest, ValuesNeverWrittenReadAsUnderscore)
{
    CHistoryStore history(*m_store);
    // "_" means that nothing was written. It is returned for an experiment without a slot, for an
    // unknown name in a slot that exists, and for no experiment at all.
    EXPECT_EQ(history.ReadHistoryString(Experiment(1), "Columns"), "_");
    EXPECT_TRUE(history.GetHistoryKey(Experiment(1), false).empty()) << "reading must not take a slot";
    history.WriteHistoryString(Experiment(1), "Columns", "1|2|3");
    EXPECT_EQ(history.ReadHistoryString(Experiment(1), "Columns"), "1|2|3");
    EXPECT_EQ(history.ReadHistoryString(Experiment(1), "Tree"), "_");
    EXPECT_EQ(history.ReadHistoryString({}, "Columns"), "_");

    // The old element must be gone afterwards: the results replace the list and are not added to
    // it.
    std::vector<wxString> values{"stale"};
    history.ReadHistoryStrings(Experiment(1), {"Columns", "Tree"}, values);
    EXPECT_EQ(values, (std::vector<wxString>{"1|2|3", "_"}));
    history.ReadHistoryStrings({}, {"Columns"}, values);
    EXPECT_EQ(values, (std::vector<wxString>{"_"}));
}

TEST_F(HistoryStoreTest, NoExperimentAndReadOnlyWriteNothing)
{
    CHistoryStore history(*m_store);
    history.WriteHistoryString({}, "Columns", "x");
    CHistoryStore::tExperiment readOnly = Experiment(1);
    readOnly.bReadOnly = true;
    history.WriteHistoryString(readOnly, "Columns", "x");
    history.WriteHistoryStrings(readOnly, {"Columns"}, {"x"});
    // A missing "Order" shows that the refused writes did not even take a slot.
    EXPECT_FALSE(m_store->HasValue("History", "Order"));
    EXPECT_EQ(history.ReadHistoryString(Experiment(1), "Columns"), "_");

    // While an experiment loads, its slot is handed out even before its path is set.
    CHistoryStore::tExperiment loading;
    loading.bLoading = true;
    EXPECT_EQ(history.GetHistoryKey(loading, true), "History/[00]");
}

TEST_F(HistoryStoreTest, SlotsGoInTurnAndTheLeastRecentlyUsedIsTakenOver)
{
    {
        CHistoryStore history(*m_store);
        // Filling the slots in turn gives "|0|1|...|19|". Writing to experiment 0 again moves its
        // slot to the end: "|1|2|...|19|0|". The block ends before Reopen because history was
        // built on the store that Reopen destroys.
        for (int n = 0; n < CHistoryStore::kSlots; ++n)
        {
            history.WriteHistoryStrings(Experiment(n), {"Value", "Owner"}, {wxString::Format("v%d", n), "x"});
            EXPECT_EQ(history.GetHistoryKey(Experiment(n), false), wxString::Format("History/[%02d]", n));
        }
        // Using experiment 0 again makes experiment 1 the least recently used.
        history.WriteHistoryString(Experiment(0), "Value", "v0 again");
    }
    Reopen();
    CHistoryStore history(*m_store);
    const wxString order = m_store->ReadString("History", "Order", "");
    EXPECT_TRUE(order.StartsWith("|1|2|")) << order;
    EXPECT_TRUE(order.EndsWith("|19|0|")) << order;

    // There is no free slot left, so experiment 20 gets the first in the order, 01, and experiment
    // 1 no longer has one.
    history.WriteHistoryString(Experiment(20), "Other", "new");
    EXPECT_EQ(history.GetHistoryKey(Experiment(20), false), "History/[01]");
    EXPECT_TRUE(history.GetHistoryKey(Experiment(1), false).empty());
    // The old owner's values stay readable under the new one until overwritten.
    EXPECT_EQ(history.ReadHistoryString(Experiment(20), "Value"), "v1");
    EXPECT_EQ(history.ReadHistoryString(Experiment(19), "Value"), "v19");
    EXPECT_EQ(history.ReadHistoryString(Experiment(0), "Value"), "v0 again");
}

TEST_F(HistoryStoreTest, DamagedOrderNeverGivesASlotOutOfRange)
{
    struct Case
    {
        const char* order;
        const char* slot;
        const char* orderAfter;
    };
    // Text that is no number stays in the order but is not used as a slot, while 25 and -3 are
    // dropped as out of range. After "|3|7|" comes slot 8, one past the 7, and not the unused 0.
    // After "|19|" there is no higher slot, so the oldest entry is taken over, which is 19 itself.
    const Case cases[] = {
        {"|abc|", "History/[00]", "|abc|0|"}, {"|25|", "History/[00]", "|0|"},
        {"|-3|", "History/[00]", "|0|"},      {"|19|", "History/[19]", "|19|"},
        {"|3|7|", "History/[08]", "|3|7|8|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        m_store->DeleteSection("History");
        m_store->WriteString("History", "Order", c.order);
        CHistoryStore history(*m_store);
        history.WriteHistoryString(Experiment(5), "Value", "x");
        EXPECT_EQ(history.GetHistoryKey(Experiment(5), false), c.slot);
        EXPECT_EQ(m_store->ReadString("History", "Order", ""), c.orderAfter);
    }
}

using RecentFilesTest = StoreTest;

TEST_F(RecentFilesTest, GapsCloseAndValuesBeyondTheListGo)
{
    m_store->WriteString("Recents", "File_0", "/a.mvdb");
    m_store->WriteString("Recents", "File_3", "/b.mvdb");
    std::vector<wxString> files;
    // File_1 and File_2 are missing; loading has to go on past them to find File_3.
    LoadRecentFiles(*m_store, files);
    EXPECT_EQ(files, (std::vector<wxString>{"/a.mvdb", "/b.mvdb"}));

    // Saving numbers the list afresh, so "/b.mvdb" moves to File_1. The old File_3 must be
    // removed, or the next load would list that file twice.
    SaveRecentFiles(*m_store, files);
    Reopen();
    EXPECT_EQ(m_store->ReadString("Recents", "File_1", ""), "/b.mvdb");
    EXPECT_FALSE(m_store->HasValue("Recents", "File_3"));
}

TEST(RecentFiles, AddMovesToFrontIgnoringCaseAndKeepsTwenty)
{
    std::vector<wxString> files{"/x/A.mvdb", "/x/b.mvdb", "/x/c.mvdb"};
    // The match ignores case, but the new spelling replaces the old one.
    AddRecentFile(files, "/x/a.MVDB");
    EXPECT_EQ(files, (std::vector<wxString>{"/x/a.MVDB", "/x/b.mvdb", "/x/c.mvdb"}));
    AddRecentFile(files, "/x/C.mvdb");
    EXPECT_EQ(files, (std::vector<wxString>{"/x/C.mvdb", "/x/a.MVDB", "/x/b.mvdb"}));

    files.clear();
    // 25 additions push out the five oldest, /f0 to /f4, which leaves /f24 down to /f5: twenty
    // entries.
    for (int n = 0; n < 25; ++n)
        AddRecentFile(files, wxString::Format("/f%d", n));
    ASSERT_EQ(files.size(), static_cast<std::size_t>(kMaxRecentFiles));
    EXPECT_EQ(files.front(), "/f24");
    EXPECT_EQ(files.back(), "/f5");
    // A full list that already holds the path does not lose another entry.
    AddRecentFile(files, "/f10");
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kMaxRecentFiles));
    EXPECT_EQ(files.back(), "/f5");
}

TEST(DebugFile, Parsing)
{
    struct Case
    {
        const char* text;
        tDebugFlags flags;
    };
    // The flags are in the order video infos, pict menu. The first line must be "Morvena" in that
    // case, though spaces around it, the keys and the values don't matter. The value must be
    // exactly "Yes", so "yes", "True" and "Yes=No" leave a flag off. Unknown keys and blank lines
    // further down are passed over, the last of two lines for one key wins, and the final line
    // needs no newline.
    const Case cases[] = {
        {"Morvena\nDebug Video Infos=Yes\nDebug Pict Menu = Yes\n", {true, true}},
        {"  Morvena  \r\n  Debug Pict Menu  =  Yes  \r\n", {false, true}},
        {"morvena\nDebug Video Infos=Yes\n", {false, false}},
        {"\nMorvena\nDebug Video Infos=Yes\n", {false, false}},
        {"Morvena\n!Debug Video Infos=Yes\nDebug Pict Menu\n", {false, false}},
        {"Morvena\nDebug Video Infos=yes\nDebug Pict Menu=True\n", {false, false}},
        {"Morvena\nDebug Video Infos=Yes=No\n", {false, false}},
        {"Morvena\nUnknown=Yes\n\n\nDebug Video Infos=Yes", {true, false}},
        {"Morvena\nDebug Video Infos=Yes\nDebug Video Infos=No\n", {false, false}},
        {"", {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDebugFile(wxString::FromUTF8(c.text)), c.flags);
    }

    testlib::TempDir dir;
    // A missing file is no error and reads as the default flags.
    EXPECT_EQ(ReadDebugFile(dir.FileW("missing.debug")), tDebugFlags{});
    const auto file = dir.Write("Morvena.debug", "Morvena\nDebug Video Infos = Yes\n");
    EXPECT_EQ(ReadDebugFile(wxString::FromUTF8(file.string())), (tDebugFlags{true, false}));
    EXPECT_EQ(ReadDebugFile(dir.FileW("")), tDebugFlags{});
}

using SavedLayoutTest = StoreTest;

TEST_F(SavedLayoutTest, RequestsClearTheLayoutsOnce)
{
    // Leaves one toolbar section, one docking section and one value directly under "Workspace", so
    // that a full clearing can be told from one of the toolbars alone.
    auto fill = [this]
    {
        m_store->WriteString("Workspace/MFCToolBar-59392", "Buttons", "x");
        m_store->WriteString("Workspace/DockingManager-128", "Layout", "y");
        m_store->WriteString("Workspace", "Perspective", "z");
    };
    fill();
    m_store->WriteInt("Misc", "Workspace", 1);
    ApplyLayoutRequests(*m_store);
    EXPECT_TRUE(m_store->ListSections("Workspace").empty());
    EXPECT_FALSE(m_store->HasValue("Workspace", "Perspective"));
    // The request goes back to 0, so that the next start keeps the layout.
    EXPECT_EQ(m_store->ReadInt("Misc", "Workspace", -1), 0);

    fill();
    ApplyLayoutRequests(*m_store);
    // The test never wrote "Toolbars", and that alone makes a toolbar reset due. It takes the
    // toolbar section and leaves the docking one. The 4 stored afterwards marks it as done, which
    // is why the third call clears nothing.
    EXPECT_EQ(m_store->ListSections("Workspace"), (std::vector<wxString>{"DockingManager-128"}));
    EXPECT_EQ(m_store->ReadInt("Misc", "Toolbars", 0), 4);

    fill();
    ApplyLayoutRequests(*m_store);
    EXPECT_EQ(m_store->ListSections("Workspace").size(), 2u) << "nothing asked, nothing cleared";
}

} // namespace
