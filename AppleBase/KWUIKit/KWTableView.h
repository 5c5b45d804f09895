#pragma once

#include "KWDelegatePointer.h"
#include <QList>
#include <QTableView>
#include <optional>

class KWTableView;
class QMenu;

// What a list decides about its table's clicks and keys. Every operation is optional; those that
// answer a bool answer whether the delegate took the call (the default does not). Row arguments
// are ascending row numbers, also for a single row.
class KWTableViewDelegate
{
public:
    virtual ~KWTableViewDelegate() = default;

    virtual bool tableViewIsGroupRow(KWTableView *table, int row)
    {
        Q_UNUSED(table);
        Q_UNUSED(row);
        return false;
    }
    virtual bool tableViewFoldSectionTriggered() { return false; }   // Ctrl+F
    virtual bool tableViewDeleteKeyPressed() { return false; }       // Backspace or Delete
    virtual bool tableViewLeftArrowKeyPressed() { return false; }
    virtual bool tableViewDownArrowKeyPressed() { return false; }
    virtual bool tableViewUpArrowKeyPressed() { return false; }
    virtual bool tableViewPKeyPressed() { return false; }
    virtual bool tableViewEditItemOnRow(KWTableView *table, const QList<int> &rows)   // Ctrl+E
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
        return false;
    }
    virtual void tableViewClickGroupRow(KWTableView *table, const QList<int> &rows)
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
    }
    virtual void tableViewClickNomalRow(KWTableView *table, const QList<int> &rows)
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
    }
    virtual void tableViewRightClickRows(KWTableView *table, const QList<int> &rows)
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
    }
    virtual bool tableViewEnterKeyPressedOnRow(KWTableView *table, const QList<int> &rows)   // Return
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
        return false;
    }
    virtual bool tableViewBlankKeyPressedOnRow(KWTableView *table, const QList<int> &rows)   // Space
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
        return false;
    }
    // The context menu for the rows: nothing when the delegate does not make menus (the
    // table's own then shows), a null menu for none.
    virtual std::optional<QMenu *> tableViewMenuForRows(KWTableView *table, const QList<int> &rows)
    {
        Q_UNUSED(table);
        Q_UNUSED(rows);
        return std::nullopt;
    }
};

// The table of the item lists: presses, right clicks and a fixed set of keys go to the delegate.
// P, Return, Space, the arrows, Ctrl+F, Backspace/Delete and Ctrl+E are the delegate's; Return,
// Space, Left, Ctrl+F, the deletes and Ctrl+E never reach the standard table handling, while P,
// Down and Up fall back to it when the delegate does not take them.
class KWTableView : public QTableView
{
    Q_OBJECT
public:
    explicit KWTableView(QWidget *parent = nullptr);

    KWTableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(KWTableViewDelegate *delegate) { m_delegate.set(delegate); }

    // Keys the table does not handle itself are dropped instead of going to the standard handling.
    bool ignoreUselessKeyDownEvent() const { return m_ignoreUselessKeyDownEvent; }
    void setIgnoreUselessKeyDownEvent(bool flag) { m_ignoreUselessKeyDownEvent = flag; }

    QList<int> selectedRowIndexes() const;
    // The menu for a context-menu request at `position` (viewport coordinates), after the
    // selection and the delegate calls; null for no menu. The standard menu is none.
    QMenu *menuForEvent(const QPoint &position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The second press of a double click is a press too.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isGroupRow(int row);
    void tellPress(const QMouseEvent *event);

    KWDelegatePointer<KWTableViewDelegate> m_delegate;
    bool m_ignoreUselessKeyDownEvent = false;
};
