// Prints how long the folder import takes to list and filter a large tree: 2,000 entries in
// nested folders (20 short videos among text files, images and backups) with a link back to the
// top. First with the 20 videos already in the experiment (listing and filtering alone), then
// with none of them known (each measured by its own engine as the import does).
//
//   bench_videoscan [FOLDER]     (a scratch tree is made in FOLDER, /tmp by default, and removed)
#include "experiment/VideoFolderScan.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TestEnvironment.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace
{

namespace fs = std::filesystem;
constexpr int kEntries = 2000;
constexpr int kVideos = 20;
constexpr int kFolders = 40;
constexpr int kRounds = 5;

wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path root = base / ("bench_videoscan_" + std::to_string(::getpid()));
    fs::create_directories(root);

    // Folders nested four deep, the entries spread over them.
    std::vector<fs::path> folders;
    for (int f = 0; f < kFolders; ++f)
    {
        fs::path folder = root;
        for (int level = f % 4; level >= 0; --level)
            folder /= "level" + std::to_string(level) + "_" + std::to_string(f);
        fs::create_directories(folder);
        folders.push_back(folder);
    }
    fs::create_directory_symlink(root, folders.back() / "back_to_top");
    const fs::path clip = root / "clip.avi";
    testlib::SyntheticVideo(testlib::SmallSpec(25, 15)).Write(clip, testlib::VideoFormat::MjpgAvi);
    std::set<wxString> known;
    const char* others[] = {".txt", ".png", ".avi~", ".csv", ""};
    for (int e = 1; e < kEntries; ++e)
    {
        const fs::path folder = folders[e % kFolders];
        if (e % (kEntries / kVideos) == 0)
        {
            const fs::path video = folder / ("video_" + std::to_string(e) + ".avi");
            fs::copy_file(clip, video);
            known.insert(CanonicalPath(W(video)));
        }
        else
            std::ofstream(folder / ("file_" + std::to_string(e) + others[e % 5])) << e;
    }
    known.insert(CanonicalPath(W(clip)));

    std::atomic<bool> stop{false};
    std::vector<double> listing;
    std::size_t skipped = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        CVideoFolderScan scan(known, true);
        const auto start = std::chrono::steady_clock::now();
        scan.Run(W(root), stop, nullptr);
        listing.push_back(Seconds(std::chrono::steady_clock::now() - start));
        skipped = scan.m_Skipped.size();
    }
    std::sort(listing.begin(), listing.end());

    CVideoFolderScan scan({}, true);
    const auto start = std::chrono::steady_clock::now();
    scan.Run(W(root), stop, nullptr);
    const double measured = Seconds(std::chrono::steady_clock::now() - start);

    std::printf("entries %d in %d folders, %zu left out\n", kEntries, kFolders, skipped);
    std::printf("listing and filtering, all known: best %.3f s, median %.3f s, worst %.3f s\n",
                listing.front(), listing[listing.size() / 2], listing.back());
    std::printf("with the %zu new videos measured: %.3f s (%.1f ms a video)\n", scan.m_Found.size(), measured,
                scan.m_Found.empty() ? 0.0 : measured * 1000.0 / static_cast<double>(scan.m_Found.size()));
    fs::remove_all(root);
    return 0;
}
