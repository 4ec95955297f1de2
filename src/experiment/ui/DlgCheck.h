#pragma once

// The check of every test of the open experiment against the chosen rules, with a plain-text
// report that can be copied. Nothing is written to the experiment. The check runs on the
// user-interface thread and lets pending events run after each test, so that Cancel is heard;
// the dialog cannot be closed meanwhile.

#include "controls/PositionDialog.h"

#include <functional>

class CMyEdit;
class CTestViewContext;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class CDlgCheck : public CPositionDialog
{
public:
    enum
    {
        IDD = 535,
        IDC_VIDEO_EXISTS = 1121,
        IDC_VIDEO_IN_FOLDER = 1518,
        IDC_ARENA = 1519,
        IDC_RATE = 1520,
        IDC_RATE_LABEL = 1522,
        IDC_RATE_EDIT = 1521,
        IDC_RATE_UNIT = 1516,
        IDC_GAP_LABEL = 1523,
        IDC_GAP_EDIT = 1524,
        IDC_GAP_UNIT = 1517,
        IDC_START = 1407,
        IDC_CANCEL_CHECK = 1409,
        IDC_PROGRESS = 1408,
        IDC_REPORT = 1406,
        IDC_CLIPBOARD = 1026,
    };

    CDlgCheck(wxWindow* parent, const CTestViewContext& experiment);

    void ShowRuleControls();
    void RunCheck();
    void CancelCheck() { m_bCancel = true; }
    void CopyReport();
    bool IsRunning() const { return m_bRunning; }

    // Runs after each test is checked (tests press Cancel here).
    std::function<void(int number)> m_AfterTest;

    wxCheckBox* GetRule(int id) const;
    CMyEdit* GetRateEdit() const { return m_pRate; }
    CMyEdit* GetGapEdit() const { return m_pGap; }
    wxTextCtrl* GetReport() const { return m_pReport; }
    wxString GetReportText() const;

    void OnEscape() override;

private:
    void Pump();
    void AppendReport(const wxString& text);

    const CTestViewContext& m_Experiment;
    bool m_bCancel = false;
    bool m_bRunning = false;
    CMyEdit* m_pRate;
    CMyEdit* m_pGap;
    wxTextCtrl* m_pReport;
    wxStaticText* m_pProgress;
    // The report with its "\r\n" line ends, as it is copied.
    wxString m_strReport;
};
