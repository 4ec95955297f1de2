// The report-data cache over an experiment of one-hour tests: a report per type computed cold
// (no cached rows) and read warm (every row cached), and the decoding of one test's rows alone.
// Usage: bench_results [tests]   (default 200; the file lies under /var/tmp and is removed)
#include "BenchCommon.h"
#include "db/SQLite.h"
#include "db/Transaction.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ProtocolRows.h"
#include "experiment/TestRecord.h"
#include "results/ReportData.h"
#include "testlib/TestEnvironment.h"
#include "zones/DrawRect.h"

#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kFps = 30;
// 3600 s at 30 frames a second: 108,000 samples in each test.
constexpr int kSamples = 3600 * kFps;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Encoded once and stored unchanged for each test, so the tests differ in their ids, titles and
// dates but not in their track.
std::vector<std::uint8_t> MakeTrackBlob()
{
    CTestTrack track;
    bench::AddWanderingTrack(track, kSamples, kFps);
    return EncodePointsBlob(track, false);
}

// Writes the experiment file that main then opens: one protocol with four zones, then a video, a
// test and its points for each id from 1 to tests. Returns false if the file does not open, the
// protocol is not written or the commit fails.
bool Build(const wxString& path, int tests)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &path, false, false, true))
        return false;
    CProtocol protocol;
    protocol.m_Name = "Open field";
    protocol.m_Zones.m_Width = 640;
    protocol.m_Zones.m_Height = 480;
    auto add = [&](const CRect& r, int id, const char* name, bool arena, bool ruler)
    {
        auto zone = std::make_unique<CDrawRect>(r);
        // A plain rectangle marked as ruler has no length once stored: every distance would be 0.
        if (ruler)
            zone->SetTypeRect(ZoneKind::Ruler);
        zone->SetId(id);
        zone->SetName(name);
        zone->SetArena(arena);
        zone->SetRuler(ruler);
        protocol.m_Zones.AppendZone(std::move(zone));
    };
    add(CRect{100, 20, 540, 460}, 1, "Arena", true, false);
    // A flat rectangle 100 pixels wide; with the ruler length of 100 set below, one pixel stands
    // for one unit.
    add(CRect{0, 470, 100, 470}, 2, "Ruler", false, true);
    // Centre is a 200 x 200 square in the middle of the 440 x 440 arena, and Corner shares the
    // arena's top left corner, so the zone reports have two separate areas to measure.
    add(CRect{220, 140, 420, 340}, 3, "Centre", false, false);
    add(CRect{100, 20, 200, 120}, 4, "Corner", false, false);
    protocol.m_Zones.m_RulerLength = 100;
    protocol.m_Zones.m_RulerUnit = 1;
    // Comes before the inserts because the videos and tests refer to protocol.m_Id.
    if (!WriteProtocol(db, protocol, false))
        return false;

    const std::vector<std::uint8_t> points = MakeTrackBlob();
    // The second argument is the duration in milliseconds: 108,000 / 30 * 1000 = 3,600,000.
    const std::vector<std::uint8_t> times = EncodeFrameTimesBlob(kSamples, kSamples / kFps * 1000);
    // One transaction around all the inserts; without it SQLite would commit each statement by
    // itself, three for each test, and the build would be far slower.
    SQLite::Transaction write(db);
    for (int id = 1; id <= tests; ++id)
    {
        // The blob is bound first, as ?1, and the listed values follow from ?2, hence the numbered
        // placeholders.
        db.WriteBlob(
            "insert into Videos (Id, Name, IdProtocol, NbFrames, Duration, Width, Height, ListePoints) "
            "values (?2, 'v', ?3, ?4, 3600, 640, 480, ?1)",
            times, {id, protocol.m_Id, kSamples});
        // Source takes the same id as the video inserted just above, so each test has a video of
        // its own.
        db.Execute("insert into Tests (Id, Title, IdProtocol, Source, Status, DateAnalyse) values (?, ?, ?, "
                   "?, 0, ?)",
                   {id, wxString::Format("test %d", id), protocol.m_Id, id, 1700000000 + id});
        db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id) values (?, ?)", points, {id});
    }
    return write.Commit();
}

// Everything a report's rows hold, bit for bit.
std::string RowsDigest(const CResultTestArray& rows)
{
    bench::CDigest digest;
    for (const auto& row : rows)
    {
        // The casts bring ids and kinds to one fixed-width type before they are hashed.
        digest.Add(static_cast<std::int64_t>(row->m_Id));
        digest.Add(static_cast<std::int64_t>(row->m_Kind));
        for (const double value : row->m_Values)
            digest.Add(value);
        digest.Add(row->m_Text);
        digest.Add(static_cast<std::int64_t>(row->m_ImageExtra));
        digest.Add(row->m_Image);
    }
    return digest.Hex();
}

} // namespace

// Exits with 0 only when the experiment was built and opened and each report succeeded both cold
// and warm with equal digests.
int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    // SetActiveTarget hands back the previous target, which the caller then owns, hence the
    // delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // atoi gives 0 for text that is no number, so such an argument runs one test; tests is also a
    // divisor below and must not be 0.
    const int tests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char folderTemplate[] = "/var/tmp/bench_results_XXXXXX";
    if (!mkdtemp(folderTemplate))
        return 1;
    const std::filesystem::path folder = folderTemplate;
    const wxString path = wxString::FromUTF8((folder / "bench.mvdb").string());
    // Starts as failure and is cleared only once the database is open. From here on no path
    // returns early, so the folder is removed in each case.
    int result = 1;
    auto start = std::chrono::steady_clock::now();
    if (Build(path, tests))
    {
        std::printf("experiment: %d tests x %d samples, built in %.1f s\n", tests, kSamples, Seconds(start));
        CExperiment experiment;
        // The order matters: protocols are looked at only after both opening steps succeed, and
        // the check for an empty list makes front() valid below.
        if (experiment.Open(path, false) && experiment.FinishWorkingCopy() && !experiment.Protocols().empty())
        {
            const int idProtocol = experiment.Protocols().front()->m_Id;
            const CResultsSnapshot snapshot(experiment);
            SQLite::Database db;
            if (OpenExperimentDb(db, nullptr, false, false, false))
            {
                {
                    // The enclosing block releases this query before the reports run on the same
                    // connection.
                    SQLite::TablePtr row = db.Query(
                        "select Id,Title,Scale,AdjustArena,IdArena,Source,DateAnalyse,InfosAnalyse,Fields,"
                        "IdAnimal,Comment,Status from Tests where Id=1");
                    CTestRecord record;
                    if (row.MoveFirst())
                    {
                        start = std::chrono::steady_clock::now();
                        LoadTestForComputation(db, snapshot, record, *row, idProtocol, true);
                        std::printf("decode one test: %.1f ms (%d samples)\n", Seconds(start) * 1000,
                                    record.m_Track.GetPointCount());
                    }
                }
                struct Report
                {
                    int type;
                    const char* name;
                };
                const Report reports[] = {{0, "average speed"},  {3, "distance in zones"},
                                          {12, "time in zones"}, {9, "entry latency"},
                                          {26, "heat map"},      {27, "track picture"}};
                int id = 100;
                result = 0;
                for (const Report& report : reports)
                {
                    tResultsModel cold;
                    cold.m_IdProtocol = idProtocol;
                    // Each report gets its own id, 101 to 106, so that none finds rows cached for
                    // an earlier one and its first computation is cold.
                    cold.m_Definition.m_Id = ++id;
                    cold.m_Definition.m_Type = report.type;
                    cold.m_Definition.m_PeriodMode = 0;
                    start = std::chrono::steady_clock::now();
                    const bool okCold = ComputeReportData(db, cold, idProtocol, nullptr, snapshot, {});
                    const double coldSeconds = Seconds(start);
                    tResultsModel warm;
                    warm.m_IdProtocol = idProtocol;
                    // Same definition, same id: the second call asks for the report just computed,
                    // and can be answered from the cache. It fills a separate model, so the two
                    // sets of rows can be compared.
                    warm.m_Definition = cold.m_Definition;
                    start = std::chrono::steady_clock::now();
                    const bool okWarm = ComputeReportData(db, warm, idProtocol, nullptr, snapshot, {});
                    const double warmSeconds = Seconds(start);
                    // Digests are taken after both timings, so hashing the rows counts in neither.
                    const std::string coldDigest = RowsDigest(cold.m_Rows);
                    // The cache must give back exactly what was computed.
                    const bool same = coldDigest == RowsDigest(warm.m_Rows);
                    // Cold time is also shared out per test: 10 s over 200 tests prints as 50 ms.
                    // The first value prints as 0 when there are no rows or the first row has no
                    // values.
                    std::printf(
                        "type %2d %-18s cold %7.2f s (%6.1f ms a test, decoding included), warm %.3f s "
                        "(%zu rows, first value %g, digest %s)%s\n",
                        report.type, report.name, coldSeconds, coldSeconds * 1000 / tests, warmSeconds,
                        warm.m_Rows.size(),
                        warm.m_Rows.empty() || warm.m_Rows[0]->m_Values.empty() ? 0.0
                                                                                : warm.m_Rows[0]->m_Values[0],
                        coldDigest.c_str(),
                        !okCold || !okWarm ? " FAILED" : (same ? "" : " CACHED ROWS DIFFER"));
                    // A failure does not stop the loop; the remaining reports are still timed, and
                    // the exit code keeps the failure.
                    if (!okCold || !okWarm || !same)
                        result = 1;
                }
            }
            // Clears the modified mark before closing, as the file is about to be deleted and has
            // nothing worth saving.
            experiment.Document().SetModifiedFlag(false);
            experiment.Close(true);
        }
        else
            std::fprintf(stderr, "the experiment did not open\n");
    }
    else
        std::fprintf(stderr, "the experiment could not be built\n");
    // The experiment and the second connection belong to inner blocks, so both are destroyed
    // before their folder goes.
    std::filesystem::remove_all(folder);
    return result;
}
