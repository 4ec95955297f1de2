#pragma once

// The overlays of a tracked-video export: what the display options show of a test, drawn into each
// frame. Everything that stays the same from frame to frame (zones, behaviour pins, whole traces,
// the zones' fill masks and which samples each zone holds) is drawn or worked out once, on the
// user-interface thread, so that the export's thread needs only the copies kept here.

#include "experiment/DisplayOptions.h"
#include "platform/Canvas.h"
#include "video/VideoExport.h"

#include <opencv2/core.hpp>

#include <vector>

class CTestViewContext;
class CTestRecord;
struct tMyPoint;

class CExportOverlay : public IExportComposer
{
public:
    // The test's track, zones, adjustment and behaviours, and the experiment's display options;
    // frame: the video's frame size. User-interface thread.
    CExportOverlay(const CTestViewContext& experiment, const CTestRecord& test, cv::Size frame);
    ~CExportOverlay() override;

    void Compose(cv::Mat& frame, int index, int counter) override;

    // The points of the whole traces, for the tests.
    const std::vector<cv::Point>& GetCentreTrace() const { return m_centre.points; }
    const std::vector<cv::Point>& GetHeadTrace() const { return m_head.points; }

private:
    struct tTrace
    {
        std::vector<cv::Point> points;
        std::vector<int> frames;
    };
    struct tZoneFill
    {
        // White where the zone is, cut to its used part, which starts at origin.
        cv::Mat mask;
        cv::Point origin;
        platform::Colour colour = 0;
        // Per sample of the track: 1 the animal is in the zone.
        std::vector<char> holds;
    };

    const tMyPoint* FindSample(int frame, int& index) const;
    void DrawTempTrace(platform::Canvas& canvas, const tTrace& trace, const tStyle& style, int counter,
                       bool onlyWithin) const;

    tDisplayOptions m_options;
    cv::Size m_size;
    bool m_bHeadMarker = false;
    std::vector<tMyPoint> m_samples;
    // Where the last search ended: successive frames are found at once.
    mutable int m_nCursor = 0;
    tTrace m_centre;
    tTrace m_head;
    std::vector<tZoneFill> m_fills;
    // Zones, behaviour pins and whole traces, premultiplied BGRA, cut to its used part.
    cv::Mat m_layer;
    cv::Point m_layerOrigin;
    // The blocks of m_layer that hold something, in its own coordinates: thin lines leave most
    // of it transparent, and only these are laid over each frame.
    std::vector<cv::Rect> m_layerParts;
};
