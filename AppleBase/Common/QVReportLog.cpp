#include "QVReportLog.h"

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

void QVReportLog(const QString &resType, const QString &exception, const QString &notes)
{
    QVReportLogStore store = s_store.load();
    if (!store || t_storing)
        return;
    t_storing = true;
    store(QVLogThreadDescription(), resType, exception, notes);
    t_storing = false;
}
