/*
 * Stops mouse, enter, leave and key events at this view by accepting them, because Qt passes an
 * ignored mouse or key event on to the parent widget. Only right-button mouse events go on to
 * QWidget.
 */
#include "KWMaskView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Swallows the left button's events; others go on as usual.
bool swallow(QMouseEvent *event)
{
    // A move event reports no button of its own, so the buttons held decide: a drag with the right
    // button alone passes, while one with left and right together is swallowed, as is a middle
    // press.
    const bool right = event->button() == Qt::RightButton
                       || (event->button() == Qt::NoButton && event->buttons() == Qt::RightButton);
    if (right)
        return false;
    event->accept();
    return true;
}

} // namespace

void KWMaskView::mousePressEvent(QMouseEvent *event)
{
    if (!swallow(event))
        QWidget::mousePressEvent(event);
}

void KWMaskView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!swallow(event))
        QWidget::mouseReleaseEvent(event);
}

void KWMaskView::mouseMoveEvent(QMouseEvent *event)
{
    if (!swallow(event))
        QWidget::mouseMoveEvent(event);
}

void KWMaskView::enterEvent(QEnterEvent *event)
{
    event->accept();
}

void KWMaskView::leaveEvent(QEvent *event)
{
    event->accept();
}

void KWMaskView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void KWMaskView::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
