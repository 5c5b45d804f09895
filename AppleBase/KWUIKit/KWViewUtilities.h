#pragma once

#include <QPixmap>
#include <QPointF>
#include <QSizeF>
#include <QtGlobal>

class QWidget;

// Frame accessors of a view by edge, centre, origin and size. They read the view's geometry (in
// its parent's coordinates) and write it through the ordinary setter, keeping what they do not
// name. "top" is the origin's y and "bottom" the origin's y plus the height, as numbers; which of
// them lies higher on screen is the coordinate system's business.
class KWViewUtilities
{
public:
    KWViewUtilities() = delete;

    static qreal left(const QWidget *view);
    static void setLeft(QWidget *view, qreal left);
    static qreal top(const QWidget *view);
    static void setTop(QWidget *view, qreal top);
    static qreal right(const QWidget *view);
    static void setRight(QWidget *view, qreal right);
    static qreal bottom(const QWidget *view);
    static void setBottom(QWidget *view, qreal bottom);
    static QPointF center(const QWidget *view);
    static void setCenter(QWidget *view, const QPointF &center);
    static qreal centerX(const QWidget *view) { return center(view).x(); }
    static void setCenterX(QWidget *view, qreal x) { setCenter(view, QPointF(x, centerY(view))); }
    static qreal centerY(const QWidget *view) { return center(view).y(); }
    static void setCenterY(QWidget *view, qreal y) { setCenter(view, QPointF(centerX(view), y)); }
    static qreal width(const QWidget *view);
    static void setWidth(QWidget *view, qreal width);
    static qreal height(const QWidget *view);
    static void setHeight(QWidget *view, qreal height);
    static QPointF origin(const QWidget *view);
    static void setOrigin(QWidget *view, const QPointF &origin);
    static QSizeF size(const QWidget *view);
    static void setSize(QWidget *view, const QSizeF &size);

    // Deletes every child view (walking a copy of the list).
    static void clearSubviews(QWidget *view);

    // The view drawn with its subviews into a picture of its size (whether or not it is on
    // screen, and whatever scroll area holds it); a null picture for a view of size (0, 0).
    static QPixmap flattenWithSubviews(QWidget *view);
};
