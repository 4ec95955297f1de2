#include "results/ui/PagedLayout.h"

#include "controls/PositionDialog.h"

#include <wx/sizer.h>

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
