#pragma once

#include "protocol/Behavior.h"

// The entries of the unit and precision lists: item data 0, 1, 2 for the three choices of the
// kind, after a "Default" entry with data -1 (the application's setting) when withDefault is
// set. The entry whose data is current is selected; none when no entry has it.
tChoiceList GetSpeedUnitChoices(int current, bool withDefault);
tChoiceList GetDistanceUnitChoices(int current, bool withDefault);
tChoiceList GetAccelUnitChoices(int current, bool withDefault);
tChoiceList GetAreaUnitChoices(int current, bool withDefault);
tChoiceList GetPrecisionChoices(int current, bool withDefault);
// Milliseconds, seconds, minutes (data 0, 1, 2); the first when current is none of them.
tChoiceList GetDurationUnitChoices(int current);
