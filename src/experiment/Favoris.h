#pragma once

// A favourite: a saved view of the results page (protocol, result definition, filter, grouping,
// grid and chart state, export workbook), one row of Favorites. The experiment keeps its
// favourites in one list in ascending id order, no two with the same id. User-interface thread.

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CFavoris
{
public:
    CFavoris() { Reset(); }

    void Reset();

    int m_Id;
    wxString m_Name;
    int m_IdProtocol;
    // The result definition (a Results row).
    int m_IdReport;
    // -1 for none.
    int m_IdFilter;
    wxString m_GroupBy;
    int m_OrderTests;
    wxString m_Collapsed;
    wxString m_Checked;
    wxString m_Columns;
    // Split between grid and chart, in percent.
    int m_SldCurve;
    // Display mode of the results page.
    int m_TypeView;
    wxString m_Chart;
    // The export workbook in its stored form (relative to the experiment's folder when inside it).
    wxString m_File;
    bool m_bUpdateFile;
};

using CFavorisArray = std::vector<std::unique_ptr<CFavoris>>;

namespace SQLite
{
class Database;
}

// Updates the favourite's row, or inserts a row when there is none; a new favourite gets its id
// only once the write is committed. False when nothing was committed.
bool SaveFavorite(SQLite::Database& db, CFavoris& favorite);
// Statements for the caller's write transaction: one favourite, those of a result definition,
// those of a protocol. Each returns the SQLite code.
int DeleteFavoriteRow(SQLite::Database& db, int idFavorite);
int DeleteReportFavoriteRows(SQLite::Database& db, int idReport);
int DeleteProtocolFavoriteRows(SQLite::Database& db, int idProtocol);

void DeleteFavorites(CFavorisArray& favorites);
// Assigns over the favourite of the same id, or inserts a copy where the id order wants it.
void SetFavorite(CFavorisArray& favorites, const CFavoris& favorite);
CFavoris* FindFavorite(const CFavorisArray& favorites, int id);
// False when no favourite has that id.
bool DeleteFavorite(CFavorisArray& favorites, int id);
// Keeps the favourites whose protocol exists (id 0 or more) and still holds their result
// definition; hasReport answers for a protocol id and a result definition id.
void PurgeOrphanFavorites(CFavorisArray& favorites,
                          const std::function<bool(int idProtocol, int idReport)>& hasReport);

// A text of items "key<value separator>value" joined by the item separator.
struct tKeyValueText
{
    wxString Text;
    wxString ValueSeparator;
    wxString ItemSeparator;
};

// The value of the key, also returned; a key not in the text gives an empty value and sets
// missing, which is never cleared here so that the caller can test it after several keys.
wxString ExtractKeyValue(const tKeyValueText& text, wxString& value, const wxString& key, bool& missing);
