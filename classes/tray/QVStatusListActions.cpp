/*
 * Carries the Today list's requests to the application delegate, the shared menu actions and the
 * change broadcast. The class holds no state, so program() can hand out one shared instance.
 * Opening the Next box shows the main window first and selects the box in a later pass of the
 * event loop.
 */
#include "QVStatusListActions.h"

#include "AppDelegate.h"
#include "MainWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "Task.h"

#include <QMetaObject>
#include <QPointer>

void QVStatusListActions::openNextBox()
{
    AppDelegate *app = AppDelegate::sharedQuorvaApp();
    if (!app)
        return;
    if (!app->isSignedIn()) {
        app->applicationShouldHandleReopen();
        return;
    }
    app->showMainWindow();
    // Queued: a main window shown for the first time selects Today once its show has been
    // handled, and Next must come after that.
    QPointer<QObject> controller = QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow);
    if (!controller)
        return;
    // The controller is the call's context object: if it is destroyed before the call runs, the
    // call is dropped.
    QMetaObject::invokeMethod(
        controller.data(),
        [controller] {
            if (auto *main = qobject_cast<MainWindowController *>(controller.data()))
                main->showContentWithBox(QVBoxTypeNext);
        },
        Qt::QueuedConnection);
}

void QVStatusListActions::showSmartAdd()
{
    QVMenuActions::shared().showSmartAdd();
}

void QVStatusListActions::taskCompleted(const std::shared_ptr<Task> &task)
{
    QVChangeBroadcast::shared().itemChangedInWindowController(task, nullptr);
}

QVStatusListActions &QVStatusListActions::program()
{
    static QVStatusListActions actions;
    return actions;
}
