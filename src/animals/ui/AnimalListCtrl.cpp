/*
 * Shows the experiment's animals as a sortable, drawn list and exports it in the same row and
 * column order. Rows hold animal ids, not pointers: FillAnimals copies the ids, SortItems reorders
 * them, and drawing, sorting and export look each animal up again by id. Shown columns are
 * likewise a list of column ids, built by BuildColumns, so a position on screen has to be turned
 * into an id before it means anything. The fixed columns and the user fields share one id range,
 * with fields starting at COL_FIELD_BASE. Layout, sort column and direction travel as one text
 * between SetColumnsLayout and GetColumnsLayout.
 */
#include "animals/ui/AnimalListCtrl.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "controls/BigHeaderCtrl.h"
#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/FieldRepository.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/TestNameTemplate.h"
#include "platform/ExportSheet.h"
#include "platform/TextExport.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/settings.h>

#include <algorithm>

namespace
{

// The code indexes this table by column id, so the entries must stay in the order of the ids. The
// COL_FIELDS entry is not a column itself: it gives the user-field columns their common visibility
// and alignment, and their width until one of their own is stored.
constexpr std::array<CAnimalListCtrl::tColumn, 5> kDefaultColumns{{
    {CAnimalListCtrl::COL_NAME, 150, true, CReportList::ALIGN_LEFT},
    {CAnimalListCtrl::COL_PROTOCOL, 150, true, CReportList::ALIGN_CENTRE},
    {CAnimalListCtrl::COL_ARENA, 150, true, CReportList::ALIGN_CENTRE},
    {CAnimalListCtrl::COL_NOTES, 300, true, CReportList::ALIGN_LEFT},
    {CAnimalListCtrl::COL_FIELDS, 200, true, CReportList::ALIGN_CENTRE},
}};

// Brings a comparison result of any size to -1, 0 or 1: for -7 this is 0 - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

CAnimalListCtrl::CAnimalListCtrl(wxWindow* parent, wxWindowID id, CAnimalsContext& experiment)
    : CReportList(parent, id, wxDefaultPosition, wxDefaultSize, true), m_Experiment(experiment)
{
    m_Columns = kDefaultColumns;
    m_bGridLines = true;
    // The event carries a position in the header, which ClickColumn turns into a column id.
    GetHeader()->Bind(wxEVT_HEADER_CLICK,
                      [this](wxHeaderCtrlEvent& event) { ClickColumn(event.GetColumn()); });
}

// Changes the stored settings but not the columns on screen; these follow at the next
// BuildColumns(true).
void CAnimalListCtrl::ResetLayout()
{
    m_Columns = kDefaultColumns;
    m_FieldColumns.clear();
    m_nSortColumn = -1;
    m_bAscending = true;
}

// Reads "version|sort column|ascending|" followed by "id;visible;width|" entries. For example
// "0|-1|1|" means unsorted, ascending, default columns. Null resets the settings and returns
// without touching the list, while an empty text also rebuilds it with the defaults.
void CAnimalListCtrl::SetColumnsLayout(const wxString* text)
{
    ResetLayout();
    if (text == nullptr)
        return;
    const wxString trimmed = wxString(*text).Trim(true).Trim(false);
    if (!trimmed.empty())
    {
        // A field that is missing or empty ends the reading where it stands.
        auto next = [](CStringTokenizer& tok, wxString& field)
        {
            field = tok.HasMore() ? tok.NextString() : wxString();
            return !field.empty();
        };
        CStringTokenizer tok(trimmed, "|");
        wxString version, sortColumn, ascending;
        // All three leading fields must be there, otherwise the defaults set above stay in force.
        if (next(tok, version) && next(tok, sortColumn) && next(tok, ascending))
        {
            m_nSortColumn = LeadingInt(sortColumn);
            m_bAscending = ascending != "0";
            wxString entry;
            while (next(tok, entry))
            {
                CStringTokenizer parts(entry, ";");
                wxString id, visible, width;
                // An incomplete entry ends the reading, but the entries before it keep their
                // effect.
                if (!next(parts, id) || !next(parts, visible) || !next(parts, width))
                    break;
                const int column = LeadingInt(id);
                if (column >= COL_FIELD_BASE)
                    m_FieldColumns[column] = {column - COL_FIELD_BASE, LeadingInt(width)};
                else if (column >= COL_PROTOCOL && column <= COL_FIELDS)
                {
                    // The name column lies outside the accepted range, so a layout text cannot
                    // hide it.
                    m_Columns[static_cast<std::size_t>(column)].m_bVisible = visible != "0";
                    m_Columns[static_cast<std::size_t>(column)].m_Width = LeadingInt(width);
                }
            }
        }
    }
    // The columns come first, because ShowSortMark looks up the sort column's position in the ids
    // that BuildColumns fills.
    BuildColumns(true);
    ShowSortMark();
    SortItems(0, -1);
    GetBody()->Refresh();
}

// Writes the form that SetColumnsLayout reads. Field entries carry a fixed 1 for visible, since
// showing or hiding them is decided for the whole group by COL_FIELDS.
wxString CAnimalListCtrl::GetColumnsLayout() const
{
    wxString text = wxString::Format("%d|%d|%d|", 0, m_nSortColumn, m_bAscending ? 1 : 0);
    for (const tColumn& column : m_Columns)
        text += wxString::Format("%d;%d;%d|", column.m_Id, column.m_bVisible ? 1 : 0, column.m_Width);
    for (const auto& [id, entry] : m_FieldColumns)
        text += wxString::Format("%d;1;%d|", id, entry.m_Width);
    return text;
}

// With rebuild, all columns are made anew from the stored layout. Without it, existing fixed
// columns are kept and the user-field columns are redone, so that added, renamed or deleted fields
// show up.
void CAnimalListCtrl::BuildColumns(bool rebuild)
{
    if (rebuild)
    {
        DeleteAllColumns();
        m_ColumnIds.clear();
    }
    if (GetColumnCount() == 0)
    {
        // Serves as the insert position while the loop runs and as the number of visible fixed
        // columns afterwards.
        m_nFixedColumns = 0;
        for (int id = COL_NAME; id <= COL_NOTES; ++id)
        {
            const tColumn& column = m_Columns[static_cast<std::size_t>(id)];
            if (!column.m_bVisible)
                continue;
            // Hidden columns take no position, so position and id drift apart; m_ColumnIds,
            // extended in step with each insert, keeps the link.
            InsertColumn(m_nFixedColumns++, ColumnTitle(id), column.m_Align, column.m_Width);
            m_ColumnIds.push_back(id);
        }
    }
    // The user-field columns follow the field list as it is now.
    while (GetColumnCount() > m_nFixedColumns)
    {
        // Field columns are dropped by clearing everything and putting the fixed ones back from
        // their remembered ids. The column count then equals m_nFixedColumns, which ends the loop
        // after one pass.
        DeleteAllColumns();
        m_ColumnIds.resize(static_cast<std::size_t>(m_nFixedColumns));
        for (int i = 0; i < m_nFixedColumns; ++i)
        {
            const tColumn& column =
                m_Columns[static_cast<std::size_t>(m_ColumnIds[static_cast<std::size_t>(i)])];
            InsertColumn(i, ColumnTitle(column.m_Id), column.m_Align, column.m_Width);
        }
    }
    const tColumn& group = m_Columns[COL_FIELDS];
    if (group.m_bVisible)
    {
        for (const auto& field : m_Experiment.Fields())
        {
            if (field->m_Category != kFieldOfAnimals)
                continue;
            const int id = COL_FIELD_BASE + field->m_Id;
            const auto it = m_FieldColumns.find(id);
            // A field uses its own width once it was resized or named in the layout text, and the
            // group's width until then.
            InsertColumn(GetColumnCount(), field->m_Name, group.m_Align,
                         it != m_FieldColumns.end() ? it->second.m_Width : group.m_Width);
            m_ColumnIds.push_back(id);
        }
    }
    UpdateBody();
}

wxString CAnimalListCtrl::ColumnTitle(int columnId) const
{
    switch (columnId)
    {
    case COL_NAME:
        return LangString(IDS_NAME);
    case COL_PROTOCOL:
        return LangString(IDS_PROTOCOL);
    case COL_ARENA:
        return LangString(IDS_ARENA_COLUMN);
    case COL_NOTES:
        return LangString(IDS_NOTES);
    default:
        break;
    }
    // Ids that are not fixed columns are taken as fields; one whose field is gone gets an empty
    // title.
    const CField* field = m_Experiment.FindField(columnId - COL_FIELD_BASE);
    return field ? field->m_Name : wxString();
}

// Gives the position of a column id on screen, or -1 when that column is not shown. GetColumnId is
// the reverse.
int CAnimalListCtrl::FindColumn(int columnId) const
{
    const auto it = std::find(m_ColumnIds.begin(), m_ColumnIds.end(), columnId);
    return it == m_ColumnIds.end() ? -1 : static_cast<int>(it - m_ColumnIds.begin());
}

int CAnimalListCtrl::GetColumnId(int column) const
{
    return column >= 0 && column < static_cast<int>(m_ColumnIds.size())
               ? m_ColumnIds[static_cast<std::size_t>(column)]
               : -1;
}

void CAnimalListCtrl::ShowSortMark()
{
    GetHeader()->ShowSortIndicator(FindColumn(m_nSortColumn), m_bAscending);
}

// Reloads the rows from the experiment. A selectId of 0 or more replaces the selection; a negative
// one keeps the animals selected so far.
void CAnimalListCtrl::FillAnimals(bool rebuildColumns, int selectId)
{
    // Taken before the columns and rows are rebuilt, so that the same scroll position can be set
    // at the end.
    const int top = GetBody()->GetViewStart().y;
    BuildColumns(rebuildColumns);

    std::vector<int> selected;
    if (selectId >= 0)
        selected.push_back(selectId);
    else
    {
        // The selection is remembered as animal ids, because row numbers change with the reload.
        // This must run while m_RowIds still describes the old rows.
        for (const long row : GetSelectedItems())
        {
            if (const CAnimal* animal = GetAnimalAt(row))
                selected.push_back(animal->m_Id);
        }
    }

    Freeze();
    m_RowIds.clear();
    for (const auto& animal : m_Experiment.Animals())
        m_RowIds.push_back(animal->m_Id);
    SetItemCount(0);
    SetItemCount(static_cast<long>(m_RowIds.size()));
    // Selecting before sorting works because SortItems moves each row's state along with its id.
    for (std::size_t row = 0; row < m_RowIds.size(); ++row)
    {
        if (std::find(selected.begin(), selected.end(), m_RowIds[row]) != selected.end())
            SetItemState(static_cast<long>(row), STATE_SELECTED, STATE_SELECTED);
    }
    SortItems(0, -1);
    // The -1 leaves the horizontal position as it is.
    if (top > 0 && !m_RowIds.empty())
        GetBody()->Scroll(-1, top);
    Thaw();
    GetBody()->Refresh();
}

// Gives null for a row out of range as well as for an id the experiment no longer has, so callers
// must check the result.
CAnimal* CAnimalListCtrl::GetAnimalAt(long row) const
{
    if (row < 0 || row >= static_cast<long>(m_RowIds.size()))
        return nullptr;
    return m_Experiment.FindAnimal(m_RowIds[static_cast<std::size_t>(row)]);
}

// The text of a cell as shown, also used for sorting and as the base of the export. Anything that
// cannot be resolved, such as a missing protocol or field, gives an empty text.
wxString CAnimalListCtrl::GetCellText(const CAnimal* animal, int columnId) const
{
    if (animal == nullptr)
        return wxString();
    switch (columnId)
    {
    case COL_NAME:
        return animal->m_Name;
    case COL_NOTES:
        return animal->m_Notes;
    case COL_PROTOCOL:
    case COL_ARENA:
    {
        // A negative id means no default protocol. The arena then stays empty too, since its name
        // is looked up in the protocol.
        const CProtocol* protocol = animal->m_IdDefaultProtocol < 0
                                        ? nullptr
                                        : m_Experiment.FindProtocol(animal->m_IdDefaultProtocol);
        if (protocol == nullptr)
            return wxString();
        if (columnId == COL_PROTOCOL)
            return protocol->m_Name;
        return protocol->m_Zones.GetArenaName(animal->m_IdDefaultArena);
    }
    default:
        break;
    }
    if (columnId < COL_FIELD_BASE)
        return wxString();
    const CField* field = m_Experiment.FindField(columnId - COL_FIELD_BASE);
    if (field == nullptr || field->m_Category != kFieldOfAnimals)
        return wxString();
    const tFieldContent* value = animal->FindFieldContent(field->m_Id);
    switch (field->m_Type)
    {
    case kFieldText:
        return value ? value->m_Text : wxString();
    case kFieldNumeric:
        // A missing number is shown as 0, unlike in ExportCell. The format keeps six significant
        // digits, so 0.1234567 reads 0.123457.
        return wxString::Format("%g", value ? value->m_dValue : 0.0);
    case kFieldChoice:
        return value ? field->GetChoiceText(value->m_IdChoice, false, MakeZoneNameLookup(m_Experiment))
                     : wxString();
    default:
        return wxString();
    }
}

wxString CAnimalListCtrl::OnGetItemText(long item, int column) const
{
    return GetCellText(GetAnimalAt(item), GetColumnId(column));
}

int CAnimalListCtrl::CompareFieldValues(const CField& field, const CAnimal& a, const CAnimal& b) const
{
    const tFieldContent* va = a.FindFieldContent(field.m_Id);
    const tFieldContent* vb = b.FindFieldContent(field.m_Id);
    int result = 0;
    // Two animals without a value count as equal here and are then ordered by name below.
    if (va == nullptr && vb == nullptr)
        result = 0;
    else if (va == nullptr || vb == nullptr)
        // The animal with a value comes first.
        return va != nullptr ? -1 : 1;
    else if (field.m_Type == kFieldNumeric)
        result = va->m_dValue < vb->m_dValue ? -1 : (va->m_dValue > vb->m_dValue ? 1 : 0);
    else if (field.m_Type == kFieldChoice)
        result = field.CompareChoiceOrder(va->m_IdChoice, vb->m_IdChoice);
    else
        result = va->m_Text.compare(vb->m_Text);
    // Equal values fall back to the animals' names, which gives them a defined order.
    return result != 0 ? Sign(result) : Sign(a.m_Name.compare(b.m_Name));
}

int CAnimalListCtrl::CompareRows(int idA, int idB) const
{
    const CAnimal* a = m_Experiment.FindAnimal(idA);
    const CAnimal* b = m_Experiment.FindAnimal(idB);
    // An id that finds no animal sorts before one that does: 0 - 1 = -1.
    if (a == nullptr || b == nullptr)
        return (a != nullptr) - (b != nullptr);
    if (m_nSortColumn >= COL_FIELD_BASE)
    {
        const CField* field = m_Experiment.FindField(m_nSortColumn - COL_FIELD_BASE);
        // Numbers and choices need their own order, since as text "10" would come before "9".
        // Other fields are compared by their shown text, as the fixed columns are.
        if (field != nullptr && (field->m_Type == kFieldNumeric || field->m_Type == kFieldChoice))
            return CompareFieldValues(*field, *a, *b);
    }
    return Sign(GetCellText(a, m_nSortColumn).compare(GetCellText(b, m_nSortColumn)));
}

// Sorts the rows from firstRow to lastRow, both included; a negative or too large lastRow means
// the last row. Does nothing without a sort column, with fewer than two rows, or when the sorted
// field no longer exists.
void CAnimalListCtrl::SortItems(int firstRow, int lastRow)
{
    const int count = static_cast<int>(m_RowIds.size());
    if (lastRow < 0 || lastRow >= count)
        lastRow = count - 1;
    firstRow = std::max(firstRow, 0);
    if (m_nSortColumn < 0 || lastRow - firstRow < 1)
        return;
    if (m_nSortColumn >= COL_FIELD_BASE && m_Experiment.FindField(m_nSortColumn - COL_FIELD_BASE) == nullptr)
        return;

    // Selection and focus belong to a row position, so they are collected with the ids and set
    // again where each animal lands.
    struct Row
    {
        int id;
        unsigned state;
    };
    std::vector<Row> rows;
    for (int row = firstRow; row <= lastRow; ++row)
        rows.push_back(
            {m_RowIds[static_cast<std::size_t>(row)], GetItemState(row, STATE_SELECTED | STATE_FOCUSED)});
    if (m_nSortColumn > COL_FIELDS && m_nSortColumn < COL_FIELD_BASE)
        // Only a layout text can name such a column: the rows go by id, whatever the direction.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    else
        std::sort(rows.begin(), rows.end(),
                  [this](const Row& a, const Row& b)
                  { return m_bAscending ? CompareRows(a.id, b.id) < 0 : CompareRows(b.id, a.id) < 0; });
    for (int row = firstRow; row <= lastRow; ++row)
    {
        const Row& moved = rows[static_cast<std::size_t>(row - firstRow)];
        m_RowIds[static_cast<std::size_t>(row)] = moved.id;
        SetItemState(row, moved.state, STATE_SELECTED | STATE_FOCUSED);
    }
    GetBody()->Refresh();
}

void CAnimalListCtrl::ClickColumn(int column)
{
    const int id = GetColumnId(column);
    if (id < 0)
        return;
    // A second click on the sorted column turns the direction round; another column takes over the
    // current direction.
    if (id == m_nSortColumn)
        m_bAscending = !m_bAscending;
    else
        m_nSortColumn = id;
    ShowSortMark();
    SortItems(0, -1);
}

// Stores the new width under the column's id, so that it survives a rebuild and goes into the
// layout text. A field thereby gets a width of its own.
void CAnimalListCtrl::OnColumnResized(int column, int width)
{
    const int id = GetColumnId(column);
    if (id >= COL_FIELD_BASE)
        m_FieldColumns[id] = {id - COL_FIELD_BASE, width};
    else if (id >= COL_NAME && id <= COL_NOTES)
        m_Columns[static_cast<std::size_t>(id)].m_Width = width;
    GetBody()->Refresh();
}

void CAnimalListCtrl::DrawRow(wxDC& dc, long item, const wxRect& rect)
{
    const CAnimal* animal = GetAnimalAt(item);
    if (animal == nullptr)
        return;
    const wxColour text = FillRowBackground(dc, item, rect);
    dc.SetTextForeground(text);
    const int margin = 6;
    const wxSize client = GetBody()->GetClientSize();
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        const wxRect cell = GetCellRect(item, column);
        // Cells scrolled out on either side are skipped before their text is fetched and measured.
        if (cell.GetRight() < 0 || cell.x > client.x)
            continue;
        // The margin counts on both sides: a cell 150 wide leaves 138 for the text.
        const wxString full = GetCellText(animal, GetColumnId(column));
        // A shortened text starts at the left whatever the column's alignment.
        const wxString shown = ShortenText(dc, full, cell.width - 2 * margin);
        wxRect inner = cell;
        inner.Deflate(margin, 0);
        DrawCellText(dc, shown, inner, shown == full ? GetColumnAlign(column) : ALIGN_LEFT);
    }
    // The scroll position is compared directly with a row number, so one vertical scroll step
    // stands for one row. The first row in view gets a line along its top edge.
    if (item == GetBody()->GetViewStart().y)
    {
        dc.SetPen(wxPen(wxColour(236, 233, 216)));
        dc.DrawLine(0, rect.y, client.x, rect.y);
    }
}

// Differs from the shown text where an animal has no value for a field: the cell is left empty, so
// a missing number is not exported as 0.
wxString CAnimalListCtrl::ExportCell(const CAnimal& animal, int columnId) const
{
    if (columnId < COL_FIELD_BASE)
        return GetCellText(&animal, columnId);
    const CField* field = m_Experiment.FindField(columnId - COL_FIELD_BASE);
    if (field == nullptr || field->m_Category != kFieldOfAnimals)
        return wxString();
    const tFieldContent* value = animal.FindFieldContent(field->m_Id);
    return value ? GetCellText(&animal, columnId) : wxString();
}

// Gives the header and the rows in their current order and with the columns now shown. Each cell
// is followed by the separator, the last one too, so two columns with ";" give "a;b;" and a line
// break.
wxString CAnimalListCtrl::ExportToText(wxUniChar separator) const
{
    wxString text;
    for (std::size_t column = 0; column < m_ColumnIds.size(); ++column)
        text += platform::QuoteTextField(ColumnTitle(m_ColumnIds[column]), separator) + separator;
    text += "\n";
    for (std::size_t row = 0; row < m_RowIds.size(); ++row)
    {
        const CAnimal* animal = GetAnimalAt(static_cast<long>(row));
        if (animal == nullptr)
            continue;
        for (const int id : m_ColumnIds)
            text += platform::QuoteTextField(ExportCell(*animal, id), separator) + separator;
        text += "\n";
    }
    return text;
}

// Writes from the given row on and leaves row at the first one after the output, so a caller can
// continue there.
void CAnimalListCtrl::ExportToSheet(CExportSheet& sheet, int& row) const
{
    for (std::size_t column = 0; column < m_ColumnIds.size(); ++column)
        sheet.WriteText(row, static_cast<int>(column), ColumnTitle(m_ColumnIds[column]));
    ++row;
    for (std::size_t line = 0; line < m_RowIds.size(); ++line)
    {
        const CAnimal* animal = GetAnimalAt(static_cast<long>(line));
        if (animal == nullptr)
            continue;
        for (std::size_t column = 0; column < m_ColumnIds.size(); ++column)
        {
            const int id = m_ColumnIds[column];
            const CField* field =
                id >= COL_FIELD_BASE ? m_Experiment.FindField(id - COL_FIELD_BASE) : nullptr;
            const tFieldContent* value = field ? animal->FindFieldContent(field->m_Id) : nullptr;
            // Numbers go out as numbers with the stored value, not as the rounded text on screen.
            // A missing one leaves its cell unwritten, while the following cells keep their
            // columns.
            if (field != nullptr && field->m_Type == kFieldNumeric)
            {
                if (value != nullptr)
                    sheet.WriteNumber(row, static_cast<int>(column), value->m_dValue);
                continue;
            }
            const wxString text = ExportCell(*animal, id);
            if (!text.empty())
                sheet.WriteText(row, static_cast<int>(column), text);
        }
        // Advances for written animals and not for skipped ones, so the sheet has no gaps.
        ++row;
    }
}
