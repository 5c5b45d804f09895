/*
 * Makes alerts through one shared factory and shows them in one of two ways. The non-modal
 * functions configure an alert, call show() and return at once, leaving the answer to the delegate
 * they were given. The modal ones describe their buttons and codes in a ModalQuestion, wait in
 * showModal() and turn the clicked index into an answer code. Most public functions therefore only
 * pick a tag, text keys and codes. Failed calendar pulls are logged, then mapped from status and
 * detail code to a plain message.
 */
#include "QVAlertUtils.h"

#include "KWAlertView.h"
#include "QVErrorCode.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVStringFormat.h"
#include "QVStringHelpers.h"

#include <QVariantMap>

#include <memory>
#include <optional>

namespace {

QVAlertViewFactory &alertViewFactory()
{
    // Built on first use and kept for the whole process. It starts empty, and setAlertViewClass
    // assigns through the returned reference.
    static QVAlertViewFactory factory;
    return factory;
}

// A new alert from the factory; a plain KWAlertView when none is set or it made none.
KWAlertView *createAlertView()
{
    const QVAlertViewFactory &factory = alertViewFactory();
    // The test comes first because calling an empty std::function throws. The caller has to
    // arrange the alert's lifetime: askModal deletes it, showQuestion leaves it to the alert
    // itself.
    KWAlertView *alert = factory ? factory() : nullptr;
    return alert ? alert : new KWAlertView;
}

QString LS(const char *key)
{
    return QVLocalizedString(key);
}

// One modal question: its tag, message, buttons, the code of each button and its title.
struct ModalQuestion
{
    // Callers fill this struct by position, so the order of the fields matters. The title stays
    // last so that it can be left out.
    qint64 tag = 0;
    QString message;
    QList<const char *> otherKeys;            // the other buttons, in order
    // May be shorter than otherKeys: a button without a code here answers QVAlertAnswerCancel.
    QList<qint64> otherAnswers;               // their codes, in order
    bool hasCancel = false;
    // When empty, a cancel button can still be shown; its click then reaches the same code through
    // the fallback of answerForIndex.
    std::optional<qint64> cancelAnswer;       // the cancel button's code, where one is listed
    QString title = LS("warning");
};

// The title of a question about removing something by its name: the name in the formatter of
// `key`; "warning" when there is no name.
QString removalTitle(const char *key, const QString &name)
{
    return isEmptyString(name) ? LS("warning") : QVStringWithFormat(LS(key), {name});
}

// Other buttons have consecutive indexes, so the codes are matched by counting up from the first
// one. With codes {0, 101} and a first index of 1000, a click on 1001 fails against 1000, matches
// on the second pass and answers 101.
qint64 answerForIndex(qint64 index, const KWAlertView &alert, const ModalQuestion &question)
{
    // A negative cancel index means no match here, even if the reported index is the same negative
    // number.
    if (question.cancelAnswer && alert.cancelButtonIndex() >= 0 && index == alert.cancelButtonIndex())
        return *question.cancelAnswer;
    if (alert.firstOtherButtonIndex() >= 0) {
        qint64 other = alert.firstOtherButtonIndex();
        for (qint64 answer : question.otherAnswers) {
            if (index == other)
                return answer;
            ++other;
        }
    }
    // Reached by a button without a code and by an index that belongs to no button, so an unclear
    // outcome never counts as consent.
    return QVAlertAnswerCancel;
}

// Asks the question modally and answers the code of the clicked button.
qint64 askModal(const ModalQuestion &question)
{
    // Owned here until the return, since answerForIndex still reads the button indexes after the
    // modal call has ended.
    std::unique_ptr<KWAlertView> alert(createAlertView());
    QStringList others;
    for (const char *key : question.otherKeys)
        others.append(LS(key));
    // No delegate is passed: the answer comes back as the result of showModal().
    alert->initWithTitle(question.title, question.message, nullptr,
                         question.hasCancel ? LS("cancel") : QString(), others);
    alert->setTag(question.tag);
    const qint64 index = alert->showModal();
    return answerForIndex(index, *alert, question);
}

// Shows a question with one confirming button and a cancel button; the delegate hears the answer.
KWAlertView *showQuestion(qint64 tag, const QString &title, const QString &message, KWAlertViewDelegate *delegate,
                          const char *confirmKey, const QVariant &userData = {})
{
    KWAlertView *alert = createAlertView();
    alert->initWithTitle(title, message, delegate, LS("cancel"), {LS(confirmKey)});
    alert->setTag(tag);
    // The default argument is an invalid QVariant, so questions without user data leave the
    // alert's own untouched.
    if (userData.isValid())
        alert->setUserData(userData);
    alert->show();
    // The alert outlives this call and deletes itself once ended, so the pointer must not be
    // deleted or kept unguarded.
    return alert;
}

} // namespace

void QVAlertUtils::setAlertViewClass(QVAlertViewFactory factory)
{
    // Affects only alerts made from now on.
    alertViewFactory() = std::move(factory);
}



// ---- Shown without an answer ----------------------------------------------------------------

void QVAlertUtils::alertEmptytrashForDelegate(KWAlertViewDelegate *delegate)
{
    showQuestion(QVAlertTagEmptyTrash, LS("warning"), LS("alert_msg_empty_trash"), delegate, "OK");
}

void QVAlertUtils::alertArchiveForDelegate(KWAlertViewDelegate *delegate)
{
    showQuestion(QVAlertTagArchive, LS("warning"), LS("alert_msg_archive"), delegate, "OK");
}

void QVAlertUtils::alertWithMessage(const QString &message, QWidget *window)
{
    alertWithTitle(LS("warning"), message, window);
}

void QVAlertUtils::alertWithTitle(const QString &title, const QString &message, QWidget *window)
{
    // Checked before the alert is made, so an early return leaves nothing to delete.
    if (isEmptyString(message))
        return;
    KWAlertView *alert = createAlertView();
    alert->setParentWindow(window);
    alert->setTitle(title);
    alert->setMessage(message);
    alert->addButtonWithTitle(LS("OK"));
    alert->show();
}

KWAlertView *QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(const std::shared_ptr<Project> &project,
                                                                    const QString &message,
                                                                    KWAlertViewDelegate *delegate)
{
    // Only a null message gets the default text; an empty but non-null one is used as it is.
    const QString text = message.isNull() ? LS("alert_msg_active_proj_by_task_in_today") : message;
    // The map holds its own shared_ptr, which keeps the project alive at least as long as the map.
    return showQuestion(QVAlertTagActivateProject, QStringLiteral(""), text, delegate, "activate",
                        QVariantMap{{QStringLiteral("project"), QVariant::fromValue(project)}});
}

void QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(const std::shared_ptr<Project> &project,
                                                            KWAlertViewDelegate *delegate)
{
    suggestActiveProjectWhenTaskStartInToday(project, LS("alert_msg_active_proj_by_task_in_today"), delegate);
}

void QVAlertUtils::suggestCompleteGoalWhenAllTaskOrProjectsFinished(const std::shared_ptr<Goal> &goal,
                                                                    KWAlertViewDelegate *delegate)
{
    showQuestion(QVAlertTagAllGoalItemsDone, LS("congratulations"),
                 LS("alert_msg_all_tasks_projects_completed_under_goal"), delegate, "mark_as_completed",
                 QVariantMap{{QStringLiteral("goal"), QVariant::fromValue(goal)}});
}

// ---- Modal ----------------------------------------------------------------------------------

qint64 QVAlertUtils::modalAlertNotAllTasksFinished(const std::shared_ptr<Project> &project, qint64 tasksNum)
{
    Q_UNUSED(project);
    // Keys and codes pair up by position: the first button answers 102, the second 103.
    return askModal({QVAlertTagProjectWithUnfinishedTasks,
                     QVStringWithFormat(LS("alert_msg_project_not_finish_all_task"), {QVariant(tasksNum)}),
                     {"mark_as_completed", "mark_as_deleted"}, {QVAlertAnswerCompleteAll, QVAlertAnswerTrashAll},
                     true, QVAlertAnswerCancel});
}

qint64 QVAlertUtils::modalAlertOpenTheExistingProject(const std::shared_ptr<Project> &project)
{
    Q_UNUSED(project);
    // Two buttons but one code: "modify_the_new" runs past the end of the list and answers
    // QVAlertAnswerCancel.
    return askModal({QVAlertTagProjectNameExists, LS("alert_msg_project_open_a_exists_project"),
                     {"open_the_existing", "modify_the_new"}, {QVAlertAnswerOpenExisting}, false, std::nullopt});
}

qint64 QVAlertUtils::modalAlertWhenDeactivateProject(const std::shared_ptr<Project> &project)
{
    Q_UNUSED(project);
    // The confirming code is 0 and cancel is 1, so callers must compare with the constants and not
    // test the result as a boolean.
    return askModal({QVAlertTagDeactivateProject, LS("alert_msg_project_tasks_only_show_in_the_project_box"),
                     {"OK", "nomore_prompt"}, {QVAlertAnswerOK, QVAlertAnswerNoMorePrompt}, true, QVAlertAnswerCancel});
}

qint64 QVAlertUtils::modalAlertConfirmTrashTasksUnderProject(const std::shared_ptr<Project> &project)
{
    Q_UNUSED(project);
    // The null name selects the QString overload and gives the title "warning".
    return modalAlertConfirmTrashTasksUnderProject(QString());
}

qint64 QVAlertUtils::modalAlertConfirmTrashTasksUnderProject(const QString &projectName)
{
    // "OK" answers QVAlertAnswerTrashAll here, not QVAlertAnswerOK.
    return askModal({QVAlertTagTrashProjectTasks, LS("confirm_trash_tasks_under_project"), {"OK"},
                     {QVAlertAnswerTrashAll}, true, std::nullopt,
                     removalTitle(lskey_alert_title_trash_named_formatter, projectName)});
}

qint64 QVAlertUtils::modalAlertDeleteContextWithTasks(const std::shared_ptr<Context> &context)
{
    Q_UNUSED(context);
    return modalAlertDeleteContextWithTasks(QString());
}

qint64 QVAlertUtils::modalAlertDeleteContextWithTasks(const QString &contextName)
{
    return askModal({QVAlertTagDeleteContextWithTasks, LS("delete_context_with_task"), {"OK"}, {QVAlertAnswerOK},
                     true, QVAlertAnswerCancel, removalTitle(lskey_alert_title_delete_named_formatter, contextName)});
}

qint64 QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenCompleteGoal(const std::shared_ptr<Goal> &goal)
{
    Q_UNUSED(goal);
    return askModal({QVAlertTagCompleteGoalWithUnfinishedItems, LS("alert_msg_complete_goal"),
                     {"mark_as_completed", "mark_as_deleted"}, {QVAlertAnswerCompleteAll, QVAlertAnswerTrashAll},
                     true, std::nullopt});
}

qint64 QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(const std::shared_ptr<Goal> &goal)
{
    Q_UNUSED(goal);
    return modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(QString());
}

qint64 QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(const QString &goalName)
{
    return askModal({QVAlertTagTrashGoalWithUnfinishedItems, LS("alert_msg_trash_goal"), {"OK"},
                     {QVAlertAnswerTrashAll}, true, std::nullopt,
                     removalTitle(lskey_alert_title_trash_named_formatter, goalName)});
}

qint64 QVAlertUtils::modalAlertSameNameGoal(const std::shared_ptr<Goal> &goal)
{
    Q_UNUSED(goal);
    return askModal({QVAlertTagGoalNameExists, LS("alert_msg_goal_open_the_existing_goal"),
                     {"open_the_existing", "modify_the_new"}, {QVAlertAnswerOpenExisting}, false, std::nullopt});
}

// ---- Calendar pull errors -------------------------------------------------------------------

void QVAlertUtils::alertGCalPullRespondError(qint64 status, const QString &detailErrCode)
{
    // Logged before any return, so the statuses that show nothing still leave a trace. Both values
    // go into one arg() call, so a "%1" inside the detail code is not replaced.
    QVLogError(QStringLiteral("alertGCalPullRespondError:%1, detailErrCode:%2")
                   .arg(QString::number(status), detailErrCode.isNull() ? QStringLiteral("(null)") : detailErrCode));

    if (status == 0) {
        alertWithMessage(LS("network_timeout"));
        return;
    }
    if (status == 402 || status == 418)
        return;

    // The fallback text, which names the status: 503, for example, keeps it, as does 412 with a
    // detail code not listed below.
    QString message = QVStringWithFormat(LS("gcal_sync_unknown_error"), {QVariant(status)});
    if (status == 500) {
        message = LS("alert_msg_gcal_sync_server_fault");
    } else if (status == 401) {
        message = LS("alert_msg_gcal_sync_auth_failed");
    } else if (status == 412) {
        if (isEqualToQVError(detailErrCode, QVErrorStrE41201) || isEqualToQVError(detailErrCode, QVErrorStrE41203))
            message = LS("alert_msg_gcal_sync_not_bind");
        else if (isEqualToQVError(detailErrCode, QVErrorStrE41202))
            message = LS("alert_msg_gcal_sync_no_cal");
        else if (isEqualToQVError(detailErrCode, QVErrorStrE41204))
            message = LS("alert_msg_gcal_sync_daily_quota_exhausted");
    }
    alertWithMessage(message);
}
