// Prints the peak resident memory of measuring a video (what adding it to an experiment does) and of
// analysing it, for an 8192x8192 and a 3840x2160 H.264 video that ffmpeg writes into a temporary
// folder: a dark box circling on a light floor. Each step runs in a process of its own, whose peak
// the system reports.
//
//   bench_largeframes [FRAMES]
//     FRAMES: frames of each video (30). The analysis is bench_analyse's analysis pass, beside this
//     program.
#include "experiment/VideoFile.h"

#include <wx/init.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

struct tRun
{
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// The program with those arguments, its output to /dev/null; its peak from the system.
tRun Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    tRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMiB = usage.ru_maxrss / 1024.0;
    return run;
}

int Measure(const char* path)
{
    CVideoFile video;
    if (!video.InitFromFile(wxString::FromUTF8(path), false))
        return 1;
    std::printf("%d frames of %dx%d\n", video.m_NbFrames, video.m_Width, video.m_Height);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return Measure(argv[2]);
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    char pattern[] = "/tmp/bench-largeframes-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::filesystem::path folder = pattern;
    // Difference mode, fixed threshold 50, no size filter: the dark box on the light floor.
    const std::string params = "5|4|0|255|90|127|50|0|179|0|255|0|255|50|-1||0|1|0|0|10|30|1";
    int failures = 0;
    for (const auto& [width, height] : {std::pair{8192, 8192}, std::pair{3840, 2160}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string video = (folder / ("large-" + size + ".mp4")).string();
        const std::string box = std::to_string(width / 20) + "x" + std::to_string(height / 34);
        const tRun made = Run({"ffmpeg",
                               "-y",
                               "-f",
                               "lavfi",
                               "-i",
                               "color=c=0xE0E0E0:s=" + size + ":r=25",
                               "-f",
                               "lavfi",
                               "-i",
                               "color=c=0x202020:s=" + box + ":r=25",
                               "-filter_complex",
                               "[0][1]overlay=x='W/2+W/4*cos(t)-w/2':y='H/2+H/4*sin(t)-h/2':shortest=1",
                               "-frames:v",
                               std::to_string(frames),
                               "-c:v",
                               "libx264",
                               "-preset",
                               "ultrafast",
                               "-pix_fmt",
                               "yuv420p",
                               video});
        if (!made.ok)
        {
            std::printf("%s: ffmpeg could not write the video\n", size.c_str());
            ++failures;
            continue;
        }
        const tRun measured = Run({(here / "bench_largeframes").string(), "--measure", video});
        const std::string arena = std::to_string(width / 40) + "," + std::to_string(height / 40) + "," +
                                  std::to_string(width - width / 40) + "," +
                                  std::to_string(height - height / 40);
        const tRun analysed = Run({(here / "bench_analyse").string(), video, params, arena,
                                   (folder / ("track-" + size)).string(), "--pass", "analysis"});
        std::printf(
            "%-9s %d frames  measured: %s %6.1f s, peak %6.0f MiB  analysed: %s %6.1f s, peak %6.0f MiB\n",
            size.c_str(), frames, measured.ok ? "yes" : "NO ", measured.seconds, measured.peakMiB,
            analysed.ok ? "yes" : "NO ", analysed.seconds, analysed.peakMiB);
        failures += !measured.ok + !analysed.ok;
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
