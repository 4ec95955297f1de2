#include "experiment/ZoneRows.h"
#include "db/SQLite.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"

int InsertZoneRow(SQLite::Database& db, int protocolId, const CDrawObj& zone)
{
    return db.Execute(
        "insert into Zones(Id,Name,IdProtocol,bArena,bPoly,TypeRect,Points,LineColor,LineWidth,BkgColor,"
        "BkgStyle,BkgHatch,BkgOutside,Ordre,DetectInZone,PercentEntry,PercentExit,CountEntryIfInZoneAtStart,"
        "HiddenZone,bMovable) values (?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,0,?,?)",
        {zone.GetId(), zone.GetDisplayName(), protocolId, zone.IsArena() ? 1 : 0, zone.IsPolygon() ? 1 : 0,
         StoredZoneKind(zone.GetTypeRect()), zone.GetPointsText(), static_cast<int>(zone.m_LogPen.LineColor),
         zone.m_LogPen.Width.x, static_cast<int>(zone.m_LogBrush.BkgColor),
         static_cast<int>(zone.m_LogBrush.BkgStyle), static_cast<int>(zone.m_LogBrush.BkgHatch),
         zone.GetBkgOutside(), zone.m_DetectInZone, static_cast<int>(zone.m_PercentEntry),
         static_cast<int>(zone.m_PercentExit), zone.GetHiddenZoneText(), zone.IsMovable() ? 1 : 0});
}

namespace
{

// A percentage column: NULL (an empty text) gives the default; other values keep their low 8 bits.
std::uint8_t ReadPercent(const SQLite::Table& row, const wxString& column, std::uint8_t fallback)
{
    if (row.GetString(column).empty())
        return fallback;
    return static_cast<std::uint8_t>(row.GetInt64(column) & 0xFF);
}

} // namespace

std::unique_ptr<CDrawObj> CreateZoneFromRow(const SQLite::Table& row, CLstZones* owner, int width, int height)
{
    std::unique_ptr<CDrawObj> zone;
    if (row.GetInt("bPoly") == 1)
        zone = std::make_unique<CDrawPoly>(CRect{});
    else if (ZoneKindFromStored(row.GetInt("TypeRect")) == ZoneKind::Combined)
        zone = std::make_unique<CDrawBoolean>(CRect{});
    else
        zone = std::make_unique<CDrawRect>(CRect{});
    zone->m_pOwner = owner;
    zone->SetId(row.GetId());
    zone->SetName(row.GetString("Name"));
    zone->SetArena(row.GetInt("bArena") == 1);
    zone->SetTypeRect(ZoneKindFromStored(row.GetInt("TypeRect")));
    zone->SetFromPointsText(row.GetString("Points"), width, height);
    zone->SetLineColor(static_cast<COLORREF>(row.GetInt64("LineColor")));
    if (zone->m_bPen)
    {
        const int lineWidth = row.GetInt("LineWidth");
        zone->m_bPen = lineWidth >= 1 ? 1 : 0;
        if (lineWidth > 0)
            zone->m_LogPen.Width = {lineWidth, lineWidth};
    }
    zone->SetModified();
    zone->SetFillColor(static_cast<COLORREF>(row.GetInt64("BkgColor")));
    zone->SetFillStyle(static_cast<unsigned>(row.GetInt64("BkgStyle")));
    zone->SetHatchStyle(static_cast<std::uintptr_t>(row.GetInt64("BkgHatch")));
    zone->SetBkgOutside(row.GetInt("BkgOutside"));
    const int detect = row.GetInt("DetectInZone");
    zone->m_DetectInZone = (detect == 1 || detect == 2) && !zone->IsArena() ? detect : 0;
    zone->m_PercentEntry = ReadPercent(row, "PercentEntry", 70);
    zone->m_PercentExit = ReadPercent(row, "PercentExit", 50);
    zone->SetHiddenZoneText(row.GetString("HiddenZone"));
    zone->SetMovable(row.GetInt("bMovable") != 0);
    return zone;
}

std::vector<std::unique_ptr<CDrawObj>> ReadZoneRows(SQLite::Database& db, int protocolId, CLstZones* owner,
                                                    int width, int height)
{
    std::vector<std::unique_ptr<CDrawObj>> zones;
    SQLite::TablePtr table =
        db.Query("select * from Zones where IdProtocol=? order by Ordre asc, Id asc", {protocolId});
    if (!table)
        return zones;
    for (bool more = table->MoveFirst(); more; more = table->MoveNext())
        if (auto zone = CreateZoneFromRow(*table, owner, width, height))
            zones.push_back(std::move(zone));
    return zones;
}

int WriteZoneRows(SQLite::Database& db, int protocolId, const std::vector<const CDrawObj*>& zones)
{
    if (const int rc = db.Execute("delete from Zones where IdProtocol=?", {protocolId}))
        return rc;
    for (const CDrawObj* zone : zones)
        if (const int rc = InsertZoneRow(db, protocolId, *zone))
            return rc;
    return 0;
}
