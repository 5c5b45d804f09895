/*
 * Reads and writes a widget's frame by edge, centre, origin or size. Right, bottom and centre are
 * derived from position and size, so their setters move the view and leave its size alone. Written
 * values pass through whole() first, so a fractional value may read back slightly different.
 */
#include "KWViewUtilities.h"

#include <QWidget>
#include <QtMath>

namespace {

// Geometry is whole pixels in Qt; a fractional value rounds to the nearest.
int whole(qreal value)
{
    return qRound(value);
}

} // namespace

qreal KWViewUtilities::left(const QWidget *view)
{
    return view->geometry().x();
}

void KWViewUtilities::setLeft(QWidget *view, qreal left)
{
    view->move(whole(left), view->y());
}

qreal KWViewUtilities::top(const QWidget *view)
{
    return view->geometry().y();
}

void KWViewUtilities::setTop(QWidget *view, qreal top)
{
    view->move(view->x(), whole(top));
}

qreal KWViewUtilities::right(const QWidget *view)
{
    // One past the last pixel, unlike QRect::right(): x 10 and width 20 give 30, not 29.
    return left(view) + width(view);
}

void KWViewUtilities::setRight(QWidget *view, qreal right)
{
    setLeft(view, right - width(view));
}

qreal KWViewUtilities::bottom(const QWidget *view)
{
    return top(view) + height(view);
}

void KWViewUtilities::setBottom(QWidget *view, qreal bottom)
{
    setTop(view, bottom - height(view));
}

QPointF KWViewUtilities::center(const QWidget *view)
{
    return {left(view) + width(view) * 0.5, top(view) + height(view) * 0.5};
}

void KWViewUtilities::setCenter(QWidget *view, const QPointF &center)
{
    // An odd width puts the centre on a half pixel: 25 wide centred at 50 asks for a left edge of
    // 37.5, which rounds to 38, so the centre reads back as 50.5.
    setLeft(view, center.x() - width(view) * 0.5);
    setTop(view, center.y() - height(view) * 0.5);
}

qreal KWViewUtilities::width(const QWidget *view)
{
    return view->geometry().width();
}

void KWViewUtilities::setWidth(QWidget *view, qreal width)
{
    view->resize(whole(width), view->height());
}

qreal KWViewUtilities::height(const QWidget *view)
{
    return view->geometry().height();
}

void KWViewUtilities::setHeight(QWidget *view, qreal height)
{
    view->resize(view->width(), whole(height));
}

QPointF KWViewUtilities::origin(const QWidget *view)
{
    return view->geometry().topLeft();
}

void KWViewUtilities::setOrigin(QWidget *view, const QPointF &origin)
{
    view->move(whole(origin.x()), whole(origin.y()));
}

QSizeF KWViewUtilities::size(const QWidget *view)
{
    return view->geometry().size();
}

void KWViewUtilities::setSize(QWidget *view, const QSizeF &size)
{
    view->resize(whole(size.width()), whole(size.height()));
}

QPixmap KWViewUtilities::flattenWithSubviews(QWidget *view)
{
    // isEmpty() holds when either side is zero, so a view of 40 by 0 also gives a null picture.
    if (!view || view->size().isEmpty())
        return {};
    // grab() draws the view's own content from its own origin, so a view inside a scrolled area
    // comes out the same as one at rest.
    return view->grab();
}

void KWViewUtilities::clearSubviews(QWidget *view)
{
    // Direct children only: deleting a child deletes its descendants too, so a recursive list
    // would hold dangling pointers.
    const QList<QWidget *> children = view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        delete child;
}
