#pragma once

#include "QVAlertPresenter.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class KWAlertView;
class KWAlertViewDelegate;
class Project;
class Context;
class Goal;
class QWidget;

// Makes the alerts the application shows.
using QVAlertViewFactory = std::function<KWAlertView *()>;

// Every standard alert and confirmation of the application, in the same words everywhere and
// with the same answer codes. Alerts are made by the factory set with setAlertViewClass (the
// application sets KWAlertView's; tests set a presenter that answers without a window). Texts are
// localization keys; the title is "warning" unless said otherwise. Main thread only: the modal
// alerts return once the user has answered.
//
// The alerts shown with show() give no answer; a delegate, when given, hears the clicked index,
// the first other button (1000) being the confirmation. The modal ones translate the clicked
// button into an answer code: the cancel button's code where one is listed, then the codes of the
// other buttons in order; anything else (another button, or the alert closed without a click)
// is QVAlertAnswerCancel.
class QVAlertUtils
{
public:
    QVAlertUtils() = delete;

    // The factory of every alert; an empty one goes back to plain KWAlertView objects.
    static void setAlertViewClass(QVAlertViewFactory factory);
    template <class T>
    static void setAlertViewClass()
    {
        setAlertViewClass([] { return static_cast<KWAlertView *>(new T); });
    }

    // ---- Shown without an answer ----
    // Tag 2: "alert_msg_empty_trash"; "OK", cancel "cancel".
    static void alertEmptytrashForDelegate(KWAlertViewDelegate *delegate);
    // Tag 6: "alert_msg_archive"; "OK", cancel "cancel".
    static void alertArchiveForDelegate(KWAlertViewDelegate *delegate);
    // The text with an "OK" button; nothing is shown for an empty text. Given a window, the
    // alert speaks for it (KWAlertView::setParentWindow).
    static void alertWithMessage(const QString &message, QWidget *window = nullptr);
    static void alertWithTitle(const QString &title, const QString &message, QWidget *window = nullptr);
    // Tag 5, an empty title, the message (by default "alert_msg_active_proj_by_task_in_today");
    // "activate", cancel "cancel"; user data {"project": project}. Answers the alert shown, for
    // its dismiss() when the project becomes active by another road; the alert deletes itself
    // once ended, so a caller holds it in a QPointer.
    static KWAlertView *suggestActiveProjectWhenTaskStartInToday(const std::shared_ptr<Project> &project,
                                                                 const QString &message, KWAlertViewDelegate *delegate);
    static void suggestActiveProjectWhenTaskStartInToday(const std::shared_ptr<Project> &project,
                                                         KWAlertViewDelegate *delegate);
    // Tag 30, title "congratulations", "alert_msg_all_tasks_projects_completed_under_goal";
    // "mark_as_completed", cancel "cancel"; user data {"goal": goal}.
    static void suggestCompleteGoalWhenAllTaskOrProjectsFinished(const std::shared_ptr<Goal> &goal,
                                                                 KWAlertViewDelegate *delegate);

    // ---- Modal, answering a code ----
    // Tag 9: "mark_as_completed" 102, "mark_as_deleted" 103, "cancel" 1. The message is
    // "alert_msg_project_not_finish_all_task" filled with the number.
    static qint64 modalAlertNotAllTasksFinished(const std::shared_ptr<Project> &project, qint64 tasksNum);
    // Tag 4: "open_the_existing" 104, "modify_the_new" 1.
    static qint64 modalAlertOpenTheExistingProject(const std::shared_ptr<Project> &project);
    // Tag 3: "OK" 0, "nomore_prompt" 101, "cancel" 1.
    static qint64 modalAlertWhenDeactivateProject(const std::shared_ptr<Project> &project);
    // Tag 11: "OK" 103, "cancel" 1. Given the project's name, the title names it
    // ("alert_title_trash_named_formatter").
    static qint64 modalAlertConfirmTrashTasksUnderProject(const std::shared_ptr<Project> &project);
    static qint64 modalAlertConfirmTrashTasksUnderProject(const QString &projectName);
    // Tag 18: "OK" 0, "cancel" 1. Given the context's name, the title names it
    // ("alert_title_delete_named_formatter").
    static qint64 modalAlertDeleteContextWithTasks(const std::shared_ptr<Context> &context);
    static qint64 modalAlertDeleteContextWithTasks(const QString &contextName);
    // Tag 29: "mark_as_completed" 102, "mark_as_deleted" 103, "cancel" 1.
    static qint64 modalAlertNotAllTasksOrProjectsFinishedWhenCompleteGoal(const std::shared_ptr<Goal> &goal);
    // Tag 28: "OK" 103, "cancel" 1. Given the goal's name, the title names it
    // ("alert_title_trash_named_formatter").
    static qint64 modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(const std::shared_ptr<Goal> &goal);
    static qint64 modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(const QString &goalName);
    // Tag 27: "open_the_existing" 104, "modify_the_new" 1.
    static qint64 modalAlertSameNameGoal(const std::shared_ptr<Goal> &goal);

    // Tells the user why pulling the linked calendar failed (HTTP status, detail error code or
    // null). Status 0 is a timeout; 402 and 418 show nothing.
    static void alertGCalPullRespondError(qint64 status, const QString &detailErrCode);
};
