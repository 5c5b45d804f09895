// The repeat editor: the arithmetic of its rules, and its two popups as a user drives them (the
// mode row a stored rule opens on, what a new choice or a re-click resets, the week days, the
// monthly choices, the until box, an undated task, and stored values no menu offers).

#include "QVRepeatDetailViewController.h"
#include "QVSettings.h"
#include "QVRepeatModeViewController.h"

#include "KXMoveableWindow.h"
#include "QVDropWindowManager.h"
#include "QVTaskEditWindowController.h"
#include "TaskEditTestFixture.h"

#include "QuorvaTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Months count from 1 here, while a rule stores its month as a string counted from 0: local(2026,
// 3, 31) belongs with month "2".
QVDate local(int y, int mo, int d)
{
    return QVDate::fromTimeIntervalSince1970(QuorvaTest::localSeconds(y, mo, d));
}

// An aggregate, so that a test can write a rule as a braced list and leave off the tail.
// {"monthly", 1, {}, "-1", "5"} sets week -1 and day 5 and leaves date empty and the end unset.
// The braces go by position, so the order of the members is part of every call below.
struct Rule
{
    QString mode;
    qint64 cycle = 1;
    // Four strings in a row: swapping two of them still compiles, but quietly changes what the
    // data rows mean.
    QString month, week, day, date;
    QVDate endsOn;
};

// Builds a new object on each call, so no two data rows share a rule that an editor could change.
LegacyRepeaterPtr makeRule(const Rule &r)
{
    auto rule = std::make_shared<LegacyRepeater>();
    rule->setMode(r.mode);
    rule->setCycle(r.cycle);
    rule->setReptMonth(r.month);
    rule->setReptWeek(r.week);
    rule->setDay(r.day);
    rule->setDate(r.date);
    rule->setEndsOn(r.endsOn);
    return rule;
}

// Flattens a rule into one line, so a single compare checks every field, including those that must
// be empty. A null rule gives "none", and the until part appears only for a valid end. A weekly
// rule on Wednesday and Monday reads "weekly every 2; month '' week '' day '3,1' date ''".
QString describe(const LegacyRepeaterPtr &rule)
{
    if (!rule)
        return QStringLiteral("none");
    // The first two calls use up %1 and %2, so the call with five strings fills %3 to %7 in one
    // pass. A new field needs its marker and its argument in the same place.
    return QStringLiteral("%1 every %2; month '%3' week '%4' day '%5' date '%6'%7")
        .arg(rule->mode())
        .arg(rule->cycle())
        .arg(rule->reptMonth(), rule->reptWeek(), rule->day(), rule->date(),
             rule->endsOn().isValid() ? QStringLiteral(" until ") + rule->endsOn().stringWithFormat(QStringLiteral("yyyy-MM-dd"))
                                      : QString());
}

// Counts the picker's reports of an edit. A rule saved unchanged reads the same as one never
// saved, so the count is what shows that a save took place.
class RecordingDelegate : public QVRepeatPickerDelegate
{
public:
    void repeatPickerDidEditRepeater(QVRepeatPicker *) override { ++saves; }
    int saves = 0;
};

// The editor opened as the task edit window opens it: under a field, then the stored rule shown.
class Editor
{
public:
    // The task, the delegate and the clock are set before open(), because what the editor first
    // shows depends on them: an undated task is shown from the clock's day. The default clock day,
    // 14 January 2026, is a Wednesday, week day 3 when Sunday is 0.
    explicit Editor(const QVDate &start, const LegacyRepeaterPtr &stored = nullptr, const QVDate &today = local(2026, 1, 14))
        : task(std::make_shared<Task>())
    {
        task->setStartAt(start);
        task->setLegacyRepeater(stored);
        field.resize(200, 22);
        field.show();
        picker.setDelegate(&delegate);
        // Captured by value: the default argument is a temporary that is gone once the constructor
        // call ends, while the clock is still read on later clicks.
        picker.detailController()->setClock([today] { return today; });
        open();
    }
    // The popup manager is shared by all tests and outlives this object. The body runs before the
    // members are destroyed, so the popups are dismissed, child first, while the picker and the
    // field still exist. It also runs when a failed check returns from a test early.
    ~Editor()
    {
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        manager.dismissChildPopupWindow();
        manager.dismissPopupWindow();
    }
    void open()
    {
        picker.setTask(task);
        // The picker edits a copy, so that a choice leaves the task's rule alone until Save.
        LegacyRepeaterPtr rule = task->legacyRepeater() ? task->legacyRepeater()->copy() : nullptr;
        // A task with no rule opens as daily every 1, which is why such an editor starts on row 0.
        if (!rule)
            rule = makeRule({QStringLiteral("daily")});
        picker.setRepeater(rule);
        picker.initRepeatUI();
        QVDropWindowManager::sharedInstance().popupViewController(&picker, &field, QVDropWindowManager::AlignLeft);
        picker.updateRepeaterSettingsView();
    }
    QVRepeatDetailViewController *detail() const { return picker.detailController(); }
    // The picker's working rule, which changes with each choice. The saved result is read from
    // task->legacyRepeater() instead.
    LegacyRepeaterPtr rule() const { return picker.repeater(); }
    // Sends a real click to the viewport, since visualRect() answers in viewport coordinates. A
    // click on the row already selected goes through too, which the re-click test needs.
    void clickRow(int row)
    {
        KWTableView *table = picker.tableView();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    }
    // Gives -1 when no row is selected, as for a stored mode that the list does not have.
    int shownRow() const
    {
        const QModelIndexList rows = picker.tableView()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // The manager must hold this editor's detail as its child, and the child window must exist and
    // be visible; any one of these alone could be true with the detail off screen.
    bool detailShown() const
    {
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        return manager.currentChildViewController() == detail() && manager.childPopWindow()
            && manager.childPopWindow()->isVisible();
    }
    // Reads the buttons from 0 (Sunday) to 6, so the result is ascending whatever the order of
    // choosing. A rule with day "3,1" gives {1, 3} here; the order itself has to be read from
    // rule()->day().
    QList<int> checkedDays() const
    {
        QList<int> days;
        for (int day = 0; day < 7; ++day) {
            if (detail()->weekdayButton(day)->isChecked())
                days.append(day);
        }
        return days;
    }
    // Goes through the button, so nothing happens while Save is disabled. A test that must save
    // regardless calls detail()->save().
    void save() { QTest::mouseClick(detail()->saveButton(), Qt::LeftButton); }
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand. It is sent even when the index was already current, just as when a user
    // picks the same item again.
    void choose(QComboBox *popUp, int index)
    {
        popUp->setCurrentIndex(index);
        Q_EMIT popUp->activated(index);
    }

    // Members are destroyed in reverse order, so the picker goes first, while the delegate, the
    // field and the task it was given are still there. Keep it declared last.
    TaskPtr task;
    QWidget field;
    RecordingDelegate delegate;
    QVRepeatModeViewController picker;
};

} // namespace

// Qt Test runs a slot ending in _data first, then the slot of the same name once per row. Tests
// that drive the popups put an Editor on the stack, so each row starts from a fresh picker and
// leaves no popup behind in the shared manager. Expected rules are mostly written as describe()
// lines.
class tst_QVRepeatEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- Arithmetic ----

    void dayOfMonthEncoding_data()
    {
        QTest::addColumn<qint64>("day");
        QTest::addColumn<qint64>("daysInMonth");
        // The last three days of a month are stored as a distance from its end, day - daysInMonth
        // - 1; earlier days are stored as they are. The 29th of 31 gives 29 - 31 - 1 = -3, and the
        // 28th of 30 gives -3 too. The rows sit on both sides of that edge for months of 28, 29,
        // 30 and 31 days.
        QTest::addColumn<qint64>("stored");
        QTest::newRow("first of 31") << qint64(1) << qint64(31) << qint64(1);
        QTest::newRow("28th of 31") << qint64(28) << qint64(31) << qint64(28);
        QTest::newRow("29th of 31") << qint64(29) << qint64(31) << qint64(-3);
        QTest::newRow("31st of 31") << qint64(31) << qint64(31) << qint64(-1);
        QTest::newRow("27th of 30") << qint64(27) << qint64(30) << qint64(27);
        QTest::newRow("28th of 30") << qint64(28) << qint64(30) << qint64(-3);
        QTest::newRow("25th of February") << qint64(25) << qint64(28) << qint64(25);
        QTest::newRow("26th of February") << qint64(26) << qint64(28) << qint64(-3);
        QTest::newRow("28th of February") << qint64(28) << qint64(28) << qint64(-1);
        QTest::newRow("26th of leap February") << qint64(26) << qint64(29) << qint64(26);
        QTest::newRow("28th of leap February") << qint64(28) << qint64(29) << qint64(-2);
        QTest::newRow("29th of leap February") << qint64(29) << qint64(29) << qint64(-1);
    }
    // Decoding undoes encoding only for the same month length. A -3 made from the 29th of a 31-day
    // month means the 26th in a month of 28 days.
    void dayOfMonthEncoding()
    {
        QFETCH(qint64, day);
        QFETCH(qint64, daysInMonth);
        QFETCH(qint64, stored);
        QCOMPARE(QVRepeatDetailViewController::encodeDayOfMonth(day, daysInMonth), stored);
        QCOMPARE(QVRepeatDetailViewController::decodeDayOfMonth(stored, daysInMonth), day);
    }

    // Items 0 to 3 stand for weeks 1 to 4, and item 4 for the last week, stored as -1. Other weeks
    // have no item and give -1, which must not be mixed up with the week value -1.
    void ordinalItems_data()
    {
        QTest::addColumn<qint64>("week");
        QTest::addColumn<int>("item");
        QTest::newRow("first") << qint64(1) << 0;
        QTest::newRow("second") << qint64(2) << 1;
        QTest::newRow("third") << qint64(3) << 2;
        QTest::newRow("fourth") << qint64(4) << 3;
        QTest::newRow("last") << qint64(-1) << 4;
        QTest::newRow("no week 0") << qint64(0) << -1;
        QTest::newRow("no week 5") << qint64(5) << -1;
        QTest::newRow("no week -2") << qint64(-2) << -1;
    }
    void ordinalItems()
    {
        QFETCH(qint64, week);
        QFETCH(int, item);
        QCOMPARE(QVRepeatDetailViewController::ordinalItemForWeek(week), item);
        // Checked backwards only for real items, as -1 is no item to convert.
        if (item >= 0)
            QCOMPARE(QVRepeatDetailViewController::weekForOrdinalItem(item), week);
    }

    // Text that gives no number of at least 1 counts as 1, and leading digits are enough: "5x" is
    // 5.
    void intervalTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cycle");
        QTest::newRow("twelve") << QStringLiteral("12") << qint64(12);
        QTest::newRow("zero") << QStringLiteral("0") << qint64(1);
        QTest::newRow("negative") << QStringLiteral("-3") << qint64(1);
        QTest::newRow("not a number") << QStringLiteral("abc") << qint64(1);
        QTest::newRow("empty") << QString() << qint64(1);
        QTest::newRow("number and text") << QStringLiteral("5x") << qint64(5);
    }
    void intervalTyped()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cycle);
        // Starts from 4, a value no row expects, so a leftover stored interval cannot pass for the
        // typed one.
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily"), 4}));
        editor.detail()->cycleField()->setText(typed);
        QCOMPARE(editor.rule()->cycle(), cycle);
        // The field keeps what was typed even when the rule fell back to 1: with "abc" the rule
        // holds 1 and the field still reads "abc". Rewriting the text here would get in the way of
        // someone halfway through typing.
        QCOMPARE(editor.detail()->cycleField()->text(), typed);
        editor.save();
        QCOMPARE(editor.task->legacyRepeater()->cycle(), cycle);
    }

    // The rows fill fields their mode does not use, and the expected line shows which survive. A
    // monthly rule is kept in one of two forms: with a date, the week and day are dropped; with an
    // empty date, the week and day stay.
    void saveClearsUnusedFields_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("saved");
        QTest::newRow("daily") << "daily" << "3" << "12" << "1" << "daily every 1; month '' week '' day '' date ''";
        QTest::newRow("every weekday") << "weekly" << "1,2,3,4,5" << "12" << "1"
                                       << "weekly every 1; month '' week '' day '1,2,3,4,5' date ''";
        QTest::newRow("weekly") << "weekly" << "3,1" << "12" << "1" << "weekly every 1; month '' week '' day '3,1' date ''";
        QTest::newRow("monthly by day") << "monthly" << "3" << "12" << "1"
                                        << "monthly every 1; month '' week '' day '' date '12'";
        QTest::newRow("monthly by week") << "monthly" << "3" << "" << "-1"
                                         << "monthly every 1; month '' week '-1' day '3' date ''";
        QTest::newRow("yearly") << "yearly" << "3" << "12" << "1" << "yearly every 1; month '2' week '' day '' date '12'";
        // An unknown mode has no form to be saved in, so the call returns false and the row
        // expects "none".
        QTest::newRow("no kind") << "hourly" << "3" << "12" << "1" << "none";
    }
    void saveClearsUnusedFields()
    {
        QFETCH(QString, mode);
        QFETCH(QString, day);
        QFETCH(QString, date);
        QFETCH(QString, week);
        QFETCH(QString, saved);
        // The month is "2" in all rows, so only the yearly one may keep it. The interval goes in
        // as 0 and must come out as 1.
        LegacyRepeaterPtr rule = makeRule({mode, 0, QStringLiteral("2"), week, day, date});
        const bool kept = QVRepeatDetailViewController::clearUnusedFields(*rule);
        QCOMPARE(kept ? describe(rule) : QStringLiteral("none"), saved);
    }

    // The month counts from 0 and the date uses the from-the-end form: 31 March is month 2, date
    // -1. 27 February 2028 falls in a month of 29 days, so it is 27 - 29 - 1 = -3.
    void yearlyFollowsTheStart_data()
    {
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("date");
        QTest::newRow("31 March") << local(2026, 3, 31) << "2" << "-1";
        QTest::newRow("5 January") << local(2026, 1, 5) << "0" << "5";
        QTest::newRow("29 February") << local(2028, 2, 29) << "1" << "-1";
        QTest::newRow("27 February") << local(2028, 2, 27) << "1" << "-3";
    }
    void yearlyFollowsTheStart()
    {
        QFETCH(QVDate, start);
        QFETCH(QString, month);
        QFETCH(QString, date);
        // A stored yearly rule for another day takes the start's month and day on every opening.
        Editor editor(start, makeRule({QStringLiteral("yearly"), 2, QStringLiteral("7"), {}, {}, QStringLiteral("9")}));
        QCOMPARE(editor.shownRow(), 4);
        QCOMPARE(editor.rule()->reptMonth(), month);
        QCOMPARE(editor.rule()->date(), date);
        // Only the month and day follow the start. The stored interval stays, unlike after a click
        // on a row, which sets it back to 1.
        QCOMPARE(editor.rule()->cycle(), qint64(2));
    }

    // ---- Opening a stored rule ----

    void opensOnTheStoredRulesRow_data()
    {
        QTest::addColumn<LegacyRepeaterPtr>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("unit");
        // The daily and yearly details are 80 high; the weekly, weekday and monthly ones are 114.
        QTest::addColumn<int>("height");
        QTest::newRow("daily") << makeRule({QStringLiteral("daily"), 3}) << 0 << "day(s)" << 80;
        QTest::newRow("weekly") << makeRule({QStringLiteral("weekly"), 1, {}, {}, QStringLiteral("3,1")}) << 1 << "week(s)" << 114;
        // Stored as a weekly rule like the row above; the day list 1 to 5 alone is what puts it on
        // the weekday row.
        QTest::newRow("every weekday") << makeRule({QStringLiteral("weekly"), 1, {}, {}, QStringLiteral("1,2,3,4,5")}) << 2
                                       << "week(s)" << 114;
        // The stored mode is matched without regard to case.
        QTest::newRow("mode in capitals") << makeRule({QStringLiteral("Monthly"), 1, {}, {}, {}, QStringLiteral("4")}) << 3
                                          << "month(s)" << 114;
        QTest::newRow("yearly") << makeRule({QStringLiteral("yearly"), 1, QStringLiteral("0"), {}, {}, QStringLiteral("5")}) << 4
                                << "year(s)" << 80;
    }
    void opensOnTheStoredRulesRow()
    {
        QFETCH(LegacyRepeaterPtr, stored);
        QFETCH(int, row);
        QFETCH(QString, unit);
        QFETCH(int, height);
        Editor editor(local(2026, 1, 10), stored);
        QCOMPARE(editor.shownRow(), row);
        QVERIFY(editor.detailShown());
        QCOMPARE(editor.detail()->cycleUnitLabel()->text(), unit);
        QCOMPARE(editor.detail()->view()->height(), height);
        QCOMPARE(editor.detail()->cycleField()->text(), QString::number(stored->cycle()));
    }

    // The buttons can only show which days are chosen, so the stored order "3,1" has to survive in
    // the rule and in selectedDays(). Rebuilding the list from the buttons would save "1,3" and
    // alter a rule nobody touched.
    void weeklyKeepsItsDayOrder()
    {
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("weekly"), 2, {}, {}, QStringLiteral("3,1")}));
        QCOMPARE(editor.checkedDays(), (QList<int>{1, 3}));
        QCOMPARE(editor.rule()->day(), QStringLiteral("3,1"));
        QCOMPARE(editor.detail()->selectedDays(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
        editor.save();
        QCOMPARE(describe(editor.task->legacyRepeater()), QStringLiteral("weekly every 2; month '' week '' day '3,1' date ''"));
    }

    // February 2026 starts on a Sunday and has 28 days: every week day's last is also its fourth.
    void lastWeekdayStaysLast_data()
    {
        QTest::addColumn<int>("weekday");
        for (int day = 0; day < 7; ++day)
            QTest::addRow("weekday %d", day) << day;
    }
    // When fourth and last fall on the same date, the menu must be set from the stored -1 and not
    // worked out from the date. For Tuesday (2) the dates are 3, 10, 17 and 24: the day menu shows
    // index 23, the 24th, while the ordinal menu must show item 4, "last", not item 3.
    void lastWeekdayStaysLast()
    {
        QFETCH(int, weekday);
        const LegacyRepeaterPtr stored = makeRule({QStringLiteral("monthly"), 1, {}, QStringLiteral("-1"), QString::number(weekday)});
        Editor editor(local(2026, 2, 10), stored);
        QCOMPARE(editor.shownRow(), 3);
        QVERIFY(editor.detail()->weekOrdinalCheckbox()->isChecked());
        QVERIFY(!editor.detail()->dateCheckbox()->isChecked());
        QCOMPARE(editor.detail()->weekOrdinalButton()->currentIndex(), 4);
        QCOMPARE(editor.detail()->weekdayPopUp()->currentIndex(), weekday);
        // The day menu is off while the rule goes by week, yet it still shows the matching date.
        QVERIFY(!editor.detail()->dateButton()->isEnabled());
        // The day pop-up shows that last week day's date (22nd to 28th).
        QCOMPARE(editor.detail()->dateButton()->currentIndex(), 21 + weekday);
        editor.save();
        QCOMPARE(describe(editor.task->legacyRepeater()), describe(stored));
    }

    // Opened and saved without a change, a rule stays as stored; values no menu offers included.
    void storedRuleSavedUnchanged_data()
    {
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<LegacyRepeaterPtr>("stored");
        const QVDate end = local(2026, 6, 30);
        QTest::newRow("daily until") << local(2026, 1, 10) << makeRule({QStringLiteral("daily"), 3, {}, {}, {}, {}, end});
        // The repeated day must be neither merged nor dropped.
        QTest::newRow("weekly, a day twice") << local(2026, 1, 10)
                                             << makeRule({QStringLiteral("weekly"), 1, {}, {}, QStringLiteral("1,1,3")});
        QTest::newRow("weekly, no such day") << local(2026, 1, 10)
                                             << makeRule({QStringLiteral("weekly"), 1, {}, {}, QStringLiteral("1,9")});
        QTest::newRow("monthly, last day") << local(2026, 2, 10) << makeRule({QStringLiteral("monthly"), 1, {}, {}, {}, QStringLiteral("-1")});
        // A plain 31 in a month of 28 days must not be cut to 28 or turned into -1, which would be
        // another rule in longer months.
        QTest::newRow("monthly, 31st in February") << local(2026, 2, 10)
                                                    << makeRule({QStringLiteral("monthly"), 1, {}, {}, {}, QStringLiteral("31")});
        QTest::newRow("monthly, third Tuesday") << local(2026, 1, 10)
                                                << makeRule({QStringLiteral("monthly"), 2, {}, QStringLiteral("3"), QStringLiteral("2")});
        QTest::newRow("monthly, no such week") << local(2026, 1, 10)
                                               << makeRule({QStringLiteral("monthly"), 1, {}, QStringLiteral("7"), QStringLiteral("2")});
        QTest::newRow("monthly, no such week day") << local(2026, 1, 10)
                                                   << makeRule({QStringLiteral("monthly"), 1, {}, QStringLiteral("2"), QStringLiteral("9")});
    }
    void storedRuleSavedUnchanged()
    {
        QFETCH(QVDate, start);
        QFETCH(LegacyRepeaterPtr, stored);
        Editor editor(start, stored);
        QVERIFY(editor.detailShown());
        editor.save();
        // Without this count the compare below would also pass if Save did nothing, since the task
        // already holds an equal rule.
        QCOMPARE(editor.delegate.saves, 1);
        QCOMPARE(describe(editor.task->legacyRepeater()), describe(stored));
    }

    void valuesNoMenuOffersAreShownAsStored()
    {
        Editor editor(local(2026, 2, 10), makeRule({QStringLiteral("monthly"), 1, {}, {}, {}, QStringLiteral("31")}));
        // No item matches 31 in a month of 28 days, so the menu has no current item and shows the
        // stored value as its placeholder.
        QCOMPARE(editor.detail()->dateButton()->currentIndex(), -1);
        QCOMPARE(editor.detail()->dateButton()->currentText(), QString());
        QCOMPARE(editor.detail()->dateButton()->placeholderText(), QStringLiteral("31"));
        // The stored value is not added as an extra item: the menu has just the month's 28 days.
        QCOMPARE(editor.detail()->dateButton()->count(), 28);
        // Choosing a day replaces it.
        editor.choose(editor.detail()->dateButton(), 27);
        // Item 27 is the 28th, the last of 28 days: 28 - 28 - 1 = -1.
        QCOMPARE(editor.rule()->date(), QStringLiteral("-1"));
    }

    // An unknown mode selects no row and opens no detail, but the working rule keeps its values
    // until a row is clicked. The click then replaces all of it: the interval 2 becomes 1 and the
    // day is cleared.
    void unknownModeOpensOnNoRow()
    {
        const LegacyRepeaterPtr stored = makeRule({QStringLiteral("hourly"), 2, {}, {}, QStringLiteral("1")});
        Editor editor(local(2026, 1, 10), stored);
        QCOMPARE(editor.shownRow(), -1);
        QVERIFY(!editor.detailShown());
        QCOMPARE(describe(editor.rule()), describe(stored));
        // A mode chosen then replaces it.
        editor.clickRow(0);
        QVERIFY(editor.detailShown());
        editor.save();
        QCOMPARE(describe(editor.task->legacyRepeater()), QStringLiteral("daily every 1; month '' week '' day '' date ''"));
    }

    // ---- Choosing ----

    void newChoiceResetsTheRule_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("rule");
        // Start Saturday 10 January 2026; today (the clock) Wednesday 14 January.
        QTest::newRow("daily") << 0 << "daily every 1; month '' week '' day '' date ''";
        // The preselected day is today's, Wednesday (3), not the start's Saturday.
        QTest::newRow("weekly") << 1 << "weekly every 1; month '' week '' day '3' date ''";
        QTest::newRow("every weekday") << 2 << "weekly every 1; month '' week '' day '1,2,3,4,5' date ''";
        // Both monthly forms are filled in from the start: the 10th is also the second Saturday of
        // January 2026. Only one form is kept on Save, so this line holds for the unsaved rule.
        QTest::newRow("monthly") << 3 << "monthly every 1; month '' week '2' day '6' date '10'";
        QTest::newRow("yearly") << 4 << "yearly every 1; month '0' week '' day '' date '10'";
    }
    // The monthly row starts from a yearly rule, because from a monthly one the click would be a
    // re-click and not a new choice. The stored interval is 3 in both cases, so its reset to 1
    // shows.
    void newChoiceResetsTheRule()
    {
        QFETCH(int, row);
        QFETCH(QString, rule);
        // From a stored monthly rule with every field set, so that each choice shows what it clears.
        const LegacyRepeaterPtr stored = row == 3
            ? makeRule({QStringLiteral("yearly"), 3, QStringLiteral("4"), {}, {}, QStringLiteral("2")})
            : makeRule({QStringLiteral("monthly"), 3, {}, QStringLiteral("2"), QStringLiteral("4")});
        Editor editor(local(2026, 1, 10), stored);
        editor.clickRow(row);
        QCOMPARE(editor.shownRow(), row);
        QVERIFY(editor.detailShown());
        QCOMPARE(describe(editor.rule()), rule);
        QCOMPARE(editor.detail()->cycleField()->text(), QStringLiteral("1"));
    }

    // The selection does not change when its own row is clicked, so code that listened only for a
    // change of selection would miss this. The click must still drop the stored days 5 and 6 and
    // the interval 2, and start again from today's week day.
    void reclickStartsTheModeAfresh()
    {
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("weekly"), 2, {}, {}, QStringLiteral("5,6")}));
        QCOMPARE(editor.shownRow(), 1);
        QCOMPARE(editor.checkedDays(), (QList<int>{5, 6}));
        editor.clickRow(1);
        QCOMPARE(editor.shownRow(), 1);
        QVERIFY(editor.detailShown());
        QCOMPARE(describe(editor.rule()), QStringLiteral("weekly every 1; month '' week '' day '3' date ''"));
        QCOMPARE(editor.checkedDays(), QList<int>{3});
    }

    void untilSurvivesANewChoiceOnlyWhenTicked()
    {
        const QVDate end = local(2026, 3, 1);
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily"), 2, {}, {}, {}, {}, end}));
        QVERIFY(editor.detail()->untilCheckBox()->isChecked());
        QCOMPARE(editor.detail()->untilDatePicker()->date(), QDate(2026, 3, 1));
        // With the box ticked, the new mode keeps the end although the rest of the rule is reset.
        editor.clickRow(4);
        QCOMPARE(editor.rule()->endsOn(), end);
        QTest::mouseClick(editor.detail()->untilCheckBox(), Qt::LeftButton);
        QVERIFY(editor.rule()->endsOn().isNull());
        // Once unticked, a new mode must not bring the end back from the date still held by the
        // picker.
        editor.clickRow(0);
        QVERIFY(editor.rule()->endsOn().isNull());
    }

    void untilBox()
    {
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily")}));
        QDateEdit *picker = editor.detail()->untilDatePicker();
        // Nothing stored: the start is shown, and nothing earlier can be chosen.
        QCOMPARE(picker->date(), QDate(2026, 1, 10));
        // The lower limit is the start day, so an end before the first occurrence cannot be
        // picked.
        QCOMPARE(picker->minimumDate(), QDate(2026, 1, 10));
        // Written as the task window's date controls write their days.
        QCOMPARE(picker->text(), local(2026, 1, 10).stringWithFormat(QVSettings::getDateFormatYearMonthDay()));
        // While the box is off, a new date changes the picker only. Ticking the box afterwards
        // takes the date then shown, 1 February, and from then on each change goes straight to the
        // rule.
        picker->setDate(QDate(2026, 2, 1));
        QVERIFY(editor.rule()->endsOn().isNull());
        QTest::mouseClick(editor.detail()->untilCheckBox(), Qt::LeftButton);
        QCOMPARE(editor.rule()->endsOn(), local(2026, 2, 1));
        picker->setDate(QDate(2026, 2, 5));
        QCOMPARE(editor.rule()->endsOn(), local(2026, 2, 5));
        QTest::mouseClick(editor.detail()->untilCheckBox(), Qt::LeftButton);
        QVERIFY(editor.rule()->endsOn().isNull());
    }

    // Every click on a day turns it on or off, the preselected day (today, Wednesday) and the last
    // chosen one too; the days keep the order they were chosen in. Save waits while no day is
    // chosen, and the task keeps its rule.
    void weekDayClicks_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QList<int>>("checked");
        // The rule starts as "3"; clicking 5 and then 1 appends them, giving "3,5,1", while the
        // buttons read back as 1, 3, 5.
        QTest::newRow("days added keep their order") << QList<int>{5, 1} << "3,5,1" << QList<int>{1, 3, 5};
        QTest::newRow("a chosen day off again") << QList<int>{5, 1, 3} << "5,1" << QList<int>{1, 5};
        QTest::newRow("the preselected day off first") << QList<int>{3, 1, 4} << "1,4" << QList<int>{1, 4};
        // 5 gives "3,5", 3 leaves "5", and the second 5 leaves nothing.
        QTest::newRow("down to one day, then off") << QList<int>{5, 3, 5} << "" << QList<int>{};
        QTest::newRow("the only day off and on") << QList<int>{3, 3} << "3" << QList<int>{3};
    }
    void weekDayClicks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, day);
        QFETCH(QList<int>, checked);
        // Today (the clock) is Wednesday.
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily")}));
        editor.clickRow(1);
        QCOMPARE(editor.rule()->day(), QStringLiteral("3"));
        QCOMPARE(editor.checkedDays(), QList<int>{3});
        // std::as_const keeps the range-for from detaching the shared list.
        for (int clicked : std::as_const(clicks))
            QTest::mouseClick(editor.detail()->weekdayButton(clicked), Qt::LeftButton);
        QCOMPARE(editor.rule()->day(), day);
        QCOMPARE(editor.checkedDays(), checked);
        // Save is enabled exactly when at least one day is chosen.
        QCOMPARE(editor.detail()->saveButton()->isEnabled(), !day.isEmpty());
        // With no day, Save is off, and a save reached otherwise writes nothing.
        if (day.isEmpty())
            editor.detail()->save();
        else
            editor.save();
        // After an empty choice the task must still hold the daily rule it was opened with, not a
        // weekly rule without days.
        QCOMPARE(describe(editor.task->legacyRepeater()),
                 day.isEmpty() ? QStringLiteral("daily every 1; month '' week '' day '' date ''")
                               : QStringLiteral("weekly every 1; month '' week '' day '%1' date ''").arg(day));
    }

    // The same day is stored differently by month: the 28th is 28 in January, -1 in February 2026
    // and -2 in February 2028, which has 29 days.
    void monthlyByDayStoresFromTheEnd_data()
    {
        QTest::addColumn<QVDate>("start");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("date");
        QTest::newRow("29th in January") << local(2026, 1, 10) << 29 << "-3";
        QTest::newRow("28th in January") << local(2026, 1, 10) << 28 << "28";
        QTest::newRow("28th in February") << local(2026, 2, 10) << 28 << "-1";
        QTest::newRow("28th in leap February") << local(2028, 2, 10) << 28 << "-2";
        QTest::newRow("29th in leap February") << local(2028, 2, 10) << 29 << "-1";
        QTest::newRow("30th in April") << local(2026, 4, 10) << 30 << "-1";
    }
    void monthlyByDayStoresFromTheEnd()
    {
        QFETCH(QVDate, start);
        QFETCH(int, day);
        QFETCH(QString, date);
        Editor editor(start, makeRule({QStringLiteral("daily")}));
        editor.clickRow(3);
        // The menu lists the days of the start's month, so item 0 is the 1st and the day wanted is
        // at day - 1.
        QCOMPARE(editor.detail()->dateButton()->count(), int(QVDate::getMaxDayOf1BasedMonth(start)));
        editor.choose(editor.detail()->dateButton(), day - 1);
        QCOMPARE(editor.rule()->date(), date);
        editor.save();
        // Clicking the monthly row also filled in a week and a week day; saving by date has to
        // clear them.
        QCOMPARE(describe(editor.task->legacyRepeater()),
                 QStringLiteral("monthly every 1; month '' week '' day '' date '%1'").arg(date));
    }

    // The fourth and the last Tuesday are both the 27th, so dayShown cannot tell them apart; only
    // the stored week, 4 or -1, does.
    void monthlyByWeekStoresTheOrdinal_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("week");
        QTest::addColumn<int>("dayShown");
        // Tuesdays of January 2026: 6, 13, 20, 27 (the last).
        QTest::newRow("first") << 0 << "1" << 6;
        QTest::newRow("second") << 1 << "2" << 13;
        QTest::newRow("third") << 2 << "3" << 20;
        QTest::newRow("fourth") << 3 << "4" << 27;
        QTest::newRow("last") << 4 << "-1" << 27;
    }
    void monthlyByWeekStoresTheOrdinal()
    {
        QFETCH(int, item);
        QFETCH(QString, week);
        QFETCH(int, dayShown);
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily")}));
        editor.clickRow(3);
        // The two monthly boxes exclude each other: ticking this one unticks the date box and
        // turns its day menu off.
        QTest::mouseClick(editor.detail()->weekOrdinalCheckbox(), Qt::LeftButton);
        QVERIFY(!editor.detail()->dateCheckbox()->isChecked());
        QVERIFY(!editor.detail()->dateButton()->isEnabled());
        // Item 2 is Tuesday, counted from Sunday as 0. The shown date depends on both menus, so it
        // is read only after both have been set.
        editor.choose(editor.detail()->weekdayPopUp(), 2);
        editor.choose(editor.detail()->weekOrdinalButton(), item);
        QCOMPARE(editor.detail()->dateButton()->currentText(), QString::number(dayShown));
        editor.save();
        QCOMPARE(describe(editor.task->legacyRepeater()),
                 QStringLiteral("monthly every 1; month '' week '%1' day '2' date ''").arg(week));
    }

    // ---- An undated task ----

    void undatedTaskCountsFromToday()
    {
        // No start: today (the clock, Tuesday 10 February 2026) stands in for it.
        Editor editor(QVDate(), nullptr, local(2026, 2, 10));
        QCOMPARE(editor.shownRow(), 0);
        QCOMPARE(editor.detail()->untilDatePicker()->minimumDate(), QDate(2026, 2, 10));
        QCOMPARE(editor.detail()->untilDatePicker()->date(), QDate(2026, 2, 10));
        editor.clickRow(3);
        // The menu length comes from the clock's month, February 2026.
        QCOMPARE(editor.detail()->dateButton()->count(), 28);
        // The 10th is the second Tuesday (3, 10), hence week 2 and day 2 beside date 10.
        QCOMPARE(describe(editor.rule()), QStringLiteral("monthly every 1; month '' week '2' day '2' date '10'"));
        editor.choose(editor.detail()->dateButton(), 27);
        QCOMPARE(editor.rule()->date(), QStringLiteral("-1"));
        editor.clickRow(4);
        // The yearly choice starts from today again; the 28th chosen in the monthly mode is not
        // carried over.
        QCOMPARE(describe(editor.rule()), QStringLiteral("yearly every 1; month '1' week '' day '' date '10'"));
        editor.save();
        // The clicks on rows and menus before it reported nothing; only Save reaches the delegate.
        QCOMPARE(editor.delegate.saves, 1);
        QCOMPARE(describe(editor.task->legacyRepeater()), QStringLiteral("yearly every 1; month '1' week '' day '' date '10'"));
    }

    // With no start, the stored last Friday is placed in the clock's month: the Fridays of
    // February 2026 are 6, 13, 20 and 27. Showing that date must not change the rule.
    void undatedTaskOpensAStoredMonthlyRule()
    {
        const LegacyRepeaterPtr stored = makeRule({QStringLiteral("monthly"), 1, {}, QStringLiteral("-1"), QStringLiteral("5")});
        Editor editor(QVDate(), stored, local(2026, 2, 10));
        QCOMPARE(editor.shownRow(), 3);
        QCOMPARE(editor.detail()->dateButton()->currentText(), QStringLiteral("27"));
        editor.save();
        QCOMPARE(describe(editor.task->legacyRepeater()), describe(stored));
    }

    // ---- In the task edit window ----

    void taskEditWindowSavesARuleForAnUndatedTask()
    {
        QVERIFY(!DatabaseTest::openFreshDatabase().isEmpty());
        // The edit window builds its own picker, so the day is set through the global clock and
        // not through setClock(). It is set before the window exists and put back only after the
        // inner block has destroyed the window.
        QVDate::setFixedNow(ShellTest::localDate(2026, 2, 10, 9, 30));
        const TaskPtr task = TaskEditTest::existingTask();
        QVERIFY(task->startAt().isNull());
        {
            QVTaskEditWindowController editor;
            editor.setTask(task);
            editor.show();
            // Stands in for a press on the repeat field; the checks below confirm that it opened
            // both popups.
            editor.textFieldDidRefuseFirstResponder(editor.repeatField());
            // repeatPicker() is cast to the concrete picker to reach its table and detail. The
            // check on the next line must come before any use, as a failed cast gives null.
            auto *picker = dynamic_cast<QVRepeatModeViewController *>(editor.repeatPicker());
            QVERIFY(picker);
            QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
            QCOMPARE(manager.currentViewController(), picker);
            QCOMPARE(manager.currentChildViewController(), picker->detailController());
            KWTableView *table = picker->tableView();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(3, 0)).center());
            QTest::mouseClick(picker->detailController()->saveButton(), Qt::LeftButton);
            QVERIFY(!manager.popupWindow() || !manager.popupWindow()->isVisible());
            // The window edits a replica of the task. Save in the popup changes that replica: it
            // gets the rule, today as its start and the plan attribute, while the original task
            // still has no rule.
            const TaskPtr replica = editor.replicaTask();
            QCOMPARE(describe(replica->legacyRepeater()), QStringLiteral("monthly every 1; month '' week '' day '' date '10'"));
            QCOMPARE(replica->startAt(), local(2026, 2, 10));
            QCOMPARE(replica->attribute(), qint32(QVTaskAttributePlan));
            QVERIFY(task->legacyRepeater() == nullptr);
        }
        QVDate::setFixedNow(QVDate());
    }

    // ---- Popups ----

    void aMenuOfTheDetailKeepsThePopupsOpen()
    {
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("monthly"), 1, {}, {}, {}, QStringLiteral("4")}));
        QVDropWindowManager &manager = QVDropWindowManager::sharedInstance();
        // A point far outside both popups, which would normally close them.
        const QPoint away(5000, 5000);
        // Asked before the menu opens and again after it closes, so the refusal in between can
        // only come from the open menu.
        QVERIFY(manager.pressClosesPopup(away));
        editor.detail()->dateButton()->showPopup();
        QVERIFY(manager.pressClosesPopup(away) == false);
        editor.detail()->dateButton()->hidePopup();
        QVERIFY(manager.pressClosesPopup(away));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("daily") << 0;
        QTest::newRow("weekly") << 1;
        QTest::newRow("weekday") << 2;
        QTest::newRow("monthly") << 3;
        QTest::newRow("yearly") << 4;
    }
    // Fails only if a picture cannot be grabbed; nothing compares the images with a reference. The
    // row number is part of the file name, so the five rows do not overwrite each other. Row 0 is
    // a re-click, as the editor already opens on daily.
    void pictures()
    {
        QFETCH(int, row);
        Editor editor(local(2026, 1, 10), makeRule({QStringLiteral("daily")}));
        editor.clickRow(row);
        QVERIFY(ShellTest::grabToPng(QVDropWindowManager::sharedInstance().popupWindow(),
                                     QStringLiteral("repeat-modes-%1").arg(row)));
        QVERIFY(ShellTest::grabToPng(QVDropWindowManager::sharedInstance().childPopWindow(),
                                     QStringLiteral("repeat-detail-%1").arg(row)));
    }
};

// The test class is declared with Q_OBJECT in this .cpp file, so the generated .moc has to be
// included after it; without that the class's meta-object code is missing at link time.
QUORVA_TEST_MAIN(tst_QVRepeatEditor)
#include "tst_QVRepeatEditor_widgets.moc"
