/*
 * Checks the calendar arithmetic, comparisons, formatting and parsing of QVDate, mostly in the
 * Berlin zone, where days of 23 and 25 hours expose code that counts seconds instead of days.
 * Tests turn local wall-clock texts into dates with local() and turn results back with text(),
 * which shows a null date as "none". The current time and the local zone are process-wide state:
 * init sets the zone, a test fixes the time it needs after that, and cleanup restores both. A null
 * date must pass through the operations without becoming a real one.
 */
#include "QuorvaTest.h"

#include "QVDate.h"
#include "QVDateCalendar.h"
#include "QVLocalizedString.h"
#include "QVStringFormat.h"

#include <QDateTime>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Used for reading in local() and for writing in text(), so a full date and time survives both
// unchanged.
const QString kFieldsFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A local wall-clock time in the current zone: "yyyy-MM-dd HH:mm[:ss]".
QVDate local(const QString &text)
{
    // The formats are tried from the longest to the shortest, since each must match the whole
    // text. Missing parts become zero: "2024-06-16" is midnight at the start of that day. The
    // result is in the zone in force at the time of the call.
    QDateTime dt = QDateTime::fromString(text, kFieldsFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
    Q_ASSERT(dt.isValid());
    return QVDate::fromDateTime(dt);
}

// Fractions of a second are lost here, so a test that cares about them compares
// timeIntervalSince1970 instead.
QString text(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("none") : date.toDateTime().toString(kFieldsFormat);
}

// Reads the text in the current local zone, so a test that switches the zone must do so before
// calling this.
void fixNow(const QString &localText)
{
    QVDate::setFixedNow(local(localText));
}

// Builds one piece of the expected text, such as a day count, from the same localized strings the
// code uses, so the expectation does not depend on the language. The caller picks the singular or
// plural key.
QString part(const char *key, qint64 count)
{
    return QVStringWithFormat(QVLocalizedString(QString::fromLatin1(key)), {QVariant(count)});
}

// Wraps the joined pieces in the "ahead" sentence. An empty text is allowed and gives the sentence
// with nothing filled in.
QString ahead(const QString &joined)
{
    return QVStringWithFormat(QVLocalizedString(QStringLiteral("obj_ahead_formatter")), {QVariant(joined)});
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name and runs the latter once
// for each row. The _data slot itself runs before init, when Berlin is not yet set, so rows carry
// texts and plain numbers, and the conversion to a date belongs in the test body.
class tst_QVDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void existingApi();
    void tooFarOffForACalendar();
    void fields_data();
    void fields();
    void monthLength_data();
    void monthLength();
    void normalisedConstruction_data();
    void normalisedConstruction();
    void daySinceToday_data();
    void daySinceToday();
    void tomorrowDateKeepsWallClock();
    void nextMonday_data();
    void nextMonday();
    void truncation();
    void nextIntegralHour_data();
    void nextIntegralHour();
    void elapsedAndCalendarAddition();
    void calendarOffsetsKeepThePass_data();
    void calendarOffsetsKeepThePass();
    void compareYMD_data();
    void compareYMD();
    void nilAwareComparisons();
    void differences_data();
    void differences();
    void dayTests();
    void weeks_data();
    void weeks();
    void partsOfTheDay_data();
    void partsOfTheDay();
    void format();
    void parse_data();
    void parse();
    void intervalText_data();
    void intervalText();
    void intervalTextAcrossDaylightSaving();
    void timeZoneOffset_data();
    void timeZoneOffset();
    void noneDate();
    void everySecondsValueIsADate_data();
    void everySecondsValueIsADate();
};

// Runs before every row of every test, so a test may switch the zone without affecting the one
// after it.
void tst_QVDate::init()
{
    // Berlin changes its clocks (last Sunday of March and of October), which shows arithmetic
    // done in seconds instead of calendar days.
    QuorvaTest::setLocalTimeZone("Europe/Berlin");
}

// A null date passed as the fixed time ends the fixing, so no later test sees a stale current
// time.
void tst_QVDate::cleanup()
{
    QVDate::setFixedNow(QVDate());
    QuorvaTest::setLocalTimeZone("UTC");
}

// The quarter second is exact in binary, so the milliseconds must end in exactly 250. The
// description drops the fraction and is in UTC even though the local zone is Berlin, where this
// moment reads 12:00.
void tst_QVDate::existingApi()
{
    const QVDate date = QVDate::fromTimeIntervalSince1970(1718532000.25);
    QCOMPARE(date.milliSecondsTimeIntervalSince1970(), 1718532000250);
    QCOMPARE(date.description(), QStringLiteral("2024-06-16 10:00:00 +0000"));
    QVDate::setFixedNow(date);
    QCOMPARE(QVDate::now(), date);
}

// A date too far off for a QDateTime (a huge "… from now" count) has no calendar fields and
// never converts undefined: none for the calendar, the 64-bit limits on the wire.
void tst_QVDate::tooFarOffForACalendar()
{
    // In milliseconds this is 2.7e22, beyond the 64-bit maximum of about 9.22e18, so the
    // conversion has to clamp before it casts. The 9.0e15 seconds below make 9.0e18 milliseconds,
    // which still fits.
    const QVDate future = QVDate::fromTimeIntervalSince1970(2.7e19);
    QVERIFY(future.isValid());
    QVERIFY(!future.toDateTime().isValid());
    QCOMPARE(future.milliSecondsTimeIntervalSince1970(), std::numeric_limits<qint64>::max());
    QCOMPARE(QVDate::fromTimeIntervalSince1970(-2.7e19).milliSecondsTimeIntervalSince1970(),
             std::numeric_limits<qint64>::min());
    QVERIFY(QVDate::fromTimeIntervalSince1970(9.0e15).toDateTime().isValid());   // still a date
}

void tst_QVDate::fields_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QList<qint64>>("ymdhm");   // year, month, day, hour, minute
    QTest::addColumn<qint64>("dayOfWeek");
    // Which occurrence of its weekday the day is within the month, equal to (day - 1) / 7 + 1 in
    // whole numbers. Day 7 gives 1, day 8 gives 2, day 16 gives 3 and day 29 gives 5, so the rows
    // sit on both sides of a step.
    QTest::addColumn<qint64>("ordinal");

    QTest::newRow("Sunday") << "2024-06-16 15:07:09" << QList<qint64>{2024, 6, 16, 15, 7} << qint64(0) << qint64(3);
    QTest::newRow("Saturday, day 7") << "2024-09-07 00:00" << QList<qint64>{2024, 9, 7, 0, 0} << qint64(6) << qint64(1);
    QTest::newRow("leap day") << "2024-02-29 23:59:59" << QList<qint64>{2024, 2, 29, 23, 59} << qint64(4) << qint64(5);
    QTest::newRow("new year's eve") << "2023-12-31 12:00" << QList<qint64>{2023, 12, 31, 12, 0} << qint64(0) << qint64(5);
    QTest::newRow("day 8") << "2024-01-08 08:30" << QList<qint64>{2024, 1, 8, 8, 30} << qint64(1) << qint64(2);
}

// Weekdays are counted from Sunday as 0, months from 1 except in monthZeroBased. The single
// getters and components() must agree on the same date.
void tst_QVDate::fields()
{
    QFETCH(QString, when);
    QFETCH(QList<qint64>, ymdhm);
    QFETCH(qint64, dayOfWeek);
    QFETCH(qint64, ordinal);

    const QVDate date = local(when);
    QCOMPARE(date.year(), ymdhm[0]);
    QCOMPARE(date.month(), ymdhm[1]);
    QCOMPARE(date.monthZeroBased(), ymdhm[1] - 1);
    QCOMPARE(date.day(), ymdhm[2]);
    QCOMPARE(date.dayOfMonth(), ymdhm[2]);
    QCOMPARE(date.hour(), ymdhm[3]);
    QCOMPARE(date.minute(), ymdhm[4]);
    QCOMPARE(date.dayOfWeek(), dayOfWeek);
    QCOMPARE(date.getWeekdayZeroBased(), dayOfWeek);
    QCOMPARE(date.getWeekdayOrdinalOfMonth(), ordinal);

    const QVDateComponents c = date.components();
    QCOMPARE(c.era, qint64(1));
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas into separate macro arguments.
    QCOMPARE((QList<qint64>{c.year, c.month, c.day, c.hour, c.minute}), ymdhm);
    QCOMPARE(c.second, qint64(date.toDateTime().time().second()));
}

void tst_QVDate::monthLength_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<qint64>("days");
    QTest::newRow("February of a leap year") << "2024-02-10" << qint64(29);
    QTest::newRow("February") << "2023-02-28 23:59" << qint64(28);
    // 2100 is divisible by 100 but not by 400 and so has no leap day, while 2000 is divisible by
    // 400 and has one.
    QTest::newRow("February 2100") << "2100-02-01" << qint64(28);
    QTest::newRow("February 2000") << "2000-02-01" << qint64(29);
    QTest::newRow("April") << "2024-04-30" << qint64(30);
    QTest::newRow("December") << "2024-12-31 23:00" << qint64(31);
}

void tst_QVDate::monthLength()
{
    QFETCH(QString, when);
    QFETCH(qint64, days);
    QCOMPARE(QVDate::getMaxDayOf1BasedMonth(local(when)), days);
}

// Fields outside their range carry over into the next larger one instead of failing: minute 90 of
// hour 10 is 11:30, and day 0 is the last day of the month before. A wall-clock time that the
// March change skips moves on by the missing hour.
void tst_QVDate::normalisedConstruction_data()
{
    QTest::addColumn<QList<qint64>>("fields");   // year, month, day, hour, minute
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QList<qint64>{2024, 6, 16, 9, 30} << "2024-06-16 09:30:00";
    QTest::newRow("day 32 of January") << QList<qint64>{2024, 1, 32, 0, 0} << "2024-02-01 00:00:00";
    QTest::newRow("day 0 of March, leap year") << QList<qint64>{2024, 3, 0, 0, 0} << "2024-02-29 00:00:00";
    QTest::newRow("day 0 of March") << QList<qint64>{2023, 3, 0, 0, 0} << "2023-02-28 00:00:00";
    QTest::newRow("month 13") << QList<qint64>{2023, 13, 1, 0, 0} << "2024-01-01 00:00:00";
    QTest::newRow("month 0") << QList<qint64>{2024, 0, 15, 0, 0} << "2023-12-15 00:00:00";
    QTest::newRow("hour 24") << QList<qint64>{2023, 12, 31, 24, 0} << "2024-01-01 00:00:00";
    QTest::newRow("minute 90") << QList<qint64>{2024, 6, 16, 10, 90} << "2024-06-16 11:30:00";
    QTest::newRow("skipped hour moves on") << QList<qint64>{2024, 3, 31, 2, 30} << "2024-03-31 03:30:00";
    QTest::newRow("repeated hour, first time") << QList<qint64>{2024, 10, 27, 2, 30} << "2024-10-27 02:30:00";
    QTest::newRow("midnight on a change day") << QList<qint64>{2024, 10, 27, 0, 0} << "2024-10-27 00:00:00";
}

void tst_QVDate::normalisedConstruction()
{
    QFETCH(QList<qint64>, fields);
    QFETCH(QString, expected);
    const QVDate date = QVDate::dateInitWithYear(fields[0], fields[1], fields[2], fields[3], fields[4]);
    QCOMPARE(text(date), expected);
    // The local text reads 02:30 in both passes of the repeated hour, so only the UTC text can
    // show that the first pass was chosen: 02:30 in summer time is 00:30 UTC.
    if (QTest::currentDataTag() == QByteArray("repeated hour, first time"))
        QCOMPARE(date.description(), QStringLiteral("2024-10-27 00:30:00 +0000"));   // still summer time
    // Without hour and minute the overload must give midnight, so it can be compared on the rows
    // where both are zero.
    if (fields[3] == 0 && fields[4] == 0)
        QCOMPARE(text(QVDate::dateInitWithYear(fields[0], fields[1], fields[2])), expected);
}

// The result is the midnight that starts the day, whatever the time of day now. Going back 40 days
// from 10 March 2024 passes 29 February after 10 days and reaches 30 January after 30 more.
void tst_QVDate::daySinceToday_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("expected");
    QTest::newRow("today") << "2024-06-16 15:00" << qint64(0) << "2024-06-16 00:00:00";
    QTest::newRow("-1 on the 1st") << "2024-03-01 08:00" << qint64(-1) << "2024-02-29 00:00:00";
    QTest::newRow("-1 on the 1st of May") << "2024-05-01 00:00" << qint64(-1) << "2024-04-30 00:00:00";
    QTest::newRow("-1 on New Year's Day") << "2024-01-01 00:30" << qint64(-1) << "2023-12-31 00:00:00";
    QTest::newRow("+1 on New Year's Eve") << "2023-12-31 23:59:59" << qint64(1) << "2024-01-01 00:00:00";
    QTest::newRow("+1 to the leap day") << "2024-02-28 12:00" << qint64(1) << "2024-02-29 00:00:00";
    QTest::newRow("+365 over the leap day") << "2024-01-01 12:00" << qint64(365) << "2024-12-31 00:00:00";
    QTest::newRow("-40") << "2024-03-10 12:00" << qint64(-40) << "2024-01-30 00:00:00";
    // Days around the clock changes keep midnight, not midnight ± one hour.
    QTest::newRow("over the March change") << "2024-03-30 12:00" << qint64(2) << "2024-04-01 00:00:00";
    QTest::newRow("over the October change") << "2024-10-26 23:30" << qint64(2) << "2024-10-28 00:00:00";
    QTest::newRow("back over the October change") << "2024-10-28 00:30" << qint64(-2) << "2024-10-26 00:00:00";
}

void tst_QVDate::daySinceToday()
{
    QFETCH(QString, now);
    QFETCH(qint64, days);
    QFETCH(QString, expected);
    fixNow(now);
    QCOMPARE(text(QVDate::daySinceToday(days)), expected);
    // The named shortcuts are checked against the general method on the rows where the day count
    // matches them.
    if (days == 0)
        QCOMPARE(QVDate::today(), QVDate::daySinceToday(0));
    if (days == 1)
        QCOMPARE(QVDate::tomorrow(), QVDate::daySinceToday(1));
}

// From noon on 30 March to the same wall-clock time next day is 23 hours of elapsed time, so
// adding 86,400 seconds would show 13:34:56.
void tst_QVDate::tomorrowDateKeepsWallClock()
{
    QVDate::setFixedNow(local("2024-03-30 12:34:56").addingSeconds(0.75));
    QCOMPARE(text(QVDate::tomorrowDate()), QStringLiteral("2024-03-31 12:34:56"));
    // text() would hide a leftover fraction, so the seconds are compared directly: the 0.75 of the
    // current time must be gone.
    QCOMPARE(QVDate::tomorrowDate().timeIntervalSince1970(), local("2024-03-31 12:34:56").timeIntervalSince1970());
    QCOMPARE(text(QVDate::afterTomorrow()), QStringLiteral("2024-04-01 00:00:00"));
    QCOMPARE(text(QVDate::todayWithHour(9, 15)), QStringLiteral("2024-03-30 09:15:00"));
    QCOMPARE(text(QVDate::tomorrowWithHour(9, 15)), QStringLiteral("2024-03-31 09:15:00"));
}

// The result lies strictly after today: from a Sunday it is one day on, from a Monday seven days
// on and not the same day.
void tst_QVDate::nextMonday_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Sunday") << "2024-06-16 23:00" << "2024-06-17 00:00:00";
    QTest::newRow("Monday") << "2024-06-17 08:00" << "2024-06-24 00:00:00";
    QTest::newRow("Wednesday") << "2024-06-19 12:00" << "2024-06-24 00:00:00";
    QTest::newRow("Saturday at a month end") << "2024-08-31 12:00" << "2024-09-02 00:00:00";
    QTest::newRow("Sunday of the October change") << "2024-10-27 12:00" << "2024-10-28 00:00:00";
}

void tst_QVDate::nextMonday()
{
    QFETCH(QString, now);
    QFETCH(QString, expected);
    fixNow(now);
    QCOMPARE(text(QVDate::nextMonday()), expected);
}

// Midnight of this day is in summer time and the afternoon in winter time, so each cut must work
// on the wall clock. Subtracting 15:47:31 as seconds from the date would end at 01:00 local
// instead of midnight.
void tst_QVDate::truncation()
{
    const QVDate date = local("2024-10-27 15:47:31").addingSeconds(0.5);
    QCOMPARE(text(date.ymd()), QStringLiteral("2024-10-27 00:00:00"));
    QCOMPARE(date.ymd().timeIntervalSince1970(), local("2024-10-27").timeIntervalSince1970());
    QCOMPARE(date.ymdh(), local("2024-10-27 15:00"));
    QCOMPARE(date.ymdhm(), local("2024-10-27 15:47"));
    QCOMPARE(date.dateAtHour(6, 5, 4), local("2024-10-27 06:05:04"));

    // On 27 October 2024 02:00 to 02:59 passes twice (00:00 to 00:59 UTC, then 01:00 to 01:59):
    // the hour and the minute are cut within the moment's own pass.
    for (const double pass : {0.0, 3600.0}) {
        // 02:30:47.25 local; 1729989000 is 2024-10-27 00:30:00 UTC.
        const QVDate moment = QVDate::fromTimeIntervalSince1970(1729989000.0 + pass + 47.25);
        QCOMPARE(moment.ymdhm().timeIntervalSince1970(), 1729989000.0 + pass);
        QCOMPARE(moment.ymdh().timeIntervalSince1970(), 1729987200.0 + pass);
    }
    // The seconds of the source date are dropped, not carried over, and a null source stays null.
    QCOMPARE(QVDate::dateInitWithDate(date, 21, 0), local("2024-10-27 21:00"));
    QVERIFY(QVDate::dateInitWithDate(QVDate(), 21, 0).isNull());
}

// The next hour is held back to the day it starts from, so 23:40 gives 23:59 and not midnight. The
// variant that also adds a day has no such limit: 23:40 on the 16th goes to 00:00 on the 17th,
// then one day on to the 18th. A time already on the hour still moves a full hour.
void tst_QVDate::nextIntegralHour_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("nextHour");
    QTest::addColumn<QString>("nextDayAndHour");
    QTest::newRow("22:40") << "2024-06-16 22:40:10" << "2024-06-16 23:00:00" << "2024-06-17 23:00:00";
    QTest::newRow("23:40 stays on its day") << "2024-06-16 23:40" << "2024-06-16 23:59:00" << "2024-06-18 00:00:00";
    QTest::newRow("on the hour") << "2024-06-16 10:00" << "2024-06-16 11:00:00" << "2024-06-17 11:00:00";
    QTest::newRow("month end") << "2024-06-30 23:40" << "2024-06-30 23:59:00" << "2024-07-02 00:00:00";
    QTest::newRow("year end") << "2024-12-31 18:20" << "2024-12-31 19:00:00" << "2025-01-01 19:00:00";
}

void tst_QVDate::nextIntegralHour()
{
    QFETCH(QString, when);
    QFETCH(QString, nextHour);
    QFETCH(QString, nextDayAndHour);
    QCOMPARE(text(local(when).nextIntegralHour()), nextHour);
    QCOMPARE(text(local(when).nextIntegralDayAndHour()), nextDayAndHour);
}

void tst_QVDate::elapsedAndCalendarAddition()
{
    // addIntervalHour is elapsed time: 24 hours over the March change end at 13:00 local.
    const QVDate start = local("2024-03-30 12:00");
    QCOMPARE(text(start.addIntervalHour(24)), QStringLiteral("2024-03-31 13:00:00"));
    QCOMPARE(text(start.addIntervalHour(-2)), QStringLiteral("2024-03-30 10:00:00"));
    QCOMPARE(text(start.addSomeMinites(90)), QStringLiteral("2024-03-30 13:30:00"));
    QCOMPARE(text(local("2024-12-31 23:50").addSomeMinites(20)), QStringLiteral("2025-01-01 00:10:00"));
    // 02:00 to 02:59 does not exist on this day, so 20 minutes after 01:50 the clock shows 03:10.
    QCOMPARE(text(local("2024-03-31 01:50").addSomeMinites(20)), QStringLiteral("2024-03-31 03:10:00"));
}

// On the night the clocks go back (Berlin, Sunday 27 October 2024) 02:00 to 03:00 comes twice:
// 00:00 to 01:00 UTC, then 01:00 to 02:00 UTC. A calendar offset from a moment in the second pass
// stays in it: 30 minutes before 02:45 is 02:15 of that pass, and the offset between the two reads
// back with its sign.
void tst_QVDate::calendarOffsetsKeepThePass_data()
{
    // Both ends are given in UTC, since a local 02:15 or 02:45 on this night could mean either
    // pass. 01:45 UTC is 02:45 in the second pass.
    QTest::addColumn<QString>("from");   // UTC
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("to");     // UTC
    QTest::newRow("30 minutes before 02:45 of the second pass") << "2024-10-27 01:45" << -1800.0 << "2024-10-27 01:15";
    QTest::newRow("30 minutes after 02:15 of the second pass") << "2024-10-27 01:15" << 1800.0 << "2024-10-27 01:45";
}

// Falling into the first pass would break both directions. From 01:45 UTC, a local 02:15 there is
// 00:15 UTC, 5,400 seconds back instead of 1,800; from 01:15 UTC, a local 02:45 there is 00:45
// UTC, which is earlier than the start and turns the sign round.
void tst_QVDate::calendarOffsetsKeepThePass()
{
    QFETCH(QString, from);
    QFETCH(double, seconds);
    QFETCH(QString, to);
    const auto utcText = [](const QVDate &date) {
        return date.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    QDateTime start = QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd HH:mm"));
    // The parsed value starts out in local time; setting the zone keeps its clock fields and
    // declares them to be UTC, without shifting them.
    start.setTimeZone(QTimeZone::utc());
    QDateTime end = QDateTime::fromString(to, QStringLiteral("yyyy-MM-dd HH:mm"));
    end.setTimeZone(QTimeZone::utc());
    const QVDate fromDate = QVDate::fromDateTime(start);
    QCOMPARE(utcText(QVDateAddingCalendarSeconds(fromDate, seconds)), to);
    QCOMPARE(QVDateCalendarSecondsBetween(fromDate, QVDate::fromDateTime(end)), seconds);
}

// The result is -1, 0 or 1 by calendar day, and the time of day plays no part. Year, month and day
// must be weighed in that order: 1 July is later than 30 June although its day number is smaller.
void tst_QVDate::compareYMD_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("23:59 and 00:01 of one day") << "2024-06-16 23:59" << "2024-06-16 00:01" << qint64(0);
    QTest::newRow("31 December and 1 January") << "2023-12-31 23:59" << "2024-01-01 00:00" << qint64(-1);
    QTest::newRow("1 January and 31 December") << "2024-01-01 00:00" << "2023-12-31 23:59" << qint64(1);
    QTest::newRow("end and start of month") << "2024-02-29 12:00" << "2024-03-01 12:00" << qint64(-1);
    QTest::newRow("later month, earlier day") << "2024-07-01" << "2024-06-30" << qint64(1);
}

void tst_QVDate::compareYMD()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(qint64, expected);
    QCOMPARE(local(a).compareYMD(local(b)), expected);
    QCOMPARE(local(a).isSameDay(local(b)), expected == 0);
}

// The two dates are one millisecond apart, so these comparisons must use the full time. A null
// date on either side makes both isBefore and isAfter false; a false result therefore does not
// mean that the opposite holds.
void tst_QVDate::nilAwareComparisons()
{
    const QVDate early = local("2024-06-16 10:00");
    const QVDate late = early.addingSeconds(0.001);
    const QVDate none;

    QVERIFY(QVDate::isBefore(early, late));
    QVERIFY(!QVDate::isBefore(late, early));
    QVERIFY(!QVDate::isBefore(early, early));
    QVERIFY(!QVDate::isBefore(none, late));
    QVERIFY(!QVDate::isBefore(early, none));
    QVERIFY(QVDate::isAfter(late, early));
    QVERIFY(!QVDate::isAfter(early, early));
    QVERIFY(!QVDate::isAfter(none, early));
    QVERIFY(!QVDate::isAfter(late, none));

    // Two null dates count as equal here, while one null date against a real one does not.
    QVERIFY(QVDate::isEqualEvenNil(none, none));
    QVERIFY(QVDate::isEqualEvenNil(early, QVDate::fromTimeIntervalSince1970(early.timeIntervalSince1970())));
    QVERIFY(!QVDate::isEqualEvenNil(early, late));
    QVERIFY(!QVDate::isEqualEvenNil(none, early));
    QVERIFY(!QVDate::isEqualEvenNil(early, none));
    QVERIFY(QVDate::equalEvenNil(none, none));
    QVERIFY(!QVDate::equalEvenNil(early, none));
}

// Days count the midnights crossed, minutes the elapsed time, so the two need not agree: 23:00 to
// 01:00 is one day but 120 minutes.
void tst_QVDate::differences_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("23:00 to 01:00 next day") << "2024-06-16 23:00" << "2024-06-17 01:00" << qint64(1) << qint64(120);
    QTest::newRow("same day") << "2024-06-16 00:00" << "2024-06-16 23:59:59" << qint64(0) << qint64(1439);
    QTest::newRow("backwards") << "2024-06-17 01:00" << "2024-06-16 23:00" << qint64(-1) << qint64(-120);
    QTest::newRow("over a year end") << "2023-12-31 12:00" << "2024-01-02 00:00" << qint64(2) << qint64(2160);
    // A 23-hour and a 25-hour day are still one calendar day each.
    QTest::newRow("over the March change") << "2024-03-30 23:30" << "2024-03-31 23:00" << qint64(1) << qint64(1350);
    QTest::newRow("over the October change") << "2024-10-26 00:00" << "2024-10-28 00:00" << qint64(2) << qint64(2940);
    QTest::newRow("part minutes toward zero") << "2024-06-16 10:00:00" << "2024-06-16 10:01:59" << qint64(0) << qint64(1);
    // 119 seconds backwards gives -1; rounding down instead of toward zero would give -2.
    QTest::newRow("part minutes backwards") << "2024-06-16 10:01:59" << "2024-06-16 10:00:00" << qint64(0) << qint64(-1);
}

void tst_QVDate::differences()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(qint64, days);
    QFETCH(qint64, minutes);
    QCOMPARE(local(from).differenceInDaysTo(local(to)), days);
    QCOMPARE(local(from).differenceInMniutesTo(local(to)), minutes);
}

// Days run from 00:00 up to but not including the next 00:00, so most checks use the last second
// of one day and the first of the next.
void tst_QVDate::dayTests()
{
    fixNow(QStringLiteral("2024-06-16 15:00"));   // a Sunday

    QVERIFY(local("2024-06-16 00:00").isToday());
    QVERIFY(local("2024-06-16 23:59:59").isToday());
    QVERIFY(!local("2024-06-17 00:00").isToday());

    QVERIFY(local("2024-06-17 00:00").isTomorrow());
    QVERIFY(local("2024-06-17 23:59:59").isTomorrow());
    QVERIFY(!local("2024-06-18 00:00").isTomorrow());
    QVERIFY(!local("2024-06-16 23:59").isTomorrow());

    QVERIFY(local("2024-06-15 23:59:59").isBeforeToday());
    QVERIFY(!local("2024-06-16 00:00").isBeforeToday());

    QVERIFY(local("2024-06-16 23:59:59").isTodayOrBefore());
    QVERIFY(!local("2024-06-16 23:59:59").isAfterToday());
    QVERIFY(!local("2024-06-17 00:00").isTodayOrBefore());
    QVERIFY(local("2024-06-17 00:00").isAfterToday());
    QVERIFY(local("2020-01-01").isTodayOrBefore());

    // The span has an upper end but no lower one: it covers today and the six days after it, up to
    // the end of 22 June, and also every tested date in the past.
    QVERIFY(local("2024-06-22 23:59:59").isInOneWeek());
    QVERIFY(!local("2024-06-23 00:00").isInOneWeek());
    QVERIFY(local("2020-01-01").isInOneWeek());

    QVERIFY(local("2024-01-01 00:00").isThisYear());
    QVERIFY(!local("2023-12-31 23:59:59").isThisYear());
    QVERIFY(local("2024-06-01").isThisMonth());
    // The same month of another year does not count; the year has to match too.
    QVERIFY(!local("2023-06-16").isThisMonth());
    QVERIFY(!local("2024-07-01").isThisMonth());
    QVERIFY(local("2024-07-01").isAfterThisMonth());
    QVERIFY(local("2025-01-01").isAfterThisMonth());
    QVERIFY(!local("2024-06-30 23:59").isAfterThisMonth());
    QVERIFY(!local("2025-01-01").isThisYear());

    QVERIFY(local("2024-06-15").isWeekends());
    QVERIFY(local("2024-06-16").isWeekends());
    QVERIFY(!local("2024-06-17").isWeekends());
    QVERIFY(!local("2024-06-14 23:59").isWeekends());
}

// weekStart numbers the days from Monday as 1 to Sunday as 7, unlike dayOfWeek, where Sunday is 0.
// The rows name a date just inside or just outside this week and the next, and a date beyond both
// is false for both.
void tst_QVDate::weeks_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<qint64>("weekStart");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("thisWeek");
    QTest::addColumn<bool>("nextWeek");

    // Monday start on a Sunday: the six days before and the Sunday itself.
    const char *sun = "2024-06-16 15:00";
    QTest::newRow("Mon start, Sunday: previous Sunday") << sun << qint64(1) << "2024-06-09 23:59" << false << false;
    QTest::newRow("Mon start, Sunday: Monday") << sun << qint64(1) << "2024-06-10 00:00" << true << false;
    QTest::newRow("Mon start, Sunday: today") << sun << qint64(1) << "2024-06-16 23:59" << true << false;
    QTest::newRow("Mon start, Sunday: next Monday") << sun << qint64(1) << "2024-06-17 00:00" << false << true;
    QTest::newRow("Mon start, Sunday: next Sunday") << sun << qint64(1) << "2024-06-23 23:59" << false << true;
    QTest::newRow("Mon start, Sunday: two weeks on") << sun << qint64(1) << "2024-06-24 00:00" << false << false;
    // Monday start on a Monday: the week begins today.
    const char *mon = "2024-06-17 08:00";
    QTest::newRow("Mon start, Monday: yesterday") << mon << qint64(1) << "2024-06-16 12:00" << false << false;
    QTest::newRow("Mon start, Monday: today") << mon << qint64(1) << "2024-06-17 00:00" << true << false;
    QTest::newRow("Mon start, Monday: Sunday") << mon << qint64(1) << "2024-06-23 12:00" << true << false;
    // Sunday start on a Saturday: the Sunday six days earlier through today.
    const char *sat = "2024-06-15 10:00";
    // The week in force runs from Sunday 9 June to Saturday 15 June, so 8 June is already outside
    // and 16 June starts the next.
    QTest::newRow("Sun start, Saturday: Saturday before") << sat << qint64(7) << "2024-06-08 12:00" << false << false;
    QTest::newRow("Sun start, Saturday: Sunday") << sat << qint64(7) << "2024-06-09 00:00" << true << false;
    QTest::newRow("Sun start, Saturday: today") << sat << qint64(7) << "2024-06-15 23:59" << true << false;
    QTest::newRow("Sun start, Saturday: tomorrow") << sat << qint64(7) << "2024-06-16 00:00" << false << true;
    QTest::newRow("Sun start, Saturday: next Saturday") << sat << qint64(7) << "2024-06-22 23:59" << false << true;
    QTest::newRow("Sun start, Saturday: Sunday after") << sat << qint64(7) << "2024-06-23 00:00" << false << false;
    // Sunday start on a Sunday.
    QTest::newRow("Sun start, Sunday: today") << sun << qint64(7) << "2024-06-16 00:00" << true << false;
    QTest::newRow("Sun start, Sunday: Saturday") << sun << qint64(7) << "2024-06-15 23:59" << false << false;
    // Saturday start on a Friday: the week began on the Saturday six days earlier.
    const char *fri = "2024-06-14 18:00";
    QTest::newRow("Sat start, Friday: Friday before") << fri << qint64(6) << "2024-06-07 12:00" << false << false;
    QTest::newRow("Sat start, Friday: Saturday") << fri << qint64(6) << "2024-06-08 00:00" << true << false;
    QTest::newRow("Sat start, Friday: today") << fri << qint64(6) << "2024-06-14 23:59" << true << false;
    QTest::newRow("Sat start, Friday: tomorrow") << fri << qint64(6) << "2024-06-15 00:00" << false << true;
    QTest::newRow("Sat start, Friday: next Friday") << fri << qint64(6) << "2024-06-21 12:00" << false << true;
    QTest::newRow("Sat start, Friday: Saturday after") << fri << qint64(6) << "2024-06-22 00:00" << false << false;
    // Weeks over a month and a year end.
    const char *dec = "2024-12-30 09:00";   // a Monday
    // The week runs from Monday 30 December to Sunday 5 January, so this date belongs to it
    // although the year differs.
    QTest::newRow("Mon start, year end: New Year's Day") << dec << qint64(1) << "2025-01-01 12:00" << true << false;
    QTest::newRow("Mon start, year end: 5 January") << dec << qint64(1) << "2025-01-05 23:59" << true << false;
    QTest::newRow("Mon start, year end: 6 January") << dec << qint64(1) << "2025-01-06 00:00" << false << true;

    // Weeks with a clock change hold seven whole days. Counting the week as 168 hours lost the
    // last day of a week with the 25-hour October Sunday.
    QTest::newRow("Oct change, Mon start: the Sunday") << "2024-10-23 12:00" << qint64(1) << "2024-10-27 12:00" << true << false;
    QTest::newRow("Oct change, Mon start: the Monday after") << "2024-10-23 12:00" << qint64(1) << "2024-10-28 00:00" << false << true;
    // Seen from 16 October the next week is 21 to 27 October. Fourteen days of 24 hours counted
    // from Monday the 14th would end at 23:00 on the 27th and leave this last hour out.
    QTest::newRow("Oct change, Mon start: next week's Sunday") << "2024-10-16 12:00" << qint64(1) << "2024-10-27 23:59" << false << true;
    QTest::newRow("Oct change, Mon start: week after next") << "2024-10-16 12:00" << qint64(1) << "2024-10-28 00:30" << false << false;
    QTest::newRow("Oct change, Sun start: last Saturday") << "2024-10-28 12:00" << qint64(7) << "2024-11-02 18:00" << true << false;
    QTest::newRow("Oct change, Sun start: Sunday after") << "2024-10-28 12:00" << qint64(7) << "2024-11-03 00:00" << false << true;
    QTest::newRow("Oct change, Sun start, next: last Saturday") << "2024-10-22 12:00" << qint64(7) << "2024-11-02 23:59" << false << true;
    QTest::newRow("Mar change, Mon start: the Sunday") << "2024-03-27 12:00" << qint64(1) << "2024-03-31 23:59" << true << false;
    // In March the error would go the other way: 168 hours from Monday 25 March end at 01:00 on 1
    // April, so this midnight would still count as the current week.
    QTest::newRow("Mar change, Mon start: the Monday after") << "2024-03-27 12:00" << qint64(1) << "2024-04-01 00:00" << false << true;
    QTest::newRow("Mar change, Sun start: last Saturday") << "2024-04-01 12:00" << qint64(7) << "2024-04-06 23:59" << true << false;
    QTest::newRow("Mar change, Sun start: Sunday after") << "2024-04-01 12:00" << qint64(7) << "2024-04-07 00:00" << false << true;
    QTest::newRow("Mar change, Sun start: Saturday before") << "2024-04-01 12:00" << qint64(7) << "2024-03-30 23:59" << false << false;
}

void tst_QVDate::weeks()
{
    QFETCH(QString, now);
    QFETCH(qint64, weekStart);
    QFETCH(QString, date);
    QFETCH(bool, thisWeek);
    QFETCH(bool, nextWeek);
    // Both checks measure from the current time, so it has to be fixed before either call.
    fixNow(now);
    QCOMPARE(local(date).isThisWeek(weekStart), thisWeek);
    QCOMPARE(local(date).isNextWeek(weekStart), nextWeek);
}

// Hour and minute decide, and the closing minute belongs to the earlier part: 18:00:59 is still
// afternoon and night starts at 18:01. In the same way isBeforeHour14 holds through the whole
// minute 14:00. In each row one of morning, afternoon and night is true.
void tst_QVDate::partsOfTheDay_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("morning");
    QTest::addColumn<bool>("afternoon");
    QTest::addColumn<bool>("night");
    QTest::addColumn<bool>("beforeHour14");
    QTest::newRow("00:00") << "00:00:00" << true << false << false << true;
    QTest::newRow("11:59:59") << "11:59:59" << true << false << false << true;
    QTest::newRow("12:00") << "12:00:00" << false << true << false << true;
    QTest::newRow("14:00 is still before 14") << "14:00:00" << false << true << false << true;
    QTest::newRow("14:00:59 seconds ignored") << "14:00:59" << false << true << false << true;
    QTest::newRow("14:01") << "14:01:00" << false << true << false << false;
    QTest::newRow("17:59") << "17:59:59" << false << true << false << false;
    QTest::newRow("18:00 is afternoon") << "18:00:00" << false << true << false << false;
    QTest::newRow("18:00:59 seconds ignored") << "18:00:59" << false << true << false << false;
    QTest::newRow("18:01 is night") << "18:01:00" << false << false << true << false;
    QTest::newRow("23:59") << "23:59:59" << false << false << true << false;
}

void tst_QVDate::partsOfTheDay()
{
    QFETCH(QString, time);
    QFETCH(bool, morning);
    QFETCH(bool, afternoon);
    QFETCH(bool, night);
    QFETCH(bool, beforeHour14);
    const QVDate date = local(QStringLiteral("2024-06-16 ") + time);
    QCOMPARE(date.isMorning(), morning);
    QCOMPARE(date.isAfternoon(), afternoon);
    QCOMPARE(date.isNight(), night);
    QCOMPARE(date.isBeforeHour14(), beforeHour14);
}

void tst_QVDate::format()
{
    const QVDate summer = local("2024-06-16 15:05:09");
    QCOMPARE(summer.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2024-06-16 15:05:09"));
    QCOMPARE(summer.stringWithFormat(QStringLiteral("EEEE yyyy/MM/dd")), QStringLiteral("Sunday 2024/06/16"));
    QCOMPARE(summer.stringWithFormat(QStringLiteral("hh:mm a")), QStringLiteral("03:05 PM"));
    // Week 25 comes from weeks that start on Sunday, with 31 December 2023 opening week 1; by ISO
    // weeks this Sunday would still be in week 24. Quoted letters are copied as they are.
    QCOMPARE(summer.stringWithFormat(QStringLiteral("MMM d, 'week' w")), QStringLiteral("Jun 16, week 25"));
    QCOMPARE(summer.stringWithFormat(QStringLiteral("ZZZZZ")), QStringLiteral("+02:00"));
    // The offset printed is the one in force on the formatted date, not the one in force now, so
    // January shows one hour and June two.
    QCOMPARE(local("2024-01-16 15:05").stringWithFormat(QStringLiteral("ZZZZZ")), QStringLiteral("+01:00"));

    // The formatter follows a zone switched while the program runs.
    QuorvaTest::setLocalTimeZone("Asia/Tokyo");
    QCOMPARE(summer.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2024-06-16 22:05"));

    // A null date gives a null string, not a formatted date of 1970.
    QVERIFY(QVDate().stringWithFormat(QStringLiteral("yyyy")).isNull());
}

// The whole text must fit the pattern and name a real day. Unlike construction from fields,
// parsing does not carry over, so 29 February 2023 gives no date instead of 1 March.
void tst_QVDate::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");   // local time, or "none"
    QTest::newRow("empty") << QString("") << "yyyy-MM-dd" << "none";
    QTest::newRow("null") << QString() << "yyyy-MM-dd" << "none";
    QTest::newRow("day") << "2024-06-16" << "yyyy-MM-dd" << "2024-06-16 00:00:00";
    QTest::newRow("winter day and time") << "2024-01-16 07:45" << "yyyy-MM-dd HH:mm" << "2024-01-16 07:45:00";
    QTest::newRow("names") << "Sunday 2024/06/16 03:05 PM" << "EEEE yyyy/MM/dd hh:mm a" << "2024-06-16 15:05:00";
    QTest::newRow("leap day") << "2024-02-29" << "yyyy-MM-dd" << "2024-02-29 00:00:00";
    QTest::newRow("no such day") << "2023-02-29" << "yyyy-MM-dd" << "none";
    QTest::newRow("garbage") << "tomorrow" << "yyyy-MM-dd" << "none";
    QTest::newRow("trailing text") << "2024-06-16 and more" << "yyyy-MM-dd" << "none";
    QTest::newRow("blank is not empty") << " " << "yyyy-MM-dd" << "none";
}

void tst_QVDate::parse()
{
    QFETCH(QString, input);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const QVDate parsed = QVDate::dateFromString(input, pattern);
    QCOMPARE(text(parsed), expected);
    // What was parsed must format back to the same text, which works because the inputs carry
    // every leading zero their pattern asks for.
    if (parsed.isValid())
        QCOMPARE(parsed.stringWithFormat(pattern), input);
}

// The text lists days, hours and minutes, leaves out those that are zero and drops leftover
// seconds. 5,400 seconds become 1 hour 30 minutes; 86,700 seconds become 1 day 5 minutes with no
// hour in between.
void tst_QVDate::intervalText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << QVLocalizedString(QStringLiteral("at_start_time"));
    QTest::newRow("one day") << 86400.0 << ahead(part("n_day_formatter", 1));
    QTest::newRow("3 days 1 hour") << 3 * 86400.0 + 3600.0
                                   << ahead(part("n_days_formatter", 3) + " " + part("n_hour_formatter", 1));
    QTest::newRow("90 minutes") << 5400.0 << ahead(part("n_hour_formatter", 1) + " " + part("n_minutes_formatter", 30));
    QTest::newRow("one minute") << 60.0 << ahead(part("n_minute_formatter", 1));
    QTest::newRow("2 days 2 hours 1 minute, part seconds dropped")
        << 2 * 86400.0 + 7200.0 + 119.0
        << ahead(part("n_days_formatter", 2) + " " + part("n_hours_formatter", 2) + " " + part("n_minute_formatter", 1));
    QTest::newRow("days and minutes") << 86400.0 + 300.0 << ahead(part("n_day_formatter", 1) + " " + part("n_minutes_formatter", 5));
    // Only an offset of exactly zero has its own text. Less than a minute, a negative offset and a
    // NaN leave no piece to list, so the sentence is filled with an empty text.
    QTest::newRow("under a minute") << 59.9 << ahead(QString(""));
    QTest::newRow("negative") << -7200.0 << ahead(QString(""));
    QTest::newRow("not a number") << qQNaN() << ahead(QString(""));
}

void tst_QVDate::intervalText()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    fixNow(QStringLiteral("2024-06-16 15:00"));
    QCOMPARE(QVDate::timeIntervalToFmtString(seconds), expected);
}

void tst_QVDate::intervalTextAcrossDaylightSaving()
{
    // An offset's whole days are calendar days, as the reminders made from it are: read on the
    // Saturday before either change, 86,400 s is one day (not "1 day 1 hour" or "24 hours", the
    // elapsed time from now), and 90,000 s one day and one hour.
    for (const char *now : {"2024-03-30 12:00", "2024-10-26 12:00"}) {
        fixNow(QString::fromLatin1(now));
        QCOMPARE(QVDate::timeIntervalToFmtString(86400.0), ahead(part("n_day_formatter", 1)));
        // 90,000 seconds are 86,400 for the day plus 3,600 for the hour, on both dates.
        QCOMPARE(QVDate::timeIntervalToFmtString(90000.0),
                 ahead(part("n_day_formatter", 1) + " " + part("n_hour_formatter", 1)));
    }
}

// The offset is the standard one, without summer time: New York in July gives -5, not -4, and
// Berlin gives 1 in both seasons. It is a fraction for zones such as Kolkata; 5.5 is exact as a
// float.
void tst_QVDate::timeZoneOffset_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("nowUtc");
    QTest::addColumn<float>("hours");
    QTest::newRow("UTC") << QByteArray("UTC") << "2024-06-16 12:00" << 0.0f;
    QTest::newRow("Berlin, winter") << QByteArray("Europe/Berlin") << "2024-01-16 12:00" << 1.0f;
    QTest::newRow("Berlin, summer") << QByteArray("Europe/Berlin") << "2024-06-16 12:00" << 1.0f;
    QTest::newRow("New York, summer") << QByteArray("America/New_York") << "2024-07-01 12:00" << -5.0f;
    QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << "2024-07-01 12:00" << 8.0f;
    QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << "2024-07-01 12:00" << 5.5f;
}

void tst_QVDate::timeZoneOffset()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, nowUtc);
    QFETCH(float, hours);
    // Replaces the Berlin zone from init for this row. The current time is built in UTC below, so
    // it is the same moment whatever the zone.
    QuorvaTest::setLocalTimeZone(zone);
    QDateTime utc = QDateTime::fromString(nowUtc, QStringLiteral("yyyy-MM-dd HH:mm"));
    utc.setTimeZone(QTimeZone::utc());
    QVDate::setFixedNow(QVDate::fromDateTime(utc));
    QCOMPARE(QVDate::localTimeZoneOffset(), hours);
}

// A null date answers with zeros, null dates or false instead of failing, and "not today or
// before" does not make it "after today".
void tst_QVDate::noneDate()
{
    fixNow(QStringLiteral("2024-06-16 15:00"));
    const QVDate none;
    QCOMPARE(none.year(), qint64(0));
    QCOMPARE(none.components(), QVDateComponents());
    QCOMPARE(QVDate::getMaxDayOf1BasedMonth(none), qint64(0));
    QVERIFY(none.ymd().isNull());
    QVERIFY(none.nextIntegralHour().isNull());
    QVERIFY(none.addIntervalHour(1).isNull());
    // Zero here does not mean the same day, so isSameDay must look for a null date itself; it is
    // expected to be false further down.
    QCOMPARE(none.compareYMD(QVDate::now()), qint64(0));
    QCOMPARE(none.differenceInDaysTo(QVDate::now()), qint64(0));
    QVERIFY(!none.isToday());
    QVERIFY(!none.isTodayOrBefore());
    QVERIFY(!none.isAfterToday());
    QVERIFY(!none.isThisWeek(1));
    QVERIFY(!none.isMorning());
    QVERIFY(!QVDate::now().isSameDay(none));
    // The cast comes first because shifting a plain int by 40 bits is undefined. Carrying over has
    // its limit: this day lies some three billion years ahead, and the result is null, not a
    // wrapped date.
    QVERIFY(QVDate::dateInitWithYear(2024, 1, qint64(1) << 40).isNull());   // no such calendar day
}

// Whatever seconds a date is made from, NaNs and the bytes a none date holds included, it is a
// date and keeps them; only the default date is none.
void tst_QVDate::everySecondsValueIsADate_data()
{
    QTest::addColumn<double>("seconds");
    double noneBytes = 0;
    const QVDate none;
    // Copies the raw bytes of a null date into a double, so the row follows whatever value marks
    // "none" inside the object. A date made from just that value must still count as a real one.
    std::memcpy(&noneBytes, static_cast<const void *>(&none), sizeof noneBytes);
    QTest::newRow("zero") << 0.0;
    // Equal to 0.0 by ==, so only a comparison of the bits can show that the sign was kept.
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("quiet NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("NaN of 0/0") << std::bit_cast<double>(quint64(0xfff8000000000000));
    QTest::newRow("NaN with a payload") << std::bit_cast<double>(quint64(0x7ff8000000000001));
    QTest::newRow("the bytes a none date holds") << noneBytes;
}

// Validity and the seconds are checked apart, because a real date may hold any double. Inequality
// with the null date is tested from both sides, since either operand may be the null one.
void tst_QVDate::everySecondsValueIsADate()
{
    QFETCH(double, seconds);
    const QVDate date = QVDate::fromTimeIntervalSince1970(seconds);
    QVERIFY(date.isValid());
    QVERIFY(!date.isNull());
    QVERIFY(date != QVDate());
    QVERIFY(QVDate() != date);
    // A NaN compares unequal to itself, so for it the test asks only whether the seconds are still
    // a NaN, not whether the bits match. Other values must come back bit for bit.
    if (std::isnan(seconds)) {
        QVERIFY(std::isnan(date.timeIntervalSince1970()));
        QVERIFY(date != date);   // a NaN time equals nothing, itself included
    } else {
        QCOMPARE(std::bit_cast<quint64>(date.timeIntervalSince1970()), std::bit_cast<quint64>(seconds));
        QVERIFY(date == QVDate::fromTimeIntervalSince1970(seconds));
    }
    const QVDate none;
    QVERIFY(none.isNull());
    QVERIFY(none == QVDate());
    // The seconds of a null date read as plain 0, the same as for a real date at the start of
    // 1970; only isNull and isValid tell the two apart.
    QCOMPARE(std::bit_cast<quint64>(none.timeIntervalSince1970()), quint64(0));
    QCOMPARE(none.milliSecondsTimeIntervalSince1970(), qint64(0));
}

QUORVA_TEST_MAIN(tst_QVDate)
#include "tst_QVDate.moc"
