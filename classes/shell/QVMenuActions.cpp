/*
 * Builds the menu actions of the shell and carries out what they and the main window's keys ask
 * for. Handlers that need a signed-in user ask sessionIsOpen first and, when it says no, call
 * requestLogin and stop. After that they pass the work to the application delegate, the main
 * window's controller or the quick-add window, which is made on first use and kept. Delegate and
 * controller are looked up at each call and may be absent. Keys take a path of their own: an event
 * filter on the main window turns them into a WindowShortcut, and windowDoShortcut applies that to
 * a target.
 */
#include "QVMenuActions.h"

#include "AppDelegate.h"
#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWWindow.h"
#include "LeftMenuViewController.h"
#include "MainWindowController.h"
#include "Project.h"
#include "QVBizTask.h"
#include "QVGlobalData.h"
#include "QVLengthLimits.h"
#include "QVLog.h"
#include "QVMainWindow.h"
#include "QVQuickAddLimit.h"
#include "QVServiceWebAddress.h"
#include "QVSmartAddPlacement.h"
#include "QVStringHelpers.h"
#include "QVTitleBarControls.h"
#include "PreferenceController.h"
#include "QVXcbWindow.h"
#include "Task.h"
#include "QVDatabase.h"
#include "QVLocalizedKeys.h"
#include "QVScheduledPrompts.h"
#include "QVLocalizedString.h"
#include "QVChangeBroadcast.h"
#include "QVShellSync.h"
#include "QVUserAccount.h"
#include "SmartAddWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QWidget>

QVMenuActions::QVMenuActions(QObject *parent)
    : QObject(parent)
    , m_quickAddAction(new QAction(QVLocalizedString(lskey_sa_window_title), this))
    , m_syncAction(new QAction(QVLocalizedString(lskey_sync), this))
    , m_calendarPullAction(new QAction(QVLocalizedString(lskey_menu_pull_calendar), this))
    , m_performanceAction(new QAction(QVLocalizedString(lskey_my_performance_on), this))
    , m_signOutAction(new QAction(QVLocalizedString(lskey_logout), this))
    , m_quitAction(new QAction(QVLocalizedString(lskey_quit_app), this))
    , m_preferencesAction(new QAction(QVLocalizedString(lskey_menu_preferences), this))
    , m_webSiteAction(new QAction(QVLocalizedString(lskey_menu_web_site), this))
    , m_uplevelAction(new QAction(QVLocalizedString(lskey_menu_up_one_level), this))
{
    // The position in this array is cast to NewItem, so the titles must stand in the order of that
    // enum's values. Swapping two of them would put a title on an action that makes another kind
    // of item.
    const char *const newItemTitles[] = {lskey_new_project, lskey_new_goal, lskey_new_context, lskey_menu_new_filter,
                                         lskey_new_contact};
    for (int kind = 0; kind < 5; ++kind) {
        m_newItemActions[kind] = new QAction(QVLocalizedString(newItemTitles[kind]), this);
        connect(m_newItemActions[kind], &QAction::triggered, this, [this, kind] { addItem(NewItem(kind)); });
    }
    m_uplevelAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    connect(m_webSiteAction, &QAction::triggered, this, &QVMenuActions::launchWebSite);
    connect(m_uplevelAction, &QAction::triggered, this, &QVMenuActions::uplevel);
    // The delegate is looked up when a message is raised, not here, so this object may be made
    // before it. With no delegate the message is dropped.
    m_notifier = [](const QString &title, const QString &message) {
        if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
            delegate->raiseNotificationImmediately(title, message);
    };
    m_syncAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_signOutAction, &QAction::triggered, this, &QVMenuActions::signOut);
    connect(m_quitAction, &QAction::triggered, this, &QVMenuActions::quit);
    m_preferencesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_preferencesAction->setMenuRole(QAction::PreferencesRole);
    // The lambda drops the checked flag of triggered. Connected directly, that bool would be
    // converted and arrive as viewType.
    connect(m_preferencesAction, &QAction::triggered, this, [this] { showPreferences(); });
    connect(m_quickAddAction, &QAction::triggered, this, &QVMenuActions::showSmartAdd);
    connect(m_syncAction, &QAction::triggered, this, &QVMenuActions::sync);
    connect(m_calendarPullAction, &QAction::triggered, this, &QVMenuActions::pullCalendar);
    connect(m_performanceAction, &QAction::triggered, this, &QVMenuActions::showPerformance);
    // The delegate's answer counts when there is one. Otherwise a session needs both a logged-in
    // account and an open database.
    m_sessionCheck = [] {
        if (const AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
            return delegate->isSignedIn();
        return QVUserAccount::hasLoggedIn() && QVDatabase::current() != nullptr;
    };
}

namespace {
// The QPointer turns null when the object is deleted, whether by releaseShared or by the
// application object that owns it. shared() then makes a new one instead of returning a dangling
// reference.
QPointer<QVMenuActions> &sharedActions()
{
    static QPointer<QVMenuActions> actions;
    return actions;
}
} // namespace

QVMenuActions &QVMenuActions::shared()
{
    QPointer<QVMenuActions> &actions = sharedActions();
    if (!actions)
        actions = new QVMenuActions(QCoreApplication::instance());
    return *actions;
}

void QVMenuActions::releaseShared()
{
    // Deleting null does nothing, so this may be called when no instance was made. A later
    // shared() starts afresh, with the default notifier and session check.
    delete sharedActions().data();
}

void QVMenuActions::requestLogin()
{
    // The signal reaches its listeners before the delegate is asked to handle a reopen; without a
    // delegate the signal is the whole request.
    Q_EMIT loginWindowRequested();
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->applicationShouldHandleReopen();
}

QVMenuActions::~QVMenuActions() = default;

void QVMenuActions::setSessionCheck(std::function<bool()> check)
{
    // An existing quick-add controller holds the check it was given earlier, so it has to be
    // handed the new one. A controller made later gets it in showSmartAddAt.
    m_sessionCheck = std::move(check);
    if (m_smartAdd)
        m_smartAdd->setSessionCheck(m_sessionCheck);
}

bool QVMenuActions::sessionIsOpen() const
{
    // An empty check counts as no session, so the handlers then ask for login.
    return m_sessionCheck && m_sessionCheck();
}

void QVMenuActions::showSmartAdd()
{
    showSmartAddAt(0);
}

void QVMenuActions::showSmartAddAt(quint32 timestamp)
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // The controller is made once and reused, so its signals are connected a single time.
    // smartAddControllerCreated goes out after the wiring and before the window is placed, which
    // lets a listener add its own setup to a finished controller.
    if (!m_smartAdd) {
        m_smartAdd = std::make_unique<SmartAddWindowController>(true);
        m_smartAdd->setSessionCheck(m_sessionCheck);
        connect(m_smartAdd.get(), &SmartAddWindowController::loginRequired, this, &QVMenuActions::requestLogin);
        connect(m_smartAdd.get(), &SmartAddWindowController::taskAdded, this,
                [](const std::shared_ptr<Task> &task) { QVChangeBroadcast::shared().smartAddDidAddTask(task); });
        Q_EMIT smartAddControllerCreated(m_smartAdd.get());
    }
    QWidget *window = m_smartAdd->window();
    // A window the user is already working in stays where it is; going on would place it again.
    if (window->isVisible() && window->isActiveWindow())
        return;
    // On the screen under the pointer the first time, with room for the help below the line.
    QVSmartAddPlacement::place(window, m_smartAdd->isShowHelp() ? 0 : SmartAddWindowController::helpPanelHeight,
                               !m_smartAddPlaced);
    m_smartAddPlaced = true;
    summonWindow(window, timestamp);
}

void QVMenuActions::summonWindow(QWidget *window, quint32 timestamp)
{
    // Callers may pass any widget; the minimized state and the native handle used below belong to
    // its top-level window.
    window = window->window();
    // The bit tells the owner what was asked for; the xcb helper brings the window where the user is.
    KWWindow::setCollectionBehavior(window, KWWindow::collectionBehavior(window) | KWWindow::CollectionBehaviorMoveToActiveSpace);
    if (window->isMinimized())
        window->showNormal();
    // Forces the native window to exist. For a widget that was never shown, windowHandle() could
    // otherwise be null in the call below.
    window->winId();
    // Shown through the widget: one shown behind its back through its QWindow, once put away by
    // close(), counts as shown without a native window, is never mapped again and keeps the
    // close of all windows on quit going round.
    QVXcbWindow::present(window->windowHandle(), QVXcbWindow::Desktops::Current, timestamp,
                         [window](bool visible) { window->setVisible(visible); });
}

MainWindowController *QVMenuActions::mainWindowController()
{
    // Gives null when no main window controller is registered or the registered one has another
    // type, so callers test the result.
    return qobject_cast<MainWindowController *>(QVChangeBroadcast::shared().windowController(QVChangeBroadcast::MainWindow));
}

void QVMenuActions::openWindow(quint32 timestamp)
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->showMainWindow();
    // Looked up after showMainWindow, so that a controller which that call brings into being is
    // found as well.
    if (MainWindowController *controller = mainWindowController())
        summonWindow(controller->mainWindow(), timestamp);
}

std::shared_ptr<Task> QVMenuActions::taskFromClipboardText(const QString &text)
{
    QString line = text;
    // Line breaks become spaces first, so a text of several lines gives one title. Text that is
    // blank after trimming gives no task, which autoFill takes as nothing to do.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = stringByTrimWhiteSpaceAndNewLine(line);
    if (line.isEmpty())
        return nullptr;
    constexpr qsizetype titleLimit = 50;
    auto task = std::make_shared<Task>();
    task->setAttribute(QVTaskAttributeInbox);
    // A line of exactly 50 UTF-16 units stays whole as the title and leaves the notes unset. From
    // 51 on, the title is cut with a limit of 49 and the notes take the line again from its start,
    // cut to one less than their own limit. The notes therefore repeat the title's words and hold
    // the joined line, not the original line breaks.
    if (line.size() <= titleLimit) {
        task->setTitle(line);
    } else {
        task->setTitle(stringByCuttingToLength(line, titleLimit - 1));
        task->setNotes(stringByCuttingToLength(line, lengthLimitTaskDescription() - 1));
    }
    return task;
}

void QVMenuActions::setNotifier(std::function<void(const QString &, const QString &)> notifier)
{
    m_notifier = std::move(notifier);
}

void QVMenuActions::autoFill()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a clipboard the text is empty, and taskFromClipboardText makes no task of that.
    const QString text = clipboard ? clipboard->text() : QString();
    // A text longer than quick add takes is refused whole, rather than stored cut.
    if (const QString tooLong = QVQuickAddLengthRefusal(text); !tooLong.isEmpty()) {
        // The refusal is itself the message for the user, and an empty one means that the length
        // is accepted. The log records that a text was refused, but not the text.
        QVLogWarning(QStringLiteral("The clipboard's text is too long for a task: nothing was added"));
        if (m_notifier)
            m_notifier(QVLocalizedString(lskey_error), tooLong);
        return;
    }
    const std::shared_ptr<Task> task = taskFromClipboardText(text);
    if (!task)
        return;
    // Saving comes before the window and the user are told, so a task that could not be stored is
    // never announced as new. The failure message carries the title, to show which text was lost.
    if (!QVBizTask::sharedInstance().save(task)) {
        QVLogError(QStringLiteral("The clipboard task could not be stored"));
        if (m_notifier)
            m_notifier(QVLocalizedString(lskey_error), QVLocalizedString(lskey_failed) + QStringLiteral(": ") + task->title());
        return;
    }
    // The main window's controller may be absent; the task is stored by then, and the notification
    // below still goes out.
    if (MainWindowController *controller = mainWindowController())
        controller->didUpdateItem(task);
    if (m_notifier)
        m_notifier(QVLocalizedString(lskey_new_task), task->title());
}

void QVMenuActions::launchWebSite()
{
    // Without a valid address the action does nothing.
    const QUrl address = QVServiceWebAddress::currentAddress();
    if (address.isValid())
        QDesktopServices::openUrl(address);
}

void QVMenuActions::addItem(NewItem kind)
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    MainWindowController *controller = mainWindowController();
    if (!controller)
        return;
    // The new object is only handed to the editor; nothing is stored here. A new kind needs a case
    // below as well as a title and a place in the constructor's loop.
    QVObjectPtr item;
    switch (kind) {
    case NewItem::Project: item = std::make_shared<Project>(); break;
    case NewItem::Goal: item = std::make_shared<Goal>(); break;
    case NewItem::Context: item = std::make_shared<Context>(); break;
    case NewItem::Filter: item = std::make_shared<Filter>(); break;
    case NewItem::Contact: item = std::make_shared<Contact>(); break;
    }
    controller->showEditorForItem(item);
}

void QVMenuActions::uplevel()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    if (MainWindowController *controller = mainWindowController())
        controller->pathbarUpLevel();
}

QVMenuActions::WindowShortcut QVMenuActions::windowShortcutForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Digits on the keypad carry an extra modifier. Removing it makes Ctrl with keypad 3 equal to
    // Ctrl+3, and lets the comparisons below be exact.
    modifiers &= ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape)
        return modifiers == Qt::NoModifier ? WindowShortcut{4, 0} : WindowShortcut{};
    // Control must be the sole modifier, so Ctrl+Shift+W is not taken for Ctrl+W.
    if (modifiers != Qt::ControlModifier)
        return {};
    // Qt's digit keys have consecutive codes, so the difference is the digit itself: Key_3 gives
    // {1, 3}.
    if (key >= Qt::Key_1 && key <= Qt::Key_7)
        return {1, key - Qt::Key_0};
    switch (key) {
    case Qt::Key_W: return {3, 0};
    case Qt::Key_R: return {5, 0};
    case Qt::Key_F: return {6, 0};
    default: return {};
    }
}

// The result says whether the key was used up, not whether something changed. The type numbers
// must match those that windowShortcutForKey hands out.
bool QVMenuActions::windowDoShortcut(QVWindowShortcutTarget &target, const WindowShortcut &shortcut)
{
    switch (shortcut.type) {
    // With three visible boxes, Ctrl+2 to Ctrl+4 select rows 4 to 6. Ctrl+5 gives 5 - 2 = 3, which
    // is not below the count, so no row is selected, yet the key still counts as handled.
    case 1:
        // Row 1 is Inbox; the visible boxes start at row 4.
        if (shortcut.number == 1)
            target.selectSidebarRow(1);
        else if (shortcut.number >= 2 && shortcut.number - 2 < target.visibleBoxCount())
            target.selectSidebarRow(shortcut.number + 2);
        return true;
    case 3: target.closeWindow(); return true;
    case 4:
        // Escape is used up outside full screen too, where it changes nothing.
        if (target.isFullScreen())
            target.leaveFullScreen();
        return true;
    case 5: target.sync(); return true;
    case 6: target.showSearchField(); return true;
    default: return false;
    }
}

namespace {
// Connects the key handling to the real main window: it filters the window's events and is also
// the target that the shortcuts act on. As a child of the window it goes when the window goes. The
// controller may go earlier, so it is held by a QPointer and tested before each use.
class MainWindowShortcuts : public QObject, public QVWindowShortcutTarget
{
public:
    explicit MainWindowShortcuts(MainWindowController *controller)
        : QObject(controller->mainWindow())
        , m_controller(controller)
    {
    }
    // The boxes are counted at each key press, so a change in the list takes effect without
    // further notice.
    int visibleBoxCount() const override { return int(QVGlobalData::sharedInstance().dynamicBoxes().size()); }
    bool isFullScreen() const override { return window() && window()->isFullScreen(); }
    void selectSidebarRow(int row) override
    {
        if (m_controller && m_controller->leftMenuCtr())
            m_controller->leftMenuCtr()->selectRow(row);
    }
    void closeWindow() override
    {
        // Hiding sends no close event, so windowWillClose is not emitted on this path.
        if (window())
            window()->hide();
    }
    void leaveFullScreen() override
    {
        if (window())
            window()->showNormal();
    }
    // Goes through the shared actions, so the key meets the same session check as the menu action.
    void sync() override { QVMenuActions::shared().sync(); }
    void showSearchField() override
    {
        if (m_controller && m_controller->titleBarControls())
            m_controller->titleBarControls()->showSearchField();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window hears the keys its controls left over (and those sent to it).
        if (event->type() != QEvent::KeyPress || !window() || watched != window())
            return false;
        // The check for KeyPress above is what allows this cast.
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the event from the window; a key that is no shortcut gives false
        // and goes on to the window's own handling.
        return QVMenuActions::windowDoShortcut(*this, QVMenuActions::windowShortcutForKey(key->key(), key->modifiers()));
    }

private:
    QWidget *window() const { return m_controller ? m_controller->mainWindow() : nullptr; }
    QPointer<MainWindowController> m_controller;
};
} // namespace

void QVMenuActions::installWindowShortcuts(MainWindowController *controller)
{
    // Both the controller and its main window must exist by now, since the constructor uses the
    // window as parent. The window owns the filter, so it is not deleted by hand.
    auto *shortcuts = new MainWindowShortcuts(controller);
    controller->mainWindow()->installEventFilter(shortcuts);
}

void QVMenuActions::sync()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // With a delegate the sync runs through it; without one the shell's sync is started directly.
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->sync();
    else
        QVShellSync::shared().start();
}

void QVMenuActions::signOut()
{
    // Queued, so the menu action that asked for it has returned before the logout begins. The call
    // is tied to this object and is dropped if the object is deleted first. No session is needed
    // to get here.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
                delegate->logoutUser(false);
        },
        Qt::QueuedConnection);
}

void QVMenuActions::showPreferences(qint32 viewType)
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    PreferenceController::sharedPrefsWindowController()->showWindowWithViewType(viewType);
}

void QVMenuActions::quit()
{
    // Queued on the application object, so the handler that triggered it finishes before the event
    // loop is told to end.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void QVMenuActions::showPerformance()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // The prompts belong to the delegate, so without one there is no window to show.
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->scheduledPrompts().showDailyPerformanceWindow();
}

void QVMenuActions::pullCalendar()
{
    if (!sessionIsOpen()) {
        requestLogin();
        return;
    }
    // Unlike sync(), the calendar pull has no other way to run: without a delegate nothing
    // happens.
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
        delegate->syncWithGCal();
}
