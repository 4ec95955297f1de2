// Renaming the experiment, and the files whose fate waits for the changes to be saved.
#include "experiment/ExperimentDocument.h"

#include "core/AppCore.h"
#include "experiment/ExperimentShell.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace
{

// True for anything that occupies the name, a dangling symbolic link included, because lstat does
// not follow links. An empty path counts as absent.
bool Exists(const wxString& path)
{
    struct stat st;
    return !path.empty() && lstat(path.utf8_string().c_str(), &st) == 0;
}

} // namespace

// Never over something already there: a name taken since the check is refused, not replaced.
bool MoveNoReplace(const wxString& from, const wxString& to)
{
    // The flag has the kernel test the target and rename in one step, so nothing can slip in
    // between. An existing target gives false and leaves both names as they were.
    return renameat2(AT_FDCWD, from.utf8_string().c_str(), AT_FDCWD, to.utf8_string().c_str(),
                     RENAME_NOREPLACE) == 0;
}

namespace
{

wxString WithoutSeparator(const wxString& folder)
{
    return folder.EndsWith("/") ? folder.Left(folder.length() - 1) : folder;
}

} // namespace

bool IsValidExperimentName(const wxString& name)
{
    // The length 3 is needed: without it the string would end at the NUL, and a name holding one
    // would pass.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(wxString("/\\\0", 3)) == wxString::npos;
}

// Every check comes before the first move. Then the side folder, the experiment file and the
// working copy move in that order, and a failed move undoes the earlier ones in reverse. The
// unchanged name is refused too, since its file already exists.
int CExperimentDocument::RenameFiles(const wxString& name)
{
    if (!IsOpen() || m_bLoading)
        return IDS_MSG_UNABLE_RENAME_EXPERIMENT_FILE;
    // The copy being made would be written to the old name.
    if (IsWorkingCopyPending() && !FinishWorkingCopy())
        return IDS_MSG_UNABLE_RENAME_EXPERIMENT_FILE;
    const wxString oldPath = GetExperimentPath();
    const wxString oldFolder = WithoutSeparator(GetFilesFolder());
    const wxString oldWorking = StoredWorkingPath();
    const bool moveCopy = UsesWorkingCopyFile();
    const wxString newPath = wxString::Format("%s%s.mvdb", GetFolder(), name);
    const wxString newWorking = LocalWorkingCopyPath(newPath);
    // Only the last extension is dropped: the name "a.b" gives "a.b.mvdb" and the side folder
    // "a.b_files".
    const wxFileName parts(newPath);
    const wxString newFolder = parts.GetPathWithSep() + parts.GetName() + "_files";
    if (!IsValidExperimentName(name) || Exists(newPath) || Exists(newFolder) ||
        (moveCopy && Exists(newWorking)))
        return IDS_MSG_UNABLE_RENAME_EXPERIMENT_FILE;

    const bool hadFolder = Exists(oldFolder);
    if (hadFolder && !m_Move(oldFolder, newFolder))
        return IDS_MSG_UNABLE_RENAME_FOLDER;
    auto folderBack = [&]
    {
        if (hadFolder)
            m_Move(newFolder, oldFolder);
    };
    if (!m_Move(oldPath, newPath))
    {
        folderBack();
        return IDS_MSG_UNABLE_RENAME_FILE;
    }
    if (moveCopy)
    {
        // The held handle is reopened under whichever name the copy ends up with, the old one when
        // its move fails.
        m_WorkingFile.Close();
        if (!m_Move(oldWorking, newWorking))
        {
            m_WorkingFile.Open(oldWorking, wxFile::read);
            m_Move(newPath, oldPath);
            folderBack();
            return IDS_MSG_UNABLE_RENAME_FILE;
        }
    }
    SetPaths(newPath, moveCopy || !m_bReadOnly ? newWorking : oldWorking);
    if (moveCopy)
        m_WorkingFile.Open(newWorking, wxFile::read);
    // Pending deletions and files made since the save now lie in the new side folder.
    const wxString oldPrefix = oldFolder + "/", newPrefix = newFolder + "/";
    // With run1 renamed to run2, "/data/run1_files/Video_3.mvf" becomes
    // "/data/run2_files/Video_3.mvf". Left with the old prefix, the entries would fail
    // IsDeletableFile, which compares against the current side folder.
    for (auto* list : {&m_FilesToDelete, &m_SessionFiles})
        for (wxString& file : *list)
            if (file.StartsWith(oldPrefix))
                file = newPrefix + file.Mid(oldPrefix.length());
    if (m_Shell.m_RenameRecentFile)
        m_Shell.m_RenameRecentFile(oldPath, newPath);
    return 0;
}

bool CExperimentDocument::UsesWorkingCopyFile() const
{
    return AppCore().m_Settings.UseTempFile && !m_bReadOnly;
}

bool CExperimentDocument::IsDeletableFile(const wxString& path) const
{
    // Only files the program names itself, inside the side folder, ever go.
    const wxFileName file(path);
    if (!file.IsAbsolute() || path.Contains("/../") || path.Contains("/./"))
        return false;
    // Equality, not a prefix test, so a file in a subfolder is refused as well.
    const wxString folder = GetFilesFolder();
    if (folder.empty() || file.GetPathWithSep() != folder)
        return false;
    // A missing file passes; a directory or a symbolic link does not.
    struct stat st;
    if (lstat(path.utf8_string().c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    // The whole name must match: Test_12.mvf, Test_12_3.mvf and Video_7.mvf pass, Video_7_1.mvf
    // does not.
    static const std::regex names(R"((Test_[0-9]+(_[0-9]+)?|Video_[0-9]+)\.mvf)");
    return std::regex_match(file.GetFullName().utf8_string(), names);
}

void CExperimentDocument::DeleteExperimentFile(const wxString& path)
{
    if (!IsDeletableFile(path))
        return;
    bool made = false;
    // Without working copies there is no saved state to go back to, so the file goes at once and
    // neither list is touched.
    if (AppCore().m_Settings.UseTempFile)
    {
        const auto it = std::find(m_SessionFiles.rbegin(), m_SessionFiles.rend(), path);
        made = it != m_SessionFiles.rend();
        if (!made)
        {
            // It belongs to the saved state: it goes when the changes are saved.
            m_FilesToDelete.push_back(path);
            return;
        }
    }
    if (m_Shell.m_ReleaseVideoFile)
        m_Shell.m_ReleaseVideoFile(path);
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
    // The entry stays while the file could not be removed, so a later discard tries again. base()
    // points one past the match: for a match at index 1 it gives 2, hence the minus 1.
    if (made && !wxFileName::FileExists(path))
        m_SessionFiles.erase(std::find(m_SessionFiles.rbegin(), m_SessionFiles.rend(), path).base() - 1);
}

// Must run while the paths still name the experiment the files belong to, since IsDeletableFile
// checks each one against its side folder.
void CExperimentDocument::DeleteSessionFiles(bool discard)
{
    Call(m_Shell.m_CloseVideoSources);
    // The engines' threads let go of their files.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const wxString& file : discard ? m_SessionFiles : m_FilesToDelete)
        if (IsDeletableFile(file) && wxFileName::FileExists(file))
            wxRemoveFile(file);
    m_SessionFiles.clear();
    m_FilesToDelete.clear();
}
