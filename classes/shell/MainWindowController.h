#pragma once

#include "KWNavigationController.h"
#include "QVItemEditDelegate.h"
#include "QVItemEditorWindowDelegate.h"
#include "QVItemUpdateDelegate.h"
#include "QVLeftMenuDelegate.h"
#include "QVObject.h"
#include "QVShellSync.h"
#include "QVEstimatedTimeView.h"
#include "QVToolbarDelegate.h"
#include "QVTaskPaneHost.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QRect>

#include <optional>

class KWCellButton;
class KWImageButton;
class KWMaskView;
class LeftMenuViewController;
class KWView;
class QLabel;
class QVMainWindow;
class QVPathBar;
class QVSpinner;
class QVTitleBar;
class QVTitleBarControls;
class QWidget;

// The main window of a signed-in user and what runs it: the title bar with its sync spinner, the
// 180-point sidebar column, the content panel with the page stack (a blank root at the bottom,
// list pages pushed above it), the path bar of the pages between the root and the top page, and
// the bottom bar. It keeps the window's frame in the user defaults over restarts, passes
// refreshes and size changes to the pages of its stack, and shows the task of a notice.
//
// A page's title (what its path-bar item shows) is its view's window title.
//
// The pages come from QVWindowContentFactory: until it makes them, the stack holds the blank
// root only. Main thread only.
//
// The selection lives in the sidebar (setSidebar): selecting goes through it, and its delegate
// answers (leftMenuDidSelectItem and the others, MainWindowController+QVLeftMenu.cpp) put the
// page in. Without a sidebar the controller keeps the selection itself and behaves the same.
//
// Editors (MainWindowController+QVEditors.cpp): the edit windows of tasks, projects and goals
// are windows centred over the main window, each kept until it closes, with the window's
// content dimmed (the mask) while any of them or the plan-and-review setup window is open;
// contexts, filters and contacts are edited in window-modal sheets, one per kind.
class MainWindowController : public QObject,
                             public KWNavigationControllerDelegate,
                             public QVItemUpdateDelegate,
                             public QVLeftMenuDelegate,
                             public QVItemEditDelegate,
                             public QVItemEditorWindowDelegate,
                             public QVContextEditorDelegate,
                             public QVFilterEditorDelegate,
                             public QVContactEditorDelegate,
                             public QVEstimatedTimeViewDelegate,
                             public QVTaskPaneHost
{
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 180;
    static constexpr int bottomBarHeight = 39;
    // The user-defaults keys of the window frame (Qt's geometry of the window, single-precision).
    static const QString keyOriginX;
    static const QString keyOriginY;
    static const QString keyWidth;
    static const QString keyHeight;
    // The delay from presenting the window to opening the plan-and-review setup window.
    static constexpr int setupWindowDelayMilliseconds = 200;

    explicit MainWindowController(QObject *parent = nullptr);
    ~MainWindowController() override;

    QVMainWindow *mainWindow() const { return m_mainWindow.data(); }
    QWidget *mainView() const { return m_mainView; }
    KWView *itemListPanel() const { return m_itemListPanel; }
    KWView *sidebarPanel() const { return m_sidebarPanel; }
    KWView *btmToolBar() const { return m_btmToolBar; }
    QVTitleBar *titleBar() const { return m_titleBar; }
    QVPathBar *pathbar() const { return m_pathbar; }
    QVSpinner *spin() const { return m_spin; }
    // The title bar's search field, notices button and account button (QVTitleBarControls.h).
    QVTitleBarControls *titleBarControls() const { return m_titleBarControls; }
    KWNavigationController *rightViewNavigationCtrl() const { return m_rightViewNavigationCtrl.get(); }

    // The top page of the stack (the blank root when nothing is pushed).
    KWViewController *topViewController() const;

    // The sidebar (not owned; null for none). Set it before the window is presented, and clear it
    // before the sidebar goes.
    void setSidebar(QVSidebarControl *sidebar) { m_sidebar = sidebar; }
    // The window's own sidebar, made with the window; the selection goes through it unless a
    // test put another one in with setSidebar.
    LeftMenuViewController *leftMenuCtr() const;
    QVSidebarControl *sidebar() const { return m_sidebar; }

    // The selected sidebar item, and selecting one: a new selection pops to the root and pushes
    // the item's list page. Selecting the current item again changes nothing.
    QVObjectPtr currentSelectedItem() const;
    void selectMenuForItem(const QVObjectPtr &item);
    // Selects the fixed box of that type (3 is Today).
    void showContentWithBox(qint32 boxType);

    // After the window was presented: asks for the badge, refreshes the sidebar, shows Today,
    // and (once per user) opens the plan-and-review setup window a moment later.
    void mainWindowDidPresent();
    // Refreshes the sidebar and keeps the sidebar's list page while its item is stored (marking
    // its row again), then refreshes every page of the stack, root first, and the bars. Only when
    // that item is gone and the sidebar holds nothing else selected it shows Today.
    void refreshCurrentUI();
    // The item of the sidebar's list page as stored now; none when there is no such page or its
    // project, context, goal or filter is gone.
    QVObjectPtr storedItemOfShownPage() const;
    // After a sync: refreshes when the pass changed a kind the lists show; while a menu is open
    // (a row's context menu), once it has closed, so that no row moves under it.
    void applicationDidSyncData(const QVShellSyncResult &result);
    // Saves the frame (the window calls it as it closes).
    void windowWillClose();
    // Tells every page of the stack, root first, that the window's size changed.
    void windowDidResize();
    // Shows the task of a notice in its box, above any task pane; anything else does nothing.
    void noticeViewControllerRequestViewItem(const QVObjectPtr &item);

    // A main window for the program: the window owns its controller, which registers with the
    // change broadcast, asks the application delegate for the badge, and carries the menu bar's
    // quick-add and sync commands.
    static QVMainWindow *makeMainWindow();
    static MainWindowController *controllerOf(const QWidget *window);

    // The title bar's sync spinner.
    void startSpin();
    void stopSpin();

    // Reads the saved frame; none (the window keeps its size and place) unless all four keys
    // hold a number.
    static std::optional<QRect> savedFrame();

    // QVItemUpdateDelegate: an item changed in another window. A task refreshes the counts, the
    // pages and the bars; anything else the whole window (refreshCurrentUI).
    void didUpdateItem(const QVObjectPtr &item) override;
    void refresh() override { refreshCurrentUI(); }

    // QVLeftMenuDelegate (MainWindowController+QVLeftMenu.cpp).
    // Pops to the root and pushes the item's list page; any other object is logged.
    void leftMenuDidSelectItem(const QVObjectPtr &item) override;
    // The selected item deleted: its group's box is selected (Today for a filter), unless the
    // inbox is being processed; otherwise the pages are told.
    void leftMenuDidDeleteItem(const QVObjectPtr &item) override;
    void leftMenuDidArchiveCompletedItems() override;
    void leftMenuDidClearTrashedItems() override;
    void leftMenuDidAcceptDropItems() override;
    // Hands the keyboard to the list when a list page is on top.
    void leftMenuRightArrowKeyPressed() override;

    // Editors (MainWindowController+QVEditors.cpp).
    // Opens the editor of a task, project, goal (edit windows), context, filter or contact
    // (sheets); anything else, or no editor made, opens nothing.
    void showEditorForItem(const QVObjectPtr &item) override;
    // The contact sheet for a new contact (the menu's New Contact).
    void addContact();
    // Where a rectangle of that size sits centred over the main window.
    QPoint originForRectInCenterOfWindow(const QRect &rect) const;
    // Dims the window's content (black fading to 10 % in half a second) and takes its input;
    // shown again, it only comes to the top. Hiding removes it and gives the keyboard back to the
    // control that had it before (the list with its highlighted row), when that is still shown.
    void showMaskView();
    void hideMaskView();
    KWMaskView *maskView() const;
    static constexpr int maskFadeMilliseconds = 500;
    static constexpr qreal maskAlpha = 0.1;
    // The edit windows open now (tasks, projects, goals), oldest first.
    QList<QWidget *> openEditWindows() const;
    // The sheet open for a kind of item (context, filter, contact), or null.
    QWidget *sheetForItem(const QVObjectPtr &item) const;
    void showPlanningReviewSettingsWindow();
    void closePlanningReviewSettingsWindow();
    QWidget *planReviewSettingsWindow() const { return m_setupWindow.data(); }

    // QVItemEditorWindowDelegate and the sheets' delegates.
    void editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType) override;
    void editorWindowDidResign(QWidget *editor) override;
    void contextEditorDidSaveContext(const std::shared_ptr<Context> &context, EditType editType) override;
    void filterEditorDidSaveFilter(const std::shared_ptr<Filter> &filter, EditType editType) override;
    void contactEditorDidSaveContact(const std::shared_ptr<Contact> &contact, EditType editType) override;

    // QVItemEditDelegate: the edit messages the pages pass up.
    void actorDidEditTask(void *actor, const std::shared_ptr<Task> &task, EditType editType) override;
    void actorDidEditProject(void *actor, const std::shared_ptr<Project> &project, EditType editType) override;
    void actorDidEditGoal(void *actor, const std::shared_ptr<Goal> &goal, EditType editType) override;
    void actorDidEditContext(void *actor, const std::shared_ptr<Context> &context, EditType editType) override;
    void actorDidEditFilter(void *actor, const std::shared_ptr<Filter> &filter, EditType editType) override;

    // KWNavigationControllerDelegate: keeps the path bar in step with the stack.
    void navigationControllerWillShowViewController(KWNavigationController *, KWViewController *page,
                                                    bool) override;
    void navigationControllerWillRemoveViewControllers(KWNavigationController *,
                                                       const QList<KWViewControllerPtr> &removed, bool) override;
    void pathbarDidClickPathComponent(KWViewController *page);

    // Asks `page` again what the bars show (see QVToolbarDelegate) and redraws both bars.
    void refreshToobarButtonsForViewController(KWViewController *page) override;

    // The bars' items (MainWindowController+QVToolbar.cpp). toolbarItem is the toolbar table:
    // the view of an item identifier, or null.
    QWidget *toolbarItem(const QString &identifier) const { return m_toolbarItemDict.value(identifier); }
    QWidget *topBtmView() const { return m_topBtmView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QVEstimatedTimeView *estimatedTimeView() const { return m_estimatedTimeView; }
    QVEstimatedTimeView *spentTimeView() const { return m_spentTimeView; }
    QVEstimatedTimeView *disabledEstimatedView() const { return m_disabledEstimatedView; }
    float tagFilterRightOriginalX() const { return m_tagFilterRightOriginalX; }
    float trashButtonRightOriginalX() const { return m_trashButtonRightOriginalX; }
    // A bar button's state as the page last set it or its click changed it: 1 on, 0 off, -1 mixed.
    static int toolbarStateOfButton(const QWidget *button);
    // The button actions: each forwards the click to the top page when that page answers it.
    void newTaskButtonClicked();
    void addButtonClicked();
    void editTask();
    void toggleQuorvaNow();
    void toggleToday();
    void trashTask();
    void tagfilterBtnClicked();
    void groupbyBtnClicked();
    void showOne();
    void showAll();
    void processTasksInInBox();
    void processNextTaskInInbox();
    void sendTaskBtnClicked();
    // Goes up one page, as a click on the path bar's last item does.
    void pathbarUpLevel();
    // QVEstimatedTimeViewDelegate: the time inputs' edits, forwarded to the top page.
    void estimatedTimeViewChangeToHour(QVEstimatedTimeView *view, qint64 hour, qint64 minute) override;
    void estimatedTimeViewResignFirstResponder(QVEstimatedTimeView *view) override;

Q_SIGNALS:
    // The window was presented: the dock badge should be brought up to date.
    void dockBadgeRefreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Activates the edit window or sheet that is modal to the main window, if one is open.
    void handKeyboardToFrontEditor();
    void initMainWindow();
    void initLeftMenu();
    void restoreFrame();

    // The same stored object: the same one, or one of the same kind with the same uuid.
    static bool isSameItem(const QVObjectPtr &first, const QVObjectPtr &second);
    // The sidebar's side, with or without a sidebar.
    void refreshSidebar();
    void refreshSidebarTasksCount();
    // Every page of the stack, root first, that answers refresh / didUpdateItem.
    void refreshPages();
    void pagesDidUpdateItem(const QVObjectPtr &item);
    void refreshToolbarOfTopPage();
    bool isProcessingMaterial() const;
    bool focusSmartAddTextField() const;
    // Selects `item` with the application delegate's focus flag set to `focus` meanwhile.
    void selectMenuForItemFocusing(const QVObjectPtr &item, bool focus);
    void selectBoxWithType(qint32 boxType);
    // Refreshes the sidebar; when `item` was selected and is `gone` (outside inbox processing),
    // selects the box of that type instead.
    void refreshSidebarLeavingItem(const QVObjectPtr &item, bool gone, qint32 boxType);

    // Editors.
    void showEditWindow(QWidget *editor);
    void showSheet(QWidget *sheet, int kind);
    // An edit window or the setup window closed: forgotten, and the mask lowered when no other
    // one is open.
    void editWindowDidClose(QWidget *window);

    QPointer<QVMainWindow> m_mainWindow;
    QWidget *m_mainView = nullptr;
    QVTitleBar *m_titleBar = nullptr;
    KWView *m_sidebarPanel = nullptr;
    KWView *m_itemListPanel = nullptr;
    KWView *m_btmToolBar = nullptr;
    QVPathBar *m_pathbar = nullptr;
    QVSpinner *m_spin = nullptr;
    std::unique_ptr<KWNavigationController> m_rightViewNavigationCtrl;
    QVSidebarControl *m_sidebar = nullptr;
    QPointer<LeftMenuViewController> m_leftMenuCtr;
    QVObjectPtr m_selectedItem;   // without a sidebar
    QPointer<QWidget> m_setupWindow;
    QPointer<KWMaskView> m_maskView;
    QPointer<QWidget> m_focusBeforeMask;      // the control the mask took the keyboard from
    QList<QPointer<QWidget>> m_editWindows;   // open task, project and goal edit windows
    QPointer<QWidget> m_sheets[3];            // context, filter, contact
    bool m_ownedByWindow = false;
    bool m_refreshAfterMenu = false;          // a sync's refresh waits for an open menu to close
    QPointer<QObject> m_menuHoldingRefresh;   // the menu it waits for

    void refreshAfterSync();

    // The bars (MainWindowController+QVToolbar.cpp).
    void buildBars();
    void loadBottomBarButtons();
    void presentPathbar();
    void presentTopBtmView();
    void initTitleLabel();
    void presentTopDivider();
    void presentBottomDivider();
    void initProcessButton();
    void initProcessNextButton();
    void initSendButton();
    void initBottomSepLines();
    void initShowOneOrAllButtons();
    void initEstimatedView();
    void initSpentView();
    void initToolbarItemsDict();
    void arrangeToolbarItems(const QStringList &identifiers, QVToolbarDelegate *page);
    QVToolbarDelegate *toolbarPage() const;
    void forwardClick(QVToolbarAction action, void (QVToolbarDelegate::*operation)(QWidget *), QWidget *sender);
    KWImageButton *makeBottomTextButton(const char *titleKey, void (MainWindowController::*action)());
    KWCellButton *m_btnNewTask = nullptr;
    KWCellButton *m_btnAdd = nullptr;
    KWCellButton *m_btnEdit = nullptr;
    KWCellButton *m_btnToday = nullptr;
    KWCellButton *m_btnQuorvaNow = nullptr;
    KWCellButton *m_btnTrash = nullptr;
    KWCellButton *m_btnFilter = nullptr;
    KWCellButton *m_btnGroupBy = nullptr;
    KWCellButton *m_btnShowOne = nullptr;
    KWCellButton *m_btnShowAll = nullptr;
    KWView *m_oneallView = nullptr;
    KWImageButton *m_btnProcess = nullptr;
    KWImageButton *m_btnProcessNext = nullptr;
    KWImageButton *m_btnSend = nullptr;
    QLabel *m_seplineTrashProcessNext = nullptr;
    QVEstimatedTimeView *m_estimatedTimeView = nullptr;
    QVEstimatedTimeView *m_spentTimeView = nullptr;
    QVEstimatedTimeView *m_disabledEstimatedView = nullptr;
    KWView *m_estimatedView = nullptr;
    KWView *m_spentView = nullptr;
    QWidget *m_topBtmView = nullptr;
    QLabel *m_titleLabel = nullptr;
    float m_tagFilterRightOriginalX = 0;
    float m_trashButtonRightOriginalX = 0;
    QHash<QString, QWidget *> m_toolbarItemDict;
    QVTitleBarControls *m_titleBarControls = nullptr;
};
