/*
 * Reads and writes single rows of the experiment file on a connection given by the caller, apart
 * from the compaction, which opens its own. Failures come back as false or as an SQLite code.
 * SaveFilter commits its own transaction, whereas DeleteFilterRow leaves the commit to the caller.
 */
#include "experiment/ExperimentRows.h"

#include "animals/Animal.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TableColumns.h"
#include "protocol/Filter.h"

#include <sqlite3.h>

bool LoadAnimal(SQLite::Database& db, CAnimal& animal, wxString& fields)
{
    if (!db.IsOpen())
        return false;
    SQLite::TablePtr t = db.Query("SELECT * FROM Animals where Id=?", {animal.m_Id});
    if (!t.MoveFirst())
        return false;
    animal.m_Id = t->GetId();
    // Both reads use the same row: one fills the animal, the other only the text of its fields.
    if (!SQLite::ReadColumns(*t, AnimalColumns(), animal, db) ||
        !SQLite::ReadColumns(*t, AnimalFieldsColumns(), fields, db))
        return false;
    return db.GetLastError() == SQLITE_OK;
}

// SQLite keeps sqlite_sequence for AUTOINCREMENT tables, and deleting rows does not lower seq:
// with seq 41 the result is 42 even if row 41 is gone.
int ReadNextRowId(SQLite::Database& db, const wxString& table)
{
    SQLite::TablePtr t = db.Query("select seq from sqlite_sequence where name=?", {table});
    return t.MoveFirst() ? t->GetFirstInt() + 1 : 1;
}

bool SaveFilter(SQLite::Database& db, CFilter& filter)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    const auto columns = FilterColumns();
    // The values follow the order of the columns, so the extra one, the id or the protocol, must
    // be appended last to meet the final ? mark.
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, filter);
    SQLite::TablePtr existing = db.Query("select Id from Filters where Id=?", {filter.m_Id});
    int newId = -1;
    if (existing.MoveFirst())
    {
        values.emplace_back(filter.m_Id);
        db.Execute("Update Filters Set " + SQLite::ColumnSets(columns) + " Where Id=?", values);
    }
    else
    {
        values.emplace_back(filter.m_IdProtocol);
        db.Execute("Insert into Filters (" + SQLite::ColumnNames(columns) + ", IdProtocol) Values (" +
                       SQLite::ColumnMarks(columns.size()) + ",?)",
                   values);
        if (db.GetLastError() == SQLITE_OK)
            newId = static_cast<int>(db.GetLastInsertRowId());
    }
    if (!CommitExperimentWrite(write))
        return false;
    // Only a committed row gives the filter its id.
    if (newId >= 0)
        filter.m_Id = newId;
    return true;
}

int DeleteFilterRow(SQLite::Database& db, int idFilter)
{
    return db.Execute("delete from Filters where Id=?", {idFilter});
}

int CompactExperimentFile(const wxString& path)
{
    SQLite::Database db;
    int code = db.Open(path);
    // SQLite refuses VACUUM inside an open transaction, so none is begun here.
    if (code == SQLITE_OK)
        code = db.Execute("VACUUM");
    return code;
}
