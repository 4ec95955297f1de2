// Prints how long the import from another experiment file takes, and the peak memory: the other
// file holds 500 analysed one-hour tests (25 frames/s, tracks with heads) over 10 protocols, 250
// animals with a strain field, and 100 recorded videos of 1 MB each in its side folder. Every
// protocol, the field, every animal and every video are imported into an empty experiment: the
// file is copied and checked, listed, and imported in one transaction. Built in a temporary
// folder (under /var/tmp unless one is given) that is removed at the end.
//
//   bench_import [FOLDER]
#include "BenchCommon.h"

#include "db/SQLite.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentImport.h"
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
#include <fstream>

namespace
{

// Fills a source database by direct SQL, writes its video files beside it, then imports from it
// into a newly opened experiment. Preparing the source makes a copy, the listing reads ids from
// that copy, and those ids form the request the import carries out, so each step needs the one
// before it. The steps are timed from one common start. The exit status stays 1 unless the import
// succeeds, and the working folder is removed at the end whether it did or not.
constexpr int kTests = 500;
constexpr int kProtocols = 10;
constexpr int kAnimals = 250;
constexpr int kVideos = 100;
constexpr int kFps = 25;

// Measures up to now from a start that the caller keeps, so repeated calls with the same start
// give cumulative times.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reports the failing statement with the database's message and returns false, which lets callers
// chain statements with || and stop at the first failure.
bool Exec(SQLite::Database& db, const wxString& sql, SQLite::Params params = {})
{
    if (db.Execute(sql, params) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "bench_import: %s: %s\n", sql.utf8_string().c_str(),
                 db.GetErrorMessage().utf8_string().c_str());
    return false;
}

// Everything is inserted between one begin and one commit; otherwise SQLite would commit each
// insert separately. Any earlier return leaves the rows uncommitted.
bool BuildOtherFile(const wxString& path, const std::filesystem::path& sideFolder)
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &path, false, false, true) || !Exec(db, "begin"))
        return false;
    // Zone ids 1 and 2 repeat in every protocol, so a zone is identified only together with its
    // IdProtocol. The centre zone is a 200-pixel square around (320, 240), the middle of the 640 x
    // 480 area.
    for (int p = 1; p <= kProtocols; ++p)
        if (!Exec(db, wxString::Format(
                          "insert into Protocols(Id, Name, Width, Height) values (%d, 'Protocol %d', "
                          "640, 480)",
                          p, p)) ||
            !Exec(db,
                  wxString::Format("insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                                   "(1, %d, 'arena', 1, 2, '10;10;630;470'), (2, %d, 'centre', 0, 2, "
                                   "'220;140;420;340')",
                                   p, p)))
            return false;
    if (!Exec(db, "insert into Fields(Id, Name, Category, Type) values (1, 'Strain', 0, 2)") ||
        !Exec(db, "insert into Choices(Id, IdField, Name) values (1, 1, 'C57'), (2, 1, 'BALB')"))
        return false;
    // The last number in Fields is one of the two choice ids inserted above: animal 1 gets 2,
    // animal 2 gets 1. The arena's protocol cycles too, so animal 9 gets 10 and animal 10 gets 1.
    for (int a = 1; a <= kAnimals; ++a)
        if (!Exec(db,
                  wxString::Format("insert into Animals(Id, Name, Fields, DefaultArena) values (%d, 'Mouse "
                                   "%03d', '1;2;%d|', '0,%d,-1')",
                                   a, a, 1 + a % 2, 1 + a % kProtocols)))
            return false;
    // The track has 3600 * 25 = 90,000 samples. It is encoded once and the same bytes are bound
    // for every test, so the blob must outlive the loop.
    CTestTrack track;
    bench::AddWanderingTrack(track, 3600 * kFps, kFps);
    const std::vector<std::uint8_t> blob = EncodePointsBlob(track, true);
    // Each animal gets two tests, 250 apart: tests 250 and 500 both go to animal 1. Since 10
    // divides 250, both also use the same protocol.
    for (int t = 1; t <= kTests; ++t)
    {
        if (!Exec(db,
                  wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse, Status) "
                                   "values (%d, 'Test %d', %d, %d, 1700000000, 2)",
                                   t, t, 1 + t % kAnimals, 1 + t % kProtocols)) ||
            !Exec(db, "insert into TestsPoints(Id, PointsAnalyse) values (?, ?)",
                  {t, std::span<const std::uint8_t>(blob)}))
            return false;
    }
    std::filesystem::create_directories(sideFolder);
    // Filler of 1,048,576 identical bytes, not a playable video.
    const std::string video(1 << 20, 'v');
    for (int v = 1; v <= kVideos; ++v)
    {
        if (!Exec(db,
                  wxString::Format("insert into Videos(Id, Name, Status, DateAcq, NbFrames, Duration) values "
                                   "(%d, 'Recording %d', 3, 1700000000, 9000, 360000)",
                                   v, v)))
            return false;
        // The file name carries the row's id, so row 7 goes with Video_7.mvf. The temporary stream
        // closes at the end of the statement.
        std::ofstream(sideFolder / ("Video_" + std::to_string(v) + ".mvf"), std::ios::binary) << video;
    }
    return Exec(db, "commit");
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    // The call hands back the previous log target, which the caller then owns and must delete.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    testlib::UiRecorder ui;

    const std::filesystem::path root =
        std::filesystem::path(argc > 1 ? argv[1] : "/var/tmp") / ("bench-import-" + std::to_string(getpid()));
    // Separate folders keep the files of the two experiments apart.
    std::filesystem::create_directories(root / "other");
    std::filesystem::create_directories(root / "open");
    const wxString other = wxString::FromUTF8((root / "other" / "other.mvdb").string());
    const wxString open = wxString::FromUTF8((root / "open" / "open.mvdb").string());
    int status = 1;
    if (BuildOtherFile(other, root / "other" / "other_files"))
    {
        // A peak does not fall again, so it is noted here to show how much of the final figure
        // building the file already accounts for.
        const long builtMb = bench::PeakMiB();
        std::printf("other file: %d tests of %d samples, %.0f MB\n", kTests, 3600 * kFps,
                    std::filesystem::file_size(other.utf8_string()) / 1e6);
        CExperiment experiment;
        if (experiment.Open(open, true))
        {
            // Done before the clock starts, so that opening the receiving experiment is not
            // counted.
            experiment.FinishWorkingCopy();
            const auto start = std::chrono::steady_clock::now();
            CImportSource source;
            wxString reason;
            const bool prepared =
                source.Prepare(other, wxString::FromUTF8((root / "copy.mvdb").string()), experiment, reason);
            const double prepare = Seconds(start);
            tImportRequest request;
            // If preparation failed, the request stays empty and the import below is skipped.
            if (prepared)
            {
                // The listing reads the prepared copy, not the original file. This connection's
                // scope ends before the import begins.
                SQLite::Database db;
                db.OpenReadOnly(source.GetCopyPath());
                const tImportListing listing = ListImportItems(db, other, experiment);
                for (const tImportItem& item : listing.protocols)
                    request.protocols.push_back(item.nId);
                for (const tImportItem& item : listing.animalFields)
                    request.animalFields.push_back(item.nId);
                for (const tImportItem& item : listing.animals)
                    request.animals.push_back(item.nId);
                for (const tImportItem& item : listing.videos)
                    request.videos.push_back(item.nId);
            }
            // Includes the preparation: with 2.0 s prepared, 2.1 s listed and 6.0 s in total, the
            // output shows 2.00, 0.10, 3.90 and 6.00.
            const double listed = Seconds(start);
            tImportResult result;
            const bool imported = prepared && ImportExperimentItems(source, experiment, request, {}, result);
            const double total = Seconds(start);
            if (imported)
            {
                // Runs after the total is taken, so it is not part of the printed times, but
                // before the experiment's items are counted for the output.
                ApplyImport(experiment, result);
                std::printf(
                    "checked copy %.2f s, listing %.2f s, import %.2f s, in all %.2f s; %zu protocols, "
                    "%zu animals, %zu videos\n",
                    prepare, listed - prepare, total - listed, total, experiment.Protocols().size(),
                    experiment.Animals().size(), experiment.Videos().size());
                std::printf("peak memory %ld MB (%ld MB after building the file)\n", bench::PeakMiB(),
                            builtMb);
                status = 0;
            }
            else
                std::fprintf(stderr, "bench_import: %s%s\n", reason.utf8_string().c_str(),
                             result.strError.utf8_string().c_str());
            // Clears the flag first, so the imported items do not count as unsaved changes on
            // closing.
            experiment.Document().SetModifiedFlag(false);
            experiment.Close(true);
        }
    }
    // The experiment is already out of scope here. With an error code, a failed removal does not
    // throw and leaves the exit status as it is.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
