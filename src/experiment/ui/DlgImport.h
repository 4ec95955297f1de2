#pragma once

// Import from another experiment file: the file is chosen, checked and listed in a tree with
// check boxes; the ticked items are imported under the progress dialog, all of them or none.

#include "controls/PositionDialog.h"
#include "experiment/ExperimentImport.h"

#include <wx/treectrl.h>

class CExperiment;
class wxTextCtrl;

class CDlgImport : public CPositionDialog
{
public:
    enum
    {
        IDD = 525,
        IDC_PATH = 1375,
        IDC_BROWSE = 1012,
        IDC_TREE = 1376,
        IDC_FILE_LABEL = 1377
    };
    enum Root
    {
        ROOT_PROTOCOLS,
        ROOT_ANIMAL_FIELDS,
        ROOT_ANIMALS,
        ROOT_VIDEOS,
        ROOT_COUNT
    };

    // refreshTarget: the main frame, told to refresh its panes after an import (not owned).
    CDlgImport(wxWindow* parent, CExperiment& experiment, wxEvtHandler* refreshTarget);

    // The file chooser, then LoadFile; posted once the dialog shows.
    void Browse();
    // Checks, copies and lists the file; false with its message told.
    bool LoadFile(const wxString& path);
    // Imports the ticked items; true when the dialog may close.
    bool Import();

    wxTreeCtrl* GetTree() const { return m_pTree; }
    wxTreeItemId GetRoot(Root root) const { return m_Roots[root]; }
    bool IsChecked(const wxTreeItemId& item) const;
    // As a click on the item's check box: a root ticks its children, a child its root.
    void ToggleItem(const wxTreeItemId& item);
    const CImportSource& GetSource() const { return m_Source; }

    bool TransferDataFromWindow() override;

private:
    void SetChecked(const wxTreeItemId& item, bool checked);
    void ClearTree();
    void UpdateImportButton();
    tImportRequest CheckedItems(int& ticked) const;

    CExperiment& m_Experiment;
    wxEvtHandler* m_pRefreshTarget;
    CImportSource m_Source;
    wxTextCtrl* m_pPath = nullptr;
    wxTreeCtrl* m_pTree = nullptr;
    wxTreeItemId m_Roots[ROOT_COUNT];
};
