#pragma once

// The colour schemes of heat maps, the grey ramp of stored heat maps, the bar that shows a
// scheme, and the approximate duration of the legends. Tables are built once and read-only:
// any thread.

#include "platform/PixelRect.h"

#include <wx/string.h>

#include <array>
#include <cstdint>

namespace platform
{
class Canvas;
}

inline constexpr int kColorSchemeCount = 5;
inline constexpr int kColorSchemeSize = 255;

// Each entry is red, green, blue and alpha bytes in memory order, that is red in the low byte:
// the same value as a COLORREF with alpha 255 in its high byte.
using tColorTable = std::array<std::uint32_t, kColorSchemeSize>;

// A scheme number outside 0..4 gives scheme 0.
const tColorTable& GetColorScheme(int scheme);
// Entry i is the grey level i.
const tColorTable& GetGreyRamp();

// Columns of the scheme's colours across the rectangle, the lowest value at the left.
void DrawColorSchemeBar(int scheme, platform::Canvas& canvas, const platform::PixelRect& rect);

// "0 s", "< 1 s", "~ 5 s", "~ 1 min 2 s", "~ 1 h 2 min 5 s". secondsOnly never goes above seconds.
void FormatDurationApprox(wxString& out, double seconds, bool secondsOnly);
wxString FormatDurationApprox(double seconds, bool secondsOnly);
