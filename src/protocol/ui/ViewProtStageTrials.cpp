/*
 * Shows one stage's factors as panes side by side, counts the trials they combine into, and writes
 * them back. The panes are made once and reused: m_Order holds the indexes of those on screen,
 * left to right, and m_Free those waiting. LoadStage fills both lists from the stage, the panes'
 * requests and the add button change them, and WriteBack rebuilds the stage's factors from
 * m_Order. SetStage only records an id, so LoadStage must follow it. The second page lays out the
 * recording and analysis controls around a flow page.
 */
#include "protocol/ui/ViewProtStageTrials.h"

#include "controls/MyEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ui/PageControls.h"
#include "protocol/ui/ProtocolPages.h"
#include "protocol/ui/ViewEvent.h"
#include "protocol/ui/ViewProtStages.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <utility>

namespace
{

// Positions in the unit list, as FillUnits hands them to SetSelection; they are not indexes into a
// table of limits.
constexpr int kMinutes = 1;
constexpr int kSeconds = 2;
constexpr int kStagePicture = 684;

// The three colours are the same, which gives a flat background matching the dialog face. The
// system colour is read once, when this is called.
void PaintLikeTheFace(CPPHtmlStatic* panel)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const platform::Colour colour = platform::MakeColour(face.Red(), face.Green(), face.Blue());
    panel->SetBkColors(colour, colour, colour);
    panel->CreateToolTip();
}

void FillUnits(wxChoice* choice, int selection)
{
    FillDurationUnits(choice);
    choice->SetSelection(selection);
}

// The edit starts at a visible 0, since m_bShowZero is set before the value.
CMyEdit* MakeCountEdit(wxWindow* parent, int id)
{
    auto* edit = new CMyEdit(parent, id, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(60, -1)));
    edit->m_bIntegersOnly = true;
    edit->m_bShowZero = true;
    edit->SetIntValue(0);
    return edit;
}

} // namespace

CViewProtStageTrials::CViewProtStageTrials(wxWindow* parent, CProtocol& protocol)
    : wxPanel(parent, IDD), m_Protocol(protocol)
{
    const int gap = FromDIP(7);
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, " Trials ");
    m_pGroup = group->GetStaticBox();
    m_pGroup->SetId(IDC_GROUP);
    auto* scheduled = new wxCheckBox(this, IDC_SCHEDULED, "Scheduled acquisition date :");
    auto* automatic = new wxCheckBox(this, IDC_AUTO_TESTS, "Create the tests automatically.");
    m_pSummary = new CPPHtmlStatic(this, IDC_SUMMARY);
    PaintLikeTheFace(m_pSummary);
    // The page's own texts first: translating later would reach into the panes.
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    auto* add = MakeImageButton(m_pGroup, IDC_ADD_PANE, 328);
    // Every pane exists from here on and starts hidden; later changes only show, hide and reorder
    // them. They receive this page as their host, so their requests reach MovePane, TakeOffPane
    // and LayoutPanes.
    m_pAnimals = new CViewTrialAnimals(m_pGroup, *this);
    m_pAnimals->Hide();
    for (int i = 0; i < kPaneCount; ++i)
    {
        m_Panes[size_t(i)] = new CViewTrials(m_pGroup, i, *this);
        m_Panes[size_t(i)]->Hide();
    }
    m_pPaneRow = new wxBoxSizer(wxHORIZONTAL);
    group->Add(m_pPaneRow, 0, wxALL, gap);
    group->Add(add, 0, wxTOP | wxRIGHT, gap);

    // Neither the date nor the automatic tests do anything yet.
    auto* date = new wxBoxSizer(wxHORIZONTAL);
    date->Add(scheduled, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    date->Add(new wxDatePickerCtrl(this, IDC_SCHEDULED_DATE), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3 * gap);
    date->Add(automatic, 0, wxALIGN_CENTER_VERTICAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 0, wxALL, gap);
    top->Add(date, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(m_pSummary, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);

    LoadStage();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddTrialsPane(); }, IDC_ADD_PANE);
    Bind(platform::EVT_APP_MESSAGE, &CViewProtStageTrials::OnAppMessage, this);
}

// The page keeps the stage's id and looks the stage up each time, so it holds no pointer to a
// stage that may be gone. A null result makes LoadStage show no pane and WriteBack do nothing.
CStage* CViewProtStageTrials::FindStage() const
{
    for (const auto& stage : m_Protocol.m_Stages)
        if (stage->m_Id == m_nIdStage)
            return stage.get();
    return nullptr;
}

// Panes are dealt out in factor order. For trial, animals, trial, animals, trial, trial the order
// becomes 0, -1, 1, 2: the second animals factor and the fourth trial factor get no pane.
// WriteBack picks out the same factors, so the two rules must change together.
void CViewProtStageTrials::LoadStage()
{
    m_Order.clear();
    m_Free.clear();
    int next = 0;
    bool animalsShown = false;
    if (const CStage* stage = FindStage())
        for (const auto& factor : stage->m_Factors)
        {
            if (!factor->m_TrialFactor)
            {
                // exchange returns the old flag, so the first animals factor passes and later ones
                // are skipped.
                if (std::exchange(animalsShown, true))
                    continue;
                m_Order.push_back(kAnimalsPane);
                m_pAnimals->m_nOrderOfPassage = factor->m_ArenaAssignMode;
                m_pAnimals->m_nAutoAssign = factor->m_AutoAssign;
                m_pAnimals->UpdateControls();
            }
            else if (next < kPaneCount)
            {
                m_Panes[size_t(next)]->SetFactor(*factor);
                m_Order.push_back(next++);
            }
        }
    // A free pane shows nothing of the stage seen before.
    for (int i = next; i < kPaneCount; ++i)
    {
        m_Panes[size_t(i)]->SetFactor(CFactor());
        m_Free.push_back(i);
    }
    LayoutPanes();
    UpdateSummary();
}

void CViewProtStageTrials::LayoutPanes()
{
    // Clear(false) detaches the panes without destroying them, which is what lets them be added
    // again in the new order.
    m_pPaneRow->Clear(false);
    m_pAnimals->Hide();
    for (CViewTrials* pane : m_Panes)
        pane->Hide();
    for (const int entry : m_Order)
    {
        wxWindow* pane = entry == kAnimalsPane ? static_cast<wxWindow*>(m_pAnimals) : m_Panes[size_t(entry)];
        pane->Show();
        m_pPaneRow->Add(pane, 0, wxEXPAND | wxRIGHT, 2);
    }
    // The sizers skip hidden windows, so the row shrinks or grows to the panes in use.
    Layout();
}

void CViewProtStageTrials::MovePane(int pane, bool earlier)
{
    if (m_Order.size() < 2)
        return;
    // The argument is a pane's index, not its position. With the order 0, -1, 1, moving pane 1
    // earlier gives 0, 1, -1. A pane already at the end it moves towards stays put.
    const auto at = std::find(m_Order.begin(), m_Order.end(), pane);
    if (at == m_Order.end())
        return;
    if (earlier && at != m_Order.begin())
        std::iter_swap(at, at - 1);
    else if (!earlier && at + 1 != m_Order.end())
        std::iter_swap(at, at + 1);
    LayoutPanes();
}

// The last pane on screen cannot be taken off; false tells the caller that nothing changed. On
// success only the two lists change here, and the screen follows when LayoutPanes runs.
bool CViewProtStageTrials::TakeOffPane(int pane)
{
    const auto at = std::find(m_Order.begin(), m_Order.end(), pane);
    if (m_Order.size() < 2 || at == m_Order.end())
        return false;
    m_Order.erase(at);
    m_Free.push_back(pane);
    return true;
}

void CViewProtStageTrials::OnAddTrialsPane()
{
    if (m_Free.empty())
        return;
    // The pane that has been free longest comes back first, at the right end of the row.
    m_Order.push_back(m_Free.front());
    m_Free.erase(m_Free.begin());
    LayoutPanes();
    // An empty pane makes no trial: the summary says so.
    UpdateSummary();
}

void CViewProtStageTrials::UpdateSummary()
{
    // The count is a product, so it starts at 1 and the order of the panes does not affect it.
    // Panes with 2 and 3 trials give 6, and one pane without trials makes the whole count 0. The
    // animals pane is left out.
    long long n = 1;
    for (const int entry : m_Order)
        if (entry != kAnimalsPane)
            n *= static_cast<long long>(m_Panes[size_t(entry)]->GetFactor().m_Trials.size());
    if (n == 0)
        m_SummaryText = LangString(IDS_STAGE_NO_TRIAL);
    else if (n == 1)
        m_SummaryText = LangString(IDS_STAGE_ONE_TRIAL);
    else
        m_SummaryText = wxString::Format(LangString(IDS_STAGE_TRIALS), int(n));
    m_SummaryText += wxString::Format("<br><br><bmp idres=%d width=244 height=152>", kStagePicture);
    m_pSummary->SetLabel(m_SummaryText);
}

// The stage must still hold the factors LoadStage read, since shown and unshown are told apart by
// their place in the list. With four trial factors and the order 2, 0, 1, the result is panes 2, 0
// and 1 and then the fourth factor. A factor whose pane was taken off counts as shown and is not
// written again, which removes it from the stage.
void CViewProtStageTrials::WriteBack()
{
    CStage* stage = FindStage();
    if (!stage)
        return;
    // Factors the panes could not show stay after the ones they did.
    CFactorArray unshown;
    int trialFactors = 0;
    bool animalsSeen = false;
    for (auto& factor : stage->m_Factors)
    {
        // Both counters advance inside the test, so it must run exactly once for each factor.
        const bool shown =
            factor->m_TrialFactor ? trialFactors++ < kPaneCount : !std::exchange(animalsSeen, true);
        if (!shown)
            unshown.push_back(std::move(factor));
    }
    // The unshown factors have been moved out by now; clearing the list earlier would lose them.
    DeleteAllFactors(stage->m_Factors);
    for (const int entry : m_Order)
    {
        if (entry == kAnimalsPane)
        {
            auto factor = std::make_unique<CFactor>(true);
            factor->m_ArenaAssignMode = m_pAnimals->GetChosenOrder();
            factor->m_AutoAssign = m_pAnimals->IsAutoAssignChecked() ? 1 : 0;
            stage->m_Factors.push_back(std::move(factor));
        }
        else
            stage->m_Factors.push_back(std::make_unique<CFactor>(m_Panes[size_t(entry)]->StoreFactor()));
    }
    for (auto& factor : unshown)
        stage->m_Factors.push_back(std::move(factor));
}

void CViewProtStageTrials::OnAppMessage(wxThreadEvent& event)
{
    if (platform::GetAppMessage(event).message == kMsgStagesChanged)
        UpdateSummary();
    else
        event.Skip();
}

CViewProtStageAnalyse::CViewProtStageAnalyse(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD)
{
    const int gap = FromDIP(7);
    auto* recording = new wxStaticBoxSizer(wxVERTICAL, this, "Recording");
    wxStaticBox* recordBox = recording->GetStaticBox();
    recordBox->SetId(IDC_RECORD_GROUP);
    auto* analysis = new wxStaticBoxSizer(wxVERTICAL, this, " Analysis ");
    wxStaticBox* analysisBox = analysis->GetStaticBox();
    analysisBox->SetId(IDC_ANALYSIS_GROUP);

    m_pDelay = MakeCountEdit(recordBox, IDC_RECORD_DELAY);
    m_pDelayUnit = new wxChoice(recordBox, IDC_RECORD_UNIT);
    FillUnits(m_pDelayUnit, kSeconds);
    m_pMaxCheck = new wxCheckBox(recordBox, IDC_MAX_CHECK, "Maximum duration :");
    m_pMax = MakeCountEdit(recordBox, IDC_MAX);
    m_pMaxUnit = new wxChoice(recordBox, IDC_MAX_UNIT);
    FillUnits(m_pMaxUnit, kMinutes);
    auto* sameRecording = new wxCheckBox(recordBox, IDC_SAME_RECORDING, "Same as first stage");
    auto* sameAnalysis = new wxCheckBox(analysisBox, IDC_SAME_ANALYSIS, "Same as first stage");
    auto* delayLabel = new wxStaticText(recordBox, IDC_RECORD_LABEL, "Start recording after :");
    // The page's own texts before the flow page joins: translating later would reach into it.
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    auto* grid = new wxFlexGridSizer(3, gap, gap);
    grid->Add(delayLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pDelay, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pDelayUnit, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMaxCheck, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMax, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pMaxUnit, 0, wxALIGN_CENTER_VERTICAL);
    auto* recordRow = new wxBoxSizer(wxHORIZONTAL);
    recordRow->Add(grid, 0, wxALL, gap);
    recordRow->AddSpacer(3 * gap);
    recordRow->Add(sameRecording, 0, wxALIGN_TOP | wxALL, gap);
    recording->Add(recordRow, 0);

    // Only the parent differs in the copy: the flow page sits inside the analysis box and works on
    // the same protocol and editor as this page.
    tProtocolPageContext flowContext = context;
    flowContext.m_pParent = analysisBox;
    m_pFlow = new CViewEvent(flowContext);
    analysis->Add(sameAnalysis, 0, wxALL, gap);
    analysis->Add(m_pFlow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(recording, 0, wxEXPAND | wxALL, gap);
    top->Add(analysis, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);

    // SetValue sends no event, so the handler is called directly to hide the maximum's value and
    // unit from the start.
    m_pMaxCheck->SetValue(false);
    OnMaxDurationClicked();
    m_pMaxCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMaxDurationClicked(); });
}

void CViewProtStageAnalyse::OnMaxDurationClicked()
{
    // Hiding leaves the number and the unit untouched, so they reappear unchanged when the box is
    // checked again.
    const bool shown = m_pMaxCheck->GetValue();
    m_pMax->Show(shown);
    m_pMaxUnit->Show(shown);
    Layout();
}
