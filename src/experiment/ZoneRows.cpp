/*
 * Moves a protocol's zones between their rows in the Zones table and CDrawObj objects. One column
 * description, ZoneColumns(), serves both directions, while the id, the protocol and the point
 * text are handled by hand beside it. Reading picks the class from the row first and then fills
 * the object; writing deletes the protocol's rows before it inserts the list again.
 */
#include "experiment/ZoneRows.h"
#include "db/RowColumns.h"
#include "experiment/TableColumns.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"

int InsertZoneRow(SQLite::Database& db, int protocolId, const CDrawObj& zone)
{
    const auto columns = ZoneColumns();
    // The three values in braces must keep the order of Id, IdProtocol and Points, the names the
    // statement puts after the described columns.
    const std::vector<SQLite::Param> values =
        SQLite::ColumnValues(columns, zone, {zone.GetId(), protocolId, zone.GetPointsText()});
    return db.Execute("insert into Zones(" + SQLite::ColumnNames(columns) +
                          ", Id, IdProtocol, Points) values (" + SQLite::ColumnMarks(values.size()) + ")",
                      values);
}

std::unique_ptr<CDrawObj> CreateZoneFromRow(SQLite::Database& db, const SQLite::Table& row, CLstZones* owner,
                                            int width, int height)
{
    std::unique_ptr<CDrawObj> zone;
    // bPoly is tested first, so a row with bPoly 1 becomes a polygon whatever TypeRect holds.
    if (row.GetInt("bPoly") == 1)
        zone = std::make_unique<CDrawPoly>(CRect{});
    else if (ZoneKindFromStored(row.GetInt("TypeRect")) == ZoneKind::Combined)
        zone = std::make_unique<CDrawBoolean>(CRect{});
    else
        zone = std::make_unique<CDrawRect>(CRect{});
    zone->m_pOwner = owner;
    zone->SetId(row.GetId());
    SQLite::ReadColumns(row, ZoneColumns(), *zone, db);
    // After the kind, the arena and ruler flags: an empty outline is sized by them.
    zone->SetFromPointsText(row.GetString("Points"), width, height);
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
        if (auto zone = CreateZoneFromRow(db, *table, owner, width, height))
            zones.push_back(std::move(zone));
    return zones;
}

int WriteZoneRows(SQLite::Database& db, int protocolId, const std::vector<const CDrawObj*>& zones)
{
    // No transaction is opened here: after a failed insert, whether the deleted rows come back is
    // up to the caller.
    if (const int rc = db.Execute("delete from Zones where IdProtocol=?", {protocolId}))
        return rc;
    for (const CDrawObj* zone : zones)
        if (const int rc = InsertZoneRow(db, protocolId, *zone))
            return rc;
    return 0;
}
