#pragma once

#include <wx/string.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Thin wrapper over SQLite for the experiment files and the language databases. Every value
// that comes from outside is bound as a parameter; SQL texts are the callers' fixed shapes.
namespace SQLite
{

// One bound value: NULL, integer, double, text or blob. Blob bytes are not copied: they must
// outlive the call.
class Param
{
public:
    enum class Kind
    {
        Null,
        Int,
        Double,
        Text,
        Blob
    };
    Param() = default;
    Param(std::nullptr_t) {}
    Param(int v) : m_kind(Kind::Int), m_int(v) {}
    Param(long v) : m_kind(Kind::Int), m_int(v) {}
    Param(long long v) : m_kind(Kind::Int), m_int(v) {}
    Param(unsigned v) : m_kind(Kind::Int), m_int(v) {}
    Param(unsigned long v) : m_kind(Kind::Int), m_int(static_cast<std::int64_t>(v)) {}
    Param(unsigned long long v) : m_kind(Kind::Int), m_int(static_cast<std::int64_t>(v)) {}
    Param(bool v) : m_kind(Kind::Int), m_int(v ? 1 : 0) {}
    Param(double v) : m_kind(Kind::Double), m_double(v) {}
    Param(const wxString& v) : m_kind(Kind::Text), m_text(v.utf8_string()) {}
    Param(const char* v) : m_kind(Kind::Text), m_text(v ? v : "") {}
    Param(const wchar_t* v) : Param(wxString(v)) {}
    Param(std::span<const std::uint8_t> v) : m_kind(Kind::Blob), m_blob(v) {}

    Kind GetKind() const { return m_kind; }
    std::int64_t GetInt() const { return m_int; }
    double GetDouble() const { return m_double; }
    const std::string& GetText() const { return m_text; }
    std::span<const std::uint8_t> GetBlob() const { return m_blob; }

private:
    Kind m_kind = Kind::Null;
    std::int64_t m_int = 0;
    double m_double = 0;
    std::string m_text;
    std::span<const std::uint8_t> m_blob;
};

using Params = std::initializer_list<Param>;

// The complete result of one query, as texts. NULL reads as an empty text.
class Table
{
public:
    virtual ~Table() = default;

    int GetRowCount() const { return m_nRows; }
    int GetColCount() const { return m_nCols; }
    const wxString& GetColName(int col) const { return m_colNames[col]; }
    // The text of a cell; the caller keeps the indexes inside.
    const wxString& GetCell(int row, int col) const
    {
        return m_cells[static_cast<size_t>(row) * m_nCols + col];
    }

    // Current row: -1 when there is none. Callers step it themselves, below the row count.
    int m_nCurrentRow = -1;

    bool MoveFirst();
    // Steps to the next row; false (and no current row) past the last.
    bool MoveNext();

    // The named column's text in the current row (name without regard to case, first match
    // wins); null when there is no current row or no such column.
    const wxString* GetValue(const wxString& column) const;
    // As GetValue, an empty text where GetValue gives null.
    wxString GetString(const wxString& column) const;
    // Integer of the "Id" column; -1 without a current row, such a column, or with an empty text.
    int GetId() const;
    // Integer of the first column (counts, maxima); 0 without a current row or columns.
    int GetFirstInt() const;
    // True when the column's text is non-empty and not exactly "0".
    bool GetBool(const wxString& column) const;
    // Integer and double of a named column; 0 when it is missing or empty.
    int GetInt(const wxString& column) const;
    std::int64_t GetInt64(const wxString& column) const;
    double GetDouble(const wxString& column) const;

private:
    friend class Database;
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<wxString> m_colNames;
    std::vector<wxString> m_cells;
};

// Owns at most one table; the table can be taken out with Release().
class TablePtr
{
public:
    TablePtr() = default;
    explicit TablePtr(Table* t) : m_table(t) {}
    Table* operator->() const { return m_table.get(); }
    Table& operator*() const { return *m_table; }
    Table* get() const { return m_table.get(); }
    Table* Release() { return m_table.release(); }
    explicit operator bool() const { return static_cast<bool>(m_table); }
    // False when there is no table or it has no rows.
    bool MoveFirst() const { return m_table && m_table->MoveFirst(); }

private:
    std::unique_ptr<Table> m_table;
};

enum class TransactionKind
{
    // Takes the write lock at once, so a write never fails half-way for a lock.
    Immediate,
    // Locks nothing before the first read: for read-only connections.
    Deferred
};

// One connection, used by one thread for the length of one operation.
class Database
{
public:
    Database() = default;
    virtual ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Read-write; the file is created when missing. Returns the SQLite code, also kept as last error.
    int Open(const wxString& path);
    // Read-only; a missing file is not created.
    int OpenReadOnly(const wxString& path);
    // The same two, refusing a path that is a symbolic link (SQLITE_CANTOPEN).
    int OpenNoFollow(const wxString& path);
    int OpenReadOnlyNoFollow(const wxString& path);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    bool IsReadOnly() const { return m_bReadOnly; }
    sqlite3* GetHandle() const { return m_db; }
    // The connection's current error message, or why this layer refused the last statement;
    // after a failed open, the open's message (the handle is then closed). Empty when closed.
    wxString GetErrorMessage() const;

    // Exactly one statement with bound parameters; a text holding a second statement is refused
    // (SQLITE_ERROR). A failed query gives an empty table and the code in the last error.
    TablePtr Query(const wxString& sql, Params params = {});
    // One statement with bound parameters. A non-zero code is kept as the last error; success
    // leaves the last error as it was, so a run of writes can be tested once before commit.
    int Execute(const wxString& sql, Params params = {});
    // The same with values gathered at run time.
    int Execute(const wxString& sql, std::span<const Param> params);
    // Several fixed statements without parameters (schema scripts); the same last-error rule.
    int ExecuteScript(const wxString& sql);

    // First column of the first row as bytes; no row gives an empty buffer and SQLITE_OK.
    int ReadBlob(const wxString& sql, std::vector<std::uint8_t>& data, Params params = {});
    // One statement whose first parameter is the blob, followed by the other parameters.
    // A failed step is returned and kept as the last error.
    int WriteBlob(const wxString& sql, std::span<const std::uint8_t> data, Params params = {});

    // BEGIN, retried while busy (10 more times, 50 ms apart). Callers hold it in a Transaction.
    bool BeginTransaction(TransactionKind kind = TransactionKind::Immediate);
    bool CommitTransaction();
    bool RollbackTransaction();

    std::int64_t GetLastInsertRowId() const;
    int GetChanges() const;

    // Code that refuses to write what it was given, or a file for its content (SQLITE_NOTADB):
    // the code becomes the last error and the message the one GetErrorMessage gives for it (none
    // for an empty message).
    void SetError(int rc, const wxString& message);

    // The code of the last failing call, kept until ClearLastError or the next open: a run of
    // statements is tested once, before its commit. Each call also returns its own code.
    int GetLastError() const { return m_nLastError; }
    // Before a retry of a run that failed for a lock, or after reads allowed to fail.
    void ClearLastError() { m_nLastError = 0; }
    // Runs a clean-up (a rollback, a close) without changing the error the caller reads.
    template <class Cleanup> void KeepErrorAcross(Cleanup&& cleanup)
    {
        const int kept = m_nLastError;
        cleanup();
        m_nLastError = kept;
    }

private:
    int OpenWith(const wxString& path, int flags, bool readOnly);
    // One statement and nothing after it but blanks and comments; paramOffset placeholders
    // come before the caller's parameters.
    int Prepare(const std::string& sql, sqlite3_stmt** stmt, int paramOffset, size_t paramCount);
    int Bind(sqlite3_stmt* stmt, int firstIndex, std::span<const Param> params);
    int ExecuteFixed(const char* sql);
    // A transaction statement, tried again while busy up to busyRetries times, 50 ms apart; the
    // result kept as the last error. False without a connection.
    bool ExecuteTransactionStatement(const char* sql, int busyRetries);
    int Fail(int rc, const wxString& message);
    // Sets the last error and keeps the connection's message for it.
    void KeepError(int rc);

    sqlite3* m_db = nullptr;
    bool m_bReadOnly = false;
    int m_nLastError = 0;
    wxString m_sOwnError;
    int m_nKeptError = 0;
    wxString m_sKeptError;
};

// A text between single quotes with each quote doubled, for the rare SQL text that cannot take
// a parameter (an ATTACH file name is bound too; keep this for schema names and the like).
wxString Quote(const wxString& text);

// "(1,2,3)" for an IN list: made of integers only, so no text reaches the SQL. Empty without ids,
// since "IN ()" is not SQL.
wxString IdList(std::span<const int> ids);

// UTF-8 conversions used for every cell and name.
wxString Utf8ToWide(const char* utf8);

} // namespace SQLite
