#include "controls/ViewTree.h"

CViewTree::CViewTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CViewTree::OnGetToolTip, this);
}

wxString CViewTree::GetCutOffLabel(const wxTreeItemId& item) const
{
    wxRect rect;
    if (!item.IsOk() || !GetBoundingRect(item, rect, true))
        return wxString();
    const wxSize client = GetClientSize();
    if (rect.x >= 0 && rect.GetRight() < client.x)
        return wxString();
    return GetItemText(item);
}

void CViewTree::OnGetToolTip(wxTreeEvent& event)
{
    // The tree asks each time the mouse reaches another item; a whole label needs no tooltip.
    const wxString label = GetCutOffLabel(event.GetItem());
    if (label.empty())
        event.Veto();
    else
        event.SetToolTip(label);
}
