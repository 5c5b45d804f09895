#pragma once

#include "QVShellSync.h"

#include <QObject>
#include <QPointer>

class QThread;
class QVSynchronizer;
class QVSyncResult;

// The shell's road (QVShellSync) onto the sync engine: start, running, stop request, the first
// download, and each pass's result handed to the result handler on the main thread once the
// engine no longer counts as syncing. Start-up installs one over QVSynchronizer::sharedInstance().
//
// The first download runs the engine's blocking checkout on a thread of its own; the engine
// counts as syncing meanwhile, so no pass starts beside it.
class QVSynchronizerShellSync final : public QObject, public QVShellSync
{
    Q_OBJECT
public:
    explicit QVSynchronizerShellSync(QVSynchronizer &engine, QObject *parent = nullptr);
    ~QVSynchronizerShellSync() override;

    void start() override;
    bool isRunning() const override;
    void requestStop() override;
    bool everDownloadData() const override;
    void downloadInitialData(DownloadDone done) override;
    void finishDownload() override;
    void requestCalendarPull() override;

    // What the shell needs of the engine's result.
    static QVShellSyncResult shellResult(const QVSyncResult &result);

private:
    void startDownload(DownloadDone done);

    QVSynchronizer &m_engine;
    QPointer<QThread> m_download;
    DownloadDone m_downloadAfterPass;   // a download waiting for a stopped pass to end
};
