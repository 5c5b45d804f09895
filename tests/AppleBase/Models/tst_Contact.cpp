/*
 * Checks the Contact model through table-driven QtTest slots: its JSON dictionary form, approval,
 * represented name, lookup in a list and pinyin order. A slot ending in _data fills a table, and
 * the slot of the same name then runs once for each row and fetches the columns by name. The slots
 * build their own contacts and share no objects, so they can run in any order. The one
 * process-wide setting touched is the local time zone, which the birthday test changes and sets to
 * UTC at its end. Two small helpers build contacts and reduce a list to names, so that an order
 * can be compared as plain text.
 */
#include "QuorvaTest.h"

#include "Contact.h"
#include "QVLog.h"
#include "QVTypeChecked.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Leaving out the last argument passes a null user id, which is enough for the sorting test, where
// only name and e-mail count.
ContactPtr makeContact(const QString &name, const QString &email, const QString &userId = QString())
{
    auto contact = std::make_shared<Contact>();
    contact->setName(name);
    contact->setEmail(email);
    contact->setUserId(userId);
    return contact;
}

// Uses the same fallback as the sort under test: a contact without a name shows up as its e-mail,
// so the position of a nameless entry can still be checked. Each pointer is dereferenced, so the
// list must not hold null entries like the one in findInContacts.
QStringList namesOf(const QList<ContactPtr> &contacts)
{
    QStringList names;
    for (const ContactPtr &contact : contacts)
        names << (contact->name().isEmpty() ? contact->email() : contact->name());
    return names;
}

} // namespace

class TestContact : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The wire form read and written back: every text under its key, the birthday as a wire
    // timestamp, unset texts as null and an unset birthday as 0; `groups` never travels.
    void wireRoundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        // Input and output are the same here, so each key has to survive both directions. The
        // birthday 946684800000 is in milliseconds and stands for 2000-01-01 00:00 UTC.
        QTest::newRow("every field")
            << QStringLiteral(R"({"uuid":"C-1","usn":42,"created":1700000000000,"updated":1700000001000,
                "name":"Ann","email":"ann@example.com","notes":"n","phone":"+1 555","status":"passed",
                "user_id":"u1","avatar_id":"av1","group_by":"priority","birthday":946684800000})")
            << QStringLiteral(R"({"uuid":"C-1","usn":42,"created":1700000000000,"updated":1700000001000,
                "name":"Ann","email":"ann@example.com","notes":"n","phone":"+1 555","status":"passed",
                "user_id":"u1","avatar_id":"av1","group_by":"priority","birthday":946684800000})");
        // An unset uuid, created or updated is left out of the output altogether, whereas the
        // other unset texts appear as null, and usn and birthday as 0.
        QTest::newRow("only an e-mail")
            << QStringLiteral(R"({"email":"a@b.cn"})")
            << QStringLiteral(R"({"usn":0,"name":null,"email":"a@b.cn","notes":null,"phone":null,"status":null,
                "user_id":null,"avatar_id":null,"group_by":null,"birthday":0})");
        // A value of the wrong type does not make reading fail and is not converted: the number 5
        // does not become the name "5", and the text "yesterday" gives no birthday.
        QTest::newRow("values of other types read as missing")
            << QStringLiteral(R"({"uuid":"C-2","name":5,"email":["x"],"status":true,"user_id":{"a":1},
                "birthday":"yesterday","phone":null})")
            << QStringLiteral(R"({"uuid":"C-2","usn":0,"name":null,"email":null,"notes":null,"phone":null,
                "status":null,"user_id":null,"avatar_id":null,"group_by":null,"birthday":0})");
        // After the C++ compiler has taken its share of the backslashes, the JSON escapes remain,
        // so the parser turns them into real quotes and a real line break between a and b in the
        // notes.
        QTest::newRow("quotes, comment marks and unicode")
            << QStringLiteral("{\"uuid\":\"C-3\",\"name\":\"O'Brien \\\"Bob\\\" ;-- 张伟 🚀\","
                              "\"email\":\"o'b@x.org\",\"notes\":\"a\\nb\"}")
            << QStringLiteral("{\"uuid\":\"C-3\",\"usn\":0,\"name\":\"O'Brien \\\"Bob\\\" ;-- 张伟 🚀\","
                              "\"email\":\"o'b@x.org\",\"notes\":\"a\\nb\",\"phone\":null,\"status\":null,"
                              "\"user_id\":null,\"avatar_id\":null,\"group_by\":null,\"birthday\":0}");
        // 18446744073709551615 is 2^64 - 1. It fits only an unsigned 64-bit integer; a detour
        // through a signed integer or a double would change the digits.
        QTest::newRow("usn above 2^63")
            << QStringLiteral(R"({"uuid":"C-4","usn":18446744073709551615,"email":"e@e.de"})")
            << QStringLiteral(R"({"uuid":"C-4","usn":18446744073709551615,"name":null,"email":"e@e.de","notes":null,
                "phone":null,"status":null,"user_id":null,"avatar_id":null,"group_by":null,"birthday":0})");
    }

    void wireRoundTrip()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const json dict = json::parse(input.toStdString());
        const ContactPtr contact = Contact::fromDictionary(dict);
        QVERIFY(contact);
        QVERIFY(contact->isContact());
        const json expected = json::parse(written.toStdString());
        // Comparing the dumped text is stricter than comparing the values, since json treats 0 and
        // 0.0 as equal while their texts differ. The order of keys in a row does not matter,
        // because json sorts object keys when it stores them.
        QCOMPARE(contact->toDictionary().dump(), expected.dump());
        QCOMPARE(json::parse(contact->description().toStdString()), expected);
        // Reads the written form once more. It holds explicit nulls and zeros the input may have
        // lacked, and these must again read as unset: in the e-mail-only row, birthday 0 has to
        // come back as no birthday, and the second output must equal the first.
        const ContactPtr again = Contact::fromDictionary(contact->toDictionary());
        QVERIFY(again);
        QCOMPARE(again->toDictionary().dump(), expected.dump());
    }

    // Ties each wire key to its own getter. The round trip alone would still pass if two keys were
    // swapped in both reading and writing, for example user_id and avatar_id.
    void fieldsFromTheWire()
    {
        const ContactPtr contact = Contact::fromDictionary(json::parse(
            R"({"name":"Ann","email":"ann@example.com","user_id":"u1","avatar_id":"av","group_by":"g",
                "status":"waiting","phone":"1","notes":"n","birthday":946684800000})"));
        QVERIFY(contact);
        QCOMPARE(contact->name(), QStringLiteral("Ann"));
        QCOMPARE(contact->email(), QStringLiteral("ann@example.com"));
        QCOMPARE(contact->userId(), QStringLiteral("u1"));
        QCOMPARE(contact->avatarId(), QStringLiteral("av"));
        QCOMPARE(contact->groupBy(), QStringLiteral("g"));
        QCOMPARE(contact->status(), QStringLiteral("waiting"));
        // The wire counts milliseconds and QVDate is built from seconds, so 946684800000 must
        // arrive as 946684800.
        QCOMPARE(contact->birthday(), QVDate::fromTimeIntervalSince1970(946684800));
        QVERIFY(contact->groups().isNull());
    }

    void birthdayFollowsTheWireTimestampRule()
    {
        // The zone has to be set before the date is built, because localSeconds works out the
        // instant from the local clock. Noon on 1 July 1990 in Berlin is 10:00 UTC, as summer time
        // is two hours ahead.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        Contact contact;
        const QVDate summer = QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(1990, 7, 1, 12));
        contact.setBirthday(summer);
        const json dict = contact.toDictionary();
        // The expected number comes from the shared conversion function instead of a literal, so
        // the birthday is held to the same rule as other wire timestamps. The next line checks
        // that reading undoes the conversion.
        QCOMPARE(dict.at("birthday").get<qint64>(), wireMilliSecondsFromDate(summer));
        QCOMPARE(Contact::fromDictionary(dict)->birthday(), summer);
        // Puts the zone to UTC so that slots running later do not work in Berlin time.
        QuorvaTest::setLocalTimeZone("UTC");
    }

    void noContactFromNothing()
    {
        QVERIFY(!Contact::fromDictionary(json()));
        QVERIFY(!Contact::fromDictionary(json::object()));
        // The array has an element, so it is refused for not being an object and not for being
        // empty.
        QVERIFY(!Contact::fromDictionary(json::array({1})));
    }

    void isApproved_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("approved");
        // Only the exact lower-case text counts as approved. "PASSED" is refused, and so are an
        // empty status and one that was never set.
        QTest::newRow("passed") << QStringLiteral("passed") << true;
        QTest::newRow("waiting") << QStringLiteral("waiting") << false;
        QTest::newRow("upper case") << QStringLiteral("PASSED") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("missing") << QString() << false;
    }

    void isApproved()
    {
        QFETCH(QString, status);
        QFETCH(bool, approved);
        Contact contact;
        contact.setStatus(status);
        QCOMPARE(contact.isApproved(), approved);
    }

    void representedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("represented");
        QTest::newRow("name and e-mail") << QStringLiteral("Ann Lee") << QStringLiteral("ann@x.com")
                                         << QStringLiteral("Ann Lee (ann@x.com)");
        QTest::newRow("empty name") << QStringLiteral("") << QStringLiteral("ann@x.com") << QStringLiteral("ann@x.com");
        QTest::newRow("no name") << QString() << QStringLiteral("ann@x.com") << QStringLiteral("ann@x.com");
        // Guards against filling a pattern in two steps. With "%1 (%2)", inserting the name first
        // would give "%1 %2 (%2)", and inserting the e-mail next would replace the name's own %1.
        // The name must come out untouched.
        QTest::newRow("placeholder-like name") << QStringLiteral("%1 %2") << QStringLiteral("p@x.com")
                                               << QStringLiteral("%1 %2 (p@x.com)");
        // Without an e-mail there is no represented name at all, even though the contact has a
        // name. An empty e-mail in the next row counts the same as a missing one.
        QTest::newRow("no e-mail") << QStringLiteral("Ann") << QString() << QString();
        QTest::newRow("empty e-mail") << QStringLiteral("Ann") << QStringLiteral("") << QString();
    }

    void representedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, represented);
        Contact contact;
        contact.setName(name);
        contact.setEmail(email);
        const QString result = contact.representedName();
        QCOMPARE(result, represented);
        // QString compares a null and an empty string as equal, so the line above cannot tell them
        // apart. This one makes sure that a missing result is null and that a present one is not.
        QCOMPARE(result.isNull(), represented.isNull());
    }

    void findInContacts()
    {
        // B and B2 share their e-mail and user id, so the lookups show that the first match in
        // list order wins. The null entry at the end is reached by the searches that find nothing,
        // which must step over it.
        const QList<ContactPtr> contacts{makeContact("A", "a@x.com", "u1"), makeContact("B", "b@x.com", "u2"),
                                         makeContact("B2", "b@x.com", "u2"), nullptr};
        // Comparing shared pointers compares identity, so this demands the very object from the
        // list and not an equal copy.
        QCOMPARE(Contact::findContactByEmail(QStringLiteral("b@x.com"), contacts), contacts.at(1));
        QCOMPARE(Contact::findContactByUserId(QStringLiteral("u2"), contacts), contacts.at(1));
        QCOMPARE(Contact::findContactByUserId(QStringLiteral("u1"), contacts), contacts.at(0));
        // E-mails are compared with their case, unlike names in the sort order below.
        QVERIFY(!Contact::findContactByEmail(QStringLiteral("B@X.COM"), contacts));
        QVERIFY(!Contact::findContactByEmail(QStringLiteral("c@x.com"), contacts));
        QVERIFY(!Contact::findContactByUserId(QStringLiteral("u3"), contacts));

        // An empty key finds nothing, even a contact whose field is empty too.
        const QList<ContactPtr> blanks{makeContact("Z", QStringLiteral(""), QStringLiteral(""))};
        QVERIFY(!Contact::findContactByEmail(QStringLiteral(""), blanks));
        QVERIFY(!Contact::findContactByEmail(QString(), blanks));
        QVERIFY(!Contact::findContactByUserId(QStringLiteral(""), blanks));
        QVERIFY(!Contact::findContactByUserId(QString(), blanks));
    }

    // Names sort by their pinyin, ignoring case and character width; a contact without a name
    // sorts by its e-mail; equal keys keep their order.
    void sortsByPinyinDisplayName()
    {
        const QList<ContactPtr> contacts{
            makeContact(QStringLiteral("赵六"), "zhao@x.com"),    // zhao liu
            makeContact(QStringLiteral("bob"), "b@x.com"),
            makeContact(QStringLiteral("张三"), "zhang@x.com"),   // zhang san
            makeContact(QString(), QStringLiteral("lee@x.com")),
            makeContact(QStringLiteral("Ａlice"), "a@x.com"),     // full-width A
            makeContact(QStringLiteral("李四"), "li@x.com"),      // li si
            makeContact(QStringLiteral("Bob"), "b2@x.com"),
            makeContact(QStringLiteral("王五"), "wang@x.com"),    // wang wu
        };
        QCOMPARE(namesOf(Contact::sortedByDisplayName(contacts)),
                 (QStringList{QStringLiteral("Ａlice"), "bob", "Bob", "lee@x.com", QStringLiteral("李四"),
                              QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六")}));
    }

    void pinyinComparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Holds -1, 0 or 1. The size of the comparison result is not part of the contract, only
        // its sign.
        QTest::addColumn<int>("sign");
        QTest::newRow("case ignored") << QStringLiteral("anna") << QStringLiteral("ANNA") << 0;
        QTest::newRow("width ignored") << QStringLiteral("ＡＮＮＡ") << QStringLiteral("anna") << 0;
        // The character reads as "li", so it sorts before "lj" because i precedes j. This shows
        // that whole transcriptions are compared, not just their first letters.
        QTest::newRow("han against its pinyin letters") << QStringLiteral("李") << QStringLiteral("lj") << -1;
        QTest::newRow("han before later latin") << QStringLiteral("李") << QStringLiteral("m") << -1;
        QTest::newRow("han after earlier latin") << QStringLiteral("王") << QStringLiteral("v") << 1;
        // The transcriptions are "zhang" and "zhao". They part at the fourth letter, n against o,
        // so the letters settle the order before any tone could.
        QTest::newRow("letters before tones") << QStringLiteral("张") << QStringLiteral("赵") << -1;
        QTest::newRow("empty first") << QStringLiteral("") << QStringLiteral("a") << -1;
        // Long texts whose keys differ only at the end; each han character transcribes to letters.
        QTest::newRow("long han texts") << QString(40, QChar(0x5F20)) + QStringLiteral("a")
                                        << QString(40, QChar(0x5F20)) + QStringLiteral("b") << -1;
    }

    void pinyinComparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int result = Contact::compareAsPinyin(a, b);
        // Reduces any integer to its sign: 7 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 gives 0.
        QCOMPARE((result > 0) - (result < 0), sign);
        // Swapping the arguments must flip the sign. A sort relies on this, and a comparison that
        // breaks it can produce an order that depends on the input.
        const int reverse = Contact::compareAsPinyin(b, a);
        QCOMPARE((reverse > 0) - (reverse < 0), -sign);
        // The sort keys order the texts alike.
        const QByteArray keyA = Contact::pinyinSortKey(a);
        const QByteArray keyB = Contact::pinyinSortKey(b);
        // The keys are compared byte by byte, and for sign 0 they must be identical. So "anna" and
        // "ANNA" have to yield the same key, not merely similar ones.
        QCOMPARE((keyA > keyB) - (keyA < keyB), sign);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it.
// Without that line the slots would have no meta-object code to run them.
QUORVA_TEST_MAIN(TestContact)
#include "tst_Contact.moc"
