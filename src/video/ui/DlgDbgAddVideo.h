#pragma once

// Diagnostics: writes a video record without a file, with evenly spaced frame times, under an id
// of the user's choosing; frame count and duration may come from the test that uses a video id.
// Modal. User-interface thread only.

#include "controls/PositionDialog.h"

#include <cstdint>
#include <vector>

class CExperiment;
class CMyEdit;
class CReadOnlyCB;
class wxDatePickerCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;

class CDlgDbgAddVideo : public CPositionDialog
{
public:
    enum
    {
        IDD = 685,
        IDC_ID = 1060,
        IDC_NAME = 1029,
        IDC_PROTOCOL = 1499,
        IDC_DATE = 1684,
        IDC_TIME = 1685,
        IDC_FRAMES = 1061,
        IDC_DURATION = 1158,
        IDC_WIDTH = 1045,
        IDC_HEIGHT = 1046,
        IDC_INFOS = 1013,
        IDC_CREATE = 1012,
        IDC_FIND = 1686,
        IDC_FOUND = 1687,
    };

    CDlgDbgAddVideo(wxWindow* parent, CExperiment& experiment);

    // Entry i of count frames over duration ms: i x duration / (count - 1), rounded; the first is 0
    // and the last the duration.
    static std::vector<std::int32_t> EvenFrameTimes(int count, int duration);

    // False when nothing was written (the user was told why).
    bool CreateVideo();
    bool FindTest();
    CMyEdit* GetEdit(int id) const;
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxStaticText* GetFound() const { return m_pFound; }

private:
    void OnIdChanged();

    CExperiment& m_Experiment;
    wxTextCtrl* m_pName = nullptr;
    CReadOnlyCB* m_pProtocols = nullptr;
    wxDatePickerCtrl* m_pDate = nullptr;
    wxTimePickerCtrl* m_pTime = nullptr;
    wxTextCtrl* m_pInfos = nullptr;
    wxStaticText* m_pFound = nullptr;
};
