// An upgrade killed at any moment must leave the old experiment file exactly as it was, leave
// nothing of its own behind once the file is opened again, and let that opening convert it. The
// upgrading process is this test program itself, started again through exec.

#include "experiment/Experiment.h"

#include "experiment/ExperimentUpgrade.h"
#include "testlib/ChildProcess.h"
#include "testlib/OldExperiment.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <wx/filename.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace
{

constexpr const char* kPathVar = "MORVENA_UPGRADE_CRASH_PATH";
constexpr const char* kFdVar = "MORVENA_UPGRADE_CRASH_FD";
// Sent by the child right before it opens the file.
constexpr char kOpening = 'O';

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A version-0 file with tests whose points are in per-test tables: every step from the first on
// runs, and the rebuild and the compaction take a while.
void MakeOldFile(const wxString& path)
{
    SQLite::Database db;
    testlib::MakeOldExperimentFile(db, path, 0);
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Protocols(Id, Name) values (1, 'Maze')"));
    ASSERT_EQ(SQLITE_OK, db.Execute("insert into Animals(Id, Name) values (1, 'A1')"));
    ASSERT_EQ(SQLITE_OK, db.Execute("begin"));
    for (int id = 1; id <= 30; ++id)
    {
        ASSERT_EQ(SQLITE_OK, db.Execute(wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol, "
                                                         "Source) values (%d, 't%d', 1, 1, '')",
                                                         id, id)));
        testlib::CreateOldPointTable(db, id);
        ASSERT_EQ(SQLITE_OK,
                  db.Execute(wxString::Format(
                      "with recursive n(i) as (select 0 union all select i + 1 from n where i < 999) "
                      "insert into Test_%d select i, i * 40, 100 + i % 50, 80 + i % 30, 0, 0, 10, 10, '' "
                      "from n",
                      id)));
    }
    ASSERT_EQ(SQLITE_OK, db.Execute("commit"));
}

testlib::tChildProcess StartChild(const wxString& path)
{
    return testlib::StartSelfAsChild("UpgradeCrashChild.DISABLED_OpenOldFile",
                                     {{kPathVar, path.utf8_string()}}, kFdVar);
}

using testlib::ReadLine;
using testlib::RemoveChildHome;
using testlib::WaitForByte;

std::set<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Yes to the conversion of the old file, No to taking a left copy over and to saving.
void AnswerConversionOnly(testlib::UiRecorder& ui)
{
    ui.OnBox([&ui](const testlib::UiRecorder::Box& box)
             { ui.QueueAnswer(box.text.Contains("older version") ? IDYES : IDNO); });
}

} // namespace

// Run only as the child of UpgradeCrash: agrees to the conversion and opens the old file.
TEST(UpgradeCrashChild, DISABLED_OpenOldFile)
{
    const char* path = std::getenv(kPathVar);
    const char* fdText = std::getenv(kFdVar);
    ASSERT_TRUE(path && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));

    testlib::UiRecorder ui;
    AnswerConversionOnly(ui);
    CExperiment experiment;
    experiment.m_Shell.m_UpgradeDb = [&experiment](SQLite::Database& db)
    { return UpgradeExperimentDb(db, experiment, nullptr); };
    ASSERT_EQ(1, ::write(fd, &kOpening, 1));
    const bool opened = experiment.Open(wxString::FromUTF8(path), false);
    // Nothing of ours may run after the opening: the parent sees exactly what a crash leaves.
    ::_exit(opened ? 0 : 1);
}

TEST(UpgradeCrash, KilledUpgradeLeavesTheOldFileAsItWas)
{
    testlib::UiRecorder ui;
    testlib::TempDir dir;
    const wxString path = dir.FileW("old.mvdb");
    MakeOldFile(path);
    const std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());
    // Opening makes the experiment's side folder; nothing else may stay beside the file.
    const std::set<std::string> before = {"old.mvdb", "old_files"};

    auto runUntil = [&](long killAfterUs, bool& killed, long& openUs) -> bool
    {
        const testlib::tChildProcess child = StartChild(path);
        if (child.pid < 0)
            return false;
        const std::string home = ReadLine(child.fd);
        const bool opening = WaitForByte(child.fd, kOpening);
        const auto start = std::chrono::steady_clock::now();
        if (opening && killAfterUs >= 0)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
            ::kill(child.pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        openUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        ::close(child.fd);
        RemoveChildHome(home);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return opening && (killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    };

    // Opening again: a copy left behind is declined, the file is converted on a new copy, and
    // closing without saving leaves it old and nothing else beside it.
    auto reopen = [&]
    {
        CExperiment experiment;
        experiment.m_Shell.m_UpgradeDb = [&experiment](SQLite::Database& db)
        { return UpgradeExperimentDb(db, experiment, nullptr); };
        ui.Clear();
        AnswerConversionOnly(ui);
        ASSERT_TRUE(experiment.Open(path, false));
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        EXPECT_EQ(30u, experiment.m_Tests.size());
        EXPECT_EQ(0, experiment.m_nVersionBeforeUpgrade);
        ASSERT_TRUE(experiment.Close(true));
        ASSERT_EQ(original, ReadBytes(path));
        EXPECT_EQ(before, FolderNames(dir.Path()));
    };

    // The whole opening once, to learn its length; the child leaves its copy as a crash would.
    bool killed = false;
    long openUs = 0;
    ASSERT_TRUE(runUntil(-1, killed, openUs));
    ASSERT_EQ(original, ReadBytes(path));
    reopen();

    std::mt19937 random(20261227);
    std::uniform_int_distribution<long> delay(0, openUs + openUs / 4);
    int kills = 0;
    for (int run = 0; run < 50; ++run)
    {
        const long after = delay(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after " << after << " us");
        long ignored = 0;
        ASSERT_TRUE(runUntil(after, killed, ignored));
        kills += killed ? 1 : 0;
        ASSERT_EQ(original, ReadBytes(path));
        reopen();
    }
    std::printf("opening of %.1f ms; %d of 50 runs killed before they ended\n", openUs / 1000.0, kills);
}
