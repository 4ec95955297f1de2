// Morvena's entry point. Until the main frame exists the program opens a plain window in the
// interface language.
#include "app/AppCore.h"
#include "platform/Settings.h"
#include "platform/Version.h"
#include "platform/ui/WxUiServices.h"

#include "LangIds.h"

#include <wx/wx.h>

#include <clocale>

namespace
{
class CStartFrame : public wxFrame
{
public:
    CStartFrame() : wxFrame(nullptr, wxID_ANY, "Morvena", wxDefaultPosition, wxSize(640, 400))
    {
        auto* panel = new wxPanel(this);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        const auto version = platform::GetProgramVersion();
        auto* title = new wxStaticText(
            panel, wxID_ANY, FormatLang(IDS_MORVENA_VERSION, version.major, version.minor, version.patch));
        title->SetFont(title->GetFont().Scaled(1.6f).Bold());
        sizer->Add(title, 0, wxALL, 24);
        sizer->Add(new wxStaticText(panel, wxID_ANY, LangString(IDS_STARTUP_HOME_PAGE)), 0, wxLEFT | wxRIGHT,
                   24);
        panel->SetSizer(sizer);
    }
};

class CMorvenaStartApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (!wxApp::OnInit())
            return false;
        platform::SetUiServices(std::make_unique<platform::WxUiServices>());
        platform::SettingsStore& settings = platform::SettingsStore::Get();
        CAppCore& core = AppCore();
        core.m_Language.SelectLanguage(settings);
        // The toolkit set the user's locale at start-up; numbers stay with a point.
        core.m_Language.ApplyLocale();
        core.m_Settings.LoadAppSettings(settings);
        core.m_Settings.LoadUnitTexts(core.m_LangDb);
        auto* frame = new CStartFrame;
        frame->Show();
        return true;
    }
};
} // namespace

wxIMPLEMENT_APP(CMorvenaStartApp);
