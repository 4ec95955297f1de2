// Prints how many tests a minute the batch analysis gets through on 1, 2, 4 and 8 engines and on
// the count it chooses itself, as a ratio of one engine, beside one analysis' CPU use in cores and
// the goal of 80 % of min(engines, cores / that use). The tests are copies of the real video's test
// (mode 4 against the median of 50 frames, the circular arena), each cut by its protocol after
// SECONDS of video; every run starts from unanalysed tests.
//
//   bench_batch [TESTS [SECONDS]]     defaults: 20 tests, 30 s
#include "core/AppCore.h"
#include "detect/ParamsDetection.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "results/BatchAnalysis.h"
#include "results/ReportData.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace
{

bool Build(const wxString& path, const std::filesystem::path& video, int tests, int seconds)
{
    CVideoFile measured;
    const wxString file = wxString::FromUTF8(video.string());
    if (!measured.InitFromFile(file, false))
        return false;
    SQLite::Database db;
    if (db.Open(path) != SQLITE_OK)
        return false;
    bool ok =
        db.Execute("insert into Protocols(Id, Name, Width, Height, Diagram, MaxDuration, MaxTypeDuration, "
                   "RulerLength, RulerUnit) values (1, 'Open field', 640, 480, ?, ?, 2, 420, 1)",
                   {wxString(kDefaultFlow), seconds}) == SQLITE_OK;
    ok = ok &&
         db.Execute("insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                    "(1, 1, 'arena', 1, 2, '93;20;523;450'), (2, 1, 'ruler', 0, 4, '108;235;508;235')") ==
             SQLITE_OK;
    ok = ok &&
         db.Execute("insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
                    "(1, 'mouse', ?, ?, ?, ?, 640, 480)",
                    {file, measured.m_DateAcq, measured.m_NbFrames, measured.m_Duration}) == SQLITE_OK;
    db.WriteBlob(
        "update Videos set ListePoints=? where Id=1",
        BuildFrameTimesBlob(measured, measured.m_FrameTimes.IsEmpty() ? nullptr : &measured.m_FrameTimes),
        {});
    int reference = -1;
    ok = ok &&
         SaveImgRef(db, reference, testlib::MedianGreyBackground(video.string(), 50), "empty arena", true);
    for (int id = 1; ok && id <= tests; ++id)
    {
        ok = db.Execute(
                 "insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (?, ?, 1, 1, ?)",
                 {id, wxString::Format("Mouse %d", id),
                  wxString::Format("5|4|0|255|90|127|50|0|179|0|255|0|255|50|1||%d|1|0|0|10|30|0",
                                   reference)}) == SQLITE_OK;
        ok = ok && db.Execute("insert into TestsPoints(Id) values (?)", {id}) == SQLITE_OK;
    }
    return ok;
}

struct tRun
{
    int engines = 0;
    double seconds = 0;
    double cpuShare = 0;
    int stored = 0;
};

tRun Run(CExperiment& experiment, int tests, int engines)
{
    SQLite::Database db;
    db.Open(experiment.GetWorkingPath());
    db.Execute("update Tests set DateAnalyse=0");
    db.Close();
    for (auto& [id, test] : experiment.m_Tests)
        test->m_DateAnalyse = 0;
    CResultsSnapshot snapshot(experiment);
    tBatchJob job;
    for (int id = 1; id <= tests; ++id)
        job.m_Ids.push_back(id);
    job.m_nEngines = engines;
    tRun run;
    tBatchHost host;
    host.m_Stored = [&run](const CInfosTest&) { ++run.stored; };
    const auto start = std::chrono::steady_clock::now();
    RunBatchQueue(snapshot, experiment.GetWorkingPath(), experiment.m_DefaultAnimalSize, job, host);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.engines = job.m_nEnginesUsed;
    run.cpuShare = job.m_dCpuShare;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const int tests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(video))
    {
        std::printf("open-field-mouse.mp4 is not here\n");
        return 1;
    }
    AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    testlib::UiRecorder ui;
    testlib::TempExperiment file("batch.mvdb");
    if (!Build(file.Path(), video, tests, seconds))
    {
        std::printf("could not build the experiment\n");
        return 1;
    }
    CExperiment experiment;
    if (!experiment.Open(file.Path(), false) || !experiment.FinishWorkingCopy())
    {
        std::printf("could not open the experiment\n");
        return 1;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::printf("%d tests of %d s of open-field-mouse.mp4, %d cores\n", tests, seconds, cores);

    // The chosen count runs first: its first engine measures one analysis alone.
    const tRun chosen = Run(experiment, tests, 0);
    const double c = chosen.cpuShare;
    std::printf("one analysis uses %.2f cores; the batch chooses %d engines\n", c, chosen.engines);
    std::vector<tRun> runs;
    for (int engines : {1, 2, 4, 8})
        runs.push_back(Run(experiment, tests, engines));
    runs.push_back(chosen);
    const double base = runs[0].seconds > 0 ? tests / runs[0].seconds : 0;
    std::printf("%-8s %10s %12s %7s %7s %7s\n", "engines", "seconds", "tests/min", "ratio", "goal", "stored");
    for (const tRun& run : runs)
    {
        const double rate = run.seconds > 0 ? tests / run.seconds : 0;
        const double ideal = c > 0 ? std::min<double>(run.engines, cores / c) : run.engines;
        std::printf("%-8d %10.1f %12.1f %7.2f %7.2f %4d/%d\n", run.engines, run.seconds, rate * 60,
                    base > 0 ? rate / base : 0, 0.8 * ideal, run.stored, tests);
    }
    experiment.m_bModified = false;
    experiment.Close(true);
    return 0;
}
