/*
 * Loads, saves and copies a protocol with its picture, zones, results and filters in the
 * experiment database. Loading reads the protocol's row first, then the zones, then the results
 * and filters, since later steps use what earlier ones set. Saving writes in the same order under
 * the protocol's id, which a new protocol receives from its insert, and stops at the first error.
 * WriteProtocol and CopyProtocol run the save inside a transaction; as saving hands out ids on the
 * way, they put the former ids back in memory when the commit fails.
 */
#include "experiment/ProtocolRows.h"
#include "experiment/TableColumns.h"
#include "experiment/ZoneRows.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace
{

// The write helpers below return nothing, so the database object's last error is what tells the
// next step whether to go on.
bool Failed(const SQLite::Database& db)
{
    return db.GetLastError() != SQLITE_OK;
}

// Entry and exit thresholds are percentages of the animal's area; a file may hold anything.
std::uint8_t ClampPercent(std::int64_t value)
{
    // Clamped before the cast, which would otherwise wrap: 300 becomes 100 and not 44, and -5
    // becomes 0.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 100));
}

// An empty cell leaves the percentage the zone already has instead of turning it into 0.
void ReadPercentColumns(const SQLite::Table& row, CDrawObj& zone)
{
    if (!row.GetString("PercentEntry").empty())
        zone.m_PercentEntry = ClampPercent(row.GetInt64("PercentEntry"));
    if (!row.GetString("PercentExit").empty())
        zone.m_PercentExit = ClampPercent(row.GetInt64("PercentExit"));
}

void LoadZones(SQLite::Database& db, CProtocol& protocol)
{
    CLstZones& layer = protocol.m_Zones;
    // Emptied first, so that loading into a protocol that already has zones does not double them.
    layer.DeleteAllZones();
    // Id settles equal values of Ordre, so the zones come back in the same order at each load.
    SQLite::TablePtr table =
        db.Query("select * from Zones where IdProtocol=? order by Ordre asc, Id asc", {protocol.m_Id});
    if (!table)
        return;
    for (bool more = table->MoveFirst(); more; more = table->MoveNext())
    {
        std::unique_ptr<CDrawObj> zone = CreateZoneFromRow(db, *table, &layer, layer.m_Width, layer.m_Height);
        ReadPercentColumns(*table, *zone);
        layer.AppendZone(std::move(zone));
    }
}

// Adds to the results the protocol already holds. A failure to read the columns ends the loop and
// keeps the definitions read before it.
void LoadResults(SQLite::Database& db, CProtocol& protocol)
{
    const auto columns = ResultColumns();
    SQLite::TablePtr table = db.Query("select Id, " + SQLite::ColumnNames(columns) +
                                          " from Results where IdProtocol=? order by Id asc",
                                      {protocol.m_Id});
    if (!table)
        return;
    // Reading a row is given the zone layer and the head-detection flag, so the protocol's row and
    // its zones must be loaded before its results.
    const tResultProtocol owner{&protocol.m_Zones, protocol.m_HeadDetection ? 1 : 0};
    for (bool more = table->MoveFirst(); more; more = table->MoveNext())
    {
        auto definition = std::make_unique<CResultProperties>();
        definition->ClearPeriodsAndRanges();
        definition->m_Id = table->GetId();
        tResultRow row{*definition, &owner};
        if (!SQLite::ReadColumns(*table, columns, row, db))
            return;
        // A row without a readable configuration or a type is passed over and the load goes on.
        // Its id is then not among the kept ones, so the next save deletes the row.
        if (row.m_bConfigRead && definition->m_Type != -1)
            protocol.m_Results.push_back(std::move(definition));
    }
}

void LoadFilters(SQLite::Database& db, CProtocol& protocol)
{
    const auto columns = FilterColumns();
    SQLite::TablePtr table = db.Query("select Id, " + SQLite::ColumnNames(columns) +
                                          " from Filters where IdProtocol=? order by Id asc",
                                      {protocol.m_Id});
    if (!table)
        return;
    for (bool more = table->MoveFirst(); more; more = table->MoveNext())
    {
        auto filter = std::make_unique<CFilter>();
        filter->m_Id = table->GetId();
        if (!SQLite::ReadColumns(*table, columns, *filter, db))
            return;
        // Taken from the protocol being loaded, whose id selected the row.
        filter->m_IdProtocol = protocol.m_Id;
        protocol.m_Filters.push_back(std::move(filter));
    }
}

// An id of -1 means not stored yet and leads to an insert; any other id updates the row that has
// it.
void WriteProtocolRow(SQLite::Database& db, CProtocol& protocol)
{
    const auto columns = ProtocolColumns();
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, protocol);
    if (protocol.m_Id == -1)
    {
        db.Execute("insert into Protocols (" + SQLite::ColumnNames(columns) + ") values (" +
                       SQLite::ColumnMarks(values.size()) + ")",
                   values);
        // The new id must be in place before the picture, zones, results and filters are written,
        // since their statements all use it.
        if (!Failed(db))
            protocol.m_Id = db.IsOpen() ? static_cast<int>(db.GetLastInsertRowId()) : 0;
        return;
    }
    // Goes last because the mark of "where Id=?" follows those of the columns.
    values.emplace_back(protocol.m_Id);
    db.Execute("update Protocols set " + SQLite::ColumnSets(columns) + " where Id=?", values);
}

void WriteScreenShot(SQLite::Database& db, const CProtocol& protocol)
{
    if (protocol.m_Image.IsEmpty())
    {
        db.Execute("update Protocols set ScreenShot=NULL where Id=?", {protocol.m_Id});
        return;
    }
    // The bytes read are written back as they are: no JPEG generation is lost on a save.
    const std::vector<std::uint8_t> jpeg = protocol.m_Image.GetJpeg();
    // A picture that cannot be encoded leaves the stored one in place rather than erase it.
    if (!jpeg.empty())
        db.WriteBlob("update Protocols set ScreenShot=? where Id=?", jpeg, {protocol.m_Id});
}

// Replaces all the zone rows of the protocol: they are deleted, then inserted again from memory.
// The caller's transaction is what brings the old rows back when an insert fails halfway.
void WriteZones(SQLite::Database& db, const CProtocol& protocol)
{
    // Two zones under one id would turn every reference to either into a guess.
    if (!protocol.m_Zones.HasUniqueZoneIds())
    {
        // This function returns nothing, so the refusal is recorded as a database error for
        // SaveProtocol to find. It comes before the delete, with the stored zones still untouched.
        db.SetError(SQLITE_CONSTRAINT, wxString::Format("protocol %d: two zones share an id", protocol.m_Id));
        return;
    }
    if (db.Execute("delete from Zones where IdProtocol=?", {protocol.m_Id}))
        return;
    for (const auto& zone : protocol.m_Zones.GetZones())
    {
        int rc = 0;
        if (zone->m_PercentEntry > 100 || zone->m_PercentExit > 100)
        {
            // The bounds are applied to a clone, as the protocol is const here: a percentage of
            // 120 is stored as 100 and stays 120 in memory.
            std::unique_ptr<CDrawObj> bounded = zone->Clone();
            bounded->m_PercentEntry = ClampPercent(zone->m_PercentEntry);
            bounded->m_PercentExit = ClampPercent(zone->m_PercentExit);
            rc = InsertZoneRow(db, protocol.m_Id, *bounded);
        }
        else
        {
            rc = InsertZoneRow(db, protocol.m_Id, *zone);
        }
        if (rc)
            return;
    }
}

// The protocol's rows of the table other than the kept ids go; ids are plain integers.
template <class Array>
void DeleteRowsNotKept(SQLite::Database& db, const wxString& table, const CProtocol& protocol,
                       const Array& items)
{
    // Only ids of 0 or more can match a stored row; a record with a negative id has none to keep.
    std::vector<int> kept;
    for (const auto& item : items)
    {
        if (item->m_Id >= 0)
            kept.push_back(item->m_Id);
    }
    // With nothing to keep, all the protocol's rows of that table go. Both statements are limited
    // to IdProtocol, so the rows of other protocols stay.
    if (kept.empty())
        db.Execute("Delete from " + table + " where IdProtocol=?", {protocol.m_Id});
    else
        db.Execute("Delete from " + table + " where IdProtocol=? and Id Not In " + SQLite::IdList(kept),
                   {protocol.m_Id});
}

// How a row of a kept id is written: over the protocol's own row, in a new row under the same
// id, or under a new id when another protocol's row holds it (an import from another file).
enum class RowWrite
{
    Update,
    InsertWithId,
    InsertNew
};

// Example with id 7: if its row belongs to protocol 3, saving protocol 3 updates it, while saving
// protocol 5 inserts a new row under another id. If no row has id 7, one is inserted with that id.
RowWrite ChooseRowWrite(SQLite::Database& db, const wxString& table, int id, int idProtocol)
{
    if (id == -1)
        return RowWrite::InsertNew;
    SQLite::TablePtr found = db.Query("SELECT Id, IdProtocol FROM " + table + " WHERE Id=?", {id});
    if (!found.MoveFirst())
        // Stored ids stay those held in memory, which the copy's result-to-filter links use.
        return id >= 0 ? RowWrite::InsertWithId : RowWrite::InsertNew;
    return found->GetInt("IdProtocol") == idProtocol ? RowWrite::Update : RowWrite::InsertNew;
}

// Updated in place, or inserted: under its own id when the copy keeps it, otherwise under a new
// id that is given back. The table's name is this file's own.
template <class Record>
void WriteKeptRow(SQLite::Database& db, const wxString& table, int& id, int idProtocol,
                  std::span<const SQLite::Column<Record>> columns, const Record& record)
{
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, record);
    const wxString names = SQLite::ColumnNames(columns);
    // One mark more than the columns, for IdProtocol. The insert that keeps the id writes the mark
    // for Id itself.
    const wxString marks = SQLite::ColumnMarks(columns.size() + 1);
    switch (ChooseRowWrite(db, table, id, idProtocol))
    {
    case RowWrite::Update:
        // IdProtocol is not written here: ChooseRowWrite has just found that the row belongs to
        // this protocol.
        values.emplace_back(id);
        db.Execute("Update " + table + " Set " + SQLite::ColumnSets(columns) + " Where Id=?", values);
        break;
    case RowWrite::InsertWithId:
        // The values must follow the order of the names in the statement: Id, the columns, then
        // IdProtocol.
        values.insert(values.begin(), SQLite::Param(id));
        values.emplace_back(idProtocol);
        db.Execute("Insert into " + table + " (Id, " + names + ", IdProtocol) Values (?," + marks + ")",
                   values);
        break;
    case RowWrite::InsertNew:
        values.emplace_back(idProtocol);
        // The id changes in the caller's record only when the insert succeeded, so that the next
        // save finds this row and updates it.
        if (!db.Execute("Insert into " + table + " (" + names + ", IdProtocol) Values (" + marks + ")",
                        values))
            id = static_cast<int>(db.GetLastInsertRowId());
        break;
    }
}

void WriteResults(SQLite::Database& db, CProtocol& protocol)
{
    DeleteRowsNotKept(db, "Results", protocol, protocol.m_Results);
    for (auto& definition : protocol.m_Results)
    {
        // Tested at the top of the loop, which covers both the delete above and the row written
        // before.
        if (Failed(db))
            return;
        WriteKeptRow(db, "Results", definition->m_Id, protocol.m_Id, ResultColumns(),
                     tResultRow{*definition});
    }
}

void WriteFilters(SQLite::Database& db, CProtocol& protocol)
{
    DeleteRowsNotKept(db, "Filters", protocol, protocol.m_Filters);
    for (auto& filter : protocol.m_Filters)
    {
        if (Failed(db))
            return;
        WriteKeptRow(db, "Filters", filter->m_Id, protocol.m_Id, FilterColumns(), *filter);
        // Follows the row only once it is written; RestoreProtocolIds takes it back if the commit
        // then fails.
        if (!Failed(db))
            filter->m_IdProtocol = protocol.m_Id;
    }
}

} // namespace

// Expects protocol.m_Id to be set already, as LoadProtocolRow does, because the picture, zones,
// results and filters are all selected by it. The map returned is the one MakeZoneIdsUnique gives,
// called last, when the results and filters are in place.
std::map<int, int> LoadProtocol(SQLite::Database& db, CProtocol& protocol, const SQLite::Table& row)
{
    CLstZones& zones = protocol.m_Zones;
    // A table of a file being upgraded is read as it was, its missing columns as empty cells.
    SQLite::ReadEveryColumn(row, ProtocolColumns(), protocol, db);

    // Cleared first, so that a failed read or an empty cell does not leave the picture of an
    // earlier load.
    protocol.m_Image.Clear();
    std::vector<std::uint8_t> jpeg;
    if (db.ReadBlob("select ScreenShot from Protocols where Id=?", jpeg, {protocol.m_Id}) == SQLITE_OK &&
        !jpeg.empty())
        protocol.m_Image.SetFromJpeg(jpeg);

    LoadZones(db, protocol);
    // After the zones: the ruler's pixel length comes from the ruler zone. The length and unit
    // read are kept even without one, so that a save writes back what was read.
    zones.SetRuler(zones.m_RulerLength, zones.m_RulerUnit);
    LoadResults(db, protocol);
    LoadFilters(db, protocol);
    return protocol.MakeZoneIdsUnique();
}

// False when no row has that id, and the protocol is then left as it was.
bool LoadProtocolRow(SQLite::Database& db, CProtocol& protocol, int idProtocol)
{
    SQLite::TablePtr row = db.Query("select * from Protocols where Id=?", {idProtocol});
    if (!row.MoveFirst())
        return false;
    protocol.m_Id = idProtocol;
    LoadProtocol(db, protocol, *row);
    return true;
}

// Opens no transaction and returns no result: the caller provides the transaction, and a failure
// is left as the database's last error. On the way it may change the ids of the protocol, its
// results and its filters.
void SaveProtocol(SQLite::Database& db, CProtocol& protocol, bool dropCached,
                  const std::function<void()>& markResultsOutOfDate)
{
    WriteProtocolRow(db, protocol);
    if (Failed(db))
        return;
    WriteScreenShot(db, protocol);
    if (Failed(db))
        return;
    WriteZones(db, protocol);
    if (Failed(db))
        return;
    WriteResults(db, protocol);
    if (Failed(db))
        return;
    WriteFilters(db, protocol);
    if (Failed(db) || !dropCached || !db.IsOpen())
        return;
    // Reached only when everything before it was written. The cached data is found through the
    // protocol's rows in Results, so those must be up to date first.
    db.Execute("delete from ReportsData where IdReport IN (select Id from Results where IdProtocol=?)",
               {protocol.m_Id});
    // The callback may be empty. It runs before the caller commits.
    if (!Failed(db) && markResultsOutOfDate)
        markResultsOutOfDate();
}

// Ids are recorded by position, so they can be put back only while the results and filters keep
// their order. Saving changes ids but moves nothing.
tProtocolIds GetProtocolIds(const CProtocol& protocol)
{
    tProtocolIds ids;
    ids.m_Protocol = protocol.m_Id;
    for (const auto& definition : protocol.m_Results)
        ids.m_Results.push_back(definition->m_Id);
    for (const auto& filter : protocol.m_Filters)
    {
        ids.m_Filters.push_back(filter->m_Id);
        ids.m_FilterProtocols.push_back(filter->m_IdProtocol);
    }
    return ids;
}

void RestoreProtocolIds(CProtocol& protocol, const tProtocolIds& ids)
{
    protocol.m_Id = ids.m_Protocol;
    for (size_t i = 0; i < protocol.m_Results.size() && i < ids.m_Results.size(); ++i)
        protocol.m_Results[i]->m_Id = ids.m_Results[i];
    for (size_t i = 0; i < protocol.m_Filters.size() && i < ids.m_Filters.size(); ++i)
    {
        protocol.m_Filters[i]->m_Id = ids.m_Filters[i];
        protocol.m_Filters[i]->m_IdProtocol = ids.m_FilterProtocols[i];
    }
}

bool WriteProtocol(SQLite::Database& db, CProtocol& protocol, bool dropCached,
                   const std::function<void()>& markResultsOutOfDate)
{
    if (!db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    if (!write)
    {
        // Reports the busy file the same way as a failed write.
        CommitExperimentWrite(write);
        return false;
    }
    // Must be taken before SaveProtocol, which overwrites the ids.
    const tProtocolIds before = GetProtocolIds(protocol);
    SaveProtocol(db, protocol, dropCached, markResultsOutOfDate);
    if (CommitExperimentWrite(write))
        return true;
    // The rows are rolled back, so their ids must go too. A new protocol that was given id 12
    // returns to -1; with 12 kept, the next save would update a row that does not exist instead of
    // inserting one.
    RestoreProtocolIds(protocol, before);
    return false;
}

wxString MakeProtocolCopyName(const wxString& name, const CProtocolArray& protocols)
{
    auto exists = [&protocols](const wxString& candidate)
    {
        return std::any_of(protocols.begin(), protocols.end(),
                           [&candidate](const auto& p) { return p && p->m_Name == candidate; });
    };
    const wxString copyName = FormatLang(IDS_NAME_COPY_FMT, name);
    if (!exists(copyName))
        return copyName;
    wxString candidate;
    // Numbering starts at 2, the plain copy name counting as the first, and ends at 11: the loop
    // stops there and returns the last candidate.
    int number = 2;
    do
        candidate = wxString::Format("%s ( %d )", copyName, number);
    while (exists(candidate) && ++number <= 11);
    return candidate;
}

// Turns the object passed in into the copy: its name and ids change, so the caller must not hand
// over the instance that stands for the original.
bool CopyProtocol(SQLite::Database& db, CProtocol& protocol, const tProtocolCopyContext& context)
{
    // Kept because the id is reset below, while the copying of fields needs both the old and the
    // new one.
    const int original = protocol.m_Id;
    static const CProtocolArray kNoProtocols;
    protocol.m_Name =
        MakeProtocolCopyName(protocol.m_Name, context.m_pProtocols ? *context.m_pProtocols : kNoProtocols);
    protocol.m_Id = -1;
    int maxResult = 0;
    int maxFilter = 0;
    if (db.IsOpen())
    {
        SQLite::TablePtr results = db.Query("SELECT MAX(Id) AS maxid FROM Results");
        if (results.MoveFirst())
            maxResult = results->GetInt("maxid");
        SQLite::TablePtr filters = db.Query("SELECT MAX(Id) AS maxid FROM Filters");
        if (filters.MoveFirst())
            maxFilter = filters->GetInt("maxid");
    }
    static const CFieldArray kNoFields;
    // Passes the first ids above every stored one: with 40 as the highest result id, 41.
    // ChooseRowWrite finds no row for such an id, so the row is inserted under it and links made
    // in memory between results and filters stay right.
    protocol.PurgeFiltersForCopy(maxResult + 1, maxFilter + 1,
                                 context.m_pFields ? *context.m_pFields : kNoFields);
    if (context.m_MarkResultsOutOfDate)
        context.m_MarkResultsOutOfDate();

    if (!db.IsOpen())
        return false;
    SQLite::Transaction write(db);
    if (!write)
    {
        CommitExperimentWrite(write);
        return false;
    }
    // Taken after the renumbering, so a failed commit brings back the unsaved copy with id -1, not
    // the original's ids.
    const tProtocolIds before = GetProtocolIds(protocol);
    SaveProtocol(db, protocol, false);
    // After the save, which gives the copy its id, and before the commit, so that the fields and
    // the protocol are stored together or not at all.
    if (!Failed(db) && context.m_CopyProtocolFields)
        context.m_CopyProtocolFields(db, original, protocol.m_Id);
    if (!CommitExperimentWrite(write))
    {
        RestoreProtocolIds(protocol, before);
        return false;
    }
    // Only after the commit, so that the list does not receive a protocol whose rows were rolled
    // back.
    if (context.m_pProtocols)
        UpdateProtocolInList(*context.m_pProtocols, protocol);
    return true;
}

// Tells whether there is at least one such test, not how many. A test counts as analysed when its
// DateAnalyse is not 0; a null date does not match the condition either. A closed database gives
// false.
bool CountAnalysedTestsOfProtocol(SQLite::Database& db, int idProtocol)
{
    if (!db.IsOpen())
        return false;
    SQLite::TablePtr table =
        db.Query("select COUNT(*) from Tests where IdProtocol=? and DateAnalyse<>0", {idProtocol});
    return table.MoveFirst() && table->GetFirstInt() > 0;
}
