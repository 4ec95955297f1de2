/*
 * Composes unit labels from translated texts: the unit number is turned into a format, its traits
 * give the base text, and a surface is appended when the traits name one.
 */
#include "results/UnitLabels.h"

#include "core/AppCore.h"
#include "core/DisplayUnits.h"

#include "LangIds.h"

namespace
{

// Indexed by the enum value cast to int, so the order must follow the enumerators.
const int kSurfaceTexts[3] = {IDS_UNIT_AREA_MM2, IDS_UNIT_AREA_CM2, IDS_UNIT_AREA_M2};
const int kDistanceTexts[3] = {IDS_UNIT_DIST_MM, IDS_UNIT_DIST_CM, IDS_UNIT_DIST_M};

// longForm: "h:mm:ss" rather than "h:m:s".
wxString ClockStyleText(ClockStyle style, bool longForm)
{
    switch (style)
    {
    case ClockStyle::Hms:
        return LangString(longForm ? 129 : 639);
    case ClockStyle::HmsMs:
        return LangString(longForm ? 632 : 638);
    // Both second styles share text 637 in the short form; only the long form tells them apart.
    case ClockStyle::Seconds:
        return LangString(longForm ? 424 : 637);
    case ClockStyle::SecondsMs:
        return LangString(longForm ? 633 : 637);
    }
    return wxString();
}

} // namespace

wxString GetDurationUnitText(int unit, bool longForm)
{
    const auto format = TimeFormatOf(unit);
    if (!format)
        return wxString();
    const tTimeFormatTraits& t = Traits(*format);
    const wxString style = ClockStyleText(t.m_Style, longForm);
    // m_PerArea is optional and is dereferenced below only when set: "h:mm:ss" per cm² becomes
    // "h:mm:ss / cm²".
    if (!t.m_PerArea)
        return style;
    return wxString::Format("%s / %s", style, LangString(kSurfaceTexts[static_cast<int>(*t.m_PerArea)]));
}

wxString FormatUnitLabel(int kind, bool spaced)
{
    const auto unit = DistanceUnitOf(kind);
    if (!unit)
        return wxString();
    const tDistanceUnitTraits& t = Traits(*unit);
    const wxString length = LangString(kDistanceTexts[static_cast<int>(t.m_Length)]);
    if (!t.m_PerArea)
        return length;
    return wxString::Format(spaced ? "%s / %s" : "%s/%s", length,
                            LangString(kSurfaceTexts[static_cast<int>(*t.m_PerArea)]));
}
