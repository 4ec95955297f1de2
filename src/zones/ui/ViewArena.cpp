/*
 * Lets the user choose between the main arena and the secondary arenas of a protocol, and keeps
 * the zones, the picture and the sub-page below the list in step with that choice. Each change of
 * selection ends in OnArenaSelected. It works on two sets of zones: m_Zones is the protocol's own
 * and is moved to fit the chosen secondary arena, while m_Drawn keeps the layout as drawn, from
 * which m_Adjust computes the fit. Drags on the picture and edits on the placement page come back
 * through UpdateArenaListItem, which stores the new rectangle in the protocol. PutZonesBack must
 * run before the drawn layout is read or changed while a secondary arena is chosen.
 */
#include "zones/ui/ViewArena.h"

#include "animals/Animal.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/AnimalRepository.h"
#include "experiment/ProtocolEditorContext.h"
#include "experiment/TestRepository.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include "video/ui/MyPict.h"
#include "zones/DrawObj.h"
#include "zones/DrawShape.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

// The picture's companion while a secondary arena is placed: the page follows each drag.
class CArenaCompanion : public IPictCompanion
{
public:
    explicit CArenaCompanion(std::function<void()> changed) : m_Changed(std::move(changed)) {}
    // Both arguments can be ignored: the callback reads the new placement from the page's shared
    // adjustment.
    void OnPictArenaChanged(CMyPict&, bool) override { m_Changed(); }

private:
    std::function<void()> m_Changed;
};

} // namespace

bool IsSecondaryArenaInUse(const CProtocolEditorContext& experiment, int idProtocol, int index, bool orAbove)
{
    // With index 1, orAbove matches arenas 1, 2, 3 and so on; without it only arena 1 matches.
    // Arena numbers count within one protocol, hence the protocol id is compared alongside in both
    // loops.
    const auto names = [&](int arena) { return orAbove ? arena >= index : arena == index; };
    for (const auto& animal : experiment.Animals())
        if (animal->m_IdDefaultProtocol == idProtocol && names(animal->m_IdDefaultArena))
            return true;
    for (const auto& [id, test] : experiment.Tests())
        if (test->m_IdProtocol == idProtocol && names(test->m_IdArena))
            return true;
    return false;
}

CViewArena::CViewArena(wxWindow* parent, CProtocol& protocol, CMyPict* picture, CVideoEngine* engine,
                       IZonesEditor* editor,
                       const std::function<tArenaAdjustPage(wxWindow* parent)>& makeAdjustPage)
    : wxPanel(parent, IDD), m_Protocol(protocol), m_pPicture(picture), m_pEngine(engine), m_pEditor(editor),
      m_Zones(protocol.m_Zones)
{
    const int gap = FromDIP(6);
    // The copy is taken before any fit is applied, so it starts out as the layout of the protocol.
    m_Drawn.CopyFrom(m_Zones);
    m_Adjust.SetZoneLayer(&m_Drawn);
    if (const CDrawObj* arena = m_Zones.FindArenaObject())
        m_MainRect = arena->m_Position.Normalized();

    m_pList = new wxListCtrl(this, IDC_ARENAS, wxDefaultPosition, FromDIP(wxSize(320, 100)),
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxLC_HRULES | wxLC_VRULES |
                                 wxBORDER_THEME);
    m_pList->InsertColumn(0, LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(120));
    m_pList->InsertColumn(1, LangString(IDS_POSITION), wxLIST_FORMAT_CENTRE, FromDIP(90));
    m_pList->InsertColumn(2, LangString(IDS_DIMENSION), wxLIST_FORMAT_CENTRE, FromDIP(90));
    m_pAdd = new wxBitmapButton(this, IDC_ADD, ResourceBitmap(44702));
    m_pAdd->SetToolTip(LangString(IDS_ADD_A_SECONDARY_ARENA));
    m_pDelete = new wxBitmapButton(this, IDC_DELETE, ResourceBitmap(44701));
    m_pDelete->Enable(false);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_pAdd, 0, wxBOTTOM, gap);
    buttons->Add(m_pDelete);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(m_pList, 1, wxEXPAND);
    listRow->Add(buttons, 0, wxLEFT, gap);

    m_pZonesPage = new CViewZones(this, m_Protocol, picture, engine, editor);
    m_pZonesPage->EnableHistory(false);
    m_pZonesPage->Hide();
    if (makeAdjustPage)
        m_AdjustPage = makeAdjustPage(this);
    // A blank panel stands in when no placement page was made, so the rest of the class can show,
    // hide and lay out m_pWindow without a null test.
    if (m_AdjustPage.m_pWindow == nullptr)
        m_AdjustPage.m_pWindow = new wxPanel(this);
    // Index -1 stands for no secondary arena; OnArenaSelected attaches the real index once one is
    // chosen.
    if (m_AdjustPage.m_Attach)
        m_AdjustPage.m_Attach(&m_Adjust, -1);
    if (m_AdjustPage.m_Reload)
        m_AdjustPage.m_Reload();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, IDC_ARENAS_LABEL, "Arenas :"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(listRow, 0, wxEXPAND | wxALL, gap);
    // Both sub-pages share the same stretch of the sizer. Only the shown one takes space, which is
    // why OnArenaSelected calls Layout after switching them.
    top->Add(m_pZonesPage, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(m_AdjustPage.m_pWindow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnArenaSelected(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED,
                  [this](wxListEvent&)
                  {
                      // A click elsewhere may leave no row: the page follows once the list settles.
                      CallAfter(
                          [this]
                          {
                              if (m_pList->GetSelectedItemCount() == 0)
                                  OnArenaSelected();
                          });
                  });
    m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewArena::OnEndLabelEdit, this);
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSecondaryArena(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSecondaryArena(); });
    Bind(platform::EVT_APP_MESSAGE, &CViewArena::OnAppMessage, this);

    // The handlers are bound by now, so choosing row 0 goes through OnArenaSelected, which also
    // hides the placement page for the first time.
    FillArenaList();
    if (m_pList->GetItemCount() > 0)
        SelectRow(0);
}

CViewArena::~CViewArena()
{
    // A name still being typed goes with its edit, which hooks the list's events.
    if (m_pList->GetEditControl() != nullptr)
        m_pList->EndEditLabel(true);
    // The weak reference reads as null if the picture was destroyed first. Otherwise the picture
    // may still point at m_Adjust, a member of this page, and that pointer must not outlive it;
    // one set by somebody else is left alone.
    if (CMyPict* picture = m_pPicture)
    {
        if (picture->m_pAdjustArena == &m_Adjust)
            picture->m_pAdjustArena = nullptr;
        picture->m_pTarget = nullptr;
    }
}

// The placement page reports its changes to this window, and the chosen row then takes the
// rectangle from m_Adjust. Other messages are skipped so that further handlers can still see them.
void CViewArena::OnAppMessage(wxThreadEvent& event)
{
    if (platform::GetAppMessage(event).message == kMsgArenaPlaced)
        UpdateArenaListItem();
    else
        event.Skip();
}

void CViewArena::SetRowTexts(long row, const CRect& rect, bool inclusive)
{
    // An inclusive rectangle counts its right and bottom edges: left 10 and right 110 give a width
    // of 100, shown as 101. The position is the same either way.
    const int e = inclusive ? 1 : 0;
    m_pList->SetItem(row, 1, wxString::Format("%d * %d", rect.left, rect.top));
    m_pList->SetItem(row, 2, wxString::Format("%d * %d", rect.Width() + e, rect.Height() + e));
}

void CViewArena::SetMainRowTexts()
{
    // Counted as the zones list and the secondary rows count it: both edges of a drawn box.
    if (const CDrawObj* arena = m_Zones.FindArenaObject())
        SetRowTexts(0, arena->m_Position.Normalized(), arena->IsInclusiveRect());
    else
    {
        m_pList->SetItem(0, 1, LangString(IDS_UNDEFINED));
        m_pList->SetItem(0, 2, LangString(IDS_UNDEFINED));
    }
}

void CViewArena::FillArenaList()
{
    // Deleting the items loses the scroll position, so the top row is remembered here and brought
    // back into view after the refill.
    const long top = m_pList->GetTopItem();
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    const CDrawObj* arena = m_Zones.FindArenaObject();
    const long main = m_pList->InsertItem(0, m_Zones.GetArenaName(-1));
    // Item data holds the arena index, -1 for the main arena, so it is one less than the row
    // number.
    m_pList->SetItemData(main, -1);
    SetMainRowTexts();
    // A secondary arena has only a rectangle, so the main arena's way of counting edges is used
    // for its row too.
    const bool inclusive = arena != nullptr && arena->IsInclusiveRect();
    for (size_t i = 0; i < m_Zones.m_SecondaryArenas.size(); ++i)
    {
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), m_Zones.m_SecondaryArenas[i].m_Name);
        m_pList->SetItemData(row, static_cast<long>(i));
        SetRowTexts(row, m_Zones.m_SecondaryArenas[i].m_Rect.Normalized(), inclusive);
    }
    m_pList->Thaw();
    if (top > 0 && top < m_pList->GetItemCount())
        m_pList->EnsureVisible(top);
    if (m_nChosenRow >= 0)
    {
        // A chosen row that no longer exists falls back to the main arena: with rows 0 to 2 left,
        // a chosen row 3 becomes 0. With -1 nothing is selected.
        const long row = m_nChosenRow < m_pList->GetItemCount() ? m_nChosenRow : 0;
        m_pList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
}

void CViewArena::SelectRow(long row)
{
    if (row < 0 || row >= m_pList->GetItemCount())
        return;
    if (m_pList->GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED)
    {
        // Setting a state the row already has brings no event, so the handler is called directly
        // when the page has not caught up with the selection.
        if (row != m_nChosenRow)
            OnArenaSelected();
        return;
    }
    // The toolkit's list tells of the change; OnArenaSelected follows.
    m_pList->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // If the event was handled during SetItemState, m_nChosenRow already equals the row and the
    // handler does not run twice.
    if (m_nChosenRow != row)
        OnArenaSelected();
}

// Uses the wider test, since deleting an arena moves each later one down by one: with index 1
// deleted, arena 2 becomes arena 1 and a test naming 2 would no longer find its arena there. A
// protocol with a negative id, or a page without an experiment, skips the test.
bool CViewArena::CanDeleteSecondaryArena(int index) const
{
    const CProtocolEditorContext* experiment =
        m_pEditor != nullptr ? m_pEditor->GetEditorExperiment() : nullptr;
    if (m_Protocol.m_Id < 0 || experiment == nullptr)
        return true;
    return !IsSecondaryArenaInUse(*experiment, m_Protocol.m_Id, index, true);
}

void CViewArena::PutZonesBack()
{
    // A fresh adjustment: empty rectangles, no turn, scales 1, no entries.
    m_Adjust = CAdjustArena();
    // The assignment above also replaced the zone layer, so it has to be set again before the
    // adjustment is applied. Assigning into m_Adjust keeps its address, so the pointers handed to
    // the picture and the placement page stay valid.
    m_Adjust.SetZoneLayer(&m_Drawn);
    m_Adjust.ApplyToZones(m_Zones, false);
}

void CViewArena::OnArenaSelected()
{
    CMyPict* picture = m_pPicture;
    // Row 0 or no row is taken to mean that the zones stand where they were drawn, with any edits
    // made since, so the copy is renewed. While a secondary arena is chosen they are fitted into
    // it, and copying them would turn the fitted layout into the drawn one.
    if (m_nChosenRow <= 0)
        m_Drawn.CopyFrom(m_Zones);
    long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
    {
        m_pZonesPage->Hide();
        m_pZonesPage->EnableHistory(false);
        m_AdjustPage.m_pWindow->Hide();
        m_pDelete->Enable(false);
        m_nChosenRow = -1;
        Layout();
        return;
    }
    // Without a main arena there is nothing to fit from, so any choice is treated as the main row.
    // This also guarantees that the arena looked up for the reference below exists.
    if (m_Drawn.FindArenaObject() == nullptr)
        row = 0;
    if (row == 0)
    {
        // Comes first so that both the picture and the zones page work on the drawn layout again,
        // not on the fit of the arena chosen before.
        PutZonesBack();
        if (picture != nullptr)
        {
            picture->m_pAdjustArena = &m_Adjust;
            picture->SetMode(kPictZones, nullptr, false);
            picture->m_arenas.RemoveAll();
            picture->m_videoUses.RemoveAll();
            picture->ClearSelection();
            picture->Refresh(false);
        }
        m_nChosenRow = 0;
        m_AdjustPage.m_pWindow->Hide();
        m_pZonesPage->Show();
        m_pZonesPage->EnableHistory(true);
        m_pZonesPage->FillZoneList();
        m_pDelete->Enable(false);
        Layout();
        return;
    }
    // Row 0 is the main arena, so row 1 is secondary arena 0.
    const int index = static_cast<int>(row) - 1;
    if (index >= static_cast<int>(m_Zones.m_SecondaryArenas.size()))
        return;
    m_pZonesPage->Hide();
    m_pZonesPage->EnableHistory(false);
    // The reference is taken from m_Drawn because m_Zones may still be fitted into the secondary
    // arena chosen before.
    CRect reference = m_Drawn.FindArenaObject()->m_Position.Normalized();
    m_Adjust.ComputeAdjustScaleFromRects(reference,
                                         m_Zones.m_SecondaryArenas[size_t(index)].m_Rect.Normalized());
    if (picture != nullptr)
        picture->m_pAdjustArena = &m_Adjust;
    m_Adjust.ApplyToZones(m_Zones, false);
    m_nChosenRow = static_cast<int>(row);
    // Attached and reloaded only after the scale is computed, as the page takes its values from
    // the adjustment.
    if (m_AdjustPage.m_Attach)
        m_AdjustPage.m_Attach(&m_Adjust, index);
    if (m_AdjustPage.m_Reload)
        m_AdjustPage.m_Reload();
    m_AdjustPage.m_pWindow->Show();
    m_pDelete->Enable(CanDeleteSecondaryArena(index));
    if (picture != nullptr)
    {
        // Made at the first choice of a secondary arena and then reused. It captures only this
        // page and reads the chosen row at each call, so it serves whichever arena is chosen
        // later.
        if (!m_pCompanion)
            m_pCompanion = std::make_unique<CArenaCompanion>(
                [this]
                {
                    if (m_AdjustPage.m_Reload)
                        m_AdjustPage.m_Reload();
                    UpdateArenaListItem();
                });
        picture->SetMode(kPictArenaOther, m_pCompanion.get(), false);
        picture->m_arenas.RemoveAll();
        picture->m_videoUses.RemoveAll();
        // The main arena's object now lies fitted over the secondary arena, so it is the one
        // selected for placing.
        picture->Select(m_Zones.FindArenaObject(), false);
        picture->Refresh(false);
        picture->SetFocus();
    }
    Layout();
}

void CViewArena::UpdateArenaListItem()
{
    if (m_nChosenRow < 0 || m_nChosenRow >= m_pList->GetItemCount())
        return;
    if (m_nChosenRow == 0)
    {
        SetMainRowTexts();
        return;
    }
    const size_t index = static_cast<size_t>(m_nChosenRow - 1);
    if (index >= m_Zones.m_SecondaryArenas.size())
        return;
    // This is where a placement reaches the protocol. The rectangle is stored as the adjustment
    // gives it and normalized only for display.
    m_Zones.m_SecondaryArenas[index].m_Rect = m_Adjust.GetCurrentRect();
    const CDrawObj* arena = m_Zones.FindArenaObject();
    SetRowTexts(m_nChosenRow, m_Adjust.GetCurrentRect().Normalized(),
                arena != nullptr && arena->IsInclusiveRect());
}

void CViewArena::AddSecondaryArena()
{
    const CDrawObj* arena = m_Zones.FindArenaObject();
    if (arena == nullptr)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_MUST_DEFINE_MAIN_ARENA), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        m_pZonesPage->SetSelectedAsArena();
        return;
    }
    // A name still being typed is taken before the new row opens its own.
    if (m_pList->GetEditControl() != nullptr)
        m_pList->EndEditLabel(false);
    tSecondaryArena added;
    // The main arena counts as number 1, so the first secondary arena is numbered 0 + 2 = 2 and
    // the next one 3.
    added.m_Name = wxString::Format("%s - %d", LangString(IDS_ARENA_COLUMN),
                                    static_cast<int>(m_Zones.m_SecondaryArenas.size()) + 2);
    // With a secondary arena chosen, the main arena object is fitted into it. The zones go back
    // first, so that the new arena starts on the main arena's drawn rectangle and not on the other
    // secondary one.
    if (m_nChosenRow > 0)
    {
        m_pList->SetItemState(m_nChosenRow, 0, wxLIST_STATE_SELECTED);
        PutZonesBack();
    }
    added.m_Rect = m_Zones.FindArenaObject()->m_Position.Normalized();
    // The arena must be in the vector before its row is selected, because OnArenaSelected returns
    // early for an index past the end.
    m_Zones.m_SecondaryArenas.push_back(added);
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), added.m_Name);
    m_pList->SetItemData(row, static_cast<long>(m_Zones.m_SecondaryArenas.size() - 1));
    SetRowTexts(row, added.m_Rect, m_Zones.FindArenaObject()->IsInclusiveRect());
    SelectRow(row);
    m_pList->EnsureVisible(row);
    // The name edit opens only on a visible list; otherwise the new arena simply keeps its
    // numbered name.
    if (IsShownOnScreen())
        m_pList->EditLabel(row);
}

void CViewArena::DeleteSecondaryArena()
{
    if (m_nChosenRow < 1)
        return;
    const int index = m_nChosenRow - 1;
    const CProtocolEditorContext* experiment =
        m_pEditor != nullptr ? m_pEditor->GetEditorExperiment() : nullptr;
    if (m_Protocol.m_Id >= 0 && experiment != nullptr &&
        IsSecondaryArenaInUse(*experiment, m_Protocol.m_Id, index, false))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ARENA_USED_BY_TESTS), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    // The zones go back before the erase, and m_nChosenRow becomes 0 afterwards, so that
    // OnArenaSelected may copy them as the drawn layout.
    PutZonesBack();
    m_Zones.m_SecondaryArenas.erase(m_Zones.m_SecondaryArenas.begin() + index);
    m_nChosenRow = 0;
    FillArenaList();
    // The index equals the row above the deleted one: deleting row 3 selects row 2, and deleting
    // row 1 selects the main arena.
    SelectRow(index);
    // After row 1 is deleted, row 0 is already both selected and chosen, and SelectRow returns
    // without doing anything. This call brings the sub-pages and the delete button up to date in
    // that case too.
    OnArenaSelected();
}

// Checks the name, then writes it to the protocol and to the cell. A refused name changes neither,
// and the user is told why before false is returned.
bool CViewArena::RenameRow(long row, const wxString& name)
{
    if (row < 0 || row >= m_pList->GetItemCount())
        return false;
    if (name.empty())
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_ENTER_A_NAME), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // The arenas are stored as "|" and ";" separated fields: a name holding them would shift the rest.
    if (!IsValidZoneName(name))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_NAME_SEPARATORS), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    if (row == 0)
        m_Zones.m_MainArenaName = name;
    else if (static_cast<size_t>(row - 1) < m_Zones.m_SecondaryArenas.size())
        m_Zones.m_SecondaryArenas[static_cast<size_t>(row - 1)].m_Name = name;
    m_pList->SetItemText(row, name);
    return true;
}

void CViewArena::OnEndLabelEdit(wxListEvent& event)
{
    // A cancelled edit, such as the one ended by the destructor, must not reach the protocol.
    if (event.IsEditCancelled())
        return;
    // The veto makes the list keep the old label, in line with the unchanged name in the protocol.
    if (!RenameRow(event.GetIndex(), event.GetLabel()))
        event.Veto();
}

void CViewArena::SelectMainArena()
{
    if (m_pList->GetItemCount() == 0)
        return;
    // The old row is deselected first; SelectRow then leads to OnArenaSelected, which returns the
    // zones to their drawn places.
    if (m_nChosenRow > 0)
        m_pList->SetItemState(m_nChosenRow, 0, wxLIST_STATE_SELECTED);
    SelectRow(0);
}

void CViewArena::ShowArenas()
{
    const int chosen = m_nChosenRow < 0 ? 0 : m_nChosenRow;
    FillArenaList();
    // FillArenaList has already selected the row again. Clearing the chosen row makes SelectRow
    // see a difference and run OnArenaSelected, so the sub-page and the picture are set up even
    // though the selection is the same.
    m_nChosenRow = -1;
    SelectRow(chosen < m_pList->GetItemCount() ? chosen : 0);
}

void CViewArena::ResetSecondaryAdjustment()
{
    // Moves only the zones: the selected row, m_nChosenRow and the stored rectangles of the
    // secondary arenas stay as they are.
    PutZonesBack();
}

void CViewArena::UpdateMainArenaRow()
{
    // While a secondary arena is chosen, the arena object lies fitted into it, and reading it now
    // would put that arena's place into the main row.
    if (m_nChosenRow == 0)
        UpdateArenaListItem();
}

bool CViewArena::CheckBeforeSave()
{
    return m_pZonesPage->CheckBeforeSave();
}

void CViewArena::GetRuler(int& length, int& unit) const
{
    m_pZonesPage->GetRuler(length, unit);
}

void CViewArena::SetAnalysedTests(bool analysed)
{
    m_pZonesPage->SetAnalysedTests(analysed);
}

bool CViewArena::IsZonesPageShown() const
{
    return m_pZonesPage->IsShown();
}

void CViewArena::OnPictureChanged(int wParam, int lParam)
{
    m_pZonesPage->OnPictureChanged(wParam, lParam);
}

bool CViewArena::OnKey(wxKeyEvent& event)
{
    // Keys typed into an arena's name are the name's, not commands on the zones.
    if (m_pList->GetEditControl() != nullptr)
        return false;
    // The zones page is hidden while a secondary arena is chosen, so its key commands cannot act
    // on zones that are only temporarily fitted.
    if (m_pZonesPage->IsShown())
        return m_pZonesPage->HandleKey(event);
    return false;
}
