#pragma once

#include <wx/treectrl.h>

#include <functional>
#include <variant>

class CBehavior;
class CDrawObj;
struct tDisplayOptions;

namespace platform
{
class Canvas;
}

// The tree of the display-options pane: after each item's label it draws a sample of how the item
// is shown, a line in its pen, a box of its colour, or a zone's own sample. Which sample depends on
// the item's parent: the children of the four special parents carry a zone or a behaviour, every
// other item a display item number read against the display options.
class CColorTreeCtrl : public wxTreeCtrl
{
public:
    CColorTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize,
                   long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);

    // Item data; an item without any reads as number -1 and draws no sample.
    void SetItemNumber(const wxTreeItemId& item, int number);
    void SetItemZone(const wxTreeItemId& item, CDrawObj* zone);
    void SetItemBehavior(const wxTreeItemId& item, const CBehavior* behavior);
    int GetItemNumber(const wxTreeItemId& item) const;
    CDrawObj* GetItemZone(const wxTreeItemId& item) const;
    const CBehavior* GetItemBehavior(const wxTreeItemId& item) const;

    // The sample box of an item whose label starts at textLeft and is textWidth wide.
    static wxRect GetSampleBox(const wxRect& itemRect, int textLeft, int textWidth);
    // The client width that shows every label under an expanded parent with its sample.
    int GetFittingWidth() const;
    // Draws the item's sample into the box: what the paint adds after each label.
    void DrawSample(platform::Canvas& canvas, const wxTreeItemId& item, const wxRect& box) const;

    // Set by the owner; an unset parent has no children of its kind. Zones drawn by their own
    // sample, zones drawn by their colour, and the two folders of behaviour definitions.
    wxTreeItemId m_hZonesSample;
    wxTreeItemId m_hZonesColor;
    wxTreeItemId m_hBehaviors1;
    wxTreeItemId m_hBehaviors2;
    // The pens and colours of the numbered items; not owned; none draws no numbered sample.
    const tDisplayOptions* m_pDisplayOptions = nullptr;
    // Whether a zone or behaviour an item names is still one of the owner's. They go with the
    // owner's copy of them (the current test's protocol), which can change and paint the tree
    // before the owner refills it: an item whose object is gone reads as none. Unset: none is.
    std::function<bool(const CDrawObj*)> m_isLiveZone;
    std::function<bool(const CBehavior*)> m_isLiveBehavior;

private:
    using Data = std::variant<int, CDrawObj*, const CBehavior*>;
    class ItemData;

    const Data* FindData(const wxTreeItemId& item) const;
    void SetData(const wxTreeItemId& item, const Data& data);
    void DrawNumberSample(platform::Canvas& canvas, int number, const wxRect& box) const;
    void OnPaint(wxPaintEvent& event);
};
