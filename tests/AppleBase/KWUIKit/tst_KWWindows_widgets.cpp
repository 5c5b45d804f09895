/*
 * Checks the kit's windows and panels without needing a window manager to place them: the
 * background they paint, their answers about key and main state, key reporting, focus after a
 * click and the palette. Background tests fill an image with the window's brush and read pixels
 * from it, since the corner radius is part of the brush's picture. A colour call builds that
 * picture at the window's current size, so the order of resizing, radius and colour matters in
 * these tests. Two recorders, one a delegate and one a window subclass, log keys for comparison.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWPanel.h"
#include "KWWindow.h"
#include "KXCanBecomeMainPanel.h"
#include "KXKeyNotMainWindow.h"
#include "KXMoveableWindow.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// What the window paints behind its content, as an image of its size.
QImage backgroundOf(KWBackgroundWindow &window)
{
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A texture brush repeats from the image's origin, so a window larger than the brush's picture
    // shows several tiles.
    painter.fillRect(image.rect(), window.backgroundBrush());
    return image;
}

class KeyRecorder : public KXMoveableWindowDelegate
{
public:
    QList<int> keys;
    void KXWindowPostKeyDownEvent(KXMoveableWindow *, QKeyEvent *event) override { keys.append(event->key()); }
};

// Records whether the window's own handling still saw the key after the delegate.
class RecordingWindow : public KXMoveableWindow
{
public:
    QList<int> handled;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base class runs first, and the key is added once it returns. An equal list in the
        // delegate and here means that each key went through both.
        KXMoveableWindow::keyPressEvent(event);
        handled.append(event->key());
    }
};

} // namespace

class TestKWWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundedBackground_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<bool>("cornerClear");
        QTest::newRow("radius 10 leaves the corners clear") << 10.0 << true;
        QTest::newRow("no radius is a plain rectangle") << 0.0 << false;
    }

    void roundedBackground()
    {
        QFETCH(qreal, radius);
        QFETCH(bool, cornerClear);
        KWWindow window;
        window.resize(60, 40);
        window.setBackgroundColor(KWColorFromRGB(0x2A2A2A), radius);
        QCOMPARE(window.cornerRadius(), radius);
        QImage image = backgroundOf(window);
        // QColor built from a QRgb drops the alpha, so this compares the colour alone; the
        // corner's alpha is checked separately.
        QCOMPARE(QColor(image.pixel(30, 20)), KWColorFromRGB(0x2A2A2A));
        QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, cornerClear);
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));

        // A later colour keeps the radius.
        window.setBackgroundColor(KWColorFromRGB(0xFF0000));
        image = backgroundOf(window);
        QCOMPARE(QColor(image.pixel(30, 20)), KWColorFromRGB(0xFF0000));
        QCOMPARE(qAlpha(image.pixel(0, 0)) == 0, cornerClear);
    }

    // The radius takes effect only with the next background colour, because that call builds the
    // picture. The corner stays at alpha 255 after the radius is set and falls to 0 once the same
    // white is set again.
    void radiusAloneRepaintsNothing()
    {
        KWPanel panel;
        panel.resize(40, 40);
        panel.setBackgroundColor(KWColorWhite());
        panel.setCornerRadius(8);
        QVERIFY(qAlpha(backgroundOf(panel).pixel(0, 0)) == 255);
        panel.setBackgroundColor(KWColorWhite());
        QCOMPARE(qAlpha(backgroundOf(panel).pixel(0, 0)), 0);
    }

    void grownWindowKeepsTheOldImage()
    {
        KXMoveableWindow window;
        window.resize(40, 30);
        // Has to come after the first resize, as the picture gets the window's size at this
        // moment: 40 by 30.
        window.setBackgroundColor(KWColorFromRGBA(0x2A2A2A, 0.96f), 10);
        window.resize(80, 30);
        // The image of 40 points is tiled: at x = 40 a new rounded corner begins.
        const QImage image = backgroundOf(window);
        // Column 40 is column 0 of the second tile, so its clear corner shows in the middle of the
        // window's top edge.
        QCOMPARE(qAlpha(image.pixel(40, 0)), 0);
        // Column 60 is column 20 of the second tile, well inside it. The colour is slightly
        // see-through, so the check is for more than 0 and not for 255.
        QVERIFY(qAlpha(image.pixel(60, 15)) > 0);
    }

    void patternBackgroundKeepsSquareCorners()
    {
        KXMoveableWindow window;
        window.resize(40, 40);
        window.setBackgroundWithPatternImageName(QStringLiteral("btn-process-mid-ori"));
        QCOMPARE(window.backgroundBrush().style(), Qt::TexturePattern);
        const QImage image = backgroundOf(window);
        QCOMPARE(image.pixelColor(0, 0), image.pixelColor(1, 0));   // the tile repeats, no corner
        QVERIFY(image.pixelColor(0, 10).alpha() == 255);
        window.setBackgroundWithPatternImageName(QStringLiteral("no-such-image"));
        // An unknown name clears the brush; the earlier pattern does not stay.
        QCOMPARE(window.backgroundBrush().style(), Qt::NoBrush);
    }

    void keyAndMainAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("canBecomeMain");
        QTest::newRow("window") << "KWWindow" << true;
        QTest::newRow("panel") << "KWPanel" << false;
        QTest::newRow("moveable") << "KXMoveableWindow" << false;
        QTest::newRow("key not main") << "KXKeyNotMainWindow" << false;
        QTest::newRow("main panel") << "KXCanBecomeMainPanel" << true;
    }

    void keyAndMainAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(bool, canBecomeMain);
        // Held by the common base, so the answers below are asked through the same interface for
        // every kind. The last branch takes any name not listed before it, so a new kind needs its
        // own branch.
        std::unique_ptr<KWBackgroundWindow> window;
        if (kind == "KWWindow")
            window = std::make_unique<KWWindow>();
        else if (kind == "KWPanel")
            window = std::make_unique<KWPanel>();
        else if (kind == "KXMoveableWindow")
            window = std::make_unique<KXMoveableWindow>();
        else if (kind == "KXKeyNotMainWindow")
            window = std::make_unique<KXKeyNotMainWindow>();
        else
            window = std::make_unique<KXCanBecomeMainPanel>();
        QVERIFY(window->canBecomeKeyWindow());
        QCOMPARE(window->canBecomeMainWindow(), canBecomeMain);
    }

    void moveableWindowReportsKeysThenHandlesThem()
    {
        RecordingWindow window;
        KeyRecorder recorder;
        window.setDelegate(&recorder);
        QTest::keyClick(&window, Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(recorder.keys, (QList<int>{Qt::Key_Return, Qt::Key_Escape}));
        QCOMPARE(window.handled, recorder.keys);
    }

    void backgroundClickEndsEditing()
    {
        KXMoveableWindow window;
        window.resize(200, 100);
        auto *field = new QLineEdit(&window);
        field->setGeometry(10, 10, 100, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        // Without this wait the checks at the end would also pass if the field had never had the
        // focus.
        QTRY_VERIFY(field->hasFocus());
        // The point is outside the field, which covers 10 to 109 across and 10 to 33 down, so the
        // window itself gets the press.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 80));
        QVERIFY(!field->hasFocus());
        // Null means that the focus was dropped altogether and not moved to another widget.
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    void moveableWindowLooksActive()
    {
        KXMoveableWindow window;
        auto *button = new QPushButton(QStringLiteral("OK"), &window);
        QPalette palette = window.palette();
        // The two groups get different colours so that the result shows which one the button uses.
        palette.setColor(QPalette::Active, QPalette::ButtonText, KWColorFromRGB(0x123456));
        palette.setColor(QPalette::Inactive, QPalette::ButtonText, KWColorFromRGB(0xAAAAAA));
        window.setPalette(palette);
        QVERIFY(window.isKeyWindow());
        // The button's inactive colour has become the active one, so it looks the same when the
        // window is not active. Code that sets an inactive colour on such a window will not see it
        // in its children.
        QCOMPARE(button->palette().color(QPalette::Inactive, QPalette::ButtonText), KWColorFromRGB(0x123456));
    }

    void presentToActiveSpaceKeepsOtherBits()
    {
        KWWindow window;
        // An unrelated bit set beforehand. The result has to be this value, 128, joined with the
        // new flag, which fails if the call overwrites the property.
        window.setProperty("KWCollectionBehavior", 1 << 7);
        KWWindow::presentWindowToActiveSpace(&window);
        QCOMPARE(KWWindow::collectionBehavior(&window), (1 << 7) | KWWindow::CollectionBehaviorMoveToActiveSpace);
        QVERIFY(window.isVisible());
    }
};

QUORVA_TEST_MAIN(TestKWWindows)
#include "tst_KWWindows_widgets.moc"
