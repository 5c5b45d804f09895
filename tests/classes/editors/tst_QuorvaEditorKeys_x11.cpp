// The keyboard around an edit window, as a user meets it in the program started by the run
// command: a task added in the Inbox, its row clicked and opened with Return; a click on the main
// window, dimmed behind the edit window, leaves the keyboard with the edit window, so what is
// typed next reaches its title; a reminder's time typed into the reminder list's date picker over
// the whole selected field (Ctrl+A) stays the time typed; after Ctrl+Return saved the task, the
// list has the keyboard again with its highlighted row, and Delete trashes that task at once. The store the program left holds all of it. A picture of
// the screen is kept at each step (also in QUORVA_DESKTOP_PNG_DIR when set). Input goes through
// the X server as real clicks and keys (xdotool). Runs under an X server with a window manager
// and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "Reminder.h"

using namespace DesktopWindows;

namespace {
const QString kTitle = QStringLiteral("Call the dentist");
const QString kTyped = QStringLiteral(" tomorrow");
} // namespace

class tst_QuorvaEditorKeys : public QuorvaDesktopFixture
{
    Q_OBJECT

    // The store's tasks titled `title`: uuid and whether trashed, as "uuid|0".
    QStringList storedTasks(const QString &title) const
    {
        return DesktopStores::queryWhileInUse(programStorePath(),
                                              QStringLiteral("select zuuid, ztrashed is not null from ZTASK "
                                                             "where zdeleted is null and ztitle = '%1'")
                                                  .arg(title));   // the test's own constant
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup()
    {
        keepProgramLogsOfAFailure();
        keepTracesOfAFailure();
    }
    void cleanupTestCase() { stopRunCommand(); }

    void keysStayWithTheEditorAndComeBackToTheList()
    {
        using namespace DesktopLayout;
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        QVERIFY(quickAdd(kTitle));
        QTRY_COMPARE_WITH_TIMEOUT(storedTasks(kTitle).size(), 1, kRowWaitMilliseconds);
        int row = -1;
        QVERIFY(QTest::qWaitFor([&] { return (row = firstInboxRowY()) > 0; }, kRowWaitMilliseconds));
        // The row clicked is highlighted and its list has the keyboard: Return opens the task.
        QVERIFY(click(kCardColumn, row));
        QVERIFY(keys({QStringLiteral("Return")}));
        const QString editor = waitForWindow(kTitle);
        QVERIFY2(!editor.isEmpty(), "the task did not open");
        QV_EXPECT_ACTIVE(editor, 10000);

        // A click on the dimmed main window beside the edit window: the edit window keeps the
        // keyboard, and its title, which had it, takes what is typed next.
        QVERIFY(clickAt(editor, 300, 22));   // the title
        QVERIFY(click(90, 600));             // the sidebar, left of the edit window
        saveScreen(QStringLiteral("editor-keys-main-clicked.png"));
        QVERIFY(keys({QStringLiteral("End")}));
        QVERIFY(typeText(kTyped));
        QV_EXPECT_ACTIVE(editor, 10000);
        saveScreen(QStringLiteral("editor-keys-typed.png"));

        // The reminder list's date picker proposes the next whole hour; the time typed over all of
        // it, a few minutes from now in this hour, stays as typed though it passes the hour's
        // start.
        const QTime now = QTime::currentTime();
        const QTime typedTime(now.hour(), qMin(now.minute() + 2, 59));
        const QString reminders = clickForPopup(editor, 200, 275, QStringLiteral("editor-keys-reminders.png"));
        QVERIFY2(!reminders.isEmpty(), "no reminder list");
        const QSize listSize = windowSize(reminders);
        const QString addPicker = clickForPopup(reminders, listSize.width() / 2, listSize.height() - 18,
                                                QStringLiteral("editor-keys-add-picker.png"));
        QVERIFY2(!addPicker.isEmpty(), "no date picker for the reminder");
        const QSize addSize = windowSize(addPicker);
        // A click into the time, then all of it selected, as a user types a new time over it.
        QVERIFY(clickAt(addPicker, 16, addSize.height() - 18));
        QVERIFY(keys({QStringLiteral("ctrl+a")}));
        QVERIFY(typeText(typedTime.toString(QStringLiteral("HH:mm"))));
        saveScreen(QStringLiteral("editor-keys-time-typed.png"));
        QVERIFY(clickAt(addPicker, addSize.width() - 30, addSize.height() - 18));   // OK
        QVERIFY(waitUntilGone(addPicker));
        saveScreen(QStringLiteral("editor-keys-reminder-added.png"));
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY(waitUntilGone(reminders));

        // Ctrl+Return saves: the list has the keyboard again with its highlighted row, and Delete
        // trashes it.
        QV_EXPECT_ACTIVE(editor, 10000);
        QVERIFY(keys({QStringLiteral("ctrl+Return")}));
        QVERIFY2(waitUntilGone(editor), "the edit window stayed open");
        QV_EXPECT_ACTIVE(m_mainWindow, 10000);
        saveScreen(QStringLiteral("editor-keys-saved.png"));
        QVERIFY(keys({QStringLiteral("Delete")}));
        QTRY_COMPARE_WITH_TIMEOUT(storedTasks(kTitle + kTyped).value(0).section(QLatin1Char('|'), 1), QStringLiteral("1"),
                                  kRowWaitMilliseconds);
        saveScreen(QStringLiteral("editor-keys-deleted.png"));

        QVERIFY(keys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        const QString taskId = storedTasks(kTitle + kTyped).value(0).section(QLatin1Char('|'), 0, 0);
        QVERIFY(!taskId.isEmpty());
        QList<ReminderPtr> stored;
        QVERIFY(withProgramStore([&] {
            if (const TaskPtr task = QVDatabase::current()->dbTask().findById(taskId, QString()))
                stored = task->reminders();
        }));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->time().toDateTime(), QDateTime(QDate::currentDate(), typedTime));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaEditorKeys)
#include "tst_QuorvaEditorKeys_x11.moc"
