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

bool IsPositionColumn(int id)
{
    return id == kPointColRawX || id == kPointColRawY || id == kPointColSmoothX || id == kPointColSmoothY;
}

// The value of a cell in millimetres (positions moved to the column's origin), or none.
std::optional<double> Millimetres(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                                  int id, int origin)
{
    const CTestTrack& track = test.m_Track;
    const tMyPoint* p = track.GetPointAt(row);
    if (!p)
        return std::nullopt;
    const double scale = track.GetScale();
    const auto positive = [](double v) { return v < 0 ? std::optional<double>() : std::optional<double>(v); };
    switch (id)
    {
    case kPointColRawX:
        return test.ApplyCoordinateOrigin(experiment, p->ImgX * scale, true, origin);
    case kPointColRawY:
        return test.ApplyCoordinateOrigin(experiment, p->ImgY * scale, false, origin);
    case kPointColSmoothX:
        return test.ApplyCoordinateOrigin(experiment, p->RealX, true, origin);
    case kPointColSmoothY:
        return test.ApplyCoordinateOrigin(experiment, p->RealY, false, origin);
    case kPointColRawStep:
        return positive(track.GetStepDistance(row, true));
    case kPointColStep:
        return positive(track.GetStepDistance(row, false));
    case kPointColRawSpeed:
        return positive(track.GetSpeedAt(row, true));
    case kPointColSpeed:
        return positive(track.GetSpeedAt(row, false));
    case kPointColRawTotal:
        return p->RawDistance;
    case kPointColTotal:
        return p->Distance;
    default:
        return std::nullopt;
    }
}

// The unit and decimals a column's millimetres are shown in.
void UnitOf(int id, const tPointColumn& column, int& unit, int& precision)
{
    const CAppSettings& settings = AppCore().m_Settings;
    if (id == kPointColRawSpeed || id == kPointColSpeed)
    {
        unit = settings.GetSpeedUnit();
        precision = settings.GetSpeedPrecision();
    }
    else if (id == kPointColRawTotal || id == kPointColTotal)
    {
        unit = settings.GetDistUnit(true);
        precision = settings.GetDistPrecision(true);
    }
    else if (IsPositionColumn(id) && column.m_nUnit != -1)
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

std::optional<int> Pixels(const CInfosTestContext& experiment, const CTestRecord& test, int row, int id)
{
    const tMyPoint* p = test.m_Track.GetPointAt(row);
    if (!p)
        return std::nullopt;
    switch (id)
    {
    case kPointColFrame:
        return p->NumFrame + 1;
    case kPointColTime:
        return p->MilliSec;
    case kPointColX:
        return p->ImgX;
    case kPointColY:
        return p->ImgY;
    case kPointColHeadX:
    case kPointColHeadY:
    {
        const int v = id == kPointColHeadX ? p->HeadX : p->HeadY;
        if (v < 0 || !DetectsHeads(experiment, test))
            return std::nullopt;
        return v;
    }
    default:
        return std::nullopt;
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
    const int id = column.m_nId;
    if (const std::optional<int> pixels = Pixels(experiment, test, row, id))
        return id == kPointColTime ? FormatMsTime(static_cast<std::uint32_t>(*pixels))
                                   : wxString::Format("%d", *pixels);
    const tMyPoint* p = test.m_Track.GetPointAt(row);
    if (!p)
        return wxString();
    // The first sample has travelled nothing: its cumulative cells stay empty, as does the raw one
    // while the smoothed distance is not positive.
    if ((id == kPointColTotal || id == kPointColRawTotal) && p->Distance <= 0)
        return wxString();
    const std::optional<double> mm = Millimetres(experiment, test, row, id, column.m_nOrigin);
    if (!mm)
        return wxString();
    int unit = 0, precision = 2;
    UnitOf(id, column, unit, precision);
    return CAppSettings::FormatDistanceIn(*mm, unit, precision);
}

std::optional<double> PointCellValue(const CInfosTestContext& experiment, const CTestRecord& test, int row,
                                     const tPointColumn& column)
{
    const int id = column.m_nId;
    if (const std::optional<int> pixels = Pixels(experiment, test, row, id))
        return *pixels;
    const std::optional<double> mm = Millimetres(experiment, test, row, id, column.m_nOrigin);
    if (!mm)
        return std::nullopt;
    int unit = 0, precision = 2;
    UnitOf(id, column, unit, precision);
    return CAppSettings::ConvertToUnit(*mm, unit);
}

bool AnyRowHasHead(const CTestRecord& test, const std::vector<int>& rows)
{
    return std::any_of(rows.begin(), rows.end(),
                       [&](int row)
                       {
                           const tMyPoint* p = test.m_Track.GetPointAt(row);
                           return p && p->HeadX >= 0 && p->HeadY >= 0;
                       });
}

bool ExcludeTestPoints(CExperiment& experiment, std::vector<int> rows, bool headsOnly)
{
    CTestRecord& test = experiment.m_CurrentTest;
    if (test.m_Id < 0 || experiment.IsReadOnly(true))
        return false;
    CTestTrack& track = test.m_Track;
    // From the last to the first, so each removal leaves the others' indexes valid.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool changed = false;
    for (int row : rows)
    {
        if (row < 0 || row >= track.GetPointCount())
            continue;
        if (headsOnly)
        {
            tMyPoint* p = track.GetPointAt(row);
            if (p->HeadX < 0 || p->HeadY < 0)
                continue;
            p->HeadX = -1;
            p->HeadY = -1;
        }
        else
        {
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
    if (const auto it = experiment.Tests().find(test.m_Id); it != experiment.Tests().end())
        it->second->CopyAnalysisFrom(test);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    SQLite::Transaction write(db);
    if (write)
        SaveTestPoints(db, experiment, test);
    return CommitExperimentWrite(write);
}
