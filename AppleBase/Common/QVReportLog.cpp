#include "QVReportLog.h"

#include "QVLog.h"

#include <atomic>

namespace {
std::atomic<QVReportLogStore> s_store{nullptr};
thread_local bool t_storing = false;
} // namespace

void QVReportLogSetStore(QVReportLogStore store)
{
    s_store.store(store);
}

bool QVReportLogIsStoring()
{
    return t_storing;
}

void QVReportLogSetStoring(bool storing)
{
    t_storing = storing;
}

void QVReportLog(const QString &resType, const QString &exception, const QString &notes)
{
    // Storing may fail and log a process error, whose own report would come back here.
    if (t_storing)
        return;
    const QVReportLogStore store = s_store.load();
    if (!store)
        return;
    t_storing = true;
    store(QVLogThreadDescription(), resType, exception, notes);
    t_storing = false;
}
