// Paints the main picture as the current-test page does: a 1920 x 1080 frame, 50 zones and a
// one-hour track (108,000 samples at 30 frames a second) with its centre and temporary traces,
// blobs and markers, into a 1920 x 1080 client on the toolkit's canvas (a display is needed: run
// under xvfb-run), and the same scene on the image canvas. Prints milliseconds per frame: the
// frame alone, with the traces from their cache, while analysing (traces drawn directly), and
// the cache's rebuild.
//
//   bench_picture [ROUNDS]
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/MatCanvas.h"
#include "platform/ui/GcCanvas.h"
#include "video/ui/MyPict.h"
#include "zones/DrawRect.h"

#include <opencv2/imgproc.hpp>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

class CBenchHost : public IPictHost
{
public:
    CExperiment* GetExperiment() override { return &experiment; }
    CTestViewContext* GetTestView() override { return &experiment; }
    bool IsAnalysing() const override { return analysing; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return false; }
    wxWindow* GetMainWindow() const override { return nullptr; }
    CVideoEngine* GetEngine() override { return nullptr; }

    CExperiment experiment;
    bool analysing = false;
};

// The fastest round of the last Median, a figure of a quieter machine.
double g_fastest = 0;

// The median of rounds, in milliseconds.
double Median(const std::function<void()>& paint, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        paint();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    g_fastest = times.front();
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int kRounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    constexpr int kWidth = 1920, kHeight = 1080, kZones = 50, kSamples = 108000;
    CBenchHost host;
    SetPictHost(&host);
    CTestRecord& test = host.experiment.m_CurrentTest;
    test.m_Id = 1;
    tDisplayOptions& options = host.experiment.m_DisplayOptions;
    options.m_bShowCenterTrace = 1;
    options.m_bShowCenterTmpTrace = 1;
    options.m_bShowBlobs = 1;
    options.m_bShowCenter = 1;
    options.m_bShowArena = 1;
    for (auto& style : options.m_Styles)
        style = {0, 2, 0x0000FF};

    CLstZones& zones = test.m_Protocol.m_Zones;
    zones.m_Width = kWidth;
    zones.m_Height = kHeight;
    for (int i = 0; i < kZones; ++i)
    {
        const int x = 40 + (i % 10) * 185, y = 40 + (i / 10) * 205;
        auto zone = std::make_unique<CDrawRect>(CRect{x, y, x + 160, y + 170});
        zone->m_nShape = ZoneKindFromStored(i % 3);
        zone->SetId(i + 1);
        zone->m_LogPen.LineColor = static_cast<COLORREF>(0x203040 * (i + 1)) & 0xFFFFFF;
        zones.AddZone(std::move(zone));
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(400, 300));
    auto* picture = new CMyPict(frame, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight), false);
    picture->m_nOwnerKind = 0;
    picture->SetClientSize(kWidth, kHeight);
    cv::Mat image(kHeight, kWidth, CV_8UC3);
    cv::randu(image, cv::Scalar::all(60), cv::Scalar::all(200));
    picture->SetImage(&image, 0, true);
    picture->m_blobs.push_back({900, 500, 940, 530, 920, 515, 800, true});

    // A wandering track of an hour: every sample moves, few lie on one line.
    CTestTrack track;
    double x = kWidth / 2.0, y = kHeight / 2.0, heading = 0;
    for (int i = 0; i < kSamples; ++i)
    {
        heading += std::sin(i * 0.013) * 0.2 + std::cos(i * 0.0071) * 0.15;
        x = std::clamp(x + 3 * std::cos(heading), 30.0, kWidth - 30.0);
        y = std::clamp(y + 3 * std::sin(heading), 30.0, kHeight - 30.0);
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 1000 / 30;
        p.ImgX = static_cast<int>(x);
        p.ImgY = static_cast<int>(y);
        track.AddPoint(p, false);
    }
    const auto setTrack = std::chrono::steady_clock::now();
    picture->SetTrack(&track);
    const double traceMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - setTrack).count();
    picture->m_nFrame = kSamples / 2;
    std::printf("%dx%d, %d zones, %d samples: %d trace points after merging (%.1f ms to build)\n", kWidth,
                kHeight, kZones, kSamples, picture->m_traces[0].GetCount(), traceMs);

    wxBitmap bitmap(kWidth, kHeight);
    const auto windowPaint = [&]
    {
        wxMemoryDC dc(bitmap);
        platform::GcCanvas canvas(dc);
        picture->PaintClient(canvas, {kWidth, kHeight});
    };
    const auto imagePaint = [&] { picture->RenderSceneImage(); };

    options.m_bShowCenterTrace = 0;
    options.m_bShowCenterTmpTrace = 0;
    options.m_bShowArena = 0;
    const double frameOnly = Median(windowPaint, kRounds);
    const double frameFastest = g_fastest;
    options.m_bShowArena = 1;
    const double zonesOnly = Median(windowPaint, kRounds);
    const double zonesFastest = g_fastest;
    options.m_bShowCenterTrace = 1;
    options.m_bShowCenterTmpTrace = 1;
    picture->DropTraceCache();
    const double rebuild = Median(
        [&]
        {
            picture->DropTraceCache();
            windowPaint();
        },
        3);
    windowPaint();
    const double cached = Median(windowPaint, kRounds);
    const double cachedFastest = g_fastest;
    const double imageCached = Median(imagePaint, kRounds);
    // While analysing the traces are drawn as they are, when the settings show them.
    host.analysing = true;
    AppCore().m_Settings.HideTrackOnAnalysis = false;
    const double analysing = Median(windowPaint, kRounds);
    const double analysingFastest = g_fastest;
    std::printf("window canvas: frame alone %.1f ms, with 50 zones %.1f ms, with the traces cached %.1f ms, "
                "while analysing %.1f ms; cache rebuilt %.1f ms\n",
                frameOnly, zonesOnly, cached, analysing, rebuild);
    std::printf("fastest rounds: frame alone %.1f ms, with 50 zones %.1f ms, with the traces cached %.1f ms, "
                "while analysing %.1f ms\n",
                frameFastest, zonesFastest, cachedFastest, analysingFastest);
    std::printf("image canvas: with the traces cached %.1f ms\n", imageCached);
    SetPictHost(nullptr);
    frame->Destroy();
    wxEntryCleanup();
    return 0;
}
