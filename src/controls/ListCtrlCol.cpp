/*
 * Shows rows with an optional check box and one column of three alignment marks, and lets rows be
 * moved or swapped. Drawing and clicking are tied by position: DrawRow places the box and the
 * marks, and OnBodyLeftDown finds them again through LabelLeft and MarkAt, so their offsets must
 * agree. A click on a mark is only reported to the parent; the marks themselves follow the cell's
 * text. Without an image list the base class draws the rows.
 */
#include "controls/ListCtrlCol.h"

#include "controls/BigHeaderCtrl.h"
#include "controls/html/HtmlResources.h"
#include "platform/AppMessage.h"
#include "platform/ui/ImageConvert.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

CListCtrlCol::CListCtrlCol(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CReportList(parent, id, pos, size, false)
{
    SetRowHeight(18);
}

int CListCtrlCol::InsertColumn(int column, const wxString& title, int align, int width)
{
    // The minimum serves twice, for the starting width and as the header's own limit. The column
    // object is then changed in place, so UpdateColumn has to tell the header.
    const int index = CReportList::InsertColumn(column, title, align, std::max(width, kMinColumnWidth));
    auto& header = GetHeader()->GetColumnAt(unsigned(index));
    header.SetMinWidth(kMinColumnWidth);
    header.SetFlags(header.GetFlags() & ~wxCOL_REORDERABLE);
    GetHeader()->UpdateColumn(unsigned(index));
    return index;
}

bool CListCtrlCol::MoveItem(int from, int to, bool before)
{
    const int count = int(GetItemCount());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    // Placing a row after its predecessor or before its successor would put it where it already
    // is.
    if ((to == from - 1 && !before) || (to == from + 1 && before))
        return false;
    Freeze();
    const long inserted = InsertItem(before ? to : to + 1, GetItemText(from, 0));
    // A new row above the old one pushes it down by one. Moving row 3 before row 1 inserts at 1
    // and finds the old row at 4; moving row 1 after row 3 inserts at 4 and leaves the old row at
    // 1.
    const long old = inserted <= from ? from + 1 : from;
    SetItemData(inserted, GetItemData(old));
    SetItemState(inserted, GetItemState(old, ~0u), ~0u);
    for (int column = 1; column < GetColumnCount(); ++column)
        SetItemText(inserted, column, GetItemText(old, column));
    DeleteItem(old);
    Thaw();
    Refresh();
    return true;
}

bool CListCtrlCol::SwapItems(int a, int b)
{
    const int count = int(GetItemCount());
    if (a == b || a < 0 || b < 0 || a >= count || b >= count)
        return false;
    Freeze();
    const wxUIntPtr data = GetItemData(a);
    SetItemData(a, GetItemData(b));
    SetItemData(b, data);
    const unsigned state = GetItemState(a, ~0u);
    SetItemState(a, GetItemState(b, ~0u), ~0u);
    SetItemState(b, state, ~0u);
    // Both rows exist already, so column 0 is exchanged here too, whereas MoveItem hands it to
    // InsertItem.
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        const wxString text = GetItemText(a, column);
        SetItemText(a, column, GetItemText(b, column));
        SetItemText(b, column, text);
    }
    Thaw();
    Refresh();
    return true;
}

wxImageList* CListCtrlCol::CreateChoiceImages()
{
    auto* images = new wxImageList(16, 16, true, 4);
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(405));
    for (int i = 0; i < 2; ++i)
    {
        // A blank picture fills in when the strip is missing or too narrow, so that the marks keep
        // the indices 2 and 3.
        if (strip.IsOk() && strip.GetWidth() >= 32)
            images->Add(strip.GetSubBitmap(wxRect(i * 16, 0, 16, 16)));
        else
            images->Add(wxBitmap(16, 16));
    }
    // The alignment marks: a hollow ring, and a filled dot for the chosen side.
    for (const bool on : {false, true})
    {
        wxBitmap bitmap(16, 16);
        {
            // The inner block ends the DC before the bitmap is added, because a bitmap still
            // selected into a DC must not be used elsewhere. Yellow is the mask colour and becomes
            // transparent.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(wxColour(255, 255, 0)));
            dc.Clear();
            dc.SetPen(wxPen(wxColour(120, 130, 150), 1));
            dc.SetBrush(on ? wxBrush(wxColour(40, 110, 200)) : *wxWHITE_BRUSH);
            dc.DrawCircle(8, 8, on ? 6 : 5);
        }
        images->Add(bitmap, wxColour(255, 255, 0));
    }
    return images;
}

int CListCtrlCol::MarkAt(const wxRect& cell, int x)
{
    // In a cell at 0 with width 100 the marks answer at 6 to 22, 42 to 58 and 78 to 94. At the
    // minimum width of 80 the ranges are 6 to 22, 32 to 48 and 58 to 74, still apart.
    const int centre = cell.x + cell.width / 2;
    if (x >= cell.x + 6 && x <= cell.x + 22)
        return ALIGN_LEFT;
    if (x >= cell.GetRight() + 1 - 22 && x <= cell.GetRight() + 1 - 6)
        return ALIGN_RIGHT;
    if (x >= centre - 8 && x <= centre + 8)
        return ALIGN_CENTRE;
    return -1;
}

int CListCtrlCol::LabelLeft(const wxRect& firstCell) const
{
    return firstCell.x + (m_bCheckBoxes ? 20 : 2);
}

void CListCtrlCol::DrawRow(wxDC& dc, long item, const wxRect& rect)
{
    if (m_pImageList == nullptr)
    {
        CReportList::DrawRow(dc, item, rect);
        return;
    }
    wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    // Selection is tested before the drop highlight, so a selected row under a drag keeps its
    // selection colours.
    if (GetItemState(item, STATE_SELECTED))
    {
        back =
            wxSystemSettings::GetColour(m_bInactiveSelection ? wxSYS_COLOUR_MENUBAR : wxSYS_COLOUR_HIGHLIGHT);
        text = wxSystemSettings::GetColour(m_bInactiveSelection ? wxSYS_COLOUR_WINDOWTEXT
                                                                : wxSYS_COLOUR_HIGHLIGHTTEXT);
    }
    else if (GetItemState(item, STATE_DROPHILITED))
    {
        back = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(text);

    const wxRect first = GetCellRect(item, 0);
    if (m_bCheckBoxes)
        m_pImageList->Draw(IsChecked(item) ? 1 : 0, dc, first.x + 2, first.y + (first.height - 16) / 2,
                           wxIMAGELIST_DRAW_TRANSPARENT);
    const int left = LabelLeft(first);
    DrawCellText(dc, GetItemText(item, 0), wxRect(left, first.y, first.GetRight() + 1 - left, first.height),
                 ALIGN_LEFT);
    for (int column = 1; column < GetColumnCount(); ++column)
    {
        const wxRect cell = GetCellRect(item, column);
        if (column == m_nAlignColumn)
        {
            const wxString mark = GetItemText(item, column);
            const int y = cell.y + (cell.height - 16) / 2;
            const int xs[] = {cell.x + 6, cell.x + cell.width / 2 - 8, cell.GetRight() + 1 - 22};
            const char* letters[] = {"L", "C", "R"};
            // A text other than L, C or R leaves all three marks off.
            for (int i = 0; i < 3; ++i)
                m_pImageList->Draw(mark == letters[i] ? 3 : 2, dc, xs[i], y, wxIMAGELIST_DRAW_TRANSPARENT);
        }
        else
        {
            DrawCellText(dc, GetItemText(item, column), wxRect(cell).Deflate(4, 0), GetColumnAlign(column));
        }
    }
}

bool CListCtrlCol::OnBodyLeftDown(const wxMouseEvent& event, long item, int column)
{
    if (item < 0 || column < 0)
        return false;
    const wxRect cell = GetCellRect(item, column);
    // The whole strip left of the label toggles the box, not just the picture. The click is not
    // claimed afterwards; only a hit on a mark returns true.
    if (column == 0 && m_bCheckBoxes && event.GetX() < LabelLeft(cell))
    {
        SetChecked(item, !IsChecked(item));
        return false;
    }
    if (column == m_nAlignColumn)
    {
        const int mark = MarkAt(cell, event.GetX());
        if (mark >= 0)
        {
            platform::SendAppMessage(GetParent(), WM_APP + 9, item, mark);
            return true;
        }
    }
    return false;
}

void CListCtrlCol::OnColumnResized(int column, int width)
{
    if (width < kMinColumnWidth)
        SetColumnWidth(column, kMinColumnWidth);
    CReportList::OnColumnResized(column, width);
}
