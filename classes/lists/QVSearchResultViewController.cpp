/*
 * Shows the results of one search and keeps them in step with the search field. One SearchBox
 * stands behind the page: the constructor fills the table from it, and a changed text alters its
 * key and loads the same box again, followed by the layout and the toolbar.
 */
#include "QVSearchResultViewController.h"

#include "KWView.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

QVSearchResultViewController::QVSearchResultViewController(const QRect &frame, const QString &key,
                                                           const QVListItemSource *source)
    : QVContentViewController(frame, source)
    , m_searchBox(SearchBox::initWithKey(key))
{
    view()->setWindowTitle(QVLocalizedString("search"));
    tableViewCtrl()->loadDataForObject(m_searchBox);
    adjustContentSize();
}

void QVSearchResultViewController::adjustContentSize()
{
    if (!view())
        return;
    layoutListFrom(10);
}

void QVSearchResultViewController::refresh()
{
    tableViewCtrl()->loadDataForObject(m_searchBox);
    adjustContentSize();
}

QStringList QVSearchResultViewController::toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier)
{
    if (toolbarIdentifier == QVToolbarIdentifierBottom)
        return {QVToolbarItemIdentifierNew, QVToolbarItemIdentifierTagFilter, QVToolbarItemIdentifierPathbar};
    return {QVToolbarItemIdentifierTitleLabel};
}

void QVSearchResultViewController::toolbarSearchFieldDidChange(QWidget *, const QString &text)
{
    // Returns before the key is touched, so the list keeps the old key's results while the page
    // waits to go.
    if (text.isEmpty()) {
        popThisPageLater();
        return;
    }
    m_searchBox->setKey(text);
    refresh();
    refreshToolbarOfTopPage();
}
