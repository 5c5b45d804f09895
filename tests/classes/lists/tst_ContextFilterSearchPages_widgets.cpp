// The context, filter and search result pages over a real store: quick entry on the context
// page, a line that makes no task kept in the input, search in place and back, pages going back
// when their context or filter is gone, the bar items, and what the program's factory makes.

#include "ListPageTestSupport.h"

#include "KWNavigationController.h"
#include "KWView.h"
#include "MainWindowController.h"
#include "QVMainWindow.h"
#include "QuorvaTestAlerts.h"
#include "QuorvaTestLog.h"
#include "QVBoxContentViewController.h"
#include "QVContextContentViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVFilterContentViewController.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVSearchResultViewController.h"
#include "QVTaskInputField.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QLabel>
#include <QLineEdit>

using namespace ListPageTest;

namespace {
// Hears the page's edit messages and keeps the tasks reported.
class TaskParent : public QVItemEditDelegate
{
public:
    QList<TaskPtr> tasks;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &task, EditType) override { tasks << task; }
};

// The program's factory, installed while it lives.
struct ProgramFactory
{
    QVDesktopContentFactory factory;
    ProgramFactory() { QVWindowContentFactory::install(&factory); }
    ~ProgramFactory() { QVWindowContentFactory::install(nullptr); }
};

const QRect pageFrame(0, 0, 600, 400);

TaskPtr storedTask(const QString &uuid)
{
    return QVDatabase::current()->dbTask().findById(uuid, QString());
}

QStringList titlesOf(const QuorvaTableViewController *list)
{
    QStringList titles;
    for (const QVObjectPtr &item : list->tableData().filteredItems()) {
        if (const auto task = std::dynamic_pointer_cast<Task>(item))
            titles << task->title();
    }
    titles.sort();
    return titles;
}

// The stack with a page below the one tested, as the sidebar and the pages push them.
struct Stack
{
    KWNavigationController stack{pageFrame};
    std::shared_ptr<QVBoxContentViewController> below;
    Stack()
    {
        below = std::make_shared<QVBoxContentViewController>(pageFrame, QVGlobalData::sharedInstance().boxWithType(QVBoxTypeNext));
        stack.pushViewController(below, false);
    }
    KWViewController *top() const { return stack.topViewController(); }
    qsizetype size() const { return stack.viewControllers().size(); }
};
} // namespace

class TestContextFilterSearchPages : public QObject
{
    Q_OBJECT

    QString m_path;

private Q_SLOTS:
    void init()
    {
        m_path = openFreshDatabase();
        QVERIFY(!m_path.isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeScheduled, QVBoxTypeContexts}));
        QVERIFY(storeContext(QStringLiteral("home")));
        QVERIFY(storeProject(QStringLiteral("Garden"), QVProjectStatusActive));
        QVGlobalData::sharedInstance().reloadData();
    }

    // A typed line on the context page: (line, context open, completed or trashed) → the stored
    // task's context, project, goal and attribute.
    void quickEntry_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("inContext");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("attribute");
        const int inbox = QVTaskAttributeInbox, next = QVTaskAttributeNext, plan = QVTaskAttributePlan;
        QTest::newRow("plain, open") << "  Call Ann  " << "open" << "Call Ann" << true << "" << next;
        // The parser leaves an ignored context marker in the title; it names no context.
        QTest::newRow("context marker, open") << "Fix the tap @home" << "open" << "Fix the tap @home" << true << "" << next;
        // Date phrases stay in the title.
        QTest::newRow("start date, open") << "Pay rent tomorrow" << "open" << "Pay rent tomorrow" << true << "" << plan;
        QTest::newRow("due today, open") << "File taxes due today" << "open" << "File taxes due today" << true << "" << plan;
        QTest::newRow("project, open") << "Prune #Garden" << "open" << "Prune" << true << "Garden" << next;
        QTest::newRow("plain, completed") << "Call Ann" << "completed" << "Call Ann" << false << "" << inbox;
        QTest::newRow("project, completed") << "Prune #Garden" << "completed" << "Prune" << false << "Garden" << next;
        QTest::newRow("start date, completed") << "Pay rent tomorrow" << "completed" << "Pay rent tomorrow" << false << "" << plan;
        QTest::newRow("plain, trashed") << "Call Ann" << "trashed" << "Call Ann" << false << "" << inbox;
        QTest::newRow("context marker, trashed") << "Fix the tap @home" << "trashed" << "Fix the tap @home" << false << "" << inbox;
    }

    void quickEntry()
    {
        QFETCH(QString, line);
        QFETCH(QString, owner);
        QFETCH(QString, title);
        QFETCH(bool, inContext);
        QFETCH(QString, project);
        QFETCH(int, attribute);
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        QVERIFY(context);
        if (owner == QStringLiteral("completed"))
            context->setCompleted(QVDate::now());
        else if (owner == QStringLiteral("trashed"))
            context->setTrashed(QVDate::now());
        QVGlobalData::sharedInstance().reloadData();
        TaskParent parent;
        QVContextContentViewController page(pageFrame, context);
        page.setEditParent(&parent);
        page.taskInputViewDidInputString(page.taskInputField(), line.trimmed());
        QCOMPARE(parent.tasks.size(), 1);
        const TaskPtr task = storedTask(parent.tasks.first()->uuid());
        QVERIFY(task);
        QCOMPARE(task->title(), title);
        QCOMPARE(task->contextId(), inContext ? context->uuid() : QString());
        QCOMPARE(task->projectTitle(), project);
        QCOMPARE(task->goalId(), QString());
        QCOMPARE(task->attribute(), attribute);
        QVERIFY(page.taskInputField()->stringValue().isEmpty());
        // The open context's list shows its new task.
        QCOMPARE(titlesOf(page.tableViewCtrl()).contains(title), inContext);
    }

    // A line that makes no task is put back into the input, the user is told it was not
    // understood, and nothing is stored.
    void unparsableLineStays_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("a known project only") << "#Garden";
        QTest::newRow("a new project only") << "#Shed repairs#";
        QTest::newRow("project and blanks") << "#Garden   ";
    }

    void unparsableLineStays()
    {
        QFETCH(QString, line);
        QuorvaTest::RecordingAlertPresenter alerts;
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        TaskParent parent;
        QVContextContentViewController page(pageFrame, context);
        page.setEditParent(&parent);
        QWidget window;
        page.view()->setParent(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(page.taskInputField()->makeToFirstResponder());
        QTest::keyClicks(page.taskInputField()->taskInputField(), line);
        QTest::keyClick(page.taskInputField()->taskInputField(), Qt::Key_Return);
        QCOMPARE(page.taskInputField()->stringValue(), line.trimmed());
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVLocalizedString(lskey_smartadd_not_understood)});
        QVERIFY(parent.tasks.isEmpty());
        QCOMPARE(queryPlain(m_path, QStringLiteral("SELECT count(*) FROM ZTASK")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(queryPlain(m_path, QStringLiteral("SELECT count(*) FROM ZPROJECT")),
                 QStringList{QStringLiteral("1")});
        page.view()->setParent(nullptr);
    }

    // A line the store refuses to keep as a task stays in the input, and the user is told.
    void refusedLineStays()
    {
        QuorvaTest::RecordingAlertPresenter alerts;
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        TaskParent parent;
        QVContextContentViewController page(pageFrame, context);
        page.setEditParent(&parent);
        execPlain(m_path, QStringLiteral("create trigger refuse before insert on ztask "
                                         "begin select raise(abort, 'refused by test'); end"));
        page.taskInputViewDidInputString(page.taskInputField(), QStringLiteral("Call Ann"));
        QCOMPARE(page.taskInputField()->stringValue(), QStringLiteral("Call Ann"));
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVLocalizedString(lskey_smartadd_save_failed)});
        QVERIFY(parent.tasks.isEmpty());
    }

    // Typing on in the search field searches again in place (one search page on the stack);
    // clearing it goes back, from the event loop.
    void searchInPlaceAndBack()
    {
        ProgramFactory program;
        QVERIFY(storeTask(QStringLiteral("abcd one"), QVTaskAttributeNext));
        QVERIFY(storeTask(QStringLiteral("abc two"), QVTaskAttributeNext));
        QVERIFY(storeTask(QStringLiteral("other"), QVTaskAttributeNext));
        Stack stack;
        auto context = std::make_shared<QVContextContentViewController>(pageFrame, storeContext(QStringLiteral("phone")));
        stack.stack.pushViewController(context, false);
        const qsizetype before = stack.size();
        // The main window hands every change of the field to the page on top.
        const auto type = [&](const QString &text) {
            dynamic_cast<QVToolbarDelegate *>(stack.top())->toolbarSearchFieldDidChange(nullptr, text);
        };
        for (const QString &text : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")})
            type(text);
        QCOMPARE(stack.size(), before + 1);
        auto *results = dynamic_cast<QVSearchResultViewController *>(stack.top());
        QVERIFY(results);
        QCOMPARE(results->view()->windowTitle(), QVLocalizedString("search"));
        QCOMPARE(titlesOf(results->tableViewCtrl()), (QStringList{"abc two", "abcd one"}));
        type(QStringLiteral("abcd"));
        QCOMPARE(stack.top(), results);
        QCOMPARE(results->searchBox()->key(), QStringLiteral("abcd"));
        QCOMPARE(titlesOf(results->tableViewCtrl()), QStringList{"abcd one"});
        type(QString());
        QCOMPARE(stack.top(), results);   // not inside the field's own report
        QTRY_COMPARE(stack.top(), context.get());
        QCOMPARE(stack.size(), before);
    }

    // Search results for nothing found: the board says so, with no title.
    void searchWithoutResults()
    {
        QVSearchResultViewController page(pageFrame, QStringLiteral("zzz"));
        QVERIFY(page.tableViewCtrl()->tableData().filteredItems().isEmpty());
        QVERIFY(!page.whiteboardView()->isHidden());
        QStringList texts;
        for (const QLabel *label : page.whiteboardView()->findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{QString(), QVLocalizedString("no_results")}));
    }

    // A refresh after the context or filter left the store takes the page off (from the event
    // loop); with nothing below, the page shows an empty list and no input. Nothing is loaded for
    // none.
    void vanishedOwnerPops_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("onStack");
        QTest::newRow("context removed") << "context" << "removed" << true;
        QTest::newRow("context deleted") << "context" << "deleted" << true;
        QTest::newRow("filter removed") << "filter" << "removed" << true;
        QTest::newRow("filter deleted") << "filter" << "deleted" << true;
        QTest::newRow("context, nothing below") << "context" << "removed" << false;
        QTest::newRow("filter, nothing below") << "filter" << "removed" << false;
    }

    void vanishedOwnerPops()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(bool, onStack);
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        const FilterPtr filter = storeFilter(QStringLiteral("All open"));
        QVERIFY(storeTask(QStringLiteral("Call Ann"), QVTaskAttributeNext, [&](Task &task) {
            task.setContextId(context->uuid());
            task.setContextTitle(context->title());
        }));
        std::shared_ptr<QVContentViewController> page;
        if (kind == QStringLiteral("context"))
            page = std::make_shared<QVContextContentViewController>(pageFrame, context);
        else
            page = std::make_shared<QVFilterContentViewController>(pageFrame, filter);
        QCOMPARE(titlesOf(page->tableViewCtrl()), QStringList{"Call Ann"});
        Stack stack;
        std::optional<KWNavigationController> alone;
        if (onStack)
            stack.stack.pushViewController(page, false);
        else
            alone.emplace(pageFrame, page);
        const qsizetype before = stack.size();

        QVDatabase &db = *QVDatabase::current();
        if (how == QStringLiteral("removed")) {
            QVERIFY(kind == QStringLiteral("context") ? db.dbContext().destroy(context) : db.dbFilter().destroy(filter));
        } else if (kind == QStringLiteral("context")) {
            context->setDeleted(QVDate::now());
            QVERIFY(db.dbContext().save(context, true));
        } else {
            filter->setDeleted(QVDate::now());
            QVERIFY(db.dbFilter().save(filter, true));
        }
        QuorvaTest::LogMark mark;
        page->refresh();
        QVERIFY2(!mark.newText().contains(QStringLiteral("unknown type of object")), qPrintable(mark.newText()));
        if (onStack) {
            QCOMPARE(stack.top(), page.get());   // not inside the refresh
            QTRY_COMPARE(stack.size(), before - 1);
            QCOMPARE(stack.top(), stack.below.get());
            return;
        }
        QCoreApplication::processEvents();
        QCOMPARE(alone->topViewController(), page.get());
        QVERIFY(page->tableViewCtrl()->tableData().filteredItems().isEmpty());
        QCOMPARE(page->tableViewCtrl()->view()->height(), 0);
        if (auto *contextPage = dynamic_cast<QVContextContentViewController *>(page.get())) {
            QVERIFY(contextPage->taskInputField()->isHidden());
            QCOMPARE(contextPage->tableViewCtrl()->view()->y(), 10);
        }
        // Further refreshes stay quiet.
        page->refresh();
        QVERIFY(page->tableViewCtrl()->tableData().filteredItems().isEmpty());
    }

    // A refresh with the context still stored takes its new name and items.
    void refreshKeepsLivingContext()
    {
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        Stack stack;
        auto page = std::make_shared<QVContextContentViewController>(pageFrame, context);
        stack.stack.pushViewController(page, false);
        auto renamed = std::make_shared<Context>(*context);
        renamed->setTitle(QStringLiteral("telephone"));
        QVERIFY(QVDatabase::current()->dbContext().save(renamed, true));
        QVERIFY(storeTask(QStringLiteral("Call Bob"), QVTaskAttributeNext, [&](Task &task) { task.setContextId(context->uuid()); }));
        page->didUpdateItem(renamed);
        QCOMPARE(page->context()->title(), QStringLiteral("telephone"));
        QCOMPARE(page->view()->windowTitle(), QStringLiteral("telephone"));
        QCOMPARE(titlesOf(page->tableViewCtrl()), QStringList{"Call Bob"});
        QCoreApplication::processEvents();
        QCOMPARE(stack.top(), page.get());
    }

    // The input spans the page less 10 on either side; the list and the board start under it.
    void contextPageGeometry()
    {
        QVContextContentViewController page(QRect(0, 0, 800, 500), storeContext(QStringLiteral("phone")));
        page.view()->resize(800, 500);
        page.view()->show();
        QCoreApplication::processEvents();
        const int width = page.documentView()->width();
        QCOMPARE(page.taskInputField()->geometry(), QRect(10, 10, width - 20, 37));
        QCOMPARE(page.tableViewCtrl()->view()->pos(), QPoint(10, 47));
        QCOMPARE(page.originOfWhiteboardView(), QPoint(0, 47));
        QVERIFY(!page.whiteboardView()->isHidden());
        QCOMPARE(page.whiteboardView()->pos(), QPoint(0, 47));
        QCOMPARE(page.taskInputField()->placeholderString(), QVLocalizedString("context_smartadd_placeholder"));
        page.view()->resize(500, 500);
        QCoreApplication::processEvents();
        QCOMPARE(page.taskInputField()->width(), page.documentView()->width() - 20);
    }

    // The bars: context and filter pages list New and the tag filter below, the title and path
    // above; the search page moves the path bar below.
    void barItems_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("bottom");
        QTest::addColumn<QStringList>("top");
        const QStringList newAndTags{QVToolbarItemIdentifierNew, QVToolbarItemIdentifierTagFilter};
        QTest::newRow("context") << "context" << newAndTags
                                 << QStringList{QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
        QTest::newRow("filter") << "filter" << newAndTags
                                << QStringList{QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar};
        QTest::newRow("search") << "search" << (newAndTags + QStringList{QVToolbarItemIdentifierPathbar})
                                << QStringList{QVToolbarItemIdentifierTitleLabel};
    }

    void barItems()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, bottom);
        QFETCH(QStringList, top);
        std::shared_ptr<QVContentViewController> page;
        if (kind == QStringLiteral("context"))
            page = std::make_shared<QVContextContentViewController>(pageFrame, storeContext(QStringLiteral("phone")));
        else if (kind == QStringLiteral("filter"))
            page = std::make_shared<QVFilterContentViewController>(pageFrame, storeFilter(QStringLiteral("f")));
        else
            page = std::make_shared<QVSearchResultViewController>(pageFrame, QStringLiteral("x"));
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), bottom);
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QStringLiteral("top")), top);
        QCOMPARE(page->toolbarStateOfButton(QVToolbarItemIdentifierNew), 1);
    }

    // New on the context page opens a new task of the context.
    void newTaskOfContext()
    {
        RecordingFactory factory;
        MainWindowController main;
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        auto page = std::make_shared<QVContextContentViewController>(pageFrame, context);
        main.rightViewNavigationCtrl()->pushViewController(page, false);
        page->toolbarDidClickNewButton(nullptr);
        QCOMPARE(factory.calls, QStringList{"editor task "});
        const auto task = std::dynamic_pointer_cast<Task>(factory.editedItems.value(0));
        QVERIFY(task);
        QCOMPARE(task->contextId(), context->uuid());
        QCOMPARE(task->contextTitle(), QStringLiteral("phone"));
    }

    // The program's factory makes the three pages, with their parent; the context page's input
    // takes the keyboard when asked. A double click on a context row opens its page.
    void factoryMakesPages()
    {
        ProgramFactory program;
        TaskParent parent;
        QVWindowContentFactory &factory = QVWindowContentFactory::current();
        const ContextPtr context = storeContext(QStringLiteral("phone"));
        const FilterPtr filter = storeFilter(QStringLiteral("f"));
        auto contextPage = std::dynamic_pointer_cast<QVContextContentViewController>(
            factory.makeListPage(context, pageFrame, true, &parent));
        QVERIFY(contextPage);
        QCOMPARE(contextPage->context(), context);
        QVERIFY(contextPage->focusInputView());
        QCOMPARE(contextPage->editParent(), &parent);
        auto filterPage = std::dynamic_pointer_cast<QVFilterContentViewController>(
            factory.makeListPage(filter, pageFrame, false, &parent));
        QVERIFY(filterPage);
        QCOMPARE(filterPage->viewData(), filter);
        auto searchPage = std::dynamic_pointer_cast<QVSearchResultViewController>(
            factory.makeListPage(SearchBox::initWithKey(QStringLiteral("abc")), pageFrame, false, &parent));
        QVERIFY(searchPage);
        QCOMPARE(searchPage->searchBox()->key(), QStringLiteral("abc"));
        QCOMPARE(searchPage->viewData(), nullptr);

        // Shown with focus asked for, the input has the keyboard.
        QWidget window;
        window.resize(pageFrame.size());
        KWNavigationController stack(pageFrame);
        stack.view()->setParent(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        stack.pushViewController(contextPage, false);
        QTRY_VERIFY(contextPage->taskInputField()->isFirstResponder());

        // The Contexts list: a double click on a context row pushes that context's page.
        auto contexts = std::make_shared<QVBoxContentViewController>(
            pageFrame, QVGlobalData::sharedInstance().boxWithType(QVBoxTypeContexts));
        stack.pushViewController(contexts, false);
        contexts->quorvaTableDidDoubleClickItem(contexts->tableViewCtrl(), context, QVIndexPath(0, 0));
        auto *opened = dynamic_cast<QVContextContentViewController *>(stack.topViewController());
        QVERIFY(opened);
        QCOMPARE(opened->context()->uuid(), context->uuid());
        QVERIFY(!opened->focusInputView());
    }
};

QUORVA_TEST_MAIN(TestContextFilterSearchPages)
#include "tst_ContextFilterSearchPages_widgets.moc"
