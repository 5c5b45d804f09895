#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

class QWidget;

// Places the items of a bar by frames, the way the bars are drawn up: (x, y, width, height) in
// the holder's coordinates with y growing downwards, and for each item which of its margins and
// sizes follow the holder when the holder is resized. No Qt layout is involved: a holder has one
// QVBarLayout, made by `of`, which watches the holder's size and moves its items.
//
// On a resize, the change of width is shared among the item's flexible parts (left margin,
// width, right margin) in proportion to their size at the time they were placed (equally when
// all three are 0), and the same for the height. An item with only a flexible left margin keeps
// its distance to the right edge; one with flexible left and right margins keeps its centre's
// share of the width. Frames are kept in floating point and rounded only for the widget.
class QVBarLayout : public QObject
{
    Q_OBJECT
public:
    enum Resizing : unsigned {
        Fixed = 0,
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };

    // The layout of `holder`, made on first use; it lives as long as the holder.
    static QVBarLayout *of(QWidget *holder);

    QWidget *holder() const { return m_holder; }
    // The holder's size as this layout last saw it (the one that the frames belong to).
    QSizeF holderSize() const { return m_holderSize; }

    // Makes `item` a child of the holder (when it is not), sets its frame and how it resizes.
    void place(QWidget *item, const QRectF &frame, unsigned resizing = Fixed);
    // A new frame for an item, keeping how it resizes (Fixed for an item placed for the first
    // time).
    void setFrame(QWidget *item, const QRectF &frame);
    // The item's frame (its geometry when this layout does not place it).
    QRectF frame(const QWidget *item) const;
    unsigned resizing(const QWidget *item) const;

    // Moves the item so that its right edge lies at `right`, keeping its size.
    void setRight(QWidget *item, qreal right);
    // Centres the item vertically in the holder: y = (holder height - item height) / 2.
    void centreVertically(QWidget *item);
    // Moves the item so that its centre lies at (centreX, centreY), keeping its size.
    void setCentre(QWidget *item, qreal centreX, qreal centreY);

    // Frame arithmetic of the bars.
    static QRectF withRight(const QRectF &frame, qreal right) { return frame.translated(right - frame.right(), 0); }
    static QRectF centredVertically(const QRectF &frame, qreal holderHeight)
    {
        return QRectF(frame.x(), (holderHeight - frame.height()) / 2, frame.width(), frame.height());
    }
    // The frame as the widget takes it: rounded to whole points.
    static QRect widgetRect(const QRectF &frame);

    // Brings the items up to the holder's present size (also done on every resize of the holder).
    void holderResized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit QVBarLayout(QWidget *holder);

    struct Item
    {
        QPointer<QWidget> widget;
        QRectF frame;
        unsigned resizing = Fixed;
    };
    Item *find(const QWidget *item);
    const Item *find(const QWidget *item) const;
    static void share(qreal delta, qreal &margin1, qreal &size, qreal &margin2, bool flex1, bool flexSize, bool flex2);

    QWidget *m_holder = nullptr;
    QSizeF m_holderSize;
    QList<Item> m_items;
};
