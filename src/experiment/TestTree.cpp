/*
 * Keeps a tree of labelled items in memory behind the ITestTree interface. An Item is the address
 * of a Node cast to a handle, with 0 for none, and it stays valid until that node is deleted. Each
 * node owns its children and points back to its parent without owning it, so removing a node frees
 * its whole subtree. The tree also remembers a few handles, such as the selection, which Forget
 * must clear before their nodes go away.
 */
#include "experiment/TestTree.h"

#include <algorithm>

// Case decides only between texts that are otherwise equal, so 0 means identical texts and the
// order never depends on which was inserted first.
int CompareTreeTexts(const wxString& a, const wxString& b)
{
    const int noCase = a.CmpNoCase(b);
    return noCase != 0 ? noCase : a.Cmp(b);
}

// Inserts before the first sibling that sorts after text: "D" among "A", "C", "E" goes to index 2.
// Equal texts go behind those already there. The children must already be in CompareTreeTexts
// order, or the place found is not the right one.
ITestTree::Item ITestTree::InsertSorted(Item parent, const wxString& text, int image, tTreeItemData data)
{
    std::size_t index = 0;
    for (Item child = GetFirstChild(parent); child; child = GetNextSibling(child), ++index)
    {
        if (CompareTreeTexts(GetItemText(child), text) > 0)
            return InsertItem(parent, index, text, image, data);
    }
    return InsertItem(parent, kAppend, text, image, data);
}

struct CTestTree::Node
{
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    wxString text;
    int image = 0;
    tTreeItemData data;
    bool expanded = false;
    bool bold = false;
};

// Constructor and destructor are defined here, below Node, because destroying the owned root needs
// the complete type.
CTestTree::CTestTree() = default;
CTestTree::~CTestTree() = default;

// The cast checks nothing: 0 becomes a null pointer, which the methods test for, but any other
// value must be a handle of a node that still exists.
CTestTree::Node* CTestTree::NodeOf(Item item) const
{
    return reinterpret_cast<Node*>(item);
}

ITestTree::Item CTestTree::GetRootItem() const
{
    return reinterpret_cast<Item>(m_root.get());
}

// A tree has one root, so an existing tree is dropped first along with its remembered handles.
ITestTree::Item CTestTree::AddRoot(const wxString& text, int image)
{
    DeleteAllItems();
    m_root = std::make_unique<Node>();
    m_root->text = text;
    m_root->image = image;
    m_root->data = {};
    return GetRootItem();
}

ITestTree::Item CTestTree::InsertItem(Item parent, std::size_t before, const wxString& text, int image,
                                      tTreeItemData data)
{
    Node* owner = NodeOf(parent);
    if (!owner)
        return 0;
    auto node = std::make_unique<Node>();
    node->parent = owner;
    node->text = text;
    node->image = image;
    node->data = data;
    // The address is taken before the move empties node. It stays the same when the vector grows
    // or shifts, since only the owning pointers move, and this is what keeps Items stable.
    Node* raw = node.get();
    // A position past the end is cut to the number of children and so appends: with 3 children, 10
    // becomes 3.
    const std::size_t at = std::min(before, owner->children.size());
    owner->children.insert(owner->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    return reinterpret_cast<Item>(raw);
}

// Covers the whole subtree, because a remembered handle may belong to any descendant. A handle
// left behind would point to freed memory, or to a new node that happens to get the same address.
void CTestTree::Forget(const Node* node)
{
    const Item item = reinterpret_cast<Item>(node);
    if (m_selection == item)
        m_selection = 0;
    if (m_firstVisible == item)
        m_firstVisible = 0;
    if (m_lastEnsured == item)
        m_lastEnsured = 0;
    for (const auto& child : node->children)
        Forget(child.get());
}

void CTestTree::Delete(Item item)
{
    Node* node = NodeOf(item);
    if (!node)
        return;
    // Must come before the removal, since it walks the nodes that are about to be freed.
    Forget(node);
    if (!node->parent)
    {
        m_root.reset();
        return;
    }
    auto& siblings = node->parent->children;
    // Erasing the owning pointer destroys the node and its descendants, so node must not be used
    // afterwards.
    std::erase_if(siblings, [node](const std::unique_ptr<Node>& child) { return child.get() == node; });
}

void CTestTree::DeleteAllItems()
{
    m_root.reset();
    m_selection = m_firstVisible = m_lastEnsured = 0;
}

ITestTree::Item CTestTree::GetItemParent(Item item) const
{
    const Node* node = NodeOf(item);
    return node ? reinterpret_cast<Item>(node->parent) : 0;
}

ITestTree::Item CTestTree::GetFirstChild(Item item) const
{
    const Node* node = NodeOf(item);
    return node && !node->children.empty() ? reinterpret_cast<Item>(node->children.front().get()) : 0;
}

// Searches the parent's list from the start, so each step costs more the further along the item
// is. The loop stops one short of the end, and the last child therefore falls through to 0.
ITestTree::Item CTestTree::GetNextSibling(Item item) const
{
    const Node* node = NodeOf(item);
    if (!node || !node->parent)
        return 0;
    const auto& siblings = node->parent->children;
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
    {
        if (siblings[i].get() == node)
            return reinterpret_cast<Item>(siblings[i + 1].get());
    }
    return 0;
}

wxString CTestTree::GetItemText(Item item) const
{
    const Node* node = NodeOf(item);
    return node ? node->text : wxString();
}

void CTestTree::SetItemText(Item item, const wxString& text)
{
    if (Node* node = NodeOf(item))
        node->text = text;
}

int CTestTree::GetItemImage(Item item) const
{
    const Node* node = NodeOf(item);
    return node ? node->image : -1;
}

void CTestTree::SetItemImage(Item item, int image)
{
    if (Node* node = NodeOf(item))
        node->image = image;
}

tTreeItemData CTestTree::GetItemData(Item item) const
{
    const Node* node = NodeOf(item);
    return node ? node->data : tTreeItemData{};
}

bool CTestTree::IsExpanded(Item item) const
{
    const Node* node = NodeOf(item);
    return node && node->expanded;
}

// An item without children keeps its flag whatever is asked, so a leaf can't be expanded.
void CTestTree::Expand(Item item, bool bExpand)
{
    Node* node = NodeOf(item);
    if (node && !node->children.empty())
        node->expanded = bExpand;
}

bool CTestTree::IsBold(Item item) const
{
    const Node* node = NodeOf(item);
    return node && node->bold;
}

void CTestTree::SetItemBold(Item item, bool bBold)
{
    if (Node* node = NodeOf(item))
        node->bold = bBold;
}

// Falls back to the root when no item is remembered, also after Forget has cleared the deleted
// one; an empty tree gives 0.
ITestTree::Item CTestTree::GetFirstVisibleItem() const
{
    return m_firstVisible ? m_firstVisible : GetRootItem();
}

// Counts the root too. An explicit stack takes the place of recursion, and the order of the visit
// does not matter for the count.
std::size_t CTestTree::GetCount() const
{
    std::size_t count = 0;
    std::vector<const Node*> stack;
    if (m_root)
        stack.push_back(m_root.get());
    while (!stack.empty())
    {
        const Node* node = stack.back();
        stack.pop_back();
        ++count;
        for (const auto& child : node->children)
            stack.push_back(child.get());
    }
    return count;
}

// Writes one line per node, parents before children, indented by two spaces per level. A child of
// the root with text "A", image 3, id 12 and sub-id 4 that is expanded and bold gives "  A [3]
// 12:4 + *"; a sub-id of -1 is left out.
wxString CTestTree::Dump() const
{
    wxString out;
    struct Walk
    {
        static void Run(const Node* node, int depth, wxString& out)
        {
            out += wxString(' ', static_cast<size_t>(depth) * 2);
            out += wxString::Format("%s [%d] %d", node->text, node->image, node->data.m_Id);
            if (node->data.m_SubId != -1)
                out += wxString::Format(":%d", node->data.m_SubId);
            if (node->expanded)
                out += " +";
            if (node->bold)
                out += " *";
            out += "\n";
            for (const auto& child : node->children)
                Run(child.get(), depth + 1, out);
        }
    };
    if (m_root)
        Walk::Run(m_root.get(), 0, out);
    return out;
}
