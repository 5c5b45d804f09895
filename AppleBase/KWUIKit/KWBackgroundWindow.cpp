/*
 * Keeps one background brush and fills the window with it on each paint. The colour setters render
 * a rounded rectangle into an image and pass it on as a texture brush; setBackgroundBrush is the
 * one place that stores the brush, so translucency and repainting stay in step with it.
 */
#include "KWBackgroundWindow.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

KWBackgroundWindow::KWBackgroundWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

QBrush KWBackgroundWindow::roundedBackground(const QColor &color, qreal radius) const
{
    // A window with no width or height would give a null image, which cannot be painted on, so 0
    // by 30 becomes 1 by 30.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), radius, radius);
    painter.fillPath(path, color);
    // Painting has to end before the image is handed to the brush.
    painter.end();
    return QBrush(image);
}

void KWBackgroundWindow::setRoundedBackground(const QColor &color, qreal radius)
{
    setBackgroundBrush(roundedBackground(color, radius));
}

void KWBackgroundWindow::setBackgroundColor(const QColor &color, qreal cornerRadius)
{
    m_cornerRadius = cornerRadius;
    setRoundedBackground(color, cornerRadius);
}

void KWBackgroundWindow::setBackgroundBrush(const QBrush &brush)
{
    m_background = brush;
    setAttribute(Qt::WA_TranslucentBackground, brush.style() != Qt::NoBrush);
    update();
}

void KWBackgroundWindow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (m_background.style() == Qt::NoBrush)
        return;
    // A translucent window starts each paint from a clear surface, so the corners stay clear;
    // a window shown inside another shows its parent there.
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

bool KWBackgroundWindow::event(QEvent *event)
{
    // Asked at show time and not in the constructor, where a subclass's override of
    // canBecomeKeyWindow would not be reached yet.
    if (event->type() == QEvent::Show && !canBecomeKeyWindow())
        setAttribute(Qt::WA_ShowWithoutActivating, true);
    return QWidget::event(event);
}
