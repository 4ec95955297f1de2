/*
 * Lets the user pick a number from 0 to 100 with a slider and shows it in a read-only field. The
 * constructor builds the controls and fills them from m_nQuality; each slider move then refreshes
 * the field through ShowPosition. m_nQuality itself changes only when TransferDataFromWindow
 * copies the slider back.
 */
#include "controls/DlgJpegOptions.h"

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

CDlgJpegOptions::CDlgJpegOptions(wxWindow* parent, int quality)
    : CPositionDialog(parent, IDD, "Quality", wxString(), wxDEFAULT_DIALOG_STYLE), m_nQuality(quality)
{
    const int gap = FromDIP(8);
    auto* label = new wxStaticText(this, IDC_QUALITY_LABEL, "Quality :");
    m_pValue = new wxTextCtrl(this, IDC_QUALITY_VALUE, wxString(), wxDefaultPosition, FromDIP(wxSize(48, -1)),
                              wxTE_READONLY | wxTE_RIGHT);
    m_pSlider = new wxSlider(this, IDC_QUALITY, 0, 0, 100, wxDefaultPosition, FromDIP(wxSize(280, -1)));
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    head->Add(m_pValue, 0, wxALIGN_CENTER_VERTICAL);

    // Under each end of the slider what it gives: the picture's quality and the file's size.
    auto ends = [this](int leftId, const char* left, int rightId, const char* right)
    {
        // The stretch spacer pushes the two texts to opposite ends, under the ends of the slider.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, leftId, left));
        row->AddStretchSpacer();
        row->Add(new wxStaticText(this, rightId, right));
        return row;
    };
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(head, 0, wxALL, FromDIP(12));
    top->Add(m_pSlider, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(12));
    top->Add(ends(IDC_POOR, "Poor quality", IDC_BEST, "Best quality"), 0, wxEXPAND | wxLEFT | wxRIGHT,
             FromDIP(12));
    top->Add(ends(IDC_SMALL, "Small file", IDC_LARGE, "Large file"), 0, wxEXPAND | wxLEFT | wxRIGHT,
             FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, FromDIP(12));
    m_pSlider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { ShowPosition(); });
    SetInitialFocus(m_pSlider);
    // The controls must exist by now, since this writes to both the slider and the field.
    TransferDataToWindow();
    FinishLayout(top);
}

bool CDlgJpegOptions::TransferDataToWindow()
{
    // The slider only takes its own range: 120 puts it at 100 and -5 at 0.
    m_pSlider->SetValue(std::clamp(m_nQuality, 0, 100));
    m_pValue->ChangeValue(wxString::Format("%d", m_nQuality));
    return true;
}

bool CDlgJpegOptions::TransferDataFromWindow()
{
    // Until this runs, moving the slider leaves m_nQuality at the value it was given.
    m_nQuality = m_pSlider->GetValue();
    return true;
}

void CDlgJpegOptions::ShowPosition()
{
    // ChangeValue sets the text without sending a text event.
    m_pValue->ChangeValue(wxString::Format("%d", m_pSlider->GetValue()));
}
