// Prints how long an experiment file of version 0 takes to open: its per-test point tables turned
// into track blobs, its tests table rebuilt, its videos made from the tests' sources and the file
// compacted, all on the working copy. 100 tests of 30,000 point rows each, built in a temporary
// folder (under /var/tmp unless one is given) that is removed at the end.
//
//   bench_upgrade [FOLDER]
#include "BenchCommon.h"

#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentUpgrade.h"
#include "testlib/OldExperiment.h"
#include "testlib/TestEnvironment.h"
#include "testlib/UiRecorder.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

constexpr int kTests = 100;
constexpr int kRows = 30000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Exec(SQLite::Database& db, const wxString& sql)
{
    if (db.Execute(sql) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "bench_upgrade: %s: %s\n", sql.utf8_string().c_str(),
                 db.GetErrorMessage().utf8_string().c_str());
    return false;
}

// An animal wandering round an arena at 25 frames/s, its blob around it and an outline of four
// points, as a version-0 program stored them.
bool BuildOldFile(const wxString& path)
{
    SQLite::Database db;
    testlib::MakeOldExperimentFile(db, path, 0);
    if (!Exec(db, "insert into Protocols(Id, Name) values (1, 'Open field')") ||
        !Exec(db, "insert into Animals(Id, Name) values (1, 'Mouse')") || !Exec(db, "begin"))
        return false;
    for (int id = 1; id <= kTests; ++id)
    {
        testlib::CreateOldPointTable(db, id);
        if (!Exec(db, wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol, Source) values "
                                       "(%d, 'test %d', 1, 1, '')",
                                       id, id)) ||
            !Exec(
                db,
                wxString::Format(
                    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %d) "
                    "insert into Test_%d select i, i * 40, 320 + (i * 7 + %d) %% 180, 240 + (i * 3) %% 160, "
                    "300 + (i * 7) %% 180, 220 + (i * 3) %% 160, 340 + (i * 7) %% 180, 260 + (i * 3) %% 160, "
                    "'300;220;340;220;340;260;300;260' from n",
                    kRows - 1, id, id)))
            return false;
    }
    return Exec(db, "commit");
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    wxLog::SetActiveTarget(new wxLogStderr);
    const std::filesystem::path base = argc > 1 ? std::filesystem::path(argv[1]) : "/var/tmp";
    const std::filesystem::path folder = base / ("morvena-bench-upgrade-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const wxString path = wxString::FromUTF8((folder / "old.mvdb").string());

    const auto built = std::chrono::steady_clock::now();
    if (!BuildOldFile(path))
        return 1;
    std::printf("version-0 file of %d tests x %d point rows: %.1f MB, built in %.1f s\n", kTests, kRows,
                std::filesystem::file_size(path.utf8_string()) / 1e6, Seconds(built));

    testlib::UiRecorder ui;
    ui.QueueAnswer(6); // Yes to the conversion.
    CExperiment experiment;
    experiment.m_Shell.m_UpgradeDb = [&experiment](SQLite::Database& db)
    { return UpgradeExperimentDb(db, experiment, nullptr); };
    const auto start = std::chrono::steady_clock::now();
    const bool opened = experiment.Open(path, false) && experiment.FinishWorkingCopy();
    const double seconds = Seconds(start);
    std::printf("opening with the upgrade to version 24: %s in %.2f s (goal 20 s), %zu tests, peak %ld MiB\n",
                opened ? "done" : "FAILED", seconds, experiment.Tests().size(), bench::PeakMiB());
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return opened ? 0 : 1;
}
