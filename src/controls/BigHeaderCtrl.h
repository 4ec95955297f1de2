#pragma once

#include <wx/bitmap.h>
#include <wx/headerctrl.h>

#include <vector>

// The header of the report lists: one to three text lines tall, each line of a title in its own
// band, with a sort icon. The toolkit's header resizes and reorders; the items are drawn here.
class CBigHeaderCtrl : public wxHeaderCtrl
{
public:
    CBigHeaderCtrl(wxWindow* parent, wxWindowID id, long style = wxHD_DEFAULT_STYLE);

    void InsertColumn(const wxHeaderColumnSimple& column, unsigned index);
    void DeleteAllColumns();
    // Change it, then UpdateColumn.
    wxHeaderColumnSimple& GetColumnAt(unsigned index) { return m_Columns[index]; }
    const wxHeaderColumnSimple& GetColumnAt(unsigned index) const { return m_Columns[index]; }
    // The sort marker on one column; -1 for none.
    void ShowSortIndicator(int index, bool ascending);

    // 2 and 3 make the header 1.5 and 2.3 times as tall.
    void SetLineCount(int count);
    // The list below scrolled horizontally by dx.
    void ScrollHorz(int dx);
    int GetScrollOffset() const { return m_nScrollOffset; }
    // The rectangle of the column at that display position.
    wxRect GetItemRect(unsigned position) const;

    void Draw(wxDC& dc);

    int m_nLineCount = 1;
    wxBitmap m_bmpAscending;
    wxBitmap m_bmpDescending;

protected:
    wxSize DoGetBestSize() const override;
    const wxHeaderColumn& GetColumn(unsigned index) const override { return m_Columns[index]; }

private:
    void DrawItem(wxDC& dc, const wxHeaderColumn& column, const wxRect& rect);
    void OnResizing(wxHeaderCtrlEvent& event);

    std::vector<wxHeaderColumnSimple> m_Columns;

    int m_nScrollOffset = 0;
};
