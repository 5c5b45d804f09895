/*
 * Turns one line of text into a stored task or a reason for refusal. Sign-in is checked first,
 * then length, then blankness, so the window controller is made only for a line that passes all
 * three. Success needs both its true return and a task caught from its signal.
 */
#include "QVSmartAddCommand.h"

#include "QVChangeBroadcast.h"
#include <QWidget>
#include "QVMenuActions.h"
#include "QVQuickAddLimit.h"
#include "QVRemoteCommands.h"
#include "QVStringHelpers.h"
#include "SmartAddWindowController.h"
#include "Task.h"

QVSmartAddCommand::Result QVSmartAddCommand::perform(const QString &line)
{
    QVMenuActions &actions = QVMenuActions::shared();
    const QString refused = QVRemoteCommands::refusal(QVRemoteCommands::QuickAddCommand);
    if (!refused.isEmpty()) {
        // Queued, so the handlers run from the event loop after the caller has its refusal.
        QMetaObject::invokeMethod(&actions, &QVMenuActions::loginWindowRequested, Qt::QueuedConnection);
        return {QString(), refused};
    }
    const QString tooLong = QVQuickAddLengthRefusal(line);
    if (!tooLong.isEmpty())
        return {QString(), tooLong};
    if (stringByTrimWhiteSpaceAndNewLine(line).isEmpty())
        return {QString(), QStringLiteral("The line is empty: nothing was added.")};
    SmartAddWindowController controller(false);
    controller.setSessionCheck([] { return QVMenuActions::shared().isSessionOpen(); });
    std::shared_ptr<Task> added;
    // The task must be announced before addNewTaskWithString returns, because `added` is read
    // straight after that call.
    QObject::connect(&controller, &SmartAddWindowController::taskAdded, &controller,
                     [&added](const std::shared_ptr<Task> &task) { added = task; });
    if (!controller.addNewTaskWithString(line) || !added) {
        // The controller's label text says why (a date conflict, a refused save), when it knows.
        const QString why = controller.saveInfo();
        return {QString(), why.isEmpty() ? QStringLiteral("The line names no task: nothing was added.") : why};
    }
    QVChangeBroadcast::shared().smartAddDidAddTask(added);
    return {added->uuid(), QString()};
}
