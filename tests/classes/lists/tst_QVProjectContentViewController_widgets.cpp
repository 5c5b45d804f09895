// The project and goal pages: quick entry per owner state, the page geometry and the height
// reports of header and list, the five project-page settings (bar items, list status, focus,
// double clicks, board) and every way a page leaves its stack, linked notes, New, and the goal
// page's belonging.

#include "ListPageTestSupport.h"
#include "MenuTestSupport.h"

#include "DailyPlanBox.h"
#include "DailyReviewBox.h"
#include "KWNavigationController.h"
#include "KWView.h"
#include "Media.h"
#include "QVAlertUtils.h"
#include "QVBoxContentViewController.h"
#include "QVGlobalData.h"
#include "QVGoalContentViewController.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVProjectContentViewController.h"
#include "QVProjectPageParts.h"
#include "QVTableData.h"
#include "QVTableView.h"
#include "QVTaskInputField.h"
#include "QVTaskInputView.h"
#include "QuorvaTableViewController.h"
#include "QuorvaTestAlerts.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <nlohmann/json.hpp>
#include <QtTest>

using namespace ListPageTest;

namespace {
// Wide enough that labels of ordinary length are not cut. The tests of positions read the document
// view's width instead of assuming 640.
const QRect pageFrame(0, 0, 640, 480);

// A header whose height the test sets; it reports as the real ones do.
class SizedHeader final : public QVProjectHeaderView
{
public:
    using QVProjectHeaderView::QVProjectHeaderView;
    // Takes effect at the next refresh(), not when it is set. A test changes it and then refreshes
    // to imitate a header that has grown.
    int wanted = 60;
    int refreshes = 0;
    QVProjectHeaderViewDelegate *delegate = nullptr;
    QVLinkedNotesViewDelegate *notes = nullptr;
    void setViewDelegate(QVProjectHeaderViewDelegate *d) override { delegate = d; }
    void setNotesDelegate(QVLinkedNotesViewDelegate *d) override { notes = d; }
    void setDisableDragging(bool) override {}
    void resetProject(const ProjectPtr &) override { refresh(); }
    void refresh() override
    {
        ++refreshes;
        // The old height has to be read before the resize, because the delegate is told both the
        // old and the new one.
        const int old = height();
        resize(width(), wanted);
        // A refresh can come before a delegate is set, and then the header resizes without a
        // report.
        if (delegate)
            delegate->projectDetailViewDidChangeHeight(this, old, wanted);
    }
};

// Makes sized headers and records the web pages asked for.
// The menu's entry at "title" or "sub-menu title/entry title".
QAction *findAction(QMenu *menu, const QString &where)
{
    // "context/phone" splits into the title of a sub-menu and of an entry inside it. Two levels
    // are searched, and titles must match exactly, so callers pass localized strings.
    const QStringList parts = where.split(QLatin1Char('/'));
    for (QAction *action : menu->actions()) {
        if (action->text() != parts.first())
            continue;
        if (parts.size() == 1)
            return action;
        // A matching title without a sub-menu, or with one that lacks the entry, does not end the
        // search. If no later action fits either, the result is null.
        if (action->menu())
            for (QAction *child : action->menu()->actions())
                if (child->text() == parts.at(1))
                    return child;
    }
    return nullptr;
}

// Stands in for the page parts while it lives: the constructor installs it and the destructor
// takes it out again. It must therefore exist before the page that is to use it, and a test that
// creates none gets the ordinary parts.
class TestParts final : public QVProjectPageParts
{
public:
    TestParts() { install(this); }
    ~TestParts() override { install(nullptr); }
    QList<QUrl> opened;
    // The header is created with a parent widget, which deletes it, so this pointer only watches
    // and turns null once the header is gone.
    QPointer<SizedHeader> header;
    // While false, makeProjectHeader() falls through to the real header, so a test can record
    // addresses without changing the page's geometry.
    bool sized = false;
    QVProjectHeaderView *makeProjectHeader(QWidget *parent) override
    {
        if (!sized)
            return QVProjectPageParts::makeProjectHeader(parent);
        header = new SizedHeader(parent);
        return header;
    }
    bool showURLWindow(const QUrl &url) override
    {
        // Records the address and reports success, so no web window opens during the test.
        opened << url;
        return true;
    }
};

// The fixed source with goals too.
class Source final : public FixedSource
{
public:
    QHash<QString, GoalPtr> goalsById;
    // An unknown id gives a null pointer. Taking a goal out of the hash is how the tests make it
    // "gone".
    GoalPtr goalById(const QString &uuid) const override { return goalsById.value(uuid); }
};

// The task pane under a processing page: it hears edits and is asked for the next task.
class Pane final : public MadePage, public QVItemEditDelegate
{
public:
    using MadePage::MadePage;
};

// Hears the task stored from the input line.
class TaskCatcher final : public QVItemEditDelegate
{
public:
    TaskPtr task;
    void actorDidEditTask(void *, const std::shared_ptr<Task> &t, EditType type) override
    {
        // Other kinds of edit are ignored, so a null task after an entry means that none was
        // reported as created.
        if (type == EditTypeCreated)
            task = t;
    }
};

// Lives in memory only, for tests that read from the fixed source. Its id derives from the title,
// "P-Home" for "Home", so two projects of one title would share an id and replace each other in
// the source.
ProjectPtr makeProject(const QString &title)
{
    auto project = std::make_shared<Project>();
    project->setUuid(QStringLiteral("P-") + title);
    project->setTitle(title);
    project->setStatus(QVProjectStatusActive);
    return project;
}

GoalPtr makeGoal(const QString &title)
{
    auto goal = std::make_shared<Goal>();
    goal->setUuid(QStringLiteral("G-") + title);
    goal->setTitle(title);
    return goal;
}

// Gives a parent for "plan" and "review" alone. Other modes get null, and tests that need a list
// or a goal as parent pass it themselves.
QVObjectPtr parentFor(const QString &mode)
{
    if (mode == QLatin1String("plan"))
        return std::make_shared<DailyPlanBox>();
    if (mode == QLatin1String("review"))
        return std::make_shared<DailyReviewBox>();
    return nullptr;
}

int bottomOf(const QWidget *view)
{
    // Adds y and height because QRect::bottom() would be one less, and the positions compared with
    // this are exact.
    return view->y() + view->height();
}

// Runs the queued calls (a page leaves through one) a few times over.
void settle()
{
    // A handled event may queue another, so one round might not be enough. This serves the cases
    // in which nothing must happen and there is no condition to wait for. Where a page should
    // leave, the tests wait with QTRY_COMPARE.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
} // namespace

class TestQVProjectContentViewController : public QObject
{
    Q_OBJECT

private:
    // The pages keep a pointer to this source, and tests change its contents under a loaded page
    // to imitate edits made elsewhere.
    Source m_source;

    // Registers the project in the source, then sets the processing mode and the parent before
    // loadView(), so that loading already sees them. Tests that need a stack, another frame or
    // another parent build their page by hand.
    std::shared_ptr<QVProjectContentViewController> projectPage(const ProjectPtr &project, const QString &mode,
                                                               const QVObjectPtr &owner = nullptr)
    {
        m_source.projectsById.insert(project->uuid(), project);
        auto page = std::make_shared<QVProjectContentViewController>(pageFrame, project, &m_source);
        page->setOnPrcessingMode(mode == QLatin1String("processing"));
        // A given owner wins over the parent that the mode stands for.
        page->setParentObj(owner ? owner : parentFor(mode));
        page->loadView();
        return page;
    }
    void fillProject(const ProjectPtr &project, int tasks)
    {
        QList<QVObjectPtr> items;
        for (int i = 0; i < tasks; ++i) {
            TaskPtr task = makeTask(QStringLiteral("%1 %2").arg(project->title()).arg(i));
            task->setProjectId(project->uuid());
            items << task;
        }
        // Replaces the tasks already held for the project. With a count of 0 it stores an empty
        // list, which the tests of the board and of the empty panel rely on.
        m_source.projectTasks.insert(project->uuid(), items);
    }

private Q_SLOTS:
    void initTestCase() { QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>(); }
    // Runs before each data row, so no row sees the database, the source's items or the alerts of
    // the one before it.
    void init()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        m_source = Source();
        QuorvaTest::RecordingAlertView::messages().clear();
    }

    // ---- Quick entry ----

    void quickEntry_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("title");
        QTest::newRow("project open") << "project" << "open" << "Call Bob @phone" << true << 2 << "phone" << "Call Bob";
        // The parser leaves an ignored project marker and a date phrase in the title.
        QTest::newRow("project open, project marker names none")
            << "project" << "open" << "Call Bob #Other" << true << 2 << "" << "Call Bob #Other";
        // The date phrase counts although it remains in the title: the attribute is 3 here,
        // against 2 for the undated lines of an open project.
        QTest::newRow("project open, dated keeps its plan")
            << "project" << "open" << "Call Bob tomorrow 3pm" << true << 3 << "" << "Call Bob tomorrow 3pm";
        // A closed owner does not take the task: the project id stays empty and the attribute
        // falls to 1. The context from the line is still applied.
        QTest::newRow("project completed") << "project" << "completed" << "Call Bob @phone" << false << 1 << "phone"
                                           << "Call Bob";
        QTest::newRow("project trashed") << "project" << "trashed" << "Call Bob" << false << 1 << "" << "Call Bob";
        QTest::newRow("goal open") << "goal" << "open" << "Call Bob @phone" << true << 2 << "phone" << "Call Bob";
        QTest::newRow("goal completed") << "goal" << "completed" << "Call Bob" << false << 1 << "" << "Call Bob";
        QTest::newRow("goal trashed") << "goal" << "trashed" << "Call Bob" << false << 1 << "" << "Call Bob";
    }
    void quickEntry()
    {
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(QString, line);
        QFETCH(bool, owned);
        QFETCH(int, attribute);
        QFETCH(QString, context);
        QFETCH(QString, title);
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeNext, QVBoxTypeScheduled}));
        QVERIFY(storeContext(QStringLiteral("phone")));
        QVERIFY(storeProject(QStringLiteral("Other"), QVProjectStatusActive));
        // The boxes, the context and the second project were stored just above, so the shared data
        // has to be read again to contain them.
        QVGlobalData::sharedInstance().reloadData();
        // Takes the common base so that projects and goals close in the same way. For "open" it
        // does nothing.
        const auto close = [&state](QVObject &item) {
            if (state == QLatin1String("completed"))
                item.setCompleted(QVDate::now());
            else if (state == QLatin1String("trashed"))
                item.setTrashed(QVDate::now());
        };
        // Declared before the page, so it is destroyed after it. The page is given its bare
        // address.
        TaskCatcher catcher;
        std::shared_ptr<QVOwnerContentViewController> page;
        QString ownerId;
        if (kind == QLatin1String("project")) {
            // The callback closes the project before it is stored. The goal below is stored first,
            // then closed and saved a second time.
            const ProjectPtr project
                = storeProject(QStringLiteral("Home"), QVProjectStatusActive, QVDate(), [&](Project &p) { close(p); });
            QVERIFY(project);
            ownerId = project->uuid();
            page = std::make_shared<QVProjectContentViewController>(pageFrame, project);
        } else {
            GoalPtr goal = storeGoal(QStringLiteral("Health"), 1);
            QVERIFY(goal);
            close(*goal);
            QVERIFY(QVDatabase::current()->dbGoal().save(goal, true));
            ownerId = goal->uuid();
            page = std::make_shared<QVGoalContentViewController>(pageFrame, goal);
        }
        page->setEditParent(&catcher);
        page->loadView();
        // Calls the delegate method directly, as the input line would after Return. The real
        // typing is covered by lineWithoutTaskStays().
        page->taskInputViewDidInputString(page->taskInputField(), line);
        QVERIFY(catcher.task);
        // Reads the task back by its id, so the checks apply to what was saved and not to the
        // object handed to the catcher.
        const TaskPtr stored = QVDatabase::current()->dbTask().findById(catcher.task->uuid(), QString());
        QVERIFY(stored);
        QCOMPARE(stored->title(), title);
        QCOMPARE(stored->contextTitle(), context);
        QCOMPARE(stored->attribute(), attribute);
        if (kind == QLatin1String("project")) {
            // Just one owner may be set: a task made on a project page has no goal id, and one
            // made on a goal page has no project id.
            QCOMPARE(stored->projectId(), owned ? ownerId : QString());
            QVERIFY(stored->goalId().isEmpty());
        } else {
            QCOMPARE(stored->goalId(), owned ? ownerId : QString());
            QVERIFY(stored->projectId().isEmpty());
        }
    }

    // A line that makes no task (not understood, or refused by the store) goes back into the
    // input, and the user is told why.
    void lineWithoutTaskStays_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("project, not understood") << "project" << false;
        QTest::newRow("goal, not understood") << "goal" << false;
        QTest::newRow("project, refused") << "project" << true;
        QTest::newRow("goal, refused") << "goal" << true;
    }
    void lineWithoutTaskStays()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        // Needed only for the refused rows, whose SQL is run on the database file itself.
        const QString path = QDir::current().filePath(QStringLiteral("Quorva.sqlite"));
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeNext}));
        // A known context alone: the line leaves no title, so no task.
        QVERIFY(storeContext(QStringLiteral("phone")));
        QVGlobalData::sharedInstance().reloadData();
        std::shared_ptr<QVOwnerContentViewController> page;
        if (kind == QLatin1String("project"))
            page = std::make_shared<QVProjectContentViewController>(
                pageFrame, storeProject(QStringLiteral("Home"), QVProjectStatusActive));
        else
            page = std::make_shared<QVGoalContentViewController>(pageFrame, storeGoal(QStringLiteral("Health"), 1));
        page->loadView();
        TaskCatcher catcher;
        page->setEditParent(&catcher);
        QuorvaTest::RecordingAlertPresenter alerts;
        QVTaskInputView *input = page->taskInputField();
        page->view()->show();
        page->view()->activateWindow();
        // The input can take the keyboard only in an active window, so the test waits for that
        // before asking for the focus.
        QVERIFY(QTest::qWaitForWindowActive(page->view()));
        QVERIFY(input->makeToFirstResponder());
        // The trigger aborts each insert into the task table. The line itself is understood, and
        // the failure comes from the store alone. It is created after the project or goal has been
        // stored.
        if (refused)
            execPlain(path, QStringLiteral("create trigger refuse before insert on ztask "
                                           "begin select raise(abort, 'refused by test'); end"));
        // The spaces around "@phone" are typed on purpose: the line comes back trimmed.
        QTest::keyClicks(input->taskInputField(), refused ? QStringLiteral("Call Bob") : QStringLiteral("  @phone "));
        QTest::keyClick(input->taskInputField(), Qt::Key_Return);
        QVERIFY(!catcher.task);
        QCOMPARE(input->stringValue(), refused ? QStringLiteral("Call Bob") : QStringLiteral("@phone"));
        // Compares the whole list, so exactly one alert must have been shown. Its text tells the
        // two causes apart: a line that was not understood and a task that could not be saved.
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ")
                                             + QVLocalizedString(refused ? lskey_smartadd_save_failed
                                                                         : lskey_smartadd_not_understood)});
    }

    // ---- Geometry ----

    void geometry_data()
    {
        QTest::addColumn<bool>("label");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("headerTop");
        QTest::addColumn<int>("gap");          // list top under the input's bottom, or under H + 41 when closed
        QTest::addColumn<int>("panelExtra");   // panel height beyond the list's
        QTest::addColumn<bool>("panelShown");
        QTest::addColumn<bool>("board");
        // The panel starts 30 under the header's bottom H, the input 41 under it and 37 high. The
        // list therefore begins at H + 78, and a panel 60 taller than the list ends at H + 90,
        // which is 12 under the list.
        QTest::newRow("plain, empty") << false << false << "" << 0 << 10 << 0 << 60 << true << true;
        QTest::newRow("plain, filled") << false << false << "" << 2 << 10 << 0 << 60 << true << false;
        QTest::newRow("label line") << true << false << "" << 2 << 48 << 0 << 60 << true << false;
        // A completed project's label line holds when it was completed.
        QTest::newRow("closed, empty") << false << true << "" << 0 << 48 << 0 << 23 << false << true;
        QTest::newRow("closed, filled") << true << true << "" << 2 << 48 << 0 << 23 << true << false;
        // The gap of 20 above the list is added to the panel as well, 60 + 20 = 80, so the 12
        // below the list remain.
        QTest::newRow("processing, filled") << false << false << "processing" << 2 << 10 << 20 << 80 << true << false;
        // An empty list does not count its gap: the list's top still moves by 20, but the panel
        // stays at 60. The board is absent too, unlike in the plain empty page.
        QTest::newRow("processing, empty") << false << false << "processing" << 0 << 10 << 20 << 60 << true << false;
        QTest::newRow("plan") << true << false << "plan" << 2 << 48 << 20 << 80 << true << false;
        QTest::newRow("review, empty") << false << false << "review" << 0 << 10 << 20 << 60 << true << false;
    }
    void geometry()
    {
        QFETCH(bool, label);
        QFETCH(bool, closed);
        QFETCH(QString, mode);
        QFETCH(int, tasks);
        QFETCH(int, headerTop);
        QFETCH(int, gap);
        QFETCH(int, panelExtra);
        QFETCH(bool, panelShown);
        QFETCH(bool, board);
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        if (label)
            project->setContextTitle(QStringLiteral("phone"));
        if (closed)
            project->setCompleted(QVDate::now());
        fillProject(project, tasks);
        const auto page = projectPage(project, mode);
        QWidget *header = page->headerView();
        QWidget *input = page->taskInputField();
        QWidget *list = page->tableViewCtrl()->view();
        QWidget *panel = page->tasklistBackgroundView();
        const int W = page->documentView()->width();
        // No TestParts is installed here, so the page has its ordinary header, which is 0 high in
        // this test. That is why its bottom H equals its top in the lines below.
        QCOMPARE(header->geometry(), QRect(10, headerTop, W - 20, 0));
        const int H = headerTop;
        QCOMPARE(input->isHidden(), closed);
        // The frame is checked for closed projects too: the input is hidden, yet keeps its place.
        QCOMPARE(input->geometry(), QRect(21, H + 41, W - 42, 37));
        QCOMPARE(list->width(), W - 42);
        QCOMPARE(list->x(), 21);
        QCOMPARE(list->y(), closed ? H + 41 : H + 41 + 37 + gap);
        QCOMPARE(list->height() > 0, tasks > 0);
        QCOMPARE(!panel->isHidden(), panelShown);
        QCOMPARE(panel->geometry(), QRect(10, H + 30, W - 20, list->height() + panelExtra));
        QCOMPARE(!page->whiteboardView()->isHidden(), board);
        if (board) {
            // The board hangs directly under the panel. The document ends 10 below the board, or
            // 20 below the panel when there is no board.
            QCOMPARE(page->whiteboardView()->pos(), QPoint(0, bottomOf(panel)));
            QCOMPARE(page->documentView()->height(), bottomOf(page->whiteboardView()) + 10);
        } else {
            QCOMPARE(page->documentView()->height(), bottomOf(panel) + 20);
        }
        // The labels exist only when they have something to show, so a null pointer and not a
        // hidden widget marks their absence.
        QCOMPARE(page->timeLabel() != nullptr, closed);
        QCOMPARE(page->contextLabel() != nullptr, label);
        if (closed)
            QCOMPARE(page->timeLabel()->x(), 12);
        // The label line's elements stand 18 apart from x = 12.
        if (label && closed)
            QCOMPARE(page->contextLabel()->x(), page->timeLabel()->geometry().right() + 1 + 18);
        else if (label)
            QCOMPARE(page->contextLabel()->x(), 12);
    }

    // The header's and the list's height reports move what lies under them.
    void heightReports()
    {
        // Must be in place before the page is made, as the page gets its header from the installed
        // parts.
        TestParts parts;
        parts.sized = true;
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        fillProject(project, 2);
        const auto page = projectPage(project, QString());
        QVERIFY(parts.header);
        QWidget *input = page->taskInputField();
        QWidget *list = page->tableViewCtrl()->view();
        QWidget *panel = page->tasklistBackgroundView();
        // Header top 10 plus its wanted height of 60. The input then stands 41 lower, at 111.
        QCOMPARE(page->headerBottom(), 70);
        QCOMPARE(input->y(), 111);
        const int listTop = list->y();
        const int document = page->documentView()->height();
        // Growing from 60 to 90 moves the header's bottom to 100. Input and list go down by the
        // same 30 through the header's report alone, without a reload.
        parts.header->wanted = 90;
        parts.header->refresh();
        QCOMPARE(input->y(), 141);
        QCOMPARE(list->y(), listTop + 30);
        QCOMPARE(page->documentView()->height(), document + 30);
        // The panel follows at the next refresh of the background.
        page->refreshTaskListBackground();
        QCOMPARE(panel->y(), 130);

        const int panelHeight = panel->height();
        const int listHeight = list->height();
        // The report is made by hand with invented heights, and the list itself keeps its size.
        // The check shows that the panel follows the reported new height.
        page->quorvaTableDidChangeHeight(page->tableViewCtrl(), listHeight, listHeight + 36);
        QCOMPARE(panel->height(), panelHeight + 36);
        // A reported height of 0 brings the panel back to the 60 of an empty list.
        page->quorvaTableDidChangeHeight(page->tableViewCtrl(), listHeight + 36, 0);
        QCOMPARE(panel->height(), 60);
    }

    // A context title wider than the room left is cut to the room, and never below 0.
    void contextLabelWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // -1 stands for "not cut": the test then asks only for a width above 50, because the real
        // text width depends on the font.
        QTest::newRow("room") << 640 << -1;
        QTest::newRow("cut") << 120 << 120 - 12 - 10;
        // The label starts at 12 and keeps 10 free at the right: 15 - 12 - 10 = -7, which has to
        // become 0.
        QTest::newRow("none") << 15 << 0;
    }
    void contextLabelWidth()
    {
        QFETCH(int, width);
        QFETCH(int, expected);
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        project->setContextTitle(QStringLiteral("a rather long context name"));
        m_source.projectsById.insert(project->uuid(), project);
        auto page = std::make_shared<QVProjectContentViewController>(QRect(0, 0, width, 400), project, &m_source);
        // Sets the document's width before loading, so that the label's room is worked out from
        // exactly the width under test.
        page->documentView()->resize(width, page->documentView()->height());
        page->loadView();
        QVERIFY(page->contextLabel());
        if (expected < 0)
            QVERIFY(page->contextLabel()->width() > 50);
        else
            QCOMPARE(page->contextLabel()->width(), expected);
    }

    // ---- The five settings ----

    void settings_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("bottom");
        QTest::addColumn<QStringList>("top");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("titleRefreshes");
        const QString newItem = QVToolbarItemIdentifierNew, tag = QVToolbarItemIdentifierTagFilter,
                      next = QVToolbarItemidentifierProcessNext, title = QVToolbarItemIdentifierTitleLabel,
                      path = QVToolbarItemIdentifierPathbar, back = QVToolbarItemIdentifierBack;
        QTest::newRow("sidebar") << "sidebar" << QStringList{newItem, tag} << QStringList{title, path} << 0 << true
                                 << true << true;
        QTest::newRow("from a list") << "list" << QStringList{newItem, tag} << QStringList{title, path} << 0 << false
                                     << true << true;
        // The three special settings, from here down, refuse double clicks and do not refresh the
        // title. Each has its own list status: 2, 4 and 8, against 0 for the ordinary pages.
        QTest::newRow("processing") << "processing" << QStringList{newItem, next} << QStringList{title} << 2 << true
                                    << false << false;
        QTest::newRow("daily plan") << "plan" << QStringList{newItem} << QStringList{title, back} << 4 << true << false
                                    << false;
        QTest::newRow("daily review") << "review" << QStringList{newItem} << QStringList{} << 8 << true << false
                                      << false;
    }
    void settings()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, bottom);
        QFETCH(QStringList, top);
        QFETCH(int, status);
        QFETCH(bool, focus);
        QFETCH(bool, opens);
        QFETCH(bool, titleRefreshes);
        // Records the requests for new pages or windows. Its call count is what shows below
        // whether a double click opened something.
        RecordingFactory factory;
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        // The list is kept empty because the board depends on that, and the check further down is
        // about the board.
        fillProject(project, 0);
        m_source.projectsById.insert(project->uuid(), project);
        auto page = std::make_shared<QVProjectContentViewController>(pageFrame, project, &m_source);
        page->setOnPrcessingMode(mode == QLatin1String("processing"));
        // Only the sidebar row asks for the focus. The processing, plan and review rows expect it
        // all the same, so those settings take it by themselves, while a page from a list does
        // not.
        page->setFocusInputView(mode == QLatin1String("sidebar"));
        page->setParentObj(mode == QLatin1String("list") ? QVObjectPtr(makeBox(QVBoxTypeProjects)) : parentFor(mode));
        page->loadView();
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), bottom);
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop), top);
        QCOMPARE(page->tableViewCtrl()->tableViewStatus(), status);
        // Falls back to the opposite of the expected value, so a page that gives no answer fails
        // the check in either case.
        QCOMPARE(page->toolbarNeedRefreshField(QVToolbarItemIdentifierTitleLabel).value_or(!titleRefreshes),
                 titleRefreshes);
        // The empty list shows the board only in the ordinary settings.
        QCOMPARE(!page->whiteboardView()->isHidden(), opens);

        page->view()->show();
        page->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page->view()));
        // Called by hand once the window is active, as the focus is checked right after the page
        // has appeared.
        page->viewDidAppear(false);
        QCOMPARE(page->taskInputField()->isFirstResponder(), focus);

        page->quorvaTableDidDoubleClickItem(page->tableViewCtrl(), makeTask(QStringLiteral("Buy")), QVIndexPath(0, 0));
        QCOMPARE(factory.calls.size(), opens ? 1 : 0);
    }

    // Each way a page leaves its stack: through a queued call, the page below on top after.
    void pops_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("pops");
        QTest::addColumn<int>("nextAsked");
        QTest::newRow("Back under the plan") << "plan" << "back" << true << 0;
        QTest::newRow("Process next") << "processing" << "next" << true << 1;
        // The button works by itself, without the processing mode: the page leaves and the pane is
        // asked for the next task.
        QTest::newRow("Process next outside processing") << "list" << "next" << true << 1;
        QTest::newRow("trash while processing") << "processing" << "trash" << true << 0;
        QTest::newRow("trash under the plan") << "plan" << "trash" << true << 0;
        // The same deletion makes the page leave while processing or under the plan, but not here
        // or under the review. A page that stays goes on showing the trashed project.
        QTest::newRow("trash from the sidebar") << "sidebar" << "trash" << false << 0;
        QTest::newRow("trash under the review") << "review" << "trash" << false << 0;
        QTest::newRow("leaving the goal it was opened from") << "list" << "leave" << true << 0;
        QTest::newRow("leaving, under the review") << "review" << "leave" << false << 0;
        QTest::newRow("the row gone") << "list" << "gone" << true << 0;
        QTest::newRow("the row gone, under the review") << "review" << "gone" << false << 0;
    }
    void pops()
    {
        QFETCH(QString, mode);
        QFETCH(QString, action);
        QFETCH(bool, pops);
        QFETCH(int, nextAsked);
        const auto pane = std::make_shared<Pane>(QStringLiteral("pane"));
        // The pane is the page at the bottom, so a successful pop has to bring it back to the top.
        KWNavigationController stack(pageFrame, pane);
        const GoalPtr goal = makeGoal(QStringLiteral("Health"));
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        // The project belongs to the goal that is the page's parent in "list" mode. The "leave"
        // action breaks exactly this link.
        project->setGoalId(goal->uuid());
        project->setGoalTitle(goal->title());
        fillProject(project, 1);
        m_source.projectsById.insert(project->uuid(), project);
        auto page = std::make_shared<QVProjectContentViewController>(pageFrame, project, &m_source);
        page->setEditParent(pane.get());
        page->setOnPrcessingMode(mode == QLatin1String("processing"));
        page->setParentObj(mode == QLatin1String("list") ? QVObjectPtr(goal) : parentFor(mode));
        stack.pushViewController(page, false);
        QVERIFY(page->isViewLoaded());
        QCOMPARE(stack.topViewController(), page.get());
        if (action == QLatin1String("back")) {
            page->toolbarDidClickBackButton(nullptr);
        } else if (action == QLatin1String("next")) {
            page->toolbarDidClickProcessNextButton(nullptr);
        } else if (action == QLatin1String("trash")) {
            // A copy is changed, so the object held by the page stays as it was. The page has to
            // learn of the change from the edit report or from the source.
            ProjectPtr trashed = std::make_shared<Project>(*project);
            trashed->setTrashed(QVDate::now());
            m_source.projectsById.insert(project->uuid(), trashed);
            page->actorDidEditProject(nullptr, trashed, EditTypeTrashed);
        } else if (action == QLatin1String("leave")) {
            ProjectPtr moved = std::make_shared<Project>(*project);
            moved->setGoalId(QString());
            m_source.projectsById.insert(project->uuid(), moved);
            // No edit is reported here. The refresh alone must notice that the stored project no
            // longer belongs to the goal.
            page->refresh();
        } else {
            m_source.projectsById.remove(project->uuid());
            page->refresh();
        }
        // Never inside the call itself.
        QCOMPARE(stack.topViewController(), page.get());
        QPointer<QObject> watched(page.get());
        // Gives up the test's own reference, so that from here only the stack can keep the page
        // alive. This makes the check for destruction after a pop meaningful.
        page.reset();
        if (pops) {
            QTRY_COMPARE(stack.topViewController(), pane.get());
            QVERIFY(!watched);
        } else {
            // Staying cannot be waited for, so the queued calls are run first and the page is
            // checked afterwards.
            settle();
            QVERIFY(watched);
            QCOMPARE(stack.topViewController(), watched.data());
        }
        // Checked last, when the queued work is done, so that a late or repeated request would be
        // counted too.
        QCOMPARE(pane->nextTaskAsked, nextAsked);
    }

    // A page with nothing under it whose project is no longer stored shows nothing: no header,
    // no input, no list, and it loads nothing more.
    void goneWithNothingUnder()
    {
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        fillProject(project, 2);
        auto page = std::make_shared<QVProjectContentViewController>(pageFrame, project, &m_source);
        m_source.projectsById.insert(project->uuid(), project);
        // The page is the bottom of the stack here, so there is nothing to go back to, and it has
        // to empty itself instead of leaving.
        KWNavigationController stack(pageFrame, page);
        QVERIFY(page->isViewLoaded());
        // Makes sure the list was filled at first, so that hiding it later is a real change.
        QVERIFY(page->tableViewCtrl()->tableData().countOfItems() > 0);
        m_source.projectsById.remove(project->uuid());
        page->refresh();
        settle();
        QCOMPARE(stack.topViewController(), page.get());
        QVERIFY(page->isOwnerGone());
        QVERIFY(page->headerView()->isHidden());
        QVERIFY(page->taskInputField()->isHidden());
        QVERIFY(page->tableViewCtrl()->view()->isHidden());
        QVERIFY(page->tasklistBackgroundView()->isHidden());
        QVERIFY(page->whiteboardView()->isHidden());
        // A resize lays the page out again, and that must not bring the hidden parts back.
        page->windowDidResize();
        QVERIFY(page->headerView()->isHidden());
    }

    // A rename of the project's context elsewhere shows in the label line; a refresh keeps the
    // typed text and the focus of the input line.
    void contextRenameAndRefresh()
    {
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        project->setContextId(QStringLiteral("C-1"));
        project->setContextTitle(QStringLiteral("phone"));
        const auto page = projectPage(project, QString());
        page->view()->show();
        page->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page->view()));
        QVERIFY(page->taskInputField()->makeToFirstResponder());
        page->taskInputField()->setStringValue(QStringLiteral("half typed"));
        // Watches the label widget itself. Comparing pointers later tells a label that was kept
        // from one that was rebuilt.
        QPointer<QWidget> label = page->contextLabel();
        auto other = std::make_shared<Context>();
        other->setUuid(QStringLiteral("C-2"));
        other->setTitle(QStringLiteral("desk"));
        // The page's project has context C-1, so news of C-2 must leave the very same label in
        // place.
        page->didUpdateItem(other);
        QCOMPARE(page->contextLabel(), label.data());
        auto renamed = std::make_shared<Context>();
        renamed->setUuid(QStringLiteral("C-1"));
        renamed->setTitle(QStringLiteral("mobile"));
        page->didUpdateItem(renamed);
        // The old label must already be deleted when didUpdateItem() returns, and a new one has
        // taken its place.
        QVERIFY(!label);
        QVERIFY(page->contextLabel());
        QCOMPARE(page->project()->contextTitle(), QStringLiteral("mobile"));
        // The label line was rebuilt, but the input must survive it: a half typed line and the
        // focus both stay.
        QCOMPARE(page->taskInputField()->stringValue(), QStringLiteral("half typed"));
        QVERIFY(page->taskInputField()->isFirstResponder());
    }

    // The bar's title counts the open tasks with the word for uncompleted.
    void countTitle_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("title");
        // With no open task there is no title at all, not "0 items": the page returns an empty
        // optional.
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("1 item uncompleted");
        QTest::newRow("three") << 3 << QStringLiteral("3 items uncompleted");
    }
    void countTitle()
    {
        QFETCH(int, tasks);
        QFETCH(QString, title);
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        fillProject(project, tasks);
        const auto page = projectPage(project, QString());
        const std::optional<QVAttributedString> text = page->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel);
        QCOMPARE(text.has_value(), !title.isEmpty());
        if (text) {
            QCOMPARE(text->text(), title);
        }
    }

    // ---- Linked notes, New ----

    void linkedNote_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("http") << "http://example.org/a" << true;
        // The three schemes other than http and https must not reach showURLWindow(), so the
        // recorded list stays empty for them.
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("message") << "message:%3Cabc@example.org%3E" << false;
    }
    void linkedNote()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        TestParts parts;
        const auto page = projectPage(makeProject(QStringLiteral("Home")), QString());
        auto note = std::make_shared<Media>();
        note->setURL(QUrl(address));
        // Acts as the notes view reporting a selected note, which spares the test a visible list
        // of notes.
        page->evernotesViewDidSelectNote(note);
        QCOMPARE(parts.opened, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    }

    void newButton_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("owned");
        QTest::newRow("open") << "open" << true;
        QTest::newRow("completed") << "completed" << false;
        QTest::newRow("trashed") << "trashed" << false;
    }
    void newButton()
    {
        QFETCH(QString, state);
        QFETCH(bool, owned);
        ProjectPtr project = makeProject(QStringLiteral("Home"));
        GoalPtr goal = makeGoal(QStringLiteral("Health"));
        // Both items are handled through their common base, so that project and goal are closed in
        // the same way.
        for (QVObject *item : {static_cast<QVObject *>(project.get()), static_cast<QVObject *>(goal.get())}) {
            if (state == QLatin1String("completed"))
                item->setCompleted(QVDate::now());
            else if (state == QLatin1String("trashed"))
                item->setTrashed(QVDate::now());
        }
        const auto page = projectPage(project, QString());
        const TaskPtr task = page->newTask();
        QCOMPARE(task->projectId(), owned ? project->uuid() : QString());
        // The same rule as for quick entry: attribute 2 for a task with an open owner, 1 when the
        // owner is closed and the task stands alone.
        QCOMPARE(task->attribute(), owned ? 2 : 1);
        QVGoalContentViewController goalPage(pageFrame, goal, &m_source);
        goalPage.loadView();
        QCOMPARE(goalPage.newTask()->goalId(), owned ? goal->uuid() : QString());
    }

    // A right click on the header opens the object menu of the page's own project; its entries
    // act on that project through the project rules: the stored project changes and the page
    // shows it.
    void projectActions()
    {
        QVERIFY(storeBoxes({QVBoxTypeNext, QVBoxTypeTrash}));
        const ContextPtr phone = storeContext(QStringLiteral("phone"));
        QVERIFY(phone);
        const ProjectPtr project = storeProject(QStringLiteral("Home"), QVProjectStatusActive);
        QVERIFY(project);
        QVGlobalData::sharedInstance().reloadData();
        RecordingParent parent;
        // No source is passed, unlike in most tests here: the actions change the stored project,
        // and the page has to show what the database then holds.
        auto page = std::make_shared<QVProjectContentViewController>(pageFrame, project);
        page->setEditParent(&parent);
        page->loadView();
        page->view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(page->view()));

        // The right click itself.
        QWidget *header = page->projectDetailView();
        // The event carries the point both in the header's and in screen coordinates, as a real
        // right click would.
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), header->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(header, &rightClick);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Turns null when the menu is deleted, which shows that closing the popup also disposes of
        // it.
        QPointer<QMenu> shown(popup);
        QVERIFY(findAction(popup, QVLocalizedString("copy_as_json")));
        popup->close();
        QTRY_VERIFY(!shown);

        // Builds a new menu for each choice, because the entries depend on the project's present
        // state: after "delete" it has to offer "untrash". The caller owns the menu from
        // headerMenu(), and an entry that is disabled or not found fails the test with its path.
        const auto choose = [&page](const QString &where) {
            std::unique_ptr<QMenu> menu(page->headerMenu());
            QVERIFY(menu);
            QAction *action = findAction(menu.get(), where);
            QVERIFY2(action && action->isEnabled(), qPrintable(where));
            QuorvaTest::chooseMenuEntry(action);
        };
        const QString contextPick = QVLocalizedString("context") + QStringLiteral("/phone");
        choose(contextPick);
        ProjectPtr stored = QVDatabase::current()->dbProject().findById(project->uuid());
        QCOMPARE(stored->contextId(), phone->uuid());
        QVERIFY(page->contextLabel());
        // The same entry works as a switch: the first choice sets the context, the second one
        // clears it and removes the label.
        choose(contextPick);
        stored = QVDatabase::current()->dbProject().findById(project->uuid());
        QVERIFY(stored->contextId().isEmpty());
        QVERIFY(!page->contextLabel());

        choose(QVLocalizedString("copy_title"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Home"));
        choose(QVLocalizedString("copy_as_json"));
        // Parsing proves that the clipboard holds well-formed JSON, and the id proves that it
        // describes this page's project.
        const nlohmann::json dumped = nlohmann::json::parse(QGuiApplication::clipboard()->text().toStdString());
        QCOMPARE(QString::fromStdString(dumped.at("uuid").get<std::string>()), project->uuid());

        choose(QVLocalizedString("delete"));
        // Deleting moves the project to the trash: the row is still found and has a trashed date.
        // That is what lets "untrash" bring it back below.
        QVERIFY(QVDatabase::current()->dbProject().findById(project->uuid())->trashed().isValid());
        QVERIFY(page->taskInputField()->isHidden());
        QCOMPARE(parent.heard.last(), QStringLiteral("project Home 6"));
        choose(QVLocalizedString("untrash"));
        QVERIFY(!QVDatabase::current()->dbProject().findById(project->uuid())->trashed().isValid());
        QCOMPARE(parent.heard.last(), QStringLiteral("project Home 7"));
    }

    // ---- Goal page ----

    // A goal belongs to the goals box while open, to Completed once completed: a page opened from
    // a box leaves when its goal leaves it, and a sidebar page stays.
    void goalBelonging_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pops");
        QTest::newRow("completed, from Goals") << int(QVBoxTypeGoals) << "complete" << true;
        QTest::newRow("reopened, from Completed") << int(QVBoxTypeCompleted) << "reopen" << true;
        QTest::newRow("renamed, from Goals") << int(QVBoxTypeGoals) << "rename" << false;
        // Box 0 means that no parent is set. The goal leaves no list then, so the page stays and
        // shows the goal as completed.
        QTest::newRow("completed, from the sidebar") << 0 << "complete" << false;
        QTest::newRow("gone, from Goals") << int(QVBoxTypeGoals) << "gone" << true;
    }
    void goalBelonging()
    {
        QFETCH(int, box);
        QFETCH(QString, change);
        QFETCH(bool, pops);
        const auto root = std::make_shared<MadePage>(QStringLiteral("root"));
        KWNavigationController stack(pageFrame, root);
        GoalPtr goal = makeGoal(QStringLiteral("Health"));
        if (change == QLatin1String("reopen"))
            goal->setCompleted(QVDate::now());
        m_source.goalsById.insert(goal->uuid(), goal);
        auto page = std::make_shared<QVGoalContentViewController>(pageFrame, goal, &m_source);
        if (box)
            page->setParentObj(makeBox(QVBoxType(box)));
        stack.pushViewController(page, false);
        QCOMPARE(page->taskInputField()->isHidden(), change == QLatin1String("reopen"));
        // Works on a copy so that the page's own goal is untouched until the page reads the source
        // again.
        GoalPtr changed = std::make_shared<Goal>(*goal);
        if (change == QLatin1String("complete"))
            changed->setCompleted(QVDate::now());
        else if (change == QLatin1String("reopen"))
            changed->setCompleted(QVDate());
        else
            changed->setTitle(QStringLiteral("Fitness"));
        // The "gone" row also takes the renaming branch above, but its result is not put into the
        // source. The edit report still arrives, and the page has to find out that the goal no
        // longer exists.
        if (change == QLatin1String("gone"))
            m_source.goalsById.remove(goal->uuid());
        else
            m_source.goalsById.insert(goal->uuid(), changed);
        page->actorDidEditGoal(nullptr, changed, EditTypeChanged);
        QCOMPARE(stack.topViewController(), page.get());
        QPointer<QObject> watched(page.get());
        // As in pops(), the stack alone holds the page from here on, so the later checks go
        // through the watching pointer.
        page.reset();
        if (pops) {
            QTRY_COMPARE(stack.topViewController(), root.get());
        } else {
            settle();
            QCOMPARE(stack.topViewController(), watched.data());
            // The watcher only knows a QObject. The cast is valid because it was set from this
            // very page and the page is still on the stack.
            auto *kept = static_cast<QVGoalContentViewController *>(watched.data());
            QCOMPARE(kept->taskInputField()->isHidden(), change == QLatin1String("complete"));
            // Completing adds the label line above the header, which moves it from 10 down to 48.
            // A rename leaves it at 10.
            QCOMPARE(kept->headerView()->y(), change == QLatin1String("complete") ? 48 : 10);
        }
    }

    // The goal page's board sits under the header; a closed goal's empty list shows none.
    void goalGeometry()
    {
        GoalPtr goal = makeGoal(QStringLiteral("Health"));
        m_source.goalsById.insert(goal->uuid(), goal);
        QVGoalContentViewController page(pageFrame, goal, &m_source);
        page.loadView();
        QCOMPARE(page.headerView()->y(), 10);
        // The header is 0 high again, so its bottom is 10: the input stands at 10 + 41 = 51 and
        // the panel at 10 + 30 = 40, with the 60 of an empty list.
        QCOMPARE(page.taskInputField()->geometry().topLeft(), QPoint(21, 51));
        QCOMPARE(page.tasklistBackgroundView()->geometry(), QRect(10, 40, page.documentView()->width() - 20, 60));
        QVERIFY(!page.whiteboardView()->isHidden());
        // Differs from the project page, where the board begins under the panel. Here it begins at
        // the header's bottom, behind input and panel, and its first row is expected at 200, well
        // below the panel's end at 100.
        QCOMPARE(page.whiteboardView()->pos(), QPoint(0, 10));
        QCOMPARE(page.topOfWhiteboardViewFirstRow(), 200.0);

        GoalPtr closed = makeGoal(QStringLiteral("Done"));
        closed->setCompleted(QVDate::now());
        m_source.goalsById.insert(closed->uuid(), closed);
        QVGoalContentViewController closedPage(pageFrame, closed, &m_source);
        closedPage.loadView();
        QVERIFY(closedPage.timeLabel());
        QCOMPARE(closedPage.headerView()->y(), 48);
        QVERIFY(closedPage.taskInputField()->isHidden());
        QVERIFY(closedPage.tasklistBackgroundView()->isHidden());
        // A closed project with an empty list does show its board, so the two kinds of page must
        // not share this rule.
        QVERIFY(closedPage.whiteboardView()->isHidden());
    }

    // The program's factory makes both pages, and a double click on a project or goal row of a
    // list pushes its page with that list's owner as the page's parent object.
    void factoryAndDoubleClick_data()
    {
        QTest::addColumn<bool>("isGoal");
        QTest::newRow("project") << false;
        QTest::newRow("goal") << true;
    }
    void factoryAndDoubleClick()
    {
        QFETCH(bool, isGoal);
        QVDesktopContentFactory factory;
        // The factory is a local object, so its address is withdrawn at the end of the test before
        // it is destroyed.
        QVWindowContentFactory::install(&factory);
        const BoxPtr box = makeBox(isGoal ? QVBoxTypeGoals : QVBoxTypeProjects);
        auto root = std::make_shared<QVBoxContentViewController>(pageFrame, box, &m_source);
        KWNavigationController stack(pageFrame, root);
        QVObjectPtr item = isGoal ? QVObjectPtr(makeGoal(QStringLiteral("Health"))) : QVObjectPtr(makeProject(QStringLiteral("Home")));
        root->quorvaTableDidDoubleClickItem(root->tableViewCtrl(), item, QVIndexPath(0, 0));
        // Project and goal pages share this base, so a single cast covers both rows. A page of
        // another kind on top would give null.
        auto *page = dynamic_cast<QVOwnerContentViewController *>(stack.topViewController());
        QVERIFY(page);
        QVERIFY(page->isViewLoaded());
        // The page must hold the very object that was double clicked, not a copy of it.
        QCOMPARE(page->viewData(), item);
        QCOMPARE(page->parentObj(), QVObjectPtr(box));
        // The list's page becomes the one that hears the new page's edits. The cast is there
        // because both sides of the comparison need the same pointer type.
        QCOMPARE(page->editParent(), static_cast<QVItemEditDelegate *>(root.get()));
        QVWindowContentFactory::install(nullptr);
    }
};

QUORVA_TEST_MAIN(TestQVProjectContentViewController)
#include "tst_QVProjectContentViewController_widgets.moc"
