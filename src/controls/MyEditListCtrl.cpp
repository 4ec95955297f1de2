#include "controls/MyEditListCtrl.h"

#include "controls/InPlaceEdit.h"

CMyEditListCtrl::CMyEditListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style)
    : wxListCtrl(parent, id, pos, size, style)
{
    if (wxWindow* rows = GetRowWindow())
    {
        rows->Bind(wxEVT_LEFT_DOWN, &CMyEditListCtrl::OnRowPress, this);
        rows->Bind(wxEVT_SCROLLWIN_TOP, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_BOTTOM, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_LINEUP, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_LINEDOWN, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_PAGEUP, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CMyEditListCtrl::EndEditBeforeScroll, this);
        rows->Bind(wxEVT_MOUSEWHEEL,
                   [this](wxMouseEvent& event)
                   {
                       EndCellEdit();
                       event.Skip();
                   });
    }
    // Only the duration edit edits cells; the list's own label edit (of the first column) never
    // starts.
    Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [](wxListEvent& event) { event.Veto(); });
}

wxWindow* CMyEditListCtrl::GetRowWindow() const
{
    // The generic list keeps its row window as a member of an undeclared class: it is found
    // among the children by that member's address.
    for (wxWindow* child : GetChildren())
        if (static_cast<const void*>(child) == static_cast<const void*>(m_mainWin))
            return child;
    return nullptr;
}

CInPlaceEdit* CMyEditListCtrl::GetCellEdit() const
{
    for (wxWindow* child : GetChildren())
        if (child->GetId() == kEditId && child->IsShown())
            if (auto* edit = dynamic_cast<CInPlaceEdit*>(child))
                return edit;
    return nullptr;
}

CMyEditListCtrl::tCell CMyEditListCtrl::CellHitTest(const wxPoint& point) const
{
    if (!InReportView())
    {
        int flags = 0;
        const long item = HitTest(point, flags);
        return item == wxNOT_FOUND ? tCell{} : tCell{item, 0};
    }
    const long top = GetTopItem();
    const long last = std::min<long>(GetItemCount() - 1, top + GetCountPerPage());
    for (long item = std::max(top, 0L); item <= last; ++item)
    {
        wxRect rect;
        if (!GetItemRect(item, rect) || point.y < rect.y || point.y >= rect.y + rect.height)
            continue;
        int left = rect.x;
        for (int column = 0; column < GetColumnCount(); ++column)
        {
            const int width = GetColumnWidth(column);
            if (point.x >= left && point.x < left + width)
                return {item, column};
            left += width;
        }
        return {};
    }
    return {};
}

bool CMyEditListCtrl::EditCell(long item, int column)
{
    if (item < 0 || item >= GetItemCount() || column <= 0 || column >= GetColumnCount() ||
        GetColumnWidth(column) < 5)
        return false;
    EnsureVisible(item);
    wxRect cell;
    if (!GetSubItemRect(item, column, cell))
        return false;
    const wxSize client = GetClientSize();
    // The cell's left edge must lie in view: scroll sideways by what it lies outside.
    if (cell.x < 0 || cell.x > client.x)
    {
        ScrollList(cell.x, 0);
        GetSubItemRect(item, column, cell);
    }
    const int left = cell.x + 4;
    const int right = std::min(cell.GetRight() + 1, client.x);
    const wxRect place(left, cell.y, std::max(right - left, 1), cell.height);
    wxListItem format;
    format.SetMask(wxLIST_MASK_FORMAT);
    GetColumn(column, format);
    auto* edit = new CInPlaceEditDuration(this, kEditId, int(item), column, GetItemText(item, column), place);
    long align = wxTE_LEFT;
    if (format.GetAlign() == wxLIST_FORMAT_RIGHT)
        align = wxTE_RIGHT;
    else if (format.GetAlign() == wxLIST_FORMAT_CENTRE)
        align = wxTE_CENTRE;
    edit->SetWindowStyleFlag((edit->GetWindowStyleFlag() & ~(wxTE_RIGHT | wxTE_CENTRE)) | align);
    // The edit hides itself when it ends, before it tells the list's owner: the cell then
    // already holds the new text, whatever the owner's handlers do with the notice.
    edit->Bind(wxEVT_SHOW,
               [this, edit, item, column](wxShowEvent& event)
               {
                   event.Skip();
                   if (!event.IsShown() && !edit->m_bCancelled && item < GetItemCount())
                       SetItem(item, column, edit->GetValue());
               });
    return true;
}

void CMyEditListCtrl::OnRowPress(wxMouseEvent& event)
{
    // Which row had the focus before the list's own handling moves it to the pressed one.
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const wxWindow* rows = GetRowWindow();
    const tCell cell = CellHitTest(ScreenToClient(rows->ClientToScreen(event.GetPosition())));
    if (cell.item < 0 || cell.item != focused || cell.column == 0 || !HasFlag(wxLC_EDIT_LABELS))
    {
        event.Skip();
        return;
    }
    // The press on the focused row's cell only opens the edit: the list's own handling would
    // take the focus back to the rows after the edit took it, and so end it at once.
    SetItemState(cell.item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (!EditCell(cell.item, cell.column))
        event.Skip();
}

void CMyEditListCtrl::EndCellEdit()
{
    wxTextCtrl* edit = GetCellEdit();
    if (!edit)
        return;
    // The edit ends when it loses the focus; it is told so at once, as the focus may stay with
    // the edit's window while the frame is not active.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, edit->GetId());
    lost.SetEventObject(edit);
    lost.SetWindow(this);
    edit->GetEventHandler()->ProcessEvent(lost);
    SetFocus();
}

void CMyEditListCtrl::EndEditBeforeScroll(wxScrollWinEvent& event)
{
    // The edit would stay where the cell was.
    EndCellEdit();
    event.Skip();
}
