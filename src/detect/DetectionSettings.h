#pragma once

// The working copy of a test's detection parameters that every frame is segmented with: the size
// filter resolved into areas, the arena as a rectangle, a mask and a ruler scale, and a state of no
// detection. An engine's copy is guarded by the engine lock; temporary copies belong to one thread.

#include "detect/DetectionMode.h"
#include "detect/SegmentationValues.h"
#include "zones/Geometry.h"

#include <opencv2/core.hpp>

class CParamsDetection;
class CLstZones;
class CAdjustArena;

// The area the animal's size class gives the weight filter, cm², in the scaled form; -1 = no limit.
struct tAnimalArea
{
    double m_dMin = -1.0;
    double m_dMax = -1.0;
};

// What a test is detected with, as its owner resolves it: its parameters (null: no detection), the
// area of its animal's size class and its protocol's head switch.
struct tTestDetection
{
    const CParamsDetection* m_pParams = nullptr;
    tAnimalArea m_animal;
    bool m_bDetectHead = false;
};

// The size filter as the blob choice reads it, in one piece.
struct tSizeFilter
{
    int m_nKind = 1;
    // cm²; -1 = no limit.
    double m_dMin = -1.0;
    double m_dMax = -1.0;
    // mm per pixel; 0 = no ruler.
    double m_dScale = 0.0;

    // Both limits set, in order.
    bool HasRange() const { return m_dMin > 0 && m_dMax >= m_dMin; }
};

// Images the segmentation reuses from one frame to the next. Never copied with the settings: each
// copy grows its own.
struct tSegmentBuffers
{
    cv::Mat m_grey;
    cv::Mat m_refGrey;
    cv::Mat m_hsv;
    cv::Mat m_range;
    cv::Mat m_diff;
    cv::Mat m_channel;
    cv::Mat m_refChannel;
};

class CDetectionSettings : public tSegmentationValues
{
public:
    CDetectionSettings();
    CDetectionSettings(const CDetectionSettings& other) : tSegmentationValues(other) { *this = other; }
    // Deep copies of both images; the buffers stay this object's own.
    CDetectionSettings& operator=(const CDetectionSettings& other);

    // Mode None, ranges and filter to defaults, no arena rectangle, no reference; the arena mask stays.
    void Reset();
    // Null resets. animal: the area the weight filter takes (of the test's animal's size class, or the
    // experiment's default when there is no animal or it uses the default). Arena and head flag stay.
    void SetFromParams(const CParamsDetection* params, const tAnimalArea& animal);
    // Rectangle, mask and scale from the layer's arena and hiding places; null zones: none of them.
    void SetArena(const CLstZones* zones, const CAdjustArena* adjust);
    tSizeFilter GetSizeFilter() const { return {m_nSizeFilter, m_dSizeMin, m_dSizeMax, m_dScale}; }

    // None until parameters are set.
    DetectionMode m_nMode = DetectionMode::None;
    // Frame pixels; origin and extent of m_mskArena; empty = no arena.
    CRect m_rcArena;
    // Frame-sized, except for a floor reference (mode Automatic with m_bAutoReference), which covers
    // m_rcArena only.
    cv::Mat m_imgRef;
    // 255 where the animal may be; pixel (0, 0) is m_rcArena's top left.
    cv::Mat m_mskArena;
    double m_dSizeMin = -1.0;
    double m_dSizeMax = -1.0;
    double m_dScale = 0.0;
    bool m_bDetectHead = false;

    // Scratch of the segmentation; whoever segments with these settings holds them (the engine
    // lock for the engine's copy).
    mutable tSegmentBuffers m_buffers;
};

// Paints, filled with colour, the parts of the arena mask inside rect (frame pixels). Used to hide the
// arena when a reference image is built from frames. Never fails: an image error ends it quietly.
void FillContoursInRect(const CDetectionSettings& settings, cv::Mat& image, const CRect& rect,
                        const cv::Scalar& colour);
