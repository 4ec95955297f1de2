// The pages whose editors are not built yet: each keeps the protocol's data as it was read.

#include "controls/MyEdit.h"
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

namespace
{

// The name of the protocol; its other parameters stay as read.
class CViewProtName final : public wxPanel, public IParamsPage
{
public:
    explicit CViewProtName(const tProtocolPageContext& context)
        : wxPanel(context.m_pParent), m_Protocol(*context.m_pProtocol)
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxStaticText(this, wxID_ANY, LangString(IDS_PROTOCOL_NAME_LABEL)), 0,
                 wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
        m_pName = new CMyEdit(this, kIdName, m_Protocol.m_Name, wxDefaultPosition, FromDIP(wxSize(260, -1)));
        m_pName->m_bTextMode = true;
        top->Add(m_pName, 0, wxEXPAND | wxALL, FromDIP(8));
        top->Add(new wxStaticText(this, wxID_ANY, LangString(IDS_PAGE_NOT_AVAILABLE_YET)), 0,
                 wxLEFT | wxRIGHT, FromDIP(8));
        SetSizer(top);
    }

    wxWindow* GetWindow() override { return this; }
    void StoreValues() override { m_Protocol.m_Name = GetName(); }
    wxString GetName() const override { return wxString(m_pName->GetValue()).Trim(true).Trim(false); }
    void FocusName() override { m_pName->SetFocus(); }
    wxTextCtrl* GetNameEdit() const override { return m_pName; }

private:
    static constexpr int kIdName = 1159;
    CProtocol& m_Protocol;
    CMyEdit* m_pName = nullptr;
};

} // namespace

IParamsPage* CreateParamsPage(const tProtocolPageContext& context)
{
    return new CViewProtName(context);
}
