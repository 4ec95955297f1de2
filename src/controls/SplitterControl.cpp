/*
 * Draws a bar that the user drags along one axis of its parent. During a drag the bar stays put
 * and two thin sibling windows mark the target; the release moves the bar and sends the parent the
 * signed distance. The tracked position stands for the bar's centre, in the parent's client
 * coordinates. Losing the mouse capture cancels the drag.
 */
#include "controls/SplitterControl.h"

#include "platform/AppMessage.h"

#include <wx/dcbuffer.h>

#include <algorithm>

// The longer side decides the direction, and the shorter one is replaced by kThickness. A square
// rect counts as horizontal: 10 by 10 fails height > width. The base is built before m_bVertical
// is set, so its arguments repeat the comparison.
CSplitterControl::CSplitterControl(wxWindow* parent, const wxRect& rect, wxWindowID id)
    : wxControl(parent, id, rect.GetPosition(),
                rect.height > rect.width ? wxSize(kThickness, rect.height) : wxSize(rect.width, kThickness),
                wxBORDER_NONE),
      m_bVertical(rect.height > rect.width)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_nMin = m_nMax = m_bVertical ? rect.x : rect.y;
    SetCursor(wxCursor(m_bVertical ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    for (wxWeakRef<wxWindow>& line : m_lines)
    {
        line = new wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE);
        line->SetBackgroundColour(wxColour(0xC8, 0xC8, 0xC8));
        line->Hide();
    }
    Bind(wxEVT_PAINT, &CSplitterControl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSplitterControl::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CSplitterControl::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CSplitterControl::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSplitterControl::OnCaptureLost, this);
}

CSplitterControl::~CSplitterControl()
{
    // The lines are children of the parent, which may have destroyed them first; the weak
    // references are then null.
    for (wxWindow* line : m_lines)
        if (line)
            line->Destroy();
}

wxSize CSplitterControl::DoGetBestClientSize() const
{
    return m_bVertical ? wxSize(kThickness, GetSize().y) : wxSize(GetSize().x, kThickness);
}

int CSplitterControl::Centre() const
{
    const wxRect rect = GetRect();
    return m_bVertical ? rect.x + rect.width / 2 : rect.y + rect.height / 2;
}

void CSplitterControl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_clrBackground));
    dc.DrawRectangle(rect);
    dc.SetBrush(wxBrush(wxColour(0xC4, 0xCA, 0xD9)));
    dc.DrawRectangle(wxRect(rect).Deflate(1));
    dc.SetPen(wxPen(wxColour(0xA0, 0xA0, 0xA0)));
    if (m_bVertical)
    {
        // DrawLine leaves out its end point, so 1 is added to reach the last pixel.
        dc.DrawLine(rect.x, rect.y, rect.x, rect.GetBottom() + 1);
        dc.DrawLine(rect.GetRight(), rect.y, rect.GetRight(), rect.GetBottom() + 1);
    }
    else
    {
        dc.DrawLine(rect.x, rect.y, rect.GetRight() + 1, rect.y);
        dc.DrawLine(rect.x, rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
    }
}

void CSplitterControl::ShowTrackingLines(bool show)
{
    const wxRect bar = GetRect();
    for (int n = 0; n < 2; ++n)
    {
        wxWindow* line = m_lines[std::size_t(n)];
        if (!line)
            continue;
        if (!show)
        {
            line->Hide();
            continue;
        }
        // One line on each side of the tracked position: 200 gives 199 and 201.
        const int at = m_nTracking + (n == 0 ? -1 : 1);
        if (m_bVertical)
            line->SetSize(at, bar.y, 1, bar.height);
        else
            line->SetSize(bar.x, at, bar.width, 1);
        line->Show();
        line->Raise();
    }
}

void CSplitterControl::OnLeftDown(wxMouseEvent&)
{
    if (!HasCapture())
        CaptureMouse();
    m_bDragging = true;
    m_nTracking = m_nPressCentre = Centre();
    ShowTrackingLines(true);
}

void CSplitterControl::OnMotion(wxMouseEvent& event)
{
    if (!m_bDragging)
        return;
    // The event is relative to the bar, but the limits and Centre use the parent's coordinates.
    const wxPoint inParent = GetParent()->ScreenToClient(ClientToScreen(event.GetPosition()));
    // Minimum first, so that a range set upside down ends at its maximum.
    m_nTracking = std::min(std::max(AlongAxis(inParent), m_nMin), m_nMax);
    ShowTrackingLines(true);
}

void CSplitterControl::OnLeftUp(wxMouseEvent& event)
{
    if (!m_bDragging)
        return;
    // Must run while m_bDragging is still set, or the release position would be ignored.
    OnMotion(event);
    ShowTrackingLines(false);
    m_bDragging = false;
    // Pressed with the centre at 200 and released at 260 within the limits, the bar moves by 60
    // and the parent receives 60.
    const int delta = m_nTracking - m_nPressCentre;
    wxPoint position = GetPosition();
    (m_bVertical ? position.x : position.y) += delta;
    Move(position);
    if (HasCapture())
        ReleaseMouse();
    platform::SendAppMessage(GetParent(), kMessage, GetId(), delta);
}

void CSplitterControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the drag is dropped, nothing moved.
    m_bDragging = false;
    ShowTrackingLines(false);
}
