// When the plan and review prompts and the noon and midnight refreshes are due, in Berlin's zone
// across a weekend and both daylight-saving changes of 2026 (29 March, 25 October). Dates are
// written with their offsets, so the table does not lean on the code's own calendar arithmetic.
#include "QuorvaTest.h"

#include "QVPromptSchedule.h"

#include <QDateTime>

// Feeds hand-written instants to the QVPromptSchedule calculations and checks what they answer.
// The helpers at(), settings() and state() build the inputs of each table row, QFETCH hands them
// to the test of the same name, and results that are dates go through text() so that both sides
// are compared as UTC strings. Settings and State are declared as metatypes because they travel
// through the table as column values. The local time zone has to be set before the first row is
// calculated, since times such as "09:20" carry no offset and get one only from that zone.
Q_DECLARE_METATYPE(QVPromptSchedule::Settings)
Q_DECLARE_METATYPE(QVPromptSchedule::State)

namespace {

// The offset in the string fixes the instant whatever the local zone is. A mistyped date stops at
// the assertion in builds that keep Q_ASSERT, rather than entering the table as an invalid date.
QVDate at(const char *isoWithOffset)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(isoWithOffset), Qt::ISODate);
    Q_ASSERT(dateTime.isValid());
    return QVDate::fromDateTime(dateTime);
}

// Monday to Sunday, each day its own time, so the row shows which day's entry was taken.
const QStringList kTimes = {QStringLiteral("09:00"), QStringLiteral("09:10"), QStringLiteral("09:20"),
                            QStringLiteral("09:30"), QStringLiteral("09:40"), QStringLiteral("10:00"),
                            QStringLiteral("10:30")};

// The parameter order differs from the order of the aggregate's fields (remind, times,
// onWeekends), so that rows can leave out the defaults. The list is passed as given, which lets
// rows hand in too few or unreadable times.
QVPromptSchedule::Settings settings(bool onWeekends, QStringList times = kTimes, bool remind = true)
{
    return {remind, std::move(times), onWeekends};
}

// A null pointer becomes a null QVDate, so a row can have no earlier alert, or set the no-more
// flag without the day it was set on.
QVPromptSchedule::State state(const char *lastAlert = nullptr, bool noMore = false, const char *noMoreDay = nullptr)
{
    return {lastAlert ? at(lastAlert) : QVDate(), noMore, noMoreDay ? at(noMoreDay) : QVDate()};
}

// Two dates are equal here when they are the same instant to the second: 09:20+01:00 becomes 08:20
// UTC. A null date gets a word of its own, so a failure shows "none" against a time.
QString text(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("none") : date.toDateTime().toUTC().toString(Qt::ISODate);
}

} // namespace

class TestQVPromptSchedule : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs ahead of the tests and their tables. In another zone the wall times would land on other
    // instants than the expected ones.
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }

    void nextPromptDate_data()
    {
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<QVPromptSchedule::Settings>("settings");
        QTest::addColumn<QVPromptSchedule::State>("state");
        QTest::addColumn<QVDate>("expected");
        // Wednesday 25 March 2026.
        QTest::newRow("before today's time") << at("2026-03-25T08:00:00+01:00") << settings(false) << state()
                                             << at("2026-03-25T09:20:00+01:00");
        // The expected date lies before now: a prompt missed by 20 minutes is still returned with
        // its original time, while the next row, at 31 minutes, has moved on to the following day.
        QTest::newRow("20 minutes late: today's, shown at once") << at("2026-03-25T09:40:00+01:00") << settings(false)
                                                                 << state() << at("2026-03-25T09:20:00+01:00");
        QTest::newRow("31 minutes late: tomorrow's") << at("2026-03-25T09:51:00+01:00") << settings(false) << state()
                                                     << at("2026-03-26T09:30:00+01:00");
        // The alert at 07:00 came before today's 09:20, yet it uses up the whole day; what counts
        // is its date, not whether the prompt's time had passed.
        QTest::newRow("started today") << at("2026-03-25T08:00:00+01:00") << settings(false)
                                       << state("2026-03-25T07:00:00+01:00") << at("2026-03-26T09:30:00+01:00");
        QTest::newRow("started yesterday") << at("2026-03-25T08:00:00+01:00") << settings(false)
                                           << state("2026-03-24T09:10:00+01:00") << at("2026-03-25T09:20:00+01:00");
        QTest::newRow("no more today, set today") << at("2026-03-25T08:00:00+01:00") << settings(false)
                                                  << state(nullptr, true, "2026-03-25T07:55:00+01:00")
                                                  << at("2026-03-26T09:30:00+01:00");
        // The flag is still set, but it holds only for the day it was set on, so Wednesday's
        // prompt is due again.
        QTest::newRow("no more today, set yesterday") << at("2026-03-25T08:00:00+01:00") << settings(false)
                                                      << state(nullptr, true, "2026-03-24T20:00:00+01:00")
                                                      << at("2026-03-25T09:20:00+01:00");
        // Without a day the flag cannot be matched to today and holds nothing back.
        QTest::newRow("no more today, no day kept") << at("2026-03-25T08:00:00+01:00") << settings(false)
                                                    << state(nullptr, true) << at("2026-03-25T09:20:00+01:00");
        // Friday 27 March; the clocks go forward early on Sunday 29 March.
        QTest::newRow("Friday evening, weekends off: Monday, summer time")
            << at("2026-03-27T20:00:00+01:00") << settings(false) << state() << at("2026-03-30T09:00:00+02:00");
        QTest::newRow("Friday evening, weekends on: Saturday")
            << at("2026-03-27T20:00:00+01:00") << settings(true) << state() << at("2026-03-28T10:00:00+01:00");
        // From 20:00+01:00 to 10:30+02:00 is 13.5 hours, not the 14.5 the clock faces suggest;
        // adding hours to the evening would miss the time.
        QTest::newRow("Saturday evening, weekends on: Sunday, summer time")
            << at("2026-03-28T20:00:00+01:00") << settings(true) << state() << at("2026-03-29T10:30:00+02:00");
        // Saturday's 10:00 is still ahead at 08:00, so only the weekend setting can make this row
        // pass over it.
        QTest::newRow("Saturday morning, weekends off: Monday")
            << at("2026-03-28T08:00:00+01:00") << settings(false) << state() << at("2026-03-30T09:00:00+02:00");
        // Sunday's 10:30 has passed, so the search wraps from the last entry of the list to the
        // first.
        QTest::newRow("Sunday after the change, weekends on: Monday")
            << at("2026-03-29T20:00:00+02:00") << settings(true) << state() << at("2026-03-30T09:00:00+02:00");
        // The clocks go back early on Sunday 25 October.
        QTest::newRow("Saturday 24 October, weekends on: Sunday, winter time")
            << at("2026-10-24T20:00:00+02:00") << settings(true) << state() << at("2026-10-25T10:30:00+01:00");
        // Clocks jump from 02:00 to 03:00 that night, so 02:30 does not exist. The expected
        // 03:30+02:00 is 01:30 UTC, the instant 02:30 would have been in winter time. The other
        // days differ from Sunday's entry, so taking a wrong one would show.
        QTest::newRow("a prompt at 02:30 on the day that skips it")
            << at("2026-03-28T20:00:00+01:00")
            << settings(true, {QStringLiteral("09:00"), QStringLiteral("09:00"), QStringLiteral("09:00"), QStringLiteral("09:00"),
                               QStringLiteral("09:00"), QStringLiteral("09:00"), QStringLiteral("02:30")})
            << state() << at("2026-03-29T03:30:00+02:00");
        QTest::newRow("reminders off") << at("2026-03-25T08:00:00+01:00") << settings(false, kTimes, false) << state()
                                       << QVDate();
        // Dropping Monday's entry leaves six. A list that does not cover the week gives no prompt,
        // even though Wednesday could still be looked up in it.
        QTest::newRow("six times") << at("2026-03-25T08:00:00+01:00") << settings(false, kTimes.mid(1)) << state()
                                   << QVDate();
        QStringList unreadable = kTimes;
        // Index 2 is Wednesday, the list starting with Monday.
        unreadable[2] = QStringLiteral("9h20");
        QTest::newRow("today's time unreadable") << at("2026-03-25T08:00:00+01:00") << settings(false, unreadable)
                                                 << state() << QVDate();
        // Tuesday's 09:10 has passed, so Wednesday is next. Its unreadable time ends the search
        // with no date; the readable Thursday is not taken instead.
        QTest::newRow("tomorrow's time unreadable") << at("2026-03-24T20:00:00+01:00") << settings(false, unreadable)
                                                    << state() << QVDate();
    }
    void nextPromptDate()
    {
        // QFETCH finds a column by the variable's name and type, so both must match addColumn() in
        // the table.
        QFETCH(QVDate, now);
        QFETCH(QVPromptSchedule::Settings, settings);
        QFETCH(QVPromptSchedule::State, state);
        QFETCH(QVDate, expected);
        QCOMPARE(text(QVPromptSchedule::nextPromptDate(now, settings, state)), text(expected));
    }

    void noonAndMidnight_data()
    {
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<QVDate>("noon");
        QTest::addColumn<QVDate>("midnight");
        QTest::newRow("morning") << at("2026-03-25T11:59:00+01:00") << at("2026-03-25T12:00:00+01:00")
                                 << at("2026-03-26T00:00:00+01:00");
        // Noon is inclusive: at exactly 12:00:00 the answer is that same instant, and from the
        // next second on it is tomorrow's.
        QTest::newRow("noon itself") << at("2026-03-25T12:00:00+01:00") << at("2026-03-25T12:00:00+01:00")
                                     << at("2026-03-26T00:00:00+01:00");
        // 23 hours to the next noon: not 13:00 of summer time.
        QTest::newRow("past noon before the spring change") << at("2026-03-28T12:00:30+01:00")
                                                            << at("2026-03-29T12:00:00+02:00")
                                                            << at("2026-03-29T00:00:00+01:00");
        // 25 hours to the next noon: not 11:00 of winter time.
        QTest::newRow("past noon before the autumn change") << at("2026-10-24T12:00:30+02:00")
                                                            << at("2026-10-25T12:00:00+01:00")
                                                            << at("2026-10-25T00:00:00+02:00");
        // One second ahead of midnight the two answers fall on the same date but carry different
        // offsets, because the clocks change between them.
        QTest::newRow("just before midnight") << at("2026-03-28T23:59:59+01:00") << at("2026-03-29T12:00:00+02:00")
                                              << at("2026-03-29T00:00:00+01:00");
    }
    void noonAndMidnight()
    {
        QFETCH(QVDate, now);
        QFETCH(QVDate, noon);
        QFETCH(QVDate, midnight);
        QCOMPARE(text(QVPromptSchedule::nextNoon(now)), text(noon));
        QCOMPARE(text(QVPromptSchedule::nextMidnight(now)), text(midnight));
    }

    void deliveredOnItsDay_data()
    {
        QTest::addColumn<QVDate>("delivery");
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<bool>("onItsDay");
        QTest::newRow("on time") << at("2026-03-25T09:20:00+01:00") << at("2026-03-25T09:20:01+01:00") << true;
        // Over 14 hours late still counts, as only the calendar day matters here, unlike the short
        // grace that nextPromptDate() allows.
        QTest::newRow("late the same evening") << at("2026-03-25T09:20:00+01:00") << at("2026-03-25T23:59:00+01:00") << true;
        // Barely two minutes later than the row above, but past midnight, so the answer turns.
        QTest::newRow("woke up the next day") << at("2026-03-25T09:20:00+01:00") << at("2026-03-26T00:01:00+01:00") << false;
    }
    void deliveredOnItsDay()
    {
        QFETCH(QVDate, delivery);
        QFETCH(QVDate, now);
        QFETCH(bool, onItsDay);
        QCOMPARE(QVPromptSchedule::isDeliveredOnItsDay(delivery, now), onItsDay);
    }

    void timeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        // 9 * 60 + 5 = 545 minutes from the start of the day.
        QTest::newRow("09:05") << QStringLiteral("09:05") << 545;
        // The hour may have a single digit; the last row shows that the minutes may not.
        QTest::newRow("9:05") << QStringLiteral("9:05") << 545;
        // The highest valid result, 23 * 60 + 59. The next row, 24:00, is refused with -1 instead
        // of giving 1440 or wrapping to 0.
        QTest::newRow("23:59") << QStringLiteral("23:59") << 1439;
        QTest::newRow("24:00") << QStringLiteral("24:00") << -1;
        QTest::newRow("12:60") << QStringLiteral("12:60") << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("12:5") << QStringLiteral("12:5") << -1;
    }
    void timeTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(QVPromptSchedule::minutesOfTimeText(text), minutes);
    }
};

QUORVA_TEST_MAIN(TestQVPromptSchedule)
#include "tst_QVPromptSchedule.moc"
