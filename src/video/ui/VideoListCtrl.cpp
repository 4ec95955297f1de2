/*
 * Maps what the list shows to what it stands for, row to video id and column to column id, and
 * looks up cells, tips and exports through these two maps instead of storing their text. A fill
 * rebuilds the columns, then the ids from the experiment, puts the selection back and has the
 * model sort the ids. Selection belongs to a row and not to a video, so code that reorders or
 * removes ids has to carry the row states along. A position or id that no longer resolves becomes
 * -1 and then a null video, which drawing, tips and exports skip.
 */
#include "video/ui/VideoListCtrl.h"

#include "controls/BigHeaderCtrl.h"
#include "controls/ComboTree.h"
#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "platform/TextExport.h"
#include "platform/WorkbookWriter.h"

#include <wx/dcclient.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

namespace
{
const wxColour kTopLine(236, 233, 216);
// Blank pixels on each side of a cell's text. Measuring and drawing have to use the same value: a
// column 100 wide leaves 88 for the text.
constexpr int kTextInset = 6;
} // namespace

CVideoListCtrl::CVideoListCtrl(wxWindow* parent, wxWindowID id, const CExperiment& experiment)
    : CReportList(parent, id, wxDefaultPosition, wxDefaultSize, true), m_Experiment(experiment),
      m_pOwnImages(CreateTestTreeImages())
{
    // Only borrowed: m_pOwnImages keeps the ownership, so this pointer can be set to null or to
    // another list without freeing anything.
    m_pStateImages = m_pOwnImages.get();
    m_bGridLines = true;
    GetHeader()->Bind(wxEVT_HEADER_CLICK,
                      [this](wxHeaderCtrlEvent& event) { OnHeaderClick(event.GetColumn()); });
    // The tip follows the pointer cell by cell.
    GetBody()->Bind(wxEVT_MOTION,
                    [this](wxMouseEvent& event)
                    {
                        // Stays -1 when the hit test sets no column, which GetColumnId turns into
                        // "no column".
                        int column = -1;
                        const long row = HitTest(event.GetPosition(), &column);
                        UpdateCellTip(row, column);
                        // Lets the other handlers of the motion event run too.
                        event.Skip();
                    });
}

// Defined here because the header only declares wxImageList, and unique_ptr needs the complete
// type to delete it.
CVideoListCtrl::~CVideoListCtrl() = default;

void CVideoListCtrl::LoadColumnsConfig(const wxString* text)
{
    m_Model.LoadConfig(text ? *text : wxString());
    if (!text)
        return;
    // The layout text may bring other columns as well as another sort order, so the columns come
    // first and the rows are sorted after them.
    BuildColumns(true);
    ShowSortMark();
    SortRange(0, -1);
    UpdateBody();
}

void CVideoListCtrl::ShowSortMark()
{
    // The model keeps the sort column by id while the header wants a position, so it is looked up
    // each time; an id without a column gives -1.
    GetHeader()->ShowSortIndicator(FindColumn(m_Model.m_nSortColumn), m_Model.m_bSortAscending);
}

void CVideoListCtrl::BuildColumns(bool rebuildAll)
{
    // The list has no way to drop some columns only: the fixed ones are made again with the rest.
    (void)rebuildAll;
    // Holds back painting while the columns are gone, which would otherwise flicker.
    GetHeader()->Freeze();
    DeleteAllColumns();
    // Cleared together with the columns: position i in m_ColumnIds must name the column at
    // position i.
    m_ColumnIds.clear();
    m_nFixedColumns = 0;
    for (const CVideoListModel::tColumn& c : m_Model.BuildColumns(m_Experiment))
    {
        InsertColumn(GetColumnCount(), c.m_strTitle, c.m_nAlign, c.m_nWidth);
        m_ColumnIds.push_back(c.m_nId);
        if (!CVideoListModel::IsArenaKey(c.m_nId))
            ++m_nFixedColumns;
    }
    GetHeader()->Thaw();
    ShowSortMark();
    GetHeader()->Refresh();
    GetHeader()->Update();
}

void CVideoListCtrl::FillList(bool rebuildAll, int idToSelect)
{
    // Read before the rows are emptied below, so that the scroll position can be put back.
    const wxPoint top = GetBody()->GetViewStart();
    BuildColumns(rebuildAll);
    // The ids to select as one text with a separator on both sides of each, such as ";3;17;". A
    // search for ";7;" then finds nothing, where a bare "7" would match inside 17.
    wxString selection;
    if (idToSelect > -1)
        selection = wxString::Format(";%d;", idToSelect);
    else
    {
        // Must run before m_Ids is cleared, since the selected rows are turned into ids through
        // it.
        for (const int id : GetSelectedVideoIds())
        {
            // A selected video that has left the experiment drops out of the selection here.
            if (m_Experiment.FindVideo(id))
                selection += wxString::Format(";%d", id);
        }
        if (!selection.empty())
            selection += ";";
    }
    GetBody()->Freeze();
    m_Ids.clear();
    for (const auto& [id, video] : m_Experiment.Videos())
        m_Ids.push_back(id);
    // The loop below only selects rows and deselects none, so it relies on the count passing
    // through zero to start from rows without a state.
    SetItemCount(0);
    SetItemCount(static_cast<long>(m_Ids.size()));
    for (std::size_t row = 0; row < m_Ids.size(); ++row)
    {
        if (selection.Find(wxString::Format(";%d;", m_Ids[row])) != wxNOT_FOUND)
            SetItemState(static_cast<long>(row), STATE_SELECTED, STATE_SELECTED);
    }
    // Comes after the selection is set, because the sort moves the selection along with the ids.
    SortRange(0, -1);
    if (top.y >= 1 && !m_Ids.empty())
        GetBody()->Scroll(top);
    GetBody()->Thaw();
    UpdateBody();
    GetBody()->Update();
}

void CVideoListCtrl::SortRange(int first, int last)
{
    // The list knows the selection by row only, so it is copied out, handed to the model beside
    // the ids and written back. With ids 5, 2, 9 and 5 selected, a new order 2, 5, 9 has to move
    // the selection from row 0 to row 1.
    std::vector<bool> selected(m_Ids.size());
    for (std::size_t row = 0; row < m_Ids.size(); ++row)
        selected[row] = GetItemState(static_cast<long>(row), STATE_SELECTED) != 0;
    m_Model.SortRange(m_Experiment, m_Ids, selected, first, last);
    // Writes unselected rows too, or a row that held a selected video before the sort would stay
    // selected.
    for (std::size_t row = 0; row < m_Ids.size(); ++row)
        SetItemState(static_cast<long>(row), selected[row] ? STATE_SELECTED : 0, STATE_SELECTED);
}

void CVideoListCtrl::RemoveVideoRow(int idVideo)
{
    for (std::size_t row = 0; row < m_Ids.size(); ++row)
    {
        if (m_Ids[row] != idVideo)
            continue;
        // All state bits of all rows are saved, not just the selection, because the count is reset
        // below and the rows after the removed one move up by one.
        std::vector<unsigned> states;
        for (std::size_t r = 0; r < m_Ids.size(); ++r)
            states.push_back(GetItemState(static_cast<long>(r), ~0u));
        m_Ids.erase(m_Ids.begin() + static_cast<std::ptrdiff_t>(row));
        // The same index leaves both vectors, so each remaining video keeps its own state.
        states.erase(states.begin() + static_cast<std::ptrdiff_t>(row));
        SetItemCount(0);
        SetItemCount(static_cast<long>(m_Ids.size()));
        for (std::size_t r = 0; r < states.size(); ++r)
            SetItemState(static_cast<long>(r), states[r], ~0u);
        // Ids come from the keys of the experiment's videos, so there is one match at most; an id
        // not in the list changes nothing.
        return;
    }
}

int CVideoListCtrl::GetRowVideoId(long row) const
{
    // A row below 0 or past the end gives -1, so the result of a hit test can be passed in
    // unchecked.
    return row >= 0 && static_cast<std::size_t>(row) < m_Ids.size() ? m_Ids[row] : -1;
}

std::vector<int> CVideoListCtrl::GetSelectedVideoIds() const
{
    std::vector<int> ids;
    for (const long row : GetSelectedItems())
        ids.push_back(GetRowVideoId(row));
    return ids;
}

std::int64_t CVideoListCtrl::GetColumnId(int column) const
{
    return column >= 0 && static_cast<std::size_t>(column) < m_ColumnIds.size() ? m_ColumnIds[column] : -1;
}

int CVideoListCtrl::FindColumn(std::int64_t id) const
{
    for (std::size_t i = 0; i < m_ColumnIds.size(); ++i)
    {
        if (m_ColumnIds[i] == id)
            return static_cast<int>(i);
    }
    return -1;
}

const CVideoFile* CVideoListCtrl::VideoOfRow(long row) const
{
    // Callers must test for null: an id can stay in m_Ids after its video is gone, until the next
    // fill.
    return m_Experiment.FindVideo(GetRowVideoId(row));
}

wxString CVideoListCtrl::OnGetItemText(long item, int column) const
{
    const CVideoFile* video = VideoOfRow(item);
    return video ? m_Model.GetCellText(m_Experiment, *video, GetColumnId(column)) : wxString();
}

wxString CVideoListCtrl::GetDrawnText(long row, int column)
{
    // Serves for measuring only; it needs the list's font, or the widths would not match the drawn
    // text.
    wxClientDC dc(GetBody());
    dc.SetFont(GetFont());
    const wxString text = OnGetItemText(row, column);
    const int width = GetColumnWidth(column);
    if (text.empty() || dc.GetTextExtent(text).x + 2 * kTextInset < width)
        return text;
    const int dots = dc.GetTextExtent("...").x;
    wxString shortened = text;
    // With a column of 100 and dots 9 wide, a text under 88 is returned whole, and a longer one
    // loses characters until it is under 79. One character stays even where it does not fit.
    while (shortened.length() > 1 && dc.GetTextExtent(shortened).x + dots + 2 * kTextInset >= width)
        shortened.RemoveLast();
    return shortened + "...";
}

void CVideoListCtrl::DrawRow(wxDC& dc, long item, const wxRect& rect)
{
    // Done before the null test, so the row of a missing video still gets its background.
    const wxColour text = FillRowBackground(dc, item, rect);
    const CVideoFile* video = VideoOfRow(item);
    if (!video)
        return;
    dc.SetTextForeground(text);
    const wxSize client = GetBody()->GetClientSize();
    for (int column = 0; column < GetColumnCount(); ++column)
    {
        const wxRect cell = GetCellRect(item, column);
        // Columns scrolled out of view are skipped before their text is fetched and measured.
        if (cell.width <= 0 || cell.GetRight() < 0 || cell.x > client.x)
            continue;
        wxRect textRect(cell.x + kTextInset, cell.y, cell.width - 2 * kTextInset, cell.height);
        const std::int64_t id = GetColumnId(column);
        if (CVideoListModel::IsArenaKey(id) && m_Model.HasArenaWarning(m_Experiment, *video, id) &&
            m_pStateImages)
        {
            // Takes room for the icon from the right end of the text; held at 0 since a narrow
            // cell would make it negative.
            textRect.width = std::max(0, textRect.width - 16);
            const int iconX = textRect.GetRight() + 1 + 3;
            // The room right of the text is 22 pixels, 16 taken here plus the inset of 6, unless
            // the width was held at 0. A cell 28 wide therefore still shows the icon, while one of
            // 27 leaves 21 and does not.
            if (cell.GetRight() + 1 - (textRect.GetRight() + 1) >= 22)
                m_pStateImages->Draw(kWarningIcon, dc, iconX, cell.y + (cell.height - 15) / 2,
                                     wxIMAGELIST_DRAW_TRANSPARENT);
        }
        const wxString full = OnGetItemText(item, column);
        const wxString shown = GetDrawnText(item, column);
        // A shortened text starts at the left whatever its column's alignment.
        const int align = shown == full ? GetColumnAlign(column) : ALIGN_LEFT;
        if (!shown.empty() && textRect.width > 0)
        {
            int alignment = wxALIGN_CENTRE_VERTICAL;
            if (align == ALIGN_RIGHT)
                alignment |= wxALIGN_RIGHT;
            else if (align == ALIGN_CENTRE)
                alignment |= wxALIGN_CENTRE_HORIZONTAL;
            wxDCClipper clip(dc, textRect);
            dc.DrawLabel(shown, textRect, alignment);
        }
    }
    // The row found at the body's top left corner is the topmost visible one, so the line stays
    // under the header at any scroll position.
    if (item == HitTest(wxPoint(0, 0)))
    {
        dc.SetPen(wxPen(kTopLine));
        dc.DrawLine(0, rect.y, client.x, rect.y);
    }
}

void CVideoListCtrl::OnColumnResized(int column, int width)
{
    // Kept by column id in the model, from which BuildColumns takes the widths again.
    m_Model.SetColumnWidth(GetColumnId(column), width);
    CReportList::OnColumnResized(column, width);
}

void CVideoListCtrl::OnHeaderEndReorder(wxHeaderCtrlEvent& event)
{
    // The columns keep their order: the layout text has no place for another.
    event.Veto();
}

void CVideoListCtrl::OnHeaderClick(int column)
{
    const std::int64_t id = GetColumnId(column);
    if (column < 0)
        return;
    // The model settles the sort column and direction, so the mark and the rows are brought in
    // line only afterwards.
    m_Model.ClickColumn(id);
    ShowSortMark();
    SortRange(0, -1);
    UpdateBody();
}

void CVideoListCtrl::UpdateCellTip(long row, int column)
{
    // Moves inside one cell stop here, which saves setting the same tooltip again at each motion
    // event.
    if (row == m_nTipItem && column == m_nTipColumn)
        return;
    m_nTipItem = row;
    m_nTipColumn = column;
    const CVideoFile* video = VideoOfRow(row);
    m_strTip = video ? m_Model.GetArenaTip(m_Experiment, *video, GetColumnId(column)) : wxString();
    // Without this the previous cell's tip would stay up over a cell that has none.
    if (m_strTip.empty())
        GetBody()->UnsetToolTip();
    else
        GetBody()->SetToolTip(m_strTip);
}

namespace
{
// The titles of the tests linked to an arena; a test without a title gets the made one.
wxString ArenaTitles(const CExperiment& experiment, const CVideoFile& video, std::int64_t key,
                     const wxString& gap)
{
    wxString titles;
    for (const tSourceArenaTest& use : video.m_Uses)
    {
        // Both halves of the key have to match, since each protocol has columns for its own
        // arenas.
        if (use.m_IdProtocol != CVideoListModel::KeyProtocol(key) ||
            use.m_IdArena != CVideoListModel::KeyArena(key))
            continue;
        const CInfosTest* test = experiment.FindTest(use.m_IdTest);
        if (!test)
            continue;
        // The gap goes in only before a further title, so a use whose test is not found leaves no
        // stray separator: "A" and "B" give "A, B".
        if (!titles.empty())
            titles += gap;
        titles += test->m_Title.empty() ? experiment.FormatTestTitle(*test) : test->m_Title;
    }
    return titles;
}
} // namespace

void CVideoListCtrl::ExportToSheet(platform::WorkbookWriter& book, platform::WorksheetWriter& sheet,
                                   int& row) const
{
    // Each format is added once and its index used for all rows.
    const int date = book.AddFormat(platform::WorkbookFormat().BuiltIn(14));
    const int duration = book.AddFormat(platform::WorkbookFormat().Number("[h]:mm:ss"));
    const int wrap = book.AddFormat(platform::WorkbookFormat().Wrap());
    for (int column = 0; column < GetColumnCount(); ++column)
        sheet.WriteText(row, column, GetColumnTitle(column).Left(256));
    ++row;
    for (const int id : m_Ids)
    {
        const CVideoFile* video = m_Experiment.FindVideo(id);
        if (!video)
            continue;
        for (int column = 0; column < GetColumnCount(); ++column)
        {
            const std::int64_t key = GetColumnId(column);
            wxString notes;
            switch (key)
            {
            case CVideoListModel::COL_NAME:
                sheet.WriteText(row, column, video->GetDisplayName());
                break;
            case CVideoListModel::COL_SOURCE:
                sheet.WriteText(row, column, video->GetSourceText());
                break;
            case CVideoListModel::COL_SIZE:
                sheet.WriteText(row, column, video->GetSizeText());
                break;
            case CVideoListModel::COL_DATE:
                // A date of 0 means none and leaves the cell empty.
                if (video->m_DateAcq != 0)
                    sheet.WriteNumber(row, column, platform::WorkbookLocalDate(video->m_DateAcq), date);
                break;
            case CVideoListModel::COL_DURATION:
                // Spreadsheets count time in days of 86400 seconds: 5400 s is stored as 0.0625 and
                // shows as 1:30:00. The brackets in the format let hours run past a day, so 90000
                // s shows as 25:00:00.
                sheet.WriteNumber(row, column, video->GetDurationSeconds() / 86400.0, duration);
                break;
            case CVideoListModel::COL_NOTES:
                notes = video->m_Notes;
                // Leaves "\n" alone as the line break inside the cell.
                notes.Replace("\r", wxString());
                sheet.WriteText(row, column, notes);
                break;
            default:
                if (CVideoListModel::IsArenaKey(key))
                    sheet.WriteText(row, column, ArenaTitles(m_Experiment, *video, key, "\n"), wrap);
                break;
            }
        }
        // Counted only for videos found, so a skipped id leaves no blank row.
        ++row;
    }
}

wxString CVideoListCtrl::ExportToText(wxUniChar separator) const
{
    wxString text;
    // The separator also follows the last caption, as it does in the rows below, so captions and
    // rows have the same number of fields.
    for (int column = 0; column < GetColumnCount(); ++column)
        text += platform::QuoteTextField(GetColumnTitle(column), separator) + separator;
    text += "\n";
    for (const int id : m_Ids)
    {
        const CVideoFile* video = m_Experiment.FindVideo(id);
        if (!video)
            continue;
        for (int column = 0; column < GetColumnCount(); ++column)
        {
            const std::int64_t key = GetColumnId(column);
            wxString cell;
            switch (key)
            {
            case CVideoListModel::COL_NAME:
                cell = video->GetDisplayName();
                break;
            case CVideoListModel::COL_SOURCE:
                cell = video->GetSourceText();
                break;
            case CVideoListModel::COL_SIZE:
                cell = video->GetSizeText();
                break;
            case CVideoListModel::COL_DATE:
                cell = FormatDateTime(video->m_DateAcq, true);
                break;
            case CVideoListModel::COL_DURATION:
                cell = AppCore().m_Settings.FormatDuration(video->GetDurationSeconds(), false);
                break;
            case CVideoListModel::COL_NOTES:
                cell = video->m_Notes;
                // A line break would split the record over two lines, so both characters go:
                // "a\nb" becomes "ab". The titles of an arena's tests are joined with ", " for the
                // same reason.
                cell.Replace("\r", wxString());
                cell.Replace("\n", wxString());
                break;
            default:
                if (CVideoListModel::IsArenaKey(key))
                    cell = ArenaTitles(m_Experiment, *video, key, ", ");
                break;
            }
            text += platform::QuoteTextField(cell, separator) + separator;
        }
        text += "\n";
    }
    return text;
}
