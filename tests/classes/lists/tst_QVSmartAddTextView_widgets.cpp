// The inline quick-add field: every finished line reaches the delegate once, trimmed, empty lines
// included; the field is emptied after; the frame follows the focus and the view's size.

#include "ShellTestFixture.h"

#include "KWCellButton.h"
#include "QVSmartAddTextField.h"
#include "QVSmartAddTextView.h"
#include "QuorvaTestAlerts.h"
#include "QVQuickAddLimit.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace ShellTest;

namespace {
class RecordingDelegate : public QVSmartAddTextViewDelegate
{
public:
    QStringList lines;
    int clicks = 0;
    void smartAddTextViewDidEndEditing(const QString &text) override { lines << text; }
    void smartAddTextViewDidClickImageButton() override { ++clicks; }
};

// A window with the field above another control that can take the focus.
struct Host
{
    QWidget window;
    QVSmartAddTextView *view;
    QLineEdit *other;

    Host()
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0xE4, 0xE7, 0xEA));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        view = new QVSmartAddTextView(QRect(10, 10, 300, 37), &window);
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
    QVSmartAddTextField *field() const { return view->inputTextField(); }
};
} // namespace

class TestQVSmartAddTextView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // How an edit ends, and what reaches the delegate.
    void editingEndsOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("Return") << "  buy milk   " << "return" << QStringList{QStringLiteral("buy milk")};
        QTest::newRow("focus elsewhere") << "call Ann " << "focus" << QStringList{QStringLiteral("call Ann")};
        QTest::newRow("Return, then focus elsewhere") << "pay rent" << "return focus" << QStringList{QStringLiteral("pay rent")};
        QTest::newRow("Return, typing, focus elsewhere")
            << "one" << "return type focus" << QStringList{QStringLiteral("one"), QStringLiteral("more")};
        QTest::newRow("empty line, Return") << "" << "return" << QStringList{QString()};
        QTest::newRow("empty line, focus elsewhere") << "" << "focus" << QStringList{QString()};
        QTest::newRow("blanks only, Return twice") << "   " << "return return" << QStringList{QString(), QString()};
        QTest::newRow("the window loses the keyboard") << "later" << "deactivate" << QStringList{};
    }

    void editingEndsOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QStringList, lines);
        Host host;
        RecordingDelegate delegate;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        host.field()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(host.view->isFocused());
        QTest::keyClicks(host.field(), typed);
        for (const QString &step : ending.split(QLatin1Char(' '))) {
            if (step == QStringLiteral("return")) {
                QTest::keyClick(host.field(), Qt::Key_Return);
            } else if (step == QStringLiteral("type")) {
                QTest::keyClicks(host.field(), QStringLiteral("more"));
            } else if (step == QStringLiteral("focus")) {
                host.other->setFocus(Qt::MouseFocusReason);
                QTRY_VERIFY(!host.view->isFocused());
            } else {
                QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(host.field(), &out);
            }
        }
        QCOMPARE(delegate.lines, lines);
        if (!lines.isEmpty())
            QVERIFY(host.field()->text().isEmpty());
        else
            QCOMPARE(host.field()->text(), typed);
    }

    // A delegate that answers nothing, or none at all: the field is still emptied.
    void silentDelegate()
    {
        Host host;
        QVSmartAddTextViewDelegate silent;
        host.view->setViewDelegate(&silent);
        QVERIFY(host.show());
        host.field()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(host.field(), QStringLiteral("water plants"));
        QTest::keyClick(host.field(), Qt::Key_Return);
        QVERIFY(host.field()->text().isEmpty());
        host.view->setViewDelegate(nullptr);
        QTest::keyClicks(host.field(), QStringLiteral("again"));
        host.other->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(host.field()->text().isEmpty());
        QTest::mouseClick(host.view->imageButton(), Qt::LeftButton);
    }

    // A pasted line up to the longest quick add takes reaches the delegate whole; a longer one is
    // refused with the limit (the user is told) and stays in the field for shortening.
    void pastedLineLength_data() { addQuickAddLengthRows(); }
    void pastedLineLength()
    {
        QFETCH(qsizetype, length);
        QuorvaTest::RecordingAlertPresenter alerts;
        Host host;
        RecordingDelegate delegate;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        host.field()->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return host.field()->hasFocus(); }));
        pasteLineAndReturn(host.field(), length);
        if (length <= QVQuickAddMaximumLength) {
            QCOMPARE(delegate.lines.size(), 1);
            QCOMPARE(delegate.lines.first().size(), length);
            QVERIFY(alerts.shown().isEmpty());
            return;
        }
        QVERIFY(delegate.lines.isEmpty());
        QCOMPARE(host.field()->text().size(), QVQuickAddMaximumLength + 1);
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVQuickAddLengthRefusal(length)});
        // Leaving the field hands nothing over either.
        host.other->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return host.other->hasFocus(); }));
        QVERIFY(delegate.lines.isEmpty());
    }

    // The image button tells the delegate.
    void imageButtonClick()
    {
        Host host;
        RecordingDelegate delegate;
        host.view->setViewDelegate(&delegate);
        QVERIFY(host.show());
        QTest::mouseClick(host.view->imageButton(), Qt::LeftButton);
        QCOMPARE(delegate.clicks, 1);
        QVERIFY(delegate.lines.isEmpty());
    }

    // The line fills the width right of the button, one point from the edges; the button keeps
    // its frame.
    void frameAfterResize()
    {
        QVSmartAddTextView view(QRect(0, 0, 200, 37));
        view.show();
        QCOMPARE(view.imageButton()->geometry(), QRect(1, 1, 49, 34));
        view.resize(300, 37);
        QCOMPARE(view.inputTextField()->geometry(), QRect(50, 1, 249, 34));
        view.resize(420, 40);
        QCOMPARE(view.inputTextField()->geometry(), QRect(50, 1, 369, 37));
        QCOMPARE(view.imageButton()->geometry(), QRect(1, 1, 49, 34));
        QCOMPARE(view.inputTextField()->font().pixelSize(), 14);
        QCOMPARE(QVSmartAddTextView::textStringAttribute().font->pixelSize(), 12);
    }

    // Pictures of the field without and with the focus, for a look.
    void pictures()
    {
        Host host;
        QVERIFY(host.show());
        host.other->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(!host.view->isFocused());
        QVERIFY(grabToPng(&host.window, QStringLiteral("smartadd-unfocused")));
        const QImage unfocused = host.view->grab().toImage();
        host.field()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(host.view->isFocused());
        QTest::keyClicks(host.field(), QStringLiteral("Buy milk tomorrow"));
        QVERIFY(grabToPng(&host.window, QStringLiteral("smartadd-focused")));
        const QImage focused = host.view->grab().toImage();
        // The blue edge of the focused frame, the grey one otherwise (middle of the bottom edge).
        const QPoint edge(150, 35);
        QCOMPARE(focused.pixelColor(edge).blue() > focused.pixelColor(edge).red() + 40, true);
        QVERIFY(qAbs(unfocused.pixelColor(edge).blue() - unfocused.pixelColor(edge).red()) < 20);
    }
};

QUORVA_TEST_MAIN(TestQVSmartAddTextView)
#include "tst_QVSmartAddTextView_widgets.moc"
