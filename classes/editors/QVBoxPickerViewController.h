#pragma once

#include "KWDelegatePointer.h"
#include "KWTableView.h"
#include "KWViewController.h"
#include "Project.h"
#include "QVEnums.h"
#include "Task.h"

#include <QList>
#include <QPointer>
#include <limits>

class QVBoxPickerViewController;
class QVBoxPickerRowView;
class QVBoxPickerModel;

// Hears the box picked in a box picker.
class QVBoxPickerViewDelegate
{
public:
    virtual ~QVBoxPickerViewDelegate() = default;
    virtual void boxPickerDidSelectBox(QVBoxPickerViewController *picker, qint32 boxType) = 0;
};

// One row the box picker can show.
struct QuorvaBoxItem
{
    QString boxName;
    qint32 boxType = QVBoxTypeNone;
};

// What an editor does with a picked box: apply the box at once, or first ask for a start in a
// date picker shown as the second-level popup (tag and mode given).
struct QVBoxPickAnswer
{
    enum Kind { ApplyBox, AskForStart };
    Kind kind = ApplyBox;
    qint64 pickerTag = 0;    // AskForStart: the date picker's tag
    bool dateAndTime = false;   // AskForStart: the date picker's mode

    // A task: Today for a timed task asks for its time (86331), Scheduled for its day (86332);
    // the mode is date and time unless the task is all-day. Every other box applies.
    static QVBoxPickAnswer forTask(const Task &task, qint32 boxType);
    // A project: Scheduled asks for its day (86332, dates only); every other box applies.
    static QVBoxPickAnswer forProject(qint32 boxType);
    // Applies a box: the attribute, all-day flag and start (a project: start and status) the item
    // gets there, then the item's own adjustments after a move. The caller saves.
    static void applyToTask(Task &task, qint32 boxType);
    static void applyToProject(Project &project, qint32 boxType);
};

// The list from which the editors move the edited task or project to a box, shown in a popup of
// QVDropWindowManager: the boxes that make sense for the item (a project: Today, Next, Tomorrow,
// Scheduled; a task with a project or goal: those and Someday, Waiting; any other task: Inbox
// first and all six), the present box checked, a triangle on the rows after which the editor
// asks for a date or time. A pick (a click, or Return on the row highlighted by the arrow keys)
// goes to the delegate as a box type; the picker changes nothing itself.
//
// The editor makes one picker for its window's life and, before each showing, sets the item and
// the flags and calls reloadData. The arrow keys' highlight stays from one showing to the next.
// Main thread only.
class QVBoxPickerViewController : public KWViewController, public KWTableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 23;
    static constexpr qint64 NoRow = std::numeric_limits<qint64>::max();

    explicit QVBoxPickerViewController(QObject *parent = nullptr);
    ~QVBoxPickerViewController() override;

    // Not owned; a delegate that is a QObject is forgotten once destroyed.
    void setDelegate(QVBoxPickerViewDelegate *delegate) { m_delegate.set(delegate); }
    QVBoxPickerViewDelegate *delegate() const { return m_delegate.get(); }
    // The opening window controller, kept for the opener; not used here and not owned.
    void setOwnerWindowCtrl(QObject *owner) { m_ownerWindowCtrl = owner; }
    QObject *ownerWindowCtrl() const { return m_ownerWindowCtrl; }
    // The edited task or project (one at a time; not kept alive).
    void setData(const TaskPtr &task);
    void setData(const ProjectPtr &project);
    // The task has, or is getting, a project / belongs to a goal. Setting either moves a task in
    // the Inbox to Next (reported to the delegate).
    void setHasProject(bool hasProject);
    void setHasGoal(bool hasGoal);
    bool hasProject() const { return m_hasProject; }
    bool hasGoal() const { return m_hasGoal; }

    // Deselects every row, recounts the rows (resizing the view to them) and redraws.
    void reloadData();

    // ---- The rows, as the table shows them ----
    const QList<QuorvaBoxItem> &items() const { return m_items; }
    // Recomputes the present box and the row count, resizes the view: the table's row count.
    int numberOfRows();
    int rowCount() const { return int(m_rowCount); }
    qint32 boxTypeForRow(int row) const;
    QString nameForRow(int row) const;
    // The row leads on to a date or time: Scheduled, and Today for a timed task.
    bool rowShowsTriangle(int row) const;
    qint32 selectedBoxType() const { return m_selectedBoxType; }
    qint64 keySelectedRow() const { return m_keySelectedRow; }

    KWTableView *tableView() const { return m_tableView; }
    // Selects the row alone, which reports its box.
    void selectRow(int row);

    // ---- Keys of the table ----
    bool tableViewDownArrowKeyPressed() override;
    bool tableViewUpArrowKeyPressed() override;
    bool tableViewEnterKeyPressedOnRow(KWTableView *table, const QList<int> &rows) override;

private:
    bool skipsInbox() const;
    qint32 presentBoxType() const;
    void selectionDidChange();
    void hideInbox();
    void highlightKeyRow(qint64 row);
    qint64 clampedKeyRow() const;

    QList<QuorvaBoxItem> m_items;
    qint32 m_selectedBoxType = QVBoxTypeNone;
    qint64 m_keySelectedRow = NoRow;
    qint64 m_rowCount = 0;
    bool m_hasProject = false;
    bool m_hasGoal = false;
    KWTableView *m_tableView = nullptr;
    QVBoxPickerModel *m_model = nullptr;
    QVBoxPickerRowView *m_rowView = nullptr;
    KWDelegatePointer<QVBoxPickerViewDelegate> m_delegate;
    QPointer<QObject> m_ownerWindowCtrl;
    std::weak_ptr<Task> m_task;
    std::weak_ptr<Project> m_project;
};
