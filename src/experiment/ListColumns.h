#pragma once

#include <array>
#include <cstddef>
#include <optional>

// The built-in columns of the tests list and the results grid, at the ids their stored layouts
// hold. The frame-by-frame list's built-in columns (PointColumn) share the ids up to 38; the other
// ids of a layout are user fields (field id + 100, up to 299), alert columns (300 to 999) and
// result columns (1000 and up).
enum class TestColumn
{
    Title = 0,
    Id = 1,
    DateAcq = 2,
    Status = 3,
    Animal = 4,
    Protocol = 5,
    Duration = 6,
    Distance = 7,
    AverageSpeed = 8,
    MaxSpeed = 9,
    MaxAccel = 10,
    MaxRawSpeed = 11,
    DateAnalyse = 26,
    ForecastDate = 27,
    Comment = 28,
    ActiveTime = 29,
    ActivityRatio = 30,
    InactiveTime = 31,
    InactivityRatio = 32,
    Arena = 33,
    VideoSource = 34,
    TrackedRatio = 35,
    LongestGap = 36,
};

// The frame-by-frame list's built-in columns, at the ids its stored layout holds.
enum class PointColumn
{
    Frame = 12,
    Time = 13,
    X = 14,
    Y = 15,
    RawX = 16,
    RawY = 17,
    RawStep = 18,
    RawSpeed = 19,
    RawTotal = 20,
    SmoothX = 21,
    SmoothY = 22,
    Step = 23,
    Speed = 24,
    Total = 25,
    HeadX = 37,
    HeadY = 38,
};

// What a column's title adds after its name.
enum class ColumnUnit
{
    None,
    TotalDistance,
    Speed,
    Accel,
    // The settings' distance unit, for one frame's step or position.
    Position,
    Seconds,
    Percent,
};

struct tListColumnTraits
{
    // Text ids; a title of -1 is built from the column's record: a position in its own unit.
    int m_Title;
    int m_Description;
    ColumnUnit m_Unit;
    // Measured on the track before smoothing: the title says so.
    bool m_bRaw;
    // A TestColumn: a test's own value, which the tests list sorts by.
    bool m_bTestValue;
    // A summary measure of the analysis: hidden while the analysed tests are.
    bool m_bMeasure;
    // Offered in a layout; a record of another built-in id is dropped.
    bool m_bOffered;
};

inline constexpr int kLastBuiltInColumn = 38;

namespace list_column_detail
{
using U = ColumnUnit;
// Indexed by id.
inline constexpr std::array<tListColumnTraits, kLastBuiltInColumn + 1> kTraits = {{
    {427, 524, U::None, false, true, false, true},           // Title
    {410, 525, U::None, false, true, false, false},          // Id
    {227, 526, U::None, false, true, false, true},           // DateAcq
    {228, 527, U::None, false, true, false, true},           // Status
    {229, 534, U::None, false, true, false, true},           // Animal
    {232, 535, U::None, false, true, false, true},           // Protocol
    {433, 528, U::None, false, true, true, true},            // Duration
    {429, 529, U::TotalDistance, false, true, true, true},   // Distance
    {430, 530, U::Speed, false, true, true, true},           // AverageSpeed
    {431, 531, U::Speed, false, true, true, true},           // MaxSpeed
    {518, 532, U::Accel, false, true, true, true},           // MaxAccel
    {431, 544, U::Speed, true, true, true, false},           // MaxRawSpeed
    {272, 554, U::None, false, false, false, true},          // Frame
    {104, 555, U::None, false, false, false, true},          // Time
    {105, 556, U::None, false, false, false, true},          // X
    {106, 557, U::None, false, false, false, true},          // Y
    {-1, 558, U::None, true, false, false, true},            // RawX
    {-1, 559, U::None, true, false, false, true},            // RawY
    {159, 553, U::Position, true, false, false, true},       // RawStep
    {160, 562, U::Speed, true, false, false, true},          // RawSpeed
    {161, 563, U::TotalDistance, true, false, false, true},  // RawTotal
    {-1, 564, U::None, false, false, false, true},           // SmoothX
    {-1, 565, U::None, false, false, false, true},           // SmoothY
    {159, 566, U::Position, false, false, false, true},      // Step
    {160, 567, U::Speed, false, false, false, true},         // Speed
    {161, 568, U::TotalDistance, false, false, false, true}, // Total
    {586, 589, U::None, false, true, true, true},            // DateAnalyse
    {587, 590, U::None, false, true, false, true},           // ForecastDate
    {588, 591, U::None, false, true, false, true},           // Comment
    {604, 606, U::None, false, true, true, true},            // ActiveTime
    {605, 607, U::Percent, false, true, true, true},         // ActivityRatio
    {600, 602, U::None, false, true, true, true},            // InactiveTime
    {601, 603, U::Percent, false, true, true, true},         // InactivityRatio
    {216, 790, U::None, false, true, false, true},           // Arena
    {905, 906, U::None, false, true, false, true},           // VideoSource
    {1051, 1053, U::Percent, false, true, false, true},      // TrackedRatio
    {1052, 1054, U::Seconds, false, true, false, true},      // LongestGap
    {1126, 1128, U::None, false, false, false, true},        // HeadX
    {1127, 1129, U::None, false, false, false, true},        // HeadY
}};
} // namespace list_column_detail

// The traits of a stored built-in id, of the tests' lists or the frame-by-frame list; none for a
// user field, an alert, a result or a number no version wrote.
constexpr const tListColumnTraits* BuiltInColumnTraits(int id)
{
    if (id < 0 || id > kLastBuiltInColumn)
        return nullptr;
    return &list_column_detail::kTraits[static_cast<std::size_t>(id)];
}

// The tests' column of a stored id; none for any other id.
constexpr std::optional<TestColumn> TestColumnOf(int id)
{
    const tListColumnTraits* traits = BuiltInColumnTraits(id);
    if (traits == nullptr || !traits->m_bTestValue)
        return std::nullopt;
    return static_cast<TestColumn>(id);
}

constexpr int ColumnId(TestColumn column)
{
    return static_cast<int>(column);
}

// The frame list's column of a stored id; none for any other id.
constexpr std::optional<PointColumn> PointColumnOf(int id)
{
    const tListColumnTraits* traits = BuiltInColumnTraits(id);
    if (traits == nullptr || traits->m_bTestValue)
        return std::nullopt;
    return static_cast<PointColumn>(id);
}

constexpr int ColumnId(PointColumn column)
{
    return static_cast<int>(column);
}

// A position of the frame list, shown in its record's own unit, decimals and origin.
constexpr bool IsPositionColumn(int id)
{
    const tListColumnTraits* traits = BuiltInColumnTraits(id);
    return traits != nullptr && traits->m_Title < 0;
}

// Shown only where the protocol detects heads.
constexpr bool IsHeadColumn(int id)
{
    const std::optional<PointColumn> column = PointColumnOf(id);
    return column == PointColumn::HeadX || column == PointColumn::HeadY;
}
