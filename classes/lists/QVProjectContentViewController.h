#pragma once

#include "Project.h"
#include "QVInboxProcessingPage.h"
#include "QVObjectActionMenu.h"
#include "QVOwnerContentViewController.h"
#include "QVProjectPageParts.h"

#include <QPointer>

// The page of one project: a label line (its dates, context and goal), the project's header, the
// input line and the project's tasks. Made from the sidebar, from another list (its parent object
// that list's owner), by the task pane while it processes the Inbox (processing), by the daily
// plan (a DailyPlanBox parent object) and shown inside the daily review (a DailyReviewBox). The
// three last offer fewer bar items, list ungrouped and open nothing on a double click; the
// review's page never leaves, being on no stack of its own.
class QVProjectContentViewController : public QVOwnerContentViewController,
                                       public QVInboxProcessingPage,
                                       public QVProjectHeaderViewDelegate,
                                       public QVLinkedNotesViewDelegate
{
    Q_OBJECT
public:
    QVProjectContentViewController(const QRect &frame, const ProjectPtr &project,
                                   const QVListItemSource *source = nullptr);

    ProjectPtr project() const { return m_project; }
    QVObjectPtr viewData() const override { return m_project; }
    bool onPrcessingMode() const override { return m_processing; }
    void setOnPrcessingMode(bool processing) { m_processing = processing; }
    bool inPlan() const;
    bool inReview() const;
    bool inPlanOrReview() const { return inPlan() || inReview(); }

    QVProjectHeaderView *projectDetailView() const { return m_headerView; }
    QWidget *timeLabel() const { return m_timeLabel; }
    QWidget *contextLabel() const { return m_contextLabel; }
    QWidget *goalView() const { return m_goalView; }
    double usedWidth() const { return m_usedWidth; }

    void refresh() override;
    QPoint originOfWhiteboardView() const override;
    double topOfWhiteboardViewFirstRow() const override;
    void viewDidAppear(bool animated) override;
    // The count title: "n item(s) uncompleted", none for no open item.
    std::optional<QVAttributedString> projectCountTitle() const;

    // ---- List reports ----
    void quorvaTableDidBecomeEmpty(QuorvaTableViewController *table) override;
    void quorvaTableFilled(QuorvaTableViewController *table) override;
    void quorvaTableDidDoubleClickItem(QuorvaTableViewController *table, const QVObjectPtr &item,
                                       const QVIndexPath &path) override;

    // ---- Edits ----
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void didUpdateItem(const QVObjectPtr &item) override;

    // ---- Parts ----
    void projectDetailViewDidChangeHeight(QVProjectHeaderView *header, int from, int to) override;
    // Only web addresses (http, https) open, in the web-page window; others are logged and left.
    void evernotesViewDidSelectNote(const MediaPtr &note) override;
    void evernotesViewDidSelectDeleteNote(const MediaPtr &note) override;

    // ---- Actions on the page's own project (from its header's menu) ----
    // The menu a right click on the header opens: the object menu of the page's project, with
    // Copy as JSON, its entries reaching performObjectAction. Null without a project or for an
    // archived one. The caller owns it.
    QMenu *headerMenu();
    // Which of the menu's actions the page takes (the others show disabled).
    static bool takesObjectAction(QVObjectAction action);
    // Edit opens the editor; Delete, Untrash, Activate and Deactivate go through the project
    // rules with the page observing; a picked context or goal is set, or cleared when it is the
    // project's already, and stored; CopyTitle puts the title on the clipboard, Dump the JSON
    // text (dumpItem). Others are ignored.
    void performObjectAction(const QVObjectActionChoice &choice);
    // The project's dictionary form as JSON text on the clipboard.
    void dumpItem();

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    std::optional<bool> toolbarNeedRefreshField(const QString &itemIdentifier) override;
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &itemIdentifier) override;
    bool toolbarAnswers(QVToolbarAction action) const override;
    // A new task, of the project while it is open (neither completed nor trashed), in the editor.
    void toolbarDidClickNewButton(QWidget *sender) override;
    TaskPtr newTask() const;
    // Leaves the page, then asks the task pane under it for the next Inbox task.
    void toolbarDidClickProcessNextButton(QWidget *sender) override;
    void toolbarDidClickBackButton(QWidget *sender) override;

protected:
    bool isClosed() const override;
    bool listGap() const override { return m_processing || inPlanOrReview(); }
    // Under the daily review the page is a view of the review, on no stack of its own.
    bool mayLeave() const override { return !inReview(); }
    QString inputPlaceholder() const override;
    QWidget *makeHeader() override;
    void buildLabelLine() override;
    bool hasLabelLine() const override { return m_timeLabel || m_contextLabel || m_goalView; }
    void resetHeader() override;
    void refreshHeader() override;
    void loadList() override;
    void giveOwner(const TaskPtr &task) override;

private:
    void setTimeLabel();
    void setContext();
    void setGoalView();
    bool special() const { return m_processing || inPlanOrReview(); }
    void leave(bool askNext);

    ProjectPtr m_project;
    bool m_processing = false;
    double m_usedWidth = 12.0;
    QPointer<QVProjectHeaderView> m_headerView;
    QPointer<QWidget> m_timeLabel;
    QPointer<QWidget> m_contextLabel;
    QPointer<QWidget> m_goalView;
};
