#include "experiment/ExperimentDocument.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "db/StoredPath.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentShell.h"
#include "platform/OwnFile.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <sqlite3.h>

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// File systems whose files another machine may change or that cannot be written.
constexpr unsigned long kNfsMagic = 0x6969;
constexpr unsigned long kSmbMagic = 0x517B;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;
constexpr unsigned long kIso9660Magic = 0x9660;
constexpr unsigned long kUdfMagic = 0x15013346;

// Quietly: a file already gone is not an error here.
void RemoveIfExists(const wxString& path)
{
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

bool UsesWorkingCopy()
{
    return AppCore().m_Settings.UseTempFile;
}

void Warn(const wxString& text)
{
    platform::Ui().MessageBox(text, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

// What was found under a name the program wanted for a file of its own, for the user.
wxString DescribeFound(const platform::tFoundFile& found)
{
    switch (found.kind)
    {
    case platform::FoundFile::SymbolicLink:
        return FormatLang(IDS_FOUND_SYMBOLIC_LINK, found.linkTarget);
    case platform::FoundFile::Folder:
        return LangString(IDS_FOUND_FOLDER);
    case platform::FoundFile::Fifo:
        return LangString(IDS_FOUND_FIFO);
    case platform::FoundFile::Special:
        return LangString(IDS_FOUND_SPECIAL_FILE);
    case platform::FoundFile::OtherUsersFile:
        return FormatLang(IDS_FOUND_OTHER_USERS_FILE, static_cast<int>(found.owner));
    case platform::FoundFile::HardLinked:
        return LangString(IDS_FOUND_HARD_LINKED_FILE);
    case platform::FoundFile::Unreadable:
        return FormatLang(IDS_FOUND_UNREADABLE, platform::SystemErrorText(found.error));
    default:
        return wxString();
    }
}

// The file's write permission and its folder's: a save renames a new file over it.
bool IsReplaceable(const wxString& path)
{
    struct stat info = {};
    if (::stat(path.utf8_str(), &info) != 0)
        return true;
    // The write bits too: the superuser passes every access test.
    if ((info.st_mode & 0222) == 0 || ::access(path.utf8_str(), W_OK) != 0)
        return false;
    const wxString folder = wxFileName(path).GetPath();
    return ::access((folder.empty() ? wxString(".") : folder).utf8_str(), W_OK | X_OK) == 0;
}

// An experiment the user opened through a link of their own is saved into the file it names,
// the link staying as it was.
wxString SaveTarget(const wxString& path)
{
    if (platform::LookAtFile(path).kind != platform::FoundFile::SymbolicLink)
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(path.utf8_str(), resolved))
        return path;
    return wxString::FromUTF8(resolved);
}

// The name earlier versions gave the working copy, which two experiment files could share.
wxString EarlierWorkingCopyPath(const wxString& path)
{
    return path.Left(path.length() - 1) + "~";
}

// The files of the folder whose copy under the earlier name is the same as path's.
std::vector<wxString> EarlierCopySharers(const wxString& path)
{
    const wxFileName name(path);
    const wxString own = name.GetFullName();
    const wxString stem = own.Left(own.length() - 1);
    std::vector<wxString> sharers;
    wxDir dir(name.GetPath().empty() ? wxString(".") : name.GetPath());
    if (!dir.IsOpened())
        return sharers;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry))
    {
        if (entry != own && entry.length() == own.length() && entry.StartsWith(stem) && !entry.EndsWith("~"))
            sharers.push_back(name.GetPathWithSep() + entry);
    }
    std::sort(sharers.begin(), sharers.end());
    return sharers;
}

// Files' names, one a line, for a message.
wxString ListOfFiles(const std::vector<wxString>& files)
{
    wxString list;
    for (const wxString& file : files)
        list += "\"" + file + "\"\n";
    return list;
}

// A stable short mark of a path, so that copies of same-named files of different folders differ.
std::uint32_t PathMark(const wxString& path)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : path.utf8_string())
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

} // namespace

int GetDriveClass(const wxString& path)
{
    if (path.StartsWith("\\\\") || path.StartsWith("//"))
        return kDriveNetwork;
    wxFileName name(path);
    if (!name.IsOk() || name.GetFullName().empty())
        return kDriveUnknown;
    name.MakeAbsolute();
    struct statfs info = {};
    if (::statfs(name.GetPath().utf8_str(), &info) != 0)
        return kDriveUnknown;
    switch (static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL)
    {
    case kNfsMagic:
    case kSmbMagic:
    case kCifsMagic:
    case kSmb2Magic:
        return kDriveNetwork;
    case kIso9660Magic:
    case kUdfMagic:
        return kDriveOptical;
    default:
        return kDriveLocal;
    }
}

wxString LocalWorkingCopyPath(const wxString& path)
{
    return path + "~";
}

wxString FindLeftWorkingCopy(const wxString& path, std::vector<wxString>* owners)
{
    if (owners)
        owners->clear();
    if (path.length() < 2)
        return wxString();
    const wxString own = LocalWorkingCopyPath(path);
    if (platform::LookAtFile(own).kind == platform::FoundFile::OwnFile)
        return own;
    const wxString earlier = EarlierWorkingCopyPath(path);
    if (earlier == path || platform::LookAtFile(earlier).kind != platform::FoundFile::OwnFile)
        return wxString();
    std::vector<wxString> sharers = EarlierCopySharers(path);
    if (sharers.empty())
        return earlier;
    if (owners)
    {
        sharers.insert(sharers.begin(), path);
        *owners = std::move(sharers);
    }
    return wxString();
}

bool IsWorkingCopyInUse(const wxString& working)
{
    return platform::IsFileClaimed(working) || IsClaimedCopyInProgress(working);
}

wxString LeftCopyOfUnsavedExperiment(const wxString& path)
{
    if (path.length() < 2 || !path.Lower().EndsWith(".mvdb"))
        return wxString();
    struct stat info = {};
    if (::stat(path.utf8_str(), &info) == 0 || errno != ENOENT)
        return wxString();
    return FindLeftWorkingCopy(path);
}

bool CheckExperimentVersion(const wxString& path)
{
    // Only a name that is really not there "does not exist": a folder on the way that cannot be
    // searched, a file used as a folder or a link loop says what the system found.
    struct stat info = {};
    if (::stat(path.utf8_str(), &info) != 0)
    {
        const int error = errno;
        if (error == ENOENT)
            Warn(FormatLang(IDS_MSG_FILE_DOES_NOT_EXIST, path));
        else
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, path, platform::SystemErrorText(error)));
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        const wxString reason = S_ISDIR(info.st_mode)    ? platform::SystemErrorText(EISDIR)
                                : S_ISFIFO(info.st_mode) ? LangString(IDS_FOUND_FIFO)
                                                         : LangString(IDS_FOUND_SPECIAL_FILE);
        Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, path, reason));
        return false;
    }
    // Read-only: a file that is refused is never opened for writing, not even for a moment.
    SQLite::Database db;
    if (!OpenExperimentDb(db, &path, true, true, false))
    {
        Warn(FormatLang(IDS_MSG_FILE_CORRUPTED, path));
        return false;
    }
    int version = -1;
    {
        SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
        if (t.MoveFirst())
            version = t->GetInt("Value");
    }
    db.Close();
    if (version >= kExperimentSchemaVersion)
        return true;
    const int answer =
        platform::Ui().MessageBox(FormatLang(IDS_MSG_UPGRADE_OLDER_EXPERIMENT, wxFileName(path).GetName()),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES;
}

CExperimentDocument::CExperimentDocument(IExperimentDocumentModel& model, const tExperimentShell& shell)
    : m_Model(model), m_Shell(shell)
{
}

CExperimentDocument::~CExperimentDocument() = default;

bool CExperimentDocument::TakesViewState() const
{
    return !UsesWorkingCopy() || (!m_bReadOnly && m_bModified);
}

void CExperimentDocument::ClearFlags()
{
    m_bModified = false;
    m_bReadOnly = false;
    m_nVersionBeforeUpgrade = -1;
}

void CExperimentDocument::ForgetFiles()
{
    m_FilesToDelete.clear();
    m_SessionFiles.clear();
}

wxString CExperimentDocument::GetExperimentPath() const
{
    std::lock_guard lock(m_pathMutex);
    return m_strPath;
}

wxString CExperimentDocument::GetWorkingPath() const
{
    std::shared_ptr<CBackgroundDatabaseCopy> pending;
    wxString path;
    {
        std::lock_guard lock(m_pathMutex);
        if (m_strPath.empty())
            return wxString();
        path = UsesWorkingCopy() || m_bReadOnly ? m_strWorkingPath : m_strPath;
        pending = m_pPendingCopy;
    }
    // Nothing reads or writes the working copy before it is complete.
    if (pending && !pending->Wait())
        return wxString();
    // A damaged copy takes no write, from the moment it is known.
    if (pending && !pending->GetDamage().empty())
        m_bReadOnly = true;
    return path;
}

bool CExperimentDocument::IsWorkingCopyPending() const
{
    return PendingCopy() != nullptr;
}

std::shared_ptr<CBackgroundDatabaseCopy> CExperimentDocument::PendingCopy() const
{
    std::lock_guard lock(m_pathMutex);
    return m_pPendingCopy;
}

std::shared_ptr<CBackgroundDatabaseCopy> CExperimentDocument::TakePendingCopy()
{
    std::lock_guard lock(m_pathMutex);
    return std::exchange(m_pPendingCopy, nullptr);
}

wxString CExperimentDocument::StoredWorkingPath() const
{
    std::lock_guard lock(m_pathMutex);
    return m_strWorkingPath;
}

void CExperimentDocument::SetPaths(const wxString& experiment, const wxString& working)
{
    std::lock_guard lock(m_pathMutex);
    m_strPath = experiment;
    m_strWorkingPath = working;
}

bool CExperimentDocument::IsReadOnly(bool bShowMessage) const
{
    if (m_bReadOnly && bShowMessage)
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
    return m_bReadOnly;
}

void CExperimentDocument::HoldFile(const wxString& path)
{
    m_WorkingFile.Close();
    if (path.empty())
        return;
    // The experiment file itself may be the user's own link; the working copy never is.
    const int fd = path == GetExperimentPath() ? ::open(path.utf8_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                                               : platform::OpenOwnFile(path, O_RDONLY);
    if (fd >= 0)
        m_WorkingFile.Attach(fd);
}

void CExperimentDocument::SetModified()
{
    if (m_bReadOnly)
        return;
    m_bModified = true;
    if (UsesWorkingCopy())
        platform::Ui().RefreshMainTitle();
}

wxString CExperimentDocument::GetFileTitle() const
{
    return wxFileName(GetExperimentPath()).GetName();
}

wxString CExperimentDocument::GetFilesFolder() const
{
    const wxFileName name(GetExperimentPath());
    return name.GetPathWithSep() + name.GetName() + "_files/";
}

wxString CExperimentDocument::GetFolder() const
{
    const wxString path = GetExperimentPath();
    return path.empty() ? wxString() : wxFileName(path).GetPathWithSep();
}

wxString CExperimentDocument::GetRelativePath(const wxString& path) const
{
    return MakeStoredPath(path, GetFolder());
}

wxString CExperimentDocument::GetAbsolutePath(const wxString& stored) const
{
    return ResolveStoredPath(stored, GetFolder());
}

bool CExperimentDocument::SetWorkingPath(int driveClass)
{
    std::lock_guard lock(m_pathMutex);
    m_strWorkingPath.clear();
    if (m_strPath.empty())
        return false;
    switch (driveClass)
    {
    case kDriveLocal:
        m_strWorkingPath = LocalWorkingCopyPath(m_strPath);
        m_bReadOnly = false;
        return true;
    case kDriveNetwork:
    case kDriveOptical:
    {
        const wxString folder = GetAppDataFolder();
        if (folder.empty())
            return false;
        const wxString name = wxFileName(m_strPath).GetFullName();
        m_strWorkingPath = wxString::Format("%s/%s-%08x~", folder, name, PathMark(m_strPath));
        m_bReadOnly = true;
        return true;
    }
    default:
        return false;
    }
}

bool CExperimentDocument::CreateWorkingCopy()
{
    const wxString path = GetExperimentPath();
    const wxString working = StoredWorkingPath();
    const bool toCopy = UsesWorkingCopy() || m_bReadOnly;
    if (toCopy)
    {
        if (working.empty())
            return false;
        m_WorkingFile.Close();
        tDatabaseCopyError error;
        wxString damage;
        int claim = -1;
        if (!CopyDatabaseFile(path, working, error, nullptr, &damage, &claim))
        {
            m_strCopyError = DescribeCopyError(error);
            HoldFile(working);
            return false;
        }
        m_WorkingClaim.Adopt(claim);
        ReportDamage(damage);
    }
    m_bModified = false;
    if (UsesWorkingCopy())
        platform::Ui().RefreshMainTitle();
    HoldFile(toCopy ? working : path);
    return true;
}

bool CExperimentDocument::StartWorkingCopy()
{
    // A read-only experiment is read from its copy, which must therefore be complete first.
    if (m_bReadOnly || !UsesWorkingCopy())
        return CreateWorkingCopy();
    const wxString working = StoredWorkingPath();
    if (working.empty())
        return false;
    m_WorkingFile.Close();
    auto copy = std::make_shared<CBackgroundDatabaseCopy>(GetExperimentPath(), working,
                                                          m_Shell.m_WorkingCopyDone, true, true);
    {
        std::lock_guard lock(m_pathMutex);
        m_pPendingCopy = std::move(copy);
    }
    m_bModified = false;
    platform::Ui().RefreshMainTitle();
    return true;
}

void CExperimentDocument::ReportDamage(const wxString& damage)
{
    if (damage.empty())
        return;
    m_bReadOnly = true;
    m_bModified = false;
    Warn(FormatLang(IDS_MSG_EXPERIMENT_DAMAGED, GetExperimentPath(), damage));
    platform::Ui().RefreshMainTitle();
}

bool CExperimentDocument::FinishWorkingCopy(bool bWait)
{
    const std::shared_ptr<CBackgroundDatabaseCopy> copy = PendingCopy();
    if (!copy || (!bWait && !copy->IsFinished()))
        return true;
    tDatabaseCopyError error;
    const bool copied = copy->Wait(&error);
    {
        std::lock_guard lock(m_pathMutex);
        if (m_pPendingCopy == copy)
            m_pPendingCopy.reset();
    }
    if (copied)
    {
        if (const int claim = copy->TakeClaim(); claim >= 0)
            m_WorkingClaim.Adopt(claim);
        ReportDamage(copy->GetDamage());
        const wxString working = GetWorkingPath();
        if (!m_WorkingFile.IsOpened())
            HoldFile(working);
        return true;
    }
    Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, GetExperimentPath(), DescribeCopyError(error)));
    // Without the copy no change could be written: closing loses nothing.
    m_bModified = false;
    Close(false);
    return false;
}

void CExperimentDocument::DeleteWorkingCopy()
{
    if (const auto copy = TakePendingCopy())
        copy->Cancel();
    const wxString working = StoredWorkingPath();
    m_WorkingFile.Close();
    // Never the experiment file itself, whatever the paths say, nor anything not ours.
    if (!working.empty() && working != GetExperimentPath())
    {
        platform::RemoveOwnFile(working);
        platform::RemoveOwnFile(working + "-journal");
    }
    m_WorkingClaim.Release();
}

bool CExperimentDocument::ClaimFoundWorkingCopy(const wxString& working)
{
    bool inUse = IsClaimedCopyInProgress(working);
    if (!inUse && platform::LookAtFile(working).kind == platform::FoundFile::OwnFile)
        inUse = m_WorkingClaim.Claim(working) == platform::CFileClaim::Result::InUse;
    if (inUse)
        Warn(FormatLang(IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE, GetExperimentPath(), working));
    return !inUse;
}

bool CExperimentDocument::Save(bool bDeleteWorkingCopy)
{
    m_Model.SaveViewStates();
    const wxString path = GetExperimentPath();
    const wxString working = GetWorkingPath();
    // A read-only experiment is never written back, and without a copy there is nothing to copy.
    if (m_bReadOnly || working == path || (!m_bModified && m_nVersionBeforeUpgrade == -1))
    {
        if (bDeleteWorkingCopy && working != path)
            DeleteWorkingCopy();
        if (working == path && !m_bReadOnly)
            m_bModified = false;
        return true;
    }
    if (!wxFileName::FileExists(working))
        return false;
    tDatabaseCopyError error;
    if (!CopyDatabaseFile(working, SaveTarget(path), error))
    {
        Warn(FormatLang(IDS_MSG_EXPERIMENT_NOT_SAVED, path, DescribeCopyError(error)));
        return false;
    }
    DeleteSessionFiles(false);
    if (m_Shell.m_PostStatus)
        m_Shell.m_PostStatus(kStatusTestChanged, 1);
    if (bDeleteWorkingCopy)
        DeleteWorkingCopy();
    m_bModified = false;
    m_bNew = false;
    m_nVersionBeforeUpgrade = -1;
    if (UsesWorkingCopy())
        platform::Ui().RefreshMainTitle();
    return true;
}

bool CExperimentDocument::UpgradeThroughCopy(bool& bUpgradeRefused)
{
    const wxString path = GetExperimentPath();
    const wxString scratch = StoredWorkingPath();
    tDatabaseCopyError error;
    if (scratch.empty() || !CopyDatabaseFile(path, scratch, error))
    {
        Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY, path));
        return false;
    }
    bool upgraded = false;
    {
        SQLite::Database copy;
        if (copy.Open(scratch) == SQLITE_OK)
            upgraded = m_Shell.m_UpgradeDb(copy);
    }
    // The converted copy replaces the file in one rename, once its transaction is committed.
    if (!upgraded || !wxRenameFile(scratch, path, true))
    {
        RemoveIfExists(scratch);
        if (upgraded)
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY, path));
        bUpgradeRefused = true;
        return false;
    }
    return true;
}

bool CExperimentDocument::OpenWorkingFile(bool& bUpgradeRefused)
{
    SQLite::Database db;
    // While its working copy is being made the experiment is read from its own file, which
    // holds the same; nothing is written before the copy is complete.
    const wxString path = GetExperimentPath();
    const std::shared_ptr<CBackgroundDatabaseCopy> pending = PendingCopy();
    if (!OpenExperimentDb(db, pending ? &path : nullptr, false, true, true))
    {
        ReportOpenFailure(db, pending ? path : GetWorkingPath());
        return false;
    }
    // The oldest files have no version row: they are converted too, never in place.
    int version = 0;
    {
        SQLite::TablePtr t = db.Query("select Value from Infos where name='VersionDB'");
        if (t.MoveFirst())
            version = t->GetInt("Value");
    }
    if (pending && (m_Shell.m_UpgradeDb || version != kExperimentSchemaVersion))
    {
        // A conversion writes, and only ever to the copy.
        db.Close();
        tDatabaseCopyError error;
        if (!pending->Wait(&error))
        {
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, path, DescribeCopyError(error)));
            return false;
        }
        if (!OpenExperimentDb(db, nullptr, false, true, true))
        {
            ReportOpenFailure(db, GetWorkingPath());
            return false;
        }
    }
    if (m_Shell.m_UpgradeDb && version != kExperimentSchemaVersion && !UsesWorkingCopy() && !m_bReadOnly)
    {
        // Without a working copy a conversion still never leaves the file half converted.
        db.Close();
        if (!UpgradeThroughCopy(bUpgradeRefused))
            return false;
        if (!OpenExperimentDb(db, nullptr, false, true, true))
        {
            ReportOpenFailure(db, GetWorkingPath());
            return false;
        }
    }
    else if (m_Shell.m_UpgradeDb)
    {
        if (!m_Shell.m_UpgradeDb(db))
        {
            bUpgradeRefused = true;
            return false;
        }
    }
    else if (version != kExperimentSchemaVersion)
    {
        // Without the converter a file of another schema would be read and written wrongly.
        Warn(version > kExperimentSchemaVersion ? LangString(IDS_MSG_EXPERIENCE_WAS_CREATED_NEWER)
                                                : FormatLang(IDS_MSG_FILE_CORRUPTED, GetExperimentPath()));
        bUpgradeRefused = true;
        return false;
    }

    // The side folder is made by whatever first puts a file in it.
    m_Model.LoadModel(db);
    return true;
}

void CExperimentDocument::ReportOpenFailure(SQLite::Database& db, const wxString& path)
{
    const int code = db.GetLastError();
    const wxString message = db.GetErrorMessage();
    db.Close();
    if (!wxFileName::FileExists(path))
        Warn(FormatLang(IDS_UNABLE_TO_CREATE_FILE, path));
    else if (code == SQLITE_NOTADB)
        Warn(FormatLang(IDS_MSG_FILE_CORRUPTED, path));
    else
        Warn(FormatLang(IDS_MSG_DB_READ_ERROR, code, message));
}

void CExperimentDocument::ShowHomeUnlessOpen()
{
    if (!IsOpen())
    {
        Call(m_Shell.m_ShowHome);
        Call(m_Shell.m_UpdateCategories);
    }
}

bool CExperimentDocument::Open(const wxString& path, bool bNew)
{
    // The file is accepted before the open experiment is closed: a file that cannot be opened
    // leaves the experiment the user works on open.
    // A new experiment that was never saved is all in the working copy its last run left.
    const wxString leftNew = bNew || !UsesWorkingCopy() ? wxString() : LeftCopyOfUnsavedExperiment(path);
    const bool recoverNew =
        !leftNew.empty() && (m_DriveClassOf ? m_DriveClassOf(path) : GetDriveClass(path)) == kDriveLocal;
    if (recoverNew && IsWorkingCopyInUse(leftNew))
    {
        // Its only record is the other session's to save.
        Warn(FormatLang(IDS_MSG_EXPERIMENT_OPEN_ELSEWHERE, path, leftNew));
        ShowHomeUnlessOpen();
        return false;
    }
    if (recoverNew)
    {
        const wxFileName left(leftNew);
        const wxDateTime modified = left.GetModificationTime();
        const int answer = platform::Ui().MessageBox(
            FormatLang(IDS_MSG_NEW_NOT_PROPERLY_SAVED, path, left.GetSize().ToDouble() / 1024.0,
                       modified.IsValid() ? FormatDateTime(modified.GetTicks(), true) : wxString()),
            LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES)
        {
            ShowHomeUnlessOpen();
            return false;
        }
    }
    if (!bNew && !recoverNew && !CheckExperimentVersion(path))
    {
        ShowHomeUnlessOpen();
        return false;
    }
    if (!Close(true))
        return false;
    m_bNew = bNew || recoverNew;
    Call(m_Shell.m_ShowExperiment);

    m_FilesToDelete.clear();
    m_SessionFiles.clear();
    SetPaths(path, wxString());
    m_bModified = false;
    if (UsesWorkingCopy())
        platform::Ui().RefreshMainTitle();
    m_Model.ClearModel(false);
    if (path.empty())
        return false;

    m_bLoading = true;
    Call(m_Shell.m_ShowLoading);
    Call(m_Shell.m_PumpMessages);

    const int driveOfFile = m_DriveClassOf ? m_DriveClassOf(path) : GetDriveClass(path);
    int driveClass = driveOfFile;
    // A file the user may not replace is opened as one on a drive that cannot be written.
    if (driveClass == kDriveLocal && !bNew && wxFileName::FileExists(path) && !IsReplaceable(path))
        driveClass = kDriveOptical;
    const bool haveWorkingPath = SetWorkingPath(driveClass);
    const wxString working = StoredWorkingPath();
    const bool copyUsed = haveWorkingPath && (UsesWorkingCopy() || m_bReadOnly);
    if (copyUsed)
    {
        // A process id names a process of this machine only: on a share the copy may belong to a
        // save running on another one.
        if (driveOfFile == kDriveLocal)
            RemoveLeftTemporaryCopies(path);
        RemoveLeftTemporaryCopies(working);
    }

    bool cancelled = false;
    bool takenOver = false;
    if (copyUsed && driveClass == kDriveLocal && UsesWorkingCopy() && !bNew)
    {
        // A copy an earlier version left under the name it gave takes the name of its file, once
        // it is sure whose it is; one that may be another file's is not touched.
        std::vector<wxString> owners;
        const wxString left = recoverNew ? leftNew : FindLeftWorkingCopy(path, &owners);
        if (!owners.empty())
            Warn(FormatLang(IDS_MSG_EARLIER_WORKING_COPY_UNCLEAR, EarlierWorkingCopyPath(path),
                            ListOfFiles(owners), path));
        if (!left.empty() && left != working && !MoveNoReplace(left, working))
        {
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, path, platform::SystemErrorText(errno)));
            cancelled = true;
        }
    }
    const platform::tFoundFile found = platform::LookAtFile(working);
    const platform::tFoundFile journal = platform::LookAtFile(working + "-journal");
    if (!cancelled && copyUsed &&
        (!platform::IsMissingOrOwnFile(found) || !platform::IsMissingOrOwnFile(journal)))
    {
        // Planted or not, it is not ours: using, replacing or deleting it could reach another
        // file through it.
        const bool copyBad = !platform::IsMissingOrOwnFile(found);
        Warn(FormatLang(IDS_MSG_WORKING_COPY_NOT_OURS, path, copyBad ? working : working + "-journal",
                        DescribeFound(copyBad ? found : journal)));
        cancelled = true;
    }
    else if (cancelled || (copyUsed && !ClaimFoundWorkingCopy(working)))
        cancelled = true;
    else if (recoverNew)
    {
        takenOver = true;
        Call(m_Shell.m_DeleteTempVideoFile);
    }
    else if (driveClass == kDriveLocal && UsesWorkingCopy() && found.kind == platform::FoundFile::OwnFile)
    {
        const wxFileName left(working);
        const double kb = static_cast<double>(left.GetSize().ToDouble()) / 1024.0;
        const wxDateTime modified = left.GetModificationTime();
        const wxString when =
            modified.IsValid() ? FormatDateTime(modified.GetTicks(), true) : wxString("Invalid DateTime");
        const int answer =
            platform::Ui().MessageBox(FormatLang(IDS_MSG_NOT_PROPERLY_SAVED_OF, path, working, kb, when),
                                      LangString(IDS_CONFIRMATION), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDYES)
            takenOver = true;
        else if (answer != IDNO)
            cancelled = true;
        Call(m_Shell.m_DeleteTempVideoFile);
    }
    else if (driveClass == kDriveNetwork)
    {
        const int answer = platform::Ui().MessageBox(FormatLang(IDS_MSG_NETWORK_DRIVE, path),
                                                     LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING);
        cancelled = answer != IDYES;
    }

    bool result = false;
    if (cancelled)
    {
        m_WorkingClaim.Release();
        SetPaths(wxString(), wxString());
        m_bReadOnly = false;
    }
    else
    {
        m_Model.AttachToFile(true);
        if (takenOver)
            SetModified();
        bool upgradeRefused = false;
        bool opened = false;
        if (!haveWorkingPath)
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY, path));
        else if ((UsesWorkingCopy() || m_bReadOnly) && !takenOver && wxFileName::FileExists(path) &&
                 !StartWorkingCopy())
            Warn(FormatLang(IDS_MSG_UNABLE_TO_OPEN_COPY_BECAUSE, path, m_strCopyError));
        else
        {
            if (!IsWorkingCopyPending() && !m_WorkingFile.IsOpened())
                HoldFile(GetWorkingPath());
            opened = OpenWorkingFile(upgradeRefused);
        }
        result = opened;
        if (!opened)
        {
            if (takenOver)
            {
                // The recovered copy may hold the only record of the last session's work.
                m_WorkingFile.Close();
                m_WorkingClaim.Release();
                Warn(FormatLang(IDS_MSG_RECOVERED_COPY_KEPT, working));
            }
            else if (UsesWorkingCopy() || m_bReadOnly)
                DeleteWorkingCopy();
            m_WorkingFile.Close();
            m_Model.AttachToFile(false);
            SetPaths(wxString(), wxString());
            m_Model.ClearModel(false);
        }
    }
    m_bLoading = false;
    Call(m_Shell.m_UpdateCategories);
    // The refresh Close asked for may already have run inside a question of the opening, and then
    // showed the panes of an experiment still loading.
    if (result)
        Call(m_Shell.m_RefreshPanes);
    return result;
}

bool CExperimentDocument::Close(bool bKeepPanes)
{
    const bool wasOpen = IsOpen();
    if (wasOpen && !m_bLoading)
    {
        if (!UsesWorkingCopy())
        {
            m_Model.SaveViewStates();
        }
        else
        {
            if (m_bReadOnly || !m_bModified)
            {
                m_Model.SaveViewStates();
                m_WorkingFile.Close();
            }
            else
            {
                const int answer = platform::Ui().MessageBox(
                    FormatLang(IDS_MSG_WANT_SAVE_CHANGES_EXPERIMENT, GetFileTitle()),
                    LangString(IDS_CONFIRMATION), MB_YESNOCANCEL | MB_ICONQUESTION);
                if (answer != IDYES && answer != IDNO)
                    return false;
                m_Model.SaveViewStates();
                m_WorkingFile.Close();
                if (answer == IDYES)
                {
                    tDatabaseCopyError error;
                    if (!CopyDatabaseFile(GetWorkingPath(), SaveTarget(GetExperimentPath()), error))
                    {
                        Warn(FormatLang(IDS_MSG_EXPERIMENT_NOT_SAVED, GetExperimentPath(),
                                        DescribeCopyError(error)));
                        HoldFile(GetWorkingPath());
                        return false;
                    }
                    m_bModified = false;
                    platform::Ui().RefreshMainTitle();
                    for (const wxString& file : m_FilesToDelete)
                        RemoveIfExists(file);
                    m_FilesToDelete.clear();
                }
                else
                {
                    for (const wxString& file : m_SessionFiles)
                        RemoveIfExists(file);
                    m_SessionFiles.clear();
                }
            }
            DeleteWorkingCopy();
            const wxString path = GetExperimentPath();
            if (!wxFileName::FileExists(path) && m_Shell.m_ForgetRecentFile)
                m_Shell.m_ForgetRecentFile(path);
        }
        Call(m_Shell.m_CloseVideoSources);
        // The system removes only a folder with nothing in it, and never one reached through a link.
        if (!m_bReadOnly)
        {
            wxString folder = GetFilesFolder();
            folder.RemoveLast();
            ::rmdir(folder.utf8_str());
        }
        m_WorkingFile.Close();
        m_WorkingClaim.Release();
        m_Model.AttachToFile(false);
        SetPaths(wxString(), wxString());
    }
    m_Model.ClearModel(true);
    if (wasOpen && !bKeepPanes)
    {
        Call(m_Shell.m_ShowHome);
        Call(m_Shell.m_UpdateCategories);
    }
    platform::Ui().RefreshMainTitle();
    Call(m_Shell.m_RefreshPanes);
    return true;
}
