/*
 * Checks the tag table by writing through its save, rename-id and destroy operations and comparing
 * the result with what its finders return and with rows read by plain SQL. Qt Test runs init
 * before each test function and each data row, so a test starts from a fresh database whose path
 * is kept in m_path for the plain queries. Tests store what they need first and then ask the table
 * about it. The last test instead builds a separate database with an older column layout and reads
 * it through the static finder.
 */
#include "DatabaseTestFixture.h"

#include "QVDBTag.h"

using namespace DatabaseTest;

// Lets QVDate be the type of a test data column, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(QVDate)

namespace {

// Builds a tag in memory only; nothing reaches the database until a test passes it to save.
TagPtr makeTag(const QString &uuid, const QString &title, qint64 rank = 0)
{
    auto tag = std::make_shared<Tag>();
    tag->setUuid(uuid);
    tag->setTitle(title);
    tag->setRank(rank);
    return tag;
}

// The fractions used with it are halves and quarters, which a double holds exactly, so stored
// times can be compared for equality.
QVDate at(double seconds)
{
    return QVDate::fromTimeIntervalSince1970(seconds);
}

// Keeps the order of the list, so a comparison checks sorting as well as membership.
QStringList uuidsOf(const QList<TagPtr> &tags)
{
    QStringList uuids;
    for (const TagPtr &tag : tags)
        uuids << tag->uuid();
    return uuids;
}

} // namespace

class TestQVDBTag : public QObject
{
    Q_OBJECT

    QString m_path;

    // Asks for the current database at each call, because init opens a new one for each run.
    const QVDBTag &table() const { return QVDatabase::current()->dbTag(); }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // Every field survives a store and a read, position and updated time included, so that a
    // tag read back and saved again keeps its row as it was.
    void rowRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("rank");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<quint64>("usn");
        QTest::addColumn<QVDate>("deleted");
        QTest::addColumn<bool>("fromServer");

        QTest::newRow("local") << "@home" << qint64(2) << qint64(7) << quint64(4) << QVDate() << false;
        // 2^40 and -2^41 lie outside 32 bits, and the usn is 2^64-1, above 9223372036854775807,
        // the largest integer SQLite stores, so it has to survive the conversion both ways.
        QTest::newRow("server, ranks and positions beyond 32 bits")
            << "Ünïcødé 'tag'" << (qint64(1) << 40) << -(qint64(1) << 41) << quint64(18446744073709551615ULL)
            << QVDate() << true;
        // Also shows that findById still returns a tag whose deleted time is set.
        QTest::newRow("soft-deleted") << "old" << qint64(-1) << qint64(0) << quint64(3) << at(1800000000.5) << true;
    }

    void rowRoundTrip()
    {
        QFETCH(QString, title);
        QFETCH(qint64, rank);
        QFETCH(qint64, position);
        QFETCH(quint64, usn);
        QFETCH(QVDate, deleted);
        QFETCH(bool, fromServer);

        const TagPtr tag = makeTag(QStringLiteral("T-1"), title, rank);
        tag->setPosition(position);
        tag->setSerialNo(usn);
        tag->setCreated(at(1700000000.25));
        tag->setUpdated(at(1700000500.75));
        tag->setDeleted(deleted);
        QVERIFY(table().save(tag, fromServer));
        // Taken before the read and the second save, with all columns, so that a change in a field
        // the tag does not expose would show too.
        const QStringList rowBefore = queryPlain(m_path, QStringLiteral("select * from ztag"));

        const TagPtr read = table().findById(QStringLiteral("T-1"));
        QVERIFY(read);
        QCOMPARE(read->title(), title);
        QCOMPARE(read->rank(), rank);
        QCOMPARE(read->position(), position);
        // A local insert does not take the tag's number: the "local" row sets 4 and reads back 0,
        // while a server save keeps the number given.
        QCOMPARE(read->serialNo(), fromServer ? usn : quint64(0));
        QCOMPARE(read->created(), tag->created());
        // The stored time is the one set on the tag, so save must not replace it with the current
        // time.
        QCOMPARE(read->updated(), tag->updated());
        QCOMPARE(read->deleted(), deleted);

        // Saving what was read leaves the row exactly as it was.
        QVERIFY(table().save(read, fromServer));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select * from ztag")), rowBefore);
    }

    // Tasks name their tags; nothing a tag does touches a task row.
    void renamingChangesNoTask()
    {
        QVERIFY(table().save(makeTag(QStringLiteral("T1"), QStringLiteral("home"))));
        // The task names its tag by title, "home", so a rename that followed tags into tasks would
        // change this text.
        execPlain(m_path, QStringLiteral("insert into ztask (zuuid, ztags) values ('K1', '[\"home\"]')"));
        QVERIFY(table().save(makeTag(QStringLiteral("T1"), QStringLiteral("house"))));
        QVERIFY(table().updateId(QStringLiteral("T1"), QStringLiteral("T1-server")));
        // The row now carries the new id, so destroy is given that one; the tag passed has no
        // title, as the uuid is enough to find the row.
        QVERIFY(table().destroy(makeTag(QStringLiteral("T1-server"), QString())));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select ztags from ztask")), QStringList{"[\"home\"]"});
        QVERIFY(!table().isIdExisted(QStringLiteral("T1-server")));
    }

    void emptyUuidIsRefused()
    {
        QVERIFY(!table().save(makeTag(QString(), QStringLiteral("keyless"))));
        // A null and an empty QString are distinct values in Qt, so both are tried.
        QVERIFY(!table().save(makeTag(QStringLiteral(""), QStringLiteral("keyless"))));
        QCOMPARE(SQLiteManager::countWithSql(QStringLiteral("select count(*) from ztag")), 0);
        QVERIFY(!table().updateId(QStringLiteral("a"), QString()));
    }

    void hostileNamesAreBound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << R"(it's "x")";
        // Pasted into the SQL text, the quote would close the literal and the rest would drop the
        // table; bound as a parameter it is an ordinary name.
        QTest::newRow("statement end and comment") << "x'; drop table ztag;--";
        QTest::newRow("unicode") << "タグ ✓ ß";
    }

    void hostileNamesAreBound()
    {
        QFETCH(QString, name);
        QVERIFY(table().save(makeTag(QStringLiteral("T1"), name)));
        QVERIFY(table().save(makeTag(QStringLiteral("T2"), QStringLiteral("plain"))));
        QVERIFY(table().isNameExisted(name));
        QVERIFY(table().findByName(name));
        QCOMPARE(table().findByName(name)->uuid(), QStringLiteral("T1"));
        // Two names prove that the table is still there and that both rows were kept.
        QCOMPARE(table().findAllNames().size(), 2);
    }

    void findersAndOrders()
    {
        // Ranks 1, 5, 5 and 9 belong to live tags; c and d share rank 5 and differ in creation
        // time, which decides their order.
        const struct
        {
            const char *uuid;
            const char *name;
            qint64 rank;
            double created;
            bool deleted;
        } rows[] = {{"a", "low", 1, 10, false},   {"b", "high", 9, 10, false}, {"c", "mid-old", 5, 10, false},
                    {"d", "mid-new", 5, 20, false}, {"e", "gone", 0, 10, true}, {"f", "low", 3, 10, true}};
        for (const auto &row : rows) {
            const TagPtr tag = makeTag(row.uuid, row.name, row.rank);
            tag->setCreated(at(row.created));
            // Live rows keep the deleted time a new tag has, since setting any date here would
            // mark them deleted.
            if (row.deleted)
                tag->setDeleted(at(99));
            QVERIFY(table().save(tag));
        }
        // Written by plain SQL to put a row with an empty name in the table; findAll leaves it
        // out, while findAllNames lists it.
        execPlain(m_path, QStringLiteral("insert into ztag (zuuid, zname, zrank) values ('blank', '', 2)"));

        // Tags by rank ascending, names by rank descending; newest first among equal ranks.
        QCOMPARE(uuidsOf(table().findAll()), (QStringList{"a", "d", "c", "b"}));
        // The empty name has rank 2 and so falls between the rank 5 pair and "low" with rank 1.
        // The deleted "low" has rank 3 and would come before the empty name if it counted.
        QCOMPARE(table().findAllNames(), (QStringList{"high", "mid-new", "mid-old", "", "low"}));

        // One live and one deleted tag share "low": no single answer. "gone" is only deleted.
        QVERIFY(!table().findByName(QStringLiteral("low")));
        // findByName accepts a deleted tag when it is the sole match, whereas isNameExisted looks
        // at live tags, so the two differ on "gone".
        QVERIFY(table().findByName(QStringLiteral("gone")));
        QVERIFY(!table().isNameExisted(QStringLiteral("gone")));
        QVERIFY(table().isNameExisted(QStringLiteral("low")));
        QVERIFY(!table().isNameExisted(QString::fromLatin1("")));
        // The row exists, yet it is not handed out as a tag.
        QVERIFY(!table().findById(QStringLiteral("blank")));
        QVERIFY(!table().findById(QString()));
        QVERIFY(!table().findByName(QString()));
    }

    void readsTheOlderDatabase()
    {
        const QString legacyPath = QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("legacy-tag.sqlite"));
        // A file left by an earlier run would already hold ztag and make the create statement
        // throw.
        QFile::remove(legacyPath);
        SQLite::Database legacy(QFile::encodeName(legacyPath).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // This layout keys tags by zremoteid and has no rank column, so the finder must fill the
        // uuid from zremoteid and leave the rank at 0.
        legacy.exec("create table ztag (zremoteid text, zname text, zcreated real, zupdated real, zdeleted real);"
                    "insert into ztag values ('R1', 'work', 1.5, 2.5, null);"
                    "insert into ztag values ('R2', '', 1, 1, null);");
        // The connection is passed in, so the lookup reads this file and not the store opened by
        // init.
        const TagPtr tag = QVDBTag::findTag(QStringLiteral("R1"), legacy);
        QVERIFY(tag);
        QCOMPARE(tag->uuid(), QStringLiteral("R1"));
        QCOMPARE(tag->title(), QStringLiteral("work"));
        QCOMPARE(tag->updated(), at(2.5));
        QCOMPARE(tag->rank(), 0);
        QVERIFY(!QVDBTag::findTag(QStringLiteral("R2"), legacy));   // an empty name
        QVERIFY(!QVDBTag::findTag(QStringLiteral("R3"), legacy));
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after its
// definition.
QUORVA_TEST_MAIN(TestQVDBTag)
#include "tst_QVDBTag.moc"
