#pragma once

// The compact panel of the results category: its combo box on the first row and its buttons
// below it, in two columns on the second and third rows (a single button on the third), so that
// the panel is no wider than its combo or its widest row of buttons.

#include <wx/ribbon/panel.h>

#include <vector>

class CMyRibbonPanelCombo : public wxRibbonPanel
{
public:
    CMyRibbonPanelCombo(wxWindow* parent, const wxString& label, const wxBitmap& icon,
                        long style = wxRIBBON_PANEL_DEFAULT_STYLE);

    // The combo first, then the buttons in their order.
    void AddElement(wxWindow* element);

    // Where elements of those sizes go from the panel's top-left corner inside its margins; width
    // receives the width they take.
    static std::vector<wxPoint> PlaceElements(const std::vector<wxSize>& sizes, int& width);
};
