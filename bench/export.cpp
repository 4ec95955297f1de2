// Exports 600 frames of the real open-field video with a wandering track, its whole and temporary
// traces, centre markers and ten zones drawn in, against a plain H.264 re-encode of the same
// frames, the two interleaved three times in one run. Prints seconds for each and their ratio.
#include "BenchCommon.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "video/VideoEngine.h"
#include "video/ui/ExportOverlay.h"
#include "zones/DrawRect.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace
{

class CNoOverlay : public IExportComposer
{
public:
    void Compose(cv::Mat&, int, int) override {}
};

double Seconds(CVideoEngine& engine, IExportComposer& composer, const std::string& out)
{
    tExportVideoSettings settings;
    settings.nStartFrame = 1000;
    settings.nEndFrame = 1599;
    const auto start = std::chrono::steady_clock::now();
    const tExportResult result =
        engine.ExportTrackedVideo(wxString::FromUTF8(out), kExportFourccH264, settings, 0, composer, nullptr);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.outcome != ExportOutcome::Written)
        std::printf("export failed: %s\n", result.reason.utf8_str().data());
    std::filesystem::remove(out);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string video = argc > 1 ? argv[1] : "/work/shared/data/open-field-mouse.mp4";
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
    bench::AddWanderingTrack(test.m_Track, engine.GetFrameCount(), 30);
    tDisplayOptions& o = experiment.m_DisplayOptions;
    o.m_bShowCenterTrace = 1;
    o.m_bShowCenterTmpTrace = 1;
    o.m_bShowCenter = 1;
    o.m_bShowArena = 1;
    CLstZones& zones = test.m_Protocol.m_Zones;
    zones.m_Width = engine.m_nWidth;
    zones.m_Height = engine.m_nHeight;
    for (int i = 0; i < 10; ++i)
    {
        auto zone = std::make_unique<CDrawRect>(CRect{40 + 50 * i, 60, 80 + 50 * i, 420});
        zone->SetId(i + 1);
        zone->m_LogPen.LineColor = 0x00FF00;
        zones.AddZone(std::move(zone));
    }
    const std::string out = (std::filesystem::temp_directory_path() / "bench-export.mp4").string();
    CExportOverlay overlay(experiment, test, {engine.m_nWidth, engine.m_nHeight});
    CNoOverlay plain;
    double drawn = 0, reencoded = 0;
    for (int round = 0; round < 3; ++round)
    {
        reencoded += Seconds(engine, plain, out);
        drawn += Seconds(engine, overlay, out);
    }
    std::printf("600 frames of %d x %d, 3 rounds interleaved\n", engine.m_nWidth, engine.m_nHeight);
    std::printf("plain H.264 re-encode   %.2f s\n", reencoded / 3);
    std::printf("with track and zones    %.2f s\n", drawn / 3);
    std::printf("ratio                   %.2f\n", drawn / reencoded);
    return 0;
}
