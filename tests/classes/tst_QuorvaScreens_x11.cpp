// The program on a desktop, screen by screen: the Account pane shows the local account's task
// mailbox; the preferences window, the task window's reminder list and repeat editor and the
// performance window fit the screen and keep clear of their owners' buttons.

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

    // Every pane of the preferences window in one width, on the screen; the plan and review time
    // list a few rows tall; the Collection Triggers heading with its picture.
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
        const int width = windowGeometry(preferences).width();
        const QStringList titles{QStringLiteral("General"), QStringLiteral("Account"), QStringLiteral("Plan & Review"),
                                 QStringLiteral("Collection Triggers"), QStringLiteral("Shortcuts"), QStringLiteral("Sync"),
                                 QStringLiteral("About")};
        for (int i = 0; i < 7; ++i) {
            QVERIFY(clickAt(preferences, items[i], 20));
            QTRY_COMPARE(xdotool({QStringLiteral("getwindowname"), preferences}), titles[i]);
            // The same width throughout (the frame only grows or shrinks downwards), on the screen.
            QVERIFY2(pictureStill(preferences), "the pane kept changing");
            QCOMPARE(windowGeometry(preferences).width(), width);
            QVERIFY2(screen.contains(windowGeometry(preferences)), qPrintable(describeWindow(preferences)));
            saveScreen(QStringLiteral("fit-preferences-%1.png").arg(i));
            if (i == 3) {
                // The heading's picture: something darker than a faint grey left of the title.
                QVERIFY(hasInk(preferences, QRect((width - 600) / 2 + 30, 65 + 20, 27, 24), 150));
            }
            if (i == 2) {
                // The grid's header row (#E6E6E6) gives its top; Monday's plan time lies under it.
                const QImage picture = windowPicture(preferences);
                const int gridLeft = (width - 587) / 2 + 30;
                int gridTop = -1;
                for (int y = 65; y < picture.height() && gridTop < 0; ++y)
                    if (qGray(picture.pixel(gridLeft + 300, y)) == 0xE6)
                        gridTop = y;
                QVERIFY(gridTop > 0);
                const QString list = clickForPopup(preferences, gridLeft + 122 + 40, gridTop + 35 + 16,
                                                   QStringLiteral("fit-preferences-time-list.png"));
                QVERIFY2(!list.isEmpty(), "no time list");
                const QRect listFrame = windowGeometry(list);
                QVERIFY2(screen.contains(listFrame), qPrintable(describeWindow(list)));
                QVERIFY2(listFrame.height() < 320, qPrintable(describeWindow(list)));
                QVERIFY(pressKeys({QStringLiteral("Escape")}));
                QVERIFY(waitUntilGone(list));
            }
        }
        QVERIFY(pressKeys({QStringLiteral("alt+F4")}));
        QVERIFY(waitUntilGone(preferences));
    }

    // The task window's reminder list (no start: no offered time) and repeat editor open on the
    // screen, inside the main window, clear of Cancel and Save.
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
        const auto clear = [&](const QString &popup) {
            const QRect frame = windowGeometry(popup);
            const QString where = describeWindow(popup) + QStringLiteral(" over ") + describeWindow(editor);
            QVERIFY2(frame.isValid() && screen.contains(frame), qPrintable(where));
            QVERIFY2(main.contains(frame), qPrintable(where));
            QVERIFY2(!frame.intersects(buttons), qPrintable(where));
        };

        const QString reminders = clickForPopup(editor, 200, 275, QStringLiteral("fit-reminders.png"));
        QVERIFY2(!reminders.isEmpty(), "no reminder list");
        clear(reminders);
        // No reminder to list: a note and the add button, no tall empty box.
        QVERIFY2(windowGeometry(reminders).height() < 120, qPrintable(describeWindow(reminders)));
        QVERIFY(hasInk(reminders, QRect(QPoint(4, 4), windowGeometry(reminders).size() - QSize(8, 8)), 160));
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
