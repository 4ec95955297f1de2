#pragma once

// The workspace pane: the open experiment as a tree (the experiment, its protocols, animals and
// tests nested by protocol, animal and user-field choices), a toolbar and a context menu. A click
// switches the main page or makes a test current; the pane remembers its state per experiment.
// The main frame owns it for the life of the program. User-interface thread only.

#include "app/ui/MyDockablePane.h"
#include "experiment/TestTreeWorkspace.h"

#include <wx/colour.h>
#include <wx/imaglist.h>
#include <wx/treebase.h>

#include <functional>
#include <memory>

class CViewTree;
class CExperiment;
class wxToolBar;
class wxTreeEvent;
struct CAppState;

class CViewWorkspace : public CMyDockablePane
{
public:
    // The tree control's id.
    static constexpr int kTreeId = 4;

    // state: the run states and the experiment; both outlive the pane.
    CViewWorkspace(wxWindow* parent, wxWindowID id, CAppState& state);
    ~CViewWorkspace() override;

    void FillTree(bool bRegroup);
    // The root item names the experiment: a renamed file keeps its tree.
    void SetRootText(const wxString& text);
    // The general grouping of the experiment's tests, edited in the group-by dialog.
    void GroupBy();
    void UpdateCurrentTestItem(bool bEnsureVisible);
    void SaveTreeState();
    void RetranslateGroups();
    // Over the tests group.
    void ExpandAll();
    void CollapseAll();
    void CollapseTests();
    // Pending, acquired, analysed, excluded: which tests the tree shows.
    const std::array<bool, 4>& GetShowFlags() const;
    void SetShowFlags(const std::array<bool, 4>& show);
    bool HasGroupingLevels() const;

    // The page setting of the workspace becomes false (nothing on the home page).
    void OnPressCloseButton(int page);
    // The setting of the workspace pane on a page, and its name; null on the home page.
    static bool* WorkspaceSettingOfPage(int page, wxString& name);
    // Set and written to Config/Generalities at once; nothing on the home page.
    static void StoreWorkspaceSetting(int page, bool show);

    CViewTree* GetTree() const { return m_pTree; }
    wxToolBar* GetToolBar() const { return m_pToolBar; }
    CWorkspaceTree* GetWorkspaceTree() const { return m_pWorkspace.get(); }
    // The tree's item of an ITestTree item, and back.
    wxTreeItemId ToTreeItem(ITestTree::Item item) const;
    ITestTree::Item FromTreeItem(const wxTreeItemId& item) const;

    // The colour behind the current test, by the application look.
    static wxColour CurrentTestColour(int appLook);

    // What the pane asks of the frame: show a page through its category; the application look.
    std::function<void(int page)> m_ShowPage;
    std::function<int()> m_GetPage;
    std::function<int()> m_GetAppLook;
    // Asked before another test is chosen while editing; true when every editing panel ended.
    std::function<bool()> m_AskEditingPanels;
    // The protocol commands of the application; the commands stay off without them.
    std::function<void()> m_NewProtocol;
    std::function<void(int idProtocol)> m_EditProtocol;
    // The animal dialog, on a new animal or on the tree's.
    std::function<void()> m_NewAnimal;
    std::function<void(CAnimal& animal)> m_EditAnimal;
    // The test dialog on a new test (animal preset, -1 none), and on a copy of a test's values.
    std::function<void(int idAnimal)> m_NewTest;
    std::function<void(int idTest)> m_CopyTest;

    // The context menu's commands, by their command ids.
    void OnCommand(int command);
    bool IsCommandEnabled(int command) const;
    // The menu as it is shown, built from the language's menu 174.
    std::unique_ptr<wxMenu> BuildContextMenu() const;

private:
    class CTreeAdapter;

    void CreateToolBar();
    void AdjustLayout();
    void ApplyCurrentHighlight();
    // A click at a point of the tree; false when it is refused.
    bool OnTreeClick(const wxPoint& point);
    void OnTreeLeftDown(wxMouseEvent& event);
    void OnTreeDoubleClick(wxMouseEvent& event);
    void OnSelChanging(wxTreeEvent& event);
    void OnTreeContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnPaint(wxPaintEvent& event);
    void CopyProtocol(int idProtocol);
    bool Busy() const;
    bool ActivityFlags() const;
    CExperiment& Experiment() const;

    CAppState& m_State;
    // Stands in while the state names no experiment (window tests of the frame).
    std::unique_ptr<CExperiment> m_pOwnExperiment;
    wxImageList m_Images;
    wxToolBar* m_pToolBar = nullptr;
    CViewTree* m_pTree = nullptr;
    std::unique_ptr<CTreeAdapter> m_pAdapter;
    std::unique_ptr<CWorkspaceTree> m_pWorkspace;
    ITestTree::Item m_highlighted = 0;
};
