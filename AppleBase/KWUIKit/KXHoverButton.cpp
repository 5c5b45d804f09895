/*
 * Draws a button as a single centred picture. Mouse entry and exit switch m_image between the
 * hover and origin pictures, and shownImage() lets the pressed picture override that choice at
 * paint time, so no press state is stored here.
 */
#include "KXHoverButton.h"

#include "KWImage.h"

#include <QPainter>

KXHoverButton::KXHoverButton(QWidget *parent)
    : QAbstractButton(parent)
{
}

KXHoverButton *KXHoverButton::defaultButtonWithFrame(const QRect &frame, QWidget *parent)
{
    auto *button = new KXHoverButton(parent);
    button->setGeometry(frame);
    return button;
}

void KXHoverButton::setImageName(const QString &name)
{
    if (name.isNull())
        return;
    // setImage() only queues a repaint, so the two images assigned below are in place before
    // anything is drawn.
    setImage(KWImage::imageNamed(name + QStringLiteral("-ori")));
    m_alternateImage = KWImage::imageNamed(name + QStringLiteral("-sel"));
    m_hoverImage = KWImage::imageNamed(name + QStringLiteral("-hovered"));
}

void KXHoverButton::setImage(const QPixmap &image)
{
    m_originImage = image;
    m_image = image;
    update();
}

void KXHoverButton::setButtonCursor(const std::optional<QCursor> &cursor)
{
    m_cursor = cursor;
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

QPixmap KXHoverButton::shownImage() const
{
    return isDown() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
}

QSize KXHoverButton::sizeHint() const
{
    // Measured in device-independent pixels: a 32 by 32 pixmap with pixel ratio 2 asks for 16 by
    // 16.
    return m_originImage.isNull() ? QSize(16, 16) : m_originImage.deviceIndependentSize().toSize();
}

void KXHoverButton::enterEvent(QEnterEvent *event)
{
    m_image = m_hoverImage;
    update();
    QAbstractButton::enterEvent(event);
}

void KXHoverButton::leaveEvent(QEvent *event)
{
    m_image = m_originImage;
    update();
    QAbstractButton::leaveEvent(event);
}

void KXHoverButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const QPixmap image = shownImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    const QSizeF size = image.deviceIndependentSize();
    // Negative for a picture larger than the button: 20 wide in 16 starts at -2, so both sides are
    // cut equally.
    const QPointF origin((width() - size.width()) / 2, (height() - size.height()) / 2);
    painter.drawPixmap(QRectF(origin, size), image, image.rect());
}
