// The round avatar: falling back to its drawn title, the ring's strength for a drawn title and a
// picture, an empty title, and where the initial is drawn.

#include "ListCellTestSupport.h"

#include "QVAvatarImageView.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// No font family is set, so the letter's metrics depend on the machine's default font; the cases
// therefore compute the expected places from this same font instead of fixed numbers.
KWTextAttributes plainLetter()
{
    KWTextAttributes attributes;
    QFont font;
    font.setPixelSize(20);
    attributes.font = font;
    attributes.foregroundColor = QColor(Qt::black);
    return attributes;
}

QImage picture(QColor colour)
{
    QImage image(30, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The view drawn on white.
QImage onWhite(QVAvatarImageView &view)
{
    // A new QImage holds uninitialised pixels, so it is filled first. The white also sets the
    // ground against which the translucent ring is measured.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // DrawChildren without DrawWindowBackground keeps the widget's own background from being
    // painted over the white.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_QVAvatarImageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noPictureFallsBackToTitle()
    {
        QVAvatarImageView view(QRect(0, 0, 30, 30));
        view.setTitle(QStringLiteral("M"), plainLetter());
        // A white picture on white leaves the ring as the only thing that can darken the pixel
        // read at the top edge.
        view.setImage(picture(Qt::white));
        QVERIFY(!view.glyphImage());
        const QImage withPicture = onWhite(view);
        // The title was set before the picture, so this also checks that it outlives a picture
        // laid over it.
        view.setImage(QImage());
        QVERIFY(view.glyphImage());
        QCOMPARE(view.image(), QVAvatarImageView::renderImageFromTitle(QSize(30, 30), QStringLiteral("M"), plainLetter()));
        const QImage withTitle = onWhite(view);
        // The ring at the top: black at 0.2 over white for a drawn title, 0.1 for a picture.
        const int titleRing = qGray(withTitle.pixel(15, 0));
        const int pictureRing = qGray(withPicture.pixel(15, 0));
        // Black at 0.2 over white gives 255 x 0.8 = 204, and at 0.1 about 230. The tolerance of 12
        // leaves room for antialiasing, yet 192 to 216 and 218 to 242 do not overlap.
        QVERIFY2(qAbs(titleRing - 204) <= 12, qPrintable(QString::number(titleRing)));
        QVERIFY2(qAbs(pictureRing - 230) <= 12, qPrintable(QString::number(pictureRing)));
        QVERIFY(titleRing < pictureRing);
    }

    void noPictureNoTitle()
    {
        QVAvatarImageView view(QRect(0, 0, 30, 30));
        view.setImage(picture(Qt::red));
        // The red picture comes first, so a null image has to clear it and not merely leave an
        // empty view empty.
        view.setImage(QImage());
        QVERIFY(view.image().isNull());
        QVERIFY(!view.glyphImage());
    }

    void emptyTitleLeavesImage()
    {
        QVAvatarImageView view(QRect(0, 0, 30, 30));
        const QImage red = picture(Qt::red);
        view.setImage(red);
        view.setTitle(QString(), plainLetter());
        QCOMPARE(view.image(), red);
        QVERIFY(!view.glyphImage());
    }

    // A 30 x 30 view with a one-letter title of 20 px: centred across by its advance and down by
    // the font's ascent and descent, so the letter's foot stands on the baseline those give.
    void letterCentredByFontMetrics()
    {
        QVAvatarImageView view(QRect(0, 0, 30, 30));
        view.setTitle(QStringLiteral("H"), plainLetter());
        QCOMPARE(view.glyphFont().pixelSize(), 20);
        const QImage image = view.image();
        // Start values lie outside the image, so the first inked pixel replaces them; a top still
        // at -1 means nothing was drawn.
        int top = -1, bottom = -1, left = 30, right = -1;
        // Rows run downwards, so the first hit fixes the top and the last one the bottom. The
        // alpha limit skips faint antialiased edges.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(top >= 0);
        const QFontMetricsF metrics(*plainLetter().font);
        // With an ascent of 19 and a descent of 5, for example, the baseline is (30 - 24) / 2 + 19
        // = 22.
        const qreal baseline = (30 - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        // The last inked row is an index, so its lower edge is one further: row 21 ends at 22. "H"
        // has no descender, so that edge is the baseline.
        QVERIFY2(qAbs(bottom + 1 - baseline) <= 1.0,
                 qPrintable(QStringLiteral("foot %1, baseline %2").arg(bottom + 1).arg(baseline)));
        // An advance of 14 leaves 8 on either side, so the ink must lie within columns 8 to 22.
        const qreal advanceLeft = (30 - metrics.horizontalAdvance(QStringLiteral("H"))) / 2;
        QVERIFY(left >= advanceLeft - 0.5 && right < 30 - advanceLeft + 0.5);
    }

    // Only the saving of the PNG is checked here; the look of the avatars is left to the eye.
    void pictureOfAvatars()
    {
        QImage image(110, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xFAFAF9));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QVAvatarImageView::paintAvatar(painter, QRectF(10, 10, 30, 30),
                                       QVAvatarImageView::renderImageFromTitle(QSize(30, 30), QStringLiteral("M"),
                                                                               QVAvatarImageView::initialAttributes()),
                                       true);
        QImage photo = picture(QColor(0x6A9FD4));
        QPainter photoPainter(&photo);
        photoPainter.fillRect(QRect(0, 18, 30, 12), QColor(0x3F6E3A));
        // Ended before the photo is read below; otherwise the painter would stay active on it
        // until the method returns.
        photoPainter.end();
        QVAvatarImageView::paintAvatar(painter, QRectF(50, 10, 30, 30), photo, false);
        painter.end();
        QVERIFY(ListCellTest::savePng(image.scaled(330, 150), QStringLiteral("avatars")));
    }
};

QUORVA_TEST_MAIN(tst_QVAvatarImageView)
#include "tst_QVAvatarImageView_widgets.moc"
