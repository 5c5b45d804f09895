/*
 * Sends right presses to the delegate alone, and tests other presses for marked text before the
 * text edit handles them as usual.
 */
#include "KWClickableTextView.h"

#include "QVTextHitTest.h"

#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

KWClickableTextView::KWClickableTextView(QWidget *parent)
    : QTextEdit(parent)
{
}

void KWClickableTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        if (m_delegate.get())
            m_delegate.get()->rightMouseDown(this, event);
        return;
    }
    const int index = QVCharacterIndexAt(this, event->position());
    if (index >= 0 && m_delegate.get()) {
        QTextCursor cursor(document());
        // A cursor's charFormat describes the character before it, so testing character 4 needs
        // position 5.
        cursor.setPosition(index + 1);
        if (cursor.charFormat().property(ClickableFlag).toBool())
            m_delegate.get()->clickableTextViewClicked(this);
    }
    QTextEdit::mousePressEvent(event);
}
