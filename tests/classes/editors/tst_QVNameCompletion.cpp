// The editors' name completion: the three passes and their order, folding of case and accents,
// the preselected first entry and the names already chosen.

#include "QuorvaTest.h"

#include "QVNameCompletion.h"

// Feeds lists of names and a typed text through the name matcher and checks which names come back,
// in what order, and which one is preselected. Each table row makes one pair of calls, with and
// without a place for the index, and both must give the same list. A last case checks the removal
// of chosen names by itself.
class TestQVNameCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<qint64>("selected");
        const QStringList none;
        // "prototype" begins with "pro" as typed, "Project X" begins with it once case is ignored,
        // and "Improve" holds it inside. The result therefore leaves the order of the candidates.
        QTest::newRow("three passes in order")
            << QStringList{"Project X", "prototype", "Improve", "Other"} << "pro" << none
            << QStringList{"prototype", "Project X", "Improve"} << qint64(0);
        // "café" equals the typed text only after folding, so the list has entries and still
        // nothing is preselected.
        QTest::newRow("accents fold")
            << QStringList{"Été", "café", "Cafeteria"} << "cafe" << none << QStringList{"café", "Cafeteria"} << qint64(-1);
        QTest::newRow("typed accent folds too")
            << QStringList{"ete", "Étude"} << "é" << none << QStringList{"ete", "Étude"} << qint64(-1);
        QTest::newRow("composed and decomposed alike")
            << QStringList{QString::fromUtf8("Re\u0301sume\u0301")} << QString::fromUtf8("résumé") << none
            << QStringList{QString::fromUtf8("Re\u0301sume\u0301")} << qint64(-1);
        // Enclosing and spacing marks are dropped as well as the non-spacing ones.
        QTest::newRow("enclosing mark")
            << QStringList{QString::fromUtf8("x\u20DDyz")} << "xy" << none
            << QStringList{QString::fromUtf8("x\u20DDyz")} << qint64(-1);
        // "Home" would match but is already chosen, and "Homework" then takes the preselection.
        QTest::newRow("chosen names left out")
            << QStringList{"Home", "Office", "Homework"} << "Ho" << QStringList{"Home"} << QStringList{"Homework"}
            << qint64(0);
        QTest::newRow("nothing matches") << QStringList{"a", "b"} << "z" << none << none << qint64(-1);
    }
    void matches()
    {
        QFETCH(QStringList, candidates);
        QFETCH(QString, typed);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        QFETCH(qint64, selected);
        qint64 index = -1;
        QCOMPARE(QVNameCompletion::matches(candidates, typed, &index, chosen), expected);
        QCOMPARE(index, selected);
        // No place for the index is fine.
        QCOMPARE(QVNameCompletion::matches(candidates, typed, nullptr, chosen), expected);
    }

    void unchosenKeepsOrder()
    {
        // Both "a" entries go, "z" is in no candidate and changes nothing, and "c" stays ahead of
        // "b".
        QCOMPARE(QVNameCompletion::unchosen({"c", "a", "b", "a"}, {"a", "z"}), (QStringList{"c", "b"}));
    }
};

QUORVA_TEST_MAIN(TestQVNameCompletion)
#include "tst_QVNameCompletion.moc"
