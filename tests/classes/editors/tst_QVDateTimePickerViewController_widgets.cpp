// The date and time picker: its two modes, what hands a date over, its height for the start
// date request, the account's first weekday, the earliest date, and its closing as a
// second-level popup.

#include "QVDateTimePickerViewController.h"

#include "KWColor.h"
#include "KXMoveableWindow.h"
#include "QVDateTimePickerViewControllerDelegate.h"
#include "QVDropWindowManager.h"
#include "QVUserAccount.h"
#include "ShellTestFixture.h"

#include "QuorvaTest.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {

// Takes calendar fields and gives the moment they mean in the local time zone in force at the
// call, so a test that changes the zone has to do so before it builds its dates. Hour and minute
// default to zero: local(2026, 12, 24) is midnight at the start of that day.
QVDate local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d, h, mi));
}

// Stands in for the owner of a picker. It keeps each call in order, so a test can check both how
// often a date was handed over and which picker did it.
class RecordingDelegate : public QObject, public QVDateTimePickerViewControllerDelegate
{
public:
    void datetimePickerDidPickDate(KWViewController *picker, const QVDate &date) override
    {
        pickers.append(picker);
        dates.append(date);
        // The popup state is sampled inside the callback, because afterwards nobody could tell
        // whether the popup closed before or after the date arrived. A missing child popup counts
        // as not visible.
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        childVisibleWhenTold = manager.childPopWindow() && manager.childPopWindow()->isVisible();
    }
    QList<KWViewController *> pickers;
    QList<QVDate> dates;
    bool childVisibleWhenTold = false;
};

} // namespace

// Each test drives a picker through its own calendar, time control and OK button and reads the
// result from a RecordingDelegate or from the widgets. The fixed clock, the account's week start
// and the popup manager are shared by the whole process, so init() and cleanup() put them in a
// known state around every test and every data row.
class tst_QVDateTimePickerViewController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVDate::setFixedNow(local(2026, 12, 14, 10, 20)); }
    // Runs after a failed test too, so a week start or an open popup left by one test cannot
    // change the outcome of the next.
    void cleanup()
    {
        QVDate::setFixedNow(QVDate());
        QVUserAccount::currentAccount().setWeekStart(QString());
        QVDropWindowManager::sharedInstance().dismissPopupWindow();
    }

    // Dates only: a click on a day hands it over at once; no time control, no OK.
    void datesOnlyHandsOverOnClick()
    {
        QVDateTimePickerViewController picker(QVDateTimePickerViewController::DatesOnly);
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        picker.setDate(local(2026, 12, 20, 15, 45));
        // A child widget reports itself invisible while its window is hidden. The view is
        // therefore shown first; otherwise the two checks for a missing time control and OK button
        // would pass in either mode.
        picker.view()->show();
        QVERIFY(!picker.isDetailTimeMode());
        QVERIFY(!picker.timeStepper()->isVisible());
        QVERIFY(!picker.okButton()->isVisible());
        // Selecting a day from code does not emit clicked(), so the test emits it by hand, after
        // moving the selection so that both name the same day.
        picker.datePicker()->setSelectedDate(QDate(2026, 12, 24));
        Q_EMIT picker.datePicker()->clicked(QDate(2026, 12, 24));
        QCOMPARE(int(delegate.dates.size()), 1);
        QVERIFY(delegate.pickers.first() == &picker);
        // The comparison is by day: the date set before carried 15:45, while the expected value is
        // midnight of the 24th.
        QCOMPARE(delegate.dates.first().ymd(), local(2026, 12, 24));
    }

    // Date and time: days only move the calendar; OK hands over the day at the time shown.
    void dateAndTimeWaitsForOk()
    {
        QVDateTimePickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        picker.setDate(local(2026, 12, 20, 15, 45));
        picker.view()->show();
        QVERIFY(picker.isDetailTimeMode());
        QVERIFY(picker.timeStepper()->isVisible());
        QVERIFY(picker.okButton()->isVisible());
        QCOMPARE(picker.okButton()->text(), QStringLiteral("OK"));
        picker.datePicker()->setSelectedDate(QDate(2026, 12, 22));
        Q_EMIT picker.datePicker()->clicked(QDate(2026, 12, 22));
        // activated() is what the calendar sends for Enter or a double click. Neither that nor a
        // plain click may hand a date over in this mode.
        Q_EMIT picker.datePicker()->activated(QDate(2026, 12, 22));
        QVERIFY(delegate.dates.isEmpty());
        picker.timeStepper()->setTime(QTime(9, 5));
        QTest::mouseClick(picker.okButton(), Qt::LeftButton);
        // The result joins two controls: the 22nd from the calendar and 9:05 from the time
        // control. Nothing of the 20th at 15:45 set at the start is left.
        QCOMPARE(delegate.dates, QList<QVDate>{local(2026, 12, 22, 9, 5)});
    }

    // The day keeps its clock time on the day the clocks go forward.
    void clockTimeAcrossClockChange()
    {
        // In Berlin the clocks jump from 02:00 to 03:00 on 28 March 2027, so 15:45 on the 27th and
        // 15:45 on the 28th are 23 hours apart. Moving the date by 24 hours of seconds would show
        // 16:45.
        QuorvaTest::setLocalTimeZone("Europe/Berlin");
        QVDateTimePickerViewController picker;
        picker.setDate(local(2027, 3, 27, 15, 45));
        picker.datePicker()->setSelectedDate(QDate(2027, 3, 28));
        QCOMPARE(picker.date().stringWithFormat(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2027-03-28 15:45"));
        QuorvaTest::setLocalTimeZone("UTC");
    }

    // Only the start date tag makes the view's height follow the mode; the other two tags must
    // leave the height alone.
    void heightByTag_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<bool>("follows");
        QTest::newRow("start date") << QVDateTimePickerViewController::StartDateTag << true;
        QTest::newRow("deadline") << QVDateTimePickerViewController::DeadlineTag << false;
        QTest::newRow("start after Today") << QVDateTimePickerViewController::StartAfterTodayTag << false;
    }
    void heightByTag()
    {
        QFETCH(qint64, tag);
        QFETCH(bool, follows);
        QVDateTimePickerViewController picker(QVDateTimePickerViewController::DatesOnly);
        picker.setKPickerTag(tag);
        const int datesOnly = picker.heightForMode(false);
        const int withTime = picker.heightForMode(true);
        // Makes sure the two heights differ, since with equal heights the checks below could not
        // tell one mode from the other.
        QVERIFY(withTime > datesOnly);
        // 400 is a mark: for a tag that does not follow, it has to survive the switch to date and
        // time and the switch back.
        picker.view()->resize(picker.view()->width(), 400);
        picker.updateDateTimePickerMode(true);
        QCOMPARE(picker.view()->height(), follows ? withTime : 400);
        picker.updateDateTimePickerMode(false);
        QCOMPARE(picker.view()->height(), follows ? datesOnly : 400);
    }

    // A new picker in date-and-time mode shows its time control; one made for dates only does not.
    void modeAtCreation()
    {
        QVDateTimePickerViewController timed;
        QVDateTimePickerViewController dates(QVDateTimePickerViewController::DatesOnly);
        timed.view()->show();
        dates.view()->show();
        QVERIFY(timed.timeStepper()->isVisible());
        QVERIFY(!dates.timeStepper()->isVisible());
        // No tag is set and the mode is never switched here, so this height is the one the picker
        // gets when it is made.
        QCOMPARE(dates.view()->height(), dates.heightForMode(false));
    }

    void firstWeekdayFromAccount_data()
    {
        QTest::addColumn<QString>("weekStart");
        QTest::addColumn<int>("firstDay");
        QTest::newRow("Monday") << "Monday" << int(Qt::Monday);
        QTest::newRow("Saturday") << "Saturday" << int(Qt::Saturday);
        QTest::newRow("Sunday") << "Sunday" << int(Qt::Sunday);
        QTest::newRow("none") << "" << int(Qt::Sunday);
    }
    void firstWeekdayFromAccount()
    {
        QFETCH(QString, weekStart);
        QFETCH(int, firstDay);
        QVDateTimePickerViewController picker;
        // The week start is set after the picker was built and before setDate(). The picker
        // therefore has to read the account when it gets a date; a value remembered from
        // construction would fail the Monday and Saturday rows.
        QVUserAccount::currentAccount().setWeekStart(weekStart);
        picker.setDate(local(2026, 12, 20));
        QCOMPARE(int(picker.datePicker()->firstDayOfWeek()), firstDay);
    }

    // The earliest date bounds the calendar; none lifts the bound.
    void earliestDate()
    {
        QVDateTimePickerViewController picker;
        // The bound carries a clock time but the calendar knows whole days, so the 14th itself
        // stays selectable and becomes the minimum.
        picker.updateMinDate(local(2026, 12, 14, 10, 20));
        picker.setDate(local(2026, 12, 14, 12));
        QCOMPARE(picker.datePicker()->minimumDate(), QDate(2026, 12, 14));
        picker.updateMinDate(QVDate());
        // The calendar moves a selection before its minimum up to that minimum. Landing on 1
        // January, months before the old bound, shows that the bound is gone.
        picker.datePicker()->setSelectedDate(QDate(2026, 1, 1));
        QCOMPARE(picker.datePicker()->selectedDate(), QDate(2026, 1, 1));
    }

    // A time typed into the time control (proposed: the next whole hour, as the reminder list
    // proposes it) stays as typed, though its digits pass through earlier values on the way, and
    // whatever part of the field was selected (the hour, all of it with Ctrl+A, a stretch across
    // the colon); a whole value before the earliest minute is refused: red, OK off, nothing
    // handed over, never moved to another hour.
    void typedTimeAgainstTheEarliest_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("shown");
        // False stands for the whole refusal: OK disabled, red text and no call to the delegate.
        // The typed time is expected to stay in the field either way.
        QTest::addColumn<bool>("handedOver");
        const QDate today(2026, 12, 14);
        QTest::newRow("later in the earliest hour") << today << "hour" << "10:24" << QTime(10, 24) << true;
        QTest::newRow("the earliest minute") << today << "hour" << "10:20" << QTime(10, 20) << true;
        QTest::newRow("earlier in the earliest hour") << today << "hour" << "10:07" << QTime(10, 7) << false;
        QTest::newRow("an earlier hour") << today << "hour" << "09:45" << QTime(9, 45) << false;
        // The earliest time limits only its own day, so 07:05 is accepted on the 15th although
        // 09:45 is refused on the 14th.
        QTest::newRow("an early hour of a later day") << today.addDays(1) << "hour" << "07:05" << QTime(7, 5) << true;
        QTest::newRow("all selected, later in the earliest hour") << today << "all" << "10:24" << QTime(10, 24) << true;
        QTest::newRow("all selected, an earlier hour") << today << "all" << "09:45" << QTime(9, 45) << false;
        QTest::newRow("all selected, digits only") << today << "all" << "1033" << QTime(10, 33) << true;
        QTest::newRow("all selected, an early hour of a later day")
            << today.addDays(1) << "all" << "02:05" << QTime(2, 5) << true;
        QTest::newRow("across the colon, an earlier hour") << today << "across" << "08:30" << QTime(8, 30) << false;
        // Only ":00" of "11:00" is replaced, so the hour 11 stays and typing 45 gives 11:45.
        QTest::newRow("from the colon, the minutes") << today << "from colon" << "45" << QTime(11, 45) << true;
    }
    void typedTimeAgainstTheEarliest()
    {
        QFETCH(QDate, day);
        QFETCH(QString, selected);
        QFETCH(QString, typed);
        QFETCH(QTime, shown);
        QFETCH(bool, handedOver);
        QVDateTimePickerViewController picker;
        RecordingDelegate delegate;
        picker.setDelegate(&delegate);
        // The bound lies thirty seconds into the minute. A typed 10:20 means 10:20:00, which is
        // earlier by the second, yet the row for the earliest minute expects it to pass: the
        // comparison has to be by minute.
        picker.updateMinDate(local(2026, 12, 14, 10, 20).addingSeconds(30));
        picker.setDate(local(2026, 12, 14, 11));
        picker.datePicker()->setSelectedDate(day);
        picker.view()->show();
        // Focus and key presses need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(picker.view()));
        QTimeEdit *time = picker.timeStepper();
        time->setFocus();
        // QTimeEdit keeps its line edit protected, so the test finds it as a child to select
        // stretches that are not whole sections.
        auto *text = time->findChild<QLineEdit *>();
        QVERIFY(text);
        if (selected == QLatin1String("hour"))
            time->setSelectedSection(QDateTimeEdit::HourSection);
        else if (selected == QLatin1String("all"))
            QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
        else if (selected == QLatin1String("across"))
            text->setSelection(1, 3);   // "1:0" of "11:00"
        else
            text->setSelection(2, 3);   // ":00"
        QVERIFY(text->hasSelectedText());
        // The keys arrive one by one. On the way to 10:24 the field holds values before 10:20, and
        // correcting one of them early would spoil the rest of the typing.
        QTest::keyClicks(time, typed);
        QCOMPARE(time->time(), shown);
        QCOMPARE(picker.okButton()->isEnabled(), handedOver);
        QCOMPARE(time->palette().color(QPalette::Text) == KWColorRed(), !handedOver);
        // The handler is called directly because a disabled button swallows clicks; it has to
        // refuse an early time by itself.
        picker.okButtonClicked();
        const QVDate picked = local(day.year(), day.month(), day.day(), shown.hour(), shown.minute());
        QCOMPARE(delegate.dates, handedOver ? QList<QVDate>{picked} : QList<QVDate>());
        QCOMPARE(time->time(), shown);
    }

    // As the second-level popup, the picker closes that popup before the delegate hears the date;
    // the first level stays.
    void closesItsSecondLevelPopupFirst()
    {
        QWidget main;
        main.resize(300, 200);
        main.show();
        QVDateTimePickerViewController first(QVDateTimePickerViewController::DatesOnly);
        QVDateTimePickerViewController second;
        RecordingDelegate delegate;
        second.setDelegate(&delegate);
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        QVERIFY(manager.popupViewController(&first, &main, QVDropWindowManager::AlignLeft));
        QVERIFY(manager.popupChildViewController(&second, first.datePicker()));
        QVERIFY(manager.childPopWindow()->isVisible());
        QTest::mouseClick(second.okButton(), Qt::LeftButton);
        // The count comes first, since childVisibleWhenTold is also false when the delegate was
        // never called.
        QCOMPARE(int(delegate.dates.size()), 1);
        QVERIFY(!delegate.childVisibleWhenTold);
        QVERIFY(manager.popupWindow()->isVisible());
    }

    // A delegate that is gone is not called.
    void goneDelegate()
    {
        QVDateTimePickerViewController picker(QVDateTimePickerViewController::DatesOnly);
        auto delegate = std::make_unique<RecordingDelegate>();
        picker.setDelegate(delegate.get());
        delegate.reset();
        // The picker must notice the deletion by itself: nobody cleared its delegate. The click
        // below then has no one to reach and only has to pass without a crash.
        QVERIFY(!picker.delegate());
        Q_EMIT picker.datePicker()->clicked(QDate(2026, 12, 24));
    }

    // Writes one picture of each mode for the eye; the only checks are that the grabs succeed. The
    // week start is set before setDate() so that both calendars begin on Monday.
    void pictures()
    {
        QVUserAccount::currentAccount().setWeekStart(QStringLiteral("Monday"));
        QVDateTimePickerViewController timed;
        timed.setDate(local(2026, 12, 20, 15, 45));
        timed.view()->show();
        QVERIFY(ShellTest::grabToPng(timed.view(), QStringLiteral("date-time-picker")));
        QVDateTimePickerViewController dates(QVDateTimePickerViewController::DatesOnly);
        dates.setDate(local(2026, 12, 20));
        dates.view()->show();
        QVERIFY(ShellTest::grabToPng(dates.view(), QStringLiteral("date-picker-dates-only")));
    }
};

// The test class lives in this source file, so the moc output has to be included here for its
// slots to be found.
QUORVA_TEST_MAIN(tst_QVDateTimePickerViewController)
#include "tst_QVDateTimePickerViewController_widgets.moc"
