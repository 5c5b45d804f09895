#include "KXWrapTextField.h"

#include <QMouseEvent>

KXWrapTextField::KXWrapTextField(QWidget *parent)
    : QLabel(parent)
{
    // Its texts are the user's and the service's: never read as markup.
    setTextFormat(Qt::PlainText);
}

QSize KXWrapTextField::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    return QSize(width(), heightForWidth(width()));
}

void KXWrapTextField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_delegate.get() && m_delegate.get()->rightMouseDown(this, event))
        return;
    QLabel::mousePressEvent(event);
}
