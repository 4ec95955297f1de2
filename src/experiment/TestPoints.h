#pragma once

// The rows of the current test's points list apart from its window: the cell of a sample in a
// column, as text for the list and the text export and as a number for the workbook, and the
// removal of samples or of their head positions, stored at once.

#include "experiment/ListColumns.h"

#include <wx/string.h>

#include <optional>
#include <vector>

class CExperiment;
class CInfosTestContext;
class CTestRecord;

// What a cell needs of its column: the id (a PointColumn, ListColumns.h) and, for a position column, its own
// unit (-1: the experiment's distance unit), decimals and origin (1 video centre, 2 arena corner, 3 arena
// centre).
struct tPointColumn
{
    int m_nId = -1;
    int m_nUnit = -1;
    int m_nDecimals = 2;
    int m_nOrigin = 2;
};

// The list's rows: every sample but the trailing ones without a position.
int CountPointRows(const CTestRecord& test);
// Empty for a value that cannot be computed, a head the protocol does not detect, another id.
wxString PointCellText(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                       const tPointColumn& column);
// The workbook's number in the list's units; none where the list shows nothing but the cumulative
// distances, which are 0 at the first sample.
std::optional<double> PointCellValue(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                                     const tPointColumn& column);

// The current test loses the samples of rows (any order; rows beyond the track are skipped), or,
// with headsOnly, their head positions; the path is made again behind each removal, the summary
// recomputed from the track (the engine's range is left alone) and the test stored in one
// transaction. False when nothing changed or the write failed (the user is told).
bool ExcludeTestPoints(CExperiment& experiment, std::vector<int> rows, bool headsOnly);
// A selected row's sample has a head position.
bool AnyRowHasHead(const CTestRecord& test, const std::vector<int>& rows);
