#pragma once

#include "db/SQLite.h"

namespace SQLite
{

// One transaction on a connection: begun by the constructor, rolled back by the destructor
// unless it was committed or rolled back before, so no early return leaves the file locked.
// Used by the connection's thread only.
class Transaction
{
public:
    // A closed connection begins nothing and keeps its last error.
    explicit Transaction(Database& db, TransactionKind kind = TransactionKind::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // True while the transaction is open: it began and has not ended.
    explicit operator bool() const { return m_bOpen; }
    Database& GetDatabase() const { return m_db; }

    // False without an open transaction. A failed commit leaves it open for Rollback.
    bool Commit();
    bool Rollback();

private:
    Database& m_db;
    bool m_bOpen = false;
};

} // namespace SQLite
