/*
 * Checks a digit field and the hour and minute view that holds two of them, by sending keys and
 * clicks and comparing what the delegates heard with the values and the focus afterwards. The
 * tests of the digit field alone use a bare field that is not shown. Those that need focus use a
 * window with a focusable neighbour on each side of the view, so that Tab has somewhere to go.
 * They first wait for that window to be active, since focus does not settle in an inactive one.
 */
#include "QuorvaTest.h"

#include "QVEstimatedTimeView.h"

namespace {

// Keeps values apart from focus calls, so a test can compare the values told key by key without
// focus changes in between.
struct NumberRecorder : QVNumberInputViewDelegate
{
    QList<qint64> values;
    QStringList focus;
    void numberInputViewBecomeFirstResponder(QVNumberInputView *) override { focus << QStringLiteral("become"); }
    void numberInputViewResignFirstResponder(QVNumberInputView *) override { focus << QStringLiteral("resign"); }
    void numberInputViewChangeToValue(QVNumberInputView *, qint64 value) override { values << value; }
};

// Puts focus and value calls into one list, so their order among each other is checked too. Values
// are written without padding: 2 hours and 4 minutes give "2:4".
struct TimeRecorder : QVEstimatedTimeViewDelegate
{
    QStringList calls;
    void estimatedTimeViewBecomeFirstResponder(QVEstimatedTimeView *) override { calls << QStringLiteral("become"); }
    void estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *) override { calls << QStringLiteral("resign"); }
    void estimatedTimeViewChangeToHour(QVEstimatedTimeView *, qint64 hour, qint64 minute) override
    {
        calls << QStringLiteral("%1:%2").arg(hour).arg(minute);
    }
};

// A window holding the time input between two plain focusable widgets, shown and active.
struct TimeWindow
{
    // Has to stay the first member: members are built in the order they are declared, and the
    // widgets below take its address as their parent. The window owns them and deletes them.
    QWidget window;
    QWidget *before = new QWidget(&window);
    QVEstimatedTimeView *view = new QVEstimatedTimeView(QRect(10, 40, 120, 24), &window);
    QWidget *after = new QWidget(&window);
    TimeRecorder recorder;

    TimeWindow()
    {
        // A plain QWidget takes no focus by default, and Tab would pass over it.
        before->setFocusPolicy(Qt::StrongFocus);
        after->setFocusPolicy(Qt::StrongFocus);
        before->setGeometry(0, 0, 10, 10);
        after->setGeometry(0, 100, 10, 10);
        // Builds the chain before, hours, minutes, after. Each call places its second widget
        // behind its first, so the calls have to follow the order of the chain.
        QWidget::setTabOrder(before, view->hourInputView());
        QWidget::setTabOrder(view->hourInputView(), view->minuteInputView());
        QWidget::setTabOrder(view->minuteInputView(), after);
        // A low maximum, so that the single digit 9 is already too large for the hours.
        view->setMaxHour(8);
        view->setMaxMinute(59);
        view->setViewDelegate(&recorder);
        window.resize(200, 120);
        window.show();
        // Only asks for activation, which comes later; a test has to wait for the active window
        // itself before it sets focus or sends keys.
        window.activateWindow();
    }
};

} // namespace

class TestQVEstimatedTimeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keys typed into one digit field: the value after each key, and what the delegate heard.
    void numberKeys_data()
    {
        QTest::addColumn<quint64>("max");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<qint64>>("values");
        const QList<int> up{Qt::Key_Up}, down{Qt::Key_Down};
        // A digit is appended while the result fits: 5, then 5 * 10 + 9 = 59. Appending 3 would
        // give 593, over 59, so the field starts again with 3.
        QTest::newRow("5 9 gives 59, then 3 starts over") << quint64(59) << quint64(0)
                                                       << QList<int>{Qt::Key_5, Qt::Key_9, Qt::Key_3}
                                                       << QList<qint64>{5, 59, 3};
        QTest::newRow("0 then 7 gives 7") << quint64(59) << quint64(0) << QList<int>{Qt::Key_0, Qt::Key_7}
                                          << QList<qint64>{0, 7};
        // The value set beforehand counts as typed: 5 * 10 + 6 = 56. Then 567 is too large and 7
        // stands alone.
        QTest::newRow("6 on 5 gives 56, then 7") << quint64(59) << quint64(5) << QList<int>{Qt::Key_6, Qt::Key_7}
                                                 << QList<qint64>{56, 7};
        // With a maximum of 9 a second digit cannot fit: 12 is too large, so 2 replaces 1.
        QTest::newRow("fresh field never makes 12") << quint64(9) << quint64(0) << QList<int>{Qt::Key_1, Qt::Key_2}
                                                    << QList<qint64>{1, 2};
        // Neither 39 nor 9 alone fits under 8, so the value stays 3, and the delegate is told 3
        // again.
        QTest::newRow("digit over the maximum keeps the value and still tells")
            << quint64(8) << quint64(3) << QList<int>{Qt::Key_9} << QList<qint64>{3};
        QTest::newRow("up at the maximum wraps to 0") << quint64(59) << quint64(59) << up << QList<qint64>{0};
        QTest::newRow("down at 0 wraps to the maximum") << quint64(59) << quint64(0) << down << QList<qint64>{59};
        QTest::newRow("up and down step") << quint64(59) << quint64(10) << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}
                                          << QList<qint64>{11, 10, 9};
        // An empty list means that the delegate hears nothing at all.
        QTest::newRow("a letter is not the field's") << quint64(59) << quint64(4) << QList<int>{Qt::Key_A}
                                                     << QList<qint64>{};
        // 12345 fits under 99999; 123456 does not, so the 6 starts a new number.
        QTest::newRow("long numbers") << quint64(99999) << quint64(1234) << QList<int>{Qt::Key_5, Qt::Key_6}
                                      << QList<qint64>{12345, 6};
    }

    void numberKeys()
    {
        QFETCH(quint64, max);
        QFETCH(quint64, start);
        QFETCH(QList<int>, keys);
        QFETCH(QList<qint64>, values);
        QVNumberInputView field(QRect(0, 0, 20, 18));
        NumberRecorder recorder;
        // The maximum goes first, because a value above the current maximum is ignored, and a
        // start such as 1234 could be lost.
        field.setMaxNumber(max);
        field.setCurrentNumber(start);
        field.setViewDelegate(&recorder);
        for (int key : keys)
            QTest::keyClick(&field, Qt::Key(key));
        // Compares the whole list, so a key that reports twice or not at all fails as well as a
        // wrong value.
        QCOMPARE(recorder.values, values);
        // The row with the letter expects no values, and last() must not be called on an empty
        // list.
        if (!values.isEmpty()) {
            QCOMPARE(field.currentNumber(), quint64(values.last()));
            QCOMPARE(field.currentNumberString(), QString::number(values.last()));
        }
    }

    void keypadDigitsType()
    {
        QVNumberInputView field;
        field.setMaxNumber(59);
        // Keypad digits carry an extra modifier, which must not keep them from being read as
        // digits: 4 then 2 gives 42.
        QTest::keyClick(&field, Qt::Key_4, Qt::KeypadModifier);
        QTest::keyClick(&field, Qt::Key_2, Qt::KeypadModifier);
        QCOMPARE(field.currentNumber(), quint64(42));
    }

    void silentSetters()
    {
        QVNumberInputView field;
        NumberRecorder recorder;
        // Attached before the setters run, so that a report from one of them would show up in the
        // list checked at the end.
        field.setViewDelegate(&recorder);
        field.setMaxNumber(59);
        field.setCurrentNumber(40);
        field.setCurrentNumber(60);   // above the maximum: ignored
        QCOMPARE(field.currentNumber(), quint64(40));
        field.setMaxNumber(30);       // the value no longer fits: back to 0
        QCOMPARE(field.currentNumber(), quint64(0));
        QCOMPARE(field.currentNumberString(), QStringLiteral("0"));
        QVERIFY(recorder.values.isEmpty());
    }

    void hourAboveMaximumIsKeptButNotShown()
    {
        QVEstimatedTimeView view(QRect(0, 0, 120, 24));
        view.setMaxHour(8);
        view.setHour(3);
        view.setHour(9);
        // The two values part here: the view returns the 9 it was given, while the hour field
        // refuses it as over 8 and goes on showing 3.
        QCOMPARE(view.hour(), qint64(9));
        QCOMPARE(view.hourInputView()->currentNumber(), quint64(3));
    }

    void typingTellsBothValues()
    {
        TimeWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Puts the focus into the hour field, which gives the first "become".
        QVERIFY(w.view->makeForFirstResponder());
        QTest::keyClick(w.view->hourInputView(), Qt::Key_2);
        QTest::keyClick(w.view->hourInputView(), Qt::Key_Right);
        QVERIFY(w.view->minuteInputView()->hasFocus());
        // The minutes build up digit by digit and each step is told with the hour beside it:
        // "2:4", then "2:45".
        QTest::keyClick(w.view->minuteInputView(), Qt::Key_4);
        QTest::keyClick(w.view->minuteInputView(), Qt::Key_5);
        QTest::keyClick(w.view->minuteInputView(), Qt::Key_Left);
        QVERIFY(w.view->hourInputView()->hasFocus());
        QTest::keyClick(w.view->hourInputView(), Qt::Key_9);   // over 8: unchanged, still told
        // Moving between the fields reports the focus again: the losing field clears the flag first.
        QCOMPARE(w.recorder.calls, (QStringList{"become", "2:0", "become", "2:4", "2:45", "become", "2:45"}));
        QCOMPARE(w.view->hour(), qint64(2));
        QCOMPARE(w.view->minute(), qint64(45));
    }

    void leavingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("startOnMinute");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<QStringList>("calls");
        // The empty name stands for no focus at all: Return drops the focus instead of passing it
        // on, and reports it once.
        QTest::newRow("Return in hours") << int(Qt::Key_Return) << 0 << false << QString() << QStringList{"become", "resign"};
        QTest::newRow("Return in minutes") << int(Qt::Key_Return) << 0 << true << QString() << QStringList{"become", "resign"};
        QTest::newRow("keypad Enter is not Return") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false
                                                   << QStringLiteral("hour") << QStringList{"become"};
        // The move between the two fields gives a second "become" and no "resign", as the view as
        // a whole keeps the focus.
        QTest::newRow("Tab from hours stays inside") << int(Qt::Key_Tab) << 0 << false << QStringLiteral("minute")
                                                     << QStringList{"become", "become"};
        QTest::newRow("Tab from minutes leaves") << int(Qt::Key_Tab) << 0 << true << QStringLiteral("after")
                                                 << QStringList{"become", "resign"};
        // Qt delivers Shift-Tab as a key of its own, Key_Backtab, with Shift still set.
        QTest::newRow("Shift-Tab from hours leaves") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << false
                                                     << QStringLiteral("before") << QStringList{"become", "resign"};
    }

    void leavingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, startOnMinute);
        QFETCH(QString, focusAfter);
        QFETCH(QStringList, calls);
        TimeWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QVNumberInputView *start = startOnMinute ? w.view->minuteInputView() : w.view->hourInputView();
        // Focuses the field directly, so a row can begin in the minutes; this gives the first
        // "become" of each expected list.
        start->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QHash<QString, QWidget *> widgets{{"hour", w.view->hourInputView()},
                                                {"minute", w.view->minuteInputView()},
                                                {"before", w.before},
                                                {"after", w.after}};
        // value() returns a null pointer for a name that is not in the table, which matches
        // focusWidget() when nothing has the focus.
        QCOMPARE(QApplication::focusWidget(), widgets.value(focusAfter));
        QCOMPARE(w.recorder.calls, calls);
        QCOMPARE(w.view->isFirstResponder(), focusAfter == "hour" || focusAfter == "minute");
    }

    void focusLostElsewhereIsNotReported()
    {
        TimeWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QVERIFY(w.view->makeForFirstResponder());
        QTest::mouseClick(w.after, Qt::LeftButton);
        // Makes the loss of focus certain, whatever the click has already done.
        w.after->setFocus(Qt::MouseFocusReason);
        // Unlike Return or Tab, losing the focus to another widget brings no "resign"; only the
        // field's own flag, checked next, is cleared.
        QCOMPARE(w.recorder.calls, QStringList{"become"});
        QVERIFY(!w.view->hourInputView()->isFirstResponder());
    }

    // Clicks on the unit texts focus their field; elsewhere in the view the hours.
    void clicks_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("minuteFocused");
        QTest::newRow("on min") << "min" << true;
        QTest::newRow("on the minute field") << "minute" << true;
        QTest::newRow("on h") << "h" << false;
        QTest::newRow("on the hour field") << "hour" << false;
        QTest::newRow("left margin") << "margin" << false;
    }

    void clicks()
    {
        QFETCH(QString, where);
        QFETCH(bool, minuteFocused);
        TimeWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget *target = w.view;
        QPoint point;
        // The rectangles of the unit texts are in the view's coordinates, so these clicks go to
        // the view, which has to pass the focus on. The last branch clicks a field in that field's
        // own coordinates.
        if (where == "min")
            point = w.view->minuteTextRect().center().toPoint();
        else if (where == "h")
            point = w.view->hourTextRect().center().toPoint();
        else if (where == "margin")
            point = QPoint(1, 12);
        else {
            target = where == "minute" ? w.view->minuteInputView() : w.view->hourInputView();
            point = QPoint(5, 5);
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, point);
        // Both fields are checked, so a click that leaves neither of them focused fails too.
        QCOMPARE(w.view->minuteInputView()->hasFocus(), minuteFocused);
        QCOMPARE(w.view->hourInputView()->hasFocus(), !minuteFocused);
    }

    void disablingTakesTheFocus()
    {
        TimeWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QVERIFY(w.view->makeForFirstResponder());
        w.view->setEnable(false);
        QVERIFY(!w.view->isFirstResponder());
        // Disabling drops the focus without a "resign", so a delegate cannot count on hearing one
        // for each "become".
        QCOMPARE(w.recorder.calls, QStringList{"become"});
    }

    void layoutCentresTheRow()
    {
        QVEstimatedTimeView view(QRect(0, 0, 120, 25));
        const KWTextAttributes &attributes = view.textAttributes();
        // The row from left to right: hour field 20, gap 2, "h", gap 10, minute field 20, gap 2,
        // "min". The text widths depend on the font, so they are measured.
        const qreal total = 20 + 2 + attributes.size("h").width() + 10 + 20 + 2 + attributes.size("min").width();
        // The row sits 5 to the left of the true centre. With texts 8 and 24 wide, for example,
        // the total is 86 and the field starts at (120 - 86) / 2 - 5 = 12.
        QCOMPARE(view.hourInputView()->x(), qRound(float((120 - total) / 2 - 5)));
        // (25 - 18) / 2 is 3.5, and the half pixel is dropped.
        QCOMPARE(view.hourInputView()->y(), 3);
        // The 32 is the hour field's 20 plus the gaps of 2 and 10. The sum starts from the hour
        // field's position after rounding, not from the exact one.
        QCOMPARE(view.minuteInputView()->x() - view.hourInputView()->x(),
                 qRound(float(view.hourInputView()->x() + 32 + attributes.size("h").width())) - view.hourInputView()->x());
        QCOMPARE(view.hourInputView()->size(), QSize(20, 18));
        // Two-digit hours are shown whole, whatever the font makes of them.
        view.setMaxHour(99);
        QVERIFY(view.hourInputView()->width() >= attributes.size("99").width());
        // A wider hour field has to push the minutes along, or "h" would run into them.
        // QRect::right() is x + width - 1, so this bound is one pixel below the full gap.
        QVERIFY(view.minuteInputView()->x() >= view.hourInputView()->geometry().right() + 2 + attributes.size("h").width());
    }
};

QUORVA_TEST_MAIN(TestQVEstimatedTimeView)
#include "tst_QVEstimatedTimeView_widgets.moc"
