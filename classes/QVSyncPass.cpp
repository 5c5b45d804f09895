/*
 * Keeps the installed pass in a guarded pointer, so current() falls back to the idle one when none
 * is set or the installed one was destroyed.
 */
#include "QVSyncPass.h"

#include <QPointer>

namespace {
class IdleSyncPass final : public QVSyncPass
{
public:
    void startPass() override {}
    bool isPassRunning() const override { return false; }
};

QPointer<QVSyncPass> &installedPass()
{
    static QPointer<QVSyncPass> pass;
    return pass;
}
} // namespace

void QVSyncPass::setCurrent(QVSyncPass *pass)
{
    installedPass() = pass;
}

QVSyncPass &QVSyncPass::current()
{
    static IdleSyncPass idle;
    QVSyncPass *pass = installedPass().data();
    return pass ? *pass : idle;
}
