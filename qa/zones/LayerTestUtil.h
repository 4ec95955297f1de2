#pragma once

// Small helpers shared by the zone layer tests.

#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <ostream>

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// A plain rectangle zone with its id, added to the layer (which owns it).
inline CDrawRect* AddRect(CLstZones& layer, const CRect& r, int id, bool arena = false, bool movable = false)
{
    auto* zone = new CDrawRect(r);
    zone->SetId(id);
    zone->SetName(wxString::Format("Z%d", id));
    zone->SetArena(arena);
    zone->SetMovable(movable);
    layer.AddZone(std::unique_ptr<CDrawObj>(zone));
    return zone;
}

inline CRect PositionOf(const CDrawObj& zone)
{
    CRect r;
    zone.GetPosition(r);
    return r;
}
