#pragma once

// Events of a protocol's flow, also the start and end of a result definition's period. The
// definition is stored; the run-time state belongs to one run and lives only in that run's copy
// (engine threads evaluate their own protocol copy without a lock).

#include "detect/TestTrack.h"

#include <wx/string.h>

#include <cstdint>

class CAdjustArena;
class CDrawObj;
class CLstZones;
class CTestRecord;

// What an event asks of the protocol it belongs to. CProtocol answers it; the interface keeps the
// events below the protocol record, which itself holds result definitions built on events.
class CEventProtocol
{
public:
    virtual const CLstZones& GetEventZones() const = 0;
    virtual std::uint32_t GetInactivityDelayMs() const = 0;

protected:
    ~CEventProtocol() = default;
};

// The open experiment's minimum move, which also filters small moves of the tracks: a threshold
// (0 or less: off) and its unit, 0 pixels, 1 the ruler's base unit, 2 ten times that unit.
struct tMinimumMove
{
    int m_Threshold = 0;
    int m_Unit = 0;
};

// Set by the experiment when it opens or its settings change (user-interface thread); read by
// event evaluation on any thread.
void SetExperimentMinimumMove(const tMinimumMove& move);
tMinimumMove GetExperimentMinimumMove();

// -1 for a negative value; 0 for an unknown unit. Saturates instead of overflowing.
int DurationToSeconds(int value, int unit);

// The kept-sample copy of the activity events: every field and the contour points.
void CopyTrackSample(tMyPoint& destination, const tMyPoint& source);

// What fires an event, at the value its protocol stores.
enum class EventTrigger : int
{
    Never = 0,
    AtOnce = 1,
    AfterDuration = 2,
    ActiveFor = 3,
    InactiveFor = 4,
    InZoneFor = 5,
    ZoneEntries = 6,
    OutOfZoneFor = 7,
    ZoneExits = 8,
};

// The triggers that watch one of the protocol's zones.
constexpr bool WatchesZone(EventTrigger trigger)
{
    return trigger >= EventTrigger::InZoneFor && trigger <= EventTrigger::ZoneExits;
}

// What an event is, as its protocol stores it; a new event starts with these.
struct tEventDefinition
{
    int m_Id = -1;
    // A stored value outside the enumerators (a damaged protocol) never fires.
    EventTrigger m_Type = EventTrigger::AtOnce;
    int m_IdZone = -1;
    int m_Duration = 0;
    // 0 hours, 1 minutes, 2 seconds.
    int m_DurationUnit = 1;
    int m_Count = 1;
    // -1: armed when the flow starts.
    int m_IdPrevious = -1;
    bool m_NoEntryAtStart = false;
    bool m_NoExitAtStart = true;

    bool operator==(const tEventDefinition&) const = default;
};

// Where one run of the flow is with the event; every run starts from these.
struct tEventRunState
{
    std::uint32_t m_Counter = 0;
    bool m_InZone = false;
    std::uint32_t m_ArmTime = 0;
    // No kept sample while its position is negative.
    tMyPoint m_KeptSample{};
    bool m_FirstEvaluation = true;
    // 0 idle, 1 armed, 2 fired.
    int m_State = 0;
    std::uint32_t m_FireTime = 0;
};

class CMyEvent : public tEventDefinition, public tEventRunState
{
public:
    CMyEvent() = default;
    // Copies take the definition only, with a fresh run-time state: a result definition or a
    // flow copy never shares run state, nor a zone of another layer.
    CMyEvent(const CMyEvent& other) : tEventDefinition(other), tEventRunState() {}
    CMyEvent& operator=(const CMyEvent& other)
    {
        if (this != &other)
        {
            ClearRunState();
            m_Zone = nullptr;
            CopyDefinition(other);
        }
        return *this;
    }

    // Definition to defaults, run-time state to its start; the resolved zone stays.
    void Reset();
    void CopyDefinition(const CMyEvent& other) { tEventDefinition::operator=(other); }
    // The stored part alone: events that differ only in their run are the same event.
    const tEventDefinition& Definition() const { return *this; }

    // Ten integers, each followed by the separator; version 2.
    wxString ToText(const wxString& separator) const;
    // Reads versions 0 to 2; a text with a field missing leaves the event reset.
    void FromText(const wxString& text, const wxString& separator);

    // zones: the protocol's layer for the zone names, or null.
    wxString GetDescription(const CLstZones* zones) const;
    // True, with the text to show, when a zone event names no zone of the layer; false without a layer.
    bool GetMissingZoneText(wxString& text, const CLstZones* zones) const;

    // Idle, with the watched zone resolved in the protocol's layer (null without protocol).
    void InitForTest(const CEventProtocol* protocol);
    // Armed from time (ms).
    void Restart(std::uint32_t time);
    // True when the event fires on this sample. adjustZoneTest hands the adjustment to the zone's
    // presence test too; the flow does not, its zones are already moved.
    bool Evaluate(const tMyPoint& sample, std::uint32_t time, const CEventProtocol* protocol,
                  const CAdjustArena* adjust, const CTestRecord* test, bool adjustZoneTest);

    bool HasKeptSample() const { return m_KeptSample.ImgX >= 0 && m_KeptSample.ImgY >= 0; }

    // The zone watched in the protocol's layer, resolved for a run; not owned.
    CDrawObj* m_Zone = nullptr;

private:
    void ClearRunState();
    // Has the animal stayed at the kept sample?
    bool IsImmobile(const tMyPoint& sample, const CEventProtocol* protocol) const;
    bool EvaluateZone(const tMyPoint& sample, std::uint32_t limit, std::uint32_t time,
                      const CAdjustArena* adjust, const CTestRecord* test, bool adjustZoneTest);
};
