// The longest text quick add takes: within it no refusal, over it a refusal naming the limit.
#include "QuorvaTest.h"

#include "QVQuickAddLimit.h"

class TestQVQuickAddLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("empty") << qsizetype(0);
        // The limit itself is still accepted; the next row, one character longer, is the first to
        // be refused.
        QTest::newRow("the longest") << QVQuickAddMaximumLength;
        QTest::newRow("one over") << QVQuickAddMaximumLength + 1;
        QTest::newRow("far over") << QVQuickAddMaximumLength * 10;
    }
    void refusal()
    {
        QFETCH(qsizetype, length);
        const QString refusal = QVQuickAddLengthRefusal(QString(length, QLatin1Char('x')));
        // The overload that takes only a length must give the same answer as the one that takes
        // the text.
        QCOMPARE(refusal, QVQuickAddLengthRefusal(length));
        if (length <= QVQuickAddMaximumLength) {
            QVERIFY(refusal.isEmpty());
            return;
        }
        // The number is written out, not built from QVQuickAddMaximumLength, so a refusal naming
        // another limit fails here.
        QCOMPARE(refusal, QStringLiteral("The text is longer than 9999 characters, the most quick add takes: nothing was added."));
    }
};

QUORVA_TEST_MAIN(TestQVQuickAddLimit)
#include "tst_QVQuickAddLimit.moc"
