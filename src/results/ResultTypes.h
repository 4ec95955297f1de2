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
