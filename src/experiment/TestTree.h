#pragma once

// The tree the workspace shows: what the fill and the workspace's logic ask of a tree control,
// and a tree of our own in memory that behaves as the window's does. The window adapts its tree
// control to ITestTree; tests and the benchmark fill the one in memory. User-interface thread.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What an item stands for. A field-choice node holds the field in m_Id and the choice in
// m_SubId (-1: the node of the values without a choice); every other item its id in m_Id.
// The root and the groups hold 0, as stored positions expect of them.
struct tTreeItemData
{
    int m_Id = 0;
    int m_SubId = -1;
};

// Images of the workspace tree (its image list of 15).
enum : int
{
    kTreeImgExperiment = 0,
    kTreeImgAnimal = 1,
    kTreeImgPending = 2,
    kTreeImgAcquired = 3,
    kTreeImgVideoMissing = 4,
    kTreeImgAnalysed = 5,
    kTreeImgGroup = 6,
    kTreeImgTestsGroup = 7,
    kTreeImgProtocol = 8,
    kTreeImgExcluded = 9,
    kTreeImgCurrentPending = 10,
    kTreeImgCurrentExcluded = 14,
    kTreeImageCount = 15
};

// The key of a choice in collapsed-node paths and stored positions: the low 16 bits for the
// values without a choice (65535) and every id below 65536, as stored states hold them; the id
// itself above, where the low bits would mix choices up.
inline int ChoiceKey(int idChoice)
{
    return idChoice >= 0 ? idChoice : static_cast<int>(static_cast<std::uint32_t>(idChoice) & 0xFFFFu);
}

// The order the tree sorts its texts in: without regard to case, then by case.
int CompareTreeTexts(const wxString& a, const wxString& b);

class ITestTree
{
public:
    // 0 is no item.
    using Item = std::uintptr_t;
    static constexpr std::size_t kAppend = static_cast<std::size_t>(-1);

    virtual ~ITestTree() = default;

    virtual Item GetRootItem() const = 0;
    // The one root; the tree must be empty.
    virtual Item AddRoot(const wxString& text, int image) = 0;
    // Before the child of that index, or at the end for kAppend or an index past the end.
    virtual Item InsertItem(Item parent, std::size_t before, const wxString& text, int image,
                            tTreeItemData data) = 0;
    // The item and everything below it.
    virtual void Delete(Item item) = 0;
    virtual void DeleteAllItems() = 0;

    virtual Item GetItemParent(Item item) const = 0;
    virtual Item GetFirstChild(Item item) const = 0;
    virtual Item GetNextSibling(Item item) const = 0;

    virtual wxString GetItemText(Item item) const = 0;
    virtual void SetItemText(Item item, const wxString& text) = 0;
    virtual int GetItemImage(Item item) const = 0;
    virtual void SetItemImage(Item item, int image) = 0;
    virtual tTreeItemData GetItemData(Item item) const = 0;
    virtual bool IsExpanded(Item item) const = 0;
    // An item without children stays as it is, as tree controls do.
    virtual void Expand(Item item, bool bExpand) = 0;
    virtual bool IsBold(Item item) const = 0;
    virtual void SetItemBold(Item item, bool bBold) = 0;

    // 0 when nothing is selected; selecting 0 clears the selection.
    virtual Item GetSelection() const = 0;
    virtual void SelectItem(Item item) = 0;
    virtual Item GetFirstVisibleItem() const = 0;
    // Scrolls the item to the top.
    virtual void SetFirstVisibleItem(Item item) = 0;
    virtual void EnsureVisible(Item item) = 0;

    Item AppendItem(Item parent, const wxString& text, int image, tTreeItemData data = {})
    {
        return InsertItem(parent, kAppend, text, image, data);
    }
    // Before the first child whose text sorts after it (CompareTreeTexts), else at the end.
    Item InsertSorted(Item parent, const wxString& text, int image, tTreeItemData data);
    bool HasChildren(Item item) const { return item && GetFirstChild(item) != 0; }
};

// A tree in memory. The first visible item is whatever was last scrolled to the top (the root
// after a reset).
class CTestTree : public ITestTree
{
public:
    CTestTree();
    ~CTestTree() override;

    Item GetRootItem() const override;
    Item AddRoot(const wxString& text, int image) override;
    Item InsertItem(Item parent, std::size_t before, const wxString& text, int image,
                    tTreeItemData data) override;
    void Delete(Item item) override;
    void DeleteAllItems() override;
    Item GetItemParent(Item item) const override;
    Item GetFirstChild(Item item) const override;
    Item GetNextSibling(Item item) const override;
    wxString GetItemText(Item item) const override;
    void SetItemText(Item item, const wxString& text) override;
    int GetItemImage(Item item) const override;
    void SetItemImage(Item item, int image) override;
    tTreeItemData GetItemData(Item item) const override;
    bool IsExpanded(Item item) const override;
    void Expand(Item item, bool bExpand) override;
    bool IsBold(Item item) const override;
    void SetItemBold(Item item, bool bBold) override;
    Item GetSelection() const override { return m_selection; }
    void SelectItem(Item item) override { m_selection = item; }
    Item GetFirstVisibleItem() const override;
    void SetFirstVisibleItem(Item item) override { m_firstVisible = item; }
    void EnsureVisible(Item item) override { m_lastEnsured = item; }

    std::size_t GetCount() const;
    Item GetLastEnsuredVisible() const { return m_lastEnsured; }
    // The tree as indented lines "text [image] data" with "+" for an expanded item and "*" for
    // a bold one, for tests to compare.
    wxString Dump() const;

private:
    struct Node;
    Node* NodeOf(Item item) const;
    void Forget(const Node* node);

    std::unique_ptr<Node> m_root;
    Item m_selection = 0;
    Item m_firstVisible = 0;
    Item m_lastEnsured = 0;
};
