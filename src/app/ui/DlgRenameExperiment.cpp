/*
 * Asks for a name and hands it back through m_strName, which holds the old name until a usable one
 * is accepted. The constructor fills the field itself, and OK goes through TransferDataFromWindow,
 * which refuses an empty name.
 */
#include "app/ui/DlgRenameExperiment.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgRenameExperiment::CDlgRenameExperiment(wxWindow* parent, const wxString& name)
    : CPositionDialog(parent, IDD, "Rename", wxString(), wxDEFAULT_DIALOG_STYLE), m_strName(name)
{
    auto* label = new wxStaticText(this, IDC_NAME_LABEL, "New name :");
    m_pEdit = new CMyEdit(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(320, -1)));
    // A name for a file: no control characters and none of \ / : * ? " < > |.
    m_pEdit->m_bTextMode = true;
    m_pEdit->m_bFileNameChars = true;

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    top->Add(m_pEdit, 0, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetInitialFocus(m_pEdit);
    TransferDataToWindow();
    FinishLayout(top);
}

bool CDlgRenameExperiment::TransferDataToWindow()
{
    m_pEdit->ChangeValue(m_strName);
    // With the old name selected, the first key typed replaces it.
    m_pEdit->SelectAll();
    return true;
}

bool CDlgRenameExperiment::TransferDataFromWindow()
{
    // Trimmed before the test, so a name of spaces alone counts as empty. On refusal the focus
    // returns to the field, and false keeps the dialog open.
    const wxString name = wxString(m_pEdit->GetValue()).Trim(true).Trim(false);
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), "Morvena", MB_OK | MB_ICONWARNING);
        m_pEdit->SetFocus();
        return false;
    }
    m_strName = name;
    return true;
}
