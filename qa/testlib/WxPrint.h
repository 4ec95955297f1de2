#pragma once

#include <wx/string.h>

#include <ostream>

// Failure messages show texts, not arrays of characters.
inline void PrintTo(const wxString& text, std::ostream* os)
{
    *os << '"' << text.utf8_string() << '"';
}
