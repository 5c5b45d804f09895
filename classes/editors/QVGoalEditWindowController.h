#pragma once

#include "Goal.h"
#include "QVBaseEditWindowController.h"
#include "QVItemEditDelegate.h"

#include <memory>

// The window in which a goal is created or edited: a title line and its description, Save and
// Cancel. A stored goal is edited on a fresh copy read from the database, a new one directly.
// Save cleans the texts (line breaks of the title become blanks, both trimmed), checks their
// lengths, refuses a stored goal that has gone meanwhile, and stores the goal through the goal
// rules; a refusal there keeps the window open with what the user typed. The description area
// follows its text between 48 and 120 high, the window growing or shrinking downward.
class QVGoalEditWindowController : public QVBaseEditWindowController, public QVItemEditDelegate
{
    Q_OBJECT
public:
    static constexpr int WindowWidth = 400;
    static constexpr qsizetype MaxTitleLength = 255;
    static constexpr qsizetype MaxDescriptionLength = 10000;

    explicit QVGoalEditWindowController(QWidget *parent = nullptr);

    // The goal to edit (a new one, without uuid, is filled in place). Set once, before showing.
    void setGoal(const GoalPtr &goal);
    GoalPtr goal() const { return m_goal.lock(); }
    // The goal the window edits (the fresh copy of a stored one; null for a stored goal that is
    // gone).
    GoalPtr replicaGoal() const { return m_replicaGoal; }

    void save() override;
    // Lays the description area out for the height its text needs.
    void textDidChange();

    QWidget *titlePanel() const { return m_titlePanel; }
    QWidget *notePanel() const { return m_notePanel; }
    QWidget *btnPanel() const { return m_btnPanel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutWindow();
    void loadGoal();
    void moveSubViewsWithDiff(int diff);
    bool isEditedGoalGone() const;

    std::weak_ptr<Goal> m_goal;
    GoalPtr m_replicaGoal;
    // The title and notes of a stored goal as the window showed them: Save writes only what the
    // user changed of them, onto the goal as stored then.
    QString m_openedTitle;
    QString m_openedNotes;
    bool m_existing = false;
    QWidget *m_titlePanel = nullptr;
    QWidget *m_notePanel = nullptr;
    QWidget *m_btnPanel = nullptr;
};
