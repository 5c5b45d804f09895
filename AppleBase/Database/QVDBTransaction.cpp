#include "QVDBTransaction.h"

#include "QVReportLogDatabase.h"

#include "QVLog.h"
#include "QVReportLog.h"
#include "SQLiteManager.h"

#include <SQLiteCpp/Database.h>

namespace {
// The undo list of the transaction this thread owns, if any.
thread_local std::vector<std::function<void()>> *t_undo = nullptr;
} // namespace

QVDBTransaction::QVDBTransaction(SQLite::Database &db) : m_db(db)
{
    if (SQLiteManager::isInTransaction(m_db)) {
        m_active = true;
        return;
    }
    m_active = SQLiteManager::executeUpdate(m_db, QStringLiteral("begin exclusive transaction"));
    m_owned = m_active;
    if (m_owned) {
        m_outerUndo = t_undo;
        t_undo = &m_undo;
    }
}

void QVDBTransaction::undoOnRollback(std::function<void()> undo)
{
    if (t_undo)
        t_undo->push_back(std::move(undo));
}

void QVDBTransaction::endOwned(bool committed)
{
    if (t_undo == &m_undo)
        t_undo = m_outerUndo;
    std::vector<std::function<void()>> undo;
    undo.swap(m_undo);
    if (committed)
        return;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
}

QVDBTransaction::~QVDBTransaction()
{
    if (m_owned)
        rollback();
}

namespace {
// Error reports made during the transaction were held back; store them now that it has ended.
struct FlushReportsOnReturn
{
    ~FlushReportsOnReturn() { QVReportLogFlushPending(); }
};
} // namespace

bool QVDBTransaction::commit()
{
    if (!m_owned)
        return m_active;
    m_owned = false;
    const FlushReportsOnReturn flush;
    bool bRetCode = SQLiteManager::executeUpdate(m_db, QStringLiteral("commit transaction"));
    endOwned(bRetCode);
    if (bRetCode)
        return true;
    QVLogCheckError(bRetCode);
    // A failed commit may leave the transaction open (a busy file, a deferred constraint);
    // undo it so the connection is clean and the caller learns that nothing was stored.
    if (SQLiteManager::isInTransaction(m_db)) {
        const bool rolledBack = SQLiteManager::executeUpdate(m_db, QStringLiteral("rollback transaction"));
        QVLogCheckError(rolledBack);
    }
    return false;
}

bool QVDBTransaction::rollback()
{
    if (!m_owned)
        return m_active;
    m_owned = false;
    const FlushReportsOnReturn flush;
    endOwned(false);
    if (!SQLiteManager::isInTransaction(m_db))
        return true;   // SQLite already undid it after a failing statement
    const bool bRetCode = SQLiteManager::executeUpdate(m_db, QStringLiteral("rollback transaction"));
    QVLogCheckError(bRetCode);
    return bRetCode;
}
