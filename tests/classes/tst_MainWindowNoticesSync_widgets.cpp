// Notices from the local sync service reach the main window's title bar: a sync that brings them
// announces them once and counts them on the badge; opening the popover reads them, and the next
// sync hands the reads to the service. An invitation answered in the list stays answered. A sync
// that brings a new context leaves the user on the page shown.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "Box.h"
#include "Context.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVOutlineView.h"
#include "QVGlobalData.h"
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

    // A context made by another computer of the account, as the service holds it.
    void addContextAtService(const QString &title)
    {
        Context context;
        context.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        context.setTitle(title);
        context.setCreated(QVDate::now());
        context.setUpdated(QVDate::now());
        m_service.store().addObjects(m_accountId, QStringLiteral("contexts"), {context.toDictionary()});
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

    // A sync that brings a context made on another computer leaves the user on the page shown:
    // the engine's pass (which reads the boxes again), the sidebar's rebuild with the Contexts
    // group open and the pages' refresh keep the Inbox the user clicked.
    void aSyncBringingAContextKeepsThePage()
    {
        QVDesktopContentFactory factory;
        QVWindowContentFactory::install(&factory);
        {
            std::vector<nlohmann::json> boxes;
            for (const QVBoxType type : {QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext}) {
                Box box;
                box.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
                box.setType(type);
                box.setCreated(QVDate::now());
                box.setUpdated(QVDate::now());
                nlohmann::json body = box.toDictionary();
                body["type"] = boxTypeEnumToStr(type).toStdString();
                boxes.push_back(body);
            }
            m_service.store().addObjects(m_accountId, QStringLiteral("boxes"), boxes);
            addContextAtService(QStringLiteral("Office"));
            std::optional<QVShellSyncResult> result = syncOnce();
            QVERIFY(result);
            MainWindowController controller;
            controller.mainWindow()->show();
            QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
            controller.leftMenuCtr()->refresh();
            const BoxPtr inbox = QVGlobalData::sharedInstance().boxWithType(QVBoxTypeInbox);
            QVERIFY(inbox);
            // The user opens the Contexts group and clicks the Inbox row.
            QVOutlineView *tree = controller.leftMenuCtr()->outlineView();
            for (int row = 0; row < tree->model()->rowCount(); ++row)
                tree->expand(tree->model()->index(row, 0));
            const QModelIndex inboxRow = tree->model()->index(1, 0);
            tree->scrollTo(inboxRow);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(inboxRow).center());
            tree->setFocus();
            QVERIFY(controller.topViewController()->inherits("QVInboxContentViewController"));
            // Another computer of the account makes a context; this one syncs.
            addContextAtService(QStringLiteral("Garage"));
            result = syncOnce();
            QVERIFY(result);
            QCOMPARE(result->statusCode, 200);
            QVERIFY(result->listsUpdated);
            controller.applicationDidSyncData(*result);
            QCoreApplication::processEvents();
            QVERIFY2(controller.topViewController()->inherits("QVInboxContentViewController"),
                     controller.topViewController()->metaObject()->className());
            const QVObjectPtr selected = controller.currentSelectedItem();
            QVERIFY(selected && selected->isBox());
            QCOMPARE(qint32(static_cast<const Box &>(*selected).type()), qint32(QVBoxTypeInbox));
        }
        QVWindowContentFactory::install(nullptr);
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
