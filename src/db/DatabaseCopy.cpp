#include "db/DatabaseCopy.h"

#include "db/SQLite.h"
#include "db/Transaction.h"
#include "platform/OwnFile.h"

#include <sqlite3.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

// Bytes copied between two looks at the cancel flag.
constexpr size_t kChunk = 64 << 20;

// A busy source is retried this often, 50 ms apart, before the copy gives up.
constexpr int kBusyRetries = 20;

bool SyncPath(const wxString& path, bool folder)
{
    const int fd = ::open(path.utf8_str(), (folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return synced;
}

using Kind = tDatabaseCopyError::Kind;

bool Fail(tDatabaseCopyError& error, Kind kind, const wxString& path, int code = 0,
          const wxString& detail = wxString())
{
    error = {kind, path, code, detail};
    return false;
}

bool FailErrno(tDatabaseCopyError& error, const wxString& path)
{
    return Fail(error, Kind::System, path, errno);
}

bool FailDb(tDatabaseCopyError& error, const SQLite::Database& db, const wxString& path, int code)
{
    return Fail(error, Kind::Database, path, code, db.GetErrorMessage());
}

void RemoveIfExists(const wxString& path)
{
    platform::RemoveOwnFile(path);
}

// The process id lets a later opening tell the leftover of a killed copy from the copy another
// program is making right now.
int CreateTemporaryBeside(const wxString& folder, const wxString& name, wxString& temp)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const wxString prefix =
        wxString::Format("%s/%s%ld.", folder, TemporaryCopyPrefix(name), static_cast<long>(::getpid()));
    unsigned seed = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr));
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        wxString suffix;
        for (int i = 0; i < 6; ++i)
        {
            seed = seed * 1103515245u + 12345u + static_cast<unsigned>(std::clock());
            suffix += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
        }
        temp = prefix + suffix;
        const int fd = platform::CreateOwnFile(temp);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The page-by-page copy, for a source whose committed content is not all in its main file.
bool BackupDatabase(SQLite::Database& source, const wxString& temp, tDatabaseCopyError& error)
{
    SQLite::Database destination;
    if (const int rc = destination.OpenNoFollow(temp); rc != SQLITE_OK)
        return FailDb(error, destination, temp, rc);
    sqlite3_backup* backup = sqlite3_backup_init(destination.GetHandle(), "main", source.GetHandle(), "main");
    if (!backup)
        return FailDb(error, destination, temp, sqlite3_errcode(destination.GetHandle()));
    int rc = SQLITE_OK;
    for (int retries = 0;; ++retries)
    {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || retries >= kBusyRetries)
            break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return Fail(error, Kind::Database, temp, rc, sqlite3_errstr(rc));
    if (finished != SQLITE_OK)
        return FailDb(error, destination, temp, finished);
    return true;
}

// The kernel copies (or shares, on file systems that clone) the bytes; plain reads and writes
// where it cannot.
bool CopyFileBytes(int in, int out, off_t size, const std::atomic<bool>* cancel, const wxString& from,
                   const wxString& temp, tDatabaseCopyError& error)
{
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    off_t done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (done < size)
    {
        if (cancel && cancel->load())
            return Fail(error, Kind::Cancelled, from);
        ssize_t n = -1;
        if (kernelCopy)
        {
            n = ::copy_file_range(in, nullptr, out, nullptr, std::min<size_t>(size - done, kChunk), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            {
                kernelCopy = false;
                if (::lseek(in, done, SEEK_SET) < 0)
                    return FailErrno(error, from);
                if (::lseek(out, done, SEEK_SET) < 0)
                    return FailErrno(error, temp);
                continue;
            }
        }
        else
        {
            buffer.resize(1 << 20);
            // Never past the size taken under the lock, whatever the file holds beyond it.
            n = ::read(in, buffer.data(), std::min<size_t>(buffer.size(), size - done));
            for (ssize_t written = 0; n > 0 && written < n;)
            {
                const ssize_t w = ::write(out, buffer.data() + written, static_cast<size_t>(n - written));
                if (w < 0 && errno != EINTR)
                    return FailErrno(error, temp);
                written += std::max<ssize_t>(w, 0);
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A file that shrank under a read lock is damaged, not copied.
        if (n == 0)
            return Fail(error, Kind::Truncated, from);
        if (n < 0)
            return FailErrno(error, kernelCopy ? temp : from);
        done += n;
    }
    return true;
}

// The content of an SQLite file as committed: under a read transaction no writer can commit,
// so the main file's bytes are one consistent state of the database.
bool CopyDatabaseContent(const wxString& from, const wxString& temp, int out, const std::atomic<bool>* cancel,
                         tDatabaseCopyError& error)
{
    SQLite::Database source;
    if (const int rc = source.OpenReadOnly(from); rc != SQLITE_OK)
        return FailDb(error, source, from, rc);
    wxString mode;
    {
        SQLite::TablePtr t = source.Query("PRAGMA journal_mode");
        if (t.MoveFirst())
            mode = t->GetString("journal_mode");
    }
    if (mode.CmpNoCase("wal") == 0)
        return BackupDatabase(source, temp, error);

    SQLite::Transaction read(source, SQLite::TransactionKind::Deferred);
    if (!read)
        return FailDb(error, source, from, source.GetLastError());
    bool locked = false;
    for (int retries = 0; retries <= kBusyRetries && !locked; ++retries)
    {
        if (cancel && cancel->load())
            break;
        if (retries > 0)
            sqlite3_sleep(50);
        locked = source.Query("select count(*) from sqlite_master").MoveFirst();
        // Only a lock held elsewhere goes away by waiting.
        if (!locked && source.GetLastError() != SQLITE_BUSY && source.GetLastError() != SQLITE_LOCKED)
            break;
    }
    if (!locked)
    {
        if (cancel && cancel->load())
            return Fail(error, Kind::Cancelled, from);
        return FailDb(error, source, from, source.GetLastError());
    }
    // O_NONBLOCK: a fifo in the file's place must not hang the copy.
    const int in = ::open(from.utf8_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FailErrno(error, from);
    bool copied = false;
    struct stat info = {};
    if (::fstat(in, &info) != 0)
        FailErrno(error, from);
    else
        copied = CopyFileBytes(in, out, info.st_size, cancel, from, temp, error);
    ::close(in);
    return copied;
}

} // namespace

wxString TemporaryCopyPrefix(const wxString& targetName)
{
    return "." + targetName + ".";
}

namespace
{

// The temporary files of copies to target, with the process id each name carries.
std::vector<std::pair<wxString, long>> TemporaryCopiesOf(const wxString& target)
{
    const wxFileName name(target);
    const wxString folder = name.GetPath().empty() ? wxString(".") : name.GetPath();
    const std::string prefix = TemporaryCopyPrefix(name.GetFullName()).utf8_string();
    std::vector<std::pair<wxString, long>> found;
    DIR* dir = ::opendir(folder.utf8_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir))
    {
        // "<prefix><pid>.XXXXXX", perhaps with "-journal".
        const std::string file = entry->d_name;
        if (file.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = file.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || rest.find_first_not_of("0123456789") != dot)
            continue;
        const std::string suffix = rest.substr(dot + 1);
        if (suffix.size() != 6 && (suffix.size() != 14 || suffix.compare(6, 8, "-journal") != 0))
            continue;
        found.emplace_back(folder + "/" + wxString::FromUTF8(file),
                           std::strtol(rest.substr(0, dot).c_str(), nullptr, 10));
    }
    ::closedir(dir);
    return found;
}

} // namespace

void RemoveLeftTemporaryCopies(const wxString& target)
{
    for (const auto& [file, pid] : TemporaryCopiesOf(target))
        if (pid > 0 && pid != ::getpid() && !platform::IsProcessRunning(static_cast<pid_t>(pid)))
            platform::RemoveOwnFile(file);
}

bool IsClaimedCopyInProgress(const wxString& target)
{
    // The claim, not the process id, which a new process may have taken since.
    for (const auto& [file, pid] : TemporaryCopiesOf(target))
        if (pid != ::getpid() && platform::IsFileClaimed(file))
            return true;
    return false;
}

bool QuickCheckDatabase(const wxString& path, wxString& problem, const std::atomic<bool>* cancel)
{
    problem.clear();
    SQLite::Database db;
    if (db.OpenReadOnlyNoFollow(path) != SQLITE_OK)
    {
        problem = db.GetErrorMessage();
        return false;
    }
    if (cancel)
        sqlite3_progress_handler(
            db.GetHandle(), 10000,
            [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(cancel));
    SQLite::TablePtr t = db.Query("PRAGMA quick_check(1)");
    if (!t.MoveFirst())
    {
        problem = db.GetErrorMessage();
        return false;
    }
    const wxString first = t->GetCell(0, 0);
    if (first != "ok")
        problem = first;
    return first == "ok";
}

bool CopyDatabaseFile(const wxString& from, const wxString& to, tDatabaseCopyError& error,
                      const std::atomic<bool>* cancel, wxString* damage, int* heldFd)
{
    error = {};
    if (!wxFileName::FileExists(from))
        return Fail(error, Kind::SourceMissing, from);
    // The rename would put the copy in place of a link, a folder or a fifo found there, which
    // are not ours to replace (a shared file of another user is: its folder allows it).
    const platform::tFoundFile found = platform::LookAtFile(to);
    switch (found.kind)
    {
    case platform::FoundFile::Missing:
    case platform::FoundFile::OwnFile:
    case platform::FoundFile::OtherUsersFile:
    case platform::FoundFile::HardLinked:
        break;
    case platform::FoundFile::Unreadable:
        return Fail(error, Kind::System, to, found.error);
    case platform::FoundFile::SymbolicLink:
        return Fail(error, Kind::System, to, ELOOP);
    case platform::FoundFile::Folder:
        return Fail(error, Kind::System, to, EISDIR);
    default:
        return Fail(error, Kind::System, to, EEXIST);
    }
    const wxFileName target(to);
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    if (!wxFileName::DirExists(folder))
        return Fail(error, Kind::System, folder, ENOENT);
    // A new name in the target's folder, so that the rename stays on one file system.
    wxString temp;
    const int out = CreateTemporaryBeside(folder, target.GetFullName(), temp);
    if (out < 0)
        return Fail(error, Kind::System, folder, errno != 0 ? errno : EIO);
    // Nobody else can have locked a file just made under a new name.
    if (heldFd)
        platform::LockClaim(out);
    bool open = true;
    auto fail = [&]
    {
        if (open)
            ::close(out);
        // The temporary name means nothing to the user; the target does.
        if (error.m_Path == temp)
            error.m_Path = to;
        RemoveIfExists(temp);
        RemoveIfExists(temp + "-journal");
        return false;
    };

    if (!CopyDatabaseContent(from, temp, out, cancel, error))
        return fail();
    if (damage && !QuickCheckDatabase(temp, *damage, cancel) && cancel && cancel->load())
    {
        Fail(error, Kind::Cancelled, from);
        return fail();
    }

    // The copy keeps the permissions of the file it replaces and, where the system lets us,
    // its group (refused when we are not a member: the file then keeps ours); a file another
    // user shared with us becomes ours.
    struct stat old = {};
    if (::lstat(to.utf8_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        [[maybe_unused]] const int grouped = ::fchown(out, static_cast<uid_t>(-1), old.st_gid);
        [[maybe_unused]] const int moded = ::fchmod(out, old.st_mode & 07777);
    }
    else
    {
        // A new file gets what any new file of the user gets, not the temporary name's privacy.
        [[maybe_unused]] const int moded = ::fchmod(out, platform::NewFileMode());
    }
    if (::fsync(out) != 0)
    {
        FailErrno(error, temp);
        return fail();
    }
    // A claimed copy stays open; fsync already told what a close could.
    if (!heldFd)
    {
        open = false;
        if (::close(out) != 0)
        {
            FailErrno(error, temp);
            return fail();
        }
    }
    // A journal left beside the file replaced (a writer killed mid-transaction) belongs to the
    // old content: SQLite would play it back into the copy the next time the file is opened.
    const wxString journal = to + "-journal";
    const platform::tFoundFile left = platform::LookAtFile(journal);
    if (left.kind != platform::FoundFile::Missing &&
        (!platform::IsMissingOrOwnFile(left) || !platform::RemoveOwnFile(journal)))
    {
        Fail(error, Kind::System, journal, EEXIST);
        return fail();
    }
    if (std::rename(temp.utf8_str(), to.utf8_str()) != 0)
    {
        FailErrno(error, to);
        return fail();
    }
    SyncPath(folder, true);
    if (heldFd)
        *heldFd = out;
    return true;
}

CBackgroundDatabaseCopy::CBackgroundDatabaseCopy(const wxString& from, const wxString& to,
                                                 std::function<void()> onFinished, bool bCheck, bool bClaim)
{
    // wxString copies share buffers without locks; the thread gets texts of its own.
    m_thread = std::thread(
        [this, source = from.utf8_string(), target = to.utf8_string(), done = std::move(onFinished), bCheck,
         bClaim]
        {
            tDatabaseCopyError error;
            wxString damage;
            int claim = -1;
            const bool copied =
                CopyDatabaseFile(wxString::FromUTF8(source), wxString::FromUTF8(target), error, &m_bCancel,
                                 bCheck ? &damage : nullptr, bClaim ? &claim : nullptr);
            {
                std::lock_guard lock(m_mutex);
                m_nClaimFd = copied ? claim : -1;
                m_strDamage = damage.utf8_string();
                m_bFinished = true;
                m_bCopied = copied;
                m_ErrorKind = error.m_Kind;
                m_nErrorCode = error.m_nCode;
                m_strErrorPath = error.m_Path.utf8_string();
                m_strErrorDetail = error.m_Detail.utf8_string();
            }
            m_finished.notify_all();
            if (done)
                done();
        });
}

CBackgroundDatabaseCopy::~CBackgroundDatabaseCopy()
{
    Cancel();
    if (const int fd = TakeClaim(); fd >= 0)
        ::close(fd);
}

int CBackgroundDatabaseCopy::TakeClaim()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_nClaimFd, -1);
}

bool CBackgroundDatabaseCopy::Wait(tDatabaseCopyError* error)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_bFinished; });
    if (error)
        *error = {m_ErrorKind, wxString::FromUTF8(m_strErrorPath), m_nErrorCode,
                  wxString::FromUTF8(m_strErrorDetail)};
    return m_bCopied;
}

wxString CBackgroundDatabaseCopy::GetDamage() const
{
    std::lock_guard lock(m_mutex);
    return wxString::FromUTF8(m_strDamage);
}

bool CBackgroundDatabaseCopy::IsFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_bFinished;
}

void CBackgroundDatabaseCopy::Cancel()
{
    m_bCancel = true;
    Wait();
    std::lock_guard lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}
