/*
 * Checks the date texts and colours that QVUtils builds for task rows, deadlines, task and project
 * info and goals. Most tests are tables: a _data slot fills rows and the slot of the same name
 * runs once per row, sets the account formats, calls one QVUtils function and compares text and
 * colour. The results also depend on state outside the arguments, namely the current account, the
 * fixed clock, the local time zone and the loaded boxes. init() and cleanup() set up and undo most
 * of that around each row, while the formats have to be set by each test before it formats
 * anything.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "Project.h"
#include "QVDate.h"
#include "QVEnums.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVUserAccount.h"
#include "QVUtils.h"
#include "Task.h"
#include "../UserAccount/UserFolderTestHelpers.h"

// Lets QVDate be a column type, so that the tables can store it and QFETCH can read it back. The
// macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QVDate)

namespace {

// Reads the numbers as wall-clock time in the zone that is set at the moment of the call. A test
// that changes the zone must do so before it builds its dates, or they mean other instants.
// Leaving out hour and minute gives midnight.
QVDate local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day, hour, minute));
}

// Writes to the shared current account. cleanup() does not put these settings back, so each test
// calls this before its first formatting call. Tests that don't care about weeks get Monday, which
// the dates described above the class rely on.
void useFormats(const QString &dateFormat, int timeFormat, const QString &weekStart = QVStrWeekStartMonday)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    account.setDateFormat(dateFormat);
    account.setTimeFormat(timeFormat);
    account.setWeekStart(weekStart);
}

// Replaces the whole list of loaded boxes with a single entry for Tomorrow, so nothing else is
// loaded after this call. cleanup() clears the list again with std::nullopt.
void setTomorrowHidden(bool hidden)
{
    QVGlobalData::sharedInstance().setLoadedBoxes(
        QList<QVGlobalData::LoadedBox>{{QVBoxTypeTomorrow, hidden, nullptr}});
}

// Drops the alpha byte, as QColor::rgb() gives an opaque value: 0xFFD27128 becomes 0xD27128 and
// can be compared with the constants below. The result is quint64 because QCOMPARE needs the same
// type on both sides.
quint64 rgbOf(const QTextCharFormat &format)
{
    return quint64(format.foreground().color().rgb() & 0xFFFFFF);
}

// There are two pairs of colours. The info texts for tasks, projects and goals are checked against
// kDue and kAhead, while formatStartDate() and formatEndDate() are checked against kRowDue and
// kRowAhead. Mixing the pairs in a table makes its rows fail.
constexpr quint64 kDue = 0xD27128;
constexpr quint64 kAhead = 0x7C92A6;
constexpr quint64 kRowDue = 0xD5731E;
constexpr quint64 kRowAhead = 0x9DB0C2;

const QString kMonthFirst = QStringLiteral("mm/dd/yyyy");
const QString kDayFirst = QStringLiteral("dd/mm/yyyy");
const QString kYearFirst = QStringLiteral("yyyy-mm-dd");

} // namespace

// The clock stands at Thursday 14 March 2024, 10:30 (UTC unless a test moves the zone). With weeks
// starting on Monday this week runs from the 11th to the 17th and next week from the 18th.
class TestQVTimeInfo : public QObject
{
    Q_OBJECT

    std::unique_ptr<UserFolderTest::UserFolder> m_folder;

    // Checks the 12-pixel font over the whole text, the start colour over its first `startLength`
    // characters and the due colour over the rest.
    static void verifyColors(const QVAttributedString &info, int startLength, quint64 startColor, quint64 dueColor)
    {
        // The separator counts as part of the rest: in "09:00 - 17:00" with a startLength of 5,
        // indexes 0 to 4 need the start colour and " - 17:00" the due colour. A startLength of 0
        // puts the whole text in the due colour. For an empty text the loop doesn't run, so the
        // colours given in such a row are not checked.
        for (int i = 0; i < info.length(); ++i) {
            const QTextCharFormat format = info.formatAt(i);
            QCOMPARE(format.font().pixelSize(), 12);
            QCOMPARE(rgbOf(format), i < startLength ? startColor : dueColor);
        }
    }

private Q_SLOTS:
    // QtTest calls this before each test function and before each row of a table, but only after
    // the _data slot has built its rows. The tables therefore can't rely on anything set here.
    void init()
    {
        m_folder = std::make_unique<UserFolderTest::UserFolder>();
        QVERIFY(m_folder->isValid());
        setTomorrowHidden(false);
        // Built with local(), so 10:30 is meant in the zone valid now. A test that moves the zone
        // afterwards has to fix the clock again.
        QVDate::setFixedNow(local(2024, 3, 14, 10, 30));
    }

    // Runs after each test and each row, also after a failed one, so a changed clock, zone or box
    // list does not reach the next test.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        // The next _data slot calls local() before init() runs again. If the zone of the daylight
        // saving test were left in place, the dates in a following table would be shifted against
        // the clock.
        QuorvaTest::setLocalTimeZone("UTC");
        QVGlobalData::sharedInstance().setLoadedBoxes(std::nullopt);
        m_folder.reset();
    }

    // Rows must supply their values in the order of these columns and with the same types, which
    // is why the colours are quint64 throughout. Plain string literals are stored as QString. Box
    // numbers are passed raw; row names such as "in Today" for 3, "in Next" for 5 or "in a
    // context" for 16 tell which list is meant.
    void startDates_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("color");

        const QString mon = QVStrWeekStartMonday;
        const QString sun = QVStrWeekStartSunday;
        const QString none;
        // This week, neither today nor tomorrow.
        QTest::newRow("this week, Saturday") << kMonthFirst << 24 << mon << local(2024, 3, 16) << true << 5 << none << false << "03/16 Sat" << kRowAhead;
        // A timed start on a day that is neither today nor tomorrow loses its time: 09:00 on the
        // 17th still reads "03/17 Sun".
        QTest::newRow("this week, Sunday, weeks from Monday") << kMonthFirst << 24 << mon << local(2024, 3, 17, 9) << false << 5 << none << false << "03/17 Sun" << kRowAhead;
        // A day of this week that has passed keeps its weekday and differs only in colour. Compare
        // the 1st of March below, before this week, which reads just "03/01".
        QTest::newRow("this week, Monday, passed") << kMonthFirst << 24 << mon << local(2024, 3, 11, 9) << false << 5 << none << false << "03/11 Mon" << kRowDue;
        QTest::newRow("this week, day first") << kDayFirst << 24 << mon << local(2024, 3, 16) << true << 5 << none << false << "16/03 Sat" << kRowAhead;
        QTest::newRow("this week, year first") << kYearFirst << 24 << mon << local(2024, 3, 16) << true << 5 << none << false << "03-16 Sat" << kRowAhead;
        // Weeks from Sunday: the 17th opens next week; weeks from Saturday: the 16th does.
        QTest::newRow("next week, weeks from Sunday") << kMonthFirst << 24 << sun << local(2024, 3, 17) << true << 5 << none << false << "03/17 Next Sun" << kRowAhead;
        QTest::newRow("next week, weeks from Saturday") << kMonthFirst << 24 << QVStrWeekStartSaturday << local(2024, 3, 16) << true << 5 << none << false << "03/16 Next Sat" << kRowAhead;
        // The group title already says "Next Week", so the word "Next" is left out before the
        // weekday. The following row has the same date without a group and reads "03/20 Next Wed".
        QTest::newRow("next week, grouped by next week") << kMonthFirst << 24 << mon << local(2024, 3, 20) << true << 13 << "Next Week" << false << "03/20 Wed" << kRowAhead;
        QTest::newRow("next week") << kMonthFirst << 24 << mon << local(2024, 3, 20) << true << 13 << none << false << "03/20 Next Wed" << kRowAhead;
        // Earlier years.
        QTest::newRow("last year") << kMonthFirst << 24 << mon << local(2023, 12, 30) << true << 5 << none << false << "Dec 30, 2023" << kRowDue;
        // The assigned flag changes nothing for an all-day start. With a timed start the time is
        // added, and this table expects it on the 12-hour clock, "09:05 PM", even though the row
        // sets 24.
        QTest::newRow("last year, assigned, all-day") << kMonthFirst << 24 << mon << local(2023, 12, 30) << true << 5 << none << true << "Dec 30, 2023" << kRowDue;
        QTest::newRow("last year, assigned, timed") << kMonthFirst << 24 << mon << local(2023, 12, 30, 21, 5) << false << 5 << none << true << "Dec 30, 2023 09:05 PM" << kRowDue;
        // Earlier this year (before this week).
        QTest::newRow("overdue, month first") << kMonthFirst << 24 << mon << local(2024, 3, 1) << true << 3 << none << false << "03/01" << kRowDue;
        QTest::newRow("overdue, day first") << kDayFirst << 24 << mon << local(2024, 3, 1) << true << 3 << none << false << "01/03" << kRowDue;
        QTest::newRow("overdue, year first") << kYearFirst << 24 << mon << local(2024, 3, 1) << true << 3 << none << false << "03-01" << kRowDue;
        // Today.
        QTest::newRow("today, timed, passed, in Next") << kMonthFirst << 24 << mon << local(2024, 3, 14, 9) << false << 5 << none << false << "Today 09:00" << kRowDue;
        QTest::newRow("today, timed, 12-hour") << kMonthFirst << 12 << mon << local(2024, 3, 14, 9) << false << 5 << none << false << "Today 09:00 AM" << kRowDue;
        // Lists 3, 16 and 23 leave out the word "Today" and show the time alone. The colour
        // follows the clock at 10:30: 11:00 is still ahead, while 09:00 in the rows above is due.
        QTest::newRow("today, timed, ahead, in Today") << kMonthFirst << 24 << mon << local(2024, 3, 14, 11) << false << 3 << none << false << "11:00" << kRowAhead;
        QTest::newRow("today, timed, in a context") << kMonthFirst << 24 << mon << local(2024, 3, 14, 15) << false << 16 << none << false << "15:00" << kRowAhead;
        QTest::newRow("today, timed, 12-hour, in the plan") << kMonthFirst << 12 << mon << local(2024, 3, 14, 15) << false << 23 << none << false << "03:00 PM" << kRowAhead;
        QTest::newRow("today, all-day, in Next") << kMonthFirst << 24 << mon << local(2024, 3, 14) << true << 5 << none << false << "Today" << kRowDue;
        // An all-day start today has nothing left to say in the Today list, so the text is empty,
        // yet the colour is still expected to be set. The next row shows that a group titled
        // "Today" has the same effect as the list.
        QTest::newRow("today, all-day, in Today") << kMonthFirst << 24 << mon << local(2024, 3, 14) << true << 3 << none << false << "" << kRowDue;
        QTest::newRow("today, all-day, under Today") << kMonthFirst << 24 << mon << local(2024, 3, 14) << true << 13 << "Today" << false << "" << kRowDue;
        // Tomorrow.
        QTest::newRow("tomorrow, timed") << kMonthFirst << 24 << mon << local(2024, 3, 15, 8) << false << 5 << none << false << "Tomorrow 08:00" << kRowAhead;
        QTest::newRow("tomorrow, timed, in Tomorrow") << kMonthFirst << 24 << mon << local(2024, 3, 15, 8) << false << 4 << none << false << "08:00" << kRowAhead;
        // A group titled "Tomorrow" drops the day name just as list 4 does, leaving only the time.
        QTest::newRow("tomorrow, timed, under Tomorrow") << kMonthFirst << 12 << mon << local(2024, 3, 15, 20) << false << 13 << "Tomorrow" << false << "08:00 PM" << kRowAhead;
        QTest::newRow("tomorrow, all-day") << kMonthFirst << 24 << mon << local(2024, 3, 15) << true << 6 << none << false << "Tomorrow" << kRowAhead;
        QTest::newRow("tomorrow, all-day, in Tomorrow") << kMonthFirst << 24 << mon << local(2024, 3, 15) << true << 4 << none << false << "" << kRowAhead;
        // Later.
        QTest::newRow("later this year") << kMonthFirst << 24 << mon << local(2024, 5, 2) << true << 6 << none << false << "05/02" << kRowAhead;
        QTest::newRow("later this year, day first") << kDayFirst << 24 << mon << local(2024, 5, 2) << true << 6 << none << false << "02/05" << kRowAhead;
        QTest::newRow("next year") << kMonthFirst << 24 << mon << local(2025, 1, 10) << true << 6 << none << false << "Jan 10, 2025" << kRowAhead;
        // Finished lists show every date as not due.
        QTest::newRow("overdue in Completed") << kMonthFirst << 24 << mon << local(2024, 3, 1) << true << 9 << none << false << "03/01" << kRowAhead;
        // Today at 09:00 has passed and would be due in list 5, but list 10 shows it as ahead. The
        // text itself stays the same as there.
        QTest::newRow("overdue in Trash") << kMonthFirst << 24 << mon << local(2024, 3, 14, 9) << false << 10 << none << false << "Today 09:00" << kRowAhead;
        // With no start the text is empty but the colour is the due one. In endDates_data() a
        // missing deadline gives the other colour.
        QTest::newRow("no start") << kMonthFirst << 24 << mon << QVDate() << true << 5 << none << false << "" << kRowDue;
    }

    void startDates()
    {
        QFETCH(QString, dateFormat);
        QFETCH(int, timeFormat);
        QFETCH(QString, weekStart);
        QFETCH(QVDate, start);
        QFETCH(bool, allday);
        QFETCH(int, box);
        QFETCH(QString, group);
        QFETCH(bool, assigned);
        QFETCH(QString, text);
        QFETCH(quint64, color);
        useFormats(dateFormat, timeFormat, weekStart);
        // Starts as an invalid colour, which reads as 0 once masked. No row expects 0, so a
        // formatter that left its output parameter untouched would fail, even where the text is
        // empty.
        QColor shown;
        QCOMPARE(QVUtils::formatStartDate(start, allday, box, group, shown, assigned), text);
        QCOMPARE(quint64(shown.rgb() & 0xFFFFFF), color);
    }

    // Deadlines are counted in calendar days and not in elapsed hours. From the 11th at 23:59 to
    // the 14th at 10:30 is less than two and a half days, but 14 - 11 gives "3 days overdue".
    void endDates_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("color");
        QTest::newRow("three days overdue") << kMonthFirst << local(2024, 3, 11, 23, 59) << "3 days overdue" << kRowDue;
        QTest::newRow("yesterday") << kMonthFirst << local(2024, 3, 13) << "1 day overdue" << kRowDue;
        // A deadline on the current day reads "Due" in the due colour whether its hour has passed
        // or not; overdue counting starts with the day before.
        QTest::newRow("today, passed") << kMonthFirst << local(2024, 3, 14, 8) << "Due" << kRowDue;
        QTest::newRow("today, ahead") << kMonthFirst << local(2024, 3, 14, 23) << "Due" << kRowDue;
        QTest::newRow("tomorrow") << kMonthFirst << local(2024, 3, 15, 1) << "1 day left" << kRowAhead;
        // The count of days goes up to 14: the 28th is 28 - 14 = 14 days away and still counted,
        // and the 29th, at 15, switches to the date in the account's order.
        QTest::newRow("14 days ahead") << kMonthFirst << local(2024, 3, 28) << "14 days left" << kRowAhead;
        QTest::newRow("15 days ahead") << kMonthFirst << local(2024, 3, 29) << "03/29" << kRowAhead;
        QTest::newRow("15 days ahead, day first") << kDayFirst << local(2024, 3, 29) << "29/03" << kRowAhead;
        QTest::newRow("15 days ahead, year first") << kYearFirst << local(2024, 3, 29) << "03-29" << kRowAhead;
        // Another year is written with the month name and an unpadded day, whatever numeric order
        // the account uses for the current year.
        QTest::newRow("next year") << kMonthFirst << local(2025, 2, 3) << "Feb 3, 2025" << kRowAhead;
        QTest::newRow("none") << kMonthFirst << QVDate() << "" << kRowAhead;
    }

    void endDates()
    {
        QFETCH(QString, dateFormat);
        QFETCH(QVDate, deadline);
        QFETCH(QString, text);
        QFETCH(quint64, color);
        useFormats(dateFormat, 24);
        QColor shown;
        QCOMPARE(QVUtils::formatEndDate(deadline, shown), text);
        QCOMPARE(quint64(shown.rgb() & 0xFFFFFF), color);
    }

    // These texts always carry the year, unlike the short row dates. The test formats the same
    // moment, 20 March at 18:05, each time; an all-day date drops the time, so the time format has
    // no effect there.
    void dateWithSettings_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<QString>("text");
        QTest::newRow("all-day, month first") << kMonthFirst << 24 << true << "03/20/2024";
        QTest::newRow("all-day, day first") << kDayFirst << 12 << true << "20/03/2024";
        QTest::newRow("timed, year first, 24-hour") << kYearFirst << 24 << false << "2024-03-20 18:05";
        QTest::newRow("timed, month first, 12-hour") << kMonthFirst << 12 << false << "03/20/2024 06:05 PM";
    }

    void dateWithSettings()
    {
        QFETCH(QString, dateFormat);
        QFETCH(int, timeFormat);
        QFETCH(bool, allday);
        QFETCH(QString, text);
        useFormats(dateFormat, timeFormat);
        QCOMPARE(QVUtils::formatDateWithQVSettings(local(2024, 3, 20, 18, 5), allday), text);
    }

    // startLength is the length of the start part without the separator: "Today 09:00" is 11,
    // "Tomorrow 08:00" is 14 and "03-01 09:00 AM" is 14. It is 0 when no start is shown, and the
    // whole text then takes the due colour. A change to an expected text usually needs a new
    // length as well.
    void taskInfo_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<int>("timeFormat");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<bool>("allday");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<QVDate>("sent");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("startLength");   // characters in the start colour
        QTest::addColumn<quint64>("startColor");
        QTest::addColumn<quint64>("dueColor");

        // Kept as int because the attribute column is int and the stream operator checks the type
        // of each value. The rows that name an attribute directly cast it for the same reason.
        const int plan = QVTaskAttributePlan;
        const QVDate none;
        const QVDate today9 = local(2024, 3, 14, 9);
        const QVDate today17 = local(2024, 3, 14, 17);
        const QVDate tomorrow17 = local(2024, 3, 15, 17);

        // Timed, start and deadline.
        QTest::newRow("today to today, in Today") << kMonthFirst << 24 << plan << false << today9 << today17 << none << 3 << "09:00 - 17:00" << 5 << kDue << kAhead;
        // Start and deadline on the same current day need no day name, even outside the Today
        // list. Once the days differ, list 16 names both, "Today 09:00 - Tomorrow 17:00", while
        // list 3 leaves out only its own "Today".
        QTest::newRow("today to today, in a context") << kMonthFirst << 24 << plan << false << today9 << today17 << none << 16 << "09:00 - 17:00" << 5 << kDue << kAhead;
        QTest::newRow("today to today, 12-hour") << kMonthFirst << 12 << plan << false << today9 << today17 << none << 3 << "09:00 AM - 05:00 PM" << 8 << kDue << kAhead;
        QTest::newRow("today to tomorrow, in a context") << kMonthFirst << 24 << plan << false << today9 << tomorrow17 << none << 16 << "Today 09:00 - Tomorrow 17:00" << 11 << kDue << kAhead;
        QTest::newRow("today to tomorrow, in Today") << kMonthFirst << 24 << plan << false << today9 << tomorrow17 << none << 3 << "09:00 - Tomorrow 17:00" << 5 << kDue << kAhead;
        QTest::newRow("yesterday to today, in a context") << kMonthFirst << 24 << plan << false << local(2024, 3, 13, 8) << today17 << none << 16 << "03/13 08:00 - Today 17:00" << 11 << kDue << kAhead;
        // The shared day is written once, at the start. Unlike formatStartDate(), which drops
        // "Tomorrow" in list 4, the info text keeps it there.
        QTest::newRow("tomorrow to tomorrow") << kMonthFirst << 24 << plan << false << local(2024, 3, 15, 8) << tomorrow17 << none << 4 << "Tomorrow 08:00 - 17:00" << 14 << kAhead << kAhead;
        QTest::newRow("later, one day") << kMonthFirst << 24 << plan << false << local(2024, 3, 20, 9) << local(2024, 3, 20, 18) << none << 6 << "03/20 09:00 - 18:00" << 11 << kAhead << kAhead;
        QTest::newRow("later, one day, day first") << kDayFirst << 24 << plan << false << local(2024, 3, 20, 9) << local(2024, 3, 20, 18) << none << 6 << "20/03 09:00 - 18:00" << 11 << kAhead << kAhead;
        QTest::newRow("today to later, in Today") << kMonthFirst << 24 << plan << false << today9 << local(2024, 3, 20, 18) << none << 3 << "09:00 - 03/20 18:00" << 5 << kDue << kAhead;
        // Only the date in another year gets its year: the start reads "03-01" and the deadline
        // "2025-01-02". The start has passed and is due although the deadline is far ahead.
        QTest::newRow("overdue to later year") << kYearFirst << 12 << plan << false << local(2024, 3, 1, 9) << local(2025, 1, 2, 18) << none << 16 << "03-01 09:00 AM - 2025-01-02 06:00 PM" << 14 << kDue << kAhead;
        // All-day, start and deadline.
        QTest::newRow("all-day, today to today, in Today") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << local(2024, 3, 14) << none << 3 << "Due today" << 0 << kDue << kDue;
        QTest::newRow("all-day, yesterday to today, in Today") << kMonthFirst << 24 << plan << true << local(2024, 3, 13) << local(2024, 3, 14) << none << 3 << "03/13 - Today" << 5 << kDue << kDue;
        // List 16 shortens this all-day span to "Due today", while list 3 in the row before keeps
        // "03/13 - Today". For a span from today to tomorrow it is the other way round: list 3
        // shortens it and list 16 shows both ends.
        QTest::newRow("all-day, yesterday to today, in a context") << kMonthFirst << 24 << plan << true << local(2024, 3, 13) << local(2024, 3, 14) << none << 16 << "Due today" << 0 << kDue << kDue;
        QTest::newRow("all-day, today to tomorrow, in Today") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << local(2024, 3, 15) << none << 3 << "Due tomorrow" << 0 << kDue << kAhead;
        QTest::newRow("all-day, today to tomorrow, in a context") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << local(2024, 3, 15) << none << 16 << "Today - Tomorrow" << 5 << kDue << kAhead;
        QTest::newRow("all-day, today to later, in Today") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << local(2024, 3, 20) << none << 3 << "Due 03/20" << 0 << kDue << kAhead;
        QTest::newRow("all-day, yesterday to later") << kMonthFirst << 24 << plan << true << local(2024, 3, 13) << local(2024, 3, 20) << none << 16 << "03/13 - 03/20" << 5 << kDue << kAhead;
        QTest::newRow("all-day, yesterday to later, year first") << kYearFirst << 24 << plan << true << local(2024, 3, 13) << local(2024, 3, 20) << none << 16 << "03-13 - 03-20" << 5 << kDue << kAhead;
        // Without a deadline the start is the entire text, so its 10 characters cover everything
        // and the due colour of the row is never compared.
        QTest::newRow("all-day, next year") << kDayFirst << 24 << plan << true << local(2025, 1, 10) << none << none << 6 << "10/01/2025" << 10 << kAhead << kAhead;
        // Start only.
        QTest::newRow("start tomorrow") << kMonthFirst << 24 << plan << false << local(2024, 3, 15, 8) << none << none << 5 << "Tomorrow 08:00" << 14 << kAhead << kAhead;
        QTest::newRow("start today, all-day, in Today") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << none << none << 3 << "" << 0 << kDue << kDue;
        QTest::newRow("start today, all-day, in a filter") << kMonthFirst << 24 << plan << true << local(2024, 3, 14) << none << none << 13 << "Today" << 5 << kDue << kAhead;
        // Deadline only.
        QTest::newRow("next, due today, in a filter") << kMonthFirst << 24 << int(QVTaskAttributeNext) << true << none << local(2024, 3, 14) << none << 13 << "Next, due today" << 0 << kDue << kDue;
        // The name of the attribute is put in front only where the list doesn't already say it:
        // "Next, due today" in a filter, but "Due today" with a capital letter in Next. The same
        // holds for Inbox in list 2 and Someday in list 7.
        QTest::newRow("next, due today, in Next") << kMonthFirst << 24 << int(QVTaskAttributeNext) << true << none << local(2024, 3, 14) << none << 5 << "Due today" << 0 << kDue << kDue;
        QTest::newRow("inbox, due at 17:00, in a filter") << kMonthFirst << 24 << int(QVTaskAttributeInbox) << false << none << today17 << none << 13 << "Inbox, due 17:00 today" << 0 << kDue << kAhead;
        // Here the time comes before the day and "pm" is in lower case, unlike the "05:00 PM" of a
        // start and deadline pair. "today" is lower case too, while "Tomorrow" in the next row
        // keeps its capital. The comparison is exact, so these differences matter.
        QTest::newRow("inbox, due at 5 PM, 12-hour") << kMonthFirst << 12 << int(QVTaskAttributeInbox) << false << none << today17 << none << 13 << "Inbox, due 05:00 pm today" << 0 << kDue << kAhead;
        QTest::newRow("inbox, due tomorrow, in Inbox") << kMonthFirst << 24 << int(QVTaskAttributeInbox) << false << none << tomorrow17 << none << 2 << "Due 17:00 Tomorrow" << 0 << kDue << kAhead;
        QTest::newRow("someday, due later, in Someday") << kMonthFirst << 24 << int(QVTaskAttributeNoPlan) << false << none << local(2024, 3, 20, 17) << none << 7 << "Due 17:00 03/20" << 0 << kDue << kAhead;
        QTest::newRow("someday, due later, in a filter") << kDayFirst << 24 << int(QVTaskAttributeNoPlan) << false << none << local(2024, 3, 20, 17) << none << 13 << "Someday, due 17:00 20/03" << 0 << kDue << kAhead;
        QTest::newRow("next, due next year") << kMonthFirst << 24 << int(QVTaskAttributeNext) << false << none << local(2025, 1, 10, 17) << none << 5 << "Due 17:00 01/10/2025" << 0 << kDue << kAhead;
        QTest::newRow("next, overdue, all-day") << kMonthFirst << 24 << int(QVTaskAttributeNext) << true << none << local(2024, 3, 1) << none << 13 << "Next, due 03/01" << 0 << kDue << kDue;
        // A timed deadline today turns due by the hour: 08:00 lies before 10:30 and is due,
        // whereas 17:00 above is still ahead. An all-day deadline today counts as due at once.
        QTest::newRow("next, overdue, timed") << kMonthFirst << 24 << int(QVTaskAttributeNext) << false << none << local(2024, 3, 14, 8) << none << 13 << "Next, due 08:00 today" << 0 << kDue << kDue;
        // Waiting.
        const int waiting = QVTaskAttributeWaiting;
        QTest::newRow("waiting, nothing, in Waiting") << kMonthFirst << 24 << waiting << true << none << none << none << 8 << "" << 0 << kDue << kAhead;
        QTest::newRow("waiting, sent today, in Waiting") << kMonthFirst << 24 << waiting << true << none << none << local(2024, 3, 14, 9, 15) << 8 << "Sent 09:15 today" << 0 << kDue << kAhead;
        QTest::newRow("waiting, sent today, due tomorrow, in a filter") << kMonthFirst << 24 << waiting << true << none << local(2024, 3, 15) << local(2024, 3, 14, 9, 15) << 13 << "Waiting, sent 09:15 today, due tomorrow" << 0 << kDue << kAhead;
        // The start of a waiting task is not shown, though this row sets one. A sending date
        // before today is written in full with its year, "03/12/2024", and only a date sent today
        // shortens to "today".
        QTest::newRow("waiting, sent earlier, due today") << kMonthFirst << 24 << waiting << true << today9 << local(2024, 3, 14) << local(2024, 3, 12, 8) << 8 << "Sent 08:00 03/12/2024, due today" << 0 << kDue << kDue;
        QTest::newRow("waiting, not sent, due today, in a filter") << kMonthFirst << 24 << waiting << true << none << local(2024, 3, 14) << none << 13 << "Waiting, due today" << 0 << kDue << kDue;
        QTest::newRow("waiting, not sent, no deadline, in a filter") << kMonthFirst << 24 << waiting << true << none << none << none << 13 << "Waiting" << 0 << kDue << kAhead;
    }

    // Builds a fresh task for each row, so no date carries over. Columns holding an empty QVDate
    // are passed on as they are and stand for a missing start, deadline or sending date.
    void taskInfo()
    {
        QFETCH(QString, dateFormat);
        QFETCH(int, timeFormat);
        QFETCH(int, attribute);
        QFETCH(bool, allday);
        QFETCH(QVDate, start);
        QFETCH(QVDate, deadline);
        QFETCH(QVDate, sent);
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, startLength);
        QFETCH(quint64, startColor);
        QFETCH(quint64, dueColor);
        useFormats(dateFormat, timeFormat);

        Task task;
        task.setAllday(allday);
        task.setAttribute(attribute);
        task.setStoredStartAt(start);
        task.setEndAt(deadline);
        task.setSentAt(sent);
        const QVAttributedString info = QVUtils::formatTimeInfoOfTask(task, box);
        QCOMPARE(info.text(), text);
        verifyColors(info, startLength, startColor, dueColor);
    }

    // Once a task is completed or trashed, its start and deadline disappear from the text, and
    // nothing is coloured as due.
    void finishedTasksShowOnlyWhen()
    {
        useFormats(kMonthFirst, 24);
        Task task;
        task.setAllday(false);
        task.setAttribute(QVTaskAttributePlan);
        task.setStoredStartAt(local(2024, 3, 14, 9));
        task.setEndAt(local(2024, 3, 14, 17));
        task.setCompleted(local(2024, 3, 12, 8));
        QVAttributedString info = QVUtils::formatTimeInfoOfTask(task, 3);
        QCOMPARE(info.text(), QStringLiteral("Completed 08:00 03/12/2024"));
        verifyColors(info, 0, kAhead, kAhead);

        // The task stays completed on purpose: with both dates set, the deletion has to win. The
        // formats change as well between the two calls, so the second text must follow the
        // account's new settings.
        task.setTrashed(local(2024, 3, 13, 21, 45));
        useFormats(kYearFirst, 12);
        info = QVUtils::formatTimeInfoOfTask(task, 10);
        QCOMPARE(info.text(), QStringLiteral("Deleted 09:45 PM 2024-03-13"));
        verifyColors(info, 0, kAhead, kAhead);
    }

    // Projects are coloured differently from tasks. A start is never shown as due, and the
    // separator belongs to the start, so the due part is counted from the end: "03/13 - Today" has
    // a dueLength of 5, for "Today" alone. A dueLength of 0 means that nothing is due.
    void projectInfo_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QVDate>("deadline");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dueLength");   // trailing characters in the due colour

        const int active = QVProjectStatusActive;
        const int inactive = QVProjectStatusInactive;
        const QVDate none;
        QTest::newRow("today to today") << kMonthFirst << active << local(2024, 3, 14) << local(2024, 3, 14) << 3 << "Due today" << 9;
        QTest::newRow("yesterday to today") << kMonthFirst << active << local(2024, 3, 13) << local(2024, 3, 14) << 12 << "03/13 - Today" << 5;
        QTest::newRow("today to tomorrow, in Today") << kMonthFirst << active << local(2024, 3, 14) << local(2024, 3, 15) << 3 << "Due tomorrow" << 0;
        QTest::newRow("today to tomorrow, in Projects") << kMonthFirst << active << local(2024, 3, 14) << local(2024, 3, 15) << 12 << "Today - Tomorrow" << 0;
        QTest::newRow("today to later, in Today") << kDayFirst << active << local(2024, 3, 14) << local(2024, 3, 20) << 3 << "Due 20/03" << 0;
        QTest::newRow("today to later, in Projects") << kDayFirst << active << local(2024, 3, 14) << local(2024, 3, 20) << 12 << "Today - 20/03" << 0;
        QTest::newRow("tomorrow, no deadline") << kMonthFirst << inactive << local(2024, 3, 15) << none << 4 << "Tomorrow" << 0;
        // A deadline before the start is accepted and written in the given order. Only the last
        // five characters, "03-10", are due.
        QTest::newRow("later to overdue") << kYearFirst << inactive << local(2024, 3, 20) << local(2024, 3, 10) << 6 << "03-20 - 03-10" << 5;
        QTest::newRow("next year, no deadline") << kMonthFirst << inactive << local(2025, 1, 10) << none << 6 << "01/10/2025" << 0;
        QTest::newRow("next, due later, in a filter") << kMonthFirst << active << none << local(2024, 3, 20) << 13 << "Next, due 03/20" << 0;
        QTest::newRow("next, due later, in Next") << kMonthFirst << active << none << local(2024, 3, 20) << 5 << "Due 03/20" << 0;
        // Without a start the whole text follows the deadline, including the prefix, so all 15
        // characters of "Next, due 03/10" are due.
        QTest::newRow("next, overdue, in a filter") << kMonthFirst << active << none << local(2024, 3, 10) << 13 << "Next, due 03/10" << 15;
        // An inactive project without a start gets no prefix even in a filter, while an active one
        // in the same list begins with "Next".
        QTest::newRow("someday, due tomorrow") << kMonthFirst << inactive << none << local(2024, 3, 15) << 13 << "Due tomorrow" << 0;
        QTest::newRow("nothing") << kMonthFirst << active << none << none << 12 << "" << 0;
    }

    void projectInfo()
    {
        QFETCH(QString, dateFormat);
        QFETCH(int, status);
        QFETCH(QVDate, start);
        QFETCH(QVDate, deadline);
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(int, dueLength);
        useFormats(dateFormat, 24);

        Project project;
        project.setStatus(status);
        project.setStartAt(start);
        project.setEndAt(deadline);
        const QVAttributedString info = QVUtils::formatTimeInfoOfProject(project, box);
        QCOMPARE(info.text(), text);
        // With a length of 13 and a dueLength of 5, indexes 8 to 12 need the due colour and the
        // rest the other one.
        for (int i = 0; i < info.length(); ++i) {
            QCOMPARE(info.formatAt(i).font().pixelSize(), 12);
            QCOMPARE(rgbOf(info.formatAt(i)), i >= info.length() - dueLength ? kDue : kAhead);
        }
    }

    // Follows one project through open, completed and trashed, in that order. A goal gives no text
    // for an open project or a null pointer; once the project is finished it gives the same text
    // as the project itself.
    void finishedProjectsAndGoals()
    {
        useFormats(kMonthFirst, 24);
        auto project = std::make_shared<Project>();
        project->setStartAt(local(2024, 3, 1));
        project->setEndAt(local(2024, 3, 2));
        QVERIFY(!QVUtils::formatTimeInfoOfGoal(project).has_value());
        QVERIFY(!QVUtils::formatTimeInfoOfGoal(nullptr).has_value());

        project->setCompleted(local(2024, 3, 12, 8));
        QVAttributedString info = QVUtils::formatTimeInfoOfProject(*project, 12);
        QCOMPARE(info.text(), QStringLiteral("Completed 08:00 03/12/2024"));
        verifyColors(info, 0, kAhead, kAhead);
        const std::optional<QVAttributedString> goalInfo = QVUtils::formatTimeInfoOfGoal(project);
        QVERIFY(goalInfo.has_value());
        QCOMPARE(*goalInfo, info);

        // The completion date is still set here, so this also checks that deletion takes
        // precedence over completion.
        project->setTrashed(local(2024, 3, 13, 7, 5));
        info = QVUtils::formatTimeInfoOfProject(*project, 10);
        QCOMPARE(info.text(), QStringLiteral("Deleted 07:05 03/13/2024"));
        verifyColors(info, 0, kAhead, kAhead);
        QCOMPARE(QVUtils::formatTimeInfoOfGoal(project)->text(), info.text());
    }

    // Saturday 26 October 2024 in Berlin; the clocks go back at 03:00 on Sunday the 27th, so that
    // day lasts 25 hours. Days are counted by the calendar, not by 24-hour steps.
    void daylightSavingWeek()
    {
        // The zone must change first, because the fixed clock and all dates below are built by
        // local() from the zone in force. cleanup() puts UTC back.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDate::setFixedNow(local(2024, 10, 26, 23, 30));
        useFormats(kMonthFirst, 24);
        QColor color;
        // This start is 25 hours and 15 minutes away, yet its date is the next one on the
        // calendar, so it has to read "Tomorrow".
        QCOMPARE(QVUtils::formatStartDate(local(2024, 10, 27, 23, 45), false, 5, QString(), color, false),
                 QStringLiteral("Tomorrow 23:45"));
        QCOMPARE(QVUtils::formatStartDate(local(2024, 10, 28), true, 5, QString(), color, false),
                 QStringLiteral("10/28 Next Mon"));
        // Counting by the calendar gives 28 - 26 = 2 days, although only 26 hours remain. The
        // deadline of 25 October at 00:30 is 47 hours past and still only one day overdue. The
        // November dates check the 14-day limit across the clock change.
        QCOMPARE(QVUtils::formatEndDate(local(2024, 10, 28, 0, 30), color), QStringLiteral("2 days left"));
        QCOMPARE(QVUtils::formatEndDate(local(2024, 11, 9), color), QStringLiteral("14 days left"));
        QCOMPARE(QVUtils::formatEndDate(local(2024, 11, 10), color), QStringLiteral("11/10"));
        QCOMPARE(QVUtils::formatEndDate(local(2024, 10, 25, 0, 30), color), QStringLiteral("1 day overdue"));

        Task task;
        task.setAllday(false);
        task.setAttribute(QVTaskAttributePlan);
        task.setStoredStartAt(local(2024, 10, 27, 1, 0));
        task.setEndAt(local(2024, 10, 27, 23, 0));
        const QVAttributedString info = QVUtils::formatTimeInfoOfTask(task, 16);
        QCOMPARE(info.text(), QStringLiteral("Tomorrow 01:00 - 23:00"));
        verifyColors(info, 14, kAhead, kAhead);
    }

    // Neither hiding the Tomorrow box nor showing it may alter the text. The first call uses list
    // 6 with the box hidden, the second list 4 with the box shown, and both must say "Tomorrow".
    void tomorrowHiddenKeepsTheText()
    {
        useFormats(kMonthFirst, 24);
        Task task;
        task.setAllday(true);
        task.setAttribute(QVTaskAttributePlan);
        task.setStoredStartAt(local(2024, 3, 15));
        task.setEndAt(local(2024, 3, 16));
        setTomorrowHidden(true);
        QCOMPARE(QVUtils::formatTimeInfoOfTask(task, 6).text(), QStringLiteral("Tomorrow - 03/16"));
        setTomorrowHidden(false);
        QCOMPARE(QVUtils::formatTimeInfoOfTask(task, 4).text(), QStringLiteral("Tomorrow - 03/16"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code is included at the
// end, where the class is already known.
QUORVA_TEST_MAIN(TestQVTimeInfo)
#include "tst_QVTimeInfo.moc"
