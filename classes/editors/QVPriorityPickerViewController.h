#pragma once

#include "KWDelegatePointer.h"
#include "KWTableView.h"
#include "KWViewController.h"
#include "QVTaskEditParts.h"

#include <QStringList>

class QVPriorityPickerModel;
class QVSelectionRowView;

// The drop-down list of the four priorities (none, low, medium, high: row = priority) under the
// task edit window's priority field. The edited task's priority carries the check mark. A click
// on a row reports that row's priority to the delegate, also when it is the row clicked last
// time; a click below the rows reports nothing. The picker neither closes itself nor changes the
// task. reloadData (before each pop-up) clears the selection. Main thread only.
class QVPriorityPickerViewController : public KWViewController, public QVPriorityPicker, public KWTableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    explicit QVPriorityPickerViewController(QObject *parent = nullptr);
    ~QVPriorityPickerViewController() override;

    KWViewController *viewController() override { return this; }
    void setDelegate(QVPriorityPickerDelegate *delegate) override { m_delegate.set(delegate); }
    void setData(const TaskPtr &task) override { m_task = task; }
    void reloadData() override;

    const QStringList &items() const { return m_items; }
    // The row of the edited task's priority (0 without a task or for an unknown priority).
    int checkedRow() const;
    KWTableView *tableView() const { return m_tableView; }

    // ---- The table's clicks ----
    void tableViewClickNomalRow(KWTableView *table, const QList<int> &rows) override;

private:
    QStringList m_items;
    KWTableView *m_tableView = nullptr;
    QVPriorityPickerModel *m_model = nullptr;
    QVSelectionRowView *m_rowView = nullptr;
    KWDelegatePointer<QVPriorityPickerDelegate> m_delegate;
    std::weak_ptr<Task> m_task;
};
