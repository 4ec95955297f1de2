/*
 * Tests, opens, creates, locks and deletes files in folders where something else may turn up under
 * an expected name. Creation uses exclusive system calls, opening checks the descriptor it got,
 * and deletion looks at the name first. Each temporary carries its maker's process id in its name;
 * making another one in that folder parses those names and clears the ones whose process is gone.
 * Several functions report failure through errno, so callers must read it before making another
 * system call.
 */
#include "platform/OwnFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>

#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <vector>

namespace platform
{

namespace
{

// Fed from fstat, so it judges the file actually opened, whatever the name means by now. A link
// count of 1 also rules out a file already unlinked, whose count is 0.
bool IsOurs(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

constexpr char kMarker[] = ".morvena-";

// "<folder>/.<name>.morvena-<pid>.", the start of every temporary made beside that target.
std::string TemporaryStart(const wxString& target)
{
    // A bare "map.txt" in process 123 gives "./.map.txt.morvena-123.".
    const wxFileName name(target);
    const wxString folder = name.GetPath().empty() ? wxString(".") : name.GetPath();
    return (folder + "/." + name.GetFullName() + kMarker +
            wxString::Format("%d.", static_cast<int>(::getpid())))
        .utf8_string();
}

// The process that made a temporary ".<name>.morvena-<pid>.XXXXXX", perhaps followed by an
// extension; 0 when the name is no temporary of ours.
long TemporaryOwner(const std::string& name)
{
    // The last marker counts, because the target's own name may contain one. In
    // ".a.morvena-12.Ab3dE9.png" marker is 2, digits 11 and dot 13; the six random characters fill
    // 14 to 19, and 20 must be a dot or the end.
    const std::size_t marker = name.rfind(kMarker);
    if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker < 2)
        return 0;
    const std::size_t digits = marker + sizeof kMarker - 1;
    const std::size_t dot = name.find('.', digits);
    if (dot == std::string::npos || dot == digits || dot + 7 > name.size() ||
        name.find_first_not_of("0123456789", digits) != dot)
        return 0;
    for (std::size_t i = dot + 1; i < dot + 7; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return 0;
    if (dot + 7 < name.size() && name[dot + 7] != '.')
        return 0;
    return std::strtol(name.c_str() + digits, nullptr, 10);
}

} // namespace

tFoundFile LookAtFile(const wxString& path)
{
    tFoundFile found;
    struct stat info = {};
    if (::lstat(path.utf8_str(), &info) != 0)
    {
        // ENOTDIR means that a parent in the path is no folder, so nothing can exist there: the
        // default kind, Missing, stands.
        if (errno == ENOENT || errno == ENOTDIR)
            return found;
        found.kind = FoundFile::Unreadable;
        found.error = errno;
        return found;
    }
    found.owner = info.st_uid;
    if (S_ISLNK(info.st_mode))
    {
        found.kind = FoundFile::SymbolicLink;
        // readlink adds no terminating zero, so the text is built from the returned length.
        std::vector<char> target(4096);
        const ssize_t n = ::readlink(path.utf8_str(), target.data(), target.size());
        if (n > 0)
            found.linkTarget = wxString::FromUTF8(target.data(), static_cast<size_t>(n));
    }
    else if (S_ISDIR(info.st_mode))
        found.kind = FoundFile::Folder;
    else if (S_ISFIFO(info.st_mode))
        found.kind = FoundFile::Fifo;
    else if (!S_ISREG(info.st_mode))
        found.kind = FoundFile::Special;
    else if (info.st_uid != ::geteuid())
        found.kind = FoundFile::OtherUsersFile;
    else if (info.st_nlink != 1)
        found.kind = FoundFile::HardLinked;
    else
        found.kind = FoundFile::OwnFile;
    return found;
}

// The flags must not include O_CREAT, as no mode is passed. Checking after the open leaves no gap
// in which the name could be swapped.
int OpenOwnFile(const wxString& path, int flags)
{
    // O_NONBLOCK: a fifo planted between a look and the open must not hang the program.
    const int fd = ::open(path.utf8_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !IsOurs(info))
    {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EPERM;
        return -1;
    }
    const int fdFlags = ::fcntl(fd, F_GETFL);
    if (fdFlags >= 0)
        ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
    return fd;
}

// With a umask of 0022 the result is 0666 & ~0022 = 0644, also the fallback when the line is not
// found.
mode_t NewFileMode()
{
    // "Umask:\t0022" in the process's status; Linux has had it since 4.7.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

int CreateOwnFile(const wxString& path)
{
    return ::open(path.utf8_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

wxString CreateTemporaryBeside(const wxString& target, int& fd, const wxString& extension)
{
    // Swept before the new file is made, so that errno on return comes from mkostemps.
    RemoveLeftTemporaries(wxFileName(target).GetPath());
    std::string name = TemporaryStart(target) + "XXXXXX" + extension.utf8_string();
    // The six X are replaced inside name itself; the suffix length is counted in UTF-8 bytes, not
    // characters.
    fd = ::mkostemps(name.data(), static_cast<int>(extension.utf8_string().size()), O_CLOEXEC);
    return fd < 0 ? wxString() : wxString::FromUTF8(name);
}

wxString CreateTemporaryFolderBeside(const wxString& target)
{
    RemoveLeftTemporaries(wxFileName(target).GetPath());
    std::string name = TemporaryStart(target) + "XXXXXX";
    return ::mkdtemp(name.data()) == nullptr ? wxString() : wxString::FromUTF8(name);
}

void RemoveLeftTemporaries(const wxString& folder)
{
    const wxString base = folder.empty() ? wxString(".") : folder;
    DIR* dir = ::opendir(base.utf8_str());
    if (!dir)
        return;
    // Names are gathered first and removed after closedir, so the folder does not change while it
    // is being read.
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir))
    {
        const long pid = TemporaryOwner(entry->d_name);
        // This process's own temporaries may still be in use, so they are passed over. An id since
        // reused by another process merely keeps the leftover for a later sweep.
        if (pid > 0 && pid != ::getpid() && !IsProcessRunning(static_cast<pid_t>(pid)))
            left.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : left)
    {
        const wxString path = base + "/" + wxString::FromUTF8(name);
        const tFoundFile found = LookAtFile(path);
        if (found.kind == FoundFile::OwnFile)
            RemoveOwnFile(path);
        else if (found.kind == FoundFile::Folder && found.owner == ::geteuid())
        {
            // A folder of pictures: only our own files inside, then the folder.
            if (DIR* inner = ::opendir(path.utf8_str()))
            {
                std::vector<wxString> files;
                while (const dirent* entry = ::readdir(inner))
                    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                        files.push_back(path + "/" + wxString::FromUTF8(entry->d_name));
                ::closedir(inner);
                // RemoveOwnFile refuses links, subfolders and foreign files; if one remains, rmdir
                // fails and the folder stays.
                for (const wxString& file : files)
                    RemoveOwnFile(file);
                ::rmdir(path.utf8_str());
            }
        }
    }
}

bool RemoveOwnFile(const wxString& path)
{
    const tFoundFile found = LookAtFile(path);
    if (found.kind == FoundFile::Missing)
        return true;
    if (found.kind != FoundFile::OwnFile)
        return false;
    // ENOENT counts as success: somebody else removed the name after the look.
    return ::unlink(path.utf8_str()) == 0 || errno == ENOENT;
}

wxString SystemErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

bool IsProcessRunning(pid_t pid)
{
    // Zero and negative ids address process groups in kill, which would give a false yes. Signal 0
    // sends nothing and only checks.
    if (pid <= 0)
        return false;
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

wxString CreateUniqueOwnFile(const wxString& folder, const wxString& stem, const wxString& extension)
{
    // Shared by all threads and calls, so no two attempts in this process try the same number
    // until it wraps.
    static std::atomic<int> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const wxString path =
            folder + wxString::Format("%s-%d-%d.%s", stem, static_cast<int>(::getpid()), serial++, extension);
        const int fd = CreateOwnFile(path);
        if (fd >= 0)
        {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number; a missing folder, say, would fail every time.
        if (errno != EEXIST)
            break;
    }
    return wxString();
}

bool LockClaim(int fd)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EINTR)
            return false;
    }
    return true;
}

CFileClaim::Result CFileClaim::Claim(const wxString& path)
{
    // flock treats two opens of one file as rivals even within a process, so claiming the same
    // path again without letting go would yield InUse.
    Release();
    const int fd = OpenOwnFile(path, O_RDONLY);
    if (fd < 0)
        return Result::Failed;
    if (!LockClaim(fd))
    {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? Result::InUse : Result::Failed;
    }
    m_fd = fd;
    return Result::Claimed;
}

// The object now owns fd and will close it; it must not be the descriptor already held, which
// Release closes first.
void CFileClaim::Adopt(int fd)
{
    Release();
    m_fd = fd;
}

void CFileClaim::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool IsFileClaimed(const wxString& path)
{
    // A claim that succeeds here is dropped at once by the probe's destructor.
    CFileClaim probe;
    return probe.Claim(path) == CFileClaim::Result::InUse;
}

} // namespace platform
