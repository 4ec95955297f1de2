#pragma once

#include <wx/string.h>

#include <cstdint>
#include <span>

namespace platform
{

// Writes the bytes to a new file beside the target, syncs it and renames it over the target, so
// that the target is either the old file whole or the new one whole. A link at the target is
// replaced, never followed. False leaves the target as it was; error receives the reason.
bool WriteFileAtomically(const wxString& path, std::span<const std::uint8_t> bytes, wxString& error);

} // namespace platform
