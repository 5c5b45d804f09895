/*
 * Paints a button from colours and text alone. Each paint clips to the rounded outline, then lays
 * down the fill, the border with its bottom line, and the title, in that order, so later parts
 * cover earlier ones. isDown is read afresh in each step to choose the pressed variant, and an
 * invalid colour turns its part off.
 */
#include "KWButton.h"

#include "KWColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

KWButton::KWButton(QWidget *parent)
    : QAbstractButton(parent)
{
    initDefaultStyle();
}

KWButton::KWButton(const QRect &frame, QWidget *parent)
    : KWButton(parent)
{
    setGeometry(frame);
}

void KWButton::initDefaultStyle()
{
    m_borderCornerRadius = 2;
    m_backgroundColor = KWColor::colorFromRGBA(0xFFFFFF, 0.8f);
    m_selectionBackgroundColor = KWColor::colorFromRGBA(0x000000, 0.08f);
    m_borderColor = KWColor::colorFromRGBA(0x000000, 0.2f);
    m_bottomShadowColor = KWColor::colorFromRGBA(0x000000, 0.2f);
    m_selectionBottomShadowColor = KWColor::colorFromRGBA(0xFFFFFF, 0.6f);
}

void KWButton::setAttributedTitle(const QString &title, const KWTextAttributes &attributes)
{
    m_title = title;
    m_titleAttributes = attributes;
    // Painting uses m_title; the base class's text is kept equal so that text() agrees.
    // QAbstractButton also makes a shortcut from an ampersand in this text.
    setText(title);
    update();
}

void KWButton::setAttributedAlternateTitle(const QString &title, const KWTextAttributes &attributes)
{
    m_alternateTitle = title;
    m_alternateTitleAttributes = attributes;
    update();
}

QString KWButton::shownTitle() const
{
    return isDown() && !m_alternateTitle.isEmpty() ? m_alternateTitle : m_title;
}

QSize KWButton::sizeHint() const
{
    // Measured from the normal title, so the hint does not change while the button is pressed. A
    // title of 41.2 by 15 gives 42 + 20 = 62 wide and max(24, 21) = 24 high.
    const QSizeF title = m_titleAttributes.size(m_title, font());
    return QSize(qCeil(title.width()) + 20, qMax(24, qCeil(title.height()) + 6));
}

void KWButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), m_borderCornerRadius, m_borderCornerRadius);
    painter.setClipPath(clip);
    drawBackground(painter);
    drawBorder(painter);
    drawTitle(painter);
}

void KWButton::drawBackground(QPainter &painter)
{
    const QColor fill = isDown() ? m_selectionBackgroundColor : m_backgroundColor;
    if (!fill.isValid())
        return;
    QPainterPath path;
    // Stops short of the bottom edge to leave room for the bottom line: at height 24 the fill runs
    // from 0.5 to 22.5, and the line covers 23 to 24.
    path.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 2), m_borderCornerRadius, m_borderCornerRadius);
    painter.fillPath(path, fill);
}

void KWButton::drawBorder(QPainter &painter)
{
    // Returning here leaves out the bottom line as well, because drawBorderShadow is called from
    // the end of this method.
    if (!m_borderColor.isValid())
        return;
    // One point shorter when a bottom line goes under it.
    const qreal h = m_bottomShadowColor.isValid() ? height() - 2 : height() - 1;
    // At height 24 the border's lower edge lies at 22.5 with a bottom line and at 23.5 without.
    // The normal line colour decides this even while pressed, so the border does not move on a
    // press.
    painter.save();
    painter.setPen(QPen(m_borderColor, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, h), m_borderCornerRadius, m_borderCornerRadius);
    painter.restore();
    drawBorderShadow(painter);
}

void KWButton::drawBorderShadow(QPainter &painter)
{
    const QColor color = isDown() ? m_selectionBottomShadowColor : m_bottomShadowColor;
    if (!color.isValid())
        return;
    // Along the bottom edge, bending up into the two lower corners.
    const qreal r = m_borderCornerRadius;
    // With width 80, height 24 and radius 2 the path starts at (80, 21.5), curves to (78, 23.5),
    // runs left to (2, 23.5) and curves up to (0, 21.5). The half unit in yb puts the 1-wide line
    // exactly on the last row.
    const qreal x0 = 0, x1 = width(), yb = height() - 0.5;
    QPainterPath path(QPointF(x1, yb - r));
    path.quadTo(QPointF(x1, yb), QPointF(x1 - r, yb));
    path.lineTo(QPointF(x0 + r, yb));
    path.quadTo(QPointF(x0, yb), QPointF(x0, yb - r));
    painter.save();
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void KWButton::drawTitle(QPainter &painter)
{
    const bool alternate = isDown() && !m_alternateTitle.isEmpty();
    const QString title = alternate ? m_alternateTitle : m_title;
    if (title.isEmpty())
        return;
    // A copy, because the paragraph style is replaced below and the stored attributes must keep
    // theirs.
    KWTextAttributes attributes = alternate ? m_alternateTitleAttributes : m_titleAttributes;
    const QSizeF size = attributes.size(title, font());
    // Centred, then raised by one: a title 15 high in a button 24 high starts at 4.5 - 1 = 3.5.
    const QPointF origin(float((width() - size.width()) * 0.5), float((height() - size.height()) * 0.5 - 1));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    KWParagraphStyle left;
    // The origin already centres the text, so the title's own alignment must not shift it again
    // inside the rectangle.
    left.alignment = Qt::AlignLeft;
    left.lineBreakMode = KWLineBreakMode::ByClipping;
    attributes.paragraphStyle = left;
    // One unit of extra width keeps rounding from clipping the end of a title measured to its
    // exact size.
    attributes.draw(painter, QRectF(origin, size + QSizeF(1, 0)), title);
}
