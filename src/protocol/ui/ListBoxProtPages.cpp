/*
 * Draws a list of pages in which each row is an icon, an indent and a text, and keeps track of the
 * row under the mouse. The entries live in a vector, and the base class knows only their count, so
 * adding and removing must set that count again. For painting, the base class asks for a row's
 * height, then has its background drawn and then its content, which unpacks the entry's data for
 * the icon and level. Mouse movement changes only the hot row and repaints just the rows
 * concerned.
 */
#include "protocol/ui/ListBoxProtPages.h"

#include "controls/ReportList.h"
#include "platform/ui/GcCanvas.h"
#include "platform/ui/ImageConvert.h"
#include "zones/ZoneCanvas.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <cmath>

// Each field is masked before its shift, so a value too large or negative cannot spill into its
// neighbour. Page 5, stage 2, icon 4 and level 1 give 0x0001000400020005.
std::uint64_t tProtPageEntry::Pack() const
{
    return (std::uint64_t(m_nPage) & 0xFFFF) | ((std::uint64_t(m_nStage) & 0xFFFF) << 16) |
           ((std::uint64_t(m_nIcon) & 0xFFFF) << 32) | ((std::uint64_t(m_nLevel) & 0xFF) << 48);
}

// Nothing is sign-extended: a stage packed as -1 comes back as 65535, which is kNoStage.
tProtPageEntry tProtPageEntry::Unpack(std::uint64_t data)
{
    tProtPageEntry entry;
    entry.m_nPage = int(data & 0xFFFF);
    entry.m_nStage = int((data >> 16) & 0xFFFF);
    entry.m_nIcon = int((data >> 32) & 0xFFFF);
    entry.m_nLevel = int((data >> 48) & 0xFF);
    return entry;
}

CListBoxProtPages::CListBoxProtPages(wxWindow* parent, const cv::Mat& icons, int look)
    : wxVListBox(parent, IDC), m_nLook(look)
{
    if (!icons.empty() && icons.rows > 0)
    {
        m_nIconSize = icons.rows;
        // Only whole squares are cut: a strip 100 wide and 32 high gives icons at 0, 32 and 64,
        // and the last 4 columns are left out. The clone gives each icon its own pixels instead of
        // a view into the strip.
        for (int x = 0; x + m_nIconSize <= icons.cols; x += m_nIconSize)
            m_Icons.push_back(platform::MatToBitmap(icons(cv::Rect(x, 0, m_nIconSize, m_nIconSize)).clone()));
    }
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_MOTION,
         [this](wxMouseEvent& event)
         {
             // Skipping lets the base class handle the movement as well.
             event.Skip();
             // The hit test gives wxNOT_FOUND, which is -1, below the last row, and SetHot takes
             // that as no hot row.
             SetHot(VirtualHitTest(event.GetPosition().y));
         });
    Bind(wxEVT_LEAVE_WINDOW,
         [this](wxMouseEvent& event)
         {
             event.Skip();
             SetHot(-1);
         });
}

void CListBoxProtPages::AddEntry(const wxString& text, std::uint64_t data)
{
    m_Entries.push_back({text, data});
    SetItemCount(m_Entries.size());
    Refresh();
}

void CListBoxProtPages::SetEntryText(size_t index, const wxString& text)
{
    if (index >= m_Entries.size())
        return;
    m_Entries[index].m_strText = text;
    RefreshRow(index);
}

void CListBoxProtPages::RemoveEntriesFrom(size_t index)
{
    if (index >= m_Entries.size())
        return;
    m_Entries.resize(index);
    // Selection and hot row are cleared when they lie in the removed part, so neither points past
    // the end. Removing from 5 on clears a selection of 7 and keeps one of 4.
    if (GetSelection() != wxNOT_FOUND && size_t(GetSelection()) >= index)
        SetSelection(wxNOT_FOUND);
    if (m_nHot >= int(index))
        m_nHot = -1;
    SetItemCount(m_Entries.size());
    Refresh();
}

void CListBoxProtPages::SetHot(int index)
{
    if (index == m_nHot)
        return;
    const int old = m_nHot;
    m_nHot = index;
    if (old >= 0 && old < int(m_Entries.size()))
        RefreshRow(size_t(old));
    if (index >= 0)
        RefreshRow(size_t(index));
}

wxCoord CListBoxProtPages::OnMeasureItem(size_t) const
{
    // Measured at the first call and then kept, so a font set later does not change the row
    // height.
    if (m_nTextHeight < 0)
    {
        int width = 0, height = 0, descent = 0, leading = 0;
        const wxFont font = GetFont();
        GetTextExtent("Ag", &width, &height, &descent, &leading, &font);
        m_nTextHeight = height + leading;
    }
    // A text height of 16 gives 24 + 4 = 28, but icons of 24 pixels need 34, and the larger wins.
    const int text = int(std::lround(m_nTextHeight * 1.5)) + 4;
    return std::max(text, m_nIconSize + 10);
}

void CListBoxProtPages::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t index) const
{
    // Hot goes before selected: a row that is both gets only the highlight.
    if (int(index) == m_nHot)
    {
        // The look's highlight is drawn once into a bitmap of the row, then copied.
        wxBitmap row(rect.GetSize());
        {
            // The inner block ends the canvas and then the memory DC, which releases the bitmap
            // before it is drawn from.
            wxMemoryDC memory(row);
            memory.SetBackground(GetBackgroundColour());
            memory.Clear();
            platform::GcCanvas canvas(memory);
            DrawHighlightRect(canvas, CRect{0, 0, rect.width, rect.height}, m_nLook);
        }
        dc.DrawBitmap(row, rect.GetTopLeft());
        return;
    }
    PaintRowBackground(dc, rect, IsSelected(index));
}

void CListBoxProtPages::OnDrawItem(wxDC& dc, const wxRect& rect, size_t index) const
{
    const tEntry& entry = m_Entries[index];
    const tProtPageEntry fields = tProtPageEntry::Unpack(entry.m_nData);
    // A selected row that is hot has no selection background, so it keeps the ordinary text
    // colour.
    const bool selected = IsSelected(index) && int(index) != m_nHot;
    dc.SetTextForeground(
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
    dc.SetFont(GetFont());
    wxRect text = rect;
    if (!m_Icons.empty())
    {
        // Each level indents by half an icon. With 24-pixel icons and rect.x 0, level 2 puts the
        // icon at 29 and the text at 58. An icon number out of range draws nothing but keeps its
        // space; without any icons the level has no effect.
        const int x = rect.x + 5 + fields.m_nLevel * (m_nIconSize / 2);
        if (fields.m_nIcon >= 0 && fields.m_nIcon < int(m_Icons.size()))
            dc.DrawBitmap(m_Icons[size_t(fields.m_nIcon)], x, rect.y + (rect.height - m_nIconSize) / 2, true);
        text.x = x + m_nIconSize + 5;
        text.width = rect.GetRight() - text.x;
    }
    else
        text.Deflate(5, 4);
    dc.DrawLabel(entry.m_strText, text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}
