/*
 * Keeps saved views of the results page in two places, a list in memory and the Favorites table,
 * and reads values out of keyed text. The two sides are independent: the list functions never
 * touch the database, and the row functions never touch the list, so a caller that changes one has
 * to change the other. The list stays sorted by id because insertion looks for the right place,
 * and lookups by id are plain scans. Saving opens its own transaction, while the delete statements
 * run in whatever transaction the caller holds.
 */
#include "experiment/Favoris.h"

#include "db/SQLite.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TableColumns.h"

#include <algorithm>

// The constructor relies on this for every initial value, so a new member must be set here too.
// The id -1 marks a favourite that has no row yet.
void CFavoris::Reset()
{
    m_Id = -1;
    m_Name.clear();
    m_IdProtocol = -1;
    m_IdReport = -1;
    m_IdFilter = -1;
    m_GroupBy.clear();
    m_OrderTests = -1;
    m_Collapsed.clear();
    m_Checked.clear();
    m_Columns.clear();
    m_SldCurve = 50;
    m_TypeView = 0;
    m_Chart.clear();
    m_File.clear();
    m_bUpdateFile = false;
}

void DeleteFavorites(CFavorisArray& favorites)
{
    favorites.clear();
}

void SetFavorite(CFavorisArray& favorites, const CFavoris& favorite)
{
    // Assigning into the existing object keeps its address, so pointers handed out by FindFavorite
    // stay usable after an update.
    if (CFavoris* existing = FindFavorite(favorites, favorite.m_Id))
    {
        *existing = favorite;
        return;
    }
    size_t index = 0;
    // Walks back to the last smaller id and inserts just after it. With ids 2, 5, 9 and a new 7,
    // the scan passes 9, stops at 5 (i = 1) and gives index 2; when no id is smaller, index stays
    // 0.
    for (size_t i = favorites.size(); i-- > 0;)
    {
        if (favorites[i]->m_Id < favorite.m_Id)
        {
            index = i + 1;
            break;
        }
    }
    favorites.insert(favorites.begin() + static_cast<std::ptrdiff_t>(index),
                     std::make_unique<CFavoris>(favorite));
}

CFavoris* FindFavorite(const CFavorisArray& favorites, int id)
{
    for (const auto& favorite : favorites)
    {
        if (favorite->m_Id == id)
            return favorite.get();
    }
    return nullptr;
}

bool DeleteFavorite(CFavorisArray& favorites, int id)
{
    auto it = std::find_if(favorites.begin(), favorites.end(), [id](const auto& f) { return f->m_Id == id; });
    if (it == favorites.end())
        return false;
    favorites.erase(it);
    return true;
}

void PurgeOrphanFavorites(CFavorisArray& favorites,
                          const std::function<bool(int idProtocol, int idReport)>& hasReport)
{
    // An empty hasReport confirms nothing, so the whole list is dropped.
    std::erase_if(favorites,
                  [&hasReport](const auto& f) {
                      return f->m_IdProtocol < 0 || !hasReport || !hasReport(f->m_IdProtocol, f->m_IdReport);
                  });
}

wxString ExtractKeyValue(const tKeyValueText& text, wxString& value, const wxString& key, bool& missing)
{
    value.clear();
    size_t start = wxString::npos;
    // Searching with the separator in front stops a key from matching the tail of a longer one:
    // with ";" and "=", Id is not found in "GridId=4". A later item also wins over the first, so
    // "a=1;a=2" gives 2 for a.
    const wxString itemPattern = text.ItemSeparator + key + text.ValueSeparator;
    size_t found = text.Text.find(itemPattern);
    if (found != wxString::npos)
        start = found + itemPattern.length();
    else
    {
        // Only the first item has no separator in front of it.
        const wxString firstPattern = key + text.ValueSeparator;
        if (text.Text.StartsWith(firstPattern))
            start = firstPattern.length();
    }
    if (start == wxString::npos)
    {
        missing = true;
        return value;
    }
    // An empty separator would be found at start itself and cut the value to nothing, so in that
    // case the value runs to the end of the text.
    size_t end = text.ItemSeparator.empty() ? wxString::npos : text.Text.find(text.ItemSeparator, start);
    if (end == wxString::npos)
        end = text.Text.length();
    if (end > start)
        value = text.Text.substr(start, end - start);
    return value;
}

bool SaveFavorite(SQLite::Database& db, CFavoris& favorite)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    const auto columns = FavoriteColumns();
    std::vector<SQLite::Param> values = SQLite::ColumnValues(columns, favorite);
    SQLite::TablePtr existing = db.Query("select Id from Favorites where Id=?", {favorite.m_Id});
    const bool update = existing.MoveFirst();
    if (update)
    {
        // The id goes last because its mark comes after those of the column list.
        values.emplace_back(favorite.m_Id);
        db.Execute("update Favorites set " + SQLite::ColumnSets(columns) + " where Id=?", values);
    }
    else
        db.Execute("insert into Favorites(" + SQLite::ColumnNames(columns) + ") values (" +
                       SQLite::ColumnMarks(values.size()) + ")",
                   values);
    const bool failed = db.GetLastError() != 0;
    // The new row id is held in a local until the commit succeeds, so a failed save leaves the
    // favourite with the id it had.
    const std::int64_t newId = update || failed ? favorite.m_Id : db.GetLastInsertRowId();
    if (!CommitExperimentWrite(write))
        return false;
    favorite.m_Id = static_cast<int>(newId);
    return true;
}

int DeleteFavoriteRow(SQLite::Database& db, int idFavorite)
{
    return db.Execute("delete from Favorites where Id=?", {idFavorite});
}

int DeleteReportFavoriteRows(SQLite::Database& db, int idReport)
{
    return db.Execute("delete from Favorites where IdReport=?", {idReport});
}

int DeleteProtocolFavoriteRows(SQLite::Database& db, int idProtocol)
{
    return db.Execute("delete from Favorites where IdProtocol=?", {idProtocol});
}
