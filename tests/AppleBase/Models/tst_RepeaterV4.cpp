/*
 * Checks repeat rules in two forms: RepeaterV4 with a mode number, a last day and a policy object,
 * and LegacyRepeater with texts for the same facts. Most rules enter as JSON through
 * fromDictionary and are compared again after toDictionary, or go through toLegacyRepater and
 * toNewRepeater and back. Expected JSON is parsed and dumped first, so spacing and key order in
 * the tables do not count. Several tests look for assert lines in the log, so it must be open
 * before they run, and the fixed time zone keeps the wire dates predictable.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "LegacyRepeater.h"
#include "QVLog.h"
#include "QVRepeatDailyPolicy.h"
#include "QVRepeatMode.h"
#include "QVRepeatMonthlyPolicy.h"
#include "QVRepeatWeeklyPolicy.h"
#include "QVRepeatYearlyPolicy.h"
#include "QVStandardPaths.h"
#include "QVTypeChecked.h"
#include "RepeaterV4.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// The lines written to the log file since the capture was made.
class LogCapture : public QuorvaTest::LogMark
{
public:
    QString text() const { return newText(); }
    // Looks for the tag and the message separately in all lines since the capture was made.
    // Creating the capture right before the call under test keeps lines of earlier steps out of
    // the answer.
    bool hasAssert(const QString &message) const
    {
        const QString t = text();
        return t.contains(QStringLiteral("[Assert]")) && t.contains(message);
    }
};

// Parsing throws on malformed text, so this is meant for literals in the tests, not for the
// malformed inputs, which go to RepeaterV4::fromJsonString.
json j(const char *text)
{
    return json::parse(text);
}

// A rule's last day is kept as its midnight. 2026-07-01 in Berlin (summer time; on the wire
// 1782860400000, with the summer hour).
const QVDate kSummerEnd = QVDate::fromTimeIntervalSince1970(1782856800.0);
// 2026-01-15 in Berlin (winter time).
const QVDate kWinterEnd = QVDate::fromTimeIntervalSince1970(1768431600.0);

// Gathers the fields so that conversions can check each for value and for null. The order of
// declaration matters to fieldsOf.
struct LegacyFields
{
    QString mode, reptMonth, reptWeek, day, date;
    qint64 cycle = 0;
};

// The braces fill the members in the order of their declaration. Five of them are texts, so a
// swapped pair would still compile and only show up as wrong comparisons.
LegacyFields fieldsOf(const LegacyRepeater &rule)
{
    return {rule.mode(), rule.reptMonth(), rule.reptWeek(), rule.day(), rule.date(), rule.cycle()};
}

// "<null>" in a table stands for a null text.
QString t(const char *text)
{
    return qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

} // namespace

class TestRepeaterV4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both steps come before any test: dates such as kSummerEnd are midnights only in Berlin, and
    // LogCapture needs a log that is being written.
    void initTestCase()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVERIFY(InitQuorvaLog());
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    // Modes are numbered 1 to 4, and 0 stands for every text that is not exactly one of the four
    // lower case words.
    void modeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("mode");
        QTest::newRow("daily") << t("daily") << qint32(1);
        QTest::newRow("weekly") << t("weekly") << qint32(2);
        QTest::newRow("monthly") << t("monthly") << qint32(3);
        QTest::newRow("yearly") << t("yearly") << qint32(4);
        QTest::newRow("case matters") << t("Daily") << qint32(0);
        QTest::newRow("empty") << t("") << qint32(0);
        QTest::newRow("none") << t("<null>") << qint32(0);
        QTest::newRow("other") << t("hourly") << qint32(0);
    }

    void modeTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint32, mode);
        QCOMPARE(repeatModeStringToEnum(text), mode);
        // The way back is checked only for valid modes: "Daily", "" and "hourly" all become 0,
        // from which the text cannot be recovered.
        if (mode != 0)
            QCOMPARE(repeatModeEnumToString(mode), text);
    }

    // Covers both sides of the range 1 to 4. The result has to be null, not empty, since a null
    // mode text is what an invalid rule writes as JSON null.
    void modeTextOfInvalidNumberIsNone()
    {
        QVERIFY(repeatModeEnumToString(0).isNull());
        QVERIFY(repeatModeEnumToString(5).isNull());
        QVERIFY(repeatModeEnumToString(-1).isNull());
    }

    // The number at the start of the text counts and the rest is ignored, so "5x" gives 5 while
    // "x5" gives 0. Legacy rules keep their numbers as texts, where such input can occur.
    void integerValueOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << t("12") << qint64(12);
        QTest::newRow("negative") << t("-3") << qint64(-3);
        QTest::newRow("plus") << t("+4") << qint64(4);
        QTest::newRow("leading digits") << t("5x") << qint64(5);
        QTest::newRow("leading blank") << t(" 2") << qint64(2);
        QTest::newRow("not a number") << t("x5") << qint64(0);
        QTest::newRow("empty") << t("") << qint64(0);
        QTest::newRow("none") << t("<null>") << qint64(0);
        QTest::newRow("sign only") << t("-") << qint64(0);
        // The smallest value must be read exactly. Numbers of twenty digits do not fit into 64
        // bits and are held at the nearest limit instead of wrapping around.
        QTest::newRow("lowest") << t("-9223372036854775808") << std::numeric_limits<qint64>::min();
        QTest::newRow("above highest") << t("99999999999999999999") << std::numeric_limits<qint64>::max();
        QTest::newRow("below lowest") << t("-99999999999999999999") << std::numeric_limits<qint64>::min();
    }

    void integerValueOfText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(repeatTextIntegerValue(text), value);
    }

    // Reading a dictionary and writing the rule back: the written form is the wire form.
    void dictionaryReadWrite_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("daily")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":2}})")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":2}})");
        // Days come out in ascending order whatever the input order. The missing ends_on is
        // written as 0, so the written form states that there is no last day.
        QTest::newRow("weekly sorted on read")
            << t(R"({"mode":"weekly","weekly":{"cycle":1,"days":[5,1,3]}})")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[1,3,5]}})");
        // Five entries become three days: the number 1, the text "5" read as 5, and a single 0.
        // Null and the object add no further days.
        QTest::newRow("weekly days of mixed types")
            << t(R"({"mode":"weekly","weekly":{"cycle":1,"days":[1,"5","x",null,{"a":1}]}})")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[0,1,5]}})");
        // A missing list, like a text in its place in the next row, gives an empty list. That
        // differs from a policy whose days were never set, which writes null.
        QTest::newRow("weekly without days")
            << t(R"({"mode":"weekly","weekly":{"cycle":2}})")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":2,"days":[]}})");
        QTest::newRow("weekly days not an array")
            << t(R"({"mode":"weekly","weekly":{"cycle":2,"days":"1,2"}})")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":2,"days":[]}})");
        QTest::newRow("monthly by day")
            << t(R"({"mode":"monthly","monthly":{"cycle":1,"date":{"day_of_month":15}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"date":{"day_of_month":15}}})");
        QTest::newRow("monthly from the end")
            << t(R"({"mode":"monthly","monthly":{"cycle":3,"date":{"day_of_month":-2}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":3,"date":{"day_of_month":-2}}})");
        QTest::newRow("monthly n-th weekday")
            << t(R"({"mode":"monthly","monthly":{"cycle":1,"week":{"week_of_month":2,"day_of_week":3}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":2,"day_of_week":3}}})");
        QTest::newRow("monthly last week")
            << t(R"({"mode":"monthly","monthly":{"cycle":1,"week":{"week_of_month":-1,"day_of_week":5}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":-1,"day_of_week":5}}})");
        // The day of the month wins when both kinds are given, and the week part is gone from the
        // written form, so only one kind is ever carried on.
        QTest::newRow("monthly both: by day")
            << t(R"({"mode":"monthly","monthly":{"cycle":1,"date":{"day_of_month":9},"week":{"week_of_month":2,"day_of_week":3}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"date":{"day_of_month":9}}})");
        // An empty date object does not count as a day of the month, so the week part is used.
        QTest::newRow("monthly empty date object: by week")
            << t(R"({"mode":"monthly","monthly":{"cycle":1,"date":{},"week":{"week_of_month":4,"day_of_week":0}}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":4,"day_of_week":0}}})");
        // With neither kind the rule falls to the week form with zeros, so the written rule still
        // has a fixed shape.
        QTest::newRow("monthly neither")
            << t(R"({"mode":"monthly","monthly":{"cycle":1}})")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":0,"day_of_week":0}}})");
        QTest::newRow("yearly")
            << t(R"({"mode":"yearly","yearly":{"cycle":1,"month":11,"day_of_month":-1}})")
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":1,"month":11,"day_of_month":-1}})");
        // The mode chooses which period object is read. The daily object with cycle 4 is therefore
        // ignored and the yearly numbers are all 0.
        QTest::newRow("period object missing")
            << t(R"({"mode":"yearly","daily":{"cycle":4}})")
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":0,"month":0,"day_of_month":0}})");
        QTest::newRow("period not an object")
            << t(R"({"mode":"daily","daily":[1]})")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":0}})");
        // Cycle and month as texts read as 0, stricter than the weekly days above, where the text
        // "5" counts as 5.
        QTest::newRow("numbers as text read as 0")
            << t(R"({"mode":"yearly","yearly":{"cycle":"2","month":"3","day_of_month":4}})")
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":0,"month":0,"day_of_month":4}})");
        // 1099511627776 is 2 to the power of 40, so the row fails if the cycle passes through a
        // 32-bit number anywhere on the way.
        QTest::newRow("64-bit numbers")
            << t(R"({"mode":"daily","daily":{"cycle":1099511627776}})")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":1099511627776}})");
        // uuid and creation date belong to the rule's base fields and survive. The usn is dropped,
        // as with reminders.
        QTest::newRow("base fields kept, usn never")
            << t(R"({"uuid":"R-1","usn":42,"created":1782900000000,"mode":"daily","daily":{"cycle":1}})")
            << t(R"({"uuid":"R-1","created":1782900000000,"mode":"daily","ends_on":0,"daily":{"cycle":1}})");
        QTest::newRow("ends_on summer")
            << t(R"({"mode":"daily","ends_on":1782860400000,"daily":{"cycle":1}})")
            << t(R"({"mode":"daily","ends_on":1782860400000,"daily":{"cycle":1}})");
        // A last day given as text is not converted: the rule then has none and writes 0.
        QTest::newRow("ends_on not a number")
            << t(R"({"mode":"daily","ends_on":"1782860400000","daily":{"cycle":1}})")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":1}})");
    }

    // Each row takes two trips: from the input to the dictionary, and from the JSON text to a
    // second rule. The second one shows that the written form is stable, since reading it once
    // more changes nothing.
    void dictionaryReadWrite()
    {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(json::parse(input.toStdString()));
        QVERIFY(rule);
        QVERIFY(rule->isRepeater());
        const json expected = json::parse(written.toStdString());
        QCOMPARE(QString::fromStdString(rule->toDictionary().dump()), QString::fromStdString(expected.dump()));
        // The column text reads back to the same rule.
        const RepeaterV4Ptr again = RepeaterV4::fromJsonString(rule->toJsonString());
        QVERIFY(again);
        QCOMPARE(QString::fromStdString(again->toDictionary().dump()), QString::fromStdString(expected.dump()));
        // The description is the same text that is stored, so changing it for display would break
        // this equality.
        QCOMPARE(rule->description(), rule->toJsonString());
    }

    // Reading must undo what setDateInMilliSeconds writes. The summer date goes out one hour
    // later, as 1782860400000 for 1782856800 seconds, and has to come back without that hour; the
    // winter date needs no such step. A wire value of 0 reads as a null date.
    void endsOnReadsAsTheWireDate()
    {
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(j(R"({"mode":"daily","ends_on":0})"));
        QVERIFY(rule->endsOn().isNull());
        json dict = json::object();
        dict["mode"] = "daily";
        setDateInMilliSeconds(dict, "ends_on", kSummerEnd);
        QCOMPARE(QVObject::fromDictionary<RepeaterV4>(dict)->endsOn(), kSummerEnd);
        setDateInMilliSeconds(dict, "ends_on", kWinterEnd);
        QCOMPARE(QVObject::fromDictionary<RepeaterV4>(dict)->endsOn(), kWinterEnd);
    }

    // The last day is a calendar day in every zone, as an all-day date is: "until 12/20" made in
    // Berlin is the 20th in Los Angeles, and that day still occurs there. Written back, the rule
    // carries the midnight of that day here, which reads as the same day where it was made.
    void endsOnIsTheSameDayInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("madeIn");
        QTest::addColumn<QByteArray>("readIn");
        QTest::addColumn<qint64>("endsOn");   // wire milliseconds
        QTest::addColumn<QString>("day");
        // Sunday 20 December 2026 begins at 1797721200 in Berlin; Tuesday 5 January 2027 at
        // 1799074800 in Tokyo.
        QTest::newRow("until 12/20 made in Berlin, read in Los Angeles")
            << QByteArray("Europe/Berlin") << QByteArray("America/Los_Angeles") << qint64(1797721200000) << "2026-12-20";
        // Read as plain instants, both values would fall on the day before: midnight of the 20th
        // in Berlin is 15:00 on the 19th in Los Angeles, and midnight of 5 January in Tokyo is
        // 16:00 on the 4th in Berlin.
        QTest::newRow("until 1/5 made in Tokyo, read in Berlin")
            << QByteArray("Asia/Tokyo") << QByteArray("Europe/Berlin") << qint64(1799074800000) << "2027-01-05";
    }

    // Collects all results first and checks them last. A failing QVERIFY or QCOMPARE returns at
    // once, so a check made before the zone is set back would leave the following tests in the
    // wrong zone.
    void endsOnIsTheSameDayInEveryZone()
    {
        QFETCH(QByteArray, madeIn);
        QFETCH(QByteArray, readIn);
        QFETCH(qint64, endsOn);
        QFETCH(QString, day);
        json dict = j(R"({"mode":"daily","daily":{"cycle":1}})");
        dict["ends_on"] = endsOn;
        // From here until the zone changes again, reading, midnight and writing all work in the
        // reader's zone. It has to be set before fromDictionary, which turns the wire value into a
        // local midnight.
        QuorvaTest::setLocalTimeZone(readIn);
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(dict);
        const QString read = rule->endsOn().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QDate last = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        // Builds the date in the zone that is current when it is called, so it must be used before
        // the switch to madeIn.
        const auto midnight = [](const QDate &d) { return QVDate::dateInitWithYear(d.year(), d.month(), d.day()); };
        const LegacyRepeaterPtr legacy = rule->toLegacyRepater();
        // The rule runs daily with cycle 1 from two days before the last day. Neither tested day
        // can be refused by the cycle, so the last day alone decides between them.
        const bool lastDayOccurs = legacy->isValidRepeater(midnight(last.addDays(-2)), midnight(last), legacy->endsOn());
        const bool dayAfterOccurs = legacy->isValidRepeater(midnight(last.addDays(-2)), midnight(last.addDays(1)), legacy->endsOn());
        // Written while the reader's zone still holds, so ends_on carries the midnight there. It
        // is read again below in the zone where the rule was made.
        const json written = rule->toDictionary();
        QuorvaTest::setLocalTimeZone(madeIn);
        const RepeaterV4Ptr back = QVObject::fromDictionary<RepeaterV4>(written);
        const QString readBack = back->endsOn().toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // Restores the zone set by initTestCase for the tests that follow.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QCOMPARE(read, day + QStringLiteral(" 00:00"));
        QVERIFY(lastDayOccurs);
        QVERIFY(!dayAfterOccurs);
        QCOMPARE(readBack, day + QStringLiteral(" 00:00"));
    }

    // An empty object, a JSON null and an array give a null pointer. An object with content but no
    // usable mode still gives a rule, as the next test shows.
    void noRuleFromEmptyOrNonObject()
    {
        QVERIFY(!QVObject::fromDictionary<RepeaterV4>(json::object()));
        QVERIFY(!QVObject::fromDictionary<RepeaterV4>(json()));
        QVERIFY(!QVObject::fromDictionary<RepeaterV4>(j("[1]")));
    }

    // "Weekly" fails for its capital letter. The number 2 is refused although it is the internal
    // number of weekly, because the wire form of a mode is a text.
    void invalidModeGivesRuleWithoutPolicy_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("unknown text") << t(R"({"mode":"Weekly","weekly":{"cycle":1,"days":[1]}})");
        QTest::newRow("mode not text") << t(R"({"mode":2,"ends_on":1782860400000})");
        QTest::newRow("no mode") << t(R"({"ends_on":1782860400000})");
    }

    void invalidModeGivesRuleWithoutPolicy()
    {
        QFETCH(QString, input);
        const json dict = json::parse(input.toStdString());
        // Has to exist before the rule is read, since the assert is logged during reading.
        LogCapture log;
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(dict);
        QVERIFY(rule);
        QVERIFY(log.hasAssert(QStringLiteral("Invalid repeater")));
        QCOMPARE(rule->mode(), qint32(0));
        QVERIFY(!rule->policy());
        // The last day is read independently of the mode, so it survives in a rule without a
        // policy.
        QCOMPARE(rule->endsOn(), dateForKeyInMilliSeconds(dict, "ends_on"));

        // A second capture is needed for writing: the assert logged while reading would otherwise
        // satisfy the check at the end.
        LogCapture writeLog;
        // An invalid rule writes its mode as null and its last day but no period object, not even
        // an empty one.
        json expected = json::object();
        expected["mode"] = nullptr;
        expected["ends_on"] = wireMilliSecondsFromDate(rule->endsOn());
        QCOMPARE(QString::fromStdString(rule->toDictionary().dump()), QString::fromStdString(expected.dump()));
        QVERIFY(writeLog.hasAssert(QStringLiteral("Invalid repeater")));

        // The legacy form gets a null mode, which matches none of its kind tests.
        const LegacyRepeaterPtr legacy = rule->toLegacyRepater();
        QVERIFY(legacy->mode().isNull());
        QCOMPARE(legacy->endsOn(), rule->endsOn());
    }

    // Writing a rule whose policy is missing or of another class than its mode asks for: every
    // number reads as 0, nothing crashes.
    void writingWithoutMatchingPolicy_data()
    {
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<bool>("dailyPolicy");
        QTest::addColumn<QString>("written");
        // Without a weekly policy there is no list of days at all, hence null and not an empty
        // array.
        QTest::newRow("weekly without policy") << qint32(2) << false
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":0,"days":null}})");
        QTest::newRow("monthly without policy") << qint32(3) << false
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":0,"week":{"week_of_month":0,"day_of_week":0}}})");
        // The cycle 6 of the daily policy is still written because every policy class has a cycle.
        // The month and the day of the month, which a daily policy lacks, become 0.
        QTest::newRow("yearly with a daily policy") << qint32(4) << true
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":6,"month":0,"day_of_month":0}})");
        QTest::newRow("weekly with a daily policy") << qint32(2) << true
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":6,"days":null}})");
    }

    // Modes and policies are set separately here, which allows pairs that reading a dictionary
    // does not produce.
    void writingWithoutMatchingPolicy()
    {
        QFETCH(qint32, mode);
        QFETCH(bool, dailyPolicy);
        QFETCH(QString, written);
        RepeaterV4 rule;
        rule.setMode(mode);
        if (dailyPolicy) {
            auto policy = std::make_shared<QVRepeatDailyPolicy>();
            policy->setCycle(6);
            rule.setPolicy(policy);
        }
        QCOMPARE(QString::fromStdString(rule.toDictionary().dump()),
                 QString::fromStdString(json::parse(written.toStdString()).dump()));
        // For a mismatched pair only the existence of the results is checked, not their content.
        QVERIFY(rule.toLegacyRepater());
        QVERIFY(rule.copy());
    }

    // Days never set are null, both in the dictionary and as the legacy day text. That state
    // differs from an empty list, which gives an empty text.
    void newWeeklyPolicyWritesNullDays()
    {
        RepeaterV4 rule;
        rule.setMode(QVRepeatModeWeekly);
        auto policy = std::make_shared<QVRepeatWeeklyPolicy>();
        policy->setCycle(1);
        rule.setPolicy(policy);
        QVERIFY(rule.toDictionary()["weekly"]["days"].is_null());
        QVERIFY(rule.toLegacyRepater()->day().isNull());
        // Changes the policy after it was handed to the rule. The rule shows the new days, so
        // setPolicy keeps the given object and not a copy of it.
        policy->setWeekdays({5, 1, 3});
        // The setter sorts just as reading a dictionary does, so days given as 5, 1, 3 are held as
        // 1, 3, 5.
        QCOMPARE(policy->weekdays(), (QList<qint64>{1, 3, 5}));
        QCOMPARE(rule.toDictionary()["weekly"]["days"], j("[1,3,5]"));
    }

    // Current form → legacy form → current form, for every mode.
    void conversions_data()
    {
        // Each v4 text spells out ends_on, also when it is 0, because the same text serves as the
        // expected result of the way back. Only the row with an empty day list needs a different
        // one.
        QTest::addColumn<QString>("v4");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("cycle");
        QTest::addColumn<QString>("reptMonth");
        QTest::addColumn<QString>("reptWeek");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("kinds");   // the kind tests that hold
        QTest::addColumn<QString>("back");    // the current form after the way back; empty: as v4

        QTest::newRow("daily every 3 days")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":3}})")
            << t("daily") << qint64(3) << t("<null>") << t("<null>") << t("<null>") << t("<null>") << t("daily") << t("");
        QTest::newRow("weekly several days, until a summer date")
            << t(R"({"mode":"weekly","ends_on":1782860400000,"weekly":{"cycle":2,"days":[0,3,6]}})")
            << t("weekly") << qint64(2) << t("<null>") << t("<null>") << t("0,3,6") << t("<null>") << t("weekly") << t("");
        // The five working days from Monday to Friday form a kind of their own in the legacy form:
        // isWeekday holds and isWeekly does not.
        QTest::newRow("every working day")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[1,2,3,4,5]}})")
            << t("weekly") << qint64(1) << t("<null>") << t("<null>") << t("1,2,3,4,5") << t("<null>") << t("weekday") << t("");
        QTest::newRow("weekly one day")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[6]}})")
            << t("weekly") << qint64(1) << t("<null>") << t("<null>") << t("6") << t("<null>") << t("weekly") << t("");
        // The empty list becomes an empty day text, not a null one. On the way back that text
        // counts as one entry without digits, which reads as 0, so the rule returns with Sunday as
        // its only day.
        QTest::newRow("weekly empty list: back as Sunday")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[]}})")
            << t("weekly") << qint64(1) << t("<null>") << t("<null>") << t("") << t("<null>") << t("weekly")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[0]}})");
        // A rule by day fills only the date text; week and day stay null, which is how the way
        // back recognizes the kind.
        QTest::newRow("monthly by day")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"date":{"day_of_month":31}}})")
            << t("monthly") << qint64(1) << t("<null>") << t("<null>") << t("<null>") << t("31") << t("monthly monthlyDate") << t("");
        QTest::newRow("monthly last day, until a winter date")
            << t(R"({"mode":"monthly","ends_on":1768431600000,"monthly":{"cycle":2,"date":{"day_of_month":-1}}})")
            << t("monthly") << qint64(2) << t("<null>") << t("<null>") << t("<null>") << t("-1") << t("monthly monthlyDate") << t("");
        // A rule by week uses two texts: the week number goes to reptWeek and the weekday to day,
        // the field that holds the list of days in weekly rules.
        QTest::newRow("monthly second Wednesday")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":2,"day_of_week":3}}})")
            << t("monthly") << qint64(1) << t("<null>") << t("2") << t("3") << t("<null>") << t("monthly monthlyWeek") << t("");
        QTest::newRow("monthly last Friday")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":6,"week":{"week_of_month":-1,"day_of_week":5}}})")
            << t("monthly") << qint64(6) << t("<null>") << t("-1") << t("5") << t("<null>") << t("monthly monthlyWeek") << t("");
        // Months are counted from 0, so 1 is February here and 11 is December in the next row. The
        // day of the month is counted from 1, with -1 for the last day.
        QTest::newRow("yearly 29 February")
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":4,"month":1,"day_of_month":29}})")
            << t("yearly") << qint64(4) << t("1") << t("<null>") << t("<null>") << t("29") << t("yearly") << t("");
        QTest::newRow("yearly last day of December")
            << t(R"({"mode":"yearly","ends_on":1782860400000,"yearly":{"cycle":1,"month":11,"day_of_month":-1}})")
            << t("yearly") << qint64(1) << t("11") << t("<null>") << t("<null>") << t("-1") << t("yearly") << t("");
        // A cycle of 0 is not raised to 1 in either direction.
        QTest::newRow("interval 0 is kept")
            << t(R"({"mode":"daily","ends_on":0,"daily":{"cycle":0}})")
            << t("daily") << qint64(0) << t("<null>") << t("<null>") << t("<null>") << t("<null>") << t("daily") << t("");
    }

    // Runs a rule to the legacy form and back, checking its texts, its kind and then the restored
    // rule. Null is compared before each value because == on QString does not tell null from
    // empty.
    void conversions()
    {
        QFETCH(QString, v4);
        QFETCH(QString, mode);
        QFETCH(qint64, cycle);
        QFETCH(QString, reptMonth);
        QFETCH(QString, reptWeek);
        QFETCH(QString, day);
        QFETCH(QString, date);
        QFETCH(QString, kinds);
        QFETCH(QString, back);

        const json dict = json::parse(v4.toStdString());
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(dict);
        QVERIFY(rule);
        const LegacyRepeaterPtr legacy = rule->toLegacyRepater();
        QVERIFY(legacy->isRepeater());
        const LegacyFields f = fieldsOf(*legacy);
        QCOMPARE(f.mode, mode);
        QCOMPARE(f.cycle, cycle);
        QCOMPARE(f.reptMonth.isNull(), reptMonth.isNull());
        QCOMPARE(f.reptMonth, reptMonth);
        QCOMPARE(f.reptWeek.isNull(), reptWeek.isNull());
        QCOMPARE(f.reptWeek, reptWeek);
        QCOMPARE(f.day.isNull(), day.isNull());
        QCOMPARE(f.day, day);
        QCOMPARE(f.date.isNull(), date.isNull());
        QCOMPARE(f.date, date);
        QCOMPARE(legacy->endsOn(), rule->endsOn());

        // Splitting into whole words matters: "monthly monthlyDate" makes isMonthly and
        // isMonthlyDate hold but not isMonthlyWeek, and a kind left out of the list is expected to
        // be false.
        const QStringList holds = kinds.split(QLatin1Char(' '));
        QCOMPARE(legacy->isDaily(), holds.contains(QStringLiteral("daily")));
        QCOMPARE(legacy->isWeekly(), holds.contains(QStringLiteral("weekly")));
        QCOMPARE(legacy->isWeekday(), holds.contains(QStringLiteral("weekday")));
        QCOMPARE(legacy->isMonthly(), holds.contains(QStringLiteral("monthly")));
        QCOMPARE(legacy->isMonthlyDate(), holds.contains(QStringLiteral("monthlyDate")));
        QCOMPARE(legacy->isMonthlyWeek(), holds.contains(QStringLiteral("monthlyWeek")));
        QCOMPARE(legacy->isYearly(), holds.contains(QStringLiteral("yearly")));

        const RepeaterV4Ptr again = legacy->toNewRepeater();
        // An empty back text means that nothing may be lost, so the input itself is the expected
        // result.
        const json expected = back.isEmpty() ? dict : json::parse(back.toStdString());
        QCOMPARE(QString::fromStdString(again->toDictionary().dump()), QString::fromStdString(expected.dump()));
        QCOMPARE(again->endsOn(), rule->endsOn());
    }

    // Legacy rules the editor or older data may hold, converted to the current form.
    void legacyToNew_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reptMonth");
        QTest::addColumn<QString>("reptWeek");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("asserts");

        // A null day text gives an empty list, whereas the empty text in conversions_data came
        // back as day 0.
        QTest::newRow("weekly without day text")
            << t("weekly") << t("<null>") << t("<null>") << t("<null>") << t("<null>")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[]}})") << false;
        // The text is cut at the commas: "5" gives 5, " 1" gives 1 despite the blank, and "x"
        // gives 0. Sorted, that is 0, 1, 5.
        QTest::newRow("weekly unsorted with blanks and junk")
            << t("weekly") << t("<null>") << t("<null>") << t("5, 1,x") << t("<null>")
            << t(R"({"mode":"weekly","ends_on":0,"weekly":{"cycle":1,"days":[0,1,5]}})") << false;
        // As when reading JSON, the day of the month wins over the week, here with -3 counted from
        // the end of the month.
        QTest::newRow("monthly with date and week: by date")
            << t("monthly") << t("<null>") << t("2") << t("3") << t("-3")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"date":{"day_of_month":-3}}})") << false;
        // A weekday without a week is not a usable rule. The blank date does not count either, so
        // an assert is logged and a week form with zeros is returned; the weekday 3 is lost.
        QTest::newRow("monthly day without week")
            << t("monthly") << t("<null>") << t("") << t("3") << t("")
            << t(R"({"mode":"monthly","ends_on":0,"monthly":{"cycle":1,"week":{"week_of_month":0,"day_of_week":0}}})") << true;
        // A missing mode, like the unknown "Monthly" below, is converted without this assert
        // message and gives a rule with a null mode. The other texts are ignored.
        QTest::newRow("no mode")
            << t("<null>") << t("1") << t("2") << t("3") << t("4")
            << t(R"({"mode":null,"ends_on":0})") << false;
        QTest::newRow("unknown mode")
            << t("Monthly") << t("<null>") << t("<null>") << t("<null>") << t("4")
            << t(R"({"mode":null,"ends_on":0})") << false;
        // A month name is not understood and reads as 0, while the day 12 is kept.
        QTest::newRow("yearly with month text not a number")
            << t("yearly") << t("Jan") << t("<null>") << t("<null>") << t("12")
            << t(R"({"mode":"yearly","ends_on":0,"yearly":{"cycle":1,"month":0,"day_of_month":12}})") << false;
    }

    // Builds the legacy rule field by field, as its texts can hold combinations that
    // toLegacyRepater does not produce. The cycle is 1 in every row.
    void legacyToNew()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reptMonth);
        QFETCH(QString, reptWeek);
        QFETCH(QString, day);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        QFETCH(bool, asserts);
        LegacyRepeater legacy;
        legacy.setMode(mode);
        legacy.setCycle(1);
        legacy.setReptMonth(reptMonth);
        legacy.setReptWeek(reptWeek);
        legacy.setDay(day);
        legacy.setDate(date);
        LogCapture log;
        const RepeaterV4Ptr rule = legacy.toNewRepeater();
        // Compared with the flag, not just verified, so a row also fails when the message appears
        // where none is expected.
        QCOMPARE(log.hasAssert(QStringLiteral("Invalid legacy repeater, convert to new repeater failed.")), asserts);
        QCOMPARE(QString::fromStdString(rule->toDictionary().dump()),
                 QString::fromStdString(json::parse(expected.toStdString()).dump()));
        // Reached by the rows with a null mode and with "Monthly", for which
        // repeatModeStringToEnum gives 0.
        if (mode != QVStrRepeaterModeDaily && repeatModeStringToEnum(mode) == 0)
            QVERIFY(!rule->policy());
    }

    // Kinds are read from the texts as they stand, without a check that they make sense together;
    // an empty kinds cell means that no kind test may hold.
    void kindTests_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("reptWeek");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("kinds");
        QTest::newRow("weekday") << t("weekly") << t("1,2,3,4,5") << t("<null>") << t("<null>") << t("weekday");
        // The working day test compares the exact text, so one blank after a comma turns the rule
        // into a plain weekly one.
        QTest::newRow("working days with blanks are weekly") << t("weekly") << t("1, 2,3,4,5") << t("<null>") << t("<null>") << t("weekly");
        QTest::newRow("weekly without day") << t("weekly") << t("<null>") << t("<null>") << t("<null>") << t("weekly");
        // With all texts present both monthly kinds hold at once, so code that asks for the kind
        // has to choose an order; toNewRepeater prefers the date.
        QTest::newRow("monthly both") << t("monthly") << t("1") << t("2") << t("3") << t("monthly monthlyDate monthlyWeek");
        QTest::newRow("monthly blank texts") << t("monthly") << t("") << t("") << t("") << t("monthly");
        // The monthly week kind needs both the week and the day text; with only one of them just
        // isMonthly holds. Blank texts count as missing in the row above.
        QTest::newRow("monthly week without day") << t("monthly") << t("<null>") << t("2") << t("<null>") << t("monthly");
        QTest::newRow("daily") << t("daily") << t("1") << t("2") << t("3") << t("daily");
        QTest::newRow("case matters") << t("Yearly") << t("<null>") << t("<null>") << t("<null>") << t("");
        QTest::newRow("no mode") << t("<null>") << t("<null>") << t("<null>") << t("<null>") << t("");
    }

    void kindTests()
    {
        QFETCH(QString, mode);
        QFETCH(QString, day);
        QFETCH(QString, reptWeek);
        QFETCH(QString, date);
        QFETCH(QString, kinds);
        LegacyRepeater legacy;
        legacy.setMode(mode);
        legacy.setDay(day);
        legacy.setReptWeek(reptWeek);
        legacy.setDate(date);
        // Skipping empty parts makes an empty kinds cell an empty list instead of a list with one
        // empty text.
        const QStringList holds = kinds.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(legacy.isDaily(), holds.contains(QStringLiteral("daily")));
        QCOMPARE(legacy.isWeekly(), holds.contains(QStringLiteral("weekly")));
        QCOMPARE(legacy.isWeekday(), holds.contains(QStringLiteral("weekday")));
        QCOMPARE(legacy.isMonthly(), holds.contains(QStringLiteral("monthly")));
        QCOMPARE(legacy.isMonthlyDate(), holds.contains(QStringLiteral("monthlyDate")));
        QCOMPARE(legacy.isMonthlyWeek(), holds.contains(QStringLiteral("monthlyWeek")));
        QCOMPARE(legacy.isYearly(), holds.contains(QStringLiteral("yearly")));
        // An empty or null mode never matches, not even in the row whose own mode is null.
        // Comparing the two texts alone would call that row a match.
        QCOMPARE(legacy.isRepeatMode(QStringLiteral("")), false);
        QCOMPARE(legacy.isRepeatMode(QString()), false);
    }

    // A copy has to own its policy, since sharing it would let a change in one rule reach the
    // other. The source's identity is not taken along: uuid and creation date are null in the
    // copy.
    void copiesAreIndependent()
    {
        const RepeaterV4Ptr rule = QVObject::fromDictionary<RepeaterV4>(
            j(R"({"uuid":"R-1","created":1782900000000,"mode":"weekly","ends_on":1782860400000,"weekly":{"cycle":2,"days":[1,3]}})"));
        const RepeaterV4Ptr copy = rule->copy();
        QVERIFY(copy != rule);
        QVERIFY(copy->policy() != rule->policy());
        QVERIFY(copy->uuid().isNull());
        QVERIFY(copy->created().isNull());
        QCOMPARE(copy->endsOn(), rule->endsOn());
        auto copied = std::dynamic_pointer_cast<QVRepeatWeeklyPolicy>(copy->policy());
        QVERIFY(copied);
        // Changes only the copy's policy; the original must still hold days 1 and 3 and cycle 2
        // afterwards.
        copied->setWeekdays({6, 0});
        copied->setCycle(9);
        QCOMPARE(copied->weekdays(), (QList<qint64>{0, 6}));
        auto original = std::dynamic_pointer_cast<QVRepeatWeeklyPolicy>(rule->policy());
        QCOMPARE(original->weekdays(), (QList<qint64>{1, 3}));
        QCOMPARE(original->cycle(), qint64(2));

        // Every policy class copies every field.
        for (const char *text : {R"({"mode":"monthly","monthly":{"cycle":2,"week":{"week_of_month":-1,"day_of_week":4}}})",
                                 R"({"mode":"yearly","yearly":{"cycle":3,"month":6,"day_of_month":-2}})",
                                 R"({"mode":"daily","daily":{"cycle":5}})"}) {
            // None of these inputs has a uuid or a creation date, which copies drop, so the whole
            // dictionaries can be compared.
            const RepeaterV4Ptr source = QVObject::fromDictionary<RepeaterV4>(j(text));
            const RepeaterV4Ptr twin = source->copy();
            QVERIFY(twin->policy() != source->policy());
            QCOMPARE(twin->toDictionary(), source->toDictionary());
        }

        LegacyRepeater legacy;
        legacy.setUuid(QStringLiteral("L-1"));
        legacy.setMode(QStringLiteral("yearly"));
        legacy.setCycle(2);
        legacy.setReptMonth(QStringLiteral("3"));
        legacy.setDate(QStringLiteral("-1"));
        legacy.setEndsOn(kWinterEnd);
        const LegacyRepeaterPtr legacyCopy = legacy.copy();
        // Changes the source after copying, so the description below must still show -1 for the
        // date.
        legacy.setDate(QStringLiteral("5"));
        // Unset texts appear as (null), which makes the week and day of this yearly rule visible
        // as missing.
        QCOMPARE(legacyCopy->description(), QStringLiteral("{mode:yearly, cycle:2, month:3, week:(null), day:(null), date:-1, endsOn:%1}")
                                                .arg(kWinterEnd.description()));
        QVERIFY(legacyCopy->uuid().isNull());
    }

    // Mode 7 is outside the valid range, so no policy class belongs to it. The copy keeps the
    // number and the last day, drops the policy even though the source has one, and logs the
    // assert.
    void copyOfInvalidRuleHasNoPolicy()
    {
        RepeaterV4 rule;
        rule.setMode(7);
        rule.setPolicy(std::make_shared<QVRepeatDailyPolicy>());
        rule.setEndsOn(kSummerEnd);
        // Made after the setters and before copy(), so that the assert found below comes from
        // copying.
        LogCapture log;
        const RepeaterV4Ptr copy = rule.copy();
        QVERIFY(log.hasAssert(QStringLiteral("Invalid repeater")));
        QCOMPARE(copy->mode(), qint32(7));
        QVERIFY(!copy->policy());
        QCOMPARE(copy->endsOn(), kSummerEnd);
    }

    // Blank and null texts mean that no rule is stored and are passed over silently. Anything else
    // that gives no rule is logged, including well-formed JSON such as {} or an array.
    void malformedJsonText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("logged");
        QTest::newRow("blank") << t("") << false;
        QTest::newRow("none") << t("<null>") << false;
        QTest::newRow("cut short") << t(R"({"mode":"daily","daily":{"cycle":)") << true;
        QTest::newRow("not JSON") << t("daily every 2 days") << true;
        QTest::newRow("array") << t("[1,2]") << true;
        QTest::newRow("empty object") << t("{}") << true;
        QTest::newRow("text") << t(R"("daily")") << true;
    }

    void malformedJsonText()
    {
        QFETCH(QString, text);
        QFETCH(bool, logged);
        LogCapture log;
        QVERIFY(!RepeaterV4::fromJsonString(text));
        // Compared with the flag in both directions, so a warning for a blank text is a failure as
        // well.
        QCOMPARE(log.text().contains(QStringLiteral("[WARNING]")), logged);
    }

    // Fixes the wording of the policy descriptions character by character, apart from the weekly
    // one.
    void descriptions()
    {
        auto daily = std::make_shared<QVRepeatDailyPolicy>();
        daily->setCycle(2);
        QCOMPARE(daily->description(), QStringLiteral("Every 2 day(s)"));
        // Sets the day of the month and the week together, which a stored rule never carries. The
        // description lists all numbers without choosing between the two kinds.
        auto monthly = std::make_shared<QVRepeatMonthlyPolicy>();
        monthly->setCycle(1);
        monthly->setDayOfMonth(-1);
        monthly->setWeekOfMonth(2);
        monthly->setDayOfWeek(3);
        QCOMPARE(monthly->description(), QStringLiteral("Every 1 month(s), date:-1, week:2, weekday:3"));
        auto yearly = std::make_shared<QVRepeatYearlyPolicy>();
        yearly->setCycle(1);
        yearly->setMonthOfYear(11);
        yearly->setDayOfMonth(25);
        // The trailing comma is part of the text, and the month is shown as it is held, counted
        // from 0, so 11 stands for December.
        QCOMPARE(yearly->description(), QStringLiteral("Every 1 year(s), zeroBasedMonth:11, dayofmonth:25,"));
        auto weekly = std::make_shared<QVRepeatWeeklyPolicy>();
        weekly->setCycle(1);
        weekly->setWeekdays({3, 1});
        // Only the beginning and the sorted days are checked, which leaves the layout of the list
        // around them open. The days were set as 3, 1 and must appear as 1, 3.
        QVERIFY(weekly->description().startsWith(QStringLiteral("Every 1 week(s), days:")));
        QVERIFY(weekly->description().contains(QStringLiteral("1, 3")));
    }
};

QUORVA_TEST_MAIN(TestRepeaterV4)
#include "tst_RepeaterV4.moc"
