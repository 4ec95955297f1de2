#include "protocol/ui/ViewProtBehaviors.h"

#include "controls/Translate.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgBehavior.h"
#include "protocol/ui/PageControls.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>

CViewProtBehaviors::CViewProtBehaviors(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD), m_Protocol(*context.m_pProtocol)
{
    m_runDialog = [](CDlgBehavior& dialog) { return dialog.ShowModal(); };
    const int gap = FromDIP(7);
    auto* add = MakeImageButton(this, IDC_NEW, 328, LangString(IDS_NEW));
    m_pEdit = MakeImageButton(this, IDC_EDIT, 327, LangString(IDS_EDIT));
    m_pDelete = MakeImageButton(this, IDC_DELETE, 329, LangString(IDS_DELETE));
    m_pList = MakeReportList(this, IDC_LIST,
                             {{IDS_NAME, 170, false}, {IDS_BEHAVIOR_KEY, 70, true}, {IDS_TYPE, 90, true}});
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(add, 0, wxRIGHT, gap);
    buttons->Add(m_pEdit, 0, wxRIGHT, gap);
    buttons->Add(m_pDelete, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons, 0, wxALL, gap);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    FillList();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); }, IDC_NEW);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, IDC_EDIT);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, IDC_DELETE);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEdit(); });
}

void CViewProtBehaviors::UpdateRow(long row, const CBehavior& behavior)
{
    m_pList->SetItem(row, 0, behavior.m_Name);
    m_pList->SetItem(row, 1, behavior.m_Key ? wxString(wxUniChar(behavior.m_Key)) : wxString());
    m_pList->SetItem(row, 2, LangString(behavior.m_Type == 0 ? IDS_BEHAVIOR_SIMPLE : IDS_BEHAVIOR_TOGGLE));
    m_pList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&behavior));
}

void CViewProtBehaviors::FillList()
{
    m_pList->DeleteAllItems();
    for (const auto& behavior : m_Protocol.m_Behaviors.m_Items)
        UpdateRow(m_pList->InsertItem(m_pList->GetItemCount(), behavior->m_Name), *behavior);
    UpdateButtons();
}

void CViewProtBehaviors::UpdateButtons()
{
    const bool selected = SelectedRow(m_pList) >= 0;
    m_pEdit->Enable(selected);
    m_pDelete->Enable(selected);
}

void CViewProtBehaviors::OnNew()
{
    CDlgBehavior dialog(this, CBehavior(), nullptr, m_Protocol.m_Behaviors);
    if (m_runDialog(dialog) != IDOK)
        return;
    auto behavior = std::make_unique<CBehavior>(dialog.GetBehavior());
    behavior->m_Id = m_Protocol.m_Behaviors.m_NextBehaviorId++;
    behavior->m_IdProtocol = m_Protocol.m_Id;
    m_Protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), wxString());
    UpdateRow(row, *m_Protocol.m_Behaviors.m_Items.back());
    UpdateButtons();
}

void CViewProtBehaviors::OnEdit()
{
    const long row = SelectedRow(m_pList);
    if (row < 0)
        return;
    auto* behavior = reinterpret_cast<CBehavior*>(m_pList->GetItemData(row));
    CDlgBehavior dialog(this, *behavior, behavior, m_Protocol.m_Behaviors);
    if (m_runDialog(dialog) == IDOK)
        UpdateRow(row, *behavior);
}

void CViewProtBehaviors::OnDelete()
{
    const long row = SelectedRow(m_pList);
    if (row < 0)
        return;
    const int id = reinterpret_cast<CBehavior*>(m_pList->GetItemData(row))->m_Id;
    auto& items = m_Protocol.m_Behaviors.m_Items;
    items.erase(
        std::remove_if(items.begin(), items.end(), [id](const auto& item) { return item->m_Id == id; }),
        items.end());
    m_pList->DeleteItem(row);
    if (row < m_pList->GetItemCount())
        SelectRow(m_pList, row);
    UpdateButtons();
}
