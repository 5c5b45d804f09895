#pragma once

#include "KWViewController.h"
#include "QVEstimatedTimeView.h"
#include "QVItemEditDelegate.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVObjectActionMenu.h"
#include "QVItemUpdateDelegate.h"
#include "QVPlanReviewSteps.h"
#include "QVTableViewDelegate.h"
#include "QVTaskInputView.h"
#include "QVToolbarDelegate.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class KWButton;
class QLabel;
class QScrollArea;
class QVListItemSource;
struct QVPlanListChange;
class Project;
class QVTableData;
class QVTableView;
class Task;

// The daily plan step, the first page of the plan window: a quick-input line, the Today list with
// an estimate field (hours and minutes) beside each row, and the Next list behind the "time
// permits" button, grouped by project. The window's title tells how much of the working day the
// estimates fill (QVDailyPlanTitle). Typed estimates wait until Done or until the window goes
// (closed, taken down by the shell, or the program quitting), and are saved then onto each task as
// stored at that moment; a task that leaves Today drops its waiting estimate. A waiting estimate
// is the minutes last typed for a task, kept apart from every copy of the task: whatever copy the
// rows, the editor or a pane hold, the last typed value is the one saved.
//
// Every change the step makes or hears of re-places the one task concerned: it leaves the list
// that no longer takes it and enters the one that does, and the estimate fields follow the Today
// rows (field i beside row i). A sync, which names no task, reads both lists again (refresh).
// The actions on rows act on the stored task, never on the row's copy. Main thread only.
class QVDailyPlanViewController : public KWViewController,
                                  public QVToolbarDelegate,
                                  public QVItemUpdateDelegate,
                                  public QVItemEditDelegate,
                                  public QVItemEditorWindowDelegate,
                                  public QVEstimatedTimeViewDelegate,
                                  public QVTaskInputViewDelegate,
                                  public QVTableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int estimateFieldTop = 54;
    static constexpr int estimateFieldPitch = 38;   // a row (36) and the gap between rows (2)

    // Reads through the store unless another source is given (not owned).
    QVDailyPlanViewController(QVPlanReviewHost *host, const QRect &frame, const QVListItemSource *source = nullptr);
    ~QVDailyPlanViewController() override;

    // Makes the plan window take this step.
    static void install();

    // How a task is stored (by default the task rule service, reporting to `observer`) and how
    // long the working day is (by default the account's); tests replace them.
    using TaskSaver = std::function<void(const std::shared_ptr<Task> &task, QVItemEditDelegate *observer)>;
    void setTaskSaver(TaskSaver saver) { m_saveTask = std::move(saver); }
    void setWorkMinutes(std::function<qint64()> workMinutes) { m_workMinutes = std::move(workMinutes); }

    // Loads both lists and builds the view (once).
    void loadView();
    void saveEditingTasks();
    void showNextTasks();
    // ---- Upkeep of the lists (QVDailyPlanViewController+Upkeep.cpp) ----
    // Places a changed task in the list that takes it (or none) and selects its row there.
    void updateTask(const std::shared_ptr<Task> &task);
    // Re-places the task in the list of that table: its new row when the table shows it; nothing
    // for a table that is neither of the two.
    std::optional<QVIndexPath> updateTask(const std::shared_ptr<Task> &task, QVTableView *table);
    // Takes the task out of the Today list (Today's table) or the Next list (any other).
    void removeTask(const std::shared_ptr<Task> &task, QVTableView *table);
    // A sync brought changes made elsewhere: both lists are read again and show what a fresh
    // step would. The typed estimates stay with their tasks (saved at Done), and the estimate
    // field being typed in keeps its text and the keyboard; the selection and the folded
    // projects stay.
    void refresh() override;
    // The stored copy of a row's task, for an action on the row to act on (the row may show a
    // copy that a change made elsewhere left behind); it takes the row's typed estimate. Null,
    // and the row taken out, when the task is no longer stored.
    std::shared_ptr<Task> storedTask(const std::shared_ptr<Task> &shown);

    QVTableView *todayTableView() const { return m_todayTable; }
    QVTableView *nextTableView() const { return m_nextTable; }
    QVTableData *todayTableData() const { return m_todayData.get(); }
    QVTableData *nextTableData() const { return m_nextData.get(); }
    QVTaskInputView *taskInputView() const { return m_input; }
    const QList<QVEstimatedTimeView *> &estimatedTimeViews() const { return m_estimatedTimeViews; }
    // A typed estimate waiting for Done: the task it is for and the minutes last typed.
    struct TypedEstimate
    {
        QString uuid;
        QString repeatNo;
        quint64 minutes = 0;
        bool isFor(const Task &task) const;
    };
    const QList<TypedEstimate> &typedEstimates() const { return m_typedEstimates; }
    KWButton *showNextTasksButton() const { return m_showNextButton; }
    QLabel *emptyView() const { return m_emptyView; }
    QWidget *todayEmptyView() const { return m_todayEmptyView; }
    QWidget *documentView() const { return m_documentView; }

    // ---- Actions on tasks ----
    // The Today button of a row: Today to Next and back (QVDailyPlanActions::toggleToday), saved.
    // The stored task is acted on; one whose box changed elsewhere is only shown as it is.
    void taskCellClickTodayButton(const std::shared_ptr<Task> &task);
    // The check box: completes a task the row shows open, reopens one it shows completed; the
    // lists follow at once. The stored task is acted on: one already in the state asked for
    // (changed elsewhere) is only shown as it is.
    void toggleCompletion(const std::shared_ptr<Task> &task);
    // The selected task's detail pane, pushed on the window's stack (double click, Space).
    void doubleClicked();
    // The selection: the Today table's selected tasks, else the Next table's.
    QList<std::shared_ptr<Task>> selectedTasks(QVTableView **table = nullptr) const;
    // How a task is completed, reopened or trashed (by default the task state rules).
    enum class StateChange { Complete, Uncomplete, Trash };
    using TaskStateChanger = std::function<void(const std::shared_ptr<Task> &task, StateChange change, QVItemEditDelegate *observer)>;
    void setTaskStateChanger(TaskStateChanger changer) { m_changeState = std::move(changer); }

    // ---- Task editor and row menu (QVDailyPlanViewController+Menu.cpp) ----
    // The task editor over the window's mask; the step hears its save and re-places the task.
    void showTaskEditorForTask(const std::shared_ptr<Task> &task);
    // The row menu of the lists for the rows of either table; the step takes what is listed
    // in takesMenuAction() and acts on the rows the menu was made for.
    QMenu *tableViewMenuForRows(QVTableView *view, const QList<QVIndexPath> &paths) override;
    static bool takesMenuAction(QVObjectAction action);
    void performMenuAction(const QVObjectActionChoice &choice);
    // Where a share entry opens its service's page; by default QDesktopServices::openUrl.
    void setShareUrlOpener(std::function<bool(const QUrl &)> opener) { m_shareUrlOpener = std::move(opener); }

    // KWViewController
    void viewDidAppear(bool animated) override;
    void windowWillClose() override;
    void windowDidResize() override;

    // QVToolbarDelegate
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<bool> toolbarShouldHideBottombar() override { return true; }
    std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier) override;
    std::optional<double> toolbarAlphaOfButton(const QString &itemIdentifier) override;
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override { return action == QVToolbarAction::ClickDone; }
    void toolbarDidClickDoneButton(QWidget *sender) override;

    // QVItemUpdateDelegate: a change made in another window.
    void didUpdateItem(const QVObjectPtr &item) override;
    // QVItemEditDelegate: the rule services' reports of the step's own changes.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    // A project made from a task shows on top of the step.
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    // QVItemEditorWindowDelegate: the task editor saved a task.
    void editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType) override;

    // QVEstimatedTimeViewDelegate
    void estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64 hour, qint64 minute) override;
    void estimatedTimeViewBecomeFirstResponder(QVEstimatedTimeView *view) override;
    void estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view) override;

    // QVTaskInputViewDelegate
    void taskInputViewDidInputString(QVTaskInputView *view, const QString &text) override;

    // QVTableViewDelegate
    std::optional<bool> isGroupedTableView(QVTableView *view) override;
    std::optional<qint64> numberOfSectionsInTableView(QVTableView *view) override;
    std::optional<qint64> tableViewNumberOfRowsInSection(QVTableView *view, qint64 section) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(QVTableView *, const QVIndexPath &) override { return 36; }
    std::optional<double> tableViewHeightForHeaderInSection(QVTableView *view, qint64 section) override;
    QVariant tableViewDataForRowAtIndexPath(QVTableView *view, const QVIndexPath &path, int role) override;
    bool tableViewShouldSelectRowAtIndexPath(QVTableView *, const QVIndexPath &) override { return true; }
    void tableViewDidSelectRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    bool tableViewIsSectionFolded(QVTableView *view, qint64 section) override;
    bool tableViewSetSectionFolded(QVTableView *view, qint64 section, bool folded) override;
    void tableViewDidFoldSection(QVTableView *view, qint64 section, bool folded) override;
    std::optional<qint64> tableViewCountOfItemsInSection(QVTableView *view, qint64 section) override;
    void tableViewDeleteKeyPressed(QVTableView *view) override;
    void tableViewPKeyPressed(QVTableView *view) override;
    void tableViewEnterKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;
    void tableViewBlankKeyPressedOnRowAtIndexPath(QVTableView *view, const QVIndexPath &path) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVTableData *dataOf(const QVTableView *view) const;
    const QVListItemSource &source() const;
    QList<QVObjectPtr> storedObjects(const QList<QVObjectPtr> &shown);
    QVEstimatedTimeView *makeEstimateField(const std::shared_ptr<Task> &task);
    void rebuildEstimateFields();
    void arrangeEstimatedTimeViews();
    void refreshBackgroundIfNeeded();
    void updateDocumentViewHeight();
    void fitTables();
    void refreshBars();
    void showEstimate(QVEstimatedTimeView *field, const std::shared_ptr<Task> &task);
    // The upkeep's follow-ups: the estimate fields, the table's height, what sits below the
    // tables, the bars.
    void takeOverTypedEstimate(const std::shared_ptr<Task> &task);
    void dropTypedEstimate(const Task &task);
    void followUp(const QVPlanListChange &change, const std::shared_ptr<Task> &task, QVTableView *table);
    void onAddTaskIntoTableView(QVTableView *table, const QVIndexPath &path);
    void onMoveTaskFromIndexPath(const QVIndexPath &from, const QVIndexPath &to, QVTableView *table);
    void onRemoveTask(const std::shared_ptr<Task> &task, QVTableView *table, const QVIndexPath &path);
    void fitTable(QVTableView *table);
    void afterListChange();
    std::shared_ptr<Task> todayTaskAt(qsizetype row) const;
    qint64 totalEstimate() const;
    qsizetype taskCount() const;

    QVPlanReviewHost *m_host = nullptr;
    QRect m_viewFrame;
    const QVListItemSource *m_source = nullptr;
    std::unique_ptr<QVTableData> m_todayData;
    std::unique_ptr<QVTableData> m_nextData;
    bool m_loaded = false;
    QVTaskInputView *m_input = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_documentView = nullptr;
    QLabel *m_emptyView = nullptr;
    QWidget *m_todayEmptyView = nullptr;
    QLabel *m_todayTitleField = nullptr;
    QLabel *m_estimatedTimeField = nullptr;
    QLabel *m_nextTitleField = nullptr;
    QVTableView *m_todayTable = nullptr;
    QVTableView *m_nextTable = nullptr;
    KWButton *m_showNextButton = nullptr;
    QList<QVEstimatedTimeView *> m_estimatedTimeViews;
    QList<TypedEstimate> m_typedEstimates;
    TaskSaver m_saveTask;
    std::function<bool(const QUrl &)> m_shareUrlOpener;
    TaskStateChanger m_changeState;
    std::function<qint64()> m_workMinutes;
};
