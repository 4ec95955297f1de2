#pragma once

// A result definition of a protocol: what is measured, over which periods, zones and value ranges,
// and how it is shown. Stored as one text in the Config column of Results. User-interface thread,
// except the copies handed to a results worker.

#include "protocol/MyEvent.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CLstZones;
class CStringTokenizer;

// How a definition divides a test into periods. A definition stores these numbers, and the same
// plus 4 for a behaviour result, whose periods run on the video's clock.
enum class PeriodMode
{
    WholeTest = 0,
    BetweenEvents = 1,
    TimeSegments = 2,
    ListedPeriods = 3
};
inline constexpr int kBehaviorPeriodModes = 4;

// The way of a stored mode 0..7; empty for another number.
inline std::optional<PeriodMode> PeriodModeOf(int stored)
{
    if (stored < 0 || stored >= 2 * kBehaviorPeriodModes)
        return std::nullopt;
    return static_cast<PeriodMode>(stored % kBehaviorPeriodModes);
}
inline bool IsBehaviorPeriodMode(int stored)
{
    return stored >= kBehaviorPeriodModes && stored < 2 * kBehaviorPeriodModes;
}

struct tPeriod
{
    // Empty: titles show the bounds instead.
    wxString m_Name;
    std::int64_t m_StartSeconds = 0;
    std::int64_t m_EndSeconds = 60;
    int m_StartMs = 0;
    int m_EndMs = 0;
    int m_OffsetMs = 0;

    void SetStartMs(std::int64_t ms);
    void SetEndMs(std::int64_t ms);
};

struct tRange
{
    wxString m_Name;
    double m_Low = 0.0;
    double m_High = 0.0;
};

// The listed periods with the largest bound ever added, which chooses the bound format.
struct CPeriodArray
{
    std::vector<tPeriod> m_Items;
    // Never lowered, not even when the items are cleared.
    std::int64_t m_MaxPeriodBound = 0;
};

void AddPeriod(CPeriodArray& periods, const tPeriod& period);
// "hh:mm:ss" once a bound reached an hour, else "mm:ss".
wxString FormatPeriodBound(const CPeriodArray& periods, std::int64_t seconds);

// Period and range names end at "|" in the stored text: the dialogs refuse such a name as it is
// typed. True when the name can be stored.
bool IsValidPeriodOrRangeName(const wxString& name);

// What a definition asks of its protocol until the protocol record carries it: the zone layer and
// the head-detection setting (0 off). A null pointer stands for a protocol that does not exist.
struct tResultProtocol
{
    const CLstZones* m_pZones = nullptr;
    int m_HeadDetection = 0;
};

class CResultProperties
{
public:
    CResultProperties() { Reset(); }

    // Every field to its default but the id and the largest period bound.
    void Reset();
    void ClearPeriodsAndRanges();

    // Any stored field differs; types 2 and 12 are the same variable here.
    bool Differs(const CResultProperties& other) const;
    // The computed values would be the same: display settings are ignored.
    bool IsSameComputation(const CResultProperties& other) const;

    // Version 5.
    wxString ToText() const;
    // Reads versions 0 to 5. The id and the name are not in the text and are kept. On failure the
    // definition is left reset and false returned. protocol: the owning protocol, or null.
    bool FromText(const wxString& text, const tResultProtocol* protocol);

    // Types whose hidden zones take part in the border rule and the zone columns.
    bool UsesHiddenZones() const;
    bool NeedsHeadDetection(const tResultProtocol* protocol) const;
    // True, with the reason in message, when the definition cannot be computed for a test of
    // that protocol.
    bool CheckForTest(const tResultProtocol* protocol, wxString& message) const;

    int m_Id = -1;
    // 0..28; -1 none.
    int m_Type;
    wxString m_Name;
    // 0 whole test, 1 between the events, 2 time segments, 3 listed periods; 4..7 the same for
    // behaviour results.
    int m_PeriodMode;
    int m_SegmentLength;
    // 0 hours, 1 minutes, 2 seconds.
    int m_SegmentUnit;
    CPeriodArray m_Periods;
    bool m_UniformRanges;
    double m_RangeStep;
    double m_RangeMin;
    // 0: up to the largest value.
    double m_RangeMax;
    std::vector<tRange> m_Ranges;
    CMyEvent m_StartEvent;
    CMyEvent m_EndEvent;
    // 0 plain, 1 percentage of the total, 2 of the selected zones, 3 per surface, 4 weighted by surface.
    int m_Measure;
    int m_TimeFormat;
    int m_DistanceUnit;
    // 0 mm, 1 cm, 2 m.
    int m_SpeedUnit;
    // 0..6 decimals; -1 automatic.
    int m_Precision;
    // ",%d," items; a negative zone id is the outside of that zone. Behaviour ids for types 20..25.
    wxString m_Selection;
    bool m_ShowGroupAverages;
    bool m_IgnoreStartInZone;
    // 0 largest maximum of the tests, 1 average of their maxima, 2 fixed duration.
    int m_HeatmapMode;
    int m_HeatmapDuration;
    int m_HeatmapDurationUnit;
    // -1 none chosen; -2 the stored text had no filter field.
    int m_DefaultFilter;

private:
    bool Read(const wxString& text, const tResultProtocol* protocol);
    bool ReadLegacy(CStringTokenizer& tok, int version, const tResultProtocol* protocol);
    void ApplyUnitField(int unit);
    // The fields both comparisons share: periods, ranges and events.
    bool SamePeriodsRangesAndEvents(const CResultProperties& other) const;
};

// A protocol's definitions; the array owns them.
using CResultPropertiesArray = std::vector<std::unique_ptr<CResultProperties>>;

void DeleteResultPropertiesArray(CResultPropertiesArray& array);
void CopyResultPropertiesArray(CResultPropertiesArray& destination, const CResultPropertiesArray& source);
// False when no definition has that id.
bool RemoveResultProperties(CResultPropertiesArray& array, int id);
// Assigns into the definition with the same id, or appends a copy.
void SetResultProperties(CResultPropertiesArray& array, const CResultProperties& definition);
