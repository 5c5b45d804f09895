/*
 * Drives the rule services for subtasks, comments and audio notes against a store and checks the
 * outcomes of a call: its return value, the rows written and the operations queued. init() opens
 * the store and keeps its path in m_path; the tests then call the services through their shared
 * instances and read the result back with plain SQL through that path. A refused or failed save is
 * expected to leave neither a row nor a queued operation.
 */
#include "RuleTestFixture.h"

#include "Audio.h"
#include "QVBizAudio.h"
#include "QVBizComment.h"
#include "QVBizSubTask.h"
#include "QVDBSubtask.h"
#include "SubTask.h"
#include "TaskComment.h"

using namespace RuleTest;

namespace {

const QString kClef = QString::fromUtf8("\xF0\x9D\x84\x9E");   // one character, two UTF-16 units

SubTaskPtr newSubTask(const QString &title, const QString &taskId = QStringLiteral("task-1"))
{
    auto subtask = std::make_shared<SubTask>();
    subtask->setTitle(title);
    subtask->setTaskId(taskId);
    return subtask;
}

} // namespace

// Subtasks, comments and audio notes of a task.
class TestQVBizSubTask : public QObject
{
    Q_OBJECT

    QString m_path;

    // Gives the queued operations in the order they were appended, the two columns joined by a
    // bar: a created subtask (item type 27, operation 1) reads "27|1".
    QStringList opCodes() const
    {
        return queryPlain(m_path, "select zitemtype, zoptype from ZOperationLogs order by z_pk");
    }

private Q_SLOTS:
    // Qt Test runs this before each data row too, so a row can expect the full contents of the
    // tables, not just its own additions.
    void init()
    {
        m_path = openRuleStore();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { closeRuleStore(); }

    void saveSubTask_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("logged");

        const QString t255(255, 't');
        QTest::newRow("trimmed") << "  Buy milk\n" << "task-1" << true << "Buy milk" << QString();
        QTest::newRow("255 kept whole") << t255 << "task-1" << true << t255 << QString();
        QTest::newRow("300 cut to 255") << QString(300, 't') << "task-1" << true << t255
                                        << "Saving a subtask title too long, truncating";
        // 254 letters and the two units of the clef make 256. A cut at 255 would fall between the
        // halves of the surrogate pair, so 254 units are left.
        QTest::newRow("a cut never splits a pair") << (QString(254, 't') + kClef) << "task-1" << true
                                                   << QString(254, 't') << "Saving a subtask title too long";
        // Trimming leaves nothing of this title, and the refusal is logged with the text of the
        // failed check.
        QTest::newRow("spaces only refused") << "   " << "task-1" << false << QString()
                                             << "![NSString isBlank:subTask.title]";
        QTest::newRow("no task refused") << "Buy milk" << "" << false << QString()
                                         << "![NSString isBlank:subTask.taskId]";
    }

    void saveSubTask()
    {
        QFETCH(QString, title);
        QFETCH(QString, taskId);
        QFETCH(bool, result);
        QFETCH(QString, stored);
        QFETCH(QString, logged);

        const SubTaskPtr subtask = newSubTask(title, taskId);
        QCOMPARE(QVBizSubTask::sharedInstance().saveSubTask(subtask), result);
        QCOMPARE(queryPlain(m_path, "select ztitle from zsubtask"), result ? QStringList{stored} : QStringList());
        QCOMPARE(opCodes(), result ? QStringList{"27|1"} : QStringList());
        if (!logged.isEmpty())
            QCOMPARE(logLines(logged).size(), 1);
    }

    void newCompletedSubTask()
    {
        const SubTaskPtr subtask = newSubTask("Done already");
        subtask->setCompleted(localDate(2026, 1, 1));
        QVERIFY(QVBizSubTask::sharedInstance().saveSubTask(subtask));
        // The completion date given before the first save gives way to the creation date, and the
        // subtask is queued as one create, with no separate completion (27|600).
        QCOMPARE(subtask->completed(), subtask->created());
        QCOMPARE(opCodes(), QStringList{"27|1"});
    }

    void stateChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("row");   // completed, deleted
        QTest::newRow("complete") << "complete" << "task-1" << QStringList{"27|600"} << "1|0";
        // The subtask is still open here: uncompleting it succeeds all the same and queues its
        // operation.
        QTest::newRow("uncomplete") << "uncomplete" << "task-1" << QStringList{"27|700"} << "0|0";
        QTest::newRow("delete keeps the row") << "delete" << "task-1" << QStringList{"27|200"} << "0|1";
        QTest::newRow("no task refused") << "complete" << "" << QStringList() << "0|0";
    }

    void stateChanges()
    {
        QFETCH(QString, action);
        QFETCH(QString, taskId);
        QFETCH(QStringList, ops);
        QFETCH(QString, row);

        const SubTaskPtr subtask = newSubTask("Step");
        QVERIFY(QVBizSubTask::sharedInstance().saveSubTask(subtask));
        clearOperations(m_path);
        // Set after the save, because saveSubTask() refuses a subtask without a task. The stored
        // row keeps task-1; the change is to the object handed to the service.
        subtask->setTaskId(taskId);
        QVBizSubTask &subtasks = QVBizSubTask::sharedInstance();
        const bool done = action == "complete"     ? subtasks.completeSubTask(subtask)
                          : action == "uncomplete" ? subtasks.uncompleteSubTask(subtask)
                                                   : subtasks.deleteSubTask(subtask);
        QCOMPARE(done, !ops.isEmpty());
        QCOMPARE(opCodes(), ops);
        QCOMPARE(queryPlain(m_path, "select zcompleted is not null, zdeleted is not null from zsubtask"),
                 QStringList{row});
    }

    void failedAppendStoresNothing()
    {
        // With appends to the operation log refused, a service has to fail as a whole: the sum of
        // the three counts is 0 only if none of the tables kept a row.
        refuseOperations(m_path);
        QVERIFY(!QVBizSubTask::sharedInstance().saveSubTask(newSubTask("Step")));
        auto comment = std::make_shared<TaskComment>();
        comment->setContent("Hello");
        comment->setTaskId("task-1");
        QVERIFY(!QVBizComment::sharedInstance().saveTaskComment(comment));
        QVERIFY(!QVBizAudio::sharedInstance().saveAudio(std::make_shared<Audio>()));
        QCOMPARE(queryPlain(m_path, "select (select count(*) from zsubtask) + (select count(*) from ztaskcomment)"
                                    " + (select count(*) from zaudio)"),
                 QStringList{"0"});
    }

    void comments_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("withUuid");
        QTest::addColumn<bool>("saved");
        QTest::newRow("new") << "Hello" << false << true;
        QTest::newRow("spaces count as content") << "  " << false << true;
        QTest::newRow("empty refused") << "" << false << false;
        // A comment that already has a uuid counts as stored, and saveTaskComment() refuses it.
        QTest::newRow("stored one refused") << "Hello" << true << false;
    }

    void comments()
    {
        QFETCH(QString, content);
        QFETCH(bool, withUuid);
        QFETCH(bool, saved);
        auto comment = std::make_shared<TaskComment>();
        comment->setContent(content);
        comment->setTaskId("task-1");
        if (withUuid)
            comment->setUuid("existing");
        QCOMPARE(QVBizComment::sharedInstance().saveTaskComment(comment), saved);
        QCOMPARE(opCodes(), saved ? QStringList{"70|1"} : QStringList());
        if (!saved)
            return;
        QVERIFY(QVBizComment::sharedInstance().hideComment(comment));
        QCOMPARE(opCodes(), QStringList({"70|1", "70|701"}));
        QCOMPARE(queryPlain(m_path, "select zhidden is not null from ztaskcomment"), QStringList{"1"});

        // The content matters for hiding as well: the stored comment is refused once its content
        // is empty.
        comment->setContent(QString());
        QVERIFY(!QVBizComment::sharedInstance().hideComment(comment));
    }

    void audio()
    {
        auto audio = std::make_shared<Audio>();
        audio->setTaskId("task-1");
        QVERIFY(QVBizAudio::sharedInstance().saveAudio(audio));
        QVERIFY(!audio->uuid().isEmpty());
        QCOMPARE(audio->created(), QVDate::now());
        // The first save gave the note a uuid; a second save of the same object is refused, and
        // the log keeps its single create.
        QVERIFY(!QVBizAudio::sharedInstance().saveAudio(audio));
        QCOMPARE(opCodes(), QStringList{"210|1"});
    }
};

// The generated moc code has to follow the class in the same source, since Q_OBJECT is used in a
// .cpp and not in a header.
QUORVA_TEST_MAIN(TestQVBizSubTask)
#include "tst_QVBizSubTask.moc"
