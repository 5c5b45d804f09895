// Quick add's completion of its markers: which names a line offers at its caret, what Return
// inserts, the arrows' wrap-around and the date words for every weekday.

#include "QuorvaTest.h"

#include "QVSmartAddCompletion.h"

#include <QTest>

using namespace QVSmartAddCompletion;

namespace {

// The order of each list matters: analyze() must hand names back in the order given here, so
// contexts and projects are deliberately left unsorted to make a sorted result fail.
Names fixture()
{
    Names names;
    // The weekday decides the "^T" row: two to six days after a Friday run from Sunday to
    // Thursday, so both Tuesday and Thursday are listed by name. On a Wednesday, Thursday would
    // appear only as Tomorrow.
    names.dates = dateList(QDate(2026, 12, 18));   // a Friday
    names.contexts = {"Office", "Home", "Phone"};
    names.projects = {"Work", "Website", "Garden"};
    names.priorities = {"Low", "Medium", "High"};
    names.tags = {"urgent", "errand", "éclair"};
    return names;
}

} // namespace

class tst_QVSmartAddCompletion : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void analyze_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");   // -1: the end
        QTest::addColumn<QStringList>("entries");   // empty: the list closes
        // Index of the first character after the marker: in "Buy #Wo" the # is at 4, so 5. Rows
        // that expect no match carry 0, which is not compared.
        QTest::addColumn<int>("location");
        QTest::newRow("project prefix") << "Buy #Wo" << -1 << QStringList{"Work"} << 5;
        QTest::newRow("project marker only") << "Buy #" << -1 << QStringList{"Work", "Website", "Garden"} << 5;
        QTest::newRow("contexts in cached order") << "Call @" << -1 << QStringList{"Office", "Home", "Phone"} << 6;
        QTest::newRow("case-sensitive") << "Call @of" << -1 << QStringList{} << 0;
        QTest::newRow("blank after a whole word") << "Buy #Work " << -1 << QStringList{} << 0;
        QTest::newRow("priorities") << "Fix !" << -1 << QStringList{"Low", "Medium", "High"} << 5;
        // Folding accents would offer "errand" here as well.
        QTest::newRow("tags, accents kept") << "Get &é" << -1 << QStringList{"éclair"} << 5;
        QTest::newRow("dates") << "Call ^T" << -1 << QStringList{"Today", "Tomorrow", "Tuesday", "Thursday"} << 6;
        QTest::newRow("marker without blank") << "Buy#Wo" << -1 << QStringList{} << 0;
        QTest::newRow("one character") << "#" << -1 << QStringList{} << 0;
        // Only the text up to the caret counts: the first 6 characters are "Buy #W", so the "xyz"
        // behind it does not spoil the match.
        QTest::newRow("caret inside the word") << "Buy #Wxyz" << 6 << QStringList{"Work", "Website"} << 5;
        QTest::newRow("caret before the marker") << "Buy #Wo" << 3 << QStringList{} << 0;
        // After the # stands "W @H", which begins no project name, so the search moves on to the @
        // at 5.
        QTest::newRow("leftmost matching marker wins") << "A #W @H" << -1 << QStringList{"Home"} << 6;
        QTest::newRow("an earlier marker that still matches") << " @Of" << -1 << QStringList{"Office"} << 2;
        QTest::newRow("no names") << "Buy &zz" << -1 << QStringList{} << 0;
    }
    void analyze()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, entries);
        QFETCH(int, location);
        // The namespace has to be spelled out, because inside the class the plain name finds this
        // test slot and not the function under test.
        const auto match = QVSmartAddCompletion::analyze(text.left(caret < 0 ? text.size() : caret), fixture());
        QCOMPARE(match.has_value(), !entries.isEmpty());
        if (match) {
            QCOMPARE(match->list, entries);
            QCOMPARE(match->propertyLocation, location);
        }
    }

    void leadingBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");   // null: unchanged
        QTest::newRow("hash first") << "#Work" << " #Work";
        QTest::newRow("each marker") << "&x" << " &x";
        QTest::newRow("letter first") << "Buy #Work" << QString();
        QTest::newRow("blank first") << " #Work" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void leadingBlank()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // An empty optional becomes a null string, the value the unchanged rows expect.
        QCOMPARE(withLeadingBlank(text).value_or(QString()), result);
    }

    void returnInsertsTheRest()
    {
        // "Buy #Wo|": propertyLocation 5, caret 7: "rk " completes the word.
        const QString text = "Buy #Wo";
        const auto match = QVSmartAddCompletion::analyze(text, fixture());
        QVERIFY(match);
        QCOMPARE(text + insertion(match->list.value(0), text.size(), match->propertyLocation), QStringLiteral("Buy #Work "));
        // The blank that was inserted ends the completion: "Work " with its blank is the start of
        // no project name.
        QVERIFY(!QVSmartAddCompletion::analyze(QStringLiteral("Buy #Work "), fixture()));
    }

    void wrapAround()
    {
        QCOMPARE(rowAbove(0, 3), 2);
        QCOMPARE(rowAbove(2, 3), 1);
        QCOMPARE(rowBelow(2, 3), 0);
        QCOMPARE(rowBelow(0, 3), 1);
        // With -1, no row is current yet, and the step up must land on the last row. Plain
        // wrapping, (-1 - 1 + 3) % 3, would give 1.
        QCOMPARE(rowAbove(-1, 3), 2);
    }

    void dateWords_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("words");
        const QStringList week{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
        // 2026-12-13 is a Sunday; the words after tomorrow start two days on.
        for (int d = 0; d < 7; ++d) {
            QStringList words{"Today", "Tomorrow"};
            // Stops at 6, since 7 would name today's weekday again. For Saturday (d = 6) the words
            // run from (6 + 2) % 7 = 1, Monday, to Friday.
            for (int k = 2; k <= 6; ++k)
                words << week[(d + k) % 7];
            QTest::newRow(qPrintable(week[d])) << QDate(2026, 12, 13).addDays(d) << words;
        }
    }
    void dateWords()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, words);
        QCOMPARE(dateList(today), words);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code must be included
// after it.
QUORVA_TEST_MAIN(tst_QVSmartAddCompletion)
#include "tst_QVSmartAddCompletion.moc"
