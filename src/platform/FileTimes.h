#pragma once

#include <wx/string.h>

#include <cstdint>
#include <optional>

namespace platform
{

// When the file was made, in seconds since the epoch: its birth time where the file system keeps
// one, else its last modification. None when the file cannot be looked at.
std::optional<std::int64_t> GetFileCreationTime(const wxString& path);

} // namespace platform
