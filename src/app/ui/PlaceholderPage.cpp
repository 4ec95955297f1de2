#include "app/ui/PlaceholderPage.h"

#include "core/AppCore.h"
#include "platform/Version.h"

#include "LangIds.h"

#include <wx/settings.h>
#include <wx/stattext.h>

CViewDummy::CViewDummy(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The version in its long form, as the application object writes it.
    const platform::ProgramVersion version = platform::GetProgramVersion();
    m_pVersion = new wxStaticText(this, IDC_VERSION_FOOTER, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    m_pVersion->SetForegroundColour(wxColour(0x80, 0x80, 0x80));
    m_pVersion->SetBackgroundColour(GetBackgroundColour());
    wxFont font = m_pVersion->GetFont();
    font.SetPixelSize(wxSize(0, 16));
    m_pVersion->SetFont(font.Bold());
    const wxString text = FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch);
    m_pVersion->SetLabel(text);
    // Measured in its font: the toolkit wraps a label narrower than its text, and its own best
    // size may still be that of the former font.
    wxSize size;
    const wxFont measured = m_pVersion->GetFont();
    GetTextExtent(text, &size.x, &size.y, nullptr, nullptr, &measured);
    m_pVersion->SetSize(size + wxSize(4, 2));
    Bind(wxEVT_SIZE, &CViewDummy::OnSize, this);
}

void CViewDummy::OnSize(wxSizeEvent& event)
{
    event.Skip();
    PlaceVersion();
}

void CViewDummy::PlaceVersion()
{
    const wxSize client = GetClientSize();
    if (!m_pVersion || client.x <= 0 || client.y <= 0)
        return;
    const wxSize size = m_pVersion->GetSize();
    m_pVersion->Move(client.x - kRightMargin - size.x, client.y - size.y);
    Refresh();
}
