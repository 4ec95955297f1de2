/*
 * Writes the bytes to a temporary file, syncs it, closes it and only then renames it, so the
 * target's name never leads to half-written contents. A failure on the way removes the temporary.
 */
#include "platform/AtomicFile.h"

#include "platform/OwnFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

bool WriteFileAtomically(const wxString& path, std::span<const std::uint8_t> bytes, wxString& error)
{
    const std::string target = path.utf8_string();
    int fd = -1;
    const std::string name = CreateTemporaryBeside(path, fd).utf8_string();
    if (fd < 0)
    {
        error = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // The temporary is private; a picture gets the permissions of any new file.
    fchmod(fd, NewFileMode());
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();)
    {
        // write may take fewer bytes than asked, so the loop goes on from done; an interrupted
        // call is repeated.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    // Kept now because close may overwrite errno.
    const int saved = errno;
    // close stands first so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.c_str(), target.c_str()) == 0)
        return true;
    error = wxString::FromUTF8(std::strerror(ok ? errno : saved));
    unlink(name.c_str());
    return false;
}

} // namespace platform
