#pragma once

#include "KWViewController.h"
#include "QVItemUpdateDelegate.h"
#include "QVPlanReviewSteps.h"
#include "QVTaskView.h"
#include "QVToolbarDelegate.h"

#include <QList>
#include <QVariant>

#include <memory>
#include <optional>

class Project;
class QVObject;
class QVProjectContentViewController;
class Task;
class TaskReviewInfo;

// The daily review step, the first page of the review window: it walks through today's review
// items (the tasks completed today, the Today box, the tasks sent today, read once when the page
// loads) one at a time, a task on a task card and a project (a task converted during the walk) as
// an embedded project page. The bottom bar steps back and forth, trashes or sends the item and
// takes its estimated or spent time; Next after the last item pushes the day's performance page.
//
// When the window goes the step writes where the walk stood into the user's settings
// (QVKeyDailyReviewLastReviewingTasks): the shown task, the day, and a snapshot of every task. The
// next opening on the same day resumes there, or on the performance page, as long as every task
// still matches its snapshot; otherwise the walk starts at the first item. Days are read on the
// engine's clock (QVDate::now). Main thread only.
class QVDailyReviewViewController : public KWViewController,
                                    public QVToolbarDelegate,
                                    public QVTaskViewDelegate,
                                    public QVItemUpdateDelegate
{
    Q_OBJECT
public:
    QVDailyReviewViewController(QVPlanReviewHost *host, const QRect &frame);
    ~QVDailyReviewViewController() override;

    // Installs the step as the review window's first page.
    static void installStep();

    // Makes the page and reads today's review items (once).
    void loadView();
    // The same with the given items instead of today's, for tests.
    void loadViewWithItems(const QList<std::shared_ptr<QVObject>> &items);

    QList<std::shared_ptr<QVObject>> reviewingItems() const { return m_items; }
    // The index of the shown item; none before the first is shown.
    std::optional<qsizetype> currentReviewIndex() const { return m_currentIndex; }
    QVTaskView *taskView() const { return m_taskView; }
    QVProjectContentViewController *projectViewController() const { return m_projectPage.get(); }

    // Shows the item at `index`; an index outside the list does nothing.
    void showItemAtIndex(qsizetype index);
    // Pushes the day's performance page with the day's figures and its stored rate and notes.
    void showDailyPerformance();

    // ---- Pure rules ----
    // "uuid", or "uuid_repeatNo" for a task instance.
    static QString itemId(const QVObject &item);
    // Whether the task is the one of the snapshot, in the same completed, trashed and archived state.
    static bool isTaskMatchReviewInfo(const Task &task, const TaskReviewInfo &info);
    // Where a walk over `items` resumes with the stored `record` on the day of `today`: an index,
    // or none for the performance page. A missing record, one of another day, one whose snapshots
    // do not all match the items, that names no task or names one no longer listed gives index
    // 0; an empty walk, and a record written while the performance page was on top (an empty
    // task id), give the performance page.
    static std::optional<qsizetype> resumePoint(const QList<std::shared_ptr<QVObject>> &items,
                                                const QVariant &record, const QVDate &today);
    // The resume record of a walk over `items` with `shownId` on the card ("" for none or when
    // another page is on top), written on the day of `today`.
    static QVariantMap resumeRecord(const QList<std::shared_ptr<QVObject>> &items, const QString &shownId,
                                    const QVDate &today);
    // Tomorrow on a task: each set date moves by calendar days onto tomorrow, keeping its
    // wall-clock time; a task without dates starts tomorrow, all day, as a plan task.
    static void moveToTomorrow(Task &task);

    // ---- Window ----
    void viewDidAppear(bool animated) override;
    void windowWillClose() override;

    // ---- Task card ----
    void taskViewDidClickTomorrowButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidClickEditButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidClickConvertButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidClickSendToButton(QVTaskView *view, QAbstractButton *button) override;
    void taskViewDidSelectContact(QVTaskView *view, const ContactPtr &contact) override;

    // ---- Edits ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void didUpdateItem(const QVObjectPtr &item) override;
    // After a sync (the window's refreshAfterSync): each task and project of the walk that the
    // store holds in another version is taken as stored (didUpdateItem), so the card shows it and
    // its saves start from it rather than from the copy read when the page loaded.
    void refresh() override;

    // ---- Bars ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<bool> toolbarShouldHideBottombar() override { return m_items.isEmpty(); }
    std::optional<bool> toolbarNeedRefreshField(const QString &) override { return true; }
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    std::optional<int> toolbarStateOfButton(const QString &) override { return 1; }
    std::optional<bool> toolbarEnabledOfButton(const QString &itemIdentifier) override;
    std::optional<double> toolbarAlphaOfButton(const QString &itemIdentifier) override;
    std::optional<qint64> toolbarValueOfEstimatedTimeView() override;
    std::optional<qint64> toolbarValueOfSpentTimeView() override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    void toolbarDidClickPrevButton(QWidget *sender) override;
    void toolbarDidClickNextButton(QWidget *sender) override;
    void toolbarDidClickSendButton(QWidget *sender) override;
    void toolbarDidClickTrashButton(QWidget *sender) override;
    void toolbarEstimatedTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;
    void toolbarSpentTimeChangedHourTo(QVEstimatedTimeView *input, qint64 hour, qint64 minute) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadReviewingView();
    void saveReviewingStatus();
    void refreshBars();
    bool isTopPage() const;
    std::shared_ptr<QVObject> currentItem() const;
    std::shared_ptr<Task> currentTask() const;
    void removeProjectPage();
    void showProjectPage(const std::shared_ptr<Project> &project, bool focusInput);
    // Sets the card's task's estimated or spent time and saves it.
    void saveMinutes(void (Task::*set)(quint64), qint64 minutes);

    QVPlanReviewHost *m_host = nullptr;
    bool m_loaded = false;
    QList<std::shared_ptr<QVObject>> m_items;
    std::optional<qsizetype> m_currentIndex;
    QVTaskView *m_taskView = nullptr;   // a child of the view
    std::shared_ptr<QVProjectContentViewController> m_projectPage;
};
