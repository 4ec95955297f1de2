#pragma once

// Text and CSV exports. Build the lines with QuoteTextField for every cell, then write them with
// WriteTextExport, which puts a UTF-8 byte-order mark first (so spreadsheets read the accents) and
// replaces the target only once the whole file is written.

#include <wx/string.h>

namespace platform
{

// The cell as it stands, or between double quotes (quotes inside doubled) when it holds the
// separator, a double quote, a line feed or a carriage return.
wxString QuoteTextField(const wxString& field, wxUniChar separator);

// False with the system's reason when the file cannot be written; the target is then as it was.
bool WriteTextExport(const wxString& path, const wxString& text, wxString& error);

} // namespace platform
