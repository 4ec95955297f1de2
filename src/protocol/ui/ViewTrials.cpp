/*
 * Panes that a host arranges in a row: one edits a factor's name and its trials in a list, the
 * other offers an order of passage and an automatic assignment. The trial pane works on its own
 * copy in m_Factor, set by SetFactor and read back by StoreFactor. Each list row carries a pointer
 * to its trial as item data, so handlers go from a row to the trial through that pointer and not
 * through the row number. A trial must therefore outlive its row's use, and an open rename must
 * end before its trial is destroyed. Adding, removing and renaming trials change m_Factor at once
 * and then notify the host's window.
 */
#include "protocol/ui/ViewTrials.h"

#include "controls/MsgBox.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "protocol/ui/PageControls.h"
#include "protocol/ui/ProtocolUi.h"
#include "protocol/ui/ViewProtStages.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

wxBitmapButton* MakeMoveButton(wxWindow* parent, int id, int image)
{
    return new wxBitmapButton(parent, id, ProtocolBitmap(image), wxDefaultPosition, wxDefaultSize,
                              wxBORDER_NONE);
}

// Row numbers come out in ascending order, because the search runs down from the first selected
// row. UpdateButtons takes the front as the topmost row and OnRemoveTrials walks the result
// backwards, so both depend on that order.
std::vector<long> SelectedRows(const wxListCtrl* list)
{
    std::vector<long> rows;
    for (long row = SelectedRow(list); row >= 0;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

// The first free "name n", n from 1: the numbers of removed trials are used again.
wxString NextTrialName(const CFactor& factor)
{
    // With the factor name "Trial" and the trials "Trial 1" and "Trial 3", n = 1 is taken and n =
    // 2 gives "Trial 2". The loop has no bound of its own, but it ends by n = count of trials + 1
    // at the latest.
    for (int n = 1;; ++n)
    {
        const wxString name = wxString::Format("%s %d", factor.m_Name, n);
        if (std::none_of(factor.m_Trials.begin(), factor.m_Trials.end(),
                         [&name](const auto& trial) { return trial->m_Name == name; }))
            return name;
    }
}

} // namespace

CViewTrials::CViewTrials(wxWindow* parent, int paneIndex, ITrialsPanesHost& host)
    : wxPanel(parent, IDD), m_nPaneIndex(paneIndex), m_Host(host)
{
    const int gap = FromDIP(5);
    m_pName = new wxTextCtrl(this, IDC_NAME);
    m_pList = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(300, 170)),
                             wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_EDIT_LABELS);
    m_pList->InsertColumn(0, LangString(IDS_TRIAL), wxLIST_FORMAT_LEFT, FromDIP(150));
    m_pList->InsertColumn(1, LangString(IDS_TRIAL_NOTES), wxLIST_FORMAT_LEFT, FromDIP(150));

    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(MakeMoveButton(this, IDC_EARLIER, 368), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    name->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    name->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    name->Add(MakeMoveButton(this, IDC_LATER, 370), 0, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (const auto& [id, image] : std::initializer_list<std::pair<int, int>>{{IDC_ADD, 328},
                                                                              {IDC_REMOVE, 329},
                                                                              {IDC_FIRST, 517},
                                                                              {IDC_UP, 518},
                                                                              {IDC_DOWN, 519},
                                                                              {IDC_LAST, 520}})
        buttons->Add(MakeImageButton(this, id, image), 0, wxBOTTOM, gap);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_pList, 1, wxEXPAND | wxRIGHT, gap);
    body->Add(buttons, 0);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(name, 0, wxEXPAND | wxALL, gap);
    top->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(new wxButton(this, IDC_DELETE_PANE, "Remove"), 0, wxALIGN_RIGHT | wxALL, gap);
    // Translated before the fit: the texts set the pane's width.
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    SetSizerAndFit(top);
    FillList();
    // Needs the buttons to exist already, as it looks them up by id and uses the result without a
    // null check.
    UpdateButtons();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddTrial(); }, IDC_ADD);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemoveTrials(); }, IDC_REMOVE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveTrial(kMoveFirst); }, IDC_FIRST);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveTrial(kMoveUp); }, IDC_UP);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveTrial(kMoveDown); }, IDC_DOWN);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { MoveTrial(kMoveLast); }, IDC_LAST);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePane(); }, IDC_DELETE_PANE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_Host.MovePane(m_nPaneIndex, true); }, IDC_EARLIER);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_Host.MovePane(m_nPaneIndex, false); }, IDC_LATER);
    m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewTrials::OnEndLabelEdit, this);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // The rows are drawn in a child of the list: clicks below them arrive there.
    for (wxWindow* child : m_pList->GetChildren())
        child->Bind(wxEVT_LEFT_DOWN, &CViewTrials::OnListMouse, this);
}

CViewTrials::~CViewTrials()
{
    // An open rename holds the list's handlers; the page may be gone, so nothing is told.
    m_bClosing = true;
    // Cancelled here, while this object's members still exist. The list is a child window,
    // destroyed later by the base class, and a rename ending then would call OnEndLabelEdit on a
    // pane already torn down.
    if (m_pList->GetEditControl())
        m_pList->EndEditLabel(true);
}

wxWindow* CViewTrials::GetButton(int id) const
{
    return FindWindow(id);
}

// The rename ends first because its text is written through the row's pointer into a trial of the
// old factor. After the assignment the rows are stale until FillList rebuilds them.
void CViewTrials::SetFactor(const CFactor& factor)
{
    EndRename();
    m_Factor = factor;
    m_pName->ChangeValue(m_Factor.m_Name);
    FillList();
    UpdateButtons();
}

// Only the name has to be fetched from its control; changes to the trials are already in m_Factor.
// Text in a rename still open gets there only through EndRename. The reference is to the pane's
// own member, so it shows later edits too.
const CFactor& CViewTrials::StoreFactor()
{
    m_Factor.m_Name = m_pName->GetValue();
    return m_Factor;
}

void CViewTrials::EndRename()
{
    // A rename left open ends on its row's trial: before that trial or its row goes.
    if (m_pList->GetEditControl())
        m_pList->EndEditLabel(false);
}

// Rebuilds the rows from m_Factor, in its order. The selection is lost with the old rows, so a
// caller that needs it selects again and then calls UpdateButtons.
void CViewTrials::FillList()
{
    EndRename();
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    // A trial with an empty name stays in the factor but gets no row, so row numbers can differ
    // from positions in m_Trials.
    for (const auto& trial : m_Factor.m_Trials)
        if (!trial->m_Name.empty())
        {
            const long row = m_pList->InsertItem(m_pList->GetItemCount(), trial->m_Name);
            // The row does not own the trial. The address survives growth and reordering of
            // m_Trials, since the vector holds smart pointers and only these move.
            m_pList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(trial.get()));
        }
    m_pList->Thaw();
    m_pList->Refresh();
}

// Removal works on several rows, moving on exactly one. With three rows and only row 2 selected, r
// = 2 equals n - 1, so First and Up are enabled while Down and Last are not.
void CViewTrials::UpdateButtons()
{
    const std::vector<long> rows = SelectedRows(m_pList);
    const long n = m_pList->GetItemCount();
    const bool one = rows.size() == 1;
    const long r = rows.empty() ? -1 : rows.front();
    GetButton(IDC_REMOVE)->Enable(!rows.empty());
    GetButton(IDC_FIRST)->Enable(one && r > 0);
    GetButton(IDC_UP)->Enable(one && r > 0);
    GetButton(IDC_DOWN)->Enable(one && r < n - 1);
    GetButton(IDC_LAST)->Enable(one && r < n - 1);
}

// The message carries the pane's index and none of the changed data; that is available from
// StoreFactor.
void CViewTrials::TellHost()
{
    platform::PostAppMessage(m_Host.GetHostWindow(), kMsgStagesChanged, m_nPaneIndex, 0);
}

void CViewTrials::OnAddTrial()
{
    // The list keeps one rename at a time: the one open ends before the next begins.
    EndRename();
    // Taken from the control now, because NextTrialName builds the trial's name from m_Factor and
    // the user may have just typed a new factor name.
    m_Factor.m_Name = m_pName->GetValue();
    // Strip works on a copy: a name made of spaces is refused, but spaces around a real name are
    // kept.
    if (m_Factor.m_Name.Strip(wxString::both).empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONERROR);
        m_pName->SetFocus();
        return;
    }
    auto trial = std::make_unique<tTrial>();
    trial->m_Name = NextTrialName(m_Factor);
    // Kept because the move into m_Trials leaves the local pointer empty, while the row still
    // needs the address.
    tTrial* added = trial.get();
    m_Factor.m_Trials.push_back(std::move(trial));
    m_Factor.m_TrialFactor = true;
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), added->m_Name);
    m_pList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(added));
    m_pList->EnsureVisible(row);
    SelectRow(m_pList, -1);
    // Focus moves before the rename opens; moving it afterwards would take it away from the edit
    // box.
    m_pList->SetFocus();
    UpdateButtons();
    // The trial is already in the factor with its generated name, so cancelling this rename keeps
    // the trial under that name.
    m_pList->EditLabel(row);
    TellHost();
}

// Receives renames ended by the user as well as those ended by EndRename. The name is written
// through the row's pointer, so both the row and its trial must still exist at this point.
void CViewTrials::OnEndLabelEdit(wxListEvent& event)
{
    if (m_bClosing)
        return;
    if (!event.IsEditCancelled())
        if (auto* trial = reinterpret_cast<tTrial*>(m_pList->GetItemData(event.GetIndex())))
        {
            trial->m_Name = event.GetLabel();
            m_pList->SetItemText(event.GetIndex(), trial->m_Name);
        }
    TellHost();
}

void CViewTrials::OnRemoveTrials()
{
    EndRename();
    const std::vector<long> rows = SelectedRows(m_pList);
    if (!ConfirmDeleteSelected(!rows.empty()))
        return;
    auto& trials = m_Factor.m_Trials;
    // From the last row, so that the rows still to go keep their numbers.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
    {
        // Read before the erase, which destroys the trial. From then until DeleteItem the row's
        // pointer is stale, so nothing in between may follow it.
        const auto* trial = reinterpret_cast<const tTrial*>(m_pList->GetItemData(*row));
        trials.erase(std::remove_if(trials.begin(), trials.end(),
                                    [trial](const auto& item) { return item.get() == trial; }),
                     trials.end());
        m_pList->DeleteItem(*row);
    }
    UpdateButtons();
    TellHost();
}

// Reorders m_Trials first and then rebuilds the list from it, so the rows never get moved
// themselves. It acts on the first selected row.
void CViewTrials::MoveTrial(EMove move)
{
    const long row = SelectedRow(m_pList);
    const long last = m_pList->GetItemCount() - 1;
    const bool towardsTop = move == kMoveFirst || move == kMoveUp;
    // Same limits as in UpdateButtons, checked again here; a move that cannot happen only returns
    // the focus to the list.
    if (row < 0 || (towardsTop && row == 0) || (!towardsTop && row == last))
    {
        m_pList->SetFocus();
        return;
    }
    const auto* moved = reinterpret_cast<const tTrial*>(m_pList->GetItemData(row));
    auto& trials = m_Factor.m_Trials;
    // Searched by address, since nameless trials have no row and the row number may not be the
    // position in the vector.
    const auto at =
        std::find_if(trials.begin(), trials.end(), [moved](const auto& t) { return t.get() == moved; });
    if (at == trials.end())
        return;
    switch (move)
    {
    case kMoveFirst:
        // Rotating keeps the order of the other trials: moving C first in A B C D gives C A B D,
        // where a swap with A would give C B A D. Likewise, kMoveLast on B gives A C D B.
        std::rotate(trials.begin(), at, at + 1);
        break;
    case kMoveUp:
        if (at != trials.begin())
            std::iter_swap(at, at - 1);
        break;
    case kMoveDown:
        if (at + 1 != trials.end())
            std::iter_swap(at, at + 1);
        break;
    case kMoveLast:
        std::rotate(at, at + 1, trials.end());
        break;
    }
    FillList();
    // The rebuilt rows have no selection, so the moved trial is found again by its pointer, which
    // lets the user press the same button repeatedly.
    for (long r = 0; r < m_pList->GetItemCount(); ++r)
        if (reinterpret_cast<const tTrial*>(m_pList->GetItemData(r)) == moved)
            SelectRow(m_pList, r);
    UpdateButtons();
    m_pList->SetFocus();
}

// The host can refuse, and then nothing changes. Otherwise the pane is emptied but not destroyed,
// and the rename has to end before the assignment discards the trials it writes to.
void CViewTrials::OnDeletePane()
{
    if (!m_Host.TakeOffPane(m_nPaneIndex))
        return;
    EndRename();
    m_Factor = CFactor();
    m_pName->ChangeValue(wxString());
    FillList();
    UpdateButtons();
    m_Host.LayoutPanes();
    // The summary counts the panes left.
    TellHost();
}

void CViewTrials::OnListMouse(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    // A click that hits no row adds a trial. The call is deferred until the mouse event has been
    // handled, because adding moves the focus and opens an edit box or a message box.
    if (m_pList->HitTest(event.GetPosition(), flags) == wxNOT_FOUND)
        CallAfter([this] { OnAddTrial(); });
}

CViewTrialAnimals::CViewTrialAnimals(wxWindow* parent, ITrialsPanesHost& host) : wxPanel(parent, IDD)
{
    const int gap = FromDIP(5);
    m_pOrder = new CReadOnlyCB(this, IDC_ORDER);
    // The client data is the order's number itself stored in the pointer, not an address; it must
    // not be dereferenced or freed.
    m_pOrder->Append(LangString(IDS_ALPHABETICAL_ORDER), reinterpret_cast<void*>(std::intptr_t(0)));
    m_pAutoAssign = new wxCheckBox(this, IDC_AUTO_ASSIGN, "Assign the animals to the arenas automatically");

    auto* moves = new wxBoxSizer(wxHORIZONTAL);
    moves->Add(MakeMoveButton(this, IDC_EARLIER, 368), 0);
    moves->AddStretchSpacer();
    moves->Add(MakeMoveButton(this, IDC_LATER, 370), 0);
    auto* order = new wxBoxSizer(wxHORIZONTAL);
    order->Add(new wxStaticText(this, IDC_ORDER_LABEL, "Order of passage : "), 0,
               wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    order->Add(m_pOrder, 1, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(moves, 0, wxEXPAND | wxALL, gap);
    top->Add(new wxStaticBitmap(this, IDC_PICTURE, ProtocolBitmap(515)), 0, wxALIGN_CENTER | wxALL, gap);
    top->Add(order, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pAutoAssign, 0, wxALL, gap);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    SetSizerAndFit(top);
    UpdateControls();

    // This pane has no index among the trial panes and passes -1 for itself. The handlers keep a
    // reference to the host, which must outlive the pane.
    Bind(
        wxEVT_BUTTON, [&host](wxCommandEvent&) { host.MovePane(-1, true); }, IDC_EARLIER);
    Bind(
        wxEVT_BUTTON, [&host](wxCommandEvent&) { host.MovePane(-1, false); }, IDC_LATER);
}

void CViewTrialAnimals::UpdateControls()
{
    // Entry 0 is the fallback: it stays selected when no entry carries the value of
    // m_nOrderOfPassage.
    m_pOrder->SetSelection(0);
    for (unsigned i = 0; i < m_pOrder->GetCount(); ++i)
        if (std::intptr_t(m_pOrder->GetClientData(i)) == m_nOrderOfPassage)
            m_pOrder->SetSelection(int(i));
    m_pAutoAssign->SetValue(m_nAutoAssign != 0);
}

// Returns the chosen entry's number, not its position, and leaves m_nOrderOfPassage unchanged.
// With nothing selected, the stored value is returned.
int CViewTrialAnimals::GetChosenOrder() const
{
    const int chosen = m_pOrder->GetSelection();
    return chosen == wxNOT_FOUND ? m_nOrderOfPassage
                                 : int(std::intptr_t(m_pOrder->GetClientData(unsigned(chosen))));
}

bool CViewTrialAnimals::IsAutoAssignChecked() const
{
    return m_pAutoAssign->GetValue();
}
