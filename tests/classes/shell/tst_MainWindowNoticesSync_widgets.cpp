// Notices from the local sync service reach the main window's title bar: a sync that brings them
// announces them once and counts them on the badge; opening the popover reads them, and the next
// sync hands the reads to the service. An invitation answered in the list stays answered. A sync
// keeps the page the user is on unless its item is gone.

#include "../AppleBase/Database/DatabaseTestFixture.h"
#include "../AppleBase/DataController/LocalServiceFixture.h"

#include "Box.h"
#include "Context.h"
#include "Goal.h"
#include "QVBizContext.h"
#include "QVBizProject.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "QVContentViewController.h"
#include "QVOutlineView.h"
#include "Project.h"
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

    // What the main window shows: "Inbox" or "Today" for those boxes' pages, else the title.
    static QString shownPage(const MainWindowController &controller)
    {
        const auto *page = dynamic_cast<const QVContentViewController *>(controller.topViewController());
        const QVObjectPtr item = page ? page->viewData() : nullptr;
        if (const auto *box = dynamic_cast<const Box *>(item.get()))
            return box->type() == QVBoxTypeInbox ? QStringLiteral("Inbox")
                   : box->type() == QVBoxTypeToday ? QStringLiteral("Today") : boxTypeEnumToStr(box->type());
        if (const auto *context = dynamic_cast<const Context *>(item.get()))
            return context->title();
        if (const auto *project = dynamic_cast<const Project *>(item.get()))
            return project->title();
        if (const auto *goal = dynamic_cast<const Goal *>(item.get()))
            return goal->title();
        return QStringLiteral("(no list page)");
    }

    // The sidebar's rows, every group opened, in order.
    static QStringList sidebarRows(LeftMenuViewController &sidebar)
    {
        QVOutlineView *tree = sidebar.outlineView();
        QAbstractItemModel *model = tree->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex group = model->index(row, 0);
            tree->expand(group);
            rows << group.data(Qt::DisplayRole).toString();
            for (int child = 0; child < model->rowCount(group); ++child)
                rows << QStringLiteral("  ") + model->index(child, 0, group).data(Qt::DisplayRole).toString();
        }
        return rows;
    }

    // A context, an active project or a goal made by another computer of the account, as the
    // service holds it.
    template <class T>
    nlohmann::json addAtService(const QString &kind, const QString &title, const QString &goalId = QString())
    {
        T item;
        item.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
        item.setTitle(title);
        item.setCreated(QVDate::now());
        item.setUpdated(QVDate::now());
        if constexpr (std::is_same_v<T, Project>)
            item.setGoalId(goalId);
        const nlohmann::json body = item.toDictionary();
        m_service.store().addObjects(m_accountId, kind, {body});
        return body;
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

    // A sync keeps the page the user clicked (and its sidebar row) unless its item is gone: deleted,
    // or a project or goal moved to the Trash. Rows: the sidebar row clicked ("Inbox", a context,
    // the row's project or goal), what another computer of the account did meanwhile, and the page
    // expected after the pass. The Inbox page stays even when the pass leaves the box list without
    // its row: the page no longer follows what the sidebar can look up.
    void aSyncKeepsThePageUnlessItsItemIsGone_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expectedPage");
        QTest::newRow("Inbox, a context added") << "Inbox" << "add context" << "Inbox";
        QTest::newRow("a context, another context added")
            << "Office" << "add context" << "Office";
        QTest::newRow("a context, another context deleted")
            << "Office" << "delete other context" << "Office";
        QTest::newRow("a context, that context deleted")
            << "Office" << "delete clicked context" << "Today";
        QTest::newRow("Inbox, the Inbox box row deleted")
            << "Inbox" << "delete Inbox box" << "Inbox";
        QTest::newRow("a project, that project trashed")
            << "Porch" << "trash clicked project" << "Today";
        QTest::newRow("a project, its goal trashed with it")
            << "Porch" << "trash clicked project with its goal" << "Today";
        QTest::newRow("a goal, that goal trashed")
            << "Fitness" << "trash clicked goal" << "Today";
    }

    void aSyncKeepsThePageUnlessItsItemIsGone()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, change);
        QFETCH(QString, expectedPage);
        // Each row's project and goal are its own: those of the rows before stay in the sidebar.
        static int round = 0;
        ++round;
        const QString porch = QStringLiteral("Porch %1").arg(round);
        const QString fitness = QStringLiteral("Fitness %1").arg(round);
        if (clicked == QLatin1String("Porch"))
            clicked = porch;
        else if (clicked == QLatin1String("Fitness"))
            clicked = fitness;
        QVDesktopContentFactory factory;
        QVWindowContentFactory::install(&factory);
        const auto reset = qScopeGuard([] { QVWindowContentFactory::install(nullptr); });
        if (!QVGlobalData::sharedInstance().boxWithType(QVBoxTypeInbox)) {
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
        }
        const nlohmann::json office = addAtService<Context>(QStringLiteral("contexts"), QStringLiteral("Office"));
        const nlohmann::json other = addAtService<Context>(QStringLiteral("contexts"), QStringLiteral("Garden"));
        const nlohmann::json goal = addAtService<Goal>(QStringLiteral("goals"), fitness);
        const nlohmann::json project = addAtService<Project>(QStringLiteral("projects"), porch,
                                                             QString::fromStdString(goal["uuid"].get<std::string>()));
        std::optional<QVShellSyncResult> result = syncOnce();
        QVERIFY(result);
        MainWindowController controller;
        controller.mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        controller.leftMenuCtr()->refresh();

        // The user opens every group and clicks the row.
        QVOutlineView *tree = controller.leftMenuCtr()->outlineView();
        QAbstractItemModel *model = tree->model();
        for (int row = 0; row < model->rowCount(); ++row)
            tree->expand(model->index(row, 0));
        QModelIndex target = model->index(1, 0);
        if (clicked != QStringLiteral("Inbox")) {
            const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, clicked, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
            QVERIFY(!found.isEmpty());
            target = found.first();
        }
        tree->scrollTo(target);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(target).center());
        tree->setFocus();
        QCOMPARE(shownPage(controller), clicked);

        // Another computer of the account changes something; this one syncs.
        // Deleted there, or moved to the Trash there (the row stays, with its time of trashing).
        const auto stamped = [](nlohmann::json body, const char *state) {
            const qint64 now = qint64(QVDate::now().timeIntervalSince1970() * 1000);
            body[state] = now;
            body["updated"] = now;
            return body;
        };
        const auto deleted = [&stamped](const nlohmann::json &body) { return stamped(body, "deleted"); };
        if (change == QStringLiteral("add context")) {
            addAtService<Context>(QStringLiteral("contexts"), QStringLiteral("Garage"));
        } else if (change == QStringLiteral("delete other context")) {
            m_service.store().addObjects(m_accountId, QStringLiteral("contexts"), {deleted(other)});
        } else if (change == QStringLiteral("delete clicked context")) {
            m_service.store().addObjects(m_accountId, QStringLiteral("contexts"), {deleted(office)});
        } else if (change.startsWith(QStringLiteral("trash clicked"))) {
            if (change != QStringLiteral("trash clicked goal"))
                m_service.store().addObjects(m_accountId, QStringLiteral("projects"), {stamped(project, "trashed")});
            if (change != QStringLiteral("trash clicked project"))
                m_service.store().addObjects(m_accountId, QStringLiteral("goals"), {stamped(goal, "trashed")});
        } else {
            const BoxPtr inbox = QVGlobalData::sharedInstance().boxWithType(QVBoxTypeInbox);
            QVERIFY(inbox);
            nlohmann::json body = inbox->toDictionary();
            body["type"] = boxTypeEnumToStr(QVBoxTypeInbox).toStdString();
            m_service.store().addObjects(m_accountId, QStringLiteral("boxes"), {deleted(body)});
        }
        result = syncOnce();
        QVERIFY(result);
        QCOMPARE(result->statusCode, 200);
        QVERIFY(result->listsUpdated);
        controller.applicationDidSyncData(*result);
        QCoreApplication::processEvents();
        QCOMPARE(shownPage(controller), expectedPage);
        if (expectedPage == clicked) {
            // The sidebar still marks the row clicked.
            const QModelIndexList selected = tree->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected.first().data(Qt::DisplayRole).toString(), clicked);
        }
    }

    // Another computer of the account made a project and a context, this one made them again
    // under names the service takes for the same (differing by case). The pass folds this
    // computer's object into the service's: the sidebar then shows what a fresh load of the store
    // shows (no row for the folded object), the kept object's row opens its page, and nothing
    // stays queued.
    void aFoldLeavesTheSidebarAsAFreshLoadShowsIt_data()
    {
        QTest::addColumn<bool>("isProject");
        QTest::addColumn<QString>("serviceName");
        QTest::addColumn<QString>("localName");
        QTest::newRow("project") << true << "Kitchen Renovation" << "kitchen renovation";
        QTest::newRow("context") << false << "phone" << "Phone";
    }

    void aFoldLeavesTheSidebarAsAFreshLoadShowsIt()
    {
        QFETCH(bool, isProject);
        QFETCH(QString, serviceName);
        QFETCH(QString, localName);
        QVDesktopContentFactory factory;
        QVWindowContentFactory::install(&factory);
        const auto reset = qScopeGuard([] { QVWindowContentFactory::install(nullptr); });
        if (isProject)
            addAtService<Project>(QStringLiteral("projects"), serviceName);
        else
            addAtService<Context>(QStringLiteral("contexts"), serviceName);
        std::optional<QVShellSyncResult> result = syncOnce();
        QVERIFY(result);
        MainWindowController controller;
        controller.mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.mainWindow()));
        LeftMenuViewController &sidebar = *controller.leftMenuCtr();
        sidebar.refresh();

        // This computer makes its own; the sidebar shows it at once.
        if (isProject) {
            auto project = std::make_shared<Project>();
            project->setTitle(localName);
            QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        } else {
            auto context = std::make_shared<Context>();
            context->setTitle(localName);
            QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        }
        sidebar.refresh();
        QVERIFY(sidebarRows(sidebar).contains(QStringLiteral("  ") + localName));

        result = syncOnce();
        QVERIFY(result);
        QCOMPARE(result->statusCode, 200);
        controller.applicationDidSyncData(*result);
        QCoreApplication::processEvents();
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ZOperationLogs"), {}), qint64(0));
        LeftMenuViewController fresh;
        fresh.refresh();
        const QStringList rows = sidebarRows(sidebar);
        QCOMPARE(rows, sidebarRows(fresh));
        QVERIFY(!rows.contains(QStringLiteral("  ") + localName));

        QVOutlineView *tree = sidebar.outlineView();
        const QModelIndexList kept = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, serviceName, -1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(kept.size(), 1);
        tree->scrollTo(kept.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(kept.first()).center());
        QCOMPARE(shownPage(controller), serviceName);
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
