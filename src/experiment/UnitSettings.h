#pragma once

// The experiment's own units (the Infos row "Units"): ten values joined by ";" in the order
// speed unit and precision, distance, total distance, acceleration, surface; -1 where the
// application's setting applies.

#include "core/AppSettings.h"

#include <wx/string.h>

// Every value is -1 first; a damaged text keeps -1 from where it stops making sense.
void ParseUnitSettings(tUnitSettings& units, const wxString& text);
wxString FormatUnitSettings(const tUnitSettings& units);
