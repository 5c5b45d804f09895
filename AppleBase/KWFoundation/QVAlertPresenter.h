#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Answer codes of the modal alerts.
enum QVAlertAnswer : qint64 {
    QVAlertAnswerOK = 0,              // confirmed
    QVAlertAnswerCancel = 1,          // cancelled, or any choice without a code of its own
    QVAlertAnswerNoMorePrompt = 101,  // confirmed, and do not ask again
    QVAlertAnswerCompleteAll = 102,   // complete everything
    QVAlertAnswerTrashAll = 103,      // trash everything, or confirm trashing
    QVAlertAnswerOpenExisting = 104,  // open the existing item instead of making a new one
};

// Tags of the alerts, telling a delegate which question it is answering.
enum QVAlertTag : qint64 {
    QVAlertTagEmptyTrash = 2,
    QVAlertTagDeactivateProject = 3,
    QVAlertTagProjectNameExists = 4,
    QVAlertTagActivateProject = 5,
    QVAlertTagArchive = 6,
    QVAlertTagProjectWithUnfinishedTasks = 9,
    QVAlertTagTrashProjectTasks = 11,
    QVAlertTagDeleteContextWithTasks = 18,
    QVAlertTagGoalNameExists = 27,
    QVAlertTagTrashGoalWithUnfinishedItems = 28,
    QVAlertTagCompleteGoalWithUnfinishedItems = 29,
    QVAlertTagAllGoalItemsDone = 30,
};

// How the rule services put their questions to the user. The interface installs the presenter
// that shows the application's alerts (QVAlertUtils); tests install one that answers without a
// window. Until one is installed every question is answered as cancelled, messages go to the log
// and suggestions are dropped, so nothing changes behind the user's back. Main thread only.
class QVAlertPresenter
{
public:
    virtual ~QVAlertPresenter() = default;

    // The installed presenter, or the default; never null.
    static QVAlertPresenter &installed();
    // Installs `presenter` (not owned; must outlive its installation); nullptr returns to the default.
    static void install(QVAlertPresenter *presenter);

    // A modal question by its tag (QVAlertTagDeactivateProject, QVAlertTagProjectNameExists,
    // QVAlertTagProjectWithUnfinishedTasks with `count` open tasks, QVAlertTagTrashProjectTasks,
    // QVAlertTagDeleteContextWithTasks, QVAlertTagGoalNameExists,
    // QVAlertTagTrashGoalWithUnfinishedItems, QVAlertTagCompleteGoalWithUnfinishedItems); answers
    // a QVAlertAnswer code once the user has answered. `name` is the name of what the question is
    // about (the project, context or goal a delete would remove), shown in the question.
    virtual qint64 ask(qint64 tag, qint64 count, const QString &name = QString());
    // A message with an OK button; returns at once.
    virtual void tell(const QString &message);
    // A suggestion shown without waiting (QVAlertTagActivateProject, QVAlertTagAllGoalItemsDone);
    // `accepted` runs later, once, when the user takes it, and never otherwise.
    virtual void suggest(qint64 tag, std::function<void()> accepted);
};
