#pragma once

// The controls the editor's list pages share: image buttons and report lists.

#include <wx/string.h>

#include <initializer_list>

class wxBitmapButton;
class wxListCtrl;
class wxWindow;

// An image-only button; tip may be empty.
wxBitmapButton* MakeImageButton(wxWindow* parent, int id, int image, const wxString& tip = wxString());

struct tListColumn
{
    int m_TextId;
    int m_Width;
    bool m_bCentred;
};
// A single-selection report list with grid lines, its rows selected whole.
wxListCtrl* MakeReportList(wxWindow* parent, int id, std::initializer_list<tListColumn> columns);
// The first selected row, -1 for none.
long SelectedRow(const wxListCtrl* list);
// The row and nothing else selected and in view.
void SelectRow(wxListCtrl* list, long row);
