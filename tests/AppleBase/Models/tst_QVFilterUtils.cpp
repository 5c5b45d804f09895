/*
 * Checks how date-filter tokens become half-open day ranges, how those ranges become UTC texts for
 * an SQL condition, and in which order tag filters are listed. The range tests fix the clock first
 * and compare local day texts; the clause test then lets an in-memory SQLite database confirm that
 * the bound texts stand for the same seconds as the range. The time zone is set once for the whole
 * run, while the fixed clock is cleared after each test. The last test reads created dates from a
 * freshly opened user database instead of a lookup passed in.
 */
#include "QuorvaTest.h"
#include "../Database/DatabaseTestFixture.h"

#include "QVFilterUtils.h"
#include "QVDBTag.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVSettings.h"
#include "QVUserAccount.h"
#include "Tag.h"
#include "Task.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Gives local midnight, so the time zone from initTestCase() must already be set. In Berlin, 10
// March 2014 gives 23:00 UTC on the 9th.
QVDate localDay(int year, int month, int day)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(year, month, day));
}

// Sets the clock to half past ten, not midnight, so that a range starting at 00:00 proves that the
// time of day was cut off. cleanup() removes the fixed time again.
void fixToday(const QDate &today)
{
    QVDate::setFixedNow(QVDate::fromTimeIntervalSince1970(
        QuorvaTest::localSeconds(today.year(), today.month(), today.day(), 10, 30)));
}

// Keeps hours and minutes in the text, so that a range end shifted by an hour at the clock change
// fails the comparison. A null date becomes "none", the word the data rows use for no range.
QString dayText(const QVDate &date)
{
    return date.isNull() ? QStringLiteral("none") : date.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
}

TaskPtr taskWithTags(const QStringList &tags)
{
    auto task = std::make_shared<Task>();
    task->setTags(tags);
    return task;
}

} // namespace

class TestQVFilterUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QuorvaTest::setLocalTimeZone("Europe/Berlin"); }
    // QtTest calls this after each data row as well. A null date lifts the fixed time, so no test
    // inherits another's today.
    void cleanup() { QVDate::setFixedNow(QVDate()); }

    // Ranges of every token, by calendar days from a fixed today. The week start decides where
    // weeks and work weeks begin. 2025-03-26 is a Wednesday; Berlin moves its clocks on 30 March.
    void dateRange_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<qint32>("weekStart");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("start");
        // The end is exclusive: it is the midnight after the last day, so "today" on the 26th ends
        // at 00:00 on the 27th.
        QTest::addColumn<QString>("end");

        const QDate wednesday(2025, 3, 26);
        QTest::newRow("today") << wednesday << 1 << "today" << "2025-03-26 00:00" << "2025-03-27 00:00";
        QTest::newRow("tomorrow") << wednesday << 1 << "tomorrow" << "2025-03-27 00:00" << "2025-03-28 00:00";
        QTest::newRow("wed, sunday weeks: this_week from the sunday before")
            << wednesday << 7 << "this_week" << "2025-03-23 00:00" << "2025-03-30 00:00";
        // The week start only chooses which week is meant; the work days run from Monday to
        // Friday. The week from Sunday the 23rd has its Monday on the 24th, and the end is
        // midnight on Saturday the 29th.
        QTest::newRow("wed, sunday weeks: this_workday from monday")
            << wednesday << 7 << "this_workday" << "2025-03-24 00:00" << "2025-03-29 00:00";
        QTest::newRow("wed, sunday weeks: next_week")
            << wednesday << 7 << "next_week" << "2025-03-30 00:00" << "2025-04-06 00:00";
        QTest::newRow("wed, sunday weeks: next_workday")
            << wednesday << 7 << "next_workday" << "2025-03-31 00:00" << "2025-04-05 00:00";
        // The end is next Monday's midnight, after the clock change: 167 hours, not 168.
        QTest::newRow("wed, monday weeks: this_week across the clock change")
            << wednesday << 1 << "this_week" << "2025-03-24 00:00" << "2025-03-31 00:00";
        QTest::newRow("wed, monday weeks: this_workday")
            << wednesday << 1 << "this_workday" << "2025-03-24 00:00" << "2025-03-29 00:00";
        QTest::newRow("wed, saturday weeks: this_week")
            << wednesday << 6 << "this_week" << "2025-03-22 00:00" << "2025-03-29 00:00";
        QTest::newRow("wed, saturday weeks: this_workday")
            << wednesday << 6 << "this_workday" << "2025-03-24 00:00" << "2025-03-29 00:00";

        const QDate sunday(2025, 3, 30);
        QTest::newRow("sun, monday weeks: this_week six days back")
            << sunday << 1 << "this_week" << "2025-03-24 00:00" << "2025-03-31 00:00";
        QTest::newRow("sun, monday weeks: next_week from tomorrow")
            << sunday << 1 << "next_week" << "2025-03-31 00:00" << "2025-04-07 00:00";
        QTest::newRow("sun, monday weeks: next_workday from tomorrow")
            << sunday << 1 << "next_workday" << "2025-03-31 00:00" << "2025-04-05 00:00";
        QTest::newRow("sun, sunday weeks: this_week from today")
            << sunday << 7 << "this_week" << "2025-03-30 00:00" << "2025-04-06 00:00";

        const QDate saturday(2025, 3, 29);
        QTest::newRow("sat, saturday weeks: this_week from today")
            << saturday << 6 << "this_week" << "2025-03-29 00:00" << "2025-04-05 00:00";
        // Here the work week lies wholly ahead of today: the week opens on Saturday the 29th, so
        // its Monday is the 31st. The range of this_workday can therefore leave today out.
        QTest::newRow("sat, saturday weeks: this_workday from monday after")
            << saturday << 6 << "this_workday" << "2025-03-31 00:00" << "2025-04-05 00:00";

        QTest::newRow("this_month") << wednesday << 1 << "this_month" << "2025-03-01 00:00" << "2025-04-01 00:00";
        QTest::newRow("next_month across the clock change")
            << wednesday << 1 << "next_month" << "2025-04-01 00:00" << "2025-05-01 00:00";
        // February has no 31st, so the range has to be built from the first of the month and not
        // from today's day number.
        QTest::newRow("31 January: next_month is February")
            << QDate(2025, 1, 31) << 1 << "next_month" << "2025-02-01 00:00" << "2025-03-01 00:00";
        QTest::newRow("leap February") << QDate(2024, 2, 10) << 1 << "this_month" << "2024-02-01 00:00"
                                       << "2024-03-01 00:00";
        QTest::newRow("December: next_month in the next year")
            << QDate(2025, 12, 15) << 1 << "next_month" << "2026-01-01 00:00" << "2026-02-01 00:00";

        QTest::newRow("0:0 is today") << wednesday << 1 << "0:0" << "2025-03-26 00:00" << "2025-03-27 00:00";
        // Both offsets count days from today and the last day is included: 26 - 7 = 19 opens the
        // range, 26 - 1 = 25 is its last day, so the end is the 26th.
        QTest::newRow("-7:-1 the week before") << wednesday << 1 << "-7:-1" << "2025-03-19 00:00"
                                               << "2025-03-26 00:00";
        // Blanks before a number are skipped, text after it is dropped and a third part is
        // ignored. The offsets 2 and 3 give the 28th and 29th, hence an end on the 30th.
        QTest::newRow("parts read by their leading integer")
            << wednesday << 1 << " 2days:+3x:99" << "2025-03-28 00:00" << "2025-03-30 00:00";
        QTest::newRow("parts without a number count as 0")
            << wednesday << 1 << "abc:" << "2025-03-26 00:00" << "2025-03-27 00:00";
        QTest::newRow("unknown name") << wednesday << 1 << "yesterday" << "none" << "none";
        QTest::newRow("name in another case") << wednesday << 1 << "Today" << "none" << "none";
        QTest::newRow("empty token") << wednesday << 1 << "" << "none" << "none";
        // The end offset is the largest 32-bit integer. Its day cannot be represented, so there is
        // no range at all, although the start offset 0 is valid by itself.
        QTest::newRow("beyond the calendar") << wednesday << 1 << "0:2147483647" << "none" << "none";
    }

    void dateRange()
    {
        QFETCH(QDate, today);
        QFETCH(qint32, weekStart);
        QFETCH(QString, token);
        QFETCH(QString, start);
        QFETCH(QString, end);
        fixToday(today);
        const auto range = filterDateRange(token, weekStart);
        // A missing range and a null date both read as "none", so the rows for unknown tokens
        // accept either form.
        QCOMPARE(range ? dayText(range->first) : QStringLiteral("none"), start);
        QCOMPARE(range ? dayText(range->second) : QStringLiteral("none"), end);
    }

    void leadingInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        // The casts are needed because QtTest checks the type of each streamed value against its
        // column, and a plain int does not match qint64.
        QTest::newRow("none") << QString() << qint64(0);
        QTest::newRow("digits") << "42" << qint64(42);
        QTest::newRow("blanks and sign") << "  -17abc" << qint64(-17);
        QTest::newRow("plus") << "+3" << qint64(3);
        QTest::newRow("no digits") << "x1" << qint64(0);
        QTest::newRow("saturates high") << "99999999999999999999" << qint64(2147483647);
        QTest::newRow("saturates low") << "-99999999999999999999" << qint64(-2147483648LL);
    }

    void leadingInteger()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(leadingIntegerValue(text), value);
    }

    void sqliteTimeStringIsUtc()
    {
        // Berlin is one hour ahead of UTC on the March date and two hours ahead in July, so local
        // midnight falls at 23:00 and 22:00 of the day before.
        QCOMPARE(sqliteTimeString(localDay(2014, 3, 10)), QStringLiteral("2014-03-09 23:00:00"));
        QCOMPARE(sqliteTimeString(localDay(2014, 7, 10)), QStringLiteral("2014-07-09 22:00:00"));
        QVERIFY(sqliteTimeString(QVDate()).isNull());
    }

    // The clause keeps the condition text as given and carries the range as two UTC texts, which
    // SQLite's strftime turns back into the range's seconds. Weeks follow the account's setting.
    void clauseFollowsTheAccountsWeekStart_data()
    {
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<QString>("startText");
        QTest::addColumn<QString>("endText");
        QTest::newRow("Sunday") << QVStrWeekStartSunday << "2025-03-22 23:00:00" << "2025-03-29 23:00:00";
        // The two ends have different offsets: 24 March 00:00 is still UTC+1 and gives 23:00 on
        // the 23rd, while 31 March 00:00 is UTC+2 and gives 22:00 on the 30th.
        QTest::newRow("Monday") << QVStrWeekStartMonday << "2025-03-23 23:00:00" << "2025-03-30 22:00:00";
        QTest::newRow("Saturday") << QVStrWeekStartSaturday << "2025-03-21 23:00:00" << "2025-03-28 23:00:00";
    }

    void clauseFollowsTheAccountsWeekStart()
    {
        QFETCH(QString, weekStart);
        QFETCH(QString, startText);
        QFETCH(QString, endText);
        fixToday(QDate(2025, 3, 26));
        // Must come before the clause is built: startAtAndEndAtClause gets no week start below and
        // falls back on this setting.
        QVUserAccount::currentAccount().setWeekStart(weekStart);
        const QString condition = QStringLiteral(" AND ZSTARTAT >= strftime('%s', ?) and ZSTARTAT < strftime('%s', ?)");
        const QVFilterDateClause clause = startAtAndEndAtClause(condition, QStringLiteral("this_week"));
        QCOMPARE(clause.condition, condition);
        QCOMPARE(clause.startText, startText);
        QCOMPARE(clause.endText, endText);

        const auto range = filterDateRange(QStringLiteral("this_week"), QVSettings::getWeekStartsOn());
        QVERIFY(range.has_value());
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
        // SQLite's strftime reads a text without a zone as UTC, so the results can be compared
        // directly with the range's epoch seconds. No table is needed for that.
        SQLite::Statement query(db, "select strftime('%s', ?), strftime('%s', ?)");
        query.bind(1, clause.startText.toStdString());
        query.bind(2, clause.endText.toStdString());
        QVERIFY(query.executeStep());
        QCOMPARE(query.getColumn(0).getInt64(), qint64(range->first.timeIntervalSince1970()));
        QCOMPARE(query.getColumn(1).getInt64(), qint64(range->second.timeIntervalSince1970()));
    }

    void clauseOfAnUnknownTokenBindsNulls()
    {
        // Passes the week start itself, so the setting that the test above left in the account has
        // no influence here.
        const QVFilterDateClause clause = startAtAndEndAtClause(QStringLiteral("c"), QStringLiteral("soon"), 1);
        QCOMPARE(clause.condition, QStringLiteral("c"));
        QVERIFY(clause.startText.isNull());
        QVERIFY(clause.endText.isNull());
    }

    void availableFilters()
    {
        const QHash<QString, QVDate> created{{QStringLiteral("a"), localDay(2020, 1, 1)},
                                             {QStringLiteral("c"), localDay(2021, 1, 1)},
                                             {QStringLiteral("b"), localDay(2019, 1, 1)}};
        const auto lookup = [&](const QString &name) { return created.value(name); };
        const QString nothing = QVLocalizedString(lskey_filter_nothing);
        const QString untagged = QVLocalizedString(lskey_filter_untagged);

        const QList<QVObjectPtr> items{taskWithTags({"a", "b"}), std::make_shared<QVObject>(), taskWithTags({"b"}),
                                       taskWithTags({"c"})};
        // The tag b is used twice and comes first although its created date is the oldest. The
        // tags a and c are used once each, so the newer c (2021) goes before a (2020). The plain
        // QVObject adds no tag.
        QCOMPARE(getAvailableFilters(items, lookup), (QStringList{nothing, untagged, "b", "c", "a"}));
        QCOMPARE(getAvailableFilters({}, lookup), (QStringList{nothing, untagged}));

        // Tags without a stored record follow the stored ones of the same count, in order of use.
        const QList<QVObjectPtr> unknown{taskWithTags({"x", "a", "y"})};
        QCOMPARE(getAvailableFilters(unknown, lookup), (QStringList{nothing, untagged, "a", "x", "y"}));
    }

    // Without a lookup of its own, the created dates come from the user's tag table.
    void availableFiltersReadTheTagTable()
    {
        DatabaseTest::restartLog();
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        const QList<std::pair<QString, QVDate>> stored{{"a", localDay(2020, 1, 1)}, {"c", localDay(2021, 1, 1)}};
        for (const auto &[name, created] : stored) {
            auto tag = std::make_shared<Tag>();
            tag->setUuid(QStringLiteral("TAG-") + name);
            tag->setTitle(name);
            tag->setCreated(created);
            QVERIFY(QVDatabase::current()->dbTag().save(tag));
        }
        // Each tag is used once, so the count cannot part them: c (2021) goes before a (2020), and
        // x, which has no row in the table, comes last.
        const QList<QVObjectPtr> items{taskWithTags({"a"}), taskWithTags({"c"}), taskWithTags({"x"})};
        QCOMPARE(getAvailableFilters(items), (QStringList{QVLocalizedString(lskey_filter_nothing),
                                                          QVLocalizedString(lskey_filter_untagged), "c", "a", "x"}));
        UnInitQuorvaLog();
    }
};

QUORVA_TEST_MAIN(TestQVFilterUtils)
#include "tst_QVFilterUtils.moc"
