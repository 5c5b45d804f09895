#pragma once

#include "QVOutlineView.h"

#include <QPersistentModelIndex>

// The sidebar's outline: rows of the sidebar model (QVLeftMenuRoles.h) painted by
// QVLeftMenuCellViews, each with its row look (selection and hover) across the whole width, and
// the groups' fold buttons drawn at the left of their rows; a press on a fold button folds or
// unfolds the group without selecting it. Child rows are indented by the view's indentation.
class QVLeftMenuOutlineView : public QVOutlineView
{
    Q_OBJECT
public:
    explicit QVLeftMenuOutlineView(QWidget *parent = nullptr);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The group row whose fold button is at `position` (viewport coordinates), or none.
    QModelIndex foldButtonAt(const QPoint &position) const;
    // Folds or unfolds the group of a left press on its fold button; false when it is none.
    bool pressFoldButton(QMouseEvent *event);

    // The row under the pointer while the rows are painted.
    QPersistentModelIndex m_paintedHoveredIndex;
};
