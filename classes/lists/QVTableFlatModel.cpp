/*
 * Presents the sections of a table to Qt as one flat list of rows. Row counts are asked of the
 * view delegate and cached in m_sections, and data and flags turn a flat row back into a section
 * and row before they answer or ask the delegate. Each change computes its flat rows from the old
 * counts, then alters the counts between Qt's begin and end calls. The delegate's own data must
 * therefore be up to date before reload, recount or insertSections is called.
 */
#include "QVTableFlatModel.h"

#include "QVTableView.h"
#include "QVTableViewDelegate.h"

#include <QSize>

#include <algorithm>

QVTableFlatModel::QVTableFlatModel(QVTableView *view)
    : QAbstractListModel(view)
    , m_view(view)
{
}

qint64 QVTableFlatModel::askedCount(qint64 section) const
{
    QVTableViewDelegate *delegate = m_view->viewDelegate();
    const std::optional<qint64> count = delegate ? delegate->tableViewNumberOfRowsInSection(m_view, section) : std::nullopt;
    // No delegate, no answer and a negative answer all count as 0 rows, so the sums over the
    // sections cannot go backwards.
    return qMax<qint64>(0, count.value_or(0));
}

QVTableSections QVTableFlatModel::askedSections() const
{
    QVTableViewDelegate *delegate = m_view->viewDelegate();
    // Without an answer the list is grouped. Without a delegate it has no sections, hence no rows
    // at all.
    QVTableSections asked({}, delegate ? delegate->isGroupedTableView(m_view).value_or(true) : true);
    const qint64 sections = delegate ? qMax<qint64>(0, delegate->numberOfSectionsInTableView(m_view).value_or(0)) : 0;
    for (qint64 s = 0; s < sections; ++s)
        asked.counts().append(askedCount(s));
    return asked;
}

void QVTableFlatModel::reload()
{
    // The delegate is asked inside the reset, so views drop their old indexes before the counts
    // behind them change.
    beginResetModel();
    m_sections = askedSections();
    endResetModel();
}

void QVTableFlatModel::recount()
{
    const QVTableSections asked = askedSections();
    // Not QList's ==, which hands two empty lists' null data to memcmp.
    const bool same = asked.isGrouped() == m_sections.isGrouped()
                      && std::equal(asked.counts().cbegin(), asked.counts().cend(), m_sections.counts().cbegin(),
                                    m_sections.counts().cend());
    if (!same)
        reload();
}

void QVTableFlatModel::insertSections(qint64 first, qint64 last)
{
    // `first` may equal the section count, which appends. All counts are asked before m_sections
    // is touched.
    if (first < 0 || first > m_sections.sectionCount() || last < first)
        return;
    QList<qint64> counts;
    qint64 rows = 0;
    for (qint64 s = first; s <= last; ++s) {
        counts.append(askedCount(s));
        rows += counts.last() + m_sections.headerRows();
    }
    // The start is taken while the old counts still stand. With grouped sections of 2 and 3 items,
    // a section inserted at 1 starts at flat row 3.
    const qint64 start = m_sections.sectionStart(first);
    // Ungrouped sections without items add no flat row. Qt does not accept an empty range, so only
    // the counts change then.
    if (rows > 0)
        beginInsertRows({}, int(start), int(start + rows - 1));
    for (qint64 i = 0; i < counts.size(); ++i)
        m_sections.counts().insert(first + i, counts[i]);
    if (rows > 0)
        endInsertRows();
}

bool QVTableFlatModel::deleteSections(qint64 first, qint64 last)
{
    if (first < 0 || last < first || last >= m_sections.sectionCount())
        return false;
    // Both numbers must be read before the counts are removed, because they describe the rows as
    // the views still know them.
    const qint64 start = m_sections.sectionStart(first);
    const qint64 rows = m_sections.rowsOfSections(first, last);
    if (rows > 0)
        beginRemoveRows({}, int(start), int(start + rows - 1));
    m_sections.counts().remove(first, last - first + 1);
    if (rows > 0)
        endRemoveRows();
    return true;
}

bool QVTableFlatModel::insertRow(const QVIndexPath &path)
{
    const qint64 s = path.section();
    // A row equal to the count is accepted and appends to the section.
    if (s < 0 || s >= m_sections.sectionCount() || path.row() < 0 || path.row() > m_sections.count(s))
        return false;
    const int flat = int(m_sections.indexPathToRowIndex(path));
    beginInsertRows({}, flat, flat);
    ++m_sections.counts()[s];
    endInsertRows();
    // A new first or last row takes the rounded corners from its neighbour, and the header may
    // show a count, so the whole section is announced as changed.
    sectionRowsChanged(s);
    return true;
}

bool QVTableFlatModel::deleteRow(const QVIndexPath &path)
{
    if (!m_sections.hasItem(path))
        return false;
    const int flat = int(m_sections.indexPathToRowIndex(path));
    beginRemoveRows({}, flat, flat);
    --m_sections.counts()[path.section()];
    endRemoveRows();
    sectionRowsChanged(path.section());
    return true;
}

bool QVTableFlatModel::moveRow(const QVIndexPath &from, const QVIndexPath &to)
{
    if (!m_sections.hasItem(from) || !m_sections.hasItem(to) || from.section() != to.section())
        return false;
    if (from == to)
        return true;
    const int source = int(m_sections.indexPathToRowIndex(from));
    // Both paths are in range of the present rows: `to` is the place the row has after the move.
    const int target = int(m_sections.indexPathToRowIndex(to));
    // Qt names the row the moved one goes before, in the numbering before the move.
    beginMoveRows({}, source, source, {}, target > source ? target + 1 : target);
    endMoveRows();
    sectionRowsChanged(from.section());
    return true;
}

void QVTableFlatModel::setSectionCount(qint64 section, qint64 count)
{
    if (section < 0 || section >= m_sections.sectionCount())
        return;
    const qint64 old = m_sections.count(section);
    // The flat row of the section's first item. Shrinking from 5 to 2 items removes end + 2 to end
    // + 4; growing from 2 to 5 inserts the same range.
    const qint64 end = m_sections.sectionStart(section) + m_sections.headerRows();
    if (count < old) {
        beginRemoveRows({}, int(end + count), int(end + old - 1));
        m_sections.counts()[section] = count;
        endRemoveRows();
    } else if (count > old) {
        beginInsertRows({}, int(end + old), int(end + count - 1));
        m_sections.counts()[section] = count;
        endInsertRows();
    }
    sectionRowsChanged(section);
}

void QVTableFlatModel::rowChanged(qint64 flatRow)
{
    if (flatRow < 0 || flatRow >= m_sections.rowCount())
        return;
    const QModelIndex at = index(int(flatRow));
    Q_EMIT dataChanged(at, at);
}

// The section's rows: the corners of its rows follow its count, its header shows the count.
void QVTableFlatModel::sectionRowsChanged(qint64 section)
{
    if (section < 0 || section >= m_sections.sectionCount())
        return;
    const qint64 start = m_sections.sectionStart(section);
    const qint64 last = start + m_sections.headerRows() + m_sections.count(section) - 1;
    if (last >= start)
        Q_EMIT dataChanged(index(int(start)), index(int(last)));
}

int QVTableFlatModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sections.rowCount());
}

QVariant QVTableFlatModel::data(const QModelIndex &index, int role) const
{
    // Indexes of another model or past the present rows get an empty answer instead of reaching
    // the delegate.
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    const QVIndexPath path = m_sections.pathOfRow(index.row()).value_or(QVIndexPath());
    QVTableViewDelegate *delegate = m_view->viewDelegate();
    const bool header = path.isSection();
    switch (role) {
    case QVTableRoles::SectionRole:
        return path.section();
    case QVTableRoles::RowRole:
        return path.row();
    case QVTableRoles::IsHeaderRole:
        return header;
    case QVTableRoles::CornerStyleRole:
        return m_sections.cornerStyle(path);
    case QVTableRoles::FoldedRole:
        return header && delegate && delegate->tableViewIsSectionFolded(m_view, path.section());
    // A folded section shows its count because its rows are out of sight; an open one does so when
    // the delegate forces it.
    case QVTableRoles::ShowsItemCountRole:
        return header && delegate
               && (delegate->tableViewIsSectionFolded(m_view, path.section())
                   || delegate->tableViewForcesItemCountInSection(m_view, path.section()));
    case QVTableRoles::ItemCountRole:
        return header && delegate ? delegate->tableViewCountOfItemsInSection(m_view, path.section()).value_or(0) : qint64(0);
    case Qt::SizeHintRole:
        // The height leaves out the spacing between rows, which the view adds when it sizes them.
        return QSize(-1, m_view->rowHeightOfIndexPath(path));
    default:
        break;
    }
    // Other standard Qt roles, such as fonts or tooltips, stay empty and are not passed to the
    // delegate.
    if (!delegate || (role != Qt::DisplayRole && role < QVTableRoles::ClientRole))
        return {};
    return delegate->tableViewDataForRowAtIndexPath(m_view, path, role);
}

Qt::ItemFlags QVTableFlatModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return Qt::NoItemFlags;
    const QVIndexPath path = m_sections.pathOfRow(index.row()).value_or(QVIndexPath());
    if (path.isSection())
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    QVTableViewDelegate *delegate = m_view->viewDelegate();
    // Without a delegate no row can be selected, though item rows can still be dragged as far as
    // the flags go.
    if (delegate && delegate->tableViewShouldSelectRowAtIndexPath(m_view, path))
        flags |= Qt::ItemIsSelectable;
    return flags;
}
