/*
 * Edits a copy of a position column's unit, decimals and origin through three drop-down lists. The
 * constructor fills them from m_Column, and TransferDataFromWindow writes the selections back into
 * it for the caller to fetch. The decimals are shown or hidden according to the unit, both at
 * filling and at each change of it.
 */
#include "reports/ui/DlgPosition.h"

#include "controls/FillChoices.h"
#include "results/UnitChoices.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CDlgPosition::CDlgPosition(wxWindow* parent, const CColumnPosition& column)
    : CPositionDialog(parent, IDD, "Position", wxString(), wxDEFAULT_DIALOG_STYLE), m_Column(column)
{
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(10, 8)));
    grid->AddGrowableCol(1);
    // Sets the member passed by reference and returns the label, which only the decimals row keeps
    // because it has to be hidden along with its list.
    auto addRow = [this, grid](int labelId, const wxString& label, wxChoice*& choice, int choiceId)
    {
        auto* text = new wxStaticText(this, labelId, label);
        choice = new wxChoice(this, choiceId);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(choice, 1, wxEXPAND);
        return text;
    };
    addRow(IDC_UNIT_LABEL, "Unit:", m_pUnit, IDC_UNIT);
    m_pDecimalsLabel = addRow(IDC_DECIMALS_LABEL, "Decimals:", m_pDecimals, IDC_DECIMALS);
    addRow(IDC_ORIGIN_LABEL, "Origin:", m_pOrigin, IDC_ORIGIN);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    m_pUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowDecimals(); });
    SetInitialFocus(m_pUnit);
    TransferDataToWindow();
    FinishLayout(top);
}

bool CDlgPosition::TransferDataToWindow()
{
    FillChoices(m_pUnit, GetDistanceUnitChoices(m_Column.m_nUnit, true));
    FillChoices(m_pDecimals, GetPrecisionChoices(m_Column.m_nDecimals, false));
    FillPositionKindCombo(m_pOrigin, m_Column.m_nOrigin);
    // Selecting an entry from code raises no wxEVT_CHOICE, so the visibility has to be brought up
    // to date here.
    ShowDecimals();
    return true;
}

// The decimals are read even while their list is hidden.
bool CDlgPosition::TransferDataFromWindow()
{
    m_Column.m_nUnit = GetSelectedData(m_pUnit, m_Column.m_nUnit);
    m_Column.m_nDecimals = GetSelectedData(m_pDecimals, m_Column.m_nDecimals);
    m_Column.m_nOrigin = GetSelectedData(m_pOrigin, m_Column.m_nOrigin);
    return true;
}

void CDlgPosition::ShowDecimals()
{
    // The entry for the settings' unit carries -1.
    const bool own = GetSelectedData(m_pUnit, -1) != -1;
    m_pDecimals->Show(own);
    m_pDecimalsLabel->Show(own);
    Layout();
}
