#pragma once

#include "controls/ReportList.h"

class wxImageList;

// The list of the column-choice dialog: a check box per row (shown or not), the column's title,
// and a cell whose three marks (left, centre, right) show and set the column's alignment. A
// click on a mark tells the dialog (WM_APP + 9: row, 0 left, 1 right, 2 centre) and leaves the
// selection as it is.
class CListCtrlCol : public CReportList
{
public:
    static constexpr int kMinColumnWidth = 80;

    CListCtrlCol(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    int InsertColumn(int column, const wxString& title, int align, int width);
    // Positions of rows; false, and nothing changes, for a move that would leave them as they are.
    bool MoveItem(int from, int to, bool before);
    bool SwapItems(int a, int b);

    // The four pictures the list draws (boxes of the grid's strip, marks drawn here); the
    // caller owns the list.
    static wxImageList* CreateChoiceImages();

    // Where the marks of a cell are, and which one a point hits: -1 for none.
    static int MarkAt(const wxRect& cell, int x);

    bool m_bCheckBoxes = true;
    // Selected rows in the menu-bar colour with the normal text colour.
    bool m_bInactiveSelection = false;
    // 0 and 1 the empty and ticked box, 2 and 3 the off and on marks; not owned.
    wxImageList* m_pImageList = nullptr;
    int m_nAlignColumn = 1;

protected:
    void DrawRow(wxDC& dc, long item, const wxRect& rect) override;
    bool OnBodyLeftDown(const wxMouseEvent& event, long item, int column) override;
    void OnColumnResized(int column, int width) override;

private:
    // The label of the first column starts right of its check box.
    int LabelLeft(const wxRect& firstCell) const;
};
