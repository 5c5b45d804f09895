#pragma once

#include "KWViewController.h"
#include "QVLoginItem.h"
#include "QVPreferencePane.h"

#include <QString>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;


// The General pane: date format, time format and first day of the week, working hours and lunch
// break (fields of the account, synced), what the launcher badge counts and its due-soon window
// (settings of this computer), and start at login (a user default, applied at once).
//
// The controls are filled from the stored values at each show (refresh). A save writes only the
// fields whose control the user changed since it was filled, so a value that the pane cannot show
// exactly (09:45, an unreadable time, no value at all) stays as stored until the user picks
// another, and a value synced from another device is not overwritten by a stale control.
class QVPreferenceGeneralViewController : public KWViewController, public QVPreferencePane
{
    Q_OBJECT
public:
    QVPreferenceGeneralViewController();

    // Fills every control from the stored values.
    void refresh() override;
    // The account changed under the pane (a sync brought another computer's settings): the
    // account's controls that the user has not changed since they were filled show the stored
    // values; a choice made and not yet saved stays.
    void followAccount();
    // Writes what the user changed; with any change the account is saved and one account update
    // is queued, a badge change also refreshes the launcher badge.
    void saveSettings() override;

    // "HH:mm" of a half-hour index (0 = 00:00 ... 47 = 23:30).
    static QString timeStringFromIndex(int index);
    // The half-hour index of a stored time ("H:mm", minutes rounded down to the half hour), or -1
    // when the text is not a time.
    static int indexOfTimeString(const QString &time);

    // What refreshes the launcher badge after a badge change (the application's, unless set).
    void setDockBadgeRefresher(std::function<void()> refresher) { m_refreshDockBadge = std::move(refresher); }

    enum HourPopup { WorkingFrom, WorkingTo, LunchFrom, LunchTo };
    QComboBox *dateFormatPopup() const { return m_dateFormat; }
    QButtonGroup *timeFormatGroup() const { return m_timeFormat; }
    QButtonGroup *weekStartGroup() const { return m_weekStart; }
    QComboBox *hourPopup(HourPopup which) const { return m_hours[which]; }
    QCheckBox *todayCheckbox() const { return m_today; }
    QCheckBox *inboxCheckbox() const { return m_inbox; }
    QCheckBox *overdueCheckbox() const { return m_overdue; }
    QCheckBox *duesoonCheckbox() const { return m_duesoon; }
    QComboBox *duePopup() const { return m_due; }
    QCheckBox *startAtLoginCheckbox() const { return m_startAtLogin; }

private:
    void build();
    // The account's fields (formats, week start, hours) into their controls; with
    // `keepUserChanges` only those whose control still shows what it was filled with.
    void fillAccountFields(bool keepUserChanges);
    void resetHourTitles();
    void timeFormatChanged();
    void startAtLoginChanged(bool on);
    qint64 badgeMask() const;

    QComboBox *m_dateFormat = nullptr;
    QButtonGroup *m_timeFormat = nullptr;
    QButtonGroup *m_weekStart = nullptr;
    std::array<QComboBox *, 4> m_hours{};
    QCheckBox *m_today = nullptr;
    QCheckBox *m_inbox = nullptr;
    QCheckBox *m_overdue = nullptr;
    QCheckBox *m_duesoon = nullptr;
    QComboBox *m_due = nullptr;
    QCheckBox *m_startAtLogin = nullptr;

    // What the controls were filled from.
    int m_filledDateFormat = 0;
    int m_filledTimeFormat = 0;
    int m_filledWeekStart = 1;
    std::array<int, 4> m_filledHours{};
    qint64 m_filledBadgeMask = 0;
    int m_filledDueSoon = 0;
    bool m_filling = false;
    std::function<void()> m_refreshDockBadge;
};
