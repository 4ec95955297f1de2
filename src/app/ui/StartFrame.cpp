/*
 * Builds a plain start window: one panel whose vertical sizer puts the program version, in larger
 * bold type, above a line of start text. The parent windows own the controls created here and
 * destroy them.
 */
#include "app/ui/StartFrame.h"

#include "app/AppCore.h"
#include "platform/Version.h"

#include "LangIds.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CStartFrame::CStartFrame() : wxFrame(nullptr, wxID_ANY, "Morvena", wxDefaultPosition, wxSize(640, 400))
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const auto version = platform::GetProgramVersion();
    auto* title = new wxStaticText(
        panel, wxID_ANY, FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch));
    title->SetFont(title->GetFont().Scaled(1.6f).Bold());
    sizer->Add(title, 0, wxALL, 24);
    sizer->Add(new wxStaticText(panel, wxID_ANY, LangString(IDS_STARTUP_HOME_PAGE)), 0, wxLEFT | wxRIGHT, 24);
    panel->SetSizer(sizer);
}
