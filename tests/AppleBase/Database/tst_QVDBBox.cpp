/*
 * Checks how boxes are stored and listed, and how the shared in-memory box list follows the table.
 * Each test starts on a fresh database, saves boxes through the table object and compares what
 * comes back with plain SQL on the same file. That second view matters where reading loses
 * something, as with a box type that has no stored string. The in-memory list changes only through
 * reloadBoxes() in these tests, so each step there saves first and reloads afterwards.
 */
#include "DatabaseTestFixture.h"

#include "QVDBBox.h"
#include "QVGlobalData.h"

using namespace DatabaseTest;

namespace {

// The defaults give a visible box at position 0; sequence number and grouping stay unset.
BoxPtr makeBox(const QString &uuid, QVBoxType type, bool hidden = false, qint64 position = 0)
{
    auto box = std::make_shared<Box>();
    box->setUuid(uuid);
    box->setType(type);
    box->setHidden(hidden);
    box->setPosition(position);
    return box;
}

} // namespace

class TestQVDBBox : public QObject
{
    Q_OBJECT

    QString m_path;

    const QVDBBox &table() const { return QVDatabase::current()->dbBox(); }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // The type is stored as its wire string (NULL for a list kind without one) and read back.
    void rowRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("storedTypeAndHidden");

        // The expected text joins the two stored columns with "|", so a hidden Tomorrow box gives
        // "tomorrow|1".
        QTest::newRow("tomorrow, hidden, from server") << int(QVBoxTypeTomorrow) << true << qint64(1) << "time" << true
                                                       << "tomorrow|1";
        // 2^40 needs more than 32 bits; cut to 32 bits it would read back as 0. The "<null>" in
        // the grouping column stands for a null string, which rowRoundTrip() puts in its place.
        QTest::newRow("goals, wide position") << int(QVBoxTypeGoals) << false << (qint64(1) << 40) << "<null>" << false
                                              << "goals|0";
        QTest::newRow("list kind without wire string") << int(QVBoxTypeDailyPlan) << false << qint64(-3) << "none"
                                                       << true << "<null>|0";
    }

    void rowRoundTrip()
    {
        QFETCH(int, type);
        QFETCH(bool, hidden);
        QFETCH(qint64, position);
        QFETCH(QString, groupBy);
        QFETCH(bool, fromServer);
        QFETCH(QString, storedTypeAndHidden);

        const BoxPtr box = makeBox(QStringLiteral("B-1"), QVBoxType(type), hidden, position);
        box->setGroupBy(groupBy == "<null>" ? QString() : groupBy);
        box->setSerialNo(77);
        QVERIFY(table().save(box, fromServer));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ztype, zhidden from zbox")), QStringList{storedTypeAndHidden});

        const BoxPtr read = table().findById(QStringLiteral("B-1"));
        QVERIFY(read);
        // The daily plan type is stored as NULL, so it cannot be recovered and reads back as
        // QVBoxTypeNone.
        QCOMPARE(int(read->type()), QVBoxType(type) == QVBoxTypeDailyPlan ? int(QVBoxTypeNone) : type);
        QCOMPARE(read->hidden(), hidden);
        QCOMPARE(read->position(), position);
        QCOMPARE(read->groupBy(), box->groupBy());
        // QString compares null and empty as equal, so the null state needs a check of its own.
        QCOMPARE(read->groupBy().isNull(), box->groupBy().isNull());
        QCOMPARE(read->serialNo(), fromServer ? quint64(77) : quint64(0));
        // This has to hold in all three rows, even where the box read back has sequence number 0
        // instead of 77 or type None instead of the daily plan. isEqual() must therefore ignore
        // both differences.
        QVERIFY(read->isEqual(box.get()));
        QCOMPARE(table().findAll().size(), hidden ? 0 : 1);
    }

    void visibleBoxesByPosition()
    {
        // Saved in the order 3, 1, 2, so the expected list cannot come from the order of saving.
        QVERIFY(table().save(makeBox(QStringLiteral("next"), QVBoxTypeNext, false, 3)));
        QVERIFY(table().save(makeBox(QStringLiteral("today"), QVBoxTypeToday, true, 1)));
        QVERIFY(table().save(makeBox(QStringLiteral("inbox"), QVBoxTypeInbox, false, 2)));
        // Plain SQL plants values that makeBox() cannot: a type string that maps to no box type,
        // and a NULL hidden flag.
        execPlain(m_path, QStringLiteral("insert into zbox (zuuid, ztype, zhidden, zpos) values "
                                         "('unknown', 'calendar', 0, 0), ('nullhidden', 'someday', null, 0)"));
        QStringList uuids;
        for (const BoxPtr &box : table().findAll())
            uuids << box->uuid();
        // "unknown" at 0 comes first, then 2 and 3. The hidden box is left out, and so is the one
        // whose hidden flag is NULL.
        QCOMPARE(uuids, (QStringList{"unknown", "inbox", "next"}));
        QCOMPARE(int(table().findAll().first()->type()), int(QVBoxTypeNone));
        // A hidden box is still found by its uuid.
        QVERIFY(table().findById(QStringLiteral("today")));
        QVERIFY(table().findById(QStringLiteral("today"))->hidden());
    }

    void emptyUuidIsRefused()
    {
        QVERIFY(!table().save(makeBox(QString(), QVBoxTypeInbox)));
        QVERIFY(!table().save(makeBox(QStringLiteral(""), QVBoxTypeInbox), true));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from zbox")), 0);
        // The log line is found by the text of the failed condition, so rewording that condition
        // in save() breaks this check.
        QVERIFY(!logLines(QStringLiteral("!isEmptyString(box->uuid())")).isEmpty());
        QVERIFY(!table().findById(QString()));
    }

    void updateAndDestroy()
    {
        // Pasted into a statement, this uuid would end the string and drop the table, so each call
        // below also shows that it is bound.
        const BoxPtr box = makeBox(QStringLiteral("x'; drop table zbox;--"), QVBoxTypeSomeday, false, 1);
        QVERIFY(table().save(box, true));
        box->setHidden(true);
        box->setGroupBy(QStringLiteral("分组"));
        QVERIFY(table().save(box));
        // One result line proves that the second save changed the existing row instead of adding
        // another.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zuuid, zhidden, zgroupby from zbox")),
                 QStringList{QStringLiteral("x'; drop table zbox;--|1|分组")});
        QVERIFY(table().destroy(box));
        QVERIFY(!table().isExist(box->uuid()));
        // Deleting a box that has no row succeeds too.
        QVERIFY(table().destroy(box));
    }

    // The in-memory box list reads this table once the database is open: Tomorrow counts as
    // hidden when its row is hidden or missing.
    void boxListReadsTheTable()
    {
        // This object is shared by the whole process and keeps its list between calls, hence the
        // reload after each change to the table.
        QVGlobalData &globalData = QVGlobalData::sharedInstance();
        const BoxPtr tomorrow = makeBox(QStringLiteral("tomorrow"), QVBoxTypeTomorrow, false, 2);
        QVERIFY(table().save(tomorrow));
        QVERIFY(table().save(makeBox(QStringLiteral("today"), QVBoxTypeToday, true, 1)));
        globalData.reloadBoxes();
        QVERIFY(!globalData.isTomorrowHidden());
        // Two boxes are stored, but the hidden Today box is not loaded.
        QCOMPARE(globalData.loadedBoxes().size(), 1);
        QCOMPARE(globalData.loadedBoxes().first().box->uuid(), QStringLiteral("tomorrow"));

        tomorrow->setHidden(true);
        QVERIFY(table().save(tomorrow));
        globalData.reloadBoxes();
        QVERIFY(globalData.isTomorrowHidden());

        // Now the Tomorrow row is missing while another box is visible, so the answer must come
        // from its absence and not from an empty list.
        QVERIFY(table().destroy(tomorrow));
        QVERIFY(table().save(makeBox(QStringLiteral("today"), QVBoxTypeToday, false, 1)));
        globalData.reloadBoxes();
        QVERIFY(globalData.isTomorrowHidden());
        QCOMPARE(int(globalData.loadedBoxes().first().type), int(QVBoxTypeToday));
    }

    void failedWriteIsReported()
    {
        // The trigger refuses inserts into zbox alone, so the error report can still be written to
        // its own table.
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on zbox begin "
                                         "select raise(abort, 'refused by test'); end"));
        QVERIFY(!table().save(makeBox(QStringLiteral("B"), QVBoxTypeNext)));
        const QStringList reports =
            queryPlain(m_path, QStringLiteral("select zexception from zexception where zrestype = 'box'"));
        QCOMPARE(reports.size(), 1);
        // The report starts with the failing operation and the box's uuid; SQLite's own message
        // follows later in the text.
        QVERIFY(reports.first().startsWith(QStringLiteral("-[QVDBBox save:fromServer:], {uuid:B,")));
        QVERIFY(reports.first().contains(QStringLiteral("refused by test")));
    }
};

QUORVA_TEST_MAIN(TestQVDBBox)
#include "tst_QVDBBox.moc"
