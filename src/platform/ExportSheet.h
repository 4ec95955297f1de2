#pragma once

#include <wx/string.h>

// The plain cells an export header writes into a sheet. The workbook writer's sheets implement it;
// tests record through it.
class CExportSheet
{
public:
    virtual ~CExportSheet() = default;
    // Plain cells, without a cell format.
    virtual void WriteText(int row, int column, const wxString& text) = 0;
    virtual void WriteNumber(int row, int column, double value) = 0;
};
