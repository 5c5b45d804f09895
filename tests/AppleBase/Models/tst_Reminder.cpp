/*
 * Checks which fields of a Reminder survive its three ways out: the wire dictionary, the JSON text
 * from description() and copy(). Rows of data are set on a Reminder or parsed from JSON, read back
 * through QVObject::fromDictionary and compared by compareFields. Null and empty texts are told
 * apart throughout. The time zone is fixed before the tests run, because the wire form of a summer
 * date depends on it.
 */
#include "QuorvaTest.h"

#include "QVEntityListConversion.h"
#include "QVTypeChecked.h"
#include "Reminder.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

// QTest keeps column values as variants, so QVDate has to be known to the meta type system before
// addColumn and QFETCH can use it. The macro specializes a Qt template and therefore stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QVDate)

namespace {

// 2026-07-01 14:00 Berlin summer time and 2026-01-15 09:30 winter time, whole milliseconds.
const QVDate kSummer = QVDate::fromTimeIntervalSince1970(1782907200.0);
const QVDate kWinter = QVDate::fromTimeIntervalSince1970(1768465800.0);

// Table cells need a marker for null, since an empty literal gives an empty text and the tests
// distinguish the two.
QString t(const char *text)
{
    return qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

// QString's == treats null and empty as equal, so isNull is compared separately for both texts.
// Only the four fields of a reminder itself are covered; callers check uuid, creation date and
// task id on their own, because the expectation for those differs between reading and copying.
void compareFields(const Reminder &actual, const Reminder &expected)
{
    QCOMPARE(actual.mode(), expected.mode());
    QCOMPARE(actual.mode().isNull(), expected.mode().isNull());
    QCOMPARE(actual.view(), expected.view());
    QCOMPARE(actual.view().isNull(), expected.view().isNull());
    QCOMPARE(actual.time(), expected.time());
    QCOMPARE(actual.sent(), expected.sent());
}

} // namespace

class TestReminder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    // A new reminder is a popup with no view, so it is neither relative nor absolute until one of
    // the setters is called.
    void defaultReminder()
    {
        const ReminderPtr reminder = Reminder::initWithDefault();
        QCOMPARE(reminder->mode(), QStringLiteral("popup"));
        QVERIFY(reminder->isPopupMode());
        QVERIFY(!reminder->isEmailMode());
        QVERIFY(!reminder->sent());
        QVERIFY(reminder->view().isNull());
        QVERIFY(reminder->time().isNull());
        QVERIFY(!reminder->isRelative());
        QVERIFY(!reminder->isAbsolute());
        QVERIFY(reminder->isReminder());
        QVERIFY(!reminder->isRepeater());
        // Both kinds are read from the one view text, so setting one has to end the other.
        reminder->setRelativeReminder();
        QVERIFY(reminder->isRelative() && !reminder->isAbsolute());
        reminder->setAbsoluteReminder();
        QVERIFY(reminder->isAbsolute() && !reminder->isRelative());
        QCOMPARE(reminder->view(), QStringLiteral("absolute"));
    }

    // Every field through the wire dictionary and through its JSON text.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QVDate>("time");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("uuid");
        QTest::newRow("popup relative, summer") << t("popup") << t("relative") << kSummer << false << t("A-1");
        QTest::newRow("email absolute, winter, sent") << t("email") << t("absolute") << kWinter << true << t("A-2");
        // A null uuid is part of this row too; it leads to a missing key, not to a null value.
        QTest::newRow("no time") << t("popup") << t("absolute") << QVDate() << false << t("<null>");
        QTest::newRow("nothing set") << t("<null>") << t("<null>") << QVDate() << false << t("<null>");
        // Texts that are neither a known mode nor a known view must pass through unchanged, so
        // data with other values is not altered by reading and writing it.
        QTest::newRow("unknown texts carried") << t("sms") << t("floating") << kSummer << true << t("A-3");
    }

    void roundTrip()
    {
        QFETCH(QString, mode);
        QFETCH(QString, view);
        QFETCH(QVDate, time);
        QFETCH(bool, sent);
        QFETCH(QString, uuid);
        Reminder reminder;
        reminder.setMode(mode);
        reminder.setView(view);
        reminder.setTime(time);
        reminder.setSent(sent);
        reminder.setUuid(uuid);
        // These values are set only so that their absence from the dictionary, or from the object
        // read back, proves something. With untouched fields the checks below could pass by
        // chance.
        reminder.setSerialNo(77);
        reminder.setCompleted(kSummer);
        reminder.setTrashed(kSummer);
        reminder.setRepresentedTaskId(QStringLiteral("T-1_20260701"));

        const json dict = reminder.toDictionary();
        QVERIFY(!dict.contains("usn"));
        QVERIFY(!dict.contains("completed"));
        QVERIFY(!dict.contains("trashed"));
        // Null is written in two ways: uuid loses its key, while mode and view keep theirs with a
        // JSON null. dict.at would throw if such a key were missing.
        QCOMPARE(dict.contains("uuid"), !uuid.isNull());
        // The time key is present even for a date that is not set.
        QCOMPARE(dict.at("time"), json(wireMilliSecondsFromDate(time)));
        QCOMPARE(dict.at("mode").is_null(), mode.isNull());
        QCOMPARE(dict.at("view").is_null(), view.isNull());
        QVERIFY(dict.at("sent").is_boolean());
        QCOMPARE(dict.at("sent").get<bool>(), sent);

        const ReminderPtr back = QVObject::fromDictionary<Reminder>(dict);
        QVERIFY(back);
        compareFields(*back, reminder);
        QCOMPARE(back->uuid(), uuid);
        // The task id is not carried on the wire, so it is null after reading although it was set
        // above.
        QVERIFY(back->representedTaskId().isNull());

        // description() is a full JSON text and not just a line for display: parsed, it equals the
        // dictionary and can be read into a reminder again.
        const QString text = reminder.description();
        QCOMPARE(json::parse(text.toStdString()), dict);
        const ReminderPtr fromText = QVObject::fromDictionary<Reminder>(json::parse(text.toStdString()));
        QVERIFY(fromText);
        compareFields(*fromText, reminder);
    }

    // Values of a wrong type are not converted, with one exception for sent. A time given as
    // digits in a text counts as no time and the text "1" as not sent, but the number 2 counts as
    // sent.
    void readingWrongTypes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<bool>("sent");
        QTest::newRow("texts of other types") << t("{\"mode\":1,\"view\":[\"relative\"],\"time\":\"1782907200000\",\"sent\":\"1\"}")
                                              << t("<null>") << t("<null>") << false << false;
        // Time 0 means that no time is set, not the start of 1970.
        QTest::newRow("time 0, sent as number") << t("{\"mode\":\"email\",\"view\":\"relative\",\"time\":0,\"sent\":2}")
                                                << t("email") << t("relative") << false << true;
        QTest::newRow("nulls") << t("{\"mode\":null,\"view\":null,\"time\":null,\"sent\":null}")
                               << t("<null>") << t("<null>") << false << false;
        QTest::newRow("usn ignored") << t("{\"usn\":12,\"time\":1782907200000,\"sent\":true}")
                                     << t("<null>") << t("<null>") << true << true;
    }

    void readingWrongTypes()
    {
        QFETCH(QString, input);
        QFETCH(QString, mode);
        QFETCH(QString, view);
        QFETCH(bool, hasTime);
        QFETCH(bool, sent);
        const ReminderPtr reminder = QVObject::fromDictionary<Reminder>(json::parse(input.toStdString()));
        // A dictionary whose values are all null still gives a reminder; only the inputs of
        // noReminderFromEmptyDictionary give none.
        QVERIFY(reminder);
        QCOMPARE(reminder->mode(), mode);
        QCOMPARE(reminder->mode().isNull(), mode.isNull());
        QCOMPARE(reminder->view(), view);
        QCOMPARE(reminder->view().isNull(), view.isNull());
        QCOMPARE(reminder->time().isValid(), hasTime);
        QCOMPARE(reminder->sent(), sent);
        // Holds for the row with usn 12 as well, so a serial number in the input never reaches the
        // object.
        QCOMPARE(reminder->serialNo(), quint64(0));
    }

    // An empty object, a JSON null and an empty array all give a null pointer, so callers have to
    // test the result before using it.
    void noReminderFromEmptyDictionary()
    {
        QVERIFY(!QVObject::fromDictionary<Reminder>(json::object()));
        QVERIFY(!QVObject::fromDictionary<Reminder>(json()));
        QVERIFY(!QVObject::fromDictionary<Reminder>(json::array()));
    }

    // Identity stays behind: uuid, creation date and task id are set on the source and must be
    // null in the copy.
    void copyTakesOnlyTheReminderFields()
    {
        Reminder reminder;
        reminder.setUuid(QStringLiteral("A-1"));
        reminder.setCreated(kWinter);
        reminder.setMode(QStringLiteral("email"));
        reminder.setRelativeReminder();
        reminder.setTime(kSummer);
        reminder.setSent(true);
        reminder.setRepresentedTaskId(QStringLiteral("T-1"));
        const ReminderPtr copy = reminder.copy();
        compareFields(*copy, reminder);
        QVERIFY(copy->uuid().isNull());
        QVERIFY(copy->created().isNull());
        QVERIFY(copy->representedTaskId().isNull());
        // Changing the copy afterwards must not reach the source, which still reads as relative.
        copy->setAbsoluteReminder();
        QVERIFY(reminder.isRelative());
    }
};

QUORVA_TEST_MAIN(TestReminder)
#include "tst_Reminder.moc"
