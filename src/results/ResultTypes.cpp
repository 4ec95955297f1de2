/*
 * Turns a result definition into what the user reads about it: its place in the type tree, title,
 * unit, formatted value, notice and image description. Units and values switch on the value kind
 * of the type, while titles and notices switch on the type number itself; within either, the
 * measure then picks the variant. Title, unit and value are worked out separately from the same
 * definition, so a change to what a measure means has to be made in all three. Nothing but
 * constant tables is kept between calls, so the functions can be called in any order.
 */
#include "results/ResultTypes.h"

#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "results/UnitLabels.h"

#include "LangIds.h"

#include <cmath>

namespace
{

// The name text of each type; 2 and 12 share theirs.
const int kTypeNames[kResultTypeCount] = {IDS_AVERAGE_SPEED,
                                          IDS_AVERAGE_SPEED_BY_RANGE,
                                          IDS_RESULT_TIME_IN_ZONE,
                                          IDS_DISTANCE_BY_ZONE,
                                          IDS_MEASURE_ZONE_ENTRIES,
                                          IDS_MEASURE_ZONE_EXITS,
                                          IDS_MEASURE_LONGEST_VISIT,
                                          IDS_MEASURE_SHORTEST_VISIT,
                                          IDS_MEASURE_MEAN_VISIT,
                                          IDS_MEASURE_FIRST_VISIT_LATENCY,
                                          IDS_ACTIVITY_DURATION,
                                          IDS_INACTIVITY_DURATION,
                                          IDS_RESULT_TIME_IN_ZONE,
                                          IDS_RESULT_ZONE_SEQUENCE,
                                          IDS_RESULT_VISITS,
                                          IDS_RESULT_PRESENCE_LATENCY,
                                          IDS_RESULT_MIN_DISTANCE,
                                          IDS_RESULT_MAX_DISTANCE,
                                          IDS_RESULT_MIN_HEAD_DISTANCE,
                                          IDS_RESULT_MAX_HEAD_DISTANCE,
                                          IDS_RESULT_LONGEST_BEHAVIOUR,
                                          IDS_RESULT_SHORTEST_BEHAVIOUR,
                                          IDS_RESULT_MEAN_BEHAVIOUR,
                                          IDS_RESULT_BEHAVIOUR_DURATION,
                                          IDS_RESULT_BEHAVIOUR_LATENCY,
                                          IDS_RESULT_BEHAVIOUR_COUNT,
                                          IDS_RESULT_HEATMAP,
                                          IDS_RESULT_TRACK_IMAGE,
                                          IDS_RESULT_HEAD_TRACK_IMAGE};

// One group of the tree as data: text ids rather than texts, so the language is looked up each
// time a tree is built.
struct tTreeGroupDef
{
    // Language id of the group's heading.
    int m_Text;
    // Type numbers, each also an index into kTypeNames, in display order.
    std::vector<int> m_Types;
};

// The groups of the type tree in their order, each with its types in theirs.
const std::vector<tTreeGroupDef>& TreeGroups()
{
    // Built once, on the first call. Type 2 is left out on purpose, since it is the same variable
    // as 12 and would show the same name twice; every other type is listed exactly once. A type
    // missing here could not be picked or preselected in the tree.
    static const std::vector<tTreeGroupDef> groups = {
        {159, {3, 16, 17, 18, 19}},
        {433, {12, 6, 7, 8, 9, 15, 10, 11}},
        {1223, {4, 5, 14}},
        {561, {0}},
        {1266, {23, 20, 21, 22, 24, 25}},
        {1313, {26, 27, 28}},
        {1224, {13}},
        {1225, {1}},
    };
    return groups;
}

// Shared by the tree, which hides these types, and by the notice, which explains them, so both
// agree on which types depend on the head.
bool NeedsHead(int type)
{
    return type == kResultMinHeadDistance || type == kResultMaxHeadDistance || type == kResultHeadTrackImage;
}

wxString Join(int nameId, int measureId)
{
    return wxString::Format("%s - %s", LangString(nameId), LangString(measureId));
}

// The brackets have a space on each side of the unit, so "s" becomes "( s )".
wxString Frame(const wxString& unit, bool bracketed)
{
    return bracketed ? wxString::Format("( %s )", unit) : unit;
}

// Used for percentages and for averaged counts; the definition's own precision applies only to
// speeds and distances.
wxString Decimals2(double value)
{
    return wxString::Format("%.2f", value);
}

unsigned PrecisionOf(const CResultProperties& d)
{
    return static_cast<unsigned>(d.m_Precision);
}

} // namespace

// Reduces the value kinds to the four broad forms a result can take. The switch lists every kind
// and has no default, so a compiler can warn when a new kind is added but not handled; the return
// after it covers values outside the enumeration.
ResultKind GetResultKind(int type)
{
    switch (GetResultValueKind(type))
    {
    case ResultValueKind::None:
        return ResultKind::None;
    case ResultValueKind::ZoneSequence:
        return ResultKind::Text;
    case ResultValueKind::Image:
        return ResultKind::Image;
    case ResultValueKind::Speed:
    case ResultValueKind::SpeedShares:
    case ResultValueKind::Duration:
    case ResultValueKind::ActivityDuration:
    case ResultValueKind::Distance:
    case ResultValueKind::Count:
    case ResultValueKind::Latency:
    case ResultValueKind::ZoneDistance:
        return ResultKind::Numbers;
    }
    return ResultKind::None;
}

// Decides between time formatting and percentage in FormatResultValue. Measures 3 and 4 count as
// durations for visit, zone and behaviour times but not for activity, where only the plain measure
// does. Latencies ignore the measure altogether.
bool IsDurationValue(const CResultProperties& d)
{
    const int m = d.m_Measure;
    switch (GetResultValueKind(d.m_Type))
    {
    case ResultValueKind::Duration:
        return m == kMeasurePlain || m == kMeasurePerSurface || m == kMeasureSurfaceWeighted;
    case ResultValueKind::ActivityDuration:
        return m == kMeasurePlain;
    case ResultValueKind::Latency:
        return true;
    case ResultValueKind::None:
    case ResultValueKind::Speed:
    case ResultValueKind::SpeedShares:
    case ResultValueKind::Distance:
    case ResultValueKind::Count:
    case ResultValueKind::ZoneDistance:
    case ResultValueKind::ZoneSequence:
    case ResultValueKind::Image:
        return false;
    }
    return false;
}

tVariableTree BuildVariableTree(int currentType, bool headDetection)
{
    tVariableTree tree;
    // The tree holds only type 12, so a definition of type 2 is searched for as 12; otherwise
    // nothing would be selected for it.
    const int wanted = currentType == kResultTimeInZoneMeasure ? kResultTimeInZone : currentType;
    for (const tTreeGroupDef& def : TreeGroups())
    {
        tVariableTreeGroup group;
        group.m_Text = LangString(def.m_Text);
        for (const int type : def.m_Types)
        {
            // The current type stays even without head detection, so that an existing definition
            // still finds its item to select.
            if (NeedsHead(type) && !headDetection && type != currentType)
                continue;
            if (type == wanted)
            {
                // Both indices are read before the push, when the size equals the position the new
                // entry will get. They count the items actually shown: for type 19 without head
                // detection, 18 is skipped and the item index is 3, not 4.
                tree.m_SelectedGroup = static_cast<int>(tree.m_Groups.size());
                tree.m_SelectedItem = static_cast<int>(group.m_Items.size());
            }
            group.m_Items.push_back({LangString(kTypeNames[type]), type});
        }
        tree.m_Groups.push_back(std::move(group));
    }
    return tree;
}

wxString GetResultColumnTitle(const CResultProperties& d)
{
    const int type = d.m_Type;
    // Must come before the table lookup, since a definition without a type holds -1.
    if (type < 0 || type >= kResultTypeCount)
        return wxString();
    const int name = kTypeNames[type];
    const int m = d.m_Measure;
    switch (type)
    {
    case kResultTimeInZoneMeasure:
    case kResultLongestVisit:
    case kResultShortestVisit:
    case kResultMeanVisit:
    case kResultTimeInZone:
    {
        static const int measures[] = {IDS_PERCENT_TOTAL_DURATION, IDS_PERCENT_DURATION_SELECTED_ZONES,
                                       IDS_MEASURE_DURATION_PER_AREA, IDS_MEASURE_DURATION_AREA_RATIO};
        // Measures 1 to 4 map to entries 0 to 3, so measure 3 gives the name followed by the
        // duration per area. Measure 0 or an unknown one leaves the bare name.
        return m >= 1 && m <= 4 ? Join(name, measures[m - 1]) : LangString(name);
    }
    case kResultDistanceInZone:
    {
        static const int measures[] = {IDS_PERCENT_TOTAL_DISTANCE, IDS_PERCENT_DISTANCE_SELECTED_ZONES,
                                       IDS_MEASURE_DISTANCE_PER_AREA, IDS_MEASURE_DISTANCE_AREA_RATIO};
        return m >= 1 && m <= 4 ? Join(IDS_DISTANCE_BY_ZONE, measures[m - 1])
                                : LangString(IDS_DISTANCE_BY_ZONE);
    }
    case kResultActivity:
    case kResultInactivity:
        // Activity has its own wording for measure 2: the share of the time in the zone, not of
        // the selected zones.
        if (m == 1)
            return Join(name, IDS_PERCENT_TOTAL_DURATION);
        if (m == 2)
            return Join(name, IDS_PERCENT_TIME_IN_ZONE);
        return LangString(name);
    case kResultLongestBehavior:
    case kResultShortestBehavior:
    case kResultMeanBehavior:
    case kResultBehaviorDuration:
        if (m == 1)
            return Join(name, IDS_PERCENT_TOTAL_DURATION);
        // Behaviours have no zone-based measures, so these give an empty title, while other values
        // fall back to the bare name.
        if (m >= 2 && m <= 4)
            return wxString();
        return LangString(name);
    default:
        return LangString(name);
    }
}

wxString GetResultUnitText(const CResultProperties& d, bool bracketed)
{
    static const int speedLabels[] = {IDS_UNIT_SPEED_MM, IDS_UNIT_SPEED_CM, IDS_UNIT_SPEED_M};
    // Only the duration, activity and distance branches read this. Latencies and distances to a
    // zone take no measure, so one left in the definition does not turn their unit into a
    // percentage.
    const bool percent = d.m_Measure == kMeasurePercentOfTotal || d.m_Measure == kMeasurePercentOfSelected;
    switch (GetResultValueKind(d.m_Type))
    {
    case ResultValueKind::Speed:
        return Frame(d.m_SpeedUnit >= 0 && d.m_SpeedUnit <= 2 ? LangString(speedLabels[d.m_SpeedUnit])
                                                              : wxString(),
                     bracketed);
    case ResultValueKind::SpeedShares:
        return Frame("%", bracketed);
    case ResultValueKind::Duration:
    case ResultValueKind::ActivityDuration:
        // Measures 3 and 4 keep the plain time unit; the title alone tells that the value relates
        // to an area.
        return Frame(percent ? wxString("%") : GetDurationUnitText(d.m_TimeFormat, false), bracketed);
    case ResultValueKind::Distance:
        return Frame(percent ? wxString("%") : FormatUnitLabel(d.m_DistanceUnit, false), bracketed);
    case ResultValueKind::Latency:
        return Frame(GetDurationUnitText(d.m_TimeFormat, false), bracketed);
    case ResultValueKind::ZoneDistance:
        return Frame(FormatUnitLabel(d.m_DistanceUnit, false), bracketed);
    case ResultValueKind::None:
    case ResultValueKind::Count:
    case ResultValueKind::ZoneSequence:
    case ResultValueKind::Image:
        return wxString();
    }
    return wxString();
}

// Takes the value in the base unit of its kind, such as seconds or millimetres, and leaves
// conversion to the application's formatters. An empty text means there is nothing to show, which
// differs from a measured zero.
wxString FormatResultValue(const CResultProperties& d, double value, bool decimals)
{
    // NaN too: an unanalysed test has no value to show.
    if (!(value >= 0.0))
        return wxString();
    const int m = d.m_Measure;
    const bool percent = m == kMeasurePercentOfTotal || m == kMeasurePercentOfSelected;
    switch (GetResultValueKind(d.m_Type))
    {
    case ResultValueKind::Speed:
        return CAppSettings::FormatLengthValue(value, d.m_SpeedUnit, PrecisionOf(d));
    case ResultValueKind::SpeedShares:
        return Decimals2(value);
    case ResultValueKind::Duration:
    case ResultValueKind::ActivityDuration:
        // Asked first, so that what remains is either a percentage or a measure the kind does not
        // have; activity with measure 3, for instance, gives an empty text.
        if (IsDurationValue(d))
            return CAppSettings::FormatTime(value, d.m_TimeFormat);
        return percent ? Decimals2(value) : wxString();
    case ResultValueKind::Distance:
        if (percent)
            return Decimals2(value);
        if (m == kMeasurePlain || m == kMeasurePerSurface || m == kMeasureSurfaceWeighted)
            return CAppSettings::FormatUnitValue(value, d.m_DistanceUnit, PrecisionOf(d));
        return wxString();
    case ResultValueKind::Count:
        if (decimals)
            return Decimals2(value);
        // Cuts the fraction instead of rounding: 2.9 shows as "2", or as "2.90" when decimals are
        // wanted.
        return wxString::Format("%lld", static_cast<long long>(std::trunc(value)));
    case ResultValueKind::Latency:
        return CAppSettings::FormatTime(value, d.m_TimeFormat);
    case ResultValueKind::ZoneDistance:
        return CAppSettings::FormatUnitValue(value, d.m_DistanceUnit, PrecisionOf(d));
    case ResultValueKind::None:
    case ResultValueKind::ZoneSequence:
    case ResultValueKind::Image:
        return wxString();
    }
    return wxString();
}

wxString GetResultNotice(const CResultProperties& d, const CProtocol* protocol, bool& headDetectionMissing)
{
    // Cleared before any return, so the caller never reads a value left from an earlier call.
    headDetectionMissing = false;
    const int type = d.m_Type;
    // Types below activity have no notice; this also covers -1.
    if (type < kResultActivity)
        return wxString();
    if (type == kResultActivity || type == kResultInactivity)
    {
        // The sentence needs a delay of at least 1 to state, so without a protocol or a delay
        // there is no notice.
        if (!protocol || protocol->m_InactivityDelay < 1)
            return wxString();
        int unitText = 0;
        switch (protocol->m_InactivityUnit)
        {
        case 0:
            unitText = 865;
            break;
        case 1:
            unitText = 297;
            break;
        case 2:
            unitText = 296;
            break;
        default:
            return wxString();
        }
        return FormatLang(IDS_MSG_ANIMAL_CONSIDERED_INACTIVE_IF, protocol->m_InactivityDelay,
                          LangString(unitText));
    }
    // Without a protocol nothing is known about head detection, so no warning is given. The flag
    // and the text are set together.
    if (NeedsHead(type) && protocol && !protocol->m_HeadDetection)
    {
        headDetectionMissing = true;
        return LangString(IDS_RESULT_NEEDS_HEAD);
    }
    return wxString();
}

// Period modes other than 0 and 1 give no description, nor do types that are not images.
wxString GetResultImageDescription(const CResultProperties& d)
{
    if (!IsImageResult(d.m_Type))
        return wxString();
    if (d.m_PeriodMode == 0)
        return LangString(IDS_RESULT_IMAGE_WHOLE_TEST);
    if (d.m_PeriodMode == 1)
        return LangString(IDS_RESULT_IMAGE_EVENT_PERIOD);
    return wxString();
}
