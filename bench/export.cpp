// Exports 600 frames of the real open-field video with a wandering track, its whole and temporary
// traces, centre markers and ten zones drawn in, against a plain H.264 re-encode of the same
// frames, the two interleaved three times in one run. Prints seconds for each and their ratio.
// With --only plain or --only drawn, one of the two alone (--rounds N times), for timing each as a
// whole process; --compose times the drawing alone, on frames read once.
#include "BenchCommon.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "video/VideoEngine.h"
#include "video/ui/ExportOverlay.h"
#include "zones/DrawRect.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace
{

// One timing helper exports a fixed frame range through whichever composer it is given, so plain
// and drawn runs differ only in what is painted on the frames. The main function opens the video,
// fills one test with a track, display options and zones, and builds the overlay from them. It
// then takes one of three paths: drawing on frames held in memory, one kind of export repeated, or
// both kinds in alternation. All exports share the engine and one output path, and each removes
// its file before the next starts.
class CNoOverlay : public IExportComposer
{
public:
    // Leaves the frame as it was read, so an export with this composer carries no drawing cost.
    void Compose(cv::Mat&, int, int) override {}
};

// Returns wall-clock seconds. A failed export prints its reason, and the time it took is still
// returned.
double Seconds(CVideoEngine& engine, IExportComposer& composer, const std::string& out)
{
    tExportVideoSettings settings;
    // Both ends count: 1599 - 1000 + 1 = 600 frames.
    settings.nStartFrame = 1000;
    settings.nEndFrame = 1599;
    const auto start = std::chrono::steady_clock::now();
    const tExportResult result =
        engine.ExportTrackedVideo(wxString::FromUTF8(out), kExportFourccH264, settings, 0, composer, nullptr);
    // Taken before the file is removed, so the deletion is not timed.
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.outcome != ExportOutcome::Written)
        std::printf("export failed: %s\n", result.reason.utf8_str().data());
    std::filesystem::remove(out);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::string video = "/work/shared/data/open-field-mouse.mp4";
    std::string only;
    int rounds = 3;
    bool composeOnly = false;
    // An argument that matches no option is taken as the video path, and the last such argument
    // wins. A round count that is not a number reads as 0 and is raised to 1, which keeps the
    // later divisions by rounds valid.
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--compose")
            composeOnly = true;
        else
            video = a;
    }
    CVideoEngine engine;
    const wxString path = wxString::FromUTF8(video);
    if (engine.OpenVideoFile(&path) != kOpenDone)
    {
        std::printf("cannot open %s\n", video.c_str());
        return 1;
    }
    CExperiment experiment;
    CTestRecord& test = experiment.m_CurrentTest;
    test.m_Id = 1;
    bench::AddWanderingTrack(test.m_Track, engine.Source().GetFrameCount(), 30);
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowCenterTrace = 1;
    o.m_bShowCenterTmpTrace = 1;
    o.m_bShowCenter = 1;
    o.m_bShowArena = 1;
    CLstZones& zones = test.m_Protocol.m_Zones;
    zones.m_Width = engine.Source().GetWidth();
    zones.m_Height = engine.Source().GetHeight();
    // Zones are 40 pixels wide with gaps of 10: the first spans x 40 to 80, the second 90 to 130,
    // the last 490 to 530. Their ids run from 1 to 10.
    for (int i = 0; i < 10; ++i)
    {
        auto zone = std::make_unique<CDrawRect>(CRect{40 + 50 * i, 60, 80 + 50 * i, 420});
        zone->SetId(i + 1);
        zone->m_LogPen.LineColor = 0x00FF00;
        zones.AddZone(std::move(zone));
    }
    // The process id in the name keeps runs at the same time from writing to one file.
    const std::string out =
        (std::filesystem::temp_directory_path() / ("bench-export-" + std::to_string(::getpid()) + ".mp4"))
            .string();
    CExportOverlay overlay(experiment, test, {engine.Source().GetWidth(), engine.Source().GetHeight()});
    CNoOverlay plain;
    if (composeOnly)
    {
        std::vector<cv::Mat> frames;
        engine.GotoFrame(999);
        // Stops early if the video ends. Each frame is cloned because the next read goes into the
        // same Mat.
        for (int i = 0; i < 600 && engine.Source().Capture().read(engine.Source().Frame()); ++i)
            frames.push_back(engine.Source().Frame().clone());
        double total = 0;
        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < frames.size(); ++i)
            {
                // Compose paints into its frame, so each round needs a fresh copy; it is made
                // before the clock starts.
                cv::Mat frame = frames[i].clone();
                const auto start = std::chrono::steady_clock::now();
                overlay.Compose(frame, 1000 + static_cast<int>(i), 1000 + static_cast<int>(i));
                total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        std::printf("drawing alone           %.3f ms a frame\n", total * 1000 / rounds / frames.size());
        return 0;
    }
    if (!only.empty())
    {
        double seconds = 0;
        for (int round = 0; round < rounds; ++round)
            seconds += only == "plain" ? Seconds(engine, plain, out) : Seconds(engine, overlay, out);
        std::printf("%s %.2f s\n", only.c_str(), seconds / rounds);
        return 0;
    }
    double drawn = 0, reencoded = 0;
    for (int round = 0; round < rounds; ++round)
    {
        // Alternating the two spreads a slow drift in machine load over both sums.
        reencoded += Seconds(engine, plain, out);
        drawn += Seconds(engine, overlay, out);
    }
    std::printf("600 frames of %d x %d, %d rounds interleaved\n", engine.Source().GetWidth(),
                engine.Source().GetHeight(), rounds);
    std::printf("plain H.264 re-encode   %.2f s\n", reencoded / rounds);
    std::printf("with track and zones    %.2f s\n", drawn / rounds);
    // The sums cover equal rounds, so their ratio is that of the averages: 12 s against 10 s gives
    // 1.20.
    std::printf("ratio                   %.2f\n", drawn / reencoded);
    return 0;
}
