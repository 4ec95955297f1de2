/*
 * Puts the animal list on a panel and turns menu commands and mouse events into changes of the
 * experiment. Commands from the list menu and the ribbon meet in OnCommand, while the header menu
 * is handled where it opens, because its actions need the clicked column. Changes go to
 * CExperiment or a dialog first, and the list is then refilled here or through the m_RefreshPanes
 * callback. The column layout is loaded and saved as one string, and exports branch on the file
 * extension into a workbook or separated text.
 */
#include "animals/ui/ViewAnimals.h"

#include "animals/Field.h"
#include "animals/ui/AnimalListCtrl.h"
#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgField.h"
#include "animals/ui/DlgImportAnimals.h"
#include "controls/BigHeaderCtrl.h"
#include "controls/DlgColumnsLite.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "core/ShownNumbers.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/SettingsRows.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MenuIds.h"

#include "LangIds.h"

#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace
{

constexpr const char* kLayoutName = "ColumnsListeAnimals";
constexpr int kRefreshFields = 32;
// The remembered answer of the question to open an exported workbook.
constexpr int kOpenExportMsgId = 6;

// The extension alone decides, whatever its case: "Herd.XLSX" is a workbook, "herd.csv" is text.
// Import and export share this test.
bool IsWorkbookName(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt().Lower();
    return ext == "xlsx" || ext == "xls";
}

} // namespace

CViewAnimals::CViewAnimals(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxPanel(parent, id), m_Experiment(experiment)
{
    m_pList = new CAnimalListCtrl(this, IDC_LIST, experiment);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
    // No stored layout is read at construction; LoadColumnsLayout applies it later, once an
    // experiment is open.
    m_pList->SetColumnsLayout(nullptr);
    m_pList->BuildColumns(true);

    // Double clicks on a row edit its animal.
    m_pList->GetBody()->Bind(wxEVT_LEFT_DCLICK,
                             [this](wxMouseEvent& event)
                             {
                                 // HitTest is negative beside the rows; without this test a double
                                 // click on the empty area would open whichever animal is
                                 // selected.
                                 if (m_pList->HitTest(event.GetPosition()) >= 0)
                                     EditSelectedAnimal();
                             });
    m_pList->GetBody()->Bind(wxEVT_CONTEXT_MENU, &CViewAnimals::OnContextMenu, this);
    m_pList->GetHeader()->Bind(wxEVT_CONTEXT_MENU, &CViewAnimals::OnContextMenu, this);
    m_pList->GetHeader()->Bind(wxEVT_HEADER_RIGHT_CLICK,
                               [this](wxHeaderCtrlEvent& event)
                               {
                                   // MakeHeaderMenu hands over ownership, so the pointer frees the
                                   // menu when the handler ends.
                                   std::unique_ptr<wxMenu> menu(MakeHeaderMenu(event.GetColumn()));
                                   const int column = event.GetColumn();
                                   // The choice is returned here instead of being sent as a menu
                                   // event, so the clicked column can go straight to EditField or
                                   // DeleteField. Closing the menu without a choice matches none
                                   // of the branches.
                                   const int chosen =
                                       platform::FromMenuId(GetPopupMenuSelectionFromUser(*menu));
                                   if (chosen == ID_EDIT_FIELD)
                                       EditField(column);
                                   else if (chosen == ID_DELETE_FIELD)
                                       DeleteField(column);
                                   else if (chosen == ID_ADD_FIELD)
                                       AddUserField();
                               });
    Bind(wxEVT_MENU, &CViewAnimals::OnCommand, this);
}

void CViewAnimals::OnCommand(wxCommandEvent& event)
{
    // The menus are built with ToMenuId, so the id must be turned back before it can match the
    // constants below.
    switch (platform::FromMenuId(event.GetId()))
    {
    case ID_BT_RIBB_ANIMALS_NEW_ANIMAL:
        NewAnimal(true);
        break;
    case ID_QUICK_ADD:
        NewAnimal(false);
        break;
    case ID_BT_RIBB_ANIMALS_EDIT_ANIMAL:
    case ID_MENU_EDIT:
        EditSelectedAnimal();
        break;
    case ID_BT_RIBB_ANIMALS_DELETE_ANIMAL:
    case ID_MENU_DELETE:
        DeleteSelectedAnimals();
        break;
    case ID_BT_RIBB_ADD_USERFIELD:
    case ID_ADD_FIELD:
        AddUserField();
        break;
    case ID_BT_RIBB_ANIMALS_COLS:
    case ID_MENU_COLUMNS:
        ChooseColumns();
        break;
    case ID_BT_RIBB_ANIMALS_EXPORT:
    case ID_MENU_EXPORT:
        ExportAnimals();
        break;
    case ID_BT_RIBB_IMPORT_ANIMALS:
    case ID_MENU_IMPORT:
        ImportAnimals();
        break;
    default:
        // Commands that are not the page's own go on to the next handler; without Skip they would
        // end here.
        event.Skip();
        break;
    }
}

void CViewAnimals::LoadColumnsLayout()
{
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    // The list is emptied before its layout is replaced; FillAnimals below brings the rows back
    // under the new columns.
    m_pList->SetItemCount(0);
    wxString layout;
    {
        SQLite::Database db;
        // A failed read is told there, and the default layout is used.
        if (OpenExperimentDb(db, nullptr, false, false, false) && !GetInfoValue(db, kLayoutName, layout))
            layout.clear();
    }
    // For an experiment that is not new, the history string has the last word over the one read
    // from the database. Only "_" leaves the database's layout in force; an empty history string
    // replaces it too.
    if (!m_Experiment.IsNew() && m_Experiment.m_Shell.m_ReadHistoryString)
    {
        const wxString history = m_Experiment.m_Shell.m_ReadHistoryString(kLayoutName);
        if (history != "_")
            layout = history;
    }
    m_pList->SetColumnsLayout(&layout);
    m_pList->FillAnimals(true, -1);
}

void CViewAnimals::SaveColumnsLayout()
{
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    const wxString layout = m_pList->GetColumnsLayout();
    // With a working copy in use, the layout goes to the database only if the experiment is
    // writable and already modified; without one it is written on each call. The history below
    // gets it either way, so a layout changed in an unmodified experiment can still come back from
    // there.
    const bool workingCopy = AppCore().m_Settings.UseTempFile;
    if (!(workingCopy && (m_Experiment.IsReadOnly() || !m_Experiment.IsModified())))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SetInfoValue(db, kLayoutName, layout);
    }
    if (m_Experiment.m_Shell.m_WriteHistoryString)
        m_Experiment.m_Shell.m_WriteHistoryString(kLayoutName, layout);
}

void CViewAnimals::FillAnimals(bool rebuildColumns, int selectId)
{
    m_pList->FillAnimals(rebuildColumns, selectId);
}

void CViewAnimals::NewAnimal(bool withDialog)
{
    if (m_Experiment.IsReadOnly(true))
        return;
    if (withDialog)
    {
        // The application's command replaces the dialog here entirely; the local dialog opens only
        // when no command has been set.
        if (m_NewAnimalCommand)
            m_NewAnimalCommand();
        else
        {
            CDlgAnimal dlg(this, m_Experiment);
            dlg.ShowModal();
        }
        return;
    }
    // A negative id means that nothing was added, and the list is then left as it is. Otherwise
    // the new id goes to FillAnimals as the one to select.
    const int id = m_Experiment.AddAnimal(std::make_unique<CAnimal>(), false);
    if (id >= 0)
    {
        m_pList->GetBody()->SetFocus();
        m_pList->FillAnimals(false, id);
    }
}

void CViewAnimals::EditSelectedAnimal()
{
    // With several rows selected the first one is edited. GetAnimalAt can give null, and then
    // nothing opens.
    const std::vector<long> selected = m_pList->GetSelectedItems();
    CAnimal* animal = selected.empty() ? nullptr : m_pList->GetAnimalAt(selected.front());
    if (animal == nullptr)
        return;
    CDlgAnimal dlg(this, m_Experiment, animal);
    dlg.ShowModal();
}

void CViewAnimals::DeleteSelectedAnimals()
{
    // Ids are gathered before the first deletion, so the work does not depend on row positions or
    // on pointers to animals that are about to go.
    std::vector<int> ids;
    for (const long row : m_pList->GetSelectedItems())
        if (const CAnimal* animal = m_pList->GetAnimalAt(row))
            ids.push_back(animal->m_Id);
    if (ids.empty() || m_Experiment.IsReadOnly(true))
        return;
    // Only the deletion of several animals is confirmed here; a single one goes straight to
    // DeleteAnimal.
    if (ids.size() == 1)
        m_Experiment.DeleteAnimal(*m_Experiment.FindAnimal(ids.front()));
    else
    {
        if (platform::Ui().MessageBox(FormatLang(IDS_MSG_DELETE_N_ANIMALS, static_cast<int>(ids.size())),
                                      LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        m_Experiment.DeleteAnimals(ids);
    }
    m_pList->FillAnimals(false, -1);
}

void CViewAnimals::AddUserField()
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CDlgField dlg(this, m_Experiment, nullptr, kFieldOfAnimals, false);
    // This method does not refill the list itself: it relies on m_RefreshPanes, and after a
    // cancelled dialog or without that callback nothing is refreshed.
    if (dlg.ShowModal() == IDOK && m_RefreshPanes)
        m_RefreshPanes(kRefreshFields, -1);
}

CField* CViewAnimals::FieldOfColumn(int column) const
{
    // A user field's column id is COL_FIELD_BASE plus the field's id, so COL_FIELD_BASE + 7 leads
    // to FindField(7). Lower ids belong to the built-in columns and give null, which is how the
    // callers recognize them.
    const int id = m_pList->GetColumnId(column);
    if (id < CAnimalListCtrl::COL_FIELD_BASE)
        return nullptr;
    return m_Experiment.FindField(id - CAnimalListCtrl::COL_FIELD_BASE);
}

void CViewAnimals::EditField(int column)
{
    CField* field = FieldOfColumn(column);
    if (field == nullptr)
        return;
    CDlgField dlg(this, m_Experiment, field, field->m_Category, false);
    if (dlg.ShowModal() == IDOK && m_RefreshPanes)
        m_RefreshPanes(kRefreshFields, -1);
}

void CViewAnimals::DeleteField(int column)
{
    const CField* field = FieldOfColumn(column);
    if (field == nullptr || m_Experiment.IsReadOnly(true))
        return;
    // The question needs the field's name, so it comes before DeleteField, after which the pointer
    // must not be used.
    if (platform::Ui().MessageBox(FormatLang(IDS_MSG_SURE_WANT_DELETE_FIELD, field->m_Name),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_Experiment.DeleteField(field->m_Id);
    // The columns are rebuilt as well as the rows, since the deleted field may still have a column
    // in the header.
    m_pList->FillAnimals(true, -1);
}

wxMenu* CViewAnimals::MakeHeaderMenu(int column) const
{
    auto* menu = new wxMenu;
    menu->Append(platform::ToMenuId(ID_ADD_FIELD), "Add Field");
    menu->Append(platform::ToMenuId(ID_EDIT_FIELD), "Edit Field");
    menu->Append(platform::ToMenuId(ID_DELETE_FIELD), "Delete Field");
    TranslateMenu(AppCore().m_LangDb, menu, IDM_HEADER);
    // Adding a field needs no particular column, so it stays enabled; the other two work only on a
    // user field's column.
    const bool field = FieldOfColumn(column) != nullptr;
    menu->Enable(platform::ToMenuId(ID_EDIT_FIELD), field);
    menu->Enable(platform::ToMenuId(ID_DELETE_FIELD), field);
    return menu;
}

wxMenu* CViewAnimals::MakeListMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(platform::ToMenuId(ID_BT_RIBB_ANIMALS_NEW_ANIMAL), "New...");
    menu->Append(platform::ToMenuId(ID_MENU_EDIT), "Edit...");
    menu->Append(platform::ToMenuId(ID_MENU_DELETE), "Delete");
    menu->AppendSeparator();
    menu->Append(platform::ToMenuId(ID_MENU_IMPORT), "Import...");
    menu->Append(platform::ToMenuId(ID_MENU_EXPORT), "Export...");
    menu->AppendSeparator();
    menu->Append(platform::ToMenuId(ID_MENU_COLUMNS), "Columns...");
    TranslateMenu(AppCore().m_LangDb, menu, IDM_LIST);
    // Editing is offered for exactly one row, deletion for one or more. Export depends on the rows
    // listed, not on the selection.
    const int selected = m_pList->GetSelectedCount();
    menu->Enable(platform::ToMenuId(ID_MENU_EDIT), selected == 1);
    menu->Enable(platform::ToMenuId(ID_MENU_DELETE), selected > 0);
    menu->Enable(platform::ToMenuId(ID_MENU_EXPORT), !m_pList->GetRowIds().empty());
    return menu;
}

void CViewAnimals::OnContextMenu(wxContextMenuEvent& event)
{
    // The header answers a right click with its own menu, bound in the constructor; going on would
    // open the list menu as well.
    if (event.GetEventObject() == m_pList->GetHeader())
        return;
    std::unique_ptr<wxMenu> menu(MakeListMenu());
    // PopupMenu sends the choice as a menu event to this panel, where OnCommand takes it. The menu
    // must live until the call returns.
    PopupMenu(menu.get());
}

void CViewAnimals::ChooseColumns()
{
    // The flags follow the column ids from COL_PROTOCOL to COL_FIELDS, so flags[0] stands for
    // COL_PROTOCOL. The ids also serve as indexes into m_Columns, both here and in the loop below.
    std::vector<bool> flags;
    for (int id = CAnimalListCtrl::COL_PROTOCOL; id <= CAnimalListCtrl::COL_FIELDS; ++id)
        flags.push_back(m_pList->m_Columns[static_cast<std::size_t>(id)].m_bVisible);
    CDlgColumnsLite dlg(this, CDlgColumnsLite::kAnimalsList, flags);
    if (dlg.ShowModal() != IDOK)
        return;
    bool refill = false;
    for (int id = CAnimalListCtrl::COL_PROTOCOL; id <= CAnimalListCtrl::COL_FIELDS; ++id)
    {
        CAnimalListCtrl::tColumn& column = m_pList->m_Columns[static_cast<std::size_t>(id)];
        // The commas on both sides keep ids apart: ",1," is not found in ",11,12,". The result
        // must therefore also begin and end with a comma.
        const bool visible = dlg.GetResult().Contains(wxString::Format(",%d,", id));
        if (visible == column.m_bVisible)
            continue;
        column.m_bVisible = visible;
        // The list cannot stay sorted by a column it no longer shows.
        if (!visible && m_pList->m_nSortColumn == id)
        {
            m_pList->m_nSortColumn = -1;
            m_pList->m_bAscending = true;
            refill = true;
        }
        // A change of COL_FIELDS, or the loss of the sort column, needs the rows filled again;
        // other changes only need the columns built. Once set, refill stays set for the rest of
        // the loop.
        refill = refill || id == CAnimalListCtrl::COL_FIELDS;
        if (!refill)
            m_pList->BuildColumns(true);
    }
    if (refill)
    {
        // The layout is taken after the flags and the sort have changed, so applying it again
        // keeps the user's new choice.
        const wxString layout = m_pList->GetColumnsLayout();
        m_pList->SetColumnsLayout(&layout);
        m_pList->FillAnimals(true, -1);
    }
    else
        m_pList->BuildColumns(true);
    m_pList->Refresh();
}

void CViewAnimals::ImportAnimals()
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_IMPORT_ANIMALS);
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return;
    // Only the first chosen file is imported.
    CDlgImportAnimals dlg(this, m_Experiment, paths.front(), IsWorkbookName(paths.front()));
    dlg.ShowModal();
    // The dialog's result is not consulted, because the import starts by itself once the dialog is
    // open and animals may have been added however it was closed.
    m_pList->FillAnimals(true, -1);
}

void CViewAnimals::ExportAnimals()
{
    // Not used by name, but it lives until the method returns and so spans both the text export
    // and the call of ExportWorkbook.
    const CExportNumbers numbers;
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPORT_FILES);
    request.defaultFile = m_Experiment.GetFileTitle() + ".xlsx";
    wxString path;
    if (!platform::Ui().FileSave(request, path) || path.empty())
        return;
    if (IsWorkbookName(path))
    {
        ExportWorkbook(platform::WorkbookPathForWriting(path));
        return;
    }
    wxBusyCursor wait;
    // Text files get tabs; any other extension that is not a workbook, such as csv, gets
    // semicolons.
    const wxUniChar separator = wxFileName(path).GetExt().Lower() == "txt" ? wxUniChar('\t') : wxUniChar(';');
    wxString text;
    m_Experiment.GetExportHeaderText(text);
    text += m_pList->ExportToText(separator);
    wxString error;
    if (!platform::WriteTextExport(path, text, error))
        platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE) + "\n\n" + error,
                                  LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

void CViewAnimals::ExportWorkbook(const wxString& path)
{
    {
        // The inner block ends the busy cursor and destroys the writer before the user is asked
        // about opening the file.
        wxBusyCursor wait;
        platform::WorkbookWriter book;
        platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
        int row = 0;
        m_Experiment.WriteExportHeaderXls(&sheet, row);
        ++row;
        m_pList->ExportToSheet(sheet, row);
        // The two long texts of the header would widen their columns for nothing.
        sheet.AutoFitColumns(0, std::max(sheet.LastColumn(), 0), {{0, 0}, {3, 1}});
        wxString error;
        if (!book.Save(path, error))
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE) + "\n\n" + error,
                                      LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
    }
    OfferToOpen(path);
}

void CViewAnimals::OfferToOpen(const wxString& path)
{
    // Only a clear yes opens the workbook. The file is already saved at this point, so a failure
    // to open it brings a warning and nothing is undone.
    if (platform::Ui().ShowMsgBox(kOpenExportMsgId, 0, FormatLang(IDS_WOULD_YOU_LIKE_TO_OPEN, path),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!platform::OpenWithDefaultProgram(path))
        platform::Ui().MessageBox(FormatLang(IDS_MSG_UNABLE_OPEN_CHECK_MICROSOFT, path),
                                  LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}
