#include "platform/OwnFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>

#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace platform
{

namespace
{

bool IsOurs(const struct stat& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

} // namespace

tFoundFile LookAtFile(const wxString& path)
{
    tFoundFile found;
    struct stat info = {};
    if (::lstat(path.utf8_str(), &info) != 0)
    {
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
        errno = EPERM;
        return -1;
    }
    const int fdFlags = ::fcntl(fd, F_GETFL);
    if (fdFlags >= 0)
        ::fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK);
    return fd;
}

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

bool RemoveOwnFile(const wxString& path)
{
    const tFoundFile found = LookAtFile(path);
    if (found.kind == FoundFile::Missing)
        return true;
    if (found.kind != FoundFile::OwnFile)
        return false;
    return ::unlink(path.utf8_str()) == 0 || errno == ENOENT;
}

wxString SystemErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

bool IsProcessRunning(pid_t pid)
{
    if (pid <= 0)
        return false;
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

wxString CreateUniqueOwnFile(const wxString& folder, const wxString& stem, const wxString& extension)
{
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
    CFileClaim probe;
    return probe.Claim(path) == CFileClaim::Result::InUse;
}

} // namespace platform
