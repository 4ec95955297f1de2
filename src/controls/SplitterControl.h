#pragma once

#include <wx/control.h>
#include <wx/weakref.h>

#include <array>

// A thin bar between two parts of a page that the user drags to share the space between them.
// While the bar is held, a line pair follows the mouse within the drag range; on release the bar
// moves there and the parent receives WM_APP + 109 with the bar's id and the distance moved
// (positive to the right or downwards). The parent then lays out its children again.
class CSplitterControl : public wxControl
{
public:
    static constexpr int kId = 2316;
    static constexpr int kMessage = 0x806D;
    static constexpr int kThickness = 5;

    // A rectangle taller than wide gives a vertical bar (moved left and right); the bar is made
    // kThickness across.
    CSplitterControl(wxWindow* parent, const wxRect& rect, wxWindowID id = kId);
    ~CSplitterControl() override;

    bool IsVertical() const { return m_bVertical; }
    bool IsDragging() const { return m_bDragging; }
    // The tracking point along the bar's axis, in the parent's client coordinates.
    int GetTrackingPoint() const { return m_nTracking; }
    // The line pair shown while dragging (tests look at where it is).
    wxWindow* GetTrackingLine(int n) const { return m_lines[std::size_t(n)]; }

    // The drag range of the tracking point in the parent's client coordinates; the owner sets it
    // before the bar is used.
    int m_nMin = 0;
    int m_nMax = 0;
    wxColour m_clrBackground = *wxWHITE;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    int Centre() const;
    int AlongAxis(const wxPoint& point) const { return m_bVertical ? point.x : point.y; }
    void ShowTrackingLines(bool show);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    bool m_bVertical;
    bool m_bDragging = false;
    int m_nTracking = 0;
    int m_nPressCentre = 0;
    // Two 1-pixel windows of the parent: a line drawn on a window outside its paint does not show
    // on GTK 3, and there is no inverting raster operation to erase it. Weak: the parent may
    // destroy them before the bar.
    std::array<wxWeakRef<wxWindow>, 2> m_lines;
};
