#include "QuorvaTest.h"

#include "QVNotificationPanel.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindow>

// The program's own notification panels on a real X server with a 1280 x 1024 screen (no window
// manager): where the stack puts them, what a click does to the others, and how the stack keeps
// clear of the title bars of the program's windows.
class TestQVNotificationPanel : public QObject
{
    Q_OBJECT

    // The tops of the panels on screen, oldest first, as the X server has them, and their titles.
    static QList<int> tops(const QVNotificationPanelManager &manager)
    {
        QList<int> list;
        for (QVNotificationPanel *panel : manager.panels())
            list << panel->windowHandle()->geometry().top();
        return list;
    }
    static QStringList titles(const QVNotificationPanelManager &manager)
    {
        QStringList list;
        for (QVNotificationPanel *panel : manager.panels())
            list << panel->title();
        return list;
    }
    static void showPanels(QVNotificationPanelManager &manager, int count)
    {
        for (int i = 1; i <= count; ++i) {
            QVNotificationPanel *panel =
                manager.createAndShowNotificationWithTitle(QStringLiteral("Reminder %1").arg(i), QStringLiteral("Starts at: 10:%1").arg(i));
            QVERIFY(QTest::qWaitForWindowExposed(panel));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
    }

    void stack_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one") << 1 << QList<int>{35} << QStringList{"Reminder 1"};
        QTest::newRow("two") << 2 << QList<int>{105, 35} << QStringList{"Reminder 1", "Reminder 2"};
        QTest::newRow("three") << 3 << QList<int>{175, 105, 35} << QStringList{"Reminder 1", "Reminder 2", "Reminder 3"};
        QTest::newRow("four") << 4 << QList<int>{245, 175, 105, 35}
                              << QStringList{"Reminder 1", "Reminder 2", "Reminder 3", "Reminder 4"};
        QTest::newRow("five") << 5 << QList<int>{315, 245, 175, 105, 35}
                              << QStringList{"Reminder 1", "Reminder 2", "Reminder 3", "Reminder 4", "Reminder 5"};
        QTest::newRow("six: the lowest goes") << 6 << QList<int>{315, 245, 175, 105, 35}
                                              << QStringList{"Reminder 2", "Reminder 3", "Reminder 4", "Reminder 5", "Reminder 6"};
    }

    // A new panel takes the top, 50 from the right edge and 35 from the top; older ones move down
    // by 70; five stay on screen.
    void stack()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, tops);
        QFETCH(QStringList, titles);
        QVNotificationPanelManager manager;
        showPanels(manager, count);
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), tops);
        QCOMPARE(TestQVNotificationPanel::titles(manager), titles);
        for (QVNotificationPanel *panel : manager.panels()) {
            QCOMPARE(panel->windowHandle()->geometry().left(), 930);
            QCOMPARE(panel->size(), QSize(300, 65));
            QVERIFY(panel->windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(panel->windowFlags() & Qt::FramelessWindowHint);
        }
        if (count == 5) {
            // A picture of the stack as the screen shows it.
            QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
            if (folder.isEmpty())
                folder = QuorvaTest::homeDirectory();
            QDir().mkpath(folder);
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 900, 0, 380, 420);
            QVERIFY(shot.save(QDir(folder).filePath("notification-panels.png")));
        }
    }

    void click_data()
    {
        QTest::addColumn<int>("clicked");   // index among three, oldest first
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("middle: the lowest moves up") << 1 << QList<int>{105, 35} << QStringList{"Reminder 1", "Reminder 3"};
        QTest::newRow("lowest: no other moves") << 0 << QList<int>{105, 35} << QStringList{"Reminder 2", "Reminder 3"};
        QTest::newRow("newest: both move up") << 2 << QList<int>{105, 35} << QStringList{"Reminder 1", "Reminder 2"};
    }

    // A clicked panel slides off past the right edge and goes; the older ones below it close the
    // gap.
    void click()
    {
        QFETCH(int, clicked);
        QFETCH(QList<int>, tops);
        QFETCH(QStringList, titles);
        QVNotificationPanelManager manager;
        showPanels(manager, 3);
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), (QList<int>{175, 105, 35}));
        QPointer<QVNotificationPanel> target = manager.panels().at(clicked);
        QSignalSpy closed(&manager, &QVNotificationPanelManager::panelClosed);
        QTest::mouseClick(target.data(), Qt::LeftButton, {}, QPoint(150, 30));
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), tops);
        QCOMPARE(TestQVNotificationPanel::titles(manager), titles);
        QVERIFY(closed.wait(2000));
        QTRY_VERIFY(!target);   // closed and deleted
    }

    void keepClearOfTitleBars_data()
    {
        QTest::addColumn<QRect>("window");     // a window of the program, shown before the panels
        QTest::addColumn<int>("newestTop");    // where the top panel of three goes
        // No WM here: the window's title bar is the 36-pixel strip at the top of its own area.
        QTest::newRow("left of the stack: the design's place") << QRect(0, 0, 800, 500) << 35;
        QTest::newRow("at the top right: below its strip") << QRect(700, 0, 580, 500) << 41;
        QTest::newRow("lower down: below its strip") << QRect(900, 150, 380, 400) << 191;
        QTest::newRow("under the stack: the design's place") << QRect(900, 400, 380, 300) << 35;
    }

    // The stack moves down below the title strip of a window it would cover, and comes back up
    // when the window goes.
    void keepClearOfTitleBars()
    {
        QFETCH(QRect, window);
        QFETCH(int, newestTop);
        QWidget other;
        other.setWindowTitle(QStringLiteral("Other window"));
        other.setGeometry(window);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QVNotificationPanelManager manager;
        showPanels(manager, 3);
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), (QList<int>{newestTop + 140, newestTop + 70, newestTop}));
        const QRect strip(other.frameGeometry().topLeft(), QSize(other.frameGeometry().width(), 36));
        for (QVNotificationPanel *panel : manager.panels())
            QVERIFY(!panel->frameGeometry().intersects(strip));
        if (QTest::currentDataTag() == QByteArray("at the top right: below its strip")) {
            QString folder = qEnvironmentVariable("QUORVA_SHELL_PNG_DIR");
            if (folder.isEmpty())
                folder = QuorvaTest::homeDirectory();
            QDir().mkpath(folder);
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0, 680, 0, 600, 420).save(
                QDir(folder).filePath("notification-panels-beside-a-window.png")));
        }
        // The window moves away: the stack follows back to its place.
        other.hide();
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), (QList<int>{175, 105, 35}));
        // Shown again while the panels are up: they step aside once more.
        other.show();
        QTRY_COMPARE(TestQVNotificationPanel::tops(manager), (QList<int>{newestTop + 140, newestTop + 70, newestTop}));
    }

    // A title bar low on the screen takes the stack no further than the screen's bottom edge.
    void stackStopsAtTheScreensBottom()
    {
        const QVNotificationPanelManager manager;
        const QList<QRect> bars = {QRect(0, 30, 1280, 970)};
        QCOMPARE(manager.clearanceBelow(bars, 5), 1024 - 35 - (65 + 4 * 70));
        QCOMPARE(manager.clearanceBelow(bars, 1), 1024 - 35 - 65);
        QCOMPARE(manager.clearanceBelow({}, 5), 0);
    }

    // Empty lines stay empty; a long message is cut at the tail.
    void texts()
    {
        QVNotificationPanelManager manager;
        QVNotificationPanel *panel = manager.createAndShowNotificationWithTitle(QString(), QString(60, QLatin1Char('x')));
        QList<QLabel *> labels = panel->findChildren<QLabel *>();
        labels.removeIf([](QLabel *label) { return !label->pixmap().isNull(); });
        std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->text(), QString());
        QVERIFY(labels[1]->text().endsWith(QChar(0x2026)));
        QCOMPARE(labels[0]->geometry(), QRect(48, 5, 230, 22));
        QCOMPARE(labels[1]->geometry(), QRect(48, 25, 230, 22));
    }
};

QUORVA_TEST_MAIN(TestQVNotificationPanel)
#include "tst_QVNotificationPanel_x11.moc"
