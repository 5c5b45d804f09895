// Texts from the service or another person as they are shown: cut for drawing, and tool tips
// that show them as they stand.
#include "QuorvaTest.h"

#include "QVDisplayText.h"

#include <QTest>
#include <QTextDocument>

class tst_QVDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A title of megabytes is drawn cut; a cut never splits a surrogate pair.
    void displayTextIsCut()
    {
        const QString huge(QVDisplayTextLimit * 100, QLatin1Char('x'));
        QCOMPARE(stringForDisplay(huge).size(), QVDisplayTextLimit);
        QCOMPARE(stringForDisplay(QStringLiteral("short")), QStringLiteral("short"));
        const QString clef = QString::fromUtf8("\U0001D11E");
        const QString pairAtTheEdge = QString(QVDisplayTextLimit - 1, QLatin1Char('x')) + clef;
        QCOMPARE(stringForDisplay(pairAtTheEdge), QString(QVDisplayTextLimit - 1, QLatin1Char('x')));
    }

    void toolTipsShowTheTextAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("picture") << "<img src=\"https://example.org/t.png\">Trip";
        QTest::newRow("bold") << "<b>Bold</b> move";
        QTest::newRow("entities and ampersand") << "a &amp; b & c < d";
        QTest::newRow("plain") << "Buy milk";
        QTest::newRow("two lines") << "one\ntwo";
    }
    // A tool tip reads a text that looks like markup as markup: what it shows is the given text.
    void toolTipsShowTheTextAsItStands()
    {
        QFETCH(QString, text);
        const QString tip = plainTextToolTip(text);
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
    }
};

QUORVA_TEST_MAIN(tst_QVDisplayText)
#include "tst_QVDisplayText.moc"
