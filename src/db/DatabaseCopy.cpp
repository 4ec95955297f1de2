#include "db/DatabaseCopy.h"

#include "core/AppCore.h"
#include "db/SQLite.h"

#include "LangIds.h"

#include <sqlite3.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    const int fd = ::open(path.utf8_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

wxString ErrnoText()
{
    return wxString::FromUTF8(std::strerror(errno));
}

void RemoveIfExists(const wxString& path)
{
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

// The page-by-page copy, for a source whose committed content is not all in its main file.
bool BackupDatabase(SQLite::Database& source, const wxString& temp, wxString& error)
{
    SQLite::Database destination;
    if (destination.Open(temp) != SQLITE_OK)
    {
        error = destination.GetErrorMessage();
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(destination.GetHandle(), "main", source.GetHandle(), "main");
    if (!backup)
    {
        error = destination.GetErrorMessage();
        return false;
    }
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
    {
        error = wxString::Format("%s (%d)", sqlite3_errstr(rc), rc);
        return false;
    }
    if (finished != SQLITE_OK)
    {
        error = destination.GetErrorMessage();
        return false;
    }
    return true;
}

// The kernel copies (or shares, on file systems that clone) the bytes; plain reads and writes
// where it cannot.
bool CopyFileBytes(int in, int out, off_t size, const std::atomic<bool>* cancel, wxString& error)
{
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    off_t done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (done < size)
    {
        if (cancel && cancel->load())
        {
            error = "cancelled";
            return false;
        }
        ssize_t n = -1;
        if (kernelCopy)
        {
            n = ::copy_file_range(in, nullptr, out, nullptr, std::min<size_t>(size - done, kChunk), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            {
                kernelCopy = false;
                if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0)
                {
                    error = ErrnoText();
                    return false;
                }
                continue;
            }
        }
        else
        {
            buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            for (ssize_t written = 0; n > 0 && written < n;)
            {
                const ssize_t w = ::write(out, buffer.data() + written, static_cast<size_t>(n - written));
                if (w < 0 && errno != EINTR)
                {
                    n = -1;
                    break;
                }
                written += std::max<ssize_t>(w, 0);
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A file that shrank under a read lock is damaged, not copied.
            error = n == 0 ? wxString("unexpected end of file") : ErrnoText();
            return false;
        }
        done += n;
    }
    return done == size;
}

// The content of an SQLite file as committed: under a read transaction no writer can commit,
// so the main file's bytes are one consistent state of the database.
bool CopyDatabaseContent(const wxString& from, const wxString& temp, const std::atomic<bool>* cancel,
                         wxString& error)
{
    SQLite::Database source;
    if (source.OpenReadOnly(from) != SQLITE_OK)
    {
        error = source.GetErrorMessage();
        return false;
    }
    wxString mode;
    {
        SQLite::TablePtr t = source.Query("PRAGMA journal_mode");
        if (t.MoveFirst())
            mode = t->GetString("journal_mode");
    }
    if (mode.CmpNoCase("wal") == 0)
        return BackupDatabase(source, temp, error);

    if (source.Execute("BEGIN") != SQLITE_OK)
    {
        error = source.GetErrorMessage();
        return false;
    }
    bool locked = false;
    for (int retries = 0; retries <= kBusyRetries && !locked; ++retries)
    {
        if (cancel && cancel->load())
            break;
        if (retries > 0)
            sqlite3_sleep(50);
        locked = source.Query("select count(*) from sqlite_master").MoveFirst();
    }
    if (!locked)
    {
        error = cancel && cancel->load() ? wxString("cancelled") : source.GetErrorMessage();
        source.Execute("ROLLBACK");
        return false;
    }
    bool copied = false;
    const int in = ::open(from.utf8_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(temp.utf8_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    struct stat info = {};
    if (in < 0 || out < 0 || ::fstat(in, &info) != 0)
        error = ErrnoText();
    else
        copied = CopyFileBytes(in, out, info.st_size, cancel, error);
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) != 0 && copied)
    {
        error = ErrnoText();
        copied = false;
    }
    source.Execute("ROLLBACK");
    return copied;
}

} // namespace

bool CopyDatabaseFile(const wxString& from, const wxString& to, wxString& error,
                      const std::atomic<bool>* cancel)
{
    if (!wxFileName::FileExists(from))
    {
        error = FormatLang(IDS_MSG_FILE_DOES_NOT_EXIST, from);
        return false;
    }
    const wxFileName target(to);
    const wxString folder = target.GetPath().empty() ? wxString(".") : target.GetPath();
    // A unique name in the target's folder, so that the rename stays on one file system.
    const wxString temp = wxFileName::CreateTempFileName(folder + "/." + target.GetFullName() + ".");
    if (temp.empty())
    {
        error = ErrnoText();
        return false;
    }
    auto fail = [&](const wxString& reason)
    {
        error = reason;
        RemoveIfExists(temp);
        RemoveIfExists(temp + "-journal");
        return false;
    };

    if (!CopyDatabaseContent(from, temp, cancel, error))
        return fail(error);

    // The copy keeps the permissions of the file it replaces.
    struct stat old = {};
    if (::stat(to.utf8_str(), &old) == 0)
        ::chmod(temp.utf8_str(), old.st_mode & 07777);
    if (!SyncPath(temp, false))
        return fail(ErrnoText());
    if (std::rename(temp.utf8_str(), to.utf8_str()) != 0)
        return fail(ErrnoText());
    SyncPath(folder, true);
    return true;
}

CBackgroundDatabaseCopy::CBackgroundDatabaseCopy(const wxString& from, const wxString& to,
                                                 std::function<void()> onFinished)
{
    // wxString copies share buffers without locks; the thread gets texts of its own.
    m_thread = std::thread(
        [this, source = from.utf8_string(), target = to.utf8_string(), done = std::move(onFinished)]
        {
            wxString error;
            const bool copied =
                CopyDatabaseFile(wxString::FromUTF8(source), wxString::FromUTF8(target), error, &m_bCancel);
            {
                std::lock_guard lock(m_mutex);
                m_bFinished = true;
                m_bCopied = copied;
                m_strError = error.utf8_string();
            }
            m_finished.notify_all();
            if (done)
                done();
        });
}

CBackgroundDatabaseCopy::~CBackgroundDatabaseCopy()
{
    Cancel();
}

bool CBackgroundDatabaseCopy::Wait(wxString* error)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_bFinished; });
    if (error)
        *error = wxString::FromUTF8(m_strError);
    return m_bCopied;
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
