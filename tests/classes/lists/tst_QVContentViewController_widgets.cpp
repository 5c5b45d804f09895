// The list page base: the count title, the tag-filter menu and its picks (fixed entries told
// apart from tags by kind, so tags named like them stay tags), the group-by menu, the document's
// height following the list, edits applied and passed on, details pushed through the factory, New
// opening the editor, and the search field (an empty text pushes nothing).

#include "ListPageTestSupport.h"

#include "KWNavigationController.h"
#include "KWView.h"
#include "MainWindowController.h"
#include "QVContentViewController.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVTableData.h"
#include "QVMainWindow.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QLabel>
#include <QMenu>
#include <QtTest>

using namespace ListPageTest;

namespace {
// A base page over a box of fixed items.
struct Page
{
    FixedSource source;
    std::shared_ptr<QVContentViewController> page;

    explicit Page(const QList<QVObjectPtr> &items, QVBoxType type = QVBoxTypeNext)
    {
        source.boxes[type] = items;
        page = std::make_shared<QVContentViewController>(QRect(0, 0, 600, 400), &source);
        page->tableViewCtrl()->loadDataForObject(makeBox(type));
    }
    QVContentViewController &operator*() { return *page; }
    QVContentViewController *operator->() { return page.get(); }
    // The titles of the shown (filtered) items.
    QStringList shown() const
    {
        QStringList titles;
        for (const QVObjectPtr &item : page->tableViewCtrl()->tableData().filteredItems())
            titles << static_cast<const Task &>(*item).title();
        return titles;
    }
    void pick(const QString &entryTitle)
    {
        for (const QVContentViewController::TagFilterEntry &entry : page->tagFilterEntries()) {
            if (entry.title == entryTitle) {
                page->tagFilterChanged(entry);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no entry ") + entryTitle));
    }
    void pickAt(int index) { page->tagFilterChanged(page->tagFilterEntries().at(index)); }
    // The index of the tag entry of that name (not a fixed entry).
    int tagIndex(const QString &name) const
    {
        const QList<QVContentViewController::TagFilterEntry> entries = page->tagFilterEntries();
        for (int i = 2; i < entries.size(); ++i) {
            if (entries.at(i).kind == QVContentViewController::TagFilterEntry::Tag && entries.at(i).title == name)
                return i;
        }
        return -1;
    }
    QStringList checked() const
    {
        QStringList titles;
        for (const auto &entry : page->tagFilterEntries()) {
            if (entry.checked)
                titles << entry.title;
        }
        return titles;
    }
};

QString nothing()
{
    return QVLocalizedString(lskey_filter_nothing);
}
QString untagged()
{
    return QVLocalizedString(lskey_filter_untagged);
}
} // namespace

class TestQVContentViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(!openFreshDatabase().isEmpty()); }

    void countTitle_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1 ") + QVLocalizedString(lskey_topbar_item);
        QTest::newRow("two") << 2 << QStringLiteral("2 ") + QVLocalizedString(lskey_topbar_items);
    }
    void countTitle()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QList<QVObjectPtr> items;
        for (int i = 0; i < count; ++i)
            items << makeTask(QStringLiteral("t%1").arg(i));
        Page page(items);
        const std::optional<QVAttributedString> title = page->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel);
        QCOMPARE(title.has_value(), !expected.isEmpty());
        if (title)
            QCOMPARE(title->text(), expected);
    }

    // The menu's first two entries are fixed whatever the tags are called; the picks follow the
    // fixed entries by kind. Tags named like them filter as tags.
    void tagFilterPicks()
    {
        Page page({makeTask("work", {"work"}), makeTask("both", {"work", "home"}), makeTask("plain"),
                   makeTask("named-untagged", {untagged()}), makeTask("named-nothing", {nothing()})});
        const QList<QVContentViewController::TagFilterEntry> entries = page->tagFilterEntries();
        QCOMPARE(entries.size(), 6);
        QCOMPARE(entries.at(0).kind, QVContentViewController::TagFilterEntry::Nothing);
        QCOMPARE(entries.at(1).kind, QVContentViewController::TagFilterEntry::Untagged);
        QCOMPARE(entries.at(2).title, QStringLiteral("work"));
        QCOMPARE(page.checked(), QStringList{nothing()});
        QCOMPARE(page->toolbarStateOfButton(QVToolbarItemIdentifierTagFilter), 1);

        // The tag named like the untagged entry is a tag: its own task shows, not the untagged ones.
        const int namedUntagged = page.tagIndex(untagged());
        QVERIFY(namedUntagged > 1);
        page.pickAt(namedUntagged);
        QCOMPARE(page.shown(), QStringList{"named-untagged"});
        QCOMPARE(page->toolbarStateOfButton(QVToolbarItemIdentifierTagFilter), -1);
        QCOMPARE(page->tagFilterEntries().at(1).checked, false);
        QCOMPARE(page->tagFilterEntries().at(namedUntagged).checked, true);
        // And the tag named like the nothing entry is a tag too: both tags together match nothing.
        const int namedNothing = page.tagIndex(nothing());
        QVERIFY(namedNothing > 1);
        page.pickAt(namedNothing);
        QCOMPARE(page.shown(), QStringList());
        QCOMPARE(page->toolbarStateOfButton(QVToolbarItemIdentifierTagFilter), -1);

        // The fixed untagged entry replaces the tags.
        page.pickAt(1);
        QCOMPARE(page.shown(), QStringList{"plain"});
        QCOMPARE(page.checked(), QStringList{untagged()});
        // A tag replaces the untagged entry; a second tag narrows; the same tag again toggles off.
        page.pick("work");
        QCOMPARE(page.shown(), (QStringList{"work", "both"}));
        QCOMPARE(page.checked(), QStringList{"work"});
        page.pick("home");
        QCOMPARE(page.shown(), QStringList{"both"});
        page.pick("home");
        page.pick("work");
        QCOMPARE(page.shown().size(), 5);
        QCOMPARE(page->toolbarStateOfButton(QVToolbarItemIdentifierTagFilter), 1);
        // Nothing shows everything again.
        page.pick("work");
        page.pickAt(0);
        QCOMPARE(page.shown().size(), 5);
        QCOMPARE(page.checked(), QStringList{nothing()});
    }

    // A selected tag that no item uses any more is dropped at the next pick.
    void unusedTagDropped()
    {
        const TaskPtr home = makeTask("home", {"home"});
        Page page({makeTask("work", {"work"}), home});
        page.pick("home");
        TaskPtr retagged = home->copy();
        retagged->setTags({"work"});
        page->tableViewCtrl()->updateItem(retagged);
        page.pick("work");
        QCOMPARE(page->tableViewCtrl()->selectedTags(), std::optional<QStringList>(QStringList{"work"}));
    }

    void tagMenuSeparator_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("no tags, no separator") << QStringList() << QStringList{nothing(), untagged()};
        QTest::newRow("a tag after a separator") << QStringList{"x"} << QStringList{nothing(), untagged(), "-", "x"};
    }
    void tagMenuSeparator()
    {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, menu);
        Page page({makeTask("a", tags)});
        std::unique_ptr<QMenu> built(page->makeTagFilterMenu());
        QStringList texts;
        for (QAction *action : built->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, menu);
        QVERIFY(built->actions().first()->isChecked());
        // Choosing an entry of the menu filters the list.
        if (!tags.isEmpty()) {
            built->actions().last()->trigger();
            QCOMPARE(page->tableViewCtrl()->selectedTags(), std::optional<QStringList>(tags));
        }
    }

    // The current grouping is checked; picking it does not regroup, another one does.
    void groupbyMenu()
    {
        Page page({makeTask("a"), makeTask("b")}, QVBoxTypeNext);
        const QString current = page->tableViewCtrl()->currGroupbyOption();
        std::unique_ptr<QMenu> menu(page->makeGroupbyMenu());
        QStringList checked;
        for (QAction *action : menu->actions()) {
            if (action->isChecked())
                checked << action->text();
        }
        QCOMPARE(checked, QStringList{current});
        const double height = page->tableViewCtrl()->view()->height();
        page->groupbyChanged(current);
        QCOMPARE(page->tableViewCtrl()->currGroupbyOption(), current);
        QCOMPARE(page->tableViewCtrl()->view()->height(), height);
        const QStringList options = page->tableViewCtrl()->groupbyOptions();
        QVERIFY(options.size() > 1);
        const QString other = options.first() == current ? options.at(1) : options.first();
        page->groupbyChanged(other);
        QCOMPARE(page->tableViewCtrl()->currGroupbyOption(), other);
    }

    void heightReports()
    {
        Page page({makeTask("a")});
        KWView *document = page->documentView();
        document->resize(document->width(), 500);
        page->quorvaTableDidChangeHeight(page->tableViewCtrl(), 300, 300);
        QCOMPARE(document->height(), 500);
        page->quorvaTableDidChangeHeight(page->tableViewCtrl(), 300, 264);
        QCOMPARE(document->height(), 464);
    }

    // An edit from elsewhere updates the list; one the list itself reported is not applied again.
    // Both go on to the parent, sent by the page.
    void editsAppliedAndPassedOn()
    {
        const TaskPtr a = makeTask("a");
        Page page({a});
        RecordingParent parent;
        page->setEditParent(&parent);
        TaskPtr renamed = a->copy();
        renamed->setTitle("renamed");
        page->actorDidEditTask(nullptr, renamed, EditTypeChanged);
        QCOMPARE(page.shown(), QStringList{"renamed"});
        TaskPtr again = a->copy();
        again->setTitle("again");
        page->actorDidEditTask(page->tableViewCtrl(), again, EditTypeChanged);
        QCOMPARE(page.shown(), QStringList{"renamed"});
        QCOMPARE(parent.heard, (QStringList{"task renamed 2", "task again 2"}));
        QCOMPARE(parent.senders, (QList<void *>{page.page.get(), page.page.get()}));
    }

    // Opened items push their detail through the factory: the task pane with the page's object,
    // list pages with this page as their parent; other items nothing.
    void detailsPushed()
    {
        RecordingFactory factory;
        Page page({makeTask("a")});
        KWNavigationController stack(QRect(0, 0, 600, 400));
        stack.pushViewController(page.page, false);
        page->openItem(makeTask("a"));
        auto project = std::make_shared<Project>();
        project->setTitle("Garden");
        page->openItem(project);
        page->openItem(makeBox(QVBoxTypeToday));
        QCOMPARE(factory.calls, (QStringList{"pane task a in nothing", "page project Garden"}));
        QCOMPARE(factory.parentPages, QList<KWViewController *>{page.page.get()});
        QCOMPARE(factory.parents, QList<QVItemEditDelegate *>{page.page.get()});
        // The stack's root, the page, the pane and the project's page.
        QCOMPARE(stack.viewControllers().size(), 4);
    }

    // An empty search text pushes nothing; a text pushes the search result page.
    void searchFieldPushesResults()
    {
        RecordingFactory factory;
        Page page({makeTask("a")});
        KWNavigationController stack(QRect(0, 0, 600, 400));
        stack.pushViewController(page.page, false);
        page->toolbarSearchFieldDidChange(nullptr, QString());
        QCOMPARE(factory.calls, QStringList());
        QCOMPARE(stack.topViewController(), page.page.get());
        page->toolbarSearchFieldDidChange(nullptr, QStringLiteral("abc"));
        QCOMPARE(factory.calls, QStringList{"page search abc"});
        QCOMPARE(stack.topViewController(), factory.made.last().get());
    }

    // New opens the editor of a new task in the main window the page is shown in; the edit
    // request of the list opens the item's editor.
    void newAndEditOpenEditors()
    {
        RecordingFactory factory;
        MainWindowController main;
        Page page({makeTask("a")});
        main.rightViewNavigationCtrl()->pushViewController(page.page, false);
        QVERIFY(page->toolbarAnswers(QVToolbarAction::ClickNew));
        page->toolbarDidClickNewButton(nullptr);
        page->askEditItem(makeTask("b"));
        QCOMPARE(factory.calls, (QStringList{"editor task ", "editor task b"}));
    }

    // The right arrow in the sidebar selects the list's first item row.
    void firstItemRow()
    {
        Page page({makeTask("a"), makeTask("b")});
        page->tableViewSelectFirstItemRow();
        QCOMPARE(page->tableViewCtrl()->tableView()->selectedRowIndexPaths().size(), 1);
    }

    // A window that closes deletes the page's view before the page: nothing is laid out then.
    void viewGoesBeforePage()
    {
        Page page({makeTask("a")});
        auto *window = new QWidget;
        page->view()->setParent(window);
        window->resize(500, 300);
        page->view()->setGeometry(window->rect());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        delete window;
        QVERIFY(!page->view());
        page.page.reset();
    }

    // An empty list shows the board with its title; a filled one hides it.
    void board()
    {
        const TaskPtr a = makeTask("a");
        Page page({});
        QVERIFY(!page->whiteboardView()->isHidden());
        QVERIFY(!page->whiteboardView()->findChildren<QLabel *>().isEmpty());
        page->tableViewCtrl()->updateItem(a);
        QVERIFY(page->whiteboardView()->isHidden());
        QVERIFY(page->whiteboardView()->findChildren<QLabel *>().isEmpty());
    }
};

QUORVA_TEST_MAIN(TestQVContentViewController)
#include "tst_QVContentViewController_widgets.moc"
