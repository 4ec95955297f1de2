#pragma once

// Labels of the units in which durations and distances are shown, alone or per surface.

#include <wx/string.h>

// Duration formats 0..12 (4..12 per surface); empty above 12. longForm: "h:mm:ss" rather than "h:m:s".
wxString GetDurationUnitText(int unit, bool longForm);
// Distance kinds 0..11: mm, cm, m, then each of them per mm², cm², m²; empty from 12.
// spaced: "mm / mm²" rather than "mm/mm²".
wxString FormatUnitLabel(int kind, bool spaced);
