// The daily plan's task editor, its row menu and the project page that follows a conversion.
// The menu is the lists' row menu (QVObjectActionMenu); the entries that need no list go to a
// QVObjectActionHandler with the step as the observer of every edit, so each change comes back
// to the step and re-places its task.

#include "QVDailyPlanViewController.h"

#include "KWNavigationController.h"
#include "Project.h"
#include "QVBizTaskConvert.h"
#include "QVLog.h"
#include "QVObjectActionHandler.h"
#include "QVSharingViewController.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "Task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

void QVDailyPlanViewController::showTaskEditorForTask(const std::shared_ptr<Task> &task)
{
    if (task && m_host)
        m_host->showEditorForItemFrom(task, this);
}

bool QVDailyPlanViewController::takesMenuAction(QVObjectAction action)
{
    switch (action) {
    case QVObjectAction::Edit:
    case QVObjectAction::Convert:
    case QVObjectAction::Delete:
    case QVObjectAction::Dump:
    case QVObjectAction::Share:
        return true;
    case QVObjectAction::CopyComments:
    case QVObjectAction::EmailComments:
        return false;
    default:
        return QVObjectActionHandler::handles(action);
    }
}

QMenu *QVDailyPlanViewController::tableViewMenuForRows(QVTableView *view, const QList<QVIndexPath> &paths)
{
    QVTableData *data = dataOf(view);
    if (!data || paths.isEmpty())
        return nullptr;
    // Ends any estimate being typed; its field gives its row's selection up, so the rows the
    // menu is for are selected again.
    if (QWidget *focus = view->window() ? view->window()->focusWidget() : nullptr; focus && focus != view)
        focus->clearFocus();
    QList<QVObjectPtr> objects;
    for (const QVIndexPath &path : paths)
        if (QVObjectPtr item = data->itemAtIndexPath(path))
            objects.append(std::move(item));
    view->selectRowsWithIndexPaths(paths);
    const QList<QVObjectActionEntry> entries = QVObjectActionMenu::describe(
        objects, QVObjectActionMenu::Mode::Normal, QVObjectActionMenuSource::current(), &takesMenuAction);
    if (entries.isEmpty())
        return nullptr;
    const QPointer<QVDailyPlanViewController> self(this);
    return QVObjectActionMenu::build(entries, [self](const QVObjectActionChoice &choice) {
        if (self)
            self->performMenuAction(choice);
    });
}

void QVDailyPlanViewController::performMenuAction(const QVObjectActionChoice &choice)
{
    if (!takesMenuAction(choice.action))
        return;
    // The rows may show copies that a change made elsewhere left behind: the stored tasks are
    // acted on.
    QVObjectActionChoice stored = choice;
    stored.objects = storedObjects(choice.objects);
    if (stored.objects.isEmpty())
        return;
    const QVObjectPtr first = stored.objects.first();
    switch (choice.action) {
    case QVObjectAction::Edit:
        if (first && first->isTask())
            showTaskEditorForTask(std::static_pointer_cast<Task>(first));
        return;
    case QVObjectAction::Convert: {
        if (!first || !first->isTask()) {
            QVLogAssert(QStringLiteral("Convert only apply to task"));
            return;
        }
        const auto task = std::static_pointer_cast<Task>(first);
        task->loadDetail();
        QVBizTaskConvert::sharedInstance().convertToProject(task, this);
        return;
    }
    case QVObjectAction::Delete:
        // The rows the menu was made for: closing a typed estimate may have changed the selection.
        for (const QVObjectPtr &object : std::as_const(stored.objects))
            if (object && object->isTask())
                m_changeState(std::static_pointer_cast<Task>(object), StateChange::Trash, this);
        refreshBackgroundIfNeeded();
        updateDocumentViewHeight();
        return;
    case QVObjectAction::Dump:
        // The task with its details, as JSON text.
        if (first && first->isTask()) {
            const auto task = std::static_pointer_cast<Task>(first);
            task->loadDetail();
            QGuiApplication::clipboard()->setText(task->description());
        }
        return;
    case QVObjectAction::Share:
        if (first && first->isTask() && choice.service >= 0)
            QVSharingViewController::shareText(QVSharingViewController::Service(choice.service),
                                               std::static_pointer_cast<Task>(first)->title(), m_shareUrlOpener);
        return;
    default:
        QVObjectActionHandler(this).perform(stored);
        return;
    }
}
