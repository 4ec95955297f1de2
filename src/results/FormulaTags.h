#pragma once

// The two forms of formulas and test-name templates: stored (numeric tags, which survive
// renames) and display (names in square brackets, as the editors show them).

#include "experiment/TestNameTemplate.h"

#include <wx/string.h>

#include <array>

class CInfosTestContext;

// The built-in variables formulas know, in id order.
inline constexpr std::array<int, 7> kFormulaVariables = {
    kTagAnimal, kTagDistance, kTagAverageSpeed, kTagMaxSpeed, kTagMaxAccel, kTagActivity, kTagInactivity};

// Shown in the display form for a tag that names nothing known.
inline const wxString kUnknownTagText = "[???????]";

// The display name of a built-in test variable, without unit; empty for any other id.
wxString GetTagVariableName(int id);
// "Total dist. ( cm )" and the like for variables 7 to 10 in unit 0, 1 or 2; empty otherwise.
wxString FormatVariableWithUnit(int id, int unit);

// toDisplay: stored to display form, else back. formula: the variables of formulas, else those
// of test-name templates. fields: the experiment's when null; with a list given, field tags
// unknown to it are dropped from the display form instead of shown as unknown.
wxString TranslateFormulaTags(const wxString& text, bool toDisplay, bool formula,
                              const CInfosTestContext& experiment, const CFieldArray* fields);
