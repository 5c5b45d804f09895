#include "QVReportLog.h"

#include "Exception.h"
#include "QVDatabase.h"
#include "QVLog.h"

#include <atomic>

namespace {
std::atomic<QVReportLogStore> s_store{nullptr};
thread_local bool t_storing = false;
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
    return database->dbException().save(report);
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
