#include "protocol/ui/PageControls.h"

#include "core/AppCore.h"
#include "protocol/ui/ProtocolUi.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>

wxBitmapButton* MakeImageButton(wxWindow* parent, int id, int image, const wxString& tip)
{
    auto* button = new wxBitmapButton(parent, id, ProtocolBitmap(image));
    if (!tip.empty())
        button->SetToolTip(tip);
    return button;
}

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

long SelectedRow(const wxListCtrl* list)
{
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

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
