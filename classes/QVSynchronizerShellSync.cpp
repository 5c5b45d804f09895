#include "QVSynchronizerShellSync.h"

#include "QVSynchronizer.h"

QVSynchronizerShellSync::QVSynchronizerShellSync(QVSynchronizer &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    // The engine runs on the main thread and has ended the pass (not syncing, nothing held) before
    // it signals, so the handler may start the next pass at once.
    connect(&m_engine, &QVSynchronizer::syncDone, this, [this] {
        const QVSyncResult result = m_engine.syncResult();
        deliver(QVShellSyncResult{int(result.statusCode), result.tasksUpdated, result.projectsUpdated});
    });
}

void QVSynchronizerShellSync::start()
{
    m_engine.startSyncOperations();
}

bool QVSynchronizerShellSync::isRunning() const
{
    return m_engine.isSyncing();
}

void QVSynchronizerShellSync::requestStop()
{
    if (m_engine.isSyncing())
        m_engine.setForceStopSyncFlag(true);
}

bool QVSynchronizerShellSync::everDownloadData() const
{
    return m_engine.everDownloadData();
}

bool QVSynchronizerShellSync::downloadInitialData(int *statusCode)
{
    const bool done = m_engine.downloadInitialData();
    if (statusCode)
        *statusCode = int(m_engine.syncResult().statusCode);
    return done;
}
