#include "db/Transaction.h"

#include <sqlite3.h>

namespace SQLite
{

Transaction::Transaction(Database& db, TransactionKind kind) : m_db(db)
{
    m_bOpen = db.IsOpen() && db.BeginTransaction(kind);
}

Transaction::~Transaction()
{
    // SQLite may have ended the transaction itself after an I/O or memory error.
    if (!m_bOpen || !m_db.IsOpen() || sqlite3_get_autocommit(m_db.GetHandle()))
        return;
    // The caller reads the error that made it leave, not the clean-up's.
    m_db.KeepErrorAcross([this] { m_db.RollbackTransaction(); });
}

bool Transaction::Commit()
{
    if (!m_bOpen)
        return false;
    if (!m_db.CommitTransaction())
        return false;
    m_bOpen = false;
    return true;
}

bool Transaction::Rollback()
{
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    return m_db.RollbackTransaction();
}

} // namespace SQLite
