#pragma once

// Stand-ins around the main window controller for the tests of its sidebar answers and its
// editors: a sidebar that keeps a selection and tells its delegate, list pages that record what
// reaches them, a content factory that makes those pages and plain editor windows, and an
// application delegate whose inbox-processing test reads the controller's top page. Every call
// lands in one ordered list of events.

#include "ShellTestFakes.h"
#include "ShellTestFixture.h"

#include "AppDelegate.h"
#include "Contact.h"
#include "Filter.h"
#include "Goal.h"
#include "KWNavigationController.h"
#include "MainWindowController.h"
#include "QVChangeBroadcast.h"
#include "QVDesktopContentFactory.h"
#include "QVInboxProcessingPage.h"
#include "QVItemUpdateDelegate.h"
#include "QVLeftMenuDelegate.h"
#include "QVListPage.h"
#include "QVMainWindow.h"
#include "QVWindowContentFactory.h"
#include "Task.h"

#include <QPointer>
#include <QStringList>

namespace MainWindowTest {

using namespace ShellTest;

// A short name of an item for the event list: "box 3", "project Alpha", "task Buy".
inline QString nameOf(const QVObjectPtr &item)
{
    if (!item)
        return QStringLiteral("nothing");
    if (const auto box = std::dynamic_pointer_cast<Box>(item))
        return QStringLiteral("box %1").arg(qint32(box->type()));
    if (const auto project = std::dynamic_pointer_cast<Project>(item))
        return QStringLiteral("project ") + project->title();
    if (const auto context = std::dynamic_pointer_cast<Context>(item))
        return QStringLiteral("context ") + context->title();
    if (const auto goal = std::dynamic_pointer_cast<Goal>(item))
        return QStringLiteral("goal ") + goal->title();
    if (const auto filter = std::dynamic_pointer_cast<Filter>(item))
        return QStringLiteral("filter ") + filter->title();
    if (const auto task = std::dynamic_pointer_cast<Task>(item))
        return QStringLiteral("task ") + task->title();
    if (const auto contact = std::dynamic_pointer_cast<Contact>(item))
        return QStringLiteral("contact ") + contact->name();
    return QStringLiteral("object");
}

inline QStringList &events()
{
    static QStringList list;
    return list;
}

// A page that records refreshes and updates (a task pane when nothing more).
class FakePage : public KWViewController, public QVItemUpdateDelegate
{
public:
    explicit FakePage(const QString &name) { view()->setWindowTitle(name); }
    QString name() const { return view()->windowTitle(); }
    void refresh() override { events() << QStringLiteral("refresh ") + name(); }
    void didUpdateItem(const QVObjectPtr &item) override
    {
        events() << QStringLiteral("update %1: %2").arg(name(), nameOf(item));
    }
};

class FakeListPage : public FakePage, public QVListPage
{
public:
    using FakePage::FakePage;
    void tableViewSelectFirstItemRow() override { events() << QStringLiteral("first row ") + name(); }
    QVItemEditDelegate *parent = nullptr;
};

// A task pane or project page that may be processing the inbox.
class FakeProcessingPage : public FakePage, public QVInboxProcessingPage
{
public:
    FakeProcessingPage(const QString &name, bool processing) : FakePage(name), processing(processing) {}
    bool onPrcessingMode() const override { return processing; }
    bool processing;
};

class FakeSidebar : public QVSidebarControl
{
public:
    QVLeftMenuDelegate *delegate = nullptr;
    QVObjectPtr selection;

    void refresh() override { events() << QStringLiteral("sidebar refresh"); }
    void refreshTasksCount() override { events() << QStringLiteral("sidebar counts"); }
    QVObjectPtr currentSelectedItem() const override { return selection; }
    void selectMenuForItem(const QVObjectPtr &item) override
    {
        events() << QStringLiteral("sidebar select ") + nameOf(item);
        if (!item || (selection && nameOf(selection) == nameOf(item) && selection->uuid() == item->uuid()))
            return;
        selection = item;
        if (delegate)
            delegate->leftMenuDidSelectItem(item);
    }
    void highlightMenuForItem(const QVObjectPtr &item) override
    {
        events() << QStringLiteral("sidebar highlight ") + nameOf(item);
        selection = item;
    }
};

class FakeFactory : public QVWindowContentFactory
{
public:
    bool makeEditors = true;
    QVEditorDelegates lastDelegates;
    QList<QPointer<QWidget>> editors;
    QPointer<QWidget> setupWindow;

    KWViewControllerPtr makeListPage(const QVObjectPtr &item, const QRect &frame, bool focusInputView,
                                     QVItemEditDelegate *parent) override
    {
        events() << QStringLiteral("page %1 focus %2").arg(nameOf(item)).arg(focusInputView ? 1 : 0);
        auto page = std::make_shared<FakeListPage>(nameOf(item));
        page->parent = parent;
        page->view()->resize(frame.size());
        return page;
    }
    QWidget *makeEditor(const QVObjectPtr &item, QWidget *parent, const QVEditorDelegates &delegates) override
    {
        events() << QStringLiteral("editor ") + nameOf(item);
        if (!makeEditors)
            return nullptr;
        lastDelegates = delegates;
        auto *editor = new QWidget(parent, Qt::Window);
        editor->setObjectName(nameOf(item));
        editor->resize(300, 200);
        editors.append(editor);
        return editor;
    }
    QWidget *makePlanWindow(PlanWindow kind, QWidget *parent) override
    {
        if (kind != PlanWindow::PlanReviewSetup)
            return nullptr;
        setupWindow = new QWidget(parent, Qt::Window);
        setupWindow->resize(400, 300);
        return setupWindow;
    }
};

// What the application delegate asks of the windows: only the main window's top page matters.
class TopPageWindows final : public QVShellWindows
{
public:
    MainWindowController *controller = nullptr;
    KWViewController *mainWindowTopPage() const override
    {
        return controller ? controller->topViewController() : nullptr;
    }
    void showMainWindow() override {}
    void closeMainWindow() override {}
    bool hasMainWindow() const override { return controller != nullptr; }
    void presentLoginWindow(const QString &) override {}
    bool isLoginWindowVisible() const override { return false; }
    void closeLoginWindow() override {}
    void alertWithMessage(const QString &) override {}
    void suggestActivation(const std::shared_ptr<Project> &, const QString &, KWAlertViewDelegate *) override {}
    void alertCalendarPullError(qint64, const QString &) override {}
};

// Another window controller (the daily plan's) that hears the broadcast.
class PlanWindowRecorder : public QObject, public QVItemUpdateDelegate
{
public:
    void didUpdateItem(const QVObjectPtr &item) override { events() << QStringLiteral("plan window ") + nameOf(item); }
};

// A main window controller with a fake sidebar, the fake factory installed, an application
// delegate and a plan window listening to the broadcast.
struct Bench
{
    FakeShellSync sync;
    TopPageWindows windows;
    AppDelegate app{sync, windows};
    FakeFactory factory;
    FakeSidebar sidebar;
    PlanWindowRecorder planWindow;
    MainWindowController controller;

    Bench()
    {
        events().clear();
        QVWindowContentFactory::install(&factory);
        windows.controller = &controller;
        sidebar.delegate = &controller;
        controller.setSidebar(&sidebar);
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::MainWindow, &controller);
        QVChangeBroadcast::shared().setWindowController(QVChangeBroadcast::PlanWindow, &planWindow);
    }
    ~Bench()
    {
        QVWindowContentFactory::install(nullptr);
        windows.controller = nullptr;
    }

    KWNavigationController *stack() const { return controller.rightViewNavigationCtrl(); }
    QStringList stackNames() const
    {
        QStringList names;
        for (const KWViewControllerPtr &page : stack()->viewControllers())
            names << page->view()->windowTitle();
        return names;
    }
    // Puts a page on top of the stack (a task pane, say).
    void push(const KWViewControllerPtr &page) { stack()->pushViewController(page, false); }
    // Selects through the sidebar and forgets what that recorded.
    void selectQuietly(const QVObjectPtr &item)
    {
        sidebar.selectMenuForItem(item);
        events().clear();
    }
};

// The bench with the program's own factory in place of the fake one, its main window shown at
// (100, 100), 900 by 600; exposed() waits for it.
struct DesktopBench : Bench
{
    QVDesktopContentFactory desktop;

    DesktopBench()
    {
        QVWindowContentFactory::install(&desktop);
        controller.mainWindow()->setGeometry(100, 100, 900, 600);
        controller.mainWindow()->show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(controller.mainWindow()); }
};

inline BoxPtr box(QVBoxType type)
{
    return QVGlobalData::sharedInstance().boxWithType(type);
}

inline ProjectPtr project(const QString &title, bool active = true)
{
    auto item = std::make_shared<Project>();
    item->setUuid(newUuid());
    item->setTitle(title);
    item->setStatus(active ? QVProjectStatusActive : QVProjectStatusInactive);
    return item;
}

template <class T>
std::shared_ptr<T> titled(const QString &title)
{
    auto item = std::make_shared<T>();
    item->setUuid(newUuid());
    item->setTitle(title);
    return item;
}

// The boxes the main window selects, stored and loaded into the lists.
inline bool storeMainWindowBoxes()
{
    if (openFreshDatabase().isEmpty())
        return false;
    if (!storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeCompleted, QVBoxTypeProjects,
                     QVBoxTypeGoals, QVBoxTypeContexts, QVBoxTypeFilters}))
        return false;
    QVGlobalData::sharedInstance().reloadData();
    return box(QVBoxTypeFilters) && box(QVBoxTypeProjects);
}

} // namespace MainWindowTest
