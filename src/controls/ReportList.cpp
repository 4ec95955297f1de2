/*
 * Shows rows of text under a header whose columns can be resized and reordered, in a body that
 * scrolls by rows. Callers name columns by their place on screen; HeaderIndex turns that into the
 * header's own index, under which a row keeps its texts, so a reorder leaves the rows untouched.
 * m_States holds the selection and focus bits of the rows, also in virtual mode, where m_Rows
 * stays empty. Changes to columns or rows end in UpdateBody, which sets the scroll range and
 * repaints. Mouse and keys change the states, mostly through SelectOnly, which also sends the
 * selection event.
 */
#include "controls/ReportList.h"

#include "controls/BigHeaderCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/listbase.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
// The body scrolls the header along with its columns.
class CReportBody : public wxScrolledCanvas
{
public:
    CReportBody(wxWindow* parent, CBigHeaderCtrl* header)
        : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxBORDER_NONE),
          m_pHeader(header)
    {
    }
    // The horizontal part of a scroll goes on to the header, so the titles stay above their
    // columns. The header stands still when rows scroll.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override
    {
        wxScrolledCanvas::ScrollWindow(dx, dy, rect);
        if (dx != 0)
            m_pHeader->ScrollHorz(dx);
    }

private:
    CBigHeaderCtrl* m_pHeader;
};

wxAlignment ToHeaderAlign(int align)
{
    switch (align)
    {
    case CReportList::ALIGN_RIGHT:
        return wxALIGN_RIGHT;
    case CReportList::ALIGN_CENTRE:
        return wxALIGN_CENTRE;
    default:
        return wxALIGN_LEFT;
    }
}
} // namespace

CReportList::CReportList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         bool virtualRows)
    : wxPanel(parent, id, pos, size, wxBORDER_THEME | wxTAB_TRAVERSAL), m_bVirtual(virtualRows)
{
    m_pHeader = new CBigHeaderCtrl(this, wxID_ANY, 0);
    m_pBody = new CReportBody(this, m_pHeader);
    m_nRowHeight = GetCharHeight() + 6;
    // One vertical scroll unit is one row, which SelectOnly relies on when it passes row numbers
    // to Scroll. One horizontal unit is one pixel.
    m_pBody->SetScrollRate(1, m_nRowHeight);
    // wxAutoBufferedPaintDC needs this style; DrawBody fills the background itself.
    m_pBody->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pBody->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pHeader, 0, wxEXPAND);
    sizer->Add(m_pBody, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();

    m_pBody->Bind(wxEVT_PAINT,
                  [this](wxPaintEvent&)
                  {
                      wxAutoBufferedPaintDC dc(m_pBody);
                      DrawBodyTo(dc);
                  });
    m_pBody->Bind(wxEVT_LEFT_DOWN, &CReportList::OnBodyLeftDownEvent, this);
    m_pBody->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { OnBodyKeyDown(event); });
    m_pBody->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) { m_pBody->Refresh(), event.Skip(); });
    m_pBody->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) { m_pBody->Refresh(), event.Skip(); });
    Bind(wxEVT_HEADER_END_RESIZE,
         [this](wxHeaderCtrlEvent& event) { OnColumnResized(event.GetColumn(), event.GetWidth()); });
    Bind(wxEVT_HEADER_RESIZING, [this](wxHeaderCtrlEvent&) { UpdateBody(); });
    Bind(wxEVT_HEADER_END_REORDER, [this](wxHeaderCtrlEvent& event) { OnHeaderEndReorder(event); });
}

int CReportList::GetColumnCount() const
{
    return int(m_pHeader->GetColumnCount());
}

// The order array holds, for a place on screen, the index of the column shown there. With the
// order 2, 0, 1, place 0 gives index 2, so the first cell on screen is texts[2]. A place outside
// the order comes back unchanged, so callers that reach into the header check the range first.
int CReportList::HeaderIndex(int column) const
{
    const wxArrayInt order = m_pHeader->GetColumnsOrder();
    return column >= 0 && column < int(order.size()) ? order[size_t(column)] : column;
}

int CReportList::InsertColumn(int column, const wxString& title, int align, int width)
{
    column = std::clamp(column, 0, GetColumnCount());
    wxHeaderColumnSimple header(title, width, ToHeaderAlign(align), wxCOL_RESIZABLE | wxCOL_REORDERABLE);
    m_pHeader->InsertColumn(header, unsigned(column));
    // The rows get an empty cell at the same index, which keeps their texts in step with the
    // header. A row with fewer cells gets it at its end.
    for (Row& row : m_Rows)
        row.texts.insert(row.texts.begin() + std::min<size_t>(size_t(column), row.texts.size()), wxString());
    UpdateBody();
    return column;
}

void CReportList::DeleteAllColumns()
{
    m_pHeader->DeleteAllColumns();
    // The rows themselves stay, with their data and states; their texts are gone.
    for (Row& row : m_Rows)
        row.texts.clear();
    UpdateBody();
}

wxString CReportList::GetColumnTitle(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return wxString();
    return m_pHeader->GetColumnAt(unsigned(HeaderIndex(column))).GetTitle();
}

void CReportList::SetColumnTitle(int column, const wxString& title)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const unsigned index = unsigned(HeaderIndex(column));
    m_pHeader->GetColumnAt(index).SetTitle(title);
    m_pHeader->UpdateColumn(index);
}

int CReportList::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return m_pHeader->GetColumnAt(unsigned(HeaderIndex(column))).GetWidth();
}

void CReportList::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const unsigned index = unsigned(HeaderIndex(column));
    auto& header = m_pHeader->GetColumnAt(index);
    header.SetWidth(std::max(width, header.GetMinWidth()));
    m_pHeader->UpdateColumn(index);
    UpdateBody();
}

void CReportList::SetColumnMinWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const unsigned index = unsigned(HeaderIndex(column));
    auto& header = m_pHeader->GetColumnAt(index);
    header.SetMinWidth(width);
    // A column is widened when needed but not narrowed: with a minimum of 80, a width of 50
    // becomes 80 and 120 stays.
    if (header.GetWidth() < width)
        header.SetWidth(width);
    m_pHeader->UpdateColumn(index);
    UpdateBody();
}

int CReportList::GetColumnAlign(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return ALIGN_LEFT;
    switch (m_pHeader->GetColumnAt(unsigned(HeaderIndex(column))).GetAlignment())
    {
    case wxALIGN_RIGHT:
        return ALIGN_RIGHT;
    case wxALIGN_CENTRE:
    case wxALIGN_CENTRE_HORIZONTAL:
        return ALIGN_CENTRE;
    default:
        return ALIGN_LEFT;
    }
}

// For virtual lists, which hold no rows, so that m_States alone carries the count. Rows that
// remain keep their state, new ones start with none, and a negative count empties the list.
void CReportList::SetItemCount(long count)
{
    if (!m_bVirtual)
        return;
    m_States.resize(size_t(std::max(count, 0L)), 0);
    UpdateBody();
}

long CReportList::InsertItem(long index, const wxString& text)
{
    if (m_bVirtual)
        return -1;
    // An index past the end appends: 99 in a list of 3 rows becomes 3, which is also returned.
    index = std::clamp(index, 0L, GetItemCount());
    Row row;
    // At least one cell, so that texts[0] exists even before a column does.
    row.texts.resize(size_t(std::max(GetColumnCount(), 1)));
    row.texts[0] = text;
    m_Rows.insert(m_Rows.begin() + index, row);
    // m_Rows and m_States are indexed by the same item number, so inserting and deleting must
    // touch both.
    m_States.insert(m_States.begin() + index, 0);
    UpdateBody();
    return index;
}

bool CReportList::DeleteItem(long item)
{
    if (m_bVirtual || item < 0 || item >= GetItemCount())
        return false;
    m_Rows.erase(m_Rows.begin() + item);
    m_States.erase(m_States.begin() + item);
    UpdateBody();
    return true;
}

void CReportList::DeleteAllItems()
{
    m_Rows.clear();
    m_States.clear();
    UpdateBody();
}

// Answers from m_Rows, so for a virtual list this version gives empty text. DrawRow takes its
// texts from here as well.
wxString CReportList::OnGetItemText(long item, int column) const
{
    if (item < 0 || item >= long(m_Rows.size()))
        return wxString();
    const Row& row = m_Rows[size_t(item)];
    const int index = HeaderIndex(column);
    return index >= 0 && index < int(row.texts.size()) ? row.texts[size_t(index)] : wxString();
}

wxString CReportList::GetItemText(long item, int column) const
{
    return OnGetItemText(item, column);
}

void CReportList::SetItemText(long item, int column, const wxString& text)
{
    if (m_bVirtual || item < 0 || item >= GetItemCount() || column < 0)
        return;
    Row& row = m_Rows[size_t(item)];
    // A cell beyond the row's texts is made on demand, with empty ones before it.
    const size_t index = size_t(HeaderIndex(column));
    if (index >= row.texts.size())
        row.texts.resize(index + 1);
    row.texts[index] = text;
    m_pBody->Refresh();
}

wxUIntPtr CReportList::GetItemData(long item) const
{
    return !m_bVirtual && item >= 0 && item < GetItemCount() ? m_Rows[size_t(item)].data : 0;
}

void CReportList::SetItemData(long item, wxUIntPtr data)
{
    if (!m_bVirtual && item >= 0 && item < GetItemCount())
        m_Rows[size_t(item)].data = data;
}

unsigned CReportList::GetItemState(long item, unsigned mask) const
{
    return item >= 0 && item < GetItemCount() ? m_States[size_t(item)] & mask : 0;
}

void CReportList::SetItemState(long item, unsigned state, unsigned mask)
{
    if (item < 0 || item >= GetItemCount())
        return;
    unsigned& current = m_States[size_t(item)];
    // Bits outside the mask stay: state 0 with mask STATE_SELECTED takes the selection away and
    // leaves the focus bit.
    current = (current & ~mask) | (state & mask);
    m_pBody->Refresh();
}

std::vector<long> CReportList::GetSelectedItems() const
{
    std::vector<long> selected;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i] & STATE_SELECTED)
            selected.push_back(long(i));
    return selected;
}

void CReportList::SetRowHeight(int height)
{
    // At least 1, because HitTest and DrawBody divide by the row height. The scroll unit must
    // change with it.
    m_nRowHeight = std::max(height, 1);
    m_pBody->SetScrollRate(1, m_nRowHeight);
    UpdateBody();
}

void CReportList::UpdateBody()
{
    int width = 0;
    for (int i = 0; i < GetColumnCount(); ++i)
        width += GetColumnWidth(i);
    m_pBody->SetVirtualSize(width, int(GetItemCount()) * m_nRowHeight);
    m_pHeader->Refresh();
    m_pBody->Refresh();
}

// The result is in the body's window coordinates, after scrolling. Unscrolled, with columns of 50
// and 80 and rows 20 high, item 3 in column 1 lies at x 50, y 60 and is 80 by 20. A column out of
// range has width 0.
wxRect CReportList::GetCellRect(long item, int column) const
{
    // One copy of the order for the whole sum: a wide grid asks for every cell of every row.
    const wxArrayInt order = m_pHeader->GetColumnsOrder();
    const auto width = [&](int i)
    {
        if (i < 0 || i >= int(order.size()))
            return 0;
        return int(m_pHeader->GetColumnAt(unsigned(order[size_t(i)])).GetWidth());
    };
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += width(i);
    const wxPoint shown = m_pBody->CalcScrolledPosition(wxPoint(x, int(item) * m_nRowHeight));
    return wxRect(shown, wxSize(width(column), m_nRowHeight));
}

std::vector<int> CReportList::GetColumnWidths() const
{
    const wxArrayInt order = m_pHeader->GetColumnsOrder();
    std::vector<int> widths;
    widths.reserve(order.size());
    for (const int index : order)
        widths.push_back(int(m_pHeader->GetColumnAt(unsigned(index)).GetWidth()));
    return widths;
}

// Takes a point in the body's window coordinates. Item and column are found apart from each other:
// below the last row the item is -1 while the column may still be valid, and right of the last
// column it is the other way round.
long CReportList::HitTest(const wxPoint& point, int* column) const
{
    const wxPoint logical = m_pBody->CalcUnscrolledPosition(point);
    if (column != nullptr)
    {
        *column = -1;
        int x = 0;
        for (int i = 0; i < GetColumnCount(); ++i)
        {
            const int width = GetColumnWidth(i);
            if (logical.x >= x && logical.x < x + width)
            {
                *column = i;
                break;
            }
            x += width;
        }
    }
    // Division rounds towards zero, so -5 / 20 would otherwise give row 0.
    if (logical.y < 0)
        return -1;
    const long item = logical.y / m_nRowHeight;
    return item < GetItemCount() ? item : -1;
}

void CReportList::DrawBodyTo(wxDC& dc)
{
    DrawBody(dc);
}

void CReportList::DrawBody(wxDC& dc)
{
    const wxSize client = m_pBody->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetFont(GetFont());
    // Draws just the rows in view. With rows 20 high, a client height of 100 and a scroll of 60,
    // first is 3 and last is at most 3 + 5 + 2 = 10; the extra 2 cover rows cut off at the edges.
    const int first = std::max(0, m_pBody->CalcUnscrolledPosition(wxPoint(0, 0)).y / m_nRowHeight);
    const long last = std::min(GetItemCount(), long(first) + client.y / m_nRowHeight + 2);
    int width = 0;
    for (int i = 0; i < GetColumnCount(); ++i)
        width += GetColumnWidth(i);
    for (long item = first; item < last; ++item)
    {
        // At least as wide as the window, so a selected row is coloured beyond its last column.
        const wxRect row(m_pBody->CalcScrolledPosition(wxPoint(0, int(item) * m_nRowHeight)),
                         wxSize(std::max(width, client.x), m_nRowHeight));
        DrawRow(dc, item, row);
    }
    // The lines come after the rows, whose backgrounds would paint over them. Vertical lines end
    // at the last row, and after that loop x is the right edge of the last column, where the
    // horizontal ones end.
    if (m_bGridLines)
    {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT)));
        int x = m_pBody->CalcScrolledPosition(wxPoint(0, 0)).x;
        const int bottom = m_pBody->CalcScrolledPosition(wxPoint(0, int(GetItemCount()) * m_nRowHeight)).y;
        for (int i = 0; i < GetColumnCount(); ++i)
        {
            x += GetColumnWidth(i);
            dc.DrawLine(x - 1, 0, x - 1, std::min(bottom, client.y));
        }
        for (long item = first; item < last; ++item)
        {
            const int y = m_pBody->CalcScrolledPosition(wxPoint(0, int(item + 1) * m_nRowHeight)).y - 1;
            dc.DrawLine(0, y, std::min(x, client.x), y);
        }
    }
}

void CReportList::DrawRow(wxDC& dc, long item, const wxRect& rect)
{
    const bool selected = GetItemState(item, STATE_SELECTED) != 0;
    // Without the focus a selection turns to the button colour with normal text, which is why the
    // focus handlers repaint the body.
    const bool focused = m_pBody->HasFocus();
    wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    if (selected)
    {
        back = focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                       : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        text = focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : text;
    }
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);
    dc.SetTextForeground(text);
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        wxRect cell = GetCellRect(item, column);
        cell.Deflate(4, 0);
        DrawCellText(dc, OnGetItemText(item, column), cell, GetColumnAlign(column));
    }
}

void PaintRowBackground(wxDC& dc, const wxRect& rect, bool selected)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(
        wxBrush(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(rect);
}

// Returns the text colour that fits the background just painted. Unlike DrawRow, it does not look
// at the focus.
wxColour CReportList::FillRowBackground(wxDC& dc, long item, const wxRect& rect) const
{
    const bool selected = GetItemState(item, STATE_SELECTED) != 0;
    PaintRowBackground(dc, rect, selected);
    return wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
}

// The text must be narrower than the width; an exact fit is shortened too. With characters 8 wide,
// dots 9 wide and a width of 50, seven characters (56) are cut to five, since 5 * 8 + 9 = 49. One
// character is kept even when it does not fit.
wxString CReportList::ShortenText(wxDC& dc, const wxString& text, int width)
{
    if (dc.GetTextExtent(text).x < width)
        return text;
    const int dots = dc.GetTextExtent("...").x;
    wxString shortened = text;
    while (shortened.length() > 1 && dc.GetTextExtent(shortened).x + dots >= width)
        shortened.RemoveLast();
    return shortened + "...";
}

void CReportList::DrawCellText(wxDC& dc, const wxString& text, const wxRect& rect, int align)
{
    if (rect.width <= 0 || text.empty())
        return;
    int alignment = wxALIGN_CENTRE_VERTICAL;
    if (align == ALIGN_RIGHT)
        alignment |= wxALIGN_RIGHT;
    else if (align == ALIGN_CENTRE)
        alignment |= wxALIGN_CENTRE_HORIZONTAL;
    // Cuts off what ShortenText could not make fit in a very narrow cell.
    wxDCClipper clip(dc, rect);
    dc.DrawLabel(ShortenText(dc, text, rect.width), rect, alignment);
}

// An item out of range clears the selection and sends no event. Otherwise the states, the anchor
// and the scroll position are set before the event goes out, so its handler sees the new
// selection. The event is also sent when the item was selected already.
void CReportList::SelectOnly(long item)
{
    for (size_t i = 0; i < m_States.size(); ++i)
        m_States[i] &= ~(STATE_SELECTED | STATE_FOCUSED);
    if (item >= 0 && item < GetItemCount())
    {
        m_States[size_t(item)] |= STATE_SELECTED | STATE_FOCUSED;
        m_nAnchor = item;
        const int y = int(item) * m_nRowHeight;
        const int top = m_pBody->CalcUnscrolledPosition(wxPoint(0, 0)).y;
        const int height = m_pBody->GetClientSize().y;
        // A row above the view becomes the top one; a row below becomes the last full one. With a
        // height of 100 and rows 20 high, item 12 scrolls to 12 - 5 + 1 = 8, which shows rows 8 to
        // 12.
        if (y < top)
            m_pBody->Scroll(-1, int(item));
        else if (y + m_nRowHeight > top + height)
            m_pBody->Scroll(-1, std::max(0, int(item) - height / m_nRowHeight + 1));
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, GetId());
        event.SetEventObject(this);
        event.SetIndex(item);
        ProcessWindowEvent(event);
    }
    m_pBody->Refresh();
}

bool CReportList::OnBodyLeftDown(const wxMouseEvent&, long, int)
{
    // False lets OnBodyLeftDownEvent go on to select; true would end the click there.
    return false;
}

void CReportList::OnBodyLeftDownEvent(wxMouseEvent& event)
{
    m_pBody->SetFocus();
    int column = -1;
    const long item = HitTest(event.GetPosition(), &column);
    if (OnBodyLeftDown(event, item, column))
        return;
    if (item < 0)
        return;
    if (event.ControlDown())
    {
        // Toggles this row alone and makes it the anchor of the next Shift click.
        m_States[size_t(item)] ^= STATE_SELECTED;
        m_nAnchor = item;
        m_pBody->Refresh();
    }
    else if (event.ShiftDown() && m_nAnchor >= 0)
    {
        // The range replaces the selection, and the anchor stays: with the anchor at 3, a click on
        // 6 selects 3 to 6 and a following one on 1 selects 1 to 3.
        const long from = std::min(m_nAnchor, item), to = std::max(m_nAnchor, item);
        for (long i = 0; i < GetItemCount(); ++i)
            SetItemState(i, i >= from && i <= to ? STATE_SELECTED : 0, STATE_SELECTED);
    }
    else
    {
        SelectOnly(item);
    }
}

void CReportList::OnBodyKeyDown(wxKeyEvent& event)
{
    const long count = GetItemCount();
    if (count == 0)
    {
        event.Skip();
        return;
    }
    // With no focused row current stays -1, so Down selects row 0 and Up is held at 0 as well.
    long current = -1;
    for (long i = 0; i < count; ++i)
        if (m_States[size_t(i)] & STATE_FOCUSED)
            current = i;
    // One row less than fits, so a row of the old page stays in view, but at least 1 in a very low
    // window.
    const long page = std::max(1, m_pBody->GetClientSize().y / m_nRowHeight - 1);
    switch (event.GetKeyCode())
    {
    case WXK_UP:
        SelectOnly(std::max(0L, current - 1));
        break;
    case WXK_DOWN:
        SelectOnly(std::min(count - 1, current + 1));
        break;
    case WXK_PAGEUP:
        SelectOnly(std::max(0L, current - page));
        break;
    case WXK_PAGEDOWN:
        SelectOnly(std::min(count - 1, current + page));
        break;
    case WXK_HOME:
        SelectOnly(0);
        break;
    case WXK_END:
        SelectOnly(count - 1);
        break;
    default:
        event.Skip();
    }
}

void CReportList::OnColumnResized(int, int)
{
    UpdateBody();
}

void CReportList::OnHeaderEndReorder(wxHeaderCtrlEvent& event)
{
    // The header takes on the new order in its own handling after this handler returns, so the
    // update is put off until then; done at once, it would draw the old order.
    event.Skip();
    CallAfter([this] { UpdateBody(); });
}
