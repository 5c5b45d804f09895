// Reminders, the tray item and the service's notices as a user meets them in the program started
// by the run command: a Today task put into the account at the service before start, with a
// reminder at the next minute but one, reaches the desktop's notification service (a fake one on
// the test's private session bus, which the program shares) at its minute; a click on the tray
// icon (trayer, an XEmbed tray) opens the Today popup, where a click on a task's check box
// completes it; a notice the service gives the account is counted on the title bar's bell after a
// sync and announced. The store the program left and the service's copy hold the completed task.
// Without the notification service, a new notice comes in the program's own panel at the top right
// of the screen, clear of the title bar and buttons of the main window standing there.
// A picture of the screen is kept at each step (also in QUORVA_DESKTOP_PNG_DIR when set). Runs
// under an X server with a window manager and a tray, in a private keyring and session bus
// (tests/run-with-xvfb.sh --window-manager --tray tests/run-with-keyring.sh).

#include "DesktopTestFixture.h"

#include "QuorvaFakeNotifications.h"
#include "Reminder.h"


namespace {
constexpr int kWindowMilliseconds = 30000;
// The Today popup's rows: its check boxes' column, the middle of the first task row, the rows' pitch.
constexpr int kCheckBoxX = 30;
constexpr int kFirstRowMiddle = 60;
constexpr int kRowPitch = 38;   // a row and the spacing below it

const QString kReminded = QStringLiteral("Call the plumber");
const QString kTicked = QStringLiteral("Water the plants");
const QString kNoticeTitle = QStringLiteral("Planned maintenance tonight");

bool clickAt(const QString &window, int x, int y)
{
    return xdotoolDoes({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                        QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

// A window's place on the screen and size as the X server has them (xwininfo's absolute corner:
// xdotool's position of a framed window is off by its frame).
QRect screenGeometry(const QString &window)
{
    const QString info = command(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    auto value = [&info](const char *name) {
        const QRegularExpressionMatch match = QRegularExpression(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// The icons trayer holds: the windows below its panel (the sockets it embeds icons in and the
// icons' windows) that have an icon's size.
QStringList trayIcons()
{
    QStringList icons;
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) .*\\s(\\d+)x(\\d+)\\+"));
    // Its panel (the window openbox frames) has the class "trayer".
    const QString trayers = xdotool({QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")});
    for (const QString &trayer : trayers.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString tree = command(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), trayer});
        // The lines after "children:" list what trayer holds.
        const qsizetype children = tree.indexOf(QLatin1String("child"));
        if (children < 0)
            continue;
        for (const QString &line : tree.mid(children).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = child.match(line);
            if (match.hasMatch() && match.captured(2).toInt() >= 16 && match.captured(3).toInt() >= 16)
                icons << QString::number(match.captured(1).toULongLong(nullptr, 16));
        }
    }
    return icons;
}

} // namespace

class tst_QuorvaReminders : public QuorvaDesktopFixture
{
    Q_OBJECT

    QuorvaTest::FakeNotificationService m_notifications;
    QString m_remindedId;
    QString m_tickedId;
    QDateTime m_reminderTime;

    std::optional<SyncServiceStore::Account> serviceAccount(SyncServiceStore &store)
    {
        QString error;
        if (!store.open(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")), &error)) {
            qWarning() << error;
            return {};
        }
        return store.account(command(QStringLiteral("id"), {QStringLiteral("-un")}) + QStringLiteral("@quorva.localhost"));
    }

    // Two tasks planned for today at the service; the first with a popup reminder at `when`.
    bool seedTodayTasks(const QDateTime &when)
    {
        SyncServiceStore store;
        const std::optional<SyncServiceStore::Account> account = serviceAccount(store);
        if (!account)
            return false;
        const QVDate now = QVDate::now();
        std::vector<nlohmann::json> bodies;
        for (const QString &title : {kReminded, kTicked}) {
            Task task;
            task.setUuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
            task.setCreated(now);
            task.setUpdated(now);
            task.setTitle(title);
            task.setAttribute(QVTaskAttributePlan);
            task.setStartAt(QVDate::fromDateTime(when));
            task.setAllday(false);
            if (title == kReminded) {
                auto reminder = std::make_shared<Reminder>();
                reminder->setMode(QString(Reminder::ModePopup));
                reminder->setTime(QVDate::fromDateTime(when));
                reminder->setAbsoluteReminder();
                task.setReminders({reminder});
                m_remindedId = task.uuid();
            } else {
                m_tickedId = task.uuid();
            }
            bodies.push_back(task.toDictionary());
        }
        store.addObjects(account->uuid, QStringLiteral("tasks"), bodies);
        return true;
    }

    // The service's copy of a task; null when missing.
    nlohmann::json serviceTask(const QString &taskId) const
    {
        try {
            SQLite::Database db(QDir(serviceDataFolder()).filePath(QStringLiteral("service.sqlite")).toStdString(),
                                SQLite::OPEN_READONLY);
            db.setBusyTimeout(2000);
            SQLite::Statement query(db, "SELECT body FROM objects WHERE kind = 'tasks' AND uuid = ?");
            query.bind(1, taskId.toStdString());
            if (query.executeStep())
                return nlohmann::json::parse(query.getColumn(0).getString(), nullptr, false);
        } catch (const std::exception &) {
        }
        return {};
    }

    bool serviceTaskCompleted(const QString &taskId) const
    {
        const nlohmann::json body = serviceTask(taskId);
        return body.is_object() && body.contains("completed") && body["completed"].is_number()
               && body["completed"].get<double>() > 0;
    }

    // The recorded notifications whose summary is `summary`.
    QList<QuorvaTest::FakeNotificationService::Notification> notificationsTitled(const QString &summary) const
    {
        QList<QuorvaTest::FakeNotificationService::Notification> found;
        for (const auto &notification : m_notifications.notifications())
            if (notification.summary == summary)
                found << notification;
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        prepareDesktop();
        QVERIFY2(m_notifications.start(), "the notification service's name is taken on this bus");
        QVERIFY2(!xdotool({QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^trayer$")}).isEmpty(),
                 "no tray: run through tests/run-with-xvfb.sh --window-manager --tray");
    }
    void cleanup()
    {
        keepProgramLogsOfAFailure();
        keepTracesOfAFailure();
    }
    void cleanupTestCase()
    {
        stopRunCommand();
        m_notifications.stop();
    }

    // The account exists once the run command ran; then it gets two Today tasks at the service,
    // one reminding at the start of the minute after next, which the next start downloads and plans.
    void remindsAtItsMinute()
    {
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        const QDateTime now = QDateTime::currentDateTime();
        m_reminderTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(120);
        QVERIFY(seedTodayTasks(m_reminderTime));
        startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow, QStringLiteral("0"),
                             QStringLiteral("40")}));
        clickRow(SidebarRow::Today);
        QVERIFY2(QTest::qWaitFor([this] { return rowHasInk(SidebarRow::Today, 140, 178); }, kStartMilliseconds),
                 qPrintable(m_output));
        saveScreen(QStringLiteral("reminders-today.png"));
        QVERIFY2(QDateTime::currentDateTime() < m_reminderTime, "the program started after the reminder's minute");
        QVERIFY2(notificationsTitled(kReminded).isEmpty(), "reminded before its minute");

        QVERIFY2(QTest::qWaitFor([this] { return !notificationsTitled(kReminded).isEmpty(); }, 150000),
                 qPrintable(m_output));
        const QDateTime arrived = QDateTime::currentDateTime();
        QVERIFY2(arrived >= m_reminderTime && arrived < m_reminderTime.addSecs(15),
                 qPrintable(arrived.toString(Qt::ISODate) + QStringLiteral(" for ") + m_reminderTime.toString(Qt::ISODate)));
        const auto reminded = notificationsTitled(kReminded).first();
        QCOMPARE(reminded.appName, QStringLiteral("Quorva"));
        QCOMPARE(reminded.hints.value(QStringLiteral("QVTaskId")).toString(), m_remindedId);
        QVERIFY(reminded.actions.contains(QStringLiteral("default")));
        // Once only.
        QCOMPARE(notificationsTitled(kReminded).size(), 1);
    }

    // A click on the tray icon opens the Today popup under it, listing both tasks; a click on a
    // task's check box completes it.
    void trayPopupCompletesATask()
    {
        QStringList icons;
        if (!QTest::qWaitFor([&icons] { return !(icons = trayIcons()).isEmpty(); }, kWindowMilliseconds)) {
            // What the screen holds, beside the failure's picture.
            const QString folder = qEnvironmentVariable("QUORVA_DESKTOP_PNG_DIR");
            QFile tree(QDir(folder.isEmpty() ? QuorvaTest::homeDirectory() : folder).filePath(QStringLiteral("windows.txt")));
            if (tree.open(QIODevice::WriteOnly))
                tree.write(command(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}).toUtf8());
            QFAIL("no icon in the tray");
        }
        const QString icon = icons.first();
        const QRect iconRect = DesktopWindows::windowGeometry(icon);
        QVERIFY2(iconRect.width() > 0, qPrintable(icon));
        saveScreen(QStringLiteral("tray-icon.png"));
        QVERIFY(clickAt(icon, iconRect.width() / 2, iconRect.height() / 2));
        QString popup;
        QVERIFY2(QTest::qWaitFor([&popup] { return !(popup = visibleWindow(QStringLiteral("Quorva Today"))).isEmpty(); },
                                 kWindowMilliseconds),
                 "no Today popup");
        const QRect popupRect = DesktopWindows::windowGeometry(popup);
        // Under the icon, at the screen's top right.
        QVERIFY2(popupRect.top() >= iconRect.bottom() - 1 && popupRect.left() < iconRect.center().x()
                     && popupRect.right() > iconRect.center().x(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(popupRect.x()).arg(popupRect.y()).arg(popupRect.width()).arg(popupRect.height())));
        // The fade-in ends at full opacity (the property goes or holds its highest value).
        QVERIFY(QTest::qWaitFor([&popup] {
            const QString opacity = command(QStringLiteral("xprop"), {QStringLiteral("-id"), popup,
                                                                      QStringLiteral("_NET_WM_WINDOW_OPACITY")});
            return !opacity.contains(QLatin1Char('=')) || opacity.endsWith(QLatin1String("4294967295"));
        }, 10000));
        saveScreen(QStringLiteral("tray-popup.png"));
        const QImage before = DesktopWindows::windowPicture(popup);
        QVERIFY(before.save(QDir(QuorvaTest::homeDirectory()).filePath(QStringLiteral("popup-before.png"))));

        // The second task's check box: below the header, the second row.
        QVERIFY(clickAt(popup, kCheckBoxX, kFirstRowMiddle + kRowPitch));
        QVERIFY2(QTest::qWaitFor([this] { return serviceTaskCompleted(m_tickedId); }, kStartMilliseconds),
                 "the completed task did not reach the service");
        QVERIFY(!serviceTaskCompleted(m_remindedId));
        // The popup stays open and shrinks by the row it no longer lists.
        QVERIFY2(QTest::qWaitFor([&] { return DesktopWindows::windowGeometry(popup).height() == popupRect.height() - kRowPitch; },
                                 kWindowMilliseconds),
                 qPrintable(QString::number(DesktopWindows::windowGeometry(popup).height())));
        saveScreen(QStringLiteral("tray-popup-ticked.png"));
    }

    // A notice the service gives the account: after a sync (Ctrl+R) the bell shows its badge and
    // the program announces it once.
    void countsAServiceNotice()
    {
        {
            SyncServiceStore store;
            const std::optional<SyncServiceStore::Account> account = serviceAccount(store);
            QVERIFY(account);
            QVERIFY(!store.addNotice(account->uuid, kNoticeTitle, QStringLiteral("From 22:00 to 23:00.")).isEmpty());
        }
        const QString newNotice = QStringLiteral("New Notice");
        QVERIFY(notificationsTitled(newNotice).isEmpty());
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        QVERIFY2(QTest::qWaitFor([&] { return !notificationsTitled(newNotice).isEmpty(); }, kStartMilliseconds),
                 qPrintable(m_output));
        QCOMPARE(notificationsTitled(newNotice).first().body, QStringLiteral("1 new notice"));
        const int width = DesktopWindows::windowGeometry(m_mainWindow).width();
        QVERIFY2(QTest::qWaitFor([&] { return DesktopWindows::hasRed(mainWindowPicture(), QRect(width - 115, 0, 60, 36)); }, 10000),
                 "no badge on the bell");
        saveScreen(QStringLiteral("notice-badge.png"));
        // A second sync brings nothing new: no second announcement.
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
        QCOMPARE(notificationsTitled(newNotice).size(), 1);
        QCOMPARE(notificationsTitled(kReminded).size(), 1);
    }

    // The store the program left: the ticked task completed, the reminded one open with its
    // reminder.
    void storeHoldsWhatWasDone()
    {
        TaskPtr ticked, reminded;
        QVERIFY(withProgramStore([&] {
            ticked = QVDatabase::current()->dbTask().findById(m_tickedId, QString());
            reminded = QVDatabase::current()->dbTask().findById(m_remindedId, QString());
        }));
        QVERIFY(ticked && reminded);
        QVERIFY(!ticked->completed().isNull());
        QVERIFY(reminded->completed().isNull());
        QCOMPARE(reminded->reminders().size(), 1);
        QCOMPARE(reminded->reminders().first()->time().toDateTime(), m_reminderTime);
    }

    // No notification service: a new notice after a sync comes in the program's own panel. The
    // main window stands at the screen's top right, where the panels go: the panel keeps clear of
    // its title bar (the window manager's frame with its buttons and the window's own strip).
    void ownPanelKeepsClearOfTheTitleBar()
    {
        m_notifications.stop();
        const QString panelNotice = QStringLiteral("Office closed on Friday");
        {
            SyncServiceStore store;
            const std::optional<SyncServiceStore::Account> account = serviceAccount(store);
            QVERIFY(account);
            QVERIFY(!store.addNotice(account->uuid, panelNotice, QStringLiteral("All day.")).isEmpty());
        }
        startRunCommand();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect client = screenGeometry(m_mainWindow);
        // The frame's extents: left, right, top, bottom (none for a window without one).
        const QString extents = command(QStringLiteral("xprop"), {QStringLiteral("-id"), m_mainWindow,
                                                                  QStringLiteral("_NET_FRAME_EXTENTS")});
        QStringList sides = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (sides.size() != 4)
            sides = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        const int left = sides[0].trimmed().toInt(), right = sides[1].trimmed().toInt(), top = sides[2].trimmed().toInt();
        QVERIFY(xdotoolDoes({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindow,
                             QString::number(screen.width() - client.width() - left - right), QStringLiteral("0")}));
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, 20000);
        // The start's download or this sync brings the notice.
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+r")}));
        // The panel: the window of the program that is 300 by 65.
        QString panel;
        QVERIFY2(QTest::qWaitFor([&] {
            for (const QString &window : DesktopWindows::programWindows())
                if (DesktopWindows::windowSize(window) == QSize(300, 65))
                    panel = window;
            return !panel.isEmpty();
        }, kStartMilliseconds), qPrintable(m_output));
        const QRect moved = screenGeometry(m_mainWindow);
        const QRect titleBar(moved.left() - left, moved.top() - top, moved.width() + left + right, top + 36);
        QVERIFY2(titleBar.right() >= screen.width() - 60, qPrintable(describeWindow(m_mainWindow)));
        // Its place settles once the window's move has reached the program.
        QVERIFY2(QTest::qWaitFor([&] { return !screenGeometry(panel).intersects(titleBar); }, 10000),
                 qPrintable(describeWindow(panel) + QStringLiteral(" over ") + describeWindow(m_mainWindow)));
        const QRect placed = screenGeometry(panel);
        QVERIFY2(screen.contains(placed), qPrintable(describeWindow(panel)));
        QCOMPARE(placed.right(), screen.width() - 51);   // 50 from the right edge, as always
        saveScreen(QStringLiteral("own-panel-beside-the-title-bar.png"));
        QVERIFY(xdotoolDoes({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
        expectRunCommandEnded();
    }
};

QUORVA_TEST_MAIN(tst_QuorvaReminders)
#include "tst_QuorvaReminders_x11.moc"
