#pragma once

// The panes of a stage's trials page: a trials pane edits one factor's name and trials, an
// animals pane the order of passage and the automatic assignment of animals to arenas. Both move
// left or right among the page's panes; the page lays them out and reads them back.
// User-interface thread only.

#include "protocol/Stage.h"

#include <wx/panel.h>

class CReadOnlyCB;
class wxBitmapButton;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxMouseEvent;
class wxTextCtrl;

// What the panes ask of the page that holds them. The page's window is told of changed trials
// by kMsgStagesChanged (WM_APP + 27).
class ITrialsPanesHost
{
public:
    virtual ~ITrialsPanesHost() = default;
    virtual wxWindow* GetHostWindow() = 0;
    // The pane one place earlier or later; -1 is the animals pane.
    virtual void MovePane(int pane, bool earlier) = 0;
    // The pane leaves the page's order for its free panes; false when it is the order's only one.
    virtual bool TakeOffPane(int pane) = 0;
    virtual void LayoutPanes() = 0;
};

class CViewTrials final : public wxPanel
{
public:
    enum
    {
        IDD = 680,
        IDC_LIST = 1018,
        IDC_ADD = 1012,
        IDC_REMOVE = 1013,
        IDC_FIRST = 1087,
        IDC_UP = 1015,
        IDC_DOWN = 1016,
        IDC_LAST = 1090,
        IDC_NAME_LABEL = 1681,
        IDC_NAME = 1029,
        IDC_DELETE_PANE = 1679,
        IDC_EARLIER = 1014,
        IDC_LATER = 1017,
    };
    enum EMove
    {
        kMoveFirst,
        kMoveUp,
        kMoveDown,
        kMoveLast,
    };

    CViewTrials(wxWindow* parent, int paneIndex, ITrialsPanesHost& host);
    ~CViewTrials() override;

    int GetPaneIndex() const { return m_nPaneIndex; }
    // The pane's own copy of the factor it edits.
    CFactor& GetFactor() { return m_Factor; }
    // The factor's copy and its name shown, its trials listed.
    void SetFactor(const CFactor& factor);
    // The factor as the page takes it back: named as the name edit reads.
    const CFactor& StoreFactor();
    void FillList();
    void UpdateButtons();

    void OnAddTrial();
    void OnRemoveTrials();
    void MoveTrial(EMove move);
    void OnDeletePane();
    // The end of an in-place rename; the page is told even when it was cancelled.
    void OnEndLabelEdit(wxListEvent& event);

    wxListCtrl* GetList() const { return m_pList; }
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxWindow* GetButton(int id) const;

private:
    void OnListMouse(wxMouseEvent& event);
    void EndRename();
    void TellHost();

    int m_nPaneIndex;
    ITrialsPanesHost& m_Host;
    bool m_bClosing = false;
    CFactor m_Factor;
    wxListCtrl* m_pList = nullptr;
    wxTextCtrl* m_pName = nullptr;
};

class CViewTrialAnimals final : public wxPanel
{
public:
    enum
    {
        IDD = 1486,
        IDC_EARLIER = 1014,
        IDC_LATER = 1017,
        IDC_ORDER_LABEL = 1353,
        IDC_ORDER = 1354,
        IDC_AUTO_ASSIGN = 1121,
        IDC_PICTURE = 1355,
    };

    CViewTrialAnimals(wxWindow* parent, ITrialsPanesHost& host);

    // The order of passage and the automatic assignment shown from the members below.
    void UpdateControls();
    // The chosen order, the previous value when none is chosen.
    int GetChosenOrder() const;
    bool IsAutoAssignChecked() const;

    int m_nOrderOfPassage = 0;
    int m_nAutoAssign = 1;

    CReadOnlyCB* GetOrderCombo() const { return m_pOrder; }
    wxCheckBox* GetAutoAssignCheck() const { return m_pAutoAssign; }

private:
    CReadOnlyCB* m_pOrder = nullptr;
    wxCheckBox* m_pAutoAssign = nullptr;
};
