// A save killed at any moment must leave the experiment file whole, holding either what it held
// before or the saved changes. The saving process is this test program itself, started again
// through exec so that it runs clean of the parent's threads and open files.

#include "experiment/Experiment.h"

#include "experiment/SettingsRows.h"
#include "testlib/ChildProcess.h"
#include "testlib/TempExperiment.h"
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
#include <random>
#include <string>
#include <thread>

namespace
{

constexpr const char* kChildPathVar = "MORVENA_SAVE_CRASH_PATH";
constexpr const char* kChildFdVar = "MORVENA_SAVE_CRASH_FD";
constexpr const char* kChildMarkerVar = "MORVENA_SAVE_CRASH_MARKER";
// Sent by the child right before it saves.
constexpr char kSaving = 'S';

wxString ReadMarker(const wxString& path)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &path, true, true, false))
        return "<not an experiment>";
    {
        SQLite::TablePtr t = db.Query("pragma integrity_check");
        if (!t.MoveFirst() || t->GetCell(0, 0) != "ok")
            return "<damaged>";
    }
    return GetInfoString(db, "Title");
}

// What may be beside the experiment once it was opened after a killed save: the experiment, its
// working copy, its files folder. The temporary copies of the killed process are gone.
bool IsKnownLeftover(const std::string& name, const std::string& experimentName)
{
    const std::string working = experimentName + "~";
    const std::string stem = experimentName.substr(0, experimentName.rfind('.'));
    return name == experimentName || name == working || name == stem + "_files";
}

testlib::tChildProcess StartChild(const wxString& path, const wxString& marker)
{
    return testlib::StartSelfAsChild(
        "SaveCrashChild.DISABLED_OpenChangeSave",
        {{kChildPathVar, path.utf8_string()}, {kChildMarkerVar, marker.utf8_string()}}, kChildFdVar);
}

using testlib::ReadLine;
using testlib::RemoveChildHome;
using testlib::WaitForByte;

} // namespace

// Run only as the child of SaveCrash: opens, changes the title, tells the parent, saves.
TEST(SaveCrashChild, DISABLED_OpenChangeSave)
{
    const char* path = std::getenv(kChildPathVar);
    const char* fdText = std::getenv(kChildFdVar);
    const char* marker = std::getenv(kChildMarkerVar);
    ASSERT_TRUE(path && fdText && marker);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));

    testlib::UiRecorder ui;
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(wxString::FromUTF8(path), false));
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, true, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", wxString::FromUTF8(marker)));
    }
    ASSERT_TRUE(experiment.IsModified());
    ASSERT_EQ(1, ::write(fd, &kSaving, 1));
    const bool saved = experiment.Save(true);
    // No clean-up of ours may run after the save: the parent sees exactly what a crash leaves.
    ::_exit(saved ? 0 : 1);
}

TEST(SaveCrash, KilledSaveLeavesOldOrNewFile)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file("crash.mvdb");
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(file.Path()));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Protocols(Id, Name) values (1, 'Maze')"));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Animals(Id, Name) values (1, 'A1')"));
        for (int i = 1; i <= 200; ++i)
            ASSERT_EQ(SQLITE_OK,
                      db.Execute(wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol) "
                                                  "values (%d, 't%d', 1, 1)",
                                                  i, i)));
        // Enough pages that the copy takes a while, so kills land inside it.
        ASSERT_EQ(SQLITE_OK,
                  db.Execute("insert into TestsPoints(Id, PointsAnalyse) values (1, randomblob(2000000))"));
        ASSERT_TRUE(SetInfoValue(db, "Title", "start"));
    }
    const wxString workingCopy = LocalWorkingCopyPath(file.Path());
    const std::string experimentName = wxFileName(file.Path()).GetFullName().utf8_string();

    // killAfterUs < 0 lets the save finish; saveUs: from the child's signal to its end.
    auto runUntil = [&](const wxString& marker, long killAfterUs, bool& killed, long& saveUs) -> bool
    {
        const testlib::tChildProcess child = StartChild(file.Path(), marker);
        if (child.pid < 0)
            return false;
        const std::string home = ReadLine(child.fd);
        const bool saving = WaitForByte(child.fd, kSaving);
        const auto start = std::chrono::steady_clock::now();
        if (saving && killAfterUs >= 0)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
            ::kill(child.pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        saveUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        ::close(child.fd);
        RemoveChildHome(home);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return saving && (killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    };

    bool killed = false;
    long saveUs = 0;
    ASSERT_TRUE(runUntil("calibration", -1, killed, saveUs));
    ASSERT_EQ("calibration", ReadMarker(file.Path()));
    ASSERT_FALSE(wxFileName::FileExists(workingCopy));

    std::mt19937 random(20240611);
    // Beyond the save's length too, so that finished saves are checked as well.
    std::uniform_int_distribution<long> delay(0, saveUs + saveUs / 4);
    wxString current = "calibration";
    int kept = 0;
    int replaced = 0;
    for (int run = 0; run < 100; ++run)
    {
        const wxString next = wxString::Format("run %d", run);
        const long after = delay(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after " << after << " us");
        long ignored = 0;
        ASSERT_TRUE(runUntil(next, after, killed, ignored));

        const wxString found = ReadMarker(file.Path());
        ASSERT_TRUE(found == current || found == next) << found;
        (found == current ? kept : replaced)++;

        // The next opening finds the left working copy and offers it; declining it opens the
        // file as it is and removes the copy. The temporary files of the copy are never read.
        CExperiment experiment;
        ui.Clear();
        if (wxFileName::FileExists(workingCopy))
            ui.QueueAnswer(IDNO);
        ASSERT_TRUE(experiment.Open(file.Path(), false));
        // Our own copy, in the making, is not a leftover.
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        for (const auto& entry : std::filesystem::directory_iterator(file.Dir().Path()))
            EXPECT_TRUE(IsKnownLeftover(entry.path().filename().string(), experimentName)) << entry.path();
        EXPECT_EQ(found, experiment.GetTitle());
        EXPECT_EQ(200u, experiment.Tests().size());
        ASSERT_TRUE(experiment.Close(true));
        EXPECT_FALSE(wxFileName::FileExists(workingCopy));
        current = found;
    }
    for (const auto& entry : std::filesystem::directory_iterator(file.Dir().Path()))
        EXPECT_TRUE(IsKnownLeftover(entry.path().filename().string(), experimentName)) << entry.path();
    std::printf("save of %.1f ms; kills: %d kept the old file, %d found the new one\n", saveUs / 1000.0, kept,
                replaced);
}
