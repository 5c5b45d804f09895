#pragma once

#include <functional>
#include <vector>

namespace SQLite {
class Database;
}

// The join-or-own rule of writes that run more than one statement. Made on a connection that is
// already inside a transaction, it joins that transaction and never ends it: the caller owns it.
// Otherwise it begins an exclusive transaction ("begin exclusive transaction") and owns it.
//
//   QVDBTransaction transaction(*db);
//   if (!QVLogProcessError(transaction.isActive())) return false;
//   bool bRetCode = SQLiteManager::executeUpdate(...) && SQLiteManager::executeUpdate(...);
//   return bRetCode ? transaction.commit() : (transaction.rollback(), false);
//
// An owned transaction that is neither committed nor rolled back is rolled back on destruction.
class QVDBTransaction
{
public:
    explicit QVDBTransaction(SQLite::Database &db);
    ~QVDBTransaction();
    QVDBTransaction(const QVDBTransaction &) = delete;
    QVDBTransaction &operator=(const QVDBTransaction &) = delete;

    // False when the transaction could not be begun; nothing may then be run inside it.
    bool isActive() const { return m_active; }
    bool ownsTransaction() const { return m_owned; }

    // Ends an owned transaction by committing it. A commit that fails is rolled back and answers
    // false, so nothing half-written is ever reported as stored. A joined transaction answers
    // true and is left to its owner.
    bool commit();
    // Ends an owned transaction by rolling it back; false when the rollback itself failed. A
    // joined transaction is left to its owner, who decides (true).
    bool rollback();

    // What a write inside the transaction this thread owns did to objects in memory (a caller's
    // object refreshed from its row, its marks cleared) is put back by `undo` when that
    // transaction is rolled back or its commit fails, latest first; a commit drops it. Without a
    // transaction of this thread's own, the write is already final and `undo` is dropped.
    static void undoOnRollback(std::function<void()> undo);

private:
    void endOwned(bool committed);

    SQLite::Database &m_db;
    bool m_active = false;
    bool m_owned = false;
    std::vector<std::function<void()>> m_undo;
    std::vector<std::function<void()>> *m_outerUndo = nullptr;
};
