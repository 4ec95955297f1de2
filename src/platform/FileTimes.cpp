#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform
{

std::optional<std::int64_t> GetFileCreationTime(const wxString& path)
{
    const std::string name = path.utf8_string();
    struct statx sx
    {
    };
    if (statx(AT_FDCWD, name.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0)
    {
        // Many file systems (and older kernels) keep no birth time: the mask says so.
        if ((sx.stx_mask & STATX_BTIME) != 0)
            return static_cast<std::int64_t>(sx.stx_btime.tv_sec);
        if ((sx.stx_mask & STATX_MTIME) != 0)
            return static_cast<std::int64_t>(sx.stx_mtime.tv_sec);
    }
    struct stat st
    {
    };
    if (stat(name.c_str(), &st) == 0)
        return static_cast<std::int64_t>(st.st_mtime);
    return std::nullopt;
}

} // namespace platform
