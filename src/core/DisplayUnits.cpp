/*
 * Turns stored unit numbers into enum codes and scales values kept in millimetres and seconds to
 * the unit they are shown in. A stored number is range-checked once, on its way to a code; after
 * that the code indexes constant tables directly, without a further check. The tables' order and
 * length are therefore tied to the enums at compile time. The two scaling functions look up a row,
 * then apply its length factor and, for values per surface, its area factor.
 */
#include "core/DisplayUnits.h"

#include <array>

namespace
{
using enum ClockStyle;
constexpr auto kMm2 = AreaUnit::SquareMillimetre;
constexpr auto kCm2 = AreaUnit::SquareCentimetre;
constexpr auto kM2 = AreaUnit::SquareMetre;

// A row without an area is a plain duration; with one, the value is a time per that surface.
constexpr std::array<tTimeFormatTraits, 13> kTimeFormats{{
    {TimeFormat::Hms, Hms, std::nullopt},
    {TimeFormat::HmsMs, HmsMs, std::nullopt},
    {TimeFormat::Seconds, Seconds, std::nullopt},
    {TimeFormat::SecondsMs, SecondsMs, std::nullopt},
    {TimeFormat::HmsMsPerMm2, HmsMs, kMm2},
    {TimeFormat::HmsMsPerCm2, HmsMs, kCm2},
    {TimeFormat::HmsMsPerM2, HmsMs, kM2},
    {TimeFormat::SecondsPerMm2, Seconds, kMm2},
    {TimeFormat::SecondsPerCm2, Seconds, kCm2},
    {TimeFormat::SecondsPerM2, Seconds, kM2},
    {TimeFormat::SecondsMsPerMm2, SecondsMs, kMm2},
    {TimeFormat::SecondsMsPerCm2, SecondsMs, kCm2},
    {TimeFormat::SecondsMsPerM2, SecondsMs, kM2},
}};

constexpr auto kMm = LengthUnit::Millimetre;
constexpr auto kCm = LengthUnit::Centimetre;
constexpr auto kM = LengthUnit::Metre;

constexpr std::array<tDistanceUnitTraits, 12> kDistanceUnits{{
    {DistanceUnit::Millimetre, kMm, std::nullopt},
    {DistanceUnit::Centimetre, kCm, std::nullopt},
    {DistanceUnit::Metre, kM, std::nullopt},
    {DistanceUnit::MmPerMm2, kMm, kMm2},
    {DistanceUnit::MmPerCm2, kMm, kCm2},
    {DistanceUnit::MmPerM2, kMm, kM2},
    {DistanceUnit::CmPerMm2, kCm, kMm2},
    {DistanceUnit::CmPerCm2, kCm, kCm2},
    {DistanceUnit::CmPerM2, kCm, kM2},
    {DistanceUnit::MPerMm2, kM, kMm2},
    {DistanceUnit::MPerCm2, kM, kCm2},
    {DistanceUnit::MPerM2, kM, kM2},
}};

// Each table row sits at its code's number, so that a code reads its row directly.
template <typename Table, typename Member> constexpr bool InCodeOrder(const Table& table, Member member)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].*member) != i)
            return false;
    return true;
}
static_assert(InCodeOrder(kTimeFormats, &tTimeFormatTraits::m_Format));
// With the order already proved, the last code being in the last row also fixes the table's
// length.
static_assert(kTimeFormats.back().m_Format == TimeFormat::SecondsMsPerM2);
static_assert(InCodeOrder(kDistanceUnits, &tDistanceUnitTraits::m_Unit));
static_assert(kDistanceUnits.back().m_Unit == DistanceUnit::MPerM2);

// The range is tested before the cast, so an enum value made here can index its table. With 13
// time formats, 12 passes while 13 and -1 give an empty result.
template <typename Code> std::optional<Code> CodeOf(int stored, std::size_t count)
{
    if (stored < 0 || static_cast<std::size_t>(stored) >= count)
        return std::nullopt;
    return static_cast<Code>(stored);
}
// The factors of the units, by code.
constexpr double kMillimetresIn[] = {1, 10, 1000};
// Area factors are the squares of the length factors: 10 * 10 = 100 and 1000 * 1000 = 1000000.
constexpr double kSquareMillimetresIn[] = {1, 100, 1000000};
constexpr int kSecondsIn[] = {3600, 60, 1};
// The size of each factor array also serves as the number of valid codes, so it must end exactly
// at the enum's last code.
static_assert(std::size(kMillimetresIn) == static_cast<std::size_t>(StoredCode(LengthUnit::Metre)) + 1);
static_assert(std::size(kSquareMillimetresIn) ==
              static_cast<std::size_t>(StoredCode(AreaUnit::SquareMetre)) + 1);
static_assert(std::size(kSecondsIn) == static_cast<std::size_t>(StoredCode(DurationUnit::Seconds)) + 1);

} // namespace

std::optional<LengthUnit> LengthUnitOf(int stored)
{
    return CodeOf<LengthUnit>(stored, std::size(kMillimetresIn));
}
std::optional<AreaUnit> AreaUnitOf(int stored)
{
    return CodeOf<AreaUnit>(stored, std::size(kSquareMillimetresIn));
}
std::optional<TimeFormat> TimeFormatOf(int stored)
{
    return CodeOf<TimeFormat>(stored, kTimeFormats.size());
}
std::optional<DistanceUnit> DistanceUnitOf(int stored)
{
    return CodeOf<DistanceUnit>(stored, kDistanceUnits.size());
}

std::optional<DurationUnit> DurationUnitOf(int stored)
{
    return CodeOf<DurationUnit>(stored, std::size(kSecondsIn));
}

// The index is not checked: a number from storage has to pass through TimeFormatOf first.
const tTimeFormatTraits& Traits(TimeFormat format)
{
    return kTimeFormats[static_cast<std::size_t>(format)];
}
const tDistanceUnitTraits& Traits(DistanceUnit unit)
{
    return kDistanceUnits[static_cast<std::size_t>(unit)];
}

double MillimetresIn(LengthUnit unit)
{
    return kMillimetresIn[StoredCode(unit)];
}
double SquareMillimetresIn(AreaUnit unit)
{
    return kSquareMillimetresIn[StoredCode(unit)];
}
int SecondsIn(DurationUnit unit)
{
    return kSecondsIn[StoredCode(unit)];
}

// Dividing or multiplying by one is exact, so the plain units give the value itself.
double ScaleToTimeFormat(double seconds, TimeFormat format)
{
    // A larger surface takes proportionally more time: 2 s per mm² shown per cm² is 2 * 100 = 200
    // s.
    const auto& area = Traits(format).m_PerArea;
    return area ? seconds * SquareMillimetresIn(*area) : seconds;
}

// The length is divided and the surface multiplied: 5 mm per mm² in CmPerM2 is 5 / 10 = 0.5, then
// 0.5 * 1000000 = 500000.
double ScaleToDistanceUnit(double millimetres, DistanceUnit unit)
{
    const tDistanceUnitTraits& t = Traits(unit);
    const double v = millimetres / MillimetresIn(t.m_Length);
    return t.m_PerArea ? v * SquareMillimetresIn(*t.m_PerArea) : v;
}

// 2500 mm with stored unit 2 gives 2.5; with stored unit 7, which no code has, the default
// fallback leaves 2500.
double MillimetresToStoredUnit(double millimetres, int storedUnit, LengthUnit fallback)
{
    return millimetres / MillimetresIn(LengthUnitOf(storedUnit).value_or(fallback));
}
