// Prints how fast the synchronous analysis of a video runs beside a decode-only pass over the same
// file, and writes the track as CSV (frame, time in ms, x, y, head x, head y, detected).
//
//   bench_analyse VIDEO PARAMS LEFT,TOP,RIGHT,BOTTOM OUT.csv [--ellipse] [--head] [--scale MM]
//     PARAMS: the stored detection-parameter text; the arena is that rectangle of frame pixels (the
//     ellipse inside it with --ellipse); MM: the ruler's millimetres per pixel, which lets the
//     search follow the animal in a small window (none without it). Difference modes get a reference of the
//     light floor: the per-pixel maximum of 25 frames spread over the file (grey in mode 4).
//   bench_analyse --synthetic OUT.mp4 [WIDTH HEIGHT FRAMES]
//     writes an H.264 synthetic video (a dark animal circling in a light arena) and its true track.
#include "animals/AnimalSize.h"
#include "detect/ParamsDetection.h"
#include "testlib/SyntheticVideo.h"
#include "video/VideoEngine.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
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

cv::Mat FloorReference(const std::string& path)
{
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    const double count = capture.get(cv::CAP_PROP_FRAME_COUNT);
    cv::Mat reference, frame;
    for (int i = 0; i < 25; ++i)
    {
        capture.set(cv::CAP_PROP_POS_FRAMES, i * (count - 1) / 25);
        if (capture.read(frame))
            reference = reference.empty() ? frame.clone() : cv::max(reference, frame);
    }
    return reference;
}

// The detection alone, on the first frames of the file decoded beforehand, on a copy of the
// engine's settings: what one frame costs the analysis thread besides waiting for the decoder.
double DetectionOnlyFps(const std::string& path, const CDetectionSettings& settings, bool head, double fps)
{
    constexpr int kFrames = 500;
    cv::VideoCapture capture(path, cv::CAP_FFMPEG);
    std::vector<cv::Mat> frames;
    cv::Mat frame;
    while (static_cast<int>(frames.size()) < kFrames && capture.read(frame))
        frames.push_back(frame.clone());
    if (frames.empty())
        return 0;
    CDetectionSettings own = settings;
    CDetectionPass pass(own);
    pass.m_bAnalysing = true;
    cv::Mat processed;
    CBlobArray blobs;
    tMyPoint sample;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < frames.size(); ++i)
    {
        sample.Reset();
        sample.NumFrame = static_cast<int>(i);
        sample.MilliSec = static_cast<int>(i * 1000 / std::max(fps, 1.0));
        pass.DetectInFrame(frames[i], processed, sample, blobs, head);
    }
    return frames.size() / Seconds(start);
}

} // namespace

int main(int argc, char** argv)
{
    // The engine reads the debug file from the user's folders, which wants the library set up.
    wxInitializer initializer;
    if (argc >= 2 && std::strcmp(argv[1], "--synthetic") == 0)
        return WriteSynthetic(argc, argv);
    CRect arena;
    if (argc < 5 ||
        std::sscanf(argv[3], "%d,%d,%d,%d", &arena.left, &arena.top, &arena.right, &arena.bottom) != 4)
    {
        std::fprintf(
            stderr,
            "usage: %s VIDEO PARAMS LEFT,TOP,RIGHT,BOTTOM OUT.csv [--ellipse] [--head] [--scale MM]\n"
            "       %s --synthetic OUT.mp4 [WIDTH HEIGHT FRAMES]\n",
            argv[0], argv[0]);
        return 2;
    }
    bool ellipse = false, head = false;
    double scale = 0.0;
    for (int i = 5; i < argc; ++i)
    {
        ellipse = ellipse || std::strcmp(argv[i], "--ellipse") == 0;
        head = head || std::strcmp(argv[i], "--head") == 0;
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atof(argv[++i]);
    }
    const std::string path = argv[1];
    cv::setNumThreads(1);

    // Decode only, as fast as the reader goes (FFmpeg decodes on threads of its own).
    int decoded = 0;
    double decodeSeconds = 0;
    {
        cv::VideoCapture capture(path, cv::CAP_FFMPEG);
        if (!capture.isOpened())
        {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            return 1;
        }
        cv::Mat frame;
        const auto start = std::chrono::steady_clock::now();
        while (capture.read(frame))
            ++decoded;
        decodeSeconds = Seconds(start);
    }

    CVideoEngine engine;
    const wxString file = wxString::FromUTF8(path);
    if (engine.OpenVideoFile(&file) != kOpenDone)
    {
        std::fprintf(stderr, "the engine cannot open %s\n", path.c_str());
        return 1;
    }
    CParamsDetection params;
    ParseParamsDetection(params, wxString::FromUTF8(argv[2]));
    CLstZones layer;
    layer.m_Width = engine.m_nWidth;
    layer.m_Height = engine.m_nHeight;
    auto* zone = new CDrawRect(arena);
    if (ellipse)
        zone->m_nShape = kZoneEllipse;
    zone->SetId(1);
    zone->SetName("Arena");
    zone->SetArena(true);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    // The experiment's default size class stands for the animal's.
    const tAnimalSize size;
    {
        CRecursiveLockGuard guard(engine.m_lock, INFINITE);
        engine.m_detect.SetArena(&layer, nullptr);
        engine.m_detect.SetFromParams(&params, {size.m_ScaledMin, size.m_ScaledMax});
        engine.m_detect.m_bDetectHead = head;
        engine.m_detect.m_dScale = scale;
        if (params.m_nMode == 4 || params.m_nMode == 5)
            engine.m_detect.m_imgRef = FloorReference(path);
        // Mode 4 keeps its reference grey, as the program stores it.
        if (params.m_nMode == 4 && !engine.m_detect.m_imgRef.empty())
            cv::cvtColor(engine.m_detect.m_imgRef, engine.m_detect.m_imgRef, cv::COLOR_RGB2GRAY);
    }
    engine.m_snapshot.Reset();
    engine.ResetTrackingState();
    CDefaultFlowRunner flow;
    NoProgress progress;
    const auto start = std::chrono::steady_clock::now();
    engine.AnalyseVideoSync({wxString::FromUTF8(path), head}, flow, progress);
    const double analysisSeconds = Seconds(start);
    const int analysed = engine.m_nCurFrame + 1;

    FILE* out = std::fopen(argv[4], "w");
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    std::fprintf(out, "frame,time_ms,x,y,head_x,head_y,detected\n");
    int detected = 0;
    for (int f = 0; f < analysed; ++f)
    {
        const tMyPoint* p = engine.m_snapshot.m_track.FindPointByFrame(f);
        if (p != nullptr)
        {
            ++detected;
            std::fprintf(out, "%d,%d,%d,%d,%d,%d,1\n", f, p->MilliSec, p->ImgX, p->ImgY, p->HeadX, p->HeadY);
        }
        else
            std::fprintf(out, "%d,%d,-1,-1,-1,-1,0\n", f, engine.FrameToMs(f));
    }
    std::fclose(out);

    double detectionFps = 0;
    {
        CRecursiveLockGuard guard(engine.m_lock, INFINITE);
        detectionFps = DetectionOnlyFps(path, engine.m_detect, head, engine.m_dFps);
    }
    const double decodeFps = decoded / decodeSeconds;
    const double analysisFps = analysed / analysisSeconds;
    std::printf("%s: %dx%d\n", path.c_str(), engine.m_nWidth, engine.m_nHeight);
    std::printf("decode only  %6d frames  %7.2f s  %8.1f frames/s\n", decoded, decodeSeconds, decodeFps);
    std::printf("analysis     %6d frames  %7.2f s  %8.1f frames/s  (%.1f %% of decode)\n", analysed,
                analysisSeconds, analysisFps, 100.0 * analysisFps / decodeFps);
    std::printf("detected     %6d frames  (%.2f %%)\n", detected, 100.0 * detected / std::max(1, analysed));
    std::printf("detection alone on decoded frames in memory: %8.1f frames/s\n", detectionFps);
    return 0;
}
