/*
 * Checks the contact table: round trips of all fields, the lists, lookups by uuid, user id and
 * e-mail, existence tests, deletion and the reporting of errors. Tests save through the table
 * object and then look at the rows, the stored error reports or the log by separate means. Much of
 * it concerns transactions: a destroy that opens its own must end it whether it succeeds or fails,
 * while one called inside the caller's transaction must leave it open. Triggers, a deferred
 * foreign key, a renamed table and an empty database path provoke the failures. The shared
 * SQLiteManager carries the connection under test, so settings changed on it are put back within
 * the test.
 */
#include "DatabaseTestFixture.h"

#include "Contact.h"
#include "QVDBContact.h"

#include <limits>

#include <nlohmann/json.hpp>

using namespace DatabaseTest;

// Lets the shared pointer travel through the QVariant behind addColumn and QFETCH.
Q_DECLARE_METATYPE(std::shared_ptr<Contact>)

namespace {

// QString treats null and empty as equal, so null gets a visible mark; otherwise fields() could
// not tell a lost empty text from a kept one.
QString orNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// 17 significant digits identify a double uniquely, so equal texts mean equal times down to the
// last bit.
QString dateText(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("<null>") : QString::number(date.timeIntervalSince1970(), 'g', 17);
}

// Every stored field of a contact, so two contacts compare field by field.
QStringList fields(const Contact &contact)
{
    return {orNull(contact.uuid()),     QString::number(contact.serialNo()), QString::number(contact.position()),
            dateText(contact.created()), dateText(contact.updated()),        dateText(contact.deleted()),
            orNull(contact.email()),    orNull(contact.name()),              dateText(contact.birthday()),
            orNull(contact.groups()),   orNull(contact.notes()),             orNull(contact.phone()),
            orNull(contact.status()),   orNull(contact.userId()),            orNull(contact.avatarId()),
            orNull(contact.groupBy())};
}

// Name and user id are derived from the uuid, so two contacts never share them by accident. The
// default status lets a contact appear in findAllPassed() as well as in findAll().
ContactPtr makeContact(const QString &uuid, const QString &email, const QString &status = QVStrContactStatusPassed,
                       qint64 position = 0)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(uuid);
    contact->setEmail(email);
    contact->setName(uuid + QStringLiteral(" name"));
    contact->setUserId(QStringLiteral("user-") + uuid);
    contact->setStatus(status);
    contact->setPosition(position);
    return contact;
}

// A failed query and an empty list both become an empty result here, so tests that need the
// difference check has_value() themselves.
QStringList uuidsOf(const std::optional<QList<ContactPtr>> &contacts)
{
    QStringList uuids;
    for (const ContactPtr &contact : contacts.value_or(QList<ContactPtr>()))
        uuids << contact->uuid();
    return uuids;
}

} // namespace

class TestQVDBContact : public QObject
{
    Q_OBJECT

    QString m_path;

    const QVDBContact &table() { return QVDatabase::current()->dbContact(); }

    // Sorted by primary key, so reports come in the order in which they were stored; each line is
    // the resource type, "|" and the text.
    QStringList reports()
    {
        return queryPlain(m_path, QStringLiteral("select zrestype, zexception from zexception order by Z_PK"));
    }

    // Reads the table without QVDBContact and includes rows marked as deleted, which findAll()
    // would hide.
    QStringList uuidsInTable()
    {
        return queryPlain(m_path, QStringLiteral("select zuuid from zcontact order by zuuid"));
    }

private Q_SLOTS:
    void init()
    {
        restartLog();
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
    }

    void cleanup() { UnInitQuorvaLog(); }

    // Each field is written to its column and read back unchanged, from a save of either kind.
    void rowRoundTrip_data()
    {
        QTest::addColumn<std::shared_ptr<Contact>>("contact");
        auto full = makeContact("C-FULL", "ann@example.com");
        full->setSerialNo(42);
        full->setPosition(7);
        full->setCreated(QVDate::fromTimeIntervalSince1970(1700000000.123456));
        full->setUpdated(QVDate::fromTimeIntervalSince1970(1700000100.5));
        // A negative value is a time before 1970, and must not be taken for a missing birthday.
        full->setBirthday(QVDate::fromTimeIntervalSince1970(-86400.25));
        full->setGroups("friends,work");
        full->setNotes("line one\nline two");
        full->setPhone("+49 30 1234");
        full->setAvatarId("avatar-1");
        full->setGroupBy("priority");
        QTest::newRow("every field") << full;

        auto bare = std::make_shared<Contact>();
        bare->setUuid("C-BARE");
        QTest::newRow("only a uuid") << bare;

        // E-mail, name and notes are empty but not null, and fields() shows the difference if one
        // turns into the other.
        auto empty = makeContact("C-EMPTY", "");
        empty->setName("");
        empty->setNotes("");
        QTest::newRow("empty texts stay empty, not null") << empty;

        auto hostile = makeContact("C-'Q';--", "o'brien\";--@example.com");
        hostile->setName("Robert'); DROP TABLE zcontact;--");
        // ":ZNAME", "?" and "$1" are parameter marks in SQLite and "%1" is one for QString::arg;
        // inside a value they must remain plain text.
        hostile->setNotes(":ZNAME ? %1 $1");
        QTest::newRow("quotes, comment marks and parameter marks") << hostile;

        auto unicode = makeContact("C-ÜNI", QStringLiteral("张伟@例子.公司"));
        unicode->setName(QStringLiteral("张伟 Ünïcødé 🚀"));
        unicode->setGroupBy(QStringLiteral("ＦＵＬＬ"));
        QTest::newRow("unicode") << unicode;

        auto extremes = makeContact("C-EXT", "e@x.com");
        // Together these reach both ends: the largest unsigned number, which exceeds SQLite's
        // signed 64-bit integers, and the smallest signed position.
        extremes->setSerialNo(std::numeric_limits<quint64>::max());
        extremes->setPosition(std::numeric_limits<qint64>::min());
        // Time 0 is a real deletion date, not a missing one, so it must not be read back as null.
        extremes->setDeleted(QVDate::fromTimeIntervalSince1970(0));
        QTest::newRow("64-bit extremes and a deleted row") << extremes;

        auto high = makeContact("C-HIGH", "h@x.com");
        // 2^63 is the first number beyond the signed range, one more than the largest position set
        // below.
        high->setSerialNo(quint64(1) << 63);
        high->setPosition(std::numeric_limits<qint64>::max());
        QTest::newRow("sequence number of 2^63, largest position") << high;
    }

    void rowRoundTrip()
    {
        QFETCH(std::shared_ptr<Contact>, contact);
        // Saved as server data, because fields() includes the sequence number and a local save
        // would not store it.
        QVERIFY(table().save(contact, true));
        const ContactPtr stored = table().findById(contact->uuid());
        QVERIFY(stored);
        QCOMPARE(fields(*stored), fields(*contact));
        QVERIFY(stored->isContact());

        // Saved again, locally, it updates the one row.
        contact->setNotes(QStringLiteral("changed"));
        QVERIFY(table().save(contact, false));
        // The sequence number still matches after the local save, since that save leaves the
        // stored number as it was.
        QCOMPARE(fields(*table().findById(contact->uuid())), fields(*contact));
        QCOMPARE(queryPlain(m_path, QStringLiteral("select count(*) from zcontact")), QStringList{"1"});
    }

    void sequenceNumberIsWrittenOnlyFromTheServer()
    {
        const ContactPtr contact = makeContact("C1", "a@x.com");
        contact->setSerialNo(1234);
        QVERIFY(table().save(contact, false));
        // The contact has 1234, but a local save of a new row leaves the column NULL, which reads
        // back as 0.
        QCOMPARE(queryPlain(m_path, QStringLiteral("select zusn from zcontact")), QStringList{"<null>"});
        QCOMPARE(table().findById("C1")->serialNo(), quint64(0));

        QVERIFY(table().save(contact, true));
        contact->setSerialNo(1);
        // The object now says 1, yet the row keeps 1234: a local save does not overwrite the
        // stored number either.
        QVERIFY(table().save(contact, false));
        QCOMPARE(table().findById("C1")->serialNo(), quint64(1234));

        contact->setSerialNo(99);
        // Server data replaces 1234 by the smaller 99, so the table takes the number as given and
        // does not keep the larger one.
        QVERIFY(table().save(contact, true));
        QCOMPARE(table().findById("C1")->serialNo(), quint64(99));
    }

    void aContactWithoutUuidIsNotStored()
    {
        QVERIFY(!table().save(makeContact("", "a@x.com"), false));
        QVERIFY(!table().save(nullptr, false));
        QVERIFY(uuidsInTable().isEmpty());
    }

    void listsLeaveOutDeletedAndWaitingContacts()
    {
        // Positions are 30, -5, 20, 0 and 40 in order of saving. Sorted and without the deleted
        // contact at 0 that leaves P1, W2, P3, N4.
        QVERIFY(table().save(makeContact("P3", "p3@x.com", QVStrContactStatusPassed, 30), true));
        QVERIFY(table().save(makeContact("P1", "p1@x.com", QVStrContactStatusPassed, -5), true));
        QVERIFY(table().save(makeContact("W2", "w2@x.com", QVStrContactStatusWaiting, 20), true));
        const ContactPtr deleted = makeContact("D0", "d0@x.com", QVStrContactStatusPassed, 0);
        deleted->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
        QVERIFY(table().save(deleted, true));
        // A contact with a null status belongs to the full list but does not count as passed.
        QVERIFY(table().save(makeContact("N4", "n4@x.com", QString(), 40), true));

        // findAll() leaves out only the deleted contact; the waiting one is dropped by
        // findAllPassed() alone.
        QCOMPARE(uuidsOf(table().findAll()), (QStringList{"P1", "W2", "P3", "N4"}));
        QCOMPARE(uuidsOf(table().findAllPassed()), (QStringList{"P1", "P3"}));
        QVERIFY(table().findAll().has_value());
    }

    void emptyTableGivesEmptyLists()
    {
        // A query that works but finds nothing gives an empty list, not an absent one;
        // failedStatementsAreReported() covers the absent case.
        QVERIFY(table().findAll().has_value());
        QVERIFY(table().findAll()->isEmpty());
        QVERIFY(table().findAllPassed()->isEmpty());
    }

    void lookups()
    {
        // One live and one deleted contact show which lookups pass over deleted rows: the one by
        // user id does, those by e-mail and uuid do not.
        const ContactPtr live = makeContact("L1", "same@x.com");
        live->setUserId("u-live");
        const ContactPtr deleted = makeContact("D1", "gone@x.com");
        deleted->setUserId("u-gone");
        deleted->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
        QVERIFY(table().save(live, true));
        QVERIFY(table().save(deleted, true));

        QCOMPARE(table().findByUserId("u-live")->uuid(), QStringLiteral("L1"));
        QVERIFY(!table().findByUserId("u-gone"));   // never a deleted contact
        QCOMPARE(table().findByEmail("gone@x.com")->uuid(), QStringLiteral("D1"));   // deleted rows included
        QCOMPARE(table().findById("D1")->uuid(), QStringLiteral("D1"));
        QVERIFY(!table().findById("X"));
        QVERIFY(!table().findByEmail("SAME@X.COM"));   // exact match only

        QVERIFY(!table().findById(QString()));
        QVERIFY(!table().findById(QStringLiteral("")));
        QVERIFY(!table().findByUserId(QString()));
        QVERIFY(!table().findByEmail(QStringLiteral("")));
    }

    // Texts that would change a pasted statement are bound: they find exactly their own row and
    // nothing else.
    void hostileTextsAreBoundAndFoundExactly_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("userId");
        QTest::newRow("quote") << QStringLiteral("o'neil@x.com") << QStringLiteral("u'1");
        // Pasted between quotes, the e-mail would make the condition true for all rows, and the
        // user id would also comment out the rest of the statement.
        QTest::newRow("or-true") << QStringLiteral("x' or '1'='1") << QStringLiteral("' or 1=1 --");
        QTest::newRow("statement end and comment") << QStringLiteral("a@x.com'; delete from zcontact;--")
                                                   << QStringLiteral("u;--");
        // Percent sign and underscore are wildcards for LIKE, so they would match other rows if
        // the lookup did not compare for equality.
        QTest::newRow("double quote and percent") << QStringLiteral("\"%_\"@x.com") << QStringLiteral("%");
        QTest::newRow("unicode") << QStringLiteral("张伟@例子.公司") << QStringLiteral("用户🚀");
        QTest::newRow("named parameter mark") << QStringLiteral(":ZEMAIL") << QStringLiteral("?");
    }

    void hostileTextsAreBoundAndFoundExactly()
    {
        QFETCH(QString, email);
        QFETCH(QString, userId);
        // This second row is there to be hit by mistake: a condition that became true for all rows
        // would find or delete it.
        QVERIFY(table().save(makeContact("OTHER", "plain@x.com"), false));
        const ContactPtr contact = makeContact(QStringLiteral("H-") + email, email);
        contact->setUserId(userId);
        contact->setName(email + userId);
        QVERIFY(table().save(contact, false));

        QCOMPARE(table().findByEmail(email)->uuid(), contact->uuid());
        QCOMPARE(table().findByUserId(userId)->uuid(), contact->uuid());
        QCOMPARE(table().findById(contact->uuid())->name(), email + userId);
        QVERIFY(table().isEmailExisted(email));
        QVERIFY(table().isIdExisted(contact->uuid()));
        // One space more and one character less must both fail, which rules out trimming and
        // prefix matches.
        QVERIFY(!table().findByEmail(email + QStringLiteral(" ")));
        QVERIFY(!table().isEmailExisted(email.left(email.size() - 1)));

        QVERIFY(table().destroy(contact));
        QCOMPARE(uuidsInTable(), QStringList{"OTHER"});
    }

    void existenceTests()
    {
        // Both existence tests count a contact that is marked as deleted, unlike the lists.
        const ContactPtr deleted = makeContact("D1", "gone@x.com");
        deleted->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
        QVERIFY(table().save(deleted, true));
        QVERIFY(table().isEmailExisted("gone@x.com"));   // so adding it again is refused
        QVERIFY(table().isIdExisted("D1"));
        QVERIFY(!table().isEmailExisted("other@x.com"));
        QVERIFY(!table().isIdExisted("D2"));

        QVERIFY(!table().isEmailExisted(QString()));
        QVERIFY(!table().isIdExisted(QStringLiteral("")));
        // Each empty argument answers false and leaves exactly one line in the log.
        QCOMPARE(logLines(QStringLiteral("Empty email")).size(), 1);
        QCOMPARE(logLines(QStringLiteral("Empty UUID")).size(), 1);
    }

    void destroyDeletesTheRowForGood()
    {
        QVERIFY(table().save(makeContact("C1", "a@x.com"), true));
        QVERIFY(table().save(makeContact("C2", "b@x.com"), true));
        // The object passed in has another e-mail than the stored row, which shows that the uuid
        // alone selects what is deleted.
        QVERIFY(table().destroy(makeContact("C1", "ignored@x.com")));
        QCOMPARE(uuidsInTable(), QStringList{"C2"});
        QVERIFY(table().destroy(makeContact("C9", "none@x.com")));   // no such row: nothing to do
        // Neither a successful destroy nor one without a matching row may leave its transaction
        // open.
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
    }

    void destroyWithoutUuidChangesNothing_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::newRow("none") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        // The text "<null>" counts as a missing uuid, so the row stored below under exactly that
        // uuid must survive.
        QTest::newRow("null marker") << QStringLiteral("<null>");
    }

    void destroyWithoutUuidChangesNothing()
    {
        QFETCH(QString, uuid);
        QVERIFY(table().save(makeContact("<null>", "a@x.com"), true));
        // With nothing to delete, destroy() answers true; a null pointer gets the same answer.
        QVERIFY(table().destroy(makeContact(uuid, "a@x.com")));
        QVERIFY(table().destroy(nullptr));
        QCOMPARE(uuidsInTable(), QStringList{"<null>"});
    }

    // A delete that fails part-way (here a trigger that fails after the row is gone, leaving the
    // deletion in place inside the transaction) must not be committed.
    void aFailedDestroyIsRolledBack()
    {
        QVERIFY(table().save(makeContact("C1", "a@x.com"), true));
        // raise(fail) stops the statement but keeps the changes it has already made, whereas
        // raise(abort) would undo them. Only with fail does the row's return depend on the
        // rollback.
        execPlain(m_path, QStringLiteral("create trigger refuse_delete after delete on zcontact "
                                         "begin select raise(fail, 'refused'); end"));
        QVERIFY(!table().destroy(makeContact("C1", "a@x.com")));
        QCOMPARE(uuidsInTable(), QStringList{"C1"});
        QVERIFY(!SQLiteManager::isInTransaction(*SQLiteManager::sharedInstance().db()));
        QCOMPARE(logLines(QStringLiteral("QVLogProcessError(bRetCode)")).size(), 1);
        // The log line carries SQLite's message together with the statement that caused it.
        QCOMPARE(logLines(QStringLiteral("\"refused\" in \"delete from zcontact")).size(), 1);
    }

    // A commit refused at its end (a deferred reference check) answers NO and keeps the row.
    void aFailedCommitAnswersNo()
    {
        QVERIFY(table().save(makeContact("C1", "a@x.com"), true));
        // SQLite accepts a foreign key only to a column with a unique index or primary key, hence
        // the index first. The row in contact_ref then refers to C1.
        execPlain(m_path, QStringLiteral("create unique index contact_uuid on zcontact(zuuid); "
                                         "create table contact_ref (uuid TEXT REFERENCES zcontact(zuuid) "
                                         "DEFERRABLE INITIALLY DEFERRED); "
                                         "insert into contact_ref values ('C1')"));
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = ON")));
        // The delete itself succeeds because the check is deferred; COMMIT then fails. SQLite
        // keeps the transaction open after such a failure, so destroy() has to roll it back.
        QVERIFY(!table().destroy(makeContact("C1", "a@x.com")));
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("PRAGMA foreign_keys = OFF")));
        QCOMPARE(uuidsInTable(), QStringList{"C1"});
        QVERIFY(!SQLiteManager::isInTransaction(*db));
    }

    // Inside the caller's transaction the destroy neither commits nor rolls back.
    void destroyJoinsTheCallersTransaction()
    {
        QVERIFY(table().save(makeContact("C1", "a@x.com"), true));
        QVERIFY(table().save(makeContact("C2", "b@x.com"), true));
        SQLite::Database *db = SQLiteManager::sharedInstance().db();
        // destroy() must notice this transaction and join it, as SQLite does not allow a second
        // BEGIN inside it.
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("begin transaction")));
        QVERIFY(table().destroy(makeContact("C1", "a@x.com")));
        QVERIFY(SQLiteManager::isInTransaction(*db));
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("rollback transaction")));
        // The rollback brings C1 back, which proves that destroy() had not committed on its own.
        QCOMPARE(uuidsInTable(), (QStringList{"C1", "C2"}));

        // The condition limits the refusal to C2, so the next transaction has one destroy that
        // works followed by one that fails.
        execPlain(m_path, QStringLiteral("create trigger refuse_delete after delete on zcontact "
                                         "when old.zuuid = 'C2' begin select raise(fail, 'refused'); end"));
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("begin transaction")));
        QVERIFY(table().destroy(makeContact("C1", "a@x.com")));
        QVERIFY(!table().destroy(makeContact("C2", "b@x.com")));
        QVERIFY(SQLiteManager::isInTransaction(*db));   // left to the caller, who undoes it all
        QVERIFY(SQLiteManager::executeUpdate(*db, QStringLiteral("rollback transaction")));
        QCOMPARE(uuidsInTable(), (QStringList{"C1", "C2"}));
    }

    void failedStatementsAreReported()
    {
        QVERIFY(table().save(makeContact("C1", "a@x.com"), true));
        // With the table renamed, all statements on zcontact fail, while error reports can still
        // be stored in their own table.
        execPlain(m_path, QStringLiteral("alter table zcontact rename to zcontact_gone"));

        QVERIFY(!table().findAll().has_value());   // a failed list query gives none, not an empty list
        QVERIFY(!table().findAllPassed().has_value());
        QVERIFY(!table().findByEmail("a@x.com"));
        QVERIFY(!table().save(makeContact("C2", "b@x.com"), false));
        QVERIFY(!table().isEmailExisted("a@x.com"));

        const QStringList stored = reports();
        // The 1 is SQLite's general error code, followed by SQLite's own message.
        QVERIFY(stored.contains(
            QStringLiteral("contact|-[QVDBContact queryContacts:args:], 1, no such table: zcontact")));
        // The save stops at its failed existence test, which is reported (as is the e-mail count);
        // it never tries an insert.
        QCOMPARE(stored.filter(QStringLiteral("contact|QVDBContact::queryIntegerValue, Err 1: no such table")).size(), 2);
        QVERIFY(stored.filter(QStringLiteral("-[QVDBContact save:fromServer:]")).isEmpty());
        QVERIFY(!logLines(QStringLiteral("QVLogProcessError(results != nil)")).isEmpty());
    }

    void nothingWithoutAConnection()
    {
        SQLiteManager &manager = SQLiteManager::sharedInstance();
        // The manager is shared by the whole process, so the path is remembered and put back
        // before the table is looked at again.
        const QString path = manager.databaseFilepath();
        manager.setDatabaseFilepath(QString());
        QVERIFY(!table().save(makeContact("C1", "a@x.com"), true));
        QVERIFY(!table().destroy(makeContact("C1", "a@x.com")));
        QVERIFY(!table().findAll().has_value());
        QVERIFY(!table().findById("C1"));
        manager.setDatabaseFilepath(path);
        // Four calls were made without a connection and each has to log the missing database, so
        // at least four lines are expected.
        QVERIFY(logLines(QStringLiteral("QVLogProcessError(db != nil)")).size() >= 4);
        QVERIFY(uuidsInTable().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVDBContact)
#include "tst_QVDBContact.moc"
