#pragma once

#include "KWDelegatePointer.h"
#include "QVHeaderViewParts.h"
#include "QVItemEditDelegate.h"
#include "QVProjectPageParts.h"

#include <QPointer>

// The header of a goal page: drag handle, completion box, title and notes with their links. It
// sizes itself to its content (30 below the lowest part) and tells its delegate after every
// layout. Completing or reopening goes through the goal rules; their edit messages are passed to
// the delegate when it observes edits.
class QVGoalDetailView : public QVGoalHeaderView, public QVDragButtonDelegate, public QVItemEditDelegate
{
    Q_OBJECT
public:
    explicit QVGoalDetailView(QWidget *parent = nullptr);

    void setViewDelegate(QVGoalHeaderViewDelegate *delegate) override;
    void resetGoal(const GoalPtr &goal) override;
    void refresh() override;

    GoalPtr goal() const { return m_goal; }
    void setLinkHandler(std::function<void(const QUrl &)> handler) { m_linkHandler = std::move(handler); }

    // The check box's action.
    void completeOrUncompleteProject();

    std::optional<QPixmap> dragViewForDragButton(QVDragButton *button) override;
    std::optional<QVariantMap> dragDataForDragButton(QVDragButton *button) override;

    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;

    QVDragButton *dragBar() const { return m_dragBar; }
    QVHeaderCheckBox *checkBox() const { return m_checkBox; }
    QVHeaderTextView *titleTextView() const { return m_titleTextView; }
    QVHeaderTextView *noteTextView() const { return m_noteTextView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVItemEditDelegate *editTarget() const;

    GoalPtr m_goal;
    QVDragButton *m_dragBar = nullptr;
    QVHeaderCheckBox *m_checkBox = nullptr;
    QPointer<QVHeaderTextView> m_titleTextView;
    QPointer<QVHeaderTextView> m_noteTextView;
    KWDelegatePointer<QVGoalHeaderViewDelegate> m_delegate;
    std::function<void(const QUrl &)> m_linkHandler;
};
