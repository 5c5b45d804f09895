/*
 * Exercises the operation log, the queue in which local changes wait for upload, against a fresh
 * database for every test function and data row. Tests write operations as short texts, which
 * parseOperation turns into objects, and append them through QVOperation. They then check three
 * things: what getTopOperation and removeOpLog give back, what the ZOperationLogs table holds when
 * read with plain SQL, and what the notification centre announced. Later tests add
 * QVOperationTransaction, which ties a stored change to its operation, and the undoing of a task's
 * conversion into a project.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Project.h"
#include "QVDBProject.h"
#include "QVDBSubtask.h"
#include "QVDBTask.h"
#include "QVDBTaskComment.h"
#include "QVNotificationCenter.h"
#include "QVOperation.h"
#include "QVOperationTransaction.h"
#include "SubTask.h"
#include "Task.h"
#include "TaskComment.h"
#include "UserAvatar.h"

#include <nlohmann/json.hpp>

using namespace DatabaseTest;

namespace {

// One recorded operation of a scenario: "itemType/opType/uuid/extraId", extraId "~" for none.
QVOperation parseOperation(const QString &text)
{
    // The text puts the item type first while the constructor takes the operation type first,
    // hence parts[1] before parts[0]. All three slashes must be present, since four parts are read
    // unchecked. "50/100/T1/~" gives a null extra id, "50/100/T1/" an empty one, and the log
    // treats the two differently in places.
    const QStringList parts = text.split(QLatin1Char('/'));
    return QVOperation(parts[1].toInt(), parts[0].toInt(), parts[2], parts[3] == "~" ? QString() : parts[3]);
}

// Inverse of parseOperation, so results compare directly with the texts that were recorded. A null
// extra id becomes "~" and an empty one leaves nothing after the last slash, which keeps the two
// apart in a failure message too.
QString label(const QVOperation &operation)
{
    // The four-argument form of arg fills all places in one pass, so a percent sign inside a uuid
    // or extra id is not taken for another place marker.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(QString::number(operation.itemType()), QString::number(operation.opType()), operation.uuid(),
             operation.extraId().isNull() ? QStringLiteral("~") : operation.extraId());
}

// Records the announcements posted while it lives.
struct Announcements
{
    // Filled in the order of the announcements. The lambda below holds the address of this object,
    // so the object has to stay where it was constructed until its destructor disconnects.
    QList<QVOperation> operations;
    QMetaObject::Connection connection;
    Announcements()
    {
        // With no context object given, the lambda runs directly in the emitting call, so a test
        // can look at the list right after the append. It also means Qt does not end the
        // connection by itself when this struct goes, which is why the handle is kept.
        connection = QObject::connect(&QVNotificationCenter::defaultCenter(), &QVNotificationCenter::notified,
                                      [this](const QString &name, const QVariantMap &info) {
                                          // The centre sends its notifications through one signal,
                                          // told apart by name; others must not count as appended
                                          // operations.
                                          if (name == QVNotificationNameQVOperationAppend)
                                              operations << info.value(QVKeyNotificationUserInfoOperation)
                                                                .value<QVOperation>();
                                      });
    }
    ~Announcements() { QObject::disconnect(connection); }
};

// Saves a task straight through the task table, which records no operation of its own: the tests
// that count log rows afterwards see just those they append themselves. A null projectId leaves
// the task's project untouched.
TaskPtr storedTask(const QString &uuid, const QString &title, const QString &projectId = QString())
{
    auto task = std::make_shared<Task>();
    task->setUuid(uuid);
    task->setTitle(title);
    if (!projectId.isNull())
        task->setProjectId(projectId);
    QVDatabase::current()->dbTask().save(task, false);
    return task;
}

} // namespace

class TestQVOperation : public QObject
{
    Q_OBJECT

    QString m_path;

    // Log content in recording order, one "itemType|opType|itemId|extraId" text per row. Reading
    // by SQL shows rows that getTopOperation would pass over, and ifnull keeps a null extra id
    // ("~") distinct from an empty one.
    QStringList rows() const
    {
        return queryPlain(m_path, QStringLiteral("select zitemtype, zoptype, zitemid, ifnull(zextraid, '~') "
                                                 "from ZOperationLogs order by z_pk"));
    }

    // Uploads everything, as the synchroniser does, and answers what went in order.
    static QStringList drain()
    {
        // Each round takes the top operation and removes it, which also drops the rows it stands
        // for, so the next round sees a different top. The label is added before the removal, so a
        // failed removal still shows what was being sent. The limit of 50 ends the loop should
        // removal succeed without taking the row away.
        QStringList sent;
        while (const std::optional<QVOperation> top = QVOperation::getTopOperation()) {
            sent << label(*top);
            if (!QVOperation::removeOpLog(*top) || sent.size() > 50)
                break;
        }
        return sent;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The log restarts so that logLines counts
    // the messages of the current test alone; a failed check here makes Qt Test skip the test
    // itself.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // Each row pairs a recording order with the upload order expected from it. Operations with the
    // same item type, operation type, item and extra id form a group that goes up once,
    // represented by its newest row; groups go by item type first, then by the position of that
    // row.
    void uploadOrder_data()
    {
        QTest::addColumn<QStringList>("recorded");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("three updates of one task go once")
            << QStringList{"50/100/T1/~", "50/100/T1/~", "50/100/T1/~"} << QStringList{"50/100/T1/~"};
        QTest::newRow("lowest item type first, whatever the recording order")
            << QStringList{"50/1/T1/~", "40/1/P1/~", "1/100/B1/~"}
            << QStringList{"1/100/B1/~", "40/1/P1/~", "50/1/T1/~"};
        // The 600 group has rows 2 and 4, the 700 group row 3. Placed by their newest rows, 700
        // goes before 600, so the server finishes in the state recorded last. Placing groups by
        // their oldest row would send 600 first and end in 700.
        QTest::newRow("toggled state ends in the last local state")
            << QStringList{"50/1/T1/~", "50/600/T1/~", "50/700/T1/~", "50/600/T1/~"}
            << QStringList{"50/1/T1/~", "50/700/T1/~", "50/600/T1/~"};
        // The null group's newest row is 3 and the empty one's is 2, so the empty one goes first.
        // Its removal may take row 1 along, but must leave row 3, which is newer than the
        // operation sent.
        QTest::newRow("none and empty extra id chosen apart, removed together")
            << QStringList{"50/100/T1/~", "50/100/T1/", "50/100/T1/~"}
            << QStringList{"50/100/T1/", "50/100/T1/~"};
        // The extra id names one occurrence of T1, so sending one must neither replace nor remove
        // the operations of another occurrence or of the task without one.
        QTest::newRow("instances are their own groups")
            << QStringList{"50/100/T1/20261214", "50/100/T1/~", "50/100/T1/20261215"}
            << QStringList{"50/100/T1/20261214", "50/100/T1/~", "50/100/T1/20261215"};
        // Both rows have identical keys, yet both must go up: a batch is not summed up by its key,
        // so folding them would lose the first one's work.
        QTest::newRow("a batch operation removes only its own row")
            << QStringList{"50/730/ALL/~", "50/730/ALL/~"} << QStringList{"50/730/ALL/~", "50/730/ALL/~"};
    }

    // Beyond the order, the closing check on rows shows that superseded rows were really deleted,
    // not merely skipped when the top was chosen.
    void uploadOrder()
    {
        QFETCH(QStringList, recorded);
        QFETCH(QStringList, sent);
        for (const QString &text : recorded)
            QVERIFY(QVOperation::appendOpLog(parseOperation(text)));
        QCOMPARE(drain(), sent);
        QCOMPARE(rows(), QStringList());
    }

    // The top stands for the first two appends. Removing it must stop at its own row number: the
    // third append has the same key but a higher number, and deleting it would lose an edit made
    // after the upload had begun.
    void rowRecordedDuringUploadStaysQueued()
    {
        QVERIFY(QVOperation::appendOpLog(parseOperation("50/100/T1/~")));
        QVERIFY(QVOperation::appendOpLog(parseOperation("50/100/T1/~")));
        const std::optional<QVOperation> top = QVOperation::getTopOperation();
        QVERIFY(top);
        QVERIFY(top->localId() > 0);
        QVERIFY(QVOperation::appendOpLog(parseOperation("50/100/T1/~")));   // during the upload
        QVERIFY(QVOperation::removeOpLog(*top));
        QCOMPARE(rows(), QStringList{"50|100|T1|~"});
        const std::optional<QVOperation> next = QVOperation::getTopOperation();
        QVERIFY(next);
        QVERIFY(next->localId() > top->localId());
    }

    void storedFieldsRoundTrip()
    {
        // An empty but non-null extra id is chosen to see that storage does not turn it into null.
        // The fraction .25 has an exact binary form, so the date can be compared for equality
        // after the round trip.
        QVOperation operation(OpTypeBatchArchive, ItemTypeTask, QStringLiteral("ALL"), QStringLiteral(""),
                              QVDate::fromTimeIntervalSince1970(1700000000.25));
        operation.setRelatedData(QStringLiteral("{\"objects\":[\"a\",\"b\"]}"));
        QVERIFY(QVOperation::appendOpLog(operation));
        const std::optional<QVOperation> top = QVOperation::getTopOperation();
        QVERIFY(top);
        QVOperation expected = operation;
        // Row number and token are assigned when the operation is stored, so the expected value
        // borrows them from the row read back; the comparison is then about the fields the caller
        // set.
        expected.setLocalId(top->localId());
        expected.setToken(top->token());
        QCOMPARE(*top, expected);
        QCOMPARE(top->token().size(), 32);
        QVERIFY(!top->extraId().isNull());
    }

    // A record names its row by number and token: a row that takes the number again (the log
    // numbering afresh after the store lost writes) is another operation. A record without token
    // (kept by an earlier version) names a row logged without token, until that row gets one of
    // its own when asked. A log that cannot be read tells nothing.
    void rowsAreKnownByTheirToken()
    {
        // isStillQueued has three answers: true, false, and an empty optional when the log cannot
        // be read. These constants let QCOMPARE tell them apart.
        const std::optional<bool> yes = true, no = false;
        QVERIFY(QVOperation::appendOpLog(parseOperation("50/100/T1/~")));
        const std::optional<QVOperation> sent = QVOperation::getTopOperation();
        QVERIFY(sent);
        QCOMPARE(QVOperation::isStillQueued(*sent), yes);
        QVOperation untokened = *sent;
        untokened.setToken(QString());
        QCOMPARE(QVOperation::isStillQueued(untokened), no);

        // Clearing sqlite_sequence as well resets the autoincrement counter. With the rows alone
        // deleted, the next append would get a fresh higher number and the clash of numbers tested
        // here would not arise.
        execPlain(m_path, QStringLiteral("delete from ZOperationLogs; delete from sqlite_sequence"));
        QVERIFY(QVOperation::appendOpLog(parseOperation("50/100/T1/~")));
        const std::optional<QVOperation> again = QVOperation::getTopOperation();
        QVERIFY(again);
        QCOMPARE(again->localId(), sent->localId());
        QVERIFY(again->token() != sent->token());
        QCOMPARE(QVOperation::isStillQueued(*sent), no);
        QCOMPARE(QVOperation::isStillQueued(*again), yes);

        // Stands for a row logged before tokens existed. The record without token now matches,
        // while the one still carrying the row's former token does not.
        execPlain(m_path, QStringLiteral("update ZOperationLogs set ZTOKEN = null"));
        const std::optional<QVOperation> older = QVOperation::getTopOperation();
        QVERIFY(older && older->token().isEmpty());
        QCOMPARE(QVOperation::isStillQueued(*older), yes);
        QCOMPARE(QVOperation::isStillQueued(*again), no);
        QVOperation named = *older;
        // tokenOf gives the row a token and stores it: the second call, made with the same
        // tokenless record, returns the same value. From then on the record named matches and the
        // tokenless older one no longer does.
        named.setToken(QVOperation::tokenOf(*older));
        QCOMPARE(named.token().size(), 32);
        QCOMPARE(QVOperation::tokenOf(*older), named.token());
        QCOMPARE(QVOperation::isStillQueued(named), yes);
        QCOMPARE(QVOperation::isStillQueued(*older), no);

        // With the database gone the answer has to be empty rather than false, because false would
        // tell the caller that the operation has left the queue.
        QVDatabase::replaceCurrent(nullptr);
        SQLiteManager::sharedInstance().closeDatabase();
        QCOMPARE(QVOperation::isStillQueued(named), std::optional<bool>());
    }

    void emptyLogHasNoTop() { QVERIFY(!QVOperation::getTopOperation()); }

    // Null and empty ids are both refused before anything is stored or announced. Each refusal
    // writes two different messages, so two attempts give two lines of each.
    void emptyItemIdIsRefused()
    {
        Announcements announcements;
        QVERIFY(!QVOperation::appendOpLog(QVOperation(OpTypeUpdate, ItemTypeTask, QString())));
        QVERIFY(!QVOperation::appendOpLog(QVOperation(OpTypeUpdate, ItemTypeTask, QStringLiteral(""))));
        QCOMPARE(rows(), QStringList());
        QVERIFY(announcements.operations.isEmpty());
        QCOMPARE(logLines("QVOperation should has a uuid").size(), 2);
        QCOMPARE(logLines("save refused, a LocalItemOperation with Empty UUID").size(), 2);
    }

    // appendOpOfTask takes the extra id from the task's repeat number, so completing one
    // occurrence is queued under 20261214. Outside a transaction the announcement comes with the
    // append itself.
    void appendsAreAnnounced()
    {
        Announcements announcements;
        auto task = std::make_shared<Task>();
        task->setUuid(QStringLiteral("T1"));
        task->setRepeatNo(QStringLiteral("20261214"));
        QVERIFY(QVOperation::appendOpOfTask(*task, OpTypeComplete));
        QCOMPARE(announcements.operations.size(), 1);
        QCOMPARE(label(announcements.operations.first()), QStringLiteral("50/600/T1/20261214"));
    }

    // An avatar or review edit recorded while the same kind of row waits (perhaps being uploaded)
    // is kept; a download of an avatar is stored without announcement.
    void avatarEditsAreAlwaysKept()
    {
        Announcements announcements;
        UserAvatar avatar;
        avatar.setUserId(QStringLiteral("U1"));
        avatar.setImageId(QStringLiteral("I1"));
        QVERIFY(QVOperation::appendOpOfAvatar(avatar, OpTypeUpdate));
        const std::optional<QVOperation> inFlight = QVOperation::getTopOperation();
        QVERIFY(inFlight);
        // Same key as the operation in flight. It must get a row of its own, since removing the
        // one in flight would otherwise take this edit with it. The image id serves as the extra
        // id, as the remaining row shows.
        QVERIFY(QVOperation::appendOpOfAvatar(avatar, OpTypeUpdate));
        QVERIFY(QVOperation::removeOpLog(*inFlight));
        QCOMPARE(rows(), QStringList{"300|100|U1|I1"});
        QCOMPARE(announcements.operations.size(), 2);

        // The download adds a row, making two, but the number of announcements stays at two.
        QVERIFY(QVOperation::appendOpOfAvatar(avatar, OpTypeDownload));
        QCOMPARE(rows().size(), 2);
        QCOMPARE(announcements.operations.size(), 2);
        QVERIFY(QVOperation::isOpExist(QStringLiteral("U1"), ItemTypeAvatar, OpTypeDownload));
        QVERIFY(!QVOperation::isOpExist(QStringLiteral("U1"), ItemTypeAvatar, OpTypeDelete));
    }

    // An empty array and a bare string are refused as queries. An accepted query is stored as its
    // JSON text in the item id, with the item type repeated as extra id: 50 for tasks, 40 for
    // projects.
    void findQueries()
    {
        QVERIFY(!QVOperation::appendOpOfFindTaskConfirm(nlohmann::json::array()));
        QVERIFY(!QVOperation::appendOpOfFindTaskConfirm(nlohmann::json("text")));
        QVERIFY(QVOperation::appendOpOfFindTaskConfirm({{"medias", {{"$ne", nullptr}}}}));
        QVERIFY(QVOperation::appendOpOfFindProjectConfirm({{"medias", {{"$ne", nullptr}}}}));
        QCOMPARE(rows(), (QStringList{"50|1000|{\"medias\":{\"$ne\":null}}|50", "40|1000|{\"medias\":{\"$ne\":null}}|40"}));
    }

    // Operation and item names are looked up separately for the same number: 720 has only an
    // operation name, 240 only an item name. A number without a name comes back as its decimal
    // text, negative ones included.
    void names_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("opName");
        QTest::addColumn<QString>("itemName");
        QTest::newRow("0") << 0 << "NOOP" << "NONE";
        QTest::newRow("2") << 2 << "2" << "2";
        QTest::newRow("701") << 701 << "701" << "701";
        QTest::newRow("720") << 720 << "BATDH_ARCHIVE" << "720";
        QTest::newRow("240") << 240 << "240" << "DailyReview";
        QTest::newRow("unknown") << -5 << "-5" << "-5";
    }

    void names()
    {
        QFETCH(int, value);
        QFETCH(QString, opName);
        QFETCH(QString, itemName);
        QCOMPARE(QVOperation::opType2Str(value), opName);
        QCOMPARE(QVOperation::itemType2Str(value), itemName);
    }

    void removalsByItem()
    {
        for (const char *text : {"50/100/T1/~", "50/100/T1/", "50/100/T1/20261214", "40/100/T1/~", "70/1/C1/~"})
            QVERIFY(QVOperation::appendOpLog(parseOperation(QString::fromLatin1(text))));
        // A null extra id matches null and empty rows alike and ignores the item type: both plain
        // T1 rows of type 50 and the one of type 40 go, while the occurrence 20261214 stays.
        QVERIFY(QVOperation::removeOpLogWithItemId(QStringLiteral("T1"), QString()));
        QCOMPARE(rows(), (QStringList{"50|100|T1|20261214", "70|1|C1|~"}));
        QVERIFY(QVOperation::updateOpLogUUID(QStringLiteral("C1"), QStringLiteral("C2")));
        // The row renamed from C1 to C2 has a null extra id, so this checks the opposite
        // direction: an empty extra id must find a null one.
        QVERIFY(QVOperation::clearOpLogWith(QStringLiteral("C2"), QStringLiteral("")));
        QCOMPARE(rows(), QStringList{"50|100|T1|20261214"});
    }

    // A change and its operation are stored together: rolled back, neither stays and nothing is
    // announced; committed, the announcement follows the commit.
    void transactionHoldsAnnouncements_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }

    void transactionHoldsAnnouncements()
    {
        QFETCH(bool, commit);
        Announcements announcements;
        {
            // The inner block ends the transaction's life before the results are read, so the
            // checks below see the final state.
            QVOperationTransaction transaction;
            QVERIFY(transaction.isActive());
            storedTask(QStringLiteral("T1"), QStringLiteral("Call"));
            QVERIFY(QVOperation::appendOpLog(parseOperation("50/1/T1/~")));
            // Already appended, but not announced: a listener told now could act on a row that a
            // rollback then takes away.
            QVERIFY(announcements.operations.isEmpty());
            if (commit)
                QVERIFY(transaction.commit());
            else
                transaction.rollback();
        }
        QCOMPARE(announcements.operations.size(), commit ? 1 : 0);
        QCOMPARE(rows().size(), commit ? 1 : 0);
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from ztask")), QStringList{commit ? "1" : "0"});
    }

    // A failed append fails the change: the caller rolls back, and the report of the failure is
    // stored after the rollback.
    void failedAppendIsReportedAfterRollback()
    {
        // The trigger makes each insert into the log fail. In SQLite, abort undoes the failing
        // statement but leaves the transaction open, so the task saved before it stays until the
        // caller rolls back.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ZOperationLogs "
                                         "begin select raise(abort, 'refused by test'); end"));
        Announcements announcements;
        {
            QVOperationTransaction transaction;
            storedTask(QStringLiteral("T1"), QStringLiteral("Call"));
            QVERIFY(!QVOperation::appendOpLog(parseOperation("50/1/T1/~")));
            transaction.rollback();
        }
        QVERIFY(announcements.operations.isEmpty());
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from ztask")), QStringList{"0"});
        // The report must outlive the rollback that removes the task; written inside the
        // transaction it would vanish along with it.
        const QStringList reports =
            queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception where zrestype = 'dioperation'"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith("dioperation|appendOpLog, Err "));
        QVERIFY(reports.first().contains("refused by test"));
    }

    // Undoing a pending conversion of T into a project: the project made from it goes even when
    // renamed, another project of T's title stays, hidden children come back.
    void revertOfPendingConversion_data()
    {
        QTest::addColumn<bool>("pendingHide");
        QTest::newRow("pending hide: reverted") << true;
        QTest::newRow("no pending hide: nothing undone") << false;
    }

    // Builds the state after task T became project P1, with T's subtask S turned into task MS,
    // then removes T's operations. Whether a 701 operation for T is still queued decides if the
    // conversion is undone or left alone.
    void revertOfPendingConversion()
    {
        QFETCH(bool, pendingHide);
        const std::shared_ptr<QVDatabase> db = QVDatabase::current();
        const TaskPtr task = storedTask(QStringLiteral("T"), QStringLiteral("Plan"));

        // A decoy with T's title but no link back to T; a search by title would delete it wrongly.
        auto sameName = std::make_shared<Project>();
        sameName->setUuid(QStringLiteral("P0"));
        sameName->setTitle(QStringLiteral("Plan"));
        QVERIFY(db->dbProject().save(sameName, false));
        // Carries a different title, so only its fromTask link leads from T to this project.
        auto made = std::make_shared<Project>();
        made->setUuid(QStringLiteral("P1"));
        made->setTitle(QStringLiteral("Renamed"));
        made->setFromTask(QStringLiteral("T"));
        QVERIFY(db->dbProject().save(made, false));
        // M belongs to P1 but was not made from any part of T, so undoing must keep it and merely
        // clear its project.
        storedTask(QStringLiteral("M"), QStringLiteral("Member"), QStringLiteral("P1"));

        auto subtask = std::make_shared<SubTask>();
        subtask->setUuid(QStringLiteral("S"));
        subtask->setTitle(QStringLiteral("Step"));
        subtask->setTaskId(QStringLiteral("T"));
        subtask->setHidden(QVDate::fromTimeIntervalSince1970(1700000000));
        QVERIFY(db->dbSubTask().save(subtask, false));
        // Linked to S through fromSubtask, which marks it as a product of the conversion, to be
        // deleted when that is undone.
        auto fromSubtask = std::make_shared<Task>();
        fromSubtask->setUuid(QStringLiteral("MS"));
        fromSubtask->setTitle(QStringLiteral("Step"));
        fromSubtask->setFromSubtask(QStringLiteral("S"));
        QVERIFY(db->dbTask().save(fromSubtask, false));

        // C1 is hidden as part of the conversion; C2 was never hidden, so its pending creation has
        // to survive the undoing.
        for (const char *uuid : {"C1", "C2"}) {
            auto comment = std::make_shared<TaskComment>();
            comment->setUuid(QString::fromLatin1(uuid));
            comment->setContent(QStringLiteral("note"));
            comment->setTaskId(QStringLiteral("T"));
            if (QByteArray(uuid) == "C1")
                comment->setHidden(QVDate::fromTimeIntervalSince1970(1700000000));
            QVERIFY(db->dbComment().save(comment, false));
        }

        // Type 1 rows create P1, MS and C2; the 701 rows hide S and C1; 50/100/T is an ordinary
        // update of T. In the first case the hide of T itself follows.
        QStringList recorded{"40/1/P1/~", "50/1/MS/~", "27/701/S/~", "70/701/C1/~", "70/1/C2/~", "50/100/T/~"};
        if (pendingHide)
            recorded << "50/701/T/~";
        for (const QString &text : recorded)
            QVERIFY(QVOperation::appendOpLog(parseOperation(text)));

        QVERIFY(QVOperation::removeOpLogOfTask(*task));

        // Of seven rows only C2's creation is left. The operations for P1 and MS go with the
        // objects they created, and those for S and C1 go as both are shown again.
        if (pendingHide) {
            QCOMPARE(rows(), QStringList{"70|1|C2|~"});
            QVERIFY(!db->dbProject().findById(QStringLiteral("P1")));
            QVERIFY(db->dbProject().findById(QStringLiteral("P0")));
            QVERIFY(!db->dbTask().findById(QStringLiteral("MS"), QString()));
            QVERIFY(db->dbTask().findById(QStringLiteral("M"), QString())->projectId().isEmpty());
            QVERIFY(db->dbSubTask().findByTaskId(QStringLiteral("T"), QString()).first()->hidden().isNull());
            for (const TaskCommentPtr &comment : db->dbComment().findByTaskId(QStringLiteral("T"), QString()))
                QVERIFY(comment->hidden().isNull());
        } else {
            // Only T's own update goes, leaving five of six rows: without a queued hide the
            // conversion is not pending, so its project, task and hidden subtask must stay as they
            // are.
            QCOMPARE(rows().size(), recorded.size() - 1);
            QVERIFY(db->dbProject().findById(QStringLiteral("P1")));
            QVERIFY(db->dbTask().findById(QStringLiteral("MS"), QString()));
            QCOMPARE(db->dbTask().findById(QStringLiteral("M"), QString())->projectId(), QStringLiteral("P1"));
            QVERIFY(!db->dbSubTask().findByTaskId(QStringLiteral("T"), QString()).first()->hidden().isNull());
        }
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so the moc output has to be
// included here, after the definition, for the slots to be found and run.
QUORVA_TEST_MAIN(TestQVOperation)
#include "tst_QVOperation.moc"
