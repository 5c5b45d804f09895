#include "QVShellSync.h"

#include "QVKeys.h"
#include "QVLog.h"
#include "QVPropertyList.h"

#include <QMetaObject>
#include <QCoreApplication>

namespace {
// Stands in while the program is built without a synchroniser: a pass ends at once without a
// reply (status 0), and the first download has nothing to fetch.
class QVNoShellSync final : public QVShellSync
{
public:
    void start() override
    {
        QVLogWarning(QStringLiteral("No synchroniser in this build: the sync pass ends without a reply"));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { deliver(QVShellSyncResult{}); }, Qt::QueuedConnection);
    }
    bool isRunning() const override { return false; }
    bool everDownloadData() const override
    {
        const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        return store && store->unsignedIntegerForKey(QVKeyLocalMaxUSN) != 0;
    }
    void downloadInitialData(DownloadDone done) override
    {
        QVLogWarning(QStringLiteral("No synchroniser in this build: nothing downloaded"));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done] { if (done) done(true, 200); }, Qt::QueuedConnection);
    }
};

QVNoShellSync &standIn()
{
    static QVNoShellSync pass;
    return pass;
}

QVShellSync *g_pass = nullptr;
} // namespace

QVShellSync &QVShellSync::shared()
{
    return g_pass ? *g_pass : standIn();
}

void QVShellSync::install(QVShellSync *pass)
{
    g_pass = pass;
}
