/*
 * Feeds typed quick-add sentences to QVSmartParser and compares the task fields that come back:
 * title, start, deadline, all-day flag, context, project, tags and priority. Most cases are table
 * rows paired with a short test slot, so a new case usually needs only a new row. Results depend
 * on shared state that has to be set up first: the stored names, the account's week start, the
 * local time zone and a pinned clock. Names and week start are set once, while zone and clock are
 * set again before each run. Later slots cover very long lines, long runs of spaces, surrogates,
 * the ignore flags and clock changes.
 */
#include "../Database/DatabaseTestFixture.h"

#include "QuickAddNames.h"

#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVSmartParser.h"
#include "QVUserAccount.h"

#include <QDateTime>

using namespace DatabaseTest;

namespace {

// Turns a parsed date into text, so that a missing date and a present one can share one string
// column. An invalid date becomes "none" instead of being formatted. The text stops at minutes, so
// seconds never take part in a comparison.
QString local(const QVDate &date)
{
    return date.isValid() ? date.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("none");
}

} // namespace

// Each data slot declares its columns in the order in which its rows stream their values, and the
// test slot fetches them by name. A changed column therefore has to be changed in the declaration,
// in the rows and in the fetch together.
class TestQVSmartParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The store has to be open before the names are written, and the names have to be loaded
        // before any sentence is parsed, because the rows for existing projects, contexts and tags
        // rely on them.
        QVERIFY(!openFreshDatabase().isEmpty());
        QVERIFY(QuickAddNames::storeAndReload());
        // The two checks pin the stored names the rows count on. With "urgent task" as the only
        // tag, "&work &home" has to be read as two new tags, while "&urgent task x" has to match a
        // stored name that contains a space.
        QCOMPARE(QVGlobalData::sharedInstance().projectsName().size(), 2);
        QCOMPARE(QVGlobalData::sharedInstance().tagsName(), QStringList{QStringLiteral("urgent task")});
        // The week start belongs to the shared account object, not to this class, which is why
        // cleanupTestCase() resets it.
        QVUserAccount::currentAccount().setWeekStart(QVStrWeekStartMonday);
    }

    void init()
    {
        // Runs before every row, since clockChange() switches the zone to Berlin and pins other
        // moments. The zone comes first because the fixed time below is given as a local time.
        QuorvaTest::setLocalTimeZone("UTC");
        // Wednesday 11 March 2026, 10:20:30.
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(2026, 3, 11, 10, 20, 30)));
    }

    void cleanupTestCase()
    {
        // The fixed clock and the week start are process-wide, so both are reset once the last
        // slot has run.
        QVDate::setFixedNow(QVDate());
        QVUserAccount::currentAccount().setWeekStart(QString());
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("priority");
        // The date columns say "none" where no date is expected, matching what local() returns for
        // an invalid date.
        const QString none = QStringLiteral("none");
        // QString's comparison treats a null and an empty string as equal, so rows with this value
        // accept either. Where null itself matters, nullSentence() and ignoredElements() ask
        // isNull().
        const QString null;
        const QStringList noTags;

        // Without any date the all-day flag is expected to be true, here and in every later row
        // that reads neither a day nor a time.
        QTest::newRow("empty") << "" << "" << none << none << true << null << null << noTags << 0;
        QTest::newRow("blank") << "   " << "" << none << none << true << null << null << noTags << 0;
        QTest::newRow("plain words") << "buy milk" << "buy milk" << none << none << true << null << null << noTags << 0;
        // Shows what leaves the title and what stays. The @ and # markers are cut out together
        // with their names, while the plain date phrase and the bangs are read but kept as typed.
        QTest::newRow("everything") << "Call Bob @phone #Home tomorrow 3pm !!" << "Call Bob tomorrow 3pm !!"
                                    << "2026-03-12 15:00" << none << false << "phone" << "Home" << noTags << 2;
        // Deadlines
        QTest::newRow("due weekday") << "Pay rent due friday" << "Pay rent due friday" << none << "2026-03-13 00:00"
                                     << true << null << null << noTags << 0;
        // Same day as the row above, but the time moves the deadline from midnight to 17:00 and
        // turns the all-day flag off.
        QTest::newRow("a time extends the deadline") << "Pay rent due friday 5pm" << "Pay rent due friday 5pm" << none
                                                     << "2026-03-13 17:00" << false << null << null << noTags << 0;
        // The repeated "due" takes the deadline away altogether: Friday the 13th ends up as the
        // start, Monday is not used, and the title keeps both phrases.
        QTest::newRow("second keyword cancels") << "x due monday due friday" << "x due monday due friday"
                                                << "2026-03-13 00:00" << none << true << null << null << noTags << 0;
        QTest::newRow("deadline keyword") << "x deadline tomorrow" << "x deadline tomorrow" << none << "2026-03-12 00:00"
                                          << true << null << null << noTags << 0;
        QTest::newRow("endline with at") << "x endline friday at 5pm" << "x endline friday at 5pm" << none
                                         << "2026-03-13 17:00" << false << null << null << noTags << 0;
        QTest::newRow("end line numeric") << "x end line 2026-04-01" << "x end line 2026-04-01" << none
                                          << "2026-04-01 00:00" << true << null << null << noTags << 0;
        QTest::newRow("due month day") << "report due 12/25" << "report due 12/25" << none << "2026-12-25 00:00" << true
                                       << null << null << noTags << 0;
        // Both dates are counted from Wednesday the 11th: "tomorrow" is the 12th and becomes the
        // start, "due tuesday" is the coming Tuesday, the 17th.
        QTest::newRow("start and deadline") << "go tomorrow due tuesday" << "go tomorrow due tuesday"
                                            << "2026-03-12 00:00" << "2026-03-17 00:00" << true << null << null << noTags << 0;
        // Friday is the 13th and tomorrow the 12th, so the deadline would fall before the start.
        // The start is kept and the deadline is left empty.
        QTest::newRow("deadline before start dropped") << "go friday due tomorrow" << "go friday due tomorrow"
                                                       << "2026-03-13 00:00" << none << true << null << null << noTags << 0;
        // Caret words
        QTest::newRow("caret weekday") << "^Monday review" << "review" << "2026-03-16 00:00" << none << true << null
                                       << null << noTags << 0;
        // Today is a Wednesday, and naming today's weekday gives today, not the same day next
        // week.
        QTest::newRow("caret today's weekday") << "^wednesday plan" << "plan" << "2026-03-11 00:00" << none << true
                                               << null << null << noTags << 0;
        QTest::newRow("caret today") << "^today call" << "call" << "2026-03-11 00:00" << none << true << null << null
                                     << noTags << 0;
        // The first caret day settles the start. The second one is neither read nor removed, so
        // "^friday" remains as title text.
        QTest::newRow("caret closes the start") << "^Tomorrow ^friday" << "^friday" << "2026-03-12 00:00" << none
                                                << true << null << null << noTags << 0;
        // Cutting a marker out of the middle must leave a single space between its neighbours: "a
        // b", not two spaces.
        QTest::newRow("caret inside") << "a ^friday b" << "a b" << "2026-03-13 00:00" << none << true << null << null
                                      << noTags << 0;
        // The caret takes the whole phrase, not just the next word, so "5" leaves the title too. 5
        // March has already passed on the 11th, hence 2027.
        QTest::newRow("caret date phrase") << "x ^march 5" << "x" << "2027-03-05 00:00" << none << true << null << null
                                           << noTags << 0;
        // "tod" is accepted as a short form of today.
        QTest::newRow("caret short word") << "x ^tod y" << "x y" << "2026-03-11 00:00" << none << true << null << null
                                          << noTags << 0;
        // The caret day replaces the start that "3pm" had given, time included: the result is
        // midnight on Friday and all-day. The plain "3pm" still stays in the title. With the time
        // typed after the caret day, as in "x ^1231 3pm" below, the time is kept.
        QTest::newRow("caret replaces earlier start") << "3pm ^friday" << "3pm" << "2026-03-13 00:00" << none << true
                                                      << null << null << noTags << 0;
        // Days written as digits
        QTest::newRow("caret month day") << "Pay rent ^1231" << "Pay rent" << "2026-12-31 00:00" << none << true << null
                                         << null << noTags << 0;
        QTest::newRow("dash month day") << "Submit form -1224" << "Submit form" << none << "2026-12-24 00:00" << true
                                        << null << null << noTags << 0;
        // With caret and dash together the dash decides: the day is a deadline and no start is
        // set.
        QTest::newRow("caret dash month day") << "Submit ^-1224 form" << "Submit form" << none << "2026-12-24 00:00"
                                              << true << null << null << noTags << 0;
        // Eight digits carry their own year, so neither end of the span has to be moved to a
        // coming year.
        QTest::newRow("caret full dates span") << "Quarterly taxes ^20270115-20270131" << "Quarterly taxes"
                                               << "2027-01-15 00:00" << "2027-01-31 00:00" << true << null << null
                                               << noTags << 0;
        // The end has no year and 5 January comes before 31 December, so it lands in the year
        // after the start.
        QTest::newRow("caret month days span") << "trip ^1231-0105" << "trip" << "2026-12-31 00:00" << "2027-01-05 00:00"
                                               << true << null << null << noTags << 0;
        // The end is counted from the start, not from today. 1 March has passed and becomes 2027.
        // 20 March 2026 is still ahead of today but would lie before that start, so the end
        // becomes 20 March 2027.
        QTest::newRow("span end follows its start") << "x ^0301-0320" << "x" << "2027-03-01 00:00" << "2027-03-20 00:00"
                                                    << true << null << null << noTags << 0;
        QTest::newRow("caret full date") << "x ^20260401" << "x" << "2026-04-01 00:00" << none << true << null << null
                                         << noTags << 0;
        QTest::newRow("dash full date") << "x -20260401" << "x" << none << "2026-04-01 00:00" << true << null << null
                                        << noTags << 0;
        // Counterpart of the next row: 5 March is six days gone and moves to 2027, whereas 11
        // March is today and stays in 2026.
        QTest::newRow("passed month day is next year") << "x ^0305" << "x" << "2027-03-05 00:00" << none << true << null
                                                       << null << noTags << 0;
        QTest::newRow("today's month day") << "x -0311" << "x" << none << "2026-03-11 00:00" << true << null << null
                                           << noTags << 0;
        // Neither 2026 nor 2027 has a 29 February, so the search has to go on to 2028 and must not
        // settle for 28 February or 1 March.
        QTest::newRow("february 29 of the next leap year") << "x ^0229" << "x" << "2028-02-29 00:00" << none << true
                                                           << null << null << noTags << 0;
        // No year has a 31st of February, so nothing is read and the marker stays in the title for
        // the user to see.
        QTest::newRow("impossible month day") << "x ^0231" << "x ^0231" << none << none << true << null << null
                                              << noTags << 0;
        // The day comes from the caret and the time from the plain phrase after it. Only the caret
        // part is cut, so "3pm" stays in the title.
        QTest::newRow("month day and a time") << "x ^1231 3pm" << "x 3pm" << "2026-12-31 15:00" << none << false << null
                                              << null << noTags << 0;
        QTest::newRow("a second caret day stays in the title") << "Pay rent ^1231 ^0105" << "Pay rent ^0105"
                                                               << "2026-12-31 00:00" << none << true << null << null
                                                               << noTags << 0;
        // Plain date phrases
        QTest::newRow("two days cancel") << "tomorrow friday" << "tomorrow friday" << none << none << true << null
                                         << null << noTags << 0;
        // A time without a day means its next occurrence. At 10:20 in the morning 15:00 is still
        // to come today, while 09:00 in the next row has passed and moves to the 12th.
        QTest::newRow("later time today") << "3pm call" << "3pm call" << "2026-03-11 15:00" << none << false << null
                                          << null << noTags << 0;
        QTest::newRow("earlier time is tomorrow") << "9am standup" << "9am standup" << "2026-03-12 09:00" << none
                                                  << false << null << null << noTags << 0;
        QTest::newRow("bare p") << "x 3p" << "x 3p" << "2026-03-11 15:00" << none << false << null << null << noTags << 0;
        QTest::newRow("at noon-thirty") << "lunch at 12:30" << "lunch at 12:30" << "2026-03-11 12:30" << none << false
                                        << null << null << noTags << 0;
        // A bare number is no time of day. It needs something more, such as the "p" in "3p" or the
        // minutes in "12:30".
        QTest::newRow("a count is no time") << "Buy 3 apples" << "Buy 3 apples" << none << none << true << null << null
                                            << noTags << 0;
        // A bare year in the past gives no date, while a coming year, as in the next row, gives
        // its first day.
        QTest::newRow("year 1999 dropped") << "1999" << "1999" << none << none << true << null << null << noTags << 0;
        QTest::newRow("later year") << "renew in 2027" << "renew in 2027" << "2027-01-01 00:00" << none << true << null
                                    << null << noTags << 0;
        // A month without a day means its first day, here 1 April, which is still ahead on 11
        // March.
        QTest::newRow("month alone") << "taxes in april" << "taxes in april" << "2026-04-01 00:00" << none << true
                                     << null << null << noTags << 0;
        QTest::newRow("passed day is next year") << "trip march 5th" << "trip march 5th" << "2027-03-05 00:00" << none
                                                 << true << null << null << noTags << 0;
        QTest::newRow("day phrase and time") << "party 4th of july 8pm" << "party 4th of july 8pm"
                                             << "2026-07-04 20:00" << none << false << null << null << noTags << 0;
        // Counted from the fixed moment 10:20:30, so two hours later reads 12:20 once local() has
        // dropped the seconds.
        QTest::newRow("from now") << "call 2 hours from now" << "call 2 hours from now" << "2026-03-11 12:20" << none
                                  << false << null << null << noTags << 0;
        QTest::newRow("impossible day") << "Feb 30 party" << "Feb 30 party" << none << none << true << null << null
                                        << noTags << 0;
        // "friday" is no stored context, so the word after the at-sign is read as a date. The
        // title keeps it, at-sign included, as it does for other plain phrases.
        QTest::newRow("at-sign date") << "meet @friday" << "meet @friday" << "2026-03-13 00:00" << none << true << null
                                      << null << noTags << 0;
        // Contexts
        QTest::newRow("context") << "@home" << "" << none << none << true << "home" << null << noTags << 0;
        // A stored context takes precedence over the weekday of the same name: no start is set,
        // and the marker is cut from the title.
        QTest::newRow("context named like a weekday") << "@monday tidy" << "tidy" << none << none << true << "monday"
                                                      << null << noTags << 0;
        // Unlike projects and tags, an unknown context is not taken as a new one. The field stays
        // empty and the text stays in the title.
        QTest::newRow("unknown context") << "@nowhere" << "@nowhere" << none << none << true << null << null << noTags << 0;
        // The word "at" works like the at-sign when a stored context follows, and it is cut along
        // with the name.
        QTest::newRow("context after at") << "work at home" << "work" << none << none << true << "home" << null << noTags << 0;
        QTest::newRow("context after spaces") << "@ phone call" << "call" << none << none << true << "phone" << null
                                              << noTags << 0;
        // A stored name matches even where the typed word goes on: "home" is taken from "homework"
        // and the remaining "work" becomes the title.
        QTest::newRow("context prefix of a word") << "@homework" << "work" << none << none << true << "home" << null
                                                  << noTags << 0;
        // Both markers are removed, although only the last one is recorded.
        QTest::newRow("later context wins") << "@home @phone x" << "x" << none << none << true << "phone" << null
                                            << noTags << 0;
        // Projects
        QTest::newRow("project with spaces") << "#My Project# buy milk" << "buy milk" << none << none << true << null
                                             << "My Project " << noTags << 0;
        QTest::newRow("word right after the closing marker")
            << "#My Project#buy milk" << "buy milk" << none << none << true << null << "My Project " << noTags << 0;
        // Without a closing marker a new name ends at the first space, so "idea" belongs to the
        // title.
        QTest::newRow("new project") << "#new idea" << "idea" << none << none << true << null << "new" << noTags << 0;
        // Matching ignores case, and the result carries the stored spelling "Errands", not the
        // typed one.
        QTest::newRow("existing project") << "fix #errands sink" << "fix sink" << none << none << true << null
                                          << "Errands" << noTags << 0;
        // Tags
        QTest::newRow("ampersand alone") << "Ben & Jerry" << "Ben & Jerry" << none << none << true << null << null
                                         << noTags << 0;
        QTest::newRow("new tags") << "&work &home" << "" << none << none << true << null << null
                                  << QStringList{"work", "home"} << 0;
        // The stored tag is matched as a whole, across its space. A new tag would have ended after
        // "urgent".
        QTest::newRow("existing tag with a space") << "&urgent task x" << "x" << none << none << true << null << null
                                                   << QStringList{"urgent task"} << 0;
        // Priorities
        QTest::newRow("three bangs") << "!!!" << "!!!" << none << none << true << null << null << noTags << 3;
        QTest::newRow("one bang") << "wow!" << "wow!" << none << none << true << null << null << noTags << 1;
        QTest::newRow("priority word") << "fix sink !high" << "fix sink" << none << none << true << null << null
                                       << noTags << 3;
        QTest::newRow("medium word") << "x !Medium" << "x" << none << none << true << null << null << noTags << 2;
        // This row and the next type the same two markers in both orders. The word decides either
        // way: priority 1, and only the bangs are left in the title.
        QTest::newRow("word stops bangs") << "!low !!!" << "!!!" << none << none << true << null << null << noTags << 1;
        QTest::newRow("word overrides bangs") << "!!! !low" << "!!!" << none << none << true << null << null << noTags << 1;
    }

    void sentences()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, deadline);
        QFETCH(bool, allDay);
        QFETCH(QString, context);
        QFETCH(QString, project);
        QFETCH(QStringList, tags);
        QFETCH(int, priority);

        // The static parse() is used here so that the rows run without the ignore flags that
        // ignoredElements() sets.
        const QVSmartTaskData data = QVSmartParser::parse(sentence);
        QCOMPARE(data.title, title);
        QCOMPARE(local(data.startAt), start);
        QCOMPARE(local(data.endAt), deadline);
        QCOMPARE(data.allDay, allDay);
        QCOMPARE(data.contextName, context);
        QCOMPARE(data.projectName, project);
        QCOMPARE(data.tags, tags);
        // QCOMPARE needs the same type on both sides. The column is an int, so the expected value
        // is widened to match the field.
        QCOMPARE(data.priority, qint64(priority));
        QVERIFY(data.desc.isNull());
    }

    // Markers at the far end of a line of the longest length quick add takes are read where they
    // stand, and the title keeps the words before them exactly.
    void longLine_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("titleEnding");   // after the words
        // The first four markers are cut, so the title ends in " !!" alone. The tag has no column
        // here; it is checked only through its absence from the title.
        QTest::newRow("markers") << QStringLiteral(" @phone #Home &work ^tomorrow !!") << QStringLiteral("phone")
                                 << QStringLiteral("Home") << QStringLiteral("2026-03-12 00:00") << 2 << QStringLiteral(" !!");
        QTest::newRow("a date phrase") << QStringLiteral(" 2 hours from now") << QString() << QString()
                                       << QStringLiteral("2026-03-11 12:20") << 0 << QStringLiteral(" 2 hours from now");
    }
    void longLine()
    {
        QFETCH(QString, ending);
        QFETCH(QString, context);
        QFETCH(QString, project);
        QFETCH(QString, start);
        QFETCH(int, priority);
        QFETCH(QString, titleEnding);
        QString words;
        // The piece has 12 characters, so the loop ends after 8250 rounds at exactly 99000.
        while (words.size() < 99000)
            words += QStringLiteral("plain word, ");
        // Each ending brings its own leading space, so the last one here has to go. That leaves
        // 98999 characters ending in a comma.
        words = words.trimmed();
        const QVSmartTaskData data = QVSmartParser::parse(words + ending);
        QCOMPARE(data.contextName, context);
        QCOMPARE(data.projectName, project);
        QCOMPARE(local(data.startAt), start);
        QCOMPARE(data.priority, qint64(priority));
        // The pre-pass puts a space before each comma and the title takes it out again.
        QCOMPARE(data.title, words + titleEnding);
    }

    // Runs of spaces inside and before a phrase: the phrase is read across them, wherever the
    // line's walk meets the run (a run where no phrase begins is not tried again), and a phrase
    // after a run where none began is still found.
    void spaceRuns_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("deadline");
        // One run is long enough that a search restarted at each of its spaces would become
        // noticeably slow.
        const QString spaces(3000, QLatin1Char(' '));
        const QString none = QStringLiteral("none");
        // The day and month are joined across the run into "5 march", which has passed this year
        // and so falls in 2027. In the next row 5 April is still ahead and stays in 2026.
        QTest::newRow("inside a phrase") << QStringLiteral("call 5") + spaces + QStringLiteral("march") << QStringLiteral("2027-03-05 00:00") << none;
        QTest::newRow("a full stop inside") << QStringLiteral("call 5") + spaces + QStringLiteral(".") + spaces + QStringLiteral("april")
                                            << QStringLiteral("2026-04-05 00:00") << none;
        QTest::newRow("before a phrase") << QStringLiteral("call") + spaces + QStringLiteral("tomorrow") << QStringLiteral("2026-03-12 00:00") << none;
        QTest::newRow("after a keyword") << QStringLiteral("pay due") + spaces + QStringLiteral("friday") << none << QStringLiteral("2026-03-13 00:00");
        QTest::newRow("a run without a phrase, then one") << QStringLiteral("call") + spaces + QStringLiteral("x") + spaces + QStringLiteral("3pm")
                                                          << QStringLiteral("2026-03-11 15:00") << none;
        QTest::newRow("markers between") << QStringLiteral("call &,!^") + spaces + QStringLiteral("@tomorrow") << QStringLiteral("2026-03-12 00:00") << none;
        // Neither side of the run makes a date: "5" alone is only a number, and the search across
        // the spaces finds no month.
        QTest::newRow("nothing but the run") << QStringLiteral("5") + spaces + QStringLiteral("xyz") << none << none;
    }
    void spaceRuns()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, start);
        QFETCH(QString, deadline);
        const QVSmartTaskData data = QVSmartParser::parse(sentence);
        QCOMPARE(local(data.startAt), start);
        QCOMPARE(local(data.endAt), deadline);
    }

    // The pattern library refuses a text that holds an unpaired surrogate: no date phrase is read
    // where one follows later in the line, as before lines were walked by position.
    void unpairedSurrogate_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("start");
        // 0xD800 is the first half of a pair with nothing after it. It stands behind "tomorrow",
        // so it is still in the text when the phrase is looked for.
        QTest::newRow("after the phrase") << QStringLiteral("tomorrow x ") + QChar(0xD800) << QStringLiteral("none");
        // Here the lone half lies before the phrase. It has been passed when "tomorrow" is
        // reached, so the date is read.
        QTest::newRow("before the phrase") << QStringLiteral("x ") + QChar(0xDC00) + QStringLiteral(" tomorrow")
                                           << QStringLiteral("2026-03-12 00:00");
        // The control case: two halves in the right order form one valid character and disturb
        // nothing.
        QTest::newRow("a pair before the phrase") << QStringLiteral("x ") + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral(" tomorrow")
                                                  << QStringLiteral("2026-03-12 00:00");
    }
    void unpairedSurrogate()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, start);
        QCOMPARE(local(QVSmartParser::parse(sentence).startAt), start);
    }

    // The project and context pages keep the marked text in the title and record nothing; the
    // next sharedParser() clears both flags.
    void ignoredElements()
    {
        // The reference is kept because the flags must survive until the sentence is read.
        // Fetching the shared parser again between setting a flag and calling parser() would lose
        // it.
        QVSmartParser &parser = QVSmartParser::sharedParser();
        parser.setIgnoreProject(true);
        QVSmartTaskData data = parser.parser(QStringLiteral("#Errands fix sink"));
        QVERIFY(data.projectName.isNull());
        QCOMPARE(data.title, QStringLiteral("#Errands fix sink"));

        // Fetching the shared parser anew drops the project flag set above and then sets only the
        // context flag. That is why "#Errands" is now recorded and cut, while "@phone" stays in
        // the title.
        QVSmartParser::sharedParser().setIgnoreContext(true);
        data = parser.parser(QStringLiteral("@phone x #Errands"));
        QVERIFY(data.contextName.isNull());
        QCOMPARE(data.projectName, QStringLiteral("Errands"));
        QCOMPARE(data.title, QStringLiteral("@phone x"));

        // The context flag from the step above must not leak into parse(): the same "@phone" is
        // recorded again.
        data = QVSmartParser::parse(QStringLiteral("@phone x"));
        QCOMPARE(data.contextName, QStringLiteral("phone"));
    }

    void nullSentence()
    {
        // A null sentence has to give a null title, which the "empty" row of the table cannot tell
        // from an empty one.
        const QVSmartTaskData data = QVSmartParser::parse(QString());
        QVERIFY(data.title.isNull());
        QVERIFY(data.startAt.isNull());
        QVERIFY(data.tags.isEmpty());
    }

    // Lines found by fuzzing (as bytes, read as UTF-8): every text the parser hands back is made
    // of whole characters, never half of a surrogate pair.
    void wholeCharacters_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("project name before a four-byte character")
            << QByteArray::fromBase64("XlRrI01lI2OW////dCNNZSNvI01lI2OW////dP90I01lI28jTWUjY5b///90I01lI2N0IyAr//90I01lI28jTWUjY5b///90/3QjTWUjbyPwm5aaX98=");
    }

    void wholeCharacters()
    {
        QFETCH(QByteArray, line);
        // fromUtf8() replaces invalid bytes and never produces half a pair, so any half found
        // below comes from a cut made by the parser.
        const QVSmartTaskData data = QVSmartParser::parse(QString::fromUtf8(line));
        // Checks both directions: a high surrogate needs a low one right after it, and a low one
        // needs a high one right before it. The tests for the first and last position come before
        // the neighbour is read, so a half at either end fails without reading outside the text.
        const auto whole = [](const QString &text) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i).isHighSurrogate() && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()))
                    return false;
                if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
                    return false;
            }
            return true;
        };
        QVERIFY2(whole(data.title), qPrintable(data.title));
        QVERIFY(whole(data.projectName));
        QVERIFY(whole(data.contextName));
        for (const QString &tag : data.tags)
            QVERIFY(whole(tag));
    }

    // Typed in Berlin at other moments: across the autumn clock change a weekday start or
    // deadline is midnight of its own day; on the spring change's day a time that day skips is
    // still the time typed on the day named; "29 February" is the next one, in a leap year.
    void clockChange_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("allDay");
        // Thursday 22 October 2026, 09:00; the clocks go back on Sunday the 25th.
        const QString autumn = QStringLiteral("2026-10-22 09:00");
        // Monday is four days ahead, but those days last 97 hours. Adding 4 x 24 hours to
        // Thursday's midnight would give 23:00 on Sunday the 25th.
        QTest::newRow("caret weekday") << autumn << "^Monday x" << "2026-10-26 00:00" << "none" << true;
        QTest::newRow("due weekday") << autumn << "x due monday" << "none" << "2026-10-26 00:00" << true;
        QTest::newRow("plain next weekday") << autumn << "x next tuesday" << "2026-10-27 00:00" << "none" << true;
        // Sunday 29 March 2026, 10:00: 02:00 to 02:59 did not happen this night.
        const QString spring = QStringLiteral("2026-03-29 10:00");
        // 02:30 does not exist on the 29th itself, so the time must be applied to the named day.
        // Setting it on today first and then moving on a day could shift the hour.
        QTest::newRow("skipped hour tomorrow") << spring << "call tomorrow 2:30am" << "2026-03-30 02:30" << "none" << false;
        QTest::newRow("skipped hour due friday") << spring << "x due friday 2:15" << "none" << "2026-04-03 02:15" << false;
        const QString march2027 = QStringLiteral("2027-03-10 09:00");
        // The February after 10 March 2027 is that of 2028, a leap year, so here the next February
        // already has the day.
        QTest::newRow("feb 29 from march") << march2027 << "x ^feb 29" << "2028-02-29 00:00" << "none" << true;
        QTest::newRow("29 february from march") << march2027 << "x ^29 february" << "2028-02-29 00:00" << "none" << true;
        // Thursday 10 December 2026: the coming February has no 29th; the next 29 February is in 2028.
        const QString december2026 = QStringLiteral("2026-12-10 09:00");
        QTest::newRow("feb 29 from december") << december2026 << "x feb 29" << "2028-02-29 00:00" << "none" << true;
        QTest::newRow("caret 29 february from december") << december2026 << "x ^29 february" << "2028-02-29 00:00"
                                                         << "none" << true;
    }

    void clockChange()
    {
        QFETCH(QString, now);
        QFETCH(QString, sentence);
        QFETCH(QString, start);
        QFETCH(QString, deadline);
        QFETCH(bool, allDay);
        // Overrides the UTC zone from init(), which comes back before the next run. It has to
        // precede the localSeconds() call, because the row's moment is meant as Berlin time.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        // Used only to split the text into its fields; the instant itself is built from them by
        // localSeconds().
        const QDateTime moment = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm"));
        QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(
            moment.date().year(), moment.date().month(), moment.date().day(), moment.time().hour(), moment.time().minute())));
        const QVSmartTaskData data = QVSmartParser::parse(sentence);
        QCOMPARE(local(data.startAt), start);
        QCOMPARE(local(data.endAt), deadline);
        QCOMPARE(data.allDay, allDay);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included after the
// definition for the test to link.
QUORVA_TEST_MAIN(TestQVSmartParser)
#include "tst_QVSmartParser.moc"
