/*
 * Draws the items of a read-only drop-down list, both in the open list and in the closed box,
 * where the flags passed to OnDrawItem tell the two apart.
 */
#include "controls/ReadOnlyCB.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/settings.h>

CReadOnlyCB::CReadOnlyCB(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY)
{
}

wxString CReadOnlyCB::ShortenedText(const wxDC& dc, const wxString& text, int width)
{
    // The rest is cut from the end until text and dots fit; a negative width counts as zero.
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, std::max(width, 0));
}

void CReadOnlyCB::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item == wxNOT_FOUND || GetCount() == 0)
        return;
    const bool closed = (flags & wxODCB_PAINTING_CONTROL) != 0;
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    // The margin is 1 pixel a side in the closed box and 4 in the list, so a list row 100 wide
    // leaves 92 for the text.
    const wxRect textRect = wxRect(rect).Deflate(closed ? 1 : 4, 0);
    const wxString text = ShortenedText(dc, GetString(unsigned(item)), textRect.width);
    const wxColour oldText = dc.GetTextForeground();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (selected && !closed)
    {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(rect);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    }
    else if (selected)
    {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(rect);
        // Only the text is highlighted in the closed box.
        const wxSize extent = dc.GetTextExtent(text);
        // One pixel wider than the text on both sides and centred in height like the label below:
        // a text 14 high in a box of 20 starts 3 pixels down.
        const wxRect hug(textRect.x - 1, rect.y + (rect.height - extent.y) / 2, extent.x + 2, extent.y);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(hug);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    }
    else
    {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.DrawRectangle(rect);
        dc.SetTextForeground(IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    }
    dc.DrawLabel(text, textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    // The caller's DC goes on to be used, so its text colour is put back.
    dc.SetTextForeground(oldText);
}
