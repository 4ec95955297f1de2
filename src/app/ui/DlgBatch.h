#pragma once

// The dialogs of the batch analysis and of the test schedule: the choice of the tests to analyse
// with the detection rate to aim for, the report of a finished batch, and the planned date of
// the selected tests.

#include "controls/PositionDialog.h"

#include <cstdint>
#include <vector>

class CExperiment;
class CMyEdit;
class CReportGridCtrl;
class wxCheckBox;
class wxDatePickerCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;

class CDlgBatch : public CPositionDialog
{
public:
    enum
    {
        IDD = 554,
        IDC_PROMPT = 1517,
        IDC_GRID = 1511,
        IDC_AIM = 1513,
        IDC_RATE_LABEL = 1514,
        IDC_RATE = 1515,
        IDC_RATE_UNIT = 1516
    };
    static constexpr int kDefaultRate = 95;

    // ids: the candidate tests, all checked at first; on OK the checked ones, in their order.
    CDlgBatch(wxWindow* parent, CExperiment& experiment, std::vector<int>& ids);

    bool TransferDataFromWindow() override;

    // Percent, 0 when no rate is aimed for; set on OK.
    int m_nTargetRate = 0;

    CReportGridCtrl* GetGrid() const { return m_pGrid; }
    wxCheckBox* GetAimBox() const { return m_pAim; }
    CMyEdit* GetRateEdit() const { return m_pRate; }
    // The rate's controls show while a rate is aimed for.
    void ShowRate(bool show);

private:
    std::vector<int>& m_Ids;
    CReportGridCtrl* m_pGrid;
    wxCheckBox* m_pAim;
    wxStaticText* m_pRateLabel;
    CMyEdit* m_pRate;
    wxStaticText* m_pRateUnit;
};

class CDlgTaskQueueReport : public CPositionDialog
{
public:
    enum
    {
        IDD = 1476,
        IDC_REPORT = 1510,
        IDC_CLIPBOARD = 1026
    };

    CDlgTaskQueueReport(wxWindow* parent, const wxString& report);

    wxTextCtrl* GetReport() const { return m_pReport; }
    // The whole text, the selection left as it was.
    void CopyToClipboard();

private:
    wxTextCtrl* m_pReport;
};

class CDlgSchedule : public CPositionDialog
{
public:
    enum
    {
        IDD = 438,
        IDC_PROMPT = 1275,
        IDC_DATE = 1202,
        IDC_TIME = 1203
    };

    explicit CDlgSchedule(wxWindow* parent);

    bool TransferDataFromWindow() override;

    // Seconds since 1970, set on OK.
    std::int64_t m_Date = 0;

    wxDatePickerCtrl* GetDatePicker() const { return m_pDate; }
    wxTimePickerCtrl* GetTimePicker() const { return m_pTime; }

private:
    wxDatePickerCtrl* m_pDate;
    wxTimePickerCtrl* m_pTime;
};
