/*
 * Runs the page that lists an experiment's videos. Menu and ribbon commands enter through
 * OnCommand, which hands each to one method; these act on the list's selection and on the
 * experiment's own video records, and refresh the list when those have changed. Dialogs for
 * picking a folder, choosing columns and scanning sit behind replaceable function members filled
 * in by the constructor. Column layout goes both to the experiment database and to the history,
 * and the history wins on loading. Exports are built once in memory, then written in a loop that
 * can be retried.
 */
#include "experiment/ui/ViewLstVideos.h"

#include "controls/DlgColumnsLite.h"
#include "controls/Translate.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "core/ShownNumbers.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "experiment/VideoFolderScan.h"
#include "experiment/ui/DlgVideo.h"
#include "platform/TextExport.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"
#include "platform/ui/Launch.h"
#include "platform/ui/MenuIds.h"
#include "video/ui/DlgPickVideoFolder.h"
#include "video/ui/PictMenu.h"
#include "video/ui/VideoListCtrl.h"

#include "LangIds.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <set>

namespace
{

// Upper bound on the skipped files named in the import report, which keeps the message box to a
// readable height; the rest are given as a count.
constexpr int kMaxReportLines = 30;

// Maps a skip reason to the id of its text. The switch has no default, so a reason added to the
// enum falls through to the last return and is reported as not being a video until it gets its own
// case.
int SkipReasonText(eScanSkip reason)
{
    switch (reason)
    {
    case eScanSkip::NotVideo:
        return IDS_SCAN_SKIP_NOT_VIDEO;
    case eScanSkip::AlreadyThere:
        return IDS_SCAN_SKIP_KNOWN;
    case eScanSkip::Unreadable:
        return IDS_SCAN_SKIP_UNREADABLE;
    case eScanSkip::TooShort:
        return IDS_SCAN_SKIP_TOO_SHORT;
    case eScanSkip::FolderUnreadable:
        return IDS_SCAN_SKIP_FOLDER_UNREADABLE;
    case eScanSkip::Loop:
        return IDS_SCAN_SKIP_LOOP;
    case eScanSkip::Link:
        return IDS_SCAN_SKIP_LINK;
    }
    return IDS_SCAN_SKIP_NOT_VIDEO;
}

} // namespace

CViewLstVideos::CViewLstVideos(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxPanel(parent, id), m_Experiment(experiment)
{
    m_pList = new CVideoListCtrl(this, IDC_LIST, experiment);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pList, 1, wxEXPAND);
    SetSizer(sizer);
    m_pList->BuildColumns(true);

    // On Cancel the hook returns false and leaves both outputs as the caller set them.
    m_PickFolder = [this](const wxString& start, wxString& folder, bool& subFolders)
    {
        CDlgPickVideoFolder dlg(this, start);
        if (dlg.ShowModal() != IDOK)
            return false;
        folder = dlg.GetFolder();
        subFolders = dlg.GetScanSubFolders();
        return true;
    };
    m_RunColumnChooser = [this](CVideoListCtrl& list, wxString& ticked)
    {
        // Position in this vector stands for column id: entry 0 is COL_SOURCE and the order runs
        // on to COL_ARENAS. ApplyColumnChoice walks the same range, so the two loops have to
        // change together.
        std::vector<bool> flags;
        for (int id = CVideoListModel::COL_SOURCE; id <= CVideoListModel::COL_ARENAS; ++id)
            flags.push_back(list.m_Model.m_columns[id].m_bVisible != 0);
        CDlgColumnsLite dlg(this, CDlgColumnsLite::kVideosList, flags);
        if (dlg.ShowModal() != IDOK)
            return false;
        ticked = dlg.GetResult();
        return true;
    };
    // Blocks until the progress dialog has closed. The work is held by reference here and itself
    // refers to locals of ImportFolder, so a replacement must also finish the work before it
    // returns. ImportFolder calls this member without testing it, so it must stay set.
    m_RunScan = [this](const wxString& caption, const ScanWork& scan)
    {
        CUPDialog dlg(
            wxGetTopLevelParent(this),
            [&scan](tUPWorkerData* data)
            {
                // The scan gets the dialog's own stop flag, so a cancel reaches it while it runs,
                // and its progress texts go back through the same worker data.
                scan(data->m_bTerminate, [data](const wxString& text) { data->SetText(text); });
                return true;
            },
            nullptr, caption, true, true);
        dlg.DoModal();
    };

    // Bound on the list's body, the window that receives the mouse, and not on the page.
    m_pList->GetBody()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { OpenSelectedVideo(); });
    m_pList->GetBody()->Bind(wxEVT_CONTEXT_MENU, &CViewLstVideos::OnContextMenu, this);
    const int commands[] = {ID_BT_RIBB_ADD_VIDEO_REC,
                            ID_BT_RIBB_EDIT_VIDEO,
                            ID_BT_RIBB_DELETE_VIDEO,
                            ID_BT_RIBB_SHOW_VIDEO,
                            ID_BT_RIBB_VIDEOS_COLUMNS,
                            ID_BT_RIBB_ADD_VIDEO_REP,
                            ID_MENU_EDIT,
                            ID_MENU_DELETE,
                            ID_MENU_COLUMNS,
                            ID_BT_RIBB_VIDEOS_EXPORT,
                            ID_MENU_EXPORT};
    // Events arrive under the number ToMenuId gives, while the lambda keeps its own copy of the
    // original one, so OnCommand can switch on the plain constants. A new command needs both an
    // entry in the table above and a case in OnCommand.
    for (const int command : commands)
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { OnCommand(command); },
            platform::ToMenuId(command));
}

void CViewLstVideos::OnCommand(int id)
{
    switch (id)
    {
    case ID_BT_RIBB_ADD_VIDEO_REC:
        AddVideo();
        break;
    case ID_BT_RIBB_EDIT_VIDEO:
    case ID_MENU_EDIT:
        EditSelectedVideo();
        break;
    case ID_BT_RIBB_DELETE_VIDEO:
    case ID_MENU_DELETE:
        DeleteSelectedVideos();
        break;
    case ID_BT_RIBB_SHOW_VIDEO:
        OpenSelectedVideo();
        break;
    case ID_BT_RIBB_VIDEOS_COLUMNS:
    case ID_MENU_COLUMNS:
        ChooseColumns();
        break;
    case ID_BT_RIBB_ADD_VIDEO_REP:
        ImportVideosFromFolder();
        break;
    case ID_BT_RIBB_VIDEOS_EXPORT:
    case ID_MENU_EXPORT:
        ExportList();
        break;
    default:
        break;
    }
}

// The caller owns the returned menu. Items are enabled from the selection and row count at the
// time of the call, so it has to be built anew for each showing.
wxMenu* CViewLstVideos::BuildContextMenu() const
{
    auto* menu = new wxMenu;
    const int items[] = {ID_MENU_EDIT, ID_MENU_DELETE, ID_MENU_EXPORT, ID_MENU_COLUMNS};
    // The number serves as a provisional label, since wxWidgets wants a non-empty text for an item
    // that has no stock id; TranslateMenu then runs over the whole menu.
    for (const int item : items)
        menu->Append(platform::ToMenuId(item), wxString::Format("%d", item));
    TranslateMenu(AppCore().m_LangDb, menu, IDR_MENU);
    const std::size_t selected = m_pList->GetSelectedItems().size();
    menu->Enable(platform::ToMenuId(ID_MENU_EDIT), selected == 1);
    menu->Enable(platform::ToMenuId(ID_MENU_DELETE), selected > 0);
    menu->Enable(platform::ToMenuId(ID_MENU_EXPORT), m_pList->GetItemCount() > 0);
    menu->Enable(platform::ToMenuId(ID_MENU_COLUMNS), static_cast<bool>(m_RunColumnChooser));
    return menu;
}

void CViewLstVideos::OnContextMenu(wxContextMenuEvent& event)
{
    // PopupMenu returns only once the menu is dismissed, so the local owner keeps it alive long
    // enough.
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    wxPoint point = event.GetPosition();
    // A menu asked for from the keyboard carries no position and opens at the page's top left
    // corner. Otherwise the event gives screen coordinates, while PopupMenu expects those of this
    // window.
    point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
    PopupMenu(menu.get(), point);
}

void CViewLstVideos::AddVideo()
{
    platform::UiServices& ui = platform::Ui();
    if (m_Experiment.IsReadOnly())
    {
        ui.MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    m_Experiment.DeleteTempVideoFile();
    // The dialog below edits the experiment's current video in place, so a full copy is taken
    // first and put back on Cancel.
    const CVideoFile kept = m_Experiment.m_CurrentVideo;
    m_Experiment.m_CurrentVideo.Reset(CVideoFile::kRecorded);
    // An id of -1 marks a video that has not been stored yet.
    m_Experiment.m_CurrentVideo.m_Id = -1;
    CDlgVideo dlg(this, m_Experiment, &m_Experiment.m_CurrentVideo);
    if (dlg.ShowModal() == IDOK)
    {
        // The page is shown before the source is opened; without the hook the source still opens.
        if (m_ShowVideoPage)
            m_ShowVideoPage();
        m_Experiment.OpenCurrentVideoSource();
    }
    else
        m_Experiment.m_CurrentVideo = kept;
}

void CViewLstVideos::EditSelectedVideo()
{
    // With several rows selected, only the first is edited. The context menu allows this command
    // for exactly one row, but the ribbon command arrives here without that check.
    const std::vector<int> ids = m_pList->GetSelectedVideoIds();
    CVideoFile* video = ids.empty() ? nullptr : m_Experiment.FindVideo(ids.front());
    if (!video || m_Experiment.IsReadOnly(true))
        return;
    CDlgVideo dlg(this, m_Experiment, video);
    if (dlg.ShowModal() == IDOK)
        m_pList->FillList(false, -1);
}

// Videos that are used somewhere are never deleted. A single one is refused with a message; in a
// larger selection the used ones are passed over, the others go in one call, and one message at
// the end says that some were kept.
void CViewLstVideos::DeleteSelectedVideos()
{
    const std::vector<int> ids = m_pList->GetSelectedVideoIds();
    if (ids.empty() || m_Experiment.IsReadOnly(true))
        return;
    platform::UiServices& ui = platform::Ui();
    if (ids.size() == 1)
    {
        const CVideoFile* video = m_Experiment.FindVideo(ids.front());
        if (video && !video->m_Uses.empty())
        {
            ui.MessageBox(LangString(IDS_MSG_VIDEO_USED), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
        // One deletion takes out just its row, without filling the list again.
        if (m_Experiment.DeleteVideo(ids.front()))
            m_pList->RemoveVideoRow(ids.front());
        return;
    }
    wxString list;
    bool usedMet = false;
    for (const int id : ids)
    {
        const CVideoFile* video = m_Experiment.FindVideo(id);
        if (video && !video->m_Uses.empty())
        {
            usedMet = true;
            continue;
        }
        // Builds a bracketed id list: with 3, 5 and 7 selected and 5 in use, the text grows from
        // "(3" to "(3,7" and is closed below as "(3,7)". If all are in use it stays empty and
        // nothing is deleted.
        list += wxString::Format(list.empty() ? "(%d" : ",%d", id);
    }
    if (!list.empty())
    {
        list += ")";
        wxBusyCursor wait;
        if (m_Experiment.DeleteVideos(list))
            m_pList->FillList(false, -1);
    }
    if (usedMet)
        ui.MessageBox(LangString(IDS_MSG_VIDEOS_USED_KEPT), LangString(IDS_INFORMATION),
                      MB_OK | MB_ICONINFORMATION);
}

void CViewLstVideos::OpenSelectedVideo()
{
    const std::vector<int> ids = m_pList->GetSelectedVideoIds();
    if (ids.empty() || !m_Experiment.FindVideo(ids.front()))
        return;
    // The video is made current first, because OpenCurrentVideoSource takes no argument and works
    // on the current one.
    m_Experiment.SetCurrentVideo(ids.front(), -1, false, -1);
    if (m_ShowVideoPage)
        m_ShowVideoPage();
    m_Experiment.OpenCurrentVideoSource();
}

void CViewLstVideos::ChooseColumns()
{
    wxString ticked;
    if (m_RunColumnChooser && m_RunColumnChooser(*m_pList, ticked))
        ApplyColumnChoice(ticked);
}

// Expects the ticked ids with a comma before and after each, as in ",3,12,". Only columns whose
// state differs are touched, and the list is refilled only when the sort column was hidden or the
// COL_ARENAS column changed; otherwise rebuilding the columns is enough.
void CViewLstVideos::ApplyColumnChoice(const wxString& ticked)
{
    CVideoListModel& model = m_pList->m_Model;
    bool refill = false;
    for (int id = CVideoListModel::COL_SOURCE; id <= CVideoListModel::COL_ARENAS; ++id)
    {
        // The commas on both sides keep id 1 from being found inside 12.
        const int visible = ticked.Find(wxString::Format(",%d,", id)) != wxNOT_FOUND ? 1 : 0;
        if (visible == model.m_columns[id].m_bVisible)
            continue;
        model.m_columns[id].m_bVisible = visible;
        // A list must not stay sorted by a column that is no longer shown, so the sort goes back
        // to none, ascending, and the rows are filled again.
        if (!visible && model.m_nSortColumn == id)
        {
            model.m_nSortColumn = -1;
            model.m_bSortAscending = true;
            refill = true;
        }
        if (id == CVideoListModel::COL_ARENAS)
            refill = true;
    }
    if (refill)
    {
        m_pList->FillList(true, -1);
        m_pList->SortRange(0, -1);
    }
    else
        m_pList->BuildColumns(true);
    m_pList->Refresh();
}

void CViewLstVideos::SaveColumns()
{
    // While an experiment is loading, the list's columns may not be its own yet, so nothing is
    // stored.
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    const wxString text = m_pList->FormatColumnsConfig();
    // The database row is written when a writable experiment already has changes, or whenever
    // UseTempFile is off. The history below has its own condition, so a choice made in an
    // unmodified experiment is still remembered there.
    if ((!m_Experiment.IsReadOnly() && m_Experiment.IsModified()) || !AppCore().m_Settings.UseTempFile)
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SetInfoValue(db, kColumnsKey, text);
    }
    if (!m_Experiment.IsReadOnly() && m_Experiment.m_Shell.m_WriteHistoryString)
        m_Experiment.m_Shell.m_WriteHistoryString(kColumnsKey, text);
}

void CViewLstVideos::LoadColumns()
{
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
        return;
    m_pList->SetItemCount(0);
    wxString value;
    {
        // The inner block ends the database object's life before the history is read. If opening
        // fails, the value stays empty and the history may still supply one.
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            GetInfoValue(db, kColumnsKey, value);
    }
    if (m_Experiment.m_Shell.m_ReadHistoryString)
    {
        const wxString history = m_Experiment.m_Shell.m_ReadHistoryString(kColumnsKey);
        // The history answers "_" when it has no entry. Any other text, even an empty one,
        // replaces the value from the database.
        if (history != "_")
            value = history;
    }
    m_pList->LoadColumnsConfig(&value);
}

wxString CViewLstVideos::FormatScanText(const wxString& folder, int added)
{
    // Paths over 50 characters are cut in the middle to exactly 50: 23 from the start, three dots
    // and 24 from the end. The drive or root and the innermost folder names thus stay readable.
    const wxString shown = folder.length() > 50 ? folder.Left(23) + "..." + folder.Right(24) : folder;
    wxString text = FormatLang(IDS_SCAN_FOLDER_FMT, shown);
    if (added > 0)
        text += "\r\n\r\n" +
                (added == 1 ? LangString(IDS_SCAN_ONE_ADDED) : FormatLang(IDS_SCAN_ADDED_FMT, added));
    return text;
}

void CViewLstVideos::ImportVideosFromFolder()
{
    platform::UiServices& ui = platform::Ui();
    if (m_Experiment.IsReadOnly())
    {
        ui.MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    wxString folder;
    bool subFolders = true;
    if (!m_PickFolder || !m_PickFolder(m_Experiment.GetFolder(), folder, subFolders) || folder.empty())
        return;
    ImportFolder(folder, subFolders);
}

// Collects the paths already in the experiment, scans the folder, stores what was found and
// reports the outcome. The scan itself changes nothing in the experiment; records are added only
// after it has ended.
void CViewLstVideos::ImportFolder(const wxString& chosen, bool subFolders)
{
    platform::UiServices& ui = platform::Ui();
    // The closing slash makes the text name a folder for the check below and for the scan, and is
    // not doubled when already there.
    const wxString folder = chosen.EndsWith("/") ? chosen : chosen + "/";
    if (!IsPathInFolder(folder, m_Experiment.GetFolder()) &&
        ui.MessageBox(LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER), LangString(IDS_CONFIRMATION),
                      MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;

    // Paths are brought to canonical form so that one file spelled in two ways counts as one. The
    // set is moved into the scan and must not be read here afterwards.
    std::set<wxString> known;
    for (const auto& [id, video] : m_Experiment.Videos())
        known.insert(CanonicalPath(video->GetFilePath()));
    CVideoFolderScan scan(std::move(known), subFolders);
    {
        wxBusyCursor wait;
        m_RunScan(LangString(IDS_SCAN_TITLE),
                  [&](std::atomic<bool>& stop, const std::function<void(const wxString&)>& text)
                  {
                      scan.Run(folder, stop,
                               [&](const wxString& current, int found)
                               { text(FormatScanText(current, found)); });
                  });
    }
    // Measured on the worker, stored here; a stopped search keeps what it had found.
    int added = 0;
    for (const CVideoFile& video : scan.m_Found)
    {
        // Counts only the videos the experiment accepted, so the report can give a smaller number
        // than the scan found.
        if (m_Experiment.UpdateVideo(video, true, true, true))
            ++added;
    }
    wxString report = added == 0   ? LangString(IDS_SCAN_NONE_ADDED)
                      : added == 1 ? LangString(IDS_SCAN_ONE_VIDEO_ADDED)
                                   : FormatLang(IDS_SCAN_VIDEOS_ADDED_FMT, added);
    if (!scan.m_Skipped.empty())
    {
        report += "\n\n" + LangString(IDS_SCAN_LEFT_OUT);
        int lines = 0;
        for (const tScanSkipped& skipped : scan.m_Skipped)
        {
            // With 35 skipped files, 30 are listed and the 31st pass adds a line for the remaining
            // 5; with exactly 30 no such line appears.
            if (++lines > kMaxReportLines)
            {
                report += "\n" + FormatLang(IDS_SCAN_MORE_LEFT_OUT_FMT,
                                            static_cast<int>(scan.m_Skipped.size()) - kMaxReportLines);
                break;
            }
            report += wxString::Format("\n%s : %s", skipped.m_strPath,
                                       LangString(SkipReasonText(skipped.m_eReason)));
        }
    }
    ui.MessageBox(report, LangString(IDS_INFORMATION), MB_OK | MB_ICONINFORMATION);
    m_pList->FillList(false, -1);
}

namespace
{
// A write that failed: the file may be held by another program; Retry tries again.
bool AskRetry(const wxString& path)
{
    return platform::Ui().MessageBox(FormatLang(IDS_MSG_LOCKED_ANOTHER_PROGRAM_CLOSE, path),
                                     LangString(IDS_ERROR), MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}
} // namespace

void CViewLstVideos::ExportList()
{
    wxString path;
    // Zero stands for the workbook format; any other character is the separator of a text export.
    wxUniChar separator = 0;
    if (!AskExportFile(path, separator))
        return;
    if (separator != 0)
        ExportVideoText(path, separator);
    else
        ExportVideoList(path);
}

// The text is put together once, so each retry writes the same content even though the user may
// have waited in the message box. Returns false when the user gives up or the file cannot be
// created.
bool CViewLstVideos::ExportVideoText(const wxString& path, wxUniChar separator)
{
    const CExportNumbers numbers;
    wxString text;
    m_Experiment.GetExportHeaderText(text);
    text += m_pList->ExportToText(separator);
    for (;;)
    {
        wxString error;
        {
            wxBusyCursor wait;
            if (platform::WriteTextExport(path, text, error))
                return true;
        }
        // A failed write with no file at the path means it could not be created, where trying
        // again is of little use. If the file exists, another program may hold it, and the user is
        // asked.
        if (!wxFileExists(path))
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!AskRetry(path))
            return false;
    }
}

bool CViewLstVideos::ExportVideoList(const wxString& chosen)
{
    const CExportNumbers numbers;
    // The path may differ from the chosen one, so saving, messages and opening all use this one.
    const wxString path = platform::WorkbookPathForWriting(chosen);
    platform::WorkbookWriter book;
    platform::WorksheetWriter& sheet = book.AddSheet(LangString(IDS_SHEET1));
    int row = 0;
    m_Experiment.WriteExportHeaderXls(&sheet, row);
    ++row;
    m_pList->ExportToSheet(book, sheet, row);
    // The two long texts of the header do not widen their columns.
    const int last = sheet.LastColumn();
    // Widths are fitted after all cells are written, and the loop below adds 2.0 to each column
    // that has a width; columns without one are left alone.
    sheet.AutoFitColumns(0, last, {{0, 0}, {3, 1}});
    for (int column = 0; column <= last; ++column)
    {
        if (const std::optional<double> width = sheet.ColumnWidth(column))
            sheet.SetColumnWidth(column, *width + 2.0);
    }
    for (;;)
    {
        wxString error;
        bool saved = false;
        {
            // The wait cursor lasts only for the save and is gone before a message box asks for an
            // answer.
            wxBusyCursor wait;
            saved = book.Save(path, error, LangString(IDS_SHEET1));
        }
        if (saved)
            break;
        if (!wxFileExists(path))
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE), LangString(IDS_ERROR),
                                      MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!AskRetry(path))
            return false;
    }
    platform::UiServices& ui = platform::Ui();
    if (ui.ShowMsgBox(6, 0, FormatLang(IDS_WOULD_YOU_LIKE_TO_OPEN, path), LangString(IDS_CONFIRMATION),
                      MB_YESNO | MB_ICONQUESTION) == IDYES &&
        !platform::OpenWithDefaultProgram(path))
        ui.MessageBox(FormatLang(IDS_MSG_UNABLE_OPEN_CHECK_MICROSOFT, path), LangString(IDS_ERROR),
                      MB_OK | MB_ICONWARNING);
    // Reached once the workbook is saved, so the result is true even if the user declines to open
    // it or no program could.
    return true;
}
