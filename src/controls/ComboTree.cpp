/*
 * Joins a read-only combo control to a tree in its popup. A press on an item marks it, the release
 * queues ItemChosen, and that sends the event, closes the popup and updates the text. The marked
 * item, kept beside the tree's own selection, is what counts as the choice: GetSelectedData, the
 * combo's text and the closed picture start from it. Row scrolling and the popup's height both
 * work from the list of items that ShownItems collects.
 */
#include "controls/ComboTree.h"

#include "controls/html/HtmlResources.h"
#include "platform/ui/ImageConvert.h"

#include <wx/dc.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

std::unique_ptr<wxImageList> CreateTestTreeImages()
{
    auto images = std::make_unique<wxImageList>(16, 15, true);
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(175));
    // Without the strip the caller still gets a valid list, only an empty one.
    if (!strip.IsOk())
        return images;
    // Only whole 16-pixel tiles are taken: a strip 40 wide gives two images. The height is limited
    // because a sub-bitmap must lie inside its source.
    for (int x = 0; x + 16 <= strip.GetWidth(); x += 16)
        images->Add(strip.GetSubBitmap(wxRect(x, 0, 16, std::min(15, strip.GetHeight()))));
    return images;
}

namespace
{
// The tree owns this object once it is set on an item and deletes it with the item.
class ItemValue : public wxTreeItemData
{
public:
    explicit ItemValue(int value) : m_nValue(value) {}
    int m_nValue;
};

// The items the tree shows, in their order on screen (children of collapsed items left out).
void CollectShown(const wxTreeCtrl& tree, const wxTreeItemId& parent, std::vector<wxTreeItemId>& items)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(parent, cookie); child.IsOk();
         child = tree.GetNextChild(parent, cookie))
    {
        items.push_back(child);
        if (tree.IsExpanded(child))
            CollectShown(tree, child, items);
    }
}

std::vector<wxTreeItemId> ShownItems(const wxTreeCtrl& tree)
{
    std::vector<wxTreeItemId> items;
    const wxTreeItemId root = tree.GetRootItem();
    if (!root.IsOk())
        return items;
    if (!tree.HasFlag(wxTR_HIDE_ROOT))
        items.push_back(root);
    // A hidden root has no row to expand, so its children count as shown regardless.
    if (tree.HasFlag(wxTR_HIDE_ROOT) || tree.IsExpanded(root))
        CollectShown(tree, root, items);
    return items;
}
} // namespace

CTreeCombo::CTreeCombo(CComboTree* combo, wxWindow* parent)
    : wxTreeCtrl(parent, CComboTree::kTreeId, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_SIMPLE),
      m_pCombo(combo)
{
    Bind(wxEVT_LEFT_DOWN, &CTreeCombo::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CTreeCombo::OnLeftUp, this);
}

void CTreeCombo::SetItemValue(const wxTreeItemId& item, int value)
{
    if (item.IsOk())
        SetItemData(item, new ItemValue(value));
}

// An invalid item, or one without an ItemValue, gives -1.
int CTreeCombo::GetItemValue(const wxTreeItemId& item) const
{
    const auto* data = item.IsOk() ? dynamic_cast<const ItemValue*>(GetItemData(item)) : nullptr;
    return data ? data->m_nValue : -1;
}

// The picture decides, not the value: an item with another image gives -1 even if a value was
// stored on it.
int CTreeCombo::GetSelectedData() const
{
    if (!m_hMarked.IsOk() || !IsSelectableImage(GetItemImage(m_hMarked)))
        return -1;
    return GetItemValue(m_hMarked);
}

// The old highlight goes first, so one item at most is highlighted. An invalid item removes the
// mark but leaves the tree's selection alone.
void CTreeCombo::Mark(const wxTreeItemId& item)
{
    if (m_hMarked.IsOk() && m_hMarked != item)
        SetItemDropHighlight(m_hMarked, false);
    m_hMarked = item;
    if (item.IsOk())
    {
        SetItemDropHighlight(item, true);
        SelectItem(item);
    }
}

// Call this while the marked item still exists, so before the tree's items are deleted: the stored
// id is used to reset its highlight and selection.
void CTreeCombo::ClearMark()
{
    if (m_hMarked.IsOk())
    {
        SetItemDropHighlight(m_hMarked, false);
        SelectItem(m_hMarked, false);
    }
    UnselectAll();
    m_hMarked = wxTreeItemId();
}

// The bounding rectangle is relative to the view; adding the view's start turns it into a position
// in the whole tree. A top of -20 with the view at unit 3 of 10 pixels gives 10. An item without a
// rectangle gives 0.
int CTreeCombo::ItemTop(const wxTreeItemId& item) const
{
    wxRect rect;
    if (!GetBoundingRect(item, rect))
        return 0;
    int unitX = 1, unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    return rect.y + GetViewStart().y * unitY;
}

wxTreeItemId CTreeCombo::GetFirstWholeItem() const
{
    for (const wxTreeItemId& item : ShownItems(*this))
    {
        // Items come in screen order, so the first one whose top is not above the view is the
        // answer.
        wxRect rect;
        if (GetBoundingRect(item, rect) && rect.y >= 0)
            return item;
    }
    return wxTreeItemId();
}

void CTreeCombo::ScrollRows(int rows)
{
    if (rows == 0)
        return;
    const std::vector<wxTreeItemId> items = ShownItems(*this);
    const auto first = std::find(items.begin(), items.end(), GetFirstWholeItem());
    if (first == items.end())
        return;
    // The target stays within the list: from item 4 one row up gives 3, from item 0 it stays 0.
    const auto index =
        std::clamp<std::ptrdiff_t>((first - items.begin()) + rows, 0, std::ptrdiff_t(items.size()) - 1);
    int unitX = 1, unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The view moves in scroll units; starting at or just above the row keeps that row whole.
    Scroll(-1, ItemTop(items[std::size_t(index)]) / std::max(unitY, 1));
}

void CTreeCombo::OnLeftDown(wxMouseEvent& event)
{
    // Skipped first, so the tree still does its own work on the press, such as expanding at a
    // button.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    // ONITEM covers picture and label only, so a press on the indent or on the space beside the
    // label marks nothing.
    if (!item.IsOk() || (flags & wxTREE_HITTEST_ONITEMBUTTON) || !(flags & wxTREE_HITTEST_ONITEM))
        return;
    Mark(item);
    m_bMarkedByClick = true;
}

void CTreeCombo::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // A release whose press hit no item, such as one left over from opening the popup, chooses
    // nothing.
    if (!m_bMarkedByClick)
        return;
    m_bMarkedByClick = false;
    // Chosen after the tree's own handling of the release, which must not outlive the drop-down.
    CallAfter([this] { m_pCombo->ItemChosen(); });
}

class CComboTree::DropDown : public wxComboPopup
{
public:
    explicit DropDown(CComboTree* combo) : m_pOwner(combo) {}

    bool Create(wxWindow* parent) override
    {
        m_pTree = new CTreeCombo(m_pOwner, parent);
        return true;
    }
    wxWindow* GetControl() override { return m_pTree; }
    CTreeCombo* GetTree() const { return m_pTree; }
    // Text cannot identify an item, so it is ignored here; the choice is set through the tree's
    // Mark.
    void SetStringValue(const wxString&) override {}
    wxString GetStringValue() const override
    {
        const wxTreeItemId marked = m_pTree ? m_pTree->GetMarkedItem() : wxTreeItemId();
        return marked.IsOk() ? m_pTree->GetItemText(marked) : wxString();
    }
    // The preferred and maximum heights offered by the combo are ignored in favour of the owner's
    // own calculation.
    wxSize GetAdjustedSize(int minWidth, int, int) override
    {
        return wxSize(minWidth, m_pOwner->GetDropHeight());
    }
    void OnPopup() override { m_pOwner->OnDropped(); }
    void PaintComboControl(wxDC& dc, const wxRect& rect) override { m_pOwner->PaintClosed(dc, rect); }

private:
    CComboTree* m_pOwner;
    CTreeCombo* m_pTree = nullptr;
};

CComboTree::CComboTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxComboCtrl(parent, id, wxString(), pos, size, wxCB_READONLY), m_images(CreateTestTreeImages())
{
    m_pPopup = new DropDown(this);
    // This creates the popup's tree at once, as the popup does not ask for lazy creation; GetTree
    // would return null before it.
    SetPopupControl(m_pPopup);
    m_pTree = m_pPopup->GetTree();
    // SetImageList leaves ownership with m_images, which PaintClosed draws from as well.
    m_pTree->SetImageList(m_images.get());
    Bind(wxEVT_MOUSEWHEEL, &CComboTree::OnWheel, this);
}

int CComboTree::GetDropHeight() const
{
    // A hidden root is not counted.
    const std::size_t count = m_pTree->GetCount();
    // One measurable row stands for all. GetCount includes items in collapsed branches, so 8 items
    // of 20 pixels ask for 162 even when few are shown, and 20 items are cut from 402 to 250.
    int rowHeight = 0;
    for (const wxTreeItemId& item : ShownItems(*m_pTree))
    {
        wxRect rect;
        if (m_pTree->GetBoundingRect(item, rect))
        {
            rowHeight = rect.height;
            break;
        }
    }
    return int(std::min<std::size_t>(count * std::size_t(rowHeight) + 2, kMaxDropHeight));
}

void CComboTree::ToggleDropDown()
{
    if (IsPopupShown())
        Dismiss();
    else
        Popup();
}

void CComboTree::OnDropped()
{
    const wxTreeItemId selected = m_pTree->GetSelection();
    if (selected.IsOk())
        m_pTree->EnsureVisible(selected);
    // The first opening starts at the top, overriding the scroll to the selected item just above;
    // later openings keep that scroll.
    if (m_bFirstDrop)
        m_pTree->Scroll(0, 0);
    m_bFirstDrop = false;
    m_pTree->Refresh();
}

void CComboTree::ClearSelection()
{
    m_pTree->ClearMark();
    SetText(wxString());
    Refresh();
}

// Handlers run inside ProcessWindowEvent, before the text is read, so a mark they change or clear
// shows up in the closed combo. They must not delete the combo, which is still used afterwards.
// The event's int is -1 when the item is not a test.
void CComboTree::ItemChosen()
{
    wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
    changed.SetEventObject(this);
    changed.SetInt(m_pTree->GetSelectedData());
    ProcessWindowEvent(changed);
    if (IsPopupShown())
        Dismiss();
    SetText(m_pPopup->GetStringValue());
    Refresh();
}

// The picture comes from the marked item, the text from the tree's selection if there is one.
void CComboTree::PaintClosed(wxDC& dc, const wxRect& rect) const
{
    const bool enabled = IsEnabled();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_WINDOW : wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(
        wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_WINDOWTEXT : wxSYS_COLOUR_GRAYTEXT));
    wxRect textRect = wxRect(rect).Deflate(1, 0);
    wxString text = m_strPlaceholder;
    const wxTreeItemId marked = m_pTree->GetMarkedItem();
    if (marked.IsOk())
    {
        const wxTreeItemId selected = m_pTree->GetSelection();
        text = m_pTree->GetItemText(selected.IsOk() ? selected : marked);
        const int image = m_pTree->GetItemImage(marked);
        if (m_images && image >= 0 && image < m_images->GetImageCount())
            m_images->Draw(image, dc, rect.x, rect.y + (rect.height - 16) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        textRect.x = rect.x + 21;
        // Room for the picture is taken from the left: a rectangle 200 wide at x = 0 leaves text
        // from 21 to 197. A very narrow combo gives 0 instead of a negative width.
        textRect.width = std::max(rect.GetRight() - 1 - textRect.x, 0);
    }
    dc.DrawLabel(wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, textRect.width), textRect,
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// Only the direction counts, one row per event. The event is not skipped, so no default wheel
// handling follows.
void CComboTree::OnWheel(wxMouseEvent& event)
{
    const int rotation = event.GetWheelRotation();
    if (rotation > 0)
        m_pTree->ScrollRows(-1);
    else if (rotation < 0)
        m_pTree->ScrollRows(1);
}
