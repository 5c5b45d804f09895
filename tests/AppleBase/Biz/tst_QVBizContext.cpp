/*
 * Checks saving contexts, deleting them with and without a question to the user, and listing their
 * tasks. Tests build a context with tasks and projects in it, run QVBizContext, and compare the
 * queued operations, the observer's edits, the alerts shown and the rows in the database.
 * Operations made during the setup are cleared before the call under test wherever the test
 * compares them afterwards. init opens the store and cleanup closes it around each test.
 */
#include "RuleTestFixture.h"

#include "QVDBContext.h"

using namespace RuleTest;
using QuorvaTest::RecordingAlertPresenter;
using QuorvaTest::RecordingObserver;

class TestQVBizContext : public QObject
{
    Q_OBJECT

    QString m_path;

    // Stores the task first and saves it a second time with the context set, so the setup itself
    // queues operations. Returns null if the second save fails.
    TaskPtr taskInContext(const QString &title, const ContextPtr &context, const ProjectPtr &project = nullptr)
    {
        const TaskPtr task = storedTask(title, project);
        task->setContextId(context->uuid());
        task->setContextTitle(context->title());
        return QVBizTask::sharedInstance().save(task) ? task : nullptr;
    }

    ProjectPtr projectInContext(const QString &title, const ContextPtr &context)
    {
        const ProjectPtr project = storedProject(title);
        project->setContextId(context->uuid());
        project->setContextTitle(context->title());
        return QVBizProject::sharedInstance().saveProject(project) ? project : nullptr;
    }

    // Lists the titles of tasks and projects that still carry a context id, with null and empty
    // both counting as none. The order applies to the whole union, so tasks and projects are mixed
    // by name, as in A, B, Done, P.
    QStringList usesOfContext() const
    {
        return queryPlain(m_path, "select ztitle from ztask where ifnull(zcontext_id, '') <> '' union all "
                                  "select zname from zproject where ifnull(zcontext_id, '') <> '' order by 1");
    }

private Q_SLOTS:
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void save()
    {
        const ContextPtr first = storedContext("Home");
        auto context = std::make_shared<Context>();
        context->setTitle("Office");
        QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        QVERIFY(!context->uuid().isEmpty());
        // This is an exact comparison, so the clock must not move between the save and this line.
        QCOMPARE(context->created(), QVDate::now());
        QVERIFY(context->position() > first->position());
        // The uuid set by the first save turns this one into an update, which is why Office
        // appears with 1 and then with 100.
        QVERIFY(QVBizContext::sharedInstance().saveContext(context));
        QCOMPARE(operations(m_path), QStringList({"context Home 1", "context Office 1", "context Office 100"}));

        auto unnamed = std::make_shared<Context>();
        QVERIFY(!QVBizContext::sharedInstance().saveContext(unnamed));
        QCOMPARE(queryPlain(m_path, "select count(*) from zcontext"), QStringList{"2"});
    }

    void deleteWithCheck_data()
    {
        QTest::addColumn<bool>("withTasks");
        QTest::addColumn<qint64>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QStringList>("uses");

        // Done loses its context as well, since no uses remain, but as a completed task it gets no
        // operation; only A, B, the project and the context do.
        QTest::newRow("open tasks, confirmed")
            << true << qint64(QVAlertAnswerOK) << true << QStringList{"ask 18"}
            << QStringList{"task A 100", "task B 100", "project P 100", "context Home 200"}
            << QStringList{"context Home 15"} << QStringList();
        // Cancelling must leave all four uses in place, the completed task included.
        QTest::newRow("open tasks, cancelled")
            << true << qint64(QVAlertAnswerCancel) << false << QStringList{"ask 18"} << QStringList() << QStringList()
            << QStringList{"A", "B", "Done", "P"};
        // The prepared answer is Cancel, so a true result also proves that the question was not
        // asked. An open project alone does not trigger it.
        QTest::newRow("no open task asks nothing")
            << false << qint64(QVAlertAnswerCancel) << true << QStringList()
            << QStringList{"project P 100", "context Home 200"} << QStringList{"context Home 15"} << QStringList();
    }

    void deleteWithCheck()
    {
        QFETCH(bool, withTasks);
        QFETCH(qint64, answer);
        QFETCH(bool, result);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, ops);
        QFETCH(QStringList, edits);
        QFETCH(QStringList, uses);

        const ContextPtr context = storedContext("Home");
        if (withTasks) {
            taskInContext("A", context);
            taskInContext("B", context);
            QVBizTaskState::sharedInstance().complete(taskInContext("Done", context));
        }
        projectInContext("P", context);
        // Drops the operations of the setup, so that the comparison below sees only those of the
        // delete.
        clearOperations(m_path);

        // The presenter has to exist before the call: with none in place, the question would count
        // as cancelled.
        RecordingAlertPresenter alerts({answer});
        RecordingObserver observer;
        QCOMPARE(QVBizContext::sharedInstance().deleteWithCheck(context, &observer), result);
        QCOMPARE(alerts.shown(), shown);
        // The question names the context.
        QCOMPARE(alerts.askedNames(), shown.isEmpty() ? QStringList() : QStringList{QStringLiteral("Home")});
        QCOMPARE(operations(m_path), ops);
        QCOMPARE(observer.edits, edits);
        QCOMPARE(usesOfContext(), uses);
        // Deleting keeps the row and only sets zdeleted, so the test looks at the mark and not at
        // the number of rows.
        QCOMPARE(queryPlain(m_path, "select zdeleted is not null from zcontext"), QStringList{result ? "1" : "0"});
    }

    // Without a presenter the question counts as cancelled: nothing is deleted.
    void noPresenterDeletesNothing()
    {
        const ContextPtr context = storedContext("Home");
        taskInContext("A", context);
        clearOperations(m_path);
        QVERIFY(!QVBizContext::sharedInstance().deleteWithCheck(context, nullptr));
        QCOMPARE(operations(m_path), QStringList());
        QCOMPARE(usesOfContext(), QStringList{"A"});
    }

    // The context, its removal from the tasks and projects and their operations go together.
    void failedAppendDeletesNothing()
    {
        const ContextPtr context = storedContext("Home");
        taskInContext("A", context);
        projectInContext("P", context);
        // Must follow the setup, because storing the task and the project appends operations too.
        refuseOperations(m_path);
        QVERIFY(!QVBizContext::sharedInstance().deleteContext(context));
        QCOMPARE(queryPlain(m_path, "select zdeleted is not null from zcontext"), QStringList{"0"});
        QCOMPARE(usesOfContext(), QStringList({"A", "P"}));
    }

    // A task without a project and one in an active project are listed, while one in an inactive
    // project is left out.
    void itemsInContext()
    {
        const ContextPtr context = storedContext("Home");
        taskInContext("Loose", context);
        taskInContext("In active", context, storedProject("Active"));
        const ProjectPtr inactive = storedProject("Inactive");
        taskInContext("In inactive", context, inactive);
        QVBizProject::sharedInstance().deactivateProject(inactive);
        // The task row has its own column for the project's active state. Writing it directly
        // means the result does not depend on deactivateProject updating that column.
        execPlain(m_path, "update ztask set zproject_active = 0 where ztitle = 'In inactive'");
        QStringList titles;
        for (const TaskPtr &task : QVBizContext::sharedInstance().itemsInContext(context))
            titles << task->title();
        // Sorted because the order of the items is not what is checked here.
        titles.sort();
        QCOMPARE(titles, QStringList({"In active", "Loose"}));
    }
};

QUORVA_TEST_MAIN(TestQVBizContext)
#include "tst_QVBizContext.moc"
