/*
 * Lets the user reorder, show, align and configure the columns of a list, working on a private
 * copy of the layout that replaces the caller's array only on OK. Each row's item data points at
 * its record in m_Columns, and row r stands for entry r + Offset(). Moves therefore change the
 * list and the array together, while adding, deleting or restoring records rebuilds the rows
 * through FillList. Ticks are the exception to the shared state: they live in the list control and
 * are copied into m_bVisible before a refill that must keep them, and on OK. Dragging runs from
 * OnBodyMotion through BeginDrag and DragTo to EndDrag.
 */
#include "reports/ui/DlgColumns.h"

#include "controls/ListCtrlCol.h"
#include "core/AppCore.h"
#include "platform/AppMessage.h"
#include "reports/ui/DlgAlert.h"
#include "reports/ui/DlgPosition.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace
{

// Any value other than 1 or 2 reads as left.
const char* AlignLetter(int align)
{
    return align == 1 ? "R" : align == 2 ? "C" : "L";
}

wxCursor CursorOf(CDlgColumns::eDragCursor cursor)
{
    switch (cursor)
    {
    case CDlgColumns::kCursorBefore:
        return wxCursor(wxCURSOR_POINT_LEFT);
    case CDlgColumns::kCursorAfter:
        return wxCursor(wxCURSOR_POINT_RIGHT);
    case CDlgColumns::kCursorDrag:
        return wxCursor(wxCURSOR_HAND);
    default:
        return wxCursor(wxCURSOR_NO_ENTRY);
    }
}

} // namespace

// The target is held by reference and written in TransferDataFromWindow, so it must outlive the
// dialog. The fields are held as a pointer, which may be null.
CDlgColumns::CDlgColumns(wxWindow* parent, eListKind list, CColumnArray& target, const CFieldArray* fields)
    : CPositionDialog(parent, IDD, "Columns", "ColumnsForecast"), m_eList(list), m_Target(target),
      m_pFields(fields)
{
    CopyColumnArray(m_Columns, target);
    // Both editors receive a copy made by EditOptions or AddAlert and change it only on OK. A
    // false return tells the caller to drop the copy, so a cancel leaves the layout as it was.
    m_EditPosition = [this](CColumnPosition& column)
    {
        CDlgPosition dialog(this, column);
        if (dialog.ShowModal() != IDOK)
            return false;
        column = dialog.m_Column;
        return true;
    };
    m_EditAlert = [this](CColumnAlert& column)
    {
        CDlgAlert dialog(this, column);
        if (dialog.ShowModal() != IDOK)
            return false;
        column = dialog.m_Column;
        return true;
    };

    // The list control only borrows these images; the destructor detaches and deletes them.
    m_pImages = CListCtrlCol::CreateChoiceImages();
    m_pList = new CListCtrlCol(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(640, 360)));
    m_pList->m_pImageList = m_pImages;
    m_pList->m_bGridLines = true;
    m_pList->InsertColumn(0, LangString(183), CReportList::ALIGN_LEFT, 200);
    m_pList->InsertColumn(1, LangString(536), CReportList::ALIGN_CENTRE, 100);
    m_pList->InsertColumn(2, LangString(190), CReportList::ALIGN_LEFT, 460);

    const int gap = FromDIP(5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> top[] = {
        {IDC_FIRST, "First"},     {IDC_UP, "Up"},   {IDC_DOWN, "Down"},
        {IDC_LAST, "Last"},       {IDC_ALL, "All"}, {IDC_NONE, "None"},
        {IDC_OPTIONS, "Options"}, {IDC_ADD, "Add"}, {IDC_DELETE, "Delete"}};
    for (const auto& [id, text] : top)
    {
        auto* button = new wxButton(this, id, text);
        // A gap between the move buttons, the ticks and the column's own settings.
        const bool groupStart = id == IDC_ALL || id == IDC_OPTIONS;
        buttons->Add(button, 0, wxEXPAND | wxTOP, groupStart ? 3 * gap : (id == IDC_FIRST ? 0 : gap));
        m_Buttons.push_back(button);
    }
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_DEFAULT, "Default"), 0, wxEXPAND | wxBOTTOM, gap);
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, gap);
    buttons->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)), 0, wxEXPAND);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_pList, 1, wxEXPAND | wxALL, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, gap);

    if (m_eList == kPointList)
    {
        FindWindow(IDC_ADD)->Hide();
        FindWindow(IDC_DELETE)->Hide();
    }

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveFirst(); }, IDC_FIRST);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); }, IDC_UP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); }, IDC_DOWN);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveLast(); }, IDC_LAST);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(true); }, IDC_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { TickAll(false); }, IDC_NONE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { EditOptions(); }, IDC_OPTIONS);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { AddAlert(); }, IDC_ADD);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteAlert(); }, IDC_DELETE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaults(); }, IDC_DEFAULT);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // The message carries the row in wParam and the new alignment in lParam.
    Bind(platform::EVT_APP_MESSAGE,
         [this](wxThreadEvent& event)
         {
             const platform::AppMessage message = platform::GetAppMessage(event);
             if (message.message == WM_APP + 9)
                 SetAlignment(int(message.wParam), int(message.lParam));
         });
    wxWindow* body = m_pList->GetBody();
    body->Bind(wxEVT_LEFT_DCLICK,
               [this](wxMouseEvent& event)
               {
                   if (m_pList->HitTest(event.GetPosition()) >= 0 && FindWindow(IDC_OPTIONS)->IsShown())
                       EditOptions();
               });
    // Only remembers where the press fell; a drag starts later, once the pointer has moved far
    // enough. Skipping the event leaves the list its own handling of the click.
    body->Bind(wxEVT_LEFT_DOWN,
               [this](wxMouseEvent& event)
               {
                   m_ptPress = event.GetPosition();
                   m_nPressRow = int(m_pList->HitTest(m_ptPress));
                   event.Skip();
               });
    body->Bind(wxEVT_MOTION, &CDlgColumns::OnBodyMotion, this);
    body->Bind(wxEVT_LEFT_UP,
               [this](wxMouseEvent& event)
               {
                   // Forgetting the press stops a later motion from starting a drag with it.
                   // DragTo runs once more so that the drop uses the release point, not the last
                   // motion event.
                   m_nPressRow = -1;
                   if (IsDragging())
                   {
                       DragTo(event.GetPosition());
                       EndDrag();
                   }
                   event.Skip();
               });
    // wxWidgets requires a window that captures the mouse to handle losing it. Clearing both rows
    // gives up the drag without moving a column.
    body->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_nDragRow = m_nDropRow = -1; });

    // Must come after the buttons are created: FillList ends in UpdateButtons, which looks them up
    // by id and uses the results directly.
    FillList();
    FinishLayout(sizer);
    if (m_eList == kPointList)
        FindWindow(IDC_OPTIONS)->SetLabel(LangString(185));
    SetInitialFocus(m_pList->GetBody());
}

CDlgColumns::~CDlgColumns()
{
    // The list control is destroyed after this body, so it must not keep a pointer to the deleted
    // images.
    m_pList->m_pImageList = nullptr;
    delete m_pImages;
}

// The first selected row, or -1 when there is none; RowColumn turns that -1 into null, so callers
// can chain the two.
int CDlgColumns::SelectedRow() const
{
    const std::vector<long> selected = m_pList->GetSelectedItems();
    return selected.empty() ? -1 : int(selected.front());
}

// The pointer belongs to m_Columns. It survives a reorder, since moving a unique_ptr leaves the
// object in place, but not the removal of its record.
tColVisible* CDlgColumns::RowColumn(int row) const
{
    if (row < 0 || row >= m_pList->GetItemCount())
        return nullptr;
    return reinterpret_cast<tColVisible*>(m_pList->GetItemData(row));
}

void CDlgColumns::ShowRow(int row)
{
    const tColVisible* column = RowColumn(row);
    if (column == nullptr)
        return;
    m_pList->SetItemText(row, 0, GetListColumnTitle(m_Columns, column->m_nId, true, m_pFields));
    m_pList->SetItemText(row, 1, AlignLetter(column->m_nAlign));
    m_pList->SetItemText(row, 2, GetListColumnTitle(m_Columns, column->m_nId, false, m_pFields));
}

// Rebuilds the rows from the array. The ticks come from m_bVisible, so a caller that wants to keep
// the user's current ticks must copy them there first. Entries before Offset() get no row.
void CDlgColumns::FillList()
{
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    for (std::size_t index = std::size_t(Offset()); index < m_Columns.size(); ++index)
    {
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), wxString());
        m_pList->SetItemData(row, reinterpret_cast<wxUIntPtr>(m_Columns[index].get()));
        m_pList->SetChecked(row, m_Columns[index]->m_bVisible);
        ShowRow(int(row));
    }
    m_pList->Thaw();
    m_pList->Refresh();
    UpdateButtons();
}

// Makes the given row the sole selected and focused one; a negative row clears the selection.
void CDlgColumns::SelectRow(int row)
{
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        m_pList->SetItemState(item,
                              item == row ? CReportList::STATE_SELECTED | CReportList::STATE_FOCUSED : 0,
                              CReportList::STATE_SELECTED | CReportList::STATE_FOCUSED);
    if (row >= 0)
    {
        // Keep the moved row in view.
        int step = 1;
        // The scroll position is counted in units, the rows in pixels. The step can be 0 when the
        // body does not scroll that way, hence the lower bound of 1 before dividing. With a step
        // of 10, rows 20 high and a view of 360 from the top, row 30 starts at 600 and is out of
        // view, so the body scrolls to unit 60.
        m_pList->GetBody()->GetScrollPixelsPerUnit(nullptr, &step);
        const int top = m_pList->GetBody()->GetViewStart().y * std::max(step, 1);
        const int height = m_pList->GetBody()->GetClientSize().y;
        const int y = row * m_pList->GetRowHeight();
        if (y < top || y + m_pList->GetRowHeight() > top + height)
            m_pList->GetBody()->Scroll(-1, y / std::max(step, 1));
    }
    m_pList->Refresh();
    UpdateButtons();
}

void CDlgColumns::UpdateButtons()
{
    const int row = SelectedRow();
    const int count = int(m_pList->GetItemCount());
    const tColVisible* column = RowColumn(row);
    // Delete follows the same flag as Options; DeleteAlert itself turns away a column that is not
    // an alert.
    const bool options = FindWindow(IDC_OPTIONS)->IsShown() && column != nullptr && column->IsEditable();
    FindWindow(IDC_FIRST)->Enable(row >= 1);
    FindWindow(IDC_UP)->Enable(row >= 1);
    FindWindow(IDC_DOWN)->Enable(row >= 0 && row < count - 1);
    FindWindow(IDC_LAST)->Enable(row >= 0 && row < count - 1);
    FindWindow(IDC_OPTIONS)->Enable(options);
    FindWindow(IDC_DELETE)->Enable(options);
}

// Both arguments are rows, and to is the row the column ends on, counted after its removal. With
// A, B, C, D and no offset, moving 0 to 2 leaves B, C, D, and inserting at 2 gives B, C, A, D.
void CDlgColumns::MoveInArray(int from, int to)
{
    const auto offset = std::ptrdiff_t(Offset());
    auto column = std::move(m_Columns[std::size_t(from + offset)]);
    m_Columns.erase(m_Columns.begin() + from + offset);
    m_Columns.insert(m_Columns.begin() + to + offset, std::move(column));
}

void CDlgColumns::MoveFirst()
{
    // The list moves first and the array follows only if it succeeded, as in the other moves;
    // otherwise rows and entries would no longer match.
    const int row = SelectedRow();
    if (row < 1 || !m_pList->MoveItem(row, 0, true))
        return;
    MoveInArray(row, 0);
    SelectRow(0);
}

void CDlgColumns::MoveUp()
{
    const int row = SelectedRow();
    if (row < 1 || !m_pList->SwapItems(row, row - 1))
        return;
    MoveInArray(row, row - 1);
    SelectRow(row - 1);
}

void CDlgColumns::MoveDown()
{
    const int row = SelectedRow();
    if (row < 0 || row >= int(m_pList->GetItemCount()) - 1 || !m_pList->SwapItems(row, row + 1))
        return;
    MoveInArray(row, row + 1);
    SelectRow(row + 1);
}

void CDlgColumns::MoveLast()
{
    const int row = SelectedRow();
    const int last = int(m_pList->GetItemCount()) - 1;
    // Placing the row after the last one makes last its final row, the index MoveInArray expects.
    if (row < 0 || row >= last || !m_pList->MoveItem(row, last, false))
        return;
    MoveInArray(row, last);
    SelectRow(last);
}

// Changes the list's ticks alone; the records take them over later.
void CDlgColumns::TickAll(bool ticked)
{
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        m_pList->SetChecked(item, ticked);
    m_pList->Refresh();
}

// Replaces the working copy, alerts and unsaved ticks included, while the caller's array stays as
// it is until OK. In the tests grid, user fields absent from the default layout get their columns
// back at the end.
void CDlgColumns::RestoreDefaults()
{
    if (m_eList == kTestsGrid)
    {
        ColumnArrayFromText(kTestsGridDefaultLayout, m_Columns, m_pFields);
        if (m_pFields != nullptr)
            AddMissingFieldColumns(m_Columns, *m_pFields);
    }
    else
    {
        ColumnArrayFromText(kFrameListDefaultLayout, m_Columns, m_pFields);
    }
    FillList();
}

void CDlgColumns::EditOptions()
{
    if (!FindWindow(IDC_OPTIONS)->IsShown())
        return;
    const int row = SelectedRow();
    tColVisible* column = RowColumn(row);
    // A null column fails both casts and ends in the plain return, so no selection needs no check
    // of its own. Assigning into the existing record, instead of replacing it, keeps the row's
    // pointer valid and the column's id unchanged.
    if (auto* position = dynamic_cast<CColumnPosition*>(column))
    {
        CColumnPosition copy = *position;
        if (m_EditPosition && m_EditPosition(copy))
            *position = copy;
    }
    else if (auto* alert = dynamic_cast<CColumnAlert*>(column))
    {
        CColumnAlert copy = *alert;
        if (m_EditAlert && m_EditAlert(copy))
            *alert = copy;
    }
    else
    {
        return;
    }
    // The row's tick is the list's until OK.
    ShowRow(row);
    m_pList->Refresh();
}

void CDlgColumns::AddAlert()
{
    if (m_eList != kTestsGrid)
        return;
    CColumnAlert alert;
    if (!m_EditAlert || !m_EditAlert(alert))
        return;
    // Takes the lowest free id from 300 up: with 300 and 302 in use, the new alert gets 301.
    int id = 300;
    while (FindColumnInArray(m_Columns, id) != nullptr)
        ++id;
    // The ticks of the rows so far are the list's until OK: keep them across the refill.
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        RowColumn(int(item))->m_bVisible = m_pList->IsChecked(item);
    // The id must be set before the refill, because ShowRow finds the title by id.
    auto column = alert.Clone();
    column->m_nId = id;
    m_Columns.push_back(std::move(column));
    FillList();
}

void CDlgColumns::DeleteAlert()
{
    if (!FindWindow(IDC_OPTIONS)->IsShown())
        return;
    const int row = SelectedRow();
    const tColVisible* column = RowColumn(row);
    if (column == nullptr || !column->IsAlert())
        return;
    // The refill reads the ticks from the records, so they are saved while all the row pointers
    // are still valid, before the erase.
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        RowColumn(int(item))->m_bVisible = m_pList->IsChecked(item);
    m_Columns.erase(m_Columns.begin() + row + Offset());
    FillList();
}

// Unlike a tick, an alignment goes straight into the working record, so a refill keeps it.
void CDlgColumns::SetAlignment(int row, int align)
{
    tColVisible* column = RowColumn(row);
    if (column == nullptr)
        return;
    column->m_nAlign = align;
    m_pList->SetItemText(row, 1, AlignLetter(align));
    m_pList->Refresh();
}

// Row 0 and rows outside the list are refused. The drop row starts at -1, so ending the drag
// before DragTo finds a row moves nothing.
bool CDlgColumns::BeginDrag(int row)
{
    if (row <= 0 || row >= m_pList->GetItemCount())
        return false;
    m_nDragRow = row;
    m_nDropRow = -1;
    m_eCursor = kCursorDrag;
    SelectRow(row);
    if (!m_pList->GetBody()->HasCapture())
        m_pList->GetBody()->CaptureMouse();
    m_pList->GetBody()->SetCursor(CursorOf(m_eCursor));
    return true;
}

void CDlgColumns::DragTo(const wxPoint& point)
{
    if (!IsDragging())
        return;
    const wxSize size = m_pList->GetBody()->GetClientSize();
    long row = -1;
    // While the mouse is captured, positions outside the body arrive too; they count as no row,
    // and releasing there moves nothing.
    if (point.x >= 0 && point.y >= 0 && point.x < size.x && point.y < size.y)
        row = m_pList->HitTest(point);
    // The old highlight goes before the drop row changes, as its index would be lost afterwards.
    if (m_nDropRow >= 0)
        m_pList->SetItemState(m_nDropRow, 0, CReportList::STATE_DROPHILITED);
    if (row < 0)
    {
        m_nDropRow = -1;
        m_eCursor = kCursorNoDrop;
    }
    else
    {
        m_nDropRow = int(row);
        const wxRect cell = m_pList->GetCellRect(row, 0);
        // The upper half of a row means before it, the lower half after it: for a cell at 40 with
        // height 20, a pointer at 49 drops before and one at 50 after.
        m_bDropAfter = point.y >= cell.y + cell.height / 2;
        m_eCursor = m_bDropAfter ? kCursorAfter : kCursorBefore;
        m_pList->SetItemState(row, CReportList::STATE_DROPHILITED, CReportList::STATE_DROPHILITED);
    }
    m_pList->GetBody()->SetCursor(CursorOf(m_eCursor));
    m_pList->Refresh();
}

void CDlgColumns::EndDrag()
{
    if (!IsDragging())
        return;
    if (m_pList->GetBody()->HasCapture())
        m_pList->GetBody()->ReleaseMouse();
    m_pList->GetBody()->SetCursor(wxNullCursor);
    // The drag state is copied out and reset before the move, so the dialog is no longer dragging
    // when SelectRow refreshes the list and the buttons.
    const int from = m_nDragRow;
    const int target = m_nDropRow;
    const bool after = m_bDropAfter;
    const bool drop = target >= 0 && m_eCursor != kCursorNoDrop;
    if (target >= 0)
        m_pList->SetItemState(target, 0, CReportList::STATE_DROPHILITED);
    m_nDragRow = m_nDropRow = -1;
    m_eCursor = kCursorNoDrop;
    if (drop && m_pList->MoveItem(from, target, !after))
    {
        // Converts the drop position into the final row, since taking the column out shifts the
        // rows below it up by one. Row 5 dropped after row 2 ends on 3, and row 1 dropped before
        // row 4 also ends on 3. In the other cases the target row is already the final one.
        int to = target;
        if (after && target < from)
            ++to;
        else if (!after && target > from)
            --to;
        MoveInArray(from, to);
        SelectRow(to);
    }
    m_pList->Refresh();
}

void CDlgColumns::OnBodyMotion(wxMouseEvent& event)
{
    event.Skip();
    if (IsDragging())
    {
        DragTo(event.GetPosition());
        return;
    }
    if (!event.LeftIsDown() || m_nPressRow < 0)
        return;
    const wxPoint moved = event.GetPosition() - m_ptPress;
    // The horizontal and vertical distances are added: a shift of 2 and 2 is still a click, 3 and
    // 2 starts the drag.
    if (std::abs(moved.x) + std::abs(moved.y) < 5)
        return;
    const int row = m_nPressRow;
    // Cleared before BeginDrag, so that a refused row is not tried again at each further motion of
    // the same press.
    m_nPressRow = -1;
    if (BeginDrag(row))
        DragTo(event.GetPosition());
}

bool CDlgColumns::TransferDataFromWindow()
{
    // Brings the ticks into the records before the copy; entries without a row keep the visibility
    // they had.
    for (long item = 0; item < m_pList->GetItemCount(); ++item)
        RowColumn(int(item))->m_bVisible = m_pList->IsChecked(item);
    CopyColumnArray(m_Target, m_Columns);
    return true;
}
