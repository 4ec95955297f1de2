/*
 * Renders one native check box into an off-screen bitmap, scaled from 16 device-independent pixels
 * to the window's display, leaving a one-pixel margin of background round it.
 */
#include "controls/CheckBoxBitmap.h"

#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/window.h>

wxBitmap CheckBoxBitmap(wxWindow* window, bool checked)
{
    const wxSize size = window->FromDIP(wxSize(16, 16));
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(window->GetBackgroundColour()));
    dc.Clear();
    wxRendererNative::Get().DrawCheckBox(window, dc, wxRect(wxPoint(1, 1), size - wxSize(2, 2)),
                                         checked ? int(wxCONTROL_CHECKED) : 0);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
