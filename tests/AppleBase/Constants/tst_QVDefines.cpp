/*
 * Checks the priority titles and colours and the display tables of QVDefines. Expected texts are
 * mostly looked up by key through QVLocalizedString, so those checks do not depend on the wording
 * of a translation. The language is shared by the whole process, and tablesAreKept() changes it.
 * That test therefore comes last, after the rows of localizedTables() have been built and compared
 * in one language, and it ends by selecting English again.
 */
#include "QuorvaTest.h"

#include "QVDefines.h"
#include "QVLocalizedString.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>


// Priority titles and colours and the display tables.
class TestQVDefines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void priorities_data()
    {
        QTest::addColumn<qint64>("priority");
        QTest::addColumn<QString>("titleKey");   // null: no title
        QTest::addColumn<quint32>("rgb");
        // Only 0 to 3 are priorities. Values on either side give a null title and share the grey
        // of "not_set" instead of being clamped to the nearest priority.
        QTest::newRow("none") << qint64(0) << "not_set" << 0xEEEEEEu;
        QTest::newRow("low") << qint64(1) << "priority_low" << 0x85C3F2u;
        QTest::newRow("medium") << qint64(2) << "priority_medium" << 0x207CC2u;
        QTest::newRow("high") << qint64(3) << "priority_high" << 0xC05318u;
        QTest::newRow("above the range") << qint64(7) << QString() << 0xEEEEEEu;
        QTest::newRow("negative") << qint64(-1) << QString() << 0xEEEEEEu;
        // Catches a lookup that does arithmetic on the value before checking its range, since
        // adding one here would overflow.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QString() << 0xEEEEEEu;
    }

    void priorities()
    {
        QFETCH(qint64, priority);
        QFETCH(QString, titleKey);
        QFETCH(quint32, rgb);
        const QString title = QVDefines::priorityTitle(priority);
        // Tests for null, not just for empty, because a null title is how an unknown priority is
        // told apart.
        if (titleKey.isNull())
            QVERIFY(title.isNull());
        else
            QCOMPARE(title, QVLocalizedString(titleKey));
        const QColor color = QVDefines::priorityColor(priority);
        // The rows leave out alpha, so full opacity is added: 0x85C3F2 is compared as 0xFF85C3F2.
        // A colour that is right but translucent fails.
        QCOMPARE(color.rgba(), QColor(QRgb(0xFF000000u | rgb)).rgba());
    }

    void priorityFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("priority");
        QTest::newRow("high") << QVLocalizedString("priority_high") << qint64(3);
        // Case is ignored in both directions, with capitals here and small letters in the next
        // row.
        QTest::newRow("high in another case") << QVLocalizedString("priority_high").toUpper() << qint64(3);
        QTest::newRow("low in another case") << QVLocalizedString("priority_low").toLower() << qint64(1);
        QTest::newRow("medium") << QVLocalizedString("priority_medium") << qint64(2);
        QTest::newRow("none") << QVLocalizedString("not_set") << qint64(0);
        // No match gives 0, the same as the "not_set" title, so a caller cannot tell the two apart
        // by the result.
        QTest::newRow("no title matches") << "Urgent" << qint64(0);
        // The whole title has to match. Blanks are not trimmed, so one leading space turns 3 into
        // 0.
        QTest::newRow("blank around a title") << QStringLiteral(" ") + QVLocalizedString("priority_high") << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("null") << QString() << qint64(0);
    }

    void priorityFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(qint64, priority);
        QCOMPARE(QVDefines::priorityFromLocalizedTitle(title), priority);
    }

    void fixedTables()
    {
        // Lists are compared position by position, so a changed order fails just as a changed word
        // does. These words are fixed and do not pass through the string table.
        QCOMPARE(QVDefines::getQuorvaBoxTypes(),
                 QStringList({"inbox", "today", "next", "tomorrow", "scheduled", "someday", "waiting", "trash",
                              "completed", "projects"}));
        QCOMPARE(QVDefines::getWeekOfMonthOrdinals(), QStringList({"first", "second", "third", "fourth", "the_last"}));
    }

    void localizedTables_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QStringList>("keys");
        // The tables are fetched while the rows are built, which is also when their texts are
        // settled. Index 0 is Sunday.
        QTest::newRow("weekdays from Sunday") << QVDefines::daysOfTheWeekAbbreviated()
                                              << QStringList{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
        // The last week sits at index 0, which leaves index 1 to 4 for the first to the fourth.
        QTest::newRow("countable, last week first")
            << QVDefines::getCountableFormatters()
            << QStringList{"last_formatter", "first_formatter", "second_formatter", "third_formatter", "fourth_formatter"};
        QTest::newRow("last days") << QVDefines::getLastDaysStrings() << QStringList{"last1", "last2", "last3"};
        const QStringList months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
        QStringList dates, lastDates;
        for (const QString &month : months) {
            // Each month gives one key per table: "jan" becomes "jan_formatter" here and
            // "jan_last_formatter" below, both at index 0.
            dates.append(month + QStringLiteral("_formatter"));
            lastDates.append(month + QStringLiteral("_last_formatter"));
        }
        QTest::newRow("dates of month, January first") << QVDefines::getDateOfMonthFormatters() << dates;
        QTest::newRow("last days of month, January first") << QVDefines::getLastDaysOfMonthFormatters() << lastDates;
    }

    void localizedTables()
    {
        QFETCH(QStringList, table);
        QFETCH(QStringList, keys);
        QStringList expected;
        // Looked up in the language in use now, which has to be the one the tables were built in.
        for (const QString &key : keys)
            expected.append(QVLocalizedString(key));
        QCOMPARE(table, expected);
    }

    // Tables are built once and keep the texts of the language of their first use.
    void tablesAreKept()
    {
        // Builds the table before the language changes, so the test also holds when it is run
        // alone.
        const QStringList english = QVDefines::daysOfTheWeekAbbreviated();
        QTemporaryDir tables;
        QFile table(tables.filePath(QStringLiteral("qy.json")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(R"({"sun": "So", "priority_high": "Hoch"})");
        // Closing writes out the buffered bytes; before that a reader could find the file empty.
        table.close();
        // The new language is found through this search path, by a file named after its code.
        QDir::addSearchPath(QStringLiteral("strings"), tables.path());
        QVLocalizedStringSetLanguage(QStringLiteral("qy"));
        // Proves that the switch took effect. Otherwise the unchanged table on the next line would
        // show nothing.
        QCOMPARE(QVLocalizedString("sun"), QStringLiteral("So"));
        QCOMPARE(QVDefines::daysOfTheWeekAbbreviated(), english);
        // Titles are looked up on every call.
        QCOMPARE(QVDefines::priorityTitle(3), QStringLiteral("Hoch"));
        // The way back from title to priority follows the new language too, still ignoring case.
        QCOMPARE(QVDefines::priorityFromLocalizedTitle(QStringLiteral("HOCH")), qint64(3));
        QVLocalizedStringSetLanguage(QStringLiteral("en"));
    }
};

QUORVA_TEST_MAIN(TestQVDefines)
#include "tst_QVDefines.moc"
