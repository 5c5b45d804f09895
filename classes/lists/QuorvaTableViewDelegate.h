#pragma once

#include "QVIndexPath.h"
#include "QVObject.h"
#include "Task.h"

#include <optional>

class QuorvaTableViewController;

// What a task list tells the page that shows it. Every operation is optional (does nothing).
// A page that also observes edits (QVItemEditDelegate) gets the list's edit messages passed on.
class QuorvaTableViewDelegate
{
public:
    virtual ~QuorvaTableViewDelegate() = default;

    // The selection moved to an item row.
    virtual void quorvaTableDidSelectItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                          const QVIndexPath &path)
    {
        Q_UNUSED(table); Q_UNUSED(item); Q_UNUSED(path);
    }
    // After every resize, also when the heights are equal.
    virtual void quorvaTableDidChangeHeight(QuorvaTableViewController *table, double from, double to)
    {
        Q_UNUSED(table); Q_UNUSED(from); Q_UNUSED(to);
    }
    // After every resize: the list holds no loaded item, or at least one (before the tag filter).
    virtual void quorvaTableDidBecomeEmpty(QuorvaTableViewController *table) { Q_UNUSED(table); }
    virtual void quorvaTableFilled(QuorvaTableViewController *table) { Q_UNUSED(table); }
    // A double click, or Space, on the selected row.
    virtual void quorvaTableDidDoubleClickItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                               const QVIndexPath &path)
    {
        Q_UNUSED(table); Q_UNUSED(item); Q_UNUSED(path);
    }
    // Return, Ctrl+E or the menu's Edit on an editable item of an editable list; the path is none
    // when the item is not in the list.
    virtual void quorvaTableAskedEditItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                          const std::optional<QVIndexPath> &path)
    {
        Q_UNUSED(table); Q_UNUSED(item); Q_UNUSED(path);
    }
    // A click on a task row's Today button (shown only where the list turns it on).
    virtual void quorvaTableClickedTodayButton(QuorvaTableViewController *table, const TaskPtr &task,
                                               const QVIndexPath &path)
    {
        Q_UNUSED(table); Q_UNUSED(task); Q_UNUSED(path);
    }
};
