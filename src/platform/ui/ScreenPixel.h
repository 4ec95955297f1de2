#pragma once

#include <cstdint>
#include <optional>

namespace platform
{

// The colour (0x00BBGGRR) of one pixel of the screen as it shows now, in screen coordinates; none when the
// display cannot be read (no X display, or a point off it). The toolkit's screen context copies
// nothing on GTK 3, so the X server is asked directly. UI thread only.
std::optional<std::uint32_t> ReadScreenPixel(int x, int y);

} // namespace platform
