/*
 * Checks which key is chosen for an ordinal and a weekday, by way of a made-up language "qz" that
 * makes the chosen key visible in the result. Set-up writes its table, registers the folder and
 * selects the language, which then stays in force for the whole run. englishPhrase alone leaves
 * it, and goes back at its end.
 */
#include "QuorvaTest.h"

#include "QVLocalizedString.h"
#include "QVLocalizedStrings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The ordinal phrases pick one of three keys per ordinal by the weekday. English uses the same
// word for all three, so the tests read a table whose texts name their keys.
class TestQVLocalizedStrings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tables;

private Q_SLOTS:
    // The table is written and closed before its folder is registered and the language chosen, so
    // it is complete whenever the lookup reads it.
    void initTestCase()
    {
        QVERIFY(m_tables.isValid());
        QFile table(m_tables.filePath(QStringLiteral("qz.json")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        QStringList entries;
        // Five ordinals with three suffixes give 15 entries. The digits count weekdays from Monday
        // as 1: _124 serves Monday, Tuesday and Thursday, _356 Wednesday, Friday and Saturday, _7
        // Sunday.
        for (const char *ordinal : {"first", "second", "third", "fourth", "the_last"}) {
            for (const char *suffix : {"_124", "_356", "_7"}) {
                const QString key = QLatin1String(ordinal) + QLatin1String(suffix);
                // The brackets tell a found text from a failed lookup, which answers with the bare
                // key: "<first_124>" comes from this table, "first_124" would not. One arg() fills
                // both places.
                entries.append(QStringLiteral("\"%1\": \"<%1>\"").arg(key));
            }
        }
        table.write(('{' + entries.join(QLatin1Char(',')) + '}').toUtf8());
        table.close();
        QDir::addSearchPath(QStringLiteral("strings"), m_tables.path());
        QVLocalizedStringSetLanguage(QStringLiteral("qz"));
    }

    void cleanupTestCase() { QVLocalizedStringSetLanguage(QStringLiteral("en")); }

    // Full and three-letter weekday names must lead to the same key. Any other spelling, in case
    // or blanks, gives null and no nearest match.
    void ordinal_data()
    {
        QTest::addColumn<QString>("ordinal");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("expected");   // null: none
        QTest::newRow("first thursday") << "first" << "thursday" << "<first_124>";
        QTest::newRow("first mon") << "first" << "mon" << "<first_124>";
        QTest::newRow("second tue") << "second" << "tue" << "<second_124>";
        QTest::newRow("second wednesday") << "second" << "wednesday" << "<second_356>";
        QTest::newRow("third fri") << "third" << "fri" << "<third_356>";
        QTest::newRow("fourth saturday") << "fourth" << "saturday" << "<fourth_356>";
        QTest::newRow("fourth sat") << "fourth" << "sat" << "<fourth_356>";
        QTest::newRow("the last sun") << "the_last" << "sun" << "<the_last_7>";
        QTest::newRow("the last sunday") << "the_last" << "sunday" << "<the_last_7>";
        QTest::newRow("no fifth week") << "fifth" << "monday" << QString();
        QTest::newRow("ordinal is case-sensitive") << "First" << "monday" << QString();
        QTest::newRow("weekday is case-sensitive") << "first" << "Monday" << QString();
        QTest::newRow("weekday with blanks") << "first" << " mon" << QString();
        QTest::newRow("no weekday") << "the_last" << QString() << QString();
        QTest::newRow("no ordinal") << QString() << "sun" << QString();
    }

    void ordinal()
    {
        QFETCH(QString, ordinal);
        QFETCH(QString, weekday);
        QFETCH(QString, expected);
        const QString phrase = QVLocalizedStrings::getOrdinal(ordinal, weekday);
        // Compared separately because QCOMPARE takes a null and an empty QString as equal; an
        // empty phrase would otherwise pass where none is expected.
        QCOMPARE(phrase.isNull(), expected.isNull());
        QCOMPARE(phrase, expected);
    }

    // The separate operations follow the same weekday groups as getOrdinal, and also answer null
    // for a word that is no day.
    void eachOrdinalHasItsOwnOperation()
    {
        QCOMPARE(QVLocalizedStrings::getFirstByDay(QStringLiteral("wed")), QStringLiteral("<first_356>"));
        QCOMPARE(QVLocalizedStrings::getSecondByDay(QStringLiteral("sun")), QStringLiteral("<second_7>"));
        QCOMPARE(QVLocalizedStrings::getThirdByDay(QStringLiteral("tuesday")), QStringLiteral("<third_124>"));
        QCOMPARE(QVLocalizedStrings::getFourthByDay(QStringLiteral("friday")), QStringLiteral("<fourth_356>"));
        QCOMPARE(QVLocalizedStrings::getTheLastByDay(QStringLiteral("thu")), QStringLiteral("<the_last_124>"));
        QVERIFY(QVLocalizedStrings::getTheLastByDay(QStringLiteral("weekday")).isNull());
    }

    void englishPhrase()
    {
        QVLocalizedStringSetLanguage(QStringLiteral("en"));
        // The phrase is the ordinal word alone, without the weekday.
        QCOMPARE(QVLocalizedStrings::getOrdinal(QStringLiteral("the_last"), QStringLiteral("sun")), QStringLiteral("Last"));
        // A test added below this one finds "qz" selected again.
        QVLocalizedStringSetLanguage(QStringLiteral("qz"));
    }
};

QUORVA_TEST_MAIN(TestQVLocalizedStrings)
#include "tst_QVLocalizedStrings.moc"
