#pragma once

#include "Contact.h"
#include "KWViewController.h"
#include "QVInboxProcessingPage.h"
#include "QVItemUpdateDelegate.h"
#include "QVObject.h"
#include "QVProjectPageParts.h"
#include "QVTaskProcessingPane.h"
#include "QVTaskView.h"
#include "QVToolbarDelegate.h"
#include "Task.h"

#include <QPointer>
#include <QStringList>

class QVTaskPaneHost;

// The page that shows one task in full: the task card (attribute chips, detail view, button bar,
// comments or send-to panel) on the stack of the main window or of the plan window (whichever
// holds it, reached as the stack delegate's QVTaskPaneHost), answering the window's bars (New, Trash,
// Send, estimated or spent time, the path bar or the processing counter) and acting on the card's
// buttons. In inbox processing mode it walks the Inbox's tasks one after the other, leaving the
// stack after the last. Edits it causes or hears are passed up to the page that pushed it.
class QVTaskViewController : public KWViewController,
                             public QVToolbarDelegate,
                             public QVTaskProcessingPane,
                             public QVInboxProcessingPage,
                             public QVItemUpdateDelegate,
                             public QVTaskViewDelegate,
                             public QVLinkedNotesViewDelegate
{
    Q_OBJECT
public:
    QVTaskViewController(const QRect &frame, const TaskPtr &task);
    ~QVTaskViewController() override;

    // Before the pane is shown. Not owned; edit messages go to it when it hears them.
    void setParentViewController(KWViewController *parent) { m_parentViewController = parent; }
    KWViewController *parentViewController() const { return m_parentViewController; }
    // The list the pane was opened from (a box, project, context, goal, filter or the daily plan).
    void setParentObj(const QVObjectPtr &parent);
    QVObjectPtr parentObj() const { return m_parentObj; }

    // ---- Inbox processing ----
    void setOnProcessingTaskIds(const QStringList &ids) override { m_onProcessingTaskIds = ids; }
    QStringList onProcessingTaskIds() const { return m_onProcessingTaskIds; }
    void setOnPrcessingMode(bool processing) override;
    bool onPrcessingMode() const override { return m_onPrcessingMode; }
    qint64 numberOfProcessedTasks() const { return m_numberOfProcessedTasks; }
    // Drops the entry on show and shows the next one that still leads to a stored task; entries
    // whose task is gone count as processed. Leaves the stack when none is left.
    void processNextTask() override;

    TaskPtr task() const { return m_task; }
    QVTaskView *taskView() const { return m_card; }
    // Builds the card for the task when it is not built yet (it is built when first shown).
    void loadViewIfNeeded();
    // Shows another task, or a fresh copy of the same one.
    void resetTask(const TaskPtr &task);
    // The minutes last stored or loaded for the task on show.
    qint64 savedEstimateTime() const { return m_savedEstimateTime; }
    qint64 savedSpentTime() const { return m_savedSpentTime; }

    // ---- Navigation ----
    void viewWillAppear(bool animated) override;
    // Stores the task when its times were edited and not stored yet.
    void viewWillDisappear(bool animated) override;

    // ---- Changes made elsewhere ----
    // Loads the task again: gone, the pane leaves; no longer in its list, the pane leaves (or
    // takes the next Inbox task); otherwise the card shows it (title, chips, notes, check box),
    // leaving a comment or a subtask title being typed as typed. Minutes typed into the time
    // inputs and not stored yet stay on the loaded copy.
    void refresh() override;
    void didUpdateItem(const QVObjectPtr &item) override;
    // Whether the user is typing a comment or a subtask title in the card.
    bool isEditing() const;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<int> toolbarStateOfButton(const QString &itemIdentifier) override;
    std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier) override;
    std::optional<double> toolbarAlphaOfButton(const QString &itemIdentifier) override;
    std::optional<bool> toolbarShouldHideBottombar() override { return false; }
    std::optional<bool> toolbarNeedRefreshField(const QString &) override { return true; }
    // The processing counter ("1 of 3"); none outside processing mode.
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    std::optional<qint64> toolbarValueOfEstimatedTimeView() override;
    std::optional<qint64> toolbarValueOfSpentTimeView() override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    void toolbarDidClickTrashButton(QWidget *sender) override;
    void toolbarDidClickNewButton(QWidget *sender) override;
    void toolbarDidClickProcessNextButton(QWidget *sender) override;
    // Sends the task to the picked contact; without one nothing happens.
    void toolbarDidClickSendButton(QWidget *sender) override;
    void toolbarDidClickBackButton(QWidget *sender) override;
    void toolbarSearchFieldDidChange(QWidget *searchField, const QString &text) override;
    // While typing the task's minutes change in memory; leaving the input stores them.
    void toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;
    void toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;
    void toolbarEstimatedTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;
    void toolbarSpentTimeSaveWithHour(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;

    // ---- Edits (from the rules the pane calls, the card and its own send) ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;

private:
    // The card's buttons.
    void taskViewDidClickEditButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidClickConvertButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidClickSendToButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidSelectContact(QVTaskView *view, const ContactPtr &contact) override;
    void taskViewSendToSearchResultChanged(QVTaskView *view) override;

    // The linked-notes row: a note opens in the web-page window; its remove control takes it off
    // the task, which is stored, and the detail view is laid out again.
    void evernotesViewDidSelectNote(const MediaPtr &note) override;
    void evernotesViewDidSelectDeleteNote(const MediaPtr &note) override;

    // The window whose stack holds the pane; null off any stack.
    QVTaskPaneHost *host() const;
    void refreshHostBars();
    // Leaves the stack from the event loop, never inside the report that asked for it.
    void popLater();
    void rememberTimes();
    // Stores the task through the rules; on success its times are the remembered ones.
    bool storeTask();
    // Whether minutes were typed into a time input and not stored yet.
    bool timesTyped() const;
    QVItemEditDelegate *editParent() const;

    QPointer<QVTaskView> m_card;   // a child of the window, which may delete it before this controller goes
    bool m_built = false;
    qint64 m_numberOfProcessedTasks = 0;
    bool m_onPrcessingMode = false;
    QStringList m_onProcessingTaskIds;
    QPointer<KWViewController> m_parentViewController;
    QVObjectPtr m_parentObj;
    TaskPtr m_task;
    qint64 m_savedEstimateTime = 0;
    qint64 m_savedSpentTime = 0;
    bool m_leaving = false;
    bool m_movingOn = false;   // the walk stores typed minutes before it moves on
};
