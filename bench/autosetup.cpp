// Prints how long mode 0's automatic set-up takes to find the floor of an open field, by each of its
// two methods, and how far the floor found lies from the empty arena (the per-pixel median of 50
// grey frames spread over the file), as the mean grey difference inside the arena.
//
//   bench_autosetup [VIDEO] [--rounds N]
//     VIDEO: by default the shared open-field-mouse.mp4, with its arena (a circle of centre
//     (308, 235), radius 215), 1.05 mm a pixel and animals of 2 to 40 cm².
#include "detect/DetectionSettings.h"
#include "detect/ParamsDetection.h"
#include "testlib/EngineRun.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    std::string path = testlib::SharedDataFile("open-field-mouse.mp4").string();
    int rounds = 5;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            path = argv[i];
    }
    CVideoEngine engine;
    engine.SetProcessOnChange(false);
    const wxString file = wxString::FromUTF8(path);
    if (engine.OpenVideoFile(&file) != kOpenDone)
    {
        std::printf("cannot open %s\n", path.c_str());
        return 1;
    }
    CLstZones layer;
    testlib::OpenFieldZones(layer, true);
    layer.m_Width = engine.Source().GetWidth();
    layer.m_Height = engine.Source().GetHeight();
    const CParamsDetection params = testlib::AutomaticParams(2, 40);
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    settings.SetFromParams(&params, tAnimalArea());

    const cv::Mat empty = testlib::MedianGreyBackground(path, 50);
    const CRect& a = settings.m_rcArena;
    const cv::Rect rect(a.left, a.top, a.Width(), a.Height());
    const auto measure = [&](bool fallback, const char* name)
    {
        std::vector<double> times;
        cv::Mat out;
        bool made = false;
        for (int r = 0; r < rounds; ++r)
        {
            const auto start = std::chrono::steady_clock::now();
            made = fallback ? engine.AutoDetectSetupFallback(out, &settings, &layer)
                            : engine.AutoDetectSetup(out, &settings, &layer);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        double difference = -1;
        if (made && !empty.empty() && out.size() == rect.size())
        {
            cv::Mat d;
            cv::absdiff(out, empty(rect), d);
            difference = cv::mean(d, settings.m_mskArena)[0];
        }
        if (difference >= 0)
            std::printf("%-14s %.3f s (median of %d), the floor %.2f grey levels from the empty arena\n",
                        name, Median(times), rounds, difference);
        else
            std::printf("%-14s %.3f s (median of %d), no floor found\n", name, Median(times), rounds);
    };
    std::printf("%s: %d frames of %d x %d\n", path.c_str(), engine.Source().GetFrameCount(),
                engine.Source().GetWidth(), engine.Source().GetHeight());
    measure(false, "set-up");
    measure(true, "second method");
    return 0;
}
