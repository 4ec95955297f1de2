/*
 * Keeps three things in step: the column model m_Columns, the list's real columns and
 * m_DisplayedIds, which names the model column behind each real one. SetColumns reads a layout
 * into the model, BuildColumns creates the visible columns from it, and RefreshHeader gives them
 * titles and widths. Resizing and reordering by the user are written to the model, so it can be
 * stored as a layout again. Cell texts are requested from the owner by column id.
 */
#include "reports/ui/FFListCtrl.h"

#include "controls/BigHeaderCtrl.h"
#include "core/AppCore.h"
#include "experiment/ListColumns.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"

#include "LangIds.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/settings.h>

#include <algorithm>

namespace
{
// "Distance ( mm )" as "Distance" over "( mm )", so a narrow pane shows whole titles.
wxString UnitOnSecondLine(const wxString& title)
{
    // In "Distance ( mm )" the match is at 8, and the space there becomes the line break. The last
    // match counts, so brackets earlier in the title stay on the first line. A match at 0 would
    // leave the first line empty.
    const size_t unit = title.rfind(" ( ");
    if (unit == wxString::npos || unit == 0)
        return title;
    wxString lines = title;
    lines[unit] = '\n';
    return lines;
}
} // namespace

CFFListCtrl::CFFListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CReportList(parent, id, pos, size, true)
{
    m_bGridLines = true;
    // Without this style the header offers no dragging of columns, and OnHeaderEndReorder would
    // not be reached.
    GetHeader()->SetWindowStyleFlag(GetHeader()->GetWindowStyleFlag() | wxHD_ALLOW_REORDER);
}

const CFieldArray* CFFListCtrl::Fields() const
{
    return m_pExperiment != nullptr ? &m_pExperiment->GetFields() : nullptr;
}

void CFFListCtrl::SetColumns(const wxString& layout)
{
    ColumnArrayFromText(layout, m_Columns, Fields());
    if (!layout.empty() && layout != kFrameListDefaultLayout)
    {
        // Columns added in later versions appear, hidden or not as the default has them.
        CColumnArray defaults;
        ColumnArrayFromText(kFrameListDefaultLayout, defaults, Fields());
        for (auto& column : defaults)
            if (FindColumnInArray(m_Columns, column->m_nId) == nullptr)
                m_Columns.push_back(std::move(column));
    }
    BuildColumns();
}

// Inserts the columns with empty titles and leaves titles, minimum widths and final widths to
// RefreshHeader.
void CFFListCtrl::BuildColumns()
{
    Freeze();
    DeleteAllColumns();
    m_DisplayedIds.clear();
    m_bHeadColumnsShown = false;
    m_bHeadColumnsEnabled = false;
    const bool headDetection = m_pExperiment != nullptr && m_pExperiment->IsHeadDetectionEnabled();
    for (const auto& column : m_Columns)
    {
        if (!column->m_bVisible)
            continue;
        if (IsHeadColumn(column->m_nId))
        {
            // Noted before the test of head detection, so the two flags can differ: shown but not
            // enabled means that the layout asks for head columns which the list leaves out.
            m_bHeadColumnsShown = true;
            if (!headDetection)
                continue;
            m_bHeadColumnsEnabled = true;
        }
        InsertColumn(GetColumnCount(), wxString(), column->m_nAlign, column->m_nWidth);
        // One id for each inserted column, in the same order. A column skipped above must be
        // missing from both, or titles, cells and widths would go to the wrong column.
        m_DisplayedIds.push_back(column->m_nId);
    }
    RefreshHeader();
    Thaw();
}

void CFFListCtrl::RefreshHeader()
{
    int lines = 1;
    for (int i = 0; i < int(m_DisplayedIds.size()) && i < GetColumnCount(); ++i)
    {
        const int id = m_DisplayedIds[size_t(i)];
        const wxString title = UnitOnSecondLine(GetListColumnTitle(m_Columns, id, true, Fields()).Left(255));
        SetColumnTitle(i, title);
        if (title.Contains("\n"))
            lines = 2;
        // No column is narrower than its title: the header draws it inset by 5 pixels a side.
        int widest = 0;
        // The null escape character switches off escaping, so a backslash in a title is measured
        // as it stands.
        for (const wxString& line : wxSplit(title, '\n', '\0'))
            widest = std::max(widest, GetHeader()->GetTextExtent(line).x);
        // The 12 covers 5 pixels on either side and 2 to spare: a widest line of 60 gives a
        // minimum of 72.
        SetColumnMinWidth(i, widest + 12);
        const tColVisible* column = FindColumnInArray(m_Columns, id);
        SetColumnWidth(i, column != nullptr ? column->m_nWidth : 180);
    }
    if (GetHeader()->m_nLineCount != lines)
        GetHeader()->SetLineCount(lines);
    UpdateBody();
}

wxString CFFListCtrl::GetColumnTitleLine(int column) const
{
    wxString title = GetColumnTitle(column);
    title.Replace("\n", " ");
    return title;
}

bool CFFListCtrl::MoveColumn(int from, int to, bool before)
{
    // from and to count displayed columns only, while m_Columns also holds hidden ones, so the ids
    // are needed to relate the two.
    return MoveColumnInArray(m_Columns, m_DisplayedIds, from, to, before);
}

void CFFListCtrl::WriteHeaderToSheet(CExportSheet& sheet, int& row) const
{
    for (int i = 0; i < GetColumnCount(); ++i)
        sheet.WriteText(row, i, GetColumnTitleLine(i));
    ++row;
}

void CFFListCtrl::WriteHeaderToText(wxString& text, wxUniChar separator) const
{
    for (int i = 0; i < GetColumnCount(); ++i)
        text << GetColumnTitleLine(i) << separator;
    text << "\n";
}

wxString CFFListCtrl::OnGetItemText(long item, int column) const
{
    // Without a text source, or for a column that has no id, the cell is empty.
    if (!m_CellText || column < 0 || column >= int(m_DisplayedIds.size()))
        return wxString();
    return m_CellText(item, m_DisplayedIds[size_t(column)]);
}

void CFFListCtrl::DrawBody(wxDC& dc)
{
    // With no callback set, the rows are drawn as usual.
    if (!m_IsAnalysisRunning || !m_IsAnalysisRunning())
    {
        CReportList::DrawBody(dc);
        return;
    }
    const wxSize client = GetBody()->GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(0, 0, client.x, client.y);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(wxColour(0x64, 0x64, 0x64));
    dc.DrawLabel(LangString(IDS_ANALYSIS_IN_PROGRESS), wxRect(client), wxALIGN_CENTRE);
}

void CFFListCtrl::OnBodyKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Only the up and down arrows stay with the list.
    if (key == WXK_UP || key == WXK_DOWN || key == WXK_NUMPAD_UP || key == WXK_NUMPAD_DOWN)
    {
        CReportList::OnBodyKeyDown(event);
        return;
    }
    // The main window's keyboard commands work while the list has the focus.
    if (wxWindow* main = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr)
    {
        // The event is copied because the queue takes ownership of what it is given and handles it
        // after this call has returned. The copy names the main window as its source.
        wxKeyEvent* posted = new wxKeyEvent(event);
        posted->SetEventObject(main);
        posted->SetId(main->GetId());
        wxQueueEvent(main->GetEventHandler(), posted);
    }
}

// The width goes into the model, so that it survives a rebuild of the columns and reaches the
// stored layout.
void CFFListCtrl::OnColumnResized(int column, int width)
{
    if (column >= 0 && column < int(m_DisplayedIds.size()))
        if (tColVisible* record = FindColumnInArray(m_Columns, m_DisplayedIds[size_t(column)]))
            record->m_nWidth = width;
    CReportList::OnColumnResized(column, width);
}

void CFFListCtrl::OnHeaderEndReorder(wxHeaderCtrlEvent& event)
{
    // The header's own reordering is cancelled: the columns are rebuilt in the new order.
    event.Veto();
    const int from = event.GetColumn();
    const int to = int(event.GetNewOrder());
    if (from == to)
        return;
    Freeze();
    // Dragging column 3 to place 1 puts it before the column there; dragging 1 to 3 puts it after
    // the one at 3, since the columns between shift left. BuildColumns runs only if the model
    // really changed.
    if (MoveColumn(from, to, to < from))
        BuildColumns();
    Thaw();
    Refresh();
}
