/*
 * Writes an action as numbers separated by "|", reads them back, and names the kinds for display.
 * FormatParams and ParseParams must keep the same field order, since a field is known by its
 * position alone.
 */
#include "protocol/Action.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"

#include "LangIds.h"

wxString CAction::FormatParams() const
{
    // A default action gives "0|-1|0|0|877677894|-1|-1|1|". The codec is written as a signed
    // number, and the cast back in ParseParams restores the same 32 bits even when it is negative.
    return wxString::Format("%d|%d|%d|%d|%d|%d|%d|%d|", 0, m_Id, m_Kind, m_Record ? 1 : 0,
                            static_cast<int>(m_Fourcc), m_IdEvent, m_ParamA, m_ParamB);
}

void CAction::ParseParams(const wxString& text)
{
    CStringTokenizer tok(text, "|");
    bool end = false;
    // The version is read to step over it, and its value is not compared.
    tok.NextInt(end);
    if (end)
        return;
    // Each value waits in a local until end is known, so a missing field cannot overwrite the
    // member.
    const int id = tok.NextInt(end);
    if (end)
        return;
    m_Id = id;
    const int kind = tok.NextInt(end);
    if (end)
        return;
    m_Kind = kind;
    const bool record = tok.NextBool(end);
    if (end)
        return;
    m_Record = record;
    const int fourcc = tok.NextInt(end);
    if (end)
        return;
    m_Fourcc = static_cast<std::uint32_t>(fourcc);
    const int idEvent = tok.NextInt(end);
    if (end)
        return;
    m_IdEvent = idEvent;
    const int paramA = tok.NextInt(end);
    if (end)
        return;
    m_ParamA = paramA;
    const int paramB = tok.NextInt(end);
    if (end)
        return;
    m_ParamB = paramB;
    // Complete texts of the older form started and stopped the recording; flows now start and stop
    // tracking, and the recording flag travels in its own field.
    if (m_Kind == 2)
        m_Kind = 0;
    else if (m_Kind == 3)
        m_Kind = 1;
}

wxString CAction::GetDescription() const
{
    // Kinds 2 and 3 keep their texts because m_Kind can also be set directly, without passing
    // through ParseParams.
    switch (m_Kind)
    {
    case 0:
        return m_Record
                   ? LangString(IDS_ACTION_START_TRACKING) + "\n" + LangString(IDS_ACTION_START_RECORDING)
                   : LangString(IDS_ACTION_START_TRACKING);
    case 1:
        return LangString(IDS_ACTION_STOP_TRACKING);
    case 2:
        return LangString(IDS_ACTION_START_RECORDING);
    case 3:
        return LangString(IDS_ACTION_STOP_RECORDING);
    default:
        return wxString();
    }
}

tChoiceList GetActionKindChoices()
{
    tChoiceList list;
    // The numbers are m_Kind values. Kinds 2 and 3 are not offered; ParseParams would turn them
    // into 0 and 1.
    list.m_Entries.push_back({LangString(IDS_ACTION_START_TRACKING), 0});
    list.m_Entries.push_back({LangString(IDS_ACTION_STOP_TRACKING), 1});
    list.m_Selection = 0;
    return list;
}
