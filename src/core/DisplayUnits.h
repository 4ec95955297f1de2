#pragma once

// The codes of the units and time formats values are shown in, at the numbers the settings, the
// experiment files and the result definitions store them: never renumber.

#include <optional>

enum class LengthUnit
{
    Millimetre = 0,
    Centimetre = 1,
    Metre = 2
};

enum class AreaUnit
{
    SquareMillimetre = 0,
    SquareCentimetre = 1,
    SquareMetre = 2
};

// How a duration reads: 0:01:12, 0:01:12 356, 72, 72.356.
enum class ClockStyle
{
    Hms,
    HmsMs,
    Seconds,
    SecondsMs
};

// A duration's format; from 4 on, a time per surface in one of three styles.
enum class TimeFormat
{
    Hms = 0,
    HmsMs = 1,
    Seconds = 2,
    SecondsMs = 3,
    HmsMsPerMm2 = 4,
    HmsMsPerCm2 = 5,
    HmsMsPerM2 = 6,
    SecondsPerMm2 = 7,
    SecondsPerCm2 = 8,
    SecondsPerM2 = 9,
    SecondsMsPerMm2 = 10,
    SecondsMsPerCm2 = 11,
    SecondsMsPerM2 = 12
};

// A distance's unit; from 3 on, a distance per surface.
enum class DistanceUnit
{
    Millimetre = 0,
    Centimetre = 1,
    Metre = 2,
    MmPerMm2 = 3,
    MmPerCm2 = 4,
    MmPerM2 = 5,
    CmPerMm2 = 6,
    CmPerCm2 = 7,
    CmPerM2 = 8,
    MPerMm2 = 9,
    MPerCm2 = 10,
    MPerM2 = 11
};

// The unit of a duration an event or a period definition stores.
enum class DurationUnit
{
    Hours = 0,
    Minutes = 1,
    Seconds = 2
};

struct tTimeFormatTraits
{
    TimeFormat m_Format;
    ClockStyle m_Style;
    std::optional<AreaUnit> m_PerArea;
};

struct tDistanceUnitTraits
{
    DistanceUnit m_Unit;
    LengthUnit m_Length;
    std::optional<AreaUnit> m_PerArea;
};

template <typename Code> constexpr int StoredCode(Code code)
{
    return static_cast<int>(code);
}

// Empty for a number no code has (a damaged file or setting): each reader keeps its own fallback.
std::optional<LengthUnit> LengthUnitOf(int stored);
std::optional<AreaUnit> AreaUnitOf(int stored);
std::optional<TimeFormat> TimeFormatOf(int stored);
std::optional<DistanceUnit> DistanceUnitOf(int stored);
std::optional<DurationUnit> DurationUnitOf(int stored);

const tTimeFormatTraits& Traits(TimeFormat format);
const tDistanceUnitTraits& Traits(DistanceUnit unit);

// Millimetres in one unit, square millimetres in one area unit.
double MillimetresIn(LengthUnit unit);
double SquareMillimetresIn(AreaUnit unit);
int SecondsIn(DurationUnit unit);

// Seconds (per mm² where the format is per surface) scaled to the format's surface.
double ScaleToTimeFormat(double seconds, TimeFormat format);
// Millimetres (per mm²) in the unit, per its surface.
double ScaleToDistanceUnit(double millimetres, DistanceUnit unit);
// Millimetres in the stored unit; in the fallback for a damaged unit.
double MillimetresToStoredUnit(double millimetres, int storedUnit,
                               LengthUnit fallback = LengthUnit::Millimetre);
