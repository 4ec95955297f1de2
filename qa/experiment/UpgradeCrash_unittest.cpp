// An upgrade killed at any moment must leave the old experiment file exactly as it was, leave
// nothing of its own behind once the file is opened again, and let that opening convert it. The
// upgrading process is this test program itself, started again through exec.

#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// Where the child kills itself, if at all (see tStopAt), then 1 or 0: with a working copy or not.
constexpr const char* kStopVar = "MORVENA_UPGRADE_CRASH_STOP";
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

testlib::tChildProcess StartChild(const wxString& path, const std::string& stop)
{
    return testlib::StartSelfAsChild("UpgradeCrashChild.DISABLED_OpenOldFile",
                                     {{kPathVar, path.utf8_string()}, {kStopVar, stop}}, kFdVar);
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

// The moments a timed kill may miss: the child kills itself at the first write into its working
// copy once a rollback journal for it is on disk, that is while the copy is being rewritten and
// only its journal can bring it back.
enum class tStopAt
{
    Nowhere,
    // From the start: the conversion's own transaction.
    Conversion,
    // From the compaction that follows the committed conversion.
    Compaction
};

std::atomic<bool> g_bArmed{false};
std::atomic<bool> g_bJournalSynced{false};
sqlite3_vfs g_shimVfs;
sqlite3_vfs* g_pRealVfs = nullptr;

struct tShimFile
{
    sqlite3_file base;
    sqlite3_file* real;
    bool copy;
    bool journal;
};

sqlite3_file* Real(sqlite3_file* file)
{
    return reinterpret_cast<tShimFile*>(file)->real;
}

int ShimClose(sqlite3_file* f)
{
    return Real(f)->pMethods->xClose(Real(f));
}
int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    return Real(f)->pMethods->xRead(Real(f), p, n, o);
}
int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    if (reinterpret_cast<tShimFile*>(f)->copy && g_bArmed && g_bJournalSynced)
        ::kill(::getpid(), SIGKILL);
    return Real(f)->pMethods->xWrite(Real(f), p, n, o);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags)
{
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    if (reinterpret_cast<tShimFile*>(f)->journal && g_bArmed)
        g_bJournalSynced = true;
    return rc;
}
int ShimFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int ShimLock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xLock(Real(f), level);
}
int ShimUnlock(sqlite3_file* f, int level)
{
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int ShimCheckReservedLock(sqlite3_file* f, int* out)
{
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int ShimFileControl(sqlite3_file* f, int op, void* arg)
{
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int ShimSectorSize(sqlite3_file* f)
{
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int ShimDeviceCharacteristics(sqlite3_file* f)
{
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

// Version 1 methods only: no shared memory, so no write-ahead log can be chosen under the shim.
const sqlite3_io_methods kShimMethods = {1,
                                         ShimClose,
                                         ShimRead,
                                         ShimWrite,
                                         ShimTruncate,
                                         ShimSync,
                                         ShimFileSize,
                                         ShimLock,
                                         ShimUnlock,
                                         ShimCheckReservedLock,
                                         ShimFileControl,
                                         ShimSectorSize,
                                         ShimDeviceCharacteristics,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

int ShimOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<tShimFile*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    const int rc = g_pRealVfs->xOpen(g_pRealVfs, name, shim->real, flags, outFlags);
    if (rc != SQLITE_OK)
    {
        // SQLite closes a file whose open failed only when it has methods.
        file->pMethods = nullptr;
        return rc;
    }
    const std::string text = name ? name : "";
    shim->copy = (flags & SQLITE_OPEN_MAIN_DB) && text.ends_with("~");
    shim->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) && text.ends_with("~-journal");
    file->pMethods = &kShimMethods;
    return SQLITE_OK;
}

void InstallShim()
{
    g_pRealVfs = sqlite3_vfs_find(nullptr);
    g_shimVfs = *g_pRealVfs;
    g_shimVfs.zName = "upgrade-crash";
    g_shimVfs.szOsFile = static_cast<int>(sizeof(tShimFile)) + g_pRealVfs->szOsFile;
    g_shimVfs.xOpen = ShimOpen;
    sqlite3_vfs_register(&g_shimVfs, 1);
}

// Arms the kill once the conversion is committed, when the compaction begins.
class CArmAtCompaction : public CUpgradeProgress
{
public:
    explicit CArmAtCompaction(std::string copy) : m_copy(std::move(copy)) {}
    void SetRange(int) override {}
    void Step() override {}
    void SetText(const wxString&, bool) override
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(m_copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "select Value from Infos where Name='VersionDB'", -1, &statement,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW &&
                sqlite3_column_int(statement, 0) == kExperimentSchemaVersion)
                g_bArmed = true;
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
    }
    void Pump() override {}
    void Close() override {}

private:
    std::string m_copy;
};

} // namespace

// Run only as the child of UpgradeCrash: agrees to the conversion and opens the old file.
TEST(UpgradeCrashChild, DISABLED_OpenOldFile)
{
    const char* path = std::getenv(kPathVar);
    const char* fdText = std::getenv(kFdVar);
    ASSERT_TRUE(path && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));

    int stopAt = 0, workingCopy = 1;
    ASSERT_EQ(2, std::sscanf(std::getenv(kStopVar), "%d %d", &stopAt, &workingCopy));
    const tStopAt stop = static_cast<tStopAt>(stopAt);
    AppCore().m_Settings.UseTempFile = workingCopy != 0;
    if (stop != tStopAt::Nowhere)
        InstallShim();
    g_bArmed = stop == tStopAt::Conversion;
    CArmAtCompaction arming(std::string(path) + "~");

    testlib::UiRecorder ui;
    AnswerConversionOnly(ui);
    CExperiment experiment;
    experiment.m_Shell.m_UpgradeDb = [&experiment, &arming, stop](SQLite::Database& db)
    { return UpgradeExperimentDb(db, experiment, stop == tStopAt::Compaction ? &arming : nullptr); };
    ASSERT_EQ(1, ::write(fd, &kOpening, 1));
    const bool opened = experiment.Open(wxString::FromUTF8(path), false);
    // Nothing of ours may run after the opening: the parent sees exactly what a crash leaves.
    ::_exit(opened ? 0 : 1);
}

// An old file beside which children are started, killed, and the file opened again.
class UpgradeCrash : public testing::Test
{
protected:
    void SetUp() override
    {
        MakeOldFile(m_path);
        m_original = ReadBytes(m_path);
        ASSERT_FALSE(m_original.empty());
    }

    // killAfterUs < 0 lets the opening end, unless the child stops itself; openUs: from the
    // child's signal to its end.
    bool RunChild(long killAfterUs, tStopAt stop, bool& killed, long& openUs)
    {
        const std::string how =
            std::to_string(static_cast<int>(stop)) + (AppCore().m_Settings.UseTempFile ? " 1" : " 0");
        const testlib::tChildProcess child = StartChild(m_path, how);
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
    }

    // Opening again: a copy left behind is declined and the file is converted; with a working
    // copy closing without saving leaves it old. Nothing else stays beside it.
    void ReopenConverts()
    {
        const bool workingCopy = AppCore().m_Settings.UseTempFile;
        CExperiment experiment;
        experiment.m_Shell.m_UpgradeDb = [&experiment](SQLite::Database& db)
        { return UpgradeExperimentDb(db, experiment, nullptr); };
        m_ui.Clear();
        AnswerConversionOnly(m_ui);
        ASSERT_TRUE(experiment.Open(m_path, false));
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        EXPECT_EQ(30u, experiment.Tests().size());
        EXPECT_EQ(0, experiment.Document().GetVersionBeforeUpgrade());
        ASSERT_TRUE(experiment.Close(true));
        if (workingCopy)
        {
            ASSERT_EQ(m_original, ReadBytes(m_path));
        }
        // Nothing may stay beside the file, not even an empty side folder.
        EXPECT_EQ(std::set<std::string>({"old.mvdb"}), FolderNames(m_dir.Path()));
    }

    testlib::UiRecorder m_ui;
    testlib::TempDir m_dir;
    const wxString m_path = m_dir.FileW("old.mvdb");
    std::string m_original;
};

// The setting the child and the reopening share, put back after the test.
class ScopedWorkingCopy
{
public:
    explicit ScopedWorkingCopy(bool use) : m_bWas(AppCore().m_Settings.UseTempFile)
    {
        AppCore().m_Settings.UseTempFile = use;
    }
    ~ScopedWorkingCopy() { AppCore().m_Settings.UseTempFile = m_bWas; }
    ScopedWorkingCopy(const ScopedWorkingCopy&) = delete;
    ScopedWorkingCopy& operator=(const ScopedWorkingCopy&) = delete;

private:
    bool m_bWas;
};

TEST_F(UpgradeCrash, KilledUpgradeLeavesTheOldFileAsItWas)
{
    // The whole opening once, to learn its length; the child leaves its copy as a crash would.
    bool killed = false;
    long openUs = 0;
    ASSERT_TRUE(RunChild(-1, tStopAt::Nowhere, killed, openUs));
    ASSERT_EQ(m_original, ReadBytes(m_path));
    ReopenConverts();

    std::mt19937 random(20261227);
    std::uniform_int_distribution<long> delay(0, openUs + openUs / 4);
    int kills = 0;
    for (int run = 0; run < 50; ++run)
    {
        const long after = delay(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after " << after << " us");
        long ignored = 0;
        ASSERT_TRUE(RunChild(after, tStopAt::Nowhere, killed, ignored));
        kills += killed ? 1 : 0;
        ASSERT_EQ(m_original, ReadBytes(m_path));
        ReopenConverts();
    }
    std::printf("opening of %.1f ms; %d of 50 runs killed before they ended\n", openUs / 1000.0, kills);
}

// The left copy's journal holds pages of a file that a new copy replaces: played back into the
// new copy, it would make it something else than the old file converted (an empty experiment
// once the conversion was committed), which without a working copy then replaces the file.
TEST_F(UpgradeCrash, KilledWhileTheCopyIsRewrittenLeavesNoJournalToReplay)
{
    const wxString copy = m_dir.FileW("old.mvdb~");
    const struct
    {
        tStopAt stop;
        bool workingCopy;
    } cases[] = {
        {tStopAt::Conversion, true},
        {tStopAt::Compaction, true},
        {tStopAt::Compaction, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "stopped at " << static_cast<int>(c.stop) << ", working copy " << c.workingCopy);
        ScopedWorkingCopy setting(c.workingCopy);
        if (ReadBytes(m_path) != m_original)
        {
            // Converted for good by the reopening of a case without a working copy.
            std::filesystem::remove(m_dir.File("old.mvdb"));
            MakeOldFile(m_path);
            m_original = ReadBytes(m_path);
        }
        bool killed = false;
        long ignored = 0;
        ASSERT_TRUE(RunChild(-1, c.stop, killed, ignored));
        ASSERT_TRUE(killed);
        // The state the kill was meant to leave: the copy beside the old file, with its journal.
        ASSERT_TRUE(wxFileName::FileExists(copy));
        ASSERT_TRUE(wxFileName::FileExists(copy + "-journal"));
        ASSERT_EQ(m_original, ReadBytes(m_path));
        ReopenConverts();
    }
}
