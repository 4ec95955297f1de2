#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxDC;

// How the static controls place their text, as flags that combine.
inline constexpr unsigned TEXT_LEFT = 0;
inline constexpr unsigned TEXT_CENTER = 0x1;
inline constexpr unsigned TEXT_RIGHT = 0x2;
inline constexpr unsigned TEXT_VCENTER = 0x4;
inline constexpr unsigned TEXT_BOTTOM = 0x8;
inline constexpr unsigned TEXT_SINGLELINE = 0x20;
inline constexpr unsigned TEXT_EXPANDTABS = 0x40;
inline constexpr unsigned TEXT_NOPREFIX = 0x800;
inline constexpr unsigned TEXT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned TEXT_END_ELLIPSIS = 0x8000;
inline constexpr unsigned TEXT_WORD_ELLIPSIS = 0x40000;

// Draws the text in the rectangle with the context's font and text colour. Without
// TEXT_NOPREFIX an "&" underlines the next character ("&&" is one "&"); the ellipsis flags
// shorten each line to the width, the path form in its middle.
void DrawStaticText(wxDC& dc, const wxString& text, const wxRect& rect, unsigned flags);
