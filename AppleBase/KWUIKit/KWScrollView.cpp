/*
 * Places the vertical scroller over the content and offers wheel events to a delegate before
 * scrolling. Qt does its own layout of the viewport and scroller, so tile() runs after the base
 * class has handled a resize, a layout request or a scroller change, and moves both again. The
 * event filter also compares the scroller's visibility with the last known state and calls
 * scrollerVisibilityChanged only when it differs.
 */
#include "KWScrollView.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr int kScrollerInset = 14;
}

KWScrollView::KWScrollView(const QRect &frame, bool needShowBorder, QWidget *parent)
    : QScrollArea(parent)
    , m_needShowBorder(needShowBorder)
{
    setFrameShape(QFrame::NoFrame);
    if (frame.isValid())
        setGeometry(frame);
    // Qt puts the scroll bar inside a container widget. Both are watched, since the bar and its
    // container can be shown or moved separately.
    verticalScrollBar()->installEventFilter(this);
    if (QWidget *container = verticalScrollBar()->parentWidget(); container && container != this)
        container->installEventFilter(this);
}

void KWScrollView::tile()
{
    // Setting geometry below can send move and resize events straight back through eventFilter,
    // which calls tile() again; the flag ends that recursion.
    if (m_tiling)
        return;
    m_tiling = true;
    const QRect bounds = rect();
    // With a border, a view of 200 x 100 gets a viewport of 198 x 97 at (1, 1).
    viewport()->setGeometry(m_needShowBorder ? bounds.adjusted(1, 1, -1, -2) : bounds);
    // The scroller (in the frame that Qt keeps it in) moves over the content's right edge.
    QWidget *scroller = this->scroller();
    if (scroller->isVisible()) {
        QRect frame = scroller->geometry();
        // In a view 300 wide the scroller's left edge is at 286, whatever its own width.
        frame.moveLeft(bounds.width() - kScrollerInset);
        scroller->setGeometry(frame);
        scroller->raise();
    }
    m_tiling = false;
}

QWidget *KWScrollView::scroller() const
{
    return verticalScrollBar()->parentWidget() != this ? verticalScrollBar()->parentWidget() : verticalScrollBar();
}

int KWScrollView::scrollerCoverWidth() const
{
    // Asked of the scroll view itself, so the answer holds before the window first shows.
    return scroller()->isVisibleTo(this) && verticalScrollBar()->isVisibleTo(this) ? kScrollerInset : 0;
}

void KWScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    tile();
}

bool KWScrollView::event(QEvent *event)
{
    const bool result = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest)
        tile();
    return result;
}

bool KWScrollView::eventFilter(QObject *watched, QEvent *event)
{
    const bool result = QScrollArea::eventFilter(watched, event);
    // QScrollArea installs this filter on its content widget too, so a move or resize of the
    // content also lays out again.
    if (watched != viewport() && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                  || event->type() == QEvent::Show))
        tile();
    if (watched != viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const bool shown = scrollerCoverWidth() > 0;
        if (shown != m_scrollerShown) {
            m_scrollerShown = shown;
            scrollerVisibilityChanged();
        }
    }
    return result;
}

void KWScrollView::wheelEvent(QWheelEvent *event)
{
    if (KWScrollViewDelegate *d = delegate(); d && d->scrollViewDidScrollWheel(this, event)) {
        event->accept();
        return;
    }
    verticalScrollBar()->show();
    QScrollArea::wheelEvent(event);
}
