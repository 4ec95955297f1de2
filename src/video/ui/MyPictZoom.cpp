/*
 * Keeps the zoom and scroll state of CMyPict and converts between image and client coordinates.
 * The picture either fits the window or shows a step of kZoomPercent; GetZoom turns that state
 * into a factor, and GetImageToClient combines it with centring or the scroll positions for both
 * point conversions. Zoom commands and resizing go through UpdateScrollBars, which sets the ranges
 * ClampScroll relies on, while panning, wheel correction and the scroll bars end in ApplyScroll.
 * Both routes pass the new state to a linked picture, and SyncFromLinked ends the exchange once
 * the two agree.
 */
#include "core/AppMessages.h"
#include "platform/ui/MenuIds.h"
#include "video/ui/MyPict.h"

#include <wx/menu.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMaxFitZoom = 800.0;

int Index(int orient)
{
    return orient == wxHORIZONTAL ? 0 : 1;
}
} // namespace

double CMyPict::GetFitZoomFor(const wxSize& client) const
{
    // -1 stands for "no image"; the test also keeps the divisions below away from a zero size.
    if (m_szImage.x <= 0 || m_szImage.y <= 0)
        return -1.0;
    // The smaller ratio wins so that both directions fit: a 640 x 480 image in an 800 x 480 client
    // gives min(1.25, 1.0) = 1.0, leaving 80 free pixels on either side.
    const double z =
        std::min(static_cast<double>(client.x) / m_szImage.x, static_cast<double>(client.y) / m_szImage.y);
    return std::min(z, kMaxFitZoom);
}

double CMyPict::GetFitZoom() const
{
    return GetFitZoomFor(GetClientSize());
}

double CMyPict::GetZoom() const
{
    if (m_bFitToWindow)
        return GetFitZoom();
    return kZoomPercent[std::clamp(m_nZoomStep, 0, kZoomSteps - 1)] / 100.0;
}

platform::Affine CMyPict::GetImageToClient() const
{
    const double z = GetZoom();
    // ClientToImage and OnWheel invert the result, and a scale of 0, as an empty client gives in
    // fit mode, has no inverse.
    if (m_szImage.x <= 0 || m_szImage.y <= 0 || z <= 0)
        return {};
    const wxSize client = GetClientSize();
    int x = (client.x - static_cast<int>(m_szImage.x * z)) / 2;
    int y = (client.y - static_cast<int>(m_szImage.y * z)) / 2;
    // Zero counts as scrolled too: an image one pixel wider than the client gives -1 / 2, which
    // truncates to 0, and it still has one pixel to scroll. Where the image fits, UpdateScrollBars
    // has set the position to 0.
    if (x <= 0)
        x = -m_scroll[0].pos;
    if (y <= 0)
        y = -m_scroll[1].pos;
    // Image pixel u covers client pixels [x + z u, x + z (u + 1)); centres as the canvas names them.
    return {z, 0, 0, z, x + z / 2 - 0.5, y + z / 2 - 0.5};
}

cv::Point CMyPict::ClientToImage(wxPoint point) const
{
    const platform::Affine t = GetImageToClient();
    const platform::PointD p =
        t.Inverse().Apply({static_cast<double>(point.x), static_cast<double>(point.y)});
    // Whole numbers are pixel centres, so rounding to the nearest finds the pixel: at zoom 2 and
    // scroll 0, client 3 gives 1.25 and pixel 1, client 4 gives 1.75 and pixel 2. The result is
    // not limited to the image.
    return {static_cast<int>(std::floor(p.x + 0.5)), static_cast<int>(std::floor(p.y + 0.5))};
}

wxPoint CMyPict::ImageToClient(cv::Point point) const
{
    // As a DC's logical-to-device mapping: the image point's top-left corner.
    const platform::PointD p =
        GetImageToClient().Apply({static_cast<double>(point.x) - 0.5, static_cast<double>(point.y) - 0.5});
    // The first 0.5 turns a centre coordinate into an edge, the second rounds: at zoom 2 and
    // scroll 0, image pixel 1 gives 1.5 and so client pixel 2, the first one it covers.
    return {static_cast<int>(std::floor(p.x + 0.5 + 0.5)), static_cast<int>(std::floor(p.y + 0.5 + 0.5))};
}

void CMyPict::GetLogicalClientRect(CRect& out) const
{
    const wxSize client = GetClientSize();
    const cv::Point a = ClientToImage({0, 0});
    const cv::Point b = ClientToImage({client.x, client.y});
    out = CRect{a.x, a.y, b.x, b.y}.Normalized();
}

void CMyPict::NotifyZoom()
{
    if (!IsMainPicture())
        return;
    // 0 means fit to window, so the steps are sent one higher than their index.
    platform::PostAppMessage(PictHost().GetMainWindow(), kMsgZoomStep, m_bFitToWindow ? 0 : m_nZoomStep + 1);
}

void CMyPict::Zoom(bool in)
{
    if (m_bFitToWindow)
    {
        m_bFitToWindow = false;
        // Leaving fit mode starts from the factor the fit gives now, not from the old m_nZoomStep.
        // The first table entry beyond it in the wanted direction is taken, or the end of the
        // table when there is none.
        const double f = GetFitZoom() * 100;
        int step = in ? kZoomSteps - 1 : 0;
        if (in)
        {
            for (int i = 0; i < kZoomSteps; ++i)
                if (kZoomPercent[i] > f)
                {
                    step = i;
                    break;
                }
        }
        else
        {
            for (int i = kZoomSteps - 1; i >= 0; --i)
                if (kZoomPercent[i] < f)
                {
                    step = i;
                    break;
                }
        }
        m_nZoomStep = step;
        UpdateScrollBars();
        Refresh(true);
    }
    else
    {
        // At either end of the table the step stays as it is, and neither the scroll bars nor the
        // image are touched.
        const int step = std::clamp(m_nZoomStep + (in ? 1 : -1), 0, kZoomSteps - 1);
        if (step != m_nZoomStep)
        {
            m_nZoomStep = step;
            UpdateScrollBars();
            Refresh(true);
        }
    }
    NotifyZoom();
}

void CMyPict::SetZoomStep(int index)
{
    // A negative index means fit to window, the same code SyncFromLinked receives; an index beyond
    // the table becomes the last step.
    if (index >= 0)
    {
        m_bFitToWindow = false;
        m_nZoomStep = std::min(index, kZoomSteps - 1);
    }
    else
        m_bFitToWindow = true;
    UpdateScrollBars();
    Refresh(false);
    NotifyZoom();
}

void CMyPict::SetFitToWindow()
{
    m_bFitToWindow = true;
    UpdateScrollBars();
    Refresh(false);
    NotifyZoom();
}

void CMyPict::ResetZoom()
{
    m_nZoomStep = 4;
    m_bFitToWindow = true;
    // Only the state and the bars are reset here: nothing is repainted, posted or passed to the
    // linked picture.
    for (int k = 0; k < 2; ++k)
        m_scroll[k] = tScroll();
    ShowScrollState(wxHORIZONTAL);
    ShowScrollState(wxVERTICAL);
}

int CMyPict::ClampScroll(const tScroll& s, int position) const
{
    // The upper limit works out as the hidden part of the image: with an extent of 1000, a client
    // of 400 and pages of 100, UpdateScrollBars sets max to 699, and 699 - 100 + 1 = 600 = 1000 -
    // 400. The outer max keeps a direction without a bar at 0.
    return std::max(0, std::min(position, s.max - s.page + 1));
}

int CMyPict::GetScrollPosition(int orient) const
{
    return m_scroll[Index(orient)].pos;
}

int CMyPict::GetScrollMaximum(int orient) const
{
    return m_scroll[Index(orient)].max;
}

void CMyPict::ShowScrollState(int orient)
{
    if (!m_bScrollBars)
        return;
    const tScroll& s = m_scroll[Index(orient)];
    // The toolkit's range counts positions, one more than the inclusive maximum.
    if (s.shown)
        SetScrollbar(orient, s.pos, s.page, s.max + 1, true);
    else
        SetScrollbar(orient, 0, 0, 0, true);
}

void CMyPict::SetScrollPosition(int orient, int position)
{
    ApplyScroll(orient, position, true);
}

void CMyPict::ApplyScroll(int orient, int position, bool passOn)
{
    tScroll& s = m_scroll[Index(orient)];
    // The position is stored before the linked picture hears of it, so that when that picture
    // reports back, SyncFromLinked finds equal values and stops. Repainting is left to the caller.
    s.pos = ClampScroll(s, position);
    if (passOn && m_pLinkedPict != nullptr)
        m_pLinkedPict->SyncFromLinked(m_bFitToWindow ? -1 : m_nZoomStep, m_scroll[0].pos, m_scroll[1].pos);
    ShowScrollState(orient);
}

void CMyPict::UpdateScrollBars()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // Fit mode counts as zoom 0, so both extents are 0 and the branch below removes the bars and
    // zeroes the positions.
    const double z = m_bFitToWindow ? 0.0 : GetZoom();
    const int sizes[2] = {m_szImage.x, m_szImage.y};
    const int clients[2] = {client.x, client.y};
    for (int k = 0; k < 2; ++k)
    {
        tScroll& s = m_scroll[k];
        const int extent = static_cast<int>(sizes[k] * z);
        if (sizes[k] * z > clients[k])
        {
            // The other direction's page enters the formula; both are 100.
            s.max = m_scroll[1 - k].page + extent - clients[k] - 1;
            s.shown = true;
            // Keeps the image point at the middle of the client in place: from zoom 1 to 2 with
            // position 100 and client 400, (100 + 200) * 2 - 200 = 400. After fit mode m_dPrevZoom
            // is 0 and there is nothing to scale.
            if (m_dPrevZoom > 0 && m_dPrevZoom != z && z > 0)
                s.pos = static_cast<int>((s.pos + clients[k] / 2.0) * z / m_dPrevZoom - clients[k] / 2.0);
            s.pos = ClampScroll(s, s.pos);
        }
        else
        {
            s.shown = false;
            s.pos = 0;
            s.max = 0;
        }
        ShowScrollState(k == 0 ? wxHORIZONTAL : wxVERTICAL);
    }
    // Must follow the loop, since both directions scale from the previous zoom.
    m_dPrevZoom = z;
    if (m_pLinkedPict != nullptr)
        m_pLinkedPict->SyncFromLinked(m_bFitToWindow ? -1 : m_nZoomStep, m_scroll[0].pos, m_scroll[1].pos);
}

void CMyPict::SyncFromLinked(int step, int hpos, int vpos)
{
    bool moved = false;
    if (hpos != m_scroll[0].pos)
    {
        ApplyScroll(wxHORIZONTAL, hpos, true);
        moved = true;
    }
    if (vpos != m_scroll[1].pos)
    {
        ApplyScroll(wxVERTICAL, vpos, true);
        moved = true;
    }
    // In fit mode the step index has no effect on the display, so two fitted pictures agree even
    // if their m_nZoomStep differ.
    const bool sameFit = (step >= 0 && !m_bFitToWindow) || (step < 0 && m_bFitToWindow);
    if (sameFit && (step < 0 || step == m_nZoomStep))
    {
        if (moved)
            Refresh(false);
        return;
    }
    SetZoomStep(step);
}

void CMyPict::OnScroll(wxScrollWinEvent& event)
{
    const int orient = event.GetOrientation();
    if (orient == wxHORIZONTAL && IsMainPicture() && PictCurrentTest() == nullptr)
        return;
    SetFocus();
    tScroll& s = m_scroll[Index(orient)];
    int position = s.pos;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_LINEUP || type == wxEVT_SCROLLWIN_TOP)
        position -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN || type == wxEVT_SCROLLWIN_BOTTOM)
        position += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        position -= s.page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        position += s.page;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        position = event.GetPosition();
    else
        return;
    // The position may lie outside the range here; ApplyScroll clamps it.
    ApplyScroll(orient, position, true);
    Refresh(false);
}

void CMyPict::OnWheel(wxMouseEvent& event)
{
    if (IsMainPicture() && PictCurrentTest() == nullptr)
    {
        event.Skip();
        return;
    }
    const wxPoint mouse = event.GetPosition();
    // The image point under the mouse has to be taken before Zoom changes the mapping.
    const platform::PointD before =
        GetImageToClient().Inverse().Apply({static_cast<double>(mouse.x), static_cast<double>(mouse.y)});
    if (event.GetWheelRotation() > 0)
        Zoom(true);
    else if (event.GetWheelRotation() < 0)
        Zoom(false);
    const platform::PointD after = GetImageToClient().Apply(before);
    bool changed = false;
    if (m_bScrollBars)
    {
        // Where that point went relative to the mouse. If it now lies 40 pixels below, scrolling
        // 40 further lifts it back; near the image's edge the clamp may leave a rest.
        const int dy = static_cast<int>(std::lround(after.y)) - mouse.y;
        if (dy != 0 && m_scroll[1].shown)
        {
            const int old = m_scroll[1].pos;
            ApplyScroll(wxVERTICAL, old + dy, true);
            changed |= m_scroll[1].pos != old;
        }
        const int dx = static_cast<int>(std::lround(after.x)) - mouse.x;
        if (dx != 0 && m_scroll[0].shown)
        {
            const int old = m_scroll[0].pos;
            ApplyScroll(wxHORIZONTAL, old + dx, true);
            changed |= m_scroll[0].pos != old;
        }
    }
    if (changed)
        Refresh(false);
}

void CMyPict::OnRightDown(wxMouseEvent& event)
{
    // m_ptPanLast follows the drag in PanTo, while m_ptPanStart stays at the press to tell a click
    // from a drag.
    m_ptPanLast = event.GetPosition();
    m_ptPanStart = m_ptPanLast;
    m_bContextMenuOk = true;
    if (m_bScrollBars)
    {
        m_bPanning = true;
        SetCursor(wxCursor(wxCURSOR_HAND));
    }
}

void CMyPict::OnRightUp(wxMouseEvent& event)
{
    const bool wasPanning = m_bPanning;
    m_bPanning = false;
    if (wasPanning)
        RestoreModeCursor();
    // A drag of 3 pixels or more from the press was a pan: no menu.
    const wxPoint p = event.GetPosition();
    if (std::abs(p.x - m_ptPanStart.x) >= 3 || std::abs(p.y - m_ptPanStart.y) >= 3)
        m_bContextMenuOk = false;
    if (!m_bContextMenuOk)
        return;
    // The menu's commands need the image point, so it is stored before the callback, which itself
    // gets client coordinates.
    m_ptContextMenu = ClientToImage(p);
    if (m_onContextMenu)
        m_onContextMenu(*this, p);
}

bool CMyPict::PanTo(wxPoint point)
{
    // Once cleared, the flag stays so until the next press: a drag that returns to its start still
    // opens no menu.
    if (m_bContextMenuOk &&
        (std::abs(point.x - m_ptPanStart.x) >= 3 || std::abs(point.y - m_ptPanStart.y) >= 3))
        m_bContextMenuOk = false;
    bool changed = false;
    if (point.y != m_ptPanLast.y)
    {
        const int old = m_scroll[1].pos;
        // The image follows the hand: moving down by 10 lowers the scroll position by 10.
        ApplyScroll(wxVERTICAL, old + (m_ptPanLast.y - point.y), true);
        // Moves on even if the position was clamped, so a drag that turns back at the edge takes
        // effect at once.
        m_ptPanLast.y = point.y;
        changed |= old != m_scroll[1].pos;
    }
    if (point.x != m_ptPanLast.x)
    {
        const int old = m_scroll[0].pos;
        ApplyScroll(wxHORIZONTAL, old + (m_ptPanLast.x - point.x), true);
        m_ptPanLast.x = point.x;
        changed |= old != m_scroll[0].pos;
    }
    if (changed)
        Refresh(false);
    return changed;
}

void CMyPict::OnSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateScrollBars();
    // In fit mode a new size means a new zoom factor, so the main window is told although the
    // value sent is still 0.
    if (m_bFitToWindow)
    {
        Refresh(false);
        NotifyZoom();
    }
}

void CMyPict::FillZoomSubmenu(wxMenu& menu) const
{
    // The ids run in table order from kIdZoomFirst; OnZoomCommand subtracts it again to get the
    // step.
    for (int i = 0; i < kZoomSteps; ++i)
        menu.Append(platform::ToMenuId(kIdZoomFirst + i), wxString::Format("%d %%", kZoomPercent[i]));
}

bool CMyPict::OnZoomCommand(int id)
{
    // False tells the caller that the id is not a zoom command.
    if (id == kIdZoomFit)
        SetFitToWindow();
    else if (id == kIdZoomIn)
        Zoom(true);
    else if (id == kIdZoomOut)
        Zoom(false);
    else if (id >= kIdZoomFirst && id <= kIdZoomLast)
        SetZoomStep(std::min(id - kIdZoomFirst, kZoomSteps - 1));
    else
        return false;
    return true;
}
