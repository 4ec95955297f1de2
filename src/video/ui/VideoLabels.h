#pragma once

// The arenas used by the tests of the current video and a label box with each test's title, over
// the frame of the video page (mode 12); the hover tooltip names the protocol, the arena and the
// tests. User-interface thread only.

#include "video/ui/PictHost.h"

#include <wx/string.h>

class CExperiment;
class CVideoFile;

class CVideoLabels : public IPictLabels
{
public:
    // The labels' font height in image pixels for the interface font's height and the zoom: the
    // same size on screen at every zoom, never below 2.
    static int FontHeight(int interfaceHeight, double zoom);
    // text shortened with "..." at its end to fit width (by the measure), keeping its start.
    static wxString Ellipsize(const wxString& text, int width,
                              const std::function<int(const wxString&)>& measure);

    void DrawLabels(CMyPict& picture, platform::Canvas& canvas, const CRect& rect) override;
    void OnLabelsHover(CMyPict& picture, cv::Point point) override;
    bool OnLabelsClick(CMyPict& picture, cv::Point point) override;

    // The last tooltip text, empty when none shows.
    const wxString& GetTip() const { return m_strTip; }

private:
    wxString m_strTip;
};
