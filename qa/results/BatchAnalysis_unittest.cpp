// The batch queue on synthetic videos: several engines give the tracks and the report of one, the
// passes and what is stored follow the rates, a cancel or a busy file loses nothing finished.
#include "results/BatchAnalysis.h"

#include "core/AppCore.h"
#include "detect/ParamsDetection.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "results/ReportData.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>
#include <utility>

namespace
{

// A dark animal half-way round a circle, then still, at 25 fps; without it, an animal of the
// floor's colour, which nothing can find.
void WriteVideo(const std::filesystem::path& path, bool withAnimal, int frames)
{
    testlib::SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.fps = 25;
    spec.frameCount = frames;
    spec.arena.centre = {160, 125};
    spec.arena.radius = 100;
    const testlib::Path circle = testlib::CirclePath(spec.arena.centre, 60, 100);
    spec.path = [circle](int frame) { return circle(std::min(frame, 45)); };
    if (!withAnimal)
        spec.animal.colour = spec.floorColour;
    testlib::SyntheticVideo(spec).Write(path, testlib::VideoFormat::MjpgAvi);
}

wxString GreyRange(int maximum)
{
    CParamsDetection params;
    params.m_nMode = DetectionMode::Grey;
    params.m_nGrayMin = 0;
    params.m_nGrayMax = maximum;
    params.m_nSizeFilter = 0;
    wxString text = FormatParamsDetection(params);
    text.Replace("'", "''");
    return text;
}

struct tFixtureTest
{
    int m_Id;
    int m_IdVideo;
    // Grey levels up to this count as animal.
    int m_nGreyMax = 100;
};

class BatchFixture : public testing::Test
{
protected:
    void SetUp() override { AppCore().m_Language.SetInterfaceLanguage(1033); }
    void TearDown() override
    {
        if (m_pExperiment)
        {
            m_pExperiment->Document().SetModifiedFlag(false);
            m_pExperiment->Close(true);
        }
    }

    // One protocol with a round arena; one video a file (the first with no animal when asked).
    void Build(const std::vector<tFixtureTest>& tests, int videos, bool emptyFirstVideo = false,
               int longVideo = -1)
    {
        std::vector<std::string> sql = {
            wxString::Format(
                "insert into Protocols(Id, Name, Width, Height, Diagram, RulerLength, RulerUnit) "
                "values (1, 'Circle', 320, 240, '%s', 100, 1)",
                kDefaultFlow)
                .utf8_string(),
            "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
            "(1, 1, 'arena', 1, 2, '60;25;260;225'), (2, 1, 'ruler', 0, 4, '60;125;260;125')"};
        for (int v = 1; v <= videos; ++v)
        {
            const auto file = m_file.Dir().File(wxString::Format("video%d.avi", v).ToStdString());
            WriteVideo(file, !(emptyFirstVideo && v == 1), v == longVideo ? 3000 : 60);
            CVideoFile measured;
            EXPECT_TRUE(measured.InitFromFile(wxString::FromUTF8(file.string()), false));
            sql.push_back(
                wxString::Format("insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, "
                                 "Height) values (%d, 'v%d', '%s', %lld, %d, %d, 320, 240)",
                                 v, v, wxString::FromUTF8(file.string()),
                                 static_cast<long long>(measured.m_DateAcq), measured.m_NbFrames,
                                 measured.m_Duration)
                    .utf8_string());
            m_Measured.push_back(std::move(measured));
        }
        for (const tFixtureTest& t : tests)
        {
            sql.push_back(
                wxString::Format("insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) "
                                 "values (%d, 'T%d', 1, %d, '%s')",
                                 t.m_Id, t.m_Id, t.m_IdVideo, GreyRange(t.m_nGreyMax))
                    .utf8_string());
            sql.push_back(wxString::Format("insert into TestsPoints(Id) values (%d)", t.m_Id).utf8_string());
        }
        for (const std::string& statement : sql)
        {
            wxString error;
            ASSERT_TRUE(testlib::ExecuteSql(m_file.Path(), {statement.c_str()}, &error)) << error;
        }
        {
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            for (const CVideoFile& video : m_Measured)
                db.WriteBlob(
                    wxString::Format("update Videos set ListePoints=? where Id=%d",
                                     static_cast<int>(&video - m_Measured.data()) + 1),
                    BuildFrameTimesBlob(video, video.m_FrameTimes.IsEmpty() ? nullptr : &video.m_FrameTimes),
                    {});
        }
        m_pExperiment = std::make_unique<CExperiment>();
        ASSERT_TRUE(m_pExperiment->Open(m_file.Path(), false));
        ASSERT_TRUE(m_pExperiment->FinishWorkingCopy());
    }

    void Run(tBatchJob& job, const std::function<bool()>& cancelled = {},
             const std::function<void(const wxString&)>& log = {})
    {
        CResultsSnapshot snapshot(*m_pExperiment);
        tBatchHost host;
        host.m_IsCancelled = cancelled;
        host.m_SetLog = log;
        host.m_Stored = [this](const CInfosTest& summary)
        {
            std::lock_guard lock(m_mutex);
            m_Stored.push_back(summary.m_Id);
        };
        RunBatchQueue(snapshot, m_pExperiment->GetWorkingPath(), m_pExperiment->m_DefaultAnimalSize, job,
                      host);
    }

    // The track stored in the file: (frame, x, y) of every sample.
    std::vector<std::array<int, 3>> StoredTrack(int id)
    {
        SQLite::Database db;
        EXPECT_EQ(SQLITE_OK, db.Open(m_pExperiment->GetWorkingPath()));
        CTestRecord test;
        test.m_Id = id;
        EXPECT_TRUE(LoadTest(db, *m_pExperiment, test, true));
        std::vector<std::array<int, 3>> samples;
        for (int i = 0; i < test.m_Track.GetPointCount(); ++i)
        {
            const tMyPoint* p = test.m_Track.GetPointAt(i);
            samples.push_back({p->NumFrame, p->ImgX, p->ImgY});
        }
        return samples;
    }

    std::int64_t StoredDate(int id)
    {
        SQLite::Database db;
        EXPECT_EQ(SQLITE_OK, db.Open(m_pExperiment->GetWorkingPath()));
        SQLite::TablePtr row = db.Query("select DateAnalyse from Tests where Id=?", {id});
        return row.MoveFirst() ? row->GetInt64("DateAnalyse") : -1;
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"batch.mvdb"};
    std::unique_ptr<CExperiment> m_pExperiment;
    std::mutex m_mutex;
    std::vector<int> m_Stored;
    std::vector<CVideoFile> m_Measured;
};

TEST_F(BatchFixture, FourEnginesGiveTheTracksAndTheReportOfOne)
{
    Build({{1, 1}, {2, 2}, {3, 1}, {4, 2}}, 2);
    tBatchJob one;
    one.m_Ids = {1, 2, 3, 4};
    one.m_nEngines = 1;
    Run(one);
    ASSERT_EQ(4u, m_Stored.size()) << one.m_strReport;
    std::vector<std::vector<std::array<int, 3>>> tracks;
    for (int id : one.m_Ids)
    {
        tracks.push_back(StoredTrack(id));
        EXPECT_GE(tracks.back().size(), 58u) << "test " << id;
    }

    // Four engines on a share of the threads each, then the count the batch chooses itself.
    const auto withoutDurations = [](const wxString& report)
    { return std::regex_replace(report.utf8_string(), std::regex("Analysed in [0-9]+ s"), "Analysed in"); };
    for (int engines : {4, 0})
    {
        SCOPED_TRACE(testing::Message() << engines << " engines asked");
        m_Stored.clear();
        tBatchJob many;
        many.m_Ids = {1, 2, 3, 4};
        many.m_nEngines = engines;
        Run(many);
        if (engines > 0)
        {
            EXPECT_EQ(engines, many.m_nEnginesUsed);
        }
        else
        {
            EXPECT_GE(many.m_nEnginesUsed, 1);
            EXPECT_LE(many.m_nEnginesUsed, 4);
            EXPECT_GT(many.m_dCpuShare, 0);
        }
        ASSERT_EQ(4u, m_Stored.size());
        for (size_t i = 0; i < many.m_Ids.size(); ++i)
            EXPECT_EQ(tracks[i], StoredTrack(many.m_Ids[i])) << "test " << many.m_Ids[i];
        // The same but for how long each analysis took, which a loaded machine stretches.
        EXPECT_EQ(withoutDurations(one.m_strReport), withoutDurations(many.m_strReport));
        // In the list's order, whatever order the engines finished in.
        const wxString& report = many.m_strReport;
        EXPECT_LT(report.Find("T1 (1 of 4)"), report.Find("T2 (2 of 4)"));
        EXPECT_LT(report.Find("T3 (3 of 4)"), report.Find("T4 (4 of 4)"));
        EXPECT_EQ(wxNOT_FOUND, report.Find("kept")) << "no target: one pass each";
    }
}

TEST_F(BatchFixture, PassesAndWhatIsStoredFollowTheRates)
{
    // 1: tracked; 2: an empty video, nothing detected; 3: a video file that is gone.
    Build({{1, 2}, {2, 1}, {3, 3}}, 3, true);
    std::filesystem::remove(m_file.Dir().File("video3.avi"));
    tBatchJob job;
    job.m_Ids = {1, 2, 3};
    job.m_nEngines = 2;
    // Above any rate: each test tries the automatic mode too, and keeps the better pass.
    job.m_nTargetRate = 101;
    Run(job);
    EXPECT_EQ(std::vector<int>{1}, m_Stored);
    EXPECT_GT(StoredDate(1), 0);
    EXPECT_EQ(0, StoredDate(2)) << "a pass detecting nothing is not saved";
    EXPECT_EQ(0, StoredDate(3));
    const wxString& report = job.m_strReport;
    EXPECT_NE(wxNOT_FOUND, report.Find("Pass 2")) << report;
    EXPECT_NE(wxNOT_FOUND, report.Find("Detection rate: 0.0 %")) << report;
    EXPECT_NE(wxNOT_FOUND, report.Find("The video of this test is missing or cannot be read.")) << report;
    // The parameters stored are those of the kept pass: its own (grey range) or the automatic set-up.
    const int first = report.Find("T1 (1 of 3)");
    const int kept = report.find("kept.", first);
    ASSERT_NE(wxNOT_FOUND, kept);
    const bool keptFirst = report.Mid(kept - 7, 7).Contains("1");
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_pExperiment->GetWorkingPath()));
    SQLite::TablePtr row = db.Query("select ParamsDetection from Tests where Id=1", {});
    ASSERT_TRUE(row.MoveFirst());
    CParamsDetection stored;
    ParseParamsDetection(stored, row->GetString("ParamsDetection"));
    EXPECT_EQ(keptFirst ? DetectionMode::Grey : DetectionMode::Automatic, stored.m_nMode) << report;
}

TEST_F(BatchFixture, CancelKeepsWhatFinishedAndSavesNothingElse)
{
    // The second and third tests run long enough to be cut.
    Build({{1, 1}, {2, 2}, {3, 2}}, 2, false, 2);
    tBatchJob job;
    job.m_Ids = {1, 2, 3};
    job.m_nEngines = 1;
    Run(job,
        [this]
        {
            std::lock_guard lock(m_mutex);
            return !m_Stored.empty();
        });
    EXPECT_EQ(std::vector<int>{1}, m_Stored);
    EXPECT_GT(StoredDate(1), 0);
    EXPECT_EQ(0, StoredDate(2));
    EXPECT_EQ(0, StoredDate(3));
    EXPECT_TRUE(job.m_strReport.EndsWith("Batch analysis cancelled.\r\n")) << job.m_strReport;
}

TEST_F(BatchFixture, LiveReportStartsEachTestOnALineOfItsOwn)
{
    // Two long tests at once: the first one's status line is still open when the second's begin.
    Build({{1, 1}, {2, 1}}, 1, false, 1);
    tBatchJob job;
    job.m_Ids = {1, 2};
    job.m_nEngines = 2;
    std::vector<wxString> logs;
    Run(job, {},
        [&](const wxString& log)
        {
            std::lock_guard lock(m_mutex);
            logs.push_back(log);
        });
    bool bothRunning = false;
    for (const wxString& log : logs)
    {
        const int second = log.Find("Test T2 (2 of 2)");
        if (second == wxNOT_FOUND)
            continue;
        wxString before = log.Left(second);
        EXPECT_TRUE(before.EndsWith("\n")) << log;
        while (before.EndsWith("\n") || before.EndsWith("\r"))
            before.RemoveLast();
        bothRunning = bothRunning || before.EndsWith("Analysing...");
    }
    EXPECT_TRUE(bothRunning) << "no report was published while both tests ran";
    EXPECT_EQ(2u, m_Stored.size());
}

TEST_F(BatchFixture, AFileHeldByAnotherConnectionIsWaitedFor)
{
    Build({{1, 1}, {2, 1}}, 1);
    SQLite::Database other;
    ASSERT_EQ(SQLITE_OK, other.Open(m_pExperiment->GetWorkingPath()));
    ASSERT_EQ(SQLITE_OK, other.Execute("begin exclusive transaction", {}));
    std::thread release(
        [&other]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            other.Execute("commit transaction", {});
        });
    tBatchJob job;
    job.m_Ids = {1, 2};
    job.m_nEngines = 2;
    Run(job);
    release.join();
    EXPECT_EQ(2u, m_Stored.size());
    EXPECT_GT(StoredDate(1), 0);
    EXPECT_GT(StoredDate(2), 0);
}

TEST(BatchEngines, CountFollowsTheCoresAndOneAnalysisShare)
{
    struct
    {
        int cores;
        double share;
        int tests;
        int engines;
    } cases[] = {
        {16, 1.0, 20, 16},
        {16, 0.9, 20, 16},
        {16, 2.0, 3, 3},
        {4, 6.0, 20, 1},
        {8, 0.0, 20, 8},
        {0, 1.0, 5, 1},
        // A round saved by a few engines more than the cores hold at full speed: 8 engines would
        // take three rounds of 20 tests, 10 take two at 1.25 times as long each.
        {16, 2.0, 20, 10},
        {15, 1.6, 20, 10},
        {16, 3.0, 12, 6},
        // Not when the round saved costs more than it gains (6 engines would still take four
        // rounds), nor past a quarter over the cores (14 would take three rounds of 40).
        {16, 3.0, 20, 5},
        {15, 1.6, 40, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.engines, ChooseEngineCount(c.cores, c.share, c.tests))
            << c.cores << " cores, " << c.share << " a run, " << c.tests << " tests";
}

// Engines sharing the cores must not ask for many more threads than the cores run, or each waits
// for the others; one engine alone keeps what the program's own analysis takes.
TEST(BatchEngines, ThreadsOfEnginesSharingTheCoresFitThem)
{
    constexpr size_t kGiB = size_t(1) << 30;
    const tEngineThreads alone = ChooseEngineThreads(15, 1, 16 * kGiB);
    const tEngineThreads usual;
    EXPECT_EQ(usual.m_Read.m_nDecoder, alone.m_Read.m_nDecoder);
    EXPECT_EQ(usual.m_Read.m_nConversion, alone.m_Read.m_nConversion);
    EXPECT_EQ(usual.m_bHeadThread, alone.m_bHeadThread);
    for (int cores : {1, 2, 4, 8, 15, 16, 32, 64})
        for (int engines = 2; engines <= 64; ++engines)
        {
            const tEngineThreads t = ChooseEngineThreads(cores, engines, 16 * kGiB);
            ASSERT_GE(t.m_Read.m_nDecoder, 1) << "0 would let FFmpeg take every core";
            // Stretch decoders, one thread each, within the same bound as frame threads.
            EXPECT_LE(engines * t.m_Read.m_nStretches, std::max(cores, engines) + engines)
                << engines << " engines on " << cores << " cores";
            ASSERT_GE(t.m_Read.m_nConversion, 1);
            // The decoder's threads, the busiest, at most one more an engine than its share of the
            // cores (they wait on each other part of the time); two conversion threads at most,
            // which share the rest with the analysis.
            EXPECT_LE(engines * t.m_Read.m_nDecoder, std::max(cores, engines) + engines)
                << engines << " engines on " << cores << " cores";
            EXPECT_LE(t.m_Read.m_nConversion, 2) << engines << " engines on " << cores << " cores";
            EXPECT_LE(t.m_Read.m_nDecoder, 16) << engines << " engines on " << cores << " cores";
        }
    // Engines with cores to spare use them: a share of 3 cores decodes on more than one thread,
    // or the read-ahead decoding and converting alone holds the engine back.
    EXPECT_GT(ChooseEngineThreads(16, 2, 16 * kGiB).m_Read.m_nDecoder, 1);
    for (int cores : {12, 15, 16})
    {
        const tEngineThreads t = ChooseEngineThreads(cores, 4, 16 * kGiB);
        EXPECT_TRUE(t.m_bHeadThread) << cores << " cores";
        EXPECT_GE(t.m_Read.m_nDecoder, 2) << cores << " cores";
        EXPECT_GE(t.m_Read.m_nStretches, 2) << cores << " cores";
    }
    // On a share under three cores the engines left at the batch's end, fewer than it started
    // with, still decode on two threads; the head step stays on the analysis thread.
    const std::pair<int, int> small[] = {{15, 8}, {15, 10}, {16, 16}, {4, 3}};
    for (const auto& [cores, engines] : small)
    {
        const tEngineThreads t = ChooseEngineThreads(cores, engines, 16 * kGiB);
        EXPECT_FALSE(t.m_bHeadThread) << engines << " engines on " << cores << " cores";
        EXPECT_EQ(2, t.m_Read.m_nStretches) << engines << " engines on " << cores << " cores";
    }
    // The stretches' frames decoded ahead, in all engines, hold a quarter of the memory at most.
    for (size_t memory : {kGiB / 2, 4 * kGiB, 16 * kGiB, 256 * kGiB})
        for (int engines : {2, 3, 4, 8, 16, 64})
        {
            const tEngineThreads t = ChooseEngineThreads(16, engines, memory);
            EXPECT_GT(t.m_Read.m_nStretchBytes, 0u) << engines << " engines";
            EXPECT_LE(engines * t.m_Read.m_nStretchBytes, memory / 4) << engines << " engines";
        }
}

} // namespace
