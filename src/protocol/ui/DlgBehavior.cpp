/*
 * Edits a behaviour in two dialogs: one for its name, key, key behaviour and colour, the other for
 * how its positions are drawn. Both fill their controls in the constructor and write back in
 * TransferDataFromWindow, which wxWidgets runs on OK, so Cancel changes nothing. The first
 * collects the values in its own copy and then assigns that to the target, if there is one; the
 * second holds a reference and writes straight into the caller's behaviour.
 */
#include "protocol/ui/DlgBehavior.h"

#include "controls/FillChoices.h"
#include "controls/MyColorButton.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDlgBehavior::CDlgBehavior(wxWindow* parent, const CBehavior& behavior, CBehavior* target,
                           const CBehaviorArray& behaviors)
    : CPositionDialog(parent, IDD, "Behaviour", "DlgBehavior"), m_Copy(behavior), m_pTarget(target)
{
    const int gap = FromDIP(7);
    m_pName = new wxTextCtrl(this, IDC_NAME, m_Copy.m_Name, wxDefaultPosition, FromDIP(wxSize(260, -1)));
    m_pKey = new wxChoice(this, IDC_KEY);
    FillChoices(m_pKey, GetBehaviorKeyChoices(behaviors, m_Copy.m_Key));
    m_pColor = new CMyColorButton(this, IDC_COLOR);
    // The random colour is drawn once, while the dialog is built, and handed to the automatic
    // button.
    m_pColor->EnableAutomaticButton(LangString(IDS_AUTOMATIC), GetRandomColor());
    m_pColor->EnableOtherButton(LangString(IDS_OTHER));
    m_pColor->SetColumnsNumber(10);
    m_pColor->SetColor(COLORREF(m_Copy.m_Color));

    auto* form = new wxFlexGridSizer(2, gap, gap);
    form->AddGrowableCol(1, 1);
    form->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pName, 1, wxEXPAND);
    form->Add(new wxStaticText(this, IDC_KEY_LABEL, "Key :"), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pKey, 0);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_KEY_GROUP, " Key behaviour "), wxVERTICAL);
    wxWindow* box = group->GetStaticBox();
    // wxRB_GROUP starts the group and the toggle button created next joins it, so setting one
    // clears the other. The creation order therefore matters.
    m_pSimple = new wxRadioButton(
        box, IDC_SIMPLE,
        "Simple: the behaviour starts when the key is pressed\nand ends when it is released.",
        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pToggle = new wxRadioButton(box, IDC_TOGGLE,
                                  "Toggle: the behaviour starts on the first press\nand ends on the second.");
    group->Add(m_pSimple, 0, wxALL, gap);
    group->Add(m_pToggle, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    (m_Copy.m_Type == 0 ? m_pSimple : m_pToggle)->SetValue(true);

    auto* colour = new wxBoxSizer(wxHORIZONTAL);
    colour->Add(new wxStaticText(this, IDC_COLOR_LABEL, "Color :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                gap);
    colour->Add(m_pColor, 0, wxALIGN_CENTER_VERTICAL);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(form, 0, wxEXPAND | wxALL, gap);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(colour, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    FinishLayout(top);
    // A behaviour without a name is taken as one still to be named, so typing starts in the name
    // field.
    if (m_Copy.m_Name.empty())
        SetInitialFocus(m_pName);
}

// Returning false keeps the dialog open. The name is checked before anything is stored, so a
// refused name leaves both the copy and the target as they were.
bool CDlgBehavior::TransferDataFromWindow()
{
    const wxString name = m_pName->GetValue();
    // The stored list of behaviours splits at these characters.
    if (name.find_first_of("|;") != wxString::npos)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_BEHAVIOR_NAME_SEPARATORS), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        m_pName->SetFocus();
        return false;
    }
    m_Copy.m_Name = name;
    // With no row selected the result is -1 and the key the behaviour came with is kept.
    const int key = GetSelectedData(m_pKey, -1);
    if (key >= 0)
        m_Copy.m_Key = std::uint8_t(key);
    // 0 is simple and 1 is toggle. The constructor shows any type other than 0 as toggle, so such
    // a value comes back as 1.
    m_Copy.m_Type = m_pSimple->GetValue() ? 0 : 1;
    m_Copy.m_Color = int(m_pColor->GetColor());
    // Without a target the values stay in the copy, where the caller fetches them with GetBehavior
    // after OK.
    if (m_pTarget)
        *m_pTarget = m_Copy;
    return true;
}

// Keeps a reference to the behaviour, which must therefore outlive the dialog.
CDlgDisplayBehaviorPos::CDlgDisplayBehaviorPos(wxWindow* parent, CBehavior& behavior)
    : CPositionDialog(parent, IDD, "Positions", "DlgDisplayBehaviorPos"), m_Behavior(behavior)
{
    const int gap = FromDIP(7);
    m_pMode = new wxChoice(this, IDC_MODE);
    FillChoices(m_pMode, GetPositionModeChoices(behavior.m_PositionMode));
    m_pSize = new wxChoice(this, IDC_SIZE);
    FillChoices(m_pSize, GetMarkerSizeChoices(behavior.m_MarkerSize));
    m_pDistanceLabel = new wxStaticText(this, IDC_DISTANCE_LABEL, "Distance :");
    m_pDistance = MakeIntRangeEdit(this, IDC_DISTANCE, 70, 0, 10000, true);
    m_pDistance->SetIntValue(behavior.m_Distance);
    m_pUnit = new wxChoice(this, IDC_UNIT);
    m_pUnit->Append(LangString(IDS_UNIT_DIST_CM));
    m_pUnit->Append(LangString(IDS_UNIT_DIST_MM));
    // The row order carries the meaning: row 0 is centimetres, row 1 millimetres, the base unit.
    // TransferDataFromWindow reads the row index back as the flag, so the two Append calls must
    // not be swapped.
    m_pUnit->SetSelection(behavior.m_DistanceInBaseUnit ? 1 : 0);

    auto* form = new wxFlexGridSizer(3, gap, gap);
    form->Add(new wxStaticText(this, IDC_MODE_LABEL, "Positions :"), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pMode, 0, wxEXPAND);
    // The grid has three columns and this row only two controls; without the empty cell the next
    // label would move up into this row.
    form->AddSpacer(0);
    form->Add(new wxStaticText(this, IDC_SIZE_LABEL, "Marker size :"), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pSize, 0, wxEXPAND);
    form->AddSpacer(0);
    form->Add(m_pDistanceLabel, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pDistance, 0, wxEXPAND);
    form->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(form, 0, wxEXPAND | wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    FinishLayout(top);
    SetTitle(FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, behavior.m_Name));
    // Selecting a row in code sends no wxEVT_CHOICE, so the first state is set by a direct call.
    OnModeChanged();
    m_pMode->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChanged(); });
}

void CDlgDisplayBehaviorPos::OnModeChanged()
{
    // Mode 3 is the one that uses a distance; with no row selected the value is -1 and the fields
    // are hidden.
    const bool distance = GetSelectedData(m_pMode, -1) == 3;
    m_pDistanceLabel->Show(distance);
    m_pDistance->Show(distance);
    m_pUnit->Show(distance);
    Layout();
}

// The distance and its unit are read even while hidden, so they survive a change to a mode that
// does not show them. A list without a selected row keeps the value the behaviour had.
bool CDlgDisplayBehaviorPos::TransferDataFromWindow()
{
    m_Behavior.m_PositionMode = GetSelectedData(m_pMode, m_Behavior.m_PositionMode);
    m_Behavior.m_MarkerSize = GetSelectedData(m_pSize, m_Behavior.m_MarkerSize);
    m_Behavior.m_DistanceInBaseUnit = m_pUnit->GetSelection() != 0 ? 1 : 0;
    m_Behavior.m_Distance = m_pDistance->GetIntValue();
    return true;
}
