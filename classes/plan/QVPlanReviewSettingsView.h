#pragma once

#include "KWFlippedView.h"

#include <QList>
#include <QStringList>
#include <array>
#include <bitset>
#include <functional>

class QAbstractButton;
class QAction;
class QMenu;
class QVStyledLabel;

// The week's grid of the plan and review preferences: a header row of weekdays (Monday first), a
// daily plan row and a daily review row of time buttons. A button pops up its row's menu of the
// 48 half hours at the button, opened at the item of the button's time; choosing an item
// becomes that day's time. Times show in the account's display format, the lists hold "HH:mm".
//
// The grid remembers which days the user picked (choosing the time already shown counts too). A
// re-read of the account (refresh) keeps those picks over the stored times, and a save applies
// only them over the account's lists as they are then (timesOverStored), so that times synced
// from elsewhere in the meantime stay.
//
// Without weekend prompts the grid is 527 wide: Saturday and Sunday lie beyond its width, keep
// their times and are saved unchanged.
class QVPlanReviewSettingsView : public KWFlippedView
{
    Q_OBJECT
public:
    enum Row { DailyPlan = 0, DailyReview = 1 };
    static constexpr int dayCount = 7;
    static constexpr int widthWithWeekends = 689;
    static constexpr int widthWithoutWeekends = 527;
    static constexpr int gridHeight = 103;

    explicit QVPlanReviewSettingsView(QWidget *parent = nullptr);

    // A row's times as the account holds them: its seven texts, or seven "09:00" (plan) or
    // "21:00" (review) when it holds no list of exactly seven.
    static QStringList storedTimes(Row row);

    // Re-reads the lists and the three switches from the account (the user's picks stay over
    // the stored times) and re-titles the menus, so a changed display format shows.
    void refresh();
    // 689 × 103 with weekends, 527 × 103 without.
    void sizeToFit();

    void setEnableDailyPlan(bool on) { setRowEnabled(DailyPlan, on); }
    void setEnableDailyReview(bool on) { setRowEnabled(DailyReview, on); }
    bool enableDailyPlan() const { return m_enabled[DailyPlan]; }
    bool enableDailyReview() const { return m_enabled[DailyReview]; }
    void setRemindOnWeekends(bool on);
    bool remindOnWeekends() const { return m_remindOnWeekends; }

    // A time was picked since the last save.
    bool waitingForSaving() const { return m_picked[DailyPlan].any() || m_picked[DailyReview].any(); }
    // After a save: the picks are the account's now.
    void clearPicks();
    // The row's times as shown.
    QStringList times(Row row) const { return m_times[row]; }
    // The account's current list of the row with the user's picks over it.
    QStringList timesOverStored(Row row) const;
    bool hasPicks(Row row) const { return m_picked[row].any(); }

    QAbstractButton *timeButton(Row row, int day) const { return m_buttons[row].value(day); }
    QMenu *timesMenu(Row row) const { return m_menus[row]; }
    // 0 is the corner's "day", 1-7 Monday to Sunday.
    QVStyledLabel *dayTitle(int index) const { return m_dayTitles.value(index); }
    // 0 is the corner's "event", 1 the plan row's title, 2 the review row's.
    QVStyledLabel *eventTitle(int index) const { return m_eventTitles.value(index); }

    // A button's click: the row's menu, its item of the button's time on (none for a time off the
    // half-hour grid), popped up at the button with that item under the pointer.
    void openMenu(Row row, int day);
    // An item chosen for a day: the day's time becomes the item's and counts as picked.
    void pick(Row row, int day, int item);

Q_SIGNALS:
    void timePicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setRowEnabled(Row row, bool on);
    void refreshButtons(Row row);
    void resetDayTitles();
    void fillMenus();
    void placeLabels();

    bool m_remindOnWeekends = false;
    std::array<bool, 2> m_enabled{};
    std::array<QStringList, 2> m_times;
    std::array<std::bitset<dayCount>, 2> m_picked;
    std::array<QList<QAbstractButton *>, 2> m_buttons;
    std::array<QMenu *, 2> m_menus{};
    std::array<int, 2> m_menuDay{};
    QList<QVStyledLabel *> m_dayTitles;
    QList<QVStyledLabel *> m_eventTitles;
};
