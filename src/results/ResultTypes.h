#pragma once

// The catalogue of result types: what each measures, what kind of value it gives, and the texts
// derived from a definition (title, unit, one value, notice, image description). The texts come
// from the interface language, so call these where the language database is loaded; they read
// no experiment state and may run on a results worker.

#include <wx/string.h>

#include <vector>

class CResultProperties;
class CProtocol;

// Result types, the Type of a definition. The numbers are stored in experiment files.
inline constexpr int kResultAverageSpeed = 0;
inline constexpr int kResultSpeedByRange = 1;
// The same variable as kResultTimeInZone, with a measure.
inline constexpr int kResultTimeInZoneMeasure = 2;
inline constexpr int kResultDistanceInZone = 3;
inline constexpr int kResultEntries = 4;
inline constexpr int kResultExits = 5;
inline constexpr int kResultLongestVisit = 6;
inline constexpr int kResultShortestVisit = 7;
inline constexpr int kResultMeanVisit = 8;
inline constexpr int kResultEntryLatency = 9;
inline constexpr int kResultActivity = 10;
inline constexpr int kResultInactivity = 11;
inline constexpr int kResultTimeInZone = 12;
inline constexpr int kResultZoneSequence = 13;
inline constexpr int kResultVisits = 14;
inline constexpr int kResultPresenceLatency = 15;
inline constexpr int kResultMinDistance = 16;
inline constexpr int kResultMaxDistance = 17;
inline constexpr int kResultMinHeadDistance = 18;
inline constexpr int kResultMaxHeadDistance = 19;
inline constexpr int kResultLongestBehavior = 20;
inline constexpr int kResultShortestBehavior = 21;
inline constexpr int kResultMeanBehavior = 22;
inline constexpr int kResultBehaviorDuration = 23;
inline constexpr int kResultBehaviorLatency = 24;
inline constexpr int kResultBehaviorCount = 25;
inline constexpr int kResultHeatmap = 26;
inline constexpr int kResultTrackImage = 27;
inline constexpr int kResultHeadTrackImage = 28;
inline constexpr int kResultTypeCount = 29;

// The Measure of a definition.
inline constexpr int kMeasurePlain = 0;
inline constexpr int kMeasurePercentOfTotal = 1;
inline constexpr int kMeasurePercentOfSelected = 2;
inline constexpr int kMeasurePerSurface = 3;
inline constexpr int kMeasureSurfaceWeighted = 4;

// What the values of a result type are: how they are shown, charted and exported follows from it.
enum class ResultValueKind
{
    // Type -1 or a number past the catalogue.
    None,
    // Average speed, mm/s.
    Speed,
    // Percentage of the time in each speed range.
    SpeedShares,
    // A time in seconds taken with a measure: plain, a percentage, per surface, weighted.
    Duration,
    // Activity and inactivity: a time in seconds, or a percentage of the period or of the time in
    // the zone.
    ActivityDuration,
    // Distance in the zone, mm, with a measure.
    Distance,
    // Entries, exits, visits, occurrences.
    Count,
    // Seconds until the first time, with no measure.
    Latency,
    // Distance to the zone, mm.
    ZoneDistance,
    // The zones entered, one text per period.
    ZoneSequence,
    Image
};

// The kind of each type, by type number.
inline constexpr ResultValueKind kResultValueKinds[kResultTypeCount] = {
    ResultValueKind::Speed,            // 0 average speed
    ResultValueKind::SpeedShares,      // 1 by range
    ResultValueKind::Duration,         // 2 time in the zone, with a measure
    ResultValueKind::Distance,         // 3 distance in the zone
    ResultValueKind::Count,            // 4 entries
    ResultValueKind::Count,            // 5 exits
    ResultValueKind::Duration,         // 6 longest visit
    ResultValueKind::Duration,         // 7 shortest visit
    ResultValueKind::Duration,         // 8 mean visit
    ResultValueKind::Latency,          // 9 latency to the first entry
    ResultValueKind::ActivityDuration, // 10 activity
    ResultValueKind::ActivityDuration, // 11 inactivity
    ResultValueKind::Duration,         // 12 time in the zone
    ResultValueKind::ZoneSequence,     // 13 zone sequence
    ResultValueKind::Count,            // 14 visits
    ResultValueKind::Latency,          // 15 latency to the first presence
    ResultValueKind::ZoneDistance,     // 16 minimum distance of the centre
    ResultValueKind::ZoneDistance,     // 17 maximum distance of the centre
    ResultValueKind::ZoneDistance,     // 18 minimum distance of the head
    ResultValueKind::ZoneDistance,     // 19 maximum distance of the head
    ResultValueKind::Duration,         // 20 longest behaviour occurrence
    ResultValueKind::Duration,         // 21 shortest occurrence
    ResultValueKind::Duration,         // 22 mean occurrence
    ResultValueKind::Duration,         // 23 total duration
    ResultValueKind::Latency,          // 24 latency of the first occurrence
    ResultValueKind::Count,            // 25 occurrences
    ResultValueKind::Image,            // 26 heat map
    ResultValueKind::Image,            // 27 track image
    ResultValueKind::Image,            // 28 head track image
};

inline constexpr ResultValueKind GetResultValueKind(int type)
{
    return type >= 0 && type < kResultTypeCount ? kResultValueKinds[type] : ResultValueKind::None;
}

// The definition's values are times in seconds (or seconds per surface), shown as durations; not
// when its measure makes them percentages.
bool IsDurationValue(const CResultProperties& definition);

enum class ResultKind
{
    None,
    // One number per period and zone (or behaviour).
    Numbers,
    // One text per period: the zone sequence.
    Text,
    Image
};

ResultKind GetResultKind(int type);
inline bool IsBehaviorResult(int type)
{
    return type >= kResultLongestBehavior && type <= kResultBehaviorCount;
}
inline bool IsImageResult(int type)
{
    return type >= kResultHeatmap && type <= kResultHeadTrackImage;
}

// The type tree of the report type page, as items for the page to put into its tree control.
struct tVariableTreeItem
{
    wxString m_Text;
    int m_Type = -1;
};

struct tVariableTreeGroup
{
    wxString m_Text;
    std::vector<tVariableTreeItem> m_Items;
};

struct tVariableTree
{
    std::vector<tVariableTreeGroup> m_Groups;
    // The item to select: group and item index, -1 when the current type has none.
    int m_SelectedGroup = -1;
    int m_SelectedItem = -1;
};

// The head-dependent types appear only with head detection, or when they are the current type.
tVariableTree BuildVariableTree(int currentType, bool headDetection);

wxString GetResultColumnTitle(const CResultProperties& definition);
// bracketed: "( unit )".
wxString GetResultUnitText(const CResultProperties& definition, bool bracketed);
// Empty for a negative value (no value) and for the text and image types. decimals: counts with
// two decimals, as group averages show them.
wxString FormatResultValue(const CResultProperties& definition, double value, bool decimals);
// protocol may be null. headDetectionMissing is set when the type needs head detection the
// protocol does not do.
wxString GetResultNotice(const CResultProperties& definition, const CProtocol* protocol,
                         bool& headDetectionMissing);
wxString GetResultImageDescription(const CResultProperties& definition);
