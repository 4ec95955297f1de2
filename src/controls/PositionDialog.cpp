/*
 * Carries a dialog from creation to closing. The constructors bind the handlers, and once the
 * controls stand in a sizer, FinishLayout translates, fits and places the window. Keys, button
 * clicks and the close box are then led to one of two exits: Accept, which checks and transfers
 * the data, or OnEscape, which a disabled Cancel button blocks. Both end in CloseDialog, which
 * sets the return code and ends or hides the dialog. The destructor writes the position back under
 * the placement name.
 */
#include "controls/PositionDialog.h"

#include "controls/Translate.h"
#include "controls/WindowPlacement.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CPositionDialog::CPositionDialog()
{
    BindHandlers();
}

CPositionDialog::CPositionDialog(wxWindow* parent, int dialogId, const wxString& title,
                                 const wxString& placementName, long style)
{
    BindHandlers();
    Create(parent, dialogId, title, placementName, style);
}

bool CPositionDialog::Create(wxWindow* parent, int dialogId, const wxString& title,
                             const wxString& placementName, long style)
{
    m_nDialogId = dialogId;
    m_strPlacementName = placementName;
    return wxDialog::Create(parent, dialogId > 0 ? dialogId : wxID_ANY, title, wxDefaultPosition,
                            wxDefaultSize, style);
}

void CPositionDialog::BindHandlers()
{
    // The toolkit's own Escape handling would end the dialog past OnEscape.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             RepositionControls();
         });
    Bind(wxEVT_CHAR_HOOK, &CPositionDialog::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CPositionDialog::OnButton, this);
    Bind(wxEVT_INIT_DIALOG, &CPositionDialog::OnInit, this);
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             // A close that may be refused is vetoed and treated as Escape, so a disabled Cancel
             // keeps the dialog open and a modeless dialog is hidden, not destroyed. A forced
             // close takes the toolkit's own path.
             if (event.CanVeto())
             {
                 event.Veto();
                 OnEscape();
             }
             else
                 event.Skip();
         });
}

// The window still exists here: the toolkit's part is destroyed after ours.
CPositionDialog::~CPositionDialog()
{
    SavePosition();
}

// The order of the adds is the order on screen: Help, the stretch that pushes the rest to the
// right, Cancel, OK. The dialog owns the buttons; the caller must put the returned row into a
// sizer.
wxSizer* CPositionDialog::CreateButtonRow(unsigned buttons)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const int gap = FromDIP(6);
    if (buttons & DLG_BUTTONS_HELP)
        row->Add(new wxButton(this, IDHELP, LangString(IDS_HELP)));
    row->AddStretchSpacer();
    if (buttons & DLG_BUTTONS_CANCEL)
        row->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)), 0, wxLEFT, gap);
    if (buttons & DLG_BUTTONS_OK)
    {
        auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
        ok->SetDefault();
        row->Add(ok, 0, wxLEFT, gap);
    }
    return row;
}

wxButton* CPositionDialog::GetButton(int id) const
{
    return dynamic_cast<wxButton*>(FindWindow(id));
}

// Translated texts change the size the controls need, so they come before SetSizeHints fits the
// window. The placement comes last, over the fitted size. The window owns the sizer from here on.
void CPositionDialog::FinishLayout(wxSizer* sizer)
{
    if (m_nDialogId > 0)
        TranslateDialog(AppCore().m_LangDb, this, m_nDialogId);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    if (m_strPlacementName.empty())
        CentreOnParent();
    else
        m_bPlacementRestored = RestorePosition();
}

bool CPositionDialog::RestorePosition()
{
    // Taken before the kept placement is applied, so the minimum is the present size and not a
    // larger one restored from the last run.
    SetMinSize(GetSize());
    return !m_strPlacementName.empty() && RestoreWindowPlacement(this, m_strPlacementName);
}

void CPositionDialog::SavePosition()
{
    if (m_bSaved || m_strPlacementName.empty())
        return;
    m_bSaved = true;
    SaveWindowPlacement(this, m_strPlacementName);
}

void CPositionDialog::CloseDialog(int code)
{
    // Callers read IDOK and IDCANCEL, whichever form the dialog closed with.
    if (code == wxID_OK)
        code = IDOK;
    else if (code == wxID_CANCEL)
        code = IDCANCEL;
    // Set here for the modeless case too, where EndModal is not called and the code would
    // otherwise stay unset.
    SetReturnCode(code);
    if (IsModal())
        EndModal(code);
    else
        Hide();
}

void CPositionDialog::Accept()
{
    if (Validate() && TransferDataFromWindow())
        CloseDialog(IDOK);
}

void CPositionDialog::OnEscape()
{
    // A disabled Cancel means the dialog may not be left now.
    if (wxButton* cancel = GetButton(IDCANCEL); cancel != nullptr && !cancel->IsEnabled())
        return;
    CloseDialog(IDCANCEL);
}

namespace
{

bool Refuse(wxWindow* control, const wxString& message, const wxString& caption)
{
    platform::Ui().MessageBox(message, caption, MB_OK | MB_ICONWARNING);
    if (control != nullptr)
    {
        control->SetFocus();
        if (auto* text = dynamic_cast<wxTextCtrl*>(control))
            text->SelectAll();
    }
    return false;
}

} // namespace

bool CPositionDialog::RefuseValue(wxWindow* control, const wxString& message)
{
    return Refuse(control, message, GetTitle());
}

bool CPositionDialog::RefuseWithError(wxWindow* control, const wxString& message)
{
    return Refuse(control, message, LangString(IDS_ERROR));
}

// A focused button is pressed itself instead of the default one, a multi-line text needs Enter for
// a new line, and wxTE_PROCESS_ENTER asks for the key. Without a focused control the default
// button gets it.
bool CPositionDialog::TakesEnter(wxWindow* focus) const
{
    if (focus == nullptr)
        return false;
    if (dynamic_cast<wxButton*>(focus) != nullptr)
        return true;
    if (auto* text = dynamic_cast<wxTextCtrl*>(focus))
        return text->IsMultiLine() || text->HasFlag(wxTE_PROCESS_ENTER);
    return false;
}

void CPositionDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_NONE && key == WXK_ESCAPE)
    {
        OnEscape();
        return;
    }
    if (event.GetModifiers() == wxMOD_NONE && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) &&
        !TakesEnter(FindFocus()))
    {
        if (auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
            button != nullptr && button->IsShown() && button->IsEnabled())
        {
            // Sent from the button like a mouse click: handlers on the button come first, and an
            // event they do not consume climbs to OnButton.
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
            return;
        }
    }
    event.Skip();
}

void CPositionDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case IDOK:
        Accept();
        break;
    case IDCANCEL:
        OnEscape();
        break;
    default:
        event.Skip();
        break;
    }
}

void CPositionDialog::OnInit(wxInitDialogEvent& event)
{
    // TransferDataToWindow runs in the default handling.
    event.Skip();
    wxWindow* focus = m_pInitialFocus != nullptr ? m_pInitialFocus : GetDefaultItem();
    if (focus != nullptr)
        focus->SetFocus();
}
