/*
 * Turns a model object or a plan window kind into the view that shows it: the object's class is
 * found by trying dynamic casts one after another, the window kind by a switch, and in both cases
 * what matches nothing goes on to the base factory. The class keeps no state of its own, so each
 * call works from its arguments and a few application-wide objects such as the account and the
 * menu actions. Pages and panes come back as shared pointers, already told where to pass their
 * edits. Editors and plan windows come back as plain widget pointers, so their lifetime rests with
 * the opener, the Qt parent or deletion on close.
 */
#include "QVDesktopContentFactory.h"

#include "Box.h"
#include "QVContactEditWindowController.h"
#include "QVContextContentViewController.h"
#include "QVContextEditWindowController.h"
#include "QVFilterContentViewController.h"
#include "QVFilterEditWindowController.h"
#include "QVGoalEditWindowController.h"
#include "QVGoalContentViewController.h"
#include "QVInboxContentViewController.h"
#include "QVMenuActions.h"
#include "QVPlanReviewWindowController.h"
#include "MainWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVMainWindow.h"
#include "QVProjectContentViewController.h"
#include "QVProjectEditWindowController.h"
#include "QVSearchResultViewController.h"
#include "QVTaskEditWindowController.h"
#include "QVTaskViewController.h"
#include "QVNoticeViewController.h"
#include "StatusTaskListViewController.h"
#include "AppDelegate.h"
#include "QVPlanReviewAlertWindowController.h"
#include "QVPlanReviewInitWindowController.h"
#include "QVUserAccount.h"
#include "QVScheduledPrompts.h"

// Null here means that the item is of none of the three types, not that making a page failed;
// makeListPage relies on this to go on to its next test.
KWViewControllerPtr QVDesktopContentFactory::makeContextFilterOrSearchPage(const QVObjectPtr &item, const QRect &frame,
                                                                           bool focusInputView,
                                                                           QVItemEditDelegate *parent)
{
    // Held as the common base so that the edit parent is set in one place below, whichever branch
    // made the page.
    std::shared_ptr<QVContentViewController> page;
    if (const auto context = std::dynamic_pointer_cast<Context>(item)) {
        // The concrete type is kept long enough to pass on the focus flag; the filter and search
        // pages are made without it.
        auto contextPage = std::make_shared<QVContextContentViewController>(frame, context);
        contextPage->setFocusInputView(focusInputView);
        page = contextPage;
    } else if (const auto filter = std::dynamic_pointer_cast<Filter>(item)) {
        page = std::make_shared<QVFilterContentViewController>(frame, filter);
    } else if (const auto search = std::dynamic_pointer_cast<SearchBox>(item)) {
        // The page is built from the search's key alone; the search box object itself is not
        // handed over.
        page = std::make_shared<QVSearchResultViewController>(frame, search->key());
    } else {
        return nullptr;
    }
    page->setEditParent(parent);
    return page;
}

// The first cast that succeeds decides the page, with boxes tried last. A null item fails every
// cast and so ends in the base factory rather than in a crash.
KWViewControllerPtr QVDesktopContentFactory::makeListPage(const QVObjectPtr &item, const QRect &frame,
                                                          bool focusInputView, QVItemEditDelegate *parent)
{
    if (const auto project = std::dynamic_pointer_cast<Project>(item)) {
        // The opener sets the parent object (pushPage) before the page loads as it appears.
        auto page = std::make_shared<QVProjectContentViewController>(frame, project);
        page->setEditParent(parent);
        page->setFocusInputView(focusInputView);
        return page;
    }
    if (const auto goal = std::dynamic_pointer_cast<Goal>(item)) {
        auto page = std::make_shared<QVGoalContentViewController>(frame, goal);
        page->setEditParent(parent);
        page->setFocusInputView(focusInputView);
        return page;
    }
    if (KWViewControllerPtr page = makeContextFilterOrSearchPage(item, frame, focusInputView, parent))
        return page;
    const auto box = std::dynamic_pointer_cast<Box>(item);
    if (!box)
        return QVWindowContentFactory::makeListPage(item, frame, focusInputView, parent);
    std::shared_ptr<QVBoxContentViewController> page;
    // Only the box type tells the Inbox from the other boxes, as they share one class. The focus
    // flag is not used for either kind of box page.
    if (box->type() == QVBoxTypeInbox) {
        // The pointer keeps the Inbox page's own type because the connection below names a signal
        // of that class. The shared menu actions serve as the receiver, so Qt drops the connection
        // when either side is destroyed, and the lambda captures nothing that could keep the page
        // alive.
        auto inbox = std::make_shared<QVInboxContentViewController>(frame, box);
        // The guide's settings button opens the preferences at the pane it names.
        QObject::connect(inbox.get(), &QVInboxContentViewController::preferencesRequested, &QVMenuActions::shared(),
                         [](int pane) { QVMenuActions::shared().showPreferences(pane); });
        page = inbox;
    } else
        page = std::make_shared<QVBoxContentViewController>(frame, box);
    page->setEditParent(parent);
    return page;
}

// Two lifetimes are at work here. Task, project and goal editors return early, without deletion on
// close, whereas the three sheets run on to the shared end, where it is set. A new kind of editor
// has to join the side that fits how its opener holds it.
QWidget *QVDesktopContentFactory::makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &delegates)
{
    if (const auto task = std::dynamic_pointer_cast<Task>(item)) {
        auto *editor = new QVTaskEditWindowController(parent);
        editor->setWindowDelegate(delegates.window);
        editor->setTask(task);
        return editor;
    }
    if (const auto project = std::dynamic_pointer_cast<Project>(item)) {
        // Kept until its opener drops it after it closed.
        auto *editor = new QVProjectEditWindowController(parent);
        editor->setProject(project);
        editor->setWindowDelegate(delegates.window);
        return editor;
    }
    if (const auto goal = std::dynamic_pointer_cast<Goal>(item)) {
        auto *editor = new QVGoalEditWindowController(parent);
        editor->setGoal(goal);
        editor->setWindowDelegate(delegates.window);
        return editor;
    }
    QDialog *sheet = nullptr;
    if (const auto context = std::dynamic_pointer_cast<Context>(item)) {
        auto *editor = new QVContextEditWindowController(parent);
        editor->setContext(context);
        editor->setEditorDelegate(delegates.context);
        sheet = editor;
    } else if (const auto filter = std::dynamic_pointer_cast<Filter>(item)) {
        auto *editor = new QVFilterEditWindowController(parent);
        editor->setFilter(filter);
        editor->setEditorDelegate(delegates.filter);
        sheet = editor;
    } else if (const auto contact = std::dynamic_pointer_cast<Contact>(item)) {
        auto *editor = new QVContactEditWindowController(parent);
        editor->setContact(contact);
        editor->setEditorDelegate(delegates.contact);
        sheet = editor;
    } else {
        return QVWindowContentFactory::makeEditor(item, parent, delegates);
    }
    // Qt deletes the sheet itself once it has closed, so a caller must not use the plain pointer
    // after that, nor delete it a second time.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    return sheet;
}

KWViewControllerPtr QVDesktopContentFactory::makeStatusTaskList()
{
    return std::make_shared<StatusTaskListViewController>();
}

KWViewControllerPtr QVDesktopContentFactory::makeNoticesList()
{
    return std::make_shared<QVNoticeViewController>();
}

KWViewControllerPtr QVDesktopContentFactory::makeTaskPane(const std::shared_ptr<Task> &task, const QRect &frame,
                                                          KWViewController *parentPage, const QVObjectPtr &owner)
{
    // No task gives no pane, so callers have to check the result before they use it.
    if (!task)
        return nullptr;
    auto pane = std::make_shared<QVTaskViewController>(frame, task);
    pane->setParentViewController(parentPage);
    pane->setParentObj(owner);
    return pane;
}

// Prompts and the setup window are returned straight from the switch. The other known kinds only
// record a content type and share the creation code at the end: DailyReview, for example, sets the
// type, skips the base call and reaches the create call with it.
QWidget *QVDesktopContentFactory::makePlanWindow(PlanWindow kind, QWidget *parent)
{
    AppDelegate *app = AppDelegate::sharedQuorvaApp();
    using ContentType = QVPlanReviewHost::ContentType;
    // Stays empty for a kind that the switch does not know, which is what sends that kind to the
    // base factory.
    std::optional<ContentType> type;
    switch (kind) {
    case PlanWindow::DailyPlanPrompt:
        // Without an application object the panel is given a null pointer for its scheduled
        // prompts.
        return new QVPlanReviewAlertWindowController(QVPlanReviewAlertWindowController::DailyPlan,
                                                     app ? &app->scheduledPrompts() : nullptr, parent);
    case PlanWindow::DailyReviewPrompt:
        return new QVPlanReviewAlertWindowController(QVPlanReviewAlertWindowController::DailyReview,
                                                     app ? &app->scheduledPrompts() : nullptr, parent);
    case PlanWindow::PlanReviewSetup: {
        auto *setup = new QVPlanReviewInitWindowController(QVUserAccount::currentAccount().hasConfigPlanningAndReviewTime(), parent);
        // The handler captures nothing, so it stays valid for as long as the window holds it.
        setup->setPromptsChangedHandler([] { QVUserAccount::announceSettingsChanged(); });
        return setup;
    }
    case PlanWindow::DailyPlan: type = ContentType::DailyPlan; break;
    case PlanWindow::DailyReview: type = ContentType::DailyReview; break;
    case PlanWindow::DailyPerformance: type = ContentType::DailyPerformance; break;
    default: break;
    }
    if (!type)
        return QVWindowContentFactory::makePlanWindow(kind, parent);
    QWidget *over = parent;
    // An explicit parent wins. Otherwise the main window is looked up through the broadcast; if no
    // controller is registered there, or one of another class, the cast gives null and the window
    // is created with no widget to sit over.
    if (!over)
        if (auto *main = qobject_cast<MainWindowController *>(
                QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow)))
            over = main->mainWindow();
    // The caller receives the controller's window, not the controller that create returns.
    return QVPlanReviewWindowController::create(*type, over)->planWindow();
}
