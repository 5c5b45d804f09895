/*
 * Builds and drives the form that edits a task's repeat rule: its cycle, its week days or day of
 * the month, and its end date. The controls write straight into the rule held in m_repeater as the
 * user changes them; save() then empties the fields the chosen mode does not use and hands the
 * task a copy. initRepeatUI fills the pop-ups, so it has to run before initOldRepeater or
 * prepareViewForMonth shows a monthly rule. Month lengths and proposed days of the month come from
 * the task's start, or from today when it has none.
 */
#include "QVRepeatDetailViewController.h"

#include "QVDefines.h"
#include "QVEnums.h"
#include "QVLocalizedString.h"
#include "QVLocalizedStrings.h"
#include "QVRepeatModeViewController.h"
#include "QVSettings.h"
#include "QVUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int RowHeight = 24;
// The week day row and the monthly row share this position, so at most one of them may be shown at
// a time.
constexpr int MiddleRowY = 44;

// The index is the week day number stored in the rule, 0 for Sunday to 6 for Saturday; the segment
// buttons and the week day pop-up are built in the same order.
const char *const WeekdayKeys[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

// A stored number text, when it is one: white space around it allowed, nothing else.
std::optional<qint64> storedNumber(const QString &text)
{
    bool ok = false;
    // The whole trimmed text has to be a number: " 3 " gives 3, while an empty text or a list such
    // as "1,3" gives no value.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Shows `index` in a pop-up, or, for no item, `shown` as the pop-up's bare text.
void showItem(QComboBox *popUp, int index, const QString &shown)
{
    if (index >= 0 && index < popUp->count()) {
        popUp->setCurrentIndex(index);
        return;
    }
    // A combo box shows its placeholder only while no item is current. Callers later read the
    // index -1 as "a stored value the menu does not offer" and leave that value alone.
    popUp->setPlaceholderText(shown);
    popUp->setCurrentIndex(-1);
}

} // namespace

// Starts with an empty rule of its own, so the handlers have something to write to until
// setRepeater replaces it.
QVRepeatDetailViewController::QVRepeatDetailViewController(QObject *parent)
    : m_repeater(std::make_shared<LegacyRepeater>())
{
    setParent(parent);
    view()->setObjectName(QStringLiteral("QVRepeatDetailViewController"));
    // Indexed by the row of the repeat mode: daily, weekly, weekdays, monthly, yearly. Weeks stand
    // twice because rows 1 and 2 both count in weeks.
    m_cycleUnits = {QVLocalizedString("days_with_brackets"), QVLocalizedString("weeks_with_brackets"),
                    QVLocalizedString("weeks_with_brackets"), QVLocalizedString("months_with_brackets"),
                    QVLocalizedString("years_with_brackets")};
    buildView();
}

QVRepeatDetailViewController::~QVRepeatDetailViewController() = default;

// ---- Rule arithmetic ----

qint64 QVRepeatDetailViewController::encodeDayOfMonth(qint64 day, qint64 daysInMonth)
{
    // The last three days of a month are stored as negative numbers counted from its end, so that
    // they stay at the end in months of another length. With 31 days, 28 stays 28, while 29, 30
    // and 31 become -3, -2 and -1.
    return daysInMonth - day > 2 ? day : day - daysInMonth - 1;
}

// Reverses encodeDayOfMonth for the given month length: -1 gives 31 with 31 days and 30 with 30
// days. Positive days pass unchanged, even when the month is too short for them, so callers have
// to check the range.
qint64 QVRepeatDetailViewController::decodeDayOfMonth(qint64 stored, qint64 daysInMonth)
{
    return stored < 0 ? stored + daysInMonth + 1 : stored;
}

// Items 0 to 3 are the weeks 1 to 4 and item 4 is the last week, stored as -1. Any other week
// gives -1, which here means that no item fits.
int QVRepeatDetailViewController::ordinalItemForWeek(qint64 week)
{
    if (week == -1)
        return 4;
    return week >= 1 && week <= 4 ? int(week - 1) : -1;
}

// Expects a real item: for -1 (nothing chosen) it would return week 0, so callers test the index
// first.
qint64 QVRepeatDetailViewController::weekForOrdinalItem(int item)
{
    return item == 4 ? -1 : item + 1;
}

qint64 QVRepeatDetailViewController::cycleFromText(const QString &text)
{
    const qint64 value = repeatTextIntegerValue(text);
    return value < 1 ? 1 : value;
}

// Reduces the rule to the fields its mode uses and raises a cycle below 1 to 1. Returns false when
// the rule matches none of the known kinds; save() then gives the task no rule at all.
bool QVRepeatDetailViewController::clearUnusedFields(LegacyRepeater &rule)
{
    if (rule.cycle() < 1)
        rule.setCycle(1);
    // The order of the tests matters where a rule could match more than one kind, since the first
    // match decides which fields are emptied.
    if (rule.isDaily()) {
        rule.setReptMonth({});
        rule.setReptWeek({});
        rule.setDay({});
        rule.setDate({});
    } else if (rule.isWeekday() || rule.isWeekly()) {
        rule.setReptMonth({});
        rule.setReptWeek({});
        rule.setDate({});
    } else if (rule.isMonthlyDate()) {
        rule.setReptMonth({});
        rule.setReptWeek({});
        rule.setDay({});
    } else if (rule.isMonthlyWeek()) {
        rule.setReptMonth({});
        rule.setDate({});
    } else if (rule.isYearly()) {
        rule.setReptWeek({});
        rule.setDay({});
    } else {
        return false;
    }
    return true;
}

void QVRepeatDetailViewController::takeYearlyDate(LegacyRepeater &rule, const QVDate &reference)
{
    rule.setReptMonth(QString::number(reference.monthZeroBased()));
    // The day is encoded against the length of its own month: the 15th of a 31-day month is stored
    // as "15", the 31st as "-1".
    rule.setDate(QString::number(encodeDayOfMonth(reference.day(), QVDate::getMaxDayOf1BasedMonth(reference))));
}

QStringList QVRepeatDetailViewController::weekOrdinalsArray(qint64 weekday)
{
    // A week day outside 0 to 6, such as the -1 of a pop-up without a choice, takes the Sunday
    // wording instead of reading past the key table.
    const QString dayKey = QLatin1String(WeekdayKeys[weekday >= 0 && weekday <= 6 ? weekday : 0]);
    QStringList texts;
    for (const QString &ordinal : QVDefines::getWeekOfMonthOrdinals())
        texts.append(QVLocalizedStrings::getOrdinal(ordinal, dayKey));
    return texts;
}

// ---- The view ----

void QVRepeatDetailViewController::buildView()
{
    QWidget *root = view();
    QFont font = root->font();
    font.setPixelSize(13);
    root->setFont(font);
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    m_cycleLabel = new QLabel(QVLocalizedString("every"), root);
    m_cycleLabel->setObjectName(QStringLiteral("cycleLabel"));
    m_cycleLabel->setGeometry(12, 10, 50, 22);
    m_cycleField = new QLineEdit(root);
    m_cycleField->setObjectName(QStringLiteral("cycleField"));
    m_cycleField->setGeometry(64, 10, 52, 22);
    m_cycleUnitLabel = new QLabel(root);
    m_cycleUnitLabel->setObjectName(QStringLiteral("cycleUnitLabel"));
    m_cycleUnitLabel->setGeometry(124, 10, 160, 22);
    // textChanged also fires when the code sets the text, so controlTextDidChange has to check
    // m_loading.
    connect(m_cycleField, &QLineEdit::textChanged, this, &QVRepeatDetailViewController::controlTextDidChange);

    m_weekdayRow = new QWidget(root);
    m_weekdayRow->setObjectName(QStringLiteral("weekdaysSegment"));
    m_weekdayRow->setGeometry(12, MiddleRowY, 7 * 40, RowHeight);
    for (int day = 0; day < 7; ++day) {
        auto *button = new QPushButton(QVLocalizedString(WeekdayKeys[day]), m_weekdayRow);
        button->setObjectName(QStringLiteral("weekday%1").arg(day));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(day * 40, 0, 38, RowHeight);
        // clicked comes only from the user's click, not from setChecked, so showing stored days
        // does not write them back into the rule.
        connect(button, &QPushButton::clicked, this, [this, day] { segControlClicked(day); });
        m_weekdayButtons[day] = button;
    }

    m_monthlyRow = new QWidget(root);
    m_monthlyRow->setObjectName(QStringLiteral("monthlyRow"));
    m_monthlyRow->setGeometry(12, MiddleRowY, ViewWidth - 24, RowHeight);
    m_dateCheckbox = new QCheckBox(QVLocalizedString("repeat_montly_at_day"), m_monthlyRow);
    m_dateCheckbox->setObjectName(QStringLiteral("dateCheckbox"));
    m_dateCheckbox->setGeometry(0, 0, 86, RowHeight);
    m_dateButton = new QComboBox(m_monthlyRow);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setGeometry(88, 0, 62, RowHeight);
    m_weekOrdinalCheckbox = new QCheckBox(m_monthlyRow);
    m_weekOrdinalCheckbox->setObjectName(QStringLiteral("weekOrdinalCheckbox"));
    m_weekOrdinalCheckbox->setGeometry(162, 0, 22, RowHeight);
    m_weekOrdinalButton = new QComboBox(m_monthlyRow);
    m_weekOrdinalButton->setObjectName(QStringLiteral("weekOrdinalButton"));
    m_weekOrdinalButton->setGeometry(186, 0, 110, RowHeight);
    m_weekdayPopUp = new QComboBox(m_monthlyRow);
    m_weekdayPopUp->setObjectName(QStringLiteral("weekdayButton"));
    m_weekdayPopUp->setGeometry(300, 0, 76, RowHeight);
    connect(m_dateCheckbox, &QCheckBox::clicked, this, &QVRepeatDetailViewController::dateCheckboxClicked);
    connect(m_weekOrdinalCheckbox, &QCheckBox::clicked, this, &QVRepeatDetailViewController::weekOridinalCheckboxClicked);
    // activated is sent only for a choice made by the user. The code can therefore set the current
    // items of these three pop-ups without starting their handlers.
    connect(m_dateButton, &QComboBox::activated, this, &QVRepeatDetailViewController::monthDaySelect);
    connect(m_weekOrdinalButton, &QComboBox::activated, this, &QVRepeatDetailViewController::weekOfMonthChanged);
    connect(m_weekdayPopUp, &QComboBox::activated, this, &QVRepeatDetailViewController::weekdayChanged);

    m_bottomRow = new QWidget(root);
    m_bottomRow->setObjectName(QStringLiteral("bottomRow"));
    m_untilCheckBox = new QCheckBox(QVLocalizedString("until"), m_bottomRow);
    m_untilCheckBox->setObjectName(QStringLiteral("untilCheckBox"));
    m_untilCheckBox->setGeometry(0, 0, 70, RowHeight);
    m_untilDatePicker = new QDateEdit(m_bottomRow);
    m_untilDatePicker->setObjectName(QStringLiteral("untilDatePicker"));
    m_untilDatePicker->setCalendarPopup(false);
    m_untilDatePicker->setGeometry(72, 0, 120, RowHeight);
    m_saveButton = new QPushButton(QVLocalizedString("save"), m_bottomRow);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setGeometry(ViewWidth - 24 - 80, 0, 80, RowHeight);
    connect(m_untilCheckBox, &QCheckBox::clicked, this, &QVRepeatDetailViewController::untilButtonClicked);
    // Like textChanged, dateChanged also follows a date set by the code; untilDatePickerClicked
    // checks m_loading for that reason.
    connect(m_untilDatePicker, &QDateEdit::dateChanged, this, &QVRepeatDetailViewController::untilDatePickerClicked);
    connect(m_saveButton, &QPushButton::clicked, this, &QVRepeatDetailViewController::save);

    // Has to come after all controls exist: it hides both middle rows and also updates the Save
    // button.
    setPickersHidden(true, true);
    adjustViewHeight(false);
}

void QVRepeatDetailViewController::adjustViewHeight(bool tall)
{
    const int height = tall ? TallHeight : ShortHeight;
    view()->resize(ViewWidth, height);
    // The bottom row hangs from the lower edge, 10 pixels above it, so it moves down when a middle
    // row needs the space.
    m_bottomRow->setGeometry(12, height - 10 - RowHeight, ViewWidth - 24, RowHeight);
    // A visible window around the view is resized along with it. When the view is its own window,
    // the resize above has already done this.
    if (QWidget *window = view()->window(); window != view() && window->isVisible())
        window->resize(view()->size());
}

void QVRepeatDetailViewController::setPickersHidden(bool weekDays, bool monthly)
{
    m_hideWeekDayPicker = weekDays;
    m_hideDatePicker = monthly;
    m_weekdayRow->setHidden(weekDays);
    m_monthlyRow->setHidden(monthly);
    updateSaveButton();
}

bool QVRepeatDetailViewController::lacksWeekDay() const
{
    // Asks the stored flag rather than the row's visibility, because a widget also counts as not
    // visible while its window is not shown.
    return !m_hideWeekDayPicker && m_selectedDays.isEmpty();
}

void QVRepeatDetailViewController::updateSaveButton()
{
    m_saveButton->setEnabled(!lacksWeekDay());
}

void QVRepeatDetailViewController::setUnit(int row)
{
    m_cycleUnitLabel->setText(m_cycleUnits.value(row));
}

// ---- Set-up ----

void QVRepeatDetailViewController::setRepeater(const LegacyRepeaterPtr &repeater)
{
    // The rule is shared, not copied: edits in the form change the caller's object even before
    // save().
    m_repeater = repeater;
}

void QVRepeatDetailViewController::setOwnerViewCtrl(QVRepeatModeViewController *owner)
{
    m_owner = owner;
}

QVDate QVRepeatDetailViewController::today() const
{
    // A clock that has been set replaces the system's date, here and in everything that builds on
    // today().
    return m_clock ? m_clock().ymd() : QVDate::today();
}

QVDate QVRepeatDetailViewController::referenceDate() const
{
    const TaskPtr task = m_task.lock();
    if (task && task->startAt().isValid())
        return task->startAt().ymd();
    return today();
}

qint64 QVRepeatDetailViewController::daysInMonth() const
{
    return QVDate::getMaxDayOf1BasedMonth(referenceDate());
}

QVDate QVRepeatDetailViewController::untilDate() const
{
    const QDate day = m_untilDatePicker->date();
    return QVDate::dateInitWithYear(day.year(), day.month(), day.day());
}

void QVRepeatDetailViewController::initRepeatUI()
{
    // Keeps the cycle and end date handlers quiet while defaults go into the controls; without it,
    // setting the cycle text to "1" below would overwrite the rule's own cycle.
    m_loading = true;
    const std::optional<qint64> weekday = m_repeater ? storedNumber(m_repeater->day()) : std::nullopt;
    m_weekOrdinalButton->clear();
    // The ordinal items have to exist before showWeek chooses one, because showItem accepts only
    // an index within the current count. A day text that is a list has no single week day and
    // takes the Sunday wording.
    m_weekOrdinalButton->addItems(weekOrdinalsArray(weekday.value_or(0)));
    m_weekOrdinalButton->setCurrentIndex(0);
    if (m_repeater && !m_repeater->reptWeek().isEmpty())
        showWeek(m_repeater->reptWeek());
    setWeekdayMenu();
    showWeekday(m_repeater ? m_repeater->day() : QString());
    setDateMenu();
    m_cycleField->setText(QStringLiteral("1"));
    setUnit(0);
    setPickersHidden(true, true);
    m_untilCheckBox->setChecked(false);
    // The end date is written as the task window writes its dates, in the account's format. Its
    // three forms hold only year, month and day letters, which Qt's patterns read the same way.
    m_untilDatePicker->setDisplayFormat(QVSettings::getDateFormatYearMonthDay());
    const QVDate reference = referenceDate();
    // The minimum is set before the date, and the control keeps its date within it: when the task
    // starts later than today, the picker shows the start day.
    m_untilDatePicker->setMinimumDate(QDate(int(reference.year()), int(reference.month()), int(reference.day())));
    const QVDate now = today();
    m_untilDatePicker->setDate(QDate(int(now.year()), int(now.month()), int(now.day())));
    m_loading = false;
}

void QVRepeatDetailViewController::setWeekdayMenu()
{
    m_weekdayPopUp->clear();
    for (const char *key : WeekdayKeys)
        m_weekdayPopUp->addItem(QVLocalizedString(key));
    m_weekdayPopUp->setCurrentIndex(0);
}

void QVRepeatDetailViewController::setDateMenu()
{
    m_dateButton->clear();
    // Only the days of the reference month are offered, with day n at index n - 1. A 30-day month
    // therefore has no item for a stored 31.
    const qint64 days = daysInMonth();
    for (qint64 day = 1; day <= days; ++day)
        m_dateButton->addItem(QString::number(day));
    m_dateButton->setCurrentIndex(0);
}

// The ordinal texts take the form of `weekday`; the chosen item stays.
void QVRepeatDetailViewController::updateWeekOrdinalMenu()
{
    const int index = m_weekOrdinalButton->currentIndex();
    const QStringList texts = weekOrdinalsArray(m_weekdayPopUp->currentIndex());
    // Texts are replaced in place, since clearing and refilling the menu would lose the choice.
    for (int item = 0; item < texts.size() && item < m_weekOrdinalButton->count(); ++item)
        m_weekOrdinalButton->setItemText(item, texts.at(item));
    m_weekOrdinalButton->setCurrentIndex(index);
}

void QVRepeatDetailViewController::showDayOfMonth(qint64 stored)
{
    // In a 30-day month a stored -1 becomes 30 and chooses item 29, while a stored 31 fits no item
    // and is shown as bare text.
    const qint64 day = decodeDayOfMonth(stored, daysInMonth());
    showItem(m_dateButton, day >= 1 && day <= daysInMonth() ? int(day - 1) : -1, QString::number(day));
}

void QVRepeatDetailViewController::showWeek(const QString &week)
{
    const std::optional<qint64> value = storedNumber(week);
    showItem(m_weekOrdinalButton, value ? ordinalItemForWeek(*value) : -1, week);
}

void QVRepeatDetailViewController::showWeekday(const QString &day)
{
    // An empty day counts as Sunday. A list such as "1,3" names no single day, so it is shown as
    // it stands without choosing an item.
    const std::optional<qint64> value = day.trimmed().isEmpty() ? std::optional<qint64>(0) : storedNumber(day);
    showItem(m_weekdayPopUp, value && *value >= 0 && *value <= 6 ? int(*value) : -1, day);
}

void QVRepeatDetailViewController::selectWeekdaySegment(int day, bool on)
{
    if (day >= 0 && day <= 6)
        m_weekdayButtons[day]->setChecked(on);
}

void QVRepeatDetailViewController::deselectAllWeekdays()
{
    for (QPushButton *button : m_weekdayButtons)
        button->setChecked(false);
}

// Shows the stored rule and returns the row of its mode, or -1 when there is no rule or no row
// fits. Needs the menus filled by initRepeatUI.
qint64 QVRepeatDetailViewController::initOldRepeater()
{
    if (!m_repeater)
        return -1;
    const QString mode = m_repeater->mode().toLower();
    qint64 row = -1;
    if (mode == QVStrRepeaterModeDaily)
        row = 0;
    else if (mode == QVStrRepeaterModeWeekly)
        row = 1;
    else if (mode == QVStrRepeaterModeMonthly)
        row = 3;
    else if (mode == QVStrRepeaterModeYearly)
        row = 4;
    if (row < 0)
        return -1;   // a mode no row offers: nothing is shown and the rule stays as stored
    m_loading = true;
    setUnit(int(row));
    // A stored cycle of 0 is shown as 1; m_loading keeps this display from changing the rule.
    m_cycleField->setText(QString::number(m_repeater->cycle() == 0 ? 1 : m_repeater->cycle()));
    m_untilCheckBox->setChecked(m_repeater->endsOn().isValid());
    const QVDate reference = referenceDate();
    m_untilDatePicker->setMinimumDate(QDate(int(reference.year()), int(reference.month()), int(reference.day())));
    // Without an end date the picker proposes the reference day. A stored end before that day is
    // shown as the minimum, but the rule keeps its own date as long as the user does not touch the
    // control.
    const QVDate shown = m_repeater->endsOn().isValid() ? m_repeater->endsOn() : reference;
    m_untilDatePicker->setDate(QDate(int(shown.year()), int(shown.month()), int(shown.day())));
    m_loading = false;

    if (row == 0 || row == 4) {
        adjustViewHeight(false);
        setPickersHidden(true, true);
    } else if (row == 1) {
        adjustViewHeight(true);
        setPickersHidden(false, true);
        m_selectedDays.clear();
        if (!m_repeater->day().isEmpty()) {
            // Weekdays has no mode of its own: it is a weekly rule with exactly this text, as
            // prepareViewForWeekday writes it. The same days in another order or spacing stay in
            // row 1.
            if (m_repeater->day() == QLatin1String("1,2,3,4,5"))
                row = 2;
            for (const QString &part : m_repeater->day().split(QLatin1Char(','))) {
                const std::optional<qint64> day = storedNumber(part);
                // Numbers are normalised so that they match the entries segControlClicked builds;
                // parts that are no number are kept as they are. " 1, 3,3" becomes the entries 1
                // and 3, and a click on Friday then stores "1,3,5".
                const QString entry = day ? QString::number(*day) : part;
                if (day)
                    selectWeekdaySegment(int(*day), true);
                if (!m_selectedDays.contains(entry))
                    m_selectedDays.append(entry);
            }
        }
    } else {
        adjustViewHeight(true);
        setPickersHidden(true, false);
        loadMonthly();
        updateDayAndWeekdayButton();
    }
    // The earlier update inside setPickersHidden ran before the days were read, so the button's
    // state has to be worked out again.
    updateSaveButton();
    return row;
}

// Shows a monthly rule: by its day of the month, or else by its week and week day.
void QVRepeatDetailViewController::loadMonthly()
{
    // A day of the month takes precedence: when it is present, the rule's week and week day are
    // emptied here, already on showing and not only on saving.
    if (!m_repeater->date().isEmpty()) {
        m_dateCheckbox->setChecked(true);
        m_weekOrdinalCheckbox->setChecked(false);
        const std::optional<qint64> stored = storedNumber(m_repeater->date());
        if (stored)
            showDayOfMonth(*stored);
        else
            showItem(m_dateButton, -1, m_repeater->date());
        m_repeater->setDay({});
        m_repeater->setReptWeek({});
        return;
    }
    m_dateCheckbox->setChecked(false);
    m_weekOrdinalCheckbox->setChecked(true);
    m_repeater->setDate({});
    // The week day goes first, because updateWeekOrdinalMenu takes its wording from the week day
    // pop-up.
    showWeekday(m_repeater->day());
    updateWeekOrdinalMenu();
    showWeek(m_repeater->reptWeek());
    // The day pop-up shows the day the week and week day name, for a later switch to it; the rule
    // keeps its stored week and week day.
    const int item = m_weekOrdinalButton->currentIndex();
    const int weekday = m_weekdayPopUp->currentIndex();
    if (item >= 0 && weekday >= 0)
        showDayOfMonth(QVUtils::getDayOfMonthByWeek(weekForOrdinalItem(item), weekday, referenceDate()));
}

void QVRepeatDetailViewController::prepareViewForDaily()
{
    adjustViewHeight(false);
    setPickersHidden(true, true);
    setUnit(0);
    // With the list emptied, a later switch to weekly starts again from today's week day.
    m_selectedDays.clear();
    m_repeater->setMode(QVStrRepeaterModeDaily);
}

void QVRepeatDetailViewController::prepareViewForWeekly()
{
    setPickersHidden(false, true);
    setUnit(1);
    adjustViewHeight(true);
    // Has to be read before setMode below; an empty mode marks a rule that has not been given one
    // yet.
    const bool fresh = m_repeater->mode().isEmpty();
    if (fresh)
        m_selectedDays.clear();
    // A stored rule keeps its day text exactly as stored (order, spacing, repeats) until a day is
    // clicked.
    const bool keepsStoredDays = !fresh && !m_selectedDays.isEmpty();
    // Weekly needs at least one day, so today's is proposed: on a Wednesday the entry is "3". This
    // uses today and not the task's start.
    if (m_selectedDays.isEmpty())
        m_selectedDays.append(QString::number(today().getWeekdayZeroBased()));
    for (const QString &entry : std::as_const(m_selectedDays)) {
        if (const std::optional<qint64> day = storedNumber(entry))
            selectWeekdaySegment(int(*day), true);
    }
    m_repeater->setMode(QVStrRepeaterModeWeekly);
    if (!keepsStoredDays)
        m_repeater->setDay(m_selectedDays.join(QLatin1Char(',')));
    // setPickersHidden updated the button while the list could still be empty, so it is updated
    // again now that a day is chosen.
    updateSaveButton();
}

void QVRepeatDetailViewController::prepareViewForWeekday()
{
    adjustViewHeight(true);
    setPickersHidden(false, true);
    setUnit(2);
    m_selectedDays.clear();
    for (int day = 1; day <= 5; ++day) {
        m_selectedDays.append(QString::number(day));
        selectWeekdaySegment(day, true);
    }
    m_repeater->setMode(QVStrRepeaterModeWeekly);
    m_repeater->setDay(QStringLiteral("1,2,3,4,5"));
    updateSaveButton();
}

void QVRepeatDetailViewController::prepareViewForMonth()
{
    adjustViewHeight(true);
    setPickersHidden(true, false);
    setUnit(3);
    m_selectedDays.clear();
    const QVDate reference = referenceDate();
    // Only a rule without a mode gets the reference day as its proposal, so this test has to
    // precede setMode. The 30th of a 31-day month is stored as "-2".
    if (m_repeater->mode().isEmpty())
        m_repeater->setDate(QString::number(encodeDayOfMonth(reference.day(), daysInMonth())));
    m_repeater->setMode(QVStrRepeaterModeMonthly);
    loadMonthly();
    updateDayAndWeekdayButton();
    // A rule by day also gets the week day and week of its day, so that the week pop-ups show them,
    // ready for the week checkbox (saving by day clears them again). A rule by week day keeps the
    // week it was stored with: its last week must not turn into the fourth.
    if (m_repeater->date().isEmpty() || m_dateButton->currentIndex() < 0)
        return;
    const QVDate day = QVDate::dateInitWithYear(reference.year(), reference.month(), m_dateButton->currentIndex() + 1);
    // A fifth occurrence is stored as -1, the last week, since the weeks go only to 4. Day 29 is
    // the fifth of its week day, becomes -1 and chooses item 4.
    const qint64 week = day.getWeekdayOrdinalOfMonth();
    const qint64 weekday = day.getWeekdayZeroBased();
    m_repeater->setDay(QString::number(weekday));
    m_repeater->setReptWeek(QString::number(week == 5 ? -1 : week));
    m_weekdayPopUp->setCurrentIndex(int(weekday));
    m_weekOrdinalButton->setCurrentIndex(ordinalItemForWeek(week == 5 ? -1 : week));
    // Comes after the week day pop-up is set, because the ordinal wording follows it.
    updateWeekOrdinalMenu();
}

void QVRepeatDetailViewController::prepareViewForYearly()
{
    adjustViewHeight(false);
    setPickersHidden(true, true);
    setUnit(4);
    m_selectedDays.clear();
    m_repeater->setMode(QVStrRepeaterModeYearly);
    // Replaces the rule's month and day with those of the reference date. Showing a stored yearly
    // rule through initOldRepeater leaves them unchanged.
    takeYearlyDate(*m_repeater, referenceDate());
}

// ---- Control actions ----

void QVRepeatDetailViewController::controlTextDidChange()
{
    if (m_loading || !m_repeater)
        return;
    // A number below 1 is stored as 1, while the field keeps what was typed, so the user can clear
    // it and type on.
    m_repeater->setCycle(cycleFromText(m_cycleField->text()));
}

// Every click turns its day on or off, the last chosen day too: Save waits while no day is chosen.
void QVRepeatDetailViewController::segControlClicked(int day)
{
    if (!m_repeater)
        return;
    const QString entry = QString::number(day);
    // Days are kept in the order they were chosen, not sorted: with "1,3" stored, a click on
    // Sunday gives "1,3,0" and a click on Monday then "3,0".
    if (!m_selectedDays.contains(entry))
        m_selectedDays.append(entry);
    else
        m_selectedDays.removeAll(entry);
    // The button has already toggled itself on the click; setting it from the list makes the list
    // decide what is shown.
    selectWeekdaySegment(day, m_selectedDays.contains(entry));
    m_repeater->setDay(m_selectedDays.join(QLatin1Char(',')));
    updateSaveButton();
}

void QVRepeatDetailViewController::dateCheckboxClicked()
{
    // The two check boxes exclude each other. setChecked sends no clicked signal, so this does not
    // call the other box's handler.
    m_weekOrdinalCheckbox->setChecked(false);
    updateDayAndWeekdayButton();
    updateCycleMonthly();
}

void QVRepeatDetailViewController::weekOridinalCheckboxClicked()
{
    m_dateCheckbox->setChecked(false);
    updateDayAndWeekdayButton();
    updateCycleMonthly();
}

void QVRepeatDetailViewController::updateDayAndWeekdayButton()
{
    const bool byDay = m_dateCheckbox->isChecked();
    m_dateButton->setEnabled(byDay);
    m_weekOrdinalButton->setEnabled(!byDay);
    m_weekdayPopUp->setEnabled(!byDay);
}

// Writes what the monthly controls show; a pop-up that shows a stored value no item offers keeps
// that value.
void QVRepeatDetailViewController::updateCycleMonthly()
{
    if (!m_repeater)
        return;
    m_repeater->setMode(QVStrRepeaterModeMonthly);
    if (m_dateCheckbox->isChecked()) {
        // A stored 31 shown as bare text in a 30-day month stays in the rule. If a switch to the
        // week form has emptied the date, switching back restores it from the placeholder text.
        if (const int index = m_dateButton->currentIndex(); index >= 0)
            m_repeater->setDate(QString::number(encodeDayOfMonth(index + 1, daysInMonth())));
        else if (m_repeater->date().isEmpty())
            m_repeater->setDate(m_dateButton->placeholderText());
        m_repeater->setDay({});
        m_repeater->setReptWeek({});
    } else if (m_weekOrdinalCheckbox->isChecked()) {
        m_repeater->setDate({});
        if (const int weekday = m_weekdayPopUp->currentIndex(); weekday >= 0)
            m_repeater->setDay(QString::number(weekday));
        if (const int item = m_weekOrdinalButton->currentIndex(); item >= 0)
            m_repeater->setReptWeek(QString::number(weekForOrdinalItem(item)));
    }
}

void QVRepeatDetailViewController::weekOfMonthChanged()
{
    // Moves the day pop-up to the day that the chosen week and week day give in the reference
    // month, then writes the rule in whichever form is checked.
    const int item = m_weekOrdinalButton->currentIndex();
    const int weekday = m_weekdayPopUp->currentIndex();
    if (item >= 0 && weekday >= 0)
        showDayOfMonth(QVUtils::getDayOfMonthByWeek(weekForOrdinalItem(item), weekday, referenceDate()));
    updateCycleMonthly();
}

void QVRepeatDetailViewController::weekdayChanged()
{
    weekOfMonthChanged();
    updateWeekOrdinalMenu();
}

void QVRepeatDetailViewController::monthDaySelect()
{
    const int index = m_dateButton->currentIndex();
    if (index < 0)
        return;
    const QVDate reference = referenceDate();
    const QVDate day = QVDate::dateInitWithYear(reference.year(), reference.month(), index + 1);
    // The rule is written by its day first; the changes below only bring the week pop-ups into
    // line for a later switch. In a 31-day month, choosing 30 stores "-2" and shows the last week.
    updateCycleMonthly();
    m_weekdayPopUp->setCurrentIndex(int(day.getWeekdayZeroBased()));
    const qint64 week = day.getWeekdayOrdinalOfMonth();
    m_weekOrdinalButton->setCurrentIndex(ordinalItemForWeek(week == 5 ? -1 : week));
    updateWeekOrdinalMenu();
}

void QVRepeatDetailViewController::untilButtonClicked()
{
    // An invalid date means the rule has no end, which is how initOldRepeater reads it too.
    if (m_repeater)
        m_repeater->setEndsOn(m_untilCheckBox->isChecked() ? untilDate() : QVDate());
}

void QVRepeatDetailViewController::untilDatePickerClicked()
{
    // While the box is unchecked, a new date stays in the picker only; checking the box later
    // takes it into the rule.
    if (!m_loading && m_repeater && m_untilCheckBox->isChecked())
        m_repeater->setEndsOn(untilDate());
}

void QVRepeatDetailViewController::save()
{
    // A weekly rule without a day would repeat on no day the user chose.
    if (!m_repeater || lacksWeekDay())
        return;
    const bool kept = clearUnusedFields(*m_repeater);
    // The task gets a copy, so later edits in this form do not reach it before the next save. When
    // clearUnusedFields did not know the rule's kind, the task's rule is set to null.
    if (const TaskPtr task = m_task.lock())
        task->setLegacyRepeater(kept ? m_repeater->copy() : nullptr);
    // The owner is told last, when the task already holds the new rule; it is told even if the
    // task no longer exists.
    if (m_owner)
        m_owner->repeatDidSave();
}
