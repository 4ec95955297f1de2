/*
 * Supplies the cells of a test's table of track samples and removes samples, or only their head
 * positions, on request. The text and the number of a cell both start from CellValue, which works
 * in whole numbers or millimetres, and both take their unit from UnitOf, so the two forms agree on
 * it. ExcludeTestPoints edits the current test's track first, then refreshes the analysis summary
 * and the experiment's copy of it, and only then writes the points to the database. It works on
 * the experiment's current test, whichever that is when it is called.
 */
#include "experiment/TestPoints.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "protocol/Protocol.h"

#include <algorithm>
#include <functional>

namespace
{

bool DetectsHeads(const CInfosTestContext& experiment, const CTestRecord& test)
{
    const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol);
    return protocol && protocol->m_HeadDetection;
}

// A cell's value: a whole number (frame, milliseconds, pixels) or millimetres (positions moved to
// the column's origin); neither where there is none, or for an id that is no PointColumn.
struct tCellValue
{
    std::optional<int> m_nWhole;
    std::optional<double> m_dMillimetres;
};

tCellValue CellValue(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                     const tPointColumn& column)
{
    const CTestTrack& track = test.m_Track;
    const tMyPoint* p = track.GetPointAt(row);
    const std::optional<PointColumn> builtIn = PointColumnOf(column.m_nId);
    if (!p || !builtIn)
        return {};
    const PointColumn id = *builtIn;
    const int origin = column.m_nOrigin;
    const double scale = track.GetScale();
    const auto whole = [](int v) { return tCellValue{v, std::nullopt}; };
    const auto mm = [](double v) { return tCellValue{std::nullopt, v}; };
    // A negative distance or speed means that there is none for this row; zero is a real value and
    // is kept.
    const auto positive = [&mm](double v) { return v < 0 ? tCellValue{} : mm(v); };
    switch (id)
    {
    case PointColumn::Frame:
        // Stored frames count from 0 and are shown from 1.
        return whole(p->NumFrame + 1);
    case PointColumn::Time:
        return whole(p->MilliSec);
    case PointColumn::X:
        return whole(p->ImgX);
    case PointColumn::Y:
        return whole(p->ImgY);
    case PointColumn::HeadX:
    case PointColumn::HeadY:
    {
        const int v = id == PointColumn::HeadX ? p->HeadX : p->HeadY;
        // A negative coordinate marks a sample without a head. Stored heads are also hidden when
        // the test's protocol does not detect heads, or is unknown.
        return v < 0 || !DetectsHeads(experiment, test) ? tCellValue{} : whole(v);
    }
    case PointColumn::RawX:
        // The image position is in pixels and is scaled to millimetres before the origin is
        // applied; the smoothed position below needs no scaling. The flag tells the horizontal
        // axis from the vertical one.
        return mm(test.ApplyCoordinateOrigin(experiment, p->ImgX * scale, true, origin));
    case PointColumn::RawY:
        return mm(test.ApplyCoordinateOrigin(experiment, p->ImgY * scale, false, origin));
    case PointColumn::SmoothX:
        return mm(test.ApplyCoordinateOrigin(experiment, p->RealX, true, origin));
    case PointColumn::SmoothY:
        return mm(test.ApplyCoordinateOrigin(experiment, p->RealY, false, origin));
    case PointColumn::RawStep:
        return positive(track.GetStepDistance(row, true));
    case PointColumn::Step:
        return positive(track.GetStepDistance(row, false));
    case PointColumn::RawSpeed:
        return positive(track.GetSpeedAt(row, true));
    case PointColumn::Speed:
        return positive(track.GetSpeedAt(row, false));
    case PointColumn::RawTotal:
        return mm(p->RawDistance);
    case PointColumn::Total:
        return mm(p->Distance);
    }
    return {};
}

// The unit and decimals a column's millimetres are shown in.
void UnitOf(const tPointColumn& column, int& unit, int& precision)
{
    const CAppSettings& settings = AppCore().m_Settings;
    const std::optional<PointColumn> id = PointColumnOf(column.m_nId);
    if (id == PointColumn::RawSpeed || id == PointColumn::Speed)
    {
        unit = settings.GetSpeedUnit();
        precision = settings.GetSpeedPrecision();
    }
    else if (id == PointColumn::RawTotal || id == PointColumn::Total)
    {
        unit = settings.GetDistUnit(true);
        precision = settings.GetDistPrecision(true);
    }
    else if (IsPositionColumn(column.m_nId) && column.m_nUnit != -1)
    {
        unit = column.m_nUnit;
        precision = column.m_nDecimals;
    }
    else
    {
        unit = settings.GetDistUnit(false);
        precision = settings.GetDistPrecision(false);
    }
}

} // namespace

int CountPointRows(const CTestRecord& test)
{
    return test.m_Track.GetTrackedPointCount();
}

wxString PointCellText(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                       const tPointColumn& column)
{
    const tCellValue cell = CellValue(experiment, test, row, column);
    const std::optional<PointColumn> id = PointColumnOf(column.m_nId);
    // Time is the only whole number formatted specially; frames and pixels are printed as they
    // are.
    if (const std::optional<int> whole = cell.m_nWhole)
        return id == PointColumn::Time ? FormatMsTime(static_cast<std::uint32_t>(*whole))
                                       : wxString::Format("%d", *whole);
    const tMyPoint* p = test.m_Track.GetPointAt(row);
    if (!p)
        return wxString();
    // The first sample has travelled nothing: its cumulative cells stay empty, as does the raw one
    // while the smoothed distance is not positive.
    if ((id == PointColumn::Total || id == PointColumn::RawTotal) && p->Distance <= 0)
        return wxString();
    if (!cell.m_dMillimetres)
        return wxString();
    int unit = 0, precision = 2;
    UnitOf(column, unit, precision);
    return CAppSettings::FormatDistanceIn(*cell.m_dMillimetres, unit, precision);
}

// Unlike the text, the number is not rounded to the column's decimals, time stays in milliseconds,
// and a total of 0 is returned as a value.
std::optional<double> PointCellValue(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                                     const tPointColumn& column)
{
    const tCellValue cell = CellValue(experiment, test, row, column);
    if (cell.m_nWhole)
        return *cell.m_nWhole;
    if (!cell.m_dMillimetres)
        return std::nullopt;
    int unit = 0, precision = 2;
    UnitOf(column, unit, precision);
    return CAppSettings::ConvertToUnit(*cell.m_dMillimetres, unit);
}

bool AnyRowHasHead(const CTestRecord& test, const std::vector<int>& rows)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](int row)
                       {
                           // Rows without a sample are passed over, and both coordinates must be
                           // present for a head to count.
                           const tMyPoint* p = test.m_Track.GetPointAt(row);
                           return p && p->HeadX >= 0 && p->HeadY >= 0;
                       });
}

bool ExcludeTestPoints(CExperiment& experiment, std::vector<int> rows, bool headsOnly)
{
    CTestRecord& test = experiment.m_CurrentTest;
    // Only a test with a stored id can be edited, since the points are written back to its row.
    if (test.m_Id < 0 || experiment.IsReadOnly(true))
        return false;
    CTestTrack& track = test.m_Track;
    // From the last to the first, so each removal leaves the others' indexes valid.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Sorting has brought repeated rows together. Without this step the rows {7, 7} would remove
    // sample 7 and then the one that moved into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool changed = false;
    for (int row : rows)
    {
        if (row < 0 || row >= track.GetPointCount())
            continue;
        if (headsOnly)
        {
            tMyPoint* p = track.GetPointAt(row);
            // A sample that has no head is left alone and does not count as a change, so a
            // selection made only of such samples writes nothing.
            if (p->HeadX < 0 || p->HeadY < 0)
                continue;
            p->HeadX = -1;
            p->HeadY = -1;
        }
        else
        {
            // The paths depend on neighbouring samples, so small moves are filtered and the path
            // recalculated after each removal. The recalculation starts some rows before the gap,
            // and for the first rows its argument is negative.
            track.RemovePointAt(row);
            track.FilterSmallMoves();
            track.RecalcPath(row - 11);
        }
        changed = true;
    }
    if (!changed)
        return false;
    // The engine's range is the run's, not this edit's: the summary comes from the track alone.
    test.UpdateAnalysisSummary(experiment, nullptr, false);
    // The experiment keeps a summary of each test apart from the current record; without this copy
    // it would go on showing the measures from before the edit.
    if (const auto it = experiment.Tests().find(test.m_Id); it != experiment.Tests().end())
        it->second->CopyAnalysisFrom(test);
    SQLite::Database db;
    // The track in memory has changed by now, so false from here on means that the edit was not
    // stored, not that nothing was done.
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    SQLite::Transaction write(db);
    // Points are saved only inside a transaction that has begun, and the commit decides the
    // result.
    if (write)
        SaveTestPoints(db, experiment, test);
    return CommitExperimentWrite(write);
}
