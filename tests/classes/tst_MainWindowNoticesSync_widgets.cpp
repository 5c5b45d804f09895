// Notices from the local sync service reach the main window's title bar: a sync that brings them
// announces them once and counts them on the badge; opening the popover reads them, and the next
// sync hands the reads to the service. An invitation answered in the list stays answered.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "MainWindowController.h"
#include "QVDBNotice.h"
#include "QVDesktopContentFactory.h"
#include "QVNoticeViewController.h"
#include "QVNoticesPopover.h"
#include "QVMainWindow.h"
#include "QVPropertyList.h"
#include "SQLiteManager.h"
#include "QVSyncOperationUploader.h"
#include "QVSynchronizer.h"
#include "QVSynchronizerShellSync.h"
#include "QVTitleBarControls.h"

#include <QSignalSpy>
#include <QUuid>
#include <nlohmann/json.hpp>

using namespace DatabaseTest;
using namespace LocalServiceTest;

class TestMainWindowNoticesSync : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_accountId;

    // One sync pass; its result, once delivered.
    std::optional<QVShellSyncResult> syncOnce()
    {
        QVSynchronizer engine;
        engine.setUploader(std::make_shared<QVSyncOperationUploader>());
        QVSynchronizerShellSync sync(engine);
        std::optional<QVShellSyncResult> delivered;
        sync.setResultHandler([&delivered](const QVShellSyncResult &result) { delivered = result; });
        sync.start();
        if (!QTest::qWaitFor([&delivered] { return delivered.has_value(); }, 60000))
            return std::nullopt;
        return delivered;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        resetClientState();
        QVERIFY(!openFreshDatabase().isEmpty());
        QVPropertyList::sharedInstanceReset();
        const QString address = QStringLiteral("n-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(m_service.store().createAccount(address, password, QString::fromLatin1(SyncService::international)));
        m_accountId = m_service.store().account(address)->uuid;
        storeAccount(address, password);
    }

    void cleanupTestCase() { QVDatabase::replaceCurrent(nullptr); }

    void noticesFromTheServiceAreAnnouncedCountedAndRead()
    {
        MainWindowController controller;
        QVTitleBarControls *bar = controller.titleBarControls();
        QSignalSpy announced(bar, &QVTitleBarControls::newNoticesAnnounced);
        m_service.store().addNotice(m_accountId, QStringLiteral("Welcome"));
        m_service.store().addNotice(m_accountId, QStringLiteral("Tips"));

        std::optional<QVShellSyncResult> result = syncOnce();
        QVERIFY(result);
        QCOMPARE(result->statusCode, 200);
        controller.applicationDidSyncData(*result);
        QCOMPARE(announced.count(), 1);
        QCOMPARE(announced.at(0).at(1).toString(), QStringLiteral("2 new notices"));
        QVERIFY(bar->noticeBadge());
        QCOMPARE(bar->noticeBadge()->text(), QStringLiteral("2"));

        // A sync that brings nothing new announces nothing more.
        result = syncOnce();
        QVERIFY(result);
        controller.applicationDidSyncData(*result);
        bar->refreshNotice();
        QCOMPARE(announced.count(), 1);

        bar->toggleNoticePopover();
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(QVDatabase::current()->dbNotice().countOfUnreadNotice(), qint64(0));
        bar->toggleNoticePopover();
        result = syncOnce();
        QVERIFY(result);
        QCOMPARE(result->statusCode, 200);
        int read = 0;
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs"), {}), qint64(0));
        for (const nlohmann::json &notice : m_service.store().objectsOfKind(m_accountId, QStringLiteral("notices"))) {
            if (notice.contains("read") && notice["read"].is_number())
                ++read;
        }
        QCOMPARE(read, 2);
        // Read at the service, the notices come back read: no badge, no announcement.
        controller.applicationDidSyncData(*result);
        bar->refreshNotice();
        QVERIFY(!bar->noticeBadge());
        QCOMPARE(announced.count(), 1);
    }

    // An invitation from the service, accepted in the popover's list: the next sync hands the
    // answer to the service, and the notice that comes back keeps it.
    void anAnsweredInvitationStaysAnswered()
    {
        QVDesktopContentFactory factory;
        QVWindowContentFactory::install(&factory);
        const QString uuid = m_service.store().addNotice(m_accountId, QString(), QString(), QStringLiteral("INVITE"),
                                                         QStringLiteral("Ann"));
        std::optional<QVShellSyncResult> result = syncOnce();
        QVERIFY(result);
        QCOMPARE(result->statusCode, 200);
        {
            MainWindowController controller;
            QVTitleBarControls *bar = controller.titleBarControls();
            bar->toggleNoticePopover();
            auto *list = dynamic_cast<QVNoticeViewController *>(bar->popover()->list());
            QVERIFY(list);
            QCOMPARE(list->items().first()->uuid(), uuid);
            list->cellAt(0)->agreeBtn()->click();
            QCOMPARE(list->cellAt(0)->resultBtn()->text(), QStringLiteral("Accepted"));
            bar->popover()->close();

            result = syncOnce();
            QVERIFY(result);
            QCOMPARE(result->statusCode, 200);
            const auto stored = m_service.store().object(m_accountId, QStringLiteral("notices"), uuid, QString());
            QVERIFY(stored);
            QVERIFY(stored->body["accepted"].is_number());
            // The copy brought back by the next pass still holds the answer.
            result = syncOnce();
            QVERIFY(result);
            controller.applicationDidSyncData(*result);
            bar->toggleNoticePopover();
            QVERIFY(!list->cellAt(0)->resultBtn()->isHidden());
            QCOMPARE(list->cellAt(0)->resultBtn()->text(), QStringLiteral("Accepted"));
            bar->popover()->close();
        }
        QCOMPARE(QVDatabase::current()->dbNotice().findById(uuid)->result(), QStringLiteral("PASS"));
        QVWindowContentFactory::install(nullptr);
    }
};

QUORVA_TEST_MAIN(TestMainWindowNoticesSync)
#include "tst_MainWindowNoticesSync_widgets.moc"
