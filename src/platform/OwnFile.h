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

} // namespace platform
