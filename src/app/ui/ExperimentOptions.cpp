/*
 * Lets the user edit an experiment's settings on a sheet of four pages and then stores what
 * changed. The sheet copies the settings and its animal, unit and report pages write to that copy,
 * while the smoothing page changes the experiment directly because its change can mean a
 * recomputation. EditExperimentSettings runs the sheet, compares the copy with the experiment,
 * writes the differences to the experiment's database, and only then updates the object in memory
 * and refreshes what depends on it.
 */
#include "app/ui/ExperimentOptions.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RibbonPictures.h"
#include "controls/FillChoices.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "experiment/UnitSettings.h"
#include "experiment/ui/ViewExperiment.h"
#include "platform/Settings.h"
#include "protocol/Behavior.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

constexpr int kBarWidth = 100;
constexpr int kMaxMinDistance = 10000;

// A number typed beyond the bounds is refused by the field itself.
void HoldToRange(CMyEdit& edit, int max)
{
    edit.m_bRange = true;
    edit.m_nMin = 0;
    edit.m_nMax = max;
}

// The client data holds the number itself in place of an address, so it is cast back and not
// followed. With nothing selected the result is -1.
int ChoiceData(const wxChoice* choice)
{
    const int selection = choice->GetSelection();
    return selection == wxNOT_FOUND
               ? -1
               : static_cast<int>(reinterpret_cast<std::intptr_t>(choice->GetClientData(selection)));
}

} // namespace

// Keeps a reference to the caller's size, which ApplyPage overwrites; the size must outlive the
// page.
COptExpAnimals::COptExpAnimals(wxWindow* parent, tAnimalSize& size) : COptionPage(parent, IDD), m_Size(size)
{
    const int gap = FromDIP(8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(new wxStaticText(this, IDC_TYPE_LABEL, "Animals :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 gap);
    m_pType = new wxChoice(this, IDC_TYPE);
    typeRow->Add(m_pType, 1, wxEXPAND);
    top->Add(typeRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    m_pControls = std::make_unique<CAnimalSizeControls>(this, top, gap);
    for (CMyEdit* edit : {m_pControls->m_pMin, m_pControls->m_pMax})
        HoldToRange(*edit, CAnimalSizeControls::kRangeMax);
    m_pControls->m_OnSizeChosen = [this] { OnSizeClassChanged(); };
    FinishPage(top);
}

void COptExpAnimals::InitPage()
{
    m_pType->Clear();
    // The list has a single entry, and ApplyPage does not read it.
    m_pType->Append(LangString(IDS_RODENTS));
    m_pType->SetSelection(0);
    CReadOnlyCB* combo = m_pControls->m_pSize;
    combo->Clear();
    m_Classes.clear();
    int selection = 0;
    // m_Classes runs parallel to the combo box: entry i of the list has its class at index i. Both
    // are therefore cleared and filled together; adding to one alone would make SelectedClass
    // return the wrong class.
    for (const tAnimalSizeComboItem& item : GetAnimalSizeComboItems(m_Size, true, selection))
    {
        combo->Append(item.m_Text);
        m_Classes.push_back(item.m_Class);
    }
    combo->SetSelection(selection);
    m_pControls->SetRange(m_Size.m_Min, m_Size.m_Max);
    // Called directly so that the custom fields fit the selection just set, without waiting for
    // the user to choose.
    OnSizeClassChanged();
}

// A negative class stands for a range given by its two numbers. An empty selection yields -1 too
// and is thus treated as such a range.
int COptExpAnimals::SelectedClass() const
{
    const int selection = m_pControls->m_pSize->GetSelection();
    return selection >= 0 && selection < static_cast<int>(m_Classes.size())
               ? m_Classes[static_cast<std::size_t>(selection)]
               : -1;
}

// Selects by class instead of by position. False, with nothing changed, when the list does not
// offer that class.
bool COptExpAnimals::ChooseSizeClass(int sizeClass)
{
    const auto it = std::find(m_Classes.begin(), m_Classes.end(), sizeClass);
    if (it == m_Classes.end())
        return false;
    m_pControls->m_pSize->SetSelection(static_cast<int>(it - m_Classes.begin()));
    OnSizeClassChanged();
    return true;
}

void COptExpAnimals::OnSizeClassChanged()
{
    const int sizeClass = SelectedClass();
    m_pControls->ShowCustom(sizeClass < 0, sizeClass);
    Layout();
}

bool COptExpAnimals::ApplyPage()
{
    const int sizeClass = SelectedClass();
    if (sizeClass >= 0)
        SetAnimalSizeClass(m_Size, sizeClass);
    else
    {
        // The two numbers may be typed in either order: 30 and 10 are stored as the range 10 to
        // 30.
        const int a = m_pControls->m_pMin->GetIntValue();
        const int b = m_pControls->m_pMax->GetIntValue();
        SetAnimalSizeRange(m_Size, std::min(a, b), std::max(a, b));
    }
    return true;
}

// Works on the sheet's copy, so its changes reach the experiment only when EditExperimentSettings
// takes them over.
COptExpReport::COptExpReport(wxWindow* parent, tExperimentSettings& settings)
    : COptionPage(parent, IDD), m_Settings(settings)
{
    const int gap = FromDIP(8);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pRefreshAuto = new wxCheckBox(this, IDC_REFRESH_AUTO, "Refresh auto");
    // The order must be that of m_ReportsFont, since InitPage and ApplyPage pair boxes and flags
    // by index: bold, italic, same font in exports.
    m_Font = {new wxCheckBox(this, IDC_BOLD, "Bold"), new wxCheckBox(this, IDC_ITALIC, "Italic"),
              new wxCheckBox(this, IDC_SAME_IN_EXPORTS, "Same font in workbook exports")};
    top->Add(m_pRefreshAuto, 0, wxALL, gap);
    top->AddSpacer(gap);
    for (wxCheckBox* box : m_Font)
        top->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    FinishPage(top);
}

void COptExpReport::InitPage()
{
    m_pRefreshAuto->SetValue(m_Settings.m_bRefreshResultAuto);
    for (std::size_t i = 0; i < m_Font.size(); ++i)
        m_Font[i]->SetValue(m_Settings.m_ReportsFont[i]);
}

bool COptExpReport::ApplyPage()
{
    m_Settings.m_bRefreshResultAuto = m_pRefreshAuto->GetValue();
    for (std::size_t i = 0; i < m_Font.size(); ++i)
        m_Settings.m_ReportsFont[i] = m_Font[i]->GetValue();
    return true;
}

// Holds the experiment itself and not a copy: what ApplyPage does here takes effect before the
// sheet closes.
COptExpSmoothing::COptExpSmoothing(wxWindow* parent, CExperiment& experiment)
    : COptionPage(parent, IDD), m_Experiment(experiment)
{
    const int gap = FromDIP(8);
    auto* grid = new wxFlexGridSizer(2, gap, 2 * gap);
    grid->AddGrowableCol(1, 1);
    grid->Add(new wxStaticText(this, IDC_METHOD_LABEL, "Smoothing :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pMethod = new wxChoice(this, IDC_METHOD, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    grid->Add(m_pMethod, 1, wxEXPAND);
    m_pUseMinDistance = new wxCheckBox(this, IDC_USE_MIN_DISTANCE, "Minimal distance moved :");
    grid->Add(m_pUseMinDistance, 0, wxALIGN_CENTER_VERTICAL);
    auto* distance = new wxBoxSizer(wxHORIZONTAL);
    m_pMinDistance =
        new CMyEdit(this, IDC_MIN_DISTANCE, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pMinDistance->m_bIntegersOnly = true;
    m_pMinDistance->m_bShowZero = true;
    HoldToRange(*m_pMinDistance, kMaxMinDistance);
    m_pUnit = new wxChoice(this, IDC_MIN_DISTANCE_UNIT);
    distance->Add(m_pMinDistance, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    distance->Add(m_pUnit, 1, wxEXPAND);
    grid->Add(distance, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, IDC_ACTIVITY_LABEL, "Activity :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pActivity = new wxChoice(this, IDC_ACTIVITY);
    grid->Add(m_pActivity, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    m_pUseMinDistance->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnUseMinDistance(); });
    FinishPage(top);
}

void COptExpSmoothing::InitPage()
{
    // The three numbers are the method, the minimal distance and the distance's unit, in that
    // order.
    const std::array<int, 3>& smoothing = m_Experiment.m_Smoothing;
    m_pMinDistance->SetIntValue(smoothing[1]);
    // There is no separate flag for the box: a distance of 0 means unused, so the box starts
    // unticked.
    m_pUseMinDistance->SetValue(smoothing[1] != 0);
    FillChoices(m_pUnit, m_Experiment.GetMinDistanceUnitChoices());
    FillChoices(m_pMethod, m_Experiment.GetSmoothingChoices());
    m_pActivity->Clear();
    // The one entry carries the value 0, and ApplyPage does not read this list.
    m_pActivity->Append(LangString(IDS_NO_SMOOTHING), reinterpret_cast<void*>(std::intptr_t{0}));
    m_pActivity->SetSelection(0);
    OnUseMinDistance();
}

// Hiding the field leaves its number in place, so ticking the box again brings it back.
void COptExpSmoothing::OnUseMinDistance()
{
    const bool used = m_pUseMinDistance->GetValue();
    m_pMinDistance->Show(used);
    m_pUnit->Show(used);
    Layout();
}

bool COptExpSmoothing::ApplyPage()
{
    const int method = ChoiceData(m_pMethod);
    // An unticked box counts as distance 0 whatever the hidden field holds. From {2, 5, 1},
    // unticking gives {2, 0, 1}; the unit is still read from its hidden list and stays.
    const int distance = m_pUseMinDistance->GetValue() ? m_pMinDistance->GetIntValue() : 0;
    const int unit = ChoiceData(m_pUnit);
    // Unchanged values succeed at once, which spares the experiment a needless SetSmoothing.
    // Otherwise its result decides whether the sheet may close.
    if (m_Experiment.m_Smoothing == std::array<int, 3>{method, distance, unit})
        return true;
    return m_Experiment.SetSmoothing(method, distance, unit);
}

CDlgOptExperiment::CDlgOptExperiment(wxWindow* parent, CExperiment& experiment, bool bNewExperiment,
                                     int firstPage)
    : COptionSheet(parent, 0, LangString(IDS_EXPERIMENT_OPTIONS), "DlgOptExperiment", kBarWidth),
      m_Experiment(experiment)
{
    // The copy is filled before the pages are made, as three of them get references into it.
    // Editing the copy leaves the experiment's own fields alone until the sheet is accepted.
    m_Settings.m_Units = experiment.m_Units;
    m_Settings.m_AnimalSize = experiment.m_DefaultAnimalSize;
    m_Settings.m_bRefreshResultAuto = experiment.m_bRefreshResultAuto;
    m_Settings.m_ReportsFont = experiment.m_ReportsFont;
    m_Settings.m_bShowOnNewExperiment = AppCore().m_Settings.ShowParamsOnNewExperiment;
    // For a new experiment the sheet offers no Cancel.
    SetNoCancel(bNewExperiment);
    // Escape never leaves this sheet: a smoothing half applied would be left behind unnoticed.
    SetEscapeCloses(false);

    m_pAnimals = new COptExpAnimals(GetBook(), m_Settings.m_AnimalSize);
    m_pUnits = new COptExpUnits(GetBook(), m_Settings.m_Units);
    m_pReport = new COptExpReport(GetBook(), m_Settings);
    m_pSmoothing = new COptExpSmoothing(GetBook(), experiment);
    AddPage(m_pAnimals, LoadRibbonPicture("animal", true));
    AddPage(m_pUnits, LoadRibbonPicture("columns", true));
    AddPage(m_pReport, LoadRibbonPicture("spreadsheet", true));
    AddPage(m_pSmoothing, LoadRibbonPicture("track", true));
    m_pShowOnNew = new wxCheckBox(this, IDC_SHOW_ON_NEW, LangString(IDS_SHOW_ON_NEW_EXPERIMENT));
    m_pShowOnNew->SetValue(m_Settings.m_bShowOnNewExperiment);
    // The box stands outside the pages, so no ApplyPage reads it; each click updates the copy
    // instead.
    m_pShowOnNew->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&)
                       { m_Settings.m_bShowOnNewExperiment = m_pShowOnNew->GetValue(); });
    m_ShowHelp = [this](int topic)
    {
        if (CMainFrame* frame = OptionsFrame(this))
            frame->ShowHelpTopic(topic);
    };
    FinishSheet(firstPage, m_pShowOnNew);
}

void CDlgOptExperiment::TranslateButtons()
{
    SetTitle(LangString(IDS_EXPERIMENT_OPTIONS));
    const std::pair<int, int> buttons[] = {{IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}, {IDHELP, IDS_HELP}};
    // A button the sheet does not have is passed over.
    for (const auto& [id, text] : buttons)
        if (wxButton* button = GetButton(id))
            button->SetLabel(LangString(text));
}

bool CDlgOptExperiment::CanAccept()
{
    // A read-only experiment cannot take the settings, so OK is refused before a page is applied.
    return !m_Experiment.IsReadOnly(true);
}

bool CDlgOptExperiment::TransferDataFromWindow()
{
    if (!CanAccept())
        return false;
    // The smoothing first: a recomputation cancelled leaves the sheet open and nothing changed.
    if (m_pSmoothing->WasShown() && !m_pSmoothing->ApplyPage())
        return false;
    // A page that was not shown is skipped, and its settings keep the values copied at the start.
    // The smoothing page is left out because it has had its turn above.
    for (int i = 0; i < GetPageCount(); ++i)
        if (COptionPage* page = GetPage(i); page != m_pSmoothing && page->WasShown() && !page->ApplyPage())
            return false;
    return true;
}

// True when the sheet was accepted and the changes, if there were some, were stored. False after a
// cancel or a failed write; in both cases the steps below the write do not run.
bool EditExperimentSettings(wxWindow* parent, CExperiment& experiment, bool bNewExperiment)
{
    CDlgOptExperiment sheet(parent, experiment, bNewExperiment);
    if (sheet.ShowModal() != IDOK)
        return false;
    const tExperimentSettings& chosen = sheet.GetSettings();
    const bool unitsChanged = !(chosen.m_Units == experiment.m_Units);
    // Sizes are compared in the text form in which they are stored, so two sizes that would be
    // written alike count as equal.
    const bool sizeChanged =
        FormatAnimalSize(chosen.m_AnimalSize) != FormatAnimalSize(experiment.m_DefaultAnimalSize);
    const bool refreshChanged = chosen.m_bRefreshResultAuto != experiment.m_bRefreshResultAuto;
    const bool fontChanged = chosen.m_ReportsFont != experiment.m_ReportsFont;

    // The two lists run in parallel: names[i] is stored with values[i], so both must grow
    // together. With the units and the font changed they hold "Units" and "ReportsFont" with their
    // two texts, and the unchanged settings are not rewritten.
    std::vector<wxString> names;
    std::vector<wxString> values;
    if (unitsChanged)
    {
        names.push_back("Units");
        values.push_back(FormatUnitSettings(chosen.m_Units));
    }
    if (sizeChanged)
    {
        names.push_back("Animals");
        values.push_back(FormatAnimalSize(chosen.m_AnimalSize));
    }
    if (refreshChanged)
    {
        names.push_back("RefreshResultAuto");
        values.push_back(CExperiment::FormatRefreshResultAuto(chosen.m_bRefreshResultAuto));
    }
    if (fontChanged)
    {
        names.push_back("ReportsFont");
        const auto& font = chosen.m_ReportsFont;
        values.push_back(CExperiment::FormatReportsFont(font[0], font[1], font[2]));
    }
    // With no changed setting the database is not opened at all.
    if (!names.empty())
    {
        SQLite::Database db;
        // One transaction: a failure (told by the write) keeps every setting as it was.
        if (!OpenExperimentDb(db, nullptr, false, false, false) || !SetInfoValues(db, names, values))
            return false;
    }
    // Memory follows only after the write has succeeded, so a failure does not leave the
    // experiment with values its database lacks. The comparisons above must stay before these
    // lines, or no change would be found.
    experiment.m_Units = chosen.m_Units;
    experiment.m_DefaultAnimalSize = chosen.m_AnimalSize;
    experiment.m_bRefreshResultAuto = chosen.m_bRefreshResultAuto;
    experiment.m_ReportsFont = chosen.m_ReportsFont;

    // The frame can be null, so its use below is guarded; the experiment's own refresh runs
    // without it.
    CMainFrame* frame = OptionsFrame(parent);
    // Units and font both alter how results look, so the shown ones are refreshed for either; the
    // frame's wider refresh is for the units.
    if (unitsChanged || fontChanged)
    {
        if (frame && unitsChanged)
            frame->RefreshAfterSettingsChange();
        experiment.RefreshShownResults();
    }
    if (sizeChanged)
    {
        CTestRecord& test = experiment.m_CurrentTest;
        CVideoEngine* engine = experiment.CurrentTest().View().m_pEngine;
        // The engine keeps working with the detection it was last given, so a new size must be
        // passed on. That applies when a test is current, its size filter is 1 and it has an
        // engine.
        if (test.m_Id >= 0 && test.m_ParamsDetection.m_nSizeFilter == 1 && engine)
            engine->SetTestDetection(ResolveTestDetection(&test, experiment, experiment.m_DefaultAnimalSize));
        // Animals of the experiment's size are measured against it.
        experiment.SetResultsOutOfDate();
        // The experiment page may not exist or may be of another type; the pointer is then null
        // and the summary is not rebuilt.
        if (CViewExperiment* page = frame && frame->GetChildView()
                                        ? dynamic_cast<CViewExperiment*>(frame->GetChildView()->GetPageWindow(
                                              CChildView::PAGE_EXPERIMENT))
                                        : nullptr)
            page->BuildSummaryHtml();
    }
    CAppSettings& settings = AppCore().m_Settings;
    // This choice belongs to the program and not to the experiment, so it goes to the settings
    // store. It is kept only here at the end, so a failed database write leaves it unchanged as
    // well.
    if (chosen.m_bShowOnNewExperiment != settings.ShowParamsOnNewExperiment)
    {
        settings.ShowParamsOnNewExperiment = chosen.m_bShowOnNewExperiment;
        platform::SettingsStore::Get().WriteInt("Config/Misc", "ShowParamsOnNewExperiment",
                                                chosen.m_bShowOnNewExperiment ? 1 : 0);
    }
    return true;
}
