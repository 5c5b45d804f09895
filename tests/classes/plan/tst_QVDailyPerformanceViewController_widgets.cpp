// The day's performance page: the notes limit (by typing and paste), stars, the close gate at the
// end of the review, the grouping of the day's tasks, paging by calendar day, typed notes kept
// when the page closes or turns to another day, and a record synced in while the page is open.

#include "QuorvaTest.h"
#include "ShellTestFixture.h"

#include "DailyReview.h"
#include "KWCellButton.h"
#include "KWImageButton.h"
#include "KWScrollView.h"
#include "QVCommentInputView.h"
#include "QVDailyPerformanceViewController.h"
#include "QVPlanReviewWindowController.h"
#include "KWNavigationController.h"
#include "QVDailyReviewStatisticsView.h"
#include "QVDBDailyReview.h"
#include "QVDailyReviewViewController.h"
#include "QVDesktopTaskCardParts.h"
#include "QVDesktopWindows.h"
#include "QVShellSync.h"
#include "QVLocalizedString.h"
#include "QVStyledLabel.h"
#include "QVTableView.h"
#include "TaskReviewInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using Page = QVDailyPerformanceViewController;
using ShellTest::localDate;

// Qt Test carries the edit column of notesEdit in a QVariant, so the struct has to be known as a
// metatype for addColumn and QFETCH to take it.
Q_DECLARE_METATYPE(Page::NotesEdit)

namespace {

// Returns the very object that was saved, so a page given it works on the test's own instance. A
// failed save gives null, which lets a caller wrap the call in QVERIFY.
DailyReviewPtr storeReview(const QString &date, qint64 rate, const QString &notes,
                           const QList<TaskReviewInfoPtr> &snapshots = {})
{
    auto review = std::make_shared<DailyReview>();
    review->setDate(date);
    review->setRate(rate);
    review->setNotes(notes);
    review->setTasksReviewInfo(snapshots);
    return QVDatabase::current()->dbDailyReview().save(review, true) ? review : nullptr;
}

// Goes through the database rather than the record a page holds, so a test can tell what was
// written from what is only on screen. Null means the day has no record.
DailyReviewPtr stored(const QString &date)
{
    return QVDatabase::current()->dbDailyReview().findByDateString(date);
}

// The stored notes and rate of a day; "<none>" and -1 without a stored record.
QString storedNotes(const QString &date)
{
    const DailyReviewPtr review = stored(date);
    return review ? review->notes() : QStringLiteral("<none>");
}

// A stored day may have a rate of 0, so a missing record needs a value of its own.
qint64 storedRate(const QString &date)
{
    const DailyReviewPtr review = stored(date);
    return review ? review->rate() : -1;
}

// Gives the same yyyyMMdd form that keys the records, so the page's day compares directly with
// strings such as 20261214.
QString dateOfPage(const Page &page)
{
    return page.currentPerformanceDate().stringWithFormat(QStringLiteral("yyyyMMdd"));
}

// Reads the colour from the label's attributes, not from pixels, and needs an exact match. If the
// page's warning red changes, this value must change with it.
bool tipIsRed(const Page &page)
{
    return page.inputTip()->attributes().foregroundColor == QColor(0xE5, 0x11, 0x11);
}

// A host without a window or navigation controller, used to make the page through the step maker
// alone. Its type decides which kind of page the maker builds, and the refresh requests it
// receives show whether the page has turned.
struct FakeHost : QVPlanReviewHost
{
    ContentType type = ContentType::DailyPerformance;
    // Holds the pages in the order they asked for a refresh. They are borrowed pointers, only
    // compared by address.
    QList<KWViewController *> refreshed;
    ContentType contentType() const override { return type; }
    QWidget *planWindow() const override { return nullptr; }
    KWNavigationController *navigationController() const override { return nullptr; }
    void refreshToolbarButtons(KWViewController *page) override { refreshed << page; }
    void showEditorForItem(const std::shared_ptr<QVObject> &) override {}
    QVItemEditDelegate *editTarget() override { return nullptr; }
    void closeWindow() override {}
};

} // namespace

// The tests build a page over a fresh database with the clock held still, drive it through its
// widgets or its public calls, and then compare both the page and the stored record. Much of the
// behaviour lies in the difference between the two: a star is stored at once, while typed notes
// wait until the page is left or saved.
class tst_QVDailyPerformanceViewController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void notesEdit_data();
    void notesEdit();
    void notesLimitByTypingAndPaste();
    void stars();
    void closeGateAtTheEndOfTheReview();
    void grouping_data();
    void grouping();
    void pagingAcrossClockChange();
    void todayReadAsItIs();
    void dayWithoutRecord();
    void typedNotesKept_data();
    void typedNotesKept();
    void syncedRecordFollowedAndKept_data();
    void syncedRecordFollowedAndKept();
    void taskList();
    void stepPerContentType_data();
    void stepPerContentType();
    void pictures();
};

// Qt Test calls this before every data row as well as every plain test, so no row sees records
// left by another. If the check on the database fails, the test itself does not run.
void tst_QVDailyPerformanceViewController::init()
{
    QuorvaTest::setLocalTimeZone("UTC");
    // Fixes today as 14 December 2026, so 20261214 is today's record and 20261213 yesterday's
    // throughout. The evening hour lies after the 9:00 and 10:00 starts given to tasks of the day.
    QVDate::setFixedNow(localDate(2026, 12, 14, 18, 30));
    QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
}

// Runs after a failed test too, so the Berlin zone and the other fixed dates of
// pagingAcrossClockChange cannot leak into the next test.
void tst_QVDailyPerformanceViewController::cleanup()
{
    QVDate::setFixedNow(QVDate());
    QuorvaTest::setLocalTimeZone("UTC");
}

// The two numbers are the length of the notes before and after an edit. The edit is allowed when
// the new length is at most 10000; the tip's look depends on both lengths, since a refusal can
// start from a full box or from one with room left.
void tst_QVDailyPerformanceViewController::notesEdit_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("next");
    QTest::addColumn<Page::NotesEdit>("edit");
    using T = Page::TipLook;
    QTest::newRow("well below") << 5 << 6 << Page::NotesEdit{true, T::Unchanged};
    QTest::newRow("reaching the limit turns the tip red") << 9999 << 10000 << Page::NotesEdit{true, T::Red};
    // The tip already turned red when the box became full, so refusing one more character has
    // nothing to change.
    QTest::newRow("past a full box: refused, tip kept") << 10000 << 10001 << Page::NotesEdit{false, T::Unchanged};
    QTest::newRow("back below the limit: plain tip") << 10000 << 9999 << Page::NotesEdit{true, T::Plain};
    // Here 9990 + 20 = 10010 is refused while the box still has room, so the tip was plain until
    // now and must turn red to explain the refusal.
    QTest::newRow("a paste past the limit: refused, red") << 9990 << 10010 << Page::NotesEdit{false, T::Red};
    // The length stays at 10000, so replacing text in a full box is allowed; only growing past the
    // limit is refused.
    QTest::newRow("a selection replaced at the limit") << 10000 << 10000 << Page::NotesEdit{true, T::Red};
}

// The judgement needs nothing but the two lengths, so the rule is tested without a page. The
// widget side of the same rule is in notesLimitByTypingAndPaste.
void tst_QVDailyPerformanceViewController::notesEdit()
{
    QFETCH(int, current);
    QFETCH(int, next);
    QFETCH(Page::NotesEdit, edit);
    QCOMPARE(Page::judgeNotesEdit(current, next), edit);
}

// Starts one character short of the limit and crosses it in both directions with real key events:
// 9999 to 10000 turns the tip red, the next key changes nothing, and Backspace returns to 9999 and
// a plain tip.
void tst_QVDailyPerformanceViewController::notesLimitByTypingAndPaste()
{
    Page page(Page::Setting::PerformanceWindow);
    page.setDailyPerformance(storeReview("20261214", 0, QString(9999, 'x')));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    QVCommentInputView *notes = page.notesView();
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QVERIFY(!tipIsRed(page));

    QTest::keyClick(notes, Qt::Key_A);
    QCOMPARE(notes->toPlainText().size(), 10000);
    QVERIFY(tipIsRed(page));
    QTest::keyClick(notes, Qt::Key_B);
    QCOMPARE(notes->toPlainText().size(), 10000);
    QTest::keyClick(notes, Qt::Key_Backspace);
    QCOMPARE(notes->toPlainText().size(), 9999);
    QVERIFY(!tipIsRed(page));

    // Pasting 20 characters into 9990 is refused whole.
    notes->setText(QString(9990, 'x'));
    // With the cursor at the end and nothing selected, the paste is a pure insertion, so the new
    // length would be 9990 + 20.
    notes->moveCursor(QTextCursor::End);
    QVERIFY(!tipIsRed(page));
    QApplication::clipboard()->setText(QString(20, 'p'));
    notes->paste();
    QCOMPARE(notes->toPlainText().size(), 9990);
    QVERIFY(tipIsRed(page));
    // The record held 9999 characters when the page was opened. It now has 9990, so the record in
    // memory follows the text box without any closing or saving, and the refused paste did not
    // reach it.
    QCOMPARE(page.dailyPerformance()->notes().size(), 9990);
}

// Clicking an unlit star sets the rate to its number; clicking the highest lit star lowers the
// rate by one. Each click is written to the store immediately, which is why the stored rate is
// checked without closing the page.
void tst_QVDailyPerformanceViewController::stars()
{
    Page page(Page::Setting::EndOfReview);
    page.setDailyPerformance(storeReview("20261214", 0, "notes"));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    const QList<KWCellButton *> stars = page.starButtons();
    QCOMPARE(stars.size(), Page::StarCount);

    QTest::mouseClick(stars[2], Qt::LeftButton);   // star 3 turns on
    QCOMPARE(page.dailyPerformance()->rate(), 3);
    QCOMPARE(storedRate("20261214"), 3);
    QList<bool> lit;
    for (KWCellButton *star : stars)
        lit << star->isChecked();
    // The stars light from the left up to the rate, so a rate of 3 lights the first three of the
    // five.
    QCOMPARE(lit, (QList<bool>{true, true, true, false, false}));

    QTest::mouseClick(stars[2], Qt::LeftButton);   // star 3 turns off
    QCOMPARE(page.dailyPerformance()->rate(), 2);
    QCOMPARE(storedRate("20261214"), 2);
    QVERIFY(!stars[2]->isChecked() && stars[1]->isChecked());
}

// At the end of the review the window may close only once the day has notes or a rate. The record
// starts with neither and is not stored beforehand, so the first stored notes can only come from
// the page itself.
void tst_QVDailyPerformanceViewController::closeGateAtTheEndOfTheReview()
{
    auto record = std::make_shared<DailyReview>();
    record->setDate("20261214");
    record->setTasksReviewInfo(QList<TaskReviewInfoPtr>{});
    Page page(Page::Setting::EndOfReview);
    page.setDailyPerformance(record);
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    // Moves the view away from the top, so that the 0 checked after the refusal shows the page
    // scrolling back to the notes.
    page.scrollView()->verticalScrollBar()->setValue(200);

    QVERIFY(!page.windowShouldClose());
    QVERIFY(page.errorTip()->isVisible());
    // Focus may arrive only after the event loop has run, so the check is repeated for a while
    // instead of made once.
    QTRY_VERIFY(page.notesView()->hasFocus());
    QCOMPARE(page.scrollView()->verticalScrollBar()->value(), 0);

    // Without Shift the key types a lower-case w. The error tip disappears with the typing itself,
    // before the next attempt to close.
    QTest::keyClick(page.notesView(), Qt::Key_W);
    QVERIFY(!page.errorTip()->isVisible());
    QVERIFY(page.windowShouldClose());
    QCOMPARE(storedNotes("20261214"), QStringLiteral("w"));   // kept on closing

    // A star alone also lets the window close.
    page.notesView()->setText(QString());
    // The gate judges what the page holds now: the w stored by the previous close does not help
    // once the box is empty again.
    QVERIFY(!page.windowShouldClose());
    QTest::mouseClick(page.starButtons().first(), Qt::LeftButton);
    QVERIFY(!page.errorTip()->isVisible());
    QVERIFY(page.windowShouldClose());

    // The performance window closes whatever the record holds.
    Page window(Page::Setting::PerformanceWindow);
    // No rate and no notes, the same state that the end of the review refuses to close with.
    window.setDailyPerformance(storeReview("20261213", 0, QString()));
    QVERIFY(window.windowShouldClose());
}

// Being trashed or no longer stored comes first and leaves the task out, even if its snapshot is
// completed. Then completion in the snapshot decides, and only for the remaining tasks does the
// start day separate uncompleted from deferred.
void tst_QVDailyPerformanceViewController::grouping_data()
{
    // The snapshot's state, whether the task is still stored, its start in days from today
    // (none: 99) and the group the page puts it in (u, c, d or - for none).
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("trashed");
    QTest::addColumn<bool>("storedTask");
    QTest::addColumn<int>("startDays");
    QTest::addColumn<QString>("group");
    QTest::newRow("started today") << false << false << true << 0 << "u";
    QTest::newRow("started yesterday") << false << false << true << -1 << "u";
    QTest::newRow("starts tomorrow") << false << false << true << 1 << "d";
    QTest::newRow("no start") << false << false << true << 99 << "d";
    // The stored task is open and only the snapshot is completed, so this row shows that the
    // snapshot decides for a record handed to the page.
    QTest::newRow("completed, reopened since") << true << false << true << 0 << "c";
    QTest::newRow("trashed snapshot") << false << true << true << 0 << "-";
    QTest::newRow("no longer stored") << true << false << false << 0 << "-";
}

void tst_QVDailyPerformanceViewController::grouping()
{
    QFETCH(bool, completed);
    QFETCH(bool, trashed);
    QFETCH(bool, storedTask);
    QFETCH(int, startDays);
    QFETCH(QString, group);

    // A completed task always present, to see the others beside it.
    const TaskPtr done = ShellTest::storeTask("done", QVTaskAttributeNext);
    auto doneInfo = TaskReviewInfo::copyDataFromTask(*done);
    doneInfo->setCompleted(localDate(2026, 12, 14, 9, 0));

    // Built by hand instead of with storeTask, because one row needs a snapshot of a task that
    // never reaches the store.
    auto task = std::make_shared<Task>();
    task->setUuid(ShellTest::newUuid());
    task->setTitle("probe");
    task->setAttribute(QVTaskAttributeNext);
    if (startDays != 99)
        task->setStartAt(QVDate::daySinceToday(startDays).dateAtHour(9, 0, 0));
    if (storedTask)
        QVERIFY(QVDatabase::current()->dbTask().save(task, true));
    // The snapshot is taken first and then marked as completed or trashed, so those states exist
    // only in the snapshot and the stored task stays open.
    auto info = TaskReviewInfo::copyDataFromTask(*task);
    if (completed)
        info->setCompleted(localDate(2026, 12, 14, 8, 0));   // earlier than the other
    if (trashed)
        info->setTrashed(localDate(2026, 12, 14, 8, 0));

    Page page(Page::Setting::PerformanceWindow);
    page.setDailyPerformance(storeReview("20261214", 1, "n", {doneInfo, info}));
    const Page::TaskGroups groups = page.taskGroups();
    const auto titles = [](const QList<TaskPtr> &tasks) {
        QStringList list;
        for (const TaskPtr &t : tasks)
            list << t->title();
        return list;
    };
    QCOMPARE(titles(groups.uncompleted), group == "u" ? QStringList{"probe"} : QStringList{});
    // The record lists done before probe, yet probe is expected first: it was completed at 8:00
    // and done at 9:00, so the group follows the completion time and not the order of the record.
    QCOMPARE(titles(groups.completed), group == "c" ? (QStringList{"probe", "done"}) : QStringList{"done"});
    QCOMPARE(titles(groups.deferred), group == "d" ? QStringList{"probe"} : QStringList{});

    // The statistics must be fed from the same groups and the same record object, or the figures
    // would disagree with the task list.
    QVDailyReviewStatisticsView *statistics = page.statisticsView();
    QCOMPARE(statistics->completedCount(), groups.completed.size());
    QCOMPARE(statistics->uncompletedCount(), groups.uncompleted.size());
    QCOMPARE(statistics->deferredCount(), groups.deferred.size());
    QCOMPARE(statistics->performance(), page.dailyPerformance());
}

// Walks back and forth over the days of a clock change. Stepping by 24 hours would fail here:
// midnight on 30 March less 24 hours is 23:00 on 28 March, which skips the 29th.
void tst_QVDailyPerformanceViewController::pagingAcrossClockChange()
{
    // Summer time begins in Berlin on 29 March 2026: that day has 23 hours.
    QuorvaTest::setLocalTimeZone("Europe/Berlin");
    QVDate::setFixedNow(localDate(2026, 3, 30, 12, 0));
    QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
    // Each record's notes are its own date, so the walk below shows at once whether the page's day
    // and the record it loaded belong together.
    for (const char *day : {"20260327", "20260328", "20260329", "20260330"})
        QVERIFY(storeReview(day, 1, QString::fromLatin1(day)));

    Page page(Page::Setting::PerformanceWindow);
    QSignalSpy bars(&page, &Page::barsNeedRefresh);
    page.setDailyPerformance(stored("20260330"));
    // Today is the last day that can be shown: the next button is neither offered nor enabled, and
    // a direct call changes nothing and emits no refresh.
    QVERIFY(!page.toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop).contains(QVToolbarItemIdentifierTopBarNextButton));
    QCOMPARE(page.toolbarEnabledOfButton(QVToolbarItemIdentifierTopBarNextButton), false);
    page.showNextDay();   // nothing after today
    QCOMPARE(dateOfPage(page), QStringLiteral("20260330"));
    QCOMPARE(bars.count(), 0);

    QStringList walked;
    for (int i = 0; i < 3; ++i) {
        page.toolbarDidClickPrevButton(nullptr);
        walked << dateOfPage(page) + "=" + (page.dailyPerformance() ? page.dailyPerformance()->notes() : "<none>");
    }
    for (int i = 0; i < 3; ++i) {
        page.toolbarDidClickNextButton(nullptr);
        walked << dateOfPage(page) + "=" + (page.dailyPerformance() ? page.dailyPerformance()->notes() : "<none>");
    }
    QCOMPARE(walked, (QStringList{"20260329=20260329", "20260328=20260328", "20260327=20260327",
                                  "20260328=20260328", "20260329=20260329", "20260330=20260330"}));
    // Three steps back and three forward give one signal each; the refused step at the start added
    // none.
    QCOMPARE(bars.count(), 6);
    QVERIFY(page.toolbarAnswers(QVToolbarAction::ClickPrev));

    // Autumn: 25 October 2026 has 25 hours.
    QVDate::setFixedNow(localDate(2026, 10, 26, 0, 30));
    QCOMPARE(Page::calendarDayFrom(localDate(2026, 10, 26), -1), localDate(2026, 10, 25));
    QCOMPARE(Page::calendarDayFrom(localDate(2026, 10, 25), -1), localDate(2026, 10, 24));
    QCOMPARE(Page::calendarDayFrom(localDate(2026, 10, 24), 1), localDate(2026, 10, 25));
    // Adding 24 hours to midnight on the 25th would reach only 23:00 of the same day, so the step
    // has to count calendar days.
    QCOMPARE(Page::calendarDayFrom(localDate(2026, 10, 25), 1), localDate(2026, 10, 26));
}

// Today's record shows today's tasks as they are now, in the window's first page and when paged
// back to: a task completed after the record was stored counts as completed. Other days keep
// their stored snapshots.
void tst_QVDailyPerformanceViewController::todayReadAsItIs()
{
    const TaskPtr task = ShellTest::storeTask("probe", QVTaskAttributePlan,
                                              [](Task &t) { t.setStartAt(QVDate::todayWithHour(9, 0)); });
    const TaskPtr other = ShellTest::storeTask("other", QVTaskAttributePlan,
                                               [](Task &t) { t.setStartAt(QVDate::todayWithHour(10, 0)); });
    // Both snapshots are taken while the tasks are open. The completion saved further down is
    // therefore known only to the stored task, and a page that trusted the snapshots would still
    // show probe as uncompleted.
    QVERIFY(storeReview("20261214", 3, "kept", {TaskReviewInfo::copyDataFromTask(*task),
                                                 TaskReviewInfo::copyDataFromTask(*other)}));
    QVERIFY(storeReview("20261213", 1, "yesterday", {TaskReviewInfo::copyDataFromTask(*other)}));
    task->setCompleted(QVDate::now());
    QVERIFY(QVDatabase::current()->dbTask().save(task, true));
    const auto titles = [](const QList<TaskPtr> &tasks) {
        QStringList list;
        for (const TaskPtr &t : tasks)
            list << t->title();
        return list;
    };

    Page page(Page::Setting::PerformanceWindow);
    page.setDailyPerformance(stored("20261213"));
    // The task other starts on 14 December, the day after this record, and still counts as
    // uncompleted, so a start later than the record's own day does not make it deferred.
    QCOMPARE(titles(page.taskGroups().uncompleted), QStringList{"other"});
    page.showNextDay();
    QCOMPARE(dateOfPage(page), QStringLiteral("20261214"));
    QCOMPARE(titles(page.taskGroups().completed), QStringList{"probe"});
    QCOMPARE(titles(page.taskGroups().uncompleted), QStringList{"other"});
    QCOMPARE(page.statisticsView()->completedCount(), 1);
    // Only the tasks are read anew for today; the rate and notes still come from the stored
    // record.
    QCOMPARE(page.dailyPerformance()->rate(), 3);
    QCOMPARE(page.dailyPerformance()->notes(), QStringLiteral("kept"));

    // The window controller gets its first page from the registered maker, so the step must be
    // installed before create. It is taken out again right after, before a failing check could
    // leave it behind for other tests.
    Page::installStep();
    QVPlanReviewWindowController *window
        = QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType::DailyPerformance, nullptr);
    QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, {});
    QVERIFY(window);
    // A guarded pointer becomes null if the window is deleted elsewhere, and deleting null does
    // nothing.
    QPointer<QWidget> shown = window->planWindow();
    auto *first = qobject_cast<Page *>(window->navigationController()->topViewController());
    QVERIFY(first);
    QCOMPARE(titles(first->taskGroups().completed), QStringList{"probe"});
    QCOMPARE(first->dailyPerformance()->notes(), QStringLiteral("kept"));
    delete shown.data();
}

// Only today has a record here, so one step back reaches an empty day. The controls for editing
// must vanish with the record, and come back with it on the way forward.
void tst_QVDailyPerformanceViewController::dayWithoutRecord()
{
    Page page(Page::Setting::PerformanceWindow);
    page.setDailyPerformance(storeReview("20261214", 4, "today"));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    page.showPreviousDay();
    QCOMPARE(dateOfPage(page), QStringLiteral("20261213"));
    QVERIFY(!page.dailyPerformance());
    QVERIFY(page.noRecordText()->isVisible());
    QVERIFY(!page.notesView()->isVisible());
    QVERIFY(!page.statisticsView()->isVisible());
    QVERIFY(!page.starButtons().first()->isVisible());
    QVERIFY(!page.saveButton()->isVisible());
    // Without a record the document is exactly as high as the visible area, so there is nothing to
    // scroll.
    QCOMPARE(page.documentView()->height(), page.scrollView()->viewport()->height());
    QVERIFY(page.toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop).contains(QVToolbarItemIdentifierTopBarNextButton));
    QVERIFY(!stored("20261213"));   // looking at a day stores nothing

    page.showNextDay();
    QVERIFY(page.notesView()->isVisible());
    QVERIFY(page.dailyPerformance());
    QCOMPARE(page.dailyPerformance()->notes(), QStringLiteral("today"));
}

// Four ways to leave or save the page, all expected to store the same text. The two window calls
// are made separately, so each has to store the notes on its own.
void tst_QVDailyPerformanceViewController::typedNotesKept_data()
{
    QTest::addColumn<QString>("leave");
    QTest::newRow("closing") << "close";
    QTest::newRow("window closes") << "willClose";
    QTest::newRow("paging back") << "prev";
    QTest::newRow("Ctrl+S") << "save";
}

void tst_QVDailyPerformanceViewController::typedNotesKept()
{
    QFETCH(QString, leave);
    storeReview("20261213", 2, "yesterday");
    Page page(Page::Setting::PerformanceWindow);
    page.setDailyPerformance(storeReview("20261214", 3, "old"));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    page.notesView()->setFocus();
    page.notesView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page.notesView(), " and new");
    // Typing alone does not write to the store; without this check the later comparison could not
    // tell which action saved the text.
    QCOMPARE(storedNotes("20261214"), QStringLiteral("old"));

    if (leave == "close")
        QVERIFY(page.windowShouldClose());
    else if (leave == "willClose")
        page.windowWillClose();
    else if (leave == "save")
        QTest::keyClick(page.notesView(), Qt::Key_S, Qt::ControlModifier);
    else
        page.showPreviousDay();
    QCOMPARE(storedNotes("20261214"), QStringLiteral("old and new"));
    // Saving the notes must carry the rate along unchanged, and the notes must go to the day they
    // were typed on, not to the day the page turns to.
    QCOMPARE(storedRate("20261214"), 3);
    QCOMPARE(storedNotes("20261213"), QStringLiteral("yesterday"));
}

// Another computer's rate and notes of today come in by a sync while the performance window, or
// the review window at its last page, is open: the page shows them unless the user is editing the
// notes, and leaving it (closing, paging back) writes only an edit of the user's, so the pulled
// record stays in the store.
void tst_QVDailyPerformanceViewController::syncedRecordFollowedAndKept_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<QString>("edit");    // none, before (typed, not saved, when the sync comes), after
    QTest::addColumn<QString>("leave");   // close, prev
    QTest::addColumn<QString>("shown");   // the notes shown after the sync
    QTest::addColumn<QString>("kept");    // the stored notes after leaving
    const int window = int(QVPlanReviewHost::ContentType::DailyPerformance);
    const int review = int(QVPlanReviewHost::ContentType::DailyReview);
    const QString pulled = QStringLiteral("Good day from A - B adds a line");
    QTest::newRow("untouched, closed") << window << "none" << "close" << pulled << pulled;
    QTest::newRow("untouched, paged back") << window << "none" << "prev" << pulled << pulled;
    QTest::newRow("edited after the sync") << window << "after" << "close" << pulled << pulled + "!";
    // The user's unsaved text wins over the pulled notes, both on screen and in the store after
    // closing. The pulled rate is still taken over, as the test checks for every row.
    QTest::newRow("being edited when the sync comes")
        << window << "before" << "close" << QStringLiteral("Good day from A!") << QStringLiteral("Good day from A!");
    QTest::newRow("review's last page, untouched") << review << "none" << "close" << pulled << pulled;
}

void tst_QVDailyPerformanceViewController::syncedRecordFollowedAndKept()
{
    QFETCH(int, contentType);
    QFETCH(QString, edit);
    QFETCH(QString, leave);
    QFETCH(QString, shown);
    QFETCH(QString, kept);
    QVERIFY(storeReview("20261214", 4, "Good day from A"));
    // Declared before the two guards, so it is destroyed last: the window goes first, then the
    // installed parts and makers are withdrawn, and only then does this object end.
    QVDesktopTaskCardParts parts;
    QVTaskCardParts::install(&parts);
    QVDailyReviewViewController::installStep();
    Page::installStep();
    const auto uninstall = qScopeGuard([] {
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, {});
        QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyReview, {});
        QVTaskCardParts::install(nullptr);
    });
    QVPlanReviewWindowController *controller
        = QVPlanReviewWindowController::create(QVPlanReviewHost::ContentType(contentType), nullptr);
    // Closing the window may also delete it, in which case the guard below finds null and does
    // nothing.
    QPointer<QWidget> window = controller->planWindow();
    const auto remove = qScopeGuard([&window] { delete window.data(); });
    window->resize(760, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An empty review walk goes to the day's performance at once.
    Page *page = nullptr;
    // In the review case the first page on top can be another one, for which the cast gives null,
    // so the assignment is repeated until the performance page appears. The inner parentheses keep
    // the assignment a single expression for the macro.
    QTRY_VERIFY((page = qobject_cast<Page *>(controller->navigationController()->topViewController())));
    QCOMPARE(page->notesView()->text(), QStringLiteral("Good day from A"));
    const auto type = [page](const QString &text) {
        page->notesView()->setFocus();
        page->notesView()->moveCursor(QTextCursor::End);
        QTest::keyClicks(page->notesView(), text);
    };
    if (edit == "before")
        type("!");

    // The pull stores the other computer's record as the sync applier does; the program then
    // tells its windows that the pass ended.
    auto pulled = std::make_shared<DailyReview>(*stored("20261214"));
    // Differs from the stored 4, so both the page and the store show whether the pulled rate was
    // kept or overwritten by the page's older copy.
    pulled->setRate(2);
    pulled->setNotes("Good day from A - B adds a line");
    // The other computer's review walk also listed a task this one does not hold.
    Task reviewedElsewhere;
    reviewedElsewhere.setUuid(QStringLiteral("task-of-b"));
    pulled->setTasksReviewInfo(QList<TaskReviewInfoPtr>{TaskReviewInfo::copyDataFromTask(reviewedElsewhere)});
    QVERIFY(QVDatabase::current()->dbDailyReview().save(pulled, true));
    QVShellSyncResult result{200};
    result.dailyReviewsUpdated = true;
    // The call names neither the page nor its window, so the notice has to find the open windows
    // by itself.
    QVDesktopWindows().applicationDidSyncData(result);
    QCOMPARE(page->notesView()->text(), shown);
    // Holds in the row with unsaved typing too: the edit protects the notes, not the stars.
    QCOMPARE(page->dailyPerformance()->rate(), 2);
    QList<bool> lit;
    for (KWCellButton *star : page->starButtons())
        lit << star->isChecked();
    QCOMPARE(lit, (QList<bool>{true, true, false, false, false}));
    if (edit == "after")
        type("!");

    if (leave == "prev")
        page->showPreviousDay();
    else
        QVERIFY(window->close());
    QCOMPARE(storedNotes("20261214"), kept);
    // A page that wrote back its whole old record on leaving would bring the 4 back here.
    QCOMPARE(storedRate("20261214"), 2);
    // The day's reviewed tasks are the stored record's, never the list the page showed.
    const std::optional<QList<TaskReviewInfoPtr>> reviewed = stored("20261214")->tasksReviewInfo();
    QVERIFY(reviewed && reviewed->size() == 1);
    QCOMPARE(reviewed->first()->uuid(), QStringLiteral("task-of-b"));
}

// Opens, folds and closes the list of tasks, and checks after each step that the statistics move
// with whatever lies above them.
void tst_QVDailyPerformanceViewController::taskList()
{
    const TaskPtr done = ShellTest::storeTask("done", QVTaskAttributeNext);
    auto doneInfo = TaskReviewInfo::copyDataFromTask(*done);
    doneInfo->setCompleted(localDate(2026, 12, 14, 9, 0));
    const TaskPtr later = ShellTest::storeTask("later", QVTaskAttributeNext);
    storeReview("20261213", 1, "n");
    Page page(Page::Setting::PerformanceWindow, QRect(0, 0, 720, 900));
    // The task later has no start and is deferred. It comes first in the record, so the expected
    // group names also show that the order of groups does not depend on the record.
    page.setDailyPerformance(storeReview("20261214", 2, "n", {TaskReviewInfo::copyDataFromTask(*later), doneInfo}));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    // Empty groups are left out; the order is uncompleted, completed, deferred.
    QCOMPARE(page.groupNames(), (QStringList{QVLocalizedString("completed"), QVLocalizedString("deferred")}));
    const int statisticsTop = page.statisticsView()->y();

    QTest::mouseClick(page.showTasksButton(), Qt::LeftButton);
    QVTableView *table = page.tasksTable();
    QVERIFY(table && table->isVisible() && page.tasksPanel()->isVisible());
    QCOMPARE(page.showTasksButton()->text(), QVLocalizedString("hide_tasks"));
    const int tableHeight = table->height();
    // Two tasks in two groups must take at least 2 * 48 + 2 * 36 = 168 in height.
    QVERIFY(tableHeight >= 2 * 48 + 2 * 36);
    // The panel wraps the table and the statistics move below it.
    QCOMPARE(page.tasksPanel()->height(), tableHeight + 18);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the first row
    // below it; the gap of 30 counts from there.
    QCOMPARE(page.statisticsView()->y(), page.tasksPanel()->geometry().bottom() + 1 + 30);
    QVERIFY(page.statisticsView()->y() > statisticsTop);
    QVERIFY(ShellTest::grabToPng(page.view(), "daily-performance-tasks"));

    // Folding a group shortens the list and pulls the statistics up.
    table->toggleSectionFold(0);
    QVERIFY(table->height() < tableHeight);
    QCOMPARE(page.statisticsView()->y(), page.tasksPanel()->geometry().bottom() + 1 + 30);

    // Another day folds the list away.
    page.showPreviousDay();
    QVERIFY(!table->isVisible() && !page.tasksPanel()->isVisible());
    QCOMPARE(page.showTasksButton()->text(), QVLocalizedString("show_tasks"));
    // With the panel hidden the statistics hang from the save button instead, at the same distance
    // of 30.
    QCOMPARE(page.statisticsView()->y(), page.saveButton()->geometry().bottom() + 1 + 30);
}

// The performance window offers the previous day but no next one, because the record shown is
// today's. At the end of the review only the title remains.
void tst_QVDailyPerformanceViewController::stepPerContentType_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<QStringList>("topItems");
    QTest::newRow("performance window") << int(QVPlanReviewHost::ContentType::DailyPerformance)
        << QStringList{QVToolbarItemIdentifierSubTitleLabel, QVToolbarItemIdentifierTitleLabel,
                       QVToolbarItemIdentifierTopBarPrevButton};
    QTest::newRow("end of the review") << int(QVPlanReviewHost::ContentType::DailyReview)
                                       << QStringList{QVToolbarItemIdentifierTitleLabel};
}

void tst_QVDailyPerformanceViewController::stepPerContentType()
{
    QFETCH(int, contentType);
    QFETCH(QStringList, topItems);
    storeReview("20261213", 1, "yesterday");
    // Declared before the page that is given its address, so it is still alive when the page is
    // destroyed.
    FakeHost host;
    host.type = QVPlanReviewHost::ContentType(contentType);
    Page::installStep();
    QVPlanReviewSteps::Args args;
    args.host = &host;
    args.frame = QRect(0, 0, 700, 500);
    args.record = storeReview("20261214", 0, QString());
    const KWViewControllerPtr made = QVPlanReviewSteps::make(QVPlanReviewSteps::Step::DailyPerformance, args);
    QVPlanReviewSteps::setMaker(QVPlanReviewSteps::Step::DailyPerformance, {});
    auto *page = qobject_cast<Page *>(made.get());
    QVERIFY(page);
    QCOMPARE(page->view()->size(), QSize(700, 500));
    // Compares pointers: the page must use the record it was handed, not a copy read from the
    // store.
    QCOMPARE(page->dailyPerformance(), args.record);
    QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierTop), topItems);
    QCOMPARE(page->toolbarAllowedItemIdentifiers(QVToolbarIdentifierBottom), QStringList{});
    QCOMPARE(page->toolbarShouldHideBottombar(), true);
    // The record has no rate and no notes, so only the performance window may close; the end of
    // the review refuses.
    QCOMPARE(page->windowShouldClose(), host.type == QVPlanReviewHost::ContentType::DailyPerformance);

    // Called directly even where the button is not offered, so the page itself must ignore it at
    // the end of the review.
    page->toolbarDidClickPrevButton(nullptr);
    if (host.type == QVPlanReviewHost::ContentType::DailyPerformance) {
        QCOMPARE(host.refreshed, (QList<KWViewController *>{page}));
        QVERIFY(page->dailyPerformance());
        QCOMPARE(page->dailyPerformance()->notes(), QStringLiteral("yesterday"));
    } else {
        // The review's last page does not page.
        QVERIFY(host.refreshed.isEmpty());
        QCOMPARE(page->dailyPerformance(), args.record);
    }
}

// Saves pictures of the page with one task in each group, and of a day without a record. The
// checks in between cover the layout at two widths.
void tst_QVDailyPerformanceViewController::pictures()
{
    const TaskPtr done = ShellTest::storeTask("done", QVTaskAttributeNext);
    auto doneInfo = TaskReviewInfo::copyDataFromTask(*done);
    doneInfo->setCompleted(localDate(2026, 12, 14, 9, 0));
    // The times are set on the snapshot alone, not on the stored task.
    doneInfo->setEstimatedTime(90);
    doneInfo->setSpentTime(45);
    const TaskPtr open = ShellTest::storeTask("open", QVTaskAttributePlan,
                                              [](Task &t) { t.setStartAt(localDate(2026, 12, 14, 9, 0)); });
    const TaskPtr later = ShellTest::storeTask("later", QVTaskAttributeNext);
    storeReview("20261214", 3, "A good day.",
                {doneInfo, TaskReviewInfo::copyDataFromTask(*open), TaskReviewInfo::copyDataFromTask(*later)});
    Page page(Page::Setting::PerformanceWindow, QRect(0, 0, 720, 1300));
    page.setDailyPerformance(stored("20261214"));
    page.view()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.view()));
    // The page follows the width of its scrolled area.
    QCOMPARE(page.statisticsView()->width(), page.scrollView()->viewport()->width() - 40);
    page.view()->resize(900, 1300);
    // No events are processed between the resize and this check, so the page has to lay itself out
    // during the resize itself.
    QCOMPARE(page.statisticsView()->width(), page.scrollView()->viewport()->width() - 40);
    QCOMPARE(page.notesView()->width(), page.scrollView()->viewport()->width() - 40);
    QVERIFY(ShellTest::grabToPng(page.view(), "daily-performance"));
    page.showPreviousDay();
    QVERIFY(ShellTest::grabToPng(page.view(), "daily-performance-no-record"));
}

// The test class is defined in this source file, so its generated moc code has to be included
// here, after the class.
QUORVA_TEST_MAIN(tst_QVDailyPerformanceViewController)
#include "tst_QVDailyPerformanceViewController_widgets.moc"
