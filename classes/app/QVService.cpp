/*
 * Turns text from another program into an unsaved Inbox task and hands it to the main window's
 * editor. The checks run in order: sign-in, length, blank text, main window. Each returns before
 * the popup is closed or the window raised, so of the refusals only the missing sign-in brings
 * something up, the login window.
 */
#include "QVService.h"

#include "MainWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVDropWindowManager.h"
#include "QVEnums.h"
#include "QVLengthLimits.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "QVRemoteCommands.h"
#include "QVQuickAddLimit.h"
#include "QVStringHelpers.h"
#include "Task.h"

#include <QClipboard>
#include <QGuiApplication>

std::shared_ptr<Task> QVService::taskFromSelection(const QString &text)
{
    const QString trimmed = stringByTrimWhiteSpaceAndNewLine(text);
    if (trimmed.isEmpty())
        return nullptr;
    auto task = std::make_shared<Task>();
    task->setAllday(true);
    task->setAttribute(QVTaskAttributeInbox);
    task->setNotes(stringByCuttingToLength(trimmed, lengthLimitTaskDescription() - 1));
    return task;
}

QString QVService::addToQuorva(const QString &text)
{
    const QString refused = QVRemoteCommands::refusal(QVRemoteCommands::QuickAddCommand);
    if (!refused.isEmpty()) {
        // Queued, so the caller has its reason back before the request for the login window is
        // acted on.
        QMetaObject::invokeMethod(&QVMenuActions::shared(), &QVMenuActions::loginWindowRequested, Qt::QueuedConnection);
        return refused;
    }
    // Measured on the untrimmed text: surrounding blanks count, and an overlong blank text is
    // refused rather than passed over.
    const QString tooLong = QVQuickAddLengthRefusal(text);
    if (!tooLong.isEmpty())
        return tooLong;
    const std::shared_ptr<Task> task = taskFromSelection(text);
    if (!task)
        return QString();
    auto *controller =
        qobject_cast<MainWindowController *>(QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow));
    if (!controller)
        return QStringLiteral("The main window is not open.");
    QVDropWindowManager::sharedInstance().dismissPopupWindow();
    QVMenuActions::shared().openWindow(0);
    controller->showEditorForItem(task);
    return QString();
}

QString QVService::selectedText()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    // An empty selection gives "" here; the clipboard is not tried instead.
    if (clipboard->supportsSelection())
        return clipboard->text(QClipboard::Selection);
    return clipboard->text(QClipboard::Clipboard);
}
