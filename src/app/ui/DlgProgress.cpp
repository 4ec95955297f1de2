/*
 * Builds the progress window as one column: a text, a bar that runs from 0 to 100 and a Cancel
 * button. It has no handlers of its own, so the code that creates it drives the controls through
 * the getters.
 */
#include "app/ui/DlgProgress.h"

#include "app/ui/MorvenaApp.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
constexpr int kDialogId = 168;
}

CDlgProgress::CDlgProgress(wxWindow* parent) : wxDialog(parent, kDialogId, "Morvena")
{
    // The program's icon, as its main window carries it.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(parent ? wxGetTopLevelParent(parent) : nullptr))
        SetIcons(top->GetIcons());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new wxStaticText(this, ID_TEXT, wxString());
    m_pProgress = new wxGauge(this, ID_PROGRESS, 100, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_pCancel = new wxButton(this, wxID_CANCEL);
    sizer->Add(m_pText, 0, wxEXPAND | wxALL, FromDIP(10));
    sizer->Add(m_pProgress, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(10));
    sizer->Add(m_pCancel, 0, wxALIGN_RIGHT | wxALL, FromDIP(10));
    SetSizerAndFit(sizer);
    // Comes last because the controls it translates must already exist.
    CMorvenaApp::TranslateDialog(this, kDialogId);
}
