/*
 * A back buffer that lives for one paint pass: the constructor sizes a bitmap to the area and
 * fills it, the caller draws, and the destructor copies it out, so the target must outlive this
 * object.
 */
#include "controls/MyMemDC.h"

#include <wx/settings.h>

CMyMemDC::CMyMemDC(wxDC& target, const wxRect& rect, bool copyFirst) : m_target(target), m_rect(rect)
{
    if (m_rect.IsEmpty())
    {
        target.GetClippingBox(m_rect);
        if (m_rect.IsEmpty())
            m_rect = wxRect(wxPoint(0, 0), target.GetSize());
    }
    double scaleX = 1, scaleY = 1;
    target.GetUserScale(&scaleX, &scaleY);
    // The bitmap is measured in device pixels: a 100 by 20 area at a user scale of 2 needs 200 by
    // 40. The floor of 1 avoids a zero-sized bitmap.
    const wxSize device(std::max(1, target.LogicalToDeviceXRel(m_rect.width)),
                        std::max(1, target.LogicalToDeviceYRel(m_rect.height)));
    m_bitmap.Create(device, 24);
    SelectObject(m_bitmap);
    SetUserScale(scaleX, scaleY);
    // Puts the area's corner on the bitmap's first pixel, so callers keep the target's
    // coordinates.
    SetLogicalOrigin(m_rect.x, m_rect.y);
    SetFont(target.GetFont());
    SetBackground(target.GetBackground());

    // Not wxDynamicCast: it static_casts the window's paint context to a memory one first.
    auto* readable = dynamic_cast<wxMemoryDC*>(&target);
    if (copyFirst && readable != nullptr && readable->GetSelectedBitmap().IsOk())
    {
        Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, &target, m_rect.x, m_rect.y);
        return;
    }
    wxColour colour = target.GetBackground().IsOk() ? target.GetBackground().GetColour() : wxColour();
    if (!colour.IsOk())
        colour = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBrush(wxBrush(colour));
    SetPen(*wxTRANSPARENT_PEN);
    DrawRectangle(m_rect);
    SetBrush(*wxWHITE_BRUSH);
    SetPen(*wxBLACK_PEN);
}

CMyMemDC::~CMyMemDC()
{
    m_target.Blit(m_rect.x, m_rect.y, m_rect.width, m_rect.height, this, m_rect.x, m_rect.y);
    // The bitmap member is destroyed before the base context, so it is deselected first.
    SelectObject(wxNullBitmap);
}
