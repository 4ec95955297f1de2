#pragma once

// Pieces of the scene that the picture and the tracked-video export draw alike, on any canvas and
// from the data they are handed (no window).

#include "experiment/DisplayOptions.h"
#include "platform/Canvas.h"

#include <opencv2/core.hpp>

class CAdjustArena;
class CDrawObj;
class CInfosTestContext;
class CTestRecord;

namespace scene
{

// A pen of the style, in its own colour or the given one; widths below 1 are 1.
void SelectStylePen(platform::Canvas& canvas, const tStyle& style);
void SelectStylePen(platform::Canvas& canvas, const tStyle& style, platform::Colour colour);
// Tints the canvas with the colour where the 8-bit layer is not zero; the layer's pixel (0, 0) lies
// at (left, top).
void TintMask(platform::Canvas& canvas, const cv::Mat& layer, platform::Colour colour, int alpha,
              int left = 0, int top = 0);
// The filled disc of the centre or head marker, of the style's width as radius.
void DrawStyleMarker(platform::Canvas& canvas, cv::Point centre, const tStyle& style);
// The turn of the overlays by the adjustment's angle about its arena's centre; identity for 0.
platform::Affine ArenaTurn(const CAdjustArena& adjust);
// The colour a zone that holds the animal is filled with.
platform::Colour ZoneFillColour(const tDisplayOptions& options, const CDrawObj& zone,
                                const CTestRecord* test);
// The pins of the shown behaviours of an analysed test that is not excluded, over its analysis.
void DrawBehaviourMarkers(platform::Canvas& canvas, const CInfosTestContext& experiment,
                          const CTestRecord& test);

} // namespace scene
