/*
 * Turns the ten unit settings of an experiment into one line of text and back. Reading goes
 * through a table of pointers and writing through a format list, so both must keep the same field
 * order.
 */
#include "experiment/UnitSettings.h"

#include "core/StringTokenizer.h"

#include <array>

namespace
{

std::array<int*, 10> Values(tUnitSettings& u)
{
    return {&u.nSpeedUnit,   &u.nSpeedPrecision,   &u.nDistUnit,  &u.nDistPrecision,
            &u.nDistTotUnit, &u.nDistTotPrecision, &u.nAccelUnit, &u.nAccelPrecision,
            &u.nAreaUnit,    &u.nAreaPrecision};
}

bool InRange(int value)
{
    return value >= -1 && value <= 2;
}

} // namespace

void ParseUnitSettings(tUnitSettings& units, const wxString& text)
{
    units = tUnitSettings{};
    const std::array<int*, 10> values = Values(units);
    CStringTokenizer tokens(text, ";");
    bool end = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int value = tokens.NextInt(end);
        if (end)
            return;
        // Values before a bad one stay stored. For example "1;7;0" stores 1 and stops at 7, so the
        // speed precision and everything after it remain -1.
        if (InRange(value))
            *values[i] = value;
        // A bad surface unit alone does not stop the reading: its precision is still read.
        else if (i != 8)
            return;
    }
}

wxString FormatUnitSettings(const tUnitSettings& units)
{
    return wxString::Format("%d;%d;%d;%d;%d;%d;%d;%d;%d;%d", units.nSpeedUnit, units.nSpeedPrecision,
                            units.nDistUnit, units.nDistPrecision, units.nDistTotUnit,
                            units.nDistTotPrecision, units.nAccelUnit, units.nAccelPrecision, units.nAreaUnit,
                            units.nAreaPrecision);
}
