#pragma once

// Makes many tests at once for one protocol: one for every checked animal and every combination
// of the checked choices of the protocol's list fields, each test titled by the protocol's naming
// template. The tests are written on a worker under the progress window, on its own connection;
// the experiment's map takes them on this thread once the worker is done.

#include "controls/PositionDialog.h"
#include "experiment/TestBulk.h"

#include <wx/treelist.h>

#include <vector>

class CExperiment;
class CField;
class CReadOnlyCB;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class CDlgCreateTests : public CPositionDialog
{
public:
    enum
    {
        IDD = 576,
        IDC_PROTOCOL_LABEL = 1175,
        IDC_PROTOCOL = 1154,
        IDC_PROTOCOL_ANIMALS = 1637,
        IDC_NAME_BOX = 1537,
        IDC_NAME = 1045,
        IDC_AUTO = 1540,
        IDC_ANIMALS_BOX = 1545,
        IDC_ANIMALS = 1534,
        IDC_CHECK_ANIMALS = 1013,
        IDC_UNCHECK_ANIMALS = 1014,
        IDC_FIELDS_BOX = 1546,
        IDC_FIELDS = 1570,
        IDC_CHECK_FIELDS = 1015,
        IDC_UNCHECK_FIELDS = 1016,
        IDC_COUNT = 1536,
        IDC_SKIP_EXISTING = 1121,
    };

    CDlgCreateTests(wxWindow* parent, CExperiment& experiment);

    void SelectProtocol(int index);
    // The animals again; resetChecks checks every one, else the checked ones stay checked.
    void FillAnimals(bool resetChecks);
    void CheckAllAnimals(bool check);
    void CheckAllNodes(bool check);
    // As a click on the node's box: the node changes state, then its field or choices follow.
    void ClickNode(wxTreeListItem item);
    // The planned count, shown; collect also keeps the checked animals and choices for the run.
    int CountTests(bool collect);
    // The run and its report; false leaves the dialog open.
    bool Store();

    wxListCtrl* GetAnimals() const { return m_pAnimals; }
    wxTreeListCtrl* GetFields() const { return m_pTree; }
    CReadOnlyCB* GetProtocols() const { return m_pProtocols; }
    wxCheckBox* GetSkipExisting() const { return m_pSkip; }
    wxCheckBox* GetProtocolAnimals() const { return m_pOnlyProtocol; }
    wxString GetCountText() const;
    wxString GetNameText() const;
    // The tree's nodes in order: a field node's choice is -1.
    struct tNode
    {
        wxTreeListItem m_Item;
        const CField* m_pField = nullptr;
        int m_IdChoice = -1;
    };
    const std::vector<tNode>& GetNodes() const { return m_Nodes; }
    const tBulkPlan& GetPlan() const { return m_Plan; }
    const tBulkResult& GetResult() const { return m_Result; }

    bool TransferDataFromWindow() override;

private:
    const CProtocol* SelectedProtocol() const;
    void FillTree();
    void ShowNameTemplate();
    void OnTreeChecked(wxTreeListEvent& event);
    void ApplyNodeRule(wxTreeListItem item);
    void OnAnimalChecked(wxListEvent& event);
    const tNode* FindNode(wxTreeListItem item) const;
    void RunWorker();

    CExperiment& m_Experiment;
    CReadOnlyCB* m_pProtocols = nullptr;
    wxCheckBox* m_pOnlyProtocol = nullptr;
    wxTextCtrl* m_pName = nullptr;
    wxCheckBox* m_pAuto = nullptr;
    wxListCtrl* m_pAnimals = nullptr;
    wxTreeListCtrl* m_pTree = nullptr;
    wxStaticText* m_pCount = nullptr;
    wxCheckBox* m_pSkip = nullptr;
    std::vector<tNode> m_Nodes;
    // The list's rows by animal id, as the list shows them.
    std::vector<const CAnimal*> m_ListAnimals;
    tBulkPlan m_Plan;
    tBulkResult m_Result;
    int m_nPlanned = 0;
    // Clear while the dialog fills or changes the lists, so that their notices do not recount.
    bool m_bInitialised = false;
};
