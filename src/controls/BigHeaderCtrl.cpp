/*
 * Keeps its own vector of columns, which the toolkit header reads through GetColumn, and paints
 * every item itself. Changes to the vector are announced with SetColumnCount or UpdateColumn, and
 * widths dragged by the user are written back to it by OnResizing. Draw and GetItemRect walk the
 * columns in display order from the same scroll offset, so both must treat widths and hidden
 * columns alike. DrawItem then shares out one item's rectangle between sort icon, picture and
 * title.
 */
#include "controls/BigHeaderCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

CBigHeaderCtrl::CBigHeaderCtrl(wxWindow* parent, wxWindowID id, long style)
    : wxHeaderCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style)
{
    Bind(wxEVT_HEADER_RESIZING, &CBigHeaderCtrl::OnResizing, this);
    Bind(wxEVT_HEADER_END_RESIZE, &CBigHeaderCtrl::OnResizing, this);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Bound handlers come before the toolkit header's own painting, which they replace.
    Bind(wxEVT_PAINT,
         [this](wxPaintEvent&)
         {
             wxAutoBufferedPaintDC dc(this);
             Draw(dc);
         });
}

void CBigHeaderCtrl::InsertColumn(const wxHeaderColumnSimple& column, unsigned index)
{
    // An index past the end appends: 5 with three columns becomes 3.
    index = std::min<unsigned>(index, unsigned(m_Columns.size()));
    m_Columns.insert(m_Columns.begin() + index, column);
    // The vector is changed first, because the header may ask GetColumn for any index below the
    // new count.
    SetColumnCount(unsigned(m_Columns.size()));
}

void CBigHeaderCtrl::DeleteAllColumns()
{
    m_Columns.clear();
    SetColumnCount(0);
}

void CBigHeaderCtrl::ShowSortIndicator(int index, bool ascending)
{
    // Clearing every other column keeps at most one sort key; -1 equals no index and so clears
    // them all.
    for (size_t i = 0; i < m_Columns.size(); ++i)
    {
        if (int(i) == index)
            m_Columns[i].SetSortOrder(ascending);
        else
            m_Columns[i].UnsetAsSortKey();
    }
    Refresh();
}

// Resizing is the owner's to follow: the event goes on to the list after the width is set.
void CBigHeaderCtrl::OnResizing(wxHeaderCtrlEvent& event)
{
    // A column of -1 turns into a huge unsigned value and fails the range test below.
    const unsigned index = unsigned(event.GetColumn());
    if (index < m_Columns.size())
    {
        // The corrected width also goes back into the event, so later handlers see what was
        // stored: a drag to 12 with a minimum of 30 reports 30.
        const int width = std::max(event.GetWidth(), m_Columns[index].GetMinWidth());
        event.SetWidth(width);
        m_Columns[index].SetWidth(width);
        UpdateColumn(index);
    }
    event.Skip();
}

void CBigHeaderCtrl::SetLineCount(int count)
{
    m_nLineCount = count;
    // The best size is cached by the window, so without this GetBestSize could return the height
    // for the old line count.
    InvalidateBestSize();
    const wxSize best = GetBestSize();
    SetSize(wxSize(GetSize().x, best.y));
    if (GetParent() != nullptr)
        GetParent()->Layout();
    Refresh();
}

// From a one-line height of 24, two lines give 36 and three give 55 (55.2 cut down). Any other
// line count keeps the single height.
wxSize CBigHeaderCtrl::DoGetBestSize() const
{
    wxSize size = wxHeaderCtrl::DoGetBestSize();
    // One line as the toolkit's header has it, whatever height was cached before.
    size.y = wxRendererNative::Get().GetHeaderButtonHeight(GetParent());
    if (m_nLineCount == 2)
        size.y = int(size.y * 1.5);
    else if (m_nLineCount == 3)
        size.y = int(size.y * 2.3);
    CacheBestSize(size);
    return size;
}

// The offset is where the first column starts, so it is negative once the list is scrolled to the
// right.
void CBigHeaderCtrl::ScrollHorz(int dx)
{
    m_nScrollOffset += dx;
    ScrollWindow(dx, 0);
    Refresh();
}

// A position counts places on screen, not column indices; the order array translates. With offset
// -40 and widths 100, hidden, 80, position 2 starts at x = 60. A hidden column yields zero width,
// and a position past the end an empty rectangle.
wxRect CBigHeaderCtrl::GetItemRect(unsigned position) const
{
    const wxArrayInt order = GetColumnsOrder();
    int x = m_nScrollOffset;
    for (unsigned i = 0; i < order.size(); ++i)
    {
        const wxHeaderColumn& column = GetColumn(unsigned(order[i]));
        const int width = column.IsHidden() ? 0 : column.GetWidth();
        if (i == position)
            return wxRect(x, 0, width, GetClientSize().y);
        x += width;
    }
    return wxRect();
}

// The buffered DC starts with undefined content, so the whole area is filled before any item is
// drawn.
void CBigHeaderCtrl::Draw(wxDC& dc)
{
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetFont(GetFont());
    const wxArrayInt order = GetColumnsOrder();
    int x = m_nScrollOffset;
    for (int index : order)
    {
        const wxHeaderColumn& column = GetColumn(unsigned(index));
        if (column.IsHidden())
            continue;
        const wxRect rect(x, 0, column.GetWidth(), client.y);
        // Advanced before the visibility test, so columns scrolled out of view still push the
        // later ones along.
        x += column.GetWidth();
        if (rect.GetRight() >= 0 && rect.x < client.x)
            DrawItem(dc, column, rect);
    }
    // The space right of the last column looks like an empty item.
    if (x < client.x)
        wxRendererNative::Get().DrawHeaderButton(this, dc, wxRect(x, 0, client.x - x + 2, client.y));
}

// Takes room from the item step by step: the sort icon from the right, the picture from the left,
// and the title gets what remains.
void CBigHeaderCtrl::DrawItem(wxDC& dc, const wxHeaderColumn& column, const wxRect& item)
{
    wxRendererNative::Get().DrawHeaderButton(this, dc, item);
    dc.SetPen(wxPen(wxColour(0xF0, 0xF0, 0xF0)));
    dc.DrawLine(item.x, item.GetBottom(), item.GetRight() + 1, item.GetBottom());

    wxRect rect = item;
    if (column.IsSortKey())
    {
        // The 23 pixels are kept free even when no icon is loaded. For an item 100 wide at x = 0
        // the title area ends at 76 and the icon starts at 79; it is centred as 16 pixels high.
        rect.width -= 23;
        const wxBitmap& icon = column.IsSortOrderAscending() ? m_bmpAscending : m_bmpDescending;
        if (icon.IsOk())
            dc.DrawBitmap(icon, rect.GetRight() + 1 + 2, rect.y + (rect.height - 16) / 2, true);
    }
    const wxBitmapBundle images = column.GetBitmapBundle();
    const wxBitmap bitmap = images.IsOk() ? images.GetBitmapFor(this) : wxNullBitmap;
    if (bitmap.IsOk())
    {
        dc.DrawBitmap(bitmap, rect.x + 2, rect.y + (rect.height - bitmap.GetHeight()) / 2, true);
        rect.x += bitmap.GetWidth() + 2;
        rect.width -= bitmap.GetWidth() + 2;
    }
    rect.Deflate(5, 0);
    // A narrow column can have nothing left for text after the icon, picture and margins.
    if (rect.width <= 0)
        return;

    int alignment = wxALIGN_LEFT;
    if (column.GetAlignment() == wxALIGN_CENTRE || column.GetAlignment() == wxALIGN_CENTRE_HORIZONTAL)
        alignment = wxALIGN_CENTRE_HORIZONTAL;
    else if (column.GetAlignment() == wxALIGN_RIGHT)
        alignment = wxALIGN_RIGHT;

    // A title with line feeds takes a band per line: the first two lines the first two bands,
    // the rest the third.
    const wxString title = column.GetTitle();
    wxArrayString lines;
    const int feeds = title.Freq('\n');
    if (feeds == 0)
    {
        lines.Add(title);
    }
    else
    {
        const int first = title.Find('\n');
        lines.Add(title.Left(first));
        const wxString rest = title.Mid(first + 1);
        if (feeds == 1)
        {
            lines.Add(rest);
        }
        else
        {
            const int second = rest.Find('\n');
            lines.Add(rest.Left(second));
            wxString third = rest.Mid(second + 1);
            // The third piece has to stay on one line, so its remaining feeds become spaces.
            third.Replace("\n", " ");
            lines.Add(third);
        }
    }
    const int bands = feeds + 1;
    dc.SetTextForeground(IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                     : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Multiplying before dividing lets neighbouring bands meet without gaps: a height of 55
        // with three bands splits at 18 and 36 and ends exactly at 55.
        const int top = rect.y + rect.height * int(i) / bands;
        const int bottom = rect.y + rect.height * int(i + 1) / bands;
        const wxRect band(rect.x, top, rect.width, bottom - top);
        const wxString shown =
            wxControl::Ellipsize(lines[i], dc, wxELLIPSIZE_END, band.width, wxELLIPSIZE_FLAGS_NONE);
        dc.DrawLabel(shown, band, alignment | wxALIGN_CENTRE_VERTICAL);
    }
}
