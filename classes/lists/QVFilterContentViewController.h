#pragma once

#include "Filter.h"
#include "QVContentViewController.h"

// The list page of one saved filter: the items that meet the filter's condition, grouped and
// ordered as it says. The page sets no title of its own.
//
// `refresh` reads the filter again; when it is gone the page goes back to the page below it (a
// page with nothing below shows an empty list). Main thread only.
class QVFilterContentViewController : public QVContentViewController
{
    Q_OBJECT
public:
    // Loads the filter's list at once.
    QVFilterContentViewController(const QRect &frame, const FilterPtr &filter,
                                  const QVListItemSource *source = nullptr);

    FilterPtr filter() const { return m_filter; }
    QVObjectPtr viewData() const override { return m_filter; }

    void adjustContentSize() override;
    QPoint originOfWhiteboardView() const override { return QPoint(0, 0); }
    double topOfWhiteboardViewFirstRow() const override { return 240.0; }
    // The filter replaced by its stored row and its list loaded again; a filter gone from the
    // store pops the page.
    void refresh() override;
    void didUpdateItem(const QVObjectPtr &item) override;

    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;

private:
    void filterVanished();

    FilterPtr m_filter;
    bool m_vanished = false;
};
