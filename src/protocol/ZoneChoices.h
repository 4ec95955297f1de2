#pragma once

// The entries of the lists that offer a protocol's zones and arenas, apart from their windows.

#include "protocol/Behavior.h"

#include <wx/string.h>

class CLstZones;

// The ordinary zones (not the ruler, the arena or a hiding place) with their ids, the arena
// first when it is the zone to select. selectId -1 keeps currentId (the list's selection, -1
// for none); the first entry is selected when the id is not listed.
tChoiceList GetZoneChoices(const CLstZones& zones, int selectId, int currentId);
// The main arena (-1), then the secondary arenas by index; the index's entry selected, else the
// first.
tChoiceList GetArenaChoices(const CLstZones& zones, int selectIndex);
// The movable zones with their ids; those that hold an entry "|%d;" in the trimmed adjustment
// text are marked as moved. The first selected.
tChoiceList GetMovableZoneChoices(const CLstZones& zones, const wxString& adjustText);
// "%s ( %s )" of a moved zone's name.
wxString FormatMovedZoneName(const wxString& name);
