/*
 * Paints a panel's background clipped to rounded corners, then an optional one-point border over
 * it.
 */
#include "KWFlippedView.h"

#include "KWViewUtilities.h"

#include <QPainter>
#include <QPainterPath>

KWFlippedView::KWFlippedView(QWidget *parent)
    : QWidget(parent)
{
}

void KWFlippedView::clearSubviews()
{
    KWViewUtilities::clearSubviews(this);
}

void KWFlippedView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    // A colour never set is invalid and becomes transparent here, so whatever lies behind shows
    // through.
    painter.fillRect(bounds, m_backgroundColor.isValid() ? m_backgroundColor : QColor(Qt::transparent));
    if (m_bordered) {
        QPen pen(m_borderColor, 1);
        if (m_borderedWithDashline) {
            pen.setDashPattern({3, 2});
            pen.setDashOffset(0);
        }
        painter.setPen(pen);
        // The inset of half the pen's width keeps the stroke inside the clip: on a view 100 wide
        // the line runs from 0.5 to 99.5 and covers 0 to 100.
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius, m_cornerRadius);
    }
}
