#include "results/BatchAnalysis.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "db/Transaction.h"
#include "experiment/EngineRun.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/ReferenceImage.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/VideoRows.h"
#include "platform/FfmpegPictures.h"
#include "protocol/ProtocolFlowRunner.h"
#include "results/ReportData.h"
#include "video/VideoEngine.h"

#include <wx/filename.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;

// Another connection may hold the file for a while (a save, the user-interface thread's reads):
// 50 ms steps, 20 s in all.
constexpr int kBusyRetries = 400;
constexpr auto kBusyStep = std::chrono::milliseconds(50);
// How long the first engines run while their CPU use is measured.
constexpr auto kMeasureWindow = std::chrono::milliseconds(1000);
// An engine on the least threads busies at most this many cores: its read-ahead decoding, and its
// conversion and analysis, which together take less than another.
constexpr int kLeastEngineThreads = 2;
// Engines may ask for this much more than the cores to end a batch a round sooner: 12 engines
// wanting 127 % of the cores went as fast as 10 wanting 106 %.
constexpr double kMostOverCores = 1.25;

// The batch's own connections take turns on the file: tests are read together while the writer is
// not committing, or the reads, which no longer lock the file, fail half-way on its commit.
std::shared_mutex g_fileTurn;

bool IsBusyCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// One test's lines of the report, appended as a pass goes: a status line without its end is
// replaced by what follows it.
class CReportBlock
{
public:
    void Append(wxString text, int lineBreaks, bool replaceLast)
    {
        StripHtmlTags(text);
        std::lock_guard lock(m_mutex);
        if (replaceLast)
        {
            const size_t end = m_text.rfind('\n');
            if (end != wxString::npos)
                m_text.erase(end + 1);
            else
                m_text.clear();
        }
        m_text << text;
        for (int i = 0; i < lineBreaks; ++i)
            m_text << "\r\n";
    }
    wxString Text() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    wxString m_text;
};

// percent: how far the test's passes got, read by the writer for the progress bar; it never goes
// back when another pass starts.
class CCancelProgress : public IAnalysisProgress
{
public:
    CCancelProgress(const std::function<bool()>& cancelled, std::atomic<int>& percent)
        : m_cancelled(cancelled), m_percent(percent)
    {
    }
    bool HasWindow() const override { return false; }
    bool IsCancelled() const override { return m_cancelled && m_cancelled(); }
    void SetText(const wxString&) override {}
    void SetPercent(int percent) override
    {
        if (percent > m_percent.load())
            m_percent.store(percent);
    }

private:
    const std::function<bool()>& m_cancelled;
    std::atomic<int>& m_percent;
};

// The saved state of a test while another pass is tried.
struct tPassBackup
{
    CParamsDetection m_Params;
    CTestTrack m_Track;
    tInfosAnalyse m_Infos;
    std::int64_t m_DateAnalyse = 0;
    int m_Duration = 0;
    double m_Distance = 0, m_AverageSpeed = 0, m_MaxSpeed = 0, m_MaxRawSpeed = 0, m_AverageAccel = 0,
           m_MaxAccel = 0;
    int m_Inactive = 0;

    void Take(const CTestRecord& test)
    {
        m_Params = test.m_ParamsDetection;
        m_Track.Copy(test.m_Track);
        m_Infos = test.m_InfosAnalyse;
        m_DateAnalyse = test.m_DateAnalyse;
        m_Duration = test.m_Duration;
        m_Distance = test.m_Distance;
        m_AverageSpeed = test.m_AverageSpeed;
        m_MaxSpeed = test.m_MaxSpeed;
        m_MaxRawSpeed = test.m_MaxRawSpeed;
        m_AverageAccel = test.m_AverageAccel;
        m_MaxAccel = test.m_MaxAccel;
        m_Inactive = test.m_Inactive;
    }
    void Restore(CTestRecord& test) const
    {
        test.m_ParamsDetection = m_Params;
        test.m_Track.Copy(m_Track);
        test.m_InfosAnalyse = m_Infos;
        test.m_DateAnalyse = m_DateAnalyse;
        test.m_Duration = m_Duration;
        test.m_Distance = m_Distance;
        test.m_AverageSpeed = m_AverageSpeed;
        test.m_MaxSpeed = m_MaxSpeed;
        test.m_MaxRawSpeed = m_MaxRawSpeed;
        test.m_AverageAccel = m_AverageAccel;
        test.m_MaxAccel = m_MaxAccel;
        test.m_Inactive = m_Inactive;
    }
};

// The analysis of one test on one worker thread.
class CBatchTestRun
{
public:
    CBatchTestRun(const CResultsSnapshot& snapshot, const tAnimalSize& size, const tBatchJob& job,
                  const std::function<bool()>& cancelled, CReportBlock& report, SQLite::Database& db,
                  const tEngineThreads& threads, std::atomic<int>& percent)
        : m_snapshot(snapshot), m_size(size), m_job(job), m_cancelled(cancelled), m_report(report), m_db(db),
          m_threads(threads), m_percent(percent)
    {
    }

    tBatchOutcome Run(int index);

private:
    bool Cancelled() const { return m_cancelled && m_cancelled(); }
    bool AnalysePass(CVideoEngine& engine, CTestRecord& test, int pass, double& rate);
    // The analysed test of the same video whose parameters may do better; null when none.
    const CInfosTest* FindOtherTest(const CTestRecord& test) const;
    // Runs one more pass; keeps it unless its rate is lower than the best.
    void TryPass(CVideoEngine& engine, CTestRecord& test, int pass, tBatchOutcome& outcome, int& kept);

    const CResultsSnapshot& m_snapshot;
    const tAnimalSize& m_size;
    const tBatchJob& m_job;
    const std::function<bool()>& m_cancelled;
    CReportBlock& m_report;
    // The worker's own connection.
    SQLite::Database& m_db;
    const tEngineThreads m_threads;
    std::atomic<int>& m_percent;
};

// The report of every test so far, in the tests' order. A running test's status line has no end
// yet: the next test's lines start on a line of their own all the same.
wxString JoinReportBlocks(const std::vector<CReportBlock>& blocks)
{
    wxString report;
    for (const CReportBlock& block : blocks)
    {
        const wxString text = block.Text();
        if (text.empty())
            continue;
        if (!report.empty() && !report.EndsWith("\n"))
            report << "\r\n";
        report << text;
    }
    return report;
}

// One read of the file in the batch's turn, tried again while another connection holds it.
bool ReadWithRetry(SQLite::Database& db, const std::function<bool()>& cancelled,
                   const std::function<bool()>& read)
{
    for (int attempt = 0;; ++attempt)
    {
        db.ClearLastError();
        bool done = false;
        {
            std::shared_lock turn(g_fileTurn);
            done = read();
        }
        if (done && !IsBusyCode(db.GetLastError()))
            return true;
        if (!IsBusyCode(db.GetLastError()) || attempt >= kBusyRetries || (cancelled && cancelled()))
            return false;
        std::this_thread::sleep_for(kBusyStep);
    }
}

bool LoadWithRetry(SQLite::Database& db, const CInfosTestContext& context, CTestRecord& test, bool points,
                   const std::function<bool()>& cancelled)
{
    const int id = test.m_Id;
    return ReadWithRetry(db, cancelled,
                         [&]
                         {
                             test.Reset();
                             test.m_Id = id;
                             return LoadTest(db, context, test, points);
                         });
}

tBatchOutcome CBatchTestRun::Run(int index)
{
    SQLite::Database& db = m_db;
    tBatchOutcome outcome;
    const int id = m_job.m_Ids[index];
    auto test = std::make_unique<CTestRecord>();
    test->m_Id = id;
    if (!LoadWithRetry(db, m_snapshot, *test, true, m_cancelled))
        return outcome;
    const int count = static_cast<int>(m_job.m_Ids.size());
    m_report.Append(FormatLang(IDS_BATCH_TEST_HEADING, test->GetTitle(m_snapshot, true), index + 1, count), 1,
                    true);

    const CVideoFile* video = m_snapshot.FindVideo(test->m_Source);
    const wxString path = test->GetVideoFilePath(m_snapshot, false, false);
    CVideoEngine engine;
    engine.Run().Reading().m_readThreads = m_threads.m_Read;
    engine.Run().Reading().m_bPipelinedHead = m_threads.m_bHeadThread;
    CFrameTimeTable times;
    tVideoOpenInfo info;
    info.m_nId = video ? video->m_Id : -1;
    info.m_pTimes = &times;
    if (!video || path.empty() || !wxFileName::FileExists(path) ||
        !ReadWithRetry(db, m_cancelled, [&] { return LoadVideoFrameTimes(db, video->m_Id, times); }) ||
        engine.OpenVideoFile(&path, &info) != kOpenDone)
    {
        m_report.Append(LangString(IDS_BATCH_VIDEO_MISSING), 2, false);
        outcome.m_pRecord = std::move(test);
        return outcome;
    }

    engine.Display().m_bShowStoredTrack = test->GetStatus(m_snapshot, false) == TestStatus::Analysed;
    test->RefreshProtocol(m_snapshot);
    test->m_EffectiveAdjust.SetZoneLayer(m_snapshot.FindProtocolZones(test->m_IdProtocol));
    test->m_EffectiveAdjust.ApplyToZones(test->m_Protocol.m_Zones, true);
    engine.SetArena(&test->m_Protocol.m_Zones, &test->m_EffectiveAdjust);

    int kept = 1;
    int pass = 0;
    AnalysePass(engine, *test, pass, outcome.m_dBestRate);
    const auto wantsMore = [&]
    { return m_job.m_nTargetRate > 0 && m_job.m_nTargetRate > outcome.m_dBestRate && !Cancelled(); };
    if (wantsMore() && test->m_ParamsDetection.m_nMode != DetectionMode::Automatic)
    {
        tPassBackup backup;
        backup.Take(*test);
        pass = 1;
        test->m_ParamsDetection.m_nMode = DetectionMode::Automatic;
        double rate = 0;
        AnalysePass(engine, *test, pass, rate);
        if (rate < outcome.m_dBestRate)
            backup.Restore(*test);
        else
        {
            outcome.m_dBestRate = rate;
            kept = 2;
            outcome.m_bParamsChanged = true;
        }
    }
    if (wantsMore())
        if (const CInfosTest* other = FindOtherTest(*test))
        {
            CTestRecord candidate;
            candidate.m_Id = other->m_Id;
            if (LoadWithRetry(db, m_snapshot, candidate, false, m_cancelled) &&
                candidate.m_ParamsDetection.IsDifferent(test->m_ParamsDetection))
            {
                tPassBackup backup;
                backup.Take(*test);
                ++pass;
                test->m_ParamsDetection = candidate.m_ParamsDetection;
                double rate = 0;
                AnalysePass(engine, *test, pass, rate);
                if (rate < outcome.m_dBestRate)
                    backup.Restore(*test);
                else
                {
                    outcome.m_dBestRate = rate;
                    kept = pass + 1;
                    outcome.m_bParamsChanged = true;
                }
            }
        }
    if (pass >= 1)
        m_report.Append("\r\n" + FormatLang(IDS_BATCH_KEPT_PASS, kept), 1, false);
    m_report.Append(wxString(), 1, false);
    engine.CloseSource(true);
    outcome.m_bCancelled = Cancelled();
    outcome.m_pRecord = std::move(test);
    return outcome;
}

const CInfosTest* CBatchTestRun::FindOtherTest(const CTestRecord& test) const
{
    const CVideoFile* video = m_snapshot.FindVideo(test.m_Source);
    if (!video)
        return nullptr;
    for (auto use = video->m_Uses.rbegin(); use != video->m_Uses.rend(); ++use)
    {
        if (use->m_IdTest == test.m_Id)
            continue;
        const CInfosTest* other = m_snapshot.FindTest(use->m_IdTest);
        const bool inBatch =
            std::find(m_job.m_Ids.begin(), m_job.m_Ids.end(), use->m_IdTest) != m_job.m_Ids.end();
        // Only the last other use is tried, usable or not.
        return other && other->m_DateAnalyse != 0 && !other->IsExcluded() && !inBatch ? other : nullptr;
    }
    return nullptr;
}

bool CBatchTestRun::AnalysePass(CVideoEngine& engine, CTestRecord& test, int pass, double& rate)
{
    rate = 0;
    CParamsDetection& params = test.m_ParamsDetection;
    test.m_InfosAnalyse.m_nStamp = params.m_nStamp;
    engine.SetTestDetection(ResolveTestDetection(&test, m_snapshot, m_size));
    test.m_Track.RemoveAll();
    engine.Snapshot().Reset();
    engine.SetTrackData(nullptr);
    engine.ResetTrackingState();
    const auto start = Clock::now();
    bool prepared = false;
    for (int attempt = 0;; ++attempt)
    {
        m_db.ClearLastError();
        prepared = PrepareReferenceImage(params, &test, m_snapshot, &m_db);
        if (prepared || !IsBusyCode(m_db.GetLastError()) || attempt >= kBusyRetries || Cancelled())
            break;
        std::this_thread::sleep_for(kBusyStep);
    }
    if (!prepared)
    {
        m_report.Append(FormatLang(IDS_BATCH_REFERENCE_FAILED, pass + 1), 1, true);
        return false;
    }
    engine.SetReferenceImage(params.m_imgRef);
    m_report.Append(LangString(IDS_BATCH_PASS_RUNNING), 0, false);
    const CProtocol* protocol = m_snapshot.FindProtocol(test.m_IdProtocol);
    CProtocolFlowRunner flow(test.m_Protocol, &test.m_EffectiveAdjust, &test);
    CCancelProgress progress(m_cancelled, m_percent);
    engine.AnalyseVideoSync({test.GetTitle(m_snapshot, true), protocol && protocol->m_HeadDetection}, flow,
                            progress);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (Cancelled())
        return false;

    TakeAnalysisRun(engine, test);
    const tVideoRunSummary run = engine.GetRunSummary();
    test.UpdateAnalysisSummary(m_snapshot, &run, true);
    const tTrackingShare share = test.MeasureTracking(false);
    rate = share.Percent();

    const wxString gap = FormatLongestGap(share.m_nLongestGapMs);
    const wxString rateText = gap.empty() || rate >= 100 ? FormatLang(IDS_BATCH_RATE, rate)
                                                         : FormatLang(IDS_BATCH_RATE_GAP, rate, gap);
    const int seconds = static_cast<int>((elapsed + 500) / 1000);
    const wxString passText = pass > 0 || m_job.m_nTargetRate > rate
                                  ? FormatLang(IDS_BATCH_PASS_DONE_NTH, pass + 1, seconds)
                                  : FormatLang(IDS_BATCH_PASS_DONE, seconds);
    m_report.Append(passText + " ", 0, true);
    m_report.Append(rateText, 1, false);
    return true;
}

// Commits one analysed test; false when nothing was written.
bool WriteOutcome(SQLite::Database& db, CResultsSnapshot& snapshot, tBatchOutcome& outcome)
{
    CTestRecord& test = *outcome.m_pRecord;
    // The readers wait for the turn only while the file is written, not while another connection
    // keeps the writer out.
    std::unique_lock turn(g_fileTurn, std::defer_lock);
    std::optional<SQLite::Transaction> write;
    for (int attempt = 0;; ++attempt)
    {
        turn.lock();
        write.emplace(db);
        if (*write || !IsBusyCode(db.GetLastError()) || attempt >= kBusyRetries)
            break;
        write.reset();
        turn.unlock();
        std::this_thread::sleep_for(kBusyStep);
    }
    if (!*write)
        return false;
    bool ok = true;
    if (outcome.m_bParamsChanged)
    {
        test.m_ParamsDetection.m_nStamp = test.m_InfosAnalyse.m_nStamp;
        ok = db.Execute("update Tests set ParamsDetection=? where Id=?",
                        {FormatParamsDetection(test.m_ParamsDetection), test.m_Id}) == SQLITE_OK;
    }
    if (ok)
        SaveTestPoints(db, snapshot, test);
    return CommitExperimentWrite(*write);
}

} // namespace

std::vector<int> FindBatchCandidates(const CExperiment& experiment)
{
    std::vector<int> ids;
    for (const auto& [id, test] : experiment.Tests())
        if (test->GetStatus(experiment, true) == TestStatus::Acquired)
            ids.push_back(id);
    return ids;
}

double BatchRate(int tracked, int frames)
{
    return TrackingPercent(tracked, frames);
}

size_t PhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(size) : 0;
}

tEngineThreads ChooseEngineThreads(int cores, int engines, size_t memory)
{
    tEngineThreads threads;
    // Alone, an engine takes what the program's own analysis takes.
    if (engines <= 1)
        return threads;
    const int share = std::max(1, cores / std::max(1, engines));
    // The read-ahead only decodes while two threads convert the frames after it, each frame whole:
    // decoding and converting on the read-ahead's one thread held every engine back.
    threads.m_Read.m_nConversion = 2;
    // Decoding is the work. FFmpeg's frame threads wait on each other: H.264 and HEVC go faster on
    // single-threaded decoders each taking a stretch between IDR frames. Their frames decoded
    // ahead take a quarter of the memory at most in all engines.
    constexpr size_t kMostStretchBytes = size_t(768) << 20;
    threads.m_Read.m_nStretchBytes = std::min(kMostStretchBytes, memory / 4 / static_cast<size_t>(engines));
    if (share < 3)
    {
        // The head step stays on the analysis thread: handing frames over costs more than a busy
        // core gains. Two stretches all the same: while every engine runs, the decoders ahead only
        // wait for room, at no more CPU a frame than one decoder; the engines left at the batch's
        // end, fewer than it started with, decode on two cores rather than one.
        threads.m_bHeadThread = false;
        threads.m_Read.m_nDecoder = 1;
        threads.m_Read.m_nStretches = 2;
        return threads;
    }
    // With more, as many stretches as the share leaves beside the conversion, analysis and head
    // step; more gained nothing.
    threads.m_Read.m_nStretches = std::max(2, share - 3);
    // Other codecs, and each video's first stretch (all of it without a later IDR frame), on
    // frame threads: one more than the share kept 2 and 4 engines busiest. Past
    // FFmpeg's own most, each frame thread only adds a frame held and its memory.
    constexpr int kMostDecoderThreads = 16;
    threads.m_Read.m_nDecoder = std::clamp(share + 1, 1, kMostDecoderThreads);
    return threads;
}

int ChooseEngineCount(int cores, double cpuShare, int tests)
{
    cores = std::max(1, cores);
    tests = std::max(1, tests);
    int engines = cpuShare > 0 ? static_cast<int>(cores / cpuShare) : cores;
    engines = std::max(1, std::min({engines, cores, tests}));
    if (cpuShare <= 0)
        return engines;
    // Tests of one length end in rounds: 20 on 9 engines take three, the last on two engines
    // while the others wait. A few more engines than the cores hold at full speed can save a
    // round, each running that much slower: the count that ends first is taken.
    const auto ends = [&](int k) { return ((tests + k - 1) / k) * std::max(1.0, k * cpuShare / cores); };
    const int most = std::min({cores, tests, static_cast<int>(kMostOverCores * cores / cpuShare)});
    double best = ends(engines);
    for (int k = engines + 1; k <= most; ++k)
    {
        if (ends(k) < best - 1e-9)
        {
            best = ends(k);
            engines = k;
        }
    }
    return engines;
}

void RunBatchQueue(const CResultsSnapshot& snapshot, const wxString& dbPath, const tAnimalSize& defaultSize,
                   tBatchJob& job, const tBatchHost& host)
{
    job.m_strReport.clear();
    job.m_nEnginesUsed = 0;
    job.m_dCpuShare = 0;
    const int count = static_cast<int>(job.m_Ids.size());
    const std::function<bool()>& cancelled = host.m_IsCancelled;
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    SQLite::Database writer;
    if (count == 0 || !OpenExperimentDb(writer, &dbPath, false, false, false) || isCancelled())
        return;
    // The writer's summaries change the snapshot's figures only (it answers no one else).
    CResultsSnapshot& writable = const_cast<CResultsSnapshot&>(snapshot);
    // Each test's reader takes the decoded pictures the tests before it let go, rather than make
    // and zero its own again.
    const platform::CPictureReuse pictures;

    std::vector<CReportBlock> blocks(count);
    // Per test, how far its analysis got: the bar moves while tests run, not only as they end.
    std::vector<std::atomic<int>> percents(count);
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<tBatchOutcome> finished;
    std::atomic<int> next{0};
    int running = 0;

    int shownPercent = -1;
    // Finished tests count whole; running ones by their frames.
    const auto showProgress = [&]
    {
        if (!host.m_SetProgress || isCancelled())
            return;
        long long sum = 0;
        for (const std::atomic<int>& percent : percents)
            sum += percent.load();
        const int percent = static_cast<int>(sum / count);
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        host.m_SetProgress(percent);
    };
    const auto publish = [&]
    {
        if (!host.m_SetLog || isCancelled())
            return;
        host.m_SetLog(JoinReportBlocks(blocks));
    };
    const auto worker = [&](const tEngineThreads budget)
    {
        SQLite::Database db;
        const bool open = OpenExperimentDb(db, &dbPath, false, false, false);
        for (int index = next++; index < count && !isCancelled(); index = next++)
        {
            tBatchOutcome outcome;
            if (open)
            {
                CBatchTestRun run(snapshot, defaultSize, job, cancelled, blocks[index], db, budget,
                                  percents[index]);
                outcome = run.Run(index);
            }
            percents[index].store(100);
            std::lock_guard lock(mutex);
            finished.push_back(std::move(outcome));
            wake.notify_all();
        }
        std::lock_guard lock(mutex);
        --running;
        wake.notify_all();
    };

    std::vector<std::thread> threads;
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // sharing: how many engines the threads of the new ones are counted for.
    const auto startWorkers = [&](int total, int sharing)
    {
        const tEngineThreads budget = ChooseEngineThreads(cores, sharing, PhysicalMemory());
        while (static_cast<int>(threads.size()) < total)
        {
            {
                std::lock_guard lock(mutex);
                ++running;
            }
            threads.emplace_back(worker, budget);
        }
    };
    int engines = job.m_nEngines > 0 ? std::min(job.m_nEngines, count) : 0;
    // While one analysis' share is measured, as many engines run as the cores hold whatever that
    // share, each on the least threads; the others start once it is known.
    const int measured = std::min(count, std::max(1, cores / kLeastEngineThreads));
    const auto measureStart = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    if (engines > 0)
        startWorkers(engines, engines);
    else
        startWorkers(measured, measured < count ? cores : count);

    std::unique_lock lock(mutex);
    for (;;)
    {
        wake.wait_for(lock, std::chrono::milliseconds(200));
        if (engines == 0 &&
            (Clock::now() - measureStart >= kMeasureWindow || !finished.empty() || running == 0))
        {
            const double wall = std::chrono::duration<double>(Clock::now() - measureStart).count();
            job.m_dCpuShare = wall > 0 ? (ProcessCpuSeconds() - cpuStart) / wall / measured : 0;
            engines = std::max(measured, ChooseEngineCount(cores, job.m_dCpuShare, count));
            lock.unlock();
            startWorkers(engines, engines);
            lock.lock();
        }
        while (!finished.empty())
        {
            tBatchOutcome outcome = std::move(finished.front());
            finished.pop_front();
            lock.unlock();
            if (outcome.m_pRecord && !outcome.m_bCancelled && outcome.m_dBestRate > 0 &&
                WriteOutcome(writer, writable, outcome) && host.m_Stored)
                host.m_Stored(*outcome.m_pRecord);
            lock.lock();
        }
        lock.unlock();
        publish();
        showProgress();
        lock.lock();
        if (running == 0 && finished.empty())
            break;
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();
    job.m_nEnginesUsed = static_cast<int>(threads.size());
    job.m_strReport = JoinReportBlocks(blocks);
    if (isCancelled())
        job.m_strReport << "\r\n" << LangString(IDS_BATCH_CANCELLED) << "\r\n";
}
