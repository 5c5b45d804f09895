/*
 * Builds the main window's widgets, then the sidebar, and keeps the page stack and the path bar in
 * step. After construction, control comes in through signals and delegate calls: the stack reports
 * pages shown and removed, and the path bar is changed in answer. Sync results reach the pages
 * through a refresh that waits while a menu is open. The controller owns its window when built
 * directly; makeMainWindow turns that round, and the destructor tells the two cases apart by
 * m_ownedByWindow. The window's frame is read at the end of building and written on close.
 */
#include "MainWindowController.h"

#include "AppDelegate.h"
#include "Box.h"
#include "KWColor.h"
#include "KWMaskView.h"
#include "KWView.h"
#include "LeftMenuViewController.h"
#include "QVBizTask.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVChangeBroadcast.h"
#include "QVMainWindow.h"
#include "QVMenuActions.h"
#include "QVPathBar.h"
#include "QVStringHelpers.h"
#include "QVTitleBarControls.h"
#include "QVUserDefaults.h"
#include "QVWindowContentFactory.h"
#include "Task.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

// These strings are the stored names of the frame values: changing one makes savedFrame miss the
// value written earlier, and the whole saved frame is then dropped.
const QString MainWindowController::keyOriginX = QStringLiteral("MainWindowOriginX");
const QString MainWindowController::keyOriginY = QStringLiteral("MainWindowOriginY");
const QString MainWindowController::keyWidth = QStringLiteral("MainWindowWidth");
const QString MainWindowController::keyHeight = QStringLiteral("MainWindowHeight");

namespace {
KWView *plainPanel(QWidget *parent, quint64 rgb)
{
    auto *panel = new KWView(parent);
    panel->setBackgroundColor(KWColor::colorFromRGB(rgb));
    return panel;
}
} // namespace

MainWindowController::MainWindowController(QObject *parent)
    : QObject(parent)
{
    // The order matters: initLeftMenu lays the sidebar out in m_sidebarPanel, which initMainWindow
    // makes.
    initMainWindow();
    initLeftMenu();
}

LeftMenuViewController *MainWindowController::leftMenuCtr() const
{
    return m_leftMenuCtr.data();
}

// The sidebar in its column: it tells this controller what the user picks, and opens editors
// through it.
void MainWindowController::initLeftMenu()
{
    m_leftMenuCtr = new LeftMenuViewController(this);
    auto *layout = new QVBoxLayout(m_sidebarPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_leftMenuCtr->view());
    m_leftMenuCtr->setLeftMenuDelegate(this);
    // The lambda keeps a bare pointer to this controller. That holds because the destructor
    // deletes the sidebar before anything else.
    m_leftMenuCtr->setEditorOpener([this](const QVObjectPtr &item) { showEditorForItem(item); });
    setSidebar(m_leftMenuCtr);
}

// Takes things down in dependency order: the sidebar, the links to the edit windows, the page
// stack, and last the window, if this controller still owns it.
MainWindowController::~MainWindowController()
{
    // The sidebar tells a controller that is going nothing.
    delete m_leftMenuCtr.data();
    // Edit windows that go with the main window tell a controller that is going nothing.
    QList<QPointer<QWidget>> windows = m_editWindows;
    // The setup window joins the local copy so that the loop cuts its links as well; windows
    // already destroyed show up as null pointers and are passed over.
    windows.append(m_setupWindow);
    for (const QPointer<QWidget> &window : std::as_const(windows)) {
        if (window) {
            window->removeEventFilter(this);
            disconnect(window, nullptr, this, nullptr);
        }
    }
    // The pages and their views go before the window that holds them.
    if (m_rightViewNavigationCtrl)
        m_rightViewNavigationCtrl->setDelegate(nullptr);
    // Reset by hand because members are destroyed after this body has run, when the window deleted
    // below would already be gone. The delegate is cleared first so that taking the pages down
    // calls nothing back here.
    m_rightViewNavigationCtrl.reset();
    // A window that owns its controller is being destroyed already.
    if (!m_ownedByWindow)
        delete m_mainWindow.data();
}

void MainWindowController::initMainWindow()
{
    // Made without a parent, so the destructor has to delete it unless makeMainWindow has handed
    // ownership over.
    m_mainWindow = new QVMainWindow;
    m_mainWindow->setWindowTitle(QStringLiteral("Quorva"));
    m_mainWindow->setMinimumSize(720, 480);
    // The size a first start gets; restoreFrame replaces it at the end when a complete frame was
    // saved.
    m_mainWindow->resize(1000, 660);

    m_mainView = new QWidget;
    auto *column = new QVBoxLayout(m_mainView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new QVTitleBar(m_mainView);
    m_spin = new QVSpinner(m_titleBar);
    m_spin->move(155, 10);
    m_spin->hide();
    column->addWidget(m_titleBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_sidebarPanel = plainPanel(m_mainView, 0xDAE0E6);
    m_sidebarPanel->setFixedWidth(sidebarWidth);
    body->addWidget(m_sidebarPanel);
    auto *separator = plainPanel(m_mainView, 0xAEB1B3);
    separator->setFixedWidth(1);
    body->addWidget(separator);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_pathbar = new QVPathBar(m_mainView);
    m_itemListPanel = plainPanel(m_mainView, 0xFFFFFF);
    right->addWidget(m_itemListPanel, 1);
    // The right side is the one part of the row that stretches: a body 1000 wide gives it 1000 -
    // 180 - 1 = 819, after the sidebar and the separator.
    body->addLayout(right, 1);
    column->addLayout(body, 1);

    m_btmToolBar = plainPanel(m_mainView, 0xDAE0E6);
    m_btmToolBar->setFixedHeight(bottomBarHeight);
    column->addWidget(m_btmToolBar);
    m_mainWindow->setCentralWidget(m_mainView);

    m_rightViewNavigationCtrl = std::make_unique<KWNavigationController>(QRect(QPoint(), m_itemListPanel->size()));
    // Set after the path bar was made, since the delegate methods use m_pathbar without a null
    // check.
    m_rightViewNavigationCtrl->setDelegate(this);
    auto *panelLayout = new QVBoxLayout(m_itemListPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_rightViewNavigationCtrl->view());

    buildBars();

    connect(m_pathbar, &QVPathBar::componentClicked, this, &MainWindowController::pathbarDidClickPathComponent);
    connect(m_mainWindow, &QVMainWindow::windowWillClose, this, &MainWindowController::windowWillClose);
    connect(m_mainWindow, &QVMainWindow::windowDidResize, this, &MainWindowController::windowDidResize);
    restoreFrame();
}

// Reads the values in the order x, y, width, height and gives up at the first one that is absent
// or not a number. Stored values 100, 50, 1000 and 660 give a rectangle at (100, 50) of 1000 by
// 660; with the height missing, the other three are ignored too.
std::optional<QRect> MainWindowController::savedFrame()
{
    const QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    float values[4];
    const QString keys[4] = {keyOriginX, keyOriginY, keyWidth, keyHeight};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const QVariant value = defaults.objectForKey(keys[i]);
        values[i] = value.isValid() ? value.toFloat(&ok) : 0;
        // A missing key leaves ok false. The finite test is needed because text such as "nan" can
        // convert successfully, and NaN would slip past the size check below, where every
        // comparison with it is false.
        if (!ok || !std::isfinite(values[i]))
            return std::nullopt;
    }
    if (values[2] < 1 || values[3] < 1)
        return std::nullopt;
    return QRect(qRound(values[0]), qRound(values[1]), qRound(values[2]), qRound(values[3]));
}

void MainWindowController::restoreFrame()
{
    if (const std::optional<QRect> frame = savedFrame())
        m_mainWindow->setGeometry(*frame);
}

void MainWindowController::windowWillClose()
{
    if (!m_mainWindow)
        return;
    // geometry() leaves out the window's border and title, and setGeometry in restoreFrame takes
    // the same measure, so the window does not creep by the border's size with each restart.
    const QRect frame = m_mainWindow->geometry();
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(float(frame.x()), keyOriginX);
    defaults.setObject(float(frame.y()), keyOriginY);
    defaults.setObject(float(frame.width()), keyWidth);
    defaults.setObject(float(frame.height()), keyHeight);
    if (!defaults.synchronize())
        QVLogError(QStringLiteral("The main window's frame could not be saved in the user defaults"));
}

KWViewController *MainWindowController::topViewController() const
{
    return m_rightViewNavigationCtrl->topViewController();
}

void MainWindowController::applicationDidSyncData(const QVShellSyncResult &result)
{
    if (result.listsUpdated || result.contactsUpdated)
        refreshAfterSync();
    // Done on each pass, whether or not the lists changed, and without waiting for an open menu.
    m_titleBarControls->updateAvatarImageView();
}

void MainWindowController::refreshAfterSync()
{
    // A menu open over the rows (a row's context menu, one of the bars' menus) keeps them where
    // they are: the lists follow once it has closed and its command has run, once for every pass
    // that ended meanwhile. A submenu closing leaves its menu open: that one is waited for then.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // A popup that is not a QMenu also gives null here, so it does not hold the refresh back.
    if (!menu) {
        m_refreshAfterMenu = false;
        refreshCurrentUI();
        return;
    }
    m_refreshAfterMenu = true;
    // A further pass under the same menu stops here: the flag is already set, and connecting again
    // would queue a second resume.
    if (m_menuHoldingRefresh == menu)
        return;
    m_menuHoldingRefresh = menu;
    const auto resume = [this] {
        // Queued because QMenu emits aboutToHide before the chosen action is triggered; a direct
        // call would refresh the lists ahead of the command. Having this controller as context
        // drops the call if the controller goes first.
        QMetaObject::invokeMethod(this, [this] {
            m_menuHoldingRefresh = nullptr;
            if (m_refreshAfterMenu)
                refreshAfterSync();
        }, Qt::QueuedConnection);
    };
    connect(menu, &QMenu::aboutToHide, this, resume, Qt::SingleShotConnection);
    // Covers a menu deleted without hiding. When both signals arrive, the second resume finds
    // m_refreshAfterMenu cleared by the refresh and does nothing.
    connect(menu, &QObject::destroyed, this, resume, Qt::SingleShotConnection);
}

void MainWindowController::startSpin()
{
    m_spin->show();
    m_spin->startAnimation();
}

void MainWindowController::stopSpin()
{
    m_spin->stopAnimation();
    m_spin->hide();
}

QVMainWindow *MainWindowController::makeMainWindow()
{
    auto *controller = new MainWindowController;
    QVMainWindow *window = controller->mainWindow();
    // Must go with setParent below: without the flag, the destructor, run as the window deletes
    // its children, would delete the window a second time.
    controller->m_ownedByWindow = true;
    controller->setParent(window);
    // Closing then hides the window instead of deleting it, and the controller that it owns lives
    // on with it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, controller);
    if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp()) {
        connect(controller, &MainWindowController::dockBadgeRefreshRequested, delegate,
                &AppDelegate::refreshDockBadge);
    }
    // The menu bar sits in the title strip, left of the spinner; its shortcuts work anywhere in
    // the window.
    QVMenuActions &actions = QVMenuActions::shared();
    auto *menuBar = new QMenuBar(controller->titleBar());
    menuBar->setObjectName(QStringLiteral("MainMenuBar"));
    menuBar->setNativeMenuBar(false);
    menuBar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; }"));
    QMenu *menu = menuBar->addMenu(QVLocalizedString(lskey_menu_app_title));
    // Quick add stays at index 4: its shortcut follows the quick-add hot key.
    menu->addAction(actions.webSiteAction());
    menu->addSeparator();
    menu->addAction(actions.uplevelAction());
    menu->addSeparator();
    // Separators count as actions: web site 0, separator 1, up-level 2, separator 3, quick add 4.
    // An entry inserted above shifts it.
    menu->addAction(actions.quickAddAction());
    menu->addAction(actions.syncAction());
    menu->addAction(actions.calendarPullAction());
    menu->addAction(actions.performanceAction());
    menu->addSeparator();
    for (auto kind : {QVMenuActions::NewItem::Project, QVMenuActions::NewItem::Goal, QVMenuActions::NewItem::Context,
                      QVMenuActions::NewItem::Filter, QVMenuActions::NewItem::Contact})
        menu->addAction(actions.newItemAction(kind));
    menu->addSeparator();
    menu->addAction(actions.preferencesAction());
    menu->addAction(actions.signOutAction());
    menu->addAction(actions.quitAction());
    // The menu bar is in no layout, so it needs its size set here before its height can be used to
    // centre it.
    menuBar->adjustSize();
    menuBar->move(6, (QVTitleBar::barHeight - menuBar->height()) / 2);
    window->addAction(actions.quickAddAction());
    window->addAction(actions.syncAction());
    window->addAction(actions.quitAction());
    window->addAction(actions.preferencesAction());
    window->addAction(actions.uplevelAction());
    QVMenuActions::installWindowShortcuts(controller);
    connect(window, &QVMainWindow::firstShown, controller, &MainWindowController::mainWindowDidPresent);
    return window;
}

// Relies on makeMainWindow having made the controller a direct child of the window; gives null for
// a null window or one without such a child.
MainWindowController *MainWindowController::controllerOf(const QWidget *window)
{
    return window ? window->findChild<MainWindowController *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void MainWindowController::windowDidResize()
{
    const QList<KWViewControllerPtr> pages = m_rightViewNavigationCtrl->viewControllers();
    for (const KWViewControllerPtr &page : pages)
        page->windowDidResize();
    if (m_maskView)
        m_maskView->setGeometry(m_mainView->rect());
}

// Selects the task's box, takes task panes off the top, then pushes a new pane over what is left.
// If the factory makes no pane, the box stays selected and nothing is pushed.
void MainWindowController::noticeViewControllerRequestViewItem(const QVObjectPtr &item)
{
    const TaskPtr task = std::dynamic_pointer_cast<Task>(item);
    if (!task)
        return;
    selectBoxWithType(QVBizTask::getTaskBoxType(task));
    while (topViewController() && topViewController()->inherits("QVTaskViewController")) {
        // Without this exit, a pop that is refused would leave the same pane on top and the loop
        // would not end.
        if (!m_rightViewNavigationCtrl->popViewControllerAnimated(false))
            break;
    }
    KWViewController *top = topViewController();
    const QRect frame = top && top->view() ? top->view()->geometry() : QRect(QPoint(), m_itemListPanel->size());
    if (KWViewControllerPtr pane = QVWindowContentFactory::current().makeTaskPane(task, frame, top, currentSelectedItem()))
        m_rightViewNavigationCtrl->pushViewController(pane, false);
}

// Gives the page just covered its path bar item. With the stack root, list, task, the list gets
// one; with root and list, the page below is the root and nothing is added. The index test keeps a
// page that already has an item from getting a second.
void MainWindowController::navigationControllerWillShowViewController(KWNavigationController *,
                                                                      KWViewController *page, bool)
{
    refreshToobarButtonsForViewController(page);
    // The search results keep the text that made them; any other page starts without one.
    if (m_titleBarControls && !(page && page->inherits("QVSearchResultViewController")))
        m_titleBarControls->cleanSearchHistory();
    const QList<KWViewControllerPtr> pages = m_rightViewNavigationCtrl->viewControllers();
    if (pages.size() < 2)
        return;
    KWViewController *below = pages.at(pages.size() - 2).get();
    // The blank root never gets an item, nor does a page without a title.
    if (below == pages.first().get())
        return;
    const QString title = below->view() ? below->view()->windowTitle() : QString();
    if (m_pathbar->indexOfPage(below) < 0 && !isEmptyString(title))
        m_pathbar->addItem(title, below);
}

// Trims the bar to the pages below the new top. With root, A, B, C the bar holds A and B; once C
// is gone, B is on top, so the items from index 1 on are removed and A stays. With just the root
// left, the bar is emptied.
void MainWindowController::navigationControllerWillRemoveViewControllers(KWNavigationController *,
                                                                         const QList<KWViewControllerPtr> &removed,
                                                                         bool)
{
    if (removed.isEmpty())
        return;
    const QList<KWViewControllerPtr> pages = m_rightViewNavigationCtrl->viewControllers();
    if (pages.size() <= 1) {
        m_pathbar->clear();
        return;
    }
    const qsizetype index = m_pathbar->indexOfPage(pages.last().get());
    if (index >= 0)
        m_pathbar->removeItemsFrom(index);
}

// Does not touch the bar itself: the items go when the stack reports the removed pages.
void MainWindowController::pathbarDidClickPathComponent(KWViewController *page)
{
    if (page)
        m_rightViewNavigationCtrl->popToViewController(page, false);
}
