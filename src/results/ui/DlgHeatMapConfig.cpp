/*
 * Edits the colour scheme and stamp size of the heat map and redraws the picture as they change.
 * Working values sit in m_nScheme, m_nStamp, m_nBlur and the Auto box: LoadSettings takes them
 * from the display options, the handlers change them and call Preview, and only
 * TransferDataFromWindow writes them back. Cancelling or closing therefore just reloads the
 * options and draws once more.
 */
#include "results/ui/DlgHeatMapConfig.h"

#include "results/TestHeatmap.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "experiment/DisplayOptions.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "results/ResultImage.h"
#include "video/ui/MyPict.h"
#include "zones/LstZones.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace
{
// Valid schemes are 0 to 4, shown to the user as 1 to 5.
constexpr int kSchemes = 5;
// Stamp size held while Auto is on. The box is hidden then, so this is the size the user starts
// from after clearing Auto.
constexpr int kAutoShownStamp = 20;
} // namespace

CDlgHeatMapConfig::CDlgHeatMapConfig(wxWindow* parent, CTestViewContext& experiment, CMyPict* preview)
    : CPositionDialog(parent, IDD, "HeatMap configuration", wxString(), wxDEFAULT_DIALOG_STYLE),
      m_Experiment(experiment), m_pPreview(preview)
{
    m_Scheme.m_pChoice = new wxChoice(this, IDC_SCHEME);
    m_pStamp = new CMyEdit(this, IDC_STAMP, wxString(), wxDefaultPosition, FromDIP(wxSize(50, -1)));
    m_pStamp->m_bIntegersOnly = true;
    // The size changes only through the spin button, which keeps it between kStampMin and
    // kStampMax.
    m_pStamp->SetEditable(false);
    m_pStampSpin = new wxSpinButton(this, IDC_STAMP_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    m_pAuto = new wxCheckBox(this, IDC_AUTO, "Auto");
    m_pBlurCheck = new wxCheckBox(this, IDC_BLUR_CHECK, "Blur : ");
    m_pBlur = new CMyEdit(this, IDC_BLUR, wxString(), wxDefaultPosition, FromDIP(wxSize(50, -1)));
    m_pBlur->m_bIntegersOnly = true;
    m_pBlurSpin = new wxSpinButton(this, IDC_BLUR_SPIN, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);

    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(10, 8)));
    grid->Add(new wxStaticText(this, IDC_SCHEME_LABEL, "Color scheme : "), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Scheme.m_pChoice, 0, wxEXPAND);
    grid->Add(new wxStaticText(this, IDC_STAMP_LABEL, "Stamp : "), 0, wxALIGN_CENTER_VERTICAL);
    auto* stamp = new wxBoxSizer(wxHORIZONTAL);
    stamp->Add(m_pStamp, 0, wxALIGN_CENTER_VERTICAL);
    stamp->Add(m_pStampSpin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    stamp->Add(m_pAuto, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(stamp);
    grid->Add(m_pBlurCheck, 0, wxALIGN_CENTER_VERTICAL);
    auto* blur = new wxBoxSizer(wxHORIZONTAL);
    blur->Add(m_pBlur, 0, wxALIGN_CENTER_VERTICAL);
    blur->Add(m_pBlurSpin, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(blur);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, FromDIP(12));
    column->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, FromDIP(8));

    for (int i = 0; i < kSchemes; ++i)
        m_Scheme.Add(FormatLang(IDS_HEATMAP_SCHEME_N, i + 1), i);
    m_pStampSpin->SetRange(kStampMin, kStampMax);
    m_pBlurSpin->SetRange(kStampMin, kStampMax);
    // The scheme rows and the spin ranges must be in place first, because loading selects a row
    // and sets the spin value.
    LoadSettings();
    // No blur is offered: it is always off.
    m_nBlur = 0;
    m_pBlurCheck->SetValue(false);
    m_pBlurCheck->Hide();
    m_pBlur->Hide();
    m_pBlurSpin->Hide();

    m_Scheme.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSchemeChanged(); });
    m_pStampSpin->Bind(wxEVT_SPIN_UP,
                       [this](wxSpinEvent& event)
                       {
                           // The veto stops the button from changing its own value. OnStampSpin
                           // steps m_nStamp instead and ShowStamp copies the result to the button,
                           // so there is one source for the number.
                           event.Veto();
                           OnStampSpin(1);
                       });
    m_pStampSpin->Bind(wxEVT_SPIN_DOWN,
                       [this](wxSpinEvent& event)
                       {
                           event.Veto();
                           OnStampSpin(-1);
                       });
    m_pAuto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoStamp(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            // The picture is put back before the dialog ends; the close handler below does the
            // same.
            RestorePicture();
            EndModal(wxID_CANCEL);
        },
        wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent&)
         {
             RestorePicture();
             EndModal(wxID_CANCEL);
         });
    FinishLayout(column);
}

// A scheme outside 0 to 4 becomes 2. A stored spot below 1 means automatic, so -1 ticks Auto and
// holds 20 as the size, while a larger spot is clamped into the allowed range.
void CDlgHeatMapConfig::LoadSettings()
{
    const tDisplayOptions& options = m_Experiment.DisplayOptions();
    m_nScheme =
        options.m_nHeatmapScheme >= 0 && options.m_nHeatmapScheme < kSchemes ? options.m_nHeatmapScheme : 2;
    m_nBlur = options.m_nHeatmapBlur;
    const bool automatic = options.m_nHeatmapSpot < 1;
    m_nStamp = automatic ? kAutoShownStamp : std::clamp(options.m_nHeatmapSpot, kStampMin, kStampMax);
    m_Scheme.Select(m_nScheme);
    m_pAuto->SetValue(automatic);
    ShowStamp();
}

// Reads the Auto box, so that must be set before the call. The values are refreshed even while the
// controls are hidden.
void CDlgHeatMapConfig::ShowStamp()
{
    m_pStamp->SetIntValue(m_nStamp);
    m_pStampSpin->SetValue(m_nStamp);
    const bool automatic = m_pAuto->GetValue();
    m_pStamp->Show(!automatic);
    m_pStampSpin->Show(!automatic);
    Layout();
}

void CDlgHeatMapConfig::OnSchemeChanged()
{
    const int scheme = m_Scheme.GetData();
    // A negative value keeps the former scheme.
    if (scheme >= 0)
        m_nScheme = scheme;
    Preview();
}

void CDlgHeatMapConfig::OnStampSpin(int step)
{
    const int stamp = std::clamp(m_nStamp + step, kStampMin, kStampMax);
    // At either end of the range the clamped value does not change, and the redraw is skipped.
    if (stamp == m_nStamp)
        return;
    m_nStamp = stamp;
    ShowStamp();
    Preview();
}

void CDlgHeatMapConfig::OnAutoStamp()
{
    ShowStamp();
    Preview();
}

// Draws the current test with the working values, without touching the stored options. A record id
// of -1 means there is no test to draw.
void CDlgHeatMapConfig::Preview()
{
    const CTestRecord& test = m_Experiment.CurrentTestRecord();
    if (test.m_Id == -1)
        return;
    wxBusyCursor wait;
    ++m_nPreviews;
    cv::Mat image;
    double maximum = 0;
    // Auto is passed on as -1, the same value that is saved in the options.
    const int stamp = m_pAuto->GetValue() ? -1 : m_nStamp;
    BuildTestPanelHeatmap(m_Experiment, test, m_nScheme, stamp, m_nBlur, image, maximum);
    // Assigning a cv::Mat shares the pixels instead of copying them.
    m_Preview = image;
    if (m_pPreview)
        m_pPreview->SetImage(image.empty() ? nullptr : &image, -1, true);
    if (m_previewShown)
        m_previewShown(m_nScheme, stamp, m_nBlur, image, maximum);
}

bool CDlgHeatMapConfig::TransferDataFromWindow()
{
    tDisplayOptions& options = m_Experiment.DisplayOptions();
    options.m_nHeatmapScheme = m_nScheme;
    options.m_nHeatmapSpot = m_pAuto->GetValue() ? -1 : m_nStamp;
    // The blur box is hidden and unticked, so 0 is stored.
    options.m_nHeatmapBlur = m_pBlurCheck->GetValue() ? 60 - m_pBlurSpin->GetValue() : 0;
    return true;
}

// Previews leave the options alone, so they still hold the state to return to. Loading must come
// before drawing, and it also brings back the stored blur that the constructor had replaced with
// 0.
void CDlgHeatMapConfig::RestorePicture()
{
    LoadSettings();
    Preview();
}
