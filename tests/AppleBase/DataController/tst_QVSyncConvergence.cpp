#include "../Database/DatabaseTestFixture.h"
#include "LocalServiceFixture.h"

#include "Context.h"
#include "DailyReview.h"
#include "Goal.h"
#include "Project.h"
#include "QVBizContext.h"
#include "QVBizDailyReview.h"
#include "QVBizGoal.h"
#include "QVBizProject.h"
#include "QVBizTask.h"
#include "QVBizTaskState.h"
#include "QVKeys.h"
#include "QVOperation.h"
#include "QVPropertyList.h"
#include "QVSettings.h"
#include "QVSyncOperationUploader.h"
#include "QVSyncRequest.h"
#include "QVSynchronizer.h"
#include "QuorvaTestAlerts.h"
#include "RepeaterV4.h"
#include "Task.h"

#include <QSignalSpy>
#include <QUuid>

using namespace DatabaseTest;
using namespace LocalServiceTest;

// What one computer does to a task while it does not sync.
enum class Edit { None, Tick, Trash, Title, Notes, Restore, DropProjectForGoal, TrashItsProject, MoveToOtherProject, TrashOtherProject };
Q_DECLARE_METATYPE(Edit)

// How a change of the account's settings meets the other computer.
enum class AccountChange { Alone, BesideQueuedEdit, SameFieldQueued, EditAfterLostAnswer };
Q_DECLARE_METATYPE(AccountChange)

// Two computers of one account, each with its own user folder, syncing with one service in turns:
// what either changes reaches the other after a pass of each.
class TestQVSyncConvergence : public QObject
{
    Q_OBJECT

    LocalService m_service;
    QString m_folders[2];
    QString m_email;
    QString m_otherProject;   // an empty project both computers hold
    QString m_seriesId;       // a repeating task both computers hold

    // Makes computer `index` the current one: its folder, its database, its sync information.
    void use(int index)
    {
        QVERIFY(QDir::setCurrent(m_folders[index]));
        QVERIFY(InitDB());
        QVPropertyList::sharedInstanceReset();
    }
    QString databaseOf(int index) const { return QDir(m_folders[index]).filePath(QStringLiteral("Quorva.sqlite")); }
    // What both computers must agree on: live tasks, projects and contexts with their names and
    // references, and whether a task is in the Trash.
    QStringList contentOf(int index) const
    {
        const QString path = databaseOf(index);
        return queryPlain(path, QStringLiteral("select 'task', zuuid, ifnull(ztitle, ''), ifnull(zproject_id, ''), "
                                               "ifnull(zcontext_id, ''), ztrashed is not null, ifnull(zrepeater, '') != '' from ZTASK "
                                               "where zdeleted is null and ifnull(zrepeatno, '') = '' order by zuuid"))
               + queryPlain(path, QStringLiteral("select 'project', zuuid, zname from ZPROJECT where zdeleted is null "
                                                 "order by zuuid"))
               + queryPlain(path, QStringLiteral("select 'context', zuuid, zname from ZCONTEXT where zdeleted is null "
                                                 "order by zuuid"));
    }
    QStringList pendingOf(int index) const
    {
        return queryPlain(databaseOf(index), QStringLiteral("select zitemtype, zitemid from ZOperationLogs"));
    }
    void sync(int index, QVSynchronizer &synchronizer)
    {
        use(index);
        QSignalSpy done(&synchronizer, &QVSynchronizer::syncDone);
        synchronizer.startSyncOperations();
        QVERIFY(done.wait(60000));
        QCOMPARE(done.first().first().toLongLong(), 200);
        QCOMPARE(pendingOf(index), QStringList());
    }

    // One pass of the current computer in which the service applies the first upload but its
    // answer never arrives (the connection dropped): the pass ends without a reply, the operation
    // stays queued and the row keeps its former sequence number.
    void syncLosingTheFirstAnswer(int index, QVSynchronizer &synchronizer, QVSyncOperationUploader &uploader)
    {
        use(index);
        bool lost = false;
        uploader.setAnswerLoss([&lost](const QVOperation &) { return !std::exchange(lost, true); });
        QSignalSpy done(&synchronizer, &QVSynchronizer::syncDone);
        synchronizer.startSyncOperations();
        const bool ended = done.wait(60000);
        uploader.setAnswerLoss({});
        QVERIFY(ended);
        QVERIFY(lost);
        QCOMPARE(done.first().first().toLongLong(), 0);
    }

    // Every column of the rows that sync (all but the row number and the task's copy of its
    // project's state, which each store keeps for itself), as text: the two stores must hold the
    // same.
    QStringList rowsOf(int index) const
    {
        const QString path = databaseOf(index);
        QStringList rows;
        for (const char *table : {"ZTASK", "ZPROJECT", "ZCONTEXT", "ZGOAL", "ZTAG"}) {
            const QStringList columns = queryPlain(
                path, QStringLiteral("select group_concat(name, ', ') from pragma_table_info('%1') "
                                     "where name not in ('Z_PK', 'ZPROJECT_ACTIVE')")
                          .arg(QLatin1String(table)));
            if (columns.size() != 1)
                return {QStringLiteral("no columns of %1").arg(QLatin1String(table))};
            for (const QString &row : queryPlain(path, QStringLiteral("select %1 from %2 order by 1, 2").arg(columns.first(), QLatin1String(table))))
                rows << QLatin1String(table) + QLatin1Char('|') + row;
        }
        return rows;
    }
    // The service's tasks, projects, contexts and goals in their wire form beside the same objects
    // of computer `index` (each read through the entity, so both sides are written alike); the
    // sequence number included.
    template <class T>
    void compareKind(const QString &kind, const std::function<std::shared_ptr<T>(const QString &)> &local)
    {
        const std::optional<SyncServiceStore::Account> account = m_service.store().account(m_email);
        QVERIFY(account);
        for (const nlohmann::json &body : m_service.store().objectsOfKind(account->uuid, kind)) {
            const std::shared_ptr<T> served = QVObject::fromDictionary<T>(body);
            QVERIFY(served);
            const std::shared_ptr<T> held = local(served->uuid());
            if (served->deleted().isValid()) {
                QVERIFY2(!held, qPrintable(served->uuid()));
                continue;
            }
            QVERIFY2(held, qPrintable(served->uuid()));
            QCOMPARE(QString::fromStdString(held->toDictionary().dump()), QString::fromStdString(served->toDictionary().dump()));
            QCOMPARE(held->serialNo(), served->serialNo());
        }
    }
    // The service's instances of the repeating task m_seriesId beside the rows of computer `index`.
    void compareInstancesWithService(int index)
    {
        use(index);
        const auto db = QVDatabase::current();
        const std::optional<SyncServiceStore::Account> account = m_service.store().account(m_email);
        QVERIFY(account);
        int compared = 0;
        for (const nlohmann::json &body : m_service.store().objectsOfKind(account->uuid, QStringLiteral("tasks"))) {
            const TaskPtr served = QVObject::fromDictionary<Task>(body);
            QVERIFY(served);
            if (served->uuid() != m_seriesId || served->repeatNo().isEmpty())
                continue;
            const TaskPtr held = db->dbTask().findById(served->uuid(), served->repeatNo());
            QVERIFY2(held, qPrintable(served->repeatNo()));
            QCOMPARE(QString::fromStdString(held->toDictionary().dump()), QString::fromStdString(served->toDictionary().dump()));
            QCOMPARE(held->serialNo(), served->serialNo());
            ++compared;
        }
        QCOMPARE(QString::number(compared),
                 queryPlain(databaseOf(index), QStringLiteral("select count(*) from ZTASK where length(zrepeatno) > 0")).first());
    }
    void compareWithService(int index)
    {
        use(index);
        const auto db = QVDatabase::current();
        compareKind<Task>(QStringLiteral("tasks"), [&](const QString &id) { return db->dbTask().findByIdWithoutFilter(id, QString()); });
        compareKind<Project>(QStringLiteral("projects"), [&](const QString &id) { return db->dbProject().findById(id); });
        compareKind<Context>(QStringLiteral("contexts"), [&](const QString &id) { return db->dbContext().findById(id); });
        compareKind<Goal>(QStringLiteral("goals"), [&](const QString &id) { return db->dbGoal().findById(id); });
    }
    // After the passes have settled: both stores alike in every column, and each like the service.
    void verifyConverged()
    {
        const QStringList first = rowsOf(0);
        const QStringList second = rowsOf(1);
        for (qsizetype i = 0; i < std::min(first.size(), second.size()); ++i) {
            if (first.at(i) != second.at(i))
                qWarning("rows differ:\n%s\n%s", qPrintable(first.at(i)), qPrintable(second.at(i)));
        }
        QCOMPARE(second, first);
        compareWithService(0);
        compareWithService(1);
    }
    TaskPtr storedTask(int index, const QString &uuid)
    {
        use(index);
        return QVDatabase::current()->dbTask().findById(uuid, QString());
    }

    bool apply(Edit edit, const TaskPtr &task)
    {
        switch (edit) {
        case Edit::None: return true;
        case Edit::Tick: return QVBizTaskState::sharedInstance().complete(task);
        case Edit::Trash: return QVBizTaskState::sharedInstance().trash(task);
        case Edit::Title:
            task->setTitle(task->title() + QStringLiteral(" today"));
            return QVBizTask::sharedInstance().save(task);
        case Edit::Notes:
            task->setNotes(QStringLiteral("bring the list"));
            return QVBizTask::sharedInstance().save(task);
        case Edit::Restore:
            // Back from the Trash into Next (a new position there), then into the Trash again.
            return QVBizTaskState::sharedInstance().untrash(task) && QVBizTaskState::sharedInstance().trash(task);
        case Edit::TrashItsProject: {
            // Its project goes to the Trash with the tasks in it.
            const QuorvaTest::RecordingAlertPresenter alerts({qint64(QVAlertAnswerTrashAll)});
            const ProjectPtr project = QVDatabase::current()->dbProject().findById(task->projectId());
            return project && QVBizProject::sharedInstance().trashWithCheck(project, nullptr);
        }
        case Edit::MoveToOtherProject:
            task->setProjectId(m_otherProject);
            return QVBizTask::sharedInstance().save(task);
        case Edit::TrashOtherProject: {
            const ProjectPtr project = QVDatabase::current()->dbProject().findById(m_otherProject);
            return project && QVBizProject::sharedInstance().trashWithCheck(project, nullptr);
        }
        case Edit::DropProjectForGoal: {
            auto goal = std::make_shared<Goal>();
            goal->setTitle(QStringLiteral("Get fit"));
            if (!QVBizGoal::sharedInstance().saveGoal(goal))
                return false;
            task->setProject(nullptr);
            task->setGoalId(goal->uuid());
            return QVBizTask::sharedInstance().save(task);
        }
        }
        return false;
    }

    // Makes computer `index` the current one with its own account record, read from its folder.
    void useWithAccount(int index)
    {
        use(index);
        QVUserAccount::resetCurrentAccount();
        QVERIFY(QVUserAccount::currentAccount().load());
    }
    // Gives both computers the account as the service answers a sign-in.
    void signInBoth()
    {
        const std::optional<SyncServiceStore::Account> account = m_service.store().account(m_email);
        QVERIFY(account);
        for (int index : {0, 1}) {
            use(index);
            QVUserAccount::resetCurrentAccount();
            QVUserAccount &signedIn = QVUserAccount::currentAccount();
            QVERIFY(signedIn.updateWithDictionary(account->profile));
            QVERIFY(signedIn.save());
        }
    }
    // An edit of the settings as the preferences make it: saved, and an account update queued.
    void editSettings(const std::function<void(QVUserAccount &)> &edit)
    {
        QVUserAccount &account = QVUserAccount::currentAccount();
        edit(account);
        QVERIFY(account.save());
        QVERIFY(QVOperation::appendOpOfUpdateAccount());
    }
    void syncWithAccount(int index, QVSynchronizer &synchronizer)
    {
        useWithAccount(index);
        sync(index, synchronizer);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_service.start()); }

    void init()
    {
        restartLog();
        resetClientState();
        m_email = QStringLiteral("c-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        QVERIFY(m_service.store().createAccount(m_email, password, QString::fromLatin1(SyncService::international)));
        storeAccount(m_email, password);
        for (QString &folder : m_folders) {
            folder = newFolderPath();
            QVERIFY(QDir().mkpath(folder));
        }
    }
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    void editsOnEitherComputer_data()
    {
        QTest::addColumn<int>("first");
        QTest::newRow("the first computer starts") << 0;
        QTest::newRow("the second computer starts") << 1;
    }
    void editsOnEitherComputer()
    {
        QFETCH(int, first);
        const int second = 1 - first;
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());

        // The first computer makes a project, a context and a task in both.
        use(first);
        auto project = std::make_shared<Project>();
        project->setTitle(QStringLiteral("House"));
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        auto context = std::make_shared<Context>();
        context->setTitle(QStringLiteral("@home"));
        QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Paint the door"));
        task->setProjectId(project->uuid());
        task->setContextId(context->uuid());
        QVERIFY(QVBizTask::sharedInstance().save(task));
        sync(first, synchronizer);
        sync(second, synchronizer);
        QCOMPARE(contentOf(second), contentOf(first));
        QCOMPARE(contentOf(second).filter(QStringLiteral("Paint the door")).size(), 1);

        // The second computer renames the task and adds one; the first trashes the task and
        // deletes the context before it has seen those changes.
        use(second);
        TaskPtr seen = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
        QVERIFY(seen);
        seen->setTitle(QStringLiteral("Paint the front door"));
        QVERIFY(QVBizTask::sharedInstance().save(seen));
        auto added = std::make_shared<Task>();
        added->setTitle(QStringLiteral("Buy brushes"));
        QVERIFY(QVBizTask::sharedInstance().save(added));
        auto repeating = std::make_shared<Task>();
        repeating->setTitle(QStringLiteral("Water the plants"));
        repeating->setStoredStartAt(QVDate::now());
        repeating->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":2}})")));
        QVERIFY(QVBizTask::sharedInstance().save(repeating));
        sync(second, synchronizer);

        use(first);
        ContextPtr local = QVDatabase::current()->dbContext().findById(context->uuid());
        QVERIFY(local);
        QVERIFY(QVBizContext::sharedInstance().deleteContext(local));
        sync(first, synchronizer);
        use(first);
        TaskPtr toTrash = QVDatabase::current()->dbTask().findById(added->uuid(), QString());
        QVERIFY(toTrash);
        QVERIFY(QVBizTaskState::sharedInstance().trash(toTrash));
        sync(first, synchronizer);
        sync(second, synchronizer);
        // A pass more on the first brings what the service made of the deletion back.
        sync(first, synchronizer);

        const QStringList agreed = contentOf(first);
        QCOMPARE(contentOf(second), agreed);
        QCOMPARE(agreed.filter(QStringLiteral("Paint the front door")).size(), 1);
        QCOMPARE(agreed.filter(QStringLiteral("Buy brushes")).size(), 1);
        QVERIFY(agreed.filter(QStringLiteral("Buy brushes")).first().endsWith(QStringLiteral("|1|0")));
        QCOMPARE(agreed.filter(QStringLiteral("Water the plants")).size(), 1);
        QVERIFY(agreed.filter(QStringLiteral("Water the plants")).first().endsWith(QStringLiteral("|0|1")));
        QCOMPARE(agreed.filter(QStringLiteral("@home")), QStringList());
    }

    // The service took an upload of a task, a create or an update, but its answer never arrived:
    // the row keeps its former sequence number (none for the create) and the operation stays
    // queued. An edit made after that goes out on the next pass and reaches the other computer,
    // not replaced by the pulled copy of the upload.
    void editAfterLostAnswer_data()
    {
        QTest::addColumn<bool>("createAcknowledged");
        QTest::newRow("the create's answer lost") << false;
        QTest::newRow("an update's answer lost") << true;
    }
    void editAfterLostAnswer()
    {
        QFETCH(bool, createAcknowledged);
        QVSynchronizer synchronizer;
        const auto uploader = std::make_shared<QVSyncOperationUploader>();
        synchronizer.setUploader(uploader);
        use(0);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Call the plumber"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        if (createAcknowledged) {
            sync(0, synchronizer);
            use(0);
            task = QVDatabase::current()->dbTask().findById(task->uuid(), QString());
            QVERIFY(task);
            QVERIFY(task->serialNo() != 0);
            QVDate::setFixedNow(QVDate::now().addingSeconds(30));
            task->setTitle(QStringLiteral("Call the plumber today"));
            const bool saved = QVBizTask::sharedInstance().save(task);
            QVDate::setFixedNow(QVDate());
            QVERIFY(saved);
        }
        syncLosingTheFirstAnswer(0, synchronizer, *uploader);
        if (QTest::currentTestFailed())
            return;

        QVDate::setFixedNow(QVDate::now().addingSeconds(60));
        task->setTitle(QStringLiteral("Call the plumber at nine"));
        const bool saved = QVBizTask::sharedInstance().save(task);
        QVDate::setFixedNow(QVDate());
        QVERIFY(saved);
        sync(0, synchronizer);
        sync(1, synchronizer);
        QCOMPARE(contentOf(1), contentOf(0));
        QCOMPARE(contentOf(1).filter(QStringLiteral("Call the plumber at nine")).size(), 1);
    }

    // Both computers hold one task (in a project, in Next; in the Trash where the case says), then
    // change it while they do not sync, the second some seconds after the first; they sync in the
    // order given. The service's version wins: the change uploaded first stays, and the other
    // computer's pull brings that newer version over its own change before it goes out. Whatever
    // the order, both end with the service's object in every field.
    void offlineChangesOfOneTask_data()
    {
        QTest::addColumn<bool>("trashedBefore");
        QTest::addColumn<Edit>("firstEdit");
        QTest::addColumn<Edit>("secondEdit");
        QTest::addColumn<bool>("firstUploadsFirst");
        QTest::addColumn<QStringList>("expected");   // "completed", "trashed", title and notes
        const QString groceries = QStringLiteral("Groceries");
        const QString today = QStringLiteral("Groceries today");
        const auto state = [](const char *completed, const char *trashed, const QString &title, const QString &notes) {
            return QStringList{QLatin1String(completed), QLatin1String(trashed), title, notes};
        };
        QTest::newRow("tick, then a delete uploaded later") << false << Edit::Tick << Edit::Trash << true
                                                            << state("1", "0", groceries, QString());
        QTest::newRow("tick uploaded after a later delete") << false << Edit::Tick << Edit::Trash << false
                                                            << state("0", "1", groceries, QString());
        QTest::newRow("edit, then a delete uploaded later") << false << Edit::Title << Edit::Trash << true
                                                            << state("0", "0", today, QString());
        QTest::newRow("delete, then an edit uploaded later") << false << Edit::Trash << Edit::Title << true
                                                             << state("0", "1", groceries, QString());
        QTest::newRow("title and notes, the notes uploaded later") << false << Edit::Title << Edit::Notes << true
                                                                   << state("0", "0", today, QString());
        QTest::newRow("title and notes, the title uploaded later") << false << Edit::Title << Edit::Notes << false
                                                                   << state("0", "0", groceries, QStringLiteral("bring the list"));
        QTest::newRow("restored and trashed again beside an edit") << true << Edit::Restore << Edit::Title << true
                                                                   << state("0", "1", groceries, QString());
        QTest::newRow("restored and trashed again alone") << true << Edit::Restore << Edit::None << true
                                                          << state("0", "1", groceries, QString());
        QTest::newRow("its project deleted, then the task saved") << false << Edit::TrashItsProject << Edit::Title << true
                                                                  << state("0", "1", groceries, QString());
        QTest::newRow("the task saved, then its project deleted") << false << Edit::TrashItsProject << Edit::Title << false
                                                                  << state("0", "0", today, QString());
        QTest::newRow("a project deleted, then a task moved into it")
            << false << Edit::TrashOtherProject << Edit::MoveToOtherProject << true << state("0", "0", groceries, QString());
        QTest::newRow("a task moved into a project, then the project deleted")
            << false << Edit::TrashOtherProject << Edit::MoveToOtherProject << false << state("0", "0", groceries, QString());
        QTest::newRow("project dropped for a goal")
            << false << Edit::DropProjectForGoal << Edit::None << true << state("0", "0", groceries, QString());
    }
    void offlineChangesOfOneTask()
    {
        QFETCH(bool, trashedBefore);
        QFETCH(Edit, firstEdit);
        QFETCH(Edit, secondEdit);
        QFETCH(bool, firstUploadsFirst);
        QFETCH(QStringList, expected);
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());

        use(0);
        auto project = std::make_shared<Project>();
        project->setTitle(QStringLiteral("Errands"));
        QVERIFY(QVBizProject::sharedInstance().saveProject(project));
        auto other = std::make_shared<Project>();
        other->setTitle(QStringLiteral("House"));
        QVERIFY(QVBizProject::sharedInstance().saveProject(other));
        m_otherProject = other->uuid();
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Groceries"));
        task->setProjectId(project->uuid());
        QVERIFY(QVBizTask::sharedInstance().save(task));
        if (trashedBefore)
            QVERIFY(QVBizTaskState::sharedInstance().trash(task));
        sync(0, synchronizer);
        sync(1, synchronizer);

        const QVDate start = QVDate::now();
        QVDate::setFixedNow(start.addingSeconds(10));
        const TaskPtr onFirst = storedTask(0, task->uuid());
        const bool firstApplied = onFirst && apply(firstEdit, onFirst);
        QVDate::setFixedNow(start.addingSeconds(15));
        const TaskPtr onSecond = storedTask(1, task->uuid());
        const bool secondApplied = onSecond && apply(secondEdit, onSecond);
        QVDate::setFixedNow(QVDate());
        QVERIFY(firstApplied);
        QVERIFY(secondApplied);

        const int early = firstUploadsFirst ? 0 : 1;
        sync(early, synchronizer);
        sync(1 - early, synchronizer);
        sync(early, synchronizer);
        sync(1 - early, synchronizer);

        verifyConverged();
        const QStringList state = queryPlain(databaseOf(0), QStringLiteral("select zcompleted is not null, ztrashed is not null, ztitle, "
                                                                           "ifnull(znotes, '') from ZTASK where zuuid = '%1'")
                                                                .arg(task->uuid()));
        QCOMPARE(state, QStringList{expected.join(QLatin1Char('|'))});
    }

    // One computer's uploads take the numbers right after versions another computer made in the
    // meantime: its cursor stays below those versions, and its next pull brings them.
    void ownUploadsKeepTheCursorBelowOthersVersions()
    {
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(0);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Water the plants"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        sync(0, synchronizer);
        sync(1, synchronizer);

        // The second computer uploads two new tasks; right after the service took the first, the
        // first computer's rename lands.
        use(1);
        for (const QString &title : {QStringLiteral("Buy soil"), QStringLiteral("Buy pots")}) {
            auto added = std::make_shared<Task>();
            added->setTitle(title);
            QVERIFY(QVBizTask::sharedInstance().save(added));
        }
        const std::optional<SyncServiceStore::Account> account = m_service.store().account(m_email);
        QVERIFY(account);
        const std::optional<SyncServiceStore::Object> served = m_service.store().object(account->uuid, QStringLiteral("tasks"), task->uuid(), QString());
        QVERIFY(served);
        nlohmann::json renamed = served->body;
        renamed["title"] = "Water the plants twice";
        bool renamedOnce = false;
        SyncServiceStore &store = m_service.store();
        const QString accountId = account->uuid;
        m_service.service().setAnswerObserver([&](const QByteArray &method, const QString &path, int status) {
            if (!renamedOnce && method == "POST" && path.endsWith(QLatin1String("/tasks")) && status == 200) {
                renamedOnce = true;
                store.saveWithNextUsn(accountId, QStringLiteral("tasks"), task->uuid(), QString(), renamed);
            }
        });
        sync(1, synchronizer);
        m_service.service().setAnswerObserver({});
        QVERIFY(renamedOnce);
        sync(1, synchronizer);
        sync(0, synchronizer);
        verifyConverged();
        QCOMPARE(queryPlain(databaseOf(1), QStringLiteral("select ztitle from ZTASK where zuuid = '%1'").arg(task->uuid())),
                 QStringList{QStringLiteral("Water the plants twice")});
    }

    // A pull that brings versions the rows hold already (the cursor moved back, as after a
    // conflict, or our own uploads brought back) changes nothing: edits made since and not yet
    // uploaded stay, of a task as of a daily review, and go out.
    void versionsPulledAgainChangeNothing()
    {
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(0);
        auto task = std::make_shared<Task>();
        task->setTitle(QStringLiteral("Groceries"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        auto review = std::make_shared<DailyReview>();
        review->setDate(QStringLiteral("20261217"));
        review->setNotes(QStringLiteral("X1"));
        QVERIFY(QVBizDailyReview::sharedInstance().save(review));
        sync(0, synchronizer);

        use(0);
        task->setTitle(QStringLiteral("Groceries today"));
        QVERIFY(QVBizTask::sharedInstance().save(task));
        review->setNotes(QStringLiteral("X2"));
        QVERIFY(QVBizDailyReview::sharedInstance().save(review));
        const auto syncInfo = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSyncInfo);
        QVERIFY(syncInfo);
        syncInfo->setUnsignedInteger(0, QVKeyLocalMaxUSN);
        QVERIFY(syncInfo->synchronize());
        sync(0, synchronizer);
        sync(1, synchronizer);

        verifyConverged();
        QCOMPARE(queryPlain(databaseOf(1), QStringLiteral("select ztitle from ZTASK")), QStringList{QStringLiteral("Groceries today")});
        QCOMPARE(queryPlain(databaseOf(1), QStringLiteral("select znotes from ZDAILYREVIEW")), QStringList{QStringLiteral("X2")});
    }

    // The first computer switches to 12-hour times and weeks from Saturday; the second has its pass
    // after the first's. The second holds and shows the service's account (in memory as a fresh
    // load of its account file gives it, under the service's number), without a sign-in. Edits of
    // the settings not yet uploaded stay over the copy a pull brings and go out: the second's own
    // (the fields its queued update changed; the copy's other fields are taken, so both computers'
    // edits end everywhere, and a field the first changed too keeps the first's, which reached the
    // service first), or the first's made after an upload whose answer was lost.
    void accountSettingsReachTheOtherComputer_data()
    {
        QTest::addColumn<AccountChange>("change");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("dateFormat");
        QTest::newRow("a change alone") << AccountChange::Alone << QVStrTimeFormat12 << QStringLiteral("Saturday") << QString();
        QTest::newRow("an edit queued on the other") << AccountChange::BesideQueuedEdit << QVStrTimeFormat12
                                                     << QStringLiteral("Saturday") << QStringLiteral("yyyy-mm-dd");
        QTest::newRow("the same field queued on the other") << AccountChange::SameFieldQueued << QVStrTimeFormat12
                                                            << QStringLiteral("Saturday") << QString();
        QTest::newRow("an edit after a lost answer") << AccountChange::EditAfterLostAnswer << QVStrTimeFormat12
                                                     << QStringLiteral("Saturday") << QString();
    }
    void accountSettingsReachTheOtherComputer()
    {
        QFETCH(AccountChange, change);
        QFETCH(QString, timeFormat);
        QFETCH(QString, weekStart);
        QFETCH(QString, dateFormat);
        QVSynchronizer synchronizer;
        const auto uploader = std::make_shared<QVSyncOperationUploader>();
        synchronizer.setUploader(uploader);
        signInBoth();
        syncWithAccount(0, synchronizer);
        syncWithAccount(1, synchronizer);

        useWithAccount(0);
        editSettings([](QVUserAccount &account) { account.setTimeFormat(12); });
        if (change == AccountChange::EditAfterLostAnswer) {
            syncLosingTheFirstAnswer(0, synchronizer, *uploader);
            if (QTest::currentTestFailed())
                return;
        }
        editSettings([](QVUserAccount &account) { account.setWeekStart(QStringLiteral("Saturday")); });
        if (change == AccountChange::BesideQueuedEdit) {
            useWithAccount(1);
            editSettings([](QVUserAccount &account) { account.setDateFormat(QStringLiteral("yyyy-mm-dd")); });
        } else if (change == AccountChange::SameFieldQueued) {
            useWithAccount(1);
            editSettings([](QVUserAccount &account) { account.setWeekStart(QStringLiteral("Monday")); });
        }
        // Each computer as its pass left it: its account in memory, not read again. After the
        // first pass, each holds the settings that won.
        const int order[] = {0, 1, 0};
        for (int pass = 0; pass < 3; ++pass) {
            const int index = order[pass];
            syncWithAccount(index, synchronizer);
            const std::optional<SyncServiceStore::Account> served = m_service.store().account(m_email);
            QVERIFY(served);
            QVUserAccount &held = QVUserAccount::currentAccount();
            QCOMPARE(held.serialNo(), served->profileUsn);
            QVPropertyList::sharedInstanceReset();   // the account file read again
            QVUserAccount fresh;
            QVERIFY(fresh.load());
            QCOMPARE(QString::fromStdString(held.toPropertyListDictionary().dump()),
                     QString::fromStdString(fresh.toPropertyListDictionary().dump()));
            if (pass > 0) {
                QCOMPARE(QVSettings::getTimeFormat(), timeFormat);
                QCOMPARE(held.weekStart(), weekStart);
                QCOMPARE(held.dateFormat(), dateFormat);
            }
        }
    }

    // A repeating task made on one computer comes to the other in one page with the instances its
    // upkeep made there. The upkeep here makes the same instances while the page is applied; the
    // server's copies met later in the page replace them with their operations, so nothing is
    // left to upload (an upload would end the pass with the forced status).
    void downloadedRepeatingTaskUploadsNothing()
    {
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(1);
        auto repeating = std::make_shared<Task>();
        repeating->setTitle(QStringLiteral("Water the plants"));
        repeating->setStoredStartAt(QVDate::now());
        repeating->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
        QVERIFY(QVBizTask::sharedInstance().save(repeating));
        sync(1, synchronizer);
        QVERIFY(queryPlain(databaseOf(1), QStringLiteral("select count(*) from ZTASK where length(zrepeatno) > 0"))
                != QStringList{QStringLiteral("0")});

        for (const QString &path : {QStringLiteral("/api/4/tasks"), QStringLiteral("/api/4/tasks/update")})
            m_service.service().force(path, 500);
        sync(0, synchronizer);
        m_service.service().clearForced();
        const QString instances = QStringLiteral("select zrepeatno, ifnull(zusn, 0) > 0 from ZTASK where length(zrepeatno) > 0 "
                                                 "order by zrepeatno");
        QCOMPARE(queryPlain(databaseOf(0), instances), queryPlain(databaseOf(1), instances));
    }

    // Both computers begin a new day and make its occurrences before either has synced; then one
    // moves today's occurrence to tomorrow afternoon while the other renames the series. Each
    // occurrence keeps one row, the moved one where the user put it, alike on both computers and
    // on the service, with nothing left to upload and no error stored.
    void newDayAndAMovedOccurrenceOnTwoComputers()
    {
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        use(0);
        auto series = std::make_shared<Task>();
        series->setTitle(QStringLiteral("Water the plants"));
        series->setAllday(false);
        series->setStoredStartAt(QVDate::todayWithHour(9, 0));
        series->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
        QVERIFY(QVBizTask::sharedInstance().save(series));
        m_seriesId = series->uuid();
        sync(0, synchronizer);
        sync(1, synchronizer);

        // Three days on, at 10:30.
        QVDate::setFixedNow(QVDate::daySinceToday(3).addingSeconds(10.5 * 3600));
        for (int index : {0, 1}) {
            use(index);
            QCOMPARE(QVBizTask::sharedInstance().makeMissingOccurrences().size(), 2);
        }
        sync(0, synchronizer);
        sync(1, synchronizer);
        sync(0, synchronizer);
        const QString today = Task::getRepeatNo(QVDate::today());
        const QString tomorrow = Task::getRepeatNo(QVDate::tomorrow());
        const QString instances = QStringLiteral("select zrepeatno, zstartat, ztitle, zusn > 0 from ZTASK where length(zrepeatno) > 0 "
                                                 "and zrepeatno >= '%1' order by zrepeatno").arg(today);
        QCOMPARE(queryPlain(databaseOf(0), instances).size(), 2);
        QCOMPARE(queryPlain(databaseOf(1), instances), queryPlain(databaseOf(0), instances));
        compareInstancesWithService(0);
        compareInstancesWithService(1);

        QVDate::setFixedNow(QVDate::now().addingSeconds(60));
        const QVDate afternoon = QVDate::tomorrowWithHour(15, 0);
        use(1);
        const TaskPtr moved = QVDatabase::current()->dbTask().findById(m_seriesId, today);
        QVERIFY(moved);
        moved->setStartAt(afternoon);
        QVERIFY(QVBizTask::sharedInstance().save(moved));
        const QVDate movedTo = moved->startAt();
        QVERIFY(movedTo.timeIntervalSince1970() >= QVDate::tomorrow().timeIntervalSince1970());
        const TaskPtr renamed = storedTask(0, m_seriesId);
        QVERIFY(renamed);
        renamed->setTitle(QStringLiteral("Water the plants well"));
        QVERIFY(QVBizTask::sharedInstance().save(renamed));
        sync(1, synchronizer);
        sync(0, synchronizer);
        sync(1, synchronizer);

        const QString occurrences = QStringLiteral("select zrepeatno, zstartat = %1, ztitle from ZTASK where length(zrepeatno) > 0 "
                                                   "and zrepeatno >= '%2' and zdeleted is null order by zrepeatno")
                                        .arg(movedTo.timeIntervalSince1970(), 0, 'f', 3)
                                        .arg(today);
        QCOMPARE(queryPlain(databaseOf(0), occurrences),
                 (QStringList{today + QStringLiteral("|1|Water the plants"), tomorrow + QStringLiteral("|0|Water the plants well")}));
        QCOMPARE(queryPlain(databaseOf(1), instances), queryPlain(databaseOf(0), instances));
        compareInstancesWithService(0);
        compareInstancesWithService(1);
        for (int index : {0, 1})
            QCOMPARE(queryPlain(databaseOf(index), QStringLiteral("select count(*) from zexception")), QStringList{"0"});
    }

    // Tomorrow's occurrence of a daily task when the series is renamed: ticked or skipped before
    // (the user's row, which keeps its name), the rename made on that computer or brought to it by
    // a pull; or ticked once after the rename (under the new name). The occurrence keeps the
    // user's state, alike on both computers and on the service, and nothing is left to upload.
    void renamedSeriesKeepsTomorrowsOccurrence_data()
    {
        QTest::addColumn<Edit>("before");     // on the first computer, before the rename
        QTest::addColumn<int>("renamedOn");
        QTest::addColumn<Edit>("after");      // on the first computer, after the rename
        QTest::addColumn<QString>("expected");   // completed|trashed|title of tomorrow's row
        QTest::newRow("ticked early, renamed there") << Edit::Tick << 0 << Edit::None << "1|0|Water the plants";
        QTest::newRow("ticked early, renamed on the other") << Edit::Tick << 1 << Edit::None << "1|0|Water the plants";
        QTest::newRow("skipped, renamed on the other") << Edit::Trash << 1 << Edit::None << "0|1|Water the plants";
        QTest::newRow("renamed, then ticked once") << Edit::None << 0 << Edit::Tick << "1|0|Water the plants well";
    }
    void renamedSeriesKeepsTomorrowsOccurrence()
    {
        QFETCH(Edit, before);
        QFETCH(int, renamedOn);
        QFETCH(Edit, after);
        QFETCH(QString, expected);
        QVSynchronizer synchronizer;
        synchronizer.setUploader(std::make_shared<QVSyncOperationUploader>());
        const QString tomorrow = Task::getRepeatNo(QVDate::tomorrow());
        const auto editTomorrow = [&](Edit edit) {
            if (edit == Edit::None)
                return;
            use(0);
            const TaskPtr instance = QVDatabase::current()->dbTask().findById(m_seriesId, tomorrow);
            QVERIFY(instance);
            QVERIFY(apply(edit, instance));
            sync(0, synchronizer);
            sync(1, synchronizer);
        };

        use(0);
        auto series = std::make_shared<Task>();
        series->setTitle(QStringLiteral("Water the plants"));
        series->setStoredStartAt(QVDate::now());
        series->setRepeater(RepeaterV4::fromJsonString(QStringLiteral(R"({"mode":"daily","daily":{"cycle":1}})")));
        QVERIFY(QVBizTask::sharedInstance().save(series));
        m_seriesId = series->uuid();
        sync(0, synchronizer);
        sync(1, synchronizer);
        editTomorrow(before);

        const TaskPtr master = storedTask(renamedOn, m_seriesId);
        QVERIFY(master);
        master->setTitle(QStringLiteral("Water the plants well"));
        QVERIFY(QVBizTask::sharedInstance().save(master));
        sync(renamedOn, synchronizer);
        sync(1 - renamedOn, synchronizer);
        editTomorrow(after);
        sync(0, synchronizer);

        const QString instances = QStringLiteral("select zrepeatno, zcompleted is not null, ztrashed is not null, ztitle, zusn "
                                                 "from ZTASK where length(zrepeatno) > 0 order by zrepeatno");
        const QStringList held = queryPlain(databaseOf(0), instances);
        QCOMPARE(queryPlain(databaseOf(1), instances), held);
        QCOMPARE(queryPlain(databaseOf(0), QStringLiteral("select zcompleted is not null, ztrashed is not null, ztitle "
                                                          "from ZTASK where zrepeatno = '%1'").arg(tomorrow)),
                 QStringList{expected});
        compareInstancesWithService(0);
        compareInstancesWithService(1);
    }
};

QUORVA_TEST_MAIN(TestQVSyncConvergence)
#include "tst_QVSyncConvergence.moc"
