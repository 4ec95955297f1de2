// Prints how many tests a minute the batch analysis gets through on 1, 2, 4 and 8 engines and on
// the count it chooses itself, as a ratio of one engine, beside the cores each run used and the
// goal of 80 % of min(engines, cores / c), c being the cores one analysis alone uses (the run on one
// engine). The tests are copies of the real video's test (mode 4 against the median of 50 frames,
// the circular arena), each cut by its protocol after SECONDS of video (0: the whole video); every
// run starts from unanalysed tests, and each run's stored tracks are checked against the first's.
// Tests of one second (SECONDS 1) show each test's fixed costs: opening, reading, committing.
// Each table's last column is every engine's thread budget: decoder threads (0: FFmpeg's choice;
// sN: N stretches of the H.264 video decoded at once, on a single-threaded decoder each) /
// conversion threads / head step on its "own" thread or "in" the analysis thread; with the count
// the batch chooses, the engines started while one analysis' share is measured have the least.
//
//   bench_batch [TESTS [SECONDS [ROUNDS [ENGINES...]]]]
//   defaults: 20 tests, the whole video, one round, engines 1 2 4 8 0 (0: the count the batch
//   chooses). Each round runs every count in turn; with several, the medians follow.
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

#include "BenchCommon.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    // The batch's own measure of one analysis' share, when it chose the count.
    double cpuShare = 0;
    // Cores the whole run used: (user + system) / wall.
    double cores = 0;
    int stored = 0;
    std::uint64_t tracks = 0;
};

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// Every stored track's bytes, in the tests' order.
std::uint64_t StoredTracks(const wxString& path, int tests)
{
    SQLite::Database db;
    db.Open(path);
    bench::CDigest digest;
    for (int id = 1; id <= tests; ++id)
    {
        std::vector<std::uint8_t> blob;
        db.ReadBlob("select PointsAnalyse from TestsPoints where Id=?", blob, {id});
        digest.AddBytes(blob.data(), blob.size());
    }
    return digest.Value();
}

tRun Run(CExperiment& experiment, int tests, int engines)
{
    SQLite::Database db;
    db.Open(experiment.GetWorkingPath());
    db.Execute("update Tests set DateAnalyse=0");
    db.Close();
    for (auto& [id, test] : experiment.Tests())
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
    const double cpu = CpuSeconds();
    RunBatchQueue(snapshot, experiment.GetWorkingPath(), experiment.m_DefaultAnimalSize, job, host);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cores = run.seconds > 0 ? (CpuSeconds() - cpu) / run.seconds : 0;
    run.engines = job.m_nEnginesUsed;
    run.cpuShare = job.m_dCpuShare;
    run.tracks = StoredTracks(experiment.GetWorkingPath(), tests);
    return run;
}

// The machine's load averages over 1, 5 and 15 minutes.
std::string Load()
{
    double one = 0, five = 0, fifteen = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) != 3)
            one = five = fifteen = 0;
        std::fclose(file);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return text;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintTable(const std::vector<tRun>& runs, int tests, int cores, std::uint64_t tracks)
{
    // One analysis alone: the run on one engine, else the first.
    const auto alone = std::find_if(runs.begin(), runs.end(), [](const tRun& r) { return r.engines == 1; });
    const tRun& base = alone != runs.end() ? *alone : runs.front();
    const double c = base.cores / std::max(1, base.engines);
    const double baseRate = base.seconds > 0 ? tests / base.seconds : 0;
    std::printf("one analysis alone uses %.2f cores (c); the first run's tracks digest %016llx\n", c,
                static_cast<unsigned long long>(tracks));
    std::printf("%-8s %9s %10s %7s %7s %7s %7s %-9s %s\n", "engines", "seconds", "tests/min", "ratio", "goal",
                "cores", "stored", "tracks", "threads");
    for (const tRun& run : runs)
    {
        const double rate = run.seconds > 0 ? tests / run.seconds : 0;
        const double ideal = c > 0 ? std::min<double>(run.engines, cores / c) : run.engines;
        // Each engine's budget: decoder threads (0: FFmpeg's choice; sN: N stretches decoded at
        // once), conversion threads, head step on its own thread or on the analysis thread.
        const tEngineThreads budget = ChooseEngineThreads(cores, run.engines, PhysicalMemory());
        const int stretches = budget.m_Read.m_nStretches;
        const std::string decoder =
            stretches > 1 ? "s" + std::to_string(stretches) : std::to_string(budget.m_Read.m_nDecoder);
        std::printf("%-8d %9.1f %10.1f %7.2f %7.2f %7.1f %4d/%d %-9s %s/%d/%s\n", run.engines, run.seconds,
                    rate * 60, baseRate > 0 ? rate / baseRate : 0, 0.8 * ideal, run.cores, run.stored, tests,
                    run.tracks == tracks ? "same" : "DIFFERENT", decoder.c_str(), budget.m_Read.m_nConversion,
                    budget.m_bHeadThread ? "own" : "in");
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    // Each line as it comes: a run under load takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int tests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    // Past the video's 333 s: the whole of it.
    const int seconds = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    std::vector<int> counts;
    for (int i = 4; i < argc; ++i)
        counts.push_back(std::max(0, std::atoi(argv[i])));
    if (counts.empty())
        counts = {1, 2, 4, 8, 0};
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
    std::printf("%d tests of %s of open-field-mouse.mp4, %d cores\n", tests,
                seconds >= 1000 ? "the whole 333 s" : (std::to_string(seconds) + " s").c_str(), cores);

    // Rounds run every count in turn, so that a change of the machine's load falls on all of them.
    std::vector<std::vector<tRun>> all(counts.size());
    std::uint64_t tracks = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const std::string before = Load();
        std::vector<tRun> runs;
        for (size_t i = 0; i < counts.size(); ++i)
        {
            runs.push_back(Run(experiment, tests, counts[i]));
            all[i].push_back(runs.back());
            if (round == 0 && i == 0)
                tracks = runs.back().tracks;
            if (counts[i] == 0)
                std::printf("the batch measured %.2f cores an analysis and chose %d engines\n",
                            runs.back().cpuShare, runs.back().engines);
        }
        std::printf("round %d, load %s before, %s after\n", round + 1, before.c_str(), Load().c_str());
        PrintTable(runs, tests, cores, tracks);
    }
    if (rounds > 1)
    {
        std::vector<tRun> medians;
        for (const std::vector<tRun>& runs : all)
        {
            tRun median = runs.front();
            std::vector<double> seconds, used;
            for (const tRun& run : runs)
            {
                seconds.push_back(run.seconds);
                used.push_back(run.cores);
                median.stored = std::min(median.stored, run.stored);
                if (run.tracks != tracks)
                    median.tracks = run.tracks;
            }
            median.seconds = Median(seconds);
            median.cores = Median(used);
            medians.push_back(median);
        }
        std::printf("medians of %d rounds\n", rounds);
        PrintTable(medians, tests, cores, tracks);
    }
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
    return 0;
}
