/*
 * Shows the behaviour scoring of the current test and settles the edits made to it. EnterScoring
 * copies the test's behaviours into m_Saved and fills the combo from the protocol, and
 * SelectBehavior then points the list at the chosen behaviour's occurrences. Edits go straight
 * into the experiment's current test, so m_Saved is what SaveScoring and SaveIfModified compare
 * against and what a refused save restores. EnterScoring must therefore run before the user edits
 * anything. The summary is rebuilt after deletions, and the same method lays out all the controls,
 * because they sit below or beside a text of varying height.
 */
#include "app/ui/ViewTestBehavior.h"

#include "LangIds.h"
#include "controls/MsgBox.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/Localisation.h"
#include "experiment/BehaviorScoring.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRows.h"
#include "platform/UiServices.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "reports/ui/ExportCommands.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr int kMargin = 8;
constexpr int kHelpButton = 9;

// Null when there is no experiment or no current test (id below 0), so callers need one check
// before they read the behaviours.
const CProtocol* TestProtocol(const CExperiment* experiment)
{
    return experiment && experiment->m_CurrentTest.m_Id >= 0
               ? experiment->FindProtocol(experiment->m_CurrentTest.m_IdProtocol)
               : nullptr;
}

} // namespace

// The column titles stay empty here; the page's TranslateTexts sets those of columns 1 to 3, so a
// change of language needs no new list.
COccurrenceList::COccurrenceList(wxWindow* parent)
    : CReportList(parent, CViewTestBehavior::IDC_OCCURRENCES, wxDefaultPosition, wxDefaultSize, true)
{
    m_bGridLines = true;
    InsertColumn(0, wxString(), ALIGN_LEFT, 30);
    for (int c = 1; c <= 3; ++c)
        InsertColumn(c, wxString(), ALIGN_CENTRE, 100);
}

// Rows are not stored: the text is made from the occurrence at the moment of drawing. m_pList must
// therefore point at live data or be null, and a row outside the current count gives an empty text
// instead of reading past the end.
wxString COccurrenceList::OnGetItemText(long item, int column) const
{
    if (!m_pList || item < 0 || item >= m_pList->GetOccurrenceCount())
        return wxString();
    // Row 0 is shown as number 1. An occurrence from 1500 to 4000 ms shows both times and a
    // duration of 2500 ms, each through FormatMsTime.
    const tRecBehavior occurrence = m_pList->GetOccurrence(static_cast<int>(item));
    switch (column)
    {
    case 0:
        return wxString::Format("%ld", item + 1);
    case 1:
        return FormatMsTime(occurrence.m_Start);
    case 2:
        return FormatMsTime(occurrence.m_End);
    case 3:
        return FormatMsTime(occurrence.m_End - occurrence.m_Start);
    default:
        return wxString();
    }
}

// Creates the controls without final places or texts; TranslateTexts at the end supplies both. The
// hooks are optional, so each one is tested before it is called.
CViewTestBehavior::CViewTestBehavior(wxWindow* parent, CExperiment* experiment, tBehaviorPageHooks hooks)
    : wxPanel(parent, IDD), m_pExperiment(experiment), m_hooks(std::move(hooks))
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    m_pSummary = new CPPHtmlStatic(this, IDC_SUMMARY, wxString(), wxPoint(kMargin, kMargin), wxSize(200, 40));
    const auto colour = platform::Colour(face.GetRGB());
    m_pSummary->SetBkColors(colour, colour, colour);
    m_pCombo = new CReadOnlyCB(this, IDC_BEHAVIOR);
    m_pList = new COccurrenceList(this);
    // This order is the index into m_pButtons: 0 shortcuts, 1 help, 2 save, 3 cancel.
    // TranslateTexts repeats it and the layout relies on it, so a change must be made in all three
    // places.
    const int ids[4] = {IDC_SHORTCUTS, kHelpButton, IDOK, IDCANCEL};
    for (int i = 0; i < 4; ++i)
        m_pButtons[i] = new wxButton(this, ids[i], "");
    m_pButtons[0]->Bind(wxEVT_BUTTON,
                        [](wxCommandEvent&)
                        {
                            platform::Ui().MessageBox(LangString(IDS_BEHAVIOR_SHORTCUTS),
                                                      LangString(IDS_BEHAVIOR_SHORTCUTS_TITLE),
                                                      MB_OK | MB_ICONINFORMATION);
                        });
    m_pButtons[1]->Bind(wxEVT_BUTTON,
                        [this](wxCommandEvent&)
                        {
                            if (m_hooks.m_help)
                                m_hooks.m_help(kHelpTopic);
                        });
    m_pButtons[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveScoring(); });
    // Cancel does not discard by itself: it asks when something changed, and the answer can be
    // remembered.
    m_pButtons[3]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveIfModified(true); });
    m_pCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SelectBehavior(-1); });
    const auto menu = [this](wxContextMenuEvent& event)
    {
        // An empty combo means the protocol offers no behaviour, so there is nothing to delete or
        // export.
        if (m_pCombo->GetCount() == 0)
            return;
        m_pList->GetBody()->SetFocus();
        // BuildContextMenu hands over ownership, and the pointer keeps the menu alive until
        // PopupMenu has returned.
        std::unique_ptr<wxMenu> popup(BuildContextMenu());
        popup->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenu(platform::FromMenuId(e.GetId())); });
        wxPoint point = event.GetPosition();
        // The default position means the menu was opened from the keyboard; it then appears at the
        // page's corner. A mouse position is in screen coordinates and is converted for this
        // panel, which is the window that opens the popup.
        point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
        PopupMenu(popup.get(), point);
    };
    m_pList->Bind(wxEVT_CONTEXT_MENU, menu);
    m_pList->GetBody()->Bind(wxEVT_CONTEXT_MENU, menu);
    // Bound after all the controls exist, because the layout it runs touches every one of them.
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             BuildSummaryHtml();
         });
    TranslateTexts();
}

void CViewTestBehavior::TranslateTexts()
{
    CLangDatabase& db = AppCore().m_LangDb;
    wxString text;
    const int ids[4] = {IDC_SHORTCUTS, kHelpButton, IDOK, IDCANCEL};
    for (int i = 0; i < 4; ++i)
        m_pButtons[i]->SetLabel(GetLangDialogString(db, text, IDD, ids[i]));
    m_pList->SetColumnTitle(1, LangString(IDS_PERIOD_START));
    m_pList->SetColumnTitle(2, LangString(IDS_PERIOD_END));
    m_pList->SetColumnTitle(3, LangString(IDS_MEASURE_DURATION));
    // New labels change the buttons' best sizes, so the layout has to follow the texts.
    BuildSummaryHtml();
}

// The combo's client data carries the behaviour's id itself, cast to pointer size, not an address.
// Nothing is allocated for it and nothing has to be freed; -1 means no selection.
int CViewTestBehavior::SelectedId() const
{
    const int selection = m_pCombo->GetSelection();
    if (selection == wxNOT_FOUND)
        return -1;
    return static_cast<int>(reinterpret_cast<std::intptr_t>(m_pCombo->GetClientData(selection)));
}

// Starts a scoring session. The snapshot is taken first, since SaveIfModified judges changes
// against it; with no current test it stays empty.
void CViewTestBehavior::EnterScoring()
{
    ClearRecBehaviors(m_Saved);
    if (m_pExperiment && m_pExperiment->m_CurrentTest.m_Id >= 0)
        CopyRecBehaviors(m_Saved, m_pExperiment->m_CurrentTest.m_RecBehaviors);
    BuildSummaryHtml();
    // Read before Clear, which drops the selection. The same behaviour is chosen again if the
    // protocol still has it, otherwise the first one.
    const int remembered = SelectedId();
    m_pCombo->Clear();
    if (const CProtocol* protocol = TestProtocol(m_pExperiment))
        for (const auto& behavior : protocol->m_Behaviors.m_Items)
            if (behavior)
            {
                const int item = m_pCombo->Append(
                    behavior->m_Name, reinterpret_cast<void*>(static_cast<std::intptr_t>(behavior->m_Id)));
                if (behavior->m_Id == remembered)
                    m_pCombo->SetSelection(item);
            }
    if (m_pCombo->GetSelection() == wxNOT_FOUND && m_pCombo->GetCount() > 0)
        m_pCombo->SetSelection(0);
    SelectBehavior(-1);
}

// Sets the summary text and places everything else from its measured height, so it must run after
// a change of text, language or size.
void CViewTestBehavior::BuildSummaryHtml()
{
    const CTestRecord* test =
        m_pExperiment && m_pExperiment->m_CurrentTest.m_Id >= 0 ? &m_pExperiment->m_CurrentTest : nullptr;
    // The global function of nearly the same name makes the text; a null test is passed when none
    // is current.
    const wxString html = m_pExperiment ? ::BuildBehaviorSummaryHtml(*m_pExperiment, test) : wxString();
    const wxSize client = GetClientSize();
    const int width = std::max(10, client.x - 2 * kMargin);
    const int height = m_pSummary->MeasureText(html, width).y + 10;
    m_pSummary->SetSize(kMargin, kMargin, width, height);
    m_pSummary->SetLabel(html);
    // The buttons on the bottom right, then the combo and the list under the summary. A narrow
    // pane puts the shortcuts and the help on a row of their own above Save and Cancel.
    int needed = kMargin;
    for (wxButton* button : m_pButtons)
        needed += button->GetBestSize().x + kMargin;
    // With four buttons 80 wide, needed is 8 + 4 * 88 = 360, so a pane 350 wide takes two rows.
    const bool twoRows = needed > client.x;
    const int rowHeight = m_pButtons[0]->GetBestSize().y;
    int y = client.y - kMargin - rowHeight;
    int x = client.x - kMargin;
    // Runs from right to left, Cancel first, so x is the right edge still free. In the 350 wide
    // pane Cancel lands at 262 and Save at 174; at index 1 the row moves up and Help starts again
    // at 262. Afterwards y is the top of the upper row, which bounds the list below.
    for (int i = 3; i >= 0; --i)
    {
        if (twoRows && i == 1)
        {
            x = client.x - kMargin;
            y -= rowHeight + kMargin;
        }
        const wxSize size = m_pButtons[i]->GetBestSize();
        x -= size.x;
        m_pButtons[i]->SetSize(x, y, size.x, size.y);
        x -= kMargin;
    }
    const int comboTop = height + 2 * kMargin;
    m_pCombo->SetSize(kMargin, comboTop, std::min(width, FromDIP(240)), -1);
    const int listTop = comboTop + m_pCombo->GetSize().y + kMargin;
    // The list takes what is left between the combo and the buttons, but keeps 20 pixels in a very
    // low pane.
    m_pList->SetSize(kMargin, listTop, width, std::max(20, y - kMargin - listTop));
    Refresh();
}

// Looks the occurrences up anew, because edits can change the records behind the old pointer. With
// the id of another behaviour the pointer is still renewed, while the row count and the drawing
// are left alone; -1 refreshes without condition.
void CViewTestBehavior::SelectBehavior(int id)
{
    m_pList->m_pList = nullptr;
    const int selected = SelectedId();
    if (selected >= 0 && m_pExperiment && m_pExperiment->m_CurrentTest.m_Id >= 0)
        m_pList->m_pList = FindRecBehavior(m_pExperiment->m_CurrentTest.m_RecBehaviors, selected);
    if (id >= 0 && id != selected)
        return;
    m_pList->SetItemCount(m_pList->m_pList ? m_pList->m_pList->GetOccurrenceCount() : 0);
    // A behaviour without occurrences is treated like none, so DeleteAll and DeleteSelected find a
    // null list and do not ask.
    if (m_pList->GetItemCount() == 0)
        m_pList->m_pList = nullptr;
    m_pList->Refresh();
}

// Stores the edits and leaves the mode. An unchanged test skips the database; a read-only
// experiment or a failed write returns before m_leave, so the page stays in scoring with the edits
// in memory.
void CViewTestBehavior::SaveScoring()
{
    if (m_pExperiment && m_pExperiment->m_CurrentTest.m_Id >= 0)
    {
        CTestRecord& test = m_pExperiment->m_CurrentTest;
        std::uint32_t ms = 0;
        // Behaviours still held are ended at the time of the frame shown. This comes before the
        // comparison, so the closed occurrences count as changes and are written.
        if (HasHeldBehaviors(test.m_RecBehaviors) && m_hooks.m_currentMs && m_hooks.m_currentMs(ms))
        {
            CloseHeldBehaviors(test.m_RecBehaviors, ms);
            if (m_hooks.m_repaint)
                m_hooks.m_repaint();
        }
        if (!EqualRecBehaviors(test.m_RecBehaviors, m_Saved))
        {
            // A read-only experiment keeps the edits in memory, where the user may still save as.
            if (m_pExperiment->IsReadOnly(true))
                return;
            SQLite::Database db;
            if (!OpenExperimentDb(db, nullptr, false, false, false) ||
                !SaveTestBehaviors(db, *m_pExperiment, test))
                return;
        }
    }
    if (m_hooks.m_leave)
        m_hooks.m_leave();
}

// Returns true when the caller may go on. With no current test or nothing changed it leaves at
// once without a question.
bool CViewTestBehavior::SaveIfModified(bool remember)
{
    if (!m_pExperiment || m_pExperiment->m_CurrentTest.m_Id < 0)
    {
        if (m_hooks.m_leave)
            m_hooks.m_leave();
        return true;
    }
    CTestRecord& test = m_pExperiment->m_CurrentTest;
    // A held behaviour counts as a change even if the records otherwise match the snapshot.
    if (!HasHeldBehaviors(test.m_RecBehaviors) && EqualRecBehaviors(test.m_RecBehaviors, m_Saved))
    {
        if (m_hooks.m_leave)
            m_hooks.m_leave();
        return true;
    }
    const wxString text = LangString(IDS_MSG_SAVE_SCORING);
    const unsigned style = MB_YESNOCANCEL | MB_ICONQUESTION;
    // The test answer comes first, then the box whose answer can be remembered, then the plain
    // one.
    const int answer = m_Ask      ? m_Ask(text)
                       : remember ? ShowMsgBox(wxGetTopLevelParent(this), kMsgIdSaveScoring, 2, text,
                                               LangString(IDS_CONFIRMATION), style)
                                  : platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), style);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
    {
        SaveScoring();
        return true;
    }
    // Any answer but Yes or Cancel discards: the snapshot goes back into the test, and the picture
    // is repainted before the mode is left.
    ClearRecBehaviors(test.m_RecBehaviors);
    CopyRecBehaviors(test.m_RecBehaviors, m_Saved);
    if (m_hooks.m_repaint)
        m_hooks.m_repaint();
    if (m_hooks.m_leave)
        m_hooks.m_leave();
    return true;
}

// The caller owns the returned menu. The entries follow the list's state at this moment, so it is
// built afresh for each opening.
wxMenu* CViewTestBehavior::BuildContextMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(platform::ToMenuId(ID_MENU_DELETE), "Delete");
    menu->Append(platform::ToMenuId(ID_MENU_DELETE_ALL), "Delete all");
    menu->AppendSeparator();
    menu->Append(platform::ToMenuId(ID_MENU_EXPORT), "Export");
    // With a single behaviour this would export the same as the entry above.
    if (m_pCombo->GetCount() >= 2)
        menu->Append(platform::ToMenuId(ID_MENU_EXPORT_ALL), "Export every behaviour");
    TranslateMenu(AppCore().m_LangDb, menu, IDR_MENU);
    menu->Enable(platform::ToMenuId(ID_MENU_DELETE), !m_pList->GetSelectedItems().empty());
    menu->Enable(platform::ToMenuId(ID_MENU_DELETE_ALL), m_pList->GetItemCount() > 0);
    return menu;
}

void CViewTestBehavior::OnMenu(int id)
{
    switch (id)
    {
    case ID_MENU_DELETE:
        DeleteSelected();
        break;
    case ID_MENU_DELETE_ALL:
        DeleteAll();
        break;
    case ID_MENU_EXPORT:
        Export(false);
        break;
    case ID_MENU_EXPORT_ALL:
        Export(true);
        break;
    default:
        break;
    }
}

void CViewTestBehavior::DeleteSelected()
{
    const std::vector<long> selected = m_pList->GetSelectedItems();
    // The list holds a const pointer because it merely displays; the object is the current test's
    // own record, so deleting here edits the experiment in memory.
    CListRecBehavior* list = const_cast<CListRecBehavior*>(m_pList->m_pList);
    if (selected.empty() || !list)
        return;
    const wxString text = LangString(IDS_DELETE_ALL_SELECTED_ITEMS);
    const int answer =
        m_Ask ? m_Ask(text)
              : platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDNO)
        return;
    DeleteOccurrences(*list, std::vector<int>(selected.begin(), selected.end()));
    // The selection is kept by row number. After deletion those numbers would mark other
    // occurrences, so it is cleared before the rows are counted again.
    for (long item : selected)
        m_pList->SetItemState(item, 0, COccurrenceList::STATE_SELECTED | COccurrenceList::STATE_FOCUSED);
    SelectBehavior(-1);
    BuildSummaryHtml();
    if (m_hooks.m_repaint)
        m_hooks.m_repaint();
}

void CViewTestBehavior::DeleteAll()
{
    CListRecBehavior* list = const_cast<CListRecBehavior*>(m_pList->m_pList);
    if (!list)
        return;
    const wxString text = LangString(IDS_MSG_DELETE_ALL_OCCURRENCES);
    const int answer =
        m_Ask ? m_Ask(text)
              : platform::Ui().MessageBox(text, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDNO)
        return;
    list->ClearOccurrences();
    // The count is now 0, so this also sets the list's pointer to null.
    SelectBehavior(-1);
    BuildSummaryHtml();
    if (m_hooks.m_repaint)
        m_hooks.m_repaint();
}

// Collects ids in the combo's order, or just the selected one, and starts no export when there are
// none.
void CViewTestBehavior::Export(bool all)
{
    if (!m_pExperiment)
        return;
    std::vector<int> ids;
    if (all)
        for (unsigned i = 0; i < m_pCombo->GetCount(); ++i)
            ids.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(m_pCombo->GetClientData(i))));
    else if (SelectedId() >= 0)
        ids.push_back(SelectedId());
    if (!ids.empty())
        RunBehaviorExport(wxGetTopLevelParent(this), *m_pExperiment, &m_pExperiment->m_CurrentTest, ids);
}
