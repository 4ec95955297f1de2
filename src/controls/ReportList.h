#pragma once

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <vector>

class CBigHeaderCtrl;
class wxHeaderCtrlEvent;

// A row of a list that draws its own rows: the selection's highlight when selected, the window's
// colour otherwise, over the whole rect.
void PaintRowBackground(wxDC& dc, const wxRect& rect, bool selected);

// A report list drawn by itself under a CBigHeaderCtrl: the toolkit's own list can neither draw
// its rows nor let its headers be dragged. Rows are stored, or virtual when a derived list
// gives their texts. Columns are indexed in display order.
class CReportList : public wxPanel
{
public:
    // Item states, as the list views keep them.
    static constexpr unsigned STATE_FOCUSED = 0x1;
    static constexpr unsigned STATE_SELECTED = 0x2;
    static constexpr unsigned STATE_DROPHILITED = 0x8;
    static constexpr unsigned STATE_CHECKED = 0x2000;

    // Column alignments of the list-column model.
    enum
    {
        ALIGN_LEFT = 0,
        ALIGN_RIGHT = 1,
        ALIGN_CENTRE = 2,
    };

    CReportList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, bool virtualRows = false);

    CBigHeaderCtrl* GetHeader() const { return m_pHeader; }
    wxScrolledCanvas* GetBody() const { return m_pBody; }

    int GetColumnCount() const;
    int InsertColumn(int column, const wxString& title, int align, int width);
    void DeleteAllColumns();
    wxString GetColumnTitle(int column) const;
    void SetColumnTitle(int column, const wxString& title);
    int GetColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    // The header never lets the column be made narrower; the width is raised to it at once.
    void SetColumnMinWidth(int column, int width);
    int GetColumnAlign(int column) const;

    long GetItemCount() const { return long(m_States.size()); }
    // Virtual rows only.
    void SetItemCount(long count);
    // Stored rows only.
    long InsertItem(long index, const wxString& text);
    bool DeleteItem(long item);
    void DeleteAllItems();
    wxString GetItemText(long item, int column = 0) const;
    void SetItemText(long item, int column, const wxString& text);
    wxUIntPtr GetItemData(long item) const;
    void SetItemData(long item, wxUIntPtr data);
    unsigned GetItemState(long item, unsigned mask) const;
    void SetItemState(long item, unsigned state, unsigned mask);
    bool IsChecked(long item) const { return GetItemState(item, STATE_CHECKED) != 0; }
    void SetChecked(long item, bool checked)
    {
        SetItemState(item, checked ? STATE_CHECKED : 0, STATE_CHECKED);
    }
    std::vector<long> GetSelectedItems() const;

    int GetRowHeight() const { return m_nRowHeight; }
    void SetRowHeight(int height);
    bool m_bGridLines = false;

    // The row and display column under a point of the body's window; -1 for none.
    long HitTest(const wxPoint& point, int* column = nullptr) const;
    // A cell in the body's window coordinates.
    wxRect GetCellRect(long item, int column) const;
    // Every column's width in display order, for a row drawn cell by cell.
    std::vector<int> GetColumnWidths() const;

    // Draws the body as a paint does, in the body's window coordinates.
    void DrawBodyTo(wxDC& dc);

    // The text shortened to fit the width: characters go from its end and "..." is added.
    static wxString ShortenText(wxDC& dc, const wxString& text, int width);
    // The cell's text shortened to the width, drawn on one line, vertically centred.
    static void DrawCellText(wxDC& dc, const wxString& text, const wxRect& rect, int align);

protected:
    virtual wxString OnGetItemText(long item, int column) const;
    virtual void DrawBody(wxDC& dc);
    virtual void DrawRow(wxDC& dc, long item, const wxRect& rect);
    // A row of a list that draws its own: the highlight when selected (focused or not), the window's
    // colour otherwise, over the whole rect. The colour of its text.
    wxColour FillRowBackground(wxDC& dc, long item, const wxRect& rect) const;
    // A press on the body; true when handled, so the selection stays.
    virtual bool OnBodyLeftDown(const wxMouseEvent& event, long item, int column);
    virtual void OnBodyKeyDown(wxKeyEvent& event);
    // A column was resized to width (already raised to its minimum).
    virtual void OnColumnResized(int column, int width);
    virtual void OnHeaderEndReorder(wxHeaderCtrlEvent& event);

    void UpdateBody();
    void SelectOnly(long item);

private:
    struct Row
    {
        std::vector<wxString> texts;
        wxUIntPtr data = 0;
    };

    void OnBodyLeftDownEvent(wxMouseEvent& event);
    int HeaderIndex(int column) const;

    CBigHeaderCtrl* m_pHeader;
    wxScrolledCanvas* m_pBody;
    bool m_bVirtual;
    std::vector<Row> m_Rows;
    std::vector<unsigned> m_States;
    int m_nRowHeight;
    long m_nAnchor = -1;
};
