#pragma once

#include <wx/treectrl.h>

// The tree of the workspace pane: a label that the pane cuts off, at its right edge or scrolled
// off to the left, shows whole in a tooltip while the mouse is over it.
class CViewTree : public wxTreeCtrl
{
public:
    CViewTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize,
              long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);

    // The item's label when the visible client area does not hold all of it; empty otherwise.
    wxString GetCutOffLabel(const wxTreeItemId& item) const;

private:
    void OnGetToolTip(wxTreeEvent& event);
};
