#pragma once

#include <wx/listctrl.h>

class CInPlaceEdit;

// A report list whose cells are edited in place: a second click on a cell of the focused row,
// other than the first column, opens a duration edit over it (when the list allows label
// editing); the text the edit ends with becomes the cell's text, and the owner hears of it as
// wxEVT_LIST_END_LABEL_EDIT as from any in-place edit. Scrolling ends an open edit.
class CMyEditListCtrl : public wxListCtrl
{
public:
    static constexpr int kEditId = 1254;

    struct tCell
    {
        long item = -1;
        int column = -1;
        bool operator==(const tCell&) const = default;
    };

    CMyEditListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxLC_REPORT | wxLC_EDIT_LABELS);

    // The cell under a point of the list's client area; item -1 when none. In report view the
    // column is found from the column widths.
    tCell CellHitTest(const wxPoint& point) const;
    // Opens the edit over a cell: made visible and scrolled in first. False for the first
    // column, a column under 5 pixels or a cell that does not exist.
    bool EditCell(long item, int column);
    // The edit open now, if any.
    CInPlaceEdit* GetCellEdit() const;
    // Ends an open edit as when it loses the focus: its text is kept.
    void EndCellEdit();
    // The window that shows the rows and receives their clicks.
    wxWindow* GetRowWindow() const;

private:
    void OnRowPress(wxMouseEvent& event);
    void EndEditBeforeScroll(wxScrollWinEvent& event);
};
