#pragma once

#include "Goal.h"
#include "QVOwnerContentViewController.h"
#include "QVProjectPageParts.h"

#include <QPointer>

// The page of one goal: when it was completed or trashed (the label line), the goal's header,
// the input line and the goal's items. Made from the sidebar or from another list (its parent
// object that list's owner); it leaves when the goal no longer belongs there.
class QVGoalContentViewController : public QVOwnerContentViewController, public QVGoalHeaderViewDelegate
{
    Q_OBJECT
public:
    QVGoalContentViewController(const QRect &frame, const GoalPtr &goal, const QVListItemSource *source = nullptr);

    GoalPtr goal() const { return m_goal; }
    QVObjectPtr viewData() const override { return m_goal; }
    QVGoalHeaderView *goalDetailView() const { return m_headerView; }
    QWidget *timeLabel() const { return m_timeLabel; }

    void refresh() override;
    QPoint originOfWhiteboardView() const override { return QPoint(0, headerBottom()); }
    double topOfWhiteboardViewFirstRow() const override { return headerBottom() > 300 ? 100 : 200; }
    void viewDidAppear(bool animated) override;

    void quorvaTableDidBecomeEmpty(QuorvaTableViewController *table) override;
    void quorvaTableFilled(QuorvaTableViewController *table) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;
    void didUpdateItem(const QVObjectPtr &item) override;
    void goalDetailViewDidChangeHeight(QVGoalHeaderView *header, int from, int to) override;

    // ---- QVToolbarDelegate ----
    QStringList toolbarAllowedItemIdentifiers(const QString &toolbarIdentifier) override;
    // A new task, of the goal while it is open (neither completed nor trashed), in the editor.
    void toolbarDidClickNewButton(QWidget *sender) override;
    TaskPtr newTask() const;

protected:
    bool isClosed() const override;
    QString inputPlaceholder() const override;
    QWidget *makeHeader() override;
    void buildLabelLine() override;
    bool hasLabelLine() const override { return m_timeLabel; }
    void resetHeader() override;
    void refreshHeader() override;
    void loadList() override;
    void giveOwner(const TaskPtr &task) override;

private:
    GoalPtr m_goal;
    QPointer<QVGoalHeaderView> m_headerView;
    QPointer<QWidget> m_timeLabel;
};
