/*
 * Makes and wires the controls that list pages have in common. A page typically makes its list and
 * its edit buttons, places the returned row in its own layout, and then binds both to its
 * handlers. The row helpers work on the list's own selection state, so no selection is stored
 * here.
 */
#include "protocol/ui/PageControls.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "protocol/ui/ProtocolUi.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

wxBitmapButton* MakeImageButton(wxWindow* parent, int id, int image, const wxString& tip)
{
    auto* button = new wxBitmapButton(parent, id, ProtocolBitmap(image));
    if (!tip.empty())
        button->SetToolTip(tip);
    return button;
}

// Columns appear in the order given; their widths are scaled from 96 dpi to the parent's display.
wxListCtrl* MakeReportList(wxWindow* parent, int id, std::initializer_list<tListColumn> columns)
{
    auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    int index = 0;
    for (const tListColumn& column : columns)
        list->InsertColumn(index++, LangString(column.m_TextId),
                           column.m_bCentred ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT,
                           parent->FromDIP(column.m_Width));
    return list;
}

void FillDurationUnits(wxChoice* choice)
{
    for (int id : {IDS_UNIT_HOURS, IDS_UNIT_MINUTES, IDS_UNIT_SECONDS})
        choice->Append(LangString(id));
}

void MakeDurationEdit(wxWindow* parent, int editId, int unitId, int width, CMyEdit*& edit, wxChoice*& unit)
{
    // This is the position of minutes in the order FillDurationUnits adds them: hours 0, minutes
    // 1, seconds 2. Changing that order would change the default unit. No handler for a change of
    // unit is bound here, so the maximum set below stays until the caller sets another.
    constexpr int kMinutes = 1;
    edit = new CMyEdit(parent, editId, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(width, -1)));
    edit->m_bIntegersOnly = true;
    edit->m_bShowZero = true;
    unit = new wxChoice(parent, unitId);
    FillDurationUnits(unit);
    unit->SetSelection(kMinutes);
    edit->SetDurationMax(kMinutes);
}

long SelectedRow(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Clears the other rows first, then selects, focuses and scrolls to the row. A row of -1 or past
// the end therefore just clears the selection. The state changes can raise the list's selection
// events, so an onSelection handler may run during the call.
void SelectRow(wxListCtrl* list, long row)
{
    for (long other = SelectedRow(list); other >= 0;
         other = list->GetNextItem(other, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (other != row)
            list->SetItemState(other, 0, wxLIST_STATE_SELECTED);
    if (row < 0 || row >= list->GetItemCount())
        return;
    list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(row);
}

// The buttons are children of the page, but the row belongs to no one until the caller adds it to
// a sizer. The gap is used as given, without scaling for the display.
tEditButtons MakeEditButtons(wxWindow* page, int newId, int editId, int deleteId, int gap)
{
    tEditButtons buttons;
    buttons.m_pNew = MakeImageButton(page, newId, 328, LangString(IDS_NEW));
    buttons.m_pEdit = MakeImageButton(page, editId, 327, LangString(IDS_EDIT));
    buttons.m_pDelete = MakeImageButton(page, deleteId, 329, LangString(IDS_DELETE));
    buttons.m_pRow = new wxBoxSizer(wxHORIZONTAL);
    buttons.m_pRow->Add(buttons.m_pNew, 0, wxRIGHT, gap);
    buttons.m_pRow->Add(buttons.m_pEdit, 0, wxRIGHT, gap);
    buttons.m_pRow->Add(buttons.m_pDelete, 0);
    return buttons;
}

// Each lambda holds its own copy of a handler, so the handlers passed may be temporary, but
// whatever they capture must outlive the controls. All four must be set, since calling an empty
// std::function throws.
void BindEditButtons(wxWindow* page, wxListCtrl* list, const tEditButtons& buttons,
                     const tEditHandlers& handlers)
{
    // Button events travel up to the page and are told apart by id, so the ids must differ within
    // the page.
    page->Bind(
        wxEVT_BUTTON, [onNew = handlers.onNew](wxCommandEvent&) { onNew(); }, buttons.m_pNew->GetId());
    page->Bind(
        wxEVT_BUTTON, [onEdit = handlers.onEdit](wxCommandEvent&) { onEdit(); }, buttons.m_pEdit->GetId());
    page->Bind(
        wxEVT_BUTTON, [onDelete = handlers.onDelete](wxCommandEvent&) { onDelete(); },
        buttons.m_pDelete->GetId());
    // Moving from one row to another can raise both a deselection and a selection, so onSelection
    // may run twice and must cope with no row being selected.
    list->Bind(wxEVT_LIST_ITEM_SELECTED,
               [onSelection = handlers.onSelection](wxListEvent&) { onSelection(); });
    list->Bind(wxEVT_LIST_ITEM_DESELECTED,
               [onSelection = handlers.onSelection](wxListEvent&) { onSelection(); });
    // Enter on a row activates it too, not only a double click.
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [onEdit = handlers.onEdit](wxListEvent&) { onEdit(); });
}
