/*
 * Handles a notes text in which links are live while everything typed or pasted stays plain. Text
 * enters through insertFromMimeData or by typing, and in both cases the link format is taken off.
 * The three mouse handlers share m_pressedLinkId: a press on a link sets it, a drag clears it, and
 * a release on the same link turns it into linkClicked.
 */
#include "QVNotesTextView.h"

#include "QVNoteLinks.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

QVNotesTextView::QVNotesTextView(QWidget *parent)
    : KXLocalAttachmentTextView(parent)
{
    setAcceptRichText(false);
    // Without tracking, moves would arrive only while a button is down, and the pointer could not
    // change over a link.
    viewport()->setMouseTracking(true);
    connect(this, &QTextEdit::currentCharFormatChanged, this, &QVNotesTextView::typingFormatChanged);
}

void QVNotesTextView::typingFormatChanged(const QTextCharFormat &format)
{
    // Only the format of what is typed next; a selection keeps its own.
    if (QVNoteLinks::isLink(format) && !textCursor().hasSelection())
        setCurrentCharFormat(QVNoteLinks::withoutLink(format));
}

bool QVNotesTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void QVNotesTextView::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    // The text takes on the format at the caret minus its link, and replaces a selection if there
    // is one.
    cursor.insertText(source->text(), QVNoteLinks::withoutLink(cursor.charFormat()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

qint64 QVNotesTextView::linkIdAt(const QPoint &viewportPoint) const
{
    // Most points are not on a link, so this cheap test comes before the format is looked up.
    if (anchorAt(viewportPoint).isEmpty())
        return 0;
    QTextCursor cursor = cursorForPosition(viewportPoint);
    // The format of the character after the point, not the one before it.
    if (!cursor.atBlockEnd())
        cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = cursor.charFormat();
    return QVNoteLinks::isLink(format) ? format.property(QVNoteLinks::LinkIdProperty).toLongLong() : 0;
}

QString QVNotesTextView::linkAt(const QPoint &viewportPoint) const
{
    const QString address = anchorAt(viewportPoint);
    // Gives a null text, not merely an empty one, because mouseMoveEvent tests with isNull.
    return address.isEmpty() ? QString() : address;
}

void QVNotesTextView::mousePressEvent(QMouseEvent *event)
{
    // 0 stands for no link, so a press with another button also clears an earlier one.
    m_pressedLinkId = event->button() == Qt::LeftButton ? linkIdAt(event->position().toPoint()) : 0;
    m_pressPoint = event->position().toPoint();
    if (m_pressedLinkId) {
        // The base class does not see this press, so the caret stays where it was.
        event->accept();
        return;
    }
    KXLocalAttachmentTextView::mousePressEvent(event);
}

void QVNotesTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // The distance is the sum of both directions: with a drag distance of 10, 6 across and 4 down
    // give the click up.
    if (m_pressedLinkId && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_pressedLinkId = 0;
    viewport()->setCursor(linkAt(point).isNull() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    if (!m_pressedLinkId)
        KXLocalAttachmentTextView::mouseMoveEvent(event);
}

void QVNotesTextView::mouseReleaseEvent(QMouseEvent *event)
{
    const qint64 pressed = m_pressedLinkId;
    // Cleared before the signal goes out, so the press is used up whatever a receiver does.
    m_pressedLinkId = 0;
    const QPoint point = event->position().toPoint();
    // The ids are compared, not the addresses, so two links to the same address remain distinct.
    if (pressed && event->button() == Qt::LeftButton && linkIdAt(point) == pressed) {
        event->accept();
        Q_EMIT linkClicked(anchorAt(point));
        return;
    }
    KXLocalAttachmentTextView::mouseReleaseEvent(event);
}
