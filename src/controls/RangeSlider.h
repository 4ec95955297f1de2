#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <vector>

class wxDC;

// Posted to the parent with the control's id and Pos: the range is moving, has moved.
inline constexpr int WM_RANGESLIDER_MOVING = 0x28D1;
inline constexpr int WM_RANGESLIDER_MOVED = 0x28D2;

// A horizontal slider drawn from bitmaps on which the user picks ranges of integer values
// (zones) between a low and a high thumb. With Wrap the values are circular (hue) and a zone may
// run past Max back to Min: its low pixel then lies right of its high pixel.
class CRangeSlider : public wxControl
{
public:
    struct tZone
    {
        int nLowValue = 0;
        int nHighValue = 0;
        // x of the thumbs' centres.
        int nLowPixel = 0;
        int nHighPixel = 0;
    };

    enum
    {
        DRAG_NONE = 0,
        DRAG_ZONE = 1,
        DRAG_LOW = 2,
        DRAG_HIGH = 3,
        DRAG_UNDECIDED = 4,
    };

    CRangeSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // The channel and the zone bands; false, and no channel, when either does not load.
    bool SetChannelBitmaps(int channelId = 383, int zoneId = 384);
    // False when the thumb does not load.
    bool SetThumbBitmap(int thumbId = 385);

    void AddZone(int low, int high);
    void SetSelection(int low, int high);
    void SetPos(int value);

    int ValueToPixel(int value) const;
    int PixelToValue(int pixel) const;
    bool IsWrapped(const tZone& zone) const { return m_bWrap && zone.nLowPixel > zone.nHighPixel; }

    // What a paint shows.
    void Draw(wxDC& dc) const;

    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    int m_nPage = 20;
    bool m_bWrap = false;
    int m_nZoneBand = 0;
    int m_nBandHeight = 0;
    int m_nBandOffset = 1;
    int m_nThumbOffset = 0;
    std::vector<tZone> m_Zones;
    int m_nCurrentZone = -1;
    int m_nDragMode = DRAG_NONE;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    void HitTest(int x);
    // The current zone's drag mode for a press at x, DRAG_NONE when it is not hit.
    int ZoneHit(int index, int x) const;
    void DragZone(int delta);
    void DragLow(int delta);
    void DragHigh(int delta);
    void Notify(int message);
    void EndDrag();

    wxBitmap m_bmpChannel;
    wxBitmap m_bmpZone;
    wxBitmap m_bmpThumb;
    wxSize m_szChannel;
    wxSize m_szZone;
    wxSize m_szThumb;
    bool m_bChannelLoaded = false;
    bool m_bThumbLoaded = false;
    bool m_bDragging = false;
    bool m_bFocus = false;

    tZone m_Saved;
    int m_nPressX = 0;
};
