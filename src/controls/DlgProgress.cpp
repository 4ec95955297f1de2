/*
 * Builds a window with a status text, a bar and a Cancel button in one of several layouts, and
 * offers setters for its texts. The constructor picks the controls from the layout's template id:
 * the log layout uses an edit for the status, the others a static text. Both are kept in m_pText
 * as a plain window, so GetText and SetStatusText find the real type at run time. The bar is moved
 * from outside through GetProgress.
 */
#include "controls/DlgProgress.h"

#include "controls/TextRoom.h"
#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDlgProgress::CDlgProgress(wxWindow* parent, const wxString& caption, const tProgressLayout& layout)
    : CPositionDialog(parent, 0, caption, wxString(), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_Layout(layout)
{
    // The program's icon, as its main window carries it.
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(parent ? wxGetTopLevelParent(parent) : nullptr))
        SetIcons(top->GetIcons());
    const int m = ConvertDialogToPixels(wxSize(7, 0)).x;
    const bool logLayout = layout.nTemplate == IDD_UPDIALOG_LOG;
    // Any id other than the three named ones gets the built-in layout, not just 0.
    const bool builtIn =
        layout.nTemplate != IDD_UPDIALOG_PERCENT && layout.nTemplate != IDD_UPDIALOG_MARQUEE && !logLayout;
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (logLayout)
    {
        // A log layout with the default nLogId of -1 has no log control; m_pLog stays null and
        // SetLogText does nothing.
        if (layout.nLogId >= 0)
        {
            m_pLog = new wxTextCtrl(this, layout.nLogId, wxString(), wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(383, 176)),
                                    wxTE_READONLY | wxTE_MULTILINE | wxVSCROLL);
            GiveTextRoom(*m_pLog);
            top->Add(m_pLog, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
        }
        m_pText =
            new wxTextCtrl(this, layout.nTextId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    }
    else
    {
        // Room for a few lines of status in the program's layouts, one in the built-in one.
        const wxSize textSize = ConvertDialogToPixels(builtIn ? wxSize(172, 8) : wxSize(220, 40));
        // wxST_NO_AUTORESIZE keeps the label at this size when the status changes, so a longer
        // text does not upset the layout.
        m_pText = new wxStaticText(this, layout.nTextId, wxString(), wxDefaultPosition, textSize,
                                   wxST_NO_AUTORESIZE | wxALIGN_LEFT);
    }
    top->Add(m_pText, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    // The width matches the control above it: 383 dialog units under the log, 172 in the built-in
    // layout and 220 in the others.
    m_pProgress = new wxGauge(this, layout.nProgressId, 100, wxDefaultPosition,
                              wxSize(ConvertDialogToPixels(wxSize(logLayout ? 383
                                                                  : builtIn ? 172
                                                                            : 220,
                                                                  0))
                                         .x,
                                     -1),
                              wxGA_HORIZONTAL | wxGA_SMOOTH);
    top->Add(m_pProgress, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, m);
    m_pCancel = new wxButton(this, layout.nCancelId, LangString(IDS_OPTIONS_CANCEL));
    top->Add(m_pCancel, 0, (builtIn ? wxALIGN_RIGHT : wxALIGN_CENTER_HORIZONTAL) | wxALL, m);
    SetInitialFocus(m_pCancel);
    FinishLayout(top);
}

wxStaticText* CDlgProgress::GetText() const
{
    return dynamic_cast<wxStaticText*>(m_pText);
}

void CDlgProgress::SetStatusText(const wxString& text)
{
    // SetLabelText shows an "&" in the status as itself, where SetLabel would take it for a
    // mnemonic mark. ChangeValue sends no text event.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(m_pText))
        edit->ChangeValue(text);
    else if (auto* label = dynamic_cast<wxStaticText*>(m_pText))
        label->SetLabelText(text);
}

void CDlgProgress::SetLogText(const wxString& text)
{
    if (m_pLog == nullptr)
        return;
    // This replaces the whole text, so the view has to be moved to the end again after each
    // update.
    m_pLog->ChangeValue(text);
    m_pLog->ShowPosition(m_pLog->GetLastPosition());
}
