/*
 * Checks how QVSettings turns the current account's preferences into date patterns, a time pattern
 * and a week start number, and how its setters write them back. The account and the property list
 * are shared by the whole process, so init() gives each run a new user folder and the same
 * identity before anything is read. The table-driven tests put values straight into the account
 * and read them through the getters. The saving tests drop the shared objects first, so the values
 * they compare have to come from storage.
 */
#include "QuorvaTest.h"

#include "QVKeychainMemory.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVSettings.h"
#include "QVUserAccount.h"
#include "../UserAccount/UserFolderTestHelpers.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// The 12-hour time pattern as the string tables give it.
QString twelveHourPattern()
{
    // A text that is empty or equal to its own key counts as no translation, and "hh:mm a" is
    // expected instead.
    const QString key = QStringLiteral("date_format_24_hour_minute");
    const QString text = QVLocalizedString(key);
    return (text.isEmpty() || text == key) ? QStringLiteral("hh:mm a") : text;
}

} // namespace

class TestQVSettings : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init() can build a new folder for each run and cleanup() can destroy
    // it in between.
    std::unique_ptr<UserFolderTest::UserFolder> m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before the first test. The same in-memory keychain then serves every test
        // here, because init() does not replace it.
        QVKeychain::setInstance(std::make_unique<QVKeychainMemory>());
    }

    void init()
    {
        // Qt Test calls init() before each data row too, so rows do not share a folder. A failed
        // check here keeps the test function from running at all.
        m_folder = std::make_unique<UserFolderTest::UserFolder>();
        QVERIFY(m_folder->isValid());
        QVUserAccount &account = QVUserAccount::currentAccount();
        account.setUserId(QStringLiteral("u-1"));
        account.setEmail(QStringLiteral("user@example.com"));
    }

    void cleanup()
    {
        // Also runs after a failed test, so a folder never outlives the run it was made for.
        m_folder.reset();
    }

    void datePatterns_data()
    {
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<qint64>("timeFormat");
        QTest::addColumn<QString>("monthDay");
        QTest::addColumn<QString>("yearMonthDay");
        QTest::addColumn<QString>("weekYearMonthDay");
        QTest::addColumn<QString>("time");

        const QString hhmm = QStringLiteral("HH:mm");
        QTest::newRow("year first, 24 h") << QStringLiteral("yyyy-mm-dd") << qint64(24) << QStringLiteral("MM-dd")
                                          << QStringLiteral("yyyy-MM-dd") << QStringLiteral("EEEE yyyy-MM-dd") << hhmm;
        // The expected time text is looked up while the rows are built, so this row follows the
        // string table in use instead of fixing one spelling.
        QTest::newRow("month first, 12 h") << QStringLiteral("mm/dd/yyyy") << qint64(12) << QStringLiteral("MM/dd")
                                           << QStringLiteral("MM/dd/yyyy") << QStringLiteral("EEEE MM/dd/yyyy")
                                           << twelveHourPattern();
        QTest::newRow("day first") << QStringLiteral("dd/mm/yyyy") << qint64(24) << QStringLiteral("dd/MM")
                                   << QStringLiteral("dd/MM/yyyy") << QStringLiteral("EEEE dd/MM/yyyy") << hhmm;
        // The format text is matched with its case: "yyyy-mm-dd" gives year first, but the same
        // letters in capitals are unknown text and fall back to day first.
        QTest::newRow("other text is day first") << QStringLiteral("YYYY-MM-DD") << qint64(24) << QStringLiteral("dd/MM")
                                                 << QStringLiteral("dd/MM/yyyy") << QStringLiteral("EEEE dd/MM/yyyy") << hhmm;
        QTest::newRow("empty text is day first") << QStringLiteral("") << qint64(24) << QStringLiteral("dd/MM")
                                                 << QStringLiteral("dd/MM/yyyy") << QStringLiteral("EEEE dd/MM/yyyy") << hhmm;
        // A null format has defaults of its own. The short and full dates are month first, yet the
        // weekday form is year first with slashes. A time format of 0 reads as 24 hours.
        QTest::newRow("none") << QString() << qint64(0) << QStringLiteral("MM/dd") << QStringLiteral("MM/dd/yyyy")
                              << QStringLiteral("EEEE yyyy/MM/dd") << hhmm;
    }

    void datePatterns()
    {
        QFETCH(QString, dateFormat);
        QFETCH(qint64, timeFormat);
        QFETCH(QString, monthDay);
        QFETCH(QString, yearMonthDay);
        QFETCH(QString, weekYearMonthDay);
        QFETCH(QString, time);
        QVUserAccount &account = QVUserAccount::currentAccount();
        // Set on the account itself, so the getters are checked without relying on the QVSettings
        // setters.
        account.setDateFormat(dateFormat);
        account.setTimeFormat(timeFormat);

        QCOMPARE(QVSettings::getDateFormatMonthDay(), monthDay);
        QCOMPARE(QVSettings::getDateFormatYearMonthDay(), yearMonthDay);
        QCOMPARE(QVSettings::getDateFormatWeekYearMonthDay(), weekYearMonthDay);
        QCOMPARE(QVSettings::getTimeFormatHourMinute(), time);
        // The combined patterns are the two halves joined by one space, in the order the getter
        // names them. The first row gives "MM-dd HH:mm" here and "HH:mm MM-dd" on the next line.
        QCOMPARE(QVSettings::getDateFormatMonthDayHourMinute(), monthDay + QLatin1Char(' ') + time);
        QCOMPARE(QVSettings::getDateFormatHourMinuteMonthDay(), time + QLatin1Char(' ') + monthDay);
        QCOMPARE(QVSettings::getDateFormatYearMonthDayHourMinute(), yearMonthDay + QLatin1Char(' ') + time);
        QCOMPARE(QVSettings::getDateFormatHourMinuteYearMonthDay(), time + QLatin1Char(' ') + yearMonthDay);
        // Only a null format is replaced by the default. Unknown text such as "YYYY-MM-DD" comes
        // back unchanged, although the patterns above treat it as day first.
        QCOMPARE(QVSettings::getDayFormat(), dateFormat.isNull() ? QStringLiteral("mm/dd/yyyy") : dateFormat);
    }

    void twelveHourPatternIsAPattern()
    {
        QVUserAccount::currentAccount().setTimeFormat(12);
        // Getting the key back would mean that the lookup failed and its key was passed on as if
        // it were a pattern.
        QVERIFY(QVSettings::getTimeFormatHourMinute() != QStringLiteral("date_format_24_hour_minute"));
        QCOMPARE(QVSettings::getTimeFormat(), QVStrTimeFormat12);
        QVUserAccount::currentAccount().setTimeFormat(0);
        QCOMPARE(QVSettings::getTimeFormat(), QVStrTimeFormat24);
    }

    void weekStartsOn_data()
    {
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<qint32>("number");
        // The numbers agree with Qt::DayOfWeek, where Monday is 1 and Sunday is 7.
        QTest::newRow("Saturday") << QStringLiteral("Saturday") << 6;
        QTest::newRow("Monday") << QStringLiteral("Monday") << 1;
        QTest::newRow("Sunday") << QStringLiteral("Sunday") << 7;
        QTest::newRow("lower case sunday") << QStringLiteral("sunday") << 7;
        // Names are matched with their case, so "monday" is not Monday and gets the fallback, 7.
        // The lower case Sunday row has the same result as that fallback.
        QTest::newRow("lower case monday") << QStringLiteral("monday") << 7;
        QTest::newRow("other text") << QStringLiteral("Friday") << 7;
        QTest::newRow("none") << QString() << 7;
    }

    void weekStartsOn()
    {
        QFETCH(QString, weekStart);
        QFETCH(qint32, number);
        QVUserAccount::currentAccount().setWeekStart(weekStart);
        QCOMPARE(QVSettings::getWeekStartsOn(), number);
    }

    void settersChangeAndSaveTheAccount()
    {
        QVSettings::setTimeFormat(QVStrTimeFormat12);
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), qint64(12));
        QVSettings::setTimeFormat(QVStrTimeFormat24);
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), qint64(24));
        QVSettings::setTimeFormat(QStringLiteral("anything"));
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), qint64(24));
        QVSettings::setDayFormat(QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(QVSettings::getDayFormat(), QStringLiteral("yyyy-mm-dd"));

        // Nothing here calls a save, so the setters must have done it. Both shared objects are
        // dropped before load(), or the comparisons could be met from memory.
        QVPropertyList::sharedInstanceReset();
        QVUserAccount::resetCurrentAccount();
        QVERIFY(QVUserAccount::currentAccount().load());
        QCOMPARE(QVUserAccount::currentAccount().dateFormat(), QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(QVUserAccount::currentAccount().timeFormat(), qint64(24));
    }

    void badgeAndDueSoonDefaultsAndRoundTrip()
    {
        // The folder is new and nothing has been set, so these are the values for absent entries.
        QCOMPARE(QVSettings::appBadgeOption(), qint64(4));
        QCOMPARE(QVSettings::getDueSoonOption(), 0);

        QVSettings::setAppBadgeOption(2 | 8 | 16);
        QVSettings::setDueSoonOption(5);
        // An absent entry reads as 4, so a stored 0 must stay distinct from a missing one. It also
        // has to replace the 26 (2 | 8 | 16) set just before.
        QVSettings::setAppBadgeOption(0);   // "count nothing" is a choice, not an absence
        QVPropertyList::sharedInstanceReset();
        QCOMPARE(QVSettings::appBadgeOption(), qint64(0));
        QCOMPARE(QVSettings::getDueSoonOption(), 5);
        // Reads the store directly to fix the key the option is filed under, which a round trip
        // through QVSettings alone would not show.
        const auto store = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
        QCOMPARE(store->objectForKey(QVKeyDueSoonOption), QVariant(qint64(5)));
    }

    void keyTexts()
    {
        // The text is compared letter by letter, including the capital E in "QVKEy". Tidying the
        // spelling would change the key itself.
        QCOMPARE(QVKeyDailyPlanNoMorePromptToday, QStringLiteral("QVKEyDailyPlanNoMorePromptToday"));
        QCOMPARE(QVStrKeychainServiceName, QStringLiteral("Quorva"));
    }
};

QUORVA_TEST_MAIN(TestQVSettings)
#include "tst_QVSettings.moc"
