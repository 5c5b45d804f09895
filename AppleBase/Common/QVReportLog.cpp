#include "QVReportLog.h"

#include "Exception.h"
#include "QVDatabase.h"
#include "QVLog.h"

#include "SQLiteManager.h"

#include <QList>
#include <QMutex>
#include <atomic>

namespace {
std::atomic<QVReportLogStore> s_store{nullptr};
thread_local bool t_storing = false;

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
    if (!database || t_storing)
        return;
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (!db || SQLiteManager::isInTransaction(*db))
        return;
    t_storing = true;
    storePending(*database);
    t_storing = false;
}

void QVReportLogSetStore(QVReportLogStore store)
{
    s_store.store(store);
}

bool QVReportLogStoreInDatabase(const QString &resid, const QString &resType, const QString &exception,
                                const QString &notes)
{
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    if (!database)
        return false;
    Exception report(resid, resType, exception, notes);
    SQLite::Database *db = SQLiteManager::sharedInstance().db();
    if (db && SQLiteManager::isInTransaction(*db)) {
        QMutexLocker lock(&s_pendingMutex);
        s_pending << report;
        return true;
    }
    storePending(*database);
    return storeNow(*database, report);
}

void QVReportLog(const QString &resType, const QString &exception, const QString &notes)
{
    // Storing may fail and log a process error, whose own report would come back here.
    if (t_storing)
        return;
    t_storing = true;
    const QVReportLogStore store = s_store.load();
    (store ? store : &QVReportLogStoreInDatabase)(QVLogThreadDescription(), resType, exception, notes);
    t_storing = false;
}
