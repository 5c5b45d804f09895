// The one-line task input: every finished line (Return, Tab, focus loss) reaches the delegate
// once, trimmed, empty lines included; the field is emptied after, with or without a delegate; a
// line put back stays; the frame's look follows the focus. And the list backdrop's dashed frame.

#include "ShellTestFixture.h"

#include "QuorvaTestAlerts.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"

#include "QVTaskInputField.h"
#include "QVTaskInputView.h"
#include "QVQuickAddLimit.h"
#include "QVTaskListBackgroundView.h"

#include <QLineEdit>

using namespace ShellTest;

namespace {
class RecordingDelegate : public QVTaskInputViewDelegate
{
public:
    QStringList lines;
    QStringList fieldTextsWhenTold;
    bool putBack = false;
    void taskInputViewDidInputString(QVTaskInputView *view, const QString &text) override
    {
        lines << text;
        fieldTextsWhenTold << view->stringValue();
        if (putBack)
            view->putBackLine(text);
    }
};

// A window with the input above another control that can take the focus.
struct Host
{
    QWidget window;
    QVTaskInputView *view;
    QLineEdit *other;

    Host()
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0xE4, 0xE7, 0xEA));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        view = new QVTaskInputView(QRect(10, 10, 300, 37), &window);
        view->setPlaceholderString(QStringLiteral("Add a task"));
        other = new QLineEdit(&window);
        other->setGeometry(10, 60, 300, 24);
        window.resize(320, 100);
    }
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    QVTaskInputField *field() const { return view->taskInputField(); }
    bool focusField()
    {
        field()->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([this] { return view->isFirstResponder(); });
    }
    void run(const QString &steps)
    {
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QStringLiteral("return")) {
                QTest::keyClick(field(), Qt::Key_Return);
            } else if (step == QStringLiteral("tab")) {
                QTest::keyClick(field(), Qt::Key_Tab);
            } else if (step == QStringLiteral("backtab")) {
                QTest::keyClick(field(), Qt::Key_Backtab, Qt::ShiftModifier);
            } else if (step == QStringLiteral("type")) {
                QTest::keyClicks(field(), QStringLiteral("more"));
            } else if (step == QStringLiteral("focus")) {
                other->setFocus(Qt::MouseFocusReason);
                QTest::qWaitFor([this] { return !view->isFirstResponder(); });
            } else if (step == QStringLiteral("refocus")) {
                focusField();
            } else {
                QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(field(), &out);
            }
        }
    }
};
} // namespace

class TestQVTaskInputView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // How an edit ends, and what reaches the delegate.
    void editingEndsOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("lines");
        const QStringList none;
        QTest::newRow("Return") << "  buy milk   " << "return" << QStringList{QStringLiteral("buy milk")};
        QTest::newRow("Tab, the focus moves on") << " call Ann  " << "tab" << QStringList{QStringLiteral("call Ann")};
        QTest::newRow("Backtab") << "file taxes " << "backtab" << QStringList{QStringLiteral("file taxes")};
        QTest::newRow("focus elsewhere") << "water plants " << "focus" << QStringList{QStringLiteral("water plants")};
        QTest::newRow("Return, then focus elsewhere") << "pay rent" << "return focus" << QStringList{QStringLiteral("pay rent")};
        QTest::newRow("Tab, then back and away again") << "read" << "tab refocus focus" << QStringList{QStringLiteral("read"), QString()};
        QTest::newRow("Return, typing, Tab") << "one" << "return type tab" << QStringList{QStringLiteral("one"), QStringLiteral("more")};
        QTest::newRow("blanks only, Return") << "    " << "return" << QStringList{QString()};
        QTest::newRow("empty, focus elsewhere") << "" << "focus" << QStringList{QString()};
        QTest::newRow("the window loses the keyboard") << "later" << "deactivate" << none;
    }

    void editingEndsOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, steps);
        QFETCH(QStringList, lines);
        Host host;
        RecordingDelegate delegate;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        QVERIFY(host.focusField());
        QTest::keyClicks(host.field(), typed);
        host.run(steps);
        QCOMPARE(delegate.lines, lines);
        // The field is empty when the delegate hears the line, and stays so.
        for (const QString &text : std::as_const(delegate.fieldTextsWhenTold))
            QVERIFY(text.isEmpty());
        QCOMPARE(host.view->stringValue(), lines.isEmpty() ? typed : QString());
    }

    // Tab hands the line over and then moves the focus on as usual.
    void tabMovesTheFocus()
    {
        Host host;
        QVERIFY(host.show());
        QVERIFY(host.focusField());
        QTest::keyClicks(host.field(), QStringLiteral("x"));
        QTest::keyClick(host.field(), Qt::Key_Tab);
        QTRY_VERIFY(host.other->hasFocus());
        QVERIFY(!host.view->isFirstResponder());
        QVERIFY(host.view->stringValue().isEmpty());
    }

    // No delegate, or one that takes nothing: the field is still emptied by every ending.
    void withoutDelegate_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("silentDelegate");
        QTest::newRow("none, Return") << "return" << false;
        QTest::newRow("none, Tab") << "tab" << false;
        QTest::newRow("none, focus elsewhere") << "focus" << false;
        QTest::newRow("silent, Return") << "return" << true;
        QTest::newRow("silent, focus elsewhere") << "focus" << true;
    }

    void withoutDelegate()
    {
        QFETCH(QString, steps);
        QFETCH(bool, silentDelegate);
        Host host;
        QVTaskInputViewDelegate silent;
        if (silentDelegate)
            host.view->setViewDelegate(&silent);
        QVERIFY(host.show());
        QVERIFY(host.focusField());
        QTest::keyClicks(host.field(), QStringLiteral("water plants"));
        host.run(steps);
        QVERIFY(host.view->stringValue().isEmpty());
    }

    // A delegate that could not use the line puts it back: it stays in the field, and leaving the
    // field afterwards does not hand it over again; entering it again does.
    void linePutBack()
    {
        Host host;
        RecordingDelegate delegate;
        delegate.putBack = true;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        QVERIFY(host.focusField());
        QTest::keyClicks(host.field(), QStringLiteral("  ???  "));
        QTest::keyClick(host.field(), Qt::Key_Return);
        QCOMPARE(host.view->stringValue(), QStringLiteral("???"));
        QCOMPARE(host.field()->cursorPosition(), 3);
        host.run(QStringLiteral("focus"));
        QCOMPARE(delegate.lines, QStringList{QStringLiteral("???")});
        QCOMPARE(host.view->stringValue(), QStringLiteral("???"));
        delegate.putBack = false;
        QVERIFY(host.focusField());
        QTest::keyClick(host.field(), Qt::Key_Return);
        QCOMPARE(delegate.lines, (QStringList{QStringLiteral("???"), QStringLiteral("???")}));
        QVERIFY(host.view->stringValue().isEmpty());
    }

    // A pasted line up to the longest quick add takes reaches the delegate whole; a longer one is
    // refused with the limit (the user is told) and put back for shortening.
    void pastedLineLength_data() { addQuickAddLengthRows(); }
    void pastedLineLength()
    {
        QFETCH(qsizetype, length);
        QuorvaTest::RecordingAlertPresenter alerts;
        Host host;
        RecordingDelegate delegate;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        QVERIFY(host.focusField());
        pasteLineAndReturn(host.field(), length);
        if (length <= QVQuickAddMaximumLength) {
            QCOMPARE(delegate.lines.size(), 1);
            QCOMPARE(delegate.lines.first().size(), length);
            QVERIFY(alerts.shown().isEmpty());
            return;
        }
        QVERIFY(delegate.lines.isEmpty());
        QCOMPARE(host.view->stringValue().size(), QVQuickAddMaximumLength + 1);
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVQuickAddLengthRefusal(length)});
    }

    // A line put back as not understood stays, and the user is told so once.
    void notUnderstoodLine()
    {
        QuorvaTest::RecordingAlertPresenter alerts;
        QVTaskInputView view(QRect(0, 0, 300, 37));
        view.putBackNotUnderstoodLine(QStringLiteral("#"));
        QCOMPARE(view.stringValue(), QStringLiteral("#"));
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVLocalizedString(lskey_smartadd_not_understood)});
        QVERIFY(!QVLocalizedString(lskey_smartadd_not_understood).contains(QStringLiteral("smartadd")));
    }

    // The field fills the frame one point in (two at the bottom); placeholder and sizes.
    void frames()
    {
        QVTaskInputView view(QRect(0, 0, 300, 37));
        QCOMPARE(view.taskInputField()->geometry(), QRect(1, 1, 298, 34));
        QVERIFY(!view.makeToFirstResponder());   // not in a shown window
        view.show();
        view.resize(780, 37);
        QCOMPARE(view.taskInputField()->geometry(), QRect(1, 1, 778, 34));
        view.setPlaceholderString(QStringLiteral("hint"));
        QCOMPARE(view.taskInputField()->fieldPlaceholderString(), QStringLiteral("hint"));
        QCOMPARE(view.taskInputField()->font().pixelSize(), 14);
        QCOMPARE(QVTaskInputView::textStringAttribute().font->pixelSize(), 12);
    }

    // The look follows the focus: a blue border and a white field with it, a grey border and a
    // paler field without it. Pictures for a look.
    void focusLook()
    {
        Host host;
        QVERIFY(host.show());
        host.other->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!host.view->isFirstResponder());
        QVERIFY(grabToPng(&host.window, QStringLiteral("taskinput-unfocused")));
        const QImage unfocused = host.view->grab().toImage();
        QVERIFY(host.view->makeToFirstResponder());
        QTRY_VERIFY(host.view->isFirstResponder());
        QTest::keyClicks(host.field(), QStringLiteral("Call Ann @phone"));
        QVERIFY(grabToPng(&host.window, QStringLiteral("taskinput-focused")));
        const QImage focused = host.view->grab().toImage();
        const auto blueish = [](const QColor &c) { return c.blue() > c.red() + 40; };
        for (const QPoint edge : {QPoint(150, 0), QPoint(0, 18), QPoint(299, 18)}) {
            QVERIFY2(blueish(focused.pixelColor(edge)), qPrintable(focused.pixelColor(edge).name()));
            QVERIFY(!blueish(unfocused.pixelColor(edge)));
        }
        // Inside, right of any text: white with the focus, the backdrop showing through without.
        const QPoint inside(290, 18);
        QCOMPARE(focused.pixelColor(inside), QColor(Qt::white));
        QVERIFY(unfocused.pixelColor(inside).lightness() < 250);
        QVERIFY(unfocused.pixelColor(inside).lightness() > focused.pixelColor(QPoint(150, 0)).lightness());
    }

    // The backdrop: a dashed frame (3 on, 2 off) over a faint fill.
    void backgroundDashes()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        window.resize(220, 120);
        auto *backdrop = new QVTaskListBackgroundView(QRect(10, 10, 200, 100), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(grabToPng(&window, QStringLiteral("tasklist-background")));
        const QImage image = backdrop->grab().toImage();
        // Along the top edge, away from the corners: dashes and gaps alternate.
        int dark = 0;
        int light = 0;
        for (int x = 10; x < 190; ++x) {
            const QColor c = image.pixelColor(x, 0);
            (c.lightness() < 235 ? dark : light) += 1;
        }
        QVERIFY2(dark > 80 && light > 40, qPrintable(QStringLiteral("%1 %2").arg(dark).arg(light)));
        // The middle is only faintly darker than the white behind it.
        const QColor middle = image.pixelColor(100, 50);
        QVERIFY(middle.lightness() < 255 && middle.lightness() > 245);
    }
};

QUORVA_TEST_MAIN(TestQVTaskInputView)
#include "tst_QVTaskInputView_widgets.moc"
