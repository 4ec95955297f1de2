#pragma once

// The group-by dialog: the chain of grouping levels of each protocol, each level active or not,
// in an order the user changes with Up and Down, and the order of tests inside the groups. Mode
// kGroupByWorkspace edits the experiment's general grouping; the tests list and the results page
// may instead follow it ("Wks", the same-as-workspace box).

#include "controls/PositionDialog.h"
#include "reports/GroupByChains.h"

#include <wx/treectrl.h>

#include <map>

class CExperiment;
class CReadOnlyCB;
class wxBitmapButton;
class wxCheckBox;
class wxStaticBoxSizer;
class wxStaticText;

class CDlgGroupBy : public CPositionDialog
{
public:
    enum
    {
        IDD = 406,
        IDC_SAME_AS_WORKSPACE = 1121,
        IDC_TREE = 1153,
        IDC_UP = 1012,
        IDC_DOWN = 1013,
        IDC_ORDER_BOX = 1352,
        IDC_ORDER_LABEL = 1353,
        IDC_ORDER = 1354,
        IDC_GROUP_LABEL = 1355,
    };

    // mode: kGroupByWorkspace, kGroupByTestsList or kGroupByResults (of idProtocol).
    CDlgGroupBy(wxWindow* parent, const CExperiment& experiment, int mode, int idProtocol,
                const wxString& groupBy, int order);

    // After OK.
    const wxString& GetGroupBy() const { return m_strResult; }
    int GetOrder() const { return m_nResultOrder; }

    // For tests and the owner: the tree, its levels and the move buttons.
    wxTreeCtrl* GetTree() const { return m_pTree; }
    const std::vector<tGroupChain>& GetChains() const { return m_Chains; }
    void MoveUp();
    void MoveDown();
    void SetSameAsWorkspace(bool same);
    // The chain and level an item shows; false for a protocol item.
    bool FindLevel(const wxTreeItemId& item, std::size_t& chain, std::size_t& level) const;

    bool TransferDataFromWindow() override;

private:
    void FillGroupTree();
    void UpdateMoveButtons();
    void ShowLevel(const wxTreeItemId& item, const tGroupLevel& level);
    wxString LevelText(const tGroupLevel& level) const;
    void Move(bool up);
    void ToggleCheck(const wxTreeItemId& item);
    wxString BuildGroupByText() const;
    int SelectedOrder() const;

    const CExperiment& m_Experiment;
    const int m_nMode;
    const int m_nProtocol;
    // What the tree started from, kept while the box shows the workspace's grouping.
    wxString m_strGroupBy;
    int m_nOrder;
    wxString m_strResult;
    int m_nResultOrder;

    std::vector<tGroupChain> m_Chains;
    std::map<wxTreeItemId, std::pair<std::size_t, std::size_t>> m_Items;
    wxTreeCtrl* m_pTree = nullptr;
    wxBitmapButton* m_pUp = nullptr;
    wxBitmapButton* m_pDown = nullptr;
    CReadOnlyCB* m_pOrder = nullptr;
    wxCheckBox* m_pSame = nullptr;
    std::vector<int> m_OrderData;
};
