/*
 * Turns a protocol's zone layer into lists of display names and ids, with the row to select. Each
 * function reads the layer and returns a new list, so a later change of the zones needs a new
 * call.
 */
#include "protocol/ZoneChoices.h"

#include "core/AppCore.h"
#include "zones/LstZones.h"

#include "LangIds.h"

tChoiceList GetZoneChoices(const CLstZones& zones, int selectId, int currentId)
{
    const int id = selectId == -1 ? currentId : selectId;
    tChoiceList list;
    const CDrawObj* arena = zones.FindArenaObject();
    // The arena is offered only when it is the wanted id; it then takes row 0, before the zones.
    if (arena && arena->GetId() == id)
        list.m_Entries.push_back({arena->GetDisplayName(), arena->GetId()});
    for (const auto& zone : zones.GetZones())
        if (!zone->IsRuler() && !zone->IsArena() && !zone->m_bHidden)
            list.m_Entries.push_back({zone->GetDisplayName(), zone->GetId()});
    for (size_t i = 0; i < list.m_Entries.size(); ++i)
        if (list.m_Entries[i].m_Data == id)
        {
            list.m_Selection = int(i);
            break;
        }
    if (list.m_Selection < 0 && !list.m_Entries.empty())
        list.m_Selection = 0;
    return list;
}

tChoiceList GetArenaChoices(const CLstZones& zones, int selectIndex)
{
    tChoiceList list;
    list.m_Entries.push_back({zones.m_MainArenaName, -1});
    for (size_t i = 0; i < zones.m_SecondaryArenas.size(); ++i)
        list.m_Entries.push_back({zones.m_SecondaryArenas[i].m_Name, int(i)});
    // The main arena carries -1, so index -1 selects row 0 and index 1 selects row 2; an unknown
    // index stays on row 0.
    list.m_Selection = 0;
    for (size_t i = 0; i < list.m_Entries.size(); ++i)
        if (list.m_Entries[i].m_Data == selectIndex)
            list.m_Selection = int(i);
    return list;
}

wxString FormatMovedZoneName(const wxString& name)
{
    return wxString::Format("%s ( %s )", name, LangString(IDS_ZONE_MOVED_SUFFIX));
}

tChoiceList GetMovableZoneChoices(const CLstZones& zones, const wxString& adjustText)
{
    const wxString text = wxString(adjustText).Trim(true).Trim(false);
    tChoiceList list;
    for (const auto& zone : zones.GetZones())
    {
        if (!zone->IsMovable() || zone->IsArenaOrRuler())
            continue;
        // The bar and the semicolon make the id match as a whole: zone 1 is not found in "|12;".
        const bool moved = text.Contains(wxString::Format("|%d;", zone->GetId()));
        list.m_Entries.push_back(
            {moved ? FormatMovedZoneName(zone->GetDisplayName()) : zone->GetDisplayName(), zone->GetId()});
    }
    if (!list.m_Entries.empty())
        list.m_Selection = 0;
    return list;
}
