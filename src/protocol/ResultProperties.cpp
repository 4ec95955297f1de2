/*
 * Writes a result definition as one line of text fields, reads such texts back, older layouts
 * included, and compares definitions. The type decides the layout: ToText chooses the fields by it
 * and Read takes them in the same order, so the two have to change together. FromText resets the
 * object, lets Read fill it, or ReadLegacy for versions 0 and 1, and resets it again when that
 * fails. Many out-of-range values fall back to a default, while a missing required field or a type
 * above the highest known one fails the read. The arrays at the end own their definitions.
 */
#include "protocol/ResultProperties.h"

#include "core/AppCore.h"
#include "core/DisplayUnits.h"
#include "core/StringTokenizer.h"
#include "protocol/RecordArrays.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <algorithm>

namespace
{
// Read tests the version before it takes the fields that came later, so a change of layout needs a
// higher number here and a matching test there.
constexpr int kTextVersion = 5;
constexpr int kMaxType = 28;
const wxString kSeparator = "|";
// An event has several parts but must fill a single field of the text, so its parts need a
// separator other than the main one.
const wxString kEventSeparator = ";";

bool InRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

// These types alone keep period modes 4 to 7 when a text is read.
bool IsBehaviorType(int type)
{
    return InRange(type, 20, 25);
}

// For these types the fourth field after the type is a duration instead of a precision, and a
// duration unit follows it.
bool IsImageType(int type)
{
    return InRange(type, 26, 28);
}

// NaN never equals, so a definition holding one always reads as changed.
bool SameDouble(double a, double b)
{
    return a == b;
}

// Texts of versions 0 and 1 hold no selection for types 0 and 1, so the arena of the protocol
// stands in. An arena with id 3 gives ",3,"; without a protocol, zones or an arena the selection
// is empty.
wxString ReadArenaSelection(const tResultProtocol* protocol)
{
    if (protocol == nullptr || protocol->m_pZones == nullptr)
        return wxString();
    const CDrawObj* arena = protocol->m_pZones->FindArenaObject();
    return arena ? wxString::Format(",%d,", arena->GetId()) : wxString();
}

// Counts come from the text: stop at its end rather than trust them.
void ReadPeriods(CStringTokenizer& tok, bool& end, CPeriodArray& periods)
{
    const int count = tok.NextInt(end);
    for (int i = 0; i < count && !end; ++i)
    {
        tPeriod period;
        period.m_Name = tok.NextString();
        period.m_StartSeconds = tok.NextInt64(end);
        period.m_EndSeconds = tok.NextInt64(end);
        // The text may stop in the middle of a period, and half a period is not kept.
        if (!end)
            AddPeriod(periods, period);
    }
}

// The leading flag chooses between two layouts: 1 is followed by step, minimum and maximum, 0 by a
// count and that many groups of name, low and high. So "0|1|near|0.00|5.00|" gives one range from
// 0 to 5. Listed ranges are appended, so the caller starts from an empty list.
void ReadRanges(CStringTokenizer& tok, bool& end, CResultProperties& result)
{
    result.m_UniformRanges = tok.NextBool(end);
    if (result.m_UniformRanges)
    {
        result.m_RangeStep = tok.NextDouble(end);
        result.m_RangeMin = tok.NextDouble(end);
        result.m_RangeMax = tok.NextDouble(end);
        // A negative bound is raised to 0 and does not fail the read.
        if (result.m_RangeMin < 0)
            result.m_RangeMin = 0;
        if (result.m_RangeMax < 0)
            result.m_RangeMax = 0;
        return;
    }
    const int count = tok.NextInt(end);
    for (int i = 0; i < count && !end; ++i)
    {
        tRange range;
        range.m_Name = tok.NextString();
        range.m_Low = tok.NextDouble(end);
        range.m_High = tok.NextDouble(end);
        if (!end)
            result.m_Ranges.push_back(range);
    }
}
} // namespace

// The offset is added before the split: 2700 ms with an offset of 500 gives 3 seconds and 200 ms.
// m_OffsetMs must therefore be set before this call.
void tPeriod::SetStartMs(std::int64_t ms)
{
    const std::int64_t v = ms + m_OffsetMs;
    m_StartSeconds = v / 1000;
    m_StartMs = static_cast<int>(v % 1000);
}

void tPeriod::SetEndMs(std::int64_t ms)
{
    const std::int64_t v = ms + m_OffsetMs;
    m_EndSeconds = v / 1000;
    m_EndMs = static_cast<int>(v % 1000);
}

// Periods should be added through here, because the largest bound kept beside them decides how
// FormatPeriodBound writes all of them.
void AddPeriod(CPeriodArray& periods, const tPeriod& period)
{
    periods.m_Items.push_back(period);
    periods.m_MaxPeriodBound =
        std::max({periods.m_MaxPeriodBound, period.m_StartSeconds, period.m_EndSeconds});
}

// The longest bound of the array sets the format, so that all its periods look alike. 125 seconds
// gives 02:05, but 00:02:05 once some bound reaches 3600; 3725 gives 01:02:05.
wxString FormatPeriodBound(const CPeriodArray& periods, std::int64_t seconds)
{
    const long long s = seconds;
    if (periods.m_MaxPeriodBound >= 3600)
        return wxString::Format("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return wxString::Format("%02lld:%02lld", s / 60, s % 60);
}

// Names go into the text as they are, so a separator inside one would shift every field after it.
bool IsValidPeriodOrRangeName(const wxString& name)
{
    return !name.Contains(kSeparator);
}

// Gives the values that a text leaves out, since FromText calls this before reading. m_Id is not
// touched, so the definition keeps its identity.
void CResultProperties::Reset()
{
    m_Type = -1;
    m_Name.clear();
    m_PeriodMode = 4;
    m_SegmentLength = 0;
    m_SegmentUnit = 1;
    m_UniformRanges = true;
    m_RangeStep = 1.0;
    m_RangeMin = 0.0;
    m_RangeMax = 0.0;
    ClearPeriodsAndRanges();
    m_StartEvent.Reset();
    m_EndEvent.Reset();
    // Has to follow the Reset of the event, which would otherwise replace the type.
    m_EndEvent.m_Type = EventTrigger::Never;
    m_Measure = 0;
    m_TimeFormat = StoredCode(TimeFormat::Hms);
    m_DistanceUnit = StoredCode(DistanceUnit::Metre);
    m_SpeedUnit = StoredCode(LengthUnit::Centimetre);
    m_Precision = -1;
    m_Selection.clear();
    m_ShowGroupAverages = true;
    m_IgnoreStartInZone = false;
    m_HeatmapMode = 0;
    m_HeatmapDuration = 0;
    m_HeatmapDurationUnit = 2;
    m_DefaultFilter = -2;
}

void CResultProperties::ClearPeriodsAndRanges()
{
    m_Periods.m_Items.clear();
    m_Ranges.clear();
}

// The sizes are compared first, which lets the loops index both arrays with one counter.
// m_OffsetMs and the largest bound are not compared.
bool CResultProperties::SamePeriodsRangesAndEvents(const CResultProperties& other) const
{
    if (m_Periods.m_Items.size() != other.m_Periods.m_Items.size() ||
        m_Ranges.size() != other.m_Ranges.size())
        return false;
    for (size_t i = 0; i < m_Periods.m_Items.size(); ++i)
    {
        const tPeriod& a = m_Periods.m_Items[i];
        const tPeriod& b = other.m_Periods.m_Items[i];
        if (a.m_Name != b.m_Name || a.m_StartSeconds != b.m_StartSeconds || a.m_StartMs != b.m_StartMs ||
            a.m_EndSeconds != b.m_EndSeconds || a.m_EndMs != b.m_EndMs)
            return false;
    }
    if (m_UniformRanges != other.m_UniformRanges || !SameDouble(m_RangeStep, other.m_RangeStep) ||
        !SameDouble(m_RangeMin, other.m_RangeMin) || !SameDouble(m_RangeMax, other.m_RangeMax))
        return false;
    for (size_t i = 0; i < m_Ranges.size(); ++i)
    {
        const tRange& a = m_Ranges[i];
        const tRange& b = other.m_Ranges[i];
        if (a.m_Name != b.m_Name || !SameDouble(a.m_Low, b.m_Low) || !SameDouble(a.m_High, b.m_High))
            return false;
    }
    return m_StartEvent.Definition() == other.m_StartEvent.Definition() &&
           m_EndEvent.Definition() == other.m_EndEvent.Definition();
}

// True when anything a user can set has changed, units, precision and name included.
// IsSameComputation is the narrower test.
bool CResultProperties::Differs(const CResultProperties& other) const
{
    // Types 2 and 12 count as the same variable here, so going from one to the other is not by
    // itself a difference.
    auto variable = [](int type) { return type == 12 ? 2 : type; };
    return m_Id != other.m_Id || m_Name != other.m_Name || variable(m_Type) != variable(other.m_Type) ||
           m_PeriodMode != other.m_PeriodMode || m_SegmentLength != other.m_SegmentLength ||
           m_SegmentUnit != other.m_SegmentUnit || !SamePeriodsRangesAndEvents(other) ||
           m_Measure != other.m_Measure || m_DistanceUnit != other.m_DistanceUnit ||
           m_SpeedUnit != other.m_SpeedUnit || m_TimeFormat != other.m_TimeFormat ||
           m_Precision != other.m_Precision || m_Selection != other.m_Selection ||
           m_ShowGroupAverages != other.m_ShowGroupAverages ||
           m_IgnoreStartInZone != other.m_IgnoreStartInZone || m_HeatmapMode != other.m_HeatmapMode ||
           m_HeatmapDuration != other.m_HeatmapDuration ||
           m_HeatmapDurationUnit != other.m_HeatmapDurationUnit || m_DefaultFilter != other.m_DefaultFilter;
}

// Leaves out the name, the units, the precision and the heatmap settings, so a change in those
// alone still counts as the same computation. Types must match exactly here: 2 and 12 differ.
bool CResultProperties::IsSameComputation(const CResultProperties& other) const
{
    return m_Id == other.m_Id && m_Type == other.m_Type && m_PeriodMode == other.m_PeriodMode &&
           m_SegmentLength == other.m_SegmentLength && m_SegmentUnit == other.m_SegmentUnit &&
           SamePeriodsRangesAndEvents(other) && m_Measure == other.m_Measure &&
           m_Selection == other.m_Selection && m_ShowGroupAverages == other.m_ShowGroupAverages &&
           m_IgnoreStartInZone == other.m_IgnoreStartInZone && m_DefaultFilter == other.m_DefaultFilter;
}

// The order is version, type, a group of four fields, a fifth field for some types, the period
// mode with its data, the default filter, the ranges and the group averages flag. The name is not
// written, which is why FromText has to preserve it.
wxString CResultProperties::ToText() const
{
    wxString text = wxString::Format("%d|%d|", kTextVersion, m_Type);
    const int t = m_Type;
    // These four fields have the same place for every type that writes them, but the type decides
    // what the unit and the last number mean.
    auto group = [&text](int first, const wxString& selection, int unit, int last)
    { text += wxString::Format("%d|%s|%d|%d|", first, selection, unit, last); };
    const int ignoreStart = m_IgnoreStartInZone ? 1 : 0;
    if (t == 0 || t == 1)
        group(m_Measure, m_Selection, m_SpeedUnit, m_Precision);
    else if (t == 2 || InRange(t, 6, 8) || InRange(t, 10, 12) || t == 15 || InRange(t, 20, 24))
        group(m_Measure, m_Selection, m_TimeFormat, m_Precision);
    else if (t == 3)
        group(m_Measure, m_Selection, m_DistanceUnit, m_Precision);
    else if (InRange(t, 16, 19))
        group(0, m_Selection, m_DistanceUnit, m_Precision);
    else if (t == 4)
    {
        // These types have no unit, but the 0 must be there to keep the later fields in place.
        group(m_Measure, m_Selection, 0, m_Precision);
        text += wxString::Format("%d|", ignoreStart);
    }
    else if (t == 9)
    {
        group(m_Measure, m_Selection, m_TimeFormat, m_Precision);
        text += wxString::Format("%d|", ignoreStart);
    }
    else if (t == 5 || t == 13 || t == 14 || t == 25)
    {
        group(m_Measure, m_Selection, 0, m_Precision);
        // Read takes a fifth field for these types as well, so a constant is written; without it
        // the period mode would be read in its place.
        text += "0|";
    }
    else if (t == 26)
    {
        // The heatmap uses the same four places for its mode, an empty selection, its time format
        // and its duration.
        group(m_HeatmapMode, wxString(), m_TimeFormat, m_HeatmapDuration);
        text += wxString::Format("%d|", m_HeatmapDurationUnit);
    }
    else if (t == 27 || t == 28)
        text += "0||0|0|0|";

    // A mode that is none is not written.
    if (const auto mode = PeriodModeOf(m_PeriodMode))
        switch (*mode)
        {
        // Both modes write length and unit, even where the whole test is taken, so that the reader
        // needs one branch for the two.
        case PeriodMode::WholeTest:
        case PeriodMode::TimeSegments:
            text += wxString::Format("%d|%d|%d|", m_PeriodMode, m_SegmentLength, m_SegmentUnit);
            break;
        case PeriodMode::BetweenEvents:
            text += wxString::Format("%d|%s|%s|", m_PeriodMode, m_StartEvent.ToText(kEventSeparator),
                                     m_EndEvent.ToText(kEventSeparator));
            break;
        // Only whole seconds are written, so the millisecond parts of the bounds do not come back
        // from the text.
        case PeriodMode::ListedPeriods:
            text += wxString::Format("%d|%d|", m_PeriodMode, static_cast<int>(m_Periods.m_Items.size()));
            for (const tPeriod& p : m_Periods.m_Items)
                text += wxString::Format("%s|%lld|%lld|", p.m_Name, static_cast<long long>(p.m_StartSeconds),
                                         static_cast<long long>(p.m_EndSeconds));
            break;
        }

    text += wxString::Format("%d|", m_DefaultFilter);
    // Two decimals are kept: a step of 1.234 is written as 1.23.
    if (m_UniformRanges)
        text += wxString::Format("1|%.2f|%.2f|%.2f|", m_RangeStep, m_RangeMin, m_RangeMax);
    else
    {
        text += wxString::Format("0|%d|", static_cast<int>(m_Ranges.size()));
        for (const tRange& r : m_Ranges)
            text += wxString::Format("%s|%.2f|%.2f|", r.m_Name, r.m_Low, r.m_High);
    }
    text += wxString::Format("%d|", m_ShowGroupAverages ? 1 : 0);
    return text;
}

// The first Reset gives defaults to fields the text lacks; the second throws away what a failed
// read had already set. The name survives both, because it is not part of the text.
bool CResultProperties::FromText(const wxString& text, const tResultProtocol* protocol)
{
    const wxString name = m_Name;
    Reset();
    m_Name = name;
    if (Read(text, protocol))
        return true;
    Reset();
    m_Name = name;
    return false;
}

// Depends on m_Type and m_Measure, so both must be set before the call. A code that does not fit
// them is replaced by a default.
void CResultProperties::ApplyUnitField(int u)
{
    const int t = m_Type;
    if (t == 0 || t == 1)
        m_SpeedUnit = InRange(u, 0, 2) ? u : 0;
    else if (t == 2 || InRange(t, 6, 12) || t == 15 || InRange(t, 20, 24))
    {
        const bool perSurface = m_Measure == 3;
        m_TimeFormat = StoredCode(perSurface ? TimeFormat::HmsMsPerCm2 : TimeFormat::Hms);
        // A format of the other kind, per surface or not, is damage: the default stays.
        if (const auto format = TimeFormatOf(u);
            format && Traits(*format).m_PerArea.has_value() == perSurface)
            m_TimeFormat = u;
    }
    else if (t == 3 || InRange(t, 16, 19))
    {
        // Units 3 to 12 go with measure 3, and 0 to 2 with the other measures. With measure 3,
        // code 7 is kept and code 1 becomes 3; with measure 0, code 2 is kept and code 7 becomes
        // 0.
        const bool perSurface = m_Measure == 3;
        m_DistanceUnit = perSurface ? 3 : 0;
        if (perSurface ? InRange(u, 3, 12) : InRange(u, 1, 2))
            m_DistanceUnit = u;
    }
    else if (t == 26)
        m_TimeFormat = StoredCode(u != 0 ? TimeFormat::Seconds : TimeFormat::Hms);
}

// Fills an object that FromText has just reset. On false some fields may already be changed, and
// the caller clears them.
bool CResultProperties::Read(const wxString& text, const tResultProtocol* protocol)
{
    CStringTokenizer tok(text, kSeparator);
    bool end = false;
    const int version = tok.NextInt(end);
    if (end || version < 0)
        return false;
    if (version <= 1)
        return ReadLegacy(tok, version, protocol);

    m_Type = tok.NextInt(end);
    if (end || m_Type > kMaxType)
        return false;
    const int t = m_Type;

    // The end flag is not tested after each field: it is checked once the group has been read,
    // before the period mode.
    const int first = tok.NextInt(end);
    if (t == 26)
    {
        m_HeatmapMode = InRange(first, 0, 2) ? first : 0;
        m_Measure = 0;
    }
    else
    {
        // Measures run from 1 to 4, with 0 for anything else. The tests below then clear those
        // that the type does not offer, which must happen before ApplyUnitField looks at the
        // measure.
        m_Measure = InRange(first, 1, 4) ? first : 0;
        // Durations per visit and per behaviour keep their measure: the report page offers it.
        if (t == 9 || InRange(t, 15, 19) || t == 24 || t == 27 || t == 28)
            m_Measure = 0;
        else if ((t == 10 || t == 11) && m_Measure > 2)
            m_Measure = 0;
        else if (InRange(t, 20, 23) && m_Measure > 1)
            m_Measure = 0;
    }
    m_Selection = tok.NextString();
    ApplyUnitField(tok.NextInt(end));
    // The same place holds a duration for image types and a precision for the others, where -1
    // replaces a number outside 0 to 6.
    const int d = tok.NextInt(end);
    if (IsImageType(t))
        m_HeatmapDuration = d < 0 ? 0 : d;
    else
        m_Precision = InRange(d, 0, 6) ? d : -1;
    if (IsImageType(t))
    {
        const int unit = tok.NextInt(end);
        m_HeatmapDurationUnit = InRange(unit, 0, 2) ? unit : 2;
    }
    else if ((t == 4 || t == 5 || t == 9 || t == 13 || t == 14 || t == 25) && version >= 5)
        m_IgnoreStartInZone = tok.NextBool(end);
    // Types 5, 13, 14 and 25 also have this field, and it had to be read to reach the next one,
    // but its value counts for types 4 and 9 alone.
    if (t != 4 && t != 9)
        m_IgnoreStartInZone = false;
    if (end)
        return false;

    int mode = tok.NextInt(end);
    if (end)
        return false;
    // From version 4 the text holds the mode itself. Before that it held a flag: 0 means listed
    // periods and becomes 3, anything else becomes 2.
    if (version >= 4)
    {
        // A negative mode is never written: treat it as damage like one above 7.
        if (!InRange(mode, 0, 7))
            return false;
        // Mode 6 becomes 2 for type 3, for example, but stays 6 for type 21.
        if (mode >= 4 && !IsBehaviorType(t))
            mode -= 4;
    }
    else
        mode = mode == 0 ? 3 : 2;
    m_PeriodMode = mode;

    // Every mode read is one of the eight, a listed one when not another.
    switch (PeriodModeOf(mode).value_or(PeriodMode::ListedPeriods))
    {
    case PeriodMode::WholeTest:
    case PeriodMode::TimeSegments:
        m_SegmentLength = tok.NextInt(end);
        // The old flag could not tell segments from the whole test; a length of zero or less meant
        // the whole test.
        if (version < 4 && mode == 2 && m_SegmentLength <= 0)
            m_PeriodMode = 0;
        m_SegmentUnit = tok.NextInt(end);
        if (m_SegmentUnit < 0)
            m_SegmentUnit = 0;
        else if (m_SegmentUnit > 2)
            m_SegmentUnit = 2;
        break;
    case PeriodMode::BetweenEvents:
        // Start before end, in the order ToText writes them.
        for (CMyEvent* event : {&m_StartEvent, &m_EndEvent})
        {
            // NextString has no end flag to set, so a missing event must be noticed before it is
            // read.
            if (!tok.HasMore())
                return false;
            event->FromText(tok.NextString(), kEventSeparator);
        }
        break;
    case PeriodMode::ListedPeriods:
        ReadPeriods(tok, end, m_Periods);
        break;
    }
    if (end)
        return false;

    m_DefaultFilter = tok.NextInt(end);
    if (end)
    {
        // Texts written before the filter existed end here.
        m_DefaultFilter = -2;
        end = false;
        if (!tok.HasMore())
            return true;
    }
    ReadRanges(tok, end, *this);
    // Texts older than version 3 do not have this flag and keep the true that Reset gave.
    if (version >= 3 && !end)
        m_ShowGroupAverages = tok.NextBool(end);
    return !end;
}

// Reads versions 0 and 1, which know types 0 to 3 alone and have a separate layout for each. The
// tokenizer has already passed the version and stands at the type.
bool CResultProperties::ReadLegacy(CStringTokenizer& tok, int version, const tResultProtocol* protocol)
{
    bool end = false;
    m_Type = tok.NextInt(end);
    if (end || !InRange(m_Type, 0, 3))
        return false;
    switch (m_Type)
    {
    case 0:
        // True means that a length and unit follow, where a length of zero or less selects the
        // whole test; false means a list of periods.
        if (tok.NextBool(end))
        {
            m_SegmentLength = tok.NextInt(end);
            m_PeriodMode = m_SegmentLength > 0 ? 2 : 0;
            m_SegmentUnit = tok.NextInt(end);
        }
        else if (!end)
        {
            m_PeriodMode = 3;
            ReadPeriods(tok, end, m_Periods);
        }
        m_Selection = ReadArenaSelection(protocol);
        break;
    case 1:
        m_SegmentLength = tok.NextInt(end);
        m_SegmentUnit = tok.NextInt(end);
        m_Selection = ReadArenaSelection(protocol);
        if (!end)
            ReadRanges(tok, end, *this);
        break;
    default:
    {
        const int measure = tok.NextInt(end);
        m_Measure = InRange(measure, 1, 4) ? measure : 0;
        m_Selection = tok.NextString();
        if (m_Type == 2)
        {
            // Set first because version 0 has no unit field. Version 1 has one, and ApplyUnitField
            // then replaces this default if the code fits.
            m_TimeFormat = StoredCode(m_Measure == 3 ? TimeFormat::HmsMsPerCm2 : TimeFormat::Hms);
            if (version == 1)
                ApplyUnitField(tok.NextInt(end));
        }
        else
        {
            ApplyUnitField(tok.NextInt(end));
            const int precision = tok.NextInt(end);
            m_Precision = InRange(precision, 0, 6) ? precision : -1;
        }
        break;
    }
    }
    return !end;
}

// Each bit of the mask answers for the type of that number: shifted by 9 it gives 121, which is
// odd, so type 9 does; shifted by 10 it gives 60, so type 10 does not. The range test comes first
// because a type of -1, as Reset leaves it, cannot be a shift count.
bool CResultProperties::UsesHiddenZones() const
{
    return InRange(m_Type, 0, 15) && ((0xF3F4 >> m_Type) & 1) != 0;
}

// Without a protocol the answer is false, as nothing is known about its detection setting.
bool CResultProperties::NeedsHeadDetection(const tResultProtocol* protocol) const
{
    return (m_Type == 18 || m_Type == 19) && protocol != nullptr && protocol->m_HeadDetection == 0;
}

// True means that the result cannot be computed, and message then says why. Missing head detection
// is reported alone; otherwise the start and end events are both checked, so one message can name
// two missing zones.
bool CResultProperties::CheckForTest(const tResultProtocol* protocol, wxString& message) const
{
    message.clear();
    if (NeedsHeadDetection(protocol))
    {
        message = LangString(IDS_RESULT_NOT_COMPUTABLE);
        return true;
    }
    // Zones of the events matter in this mode alone; in the others the events are not used to
    // bound the period.
    if (PeriodModeOf(m_PeriodMode) != PeriodMode::BetweenEvents)
        return false;
    const CLstZones* zones = protocol ? protocol->m_pZones : nullptr;
    wxString lines;
    wxString zoneText;
    if (m_StartEvent.GetMissingZoneText(zoneText, zones))
        lines += FormatLang(IDS_RESULT_START_EVENT_ZONE, zoneText) + "\n";
    if (m_EndEvent.GetMissingZoneText(zoneText, zones))
        lines += FormatLang(IDS_RESULT_END_EVENT_ZONE, zoneText) + "\n";
    if (lines.empty())
        return false;
    message = LangString(IDS_RESULT_NOT_COMPUTABLE) + "\n" + lines;
    return true;
}

void DeleteResultPropertiesArray(CResultPropertiesArray& array)
{
    array.clear();
}

// Makes new objects, so later changes to one array do not reach the other. The two must be
// different arrays, since the destination is emptied first.
void CopyResultPropertiesArray(CResultPropertiesArray& destination, const CResultPropertiesArray& source)
{
    destination.clear();
    for (const auto& definition : source)
        destination.push_back(std::make_unique<CResultProperties>(*definition));
}

// Destroys the first definition with this id, so pointers to it end here; false when the id is not
// found.
bool RemoveResultProperties(CResultPropertiesArray& array, int id)
{
    return RemoveById(array, id);
}

// A definition with the same id is overwritten in place, so pointers to it stay valid and it keeps
// its position. A new id goes to the end as a copy.
void SetResultProperties(CResultPropertiesArray& array, const CResultProperties& definition)
{
    ReplaceOrAddById(array, definition);
}
