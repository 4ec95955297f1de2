#pragma once

#include <wx/combo.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include <memory>

class CComboTree;

// The tree images of bitmap 175 (16 x 15 each), for the trees that show the experiment's tests.
std::unique_ptr<wxImageList> CreateTestTreeImages();

// The drop-down of CComboTree. A click on an item's label or picture marks it, tells the combo's
// owner and closes the drop-down; a click on its expand button only expands or collapses it.
class CTreeCombo : public wxTreeCtrl
{
public:
    // Items of these images are tests (in their states), the only items that give data.
    static bool IsSelectableImage(int image)
    {
        return image == 3 || image == 5 || image == 11 || image == 13;
    }

    CTreeCombo(CComboTree* combo, wxWindow* parent);

    // The marked item's value when it is a test; -1 for any other item or none marked.
    int GetSelectedData() const;
    wxTreeItemId GetMarkedItem() const { return m_hMarked; }
    void SetItemValue(const wxTreeItemId& item, int value);
    int GetItemValue(const wxTreeItemId& item) const;
    // Marks the item as the user's choice, without telling anyone.
    void Mark(const wxTreeItemId& item);
    // Forgets the marked item.
    void ClearMark();
    // One row up (negative) or down: the first whole row moves by one item.
    void ScrollRows(int rows);
    // The first item whose row lies wholly in view.
    wxTreeItemId GetFirstWholeItem() const;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    int ItemTop(const wxTreeItemId& item) const;

    CComboTree* m_pCombo;
    wxTreeItemId m_hMarked;
    bool m_bMarkedByClick = false;
};

// A combo box whose drop-down is a tree of the experiment's protocols, groups and tests. The
// drop-down is as wide as the combo and at most 250 pixels high, and opens upward when there is no
// room below. The closed combo shows the marked item with its picture, or the placeholder text.
// Choosing an item sends wxEVT_COMBOBOX with the combo's id.
class CComboTree : public wxComboCtrl
{
public:
    static constexpr int kTreeId = 4319;
    static constexpr int kMaxDropHeight = 250;

    CComboTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);

    CTreeCombo& GetTree() const { return *m_pTree; }
    const wxImageList* GetImages() const { return m_images.get(); }
    // The drop-down's height for the tree's items now.
    int GetDropHeight() const;
    // Opens a closed drop-down and closes an open one.
    void ToggleDropDown();
    void ClearSelection();
    // Tells the owner that the user marked an item, and closes the drop-down.
    void ItemChosen();

    // Shown while no item is marked.
    wxString m_strPlaceholder;

private:
    class DropDown;
    void OnDropped();
    void PaintClosed(wxDC& dc, const wxRect& rect) const;
    void OnWheel(wxMouseEvent& event);

    std::unique_ptr<wxImageList> m_images;
    DropDown* m_pPopup;
    CTreeCombo* m_pTree;
    bool m_bFirstDrop = true;
};
