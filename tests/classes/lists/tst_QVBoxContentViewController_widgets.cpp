// The box and Inbox pages: titles, bar items and New or Add per box, Next's show one or all
// kept for the user, the Projects list's title, the in-list search and its more-results button,
// and on the Inbox page the guide and its tip, the empty board around 14:00 (an injected clock),
// the ids Process works through, quick add, and animations that outlive their page harmlessly.

#include "ListPageTestSupport.h"
#include "QuorvaLabels.h"

#include "GuideTip.h"
#include "KWCellButton.h"
#include "KWNavigationController.h"
#include "KWView.h"
#include "KXWrapTextField.h"
#include "MainWindowController.h"
#include "PreferenceController.h"
#include "QVMenuActions.h"
#include "QVBoxContentViewController.h"
#include "QVDBGuideTip.h"
#include "QVInboxContentViewController.h"
#include "QVKeys.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVPropertyList.h"
#include "QVSmartAddTextField.h"
#include "QVSmartAddTextView.h"
#include "QuorvaTestAlerts.h"
#include "QVTableData.h"
#include "QVMainWindow.h"
#include "QVTableView.h"
#include "QuorvaTableViewController.h"

#include <QAbstractAnimation>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace ListPageTest;

namespace {
// Size of the pages and of the navigation stacks they are pushed on; inListSearch works out the
// centre of its button from this width.
const QRect pageFrame(0, 0, 640, 480);

// Gives the shared settings the pages read as well, so what a test writes here is seen by the next
// page it makes. May be null, which init checks for.
std::shared_ptr<QVPropertyList> settings()
{
    return QVPropertyList::sharedInstanceWithType(QVPropertyListTypeSettings);
}

// Makes a task in memory, without saving it. The project id comes from the title, so two tasks
// with the same project name fall into one group: inProject("a1", "Alpha") and inProject("a2",
// "Alpha") both get "P-Alpha".
TaskPtr inProject(const QString &title, const QString &project)
{
    TaskPtr task = makeTask(title);
    task->setProjectId(QStringLiteral("P-") + project);
    task->setProjectTitle(project);
    task->setIsProjectActive(true);
    return task;
}

// Makes a project in memory with the same "P-" ids as inProject; it reaches a page through
// m_source.projects.
ProjectPtr project(const QString &title, bool active)
{
    auto project = std::make_shared<Project>();
    project->setUuid(QStringLiteral("P-") + title);
    project->setTitle(title);
    project->setStatus(active ? QVProjectStatusActive : QVProjectStatusInactive);
    return project;
}

// Saves one collection trigger in the open database. A page has its guides ready once it is made,
// so the tests call this before inboxPage.
bool storeGuideTip(const QString &content)
{
    auto tip = std::make_shared<GuideTip>();
    tip->setUuid(newUuid());
    tip->setContent(content);
    return QVDatabase::current()->dbGuideTip().save(tip, true);
}

// Collects the texts in the order findChildren gives them, leaving out labels without text, such
// as one that shows just a picture. The test of the empty board relies on the title coming first.
QStringList labelTexts(QWidget *board)
{
    QStringList texts;
    for (QLabel *label : board->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}
} // namespace

// Checks the box pages and the Inbox page mostly on their own, without showing them on screen. A
// page gets its items either from m_source, filled by the test before the page is made, or, when
// the source is null, from the fresh database that init opens. RecordingFactory and
// RecordingParent write down which pages, editors and edits a click leads to, and the tests
// compare those records. Choices kept in the settings outlive a page, so init clears them before
// each test.
class TestQVBoxContentViewController : public QObject
{
    Q_OBJECT

private:
    // Pages are given its address, so it has to outlive them. Tests make their pages as locals,
    // which are gone before init resets it for the next test.
    FixedSource m_source;

    std::shared_ptr<QVBoxContentViewController> boxPage(QVBoxType type)
    {
        return std::make_shared<QVBoxContentViewController>(pageFrame, makeBox(type), &m_source);
    }
    // Pass &m_source for a fixed list, or null for a page that works on the open database, as the
    // quick-add tests need.
    std::shared_ptr<QVInboxContentViewController> inboxPage(const QVListItemSource *source)
    {
        return std::make_shared<QVInboxContentViewController>(pageFrame, makeBox(QVBoxTypeInbox), source);
    }

private Q_SLOTS:
    // QtTest calls this before each test function and also before each data row, so no row sees
    // the tasks or settings of the one before.
    void init()
    {
        QVERIFY(!openFreshDatabase().isEmpty());
        m_source = FixedSource();
        const std::shared_ptr<QVPropertyList> store = settings();
        QVERIFY(store);
        // Tests in this class write all three keys: the show-one choice, the closed tip and the
        // moment the Inbox was emptied. Left in place, they would change how the next page starts.
        for (const QString &key : {QVKeyShowOneOrAllItems, QVKeyInboxCollectGuideTipClosed, QVKeyClearTimeStampInbox})
            store->removeObjectForKey(key);
    }

    // The lists are compared whole, so the order counts and so does a missing item: Scheduled and
    // Trash offer no grouping, and the lists of projects, goals and contexts have nothing but Add.
    void barItems_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("bottom");
        const QString newItem = QVToolbarItemIdentifierNew, tag = QVToolbarItemIdentifierTagFilter,
                      group = QVToolbarItemIdentifierGroupby, add = QVToolbarItemIdentifierAdd;
        QTest::newRow("Today") << int(QVBoxTypeToday) << QStringList{newItem, tag, group};
        QTest::newRow("Someday") << int(QVBoxTypeSomeday) << QStringList{newItem, tag, group};
        QTest::newRow("Next") << int(QVBoxTypeNext)
                              << QStringList{newItem, tag, group, QVToolbarItemidentifierShowOne,
                                             QVToolbarItemidentifierShowAll, QVToolbarItemidentifierOneAllView};
        QTest::newRow("Scheduled") << int(QVBoxTypeScheduled) << QStringList{newItem, tag};
        QTest::newRow("Trash") << int(QVBoxTypeTrash) << QStringList{newItem, tag};
        QTest::newRow("Projects") << int(QVBoxTypeProjects) << QStringList{add};
        QTest::newRow("Goals") << int(QVBoxTypeGoals) << QStringList{add};
        QTest::newRow("Contexts") << int(QVBoxTypeContexts) << QStringList{add};
    }
    // The bottom bar comes from the data row; the top bar is expected to be the same for every
    // box.
    void barItems()
    {
        QFETCH(int, type);
        QFETCH(QStringList, bottom);
        const auto page = boxPage(QVBoxType(type));
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), bottom);
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop),
                 (QStringList{QVToolbarItemIdentifierTitleLabel, QVToolbarItemIdentifierPathbar}));
    }

    // The title is read from the window title of the page's view. The expected text goes through
    // the same localization, so the test does not depend on the language.
    void titles()
    {
        QCOMPARE(boxPage(QVBoxTypeToday)->view()->windowTitle(), QVLocalizedString("today"));
        QCOMPARE(boxPage(QVBoxTypeProjects)->view()->windowTitle(), QVLocalizedString(lskey_projects));
        QCOMPARE(boxPage(QVBoxTypeContexts)->view()->windowTitle(), QVLocalizedString(lskey_contexts));
        QCOMPARE(inboxPage(&m_source)->view()->windowTitle(), QVLocalizedString("inbox"));
    }

    // New makes a task that belongs to the box; Add the item of a list of lists.
    void newAndAddPerBox_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<bool>("startsToday");
        // For Today the attribute alone is not enough: the new task also has to start today. The
        // expected text ends in a space because the title, still empty, would follow it.
        QTest::newRow("Today") << int(QVBoxTypeToday) << false << "task " << int(QVTaskAttributePlan) << true;
        QTest::newRow("Next") << int(QVBoxTypeNext) << false << "task " << int(QVTaskAttributeNext) << false;
        QTest::newRow("Someday") << int(QVBoxTypeSomeday) << false << "task " << int(QVTaskAttributeNoPlan) << false;
        QTest::newRow("Waiting") << int(QVBoxTypeWaiting) << false << "task " << int(QVTaskAttributeWaiting) << false;
        // Trash and Completed are not places for a new task, so New makes an Inbox task there.
        QTest::newRow("Trash") << int(QVBoxTypeTrash) << false << "task " << int(QVTaskAttributeInbox) << false;
        QTest::newRow("Completed") << int(QVBoxTypeCompleted) << false << "task " << int(QVTaskAttributeInbox) << false;
        // The last two columns play no part in this row and the two after it: the edited item is
        // not a task, so they are never compared.
        QTest::newRow("Projects") << int(QVBoxTypeProjects) << true << "project " << 0 << false;
        QTest::newRow("Goals") << int(QVBoxTypeGoals) << true << "goal " << 0 << false;
        QTest::newRow("Contexts") << int(QVBoxTypeContexts) << true << "context " << 0 << false;
        // The null string stands for no editor at all; the test tells it apart with isNull.
        QTest::newRow("Add on Today does nothing") << int(QVBoxTypeToday) << true << QString() << 0 << false;
    }
    void newAndAddPerBox()
    {
        QFETCH(int, type);
        QFETCH(bool, add);
        QFETCH(QString, opened);
        QFETCH(int, attribute);
        QFETCH(bool, startsToday);
        // Has to exist before the click, since it is what records the editor being opened.
        RecordingFactory factory;
        MainWindowController main;
        const auto page = boxPage(QVBoxType(type));
        main.rightViewNavigationCtrl()->pushViewController(page, false);
        if (add)
            page->toolbarDidClickAddButton(nullptr);
        else
            page->toolbarDidClickNewButton(nullptr);
        QCOMPARE(factory.calls, opened.isNull() ? QStringList() : QStringList{"editor " + opened});
        // value(0) gives a null pointer when nothing was opened, and the cast gives null for a
        // project, goal or context, so the checks inside run for tasks alone.
        if (const auto task = std::dynamic_pointer_cast<Task>(factory.editedItems.value(0))) {
            QCOMPARE(int(task->attribute()), attribute);
            QCOMPARE(task->startAt().isToday(), startsToday);
        }
    }

    // Show all is on until show one is chosen; the choice is kept for the next page (and launch),
    // and Next then shows one task per group.
    void showOneOrAllKeptAcrossPages()
    {
        m_source.boxes[QVBoxTypeNext] = {inProject("a1", "Alpha"), inProject("a2", "Alpha"), inProject("b1", "Beta")};
        const auto first = boxPage(QVBoxTypeNext);
        // init has removed the saved choice, so this is the state without one.
        QCOMPARE(first->toolbarStateOfButton(QVToolbarItemidentifierShowAll), 1);
        QCOMPARE(first->toolbarStateOfButton(QVToolbarItemidentifierShowOne), 0);
        // 3 tasks and 2 group headers make 5 rows. With show one, Alpha keeps one of its two
        // tasks, which leaves 2 tasks and 2 headers, 4 rows.
        QCOMPARE(first->tableViewCtrl()->tableView()->model()->rowCount(), 5);
        first->toolbarDidClickShowOneButton(nullptr);
        QCOMPARE(first->toolbarStateOfButton(QVToolbarItemidentifierShowAll), 0);
        QCOMPARE(first->toolbarStateOfButton(QVToolbarItemidentifierShowOne), 1);
        QCOMPARE(first->tableViewCtrl()->tableView()->model()->rowCount(), 4);
        // The choice is saved by the click itself, not when the page goes; the second page below
        // is made while the first still exists.
        QCOMPARE(settings()->stringForKey(QVKeyShowOneOrAllItems), QVStrShowItemsOptionOne);

        const auto second = boxPage(QVBoxTypeNext);
        QCOMPARE(second->toolbarStateOfButton(QVToolbarItemidentifierShowOne), 1);
        QCOMPARE(second->tableViewCtrl()->tableView()->model()->rowCount(), 4);
        second->toolbarDidClickShowAllButton(nullptr);
        QCOMPARE(second->tableViewCtrl()->tableView()->model()->rowCount(), 5);
        // A third page shows that going back to show all is saved too.
        QCOMPARE(boxPage(QVBoxTypeNext)->toolbarStateOfButton(QVToolbarItemidentifierShowAll), 1);
    }

    void projectsTitle_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("inactive");
        QTest::addColumn<QString>("title");
        // The noun follows the count, with a singular for 1, and appears when all projects are of
        // one kind. With both kinds the title gives the two counts without a noun, and without
        // projects there is no title.
        QTest::newRow("3 active") << 3 << 0 << "3 active " + QVLocalizedString(lskey_topbar_items_middle);
        QTest::newRow("1 active") << 1 << 0 << "1 active " + QVLocalizedString(lskey_topbar_item_middle);
        QTest::newRow("2 inactive") << 0 << 2 << "2 inactive " + QVLocalizedString(lskey_topbar_items_middle);
        QTest::newRow("both") << 1 << 2 << "1 active, 2 inactive";
        QTest::newRow("none") << 0 << 0 << QString();
    }
    void projectsTitle()
    {
        QFETCH(int, active);
        QFETCH(int, inactive);
        QFETCH(QString, title);
        // The first projects are the active ones: with 1 active and 2 inactive, p0 is active and
        // p1 and p2 are not.
        for (int i = 0; i < active + inactive; ++i)
            m_source.projects << project(QStringLiteral("p%1").arg(i), i < active);
        const auto page = boxPage(QVBoxTypeProjects);
        const std::optional<QVAttributedString> text = page->toolbarAttributedStringOfField(QVToolbarItemIdentifierTitleLabel);
        // A missing text and an empty one count as the same here, which is what the row without
        // projects needs.
        QCOMPARE(text ? text->text() : QString(), title);
    }

    // Typing filters Today in place and offers the full search under the list; clearing hides
    // the button; the button pushes the search result page and clears the in-list filter.
    void inListSearch()
    {
        RecordingFactory factory;
        // Two of the three titles match "abc", one of them in capitals, so the filter has to
        // ignore case.
        m_source.boxes[QVBoxTypeToday] = {makeTask("abc one"), makeTask("other"), makeTask("ABC two")};
        const auto page = boxPage(QVBoxTypeToday);
        // The search button pushes its page onto the stack this page sits in, so the page needs
        // one here.
        KWNavigationController stack(pageFrame);
        stack.pushViewController(page, false);
        QVTableData &model = page->tableViewCtrl()->tableData();
        page->toolbarSearchFieldDidChange(nullptr, QStringLiteral("abc"));
        QCOMPARE(model.countOfFilteredItems(), 2);
        // The page is never shown on screen, where isVisible would be false for everything;
        // isHidden tells whether the button itself was hidden.
        QVERIFY(!page->searchButton()->isHidden());
        QWidget *list = page->tableViewCtrl()->view();
        // QRect::bottom is the last row inside the rectangle, hence the + 1 before the gap of 10.
        // A list from 0 with a height of 200 has its bottom at 199, and the button starts at 210.
        QCOMPARE(page->searchButton()->y(), list->geometry().bottom() + 1 + 10);
        QCOMPARE(page->searchButton()->x(), (pageFrame.width() - page->searchButton()->width()) / 2);
        // The document has to grow with the button, or the button would lie below the area that
        // can be scrolled to.
        QCOMPARE(page->documentView()->height(), page->searchButton()->geometry().bottom() + 1 + 10);
        // Its title is drawn on it: dark text over the light backdrop, within the button.
        const QImage button = page->searchButton()->grab().toImage();
        // Counts the pixels darker than a grey of 150. A button drawn without its title would have
        // next to none, and the limit of 20 lets a few stray dark pixels pass.
        int ink = 0;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                ink += qGray(button.pixel(x, y)) < 150;
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
        page->toolbarSearchFieldDidChange(nullptr, QString());
        QCOMPARE(model.countOfFilteredItems(), 3);
        QVERIFY(page->searchButton()->isHidden());
        // Filtering and clearing happen inside the list, so up to here no page may have been asked
        // for.
        QCOMPARE(factory.calls, QStringList());

        page->toolbarSearchFieldDidChange(nullptr, QStringLiteral("abc"));
        page->searchButton()->click();
        QCOMPARE(factory.calls, QStringList{"page search abc"});
        QCOMPARE(stack.topViewController(), factory.made.last().get());
        // The click takes the filter off the list, so all three tasks are back when the user
        // returns, while searchKey still holds the text that was searched for.
        QCOMPARE(model.countOfFilteredItems(), 3);
        QVERIFY(page->searchButton()->isHidden());
        QCOMPARE(page->searchKey(), QStringLiteral("abc"));
    }

    // The program's factory: the Inbox page for the Inbox, the box page for other boxes, each
    // passing its edits to the given parent; no list page for a task.
    void factoryMakesBoxPages()
    {
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday}));
        QVDesktopContentFactory factory;
        RecordingParent parent;
        const KWViewControllerPtr inbox = factory.makeListPage(makeBox(QVBoxTypeInbox), pageFrame, false, &parent);
        QVERIFY(dynamic_cast<QVInboxContentViewController *>(inbox.get()));
        const KWViewControllerPtr today = factory.makeListPage(makeBox(QVBoxTypeToday), pageFrame, false, &parent);
        auto *todayPage = dynamic_cast<QVBoxContentViewController *>(today.get());
        // The Inbox page derives from the box page, so the first cast alone would not notice an
        // Inbox page made for Today.
        QVERIFY(todayPage && !dynamic_cast<QVInboxContentViewController *>(todayPage));
        QCOMPARE(todayPage->editParent(), &parent);
        QCOMPARE(todayPage->view()->size(), pageFrame.size());
        QVERIFY(!factory.makeListPage(std::make_shared<Task>(), pageFrame, false, &parent));
    }

    // The guide's settings button on the program's Inbox page opens the preferences at the
    // collection-trigger pane for a signed-in user, and the login instead for nobody.
    void inboxSettingsOpenThePreferences()
    {
        QVERIFY(storeBoxes({QVBoxTypeInbox}));
        QVMenuActions &actions = QVMenuActions::shared();
        bool signedIn = false;
        int loginRequests = 0;
        // The check reads the local variable at the moment of the click, so setting signedIn
        // further down is enough to change what the button does.
        actions.setSessionCheck([&signedIn] { return signedIn; });
        connect(&actions, &QVMenuActions::loginWindowRequested, this, [&loginRequests] { ++loginRequests; });
        // QVMenuActions is shared and now holds a lambda that refers to locals of this test. The
        // guard is declared after those locals, so it runs before they go, and it also runs when a
        // QVERIFY leaves the test early.
        const auto release = qScopeGuard([] {
            GXPrefsWindowController::resetSharedPrefsWindowController();
            QVMenuActions::releaseShared();
        });
        RecordingParent parent;
        const KWViewControllerPtr page = QVDesktopContentFactory().makeListPage(makeBox(QVBoxTypeInbox), pageFrame, false, &parent);
        auto *inbox = dynamic_cast<QVInboxContentViewController *>(page.get());
        QVERIFY(inbox && inbox->settingsButton());

        inbox->settingsButton()->click();
        // existing is null as long as no preferences were made, so the click led to the login and
        // to nothing else.
        QVERIFY(!PreferenceController::existing());
        QCOMPARE(loginRequests, 1);

        signedIn = true;
        inbox->settingsButton()->click();
        PreferenceController *preferences = PreferenceController::existing();
        QVERIFY(preferences);
        QVERIFY(preferences->window()->isVisible());
        QCOMPARE(preferences->shownView(), preferences->paneOfViewType(PreferenceController::CollectionTrigger)->view());
        QCOMPARE(preferences->window()->windowTitle(), PreferenceController::labelOfViewType(PreferenceController::CollectionTrigger));
    }

    // ---- The Inbox page ----

    void guideWithoutTriggers()
    {
        // With no trigger stored the guide holds a single text. The index is -1 while the guide is
        // away, and showNextGuide stops at the last text instead of wrapping round or running past
        // it.
        const auto page = inboxPage(&m_source);
        QCOMPARE(page->guides(), QStringList{QVLocalizedString(lskey_guide_empty_tip)});
        QCOMPARE(page->currentGuideIndex(), -1);
        page->showNextGuide();
        QCOMPARE(page->currentGuideIndex(), 0);
        page->showNextGuide();
        QCOMPARE(page->currentGuideIndex(), 0);
    }

    // The image button brings the guide in with the tip; Return on an empty line steps to the
    // closing text and stays there; the button takes the guide out again.
    void guideSteps()
    {
        QVERIFY(storeGuideTip(QStringLiteral("Calls to make")));
        QVERIFY(storeGuideTip(QStringLiteral("Things to buy")));
        const auto page = inboxPage(&m_source);
        // Two triggers and the closing text give the indexes 0 to 2.
        QCOMPARE(page->guides(), (QStringList{"Calls to make", "Things to buy",
                                              QVLocalizedString(lskey_guide_no_more_themes)}));
        QWidget *list = page->tableViewCtrl()->view();
        const int quickAddBottom = page->smartAddTextView()->geometry().bottom() + 1;
        QCOMPARE(list->y(), quickAddBottom + 36);
        QVERIFY(page->guideTipLabel());

        QSignalSpy finished(page.get(), &QVInboxContentViewController::guideAnimationFinished);
        page->smartAddTextViewDidClickImageButton();
        // The index and the text change at once, while the list moves with the animation; that is
        // why its position is checked only after the wait.
        QCOMPARE(page->currentGuideIndex(), 0);
        QCOMPARE(page->guideLabel()->text(), QStringLiteral("Calls to make"));
        QVERIFY(!page->guideTipLabel()->isHidden());
        QVERIFY(!page->closeTipButton()->isHidden());
        QVERIFY(finished.wait());
        // The list now starts 20 below the tip, the lowest part of the guide.
        QCOMPARE(list->y(), page->guideTipLabel()->geometry().bottom() + 1 + 20);

        // Three steps from index 0 go to 1, 2 and 2 again: the third finds the closing text
        // already shown.
        for (int step = 1; step <= 3; ++step)
            page->smartAddTextViewDidEndEditing(QString());
        QCOMPARE(page->currentGuideIndex(), 2);
        QCOMPARE(page->guideLabel()->text(), QVLocalizedString(lskey_guide_no_more_themes));

        finished.clear();
        // The same button brings the guide in or takes it out, depending on whether it is there.
        page->smartAddTextViewDidClickImageButton();
        QCOMPARE(page->currentGuideIndex(), -1);
        QVERIFY(finished.wait());
        QVERIFY(page->guideLabel()->isHidden());
        QVERIFY(page->guideTipLabel()->isHidden());
        // Back where it was before the guide came, so coming and going leaves no offset behind.
        QCOMPARE(list->y(), quickAddBottom + 36);
        // An empty line with the guide away steps nothing.
        page->smartAddTextViewDidEndEditing(QString());
        QCOMPARE(page->currentGuideIndex(), -1);
    }

    // Collection triggers come from the sync and imported files: the guide shows them as they
    // stand, never as markup.
    void guideShowsTriggersAsPlainText()
    {
        const QStringList triggers = QuorvaTest::markupTexts();
        for (const QString &trigger : triggers)
            QVERIFY(storeGuideTip(trigger));
        const auto page = inboxPage(&m_source);
        page->smartAddTextViewDidClickImageButton();
        QStringList shown;
        // Reads the label first and steps on afterwards. The last step leads to the closing text,
        // which is not collected, so shown holds exactly as many texts as there are triggers.
        for (qsizetype step = 0; step < triggers.size(); ++step) {
            shown << page->guideLabel()->text();
            QVERIFY(QuorvaTest::showsPlainText(*page->guideLabel()));
            page->smartAddTextViewDidEndEditing(QString());
        }
        // Both lists are sorted because the order in which the guide brings the triggers is not
        // what is tested here.
        shown.sort();
        QStringList expected = triggers;
        expected.sort();
        QCOMPARE(shown, expected);
    }

    // Closing the tip is kept: a later Inbox page has no tip at all, and the guide comes without.
    void closedTipStaysClosed()
    {
        const auto page = inboxPage(&m_source);
        page->showNextGuide();
        QSignalSpy finished(page.get(), &QVInboxContentViewController::guideAnimationFinished);
        page->closeTipClicked();
        QVERIFY(page->guideTipLabel()->isHidden());
        QVERIFY(settings()->boolForKey(QVKeyInboxCollectGuideTipClosed));
        QVERIFY(finished.wait());
        // With the tip gone the list moves up to 20 below the guide text itself, where guideSteps
        // has it 20 below the tip.
        QCOMPARE(page->tableViewCtrl()->view()->y(), page->guideLabel()->geometry().bottom() + 1 + 20);

        const auto later = inboxPage(&m_source);
        // Once the tip is closed for good its widgets are not made at all, so these pointers are
        // null on later pages and have to be checked before use.
        QVERIFY(!later->guideTipLabel());
        QVERIFY(!later->closeTipButton());
        later->showNextGuide();
        QVERIFY(!later->guideLabel()->isHidden());
    }

    // The empty board by the time it is looked at and the moment the Inbox was emptied.
    void emptyBoardAround14_data()
    {
        QTest::addColumn<int>("emptiedHour");
        QTest::addColumn<int>("emptiedMinute");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("early");
        // The early board needs two things: the look is not later than 14:00, and the Inbox was
        // emptied some time before. Here 90 minutes have passed; in the next row it is 10 minutes,
        // which is too short. The rows do not fix the limit between the two.
        QTest::newRow("emptied 9:00, seen 10:30") << 9 << 0 << 10 << 30 << true;
        QTest::newRow("emptied 10:20, seen 10:30") << 10 << 20 << 10 << 30 << false;
        QTest::newRow("seen 13:59") << 9 << 0 << 13 << 59 << true;
        // 14:00 itself still counts as early; one minute later does not.
        QTest::newRow("seen 14:00") << 9 << 0 << 14 << 0 << true;
        QTest::newRow("seen 14:01") << 9 << 0 << 14 << 1 << false;
        // An hour of -1 means that no moment is saved. The page then records the present one, so
        // the Inbox counts as just emptied and the early board does not show.
        QTest::newRow("just emptied, 10:30") << -1 << 0 << 10 << 30 << false;
    }
    void emptyBoardAround14()
    {
        QFETCH(int, emptiedHour);
        QFETCH(int, emptiedMinute);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, early);
        const QVDate seen = localDate(2026, 3, 10, hour, minute);
        if (emptiedHour >= 0)
            settings()->setDate(localDate(2026, 3, 10, emptiedHour, emptiedMinute), QVKeyClearTimeStampInbox);
        else
            settings()->removeObjectForKey(QVKeyClearTimeStampInbox);
        // Made at the moment looked at: the board and the recorded moment read the same clock.
        std::shared_ptr<QVInboxContentViewController> page;
        {
            // The page reads the time while it is being made, before setClock can be called, so
            // the shared clock is fixed for that long. It is set free right after, with no check
            // in between that could leave the test and keep the clock fixed for later ones.
            QVDate::setFixedNow(seen);
            page = inboxPage(&m_source);
            QVDate::setFixedNow(QVDate());
        }
        page->setClock([seen] { return seen; });
        QVERIFY(!page->whiteboardView()->isHidden());
        QCOMPARE(page->whiteboardView()->pos(), QPoint(0, 56));
        const QStringList texts = labelTexts(page->whiteboardView());
        const QString title = QVLocalizedString(early ? lskey_empty_inbox_msg_title_before14
                                                      : lskey_empty_inbox_msg_title_after14);
        QCOMPARE(texts.value(0), title);
        QCOMPARE(texts.contains(QVLocalizedString(lskey_empty_inbox_msg_subtitle_before14)), early);
        // The icon is on the early board alone; on the other one findChild gives null.
        QCOMPARE(bool(page->whiteboardView()->findChild<QLabel *>(QStringLiteral("boardIcon"))), early);
        QCOMPARE(page->whiteboardView()->findChild<QLabel *>(QStringLiteral("boardTitle"))->y(), 184);
        // With nothing saved beforehand, the page has to have written the moment it was made into
        // the settings.
        if (emptiedHour < 0)
            QCOMPARE(settings()->dateForKey(QVKeyClearTimeStampInbox), seen);
    }

    // Process starts with the oldest task and hands the pane every id, oldest first; a repeating
    // instance gives its uuid and repeat number. Process shows only while there are tasks.
    void processIds()
    {
        RecordingFactory factory;
        // The last argument is a time of day in seconds, from 8:00 for "daily" to 11:00 for
        // "eleven", and decides which task is oldest.
        const TaskPtr ten = makeTask("ten", {}, 10 * 3600), nine = makeTask("nine", {}, 9 * 3600),
                      eleven = makeTask("eleven", {}, 11 * 3600), instance = makeTask("daily", {}, 8 * 3600);
        instance->setRepeatNo(QStringLiteral("20260310"));
        for (const TaskPtr &task : {ten, nine, eleven, instance})
            task->setStoredAttribute(QVTaskAttributeInbox);
        // Deliberately out of order, so the expected order below cannot come from the source as it
        // stands.
        m_source.boxes[QVBoxTypeInbox] = {ten, nine, eleven, instance};
        const auto page = inboxPage(&m_source);
        // An id is "T-" and the title; the repeating task adds "_" and its repeat number, which
        // tells it apart from other instances with the same uuid.
        QCOMPARE(page->processingTaskIds(), (QStringList{"T-daily_20260310", "T-nine", "T-ten", "T-eleven"}));
        QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom),
                 (QStringList{QVToolbarItemIdentifierNew, QVToolbarItemIdentifierProcess}));
        QVERIFY(page->toolbarAnswers(QVToolbarAction::ClickProcess));

        KWNavigationController stack(pageFrame);
        stack.pushViewController(page, false);
        page->toolbarDidClickProcessButton(nullptr);
        QCOMPARE(factory.calls, QStringList{"pane task daily in box 2"});
        // The pane gets the full list of ids and not just the first task, so it can go on to the
        // next one by itself.
        QCOMPARE(factory.made.last()->ids, page->processingTaskIds());
        QVERIFY(factory.made.last()->processing);
        QCOMPARE(stack.topViewController(), factory.made.last().get());

        m_source.boxes[QVBoxTypeInbox] = {};
        // A new page is made because the items in the source have changed.
        const auto empty = inboxPage(&m_source);
        QCOMPARE(empty->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), QStringList{QVToolbarItemIdentifierNew});
        // Without tasks the button is not offered, and a click that arrives all the same has to do
        // nothing: the number of calls stays at 1.
        empty->toolbarDidClickProcessButton(nullptr);
        QCOMPARE(factory.calls.size(), 1);
    }

    // A typed line becomes an Inbox task through the task rules; the page shows it and passes
    // the edit on.
    void quickAdd()
    {
        QVERIFY(storeBoxes({QVBoxTypeInbox}));
        // No source is given, so the list is read from the database and shows what quick add has
        // just saved.
        const auto page = inboxPage(nullptr);
        RecordingParent parent;
        page->setEditParent(&parent);
        QCOMPARE(page->tableViewCtrl()->tableData().countOfItems(), 0);
        page->smartAddTextViewDidEndEditing(QStringLiteral("Call the plumber"));
        QCOMPARE(parent.heard, QStringList{"task Call the plumber 1"});
        QCOMPARE(page->tableViewCtrl()->tableData().countOfItems(), 1);
        QVERIFY(page->whiteboardView()->isHidden());
        // Read back from the database, so the check does not rest on the page's own list.
        const QList<TaskPtr> stored = QVDatabase::current()->dbTask().findInInbox();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->title(), QStringLiteral("Call the plumber"));
    }

    // A line typed and entered that the store refuses stays in the line, and the user is told;
    // the next entry of the same line, once the store takes it again, empties the line.
    void refusedQuickAddKeepsLine()
    {
        const QString path = QDir::current().filePath(QStringLiteral("Quorva.sqlite"));
        QVERIFY(storeBoxes({QVBoxTypeInbox}));
        const auto page = inboxPage(nullptr);
        QuorvaTest::RecordingAlertPresenter alerts;
        QWidget window;
        page->view()->setParent(&window);
        // A QWidget deletes its children, and window is destroyed before page, which was declared
        // first. Taking the view out beforehand keeps the window from deleting a view the page
        // still holds.
        const auto unparent = qScopeGuard([&] { page->view()->setParent(nullptr); });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QLineEdit *field = page->smartAddTextView()->inputTextField();
        field->setFocus();
        // The trigger makes each insert into the task table fail while reading still works, so the
        // save is refused by the database itself.
        execPlain(path, QStringLiteral("create trigger refuse before insert on ztask "
                                       "begin select raise(abort, 'refused by test'); end"));
        QTest::keyClicks(field, QStringLiteral("Call the plumber "));
        QTest::keyClick(field, Qt::Key_Return);
        // The line was entered with a space at the end and stays without it.
        QCOMPARE(field->text(), QStringLiteral("Call the plumber"));
        QCOMPARE(alerts.shown(), QStringList{QStringLiteral("tell ") + QVLocalizedString(lskey_smartadd_save_failed)});
        QCOMPARE(page->tableViewCtrl()->tableData().countOfItems(), 0);

        execPlain(path, QStringLiteral("drop trigger refuse"));
        // Return alone is enough, as the text is still in the line. One alert in total and one
        // stored task show that the refused try was reported once and left nothing behind.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(alerts.shown().size(), 1);
        QCOMPARE(QVDatabase::current()->dbTask().findInInbox().size(), 1);
    }

    // The guide's animations hold the page weakly: a page gone while one runs is left alone.
    void animationOutlivesPage()
    {
        auto page = inboxPage(&m_source);
        page->showNextGuide();
        // A QPointer turns null when its object is deleted, so the test can see the animation end
        // without keeping it alive.
        QPointer<QAbstractAnimation> running = page->runningAnimation();
        QVERIFY(running);
        // Deletes the page in the middle of the animation. The event loop then runs the animation
        // to its end, where touching the page would mean using freed memory.
        page.reset();
        QTRY_VERIFY(!running);
        page = inboxPage(&m_source);
        page->showNextGuide();
        QSignalSpy finished(page.get(), &QVInboxContentViewController::guideAnimationFinished);
        // The guide has to be fully in first, so that the animation fetched after hideGuide is the
        // one taking it out; that one is then outlived in the same way.
        QVERIFY(finished.wait());
        page->hideGuide();
        running = page->runningAnimation();
        page.reset();
        QTRY_VERIFY(!running);
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so its moc output has to be included here,
// below the class.
QUORVA_TEST_MAIN(TestQVBoxContentViewController)
#include "tst_QVBoxContentViewController_widgets.moc"
