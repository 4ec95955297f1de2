// An import killed at any moment leaves the open experiment's working copy either without any
// imported item or with all of them: the next opening, taking that copy back, finds one or the
// other. The importing process is this test program itself, started again through exec.

#include "experiment/Experiment.h"

#include "experiment/ExperimentImport.h"
#include "testlib/ChildProcess.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{

// Environment variables carry the two file paths and the number of the pipe's descriptor to the
// child, which has no other way to learn them after exec.
constexpr const char* kChildOpenVar = "MORVENA_IMPORT_CRASH_OPEN";
constexpr const char* kChildOtherVar = "MORVENA_IMPORT_CRASH_OTHER";
constexpr const char* kChildFdVar = "MORVENA_IMPORT_CRASH_FD";
// Sent by the child right before it imports.
constexpr char kImporting = 'I';
// The other file numbers its animals and protocols from 1 up to these counts. The child's request
// and the parent's expected totals both rest on that.
constexpr int kAnimals = 400;
constexpr int kProtocols = 20;

} // namespace

// Run only as the child of ExperimentImportCrash: opens, prepares the other file, tells the parent,
// imports everything and ends without closing, as a crash would.
TEST(ExperimentImportCrashChild, DISABLED_OpenImport)
{
    // The DISABLED_ prefix keeps an ordinary run from starting this test. Run by hand without the
    // variables, it stops at the assertion below.
    const char* open = std::getenv(kChildOpenVar);
    const char* other = std::getenv(kChildOtherVar);
    const char* fdText = std::getenv(kChildFdVar);
    ASSERT_TRUE(open && other && fdText);
    const int fd = std::atoi(fdText);
    // This must be the first thing sent: the parent reads one line for the home directory before
    // it waits for the importing byte.
    ASSERT_TRUE(testlib::SendChildHome(fd));

    testlib::UiRecorder ui;
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(wxString::FromUTF8(open), false));
    // Opening, copying and preparing are all done before the signal, so the parent's delay counts
    // from the start of the import and not from this setup.
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    CImportSource source;
    wxString reason;
    const wxString copy = wxString::FromUTF8(other) + ".copy";
    ASSERT_TRUE(source.Prepare(wxString::FromUTF8(other), copy, experiment, reason));
    tImportRequest request;
    for (int p = 1; p <= kProtocols; ++p)
        request.protocols.push_back(p);
    for (int a = 1; a <= kAnimals; ++a)
        request.animals.push_back(a);
    ASSERT_EQ(1, ::write(fd, &kImporting, 1));
    tImportResult result;
    // The process then leaves through _exit, which runs no destructors, so the experiment is never
    // closed. The status tells the parent whether the import succeeded.
    const bool imported = ImportExperimentItems(source, experiment, request, {}, result);
    ::_exit(imported ? 0 : 1);
}

TEST(ExperimentImportCrash, AKilledImportLeavesNoneOrAllOfItsItems)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment open("open.mvdb");
    testlib::TempExperiment other("other.mvdb");
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(open.Path()));
        // Animal 1 also exists in the other file, so a whole import must add to it rather than
        // replace it: 1 + 400 animals.
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Animals(Id, Name) values (1, 'Resident')"));
    }
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(other.Path()));
        // One transaction covers all 420 inserts; otherwise SQLite would commit each of them
        // separately, which is far slower.
        ASSERT_EQ(SQLITE_OK, db.Execute("begin"));
        for (int p = 1; p <= kProtocols; ++p)
            ASSERT_EQ(SQLITE_OK, db.Execute(wxString::Format(
                                     "insert into Protocols(Id, Name) values (%d, 'P%d')", p, p)));
        // The middle number of DefaultArena runs through 1 to 20, the range of the protocol ids:
        // animal 19 gets 20 and animal 20 gets 1.
        for (int a = 1; a <= kAnimals; ++a)
            ASSERT_EQ(SQLITE_OK,
                      db.Execute(wxString::Format("insert into Animals(Id, Name, DefaultArena) values "
                                                  "(%d, 'A%d', '0,%d,-1')",
                                                  a, a, 1 + a % kProtocols)));
        ASSERT_EQ(SQLITE_OK, db.Execute("commit"));
    }

    // killAfterUs < 0 lets the import finish; runUs: from the child's signal to its end.
    const auto run = [&](long killAfterUs, long& runUs) -> bool
    {
        const testlib::tChildProcess child = testlib::StartSelfAsChild(
            "ExperimentImportCrashChild.DISABLED_OpenImport",
            {{kChildOpenVar, open.Path().utf8_string()}, {kChildOtherVar, other.Path().utf8_string()}},
            kChildFdVar);
        if (child.pid < 0)
            return false;
        const std::string home = testlib::ReadLine(child.fd);
        // False when the child ended before it reached the import. No kill is sent then, but the
        // child is still waited for and its pipe closed.
        const bool importing = testlib::WaitForByte(child.fd, kImporting);
        const auto start = std::chrono::steady_clock::now();
        if (importing && killAfterUs >= 0)
        {
            // The child may finish during this sleep. Until waitpid collects it, its process id
            // can't be given to another process, so a late kill hits nothing else.
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
            ::kill(child.pid, SIGKILL);
        }
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        runUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        ::close(child.fd);
        testlib::RemoveChildHome(home);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        // A run counts when the import was reached and the child then either died by the kill or
        // ended with status 0. A failed assertion or import in the child gives another status and
        // stops the test.
        return importing && (killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    };
    // Takes back what the child left in the working copy and counts what came.
    const auto reopen = [&](std::size_t& animals, std::size_t& protocols)
    {
        CExperiment experiment;
        ui.Clear();
        // The answer must be queued before Open, which asks whether to take back the working copy
        // that the child left behind.
        ui.QueueAnswer(IDYES);
        ASSERT_TRUE(experiment.Open(open.Path(), false));
        animals = experiment.Animals().size();
        protocols = experiment.Protocols().size();
        // With the flag cleared, Close has no changes to save, so the experiment file keeps its
        // single animal and the next run starts from the same state.
        experiment.Document().SetModifiedFlag(false);
        ASSERT_TRUE(experiment.Close(true));
    };

    long runUs = 0;
    // The first run is left to finish. It proves that a whole import gives the full counts and
    // supplies the time from which the kill delays are drawn.
    ASSERT_TRUE(run(-1, runUs));
    std::size_t animals = 0, protocols = 0;
    reopen(animals, protocols);
    ASSERT_EQ(1u + kAnimals, animals);
    ASSERT_EQ(static_cast<std::size_t>(kProtocols), protocols);

    std::mt19937 random(20261228);
    // Delays reach a quarter beyond the measured time: for a run of 80000 us they go from 0 to
    // 100000, so some kills can come after the import has ended.
    std::uniform_int_distribution<long> delay(0, runUs + runUs / 4);
    int none = 0, all = 0;
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        const long after = delay(random);
        SCOPED_TRACE(testing::Message() << "run " << attempt << ", killed after " << after << " us");
        long ignored = 0;
        ASSERT_TRUE(run(after, ignored));
        reopen(animals, protocols);
        // Both counts must be complete together. All the animals with some protocols missing is
        // neither whole nor nothing and fails below.
        const bool whole = animals == 1u + kAnimals && protocols == static_cast<std::size_t>(kProtocols);
        const bool nothing = animals == 1u && protocols == 0u;
        ASSERT_TRUE(whole || nothing) << animals << " animals, " << protocols << " protocols";
        (whole ? all : none)++;
    }
    std::printf("import of %.1f ms; kills: %d left nothing imported, %d everything\n", runUs / 1000.0, none,
                all);
}
