/*
 * Copies a database with SQLite's backup interface into a temporary file, gives that file the old
 * target's mode, syncs it, renames it over the target and syncs the folder. The inner block ends
 * the life of both database objects before the finished file is synced and renamed. Once the
 * temporary file exists, every failure leaves through one lambda that stores the reason and
 * deletes the file and its journal.
 */
#include "data/DatabaseCopy.h"

#include "app/AppCore.h"
#include "data/SQLite.h"

#include "LangIds.h"

#include <sqlite3.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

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

} // namespace

bool CopyDatabaseFile(const wxString& from, const wxString& to, wxString& error)
{
    if (!wxFileName::FileExists(from))
    {
        error = FormatLang(IDS_MSG_FILE_DOES_NOT_EXIST, from);
        return false;
    }
    const wxFileName target(to);
    // A bare file name has no path part; "." then stands for the current folder.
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

    {
        SQLite::Database source;
        if (source.OpenReadOnly(from) != SQLITE_OK)
            return fail(source.GetErrorMessage());
        SQLite::Database destination;
        if (destination.Open(temp) != SQLITE_OK)
            return fail(destination.GetErrorMessage());
        sqlite3_backup* backup =
            sqlite3_backup_init(destination.GetHandle(), "main", source.GetHandle(), "main");
        if (!backup)
            return fail(destination.GetErrorMessage());
        int rc = SQLITE_OK;
        int retries = 0;
        while (true)
        {
            // -1 asks for all remaining pages in one step, so success is SQLITE_DONE, not
            // SQLITE_OK.
            rc = sqlite3_backup_step(backup, -1);
            // At most 20 sleeps of 50 ms, about one second; the result of the 21st step stands.
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && retries++ < kBusyRetries)
            {
                sqlite3_sleep(50);
                continue;
            }
            break;
        }
        // Called before rc is looked at, so the backup handle is released on failure too.
        const int finished = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            return fail(wxString::Format("%s (%d)", sqlite3_errstr(rc), rc));
        if (finished != SQLITE_OK)
            return fail(destination.GetErrorMessage());
    }

    // The copy keeps the permissions of the file it replaces.
    struct stat old = {};
    // The mask keeps the permission bits and drops the file type. Without an old target the
    // temporary file's own mode stays.
    if (::stat(to.utf8_str(), &old) == 0)
        ::chmod(temp.utf8_str(), old.st_mode & 07777);
    if (!SyncPath(temp, false))
        return fail(ErrnoText());
    if (std::rename(temp.utf8_str(), to.utf8_str()) != 0)
        return fail(ErrnoText());
    // Makes the rename itself durable. The target is already replaced here, so the result does not
    // change the outcome.
    SyncPath(folder, true);
    return true;
}
