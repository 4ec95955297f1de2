#include "protocol/MyEvent.h"

#include "app/AppCore.h"
#include "app/StringTokenizer.h"
#include "zones/LstZones.h"

namespace
{
constexpr int kTextVersion = 2;
}

void CMyEvent::Reset()
{
    m_Id = -1;
    m_Type = 1;
    m_IdZone = -1;
    m_Duration = 0;
    m_DurationUnit = 1;
    m_Count = 1;
    m_IdPrevious = -1;
    m_NoEntryAtStart = false;
    m_NoExitAtStart = true;
}

void CMyEvent::CopyDefinition(const CMyEvent& other)
{
    m_Id = other.m_Id;
    m_Type = other.m_Type;
    m_IdZone = other.m_IdZone;
    m_Duration = other.m_Duration;
    m_DurationUnit = other.m_DurationUnit;
    m_Count = other.m_Count;
    m_IdPrevious = other.m_IdPrevious;
    m_NoEntryAtStart = other.m_NoEntryAtStart;
    m_NoExitAtStart = other.m_NoExitAtStart;
}

bool CMyEvent::IsDifferent(const CMyEvent& other) const
{
    return m_Id != other.m_Id || m_Type != other.m_Type || m_IdZone != other.m_IdZone ||
           m_Duration != other.m_Duration || m_DurationUnit != other.m_DurationUnit ||
           m_Count != other.m_Count || m_IdPrevious != other.m_IdPrevious ||
           m_NoEntryAtStart != other.m_NoEntryAtStart || m_NoExitAtStart != other.m_NoExitAtStart;
}

wxString CMyEvent::ToText(const wxString& separator) const
{
    const int fields[] = {kTextVersion,
                          m_Id,
                          m_Type,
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
    CMyEvent read;
    read.m_Id = tok.NextInt(end);
    read.m_Type = tok.NextInt(end);
    read.m_IdZone = tok.NextInt(end);
    read.m_Duration = tok.NextInt(end);
    read.m_DurationUnit = tok.NextInt(end);
    read.m_Count = tok.NextInt(end);
    read.m_IdPrevious = tok.NextInt(end);
    if (version >= 1)
        read.m_NoEntryAtStart = tok.NextBool(end);
    if (version >= 2)
        read.m_NoExitAtStart = tok.NextBool(end);
    if (!end)
        CopyDefinition(read);
}

bool CMyEvent::GetMissingZoneText(wxString& text, const CLstZones* zones) const
{
    text.clear();
    if (m_Type < 5 || m_Type > 8 || zones == nullptr || zones->FindObjectById(m_IdZone) != nullptr)
        return false;
    text = LangString(1096);
    return true;
}
