/*
 * Shows the tests of an experiment in a grouped grid and runs the commands that act on them: add,
 * edit, delete, schedule, exclude, export, and the choice of groups, columns and statuses. Ribbon,
 * list menu and header menu all end in RunCommand, where a column position becomes a column id.
 * The grid's model holds the status flags, the sort and the memo of selection and collapsed
 * groups, while the page keeps its own copy of the grouping. LoadListState only prepares that
 * state; rows appear with the next RefreshList, which stores the selection, rebuilds the tree and
 * selects again. Changes to tests go to the database first and to the experiment in memory after
 * the commit.
 */
#include "experiment/ui/ViewLstTests.h"

#include "controls/BigHeaderCtrl.h"
#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "core/ShownNumbers.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/SettingsRows.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "platform/AppMessage.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"
#include "platform/ui/MenuIds.h"
#include "reports/ExportFile.h"
#include "reports/GridExport.h"
#include "reports/ui/DlgColumns.h"
#include "reports/ui/DlgGroupBy.h"
#include "reports/ui/ExportCommands.h"
#include "reports/ui/ReportGridCtrl.h"

#include "LangIds.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <optional>

namespace
{

// The page's posted status toggle: the refresh runs once the command has returned.
constexpr int kMsgStatusChanged = WM_APP + 14;
// A header menu command posted back with its column.
constexpr int kMsgHeaderCommand = WM_APP + 212;
// Panes refreshed after a change of tests and of user fields.
constexpr int kRefreshTests = 4;
constexpr int kRefreshFields = 32;

// A text the language database lacks becomes one space, since wxWidgets does not accept an empty
// label on an item without a stock id.
wxString MenuText(int menu, int item)
{
    wxString text;
    GetLangMenuString(AppCore().m_LangDb, text, menu, item);
    return text.empty() ? wxString(" ") : text;
}

wxString ListText(const std::vector<int>& ids)
{
    return SQLite::IdList(ids);
}

// Turns the stored order into -2, -1 or the id of an existing field. "12" gives 12 while field 12
// exists and -1 once it is gone; "-2" stays -2; "-5", "abc" and an empty text give -1.
int ParseOrder(const wxString& text, const CExperiment& experiment)
{
    long value = 0;
    if (text.empty() || !text.ToLong(&value))
        return -1;
    if (value == -2)
        return -2;
    if (value < 0)
        return -1;
    return experiment.FindField(int(value)) ? int(value) : -1;
}

} // namespace

// LoadListState and SaveListState address these names by position: 0 grouping, 1 order, 2 status
// flags, 3 collapsed groups, 4 positions, 5 columns, 6 sort state. A new name belongs at the end,
// or those indexes must change with it.
const std::array<const char*, 7> CViewLstTests::kStateNames = {
    "GroupByListeTests",  "OrderListeTests",   "ViewListeTests",         "MemoStructListeTests",
    "MemoFirstListTests", "ColumnsListeTests", "ColumnOrderingListTests"};

// Creates the children first, as the bindings below reach into the grid's body and header. The
// wxWidgets parent owns both children, so the page keeps plain pointers to them.
CViewLstTests::CViewLstTests(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_Experiment(experiment)
{
    SetBackgroundColour(*wxWHITE);
    m_pGrid = new CReportGridCtrl(this, IDC_GRID, experiment);
    m_pGrid->m_bGridLines = true;
    m_pGrid->LoadColumnLayout(wxString());
    m_pLegend = new CPPHtmlStatic(this, IDC_LEGEND);
    m_pLegend->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pLegend->SetMargins(10, 4);
    m_pLegend->Hide();

    m_pGrid->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { CountSelectedTests(); });
    m_pGrid->GetBody()->Bind(wxEVT_LEFT_DCLICK,
                             [this](wxMouseEvent& event)
                             {
                                 // The hit test only tells whether a row was clicked, so a double
                                 // click below the last row does nothing. The test shown is then
                                 // taken from the selection.
                                 const long item = m_pGrid->HitTest(event.GetPosition());
                                 if (item >= 0)
                                     ShowSelectedTest();
                             });
    m_pGrid->GetHeader()->Bind(wxEVT_HEADER_DCLICK,
                               [this](wxHeaderCtrlEvent& event)
                               {
                                   // Displayed column ids from 100 to 299 stand for user fields,
                                   // each being the field's id plus 100: column id 112 is field
                                   // 12. Double clicks on other columns are ignored.
                                   const auto& ids = m_pGrid->GetModel().m_DisplayedColumns;
                                   const int index = event.GetColumn();
                                   if (index >= 0 && index < int(ids.size()) &&
                                       ids[std::size_t(index)] >= 100 && ids[std::size_t(index)] < 300)
                                       EditField(ids[std::size_t(index)] - 100);
                               });
    m_pGrid->GetBody()->Bind(wxEVT_CONTEXT_MENU, &CViewLstTests::OnContextMenu, this);
    m_pGrid->GetHeader()->Bind(wxEVT_HEADER_RIGHT_CLICK,
                               [this](wxHeaderCtrlEvent& event)
                               {
                                   const int column = event.GetColumn();
                                   std::unique_ptr<wxMenu> menu = BuildHeaderMenu(column);
                                   // The choice is posted instead of run here, because editing or
                                   // deleting a field rebuilds the very header whose event is
                                   // still being handled. The column is captured by value, as this
                                   // handler's locals are gone by the time the command runs.
                                   menu->Bind(wxEVT_MENU,
                                              [this, column](wxCommandEvent& chosen) {
                                                  platform::PostAppMessage(
                                                      this, kMsgHeaderCommand,
                                                      platform::FromMenuId(chosen.GetId()), column);
                                              });
                                   PopupMenu(menu.get());
                               });
    Bind(platform::EVT_APP_MESSAGE, &CViewLstTests::OnAppMessage, this);
    // The page has no sizer, so LayoutPage places the grid and the legend by hand on each size
    // change.
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutPage(); });

    // The ribbon's commands reach the page through the main frame while it shows.
    const std::pair<int, int> commands[] = {
        {ID_BT_RIBB_TESTS_ADD_TEST, ID_BT_RIBB_TESTS_ADD_TEST},
        {ID_BT_RIBB_TESTS_EDIT_TEST, ID_MENU_EDIT_TEST},
        {ID_BT_RIBB_TESTS_DELETE_TEST, ID_MENU_DELETE},
        {ID_BT_RIBB_TESTS_ADD_USERFIELD, ID_MENU_ADD_FIELD},
        {ID_BT_RIBB_TESTS_SHOW_TEST, ID_BT_RIBB_TESTS_SHOW_TEST},
        {ID_BT_RIBB_TESTS_EXPAND, ID_MENU_EXPAND_ALL},
        {ID_BT_RIBB_TESTS_COLLAPSE_ALL, ID_MENU_COLLAPSE_ALL},
        {ID_BT_RIBB_TESTS_COLLAPSE_TESTS, ID_MENU_COLLAPSE_TESTS},
        {ID_BT_RIBB_TESTS_GROUP_BY, ID_MENU_GROUP_BY},
        {ID_BT_RIBB_TESTS_COLUMNS, ID_MENU_COLUMNS},
        {ID_BT_RIBB_TESTS_EXPORT, ID_MENU_EXPORT},
        {ID_BT_RIBB_TESTS_PLANIF, ID_MENU_SCHEDULE},
        {ID_BT_RIBB_TESTS_EXCLUDE, ID_MENU_EXCLUDE},
        {ID_CHK_RIBB_TESTS_ALL, ID_MENU_ALL_TESTS},
        {ID_CHK_RIBB_TESTS_PENDING, ID_MENU_PENDING},
        {ID_CHK_RIBB_TESTS_ACQUIRED, ID_MENU_ACQUIRED},
        {ID_CHK_RIBB_TESTS_ANALYSED, ID_MENU_COMPLETED},
        {ID_CHK_RIBB_TESTS_EXCLUDED, ID_MENU_EXCLUDED},
    };
    for (const auto& [ribbon, item] : commands)
    {
        // A plain copy, because C++17 does not let a lambda capture a structured binding.
        const int command = item;
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { RunCommand(command); }, ribbon);
    }
    // Comes last, since it uses both the grid and the legend.
    TranslateTexts();
}

CViewLstTests::~CViewLstTests() = default;

// Layout and texts

void CViewLstTests::TranslateTexts()
{
    m_pGrid->InsertHeaderColumns();
    // The new text can change the height the legend needs, hence the layout that follows.
    m_pLegend->SetLabel(FormatLang(1104, 574));
    LayoutPage();
}

void CViewLstTests::LayoutPage()
{
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // The legend shows only when column 35 or 36 is displayed and at least one zone of one
    // protocol is hidden. Changes of columns must therefore be followed by a layout.
    bool legend = false;
    if (m_pGrid->FindColumnById(35) >= 0 || m_pGrid->FindColumnById(36) >= 0)
        for (const auto& protocol : m_Experiment.Protocols())
            for (const auto& zone : protocol->m_Zones.GetZones())
                legend = legend || zone->m_bHidden;
    if (legend)
    {
        // The legend takes its best height but at least 22 DIPs. In a client area 600 pixels high
        // at normal scaling, a best height of 18 gives 22: the legend starts at 578 and the grid
        // fills the 578 pixels above.
        const int height = std::max(m_pLegend->GetBestSize().y, FromDIP(22));
        m_pLegend->SetSize(0, client.y - height, client.x, height);
        m_pLegend->Show();
        // On a page lower than the legend the difference is negative, so the grid's height stops
        // at 0.
        m_pGrid->SetSize(0, 0, client.x, std::max(0, client.y - height));
    }
    else
    {
        m_pLegend->Hide();
        m_pGrid->SetSize(0, 0, client.x, client.y);
    }
}

// Refresh and state

void CViewLstTests::StoreSelection()
{
    m_pGrid->StoreSelection();
}

void CViewLstTests::RestoreSelection()
{
    m_pGrid->RestoreSelection();
}

// Both branches build the same tree; the cursor object has to live in a block of its own, as it
// restores the normal cursor when it goes out of scope.
void CViewLstTests::RebuildTree(bool waitCursor)
{
    m_pGrid->DeleteAllRows();
    if (waitCursor)
    {
        wxBusyCursor wait;
        m_pGrid->BuildGroupTree(kAllProtocols, wxString(), wxString());
    }
    else
    {
        m_pGrid->BuildGroupTree(kAllProtocols, wxString(), wxString());
    }
}

// Rebuilds the rows from the experiment. With fresh set, selection and collapsed groups are
// neither stored nor restored, which suits a new grouping. The order matters: store while the old
// rows exist, set columns and grouping before the tree is built, then restore on the new rows.
void CViewLstTests::RefreshList(bool fresh, bool rebuildColumns)
{
    // After LoadListState the memo already holds what was read, while the grid is empty. Storing
    // now would replace that memo with the state of the empty grid, so the first refresh only
    // restores.
    if (!fresh && !m_bLoading)
        StoreSelection();
    m_pGrid->Freeze();
    if (rebuildColumns)
        m_pGrid->RebuildColumns();
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nOrder);
    RebuildTree(true);
    if (!fresh)
        RestoreSelection();
    // The loaded memo is used for one refresh; from here on the rows on screen are the source
    // again.
    m_bLoading = false;
    m_pGrid->Thaw();
    m_pGrid->Refresh();
    LayoutPage();
    CountSelectedTests();
}

// Reads the stored state and hands it to the grid without building rows, so a RefreshList has to
// follow. If the database does not open, the values stay empty and the defaults apply: grouping
// "Wks", order -1 and all four statuses shown. Does nothing while the experiment is closed or
// loading.
void CViewLstTests::LoadListState()
{
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    m_pGrid->DeleteAllRows();
    std::vector<wxString> names(kStateNames.begin(), kStateNames.end());
    std::vector<wxString> values(names.size());
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            GetInfoValues(db, names, values);
    }
    // The default goes in before the history is asked, so a history value still takes precedence
    // over it.
    if (values[0].empty())
        values[0] = "Wks";
    if (!m_Experiment.IsNew() && m_Experiment.m_Shell.m_ReadHistoryString)
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            // Values from the history win over those from the database. Only "_" counts as no
            // entry; an empty text is a value and replaces what was read.
            const wxString history = m_Experiment.m_Shell.m_ReadHistoryString(names[i]);
            if (history != "_")
                values[i] = history;
        }

    m_strGroupBy = values[0];
    m_nOrder = ParseOrder(values[1], m_Experiment);
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nOrder);

    // Starts from the current flags, so that a text with only three entries leaves the fourth one
    // as it is.
    std::array<bool, 4> flags = GetStatusFlags();
    wxArrayString tokens = wxSplit(values[2], ';', '\0');
    // A closing separator yields an empty last token, which would otherwise pass for a shown
    // status, being different from "0". "1;0;1;" thus counts as three entries: first and third
    // shown, second hidden, fourth unchanged. "1;0" has fewer than three, so everything is shown.
    if (!tokens.empty() && tokens.back().empty())
        tokens.pop_back();
    if (tokens.size() < 3)
        flags = {true, true, true, true};
    else
        for (std::size_t i = 0; i < 4 && i < tokens.size(); ++i)
            flags[i] = tokens[i] != "0";
    m_pGrid->GetModel().m_ShowStatus = flags;

    m_pGrid->LoadColumnLayout(values[5]);
    m_pGrid->GetModel().LoadSortState(values[6]);
    // Tells the next RefreshList to keep the memo loaded on the following line.
    m_bLoading = true;
    m_pGrid->GetModel().LoadSelectionMemo(values[3], values[4]);
}

// Writes the view state to the database and to the history. Grouping and order are missing here
// because ChooseGroupBy stores them as soon as they change.
void CViewLstTests::SaveListState()
{
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    // Brings the memo up to date with the rows before its texts are read below.
    StoreSelection();
    const CReportGridModel& model = m_pGrid->GetModel();
    const std::array<bool, 4>& flags = model.m_ShowStatus;
    // Names and values are paired by position, so both lists must keep the same order.
    const std::vector<wxString> names = {kStateNames[3], kStateNames[4], kStateNames[5], kStateNames[2],
                                         kStateNames[6]};
    const std::vector<wxString> values = {
        model.m_Memo.m_strCollapsed, model.m_Memo.FormatPositions(), ColumnArrayToText(m_pGrid->GetColumns()),
        wxString::Format("%d;%d;%d;%d", flags[0], flags[1], flags[2], flags[3]), model.FormatSortState()};
    // With UseTempFile on, the database is written only if the experiment is writable and already
    // modified, so just looking at the list writes nothing there. With the setting off the write
    // is tried at each save. The history gets the values in both cases.
    if (!(AppCore().m_Settings.UseTempFile && (m_Experiment.IsReadOnly() || !m_Experiment.IsModified())))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SetInfoValues(db, names, values);
    }
    if (m_Experiment.m_Shell.m_WriteHistoryString)
        for (std::size_t i = 0; i < names.size(); ++i)
            m_Experiment.m_Shell.m_WriteHistoryString(names[i], values[i]);
}

// Matches the grid's columns to the experiment's user fields in both directions: a field without a
// column gets one, and a column whose field is gone is removed. Then the rows are rebuilt with the
// selection kept.
void CViewLstTests::UpdateFieldColumns()
{
    bool existing = false;
    for (const auto& field : m_Experiment.Fields())
    {
        if (m_pGrid->HasColumnId(field->m_Id + 100))
            existing = true;
        else
            m_pGrid->AddFieldColumn(field->m_Id);
    }
    const CColumnArray& columns = m_pGrid->GetColumns();
    // Runs from the end, because the reference follows the live array and a removal shifts only
    // the positions already visited. The id is copied before the column it comes from is removed.
    for (std::size_t i = columns.size(); i-- > 0;)
    {
        const int id = columns[i]->m_nId;
        if (id >= 100 && id < 300 && !m_Experiment.FindField(id - 100))
            m_pGrid->RemoveFieldColumn(id - 100);
    }
    // Fields that already had a column may have been renamed, so the header is filled again.
    if (existing)
        m_pGrid->InsertHeaderColumns();
    RefreshList(false, false);
}

// Selection

std::vector<int> CViewLstTests::SelectedTestIdsWhere(const std::function<bool(TestStatus status)>& keep) const
{
    std::vector<int> ids;
    const CReportGridModel& model = m_pGrid->GetModel();
    for (const long item : m_pGrid->GetSelectedItems())
    {
        // Rows without a test are left out, and so are rows whose test the experiment no longer
        // holds: the id is looked up again instead of relying on the row's pointer.
        const CInfosTest* row = model.GetRowTest(model.GetRowItem(int(item)));
        const CInfosTest* test = row ? m_Experiment.FindTest(row->m_Id) : nullptr;
        // An empty filter accepts each test; GetSelectedTestIds relies on this.
        if (test && (!keep || keep(test->GetStatus(m_Experiment, true))))
            ids.push_back(test->m_Id);
    }
    return ids;
}

std::vector<int> CViewLstTests::GetSelectedTestIds() const
{
    return SelectedTestIdsWhere({});
}

void CViewLstTests::CountSelectedTests()
{
    m_nSelectedTests = int(GetSelectedTestIds().size());
}

// Keep this filter the same as in ScheduleSelectedTests: BuildListMenu offers the command by this
// answer, and a difference would offer it only to end in the warning.
bool CViewLstTests::HasSchedulableSelection() const
{
    return !SelectedTestIdsWhere([](TestStatus status) { return status == TestStatus::Pending; }).empty();
}

// The same tie holds here with the filter in ExcludeSelectedTests.
bool CViewLstTests::HasExcludableSelection() const
{
    return !SelectedTestIdsWhere([](TestStatus status) { return status != TestStatus::Excluded; }).empty();
}

bool CViewLstTests::HasGroupBy() const
{
    return m_pGrid->GetModel().HasGroupBy();
}

// Status flags

const std::array<bool, 4>& CViewLstTests::GetStatusFlags() const
{
    return m_pGrid->GetModel().m_ShowStatus;
}

// The model takes the flags at once and only the refresh waits, so a second toggle made before the
// refresh builds on the first one.
void CViewLstTests::SetStatusFlags(const std::array<bool, 4>& flags)
{
    m_pGrid->GetModel().m_ShowStatus = flags;
    platform::PostAppMessage(this, kMsgStatusChanged);
}

void CViewLstTests::ShowAllStatuses()
{
    SetStatusFlags({true, true, true, true});
}

// The index follows the order of the flags: 0 pending, 1 acquired, 2 completed, 3 excluded.
void CViewLstTests::ToggleStatus(int index)
{
    if (index < 0 || index > 3)
        return;
    std::array<bool, 4> flags = GetStatusFlags();
    flags[std::size_t(index)] = !flags[std::size_t(index)];
    SetStatusFlags(flags);
}

// Commands

void CViewLstTests::RunCommand(int id, int columnIndex)
{
    const auto& ids = m_pGrid->GetModel().m_DisplayedColumns;
    // Turns the displayed position into a column id. If position 4 shows column id 107, the field
    // commands below act on field 7. Commands without a column, or with one that has since
    // disappeared, get -1, which makes the field commands do nothing.
    const int columnId =
        columnIndex >= 0 && columnIndex < int(ids.size()) ? ids[std::size_t(columnIndex)] : -1;
    switch (id)
    {
    case ID_BT_RIBB_TESTS_ADD_TEST:
        AddTest();
        break;
    case ID_MENU_EDIT_TEST:
        EditSelectedTest();
        break;
    case ID_MENU_DELETE:
        DeleteSelectedTests();
        break;
    case ID_BT_RIBB_TESTS_SHOW_TEST:
        ShowSelectedTest();
        break;
    case ID_MENU_ADD_FIELD:
        AddUserField();
        break;
    case ID_MENU_EDIT_FIELD:
        if (columnId >= 100 && columnId < 300)
            EditField(columnId - 100);
        break;
    case ID_MENU_DELETE_FIELD:
        if (columnId >= 100 && columnId < 300)
            DeleteField(columnId - 100);
        break;
    case ID_MENU_EXPAND_ALL:
        ExpandAll();
        break;
    case ID_MENU_COLLAPSE_ALL:
        CollapseAll();
        break;
    case ID_MENU_COLLAPSE_TESTS:
        CollapseTests();
        break;
    case ID_MENU_GROUP_BY:
        ChooseGroupBy();
        break;
    case ID_MENU_COLUMNS:
        ChooseColumns();
        break;
    case ID_MENU_EXPORT:
        ExportTests();
        break;
    case ID_MENU_SCHEDULE:
        ScheduleSelectedTests();
        break;
    case ID_MENU_EXCLUDE:
        ExcludeSelectedTests();
        break;
    case ID_MENU_ALL_TESTS:
        ShowAllStatuses();
        break;
    case ID_MENU_PENDING:
        ToggleStatus(0);
        break;
    case ID_MENU_ACQUIRED:
        ToggleStatus(1);
        break;
    case ID_MENU_COMPLETED:
        ToggleStatus(2);
        break;
    case ID_MENU_EXCLUDED:
        ToggleStatus(3);
        break;
    default:
        break;
    }
}

// Prepares a record as a proposal and passes it to the test dialog; nothing is stored here.
void CViewLstTests::AddTest()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    CTestRecord test;
    bool found = false;
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            found = LoadLastTest(db, m_Experiment, test);
    }
    if (found)
    {
        // The newest test lends its animal, protocol, arena, detection and field values; the rest
        // starts anew.
        CTestRecord fresh;
        fresh.Reset();
        fresh.m_IdAnimal = test.m_IdAnimal;
        // The protocol is set before the arena, so the arena of the newest test stands whatever
        // SetProtocol selects. The adjustment is updated further down, once protocol and arena are
        // both in place.
        fresh.SetProtocol(m_Experiment, test.m_IdProtocol);
        fresh.m_IdArena = test.m_IdArena;
        fresh.m_ParamsDetection = test.m_ParamsDetection;
        // Each field content is cloned, because the record being copied from is itself overwritten
        // by CopyFrom below.
        for (const auto& content : test.m_Fields)
            fresh.m_Fields.push_back(std::make_unique<tFieldContent>(*content));
        fresh.UpdateArenaAdjustment(m_Experiment);
        test.CopyFrom(fresh);
    }
    else
    {
        // Without an earlier test, the last animal and the last protocol of their lists are
        // proposed, if there are any.
        test.Reset();
        if (!m_Experiment.Animals().empty())
            test.m_IdAnimal = m_Experiment.Animals().back()->m_Id;
        if (!m_Experiment.Protocols().empty())
            test.SetProtocol(m_Experiment, m_Experiment.Protocols().back()->m_Id);
    }
    // Set after both branches, so that no id left by the copy can make the dialog take the record
    // for an existing test.
    test.m_Id = -1;
    if (m_Hooks.m_RunTestDialog)
        m_Hooks.m_RunTestDialog(test, true);
}

// Opens the first test of the selection. The record carries nothing but the id, so the hook has to
// fetch the rest.
void CViewLstTests::EditSelectedTest()
{
    const std::vector<int> ids = GetSelectedTestIds();
    if (ids.empty() || !m_Hooks.m_RunTestDialog)
        return;
    CTestRecord test;
    test.m_Id = ids.front();
    m_Hooks.m_RunTestDialog(test, false);
}

// Looks only at the first selected row. If that row has no test nothing happens, whereas
// EditSelectedTest passes over such rows to the first test.
void CViewLstTests::ShowSelectedTest()
{
    const std::vector<long> selected = m_pGrid->GetSelectedItems();
    if (selected.empty())
        return;
    const CReportGridModel& model = m_pGrid->GetModel();
    const CInfosTest* row = model.GetRowTest(model.GetRowItem(int(selected.front())));
    if (!row || !m_Experiment.FindTest(row->m_Id))
        return;
    if (m_Hooks.m_ShowTest)
        m_Hooks.m_ShowTest(row->m_Id);
}

void CViewLstTests::DeleteSelectedTests()
{
    const std::vector<int> ids = GetSelectedTestIds();
    if (ids.empty() || m_Experiment.IsReadOnly(true))
        return;
    // Only a selection of two or more tests is confirmed here.
    if (ids.size() > 1 && platform::Ui().MessageBox(FormatLang(797, int(ids.size())), LangString(124),
                                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_Experiment.DeleteTests(ids);
}

void CViewLstTests::ScheduleSelectedTests()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    // Of a mixed selection only the pending tests get the date: with five selected and two
    // pending, two are scheduled.
    const std::vector<int> ids =
        SelectedTestIdsWhere([](TestStatus status) { return status == TestStatus::Pending; });
    if (ids.empty())
    {
        platform::Ui().MessageBox(LangString(592), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    std::int64_t date = 0;
    if (!m_Hooks.m_ChooseScheduleDate || !m_Hooks.m_ChooseScheduleDate(date))
        return;
    // Opened only after the date has been chosen, so the database is not held open while the user
    // decides.
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    // If the transaction did not start, the update is skipped and CommitExperimentWrite is still
    // asked, its false ending the command.
    SQLite::Transaction write(db);
    if (write)
        ScheduleTests(db, ids, date);
    if (!CommitExperimentWrite(write))
        return;
    // The experiment in memory changes only after the commit, so a failed write leaves memory and
    // database in agreement. The panes are refreshed last and read the new dates.
    m_Experiment.SetTestsForecastDate(date, ListText(ids));
    if (m_Experiment.m_Shell.m_SendMessage)
        m_Experiment.m_Shell.m_SendMessage(kMsgRefreshPanes, kRefreshTests, -1);
}

void CViewLstTests::ExcludeSelectedTests()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    // Tests already excluded are dropped from the list; if none remain, the user is told and
    // nothing is written.
    const std::vector<int> ids =
        SelectedTestIdsWhere([](TestStatus status) { return status != TestStatus::Excluded; });
    if (ids.empty())
    {
        platform::Ui().MessageBox(LangString(608), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    SQLite::Transaction write(db);
    if (write)
        ExcludeTests(db, ids);
    if (!CommitExperimentWrite(write))
        return;
    // Results may have been calculated with the tests now excluded, so they are marked out of date
    // along with the change.
    m_Experiment.SetResultsOutOfDate();
    m_Experiment.SetTestsExcluded(ListText(ids));
    if (m_Experiment.m_Shell.m_SendMessage)
        m_Experiment.m_Shell.m_SendMessage(kMsgRefreshPanes, kRefreshTests, -1);
}

void CViewLstTests::AddUserField()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    int idField = -1;
    // A missing hook and a cancelled dialog both end here, before the grid is touched.
    if (!m_Hooks.m_NewTestField || !m_Hooks.m_NewTestField(idField))
        return;
    m_pGrid->AddFieldColumn(idField);
    if (m_Experiment.m_Shell.m_PostMessage)
        m_Experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, kRefreshFields, -1);
}

void CViewLstTests::EditField(int idField)
{
    if (!m_Experiment.FindField(idField) || !m_Hooks.m_EditField || !m_Hooks.m_EditField(idField))
        return;
    // The edit may have changed what the column shows, so this grid is rebuilt at once; the other
    // panes follow through the posted message.
    m_pGrid->RebuildColumns();
    if (m_Experiment.m_Shell.m_PostMessage)
        m_Experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, kRefreshFields, -1);
}

void CViewLstTests::DeleteField(int idField)
{
    const CField* field = m_Experiment.FindField(idField);
    if (!field)
        return;
    if (platform::Ui().MessageBox(FormatLang(202, field->m_Name), LangString(124),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The column goes before its field, so that the grid at no point holds a column whose field is
    // gone. The field pointer must not be used after DeleteField.
    m_pGrid->RemoveFieldColumn(idField);
    m_Experiment.DeleteField(idField);
    RefreshList(false, false);
}

void CViewLstTests::ChooseGroupBy()
{
    CDlgGroupBy dialog(this, m_Experiment, kGroupByTestsList, -1, m_strGroupBy, m_nOrder);
    if (dialog.ShowModal() != IDOK)
        return;
    m_strGroupBy = dialog.GetGroupBy();
    m_nOrder = dialog.GetOrder();
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nOrder);
    // A fresh refresh, since selection and collapsed groups stored for the old grouping do not fit
    // the new tree.
    RefreshList(true, false);
    SQLite::Database db;
    if (OpenExperimentDb(db, nullptr, false, false, false))
    {
        SetInfoValue(db, kStateNames[0], m_strGroupBy);
        SetInfoValue(db, kStateNames[1], wxString::Format("%d", m_nOrder));
    }
}

// Puts the page's own grouping back into the model without rebuilding the rows.
void CViewLstTests::ReapplyGrouping()
{
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nOrder);
}

void CViewLstTests::ChooseColumns()
{
    // The dialog works on the grid's own column array, so the earlier layout has to be kept as
    // text to tell afterwards whether anything changed.
    const wxString before = ColumnArrayToText(m_pGrid->GetColumns());
    const auto& displayed = m_pGrid->GetModel().m_DisplayedColumns;
    const int sortColumn = m_pGrid->GetModel().m_nSortColumn;
    const int sortBefore = m_pGrid->FindColumnById(sortColumn);
    {
        CDlgColumns dialog(this, CDlgColumns::kTestsGrid, m_pGrid->GetColumnArray(),
                           &m_Experiment.Fields().All());
        if (dialog.ShowModal() != IDOK)
            return;
    }
    // Pressing OK without a change leaves the experiment unmodified. The flag also matters to
    // SaveListState, which may skip the database for an unmodified experiment.
    if (ColumnArrayToText(m_pGrid->GetColumns()) != before && !m_Experiment.IsReadOnly())
        m_Experiment.SetModified();
    m_pGrid->RebuildColumns();
    // The sort arrow belongs to a position, not to a column id. If the sorted column stood at 3
    // and a column to its left is hidden, it moves to 2 and the arrow is drawn again there. Sort
    // columns outside these ids get no arrow.
    const bool markable = sortColumn == 0 || (sortColumn >= 2 && sortColumn <= 38) || sortColumn >= 100;
    const int sortAfter = m_pGrid->FindColumnById(sortColumn);
    if (markable && sortAfter != sortBefore)
        m_pGrid->GetHeader()->ShowSortIndicator(sortAfter, m_pGrid->GetModel().m_bAscending);
    wxUnusedVar(displayed);
    m_pGrid->Refresh();
    m_pGrid->GetBody()->SetFocus();
    // Showing or hiding column 35 or 36 can bring or remove the legend.
    LayoutPage();
}

// Replaces the collapsed state but keeps the selection. StoreSelection must come first, as it
// fills the same memo and would overwrite the new text if called later.
void CViewLstTests::ResetCollapsed(const wxString& collapsed)
{
    StoreSelection();
    m_pGrid->GetModel().m_Memo.m_strCollapsed = collapsed;
    m_pGrid->Freeze();
    RebuildTree(false);
    RestoreSelection();
    m_pGrid->Thaw();
    m_pGrid->Refresh();
}

void CViewLstTests::ExpandAll()
{
    ResetCollapsed(wxString());
}

void CViewLstTests::CollapseAll()
{
    ResetCollapsed("*");
}

void CViewLstTests::CollapseTests()
{
    ResetCollapsed("t");
}

void CViewLstTests::ExportTests()
{
    platform::FileDialogRequest request;
    PrepareSaveDialog(request, IDS_FILTER_EXPORT_FILES, wxString(), m_Experiment.GetFolder());
    request.filterIndex = kExportFilterWorkbook;
    request.overwritePrompt = true;
    wxString path;
    int filter = kExportFilterWorkbook;
    if (!platform::Ui().FileSaveWithFilter(request, path, filter) || path.empty())
        return;
    // Either the chosen filter or the name decides: a name with the old workbook extension gives a
    // workbook even under a text filter.
    const bool workbook = IsWorkbookFilter(filter) || ExportFilterOfPath(path) == kExportFilterOldWorkbook;
    // No older workbook is written: its name becomes ".xlsx", as the filter says.
    if (workbook)
        path = platform::WorkbookPathForWriting(path);
    // Checked after the name has been adjusted, so that the test applies to the file really
    // written.
    if (!WaitUntilReplaceable(path))
        return;
    if (workbook)
        ExportToWorkbook(path);
    else
        ExportToText(path, SeparatorOfFilter(filter));
}

tGridExport CViewLstTests::GetExportState() const
{
    tGridExport state;
    for (int column = 0; column < m_pGrid->GetColumnCount(); ++column)
        state.m_Titles.push_back(m_pGrid->GetColumnTitle(column));
    return state;
}

bool CViewLstTests::ExportToWorkbook(const wxString& path)
{
    const CExportNumbers numbers;
    platform::WorkbookWriter book;
    platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
    int row = 0;
    m_Experiment.WriteExportHeaderXls(&sheet, row);
    // The header moves the row counter on; the grid then starts one row further down, at 6 if the
    // header left it at 5.
    ++row;
    ExportGridToWorkbook(m_pGrid->GetModel(), GetExportState(), book, sheet, row);
    // A1 and B4 hold long texts (the program and the file) that would widen their columns.
    const int last = sheet.LastColumn();
    // The exceptions are pairs of row and column counted from 0, so {3, 1} is B4.
    sheet.AutoFitColumns(0, last, {{0, 0}, {3, 1}});
    // Each column that has a width gets 2 more as a margin: 12.5 becomes 14.5.
    for (int column = 0; column <= last; ++column)
        if (const std::optional<double> width = sheet.ColumnWidth(column))
            sheet.SetColumnWidth(column, *width + 2.0);
    bool saved = false;
    {
        wxBusyCursor wait;
        saved = SaveExportWorkbook(book, path);
    }
    if (!saved)
        return false;
    CExportHost host(this);
    OfferToOpen(path, host);
    return true;
}

bool CViewLstTests::ExportToText(const wxString& path, wxUniChar separator)
{
    const CExportNumbers numbers;
    wxString text;
    m_Experiment.GetExportHeaderText(text);
    text << ExportGridToText(m_pGrid->GetModel(), GetExportState(), separator);
    wxString error;
    bool written = false;
    {
        wxBusyCursor wait;
        written = platform::WriteTextExport(path, text, error);
    }
    if (!written)
        TellExportNotWritten();
    return written;
}

// Menus

std::unique_ptr<wxMenu> CViewLstTests::BuildListMenu() const
{
    const auto add = [](wxMenu* menu, int id, bool check = false)
    {
        // Ids pass through ToMenuId here and must be turned back with FromMenuId in the handler,
        // or RunCommand would not recognise them.
        const wxString text = MenuText(IDR_LIST_MENU, id);
        return check ? menu->AppendCheckItem(platform::ToMenuId(id), text)
                     : menu->Append(platform::ToMenuId(id), text);
    };
    auto menu = std::make_unique<wxMenu>();
    // Held by a plain pointer because the main menu takes ownership in AppendSubMenu.
    auto* statuses = new wxMenu;
    const std::array<bool, 4>& flags = GetStatusFlags();
    add(statuses, ID_MENU_ALL_TESTS, true)->Check(flags[0] && flags[1] && flags[2]);
    statuses->AppendSeparator();
    add(statuses, ID_MENU_PENDING, true)->Check(flags[0]);
    add(statuses, ID_MENU_ACQUIRED, true)->Check(flags[1]);
    add(statuses, ID_MENU_COMPLETED, true)->Check(flags[2]);
    add(statuses, ID_MENU_EXCLUDED, true)->Check(flags[3]);
    menu->AppendSubMenu(statuses, MenuText(IDR_LIST_MENU, -1));
    menu->AppendSeparator();
    add(menu.get(), ID_MENU_GROUP_BY);
    // Expanding and collapsing make sense only while the list is grouped.
    if (HasGroupBy())
    {
        add(menu.get(), ID_MENU_EXPAND_ALL);
        add(menu.get(), ID_MENU_COLLAPSE_ALL);
        add(menu.get(), ID_MENU_COLLAPSE_TESTS);
    }
    menu->AppendSeparator();
    add(menu.get(), ID_MENU_COLUMNS);
    menu->AppendSeparator();
    const int selected = int(GetSelectedTestIds().size());
    // The menu follows the selection: editing needs exactly one test, deleting at least one, and
    // the two commands below at least one test in a fitting status.
    if (selected == 1)
        add(menu.get(), ID_MENU_EDIT_TEST);
    if (selected > 0)
        add(menu.get(), ID_MENU_DELETE);
    if (HasExcludableSelection())
        add(menu.get(), ID_MENU_EXCLUDE);
    if (HasSchedulableSelection() && m_Hooks.m_ChooseScheduleDate)
        add(menu.get(), ID_MENU_SCHEDULE);
    menu->AppendSeparator();
    add(menu.get(), ID_MENU_EXPORT);
    return menu;
}

std::unique_ptr<wxMenu> CViewLstTests::BuildHeaderMenu(int columnIndex) const
{
    const auto& ids = m_pGrid->GetModel().m_DisplayedColumns;
    // On a column that is no user field, editing and deleting stay visible but disabled; adding a
    // field is possible from each column.
    const bool field =
        columnIndex >= 0 && columnIndex < int(ids.size()) && ids[std::size_t(columnIndex)] >= 100;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(platform::ToMenuId(ID_MENU_ADD_FIELD), MenuText(IDR_HEADER_MENU, ID_MENU_ADD_FIELD));
    menu->Append(platform::ToMenuId(ID_MENU_EDIT_FIELD), MenuText(IDR_HEADER_MENU, ID_MENU_EDIT_FIELD))
        ->Enable(field);
    menu->Append(platform::ToMenuId(ID_MENU_DELETE_FIELD), MenuText(IDR_HEADER_MENU, ID_MENU_DELETE_FIELD))
        ->Enable(field);
    return menu;
}

void CViewLstTests::OnContextMenu(wxContextMenuEvent& event)
{
    std::unique_ptr<wxMenu> menu = BuildListMenu();
    menu->Bind(wxEVT_MENU,
               [this](wxCommandEvent& chosen) { RunCommand(platform::FromMenuId(chosen.GetId())); });
    wxPoint point = event.GetPosition();
    // A menu opened from the keyboard has no mouse position and appears at the page's top left
    // corner. Otherwise the event gives screen coordinates, while PopupMenu expects those of the
    // page.
    point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
    PopupMenu(menu.get(), point);
}

void CViewLstTests::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    // Status changes keep the selection and also rebuild the columns. A header command arrives
    // with its id in wParam and its column position in lParam.
    if (message.message == kMsgStatusChanged)
        RefreshList(false, true);
    else if (message.message == kMsgHeaderCommand)
        RunCommand(int(message.wParam), int(message.lParam));
}
