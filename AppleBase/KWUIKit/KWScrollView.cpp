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
    verticalScrollBar()->installEventFilter(this);
    if (QWidget *container = verticalScrollBar()->parentWidget(); container && container != this)
        container->installEventFilter(this);
}

void KWScrollView::tile()
{
    if (m_tiling)
        return;
    m_tiling = true;
    const QRect bounds = rect();
    viewport()->setGeometry(m_needShowBorder ? bounds.adjusted(1, 1, -1, -2) : bounds);
    // The scroller (in the frame that Qt keeps it in) moves over the content's right edge.
    QWidget *scroller = verticalScrollBar()->parentWidget() != this ? verticalScrollBar()->parentWidget()
                                                                    : verticalScrollBar();
    if (scroller->isVisible()) {
        QRect frame = scroller->geometry();
        frame.moveLeft(bounds.width() - kScrollerInset);
        scroller->setGeometry(frame);
        scroller->raise();
    }
    m_tiling = false;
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
    if (watched != viewport() && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                                  || event->type() == QEvent::Show))
        tile();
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
