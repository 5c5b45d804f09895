/*
 * Keeps a floating-point frame for each placed item of a holder and gives the widget the rounded
 * version of it. Frames are valid against m_holderSize, so a size change has to pass through
 * holderResized, which shares the difference among the flexible parts and then records the new
 * state. The event filter calls it on a resize, and place calls it before storing anything.
 * setRight, centreVertically and setCentre compute a new frame and pass it through setFrame to
 * place.
 */
#include "QVBarLayout.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

QVBarLayout::QVBarLayout(QWidget *holder)
    : QObject(holder)
    , m_holder(holder)
    , m_holderSize(holder->size())
{
    // `of` finds an existing layout by this name; without it, each call would add another layout
    // to the same holder.
    setObjectName(QStringLiteral("QVBarLayout"));
    holder->installEventFilter(this);
}

QVBarLayout *QVBarLayout::of(QWidget *holder)
{
    if (!holder)
        return nullptr;
    // Only direct children count, so the layout of a holder nested inside this one is not taken
    // for its own.
    if (auto *layout = holder->findChild<QVBarLayout *>(QStringLiteral("QVBarLayout"), Qt::FindDirectChildrenOnly))
        return layout;
    return new QVBarLayout(holder);
}

QRect QVBarLayout::widgetRect(const QRectF &frame)
{
    // The edges are rounded rather than the size, so frames that share an edge still meet as
    // widgets. With x 10.4 and width 5.2 the edges 10.4 and 15.6 become 10 and 16, width 6;
    // rounding the width to 5 would leave a gap before a neighbour starting at 15.6.
    const int x = int(std::lround(frame.x()));
    const int y = int(std::lround(frame.y()));
    return QRect(x, y, int(std::lround(frame.right())) - x, int(std::lround(frame.bottom())) - y);
}

QVBarLayout::Item *QVBarLayout::find(const QWidget *item)
{
    for (Item &entry : m_items) {
        if (entry.widget == item)
            return &entry;
    }
    return nullptr;
}

const QVBarLayout::Item *QVBarLayout::find(const QWidget *item) const
{
    return const_cast<QVBarLayout *>(this)->find(item);
}

void QVBarLayout::place(QWidget *item, const QRectF &frame, unsigned resizing)
{
    if (!item)
        return;
    // Items placed now belong to the holder's present size, even before a resize event of a
    // hidden holder has arrived.
    holderResized();
    // Qt hides a widget when its parent is set, so a child that is already in place is left alone.
    if (item->parentWidget() != m_holder)
        item->setParent(m_holder);
    Item *entry = find(item);
    if (!entry) {
        // Entries whose widgets have been deleted are cleared before the list grows. The pointer
        // to the new entry is taken after the append, which may move the list's storage.
        m_items.removeIf([](const Item &gone) { return gone.widget.isNull(); });
        m_items.append(Item{item, frame, resizing});
        entry = &m_items.last();
    }
    entry->frame = frame;
    entry->resizing = resizing;
    item->setGeometry(widgetRect(frame));
}

void QVBarLayout::setFrame(QWidget *item, const QRectF &frame)
{
    const Item *entry = find(item);
    place(item, frame, entry ? entry->resizing : Fixed);
}

QRectF QVBarLayout::frame(const QWidget *item) const
{
    if (const Item *entry = find(item))
        return entry->frame;
    return item ? QRectF(item->geometry()) : QRectF();
}

unsigned QVBarLayout::resizing(const QWidget *item) const
{
    const Item *entry = find(item);
    return entry ? entry->resizing : Fixed;
}

void QVBarLayout::setRight(QWidget *item, qreal right)
{
    setFrame(item, withRight(frame(item), right));
}

void QVBarLayout::centreVertically(QWidget *item)
{
    // Comes before the frame is read, so that frame and height belong to the same holder size. An
    // item 16 high in a holder 40 high gets y = 12.
    holderResized();
    setFrame(item, centredVertically(frame(item), m_holderSize.height()));
}

void QVBarLayout::setCentre(QWidget *item, qreal centreX, qreal centreY)
{
    QRectF moved = frame(item);
    moved.moveCenter(QPointF(centreX, centreY));
    setFrame(item, moved);
}

void QVBarLayout::share(qreal delta, qreal &margin1, qreal &size, qreal &margin2, bool flex1, bool flexSize, bool flex2)
{
    const int parts = int(flex1) + int(flexSize) + int(flex2);
    if (parts == 0 || delta == 0)
        return;
    // With delta 30, a flexible margin of 20 and a flexible size of 100, the total is 120 and they
    // gain 5 and 25. A total of 0 or less gives no proportions, so delta is then split evenly.
    const qreal total = (flex1 ? margin1 : 0) + (flexSize ? size : 0) + (flex2 ? margin2 : 0);
    const auto portion = [&](qreal part) { return total > 0 ? delta * part / total : delta / parts; };
    const qreal d1 = flex1 ? portion(margin1) : 0;
    const qreal dSize = flexSize ? portion(size) : 0;
    const qreal d2 = flex2 ? portion(margin2) : 0;
    margin1 += d1;
    size += dSize;
    margin2 += d2;
}

void QVBarLayout::holderResized()
{
    const QSizeF now = m_holder->size();
    if (now == m_holderSize)
        return;
    const QSizeF before = m_holderSize;
    m_holderSize = now;
    m_items.removeIf([](const Item &gone) { return gone.widget.isNull(); });
    for (Item &entry : m_items) {
        QRectF &f = entry.frame;
        // The far margin is measured against the old size and serves only to take its share; the
        // frame is rebuilt from left and width. For a holder going from 200 to 260, an item at x
        // 150, width 40, with a flexible left margin moves to 210 and keeps 10 on its right.
        qreal left = f.x(), width = f.width(), right = before.width() - f.right();
        share(now.width() - before.width(), left, width, right, entry.resizing & FlexibleLeftMargin,
              entry.resizing & FlexibleWidth, entry.resizing & FlexibleRightMargin);
        qreal top = f.y(), height = f.height(), bottom = before.height() - f.bottom();
        share(now.height() - before.height(), top, height, bottom, entry.resizing & FlexibleTopMargin,
              entry.resizing & FlexibleHeight, entry.resizing & FlexibleBottomMargin);
        // Shrinking can take more than a flexible size has, so a negative result is held at 0.
        f = QRectF(left, top, qMax<qreal>(width, 0), qMax<qreal>(height, 0));
        entry.widget->setGeometry(widgetRect(f));
    }
}

bool QVBarLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The widget's size is already the new one when its resize event arrives. The event is passed
    // on, so the holder still handles it itself.
    if (watched == m_holder && event->type() == QEvent::Resize)
        holderResized();
    return QObject::eventFilter(watched, event);
}
