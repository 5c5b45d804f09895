#include "QVSynchronizerShellSync.h"

#include "QVLog.h"
#include "QVSynchronizer.h"

#include <QMetaObject>
#include <QThread>
#include <memory>

QVSynchronizerShellSync::QVSynchronizerShellSync(QVSynchronizer &engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    // The engine runs on the main thread and has ended the pass (not syncing, nothing held) before
    // it signals, so the handler may start the next pass at once.
    connect(&m_engine, &QVSynchronizer::syncDone, this, [this] {
        deliver(shellResult(m_engine.syncResult()));
        if (m_downloadAfterPass && !m_engine.isSyncing())
            startDownload(std::exchange(m_downloadAfterPass, {}));
    });
    connect(&m_engine, &QVSynchronizer::calendarPullDidRespond, this,
            [this](qint64 statusCode, const QString &replyText) { deliverCalendarReply(statusCode, replyText); });
}

QVShellSyncResult QVSynchronizerShellSync::shellResult(const QVSyncResult &result)
{
    return QVShellSyncResult{int(result.statusCode), result.tasksUpdated, result.projectsUpdated,
                             result.hasUpdateFromSync(), result.noReply, result.contactsUpdated,
                             result.retryAfterSeconds, result.dailyReviewUpdated, result.guideTipUpdated};
}

void QVSynchronizerShellSync::requestCalendarPull()
{
    m_engine.requestGCalSync();
}

QVSynchronizerShellSync::~QVSynchronizerShellSync()
{
    finishDownload();
}

void QVSynchronizerShellSync::start()
{
    if (!m_download)
        m_engine.startSyncOperations();
}

bool QVSynchronizerShellSync::isRunning() const
{
    // The download's thread counts from its start, before the engine marks itself syncing.
    return m_download || m_engine.isSyncing();
}

void QVSynchronizerShellSync::requestStop()
{
    if (isRunning())
        m_engine.setForceStopSyncFlag(true);
}

bool QVSynchronizerShellSync::everDownloadData() const
{
    return m_engine.everDownloadData();
}

void QVSynchronizerShellSync::downloadInitialData(DownloadDone done)
{
    if (m_download || m_downloadAfterPass) {
        QVLogError(QStringLiteral("A first download was asked for while another runs"));
        QMetaObject::invokeMethod(this, [done] { if (done) done(false, 0); }, Qt::QueuedConnection);
        return;
    }
    if (m_engine.isSyncing()) {
        // A pass of the previous sign-in still waits for its reply: it is asked to stop, and the
        // download starts once it has ended, so the two never share the store.
        m_downloadAfterPass = std::move(done);
        m_engine.setForceStopSyncFlag(true);
        return;
    }
    startDownload(std::move(done));
}

void QVSynchronizerShellSync::startDownload(DownloadDone done)
{
    struct Outcome {
        bool downloaded = false;
        int status = 0;
    };
    auto outcome = std::make_shared<Outcome>();
    QVSynchronizer *engine = &m_engine;
    QThread *thread = QThread::create([engine, outcome] {
        outcome->downloaded = engine->downloadInitialData();
        outcome->status = int(engine->syncResult().statusCode);
    });
    m_download = thread;
    // The thread's end is heard on the main thread; by then the engine no longer counts as syncing.
    connect(thread, &QThread::finished, this, [this, thread = QPointer<QThread>(thread), outcome, done = std::move(done)] {
        m_download = nullptr;
        if (thread)
            thread->deleteLater();
        if (done)
            done(outcome->downloaded, outcome->status);
    });
    thread->start();
}

void QVSynchronizerShellSync::finishDownload()
{
    m_downloadAfterPass = {};
    if (!m_download)
        return;
    m_engine.setForceStopSyncFlag(true);
    m_download->wait();
    delete m_download.data();
    m_engine.setForceStopSyncFlag(false);
}
