#pragma once

#include "GXPrefsWindowController.h"
#include "KWViewController.h"
#include "QVPreferencePane.h"

#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QVPlanReviewSettingsView;
class QVStyledLabel;

// The plan and review pane of the preferences: the daily plan and daily review prompts on or off,
// whether they come on Saturdays and Sundays too, and each weekday's plan and review time (the
// grid, QVPlanReviewSettingsView). All of it lives in the account's synced settings.
//
// The pane reads the account whenever its view is shown and when the preferences controller
// refreshes it. It keeps what the user changed apart from what it read: a re-read shows the
// account's values under the user's unsaved changes, and a save (when the window closes) writes
// only the switches the user set to another value than the account's and the days whose time the
// user picked (picking the time shown counts), over the account as it is then. So values synced
// from another device meanwhile are kept. A row whose stored list is unusable gets the defaults
// shown once anything is saved. After a save the account update is queued and both prompts are
// scheduled again.
class QVPreferencePlanReviewViewController : public KWViewController, public QVPreferencePane
{
    Q_OBJECT
public:
    QVPreferencePlanReviewViewController();

    // The account again, with the user's unsaved changes over it; the pane takes the width its
    // grid needs and has the window re-fitted when that changed while it is shown.
    void refresh() override;
    // Writes what the user changed (nothing when nothing was).
    void saveSettings() override;

    // The window that re-fits itself after the pane changed its width (by default the shared
    // preferences window, when it shows this pane).
    void setPreferenceController(GXPrefsWindowController *controller) { m_preferenceController = controller; }
    // Asked after a save (the settings' change announced, which schedules both prompts again,
    // unless set).
    void setPromptsChangedHandler(std::function<void()> handler) { m_promptsChanged = std::move(handler); }

    QVStyledLabel *modifyTip() const { return m_tip; }
    QCheckBox *remindDailyPlan() const { return m_remindDailyPlan; }
    QCheckBox *remindDailyReview() const { return m_remindDailyReview; }
    QCheckBox *remindOnWeekends() const { return m_remindOnWeekends; }
    QVPlanReviewSettingsView *settingsView() const { return m_settingsView; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void boxClicked(QCheckBox *box, bool on);
    void layoutPane();
    void refreshStates();

    QVStyledLabel *m_tip = nullptr;
    QCheckBox *m_remindDailyPlan = nullptr;
    QCheckBox *m_remindDailyReview = nullptr;
    QCheckBox *m_remindOnWeekends = nullptr;
    QVPlanReviewSettingsView *m_settingsView = nullptr;
    // The switches the user set since the last save.
    std::optional<bool> m_userPlan;
    std::optional<bool> m_userReview;
    std::optional<bool> m_userWeekends;
    QPointer<GXPrefsWindowController> m_preferenceController;
    std::function<void()> m_promptsChanged;
};
