// Tables of the HTML subset: the grid of rows and cells with spans, column widths and row
// heights, spacing, padding, borders and backgrounds, and nested tables.

#include "controls/html/HtmlDrawer.h"

#include <algorithm>

using platform::SizeD;

namespace
{

// The attributes of the opening tag at the start of the text, and where the content begins.
wxString OpeningTag(const wxString& text, size_t& contentStart)
{
    // The text must begin with the tag's "<". For "<td width=5>abc" the ">" is at 11, so the
    // content starts at 12 and "td width=5" goes to SplitTag. With no ">" the whole text counts as
    // tag and the content is empty.
    const size_t close = text.find('>');
    if (close == wxString::npos)
    {
        contentStart = text.length();
        return {};
    }
    contentStart = close + 1;
    wxString tag = text.Mid(1, close - 1);
    return CPPHtmlDrawer::SplitTag(tag);
}

// The next occurrence of "<" + name at or after pos, remembered while pos has not passed it.
class TagFinder
{
public:
    // Keeps a reference to the text, which must outlive the finder. Positions passed to Next must
    // not go backwards, because a remembered hit is returned as long as it lies at or after pos.
    TagFinder(const wxString& text, const char* name) : m_text(text), m_name(name) {}
    size_t Next(size_t pos)
    {
        // npos - 1 means nothing has been searched yet, and npos means no further occurrence. The
        // second is final, so a tag that is absent costs one scan of the text and not one per
        // step.
        if (m_found == wxString::npos - 1 || (m_found != wxString::npos && m_found < pos))
        {
            size_t at = pos;
            m_found = CPPHtmlDrawer::SearchTag(m_text, at, m_name) ? at : wxString::npos;
        }
        return m_found;
    }

private:
    const wxString& m_text;
    wxString m_name;
    size_t m_found = wxString::npos - 1;
};

} // namespace

// Returns pairs of the position of "<tr" and that of its matching "</tr". Rows of nested tables do
// not appear, since SearchEndOfRow steps over them inside the outer row.
std::vector<std::pair<size_t, size_t>> CPPHtmlDrawer::FindRows(const wxString& text)
{
    std::vector<std::pair<size_t, size_t>> rows;
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t start = pos;
        if (!SearchTag(text, start, "tr"))
            break;
        size_t end = start;
        SearchEndOfRow(text, end);
        rows.emplace_back(start, end);
        // Steps over the five characters of "</tr>". For an unclosed row end is already the text
        // length, so the loop stops.
        pos = end + 5;
    }
    return rows;
}

// Takes the position of a "<tr" and moves it to the matching "</tr", or to the end of the text
// when there is none. In "<tr>a<tr>b</tr></tr>" the inner row raises depth to 2, the close at 10
// brings it back to 1, and the close at 15 ends the search.
void CPPHtmlDrawer::SearchEndOfRow(const wxString& text, size_t& pos)
{
    TagFinder open(text, "tr"), close(text, "/tr"), table(text, "table");
    size_t cur = pos + 3;
    int depth = 1;
    for (;;)
    {
        const size_t o = open.Next(cur), c = close.Next(cur), t = table.Next(cur);
        if (o == wxString::npos && c == wxString::npos)
        {
            pos = text.length();
            if (m_bEnableErrorLog)
                m_strErrorLog += wxString::FromUTF8("End Of Row non trouvé dans SearchEndOfRow().\r\n");
            return;
        }
        // A table that opens before the next row tag is skipped whole, so its rows do not touch
        // depth. An absent tag is npos, the largest size_t, so std::min and the comparisons treat
        // it as lying behind everything else.
        if (t != wxString::npos && t < std::min(o, c))
        {
            cur = FindTableEnd(text, t) + 1;
            continue;
        }
        if (o < c)
        {
            ++depth;
            cur = o + 3;
            continue;
        }
        if (--depth == 0)
        {
            pos = c;
            return;
        }
        cur = c + 4;
    }
}

// Unlike rows, cells are not counted by depth: the first "</td" outside a nested table ends the
// cell. Without one the cell runs to the end of the text.
void CPPHtmlDrawer::SearchEndOfCell(const wxString& text, size_t& pos)
{
    TagFinder close(text, "/td"), table(text, "table");
    size_t cur = pos + 3;
    for (;;)
    {
        const size_t c = close.Next(cur), t = table.Next(cur);
        if (c == wxString::npos)
        {
            pos = text.length();
            return;
        }
        if (t != wxString::npos && t < c)
        {
            cur = FindTableEnd(text, t) + 1;
            continue;
        }
        pos = c;
        return;
    }
}

std::vector<std::pair<size_t, size_t>> CPPHtmlDrawer::FindCells(const wxString& text)
{
    std::vector<std::pair<size_t, size_t>> cells;
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t start = pos;
        if (!SearchTag(text, start, "td"))
            break;
        size_t end = start;
        SearchEndOfCell(text, end);
        cells.emplace_back(start, end);
        // The next search starts at the closing tag, and the lower bound of start + 3 makes sure
        // that the scan moves past the current "<td".
        pos = std::max(end, start + 3);
    }
    return cells;
}

// The column count is the largest sum of colspans in a row: rows of 1 + 2 and 1 + 1 give 3
// columns. Row spans add nothing to it.
void CPPHtmlDrawer::GetTableDimensions(const wxString& text, int& columns, int& rows)
{
    columns = 0;
    rows = 0;
    for (const auto& [start, end] : FindRows(text))
    {
        const wxString row = text.Mid(start, end - start);
        long long sum = 0;
        for (const auto& [cellStart, cellEnd] : FindCells(row))
        {
            const wxString cell = row.Mid(cellStart, cellEnd - cellStart);
            size_t content = 0;
            const wxString attributes = OpeningTag(cell, content);
            int colSpan = 1, rowSpan = 1;
            // Only the spans matter here; the style changes land in a throwaway record.
            tHtmlStyle scratch;
            AnalyseCellParams(colSpan, rowSpan, attributes, scratch, false);
            sum += colSpan;
        }
        // The sum is taken in 64 bits and capped before the cast, so long rows of wide spans
        // cannot overflow the int. DrawHtmlTable then checks the product of columns and rows
        // against the same limit.
        columns = static_cast<int>(std::min<long long>(std::max<long long>(columns, sum), kMaxTablePlaces));
        ++rows;
    }
}

// Applies the attributes of a table, row or cell tag on top of the given style; what is not named
// keeps its value, except the spans, which restart at 1. With tableLevel false, cellpadding,
// cellspacing and background are ignored. Sizes and spans are clamped, which bounds the layout
// arithmetic.
void CPPHtmlDrawer::AnalyseCellParams(int& colSpan, int& rowSpan, const wxString& attributes,
                                      tHtmlStyle& style, bool tableLevel)
{
    colSpan = 1;
    rowSpan = 1;
    ForEachParameter(
        attributes,
        [&](const wxString& name, const wxString& value)
        {
            // The field names run against the attribute names: cellpadding is kept in nMargin and
            // cellspacing in nPadding. DrawHtmlTableCell and the table layout read them in that
            // sense.
            if (tableLevel && name == wxS("cellpadding"))
                style.nMargin = std::clamp(GetStyleSize(value, style.nMargin, false), 0, 10000);
            else if (tableLevel && name == wxS("cellspacing"))
                style.nPadding = std::clamp(GetStyleSize(value, style.nPadding, false), 0, 10000);
            else if (tableLevel && name == wxS("background"))
                style.strBkImage = value;
            else if (name == wxS("rowspan"))
                rowSpan = std::clamp(GetStyleSize(value, 1, false), 1, kMaxSpan);
            else if (name == wxS("colspan"))
                colSpan = std::clamp(GetStyleSize(value, 1, false), 1, kMaxSpan);
            else if (name == wxS("border"))
                style.SetBorderWidth(std::clamp(GetStyleSize(value, style.nBorderWidth, false), 0, 1000));
            else if (name == wxS("borderstyle"))
                style.SetBorderStyle(GetStyleBorderStyle(value, style.nBorderStyle));
            else if (name == wxS("bordercolor"))
                style.crBorderLight = style.crBorderDark = TextColour(value, style.crBorderLight);
            else if (name == wxS("bordercolorlight"))
                style.crBorderLight = TextColour(value, style.crBorderLight);
            else if (name == wxS("bordercolordark"))
                style.crBorderDark = TextColour(value, style.crBorderDark);
            else if (name == wxS("bgcolor"))
            {
                if (m_bIsEnable)
                {
                    style.crBkgnd = GetStyleColor(value, style.crBkgnd);
                    // The drawing code paints a background only for an effect of 0 or more, so a
                    // plain colour has to select effect 0. An effect that is already set stays.
                    if (style.nBkEffect == -1)
                        style.nBkEffect = 0;
                }
            }
            else if (name == wxS("bgmidcolor"))
            {
                if (m_bIsEnable)
                    style.crMidBkgnd = GetStyleColor(value, style.crMidBkgnd);
            }
            else if (name == wxS("bgendcolor"))
            {
                if (m_bIsEnable)
                    style.crEndBkgnd = GetStyleColor(value, style.crEndBkgnd);
            }
            else if (name == wxS("bgeffect"))
            {
                if (m_bIsEnable)
                    style.nBkEffect = GetStyleBkEffect(value, style.nBkEffect, *this);
            }
            else if (name == wxS("align"))
                style.nHorzAlign = GetStyleHAlign(value, style.nHorzAlign);
            else if (name == wxS("valign"))
                style.nVertAlign = GetStyleVAlign(value, style.nVertAlign);
            else if (name == wxS("width"))
                style.nCellWidth = std::clamp(GetStyleSize(value, style.nCellWidth, false), 0, 100000);
            else if (name == wxS("height"))
                style.nCellHeight = std::clamp(GetStyleSize(value, style.nCellHeight, false), 0, 100000);
        });
    // A border needs both a style and a width, otherwise both are cleared. Styles other than 1 get
    // width 1 whatever was asked: border 3 with style 6 ends as width 1, on which the frame sizes
    // in DrawHtmlTable rely.
    if (style.nBorderStyle == 0 || style.nBorderWidth == 0)
    {
        style.nBorderStyle = 0;
        style.nBorderWidth = 0;
    }
    else if (style.nBorderStyle != 1)
        style.nBorderWidth = 1;
}

// Works in two kinds of pass. Measuring appends a record to m_arrTables, lets the rows and cells
// fill its grid, derives column widths and row heights and returns the natural size. Drawing finds
// the record by index, widens columns to the area, and paints background, border and then rows.
// The index comes from counting tables as they open, so both kinds of pass must meet the tables in
// the same order.
void CPPHtmlDrawer::DrawHtmlTable(SizeD& size, const wxString& text, int left, int top, int right, int bottom)
{
    (void)bottom;
    size = {0, 0};
    // Deeper tables draw nothing, in every pass alike.
    if (m_nTableDepth >= kMaxTableDepth)
        return;
    ++m_nTableDepth;
    const int index = ++m_nCurTable;
    size_t content = 0;
    const wxString attributes = OpeningTag(text, content);
    if (m_bIsMeasuring)
    {
        int columns = 0, rows = 0;
        GetTableDimensions(text, columns, rows);
        tHtmlTable table;
        // A table without rows or columns, or with too many places, keeps an empty grid. Its
        // record is still appended, as otherwise the indices of all later tables would shift.
        if (columns > 0 && rows > 0 && static_cast<long long>(columns) * rows <= kMaxTablePlaces)
        {
            table.cells.assign(rows, std::vector<tHtmlCell>(columns));
            table.width.assign(columns, 0);
            table.height.assign(rows, 0);
            table.fixed.assign(columns, 0);
        }
        m_arrTables.push_back(std::move(table));
    }
    // Returns before PushStyle, so only the depth is undone. The content is skipped in both
    // passes, hence tables nested in it take no index in either.
    if (index >= static_cast<int>(m_arrTables.size()) || m_arrTables[index].cells.empty())
    {
        --m_nTableDepth;
        return;
    }

    PushStyle("table");
    // The CSS comes first and the attributes second, so an attribute on the tag wins over a style
    // rule. Rows and cells follow the same order.
    ApplyTagCssStyle("table", m_defStyle);
    int colSpan = 1, rowSpan = 1;
    AnalyseCellParams(colSpan, rowSpan, attributes, m_defStyle, true);
    UpdateContext();
    const tHtmlStyle tableStyle = m_defStyle;
    const int spacing = tableStyle.nPadding;
    // The space taken by both sides of the border together. Style 6 always has width 1 here,
    // giving 6 pixels, which matches the inset of 3 per side used when drawing.
    const int borderExtra =
        tableStyle.nBorderStyle == 6 ? 6 * tableStyle.nBorderWidth : 2 * tableStyle.nBorderWidth;
    const auto rowsFound = FindRows(text);

    if (m_bIsMeasuring)
    {
        int row = 0;
        for (const auto& [start, end] : rowsFound)
            DrawHtmlTableRow(text.Mid(start, end - start), 0, 0, 0, 0, index, row++);
        // Taken only after the rows are measured: nested tables append to m_arrTables, and growth
        // of the vector would leave an earlier reference dangling.
        tHtmlTable& table = m_arrTables[index];
        const int R = static_cast<int>(table.cells.size()), C = static_cast<int>(table.width.size());
        struct Placed
        {
            int span, r, c;
        };
        std::vector<Placed> byColumns, byRows;
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c)
            {
                const tHtmlCell& cell = table.cells[r][c];
                if (cell.nColSpan > 0)
                {
                    byColumns.push_back({cell.nColSpan, r, c});
                    byRows.push_back({cell.nRowSpan, r, c});
                }
            }
        // Cells of small span go first, so single cells settle the widths and heights before a
        // spanning cell spreads what is still lacking. The stable sort keeps row and column order
        // among equal spans.
        const auto bySpan = [](const Placed& a, const Placed& b) { return a.span < b.span; };
        std::stable_sort(byColumns.begin(), byColumns.end(), bySpan);
        std::stable_sort(byRows.begin(), byRows.end(), bySpan);
        for (const auto& p : byColumns)
        {
            const tHtmlCell& cell = table.cells[p.r][p.c];
            if (p.span == 1)
            {
                table.width[p.c] = std::max(table.width[p.c], cell.nBoxWidth);
                if (cell.bFixedWidth)
                    table.fixed[p.c] = 1;
                continue;
            }
            long long sum = 0;
            for (int k = 0; k < p.span; ++k)
            {
                sum += table.width[p.c + k];
                if (cell.bFixedWidth)
                    table.fixed[p.c + k] = 1;
            }
            if (sum < cell.nWidth)
            {
                const long long difference = cell.nBoxWidth - sum;
                for (int k = 0; k < p.span; ++k)
                    table.width[p.c + k] += static_cast<int>(difference / p.span);
                // The last column takes the remainder of the division: 10 pixels over 3 columns
                // become 3, 3 and 4.
                table.width[p.c + p.span - 1] += static_cast<int>(difference % p.span);
            }
        }
        for (const auto& p : byRows)
        {
            const tHtmlCell& cell = table.cells[p.r][p.c];
            if (p.span == 1)
            {
                table.height[p.r] = std::max(table.height[p.r], cell.nBoxHeight);
                continue;
            }
            long long sum = 0;
            for (int k = 0; k < p.span; ++k)
                sum += table.height[p.r + k];
            if (sum < cell.nBoxHeight)
            {
                const long long difference = cell.nBoxHeight - sum;
                for (int k = 0; k < p.span; ++k)
                    table.height[p.r + k] += static_cast<int>(difference / p.span);
                // For rows the remainder goes to the first one: 10 pixels over 3 rows become 4, 3
                // and 3.
                table.height[p.r] += static_cast<int>(difference % p.span);
            }
        }
        // There is one spacing before each column and one after the last, plus a one-pixel gap
        // between neighbours. Widths 10, 20 and 30 with spacing 2 give 2 + 2 + 12 + 22 + 32 = 70,
        // before the border. DrawHtmlTableRow places cells by the same rule, so the two must
        // change together.
        long long width = (C - 1) + spacing, height = (R - 1) + spacing;
        for (const int w : table.width)
            width += spacing + w;
        for (const int h : table.height)
            height += spacing + h;
        size = {double(width + borderExtra), double(height + borderExtra)};
    }
    else
    {
        tHtmlTable& table = m_arrTables[index];
        const int C = static_cast<int>(table.width.size());
        long long natural = (C - 1) + spacing + borderExtra,
                  height = static_cast<long long>(table.height.size()) - 1 + spacing + borderExtra;
        for (const int w : table.width)
            natural += spacing + w;
        for (const int h : table.height)
            height += spacing + h;
        const int available = right - left;
        int x = left;
        if (natural < available)
        {
            // Spare width is split among the columns without a fixed width. Dividing by the number
            // still waiting uses up the remainder: 10 pixels over 3 columns give 3, 3 and 4.
            long long extra = available - natural;
            int free = static_cast<int>(std::count(table.fixed.begin(), table.fixed.end(), 0));
            for (int c = 0; c < C && free > 0; ++c)
                if (!table.fixed[c])
                {
                    const long long share = extra / free--;
                    // Written into the stored table because DrawHtmlTableRow reads the widths from
                    // there. Drawing the same record again in the same area then finds no spare
                    // width.
                    table.width[c] += static_cast<int>(share);
                    extra -= share;
                    natural += share;
                }
            // Still true only if every column is fixed. The table then keeps its width and is
            // moved instead: 200 pixels in an area of 300 start 50 further right when centred, 100
            // when right-aligned.
            if (natural < available)
            {
                if (tableStyle.nHorzAlign == 1)
                    x += static_cast<int>((available - natural) / 2);
                else if (tableStyle.nHorzAlign == 2)
                    x += static_cast<int>(available - natural);
            }
        }
        const int w = static_cast<int>(natural), h = static_cast<int>(height);
        // A fill effect takes precedence over a background image, so a table whose bgcolor has
        // selected an effect does not show its image.
        if (tableStyle.nBkEffect >= 0)
            m_drawManager.FillEffect(*m_pCanvas, tableStyle.nBkEffect, x, top, x + w, top + h,
                                     tableStyle.crBkgnd, tableStyle.crMidBkgnd, tableStyle.crEndBkgnd, 5, 0);
        else if (!tableStyle.strBkImage.empty())
            DrawBackgroundImage(x, top, w, h, tableStyle.strBkImage);
        if (tableStyle.nBorderWidth > 0)
        {
            const Colour light = m_bIsEnable ? tableStyle.crBorderLight : m_crDisabled;
            const Colour dark = m_bIsEnable ? tableStyle.crBorderDark : m_crDisabled;
            m_drawManager.DrawRectangle(*m_pCanvas, x, top, x + w, top + h, light, dark,
                                        tableStyle.nBorderStyle, tableStyle.nBorderWidth);
        }
        const int inset = tableStyle.nBorderStyle == 6 ? 3 : tableStyle.nBorderWidth;
        int row = 0;
        for (const auto& [start, end] : rowsFound)
            DrawHtmlTableRow(text.Mid(start, end - start), x + inset, top + inset, x + w - inset,
                             top + h - inset, index, row++);
        size = {double(w), double(h)};
    }
    PopStyle();
    --m_nTableDepth;
}

// Gives each cell of the row its place in the grid. When measuring it records spans and covered
// places; when drawing it turns the stored widths and heights into a rectangle. Both passes walk
// the columns alike, so a cell finds the record it left.
void CPPHtmlDrawer::DrawHtmlTableRow(const wxString& text, int left, int top, int right, int bottom,
                                     int table, int row)
{
    (void)right;
    (void)bottom;
    if (row >= static_cast<int>(m_arrTables[table].cells.size()))
        return;
    size_t content = 0;
    const wxString attributes = OpeningTag(text, content);
    PushStyle("tr");
    ApplyTagCssStyle("tr", m_defStyle);
    int colSpan = 1, rowSpan = 1;
    AnalyseCellParams(colSpan, rowSpan, attributes, m_defStyle, false);
    UpdateContext();
    // Must be the spacing the table was sized with, or the cells would not fill the reserved area.
    // The row's own attributes cannot alter it, as cellspacing is read at table level only.
    const int spacing = m_defStyle.nPadding;
    const int R = static_cast<int>(m_arrTables[table].cells.size());
    const int C = static_cast<int>(m_arrTables[table].width.size());
    int column = 0;
    for (const auto& [start, end] : FindCells(text))
    {
        // Steps over places covered by a span from a row above.
        while (column < C && m_arrTables[table].cells[row][column].nColSpan == -1)
            ++column;
        // Cells the grid cannot hold are left out.
        if (column >= C)
            break;
        const wxString cellText = text.Mid(start, end - start);
        if (m_bIsMeasuring)
        {
            DrawHtmlTableCell(cellText, 0, 0, 0, 0, table, row, column);
            // Fetched after the call, since measuring the cell may append nested tables and move
            // the grid in memory.
            tHtmlCell& cell = m_arrTables[table].cells[row][column];
            // Spans are cut to the grid: colspan 4 at column 2 of 3 becomes 1. The loops here and
            // in DrawHtmlTable index by span without a further check.
            cell.nColSpan = std::clamp(cell.nColSpan, 1, C - column);
            cell.nRowSpan = std::clamp(cell.nRowSpan, 1, R - row);
            // Marks the other places under the span. A rowspan of 2 at row 0, column 0 marks row
            // 1, column 0, so the first cell of row 1 moves to column 1.
            for (int r = row; r < row + cell.nRowSpan; ++r)
                for (int c = column; c < column + cell.nColSpan; ++c)
                    if (r != row || c != column)
                    {
                        m_arrTables[table].cells[r][c].nColSpan = -1;
                        m_arrTables[table].cells[r][c].nRowSpan = -1;
                    }
            column += cell.nColSpan;
            continue;
        }
        const tHtmlTable& grid = m_arrTables[table];
        const tHtmlCell& cell = grid.cells[row][column];
        if (cell.nColSpan <= 0)
        {
            ++column;
            continue;
        }
        // Each earlier column contributes its width, one spacing and the one-pixel gap. With
        // spacing 2 and a first column of 10, the second starts at left + 15.
        long long x = left + spacing, y = top + spacing;
        for (int c = 0; c < column; ++c)
            x += 1 + grid.width[c] + spacing;
        for (int r = 0; r < row; ++r)
            y += 1 + grid.height[r] + spacing;
        // A spanning cell also covers the gaps between its columns: widths 10 and 20 with spacing
        // 2 give 10 + 20 + 3 = 33.
        long long cellRight = x + static_cast<long long>(cell.nColSpan - 1) * (spacing + 1);
        for (int c = column; c < column + cell.nColSpan; ++c)
            cellRight += grid.width[c];
        long long cellBottom = y + static_cast<long long>(cell.nRowSpan - 1) * (spacing + 1);
        for (int r = row; r < row + cell.nRowSpan; ++r)
            cellBottom += grid.height[r];
        const int span = cell.nColSpan;
        DrawHtmlTableCell(cellText, static_cast<int>(x), static_cast<int>(y), static_cast<int>(cellRight),
                          static_cast<int>(cellBottom), table, row, column);
        column += span;
    }
    PopStyle();
}

// Measuring stores the cell's spans and sizes in the grid and ignores the rectangle. Drawing
// paints background, border and content in that order within the rectangle, using the stored
// content height for vertical alignment.
void CPPHtmlDrawer::DrawHtmlTableCell(const wxString& text, int left, int top, int right, int bottom,
                                      int table, int row, int column)
{
    size_t contentStart = 0;
    const wxString attributes = OpeningTag(text, contentStart);
    const wxString content = text.Mid(contentStart);
    PushStyle("td");
    ApplyTagCssStyle("td", m_defStyle);
    // Cleared after the CSS and before the attributes, so a width or height set for the table or
    // the row does not count as the cell's own.
    m_defStyle.nCellWidth = 0;
    m_defStyle.nCellHeight = 0;
    int colSpan = 1, rowSpan = 1;
    AnalyseCellParams(colSpan, rowSpan, attributes, m_defStyle, false);
    UpdateContext();
    const tHtmlStyle style = m_defStyle;
    const int frame = style.nBorderWidth + style.nMargin;
    if (m_bIsMeasuring)
    {
        {
            // The reference is confined to this block because DrawParts may measure nested tables
            // and move the vector. The spans are stored as written in the tag; DrawHtmlTableRow
            // cuts them to the grid afterwards.
            tHtmlCell& cell = m_arrTables[table].cells[row][column];
            cell.nColSpan = colSpan;
            cell.nRowSpan = rowSpan;
            cell.nWidth = style.nCellWidth;
            cell.nHeight = 0;
            cell.bFixedWidth = style.nCellWidth > 0;
        }
        SizeD size{0, 0};
        DrawParts(size, content, 0, 0, style.nCellWidth, 0);
        tHtmlCell& cell = m_arrTables[table].cells[row][column];
        cell.nWidth = std::max(cell.nWidth, static_cast<int>(size.width));
        cell.nHeight = static_cast<int>(size.height);
        // The box is the larger of content and requested size plus the frame on both sides:
        // content 80, width 100, border 1 and margin 2 give 100 + 6 = 106. nHeight stays the bare
        // content height, which the drawing pass needs.
        cell.nBoxWidth = std::max(cell.nWidth, style.nCellWidth) + 2 * frame;
        cell.nBoxHeight = std::max(cell.nHeight, style.nCellHeight) + 2 * frame;
    }
    else
    {
        if (style.nBkEffect >= 0)
            m_drawManager.FillEffect(*m_pCanvas, style.nBkEffect, left, top, right, bottom, style.crBkgnd,
                                     style.crMidBkgnd, style.crEndBkgnd, 5, 0);
        const Colour light = m_bIsEnable ? style.crBorderLight : m_crDisabled;
        const Colour dark = m_bIsEnable ? style.crBorderDark : m_crDisabled;
        m_drawManager.DrawRectangle(*m_pCanvas, left, top, right, bottom, light, dark, style.nBorderStyle,
                                    style.nBorderWidth);
        const int contentHeight = m_arrTables[table].cells[row][column].nHeight;
        int l = left + frame, t = top + frame, r = right - frame, b = bottom - frame;
        // With t = 0, b = 100 and content 40 high, middle starts at 30 and bottom at 60. Top and
        // baseline both leave the content at the top.
        if (style.nVertAlign == 1)
            t = t + (b - contentHeight - t) / 2;
        else if (style.nVertAlign == 2)
            t = b - contentHeight;
        SizeD size{0, 0};
        DrawParts(size, content, l, t, r, b);
    }
    PopStyle();
}

// Covers the area with copies of an image described as a name, a colon and a value. The names
// idres and file are understood, in lower case only; others draw nothing, as does an image that
// cannot be loaded.
void CPPHtmlDrawer::DrawBackgroundImage(int left, int top, int width, int height, const wxString& background)
{
    if (!m_bIsEnable || background.length() < 6 || !m_pResources || width <= 0 || height <= 0)
        return;
    size_t pos = 0;
    while (pos < background.length() && background[pos] == ' ')
        ++pos;
    const size_t nameEnd = std::min(background.find_first_of(" :", pos), background.length());
    const wxString name = background.Mid(pos, nameEnd - pos);
    pos = background.find(':', nameEnd);
    if (pos == wxString::npos)
        return;
    ++pos;
    while (pos < background.length() && background[pos] == ' ')
        ++pos;
    // Quotes let a value contain a semicolon: file: "a;b.png" yields a;b.png, while the unquoted
    // form would stop at "a". A missing end mark takes the rest of the text.
    wxString value;
    if (pos < background.length() && background[pos] == '"')
        value = background.Mid(pos + 1).BeforeFirst('"');
    else
        value = background.Mid(pos).BeforeFirst(';');
    cv::Mat bitmap;
    if (name == wxS("idres"))
        bitmap = m_pResources->LoadBitmap(GetStyleSize(value, 0, false));
    else if (name == wxS("file"))
        bitmap = m_pResources->LoadFile(value);
    if (bitmap.empty())
        return;
    // Tiles are drawn opaque, whatever their alpha bytes.
    cv::Mat opaque = bitmap.clone();
    bool hasAlpha = false;
    opaque = m_drawManager.CreateImageEffect(opaque, opaque.cols, opaque.rows, 0, false, 0, 0, &hasAlpha);
    for (int y = 0; y < height; y += opaque.rows)
        for (int x = 0; x < width; x += opaque.cols)
        {
            // Tiles at the right and bottom edges are cropped, not scaled: a width of 250 with
            // tiles of 100 draws 100, 100 and 50.
            const int w = std::min(opaque.cols, width - x), h = std::min(opaque.rows, height - y);
            m_pCanvas->DrawImage(opaque(cv::Rect(0, 0, w, h)), {double(left + x), double(top + y),
                                                                double(left + x + w), double(top + y + h)});
        }
}
