/*
 * Fills the General pane from the settings, the account and the user defaults, and writes back
 * what the user changed. Beside each account or badge control the pane keeps the value it was last
 * filled with or saved as, and the difference between the two marks an edit. saveSettings() stores
 * the edited fields, then saves the account and queues one update for them together.
 * followAccount() uses the same comparison to leave unsaved edits alone. Starting at login takes a
 * separate path and is applied as soon as its box is toggled.
 */
#include "QVPreferenceGeneralViewController.h"

#include "AppDelegate.h"
#include "QVDate.h"
#include "QVHalfHourTimes.h"
#include "QVKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"
#include "QVLoginItem.h"
#include "QVOperation.h"
#include "QVPreferenceLayout.h"
#include "QVSettings.h"
#include "QVUserAccount.h"
#include "QVUserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QRadioButton>

namespace {

// These strings are both the popup's titles and the stored values, and a position here is the
// popup's index.
const QStringList dateFormats = {QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("yyyy-mm-dd")};
// The order must match the radio buttons made in build(): the button id indexes this list, so id 2
// stores "Monday" whatever the translated title says.
const QStringList weekStarts = {QStringLiteral("Saturday"), QStringLiteral("Sunday"), QStringLiteral("Monday")};
// Must equal the number of entries build() puts into the due-soon popup, since refresh() clamps
// the stored option to 0 through 5 with it.
constexpr int dueSoonCount = 6;
// The index each hour popup shows when its time is missing: 09:00, 18:00, 12:00, 13:30.
constexpr std::array<int, 4> defaultHourIndex = {18, 36, 24, 27};

QString storedTime(QVPreferenceGeneralViewController::HourPopup which)
{
    const QVUserAccount &account = QVUserAccount::currentAccount();
    switch (which) {
    case QVPreferenceGeneralViewController::WorkingFrom:
        return account.workingStartTime();
    case QVPreferenceGeneralViewController::WorkingTo:
        return account.workingEndTime();
    case QVPreferenceGeneralViewController::LunchFrom:
        return account.lunchBreakStartTime();
    case QVPreferenceGeneralViewController::LunchTo:
        return account.lunchBreakEndTime();
    }
    return QString();
}

// Changes the account object without saving it; saveSettings() saves once after all four times
// have been handled.
void storeTime(QVPreferenceGeneralViewController::HourPopup which, const QString &time)
{
    QVUserAccount &account = QVUserAccount::currentAccount();
    switch (which) {
    case QVPreferenceGeneralViewController::WorkingFrom:
        account.setWorkingStartTime(time);
        break;
    case QVPreferenceGeneralViewController::WorkingTo:
        account.setWorkingEndTime(time);
        break;
    case QVPreferenceGeneralViewController::LunchFrom:
        account.setLunchBreakStartTime(time);
        break;
    case QVPreferenceGeneralViewController::LunchTo:
        account.setLunchBreakEndTime(time);
        break;
    }
}

} // namespace

// The badge hook does nothing while there is no application delegate. build() has to come before
// refresh(), which dereferences the controls it creates.
QVPreferenceGeneralViewController::QVPreferenceGeneralViewController()
{
    m_refreshDockBadge = [] {
        if (AppDelegate *delegate = AppDelegate::sharedQuorvaApp())
            delegate->refreshDockBadge();
    };
    build();
    refresh();
}

QString QVPreferenceGeneralViewController::timeStringFromIndex(int index)
{
    return QVHalfHourTimes::storedText(index);
}

// Turns "hour:minute" into a half-hour slot from 0 to 47, or -1 when there are not exactly two
// numeric parts in range, so "24:00" and an empty string give -1.
int QVPreferenceGeneralViewController::indexOfTimeString(const QString &time)
{
    const QStringList parts = time.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return -1;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return -1;
    // Minutes round down to the half hour: "13:30" gives 13 * 2 + 1 = 27, and "09:45" gives 18 + 1
    // = 19, the 09:30 slot.
    return hour * 2 + minute / 30;
}

void QVPreferenceGeneralViewController::build()
{
    using namespace QVPreferenceLayout;
    QWidget *pane = view();
    pane->setObjectName(QStringLiteral("GeneralPane"));
    pane->resize(paneWidth, 100);
    int y = topMargin;

    caption(pane, QVLocalizedString("date_format_with_colon"), y);
    m_dateFormat = new QComboBox(pane);
    m_dateFormat->setObjectName(QStringLiteral("dateFormatPopup"));
    m_dateFormat->addItems(dateFormats);
    placeControl(m_dateFormat, y);
    // activated is sent for the user's choice and not for setCurrentIndex(), so filling the pane
    // does not trigger a save.
    connect(m_dateFormat, &QComboBox::activated, this, [this] { saveSettings(); });
    y += rowHeight;

    // Each button's id is its position in the titles; filling and saving use that id as the index
    // of the choice.
    auto radioRow = [pane](QButtonGroup *group, const QStringList &titles, int y) {
        int x = controlLeft;
        for (int i = 0; i < titles.size(); ++i) {
            auto *radio = new QRadioButton(titles[i], pane);
            radio->setFont(paneFont());
            radio->adjustSize();
            radio->move(x, y + (rowControlHeight - radio->height()) / 2);
            group->addButton(radio, i);
            x += radio->width() + 16;
        }
    };
    caption(pane, QVLocalizedString("time_format_with_colon"), y);
    m_timeFormat = new QButtonGroup(pane);
    radioRow(m_timeFormat, {QVLocalizedString("hour_time_24"), QVLocalizedString("hour_time_12")}, y);
    connect(m_timeFormat, &QButtonGroup::idClicked, this, [this] { timeFormatChanged(); });
    y += rowHeight;

    caption(pane, QVLocalizedString("week_starts_on_with_colon"), y);
    m_weekStart = new QButtonGroup(pane);
    radioRow(m_weekStart, {QVLocalizedString("saturday"), QVLocalizedString("sunday"), QVLocalizedString("monday")}, y);
    connect(m_weekStart, &QButtonGroup::idClicked, this, [this] { saveSettings(); });
    y += rowHeight;

    const char *hourNames[] = {"workingFromPopup", "workingToPopup", "lunchBreakFromPopup", "lunchBreakToPopup"};
    for (int pair = 0; pair < 2; ++pair) {
        caption(pane, QVLocalizedString(pair == 0 ? "general_working_hours_with_colon" : "general_lunch_break_with_colon"), y);
        for (int side = 0; side < 2; ++side) {
            auto *popup = new QComboBox(pane);
            popup->setObjectName(QString::fromLatin1(hourNames[pair * 2 + side]));
            popup->setFont(paneFont());
            popup->setMaxVisibleItems(12);
            m_hours[pair * 2 + side] = popup;
        }
        // Only the left popup is placed here. The right one depends on the popup width, so
        // resetHourTitles() positions it along with the dash.
        m_hours[pair * 2]->move(controlLeft, y);
        y += rowHeight;
    }
    resetHourTitles();
    // y has already moved on to the next row, so the argument is stepped back to the bottom edge
    // of the last row's controls.
    y += dividerAbove(pane, y - rowHeight + rowControlHeight);

    caption(pane, QVLocalizedString("app_badget_with_colon"), y);
    auto checkbox = [pane](const QString &title, const char *name) {
        auto *box = new QCheckBox(title, pane);
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(paneFont());
        box->adjustSize();
        return box;
    };
    m_today = checkbox(QVLocalizedString("today"), "todayCheckbox");
    m_inbox = checkbox(QVLocalizedString("inbox"), "inboxCheckbox");
    m_overdue = checkbox(QVLocalizedString("badge_option_Overdue"), "overdueCheckbox");
    m_duesoon = checkbox(QVLocalizedString("badge_option_DueSoon"), "duesoonCheckbox");
    m_today->move(controlLeft, y + 4);
    m_inbox->move(controlLeft + 120, y + 4);
    y += rowHeight - 8;
    m_overdue->move(controlLeft, y + 4);
    y += rowHeight - 8;
    m_duesoon->move(controlLeft, y + 4);
    m_due = new QComboBox(pane);
    m_due->setObjectName(QStringLiteral("duePopup"));
    m_due->setFont(paneFont());
    // The position in this list is what gets stored as the due-soon option: 0 for one day up to 5
    // for one week.
    for (const char *key : {"within_1_day", "within_2_days", "within_3_days", "within_4_days", "within_5_days", "within_1_week"})
        m_due->addItem(QVLocalizedString(key));
    m_due->adjustSize();
    m_due->move(m_duesoon->geometry().right() + 12, y);
    connect(m_duesoon, &QCheckBox::toggled, this, [this](bool on) { m_due->setVisible(on); });
    y += rowHeight;
    y += dividerAbove(pane, y - rowHeight + rowControlHeight);

    m_startAtLogin = checkbox(QVLocalizedString("start_at_login"), "startAtLoginCheckbox");
    m_startAtLogin->move((paneWidth - m_startAtLogin->width()) / 2, y + 4);
    // toggled also fires when refresh() sets the box from the stored value; the m_filling check
    // keeps that from writing the setting and switching the login item again.
    connect(m_startAtLogin, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            startAtLoginChanged(on);
    });
    y += rowHeight;
    pane->resize(paneWidth, y + bottomMargin - (rowHeight - rowControlHeight));
}

// Rebuilds the titles of the four hour popups while keeping each selected slot, then lays out both
// pairs for the new width. On the first call the popups are empty, so their index stays -1 until
// fillAccountFields() selects a slot.
void QVPreferenceGeneralViewController::resetHourTitles()
{
    const QStringList titles = QVHalfHourTimes::displayTitles();
    int width = 0;
    for (int i = 0; i < 4; ++i) {
        QComboBox *popup = m_hours[i];
        const int index = popup->currentIndex();
        // clear() drops the selection and setCurrentIndex() restores it; with signals blocked,
        // neither step looks like a change.
        const QSignalBlocker blocker(popup);
        popup->clear();
        popup->addItems(titles);
        popup->setCurrentIndex(index);
        // Slot 44 is 22:00 and serves as the sample for the width, so the title list must reach at
        // least that far. The popups share one font, so each pass gives the same width.
        width = QFontMetrics(popup->font()).horizontalAdvance(titles[44]) + 40;
    }
    for (int pair = 0; pair < 2; ++pair) {
        QComboBox *from = m_hours[pair * 2];
        QComboBox *to = m_hours[pair * 2 + 1];
        from->resize(width, QVPreferenceLayout::rowControlHeight);
        to->resize(width, QVPreferenceLayout::rowControlHeight);
        // QRect::right() is left + width - 1, hence the + 1 to reach the real edge before adding
        // the gap.
        to->move(from->geometry().right() + 1 + 22, from->y());
        QVPreferenceLayout::dash(view(), from->geometry().right() + 1 + 8, from->y() + from->height() / 2,
                                 QStringLiteral("hourDash%1").arg(pair));
    }
}

// Shows the stored values again and drops unsaved edits, because passing false refills each
// account field regardless of what is selected.
void QVPreferenceGeneralViewController::refresh()
{
    m_filling = true;
    fillAccountFields(false);

    // Keeps just the four bits that have a checkbox, so the value compares directly with
    // badgeMask(). A stored 21 (16 + 4 + 1) becomes 20: today and due soon are checked.
    m_filledBadgeMask = QVSettings::appBadgeOption() & (2 | 4 | 8 | 16);
    m_today->setChecked(m_filledBadgeMask & 4);
    m_inbox->setChecked(m_filledBadgeMask & 2);
    m_overdue->setChecked(m_filledBadgeMask & 8);
    m_duesoon->setChecked(m_filledBadgeMask & 16);
    // Needed besides the toggled connection, which stays silent when the box is already in the
    // requested state, as on the first fill with due soon off.
    m_due->setVisible(m_filledBadgeMask & 16);
    m_filledDueSoon = qBound(0, int(QVSettings::getDueSoonOption()), dueSoonCount - 1);
    m_due->setCurrentIndex(m_filledDueSoon);

    m_startAtLogin->setChecked(QVUserDefaults::standardUserDefaults().integerForKey(QVKeyStartAtLogin) != 0);
    m_filling = false;
}

// Refills the account fields the user has not touched. The badge options and the login checkbox
// are not read again.
void QVPreferenceGeneralViewController::followAccount()
{
    m_filling = true;
    fillAccountFields(true);
    m_filling = false;
}

// With keepUserChanges, a field is refilled only if it still shows its filled value. If the date
// popup was filled with 0 and now shows 2, both numbers stay, so saveSettings() still sees the
// edit.
void QVPreferenceGeneralViewController::fillAccountFields(bool keepUserChanges)
{
    const auto follows = [keepUserChanges](int shown, int filled) { return !keepUserChanges || shown == filled; };
    if (follows(m_dateFormat->currentIndex(), m_filledDateFormat)) {
        const int dateIndex = dateFormats.indexOf(QVSettings::getDayFormat());
        // An unknown stored format is shown as the first entry, and that index also becomes the
        // filled value, so merely showing it does not overwrite what is stored.
        m_filledDateFormat = dateIndex < 0 ? 0 : dateIndex;
        m_dateFormat->setCurrentIndex(m_filledDateFormat);
    }
    if (follows(m_timeFormat->checkedId(), m_filledTimeFormat)) {
        m_filledTimeFormat = QVSettings::getTimeFormat() == QVStrTimeFormat24 ? 0 : 1;
        m_timeFormat->button(m_filledTimeFormat)->setChecked(true);
    }
    if (follows(m_weekStart->checkedId(), m_filledWeekStart)) {
        const int weekIndex = weekStarts.indexOf(QVUserAccount::currentAccount().weekStart());
        m_filledWeekStart = weekIndex < 0 ? 1 : weekIndex;
        m_weekStart->button(m_filledWeekStart)->setChecked(true);
    }
    // Must precede the loop below: on the first fill the popups get their items here, and an index
    // can't be selected in an empty popup.
    resetHourTitles();
    for (int i = 0; i < 4; ++i) {
        if (!follows(m_hours[i]->currentIndex(), m_filledHours[i]))
            continue;
        const QString time = storedTime(HourPopup(i));
        // A missing time shows its default slot, while one that can't be parsed shows slot 0,
        // midnight. Either way the slot is recorded as filled, so the stored text is kept until
        // the user picks another. A stored "09:45" likewise survives being shown as 09:30.
        int index = time.isEmpty() ? defaultHourIndex[i] : indexOfTimeString(time);
        if (index < 0)
            index = 0;
        m_filledHours[i] = index;
        m_hours[i]->setCurrentIndex(index);
    }
}

// Uses the same bits as refresh(): inbox 2, today 4, overdue 8, due soon 16. Today with overdue
// gives 12.
qint64 QVPreferenceGeneralViewController::badgeMask() const
{
    return (m_today->isChecked() ? 4 : 0) + (m_inbox->isChecked() ? 2 : 0) + (m_overdue->isChecked() ? 8 : 0)
        + (m_duesoon->isChecked() ? 16 : 0);
}

// Writes the fields that differ from their filled values and moves those values along, so a second
// call without new edits stores and queues nothing. The hour popups and badge boxes have no save
// connected in build(); their edits are written by whichever call comes next.
void QVPreferenceGeneralViewController::saveSettings()
{
    bool changed = false;
    const qint64 mask = badgeMask();
    const int dueSoon = m_due->currentIndex();
    // The two options are stored together, and before the badge is redrawn, so the redraw can use
    // the new values.
    if (mask != m_filledBadgeMask || dueSoon != m_filledDueSoon) {
        QVSettings::setAppBadgeOption(mask);
        QVSettings::setDueSoonOption(dueSoon);
        m_filledBadgeMask = mask;
        m_filledDueSoon = dueSoon;
        if (m_refreshDockBadge)
            m_refreshDockBadge();
        changed = true;
    }
    if (m_dateFormat->currentIndex() != m_filledDateFormat) {
        m_filledDateFormat = m_dateFormat->currentIndex();
        QVSettings::setDayFormat(dateFormats.value(m_filledDateFormat));
        changed = true;
    }
    // checkedId() is -1 while no button is checked; that must not be taken for a choice and used
    // as an index.
    if (m_timeFormat->checkedId() >= 0 && m_timeFormat->checkedId() != m_filledTimeFormat) {
        m_filledTimeFormat = m_timeFormat->checkedId();
        QVSettings::setTimeFormat(m_filledTimeFormat == 0 ? QVStrTimeFormat24 : QVStrTimeFormat12);
        changed = true;
    }
    if (m_weekStart->checkedId() >= 0 && m_weekStart->checkedId() != m_filledWeekStart) {
        m_filledWeekStart = m_weekStart->checkedId();
        QVUserAccount::currentAccount().setWeekStart(weekStarts.value(m_filledWeekStart));
        changed = true;
    }
    for (int i = 0; i < 4; ++i) {
        const int index = m_hours[i]->currentIndex();
        if (index >= 0 && index != m_filledHours[i]) {
            m_filledHours[i] = index;
            storeTime(HourPopup(i), timeStringFromIndex(index));
            changed = true;
        }
    }
    // Without an edit the account is neither saved nor queued. Otherwise one save and one update
    // cover all the changed fields, and the announcement comes last, once the new values are in
    // place.
    if (!changed)
        return;
    QVUserAccount::currentAccount().save();
    QVOperation::appendOpOfUpdateAccount();
    QVUserAccount::announceSettingsChanged();
}

// The new format is stored before the titles are rebuilt, since displayTitles() is not told which
// format to use. The selected slots stay the same; only their text can change.
void QVPreferenceGeneralViewController::timeFormatChanged()
{
    saveSettings();
    resetHourTitles();
}

// Stores the choice before switching the login item. If the switch fails, that is logged and the
// stored choice remains. No account update is queued for this setting.
void QVPreferenceGeneralViewController::startAtLoginChanged(bool on)
{
    QVUserDefaults &defaults = QVUserDefaults::standardUserDefaults();
    defaults.setObject(on ? 1 : 0, QVKeyStartAtLogin);
    defaults.synchronize();
    if (!QVLoginItem::instance().setEnabled(on))
        QVLogError(QStringLiteral("Could not switch starting at login %1").arg(on ? QStringLiteral("on") : QStringLiteral("off")));
}
