#pragma once

#include "QVIndexPath.h"

#include <QList>
#include <QVariant>
#include <optional>

class QMenu;
class QMimeData;
class QVTableView;

// What a sectioned table view asks of its client and tells it, in sections and rows only (flat
// rows only where noted). Every operation is optional: the defaults are what the table assumes of
// a client that does not answer (no sections, grouped, rows 36 high, nothing selectable, no drops).
// Operations that answer a bool answer whether the client took the call.
class QVTableViewDelegate
{
public:
    virtual ~QVTableViewDelegate() = default;

    // ---- Content ----
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *view, const QVIndexPath &path)
    {
        Q_UNUSED(view); Q_UNUSED(path);
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
        return std::nullopt;
    }
    virtual bool tableViewShouldSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &path)
    {
        Q_UNUSED(view); Q_UNUSED(path);
        return false;
    }
    // After the selection changed, with the selected row when it is an item row.
    virtual void tableViewDidSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &path)
    {
        Q_UNUSED(view); Q_UNUSED(path);
    }
    virtual std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
        return std::nullopt;
    }
    virtual std::optional<bool> isGroupedTableView(QVTableView *view)
    {
        Q_UNUSED(view);
        return std::nullopt;
    }
    virtual std::optional<qint64> numberOfSectionsInTableView(QVTableView *view)
    {
        Q_UNUSED(view);
        return std::nullopt;
    }
    // What the cell painters read of a row (a header: row -1): Qt::DisplayRole is the header's
    // title or the row's text; the client's own roles from QVTableRoles::ClientRole on carry the
    // item and whatever its cell needs. An invalid value: nothing.
    virtual QVariant tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role)
    {
        Q_UNUSED(view); Q_UNUSED(path); Q_UNUSED(role);
        return {};
    }

    // ---- Folding and the header's count ----
    virtual bool tableViewIsSectionFolded(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
        return false;
    }
    // The user folds or unfolds a section (its fold button, the click area of its header, the fold
    // key): the client records the state and from then on answers the section's row count for it;
    // the table then removes or inserts the difference. False: the section stays as it is.
    virtual bool tableViewSetSectionFolded(QVTableView *view, qint64 section, bool folded)
    {
        Q_UNUSED(view); Q_UNUSED(section); Q_UNUSED(folded);
        return false;
    }
    // After a fold or unfold changed the rows (the table's height changed).
    virtual void tableViewDidFoldSection(QVTableView *view, qint64 section, bool folded)
    {
        Q_UNUSED(view); Q_UNUSED(section); Q_UNUSED(folded);
    }
    // The count a header shows after its title (when folded or when forced); 0 when not answered.
    virtual std::optional<qint64> tableViewCountOfItemsInSection(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
        return std::nullopt;
    }
    // Whether the header shows its count also when unfolded (a list of one item per group).
    virtual bool tableViewForcesItemCountInSection(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
        return false;
    }

    // ---- Drag and drop ----
    // What a drag of the item rows carries; null: no drag.
    virtual QMimeData *tableViewPasteboardWriterForRowsAtIndexPaths(QVTableView *view, const QList<QVIndexPath> &paths)
    {
        Q_UNUSED(view); Q_UNUSED(paths);
        return nullptr;
    }
    // A drag of this table starts; the rows are flat rows.
    virtual void tableViewDraggingSessionWillBegin(QVTableView *view, const QList<qint64> &flatRows)
    {
        Q_UNUSED(view); Q_UNUSED(flatRows);
    }
    // Drop validation and drop at an item path; `onRow` true for a drop onto the row, false for a
    // drop above it. Validation answers the action (Qt::IgnoreAction: refused).
    virtual Qt::DropAction tableViewValidateDrop(QVTableView *view, const QMimeData *data, const QVIndexPath &proposed,
                                                 bool onRow)
    {
        Q_UNUSED(view); Q_UNUSED(data); Q_UNUSED(proposed); Q_UNUSED(onRow);
        return Qt::IgnoreAction;
    }
    virtual bool tableViewAcceptDrop(QVTableView *view, const QMimeData *data, const QVIndexPath &path, bool onRow)
    {
        Q_UNUSED(view); Q_UNUSED(data); Q_UNUSED(path); Q_UNUSED(onRow);
        return false;
    }

    // ---- Keys and clicks ----
    virtual bool tableViewFoldSectionTriggered(QVTableView *view)   // Ctrl+Shift+F
    {
        Q_UNUSED(view);
        return false;
    }
    virtual void tableViewDeleteKeyPressed(QVTableView *view) { Q_UNUSED(view); }      // Backspace, Delete
    virtual void tableViewLeftArrowKeyPressed(QVTableView *view) { Q_UNUSED(view); }
    virtual void tableViewPKeyPressed(QVTableView *view) { Q_UNUSED(view); }
    virtual void tableViewEditItemOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path)   // Ctrl+E
    {
        Q_UNUSED(view); Q_UNUSED(path);
    }
    // A left press on a header row (before any fold it makes).
    virtual void tableViewClickSectionAtIndex(QVTableView *view, qint64 section)
    {
        Q_UNUSED(view); Q_UNUSED(section);
    }
    virtual void tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path)   // Return
    {
        Q_UNUSED(view); Q_UNUSED(path);
    }
    virtual void tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path)   // Space
    {
        Q_UNUSED(view); Q_UNUSED(path);
    }
    // The context menu of a right press on item rows (the selected ones); null: none. The table
    // shows it and deletes it once closed.
    virtual QMenu *tableViewMenuForRows(QVTableView *view, const QList<QVIndexPath> &paths)
    {
        Q_UNUSED(view); Q_UNUSED(paths);
        return nullptr;
    }
};
