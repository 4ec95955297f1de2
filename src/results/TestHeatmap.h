#pragma once

// The heat map of a test as its analysis panel and the heat-map settings show it, and the colour
// legend above it: the scheme's bar with "0 s" at its left end and the largest cell time at its
// right end, as approximate durations.

#include "platform/Canvas.h"

#include <opencv2/core/mat.hpp>

class CTestRecord;
class CTestViewContext;

// The panel shows its map smaller than this on any screen: a larger arena's map is made on a grid of
// this longer side (an 8K frame's would hold hundreds of megabytes).
inline constexpr int kPanelHeatmapSide = 2048;

// The whole track over the bounds of the test's arena, or the video's frame without one, without a
// legend (the panel shows it apart), on a grid of at most kPanelHeatmapSide a side. False,
// and an empty image, when the test's video is not found or there is nothing to draw. stamp -1 is
// automatic. User-interface thread (it reads the experiment's videos).
bool BuildTestPanelHeatmap(const CTestViewContext& experiment, const CTestRecord& test, int scheme, int stamp,
                           int blur, cv::Mat& image, double& maximumSeconds);

// The text's height in the bold font + 5.
int GetHeatmapLegendHeight(platform::Canvas& canvas, const platform::CanvasFont& bold);

// secondsOnly: the experiment's legend duration format is seconds. The canvas's text colour and
// font are put back.
void DrawHeatmapLegend(platform::Canvas& canvas, const platform::PixelRect& rect, int scheme,
                       double maximumSeconds, bool secondsOnly, const platform::CanvasFont& bold);
