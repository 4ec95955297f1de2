#pragma once

#include <wx/string.h>

// A number printed with the point, as the window shows it: with the decimal separator of the
// interface language ("0,93" in French). User-interface thread.
wxString ShownDecimal(const wxString& number);

// Files written for other programs keep the point whatever the interface language: while one of
// these lives, ShownDecimal leaves numbers as they are.
class CExportNumbers
{
public:
    CExportNumbers();
    ~CExportNumbers();
    CExportNumbers(const CExportNumbers&) = delete;
    CExportNumbers& operator=(const CExportNumbers&) = delete;
};
