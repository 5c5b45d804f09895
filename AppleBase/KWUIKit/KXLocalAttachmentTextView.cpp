/*
 * Adds a placeholder and file drops to a rich text editor. Each paint draws the text first and
 * then the placeholder, if it applies. For drags, acceptableType() picks the route: file names go
 * to the delegate, other registered types to QTextEdit, and the rest are ignored.
 */
#include "KXLocalAttachmentTextView.h"

#include "KWColor.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

KXLocalAttachmentTextView::KXLocalAttachmentTextView(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptDrops(true);
}

bool KXLocalAttachmentTextView::showsPlaceholder() const
{
    return document()->isEmpty() && !hasFocus();
}

void KXLocalAttachmentTextView::drawPlaceholder()
{
    if (m_placeholder.text.isEmpty())
        return;
    // The grey is stored, so placeholder() reports it after the first paint with a text set.
    if (!m_placeholder.color.isValid())
        m_placeholder.color = KWColorGray();
    // Computed before the visibility test, so attributedPlaceholder() is filled in even while the
    // placeholder is hidden.
    m_attributedPlaceholder = m_placeholder.attributes(font());
    if (!showsPlaceholder())
        return;
    // A scroll area's paint event is for its viewport, so the painter must open there, not on the
    // view itself.
    QPainter painter(viewport());
    m_placeholder.draw(painter, font());
}

void KXLocalAttachmentTextView::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    drawPlaceholder();
}

void KXLocalAttachmentTextView::focusInEvent(QFocusEvent *event)
{
    // Visibility depends on focus; the repaint is queued and so sees the new state.
    viewport()->update();
    QTextEdit::focusInEvent(event);
}

void KXLocalAttachmentTextView::focusOutEvent(QFocusEvent *event)
{
    viewport()->update();
    QTextEdit::focusOutEvent(event);
}

QString KXLocalAttachmentTextView::acceptableType(const QMimeData *data) const
{
    // The registered order decides, not the drag's: data with both file names and plain text
    // counts as files by default.
    for (const QString &type : m_registeredDragTypes) {
        if (data && data->hasFormat(type))
            return type;
    }
    return QString();
}

void KXLocalAttachmentTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptableType(event->mimeData()).isNull()) {
        event->ignore();
        return;
    }
    window()->raise();
    window()->activateWindow();
    viewport()->update();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void KXLocalAttachmentTextView::dragMoveEvent(QDragMoveEvent *event)
{
    const QString type = acceptableType(event->mimeData());
    if (type == FileNamesType) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (type.isNull()) {
        event->ignore();
        return;
    }
    // The base class moves the insertion cursor along with dragged text.
    QTextEdit::dragMoveEvent(event);
}

void KXLocalAttachmentTextView::dragLeaveEvent(QDragLeaveEvent *event)
{
    viewport()->update();
    QTextEdit::dragLeaveEvent(event);
}

void KXLocalAttachmentTextView::dropEvent(QDropEvent *event)
{
    const QString type = acceptableType(event->mimeData());
    if (type != FileNamesType) {
        if (type.isNull())
            event->ignore();
        else
            QTextEdit::dropEvent(event);
        return;
    }
    bool accepted = true;
    if (m_delegate.get())
        accepted = m_delegate.get()->performDragOperation(event->mimeData(), this).value_or(true);
    event->setDropAction(Qt::CopyAction);
    event->setAccepted(accepted);
    viewport()->update();
}
