/*
 * Builds the settings pages of the detection modes and keeps each in step with one shared
 * CParamsDetection. UpdateControls carries parameters to controls; a user's change goes the other
 * way, into the parameters first and then to the m_apply callback. The two pages with a reference
 * image also make that image, from a recipe of frames and patches, from a stored picture or from
 * the wizard. That work waits in BuildWhenShown until the page is on screen. The lists beside the
 * combo boxes hold the meaning of each entry by position and must change together with them.
 */
#include "detect/ui/ViewDetectPages.h"

#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "detect/DetectionRanges.h"
#include "detect/ParamsDetection.h"
#include "detect/ui/DetectionDialogs.h"
#include "detect/ui/DlgWizardImgRef.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentDocument.h"
#include "experiment/RecordRows.h"
#include "experiment/ReferenceImage.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"

#include "LangIds.h"

#include <opencv2/imgcodecs.hpp>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wrapsizer.h>

#include <algorithm>

// A file that is missing or cannot be decoded leaves the bitmap invalid, and the art provider's
// missing-image picture takes its place, so a button still shows something to click.
wxBitmap DetectionBitmap(int id)
{
    wxBitmap bitmap;
    const wxString path = CResourceFolder::Default().GetFolder() + wxString::Format("/bitmaps/%d.png", id);
    if (wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk())
        bitmap = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_BUTTON);
    return bitmap;
}

namespace
{

// ChangeValue sends no text event, unlike SetValue, so filling a box from code does not look like
// typing.
void SetInt(wxTextCtrl* edit, int value)
{
    edit->ChangeValue(wxString::Format("%d", value));
}

// Read-only: the number follows the slider and the spin buttons, and nothing typed has to be
// parsed or checked.
wxTextCtrl* NumberBox(wxWindow* parent, int id)
{
    return new wxTextCtrl(parent, id, "0", wxDefaultPosition, parent->FromDIP(wxSize(44, -1)),
                          wxTE_READONLY | wxTE_RIGHT);
}

// The information picture beside a page's hint.
wxStaticBitmap* InfoImage(wxWindow* parent, int id)
{
    auto* image = new wxStaticBitmap(parent, id, DetectionBitmap(358));
    image->SetBackgroundColour(wxColour(255, 255, 0));
    return image;
}

wxStaticText* Hint(wxWindow* parent, int id)
{
    return new wxStaticText(parent, id,
                            "Click the animal to be detected to select a color, then adjust the tolerance.");
}

// A false return leaves the reaction to the caller: the list simply stays short, a stored image is
// reported as unreadable, and a save is dropped.
bool OpenDb(SQLite::Database& db, bool readOnly)
{
    return OpenExperimentDb(db, nullptr, readOnly, false, false);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CViewDetectPage

CViewDetectPage::CViewDetectPage(wxWindow* parent, int dialogId, CParamsDetection* params,
                                 std::function<void()> apply)
    : wxPanel(parent, dialogId), m_pParams(params), m_apply(std::move(apply)), m_nDialogId(dialogId)
{
    // Needed for BuildWhenShown: the show event is what picks up a build put off while the page
    // was hidden.
    Bind(wxEVT_SHOW, &CViewDetectPage::OnShow, this);
}

// Runs BuildReference at once if the page and all its parents are visible, otherwise only notes
// that a build is due. OnShow carries it out later, so switching parameters on a hidden page costs
// no video reading and raises no message box.
void CViewDetectPage::BuildWhenShown()
{
    if (IsShownOnScreen())
    {
        m_bPending = false;
        BuildReference();
    }
    else
        m_bPending = true;
}

void CViewDetectPage::OnShow(wxShowEvent& event)
{
    // Passed on so that the other handlers of the show event still get it.
    event.Skip();
    // The build is put off to the event loop, because the event can arrive before the window is
    // really on screen.
    if (event.IsShown() && m_bPending)
        CallAfter(
            [this]
            {
                // Checked again, since the page may have been hidden or the build done in the
                // meantime. If two show events queue two calls, the first clears the flag and the
                // second does nothing.
                if (m_bPending && IsShownOnScreen())
                {
                    // Cleared before the build, which may open a message box; events handled while
                    // that box is up then find nothing pending and do not start a second build.
                    m_bPending = false;
                    BuildReference();
                }
            });
}

void CViewDetectPage::ApplyLanguage()
{
    // Translation comes before wrapping: Wrap puts line breaks into the label as it stands, so a
    // text set afterwards would be unwrapped. Layout follows because the hints may have changed
    // height.
    TranslateDialog(AppCore().m_LangDb, this, m_nDialogId);
    for (wxStaticText* hint : m_hints)
        hint->Wrap(FromDIP(250));
    Layout();
}

// Works on the direct children; what lies inside a static box follows its parent. The information
// pictures are left out and keep their state.
void CViewDetectPage::EnableChildren(bool enable)
{
    for (wxWindow* child : GetChildren())
        if (std::find(m_infoImages.begin(), m_infoImages.end(), child) == m_infoImages.end())
            child->Enable(enable);
}

// Brings the slider, both number boxes and both spin buttons to the same pair. The boxes show the
// values as given, while the spin positions are clamped to the range set in MakeRangeRow.
void CViewDetectPage::tRangeRow::Show(int low, int high) const
{
    m_pSlider->SetSelection(low, high);
    SetInt(m_pLow, low);
    SetInt(m_pHigh, high);
    m_pLowSpin->SetValue(std::clamp(low, m_pLowSpin->GetMin(), m_pLowSpin->GetMax()));
    m_pHighSpin->SetValue(std::clamp(high, m_pHighSpin->GetMin(), m_pHighSpin->GetMax()));
}

// The slider is the source of the current pair, not the boxes or spins. Only its first zone
// counts; a slider without zones reads as 0 and 0.
void CViewDetectPage::tRangeRow::Get(int& low, int& high) const
{
    low = m_pSlider->m_Zones.empty() ? 0 : m_pSlider->m_Zones[0].nLowValue;
    high = m_pSlider->m_Zones.empty() ? 0 : m_pSlider->m_Zones[0].nHighValue;
}

// Makes the five controls of one range, showing the full range min to max. The caller still has to
// lay them out with LayoutRangeRow and bind the two spin buttons.
CViewDetectPage::tRangeRow CViewDetectPage::MakeRangeRow(wxWindow* parent, int sliderId, int lowId,
                                                         int highId, int lowSpinId, int highSpinId, int min,
                                                         int max)
{
    tRangeRow row;
    row.m_pSlider = new CRangeSlider(parent, sliderId, wxDefaultPosition, FromDIP(wxSize(200, 28)));
    row.m_pSlider->SetChannelBitmaps();
    row.m_pSlider->SetThumbBitmap();
    row.m_pSlider->m_nMin = min;
    row.m_pSlider->m_nMax = max;
    row.m_pSlider->m_nThumbOffset = 10;
    // The zone that tRangeRow::Get reads back; without it every reading of the row would be 0 to
    // 0.
    row.m_pSlider->AddZone(min, max);
    row.m_pLow = NumberBox(parent, lowId);
    row.m_pHigh = NumberBox(parent, highId);
    row.m_pLowSpin = new wxSpinButton(parent, lowSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    row.m_pHighSpin = new wxSpinButton(parent, highSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // As far as the slider goes: a hue end past 255 could not be stepped otherwise.
    row.m_pLowSpin->SetRange(min, max);
    row.m_pHighSpin->SetRange(min, max);
    // After SetRange, since Show clamps to the spin's limits: with the default range of 0 to 100,
    // a high end of 255 would put the spin at 100.
    row.Show(min, max);
    return row;
}

// The low number goes to the left end and the high number to the right, under the matching ends of
// the slider, with the spacer taking up the width between. A null label is left out.
wxSizer* CViewDetectPage::LayoutRangeRow(const tRangeRow& row, wxStaticText* label)
{
    const int gap = FromDIP(4);
    auto* numbers = new wxBoxSizer(wxHORIZONTAL);
    numbers->Add(row.m_pLow, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(row.m_pLowSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3 * gap);
    numbers->AddStretchSpacer();
    numbers->Add(row.m_pHigh, 0, wxALIGN_CENTER_VERTICAL);
    numbers->Add(row.m_pHighSpin, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (label != nullptr)
        column->Add(label, 0, wxBOTTOM, gap);
    column->Add(row.m_pSlider, 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(numbers, 0, wxEXPAND);
    return column;
}

// Reports a slider both while it is dragged and when it is let go, so the detection follows the
// movement. The slider's id comes in wParam. The callback is captured by value because the binding
// outlives this call.
void CViewDetectPage::BindSliderMessages(std::function<void(int sliderId)> onChanged)
{
    Bind(platform::EVT_APP_MESSAGE,
         [onChanged](wxThreadEvent& event)
         {
             // The same event type carries other application messages; those are skipped on to
             // their own handlers.
             const platform::AppMessage message = platform::GetAppMessage(event);
             if (message.message == WM_RANGESLIDER_MOVING || message.message == WM_RANGESLIDER_MOVED)
                 onChanged(static_cast<int>(message.wParam));
             else
                 event.Skip();
         });
}

// ---------------------------------------------------------------------------------------------
// CViewDetectGray

CViewDetectGray::CViewDetectGray(wxWindow* parent, CParamsDetection* params, std::function<void()> apply)
    : CViewDetectPage(parent, IDD, params, std::move(apply))
{
    auto* label = new wxStaticText(this, IDC_LABEL, "Range :");
    m_row = MakeRangeRow(this, IDC_RANGE, IDC_LOW, IDC_HIGH, IDC_LOW_SPIN, IDC_HIGH_SPIN, 0, 255);
    auto* info = InfoImage(this, IDC_INFO);
    m_infoImages.push_back(info);
    auto* hint = Hint(this, IDC_HINT);
    m_hints.push_back(hint);
    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    hintRow->Add(info, 0, wxRIGHT, FromDIP(6));
    hintRow->Add(hint, 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(LayoutRangeRow(m_row, label), 0, wxEXPAND | wxALL, FromDIP(6));
    top->Add(hintRow, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(top);
    // The handler sees messages by id, so the check keeps this page from reacting to a slider that
    // is not its own.
    BindSliderMessages(
        [this](int id)
        {
            if (id == IDC_RANGE)
                OnRangeChanged();
        });
    // The spin buttons serve only as up and down arrows: their own position is ignored, and the
    // step is made on the pair read from the slider. OnRangeChanged then puts the spin positions
    // right again.
    m_row.m_pLowSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(true, 1); });
    m_row.m_pLowSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(true, -1); });
    m_row.m_pHighSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRange(false, 1); });
    m_row.m_pHighSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRange(false, -1); });
}

// Writes to the controls without calling m_apply, so showing the parameters does not count as a
// change of them.
void CViewDetectGray::UpdateControls()
{
    m_row.Show(m_pParams->m_nGrayMin, m_pParams->m_nGrayMax);
}

// The common end of a drag and of a spin step. The parameters are stored before m_apply runs, so
// that the callback already finds the new range in them.
void CViewDetectGray::OnRangeChanged()
{
    int low = 0, high = 0;
    m_row.Get(low, high);
    m_pParams->m_nGrayMin = low;
    m_pParams->m_nGrayMax = high;
    m_row.Show(low, high);
    m_apply();
}

// Steps one end by one within 0 to 255, then sets the slider first, because OnRangeChanged takes
// the new pair from there.
void CViewDetectGray::StepRange(bool lowEnd, int delta)
{
    int low = 0, high = 0;
    m_row.Get(low, high);
    StepPushedRange(low, high, lowEnd, delta, 0, 255);
    m_row.m_pSlider->SetSelection(low, high);
    OnRangeChanged();
}

// ---------------------------------------------------------------------------------------------
// CViewDetectColor

CViewDetectColor::CViewDetectColor(wxWindow* parent, CParamsDetection* params, std::function<void()> apply)
    : CViewDetectPage(parent, IDD, params, std::move(apply))
{
    auto* label = new wxStaticText(this, IDC_LABEL, "Tolerance :");
    m_pSlider = new wxSlider(this, IDC_TOLERANCE, 50, 0, 100, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    auto* info = InfoImage(this, IDC_INFO);
    m_infoImages.push_back(info);
    auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
    hintRow->Add(info, 0, wxRIGHT, FromDIP(6));
    m_hints.push_back(Hint(this, IDC_HINT));
    hintRow->Add(m_hints.back(), 1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(label, 0, wxLEFT | wxTOP | wxRIGHT, FromDIP(6));
    top->Add(m_pSlider, 0, wxEXPAND | wxALL, FromDIP(6));
    top->Add(hintRow, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(top);
    // The event covers mouse and keyboard alike; the value is read from the slider in the handler.
    m_pSlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnToleranceChanged(); });
}

void CViewDetectColor::UpdateControls()
{
    // A tolerance outside 0 to 100 is shown at the nearer end but not corrected: a stored 130 puts
    // the slider at 100 and stays 130 until the user moves it.
    m_pSlider->SetValue(std::clamp(m_pParams->m_nTolerance, 0, 100));
}

void CViewDetectColor::OnToleranceChanged()
{
    m_pParams->m_nTolerance = m_pSlider->GetValue();
    m_apply();
}

// ---------------------------------------------------------------------------------------------
// CViewDetectRgbOrHsv

CViewDetectRgbOrHsv::CViewDetectRgbOrHsv(wxWindow* parent, CParamsDetection* params,
                                         std::function<void()> apply)
    : CViewDetectPage(parent, IDD, params, std::move(apply))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int labelIds[3] = {IDC_HUE_LABEL, IDC_SAT_LABEL, IDC_VAL_LABEL};
    const int sliderIds[3] = {IDC_HUE, IDC_SAT, IDC_VAL};
    // Row 0 is hue with 0 to 359, rows 1 and 2 are saturation and value with 0 to 100. The ids of
    // the boxes and spins advance by two for each row: row 2 gets boxes 1041 and 1042 and spins
    // 1072 and 1073. The lambdas copy r, since the loop variable is gone by the time they run.
    for (int r = 0; r < 3; ++r)
    {
        m_labels[r] = new wxStaticText(this, labelIds[r], wxString());
        m_rows[r] = MakeRangeRow(this, sliderIds[r], 1037 + 2 * r, 1038 + 2 * r, 1068 + 2 * r, 1069 + 2 * r,
                                 0, r == 0 ? 359 : 100);
        top->Add(LayoutRangeRow(m_rows[r], m_labels[r]), 0, wxEXPAND | wxALL, FromDIP(6));
        m_rows[r].m_pLowSpin->Bind(wxEVT_SPIN_UP, [this, r](wxSpinEvent&) { StepRange(r, true, 1); });
        m_rows[r].m_pLowSpin->Bind(wxEVT_SPIN_DOWN, [this, r](wxSpinEvent&) { StepRange(r, true, -1); });
        m_rows[r].m_pHighSpin->Bind(wxEVT_SPIN_UP, [this, r](wxSpinEvent&) { StepRange(r, false, 1); });
        m_rows[r].m_pHighSpin->Bind(wxEVT_SPIN_DOWN, [this, r](wxSpinEvent&) { StepRange(r, false, -1); });
    }
    // Hue is a circle on which 359 is next to 0, so this row alone may wrap. StepRange reads the
    // flag back from the slider.
    m_rows[0].m_pSlider->m_bWrap = true;
    SetSizer(top);
    BindSliderMessages(
        [this](int id)
        {
            for (int r = 0; r < 3; ++r)
                if (m_rows[r].m_pSlider->GetId() == id)
                    OnRangeChanged(r);
        });
    // The labels were created empty and get their text here. In a constructor the call reaches
    // this class's own version, so the labels and rows must already exist.
    ApplyLanguage();
}

// Takes the three labels from the language strings in place of the base class's dialog
// translation; the page has no hint to wrap.
void CViewDetectRgbOrHsv::ApplyLanguage()
{
    m_labels[0]->SetLabel(LangString(IDS_HUE));
    m_labels[1]->SetLabel(LangString(IDS_SATURATION));
    m_labels[2]->SetLabel(LangString(IDS_HSV_VALUE));
    Layout();
}

// The sliders work in 0 to 359 and 0 to 100, the parameters in a scale of their own. Values coming
// in pass through HueShown and PercentShown, and OnRangeChanged uses the Stored counterparts on
// the way back. Mixing the two would shift the range.
void CViewDetectRgbOrHsv::UpdateControls()
{
    const CParamsDetection& p = *m_pParams;
    m_rows[0].Show(HueShown(p.m_nHueMin), HueShown(p.m_nHueMax));
    m_rows[1].Show(PercentShown(p.m_nSatMin), PercentShown(p.m_nSatMax));
    m_rows[2].Show(PercentShown(p.m_nValMin), PercentShown(p.m_nValMax));
}

// Stores only the row that moved, so the other two keep their parameters exactly and do not pass
// through the conversion there and back. The row is shown with the slider's own numbers, before
// conversion.
void CViewDetectRgbOrHsv::OnRangeChanged(int row)
{
    int low = 0, high = 0;
    m_rows[row].Get(low, high);
    m_rows[row].Show(low, high);
    CParamsDetection& p = *m_pParams;
    switch (row)
    {
    case 0:
        p.m_nHueMin = HueStored(low);
        p.m_nHueMax = HueStored(high);
        break;
    case 1:
        p.m_nSatMin = PercentStored(low);
        p.m_nSatMax = PercentStored(high);
        break;
    default:
        p.m_nValMin = PercentStored(low);
        p.m_nValMax = PercentStored(high);
        break;
    }
    m_apply();
}

// Takes limits and wrapping from the slider itself, so one function serves the hue row, 0 to 359
// with wrapping, and the two percentage rows, 0 to 100 without. As on the grey page, the slider
// must be set before OnRangeChanged reads it.
void CViewDetectRgbOrHsv::StepRange(int row, bool lowEnd, int delta)
{
    int low = 0, high = 0;
    m_rows[row].Get(low, high);
    const CRangeSlider* slider = m_rows[row].m_pSlider;
    StepApartRange(low, high, lowEnd, delta, slider->m_nMin, slider->m_nMax, slider->m_bWrap);
    m_rows[row].m_pSlider->SetSelection(low, high);
    OnRangeChanged(row);
}

// ---------------------------------------------------------------------------------------------
// CViewDetectAuto

CViewDetectAuto::CViewDetectAuto(wxWindow* parent, CParamsDetection* params, std::function<void()> apply,
                                 const tDetectionHost& host)
    : CViewDetectPage(parent, IDD, params, std::move(apply)), m_host(host)
{
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, " Reference image "), wxVERTICAL);
    // The controls are children of the static box, not of the page, so that they are drawn inside
    // it and are enabled or disabled with it.
    wxWindow* box = group->GetStaticBox();
    m_pCombo = new CReadOnlyCB(box, IDC_REFERENCE, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pWizard = new wxButton(box, IDC_WIZARD, "Wizard");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_pCombo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    row->Add(m_pWizard, 0, wxALIGN_CENTER_VERTICAL);
    group->Add(row, 0, wxEXPAND | wxALL, FromDIP(6));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(top);
    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeReference(); });
    m_pWizard->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RunImgRefWizard(); });
    // Last, because ApplyLanguage goes on to UpdateControls, which fills the combo box and shows
    // or hides the wizard button; both must exist by then.
    ApplyLanguage();
}

void CViewDetectAuto::ApplyLanguage()
{
    CViewDetectPage::ApplyLanguage();
    m_pWizard->SetToolTip(LangString(IDS_TIP_WIZARD_REF_IMAGE));
    // The entries are language strings too, so the list is built anew and the selection worked out
    // again from the parameters.
    UpdateControls();
}

// Rebuilds the list from the parameters. m_items runs parallel to the combo box: position 0 is the
// automatic reference, position 1 the recipe. Without parameters only the first entry is made.
void CViewDetectAuto::UpdateControls()
{
    m_pCombo->Clear();
    m_items.clear();
    m_pCombo->Append(LangString(IDS_AUTOMATIC));
    m_items.push_back(kItemAutomatic);
    if (m_pParams == nullptr)
        return;
    // Decides the caption of the second entry: a recipe that exists is offered as the new image,
    // while a blank one, spaces included, becomes an invitation to make one with the wizard.
    const bool haveRecipe = !m_pParams->m_strRefFrames.Strip(wxString::both).empty();
    m_pCombo->Append(LangString(haveRecipe ? IDS_NEW_IMAGE : IDS_WIZ_MAKE_WITH_WIZARD));
    m_items.push_back(kItemRecipe);
    // The recipe entry is selected only when the automatic reference is off and there is a recipe.
    // The wizard button appears with it; otherwise the wizard is reached through the second entry.
    const bool recipe = !m_pParams->m_bAutoReference && haveRecipe;
    m_pCombo->SetSelection(recipe ? 1 : 0);
    m_pWizard->Show(recipe);
    Layout();
    m_pCombo->Refresh();
}

// Turns the chosen entry into the automatic flag and has the reference built. Choosing the second
// entry without a recipe opens the wizard, and the flag changes only if that ends with OK.
void CViewDetectAuto::OnSelChangeReference()
{
    const int selection = m_pCombo->GetSelection();
    if (selection == wxNOT_FOUND || m_pParams == nullptr || selection >= static_cast<int>(m_items.size()))
        return;
    if (m_items[static_cast<size_t>(selection)] == kItemAutomatic)
    {
        m_pParams->m_bAutoReference = true;
        Apply();
    }
    else if (!m_pParams->m_strRefFrames.empty())
    {
        m_pParams->m_bAutoReference = false;
        Apply();
    }
    else
        RunImgRefWizard();
    // Brings the list back to what the parameters say. After a cancelled wizard the combo box
    // would otherwise stay on an entry that is not in force.
    UpdateControls();
}

// Cancel leaves the parameters as they were. On OK the stored image's id and the raw picture are
// dropped, so that nothing of the former reference stands beside the new recipe.
void CViewDetectAuto::RunImgRefWizard()
{
    if (m_pParams == nullptr)
        return;
    CDlgWizardImgRef wizard(m_host.m_mainWindow ? m_host.m_mainWindow() : this, m_host.m_pExperiment,
                            m_pParams->m_strRefFrames);
    wizard.m_help = m_host.m_help;
    if (wizard.ShowModal() != IDOK)
        return;
    m_pParams->m_nIdImgRef = 0;
    m_pParams->m_imgRefRaw.release();
    m_pParams->m_strRefFrames = wizard.m_strRefFrames;
    m_pParams->m_bAutoReference = false;
    UpdateControls();
    Apply();
    // Apply may only have marked the build as pending if the page is hidden, so the callback is
    // told of the new recipe here in any case.
    m_apply();
}

// Does nothing in a mode that uses no reference image, which spares the user the questions
// BuildReference may ask.
void CViewDetectAuto::Apply()
{
    if (m_pParams == nullptr || !ModeTraits(m_pParams->m_nMode).m_bReference)
        return;
    BuildWhenShown();
}

// Makes the reference for the current test and, if the automatic way fails, asks the user how to
// go on. A missing or unacquired test counts as not made. The mode is checked again because a
// pending build may run after the mode has changed.
void CViewDetectAuto::BuildReference()
{
    if (m_pParams == nullptr || !ModeTraits(m_pParams->m_nMode).m_bReference)
        return;
    CTestViewContext* experiment = m_host.m_pExperiment;
    const CTestRecord* test = experiment != nullptr ? &experiment->CurrentTestRecord() : nullptr;
    bool made = false;
    if (test != nullptr && test->m_Id >= 0 && test->IsAcquired(*experiment))
    {
        wxBusyCursor wait;
        made = PrepareReferenceImage(*m_pParams, test, *experiment);
    }
    // With a recipe in force the result is applied even if it could not be made, and no question
    // follows. This also ends the recursion: the wizard and the Yes answer below both switch the
    // automatic reference off and come back here through Apply.
    if (made || !m_pParams->m_bAutoReference)
    {
        m_apply();
        return;
    }
    // With no recipe to fall back on, the one choice to offer is the wizard. Declining leaves the
    // parameters unchanged and m_apply uncalled.
    if (m_pParams->m_strRefFrames.empty())
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_NO_REFERENCE_RUN_WIZARD), LangString(IDS_ERROR),
                                      MB_YESNO | MB_ICONQUESTION) == IDYES)
            RunImgRefWizard();
        return;
    }
    // Yes uses the recipe, No makes a new one with the wizard.
    const int answer =
        platform::Ui().MessageBox(LangString(IDS_MSG_AUTO_REFERENCE_FAILED_USE_RECIPE),
                                  LangString(IDS_CONFIRMATION), MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES)
    {
        // Position 1 is the recipe entry made by UpdateControls. The handler is called directly,
        // as if the user had chosen it; it turns the automatic reference off and builds again.
        m_pCombo->SetSelection(1);
        OnSelChangeReference();
    }
    else if (answer == IDNO)
        RunImgRefWizard();
}

// ---------------------------------------------------------------------------------------------
// CViewDetectImgDiff

CViewDetectImgDiff::CViewDetectImgDiff(wxWindow* parent, CParamsDetection* params,
                                       std::function<void()> apply, const tDetectionHost& host)
    : CViewDetectPage(parent, IDD, params, std::move(apply)), m_host(host)
{
    const int gap = FromDIP(4);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, " Reference image "), wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    m_pCombo = new CReadOnlyCB(box, IDC_REFERENCE, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    m_pSelect = new wxBitmapButton(box, IDC_SELECT, wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_BUTTON));
    m_pNew = new wxBitmapButton(box, IDC_NEW, DetectionBitmap(328));
    m_pGrabAll = new wxButton(box, IDC_GRAB_ALL, "Grab all");
    m_pGrabSelection = new wxButton(box, IDC_GRAB_SELECTION, "Grab selection");
    m_pSave = new wxBitmapButton(box, IDC_SAVE, DetectionBitmap(428));
    m_pWizard = new wxButton(box, IDC_WIZARD, "Wizard");
    m_pView = new wxCheckBox(box, IDC_VIEW, "View");
    auto* comboRow = new wxBoxSizer(wxHORIZONTAL);
    comboRow->Add(m_pCombo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    comboRow->Add(m_pSelect, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    comboRow->Add(m_pNew, 0, wxALIGN_CENTER_VERTICAL);
    // The row goes on below when the pane is too narrow for its labels (the French ones are longer).
    auto* grabRow = new wxWrapSizer(wxHORIZONTAL);
    grabRow->Add(m_pGrabAll, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, gap);
    grabRow->Add(m_pGrabSelection, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, gap);
    grabRow->Add(m_pSave, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, gap);
    grabRow->Add(m_pWizard, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, gap);
    grabRow->Add(m_pView, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM, gap);
    group->Add(comboRow, 0, wxEXPAND | wxALL, gap);
    group->Add(grabRow, 0, wxEXPAND | wxALL, gap);

    // The slider, number and spin show the same threshold; OnThreshold keeps them together, and
    // all three are hidden while Auto is ticked.
    auto* thresholdGroup =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_THRESHOLD_GROUP, " Threshold "), wxHORIZONTAL);
    wxWindow* tbox = thresholdGroup->GetStaticBox();
    m_pSlider = new wxSlider(tbox, IDC_THRESHOLD, 10, 0, 255, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    m_pValue = NumberBox(tbox, IDC_THRESHOLD_VALUE);
    m_pSpin = new wxSpinButton(tbox, IDC_THRESHOLD_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_pSpin->SetRange(0, 255);
    m_pSpin->SetValue(10);
    m_pAuto = new wxCheckBox(tbox, IDC_AUTO, "Auto");
    thresholdGroup->Add(m_pSlider, 1, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    thresholdGroup->Add(m_pValue, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, gap);
    thresholdGroup->Add(m_pSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2 * gap);
    thresholdGroup->Add(m_pAuto, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);

    m_pChannelLabel = new wxStaticText(this, IDC_CHANNEL_LABEL, "Channel :");
    m_pChannel = new CReadOnlyCB(this, IDC_CHANNEL, wxDefaultPosition, FromDIP(wxSize(120, -1)));
    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    channelRow->Add(m_pChannelLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    channelRow->Add(m_pChannel, 0, wxALIGN_CENTER_VERTICAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(group, 0, wxEXPAND | wxALL, gap);
    top->Add(thresholdGroup, 0, wxEXPAND | wxALL, gap);
    top->Add(channelRow, 0, wxALL, gap);
    SetSizer(top);

    // Channels count from 1 and list positions from 0, so channel 3 is at position 2. The entries
    // must exist before ApplyLanguage below, which replaces their texts in place.
    for (int channel = 1; channel <= 4; ++channel)
        m_pChannel->Append(GetChannelName(channel));
    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnReferenceChanged(); });
    m_pChannel->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnChannelChanged(); });
    m_pSelect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectImage(); });
    m_pNew->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewImage(); });
    m_pGrabAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGrabAll(); });
    m_pGrabSelection->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnGrabSelection(); });
    m_pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveImage(); });
    m_pWizard->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnWizard(); });
    m_pView->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateViewWindow(); });
    m_pAuto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoThreshold(); });
    m_pSlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnThreshold(m_pSlider->GetValue()); });
    // A step starts from the stored threshold, not from the spin's own position, so the parameter
    // remains the reference for the arrows. OnThreshold does the clamping.
    m_pSpin->Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { OnThreshold(m_pParams->m_nThreshold + 1); });
    m_pSpin->Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { OnThreshold(m_pParams->m_nThreshold - 1); });
    ApplyLanguage();
}

// The floating window was opened with this page's View box, so it is closed here, while the page's
// child controls still exist.
CViewDetectImgDiff::~CViewDetectImgDiff()
{
    CloseFloatingImageWindow();
}

void CViewDetectImgDiff::ApplyLanguage()
{
    CViewDetectPage::ApplyLanguage();
    m_pGrabAll->SetToolTip(LangString(IDS_SELECT_THE_ENTIRE_IMAGE));
    m_pGrabSelection->SetToolTip(LangString(IDS_SELECT_PART_OF_THE_IMAGE));
    m_pSave->SetToolTip(LangString(IDS_TIP_SAVE_REF_IMAGE));
    m_pNew->SetToolTip(LangString(IDS_TIP_NEW_REF_IMAGE));
    m_pWizard->SetToolTip(LangString(IDS_TIP_WIZARD_REF_IMAGE));
    m_pSelect->SetToolTip(LangString(IDS_TIP_SELECT_REF_IMAGE));
    // The selection is kept over the change of the texts and put back after it. On the first call,
    // from the constructor, nothing is selected yet and that is restored as well.
    const int selection = m_pChannel->GetSelection();
    for (int channel = 1; channel <= 4; ++channel)
        m_pChannel->SetString(static_cast<unsigned>(channel - 1), GetChannelName(channel));
    m_pChannel->SetSelection(selection);
    Layout();
}

// Modes with a colour reference offer the channel and not the wizard; the other modes the reverse.
// Layout closes the gap the hidden controls leave.
void CViewDetectImgDiff::ShowModeControls()
{
    const bool advanced = ModeTraits(m_pParams->m_nMode).m_bColourReference;
    m_pChannelLabel->Show(advanced);
    m_pChannel->Show(advanced);
    m_pWizard->Show(!advanced);
    Layout();
}

// Gives the meaning of a list position: an image id of 1 or more, or one of the kEntry values. A
// position outside the list, wxNOT_FOUND included, gives kEntryNone - 10 instead of reading past
// the vector.
int CViewDetectImgDiff::GetEntryData(int index) const
{
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? m_entries[static_cast<size_t>(index)]
                                                                    : kEntryNone - 10;
}

int CViewDetectImgDiff::GetSelectedData() const
{
    return GetEntryData(m_pCombo->GetSelection());
}

// The way entries are added, so that the combo box and m_entries stay the same length and in the
// same order. GetEntryData depends on that.
void CViewDetectImgDiff::AddEntry(const wxString& text, int data)
{
    m_pCombo->Append(text);
    m_entries.push_back(data);
}

// Removes the entry from both lists. It does not choose a new selection; callers remove entries
// other than the selected one.
void CViewDetectImgDiff::RemoveEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_pCombo->Delete(static_cast<unsigned>(index));
    m_entries.erase(m_entries.begin() + index);
}

// Unlike on the simpler pages, this is more than a display: FillReferenceCombo ends in
// ApplyReferenceSelection, which loads the selected image and calls m_apply.
void CViewDetectImgDiff::UpdateControls()
{
    m_pSlider->SetValue(std::clamp(m_pParams->m_nThreshold, 0, 255));
    SetInt(m_pValue, m_pParams->m_nThreshold);
    m_pSpin->SetValue(std::clamp(m_pParams->m_nThreshold, 0, 255));
    m_bNewImage = false;
    // A stored image goes first, then a picture grabbed but not saved, then the unsaved entry.
    const int select = m_pParams->m_nIdImgRef >= 1       ? m_pParams->m_nIdImgRef
                       : !m_pParams->m_imgRefRaw.empty() ? kEntryNew
                                                         : kEntryUnsaved;
    FillReferenceCombo(select);
    const int channel = m_pParams->m_nChannel;
    // A channel outside 1 to 4 is shown as the first entry, while m_nChannel keeps its value until
    // the user picks another.
    m_pChannel->SetSelection(channel >= 1 && channel <= 4 ? channel - 1 : 0);
    m_pAuto->SetValue(m_pParams->m_bAutoThreshold);
    m_pSlider->Show(!m_pParams->m_bAutoThreshold);
    m_pValue->Show(!m_pParams->m_bAutoThreshold);
    m_pSpin->Show(!m_pParams->m_bAutoThreshold);
    ShowModeControls();
}

// Rebuilds the list: an entry for a new image if the current test is acquired, then the images
// stored in the experiment. It selects selectId, or the first entry if selectId is below 1, and
// then puts the selection into force. The box is frozen meanwhile so that the rebuilding does not
// flicker.
void CViewDetectImgDiff::FillReferenceCombo(int selectId)
{
    m_pCombo->Freeze();
    m_pCombo->Clear();
    m_entries.clear();
    int selection = wxNOT_FOUND;
    CTestViewContext* experiment = m_host.m_pExperiment;
    const CTestRecord* test = experiment != nullptr ? &experiment->CurrentTestRecord() : nullptr;
    if (test != nullptr && test->m_Id >= 0 && test->IsAcquired(*experiment))
    {
        // The recipe decides the first entry, so callers must set m_strRefFrames before they fill
        // the list.
        const bool haveRecipe = !m_pParams->m_strRefFrames.empty();
        AddEntry(LangString(haveRecipe ? IDS_NEW_IMAGE : IDS_UNSAVED_IMAGE),
                 haveRecipe ? kEntryNew : kEntryUnsaved);
        if (selectId < 1)
            selection = 0;
    }
    std::vector<tTypeImgRef> images;
    // Without a working path there is no database to open. If opening fails, the list of images
    // stays empty and the code goes on with what it has.
    if (experiment != nullptr && !experiment->Document().GetWorkingPath().empty())
    {
        SQLite::Database db;
        if (OpenDb(db, true))
            LoadImgRefList(db, images, ModeTraits(m_pParams->m_nMode).m_bColourReference);
    }
    for (const tTypeImgRef& image : images)
    {
        // Taken before the entry is added, so the size is the position it will get. With a
        // new-image entry and stored ids 4 and 9, looking for 9 finds two entries already there
        // and selects position 2.
        if (image.m_Id == selectId)
            selection = static_cast<int>(m_entries.size());
        AddEntry(image.m_Name, image.m_Id);
    }
    if (m_entries.empty())
    {
        AddEntry(LangString(IDS_NO_IMAGE_AVAILABLE), kEntryNone);
        selection = 0;
    }
    else if (selection == wxNOT_FOUND)
    {
        // Reached with a selectId below 1 when no test is acquired: the list then holds stored
        // images alone and the first of them is selected, and so loaded below. An id of 1 or more
        // that is not in the list gets a placeholder at the end instead, and m_nIdImgRef is kept.
        if (selectId < 1)
            selection = 0;
        else
        {
            AddEntry(LangString(IDS_IMAGE_NOT_FOUND), kEntryNotFound);
            selection = static_cast<int>(m_entries.size()) - 1;
        }
    }
    m_pCombo->SetSelection(selection);
    m_pCombo->Thaw();
    m_pCombo->Refresh();
    ApplyReferenceSelection();
}

// Makes m_imgRef from m_imgRefRaw by encoding it as JPEG and decoding it again, so it carries the
// losses of that format; the raw picture is untouched and is what gets saved. Three channels come
// back as colour, others as grey. An empty raw picture or a failed encoding leaves m_imgRef empty.
void CViewDetectImgDiff::ThroughJpeg()
{
    m_pParams->m_imgRef.release();
    if (m_pParams->m_imgRefRaw.empty())
        return;
    std::vector<std::uint8_t> jpeg;
    if (!cv::imencode(".jpg", m_pParams->m_imgRefRaw, jpeg))
        return;
    const bool colour = m_pParams->m_imgRefRaw.channels() == 3;
    m_pParams->m_imgRef = cv::imdecode(jpeg, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
}

// Puts the selected entry into force: which buttons are offered, what m_imgRef holds and whether a
// rectangle can be drawn on the video. Both the user's choice and the rebuilt list end up here.
void CViewDetectImgDiff::ApplyReferenceSelection()
{
    const int selection = m_pCombo->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const int data = GetSelectedData();
    if (data == kEntryNew || data == kEntryUnsaved)
    {
        m_pSave->Show();
        m_pGrabAll->Show();
        m_pGrabSelection->Show();
        m_pNew->Hide();
        const bool have = !m_pParams->m_imgRefRaw.empty();
        if (have)
            ThroughJpeg();
        else
            m_pParams->m_imgRef.release();
        // A selection is a patch laid into an existing picture, so a whole frame must be grabbed
        // first. Saving needs a picture too.
        m_pGrabSelection->Enable(have);
        m_pSave->Enable(have);
    }
    else if (data >= 1)
    {
        m_pSave->Hide();
        m_pGrabAll->Hide();
        m_pGrabSelection->Hide();
        m_pNew->Show();
        bool read = false;
        {
            // The inner block ends the busy cursor and closes the database before any message box
            // opens. The raw picture is dropped because a stored image takes its place.
            wxBusyCursor wait;
            m_pParams->m_imgRefRaw.release();
            SQLite::Database db;
            read = OpenDb(db, true) && LoadImgRef(db, m_pParams->m_imgRef, data, true);
        }
        if (!read)
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_IMAGE_READ_ERROR), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            m_pCombo->SetSelection(0);
            m_pParams->m_imgRef.release();
            m_pParams->m_nIdImgRef = -1;
        }
        else
            m_pParams->m_nIdImgRef = data;
    }
    if (data == kEntryNew || data == kEntryUnsaved || data >= 1)
    {
        // Once a real entry is chosen, the placeholder at the end is of no more use. With entries
        // new, 4, 9 and not found, choosing 4 removes position 3. A placeholder that is the only
        // entry has position 0 and stays, so the box is never emptied.
        const int last = static_cast<int>(m_entries.size()) - 1;
        if (last > 0 && last != m_pCombo->GetSelection() &&
            (m_entries.back() == kEntryNone || m_entries.back() == kEntryNotFound))
            RemoveEntry(last);
    }
    else
    {
        // A placeholder is selected: there is no image to use, and the New button is the way on.
        m_pParams->m_imgRef.release();
        m_pSave->Hide();
        m_pGrabAll->Hide();
        m_pGrabSelection->Hide();
        m_pNew->Show();
    }
    Layout();
    // The image is final by now, so the callback, the picture's mode and the floating window all
    // go by the same state.
    m_apply();
    UpdatePictureMode();
    UpdateViewWindow();
}

// Handles a choice made by the user. An entry that is not a stored image means a fresh start: id,
// both pictures and the recipe are cleared before the entry is put into force. A stored image is
// left to ApplyReferenceSelection to load.
void CViewDetectImgDiff::OnReferenceChanged()
{
    const int data = GetSelectedData();
    if (data < 1)
    {
        // Must be read before the raw picture is released two lines on, or it would be false every
        // time.
        m_bNewImage = !m_pParams->m_imgRefRaw.empty();
        m_pParams->m_nIdImgRef = 0;
        m_pParams->m_imgRefRaw.release();
        m_pParams->m_imgRef.release();
        m_pParams->m_strRefFrames.clear();
        if (m_entries.size() >= 2 && m_entries[1] == kEntryNew)
            RemoveEntry(1);
        m_pNew->Hide();
    }
    else
        m_pNew->Show();
    ApplyReferenceSelection();
}

// Same as choosing the first entry by hand, with the clearing that OnReferenceChanged does.
void CViewDetectImgDiff::OnNewImage()
{
    m_pCombo->SetSelection(0);
    OnReferenceChanged();
}

// True means that the caller must stop, and the user has already been told why. Without an
// experiment nothing is refused.
bool CViewDetectImgDiff::RefusedReadOnly() const
{
    if (m_host.m_pExperiment == nullptr || !m_host.m_pExperiment->IsReadOnly(false))
        return false;
    platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    return true;
}

// Starts a new reference from the whole frame shown. The recipe is replaced, not extended, since
// the full frame covers whatever patches came before.
void CViewDetectImgDiff::OnGrabAll()
{
    if (RefusedReadOnly())
        return;
    CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr;
    CVideoEngine* engine = m_host.m_engine ? m_host.m_engine() : nullptr;
    if (picture == nullptr || engine == nullptr)
        return;
    wxBusyCursor wait;
    m_pCombo->SetSelection(0);
    m_pParams->m_nIdImgRef = 0;
    // The first entry changes from unsaved to new once there is a picture; caption and meaning
    // change together.
    if (!m_entries.empty() && m_entries[0] == kEntryUnsaved)
    {
        m_pCombo->SetString(0, LangString(IDS_NEW_IMAGE));
        m_entries[0] = kEntryNew;
        m_pCombo->SetSelection(0);
    }
    picture->SetReferenceImage(m_pParams->m_imgRefRaw, !ModeTraits(m_pParams->m_nMode).m_bColourReference, 0);
    m_bNewImage = true;
    ThroughJpeg();
    // A whole frame is written as its number alone: frame 120 gives "120;".
    m_pParams->m_strRefFrames = wxString::Format("%d;", engine->Source().GetCurrentFrame());
    // Shows the new state, and enables saving and grabbing a selection now that a raw picture
    // exists.
    ApplyReferenceSelection();
}

// Lays the drawn rectangle of the current frame into the reference and adds the step to the
// recipe. All checks come before the picture is touched, so a refusal leaves both unchanged.
void CViewDetectImgDiff::OnGrabSelection()
{
    if (RefusedReadOnly())
        return;
    CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr;
    CVideoEngine* engine = m_host.m_engine ? m_host.m_engine() : nullptr;
    CRect drawn;
    if (picture == nullptr || engine == nullptr || !picture->GetDrawnRect(&drawn) || drawn.IsRectEmpty())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_MUST_SELECT_ZONE_FIRST), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    // A rectangle dragged past the frame's edge is kept on the frame, so that its recipe replays.
    const CRect frame{0, 0, engine->Source().Frame().cols, engine->Source().Frame().rows};
    // Normalized first, since a drag may run right to left or upwards. On a 640 by 480 frame, a
    // drag from 700,300 to 500,100 becomes 500,100 to 700,300 and is then cut to 500,100 to
    // 640,300.
    const CRect rect = CRect::Intersection(drawn.Normalized(), frame);
    // A rectangle lying wholly outside the frame has nothing left after the cut and is refused
    // like a missing one.
    if (rect.IsRectEmpty())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_MUST_SELECT_ZONE_FIRST), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    wxBusyCursor wait;
    picture->SetReferenceImage(m_pParams->m_imgRefRaw, !ModeTraits(m_pParams->m_nMode).m_bColourReference, 5);
    m_bNewImage = true;
    ThroughJpeg();
    m_apply();
    // Added at the end, because the recipe is replayed in order and later patches lie over earlier
    // ones. The fields are frame, left, top, right and bottom: the cut rectangle above on frame
    // 120 gives "120,500,100,640,300;".
    m_pParams->m_strRefFrames += wxString::Format("%d,%d,%d,%d,%d;", engine->Source().GetCurrentFrame(),
                                                  rect.left, rect.top, rect.right, rect.bottom);
    UpdateViewWindow();
    // Cleared last, when the patch is made and written down, so the next patch needs a new
    // rectangle.
    picture->ClearDrawnRect();
}

void CViewDetectImgDiff::OnSelectImage()
{
    CDlgImgRef dialog(m_host.m_mainWindow ? m_host.m_mainWindow() : this, m_host.m_pExperiment, true,
                      ModeTraits(m_pParams->m_nMode).m_bColourReference, m_pParams->m_nIdImgRef);
    // Choosing the image already in use changes nothing, so the raw picture is dropped and the
    // callback run only for a different id.
    if (dialog.ShowModal() == IDOK && dialog.m_nSelectedId != m_pParams->m_nIdImgRef)
    {
        m_pParams->m_imgRefRaw.release();
        m_pParams->m_nIdImgRef = dialog.m_nSelectedId;
        m_apply();
    }
    // Also done after Cancel: the list is read from the database again, and a current id no longer
    // found there shows as such.
    FillReferenceCombo(m_pParams->m_nIdImgRef);
}

void CViewDetectImgDiff::OnSaveImage()
{
    if (RefusedReadOnly())
        return;
    const CParamsDetection& p = *m_pParams;
    // Saving is for a picture not yet stored: one just grabbed, one in use with no id, or one made
    // by a recipe in the automatic mode. An empty raw picture ends the call without a message.
    const bool storable = (m_bNewImage && p.m_nIdImgRef <= 0) ||
                          (p.m_nIdImgRef == 0 && p.UsesImageReference()) ||
                          (p.m_nMode == DetectionMode::Automatic && !p.m_bAutoReference);
    if (!storable || p.m_imgRefRaw.empty())
        return;
    CDlgSaveImg dialog(m_host.m_mainWindow ? m_host.m_mainWindow() : this,
                       IDS_MSG_ENTER_NAME_REFERENCE_IMAGE);
    if (dialog.Ask() != IDYES)
        return;
    SQLite::Database db;
    int id = -1;
    // The raw picture is stored, not the one that went through JPEG in ThroughJpeg. If the
    // database cannot be opened or the save fails, the parameters stay as they are.
    if (!OpenDb(db, false) || !SaveImgRef(db, id, m_pParams->m_imgRefRaw, dialog.m_strName, true))
        return;
    m_pParams->m_nIdImgRef = id;
    m_bNewImage = false;
    // Selects the image just stored. That loads it from the database and releases the raw picture,
    // so from here on the page works with the stored copy.
    FillReferenceCombo(id);
}

void CViewDetectImgDiff::OnWizard()
{
    // The floating window is closed while the wizard is open and brought back afterwards, whether
    // it ended with OK or Cancel. SetValue sends no event, so UpdateViewWindow is called by hand
    // both times.
    const bool viewed = m_pView->GetValue();
    if (viewed)
    {
        m_pView->SetValue(false);
        UpdateViewWindow();
    }
    CDlgWizardImgRef wizard(m_host.m_mainWindow ? m_host.m_mainWindow() : this, m_host.m_pExperiment,
                            m_pParams->m_strRefFrames);
    wizard.m_help = m_host.m_help;
    if (wizard.ShowModal() == IDOK)
    {
        m_pParams->m_nIdImgRef = 0;
        m_pParams->m_imgRefRaw.release();
        // Set before the list is filled, which goes by the recipe, and before the build, which
        // makes the image from it.
        m_pParams->m_strRefFrames = wizard.m_strRefFrames;
        FillReferenceCombo(kEntryNew);
        // Filling the list left m_imgRef empty, as the raw picture was released. The image is made
        // here, or when the page next appears; until then the View box is disabled.
        PrepareReferenceWhenShown();
        m_apply();
        m_pView->Enable(!m_pParams->m_imgRef.empty());
    }
    if (viewed)
    {
        m_pView->SetValue(true);
        UpdateViewWindow();
    }
}

// The one path for the slider and the arrows. The clamped value is compared with the stored one,
// so a step up from 255 gives 256, then 255 again, and ends without a new detection.
void CViewDetectImgDiff::OnThreshold(int value)
{
    value = std::clamp(value, 0, 255);
    if (value == m_pParams->m_nThreshold)
        return;
    m_pParams->m_nThreshold = value;
    m_pSlider->SetValue(value);
    m_pSpin->SetValue(value);
    SetInt(m_pValue, value);
    m_apply();
}

// Ticking Auto hides the manual controls but keeps m_nThreshold, so the former value is back when
// the box is cleared.
void CViewDetectImgDiff::OnAutoThreshold()
{
    m_pParams->m_bAutoThreshold = m_pAuto->GetValue();
    m_pSlider->Show(!m_pParams->m_bAutoThreshold);
    m_pValue->Show(!m_pParams->m_bAutoThreshold);
    m_pSpin->Show(!m_pParams->m_bAutoThreshold);
    Layout();
    m_apply();
}

void CViewDetectImgDiff::OnChannelChanged()
{
    // Position plus one is the channel. Choosing the channel already in use does not start the
    // detection again.
    const int selection = m_pChannel->GetSelection();
    if (selection == wxNOT_FOUND || selection + 1 == m_pParams->m_nChannel)
        return;
    m_pParams->m_nChannel = selection + 1;
    m_apply();
}

// Modes without a reference image have nothing to build; for the others BuildWhenShown decides
// between now and later.
void CViewDetectImgDiff::PrepareReferenceWhenShown()
{
    if (!ModeTraits(m_pParams->m_nMode).m_bReference)
        return;
    BuildWhenShown();
}

// Asks nothing if the image cannot be made, unlike the automatic page: m_apply is simply not
// called. The View box is set in either case, as the outcome decides whether there is anything to
// view.
void CViewDetectImgDiff::BuildReference()
{
    CTestViewContext* experiment = m_host.m_pExperiment;
    const CTestRecord* test = experiment != nullptr ? &experiment->CurrentTestRecord() : nullptr;
    if (test != nullptr && test->m_Id >= 0 && test->IsAcquired(*experiment))
    {
        wxBusyCursor wait;
        if (PrepareReferenceImage(*m_pParams, test, *experiment))
            m_apply();
    }
    m_pView->Enable(!m_pParams->m_imgRef.empty());
}

// Brings the floating window in line with the View box and the image, so it is called after each
// change of either. With no image the box is disabled and the window closed, but the tick stays
// and counts again once an image exists.
void CViewDetectImgDiff::UpdateViewWindow()
{
    const bool have = !m_pParams->m_imgRef.empty();
    m_pView->Enable(have);
    if (m_pView->GetValue() && have)
        ShowFloatingImage(m_host.m_mainWindow ? m_host.m_mainWindow() : this, m_pParams->m_imgRef, m_pView);
    else
        CloseFloatingImageWindow();
}

// Drawing a rectangle is possible only while the new or unsaved entry is selected, as Grab
// selection is offered there alone. For other entries the picture just displays the video.
void CViewDetectImgDiff::UpdatePictureMode()
{
    CMyPict* picture = m_host.m_picture ? m_host.m_picture() : nullptr;
    if (picture == nullptr)
        return;
    const int data = GetSelectedData();
    if (data == kEntryNew || data == kEntryUnsaved)
        picture->SetMode(kPictDrawRect, nullptr, true);
    else
        picture->SetMode(kPictDisplay, nullptr, true);
    picture->Refresh(false);
}
