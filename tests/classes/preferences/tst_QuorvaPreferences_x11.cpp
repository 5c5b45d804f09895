// The preferences as a user meets them in the program started by the run command: Ctrl+, and the
// title strip's menu (Preferences…) each open the window at General; there the time format is
// switched to 12 hours and the week made to start on Saturday, which the account file holds at
// once and the service's copy of the account after a sync (Ctrl+R); after Quit (Ctrl+Q) and a new
// start the pane shows both again, its working-hours times in 12-hour form. In the Shortcuts pane
// a hot key recorded with real keys (Ctrl+Alt+J for Open Quorva) is stored in the user defaults
// and brings the hidden main window back. In the Account pane a new nickname typed and Sign Out
// clicked: the nickname is saved for the leaving user (account file, one account update queued in
// the store), the program signs out once and shows the login window, nothing else of it stays.
// A picture of the screen is kept at each step (also in QUORVA_DESKTOP_PNG_DIR when set). Input
// goes through the X server as real key presses and clicks (xdotool, through XTest). Runs under an
// X server with a window manager and a private keyring (tests/run-with-xvfb.sh --window-manager
// tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "QVOperation.h"
#include "QVPropertyList.h"

#include <QElapsedTimer>
#include <QSettings>

using namespace DesktopPreferences;
using namespace DesktopWindows;

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kNickname = QStringLiteral("Quinn");

// The preferences window as the program lays it out beyond the General pane: in the Shortcuts
// pane the first recorder field (Open Quorva); in the Account pane the nickname field. The
// Shortcuts pane (480 wide) sits in the middle of the wider window.
constexpr QPoint kOpenQuorvaField(210 + 30, 24 + 11);
constexpr int kShortcutsPaneWidth = 480;
constexpr QPoint kNicknameField(222 + 100, 24 + 13);

// The signed-in user's store folder (the one that holds the store); empty when none.
QString programStoreFolder()
{
    const QDir data(QVStandardPaths::quorvaDirectory());
    for (const QString &folder : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(data.filePath(folder + QStringLiteral("/Quorva.sqlite"))))
            return data.filePath(folder);
    return QString();
}

// What the account file of the signed-in user holds (empty before it is written).
QVariantMap accountFile()
{
    const QString folder = programStoreFolder();
    if (folder.isEmpty())
        return {};
    return QVPropertyList::readFile(QDir(folder).filePath(QStringLiteral("account.xml"))).value_or(QVariantMap());
}

// The stored hot keys, read afresh from the user defaults' file.
QVariantMap storedHotKeys()
{
    const QSettings defaults(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Quorva/Quorva.conf")),
                             QSettings::IniFormat);
    return defaults.value(QStringLiteral("QuorvaHotKey")).toMap();
}

} // namespace

class tst_QuorvaPreferences : public QuorvaDesktopFixture
{
    Q_OBJECT

    QString m_preferences;   // the preferences window while it shows
    QList<QImage> m_generalAfter;   // the General pane's formats and hours after the change

    bool activateMainWindow()
    {
        return xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow})
               && QTest::qWaitFor([this] { return activeWindow() == m_mainWindow; }, kWindowMilliseconds);
    }

    // Waits for the preferences window showing the pane of that title, in front and drawn: a window
    // is mapped and active before its first paint reaches the screen, so a picture taken at once may
    // show the bare background (the tool bar's seven items are the sign of the first paint).
    bool preferencesShow(const QString &title)
    {
        m_preferences = waitForWindow(title);
        return !m_preferences.isEmpty() && QTest::qWaitFor([this] { return activeWindow() == m_preferences; }, kWindowMilliseconds)
               && QTest::qWaitFor([this] { return toolbarItemCentres(m_preferences).size() == 7; }, kWindowMilliseconds);
    }

    // Ctrl+, in the main window; the window at General.
    bool openPreferencesByKey()
    {
        return activateMainWindow() && pressKeys({QStringLiteral("ctrl+comma")}) && preferencesShow(kGeneral);
    }

    // Closes the preferences window through the window manager (Alt+F4), as a user would.
    void closePreferences()
    {
        QVERIFY(QTest::qWaitFor([this] { return activeWindow() == m_preferences; }, kWindowMilliseconds));
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY2(waitUntilGone(m_preferences), "the preferences window stayed");
        m_preferences.clear();
    }

    // Clicks the tool bar's item of the pane (its place among the seven) and waits for its title.
    void choosePane(int index, const QString &title)
    {
        const QList<int> centres = toolbarItemCentres(m_preferences);
        QVERIFY2(centres.size() == 7, qPrintable(QStringLiteral("%1 items found").arg(centres.size())));
        QVERIFY(clickAt(m_preferences, centres[index], 20));
        QVERIFY2(QTest::qWaitFor([&] { return visibleWindow(title) == m_preferences; }, kWindowMilliseconds), qPrintable(title));
        // The title changes first; the panes then cross-fade while the window resizes, and at the
        // end the window takes the focus back, which would undo a click made before then.
        QVERIFY2(pictureStill(m_preferences), "the pane kept changing");
    }

    QImage preferencesPicture() const
    {
        return windowPicture(m_preferences);
    }

    // The General pane as drawn where the choices show: the marks of the first time format
    // (24-hour) and of the first week start (Saturday), and the working hours' times.
    QList<QImage> formatsAndHours() const
    {
        // The pointer off the controls, which a hover would draw otherwise.
        const QSize size = windowSize(m_preferences);
        xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), m_preferences, QStringLiteral("8"),
                     QString::number(size.height() - 8)});
        const QImage picture = preferencesPicture();
        return {picture.copy(kControlLeft, kToolbarHeight + kTimeFormatRow, 16, kRowControlHeight),
                picture.copy(kControlLeft, kToolbarHeight + kWeekStartRow, 16, kRowControlHeight),
                picture.copy(kControlLeft, kToolbarHeight + kWorkingHoursRow, 240, kRowControlHeight)};
    }
    QImage workingHours() const
    {
        return preferencesPicture().copy(kControlLeft, kToolbarHeight + kWorkingHoursRow, 240, kRowControlHeight);
    }

    // The account's profile at the service.
    nlohmann::json serviceProfile() const
    {
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT profile FROM accounts");
            if (query.executeStep())
                return nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
        } catch (const std::exception &) {
        }
        return nlohmann::json();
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
        saveScreen(QStringLiteral("preferences-started.png"));
    }

    // Ctrl+, and the title strip's menu (Preferences…, third from its end) open the window at General.
    void opensAtGeneral_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("ctrl+comma") << false;
        QTest::newRow("menu") << true;
    }

    void opensAtGeneral()
    {
        QFETCH(bool, fromMenu);
        QVERIFY(activateMainWindow());
        if (fromMenu) {
            const QSet<QString> before = programWindows();
            QVERIFY(clickAt(m_mainWindow, 28, 18));
            const QString menu = newWindowSince(before);
            QVERIFY2(!menu.isEmpty(), "the menu did not open");
            saveScreen(QStringLiteral("preferences-menu.png"));
            QVERIFY(pressKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")}));
            QVERIFY(waitUntilGone(menu));
        } else {
            QVERIFY(pressKeys({QStringLiteral("ctrl+comma")}));
        }
        QVERIFY2(preferencesShow(kGeneral), qPrintable(m_output));
        QVERIFY(hasInk(m_preferences, QRect(20, kToolbarHeight + 24, 190, kRowControlHeight)));
        saveScreen(QStringLiteral("preferences-general-%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
        closePreferences();
    }

    // 12-hour times and a week from Saturday: the pane redraws its times, the account file holds
    // both at once, the service's copy after Ctrl+R.
    void generalFormatsChanged()
    {
        QVERIFY(openPreferencesByKey());
        const QVariantMap before = accountFile();
        QCOMPARE(before.value(QStringLiteral("time_format")).toInt(), 24);
        QVERIFY(before.value(QStringLiteral("week_start")).toString() != QLatin1String("Saturday"));
        const QList<QImage> shownBefore = formatsAndHours();
        const QImage hoursBefore = workingHours();
        saveScreen(QStringLiteral("preferences-general-before.png"));

        // The 24-hour choice, then the arrow key to the 12-hour one beside it; the Saturday choice.
        QVERIFY(clickAt(m_preferences, kControlLeft + 7, kToolbarHeight + kTimeFormatRow + kRowControlHeight / 2));
        QVERIFY(pressKeys({QStringLiteral("Right")}));
        QVERIFY2(QTest::qWaitFor([&] { return workingHours() != hoursBefore; }, kWindowMilliseconds),
                 "the working hours kept their 24-hour times");
        QVERIFY(clickAt(m_preferences, kControlLeft + 7, kToolbarHeight + kWeekStartRow + kRowControlHeight / 2));
        QVERIFY2(QTest::qWaitFor([] {
                     const QVariantMap account = accountFile();
                     return account.value(QStringLiteral("time_format")).toInt() == 12
                            && account.value(QStringLiteral("week_start")).toString() == QLatin1String("Saturday");
                 }, kWindowMilliseconds),
                 qPrintable(QVariant(accountFile()).toString()));
        saveScreen(QStringLiteral("preferences-general-changed.png"));
        closePreferences();
        // Shown again (the choice with the focus no longer framed), it shows the new choices.
        QVERIFY(openPreferencesByKey());
        m_generalAfter = formatsAndHours();
        QVERIFY(m_generalAfter[0] != shownBefore[0]);   // 24-hour no longer marked
        QVERIFY(m_generalAfter[1] != shownBefore[1]);   // Saturday marked
        QVERIFY(m_generalAfter[2] != shownBefore[2]);   // 12-hour times
        closePreferences();

        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([this] {
                     const nlohmann::json profile = serviceProfile();
                     return profile.is_object() && profile.value("week_start", std::string()) == "Saturday"
                            && profile.value("time_format", 0) == 12;
                 }, 60000),
                 serviceProfile().dump().c_str());
    }

    // After Quit and a new start, the pane shows the new formats, and the account file still holds them.
    void formatsKeptAfterRestart()
    {
        QVERIFY(!m_generalAfter.isEmpty());
        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        const QVariantMap stored = accountFile();
        QCOMPARE(stored.value(QStringLiteral("time_format")).toInt(), 12);
        QCOMPARE(stored.value(QStringLiteral("week_start")).toString(), QStringLiteral("Saturday"));

        startRunCommand();
        saveScreen(QStringLiteral("preferences-restarted.png"));
        QVERIFY(openPreferencesByKey());
        QVERIFY2(QTest::qWaitFor([this] { return formatsAndHours() == m_generalAfter; }, kWindowMilliseconds),
                 "the pane does not show the formats chosen before");
        saveScreen(QStringLiteral("preferences-general-restarted.png"));
    }

    // Open Quorva recorded as Ctrl+Alt+J with real keys: stored, and it brings the main window back.
    void hotKeyRecorded()
    {
        if (m_preferences.isEmpty())
            QVERIFY(openPreferencesByKey());
        choosePane(4, QStringLiteral("Shortcuts"));
        saveScreen(QStringLiteral("preferences-shortcuts.png"));
        const int paneLeft = (windowSize(m_preferences).width() - kShortcutsPaneWidth) / 2;
        QVERIFY(clickAt(m_preferences, paneLeft + kOpenQuorvaField.x(), kToolbarHeight + kOpenQuorvaField.y()));
        saveScreen(QStringLiteral("preferences-shortcuts-recording.png"));
        QVERIFY(pressKeys({QStringLiteral("ctrl+alt+j")}));
        QVERIFY2(QTest::qWaitFor([] { return storedHotKeys().value(QStringLiteral("MainWindow_String")).toString() == QStringLiteral("⌃⌥J"); },
                                 kWindowMilliseconds),
                 qPrintable(storedHotKeys().value(QStringLiteral("MainWindow_String")).toString()));
        const QVariantMap stored = storedHotKeys();
        QCOMPARE(stored.value(QStringLiteral("MainWindow_KeyCode")).toUInt(), 38u);           // J
        QCOMPARE(stored.value(QStringLiteral("MainWindow_ModifierFlags")).toUInt(), 0xC0000u);  // Control, Option
        // The other two keep their keys.
        QCOMPARE(stored.value(QStringLiteral("QuickAdd_String")).toString(), QStringLiteral("⌥⌘S"));
        QCOMPARE(stored.value(QStringLiteral("AutoFill_String")).toString(), QStringLiteral("⇧⌘V"));
        saveScreen(QStringLiteral("preferences-shortcuts-recorded.png"));
        closePreferences();

        // Ctrl+W puts the main window away; the new key brings it back in front.
        QVERIFY(activateMainWindow());
        QVERIFY(pressKeys({QStringLiteral("ctrl+w")}));
        QVERIFY(QTest::qWaitFor([] { return visibleWindow(QStringLiteral("Quorva")).isEmpty(); }, kWindowMilliseconds));
        QVERIFY(pressKeys({QStringLiteral("ctrl+alt+j")}));
        QVERIFY2(QTest::qWaitFor([this] { return visibleWindow(QStringLiteral("Quorva")) == m_mainWindow; }, kWindowMilliseconds),
                 "the recorded key did not bring the main window");
        QVERIFY(QTest::qWaitFor([this] { return activeWindow() == m_mainWindow; }, kWindowMilliseconds));
        saveScreen(QStringLiteral("preferences-hot-key-used.png"));
    }

    // A nickname typed in the Account pane and Sign Out: saved for the leaving user, one sign-out,
    // the login window alone on screen.
    void signOutFromAccount()
    {
        QVERIFY(openPreferencesByKey());
        choosePane(1, QStringLiteral("Account"));
        saveScreen(QStringLiteral("preferences-account.png"));
        QVERIFY(clickAt(m_preferences, kNicknameField.x(), kToolbarHeight + kNicknameField.y(), 1, 3));
        QVERIFY(typeText(kNickname));
        const QSize size = windowSize(m_preferences);
        // Sign Out: the last control, centred, 24 above the bottom edge.
        QVERIFY(clickAt(m_preferences, size.width() / 2, size.height() - 24 - 12));
        const QString login = waitForWindow(QStringLiteral("Sign In"));
        QVERIFY2(!login.isEmpty(), qPrintable(m_output));
        saveScreen(QStringLiteral("preferences-signed-out.png"));
        QVERIFY(waitUntilGone(m_preferences));
        QVERIFY(QTest::qWaitFor([] { return visibleWindow(QStringLiteral("Quorva")).isEmpty(); }, kWindowMilliseconds));
        QCOMPARE(programWindows(), QSet<QString>{login});
        QVERIFY2(m_run.state() == QProcess::Running, qPrintable(m_output));
        QCOMPARE(accountFile().value(QStringLiteral("nickname")).toString(), kNickname);

        // Closing the login window ends the program; its store holds the one account update.
        QVERIFY(QTest::qWaitFor([&] { return activeWindow() == login; }, kWindowMilliseconds));
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        expectRunCommandEnded();
        qint64 updates = -1;
        const QString email = command(QStringLiteral("id"), {QStringLiteral("-un")}) + QStringLiteral("@quorva.localhost");
        QVERIFY(withProgramStore([&updates, &email] {
            updates = SQLiteManager::countWithSql(
                QStringLiteral("select count(*) from ZOperationLogs where zitemid=? and zoptype=?"), {email, qint64(OpTypeUpdate)});
        }));
        QCOMPARE(updates, 1);
    }
};

QUORVA_TEST_MAIN(tst_QuorvaPreferences)
#include "tst_QuorvaPreferences_x11.moc"
