/*
 * Runs the subtask table code against a real SQLite file that init() makes anew for each test
 * function and data row. Most tests save SubTask objects through table(), read them back with its
 * finders and compare fields or uuid order. Where a state has to come from elsewhere, plain SQL is
 * run on the same file through m_path. The last test reads a second, older-style database over its
 * own connection, while its error report still lands in the main one. Log lines are counted
 * exactly, so each test depends on the log restart in init().
 */
#include "DatabaseTestFixture.h"

#include "QVDBSubtask.h"

#include <QFileInfo>

#include <limits>

using namespace DatabaseTest;

// Needed to carry SubTaskPtr in a test data column and fetch it again. The macro specialises a
// template in the global namespace, so it has to stay outside the anonymous namespace below.
Q_DECLARE_METATYPE(SubTaskPtr)

namespace {

const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

// Looked up on each call and not kept, because init() opens another database before each test.
const QVDBSubtask &table()
{
    return QVDatabase::current()->dbSubTask();
}

// Sets what a live, locally made subtask needs; the serial number and the other dates stay at
// their defaults. The created offset is there to break ties between equal positions.
SubTaskPtr subtask(const QString &uuid, const QString &taskId, const QString &repeatNo, qint64 position = 0,
                   double createdOffset = 0)
{
    auto s = std::make_shared<SubTask>();
    s->setUuid(uuid);
    s->setTitle(QStringLiteral("title of ") + uuid);
    s->setTaskId(taskId);
    s->setRepeatNo(repeatNo);
    s->setPosition(position);
    s->setCreated(kDay.addingSeconds(createdOffset));
    return s;
}

// Keeps the list order, so one comparison checks both which rows were found and how they were
// sorted.
QStringList uuidsOf(const QList<SubTaskPtr> &subtasks)
{
    QStringList uuids;
    for (const SubTaskPtr &s : subtasks)
        uuids << s->uuid();
    return uuids;
}

} // namespace

class TestQVDBSubtask : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    // If a check in here fails, QtTest does not run the test function itself, so no test works on
    // a database that did not open.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // Every field through the row, from the server (with its sequence number) and locally.
    void rowRoundTrip_data()
    {
        QTest::addColumn<SubTaskPtr>("subtask");
        QTest::addColumn<bool>("fromServer");
        SubTaskPtr full = subtask(QStringLiteral("S-1"), QStringLiteral("T-1"), QStringLiteral("20260701"),
                                  std::numeric_limits<qint64>::min() + 1);
        // This number is above the largest signed 64-bit value, which is the limit of an SQLite
        // integer. It comes back intact only if the conversions on writing and reading undo each
        // other.
        full->setSerialNo(std::numeric_limits<quint64>::max() - 3);
        // Each date gets a different offset, so two columns swapped in the save or the read cannot
        // compare equal.
        full->setUpdated(kDay.addingSeconds(1.5));
        full->setDeleted(kDay.addingSeconds(2));
        full->setCompleted(kDay.addingSeconds(3));
        full->setArchived(kDay.addingSeconds(4));
        full->setHidden(kDay.addingSeconds(5));
        QTest::newRow("every field, from the server") << full << true;
        // Title, task id and dates are left unset, to see that absent values come back as absent.
        SubTaskPtr bare = std::make_shared<SubTask>();
        bare->setUuid(QStringLiteral("S-2"));
        QTest::newRow("only the uuid") << bare << false;
        // The quotes and comment marks stay plain data only if values are bound and not pasted
        // into the SQL. The uuid matters most, as it is also the search key for the lookups and
        // for destroy().
        SubTaskPtr odd = subtask(QStringLiteral("S-'3'\";--"), QStringLiteral("T' or 1=1;--"), QStringLiteral("Ω'"),
                                 qint64(1) << 40);
        odd->setTitle(QStringLiteral("it's \"quoted\"; drop table zsubtask;-- 😀 Ünï"));
        QTest::newRow("quotes, ;-- and Unicode") << odd << false;
    }

    void rowRoundTrip()
    {
        QFETCH(SubTaskPtr, subtask);
        QFETCH(bool, fromServer);
        QVERIFY(table().save(subtask, fromServer));
        QVERIFY(table().isIdExist(subtask->uuid()));
        const SubTaskPtr back = table().findById(subtask->uuid());
        QVERIFY(back);
        QCOMPARE(back->uuid(), subtask->uuid());
        // Zero is what a row without a stored sequence number reads as; the two local rows never
        // set one.
        QCOMPARE(back->serialNo(), fromServer ? subtask->serialNo() : quint64(0));
        QCOMPARE(back->position(), subtask->position());
        QCOMPARE(back->created(), subtask->created());
        QCOMPARE(back->updated(), subtask->updated());
        QCOMPARE(back->deleted(), subtask->deleted());
        QCOMPARE(back->completed(), subtask->completed());
        QCOMPARE(back->archived(), subtask->archived());
        QCOMPARE(back->hidden(), subtask->hidden());
        QCOMPARE(back->title(), subtask->title());
        // QString treats null and empty as equal, so the comparison above cannot tell NULL from
        // ''. This one can.
        QCOMPARE(back->title().isNull(), subtask->title().isNull());
        QCOMPARE(back->taskId(), subtask->taskId());
        QCOMPARE(back->repeatNo(), subtask->repeatNo());
        QCOMPARE(table().positionForSubtask(subtask->uuid()), subtask->position());

        // Removes the row itself, unlike setDeleted(), after which a saved row can still be found
        // by uuid.
        QVERIFY(table().destroy(subtask));
        QVERIFY(!table().isIdExist(subtask->uuid()));
        QVERIFY(!table().findById(subtask->uuid()));
    }

    // NULL and '' both name the task itself; a dated instance lists only its own live rows, by
    // position, then oldest first.
    void listsPerTaskInstance_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QStringList>("expected");
        // m-empty is the newest of the three but has position 1, so it leads. The other two share
        // position 5 and are ordered by creation, +10 before +20 seconds.
        QTest::newRow("task itself, none") << QStringLiteral("T-1") << QString()
                                           << QStringList{"m-empty", "m-null-old", "m-null-new"};
        QTest::newRow("task itself, empty text") << QStringLiteral("T-1") << QStringLiteral("")
                                                 << QStringList{"m-empty", "m-null-old", "m-null-new"};
        QTest::newRow("dated instance") << QStringLiteral("T-1") << QStringLiteral("20260701")
                                        << QStringList{"i-first", "i-second"};
        QTest::newRow("instance without subtasks") << QStringLiteral("T-1") << QStringLiteral("20260708")
                                                   << QStringList{};
        QTest::newRow("task id with quotes") << QStringLiteral("T'2\";--") << QStringLiteral("Ω;--")
                                             << QStringList{"odd"};
        // A null task id must match nothing, not act as a missing filter that lists every task.
        QTest::newRow("empty task id") << QString() << QString() << QStringList{};
    }

    void listsPerTaskInstance()
    {
        QFETCH(QString, taskId);
        QFETCH(QString, repeatNo);
        QFETCH(QStringList, expected);
        const QString t1 = QStringLiteral("T-1");
        // Rows are saved in the reverse of the expected order, so a list in insertion order would
        // fail.
        QVERIFY(table().save(subtask(QStringLiteral("m-null-new"), t1, QString(), 5, 20), false));
        QVERIFY(table().save(subtask(QStringLiteral("m-null-old"), t1, QString(), 5, 10), false));
        QVERIFY(table().save(subtask(QStringLiteral("m-empty"), t1, QStringLiteral(""), 1, 30), false));
        // Position 0 would put this row at the head of the list if the deleted date were ignored.
        SubTaskPtr gone = subtask(QStringLiteral("m-deleted"), t1, QString(), 0);
        gone->setDeleted(kDay);
        QVERIFY(table().save(gone, false));
        QVERIFY(table().save(subtask(QStringLiteral("i-second"), t1, QStringLiteral("20260701"), 9), false));
        QVERIFY(table().save(subtask(QStringLiteral("i-first"), t1, QStringLiteral("20260701"), -9), false));
        QVERIFY(table().save(subtask(QStringLiteral("other"), QStringLiteral("T-3"), QString()), false));
        QVERIFY(table().save(subtask(QStringLiteral("odd"), QStringLiteral("T'2\";--"), QStringLiteral("Ω;--")), false));

        QCOMPARE(uuidsOf(table().findByTaskId(taskId, repeatNo)), expected);
        // The count has to apply the same filter as the list: T-1 without a repeat number has four
        // rows, one of them deleted, so it gives 3.
        QCOMPARE(table().countOfSubTasksInTask(taskId, repeatNo), qint64(expected.size()));
        // The soft-deleted subtask is still found by its uuid.
        QVERIFY(table().findById(QStringLiteral("m-deleted")));
    }

    void positionRangeCoversEveryTaskAndDeletedRows()
    {
        // Beyond 32 bits, so a narrowed position would miss the range.
        const qint64 big = qint64(1) << 35;
        QVERIFY(table().save(subtask(QStringLiteral("a"), QStringLiteral("T-1"), {}, big, 5), false));
        QVERIFY(table().save(subtask(QStringLiteral("b"), QStringLiteral("T-2"), QStringLiteral("1"), big, 1), false));
        SubTaskPtr deleted = subtask(QStringLiteral("c"), QStringLiteral("T-3"), {}, big + 1);
        deleted->setDeleted(kDay);
        QVERIFY(table().save(deleted, false));
        QVERIFY(table().save(subtask(QStringLiteral("outside"), QStringLiteral("T-1"), {}, big + 2), false));
        // Both bounds are inclusive: big + 1 is in, big + 2 is out. b precedes a at the same
        // position because it was created 4 seconds earlier, and c comes last by position although
        // it is the oldest.
        QCOMPARE(uuidsOf(table().findSubtasksWithPositionBetweenMin(big, big + 1)), (QStringList{"b", "a", "c"}));
        QCOMPARE(table().positionForSubtask(QStringLiteral("outside")), big + 2);
    }

    void findByIdAndPositionOfMissingOrAmbiguousRows()
    {
        QVERIFY(table().save(subtask(QStringLiteral("twin"), QStringLiteral("T-1"), {}, 3), false));
        // Now two rows share one uuid. findById() does not pick either of them and returns null,
        // as it does for no row.
        execPlain(m_path, QStringLiteral("insert into zsubtask (ZUUID, ZPOS) values ('twin', 4)"));
        QVERIFY(!table().findById(QStringLiteral("twin")));
        QVERIFY(!table().findById(QStringLiteral("nobody")));
        QVERIFY(!table().findById(QString()));
        QCOMPARE(table().positionForSubtask(QStringLiteral("nobody")), 0);
        QCOMPARE(table().positionForSubtask(QString()), 0);
        // Two of the calls above pass an empty uuid, yet one line is expected, so only one of the
        // two methods logs it. An unknown uuid logs nothing of the kind.
        QCOMPARE(logLines(QStringLiteral("Empty uuid")).size(), 1);
    }

    void reloadPositionReadsTheTable()
    {
        SubTaskPtr s = subtask(QStringLiteral("S-1"), QStringLiteral("T-1"), {}, 10);
        QVERIFY(table().save(s, false));
        // Changes the row behind the object's back: s still holds 10 until reloadPosition(). The
        // new value is below the 32-bit minimum, so a narrowed read would show.
        execPlain(m_path, QStringLiteral("update zsubtask set zpos = -6000000000 where zuuid = 'S-1'"));
        s->reloadPosition();
        QCOMPARE(s->position(), qint64(-6000000000));
    }

    // The older database's table may lack ZPOS, ZARCHIVED and ZHIDDEN; the last matching row wins.
    void legacyReader()
    {
        const QString legacyPath = QDir(QFileInfo(m_path).path()).filePath(QStringLiteral("legacy.sqlite"));
        SQLite::Database legacy(QFile::encodeName(legacyPath).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        legacy.exec("create table zsubtask (Z_PK integer primary key, ZVERSION integer, ZREMOTEID text, "
                    "ZTASK_ID text, ZREPEATNO text, ZTITLE text, ZDELETED real, ZCREATED real, ZCOMPLETED real, "
                    "ZUPDATED real)");
        // Both rows carry the same remote id, R'1 once the doubled quote is read. Only this first
        // one has a created date, so the null created() below shows that fields of the two rows
        // are not mixed.
        legacy.exec("insert into zsubtask (ZVERSION, ZREMOTEID, ZTASK_ID, ZTITLE, ZCREATED) "
                    "values (1, 'R''1', 'T-1', 'old', 100.5)");
        legacy.exec("insert into zsubtask (ZVERSION, ZREMOTEID, ZTASK_ID, ZREPEATNO, ZTITLE, ZCOMPLETED) "
                    "values (2, 'R''1', 'T-1', '20260701', 'newer', 200)");

        const SubTaskPtr s = QVDBSubtask::findSubTask(QStringLiteral("R'1"), legacy);
        QVERIFY(s);
        QCOMPARE(s->specVersion(), 2);
        QCOMPARE(s->uuid(), QStringLiteral("R'1"));
        QCOMPARE(s->title(), QStringLiteral("newer"));
        QCOMPARE(s->repeatNo(), QStringLiteral("20260701"));
        QCOMPARE(s->completed(), QVDate::fromTimeIntervalSince1970(200));
        QVERIFY(s->created().isNull());
        QCOMPARE(s->position(), 0);
        QVERIFY(s->hidden().isNull() && s->archived().isNull());
        // Absent columns must read as 0 or a null date without a complaint in the log.
        QVERIFY(logLines(QStringLiteral("could not find the column")).isEmpty());
        QVERIFY(!QVDBSubtask::findSubTask(QStringLiteral("R-2"), legacy));

        // A missing table also yields null, like the unknown id R-2, but it counts as an error: it
        // is logged and reported, while the lookup of R-2 added no such line.
        legacy.exec("drop table zsubtask");
        QVERIFY(!QVDBSubtask::findSubTask(QStringLiteral("R'1"), legacy));
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(results != nil)")).size(), 1);
        // The report is looked for in the main database, not in the legacy file that failed. The 1
        // in its text is SQLite's general error code.
        const QStringList reports = queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception "
                                                                      "where zrestype = 'subtask'"));
        QCOMPARE(reports, QStringList{QStringLiteral("subtask|+[QVDBSubtask findSubTask:inDB1_0:], 1, "
                                                     "no such table: zsubtask")});
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs it
// in the same translation unit.
QUORVA_TEST_MAIN(TestQVDBSubtask)
#include "tst_QVDBSubtask.moc"
