#pragma once

#include "zones/DrawObj.h"

#include <memory>
#include <vector>

class CLstZones;

namespace SQLite
{
class Database;
class Table;
} // namespace SQLite

// Reads one row of "select * from Zones ..." into a new zone of the kind its columns choose; owner and
// picture size are the protocol's layer's. Never null: a row lacking a described column gives the
// zone read up to it, and the missing column as the database's error.
std::unique_ptr<CDrawObj> CreateZoneFromRow(SQLite::Database& db, const SQLite::Table& row, CLstZones* owner,
                                            int width, int height);
// Inserts the zone's row for the protocol; the SQLite code.
int InsertZoneRow(SQLite::Database& db, int protocolId, const CDrawObj& zone);
// The protocol's rows in their stored order ("order by Ordre asc, Id asc").
std::vector<std::unique_ptr<CDrawObj>> ReadZoneRows(SQLite::Database& db, int protocolId, CLstZones* owner,
                                                    int width, int height);
// Replaces the protocol's rows by the zones in list order; the first failing SQLite code, else 0.
int WriteZoneRows(SQLite::Database& db, int protocolId, const std::vector<const CDrawObj*>& zones);
