/*
 * Tests the sentences that describe a repeat rule, the search for a day of the month by week and
 * weekday, and the text made from task comments. Expected sentences are put together from the same
 * localized formats the program uses, so the tests check the choice of format and arguments, not
 * the wording in one language. User settings such as week start, date format and user id are
 * global state: tests set what they need and cleanup() takes it back. The contacts stored in
 * initTestCase() serve the comment tests at the end.
 */
#include "../Database/DatabaseTestFixture.h"

#include "Contact.h"
#include "LegacyRepeater.h"
#include "QVDBContact.h"
#include "QVDate.h"
#include "QVDefines.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVRepeatMode.h"
#include "QVStringFormat.h"
#include "QVUserAccount.h"
#include "QVUtils.h"
#include "TaskComment.h"

using namespace DatabaseTest;

// Lets the table of sentences() carry whole rules in a column.
Q_DECLARE_METATYPE(std::shared_ptr<LegacyRepeater>)

namespace {

QString LS(const char *key)
{
    return QVLocalizedString(key);
}

QString F(const char *key, const QVariantList &arguments)
{
    return QVStringWithFormat(QVLocalizedString(key), arguments);
}

// Weekdays count from 0 for Sunday to 6 for Saturday, the same numbers the rules use.
QString day(int weekday)
{
    return QVDefines::daysOfTheWeekAbbreviated().at(weekday);
}

QVDate local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// The rule keeps its parts as text: days is a comma-separated list such as "5,1,3", date and week
// may be negative to count from the end, and month starts at 0, so "11" is December.
std::shared_ptr<LegacyRepeater> rule(const QString &mode, qint64 cycle, const QString &days = QString(),
                                     const QString &date = QString(), const QString &week = QString(),
                                     const QString &month = QString())
{
    auto repeater = std::make_shared<LegacyRepeater>();
    repeater->setMode(mode);
    repeater->setCycle(cycle);
    repeater->setDay(days);
    repeater->setDate(date);
    repeater->setReptWeek(week);
    repeater->setReptMonth(month);
    return repeater;
}

} // namespace

class TestQVRepeatText : public QObject
{
    Q_OBJECT

    void storeContact(const QString &name, const QString &userId, const QString &email)
    {
        auto contact = std::make_shared<Contact>();
        // The name serves as uuid too, so contact names must differ.
        contact->setUuid(name);
        contact->setName(name);
        contact->setUserId(userId);
        contact->setEmail(email);
        contact->setStatus(QVStrContactStatusPassed);
        QVERIFY(QVDatabase::current()->dbContact().save(contact, true));
    }

    static std::shared_ptr<TaskComment> comment(const QString &content, const QString &author,
                                                const QString &email, const QVDate &created)
    {
        auto made = std::make_shared<TaskComment>();
        made->setContent(content);
        made->setAuthor(author);
        made->setAuthorEmail(email);
        made->setCreated(created);
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The log has to be running before commentTextsNeedAUser() can look for new lines in it.
        restartLog();
        QVERIFY(!openFreshDatabase().isEmpty());
        storeContact(QStringLiteral("Bea"), QStringLiteral("u-bea"), QStringLiteral("bea@x.com"));
        storeContact(QStringLiteral("Carl"), QStringLiteral("u-carl"), QStringLiteral("carl@x.com"));
        // The contacts were saved straight to the database; this brings them into the global list,
        // and the count below confirms that both arrived.
        QVGlobalData::sharedInstance().reloadContacts();
        QCOMPARE(QVGlobalData::sharedInstance().contacts().size(), 2);
    }

    void cleanupTestCase() { UnInitQuorvaLog(); }

    void cleanup()
    {
        // Undoes the time zone set by dayOfMonthByWeek(), which is Berlin in some rows.
        QuorvaTest::setLocalTimeZone("UTC");
        QVUserAccount::currentAccount().setWeekStart(QString());
        QVUserAccount::currentAccount().setDateFormat(QString());
        // commentTextsNeedAUser() depends on this: it needs the user id set by commentTexts() to
        // be gone again.
        QVUserAccount::currentAccount().setUserId(QString());
    }

    void sentences_data()
    {
        QTest::addColumn<std::shared_ptr<LegacyRepeater>>("repeater");
        QTest::addColumn<QString>("text");   // null: no text

        const QString daily = QVStrRepeaterModeDaily;
        const QString weekly = QVStrRepeaterModeWeekly;
        const QString monthly = QVStrRepeaterModeMonthly;
        const QString yearly = QVStrRepeaterModeYearly;
        // A null string. As an expected text it means that the rule has no sentence; as an
        // argument to rule() it leaves that part unset.
        const QString none;

        QTest::newRow("daily") << rule(daily, 1) << LS("daily_formatter");
        QTest::newRow("every 3 days") << rule(daily, 3) << F("dailys_formatter", {qint64(3)});

        // A list of three is nested: Monday and Wednesday are joined first, then that result with
        // Friday. The rule gives the days as 5,1,3, so the row also checks that they are sorted.
        const QString monWedFri = F("multi_formatter", {F("multi_formatter", {day(1), day(3)}), day(5)});
        QTest::newRow("weekly, 5,1,3") << rule(weekly, 1, "5,1,3") << F("weekly_formatter", {monWedFri});
        // Sunday is listed last although its number is 0, so "0,6" reads as Saturday and Sunday.
        QTest::newRow("every 2 weeks, Sunday and Saturday") << rule(weekly, 2, "0,6")
                                                           << F("weeklys_formatter", {qint64(2), F("multi_formatter", {day(6), day(0)})});
        QTest::newRow("weekly, Sunday") << rule(weekly, 1, "0") << F("weekly_formatter", {day(0)});
        // Monday to Friday has a phrase of its own when the interval is 1. With a longer interval,
        // as two rows below, the word for weekdays goes into the weekly format instead.
        QTest::newRow("every weekday") << rule(weekly, 1, "1,2,3,4,5") << LS("every_weekday");
        QTest::newRow("every weekday, listed backwards") << rule(weekly, 1, "5,4,3,2,1") << LS("every_weekday");
        QTest::newRow("every 2 weeks on weekdays") << rule(weekly, 2, "1,2,3,4,5") << F("weeklys_formatter", {qint64(2), LS("weekdays")});
        // Seven days at interval 1 amount to a daily rule. At interval 3 this no longer holds, so
        // the next row keeps the weekly format.
        QTest::newRow("all seven days reads as daily") << rule(weekly, 1, "6,5,4,3,2,1,0") << LS("daily_formatter");
        QTest::newRow("every 3 weeks on all days") << rule(weekly, 3, "0,1,2,3,4,5,6") << F("weeklys_formatter", {qint64(3), LS("whole_week")});
        // A day given twice is named once.
        QTest::newRow("weekly, a repeated day") << rule(weekly, 1, "2,2") << F("weekly_formatter", {day(2)});
        QTest::newRow("weekly without days") << rule(weekly, 1, "") << none;
        // 9 is not a weekday; with it dropped no day is left, and the result is the same as for an
        // empty list.
        QTest::newRow("weekly, no such weekday") << rule(weekly, 1, "9") << none;

        QTest::newRow("monthly on day 15") << rule(monthly, 1, none, "15") << F("monthly_formatter", {F("day_formatter", {15})});
        QTest::newRow("every 2 months on day 31") << rule(monthly, 2, none, "31") << F("monthlys_formatter", {qint64(2), F("day_formatter", {31})});
        // Negative dates count from the end of the month and pick a ready-made string: -1 takes
        // index 0, -2 index 1 and -3 index 2. There is no text for -4, as a later row shows.
        QTest::newRow("monthly, last day") << rule(monthly, 1, none, "-1") << F("monthly_formatter", {QVDefines::getLastDaysStrings().at(0)});
        QTest::newRow("monthly, second-to-last day") << rule(monthly, 1, none, "-2") << F("monthly_formatter", {QVDefines::getLastDaysStrings().at(1)});
        QTest::newRow("monthly, third-to-last day") << rule(monthly, 1, none, "-3") << F("monthly_formatter", {QVDefines::getLastDaysStrings().at(2)});
        // Without a date the rule goes by week: -1 is the last one, and the day field then holds a
        // single weekday.
        QTest::newRow("monthly, last Friday") << rule(monthly, 1, "5", none, "-1") << F("monthly_formatter", {F("last_formatter", {day(5)})});
        QTest::newRow("every 4 months, second Monday") << rule(monthly, 4, "1", none, "2")
                                                      << F("monthlys_formatter", {qint64(4), F("second_formatter", {day(1)})});
        QTest::newRow("monthly, fourth Sunday") << rule(monthly, 1, "0", none, "4") << F("monthly_formatter", {F("fourth_formatter", {day(0)})});
        // When date and week are both set, the date decides: the 7th is shown, and the fourth
        // Sunday is ignored.
        QTest::newRow("monthly, a day wins over a week") << rule(monthly, 1, "0", "7", "4") << F("monthly_formatter", {F("day_formatter", {7})});
        QTest::newRow("monthly, neither day nor week") << rule(monthly, 1) << none;
        QTest::newRow("monthly, day 0") << rule(monthly, 1, none, "0") << none;
        QTest::newRow("monthly, day -4") << rule(monthly, 1, none, "-4") << none;
        // The sentence knows the weeks 1 to 4 and -1. getDayOfMonthByWeek() is more lenient and
        // accepts 5 and 0, as its own table shows.
        QTest::newRow("monthly, week 5") << rule(monthly, 1, "1", none, "5") << none;
        QTest::newRow("monthly, week 0") << rule(monthly, 1, "1", none, "0") << none;
        QTest::newRow("monthly, weekday 7") << rule(monthly, 1, "7", none, "1") << none;
        QTest::newRow("monthly by week without a weekday") << rule(monthly, 1, none, none, "1") << none;

        // Each month has its own format, chosen by the month number counted from 0.
        QTest::newRow("yearly, 25 December") << rule(yearly, 1, none, "25", none, "11") << F("yearly_formatter", {F("dec_formatter", {25})});
        QTest::newRow("every 2 years, 1 January") << rule(yearly, 2, none, "1", none, "0")
                                                 << F("yearlys_formatter", {qint64(2), F("jan_formatter", {1})});
        // A day counted from the end uses a second format of the month, which takes a string and
        // not a number.
        QTest::newRow("yearly, last day of February") << rule(yearly, 1, none, "-1", none, "1")
                                                     << F("yearly_formatter", {F("feb_last_formatter", {QVDefines::getLastDaysStrings().at(0)})});
        // December is 11, so 12 lies outside the year.
        QTest::newRow("yearly, month 12") << rule(yearly, 1, none, "5", none, "12") << none;
        QTest::newRow("yearly, day -4") << rule(yearly, 1, none, "-4", none, "3") << none;

        QTest::newRow("another mode") << rule(QStringLiteral("hourly"), 1) << none;
        // From here on the expected text is empty but not null: an interval below 1, a missing
        // mode or a missing rule differs from a valid interval and mode that cannot be put into
        // words.
        QTest::newRow("interval 0") << rule(daily, 0) << QStringLiteral("");
        QTest::newRow("negative interval") << rule(weekly, -2, "1") << QStringLiteral("");
        QTest::newRow("no mode") << rule(none, 1) << QStringLiteral("");
        QTest::newRow("no rule") << std::shared_ptr<LegacyRepeater>() << QStringLiteral("");
    }

    // The sentence does not depend on the first day of the week, nor on the end-date flag when the
    // rule has no end.
    void sentences()
    {
        QFETCH(std::shared_ptr<LegacyRepeater>, repeater);
        QFETCH(QString, text);
        for (const QString &weekStart : {QVStrWeekStartMonday, QVStrWeekStartSunday, QVStrWeekStartSaturday}) {
            // The setting is changed before the call because formatRepeater() gets no week start
            // as an argument.
            QVUserAccount::currentAccount().setWeekStart(weekStart);
            const QString shown = QVUtils::formatRepeater(repeater, false);
            QCOMPARE(shown, text);
            // QCOMPARE treats a null and an empty QString as equal, so the difference made in the
            // table needs this separate check.
            QCOMPARE(shown.isNull(), text.isNull());
            QCOMPARE(QVUtils::formatRepeater(repeater, true), text);
        }
    }

    void sentencesWithTheirEnd()
    {
        QVUserAccount::currentAccount().setDateFormat(QStringLiteral("dd/mm/yyyy"));
        auto repeater = rule(QVStrRepeaterModeWeekly, 1, QStringLiteral("1,3"));
        // The end carries a time, 23:59, yet the sentence shows just the date in the user's
        // format: 31/05/2024.
        repeater->setEndsOn(local(2024, 5, 31, 23, 59));
        const QString ruleText = F("weekly_formatter", {F("multi_formatter", {day(1), day(3)})});
        QCOMPARE(QVUtils::formatRepeater(repeater, false), ruleText);
        QCOMPARE(QVUtils::formatRepeater(repeater, true), F("until_formatter", {ruleText, QStringLiteral("31/05/2024")}));

        // A rule without text has no end to show either.
        repeater->setDay(QStringLiteral("8"));
        QVERIFY(QVUtils::formatRepeater(repeater, true).isNull());
    }

    void dayOfMonthByWeek_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<qint64>("week");
        QTest::addColumn<qint64>("weekday");
        // The last three days of a month are expected as -1, -2 and -3, earlier ones as their
        // number. April 2024 has 30 days, so the 28th becomes -3, while the 24th stays 24.
        QTest::addColumn<qint64>("day");

        const QByteArray utc("UTC");
        // 31 May 2024 is a Friday and the last day of its month, hence -1 and not 31.
        QTest::newRow("last Friday, on the 31st") << utc << 2024 << 5 << qint64(-1) << qint64(5) << qint64(-1);
        QTest::newRow("first Monday, on the 1st") << utc << 2024 << 4 << qint64(1) << qint64(1) << qint64(1);
        QTest::newRow("second Tuesday") << utc << 2024 << 4 << qint64(2) << qint64(2) << qint64(9);
        QTest::newRow("fourth Sunday, third-to-last day") << utc << 2024 << 4 << qint64(4) << qint64(0) << qint64(-3);
        QTest::newRow("last Sunday, third-to-last day") << utc << 2024 << 4 << qint64(-1) << qint64(0) << qint64(-3);
        QTest::newRow("last Tuesday, last day") << utc << 2024 << 4 << qint64(-1) << qint64(2) << qint64(-1);
        QTest::newRow("last Monday, second-to-last day") << utc << 2024 << 4 << qint64(-1) << qint64(1) << qint64(-2);
        QTest::newRow("last Wednesday, before the last three days") << utc << 2024 << 4 << qint64(-1) << qint64(3) << qint64(24);
        QTest::newRow("first Saturday, leap February") << utc << 2024 << 2 << qint64(1) << qint64(6) << qint64(3);
        // February 2024 has Thursdays on the 1st, 8th, 15th, 22nd and 29th, so the fourth and the
        // last differ: 22 here, and -1 for the 29th in the next row.
        QTest::newRow("fourth Thursday, leap February") << utc << 2024 << 2 << qint64(4) << qint64(4) << qint64(22);
        QTest::newRow("last Thursday, leap February") << utc << 2024 << 2 << qint64(-1) << qint64(4) << qint64(-1);
        QTest::newRow("fourth Wednesday, February 2023") << utc << 2023 << 2 << qint64(4) << qint64(3) << qint64(22);
        QTest::newRow("last Tuesday, February 2023") << utc << 2023 << 2 << qint64(-1) << qint64(2) << qint64(-1);
        // The Mondays of April 2024 are the 1st, 8th, 15th, 22nd and 29th. The fifth exists and is
        // the second-to-last day, hence -2.
        QTest::newRow("a fifth week, when there is one") << utc << 2024 << 4 << qint64(5) << qint64(1) << qint64(-2);
        // March 2024 has four Mondays, so week 5 falls back to the last of them, the 25th.
        QTest::newRow("a fifth week, when there is none") << utc << 2024 << 3 << qint64(5) << qint64(1) << qint64(25);
        QTest::newRow("week 0 reads as the first") << utc << 2024 << 3 << qint64(0) << qint64(1) << qint64(4);
        // 8 wraps round the seven weekdays to 1, which gives the first Monday, the 4th.
        QTest::newRow("weekday 8 reads as Monday") << utc << 2024 << 3 << qint64(1) << qint64(8) << qint64(4);
        // On the days when the clocks change a day lasts 25 or 23 hours, so counting in steps of
        // 24 hours could land on the wrong date. October has 31 days, and the 27th lies before its
        // last three.
        QTest::newRow("last Sunday, the fall-back day") << QByteArray("Europe/Berlin") << 2024 << 10 << qint64(-1) << qint64(0) << qint64(27);
        QTest::newRow("last Sunday, the spring-forward day") << QByteArray("Europe/Berlin") << 2024 << 3 << qint64(-1) << qint64(0) << qint64(-1);
        QTest::newRow("first Sunday, Berlin") << QByteArray("Europe/Berlin") << 2024 << 3 << qint64(1) << qint64(0) << qint64(3);
    }

    void dayOfMonthByWeek()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(qint64, week);
        QFETCH(qint64, weekday);
        QFETCH(qint64, day);
        // Must come before the calls to local(), which turn calendar dates into points in time by
        // the local zone.
        QuorvaTest::setLocalTimeZone(zone);
        // Any day of the month will do as the reference, at any time of that day.
        QCOMPARE(QVUtils::getDayOfMonthByWeek(week, weekday, local(year, month, 1)), day);
        QCOMPARE(QVUtils::getDayOfMonthByWeek(week, weekday, local(year, month, 17, 23, 30)), day);
    }

    void dayOfMonthWithoutReference()
    {
        // 0 is not a day of the month, so it can stand for no answer.
        QCOMPARE(QVUtils::getDayOfMonthByWeek(1, 1, QVDate()), qint64(0));
    }

    void commentTexts()
    {
        QVUserAccount::currentAccount().setUserId(QStringLiteral("u-me"));
        // Here mm is the month; the expected texts append hours and minutes themselves, whatever
        // the date format.
        QVUserAccount::currentAccount().setDateFormat(QStringLiteral("yyyy-mm-dd"));
        // The four comments cover the ways an author is named: the current user, a contact found
        // by id, a contact found by email alone, and someone who is not a contact. The second has
        // no email of its own, so the address shown comes from the contact.
        const QList<std::shared_ptr<TaskComment>> comments{
            comment(QStringLiteral("Send the draft"), QStringLiteral("u-me"), QStringLiteral("me@x.com"), local(2024, 3, 12, 8, 5)),
            comment(QStringLiteral("Done,\nsee attachment"), QStringLiteral("u-bea"), QString(), local(2024, 3, 13, 17, 30)),
            comment(QStringLiteral("Thanks"), QString(), QStringLiteral("carl@x.com"), local(2024, 3, 14, 9, 0)),
            comment(QString(), QStringLiteral("u-gone"), QStringLiteral("gone@x.com"), local(2024, 3, 14, 9, 1)),
        };
        // An entry is its content, a new line, then the author, two spaces and the time; a blank
        // line separates entries. The last comment has no content but keeps its line, which is why
        // three line breaks come together there.
        const QString expected = QStringLiteral("Send the draft\n") + LS("me") + QStringLiteral("  2024-03-12 08:05")
                                 + QStringLiteral("\n\nDone,\nsee attachment\nBea (bea@x.com)  2024-03-13 17:30")
                                 + QStringLiteral("\n\nThanks\nCarl (carl@x.com)  2024-03-14 09:00")
                                 + QStringLiteral("\n\n\n") + LS("unknown_contact") + QStringLiteral("  2024-03-14 09:01");
        QCOMPARE(QVUtils::formatCommetsForNotes(comments), expected);
        // A single comment has no separator after it.
        QCOMPARE(QVUtils::formatCommetsForNotes(comments.mid(0, 1)),
                 QStringLiteral("Send the draft\n") + LS("me") + QStringLiteral("  2024-03-12 08:05"));

        // No comments give an empty text that is not null; null is kept for the missing user
        // tested next.
        const QString none = QVUtils::formatCommetsForNotes({});
        QVERIFY(!none.isNull());
        QVERIFY(none.isEmpty());
    }

    void commentTextsNeedAUser()
    {
        // Marks the current place in the log, so it has to be created before the call whose lines
        // are counted.
        const QuorvaTest::LogMark mark;
        const QString text = QVUtils::formatCommetsForNotes(
            {comment(QStringLiteral("Hello"), QStringLiteral("u-bea"), QString(), local(2024, 3, 12, 8, 5))});
        // Without a user id the function gives up, although the comment's author is a known
        // contact.
        QVERIFY(text.isNull());
        const QStringList lines = mark.newLines();
        // The problem is logged once, and the next check wants it at error level.
        QCOMPARE(lines.filter(QStringLiteral("fatal: current without user id")).size(), 1);
        QVERIFY(lines.filter(QStringLiteral("fatal: current without user id")).first().contains(QStringLiteral("ERROR")));
    }
};

QUORVA_TEST_MAIN(TestQVRepeatText)
#include "tst_QVRepeatText.moc"
