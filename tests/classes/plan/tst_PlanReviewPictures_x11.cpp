// The plan and review window on a real X server, over a small store, each screen read back from
// the screen's pixels and saved for a look (QUORVA_SHELL_PNG_DIR): the plan with Today and Next
// filled and with nothing to plan, a task card of the review, and the performance page of a day
// with a record and of a day without one.

#include "ShellTestFixture.h"
#include "../AppleBase/Biz/RuleTestFixture.h"

#include "DailyReview.h"
#include "KWNavigationController.h"
#include "QVBizDailyReview.h"
#include "QVDailyFigures.h"
#include "QVDailyPerformanceViewController.h"
#include "QVDailyPlanViewController.h"
#include "QVDailyReviewViewController.h"
#include "QVDesktopContentFactory.h"
#include "QVDesktopProjectPageParts.h"
#include "QVDesktopTaskCardParts.h"
#include "QVPlanReviewWindowController.h"
#include "QVPropertyList.h"
#include "QVStyledLabel.h"
#include "QVDailyReviewStatisticsView.h"

#include <QScreen>
#include <QtTest>

using namespace ShellTest;
using ContentType = QVPlanReviewHost::ContentType;

namespace {

// The window as the screen shows it (frame included): what a missing compositor or an unpainted
// background would leave black shows here, unlike in a widget's own grab().
QImage screenPixels(QWidget *window)
{
    // frameGeometry() includes the window manager's border and title bar, in the screen
    // coordinates the grab below needs.
    const QRect frame = window->frameGeometry();
    // Window id 0 means the whole screen, so the rectangle is cut from the desktop and anything
    // lying over the window is in the picture too.
    return QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
}

// Falls back to the test's home directory when the variable is unset. The format follows from the
// .png suffix, and false comes back if the file can't be written.
bool savePixels(const QImage &image, const QString &name)
{
    return image.save(QDir(qEnvironmentVariable("QUORVA_SHELL_PNG_DIR", QuorvaTest::homeDirectory()))
                          .filePath(name + QStringLiteral(".png")));
}

// Whether anything as dark as text is drawn in the area of the widget, as the screen shows it.
bool inkIn(QWidget *widget, const QRect &area)
{
    // The area is given in the widget's own coordinates; adding the global position of its top
    // left corner turns it into screen coordinates.
    const QPoint origin = widget->mapToGlobal(QPoint());
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x() + area.x(), origin.y() + area.y(), area.width(), area.height())
                             .toImage();
    // qGray() runs from 0 for black to 255 for white, so a grey of 127 counts as ink and 128
    // doesn't. A null image has no rows and gives false, which lets the polling callers try again.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

// Returns void because QVERIFY leaves the function with a plain return. That return ends this
// helper only: the calling test is marked as failed but goes on with its next statement.
void storeDayTasks()
{
    const ProjectPtr garden = storeProject(QStringLiteral("Garden"), QVProjectStatusActive);
    QVERIFY(garden);
    // Makes a setup function for one estimate: today(150) returns a lambda that turns a task into
    // an all-day one starting today with the estimate 150. The inner lambda copies the number, as
    // it runs after the outer one has returned.
    const auto today = [](qint64 estimate) {
        return [estimate](Task &task) {
            task.setAllday(true);
            task.setStoredStartAt(QVDate::today());
            task.setEstimatedTime(estimate);
        };
    };
    QVERIFY(storeTask(QStringLiteral("Write the quarterly report"), QVTaskAttributePlan, today(150)));
    QVERIFY(storeTask(QStringLiteral("Call the plumber"), QVTaskAttributePlan, today(15)));
    // An estimate of 0 puts a task without planned time beside those with 150 and 15.
    QVERIFY(storeTask(QStringLiteral("Answer the letters of the week"), QVTaskAttributePlan, today(0)));
    const auto inGarden = [garden](Task &task) {
        task.setProjectId(garden->uuid());
        task.setProjectTitle(garden->title());
    };
    // Two Next tasks share the project and the one after them has none, so the plan gets both
    // kinds.
    QVERIFY(storeTask(QStringLiteral("Prune the hedge"), QVTaskAttributeNext, inGarden));
    QVERIFY(storeTask(QStringLiteral("Mow the lawn"), QVTaskAttributeNext, inGarden));
    QVERIFY(storeTask(QStringLiteral("Read a novel"), QVTaskAttributeNext));
}

} // namespace

// The factories and step makers are installed once for the class, while store and window are made
// anew for each test and data row, as QtTest calls init() and cleanup() around every row.
class TestPlanReviewPictures : public QObject
{
    Q_OBJECT

private:
    // This and the two parts objects below are installed by address and have to stay alive until
    // cleanupTestCase() uninstalls them.
    QVDesktopContentFactory m_factory;
    QVDesktopTaskCardParts m_cardParts;
    QVDesktopProjectPageParts m_projectParts;
    // Becomes null by itself if the window is destroyed elsewhere, so the delete in cleanup()
    // can't hit a dead pointer.
    QPointer<QWidget> m_window;

    // Keeps the window in m_window, where cleanup() finds it even after a failed check has left
    // the test early. The store has to be filled and reloaded before this call.
    QVPlanReviewWindowController *open(ContentType type)
    {
        QVPlanReviewWindowController *controller = QVPlanReviewWindowController::create(type, nullptr);
        m_window = controller->planWindow();
        m_window->move(40, 40);
        m_window->show();
        return controller;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVWindowContentFactory::install(&m_factory);
        QVTaskCardParts::install(&m_cardParts);
        QVProjectPageParts::install(&m_projectParts);
        QVDailyPlanViewController::install();
        QVDailyReviewViewController::installStep();
        QVDailyPerformanceViewController::installStep();
    }
    void cleanupTestCase()
    {
        // An empty maker for each of the three steps undoes the registrations made in
        // initTestCase().
        for (auto step : {QVPlanReviewSteps::Step::DailyPlan, QVPlanReviewSteps::Step::DailyReview,
                          QVPlanReviewSteps::Step::DailyPerformance})
            QVPlanReviewSteps::setMaker(step, {});
        QVProjectPageParts::install(nullptr);
        QVTaskCardParts::install(nullptr);
        QVWindowContentFactory::install(nullptr);
    }
    void init()
    {
        // A new store for each row: tasks or a review saved by one row would otherwise show up in
        // the next, such as the "empty" plan after the "full" one.
        QVERIFY(!RuleTest::openRuleStore().isEmpty());
        QVERIFY(storeBoxes({QVBoxTypeInbox, QVBoxTypeToday, QVBoxTypeNext, QVBoxTypeTomorrow, QVBoxTypeScheduled,
                            QVBoxTypeSomeday, QVBoxTypeWaiting, QVBoxTypeCompleted, QVBoxTypeTrash, QVBoxTypeProjects}));
        QVPropertyList::sharedInstanceReset();
    }
    void cleanup()
    {
        // The window goes before the store is closed, so its pages don't outlive the data they
        // show. Deleting a null pointer is harmless when a test stopped before open().
        delete m_window;
        RuleTest::closeRuleStore();
    }

    void plan_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full") << true;
        QTest::newRow("empty") << false;
    }
    void plan()
    {
        QFETCH(bool, full);
        // The "empty" row still has the boxes from init(), only no tasks or project.
        if (full)
            storeDayTasks();
        // Needed in both rows, because init() has replaced the store since the shared data was
        // last loaded.
        QVGlobalData::sharedInstance().reloadData();
        QVPlanReviewWindowController *controller = open(ContentType::DailyPlan);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QWidget *title = controller->toolbarItem(QVToolbarItemIdentifierTitleLabel);
        QVERIFY(title && title->isVisible());
        // isVisible() only tells that the label is shown. This polls until dark pixels really
        // reach the screen, which may be some time after exposure.
        QTRY_VERIFY(inkIn(title, title->rect()));
        QVERIFY(savePixels(screenPixels(m_window), full ? QStringLiteral("plan-full-x11") : QStringLiteral("plan-empty-x11")));
    }

    void reviewCard()
    {
        storeDayTasks();
        QVGlobalData::sharedInstance().reloadData();
        QVPlanReviewWindowController *controller = open(ContentType::DailyReview);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(controller->bottomBar()->isVisible());
        QWidget *next = controller->toolbarItem(QVToolbarItemIdentifierBottomBarNextButton);
        QVERIFY(next && next->isVisible());
        QWidget *panel = controller->contentPanel();
        // Looks only at the top 120 pixels of the panel, over its full width, so ink further down
        // doesn't satisfy the check.
        QTRY_VERIFY(inkIn(panel, QRect(0, 0, panel->width(), 120)));
        QVERIFY(savePixels(screenPixels(m_window), QStringLiteral("review-card-x11")));
    }

    void performance_data()
    {
        QTest::addColumn<bool>("record");
        QTest::newRow("with a record") << true;
        QTest::newRow("without a record") << false;
    }
    void performance()
    {
        QFETCH(bool, record);
        storeDayTasks();
        QVGlobalData::sharedInstance().reloadData();
        // Today's record, rated and annotated; the day before has none.
        QList<QVObjectPtr> items;
        // Copied one by one because the figures take a list of QVObjectPtr, and a QList of the
        // task pointers doesn't convert to it as a whole.
        for (const auto &task : QVDailyFigures::loadReviewingItemsAtToday())
            items.append(task);
        const DailyReviewPtr today = QVDailyFigures::performanceFromReviewingItems(items, QVDate::now());
        QVERIFY(today);
        today->setRate(4);
        today->setNotes(QStringLiteral("A long morning on the report; the garden waits for the weekend."));
        // Saved before the window opens, so that the page finds today's record when it loads.
        QVERIFY(QVBizDailyReview::sharedInstance().save(today));

        QVPlanReviewWindowController *controller = open(ContentType::DailyPerformance);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        auto *page = dynamic_cast<QVDailyPerformanceViewController *>(controller->navigationController()->topViewController());
        QVERIFY(page);
        // The 4 set above has to come back through the store. qint64(4) is spelled out because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(page->dailyPerformance()->rate(), qint64(4));
        if (!record) {
            QImage before;
            // The assignment is part of the polled condition, so each try takes a new picture
            // until one covers the whole frame; the last one taken stays in before for the
            // comparison below.
            QTRY_VERIFY(!(before = screenPixels(m_window)).isNull() && before.size() == m_window->frameGeometry().size());
            // Steps one day back from today, where nothing has been saved: the page's record turns
            // null and the text for a missing record takes its place.
            controller->prevButtonClicked();
            QTRY_VERIFY(!page->dailyPerformance());
            QVERIFY(page->noRecordText()->isVisible());
            // What the screen shows follows: the day before, without the record's page.
            QTRY_VERIFY(screenPixels(m_window) != before);
        } else {
            QVERIFY(page->statisticsView()->isVisible());
        }
        QWidget *title = controller->toolbarItem(QVToolbarItemIdentifierTitleLabel);
        // Checked in both rows, after the page has settled, so that the saved picture has its
        // title drawn.
        QTRY_VERIFY(inkIn(title, title->rect()));
        QVERIFY(savePixels(screenPixels(m_window), record ? QStringLiteral("performance-record-x11")
                                                          : QStringLiteral("performance-no-record-x11")));
    }
};

QUORVA_TEST_MAIN(TestPlanReviewPictures)
#include "tst_PlanReviewPictures_x11.moc"
