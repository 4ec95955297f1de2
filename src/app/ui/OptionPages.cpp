/*
 * Builds the options sheet and its three pages, and moves values between the controls and the
 * program's settings. InitPage fills a page's controls from the settings and ApplyPage writes them
 * back, while the interface language, the style and the layout reset act as soon as they are used.
 * A new language travels from the generalities page to the main frame and then, as a posted
 * message, to the sheet, which translates its pages again. Pages reach the frame through
 * OptionsFrame, which can return null, so its result is tested before use.
 */
#include "app/ui/OptionPages.h"

#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/RibbonPictures.h"
#include "app/ui/UiHelpers.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "platform/Settings.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{

constexpr int kUnitBarWidth = 120;

// The ten values in the order of the page's choices.
constexpr std::array<int tUnitSettings::*, 10> kUnitFields = {
    &tUnitSettings::nSpeedUnit,     &tUnitSettings::nSpeedPrecision, &tUnitSettings::nDistUnit,
    &tUnitSettings::nDistPrecision, &tUnitSettings::nDistTotUnit,    &tUnitSettings::nDistTotPrecision,
    &tUnitSettings::nAccelUnit,     &tUnitSettings::nAccelPrecision, &tUnitSettings::nAreaUnit,
    &tUnitSettings::nAreaPrecision};

// Row r of the page shows label r with fields 2r and 2r + 1 of kUnitFields: row 3, Acceleration,
// takes fields 6 and 7, its unit and its precision.
constexpr const char* kUnitLabels[5] = {
    "Speed :", "Distance :", "Total distance :", "Acceleration :", "Surface :"};

// The entries carry their number in the client data pointer itself, so it is cast back and not
// followed. Nothing selected gives -1, which the callers must tell from a real value.
std::intptr_t DataOf(const wxChoice* choice)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND ? -1 : reinterpret_cast<std::intptr_t>(choice->GetClientData(selection));
}

} // namespace

CMainFrame* OptionsFrame(wxWindow* window)
{
    // A page finds its sheet as the top-level window, so the second cast looks at the sheet's
    // parent; the first serves windows that sit in the frame itself. Both casts give null on a
    // null pointer, so a null window falls through to the application's frame.
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    if (auto* frame = dynamic_cast<CMainFrame*>(top))
        return frame;
    if (auto* frame = dynamic_cast<CMainFrame*>(top ? top->GetParent() : nullptr))
        return frame;
    CMorvenaApp* app = GetMorvenaApp();
    return app ? app->GetMainFrame() : nullptr;
}

COptUnitsPage::COptUnitsPage(wxWindow* parent, tUnitSettings& units, bool withDefault)
    : COptionPage(parent, IDD), m_Units(units), m_bWithDefault(withDefault)
{
    const int gap = FromDIP(8);
    auto* grid = new wxFlexGridSizer(4, gap, 2 * gap);
    grid->AddGrowableCol(1, 2);
    grid->AddGrowableCol(3, 1);
    for (int row = 0; row < 5; ++row)
    {
        // Control ids run on from the first of each range, in the order of kUnitFields. Row 2 has
        // first = 4: its unit choice gets id 1173 and its precision 1174, with labels 1225 and
        // 1226.
        const int first = 2 * row;
        grid->Add(new wxStaticText(this, IDC_FIRST_LABEL + first, kUnitLabels[row]), 0,
                  wxALIGN_CENTER_VERTICAL);
        m_Choices[static_cast<std::size_t>(first)].m_pChoice = new wxChoice(this, IDC_SPEED_UNIT + first);
        grid->Add(m_Choices[static_cast<std::size_t>(first)].m_pChoice, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, IDC_FIRST_LABEL + first + 1, "Precision :"), 0,
                  wxALIGN_CENTER_VERTICAL);
        m_Choices[static_cast<std::size_t>(first + 1)].m_pChoice =
            new wxChoice(this, IDC_SPEED_UNIT + first + 1);
        grid->Add(m_Choices[static_cast<std::size_t>(first + 1)].m_pChoice, 1, wxEXPAND);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    FinishPage(top);
}

void COptUnitsPage::InitPage()
{
    // Even indexes are units, each filled from the list of its own quantity, with distance and
    // total distance sharing one; odd indexes are precisions, which the loop fills alike.
    const auto value = [this](int index) { return m_Units.*kUnitFields[static_cast<std::size_t>(index)]; };
    FillSpeedUnitCombo(m_Choices[0], value(0), m_bWithDefault);
    FillDistanceUnitCombo(m_Choices[2], value(2), m_bWithDefault);
    FillDistanceUnitCombo(m_Choices[4], value(4), m_bWithDefault);
    FillAccelUnitCombo(m_Choices[6], value(6), m_bWithDefault);
    FillAreaUnitCombo(m_Choices[8], value(8), m_bWithDefault);
    for (int index = 1; index < 10; index += 2)
        FillPrecisionCombo(m_Choices[static_cast<std::size_t>(index)], value(index), m_bWithDefault);
    Layout();
}

bool COptUnitsPage::ApplyPage()
{
    for (std::size_t i = 0; i < m_Choices.size(); ++i)
    {
        const int data = m_Choices[i].GetData();
        // The program's own units have no default to fall back on: a choice left empty keeps it.
        if (data >= 0 || m_bWithDefault)
            m_Units.*kUnitFields[i] = data;
    }
    return true;
}

// The page is bound straight to the program's units, so ApplyPage changes them in place.
COptUnits::COptUnits(wxWindow* parent) : COptUnitsPage(parent, AppCore().m_Settings.m_Units, false) {}

wxString COptUnits::GetCaption() const
{
    return LangString(IDS_DEFAULT_UNITS);
}

void COptUnits::Retranslate()
{
    COptUnitsPage::Retranslate();
    // The unit names follow the language too, on the choices made so far.
    const tUnitSettings kept = m_Units;
    // InitPage fills the lists from m_Units, so the choices on screen are first written there,
    // then read back under their new names. Putting kept back afterwards leaves the settings
    // untouched until ApplyPage runs again.
    ApplyPage();
    InitPage();
    m_Units = kept;
}

COptGeneralities::COptGeneralities(wxWindow* parent) : COptionPage(parent, IDD)
{
    const int gap = FromDIP(8);
    auto* grid = new wxFlexGridSizer(2, gap, 2 * gap);
    grid->AddGrowableCol(1, 1);
    const auto row = [&](int labelId, const char* label, int choiceId)
    {
        grid->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* choice = new wxChoice(this, choiceId, wxDefaultPosition, FromDIP(wxSize(240, -1)));
        grid->Add(choice, 1, wxEXPAND);
        return choice;
    };
    m_pStartUp = row(IDC_STARTUP_LABEL, "At start-up :", IDC_STARTUP);
    m_pLanguage = row(IDC_LANGUAGE_LABEL, "Interface language :", IDC_LANGUAGE);
    m_pHelpLanguage = row(IDC_HELP_LANGUAGE_LABEL, "Help language :", IDC_HELP_LANGUAGE);
    m_pStyle = row(IDC_STYLE_LABEL, "Interface style :", IDC_STYLE);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    top->Add(new wxButton(this, IDC_RESET_LAYOUT, "Restore the default window layout"), 0, wxALL, gap);
    // These two act at once; the start-up and help language choices wait for ApplyPage.
    m_pLanguage->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnLanguageChosen(); });
    m_pStyle->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnStyleChosen(); });
    Bind(
        wxEVT_BUTTON,
        [](wxCommandEvent&)
        {
            if (CMorvenaApp* app = GetMorvenaApp())
                app->OptionsCommands().ResetWindowLayout();
        },
        IDC_RESET_LAYOUT);
    FinishPage(top);
}

void COptGeneralities::InitPage()
{
    // Fills the style and start-up lists, which InitPage itself does not touch.
    Retranslate();
    CAppLanguage& language = AppCore().m_Language;
    language.ListLanguages();
    m_pLanguage->Clear();
    // The entries are added in the order of this vector, so OnLanguageChosen can use the selected
    // index on it directly.
    const std::vector<std::uint16_t>& languages = language.GetLanguages();
    for (std::size_t i = 0; i < languages.size(); ++i)
    {
        m_pLanguage->Append(CAppLanguage::GetLanguageName(languages[i]));
        if (languages[i] == language.GetInterfaceLanguage())
            m_pLanguage->SetSelection(static_cast<int>(i));
    }
    FillHelpLanguageCombo(language, m_pHelpLanguage);
}

void COptGeneralities::Retranslate()
{
    COptionPage::Retranslate();
    CLangDatabase& db = AppCore().m_LangDb;
    const CMainFrame* frame = OptionsFrame(this);
    const int look = frame ? frame->GetAppLook() : 0;
    m_pStyle->Freeze();
    m_pStyle->Clear();
    for (int id = kFirstStyle; id <= kLastStyle; ++id)
    {
        wxString text;
        // Each entry keeps its look command as client data, so OnStyleChosen reads the command
        // whatever the entry's position or text.
        const int index = m_pStyle->Append(GetLangMenuString(db, text, 128, id),
                                           reinterpret_cast<void*>(std::intptr_t{id}));
        if (id == look)
            m_pStyle->SetSelection(index);
    }
    m_pStyle->Thaw();
    FillStartUpCombo(db, m_pStartUp, AppCore().m_Settings.StartUp);
    Layout();
}

void COptGeneralities::OnLanguageChosen()
{
    CAppLanguage& language = AppCore().m_Language;
    const int index = m_pLanguage->GetSelection();
    const std::vector<std::uint16_t>& languages = language.GetLanguages();
    // Choosing the language already in use changes nothing; the range test also covers an empty
    // selection, whose index is -1.
    if (index < 0 || index >= static_cast<int>(languages.size()) ||
        languages[static_cast<std::size_t>(index)] == language.GetInterfaceLanguage())
        return;
    platform::SettingsStore& store = platform::SettingsStore::Get();
    // The order matters: SelectLanguage is handed the store, not the id, so the id is written
    // first. The unit texts and the frame follow once the new language is selected.
    store.WriteInt(wxString(), "LanguageId", languages[static_cast<std::size_t>(index)]);
    language.SelectLanguage(store);
    AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    if (CMainFrame* frame = OptionsFrame(this))
        frame->ApplyLanguage(false);
    // Posted and not called, so the sheet translates its controls, this choice among them, after
    // the choice's own event has ended.
    platform::PostAppMessage(wxGetTopLevelParent(this), kMsgOptionsLanguage);
}

void COptGeneralities::OnStyleChosen()
{
    const int selection = m_pStyle->GetSelection();
    const int look = selection == wxNOT_FOUND ? 219 : static_cast<int>(DataOf(m_pStyle));
    if (CMainFrame* frame = OptionsFrame(this))
        frame->OnApplicationLook(look);
}

bool COptGeneralities::ApplyPage()
{
    CAppLanguage& language = AppCore().m_Language;
    const std::intptr_t help = DataOf(m_pHelpLanguage);
    if (help > 0 && help != language.GetHelpLanguage())
    {
        // The language is tried on a copy: if it has no abbreviation or no help file, the real
        // object and the stored id stay as they were.
        CAppLanguage probe = language;
        probe.SetHelpLanguage(static_cast<std::uint16_t>(help));
        wxString path;
        // A language without help pages is not taken.
        if (!probe.GetAbbreviation().empty() && probe.GetHelpFilePath(path))
        {
            platform::SettingsStore::Get().WriteInt(wxString(), "HelpLanguageId", static_cast<long>(help));
            language.SetHelpLanguage(static_cast<std::uint16_t>(help));
            if (CMorvenaApp* app = GetMorvenaApp())
                app->SetHelpFile(path);
        }
    }
    // With nothing selected the stored start-up value stays, instead of taking the -1 of DataOf.
    if (m_pStartUp->GetSelection() != wxNOT_FOUND)
        AppCore().m_Settings.StartUp = static_cast<int>(DataOf(m_pStartUp));
    return true;
}

COptMisc::COptMisc(wxWindow* parent) : COptionPage(parent, IDD)
{
    const int gap = FromDIP(8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pHideTrack = new wxCheckBox(this, IDC_HIDE_TRACK, "Hide the track");
    m_pBackgroundSave = new wxCheckBox(this, IDC_BACKGROUND_SAVE, "Save the file in background");
    m_pHighQuality = new wxCheckBox(this, IDC_HIGH_QUALITY, "Use best quality when zoom in ( slower )");
    m_pCheckUpdates = new wxCheckBox(this, IDC_CHECK_UPDATES, "Check for updates at start-up");
    for (wxCheckBox* box : {m_pHideTrack, m_pBackgroundSave, m_pHighQuality, m_pCheckUpdates})
        top->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(new wxButton(this, IDC_RESTORE_MESSAGES, "Restore hidden dialog boxes"), 0, wxALL, 2 * gap);
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) { RestoreHiddenMessages(); }, IDC_RESTORE_MESSAGES);
    FinishPage(top);
}

void COptMisc::InitPage()
{
    const CAppSettings& settings = AppCore().m_Settings;
    m_pHideTrack->SetValue(settings.HideTrackOnAnalysis);
    // The box states the opposite of the setting: UseTempFile true shows it unchecked, and
    // ApplyPage inverts it again on the way back.
    m_pBackgroundSave->SetValue(!settings.UseTempFile);
    m_pHighQuality->SetValue(settings.PictHighQuality);
    // The setting is a number: above 0 shows as checked, and ApplyPage stores 1 or 0.
    m_pCheckUpdates->SetValue(settings.CheckForUpdatesAtStartup > 0);
}

bool COptMisc::ApplyPage()
{
    CAppSettings& settings = AppCore().m_Settings;
    settings.HideTrackOnAnalysis = m_pHideTrack->GetValue();
    settings.UseTempFile = !m_pBackgroundSave->GetValue();
    settings.PictHighQuality = m_pHighQuality->GetValue();
    settings.CheckForUpdatesAtStartup = m_pCheckUpdates->GetValue() ? 1 : 0;
    return true;
}

void COptMisc::RestoreHiddenMessages()
{
    // A failure leaves the answers as they were; there is nothing to tell.
    platform::SettingsStore::Get().DeleteSection("MsgBox");
}

NewControlsPropSheet::NewControlsPropSheet(wxWindow* parent, int firstPage)
    : COptionSheet(parent, 0, LangString(IDS_OPTIONS), "NewControlsPropSheet", kUnitBarWidth)
{
    m_pGeneralities = new COptGeneralities(GetBook());
    m_pUnits = new COptUnits(GetBook());
    m_pMisc = new COptMisc(GetBook());
    AddPage(m_pGeneralities, LoadRibbonPicture("options", true));
    AddPage(m_pUnits, LoadRibbonPicture("columns", true));
    AddPage(m_pMisc, LoadRibbonPicture("information", true));
    m_ShowHelp = [this](int topic)
    {
        if (CMainFrame* frame = OptionsFrame(this))
            frame->ShowHelpTopic(topic);
    };
    // OnLanguageChosen posts this message to the page's top-level window, which is this sheet.
    Bind(platform::EVT_APP_MESSAGE,
         [this](wxThreadEvent& event)
         {
             if (platform::GetAppMessage(event).message == kMsgOptionsLanguage)
                 RetranslateSheet();
         });
    FinishSheet(firstPage);
}

void NewControlsPropSheet::TranslateButtons()
{
    SetTitle(LangString(IDS_OPTIONS));
    const std::pair<int, int> buttons[] = {
        {IDOK, IDS_OPTIONS_OK}, {IDCANCEL, IDS_OPTIONS_CANCEL}, {IDHELP, IDS_HELP_BUTTON}};
    // A button the sheet lacks is passed over.
    for (const auto& [id, text] : buttons)
        if (wxButton* button = GetButton(id))
            button->SetLabel(LangString(text));
}
