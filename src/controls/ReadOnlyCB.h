#pragma once

#include <wx/odcombo.h>

// The drop-down list of the dialogs: an item too long for the box ends in "..." instead of being
// cut, and in the closed box only the text is highlighted.
class CReadOnlyCB : public wxOwnerDrawnComboBox
{
public:
    CReadOnlyCB(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // The text as drawn in a width: shortened at its end with "...".
    static wxString ShortenedText(const wxDC& dc, const wxString& text, int width);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
};
