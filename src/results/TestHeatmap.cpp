/*
 * Turns one test's track into a heat map image and draws the colour bar that explains it. The
 * longest cell time found while the image is built comes back through maximumSeconds, and is the
 * value the legend prints at its high end. Image and legend match only when both calls are given
 * the same scheme.
 */
#include "results/TestHeatmap.h"

#include "experiment/DisplayOptions.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "results/ColorScheme.h"
#include "results/ResultImage.h"

#include <cmath>

int GetHeatmapLegendHeight(platform::Canvas& canvas, const platform::CanvasFont& bold)
{
    // Text is measured in the canvas's current font, so the bold one is set for the measurement.
    // The height is rounded up before the margin: 14.2 gives 15 + 5 = 20.
    const platform::CanvasFont font = canvas.GetFont();
    canvas.SetFont(bold);
    const int height = static_cast<int>(std::ceil(canvas.GetTextExtent("Wfp").height)) + 5;
    canvas.SetFont(font);
    return height;
}

void DrawHeatmapLegend(platform::Canvas& canvas, const platform::PixelRect& rect, int scheme,
                       double maximumSeconds, bool secondsOnly, const platform::CanvasFont& bold)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    DrawColorSchemeBar(scheme, canvas, rect);
    const platform::CanvasFont font = canvas.GetFont();
    const platform::Colour colour = canvas.GetTextColour();
    canvas.SetFont(bold);
    const double left = rect.left + 10;
    const double right = rect.right - 10;
    // Measures in the current font, so it must be called after the bold font is set. A bar from 0
    // to 20 with text 15 high gives floor(2.5) = 2.
    const auto centreY = [&](const wxString& text)
    { return std::floor((rect.top + rect.bottom - canvas.GetTextExtent(text).height) / 2); };
    // Scheme 0 starts light: its low end needs dark text.
    const wxString low = FormatDurationApprox(0.0, secondsOnly);
    canvas.SetTextColour(scheme == 0 ? 0x000000 : 0xFFFFFF);
    canvas.DrawText(left, centreY(low), low);
    const wxString high = FormatDurationApprox(maximumSeconds, secondsOnly);
    canvas.SetTextColour(0xFFFFFF);
    canvas.DrawText(std::floor(right - canvas.GetTextExtent(high).width), centreY(high), high);
    canvas.SetFont(font);
    canvas.SetTextColour(colour);
}

bool BuildTestPanelHeatmap(const CTestViewContext& experiment, const CTestRecord& test, int scheme, int stamp,
                           int blur, cv::Mat& image, double& maximumSeconds)
{
    // Cleared before the first early return, so an unknown video yields an empty image and a zero
    // time, not the previous map.
    image.release();
    maximumSeconds = 0;
    const CVideoFile* video = experiment.FindVideo(test.m_Source);
    if (!video)
        return false;
    const CDrawObj* arena = test.m_Protocol.m_Zones.FindArenaObject();
    // With an arena the picture takes its bounds; without, the frame.
    CRect rect{0, 0, video->m_Width, video->m_Height};
    if (!BuildTestHeatmapImage(test.m_Track, arena, rect, &test.m_EffectiveAdjust,
                               cv::Size(video->m_Width, video->m_Height), image, maximumSeconds, scheme,
                               stamp, blur, false, experiment.DisplayOptions().m_nHeatmapDurationFormat != 0,
                               kPanelHeatmapSide))
    {
        image.release();
        return false;
    }
    return true;
}
