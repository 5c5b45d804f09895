/*
 * Draws a badge with a title on a rounded shape. The constructor sets the text attributes and
 * sizes the widget from them once; paintEvent draws the shape, a line along its top and bottom,
 * and the title with the same attributes.
 */
#include "KWRoundLabel.h"

#include "KWColor.h"
#include "KWFont.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

KWRoundLabel::KWRoundLabel(const QString &title, const QPoint &origin, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    m_attrDic.font = KWFont::systemFontOfSize(12);
    m_attrDic.foregroundColor = KWColorWhite();
    m_attrDic.shadow = KWShadow{KWColorBlackWithAlpha(0.16f), QPointF(0, -1)};
    KWParagraphStyle centred;
    centred.alignment = Qt::AlignHCenter;
    m_attrDic.paragraphStyle = centred;
    // The text width is rounded up so that no fraction is cut off: 30.2 becomes 31 and the badge
    // 47 wide.
    setGeometry(QRect(origin, QSize(int(std::ceil(m_attrDic.size(title).width())) + 16, 16)));
}

void KWRoundLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, width() - 1, height());
    QPainterPath path;
    // A radius of 8 is half the height of 16, so the ends are half circles.
    path.addRoundedRect(bounds, 8, 8);
    painter.fillPath(path, KWColorFromRGB(0xA4B6C7));
    painter.setPen(KWColorBlackWithAlpha(0.12f));
    painter.drawLine(QPointF(5, bounds.top()), QPointF(bounds.right() - 6, bounds.top()));
    painter.setPen(KWColorWhite());
    painter.drawLine(QPointF(5, bounds.bottom()), QPointF(bounds.right() - 6, bounds.bottom()));
    m_attrDic.draw(painter, bounds.translated(0, -1), m_title);
}
