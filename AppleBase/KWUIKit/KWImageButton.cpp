/*
 * Works out where a button's image and title go and stores both frames in its cell, which draws
 * with them later. The title's frame depends on the image the cell holds, so the image has to be
 * set before the title, or widthToFit() called after both. The appearance setters pass their
 * values to the cell and then request a repaint.
 */
#include "KWImageButton.h"

#include <QtMath>

// imageCell() casts without a check and relies on the cell created here being a KWImageButtonCell.
KWImageButton::KWImageButton(QWidget *parent)
    : KWCellButton(parent, std::make_unique<KWImageButtonCell>())
{
    setUp();
}

KWImageButton::KWImageButton(const QRect &frame, QWidget *parent)
    : KWImageButton(parent)
{
    setGeometry(frame);
}

void KWImageButton::setUp()
{
    setButtonType(KWButtonCell::MomentaryChangeButton);
    m_extendHorizontalBlank = 10;
}

// An empty title measures 0 by 0, so with a blank of 10 and no image widthToFit() makes the button
// 20 wide.
QSizeF KWImageButton::titleSize() const
{
    if (cell()->title().isEmpty())
        return QSizeF(0, 0);
    return cell()->titleAttributes().size(cell()->title(), font());
}

// Centres the image vertically: 16 high in a button 40 high puts it at y 12. The title's frame
// stays as it was until setAttributedTitle() or widthToFit() runs.
void KWImageButton::setImage(const QPixmap &image)
{
    setButtonImage(image);
    const QSizeF size = image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
    imageCell()->setImageFrame(QRectF(10, (height() - size.height()) * 0.5, size.width(), size.height()));
}

void KWImageButton::setAttributedTitle(const QString &title, const KWTextAttributes &attributes)
{
    // The base class has to take the title first, since titleSize() measures what the cell holds.
    KWCellButton::setAttributedTitle(title, attributes);
    const qreal th = titleSize().height();
    const bool hasImage = !cell()->image().isNull();
    const qreal left = hasImage ? m_extendHorizontalBlank : 0;
    const qreal imageWidth = hasImage ? cell()->image().deviceIndependentSize().width() : 0;
    const qreal margin = hasImage ? 2 * m_extendHorizontalBlank : 20;
    // In a button 200 wide with a blank of 10, an image 16 wide puts the title at 36 with a width
    // of 154; without an image it starts at 10 and is 180 wide. Both end at 190.
    imageCell()->setTitleFrame(QRectF(left + imageWidth + 10, (height() - th) * 0.5,
                                      float(width() - left - imageWidth - margin), th));
}

void KWImageButton::widthToFit()
{
    const qreal H = height();
    const qreal b = m_extendHorizontalBlank;
    // Stays at zero position and size without an image, so the title then starts at the blank
    // alone.
    QRectF imageFrame;
    if (!cell()->image().isNull()) {
        const QSizeF size = cell()->image().deviceIndependentSize();
        imageFrame = QRectF(10, (H - size.height()) * 0.5, size.width(), size.height());
    }
    const QSizeF title = titleSize();
    const QRectF titleFrame(imageFrame.x() + imageFrame.width() + b, (H - title.height()) * 0.5, title.width(),
                            title.height());
    // With a blank of 10, an image 16 wide and a title 50 wide, the title starts at 36 and the
    // button becomes 96 wide. Going through float drops tiny double remainders that would
    // otherwise round up to an extra point.
    const int newWidth = qCeil(float(titleFrame.x() + title.width() + b));
    imageCell()->setImageFrame(imageFrame);
    imageCell()->setTitleFrame(titleFrame);
    // The height is kept, so the vertical centring computed above still holds.
    resize(newWidth, height());
}

void KWImageButton::setThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                 const QString &rightCap)
{
    imageCell()->setThreePartBackgroundImages(leftCap, centerFill, rightCap);
    update();
}

void KWImageButton::setHighlightedThreePartBackgroundImages(const QString &leftCap, const QString &centerFill,
                                                            const QString &rightCap)
{
    imageCell()->setHighlightedThreePartBackgroundImages(leftCap, centerFill, rightCap);
    update();
}

// The "ori" names become the normal background and the "sel" names the highlighted one.
void KWImageButton::setBackgroundImageWithNamed(const QString &baseName)
{
    const auto name = [&baseName](const char *part) { return QStringLiteral("%1-%2").arg(baseName, QLatin1String(part)); };
    setThreePartBackgroundImages(name("left-ori"), name("mid-ori"), name("right-ori"));
    setHighlightedThreePartBackgroundImages(name("left-sel"), name("mid-sel"), name("right-sel"));
}

void KWImageButton::setDefaultBackgroundImage()
{
    setBackgroundImageWithNamed(QStringLiteral("btn-viewpage-edit"));
}

void KWImageButton::setBorderColor(const QColor &color)
{
    imageCell()->setBorderColor(color);
    update();
}

void KWImageButton::setSelectedBorderColor(const QColor &color)
{
    imageCell()->setSelectedBorderColor(color);
    update();
}

void KWImageButton::setBackgroundColor(const QColor &color)
{
    imageCell()->setBackgroundColor(color);
    update();
}

void KWImageButton::setSelectedBackgroundColor(const QColor &color)
{
    imageCell()->setSelectedBackgroundColor(color);
    update();
}

void KWImageButton::setCornerRadius(float radius)
{
    imageCell()->setCornerRadius(radius);
    update();
}
