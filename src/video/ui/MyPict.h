#pragma once

// The picture control: shows one video frame or still image, fitted to the window and centred.
// It keeps its own copies of what it shows, so painting never touches engine data.
// User-interface thread only.

#include "video/VideoEngine.h"

#include <opencv2/core.hpp>
#include <wx/image.h>
#include <wx/window.h>

class wxDC;

class CMyPict : public wxWindow, public IEnginePicture
{
public:
    CMyPict(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize);

    // The engine's latest frame, processed image, blobs and sample. The caller holds the snapshot's
    // lock for the whole call and invalidates afterwards.
    void ShowBufferedFrame(CFrameSnapshot& snapshot);

    // IEnginePicture
    void SetShowBlobArea(bool show) override { m_bShowBlobArea = show; }
    void InvalidatePicture() override { Refresh(true); }

    // Paints what the window shows into dc, whose drawing area has the given size.
    void DrawPicture(wxDC& dc, const wxSize& client) const;
    // min(client / image) on both axes, never above 800; -1 without an image.
    double GetFitZoom(const wxSize& client) const;

    cv::Mat m_image;
    cv::Mat m_mask;
    wxSize m_szImage{0, 0};
    CBlobArray m_blobs;
    int m_nFrame = -1;
    // The head of the latest engine frame; (-1, -1) when none.
    cv::Point m_ptHead{-1, -1};
    int m_nDroppedFrames = 0;
    // The track's sample of the frame shown; ImgX -1 when it has none.
    tMyPoint m_curPoint;
    wxString m_strMessage;
    bool m_bShowBlobArea = false;
    wxColour m_crBackground{100, 100, 100};

private:
    void OnPaint(wxPaintEvent& event);

    // m_image as the toolkit draws it, made again when the image changes.
    wxImage m_shown;
};
