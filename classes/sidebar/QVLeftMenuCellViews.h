#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// The kinds of cells of the sidebar: a box or child row with icon, title and counts; a group
// (Projects, Goals, Contexts, Filters) with its fold button; a header; an empty separator.
enum class QVLeftMenuCellKind { Box, Expandable, Header, Separator };

// One count label of a box cell: its text, its frame in the cell (y down) and whether it shows
// the overdue count (red unless the cell is drawn as selected).
struct QVLeftMenuCountLabel
{
    QString text;
    QRectF frame;
    bool overdue = false;

    bool operator==(const QVLeftMenuCountLabel &other) const = default;
};

// Where a box cell's counts go: no label, the one count, or the overdue count, the divider and
// the count of all tasks, left to right.
struct QVLeftMenuCountLayout
{
    QList<QVLeftMenuCountLabel> labels;
    std::optional<QRectF> separatorFrame;   // only between two labels
};

// The painting of the sidebar's cells (the item delegate of its view) and of its two row looks,
// with their geometry as plain functions. Every row reads the roles of QVLeftMenuRoles.h; the
// selected look follows the view's selection (State_Selected of the option).
//
// Row looks: every group row is an expandable row, every other row a plain row. A plain row with
// paddingTop (the first child of a group, Inbox, Today) draws its selection and hover one pixel
// lower, and its cell one pixel lower too.
class QVLeftMenuCellViews : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QVLeftMenuCellKind cellKind(int menuItemType);
    static bool isExpandableRow(int menuItemType) { return cellKind(menuItemType) == QVLeftMenuCellKind::Expandable; }

    // The text of a count: its number, or "99+" from 100 on.
    static QString countText(int count);
    // The labels of a box cell `cellWidth` wide showing `overdue` of `all` tasks; `textSize`
    // measures a label's text in the count font.
    static QVLeftMenuCountLayout countLayout(int overdue, int all, qreal cellWidth, bool paddingTop,
                                             const std::function<QSizeF(const QString &)> &textSize,
                                             const QSizeF &separatorSize);

    // The selection of a row whose rectangle in the view is `row`: the fill, and the y of its
    // dark top line and light bottom line (lines one pixel wide, centred on those y). An
    // expandable row passes paddingTop false.
    static QRectF selectionFillRect(const QRectF &row, bool paddingTop);
    static qreal selectionTopLineY(const QRectF &row, bool paddingTop);
    static qreal selectionBottomLineY(const QRectF &row);
    // The hover fill of a row.
    static QRectF hoverRect(const QRectF &row, bool paddingTop);
    // Whether a row shows the hover highlight: only box, child and group rows follow the pointer,
    // the Filters group never does, and a selected row shows its selection instead.
    static bool showsHover(int menuItemType, bool hovered, bool selected);
    // The fold button of a group row whose rectangle in the view is `row`.
    static QRectF foldButtonRect(const QRectF &row);
    static QString foldButtonImageName(bool expanded, bool selected);

    // Draws the look of a row (selection, or hover over the background) across `row`.
    static void drawRowBackground(QPainter *painter, const QRectF &row, int menuItemType, bool paddingTop,
                                  bool selected, bool hovered);
    static void drawFoldButton(QPainter *painter, const QRectF &row, bool expanded, bool selected);

    // Draws the cell of the row (icon, title, counts; group title; header title) in option.rect.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static void paintBox(QPainter *painter, const QRectF &cell, const QModelIndex &index, bool selected);
    static void paintCounts(QPainter *painter, const QRectF &cell, int overdue, int all, bool paddingTop, bool selected);
};
