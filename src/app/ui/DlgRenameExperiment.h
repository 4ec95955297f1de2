#pragma once

#include "controls/PositionDialog.h"

class CMyEdit;

// Asks for the new name of the experiment. The caller puts the present name in m_strName and,
// after IDOK, reads the new one back, trimmed and never empty.
class CDlgRenameExperiment : public CPositionDialog
{
public:
    enum
    {
        IDD = 500,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1030
    };

    CDlgRenameExperiment(wxWindow* parent, const wxString& name);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    CMyEdit* GetEdit() const { return m_pEdit; }

    wxString m_strName;

private:
    CMyEdit* m_pEdit;
};
