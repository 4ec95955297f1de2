#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/gdicmn.h>

// Draws into a bitmap and copies it onto the target when it goes, so a control that paints in
// several passes never shows a half-drawn state. Coordinates are the target's. A window's paint
// context cannot be read back under GTK 3, so "copy first" starts from the target's pixels only
// when the target is itself a bitmap; otherwise it starts from the target's background colour.
class CMyMemDC : public wxMemoryDC
{
public:
    // An empty rectangle stands for the target's clipping box, or its whole size without one.
    CMyMemDC(wxDC& target, const wxRect& rect = wxRect(), bool copyFirst = false);
    ~CMyMemDC() override;

    CMyMemDC(const CMyMemDC&) = delete;
    CMyMemDC& operator=(const CMyMemDC&) = delete;

    const wxRect& GetDrawnRect() const { return m_rect; }

private:
    wxDC& m_target;
    wxBitmap m_bitmap;
    wxRect m_rect;
};
