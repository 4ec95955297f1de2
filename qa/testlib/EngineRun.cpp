/*
 * Builds the zones and parameters of an analysis, loads them into a CVideoEngine, runs it and
 * copies out the track. SetEngineDetection and OpenInEngine prepare the engine, AnalyseFromStart
 * does the run and RunSamples reads the result. The engine's snapshot carries the samples between
 * those last two, so they have to be read before the next AnalyseFromStart resets it.
 */
#include "testlib/EngineRun.h"

#include "video/FlowRunner.h"
#include "video/VideoEngine.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>

#include <memory>

namespace testlib
{

CRect CircleBox(cv::Point2d centre, double radius)
{
    // The casts cut toward zero: centre (308, 235) and radius 215 give 93, 20, 523, 450.
    return CRect{static_cast<int>(centre.x - radius), static_cast<int>(centre.y - radius),
                 static_cast<int>(centre.x + radius), static_cast<int>(centre.y + radius)};
}

void AddArenaZone(CLstZones& layer, int width, int height, const CRect& box, bool ellipse)
{
    layer.m_Width = width;
    layer.m_Height = height;
    auto zone = std::make_unique<CDrawRect>(box);
    if (ellipse)
        zone->m_nShape = ZoneKind::Ellipse;
    zone->SetId(1);
    zone->SetName("Arena");
    zone->SetArena(true);
    layer.AddZone(std::move(zone));
}

void AddRulerZone(CLstZones& layer, const CRect& line, int millimetres)
{
    auto ruler = std::make_unique<CDrawRect>(line);
    ruler->SetTypeRect(ZoneKind::Ruler);
    ruler->SetId(2);
    ruler->SetRuler(true);
    layer.AddZone(std::move(ruler));
    layer.SetRuler(millimetres, 1);
}

void OpenFieldZones(CLstZones& layer, bool ruler)
{
    AddArenaZone(layer, 640, 480, CircleBox({308, 235}, 215), true);
    if (ruler)
        AddRulerZone(layer, CRect{108, 235, 508, 235}, 420);
}

CParamsDetection DarkAnimalParams()
{
    CParamsDetection params;
    params.m_nMode = DetectionMode::Grey;
    params.m_nGrayMin = 0;
    params.m_nGrayMax = 100;
    params.m_nSizeFilter = 0;
    return params;
}

CParamsDetection AutomaticParams(int minCm2, int maxCm2)
{
    CParamsDetection params;
    params.m_nMode = DetectionMode::Automatic;
    params.m_nSizeFilter = 2;
    params.m_nSizeMin = minCm2;
    params.m_nSizeMax = maxCm2;
    return params;
}

void SetEngineDetection(CVideoEngine& engine, const CLstZones& layer, const CParamsDetection& params,
                        double scale, bool head)
{
    CRecursiveLockGuard guard(engine.GetLock(), INFINITE);
    engine.Detection().SetArena(&layer, nullptr);
    engine.Detection().SetFromParams(&params, tAnimalArea());
    // Written after SetFromParams so that the caller's scale has the last word; 0 or less leaves
    // the value already there.
    if (scale > 0)
        engine.Detection().m_dScale = scale;
    engine.Detection().m_bDetectHead = head;
}

bool OpenInEngine(CVideoEngine& engine, const std::filesystem::path& path)
{
    const wxString file = wxString::FromUTF8(path.string());
    const int opened = engine.OpenVideoFile(&file);
    // EXPECT records the failure but lets the test go on, so the caller has to look at the result
    // before analysing.
    EXPECT_EQ(kOpenDone, opened) << path;
    return opened == kOpenDone;
}

void AnalyseFromStart(CVideoEngine& engine, IFlowRunner& flow, const tAnalysisTest& test,
                      IAnalysisProgress* progress)
{
    QuietProgress quiet;
    // Reset before the run and not after it, so the samples stay in place for RunSamples.
    engine.Snapshot().Reset();
    engine.ResetTrackingState();
    engine.AnalyseVideoSync(test, flow, progress != nullptr ? *progress : quiet);
}

std::vector<tMyPoint> RunSamples(CVideoEngine& engine)
{
    std::vector<tMyPoint> samples;
    // Held across both the count and the copying, so code that takes the same lock cannot change
    // the track in between.
    CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
    for (int i = 0; i < engine.Snapshot().m_track.GetPointCount(); ++i)
        samples.push_back(*engine.Snapshot().m_track.GetPointAt(i));
    return samples;
}

} // namespace testlib
