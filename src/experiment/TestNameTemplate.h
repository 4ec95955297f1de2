#pragma once

// The tags by which formulas and test-name templates name test values and user fields. The
// stored form numbers them, so that renaming a field or a unit keeps them: "[vt:%d]" a built-in
// test variable, "[vt:u%d:%d]" one of the variables 7 to 10 in a unit (unit first), "[vuf:%d]" a
// user field. Editors show the names in square brackets instead.

#include "animals/Field.h"

#include <wx/string.h>

class CInfosTestContext;

// Built-in test variables the tags name.
inline constexpr int kTagAnimal = 4;
inline constexpr int kTagProtocol = 5;
inline constexpr int kTagDistance = 7;
inline constexpr int kTagAverageSpeed = 8;
inline constexpr int kTagMaxSpeed = 9;
inline constexpr int kTagMaxAccel = 10;
inline constexpr int kTagActivity = 30;
inline constexpr int kTagInactivity = 32;
inline constexpr int kTagArena = 33;
inline constexpr int kTagVariableCount = 39;

wxString FormatVariableTag(int id);
wxString FormatUnitVariableTag(int unit, int id);
wxString FormatFieldTag(int idField);
// "[%s]".
wxString FormatDisplayTag(const wxString& name);

// Every text from start (such as "[vt:") up to and with the next "]" becomes replacement; an
// opening without a closing bracket is left.
void ReplaceOpenTags(wxString& text, const wxString& start, const wxString& replacement);

// Names of zones of the experiment's protocols, as choices of zone fields show them.
ZoneNameLookup MakeZoneNameLookup(const CInfosTestContext& experiment);
