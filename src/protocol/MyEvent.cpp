/*
 * Decides on which track sample an event fires, and stores, reads back and describes event
 * definitions. In a run, InitForTest idles the event and finds its zone, Restart arms it, and
 * Evaluate takes the samples in time order until it fires, once per arming. m_ArmTime marks the
 * start of the period being timed, and the activity and zone-stay triggers move it forward when
 * that period begins anew. The minimum move is shared by all events through one atomic word.
 */
#include "protocol/MyEvent.h"

#include "core/AppCore.h"
#include "core/DisplayUnits.h"
#include "core/StringTokenizer.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr int kTextVersion = 2;

// Both values in one word, so a reader never sees a threshold with the other setting's unit.
std::atomic<std::uint64_t> g_MinimumMove{0};

// A negative duration stands for -1000 ms, read unsigned: it never elapses.
std::uint32_t LimitMs(int seconds)
{
    if (seconds < 0)
        return static_cast<std::uint32_t>(-1000);
    const std::int64_t ms = static_cast<std::int64_t>(seconds) * 1000;
    // 5,000,000 s would be 5,000,000,000 ms; a bare cast would wrap that to 705,032,704 ms, about
    // eight days, so it is held at the maximum.
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

int RoundToInt(double v)
{
    return static_cast<int>(std::lround(v));
}
} // namespace

void SetExperimentMinimumMove(const tMinimumMove& move)
{
    // Threshold in the high half, unit in the low half. The casts through 32 unsigned bits stop a
    // negative unit from spreading its sign bits over the threshold.
    g_MinimumMove.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(move.m_Threshold)) << 32) |
                        static_cast<std::uint32_t>(move.m_Unit));
}

tMinimumMove GetExperimentMinimumMove()
{
    const std::uint64_t v = g_MinimumMove.load();
    return {static_cast<int>(static_cast<std::uint32_t>(v >> 32)),
            static_cast<int>(static_cast<std::uint32_t>(v))};
}

int DurationToSeconds(int value, int unit)
{
    // Tested before the unit, so a negative value gives -1 even when the unit is unknown; LimitMs
    // then turns it into a limit that is not reached.
    if (value < 0)
        return -1;
    const auto code = DurationUnitOf(unit);
    if (!code)
        return 0;
    // Multiplied in 64 bits: 600,000 hours are 2,160,000,000 s, above INT_MAX, and are returned as
    // INT_MAX.
    const std::int64_t seconds = static_cast<std::int64_t>(value) * SecondsIn(*code);
    return seconds > INT_MAX ? INT_MAX : static_cast<int>(seconds);
}

void CopyTrackSample(tMyPoint& destination, const tMyPoint& source)
{
    if (&destination != &source)
        destination = source;
}

void CMyEvent::ClearRunState()
{
    // Assigns the run-state base alone; m_Zone belongs to CMyEvent itself and is kept.
    tEventRunState::operator=(tEventRunState());
}

void CMyEvent::Reset()
{
    tEventDefinition::operator=(tEventDefinition());
    ClearRunState();
}

wxString CMyEvent::ToText(const wxString& separator) const
{
    // This order is the stored format and FromText reads it back in the same order. With "," a
    // default event gives "2,-1,1,-1,0,1,1,-1,0,1,".
    const int fields[] = {kTextVersion,
                          m_Id,
                          static_cast<int>(m_Type),
                          m_IdZone,
                          m_Duration,
                          m_DurationUnit,
                          m_Count,
                          m_IdPrevious,
                          m_NoEntryAtStart ? 1 : 0,
                          m_NoExitAtStart ? 1 : 0};
    wxString text;
    for (int field : fields)
        text += wxString::Format("%d", field) + separator;
    return text;
}

void CMyEvent::FromText(const wxString& text, const wxString& separator)
{
    Reset();
    CStringTokenizer tok(text, separator);
    bool end = false;
    const int version = tok.NextInt(end);
    // Fields go into a separate event first, so a short text leaves this one at the defaults set
    // by Reset.
    CMyEvent read;
    read.m_Id = tok.NextInt(end);
    read.m_Type = static_cast<EventTrigger>(tok.NextInt(end));
    read.m_IdZone = tok.NextInt(end);
    read.m_Duration = tok.NextInt(end);
    read.m_DurationUnit = tok.NextInt(end);
    read.m_Count = tok.NextInt(end);
    read.m_IdPrevious = tok.NextInt(end);
    // Flags that an older version did not store keep their defaults: entry at start counts, exit
    // at start does not.
    if (version >= 1)
        read.m_NoEntryAtStart = tok.NextBool(end);
    if (version >= 2)
        read.m_NoExitAtStart = tok.NextBool(end);
    if (!end)
        CopyDefinition(read);
}

wxString CMyEvent::GetDescription(const CLstZones* zones) const
{
    // Relies on the three unit texts having consecutive ids, hours first. An unknown unit gives an
    // empty text.
    const wxString unit =
        m_DurationUnit >= 0 && m_DurationUnit <= 2 ? LangString(IDS_UNIT_HOURS + m_DurationUnit) : wxString();
    const wxString zone = WatchesZone(m_Type) && zones ? zones->GetZoneName(m_IdZone) : wxString();
    switch (m_Type)
    {
    case EventTrigger::Never:
        return LangString(IDS_EVENT_NEVER);
    case EventTrigger::AtOnce:
        return LangString(IDS_EVENT_IMMEDIATELY);
    case EventTrigger::AfterDuration:
        return FormatLang(IDS_EVENT_DESC_AFTER, m_Duration, unit);
    case EventTrigger::ActiveFor:
        return FormatLang(IDS_EVENT_DESC_ACTIVE, m_Duration, unit);
    case EventTrigger::InactiveFor:
        return FormatLang(IDS_EVENT_DESC_INACTIVE, m_Duration, unit);
    case EventTrigger::InZoneFor:
        return FormatLang(IDS_EVENT_DESC_ZONE_ENTER_DURATION, zone, m_Duration, unit);
    case EventTrigger::OutOfZoneFor:
        return FormatLang(IDS_EVENT_DESC_ZONE_LEAVE_DURATION, zone, m_Duration, unit);
    case EventTrigger::ZoneEntries:
    case EventTrigger::ZoneExits:
        return FormatLang(m_Type == EventTrigger::ZoneEntries ? 645 : 646, zone, m_Count,
                          GetOrdinalSuffix(AppCore().m_Language, m_Count));
    }
    return wxString();
}

bool CMyEvent::GetMissingZoneText(wxString& text, const CLstZones* zones) const
{
    text.clear();
    // Without a layer nothing can be said about the zone, so it is not reported as missing.
    if (!WatchesZone(m_Type) || zones == nullptr || zones->FindObjectById(m_IdZone) != nullptr)
        return false;
    text = LangString(IDS_EVENT_ZONE_MISSING);
    return true;
}

void CMyEvent::InitForTest(const CEventProtocol* protocol)
{
    ClearRunState();
    // The pointer is borrowed from the protocol's layer, so the layer must keep that zone for as
    // long as the run lasts. An id not found leaves the event unable to fire.
    if (WatchesZone(m_Type))
        m_Zone = protocol ? protocol->GetEventZones().FindObjectById(m_IdZone) : nullptr;
}

void CMyEvent::Restart(std::uint32_t time)
{
    // Clears what an earlier period gathered, so counts, zone presence and the kept sample begin
    // with this arming.
    m_State = 1;
    m_Counter = 0;
    m_InZone = false;
    m_KeptSample = tMyPoint{};
    m_ArmTime = time;
    m_FirstEvaluation = true;
}

bool CMyEvent::IsImmobile(const tMyPoint& sample, const CEventProtocol* protocol) const
{
    if (!protocol)
        return false;
    // Widened before subtracting, so the difference of two extreme coordinates cannot overflow.
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(sample.ImgX) - m_KeptSample.ImgX);
    const std::int64_t dy = std::llabs(static_cast<std::int64_t>(sample.ImgY) - m_KeptSample.ImgY);
    const tMinimumMove move = GetExperimentMinimumMove();
    // With the threshold off, a shift of a single pixel already counts as movement.
    if (move.m_Threshold <= 0)
        return dx == 0 && dy == 0;
    if (move.m_Unit == 1 || move.m_Unit == 2)
    {
        const double s = protocol->GetEventZones().GetRulerScale();
        const double t = move.m_Unit == 2 ? 10.0 * move.m_Threshold : move.m_Threshold;
        // Each axis is tested alone, so the still area is a square around the kept sample. With
        // threshold 3 in unit 2, t is 30; at a scale of 0.5, 59 pixels give 29.5 and are still,
        // while 60 give 30 and are a move.
        return static_cast<double>(dx) * s < t && static_cast<double>(dy) * s < t;
    }
    return dx < move.m_Threshold && dy < move.m_Threshold;
}

bool CMyEvent::Evaluate(const tMyPoint& sample, std::uint32_t time, const CEventProtocol* protocol,
                        const CAdjustArena* adjust, const CTestRecord* test, bool adjustZoneTest)
{
    if (m_State != 1)
        return false;
    const std::uint32_t limit = LimitMs(DurationToSeconds(m_Duration, m_DurationUnit));
    // Unsigned subtraction stays right when the clock wraps: armed at 4,294,967,000 and sampled at
    // 704, it gives 1000 ms.
    const std::uint32_t elapsed = time - m_ArmTime;
    // A negative coordinate means no position was found. The activity and zone triggers skip such
    // a sample without changing their state, but their time runs on.
    const bool hasPosition = sample.ImgX >= 0 && sample.ImgY >= 0;
    bool fire = false;
    switch (m_Type)
    {
    case EventTrigger::Never:
        break;
    case EventTrigger::AtOnce:
        fire = true;
        break;
    case EventTrigger::AfterDuration:
        fire = elapsed >= limit;
        break;
    case EventTrigger::ActiveFor:
        if (!hasPosition)
            break;
        // The first sample with a position becomes the reference, and timing starts there rather
        // than at arming.
        if (!HasKeptSample())
        {
            CopyTrackSample(m_KeptSample, sample);
            m_ArmTime = time;
            break;
        }
        // The kept sample is not replaced while the animal is still, so the pause is measured from
        // the last movement. Once it reaches the delay, each further still sample moves m_ArmTime
        // to now, and activity has to build up again from there. IsImmobile is false without a
        // protocol, which is why it can be dereferenced inside.
        if (IsImmobile(sample, protocol))
        {
            // A pause shorter than the inactivity delay does not break the activity.
            if (TrackMs(sample.MilliSec) - TrackMs(m_KeptSample.MilliSec) >= protocol->GetInactivityDelayMs())
                m_ArmTime = time;
            break;
        }
        CopyTrackSample(m_KeptSample, sample);
        // Reached only on a moving sample, so the event does not fire during a pause even if the
        // limit has passed.
        fire = elapsed >= limit;
        break;
    case EventTrigger::InactiveFor:
        if (!hasPosition)
            break;
        // Samples are compared with the kept one, not with the previous one, so slow drift adds
        // up: at a threshold of 5 pixels, drifting 1 pixel per sample restarts the delay on the
        // fifth.
        if (!HasKeptSample() || !IsImmobile(sample, protocol))
        {
            CopyTrackSample(m_KeptSample, sample);
            m_ArmTime = time;
            break;
        }
        fire = elapsed >= limit;
        break;
    case EventTrigger::InZoneFor:
    case EventTrigger::ZoneEntries:
    case EventTrigger::OutOfZoneFor:
    case EventTrigger::ZoneExits:
        if (hasPosition && m_Zone)
            fire = EvaluateZone(sample, limit, time, adjust, test, adjustZoneTest);
        break;
    }
    if (!fire)
        return false;
    // State 2 turns away further samples until Restart arms the event again.
    m_State = 2;
    m_FireTime = time;
    return true;
}

bool CMyEvent::EvaluateZone(const tMyPoint& sample, std::uint32_t limit, std::uint32_t time,
                            const CAdjustArena* adjust, const CTestRecord* test, bool adjustZoneTest)
{
    int x = sample.ImgX;
    int y = sample.ImgY;
    int headX = sample.HeadX;
    int headY = sample.HeadY;
    if (adjust && adjust->GetAngle() != 0)
    {
        double px = x, py = y;
        adjust->RotatePoint(px, py, true);
        x = RoundToInt(px);
        y = RoundToInt(py);
        // A negative head position means there is none. It is left unrotated because the rotation
        // could turn it into coordinates that look real.
        if (headX >= 0 && headY >= 0)
        {
            double hx = headX, hy = headY;
            adjust->RotatePoint(hx, hy, true);
            headX = RoundToInt(hx);
            headY = RoundToInt(hy);
        }
    }
    const int where =
        m_Zone->LocateAnimal(x, y, headX, headY, sample.Contour, adjustZoneTest ? adjust : nullptr, test);
    // A result other than 0 or 1 is neither inside nor outside; the triggers below then keep their
    // presence flag and counter as they were.
    const bool inside = where == 0;
    const bool outside = where == 1;
    switch (m_Type)
    {
    case EventTrigger::Never:
    case EventTrigger::AtOnce:
    case EventTrigger::AfterDuration:
    case EventTrigger::ActiveFor:
    case EventTrigger::InactiveFor:
        return false;
    case EventTrigger::InZoneFor:
        if (outside)
            m_InZone = false;
        if (!inside)
            return false;
        // The period starts at the entry, not at arming: entering at 12000 with a limit of 5000
        // fires on the first inside sample from 17000 on. An undecided sample in between does not
        // restart it.
        if (!m_InZone)
        {
            m_InZone = true;
            m_ArmTime = time;
        }
        return time - m_ArmTime >= limit;
    case EventTrigger::OutOfZoneFor:
        if (inside)
            m_InZone = true;
        if (!outside)
            return false;
        // Restart leaves m_InZone false, so an animal that is outside from the beginning is timed
        // from arming. After a stay inside, timing starts at the first outside sample.
        if (m_InZone)
        {
            m_InZone = false;
            m_ArmTime = time;
        }
        return time - m_ArmTime >= limit;
    case EventTrigger::ZoneEntries:
        if (inside)
        {
            // An animal already inside when first located has not crossed the border, so the
            // option decides whether this counts. With a count of 2, in, out, in fires when it
            // counts; otherwise one more return is needed.
            if (m_FirstEvaluation)
            {
                m_FirstEvaluation = false;
                m_InZone = true;
                if (!m_NoEntryAtStart)
                    ++m_Counter;
            }
            else if (!m_InZone)
            {
                ++m_Counter;
                m_InZone = true;
            }
        }
        else if (outside)
        {
            m_InZone = false;
            // Once seen outside, the next entry is a real crossing and counts whatever
            // m_NoEntryAtStart says.
            m_FirstEvaluation = false;
        }
        // Compared in 64 bits because the counter is unsigned: a negative count would otherwise
        // become a huge one. A count of 0 or less is met by the first sample that gets here.
        return static_cast<std::int64_t>(m_Counter) >= m_Count;
    case EventTrigger::ZoneExits:
        if (outside)
        {
            // Mirror of the entries: being outside when first located counts as an exit only if
            // m_NoExitAtStart is off.
            if (m_FirstEvaluation)
            {
                m_FirstEvaluation = false;
                m_InZone = false;
                if (!m_NoExitAtStart)
                    ++m_Counter;
            }
            else if (m_InZone)
            {
                // Counts on the change from inside to outside only; clearing m_InZone keeps the
                // following outside samples from adding more.
                ++m_Counter;
                m_InZone = false;
            }
        }
        else if (inside)
        {
            // Being seen inside is what lets the next outside sample count as an exit.
            m_InZone = true;
            m_FirstEvaluation = false;
        }
        return static_cast<std::int64_t>(m_Counter) >= m_Count;
    }
    return false;
}
