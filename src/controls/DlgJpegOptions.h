#pragma once

#include "controls/PositionDialog.h"

class wxSlider;
class wxTextCtrl;

// Asks the JPEG quality of a picture about to be written. The caller sets m_nQuality (0 to 100)
// and reads it back after IDOK.
class CDlgJpegOptions : public CPositionDialog
{
public:
    enum
    {
        IDD = 426,
        IDC_QUALITY = 1181,
        IDC_QUALITY_VALUE = 1182,
        IDC_QUALITY_LABEL = 1183,
        IDC_POOR = 1184,
        IDC_BEST = 1185,
        IDC_SMALL = 1186,
        IDC_LARGE = 1187
    };

    CDlgJpegOptions(wxWindow* parent, int quality);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxSlider* GetSlider() const { return m_pSlider; }
    wxTextCtrl* GetValue() const { return m_pValue; }

    int m_nQuality;

private:
    void ShowPosition();

    wxSlider* m_pSlider;
    wxTextCtrl* m_pValue;
};
