/*
 * Stores error reports in the current database, or queues them while the shared connection is in a
 * transaction. The queue is emptied by a flush or by the next report made outside a transaction.
 */
#include "QVReportLogDatabase.h"

#include "Exception.h"
#include "QVDatabase.h"
#include "QVReportLog.h"
#include "SQLiteManager.h"

#include <QList>
#include <QMutex>

namespace {

// Reports made while the connection is inside a transaction wait here: stored inside it, they
// would vanish with a rollback, which is exactly when they matter most.
QMutex s_pendingMutex;
QList<Exception> s_pending;

bool storeNow(const QVDatabase &database, const Exception &report)
{
    Exception copy = report;
    return database.dbException().save(copy);
}

void storePending(const QVDatabase &database)
{
    QList<Exception> pending;
    {
        // The lock covers just the swap. Held during the saves, it would block a report raised by
        // one of them, as QMutex is not recursive.
        QMutexLocker lock(&s_pendingMutex);
        pending.swap(s_pending);
    }
    for (const Exception &report : std::as_const(pending))
        storeNow(database, report);
}

} // namespace

void QVReportLogFlushPending()
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database || QVReportLogIsStoring())
        return;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db || SQLiteManager::isInTransaction(*db))
        return;
    // While this is set, a flush reached from within these saves returns at the check above.
    QVReportLogSetStoring(true);
    storePending(*database);
    QVReportLogSetStoring(false);
}

bool QVReportLogStoreInDatabase(const QString &resid, const QString &resType, const QString &exception,
                                const QString &notes)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return false;
    Exception report(resid, resType, exception, notes);
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    // True here means queued, not yet stored.
    if (db && SQLiteManager::isInTransaction(*db)) {
        QMutexLocker lock(&s_pendingMutex);
        s_pending << report;
        return true;
    }
    // Waiting reports go first, which keeps the order in which they were made.
    storePending(*database);
    return storeNow(*database, report);
}
