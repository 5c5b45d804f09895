#pragma once

#include "QVShellSync.h"

#include <QObject>

class QVSynchronizer;

// The shell's road (QVShellSync) onto the sync engine: start, running, stop request, the first
// download, and each pass's result handed to the result handler on the main thread once the
// engine no longer counts as syncing. Start-up installs one over QVSynchronizer::sharedInstance().
class QVSynchronizerShellSync final : public QObject, public QVShellSync
{
    Q_OBJECT
public:
    explicit QVSynchronizerShellSync(QVSynchronizer &engine, QObject *parent = nullptr);

    void start() override;
    bool isRunning() const override;
    void requestStop() override;
    bool everDownloadData() const override;
    bool downloadInitialData(int *statusCode) override;

private:
    QVSynchronizer &m_engine;
};
