#pragma once

#include "KWNavigationController.h"
#include "QVItemUpdateDelegate.h"
#include "QVObject.h"
#include "QVShellSync.h"
#include "QVEstimatedTimeView.h"
#include "QVToolbarDelegate.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QRect>

#include <optional>

class KWCellButton;
class KWImageButton;
class KWView;
class QLabel;
class QVMainWindow;
class QVPathBar;
class QVSpinner;
class QVTitleBar;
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
class MainWindowController : public QObject, public KWNavigationControllerDelegate, public QVItemUpdateDelegate,
                             public QVEstimatedTimeViewDelegate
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
    KWNavigationController *rightViewNavigationCtrl() const { return m_rightViewNavigationCtrl.get(); }

    // The top page of the stack (the blank root when nothing is pushed).
    KWViewController *topViewController() const;

    // The selected sidebar item, and selecting one: a new selection pops to the root and pushes
    // the item's list page. Selecting the current item again changes nothing.
    QVObjectPtr currentSelectedItem() const { return m_selectedItem; }
    void selectMenuForItem(const QVObjectPtr &item);
    // Selects the fixed box of that type (3 is Today).
    void showContentWithBox(qint32 boxType);

    // After the window was presented: asks for the badge, shows Today, and (once per user) opens
    // the plan-and-review setup window a moment later.
    void mainWindowDidPresent();
    // Refreshes the sidebar and every page of the stack, root first; with nothing selected it
    // selects Today instead.
    void refreshCurrentUI();
    // After a sync: refreshes when the pass changed a kind the lists show.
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

    // QVItemUpdateDelegate: an item changed in another window.
    void didUpdateItem(const QVObjectPtr &item) override;
    void refresh() override { refreshCurrentUI(); }

    // KWNavigationControllerDelegate: keeps the path bar in step with the stack.
    void navigationControllerWillShowViewController(KWNavigationController *, KWViewController *page,
                                                    bool) override;
    void navigationControllerWillRemoveViewControllers(KWNavigationController *,
                                                       const QList<KWViewControllerPtr> &removed, bool) override;
    void pathbarDidClickPathComponent(KWViewController *page);

    // Asks `page` again what the bars show (see QVToolbarDelegate) and redraws both bars.
    void refreshToobarButtonsForViewController(KWViewController *page);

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

private:
    void initMainWindow();
    void restoreFrame();
    void showPlanningReviewSettingsWindow();

    QPointer<QVMainWindow> m_mainWindow;
    QWidget *m_mainView = nullptr;
    QVTitleBar *m_titleBar = nullptr;
    KWView *m_sidebarPanel = nullptr;
    KWView *m_itemListPanel = nullptr;
    KWView *m_btmToolBar = nullptr;
    QVPathBar *m_pathbar = nullptr;
    QVSpinner *m_spin = nullptr;
    std::unique_ptr<KWNavigationController> m_rightViewNavigationCtrl;
    QVObjectPtr m_selectedItem;
    QPointer<QWidget> m_setupWindow;
    bool m_ownedByWindow = false;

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
};
