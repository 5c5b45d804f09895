// The daily plan's title phrase: what is left of the working day or how much is arranged past
// it, with its plurals and colour, in English pieces and through the localized formats.
#include "QuorvaTest.h"

#include "QVDailyPlanTitle.h"

#include <QColor>

// One table of cases drives one check. A row gives the minutes of the working day and the minutes
// planned, and the check compares both wordings before it looks for the same phrase and colour in
// the whole title.
class TestQVDailyPlanTitle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void phrase_data()
    {
        QTest::addColumn<qint64>("work");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("localized");
        QTest::addColumn<bool>("over");
        // 480 minutes of work less 390 planned leaves 90, which splits into 1 hour and 30 minutes.
        // The two leading spaces belong to the phrase and are compared too.
        QTest::newRow("hours and minutes left") << qint64(480) << qint64(390) << "  1 hour 30 mins left"
                                                << "  1 h 30 min left" << false;
        QTest::newRow("plural hours") << qint64(480) << qint64(30) << "  7 hours 30 mins left"
                                      << "  7 h 30 min left" << false;
        QTest::newRow("whole hour") << qint64(480) << qint64(420) << "  1 hour left" << "  1 h left" << false;
        QTest::newRow("whole hours") << qint64(480) << qint64(360) << "  2 hours left" << "  2 h left" << false;
        // 480 less 479 leaves 1: the hour part is dropped rather than shown as 0, and the minute
        // stays singular.
        QTest::newRow("one minute") << qint64(480) << qint64(479) << "  1 min left" << "  1 min left" << false;
        QTest::newRow("one hour one minute") << qint64(480) << qint64(419) << "  1 hour 1 min left"
                                             << "  1 h 1 min left" << false;
        // Equal figures still count as time left and keep the colour of a day not exceeded; the
        // total has to be above the work to switch the wording.
        QTest::newRow("nothing left") << qint64(480) << qint64(480) << "  0 min left" << "  0 min left" << false;
        QTest::newRow("over the day") << qint64(480) << qint64(500) << "  8 hours 20 mins arranged"
                                      << "  8 h 20 min arranged" << true;
        // Past the day the phrase says the whole time planned, not how far it exceeds the day.
        QTest::newRow("8 h 30 planned in a day of 7 h 30") << qint64(450) << qint64(510)
                                                           << "  8 hours 30 mins arranged" << "  8 h 30 min arranged" << true;
        QTest::newRow("no working day") << qint64(0) << qint64(45) << "  45 mins arranged" << "  45 min arranged"
                                        << true;
        QTest::newRow("no working day, nothing planned") << qint64(0) << qint64(0) << "  0 min left"
                                                         << "  0 min left" << false;
    }
    void phrase()
    {
        QFETCH(qint64, work);
        QFETCH(qint64, total);
        QFETCH(QString, english);
        QFETCH(QString, localized);
        QFETCH(bool, over);
        QCOMPARE(QVDailyPlanTitle::phraseText(work, total, true), english);
        QCOMPARE(QVDailyPlanTitle::phraseText(work, total, false), localized);
        QCOMPARE(QVDailyPlanTitle::phraseColour(work, total), over ? QColor(0xBB, 0x50, 0x01) : QColor(0x77, 0x77, 0x77));
        // The title carries the phrase last, in the phrase's colour.
        const QVAttributedString title = QVDailyPlanTitle::title(work, total, true);
        QVERIFY(title.text().endsWith(english));
        QVERIFY(title.text().startsWith(QStringLiteral("Daily Plan")));
        // Starts false so that a title without a matching span fails. A span matches when it ends
        // where the title ends and is at least as long as the phrase, so it may also cover text in
        // front of it. If several match, the last one decides.
        bool coloured = false;
        for (const QVAttributedString::Span &span : title.spans())
            if (span.start + span.length == title.length() && span.length >= english.size())
                coloured = span.format.foreground().color() == QVDailyPlanTitle::phraseColour(work, total);
        QVERIFY(coloured);
    }
};

QUORVA_TEST_MAIN(TestQVDailyPlanTitle)
#include "tst_QVDailyPlanTitle.moc"
