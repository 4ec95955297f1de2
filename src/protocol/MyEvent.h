#pragma once

#include <wx/string.h>

class CLstZones;

// One event of a protocol's flow, also the start and end of a result definition's period.
// For now it holds the stored definition only; the run-time state of a run joins it with the flow.
// Copies carry the definition only: a result definition or a flow copy never shares run state.
class CMyEvent
{
public:
    CMyEvent() { Reset(); }
    CMyEvent(const CMyEvent& other) { CopyDefinition(other); }
    CMyEvent& operator=(const CMyEvent& other)
    {
        CopyDefinition(other);
        return *this;
    }

    void Reset();
    void CopyDefinition(const CMyEvent& other);
    bool IsDifferent(const CMyEvent& other) const;

    // Ten integers, each followed by the separator; version 2.
    wxString ToText(const wxString& separator) const;
    // Reads versions 0 to 2; a text with a field missing leaves the event reset.
    void FromText(const wxString& text, const wxString& separator);

    // True, with the text to show, when a zone event names no zone of the layer; false without a layer.
    bool GetMissingZoneText(wxString& text, const CLstZones* zones) const;

    int m_Id;
    // 0 never, 1 at once, 2 after a duration, 3 active, 4 inactive, 5 in zone for a duration,
    // 6 entries, 7 out of zone for a duration, 8 exits.
    int m_Type;
    int m_IdZone;
    int m_Duration;
    // 0 hours, 1 minutes, 2 seconds.
    int m_DurationUnit;
    int m_Count;
    // -1: armed when the flow starts.
    int m_IdPrevious;
    bool m_NoEntryAtStart;
    bool m_NoExitAtStart;
};
