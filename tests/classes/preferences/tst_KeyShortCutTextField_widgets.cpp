// The hot-key recorder: what a recording shows and stores, what it refuses, clear and restore.
#include "QuorvaTest.h"

#include "KeyShortCutTextField.h"
#include "QVHotKeyManager.h"
#include "QVMenuActions.h"
#include "QVUserDefaults.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {
// The tests agree on this one name: initTestCase() gives it to the manager, init() removes what
// lies under it, and stored() reads it back.
const QString storeKey = QStringLiteral("QuorvaHotKey");

// One step of a recording: a key pressed (true) or released, with the modifiers Qt reports.
struct Step
{
    bool press;
    int key;
    // The state before the event, as Qt reports it: pressing Control alone carries no modifier,
    // while releasing Shift still carries Shift.
    Qt::KeyboardModifiers modifiers;
};

// Delivers the step straight to the field and returns when it has been handled, so the caller can
// check the text on its next line. The field needs neither focus nor a window on screen.
void send(QWidget *field, const Step &step)
{
    // The event can live on the stack because sendEvent() does not take ownership, which
    // postEvent() would.
    QKeyEvent event(step.press ? QEvent::KeyPress : QEvent::KeyRelease, step.key, step.modifiers);
    QCoreApplication::sendEvent(field, &event);
}

QVariantMap stored()
{
    // Read anew on each call, so a check sees what the last step stored. A value that is no map
    // comes back as an empty one.
    return QVUserDefaults::standardUserDefaults().objectForKey(storeKey).toMap();
}
} // namespace

// QTest::addColumn() and QFETCH need the list known to Qt's type system, and the macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestKeyShortCutTextField : public QObject
{
    Q_OBJECT

    std::unique_ptr<KeyShortCutTextField> m_field;

    // A field holding the factory quick-add combination, recording.
    void startRecording()
    {
        m_field->startRecording();
        QVERIFY(m_field->isRecording());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The key is set first because the registering call on the next line takes no key of its
        // own.
        QVHotKeyManager::sharedInstance().key = storeKey;
        QVHotKeyManager::sharedInstance().registerHotKeyToUserDefaults();
    }
    void init()
    {
        // What an earlier row recorded must not reach the next one, above all the refused rows,
        // which expect the starting combination.
        QVUserDefaults::standardUserDefaults().removeObjectForKey(storeKey);
        m_field = std::make_unique<KeyShortCutTextField>();
        m_field->hotKeyType = QStringLiteral("QuickAdd");
        // Key code 1 with flags 0x180000 is Alt+Super+S. The refused rows and
        // modifiersAloneKeepThePreviousKey() expect exactly these values back.
        m_field->keyCode = 1;
        m_field->modifierFlags = 0x180000;
        m_field->resize(160, 22);
        // Called last, once the type, key code and flags are set, so that the text shown belongs
        // to them.
        m_field->refresh();
    }
    void cleanup() { m_field.reset(); }
    void cleanupTestCase() { QVMenuActions::releaseShared(); }

    // The stored combination is shown as the desktop names keys.
    void idleShowsTheStoredText()
    {
        QCOMPARE(m_field->text(), QStringLiteral("Alt+Super+S"));
        // The tag follows what a click on the button does: 0 while idle, when it clears, and 1
        // during a recording, when it restores. clearThenRestore() clicks it in both states.
        QCOMPARE(m_field->clearButtonTag(), 0);
        startRecording();
        QCOMPARE(m_field->text(), QString());
        QCOMPARE(m_field->clearButtonTag(), 1);
    }

    // A row is a run of steps and the text left after the last one. The names come in the order
    // Ctrl, Alt, Super, Shift, each followed by a plus sign because no key has ended the
    // combination yet.
    void modifierSteps_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("shown");
        using Q = Qt::KeyboardModifier;
        // The second press reports Control as held and brings Super itself, so the text joins the
        // reported modifiers with the key just pressed.
        QTest::newRow("control then command") << QList<Step>{{true, Qt::Key_Control, Q::NoModifier},
                                                             {true, Qt::Key_Meta, Q::ControlModifier}}
                                              << QStringLiteral("Ctrl+Super+");
        QTest::newRow("names in fixed order whatever the pressing order")
            << QList<Step>{{true, Qt::Key_Meta, Q::NoModifier}, {true, Qt::Key_Shift, Q::MetaModifier},
                           {true, Qt::Key_Alt, Qt::MetaModifier | Qt::ShiftModifier}}
            << QStringLiteral("Alt+Super+Shift+");
        // Key_Super_L counts as Super, just as Key_Meta does in the other rows. Letting go of
        // Shift does not shorten the text while Alt and Super are still down.
        QTest::newRow("a release keeps what was shown")
            << QList<Step>{{true, Qt::Key_Alt, Q::NoModifier}, {true, Qt::Key_Shift, Q::AltModifier},
                           {true, Qt::Key_Super_L, Qt::AltModifier | Qt::ShiftModifier},
                           {false, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier}}
            << QStringLiteral("Alt+Super+Shift+");
        // The last press reports Alt and Super and adds Control. Shift, still shown after its
        // release, drops out here because the text is built afresh on a press.
        QTest::newRow("a press after a release shows what is held")
            << QList<Step>{{true, Qt::Key_Alt, Q::NoModifier}, {true, Qt::Key_Shift, Q::AltModifier},
                           {true, Qt::Key_Meta, Qt::AltModifier | Qt::ShiftModifier},
                           {false, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier},
                           {true, Qt::Key_Control, Qt::AltModifier | Qt::MetaModifier}}
            << QStringLiteral("Ctrl+Alt+Super+");
    }
    void modifierSteps()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QString, shown);
        startRecording();
        for (const Step &step : steps)
            send(m_field.get(), step);
        QCOMPARE(m_field->text(), shown);
        // In the rows that end with a release other modifiers are still down, so the recording
        // goes on. Releasing the last one ends it, as modifiersAloneKeepThePreviousKey() shows.
        QVERIFY(m_field->isRecording());
    }

    // A key ends the recording: stored, shown, registered (or refused with the previous key kept).
    void keyPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");    // as stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("flags");
        // A refused key leaves the combination set in init(), so those rows expect this text
        // together with key code 1 and flags 0x180000.
        const QString kept = QStringLiteral("⌥⌘S"), keptShown = QStringLiteral("Alt+Super+S");
        // The flags add up by modifier: the rows give 0x40000 for Control, so 0x140000 leaves
        // 0x100000 for Super. Taking that from 0x180000 leaves 0x80000 for Alt, and 0xA0000 then
        // leaves 0x20000 for Shift.
        QTest::newRow("control command M") << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::MetaModifier)
                                           << QStringLiteral("⌃⌘M") << QStringLiteral("Ctrl+Super+M") << 46 << 0x140000;
        // With Shift held, Qt may report the character typed, here the exclamation mark, instead
        // of the digit. The recording has to name the key 1, with its code 18.
        QTest::newRow("shift and a digit: the digit's key") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier | Qt::AltModifier)
                                                            << QStringLiteral("⌥⇧1") << QStringLiteral("Alt+Shift+1") << 18
                                                            << 0xA0000;
        QTest::newRow("control and space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << QStringLiteral("⌃␣")
                                           << QStringLiteral("Ctrl+Space") << 49 << 0x40000;
        // A function key is accepted without a modifier, unlike the letter in the next row.
        QTest::newRow("F5 alone") << int(Qt::Key_F5) << 0 << QStringLiteral("F5") << QStringLiteral("F5") << 96 << 0;
        QTest::newRow("a letter alone is refused") << int(Qt::Key_A) << 0 << kept << keptShown << 1 << 0x180000;
        // Shift does not count as enough of a modifier for a letter.
        QTest::newRow("shift and a letter is refused") << int(Qt::Key_A) << int(Qt::ShiftModifier) << kept << keptShown << 1
                                                       << 0x180000;
        // Control is held here, so the refusal comes from the key and not from a missing modifier.
        QTest::newRow("a key outside the table is refused") << int(Qt::Key_F12) << int(Qt::ControlModifier)
                                                            << kept << keptShown << 1 << 0x180000;
    }
    void keyPress()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, keyCode);
        QFETCH(int, flags);
        startRecording();
        send(m_field.get(), {true, key, Qt::KeyboardModifiers(modifiers)});
        // A refused key ends the recording as well; it does not wait for a better one.
        QVERIFY(!m_field->isRecording());
        QCOMPARE(m_field->text(), shown);
        // The field's own values and the stored map are checked apart, since either could change
        // without the other.
        QCOMPARE(int(m_field->keyCode), keyCode);
        QCOMPARE(int(m_field->modifierFlags), flags);
        const QVariantMap map = stored();
        QCOMPARE(map.value(QStringLiteral("QuickAdd_String")).toString(), text);
        QCOMPARE(map.value(QStringLiteral("QuickAdd_KeyCode")).toInt(), keyCode);
        QCOMPARE(map.value(QStringLiteral("QuickAdd_ModifierFlags")).toInt(), flags);
    }

    // Pressing and releasing modifiers alone keeps the combination and the text that names it.
    void modifiersAloneKeepThePreviousKey()
    {
        startRecording();
        send(m_field.get(), {true, Qt::Key_Control, Qt::NoModifier});
        send(m_field.get(), {true, Qt::Key_Shift, Qt::ControlModifier});
        QCOMPARE(m_field->text(), QStringLiteral("Ctrl+Shift+"));
        send(m_field.get(), {false, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier});
        // Control is the last modifier down, so its release ends the recording without a key and
        // the old text comes back.
        send(m_field.get(), {false, Qt::Key_Control, Qt::ControlModifier});
        QVERIFY(!m_field->isRecording());
        QCOMPARE(m_field->text(), QStringLiteral("Alt+Super+S"));
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌥⌘S"));
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_KeyCode")).toInt(), 1);
    }

    void clearThenRestore()
    {
        m_field->clearButton()->click();
        QCOMPARE(m_field->text(), QString());
        QCOMPARE(m_field->placeholderText(), QStringLiteral("None"));
        // A cleared combination is written as key code 1000 with flags 0x100; the entries are not
        // removed.
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_KeyCode")).toInt(), 1000);
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_ModifierFlags")).toInt(), 0x100);

        // The same button now restores, because a recording is running.
        startRecording();
        m_field->clearButton()->click();
        QVERIFY(!m_field->isRecording());
        QCOMPARE(m_field->text(), QStringLiteral("Alt+Super+S"));
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌥⌘S"));
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_KeyCode")).toInt(), 1);
        QCOMPARE(stored().value(QStringLiteral("QuickAdd_ModifierFlags")).toInt(), 0x180000);
    }

    // The placeholder during a recording tells what the button would do.
    void placeholderFollowsThePointer()
    {
        // The field must be on screen for the pointer to click it and move over it.
        m_field->show();
        // Starts the recording with a click, where the other tests call startRecording(). The
        // point lies inside the field of 160 by 22 set in init(), at half its height.
        QTest::mouseClick(m_field.get(), Qt::LeftButton, {}, QPoint(20, 11));
        QVERIFY(m_field->isRecording());
        QCOMPARE(m_field->placeholderText(), QStringLiteral("Type Shortcut"));
        QTest::mouseMove(m_field.get(), m_field->clearButton()->geometry().center());
        // Waits with the event loop running, since the pointer's move may reach the button later
        // than the call returns.
        QTRY_COMPARE(m_field->placeholderText(), QStringLiteral("Restore Defaults"));
    }
};

QUORVA_TEST_MAIN(TestKeyShortCutTextField)
#include "tst_KeyShortCutTextField_widgets.moc"
