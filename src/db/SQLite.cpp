/*
 * Runs SQL on one SQLite connection and hands results back as text tables that no longer depend on
 * it. Each call prepares, binds, steps and finalises its own statement, so no statement stays open
 * between calls. Prepare admits a single statement with exactly the parameters given; only
 * ExecuteScript takes several. A failure is returned as a code or left in m_nLastError, which
 * later successful queries and writes do not reset, so a run of them can be checked once at its
 * end; opening and the transaction calls overwrite it.
 */
#include "db/SQLite.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <climits>
#include <string>
#include <thread>

namespace SQLite
{

namespace
{

// Prepared statements a failing return path cannot leak.
class Statement
{
public:
    Statement() = default;
    // Finalising a null pointer does nothing, so an unprepared statement needs no check.
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // For sqlite3_prepare_v2 to fill; a statement already held would be overwritten without being
    // finalised.
    sqlite3_stmt** out() { return &m_stmt; }
    void Reset()
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// A changed schema is normally absorbed inside sqlite3_step; this bounds the rare case where it
// still comes back to us.
constexpr int kSchemaTries = 3;

// Binds one value at SQLite's index, which counts from 1. Text and blobs are bound without a copy,
// so their bytes must stay in place until the statement has been stepped.
int BindOne(sqlite3_stmt* stmt, int index, const Param& p)
{
    switch (p.GetKind())
    {
    case Param::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case Param::Kind::Int:
        return sqlite3_bind_int64(stmt, index, p.GetInt());
    case Param::Kind::Double:
        return sqlite3_bind_double(stmt, index, p.GetDouble());
    case Param::Kind::Text:
        // The Params outlive the statement, which is finalised before the call returns.
        return sqlite3_bind_text(stmt, index, p.GetText().data(), static_cast<int>(p.GetText().size()),
                                 SQLITE_STATIC);
    case Param::Kind::Blob:
        // A null pointer would store NULL; an empty blob must stay a blob.
        if (p.GetBlob().empty())
            return sqlite3_bind_zeroblob(stmt, index, 0);
        return sqlite3_bind_blob(stmt, index, p.GetBlob().data(), static_cast<int>(p.GetBlob().size()),
                                 SQLITE_STATIC);
    }
    return SQLITE_MISUSE;
}

// Integer value of a decimal text the way the C runtime reads it: leading blanks, a sign, digits
// up to the first other character; out-of-range values clamp.
std::int64_t ParseInt64(const wxString& text)
{
    auto it = text.begin();
    const auto end = text.end();
    while (it != end &&
           (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\r' || *it == '\v' || *it == '\f'))
        ++it;
    bool negative = false;
    if (it != end && (*it == '-' || *it == '+'))
    {
        negative = *it == '-';
        ++it;
    }
    std::uint64_t value = 0;
    // The magnitude of INT64_MIN is one more than INT64_MAX, so a negative number gets the larger
    // limit.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    for (; it != end && *it >= '0' && *it <= '9'; ++it)
    {
        value = value * 10 + static_cast<std::uint64_t>(*it - '0');
        if (value > limit)
        {
            value = limit;
            for (; it != end && *it >= '0' && *it <= '9'; ++it)
                ;
            break;
        }
    }
    // The magnitude of INT64_MIN does not fit a signed 64-bit integer, so it cannot be reached by
    // negating and is returned directly.
    if (negative)
        return value == std::uint64_t(INT64_MAX) + 1 ? INT64_MIN : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

// Clamps instead of cutting off the high bits: "3000000000" gives 2147483647.
int ParseInt(const wxString& text)
{
    const std::int64_t v = ParseInt64(text);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Locale-independent: SQLite always writes a point.
double ParseDouble(const wxString& text)
{
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    // A text without a number leaves the result at 0.
    const std::string utf8 = text.utf8_string();
    const char* p = utf8.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    double v = 0;
    std::from_chars(p, utf8.c_str() + utf8.size(), v);
    return v;
}

} // namespace

wxString Utf8ToWide(const char* utf8)
{
    if (!utf8 || !*utf8)
        return wxString();
    // FromUTF8 gives an empty string for invalid input; the text is known not to be empty here, so
    // an empty result means bad bytes.
    const wxString s = wxString::FromUTF8(utf8);
    if (!s.empty())
        return s;
    // Invalid UTF-8 (a file written by something else): keep the valid characters and mark the
    // bad bytes instead of losing the whole text.
    wxString out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p)
    {
        // The lead byte tells the length: 0xC3 starts 2 bytes, 0xE2 starts 3. A stray continuation
        // byte such as 0x80 matches no pattern and gets 0.
        int len = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 0;
        bool ok = len > 0;
        // The closing zero byte fails this test and ends the loop, so a sequence cut short at the
        // end of the text is not read past it.
        for (int i = 1; ok && i < len; ++i)
            ok = (p[i] & 0xC0) == 0x80;
        const wxString ch = ok ? wxString::FromUTF8(reinterpret_cast<const char*>(p), len) : wxString();
        if (ok && !ch.empty())
        {
            out += ch;
            p += len;
        }
        else
        {
            // Only one byte is skipped, so a good character right after a bad byte survives: 'a',
            // 0xC3, 'b' becomes 'a', the replacement mark, 'b'.
            out += wxUniChar(0xFFFD);
            ++p;
        }
    }
    return out;
}

// Makes an SQL text literal by doubling the quotes inside: O'Brien becomes 'O''Brien'.
wxString Quote(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "''");
    return "'" + quoted + "'";
}

// Builds the list for an IN clause: 3 and 7 give "(3,7)". No ids give an empty string, not "()",
// so the caller has to handle that case before building its statement.
wxString IdList(std::span<const int> ids)
{
    if (ids.empty())
        return wxString();
    wxString list = "(";
    for (const int id : ids)
        list << id << ',';
    // The comma after the last id becomes the closing bracket.
    list.Last() = ')';
    return list;
}

// ---------------------------------------------------------------------------------------------

bool Table::MoveFirst()
{
    if (m_nRows <= 0)
        return false;
    m_nCurrentRow = 0;
    return true;
}

bool Table::MoveNext()
{
    // Stepping past the last row drops the position to -1, so further calls stay false and the
    // getters find no row until MoveFirst.
    if (m_nCurrentRow < 0 || m_nCurrentRow + 1 >= m_nRows)
    {
        m_nCurrentRow = -1;
        return false;
    }
    ++m_nCurrentRow;
    return true;
}

const wxString* Table::GetValue(const wxString& column) const
{
    // A row index a caller stepped past the end reads as no row rather than past the buffer.
    if (m_nCurrentRow < 0 || m_nCurrentRow >= m_nRows || m_nCols <= 0)
        return nullptr;
    // Names compare without regard to case, and the first match wins when a join returns two
    // columns of the same name. The pointer leads into this table's own cells, so it must not
    // outlive the table.
    for (int col = 0; col < m_nCols; ++col)
    {
        if (m_colNames[col].CmpNoCase(column) == 0)
            return &GetCell(m_nCurrentRow, col);
    }
    return nullptr;
}

// A missing column, no current row and a NULL cell all read as empty text; GetValue tells the
// first two apart from the third by its null pointer.
wxString Table::GetString(const wxString& column) const
{
    const wxString* v = GetValue(column);
    return v ? *v : wxString();
}

// -1 stands for no id: no row, no Id column or a NULL cell.
int Table::GetId() const
{
    const wxString* v = GetValue("Id");
    if (!v || v->empty())
        return -1;
    return ParseInt(*v);
}

// For results with a single number, such as a count, where the column name does not matter. No row
// gives 0.
int Table::GetFirstInt() const
{
    if (m_nCurrentRow < 0 || m_nCurrentRow >= m_nRows || m_nCols <= 0)
        return 0;
    return ParseInt(GetCell(m_nCurrentRow, 0));
}

bool Table::GetBool(const wxString& column) const
{
    const wxString* v = GetValue(column);
    // Any text but "0" and the empty one counts as true, so "0.0" is true as well.
    return v && !v->empty() && *v != "0";
}

int Table::GetInt(const wxString& column) const
{
    const wxString* v = GetValue(column);
    return v ? ParseInt(*v) : 0;
}

std::int64_t Table::GetInt64(const wxString& column) const
{
    const wxString* v = GetValue(column);
    return v ? ParseInt64(*v) : 0;
}

double Table::GetDouble(const wxString& column) const
{
    const wxString* v = GetValue(column);
    return v ? ParseDouble(*v) : 0.0;
}

// ---------------------------------------------------------------------------------------------

Database::~Database()
{
    Close();
}

// Opens a connection after closing the one held before. On failure the object is left closed, with
// the reason in m_sOwnError.
int Database::OpenWith(const wxString& path, int flags, bool readOnly)
{
    Close();
    m_sOwnError.clear();
    const std::string utf8 = path.utf8_string();
    int rc = sqlite3_open_v2(utf8.c_str(), &m_db, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails. The message belongs to that
    // handle, so it is copied before the close.
    if (rc != SQLITE_OK)
    {
        // A half-open handle would pass for an open database; keep only its message.
        m_sOwnError = m_db ? Utf8ToWide(sqlite3_errmsg(m_db)) : wxString(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_nLastError = rc;
        return rc;
    }
    // No waiting inside SQLite: BeginTransaction does its own bounded retries.
    sqlite3_busy_timeout(m_db, 0);
    m_bReadOnly = readOnly;
    m_nLastError = rc;
    return rc;
}

int Database::Open(const wxString& path)
{
    // A file that does not exist is created.
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
}

int Database::OpenReadOnly(const wxString& path)
{
    // Without the create flag, a missing file is an error rather than a new empty database.
    return OpenWith(path, SQLITE_OPEN_READONLY, true);
}

int Database::OpenNoFollow(const wxString& path)
{
    // SQLITE_OPEN_NOFOLLOW makes SQLite refuse a path that contains a symbolic link.
    return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, false);
}

int Database::OpenReadOnlyNoFollow(const wxString& path)
{
    return OpenWith(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, true);
}

// Closing rolls back a transaction still open. m_nLastError is left alone, so the last code can
// still be read afterwards.
void Database::Close()
{
    if (m_db)
    {
        // Every statement is finalised before its call returns, so this closes at once.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_bReadOnly = false;
    m_sOwnError.clear();
}

// Looks in order at the message set by this class, the one kept with the last error, and SQLite's
// current one. The kept message counts only while its code is still the last error, so it is not
// shown for a different failure.
wxString Database::GetErrorMessage() const
{
    if (!m_sOwnError.empty())
        return m_sOwnError;
    // A run of writes reports the statement that set the last error, not whatever ran after it.
    if (m_nLastError != SQLITE_OK && m_nLastError == m_nKeptError && !m_sKeptError.empty())
        return m_sKeptError;
    return m_db ? Utf8ToWide(sqlite3_errmsg(m_db)) : wxString();
}

void Database::KeepError(int rc)
{
    m_nLastError = rc;
    m_nKeptError = rc;
    // SQLite replaces its message with the next call on the connection, so the text is copied now.
    m_sKeptError = m_db ? Utf8ToWide(sqlite3_errmsg(m_db)) : wxString(sqlite3_errstr(rc));
}

// Records an error found outside SQLite, such as a result lacking a column. Unlike the message set
// by Fail, it survives the next statements, which clear m_sOwnError but not the kept text.
void Database::SetError(int rc, const wxString& message)
{
    m_nLastError = rc;
    m_nKeptError = rc;
    m_sKeptError = message;
}

int Database::Fail(int rc, const wxString& message)
{
    m_sOwnError = message;
    m_nLastError = rc;
    return rc;
}

// Compiles the one statement in the text. A text with nothing but blanks, comments or semicolons
// gives SQLITE_OK and a null statement, which callers must test for. paramOffset counts the
// leading placeholders the caller binds itself, beyond paramCount.
int Database::Prepare(const std::string& sql, sqlite3_stmt** stmt, int paramOffset, size_t paramCount)
{
    const char* pos = sql.c_str();
    const char* const end = pos + sql.size();
    const char* tail = pos;
    // Skip empty statements (";") in front of the first real one.
    for (;;)
    {
        int rc = sqlite3_prepare_v2(m_db, pos, static_cast<int>(end - pos), stmt, &tail);
        if (rc != SQLITE_OK)
            return rc;
        // For ";SELECT 1" the first pass compiles nothing and moves past the semicolon, and the
        // second finds the statement. A tail that did not move would loop forever.
        if (*stmt || tail == pos || tail >= end)
            break;
        pos = tail;
    }
    // Whatever follows may only be blanks, comments and semicolons.
    while (*stmt && tail < end)
    {
        // The rest is compiled as a test: blanks and comments yield no statement, while a second
        // statement or a syntax error refuses the whole text before anything has run.
        sqlite3_stmt* extra = nullptr;
        const char* next = tail;
        int rc = sqlite3_prepare_v2(m_db, tail, static_cast<int>(end - tail), &extra, &next);
        const bool refused = rc != SQLITE_OK || extra;
        sqlite3_finalize(extra);
        if (refused)
        {
            // The caller's Statement holds this same pointer, so it is nulled after finalising;
            // otherwise the destructor would finalise it again.
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
            m_sOwnError = "only one SQL statement is allowed here";
            return SQLITE_ERROR;
        }
        if (next == tail)
            break;
        tail = next;
    }
    if (!*stmt)
        return SQLITE_OK;
    // A placeholder left unbound would silently read as NULL.
    if (static_cast<size_t>(sqlite3_bind_parameter_count(*stmt)) != paramCount + paramOffset)
    {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
        m_sOwnError = "the number of SQL parameters does not match the statement";
        return SQLITE_RANGE;
    }
    return SQLITE_OK;
}

// Binds the values to consecutive placeholders from firstIndex on, stopping at the first failure.
int Database::Bind(sqlite3_stmt* stmt, int firstIndex, std::span<const Param> params)
{
    int index = firstIndex;
    for (const Param& p : params)
    {
        int rc = BindOne(stmt, index++, p);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Returns null only when no database is open. A failed statement gives a table without rows, just
// like a query that found none, so the caller needs the last error to tell them apart.
TablePtr Database::Query(const wxString& sql, Params params)
{
    if (!m_db)
    {
        m_nLastError = SQLITE_ERROR;
        return TablePtr();
    }
    m_sOwnError.clear();
    TablePtr result(new Table);
    Table& table = *result;

    Statement stmt;
    int rc = Prepare(sql.utf8_string(), stmt.out(), 0, params.size());
    if (rc == SQLITE_OK && stmt.get())
        rc = Bind(stmt.get(), 1, std::span<const Param>(params.begin(), params.size()));
    if (rc != SQLITE_OK)
    {
        KeepError(rc);
        return result;
    }
    if (!stmt.get())
        return result;

    const int nCols = sqlite3_column_count(stmt.get());
    // Cells are gathered row after row in one flat list: with 3 columns, row 2, column 1 (from 0)
    // is element 7.
    std::vector<wxString> cells;
    int nRows = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    {
        for (int col = 0; col < nCols; ++col)
        {
            // NULL gives a null pointer here and reads as an empty text.
            cells.push_back(Utf8ToWide(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), col))));
        }
        ++nRows;
    }
    // The table is filled only after this check; until then the rows live in local variables.
    if (rc != SQLITE_DONE)
    {
        // A query that fails half-way gives no partial rows.
        KeepError(rc);
        return result;
    }
    table.m_nCols = nCols;
    table.m_colNames.reserve(nCols);
    for (int col = 0; col < nCols; ++col)
        table.m_colNames.push_back(Utf8ToWide(sqlite3_column_name(stmt.get(), col)));
    table.m_nRows = nRows;
    table.m_cells = std::move(cells);
    // The first row is already current, so a caller can read it without calling MoveFirst.
    table.m_nCurrentRow = nRows > 0 ? 0 : -1;
    return result;
}

int Database::Execute(const wxString& sql, Params params)
{
    return Execute(sql, std::span<const Param>(params.begin(), params.size()));
}

// Runs a statement for its effect. Success returns SQLITE_OK but does not clear an earlier
// m_nLastError.
int Database::Execute(const wxString& sql, std::span<const Param> params)
{
    if (!m_db)
        return m_nLastError = SQLITE_ERROR;
    m_sOwnError.clear();
    Statement stmt;
    int rc = Prepare(sql.utf8_string(), stmt.out(), 0, params.size());
    if (rc == SQLITE_OK && stmt.get())
        rc = Bind(stmt.get(), 1, std::span<const Param>(params.begin(), params.size()));
    if (rc == SQLITE_OK && stmt.get())
    {
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            ;
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        KeepError(rc);
    return rc;
}

// Runs several statements in turn, without parameters. It stops at the first that fails; what
// earlier ones did stays unless a surrounding transaction is rolled back.
int Database::ExecuteScript(const wxString& sql)
{
    if (!m_db)
        return m_nLastError = SQLITE_ERROR;
    m_sOwnError.clear();
    int rc = sqlite3_exec(m_db, sql.utf8_string().c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        KeepError(rc);
    return rc;
}

// Reads the first column of the first row as raw bytes, which Query's text cells could not carry.
// No row, a NULL and an empty blob all give SQLITE_OK with empty data.
int Database::ReadBlob(const wxString& sql, std::vector<std::uint8_t>& data, Params params)
{
    data.clear();
    if (!m_db)
        return m_nLastError = SQLITE_ERROR;
    m_sOwnError.clear();
    const std::string utf8 = sql.utf8_string();
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < kSchemaTries; ++attempt)
    {
        data.clear();
        Statement stmt;
        rc = Prepare(utf8, stmt.out(), 0, params.size());
        if (rc == SQLITE_OK && stmt.get())
            rc = Bind(stmt.get(), 1, std::span<const Param>(params.begin(), params.size()));
        if (rc != SQLITE_OK || !stmt.get())
            break;
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW)
        {
            // The pointer belongs to the statement and dies with it, so the bytes are copied
            // before the statement leaves scope. It is null for NULL and for an empty blob.
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt.get(), 0));
            const int size = sqlite3_column_bytes(stmt.get(), 0);
            if (bytes && size > 0)
                data.assign(bytes, bytes + size);
            rc = SQLITE_OK;
        }
        else if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        // Only a changed schema is worth another try, and the next pass compiles the statement
        // afresh against it.
        if (rc != SQLITE_SCHEMA)
            break;
    }
    if (rc != SQLITE_OK)
    {
        data.clear();
        KeepError(rc);
    }
    return rc;
}

// Runs a statement whose first placeholder is the blob; params fill the ones after it. "UPDATE T
// SET B=? WHERE Id=?" therefore takes data and one parameter.
int Database::WriteBlob(const wxString& sql, std::span<const std::uint8_t> data, Params params)
{
    if (!m_db)
        return m_nLastError = SQLITE_ERROR;
    m_sOwnError.clear();
    const std::string utf8 = sql.utf8_string();
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < kSchemaTries; ++attempt)
    {
        Statement stmt;
        rc = Prepare(utf8, stmt.out(), 1, params.size());
        // Execute accepts an empty text as nothing to do; here that would drop the data while
        // reporting success, so it is an error.
        if (rc == SQLITE_OK && !stmt.get())
        {
            rc = Fail(SQLITE_MISUSE, "no SQL statement to write the blob with");
            break;
        }
        if (rc == SQLITE_OK)
            rc = BindOne(stmt.get(), 1, Param(data));
        if (rc == SQLITE_OK)
            rc = Bind(stmt.get(), 2, std::span<const Param>(params.begin(), params.size()));
        if (rc != SQLITE_OK)
            break;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            ;
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
        if (rc != SQLITE_SCHEMA)
            break;
    }
    // A message set by Prepare or Fail still comes first in GetErrorMessage, as m_sOwnError is
    // looked at before the kept text.
    if (rc != SQLITE_OK)
        KeepError(rc);
    return rc;
}

// Needs an open database, which its caller checks, and leaves storing the result code to that
// caller.
int Database::ExecuteFixed(const char* sql)
{
    m_sOwnError.clear();
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

// Runs the statement once, then up to busyRetries more times, 50 ms apart, as long as the database
// is busy; any other error ends it at once. The outcome replaces m_nLastError even on success, so
// an earlier error must be read before this call.
bool Database::ExecuteTransactionStatement(const char* sql, int busyRetries)
{
    if (!m_db)
    {
        m_nLastError = SQLITE_ERROR;
        return false;
    }
    m_nLastError = ExecuteFixed(sql);
    for (int retry = 0; retry < busyRetries && m_nLastError == SQLITE_BUSY; ++retry)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_nLastError = ExecuteFixed(sql);
    }
    return m_nLastError == SQLITE_OK;
}

// Immediate takes the write lock here, where the retries cover a busy database. Deferred takes it
// at the first write, so a busy result can turn up later in Execute, which does not retry.
bool Database::BeginTransaction(TransactionKind kind)
{
    // Another connection may hold the write lock for a moment: about half a second in all.
    return ExecuteTransactionStatement(kind == TransactionKind::Immediate ? "BEGIN IMMEDIATE TRANSACTION"
                                                                          : "BEGIN DEFERRED TRANSACTION",
                                       10);
}

bool Database::CommitTransaction()
{
    // A reader taking its shared lock for a moment makes the commit busy; the transaction stays
    // open then, and the commit may be tried again.
    return ExecuteTransactionStatement("COMMIT TRANSACTION", 10);
}

// One attempt, without waiting. A successful rollback sets m_nLastError to SQLITE_OK, so the code
// and message of the failure that led to it have to be fetched first.
bool Database::RollbackTransaction()
{
    return ExecuteTransactionStatement("ROLLBACK TRANSACTION", 0);
}

// Belongs to the connection's latest successful insert, so it has to be read before the next one.
// 0 when closed.
std::int64_t Database::GetLastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Counts the rows of the latest INSERT, UPDATE or DELETE; other statements leave the number
// unchanged. An update that matched nothing gives 0, as does a closed database.
int Database::GetChanges() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

} // namespace SQLite
