/*
 * Keeps the workspace tree in step with the experiment: it rebuilds the tree, remembers what was
 * expanded, selected and scrolled to, and marks the current test. Items are mere handles that die
 * with each rebuild, so Fill first turns what it must keep into ids and key paths in m_State, then
 * empties and refills the tree, and at last looks the places up again. The handles of the three
 * groups and of the current item are shared by nearly all methods and have to be reset whenever
 * the tree is emptied. An item's kind is worked out from its image, its handle and its parent.
 */
#include "experiment/TestTreeWorkspace.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/TestTreeFill.h"

#include <cstdint>
#include <utility>

namespace
{

constexpr int kMaxAncestors = 100;

// The item data the earlier form of stored positions held for a choice node.
int PackedChoice(const tTreeItemData& data)
{
    return static_cast<int>((static_cast<std::uint32_t>(data.m_Id) << 16) |
                            (static_cast<std::uint32_t>(data.m_SubId) & 0xFFFFu));
}

} // namespace

// Leaves a bold root without children. Fill relies on that: a childless root tells it there is no
// earlier fill whose state could be captured.
void CWorkspaceTree::FillEmpty()
{
    m_tree.DeleteAllItems();
    // The group handles went with the items. Methods that test them for 0 then do nothing.
    m_protocols = m_tests = m_animals = 0;
    const wxString text = m_experiment.IsOpen() && m_experiment.IsLoading()
                              ? FormatLang(IDS_OPENING_OF, m_experiment.GetFileTitle())
                              : LangString(IDS_NO_EXPERIMENT);
    const Item root = m_tree.AddRoot(text, kTreeImgExperiment);
    m_tree.SetItemBold(root, true);
}

// A childless group counts as expanded, since Expand has no effect on it. Otherwise an empty group
// would be remembered as collapsed and stay closed once it gets its first child. A handle of 0
// gives true as well.
bool CWorkspaceTree::GroupExpanded(Item group) const
{
    return !m_tree.HasChildren(group) || m_tree.IsExpanded(group);
}

// Rebuilds the whole tree. Without bRegroup the earlier state is kept, or read through loadSaved
// when there was no earlier fill; with it, only what survives a change of the grouping is kept.
// The show flags of m_State are left alone when the state comes from the tree.
void CWorkspaceTree::Fill(bool bRegroup, const std::function<wxString()>& loadSaved)
{
    // Must come before the tree is emptied: UpdateCurrentTestItem would otherwise reset the image
    // of an item that no longer exists.
    ForgetCurrentItem();
    if (!m_experiment.IsOpen() || m_experiment.IsLoading())
    {
        FillEmpty();
        UpdateCurrentTestItem(false);
        return;
    }
    const bool previousFill = m_tree.HasChildren(m_tree.GetRootItem());
    if (!bRegroup)
    {
        if (previousFill)
            CaptureTreeState();
        else
        {
            m_State = ParseTreeState(loadSaved ? loadSaved() : wxString());
        }
    }
    else
    {
        // New grouping levels give the nodes below the protocols other key paths, so the collapsed
        // list and the selection are dropped. A first visible item inside those levels becomes the
        // tests group, while protocol nodes exist under any grouping and are kept.
        m_State.m_bRootExpanded = true;
        m_State.m_bTestsExpanded = true;
        m_State.m_bProtocolsExpanded = GroupExpanded(m_protocols);
        m_State.m_bAnimalsExpanded = GroupExpanded(m_animals);
        m_State.m_FirstVisible = GetItemPosition(m_tree.GetFirstVisibleItem());
        switch (m_State.m_FirstVisible.m_Kind)
        {
        case kItemNone:
        case kItemTestAnimal:
        case kItemTest:
        case kItemChoice:
            m_State.m_FirstVisible = tTreePosition();
            m_State.m_FirstVisible.m_Kind = kItemTestsGroup;
            break;
        default:
            break;
        }
        m_State.m_Selected = tTreePosition();
        m_State.m_strCollapsed.clear();
    }

    // All old handles are invalid from here on; whatever is needed from the old tree must be in
    // m_State by now.
    m_tree.DeleteAllItems();
    const Item root = m_tree.AddRoot(m_experiment.GetFileTitle(), kTreeImgExperiment);
    m_tree.SetItemBold(root, true);
    // Protocols keep the experiment's order here, while animals go in sorted. Both carry their
    // ids, by which positions find them again.
    m_protocols = m_tree.AppendItem(root, LangString(IDS_PROTOCOLS), kTreeImgGroup);
    for (const auto& protocol : m_experiment.Protocols())
        m_tree.AppendItem(m_protocols, protocol->m_Name, kTreeImgProtocol, {protocol->m_Id, -1});
    m_animals = m_tree.AppendItem(root, LangString(IDS_ANIMALS), kTreeImgGroup);
    for (const auto& animal : m_experiment.Animals())
        m_tree.InsertSorted(m_animals, animal->m_Name, kTreeImgAnimal, {animal->m_Id, -1});
    m_tests = m_tree.AppendItem(root, LangString(IDS_TESTS), kTreeImgTestsGroup);
    FillTestTree(m_experiment, m_tree, m_tests, m_State.m_strCollapsed, m_State.m_Show);

    // Done after the fill, because expanding an item that has no children yet would have no
    // effect.
    const std::pair<Item, bool> groups[] = {{root, m_State.m_bRootExpanded},
                                            {m_protocols, m_State.m_bProtocolsExpanded},
                                            {m_animals, m_State.m_bAnimalsExpanded},
                                            {m_tests, m_State.m_bTestsExpanded}};
    for (const auto& [item, expanded] : groups)
    {
        if (expanded)
            m_tree.Expand(item, true);
    }
    // Places that no longer exist fall back to the root. So does the selection after a load, since
    // ParseTreeState returns it as kItemNone and the lookup then gives 0.
    Item first = FindItemByPosition(m_State.m_FirstVisible);
    m_tree.SetFirstVisibleItem(first ? first : root);
    Item selected = FindItemByPosition(m_State.m_Selected);
    m_tree.SelectItem(selected ? selected : root);
    // Comes last because it looks at the selection first. With false it does not scroll, so the
    // place just restored stays at the top.
    UpdateCurrentTestItem(false);
}

// Changes texts in place, so expansion, selection and scroll position need no capture. Protocol
// and animal names are not touched.
void CWorkspaceTree::RetranslateGroups()
{
    const std::pair<Item, int> groups[] = {
        {m_protocols, IDS_PROTOCOLS}, {m_animals, IDS_ANIMALS}, {m_tests, IDS_TESTS}};
    for (const auto& [item, text] : groups)
    {
        if (item)
            m_tree.SetItemText(item, LangString(text));
    }
    if ((!m_experiment.IsOpen() || m_experiment.IsLoading()) && m_tree.GetRootItem())
        m_tree.SetItemText(m_tree.GetRootItem(), LangString(IDS_NO_EXPERIMENT));
}

// Reads the kind from the image, so changing an item's image can change its kind. The images of
// test states all end in the default branch; they must stay apart from the group, protocol and
// animal images.
int CWorkspaceTree::GetItemKind(Item item) const
{
    if (!item)
        return kItemNone;
    const int image = m_tree.GetItemImage(item);
    if (image < 0 || image >= kTreeImageCount)
        return kItemNone;
    if (item == m_tree.GetRootItem() || image == kTreeImgExperiment)
        return kItemRoot;
    switch (image)
    {
    case kTreeImgGroup:
    case kTreeImgTestsGroup:
        // Choice nodes carry the same image as the tests group, so the three known handles are
        // compared first and whatever remains is a choice.
        if (item == m_protocols)
            return kItemProtocolsGroup;
        if (item == m_tests)
            return kItemTestsGroup;
        if (item == m_animals)
            return kItemAnimalsGroup;
        return kItemChoice;
    case kTreeImgProtocol:
        return kItemProtocol;
    case kTreeImgAnimal:
        // The parent decides: directly below the animals group it is a listed animal, anywhere
        // else a grouping node among the tests.
        return m_tree.GetItemParent(item) == m_animals ? kItemAnimal : kItemTestAnimal;
    default:
        return kItemTest;
    }
}

// Null for other kinds of item and when no animal with the item's id is found, so callers have to
// check.
CAnimal* CWorkspaceTree::GetItemAnimal(Item item) const
{
    const int kind = GetItemKind(item);
    if (kind != kItemTestAnimal && kind != kItemAnimal)
        return nullptr;
    return m_experiment.FindAnimal(m_tree.GetItemData(item).m_Id);
}

// The number stored for one step up the tree. Protocol 3 gives 3, a choice of -1 gives 65535, and
// the root and the groups give 0.
int CWorkspaceTree::AncestorId(Item item) const
{
    const tTreeItemData data = m_tree.GetItemData(item);
    switch (GetItemKind(item))
    {
    case kItemTestAnimal:
    {
        const CAnimal* animal = GetItemAnimal(item);
        return animal ? animal->m_Id : data.m_Id;
    }
    case kItemChoice:
        return ChoiceKey(data.m_SubId);
    default:
        return data.m_Id;
    }
}

// Describes an item by ids, so that it can be found again in a rebuilt tree. An animal or a choice
// can occur in several branches, for example under two protocols, so for these the way up is
// stored too. Tests and protocols are identified by kind and id alone.
tTreePosition CWorkspaceTree::GetItemPosition(Item item) const
{
    tTreePosition position;
    position.m_Kind = GetItemKind(item);
    const tTreeItemData data = m_tree.GetItemData(item);
    switch (position.m_Kind)
    {
    case kItemProtocol:
        position.m_Id = data.m_Id;
        // GetItemKind gives the same kind for protocols in both groups; the parent separates them
        // here.
        if (m_tree.GetItemParent(item) == m_tests)
            position.m_Kind = kItemTestProtocol;
        break;
    case kItemTest:
        position.m_Id = data.m_Id;
        break;
    case kItemChoice:
        position.m_Id = data.m_Id;
        position.m_SubId = ChoiceKey(data.m_SubId);
        break;
    case kItemTestAnimal:
    case kItemAnimal:
        if (const CAnimal* animal = GetItemAnimal(item))
            position.m_Id = animal->m_Id;
        break;
    default:
        break;
    }
    if (position.m_Kind == kItemTestAnimal || position.m_Kind == kItemChoice)
    {
        // Nearest ancestor first, up to and including the root: a choice directly below protocol 3
        // gets {3, 0, 0}, the zeros being the tests group and the root.
        Item up = m_tree.GetItemParent(item);
        for (int depth = 0; up && depth < kMaxAncestors; ++depth, up = m_tree.GetItemParent(up))
            position.m_Ancestors.push_back(AncestorId(up));
    }
    return position;
}

// Climbs from the item in step with the stored list. The list may end before the root is reached,
// so an empty one matches any place; one longer than the way up does not match.
bool CWorkspaceTree::AncestorsMatch(Item item, const std::vector<int>& ancestors) const
{
    Item up = m_tree.GetItemParent(item);
    for (int stored : ancestors)
    {
        if (!up)
            return false;
        const int kind = GetItemKind(up);
        const tTreeItemData data = m_tree.GetItemData(up);
        bool same = false;
        // When the ancestor's animal is not found there is nothing to compare, and the step counts
        // as equal.
        if (kind == kItemTestAnimal)
        {
            const CAnimal* animal = GetItemAnimal(up);
            same = !animal || animal->m_Id == stored;
        }
        else if (kind == kItemChoice)
            same = stored == ChoiceKey(data.m_SubId) || stored == PackedChoice(data);
        else
            same = stored == data.m_Id;
        if (!same)
            return false;
        up = m_tree.GetItemParent(up);
    }
    return true;
}

// Searches depth first and returns the first match, or 0. Kinds are compared before ids, since ids
// of tests, fields and animals may coincide.
ITestTree::Item CWorkspaceTree::FindGroupItem(Item node, const tTreePosition& position) const
{
    for (Item child = m_tree.GetFirstChild(node); child; child = m_tree.GetNextSibling(child))
    {
        if (GetItemKind(child) == position.m_Kind)
        {
            const tTreeItemData data = m_tree.GetItemData(child);
            bool match = false;
            switch (position.m_Kind)
            {
            case kItemTest:
                match = data.m_Id == position.m_Id;
                break;
            case kItemChoice:
                match = data.m_Id == position.m_Id && ChoiceKey(data.m_SubId) == position.m_SubId &&
                        AncestorsMatch(child, position.m_Ancestors);
                break;
            case kItemTestAnimal:
            {
                const CAnimal* animal = GetItemAnimal(child);
                match =
                    animal && animal->m_Id == position.m_Id && AncestorsMatch(child, position.m_Ancestors);
                break;
            }
            default:
                break;
            }
            if (match)
                return child;
        }
        // Goes on below nodes of the wanted kind too, because a choice node can lie beneath
        // another choice node.
        if (const Item found = FindGroupItem(child, position))
            return found;
    }
    return 0;
}

// The reverse of GetItemPosition. It gives 0 for kItemNone, for ids that are gone and for a group
// that does not exist, so callers need a fallback.
ITestTree::Item CWorkspaceTree::FindItemByPosition(const tTreePosition& position) const
{
    const auto firstChild = [this](Item group, auto&& matches) -> Item
    {
        for (Item child = m_tree.GetFirstChild(group); child; child = m_tree.GetNextSibling(child))
        {
            if (matches(child))
                return child;
        }
        return 0;
    };
    switch (position.m_Kind)
    {
    case kItemRoot:
        return m_tree.GetRootItem();
    case kItemProtocolsGroup:
        return m_protocols;
    case kItemTestsGroup:
        return m_tests;
    case kItemAnimalsGroup:
        return m_animals;
    case kItemProtocol:
        return firstChild(m_protocols,
                          [&](Item child) { return m_tree.GetItemData(child).m_Id == position.m_Id; });
    case kItemAnimal:
        return firstChild(m_animals,
                          [&](Item child)
                          {
                              const CAnimal* animal = GetItemAnimal(child);
                              return animal && animal->m_Id == position.m_Id;
                          });
    case kItemTestProtocol:
        return firstChild(m_tests,
                          [&](Item child) {
                              // Compared with kItemProtocol, because kItemTestProtocol occurs in
                              // positions and is not a result of GetItemKind.
                              return GetItemKind(child) == kItemProtocol &&
                                     m_tree.GetItemData(child).m_Id == position.m_Id;
                          });
    case kItemTestAnimal:
    case kItemTest:
    case kItemChoice:
        return m_tests ? FindGroupItem(m_tests, position) : 0;
    default:
        return 0;
    }
}

ITestTree::Item CWorkspaceTree::FindTestItem(int idTest) const
{
    tTreePosition position;
    position.m_Kind = kItemTest;
    position.m_Id = idTest;
    return m_tests ? FindGroupItem(m_tests, position) : 0;
}

// Adds the path of each collapsed node below the given one, followed by a bar. FillTestTree looks
// these paths up as text, so a change to a key's format has to be made in both places.
void CWorkspaceTree::CollectCollapsedNodes(Item node, const wxString& prefix, wxString& list) const
{
    const Item first = m_tree.GetFirstChild(node);
    // Tests are leaves and have nothing to remember, so a level that starts with a test ends the
    // recursion.
    if (!first || GetItemKind(first) == kItemTest)
        return;
    // Siblings in the tests group are all of one kind.
    const int kind = GetItemKind(first);
    for (Item child = first; child; child = m_tree.GetNextSibling(child))
    {
        // A node without children cannot be expanded and would otherwise be listed as collapsed.
        if (!m_tree.HasChildren(child))
            continue;
        const tTreeItemData data = m_tree.GetItemData(child);
        wxString key;
        switch (kind)
        {
        case kItemProtocol:
        case kItemTestProtocol:
            key = wxString::Format("p%d", data.m_Id);
            break;
        case kItemTestAnimal:
        case kItemAnimal:
            if (const CAnimal* animal = GetItemAnimal(child))
                key = wxString::Format("a%d", animal->m_Id);
            break;
        case kItemTest:
            key = wxString::Format("%d", data.m_Id);
            break;
        case kItemChoice:
            key = wxString::Format("u%d", ChoiceKey(data.m_SubId));
            break;
        default:
            break;
        }
        const wxString path = prefix + key;
        if (!m_tree.IsExpanded(child))
            list += path + "|";
        // Runs for collapsed nodes as well, so what was closed inside them is kept. Protocol 3 and
        // its choice 5, both collapsed, give "p3|p3u5|".
        CollectCollapsedNodes(child, path, list);
    }
}

// Replaces all of m_State but the show flags, which the tree does not hold. It has to run while
// the old items still exist.
void CWorkspaceTree::CaptureTreeState()
{
    const Item root = m_tree.GetRootItem();
    const std::pair<bool*, Item> flags[] = {{&m_State.m_bRootExpanded, root},
                                            {&m_State.m_bProtocolsExpanded, m_protocols},
                                            {&m_State.m_bAnimalsExpanded, m_animals},
                                            {&m_State.m_bTestsExpanded, m_tests}};
    for (const auto& [flag, item] : flags)
        *flag = GroupExpanded(item);
    const Item selected = m_tree.GetSelection();
    m_State.m_Selected = selected ? GetItemPosition(selected) : tTreePosition();
    const Item first = m_tree.GetFirstVisibleItem();
    m_State.m_FirstVisible = first ? GetItemPosition(first) : tTreePosition();
    m_State.m_strCollapsed.clear();
    if (m_tests)
        CollectCollapsedNodes(m_tests, wxString(), m_State.m_strCollapsed);
    // The leading bar lets the first entry be found as "|p3|" like the others: "p3|p3u5|" becomes
    // "|p3|p3u5|".
    if (!m_State.m_strCollapsed.empty())
        m_State.m_strCollapsed.Prepend("|");
}

wxString CWorkspaceTree::CaptureStateText()
{
    CaptureTreeState();
    return FormatTreeState(m_State);
}

// Drops the mark without touching the tree, so it can be called whether or not the item still
// exists.
void CWorkspaceTree::ForgetCurrentItem()
{
    m_currentItem = 0;
    m_nCurrentId = -1;
}

// Moves the bold mark and the image to the current test. Calling it again for the same test renews
// the image, so it also serves after a change of the test's state.
void CWorkspaceTree::UpdateCurrentTestItem(bool bEnsureVisible)
{
    const int idCurrent = m_experiment.m_CurrentTest.m_Id;
    const bool hasCurrent = idCurrent >= 0;
    // The current test changed or there is none: the old item loses its bold mark first. If its
    // test has been removed, the item is left as it is.
    if (!hasCurrent || idCurrent != m_nCurrentId)
    {
        if (m_currentItem)
        {
            if (const CInfosTest* test = m_experiment.FindTest(m_tree.GetItemData(m_currentItem).m_Id))
            {
                m_tree.SetItemImage(m_currentItem, test->GetStatusIcon(m_experiment, false));
                m_tree.SetItemBold(m_currentItem, false);
            }
        }
        ForgetCurrentItem();
        if (!hasCurrent)
            return;
    }
    // The id is unchanged but the item stands for another test, so the handle is dropped and
    // searched for again.
    if (m_currentItem && m_tree.GetItemData(m_currentItem).m_Id != idCurrent)
        ForgetCurrentItem();
    if (!m_currentItem)
    {
        // The selected item is often the one wanted, and checking it saves a walk through the
        // whole tests group.
        const Item selected = m_tree.GetSelection();
        if (selected && GetItemKind(selected) == kItemTest && m_tree.GetItemData(selected).m_Id == idCurrent)
            m_currentItem = selected;
    }
    if (!m_currentItem)
        m_currentItem = FindTestItem(idCurrent);
    // The test has no item, for instance because its state is not shown. Resetting the id as well
    // makes the next call start afresh.
    if (!m_currentItem)
    {
        ForgetCurrentItem();
        return;
    }
    m_nCurrentId = idCurrent;
    if (const CInfosTest* test = m_experiment.FindTest(idCurrent))
        m_tree.SetItemImage(m_currentItem, test->GetStatusIcon(m_experiment, true));
    m_tree.SetItemBold(m_currentItem, true);
    if (bEnsureVisible)
        m_tree.EnsureVisible(m_currentItem);
}

namespace
{

// CollapseTests closes the nodes that hold tests directly and opens those above them.
enum class Spread
{
    ExpandAll,
    CollapseAll,
    CollapseTests
};

// Handles a node's children before the node, and enters collapsed nodes too, so the whole depth is
// set. The starting node keeps its own expansion.
void SpreadOver(ITestTree& tree, const CWorkspaceTree& workspace, ITestTree::Item node, Spread how)
{
    for (ITestTree::Item child = tree.GetFirstChild(node); child; child = tree.GetNextSibling(child))
    {
        if (!tree.HasChildren(child))
            continue;
        SpreadOver(tree, workspace, child, how);
        bool expand = how == Spread::ExpandAll;
        // The first child speaks for all, since siblings here are of one kind. With protocol 3,
        // animal 7 and its tests, the animal's node is closed and the protocol's opened.
        if (how == Spread::CollapseTests)
            expand = workspace.GetItemKind(tree.GetFirstChild(child)) != kItemTest;
        tree.Expand(child, expand);
    }
}

} // namespace

void CWorkspaceTree::ExpandAll()
{
    if (m_tests)
        SpreadOver(m_tree, *this, m_tests, Spread::ExpandAll);
}

void CWorkspaceTree::CollapseAll()
{
    if (m_tests)
        SpreadOver(m_tree, *this, m_tests, Spread::CollapseAll);
}

// Leaves the grouping visible down to its last level, with the tests folded away.
void CWorkspaceTree::CollapseTests()
{
    if (m_tests)
        SpreadOver(m_tree, *this, m_tests, Spread::CollapseTests);
}

// One list with an entry is enough, whichever protocol it belongs to; null lists are passed over.
bool CWorkspaceTree::HasGroupingLevels() const
{
    if (!m_experiment.IsOpen() || m_experiment.IsLoading())
        return false;
    for (const auto& entry : m_experiment.m_GroupByLists)
    {
        if (entry && !entry->m_Items.empty())
            return true;
    }
    return false;
}
