#pragma once

// Row services of the experiment file on their own: the named settings (Name/Value rows of
// Infos), the report definitions of Results with the display state the results page keeps in the
// same row, the lists of reports and filters of a protocol for the results page's combo boxes,
// and the colours given to rows of the results grid. Each call takes a database the caller opened
// on the working file and runs in a transaction of its own on it. User-interface thread, and the
// views that save their state.

#include "core/Helpers.h"
#include "db/SQLite.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CResultProperties;
struct tResultProtocol;

// Settings. Values are texts the callers format and parse. Readers leave the value of a name
// without a row untouched.
bool GetInfoValue(SQLite::Database& db, const wxString& name, wxString& value);
// Returns the number of names found. A value array of another size than the names' is rebuilt
// first with one empty text per name.
int GetInfoValues(SQLite::Database& db, const std::vector<wxString>& names, std::vector<wxString>& values);
// Empty when there is no row or the read fails.
wxString GetInfoString(SQLite::Database& db, const wxString& name);
bool SetInfoValue(SQLite::Database& db, const wxString& name, const wxString& value);
// Pairs up to the shorter of the two arrays, in one transaction.
bool SetInfoValues(SQLite::Database& db, const std::vector<wxString>& names,
                   const std::vector<wxString>& values);

// Updates the definition's row, or inserts one and gives the definition the new id. dropCached
// deletes the report's cached values of an existing row; markResultsOutOfDate is then called
// (the experiment's results-out-of-date flag).
bool SaveResult(SQLite::Database& db, CResultProperties& definition, int idProtocol, bool dropCached,
                const std::function<void()>& markResultsOutOfDate = {});

// The results page's state stored with a report.
struct tResultDisplayState
{
    wxString m_GroupBy;
    // -1 when the stored text holds no mode.
    int m_GroupMode = -1;
    wxString m_Collapsed;
    wxString m_Checked;
    int m_SldCurve = 0;
    int m_ShowCurve = 0;
    wxString m_Chart;
    // Absolute.
    wxString m_File;
};

// The zone layer and settings of a protocol for reading a definition's text; none when the
// protocol does not exist.
using ResultProtocolLookup = std::function<std::optional<tResultProtocol>(int idProtocol)>;

// Reads the row of definition.m_Id into the definition, its protocol id and its filter id (-1
// for none), and the display state. True when the row was found and the read ended without
// error. A damaged Config text leaves the definition reset, with its id and name.
bool LoadResult(SQLite::Database& db, CResultProperties& definition, int& idProtocol, int& idFilter,
                tResultDisplayState& state, const ResultProtocolLookup& protocols);

// Inside the caller's write transaction: the state in the report's row, with its filter id and
// its file as stored, and the report as its protocol's default. The first failing SQLite code.
int WriteResultDisplayState(SQLite::Database& db, int idReport, int idProtocol,
                            const tResultDisplayState& state, int idFilter, const wxString& storedFile);
// The report the results page shows first for the protocol: 0 without a row, -1 when the database
// is closed.
int ReadDefaultResult(SQLite::Database& db, int idProtocol);
// Inside the caller's write transaction; the first failing SQLite code. The report's cached
// values, and the whole report: its row, its favourites and its cached values.
int DeleteResultCache(SQLite::Database& db, int idReport);
int DeleteResultRows(SQLite::Database& db, int idReport);

// The items of a ribbon combo box; the ribbon copies them into its control.
struct tComboItem
{
    wxString m_Text;
    int m_Data = -1;
};
struct tComboList
{
    std::vector<tComboItem> m_Items;
    int m_nSelected = -1;

    // Selects the first item of that data; false, the selection unchanged, when there is none.
    bool SelectByData(int data);
    // -1 without a selection.
    int GetSelectedData() const;
};

// The reports of the protocol, or the single item "No report" (text 799); selected receives the
// data of the selected item, -1 for none. A closed database leaves the combo as it was.
void FillResultsCombo(SQLite::Database& db, tComboList& combo, int idProtocol, int& selected);
// "No filter" (text 483, data -1) followed by the protocol's filters; a selected id that names no
// filter selects the first item and becomes -1.
void FillFiltersCombo(SQLite::Database& db, tComboList& combo, int idProtocol, int& selected);

// The colour the user gave to a row of the results grid.
struct tNodeColor
{
    wxString m_Ref;
    COLORREF m_Color = 0;
};
using CNodeColorArray = std::vector<std::unique_ptr<tNodeColor>>;

bool SaveColor(SQLite::Database& db, const wxString& ref, COLORREF color);
// Replaces the array's entries with the rows of Colors, in row order.
bool LoadColors(SQLite::Database& db, CNodeColorArray& colors);
