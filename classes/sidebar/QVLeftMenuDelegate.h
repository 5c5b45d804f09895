#pragma once

#include "QVObject.h"

// What the sidebar tells its delegate (the main window) of what the user did there. Every
// operation is optional: the defaults do nothing.
class QVLeftMenuDelegate
{
public:
    virtual ~QVLeftMenuDelegate() = default;

    // The selected row changed (not a mere highlight): a box, project, context, goal or filter.
    virtual void leftMenuDidSelectItem(const QVObjectPtr &item) { Q_UNUSED(item); }
    // A project, context, filter or goal was deleted or trashed from the sidebar's menu.
    virtual void leftMenuDidDeleteItem(const QVObjectPtr &item) { Q_UNUSED(item); }
    virtual void leftMenuDidArchiveCompletedItems() {}
    virtual void leftMenuDidClearTrashedItems() {}
    // Items dropped on a row were applied (for Scheduled, once the date was picked).
    virtual void leftMenuDidAcceptDropItems() {}
    virtual void leftMenuRightArrowKeyPressed() {}
};

// What the main window asks of its sidebar. The sidebar controller answers it; tests put a fake
// in its place.
class QVSidebarControl
{
public:
    virtual ~QVSidebarControl() = default;

    // Rebuilds the rows, keeping the expanded groups and the selection (without telling the
    // delegate).
    virtual void refresh() = 0;
    // Redraws the rows that show counts and brings the badge up to date.
    virtual void refreshTasksCount() = 0;
    // The stored object of the kept selection, or null.
    virtual QVObjectPtr currentSelectedItem() const = 0;
    // Selects the object's row and tells the delegate when the selection changed.
    virtual void selectMenuForItem(const QVObjectPtr &item) = 0;
    // Selects the object's row without telling the delegate.
    virtual void highlightMenuForItem(const QVObjectPtr &item) = 0;
};
