/*
 * Paints a faint dashed card outline with a light line one unit below it, worked out from the
 * widget's current size at each paint, so a resize leaves no stored geometry to refresh.
 */
#include "QVTaskListBackgroundView.h"

#include "KWColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal cornerRadius = 3;
} // namespace

QVTaskListBackgroundView::QVTaskListBackgroundView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QVTaskListBackgroundView::paintEvent(QPaintEvent *)
{
    // The half-unit offsets centre the one-wide pen on whole pixels, and the height gives up one
    // unit more than the width to make room for the light edge: at 100 by 50 the frame ends at
    // 48.5 and the edge at 49.5.
    const QRectF r(0.5, 0.5, width() - 1, height() - 2);
    const qreal y0 = r.bottom() + 1;   // one point below the frame
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The light edge: the frame's lower corners and bottom line, one point lower.
    const qreal d = 2 * cornerRadius;
    QPainterPath edge;
    edge.moveTo(r.right(), y0 - cornerRadius);
    edge.arcTo(QRectF(r.right() - d, y0 - d, d, d), 0, -90);
    edge.lineTo(r.left() + cornerRadius, y0);
    edge.arcTo(QRectF(r.left(), y0 - d, d, d), 270, -90);
    painter.setPen(QPen(KWColorWhiteWithAlpha(0.5f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);

    QPainterPath frame;
    frame.addRoundedRect(r, cornerRadius, cornerRadius);
    painter.fillPath(frame, KWColorBlackWithAlpha(0.02f));
    QPen dashed(KWColorFromRGB(0xBEC1C5), 1);
    dashed.setDashPattern({3, 2});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.drawPath(frame);
}
