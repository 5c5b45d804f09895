#include "QVSynchronizerShellSync.h"

#include "QVSynchronizer.h"

QVSynchronizerShellSync::QVSynchronizerShellSync()
{
    QVSynchronizer &engine = QVSynchronizer::sharedInstance();
    connect(&engine, &QVSynchronizer::syncDone, this, [this, &engine](qint64) {
        const QVSyncResult &result = engine.syncResult();
        deliver(QVShellSyncResult{int(result.statusCode), result.tasksUpdated, result.projectsUpdated});
    });
}

void QVSynchronizerShellSync::start()
{
    QVSynchronizer::sharedInstance().startSyncOperations();
}

bool QVSynchronizerShellSync::isRunning() const
{
    return QVSynchronizer::sharedInstance().isSyncing();
}

void QVSynchronizerShellSync::requestStop()
{
    QVSynchronizer::sharedInstance().setForceStopSyncFlag(true);
}

bool QVSynchronizerShellSync::everDownloadData() const
{
    return QVSynchronizer::sharedInstance().everDownloadData();
}

bool QVSynchronizerShellSync::downloadInitialData(int *statusCode)
{
    QVSynchronizer &engine = QVSynchronizer::sharedInstance();
    const bool ok = engine.downloadInitialData();
    if (statusCode)
        *statusCode = int(engine.syncResult().statusCode);
    return ok;
}
