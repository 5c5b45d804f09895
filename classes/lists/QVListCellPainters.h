#pragma once

#include "QVListCellLayouts.h"

class QPainter;
class QVTextMeasurer;

// How a row is drawn right now: its list and place in its card (tableWidth is taken from the
// rect given to paint), and what the pointer does over it.
struct QVCellState
{
    QVRowOptions row;
    bool selected = false;
    QVCellElementKind pressed = QVCellElementKind::None;   // the spot held down: its alternate image
    QVCellElementKind hovered = QVCellElementKind::None;   // the spot under the pointer
};

// The painters of the list rows: each lays its row out for the rect's width (with the fonts'
// own widths unless a measurer is given) and draws it inside the rect. The row's card (background,
// border, selection tint) is the row view's; these draw only the row's content. hitTest answers
// the clickable spot under a point given in the same coordinates as the rect.
namespace QVListCellPainter {
// Draws every element of a laid-out row with its top left corner at `origin`. Avatars are drawn
// from the element's text (an initial); the task painter draws its pictures itself.
void paintLayout(QPainter &painter, const QPointF &origin, const QVCellLayout &layout, const QVCellState &state);
}

class QVTaskCellPainter
{
public:
    static QVCellLayout layout(const QRectF &rect, const QVTaskRowData &task, const QVCellState &state,
                               const QVTextMeasurer *measurer = nullptr);
    static void paint(QPainter *painter, const QRectF &rect, const QVTaskRowData &task, const QVCellState &state);
    static QVCellElementKind hitTest(const QRectF &rect, const QVTaskRowData &task, const QVCellState &state,
                                     const QPointF &point);
};

class QVProjectCellPainter
{
public:
    static QVCellLayout layout(const QRectF &rect, const QVProjectRowData &project, const QVCellState &state,
                               const QVTextMeasurer *measurer = nullptr);
    static void paint(QPainter *painter, const QRectF &rect, const QVProjectRowData &project, const QVCellState &state);
    static QVCellElementKind hitTest(const QRectF &rect, const QVProjectRowData &project, const QVCellState &state,
                                     const QPointF &point);
};

class QVGoalCellPainter
{
public:
    static QVCellLayout layout(const QRectF &rect, const QVGoalRowData &goal, const QVCellState &state,
                               const QVTextMeasurer *measurer = nullptr);
    static void paint(QPainter *painter, const QRectF &rect, const QVGoalRowData &goal, const QVCellState &state);
    static QVCellElementKind hitTest(const QRectF &rect, const QVGoalRowData &goal, const QVCellState &state,
                                     const QPointF &point);
};

// The section header: a fold button and the name (with its count). A click on either toggles the
// fold (hitTest answers FoldButton or FoldClickArea); the table view folds or opens the section.
class QVGroupCellPainter
{
public:
    static QVCellLayout layout(const QRectF &rect, const QVGroupHeaderData &header,
                               const QVTextMeasurer *measurer = nullptr);
    static void paint(QPainter *painter, const QRectF &rect, const QVGroupHeaderData &header, const QVCellState &state);
    static QVCellElementKind hitTest(const QRectF &rect, const QVGroupHeaderData &header, const QPointF &point);
};

class QVContextCellPainter
{
public:
    static QVCellLayout layout(const QRectF &rect, const QVContextRowData &context,
                               const QVTextMeasurer *measurer = nullptr);
    static void paint(QPainter *painter, const QRectF &rect, const QVContextRowData &context, const QVCellState &state);
};
