/*
 * Shows and edits the general settings of the working protocol. The constructor fills the controls
 * from the protocol before it binds their events. Most values return to the protocol only when
 * StoreValues is called, but a click on head detection and an accepted naming template are written
 * at once. The unit chosen for inactivity sets the upper bound of the number beside it. Without an
 * editor the page still works, but it sets no title, shows no naming rule and opens no naming
 * dialog.
 */
#include "protocol/ui/ViewProtParams.h"

#include "controls/FillChoices.h"
#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgNameTestAuto.h"
#include "protocol/ui/DlgProtocol.h"
#include "results/FormulaTags.h"
#include "results/UnitChoices.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <array>

namespace
{

// 100 minutes in milliseconds, seconds and minutes.
constexpr std::array<int, 3> kInactivityMax = {6000000, 6000, 100};

// The help topic of the warning about a protocol in use.
constexpr int kHelpProtocolInUse = 50;

} // namespace

// Callers invoke this without testing it, so a replacement must be callable: an empty
// std::function throws when called.
std::function<void()> CViewProtParams::s_Beep = [] { wxBell(); };

// The parent window in the context owns the page and destroys it with its other children; the
// caller must not delete it.
IParamsPage* CreateParamsPage(const tProtocolPageContext& context)
{
    return new CViewProtParams(context);
}

CViewProtParams::CViewProtParams(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD), m_pEditor(context.m_pEditor), m_Protocol(*context.m_pProtocol)
{
    m_runNamingDialog = [](CDlgNameTestAuto& dialog) { return dialog.ShowModal(); };
    const int gap = FromDIP(7);

    m_pName = new wxTextCtrl(this, IDC_NAME);
    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    name->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);

    auto* detection =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_DETECTION_GROUP, " Detection "), wxHORIZONTAL);
    wxWindow* box = detection->GetStaticBox();
    m_pHeadYes = new wxRadioButton(box, IDC_HEAD_YES, "Yes", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pHeadNo = new wxRadioButton(box, IDC_HEAD_NO, "No");
    detection->Add(new wxStaticText(box, IDC_HEAD_LABEL, "Detect the animal's head? :"), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, gap);
    detection->Add(m_pHeadYes, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    detection->Add(m_pHeadNo, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);

    auto* inactivity =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_INACTIVITY_GROUP, " Inactivity "), wxHORIZONTAL);
    box = inactivity->GetStaticBox();
    m_pInactivity = new CMyEdit(box, IDC_INACTIVITY, wxString(), wxDefaultPosition, FromDIP(wxSize(80, -1)));
    m_pInactivity->m_bIntegersOnly = true;
    m_pInactivity->m_bShowZero = true;
    m_pUnit = new wxChoice(box, IDC_INACTIVITY_UNIT);
    inactivity->Add(
        new wxStaticText(box, IDC_INACTIVITY_LABEL, "Only count the periods of inactivity longer than :"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, gap);
    inactivity->Add(m_pInactivity, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, gap);
    inactivity->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);

    auto* naming =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_NAMING_GROUP, " Test naming rule "), wxHORIZONTAL);
    box = naming->GetStaticBox();
    m_pNaming = new wxTextCtrl(box, IDC_NAMING, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    naming->Add(new wxStaticText(box, IDC_NAMING_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    naming->Add(m_pNaming, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, gap);
    naming->Add(new wxButton(box, IDC_NAMING_EDIT, "Edit"), 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);

    m_pNotes = new wxTextCtrl(this, IDC_NOTES, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxVSCROLL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(name, 0, wxEXPAND | wxALL, gap);
    top->Add(detection, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(inactivity, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(naming, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(new wxStaticText(this, IDC_NOTES_LABEL, "Notes :"), 0, wxLEFT | wxRIGHT, gap);
    top->Add(m_pNotes, 1, wxEXPAND | wxALL, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // The values go in before any handler is bound. The unit list comes before the delay, and
    // OnInactivityUnitChanged comes after both, because it needs the chosen unit and the number to
    // set the bound and apply it to a stored delay.
    OnShowPage();
    FillChoices(m_pUnit, GetDurationUnitChoices(m_Protocol.m_InactivityUnit));
    m_pInactivity->SetIntValue(m_Protocol.m_InactivityDelay);
    OnInactivityUnitChanged();
    m_pNotes->ChangeValue(m_Protocol.m_Notes);
    UpdateNamingRule();
    // The name of a protocol with id -1 is left blank. ChangeValue sends no text event, so filling
    // the box does not retitle the editor.
    if (m_Protocol.m_Id != -1)
        m_pName->ChangeValue(m_Protocol.m_Name);

    m_pName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnNameChanged(); });
    m_pUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnInactivityUnitChanged(); });
    m_pHeadYes->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnHeadDetection(true); });
    m_pHeadNo->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnHeadDetection(false); });
    // The button is a child of the static box, but its click is a command event and travels up to
    // the panel, where it is picked out by id.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEditNamingRule(); }, IDC_NAMING_EDIT);
}

void CViewProtParams::OnShowPage()
{
    // Setting radio buttons from code sends no event, so showing the page cannot raise the warning
    // of OnHeadDetection.
    m_pHeadYes->SetValue(m_Protocol.m_HeadDetection);
    m_pHeadNo->SetValue(!m_Protocol.m_HeadDetection);
}

void CViewProtParams::StoreValues()
{
    m_Protocol.m_Name = GetName();
    m_Protocol.m_HeadDetection = m_pHeadYes->GetValue();
    m_Protocol.m_InactivityDelay = m_pInactivity->GetIntValue();
    // Without a selection the result is -1, and the protocol keeps the unit it had.
    const int unit = GetSelectedData(m_pUnit, -1);
    if (unit >= 0)
        m_Protocol.m_InactivityUnit = unit;
    m_Protocol.m_Notes = m_pNotes->GetValue();
}

wxString CViewProtParams::GetName() const
{
    // Trims a copy, first the right end and then the left, so the text box keeps what the user
    // typed.
    return wxString(m_pName->GetValue()).Trim(true).Trim(false);
}

void CViewProtParams::FocusName()
{
    m_pName->SetFocus();
}

wxTextCtrl* CViewProtParams::GetNameEdit() const
{
    return m_pName;
}

void CViewProtParams::OnNameChanged()
{
    if (m_pEditor)
        m_pEditor->SetTitle(wxString::Format("%s '%s'", LangString(IDS_PROTOCOL_LABEL), m_pName->GetValue()));
}

// Only the bound follows the unit; the number is not converted. With 8000 entered, a change from
// milliseconds to seconds lowers the bound from 6000000 to 6000, so the box drops to 6000 and
// beeps. A value of 5000 would stay as it is.
void CViewProtParams::OnInactivityUnitChanged()
{
    const int unit = GetSelectedData(m_pUnit, -1);
    // The unit indexes kInactivityMax below, so a missing or unknown one leaves the old bound in
    // place.
    if (unit < 0 || unit >= int(kInactivityMax.size()))
        return;
    m_pInactivity->m_bRange = true;
    m_pInactivity->m_nMin = 0;
    m_pInactivity->m_nMax = kInactivityMax[size_t(unit)];
    if (m_pInactivity->GetIntValue() > m_pInactivity->m_nMax)
    {
        m_pInactivity->SetIntValue(m_pInactivity->m_nMax);
        s_Beep();
    }
}

void CViewProtParams::OnHeadDetection(bool on)
{
    // The message has only an OK button: it informs and does not undo the choice. Turning
    // detection off gives no message.
    if (on && m_bInUse)
        platform::Ui().ShowMsgBox(15, 0, LangString(IDS_MSG_WARNING_PROTOCOL_USED_LEAST),
                                  LangString(IDS_CONFIRMATION), MB_OK | MB_ICONWARNING, kHelpProtocolInUse);
    // Read from the button itself, so the protocol matches what the page shows once the message is
    // closed.
    m_Protocol.m_HeadDetection = m_pHeadYes->GetValue();
}

void CViewProtParams::UpdateNamingRule()
{
    if (!m_pEditor)
    {
        m_pNaming->ChangeValue(wxString());
        return;
    }
    const CFieldArray& fields = m_pEditor->GetFields();
    // An empty template means the default rule. The default is built into a local copy for display
    // only, so the protocol's template stays empty and the text follows the field list each time
    // this runs.
    wxString tags = m_Protocol.m_NameTestAuto;
    if (tags.empty())
        tags = m_pEditor->BuildDefaultTestNameTemplate(m_Protocol.m_Id, &fields);
    m_pNaming->ChangeValue(TranslateFormulaTags(tags, true, false, m_pEditor->GetContext(), &fields));
}

void CViewProtParams::OnEditNamingRule()
{
    if (!m_pEditor)
        return;
    CDlgNameTestAuto dialog(this, *m_pEditor->GetEditorExperiment(), m_Protocol, &m_pEditor->GetFields());
    if (m_runNamingDialog(dialog) != IDOK)
        return;
    // Stored at once in the working protocol, since StoreValues does not handle the template.
    // UpdateNamingRule reads it from there, so it has to run afterwards.
    m_Protocol.m_NameTestAuto = dialog.GetTemplate();
    UpdateNamingRule();
}
