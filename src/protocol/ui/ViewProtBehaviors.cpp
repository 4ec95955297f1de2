/*
 * Lists the protocol's behaviours and lets the user add, edit and delete them, changing the
 * protocol directly with no separate save step. Each row carries a raw pointer to its behaviour,
 * which the protocol's collection owns, so rows and collection must be changed together. The
 * buttons follow the selection and are refreshed after each change to the rows.
 */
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
    // The dialog is run through a replaceable function; any result other than IDOK leaves the
    // protocol untouched.
    m_runDialog = [](CDlgBehavior& dialog) { return dialog.ShowModal(); };
    const int gap = FromDIP(7);
    const tEditButtons buttons = MakeEditButtons(this, IDC_NEW, IDC_EDIT, IDC_DELETE, gap);
    m_pEdit = buttons.m_pEdit;
    m_pDelete = buttons.m_pDelete;
    m_pList = MakeReportList(this, IDC_LIST,
                             {{IDS_NAME, 170, false}, {IDS_BEHAVIOR_KEY, 70, true}, {IDS_TYPE, 90, true}});
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons.m_pRow, 0, wxALL, gap);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    FillList();

    BindEditButtons(
        this, m_pList, buttons,
        {[this] { OnNew(); }, [this] { OnEdit(); }, [this] { OnDelete(); }, [this] { UpdateButtons(); }});
}

void CViewProtBehaviors::UpdateRow(long row, const CBehavior& behavior)
{
    m_pList->SetItem(row, 0, behavior.m_Name);
    m_pList->SetItem(row, 1, behavior.m_Key ? wxString(wxUniChar(behavior.m_Key)) : wxString());
    m_pList->SetItem(row, 2, LangString(behavior.m_Type == 0 ? IDS_BEHAVIOR_SIMPLE : IDS_BEHAVIOR_TOGGLE));
    // The stored address is that of the behaviour itself, not of its slot in the collection, so it
    // stays valid when the collection grows.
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
    // The dialog works on a fresh behaviour, with a null pointer because no stored one is being
    // edited.
    CDlgBehavior dialog(this, CBehavior(), nullptr, m_Protocol.m_Behaviors);
    if (m_runDialog(dialog) != IDOK)
        return;
    auto behavior = std::make_unique<CBehavior>(dialog.GetBehavior());
    // The counter moves only after OK, so a cancelled dialog uses up no id. With the counter at 5
    // the new behaviour gets 5 and the next one 6; deleting does not lower it.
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
    // The stored behaviour's address goes to the dialog and nothing is copied back here; the row
    // is redrawn from that same object.
    CDlgBehavior dialog(this, *behavior, behavior, m_Protocol.m_Behaviors);
    if (m_runDialog(dialog) == IDOK)
        UpdateRow(row, *behavior);
}

void CViewProtBehaviors::OnDelete()
{
    const long row = SelectedRow(m_pList);
    if (row < 0)
        return;
    // The id is copied out first, because erasing destroys the behaviour the row's pointer leads
    // to.
    const int id = reinterpret_cast<CBehavior*>(m_pList->GetItemData(row))->m_Id;
    auto& items = m_Protocol.m_Behaviors.m_Items;
    items.erase(
        std::remove_if(items.begin(), items.end(), [id](const auto& item) { return item->m_Id == id; }),
        items.end());
    m_pList->DeleteItem(row);
    // The following row has moved up into this index and becomes selected. Of three rows, deleting
    // row 1 selects the new row 1; deleting row 2, the last, selects none.
    if (row < m_pList->GetItemCount())
        SelectRow(m_pList, row);
    UpdateButtons();
}
