#pragma once

#include "controls/PositionDialog.h"
#include "reports/ui/ColVisible.h"

class wxChoice;
class wxStaticText;

// The settings of a position column: its length unit (or the settings' one), its decimals and
// its origin. The caller copies the column in, runs the dialog and on IDOK copies it back.
class CDlgPosition : public CPositionDialog
{
public:
    enum
    {
        IDD = 434,
        IDC_UNIT = 1171,
        IDC_DECIMALS = 1172,
        IDC_ORIGIN = 1173,
        IDC_UNIT_LABEL = 1031,
        IDC_DECIMALS_LABEL = 1284,
        IDC_ORIGIN_LABEL = 1285
    };

    CDlgPosition(wxWindow* parent, const CColumnPosition& column);

    CColumnPosition m_Column;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxChoice* GetUnit() const { return m_pUnit; }
    wxChoice* GetDecimals() const { return m_pDecimals; }
    wxChoice* GetOrigin() const { return m_pOrigin; }
    wxStaticText* GetDecimalsLabel() const { return m_pDecimalsLabel; }

private:
    // The decimals go with a unit of the column's own; the settings' unit brings its own.
    void ShowDecimals();

    wxChoice* m_pUnit;
    wxChoice* m_pDecimals;
    wxChoice* m_pOrigin;
    wxStaticText* m_pDecimalsLabel;
};
