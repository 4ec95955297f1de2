#include "results/UnitLabels.h"

#include "core/AppCore.h"

#include "LangIds.h"

namespace
{

const int kSurfaceTexts[3] = {IDS_UNIT_AREA_MM2, IDS_UNIT_AREA_CM2, IDS_UNIT_AREA_M2};
const int kDistanceTexts[3] = {IDS_UNIT_DIST_MM, IDS_UNIT_DIST_CM, IDS_UNIT_DIST_M};

} // namespace

wxString GetDurationUnitText(int unit, bool longForm)
{
    if (unit < 0 || unit > 12)
        return wxString();
    switch (unit)
    {
    case 0:
        return LangString(longForm ? 129 : 639);
    case 1:
        return LangString(longForm ? 632 : 638);
    case 2:
        return LangString(longForm ? 424 : 637);
    case 3:
        return LangString(longForm ? 633 : 637);
    default:
        break;
    }
    // 4..12: the durations of units 1, 2 and 3, each per one of the three surfaces.
    const int group = (unit - 4) / 3;
    const int surface = (unit - 4) % 3;
    const wxString duration = GetDurationUnitText(group + 1, longForm);
    return wxString::Format("%s / %s", duration, LangString(kSurfaceTexts[surface]));
}

wxString FormatUnitLabel(int kind, bool spaced)
{
    if (kind < 0 || kind > 11)
        return wxString();
    if (kind < 3)
        return LangString(kDistanceTexts[kind]);
    const int distance = (kind - 3) / 3;
    const int surface = (kind - 3) % 3;
    return wxString::Format(spaced ? "%s / %s" : "%s/%s", LangString(kDistanceTexts[distance]),
                            LangString(kSurfaceTexts[surface]));
}
