// The program on a desktop, screen by screen: the Account pane shows the local account's task
// mailbox; the preferences window fits each pane, and its time menus, the task window's reminder
// list and repeat editor and the performance window lie on the screen, clear of their owners'
// buttons.

#include "DesktopTestFixture.h"

using namespace DesktopWindows;

class TestQuorvaScreens : public QuorvaDesktopFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { prepareDesktop(); }
    void cleanup() { keepAllTracesOfAFailure(); }
    void cleanupTestCase() { stopRunCommand(); }

    // The account button opens the Account pane; the task mailbox row shows an address.
    void accountPaneShowsTheTaskMailbox()
    {
        startRunCommand();
        const QSize size = windowSize(m_mainWindow);
        QVERIFY(clickAt(m_mainWindow, size.width() - 55, 18));
        const QString pane = waitForWindow(QStringLiteral("Account"));
        QVERIFY(!pane.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return windowSize(pane).height() > 300; }, kWindowMilliseconds));
        saveScreen(QStringLiteral("screens-account.png"));
        const QImage picture = windowPicture(pane);
        QVERIFY(!picture.isNull());
        // The address right of its label, and the blue Add to Contacts link after it.
        bool address = false, link = false;
        for (int y = 272; y < 292 && y < picture.height(); ++y) {
            for (int x = 222; x < 570 && x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                if (x < 360 && qGray(colour.rgb()) < 120)
                    address = true;
                if (x >= 380 && colour.blue() > colour.red() + 60)
                    link = true;
            }
        }
        QVERIFY2(address, "no task mailbox address");
        QVERIFY2(link, "no Add to Contacts link");
    }

    // The preferences window re-fitted to every pane, its width too, on the screen; the plan and
    // review time menu on the screen.
    void preferencesFit()
    {
        if (m_run.state() != QProcess::Running)
            startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        QVERIFY(pressKeys({QStringLiteral("ctrl+comma")}));
        const QString preferences = waitForWindow(QStringLiteral("General"));
        QVERIFY(!preferences.isEmpty());
        QList<int> items;
        QVERIFY(QTest::qWaitFor([&] { return (items = toolbarItemCentres(preferences)).size() == 7; }, kWindowMilliseconds));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QStringList titles{QStringLiteral("General"), QStringLiteral("Account"), QStringLiteral("Plan & Review"),
                                 QStringLiteral("Collection Triggers"), QStringLiteral("Shortcuts"), QStringLiteral("Sync"),
                                 QStringLiteral("About")};
        for (int i = 0; i < 7; ++i) {
            QVERIFY(clickAt(preferences, items[i], 20));
            QTRY_COMPARE(xdotool({QStringLiteral("getwindowname"), preferences}), titles[i]);
            // On the screen, as wide as the pane: General's 600, the plan and review pane's 587
            // (weekdays only).
            QVERIFY2(pictureStill(preferences), "the pane kept changing");
            QVERIFY2(screen.contains(windowGeometry(preferences)), qPrintable(describeWindow(preferences)));
            if (i == 0 || i == 2)
                QCOMPARE(windowGeometry(preferences).width(), i == 0 ? 600 : 587);
            saveScreen(QStringLiteral("fit-preferences-%1.png").arg(i));
            if (i == 2) {
                const int width = windowGeometry(preferences).width();
                // The grid's header row (#E6E6E6) gives its top; Monday's plan time lies under it.
                const QImage picture = windowPicture(preferences);
                const int gridLeft = (width - 587) / 2 + 30;
                int gridTop = -1;
                for (int y = 65; y < picture.height() && gridTop < 0; ++y)
                    if (qGray(picture.pixel(gridLeft + 300, y)) == 0xE6)
                        gridTop = y;
                QVERIFY(gridTop > 0);
                const QString menu = clickForPopup(preferences, gridLeft + 122 + 40, gridTop + 35 + 16,
                                                   QStringLiteral("fit-preferences-time-menu.png"));
                QVERIFY2(!menu.isEmpty(), "no time menu");
                QVERIFY2(screen.contains(windowGeometry(menu)), qPrintable(describeWindow(menu)));
                QVERIFY(pressKeys({QStringLiteral("Escape")}));
                QVERIFY(waitUntilGone(menu));
            }
        }
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(preferences));
    }

    // The task window's reminder list (no start: no offered time, a note in the list) and repeat
    // editor open on the screen, clear of Cancel and Save; the repeat editor inside the main window.
    void taskWindowPopupsFit()
    {
        if (m_run.state() != QProcess::Running)
            startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        const QString editor = openFromBottomBar(SidebarRow::Inbox, false, QStringLiteral("New Task"));
        QVERIFY(!editor.isEmpty());
        QVERIFY(showAllTaskRows(editor));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect main = windowGeometry(m_mainWindow);
        const QRect window = windowGeometry(editor);
        // Cancel and Save at the window's bottom right.
        const QRect buttons(window.right() - 199, window.bottom() - 37, 190, 26);
        // `inMain`: inside the main window too.
        const auto clear = [&](const QString &popup, bool inMain = true) {
            const QRect frame = windowGeometry(popup);
            const QString where = describeWindow(popup) + QStringLiteral(" over ") + describeWindow(editor);
            QVERIFY2(frame.isValid() && screen.contains(frame), qPrintable(where));
            QVERIFY2(!inMain || main.contains(frame), qPrintable(where));
            QVERIFY2(!frame.intersects(buttons), qPrintable(where));
        };

        const QString reminders = clickForPopup(editor, 200, 275, QStringLiteral("fit-reminders.png"));
        QVERIFY2(!reminders.isEmpty(), "no reminder list");
        // Its 240-high list may reach below the main window.
        clear(reminders, false);
        // The list 240 high whatever it holds; with no reminder, the note in its first row's place.
        QVERIFY2(windowGeometry(reminders).height() > 240, qPrintable(describeWindow(reminders)));
        QVERIFY(hasInk(reminders, QRect(20, 6, windowGeometry(reminders).width() - 40, 28), 160));
        QVERIFY(clickAt(editor, 300, 20));   // the title: a press outside closes the list
        QVERIFY(waitUntilGone(reminders));

        // The repeat field opens the mode list and its detail beside it; Weekly makes the detail tall.
        QSet<QString> before = programWindows();
        QVERIFY(clickAt(editor, 200, 239));
        QString modes;
        QVERIFY(QTest::qWaitFor([&] {
            for (const QString &popup : programWindows())
                if (!before.contains(popup) && popup != editor && windowSize(popup).width() == 150)
                    modes = popup;
            return !modes.isEmpty();
        }, kWindowMilliseconds));
        before = programWindows();
        QVERIFY(clickAt(modes, 60, 30));
        QString detail;
        QVERIFY(QTest::qWaitFor([&] {
            for (const QString &popup : programWindows())
                if (!before.contains(popup) && windowSize(popup) == QSize(400, 114))
                    detail = popup;
            return !detail.isEmpty();
        }, kWindowMilliseconds));
        saveScreen(QStringLiteral("fit-repeat-weekly.png"));
        clear(modes);
        clear(detail);
        // Beside the mode list, within the task window's width.
        QVERIFY2(windowGeometry(detail).left() > windowGeometry(modes).right(), qPrintable(describeWindow(detail)));
        QVERIFY2(windowGeometry(detail).right() <= window.right(), qPrintable(describeWindow(detail)));
        QVERIFY(clickAt(editor, 300, 20));
        QVERIFY(waitUntilGone(modes));
        QVERIFY(clickFromCornerUntilGone(editor, 155, 25));   // Cancel
    }

    // The performance window (the title bar menu's Performance, ninth from the bottom) lies on the
    // screen.
    void performanceFits()
    {
        if (m_run.state() != QProcess::Running)
            startRunCommand();
        QVERIFY(xdotoolDoes({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow}));
        QV_EXPECT_ACTIVE(m_mainWindow, kWindowMilliseconds);
        const QString performance = openPerformanceFromMenu();
        QVERIFY(!performance.isEmpty());
        QV_EXPECT_ACTIVE(performance, kWindowMilliseconds);
        QVERIFY2(QGuiApplication::primaryScreen()->geometry().contains(windowGeometry(performance)),
                 qPrintable(describeWindow(performance)));
        QTRY_VERIFY(hasInk(performance, QRect(20, 60, windowSize(performance).width() - 40, 200)));
        saveScreen(QStringLiteral("fit-performance.png"));
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(performance));
    }
};

QUORVA_TEST_MAIN(TestQuorvaScreens)
#include "tst_QuorvaScreens_x11.moc"
