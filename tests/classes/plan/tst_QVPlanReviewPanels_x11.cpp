// The prompt panel and the setup panel on a real X server, read back from the screen's pixels and
// saved for a look (QUORVA_SHELL_PNG_DIR): the background is white, not the black of a missing
// compositor, and the title and buttons are drawn.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "QVPlanReviewAlertWindowController.h"
#include "QVPlanReviewInitWindowController.h"
#include "QVPropertyList.h"

#include <QScreen>
#include <QtTest>

namespace {
// Reads the area from the screen, not from the widget, so the result is what the X server really
// shows. The frame geometry includes any window decoration, and the image then is larger than the
// panel.
QImage screenPixels(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

// Near white is enough: each channel may fall short by up to 14.
bool whiteAt(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// True at the first pixel darker than mid grey. QRect's bottom() and right() are the last points
// inside the area, hence the <= in both loops.
bool inkIn(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}
} // namespace

class TestQVPlanReviewPanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVPropertyList::sharedInstanceReset();
    }
    void cleanup() { RuleTest::closeRuleStore(); }

    void promptPanel_data()
    {
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("picture");
        QTest::newRow("plan") << int(QVPlanReviewAlertWindowController::DailyPlan) << QStringLiteral("prompt-panel-x11.png");
        QTest::newRow("review") << int(QVPlanReviewAlertWindowController::DailyReview)
                                << QStringLiteral("prompt-panel-review-x11.png");
    }
    void promptPanel()
    {
        QFETCH(int, userType);
        QFETCH(QString, picture);
        QVPlanReviewAlertWindowController panel(userType, nullptr);
        // Keeps the whole panel on the screen, since only what lies there can be read back.
        panel.move(100, 100);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QImage pixels;
        // An exposed window may not have been painted yet, so the grab is repeated until the title
        // shows ink. The size is compared first, so inkIn() never reads outside a smaller image.
        QTRY_VERIFY((pixels = screenPixels(&panel)).size() == panel.size() && inkIn(pixels, QRect(60, 20, 220, 22)));
        // Row 50 lies between the title area, which ends at 41, and the button area, which starts
        // at 60, so only background is expected there.
        QVERIFY(whiteAt(pixels, panel.width() / 2, 50));
        QVERIFY(inkIn(pixels, QRect(100, 60, 140, 30)));   // "Start Now"
        QVERIFY(pixels.save(QDir(qEnvironmentVariable("QUORVA_SHELL_PNG_DIR", QuorvaTest::homeDirectory())).filePath(picture)));
    }

    void setupPanel_data()
    {
        QTest::addColumn<bool>("simple");
        QTest::newRow("full") << false;
        QTest::newRow("simple") << true;
    }
    void setupPanel()
    {
        QFETCH(bool, simple);
        QVPlanReviewInitWindowController panel(simple);
        panel.move(100, 100);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QImage pixels;
        // As in promptPanel(), the grab is repeated until the title is drawn; the last one stays
        // in `pixels` for the check and the picture below.
        QTRY_VERIFY((pixels = screenPixels(&panel)).size() == panel.size() && inkIn(pixels, QRect(190, 32, 180, 18)));
        QVERIFY(whiteAt(pixels, 100, panel.height() / 2));
        QVERIFY(pixels.save(QDir(qEnvironmentVariable("QUORVA_SHELL_PNG_DIR", QuorvaTest::homeDirectory()))
                                .filePath(simple ? QStringLiteral("setup-simple-x11.png") : QStringLiteral("setup-full-x11.png"))));
    }
};

QUORVA_TEST_MAIN(TestQVPlanReviewPanels)
#include "tst_QVPlanReviewPanels_x11.moc"
