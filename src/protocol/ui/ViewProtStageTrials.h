#pragma once

// The trials of one stage and its recording and analysis settings. The editor makes these pages
// with the others and keeps them sized, but never shows them. User-interface thread only.

#include "protocol/ui/ViewTrials.h"

#include <array>
#include <vector>

class CMyEdit;
class CPPHtmlStatic;
class CProtocol;
class CViewEvent;
class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxStaticBox;
class wxThreadEvent;
struct tProtocolPageContext;

// Up to three trials panes and the animals pane side by side, in an order the user moves them
// in, and the number of trial combinations they make.
class CViewProtStageTrials final : public wxPanel, public ITrialsPanesHost
{
public:
    enum
    {
        IDD = 1487,
        IDC_GROUP = 1680,
        IDC_ADD_PANE = 1012,
        IDC_SUMMARY = 1090,
        IDC_SCHEDULED = 1200,
        IDC_SCHEDULED_DATE = 1199,
        IDC_AUTO_TESTS = 1121,
    };
    static constexpr int kPaneCount = 3;
    // The pane order's entry of the animals pane.
    static constexpr int kAnimalsPane = -1;

    CViewProtStageTrials(wxWindow* parent, CProtocol& protocol);

    // The stage the page shows, -1 for none; LoadStage shows it.
    void SetStage(int idStage) { m_nIdStage = idStage; }
    int GetStage() const { return m_nIdStage; }
    void LoadStage();
    // The panes back into the stage's factors, in the panes' order.
    void WriteBack();
    void UpdateSummary();
    void OnAddTrialsPane();

    // What the panes ask.
    wxWindow* GetHostWindow() override { return this; }
    void MovePane(int pane, bool earlier) override;
    bool TakeOffPane(int pane) override;
    void LayoutPanes() override;

    const std::vector<int>& GetPaneOrder() const { return m_Order; }
    const std::vector<int>& GetFreePanes() const { return m_Free; }
    CViewTrials* GetTrialsPane(int index) const { return m_Panes[size_t(index)]; }
    CViewTrialAnimals* GetAnimalsPane() const { return m_pAnimals; }
    CPPHtmlStatic* GetSummary() const { return m_pSummary; }
    // The summary's text as last set.
    const wxString& GetSummaryText() const { return m_SummaryText; }

private:
    CStage* FindStage() const;
    void OnAppMessage(wxThreadEvent& event);

    CProtocol& m_Protocol;
    int m_nIdStage = -1;
    std::array<CViewTrials*, kPaneCount> m_Panes{};
    CViewTrialAnimals* m_pAnimals = nullptr;
    std::vector<int> m_Order;
    std::vector<int> m_Free;
    wxStaticBox* m_pGroup = nullptr;
    wxBoxSizer* m_pPaneRow = nullptr;
    CPPHtmlStatic* m_pSummary = nullptr;
    wxString m_SummaryText;
};

// The stage's start of recording, maximum duration and its own flow. Nothing here is read from
// or written to the stage.
class CViewProtStageAnalyse final : public wxPanel
{
public:
    enum
    {
        IDD = 1488,
        IDC_RECORD_GROUP = 1233,
        IDC_RECORD_LABEL = 1234,
        IDC_RECORD_DELAY = 1134,
        IDC_RECORD_UNIT = 1135,
        IDC_MAX_CHECK = 1103,
        IDC_MAX = 1104,
        IDC_MAX_UNIT = 1101,
        IDC_SAME_RECORDING = 1121,
        IDC_SAME_ANALYSIS = 1122,
        IDC_ANALYSIS_GROUP = 1235,
    };

    explicit CViewProtStageAnalyse(const tProtocolPageContext& context);

    // The value and unit of the maximum duration show only while the box is checked.
    void OnMaxDurationClicked();

    CViewEvent* GetFlow() const { return m_pFlow; }
    wxCheckBox* GetMaxCheck() const { return m_pMaxCheck; }
    CMyEdit* GetMax() const { return m_pMax; }
    wxChoice* GetMaxUnit() const { return m_pMaxUnit; }
    CMyEdit* GetRecordDelay() const { return m_pDelay; }
    wxChoice* GetRecordUnit() const { return m_pDelayUnit; }

private:
    CViewEvent* m_pFlow = nullptr;
    wxCheckBox* m_pMaxCheck = nullptr;
    CMyEdit* m_pMax = nullptr;
    wxChoice* m_pMaxUnit = nullptr;
    CMyEdit* m_pDelay = nullptr;
    wxChoice* m_pDelayUnit = nullptr;
};
