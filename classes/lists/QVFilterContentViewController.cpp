/*
 * Binds a list page to one stored filter. The constructor and `refresh` hand the filter to the
 * table controller, and an update notice for the same uuid comes back through `refresh`. A filter
 * that can't be found goes to `filterVanished`, whose flag makes later refreshes return at once.
 */
#include "QVFilterContentViewController.h"

#include "KWView.h"
#include "QVContextContentViewController.h"
#include "QVDBFilter.h"
#include "QVDatabase.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

QVFilterContentViewController::QVFilterContentViewController(const QRect &frame, const FilterPtr &filter,
                                                             const QVListItemSource *source)
    : QVContentViewController(frame, source)
    , m_filter(filter)
{
    if (m_filter)
        tableViewCtrl()->loadDataForObject(m_filter);
    else
        filterVanished();
    adjustContentSize();
}

void QVFilterContentViewController::adjustContentSize()
{
    if (!view())
        return;
    layoutListFrom(10);
}

void QVFilterContentViewController::refresh()
{
    if (m_vanished)
        return;
    const std::shared_ptr<QVDatabase> db = QVDatabase::current();
    // Without an open database the result is null too, so that case takes the same path as a
    // missing filter.
    const FilterPtr current = db && m_filter ? db->dbFilter().findIfStored(m_filter->uuid()) : nullptr;
    // A row can still be stored yet carry a deletion date; it counts as gone.
    if (!current || current->deleted().isValid()) {
        filterVanished();
        return;
    }
    m_filter = current;
    tableViewCtrl()->loadDataForObject(m_filter);
    adjustContentSize();
}

void QVFilterContentViewController::filterVanished()
{
    m_vanished = true;
    // The empty list is the fallback for when no pop could be arranged.
    if (!popThisPageLater())
        showEmptyList();
}

void QVFilterContentViewController::didUpdateItem(const QVObjectPtr &item)
{
    if (item && item->isFilter() && m_filter && item->uuid() == m_filter->uuid()) {
        refresh();
        return;
    }
    QVContentViewController::didUpdateItem(item);
}

QStringList QVFilterContentViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    return QVContextContentViewController::listPageToolbarItems(toolbarIdentifier);
}
