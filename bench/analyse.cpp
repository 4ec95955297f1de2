// Prints how fast the engine reads and analyses a video beside a plain decode-only pass over the same
// file, each as a ratio to that pass, with the CPU time of each thread, and writes the tracks as CSV.
//
//   bench_analyse VIDEO PARAMS LEFT,TOP,RIGHT,BOTTOM OUT [--ellipse] [--scale MM] [--rounds N]
//                 [--plain-reader]
//     PARAMS: the stored detection-parameter text; the arena is that rectangle of frame pixels (the
//     ellipse inside it with --ellipse); MM: the ruler's millimetres per pixel, which lets the
//     search follow the animal in a small window (none without it). Difference modes get a reference
//     of the light floor: the per-pixel maximum of 25 frames spread over the file (grey in modes 0
//     and 4; mode 0 wants the automatic reference off, its last field 0, to read it frame-sized).
//     Each round runs, in turn: a plain decode-only loop, the engine's frame source alone (the
//     read-ahead handing over every frame), the engine with detection off, the analysis, and the
//     analysis with head detection; the figures are the medians over the rounds.
//     OUT.csv and OUT.head.csv receive the tracks of the two analyses (frame, time in ms, centre,
//     head, box, outline). --detection-only prints the detection's own rates alone (for profilers:
//     DetectionOnlyFps holds the detection of 500 frames). --plain-reader keeps the engine on
//     VideoCapture alone. --pass decode|source|engine|analysis|head runs that pass alone (no ratio,
//     no track but the analyses' of the last round), so that whole processes of two passes can be
//     timed against each other.
//     --reference FILE.png keeps the floor reference in that file: read from it when it is there,
//     else made and written to it (lossless). The program keeps its reference in the experiment;
//     the 25 seeks that make it cost about a whole decode of a 3,000-frame file, which is the
//     bench's set-up, not the analysis's.
//   bench_analyse --synthetic OUT.mp4 [WIDTH HEIGHT FRAMES]
//     writes an H.264 synthetic video (a dark animal circling in a light arena) and its true track.
#include "animals/AnimalSize.h"
#include "detect/ParamsDetection.h"
#include "testlib/SyntheticVideo.h"
#include "video/FrameSource.h"
#include "video/VideoEngine.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <wx/init.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

class NoProgress : public IAnalysisProgress
{
public:
    bool HasWindow() const override { return false; }
    bool IsCancelled() const override { return false; }
    void SetText(const wxString&) override {}
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int WriteSynthetic(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    testlib::SyntheticVideoSpec spec;
    spec.width = argc > 3 ? std::atoi(argv[3]) : 1280;
    spec.height = argc > 4 ? std::atoi(argv[4]) : 720;
    spec.frameCount = argc > 5 ? std::atoi(argv[5]) : 3000;
    spec.fps = 30;
    spec.arena.centre = {spec.width / 2.0, spec.height / 2.0 + 8};
    spec.arena.radius = spec.height * 0.42;
    spec.animal.bodyLength = spec.height * 0.09;
    spec.animal.bodyWidth = spec.animal.bodyLength / 2;
    spec.animal.headLength = spec.animal.bodyLength * 0.4;
    spec.animal.headWidth = spec.animal.bodyWidth * 0.6;
    spec.path = testlib::CirclePath(spec.arena.centre, spec.arena.radius * 0.55, 300);
    spec.noiseSigma = 2;
    const testlib::SyntheticVideo video(spec);
    const std::filesystem::path out = argv[2];
    video.Write(out, testlib::VideoFormat::H264Mp4);
    video.WriteTruthCsv(std::filesystem::path(out).replace_extension(".truth.csv"));
    std::printf("wrote %s: %dx%d, %d frames; arena %d,%d,%d,%d\n", out.c_str(), spec.width, spec.height,
                spec.frameCount, static_cast<int>(spec.arena.centre.x - spec.arena.radius),
                static_cast<int>(spec.arena.centre.y - spec.arena.radius),
                static_cast<int>(spec.arena.centre.x + spec.arena.radius),
                static_cast<int>(spec.arena.centre.y + spec.arena.radius));
    return 0;
}

// Read as the engine reads, so that large frames stay within its memory.
cv::Mat FloorReference(const std::string& path, const std::string& stored)
{
    if (!stored.empty() && std::filesystem::exists(stored))
    {
        cv::Mat kept = cv::imread(stored, cv::IMREAD_UNCHANGED);
        if (!kept.empty())
            return kept;
    }
    platform::CFileCapture capture(path, cv::CAP_FFMPEG);
    const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
    cv::Mat reference, frame;
    for (int i = 0; i < 25; ++i)
    {
        capture.set(cv::CAP_PROP_POS_FRAMES, i * (count - 1) / 25);
        if (!capture.read(frame))
            continue;
        // In place: a large frame is not held a third time.
        if (reference.empty())
            cv::swap(reference, frame);
        else
            cv::max(reference, frame, reference);
    }
    if (!stored.empty() && !reference.empty() && !cv::imwrite(stored, reference))
        std::fprintf(stderr, "cannot write %s\n", stored.c_str());
    return reference;
}

// CPU seconds of every thread of this process, sampled while a pass runs: threads come and go with
// the readers, so each one's last reading is what it spent.
class ThreadClock
{
public:
    void Start()
    {
        m_first.clear();
        m_last.clear();
        Sample();
        m_first = m_last;
        m_bStop = false;
        m_thread = std::thread(
            [this]
            {
                pthread_setname_np(pthread_self(), "clock");
                while (!m_bStop)
                {
                    Sample();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
    }
    // Seconds by group: "analysis" (the calling thread), named threads by name, "decoder" the rest.
    std::map<std::string, double> Stop()
    {
        Sample();
        m_bStop = true;
        m_thread.join();
        std::map<std::string, double> groups;
        const long tick = sysconf(_SC_CLK_TCK);
        for (const auto& [tid, reading] : m_last)
        {
            const auto before = m_first.find(tid);
            const long spent = reading.ticks - (before != m_first.end() ? before->second.ticks : 0);
            std::string name = tid == getpid() ? "main" : reading.name;
            if (tid != getpid() && (name.rfind("bench_analyse", 0) == 0 || name.empty()))
                name = "decoder";
            if (name == "clock")
                continue;
            groups[name] += static_cast<double>(spent) / tick;
        }
        return groups;
    }

private:
    struct Reading
    {
        long ticks = 0;
        std::string name;
    };
    // Plain system calls and no streams: the clock reads every thread's line 50 times a second, and
    // what it spends is counted in the process's own CPU beside the pass it measures.
    void Sample()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        DIR* tasks = opendir("/proc/self/task");
        if (tasks == nullptr)
            return;
        char path[300];
        char text[1024];
        while (const dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", entry->d_name);
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            // The thread ended between the listing and the read: its last reading stands.
            if (fd < 0)
                continue;
            const ssize_t got = read(fd, text, sizeof text - 1);
            close(fd);
            if (got <= 0)
                continue;
            text[got] = '\0';
            const char* open = std::strchr(text, '(');
            const char* close = std::strrchr(text, ')');
            if (open == nullptr || close == nullptr || close < open)
                continue;
            // Fields 3 to 15 after the name: utime and stime are the 14th and 15th of the line.
            const char* rest = close + 1;
            long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && *rest != '\0'; ++i)
            {
                while (*rest == ' ')
                    ++rest;
                const long value = std::strtol(rest, nullptr, 10);
                if (i == 14)
                    utime = value;
                else if (i == 15)
                    stime = value;
                while (*rest != ' ' && *rest != '\0')
                    ++rest;
            }
            Reading& r = m_last[std::atoi(entry->d_name)];
            r.ticks = utime + stime;
            r.name.assign(open + 1, static_cast<size_t>(close - open - 1));
        }
        closedir(tasks);
    }
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::map<int, Reading> m_last;
    std::map<int, Reading> m_first;
};

struct tPassResult
{
    int frames = 0;
    int detected = 0;
    int heads = 0;
    double seconds = 0;
    std::map<std::string, double> cpu;
    double Fps() const { return seconds > 0 ? frames / seconds : 0; }
};

tPassResult DecodeOnly(const std::string& path)
{
    tPassResult r;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return r;
    cv::Mat frame;
    ThreadClock clock;
    clock.Start();
    const auto start = std::chrono::steady_clock::now();
    while (capture.read(frame))
        ++r.frames;
    r.seconds = Seconds(start);
    r.cpu = clock.Stop();
    return r;
}

// The frames as an analysis takes them, nothing done with them: the engine's frame source over the
// whole file (FFmpeg's reader once its first frames proved VideoCapture's bytes) on the thread budget
// of one analysis, each frame handed back.
tPassResult FrameSourcePass(const std::string& path, bool plainReader)
{
    tPassResult r;
    platform::CFileCapture capture(path, cv::CAP_FFMPEG);
    if (!capture.isOpened())
        return r;
    // To the end of the file, whatever the container claims.
    constexpr int count = 1 << 30;
    tFrameSourceFile file;
    file.m_pCapture = &capture;
    if (!plainReader)
    {
        file.m_strPath = path;
        file.m_bByStamps = true;
    }
    CFrameSource source;
    source.Open(std::move(file), 0, tReadThreads{});
    cv::Mat frame;
    ThreadClock clock;
    clock.Start();
    const auto start = std::chrono::steady_clock::now();
    source.Start(count);
    while (source.Next(frame))
        ++r.frames;
    source.Stop();
    r.seconds = Seconds(start);
    r.cpu = clock.Stop();
    return r;
}

// The track as text: frame, time, centre, head, box and outline of every frame analysed.
std::string TrackCsv(CVideoEngine& engine, int frames)
{
    std::string out = "frame,time_ms,x,y,head_x,head_y,left,top,right,bottom,outline\n";
    char line[160];
    CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
    for (int f = 0; f < frames; ++f)
    {
        const tMyPoint* p = engine.Snapshot().m_track.FindPointByFrame(f);
        if (p == nullptr)
        {
            std::snprintf(line, sizeof line, "%d,%d,-1,-1,-1,-1,-1,-1,-1,-1,\n", f,
                          engine.Source().FrameToMs(f));
            out += line;
            continue;
        }
        std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,", f, p->MilliSec, p->ImgX, p->ImgY,
                      p->HeadX, p->HeadY, p->BlobLeft, p->BlobTop, p->BlobRight, p->BlobBottom);
        out += line;
        for (size_t i = 0; i < p->Contour.size(); ++i)
        {
            std::snprintf(line, sizeof line, "%s%d %d", i > 0 ? ";" : "", p->Contour[i].x, p->Contour[i].y);
            out += line;
        }
        out += '\n';
    }
    return out;
}

// The experiment's default size class stands for the animal's.
tAnimalArea DefaultArea()
{
    const tAnimalSize size;
    return {size.m_ScaledMin, size.m_ScaledMax};
}

struct tSetup
{
    std::string path;
    CParamsDetection params;
    CRect arena;
    bool ellipse = false;
    double scale = 0;
    cv::Mat reference;
    // The last pass takes the reference instead of a copy, so that the bench holds none beside it.
    bool handOverReference = false;
    bool plainReader = false;
};

// The set-up's arena zone in a layer of a frame of that size.
void AddArena(CLstZones& layer, const tSetup& setup, int width, int height)
{
    layer.m_Width = width;
    layer.m_Height = height;
    auto* zone = new CDrawRect(setup.arena);
    if (setup.ellipse)
        zone->m_nShape = ZoneKind::Ellipse;
    zone->SetId(1);
    zone->SetName("Arena");
    zone->SetArena(true);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
}

// One run of the synchronous analysis on a fresh engine; mode 6 (no detection) measures the engine's
// reading alone. track receives the CSV when given.
tPassResult EnginePass(tSetup& setup, bool detect, bool head, std::string* track)
{
    tPassResult r;
    CVideoEngine engine;
    engine.Run().Reading().m_bFastFrameReader = !setup.plainReader;
    const wxString file = wxString::FromUTF8(setup.path);
    if (engine.OpenVideoFile(&file) != kOpenDone)
        return r;
    CLstZones layer;
    AddArena(layer, setup, engine.Source().GetWidth(), engine.Source().GetHeight());
    {
        CRecursiveLockGuard guard(engine.GetLock(), INFINITE);
        engine.Detection().SetArena(&layer, nullptr);
        engine.Detection().SetFromParams(&setup.params, DefaultArea());
        engine.Detection().m_bDetectHead = head;
        engine.Detection().m_dScale = setup.scale;
        engine.Detection().m_imgRef =
            setup.handOverReference ? std::move(setup.reference) : setup.reference.clone();
        if (!detect)
            engine.Detection().m_nMode = DetectionMode::None;
    }
    engine.Snapshot().Reset();
    engine.ResetTrackingState();
    CDefaultFlowRunner flow;
    NoProgress progress;
    ThreadClock clock;
    clock.Start();
    const auto start = std::chrono::steady_clock::now();
    engine.AnalyseVideoSync({file, head}, flow, progress);
    r.seconds = Seconds(start);
    r.cpu = clock.Stop();
    r.frames = engine.Source().GetCurrentFrame() + 1;
    {
        CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
        r.detected = engine.Snapshot().m_track.GetPointCount();
        for (int i = 0; i < r.detected; ++i)
            r.heads += engine.Snapshot().m_track.GetPointAt(i)->HeadX >= 0 ? 1 : 0;
    }
    if (track != nullptr)
        *track = TrackCsv(engine, r.frames);
    return r;
}

// The detection alone, on the first frames of the file decoded beforehand: what one frame costs the
// analysis thread besides waiting for the decoder.
double DetectionOnlyFps(const tSetup& setup, bool head)
{
    constexpr int kFrames = 500;
    cv::VideoCapture capture(setup.path, cv::CAP_FFMPEG);
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (static_cast<int>(frames.size()) < kFrames && capture.read(frame))
        frames.push_back(frame.clone());
    if (frames.empty())
        return 0;
    CLstZones layer;
    AddArena(layer, setup, frames[0].cols, frames[0].rows);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    settings.SetFromParams(&setup.params, DefaultArea());
    settings.m_dScale = setup.scale;
    settings.m_imgRef = setup.reference.clone();
    CDetectionPass pass(settings);
    pass.m_bAnalysing = true;
    cv::Mat processed;
    CBlobArray blobs;
    tMyPoint sample;
    const double fps = std::max(capture.get(cv::CAP_PROP_FPS), 1.0);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames.size(); ++i)
    {
        sample.Reset();
        sample.NumFrame = static_cast<int>(i);
        sample.MilliSec = static_cast<int>(i * 1000 / fps);
        pass.DetectInFrame(frames[i], processed, sample, blobs, head);
    }
    return frames.size() / Seconds(start);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool WriteFile(const std::string& path, const std::string& text)
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The engine reads the debug file from the user's folders, which wants the library set up.
    wxInitializer initializer;
    if (argc >= 2 && std::strcmp(argv[1], "--synthetic") == 0)
        return WriteSynthetic(argc, argv);
    tSetup setup;
    if (argc < 5 || std::sscanf(argv[3], "%d,%d,%d,%d", &setup.arena.left, &setup.arena.top,
                                &setup.arena.right, &setup.arena.bottom) != 4)
    {
        std::fprintf(stderr,
                     "usage: %s VIDEO PARAMS LEFT,TOP,RIGHT,BOTTOM OUT [--ellipse] [--scale MM] [--rounds N] "
                     "[--plain-reader]\n"
                     "       [--detection-only] [--pass PASS] [--reference FILE.png]\n"
                     "       %s --synthetic OUT.mp4 [WIDTH HEIGHT FRAMES]\n",
                     argv[0], argv[0]);
        return 2;
    }
    int rounds = 1;
    bool detectionOnly = false;
    const char* keys[] = {"decode", "source", "engine", "analysis", "head"};
    int only = -1;
    std::string storedReference;
    for (int i = 5; i < argc; ++i)
    {
        setup.ellipse = setup.ellipse || std::strcmp(argv[i], "--ellipse") == 0;
        detectionOnly = detectionOnly || std::strcmp(argv[i], "--detection-only") == 0;
        setup.plainReader = setup.plainReader || std::strcmp(argv[i], "--plain-reader") == 0;
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            setup.scale = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc)
            storedReference = argv[++i];
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--pass") == 0 && i + 1 < argc)
        {
            ++i;
            for (int k = 0; k < 5; ++k)
                if (std::strcmp(argv[i], keys[k]) == 0)
                    only = k;
            if (only < 0)
            {
                std::fprintf(stderr, "unknown pass %s\n", argv[i]);
                return 2;
            }
        }
    }
    setup.path = argv[1];
    const std::string out = argv[4];
    ParseParamsDetection(setup.params, wxString::FromUTF8(argv[2]));
    // The passes that only read need no reference.
    const tDetectionModeTraits& mode = ModeTraits(setup.params.m_nMode);
    if (mode.m_bReference && (only < 0 || only >= 2))
        setup.reference = FloorReference(setup.path, storedReference);
    // The program stores a reference grey unless the mode takes it in colour.
    if (!mode.m_bColourReference && !setup.reference.empty())
        cv::cvtColor(setup.reference, setup.reference, cv::COLOR_RGB2GRAY);
    cv::setNumThreads(1);
    if (detectionOnly)
    {
        std::printf("detection alone on decoded frames in memory: %.1f frames/s, %.1f with head\n",
                    DetectionOnlyFps(setup, false), DetectionOnlyFps(setup, true));
        return 0;
    }

    constexpr int kPasses = 5;
    const char* names[kPasses] = {"decode only", "frame source only", "engine only", "analysis",
                                  "analysis, head"};
    const auto runPass = [&setup](int k, std::string* track)
    {
        switch (k)
        {
        case 0:
            return DecodeOnly(setup.path);
        case 1:
            return FrameSourcePass(setup.path, setup.plainReader);
        default:
            return EnginePass(setup, k >= 3, k == 4, track);
        }
    };
    if (only >= 0)
    {
        for (int round = 0; round < rounds; ++round)
        {
            setup.handOverReference = round == rounds - 1;
            std::string track;
            const bool keepTrack = only >= 3 && round == rounds - 1;
            const tPassResult r = runPass(only, keepTrack ? &track : nullptr);
            if (keepTrack && !WriteFile(out + (only == 4 ? ".head.csv" : ".csv"), track))
            {
                std::fprintf(stderr, "cannot write %s.csv\n", out.c_str());
                return 1;
            }
            std::printf("%-17s %6d frames  %8.1f frames/s  cpu", names[only], r.frames, r.Fps());
            for (const auto& [name, seconds] : r.cpu)
                std::printf(" %s %.2f s", name.c_str(), seconds);
            std::printf("\n");
        }
        return 0;
    }
    std::vector<double> fps[kPasses], ratio[kPasses];
    tPassResult last[kPasses];
    std::string tracks[2];
    bool same = true;
    for (int round = 0; round < rounds; ++round)
    {
        const tPassResult decode = runPass(0, nullptr);
        if (decode.frames == 0)
        {
            std::fprintf(stderr, "cannot decode %s\n", setup.path.c_str());
            return 1;
        }
        std::string track[2];
        const tPassResult passes[kPasses] = {decode, runPass(1, nullptr), runPass(2, nullptr),
                                             runPass(3, &track[0]), runPass(4, &track[1])};
        for (int k = 0; k < kPasses; ++k)
        {
            fps[k].push_back(passes[k].Fps());
            ratio[k].push_back(passes[k].Fps() / decode.Fps());
            last[k] = passes[k];
        }
        for (int k = 0; k < 2; ++k)
        {
            if (round == 0)
                tracks[k] = track[k];
            else
                same = same && tracks[k] == track[k];
        }
    }
    if (!WriteFile(out + ".csv", tracks[0]) || !WriteFile(out + ".head.csv", tracks[1]))
    {
        std::fprintf(stderr, "cannot write %s.csv\n", out.c_str());
        return 1;
    }

    std::printf("%s: %d round%s, %u cores\n", setup.path.c_str(), rounds, rounds > 1 ? "s" : "",
                std::thread::hardware_concurrency());
    for (int k = 0; k < kPasses; ++k)
    {
        std::printf("%-17s %6d frames  %8.1f frames/s  %5.2f x decode", names[k], last[k].frames,
                    Median(fps[k]), Median(ratio[k]));
        if (rounds > 1)
            std::printf(" (%.2f to %.2f)", *std::min_element(ratio[k].begin(), ratio[k].end()),
                        *std::max_element(ratio[k].begin(), ratio[k].end()));
        std::printf("  cpu");
        for (const auto& [name, seconds] : last[k].cpu)
            std::printf(" %s %.2f s", name.c_str(), seconds);
        std::printf("\n");
    }
    std::printf("detected          %6d frames  (%.2f %%), %d with a head\n", last[3].detected,
                100.0 * last[3].detected / std::max(1, last[3].frames), last[4].heads);
    if (!same)
        std::printf("the tracks differ between rounds\n");
    std::printf("detection alone on decoded frames in memory: %.1f frames/s, %.1f with head\n",
                DetectionOnlyFps(setup, false), DetectionOnlyFps(setup, true));
    return 0;
}
