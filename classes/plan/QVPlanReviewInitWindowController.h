#pragma once

#include "QVMovablePanel.h"

#include <QList>
#include <QString>
#include <functional>

class KWImageButton;
class KWPopUpButton;
class KWView;
class QCheckBox;
class QLabel;

// The first-run setup of the daily plan and review, shown over the main window until answered
// once: working hours, lunch break, the daily plan and daily review times, weekend prompts and
// start at login. Its time menus hold the 48 half hours of a day, shown in the account's time
// format; the account always gets "HH:mm" texts. Start saves the answers to the account (all seven
// plan times alike, all seven review times alike; an end before its start saved as the start),
// queues the account update, switches start at login through QVLoginItem::instance(), has the
// prompts scheduled again, marks the setup done in the settings store and closes the panel (it
// hides itself; the main window controller then lets it go). The simple form, for an account
// whose times are set already, asks only about start at login and saves nothing to the account.
class QVPlanReviewInitWindowController : public QVMovablePanel
{
    Q_OBJECT
public:
    static constexpr int fullWidth = 550;
    static constexpr int fullHeight = 400;
    static constexpr int simpleWidth = 550;
    static constexpr int simpleHeight = 220;
    static constexpr int timeCount = 48;

    // The menus' first items: 09:00 to 18:00, lunch 12:00 to 13:30, plan 09:00, review 21:00.
    static constexpr int workingFromItem = 18;
    static constexpr int workingToItem = 36;
    static constexpr int lunchFromItem = 24;
    static constexpr int lunchToItem = 27;
    static constexpr int planItem = 18;
    static constexpr int reviewItem = 42;

    explicit QVPlanReviewInitWindowController(bool simpleForm, QWidget *parent = nullptr);

    bool configAsSimpleSettings() const { return m_simple; }
    // Asked after Start to schedule the plan and review prompts again from the saved account.
    void setPromptsChangedHandler(std::function<void()> handler) { m_promptsChanged = std::move(handler); }

    // "HH:mm" of menu item `index` (index / 2 hours, (index mod 2) × 30 minutes).
    static QString timeTextOfItem(int index);

    KWPopUpButton *workingTimeFromButton() const { return m_workingFrom; }
    KWPopUpButton *workingTimeToButton() const { return m_workingTo; }
    KWPopUpButton *lunchBreakTimeFromButton() const { return m_lunchFrom; }
    KWPopUpButton *lunchBreakTimeToButton() const { return m_lunchTo; }
    KWPopUpButton *dailyPlanningTimeButton() const { return m_plan; }
    KWPopUpButton *dailyReviewTimeButton() const { return m_review; }
    QCheckBox *remindOnWeekendsButton() const { return m_weekends; }
    QCheckBox *startAtLoginButton() const { return m_startAtLogin; }
    KWImageButton *startButton() const { return m_startButton; }
    QString heading() const { return m_heading; }

    void saveSettings();
    void didClickStartButton();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fillMenus();
    void layoutFull();
    void layoutSimple();
    QRect headingFrame() const;

    bool m_simple;
    QString m_heading;
    std::function<void()> m_promptsChanged;
    QLabel *m_workingHours = nullptr;
    QLabel *m_lunchBreak = nullptr;
    QLabel *m_dailyPlan = nullptr;
    QLabel *m_dailyReview = nullptr;
    KWPopUpButton *m_workingFrom = nullptr;
    KWPopUpButton *m_workingTo = nullptr;
    KWPopUpButton *m_lunchFrom = nullptr;
    KWPopUpButton *m_lunchTo = nullptr;
    KWPopUpButton *m_plan = nullptr;
    KWPopUpButton *m_review = nullptr;
    KWView *m_workingBar = nullptr;
    KWView *m_lunchBar = nullptr;
    QCheckBox *m_weekends = nullptr;
    QCheckBox *m_startAtLogin = nullptr;
    KWImageButton *m_startButton = nullptr;
};
