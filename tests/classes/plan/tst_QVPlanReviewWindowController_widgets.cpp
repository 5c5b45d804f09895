// The plan and review window with stand-in steps: the bars a top page asks for, closing (every
// page asked, detail pages on top refuse, each page told once, also on quit), Done, the arrows
// and review keys per content type, and the task editor over its mask.
#include "QuorvaTest.h"

#include "KWMaskView.h"
#include "KWView.h"
#include "Project.h"
#include "QVPlanReviewWindowController.h"
#include "QVWindowContentFactory.h"
#include "Task.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QLabel>
#include <QTest>

namespace {

using ContentType = QVPlanReviewHost::ContentType;
using Step = QVPlanReviewSteps::Step;

// A page that answers what the test tells it and records what it hears.
class FakeStep : public KWViewController, public QVToolbarDelegate, public QVItemUpdateDelegate
{
public:
    // The identifiers this page asks for in the top and the bottom bar. A test changes them and
    // then calls refreshToolbarButtons() for the window to read them.
    QStringList top;
    QStringList bottom;
    // Empty means the page gives no answer, which bars() tests apart from a plain yes or no.
    std::optional<bool> hideBottom;
    std::optional<QString> title;
    std::optional<qint64> estimated;
    std::optional<qint64> spent;
    bool shouldClose = true;
    // Counts the questions, whatever the answer was, while `willClose` counts the notices that the
    // window goes.
    int asked = 0;
    int willClose = 0;
    QStringList clicks;
    // Every item the page was told about, in order; a repeated notice shows up as a second entry.
    QList<QVObjectPtr> updates;

    // Any bar other than the top one gets the bottom list.
    QStringList toolbarAllowedItemIdentifiers(const QString &bar) override
    {
        return bar == QVToolbarIdentifierTop ? top : bottom;
    }
    std::optional<bool> toolbarShouldHideBottombar() override { return hideBottom; }
    std::optional<QVAttributedString> toolbarAttributedStringOfField(const QString &) override
    {
        return title ? std::optional<QVAttributedString>(QVAttributedString(*title)) : std::nullopt;
    }
    std::optional<qint64> toolbarValueOfEstimatedTimeView() override { return estimated; }
    std::optional<qint64> toolbarValueOfSpentTimeView() override { return spent; }
    // Says yes to every action, so whether a click arrives depends on the window controller alone.
    bool toolbarAnswers(QVToolbarAction) const override { return true; }
    void toolbarDidClickDoneButton(QWidget *) override { clicks << QStringLiteral("done"); }
    void toolbarDidClickPrevButton(QWidget *) override { clicks << QStringLiteral("prev"); }
    void toolbarDidClickNextButton(QWidget *) override { clicks << QStringLiteral("next"); }
    bool windowShouldClose() override
    {
        ++asked;
        return shouldClose;
    }
    void windowWillClose() override { ++willClose; }
    void didUpdateItem(const QVObjectPtr &item) override { updates << item; }
};

// Stands in for the real editor: it makes an empty window and remembers which delegate the
// controller passed along.
class EditorFactory : public QVWindowContentFactory
{
public:
    QWidget *makeEditor(const QVObjectPtr &, QWidget *parent, const QVEditorDelegates &delegates) override
    {
        // Qt::Window makes it a window of its own, though the parent still owns it and deletes it
        // along with itself.
        auto *editor = new QWidget(parent, Qt::Window);
        editor->resize(300, 200);
        told = delegates.window;
        return editor;
    }
    // The window delegate of the last editor made, not owned; editorOverMask() compares it with
    // the controller.
    QVItemEditorWindowDelegate *told = nullptr;
};

// The last page made for each step, at index int(step). Tests also index it with a content type,
// so both enums must number plan, review and performance alike, from 0 to 2. The shared pointer
// keeps a page readable after the window has let go of it.
std::shared_ptr<FakeStep> g_made[3];

} // namespace

class TestQVPlanReviewWindowController : public QObject
{
    Q_OBJECT
private:
    // The window under test, deleted by cleanup(). As a QPointer it turns null if the window goes
    // earlier, and deleting null does nothing.
    QPointer<QWidget> m_window;
    EditorFactory m_factory;

    // Creates the window without a main window and shows it. A test that calls create() itself has
    // to set m_window too, or cleanup() has nothing to delete.
    QVPlanReviewWindowController *open(ContentType type)
    {
        QVPlanReviewWindowController *controller = QVPlanReviewWindowController::create(type, nullptr);
        m_window = controller->planWindow();
        m_window->show();
        return controller;
    }
    static FakeStep *top(QVPlanReviewWindowController *c)
    {
        // Null when the top page isn't a FakeStep, which stepWithoutMakerShowsEmptyPage() relies
        // on.
        return dynamic_cast<FakeStep *>(c->navigationController()->topViewController());
    }
    // A further page marked as `step`, pushed on the window's stack.
    static std::shared_ptr<FakeStep> push(QVPlanReviewWindowController *c, std::optional<Step> step)
    {
        std::shared_ptr<FakeStep> page;
        if (step) {
            // Goes through the maker set in initTestCase(), so the page is marked with its step
            // and also replaces the entry in g_made.
            page = std::dynamic_pointer_cast<FakeStep>(QVPlanReviewSteps::make(*step, {c, QRect(0, 0, 100, 100), {}}));
        } else {
            // Made without QVPlanReviewSteps, so it carries no step; the window treats such a page
            // as a detail page.
            page = std::make_shared<FakeStep>();
        }
        c->navigationController()->pushViewController(page, false);
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each maker keeps its page in g_made before returning it, which is how a test reaches a
        // page that the window had made for itself.
        for (Step step : {Step::DailyPlan, Step::DailyReview, Step::DailyPerformance})
            QVPlanReviewSteps::setMaker(step, [step](const QVPlanReviewSteps::Args &args) {
                auto page = std::make_shared<FakeStep>();
                page->view()->setGeometry(args.frame);
                g_made[int(step)] = page;
                return page;
            });
        QVWindowContentFactory::install(&m_factory);
    }
    // The makers and the factory are global, so they are taken out before the test object that
    // owns m_factory goes. The pages are released here because their views are widgets and must
    // not outlive the application object.
    void cleanupTestCase()
    {
        for (Step step : {Step::DailyPlan, Step::DailyReview, Step::DailyPerformance})
            QVPlanReviewSteps::setMaker(step, {});
        QVWindowContentFactory::install(nullptr);
        for (auto &page : g_made)
            page.reset();
    }
    void cleanup()
    {
        // The window goes first, while g_made still holds its pages, so a page that is told about
        // the closing is still there to hear it.
        delete m_window;
        for (auto &page : g_made)
            page.reset();
    }

    void firstPageByContentType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bottomBarHeight");
        QTest::newRow("plan") << int(ContentType::DailyPlan) << QVPlanReviewWindowController::bottomBarHeight;
        QTest::newRow("review") << int(ContentType::DailyReview) << QVPlanReviewWindowController::reviewBottomBarHeight;
    }
    void firstPageByContentType()
    {
        QFETCH(int, type);
        QFETCH(int, bottomBarHeight);
        QVPlanReviewWindowController *c = open(ContentType(type));
        QCOMPARE(c->navigationController()->viewControllers().size(), 1);
        // The content type serves as the index of the step, so this also checks that the right
        // maker ran.
        QVERIFY(g_made[type]);
        QCOMPARE(top(c), g_made[type].get());
        QCOMPARE(QVPlanReviewSteps::stepOf(top(c)), std::optional<Step>(Step(type)));
        QCOMPARE(c->bottomBar()->height(), bottomBarHeight);
    }

    // Over a main window the window takes its place and size, so nothing of it (its bottom bar)
    // shows beneath.
    void coversTheMainWindow_data() { firstPageByContentType_data(); }
    void coversTheMainWindow()
    {
        QFETCH(int, type);
        // If the window is made a child of `main`, it goes with it at the end of the test;
        // m_window is then null and cleanup() has nothing left to do.
        QWidget main;
        main.setGeometry(40, 50, 900, 640);
        QVPlanReviewWindowController *c = QVPlanReviewWindowController::create(ContentType(type), &main);
        m_window = c->planWindow();
        QCOMPARE(m_window->geometry(), main.geometry());
    }

    void stepWithoutMakerShowsEmptyPage()
    {
        // An empty maker removes the one from initTestCase().
        QVPlanReviewSteps::setMaker(Step::DailyReview, {});
        QVPlanReviewWindowController *c = open(ContentType::DailyReview);
        QVERIFY(c->navigationController()->topViewController());
        // There is a page on the stack, but not one of ours: the cast in top() gives null.
        QVERIFY(!top(c));
        QVERIFY(c->bottomBar()->isHidden());
        // Puts the review maker back for the tests that follow; setting the others and the factory
        // once more changes nothing.
        initTestCase();
    }

    // Which items show for a page's lists, whether the bottom bar shows and where the content sits.
    void bars_data()
    {
        // The first two columns are what the page asks for, `shown` is what must be visible over
        // both bars together.
        QTest::addColumn<QStringList>("topItems");
        QTest::addColumn<QStringList>("bottomItems");
        QTest::addColumn<int>("hideBottom");   // -1 not answered
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("bottomShown");
        const QString done = QVToolbarItemIdentifierDone, title = QVToolbarItemIdentifierTitleLabel,
                      trash = QVToolbarItemIdentifierTrash, spent = QVToolbarItemIdentifierSpentTime,
                      send = QVToolbarItemIdentifierSend, newItem = QVToolbarItemIdentifierNew;
        QTest::newRow("plan: title and Done, no bottom bar") << QStringList{title, done} << QStringList{trash} << 1
                                                             << QStringList{title, done} << false;
        // No answer has the same effect as a yes to hiding: the trash item from the bottom list
        // stays out of sight.
        QTest::newRow("bottom bar not answered stays hidden") << QStringList{done} << QStringList{trash} << -1
                                                              << QStringList{done} << false;
        QTest::newRow("bottom bar asked for") << QStringList{done} << QStringList{trash, spent, send} << 0
                                              << QStringList{done, trash, spent, send} << true;
        // The "new" item is in both lists and appears in neither bar. The bottom bar still shows,
        // since that depends on the page's answer and not on whether an item is left in it.
        QTest::newRow("unknown identifiers ignored") << QStringList{newItem, done} << QStringList{newItem} << 0
                                                     << QStringList{done} << true;
    }
    void bars()
    {
        QFETCH(QStringList, topItems);
        QFETCH(QStringList, bottomItems);
        QFETCH(int, hideBottom);
        QFETCH(QStringList, shown);
        QFETCH(bool, bottomShown);
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        FakeStep *page = top(c);
        page->top = topItems;
        page->bottom = bottomItems;
        page->title = QStringLiteral("Plan");
        // -1 leaves the answer empty, 0 becomes "don't hide" and 1 "hide".
        if (hideBottom >= 0)
            page->hideBottom = hideBottom == 1;
        c->refreshToolbarButtons(page);
        // Items shown elsewhere from an earlier refresh go.
        for (const QString &id : {QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierDone,
                                  QVToolbarItemIdentifierBack, QVToolbarItemIdentifierTrash,
                                  QVToolbarItemIdentifierSpentTime, QVToolbarItemIdentifierEstimatedTime,
                                  QVToolbarItemIdentifierSend, QVToolbarItemIdentifierTopBarNextButton})
            QCOMPARE(!c->toolbarItem(id)->isHidden(), shown.contains(id));
        QCOMPARE(!c->bottomBar()->isHidden(), bottomShown);
        // Called by hand as the navigation controller would, because the content is laid out when
        // a page has been shown.
        c->navigationControllerDidShowViewController(c->navigationController(), page, false);
        // The content takes the height below the title bar, less the bottom bar when that one
        // shows.
        const int content = c->planWindow()->height() - QVPlanReviewWindowController::titleBarHeight;
        QCOMPARE(c->contentPanel()->height(), bottomShown ? content - c->bottomBar()->height() : content);
    }

    // A page that is no QVToolbarDelegate can't be asked for its items, so the bars keep what the
    // page before it had: Done stays visible. The plain page is only passed in and never pushed,
    // so it can live on the stack.
    void pageWithoutToolbarLeavesBars()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        top(c)->top = {QVToolbarItemIdentifierDone};
        c->refreshToolbarButtons(top(c));
        KWViewController plain;
        c->refreshToolbarButtons(&plain);
        QVERIFY(!c->toolbarItem(QVToolbarItemIdentifierDone)->isHidden());
    }

    void titleWithoutTextHides()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        FakeStep *page = top(c);
        page->top = {QVToolbarItemIdentifierTitleLabel};
        page->title = QStringLiteral("Today");
        c->refreshToolbarButtons(page);
        auto *label = qobject_cast<QLabel *>(c->toolbarItem(QVToolbarItemIdentifierTitleLabel));
        QVERIFY(!label->isHidden());
        // Looks for the text inside the label's text, so any markup around it doesn't matter.
        QVERIFY(label->text().contains(QStringLiteral("Today")));
        // The title item is still in the page's list; the missing text alone must hide the label.
        page->title.reset();
        c->refreshToolbarButtons(page);
        QVERIFY(label->isHidden());
    }

    // The spent input shows the estimate while no time was spent; the grey one always the estimate.
    void spentTime_data()
    {
        // All three columns are in minutes.
        QTest::addColumn<qint64>("estimated");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("shownSpent");
        // With 0 spent, the input shows the estimate of 95 minutes; in the next row the 30 spent
        // minutes win over it.
        QTest::newRow("nothing spent") << qint64(95) << qint64(0) << qint64(95);
        QTest::newRow("spent") << qint64(95) << qint64(30) << qint64(30);
    }
    void spentTime()
    {
        QFETCH(qint64, estimated);
        QFETCH(qint64, spent);
        QFETCH(qint64, shownSpent);
        QVPlanReviewWindowController *c = open(ContentType::DailyReview);
        FakeStep *page = top(c);
        page->hideBottom = false;
        page->bottom = {QVToolbarItemIdentifierSpentTime};
        page->estimated = estimated;
        page->spent = spent;
        c->refreshToolbarButtons(page);
        // The view splits the time into hours and minutes, so it is put together again: 95 shows
        // as 1 h 35, and 1 * 60 + 35 = 95.
        QCOMPARE(c->spentTimeView()->hour() * 60 + c->spentTimeView()->minute(), shownSpent);
        QCOMPARE(c->disabledEstimatedView()->hour() * 60 + c->disabledEstimatedView()->minute(), estimated);
    }

    void closingAsksEveryPage()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyReview);
        FakeStep *root = top(c);
        // A marked step, because an unmarked page on top would refuse the close by itself. `root`
        // was fetched before the push, while it was still the top page.
        auto second = push(c, Step::DailyPerformance);
        root->shouldClose = false;
        QVERIFY(!m_window->close());
        QCOMPARE(root->asked, 1);
        QCOMPARE(second->asked, 1);   // asked after the refusal below it
        // One refusal is enough for nobody to be told, not even the page that agreed.
        QCOMPARE(root->willClose + second->willClose, 0);
        QVERIFY(m_window->isVisible());

        root->shouldClose = true;
        second->shouldClose = false;
        QVERIFY(!m_window->close());
        // An earlier answer isn't kept: each attempt asks again, and this time the upper page
        // refuses.
        QCOMPARE(root->asked, 2);

        second->shouldClose = true;
        QVERIFY(m_window->close());
        QCOMPARE(root->willClose, 1);
        QCOMPARE(second->willClose, 1);
        // Taken down by the shell later: nobody is told twice.
        m_window->hide();
        QCOMPARE(root->willClose, 1);
    }

    void detailPageOnTopRefusesClose()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        // The page itself would agree to close (shouldClose is true by default), so the refusal
        // comes from the window, because a page without a step is on top.
        auto detail = push(c, std::nullopt);
        QVERIFY(!m_window->close());
        QCOMPARE(top(c)->willClose, 0);
        // Back removes the detail page; with the plan page on top again, the same close goes
        // through.
        c->backButtonClicked();
        QCOMPARE(c->navigationController()->topViewController(), g_made[0].get());
        QVERIFY(m_window->close());
        QCOMPARE(g_made[0]->willClose, 1);
    }

    // Quitting closes no window: the pages hear that theirs goes all the same, once.
    void quitTellsPagesOnce()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        // Sends the signal without quitting, so the test can go on. The direct call returns only
        // after the directly connected slots have run.
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(top(c)->willClose, 1);
        // Hiding normally tells the pages as well; after the quit notice it must not do so again.
        m_window->hide();
        QCOMPARE(top(c)->willClose, 1);
    }

    // The shell hiding the window (Done, sign-out) counts as its going.
    void hidingTellsPages()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        m_window->hide();
        QCOMPARE(top(c)->willClose, 1);
    }

    void doneForwardsThenCloses()
    {
        // The page hears the click at once, but the close handler runs later from the event loop.
        // Calling it straight away could take the window down while its own button is still
        // handling the click.
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        int closes = 0;
        c->setCloseHandler([&closes] { ++closes; });
        c->doneButtonClicked();
        QCOMPARE(top(c)->clicks, QStringList{QStringLiteral("done")});
        QCOMPARE(closes, 0);   // never inside the click
        // Runs the event loop until the handler has been called.
        QTRY_COMPARE(closes, 1);
    }

    // Arrows and review keys: forwarded to the top page, except while the performance page is
    // on top of a review window; a performance window forwards them to its page.
    void arrows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("performanceOnTop");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("review") << int(ContentType::DailyReview) << false << true;
        QTest::newRow("review, performance on top") << int(ContentType::DailyReview) << true << false;
        QTest::newRow("performance window") << int(ContentType::DailyPerformance) << false << true;
    }
    void arrows()
    {
        QFETCH(int, type);
        QFETCH(bool, performanceOnTop);
        QFETCH(bool, forwarded);
        QVPlanReviewWindowController *c = open(ContentType(type));
        // After this the performance page is the one top(c) returns, so the last check looks at
        // that page.
        if (performanceOnTop)
            push(c, Step::DailyPerformance);
        c->prevButtonClicked();
        c->nextButtonClicked();
        // The order counts: prev is clicked before next.
        const QStringList expected = forwarded ? QStringList{QStringLiteral("prev"), QStringLiteral("next")} : QStringList();
        QCOMPARE(top(c)->clicks, expected);
    }

    // Only a review window takes the keys. A performance window forwards its arrow buttons, as
    // arrows() checks, yet registers no keys.
    void reviewKeysWhileActive_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("registered");
        QTest::newRow("plan") << int(ContentType::DailyPlan) << false;
        QTest::newRow("review") << int(ContentType::DailyReview) << true;
        QTest::newRow("performance") << int(ContentType::DailyPerformance) << false;
    }
    void reviewKeysWhileActive()
    {
        QFETCH(int, type);
        QFETCH(bool, registered);
        QVPlanReviewWindowController *c = open(ContentType(type));
        m_window->activateWindow();
        // The keys are registered only while the window is active, so the test has to wait for
        // that before it looks.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QCOMPARE(c->hotKeysRegistered(), registered);
        // Ctrl+Shift+Right means next and Ctrl+Shift+Left means prev, hence "next" first in the
        // expected list.
        QTest::keyClick(m_window, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(m_window, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        const QStringList expected = registered ? QStringList{QStringLiteral("next"), QStringLiteral("prev")} : QStringList();
        QCOMPARE(top(c)->clicks, expected);
        // Sent directly, so the window loses its active state in the controller's eyes at once,
        // without a second window to take the focus.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(m_window, &deactivate);
        QVERIFY(!c->hotKeysRegistered());
    }

    void editorOverMask()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPerformance);
        // A project opens no editor here; only the task below does.
        c->showEditorForItem(std::make_shared<Project>());
        QVERIFY(!c->taskEditor());
        c->showEditorForItem(std::make_shared<Task>());
        QPointer<QWidget> editor = c->taskEditor();
        QVERIFY(editor);
        // The controller has to be the editor's window delegate, or it wouldn't hear that the
        // editor resigned and the mask would stay.
        QCOMPARE(m_factory.told, c);
        QVERIFY(c->maskView() && c->maskView()->isVisible());
        // The mask covers the whole window, and the bar buttons are disabled as long as it is up.
        QCOMPARE(c->maskView()->size(), m_window->size());
        QVERIFY(!c->toolbarItem(QVToolbarItemIdentifierTopBarPrevButton)->isEnabled());
        // Called in place of the editor, which is only an empty window here. It must take the mask
        // away and enable the buttons again.
        c->editorWindowDidResign(editor);
        QVERIFY(!c->maskView()->isVisible());
        QVERIFY(c->toolbarItem(QVToolbarItemIdentifierTopBarNextButton)->isEnabled());
        delete editor;
    }

    // An edit is passed to every page on the stack, not just the top one, so the plan page under
    // the detail page is up to date when the user goes back.
    void changesReachEveryPage()
    {
        QVPlanReviewWindowController *c = open(ContentType::DailyPlan);
        auto detail = push(c, std::nullopt);
        auto task = std::make_shared<Task>();
        // The editor argument may be null: the pages only get the item.
        c->editorDidEditItem(nullptr, task, EditTypeChanged);
        QCOMPARE(g_made[0]->updates.size(), 1);
        QCOMPARE(detail->updates.size(), 1);
    }
};

QUORVA_TEST_MAIN(TestQVPlanReviewWindowController)
#include "tst_QVPlanReviewWindowController_widgets.moc"
