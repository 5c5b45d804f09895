#pragma once

#include "QVContentViewController.h"
#include "SearchBox.h"

// The page of a search: the tasks and projects whose text holds the search key, grouped by box.
// While it is on top, further changes of the title bar's search field search again in place, so
// one search puts one page on the stack; an emptied field takes the page off again. It answers
// no object of its own (a task opened from it has no parent object). Main thread only.
class QVSearchResultViewController : public QVContentViewController
{
    Q_OBJECT
public:
    // Loads the results for `key` at once; the title is "Search".
    QVSearchResultViewController(const QRect &frame, const QString &key, const QVListItemSource *source = nullptr);

    std::shared_ptr<SearchBox> searchBox() const { return m_searchBox; }
    void setSearchBox(const std::shared_ptr<SearchBox> &box) { m_searchBox = box; }

    void adjustContentSize() override;
    // The results for the same key, read again.
    void refresh() override;

    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    // A text searches again in place; an empty text takes this page off its stack, back to the
    // page below (from the event loop, never inside the field's own signal).
    void toolbarSearchFieldDidChange(QWidget *searchField, const QString &text) override;

private:
    std::shared_ptr<SearchBox> m_searchBox;
};
