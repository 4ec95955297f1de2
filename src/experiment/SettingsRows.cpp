/*
 * Reads and writes the small records of the experiment file: named values, result definitions with
 * their display state, the lists of results and filters, and node colours. Column tables tie
 * fields to columns, so reading and writing share one description. Most functions run in a
 * transaction of their own, and failures inside it surface when the read is reported or the write
 * is committed. The display state and delete functions open none and hand back the SQLite code
 * instead, so the caller decides on the commit.
 */
#include "experiment/SettingsRows.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "db/RowColumns.h"
#include "db/StoredPath.h"
#include "experiment/ExperimentDb.h"
#include "experiment/Favoris.h"
#include "experiment/TableColumns.h"
#include "protocol/ResultProperties.h"

#include "LangIds.h"

#include <sqlite3.h>
#include <wx/filename.h>

#include <array>

namespace
{

constexpr int kResultTextValues = 13;
// First and last image type, both inclusive; LoadResult overrides the stored curve setting for
// these types.
constexpr int kFirstImageResult = 26;
constexpr int kLastImageResult = 28;

// The first row's value; false when the name has no row.
bool QueryInfo(SQLite::Database& db, const wxString& name, wxString& value)
{
    SQLite::TablePtr t = db.Query("select Value from Infos where name=?", {name});
    if (!t.MoveFirst())
        return false;
    return SQLite::ReadColumns(*t, InfoValueColumns(), value, db);
}

// Inside the caller's transaction; failures are left in the last error for the commit to see.
void WriteInfo(SQLite::Database& db, const wxString& name, const wxString& value)
{
    // Looks the name up first to choose between update and insert, so writing a name twice does
    // not add a second row.
    SQLite::TablePtr t = db.Query("Select Value from Infos where name=?", {name});
    if (t.MoveFirst())
        db.Execute("update Infos set Value = ? where Name=?", {value, name});
    else
        db.Execute("insert into Infos(Name, Value) Values (?, ?)", {name, value});
}

// Relative paths are resolved against the experiment's folder, cut after the last separator of
// either kind: /data/a/exp.db gives /data/a/. With no host, or no separator in its path, the
// folder passed on is empty.
wxString GetAbsolutePath(const wxString& stored)
{
    wxString folder;
    if (const CExperimentFileHost* host = GetExperimentFileHost())
    {
        const wxString experiment = host->GetExperimentPath();
        const size_t sep = experiment.find_last_of("/\\");
        if (sep != wxString::npos)
            folder = experiment.Left(sep + 1);
    }
    return ResolveStoredPath(stored, folder);
}

// The Filter column: a decimal id, empty for none.
int ParseFilterId(const wxString& text)
{
    // Only the part before the first bar counts, so 7|3 gives 7; a text with nothing to read gives
    // -1.
    CStringTokenizer tok(text, "|");
    bool end = false;
    const int id = tok.NextInt(end);
    return end ? -1 : id;
}

// What a Results row links its report to: the protocol, the filter (a decimal id, empty for none)
// and the file as stored.
struct tResultLinks
{
    int m_IdProtocol = -1;
    int m_IdFilter = -1;
    wxString m_File;
};

const std::array<SQLite::Column<tResultLinks>, 3> kResultLinkColumns{{
    SQLite::IntColumn<&tResultLinks::m_IdProtocol>("IdProtocol"),
    {"Filter",
     [](const SQLite::Table& row, const char* column, tResultLinks& links)
     { links.m_IdFilter = ParseFilterId(row.GetString(column)); },
     [](const tResultLinks& links) { return SQLite::Param(wxString::Format("%d", links.m_IdFilter)); }},
    SQLite::TextColumn<&tResultLinks::m_File>("File"),
}};

const std::array<SQLite::Column<tComboItem>, 1> kComboItemColumns{{
    SQLite::TextColumn<&tComboItem::m_Text>("Name"),
}};

// The colour passes through a 64-bit integer both ways, so that a value with its top bit set is
// not stored as a negative number.
const std::array<SQLite::Column<tNodeColor>, 2> kColorColumns{{
    SQLite::TextColumn<&tNodeColor::m_Ref>("Ref"),
    {"Color",
     [](const SQLite::Table& row, const char* column, tNodeColor& node)
     { node.m_Color = static_cast<COLORREF>(row.GetInt64(column)); },
     [](const tNodeColor& node) { return SQLite::Param(static_cast<long long>(node.m_Color)); }},
}};

} // namespace

bool GetInfoValue(SQLite::Database& db, const wxString& name, wxString& value)
{
    SQLite::Transaction read(db);
    if (!read)
    {
        ReportExperimentReadError(read);
        return false;
    }
    const bool found = QueryInfo(db, name, value);
    // The report comes first in the condition, so a read error is told even when the name was not
    // found.
    return ReportExperimentReadError(read) && found;
}

// A name without a row leaves its entry as it was, so the caller can fill values with defaults
// beforehand. With three names and one missing, the result is 2 and the third default stands.
int GetInfoValues(SQLite::Database& db, const std::vector<wxString>& names, std::vector<wxString>& values)
{
    // Defaults survive only when both lists have the same length; otherwise the values all start
    // empty.
    if (values.size() != names.size())
        values.assign(names.size(), wxString());
    SQLite::Transaction read(db);
    if (!read)
        return 0;
    int found = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (QueryInfo(db, names[i], values[i]))
            ++found;
    }
    ReportExperimentReadError(read);
    return found;
}

// A missing name, an empty value and a failed read all give an empty string; GetInfoValue tells a
// missing name apart.
wxString GetInfoString(SQLite::Database& db, const wxString& name)
{
    wxString value;
    SQLite::Transaction read(db);
    if (read)
        QueryInfo(db, name, value);
    ReportExperimentReadError(read);
    return value;
}

bool SetInfoValue(SQLite::Database& db, const wxString& name, const wxString& value)
{
    return SetInfoValues(db, {name}, {value});
}

// The pairs go into one transaction, so they are stored together or not at all.
bool SetInfoValues(SQLite::Database& db, const std::vector<wxString>& names,
                   const std::vector<wxString>& values)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    // The longer list is cut to the shorter: three names with two values write two pairs.
    const size_t count = std::min(names.size(), values.size());
    for (size_t i = 0; i < count; ++i)
        WriteInfo(db, names[i], values[i]);
    return CommitExperimentWrite(write);
}

// Updates the row with the definition's id, or inserts a new one when there is none. idProtocol is
// used by the insert alone; an update does not move a result to another protocol.
bool SaveResult(SQLite::Database& db, CResultProperties& definition, int idProtocol, bool dropCached,
                const std::function<void()>& markResultsOutOfDate)
{
    SQLite::Transaction write(db);
    if (!write)
        return false;
    const auto columns = ResultColumns();
    const tResultRow row{definition};
    SQLite::TablePtr existing = db.Query("select * from Results where Id=?", {definition.m_Id});
    int newId = -1;
    if (existing.MoveFirst())
    {
        // The cached values were computed from the old definition. They are deleted in the same
        // transaction as the update, so a rollback brings both back.
        if (dropCached)
        {
            DeleteResultCache(db, definition.m_Id);
            if (markResultsOutOfDate)
                markResultsOutOfDate();
        }
        // The id is appended after the column values because the Where mark is the last one in the
        // statement.
        db.Execute("Update Results Set " + SQLite::ColumnSets(columns) + " Where Id=?",
                   SQLite::ColumnValues(columns, row, {definition.m_Id}));
    }
    else
    {
        // One mark more than there are columns, for IdProtocol, whose value is likewise appended
        // last.
        db.Execute("Insert into Results (" + SQLite::ColumnNames(columns) + ", IdProtocol) Values (" +
                       SQLite::ColumnMarks(columns.size() + 1) + ")",
                   SQLite::ColumnValues(columns, row, {idProtocol}));
        // Without this test a failed insert would hand on the id of some earlier insert on the
        // connection.
        if (db.GetLastError() == SQLITE_OK)
            newId = static_cast<int>(db.GetLastInsertRowId());
    }
    if (!CommitExperimentWrite(write))
        return false;
    // A rolled-back insert must not leave the definition with the id of a row that is gone.
    if (newId >= 0)
        definition.m_Id = newId;
    return true;
}

// Reads one row in three passes: its links, the definition, then the display state. The links come
// first because the protocol they name is needed to read the definition. When no row is found, the
// output arguments keep their values.
bool LoadResult(SQLite::Database& db, CResultProperties& definition, int& idProtocol, int& idFilter,
                tResultDisplayState& state, const ResultProtocolLookup& protocols)
{
    SQLite::Transaction read(db);
    if (!read)
        return false;
    SQLite::TablePtr t = db.Query("select * from Results where Id=?", {definition.m_Id});
    if (!t)
    {
        ReportExperimentReadError(read);
        return false;
    }
    const bool found = t.MoveFirst();
    if (found)
    {
        tResultLinks links;
        const std::span<const SQLite::Column<tResultLinks>> linkColumns = kResultLinkColumns;
        SQLite::ReadColumns(*t, linkColumns, links, db);
        idProtocol = links.m_IdProtocol;
        std::optional<tResultProtocol> protocol;
        // The lookup is optional; without it, or when it finds nothing, the row is read with a
        // null protocol.
        if (protocols)
            protocol = protocols(idProtocol);
        tResultRow row{definition, protocol ? &*protocol : nullptr};
        idFilter = links.m_IdFilter;
        // The display state is read only after the definition was read without error.
        if (SQLite::ReadColumns(*t, ResultColumns(), row, db))
            SQLite::ReadColumns(*t, ResultDisplayColumns(), state, db);
        // The type, just read from the row, overrules the stored display: a text result has no
        // curve or chart, and an image result is shown with setting 3. This has to follow the
        // reading of the display columns, which would overwrite it.
        if (definition.m_Type == kResultTextValues)
        {
            state.m_ShowCurve = 0;
            state.m_Chart.clear();
        }
        else if (definition.m_Type >= kFirstImageResult && definition.m_Type <= kLastImageResult)
            state.m_ShowCurve = 3;
        state.m_File = GetAbsolutePath(links.m_File);
    }
    return ReportExperimentReadError(read) && found;
}

// Stores how a report is shown and makes it the default of its protocol, the id ReadDefaultResult
// gives back. Both updates are run, and the first failing code is returned.
int WriteResultDisplayState(SQLite::Database& db, int idReport, int idProtocol,
                            const tResultDisplayState& state, int idFilter, const wxString& storedFile)
{
    const auto columns = ResultDisplayColumns();
    const int rc = db.Execute(
        "update Results set " + SQLite::ColumnSets(columns) + ", Filter=?, File=? where Id=?",
        SQLite::ColumnValues(columns, state, {wxString::Format("%d", idFilter), storedFile, idReport}));
    const int defaultRc =
        db.Execute("Update Protocols set DefaultResult=? where Id=?", {idReport, idProtocol});
    return rc != SQLITE_OK ? rc : defaultRc;
}

// Gives -1 when the query fails and 0 when the protocol has no row, so a caller can tell an error
// from an absent default.
int ReadDefaultResult(SQLite::Database& db, int idProtocol)
{
    SQLite::TablePtr t = db.Query("select defaultResult from Protocols where Id=?", {idProtocol});
    if (!t)
        return -1;
    return t.MoveFirst() ? t->GetFirstInt() : 0;
}

int DeleteResultCache(SQLite::Database& db, int idReport)
{
    return db.Execute("delete from ReportsData where IdReport=?", {idReport});
}

// The three deletes run even when one fails, and the earliest failure is returned: if the
// favourites and the cache both fail, the code is that of the favourites. A caller that gets an
// error has to roll back itself.
int DeleteResultRows(SQLite::Database& db, int idReport)
{
    const int rc = db.Execute("delete from Results where Id=?", {idReport});
    const int favorites = DeleteReportFavoriteRows(db, idReport);
    // Values of a report that is gone would never be read again.
    const int cache = DeleteResultCache(db, idReport);
    return rc != SQLITE_OK ? rc : favorites != SQLITE_OK ? favorites : cache;
}

// Selects the first item holding the data; when there is none the selection stays as it was.
bool tComboList::SelectByData(int data)
{
    for (size_t i = 0; i < m_Items.size(); ++i)
    {
        if (m_Items[i].m_Data == data)
        {
            m_nSelected = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// No valid selection gives -1, the same value the entries for no report and no filter carry.
int tComboList::GetSelectedData() const
{
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Items.size()))
        return -1;
    return m_Items[static_cast<size_t>(m_nSelected)].m_Data;
}

namespace
{

// Adds to the items already there. The row's id becomes the item's data before the name is read
// into the new item in place.
void AppendRows(SQLite::Database& db, tComboList& combo, const SQLite::TablePtr& t)
{
    const std::span<const SQLite::Column<tComboItem>> columns = kComboItemColumns;
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
        SQLite::ReadColumns(*t, columns, combo.m_Items.emplace_back(tComboItem{{}, t->GetId()}), db);
}

} // namespace

// selected comes in as the wanted id and goes out as the one really selected. When the read cannot
// begin, the list and selected are left alone.
void FillResultsCombo(SQLite::Database& db, tComboList& combo, int idProtocol, int& selected)
{
    SQLite::Transaction read(db);
    if (!read)
        return;
    combo = tComboList();
    AppendRows(db, combo,
               db.Query("select Id, Name from Results where IdProtocol=? order by Id asc", {idProtocol}));
    if (!combo.m_Items.empty())
    {
        // When the wanted id is not listed, the selection a new list starts with stands, and
        // selected follows it.
        combo.SelectByData(selected);
        selected = combo.GetSelectedData();
    }
    else
    {
        // An empty list gets one placeholder, whose -1 cannot be taken for a row's id.
        combo.m_Items.push_back({LangString(IDS_NO_REPORT), -1});
        selected = -1;
    }
    ReportExperimentReadError(read);
}

void FillFiltersCombo(SQLite::Database& db, tComboList& combo, int idProtocol, int& selected)
{
    SQLite::Transaction read(db);
    if (!read)
        return;
    combo = tComboList();
    // Goes in before the rows, so it heads the list and the list is not empty even without
    // filters.
    combo.m_Items.push_back({LangString(IDS_NO_FILTER_ALL_TESTS), -1});
    AppendRows(db, combo,
               db.Query("select Id, Name from Filters where IdProtocol=? order by Id asc", {idProtocol}));
    // A filter that is gone falls back to the entry for all tests: if 7 was selected and has no
    // row, selected becomes -1.
    if (!combo.SelectByData(selected))
        combo.SelectByData(-1);
    selected = combo.GetSelectedData();
    ReportExperimentReadError(read);
}

bool SaveColor(SQLite::Database& db, const wxString& ref, COLORREF color)
{
    if (!db.IsOpen())
        return false;
    // A begin that fails makes the commit fail, which tells the user.
    SQLite::Transaction write(db);
    const std::span<const SQLite::Column<tNodeColor>> columns = kColorColumns;
    const tNodeColor node{ref, color};
    SQLite::TablePtr t = db.Query("select Color from Colors where Ref=?", {ref});
    // The lookup keeps one row per reference: a known one gets the new colour, an unknown one is
    // inserted.
    if (t.MoveFirst())
        db.Execute("update Colors set Color=? where Ref=?", {static_cast<long long>(color), ref});
    else
        db.Execute("insert into Colors (" + SQLite::ColumnNames(columns) + ") Values (" +
                       SQLite::ColumnMarks(columns.size()) + ")",
                   SQLite::ColumnValues(columns, node));
    return CommitExperimentWrite(write);
}

bool LoadColors(SQLite::Database& db, CNodeColorArray& colors)
{
    SQLite::Transaction read(db);
    if (!read)
        return false;
    // Cleared only once the read has begun, so a failed start leaves the caller's colours in
    // place.
    colors.clear();
    const std::span<const SQLite::Column<tNodeColor>> columns = kColorColumns;
    SQLite::TablePtr t = db.Query("select * from Colors");
    for (bool row = t.MoveFirst(); row; row = t->MoveNext())
    {
        auto node = std::make_unique<tNodeColor>();
        // Leaves the loop and not the function, so the error is still reported below; the colours
        // read before it stay in the list.
        if (!SQLite::ReadColumns(*t, columns, *node, db))
            break;
        colors.push_back(std::move(node));
    }
    return ReportExperimentReadError(read);
}
