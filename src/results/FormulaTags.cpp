/*
 * Converts formulas and templates by plain text replacement: for each known variable and field it
 * builds the stored tag and the display tag and swaps one for the other throughout the text.
 * Built-in variables go first, then fields, and, towards display only, the tags left over. Display
 * names are built from language strings and unit settings, so a display text is tied to those in
 * force when it was made.
 */
#include "results/FormulaTags.h"

#include "core/AppCore.h"
#include "experiment/InfosTest.h"

#include "LangIds.h"

#include <array>

namespace
{

constexpr int kTextTitleWithUnit = IDS_TITLE_UNIT_FMT;

// The arena is converted in templates only; kFormulaVariables does not list it.
constexpr std::array<int, 3> kTemplateVariables = {kTagAnimal, kTagProtocol, kTagArena};

bool HasUnitVariants(int id)
{
    // Relies on the ids from distance to maximum acceleration being consecutive: an id inserted
    // between them would be treated as having units.
    return id >= kTagDistance && id <= kTagMaxAccel;
}

void Convert(wxString& text, const wxString& stored, const wxString& display, bool toDisplay)
{
    if (toDisplay)
        text.Replace(stored, display);
    else
        text.Replace(display, stored);
}

} // namespace

wxString GetTagVariableName(int id)
{
    switch (id)
    {
    case kTagAnimal:
        return LangString(IDS_ANIMAL_COLUMN);
    case kTagProtocol:
        return LangString(IDS_PROTOCOL);
    case kTagDistance:
        return LangString(IDS_TOTAL_DIST);
    case kTagAverageSpeed:
        return LangString(IDS_AVERAGE_SPEED);
    case kTagMaxSpeed:
        return LangString(IDS_MAX_SPEED);
    case kTagMaxAccel:
        return LangString(IDS_MAX_ACCEL);
    case kTagActivity:
        return LangString(IDS_ACTIVITY_PERCENT);
    case kTagInactivity:
        return LangString(IDS_INACTIVITY_PERCENT);
    case kTagArena:
        return LangString(IDS_ARENA);
    default:
        return wxString();
    }
}

wxString FormatVariableWithUnit(int id, int unit)
{
    if (!HasUnitVariants(id) || unit < 0 || unit > 2)
        return wxString();
    const CAppSettings& settings = AppCore().m_Settings;
    int first = CAppSettings::TXT_DIST_LABEL_MM;
    if (id == kTagAverageSpeed || id == kTagMaxSpeed)
        first = CAppSettings::TXT_SPEED_LABEL_MM;
    else if (id == kTagMaxAccel)
        first = CAppSettings::TXT_ACCEL_LABEL_MM;
    // Each quantity's three labels must follow one another in the enum, in unit order: maximum
    // speed in unit 1 reads the entry one after TXT_SPEED_LABEL_MM.
    const wxString& unitName = settings.GetUnitText(static_cast<CAppSettings::UnitText>(first + unit));
    return FormatLang(kTextTitleWithUnit, GetTagVariableName(id), unitName);
}

wxString TranslateFormulaTags(const wxString& text, bool toDisplay, bool formula,
                              const CInfosTestContext& experiment, const CFieldArray* fields)
{
    if (text.empty())
        return text;
    wxString result = text;
    auto convertVariable = [&](int id)
    {
        if (HasUnitVariants(id))
        {
            // The unit is part of both tags, so a variable with units needs three replacements,
            // one for each.
            for (int unit = 0; unit <= 2; ++unit)
                Convert(result, FormatUnitVariableTag(unit, id),
                        FormatDisplayTag(FormatVariableWithUnit(id, unit)), toDisplay);
        }
        else
            Convert(result, FormatVariableTag(id), FormatDisplayTag(GetTagVariableName(id)), toDisplay);
    };
    if (formula)
        for (int id : kFormulaVariables)
            convertVariable(id);
    else
        for (int id : kTemplateVariables)
            convertVariable(id);

    // List order matters on the way back: when two fields share a display name, the first one's
    // tag takes every occurrence, and a built-in variable of that name has already taken them
    // before.
    for (const auto& field : fields ? *fields : experiment.GetFields())
        Convert(result, FormatFieldTag(field->m_Id), FormatDisplayTag(field->m_Name), toDisplay);

    if (toDisplay)
    {
        // Must come after the replacements above: a tag still in stored form here matched no known
        // variable or field, whereas earlier the known ones would be replaced too.
        ReplaceOpenTags(result, "[vt:", kUnknownTagText);
        ReplaceOpenTags(result, "[vuf:", fields ? wxString() : kUnknownTagText);
    }
    return result;
}
