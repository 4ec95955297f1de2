#pragma once

// The controls the editor's list pages share: image buttons and report lists.

#include <wx/string.h>

#include <functional>
#include <initializer_list>

class CMyEdit;
class wxBitmapButton;
class wxBoxSizer;
class wxChoice;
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
// The three duration units, hours first, added to the list.
void FillDurationUnits(wxChoice* choice);
// A whole-number duration edit of the width (in pixels at 96 dpi) and the list of its unit after
// it, minutes chosen; the edit takes the greatest number of minutes.
void MakeDurationEdit(wxWindow* parent, int editId, int unitId, int width, CMyEdit*& edit, wxChoice*& unit);
// The first selected row, -1 for none.
long SelectedRow(const wxListCtrl* list);
// The row and nothing else selected and in view.
void SelectRow(wxListCtrl* list, long row);

// The New, Edit and Delete buttons of a list page, made in that order, and the row that holds
// them gap apart.
struct tEditButtons
{
    wxBitmapButton* m_pNew = nullptr;
    wxBitmapButton* m_pEdit = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    wxBoxSizer* m_pRow = nullptr;
};
tEditButtons MakeEditButtons(wxWindow* page, int newId, int editId, int deleteId, int gap);
// The buttons call onNew, onEdit and onDelete; a double click on a row of the list is onEdit,
// and a row selected or deselected calls onSelection.
struct tEditHandlers
{
    std::function<void()> onNew;
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    std::function<void()> onSelection;
};
void BindEditButtons(wxWindow* page, wxListCtrl* list, const tEditButtons& buttons,
                     const tEditHandlers& handlers);
