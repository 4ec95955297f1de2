#pragma once

// The set-up of an engine's analysis that the tests and benchmarks share: the arena and ruler zones
// the detection is cut to, the common detection parameters, and a synchronous run from the first
// frame with its track read back.

#include "detect/ParamsDetection.h"
#include "detect/TestTrack.h"
#include "video/SyncAnalysis.h"
#include "zones/LstZones.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <vector>

class CVideoEngine;
class IFlowRunner;

namespace testlib
{

// The bounding box of a circle, as the zones store an ellipse.
CRect CircleBox(cv::Point2d centre, double radius);

// The arena (zone 1, "Arena") in a layer of a frame of that size: the rectangle, or the ellipse
// inside it.
void AddArenaZone(CLstZones& layer, int width, int height, const CRect& box, bool ellipse);
// A ruler (zone 2) along the line, of that length in millimetres.
void AddRulerZone(CLstZones& layer, const CRect& line, int millimetres);

// The open field of the shared open-field-mouse.mp4 (640 x 480): its wall, a circle of centre
// (308, 235) and radius 215, as the arena, and with the ruler 400 pixels for 420 mm (1.05 mm a
// pixel).
void OpenFieldZones(CLstZones& layer, bool ruler);

// A dark animal on a light floor: grey levels 0 to 100 (mode 1), no size filter.
CParamsDetection DarkAnimalParams();
// Mode 0's automatic set-up, for animals of minCm2 to maxCm2.
CParamsDetection AutomaticParams(int minCm2, int maxCm2);

// The engine's working detection from the zones and parameters, under its lock: scale in mm a
// pixel when above 0 (else what the zones' ruler gives), and the head switch.
void SetEngineDetection(CVideoEngine& engine, const CLstZones& layer, const CParamsDetection& params,
                        double scale = 0, bool head = false);

// The file opened by the engine; a test failure when it does not open.
bool OpenInEngine(CVideoEngine& engine, const std::filesystem::path& path);

// Says nothing and never cancels.
class QuietProgress : public IAnalysisProgress
{
public:
    bool HasWindow() const override { return false; }
    bool IsCancelled() const override { return false; }
    void SetText(const wxString&) override {}
};

// A synchronous analysis as a test's from the first frame: the snapshot and the tracking state
// start afresh. A quiet progress when none is given.
void AnalyseFromStart(CVideoEngine& engine, IFlowRunner& flow, const tAnalysisTest& test,
                      IAnalysisProgress* progress = nullptr);

// The samples of the last run, copied under the snapshot's lock.
std::vector<tMyPoint> RunSamples(CVideoEngine& engine);

} // namespace testlib
