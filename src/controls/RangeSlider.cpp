/*
 * Draws a channel with zones and their thumbs, and turns mouse and key input into zone limits and
 * a position. A zone holds its limits as values and as thumb pixels: ValueToPixel fills the pixels
 * when a zone is set, and a drag moves the pixels and derives the values back with PixelToValue. A
 * press picks the zone and drag mode in HitTest and saves the zone; moves are computed from that
 * copy and the distance from the press. Keys change m_nPos, which Notify posts to the parent. Set
 * bitmaps and range before adding zones, since stored pixels are not recomputed.
 */
#include "controls/RangeSlider.h"

#include "controls/MyMemDC.h"
#include "controls/html/HtmlResources.h"
#include "platform/AppMessage.h"
#include "platform/ui/ImageConvert.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// A resource bitmap; with keyed, the colour of its top-left pixel becomes transparent.
wxBitmap LoadResource(int id, bool keyed)
{
    const cv::Mat mat = CResourceFolder::Default().LoadBitmap(id);
    if (mat.empty())
        return wxBitmap();
    wxImage image = platform::MatToImage(mat);
    if (!image.IsOk())
        return wxBitmap();
    // Dropped so that transparency comes from the mask colour alone.
    if (image.HasAlpha())
        image.ClearAlpha();
    if (keyed)
        image.SetMaskColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    return wxBitmap(image);
}
} // namespace

CRangeSlider::CRangeSlider(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CRangeSlider::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CRangeSlider::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CRangeSlider::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CRangeSlider::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CRangeSlider::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CRangeSlider::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS,
         [this](wxFocusEvent& event)
         {
             m_bFocus = true;
             Refresh();
             event.Skip();
         });
    Bind(wxEVT_KILL_FOCUS,
         [this](wxFocusEvent& event)
         {
             m_bFocus = false;
             Refresh();
             event.Skip();
         });
}

// Both bitmaps are loaded before a member changes, so a failure leaves the control as it was.
bool CRangeSlider::SetChannelBitmaps(int channelId, int zoneId)
{
    wxBitmap channel = LoadResource(channelId, true);
    if (!channel.IsOk())
        return false;
    wxBitmap zone = LoadResource(zoneId, false);
    if (!zone.IsOk())
        return false;
    m_bmpChannel = channel;
    m_bmpZone = zone;
    m_nBandOffset = 1;
    m_szChannel = channel.GetSize();
    m_szZone = zone.GetSize();
    // The zone bitmap is a stack of six bands of equal height, and m_nZoneBand picks the one
    // drawn: at 60 pixels a band is 10 high and band 2 starts at row 20.
    m_nBandHeight = m_szZone.y / 6;
    SetSize(m_szChannel);
    SetMinSize(m_szChannel);
    m_bChannelLoaded = true;
    return true;
}

bool CRangeSlider::SetThumbBitmap(int thumbId)
{
    wxBitmap thumb = LoadResource(thumbId, true);
    if (!thumb.IsOk())
        return false;
    m_bmpThumb = thumb;
    m_szThumb = thumb.GetSize();
    if (!m_bChannelLoaded)
        m_szChannel = GetClientSize();
    m_bThumbLoaded = true;
    return true;
}

// Gives the centre of the thumb, which stays half a thumb inside both ends of the channel. With a
// channel of 200, a thumb of 10 and a range of 0 to 100, value 50 gives 5 + 190 * 50 / 100 = 100.
// The value is not clamped. Working in doubles keeps a very wide range from overflowing an int.
int CRangeSlider::ValueToPixel(int value) const
{
    const int half = m_szThumb.x / 2;
    // An empty range would divide by zero: every value sits at the start.
    if (m_nMax == m_nMin)
        return half;
    const double span =
        double(m_szChannel.x - m_szThumb.x) * (double(value) - m_nMin) / (double(m_nMax) - m_nMin);
    return half + int(std::trunc(span));
}

// The inverse of ValueToPixel, but both cut off fractions, so a round trip may lose one: with a
// travel of 190, a half thumb of 5 and a range of 0 to 100, value 33 goes to pixel 67 and comes
// back as 32.
int CRangeSlider::PixelToValue(int pixel) const
{
    const int travel = m_szChannel.x - m_szThumb.x;
    if (travel == 0)
        return m_nMin;
    const double value = double(pixel - m_szThumb.x / 2) / travel * (double(m_nMax) - m_nMin) + m_nMin;
    return int(std::trunc(value));
}

// Zones must be added from left to right: HitTest ends its search by that order, and the drags use
// the neighbours in m_Zones as stops.
void CRangeSlider::AddZone(int low, int high)
{
    m_Zones.push_back({low, high, ValueToPixel(low), ValueToPixel(high)});
}

void CRangeSlider::SetSelection(int low, int high)
{
    if (m_Zones.empty())
        return;
    m_Zones[0] = {low, high, ValueToPixel(low), ValueToPixel(high)};
    Refresh();
}

void CRangeSlider::SetPos(int value)
{
    // The minimum is applied last, so it wins when m_nMin lies above m_nMax.
    m_nPos = std::max(std::min(value, m_nMax), m_nMin);
    Refresh();
}

void CRangeSlider::Draw(wxDC& dc) const
{
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_bChannelLoaded)
    {
        dc.DrawBitmap(m_bmpChannel, 0, 0, true);
        wxMemoryDC bands;
        bands.SelectObjectAsSource(m_bmpZone);
        const int sourceY = m_nBandHeight * m_nZoneBand;
        // Both ends belong to the strip, so 20 to 29 copies 10 pixels. Source and target share the
        // same x, which keeps the band's colours in place along the channel while a zone moves.
        auto strip = [&](int from, int to)
        {
            if (to >= from)
                dc.Blit(from, m_nBandOffset, to - from + 1, m_nBandHeight, &bands, from, sourceY);
        };
        for (const tZone& zone : m_Zones)
        {
            // A wrapped zone leaves at the right end and comes in at the left, so it takes two
            // strips.
            if (IsWrapped(zone))
            {
                strip(ValueToPixel(m_nMin), zone.nHighPixel);
                strip(zone.nLowPixel, ValueToPixel(m_nMax));
            }
            else
            {
                strip(zone.nLowPixel, zone.nHighPixel);
            }
        }
    }
    // A second pass over the zones, so that no band covers a neighbour's thumb.
    if (m_bThumbLoaded)
    {
        const int half = m_szThumb.x / 2;
        for (const tZone& zone : m_Zones)
        {
            dc.DrawBitmap(m_bmpThumb, zone.nLowPixel - half, m_nThumbOffset, true);
            dc.DrawBitmap(m_bmpThumb, zone.nHighPixel - half, m_nThumbOffset, true);
        }
    }
}

void CRangeSlider::OnPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    CMyMemDC dc(paint, wxRect(GetClientSize()), true);
    Draw(dc);
}

// Thumbs are tested before the inside of the zone. With half a thumb of 5, low at 50 and high at
// 56, x = 53 lies on both thumbs and gives DRAG_UNDECIDED.
int CRangeSlider::ZoneHit(int index, int x) const
{
    const tZone& zone = m_Zones[size_t(index)];
    const int half = m_szThumb.x / 2;
    const bool onLow = zone.nLowPixel - half <= x && x <= zone.nLowPixel + half;
    const bool onHigh = zone.nHighPixel - half <= x && x <= zone.nHighPixel + half;
    if (onLow)
        return onHigh ? DRAG_UNDECIDED : DRAG_LOW;
    if (onHigh)
        return DRAG_HIGH;
    const bool inside = IsWrapped(zone) ? (x >= zone.nLowPixel || x <= zone.nHighPixel)
                                        : (zone.nLowPixel <= x && x <= zone.nHighPixel);
    return inside ? DRAG_ZONE : DRAG_NONE;
}

// The current zone is asked first, so where neighbouring thumbs overlap, the zone used last keeps
// the press. After a miss the others are searched from the left, and an x left of an unwrapped
// zone ends the search. A press that hits nothing keeps m_nCurrentZone but sets DRAG_NONE, so
// moves change no zone.
void CRangeSlider::HitTest(int x)
{
    m_nDragMode = DRAG_NONE;
    const int count = int(m_Zones.size());
    const int tested = m_nCurrentZone >= 0 && m_nCurrentZone < count ? m_nCurrentZone : -1;
    if (tested >= 0)
        m_nDragMode = ZoneHit(tested, x);
    if (m_nDragMode == DRAG_NONE)
    {
        const int half = m_szThumb.x / 2;
        for (int i = 0; i < count; ++i)
        {
            if (i == tested)
                continue;
            const tZone& zone = m_Zones[size_t(i)];
            if (IsWrapped(zone))
            {
                if (zone.nHighPixel + half < x && x < zone.nLowPixel - half)
                    break;
            }
            else
            {
                if (x > zone.nHighPixel + half)
                    continue;
                if (x < zone.nLowPixel - half)
                    break;
            }
            m_nCurrentZone = i;
            m_nDragMode = ZoneHit(i, x);
            break;
        }
    }
    m_nPressX = x;
    if (m_nCurrentZone >= 0 && m_nCurrentZone < count)
        m_Saved = m_Zones[size_t(m_nCurrentZone)];
}

void CRangeSlider::OnLeftDown(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    SetFocus();
    m_bDragging = true;
    HitTest(event.GetX());
    Notify(WM_RANGESLIDER_MOVING);
    Refresh();
}

void CRangeSlider::DragZone(int delta)
{
    tZone& zone = m_Zones[size_t(m_nCurrentZone)];
    const size_t index = size_t(m_nCurrentZone);
    const int first = ValueToPixel(m_nMin);
    const int last = ValueToPixel(m_nMax);
    if (m_bWrap)
    {
        // A turn is the way from the first to the last thumb position. With ends at 5 and 195, a
        // thumb moved to 200 comes in again at 10. If the other thumb has not crossed the end, low
        // now lies right of high and the zone counts as wrapped.
        const int turn = last - first;
        auto bring = [&](int pixel)
        {
            if (pixel > last)
                return pixel - turn;
            if (pixel < first)
                return pixel + turn;
            return pixel;
        };
        zone.nLowPixel = bring(m_Saved.nLowPixel + delta);
        zone.nHighPixel = bring(m_Saved.nHighPixel + delta);
    }
    else
    {
        // The leading thumb stops at the neighbour or the channel's end, and the other follows at
        // the saved width. A zone from 50 to 80 dragged by 40 towards a neighbour starting at 100
        // becomes 70 to 100.
        const int width = m_Saved.nHighPixel - m_Saved.nLowPixel;
        if (delta > 0)
        {
            const int stop = index + 1 < m_Zones.size() ? m_Zones[index + 1].nLowPixel : last;
            zone.nHighPixel = std::min(m_Saved.nHighPixel + delta, stop);
            zone.nLowPixel = zone.nHighPixel - width;
        }
        else
        {
            const int stop = index > 0 ? m_Zones[index - 1].nHighPixel : first;
            zone.nLowPixel = std::max(m_Saved.nLowPixel + delta, stop);
            zone.nHighPixel = zone.nLowPixel + width;
        }
    }
    zone.nLowValue = PixelToValue(zone.nLowPixel);
    zone.nHighValue = PixelToValue(zone.nHighPixel);
}

void CRangeSlider::DragLow(int delta)
{
    tZone& zone = m_Zones[size_t(m_nCurrentZone)];
    const size_t index = size_t(m_nCurrentZone);
    const int first = ValueToPixel(m_nMin);
    const int last = ValueToPixel(m_nMax);
    const int moved = m_Saved.nLowPixel + delta;
    // The saved zone decides the case, not the live one, so a thumb that jumped to the other end
    // during this drag still follows the rules it started with.
    if (!IsWrapped(m_Saved))
    {
        // Inwards, the thumb halts one pixel short of the other: low 50, high 80 and delta 40 give
        // 79. Outwards with m_bWrap, passing the left end puts it at the right end, and the zone
        // becomes wrapped.
        if (delta > 0)
            zone.nLowPixel = std::min(moved, m_Saved.nHighPixel - 1);
        else if (m_bWrap)
            zone.nLowPixel = moved < first ? last : moved;
        else
            zone.nLowPixel = std::max(moved, index > 0 ? m_Zones[index - 1].nHighPixel : first);
    }
    else if (delta > 0)
    {
        zone.nLowPixel = moved > last ? first : moved;
    }
    else
    {
        zone.nLowPixel = std::max(moved, m_Saved.nHighPixel + 1);
    }
    zone.nLowValue = PixelToValue(zone.nLowPixel);
}

// The mirror of DragLow: moving left meets the low thumb, moving right meets the next zone or the
// end, or with m_bWrap jumps to the left end.
void CRangeSlider::DragHigh(int delta)
{
    tZone& zone = m_Zones[size_t(m_nCurrentZone)];
    const size_t index = size_t(m_nCurrentZone);
    const int first = ValueToPixel(m_nMin);
    const int last = ValueToPixel(m_nMax);
    const int moved = m_Saved.nHighPixel + delta;
    if (!IsWrapped(m_Saved))
    {
        if (delta < 0)
            zone.nHighPixel = std::max(moved, m_Saved.nLowPixel + 1);
        else if (m_bWrap)
            zone.nHighPixel = moved > last ? first : moved;
        else
            zone.nHighPixel =
                std::min(moved, index + 1 < m_Zones.size() ? m_Zones[index + 1].nLowPixel : last);
    }
    else if (delta < 0)
    {
        zone.nHighPixel = moved < first ? last : moved;
    }
    else
    {
        zone.nHighPixel = std::min(moved, m_Saved.nLowPixel - 1);
    }
    zone.nHighValue = PixelToValue(zone.nHighPixel);
}

void CRangeSlider::OnMotion(wxMouseEvent& event)
{
    if (!m_bDragging || m_nCurrentZone < 0 || m_nCurrentZone >= int(m_Zones.size()))
        return;
    tZone& zone = m_Zones[size_t(m_nCurrentZone)];
    const int delta = event.GetX() - m_nPressX;
    switch (m_nDragMode)
    {
    case DRAG_ZONE:
        // Back at the press point the saved values are copied, since deriving them from the pixels
        // could cut one off.
        if (delta == 0)
            zone = m_Saved;
        else
            DragZone(delta);
        break;
    case DRAG_LOW:
        if (delta == 0)
        {
            zone.nLowPixel = m_Saved.nLowPixel;
            zone.nLowValue = m_Saved.nLowValue;
        }
        else
        {
            DragLow(delta);
        }
        break;
    case DRAG_HIGH:
        if (delta == 0)
        {
            zone.nHighPixel = m_Saved.nHighPixel;
            zone.nHighValue = m_Saved.nHighValue;
        }
        else
        {
            DragHigh(delta);
        }
        break;
    case DRAG_UNDECIDED:
        // Once the direction is known the chosen thumb keeps its stops, so a zone at an end of
        // the channel cannot be pulled out of it.
        if (std::abs(delta) >= 3)
        {
            // The first step widens the zone unless a stop holds the thumb. The mode is stored, so
            // later moves stay with the chosen thumb even when the mouse turns back.
            if (delta < 0)
            {
                m_nDragMode = DRAG_LOW;
                DragLow(delta);
            }
            else
            {
                m_nDragMode = DRAG_HIGH;
                DragHigh(delta);
            }
        }
        break;
    default:
        break;
    }
    Refresh();
    Notify(WM_RANGESLIDER_MOVING);
}

// Clearing m_bDragging keeps a drag to one closing message, whether the button or a lost capture
// ended it. The zone stays where the drag left it.
void CRangeSlider::EndDrag()
{
    m_bDragging = false;
    Refresh();
    Notify(WM_RANGESLIDER_MOVED);
}

void CRangeSlider::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
    if (m_bDragging)
        EndDrag();
}

// The capture is already gone, so it is not released again. wxWidgets expects a window that
// captures the mouse to handle this event.
void CRangeSlider::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_bDragging)
        EndDrag();
}

void CRangeSlider::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
        // Every other key is the slider's; Tab still moves the focus.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        SetPos(m_nPos - m_nPage);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        SetPos(m_nPos + m_nPage);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        SetPos(m_nMax);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        SetPos(m_nMin);
        break;
    case WXK_LEFT:
    case WXK_UP:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_UP:
        SetPos(m_nPos - 1);
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_DOWN:
        SetPos(m_nPos + 1);
        break;
    default:
        return;
    }
    Notify(WM_RANGESLIDER_MOVED);
}

void CRangeSlider::Notify(int message)
{
    platform::PostAppMessage(GetParent(), message, GetId(), m_nPos);
}
