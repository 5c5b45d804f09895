// The popups of QVDropWindowManager under a real window manager (openbox): Escape takes a popup
// off the screen whenever it comes, also before the manager has put the popup up (which then
// must not put it up after all and take the keyboard), and the window under it gets the keyboard
// back and takes clicks at once. Ten popups in a row each time, as the race is one of timing.
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWViewController.h"
#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"

#include <QLabel>
#include <QProcess>

namespace {

bool xdotool(const QStringList &arguments)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), arguments);
    return run.waitForFinished(10000) && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

// Whether the X server shows the window (mapped, its parents too).
bool viewable(WId id)
{
    QProcess run;
    run.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    if (!run.waitForFinished(10000))
        return false;
    return QString::fromLocal8Bit(run.readAllStandardOutput()).contains(QLatin1String("IsViewable"));
}

// The top window under the pointer once it is at (x, y), as the X server has it now (the window
// manager's frame of a window).
WId windowUnder(int x, int y)
{
    QProcess run;
    run.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                          QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!run.waitForFinished(10000))
        return 0;
    const QStringList lines = QString::fromLocal8Bit(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("WINDOW=")))
            return line.mid(7).toULongLong();
    }
    return 0;
}

class Clicks : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

class TestQVDropWindowManagerWm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapeTakesThePopupAway_data()
    {
        // 0: the release reaches the popup before any event is read; 1: typed right after; 2:
        // typed once the popup shows.
        QTest::addColumn<int>("when");
        QTest::newRow("before the manager puts it up") << 0;
        QTest::newRow("at once") << 1;
        QTest::newRow("once it shows") << 2;
    }

    void escapeTakesThePopupAway()
    {
        QFETCH(int, when);
        Clicks window;
        window.setWindowTitle(QStringLiteral("Popups"));
        window.setGeometry(100, 100, 500, 300);
        QPalette white = window.palette();
        white.setColor(QPalette::Window, Qt::white);
        window.setPalette(white);
        window.setAutoFillBackground(true);
        auto *target = new QLabel(QStringLiteral("2 reminders"), &window);
        target->setGeometry(180, 20, 120, 20);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The window manager takes a popup's frame down a little after the popup went; a click
        // before that reaches the frame, not the window.
        const QPoint inside(100 + 240, 100 + 60);
        const WId windowFrame = windowUnder(inside.x(), inside.y());
        QVERIFY(windowFrame != 0);

        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        for (int round = 0; round < 10; ++round) {
            KWViewController content;
            content.view()->resize(140, 80);
            auto *text = new QLabel(QStringLiteral("12/17/2026 00:00"), content.view());
            text->setGeometry(13, 16, 114, 20);
            KXMoveableWindow *popup = manager.popupViewController(&content, target, QVDropWindowManager::AlignCenter,
                                                                  KWColor::whiteColorWithAlpha(0.96f), 4, false);
            QVERIFY(popup);
            const WId id = popup->winId();
            if (when == 2)
                QVERIFY(QTest::qWaitFor([id] { return viewable(id); }, 10000));
            if (when == 0) {
                // The release of an Escape typed while the popup was asked for.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(popup, &release);
            } else {
                QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            }
            QTRY_VERIFY(!popup->isVisible());
            QTRY_VERIFY2(!viewable(id), qPrintable(QStringLiteral("round %1").arg(round)));
            QTRY_VERIFY2(window.isActiveWindow(), qPrintable(QStringLiteral("round %1: the keyboard stays away").arg(round)));
            const int presses = window.presses;
            QTRY_COMPARE_WITH_TIMEOUT(windowUnder(inside.x(), inside.y()), windowFrame, 10000);
            QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
            QTRY_COMPARE(window.presses, presses + 1);
            QVERIFY2(!viewable(id), qPrintable(QStringLiteral("round %1, after the click").arg(round)));
        }
    }
};

QUORVA_TEST_MAIN(TestQVDropWindowManagerWm)
#include "tst_QVDropWindowManager_wm_x11.moc"
