/*
 * Shows the samples of the experiment's current test without storing them: each cell is computed
 * through m_CellText when asked for, and a refresh only sets the number of rows. Selecting a row
 * leads to its frame, and excluding rows changes the track, then the row count, then tells the
 * owner through m_pointsEdited. The column layout travels as text between m_Columns and the
 * experiment's database. While the busy hook answers true, refreshing, seeking and excluding do
 * nothing.
 */
#include "app/ui/PointsList.h"

#include "LangIds.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "platform/UiServices.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Protocol.h"
#include "reports/PointsExport.h"
#include "reports/ui/DlgColumns.h"
#include "reports/ui/ExportCommands.h"

#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <memory>

CPointsList::CPointsList(wxWindow* parent, CExperiment* experiment, tPointsListHooks hooks)
    : CFFListCtrl(parent, IDC_POINTS), m_pOpen(experiment), m_hooks(std::move(hooks))
{
    m_pExperiment = experiment;
    m_IsAnalysisRunning = [this] { return m_hooks.m_isBusy && m_hooks.m_isBusy(); };
    m_CellText = [this](long row, int id) -> wxString
    {
        // A negative test id means that no test is current.
        if (!m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0)
            return wxString();
        tPointColumn column;
        column.m_nId = id;
        // Only position columns carry a unit, decimals and an origin; the others keep the defaults
        // of tPointColumn.
        if (const auto* position = dynamic_cast<const CColumnPosition*>(FindColumnInArray(m_Columns, id)))
        {
            column.m_nUnit = position->m_nUnit;
            column.m_nDecimals = position->m_nDecimals;
            column.m_nOrigin = position->m_nOrigin;
        }
        return PointCellText(*m_pOpen, m_pOpen->m_CurrentTest, static_cast<int>(row), column);
    };
    SetColumns(wxString());
    Bind(wxEVT_LIST_ITEM_SELECTED, &CPointsList::OnSelected, this);
    Bind(wxEVT_CONTEXT_MENU, &CPointsList::OnContextMenu, this);
    GetBody()->Bind(wxEVT_CONTEXT_MENU, &CPointsList::OnContextMenu, this);
}

// Follows m_DisplayedIds and copies the position settings as m_CellText does, so an export uses
// the settings seen on the screen.
std::vector<tPointColumn> CPointsList::GetDisplayedColumns() const
{
    std::vector<tPointColumn> columns;
    for (int id : m_DisplayedIds)
    {
        tPointColumn column;
        column.m_nId = id;
        if (const auto* position = dynamic_cast<const CColumnPosition*>(FindColumnInArray(m_Columns, id)))
        {
            column.m_nUnit = position->m_nUnit;
            column.m_nDecimals = position->m_nDecimals;
            column.m_nOrigin = position->m_nOrigin;
        }
        columns.push_back(column);
    }
    return columns;
}

// The layout text stays empty when no experiment is open or its database cannot be opened.
// Forgetting the last test makes the next RefreshPointList treat its test as new. The list is left
// hidden, so the caller has to show it again.
void CPointsList::LoadColumnsLayout()
{
    wxString layout;
    if (m_pOpen && m_pOpen->IsOpen())
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
        {
            // A deferred transaction takes no lock before its first read.
            SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
            GetInfoValue(db, kLayoutName, layout);
            ReportExperimentReadError(read);
        }
    }
    SetColumns(layout);
    SetItemCount(0);
    m_nLastTestId = -1;
    Hide();
}

void CPointsList::RefreshPointList(bool scroll)
{
    // The rows stay as they were during a run; a refresh is needed after it.
    if (m_hooks.m_isBusy && m_hooks.m_isBusy())
        return;
    if (!m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0)
    {
        SetItemCount(0);
        Refresh();
        m_nLastTestId = -1;
        return;
    }
    const CTestRecord& test = m_pOpen->m_CurrentTest;
    SetItemCount(CountPointRows(test));
    // Row -1 only clears the selection. If the test has changed too, the step below selects row 0
    // and scrolls back to the top.
    if (scroll && GetItemCount() > 0)
        SelectPointRow(-1, false), GetBody()->Scroll(-1, GetItemCount());
    Refresh();
    // Only a change of test selects the first row; later refreshes of the same test do not move
    // the selection there.
    if (test.m_Id != m_nLastTestId)
    {
        m_nLastTestId = test.m_Id;
        if (GetItemCount() > 0)
            SelectPointRow(0, true);
    }
}

// Rebuilds only on a mismatch: heads are detected and their columns wanted but not enabled, or
// heads are no longer detected while the columns are still enabled.
void CPointsList::RefreshPointColumns()
{
    const bool heads = m_pOpen && m_pOpen->IsHeadDetectionEnabled();
    if ((heads && m_bHeadColumnsShown && !m_bHeadColumnsEnabled) || (!heads && m_bHeadColumnsEnabled))
        BuildColumns();
}

// The old selection goes first, even when the row is out of range and nothing else is done. With
// select false a valid row is only scrolled to.
void CPointsList::SelectPointRow(long row, bool select)
{
    for (long item : GetSelectedItems())
        SetItemState(item, 0, STATE_SELECTED | STATE_FOCUSED);
    if (row < 0 || row >= GetItemCount())
        return;
    if (select)
        SetItemState(row, STATE_SELECTED | STATE_FOCUSED, STATE_SELECTED | STATE_FOCUSED);
    // The row stands in the middle of the list.
    int unitX = 0, unitY = 0;
    GetBody()->GetScrollPixelsPerUnit(&unitX, &unitY);
    // At least 1, because the height is a divisor below.
    const int height = std::max(1, GetRowHeight());
    const int perPage = std::max(1, GetBody()->GetClientSize().y / height);
    // A body of 200 pixels with rows of 20 shows 10 rows, so row 50 puts row 45 on top, and row 3
    // gives -2, held at 0. With a scroll unit of 10 pixels, row 45 is at position 90.
    const long top = std::max<long>(0, row - perPage / 2);
    // A unit of 0 means no vertical scrolling, and would divide by zero.
    if (unitY > 0)
        GetBody()->Scroll(-1, static_cast<int>(top * height / unitY));
    UpdateBody();
}

// The row number is the sample's index in the track; a row without a sample is ignored.
void CPointsList::OnSelected(wxListEvent& event)
{
    event.Skip();
    if ((m_hooks.m_isBusy && m_hooks.m_isBusy()) || !m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0)
        return;
    const tMyPoint* sample = m_pOpen->m_CurrentTest.m_Track.GetPointAt(static_cast<int>(event.GetIndex()));
    if (!sample)
        return;
    wxBusyCursor wait;
    const CTestRecord& test = m_pOpen->m_CurrentTest;
    // An analysed test whose video file is missing has no frame to show, so the track point is
    // shown instead.
    if (test.IsAnalysed() && !test.VideoFileExists(*m_pOpen))
        m_pOpen->CurrentTest().ShowTrackPointAtFrame(sample->NumFrame);
    else if (m_hooks.m_showFrame)
        m_hooks.m_showFrame(sample->NumFrame);
}

void CPointsList::OnBodyKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE)
    {
        ExcludeSelectedPoints(false);
        return;
    }
    CFFListCtrl::OnBodyKeyDown(event);
}

// The caller owns the menu. The translation comes last so that it covers the head item, which is
// added only when heads are detected and a selected row has one.
wxMenu* CPointsList::BuildContextMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(platform::ToMenuId(ID_MENU_COLUMNS), "Columns");
    menu->AppendSeparator();
    menu->Append(platform::ToMenuId(ID_MENU_EXPORT), "Export");
    menu->Append(platform::ToMenuId(ID_MENU_EXCLUDE), "Exclude");
    std::vector<int> rows;
    for (long item : GetSelectedItems())
        rows.push_back(static_cast<int>(item));
    const bool heads =
        m_pOpen && m_pOpen->IsHeadDetectionEnabled() && AnyRowHasHead(m_pOpen->m_CurrentTest, rows);
    if (heads)
        menu->Append(platform::ToMenuId(ID_MENU_EXCLUDE_HEAD), "Exclude head position");
    TranslateMenu(AppCore().m_LangDb, menu, IDR_MENU);
    return menu;
}

void CPointsList::OnContextMenu(wxContextMenuEvent& event)
{
    if (!m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0)
        return;
    GetBody()->SetFocus();
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    // The ids were converted by ToMenuId when the items were added, so they are converted back
    // before OnMenu compares them.
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenu(platform::FromMenuId(e.GetId())); });
    wxPoint point = event.GetPosition();
    // A menu asked for from the keyboard has no position and opens at the corner. Otherwise the
    // point is in screen coordinates, while PopupMenu expects those of the window.
    point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
    PopupMenu(menu.get(), point);
}

void CPointsList::OnMenu(int id)
{
    switch (id)
    {
    case ID_MENU_COLUMNS:
        EditPointColumns();
        break;
    case ID_MENU_EXPORT:
        ExportPoints();
        break;
    case ID_MENU_EXCLUDE:
        ExcludeSelectedPoints(false);
        break;
    case ID_MENU_EXCLUDE_HEAD:
        ExcludeSelectedPoints(true);
        break;
    default:
        break;
    }
}

void CPointsList::ExcludeSelectedPoints(bool headsOnly)
{
    if (!m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0 || (m_hooks.m_isBusy && m_hooks.m_isBusy()))
        return;
    // The selection is copied before the track changes, since the row numbers are needed again
    // afterwards.
    const std::vector<long> selected = GetSelectedItems();
    std::vector<int> rows(selected.begin(), selected.end());
    if (rows.empty() || !ExcludeTestPoints(*m_pOpen, rows, headsOnly))
        return;
    SetItemCount(CountPointRows(m_pOpen->m_CurrentTest));
    Refresh();
    if (m_hooks.m_pointsEdited)
        m_hooks.m_pointsEdited();
    // After rows 7 to 9 are removed, index 7 holds the former row 10 and its frame is shown. If
    // the removed rows were the last ones, there is no such sample and the picture stays.
    const long first = *std::min_element(selected.begin(), selected.end());
    if (const tMyPoint* sample = m_pOpen->m_CurrentTest.m_Track.GetPointAt(static_cast<int>(first)))
        if (m_hooks.m_showFrame)
            m_hooks.m_showFrame(sample->NumFrame);
}

void CPointsList::EditPointColumns()
{
    if (!m_pOpen)
        return;
    // The dialog works on m_Columns itself, so the former layout is kept as text for the
    // comparison.
    const wxString before = ColumnArrayToText(m_Columns);
    CDlgColumns dialog(wxGetTopLevelParent(this), CDlgColumns::kPointList, m_Columns, &m_pOpen->GetFields());
    if (dialog.ShowModal() != IDOK)
        return;
    const wxString after = ColumnArrayToText(m_Columns);
    if (after == before)
        return;
    // In a read-only experiment the new columns still apply to this list, but are not stored.
    if (!m_pOpen->IsReadOnly())
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
        {
            SQLite::Transaction write(db);
            // The value is written only if the transaction could begin.
            if (write)
                SetInfoValue(db, kLayoutName, after);
            CommitExperimentWrite(write);
        }
    }
    BuildColumns();
    Refresh();
}

void CPointsList::ExportPoints()
{
    if (!m_pOpen || m_pOpen->m_CurrentTest.m_Id < 0)
        return;
    tPointsExport list;
    list.m_Columns = GetDisplayedColumns();
    for (int i = 0; i < GetColumnCount(); ++i)
        list.m_Titles.push_back(GetColumnTitleLine(i));
    CExportHost host(wxGetTopLevelParent(this));
    ExportTestPoints(*m_pOpen, list, host);
}
