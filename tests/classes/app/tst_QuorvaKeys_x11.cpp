// The program's keys as a user meets them in the program started by the run command: the quick-add
// hot key (Alt+Super+S), pressed while another program has the focus, and a second start with
// --quick-add each bring the quick-add window forward with the focus (the hot key again a third
// time, after two were put away), and a typed line lands in the Inbox, and a date marker lists the
// date words under the caret; the clipboard's hot key (Shift+Super+V) makes an Inbox task of the
// clipboard's text; the window's own keys (Ctrl+1…7) pick the boxes in the sidebar, Ctrl+W puts the
// window away and the main window's hot key (Ctrl+Super+M) or --show-main brings it back. A sync
// (Ctrl+R) and Quit (Ctrl+Q) follow, after which the service's copy and the store the program left
// hold the added tasks. A picture of the screen is kept at each step (also in
// QUORVA_DESKTOP_PNG_DIR when set). Input goes through the X server as real key presses (xdotool,
// through the XTest extension, as a keyboard would). Runs under an X server with a window manager
// and a private keyring (tests/run-with-xvfb.sh --window-manager tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include <QClipboard>
#include <QLineEdit>

using namespace DesktopWindows;

namespace {
const QString kQuickAddTitle = QStringLiteral("Quick Add");
const QString kClipboardText = QStringLiteral("Renew the passport");

// The sidebar's box rows below Inbox, as Ctrl+2…7 pick them (Today, Next, Tomorrow, Scheduled,
// Someday, Waiting): their tops in the main window.
constexpr int kBoxRowTops[] = {121, 148, 174, 200, 226, 252};
constexpr int kInboxRowTop = 62;
// The content's column where the rows' white cards are measured.
constexpr int kCardColumn = 581;
// The path bar in the title strip, right of the sidebar.
const QRect kPathBar(181, 4, 300, 28);

// The first column of a button drawn in the strip: a column of the path bar where a face lighter
// than the strip's grey (and than any text) runs down more than half the band; -1 for none.
int buttonFaceColumn(const QImage &strip)
{
    for (int x = 0; x < strip.width(); ++x) {
        int face = 0;
        for (int y = 0; y < strip.height(); ++y)
            face += qGray(strip.pixel(x, y)) >= 235;
        if (face * 2 > strip.height())
            return x;
    }
    return -1;
}

QString textOf(const nlohmann::json &body, const char *key)
{
    return body.contains(key) && body[key].is_string() ? QString::fromStdString(body[key].get<std::string>()) : QString();
}

// Another program with the focus: a window with a text field that takes what is typed into it.
class OtherProgram : public QLineEdit
{
public:
    OtherProgram()
    {
        setWindowTitle(QStringLiteral("Another program"));
        resize(320, 40);
    }
};
} // namespace

class tst_QuorvaKeys : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_quickAdd;   // the quick-add window while it shows

    // A second start of the program with the options, forwarded to the running one; true when it
    // ended with status 0.
    bool startAgainWith(const QStringList &arguments)
    {
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(buildDirectory() + QStringLiteral("/Quorva"), arguments);
        if (!start.waitForFinished(kStartMilliseconds))
            return false;
        const QByteArray said = start.readAll();
        if (start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
            qWarning() << said;
            return false;
        }
        return true;
    }

    // Shows the other program away from the sidebar and gives it the focus; its window's id, empty
    // when it did not get the focus.
    QString bringForward(OtherProgram &other)
    {
        other.show();
        if (!QTest::qWaitForWindowExposed(&other))
            return {};
        const QString window = QString::number(other.winId());
        if (!xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("700"), QStringLiteral("700")})
            || !xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
            || !QTest::qWaitFor([&] { return activeWindow() == window; }, kWindowMilliseconds))
            return {};
        return window;
    }

    bool activateMainWindow()
    {
        return xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow})
               && QTest::qWaitFor([this] { return activeWindow() == m_mainWindow; }, kWindowMilliseconds);
    }

    // The picture of the Inbox row's count, to tell a change of the number.
    QImage inboxCount() const { return mainWindowPicture().copy(140, kInboxRowTop + 3, 38, 21); }

    // The stored tasks' attributes by title (the program not running).
    QHash<QString, QString> storedTasks()
    {
        QHash<QString, QString> tasks;
        const bool read = withProgramStore([&tasks] {
            for (const TaskPtr &task : QVDatabase::current()->dbTask().queryTasks(QStringLiteral("select * from ztask")))
                tasks.insert(task->title(), taskAttrEnumToStr(QVTaskAttribute(task->attribute())));
        });
        return read ? tasks : QHash<QString, QString>();
    }

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup()
    {
        keepProgramLogsOfAFailure();
        keepTracesOfAFailure();
    }
    void cleanupTestCase() { stopRunCommand(); }

    void startsSignedIn()
    {
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("0")}));
        // A new account opens on Today; its Inbox shows no count yet.
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelectedAt(kBoxRowTops[0]); }, kStartMilliseconds));
        QVERIFY(!rowHasInk(SidebarRow::Inbox, 140, 178));
        saveScreen(QStringLiteral("keys-started.png"));
    }

    // From another program with the focus, the hot key or a second start brings quick add forward
    // with the focus; the typed line goes into its field, not the other program's, and Shift+Return
    // stores it in the Inbox and puts the window away.
    void quickAddComesWithTheFocus_data()
    {
        QTest::addColumn<QString>("hotKey");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("marker");   // typed after the line, its list looked at, taken back
        QTest::newRow("hot key") << QStringLiteral("alt+super+s") << QStringList() << QStringLiteral("Call the plumber")
                                 << QStringLiteral(" ^T");
        QTest::newRow("--quick-add") << QString() << QStringList{QStringLiteral("--quick-add")}
                                     << QStringLiteral("Buy stamps") << QString();
        // A third time: put away twice before, the window still comes.
        QTest::newRow("hot key again") << QStringLiteral("alt+super+s") << QStringList() << QStringLiteral("Water the plants")
                                       << QString();
    }

    void quickAddComesWithTheFocus()
    {
        QFETCH(QString, hotKey);
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        QFETCH(QString, marker);
        // The row's name in its pictures' names ("hot-key", "quickadd", "hot-key-again").
        const QString step = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
        OtherProgram other;
        const QString otherWindow = bringForward(other);
        QVERIFY(!otherWindow.isEmpty());
        const QImage countBefore = inboxCount();

        if (!hotKey.isEmpty())
            QVERIFY(pressKeys({hotKey}));
        else
            QVERIFY(startAgainWith(arguments));
        m_quickAdd = waitForWindow(kQuickAddTitle);
        QVERIFY2(!m_quickAdd.isEmpty(), qPrintable(m_output));
        // Mapped is not yet focused: the window manager hands the focus over after.
        QVERIFY2(QTest::qWaitFor([this] { return activeWindow() == m_quickAdd; }, kWindowMilliseconds),
                 qPrintable(activeWindow()));
        saveScreen(QStringLiteral("keys-quick-add-%1.png").arg(step));

        QVERIFY(typeText(line));
        // What was typed shows in the field before it is stored.
        QVERIFY(QTest::qWaitFor([this] { return hasInk(m_quickAdd, QRect(20, 18, 200, 22)); }, kWindowMilliseconds));
        if (!marker.isEmpty()) {
            // The date marker opens the list of date words (Today, Tomorrow) under the caret while
            // the field keeps the focus; Escape closes the list, not the window.
            const QSet<QString> before = programWindows();
            QVERIFY(typeText(marker));
            const QString list = newWindowSince(before);
            QVERIFY2(!list.isEmpty(), "no completion list came");
            QVERIFY(QTest::qWaitFor([&] { return hasInk(list, QRect(QPoint(2, 2), windowSize(list) - QSize(4, 4))); },
                                    kWindowMilliseconds));
            QCOMPARE(activeWindow(), m_quickAdd);
            saveScreen(QStringLiteral("keys-quick-add-completion.png"));
            QVERIFY(pressKeys({QStringLiteral("Escape")}));
            QVERIFY(waitUntilGone(list));
            QCOMPARE(activeWindow(), m_quickAdd);
            QVERIFY(pressKeys(QStringList(marker.size(), QStringLiteral("BackSpace"))));
        }
        QVERIFY(pressKeys({QStringLiteral("shift+Return")}));
        QVERIFY2(waitUntilGone(m_quickAdd), "quick add stayed after Shift+Return");
        QVERIFY(other.text().isEmpty());
        // The Inbox's count changed: the task is in.
        QVERIFY2(QTest::qWaitFor([&] { return inboxCount() != countBefore; }, kWindowMilliseconds), qPrintable(m_output));
        QVERIFY(rowHasInk(SidebarRow::Inbox, 140, 178));
        saveScreen(QStringLiteral("keys-added-%1.png").arg(step));
    }

    // Ctrl+1 picks the Inbox, Ctrl+2…7 the boxes below it, each drawn selected.
    void windowShortcutsPickTheBoxes_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("rowTop");
        const char *const keys[] = {"ctrl+2", "ctrl+3", "ctrl+4", "ctrl+5", "ctrl+6", "ctrl+7"};
        for (int index = 5; index >= 0; --index)
            QTest::newRow(keys[index]) << QString::fromLatin1(keys[index]) << kBoxRowTops[index];
        QTest::newRow("ctrl+1") << QStringLiteral("ctrl+1") << kInboxRowTop;
    }

    void windowShortcutsPickTheBoxes()
    {
        QFETCH(QString, keys);
        QFETCH(int, rowTop);
        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({keys}));
        QVERIFY2(QTest::qWaitFor([&] { return rowIsSelectedAt(rowTop); }, kWindowMilliseconds), qPrintable(keys));
        saveScreen(QStringLiteral("keys-%1.png").arg(keys));
    }

    // A task of the Inbox opened in its pane (a double click on its row); the main window's
    // title strip then shows the way back to the list as a button. Escape outside full screen is
    // taken and does nothing: the pane stays until its way back is clicked.
    void escapeLeavesTheTaskPane()
    {
        QVERIFY(activateMainWindow());
        QVERIFY(QTest::qWaitFor([this] { return rowIsSelectedAt(kInboxRowTop); }, kWindowMilliseconds));
        const auto wayBack = [this] { return buttonFaceColumn(mainWindowPicture().copy(kPathBar)); };
        const auto wayBackShown = [&wayBack] { return wayBack() >= 0; };
        // The Inbox's rows: the last white card under the quick-add line is a task's.
        const QList<QPair<int, int>> rows = whiteCards(kCardColumn, 40);
        QVERIFY2(rows.size() >= 2, "no task rows in the Inbox");
        QVERIFY(!wayBackShown());
        QVERIFY(clickAt(m_mainWindow, kCardColumn, (rows.last().first + rows.last().second) / 2, 1, 2));
        QVERIFY2(QTest::qWaitFor(wayBackShown, kWindowMilliseconds), "no task pane, or no button back to the list");
        saveScreen(QStringLiteral("keys-task-pane.png"));
        QVERIFY(pressKeys({QStringLiteral("Escape")}));
        QVERIFY2(pictureStill(m_mainWindow), "the window kept changing");
        QVERIFY2(wayBackShown(), "Escape closed the task pane");
        QVERIFY(clickAt(m_mainWindow, kPathBar.x() + wayBack() + 20, kPathBar.center().y()));
        QVERIFY2(QTest::qWaitFor([&] { return !wayBackShown(); }, kWindowMilliseconds), "the way back left the task pane open");
        QVERIFY(rowIsSelectedAt(kInboxRowTop));
        saveScreen(QStringLiteral("keys-task-pane-closed.png"));
    }

    // Preferences (Ctrl+,) and the Performance window (the Quorva menu) each close with Escape and
    // with Ctrl+W, which leaves the main window up; the Performance window is named for it.
    void closeKeysCloseTheSecondaryWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keys");
        for (const char *window : {"preferences", "performance"})
            for (const char *keys : {"Escape", "ctrl+w"})
                QTest::addRow("%s %s", window, keys) << QString::fromLatin1(window) << QString::fromLatin1(keys);
    }

    void closeKeysCloseTheSecondaryWindows()
    {
        QFETCH(QString, window);
        QFETCH(QString, keys);
        QVERIFY(activateMainWindow());
        QString opened;
        if (window == QLatin1String("preferences")) {
            const QSet<QString> before = programWindows();
            QVERIFY(pressKeys({QStringLiteral("ctrl+comma")}));
            opened = newWindowSince(before);
        } else {
            // The Quorva menu's Performance, ninth from its bottom.
            QVERIFY(clickAt(m_mainWindow, 28, 18));
            QVERIFY(pressKeys(QStringList(9, QStringLiteral("Up")) + QStringList{QStringLiteral("Return")}));
            opened = waitForWindow(QStringLiteral("Performance"));
        }
        QVERIFY2(!opened.isEmpty(), qPrintable(window));
        QV_EXPECT_ACTIVE(opened, kWindowMilliseconds);
        saveScreen(QStringLiteral("keys-%1-open.png").arg(window));
        QVERIFY(pressKeys({keys}));
        QVERIFY2(waitUntilGone(opened), qPrintable(QStringLiteral("%1 stayed after %2").arg(window, keys)));
        QCOMPARE(visibleWindow(QStringLiteral("Quorva")), m_mainWindow);
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        saveScreen(QStringLiteral("keys-%1-closed-%2.png").arg(window, keys));
    }

    // Ctrl+W puts the main window away with the program still running; the main window's hot key
    // or --show-main brings it back in front.
    void ctrlWHidesAndTheTwinsBringBack_data()
    {
        QTest::addColumn<QString>("hotKey");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("hot key") << QStringLiteral("ctrl+super+m") << QStringList();
        QTest::newRow("--show-main") << QString() << QStringList{QStringLiteral("--show-main")};
    }

    void ctrlWHidesAndTheTwinsBringBack()
    {
        QFETCH(QString, hotKey);
        QFETCH(QStringList, arguments);
        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+w")}));
        QVERIFY(QTest::qWaitFor([] { return visibleWindow(QStringLiteral("Quorva")).isEmpty(); }, kWindowMilliseconds));
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        OtherProgram other;
        QVERIFY(!bringForward(other).isEmpty());
        if (!hotKey.isEmpty())
            QVERIFY(pressKeys({hotKey}));
        else
            QVERIFY(startAgainWith(arguments));
        QVERIFY(QTest::qWaitFor([this] { return visibleWindow(QStringLiteral("Quorva")) == m_mainWindow; }, kWindowMilliseconds));
        QVERIFY(QTest::qWaitFor([this] { return activeWindow() == m_mainWindow; }, kWindowMilliseconds));
        saveScreen(QStringLiteral("keys-shown-again-%1.png").arg(hotKey.isEmpty() ? QStringLiteral("command") : QStringLiteral("hot-key")));
    }

    // The clipboard's hot key, pressed in another program that holds a copied text, makes an Inbox
    // task of it.
    void clipboardHotKeyAddsAnInboxTask()
    {
        OtherProgram other;
        other.setText(kClipboardText);
        QVERIFY(!bringForward(other).isEmpty());
        other.selectAll();
        other.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), kClipboardText);
        const QImage countBefore = inboxCount();
        // This process hands the text over while it waits.
        QVERIFY(pressKeys({QStringLiteral("shift+super+v")}));
        QVERIFY2(QTest::qWaitFor([&] { return inboxCount() != countBefore; }, kWindowMilliseconds), qPrintable(m_output));
        QCOMPARE(other.text(), kClipboardText);   // the key did not paste into the program in front
        saveScreen(QStringLiteral("keys-clipboard-added.png"));
    }

    // Ctrl+R sends the added tasks to the service; Ctrl+Q ends the program, whose store holds them.
    void syncedAndStored()
    {
        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        const auto serviceHas = [this] {
            QHash<QString, QString> tasks;
            for (const nlohmann::json &body : serviceObjects(QStringLiteral("tasks")))
                tasks.insert(textOf(body, "title"), textOf(body, "attribute"));
            return tasks;
        };
        const QStringList titles = {QStringLiteral("Call the plumber"), QStringLiteral("Buy stamps"),
                                    QStringLiteral("Water the plants"), kClipboardText};
        QVERIFY2(QTest::qWaitFor([&] {
                     const QHash<QString, QString> tasks = serviceHas();
                     return std::all_of(titles.begin(), titles.end(), [&tasks](const QString &title) { return tasks.contains(title); });
                 }, 60000),
                 qPrintable(QStringList(serviceHas().keys()).join(QLatin1Char('|'))));
        const QHash<QString, QString> atService = serviceHas();
        QCOMPARE(atService.value(QStringLiteral("Call the plumber")), QStringLiteral("inbox"));
        QCOMPARE(atService.value(QStringLiteral("Buy stamps")), QStringLiteral("inbox"));
        QCOMPARE(atService.value(QStringLiteral("Water the plants")), QStringLiteral("inbox"));
        QCOMPARE(atService.value(kClipboardText), QStringLiteral("inbox"));

        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        const QHash<QString, QString> stored = storedTasks();
        QCOMPARE(stored.value(QStringLiteral("Call the plumber")), QStringLiteral("inbox"));
        QCOMPARE(stored.value(QStringLiteral("Buy stamps")), QStringLiteral("inbox"));
        QCOMPARE(stored.value(QStringLiteral("Water the plants")), QStringLiteral("inbox"));
        QCOMPARE(stored.value(kClipboardText), QStringLiteral("inbox"));
    }
};

QUORVA_TEST_MAIN(tst_QuorvaKeys)
#include "tst_QuorvaKeys_x11.moc"
