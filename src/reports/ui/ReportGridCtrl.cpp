#include "reports/ui/ReportGridCtrl.h"

#include "controls/BigHeaderCtrl.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/ListColumns.h"
#include "platform/AppMessage.h"
#include "platform/ui/ImageConvert.h"
#include "reports/RowColors.h"
#include "reports/ui/MyChart.h"
#include "results/ResultValues.h"

#include "LangIds.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <array>
#include <optional>

namespace
{

// Shown only while completed tests are: duration, distance, speeds, acceleration, analysis date,
// activity and inactivity.
bool IsMeasureColumn(int id)
{
    const tListColumnTraits* traits = BuiltInColumnTraits(id);
    return traits != nullptr && traits->m_bMeasure;
}

constexpr int kMinColumnWidth = 50;
// A title's width: its text, the header's margins and the sort mark; never wider than this.
constexpr int kTitleMargin = 24;
constexpr int kMostFittedWidth = 320;

// align: 0 left, 1 right, 2 centred, as the column records keep it.
void AddColumn(CColumnArray& columns, int id, int align, int width)
{
    auto column = std::make_unique<tColVisible>();
    column->m_nId = id;
    column->m_nAlign = align;
    column->m_nWidth = width;
    columns.push_back(std::move(column));
}

} // namespace

CReportGridCtrl::CReportGridCtrl(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : CReportList(parent, id, wxDefaultPosition, wxDefaultSize, true), m_Model(experiment)
{
    m_Model.m_pColumns = this;
    m_nIcon = 16;
    m_Images.Create(m_nIcon, m_nIcon, true);
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(405));
    if (strip.IsOk())
        for (int x = 0; x + m_nIcon <= strip.GetWidth(); x += m_nIcon)
            m_Images.Add(strip.GetSubBitmap(wxRect(x, 0, m_nIcon, m_nIcon)));
    SetRowHeight(std::max(GetCharHeight() + 4, m_nIcon + 2));
    GetHeader()->SetWindowStyleFlag(GetHeader()->GetWindowStyleFlag() | wxHD_ALLOW_REORDER);
    GetHeader()->Bind(wxEVT_HEADER_SEPARATOR_DCLICK,
                      [this](wxHeaderCtrlEvent& event)
                      {
                          Freeze();
                          AutoFitColumn(event.GetColumn());
                          Thaw();
                          Refresh();
                      });
    GetHeader()->Bind(wxEVT_HEADER_CLICK,
                      [this](wxHeaderCtrlEvent& event)
                      {
                          const int index = event.GetColumn();
                          if (m_Model.m_bSortingEnabled && index >= 0 &&
                              index < static_cast<int>(m_Model.m_DisplayedColumns.size()))
                              SortByColumn(m_Model.m_DisplayedColumns[static_cast<std::size_t>(index)]);
                      });
}

bool CReportGridCtrl::HasColumn(int id) const
{
    return FindColumnInArray(m_Columns, id) != nullptr;
}

wxString CReportGridCtrl::GetColumnText(int id, const CInfosTest& test) const
{
    const tColVisible* column = FindColumnInArray(m_Columns, id);
    return column ? column->GetAlertText(test) : wxString();
}

// Columns

void CReportGridCtrl::SetTitleColumnOnly()
{
    m_Model.m_pResults = nullptr;
    m_Columns.clear();
    AddColumn(m_Columns, 0, 0, 400);
    RebuildColumns();
}

void CReportGridCtrl::LoadColumnLayout(const wxString& layout)
{
    m_Model.m_pResults = nullptr;
    const wxString& defaults = m_Model.m_bResultsMode ? kReportGridDefaultLayout : kTestsGridDefaultLayout;
    const wxString text = layout.empty() ? defaults : layout;
    ColumnArrayFromText(text, m_Columns, &m_Model.m_Experiment.Fields().All());
    if (text != defaults)
        for (const wxString& record : wxSplit(defaults, '|', '\0'))
        {
            const std::unique_ptr<tColVisible> column = tColVisible::FromText(record);
            if (column && !FindColumnInArray(m_Columns, column->m_nId))
                ColumnArrayAddRecord(m_Columns, record, &m_Model.m_Experiment.Fields().All());
        }
    if (!m_Model.m_bResultsMode)
        AddMissingFieldColumns(m_Columns, m_Model.m_Experiment.Fields());
    RebuildColumns();
}

void CReportGridCtrl::BuildResultColumns(tResultsModel* model)
{
    m_Model.m_pResults = model;
    m_Columns.clear();
    AddColumn(m_Columns, 0, 0, 150);
    int lines = 1;
    if (model)
        for (std::size_t i = 0; i < model->m_Columns.size(); ++i)
        {
            AddColumn(m_Columns, 1000 + static_cast<int>(i), 2, 100);
            lines = std::max(lines, static_cast<int>(model->m_Columns[i].m_Title.Freq('\n')) + 1);
        }
    GetHeader()->SetLineCount(std::min(lines, 3));
    RebuildColumns();
}

void CReportGridCtrl::AddFieldColumn(int idField)
{
    const CField* field = m_Model.m_Experiment.FindField(idField);
    if (!field)
        return;
    AddColumn(m_Columns, idField + 100,
              field->m_Type == kFieldChoice || field->m_Type == kFieldZoneChoice ? 2 : 1, 100);
    RebuildColumns();
}

void CReportGridCtrl::RemoveFieldColumn(int idField)
{
    for (std::size_t i = 1; i < m_Columns.size(); ++i)
        if (m_Columns[i]->m_nId == idField + 100)
        {
            m_Columns.erase(m_Columns.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    RebuildColumns();
}

void CReportGridCtrl::RebuildColumns()
{
    Freeze();
    DeleteAllColumns();
    m_Model.m_DisplayedColumns.clear();
    for (const auto& column : m_Columns)
    {
        if (!column->m_bVisible ||
            (!m_Model.m_ShowStatus[StatusIndex(TestStatus::Analysed)] && IsMeasureColumn(column->m_nId)))
            continue;
        m_Model.m_DisplayedColumns.push_back(column->m_nId);
        const int align = column->m_nAlign == 1   ? ALIGN_RIGHT
                          : column->m_nAlign == 2 ? ALIGN_CENTRE
                                                  : ALIGN_LEFT;
        InsertColumn(GetColumnCount(), wxString(), align, column->m_nWidth);
    }
    InsertHeaderColumns();
    Thaw();
    Refresh();
}

void CReportGridCtrl::InsertHeaderColumns()
{
    for (std::size_t i = 0; i < m_Model.m_DisplayedColumns.size(); ++i)
    {
        const int id = m_Model.m_DisplayedColumns[i];
        wxString title;
        if (id < 1000)
            title = GetListColumnTitle(m_Columns, id, false, &m_Model.m_Experiment.Fields().All());
        else if (m_Model.m_pResults &&
                 static_cast<std::size_t>(id - 1000) < m_Model.m_pResults->m_Columns.size())
            title = m_Model.m_pResults->m_Columns[static_cast<std::size_t>(id - 1000)].m_Title;
        SetColumnTitle(static_cast<int>(i), title.Left(255));
        // A width nobody chose shows the whole title, in whichever language it is.
        const tColVisible* column = FindColumnInArray(m_Columns, id);
        if (column && !column->m_bSized)
        {
            const int fit = std::min(TitleWidth(title), kMostFittedWidth);
            if (fit > GetColumnWidth(static_cast<int>(i)))
                SetColumnWidth(static_cast<int>(i), fit);
        }
    }
    m_Model.m_strRootText = LangString(IDS_ANIMALS_TESTS);
}

int CReportGridCtrl::TitleWidth(const wxString& title) const
{
    wxClientDC dc(GetHeader());
    dc.SetFont(GetHeader()->GetFont());
    int widest = 0;
    for (const wxString& line : wxSplit(title, '\n', '\0'))
        widest = std::max(widest, dc.GetTextExtent(line).x);
    // The header's margins and its sort mark.
    return widest + GetHeader()->FromDIP(kTitleMargin);
}

tGridExport CReportGridCtrl::GetExportState() const
{
    tGridExport state;
    for (std::size_t i = 0; i < m_Model.m_DisplayedColumns.size(); ++i)
        state.m_Titles.push_back(GetColumnTitle(static_cast<int>(i)));
    return state;
}

int CReportGridCtrl::FindColumnById(int id) const
{
    const auto& ids = m_Model.m_DisplayedColumns;
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

void CReportGridCtrl::OnColumnResized(int column, int width)
{
    if (width < kMinColumnWidth)
    {
        width = kMinColumnWidth;
        SetColumnWidth(column, width);
    }
    if (column >= 0 && column < static_cast<int>(m_Model.m_DisplayedColumns.size()))
        if (tColVisible* object =
                FindColumnInArray(m_Columns, m_Model.m_DisplayedColumns[static_cast<std::size_t>(column)]))
        {
            object->m_nWidth = width;
            object->m_bSized = true;
        }
    CReportList::OnColumnResized(column, width);
}

// Rows

int CReportGridCtrl::BuildGroupTree(int idProtocol, const wxString& include, const wxString& exclude)
{
    const int count = m_Model.BuildGroupTree(idProtocol, include, exclude);
    RefillRows();
    return count;
}

void CReportGridCtrl::DeleteAllRows()
{
    m_Model.DeleteAllRows();
    SetItemCount(0);
    Refresh();
}

void CReportGridCtrl::RefillRows()
{
    SetItemCount(static_cast<long>(m_Model.m_DisplayedRows.size()));
    // The titles' column, at a width nobody chose, shows the whole of its titles (up to a bound).
    const tColVisible* titles = m_Model.m_DisplayedColumns.empty()
                                    ? nullptr
                                    : FindColumnInArray(m_Columns, m_Model.m_DisplayedColumns[0]);
    if (titles && !titles->m_bSized && GetItemCount() > 0)
    {
        wxClientDC dc(GetBody());
        PrepareFitDC(dc);
        const int fit = FittedWidth(dc, 0);
        if (fit > GetColumnWidth(0))
            SetColumnWidth(0, fit);
    }
    GetBody()->Refresh();
}

void CReportGridCtrl::StoreSelection()
{
    std::vector<int> selected;
    for (const long item : GetSelectedItems())
        selected.push_back(static_cast<int>(item));
    const int rows = std::max(1, GetBody()->GetClientSize().y / std::max(1, GetRowHeight()));
    m_Model.StoreSelection(GetBody()->GetViewStart().y, selected, rows);
}

void CReportGridCtrl::RestoreSelection()
{
    const CReportGridModel::tRestoredView view = m_Model.RestoreSelection();
    RefillRows();
    for (long item = 0; item < GetItemCount(); ++item)
        SetItemState(item, 0, STATE_SELECTED | STATE_FOCUSED);
    for (const int row : view.m_Selected)
        if (row >= 0 && row < GetItemCount())
            SetItemState(row, STATE_SELECTED, STATE_SELECTED);
    if (view.m_nMark >= 0 && view.m_nMark < GetItemCount())
        SetItemState(view.m_nMark, STATE_FOCUSED, STATE_FOCUSED);
    if (view.m_nTop >= 0)
        GetBody()->Scroll(-1, view.m_nTop);
    GetBody()->Refresh();
}

void CReportGridCtrl::SortByColumn(int idColumn)
{
    if (!m_Model.SortByColumn(idColumn))
        return;
    GetHeader()->ShowSortIndicator(FindColumnById(m_Model.m_nSortColumn), m_Model.m_bAscending);
    RefillRows();
}

void CReportGridCtrl::ChartChanged(bool changed)
{
    if (changed && m_pChart)
        m_pChart->Rescale();
}

wxString CReportGridCtrl::OnGetItemText(long item, int column) const
{
    if (column < 0 || column >= static_cast<int>(m_Model.m_DisplayedColumns.size()))
        return wxString();
    return m_Model.GetCellText(m_Model.GetRowItem(static_cast<int>(item)),
                               m_Model.m_DisplayedColumns[static_cast<std::size_t>(column)], true);
}

int CReportGridCtrl::FirstColumnWidth() const
{
    return GetColumnCount() > 0 ? GetColumnWidth(0) : 0;
}

CReportGridCtrl::tMeasured& CReportGridCtrl::MeasuredFont(wxDC& dc)
{
    const wxFont& font = dc.GetFont();
    auto found = std::find_if(m_Measured.begin(), m_Measured.end(),
                              [&](const tMeasured& measured) { return measured.font == font; });
    if (found == m_Measured.end())
    {
        if (m_Measured.size() >= 4)
            m_Measured.pop_back();
        found = m_Measured.insert(m_Measured.begin(), tMeasured{font, {}});
    }
    else if (found != m_Measured.begin())
    {
        std::rotate(m_Measured.begin(), found, found + 1);
        found = m_Measured.begin();
    }
    return *found;
}

int CReportGridCtrl::CharHeight(wxDC& dc)
{
    tMeasured& measured = MeasuredFont(dc);
    if (measured.charHeight < 0)
        measured.charHeight = dc.GetCharHeight();
    return measured.charHeight;
}

wxSize CReportGridCtrl::MeasureText(wxDC& dc, const wxString& text)
{
    auto& extents = MeasuredFont(dc).extents;
    if (const auto known = extents.find(text); known != extents.end())
        return known->second;
    // Shortening measures every prefix of a long text: the memory stays bounded.
    if (extents.size() >= 50000)
        extents.clear();
    return extents.emplace(text, dc.GetTextExtent(text)).first->second;
}

wxString CReportGridCtrl::FitText(wxDC& dc, const wxString& text, int width, int margin)
{
    if (text.empty() || MeasureText(dc, text).x + margin < width)
        return text;
    const int dots = MeasureText(dc, "...").x;
    wxString shortened = text;
    while (shortened.length() > 1 && MeasureText(dc, shortened).x + dots + margin >= width)
        shortened.RemoveLast();
    return shortened + "...";
}

namespace
{
// The toolkit's DrawText on a graphics context measures the text once more for the device's
// bounding box, which nothing here reads: that measuring was a third of a grid's paint.
void DrawPlainText(wxDC& dc, const wxString& text, int x, int y)
{
    wxGraphicsContext* context = dc.GetGraphicsContext();
    if (context && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT && dc.GetLogicalFunction() == wxCOPY)
        context->DrawText(text, x, y);
    else
        dc.DrawText(text, x, y);
}

// Lines of one pen stroked as one path when the batch ends: each stroke has a cost of its own.
class CLineBatch
{
public:
    explicit CLineBatch(wxDC& dc) : m_dc(dc), m_context(dc.GetGraphicsContext()) {}
    CLineBatch(const CLineBatch&) = delete;
    CLineBatch& operator=(const CLineBatch&) = delete;
    ~CLineBatch() { Stroke(); }
    // Lines that meet at an end are stroked apart, as their antialiased ends were drawn.
    void Stroke()
    {
        if (m_count > 0)
            m_context->StrokeLines(m_count, m_begins.data(), m_ends.data());
        m_count = 0;
    }
    void Add(int x1, int y1, int x2, int y2)
    {
        if (!m_context || m_dc.GetLogicalFunction() != wxCOPY || m_count == m_begins.size())
        {
            m_dc.DrawLine(x1, y1, x2, y2);
            return;
        }
        m_begins[m_count] = wxPoint2DDouble(x1, y1);
        m_ends[m_count++] = wxPoint2DDouble(x2, y2);
    }

private:
    wxDC& m_dc;
    wxGraphicsContext* m_context;
    std::array<wxPoint2DDouble, 16> m_begins, m_ends;
    std::size_t m_count = 0;
};
} // namespace

void CReportGridCtrl::DrawAlignedText(wxDC& dc, const wxString& text, const wxRect& rect, int alignment)
{
    if (text.empty())
        return;
    if (text.find('\n') != wxString::npos)
    {
        dc.DrawLabel(text, rect, alignment);
        return;
    }
    const wxSize extent = MeasureText(dc, text);
    int x = rect.GetLeft();
    if (alignment & wxALIGN_RIGHT)
        x = rect.GetRight() - extent.x + 1;
    else if (alignment & wxALIGN_CENTRE_HORIZONTAL)
        x = (rect.GetLeft() + rect.GetRight() + 1 - extent.x) / 2;
    int y = rect.GetTop();
    if (alignment & wxALIGN_BOTTOM)
        y = rect.GetBottom() - extent.y + 1;
    else if (alignment & wxALIGN_CENTRE_VERTICAL)
        y = (rect.GetTop() + rect.GetBottom() + 1 - extent.y) / 2;
    DrawPlainText(dc, text, x, y);
}

void CReportGridCtrl::DrawTreeLines(wxDC& dc, const CReportRow& row, const wxRect& rect)
{
    const int w = m_nIcon;
    const int h = m_nIcon;
    const int firstEnd = rect.x + FirstColumnWidth() - 2;
    auto xOf = [&](int level) { return rect.x + level * w - w / 2; };
    const int mid = rect.y + (rect.height - h) / 2 + w / 2;
    dc.SetPen(wxPen(wxColour(192, 192, 192)));
    if (const CReportRow* parent = row.m_pParent)
    {
        CLineBatch lines(dc);
        const bool last = parent->m_Children.back().get() == &row;
        const int x = xOf(row.m_nLevel);
        lines.Add(x, rect.y, x, last ? mid : rect.GetBottom() + 1);
        if (last)
            lines.Stroke();
        lines.Add(x, mid, std::min(x + w / 2, firstEnd), mid);
        // Ancestors whose later children are shown below continue their lines past the row.
        const CReportRow* child = parent;
        for (const CReportRow* up = parent->m_pParent; up; child = up, up = up->m_pParent)
            if (up->m_Children.back().get() != child)
            {
                const int ax = xOf(child->m_nLevel);
                lines.Add(ax, rect.y, ax, rect.GetBottom() + 1);
            }
    }
    if (!row.HasChildren())
        return;
    const int x = xOf(row.m_nLevel);
    const int bw = w / 2 + 3;
    const int bh = h / 2 + 3;
    dc.SetPen(wxPen(wxColour(198, 198, 198)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x - bw / 2, mid - bh / 2, bw, bh);
    dc.SetPen(*wxBLACK_PEN);
    {
        CLineBatch sign(dc);
        sign.Add(x - 2, mid, x + 3, mid);
        if (row.m_bCollapsed)
            sign.Add(x, mid - 2, x, mid + 3);
    }
    if (!row.m_bCollapsed)
    {
        dc.SetPen(wxPen(wxColour(192, 192, 192)));
        dc.DrawLine(x + w, rect.y + (rect.height - h) / 2 + h, x + w, rect.GetBottom() + 1);
    }
}

void CReportGridCtrl::DrawRow(wxDC& dc, long item, const wxRect& rect)
{
    const CReportRow* row = m_Model.GetRowItem(static_cast<int>(item));
    if (!row)
        return;
    const bool selected = GetItemState(item, STATE_SELECTED) != 0;
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour back = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : window;
    const wxColour text =
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT);
    wxFont font = GetFont();
    if (m_Model.m_pResults && !row->IsTest())
    {
        const auto& flags = m_Model.m_Experiment.m_ReportsFont;
        if (flags[0])
            font.MakeBold();
        if (flags[1])
            font.MakeItalic();
    }
    dc.SetFont(font);

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(window));
    dc.DrawRectangle(rect.x, rect.y, FirstColumnWidth(), rect.height);
    DrawTreeLines(dc, *row, rect);
    const int firstEnd = rect.x + FirstColumnWidth() - 2;
    const int iconY = rect.y - 1 + (rect.height - m_nIcon) / 2;
    int x = rect.x + row->m_nLevel * m_nIcon;
    const int icon = m_Model.GetItemImage(row);
    if (icon >= 0)
    {
        if (icon < m_Images.GetImageCount() && x + m_nIcon <= firstEnd)
            m_Images.Draw(icon, dc, x, iconY, wxIMAGELIST_DRAW_TRANSPARENT);
        x += m_nIcon;
    }
    x += 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(x, rect.y, rect.GetRight() + 1 - x, rect.height);
    if (m_nCheckStyle == 2 && row->m_pParent)
    {
        if (x + m_nIcon <= firstEnd && row->m_nCheck >= 0 && row->m_nCheck < m_Images.GetImageCount())
            m_Images.Draw(row->m_nCheck, dc, x, iconY, wxIMAGELIST_DRAW_TRANSPARENT);
        if (m_Model.m_pResults && row->m_nCheck == 1 && rect.x + 17 >= 0)
        {
            const COLORREF colour = GetRowColor(*m_Model.m_pResults, row->m_Value.m_nResultRow,
                                                m_Model.GetRowTest(row) != nullptr);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)));
            dc.DrawRectangle(rect.x + 3, rect.y + 2, 12, 13);
        }
        x += m_nIcon;
    }
    x += 2;
    dc.SetTextForeground(text);
    if (m_Model.m_DisplayedColumns.empty())
        return;
    const wxString first = FitText(dc, OnGetItemText(item, 0), firstEnd - x, 0);
    {
        wxDCClipper clip(dc, wxRect(x, rect.y, std::max(0, firstEnd - x), rect.height));
        DrawPlainText(dc, first, x, rect.y + (rect.height - CharHeight(dc)) / 2);
    }
    // Cells scrolled out of sight cost their texts' measuring: a wide grid has most of them.
    const int visibleRight = GetBody()->GetClientSize().x;
    const std::vector<int> widths = GetColumnWidths();
    wxRect cell = GetCellRect(item, 0);
    for (int column = 1; column < static_cast<int>(widths.size()); ++column)
    {
        if (m_Model.m_pResults && !row->m_pParent)
            break;
        cell.x += cell.width;
        cell.width = widths[static_cast<std::size_t>(column)];
        if (cell.x >= visibleRight)
            break;
        if (cell.GetRight() < 0)
            continue;
        const wxString full = OnGetItemText(item, column);
        if (full.empty())
            continue;
        const wxString shown = FitText(dc, full, cell.width, 12);
        wxRect inner = cell;
        inner.Deflate(6, 0);
        // A text well inside its cell needs no clipping, which costs as much as drawing it.
        std::optional<wxDCClipper> clip;
        const wxSize extent = MeasureText(dc, shown);
        if (extent.x > inner.width || extent.y > cell.height || shown.find('\n') != wxString::npos)
            clip.emplace(dc, cell);
        int align = wxALIGN_CENTRE_VERTICAL;
        if (shown == full && GetColumnAlign(column) == ALIGN_RIGHT)
            align |= wxALIGN_RIGHT;
        else if (shown == full && GetColumnAlign(column) == ALIGN_CENTRE)
            align |= wxALIGN_CENTRE_HORIZONTAL;
        DrawAlignedText(dc, shown, inner, align);
    }
}

bool CReportGridCtrl::OnBodyLeftDown(const wxMouseEvent& event, long item, int)
{
    CReportRow* row = m_Model.GetRowItem(static_cast<int>(item));
    if (!row)
        return false;
    const wxRect rect = GetCellRect(item, 0);
    const int x = event.GetX();
    const int y = event.GetY();
    if (m_nCheckStyle == 2 && row->m_pParent)
    {
        const int x0 = rect.x + row->m_nLevel * m_nIcon + (m_Model.GetItemImage(row) >= 0 ? m_nIcon : 0) + 2;
        if (x > x0 && x < x0 + m_nIcon)
        {
            ChartChanged(m_Model.ToggleCheck(row));
            GetBody()->Refresh();
            return false;
        }
        if (m_Model.m_pResults && row->m_nCheck == 1 && rect.x + 17 >= 0 && x >= rect.x + 3 &&
            x < rect.x + 15 && y >= rect.y + 2 && y < rect.y + 15)
        {
            platform::PostAppMessage(GetParent(), kMsgGridColourMark, row->m_nDisplayRow, 0);
            return false;
        }
    }
    if (!row->HasChildren())
        return false;
    const int bx = rect.x + row->m_nLevel * m_nIcon - m_nIcon / 2;
    const int mid = rect.y + (rect.height - m_nIcon) / 2 + m_nIcon / 2;
    const int half = (m_nIcon / 2 + 3) / 2;
    if (std::abs(x - bx) > half || std::abs(y - mid) > half)
        return false;
    const bool changed = row->m_bCollapsed ? m_Model.ExpandRow(row) : m_Model.CollapseRow(row);
    RefillRows();
    ChartChanged(changed);
    return true;
}

void CReportGridCtrl::OnBodyKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_SPACE || m_nCheckStyle != 2)
    {
        CReportList::OnBodyKeyDown(event);
        return;
    }
    const std::vector<long> selected = GetSelectedItems();
    if (!selected.empty())
        if (CReportRow* row = m_Model.GetRowItem(static_cast<int>(selected.front())))
        {
            ChartChanged(m_Model.ToggleCheck(row));
            GetBody()->Refresh();
        }
}

bool CReportGridCtrl::MoveColumn(int from, int to, bool before)
{
    if (!MoveColumnInArray(m_Columns, m_Model.m_DisplayedColumns, from, to, before))
        return false;
    if (m_Model.m_nSortColumn != -1)
        GetHeader()->ShowSortIndicator(FindColumnById(m_Model.m_nSortColumn), m_Model.m_bAscending);
    return true;
}

void CReportGridCtrl::OnHeaderEndReorder(wxHeaderCtrlEvent& event)
{
    // The grid moves its columns itself; the first one stays first.
    event.Veto();
    const int from = event.GetColumn();
    const int to = static_cast<int>(event.GetNewOrder());
    if (from <= 0 || to <= 0 || from == to)
        return;
    Freeze();
    if (MoveColumn(from, to, to < from))
        RebuildColumns();
    Thaw();
    Refresh();
}

void CReportGridCtrl::PrepareFitDC(wxDC& dc) const
{
    wxFont font = GetFont();
    if (m_Model.m_pResults)
    {
        if (m_Model.m_Experiment.m_ReportsFont[0])
            font.MakeBold();
        if (m_Model.m_Experiment.m_ReportsFont[1])
            font.MakeItalic();
    }
    dc.SetFont(font);
}

int CReportGridCtrl::FittedWidth(wxDC& dc, int column) const
{
    const wxString title = GetColumnTitle(column);
    int largest = dc.GetTextExtent(title.BeforeFirst('\n')).x + 10;
    if (title.Contains("\n"))
        largest = std::max(largest, dc.GetTextExtent(title.AfterFirst('\n')).x + 10);
    for (long item = 0; item < GetItemCount(); ++item)
    {
        int width = dc.GetTextExtent(OnGetItemText(item, column)).x;
        if (column == 0)
        {
            const CReportRow* row = m_Model.GetRowItem(static_cast<int>(item));
            width += m_nIcon * (row ? row->m_nLevel : 0) + 4;
            if (row && m_Model.GetItemImage(row) >= 0)
                width += m_nIcon;
            if (m_nCheckStyle == 2)
                width += m_nIcon;
        }
        else
        {
            width += 6;
        }
        largest = std::max(largest, width);
    }
    return std::min(largest, 300) + (column == 0 ? 20 : 10);
}

void CReportGridCtrl::AutoFitColumn(int index)
{
    const int count = GetColumnCount();
    if (index >= count)
        return;
    wxClientDC dc(GetBody());
    PrepareFitDC(dc);
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? count - 1 : index;
    for (int column = first; column <= last; ++column)
    {
        SetColumnWidth(column, FittedWidth(dc, column));
        OnColumnResized(column, GetColumnWidth(column));
    }
}
