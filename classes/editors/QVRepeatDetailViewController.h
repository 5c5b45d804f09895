#pragma once

#include "KWViewController.h"
#include "LegacyRepeater.h"
#include "QVDate.h"
#include "Task.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVRepeatModeViewController;

// The second popup of the repeat editor: the interval, the week days, the monthly choice (a day of
// the month, or the n-th week day) and the end date of one rule, with a Save button that writes a
// copy of the rule into the task. The mode list owns it, shares its rule object with it and calls
// one preparation per chosen mode.
//
// Month computations (the days offered, the storing of the last three days as -3 … -1, the week of
// a day, the yearly month and day) and the end date's earliest value are taken from the task's
// start, or from today when the task has none.
//
// Stored values the controls do not offer (an unknown week, week day or day of the month) are
// shown as their bare numbers and kept until the user changes that control. Main thread only.
class QVRepeatDetailViewController : public KWViewController
{
    Q_OBJECT
public:
    using Clock = std::function<QVDate()>;

    static constexpr int ShortHeight = 80;
    static constexpr int TallHeight = 114;
    static constexpr int ViewWidth = 400;

    explicit QVRepeatDetailViewController(QObject *parent = nullptr);
    ~QVRepeatDetailViewController() override;

    // ---- Rule arithmetic ----
    // A day (1 … daysInMonth) as stored: the last three days of the month count from its end
    // (-3, -2, -1), the others are the day itself.
    static qint64 encodeDayOfMonth(qint64 day, qint64 daysInMonth);
    // A stored day back to the day of the month: a negative value counts from the month's end.
    static qint64 decodeDayOfMonth(qint64 stored, qint64 daysInMonth);
    // The item of the ordinal menu (0 … 4) for a stored week (1 … 4, -1 the last); -1 for others.
    static int ordinalItemForWeek(qint64 week);
    // The stored week of an ordinal item: 1 … 4, and -1 for the fifth item (the last week).
    static qint64 weekForOrdinalItem(int item);
    // The interval typed: its leading number, 1 for anything below 1 or not a number.
    static qint64 cycleFromText(const QString &text);
    // Clears the fields the rule's kind does not use and raises a cycle below 1 to 1; false when the
    // rule is of no kind (the caller then drops it).
    static bool clearUnusedFields(LegacyRepeater &rule);
    // A yearly rule follows the reference date: its zero-based month and its stored day.
    static void takeYearlyDate(LegacyRepeater &rule, const QVDate &reference);

    // Today for the weekly default, the end picker and an undated task (the real day when unset).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void setRepeater(const LegacyRepeaterPtr &repeater);
    LegacyRepeaterPtr repeater() const { return m_repeater; }
    // Only the start date is read; not kept alive.
    void setTask(const TaskPtr &task) { m_task = task; }
    void setOwnerViewCtrl(QVRepeatModeViewController *owner);

    // The start of every month computation: the task's start day, or today.
    QVDate referenceDate() const;

    // Puts the controls into their starting state; called at each opening.
    void initRepeatUI();
    // Shows the stored rule and answers its mode row (0 daily … 4 yearly), -1 for no rule or a
    // mode of no row.
    qint64 initOldRepeater();
    void prepareViewForDaily();
    void prepareViewForWeekly();
    void prepareViewForWeekday();
    void prepareViewForMonth();
    void prepareViewForYearly();
    // Empties the week-day row (the mode list calls it before each preparation).
    void deselectAllWeekdays();
    // Writes a copy of the rule (or none when it has no kind) into the task and tells the mode list;
    // nothing while the week-day row is shown with no day chosen (Save is off then).
    void save();

    // ---- Controls ----
    QLineEdit *cycleField() const { return m_cycleField; }
    QLabel *cycleUnitLabel() const { return m_cycleUnitLabel; }
    QPushButton *weekdayButton(int day) const { return m_weekdayButtons[day]; }
    QCheckBox *dateCheckbox() const { return m_dateCheckbox; }
    QComboBox *dateButton() const { return m_dateButton; }
    QCheckBox *weekOrdinalCheckbox() const { return m_weekOrdinalCheckbox; }
    QComboBox *weekOrdinalButton() const { return m_weekOrdinalButton; }
    QComboBox *weekdayPopUp() const { return m_weekdayPopUp; }
    QCheckBox *untilCheckBox() const { return m_untilCheckBox; }
    QDateEdit *untilDatePicker() const { return m_untilDatePicker; }
    QPushButton *saveButton() const { return m_saveButton; }
    bool hideWeekDayPicker() const { return m_hideWeekDayPicker; }
    bool hideDatePicker() const { return m_hideDatePicker; }
    // The week days in the order they were chosen, as "0" … "6".
    QStringList selectedDays() const { return m_selectedDays; }
    // Whether the week-day row is shown with no day chosen: every click on a day turns it on or
    // off, so the last one can go too.
    bool lacksWeekDay() const;
    // The five texts of the ordinal menu for a week day (0 Sunday … 6 Saturday).
    static QStringList weekOrdinalsArray(qint64 weekday);
    // The until date as the rule would take it.
    QVDate untilDate() const;

private:
    void buildView();
    QVDate today() const;
    qint64 daysInMonth() const;
    void adjustViewHeight(bool tall);
    void setPickersHidden(bool weekDays, bool monthly);
    void setUnit(int row);
    void updateWeekOrdinalMenu();
    void setWeekdayMenu();
    void setDateMenu();
    void loadMonthly();
    void showDayOfMonth(qint64 stored);
    void showWeek(const QString &week);
    void showWeekday(const QString &day);
    void selectWeekdaySegment(int day, bool on);
    void updateSaveButton();
    void updateCycleMonthly();
    void updateDayAndWeekdayButton();

    void controlTextDidChange();
    void segControlClicked(int day);
    void dateCheckboxClicked();
    void weekOridinalCheckboxClicked();
    void monthDaySelect();
    void weekOfMonthChanged();
    void weekdayChanged();
    void untilButtonClicked();
    void untilDatePickerClicked();

    LegacyRepeaterPtr m_repeater;
    std::weak_ptr<Task> m_task;
    QPointer<QVRepeatModeViewController> m_owner;
    Clock m_clock;
    QStringList m_cycleUnits;
    QStringList m_selectedDays;
    bool m_hideWeekDayPicker = true;
    bool m_hideDatePicker = true;
    bool m_loading = false;

    QLabel *m_cycleLabel = nullptr;
    QLineEdit *m_cycleField = nullptr;
    QLabel *m_cycleUnitLabel = nullptr;
    QWidget *m_weekdayRow = nullptr;
    QPushButton *m_weekdayButtons[7] = {};
    QWidget *m_monthlyRow = nullptr;
    QCheckBox *m_dateCheckbox = nullptr;
    QComboBox *m_dateButton = nullptr;
    QCheckBox *m_weekOrdinalCheckbox = nullptr;
    QComboBox *m_weekOrdinalButton = nullptr;
    QComboBox *m_weekdayPopUp = nullptr;
    QWidget *m_bottomRow = nullptr;
    QCheckBox *m_untilCheckBox = nullptr;
    QDateEdit *m_untilDatePicker = nullptr;
    QPushButton *m_saveButton = nullptr;
};
