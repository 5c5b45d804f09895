/*
 * Checks that edit posts, reminder posts, sync results and broadcasts reach the right receiver
 * with the right data, and on the right thread. Recording delegates note the calls they get, and
 * the tests compare the notes with what was posted. Edit posts go to a target named in the call,
 * while reminder and sync posts go to the one application delegate held by QVEditMessagePost,
 * which a test has to register first. From a worker thread, a reminder post is queued for the main
 * thread and returns, whereas a sync post makes the worker wait.
 */
#include "QuorvaTest.h"

#include "QVAppDelegateInterface.h"
#include "QVEditMessagePost.h"
#include "QVItemEditDelegate.h"
#include "QVNotificationCenter.h"
#include "QVObject.h"

#include <QThread>

#include <atomic>

namespace {

// The entity classes are passed through untouched, so stand-in pointers (never dereferenced, no
// owner) are enough to follow them.
int s_markers[8];
// The aliasing constructor of shared_ptr with an empty owner gives a pointer that tests as
// non-null but counts and deletes nothing. The index must be below 8; a different one for each
// kind makes a mixed-up item show in its address.
template <class T>
std::shared_ptr<T> standIn(int which)
{
    return std::shared_ptr<T>(std::shared_ptr<void>(), reinterpret_cast<T *>(&s_markers[which]));
}

// What an edit delegate was told.
struct EditMessage
{
    QString kind;
    void *actor = nullptr;
    const void *item = nullptr;
    EditType editType = EditTypeCreated;
};

// Each override stamps the record with its own kind, so a post sent to the wrong operation shows
// up as the wrong word and not just as a missing message.
class RecordingEditDelegate : public QVItemEditDelegate
{
public:
    QList<EditMessage> messages;

    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override
    {
        messages.append({QStringLiteral("task"), actor, task.get(), editType});
    }
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override
    {
        messages.append({QStringLiteral("project"), actor, project.get(), editType});
    }
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override
    {
        messages.append({QStringLiteral("context"), actor, context.get(), editType});
    }
    void actorDidEditFilter(void *actor, const std::shared_ptr<Filter> &filter, EditType editType) override
    {
        messages.append({QStringLiteral("filter"), actor, filter.get(), editType});
    }
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override
    {
        messages.append({QStringLiteral("goal"), actor, goal.get(), editType});
    }
};

// Listens to tasks only; every other kind falls to the do-nothing defaults.
class TaskOnlyDelegate : public QVItemEditDelegate
{
public:
    int taskMessages = 0;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &, EditType) override { ++taskMessages; }
};

class RecordingAppDelegate : public QVAppDelegateInterface
{
public:
    QStringList reminderCalls;
    const void *lastTask = nullptr;
    QThread *reminderThread = nullptr;
    // The sync fields are atomic because a worker reads syncFinished, which onSyncDone writes on
    // the main thread. The reminder fields can be plain: the tests read them on the main thread,
    // where those calls are expected to run.
    std::atomic<const void *> syncResult{nullptr};
    std::atomic<QThread *> syncThread{nullptr};
    std::atomic<bool> syncFinished{false};

    void scheduleSingleTaskReminders(const std::shared_ptr<Task> &task) override
    {
        reminderCalls.append(QStringLiteral("schedule"));
        lastTask = task.get();
        reminderThread = QThread::currentThread();
    }
    void updateSingleTaskReminders(const std::shared_ptr<Task> &task) override
    {
        reminderCalls.append(QStringLiteral("update"));
        lastTask = task.get();
        reminderThread = QThread::currentThread();
    }
    void cancelSingleTaskReminders(const std::shared_ptr<Task> &task) override
    {
        reminderCalls.append(QStringLiteral("cancel"));
        lastTask = task.get();
        reminderThread = QThread::currentThread();
    }
    void onSyncDone(const QVSyncResult &result) override
    {
        syncResult = &result;
        syncThread = QThread::currentThread();
        QThread::msleep(20);   // a caller that did not wait would get ahead of this
        // Set last, after the pause, so true means the whole handler has run.
        syncFinished = true;
    }
};

// The sync result is passed through by reference only; a stand-in object follows it.
const QVSyncResult &standInSyncResult()
{
    // Each call refers to the same marker, so a test can compare a recorded address with a fresh
    // call.
    return *reinterpret_cast<const QVSyncResult *>(&s_markers[7]);
}

} // namespace

class TestQVEditMessagePost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row. The application delegates are locals of
    // the tests, so the pointer has to be cleared before the next test posts. Tests that begin
    // without a delegate rely on this too.
    void cleanup() { QVEditMessagePost::setAppDelegate(nullptr); }

    void postsReachTheMatchingOperation_data()
    {
        QTest::addColumn<QString>("kind");
        // The edit type travels as an int and is cast back in the test, so the enum needs no meta
        // type of its own.
        QTest::addColumn<int>("editType");
        QTest::newRow("task created") << "task" << int(EditTypeCreated);
        QTest::newRow("task sent") << "task" << int(EditTypeSent);
        QTest::newRow("project deactivated") << "project" << int(EditTypeProjectDeactivated);
        QTest::newRow("context removed with parent") << "context" << int(EditTypeRemovedWithParent);
        QTest::newRow("filter changed") << "filter" << int(EditTypeChanged);
        QTest::newRow("goal completion cancelled") << "goal" << int(EditTypeGoalCompletionCancelled);
    }

    void postsReachTheMatchingOperation()
    {
        QFETCH(QString, kind);
        QFETCH(int, editType);
        RecordingEditDelegate target;
        int sender = 0;
        const EditType type = EditType(editType);
        const void *item = nullptr;
        if (kind == QLatin1String("task")) {
            auto task = standIn<Task>(0);
            item = task.get();
            QVEditMessagePost::postTask(task, type, &target, &sender);
        } else if (kind == QLatin1String("project")) {
            auto project = standIn<Project>(1);
            item = project.get();
            QVEditMessagePost::postProject(project, type, &target, &sender);
        } else if (kind == QLatin1String("context")) {
            auto context = standIn<Context>(2);
            item = context.get();
            QVEditMessagePost::postContext(context, type, &target, &sender);
        } else if (kind == QLatin1String("filter")) {
            auto filter = standIn<Filter>(3);
            item = filter.get();
            QVEditMessagePost::postFilter(filter, type, &target, &sender);
        } else {
            // Any kind without a branch above ends up here, so a new kind in the table needs its
            // own branch.
            auto goal = standIn<Goal>(4);
            item = goal.get();
            QVEditMessagePost::postGoal(goal, type, &target, &sender);
        }
        // One post must make one call. QCOMPARE returns on a mismatch, so the reads of messages[0]
        // below are in range.
        QCOMPARE(target.messages.size(), 1);
        QCOMPARE(target.messages[0].kind, kind);
        QCOMPARE(target.messages[0].actor, static_cast<void *>(&sender));
        QCOMPARE(target.messages[0].item, item);
        QCOMPARE(int(target.messages[0].editType), editType);
    }

    void targetsThatDoNotListenHearNothing()
    {
        // No target at all: nothing happens.
        QVEditMessagePost::postTask(standIn<Task>(0), EditTypeChanged, nullptr, this);
        QVEditMessagePost::postGoal(standIn<Goal>(4), EditTypeChanged, nullptr, this);

        TaskOnlyDelegate target;
        // The inherited defaults swallow these two posts; the count of 0 shows that neither became
        // a task message.
        QVEditMessagePost::postProject(standIn<Project>(1), EditTypeCompleted, &target, this);
        QVEditMessagePost::postGoal(standIn<Goal>(4), EditTypeCompleted, &target, this);
        QCOMPARE(target.taskMessages, 0);
        QVEditMessagePost::postTask(standIn<Task>(0), EditTypeCompleted, &target, this);
        QCOMPARE(target.taskMessages, 1);
    }

    void reminderPostsReachTheAppDelegate()
    {
        // Without an application delegate nothing is asked.
        QVEditMessagePost::postScheduleRemindersOfTask(standIn<Task>(0));

        RecordingAppDelegate app;
        QVEditMessagePost::setAppDelegate(&app);
        QCOMPARE(QVEditMessagePost::getAppDelegate(), &app);
        const auto task = standIn<Task>(0);
        // On the main thread the delegate is called at once, so the list is complete without
        // running the event loop.
        QVEditMessagePost::postScheduleRemindersOfTask(task);
        QVEditMessagePost::postUpdateRemindersOfTask(task);
        QVEditMessagePost::postCancelRemindersOfTask(task);
        QCOMPARE(app.reminderCalls, (QStringList{"schedule", "update", "cancel"}));
        QCOMPARE(app.lastTask, static_cast<const void *>(task.get()));
    }

    // Tasks stored by the first download on its worker thread: their reminder posts are queued to
    // the main thread, where the application's reminders live.
    void reminderPostsFromAWorkerRunOnTheMainThread()
    {
        RecordingAppDelegate app;
        QVEditMessagePost::setAppDelegate(&app);
        const auto task = standIn<Task>(0);
        std::unique_ptr<QThread> worker(QThread::create([task] { QVEditMessagePost::postUpdateRemindersOfTask(task); }));
        worker->start();
        // wait() blocks the main thread without handling events, so the queued call must still be
        // pending at the next check. processEvents() then delivers it while `app` is alive.
        QVERIFY(worker->wait(2000));
        QCOMPARE(app.reminderCalls, QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(app.reminderCalls, QStringList{QStringLiteral("update")});
        QCOMPARE(app.reminderThread, QThread::currentThread());
        QCOMPARE(app.lastTask, static_cast<const void *>(task.get()));
    }

    void syncDoneOnTheMainThreadRunsDirectly()
    {
        RecordingAppDelegate app;
        QVEditMessagePost::setAppDelegate(&app);
        // The call has to be direct here: a blocking hand-over to the thread that is already
        // running would never return.
        QVEditMessagePost::postSyncDone(standInSyncResult());
        QVERIFY(app.syncFinished);
        QCOMPARE(app.syncThread.load(), QThread::currentThread());
        QCOMPARE(app.syncResult.load(), static_cast<const void *>(&standInSyncResult()));
    }

    void syncDoneFromAWorkerWaitsForTheMainThread()
    {
        RecordingAppDelegate app;
        QVEditMessagePost::setAppDelegate(&app);
        std::atomic<bool> finishedWhenReturned{false};
        std::atomic<bool> returned{false};
        std::unique_ptr<QThread> worker(QThread::create([&] {
            QVEditMessagePost::postSyncDone(standInSyncResult());
            // Noted before `returned` is set, so the value is settled once the main thread sees
            // `returned`.
            finishedWhenReturned = app.syncFinished.load();
            returned = true;
        }));
        worker->start();
        // QTRY_VERIFY handles events while it polls, which lets the main thread run onSyncDone.
        // With wait() first, the worker would wait for the handler and the main thread for the
        // worker.
        QTRY_VERIFY(returned.load());
        QVERIFY(worker->wait(2000));
        QVERIFY(finishedWhenReturned.load());
        QCOMPARE(app.syncThread.load(), QThread::currentThread());
        QCOMPARE(app.syncResult.load(), static_cast<const void *>(&standInSyncResult()));
    }

    void syncDoneWithoutAppDelegateDoesNothing()
    {
        // If the post waited for the main thread even without a delegate, the worker could not
        // finish, and the wait below would time out.
        std::unique_ptr<QThread> worker(QThread::create([] { QVEditMessagePost::postSyncDone(standInSyncResult()); }));
        worker->start();
        // Nothing is queued for the main thread, so the worker ends without the event loop.
        QVERIFY(worker->wait(2000));
    }

    void broadcastCarriesTheItemAndANumericEditType()
    {
        QList<QVariantMap> received;
        // The center is shared, so the name is checked before anything is recorded. The lambda
        // writes to the local `received`, which is why the connection is cut before the test ends.
        auto connection = connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified, this,
                                  [&](const QString &name, const QVariantMap &userInfo) {
                                      if (name == QVNotificationNameDidEditObject)
                                          received.append(userInfo);
                                  });
        const QVObjectPtr item = std::make_shared<QVObject>();
        QVEditMessagePost::broadcastDidEditObjectNotification(item, EditTypeCompleted);
        QVEditMessagePost::broadcastDidEditObjectNotification(nullptr, EditTypeCompleted);   // logged, not posted
        disconnect(connection);

        QCOMPARE(QVNotificationNameDidEditObject, QStringLiteral("QVNotificationNameDidEditObject"));
        // Two broadcasts but one entry: the one with a null item must not get through.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].size(), 2);
        QCOMPARE(received[0].value(QStringLiteral("QVKeyNotificationUserInfoObject")).value<QVObjectPtr>(), item);
        const QVariant editType = received[0].value(QStringLiteral("QVKeyNotificationUserInfoEditType"));
        // Listeners get a plain int and not the enum. The literal 4 pins the value of
        // EditTypeCompleted, so renumbering the enum would fail here.
        QCOMPARE(editType.typeId(), QMetaType::Int);
        QCOMPARE(editType.toInt(), 4);
    }
};

QUORVA_TEST_MAIN(TestQVEditMessagePost)
#include "tst_QVEditMessagePost.moc"
