#pragma once

// Files the program makes for itself beside the user's files (working copies, temporary
// copies) live in folders other users may write to. Each is used only while it is a regular
// file of this user with no other name; anything else found under its name is left alone.

#include <wx/string.h>

#include <sys/types.h>

namespace platform
{

enum class FoundFile
{
    Missing,
    // A regular file of this user with one name: ours to use.
    OwnFile,
    SymbolicLink,
    Folder,
    Fifo,
    // A socket or a device.
    Special,
    // A regular file of another user.
    OtherUsersFile,
    // A regular file of this user that has other names (hard links) elsewhere.
    HardLinked,
    // The name could not be looked at; error holds errno.
    Unreadable
};

struct tFoundFile
{
    FoundFile kind = FoundFile::Missing;
    // The target of a symbolic link, as stored in the link.
    wxString linkTarget;
    uid_t owner = 0;
    int error = 0;
};

// Looks at the name itself (lstat), never at what a link points to.
tFoundFile LookAtFile(const wxString& path);
inline bool IsMissingOrOwnFile(const tFoundFile& found)
{
    return found.kind == FoundFile::Missing || found.kind == FoundFile::OwnFile;
}

// Opens an existing file only when it is one of ours (never through a link, never blocking on
// a fifo); -1 otherwise with errno set (ELOOP for a link, EPERM for anything not ours). The
// descriptor is close-on-exec.
int OpenOwnFile(const wxString& path, int flags);
// Creates a new file that did not exist (O_EXCL, so never through a planted name), mode 0600.
int CreateOwnFile(const wxString& path);
// The permissions a new file of the user gets (0666 less the process's umask), for a file made
// private under a temporary name that then takes a name of its own. Read without changing the
// umask, which other threads may be using.
mode_t NewFileMode();
// Creates "<folder><stem>-<pid>-<n>.<extension>" for the first n free, as CreateOwnFile does, and
// closes it; empty when none could be made.
wxString CreateUniqueOwnFile(const wxString& folder, const wxString& stem, const wxString& extension);
// A new private file ".<name>.morvena-<pid>.XXXXXX<extension>" beside the target, for a file written
// whole and then renamed over it; its descriptor (close-on-exec) goes to fd. The temporaries
// that ended processes left in that folder are removed first. Empty with errno on failure.
wxString CreateTemporaryBeside(const wxString& target, int& fd, const wxString& extension = wxString());
// The same as a private folder ".<name>.morvena-<pid>.XXXXXX".
wxString CreateTemporaryFolderBeside(const wxString& target);
// Removes from the folder the temporaries of that form whose process has ended: our own files,
// and our folders holding nothing but our own files.
void RemoveLeftTemporaries(const wxString& folder);
// Removes the name when it is one of ours; true when nothing of ours is left under it.
bool RemoveOwnFile(const wxString& path);

// The system's text for an errno value.
wxString SystemErrorText(int error);

// A process with that id runs (whoever owns it).
bool IsProcessRunning(pid_t pid);

// An exclusive lock (flock) on one of our own files for as long as the object holds it, so that
// another process can tell a file in use from one that a killed process left: the system drops
// the lock with the process. The lock follows the file through a rename. Any thread, one at a time.
class CFileClaim
{
public:
    enum class Result
    {
        Claimed,
        // Another process (or another claim of this one) holds it.
        InUse,
        // Missing, not ours, or not lockable; errno says why.
        Failed
    };

    CFileClaim() = default;
    ~CFileClaim() { Release(); }
    CFileClaim(const CFileClaim&) = delete;
    CFileClaim& operator=(const CFileClaim&) = delete;

    // Lets go of what it held first.
    Result Claim(const wxString& path);
    // Takes over a descriptor on which the lock is already held.
    void Adopt(int fd);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Whether a live process holds the claim on the file; false when it is missing or not ours.
bool IsFileClaimed(const wxString& path);
// Locks a descriptor of ours the way CFileClaim does; false when it is held elsewhere.
bool LockClaim(int fd);

} // namespace platform
