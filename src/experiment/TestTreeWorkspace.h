#pragma once

// What the workspace pane does with its tree, apart from the window: the fill of the whole tree
// (the experiment, its protocols, animals and tests), the kinds and places of items, the state
// taken from the live tree and put back after a refill, the bold mark of the current test, and
// the expand and collapse commands. It works on any ITestTree. User-interface thread.

#include "experiment/TestTree.h"
#include "experiment/TestTreeState.h"

#include <wx/string.h>

#include <functional>

class CAnimal;
class CExperiment;

class CWorkspaceTree
{
public:
    using Item = ITestTree::Item;

    // Neither is owned; both outlive this object.
    CWorkspaceTree(ITestTree& tree, CExperiment& experiment) : m_tree(tree), m_experiment(experiment) {}

    // Rebuilds the tree. A first fill of the experiment applies the saved state (loadSaved gives
    // its text); later ones keep what the live tree shows; regroup brings every node of the
    // tests group back expanded.
    void Fill(bool bRegroup, const std::function<wxString()>& loadSaved);
    // The group texts after a language change; the lone root's without an experiment.
    void RetranslateGroups();

    // kItem*; the selected item without an argument.
    int GetItemKind(Item item) const;
    int GetItemKind() const { return GetItemKind(m_tree.GetSelection()); }
    // The animal of an animal node; null for another kind or an animal gone.
    CAnimal* GetItemAnimal(Item item) const;
    tTreePosition GetItemPosition(Item item) const;
    // 0 when the place no longer exists.
    Item FindItemByPosition(const tTreePosition& position) const;
    // The depth-first first test item of that test in the tests group.
    Item FindTestItem(int idTest) const;

    // The expansion, the places and the collapsed nodes of the live tree into m_State.
    void CaptureTreeState();
    // The text to store: the live state, version 4.
    wxString CaptureStateText();

    // Moves the bold mark and the current-test image to the experiment's current test.
    void UpdateCurrentTestItem(bool bEnsureVisible);

    // Over the nodes of the tests group that have children.
    void ExpandAll();
    void CollapseAll();
    // Every group level expanded, the lowest groups (those holding tests) collapsed.
    void CollapseTests();
    // The expand and collapse commands need a grouping level somewhere.
    bool HasGroupingLevels() const;

    Item GetProtocolsGroup() const { return m_protocols; }
    Item GetTestsGroup() const { return m_tests; }
    Item GetAnimalsGroup() const { return m_animals; }
    Item GetCurrentTestItem() const { return m_currentItem; }

    tWorkspaceTreeState m_State;

private:
    void FillEmpty();
    void CollectCollapsedNodes(Item node, const wxString& prefix, wxString& list) const;
    int AncestorId(Item item) const;
    bool AncestorsMatch(Item item, const std::vector<int>& ancestors) const;
    Item FindGroupItem(Item node, const tTreePosition& position) const;
    bool GroupExpanded(Item group) const;
    void ForgetCurrentItem();

    ITestTree& m_tree;
    CExperiment& m_experiment;
    Item m_protocols = 0;
    Item m_tests = 0;
    Item m_animals = 0;
    Item m_currentItem = 0;
    int m_nCurrentId = -1;
};
