/*
 * Swaps the format of a whole text as the pointer comes and goes, and turns mouse presses into
 * messages to a click delegate. Both press handlers go through reportClick(), and the base class
 * sees the event unless the delegate took a double click. With the dotted border on, painting
 * leaves the base class out and the whole view counts as clickable.
 */
#include "KWHoverAndClickTextView.h"

#include "QVAttributedString.h"
#include "QVTextHitTest.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

KWHoverAndClickTextView::KWHoverAndClickTextView(QWidget *parent)
    : KXLocalAttachmentTextView(parent)
{
}

// Replaces the format of every character, so underlines set on single ranges go too; reportClick()
// then finds an underline only if the format given here has one.
void KWHoverAndClickTextView::restyle(const QTextCharFormat &format)
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.setCharFormat(format);
    viewport()->update();
}

void KWHoverAndClickTextView::mouseEntered()
{
    if (m_hoverAttributes)
        restyle(*m_hoverAttributes);
}

void KWHoverAndClickTextView::mouseExited()
{
    // Without normal attributes the text falls back to a default format. Without hover attributes
    // nothing was restyled on entry, so nothing is undone.
    if (m_hoverAttributes)
        restyle(m_attributes.value_or(QTextCharFormat()));
}

void KWHoverAndClickTextView::enterEvent(QEnterEvent *event)
{
    mouseEntered();
    KXLocalAttachmentTextView::enterEvent(event);
}

void KWHoverAndClickTextView::leaveEvent(QEvent *event)
{
    mouseExited();
    KXLocalAttachmentTextView::leaveEvent(event);
}

// The single-click part also runs for the second press of a double click, so the delegate may hear
// a click before it is asked about the double click. A single press always answers false and goes
// on to the base class.
bool KWHoverAndClickTextView::reportClick(QMouseEvent *event, bool doubleClick)
{
    if (m_isDotBorder) {
        if (m_clickDelegate.get())
            m_clickDelegate.get()->didClickHoverAndClickTextView(this);
    } else if (m_hoveredRange.location != NotFound) {
        const int index = QVCharacterIndexAt(this, event->position());
        if (index >= 0) {
            QTextCursor cursor(document());
            // For a hit on character 4 the cursor goes to 5; at 4 it would normally report
            // character 3.
            cursor.setPosition(index + 1);   // the format of the character before the cursor
            if (cursor.charFormat().fontUnderline() && m_clickDelegate.get())
                m_clickDelegate.get()->didClickHoverAndClickTextView(this);
        }
    }
    return doubleClick && m_allowDoubleClick && m_clickDelegate.get()
        && m_clickDelegate.get()->didDoubleClickHoverAndClickTextView(this);
}

void KWHoverAndClickTextView::mousePressEvent(QMouseEvent *event)
{
    if (!reportClick(event, false))
        KXLocalAttachmentTextView::mousePressEvent(event);
}

void KWHoverAndClickTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!reportClick(event, true))
        KXLocalAttachmentTextView::mouseDoubleClickEvent(event);
}

void KWHoverAndClickTextView::paintEvent(QPaintEvent *event)
{
    if (!m_isDotBorder) {
        KXLocalAttachmentTextView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    QTextDocument text;
    text.setDefaultFont(font());
    // Only the normal attributes are used, so the hover format does not show in this mode.
    QVAttributedString(toPlainText(), m_attributes.value_or(QTextCharFormat())).applyTo(&text);
    const QRectF bounds(QPointF(0, 0), QSizeF(viewport()->size()));
    // The text starts at 8 and is 12 narrower than the view: at a width of 200 it spans 8 to 196.
    text.setTextWidth(bounds.width() - 12);
    painter.save();
    painter.translate(8, 7);
    text.drawContents(&painter, QRectF(0, 0, bounds.width() - 12, bounds.height()));
    painter.restore();
    QPen pen(palette().color(QPalette::Text), 1);
    pen.setDashPattern({1, 1});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.drawRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
}
