/*
 * Shows the priorities as a small table and turns a click on a row into a priority number for the
 * delegate. The constructor ties the table to a model that supplies the names, a row view that
 * paints them and the picker itself, which hears the clicks. The check mark is not part of the
 * model: while painting, the row view asks checkedRow, which reads the task given by setData.
 * After a change of task, reloadData has to run so that the rows are painted anew.
 */
#include "QVPriorityPickerViewController.h"

#include "KWColor.h"
#include "KWImage.h"
#include "QVLocalizedString.h"
#include "QVPickerList.h"
#include "QVSelectionRowView.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPainter>
#include <QVBoxLayout>

class QVPriorityPickerModel : public QAbstractListModel
{
public:
    QVPriorityPickerModel(const QStringList &items, QObject *parent)
        : QAbstractListModel(parent), m_items(items)
    {
    }
    // The list is flat, so a valid parent has no rows beneath it.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.isValid() && index.row() < m_items.size())
            return m_items.at(index.row());
        return {};
    }
    void reload()
    {
        // The names do not change; the reset makes attached views drop their state and ask again.
        beginResetModel();
        endResetModel();
    }

private:
    QStringList m_items;
};

namespace {
// A row: the check mark of the task's priority and the priority's name.
class PriorityRowView : public QVSelectionRowView
{
public:
    PriorityRowView(QVPriorityPickerViewController *picker, QAbstractItemView *view)
        : QVSelectionRowView(view), m_picker(picker)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Spans the full width of the widget from x 0, so the highlight is not limited to the
        // cell's own rectangle.
        const QRect rowRect(0, option.rect.y(), option.widget ? option.widget->width() : option.rect.width(),
                            option.rect.height());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            drawSelectionInRect(painter, rowRect);
        else
            drawBackgroundInRect(painter, rowRect, isInTrackingArea(index));
        painter->save();
        if (index.row() == m_picker->checkedRow()) {
            const QString name = selected ? QStringLiteral("icon-dropdown-checked-sel") : QStringLiteral("icon-dropdown-checked-ori");
            const QPixmap image = KWImage::imageNamed(name, painter->device()->devicePixelRatioF());
            // In a row of 20 starting at y 0 the centre is 9, so the mark covers 4 to 15 and has 4
            // free above and below.
            painter->drawPixmap(QRect(rowRect.x() + 6, rowRect.center().y() - 5, 12, 12), image);
        }
        QFont font = option.font;
        font.setPixelSize(13);
        painter->setFont(font);
        painter->setPen(selected ? KWColorWhite() : KWColorFromRGB(0x111111));
        // The mark ends at 18, so the names begin 6 further on and line up in rows with and
        // without it.
        painter->drawText(rowRect.adjusted(24, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    QVPriorityPickerViewController *m_picker;
};
} // namespace

QVPriorityPickerViewController::QVPriorityPickerViewController(QObject *parent)
{
    setParent(parent);
    view()->setObjectName(QStringLiteral("QVPriorityPickerViewController"));
    // The order matters, since the position in this list is the priority number: "priority_medium"
    // is row 2 and is reported as 2.
    for (const char *key : {"not_set", "priority_low", "priority_medium", "priority_high"})
        m_items.append(QVLocalizedString(key));
    m_tableView = new KWTableView(view());
    m_tableView->setObjectName(QStringLiteral("priorityTable"));
    // Two different delegates are at work: this one receives the clicks, the item delegate set
    // below paints the rows.
    m_tableView->setDelegate(this);
    m_model = new QVPriorityPickerModel(m_items, this);
    m_tableView->setModel(m_model);
    m_rowView = new PriorityRowView(this, m_tableView);
    m_tableView->setItemDelegate(m_rowView);
    configurePickerList(m_tableView, RowHeight);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    view()->resize(140, 88);
}

QVPriorityPickerViewController::~QVPriorityPickerViewController()
{
    // The table may outlive the picker for a moment (it goes with the view).
    m_tableView->setDelegate(nullptr);
}

int QVPriorityPickerViewController::checkedRow() const
{
    const TaskPtr task = m_task.lock();
    // Priorities 0 to 3 map to their own rows. A released task, -1 or 4 puts the mark on row 0.
    if (!task || task->priority() < 0 || task->priority() >= m_items.size())
        return 0;
    return int(task->priority());
}

void QVPriorityPickerViewController::reloadData()
{
    // A fresh pop-up starts with nothing selected, so every row reports its click.
    m_tableView->selectionModel()->clearSelection();
    // Clearing the selection leaves the current index in place, so that is taken away separately.
    m_tableView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_model->reload();
    m_tableView->viewport()->update();
}

void QVPriorityPickerViewController::tableViewClickNomalRow(KWTableView *, const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    // The row goes out as a priority, so a number outside the list must not get through.
    if (row < 0 || row >= m_items.size())
        return;
    if (QVPriorityPickerDelegate *delegate = m_delegate.get())
        delegate->priorityPickerDidSelectPriority(this, row);
}
