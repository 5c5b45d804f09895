/*
 * Checks how Assignment and AssignmentItem are read from JSON, written back and copied, and how
 * items are made from contact strings. The JSON and copy tests need no database. The contact test
 * first restarts the log and opens a fresh database, because it looks up stored contacts by e-mail
 * and then counts log lines.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Assignment.h"
#include "AssignmentItem.h"
#include "Contact.h"
#include "QVDBContact.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace DatabaseTest;

namespace {

// Turns each item into "userId|email" so that whole lists can be compared at once, order included.
// A null field shows as "<null>", which keeps it apart from an empty one; a plain QString
// comparison would treat them as equal.
QStringList itemTexts(const QList<AssignmentItemPtr> &items)
{
    QStringList texts;
    for (const AssignmentItemPtr &item : items)
        texts << QStringLiteral("%1|%2").arg(item->userId().isNull() ? QStringLiteral("<null>") : item->userId(),
                                             item->email().isNull() ? QStringLiteral("<null>") : item->email());
    return texts;
}

// Saves through QVDatabase::current(), so a database must be open before the call. With deleted
// set, the contact gets a deletion date but is still stored as a row that a lookup can find.
void storeContact(const QString &uuid, const QString &userId, const QString &email, bool deleted = false)
{
    auto contact = std::make_shared<Contact>();
    contact->setUuid(uuid);
    contact->setUserId(userId);
    contact->setEmail(email);
    contact->setStatus(QVStrContactStatusPassed);
    if (deleted)
        contact->setDeleted(QVDate::fromTimeIntervalSince1970(1700000000));
    QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
}

} // namespace

class TestAssignment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The log is closed after every test; a test that counts log lines has to call restartLog()
    // itself.
    void cleanup() { UnInitQuorvaLog(); }

    // The dictionary form read and written back.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("autocomplete");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("written");
        QTest::newRow("two assignees")
            << QStringLiteral(R"({"autocomplete":1,"items":[{"user_id":"u1","email":"a@x.com"},{"user_id":"u2","email":"b@x.com"}]})")
            << true << QStringList{"u1|a@x.com", "u2|b@x.com"}
            << QStringLiteral(R"({"autocomplete":true,"items":[{"email":"a@x.com","user_id":"u1"},{"email":"b@x.com","user_id":"u2"}]})");
        QTest::newRow("boolean flag") << QStringLiteral(R"({"autocomplete":true})") << true << QStringList()
                                      << QStringLiteral(R"({"autocomplete":true,"items":[]})");
        QTest::newRow("zero flag") << QStringLiteral(R"({"autocomplete":0,"items":[]})") << false << QStringList()
                                   << QStringLiteral(R"({"autocomplete":false,"items":[]})");
        // A missing flag reads as false and a missing user_id as null. Both are written out all
        // the same, so the output has more keys than the input.
        QTest::newRow("missing flag") << QStringLiteral(R"({"items":[{"email":"a@x.com"}]})") << false
                                      << QStringList{"<null>|a@x.com"}
                                      << QStringLiteral(R"({"autocomplete":false,"items":[{"email":"a@x.com","user_id":null}]})");
        // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero. The flag is true
        // only if the number is tested at full width and not first cut to a 32-bit int.
        QTest::newRow("flag of another integer") << QStringLiteral(R"({"autocomplete":4294967296})") << true
                                                 << QStringList() << QStringLiteral(R"({"autocomplete":true,"items":[]})");
        QTest::newRow("flag of negative integer") << QStringLiteral(R"({"autocomplete":-1})") << true << QStringList()
                                                  << QStringLiteral(R"({"autocomplete":true,"items":[]})");
        // Only booleans and integers count as a flag; a text is false whatever it says, even "1".
        QTest::newRow("flag as text") << QStringLiteral(R"({"autocomplete":"1"})") << false << QStringList()
                                      << QStringLiteral(R"({"autocomplete":false,"items":[]})");
        QTest::newRow("older text flag is not read") << QStringLiteral(R"({"autocomplete":"ACAAC"})") << false
                                                     << QStringList()
                                                     << QStringLiteral(R"({"autocomplete":false,"items":[]})");
        // An item needs at least one of the two fields. An empty e-mail counts as missing, so all
        // three entries are dropped.
        QTest::newRow("items lacking both e-mail and user id")
            << QStringLiteral(R"({"autocomplete":1,"items":[{"email":""},{"user_id":null},{}]})") << true << QStringList()
            << QStringLiteral(R"({"autocomplete":true,"items":[]})");
        // Five entries go in and one comes out. Its e-mail is a number, which reads as null, but
        // the user id is enough to keep it.
        QTest::newRow("items that are not dictionaries are skipped")
            << QStringLiteral(R"({"items":["a@x.com",7,null,[],{"user_id":"u9","email":5}]})") << false
            << QStringList{"u9|<null>"}
            << QStringLiteral(R"({"autocomplete":false,"items":[{"email":null,"user_id":"u9"}]})");
        QTest::newRow("items not a list") << QStringLiteral(R"({"autocomplete":1,"items":{"email":"a@x.com"}})") << true
                                          << QStringList() << QStringLiteral(R"({"autocomplete":true,"items":[]})");
        QTest::newRow("unicode and quotes")
            << QStringLiteral("{\"items\":[{\"user_id\":\"u'1;--\",\"email\":\"张@例子.cn\"}]}") << false
            << QStringList{QStringLiteral("u'1;--|张@例子.cn")}
            << QStringLiteral("{\"autocomplete\":false,\"items\":[{\"email\":\"张@例子.cn\",\"user_id\":\"u'1;--\"}]}");
        QTest::newRow("empty dictionary") << QStringLiteral("{}") << false << QStringList()
                                          << QStringLiteral(R"({"autocomplete":false,"items":[]})");
    }

    void roundTrip()
    {
        QFETCH(QString, input);
        QFETCH(bool, autocomplete);
        QFETCH(QStringList, items);
        QFETCH(QString, written);
        const AssignmentPtr assignment = Assignment::fromDictionary(json::parse(input.toStdString()));
        QVERIFY(assignment);
        QCOMPARE(assignment->isAutoComplete(), autocomplete);
        QCOMPARE(itemTexts(assignment->items()), items);
        // The expected text is parsed and dumped again, so spacing and key order in the table do
        // not matter: nlohmann::json keeps its keys sorted.
        const json expected = json::parse(written.toStdString());
        QCOMPARE(assignment->toDictionary().dump(), expected.dump());
        QCOMPARE(json::parse(assignment->description().toStdString()).dump(), expected.dump());
        // Reads the written form once more. It holds a real boolean and explicit nulls where the
        // input may have had 1 or no key, and must come out unchanged.
        const AssignmentPtr again = Assignment::fromDictionary(assignment->toDictionary());
        QCOMPARE(again->toDictionary().dump(), expected.dump());
    }

    // A null value, a list and a bare text each give a null pointer, not an object with default
    // values.
    void nothingFromANonDictionary()
    {
        QVERIFY(!Assignment::fromDictionary(json()));
        QVERIFY(!Assignment::fromDictionary(json::array()));
        QVERIFY(!AssignmentItem::fromDictionary(json("a@x.com")));
    }

    void itemForms()
    {
        const AssignmentItem empty;
        QCOMPARE(empty.toDictionary().dump(), std::string(R"({"email":null,"user_id":null})"));
        const AssignmentItemPtr item = AssignmentItem::fromDictionary(json::parse(R"({"user_id":"u1","email":"a@x.com"})"));
        QVERIFY(item);
        QCOMPARE(item->description(), QStringLiteral(R"({"email":"a@x.com","user_id":"u1"})"));
        const AssignmentItemPtr copy = item->copy();
        // Compares the shared pointers, that is, the addresses: the copy must be another object,
        // while the next line demands equal contents.
        QVERIFY(copy != item);
        QCOMPARE(copy->toDictionary(), item->toDictionary());
    }

    // A copy has the same flag and its own list, whose items are those of the original.
    void copySharesTheItems()
    {
        Assignment assignment;
        assignment.setAutocomplete(true);
        assignment.setItems({std::make_shared<AssignmentItem>("u1", "a@x.com")});
        const AssignmentPtr copy = assignment.copy();
        QVERIFY(copy->isAutoComplete());
        QCOMPARE(copy->items().size(), 1);
        // Shared pointers are equal only if they point to the same object, so this proves that the
        // item was not cloned. A change made to an item through the copy also shows in the
        // original.
        QCOMPARE(copy->items().first(), assignment.items().first());
        // Replaces the copy's list only; the original must still hold its one item.
        copy->setItems({});
        QCOMPARE(assignment.items().size(), 1);
    }

    void itemsFromContactStrings()
    {
        restartLog();
        // storeContact() saves into the current database, so this has to come first.
        QVERIFY(!openFreshDatabase().isEmpty());
        storeContact("C1", "u1", "ann@x.com");
        storeContact("C2", "u2", "o.brien+1@x.org");
        storeContact("C3", "u3", "gone@x.com", true);

        const QList<AssignmentItemPtr> items = AssignmentItem::itemsFromContactStrings({
            QStringLiteral("Ann Lee (ann@x.com)"),       // name and address
            QStringLiteral("ann@x.com"),                 // the address alone
            QStringLiteral("O'Brien; -- (x) (o.brien+1@x.org)"),   // the part before the last
            QStringLiteral("(ann@x.com"),                // two parts: the second
            QStringLiteral("Nobody (nobody@x.com)"),     // not stored: skipped silently
            QStringLiteral("Ann Lee"),                   // not an address
            QStringLiteral(""),
            QStringLiteral("Gone (gone@x.com)"),         // a deleted contact is still found by e-mail
        });
        QCOMPARE(itemTexts(items), (QStringList{"u1|ann@x.com", "u1|ann@x.com", "u2|o.brien+1@x.org",
                                                "u1|ann@x.com", "u3|gone@x.com"}));
        QCOMPARE(logLines(QStringLiteral("Invalid email from represented contact string")).size(), 2);
    }

    void noItemsWithoutADatabase()
    {
        // replaceCurrent() hands back the database that was current. It is kept here and put back
        // at the end, so later tests find the same state.
        const std::shared_ptr<QVDatabase> database = QVDatabase::replaceCurrent(nullptr);
        QVERIFY(AssignmentItem::itemsFromContactStrings({QStringLiteral("ann@x.com")}).isEmpty());
        QVDatabase::replaceCurrent(database);
    }
};

QUORVA_TEST_MAIN(TestAssignment)
#include "tst_Assignment.moc"
