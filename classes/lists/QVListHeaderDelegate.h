#pragma once

#include <QAbstractItemDelegate>

// Paints a task list's section headers with the header painter (QVGroupCellPainter) in the band
// of the header row that holds the fold button, from the table's roles (title, fold state, count).
class QVListHeaderDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
