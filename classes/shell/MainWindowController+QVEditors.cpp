// The main window's editors and what follows an edit: the edit windows and sheets, the dimming
// mask while an edit window or the setup window is open, and the answers to the editors, to the
// edit messages the pages pass up and to changes made in other windows. They keep the sidebar,
// the pages, the bars and the other windows in step.

#include "MainWindowController.h"

#include "Box.h"
#include "Contact.h"
#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "KWColor.h"
#include "KWMaskView.h"
#include "Project.h"
#include "QVChangeBroadcast.h"
#include "QVGlobalData.h"
#include "QVLog.h"
#include "QVMainWindow.h"
#include "QVWindowContentFactory.h"
#include "Task.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QWindow>

#include <utility>

namespace {
constexpr int fadeInMilliseconds = 250;

enum SheetKind { ContextSheet, FilterSheet, ContactSheet, NoSheet };

SheetKind sheetKindOf(const QVObjectPtr &item)
{
    if (!item)
        return NoSheet;
    if (item->isContext())
        return ContextSheet;
    if (item->isFilter())
        return FilterSheet;
    if (item->isContact())
        return ContactSheet;
    return NoSheet;
}

void fadeIn(QWidget *window)
{
    window->setWindowOpacity(0);
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(fadeInMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

// ---- Opening ----

void MainWindowController::showEditorForItem(const QVObjectPtr &item)
{
    if (!item || !m_mainWindow)
        return;
    const bool window = item->isTask() || item->isProject() || item->isGoal();
    const SheetKind sheetKind = sheetKindOf(item);
    if (!window && sheetKind == NoSheet)
        return;
    if (sheetKind != NoSheet) {
        // One sheet per kind: the previous one goes first.
        if (QWidget *previous = m_sheets[sheetKind]) {
            m_sheets[sheetKind] = nullptr;
            previous->close();
            previous->deleteLater();
        }
    }
    QWidget *editor = QVWindowContentFactory::current().makeEditor(item, m_mainWindow,
                                                                   QVEditorDelegates{this, this, this, this});
    if (!editor) {
        QVLogWarning(QStringLiteral("No editor for %1").arg(item->description()));
        return;
    }
    if (window)
        showEditWindow(editor);
    else
        showSheet(editor, sheetKind);
}

void MainWindowController::addContact()
{
    showEditorForItem(std::make_shared<Contact>());
}

QPoint MainWindowController::originForRectInCenterOfWindow(const QRect &rect) const
{
    const QRect frame = m_mainWindow ? m_mainWindow->geometry() : QRect();
    return QPoint(frame.x() + (frame.width() - rect.width()) / 2, frame.y() + (frame.height() - rect.height()) / 2);
}

void MainWindowController::showEditWindow(QWidget *editor)
{
    // A window of its own, kept above the main window: a dialog window, transient for it.
    if (!editor->isWindow())
        editor->setWindowFlag(Qt::Dialog, true);
    editor->move(originForRectInCenterOfWindow(QRect(QPoint(), editor->size())));
    m_editWindows.append(editor);
    editor->installEventFilter(this);
    // Heard: the main window taking the activation while the editor is open.
    m_mainWindow->installEventFilter(this);
    connect(editor, &QObject::destroyed, this, [this] {
        m_editWindows.removeAll(nullptr);
        if (m_editWindows.isEmpty() && !m_setupWindow)
            hideMaskView();
    });
    fadeIn(editor);
    editor->show();
    showMaskView();
}

void MainWindowController::showSheet(QWidget *sheet, int kind)
{
    if (!sheet->isWindow())
        sheet->setWindowFlag(Qt::Dialog, true);
    sheet->setWindowModality(Qt::WindowModal);
    // Below the top strip, centred across the window.
    const QRect frame = m_mainWindow->geometry();
    sheet->move(frame.x() + (frame.width() - sheet->width()) / 2, frame.y() + QVTitleBar::barHeight);
    m_sheets[kind] = sheet;
    sheet->show();
}

QWidget *MainWindowController::sheetForItem(const QVObjectPtr &item) const
{
    const SheetKind kind = sheetKindOf(item);
    return kind == NoSheet ? nullptr : m_sheets[kind].data();
}

QList<QWidget *> MainWindowController::openEditWindows() const
{
    QList<QWidget *> open;
    for (const QPointer<QWidget> &window : m_editWindows) {
        if (window)
            open.append(window);
    }
    return open;
}

bool MainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the dimmed main window makes the window manager activate it (not every one
    // hands the activation on to the modal window in front): the editor gets it back, so what the
    // user types next still goes there.
    // (The type first: the main window's events come to its destructor, where it is no longer
    // one.)
    if (event->type() == QEvent::WindowActivate && watched == m_mainWindow) {
        handKeyboardToFrontEditor();
        return QObject::eventFilter(watched, event);
    }
    // A window hidden by the user or the program, not merely minimized, has closed.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched->isWidgetType())
        editWindowDidClose(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

void MainWindowController::editWindowDidClose(QWidget *window)
{
    const bool editor = m_editWindows.removeAll(window) > 0;
    const bool setup = window && m_setupWindow == window;
    if (!editor && !setup)
        return;
    window->removeEventFilter(this);
    if (setup)
        m_setupWindow = nullptr;
    window->deleteLater();
    m_editWindows.removeAll(nullptr);
    if (m_editWindows.isEmpty() && !m_setupWindow)
        hideMaskView();
}

void MainWindowController::handKeyboardToFrontEditor()
{
    QWindow *main = m_mainWindow ? m_mainWindow->windowHandle() : nullptr;
    QWindow *modal = QGuiApplication::modalWindow();
    if (!main || !modal || modal == main || modal->transientParent() != main || !modal->isVisible())
        return;
    // Once the activation of the main window has ended.
    QMetaObject::invokeMethod(this, [modal = QPointer<QWindow>(modal)] {
        if (modal && modal->isVisible())
            modal->requestActivate();
    }, Qt::QueuedConnection);
}

// ---- Mask ----

void MainWindowController::showMaskView()
{
    if (!m_mainView)
        return;
    if (!m_maskView) {
        auto *mask = new KWMaskView(m_mainView);
        mask->setObjectName(QStringLiteral("MaskView"));
        mask->setBackgroundColor(KWColor000000());
        mask->setGeometry(m_mainView->rect());
        mask->setFocusPolicy(Qt::StrongFocus);
        auto *effect = new QGraphicsOpacityEffect(mask);
        effect->setOpacity(0);
        mask->setGraphicsEffect(effect);
        auto *animation = new QPropertyAnimation(effect, "opacity", mask);
        animation->setObjectName(QStringLiteral("MaskFade"));
        animation->setDuration(maskFadeMilliseconds);
        animation->setStartValue(0.0);
        animation->setEndValue(maskAlpha);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        m_maskView = mask;
    }
    // Shown again it only comes to the top.
    m_maskView->raise();
    m_maskView->show();
    // Keys typed into the main window stop at the mask; the control it takes them from gets them
    // back when the mask goes.
    if (QWidget *focus = m_mainWindow ? m_mainWindow->focusWidget() : nullptr; focus && focus != m_maskView)
        m_focusBeforeMask = focus;
    m_maskView->setFocus(Qt::OtherFocusReason);
}

KWMaskView *MainWindowController::maskView() const
{
    return m_maskView.data();
}

void MainWindowController::hideMaskView()
{
    if (!m_maskView)
        return;
    KWMaskView *mask = m_maskView;
    m_maskView = nullptr;
    mask->hide();
    mask->deleteLater();
    // The control that had the keyboard before gets it back, so that keys act on the list's
    // highlighted row at once; unless a save showed another page meanwhile, which placed the
    // focus itself.
    QWidget *focus = std::exchange(m_focusBeforeMask, nullptr);
    if (focus && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

// ---- Setup window ----

void MainWindowController::showPlanningReviewSettingsWindow()
{
    if (m_setupWindow || !m_mainWindow)
        return;
    // The setup window reads from the account whether the times were set before.
    QWidget *window = QVWindowContentFactory::current().makePlanWindow(
        QVWindowContentFactory::PlanWindow::PlanReviewSetup, m_mainWindow);
    if (!window)
        return;
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    m_setupWindow = window;
    window->move(originForRectInCenterOfWindow(QRect(QPoint(), window->size())));
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this] {
        if (m_editWindows.isEmpty() && !m_setupWindow)
            hideMaskView();
    });
    fadeIn(window);
    window->show();
    showMaskView();
}

void MainWindowController::closePlanningReviewSettingsWindow()
{
    QWidget *window = m_setupWindow;
    if (!window)
        return;
    window->hide();
    if (m_setupWindow == window)
        editWindowDidClose(window);
}

// ---- The editors' callbacks ----

void MainWindowController::editorDidEditItem(QWidget *editor, const QVObjectPtr &item, EditType editType)
{
    Q_UNUSED(editor);
    refreshSidebar();
    if (!isProcessingMaterial() && !(item && item->isTask())) {
        QVObjectPtr target;
        if (const auto project = std::dynamic_pointer_cast<Project>(item))
            target = project->isActive() ? item : QVObjectPtr(QVGlobalData::sharedInstance().boxWithType(QVBoxTypeProjects));
        else if (item && item->isGoal())
            target = item;
        // A context made on the fly: nothing to select.
        if (!target)
            return;
        if (!isSameItem(target, currentSelectedItem())) {
            selectMenuForItemFocusing(target, editType == EditTypeCreated);
            return;
        }
    }
    pagesDidUpdateItem(item);
    refreshToolbarOfTopPage();
    QVChangeBroadcast::shared().itemChangedInWindowController(item, this);
}

void MainWindowController::editorWindowDidResign(QWidget *editor)
{
    if (editor && m_editWindows.contains(editor))
        editWindowDidClose(editor);
}

void MainWindowController::contextEditorDidSaveContext(const ContextPtr &context, EditType editType)
{
    refreshSidebar();
    if (editType == EditTypeCreated && !isProcessingMaterial())
        selectMenuForItemFocusing(context, true);
    else
        pagesDidUpdateItem(context);
}

void MainWindowController::filterEditorDidSaveFilter(const FilterPtr &filter, EditType editType)
{
    refreshSidebar();
    if (editType == EditTypeCreated && !isProcessingMaterial())
        selectMenuForItem(filter);
    else
        pagesDidUpdateItem(filter);
}

void MainWindowController::contactEditorDidSaveContact(const std::shared_ptr<Contact> &, EditType)
{
}

// ---- Edit messages ----

void MainWindowController::actorDidEditTask(void *actor, const TaskPtr &task, EditType)
{
    // A task changed from the sidebar (one a goal took along to the Trash) reaches the open
    // pages, which list it or take it out as a fresh load would; a page's own change has updated
    // that page.
    if (task && actor && actor == static_cast<void *>(leftMenuCtr()))
        pagesDidUpdateItem(task);
    refreshSidebarTasksCount();
    refreshToolbarOfTopPage();
    QVChangeBroadcast::shared().itemChangedInWindowController(task, this);
}

void MainWindowController::refreshSidebarLeavingItem(const QVObjectPtr &item, bool gone, qint32 boxType)
{
    const QVObjectPtr selected = currentSelectedItem();
    refreshSidebar();
    if (item && gone && isSameItem(selected, item) && !isProcessingMaterial())
        selectBoxWithType(boxType);
}

void MainWindowController::actorDidEditProject(void *actor, const ProjectPtr &project, EditType editType)
{
    if (editType == EditTypeProjectMadeFromTask && !isProcessingMaterial()) {
        refreshSidebar();
        selectMenuForItemFocusing(project, true);
    } else {
        const bool gone = project && (project->trashed().isValid() || project->completed().isValid() || !project->isActive());
        refreshSidebarLeavingItem(project, gone, QVBoxTypeProjects);
        // A page's own change has updated that page; one made from the sidebar (a project made
        // active or inactive) reaches the open pages, whose lists show or hide its tasks.
        if (project && actor && actor == static_cast<void *>(leftMenuCtr()))
            pagesDidUpdateItem(project);
    }
    refreshToolbarOfTopPage();
}

void MainWindowController::actorDidEditGoal(void *, const GoalPtr &goal, EditType)
{
    refreshSidebarLeavingItem(goal, goal && (goal->trashed().isValid() || goal->completed().isValid()), QVBoxTypeGoals);
    refreshToolbarOfTopPage();
}

void MainWindowController::actorDidEditContext(void *, const ContextPtr &context, EditType)
{
    refreshSidebarLeavingItem(context, context && context->deleted().isValid(), QVBoxTypeContexts);
    refreshToolbarOfTopPage();
}

void MainWindowController::actorDidEditFilter(void *, const FilterPtr &filter, EditType)
{
    refreshSidebarLeavingItem(filter, filter && filter->deleted().isValid(), QVBoxTypeFilters);
    refreshToolbarOfTopPage();
}

// ---- Changes made in other windows ----

void MainWindowController::didUpdateItem(const QVObjectPtr &item)
{
    if (item && item->isTask()) {
        refreshSidebarTasksCount();
        pagesDidUpdateItem(item);
        refreshToolbarOfTopPage();
        return;
    }
    refreshCurrentUI();
}
