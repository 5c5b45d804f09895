/*
 * Checks on which days a legacy repeat rule occurs, for daily, weekly, monthly and yearly rules,
 * and which rules never occur at all. Tables hold a rule as a RuleSpec and dates as text; each
 * test builds a LegacyRepeater with `makeRule`, turns the texts into local dates with `local`, and
 * asks the repeater. Setup fixes the time zone, opens the log and pins the clock before any date
 * is built, and cleanup undoes the shared week start, clock and log. The week start is not an
 * argument of the call but a setting of the current account, so it has to be set before the
 * question is asked.
 */
#include "QuorvaTest.h"
#include "QuorvaTestLog.h"

#include "LegacyRepeater.h"
#include "QVLog.h"
#include "QVRepeatMode.h"
#include "QVUserAccount.h"

#include <QDate>
#include <QTime>

#include <limits>

namespace {

// A legacy rule as its texts; "<null>" in a table stands for a null text.
struct RuleSpec
{
    // Says which kind of rule this is; the other fields count only as far as that kind uses them.
    QString mode;
    // A cycle below 1 never occurs, so a spec that leaves the default describes a rule that never
    // fires.
    qint64 cycle = 0;
    // Months count from 0, so "5" is June. The week is "1" to "4", or "-1" for the last seven
    // days. `day` lists weekdays by comma with Sunday as 0. `date` is a day of the month, negative
    // when counted from its end.
    QString reptMonth, reptWeek, day, date;
};

// Keeps null and empty apart: "<null>" gives a null text, "" a non-null empty one. hasDay answers
// differently for the two.
QString t(const char *text)
{
    return text == nullptr || qstrcmp(text, "<null>") == 0 ? QString() : QString::fromUtf8(text);
}

RuleSpec daily(qint64 cycle)
{
    return {QVStrRepeaterModeDaily, cycle, {}, {}, {}, {}};
}

RuleSpec weekly(qint64 cycle, const char *days)
{
    return {QVStrRepeaterModeWeekly, cycle, {}, {}, t(days), {}};
}

// Week and weekday stay null, so only the date can decide. "-1" means the last day of the month,
// "-2" the one before it.
RuleSpec monthlyByDay(qint64 cycle, const char *date)
{
    return {QVStrRepeaterModeMonthly, cycle, {}, {}, {}, t(date)};
}

// The date stays null on purpose: a monthly rule holding both a date and a week goes by the date.
RuleSpec monthlyByWeek(qint64 cycle, const char *week, const char *weekday)
{
    return {QVStrRepeaterModeMonthly, cycle, {}, t(week), t(weekday), {}};
}

// `month` is counted from 0: "0" is January and "1" February.
RuleSpec yearly(qint64 cycle, const char *month, const char *date)
{
    return {QVStrRepeaterModeYearly, cycle, t(month), {}, {}, t(date)};
}

// Passes on null and empty texts as they are, so the tables can also build incomplete rules.
LegacyRepeaterPtr makeRule(const RuleSpec &spec)
{
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(spec.mode);
    rule->setCycle(spec.cycle);
    rule->setReptMonth(spec.reptMonth);
    rule->setReptWeek(spec.reptWeek);
    rule->setDay(spec.day);
    rule->setDate(spec.date);
    return rule;
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm" in the local zone; an empty text is none.
QVDate local(const QString &text)
{
    // The result is a default QVDate, which the calls below use for "no end date".
    if (text.isEmpty())
        return {};
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    // Index 10 is the blank between date and time, so the time starts at 11. A date alone means
    // midnight.
    const QTime time = text.size() > 10 ? QTime::fromString(text.mid(11), QStringLiteral("HH:mm")) : QTime(0, 0);
    Q_ASSERT(day.isValid() && time.isValid());
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day(), time.hour(), time.minute());
}

// Streams the values in the order of the addColumn calls in occurrence_data, which differs from
// the parameter order here: week start comes second and the expected result last. Changing one
// side means changing the other. Dates stay text, so a failing row is easy to read.
void row(const char *name, const RuleSpec &rule, const char *start, const char *check, bool expected,
         const char *end = "", const char *weekStart = "Monday")
{
    QTest::newRow(name) << rule << QString::fromUtf8(weekStart) << QString::fromUtf8(start)
                        << QString::fromUtf8(check) << QString::fromUtf8(end) << expected;
}

} // namespace

// Needed for RuleSpec to be a column type. It stands at global scope, and after the struct is
// complete.
Q_DECLARE_METATYPE(RuleSpec)

class TestLegacyRepeaterOccurrence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come first, because `local` builds dates in this zone. The summer and winter time
        // rows rely on its clock changes on 29 March and 25 October 2026.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        // neverOccurs reads the log, so it has to be open before any rule is asked.
        QVERIFY(InitQuorvaLog());
        // The test never reads the clock; a fixed one far from the dates below shows that.
        QVDate::setFixedNow(local(QStringLiteral("2031-08-13 10:00")));
    }

    void cleanupTestCase()
    {
        // The account is shared by the whole process, so the week start of the last row must not
        // stay behind.
        QVUserAccount::currentAccount().setWeekStart(QString());
        QVDate::setFixedNow(QVDate());
        UnInitQuorvaLog();
    }

    void occurrence_data()
    {
        QTest::addColumn<RuleSpec>("rule");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("expected");

        // Daily: every `cycle` calendar days from the start day.
        row("daily/3 start day", daily(3), "2026-01-01", "2026-01-01", true);
        row("daily/3 +1", daily(3), "2026-01-01", "2026-01-02", false);
        row("daily/3 +3", daily(3), "2026-01-01", "2026-01-04", true);
        row("daily/3 +6", daily(3), "2026-01-01", "2026-01-07", true);
        // The distance of -3 days is a multiple of the cycle, yet nothing occurs before the start.
        row("daily/3 3 days before start", daily(3), "2026-01-01", "2025-12-29", false);
        row("daily/2 across month end", daily(2), "2026-01-30", "2026-02-01", true);
        // In leap year 2028 the days run 28 Feb, 29 Feb, 1 Mar, which makes three.
        row("daily/3 across 29 Feb", daily(3), "2028-02-27", "2028-03-01", true);
        // Without a 29 February the same dates are only two days apart.
        row("daily/3 across 28 Feb", daily(3), "2027-02-27", "2027-03-01", false);
        // From midnight to midnight is only 47 hours here; whole 24-hour blocks would count one
        // day instead of two.
        row("daily/2 over the change to summer time", daily(2), "2026-03-28", "2026-03-30", true);
        // The opposite case: three calendar days last 73 hours.
        row("daily/3 over the change to winter time", daily(3), "2026-10-24", "2026-10-27", true);
        row("daily/1 every day", daily(1), "2026-01-01", "2026-05-17", true);

        // Until dates: the end day occurs whatever its time; the next day does not.
        row("until 15:00, that day", daily(1), "2026-01-01", "2026-01-10", true, "2026-01-10 15:00");
        // The time of the end date has no say: 11 January is past the end day as a whole.
        row("until 15:00, next day", daily(1), "2026-01-01", "2026-01-11", false, "2026-01-10 15:00");
        row("until 00:00, that day", daily(1), "2026-01-01", "2026-01-10", true, "2026-01-10");
        // The start day itself would match, but the end falls on the day before, leaving no day at
        // all.
        row("until before the start", daily(1), "2026-01-05", "2026-01-05", false, "2026-01-04 23:00");
        // 19 January is a Monday and on cycle; only the end one day earlier rules it out.
        row("until, weekly", weekly(1, "1"), "2026-01-05", "2026-01-19", false, "2026-01-18 23:59");
        row("until, yearly", yearly(1, "5", "15"), "2026-06-15", "2027-06-15", false, "2027-06-14");

        // Weekly, week starting Monday, start Wednesday 7 Jan 2026, every second week.
        row("weekly Mon Fri/2 Fri after start", weekly(2, "1,5"), "2026-01-07", "2026-01-09", true);
        // Monday the 5th lies in the start week and is listed, but comes before the start day.
        row("weekly Mon Fri/2 Mon before start", weekly(2, "1,5"), "2026-01-07", "2026-01-05", false);
        row("weekly Mon Fri/2 Mon week 1", weekly(2, "1,5"), "2026-01-07", "2026-01-12", false);
        row("weekly Mon Fri/2 Fri week 1", weekly(2, "1,5"), "2026-01-07", "2026-01-16", false);
        // Weeks are counted from the first day of the start week, not from the start itself: 5 to
        // 19 January is 14 days, so week 2, although only 12 days have passed since the 7th.
        row("weekly Mon Fri/2 Mon week 2", weekly(2, "1,5"), "2026-01-07", "2026-01-19", true);
        row("weekly Mon Fri/2 Fri week 2", weekly(2, "1,5"), "2026-01-07", "2026-01-23", true);
        // The right week isn't enough; the weekday must be listed, even when it is the weekday of
        // the start.
        row("weekly Mon Fri/2 unlisted Wed week 2", weekly(2, "1,5"), "2026-01-07", "2026-01-21", false);
        // 5 to 26 January is 21 days, so week 3, a multiple of the cycle.
        row("weekly Mon/3 week 3", weekly(3, "1"), "2026-01-07", "2026-01-26", true);
        row("weekly Mon/3 week 4", weekly(3, "1"), "2026-01-07", "2026-02-02", false);
        // The count runs on through New Year: the start week begins on 29 December, and 12 January
        // begins week 2.
        row("weekly Wed/2 across the year", weekly(2, "3"), "2025-12-31", "2026-01-14", true);
        row("weekly Wed/2 across the year, week 1", weekly(2, "3"), "2025-12-31", "2026-01-07", false);

        // Sunday, Wednesday and Saturday every second week from Wednesday 7 Jan 2026: where the
        // week begins decides which Sundays and Saturdays belong to the start week.
        // Monday: week 0 is 5-11 Jan, week 2 19-25 Jan.
        row("Mon start: Sat 10 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-10", true, "", "Monday");
        // With Monday first, this Sunday closes week 0.
        row("Mon start: Sun 11 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-11", true, "", "Monday");
        row("Mon start: Sat 17 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-17", false, "", "Monday");
        row("Mon start: Sun 18 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-18", false, "", "Monday");
        row("Mon start: Sun 25 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-25", true, "", "Monday");
        // Sunday: week 0 is 4-10 Jan, week 2 18-24 Jan.
        row("Sun start: Sat 10 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-10", true, "", "Sunday");
        // The same Sunday opens week 1 when weeks begin on Sunday, so the answer flips with the
        // setting alone.
        row("Sun start: Sun 11 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-11", false, "", "Sunday");
        row("Sun start: Sun 18 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-18", true, "", "Sunday");
        row("Sun start: Wed 21 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-21", true, "", "Sunday");
        row("Sun start: Sat 24 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-24", true, "", "Sunday");
        // Week 3 begins here, while under a Monday start the same date still belonged to week 2.
        row("Sun start: Sun 25 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-25", false, "", "Sunday");
        // Saturday: week 0 is 3-9 Jan, week 2 17-23 Jan.
        row("Sat start: Sat 10 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-10", false, "", "Saturday");
        // Saturday the 10th already opened week 1 (10-16 January), and this Sunday belongs to it.
        row("Sat start: Sun 11 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-11", false, "", "Saturday");
        row("Sat start: Sat 17 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-17", true, "", "Saturday");
        row("Sat start: Sun 18 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-18", true, "", "Saturday");
        // The 24th is the first day of week 3, just past the week that occurs.
        row("Sat start: Sat 24 Jan", weekly(2, "0,3,6"), "2026-01-07", "2026-01-24", false, "", "Saturday");
        // A start on a Sunday, the last day of a Monday week: the next day begins week 1.
        row("Mon start, from Sun: that Sun", weekly(2, "0,1"), "2026-01-11", "2026-01-11", true);
        // Only one day after the start, yet already week 1 and therefore skipped.
        row("Mon start, from Sun: next Mon", weekly(2, "0,1"), "2026-01-11", "2026-01-12", false);
        row("Mon start, from Sun: Mon week 2", weekly(2, "0,1"), "2026-01-11", "2026-01-19", true);
        // A start on the week's first day.
        row("Sat start, from Sat: Fri week 0", weekly(2, "5"), "2026-01-03", "2026-01-09", true, "", "Saturday");
        // 3 to 16 January is 13 days, and 13 / 7 gives week 1.
        row("Sat start, from Sat: Fri week 1", weekly(2, "5"), "2026-01-03", "2026-01-16", false, "", "Saturday");

        // Weeks holding the change to summer time (Sunday 29 Mar 2026): the week's first day is
        // found by calendar days, not by stepping back 24 hours at a time.
        row("summer time, Sun start: Sat week 0", weekly(2, "6"), "2026-03-31", "2026-04-04", true, "", "Sunday");
        // Week 0 runs from 29 March to 4 April. Midnight on the 29th is only 47 hours before
        // midnight on the 31st, so going back 48 hours would land on 28 March at 23:00. Counted
        // from the 28th, 4 April would be day 7 and slip into week 1, and 11 April into week 2.
        row("summer time, Sun start: Sat week 1", weekly(2, "6"), "2026-03-31", "2026-04-11", false, "", "Sunday");
        row("summer time, Sun start: Sat week 2", weekly(2, "6"), "2026-03-31", "2026-04-18", true, "", "Sunday");
        // The change falls on the second day of this week, 28 March to 3 April. Going back 48
        // hours from midnight on the 30th would give 27 March, and Friday 3 April would move to
        // week 1.
        row("summer time, Sat start: Fri week 0", weekly(2, "5"), "2026-03-30", "2026-04-03", true, "", "Saturday");
        row("summer time, Sat start: Fri week 1", weekly(2, "5"), "2026-03-30", "2026-04-10", false, "", "Saturday");
        row("summer time, Sat start: Fri week 2", weekly(2, "5"), "2026-03-30", "2026-04-17", true, "", "Saturday");
        // Here the week begins on 26 October, the day after the change, so 2 November is day 7 and
        // week 1.
        row("winter time, Mon start: Mon week 1", weekly(2, "1"), "2026-10-28", "2026-11-02", false);
        row("winter time, Mon start: Mon week 2", weekly(2, "1"), "2026-10-28", "2026-11-09", true);
        // The week opens on the day of the change itself, 25 October, and 31 October is its
        // seventh day, still week 0.
        row("winter time, Sun start: Sat week 0", weekly(2, "6"), "2026-10-27", "2026-10-31", true, "", "Sunday");

        // Every working day.
        row("working days Fri", weekly(1, "1,2,3,4,5"), "2026-01-05", "2026-01-09", true);
        row("working days Sat", weekly(1, "1,2,3,4,5"), "2026-01-05", "2026-01-10", false);
        row("working days Sun", weekly(1, "1,2,3,4,5"), "2026-01-05", "2026-01-11", false);
        row("working days Mon", weekly(1, "1,2,3,4,5"), "2026-01-05", "2026-01-12", true);
        // The cycle applies to the whole list: no weekday of week 1 occurs, although Tuesday is
        // listed.
        row("working days/2 Tue week 1", weekly(2, "1,2,3,4,5"), "2026-01-05", "2026-01-13", false);

        // Monthly by day of the month.
        row("monthly 31 Jan", monthlyByDay(1, "31"), "2026-01-01", "2026-01-31", true);
        row("monthly 31 Mar", monthlyByDay(1, "31"), "2026-01-01", "2026-03-31", true);
        // A month that lacks the day is skipped; the rule does not fall back to the last day.
        row("monthly 31 not 30 Apr", monthlyByDay(1, "31"), "2026-01-01", "2026-04-30", false);
        // Nor does it spill over into the next month.
        row("monthly 31 not 1 May", monthlyByDay(1, "31"), "2026-01-01", "2026-05-01", false);
        row("monthly 31 not 28 Feb", monthlyByDay(1, "31"), "2026-01-01", "2026-02-28", false);
        row("monthly 29 in leap Feb", monthlyByDay(1, "29"), "2027-12-01", "2028-02-29", true);
        row("monthly 29 not 28 Feb", monthlyByDay(1, "29"), "2026-12-01", "2027-02-28", false);
        // Counted from the end: 30 + 1 - 1 = 30 for April.
        row("monthly -1 30 Apr", monthlyByDay(1, "-1"), "2026-01-01", "2026-04-30", true);
        row("monthly -1 not 29 Apr", monthlyByDay(1, "-1"), "2026-01-01", "2026-04-29", false);
        row("monthly -1 28 Feb", monthlyByDay(1, "-1"), "2026-01-01", "2026-02-28", true);
        row("monthly -1 29 Feb", monthlyByDay(1, "-1"), "2028-01-01", "2028-02-29", true);
        // The month's real length counts: February 2028 has 29 days, so the 28th is the last but
        // one.
        row("monthly -1 not 28 leap Feb", monthlyByDay(1, "-1"), "2028-01-01", "2028-02-28", false);
        row("monthly -1 31 Dec", monthlyByDay(1, "-1"), "2026-01-01", "2026-12-31", true);
        // 28 + 1 - 2 = 27 in a common February.
        row("monthly -2 27 Feb", monthlyByDay(1, "-2"), "2026-01-01", "2026-02-27", true);
        row("monthly -2 30 Mar", monthlyByDay(1, "-2"), "2026-01-01", "2026-03-30", true);
        // Zero is neither a day of the month nor a count from its end, so it matches nothing.
        row("monthly 0 never", monthlyByDay(1, "0"), "2026-01-01", "2026-01-31", false);
        row("monthly text date never", monthlyByDay(1, "x"), "2026-01-01", "2026-01-01", false);
        row("monthly 10/2 start month", monthlyByDay(2, "10"), "2025-11-10", "2025-11-10", true);
        row("monthly 10/2 Dec", monthlyByDay(2, "10"), "2025-11-10", "2025-12-10", false);
        // Months are counted over the year: from November 2025 to January 2026 is 2, which fits
        // the cycle.
        row("monthly 10/2 Jan across the year", monthlyByDay(2, "10"), "2025-11-10", "2026-01-10", true);
        row("monthly 10/2 Mar", monthlyByDay(2, "10"), "2025-11-10", "2026-03-10", true);
        // Two months back would fit the cycle as well, but it lies before the start.
        row("monthly 10/2 before start", monthlyByDay(2, "10"), "2025-11-10", "2025-09-10", false);
        // The month is the start month, so the day itself has to be compared with the start too.
        row("monthly 5 before start in start month", monthlyByDay(1, "5"), "2026-01-10", "2026-01-05", false);
        // Three months on is a turn of the cycle, but April has no 31st. That turn is lost, not
        // moved.
        row("monthly 31/3 start Jan, Apr has none", monthlyByDay(3, "31"), "2026-01-31", "2026-04-30", false);
        // Six months on is the next turn, still counted from January.
        row("monthly 31/3 start Jan, Jul", monthlyByDay(3, "31"), "2026-01-31", "2026-07-31", true);
        row("monthly with date and week counts by day",
            RuleSpec{QVStrRepeaterModeMonthly, 1, {}, t("1"), t("1"), t("15")}, "2026-01-01", "2026-01-15", true);
        // 5 January 2026 is the first Monday and would match by week; with a date present, week
        // and weekday are ignored.
        row("monthly with date and week not by week",
            RuleSpec{QVStrRepeaterModeMonthly, 1, {}, t("1"), t("1"), t("15")}, "2026-01-01", "2026-01-05", false);

        // Monthly by weekday. December 2026: Fridays 4, 11, 18, 25; last seven days 25-31.
        row("monthly last Fri 25 Dec", monthlyByWeek(1, "-1", "5"), "2026-01-01", "2026-12-25", true);
        // The last seven days begin at the 25th, so the 18th is a week too early.
        row("monthly last Fri not 18 Dec", monthlyByWeek(1, "-1", "5"), "2026-01-01", "2026-12-18", false);
        // The fourth week covers days 22 to 28. The 25th lies both there and in the last seven
        // days, so "4" and "-1" agree in this month.
        row("monthly 4th Fri 25 Dec", monthlyByWeek(1, "4", "5"), "2026-01-01", "2026-12-25", true);
        row("monthly 4th Fri not 18 Dec", monthlyByWeek(1, "4", "5"), "2026-01-01", "2026-12-18", false);
        row("monthly 1st Fri 4 Dec", monthlyByWeek(1, "1", "5"), "2026-01-01", "2026-12-04", true);
        row("monthly 3rd Fri 18 Dec", monthlyByWeek(1, "3", "5"), "2026-01-01", "2026-12-18", true);
        // The 3rd lies in the first seven days but is a Thursday; week and weekday both have to
        // fit.
        row("monthly 1st Fri not a Thu", monthlyByWeek(1, "1", "5"), "2026-01-01", "2026-12-03", false);
        // March 2027: Mondays 1, 8, 15, 22, 29; last seven days 25-31.
        row("monthly 4th Mon 22 Mar", monthlyByWeek(1, "4", "1"), "2027-01-01", "2027-03-22", true);
        // A fifth Monday is not the fourth: 29 is past day 28.
        row("monthly 4th Mon not 29 Mar", monthlyByWeek(1, "4", "1"), "2027-01-01", "2027-03-29", false);
        // With five Mondays in the month, "-1" picks the fifth, where "4" picks the 22nd.
        row("monthly last Mon 29 Mar", monthlyByWeek(1, "-1", "1"), "2027-01-01", "2027-03-29", true);
        row("monthly last Mon not 22 Mar", monthlyByWeek(1, "-1", "1"), "2027-01-01", "2027-03-22", false);
        // June 2026 (30 days): Wednesdays 3, 10, 17, 24; last seven days 24-30.
        row("monthly last Wed 24 Jun", monthlyByWeek(1, "-1", "3"), "2026-01-01", "2026-06-24", true);
        row("monthly 4th Wed 24 Jun", monthlyByWeek(1, "4", "3"), "2026-01-01", "2026-06-24", true);
        // The fourth Monday falls before the last seven days of June, which start on the 24th, so
        // here "4" and "-1" part again.
        row("monthly 4th Mon 22 Jun", monthlyByWeek(1, "4", "1"), "2026-01-01", "2026-06-22", true);
        row("monthly last Mon 29 Jun", monthlyByWeek(1, "-1", "1"), "2026-01-01", "2026-06-29", true);
        // February 2027 (28 days): the fourth and the last week are the same days 22-28.
        row("monthly last Mon 22 Feb", monthlyByWeek(1, "-1", "1"), "2027-01-01", "2027-02-22", true);
        row("monthly 4th Mon 22 Feb", monthlyByWeek(1, "4", "1"), "2027-01-01", "2027-02-22", true);
        row("monthly 3rd Mon/2 Mar, week 2 months on", monthlyByWeek(2, "3", "1"), "2027-01-01", "2027-03-15", true);
        // 15 February is a third Monday, so only the cycle of two months rules it out.
        row("monthly 3rd Mon/2 Feb, 1 month on", monthlyByWeek(2, "3", "1"), "2027-01-01", "2027-02-15", false);
        // 29 March 2027 is the fifth Monday of its month, yet "5" is no week the rule knows; "-1"
        // is the way to reach it.
        row("monthly 5th week never", monthlyByWeek(1, "5", "1"), "2027-01-01", "2027-03-29", false);
        // November to January is two months, and Friday 30 January lies within the last seven
        // days, 25 to 31.
        row("monthly last Fri/2 across the year", monthlyByWeek(2, "-1", "5"), "2025-11-01", "2026-01-30", true);

        // Yearly.
        row("yearly 29 Feb leap year", yearly(1, "1", "29"), "2026-01-01", "2028-02-29", true);
        // As with monthly rules, a missing day is skipped: the rule waits for the next leap year.
        row("yearly 29 Feb not 28 Feb", yearly(1, "1", "29"), "2026-01-01", "2027-02-28", false);
        row("yearly 29 Feb not 1 Mar", yearly(1, "1", "29"), "2026-01-01", "2027-03-01", false);
        // A negative date follows the year's own February: 28 in 2027, 29 in 2028.
        row("yearly last of Feb 2027", yearly(1, "1", "-1"), "2026-01-01", "2027-02-28", true);
        row("yearly last of Feb 2028", yearly(1, "1", "-1"), "2026-01-01", "2028-02-29", true);
        row("yearly last of Feb not 28 in 2028", yearly(1, "1", "-1"), "2026-01-01", "2028-02-28", false);
        // Month "0" has to be read as January and not as a missing month.
        row("yearly Jan 1", yearly(1, "0", "1"), "2026-01-01", "2027-01-01", true);
        row("yearly 15 Jun/2 start year", yearly(2, "5", "15"), "2026-06-15", "2026-06-15", true);
        row("yearly 15 Jun/2 next year", yearly(2, "5", "15"), "2026-06-15", "2027-06-15", false);
        row("yearly 15 Jun/2 two years on", yearly(2, "5", "15"), "2026-06-15", "2028-06-15", true);
        // 2028 is on the two-year cycle and the day fits; only the month differs.
        row("yearly 15 Jun/2 wrong month", yearly(2, "5", "15"), "2026-06-15", "2028-07-15", false);
        // One day before the start, in the start year itself: month and day fit, but the start
        // still bounds the rule.
        row("yearly 15 Jun before start", yearly(1, "5", "15"), "2026-06-16", "2026-06-15", false);
    }

    void occurrence()
    {
        QFETCH(RuleSpec, rule);
        QFETCH(QString, weekStart);
        QFETCH(QString, start);
        QFETCH(QString, check);
        QFETCH(QString, end);
        QFETCH(bool, expected);

        // Set afresh for each row, so no row depends on the one before it.
        QVUserAccount::currentAccount().setWeekStart(weekStart);
        const LegacyRepeaterPtr repeater = makeRule(rule);
        QCOMPARE(repeater->isValidRepeater(local(start), local(check), local(end)), expected);
    }

    // A rule whose kind cannot be told never occurs and says so in the log; a cycle below 1 never
    // occurs, also when a per-kind test is asked directly.
    void neverOccurs_data()
    {
        QTest::addColumn<RuleSpec>("rule");
        QTest::addColumn<bool>("asserts");

        // The weekday alone doesn't tell which kind of monthly rule is meant.
        QTest::newRow("monthly without date or week") << monthlyByWeek(1, "<null>", "5") << true;
        // An empty date counts as no date here, and no week is given either.
        QTest::newRow("monthly with an empty date") << monthlyByDay(1, "") << true;
        QTest::newRow("no mode") << RuleSpec{{}, 1, {}, {}, {}, t("1")} << true;
        // Mode texts are matched with their case; this one is not taken for the daily mode.
        QTest::newRow("mode in capitals") << RuleSpec{QStringLiteral("Daily"), 1, {}, {}, {}, {}} << true;
        // The kind is known, so nothing is logged; the rule just doesn't occur.
        QTest::newRow("daily cycle 0") << daily(0) << false;
        // 1 January 2026 is a Thursday, weekday 4, so the weekday fits and the cycle alone stops
        // the rule. The monthly row below works the same way with the first Thursday.
        QTest::newRow("weekly cycle -1") << weekly(-1, "4") << false;
        QTest::newRow("monthly cycle 0") << monthlyByWeek(0, "1", "4") << false;
    }

    void neverOccurs()
    {
        QFETCH(RuleSpec, rule);
        QFETCH(bool, asserts);

        const LegacyRepeaterPtr repeater = makeRule(rule);
        const QVDate day = local(QStringLiteral("2026-01-01"));   // a Thursday
        // Taken right before the call, so the text read afterwards holds only what that call
        // logged.
        const QuorvaTest::LogMark mark;
        QVERIFY(!repeater->isValidRepeater(day, day, QVDate()));
        const QString logged = mark.newText();
        // Both parts must appear. The message has to match the logged wording letter for letter,
        // spelling included.
        QCOMPARE(logged.contains(QStringLiteral("[Assert]")) && logged.contains(QStringLiteral("unvaliable repeater type")),
                 asserts);

        // Asked directly, the per-kind tests must refuse as well. The "Daily" row has cycle 1 and
        // equal days, so isDaily can only refuse it because of the mode.
        QVERIFY(!repeater->isDaily(day, day));
        QVERIFY(!repeater->isWeekly(day, day));
        QVERIFY(!repeater->isMonthlyDate(day, day));
        QVERIFY(!repeater->isMonthlyWeek(day, day));
        QVERIFY(!repeater->isYearly(day, day));
    }

    // Without a start or a day to test there is nothing to count from.
    void missingDates()
    {
        const QVDate day = local(QStringLiteral("2026-01-01"));
        // Each of these rules occurs on 1 January 2026: it is a Thursday, the first one of its
        // month, day 1 and month 0.
        for (const RuleSpec &spec : {daily(1), weekly(1, "4"), monthlyByDay(1, "1"), monthlyByWeek(1, "1", "4"),
                                     yearly(1, "0", "1")}) {
            const LegacyRepeaterPtr repeater = makeRule(spec);
            // This shows first that the rule does occur, so the two refusals after it can only
            // come from the missing date.
            QVERIFY2(repeater->isValidRepeater(day, day, QVDate()), qPrintable(spec.mode));
            QVERIFY2(!repeater->isValidRepeater(QVDate(), day, QVDate()), qPrintable(spec.mode));
            QVERIFY2(!repeater->isValidRepeater(day, QVDate(), QVDate()), qPrintable(spec.mode));
        }
    }

    void hasDay_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<qint64>("weekday");
        QTest::addColumn<bool>("expected");

        QTest::newRow("listed first") << t("1,5") << qint64(1) << true;
        QTest::newRow("listed last") << t("1,5") << qint64(5) << true;
        QTest::newRow("not listed") << t("1,5") << qint64(0) << false;
        // A null text lists no day at all, so even weekday 0 is refused.
        QTest::newRow("no text, Sunday") << t("<null>") << qint64(0) << false;
        // An empty text still counts as one blank part, whose integer value is 0, and 0 is Sunday.
        QTest::newRow("empty text is Sunday") << t("") << qint64(0) << true;
        // The parts are "3", "" and "6"; the blank one in the middle gives 0.
        QTest::newRow("blank part is Sunday") << t("3,,6") << qint64(0) << true;
        // The blank before the 4 does not get in the way of its number.
        QTest::newRow("integer value of a part") << t("2x, 4") << qint64(4) << true;
        // Digits are read up to the first other character, so "2x" counts as 2.
        QTest::newRow("integer value, leading digits") << t("2x, 4") << qint64(2) << true;
    }

    void hasDay()
    {
        QFETCH(QString, day);
        QFETCH(qint64, weekday);
        QFETCH(bool, expected);

        LegacyRepeater repeater;
        repeater.setDay(day);
        QCOMPARE(repeater.hasDay(weekday), expected);
    }

    void dayOfMonthByRepeater_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<qint64>("day");
        QTest::addColumn<qint64>("expected");

        // A negative day becomes month length + 1 + day: 29 + 1 - 1 = 29.
        QTest::newRow("-1 leap Feb") << QStringLiteral("2028-02-10") << qint64(-1) << qint64(29);
        QTest::newRow("-1 Feb") << QStringLiteral("2027-02-10") << qint64(-1) << qint64(28);
        QTest::newRow("-2 Apr") << QStringLiteral("2026-04-30") << qint64(-2) << qint64(29);
        // The furthest a negative day can reach inside a month: 31 + 1 - 31 = 1.
        QTest::newRow("-31 Jan") << QStringLiteral("2026-01-31") << qint64(-31) << qint64(1);
        // 28 + 1 - 31 = -2. The result is returned as it is, not raised to 1, and so matches no
        // day of the month.
        QTest::newRow("-31 Feb falls outside") << QStringLiteral("2026-02-01") << qint64(-31) << qint64(-2);
        // For January 32 is added to the lowest qint64, which stays in range; negating that value
        // first would overflow.
        QTest::newRow("lowest") << QStringLiteral("2026-01-01") << std::numeric_limits<qint64>::min()
                                << std::numeric_limits<qint64>::min() + 32;
        QTest::newRow("0 unchanged") << QStringLiteral("2026-01-01") << qint64(0) << qint64(0);
        // Zero and positive days pass through without a look at the month, so 31 stays 31 in
        // April. This is why a rule for the 31st finds no day there.
        QTest::newRow("31 unchanged") << QStringLiteral("2026-04-01") << qint64(31) << qint64(31);
        QTest::newRow("40 unchanged") << QStringLiteral("2026-04-01") << qint64(40) << qint64(40);
    }

    void dayOfMonthByRepeater()
    {
        QFETCH(QString, date);
        QFETCH(qint64, day);
        QFETCH(qint64, expected);

        // Static, so no rule is needed; the date only supplies the length of its month.
        QCOMPARE(LegacyRepeater::getDayOfMonthByRepeater(local(date), day), expected);
    }
};

QUORVA_TEST_MAIN(TestLegacyRepeaterOccurrence)
#include "tst_LegacyRepeaterOccurrence.moc"
