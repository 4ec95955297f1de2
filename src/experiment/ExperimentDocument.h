#pragma once

// The experiment's file: opening and saving it, the working copy every read and write goes to
// (made in the background, claimed, held open, recovered, found damaged), its paths, the flags
// the rest of the program tests, and the files whose fate waits for the save. The model it
// holds the file of fills and empties itself through IExperimentDocumentModel. User-interface
// thread, except the paths and the read-only flag, which workers read while the file stays open.

#include "db/DatabaseCopy.h"
#include "platform/OwnFile.h"

#include <wx/file.h>
#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The class of the drive an experiment lies on.
inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveLocal = 1;
inline constexpr int kDriveNetwork = 2;
inline constexpr int kDriveOptical = 3;

// From the file system the path's folder lies on (network and optical file systems by their
// magic numbers); a path beginning with two slashes or backslashes is a network path; a folder
// that does not exist is unknown.
int GetDriveClass(const wxString& path);

// The file exists, is an experiment file, and the user agreed to open it when it is older.
bool CheckExperimentVersion(const wxString& path);

// Where an experiment file's working copy lies beside it on a local drive: its whole name and a
// tilde, so that no two experiment files share one.
wxString LocalWorkingCopyPath(const wxString& path);

// The working copy an earlier session of the experiment at path left beside it: the one under its
// own name, else one under the name earlier versions gave (the last letter of the file's name
// replaced by a tilde) when no other file of the folder could have left it. Empty when there is
// none of ours; when such an earlier copy may be another file's, owners receives every file it
// may belong to, path among them.
wxString FindLeftWorkingCopy(const wxString& path, std::vector<wxString>* owners = nullptr);

// The working copy beside an experiment file that does not exist: a new experiment lives only in
// its working copy until its first save, and a run that ended before it left that copy alone.
// Empty when the file exists, or nothing of ours lies there.
wxString LeftCopyOfUnsavedExperiment(const wxString& path);

// A live process, this program in another session, holds the working copy: it is no leftover.
bool IsWorkingCopyInUse(const wxString& working);

// Renames a file or folder, never over anything; false when nothing moved.
bool MoveNoReplace(const wxString& from, const wxString& to);
// One path component, not "." or "..".
bool IsValidExperimentName(const wxString& name);

namespace SQLite
{
class Database;
}
struct tExperimentShell;

// What the document asks of the model whose file it holds.
class IExperimentDocumentModel
{
public:
    // The display options, then every view's state, into the file; nothing before the views exist.
    virtual void SaveViewStates() = 0;
    // Empties the model and puts its settings back to their defaults; closing also forgets the
    // current video.
    virtual void ClearModel(bool closing) = 0;
    // The model serves the workers' file requests and the settings' units from now on (true), or
    // no longer.
    virtual void AttachToFile(bool attach) = 0;
    // Reads the whole model from the opened working file, once it has the current schema.
    virtual void LoadModel(SQLite::Database& db) = 0;

protected:
    ~IExperimentDocumentModel() = default;
};

class CExperimentDocument
{
public:
    CExperimentDocument(IExperimentDocumentModel& model, const tExperimentShell& shell);
    ~CExperimentDocument();
    CExperimentDocument(const CExperimentDocument&) = delete;
    CExperimentDocument& operator=(const CExperimentDocument&) = delete;

    // Closes the open experiment first (the user may cancel); bNew: the file is being created.
    bool Open(const wxString& path, bool bNew);
    // False when the user cancelled or the changes could not be written back.
    bool Close(bool bKeepPanes);
    // Copies the working file back over the experiment file when there is something to save.
    bool Save(bool bDeleteWorkingCopy);
    bool SetWorkingPath(int driveClass);
    // The working copy from the experiment file; false leaves the working copy as it was.
    bool CreateWorkingCopy();
    // Waits for the working copy that opening started; when it could not be made, tells the
    // user, closes the experiment and returns false. True when there was none to wait for.
    // Without bWait a copy still running is left to run (the news of an earlier copy may
    // arrive after another experiment was opened).
    bool FinishWorkingCopy(bool bWait = true);
    bool IsWorkingCopyPending() const;
    // Moves the side folder, the file and the working copy to the name, in the same folder,
    // never over anything there; a failure moves back what moved. 0, or the text to show.
    int RenameFiles(const wxString& name);
    // Now, or when the changes are saved for a file of the saved state. Only files the program
    // names itself inside the side folder are ever deleted.
    void DeleteExperimentFile(const wxString& path);
    // The files made since the save (discard) or those put off till the save go; both lists empty.
    void DeleteSessionFiles(bool discard);
    // A file made since the last save, deleted when the changes are discarded.
    void AddSessionFile(const wxString& path) { m_SessionFiles.push_back(path); }
    const std::vector<wxString>& SessionFiles() const { return m_SessionFiles; }
    // Deletion put off until the changes are saved.
    const std::vector<wxString>& FilesToDelete() const { return m_FilesToDelete; }
    // Both lists empty, nothing deleted.
    void ForgetFiles();
    // Names another experiment file without opening it, for an object that only reads it (the
    // import upgrades its private copy against that file's folder).
    void NameOtherFile(const wxString& path) { SetPaths(path, path); }

    wxString GetExperimentPath() const;
    // The working copy, or the experiment file; it waits for a copy being made, empty when that
    // copy failed.
    wxString GetWorkingPath() const;
    bool IsOpen() const { return !GetExperimentPath().empty(); }
    bool IsLoading() const { return m_bLoading; }
    bool IsModified() const { return m_bModified; }
    bool IsNew() const { return m_bNew; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // With bShowMessage, a read-only experiment first says so (text 947).
    bool IsReadOnly(bool bShowMessage) const;
    // Nothing while read-only.
    void SetModified();
    // The flags back to those of a file just opened: unmodified, writable, not upgraded.
    void ClearFlags();
    // A view's state may go into the file: the file itself is written, or its working copy holds
    // changes to save anyway.
    bool TakesViewState() const;
    // The schema version before an upgrade at opening; -1 when none ran.
    int GetVersionBeforeUpgrade() const { return m_nVersionBeforeUpgrade; }
    void SetVersionBeforeUpgrade(int version) { m_nVersionBeforeUpgrade = version; }

    // The file name without folder and extension.
    wxString GetFileTitle() const;
    // "<path without extension>_files/".
    wxString GetFilesFolder() const;
    // The experiment file's folder with its final separator; empty when none is open.
    wxString GetFolder() const;
    // The stored form of a path: relative to the experiment's folder when it lies inside it.
    wxString GetRelativePath(const wxString& path) const;
    // The full path of a stored path.
    wxString GetAbsolutePath(const wxString& stored) const;

    // The flags as tests and benchmarks set up the state they start from; the program changes
    // them only by opening, saving and SetModified.
    void SetModifiedFlag(bool modified) { m_bModified = modified; }
    void SetReadOnlyFlag(bool readOnly) { m_bReadOnly = readOnly; }
    void SetNewFlag(bool isNew) { m_bNew = isNew; }
    void SetLoadingFlag(bool loading) { m_bLoading = loading; }
    // Where the drive class of a path comes from; tests stand in for network and optical drives.
    void SetDriveClassOf(std::function<int(const wxString& path)> driveClassOf)
    {
        m_DriveClassOf = std::move(driveClassOf);
    }
    // How the rename moves its files; tests make a move fail.
    void SetMove(std::function<bool(const wxString& from, const wxString& to)> move)
    {
        m_Move = std::move(move);
    }

private:
    IExperimentDocumentModel& m_Model;
    const tExperimentShell& m_Shell;

    std::function<int(const wxString& path)> m_DriveClassOf = GetDriveClass;
    std::function<bool(const wxString& from, const wxString& to)> m_Move = MoveNoReplace;

    std::atomic<bool> m_bNew{false};
    std::atomic<bool> m_bLoading{false};
    std::atomic<bool> m_bModified{false};
    // Mutable: the copy's check may find the file damaged while a reader asks for its path.
    mutable std::atomic<bool> m_bReadOnly{false};
    int m_nVersionBeforeUpgrade = -1;
    std::vector<wxString> m_FilesToDelete;
    std::vector<wxString> m_SessionFiles;

    // Guards the two paths, which workers read.
    mutable std::mutex m_pathMutex;
    wxString m_strPath;
    wxString m_strWorkingPath;
    // Kept open for reading while the working copy exists.
    wxFile m_WorkingFile;
    // Held from the moment the working copy is ours until it is deleted or left for a recovery,
    // so that another session never takes it for a leftover.
    platform::CFileClaim m_WorkingClaim;
    // Why the last working copy made on this thread failed.
    wxString m_strCopyError;
    // The working copy being made while the experiment is read from its own file; guarded by
    // m_pathMutex, since whoever asks for the working path waits for it.
    std::shared_ptr<CBackgroundDatabaseCopy> m_pPendingCopy;

    void SetPaths(const wxString& experiment, const wxString& working);
    // The working path as set, without waiting for a copy being made.
    wxString StoredWorkingPath() const;
    // Closes the held file and deletes the working copy, when there is one of our own.
    void DeleteWorkingCopy();
    // Holds the file open for reading; a working copy only while it is a file of our own.
    void HoldFile(const wxString& path);
    // A copy found damaged: read-only from now on, and the user told why.
    void ReportDamage(const wxString& damage);
    bool OpenWorkingFile(bool& bUpgradeRefused);
    bool UsesWorkingCopyFile() const;
    bool IsDeletableFile(const wxString& path) const;
    // Converts an older file that has no working copy on a copy that then replaces it.
    bool UpgradeThroughCopy(bool& bUpgradeRefused);
    void ReportOpenFailure(SQLite::Database& db, const wxString& path);
    // Claims the working copy found at opening; false, with the user told, when it is in use.
    bool ClaimFoundWorkingCopy(const wxString& working);
    // A copy in the background is only started where opening reads the experiment file itself.
    bool StartWorkingCopy();
    std::shared_ptr<CBackgroundDatabaseCopy> PendingCopy() const;
    std::shared_ptr<CBackgroundDatabaseCopy> TakePendingCopy();
    static void Call(const std::function<void()>& hook)
    {
        if (hook)
            hook();
    }
    // A refused opening leaves the home page when no experiment stays open.
    void ShowHomeUnlessOpen();
};
