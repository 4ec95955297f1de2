#pragma once

// The picture results of a test: the stored heat map and the centre and head paths, and the
// coloured heat map with its legend shown on the current-test page and in the heat-map settings.

#include "zones/Geometry.h"

#include <opencv2/core/mat.hpp>

struct tResultContext;
class CAdjustArena;
class CDrawObj;
class CResultProperties;
class CTestRecord;
class CTestTrack;

// The storage size of a picture of w x h: the smaller side to 200, then the larger to at most 400.
cv::Size GetResultImageStorageSize(int width, int height);

// The picture rectangle: the arena's bounds (turned with the adjustment), else the video frame;
// normalised, clamped to the frame when it is known. False when empty.
bool GetResultPictureRect(const CTestRecord& test, const tResultContext& context, CRect& rect);

// Type 26: grey 0..254 inside the arena, 255 outside; maximumMs the largest cell time. False,
// and nothing made, for an empty track or picture rectangle.
bool ComputeHeatmapImage(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                         cv::Mat& picture, int& maximumMs);
// Types 27 (centre) and 28 (head): 0 the path, 100 the floor, 255 outside the arena.
bool ComputeTrackImage(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                       bool head, cv::Mat& picture);

// The coloured heat map (BGR) of a whole track. arena and adjust may be null; rect is the picture
// rectangle in and, with an arena, out; with the legend it becomes the displayed size. frameSize
// clamps the rectangle when it is not empty. maximumSeconds: the largest cell time.
// secondsOnly: the legend's duration format. With maxSide above 0, a rectangle whose longer side
// passes it is mapped on a grid of that longer side, each cell the pixels it covers, the stamp and
// the blur shrunk in proportion.
bool BuildTestHeatmapImage(const CTestTrack& track, const CDrawObj* arena, CRect& rect,
                           const CAdjustArena* adjust, cv::Size frameSize, cv::Mat& picture,
                           double& maximumSeconds, int scheme, int stampSetting, int blurSetting, bool legend,
                           bool secondsOnly, int maxSide = 0);
