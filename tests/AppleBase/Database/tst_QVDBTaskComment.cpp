/*
 * Checks the comment table of QVDatabase by saving TaskComment objects and reading them back
 * through findById, findByTaskId and the static findTaskComment. Qt Test calls init before each
 * test function and each data row, so every case starts from its own fresh database and sees no
 * rows of another. The slots ending in _data only fill a table; the slot of the same name then
 * runs once per row. Creation times are offsets from one fixed moment, so sorting does not depend
 * on the clock.
 */
#include "DatabaseTestFixture.h"

#include "QVDBTaskComment.h"

#include <QFileInfo>
#include <limits>

using namespace DatabaseTest;

// Qt Test columns need a declared metatype. The macro specialises a global template, so it has to
// stand outside the anonymous namespace.
Q_DECLARE_METATYPE(TaskCommentPtr)

namespace {

// The fraction is an eighth, which a double holds exactly, so times built from it can be compared
// for equality, and a column that cut off fractions of a second would be noticed.
const QVDate kDay = QVDate::fromTimeIntervalSince1970(1782907200.125);

const QVDBTaskComment &table()
{
    return QVDatabase::current()->dbComment();
}

// Passes repeatNo on as given, null or empty, because listsPerTaskInstance needs rows of both
// kinds.
TaskCommentPtr comment(const QString &uuid, const QString &taskId, const QString &repeatNo, double createdOffset = 0)
{
    auto c = std::make_shared<TaskComment>();
    c->setUuid(uuid);
    c->setContent(QStringLiteral("content of ") + uuid);
    c->setTaskId(taskId);
    c->setRepeatNo(repeatNo);
    c->setCreated(kDay.addingSeconds(createdOffset));
    return c;
}

// Keeps the order of the list, so comparing the result also checks the sorting.
QStringList uuidsOf(const QList<TaskCommentPtr> &comments)
{
    QStringList uuids;
    for (const TaskCommentPtr &c : comments)
        uuids << c->uuid();
    return uuids;
}

} // namespace

class TestQVDBTaskComment : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    // A failed check here keeps the test body from running on a database that did not open.
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    void rowRoundTrip_data()
    {
        QTest::addColumn<TaskCommentPtr>("comment");
        QTest::addColumn<bool>("fromServer");
        TaskCommentPtr full = comment(QStringLiteral("C-1"), QStringLiteral("T-1"), QStringLiteral("20260701"));
        // 18446744073709551615 is beyond SQLite's signed 64-bit integers, so this value shows
        // whether the full unsigned range survives storing and reading.
        full->setSerialNo(std::numeric_limits<quint64>::max());
        full->setUpdated(kDay.addingSeconds(1));
        full->setDeleted(kDay.addingSeconds(2));
        full->setArchived(kDay.addingSeconds(3));
        full->setHidden(kDay.addingSeconds(4));
        full->setAuthor(QStringLiteral("U-7"));
        full->setAuthorEmail(QStringLiteral("ann@example.org"));
        QTest::newRow("every field, from the server") << full << true;
        TaskCommentPtr bare = std::make_shared<TaskComment>();
        bare->setUuid(QStringLiteral("C-2"));
        QTest::newRow("only the uuid") << bare << false;
        // The uuid holds quotes too, so findById, isIdExist and destroy meet them as well as save.
        // Pasted into SQL text, the single quote would end the literal early. The emoji takes two
        // UTF-16 units in a QString.
        TaskCommentPtr odd = comment(QStringLiteral("C'3\";--"), QStringLiteral("T' or '1'='1"), QStringLiteral("x;--"));
        odd->setContent(QStringLiteral("O'Brien: \"ok\"; delete from ztaskcomment;-- 日本語 😀"));
        odd->setAuthor(QStringLiteral("Zoë"));
        QTest::newRow("quotes, ;-- and Unicode") << odd << false;
    }

    void rowRoundTrip()
    {
        // This local hides the helper function comment() for the rest of the body.
        QFETCH(TaskCommentPtr, comment);
        QFETCH(bool, fromServer);
        QVERIFY(table().save(comment, fromServer));
        QVERIFY(table().isIdExist(comment->uuid()));
        const TaskCommentPtr back = table().findById(comment->uuid());
        QVERIFY(back);
        QCOMPARE(back->uuid(), comment->uuid());
        // The serial number is expected back only from a row saved with fromServer true; the
        // others read as 0.
        QCOMPARE(back->serialNo(), fromServer ? comment->serialNo() : quint64(0));
        QCOMPARE(back->created(), comment->created());
        QCOMPARE(back->updated(), comment->updated());
        QCOMPARE(back->deleted(), comment->deleted());
        QCOMPARE(back->archived(), comment->archived());
        QCOMPARE(back->hidden(), comment->hidden());
        QCOMPARE(back->content(), comment->content());
        // QString treats null and empty as equal, so the comparison above would pass if a null
        // content came back as ''. The row with only a uuid depends on this check.
        QCOMPARE(back->content().isNull(), comment->content().isNull());
        QCOMPARE(back->taskId(), comment->taskId());
        QCOMPARE(back->repeatNo(), comment->repeatNo());
        QCOMPARE(back->author(), comment->author());
        QCOMPARE(back->authorEmail(), comment->authorEmail());

        QVERIFY(table().destroy(comment));
        QVERIFY(!table().isIdExist(comment->uuid()));
    }

    // Every comment of the instance, hidden and deleted ones too, oldest first; NULL and '' both
    // name the task itself.
    void listsPerTaskInstance_data()
    {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<QString>("repeatNo");
        QTest::addColumn<QStringList>("expected");
        const QStringList master{"m-oldest", "m-hidden", "m-deleted", "m-newest"};
        QTest::newRow("task itself, none") << QStringLiteral("T-1") << QString() << master;
        QTest::newRow("task itself, empty text") << QStringLiteral("T-1") << QStringLiteral("") << master;
        QTest::newRow("dated instance") << QStringLiteral("T-1") << QStringLiteral("20260701")
                                        << QStringList{"i-old", "i-new"};
        QTest::newRow("task id with quotes") << QStringLiteral("T'2;--") << QStringLiteral("\"7\"")
                                             << QStringList{"odd"};
        QTest::newRow("empty task id") << QStringLiteral("") << QString() << QStringList{};
    }

    void listsPerTaskInstance()
    {
        QFETCH(QString, taskId);
        QFETCH(QString, repeatNo);
        QFETCH(QStringList, expected);
        const QString t1 = QStringLiteral("T-1");
        // The newest is stored first and the oldest second, so the expected order by offset, 10,
        // 20, 30, 40, cannot come from the order of insertion. Two of the four hold a null
        // repeatNo and two an empty one, and either form of the query must find them all.
        QVERIFY(table().save(comment(QStringLiteral("m-newest"), t1, QStringLiteral(""), 40), false));
        QVERIFY(table().save(comment(QStringLiteral("m-oldest"), t1, QString(), 10), false));
        TaskCommentPtr hidden = comment(QStringLiteral("m-hidden"), t1, QString(), 20);
        hidden->setHidden(kDay);
        QVERIFY(table().save(hidden, false));
        TaskCommentPtr deleted = comment(QStringLiteral("m-deleted"), t1, QStringLiteral(""), 30);
        deleted->setDeleted(kDay);
        QVERIFY(table().save(deleted, false));
        QVERIFY(table().save(comment(QStringLiteral("i-new"), t1, QStringLiteral("20260701"), 5), false));
        QVERIFY(table().save(comment(QStringLiteral("i-old"), t1, QStringLiteral("20260701"), 1), false));
        // Belongs to another task and is expected in none of the data rows.
        QVERIFY(table().save(comment(QStringLiteral("other"), QStringLiteral("T-3"), QString()), false));
        QVERIFY(table().save(comment(QStringLiteral("odd"), QStringLiteral("T'2;--"), QStringLiteral("\"7\"")), false));

        QCOMPARE(uuidsOf(table().findByTaskId(taskId, repeatNo)), expected);
    }

    void findByIdGivesTheFirstOfTwins()
    {
        QVERIFY(table().save(comment(QStringLiteral("twin"), QStringLiteral("T-1"), {}), false));
        // Plain SQL adds a second row with the same ZUUID. The content tells the two apart:
        // findById must give "content of twin", not "second".
        execPlain(m_path, QStringLiteral("insert into ztaskcomment (ZUUID, ZCONTENT) values ('twin', 'second')"));
        const TaskCommentPtr c = table().findById(QStringLiteral("twin"));
        QVERIFY(c);
        QCOMPARE(c->content(), QStringLiteral("content of twin"));
        QVERIFY(!table().findById(QStringLiteral("nobody")));
        QVERIFY(!table().findById(QString()));
    }

    // The older table: the author comes from ZUSER_ID, there is no author e-mail, and a table
    // without ZHIDDEN reads as not hidden.
    void legacyReader()
    {
        // A separate file beside the fresh database, handed to findTaskComment directly, so the
        // current database plays no part.
        const QString legacyPath = QDir(QFileInfo(m_path).path()).filePath(QStringLiteral("legacy.sqlite"));
        SQLite::Database legacy(QFile::encodeName(legacyPath).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        legacy.exec("create table ztaskcomment (Z_PK integer primary key, ZREMOTEID text, ZTASK_ID text, "
                    "ZREPEATNO text, ZCONTENT text, ZUSER_ID text, ZDELETED real, ZCREATED real, ZUPDATED real)");
        // Columns not named here stay NULL. ZCREATED is in seconds since 1970, hence the 100
        // expected below.
        legacy.exec("insert into ztaskcomment (ZREMOTEID, ZTASK_ID, ZCONTENT, ZUSER_ID, ZCREATED) "
                    "values ('R-1', 'T-1', 'hello', 'U-9', 100)");
        const TaskCommentPtr c = QVDBTaskComment::findTaskComment(QStringLiteral("R-1"), legacy);
        QVERIFY(c);
        QCOMPARE(c->uuid(), QStringLiteral("R-1"));
        QCOMPARE(c->content(), QStringLiteral("hello"));
        QCOMPARE(c->author(), QStringLiteral("U-9"));
        QVERIFY(c->authorEmail().isNull());
        QVERIFY(c->hidden().isNull());
        QCOMPARE(c->created(), QVDate::fromTimeIntervalSince1970(100));
        // The reader must cope with the absent columns without logging this message.
        QVERIFY(logLines(QStringLiteral("could not find the column")).isEmpty());
        QVERIFY(!QVDBTaskComment::findTaskComment(QStringLiteral("R-2"), legacy));
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class; without it the
// meta-object is undefined at link time.
QUORVA_TEST_MAIN(TestQVDBTaskComment)
#include "tst_QVDBTaskComment.moc"
