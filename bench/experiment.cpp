// Prints how long a large experiment takes to open (every test summary loaded) and to load one
// test with its track, and the peak memory: 2,000 tests of one-hour tracks at 30 frames/s across
// 10 protocols, built in a temporary folder that is removed at the end (under FOLDER, /var/tmp
// by default; the file takes 3 GB and its working copy as much again).
//
//   bench_experiment [FOLDER]
#include "experiment/Experiment.h"
#include "BenchCommon.h"
#include "db/SQLite.h"
#include "db/Transaction.h"
#include "detect/TrackBlob.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ProtocolRows.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRecord.h"
#include "testlib/TestEnvironment.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr int kTests = 2000;
constexpr int kProtocols = 10;
constexpr int kFps = 30;
// 3600 s at 30 frames/s gives 108,000 samples in each track.
constexpr int kSamples = 3600 * kFps;

// The steady clock cannot jump when the system time is corrected, so a long build still gives a
// true interval.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The blob of an animal wandering round an arena, its head ahead of its centre, a few lost frames.
std::vector<std::uint8_t> MakeTrackBlob()
{
    CTestTrack track;
    bench::AddWanderingTrack(track, kSamples, kFps);
    return EncodePointsBlob(track, true);
}

// Returns false in every case, so that a caller can report and leave in one statement. The text is
// the connection's current error, so call it before anything else runs on db.
bool Fail(const char* what, SQLite::Database& db)
{
    std::fprintf(stderr, "%s: %s\n", what, db.GetErrorMessage().utf8_string().c_str());
    return false;
}

// Stops at the first failed step and returns false; blobBytes is set only once the protocols are
// written. The connection is local, so it is gone before main copies and opens the file.
bool BuildExperiment(const wxString& path, std::size_t& blobBytes)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &path, false, false, true))
        return Fail("create", db);

    std::vector<int> protocols;
    for (int i = 0; i < kProtocols; ++i)
    {
        CProtocol protocol;
        protocol.m_Name = wxString::Format("Protocol %d", i + 1);
        if (!WriteProtocol(db, protocol, false))
            return Fail("protocol", db);
        // The id is read after the write, since the video and test rows below refer to their
        // protocol by it.
        protocols.push_back(protocol.m_Id);
    }

    // Both blobs are encoded once and stored again for every test, so the build time is mostly
    // database work rather than encoding.
    const std::vector<std::uint8_t> points = MakeTrackBlob();
    // The division comes first: 108,000 / 30 * 1000 = 3,600,000 ms, which fits an int. Multiplying
    // first would still fit, but with little room to grow.
    const std::vector<std::uint8_t> times = EncodeFrameTimesBlob(
        static_cast<std::uint32_t>(kSamples), static_cast<std::uint32_t>(kSamples / kFps * 1000));
    blobBytes = points.size();

    // One transaction holds all 6,000 inserts; without it SQLite would commit each statement by
    // itself, at a far greater cost. A failure in the loop returns before Commit is reached.
    SQLite::Transaction write(db);
    if (!write)
        return Fail("begin", db);
    for (int id = 1; id <= kTests; ++id)
    {
        // Deals the protocols out in turn: test 1 takes index 0, test 10 index 9, test 11 index 0
        // again, so each protocol gets 200 tests.
        const int protocol = protocols[static_cast<std::size_t>(id - 1) % protocols.size()];
        // The blob is parameter ?1 and the listed values follow from ?2, hence the numbered
        // placeholders: ListePoints is the last column but takes the first parameter.
        db.WriteBlob("insert into Videos (Id, Name, File, IdProtocol, NbFrames, Duration, ListePoints) "
                     "values (?2, ?3, ?4, ?5, ?6, ?7, ?1)",
                     times,
                     {id, wxString::Format("video %d", id), wxString::Format("/data/video%04d.avi", id),
                      protocol, kSamples, kSamples / kFps});
        // Source receives the test's own id, which is also the id of the video inserted just
        // above, so each test has its own video row.
        db.Execute("insert into Tests (Id, Title, IdAnimal, IdProtocol, Source, Status, Duration, Distance, "
                   "AverageSpeed, DateAnalyse) values (?, ?, -1, ?, ?, 2, ?, ?, ?, ?)",
                   {id, wxString::Format("test %d", id), protocol, id, kSamples / kFps, 123456.5, 34.3,
                    1700000000 + id});
        // Plain placeholders work here because the blob's column is named first and Id second.
        db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id, HeadDetection) values (?, ?, 1)", points,
                     {id});
        if (db.GetLastError() != SQLITE_OK)
            return Fail("rows", db);
    }
    if (!write.Commit())
        return Fail("commit", db);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    // SetActiveTarget hands back the previous target, which the caller must delete. Log messages
    // go to stderr, apart from the figures on stdout.
    delete wxLog::SetActiveTarget(new wxLogStderr);

    // mkdtemp overwrites the six X in place, so they must end the string and the buffer must be
    // writable; the folder's real name is known only after the call.
    std::string folderTemplate = std::string(argc > 1 ? argv[1] : "/var/tmp") + "/bench_experiment_XXXXXX";
    if (!mkdtemp(folderTemplate.data()))
    {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    const wxString path = wxString::FromUTF8((folder / "bench.mvdb").string());
    // Becomes 0 only when the single test has loaded, so a failed build, opening or load exits
    // with 1 and still reaches the clean-up. A failed file copy is printed but does not change the
    // result.
    int result = 1;
    {
        std::size_t blobBytes = 0;
        auto start = std::chrono::steady_clock::now();
        const bool built = BuildExperiment(path, blobBytes);
        const double buildSeconds = Seconds(start);
        if (built)
        {
            std::printf(
                "experiment: %d tests x %d samples, %d protocols, track blob %.2f MiB, file %.0f MiB\n",
                kTests, kSamples, kProtocols, blobBytes / 1048576.0,
                std::filesystem::file_size(folder / "bench.mvdb") / 1048576.0);
            std::printf("build:         %.3f s\n", buildSeconds);

            // Opening is measured with the built file on disk, not still being written back.
            ::sync();
            {
                const wxString copyPath = wxString::FromUTF8((folder / "copy.mvdb").string());
                tDatabaseCopyError error;
                start = std::chrono::steady_clock::now();
                const bool copied = CopyDatabaseFile(path, copyPath, error);
                std::printf("file copy:     %.3f s%s\n", Seconds(start), copied ? "" : " (failed)");
                // Removed at once, so that this copy does not take up disk space beside the
                // working copy made next.
                std::filesystem::remove(folder / "copy.mvdb");
            }

            CExperiment experiment;
            start = std::chrono::steady_clock::now();
            const bool opened = experiment.Open(path, false);
            // Taken before any output or waiting, so it covers Open alone.
            const double openSeconds = Seconds(start);
            if (opened)
            {
                std::printf("open:          %.3f s (%zu summaries; goal under 1 s)\n", openSeconds,
                            experiment.Tests().size());
                // The working copy is made while the summaries load; the first write waits for it.
                const bool ready = experiment.FinishWorkingCopy();
                // start still dates from before Open, so this figure includes the opening time:
                // 0.8 s to open and 4 s more of waiting print as 4.8 s.
                std::printf("working copy:  %.3f s after opening began%s\n", Seconds(start),
                            ready ? "" : " (failed)");

                SQLite::Database db;
                // With a null path this opens the working file instead of the built one, which is
                // why it comes after FinishWorkingCopy.
                if (OpenExperimentDb(db, nullptr, true, false, false))
                {
                    CTestRecord test;
                    // LoadTest finds its test by this id. 1000 lies in the middle of the ids 1 to
                    // 2000, so the row exists.
                    test.m_Id = kTests / 2;
                    start = std::chrono::steady_clock::now();
                    const bool loaded = LoadTest(db, experiment, test, true);
                    const double loadSeconds = Seconds(start);
                    if (loaded)
                    {
                        std::printf("load one test: %.3f s (%d samples; goal under 0.05 s)\n", loadSeconds,
                                    test.m_Track.GetPointCount());
                        result = 0;
                    }
                    else
                        std::fprintf(stderr, "the test did not load\n");
                }
                else
                    std::fprintf(stderr, "the working file did not open\n");
                // Cleared before Close, so that the document counts as unmodified when it closes.
                experiment.Document().SetModifiedFlag(false);
                experiment.Close(true);
            }
            else
                std::fprintf(stderr, "the experiment did not open\n");
        }
    }
    // Linux gives ru_maxrss in KiB, so dividing by 1024 gives MiB. It is the peak of the whole
    // process, the build and the file copy included, not of the opening alone.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS:      %.1f MiB\n", usage.ru_maxrss / 1024.0);

    // The error_code overload does not throw on a file system error, so a folder that cannot be
    // removed leaves the exit status as it is.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return result;
}
