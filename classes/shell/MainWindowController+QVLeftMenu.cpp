// The main window's side of the sidebar: the selection (kept by the sidebar when there is one),
// the list page of the selected item, and what deletions, archiving, emptying the trash, drops
// and the right arrow key in the sidebar do to the pages.

#include "MainWindowController.h"

#include "AppDelegate.h"
#include "Box.h"
#include "KWView.h"
#include "QVGlobalData.h"
#include "QVKeys.h"
#include "QVContentViewController.h"
#include "QVDatabase.h"
#include "QVListPage.h"
#include "QVLog.h"
#include "QVMainWindow.h"
#include "QVPropertyList.h"
#include "QVTitleBarControls.h"
#include "QVWindowContentFactory.h"

#include <QTimer>

#include <typeinfo>

bool MainWindowController::isSameItem(const QVObjectPtr &first, const QVObjectPtr &second)
{
    if (first == second)
        return true;
    if (!first || !second || typeid(*first) != typeid(*second))
        return false;
    return !first->uuid().isEmpty() && first->uuid() == second->uuid();
}

// ---- The sidebar's side ----

QVObjectPtr MainWindowController::currentSelectedItem() const
{
    return m_sidebar ? m_sidebar->currentSelectedItem() : m_selectedItem;
}

void MainWindowController::selectMenuForItem(const QVObjectPtr &item)
{
    if (m_sidebar) {
        m_sidebar->selectMenuForItem(item);
        return;
    }
    if (!item || isSameItem(item, m_selectedItem))
        return;
    m_selectedItem = item;
    leftMenuDidSelectItem(item);
}

void MainWindowController::selectBoxWithType(qint32 boxType)
{
    BoxPtr box = QVGlobalData::sharedInstance().boxWithType(QVBoxType(boxType));
    if (!box) {
        QVLogWarning(QStringLiteral("No box of type %1 to show").arg(boxType));
        return;
    }
    selectMenuForItem(box);
}

void MainWindowController::showContentWithBox(qint32 boxType)
{
    selectBoxWithType(boxType);
}

void MainWindowController::refreshSidebar()
{
    if (m_sidebar)
        m_sidebar->refresh();
}

void MainWindowController::refreshSidebarTasksCount()
{
    if (m_sidebar)
        m_sidebar->refreshTasksCount();
}

bool MainWindowController::isProcessingMaterial() const
{
    const AppDelegate *delegate = AppDelegate::sharedQuorvaApp();
    return delegate && delegate->isProcessingMaterial();
}

bool MainWindowController::focusSmartAddTextField() const
{
    const AppDelegate *delegate = AppDelegate::sharedQuorvaApp();
    return delegate && delegate->focusSmartAddTextField();
}

void MainWindowController::selectMenuForItemFocusing(const QVObjectPtr &item, bool focus)
{
    AppDelegate *delegate = AppDelegate::sharedQuorvaApp();
    if (delegate)
        delegate->setFocusSmartAddTextField(focus);
    selectMenuForItem(item);
    if (delegate)
        delegate->setFocusSmartAddTextField(false);
}

// ---- Pages ----

void MainWindowController::refreshPages()
{
    // A page may push or pop while it refreshes: walk a copy of the stack.
    const QList<KWViewControllerPtr> pages = m_rightViewNavigationCtrl->viewControllers();
    for (const KWViewControllerPtr &page : pages) {
        if (auto *receiver = dynamic_cast<QVItemUpdateDelegate *>(page.get()))
            receiver->refresh();
    }
}

void MainWindowController::pagesDidUpdateItem(const QVObjectPtr &item)
{
    const QList<KWViewControllerPtr> pages = m_rightViewNavigationCtrl->viewControllers();
    for (const KWViewControllerPtr &page : pages) {
        if (auto *receiver = dynamic_cast<QVItemUpdateDelegate *>(page.get()))
            receiver->didUpdateItem(item);
    }
}

void MainWindowController::refreshToolbarOfTopPage()
{
    refreshToobarButtonsForViewController(topViewController());
}

// ---- Presenting and refreshing ----

void MainWindowController::mainWindowDidPresent()
{
    Q_EMIT dockBadgeRefreshRequested();
    refreshSidebar();
    showContentWithBox(QVBoxTypeToday);
    titleBarControls()->refreshNotice();
    const std::shared_ptr<QVPropertyList> settings = QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
    if (settings && !settings->boolForKey(QVKeyPlanReviewSettingAlertDone)) {
        QTimer::singleShot(setupWindowDelayMilliseconds, this,
                           &MainWindowController::showPlanningReviewSettingsWindow);
    }
}

QVObjectPtr MainWindowController::storedItemOfShownPage() const
{
    // The sidebar's page is the lowest list page above the stack's blank root.
    QVObjectPtr shown;
    for (const KWViewControllerPtr &page : m_rightViewNavigationCtrl->viewControllers()) {
        if (const auto *list = dynamic_cast<const QVContentViewController *>(page.get())) {
            shown = list->viewData();
            break;
        }
    }
    if (!shown)
        return nullptr;
    if (const auto box = std::dynamic_pointer_cast<Box>(shown)) {
        // The boxes are fixed: a box page stays even while the box list lacks its row.
        const BoxPtr stored = QVGlobalData::sharedInstance().boxWithType(box->type());
        return stored ? QVObjectPtr(stored) : shown;
    }
    const std::shared_ptr<QVDatabase> database = QVDatabase::current();
    // A project or goal moved to the Trash elsewhere is gone from the sidebar as a deleted one is.
    return database ? database->storedListedCopyOf(*shown) : nullptr;
}

void MainWindowController::refreshCurrentUI()
{
    // The page shown stays while its item does, whatever the sidebar holds selected; the sidebar
    // follows it. Only a page whose item is gone gives way to Today.
    const QVObjectPtr shown = storedItemOfShownPage();
    QVObjectPtr kept = shown ? shown : currentSelectedItem();
    // The sidebar's selection as stored may be a project or goal in the Trash: gone as well.
    if (kept && !shown && !kept->isBox()) {
        const std::shared_ptr<QVDatabase> database = QVDatabase::current();
        kept = database ? database->storedListedCopyOf(*kept) : nullptr;
    }
    refreshSidebar();
    titleBarControls()->refreshNotice();
    if (!kept) {
        showContentWithBox(QVBoxTypeToday);
        return;
    }
    if (m_sidebar && !isSameItem(m_sidebar->currentSelectedItem(), kept))
        m_sidebar->highlightMenuForItem(kept);
    refreshPages();
    refreshToolbarOfTopPage();
}

// ---- QVLeftMenuDelegate ----

void MainWindowController::leftMenuDidSelectItem(const QVObjectPtr &item)
{
    m_rightViewNavigationCtrl->popToRootViewControllerAnimated(false);
    if (!item || !(item->isProject() || item->isContext() || item->isBox() || item->isGoal() || item->isFilter())) {
        QVLogError(QStringLiteral("there must be something wrong with data:%1")
                       .arg(item ? item->description() : QStringLiteral("(null)")));
        return;
    }
    QWidget *stackView = m_rightViewNavigationCtrl->view();
    const QRect frame(QPoint(), stackView ? stackView->size() : m_itemListPanel->size());
    if (KWViewControllerPtr page =
            QVWindowContentFactory::current().makeListPage(item, frame, focusSmartAddTextField(), this))
        m_rightViewNavigationCtrl->pushViewController(page, false);
}

void MainWindowController::leftMenuDidDeleteItem(const QVObjectPtr &item)
{
    const QVObjectPtr selected = currentSelectedItem();
    refreshSidebar();
    if (item && isSameItem(selected, item) && !isProcessingMaterial()) {
        qint32 boxType = QVBoxTypeNone;
        if (item->isContext())
            boxType = QVBoxTypeContexts;
        else if (item->isProject())
            boxType = QVBoxTypeProjects;
        else if (item->isGoal())
            boxType = QVBoxTypeGoals;
        else if (item->isFilter())
            boxType = QVBoxTypeToday;
        if (boxType != QVBoxTypeNone) {
            selectBoxWithType(boxType);
            return;
        }
    }
    pagesDidUpdateItem(item);
    // The top page's title counts its rows (the Projects list's "2 active items").
    refreshToolbarOfTopPage();
}

void MainWindowController::leftMenuDidArchiveCompletedItems()
{
    refreshPages();
    refreshToolbarOfTopPage();
}

void MainWindowController::leftMenuDidClearTrashedItems()
{
    refreshPages();
    refreshToolbarOfTopPage();
}

void MainWindowController::leftMenuDidAcceptDropItems()
{
    refreshPages();
    refreshSidebarTasksCount();
    refreshToolbarOfTopPage();
}

void MainWindowController::leftMenuRightArrowKeyPressed()
{
    if (auto *list = dynamic_cast<QVListPage *>(topViewController()))
        list->tableViewSelectFirstItemRow();
}
