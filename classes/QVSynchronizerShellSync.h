#pragma once

#include "QVShellSync.h"

#include <QObject>

// The shell's road to the process's sync engine (QVSynchronizer): passes run on the main thread,
// and each pass's end (reported after the engine stopped counting as syncing) reaches the shell's
// result receiver.
class QVSynchronizerShellSync final : public QObject, public QVShellSync
{
    Q_OBJECT
public:
    QVSynchronizerShellSync();

    void start() override;
    bool isRunning() const override;
    void requestStop() override;
    bool everDownloadData() const override;
    bool downloadInitialData(int *statusCode) override;
};
