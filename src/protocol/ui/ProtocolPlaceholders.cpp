// The pages whose editors are not built yet: each keeps the protocol's data as it was read.

#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ui/ProtocolPages.h"

#include "LangIds.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CViewProtPlaceholder::CViewProtPlaceholder(wxWindow* parent, const wxString& title) : wxPanel(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, title);
    heading->SetFont(heading->GetFont().Bold());
    top->Add(heading, 0, wxALL, FromDIP(8));
    auto* text = new wxStaticText(this, wxID_ANY, LangString(IDS_PAGE_NOT_AVAILABLE_YET));
    top->Add(text, 0, wxLEFT | wxRIGHT, FromDIP(8));
    SetSizer(top);
}
