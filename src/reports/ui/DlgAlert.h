#pragma once

#include "controls/PositionDialog.h"
#include "reports/ui/ColVisible.h"

class CImgSelector;
class CMyEdit;
class CReadOnlyCB;
class wxImageList;
class wxStaticText;
class wxTextCtrl;

// The settings of one alert column: its name, the speed measure and comparison that raise it,
// the threshold in the user's speed unit (stored in mm/s) and the picture the grid shows. The
// caller copies the column in and, on IDOK, copies m_Column back.
class CDlgAlert : public CPositionDialog
{
public:
    enum
    {
        IDD = 435,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
        IDC_IMAGE = 1195,
        IDC_IMAGE_LABEL = 1260,
        IDC_MEASURE = 1196,
        IDC_COMPARISON = 1197,
        IDC_CONDITION_LABEL = 1261,
        IDC_THRESHOLD = 1198,
        IDC_UNIT = 1031,
    };
    static constexpr int kImageCount = 10;

    CDlgAlert(wxWindow* parent, const CColumnAlert& column);
    ~CDlgAlert() override;

    // Shown value = stored value / factor: 1 for mm/s, 10 for cm/s, 1000 for m/s.
    static double UnitFactor(int unit);

    CColumnAlert m_Column;

    wxTextCtrl* GetNameEdit() const { return m_pName; }
    CReadOnlyCB* GetMeasure() const { return m_pMeasure; }
    CReadOnlyCB* GetComparison() const { return m_pComparison; }
    CMyEdit* GetThreshold() const { return m_pThreshold; }
    CImgSelector* GetImages() const { return m_pImages; }
    wxStaticText* GetUnitLabel() const { return m_pUnit; }

    bool TransferDataFromWindow() override;

private:
    wxTextCtrl* m_pName;
    CImgSelector* m_pImages;
    CReadOnlyCB* m_pMeasure;
    CReadOnlyCB* m_pComparison;
    CMyEdit* m_pThreshold;
    wxStaticText* m_pUnit;
    wxImageList* m_pImageList;
    int m_nUnit;
};

// The alert pictures (bitmap 436), for the dialog and the grid; the caller owns the list.
wxImageList* CreateAlertImages();
