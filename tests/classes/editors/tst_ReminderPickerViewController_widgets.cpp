// The reminder picker: the offsets offered for a start, the proposed date, the rows of reminders
// set elsewhere, the limit of five, the check boxes, what save writes and in which order, the
// minute cut on the night the clocks go back, and the save when its popup closes.

#include "ReminderPickerViewController.h"

#include "KXMoveableWindow.h"
#include "LegacyRepeater.h"
#include "QVAlertUtils.h"
#include "QVDateTimePickerViewController.h"
#include "QVDropWindowManager.h"
#include "QVKeys.h"
#include "Reminder.h"
#include "ShellTestFixture.h"

#include "QuorvaTest.h"
#include "QuorvaTestAlerts.h"

#include <QPushButton>
#include <QLabel>
#include <QTableView>
#include <QtTest>

namespace {

QStringList &s_alerts = QuorvaTest::RecordingAlertView::messages();

QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}


TaskPtr makeTask(const QVDate &start, bool repeats = false)
{
    auto task = std::make_shared<Task>();
    task->setAttribute(start.isValid() ? QVTaskAttributePlan : QVTaskAttributeNext);
    task->setAllday(false);
    task->setStartAt(start);
    if (repeats) {
        auto rule = std::make_shared<LegacyRepeater>();
        rule->setMode(QVStrRepeaterModeDaily);
        rule->setCycle(1);
        task->setLegacyRepeater(rule);
    }
    return task;
}

ReminderPtr reminderAt(const QVDate &time, bool relative)
{
    ReminderPtr reminder = Reminder::initWithDefault();
    reminder->setUuid(QStringLiteral("r-%1").arg(time.timeIntervalSince1970()));
    if (relative)
        reminder->setRelativeReminder();
    else
        reminder->setAbsoluteReminder();
    reminder->setTime(time);
    return reminder;
}

QStringList describe(const Task &task)
{
    QStringList lines;
    for (const ReminderPtr &reminder : task.reminders())
        lines << QStringLiteral("%1 %2").arg(QLatin1String(reminder->isRelative() ? "rel" : "abs"),
                                             reminder->time().stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return lines;
}

// Clicks the check box of a row as the user does.
void clickCheckBox(ReminderPickerViewController &picker, int row)
{
    QTableView *table = picker.tableView();
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QVReminderPickerCell::checkBoxRect(cell).center());
}

} // namespace

class tst_ReminderPickerViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVAlertUtils::setAlertViewClass<QuorvaTest::RecordingAlertView>(); }
    void cleanupTestCase() { QVAlertUtils::setAlertViewClass(nullptr); }
    void init()
    {
        s_alerts.clear();
        QVDate::setFixedNow(local(2026, 12, 14, 10, 20));
    }
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
        QuorvaTest::setLocalTimeZone("UTC");
    }

    void offeredOffsets_data()
    {
        QTest::addColumn<int>("minutesAhead");   // start − now; INT_MIN: no start
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<QList<qint64>>("offered");
        QTest::newRow("45 minutes ahead") << 45 << false << QList<qint64>{0, 10, 15, 30};
        QTest::newRow("exactly an hour ahead") << 60 << false << QList<qint64>{0, 10, 15, 30, 60};
        QTest::newRow("two days ahead") << 2880 << false << QList<qint64>{0, 10, 15, 30, 60, 120, 720, 1440, 2880};
        QTest::newRow("started a minute ago") << -1 << false << QList<qint64>{};
        QTest::newRow("repeating, started a day ago") << -1440 << true
                                                      << QList<qint64>{0, 10, 15, 30, 60, 120, 720, 1440, 2880};
        QTest::newRow("no start") << INT_MIN << false << QList<qint64>{};
    }
    void offeredOffsets()
    {
        QFETCH(int, minutesAhead);
        QFETCH(bool, repeats);
        QFETCH(QList<qint64>, offered);
        const QVDate start = minutesAhead == INT_MIN ? QVDate() : QVDate::now().addSomeMinites(minutesAhead);
        const TaskPtr task = makeTask(start, repeats);   // the editor's working copy: the picker does not keep it
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QCOMPARE(picker.relReminders(), offered);
        QCOMPARE(picker.showRelReminders(), offered);
        QCOMPARE(picker.numberOfRows(), int(offered.size()));
    }

    void proposedDate_data()
    {
        QTest::addColumn<double>("startSeconds");   // 0: no start
        QTest::addColumn<double>("proposedSeconds");
        QTest::newRow("start passed: next whole hour") << QuorvaTest::localSeconds(2026, 12, 14, 9)
                                                       << QuorvaTest::localSeconds(2026, 12, 14, 11);
        QTest::newRow("tomorrow 09:00: 08:55") << QuorvaTest::localSeconds(2026, 12, 15, 9)
                                               << QuorvaTest::localSeconds(2026, 12, 15, 8, 55);
        QTest::newRow("no start: next whole hour") << 0.0 << QuorvaTest::localSeconds(2026, 12, 14, 11);
    }
    void proposedDate()
    {
        QFETCH(double, startSeconds);
        QFETCH(double, proposedSeconds);
        const QVDate start = startSeconds ? QVDate::fromTimeIntervalSince1970(startSeconds) : QVDate();
        const QVDate proposed = QVDate::fromTimeIntervalSince1970(proposedSeconds);
        const TaskPtr task = makeTask(start);
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QCOMPARE(picker.proposedDate(), proposed);
    }

    // A reminder set elsewhere (5 minutes before; two days before a start an hour away) shows as
    // a ticked row after the offered ones.
    void chosenElsewhereShowsTicked()
    {
        const QVDate start = local(2026, 12, 14, 11, 20);
        const TaskPtr task = makeTask(start);
        task->setReminders({reminderAt(start.addSomeMinites(-2880), true), reminderAt(start.addSomeMinites(-5), true)});
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QCOMPARE(picker.selectedRelReminders(), (QList<qint64>{5, 2880}));
        QCOMPARE(picker.showRelReminders(), (QList<qint64>{0, 10, 15, 30, 60, 5, 2880}));
        QVERIFY(!picker.isRowChecked(0));
        QVERIFY(picker.isRowChecked(5));
        QVERIFY(picker.isRowChecked(6));
        QCOMPARE(picker.titleForRow(0), QStringLiteral("At start time"));
        QCOMPARE(picker.tableView()->model()->rowCount(), 7);
    }

    // A reminder before now (the all-day switch leaves "At start time" of a task for today at the
    // past midnight; a date that has passed) is drawn in red, and an offset before now cannot be
    // ticked again once unticked. A repeating task's is not marked: its later instances remind.
    void pastReminderIsRedAndNotTicked_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("at start time, all day today") << true;
        QTest::newRow("a date an hour ago") << false;
    }

    void pastReminderIsRedAndNotTicked()
    {
        QFETCH(bool, relative);
        const QVDate start = local(2026, 12, 14);   // now is 10:20 that day
        const TaskPtr task = makeTask(start);
        task->setAllday(true);
        task->setReminders({reminderAt(relative ? start : local(2026, 12, 14, 9, 20), relative)});
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        QCOMPARE(picker.numberOfRows(), 1);
        QVERIFY(picker.isRowChecked(0));
        QVERIFY(picker.isPastRow(0));
        QCOMPARE(picker.tableView()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        if (relative) {
            clickCheckBox(picker, 0);
            QVERIFY(picker.selectedRelReminders().isEmpty());
            clickCheckBox(picker, 0);
            QVERIFY(picker.selectedRelReminders().isEmpty());
            QVERIFY(!picker.isRowChecked(0));

            const TaskPtr repeating = makeTask(start, true);
            repeating->setAllday(true);
            repeating->setReminders({reminderAt(start, true)});
            picker.setTask(repeating);
            picker.initBinding();
            QCOMPARE(picker.showRelReminders().first(), qint64(0));
            QVERIFY(!picker.isPastRow(0));
            QVERIFY(!picker.tableView()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
        }
    }

    // Three absolute reminders and two chosen offsets fill the task: another offset or the add
    // picker is refused with the alert; unticking one offset allows either again.
    void limitOfFive()
    {
        const QVDate start = local(2026, 12, 16, 9);
        const TaskPtr task = makeTask(start);
        task->setReminders({reminderAt(start.addSomeMinites(-10), true), reminderAt(start.addSomeMinites(-60), true),
                            reminderAt(local(2026, 12, 15, 8), false), reminderAt(local(2026, 12, 15, 9), false),
                            reminderAt(local(2026, 12, 15, 10), false)});
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        QCOMPARE(int(picker.absReminders().size()), 3);
        const int offset15 = 3 + 2;   // rows: 3 absolute, then 0, 10, 15, ...
        clickCheckBox(picker, offset15);
        QCOMPARE(s_alerts, QStringList{QStringLiteral("A task can have at most 5 reminders.")});
        QCOMPARE(picker.selectedRelReminders(), (QList<qint64>{10, 60}));
        QVERIFY(!picker.hasChangedReminder());
        QVERIFY(!picker.isRowChecked(offset15));
        picker.showMenu();
        QCOMPARE(int(s_alerts.size()), 2);
        QVERIFY(!picker.addButton()->isChecked());

        clickCheckBox(picker, 3 + 1);   // untick 10
        QCOMPARE(picker.selectedRelReminders(), QList<qint64>{60});
        QVERIFY(picker.hasChangedReminder());
        clickCheckBox(picker, offset15);
        QCOMPARE(picker.selectedRelReminders(), (QList<qint64>{60, 15}));
        QCOMPARE(int(s_alerts.size()), 2);
    }

    // A press beside the check box changes nothing; unticking an absolute row removes it.
    void checkBoxes()
    {
        const QVDate start = local(2026, 12, 16, 9);
        const TaskPtr task = makeTask(start);
        task->setReminders({reminderAt(local(2026, 12, 15, 8), false)});
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        QTableView *table = picker.tableView();
        const QRect cell = table->visualRect(table->model()->index(1, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(cell.x() + 20, cell.center().y()));
        QVERIFY(picker.selectedRelReminders().isEmpty());
        QVERIFY(!picker.hasChangedReminder());
        QCOMPARE(QVReminderPickerCell::checkBoxRect(cell).left(), cell.right() + 1 - 28);
        clickCheckBox(picker, 0);
        QVERIFY(picker.absReminders().isEmpty());
        QVERIFY(picker.hasChangedReminder());
        QCOMPARE(table->model()->rowCount(), int(picker.showRelReminders().size()));
    }

    // The list is 270 high for a repeating task (no add button) and 240 otherwise, whatever it
    // holds; with no row, the note stands inside it.
    void listHeights_data()
    {
        QTest::addColumn<bool>("repeats");
        QTest::addColumn<int>("startMinutes");   // from now; -1 for no start
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("listHeight");
        QTest::newRow("repeating: all nine offsets") << true << 3 * 24 * 60 << 9 << 270;
        QTest::newRow("three days ahead: nine offsets") << false << 3 * 24 * 60 << 9 << 240;
        QTest::newRow("in 45 minutes: four offsets") << false << 45 << 4 << 240;
        QTest::newRow("no start: the note") << false << -1 << 0 << 240;
    }
    void listHeights()
    {
        QFETCH(bool, repeats);
        QFETCH(int, startMinutes);
        QFETCH(int, rows);
        QFETCH(int, listHeight);
        const QVDate start = startMinutes < 0 ? QVDate() : QVDate::now().addSomeMinites(startMinutes + 1);
        const TaskPtr task = makeTask(start, repeats);
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        QCOMPARE(picker.addButton()->isVisible(), !repeats);
        QCOMPARE(picker.numberOfRows(), rows);
        QVERIFY(picker.tableView()->isVisible());
        QCOMPARE(picker.tableView()->height(), listHeight);
        QVERIFY(picker.absReminders().isEmpty());
        QCOMPARE(picker.emptyNote()->isVisible(), rows == 0);
        if (rows == 0)
            QVERIFY(picker.tableView()->viewport()->rect().contains(picker.emptyNote()->geometry()));
        // The view holds the list and the button, and no more.
        const int bottom = repeats ? picker.tableView()->geometry().bottom() : picker.addButton()->geometry().bottom();
        QVERIFY2(picker.view()->height() - bottom <= 12, qPrintable(QString::number(picker.view()->height() - bottom)));

        // An added date is a row more in the same list; the note goes.
        if (!repeats) {
            const int before = picker.view()->height();
            picker.addReminder(QVDate::now().addSomeMinites(24 * 60));
            QCOMPARE(picker.numberOfRows(), rows + 1);
            QVERIFY(!picker.emptyNote()->isVisible());
            QCOMPARE(picker.tableView()->height(), listHeight);
            QCOMPARE(picker.view()->height(), before);
        }
    }

    // Offsets first in their chosen order, then the absolute dates; fresh uuids; whole minutes.
    void saveOrder()
    {
        const QVDate start = local(2026, 12, 16, 9, 30);
        const TaskPtr task = makeTask(start);
        task->setReminders({reminderAt(local(2026, 12, 15, 20), false)});
        const QString oldUuid = task->reminders().first()->uuid();
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        clickCheckBox(picker, 1 + 1);   // 10
        clickCheckBox(picker, 1 + 4);   // 60
        picker.save(task);
        QCOMPARE(describe(*task), (QStringList{"rel 2026-12-16 09:20:00", "rel 2026-12-16 08:30:00",
                                               "abs 2026-12-15 20:00:00"}));
        QSet<QString> uuids;
        for (const ReminderPtr &reminder : task->reminders())
            uuids.insert(reminder->uuid());
        QCOMPARE(int(uuids.size()), 3);
        QVERIFY(!uuids.contains(oldUuid));
    }

    // Nothing changed: save leaves the reminders (their uuids too) alone.
    void saveWithoutChanges()
    {
        const TaskPtr task = makeTask(local(2026, 12, 16, 9));
        task->setReminders({reminderAt(local(2026, 12, 15, 20), false)});
        const ReminderPtr kept = task->reminders().first();
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.save(task);
        QCOMPARE(int(task->reminders().size()), 1);
        QCOMPARE(task->reminders().first(), kept);
    }

    // The add picker's date is cut to the minute; the same minute again adds nothing.
    void addAbsoluteReminder()
    {
        const TaskPtr task = makeTask(local(2026, 12, 16, 9));
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.addReminder(local(2026, 12, 15, 18, 5).addingSeconds(42));
        QCOMPARE(picker.absReminders(), QList<QVDate>{local(2026, 12, 15, 18, 5)});
        QVERIFY(picker.hasChangedReminder());
        picker.save(task);
        QVERIFY(!picker.hasChangedReminder());
        picker.addReminder(local(2026, 12, 15, 18, 5).addingSeconds(7));
        QCOMPARE(int(picker.absReminders().size()), 1);
        QVERIFY(!picker.hasChangedReminder());
    }

    // On the night the clocks go back, 02:30 comes twice; a reminder picked in the second 02:30
    // stays there (a cut through the text "yyyy-MM-dd HH:mm" moved it to the first, an hour early).
    void minuteCutOnClockChange_data()
    {
        QTest::addColumn<double>("utcSeconds");
        // 2027-10-31 in Berlin: 00:30 UTC is 02:30 CEST, 01:30 UTC is 02:30 CET.
        QTest::newRow("first 02:30") << 1824942600.0;
        QTest::newRow("second 02:30") << 1824946200.0;
    }
    void minuteCutOnClockChange()
    {
        QFETCH(double, utcSeconds);
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDate::setFixedNow(local(2027, 10, 30, 12));
        const QVDate picked = QVDate::fromTimeIntervalSince1970(utcSeconds + 25);
        QCOMPARE(picked.stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2027-10-31 02:30"));
        const TaskPtr task = makeTask(local(2027, 11, 2, 9));
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.addReminder(picked);
        QCOMPARE(int(picker.absReminders().size()), 1);
        QCOMPARE(picker.absReminders().first().timeIntervalSince1970(), utcSeconds);
        picker.save(task);
        QCOMPARE(task->reminders().first()->time().timeIntervalSince1970(), utcSeconds);
    }

    // "1 day before" a start just after the clocks went back (Berlin, Sunday 25 October 2026) is
    // the same wall-clock time the day before, and reads back as one day.
    void dayOffsetKeepsWallClock()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDate::setFixedNow(local(2026, 10, 20, 12));
        const TaskPtr task = makeTask(local(2026, 10, 25, 9));
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        const int dayRow = int(picker.showRelReminders().indexOf(1440));
        QVERIFY(dayRow >= 0);
        clickCheckBox(picker, dayRow);
        picker.save(task);
        QCOMPARE(describe(*task), QStringList{"rel 2026-10-24 09:00:00"});
        QCOMPARE(ReminderPickerViewController::chosenOffsets(*task), QList<qint64>{1440});
    }

    // On the Saturday before either clock change, a start on the Monday after it: the rows "1 day
    // before" and "2 days before" say what ticking them stores, the same wall-clock time one and
    // two days earlier (they read "1 day 1 hour before" in spring, "23 hours before" in autumn).
    void labelsOnClockChangeDaysAgreeWithTheStoredTimes_data()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QTest::addColumn<QVDate>("now");
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spring, Berlin 28 March 2027") << local(2027, 3, 27, 8) << local(2027, 3, 29, 9)
                                                       << "rel 2027-03-28 09:00:00";
        QTest::newRow("autumn, Berlin 25 October 2026") << local(2026, 10, 24, 8) << local(2026, 10, 26, 9)
                                                         << "rel 2026-10-25 09:00:00";
    }
    void labelsOnClockChangeDaysAgreeWithTheStoredTimes()
    {
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QFETCH(QVDate, now);
        QFETCH(QVDate, start);
        QFETCH(QString, stored);
        QVDate::setFixedNow(now);
        const TaskPtr task = makeTask(start);
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        const int dayRow = int(picker.showRelReminders().indexOf(1440));
        const int twoDaysRow = int(picker.showRelReminders().indexOf(2880));
        QVERIFY(dayRow >= 0 && twoDaysRow >= 0);
        QCOMPARE(picker.titleForRow(dayRow), QStringLiteral("1 day before"));
        QCOMPARE(picker.titleForRow(twoDaysRow), QStringLiteral("2 days before"));
        clickCheckBox(picker, dayRow);
        picker.save(task);
        QCOMPARE(describe(*task), QStringList{stored});
    }

    // Closing the popup (outside click, Escape or the editor) saves into the working copy.
    void closingPopupSaves()
    {
        QWidget main;
        main.resize(300, 200);
        main.show();
        const QVDate start = local(2026, 12, 16, 9);
        const TaskPtr task = makeTask(start);
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(manager.popupViewController(&picker, &main, QVDropWindowManager::AlignLeft));
        clickCheckBox(picker, 0);
        QVERIFY(task->reminders().isEmpty());
        manager.dismissPopupWindow();
        QCOMPARE(describe(*task), QStringList{"rel 2026-12-16 09:00:00"});
    }

    // The add button opens the date-and-time picker as the second level; its OK adds the date,
    // closes that level and keeps the list open.
    void addPickerAsSecondLevel()
    {
        QWidget main;
        main.resize(300, 200);
        main.show();
        const TaskPtr task = makeTask(local(2026, 12, 16, 9));
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(manager.popupViewController(&picker, &main, QVDropWindowManager::AlignLeft));
        QTest::mouseClick(picker.addButton(), Qt::LeftButton);
        QVERIFY(picker.addButton()->isChecked());
        QVDateTimePickerViewController *add = picker.addDatePicker();
        QVERIFY(add);
        QCOMPARE(manager.currentChildViewController(), add);
        QVERIFY(manager.childPopWindow()->isVisible());
        QCOMPARE(add->date(), local(2026, 12, 16, 8, 55));
        QVERIFY(ShellTest::grabToPng(manager.childPopWindow(), QStringLiteral("reminder-add-picker")));
        QTest::mouseClick(add->okButton(), Qt::LeftButton);
        QCOMPARE(picker.absReminders(), QList<QVDate>{local(2026, 12, 16, 8, 55)});
        QVERIFY(!manager.childPopWindow()->isVisible());
        QVERIFY(manager.popupWindow()->isVisible());
        QVERIFY(!picker.addButton()->isChecked());
    }

    void picture()
    {
        const QVDate start = local(2026, 12, 16, 9);
        const TaskPtr task = makeTask(start);
        task->setReminders({reminderAt(local(2026, 12, 15, 20), false), reminderAt(start.addSomeMinites(-15), true)});
        ReminderPickerViewController picker;
        picker.setTask(task);
        picker.initBinding();
        picker.view()->show();
        QVERIFY(ShellTest::grabToPng(picker.view(), QStringLiteral("reminder-picker")));
    }
};

QUORVA_TEST_MAIN(tst_ReminderPickerViewController)
#include "tst_ReminderPickerViewController_widgets.moc"
