/*
 * Checks how entities travel through a drag: writing puts a small property list into the mime
 * data, and reading uses its uuid to load the entity from the database. Titles and other contents
 * thus come from the stored row, while the place in a list comes from the drag. A fresh database
 * is filled once before the first test, and the tests only read from it, so they don't depend on
 * their order. Rows that must fail cover damaged lists, unknown entities and types that aren't
 * read.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Context.h"
#include "Goal.h"
#include "KWPasteboard.h"
#include "Project.h"
#include "QVKeys.h"
#include "QVPropertyListConversion.h"
#include "SubTask.h"
#include "Task.h"

#include <QMimeData>

using namespace DatabaseTest;

namespace {

// The task and its repeat instance share this uuid, so the repeat number alone tells them apart.
const QString kTaskId = QStringLiteral("TASK-1");
const QString kInstanceNo = QStringLiteral("20261214");

// An empty repeatNo stands for the task itself, any other value for one of its repeat instances.
TaskPtr newTask(const QString &uuid, const QString &repeatNo, const QString &title)
{
    auto task = std::make_shared<Task>();
    task->setUuid(uuid);
    task->setRepeatNo(repeatNo);
    task->setTitle(title);
    return task;
}

// A task placed in a list, as the list model leaves it before a drag.
TaskPtr placedTask(const QString &repeatNo, qint64 contextPosition)
{
    // The title "placed" is never stored, so a test that reads back "master" or "instance" knows
    // that the title came from the database.
    TaskPtr task = newTask(kTaskId, repeatNo, QStringLiteral("placed"));
    task->setComparableGroupName(QStringLiteral("Today"));
    task->setComparableSubgroupName(QStringLiteral("Morning"));
    task->setContextPosition(contextPosition);
    return task;
}

// The property list an entity puts on a drag, read back from the data's plain text.
template <class T>
QVariantMap listOnDrag(const T &object)
{
    QMimeData data;
    // A failed write and text that can't be parsed both give an empty map. The expected maps all
    // hold at least a uuid, so either failure shows up in the comparison.
    if (!KWPasteboard::writeObject(data, object))
        return {};
    return QVPlistMapFromData(data.data(KWPasteboard::TypeText)).value_or(QVariantMap());
}

} // namespace

class TestKWPasteboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. If a check fails here, QtTest skips the test functions, so none
    // of them runs against a half-filled database.
    void initTestCase()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        // The task itself and one of its repeat instances, stored with different titles.
        QVERIFY(QVDatabase::current()->dbTask().save(newTask(kTaskId, {}, QStringLiteral("master")), true));
        // Saving under the same uuid with a repeat number must add a second row and not replace
        // the first; tasksReadBack() looks for both.
        QVERIFY(QVDatabase::current()->dbTask().save(newTask(kTaskId, kInstanceNo, QStringLiteral("instance")), true));

        auto project = std::make_shared<Project>();
        project->setUuid(QStringLiteral("PROJECT-1"));
        project->setTitle(QStringLiteral("Move house"));
        QVERIFY(QVDatabase::current()->dbProject().save(project, true));
        auto context = std::make_shared<Context>();
        context->setUuid(QStringLiteral("CONTEXT-1"));
        context->setTitle(QStringLiteral("@home"));
        QVERIFY(QVDatabase::current()->dbContext().save(context, true));
        auto goal = std::make_shared<Goal>();
        goal->setUuid(QStringLiteral("GOAL-1"));
        goal->setTitle(QStringLiteral("Fit"));
        QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
        auto subtask = std::make_shared<SubTask>();
        subtask->setUuid(QStringLiteral("SUB-1"));
        // otherKindsReadBack() reads this task id back to prove that the subtask was loaded, as
        // the drag carries its uuid alone.
        subtask->setTaskId(kTaskId);
        QVERIFY(QVDatabase::current()->dbSubTask().save(subtask, true));
    }

    // The keys each kind writes: placement keys for tasks and projects, the uuid alone otherwise.
    void propertyLists()
    {
        // A task without names or repeat number writes neither of them, but the position is
        // written even when it is 0.
        const QVariantMap plainTask = listOnDrag(*newTask(kTaskId, {}, {}));
        QCOMPARE(plainTask, (QVariantMap{{QVKeyObjectUUID, kTaskId}, {QStringLiteral("contextPosition"), 0LL}}));

        // With everything set, all five keys appear, and a negative position keeps its sign.
        const QVariantMap instance = listOnDrag(*placedTask(kInstanceNo, -7));
        QCOMPARE(instance, (QVariantMap{{QVKeyObjectUUID, kTaskId},
                                        {QStringLiteral("repeatNo"), kInstanceNo},
                                        {QStringLiteral("groupName"), QStringLiteral("Today")},
                                        {QStringLiteral("subgroupName"), QStringLiteral("Morning")},
                                        {QStringLiteral("contextPosition"), -7LL}}));

        Project project;
        project.setUuid(QStringLiteral("PROJECT-1"));
        project.setRepeatNo(QStringLiteral("20260101"));   // projects never carry a repeat number
        project.setComparableGroupName(QStringLiteral("Next"));
        QCOMPARE(listOnDrag(project), (QVariantMap{{QVKeyObjectUUID, QStringLiteral("PROJECT-1")},
                                                   {QStringLiteral("groupName"), QStringLiteral("Next")},
                                                   {QStringLiteral("contextPosition"), 0LL}}));

        Context context;
        context.setUuid(QStringLiteral("CONTEXT-1"));
        context.setTitle(QStringLiteral("@home"));
        // The title was set but isn't written; a context is identified by its uuid alone.
        QCOMPARE(listOnDrag(context), (QVariantMap{{QVKeyObjectUUID, QStringLiteral("CONTEXT-1")}}));
        Goal goal;
        goal.setUuid(QStringLiteral("GOAL-1"));
        QCOMPARE(listOnDrag(goal), (QVariantMap{{QVKeyObjectUUID, QStringLiteral("GOAL-1")}}));
        SubTask subtask;
        subtask.setUuid(QStringLiteral("SUB-1"));
        subtask.setTitle(QStringLiteral("milk"));
        QCOMPARE(listOnDrag(subtask), (QVariantMap{{QVKeyObjectUUID, QStringLiteral("SUB-1")}}));
    }

    // A drag offers plain text, UTF-8 plain text and the private type, all with the same list.
    void offeredTypes()
    {
        QMimeData data;
        QVERIFY(KWPasteboard::writeObject(data, *newTask(kTaskId, {}, {})));
        // The private type is read first and checked for content, since three equal but empty
        // values would otherwise pass the comparisons below.
        const QByteArray content = data.data(KWPasteboard::TypePrivate);
        QVERIFY(!content.isEmpty());
        QCOMPARE(data.data(KWPasteboard::TypeText), content);
        QCOMPARE(data.data(KWPasteboard::TypeUTF8PlainText), content);
        QCOMPARE(Task::readingOptionsForType(KWPasteboard::TypeUTF8PlainText), KWPasteboard::ReadingAsPropertyList);
        QCOMPARE(Goal::readingOptionsForType(KWPasteboard::TypeText), KWPasteboard::ReadingAsPropertyList);
    }

    // Without a repeat number the task itself is found even though an instance is stored too; an
    // instance reads back as that instance. The placement comes back at full 64-bit width.
    void tasksReadBack()
    {
        QMimeData master;
        // 5000000000 is larger than 4294967295, the highest unsigned 32-bit value, so a position
        // cut to 32 bits on the way would come back changed.
        QVERIFY(KWPasteboard::writeObject(master, *placedTask({}, 5000000000LL)));
        const TaskPtr readMaster = KWPasteboard::readObject<Task>(master);
        QVERIFY(readMaster);
        // Both rows match the uuid, and the missing repeat number has to lead to the task itself.
        QCOMPARE(readMaster->title(), QStringLiteral("master"));
        QVERIFY(readMaster->repeatNo().isEmpty());
        QCOMPARE(readMaster->contextPosition(), 5000000000LL);
        // These names were never stored with the task; they can come only from the property list
        // on the drag.
        QCOMPARE(readMaster->comparableGroupName(), QStringLiteral("Today"));
        QCOMPARE(readMaster->comparableSubgroupName(), QStringLiteral("Morning"));

        QMimeData instance;
        QVERIFY(KWPasteboard::writeObject(instance, *placedTask(kInstanceNo, 0)));
        const TaskPtr readInstance = KWPasteboard::readObject<Task>(instance);
        QVERIFY(readInstance);
        QCOMPARE(readInstance->title(), QStringLiteral("instance"));
        QCOMPARE(readInstance->repeatNo(), kInstanceNo);
    }

    // The written objects carry a uuid and at most their placement. A title or task id on the
    // object read back therefore shows that it was loaded from the database.
    void otherKindsReadBack()
    {
        Project project;
        project.setUuid(QStringLiteral("PROJECT-1"));
        project.setContextPosition(5000000000LL);
        project.setComparableSubgroupName(QStringLiteral("Afternoon"));
        QMimeData projectData;
        QVERIFY(KWPasteboard::writeObject(projectData, project));
        const ProjectPtr readProject = KWPasteboard::readObject<Project>(projectData);
        QVERIFY(readProject);
        QCOMPARE(readProject->title(), QStringLiteral("Move house"));
        QCOMPARE(readProject->contextPosition(), 5000000000LL);
        // The project had no group name, so the key was left out and the value comes back null,
        // not as an empty string.
        QVERIFY(readProject->comparableGroupName().isNull());
        QCOMPARE(readProject->comparableSubgroupName(), QStringLiteral("Afternoon"));

        Context context;
        context.setUuid(QStringLiteral("CONTEXT-1"));
        QMimeData contextData;
        QVERIFY(KWPasteboard::writeObject(contextData, context));
        const ContextPtr readContext = KWPasteboard::readObject<Context>(contextData);
        QVERIFY(readContext);
        QCOMPARE(readContext->title(), QStringLiteral("@home"));

        Goal goal;
        goal.setUuid(QStringLiteral("GOAL-1"));
        QMimeData goalData;
        QVERIFY(KWPasteboard::writeObject(goalData, goal));
        const GoalPtr readGoal = KWPasteboard::readObject<Goal>(goalData);
        QVERIFY(readGoal);
        QCOMPARE(readGoal->title(), QStringLiteral("Fit"));

        SubTask subtask;
        subtask.setUuid(QStringLiteral("SUB-1"));
        QMimeData subtaskData;
        QVERIFY(KWPasteboard::writeObject(subtaskData, subtask));
        const SubTaskPtr readSubtask = KWPasteboard::readObject<SubTask>(subtaskData);
        QVERIFY(readSubtask);
        QCOMPARE(readSubtask->taskId(), kTaskId);
    }

    // Nothing is read for a missing entity, a repeat instance that is not stored, a list without
    // a uuid, content that is no property list, or data without a readable type.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("content");
        const auto xml = [](const QVariantMap &map) { return QVPlistXMLFromMap(map).value_or(QByteArray()); };
        QTest::newRow("unknown uuid") << KWPasteboard::TypeText.toUtf8()
                                      << xml({{QVKeyObjectUUID, QStringLiteral("NOPE")}});
        // The uuid itself is stored, but not with this repeat number. Reading must give nothing
        // and not fall back to the task itself.
        QTest::newRow("instance only in a list")
            << KWPasteboard::TypeText.toUtf8()
            << xml({{QVKeyObjectUUID, kTaskId}, {QStringLiteral("repeatNo"), QStringLiteral("20270101")}});
        // A position alone doesn't identify an entity, so the list is valid but of no use.
        QTest::newRow("no uuid") << KWPasteboard::TypeText.toUtf8()
                                 << xml({{QStringLiteral("contextPosition"), 3LL}});
        // The key is present, but its value is a number and not a string.
        QTest::newRow("uuid of another kind") << KWPasteboard::TypeText.toUtf8()
                                              << xml({{QVKeyObjectUUID, 42LL}});
        // The text is the uuid of a stored task, yet bare text doesn't count as a property list.
        QTest::newRow("plain words") << KWPasteboard::TypeText.toUtf8() << QByteArray("TASK-1");
        // The list is complete and names a stored task, but reading doesn't look under the private
        // type.
        QTest::newRow("private type only")
            << KWPasteboard::TypePrivate.toUtf8() << xml({{QVKeyObjectUUID, kTaskId}});
        // The quotes belong to the value that is compared, so it matches no stored uuid.
        QTest::newRow("quotes and Unicode are looked up, not pasted")
            << KWPasteboard::TypeText.toUtf8() << xml({{QVKeyObjectUUID, QStringLiteral("x' or '1'='1 ✓")}});
    }

    void unreadable()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, content);
        // A task reads UTF-8 plain text only; offer the content under both text types.
        QMimeData data;
        data.setData(QString::fromUtf8(type), content);
        // The private row is left under its one type, as adding a text type would make its list
        // readable.
        if (type == KWPasteboard::TypeText.toUtf8())
            data.setData(KWPasteboard::TypeUTF8PlainText, content);
        // The same data is tried as three kinds, because each has its own reading code and its own
        // table to search.
        QVERIFY(!KWPasteboard::readObject<Task>(data));
        QVERIFY(!KWPasteboard::readObject<Project>(data));
        QVERIFY(!KWPasteboard::readObject<Goal>(data));
    }

    // Tasks and subtasks are read from UTF-8 plain text; projects, contexts and goals from any
    // plain text, UTF-8 included.
    void readableTypes()
    {
        // Each data object offers exactly one type, so a success or a failure can be traced to
        // that type.
        QMimeData plainOnly;
        plainOnly.setData(KWPasteboard::TypeText,
                          *QVPlistXMLFromMap({{QVKeyObjectUUID, QStringLiteral("GOAL-1")}}));
        QVERIFY(KWPasteboard::readObject<Goal>(plainOnly));

        QMimeData utf8Only;
        utf8Only.setData(KWPasteboard::TypeUTF8PlainText,
                         *QVPlistXMLFromMap({{QVKeyObjectUUID, QStringLiteral("GOAL-1")}}));
        QVERIFY(KWPasteboard::readObject<Goal>(utf8Only));

        QMimeData taskPlainOnly;
        taskPlainOnly.setData(KWPasteboard::TypeText, *QVPlistXMLFromMap({{QVKeyObjectUUID, kTaskId}}));
        // The task is stored and the list is complete, so only the type can be the reason that
        // nothing is read.
        QVERIFY(!KWPasteboard::readObject<Task>(taskPlainOnly));
    }
};

QUORVA_TEST_MAIN(TestKWPasteboard)
#include "tst_KWPasteboard.moc"
