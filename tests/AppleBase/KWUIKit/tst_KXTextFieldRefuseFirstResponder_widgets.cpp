/*
 * Drives a KXTextFieldRefuseFirstResponder with focus changes, key clicks and mouse clicks and
 * checks which delegate callbacks come out. Each test builds its own FieldWindow, waits until the
 * window is active, acts on the field and then compares the words gathered by the Recorder. The
 * wait comes first because widgets get keyboard focus only inside an active window. The text
 * "Tomorrow" is a control value that keys and clicks must leave alone.
 */
#include "QuorvaTest.h"

#include "KXTextFieldRefuseFirstResponder.h"

namespace {

// Each callback appends one word, so comparing the list checks the kind, number and order of the
// reports together. "next" stands for textFieldWillResignFirstResponder and "previous" for
// textFieldDidPassToLastResponder.
struct Recorder : KXTextFieldRefuseFirstResponderDelegate
{
    QStringList calls;
    void textFieldDidBecomeFirstResponder(KXTextFieldRefuseFirstResponder *) override { calls << "become"; }
    void textFieldDidRefuseFirstResponder(KXTextFieldRefuseFirstResponder *) override { calls << "refuse"; }
    void textFieldWillResignFirstResponder(KXTextFieldRefuseFirstResponder *) override { calls << "next"; }
    void textFieldDidPassToLastResponder(KXTextFieldRefuseFirstResponder *) override { calls << "previous"; }
    void textFieldDidResignFirstResponder(KXTextFieldRefuseFirstResponder *) override { calls << "resign"; }
};

// The field between two focusable neighbours in an active window, focused.
struct FieldWindow
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    KXTextFieldRefuseFirstResponder *field = new KXTextFieldRefuseFirstResponder(&window);
    QLineEdit *after = new QLineEdit(&window);
    Recorder recorder;

    // No widget is given focus here. activateWindow() is only a request to the window system, so a
    // test waits for it to take effect before calling setFocus().
    FieldWindow()
    {
        before->setGeometry(0, 0, 100, 20);
        field->setGeometry(0, 30, 100, 20);
        after->setGeometry(0, 60, 100, 20);
        field->setText(QStringLiteral("Tomorrow"));
        field->setDelegate(&recorder);
        window.show();
        window.activateWindow();
    }
};

} // namespace

class TestKXTextFieldRefuseFirstResponder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("Return opens the picker") << int(Qt::Key_Return) << 0 << QStringList{"refuse"};
        // Qt gives the keypad key its own code, so the empty list pins that Key_Return alone
        // reports "refuse".
        QTest::newRow("keypad Enter is not Return") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringList{};
        QTest::newRow("Tab asks to move on") << int(Qt::Key_Tab) << 0 << QStringList{"next"};
        // Qt delivers Shift-Tab as Key_Backtab with the Shift modifier, so the row sends that
        // pair.
        QTest::newRow("Shift-Tab asks to move back") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                                                     << QStringList{"previous"};
        QTest::newRow("a letter changes nothing") << int(Qt::Key_X) << 0 << QStringList{};
        QTest::newRow("Backspace changes nothing") << int(Qt::Key_Backspace) << 0 << QStringList{};
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, calls);
        FieldWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.recorder.calls, QStringList{"become"});
        // Drops the "become" from gaining focus, so the next comparison sees the key's effect
        // alone.
        w.recorder.calls.clear();
        QTest::keyClick(w.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w.recorder.calls, calls);
        // The field moves no focus itself and never changes its text.
        QVERIFY(w.field->hasFocus());
        QCOMPARE(w.field->text(), QStringLiteral("Tomorrow"));
    }

    void clickNeverEdits()
    {
        FieldWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // A double click in an ordinary line edit selects a word; here it must report "refuse" and
        // select nothing.
        QTest::mouseDClick(w.field, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(w.recorder.calls.contains("refuse"));
        QVERIFY(!w.field->hasSelectedText());
        QTest::keyClicks(w.field, QStringLiteral("abc"));
        QCOMPARE(w.field->text(), QStringLiteral("Tomorrow"));
    }

    void leavingIsReported()
    {
        FieldWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.field->setFocus(Qt::TabFocusReason);
        w.after->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.recorder.calls, (QStringList{"become", "resign"}));
    }
};

QUORVA_TEST_MAIN(TestKXTextFieldRefuseFirstResponder)
#include "tst_KXTextFieldRefuseFirstResponder_widgets.moc"
