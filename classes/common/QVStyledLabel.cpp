/*
 * Draws one line of text as up to three pieces (before the link, the link, after it) and turns a
 * left-button release on the link into a signal. Measuring, painting and hit testing each cut
 * m_text anew at m_linkStart and m_linkLength, so a change to the fonts or the cutting in one has
 * to be made in the others. A m_linkLength of 0 means no link. setText() drops the link, so
 * setLink() comes after it.
 */
#include "QVStyledLabel.h"

#include "QVTextDrawing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

QVStyledLabel::QVStyledLabel(QWidget *parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
}

void QVStyledLabel::setText(const QString &text, const KWTextAttributes &attributes)
{
    m_text = text;
    m_attributes = attributes;
    // The old range was checked against the old text and could reach past the end of the new one.
    setLink(0, 0, QUrl(), KWTextAttributes());
    update();
}

void QVStyledLabel::setLink(int start, int length, const QUrl &url, const KWTextAttributes &attributes)
{
    // In a text of 10 characters, start 8 with length 2 is accepted (10 <= 10) and length 3 is
    // not.
    const bool valid = url.isValid() && length > 0 && start >= 0 && start + length <= m_text.size();
    m_linkStart = valid ? start : 0;
    m_linkLength = valid ? length : 0;
    m_linkUrl = valid ? url : QUrl();
    m_linkAttributes = attributes;
    update();
}

QRect QVStyledLabel::linkRect() const
{
    if (m_linkLength == 0)
        return QRect();
    const QFont font = this->font();
    const qreal before = m_attributes.size(m_text.left(m_linkStart), font).width();
    // A link style without a font of its own is measured in the text's font, matching the font
    // paintEvent() fills in.
    const QSizeF link = m_linkAttributes.size(m_text.mid(m_linkStart, m_linkLength), m_attributes.fontOr(font));
    return QRectF(QPointF(before, 0), link).toAlignedRect();
}

QSizeF QVStyledLabel::textSize() const
{
    if (m_linkLength == 0)
        return m_attributes.size(m_text, font());
    const QFont font = this->font();
    const QSizeF before = m_attributes.size(m_text.left(m_linkStart), font);
    const QSizeF link = m_linkAttributes.size(m_text.mid(m_linkStart, m_linkLength), m_attributes.fontOr(font));
    const QSizeF after = m_attributes.size(m_text.mid(m_linkStart + m_linkLength), font);
    return QSizeF(before.width() + link.width() + after.width(),
                  qMax(before.height(), qMax(link.height(), after.height())));
}

void QVStyledLabel::sizeToFit(int extraWidth)
{
    const QSizeF size = textSize();
    // A text 40.2 wide with an extraWidth of 4 gives 41 + 4 = 45.
    resize(qCeil(size.width()) + extraWidth, qCeil(size.height()));
}

void QVStyledLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    if (m_linkLength == 0) {
        KWTextAttributes attributes = m_attributes;
        // Set on a copy and only when the caller gave no paragraph style, so attributes() still
        // answers what was passed in.
        if (!attributes.paragraphStyle) {
            KWParagraphStyle style;
            style.lineBreakMode = KWLineBreakMode::ByClipping;
            attributes.paragraphStyle = style;
        }
        attributes.draw(painter, QRectF(rect()), m_text);
        return;
    }
    const QFont font = this->font();
    const QString before = m_text.left(m_linkStart);
    const QString link = m_text.mid(m_linkStart, m_linkLength);
    const QString after = m_text.mid(m_linkStart + m_linkLength);
    KWTextAttributes linkAttributes = m_linkAttributes;
    if (!linkAttributes.font)
        linkAttributes.font = m_attributes.fontOr(font);
    // Centres the line: a text 20 high in a label 30 high starts at 5.
    const qreal top = (height() - textSize().height()) / 2;
    qreal x = 0;
    QVDrawTextAt(painter, m_attributes, QPointF(x, top), before);
    x += m_attributes.size(before, font).width();
    QVDrawTextAt(painter, linkAttributes, QPointF(x, top), link);
    x += linkAttributes.size(link, font).width();
    QVDrawTextAt(painter, m_attributes, QPointF(x, top), after);
}

void QVStyledLabel::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void QVStyledLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && linkRect().contains(event->position().toPoint())) {
        Q_EMIT linkActivated(m_linkUrl);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
