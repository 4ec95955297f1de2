// The File commands of the application: new, open, save, close, rename and clean up.
#include "app/ui/FileCommands.h"
#include "app/ui/DlgRenameExperiment.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ViewWorkspace.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "experiment/ui/DlgCheck.h"
#include "experiment/ui/DlgImport.h"
#include "experiment/ui/DlgVideo.h"
#include "platform/AppMessage.h"
#include "platform/Shell.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <sqlite3.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace
{

bool IsNonEmptyFolder(const wxString& folder)
{
    // The existence test comes first because wxDir reports an error when it is opened on a folder
    // that is not there. Subfolders count as well as files, so a folder holding just an empty
    // subfolder is non-empty.
    return wxFileName::DirExists(folder) && (wxDir(folder).HasFiles() || wxDir(folder).HasSubDirs());
}

} // namespace

CFileCommands::CFileCommands(const CAppState& state, CExperiment& experiment, CVideoEngine& engine,
                             ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Engine(engine), m_Host(host)
{
}

void CFileCommands::Import()
{
    // The order matters: the read-only question is put only to an experiment that is open and
    // idle.
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy() || m_Experiment.IsReadOnly(true))
        return;
    CDlgImport dialog(m_Host.GetMainFrame(), m_Experiment, m_Host.GetMainFrame());
    dialog.ShowModal();
}

void CFileCommands::Rename()
{
    // A recording writes into the side folder that the rename moves.
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy() || m_Experiment.IsReadOnly(true))
        return;
    const wxString current = m_Experiment.GetFileTitle();
    CDlgRenameExperiment dialog(m_Host.GetMainFrame(), current);
    if (dialog.ShowModal() != IDOK || dialog.m_strName == current)
        return;
    // Lives until the method returns, so the move, the failure message and the title update all
    // happen within one file operation.
    const CFileOperation operation(m_Host);
    int failure = 0;
    {
        wxBusyCursor wait;
        // The current test's video moves with the side folder: it comes back at the same frame.
        const bool testCurrent = m_Experiment.m_CurrentTest.m_Id >= 0;
        // Read before the sources are closed below. With the test at frame 250, the files are
        // moved, the source is opened again and GotoFrame(250) restores the view; frame 0 needs no
        // seek.
        const int frame = testCurrent ? m_Engine.Source().GetCurrentFrame() : 0;
        // Windows will not move a folder while a file in it is open, so the video sources must be
        // let go before RenameFiles. The callback is optional and is tested before the call.
        if (m_Experiment.m_Shell.m_CloseVideoSources)
            m_Experiment.m_Shell.m_CloseVideoSources();
        failure = m_Experiment.Document().RenameFiles(dialog.m_strName);
        if (testCurrent)
        {
            // Runs whether or not the rename succeeded, so a failure also gives the test its video
            // back.
            m_Experiment.OpenCurrentTestSource(true);
            if (frame > 0)
                m_Engine.GotoFrame(frame);
        }
        // The title is read again from the experiment, since `current` still holds the old name.
        if (failure == 0 && m_Host.GetMainFrame() && m_Host.GetMainFrame()->GetWorkspace())
            m_Host.GetMainFrame()->GetWorkspace()->SetRootText(m_Experiment.GetFileTitle());
    }
    // The failure code is itself the id of the string to show; 0 means the files were moved.
    if (failure != 0)
        platform::Ui().MessageBox(LangString(failure), "Morvena", MB_OK | MB_ICONWARNING);
    else if (m_Host.GetMainFrame())
        // The pages that name the file or its folder (the experiment page's header) follow it.
        platform::PostAppMessage(m_Host.GetMainFrame(), kMsgRefreshPanes, 0, 0);
    m_Host.UpdateTitle();
}

wxString CMorvenaApp::DefaultDialogFolder(const wxString& experimentFolder,
                                          const std::vector<wxString>& recent)
{
    // The open experiment's folder wins, then the folder of the first recent file. With neither,
    // the result is empty.
    if (!experimentFolder.empty())
        return experimentFolder;
    return recent.empty() ? wxString() : wxFileName(recent.front()).GetPath();
}

void CFileCommands::New()
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPERIMENT_FILES);
    // Only a declined confirmation goes round again, to ask for another name. Cancelling, a
    // failure and success all return.
    for (;;)
    {
        wxString path;
        if (!platform::Ui().FileSave(request, path) || path.empty())
            return;
        // A bare name such as "trial1" gets the experiment extension; a name typed with an
        // extension keeps it.
        if (wxFileName(path).GetExt().empty())
            path += "." + LangString(IDS_EXPERIMENT_EXTENSION);
        const wxFileName name(path);
        // The side folder sits beside the file and takes its name without the extension: "maze"
        // with any extension gives "maze_files".
        const wxString folder = name.GetPathWithSep() + name.GetName() + "_files";
        // Stays IDYES when neither the file nor a filled side folder exists, so a fresh name
        // passes with no question. An existing file is asked about first, and then the folder is
        // not asked about separately.
        int answer = IDYES;
        if (wxFileName::FileExists(path))
            answer = platform::Ui().MessageBox(
                FormatLang(IDS_MSG_FOLDER_ALREADY_CONTAINS_EXPERIMENT, name.GetName()),
                LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING);
        else if (IsNonEmptyFolder(folder))
            answer = platform::Ui().MessageBox(LangString(IDS_MSG_FOLDER_EXPERIMENT_VIDEO_FILES),
                                               LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES)
            continue;
        // The experiment being replaced closes first, with its own question.
        if (m_Experiment.IsOpen() && wxFileName(m_Experiment.GetExperimentPath()).SameAs(name) &&
            !m_Experiment.Close(true))
            return;
        // Comes after the close above, so that the experiment being replaced no longer holds
        // videos of this folder open.
        if (wxFileName::DirExists(folder))
        {
            // Nothing is deleted unless the videos could be put in the trash, where they can
            // still be found.
            wxString error;
            if (!platform::MoveToTrash(folder, error))
            {
                platform::Ui().MessageBox(FormatLang(IDS_UNABLE_TO_CREATE_FILE, path) + "\n\n" + error,
                                          LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        // Another session's copy holds its changes: it is not stale.
        if (IsWorkingCopyInUse(LocalWorkingCopyPath(path)))
        {
            platform::Ui().MessageBox(
                FormatLang(IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE, path, LocalWorkingCopyPath(path)),
                LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
        // A stale working copy beside it would be taken over as the new experiment.
        const wxString left = FindLeftWorkingCopy(path);
        // Empty entries and files that do not exist are skipped, so the same path listed twice
        // does no harm. The first file that cannot be removed ends the command before anything is
        // opened.
        for (const wxString& file : {path, LocalWorkingCopyPath(path), left})
            if (!file.empty() && wxFileName::FileExists(file) && !wxRemoveFile(file))
            {
                platform::Ui().MessageBox(FormatLang(IDS_UNABLE_TO_CREATE_FILE, path), LangString(IDS_ERROR),
                                          MB_OK | MB_ICONWARNING);
                return;
            }
        // True asks for a new experiment, where Open passes false. Marking it as changed lets the
        // save rule in MainCommands.cpp, which wants a modified experiment, offer the save at
        // once.
        if (m_Host.OpenExperimentFile(path, true) && !m_Experiment.IsReadOnly())
            m_Experiment.SetModified();
        return;
    }
}

void CFileCommands::Open()
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPERIMENT_FILES);
    std::vector<wxString> paths;
    // Only the first chosen path is opened.
    if (platform::Ui().FileOpen(request, paths) && !paths.empty())
        m_Host.OpenExperimentFile(paths.front(), false);
}

void CFileCommands::Save()
{
    const CFileOperation operation(m_Host);
    m_Experiment.Save(false);
    // Saving closed the engines' sources; the test page's comes back by the save's own notice.
    if (m_Experiment.IsOpen() && m_Experiment.GetCurrentVideo().m_Id >= 0)
        m_Experiment.OpenCurrentVideoSource();
    // The title and the home page are refreshed whatever the save returned, as they must show the
    // state it left.
    m_Host.UpdateTitle();
    m_Host.RefreshHomePage();
}

void CFileCommands::Close()
{
    const CFileOperation operation(m_Host);
    // The close can be refused, so the refreshes below read the experiment's state instead of
    // assuming that it is gone.
    m_Experiment.Close(false);
    m_Host.UpdateTitle();
    m_Host.RefreshHomePage();
}

void CFileCommands::Check()
{
    // Unlike Import and Rename, this does not ask about read-only, so the check also opens on an
    // experiment that cannot be written.
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return;
    CDlgCheck dialog(m_Host.GetMainFrame(), m_Experiment);
    dialog.ShowModal();
}

void CFileCommands::Clean()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (frame)
        frame->SetMessageString(0, LangString(IDS_CLEANING_UP_IN_PROGRESS));
    wxBusyCursor wait;
    int code = SQLITE_OK;
    const wxString working = m_Experiment.GetWorkingPath();
    // Measures the file anew at each call, once before and once after the compaction. 1536 bytes
    // give 1.5, and a size that cannot be read gives 0.
    const auto kilobytes = [&working]
    {
        const wxULongLong bytes = wxFileName::GetSize(working);
        return bytes == wxInvalidSize ? 0.0 : bytes.ToDouble() / 1024.0;
    };
    const double before = kilobytes();
    // The worker writes its result into the local `code` by reference, so that is read only after
    // DoModal has returned. The path is captured by value, which gives the worker its own copy.
    CUPDialog dialog(
        frame,
        [&code, working](tUPWorkerData* data)
        {
            data->SetText(LangString(IDS_MSG_CLEANING_UP_EXPERIMENT_FILE));
            code = CompactExperimentFile(working);
            return true;
        },
        nullptr, LangString(IDS_CLEANING_UP), false, true);
    dialog.DoModal();
    // A failure shows the SQLite code with its text and leaves the modified state alone. Success
    // changed the working file, so the experiment is marked as having something to save.
    if (code != SQLITE_OK)
        platform::Ui().MessageBox(FormatLang(IDS_MSG_DB_WRITE_ERROR, code, wxString(sqlite3_errstr(code))),
                                  LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    else
        m_Experiment.SetModified();
    m_Host.UpdateTitle();
    if (frame)
        frame->SetMessageString(IDS_READY);
    // Shown last, so that the status bar no longer reads "cleaning up" while this box waits for
    // its answer.
    if (code == SQLITE_OK)
        platform::Ui().MessageBox(FormatLang(IDS_MSG_CLEANED_UP_FMT, before, kilobytes()), "Morvena",
                                  MB_OK | MB_ICONINFORMATION);
}
