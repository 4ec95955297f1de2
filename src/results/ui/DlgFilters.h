#pragma once

// The filters dialog: one result filter of a protocol in its three forms, each on its own page
// (tests checked in a tree, a simple logical condition on two fields, a formula), the page shown
// at OK deciding the filter's type. The previews show the tests that pass.

#include "animals/Field.h"
#include "controls/PositionDialog.h"
#include "protocol/Filter.h"

#include <wx/panel.h>
#include <wx/treebase.h>

#include <functional>
#include <vector>

class CExperiment;
class CProtocol;
class CReportGridCtrl;
class wxCheckListBox;
class wxChoice;
class wxListBox;
class wxSimplebook;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;

// The tests of the protocol with check boxes.
class CViewFilterTree : public wxPanel
{
public:
    enum
    {
        IDD = 421,
        IDC_GRID = 1172
    };
    CViewFilterTree(wxWindow* parent, CExperiment& experiment, int idProtocol, const wxString& list);
    // ",%d," of the checked tests.
    wxString GetCheckedTestIds() const;
    CReportGridCtrl* GetGrid() const { return m_pGrid; }

private:
    CReportGridCtrl* m_pGrid = nullptr;
};

// Shared by the two pages that preview: the grid of passing tests and its count.
class CViewFilterPreview : public wxPanel
{
public:
    CViewFilterPreview(wxWindow* parent, int id, CExperiment& experiment, int idProtocol);
    // The tests of the id list in the grid, and their count in the label.
    void ShowTests(const wxString& ids);
    void ClearTests();
    CReportGridCtrl* GetGrid() const { return m_pGrid; }
    wxStaticText* GetCount() const { return m_pCount; }

protected:
    CExperiment& m_Experiment;
    const int m_nProtocol;
    CReportGridCtrl* m_pGrid = nullptr;
    wxStaticText* m_pCount = nullptr;
};

class CViewFilterMath : public CViewFilterPreview
{
public:
    enum
    {
        IDD = 470,
        IDC_FORMULA = 1297,
        IDC_SYNTAX = 1303,
        IDC_OPERATORS = 1304,
        IDC_COUNT = 1301,
        IDC_ANALYSE = 1005,
    };
    CViewFilterMath(wxWindow* parent, CExperiment& experiment, int idProtocol, const wxString& stored,
                    const CFieldArray* fields);
    // The formula in its stored form.
    wxString GetFormula() const;
    void Analyse();
    // Inserts the text of a tree item at the caret.
    void InsertItem(wxTreeCtrl* tree, const wxTreeItemId& item);
    wxTextCtrl* GetFormulaEdit() const { return m_pFormula; }
    wxTreeCtrl* GetSyntaxTree() const { return m_pSyntax; }

private:
    void FillTree(wxTreeCtrl* tree, bool variables, bool operators);

    const CFieldArray* m_pFields;
    wxTextCtrl* m_pFormula = nullptr;
    wxTreeCtrl* m_pSyntax = nullptr;
    wxTreeCtrl* m_pOperators = nullptr;
};

class CViewFilterSimple : public CViewFilterPreview
{
public:
    enum
    {
        IDD = 1470,
        IDC_FIELD1 = 1360,
        IDC_FIELD2 = 1363,
        IDC_VALUES1 = 1361,
        IDC_VALUES2 = 1362,
        IDC_LOGIC = 1197,
        IDC_COUNT = 1301,
        IDC_ANALYSE = 1005,
    };
    CViewFilterSimple(wxWindow* parent, CExperiment& experiment, const CFilter& filter,
                      const CFieldArray* fields);

    struct tCondition
    {
        wxChoice* m_pField = nullptr;
        std::vector<int> m_FieldIds;
        wxCheckListBox* m_pValues = nullptr;
        std::vector<int> m_ValueIds;
        int m_nStored = -2;
    };
    void FillFieldCombo(tCondition& condition, int selected);
    void FillValueTree(tCondition& condition, const wxString& checked);
    void GetConditions(CFilter& filter) const;
    void Analyse();
    tCondition& First() { return m_First; }
    tCondition& Second() { return m_Second; }
    wxChoice* GetLogic() const { return m_pLogic; }
    void OnFieldChanged(tCondition& condition);

private:
    CFilter m_Filter;
    const CFieldArray* m_pFields;
    tCondition m_First;
    tCondition m_Second;
    wxChoice* m_pLogic = nullptr;
};

class CDlgFilters : public CPositionDialog
{
public:
    enum
    {
        IDD = 420,
        IDC_PAGES = 1125,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
    };
    enum Page
    {
        PAGE_TREE = 0,
        PAGE_SIMPLE = 1,
        PAGE_FORMULA = 2
    };

    // fields: the experiment's when null.
    CDlgFilters(wxWindow* parent, CExperiment& experiment, const CFilter& filter, const CProtocol* protocol,
                const CFieldArray* fields);

    // Off for an edit from the results page: OK then refuses a read-only experiment.
    bool m_bSkipReadOnlyCheck = true;

    const CFilter& GetFilter() const { return m_Filter; }
    bool TransferDataFromWindow() override;
    void SelectPage(int page);
    int GetPage() const { return m_nPage; }

    wxTextCtrl* GetNameEdit() const { return m_pName; }
    CViewFilterTree* GetTreePage() const { return m_pTree; }
    CViewFilterSimple* GetSimplePage() const { return m_pSimple; }
    CViewFilterMath* GetFormulaPage() const { return m_pMath; }
    // The help topic of the page shown.
    int GetHelpTopic() const;
    static std::function<void(int topic)> s_ShowHelp;

private:
    CExperiment& m_Experiment;
    CFilter m_Filter;
    const CProtocol* m_pProtocol;
    int m_nPage = -1;
    wxListBox* m_pPages = nullptr;
    wxTextCtrl* m_pName = nullptr;
    wxSimplebook* m_pBook = nullptr;
    CViewFilterTree* m_pTree = nullptr;
    CViewFilterSimple* m_pSimple = nullptr;
    CViewFilterMath* m_pMath = nullptr;
};
