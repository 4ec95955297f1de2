/*
 * Builds the common frame of the paged dialogs and enlarges a dialog when the page shown needs
 * more room.
 */
#include "results/ui/PagedLayout.h"

#include "controls/PositionDialog.h"

#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

wxSizer* LayoutPagedDialog(CPositionDialog& dialog, wxWindow* pageList, wxSizer* pages)
{
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(pageList, 0, wxEXPAND | wxRIGHT, dialog.FromDIP(8));
    body->Add(pages, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, dialog.FromDIP(8));
    top->Add(dialog.CreateButtonRow(DLG_BUTTONS_OK_CANCEL | DLG_BUTTONS_HELP), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, dialog.FromDIP(8));
    return top;
}

void GrowDialogToFit(wxWindow* window)
{
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (!top || !top->GetSizer())
        return;
    top->Layout();
    const wxSize needed = top->GetSizer()->ComputeFittingWindowSize(top);
    const wxSize now = top->GetSize();
    // Each direction is taken on its own: a dialog of 500 by 400 that needs 450 by 460 becomes 500
    // by 460. The minimum size is raised as well, so the user cannot shrink the dialog below the
    // new size.
    if (needed.x > now.x || needed.y > now.y)
    {
        const wxSize size(std::max(needed.x, now.x), std::max(needed.y, now.y));
        top->SetMinSize(wxSize(std::max(top->GetMinSize().x, size.x), std::max(top->GetMinSize().y, size.y)));
        top->SetSize(size);
        top->Layout();
    }
}
