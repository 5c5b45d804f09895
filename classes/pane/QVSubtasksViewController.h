#pragma once

#include "KWViewController.h"
#include "QVLinkOpener.h"
#include "QVSubtaskPopover.h"
#include "SubTask.h"
#include "Task.h"

#include <QAbstractButton>
#include <QPointer>

class KWScrollView;
class QVLinkTextView;

// The check box of one subtask in the popover: the task bar's check box images, ticked when the
// subtask is completed. Clicking asks; the tick changes only when the popover says so.
class QVSubtaskCheckBox : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QVSubtaskCheckBox(QWidget *parent = nullptr);
    void setTicked(bool ticked);
    bool isTicked() const { return m_ticked; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ticked = false;
};

// The subtasks of a task with their check boxes, shown in a popup beside a task row's subtask
// button: 20 from every side, rows 20 apart, titles from x = 23 at most 437 wide, at most 188 of
// the list in view (it scrolls). A check box completes or reopens its subtask through the
// subtask rules; its tick and the title's look change only when that succeeded, else the user
// is told. Check boxes are inactive when `disableUserAction` is set or the task is trashed or
// archived. Without subtasks the view stays 0 × 0.
class QVSubtasksViewController : public KWViewController
{
    Q_OBJECT
public:
    QVSubtasksViewController();

    // Set before setSubtasks.
    void setDisableUserAction(bool disable) { m_disableUserAction = disable; }
    bool disableUserAction() const { return m_disableUserAction; }
    // Where the titles came from (the task's sender). Set before setSubtasks.
    void setLinkOrigin(const QVLinkOpener::Origin &origin) { m_linkOrigin = origin; }
    // Builds the list once.
    void setSubtasks(const QList<SubTaskPtr> &subtasks);

    const QList<SubTaskPtr> &subtasks() const { return m_subtasks; }
    const QList<QVSubtaskCheckBox *> &checkBoxes() const { return m_checkBoxes; }
    const QList<QVLinkTextView *> &titleViews() const { return m_titleViews; }
    KWScrollView *scrollView() const { return m_scrollView; }

    void checkBoxClicked(QVSubtaskCheckBox *checkBox);

private:
    void loadSubtasksView();
    QVSubtaskCheckBox *checkBoxForSubtask(const SubTaskPtr &subtask, int top, QWidget *parent);
    QVLinkTextView *viewForSubtaskTitle(const SubTaskPtr &subtask, int top, QWidget *parent);

    QList<SubTaskPtr> m_subtasks;
    bool m_disableUserAction = false;
    QVLinkOpener::Origin m_linkOrigin;
    QList<QVSubtaskCheckBox *> m_checkBoxes;
    QList<QVLinkTextView *> m_titleViews;
    KWScrollView *m_scrollView = nullptr;
};

// The subtask popover the list pages open (installed as QVSubtaskPopover by the program): a popup
// of the kit's popup manager, white at 0.96 with corners of 4, under the subtask button.
class QVDesktopSubtaskPopover : public QVSubtaskPopover
{
public:
    void toggle(const TaskPtr &task, QWidget *view, const QRect &anchor, bool disableUserAction) override;
    // The open list's controller, none when closed.
    QVSubtasksViewController *openList() const;

private:
    std::unique_ptr<QVSubtasksViewController> m_controller;
    QString m_taskKey;
    QPointer<QWidget> m_anchor;
};
