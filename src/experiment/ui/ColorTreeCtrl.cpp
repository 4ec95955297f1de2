/*
 * Paints a tree whose labels can be followed by a small sample of a colour, a pen or a zone. An
 * item carries one variant value, a number, a zone pointer or a behaviour pointer, and its parent
 * decides how that value is read when drawing. Painting lets the base tree draw first, then walks
 * the visible items, redraws each label and puts the sample in a box computed from the label's
 * width. The same box rule gives the width the pane needs. Stored zone and behaviour pointers pass
 * through the owner's callbacks before they are followed.
 */
#include "experiment/ui/ColorTreeCtrl.h"

#include "experiment/DisplayOptions.h"
#include "platform/ui/GcCanvas.h"
#include "protocol/Behavior.h"
#include "zones/DrawBoolean.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <vector>

// Wraps the value in wxTreeItemData, which the tree owns and deletes together with the item. Zones
// and behaviours are held as bare pointers and are not owned.
class CColorTreeCtrl::ItemData : public wxTreeItemData
{
public:
    explicit ItemData(const Data& data) : m_Data(data) {}
    Data m_Data;
};

CColorTreeCtrl::CColorTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_PAINT, &CColorTreeCtrl::OnPaint, this);
}

const CColorTreeCtrl::Data* CColorTreeCtrl::FindData(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return nullptr;
    const auto* data = dynamic_cast<const ItemData*>(GetItemData(item));
    return data ? &data->m_Data : nullptr;
}

void CColorTreeCtrl::SetData(const wxTreeItemId& item, const Data& data)
{
    if (item.IsOk())
        SetItemData(item, new ItemData(data));
}

void CColorTreeCtrl::SetItemNumber(const wxTreeItemId& item, int number)
{
    SetData(item, number);
}

void CColorTreeCtrl::SetItemZone(const wxTreeItemId& item, CDrawObj* zone)
{
    SetData(item, zone);
}

void CColorTreeCtrl::SetItemBehavior(const wxTreeItemId& item, const CBehavior* behavior)
{
    SetData(item, behavior);
}

int CColorTreeCtrl::GetItemNumber(const wxTreeItemId& item) const
{
    const Data* data = FindData(item);
    // std::get throws on the wrong alternative, so the type is tested first; an item that holds a
    // zone or a behaviour reads as -1, like one without data.
    return data && std::holds_alternative<int>(*data) ? std::get<int>(*data) : -1;
}

CDrawObj* CColorTreeCtrl::GetItemZone(const wxTreeItemId& item) const
{
    const Data* data = FindData(item);
    if (!data || !std::holds_alternative<CDrawObj*>(*data))
        return nullptr;
    CDrawObj* zone = std::get<CDrawObj*>(*data);
    // The stored pointer may outlive its zone, so it is only passed to the callback and must not
    // be dereferenced before that answers true. An unset callback gives null for every item.
    return m_isLiveZone && m_isLiveZone(zone) ? zone : nullptr;
}

const CBehavior* CColorTreeCtrl::GetItemBehavior(const wxTreeItemId& item) const
{
    const Data* data = FindData(item);
    if (!data || !std::holds_alternative<const CBehavior*>(*data))
        return nullptr;
    const CBehavior* behavior = std::get<const CBehavior*>(*data);
    return m_isLiveBehavior && m_isLiveBehavior(behavior) ? behavior : nullptr;
}

wxRect CColorTreeCtrl::GetSampleBox(const wxRect& itemRect, int textLeft, int textWidth)
{
    const int textEnd = textLeft + textWidth;
    // Both corner points belong to the rectangle, so the box is 20 pixels wide: with textEnd 140
    // it covers 150 to 169. For a row at y 100 that is 20 high, GetBottom() is 119 and the box
    // runs from 102 to 117.
    return wxRect(wxPoint(textEnd + 10, itemRect.y + 2), wxPoint(textEnd + 29, itemRect.GetBottom() - 2));
}

int CColorTreeCtrl::GetFittingWidth() const
{
    wxClientDC dc(const_cast<CColorTreeCtrl*>(this));
    dc.SetFont(GetFont());
    int widest = 0;
    // A stack of items still to visit replaces recursion; the order of the visits does not matter,
    // as only the maximum is kept.
    std::vector<wxTreeItemId> pending{GetRootItem()};
    while (!pending.empty())
    {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        if (!item.IsOk())
            continue;
        wxRect rect;
        // The root gives no width of its own, and an item without a bounding rectangle is left
        // out.
        if (item != GetRootItem() && GetBoundingRect(item, rect, true))
        {
            // Trimmed at both ends as in OnPaint, so that both compute the same box.
            wxString text = GetItemText(item);
            text.Trim(true).Trim(false);
            const wxRect box = GetSampleBox(rect, rect.x, dc.GetTextExtent(text).x);
            // Measured from the first column even when scrolled sideways.
            widest = std::max(widest, CalcUnscrolledPosition(wxPoint(box.GetRight(), 0)).x + 4);
        }
        // Children of a collapsed item are skipped, while those of the root are taken without
        // asking whether it is expanded.
        if (item == GetRootItem() || IsExpanded(item))
        {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk();
                 child = GetNextChild(item, cookie))
                pending.push_back(child);
        }
    }
    return widest;
}

namespace
{
void FillBox(platform::Canvas& canvas, COLORREF colour, const wxRect& box)
{
    // Without an outline the fill alone shows. The canvas takes two corners, hence x + width below
    // rather than the width itself.
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.SetSolidBrush(colour);
    canvas.DrawRectangle(box.x, box.y, box.x + box.width, box.y + box.height);
}
} // namespace

void CColorTreeCtrl::DrawNumberSample(platform::Canvas& canvas, int number, const wxRect& box) const
{
    if (!m_pDisplayOptions)
        return;
    const tDisplayOptions& options = *m_pDisplayOptions;
    // Display item number to the pen it shows (-1: a box of a colour instead).
    struct Sample
    {
        int number;
        int style;
        bool line;
    };
    static constexpr Sample kPens[] = {
        {2, tDisplayOptions::kCenterTrace, true}, {3, tDisplayOptions::kCenterTmpTrace, true},
        {15, tDisplayOptions::kHeadTrace, true},  {16, tDisplayOptions::kHeadTmpTrace, true},
        {6, tDisplayOptions::kCenter, false},     {4, tDisplayOptions::kBlobs, true},
        {7, tDisplayOptions::kSpeedCurve, true},  {8, tDisplayOptions::kRawSpeedCurve, true},
        {14, tDisplayOptions::kHead, false},
    };
    for (const Sample& sample : kPens)
    {
        if (sample.number != number)
            continue;
        const tStyle& style = options.m_Styles[std::size_t(sample.style)];
        if (!sample.line)
        {
            FillBox(canvas, COLORREF(style.nColor), box);
            return;
        }
        // The half is an integer division: a box at y 102 with height 16 puts the line at 110.
        const double middle = box.y + box.height / 2;
        canvas.SetPen(COLORREF(style.nColor), style.nWidth, style.nStyle);
        canvas.DrawLine(box.x, middle, box.GetRight(), middle);
        return;
    }
    switch (number)
    {
    case 5:
        FillBox(canvas, COLORREF(options.m_nAnimalColor), box);
        break;
    case 10:
        FillBox(canvas, COLORREF(options.m_nActivityColor), box);
        break;
    case 13:
        FillBox(canvas, COLORREF(options.m_nDetectionColor), box);
        break;
    case 18:
        // -1: each zone is filled with its own colour, which no single box shows.
        if (options.m_nZoneFillColor != -1)
            FillBox(canvas, COLORREF(options.m_nZoneFillColor), box);
        break;
    default:
        break;
    }
}

void CColorTreeCtrl::DrawSample(platform::Canvas& canvas, const wxTreeItemId& item, const wxRect& box) const
{
    if (!item.IsOk())
        return;
    const wxTreeItemId parent = GetItemParent(item);
    // The IsOk() test matters: the owner may leave a special parent unset, and an item without a
    // valid parent must not match it.
    const bool inZonesSample = parent.IsOk() && parent == m_hZonesSample;
    const bool inZonesColor = parent.IsOk() && parent == m_hZonesColor;
    const bool inBehaviors = parent.IsOk() && (parent == m_hBehaviors1 || parent == m_hBehaviors2);
    if (inZonesSample || inZonesColor)
    {
        CDrawObj* zone = GetItemZone(item);
        if (!zone)
            return;
        if (inZonesSample)
        {
            zone->DrawSample(canvas, CRect{box.x, box.y, box.x + box.width, box.y + box.height});
            return;
        }
        if (zone->IsChoiceZone())
            return;
        FillBox(canvas, zone->IsCombined() ? zone->m_LogBrush.BkgColor : zone->m_LogPen.LineColor, box);
        return;
    }
    if (inBehaviors)
    {
        if (const CBehavior* behavior = GetItemBehavior(item))
            FillBox(canvas, COLORREF(behavior->m_Color), box);
        return;
    }
    // An item elsewhere in the tree that holds no number comes through as -1, which matches no
    // entry, so nothing is drawn.
    DrawNumberSample(canvas, GetItemNumber(item), box);
}

void CColorTreeCtrl::OnPaint(wxPaintEvent& event)
{
    // The tree draws itself first; the labels are drawn again with their box, then the samples.
    wxTreeCtrl::OnPaint(event);
    wxPaintDC dc(this);
    dc.SetFont(GetFont());
    const wxSize client = GetClientSize();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour windowText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    for (wxTreeItemId item = GetFirstVisibleItem(); item.IsOk(); item = GetNextVisible(item))
    {
        wxRect rect;
        if (!GetBoundingRect(item, rect, true))
            continue;
        // client.y is the height of the client area. Items come from top to bottom, so the first
        // one that starts below it ends the walk.
        if (rect.y >= client.y)
            break;
        const bool marked = IsSelected(item);
        wxString text = GetItemText(item);
        text.Trim(true).Trim(false);
        const int textWidth = dc.GetTextExtent(text).x;
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        // The white rectangle covers the label the base class drew; a narrower one in the
        // highlight or window colour then goes under the new text.
        dc.DrawRectangle(rect);
        dc.SetBrush(wxBrush(marked ? highlight : window));
        dc.DrawRectangle(
            wxRect(wxPoint(rect.x + 2, rect.y), wxPoint(rect.x + textWidth + 5, rect.GetBottom())));
        dc.SetTextForeground(marked ? highlightText : windowText);
        dc.DrawLabel(text, wxRect(rect.x + 4, rect.y, textWidth + 2, rect.height),
                     wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
        const wxRect box = GetSampleBox(rect, rect.x, textWidth);
        platform::GcCanvas canvas(dc);
        DrawSample(canvas, item, box);
    }
}
