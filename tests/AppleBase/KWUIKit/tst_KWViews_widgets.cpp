/*
 * Draws small widgets into images and checks single pixels, sizes, positions and recorded delegate
 * calls against expected values. Each slot ending in `_data` fills a table, and the slot of the
 * same name without the ending runs once per row and fetches that row's columns. Two helpers turn
 * a widget into an image and read a pixel from it, while small delegate classes log what they are
 * asked so that a test can compare the log afterwards. Each test builds its own objects, so no
 * test depends on what another left behind.
 */
#include "QuorvaTest.h"

#include "KWColor.h"
#include "KWFlippedView.h"
#include "KWMaskView.h"
#include "KWPasteboardTypes.h"
#include "KWScrollView.h"
#include "KWStretchableImage.h"
#include "KWView.h"
#include "QVDashLine.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

namespace {

QImage render(QWidget &view)
{
    QImage image(view.size(), QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without this fill the alpha checks would read
    // leftover memory.
    image.fill(Qt::transparent);
    // DrawWindowBackground is left out of the flags, so Qt does not paint the palette's background
    // first. A pixel that the view leaves alone keeps alpha 0, and the open edge and dash gap
    // tests depend on that.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

class DataDelegate : public KWViewDelegate
{
public:
    QStringList asked;
    // Echoes the type's name as its data, so the bytes that come back tell which type was asked
    // for.
    std::optional<QByteArray> kwViewProvideDataForPasteboard(KWView *, const QString &type) override
    {
        asked.append(type);
        return type.toUtf8();
    }
};

// Records the presses and keys that reach it.
class Catcher : public QWidget
{
public:
    QList<Qt::MouseButton> presses;
    int keys = 0;

protected:
    // Qt delivers mouse and key events already accepted, and neither handler ignores them. An
    // event that climbs up from a child therefore ends here and is counted once.
    void mousePressEvent(QMouseEvent *event) override { presses.append(event->button()); }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

class WheelTaker : public KWScrollViewDelegate
{
public:
    int wheels = 0;
    // Returning true takes the wheel event away from the scroll view, which then must not move its
    // scroll bar.
    bool scrollViewDidScrollWheel(KWScrollView *, QWheelEvent *) override
    {
        ++wheels;
        return true;
    }
};

// A 12 by 12 picture: red caps of 3 points at every corner, green edges, a blue centre.
QPixmap ninePartPicture()
{
    QImage image(12, 12, QImage::Format_ARGB32);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Columns 0 to 2 and 9 to 11 are the caps, which leaves 6 columns between them; rows
            // are split the same way. So (1, 1) is red, (5, 1) is green and (5, 5) is blue.
            const bool edgeX = x < 3 || x >= 9;
            const bool edgeY = y < 3 || y >= 9;
            image.setPixelColor(x, y, edgeX && edgeY ? Qt::red : (edgeX || edgeY ? Qt::green : Qt::blue));
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

class TestKWViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradientOrFlat_data()
    {
        QTest::addColumn<QColor>("end");
        QTest::addColumn<bool>("flat");
        QTest::newRow("equal colours: flat") << QColor(Qt::red) << true;
        // An invalid colour stands for an end colour that is never set: the test then skips the
        // setter.
        QTest::newRow("start only: flat") << QColor() << true;
        QTest::newRow("two colours: a gradient") << QColor(Qt::blue) << false;
    }

    void gradientOrFlat()
    {
        QFETCH(QColor, end);
        QFETCH(bool, flat);
        KWView view(QRect(0, 0, 40, 40), false);
        view.setBackgroundColor(Qt::green);   // ignored while the gradient is on
        view.setStartColor(Qt::red);
        if (end.isValid())
            view.setEndColor(end);
        // A start colour alone is enough to turn the gradient on, even when the result looks flat.
        QVERIFY(view.isGradient());
        const QImage image = render(view);
        // Red, blue and their blends have no green part, so any green here would come from the
        // background colour.
        QCOMPARE(at(image, 20, 20).green(), 0);
        // Compares both ends of the middle row. With no angle set the gradient has to change along
        // x, so the two pixels differ exactly when there are two different colours.
        QCOMPARE(at(image, 0, 20) == at(image, 39, 20), flat);
        if (flat)
            QCOMPARE(at(image, 0, 0), QColor(Qt::red));
    }

    // Angle 90 runs from the bottom up in an unflipped view and from the top down in a flipped
    // one.
    void gradientAngle_data()
    {
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<bool>("startAtBottom");
        QTest::newRow("unflipped") << false << true;
        QTest::newRow("flipped") << true << false;
    }

    void gradientAngle()
    {
        QFETCH(bool, flipped);
        QFETCH(bool, startAtBottom);
        KWView view(QRect(0, 0, 40, 40), flipped);
        view.setStartColor(Qt::red);
        view.setEndColor(Qt::blue);
        view.setAngle(90);
        const QImage image = render(view);
        // Image rows count downwards, so row 39 is the bottom on screen. More red there than in
        // row 0 means that the red start colour lies at the bottom.
        QCOMPARE(at(image, 20, 39).red() > at(image, 20, 0).red(), startAtBottom);
    }

    // The band and the open border edge lie at the maximum y: on top of an unflipped view, at the
    // bottom of a flipped one.
    void bandAndOpenEdge_data()
    {
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<int>("bandY");
        QTest::addColumn<int>("bodyY");
        // The band is 10 points high. Unflipped it covers image rows 0 to 9, so row 5 is inside it
        // and row 34 is body; flipped it covers rows 30 to 39 and the two swap.
        QTest::newRow("unflipped") << false << 5 << 34;
        QTest::newRow("flipped") << true << 34 << 5;
    }

    void bandAndOpenEdge()
    {
        QFETCH(bool, flipped);
        QFETCH(int, bandY);
        QFETCH(int, bodyY);
        KWView view(QRect(0, 0, 60, 40), flipped);
        view.setBackgroundColor(Qt::white);
        view.setRoundCorner(true);
        view.setDisableHeight(10);
        QImage image = render(view);
        QCOMPARE(at(image, 30, bandY), KWColorFromRGB(0xF7F7F7));
        QCOMPARE(at(image, 30, bodyY), QColor(Qt::white));

        // A second view without band or background, so that an unpainted edge shows as alpha 0
        // instead of being covered by a fill.
        KWView bordered(QRect(0, 0, 60, 40), flipped);
        bordered.setBorderColor(Qt::black);
        // Setting a border colour is enough to switch the border on.
        QVERIFY(bordered.showBorder());
        image = render(bordered);
        // `bandY < bodyY` tells whether the maximum y is at the top on screen. Unflipped, 5 < 34
        // holds, so row 0 is open and row 39 is drawn; flipped, 34 < 5 fails and the rows change
        // places.
        QCOMPARE(at(image, 30, bandY < bodyY ? 0 : 39).alpha(), 0);     // the open edge
        QCOMPARE(at(image, 30, bandY < bodyY ? 39 : 0), QColor(Qt::black));
        QCOMPARE(at(image, 0, 20), QColor(Qt::black));
        QCOMPARE(at(image, 59, 20), QColor(Qt::black));
    }

    void readOnlyWithoutBand()
    {
        // Without a band the first rounded rectangle is 15 points taller than the view, so only
        // its corners at y = 0 (the bottom on screen) are rounded.
        KWView view(QRect(0, 0, 60, 40), false);
        view.setBackgroundColor(Qt::white);
        view.setRoundCorner(true);
        const QImage image = render(view);
        // The shape is 40 + 15 = 55 points tall, so its upper corners fall outside the view and
        // this pixel is fully covered.
        QCOMPARE(at(image, 0, 0), QColor(Qt::white));
        // Asks only for less than full cover, because a smoothed corner pixel need not be wholly
        // clear.
        QVERIFY(at(image, 0, 39).alpha() < 255);
    }

    void dragDataAsksTheDelegatePerType()
    {
        KWView view(QRect(0, 0, 20, 20), true);
        DataDelegate delegate;
        // The caller owns the returned object, hence the unique_ptr. The view must outlive it,
        // since data is fetched through the view on request.
        std::unique_ptr<KWDragMimeData> data(view.createDragData());
        QCOMPARE(data->formats(), (QStringList{KWPasteboardTypes::TypeText, KWPasteboardTypes::TypePrivate}));
        QVERIFY(data->data(KWPasteboardTypes::TypeText).isEmpty());   // no delegate: no data

        // The delegate is set after the drag data was made and still gets the requests below. The
        // data is thus produced lazily, when a drop target asks, and not when the drag starts.
        view.setKwViewDelegate(&delegate);
        QCOMPARE(data->data(KWPasteboardTypes::TypePrivate), KWPasteboardTypes::TypePrivate.toUtf8());
        QCOMPARE(data->data(KWPasteboardTypes::TypeText), KWPasteboardTypes::TypeText.toUtf8());
        QVERIFY(data->data(QStringLiteral("text/uri-list")).isEmpty());
        // The log follows the order of the requests. The URI list is not in it, so a type that was
        // not offered never reaches the delegate, and the first text request came before there was
        // a delegate.
        QCOMPARE(delegate.asked, (QStringList{KWPasteboardTypes::TypePrivate, KWPasteboardTypes::TypeText}));
    }

    void acceptedDrops_data()
    {
        QTest::addColumn<bool>("privateType");
        QTest::addColumn<bool>("fromInside");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own drag") << true << true << true;
        QTest::newRow("private type from outside") << true << false << false;
        QTest::newRow("plain text from inside") << false << true << false;
        QTest::newRow("plain text from outside") << false << false << false;
    }

    void acceptedDrops()
    {
        QFETCH(bool, privateType);
        QFETCH(bool, fromInside);
        QFETCH(bool, accepted);
        QMimeData data;
        // Text is present in every row, so text alone must never make a drop acceptable.
        data.setText(QStringLiteral("x"));
        if (privateType)
            data.setData(KWPasteboardTypes::TypePrivate, QByteArray());
        // Qt gives a drop a source object only when the drag began in the same application. Any
        // object will do here, because only null or not null differs between the rows.
        QObject source;
        // Both conditions are needed: the private type must be present and the source must not be
        // null. Only the first row has both.
        QCOMPARE(KWView::acceptsDrop(&data, fromInside ? &source : nullptr), accepted);
    }

    void maskStopsTheLeftButtonAndKeys()
    {
        Catcher content;
        content.resize(100, 100);
        auto *button = new QPushButton(QStringLiteral("Under"), &content);
        button->setGeometry(10, 10, 80, 30);
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto *mask = new KWMaskView(QRect(0, 0, 100, 100), false, &content);
        mask->raise();
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));

        // The point lies over the button, which spans 10 to 89 across and 10 to 39 down. Qt passes
        // an ignored event on to the parent, so the mask has to accept the press and the key to
        // keep them from `content`.
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(mask, Qt::Key_A);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(content.presses.isEmpty());
        QCOMPARE(content.keys, 0);
        // The right button is let through: the mask leaves the event unaccepted and it climbs to
        // `content`, which records it.
        QTest::mouseClick(mask, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(content.presses, (QList<Qt::MouseButton>{Qt::RightButton}));
    }

    void flippedViewDashedBorder()
    {
        KWFlippedView view;
        view.resize(40, 20);
        view.setBackgroundColor(Qt::white);
        view.setBorderColor(Qt::black);
        view.setBordered(true);
        view.setBorderedWithDashline(true);
        const QImage image = render(view);
        // 3 on, 2 off along the top edge.
        QCOMPARE(at(image, 1, 0).red() < 128, true);
        QCOMPARE(at(image, 4, 0).red() > 128, true);
        QCOMPARE(at(image, 20, 10), QColor(Qt::white));
    }

    void dashLineColour_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("none: the default") << QColor() << KWColorFromRGB(0xA8B1BB);
        QTest::newRow("given") << QColor(Qt::red) << QColor(Qt::red);
    }

    void dashLineColour()
    {
        QFETCH(QColor, color);
        QFETCH(QColor, drawn);
        // The factory hands over a widget without a parent, so the test has to delete it.
        std::unique_ptr<QVDashLine> line(QVDashLine::horizonLineWithFrame(QRect(0, 0, 10, 1), color));
        QVERIFY(line->isHorizontal());
        const QImage image = render(*line);
        QCOMPARE(at(image, 0, 0), drawn);
        // Pixels 0, 1 and 2 show a pattern of one on and one off, and the gap is left transparent
        // instead of being filled.
        QCOMPARE(at(image, 1, 0).alpha(), 0);
        QCOMPARE(at(image, 2, 0), drawn);
        std::unique_ptr<QVDashLine> vertical(QVDashLine::verticalLineWithFrame(QRect(0, 0, 1, 10)));
        QVERIFY(!vertical->isHorizontal());
    }

    void slices_data()
    {
        QTest::addColumn<KWEdgeInsets>("insets");
        QTest::addColumn<QList<QSize>>("sizes");
        // Sizes run row by row from the top left slice to the bottom right one. With caps of 3 the
        // centre is 12 - 3 - 3 = 6 in both directions.
        QTest::newRow("caps of 3") << KWEdgeInsets{3, 3, 3, 3}
            << QList<QSize>{{3, 3}, {6, 3}, {3, 3}, {3, 6}, {6, 6}, {3, 6}, {3, 3}, {6, 3}, {3, 3}};
        // The second inset is the left one. The centre column grows to 12 - 0 - 3 = 9, and the
        // left slices are null pixmaps of 0 by 0, not 0 by 3.
        QTest::newRow("no left cap: empty left slices") << KWEdgeInsets{3, 0, 3, 3}
            << QList<QSize>{{0, 0}, {9, 3}, {3, 3}, {0, 0}, {9, 6}, {3, 6}, {0, 0}, {9, 3}, {3, 3}};
        // Caps of 7 + 7 = 14 exceed the width of 12. The side slices keep their 7 points and
        // overlap in the source, while the centre column becomes null instead of -2 wide.
        QTest::newRow("caps wider than the image: empty centre column") << KWEdgeInsets{3, 7, 3, 7}
            << QList<QSize>{{7, 3}, {0, 0}, {7, 3}, {7, 6}, {0, 0}, {7, 6}, {7, 3}, {0, 0}, {7, 3}};
    }

    void slices()
    {
        QFETCH(KWEdgeInsets, insets);
        QFETCH(QList<QSize>, sizes);
        KWStretchableImage image(ninePartPicture(), insets);
        QList<QSize> cut;
        for (const QPixmap &slice : image.sliceImages())
            cut.append(slice.size());
        QCOMPARE(cut, sizes);
        // Later insets do not cut again.
        image.setStretchInsets(KWEdgeInsets{1, 1, 1, 1});
        // Slices are cut at the first request and then kept. A fresh cut would start with a slice
        // of 1 by 1, which is no row's first size.
        QCOMPARE(image.sliceImages().first().size(), sizes.first());
    }

    void stretchedDrawingAndItsCache()
    {
        KWStretchableImage image = KWStretchableImage::stretchableImageWithLeftCapWidth(ninePartPicture(), 3, 3);
        // Two cap sizes of 3 give insets of 3 on all four sides.
        QCOMPARE(image.stretchInsets(), (KWEdgeInsets{3, 3, 3, 3}));
        QImage canvas(40, 30, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        image.drawCachedInRect(painter, QRectF(0, 0, 40, 30));
        const qint64 first = image.cachedImage().cacheKey();
        image.drawCachedInRect(painter, QRectF(0, 0, 40, 30));
        // The cache key changes with the pixmap's contents, so an equal key shows that the second
        // draw of the same size reused the cached image.
        QCOMPARE(image.cachedImage().cacheKey(), first);
        painter.end();
        // On the 40 by 30 canvas the caps stay 3 wide, so the right one starts at x = 37 and the
        // lower one at y = 27. (38, 28) is therefore a corner, (20, 1) the stretched top edge and
        // (20, 15) the centre.
        QCOMPARE(canvas.pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(38, 28), QColor(Qt::red));
        QCOMPARE(canvas.pixelColor(20, 1), QColor(Qt::green));
        QCOMPARE(canvas.pixelColor(20, 15), QColor(Qt::blue));

        QImage other(20, 20, QImage::Format_ARGB32);
        QPainter second(&other);
        // The cache holds one size at a time: drawing at 20 by 20 replaces the image made for 40
        // by 30. The pixels of `other` are never read, so it needs no fill.
        image.drawCachedInRect(second, QRectF(0, 0, 20, 20));
        QVERIFY(image.cachedImage().cacheKey() != first);
        QCOMPARE(image.cachedImageSize(), QSizeF(20, 20));
    }

    void scrollerOverTheContent_data()
    {
        QTest::addColumn<bool>("border");
        QTest::addColumn<QRect>("content");
        QTest::newRow("no border") << false << QRect(0, 0, 200, 100);
        // The border takes one point at the left, top and right but two at the bottom: 1 + 198 =
        // 199 of 200 across, and 1 + 97 = 98 of 100 down.
        QTest::newRow("border") << true << QRect(1, 1, 198, 97);
    }

    void scrollerOverTheContent()
    {
        QFETCH(bool, border);
        QFETCH(QRect, content);
        KWScrollView view(QRect(0, 0, 200, 100), border);
        auto *inner = new QWidget;
        inner->resize(200, 1000);
        view.setWidget(inner);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The bar must be visible before the geometry is compared; only then does the full
        // viewport width show that the bar lies over the content and takes no room from it.
        QTRY_VERIFY(view.verticalScrollBar()->isVisible());
        QCOMPARE(view.viewport()->geometry(), content);
        // The bar is 14 points wide and ends at the view's right edge, so it starts at x = 186
        // with or without a border. Its position is mapped because a scroll area keeps its bars
        // inside a container widget.
        QCOMPARE(view.verticalScrollBar()->mapTo(&view, QPoint(0, 0)).x(), 200 - 14);
    }

    void wheelGoesToTheDelegate_data()
    {
        QTest::addColumn<bool>("withDelegate");
        QTest::newRow("delegate takes it") << true;
        QTest::newRow("scrolls by itself") << false;
    }

    void wheelGoesToTheDelegate()
    {
        QFETCH(bool, withDelegate);
        KWScrollView view(QRect(0, 0, 200, 100), false);
        auto *inner = new QWidget;
        inner->resize(200, 1000);
        view.setWidget(inner);
        WheelTaker taker;
        if (withDelegate)
            view.setDelegate(&taker);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // An angle delta of -120 is one notch of a common wheel towards the user, which moves the
        // content down and raises the bar's value from 0.
        QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A scroll area receives wheel events through its viewport, so the event is sent there and
        // not to the view.
        QApplication::sendEvent(view.viewport(), &wheel);
        QCOMPARE(taker.wheels, withDelegate ? 1 : 0);
        QCOMPARE(view.verticalScrollBar()->value() > 0, !withDelegate);
    }
};

Q_DECLARE_METATYPE(KWEdgeInsets)

QUORVA_TEST_MAIN(TestKWViews)
#include "tst_KWViews_widgets.moc"
