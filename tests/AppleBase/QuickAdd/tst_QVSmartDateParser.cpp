/*
 * Feeds phrases to QVSmartDateParser::parserAtBeginOfString and checks the date, the mask of fixed
 * parts and the stretch of text it reports, or that it finds no date at all. The answers depend on
 * three pieces of shared state: the local time zone, the fixed current time and the account's week
 * start and date format. init sets all three before each test and data row, and a test that needs
 * other values overrides them afterwards. Expected dates are therefore counted from one known
 * Wednesday and can be compared as plain text.
 */
#include "QuorvaTest.h"

#include "QVKeys.h"
#include "QVSmartDateParser.h"
#include "QVUserAccount.h"

#include <QRegularExpression>

namespace {

// Wednesday 11 March 2026, 10:20:30 local time.
void fixNow()
{
    // The seconds are worked out from local time, so the time zone has to be set before this is
    // called.
    QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 3, 11, 10, 20, 30)));
}

QString local(const QVDate &date)
{
    // An invalid date becomes "none", so a failed comparison prints something readable.
    return date.isValid() ? date.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("none");
}

void setAccount(const QString &weekStart, const QString &dateFormat)
{
    // This changes the shared current account, so the values stay in force until the next call.
    QVUserAccount::currentAccount().setWeekStart(weekStart);
    QVUserAccount::currentAccount().setDateFormat(dateFormat);
}

} // namespace

class TestQVSmartDateParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The zone comes first because fixNow converts a local wall-clock time; in the opposite
        // order, 10:20:30 would be meant in whatever zone was left over.
        QuorvaTest::setLocalTimeZone("UTC");
        fixNow();
        setAccount(QVStrWeekStartMonday, QStringLiteral("mm/dd/yyyy"));
    }
    void cleanupTestCase()
    {
        // Runs once after the last test and replaces the fixed time and the account settings with
        // empty values.
        QVDate::setFixedNow(QVDate());
        setAccount(QString(), QString());
    }

    // Each phrase form: the date, the mask of the parts it fixes and how much of the text it takes.
    void phrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        // In the rows below a time of day gives 1, a month and day give 6 and a year gives 8, and
        // these add up: 14 is a whole date without a time, 15 a date with its time. Dates in
        // digits give 14 even when the year is left out, while dates with a month name give 6.
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("phrase");

        // Phrases counted from now keep the clock's time down to the seconds, hence mask 15; the
        // dates further down start at midnight.
        QTest::newRow("hours from now") << "2 hours from now buy" << "2026-03-11 12:20:30" << 15 << "2 hours from now ";
        QTest::newRow("fractional hours") << "1.5 hours from now " << "2026-03-11 11:50:30" << 15 << "1.5 hours from now ";
        QTest::newRow("hours and minutes") << "1 hour 30 minutes from now " << "2026-03-11 11:50:30" << 15
                                           << "1 hour 30 minutes from now ";
        QTest::newRow("minutes") << "45 min from now " << "2026-03-11 11:05:30" << 15 << "45 min from now ";
        QTest::newRow("days") << "3 days from now " << "2026-03-14 10:20:30" << 15 << "3 days from now ";
        QTest::newRow("weeks") << "2 weeks from now " << "2026-03-25 10:20:30" << 15 << "2 weeks from now ";
        QTest::newRow("year month day") << "2015-03-04 " << "2015-03-04 00:00:00" << 14 << "2015-03-04 ";
        QTest::newRow("month day year") << "12/25/2027 " << "2027-12-25 00:00:00" << 14 << "12/25/2027 ";
        QTest::newRow("month day") << "12/25 " << "2026-12-25 00:00:00" << 14 << "12/25 ";
        // 25 cannot be a month, so the two numbers are swapped although the account's format puts
        // the month first.
        QTest::newRow("day above twelve first") << "25/12 " << "2026-12-25 00:00:00" << 14 << "25/12 ";
        // 4 March is already past on 11 March but stays in 2026: only an earlier month moves the
        // date to the next year, as "2/5" shows below.
        QTest::newRow("month first order") << "3/4 " << "2026-03-04 00:00:00" << 14 << "3/4 ";
        QTest::newRow("dashes") << "3-4 " << "2026-03-04 00:00:00" << 14 << "3-4 ";
        QTest::newRow("earlier month is next year") << "2/5 " << "2027-02-05 00:00:00" << 14 << "2/5 ";
        QTest::newRow("month name and suffixed day") << "march 5th " << "2026-03-05 00:00:00" << 6 << "march 5th ";
        QTest::newRow("day and month name") << "5 march " << "2026-03-05 00:00:00" << 6 << "5 march ";
        QTest::newRow("february in full") << "5 february " << "2027-02-05 00:00:00" << 6 << "5 february ";
        // February 2026 is past and 2027 has no 29 February, so the search goes on to 2028.
        QTest::newRow("29 february of the next leap year") << "feb 29 " << "2028-02-29 00:00:00" << 6 << "feb 29 ";
        QTest::newRow("short month with full stop") << "mar. 5 " << "2026-03-05 00:00:00" << 6 << "mar. 5 ";
        QTest::newRow("suffixed day of month") << "4th of july " << "2026-07-04 00:00:00" << 6 << "4th of july ";
        QTest::newRow("ordinal word of month") << "twenty-first of may " << "2026-05-21 00:00:00" << 6
                                               << "twenty-first of may ";
        QTest::newRow("month and number word") << "june twelve " << "2026-06-12 00:00:00" << 6 << "june twelve ";
        QTest::newRow("number word and month") << "twenty-one june " << "2026-06-21 00:00:00" << 6 << "twenty-one june ";
        QTest::newRow("ordinal word and month") << "first of april " << "2026-04-01 00:00:00" << 6 << "first of april ";
        QTest::newRow("weekday later this week") << "friday " << "2026-03-13 00:00:00" << 14 << "friday ";
        QTest::newRow("weekday today") << "wed " << "2026-03-11 00:00:00" << 14 << "wed ";
        // Monday of this week was 9 March, so the name alone means the 16th. A weekday that is
        // today, like "wed" above, stays today.
        QTest::newRow("weekday passed") << "monday " << "2026-03-16 00:00:00" << 14 << "monday ";
        QTest::newRow("sunday ends a monday week") << "sun " << "2026-03-15 00:00:00" << 14 << "sun ";
        // "next" means the week after this one: with weeks starting on Monday, plain "friday" is
        // the 13th and "next friday" the 20th.
        QTest::newRow("next weekday") << "next friday " << "2026-03-20 00:00:00" << 14 << "next friday ";
        QTest::newRow("today") << "today " << "2026-03-11 00:00:00" << 14 << "today ";
        QTest::newRow("tod") << "tod " << "2026-03-11 00:00:00" << 14 << "tod ";
        QTest::newRow("tdy") << "tdy " << "2026-03-11 00:00:00" << 14 << "tdy ";
        QTest::newRow("tomorrow") << "Tomorrow " << "2026-03-12 00:00:00" << 14 << "Tomorrow ";
        // The comma belongs to the phrase but the space after it does not, unlike "Tomorrow "
        // above, which takes its space.
        QTest::newRow("tmw") << "tmw, " << "2026-03-12 00:00:00" << 14 << "tmw,";
        // Only the year is replaced; the month and day come from the current date, 11 March.
        QTest::newRow("year") << "in 2016 " << "2016-03-11 00:00:00" << 8 << "in 2016 ";
        QTest::newRow("month") << "in march " << "2026-03-01 00:00:00" << 6 << "in march ";
        // A time leaves the following space in the text, so the phrase ends at "3pm" and " call"
        // remains.
        QTest::newRow("3pm") << "3pm call" << "2026-03-11 15:00:00" << 1 << "3pm";
        QTest::newRow("3 pm") << "3 pm " << "2026-03-11 15:00:00" << 1 << "3 pm";
        QTest::newRow("3p") << "3p " << "2026-03-11 15:00:00" << 1 << "3p";
        // Twelve is the exception to adding 12 hours for pm: 12pm stays 12:00 and 12am becomes
        // 00:00.
        QTest::newRow("12pm") << "12pm " << "2026-03-11 12:00:00" << 1 << "12pm";
        QTest::newRow("12am") << "12am " << "2026-03-11 00:00:00" << 1 << "12am";
        QTest::newRow("9a") << "9a " << "2026-03-11 09:00:00" << 1 << "9a";
        QTest::newRow("24-hour") << "15:30 " << "2026-03-11 15:30:00" << 1 << "15:30";
        QTest::newRow("at 12:30 stays noon") << "at 12:30 " << "2026-03-11 12:30:00" << 1 << "at 12:30";
        QTest::newRow("o'clock") << "3 o'clock " << "2026-03-11 03:00:00" << 1 << "3 o'clock";
        // A full stop may separate hours and minutes, and the words after it act like pm: 11:45
        // plus 12 hours is 23:45.
        QTest::newRow("in the afternoon") << "11.45 in the afternoon " << "2026-03-11 23:45:00" << 1
                                          << "11.45 in the afternoon";
        QTest::newRow("at and a bare hour") << "at 9 " << "2026-03-11 09:00:00" << 1 << "at 9 ";
    }

    void phrases()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QFETCH(int, mask);
        QFETCH(QString, phrase);
        const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text);
        QVERIFY(result);
        QCOMPARE(local(result->date), date);
        QCOMPARE(result->dateType, mask);
        QCOMPARE(result->dateString, phrase);
        // The range starts at 0 and is exactly as long as the phrase, so a caller can cut the
        // phrase off the front of the text.
        QCOMPARE(result->range, (QVTextRange{0, phrase.size()}));
    }

    void noDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("plain words") << "buy milk ";
        QTest::newRow("phrase not at the start") << "the 4th of july ";
        // "9a" and "3p" are valid times, so a number followed by a word beginning with a or p must
        // not be taken for one.
        QTest::newRow("a count of apples") << "3 apples ";
        QTest::newRow("a count of pears") << "3 pears ";
        // A day the month does not have is refused, not carried over into March, and swapping does
        // not help as 30 is no month.
        QTest::newRow("february 30 in digits") << "2/30 ";
        // The year is given here, so there is no search for a leap year as there is for "feb 29".
        QTest::newRow("february 29 of a common year") << "2/29/2026 ";
        QTest::newRow("february 30 by name") << "feb 30 ";
        QTest::newRow("april 31 by name") << "april 31st ";
        QTest::newRow("thirtieth of february") << "thirtieth of feb ";
        // The same digits followed by a space are 25 December in phrases; a date in digits needs
        // something after it to show that it is complete.
        QTest::newRow("date without separator") << "12/25";
        QTest::newRow("a number word alone") << "twelve ";
        // A count of this many digits fits no integer type, so it has to be refused and not
        // wrapped round to some small number.
        QTest::newRow("weeks beyond any count") << "2 1" + QString(70, QLatin1Char('4')) + "weeks from now ";
        QTest::newRow("hours beyond any count") << QString(60, QLatin1Char('9')) + " hours 5 min from now ";
        // This count still fits in 64 bits, but multiplied by 60 to get seconds it no longer does.
        QTest::newRow("minutes beyond any calendar") << "444444444444444444minutes from now ";
        // This number of days is some 12 billion years, which a 64-bit count of seconds could hold
        // but no calendar date can.
        QTest::newRow("days beyond any calendar") << "4444444444444 days from now ";
    }

    void noDate()
    {
        QFETCH(QString, text);
        QVERIFY(!QVSmartDateParser::parserAtBeginOfString(text));
    }

    // The account's date format orders day and month where both are 12 or less; its week start
    // decides whether a weekday is this week's or next week's.
    void accountSettings_data()
    {
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        const QString monday = QVStrWeekStartMonday;
        const QString dayFirst = QStringLiteral("dd/mm/yyyy");
        const QString monthFirst = QStringLiteral("mm/dd/yyyy");
        QTest::newRow("slashes day first") << monday << dayFirst << "3/4 " << "2026-04-03 00:00:00";
        // The account's day-first order applies to slashes only: "3/4" becomes 3 April, while
        // "3-4" remains 4 March.
        QTest::newRow("dashes stay month first") << monday << dayFirst << "3-4 " << "2026-03-04 00:00:00";
        QTest::newRow("day above twelve") << monday << dayFirst << "25/12 " << "2026-12-25 00:00:00";
        QTest::newRow("day first with year") << monday << dayFirst << "3/4/2027 " << "2027-04-03 00:00:00";
        QTest::newRow("year first format") << monday << "yyyy-mm-dd" << "3/4 " << "2026-03-04 00:00:00";
        // With weeks starting on Sunday the current one runs from 8 to 14 March. Its Sunday is
        // past, so "sun" already means the 15th, the same day that "next sunday" gives.
        QTest::newRow("sunday week, sunday passed") << "Sunday" << monthFirst << "sun " << "2026-03-15 00:00:00";
        QTest::newRow("sunday week, next sunday") << "Sunday" << monthFirst << "next sunday " << "2026-03-15 00:00:00";
        QTest::newRow("sunday week, next friday") << "Sunday" << monthFirst << "next fri " << "2026-03-20 00:00:00";
        // With weeks starting on Saturday the current one runs from 7 to 13 March, so the 14th
        // opens the next week and Friday the 13th still closes this one.
        QTest::newRow("saturday week, next saturday") << "Saturday" << monthFirst << "next sat " << "2026-03-14 00:00:00";
        QTest::newRow("saturday week, friday") << "Saturday" << monthFirst << "fri " << "2026-03-13 00:00:00";
    }

    void accountSettings()
    {
        QFETCH(QString, weekStart);
        QFETCH(QString, dateFormat);
        QFETCH(QString, text);
        QFETCH(QString, date);
        // Replaces the defaults from init, which come back before the next row.
        setAccount(weekStart, dateFormat);
        const std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(text);
        QVERIFY(result);
        QCOMPARE(local(result->date), date);
    }

    // Across the autumn clock change a weekday is still midnight of its own day, and whole days
    // from now keep the wall-clock time.
    void clockChange()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        // Thursday 22 October 2026, 09:00; clocks go back on Sunday 25 October.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 10, 22, 9, 0)));
        // 25 October has 25 hours in Berlin. Adding four times 86400 seconds to midnight on the
        // 22nd would end at 23:00 on Sunday; the date has to be counted in calendar days to reach
        // Monday 00:00.
        std::optional<QVParserResult> result = QVSmartDateParser::parserAtBeginOfString(QStringLiteral("monday "));
        QVERIFY(result);
        QCOMPARE(local(result->date), QStringLiteral("2026-10-26 00:00:00"));
        result = QVSmartDateParser::parserAtBeginOfString(QStringLiteral("next tuesday "));
        QVERIFY(result);
        QCOMPARE(local(result->date), QStringLiteral("2026-10-27 00:00:00"));
        result = QVSmartDateParser::parserAtBeginOfString(QStringLiteral("4 days from now "));
        QVERIFY(result);
        // Four days of 86400 seconds would give 08:00 here.
        QCOMPARE(local(result->date), QStringLiteral("2026-10-26 09:00:00"));
        QuorvaTest::setLocalTimeZone("UTC");
    }

    // A result handed out is never changed by a later recognition.
    void resultsAreIndependent()
    {
        const std::optional<QVParserResult> first = QVSmartDateParser::parserAtBeginOfString(QStringLiteral("today "));
        const std::optional<QVParserResult> second = QVSmartDateParser::parserAtBeginOfString(QStringLiteral("3pm"));
        QVERIFY(first && second);
        // Read only after the second recognition: if both results shared storage, the mask would
        // now be 1, not 14.
        QCOMPARE(first->dateType, 14);
        QCOMPARE(second->dateType, 1);
    }

    // The patterns are compiled when the recogniser is made: its source builds no pattern elsewhere.
    void patternsCompiledOnce()
    {
        // This test reads the parser's source text, not its behaviour, so the source directory
        // must be available when it runs.
        QFile source(QuorvaTest::sourceDirectory() + QStringLiteral("/AppleBase/QuickAdd/QVSmartDateParser.cpp"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        const qsizetype constructor = text.indexOf(QStringLiteral("QVSmartDateParser::QVSmartDateParser()"));
        // The constructor is taken to end at the first closing brace that stands alone at the
        // start of a line, so its inner blocks have to be indented.
        const qsizetype constructorEnd = text.indexOf(QStringLiteral("\n}\n"), constructor);
        QVERIFY(constructor > 0 && constructorEnd > constructor);
        const QRegularExpression building(QStringLiteral("QRegularExpression\\(|caseless\\(|anchored\\("));
        QRegularExpressionMatchIterator uses = building.globalMatch(text);
        while (uses.hasNext()) {
            const QRegularExpressionMatch use = uses.next();
            const qsizetype at = use.capturedStart();
            // Goes back to the start of the line holding the match; 80 characters are enough for
            // the prefixes compared below.
            const QString line = text.mid(text.lastIndexOf(QLatin1Char('\n'), at) + 1, 80);
            // Outside the constructor only the definitions of the helpers caseless and anchored
            // and their return lines may mention a pattern. They are recognised by how the line
            // begins, indentation included, so renaming or reformatting a helper means changing
            // these prefixes too.
            const bool inHelper = line.startsWith(QStringLiteral("QRegularExpression caseless"))
                || line.startsWith(QStringLiteral("QRegularExpression anchored"))
                || line.startsWith(QStringLiteral("    return caseless"))
                || line.startsWith(QStringLiteral("    return QRegularExpression"));
            QVERIFY2(inHelper || (at > constructor && at < constructorEnd), qPrintable(line));
        }
    }
};

QUORVA_TEST_MAIN(TestQVSmartDateParser)
#include "tst_QVSmartDateParser.moc"
