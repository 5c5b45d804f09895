/*
 * Maps numeric tags to calls on QVAlertUtils. Questions take two paths: ask returns the answer of
 * a modal alert directly, while suggest returns nothing and reports a yes through a callback. For
 * the second path each suggestion gets its own heap-allocated SuggestionAnswer, passed along as
 * the alert's delegate, which keeps the callback until a button is pressed. A tag that a method
 * does not handle is logged and shows no alert.
 */
#include "QVAlertUtilsPresenter.h"

#include "KWAlertView.h"
#include "KWAlertViewDelegate.h"
#include "QVAlertUtils.h"
#include "QVLog.h"

#include <QCoreApplication>
#include <QObject>

namespace {

// Hears the answer of one suggestion and runs its action when the confirming button was pressed.
// It belongs to the application object, so a suggestion closed without an answer leaves it until
// the application ends.
class SuggestionAnswer final : public QObject, public KWAlertViewDelegate
{
public:
    explicit SuggestionAnswer(std::function<void()> accepted)
        : QObject(QCoreApplication::instance()), m_accepted(std::move(accepted))
    {
    }

    void alertViewClickedButtonAtIndex(KWAlertView *alertView, qint64 buttonIndex) override
    {
        // Only the first button after cancel confirms: with cancel at 0 and the first other button
        // at 1, index 2 runs nothing. A null alert counts as a refusal.
        const bool confirmed = alertView && buttonIndex != alertView->cancelButtonIndex()
                               && buttonIndex == alertView->firstOtherButtonIndex();
        // The callback leaves the member before it runs, so a second click finds nothing to call.
        // deleteLater keeps this object alive until control is back in the event loop, since the
        // alert is still inside its call to it.
        std::function<void()> accepted = std::move(m_accepted);
        m_accepted = nullptr;
        deleteLater();
        if (confirmed && accepted)
            accepted();
    }

private:
    std::function<void()> m_accepted;
};

} // namespace

qint64 QVAlertUtilsPresenter::ask(qint64 tag, qint64 count, const QString &name)
{
    // count is used by the unfinished-tasks question alone, and name by the three questions that
    // pass it on; the others ignore both.
    switch (tag) {
    case QVAlertTagDeactivateProject:
        return QVAlertUtils::modalAlertWhenDeactivateProject(nullptr);
    case QVAlertTagProjectNameExists:
        return QVAlertUtils::modalAlertOpenTheExistingProject(nullptr);
    case QVAlertTagProjectWithUnfinishedTasks:
        return QVAlertUtils::modalAlertNotAllTasksFinished(nullptr, count);
    case QVAlertTagTrashProjectTasks:
        return QVAlertUtils::modalAlertConfirmTrashTasksUnderProject(name);
    case QVAlertTagDeleteContextWithTasks:
        return QVAlertUtils::modalAlertDeleteContextWithTasks(name);
    case QVAlertTagGoalNameExists:
        return QVAlertUtils::modalAlertSameNameGoal(nullptr);
    case QVAlertTagTrashGoalWithUnfinishedItems:
        return QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenTrashGoal(name);
    case QVAlertTagCompleteGoalWithUnfinishedItems:
        return QVAlertUtils::modalAlertNotAllTasksOrProjectsFinishedWhenCompleteGoal(nullptr);
    default:
        QVLogAssert(QStringLiteral("Unknown question %1, taken as cancelled").arg(tag));
        return QVAlertAnswerCancel;
    }
}

void QVAlertUtilsPresenter::tell(const QString &message)
{
    QVAlertUtils::alertWithMessage(message);
}

void QVAlertUtilsPresenter::suggest(qint64 tag, std::function<void()> accepted)
{
    switch (tag) {
    case QVAlertTagActivateProject:
        QVAlertUtils::suggestActiveProjectWhenTaskStartInToday(nullptr, new SuggestionAnswer(std::move(accepted)));
        break;
    case QVAlertTagAllGoalItemsDone:
        QVAlertUtils::suggestCompleteGoalWhenAllTaskOrProjectsFinished(nullptr,
                                                                       new SuggestionAnswer(std::move(accepted)));
        break;
    default:
        // The callback is dropped here without being run.
        QVLogAssert(QStringLiteral("Unknown suggestion %1").arg(tag));
        break;
    }
}
